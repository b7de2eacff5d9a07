#include "outside/vornic/vornic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "memory/haspin/haspin.h"
#include "outline/refit_labelling.h"
#include "outline/run_smoothing.h"

namespace {

constexpr std::int16_t kStart = 12, kCorner = 13, kCurve = 14, kTangent = 15;

// One contour of the character that lies inside its blocks.
struct Range {
  int first;
  int count;
};

// The character's point arrays, read through their locks for one call, cut
// to what every block really holds.
struct Points {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
  std::vector<Range> contours;
  std::vector<std::uint16_t> table;  // the contour table's words, for the cache
};

Points ReadPoints(ZKCharData* ch) {
  Points p;
  if (ch == nullptr) return p;
  HandleClass kh(ch->m_hKind, 1), xh(ch->m_hX, 1), yh(ch->m_hY, 1), th(ch->m_hContours, 1);
  const auto* kinds = static_cast<const std::int16_t*>(kh.Lock());
  const auto* x = static_cast<const float*>(xh.Lock());
  const auto* y = static_cast<const float*>(yh.Lock());
  const auto* table = static_cast<const ContourEntry*>(th.Lock());
  if (kinds == nullptr || x == nullptr || y == nullptr || table == nullptr || ch->m_nContours <= 0) return p;
  std::size_t n = ch->PointCount();
  n = std::min({n, GlobalSize(ch->m_hKind) / 2, GlobalSize(ch->m_hX) / 4, GlobalSize(ch->m_hY) / 4});
  const std::size_t entries =
      std::min<std::size_t>(static_cast<std::size_t>(ch->m_nContours), GlobalSize(ch->m_hContours) / sizeof(ContourEntry));
  std::size_t first = 0;
  for (std::size_t k = 0; k < entries; ++k) {
    const std::size_t count = table[k].points;
    if (first + count > n) break;  // the rest does not fit its blocks
    p.contours.push_back({static_cast<int>(first), static_cast<int>(count)});
    first += count;
  }
  p.kinds.assign(kinds, kinds + first);
  p.x.assign(x, x + first);
  p.y.assign(y, y + first);
  const auto* words = reinterpret_cast<const std::uint16_t*>(table);
  p.table.assign(words, words + p.contours.size() * 6);
  return p;
}

// The points of one contour that take part in the geometry (kinds 12..15,
// finite coordinates), the first a contour start. Empty when any coordinate
// is not finite: a contour with a broken point is left out whole.
struct Contour {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
};

Contour TakeContour(const Points& p, const Range& r) {
  Contour c;
  for (int i = r.first; i < r.first + r.count; ++i) {
    const std::int16_t k = p.kinds[static_cast<std::size_t>(i)];
    if (k < 0) continue;  // takes no part in the geometry
    const float x = p.x[static_cast<std::size_t>(i)], y = p.y[static_cast<std::size_t>(i)];
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7f || std::fabs(y) > 1e7f) return {};
    c.codes.push_back(k >= kCorner && k <= kTangent ? k : kCorner);
    c.x.push_back(x);
    c.y.push_back(y);
  }
  if (!c.codes.empty()) c.codes[0] = kStart;
  return c;
}

void AddCubic(vornic::Polygon& out, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  for (int k = 1; k <= 32; ++k) {
    const float t = static_cast<float>(k) / 32.0f, u = 1.0f - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.x.push_back(a * x0 + b * x1 + c * x2 + d * x3);
    out.y.push_back(a * y0 + b * y1 + c * y2 + d * y3);
  }
}

// The ZK contour fitted with Bezier curves the way the ZK to BE conversion
// fits it, flattened; false when the fit fails or gives nothing. The fit
// works at a fixed size (the contour's larger extent at 10000 units, about
// what an em of 15000 holds), so that its tolerance means the same at every
// font size.
bool FitContour(const Contour& c, vornic::Polygon& out) {
  const int n = static_cast<int>(c.codes.size());
  if (n < 3) return false;
  float x0 = c.x[0], x1 = c.x[0], y0 = c.y[0], y1 = c.y[0];
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, c.x[static_cast<std::size_t>(i)]), x1 = std::max(x1, c.x[static_cast<std::size_t>(i)]);
    y0 = std::min(y0, c.y[static_cast<std::size_t>(i)]), y1 = std::max(y1, c.y[static_cast<std::size_t>(i)]);
  }
  const float extent = std::max(x1 - x0, y1 - y0);
  if (!(extent > 1e-3f)) return false;
  const float s = 10000.0f / extent;
  const int capacity = 4 * n + 64;
  const int dirCapacity = 6 * (n + 2) + 8;
  const auto cap = static_cast<std::size_t>(capacity + 8);
  std::vector<std::int16_t> codes(cap, 0), dir(static_cast<std::size_t>(dirCapacity), 0), outCodes(cap * 2, 0);
  std::vector<float> x(cap, 0.0f), y(cap, 0.0f), outX(cap * 2, 0.0f), outY(cap * 2, 0.0f);
  std::array<std::vector<float>, 6> work;
  for (auto& v : work) v.assign(cap, 0.0f);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    codes[k] = c.codes[k];
    x[k] = (c.x[k] - x0) * s;
    y[k] = (c.y[k] - y0) * s;
  }
  float h[20] = {};
  h[7] = static_cast<float>(n);
  const orl::outline::smoothing::RunWork w{work[0].data(), work[1].data(), work[2].data(),
                                           work[3].data(), work[4].data(), work[5].data()};
  int fitted = 0;
  if (orl::outline::fit_zk_character(h, dir.data(), dirCapacity, codes.data(), x.data(), y.data(), capacity,
                                     outCodes.data(), outX.data(), outY.data(), capacity * 2, fitted, w) != 0)
    return false;
  if (fitted < 2 || fitted > capacity * 2) return false;
  const float shift = h[9];
  auto X = [&](float v) { return (v + shift) / s + x0; };
  auto Y = [&](float v) { return v / s + y0; };
  float cx = 0, cy = 0;
  bool started = false;
  for (int k = 0; k < fitted; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::int16_t code = outCodes[i];
    if (code == kStart) {
      if (started) break;  // one contour in, one out
      started = true;
      cx = X(outX[i]), cy = Y(outY[i]);
      out.x.push_back(cx), out.y.push_back(cy);
      continue;
    }
    if (!started) return false;
    if (code == kCorner && k + 2 < fitted && outCodes[i + 1] == kCurve && outCodes[i + 2] == kTangent) {
      // A conic segment A, T, r, B: the cubic A, A + 4/3 r (T - A), B + 4/3 r (T - B), B.
      const float tx = X(outX[i]), ty = Y(outY[i]);
      const float f = 4.0f / 3.0f * outX[i + 1];
      const float bx = X(outX[i + 2]), by = Y(outY[i + 2]);
      AddCubic(out, cx, cy, cx + f * (tx - cx), cy + f * (ty - cy), bx + f * (tx - bx), by + f * (ty - by), bx, by);
      cx = bx, cy = by;
      k += 2;
      continue;
    }
    cx = X(outX[i]), cy = Y(outY[i]);
    out.x.push_back(cx), out.y.push_back(cy);
  }
  for (float v : out.x)
    if (!std::isfinite(v)) return false;
  for (float v : out.y)
    if (!std::isfinite(v)) return false;
  return out.x.size() >= 2;
}

vornic::Drawing FlattenPoints(const Points& p) {
  vornic::Drawing d;
  for (const Range& r : p.contours) {
    const Contour c = TakeContour(p, r);
    if (c.codes.empty()) continue;
    vornic::Polygon poly;
    if (!FitContour(c, poly)) {
      // The ZK polygon itself.
      poly = vornic::Polygon{c.x, c.y};
      d.fitted = false;
    }
    d.contours.push_back(std::move(poly));
  }
  return d;
}

// ---- drawing ----------------------------------------------------------------

// Figures are cut to the visible logical area grown by a margin before they
// reach the context, so that far-off points of a damaged character cost
// nothing and the edges made by the cut stay out of sight.
using Box = plindo::ViewBox;
using DPoint = std::array<double, 2>;

Box VisibleBox(CDC* dc) { return plindo::VisibleViewBox(dc); }

std::vector<DPoint> CutPolygon(std::vector<DPoint> poly, const Box& k) {
  plindo::CutPolygonToBox(poly, k);
  return poly;
}

bool CutSegment(DPoint& a, DPoint& b, const Box& k) {
  double t0 = 0, t1 = 1;
  if (!plindo::ClipSegmentToBox(a[0], a[1], b[0], b[1], k, &t0, &t1)) return false;
  const DPoint s = a;
  const double dx = b[0] - s[0], dy = b[1] - s[1];
  a = {s[0] + t0 * dx, s[1] + t0 * dy};
  b = {s[0] + t1 * dx, s[1] + t1 * dy};
  return true;
}

POINT Round(const DPoint& q) { return POINT{static_cast<int>(std::lround(q[0])), static_cast<int>(std::lround(q[1]))}; }

// Draws the contours mapped to logical points: filled as one figure
// (non-zero winding) or as closed outlines.
template <typename Map>
void DrawDrawing(CDC* dc, const vornic::Drawing& d, int mode, Map map) {
  const Box k = VisibleBox(dc);
  if (mode == 0) {
    std::vector<POINT> pts;
    std::vector<int> counts;
    for (const vornic::Polygon& c : d.contours) {
      std::vector<DPoint> poly;
      for (std::size_t i = 0; i < c.x.size(); ++i) poly.push_back(map(c.x[i], c.y[i]));
      poly = CutPolygon(std::move(poly), k);
      if (poly.size() < 3) continue;
      for (const DPoint& q : poly) pts.push_back(Round(q));
      counts.push_back(static_cast<int>(poly.size()));
    }
    if (!counts.empty()) dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
    return;
  }
  for (const vornic::Polygon& c : d.contours) {
    const std::size_t n = c.x.size();
    if (n < 2) continue;
    std::vector<POINT> run;
    auto flush = [&] {
      if (run.size() >= 2) dc->Polyline(run.data(), static_cast<int>(run.size()));
      run.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
      DPoint a = map(c.x[i], c.y[i]), b = map(c.x[(i + 1) % n], c.y[(i + 1) % n]);
      if (!CutSegment(a, b, k)) {
        flush();
        continue;
      }
      const POINT pa = Round(a), pb = Round(b);
      if (run.empty() || run.back().x != pa.x || run.back().y != pa.y) {
        flush();
        run.push_back(pa);
      }
      run.push_back(pb);
    }
    flush();
  }
}

// Pen, brush and fill mode for one drawing; the context's own are back on exit.
class Tools {
 public:
  // The own pen is as wide as the pen the caller selected (0, one pixel, when
  // none): a caller asks for a heavier outline by selecting a heavier pen.
  Tools(CDC* dc, bool ownPen, COLORREF pen, bool ownBrush, COLORREF brush) : dc_(dc), saved_(dc->SaveDC()) {
    if (ownPen) {
      LOGPEN selected{};
      const CPen* current = dc->GetCurrentPen();
      const int width = current != nullptr && current->GetLogPen(&selected) ? selected.lopnWidth.x : 0;
      pen_.CreatePen(PS_SOLID, width, pen);
      dc->SelectObject(&pen_);
    }
    if (ownBrush) {
      brush_.CreateSolidBrush(brush);
      dc->SelectObject(&brush_);
    } else {
      dc->SelectStockObject(NULL_BRUSH);
    }
    dc->SetPolyFillMode(WINDING);
  }
  ~Tools() { dc_->RestoreDC(saved_); }
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

 private:
  CDC* dc_;
  int saved_;
  CPen pen_;
  CBrush brush_;
};

double Logical(float v) {
  if (!std::isfinite(v)) return 0.0;
  return std::clamp(std::trunc(static_cast<double>(v)), -double(plindo::kLogicalLimit), double(plindo::kLogicalLimit));
}

// Device millimetres in logical units along x and y.
DPoint MillimetresToLogical(CDC* dc, double mm) {
  const double pxX = dc->GetDeviceCaps(LOGPIXELSX) / 25.4, pxY = dc->GetDeviceCaps(LOGPIXELSY) / 25.4;
  CSize s(static_cast<int>(std::lround(mm * pxX * 1000.0)), static_cast<int>(std::lround(mm * pxY * 1000.0)));
  dc->DPtoLP(&s);
  return {std::fabs(s.cx / 1000.0), std::fabs(s.cy / 1000.0)};
}

void Frame(CDC* dc, double l, double t, double r, double b) {
  auto p = [](double v) { return static_cast<int>(std::lround(std::clamp(v, -double(plindo::kLogicalLimit), double(plindo::kLogicalLimit)))); };
  RectangleLine(dc, p(l), p(t), p(r), p(b));
}

}  // namespace

namespace vornic {

Drawing FlattenZK(ZKCharData* ch) { return FlattenPoints(ReadPoints(ch)); }

}  // namespace vornic

// ---- the class ----------------------------------------------------------------

Vornic::Vornic() = default;
Vornic::~Vornic() = default;

const vornic::Drawing& Vornic::DrawingOf(ZKCharData* ch) {
  Points p = ReadPoints(ch);
  // Bit for bit (a NaN equals itself here, and is left out either way).
  auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
  };
  if (cache_.valid && cache_.kinds == p.kinds && cache_.table == p.table && same(cache_.x, p.x) && same(cache_.y, p.y))
    return cache_.drawing;
  cache_.drawing = FlattenPoints(p);
  cache_.kinds = std::move(p.kinds);
  cache_.x = std::move(p.x);
  cache_.y = std::move(p.y);
  cache_.table = std::move(p.table);
  cache_.valid = true;
  return cache_.drawing;
}

void Vornic::DisplayZKCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr || (mode != 0 && mode != 1)) return;
  const vornic::Drawing& d = DrawingOf(ch);
  Tools tools(dc, mode == 1, color, mode == 0, color);
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
  DrawDrawing(dc, d, mode, [this](float x, float y) {
    return DPoint{static_cast<double>(xPos(x)) + 0.0, static_cast<double>(yPos(y))};
  });
  dc->RestoreDC(saved);
}

void Vornic::ShowZKCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                             COLORREF tangent, int, float millimetres) {
  if (dc == nullptr || ch == nullptr) return;
  const Points p = ReadPoints(ch);
  const int saved = dc->SaveDC();
  int half = 3;  // device pixels: a mark 7 pixels across
  if (dc->IsPrinting()) {
    const double mm = std::isfinite(millimetres) && millimetres > 0 ? millimetres : 1.0;
    half = std::max(1, static_cast<int>(std::lround(mm * dc->GetDeviceCaps(LOGPIXELSX) / 25.4 / 2.0)));
  }
  const float r = GetScreenPixelToLog(dc, half);
  CPen pens[4];
  CBrush brushes[4];
  const COLORREF colours[4] = {start, corner, curve, tangent};
  for (int k = 0; k < 4; ++k) {
    pens[k].CreatePen(PS_SOLID, 0, colours[k]);
    brushes[k].CreateSolidBrush(colours[k]);
  }
  for (const Range& c : p.contours) {
    for (int i = c.first; i < c.first + c.count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const float x = p.x[u], y = p.y[u];
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      const std::int16_t kind = i == c.first && p.kinds[u] >= 0 ? kStart : p.kinds[u];
      if (kind < kStart || kind > kTangent) continue;
      const int slot = kind - kStart;
      dc->SelectObject(&pens[slot]);
      if (kind == kTangent) dc->SelectStockObject(NULL_BRUSH);
      else dc->SelectObject(&brushes[slot]);
      switch (kind) {
        case kStart: {
          DrawClipRect(dc, x - r, y - r, x + r, y + r);
          // A stroke toward the next point shows the contour's direction.
          const int next = c.count > 1 ? (i + 1 < c.first + c.count ? i + 1 : c.first) : i;
          const float dx = p.x[static_cast<std::size_t>(next)] - x, dy = p.y[static_cast<std::size_t>(next)] - y;
          const float len = std::sqrt(dx * dx + dy * dy);
          if (std::isfinite(len) && len > 0) DrawClipLine(dc, x, y, x + 4 * r * dx / len, y + 4 * r * dy / len);
          break;
        }
        case kCorner:
          DrawClipRect(dc, x - r, y - r, x + r, y + r);
          break;
        default:
          DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
          break;
      }
    }
  }
  dc->RestoreDC(saved);
}

// ---- exports in logical units ---------------------------------------------------

extern "C" {

void Vornic_DisplayCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr || (mode != 0 && mode != 1)) return;
  const vornic::Drawing d = vornic::FlattenZK(ch);
  Tools tools(dc, mode == 1, color, mode == 0, color);
  DrawDrawing(dc, d, mode, [](float x, float y) { return DPoint{Logical(x), Logical(y)}; });
}

void Vornic_DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color, float unit) {
  if (dc == nullptr || ch == nullptr) return;
  const double u = std::isfinite(unit) && unit > 0 ? unit : 1.0;
  const DPoint m = MillimetresToLogical(dc, 5.0 * u);
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  CPen* old = dc->SelectObject(&pen);
  // The context's y may run either way: the squares stand on the base line
  // on the side where positive font y goes.
  POINT up{0, 1}, zero{0, 0};
  dc->LPtoDP(&up);
  dc->LPtoDP(&zero);
  const double sy = (up.y <= zero.y) ? 1.0 : -1.0;
  const double lx = ch->m_leftLine, rx = ch->m_rightLine;
  for (int k = 1; k <= 2; ++k) {
    Frame(dc, lx - k * m[0], sy * k * m[1], lx, 0);
    Frame(dc, rx, sy * k * m[1], rx + k * m[0], 0);
  }
  dc->SelectObject(old);
}

void Vornic_emSquare(CDC* dc, ZKCharData* ch, COLORREF color, int x, int y, float scale, float size) {
  if (dc == nullptr || ch == nullptr || !std::isfinite(scale) || !std::isfinite(size)) return;
  const double w = size, h = y > 0 ? double(y) : double(size);
  const double left = ch->m_leftLine, bottom = -double(x);
  const double sw = w * scale, sh = h * scale;
  const double l = left + (w - sw) / 2, b = bottom + (h - sh) / 2;
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  CPen* old = dc->SelectObject(&pen);
  Frame(dc, l, b + sh, l + sw, b);
  dc->SelectObject(old);
}

void Vornic_DisplayBoundingBox(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  CPen* old = dc->SelectObject(&pen);
  RectangleLine(dc, ch->SignedWord(ZKCharData::kXMin), ch->SignedWord(ZKCharData::kYMax),
                ch->SignedWord(ZKCharData::kXMax), ch->SignedWord(ZKCharData::kYMin));
  dc->SelectObject(old);
}

void Vornic_DisplayBaseLine(CDC* dc, COLORREF color, int x0, int y0, int x1, int y1) {
  if (dc == nullptr) return;
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
  dc->SelectObject(old);
}

void Vornic_DrawClipMarks(float pxPerMm, CDC* dc, float x, float y, float radius, float length) {
  if (dc == nullptr) return;
  for (float v : {pxPerMm, x, y, radius, length})
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return;
  auto device = [&](double mx, double my) {
    POINT p{static_cast<int>(std::lround(mx * pxPerMm)), static_cast<int>(std::lround(my * pxPerMm))};
    dc->DPtoLP(&p);
    return p;
  };
  const int saved = dc->SaveDC();
  dc->SelectStockObject(NULL_BRUSH);
  const POINT a = device(x - radius, y - radius), b = device(x + radius, y + radius);
  dc->Ellipse(a.x, a.y, b.x, b.y);
  const POINT h0 = device(x - length / 2, y), h1 = device(x + length / 2, y);
  const POINT v0 = device(x, y - length / 2), v1 = device(x, y + length / 2);
  dc->MoveTo(h0.x, h0.y);
  dc->LineTo(h1.x, h1.y);
  dc->MoveTo(v0.x, v0.y);
  dc->LineTo(v1.x, v1.y);
  dc->RestoreDC(saved);
}

void RectangleLine(CDC* dc, int l, int t, int r, int b) {
  if (dc == nullptr) return;
  dc->MoveTo(l, b);
  dc->LineTo(l, t);
  dc->LineTo(r, t);
  dc->LineTo(r, b);
  dc->LineTo(l, b);
}

}  // extern "C"
