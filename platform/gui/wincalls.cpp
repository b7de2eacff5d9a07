// Scrolling, scroll-bar state, capture and cursors (wincalls.h).
#include "platform/gui/wincalls.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/gui/wnd_internal.h"

namespace {

// A lookup of a window and bar not seen before creates a zeroed entry, so a bar that was never set
// reads as range 0..0, page 0, position 0.
std::map<std::pair<HWND, int>, SCROLLINFO>& Bars() {
  static std::map<std::pair<HWND, int>, SCROLLINFO> bars;
  return bars;
}

SCROLLINFO& BarOf(HWND h, int bar) { return Bars()[{h, bar}]; }

// With range 0..99 and page 10 the highest position is 90; with page 0 it is 99. A page larger
// than the range (0..5, page 10) gives top = -4, so the upper bound is raised to nMin: std::clamp
// needs ordered bounds.
int Clamp(const SCROLLINFO& s, int pos) {
  int top = s.nMax - (s.nPage ? static_cast<int>(s.nPage) - 1 : 0);
  return std::clamp(pos, s.nMin, std::max(s.nMin, top));
}

HWND& Captured() {
  static HWND h = nullptr;
  return h;
}

}  // namespace

BOOL ScrollWindow(HWND h, int dx, int dy, LPCRECT scroll, LPCRECT clip) {
  orl::gui::WidgetInfo* info = orl::gui::InfoOf(h);
  if (!info || !info->canvas) return FALSE;
  QImage& img = info->surface;
  QRect area = scroll ? QRect(scroll->left, scroll->top, scroll->right - scroll->left, scroll->bottom - scroll->top)
                      : img.rect();
  area &= img.rect();
  // Only pixels that land inside the area again are kept: in an area 100 wide, dx = 10 leaves x 10
  // to 99 as the target.
  QRect target = area.translated(dx, dy) & area;
  if (clip) target &= QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
  if (!target.isEmpty()) {
    // Copied out first, because the source and the target overlap within the same image.
    QImage moved = img.copy(target.translated(-dx, -dy));
    QPainter p(&img);
    p.drawImage(target.topLeft(), moved);
  }
  // What the move uncovered is drawn again by the next WM_PAINT (without a
  // background erase, which here would clear the whole surface).
  QRegion uncovered = QRegion(area) - QRegion(target);
  info->invalid += uncovered;
  info->widget->update();
  return TRUE;
}

int SetScrollPos(HWND h, int bar, int pos, BOOL redraw) {
  SCROLLINFO& s = BarOf(h, bar);
  int old = s.nPos;
  s.nPos = Clamp(s, pos);
  if (redraw && orl::gui::InfoOf(h)) orl::gui::InfoOf(h)->widget->update();
  return old;
}

int GetScrollPos(HWND h, int bar) { return BarOf(h, bar).nPos; }

BOOL SetScrollRange(HWND h, int bar, int minPos, int maxPos, BOOL) {
  if (minPos > maxPos) return FALSE;
  SCROLLINFO& s = BarOf(h, bar);
  s.nMin = minPos, s.nMax = maxPos;
  // A narrower range can leave the old position outside it.
  s.nPos = Clamp(s, s.nPos);
  return TRUE;
}

BOOL GetScrollRange(HWND h, int bar, int* minPos, int* maxPos) {
  const SCROLLINFO& s = BarOf(h, bar);
  if (minPos) *minPos = s.nMin;
  if (maxPos) *maxPos = s.nMax;
  return TRUE;
}

int SetScrollInfo(HWND h, int bar, const SCROLLINFO* in, BOOL) {
  SCROLLINFO& s = BarOf(h, bar);
  if (!in) return s.nPos;
  if (in->fMask & SIF_RANGE) s.nMin = in->nMin, s.nMax = std::max(in->nMin, in->nMax);
  if (in->fMask & SIF_PAGE) s.nPage = in->nPage;
  if (in->fMask & SIF_POS) s.nPos = in->nPos;
  // Clamped after every requested field is stored, so a call that sets range, page and position
  // together is measured against the new limits.
  s.nPos = Clamp(s, s.nPos);
  return s.nPos;
}

BOOL GetScrollInfo(HWND h, int bar, SCROLLINFO* out) {
  if (!out) return FALSE;
  const SCROLLINFO& s = BarOf(h, bar);
  UINT mask = out->fMask;
  if (mask & SIF_RANGE) out->nMin = s.nMin, out->nMax = s.nMax;
  if (mask & SIF_PAGE) out->nPage = s.nPage;
  if (mask & SIF_POS) out->nPos = s.nPos;
  // No separate drag position is kept; the current one stands in for it.
  if (mask & SIF_TRACKPOS) out->nTrackPos = s.nPos;
  return TRUE;
}

HWND SetCapture(HWND h) {
  HWND old = Captured();
  orl::gui::WidgetInfo* info = orl::gui::InfoOf(h);
  // A handle without widget info leaves the present capture as it is.
  if (!info) return old;
  if (orl::gui::WidgetInfo* o = orl::gui::InfoOf(old)) o->widget->releaseMouse();
  info->widget->grabMouse();
  Captured() = h;
  return old;
}

BOOL ReleaseCapture() {
  if (orl::gui::WidgetInfo* o = orl::gui::InfoOf(Captured())) o->widget->releaseMouse();
  Captured() = nullptr;
  return TRUE;
}

// The stored handle may outlive its window; without widget info it counts as no capture.
HWND GetCapture() { return orl::gui::InfoOf(Captured()) ? Captured() : nullptr; }


std::vector<UINT>& orl::gui::BeepLog() {
  static std::vector<UINT> log;
  return log;
}
