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
using Box = plindo::ViewBox;

Box VisibleBox(CDC* dc) { return plindo::VisibleViewBox(dc); }

bool Inside(const Box& k, const POINT& p) { return p.x >= k.l && p.x <= k.r && p.y >= k.t && p.y <= k.b; }

// Sutherland-Hodgman: the polygon cut to the box (same fill inside it).
std::vector<POINT> CutPolygon(const POINT* pts, int n, const Box& k) {
  std::vector<std::array<double, 2>> poly;
  for (int i = 0; i < n; ++i) poly.push_back({double(pts[i].x), double(pts[i].y)});
  plindo::CutPolygonToBox(poly, k);
  std::vector<POINT> r;
  for (const auto& q : poly) r.push_back(POINT{int(std::lround(q[0])), int(std::lround(q[1]))});
  return r;
}

// Liang-Barsky on one segment.
bool CutSegment(double& x1, double& y1, double& x2, double& y2, const Box& k) {
  double t0 = 0, t1 = 1;
  if (!plindo::ClipSegmentToBox(x1, y1, x2, y2, k, &t0, &t1)) return false;
  const double ax = x1, ay = y1, dx = x2 - x1, dy = y2 - y1;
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
// Levels 0 up to the contour count (claimed, which may be far larger than
// the table): by the levels present, so a claimed count costs nothing.
std::vector<ContourRange> LevelOrder(const CharView& v, int minPoints) {
  std::vector<ContourRange> out;
  for (const ContourRange& c : v.contours)
    if (c.level >= 0 && c.level < v.contourTotal && c.count >= minPoints) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const ContourRange& a, const ContourRange& b) { return a.level < b.level; });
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
    // Levels 0 up to the largest, each after the ones below, contours of a
    // level in table order: by the levels present.
    std::vector<ContourRange> layers;
    for (const ContourRange& c : all)
      if (c.level >= 0 && c.count > 0) layers.push_back(c);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const ContourRange& a, const ContourRange& b) { return a.level < b.level; });
    for (const ContourRange& c : layers) {
        CBrush layer;
        layer.CreateSolidBrush(LayerColor(c.level, c.colorRaster));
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

// ---- cell drawing ----------------------------------------------------------

namespace {

// The character as one point array and one polygon per contour, for the
// cell drawings. `place` gives a point's logical position (or false to keep
// the zero-filled origin).
template <typename Place>
Polygons CellPolygons(const CharView& v, Place place) {
  Polygons g;
  g.points.assign(static_cast<std::size_t>(v.points), POINT{0, 0});
  std::size_t at = 0;
  for (const ContourRange& c : v.contours) {
    for (int i = c.first; i < c.first + c.count; ++i) place(c, i, g.points[static_cast<std::size_t>(i)]);
    if (c.count > 0) g.counts.push_back(c.count);
    at += static_cast<std::size_t>(c.count);
  }
  g.points.resize(at);
  return g;
}

float HalfWidth(ZKCharData* ch) {
  return std::trunc((float(ch->SignedWord(ZKCharData::kXMax)) - float(ch->SignedWord(ZKCharData::kXMin))) / 2.0f);
}

void PublishCell(ZKCharData* ch, const CharView& v, bool kinds) {
  pfx = v.x;
  pfy = v.y;
  if (kinds) pk = v.kinds;
  pCharHeader = ch->m_header;
}

// The member's cell drawing (the export's is in lumrik_cells.cpp): points
// as stored, each stored as trunc(w/2 - trunc((XMax - XMin)/2) + x).
void OrgBeChar(CDC* dc, ZKCharData* ch, int mode, COLORREF color, long boxWidth) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, color, true, true, color, 0, 0);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  CharView v(ch);
  PublishCell(ch, v, false);
  const float shift = static_cast<float>(boxWidth) / 2.0f - HalfWidth(ch);
  Polygons g = CellPolygons(v, [&](const ContourRange&, int i, POINT& out) { out = LogicalPoint(shift + v.x[i], v.y[i]); });
  Draw(dc, g, mode, false);
}

void OrgBeCharSelected(CDC* dc, ZKCharData* ch, int mode, COLORREF color, int penWidth, bool exported) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, penWidth, color, true, true, color, 0, 0);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  CharView v(ch);
  PublishCell(ch, v, exported);
  std::vector<bool> chosen;
  for (const ContourRange& c : v.contours) chosen.push_back(v.HasSelected(c));
  std::size_t k = 0;
  const ContourRange* last = nullptr;
  Polygons g = CellPolygons(v, [&](const ContourRange& c, int i, POINT& out) {
    if (&c != last) {
      if (last != nullptr) ++k;
      last = &c;
    }
    if (chosen[k]) out = LogicalPoint(v.x[i], v.y[i]);
  });
  Draw(dc, g, mode, false);
}

}  // namespace

extern "C" {

// Lumrik_DisplayOrgBeChar: lumrik_cells.cpp.

void Lumrik_DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  OrgBeCharSelected(dc, ch, mode, color, 0, true);
}

}  // extern "C"

void Lumrik::DisplayOrgBeChar(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, long boxWidth) {
  OrgBeChar(dc, ch, mode, color, boxWidth);
}

void Lumrik::DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  OrgBeCharSelected(dc, ch, mode, color, 1, false);
}

// ---- point marks: exports --------------------------------------------------

namespace {

void StoreMarkColours(COLORREF start, COLORREF corner, COLORREF curve, COLORREF tangent) {
  colStartColor = start;
  colCornerColor = corner;
  colCurveColor = curve;
  colTangentColor = tangent;
}

// W and V: the widths of the context's window and viewport extents.
struct Extents {
  float w = 1.0f, v = 1.0f;
};

Extents ExtentsOf(CDC* dc) {
  const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
  Extents e;
  if (w.cx != 0 && v.cx != 0) {
    e.w = static_cast<float>(std::abs(w.cx));
    e.v = static_cast<float>(std::abs(v.cx));
  }
  return e;
}

// Device pixels per millimetre of a printing context (HORZRES / HORZSIZE).
float PixelsPerMillimetre(CDC* dc) {
  const int size = dc->GetDeviceCaps(HORZSIZE);
  return size > 0 ? static_cast<float>(dc->GetDeviceCaps(HORZRES)) / static_cast<float>(size) : 1.0f;
}

// Saves pen, brush, raster operation and background mode; restores them.
class SavedDc {
 public:
  explicit SavedDc(CDC* dc) : dc_(dc), level_(dc->SaveDC()) {}
  ~SavedDc() { dc_->RestoreDC(level_); }

 private:
  CDC* dc_;
  int level_;
};

// A figure is drawn only when its box meets the visible area.
bool Visible(CDC* dc, long l, long t, long r, long b) {
  const Box k = VisibleBox(dc);
  return std::max(l, r) >= k.l && std::min(l, r) <= k.r && std::max(t, b) >= k.t && std::min(t, b) <= k.b;
}

void CutLine(CDC* dc, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const Box k = VisibleBox(dc);
  if (!CutSegment(x1, y1, x2, y2, k)) return;
  dc->MoveTo(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
  dc->LineTo(static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
}

void Rect(CDC* dc, long l, long t, long r, long b) {
  if (Visible(dc, l, t, r, b)) dc->Rectangle(int(l), int(t), int(r), int(b));
}

void Oval(CDC* dc, long l, long t, long r, long b) {
  if (Visible(dc, l, t, r, b)) dc->Ellipse(int(l), int(t), int(r), int(b));
}

// The direction of a start mark: towards the next point, or the one after
// when the next lies on the start; false when the contour gives none.
bool StartDirection(const CharView& v, int i, int last, float length, float& dx, float& dy) {
  if (i + 1 > last) return false;
  double ddx = double(v.x[i + 1]) - v.x[i], ddy = double(v.y[i + 1]) - v.y[i];
  if (ddx == 0 && ddy == 0) {
    if (i + 2 > last) return false;
    ddx = double(v.x[i + 2]) - v.x[i];
    ddy = double(v.y[i + 2]) - v.y[i];
  }
  const double d = std::hypot(ddx, ddy);
  if (!(d > 0) || !std::isfinite(d)) return false;
  dx = static_cast<float>(ddx / d * length);
  dy = static_cast<float>(ddy / d * length);
  return true;
}

// The anchor a control point's line goes to: the next point for the second
// control point of a section, else the previous; -1 when outside the contour.
int ControlAnchor(const CharView& v, int i, int first, int last) {
  if (i - 1 >= first && v.kinds[i - 1] == kCurve) return i + 1 <= last ? i + 1 : -1;
  return i - 1 >= first ? i - 1 : -1;
}

void ExportContourMarks(CDC* dc, ZKCharData* ch, const CharView& v, const ContourRange& c, COLORREF colors[4],
                        float mm) {
  const Extents e = ExtentsOf(dc);
  float s = e.w * 2.5f / e.v + 0.5f;
  float t = e.w * 3.0f / e.v + 0.5f;
  if (s == 0.0f) s = 1.0f;
  if (dc->IsPrinting()) {
    s = e.w * PixelsPerMillimetre(dc) * 0.5f / e.v * mm;
    t = s + 0.5f;
  }
  CPen pens[4], red;
  CBrush brushes[4];
  for (int k = 0; k < 4; ++k) {
    pens[k].CreatePen(PS_SOLID, 0, colors[k]);
    brushes[k].CreateSolidBrush(colors[k]);
  }
  red.CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  CBrush* const own = dc->SelectObject(&brushes[0]);
  dc->SelectObject(own);
  (void)ch;
  const int F = c.first, L = c.first + c.count - 1;
  for (int i = F; i <= L; ++i) {
    const float x = v.x[i], y = v.y[i];
    const long sl = TruncLogical(x - s), st = TruncLogical(y - s), sr = TruncLogical(x + s), sb = TruncLogical(y + s);
    switch (v.kinds[i]) {
      case kStart: {
        dc->SelectObject(&pens[0]);
        dc->SelectObject(&brushes[0]);
        float dx = 0, dy = 0;
        if (!StartDirection(v, i, L, 3.0f * s, dx, dy)) break;
        const double px = double(TruncLogical(x)), py = double(TruncLogical(y));
        const double ax = double(TruncLogical(x + 2 * dy + dx)), ay = double(TruncLogical(y - 2 * dx + dy));
        const double bx = double(TruncLogical(x + 2 * dy + 2 * dx)), by = double(TruncLogical(y - 2 * dx + 2 * dy));
        CutLine(dc, px, py, ax, ay);
        CutLine(dc, ax, ay, bx, by);
        break;
      }
      case kCorner:
        dc->SelectObject(&pens[1]);
        dc->SelectObject(&brushes[1]);
        Rect(dc, sl, st, sr, sb);
        break;
      case kCurve: {
        dc->SelectObject(&pens[2]);
        dc->SelectObject(&brushes[2]);
        Oval(dc, sl, st, sr, sb);
        const int a = ControlAnchor(v, i, F, L);
        if (a >= 0) {
          dc->SelectObject(&red);
          CutLine(dc, double(TruncLogical(x)), double(TruncLogical(y)), double(TruncLogical(v.x[a])),
                  double(TruncLogical(v.y[a])));
        }
        break;
      }
      case kTangent:
        dc->SelectObject(&pens[3]);
        dc->SelectObject(own);
        Oval(dc, TruncLogical(x - t), TruncLogical(y - t), TruncLogical(x + t), TruncLogical(y + t));
        break;
      default:
        break;
    }
  }
}

// The half side of a selection square: 3 device pixels in logical units.
long SquareHalf(CDC* dc, float pixels = 3.0f) {
  const Extents e = ExtentsOf(dc);
  return static_cast<long>(e.w * pixels / e.v + 0.5f);
}

// Squares in a colour for one drawing, restored on exit. Selection marks
// (NOT-XOR) are 9 pixels wide and ringed 2 pixels out by an inverting frame,
// so that a selected point shows in any colour on any background; drawn
// twice they are gone.
class Squares {
 public:
  Squares(CDC* dc, COLORREF color, bool notXor)
      : dc_(dc), saved_(dc), h_(SquareHalf(dc, notXor ? 4.0f : 3.0f)), ring_(notXor ? SquareHalf(dc, 6.0f) : 0) {
    pen_.CreatePen(PS_SOLID, 1, color);
    ringPen_.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    brush_.CreateSolidBrush(color);
    dc->SelectObject(&pen_);
    dc->SelectObject(&brush_);
    if (notXor) dc->SetROP2(R2_NOTXORPEN);
  }
  void Mark(float x, float y) {
    const long X = TruncLogical(x), Y = TruncLogical(y);
    Rect(dc_, X - h_, Y - h_, X + h_, Y + h_);
    if (ring_ > h_) {
      const int saved = dc_->SaveDC();
      dc_->SelectObject(&ringPen_);
      dc_->SelectStockObject(NULL_BRUSH);
      Rect(dc_, X - ring_, Y - ring_, X + ring_, Y + ring_);
      dc_->RestoreDC(saved);
    }
  }

 private:
  CDC* dc_;
  SavedDc saved_;
  long h_, ring_;
  CPen pen_, ringPen_;
  CBrush brush_;
};

}  // namespace

extern "C" {

void Lumrik_ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner,
                               COLORREF curve, COLORREF tangent, int, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  GetTempForZK temp(ch);
  CharView v(ch);
  Publish(ch, v);
  const ContourRange* c = v.Find(contour);
  if (c == nullptr || c->count <= 0) return;
  SavedDc saved(dc);
  COLORREF colors[4] = {start, corner, curve, tangent};
  ExportContourMarks(dc, ch, v, *c, colors, mm);
}

void Lumrik_ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                            COLORREF tangent, int size, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    contours = static_cast<int>(v.contours.size());
  }
  for (int k = 0; k < contours; ++k) Lumrik_ShowBeContourMarks(dc, ch, k, start, corner, curve, tangent, size, mm);
}

void Lumrik_ImproverMarks(CDC* dc, float x, float y, int shape, int filled, int half, COLORREF color) {
  if (dc == nullptr) return;
  SavedDc saved(dc);
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  dc->SelectObject(&pen);
  dc->SetBkMode(TRANSPARENT);
  dc->SetROP2(R2_NOTXORPEN);
  CBrush brush;
  if (filled != 0) {
    brush.CreateSolidBrush(color);
    dc->SelectObject(&brush);
  }
  const float h = static_cast<float>(half);
  const long l = TruncLogical(x - h), t = TruncLogical(y + h), r = TruncLogical(x + h), b = TruncLogical(y - h);
  if (shape == 0) Oval(dc, l, t, r, b);
  else if (shape == 1) Rect(dc, l, t, r, b);
}

void Lumrik_DrawSelectedPoint(CDC* dc, ZKCharData* ch, int point, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  if (point < 0 || point >= v.points) return;
  Squares sq(dc, color, true);
  sq.Mark(v.x[point], v.y[point]);
}

void Lumrik_DrawSelectedContour(CDC* dc, ZKCharData* ch, int contour, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  const ContourRange* c = v.Find(contour);
  if (c == nullptr || c->count <= 0) return;
  Squares sq(dc, color, true);
  // The contour's last point (its closing copy) is never marked.
  for (int i = c->first; i < c->first + c->count - 1; ++i)
    if (i < v.selectCount && v.select[i] != 0) sq.Mark(v.x[i], v.y[i]);
}

void Lumrik_DrawSelectedChar(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    contours = static_cast<int>(v.contours.size());
  }
  for (int k = 0; k < contours; ++k) Lumrik_DrawSelectedContour(dc, ch, k, color);
}

void Lumrik_DrawPointsSelected(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  Squares sq(dc, color, true);
  for (int i = 0; i < v.selectCount; ++i)
    if (v.select[i] != 0) sq.Mark(v.x[i], v.y[i]);
}

void Lumrik_DrawSelectedPoints(CDC* dc, ZKCharData* ch, int from, int to, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  int contour = -1;
  if (Molvar_FindContour(ch, from, &contour) == 0) return;
  const int S = Molvar_FindStartPoint(ch, contour), E = Molvar_FindEndPoint(ch, contour);
  CharView v(ch);
  if (S < 0 || E < S || E >= v.points) return;
  const int lo = std::min(from, to), hi = std::max(from, to);
  Squares sq(dc, color, true);
  auto mark = [&](int a, int b) {
    for (int i = std::max(a, 0); i <= b && i < v.points; ++i) sq.Mark(v.x[i], v.y[i]);
  };
  if (to > from) {
    mark(lo, hi);
  } else {
    mark(S, lo);
    mark(hi, E);
    mark(S, S);
  }
}

void Lumrik_DisplayOverlapPoints(CDC* dc, ZKCharData*, HGLOBAL hx, HGLOBAL hy, int count, COLORREF color) {
  if (dc == nullptr || hx == nullptr || hy == nullptr || count <= 0) return;
  HandleClass lx(hx, 1), ly(hy, 1);
  auto* x = static_cast<float*>(lx.Lock());
  auto* y = static_cast<float*>(ly.Lock());
  if (x == nullptr || y == nullptr) return;
  const std::size_t n = std::min({static_cast<std::size_t>(count), GlobalSize(hx) / 4, GlobalSize(hy) / 4});
  Squares sq(dc, color, false);
  for (std::size_t i = 0; i < n; ++i) sq.Mark(x[i], y[i]);
}

}  // extern "C"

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

// ---- point marks: class members --------------------------------------------

void Lumrik::DrawMarksOnDevice(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                               COLORREF tangent, int first, int last, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  SavedDc saved(dc);
  const COLORREF colors[4] = {start, corner, curve, tangent};
  CPen pens[4], control;
  CBrush brushes[4];
  for (int k = 0; k < 4; ++k) {
    pens[k].CreatePen(PS_SOLID, 0, colors[k]);
    brushes[k].CreateSolidBrush(colors[k]);
  }
  control.CreatePen(PS_SOLID, 0, start);
  CBrush* const own = dc->SelectObject(&brushes[0]);
  dc->SelectObject(own);
  float s = GetScreenPixelToLog(dc, 2);
  if (s == 0.0f) s = 1.0f;
  const bool printing = dc->IsPrinting();
  if (printing) {
    // The millimetre size in logical units, then in font units.
    const Extents e = ExtentsOf(dc);
    const float logical = std::trunc(mm * PixelsPerMillimetre(dc) * e.w / e.v + 0.5f);
    s = logical * 1000.0f / static_cast<float>(WorkingZoom());
  }
  CharView v(ch);
  pk = v.kinds;
  pfx = v.x;
  pfy = v.y;
  if (last <= 0) return;
  // Only the points of one contour: its neighbours are read inside it.
  for (int i = std::max(first, 0); i <= last && i < v.points; ++i) {
    const ContourRange* c = nullptr;
    for (const ContourRange& r : v.contours)
      if (i >= r.first && i < r.first + r.count) c = &r;
    if (c == nullptr) continue;
    const int F = c->first, L = c->first + c->count - 1;
    const float x = v.x[i], y = v.y[i];
    auto mark = [&](short kind) {
      if (!printing) {
        DrawBEMarks(dc, x, y, kind);
        return;
      }
      if (kind == kCorner) DrawClipRect(dc, x - s, y - s, x + s, y + s);
      else DrawClipEllipse(dc, x - s, y - s, x + s, y + s);
    };
    switch (v.kinds[i]) {
      case kStart: {
        dc->SelectObject(&pens[0]);
        dc->SelectObject(&brushes[0]);
        float dx = 0, dy = 0;
        if (!StartDirection(v, i, L, 3.0f * s, dx, dy)) break;
        const float ax = x + dx + 2 * dy, ay = y + dy - 2 * dx;
        DrawClipLine(dc, x, y, ax, ay);
        DrawClipLine(dc, ax, ay, x + 2 * dx + 2 * dy, y + 2 * dy - 2 * dx);
        break;
      }
      case kCorner:
        dc->SelectObject(&pens[1]);
        dc->SelectObject(&brushes[1]);
        mark(kCorner);
        break;
      case kCurve: {
        const int a = ControlAnchor(v, i, F, L);
        if (a >= 0) {
          dc->SelectObject(&control);
          DrawClipLine(dc, x, y, v.x[a], v.y[a]);
        }
        dc->SelectObject(&pens[2]);
        dc->SelectObject(&brushes[2]);
        mark(kCurve);
        break;
      }
      case kTangent:
        dc->SelectObject(&pens[3]);
        dc->SelectObject(own);  // the context's own brush
        mark(kTangent);
        break;
      default:
        break;
    }
  }
}

void Lumrik::ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner,
                                COLORREF curve, COLORREF tangent, int, float mm, int whole) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  GetTempForZK temp(ch);
  struct Range {
    int first, last;
  };
  std::vector<Range> ranges;
  {
    CharView v(ch);
    Publish(ch, v);
    const ContourRange* c = v.Find(contour);
    if (c == nullptr || c->count <= 0) return;
    const int F = c->first, L = c->first + c->count - 1;
    const bool some = v.select != nullptr && L <= v.selectCount && HasSelectedPointInContur(v.select, F, L) != 0;
    if (whole != 0 || !some || Molvar_IsContourSelected(ch, contour) != 0) {
      ranges.push_back({F, L});
    } else {
      int m = F;
      for (int o = F; o <= L;) {
        if (!v.Selected(o)) {
          ++o;
          continue;
        }
        int t = F, u = L;
        const int r = GetSectionIndex(ch, &t, &u, o);
        if (t < m) t = m;
        m = u;
        ranges.push_back({t, u});
        if (r > 1) {
          if (o == F + 1) ranges.push_back({std::max(F, L - 3), L});
          else ranges.push_back({F, std::min(L, F + 3)});
        }
        // A selected end of the range gets its own sections next.
        const int next = (u + 1 < L) ? u : u + 1;
        o = next > o ? next : o + 1;
      }
    }
  }
  for (const Range& r : ranges) {
    // DrawMarksOnDevice draws nothing for a range ending at index 0.
    DrawMarksOnDevice(dc, ch, start, corner, curve, tangent, r.first, r.last, mm);
  }
}

void Lumrik::ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                             COLORREF tangent, int size, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    contours = static_cast<int>(v.contours.size());
  }
  for (int k = 0; k < contours; ++k) ShowBeContourMarks(dc, ch, k, start, corner, curve, tangent, size, mm, 1);
}

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0), kSelGrey = RGB(192, 192, 192), kDigPoint = RGB(0, 255, 192);
}  // namespace

// One single mark: pen, brush (null: the context's) and raster operation
// (0: the context's) for its figure, all restored afterwards.
template <typename Figure>
static void SingleMark(CDC* dc, const COLORREF* pen, const COLORREF* brush, int rop, Figure figure) {
  if (dc == nullptr) return;
  SavedDc saved(dc);
  CPen p;
  CBrush b;
  if (pen != nullptr) {
    p.CreatePen(PS_SOLID, 0, *pen);
    dc->SelectObject(&p);
  }
  if (brush != nullptr) {
    b.CreateSolidBrush(*brush);
    dc->SelectObject(&b);
  }
  if (rop != 0) dc->SetROP2(rop);
  figure();
}

void Lumrik::DrawBEStartDigitizerMark(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, 0, [&] {
    const float r = GetScreenPixelToLog(dc, 4);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
    DrawClipLine(dc, x - r, y - r, x + r, y + r);
    DrawClipLine(dc, x - r, y + r, x + r, y - r);
  });
}

void Lumrik::DrawCurSelPoint(CDC* dc, float x, float y) {
  SingleMark(dc, &kSelGrey, &kSelGrey, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 6);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawCurrentDigPoint(CDC* dc, float x, float y) {
  SingleMark(dc, &kDigPoint, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 5);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBECorner(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 2);
    DrawClipRect(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBETangent(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 4);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBECurve(CDC* dc, float x, float y) {
  SingleMark(dc, nullptr, nullptr, 0, [&] {
    const float r = GetScreenPixelToLog(dc, 2);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}
