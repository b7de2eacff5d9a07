/*
 * Creates, places and closes the MDI child window around one character editor view. Open leaves
 * its document in a file-level pointer while the window is being created, and OnCreate picks it up
 * there to build the view and register the frame; Open then loads the character and makes frame
 * and view the active ones. Both ways of closing go through AskAndSave first, and IDCANCEL from it
 * keeps the window open. The window registry is shared state, so its active frame and active view
 * have to be kept in step with the windows that exist.
 */
#include "editor/chareditor/view_char_frame.h"

#include "editor/app/char_cell_wnd.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/view_char_editor.h"
#include "platform/gui/app.h"
#include "platform/gui/resources.h"

ORL_IMPLEMENT_DYNCREATE(ViewCharFrame, CMDIChildWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(ViewCharFrame, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_SETFOCUS()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// The document the frame being made opens its view on (the current font
// window's when none is given).
CGlimretDoc* g_creatingDoc = nullptr;

CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
}  // namespace

ViewCharFrame::ViewCharFrame() = default;
ViewCharFrame::~ViewCharFrame() = default;

ViewCharFrame* ViewCharFrame::Open(CGlimretDoc* doc, CCharCellWnd* cell, int position, int sensitivity) {
  if (doc == nullptr) return nullptr;
  auto* frame = new ViewCharFrame;
  g_creatingDoc = doc;
  const CRect place(static_cast<int>(0x80000000u), 0, 0, 0);  // the default rectangle
  const BOOL made = frame->Create(nullptr, "avoid two be ext filename", 0x50CF0000, place);
  // Cleared as soon as Create returns, so that a frame made later by another route falls back to
  // the active font view's document instead of this one.
  g_creatingDoc = nullptr;
  // The view is tested as well as the window, because OnCreate stores the result of a
  // dynamic_cast, which can be null even though a view was made.
  if (!made || frame->m_editorView == nullptr) {
    if (frame->GetSafeHwnd()) frame->DestroyWindow();
    else delete frame;
    return nullptr;
  }
  frame->InitialUpdateFrame(doc, TRUE);
  ViewCharEditor* view = frame->m_editorView;
  if (!doc->m_editorViews.Find(view)) doc->m_editorViews.AddTail(view);
  view->m_cellWnd = cell;
  view->m_recordPos = position;
  view->m_selSensitivity = static_cast<float>(sensitivity);
  view->LoadCharacter(position);
  view->ResetView();
  if (cell != nullptr) cell->m_pEditorFrame = frame;
  glimret::Windows().m_pActiveEditorFrame = frame;
  glimret::Windows().m_pActiveEditorView = view;
  view->Invalidate();
  return frame;
}

BOOL ViewCharFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = 0x50CF8000;
  // Worked example: with a 17 pixel scroll bar and a 2 pixel edge, x is 149. A main client area
  // 1000 wide then gives a width of 851, and a visible info bar 200 wide reduces it to 651.
  cs.x = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 130;
  cs.y = 0;
  if (CMainFrame* main = MainFrame(); main != nullptr && main->GetSafeHwnd()) {
    CRect client;
    main->GetClientRect(&client);
    cs.cx = client.Width() - cs.x;
    if (main->m_pCharInfoBar != nullptr && main->m_pCharInfoBar->GetSafeHwnd() &&
        main->m_pCharInfoBar->IsWindowVisible()) {
      CRect bar;
      main->m_pCharInfoBar->GetWindowRect(&bar);
      cs.cx -= bar.Width();
    }
    // Starts as an empty rectangle, so a main window without a status bar subtracts a height of 0.
    CRect status(0, 0, 0, 0);
    if (main->m_wndStatusBar.GetSafeHwnd()) main->m_wndStatusBar.GetClientRect(&status);
    cs.cy = client.Height() - GetSystemMetrics(SM_CYSIZE) - GetSystemMetrics(SM_CYHSCROLL) - status.Height();
    // A main window too small for the rule still gets a usable editor.
    if (cs.cx < 200) cs.cx = 200;
    if (cs.cy < 150) cs.cy = 150;
  }
  return CMDIChildWnd::PreCreateWindow(cs);
}

LRESULT ViewCharFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The frame shows the title its view composed, whatever the text given.
  if (message == WM_SETTEXT && !m_title.empty()) lParam = reinterpret_cast<LPARAM>(m_title.c_str());
  return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

int ViewCharFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  CGlimretDoc* doc = g_creatingDoc;
  glimret::WindowRegistry& windows = glimret::Windows();
  if (doc == nullptr && windows.m_pActiveFontView != nullptr) doc = windows.m_pActiveFontView->GetDocument();
  if (doc == nullptr) return -1;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(ViewCharEditor);
  context.m_pCurrentDoc = doc;
  context.m_pCurrentFrame = this;
  CWnd* view = CreateView(&context, AFX_IDW_PANE_FIRST);
  if (view == nullptr) return -1;
  m_editorView = dynamic_cast<ViewCharEditor*>(view);
  view->ShowWindow(SW_SHOW);
  SetActiveView(static_cast<CView*>(view));
  RecalcLayout();
  if (!windows.m_editorFrames.Find(this)) windows.m_editorFrames.AddTail(this);
  if (orl::res::FindDialog(143) != nullptr) {
    constexpr UINT kStyle = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | 0x2000;
    if (!m_layerBar.Create(this, 143, kStyle, 155)) return -1;
    m_layerBar.EnableDocking(CBRS_FLOAT_MULTI);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_layerBar);
    CRect client;
    GetClientRect(&client);
    FloatControlBar(&m_layerBar, CPoint(client.Width() / 2, client.Height() / 2), CBRS_ALIGN_TOP);
    ShowControlBar(&m_layerBar, FALSE, FALSE);
  }
  return 0;
}

int ViewCharFrame::AskAndSave() {
  if (m_editorView == nullptr) return 0;
  // Runs before the IsModified test, so that a change made by settling the points still leads to
  // the question.
  glimret::Host().SettlePendingPoints(m_editorView);
  CGlimretDoc* doc = m_editorView->GetDocument();
  if (doc == nullptr || !m_editorView->IsModified()) return 0;
  glimret::EditorInfo e;
  e.view = m_editorView;
  e.frame = this;
  e.position = m_editorView->m_recordPos;
  e.charNumber = m_editorView->CharNumber();
  e.modified = TRUE;
  // The save gets a pointer to the view's working character, so the view must outlive the call.
  e.working = &m_editorView->m_workChar;
  e.cell = m_editorView->m_cellWnd;
  return doc->AskSaveEditor(e, this);
}

void ViewCharFrame::OnClose() {
  if (AskAndSave() == IDCANCEL) {
    if (CGlimretDoc* doc = m_editorView ? m_editorView->GetDocument() : nullptr) doc->m_bCloseAllowed = 0;
    return;
  }
  glimret::WindowRegistry& windows = glimret::Windows();
  windows.RemoveEditorFrame(this);
  // The active view is cleared and then taken from whichever frame the registry names as active
  // after the removal. It stays null when that is no ViewCharFrame, so it does not keep pointing
  // at the view being closed.
  windows.m_pActiveEditorView = nullptr;
  if (auto* last = dynamic_cast<ViewCharFrame*>(windows.m_pActiveEditorFrame)) windows.m_pActiveEditorView = last->m_editorView;
  DestroyWindow();
}

BOOL ViewCharFrame::SaveModified() {
  if (AskAndSave() == IDCANCEL) return FALSE;
  DestroyWindow();
  return TRUE;
}

void ViewCharFrame::OnSetFocus(CWnd* old) {
  CMDIChildWnd::OnSetFocus(old);
  glimret::Windows().m_pActiveEditorFrame = this;
}

void ViewCharFrame::OnSize(UINT type, int cx, int cy) {
  // A maximised frame takes the focus when it is resized, which runs OnSetFocus and makes it the
  // registry's active editor frame.
  if (IsZoomed()) SetFocus();
  CMDIChildWnd::OnSize(type, cx, cy);
}
