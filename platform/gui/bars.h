// Control bars of a frame: tool bars from a bitmap strip, the status bar
// with its indicator panes, dialog bars made from a dialog template.
//
//   static const UINT buttons[] = {ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_FILE_PRINT};
//   m_wndToolBar.Create(this);                 // CBRS_TOP, id AFX_IDW_TOOLBAR
//   m_wndToolBar.LoadBitmap(134);              // 16 x 15 images side by side
//   m_wndToolBar.SetButtons(buttons, 4);
//   static const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
//   m_wndStatusBar.Create(this);
//   m_wndStatusBar.SetIndicators(panes, 2);   // texts from the string resources
//
// A bar belongs to its frame (the dock site): the frame lays the docked,
// visible bars out along its edges in creation order (top bars downwards
// under the menu bar, bottom bars upwards, then left and right) and gives
// the rest of its client area to the view or MDI client. A floating bar is
// a tool window of its own; DockControlBar puts it back.
//
// Buttons and dialog-bar controls send their commands to the frame
// (through the frame's command route). When the program is idle, each
// visible bar runs the update handlers (ON_UPDATE_COMMAND_UI) of its buttons,
// panes or controls: Enable greys a button or control or blanks a pane,
// SetCheck presses a button, SetText sets a pane's text. A button without
// any handler is greyed. The bar commands ID_VIEW_TOOLBAR and
// ID_VIEW_STATUS_BAR show or hide the bar with that id and their menu items
// are checked while it is visible.
//
// Tool tips (CBRS_TOOLTIPS) come from the text after '\n' in the string
// resource of a button's command id; the text before it is the status-bar
// prompt.
#pragma once

#include <QImage>
#include <string>
#include <vector>

#include "platform/gui/frame.h"

class QToolButton;

constexpr UINT ID_SEPARATOR = 0;
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800, AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800, AFX_IDW_STATUS_BAR = 0xE801, AFX_IDW_DIALOGBAR = 0xE805;
constexpr UINT ID_VIEW_TOOLBAR = AFX_IDW_TOOLBAR, ID_VIEW_STATUS_BAR = AFX_IDW_STATUS_BAR;
constexpr UINT ID_INDICATOR_CAPS = 0xE001, ID_INDICATOR_NUM = 0xE002, ID_INDICATOR_SCRL = 0xE003;

// Bar styles (with the window style).
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000, CBRS_BORDER_LEFT = 0x0100,
                CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
                CBRS_BORDER_ANY = 0x0F00, CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020,
                CBRS_FLOAT_MULTI = 0x0040, CBRS_SIZE_DYNAMIC = 0x0080, CBRS_SIZE_FIXED = 0x0002,
                CBRS_FLOATING = 0x0001, CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT,
                CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, CBRS_NOALIGN = 0;
// Dock-site ids for DockControlBar.
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B, AFX_IDW_DOCKBAR_LEFT = 0xE81C,
               AFX_IDW_DOCKBAR_RIGHT = 0xE81D, AFX_IDW_DOCKBAR_BOTTOM = 0xE81E,
               AFX_IDW_DOCKBAR_FLOAT = 0xE81F;
// Tool-bar button styles; status-bar pane styles.
constexpr UINT TBBS_BUTTON = 0x0000, TBBS_SEPARATOR = 0x0001, TBBS_CHECKBOX = 0x0002,
               TBBS_GROUP = 0x0004, TBBS_CHECKGROUP = TBBS_GROUP | TBBS_CHECKBOX,
               TBBS_WRAPPED = 0x0020, TBBS_CHECKED = 0x0100, TBBS_INDETERMINATE = 0x0200,
               TBBS_DISABLED = 0x0400, TBBS_PRESSED = 0x0800;
constexpr UINT SBPS_NORMAL = 0x0000, SBPS_NOBORDERS = 0x0100, SBPS_POPOUT = 0x0200,
               SBPS_DISABLED = 0x04000000, SBPS_STRETCH = 0x08000000;

class CControlBar : public CWnd {
  ORL_DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style);
  void EnableDocking(DWORD style) { m_dwDockStyle = style & CBRS_ALIGN_ANY; }
  BOOL IsFloating() const { return m_bFloating; }
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }
  int GetCount() const;
  // The size the bar takes when docked along an edge (horz: top or bottom).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
  // Runs the update handlers of the bar's items from `target`.
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override {}

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;
  BOOL m_bFloating = FALSE;
  // Docked on this bar's row, right of it (DockControlBar with a rectangle
  // inside that bar); none: a row of its own.
  CControlBar* m_pDockedBeside = nullptr;

 protected:
  // Makes the bar window on the frame and registers it there.
  BOOL CreateBar(CWnd* parent, DWORD style, UINT id);
  virtual void LayoutItems() {}
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
  friend class CFrameWnd;
};

class CToolBar : public CControlBar {
  ORL_DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = 0, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);
  // The button images: a bitmap resource of equal images side by side.
  BOOL LoadBitmap(UINT bitmapId);
  // Bitmap and buttons of a registered tool bar (AddToolBar).
  BOOL LoadToolBar(UINT id);
  // Image size (SetSizes: button size = image size + (7, 7)).
  void SetSizes(SIZE button, SIZE image);
  // The buttons (ID_SEPARATOR: a gap); images are taken in order.
  BOOL SetButtons(const UINT* ids, int count);
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  // Lays the buttons out in rows of `columns` (a palette).
  void SetColumns(int columns);
  QToolButton* GetButtonWidget(int index) const;  // for tests
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void LayoutItems() override;

 private:
  struct Button {
    UINT id = 0;
    UINT style = 0;
    int image = -1;
    QToolButton* widget = nullptr;
  };
  void Rebuild();
  void ApplyState(Button& b);
  std::vector<Button> m_buttons;
  QImage m_strip;
  CSize m_sizeImage{16, 15};
  CSize m_sizeButton{23, 22};
  friend class OrlToolCmdUI;
};

class CStatusBar : public CControlBar {
  ORL_DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
  // Panes with the texts of the ids' string resources (ID_SEPARATOR: an
  // empty pane); each is as wide as its text, the first stretches.
  BOOL SetIndicators(const UINT* ids, int count);
  int CommandToIndex(UINT id) const;
  UINT GetItemID(int index) const;
  void GetItemRect(int index, LPRECT rect) const;
  void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
  void SetPaneInfo(int index, UINT id, UINT style, int width);
  UINT GetPaneStyle(int index) const;
  void SetPaneStyle(int index, UINT style);
  BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
  CString GetPaneText(int index) const;
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 protected:
  void LayoutItems() override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  struct Pane {
    UINT id = 0;
    UINT style = 0;
    int width = 0;
    std::string text;
  };
  std::vector<Pane> m_panes;
  std::vector<CRect> m_rects;
  friend class OrlPaneCmdUI;
};

class CDialogBar : public CControlBar {
  ORL_DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar();
  ~CDialogBar() override;
  // The template's controls on a bar docked by `style` (CBRS_TOP ...).
  BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
  CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

 private:
  CSize m_sizeDefault;
};

namespace orl::res {
// A tool bar resource: button image size and the button ids (ID_SEPARATOR
// for gaps); its images are bitmap resource `id`.
void AddToolBar(UINT id, int imageWidth, int imageHeight, std::vector<UINT> ids);
}  // namespace orl::res
