/*
 * Creates, sizes and closes the MDI child window of a font and keeps the main frame's m_fontFrames
 * list in step with it. OnCreate adds the frame to the list, while forget takes it out on closing
 * and again in the destructor. OnClose leads into CloseFontWindow, which deals with the font's
 * editors before it destroys the window.
 */
#include "editor/app/child_frame.h"

#include <cstring>
#include <vector>

#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/main_frame.h"

ORL_IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {
CMainFrame* main_frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// A frame that is no longer listed, or a missing main frame, is passed over, so a second call does
// nothing.
void forget(CChildFrame* frame) {
  if (CMainFrame* main = main_frame())
    if (POSITION p = main->m_fontFrames.Find(frame)) main->m_fontFrames.RemoveAt(p);
}
}  // namespace

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() { forget(this); }

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style = 0x54CE8000;
  cs.x = 0;
  cs.y = 0;
  cs.cx = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 130;
  int height = 400;
  if (CMainFrame* main = main_frame()) {
    CRect client;
    main->GetClientRect(&client);
    int status = 0;
    if (main->m_wndStatusBar.GetSafeHwnd()) {
      CRect s;
      main->m_wndStatusBar.GetClientRect(&s);
      status = s.Height();
    }
    // With a client height of 700 and deductions of 18, 17 and 20 the frame becomes 645 high.
    height = client.Height() - GetSystemMetrics(SM_CYSIZE) - GetSystemMetrics(SM_CYHSCROLL) - status;
  }
  // A main window too small for the rule still gets a usable window.
  cs.cy = height > 60 ? height : 60;
  return CMDIChildWnd::PreCreateWindow(cs);
}

int CChildFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
  if (CMainFrame* main = main_frame()) {
    if (main->m_pCharInfoBar != nullptr) glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
    // Entered once only, because forget removes a single entry.
    if (!main->m_fontFrames.Find(this)) main->m_fontFrames.AddTail(this);
  }
  return 0;
}

void CChildFrame::OnClose() { CloseFontWindow(); }

BOOL CChildFrame::CloseFontWindow() {
  auto* doc = dynamic_cast<CGlimretDoc*>(GetActiveDocument());
  if (doc != nullptr) {
    // Every editor of the font first, each with its question; a Cancel
    // keeps the rest and the font window open.
    doc->m_bCloseAllowed = 1;
    // Editors closed before a Cancel stay closed.
    for (const glimret::EditorInfo& e : glimret::Host().Editors(doc))
      if (!doc->CloseEditor(e)) return FALSE;
  }
  if (CMainFrame* main = main_frame())
    if (main->m_pCharInfoBar != nullptr && main->m_pCharInfoBar->GetSafeHwnd())
      main->ShowControlBar(main->m_pCharInfoBar, FALSE, FALSE);
  forget(this);
  DestroyWindow();
  return TRUE;
}
