// Rectangle trackers (tracker.h).
#include "platform/gui/tracker.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QCoreApplication>
#include <cstdlib>

#include "platform/gui/docview.h"
#include "platform/gui/wincalls.h"

namespace {

// The handle's place on each axis: -1 the low edge (left, top), 1 the high
// edge (right, bottom), 0 neither (middle of the edge or no edge at all).
struct HandleAxes {
  int x, y;
};

HandleAxes AxesOf(int handle) {
  switch (handle) {
    case CRectTracker::hitTopLeft: return {-1, -1};
    case CRectTracker::hitTopRight: return {1, -1};
    case CRectTracker::hitBottomRight: return {1, 1};
    case CRectTracker::hitBottomLeft: return {-1, 1};
    case CRectTracker::hitTop: return {0, -1};
    case CRectTracker::hitRight: return {1, 0};
    case CRectTracker::hitBottom: return {0, 1};
    case CRectTracker::hitLeft: return {-1, 0};
    default: return {0, 0};
  }
}

// Inverse of AxesOf, found by searching the handles from hitTopLeft to hitLeft, which must stay
// consecutive. The pair {0, 0} matches none of them and gives hitMiddle.
int HandleOf(HandleAxes a) {
  for (int h = CRectTracker::hitTopLeft; h <= CRectTracker::hitLeft; ++h) {
    HandleAxes b = AxesOf(h);
    if (b.x == a.x && b.y == a.y) return h;
  }
  return CRectTracker::hitMiddle;
}

CRect Normalized(const CRect& r) {
  CRect n = r;
  n.NormalizeRect();
  return n;
}

// Keeps the extent between the moving and the fixed edge at least `min`;
// without inverting the moving edge stays on its own side.
void KeepMinimum(int& moving, int fixed, int side, int min, bool allowInvert, int sideBefore) {
  // With fixed 10, side 1 and min 5, a moving edge at 8 has extent -2: it goes to 5 if inverting
  // is allowed, otherwise to 15.
  int extent = (moving - fixed) * side;  // positive: on its own side
  if (allowInvert) {
    if (std::abs(extent) >= min) return;
    // Exactly on the fixed edge the extent has no sign, so the side from before this move decides.
    int sign = extent > 0 ? 1 : extent < 0 ? -1 : sideBefore;
    moving = fixed + side * sign * min;
  } else if (extent < min) {
    moving = fixed + side * min;
  }
}

// The modal loop of one tracking: takes every mouse message of the program
// while it runs, and Escape.
class TrackLoop : public QObject {
 public:
  enum class End { kNone, kRelease, kCancel };
  TrackLoop(CWnd* wnd, std::function<void(CPoint, bool)> onPoint)
      : wnd_(wnd), widget_(wnd->GetWidget()), onPoint_(std::move(onPoint)) {}

  // Blocks in a nested event loop until Finish is called. The filter sits on the application
  // object, so it sees events for the program's other widgets too, and it must come off before
  // this object dies.
  End Run() {
    if (!widget_) return End::kCancel;
    // Without this the loop would go on waiting after its window is gone. The connection's context
    // is loop_, so it ends together with the loop.
    QObject::connect(widget_, &QObject::destroyed, &loop_, [this] { Finish(End::kCancel); });
    QCoreApplication::instance()->installEventFilter(this);
    loop_.exec();
    QCoreApplication::instance()->removeEventFilter(this);
    return end_;
  }

  bool eventFilter(QObject*, QEvent* e) override {
    // Once an end is decided, events still arriving before the loop returns go to their normal
    // receivers.
    if (end_ != End::kNone) return false;
    switch (e->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        // Tracking lives only as long as the window holds the capture. Losing it cancels; a button
        // event that reveals the loss is swallowed, while a move is passed on.
        if (!widget_ || GetCapture() != wnd_->GetSafeHwnd()) {
          Finish(End::kCancel);
          return e->type() != QEvent::MouseMove;
        }
        auto* me = static_cast<QMouseEvent*>(e);
        if (e->type() != QEvent::MouseMove && me->button() == Qt::RightButton) {
          // Only the press cancels. Right-button releases and double clicks are swallowed without
          // ending the tracking.
          if (e->type() == QEvent::MouseButtonPress) Finish(End::kCancel);
          return true;
        }
        // The event may belong to any widget, so its own position is of no use here; the global
        // one is converted to the tracked window's client area.
        QPoint g = me->globalPosition().toPoint();
        CPoint p(g.x(), g.y());
        wnd_->ScreenToClient(&p);
        if (e->type() == QEvent::MouseMove) {
          onPoint_(p, false);
        } else if (e->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
          // The final position is delivered before the loop ends, so the rectangle includes the
          // last movement up to the release.
          onPoint_(p, true);
          Finish(End::kRelease);
        }
        return true;
      }
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
          Finish(End::kCancel);
          return true;
        }
        return false;
      case QEvent::Wheel: return true;
      default: return false;
    }
  }

 private:
  void Finish(End end) {
    // The first reason stands: if the window is destroyed while the release is being handled, the
    // result remains kCancel.
    if (end_ != End::kNone) return;
    end_ = end;
    loop_.quit();
  }
  CWnd* wnd_;
  QPointer<QWidget> widget_;
  std::function<void(CPoint, bool)> onPoint_;
  QEventLoop loop_;
  End end_ = End::kNone;
};

}  // namespace

CRectTracker::CRectTracker() { m_rect.SetRectEmpty(); m_sizeMin = CSize(0, 0); }

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : CRectTracker() {
  if (rect) m_rect = *rect;
  m_nStyle = style;
}

// The area the tracker occupies with its decorations. With handle size 5, resizeOutside and
// solidLine it grows by 4 + 1, so (10, 10, 50, 40) becomes (5, 5, 55, 45). Inside handles add
// nothing.
void CRectTracker::GetTrueRect(LPRECT out) const {
  if (!out) return;
  CRect r = Normalized(m_rect);
  int grow = 0;
  if (m_nStyle & (resizeOutside | hatchedBorder)) grow += m_nHandleSize - 1;
  if (m_nStyle & (solidLine | dottedLine)) ++grow;
  r.InflateRect(grow, grow);
  *out = r;
}

// Bit h stands for handle h. The four corners are always present; a middle handle needs a side
// longer than three handles, so with size 5 a width of 16 has the top and bottom ones and 15 does
// not.
UINT CRectTracker::GetHandleMask() const {
  CRect r = Normalized(m_rect);
  UINT mask = 0x0F;
  if (r.Width() > 3 * m_nHandleSize) mask |= 0x50;   // top and bottom middles
  if (r.Height() > 3 * m_nHandleSize) mask |= 0xA0;  // right and left middles
  return mask;
}

CRect CRectTracker::HandleRect(int handle) const {
  CRect r = Normalized(m_rect);
  HandleAxes a = AxesOf(handle);
  int h = m_nHandleSize;
  bool inside = (m_nStyle & resizeOutside) == 0;
  // For an axis from 10 to 50 and handle size 5, the low handle starts at 10 inside or 5 outside,
  // the high one at 45 or 50, and the middle one at 27.
  auto place = [&](int side, int low, int high) {
    if (side < 0) return inside ? low : low - h;
    if (side > 0) return inside ? high - h : high;
    return (low + high - h) / 2;
  };
  int x = place(a.x, r.left, r.right), y = place(a.y, r.top, r.bottom);
  return CRect(x, y, x + h, y + h);
}

// Tests the corners before the middles, so a corner wins where handles overlap. Any other point
// within the true rectangle, border included, counts as hitMiddle.
int CRectTracker::HitTest(CPoint point) const {
  CRect trueRect;
  GetTrueRect(&trueRect);
  if (!trueRect.PtInRect(point)) return hitNothing;
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    for (int h = hitTopLeft; h <= hitLeft; ++h)
      if ((mask & (1u << h)) && HandleRect(h).PtInRect(point)) return h;
  }
  return hitMiddle;
}

// HitTest names handles as seen on screen; this maps the name to the member of m_rect behind it.
// With left 50 and right 10, hitLeft becomes hitRight. Values that are not handles come back
// unchanged.
int CRectTracker::NormalizeHit(int handle) const {
  if (handle < hitTopLeft || handle > hitLeft) return handle;
  HandleAxes a = AxesOf(handle);
  if (m_rect.right < m_rect.left) a.x = -a.x;
  if (m_rect.bottom < m_rect.top) a.y = -a.y;
  return HandleOf(a);
}

// Returns FALSE when the mouse is off the tracker, so that the caller can choose another cursor.
// Since HitTest works on the normalized rectangle, the arrows fit the visible corners even when
// m_rect is inverted.
BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const {
  if (!wnd || hitTest != HTCLIENT) return FALSE;
  CPoint p;
  GetCursorPos(&p);
  wnd->ScreenToClient(&p);
  int hit = HitTest(p);
  LPCTSTR id = nullptr;
  switch (hit) {
    case hitTopLeft: case hitBottomRight: id = IDC_SIZENWSE; break;
    case hitTopRight: case hitBottomLeft: id = IDC_SIZENESW; break;
    case hitTop: case hitBottom: id = IDC_SIZENS; break;
    case hitLeft: case hitRight: id = IDC_SIZEWE; break;
    case hitMiddle: id = IDC_SIZEALL; break;
    default: return FALSE;
  }
  ::SetCursor(LoadCursor(nullptr, id));
  return TRUE;
}

void CRectTracker::Draw(CDC* dc) const {
  if (!dc) return;
  CRect r = Normalized(m_rect);
  int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  if (m_nStyle & (solidLine | dottedLine)) {
    CPen pen(m_nStyle & dottedLine ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    CRect line = r;
    // The line lies one pixel outside the rectangle, which is the extra pixel GetTrueRect adds for
    // these styles.
    line.InflateRect(1, 1);
    dc->Rectangle(&line);
  }
  CBrush hatch(HS_BDIAGONAL, RGB(0, 0, 0));
  if (m_nStyle & hatchInside) dc->FillRect(&r, &hatch);
  if (m_nStyle & hatchedBorder) {
    CRect outer;
    GetTrueRect(&outer);
    // The top and bottom strips span the full outer width and the side strips fill only the height
    // between them, so no corner is hatched twice.
    CRect strips[4] = {CRect(outer.left, outer.top, outer.right, r.top),
                       CRect(outer.left, r.bottom, outer.right, outer.bottom),
                       CRect(outer.left, r.top, r.left, r.bottom),
                       CRect(r.right, r.top, outer.right, r.bottom)};
    for (CRect& s : strips)
      if (!s.IsRectEmpty()) dc->FillRect(&s, &hatch);
  }
  if (m_nStyle & (resizeInside | resizeOutside)) {
    UINT mask = GetHandleMask();
    for (int h = hitTopLeft; h <= hitLeft; ++h)
      if (mask & (1u << h)) {
        CRect hr = HandleRect(h);
        dc->FillSolidRect(&hr, RGB(0, 0, 0));
      }
  }
  dc->RestoreDC(saved);
}

// Serves for both drawing and erasing: a focus rectangle is drawn by inverting, so a second call
// with the same rectangle removes the first.
void CRectTracker::DrawTrackerRect(LPCRECT rect, CWnd*, CDC* dc, CWnd*) {
  if (!rect || !dc) return;
  CRect r = Normalized(*rect);
  dc->DrawFocusRect(&r);
}

// Hook for derived trackers, called on each move after the minimum size is applied. What it leaves
// in the rectangle is used as it is, without another check against the minimum.
void CRectTracker::AdjustRect(int, LPRECT) {}

// Hook called when m_rect already holds the new rectangle; the argument is the previous one.
void CRectTracker::OnChangedRect(const CRect&) {}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo) {
  int handle = HitTest(point);
  if (handle == hitNothing) return FALSE;
  m_bAllowInvert = allowInvert;
  // Normalizing after the hit test does not change the handle, because HitTest already looked at
  // the normalized rectangle.
  if (!allowInvert) m_rect.NormalizeRect();
  return TrackHandle(handle, wnd, point, clipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert) {
  m_bAllowInvert = allowInvert;
  // The band starts with no extent at the press point. Its bottom right corner is the one that
  // moves, so left and top stay at that point.
  m_rect.SetRect(point.x, point.y, point.x, point.y);
  return TrackHandle(hitBottomRight, wnd, point, nullptr);
}

// Runs one whole drag and returns TRUE only if it ended with a left release and changed the
// rectangle. The handle is the one seen on screen, as HitTest gives it.
BOOL CRectTracker::TrackHandle(int handle, CWnd* wnd, CPoint start, CWnd* clipTo) {
  if (!wnd || !wnd->GetSafeHwnd() || !wnd->GetWidget()) return FALSE;
  const CRect save = m_rect;
  // The members of m_rect the handle moves: the visual left edge is the
  // smaller of left and right, whichever member holds it.
  HandleAxes a = AxesOf(handle);
  LONG CRect::*xm = nullptr, CRect::*xf = nullptr, CRect::*ym = nullptr, CRect::*yf = nullptr;
  bool xLowIsLeft = save.left <= save.right, yLowIsTop = save.top <= save.bottom;
  if (a.x != 0) {
    bool low = a.x < 0;
    // With left 50 and right 10, dragging the visible left edge gives low true and xLowIsLeft
    // false, so the member that moves is right and the fixed one is left.
    xm = (low == xLowIsLeft) ? &CRect::left : &CRect::right;
    xf = xm == &CRect::left ? &CRect::right : &CRect::left;
  }
  if (a.y != 0) {
    bool low = a.y < 0;
    ym = (low == yLowIsTop) ? &CRect::top : &CRect::bottom;
    yf = ym == &CRect::top ? &CRect::bottom : &CRect::top;
  }
  // A band squeezed to nothing keeps its minimum on the side it was on.
  auto sideNow = [&](LONG CRect::*m, LONG CRect::*f, bool high) {
    return (m_rect.*m - m_rect.*f) * (high ? 1 : -1) < 0 ? -1 : 1;
  };

  bool drawn = false;
  auto drawFeedback = [&](const CRect& r, bool erase, bool finalErase) {
    CClientDC dc(wnd);
    // The flags are valid only during the call, to tell an overridden DrawTrackerRect whether it
    // is drawing, erasing or erasing for the last time.
    m_bErase = erase;
    m_bFinalErase = finalErase;
    DrawTrackerRect(&r, clipTo, &dc, wnd);
    m_bErase = m_bFinalErase = FALSE;
  };
  auto follow = [&](CPoint p, bool release) {
    CSize d = p - start;
    // Each move is worked out afresh from the saved rectangle and the total distance, so clamping
    // to the minimum leaves no error behind when the mouse comes back.
    CRect r = save;
    if (handle == hitMiddle) {
      r.OffsetRect(d.cx, d.cy);
    } else {
      if (xm) {
        r.*xm = save.*xm + d.cx;
        KeepMinimum(r.*xm, r.*xf, xm == &CRect::right ? 1 : -1, m_sizeMin.cx, m_bAllowInvert,
                    sideNow(xm, xf, xm == &CRect::right));
      }
      if (ym) {
        r.*ym = save.*ym + d.cy;
        KeepMinimum(r.*ym, r.*yf, ym == &CRect::bottom ? 1 : -1, m_sizeMin.cy, m_bAllowInvert,
                    sideNow(ym, yf, ym == &CRect::bottom));
      }
    }
    AdjustRect(handle, &r);
    if (r != m_rect) {
      CRect old = m_rect;
      // The old band must go before OnChangedRect runs, since that hook may scroll the window's
      // pixels and the band would then no longer be where it was drawn.
      if (drawn) drawFeedback(old, true, release);
      drawn = false;
      m_rect = r;
      OnChangedRect(old);
      if (!release) {
        drawFeedback(m_rect, false, false);
        drawn = true;
      }
    } else if (release && drawn) {
      // A release without further movement changes nothing, but the band left by the last move
      // still has to be erased.
      drawFeedback(m_rect, true, true);
      drawn = false;
    }
  };

  HWND hwnd = wnd->GetSafeHwnd();
  // Must come before the loop runs: the filter cancels at the first mouse event if this window
  // does not hold the capture.
  SetCapture(hwnd);
  TrackLoop loop(wnd, follow);
  TrackLoop::End end = loop.Run();
  // The window can be destroyed during the loop, so the handle taken beforehand is tested before
  // anything is drawn or released.
  bool alive = IsWindow(hwnd);
  if (end != TrackLoop::End::kRelease) {
    if (drawn && alive) drawFeedback(m_rect, true, true);
    m_rect = save;
  }
  if (alive && GetCapture() == hwnd) ReleaseCapture();
  if (!m_bAllowInvert) m_rect.NormalizeRect();
  return end == TrackLoop::End::kRelease && m_rect != save;
}

// ------------------------------------------------------------ CScrollTracker

CScrollTracker::CScrollTracker(CWnd* owner, ScrollFunction scroll)
    : m_owner(owner), m_scroll(std::move(scroll)) {
  // With at least one unit on each axis the band never collapses to nothing, even while it is
  // being inverted.
  m_sizeMin = CSize(1, 1);
}

void CScrollTracker::DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) {}

// Reports how far the signed width and height changed, not where the band is: going from 10 wide
// to 6 gives -4. An inverted band has negative sizes, so crossing the start point continues in the
// same direction.
void CScrollTracker::OnChangedRect(const CRect& oldRect) {
  SIZE change{m_rect.Width() - oldRect.Width(), m_rect.Height() - oldRect.Height()};
  // Only a view has a mapping mode prepared through OnPrepareDC; for other owners the change stays
  // in pixels.
  if (auto* view = dynamic_cast<CView*>(m_owner)) {
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    if (dc.GetMapMode() != MM_TEXT) {
      // A size converts as a magnitude; the change keeps the direction of
      // the band (a band dragged up or left shrinks).
      const SIZE device = change;
      dc.DPtoLP(&change);
      if (device.cx < 0) change.cx = -change.cx;
      if (device.cy < 0) change.cy = -change.cy;
    }
  }
  if (m_scroll) m_scroll(CSize(change));
}
