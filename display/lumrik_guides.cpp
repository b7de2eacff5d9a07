// Guides, frames and grids (lumrik.h).
#include "display/lumrik.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "display/lumrik_shared.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "memory/haspin/raster_tables.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
using namespace orl::lumrik;

// ---- guides, frames and grids: exports -------------------------------------

namespace {

// Width-w pen of the colour for one drawing; the old pen back on exit.
class GuidePen {
 public:
  GuidePen(CDC* dc, int width, COLORREF color) : dc_(dc) {
    pen_.CreatePen(PS_SOLID, width, color);
    old_ = dc->SelectObject(&pen_);
  }
  ~GuidePen() { dc_->SelectObject(old_); }

 private:
  CDC* dc_;
  CPen pen_;
  CPen* old_;
};

void RectOutline(CDC* dc, double a, double b, double c, double d) {
  CutLine(dc, a, d, a, b);
  CutLine(dc, a, b, c, b);
  CutLine(dc, c, b, c, d);
  CutLine(dc, c, d, a, d);
}

// Positions of a guide block: at most what the block holds.
std::vector<std::int32_t> Positions(HGLOBAL h, int count) {
  std::vector<std::int32_t> out;
  if (h == nullptr || count <= 0) return out;
  HandleClass lock(h, 1);
  auto* p = static_cast<std::int32_t*>(lock.Lock());
  if (p == nullptr) return out;
  const std::size_t n = std::min(static_cast<std::size_t>(count), GlobalSize(h) / 4);
  out.assign(p, p + n);
  return out;
}

// Multiples of step in [from, to) that lie in [lo, hi], ascending. Empty when
// there are more than `limit` (a grid finer than any screen).
std::vector<long long> Multiples(long long from, long long to, long long step, double lo, double hi, std::size_t limit) {
  std::vector<long long> out;
  long long a = std::max<long long>(from, static_cast<long long>(std::floor(lo)));
  const long long b = std::min<long long>(to - 1, static_cast<long long>(std::ceil(hi)));
  if (a > b) return out;
  // First multiple at or after a (remainders take the sign of the dividend).
  long long r = a % step;
  if (r < 0) r += step;
  long long v = r == 0 ? a : a + (step - r);
  for (; v <= b; v += step) {
    if (out.size() >= limit) return {};
    out.push_back(v);
  }
  return out;
}

constexpr std::size_t kGridLimit = 65536;

}  // namespace

extern "C" {

void Lumrik_PreviewMapping(CDC* dc, ZKCharData* ch, int em, int depth, CRect r) {
  if (dc == nullptr) return;
  if (em <= 0) em = 1000;
  double left = 0, right = em, bottom = -depth, top = em - depth;
  if (ch != nullptr) {
    const CharView v(ch);
    for (int i = 0; i < v.points; ++i) {
      if (!std::isfinite(v.x[i]) || !std::isfinite(v.y[i])) continue;
      left = std::min(left, double(v.x[i])), right = std::max(right, double(v.x[i]));
      bottom = std::min(bottom, double(v.y[i])), top = std::max(top, double(v.y[i]));
    }
  }
  // One scale for both axes, the narrower side centred; the extents kept
  // within what the context's integer arithmetic holds.
  const double w = std::max(1, r.Width()), h = std::max(1, r.Height());
  const double span = std::max({right - left, top - bottom, 1.0}) * 1.1;
  const double unitsPerPixel = std::clamp(std::max(span / w, span / h), 1e-3, 1e5);
  const double cx = (left + right) / 2, cy = (bottom + top) / 2;
  const int ext = 10000;  // viewport extent in device pixels times 10000 / window extent
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowOrg(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy)));
  dc->SetWindowExt(static_cast<int>(std::lround(unitsPerPixel * ext)), static_cast<int>(std::lround(unitsPerPixel * ext)));
  dc->SetViewportExt(ext, -ext);
  dc->SetViewportOrg(r.left + r.Width() / 2, r.top + r.Height() / 2);
}

void Lumrik_DisplayXMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r) {
  if (dc == nullptr || ch == nullptr) return;
  GuidePen pen(dc, 0, color);
  for (int w : {ZKCharData::kXMin, ZKCharData::kXMax}) {
    const double x = ch->SignedWord(w);
    CutLine(dc, x, r.top, x, r.bottom);
  }
}

void Lumrik_DisplayYMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r) {
  if (dc == nullptr || ch == nullptr) return;
  GuidePen pen(dc, 0, color);
  for (int w : {ZKCharData::kYMin, ZKCharData::kYMax}) {
    const double y = ch->SignedWord(w);
    CutLine(dc, r.left, y, r.right, y);
  }
}

void Lumrik_VertGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r, int relative,
                           ZKCharData* ch) {
  if (dc == nullptr) return;
  const double offset = (relative != 0 && ch != nullptr) ? -double(ch->SignedWord(ZKCharData::kLeftSideBearing)) : 0.0;
  GuidePen pen(dc, 0, color);
  for (std::int32_t p : Positions(positions, count)) CutLine(dc, p + offset, r.top, p + offset, r.bottom);
}

void Lumrik_HorzGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r) {
  if (dc == nullptr) return;
  GuidePen pen(dc, 0, color);
  for (std::int32_t p : Positions(positions, count)) CutLine(dc, r.left, p, r.right, p);
}

void Lumrik_DisplayBaseLine(CDC* dc, COLORREF color, CRect r) {
  if (dc == nullptr) return;
  GuidePen pen(dc, 1, color);
  CutLine(dc, r.left, 0, r.right, 0);
}

void Lumrik_DisplayFrame15000(CDC* dc, ZKCharData* ch, COLORREF color, int depth) {
  if (dc == nullptr || ch == nullptr) return;
  GuidePen pen(dc, 1, color);
  const double lx = ch->m_leftLine;
  RectOutline(dc, lx, -double(depth), lx + 15000.0, 15000.0 - depth);
}

void Lumrik_DisplayLRSBLine(CDC* dc, ZKCharData* ch, COLORREF color, int, long*) {
  if (dc == nullptr || ch == nullptr) return;
  GuidePen pen(dc, 0, color);
  for (double x : {double(ch->m_leftLine), double(ch->m_rightLine)}) CutLine(dc, x, -32000.0, x, 32000.0);
}

void Lumrik_DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  const Extents e = ExtentsOf(dc);
  const double d = static_cast<long>(e.w * 25.0f / e.v + 0.5f);
  GuidePen pen(dc, 1, color);
  const double lx = ch->m_leftLine, rx = ch->m_rightLine;
  RectOutline(dc, lx, 0, lx - d, d);
  RectOutline(dc, lx, 0, lx - 2 * d, 2 * d);
  RectOutline(dc, rx, 0, rx + d, d);
  RectOutline(dc, rx, 0, rx + 2 * d, 2 * d);
}

void Lumrik_DisplayGrids(CDC* dc, ZKCharData*, COLORREF color, CRect r, int step) {
  if (dc == nullptr || step <= 0) return;  // no grid without a step
  // A step closer than two device pixels draws every n-th point of the
  // grid instead, n the least that sets them two pixels apart (a denser
  // grid would fill the picture or, past the limit below, leave it blank).
  const Extents e = ExtentsOf(dc);
  const double pixels = static_cast<double>(step) * e.v / e.w;
  const long long every = pixels >= 2.0 ? 1 : static_cast<long long>(std::ceil(2.0 / std::max(pixels, 1e-9)));
  const long long s = std::min<long long>(static_cast<long long>(step) * every, 1LL << 40);
  auto down = [s](long long v) { return v - v % s; };
  const long long left = down(r.left), right = down(r.right) + s, top = down(r.top) + s, bottom = down(r.bottom);
  // Only the visible points are set, each device pixel once.
  const Box k = VisibleBox(dc);
  const std::vector<long long> xs = Multiples(left, right, s, k.l, k.r, kGridLimit);
  const std::vector<long long> ys = Multiples(bottom, top, s, std::min(k.t, k.b), std::max(k.t, k.b), kGridLimit);
  auto distinct = [dc](const std::vector<long long>& v, bool isX) {
    std::vector<long long> out;
    long long lastDevice = 0;
    for (long long u : v) {
      POINT p{isX ? int(u) : 0, isX ? 0 : int(u)};
      dc->LPtoDP(&p);
      const long long d = isX ? p.x : p.y;
      if (out.empty() || d != lastDevice) out.push_back(u);
      lastDevice = d;
    }
    return out;
  };
  for (long long y : distinct(ys, false))
    for (long long x : distinct(xs, true)) dc->SetPixel(static_cast<int>(x), static_cast<int>(y), color);
}

}  // extern "C"
