#include "display/lumrik.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "memory/haspin/raster_tables.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"

namespace {

// The library's module object: an empty message map, alive while the
// library is loaded; never the program's application object.
class CLumrikModule : public CWinApp {
 public:
  CLumrikModule() : CWinApp("Lumrik", orl::gui::kLibraryModule) {}
};
CLumrikModule theLumrikModule;

constexpr short kStart = 12, kCorner = 13, kCurve = 14, kTangent = 15;

// One consistent contour: its points lie inside the character's arrays.
struct ContourRange {
  int index;  // in the contour table
  int first;
  int count;
  int level;
  unsigned colorRaster;
};

// The character's arrays locked for one call, with the number of points
// every array really holds and the contours that fit into them.
class CharView {
 public:
  explicit CharView(ZKCharData* ch)
      : kindH_(ch ? ch->m_hKind : nullptr, 1), xH_(ch ? ch->m_hX : nullptr, 1), yH_(ch ? ch->m_hY : nullptr, 1),
        selH_(ch ? ch->m_hSelect : nullptr, 1), conH_(ch ? ch->m_hContours : nullptr, 1) {
    if (ch == nullptr) return;
    kinds = static_cast<short*>(kindH_.Lock());
    x = static_cast<float*>(xH_.Lock());
    y = static_cast<float*>(yH_.Lock());
    select = static_cast<int*>(selH_.Lock());
    auto* table = static_cast<ContourEntry*>(conH_.Lock());
    if (kinds == nullptr || x == nullptr || y == nullptr) return;
    std::size_t n = ch->PointCount();
    n = std::min({n, GlobalSize(ch->m_hKind) / 2, GlobalSize(ch->m_hX) / 4, GlobalSize(ch->m_hY) / 4});
    points = static_cast<int>(n);
    selectCount = select ? static_cast<int>(std::min<std::size_t>(n, GlobalSize(ch->m_hSelect) / 4)) : 0;
    if (table == nullptr || ch->m_nContours <= 0) return;
    const std::size_t entries =
        std::min<std::size_t>(static_cast<std::size_t>(ch->m_nContours), GlobalSize(ch->m_hContours) / sizeof(ContourEntry));
    int first = 0;
    for (std::size_t k = 0; k < entries; ++k) {
      const int count = static_cast<std::int16_t>(table[k].points);
      if (count < 0 || first + count > points) break;  // the rest does not fit
      contours.push_back({static_cast<int>(k), first, count, table[k].level, table[k].colorRaster});
      first += count;
    }
    contourTotal = static_cast<int>(ch->m_nContours);
  }
  bool Selected(int i) const { return i >= 0 && i < selectCount && select[i] == 1; }
  bool HasSelected(const ContourRange& c) const {
    for (int i = c.first; i < c.first + c.count; ++i)
      if (Selected(i)) return true;
    return false;
  }
  const ContourRange* Find(int contour) const {
    for (const ContourRange& c : contours)
      if (c.index == contour) return &c;
    return nullptr;
  }

  short* kinds = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  int* select = nullptr;
  int points = 0;
  int selectCount = 0;
  int contourTotal = 0;
  std::vector<ContourRange> contours;

 private:
  HandleClass kindH_, xH_, yH_, selH_, conH_;
};

// Flattening of points first..last (inclusive); `append` stores one point.
template <typename Append>
void Flatten(int first, int last, const short* kind, const float* x, const float* y, Append append) {
  append(x[first], y[first]);
  int i = first;
  for (;;) {
    ++i;
    if (i > last) return;
    if (kind[i] != kCurve) {
      append(x[i], y[i]);
      continue;
    }
    const int b = i - 1;
    while (i < last) {
      ++i;
      if (kind[i] != kCurve) break;
    }
    if (kind[i] < kCorner || kind[i] > kTangent) --i;
    if (i != b + 3) {
      append(x[i], y[i]);
      continue;
    }
    const float x0 = x[b], y0 = y[b], x3 = x[b + 3], y3 = y[b + 3];
    const float x1 = 3.0f * x[b + 1], x2 = 3.0f * x[b + 2];
    const float y1 = 3.0f * y[b + 1], y2 = 3.0f * y[b + 2];
    float t = 0.0f;
    for (int k = 1; k <= 32; ++k) {
      t += 0.03125f;
      const float u = 1.0f - t;
      const float uu = u * u, tt = t * t;
      const float px = (u * x0 + t * x1) * uu + (t * x3 + u * x2) * tt;
      const float py = (u * y0 + t * y1) * uu + (t * y3 + u * y2) * tt;
      append(px, py);
    }
  }
}

// Publishes the character's arrays in Haspin's shared values, as every
// flattening does.
void Publish(ZKCharData* ch, const CharView& v) {
  pk = v.kinds;
  pfx = v.x;
  pfy = v.y;
  pbSelect = v.select;
  pCharHeader = ch->m_header;
}

template <typename Append>
void AddContour(ZKCharData* ch, int first, int last, DisplayParameter* p, Append append) {
  if (ch == nullptr || p == nullptr || p->counts == nullptr) return;
  if (p->polygons < 0 || p->polygons >= plindo::kDisplayMaxPolygons) return;
  GetTempForZK temp(ch);
  CharView v(ch);
  Publish(ch, v);
  iCountOfPoints = 0;
  if (first < 0 || last < first || last >= v.points) return;
  Flatten(first, last, v.kinds, v.x, v.y, append);
  auto* counts = static_cast<std::int32_t*>(GlobalLock(p->counts));
  if (counts == nullptr) return;
  counts[p->polygons++] = iCountOfPoints;
  GlobalUnlock(p->counts);
}

long TruncLogical(float v) {
  if (std::isnan(v)) return 0;
  const double d = std::trunc(static_cast<double>(v));
  return static_cast<long>(std::clamp(d, -double(plindo::kLogicalLimit), double(plindo::kLogicalLimit)));
}

// A filled buffer turned into logical points.
struct Polygons {
  std::vector<POINT> points;
  std::vector<int> counts;
};

template <typename Map>
Polygons ReadBuffer(DisplayParameter* p, Map map) {
  Polygons out;
  auto* pts = static_cast<float*>(GlobalLock(p->points));
  auto* counts = static_cast<std::int32_t*>(GlobalLock(p->counts));
  if (pts != nullptr && counts != nullptr) {
    int at = 0;
    for (int k = 0; k < p->polygons; ++k) {
      const int c = counts[k];
      if (c <= 0 || at + c > p->used) break;
      for (int i = 0; i < c; ++i) out.points.push_back(map(pts[2 * (at + i)], pts[2 * (at + i) + 1]));
      out.counts.push_back(c);
      at += c;
    }
  }
  if (pts) GlobalUnlock(p->points);
  if (counts) GlobalUnlock(p->counts);
  return out;
}

// Pen, brush, raster operation and fill mode for one drawing, restored on exit.
class DrawState {
 public:
  DrawState(CDC* dc, int penWidth, COLORREF penColor, bool ownPen, bool ownBrush, COLORREF brushColor, int rop,
            int fill)
      : dc_(dc) {
    if (ownPen) {
      pen_.CreatePen(PS_SOLID, penWidth, penColor);
      oldPen_ = dc->SelectObject(&pen_);
    }
    if (ownBrush) {
      brush_.CreateSolidBrush(brushColor);
      oldBrush_ = dc->SelectObject(&brush_);
    }
    if (rop != 0) oldRop_ = dc->SetROP2(rop);
    if (fill != 0) oldFill_ = dc->SetPolyFillMode(fill);
  }
  ~DrawState() {
    if (oldFill_ != 0) dc_->SetPolyFillMode(oldFill_);
    if (oldRop_ != 0) dc_->SetROP2(oldRop_);
    if (oldBrush_ != nullptr) dc_->SelectObject(oldBrush_);
    if (oldPen_ != nullptr) dc_->SelectObject(oldPen_);
  }

 private:
  CDC* dc_;
  CPen pen_;
  CBrush brush_;
  CPen* oldPen_ = nullptr;
  CBrush* oldBrush_ = nullptr;
  int oldRop_ = 0, oldFill_ = 0;
};

// The visible logical area of the context, grown by a margin: figures are
// cut to it before they are handed on, so that far-off coordinates of a
// broken character cost nothing and edges made by the cut stay out of sight.
struct Box {
  double l, t, r, b;
};

Box VisibleBox(CDC* dc) {
  CRect c;
  dc->GetClipBox(&c);
  c.NormalizeRect();
  const double m = std::max(4.0, (double(c.Width()) + c.Height()) / 32.0);
  return {c.left - m, c.top - m, c.right + m, c.bottom + m};
}

bool Inside(const Box& k, const POINT& p) { return p.x >= k.l && p.x <= k.r && p.y >= k.t && p.y <= k.b; }

// Sutherland-Hodgman: the polygon cut to the box (same fill inside it).
std::vector<POINT> CutPolygon(const POINT* pts, int n, const Box& k) {
  std::vector<std::array<double, 2>> poly;
  for (int i = 0; i < n; ++i) poly.push_back({double(pts[i].x), double(pts[i].y)});
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    auto in = [&](const std::array<double, 2>& q) {
      switch (edge) {
        case 0: return q[0] >= k.l;
        case 1: return q[0] <= k.r;
        case 2: return q[1] >= k.t;
        default: return q[1] <= k.b;
      }
    };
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
    std::vector<std::array<double, 2>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto& cur = poly[i];
      const auto& prev = poly[(i + poly.size() - 1) % poly.size()];
      if (in(cur)) {
        if (!in(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (in(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
    poly.swap(out);
  }
  std::vector<POINT> r;
  for (const auto& q : poly) r.push_back(POINT{int(std::lround(q[0])), int(std::lround(q[1]))});
  return r;
}

// Liang-Barsky on one segment.
bool CutSegment(double& x1, double& y1, double& x2, double& y2, const Box& k) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - k.l, k.r - x1, y1 - k.t, k.b - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x1, ay = y1;
  x1 = ax + t0 * dx, y1 = ay + t0 * dy, x2 = ax + t1 * dx, y2 = ay + t1 * dy;
  return true;
}

// The polyline cut into the pieces that lie in the box.
void CutPolyline(const POINT* pts, int n, const Box& k, std::vector<POINT>& outPts, std::vector<DWORD>& outCounts) {
  bool all = true;
  for (int i = 0; i < n; ++i) all = all && Inside(k, pts[i]);
  if (all) {
    outPts.insert(outPts.end(), pts, pts + n);
    outCounts.push_back(static_cast<DWORD>(n));
    return;
  }
  std::vector<POINT> run;
  auto flush = [&] {
    if (run.size() >= 2) {
      outPts.insert(outPts.end(), run.begin(), run.end());
      outCounts.push_back(static_cast<DWORD>(run.size()));
    }
    run.clear();
  };
  for (int i = 0; i + 1 < n; ++i) {
    double x1 = pts[i].x, y1 = pts[i].y, x2 = pts[i + 1].x, y2 = pts[i + 1].y;
    if (!CutSegment(x1, y1, x2, y2, k)) {
      flush();
      continue;
    }
    const POINT a{int(std::lround(x1)), int(std::lround(y1))}, b{int(std::lround(x2)), int(std::lround(y2))};
    if (run.empty() || run.back().x != a.x || run.back().y != a.y) {
      flush();
      run.push_back(a);
    }
    run.push_back(b);
    if (!Inside(k, pts[i + 1])) flush();
  }
  flush();
}

void Draw(CDC* dc, const Polygons& g, int mode, bool polylineEach) {
  if (g.counts.empty()) return;
  const Box k = VisibleBox(dc);
  if (mode == DisplayFill) {
    std::vector<POINT> pts;
    std::vector<int> counts;
    std::size_t at = 0;
    for (int c : g.counts) {
      std::vector<POINT> cut = CutPolygon(g.points.data() + at, c, k);
      at += static_cast<std::size_t>(c);
      if (cut.size() < 2) continue;
      pts.insert(pts.end(), cut.begin(), cut.end());
      counts.push_back(static_cast<int>(cut.size()));
    }
    if (!counts.empty()) dc->PolyPolygon(pts.data(), counts.data(), static_cast<int>(counts.size()));
  } else if (mode == DisplayOutline) {
    std::size_t at = 0;
    std::vector<POINT> pts;
    std::vector<DWORD> counts;
    for (int c : g.counts) {
      if (c == 1) {  // a one-point polygon: one point, as GDI draws it (nothing)
        at += 1;
        continue;
      }
      std::vector<POINT> p1;
      std::vector<DWORD> c1;
      CutPolyline(g.points.data() + at, c, k, p1, c1);
      at += static_cast<std::size_t>(c);
      if (polylineEach) {
        std::size_t q = 0;
        for (DWORD n : c1) dc->Polyline(p1.data() + q, static_cast<int>(n)), q += n;
      } else {
        pts.insert(pts.end(), p1.begin(), p1.end());
        counts.insert(counts.end(), c1.begin(), c1.end());
      }
    }
    if (!counts.empty()) dc->PolyPolyline(pts.data(), counts.data(), static_cast<int>(counts.size()));
  }
}

// Contours in level order; `minPoints` skips shorter ones.
std::vector<ContourRange> LevelOrder(const CharView& v, int minPoints) {
  std::vector<ContourRange> out;
  for (int level = 0; level < v.contourTotal; ++level)
    for (const ContourRange& c : v.contours)
      if (c.level == level && c.count >= minPoints) out.push_back(c);
  return out;
}

POINT LogicalPoint(float x, float y) {
  return POINT{static_cast<int>(TruncLogical(x)), static_cast<int>(TruncLogical(y))};
}

// The colour of a layer contour: black or white by level, the table colour,
// lightened by the raster grey.
COLORREF LayerColor(int level, unsigned colorRaster) {
  COLORREF c = (level % 2 == 0) ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const int ci = static_cast<int>(colorRaster >> 8), ri = static_cast<int>(colorRaster & 0xFF);
  if (ci > 0) c = RasterTableColor(pColTable, ci, c);
  if (ri > 0) {
    const int g = RasterTableIntensity(pRasterFile, ri);
    if (g >= 0) c = RasterLighten(c, g);
  }
  return c;
}

}  // namespace

// ---- exports: buffer -------------------------------------------------------

extern "C" {

void Lumrik_InitDisplayParameter(DisplayParameter* p) { plindo::InitDisplayBuffer(p); }
void Lumrik_FreeDisplayParameter(DisplayParameter* p) { plindo::FreeDisplayBuffer(p); }

}  // extern "C"

namespace {
void AppendDisplayPoint(float x, float y, DisplayParameter* p) { plindo::AppendDisplayBuffer(x, y, p); }

void FlattenContour(int* first, int* last, int*, int*, short* kinds, float* x, float* y, DisplayParameter* p) {
  Flatten(*first, *last, kinds, x, y, [p](float a, float b) { AppendDisplayPoint(a, b, p); });
}

// A buffer for one drawing call: zeroed, initialised, scales 1.
struct Buffer {
  Buffer() {
    Lumrik_InitDisplayParameter(&p);
    p.scaleX = p.scaleY = 1.0f;
  }
  ~Buffer() { Lumrik_FreeDisplayParameter(&p); }
  bool ok() const { return p.points != nullptr && p.counts != nullptr; }
  DisplayParameter p{};
};
}  // namespace

extern "C" {

void Lumrik_CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p) {
  if (ch == nullptr || p == nullptr) return;
  // FlattenContour reads the arrays that AddContour locks.
  AddContour(ch, first, last, p, [p](float x, float y) { AppendDisplayPoint(x, y, p); });
  (void)&FlattenContour;
}

namespace {
void ExportCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color, bool rop) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, rop ? 1 : 0, color, rop, true, color, rop ? R2_NOTXORPEN : R2_COPYPEN, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> order;
  {
    CharView v(ch);
    order = rop ? v.contours : LevelOrder(v, 1);
  }
  if (order.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  Buffer b;
  if (!b.ok()) return;
  for (const ContourRange& c : order)
    Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}
}  // namespace

void Lumrik_DisplayCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  ExportCharacter(dc, ch, mode, color, false);
}

void Lumrik_DisplayCharacterROP(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  ExportCharacter(dc, ch, mode, color, true);
}

void Lumrik_DisplayContour(CDC* dc, ZKCharData* ch, int contour, int mode, COLORREF brush, COLORREF pen) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, pen, true, true, brush, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  ContourRange c{};
  {
    CharView v(ch);
    const ContourRange* f = v.Find(contour);
    if (f == nullptr || f->count <= 0) return;
    c = *f;
  }
  Buffer b;
  if (!b.ok()) return;
  Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}

void Lumrik_DisplaySelContour(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 0, color, true, true, color, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> chosen;
  {
    CharView v(ch);
    for (const ContourRange& c : v.contours)
      if (c.count > 0 && v.HasSelected(c)) chosen.push_back(c);
  }
  if (chosen.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  Buffer b;
  if (!b.ok()) return;
  for (const ContourRange& c : chosen)
    Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}

}  // extern "C"

// ---- class members ---------------------------------------------------------

Lumrik::Lumrik() = default;
Lumrik::~Lumrik() = default;

int Lumrik::lgbbuc_(long* first, long* last, long*, long*, short* kinds, float* x, float* y, DisplayParameter* p) {
  if (first == nullptr || last == nullptr || kinds == nullptr || x == nullptr || y == nullptr) return 0;
  Flatten(static_cast<int>(*first), static_cast<int>(*last), kinds, x, y,
          [this, p](float a, float b) { lgelinBuffer(a, b, p); });
  return 0;
}

void Lumrik::CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p) {
  AddContour(ch, first, last, p, [this, p](float x, float y) { lgelinBuffer(x, y, p); });
}

int Lumrik::GetSectionIndex(ZKCharData* ch, int* first, int* last, int point) {
  if (ch == nullptr || first == nullptr || last == nullptr) return 1;
  CharView v(ch);
  pk = v.kinds;
  const int F = *first, L = *last, p = point;
  if (F < 0 || L >= v.points || F > L || p < F || p > L) return 1;
  // Kinds outside the contour read as "none of the tested kinds".
  auto kind = [&](int i) -> int { return (i >= F && i <= L) ? v.kinds[i] : 0; };
  int result = 1;
  int s = p, e = p;
  bool rulesOfKind = true;
  if (p == F) {
    if (kind(F + 1) == kCurve) e = F + 3;
    else if (kind(F + 1) == kTangent && kind(F + 2) == kCurve) e = F + 4;
    else e = F + 1;
    s = F;
    *first = s, *last = e;
  } else if (p == L) {
    if (kind(L - 1) == kCurve) s = L - 3;
    else if (kind(L - 1) == kTangent && kind(L - 2) == kCurve) s = L - 4;
    else s = L - 1;
    *first = s, *last = L;
    return 1;
  }
  if (!rulesOfKind) return result;
  const int k = kind(p);
  int ns = (p == F) ? *first : p, ne = (p == F) ? *last : p;
  if (k == kCurve) {
    const int km1 = kind(p - 1);
    if (km1 == kCurve) ns = p - 2;
    else if (km1 == kStart) ns = p - 1, result = 2;
    else if (km1 == kTangent) ns = kind(p - 2) == kCurve ? p - 4 : (kind(p - 2) == kTangent && kind(p - 3) == kCurve ? p - 5 : p - 1);
    else if (km1 == kCorner) ns = p - 1;
    else ns = p;
    const int kp1 = kind(p + 1);
    if (kp1 == kCurve) ne = p + 2;
    else if (p + 1 == L) ne = p + 1, result = 2;
    else if (kp1 == kTangent) {
      if (kind(p + 2) == kTangent && kind(p + 3) == kCurve) ne = p + 5;
      else if (kind(p + 2) == kTangent) ne = p + 1;
      else if (kind(p + 2) == kCurve) ne = p + 4;
      else ne = p + 2;
    } else if (kp1 == kCorner) ne = p + 1;
    else ne = p;
  } else if (k == kTangent) {
    ns = kind(p - 1) == kCurve ? p - 3 : (kind(p - 1) == kTangent && kind(p - 2) == kCurve ? p - 4 : p - 1);
    if (kind(p + 1) == kCurve) {
      ne = p + 3;
      if (p - 1 == F && kind(L - 2) == kCurve) result = 2;
    } else if (kind(p + 1) == kTangent && kind(p + 2) == kCurve) {
      ne = p + 4;
    } else {
      ne = p + 1;
      if (p + 1 == L && kind(F + 1) == kCurve) result = 2;
    }
  } else if (k == kCorner) {
    ns = kind(p - 1) == kCurve ? p - 3 : (kind(p - 1) == kTangent ? p - 4 : p - 1);
    ne = kind(p + 1) == kCurve ? p + 3 : (kind(p + 1) == kTangent ? p + 4 : p + 1);
  }
  // Keep the range inside the contour.
  *first = std::clamp(ns, F, L);
  *last = std::clamp(ne, F, L);
  return result;
}

namespace {
struct MemberMap {
  const DisplayRoutine* d;
  POINT operator()(float x, float y) const {
    return POINT{static_cast<int>(d->xPos(x)), static_cast<int>(d->yPos(y))};
  }
};
}  // namespace

void Lumrik::DisplayBECharacter(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 0, color, true, true, color, 0, WINDING);
  std::vector<ContourRange> all;
  std::vector<ContourRange> order;
  {
    CharView v(ch);
    all = v.contours;
    order = LevelOrder(v, 2);
  }
  if (mode == DisplayLayers) {
    int maxLevel = 0;
    for (const ContourRange& c : all) maxLevel = std::max(maxLevel, c.level);
    for (int level = 0; level <= maxLevel; ++level)
      for (const ContourRange& c : all) {
        if (c.level != level || c.count <= 0) continue;
        CBrush layer;
        layer.CreateSolidBrush(LayerColor(level, c.colorRaster));
        CBrush* old = dc->SelectObject(&layer);
        DisplayParameter p{};
        InitDisplayParameter(&p);
        p.scaleX = p.scaleY = 1.0f;
        CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
        Polygons g = ReadBuffer(&p, MemberMap{this});
        Draw(dc, g, DisplayFill, false);
        FreeDisplayParameter(&p);
        dc->SelectObject(old);
      }
    return;
  }
  if (mode != DisplayFill && mode != DisplayOutline) return;
  if (order.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const ContourRange& c : order)
    CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, true);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayCharacterROP(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, color, true, true, color, R2_NOTXORPEN, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> all;
  {
    CharView v(ch);
    all = v.contours;
  }
  if (all.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const ContourRange& c : all)
    if (c.count > 0) CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayBEContour(CDC* dc, ZKCharData* ch, int contour, DisplayMode mode, COLORREF brush, COLORREF pen) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 0, pen, true, true, brush, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  ContourRange c{};
  {
    CharView v(ch);
    const ContourRange* f = v.Find(contour);
    if (f == nullptr || f->count <= 0) return;
    c = *f;
  }
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayBESelContour(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, int whole) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, color, true, true, color, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  struct Piece { int first, last; };
  std::vector<Piece> pieces;
  {
    CharView v(ch);
    for (const ContourRange& c : v.contours) {
      if (c.count <= 0 || !v.HasSelected(c)) continue;
      const int F = c.first, E = c.first + c.count, L = E - 1;
      if (Molvar_IsContourSelected(ch, c.index) != 0 || mode != DisplayOutline || whole != 0) {
        pieces.push_back({F, L});
        continue;
      }
      int m = F;
      for (int o = F; o < E;) {
        if (!v.Selected(o)) {
          ++o;
          continue;
        }
        int t = F, u = L;
        const int r = GetSectionIndex(ch, &t, &u, o);
        if (t < m) t = m;
        m = u;
        pieces.push_back({t, u});
        if (r > 1) {
          if (o == F + 1) pieces.push_back({std::max(F, L - 3), L});
          else pieces.push_back({F, std::min(L, F + 3)});
        }
        if (u + 1 < E && u > o) o = u;
        else if (u + 1 < E) ++o;
        else break;
      }
    }
  }
  if (pieces.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const Piece& pc : pieces) CreateXYContourCoord(ch, pc.first, pc.last, pc.first, pc.last, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DrawBezierCurve(CDC* dc, float* x, float* y, int count) {
  if (count != 4) {
    MessageBox("error");
    return;
  }
  if (dc == nullptr || x == nullptr || y == nullptr) return;
  const short kinds[4] = {kTangent, kCurve, kCurve, kTangent};
  const float xs[4] = {x[0], x[1], x[2], x[3]}, ys[4] = {y[0], y[1], y[2], y[3]};
  Polygons g;
  Flatten(0, 3, kinds, xs, ys, [&](float a, float b) { g.points.push_back(MemberMap{this}(a, b)); });
  g.counts.push_back(static_cast<int>(g.points.size()));
  const int old = dc->SetROP2(R2_NOTXORPEN);
  Draw(dc, g, DisplayOutline, true);
  dc->SetROP2(old);
}
