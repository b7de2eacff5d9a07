/*
 * Shows one start-up picture in a popup window that owns itself. ShowSplashScreen does nothing
 * unless EnableSplashScreen has switched it on first and no instance exists. A key or mouse press
 * caught by PreTranslateAppMessage, or a timer message, ends in HideSplashScreen; destroying the
 * window deletes the object, and the destructor resets the shared pointer.
 */
#include "checker/splash_wnd.h"

#include "platform/gui/app.h"

BOOL CSplashWnd::c_bShowSplashWnd = FALSE;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;
UINT CSplashWnd::c_nBitmapId = 132;

BEGIN_MESSAGE_MAP(CSplashWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
END_MESSAGE_MAP()

CSplashWnd::~CSplashWnd() {
  if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
  m_bitmap.DeleteObject();
}

void CSplashWnd::EnableSplashScreen(BOOL enable) { c_bShowSplashWnd = enable; }

void CSplashWnd::ShowSplashScreen(CWnd* parent) {
  if (!c_bShowSplashWnd || c_pSplashWnd != nullptr) return;
  c_pSplashWnd = new CSplashWnd;
  if (!c_pSplashWnd->Create(parent))
    delete c_pSplashWnd;  // the destructor clears the shown instance
  else
    c_pSplashWnd->UpdateWindow();
}

BOOL CSplashWnd::PreTranslateAppMessage(MSG* msg) {
  if (c_pSplashWnd == nullptr || msg == nullptr) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      c_pSplashWnd->HideSplashScreen();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CSplashWnd::Create(CWnd* parent) {
  // Loaded before the window is created, because the bitmap's dimensions become the window's size.
  if (!m_bitmap.LoadBitmap(c_nBitmapId)) return FALSE;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  LPCTSTR cls = AfxRegisterWndClass(0, AfxGetApp() ? AfxGetApp()->LoadStandardCursor(IDC_ARROW) : nullptr);
  return CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, bm.bmWidth, bm.bmHeight,
                  parent ? parent->GetSafeHwnd() : nullptr, nullptr);
}

int CSplashWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CenterWindow();
  return 0;
}

void CSplashWnd::OnPaint() {
  CPaintDC dc(this);
  CDC memory;
  if (!memory.CreateCompatibleDC(&dc)) return;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  CBitmap* old = memory.SelectObject(&m_bitmap);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
  // The old bitmap goes back in before the memory DC is destroyed, so m_bitmap is left selected
  // nowhere and can be deleted later.
  memory.SelectObject(old);
}

void CSplashWnd::OnTimer(UINT) { HideSplashScreen(); }

void CSplashWnd::HideSplashScreen() {
  DestroyWindow();  // PostNcDestroy deletes this object
  // No member may be used from here on, since the object is already gone.
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

// Requires an instance allocated with new, as ShowSplashScreen does.
void CSplashWnd::PostNcDestroy() { delete this; }
