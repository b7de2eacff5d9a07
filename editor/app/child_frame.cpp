#include "editor/app/child_frame.h"

ORL_IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd, 0xFFFF)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;
CChildFrame::~CChildFrame() = default;
BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMDIChildWnd::PreCreateWindow(cs); }
BOOL CChildFrame::CloseFontWindow() { return FALSE; }
int CChildFrame::OnCreate(LPCREATESTRUCT) { return 0; }
void CChildFrame::OnClose() {}
