// CMainFrame: Glimret's MDI main window.
//
//   RegisterMainFrameResources();         // menus 129/141, tool bar 128, accelerators 128, bitmaps
//   auto* frame = new CMainFrame;
//   frame->LoadFrame(129);                // created by the application at start
//
// It carries the main tool bar (tool bar 128), the display-function tool bar
// (bitmap 26633), the status bar with a date and a time pane (updated every
// second by timer 4096), the editor's "Func" palette (bitmap 148), the Char
// Info and Measurement bars, and the modeless Select Character dialog and
// Measurement window. The palette, the Char Info bar and the two modeless
// windows come from the editor host's factories (editor_host.h).
//
// Cascade and Tile arrange the character editor frames beside the font
// windows (which keep their places); WM_CLOSE closes every open font first,
// each with its save questions, and stops when the user cancels one.
// The date and time panes use the C locale ("Sunday, December 27, 2026 ",
// "01:05 09 PM ") and CTime's clock, which tests can set.
#pragma once

#include <string>
#include <vector>

#include "platform/core/lists.h"
#include "platform/gui/bars.h"
#include "platform/gui/dialog.h"
#include "platform/gui/frame.h"
#include "platform/gui/time.h"

namespace glimret {
// Ids of the main frame.
constexpr UINT kMenuMain = 129, kMenuEditor = 141, kToolBarMain = 128, kAccelMain = 128;
constexpr UINT kBitmapDisplayBar = 26633, kBitmapPalette = 148;
constexpr UINT kIdMainToolBar = 59392, kIdStatusBar = 59393, kIdDisplayBar = 59396, kIdPalette = 59397,
               kIdCharInfoBar = 59399, kIdMeasureBar = 163;
constexpr UINT kPaneDate = 111, kPaneTime = 112, kTimerClock = 4096;
constexpr UINT kMsgLayoutBars = 0x0400 + 0x42;  // WM_USER + 0x42: lay the docked bars out again
constexpr UINT kCmdResetView = 32773, kCmdNothing = 32786, kCmdTipOfTheDay = 104;
constexpr UINT kTemplateCharInfo = 118, kTemplateMeasureBar = 157, kDialogSelectChar = 139,
               kDialogMeasureTool = 134;

// The date and the time pane texts of a time.
std::string DatePaneText(const CTime& t);
std::string TimePaneText(const CTime& t);

// Tile: the rectangles of n editor frames in a client area of W × H, moved
// right by d (the vertical scroll bar and the edge).
std::vector<CRect> TileEditorRects(int n, int clientWidth, int clientHeight, int d);
// The d of the arrangements: vertical scroll bar width + edge width.
int ArrangeShift();
}  // namespace glimret

// Registers the main frame's menus (129, 141), tool bar 128, accelerator
// table 128, the bitmaps 26633 and 148 (drawn in code), the dialog bar
// templates 118 and 157, the dialogs 134 and 139 and the main frame's and
// font window's texts. The application's resource table calls it once.
void RegisterMainFrameResources();

class CMainFrame : public CMDIFrameWnd {
  ORL_DECLARE_DYNAMIC(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  CMenu m_menuMain;    // 129
  CMenu m_menuEditor;  // 141
  CObList m_fontFrames;  // the font windows' frames (CChildFrame adds itself)
  CDialog* m_pSelectCharDlg = nullptr;  // dialog 139
  CDialog* m_pMeasureToolWnd = nullptr; // dialog 134
  CDialogBar* m_pCharInfoBar = nullptr; // dialog bar 118
  int m_nDatePane = 0;
  int m_nTimePane = 0;
  CDialogBar m_wndMeasureBar;
  CToolBar* m_pPaletteBar = nullptr;    // "Func"
  CToolBar m_wndDisplayBar;
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;

  // Cascade (57650) and Tile (57651).
  void ArrangeWindows(UINT id);
  // The two pane updates, also run by the clock timer.
  void UpdateDatePane(CCmdUI* ui);
  void UpdateTimePane(CCmdUI* ui);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg LRESULT OnInitMenuMessage(WPARAM wParam, LPARAM lParam);
  void OnInitMenu(CMenu* menu);
  afx_msg void OnClose();
  afx_msg void OnWindowArrange(UINT id);
  afx_msg void OnUpdateWindowArrange(CCmdUI* ui);
  afx_msg void OnNothing();
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg LRESULT OnLayoutBars(WPARAM, LPARAM);
  afx_msg void OnDropFiles(HDROP drop);
  DECLARE_MESSAGE_MAP()

 private:
  void CascadeEditors(CWnd* focus);
  void TileEditors();
  void SetPaneFitted(int index, UINT id, const std::string& text);
  // Docks `bar` beside `leftOf` (its window rectangle moved one pixel right).
  void DockBeside(CControlBar* bar, CControlBar* leftOf);
  CMenu* m_pHelpMenu = nullptr;  // the Help popup found last
};
