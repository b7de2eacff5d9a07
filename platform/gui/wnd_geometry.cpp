// Window geometry and painting (wnd.h).
#include "platform/gui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
namespace orl::gui {
// WM_SETTEXT's default: the text shown and kept.
void SetTextNow(CWnd* c, LPCTSTR text);
}  // namespace orl::gui
using orl::gui::WidgetInfo;


// Geometry ------------------------------------------------------------
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  QWidget* w = GetWidget();
  if (!w) return;
  // For a top-level window Qt's move() places the frame's corner while the size given is that
  // inside the frame; for a child, setGeometry() works in the parent's coordinates.
  if (w->isWindow()) {
    w->move(x, y);
    // A window without a sizing border keeps a fixed size, which MoveWindow
    // changes as any other size.
    if (w->minimumSize() == w->maximumSize())
      w->setFixedSize(width, height);
    else
      w->resize(width, height);
  } else {
    w->setGeometry(x, y, width, height);
  }
  if (repaint) w->update();
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }

namespace {

// The stand-in windows of SetWindowPos's insert-after argument; they live
// as long as the program.
const CWnd& PseudoWindow(HWND h) {
  auto* w = new CWnd;
  // The handle here is only a marker. SetWindowPos compares it with the HWND_ constants and asks
  // an insert-after window for its widget only when none of them matches.
  w->m_hWnd = h;
  return *w;
}

void SetTopmost(QWidget* w, bool on) {
  WidgetInfo* info = InfoOf(w);
  // The style bit is kept even for a child window, where the function then stops because the Qt
  // flag has a meaning only for top-level windows.
  if (info) info->exStyle = on ? (info->exStyle | WS_EX_TOPMOST) : (info->exStyle & ~WS_EX_TOPMOST);
  if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  // Changing a window's flags hides it: it comes back where it was.
  bool shown = w->isVisible();
  // Visibility and geometry are read before the flag changes, since setWindowFlag() hides the
  // window and the old place has to be put back.
  QRect g = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  w->setGeometry(g);
  if (shown) {
    // Without this attribute the second show() would activate the window, so a mere change of
    // stacking would steal the focus. It is cleared again so that later shows behave as usual.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
}

}  // namespace

const CWnd& CWnd::wndTop = PseudoWindow(HWND_TOP);
const CWnd& CWnd::wndBottom = PseudoWindow(HWND_BOTTOM);
const CWnd& CWnd::wndTopMost = PseudoWindow(HWND_TOPMOST);
const CWnd& CWnd::wndNoTopMost = PseudoWindow(HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  if (!(flags & SWP_NOMOVE)) w->move(x, y);
  // Negative sizes count as 0, so cx = -5 gives a width of 0.
  if (!(flags & SWP_NOSIZE)) w->resize(std::max(0, cx), std::max(0, cy));
  if (!(flags & SWP_NOZORDER)) {
    // A null `after` means HWND_TOP, which also guarantees that `after` is not null by the time
    // the last branch asks it for a widget.
    HWND a = after ? after->m_hWnd : HWND_TOP;
    if (a == HWND_BOTTOM) {
      w->lower();
    } else if (a == HWND_TOP) {
      w->raise();
    } else if (a == HWND_TOPMOST || a == HWND_NOTOPMOST) {
      SetTopmost(w, a == HWND_TOPMOST);
      w->raise();
    } else if (QWidget* other = after->GetWidget(); other && other != w) {
      // Places w directly below `other`, which Qt does only for siblings.
      w->stackUnder(other);
    }
  }
  if (flags & SWP_SHOWWINDOW) {
    // The attribute is set just around show(), so SWP_NOACTIVATE affects this call alone.
    const bool quiet = (flags & SWP_NOACTIVATE) != 0;
    if (quiet) w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    if (quiet) w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  // Runs after the show step, so a call with both flags ends with the window hidden.
  if (flags & SWP_HIDEWINDOW) w->hide();
  return TRUE;
}

void CWnd::GetWindowRect(LPRECT r) const {
  QWidget* w = GetWidget();
  if (!w || !r) return;
  // A child has no frame, so its rectangle is its own origin mapped to the screen. The edges are
  // computed as left + width because QRect::right() is one less: left 10 and width 100 give 110
  // here, where right() would give 109.
  QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  *r = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}
void CWnd::GetClientRect(LPRECT r) const {
  QWidget* w = GetWidget();
  if (!r) return;
  // Without a widget the caller still gets a defined, empty rectangle, unlike GetWindowRect, which
  // leaves its argument untouched.
  if (!w) {
    *r = CRect();
    return;
  }
  // Inside the scroll bars the window keeps, if any.
  const WidgetInfo* info = InfoOf(w);
  // For a widget 200 by 100 with a vertical bar 16 wide, barRoom is (16, 0) and the client area
  // becomes 184 by 100.
  const QSize bars = info ? info->barRoom : QSize(0, 0);
  *r = CRect(0, 0, std::max(0, w->width() - bars.width()), std::max(0, w->height() - bars.height()));
}
void CWnd::ClientToScreen(LPPOINT p) const {
  QWidget* w = GetWidget();
  if (!w || !p) return;
  QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
  *p = {g.x(), g.y()};
}
void CWnd::ClientToScreen(LPRECT r) const {
  // Treats the RECT as two POINTs in a row, left/top and then right/bottom, and converts each by
  // the overload above. This depends on the field order of RECT.
  ClientToScreen(reinterpret_cast<LPPOINT>(r));
  ClientToScreen(reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const {
  QWidget* w = GetWidget();
  if (!w || !p) return;
  QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
  *p = {l.x(), l.y()};
}
void CWnd::ScreenToClient(LPRECT r) const {
  ScreenToClient(reinterpret_cast<LPPOINT>(r));
  ScreenToClient(reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::CenterWindow(CWnd* over) {
  QWidget* w = GetWidget();
  if (!w) return;
  QRect area;
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QWidget* ref = over ? over->GetWidget() : nullptr;
  // With no window given, a top-level window is centred over the window that owns it, and a child
  // over its parent.
  if (!ref && w->isWindow() && w->parentWidget()) ref = w->parentWidget()->window();
  if (!ref && !w->isWindow()) ref = w->parentWidget();
  if (!w->isWindow()) {
    QWidget* p = w->parentWidget();
    QRect pr = p ? p->rect() : QRect();
    // A child is moved in its parent's coordinates, so a reference other than the parent is first
    // mapped through the screen into them.
    if (ref && ref != p) pr = QRect(p->mapFromGlobal(ref->mapToGlobal(QPoint(0, 0))), ref->size());
    w->move(pr.center().x() - w->width() / 2, pr.center().y() - w->height() / 2);
    return;
  }
  // A hidden reference is ignored in favour of the screen's work area, as its position would mean
  // nothing to the user.
  area = (ref && ref->isVisible()) ? ref->frameGeometry() : work;
  QRect frame = w->frameGeometry();
  int x = area.center().x() - frame.width() / 2, y = area.center().y() - frame.height() / 2;
  // Keeps the whole frame in the work area of w's own screen, even when the reference is on
  // another one. The outer max() decides when the frame is too big: for a work area 0 to 1023 and
  // a frame 1200 wide, min() gives -176 and max() brings it to 0, so the left edge stays
  // reachable.
  x = std::max(work.left(), std::min(x, work.right() - frame.width() + 1));
  y = std::max(work.top(), std::min(y, work.bottom() - frame.height() + 1));
  w->move(x, y);
}

// Painting ------------------------------------------------------------
void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(LPCRECT r, BOOL erase) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  QRect area = r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top) : info->widget->rect();
  // Only canvas windows keep an invalid region and an erase flag; other widgets rely on Qt's own
  // update. Both add up over calls: a later call with `erase` false does not take back an earlier
  // request.
  if (info->canvas) {
    info->invalid += area;
    if (erase) info->erase = true;
  }
  info->widget->update(area);
}

void CWnd::ValidateRect(LPCRECT r) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  // Only the layer's region shrinks. A paint event that Qt has already queued through update()
  // still arrives.
  if (r) info->invalid -= QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
  else info->invalid = QRegion();
}

void CWnd::UpdateWindow() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  // A canvas with nothing invalid gets no WM_PAINT, so repeated calls cost nothing.
  if (info->canvas && info->invalid.isEmpty()) return;
  // repaint() paints before it returns and may run program code that destroys the window, so the
  // info is looked up afresh afterwards instead of being reused.
  if (info->widget->isVisible()) info->widget->repaint();
  // A window not yet on the screen (or hidden) still gets its WM_PAINT now:
  // its surface holds what it shows once it appears.
  if ((info = InfoOf(m_hWnd)) && info->canvas && !info->invalid.isEmpty() && info->widget->isVisible())
    orl::gui::PaintSurface(info->widget);
}

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* region, UINT flags) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  // Invalidation must come before RDW_UPDATENOW is handled, because UpdateWindow returns at once
  // for a canvas whose region is empty.
  if (flags & RDW_INVALIDATE) {
    if (region) {
      auto ref = orl::gui::RefOf(region->m_hObject);
      if (ref && info->canvas) info->invalid += ref->region;
      if (flags & RDW_ERASE) info->erase = true;
      // The region limits only what is recorded as invalid; the widget itself is updated as a
      // whole.
      info->widget->update();
    } else {
      InvalidateRect(r, (flags & RDW_ERASE) != 0);
    }
  }
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT r, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  // One rectangle around all invalid parts: two 10 by 10 areas at (0, 0) and (90, 90) are reported
  // as 0, 0, 100, 100.
  QRect b = info->invalid.boundingRect();
  if (r) *r = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return !b.isEmpty();
}

CDC* CWnd::GetDC() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return nullptr;
  // The window's info owns the context, so the pointer is good until ReleaseDC or until the info
  // goes; the caller must not delete it.
  info->dcs.push_back(std::make_unique<CClientDC>(this));
  return info->dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  for (auto it = info->dcs.begin(); it != info->dcs.end(); ++it) {
    if (it->get() == dc) {
      // Erasing the entry destroys the context, and for a canvas that is the moment its drawing is
      // scheduled to reach the screen.
      info->dcs.erase(it);
      return 1;
    }
  }
  return 0;
}

void CWnd::SetRedraw(BOOL redraw) {
  // Turning updates back on makes Qt repaint the widget, so changes made meanwhile appear without
  // a separate Invalidate.
  if (QWidget* w = GetWidget()) w->setUpdatesEnabled(redraw != FALSE);
}

ORL_IMPLEMENT_DYNAMIC(CPaintDC, CDC)
ORL_IMPLEMENT_DYNAMIC(CClientDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd) {
  WidgetInfo* info = wnd ? InfoOf(wnd->m_hWnd) : nullptr;
  if (!info) return;
  // The order of these cases matters: a canvas draws on its surface, a control being drawn on its
  // picture, and a widget directly only while `painting` is set, since Qt allows that only inside
  // a paint event.
  if (info->canvas) {
    BindImage(&info->surface, true);
    m_target->hasSystemClip = true;
    // Drawing is limited to the area that was invalid when the context was made, so the rest of
    // the surface keeps its pixels.
    m_target->systemClip = info->invalid;
  } else if (info->drawBuffer) {
    // A control whose WM_PAINT the program handles: its picture.
    BindImage(info->drawBuffer, false);
  } else if (info->painting) {
    BindPaintDevice(info->widget);
  } else {
    // Outside painting the handler still gets a usable context, but its pixels are never shown.
    // The size is at least 1 by 1 because a null QImage cannot be painted on.
    m_target->scratch = QImage(std::max(1, info->widget->width()), std::max(1, info->widget->height()), QImage::Format_RGB32);
    BindImage(&m_target->scratch, false);
  }
  QRect b = info->invalid.boundingRect();
  // No invalid region is kept for other widgets, so they report their whole area.
  if (!info->canvas) b = info->widget->rect();
  m_ps.hdc = m_hDC;
  m_ps.fErase = info->erase;
  m_ps.rcPaint = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  // The erase request is handed over once, in fErase; the next context sees false unless a new
  // request came in.
  info->erase = false;
}

CPaintDC::~CPaintDC() {
  // Marks everything as painted, which is how UpdateWindow sees that no work is left. The info is
  // looked up again because the window may have gone while the context lived.
  if (WidgetInfo* info = m_wnd ? InfoOf(m_wnd->m_hWnd) : nullptr) info->invalid = QRegion();
}

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {
  WidgetInfo* info = wnd ? InfoOf(wnd->m_hWnd) : nullptr;
  if (!info) return;
  if (info->canvas) {
    // Unlike CPaintDC, this sets no clip from the invalid region, so the program can draw anywhere
    // on the surface at any time.
    BindImage(&info->surface, true);
  } else if (info->drawBuffer) {
    // An owner-drawn control being drawn: its own context draws where the
    // drawing item's does.
    BindImage(info->drawBuffer, false);
  } else {
    // Any other widget gets a white picture of its size: measuring and drawing work, but nothing
    // of it appears on the widget.
    m_target->scratch = QImage(std::max(1, info->widget->width()), std::max(1, info->widget->height()), QImage::Format_RGB32);
    m_target->scratch.fill(Qt::white);
    BindImage(&m_target->scratch, false);
  }
}

CClientDC::~CClientDC() {
  WidgetInfo* info = m_wnd ? InfoOf(m_wnd->m_hWnd) : nullptr;
  // The drawing went to the surface only; this schedules the paint event that shows it.
  if (info && info->canvas) info->widget->update();
}
