/*
 * Runs the program's main MDI window: builds and docks its bars, keeps the clock panes and the
 * Help menu current, opens dropped files, arranges the font and editor windows, and closes the
 * documents on exit. OnCreate works in dependency order, because a bar can only be docked beside
 * one that already has its place. Arranging goes through ArrangeWindows, which leads either to a
 * cascade chosen by the focused view or to a tiling computed by TileEditorRects. Editor frames
 * come from the shared window registry, font frames from the frame's own list and the document
 * templates. Windows supplied by the host are owned and deleted here.
 */
#include "editor/app/main_frame.h"

#include <QMdiSubWindow>
#include <cmath>
#include <cstring>

#include "checker/splash_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "platform/core/resources.h"

ORL_IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_INITMENU, OnInitMenuMessage)
  ON_WM_CLOSE()
  ON_COMMAND_RANGE(ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, OnWindowArrange)
  ON_COMMAND_RANGE(glimret::kIdMeasureBar, glimret::kIdMeasureBar, OnBarCheck)
  ON_COMMAND_RANGE(glimret::kIdDisplayBar, glimret::kIdPalette, OnBarCheck)
  ON_UPDATE_COMMAND_UI(glimret::kIdMeasureBar, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(glimret::kIdDisplayBar, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(glimret::kIdPalette, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateWindowArrange)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateWindowArrange)
  ON_UPDATE_COMMAND_UI(glimret::kPaneDate, UpdateDatePane)
  ON_UPDATE_COMMAND_UI(glimret::kPaneTime, UpdateTimePane)
  ON_COMMAND(glimret::kCmdNothing, OnNothing)
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(glimret::kMsgLayoutBars, OnLayoutBars)
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

namespace glimret {

namespace {
constexpr DWORD kHideInPlace = 0x0008;  // a hidden dialog bar leaves no room
constexpr UINT kStrHelp = 109, kStrTipOfTheDay = 105;

// Gives the built-in text when the string resource cannot be loaded, so the menu code still has a
// label to compare and insert.
std::string Text(UINT id, const char* fallback) {
  std::string s;
  return orl::LoadResourceString(id, s) ? s : std::string(fallback);
}

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
// The first four entries repeat kIndicators, which puts the date at index 4 and the time at index
// 5. OnCreate stores those two indices, so a change of order here must be made there too.
const UINT kIndicatorsWithClock[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL,
                                     kPaneDate, kPaneTime};
}  // namespace

// The length is repeated as a literal in the SetButtons call of OnCreate; the same holds for the
// 24 palette tools below. The order of the entries is the order of the buttons, which is why the
// ids do not simply ascend.
const UINT kDisplayButtons[8] = {32773, 32799, 32778, 32781, 32772, 32839, 32840, 32857};
const UINT kPaletteTools[24] = {600, 601, 602, 603, 604, 605, 606, 607, 608, 621, 622, 609,
                                610, 611, 612, 613, 614, 623, 615, 616, 617, 618, 619, 620};

std::string DatePaneText(const CTime& t) { return t.Format("%A, %B %d, %Y "); }

// The hour runs from 01 to 12, so the suffix carries the half of the day: 13:05:30 gives "01:05 30
// PM ", half past midnight gives "12:30 00 AM ", and noon counts as PM.
std::string TimePaneText(const CTime& t) {
  return t.Format("%I:%M %S ") + (t.GetHour() < 12 ? "AM " : "PM ");
}

// Lays n frames out row by row in a near-square grid, keeping 130 pixels free at the left and 30
// at the right and bottom, then shifts all by d. For n = 5 in 1000 x 630 there are 3 columns and 2
// rows of 280 x 300 cells; frame 4 gets column 2, row 2, so its left edge is 410 + d and its top
// 300. No frames give an empty list.
std::vector<CRect> TileEditorRects(int n, int width, int height, int d) {
  std::vector<CRect> out;
  if (n <= 0) return out;
  // The smallest c with c·c >= n. The two loops correct a square root that floating point rounded
  // to the wrong side of a whole number.
  int c = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  while (c * c < n) ++c;  // the next square number of frames, its root
  while ((c - 1) * (c - 1) >= n) --c;
  // Division rounded up: 6 frames in 3 columns need 5 / 3 + 1 = 2 rows, and a seventh frame makes
  // it 3.
  const int r = (n - 1) / c + 1;
  const int cellW = (width - 160) / c, cellH = (height - 30) / r;
  // Integer division drops the remainder of the cell sizes, so up to c − 1 pixels more stay free
  // at the right and r − 1 at the bottom.
  for (int i = 0; i < n; ++i) {
    const int j = i % c + 1, k = i / c + 1;
    CRect rc((j - 1) * cellW + 130, (k - 1) * cellH, j * cellW + 130, k * cellH);
    rc.OffsetRect(d, 0);
    out.push_back(rc);
  }
  return out;
}

// The horizontal step shared by the cascade and the tiling: with a 17 pixel scroll bar and a 2
// pixel edge it is 19.
int ArrangeShift() { return GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE); }

}  // namespace glimret

CMainFrame::CMainFrame() = default;

// Each window is destroyed while its C++ object still exists, and only then deleted. The null
// tests matter because OnCreate can return early, before some of these were made.
CMainFrame::~CMainFrame() {
  // The modeless windows and the host's bars belong to the frame.
  for (CWnd* w : {static_cast<CWnd*>(m_pSelectCharDlg), static_cast<CWnd*>(m_pMeasureToolWnd)}) {
    if (w && w->GetSafeHwnd()) w->DestroyWindow();
  }
  delete m_pSelectCharDlg;
  delete m_pMeasureToolWnd;
  if (m_pCharInfoBar && m_pCharInfoBar->GetSafeHwnd()) m_pCharInfoBar->DestroyWindow();
  if (m_pPaletteBar && m_pPaletteBar->GetSafeHwnd()) m_pPaletteBar->DestroyWindow();
  delete m_pCharInfoBar;
  delete m_pPaletteBar;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // Replaces the style outright instead of adding to it, so bits set earlier by the caller are
  // lost. It must precede the base call, which works on the changed structure.
  cs.style = WS_OVERLAPPEDWINDOW | WS_MAXIMIZE | FWS_ADDTOTITLE;
  return CMDIFrameWnd::PreCreateWindow(cs);
}

// Returning -1 makes the window creation fail. A palette or Char Info bar that is missing or
// cannot be created is fatal, whereas the Measurement window and the Select Character dialog may
// be null and are then skipped.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  using namespace glimret;
  if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
  const DWORD extra = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
  // 1-3: the main tool bar and the status bar (hidden until wanted).
  if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, kIdMainToolBar) ||
      !m_wndToolBar.LoadToolBar(kToolBarMain))
    return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, kIdStatusBar) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 4))
    return -1;
  ShowControlBar(&m_wndStatusBar, FALSE, FALSE);
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | extra);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  // 4: the display functions.
  if (!m_wndDisplayBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, kIdDisplayBar) ||
      !m_wndDisplayBar.LoadBitmap(kBitmapDisplayBar) || !m_wndDisplayBar.SetButtons(kDisplayButtons, 8))
    return -1;
  // Starts from the main bar's finished style, so the display bar takes over its alignment as well
  // as the extra flags.
  m_wndDisplayBar.SetBarStyle(m_wndToolBar.GetBarStyle() | extra);
  m_wndDisplayBar.EnableDocking(CBRS_ALIGN_ANY);
  // 5: docking, the display bar to the right of the main bar.
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  // Needs the main bar docked first, since its rectangle and alignment decide where the display
  // bar goes.
  DockBeside(&m_wndDisplayBar, &m_wndToolBar);
  // 6: the splash window, when the application asked for it.
  CSplashWnd::ShowSplashScreen(this);
  // 7: the clock panes.
  m_nDatePane = 4;
  m_nTimePane = 5;
  // Replaces the four panes set above with six. The timer then ticks once a second on the status
  // bar; the pane texts themselves are written by the update handlers for the two clock ids.
  m_wndStatusBar.SetIndicators(kIndicatorsWithClock, 6);
  m_wndStatusBar.SetTimer(kTimerClock, 1000);
  // 8: the editor's palette, floating near the right edge.
  EditorHost& host = Host();
  m_pPaletteBar = host.NewPaletteBar();
  if (m_pPaletteBar == nullptr ||
      !m_pPaletteBar->Create(this,
                             WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_BORDER_RIGHT |
                                 CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED,
                             kIdPalette) ||
      !m_pPaletteBar->LoadBitmap(kBitmapPalette) || !m_pPaletteBar->SetButtons(kPaletteTools, 24))
    return -1;
  m_pPaletteBar->SetColumns(2);
  m_pPaletteBar->SetWindowText("Func");
  m_pPaletteBar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
  FloatControlBar(m_pPaletteBar,
                  CPoint(GetSystemMetrics(SM_CXSCREEN) - 100, GetSystemMetrics(SM_CYSCREEN) / 8), CBRS_ALIGN_TOP);
  // 9: the Char Info bar with its preview, docked at the right.
  m_pCharInfoBar = host.NewCharInfoBar();
  if (m_pCharInfoBar == nullptr ||
      !m_pCharInfoBar->Create(this, kTemplateCharInfo,
                              CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_TOOLTIPS | CBRS_FLYBY | kHideInPlace,
                              kIdCharInfoBar))
    return -1;
  m_pCharInfoBar->EnableDocking(CBRS_ALIGN_RIGHT);
  DockControlBar(m_pCharInfoBar, AFX_IDW_DOCKBAR_RIGHT);
  host.CreatePreview(m_pCharInfoBar);
  // 10-11: the modeless Measurement window and Select Character dialog.
  if (m_pMeasureToolWnd == nullptr) {
    m_pMeasureToolWnd = host.NewMeasureToolWnd();
    if (m_pMeasureToolWnd) m_pMeasureToolWnd->Create(kDialogMeasureTool, this);
  }
  ShowControlBar(m_pCharInfoBar, FALSE, FALSE);
  m_pSelectCharDlg = host.NewSelectCharDlg();
  // Created without a parent, unlike the Measurement window, so the destructor's own DestroyWindow
  // call matters for it.
  if (m_pSelectCharDlg) m_pSelectCharDlg->Create(kDialogSelectChar, nullptr);
  // 12: the two menus.
  m_menuEditor.LoadMenu(kMenuEditor);
  m_menuMain.LoadMenu(kMenuMain);
  // 13: the Measurement bar, hidden, right of the display bar.
  if (!m_wndMeasureBar.Create(this, kTemplateMeasureBar,
                              CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | kHideInPlace,
                              kIdMeasureBar))
    return -1;
  m_wndMeasureBar.SetBarStyle(m_wndMeasureBar.GetBarStyle() | extra);
  m_wndMeasureBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  DockBeside(&m_wndMeasureBar, &m_wndDisplayBar);
  ShowControlBar(&m_wndMeasureBar, FALSE, FALSE);
  m_wndMeasureBar.SetWindowText("Measurment");
  // Posted rather than called, so the layout runs from the message queue after the creation has
  // returned.
  PostMessage(glimret::kMsgLayoutBars);
  return 0;
}

// The docked bars of a frame that is not shown yet count as hidden, so the
// layout runs again once the frame is on the screen.
void CMainFrame::OnShowWindow(BOOL show, UINT status) {
  CMDIFrameWnd::OnShowWindow(show, status);
  if (show) PostMessage(glimret::kMsgLayoutBars);
}

// Files dropped on the window open as fonts, one after the other (the
// application refuses what is not a BE font with its own message).
void CMainFrame::OnDropFiles(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < n; ++i) {
    // The length query leaves out the terminating zero, hence the + 1: a name of 8 characters gets
    // a buffer of 9 bytes, and the resize below cuts it back to 8.
    std::string name(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
    DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size()));
    name.resize(std::strlen(name.c_str()));
    if (!name.empty()) paths.push_back(name);
  }
  // Frees the drop handle, so every name has to be copied before this. The files are opened
  // afterwards, when the drop is no longer held by a message box or a slow load.
  DragFinish(drop);
  if (CWinApp* app = AfxGetApp())
    for (const std::string& p : paths) app->OpenDocumentFile(p.c_str());
}

LRESULT CMainFrame::OnLayoutBars(WPARAM, LPARAM) {
  RecalcLayout();
  return 0;
}

// Docks bar on the same side as leftOf. The first layout pass gives leftOf its current rectangle,
// the shift by one pixel places bar just after it in the row, and the last pass applies the
// result. leftOf must therefore be docked already.
void CMainFrame::DockBeside(CControlBar* bar, CControlBar* leftOf) {
  RecalcLayout(TRUE);
  CRect r;
  leftOf->GetWindowRect(&r);
  r.OffsetRect(1, 0);
  const DWORD style = leftOf->GetBarStyle();
  // Top also serves a bar whose style has no alignment bit; with several bits set, the first one
  // tested wins.
  UINT side = AFX_IDW_DOCKBAR_TOP;
  if (style & CBRS_ALIGN_TOP) side = AFX_IDW_DOCKBAR_TOP;
  else if (style & CBRS_ALIGN_BOTTOM) side = AFX_IDW_DOCKBAR_BOTTOM;
  else if (style & CBRS_ALIGN_LEFT) side = AFX_IDW_DOCKBAR_LEFT;
  else if (style & CBRS_ALIGN_RIGHT) side = AFX_IDW_DOCKBAR_RIGHT;
  DockControlBar(bar, side, &r);
  // On leftOf's row whatever the rectangles of bars not yet shown say.
  bar->m_pDockedBeside = leftOf;
  RecalcLayout(TRUE);
}

// Makes a pane exactly as wide as its text, measured in the status bar's own font, since the width
// of the date changes with the day and month names.
void CMainFrame::SetPaneFitted(int index, UINT id, const std::string& text) {
  if (m_wndStatusBar.GetSafeHwnd() == nullptr) return;
  CClientDC dc(nullptr);
  CFont* old = nullptr;
  if (CFont* f = m_wndStatusBar.GetFont()) old = dc.SelectObject(f);
  const int width = dc.GetTextExtent(text).cx;
  // The bar's font must be out of the device context before that context is released at the end of
  // the function.
  if (old) dc.SelectObject(old);
  UINT oldId = 0, style = 0;
  int oldWidth = 0;
  // SetPaneInfo writes id, style and width together, so the style is read first to be kept.
  m_wndStatusBar.GetPaneInfo(index, oldId, style, oldWidth);
  m_wndStatusBar.SetPaneInfo(index, id, style, width);
}

void CMainFrame::UpdateDatePane(CCmdUI* ui) {
  const std::string text = glimret::DatePaneText(CTime::GetCurrentTime());
  // The pane is widened before the text is set, so a longer date is not cut off.
  SetPaneFitted(m_nDatePane, glimret::kPaneDate, text);
  ui->SetText(text.c_str());
  ui->Enable(TRUE);
}

void CMainFrame::UpdateTimePane(CCmdUI* ui) {
  const std::string text = glimret::TimePaneText(CTime::GetCurrentTime());
  SetPaneFitted(m_nTimePane, glimret::kPaneTime, text);
  ui->SetText(text.c_str());
  ui->Enable(TRUE);
}

LRESULT CMainFrame::OnInitMenuMessage(WPARAM wParam, LPARAM) {
  // The standard handling comes first, so the tip item is added to the menu as the framework left
  // it.
  Default();
  OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)));
  return 0;
}

// Runs each time a menu is about to open, so it must be repeatable. A menu with a Help popup gets
// the tip as its first item; one without gets a Help popup appended, which the search by text
// finds the next time.
void CMainFrame::OnInitMenu(CMenu* menu) {
  if (menu == nullptr) return;
  const std::string help = glimret::Text(glimret::kStrHelp, "&Help");
  const std::string tip = glimret::Text(glimret::kStrTipOfTheDay, "Ti&p of the Day...");
  CMenu* found = nullptr;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    std::string text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (text == help) {
      found = menu->GetSubMenu(i);
      break;
    }
  }
  if (found != nullptr) {
    m_pHelpMenu = found;
    std::string first;
    if (found->GetMenuItemCount() > 0) found->GetMenuString(0, first, MF_BYPOSITION);
    // The tip is inserted only when it is not already on top; otherwise every opening would add
    // another one.
    if (first != tip) {
      // Both go in at position 0, so the separator inserted first ends up below the tip.
      found->InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR);
      found->InsertMenu(0, MF_BYPOSITION | MF_STRING, glimret::kCmdTipOfTheDay, tip.c_str());
    }
    return;
  }
  // A menu without Help borrows the popup remembered from the last menu that had one, so the two
  // then share the same popup.
  CMenu* popup = m_pHelpMenu;
  if (popup == nullptr) {
    // Made once for the program's lifetime: a Help menu with only the tip.
    static CMenu* onlyTip = [&tip] {
      auto* m = new CMenu;
      m->CreatePopupMenu();
      m->AppendMenu(MF_STRING, glimret::kCmdTipOfTheDay, tip.c_str());
      return m;
    }();
    popup = onlyTip;
  }
  menu->AppendMenu(MF_POPUP, reinterpret_cast<std::uintptr_t>(popup->m_hMenu), help.c_str());
  DrawMenuBar();
}

void CMainFrame::OnWindowArrange(UINT id) { ArrangeWindows(id); }

void CMainFrame::OnUpdateWindowArrange(CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); }

// The empty handler still counts as a handler, which keeps the framework from disabling the
// command's menu item.
void CMainFrame::OnNothing() {}

void CMainFrame::ArrangeWindows(UINT id) {
  // The focus decides what the cascade moves; it is taken before the font
  // windows are disabled (a disabled window loses the focus).
  CWnd* focus = CWnd::GetFocus();
  // Remembers which windows were disabled here, so that they can be enabled again after the
  // arranging.
  std::vector<CWnd*> fonts;
  for (POSITION pos = m_fontFrames.GetHeadPosition(); pos;) {
    auto* w = static_cast<CWnd*>(m_fontFrames.GetNext(pos));
    if (w && w->GetSafeHwnd()) {
      w->EnableWindow(FALSE);
      fonts.push_back(w);
    }
  }
  if (id == ID_WINDOW_CASCADE) {
    // Skips the disabled font windows and so cascades only the remaining MDI children;
    // CascadeEditors then places fonts or editors according to the focus.
    MDICascade(MDITILE_SKIPDISABLED);
    CascadeEditors(focus);
  } else {
    TileEditors();
  }
  for (CWnd* w : fonts) w->EnableWindow(TRUE);
  // The focus returns only when the handle still maps to this same permanent object, which leaves
  // out temporary wrappers and windows that have lost their handle.
  if (focus != nullptr && CWnd::FromHandlePermanent(focus->GetSafeHwnd()) == focus) focus->SetFocus();
}

namespace {
CSize FrameSize(CFrameWnd* f) {
  if (auto* child = dynamic_cast<CMDIChildWnd*>(f)) return child->GetMDIChildRect().Size();
  CRect r;
  f->GetWindowRect(&r);
  return r.Size();
}
// Places a frame: an MDI child by its sub-window, in the MDI client's
// coordinates (as its window rectangle is given).
void PlaceFrame(CFrameWnd* f, const CRect& r) {
  if (auto* child = dynamic_cast<CMDIChildWnd*>(f); child && child->GetSubWindow()) {
    child->GetSubWindow()->setGeometry(r.left, r.top, r.Width(), r.Height());
    return;
  }
  f->MoveWindow(&r, TRUE);
}
// An MDI child answers in the MDI client's coordinates, other frames in screen coordinates.
// PlaceFrame takes the same kinds, so a place read here can be shifted and passed straight back.
CPoint FramePlace(CFrameWnd* f) {
  if (auto* child = dynamic_cast<CMDIChildWnd*>(f)) return child->GetMDIChildRect().TopLeft();
  CRect r;
  f->GetWindowRect(&r);
  return r.TopLeft();
}
}  // namespace

// With an editor focused, every editor frame moves right from its own place; with a font window
// focused, the documents' frames are stacked from the top left corner; any other focus moves
// nothing.
void CMainFrame::CascadeEditors(CWnd* focus) {
  glimret::WindowRegistry& windows = glimret::Windows();
  const int d = glimret::ArrangeShift();
  if (focus != nullptr && glimret::Host().IsEditorView(focus)) {
    for (POSITION pos = windows.m_editorFrames.GetHeadPosition(); pos;) {
      auto* f = static_cast<CFrameWnd*>(windows.m_editorFrames.GetNext(pos));
      if (f == nullptr || f->GetSafeHwnd() == nullptr) continue;
      const CPoint at = FramePlace(f);
      const CSize s = FrameSize(f);
      // Size and height on the screen stay as they are. With d = 19 a frame at x = 40 goes to 189,
      // and repeating the command moves it on from there.
      PlaceFrame(f, CRect(CPoint(at.x + d + 130, at.y), s));
      f->SendMessage(WM_COMMAND, glimret::kCmdResetView);
    }
    return;
  }
  if (focus == nullptr || !focus->IsKindOf(RUNTIME_CLASS(CGlimretView))) return;
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
    CDocTemplate* tpl = app->GetNextDocTemplate(tp);
    // Restarts for each document template. With d = 19 and a caption of 20 its frames land at (0,
    // 0), (19, 20), (38, 40); a document without a view or frame uses up no step.
    int x = 0, y = 0;
    for (POSITION dp = tpl->GetFirstDocPosition(); dp;) {
      CDocument* doc = tpl->GetNextDoc(dp);
      POSITION vp = doc->GetFirstViewPosition();
      CView* view = vp ? doc->GetNextView(vp) : nullptr;
      CFrameWnd* f = view ? view->GetParentFrame() : nullptr;
      if (f == nullptr) continue;
      const CSize s = FrameSize(f);
      PlaceFrame(f, CRect(CPoint(x, y), s));
      f->SendMessage(WM_COMMAND, glimret::kCmdResetView);
      x += d;
      y += caption;
    }
  }
}

void CMainFrame::TileEditors() {
  glimret::WindowRegistry& windows = glimret::Windows();
  std::vector<CFrameWnd*> frames;
  for (POSITION pos = windows.m_editorFrames.GetHeadPosition(); pos;) {
    auto* f = static_cast<CFrameWnd*>(windows.m_editorFrames.GetNext(pos));
    if (f && f->GetSafeHwnd()) frames.push_back(f);
  }
  if (frames.empty()) return;
  CRect client;
  GetClientRect(&client);
  const std::vector<CRect> rects =
      glimret::TileEditorRects(static_cast<int>(frames.size()), client.Width(), client.Height(), glimret::ArrangeShift());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    CFrameWnd* f = frames[i];
    // A minimized frame is restored first, so that the rectangle applies to its normal window.
    if (f->IsIconic()) {
      if (auto* child = dynamic_cast<CMDIChildWnd*>(f)) child->MDIRestore();
      else f->ShowWindow(SW_RESTORE);
    }
    PlaceFrame(f, rects[i]);
    // Sent after the placing and handled before the next frame's turn, so the view resets itself
    // at its new size.
    f->SendMessage(WM_COMMAND, glimret::kCmdResetView);
  }
}

// Closes the documents one by one and ends the program only if none refuses. Documents without a
// view are passed over and left to the base class.
void CMainFrame::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr) {
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
      CDocTemplate* tpl = app->GetNextDocTemplate(tp);
      // The list is copied first because closing a document takes it out of the template, which
      // would upset a walk in progress.
      std::vector<CDocument*> docs;
      for (POSITION dp = tpl->GetFirstDocPosition(); dp;) docs.push_back(tpl->GetNextDoc(dp));
      for (CDocument* doc : docs) {
        if (doc->GetFirstViewPosition() == nullptr) continue;
        auto* font = dynamic_cast<CGlimretDoc*>(doc);
        if (font) font->m_bCloseRequested = 1;
        // The document may delete itself in this call. From here on its pointer is only compared
        // as an address, until the search below has found it still listed.
        doc->OnCmdMsg(ID_FILE_CLOSE, CN_COMMAND, nullptr, nullptr);
        // A document that went is closed; one that stays tells by its flag.
        bool still = false;
        for (POSITION dp = tpl->GetFirstDocPosition(); dp;)
          if (tpl->GetNextDoc(dp) == doc) still = true;
        if (still && font && font->m_bCloseAllowed == 0) {
          // A refusal takes back the close request and leaves the main window open; documents
          // closed earlier in the loop stay closed.
          font->m_bCloseRequested = 0;
          return;
        }
      }
    }
  }
  CMDIFrameWnd::OnClose();
}

