/*
 * Shows a small text window once the cursor has rested on a point. SetText stores the text and the
 * point in screen coordinates and restarts a timer; when it fires, OnTimer calls Show only if the
 * cursor is still on that point. Show measures the text, places the window and records itself as
 * the current tip in the state shared by the instances, after hiding the previous one. Create must
 * have succeeded, or Show and Hide do nothing.
 */
#include "editor/chareditor/data_tip.h"

#include "platform/gui/app.h"

BEGIN_MESSAGE_MAP(TFXDataTip, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

const CSize TFXDataTip::kDefaultOffset(10, 5);

namespace {
constexpr const char* kClassName = "TFXDataTip";

// Class-wide state: one font, one brush, the registration and the tip
// shown now. (The keyboard hook of the original only passed every call on,
// so there is none.)
struct TipClass {
  CFont font;
  CBrush brush;
  bool registered = false;
  int instances = 0;
  // Not owned. Hide, OnDestroy and the destructor reset it, so it does not outlive the tip it
  // points to.
  TFXDataTip* current = nullptr;
};
TipClass& Class() {
  static TipClass c;  // lives to program exit, as the brush should
  return c;
}

void SetUpClass() {
  TipClass& c = Class();
  if (c.font.GetSafeHandle() == nullptr) {
    LOGFONT lf{};
    GetObject(GetStockObject(ANSI_VAR_FONT), sizeof lf, &lf);
    c.font.CreateFontIndirect(&lf);
    c.brush.CreateSolidBrush(GetSysColor(COLOR_INFOBK));
  }
  // A failed registration leaves the flag false, so the next tip constructed tries again.
  if (!c.registered) {
    WNDCLASS wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(c.brush.GetSafeHandle());
    wc.lpszClassName = kClassName;
    // A class that cannot be registered leaves Create failing (FALSE)
    // rather than throwing out of a constructor.
    c.registered = AfxRegisterClass(&wc) != FALSE;
  }
}
}  // namespace

TFXDataTip* TFXDataTip::CurrentTip() { return Class().current; }
int TFXDataTip::InstanceCount() { return Class().instances; }

TFXDataTip::TFXDataTip() {
  SetUpClass();
  m_offset = kDefaultOffset;
  ++Class().instances;
}

TFXDataTip::~TFXDataTip() {
  // A tip that goes is never left as the current one.
  if (Class().current == this) Class().current = nullptr;
  --Class().instances;
  // Within the destructor this call reaches the override of this class, which also stops the
  // timer.
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

BOOL TFXDataTip::Create(CWnd* parent) {
  m_pParent = parent;
  // The 10 by 10 size is provisional: the window starts hidden and Show sizes it to the text.
  m_bCreated = CreateEx(WS_EX_TOOLWINDOW, kClassName, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 10,
                        10, parent ? parent->GetSafeHwnd() : nullptr, nullptr);
  return m_bCreated;
}

void TFXDataTip::SetText(CPoint point, const std::string& text) {
  if (!m_bEnabled || m_pParent == nullptr || m_pParent->GetSafeHwnd() == nullptr) return;
  CRect client;
  m_pParent->GetClientRect(&client);
  if (!client.PtInRect(point)) return;
  // Converted only after the client test, because OnTimer compares the stored point with
  // GetCursorPos, which reports screen coordinates.
  m_pParent->ClientToScreen(&point);
  if (point == m_point) return;
  m_text = text;
  m_point = point;
  if (GetSafeHwnd() == nullptr) return;
  if (m_nTimer != 0) KillTimer(m_nTimer);
  m_nTimer = SetTimer(kTimerId, kDelay);
}

void TFXDataTip::OnTimer(UINT) {
  // Windows timers repeat until killed; this makes the delay a single shot.
  if (m_nTimer != 0) KillTimer(m_nTimer);
  m_nTimer = 0;
  CPoint cursor;
  if (GetCursorPos(&cursor) && cursor == m_point) Show();
}

void TFXDataTip::Show() {
  if (!m_bCreated || GetSafeHwnd() == nullptr) return;
  if (TFXDataTip* shown = Class().current) shown->Hide();
  CSize size;
  {
    CClientDC dc(this);
    // The extent depends on the selected font, so this must be the font OnPaint uses.
    CFont* old = dc.SelectObject(&Class().font);
    size = dc.GetTextExtent(m_text);
    dc.SelectObject(old);
  }
  // For point (100, 200) and a 60 by 13 text the rectangle is (100, 200)-(160, 213), padded to
  // (96, 198)-(164, 215) and shifted to (106, 203)-(174, 220).
  CRect r(m_point.x, m_point.y, m_point.x + size.cx, m_point.y + size.cy);
  r.InflateRect(4, 2);
  r.OffsetRect(m_offset.cx, m_offset.cy);
  SetWindowPos(&wndTop, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
  m_hover = CRect(m_point.x - 2, m_point.y - 2, m_point.x + 2, m_point.y + 2);
  Class().current = this;
}

void TFXDataTip::Hide() {
  if (!m_bCreated || GetSafeHwnd() == nullptr) return;
  ShowWindow(SW_HIDE);
  if (m_nTimer != 0) KillTimer(m_nTimer);
  m_nTimer = 0;
  Class().current = nullptr;
}

void TFXDataTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CFont* old = dc.SelectObject(&Class().font);
  dc.SetBkColor(GetSysColor(COLOR_INFOBK));
  dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
  dc.SetTextAlign(TA_CENTER);
  dc.TextOut(client.Width() / 2, 1, m_text);
  dc.SelectObject(old);
}

void TFXDataTip::OnMouseMove(UINT flags, CPoint p) {
  CWnd::OnMouseMove(flags, p);
  // m_hover is kept in screen coordinates, so the point must be converted before the test.
  ClientToScreen(&p);
  if (!m_hover.PtInRect(p)) Hide();
}

BOOL TFXDataTip::PreTranslateMessage(MSG* msg) {
  switch (msg->message) {
    case WM_CANCELMODE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The message still goes on to the base class; hiding the tip does not consume the click.
      Hide();
      break;
    default:
      break;
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL TFXDataTip::DestroyWindow() {
  if (m_nTimer != 0 && GetSafeHwnd() != nullptr) KillTimer(m_nTimer);
  m_nTimer = 0;
  return CWnd::DestroyWindow();
}

void TFXDataTip::OnDestroy() {
  if (Class().current == this) Class().current = nullptr;
  // From here on Show and Hide return early.
  m_bCreated = FALSE;
  CWnd::OnDestroy();
}
