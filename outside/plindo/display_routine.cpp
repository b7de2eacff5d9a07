#include "outside/plindo/display_routine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "memory/haspin/haspin.h"

namespace plindo {

void InitDisplayBuffer(DisplayParameter* p) {
  if (p == nullptr) return;
  p->points = 0;
  p->counts = 0;
  p->capacity = 0;
  p->polygons = 0;
  p->used = 0;
  ixka = 4;
  if (GetMemory(&p->points, kDisplayPointsStep * 8) != 0) p->capacity = kDisplayPointsStep;
  GetMemory(&p->counts, kDisplayMaxPolygons * 4);
}

void FreeDisplayBuffer(DisplayParameter* p) {
  if (p == nullptr) return;
  FreeHandle(&p->points);
  FreeHandle(&p->counts);
}

bool AppendDisplayBuffer(float x, float y, DisplayParameter* p) {
  if (p == nullptr || p->points == 0) return false;
  if (p->used < 0 || p->capacity < 0 || p->used > p->capacity) return false;
  if (p->used + 1 >= p->capacity) {
    const long bytes = (static_cast<long>(p->capacity) + kDisplayPointsStep) * 8;
    if (bytes > 0x7FFFFFFFL) return false;
    HGLOBAL grown = GlobalReAlloc(p->points, static_cast<std::size_t>(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == 0) return false;  // the old block stays as it was
    p->points = grown;
    p->capacity += kDisplayPointsStep;
  }
  auto* pts = static_cast<float*>(GlobalLock(p->points));
  if (pts == nullptr) return false;
  pts[2 * p->used] = x * p->scaleX;
  pts[2 * p->used + 1] = y * p->scaleY;
  ++p->used;
  GlobalUnlock(p->points);
  ++iCountOfPoints;
  return true;
}

}  // namespace plindo

namespace {

long ClampLogical(double v) {
  if (std::isnan(v)) return 0;
  if (v > plindo::kLogicalLimit) return plindo::kLogicalLimit;
  if (v < -plindo::kLogicalLimit) return -plindo::kLogicalLimit;
  return std::lround(v);
}

int ClampInt(double v) {
  if (std::isnan(v)) return 0;
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(std::lround(v));
}

}  // namespace

CClipRegion::CClipRegion()
    : left(-plindo::kLogicalLimit), top(-plindo::kLogicalLimit), right(plindo::kLogicalLimit),
      bottom(plindo::kLogicalLimit) {}

CClipRegion::CClipRegion(CRect& client) {
  left = std::min(client.left, client.right);
  right = std::max(client.left, client.right);
  top = std::min(client.top, client.bottom);
  bottom = std::max(client.top, client.bottom);
}

DisplayRoutine::DisplayRoutine()
    : m_xOffset(0), m_yOffset(0), m_zoom(0), m_savedXOrigin(0), m_savedYOrigin(0), m_savedZoom(0),
      m_savedXOffset(0), m_savedYOffset(0) {}

DisplayRoutine::~DisplayRoutine() = default;

long DisplayRoutine::xPos(float x) const {
  const double z = WorkingZoom();
  double v = std::nearbyint((static_cast<double>(x) + m_xOffset) * z / 1000.0);
  return ClampLogical(static_cast<double>(m_xOrigin) - m_deviceOffsetX + v);
}

long DisplayRoutine::yPos(float y) const {
  const double z = WorkingZoom();
  double v = std::nearbyint((static_cast<double>(y) + m_yOffset) * z / 1000.0);
  return ClampLogical(static_cast<double>(m_yOrigin) - m_deviceOffsetY - v);
}

int DisplayRoutine::PosX(long x) const {
  const double z = WorkingZoom();
  const double d = static_cast<double>(x) - m_xOrigin + m_deviceOffsetX;
  return ClampInt(std::nearbyint(d * 1000.0 / z) - m_xOffset);
}

int DisplayRoutine::PosY(long y) const {
  const double z = WorkingZoom();
  const double d = static_cast<double>(m_yOrigin) - m_deviceOffsetY - static_cast<double>(y);
  return ClampInt(std::nearbyint(d * 1000.0 / z) - m_yOffset);
}

float DisplayRoutine::GetScreenPixelToLog(CDC* dc, int n) const {
  if (dc == nullptr || dc->GetSafeHdc() == nullptr) return 0.0f;
  CSize s(n, 0);
  dc->DPtoLP(&s);
  return static_cast<float>(std::abs(static_cast<double>(s.cx)) * 1000.0 / WorkingZoom());
}

void DisplayRoutine::InitDisplayParameter(DisplayParameter* p) { plindo::InitDisplayBuffer(p); }
void DisplayRoutine::FreeDisplayParameter(DisplayParameter* p) { plindo::FreeDisplayBuffer(p); }
void DisplayRoutine::lgelinBuffer(float x, float y, DisplayParameter* p) { plindo::AppendDisplayBuffer(x, y, p); }

int DisplayRoutine::HasSelectedPointInContur(int* flags, int first, int end) const {
  if (flags == nullptr) return 0;
  for (int i = std::max(first, 0); i < end; ++i)
    if (flags[i] == 1) return 1;
  return 0;
}

bool DisplayRoutine::ClipSegment(double& x1, double& y1, double& x2, double& y2) const {
  // Liang-Barsky against the closed clip rectangle.
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - (m_clip.left - 1.0), (m_clip.right + 1.0) - x1, y1 - (m_clip.top - 1.0),
                       (m_clip.bottom + 1.0) - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  const double ax = x1, ay = y1;
  x1 = ax + t0 * dx, y1 = ay + t0 * dy;
  x2 = ax + t1 * dx, y2 = ay + t1 * dy;
  return true;
}

void DisplayRoutine::DrawClipLine(CDC* dc, float x1, float y1, float x2, float y2) {
  DrawClipLine(dc, xPos(x1), yPos(y1), xPos(x2), yPos(y2));
}

namespace {

// Runs draw with the context clipped to clip (logical units) as well.
template <typename F>
void Clipped(CDC* dc, const CClipRegion& clip, F draw) {
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
  draw();
  dc->RestoreDC(saved);
}

}  // namespace

void DisplayRoutine::DrawClipLine(CDC* dc, long x1, long y1, long x2, long y2) {
  if (dc == nullptr) return;
  // Cut the segment a pixel outside the clip rectangle, so that its ends
  // (clamped, far-off coordinates) never bend it, and let the context's own
  // clip give the exact edge.
  // The context's visible area limits the cut as well: the drawing layer
  // steps along every pixel of a line, visible or not.
  CRect box;
  dc->GetClipBox(&box);
  box.NormalizeRect();
  const CClipRegion own = m_clip;
  m_clip.left = std::max<long>(own.left, box.left - 2L);
  m_clip.top = std::max<long>(own.top, box.top - 2L);
  m_clip.right = std::min<long>(own.right, box.right + 2L);
  m_clip.bottom = std::min<long>(own.bottom, box.bottom + 2L);
  double ax = x1, ay = y1, bx = x2, by = y2;
  const bool any = m_clip.left <= m_clip.right && m_clip.top <= m_clip.bottom && ClipSegment(ax, ay, bx, by);
  m_clip = own;
  if (!any) return;
  Clipped(dc, m_clip, [&] {
    dc->MoveTo(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)));
    dc->LineTo(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)));
  });
}

namespace {

CRect Ordered(long x1, long y1, long x2, long y2) {
  return CRect(static_cast<int>(std::min(x1, x2)), static_cast<int>(std::min(y1, y2)),
               static_cast<int>(std::max(x1, x2)), static_cast<int>(std::max(y1, y2)));
}

}  // namespace

void DisplayRoutine::DrawClipRect(CDC* dc, long x1, long y1, long x2, long y2) {
  DrawClipRect(dc, Ordered(x1, y1, x2, y2));
}

void DisplayRoutine::DrawClipRect(CDC* dc, const CRect& r) {
  if (dc == nullptr) return;
  if (r.right < m_clip.left || r.left > m_clip.right || r.bottom < m_clip.top || r.top > m_clip.bottom) return;
  Clipped(dc, m_clip, [&] { dc->Rectangle(r.left, r.top, r.right, r.bottom); });
}

void DisplayRoutine::DrawClipRect(CDC* dc, float x1, float y1, float x2, float y2) {
  DrawClipRect(dc, xPos(x1), yPos(y1), xPos(x2), yPos(y2));
}

void DisplayRoutine::DrawClipEllipse(CDC* dc, long x1, long y1, long x2, long y2) {
  DrawClipEllipse(dc, Ordered(x1, y1, x2, y2));
}

void DisplayRoutine::DrawClipEllipse(CDC* dc, const CRect& r) {
  if (dc == nullptr) return;
  if (r.right < m_clip.left || r.left > m_clip.right || r.bottom < m_clip.top || r.top > m_clip.bottom) return;
  Clipped(dc, m_clip, [&] { dc->Ellipse(r.left, r.top, r.right, r.bottom); });
}

void DisplayRoutine::DrawClipEllipse(CDC* dc, float x1, float y1, float x2, float y2) {
  DrawClipEllipse(dc, xPos(x1), yPos(y1), xPos(x2), yPos(y2));
}

void DisplayRoutine::DrawClipPolyline(CDC* dc, POINT* points, int count) {
  if (dc == nullptr || points == nullptr || count < 2) return;
  Clipped(dc, m_clip, [&] { dc->Polyline(points, count); });
}

void DisplayRoutine::DrawBEMarks(CDC* dc, float x, float y, short kind) {
  if (dc == nullptr || kind < 13 || kind > 15) return;
  CSize half(3, 3);
  dc->DPtoLP(&half);
  const long hx = std::max<long>(1, std::labs(half.cx)), hy = std::max<long>(1, std::labs(half.cy));
  const long cx = xPos(x), cy = yPos(y);
  if (cx + hx < m_clip.left || cx - hx > m_clip.right || cy + hy < m_clip.top || cy - hy > m_clip.bottom) return;
  Clipped(dc, m_clip, [&] {
    if (kind == 13) {
      dc->Rectangle(int(cx - hx), int(cy - hy), int(cx + hx + 1), int(cy + hy + 1));
    } else if (kind == 14) {
      dc->Ellipse(int(cx - hx), int(cy - hy), int(cx + hx + 1), int(cy + hy + 1));
    } else {
      POINT d[4] = {{int(cx), int(cy - hy)}, {int(cx + hx), int(cy)}, {int(cx), int(cy + hy)}, {int(cx - hx), int(cy)}};
      dc->Polygon(d, 4);
    }
  });
}

void DisplayRoutine::SaveParams() {
  m_savedXOrigin = m_xOrigin;
  m_savedYOrigin = m_yOrigin;
  m_savedZoom = m_zoomScreen;
  m_savedXOffset = m_xOffset;
  m_savedYOffset = m_yOffset;
}

void DisplayRoutine::RestoreParams() {
  m_xOrigin = m_savedXOrigin;
  m_yOrigin = m_savedYOrigin;
  m_zoomScreen = m_savedZoom;
  m_xOffset = m_savedXOffset;
  m_yOffset = m_savedYOffset;
}
