/*
 * Maps font units to the logical units of a device context and back, and draws guides, marks,
 * grids and selections through that mapping. Origin, offsets, zoom and m_clip are the shared state
 * and have to be set before drawing. The float overloads of the clip functions convert with xPos
 * and yPos and pass on to the overloads in logical units, which draw with the context clipped to
 * m_clip. The polygon and polyline functions in plindo take coordinates already mapped and cut
 * them to the visible box, so that far-off points do not reach the context.
 */
#include "outside/plindo/display_routine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "memory/haspin/haspin.h"

namespace plindo {

// Expects a new or already freed buffer: the handles are overwritten, not released. If the point
// block cannot be had, capacity stays 0.
void InitDisplayBuffer(DisplayParameter* p) {
  if (p == nullptr) return;
  p->points = 0;
  p->counts = 0;
  p->capacity = 0;
  p->polygons = 0;
  p->used = 0;
  ixka = 4;
  // A point takes 8 bytes, two floats.
  if (GetMemory(&p->points, kDisplayPointsStep * 8) != 0) p->capacity = kDisplayPointsStep;
  GetMemory(&p->counts, kDisplayMaxPolygons * 4);
}

// Frees the blocks but leaves used and capacity as they were, so InitDisplayBuffer has to run
// before the buffer takes points again.
void FreeDisplayBuffer(DisplayParameter* p) {
  if (p == nullptr) return;
  FreeHandle(&p->points);
  FreeHandle(&p->counts);
}

// Stores the point already multiplied by the buffer's scales, so a later change of scaleX or
// scaleY affects only new points. On false, neither the stored points nor the counters have
// changed.
bool AppendDisplayBuffer(float x, float y, DisplayParameter* p) {
  if (p == nullptr || p->points == 0) return false;
  if (p->used < 0 || p->capacity < 0 || p->used > p->capacity) return false;
  // Grows one point early, at used = capacity - 1, so a free place remains behind the last point.
  if (p->used + 1 >= p->capacity) {
    const long bytes = (static_cast<long>(p->capacity) + kDisplayPointsStep) * 8;
    if (bytes > 0x7FFFFFFFL) return false;
    // The block may move and its handle may change, so the new handle is stored first and the lock
    // taken only afterwards.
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

// Limits before rounding, because lround has no defined result for values beyond long; NaN becomes
// 0.
long ClampLogical(double v) {
  if (std::isnan(v)) return 0;
  if (v > plindo::kLogicalLimit) return plindo::kLogicalLimit;
  if (v < -plindo::kLogicalLimit) return -plindo::kLogicalLimit;
  return std::lround(v);
}

// Also catches a zoom of 0 in PosX and PosY: the quotient is then infinite and ends at a limit of
// int, or it is 0 / 0 and gives 0. The minimum is written as a difference because 2147483648 does
// not fit an int.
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

// Takes the client's edges in either order; the tests against m_clip rely on left <= right and top
// <= bottom.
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

// The scaled part is rounded before the origin is added, so moving the origin does not change how
// points round against each other. With a zoom of 100, an origin of 200 and no offsets, x = 1000
// gives 200 + 100 = 300.
long DisplayRoutine::xPos(float x) const {
  const double z = WorkingZoom();
  double v = std::nearbyint((static_cast<double>(x) + m_xOffset) * z / 1000.0);
  return ClampLogical(static_cast<double>(m_xOrigin) - m_deviceOffsetX + v);
}

long DisplayRoutine::yPos(float y) const {
  const double z = WorkingZoom();
  double v = std::nearbyint((static_cast<double>(y) + m_yOffset) * z / 1000.0);
  // Subtracted, where xPos adds: font y grows upward, logical y downward.
  return ClampLogical(static_cast<double>(m_yOrigin) - m_deviceOffsetY - v);
}

// The inverse of xPos only up to its rounding: at zoom 100 one logical unit covers 10 font units,
// so 1004 maps to 100 units from the origin and comes back as 1000.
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
  // The size can come back negative under a mirrored mapping, hence the absolute value. Where a
  // pixel is one logical unit, 25 pixels at zoom 100 are 250 font units.
  return static_cast<float>(std::abs(static_cast<double>(s.cx)) * 1000.0 / WorkingZoom());
}

void DisplayRoutine::InitDisplayParameter(DisplayParameter* p) { plindo::InitDisplayBuffer(p); }
void DisplayRoutine::FreeDisplayParameter(DisplayParameter* p) { plindo::FreeDisplayBuffer(p); }
void DisplayRoutine::lgelinBuffer(float x, float y, DisplayParameter* p) { plindo::AppendDisplayBuffer(x, y, p); }

// Looks at first up to but not including end. The array's length is not known here, so the caller
// has to keep end within it. Only the value 1 counts, while DrawSelectedContour accepts any value
// but 0.
int DisplayRoutine::HasSelectedPointInContur(int* flags, int first, int end) const {
  if (flags == nullptr) return 0;
  for (int i = std::max(first, 0); i < end; ++i)
    if (flags[i] == 1) return 1;
  return 0;
}

bool DisplayRoutine::ClipSegment(double& x1, double& y1, double& x2, double& y2) const {
  // Liang-Barsky against the closed clip rectangle.
  const double dx = x2 - x1, dy = y2 - y1;
  // t0 and t1 bound the visible part as fractions of the segment: edges being entered raise t0,
  // edges being left lower t1. The rectangle is widened by 1. With a clip of 0..100, a level line
  // from x = -50 to 150 gets t0 = 49 / 200 and t1 = 151 / 200 and is cut to -1..101.
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - (m_clip.left - 1.0), (m_clip.right + 1.0) - x1, y1 - (m_clip.top - 1.0),
                       (m_clip.bottom + 1.0) - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      // Parallel to this edge: either wholly outside it, or the edge sets no limit.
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
  // The start is kept, because x1 and y1 are overwritten before the end is worked out from them.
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
  // The context's existing clip is only narrowed, not replaced. The right and bottom edges
  // themselves are excluded.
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
  // ClipSegment reads m_clip, so the narrowed rectangle is lent to it through the member. The own
  // one has to be back before the return and before Clipped uses it.
  const CClipRegion own = m_clip;
  m_clip.left = std::max<long>(own.left, box.left - 2L);
  m_clip.top = std::max<long>(own.top, box.top - 2L);
  m_clip.right = std::min<long>(own.right, box.right + 2L);
  m_clip.bottom = std::min<long>(own.bottom, box.bottom + 2L);
  double ax = x1, ay = y1, bx = x2, by = y2;
  // With the two areas apart, the narrowed rectangle is inverted and there is nothing to cut
  // against.
  const bool any = m_clip.left <= m_clip.right && m_clip.top <= m_clip.bottom && ClipSegment(ax, ay, bx, by);
  m_clip = own;
  if (!any) return;
  Clipped(dc, m_clip, [&] {
    dc->MoveTo(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)));
    dc->LineTo(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)));
  });
}

namespace {

// Corners converted from font units often arrive with top and bottom exchanged, since yPos turns
// the y axis round.
CRect Ordered(long x1, long y1, long x2, long y2) {
  return CRect(static_cast<int>(std::min(x1, x2)), static_cast<int>(std::min(y1, y2)),
               static_cast<int>(std::max(x1, x2)), static_cast<int>(std::max(y1, y2)));
}

}  // namespace

void DisplayRoutine::DrawClipRect(CDC* dc, long x1, long y1, long x2, long y2) {
  DrawClipRect(dc, Ordered(x1, y1, x2, y2));
}

// Expects an ordered rectangle, because the rejection test compares its edges as they stand; the
// overloads that take corners order them first. A rectangle that merely touches the clip is still
// drawn.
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

// Kind 13 is a square, 14 a circle, 15 a diamond; other kinds draw nothing. The pen and brush are
// the ones the caller has selected.
void DisplayRoutine::DrawBEMarks(CDC* dc, float x, float y, short kind) {
  if (dc == nullptr || kind < 13 || kind > 15) return;
  CSize half(3, 3);
  // Three device pixels in logical units, so that the mark keeps its size at any zoom. Below, at
  // least 1 is taken, or a coarse mapping would shrink it to nothing.
  dc->DPtoLP(&half);
  const long hx = std::max<long>(1, std::labs(half.cx)), hy = std::max<long>(1, std::labs(half.cy));
  const long cx = xPos(x), cy = yPos(y);
  if (cx + hx < m_clip.left || cx - hx > m_clip.right || cy + hy < m_clip.top || cy - hy > m_clip.bottom) return;
  Clipped(dc, m_clip, [&] {
    if (kind == 13) {
      // The right and bottom edges are exclusive, hence the + 1: hx = 3 covers cx - 3 to cx + 3,
      // seven units centred on the point.
      dc->Rectangle(int(cx - hx), int(cy - hy), int(cx + hx + 1), int(cy + hy + 1));
    } else if (kind == 14) {
      dc->Ellipse(int(cx - hx), int(cy - hy), int(cx + hx + 1), int(cy + hy + 1));
    } else {
      POINT d[4] = {{int(cx), int(cy - hy)}, {int(cx + hx), int(cy)}, {int(cx), int(cy + hy)}, {int(cx - hx), int(cy)}};
      dc->Polygon(d, 4);
    }
  });
}

// Holds one level only: a second call before RestoreParams overwrites the first set. The zoom kept
// is m_zoomScreen; m_zoom is not touched by either function.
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

// ---- font-unit twins of the guide and mark functions -----------------------

namespace {

// The character's point arrays and consistent contours for one call.
struct Points {
  explicit Points(ZKCharData* ch)
      : kindH(ch->m_hKind, 1), xH(ch->m_hX, 1), yH(ch->m_hY, 1), selH(ch->m_hSelect, 1), conH(ch->m_hContours, 1) {
    x = static_cast<float*>(xH.Lock());
    y = static_cast<float*>(yH.Lock());
    select = static_cast<std::int32_t*>(selH.Lock());
    auto* table = static_cast<ContourEntry*>(conH.Lock());
    // count stays 0 without both coordinate arrays, so the loops and index checks of the callers
    // find no points.
    if (x == nullptr || y == nullptr) return;
    std::size_t n = ch->PointCount();
    // The stored point count is capped by what both coordinate blocks can hold, at 4 bytes a
    // value.
    n = std::min({n, GlobalSize(ch->m_hX) / 4, GlobalSize(ch->m_hY) / 4});
    count = static_cast<int>(n);
    // The selection block may be missing or shorter than the coordinates, so select may be read
    // only below selected.
    selected = select ? static_cast<int>(std::min<std::size_t>(n, GlobalSize(ch->m_hSelect) / 4)) : 0;
    if (table == nullptr || ch->m_nContours <= 0) return;
    const std::size_t entries =
        std::min<std::size_t>(static_cast<std::size_t>(ch->m_nContours), GlobalSize(ch->m_hContours) / sizeof(ContourEntry));
    int first = 0;
    for (std::size_t k = 0; k < entries; ++k) {
      const int c = static_cast<std::int16_t>(table[k].points);
      // Read as signed 16 bits, so 32768 and above count as negative. The first entry that is
      // negative or runs past the points ends the list, since the start of the later contours
      // depends on it.
      if (c < 0 || first + c > count) break;
      contours.push_back({first, c});
      first += c;
    }
  }
  HandleClass kindH, xH, yH, selH, conH;
  float* x = nullptr;
  float* y = nullptr;
  std::int32_t* select = nullptr;
  int count = 0, selected = 0;
  std::vector<std::pair<int, int>> contours;  // first, count
};

// Pen (and optionally brush and raster operation) for one drawing.
class Tools {
 public:
  // A width of 0 gives a line one device pixel wide whatever the mapping; the callers use it for
  // hairlines.
  Tools(CDC* dc, int width, COLORREF color) : dc_(dc), level_(dc->SaveDC()) {
    pen_.CreatePen(PS_SOLID, width, color);
    dc->SelectObject(&pen_);
  }
  // Without this call, closed shapes are filled with the brush the context already holds.
  void Brush(COLORREF color) {
    brush_.CreateSolidBrush(color);
    dc_->SelectObject(&brush_);
  }
  ~Tools() { dc_->RestoreDC(level_); }

 private:
  CDC* dc_;
  int level_;
  CPen pen_;
  CBrush brush_;
};

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

void DisplayRoutine::DisplayXMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r) {
  if (dc == nullptr || ch == nullptr) return;
  Tools t(dc, 0, color);
  for (int w : {ZKCharData::kXMin, ZKCharData::kXMax}) {
    const float x = static_cast<float>(ch->SignedWord(w));
    DrawClipLine(dc, x, float(r.top), x, float(r.bottom));
  }
}

void DisplayRoutine::DisplayYMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r) {
  if (dc == nullptr || ch == nullptr) return;
  Tools t(dc, 0, color);
  for (int w : {ZKCharData::kYMin, ZKCharData::kYMax}) {
    const float y = static_cast<float>(ch->SignedWord(w));
    DrawClipLine(dc, float(r.left), y, float(r.right), y);
  }
}

void DisplayRoutine::DisplayBaseLine(CDC* dc, COLORREF color, CRect r) {
  if (dc == nullptr) return;
  Tools t(dc, 1, color);
  DrawClipLine(dc, float(r.left), 0.0f, float(r.right), 0.0f);
}

void DisplayRoutine::DisplayGrids(CDC* dc, ZKCharData*, COLORREF color, CRect r, int step) {
  if (dc == nullptr || step <= 0) return;
  // A step closer than two device pixels draws every n-th point of the
  // grid instead, n the least that sets them two pixels apart (a denser
  // grid would fill the picture or, past the limit below, leave it blank).
  const double sample = 1e6;
  // Measured over a long stretch, so that the rounding in xPos hardly matters. If one step comes
  // to 1 unit, every becomes 2 and a step of 10 is drawn as 20.
  const double pixels = std::abs(double(xPos(static_cast<float>(sample))) - double(xPos(0.0f))) / sample * step;
  const long long every = pixels >= 2.0 ? 1 : static_cast<long long>(std::ceil(2.0 / std::max(pixels, 1e-9)));
  const long long s = std::min<long long>(static_cast<long long>(step) * every, 1LL << 40);
  // The remainder takes the sign of v, so this rounds toward zero: with s = 10, 15 gives 10 and
  // -15 gives -10.
  auto down = [s](long long v) { return v - v % s; };
  const long long left = down(r.left), right = down(r.right) + s, top = down(r.top) + s, bottom = down(r.bottom);
  // Font-unit range of what can be seen: the clip rectangle and the
  // context's visible area, mapped back.
  CRect box;
  dc->GetClipBox(&box);
  box.NormalizeRect();
  const long l = std::max<long>(box.left, m_clip.left), rr = std::min<long>(box.right, m_clip.right);
  const long t = std::max<long>(box.top, m_clip.top), b = std::min<long>(box.bottom, m_clip.bottom);
  if (l > rr || t > b) return;
  // The range is widened by one unit on either side against the rounding of PosX and PosY. The
  // minimum and maximum are needed because y runs the opposite way.
  const long long fx0 = std::max<long long>(left, std::min(PosX(l), PosX(rr)) - 1);
  const long long fx1 = std::min<long long>(right - 1, std::max(PosX(l), PosX(rr)) + 1);
  const long long fy0 = std::max<long long>(bottom, std::min(PosY(t), PosY(b)) - 1);
  const long long fy1 = std::min<long long>(top - 1, std::max(PosY(t), PosY(b)) + 1);
  // The least multiple of s that is not below a: with s = 20, 35 gives 40 and -35 gives -20. This
  // keeps the grid tied to 0 while the view scrolls.
  auto first = [s](long long a) {
    long long m = a % s;
    if (m < 0) m += s;
    return m == 0 ? a : a + (s - m);
  };
  constexpr long long kLimit = 65536;  // more points than any screen shows: none
  if (fx1 < fx0 || fy1 < fy0 || (fx1 - fx0) / s > kLimit || (fy1 - fy0) / s > kLimit) return;
  const CClipRegion& c = m_clip;
  // Each device row and column once.
  std::vector<long> rows, columns;
  for (long long y = first(fy0); y <= fy1; y += s) {
    const long py = yPos(static_cast<float>(y));
    // Positions run in one direction, so comparing with the last row is enough to drop a repeat.
    if (py >= c.top && py < c.bottom && (rows.empty() || rows.back() != py)) rows.push_back(py);
  }
  for (long long x = first(fx0); x <= fx1; x += s) {
    const long px = xPos(static_cast<float>(x));
    if (px >= c.left && px < c.right && (columns.empty() || columns.back() != px)) columns.push_back(px);
  }
  for (long py : rows)
    for (long px : columns) dc->SetPixel(int(px), int(py), color);
}

void DisplayRoutine::VertGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r, int relative,
                                    ZKCharData* ch) {
  if (dc == nullptr || positions == nullptr || count <= 0) return;
  // Relative positions are shifted left by the left side bearing: a line at 500 with a bearing of
  // 80 is drawn at 420.
  const float offset = (relative != 0 && ch != nullptr) ? -float(ch->SignedWord(ZKCharData::kLeftSideBearing)) : 0.0f;
  HandleClass lock(positions, 1);
  auto* p = static_cast<std::int32_t*>(lock.Lock());
  if (p == nullptr) return;
  // The count is cut to the 4-byte entries the block really holds.
  const std::size_t n = std::min(static_cast<std::size_t>(count), GlobalSize(positions) / 4);
  Tools t(dc, 0, color);
  for (std::size_t i = 0; i < n; ++i) DrawClipLine(dc, p[i] + offset, float(r.top), p[i] + offset, float(r.bottom));
}

void DisplayRoutine::HorzGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r) {
  if (dc == nullptr || positions == nullptr || count <= 0) return;
  HandleClass lock(positions, 1);
  auto* p = static_cast<std::int32_t*>(lock.Lock());
  if (p == nullptr) return;
  const std::size_t n = std::min(static_cast<std::size_t>(count), GlobalSize(positions) / 4);
  Tools t(dc, 0, color);
  for (std::size_t i = 0; i < n; ++i) DrawClipLine(dc, float(r.left), float(p[i]), float(r.right), float(p[i]));
}

namespace {
// The outline of the rectangle with the corners (a, b) and (c, d).
void Outline(DisplayRoutine& d, CDC* dc, float a, float b, float c, float e) {
  d.DrawClipLine(dc, a, e, a, b);
  d.DrawClipLine(dc, a, b, c, b);
  d.DrawClipLine(dc, c, b, c, e);
  d.DrawClipLine(dc, c, e, a, e);
}
}  // namespace

void DisplayRoutine::DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color, float scale) {
  if (dc == nullptr || ch == nullptr) return;
  // 25 device pixels in font units, so the squares keep their size on screen when the zoom
  // changes. On each side line stand two of them, with sides d and 2d, opening away from the
  // character.
  const float d = GetScreenPixelToLog(dc, 25) * Finite(scale);
  Tools t(dc, 1, color);
  const float lx = static_cast<float>(ch->m_leftLine), rx = static_cast<float>(ch->m_rightLine);
  Outline(*this, dc, lx, 0, lx - d, d);
  Outline(*this, dc, lx, 0, lx - 2 * d, 2 * d);
  Outline(*this, dc, rx, 0, rx + d, d);
  Outline(*this, dc, rx, 0, rx + 2 * d, 2 * d);
}

void DisplayRoutine::DisplayLRSBLine(CDC* dc, float angle, ZKCharData* ch, COLORREF color, float, long* range) {
  if (dc == nullptr || ch == nullptr) return;
  // Without a range the lines run from -32000 to 32000; DrawClipLine cuts them to what can be
  // seen.
  const float bottom = range ? static_cast<float>(range[0]) : -32000.0f;
  const float top = range ? static_cast<float>(range[1]) : 32000.0f;
  // The lines lean about y = 0, where x stays as given. At 10 degrees a point at y = 1000 moves
  // right by about 176.
  const double slope = std::tan(static_cast<double>(Finite(angle)) * 3.14159265358979323846 / 180.0);
  Tools t(dc, 0, color);
  for (float x : {static_cast<float>(ch->m_leftLine), static_cast<float>(ch->m_rightLine)})
    DrawClipLine(dc, static_cast<float>(x + bottom * slope), bottom, static_cast<float>(x + top * slope), top);
}

void DisplayRoutine::DisplayFrame(CDC* dc, ZKCharData* ch, COLORREF color, long depth, long* size, float scale) {
  if (dc == nullptr || ch == nullptr) return;
  // A missing size counts as 15000. With a depth of 3000 and a scale of 1, the frame then reaches
  // from y = -3000 to 12000.
  const float side = static_cast<float>(size ? *size : 15000) * Finite(scale);
  const float below = static_cast<float>(depth) * Finite(scale);
  const float lx = static_cast<float>(ch->m_leftLine);
  Tools t(dc, 1, color);
  Outline(*this, dc, lx, -below, lx + side, side - below);
}

void DisplayRoutine::ImproverMarks(CDC* dc, float x, float y, int shape, int filled, float half, COLORREF color) {
  if (dc == nullptr || (shape != 0 && shape != 1)) return;
  Tools t(dc, 0, color);
  if (filled != 0) t.Brush(color);
  dc->SetBkMode(TRANSPARENT);
  // With this raster operation, drawing the same mark again in the same place restores what was
  // there. Set after Tools has saved the context, so it ends with the call.
  dc->SetROP2(R2_NOTXORPEN);
  if (shape == 0) DrawClipEllipse(dc, x - half, y + half, x + half, y - half);
  else DrawClipRect(dc, x - half, y + half, x + half, y - half);
}

namespace {
// Device pixels in logical units (the half sides of the selection marks).
long SquareHalf(CDC* dc, float pixels) {
  const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
  // Without usable extents, pixels are taken as logical units.
  if (w.cx == 0 || v.cx == 0) return static_cast<long>(pixels);
  // The 0.5 rounds to the nearest unit: a window of 2000 on a viewport of 500 makes 4 pixels 16
  // units. The horizontal ratio serves both directions.
  return static_cast<long>(std::abs(static_cast<float>(w.cx)) * pixels / std::abs(static_cast<float>(v.cx)) + 0.5f);
}

// A selection mark: a square 9 pixels wide in the colour, ringed 2 pixels
// out by an inverting frame, so that it shows in any colour on any
// background; NOT-XOR, so a second drawing takes it away.
void SelectionMark(DisplayRoutine& d, CDC* dc, long X, long Y, long h, long ring) {
  d.DrawClipRect(dc, X - h, Y - h, X + h, Y + h);
  if (ring <= h) return;
  CPen black;
  // Black is what makes the frame invert: NOT-XOR with 0 yields the complement of the background,
  // with white it would change nothing. The operation itself is the one the caller has set.
  black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  const int saved = dc->SaveDC();
  dc->SelectObject(&black);
  dc->SelectStockObject(NULL_BRUSH);
  d.DrawClipRect(dc, X - ring, Y - ring, X + ring, Y + ring);
  dc->RestoreDC(saved);
}
}  // namespace

// Marks the point whether or not its selection flag is set; an index outside the usable points
// draws nothing.
void DisplayRoutine::DrawSelectedPoint(CDC* dc, ZKCharData* ch, int point, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  Points p(ch);
  if (point < 0 || point >= p.count) return;
  Tools t(dc, 1, color);
  t.Brush(color);
  dc->SetROP2(R2_NOTXORPEN);
  const long h = SquareHalf(dc, 4.0f), ring = SquareHalf(dc, 6.0f), X = xPos(p.x[point]), Y = yPos(p.y[point]);
  SelectionMark(*this, dc, X, Y, h, ring);
}

void DisplayRoutine::DrawSelectedContour(CDC* dc, ZKCharData* ch, int contour, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  Points p(ch);
  if (contour < 0 || contour >= static_cast<int>(p.contours.size())) return;
  const auto [first, count] = p.contours[static_cast<std::size_t>(contour)];
  Tools t(dc, 1, color);
  t.Brush(color);
  dc->SetROP2(R2_NOTXORPEN);
  const long h = SquareHalf(dc, 4.0f), ring = SquareHalf(dc, 6.0f);
  // The contour's last point (its closing copy) is never marked.
  for (int i = first; i < first + count - 1; ++i) {
    // The bound is tested first, because select may be null, in which case selected is 0.
    if (i >= p.selected || p.select[i] == 0) continue;
    SelectionMark(*this, dc, xPos(p.x[i]), yPos(p.y[i]), h, ring);
  }
}

void DisplayRoutine::DrawSelectedChar(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  std::size_t contours = 0;
  {
    // Only the number of contours is needed, so the inner block ends this Points before
    // DrawSelectedContour builds its own.
    Points p(ch);
    contours = p.contours.size();
  }
  for (std::size_t k = 0; k < contours; ++k) DrawSelectedContour(dc, ch, static_cast<int>(k), color);
}

void DisplayRoutine::DisplayDigitizingNumber(CDC* dc, ZKCharData* ch) {
  if (dc == nullptr || ch == nullptr) return;
  Points p(ch);
  const int saved = dc->SaveDC();
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
  CSize gap(3, 0);
  dc->DPtoLP(&gap);
  CRect box;
  dc->GetClipBox(&box);
  box.NormalizeRect();
  for (int i = 0; i < p.count; ++i) {
    const long X = xPos(p.x[i]) + std::labs(gap.cx), Y = yPos(p.y[i]);
    if (X < m_clip.left || X >= m_clip.right || Y < m_clip.top || Y >= m_clip.bottom) continue;
    // The text stands to the right of its position and above it, so a label that starts up to 64
    // units left of or below the visible box can still reach into it.
    if (X < box.left - 64 || X > box.right || Y < box.top || Y > box.bottom + 64) continue;
    // Points are counted from 1 on screen, from 0 in the arrays.
    dc->TextOut(int(X), int(Y), std::to_string(i + 1));
  }
  dc->RestoreDC(saved);
}

namespace plindo {

// The visible area with a margin, so that the edges made by cutting lie out of sight. The margin
// is at least 4; a 500 x 500 area gets 1000 / 32 = 31.25. The context must not be null.
ViewBox VisibleViewBox(CDC* dc) {
  CRect c;
  dc->GetClipBox(&c);
  c.NormalizeRect();
  const double m = std::max(4.0, (double(c.Width()) + c.Height()) / 32.0);
  return {c.left - m, c.top - m, c.right + m, c.bottom + m};
}

// Cuts the closed polygon against one edge of the box after the other, each pass working on the
// result of the last (Sutherland-Hodgman). A polygon wholly beyond one edge ends up empty.
void CutPolygonToBox(std::vector<std::array<double, 2>>& poly, const ViewBox& k) {
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto in = [&](const std::array<double, 2>& q) {
      switch (edge) {
        case 0: return q[0] >= k.l;
        case 1: return q[0] <= k.r;
        case 2: return q[1] >= k.t;
        default: return q[1] <= k.b;
      }
    };
    // Called only for two points on different sides of the edge, so the divisor is not 0. For l =
    // 0, the side from (-10, 0) to (30, 40) gives t = 0.25 and the point (0, 10).
    auto cross = [&](const std::array<double, 2>& a, const std::array<double, 2>& b) {
      double t;
      switch (edge) {
        case 0: t = (k.l - a[0]) / (b[0] - a[0]); break;
        case 1: t = (k.r - a[0]) / (b[0] - a[0]); break;
        case 2: t = (k.t - a[1]) / (b[1] - a[1]); break;
        default: t = (k.b - a[1]) / (b[1] - a[1]); break;
      }
      return std::array<double, 2>{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
    };
    std::vector<std::array<double, 2>> cut;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto& cur = poly[i];
      // The predecessor of the first point is the last one, which closes the polygon without a
      // repeated point.
      const auto& prev = poly[(i + poly.size() - 1) % poly.size()];
      if (in(cur)) {
        if (!in(prev)) cut.push_back(cross(prev, cur));
        cut.push_back(cur);
      } else if (in(prev)) {
        cut.push_back(cross(prev, cur));
      }
    }
    poly.swap(cut);
  }
}

// Yields the visible part as fractions of the segment. They stay exactly 0 and 1 where nothing is
// cut, which PolylineInView relies on; on false, t0 and t1 are not written.
bool ClipSegmentToBox(double x1, double y1, double x2, double y2, const ViewBox& k, double* t0, double* t1) {
  const double dx = x2 - x1, dy = y2 - y1;
  double a = 0, e = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - k.l, k.r - x1, y1 - k.t, k.b - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0) a = std::max(a, u);
    else e = std::min(e, u);
    if (a > e) return false;
  }
  *t0 = a;
  *t1 = e;
  return true;
}

// x and y hold the points of all polygons one after the other, divided by counts. The cut contours
// go out in a single call, so that the context's fill mode sees them together and an inner contour
// can leave a hole.
void PolyPolygonInView(CDC* dc, const double* x, const double* y, const int* counts, int polygons) {
  if (dc == nullptr || x == nullptr || y == nullptr || counts == nullptr || polygons <= 0) return;
  const ViewBox k = VisibleViewBox(dc);
  std::vector<POINT> pts;
  std::vector<int> out;
  long at = 0;
  for (int p = 0; p < polygons; ++p) {
    const int n = counts[p];
    if (n <= 0) continue;
    std::vector<std::array<double, 2>> poly;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
      finite = finite && std::isfinite(x[at + i]) && std::isfinite(y[at + i]);
      poly.push_back({x[at + i], y[at + i]});
    }
    // Moves on before a polygon can be dropped, so the next one still starts at its own points.
    at += n;
    // One coordinate that is not finite drops its whole polygon; the others are still drawn.
    if (!finite) continue;
    CutPolygonToBox(poly, k);
    if (poly.size() < 3) continue;
    for (const auto& q : poly)
      pts.push_back(POINT{static_cast<int>(std::lround(q[0])), static_cast<int>(std::lround(q[1]))});
    out.push_back(static_cast<int>(poly.size()));
  }
  if (!out.empty()) dc->PolyPolygon(pts.data(), out.data(), static_cast<int>(out.size()));
}

// Draws connected pieces as one polyline each, so that a line leaving the box and coming back is
// not joined across the gap. A point that is not finite breaks the line at both segments it
// belongs to.
void PolylineInView(CDC* dc, const double* x, const double* y, int n, bool closed) {
  if (dc == nullptr || x == nullptr || y == nullptr || n < 2) return;
  const ViewBox k = VisibleViewBox(dc);
  std::vector<POINT> run;
  auto flush = [&] {
    if (run.size() >= 2) dc->Polyline(run.data(), static_cast<int>(run.size()));
    run.clear();
  };
  // A closed line has one segment more, from the last point back to the first.
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    const int j = (i + 1) % n;
    const double x1 = x[i], y1 = y[i], x2 = x[j], y2 = y[j];
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
      flush();
      continue;
    }
    double t0 = 0, t1 = 1;
    const bool keep = ClipSegmentToBox(x1, y1, x2, y2, k, &t0, &t1);
    const double dx = x2 - x1, dy = y2 - y1;
    if (!keep) {
      flush();
      continue;
    }
    const POINT a{static_cast<int>(std::lround(x1 + t0 * dx)), static_cast<int>(std::lround(y1 + t0 * dy))};
    const POINT e{static_cast<int>(std::lround(x1 + t1 * dx)), static_cast<int>(std::lround(y1 + t1 * dy))};
    // A segment that does not start at the pixel where the run ended begins a new run.
    if (run.empty() || run.back().x != a.x || run.back().y != a.y) {
      flush();
      run.push_back(a);
    }
    run.push_back(e);
    // The end was cut, so the line leaves the box here and the run is complete.
    if (t1 < 1) flush();
  }
  flush();
}

}  // namespace plindo
