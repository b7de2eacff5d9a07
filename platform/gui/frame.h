// Frame windows: the main window of an editor with many documents, its
// document windows, and static splitters.
//
//   class CMainFrame : public CMDIFrameWnd { ... };
//   auto* main = new CMainFrame;
//   main->LoadFrame(128);        // caption from string 128, menu and
//                                // accelerators 128 (cmdui.h), WS_OVERLAPPEDWINDOW
//   main->ShowWindow(SW_SHOW);
//
// CMDIFrameWnd keeps its document windows (CMDIChildWnd) in an MDI client
// area (a QMdiArea) filling its client rectangle. Each child is a window of
// the program (its own surface, messages and tables) shown inside a
// QMdiSubWindow; the child's window rectangle is that of the sub-window
// (GetMDIChildRect), in the client area's coordinates.
//
// Command routing: a command (menu item, accelerator, button) that reaches
// a frame goes to the active view (CView::OnCmdMsg: the view's tables, then
// its document's, then the document template's), then the frame's own
// tables; an MDI frame first passes it to its active child frame (which
// does the same); then the application's tables (CWnd::OnCommand).
//
// Titles: with FWS_ADDTOTITLE (in LoadFrame's default style) a child frame
// shows its document's title (with ":n" when the document has several
// windows) and the main frame shows "<its title> - <active document title>".
//
// Arranging: Cascade and Tile place the children that are enabled and not
// minimised, in the MDI client's stacking order (the active one last):
//   cascade: child k (0-based) at (k·d, k·d), d = SM_CYCAPTION + SM_CYFRAME,
//            sized (W − (n−1)·d, H − (n−1)·d), at least a quarter of W × H;
//   tile:    c = ceil(sqrt(n)) columns (MDITILE_VERTICAL) or rows
//            (MDITILE_HORIZONTAL), r = ceil(n / c) cells across the other
//            way; cell (i, j) spans [i·W/c, (i+1)·W/c) × [j·H/r, (j+1)·H/r)
//            (integer division), filled column by column (vertical) or row
//            by row (horizontal).
// W × H is the MDI client's size.
#pragma once

#include <vector>

#include "platform/gui/cmdui.h"
#include "platform/gui/docview.h"

class QMenuBar;
class CControlBar;
class QMdiArea;
class QMdiSubWindow;
class CMDIChildWnd;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000, FWS_PREFIXTITLE = 0x00004000,
                FWS_SNAPTOBARS = 0x00002000;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900, AFX_IDW_PANE_LAST = 0xE9FF;
constexpr UINT ID_WINDOW_NEW = 57648, ID_WINDOW_ARRANGE = 57649, ID_WINDOW_CASCADE = 57650,
               ID_WINDOW_TILE_HORZ = 57651, ID_WINDOW_TILE_VERT = 57652, ID_WINDOW_SPLIT = 57653;
constexpr UINT MDITILE_VERTICAL = 0x0000, MDITILE_HORIZONTAL = 0x0001, MDITILE_SKIPDISABLED = 0x0002;

class CFrameWnd : public CWnd {
  ORL_DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  // Makes the window: caption from the first '\n' field of string resource
  // `resourceId` (or the application's name), OnCreateClient with
  // `context`, then the menu bar and accelerators of that id when they are
  // registered (cmdui.h; a top-level frame only).
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);
  // Makes the view of context->m_pNewViewClass with the pane id.
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  // Sets an active view (when none is) and calls OnInitialUpdate of every
  // view in the frame, then shows the frame.
  virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  // Shows the frame (an MDI child: its sub-window) and makes it active.
  virtual void ActivateFrame(int cmd = -1);
  // Places the pane (AFX_IDW_PANE_FIRST child) in the client area.
  virtual void RecalcLayout(BOOL notify = TRUE);
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  BOOL DestroyWindow() override;
  void PostNcDestroy() override;

  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  // This frame, or for an MDI frame its active child.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  BOOL IsFrameWnd() const { return TRUE; }

  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // The accelerators of the frame turn key presses into commands.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Shows the bar's menu again after popups were inserted, appended or
  // removed.
  void DrawMenuBar();
  // Puts `menu` into the menu bar in place of the frame's own (null: the
  // frame's own again); the caller keeps the menu alive while it is shown.
  void SetMenuBar(CMenu* menu);
  // The menu the bar shows.
  CMenu* GetMenuBar() { return m_barMenu ? m_barMenu : &m_menu; }
  // The menu bar's widget (null without a menu), for tests.
  QMenuBar* GetMenuBarWidget() const { return m_menuBar; }

  // Control bars (bars.h): the edges bars may dock at, docking, floating,
  // showing and hiding; the bar of an id. Each docked bar has a row (column)
  // of its own, but a top bar docked with a rectangle whose top left corner
  // lies on another docked bar (or with m_pDockedBeside set) shares that
  // bar's row, to its right; the other bar then keeps its own width.
  void EnableDocking(DWORD style);
  void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
  void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = 0x2000);
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  CControlBar* GetControlBar(UINT id) const;
  // Runs the update handlers of the visible bars' items now; the layer also
  // does it whenever the program goes idle.
  void OnIdleUpdateCmdUI();

  CString m_strTitle;
  UINT m_nIDHelp = 0;
  BOOL m_bAutoMenuEnable = TRUE;
  DWORD m_dwDockStyle = 0;
  std::vector<CControlBar*> m_listControlBars;  // in creation order
  CMenu m_menu;                 // the menu bar (empty: none)
  CMenu* m_barMenu = nullptr;   // shown in place of m_menu (SetMenuBar)
  HACCEL m_hAccelTable = nullptr;
  // Loads the accelerator table of the id as the frame's (FALSE: none).
  BOOL LoadAccelTable(LPCTSTR name);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  // Runs the update handlers of the popup's items before it opens.
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
  afx_msg void OnBarCheck(UINT id);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* ui);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  // The focus goes on to the active view: keys are the view's.
  afx_msg void OnSetFocus(CWnd* old);
  void UpdateFrameTitleForDocument(LPCTSTR docTitle);
  // The client rectangle less what the bars take.
  virtual CRect PaneRect();
  DECLARE_MESSAGE_MAP()

  CView* m_pViewActive = nullptr;
  CCreateContext* m_pCreateContext = nullptr;  // during creation only
  QMenuBar* m_menuBar = nullptr;
  friend class CView;
};

class CMDIFrameWnd : public CFrameWnd {
  ORL_DECLARE_DYNAMIC(CMDIFrameWnd)
 public:
  CMDIFrameWnd();
  ~CMDIFrameWnd() override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  CFrameWnd* GetActiveFrame() override;
  CDocument* GetActiveDocument() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  void MDIActivate(CWnd* child);
  void MDICascade(int flags = 0);
  void MDITile(int flags = MDITILE_VERTICAL);
  void MDIIconArrange();
  void MDINext();
  // The children in the client's stacking order (bottom first).
  std::vector<CMDIChildWnd*> GetMDIChildren() const;

  HWND m_hWndMDIClient = nullptr;
  QMdiArea* GetMdiArea() const { return m_area; }

 protected:
  afx_msg void OnWindowCascade();
  afx_msg void OnWindowTileHorz();
  afx_msg void OnWindowTileVert();
  afx_msg void OnWindowArrange();
  DECLARE_MESSAGE_MAP()

 private:
  CWnd* m_client = nullptr;
  QMdiArea* m_area = nullptr;
  void Arrange(std::vector<CMDIChildWnd*> children, bool cascade, int flags);
};

class CMDIChildWnd : public CFrameWnd {
  ORL_DECLARE_DYNCREATE(CMDIChildWnd)
 public:
  CMDIChildWnd();
  ~CMDIChildWnd() override;
  // The child of the application's main frame (a CMDIFrameWnd), or of
  // `parent`'s MDI client; sized by PreCreateWindow's cs (CW_USEDEFAULT:
  // two thirds of the client area).
  BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
  BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
              CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void ActivateFrame(int cmd = -1) override;
  BOOL DestroyWindow() override;
  CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
  void MDIActivate();
  void MDIDestroy() { DestroyWindow(); }
  void MDIMaximize();
  void MDIRestore();
  // The window rectangle (the sub-window's frame) in MDI client coordinates.
  CRect GetMDIChildRect() const;
  QMdiSubWindow* GetSubWindow() const { return m_sub; }

 private:
  CMDIFrameWnd* m_pMDIFrame = nullptr;
  QMdiSubWindow* m_sub = nullptr;
};

// A splitter with a fixed grid of panes (CreateStatic). Rows get their
// ideal heights (SetRowInfo) from the top, the last row the rest; columns
// likewise; the panes are separated by bars m_cxSplitterGap pixels wide.
class CSplitterWnd : public CWnd {
  ORL_DECLARE_DYNCREATE(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;
  BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                    UINT id = AFX_IDW_PANE_FIRST);
  // A view of `viewClass` in the pane, with the context's document.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize,
                          CCreateContext* context);
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  void SetRowInfo(int row, int ideal, int minimum);
  void SetColumnInfo(int col, int ideal, int minimum);
  void GetRowInfo(int row, int& current, int& minimum) const;
  void GetColumnInfo(int col, int& current, int& minimum) const;
  virtual void RecalcLayout();
  void PostNcDestroy() override;

  int m_cxSplitterGap = 7, m_cySplitterGap = 7;

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  struct Info {
    int ideal = 0, minimum = 0, current = 0;
  };
  static void Distribute(std::vector<Info>& parts, int total, int gap);
  int m_nRows = 0, m_nCols = 0;
  std::vector<Info> m_rows, m_cols;
};
