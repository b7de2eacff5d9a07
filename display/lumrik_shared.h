// Inside Lumrik (lumrik*.cpp): the character view, the flattening of
// contours, polygon buffers, clipping to the visible box and the drawing
// state that every drawing layer uses. Not for the library's users.
#pragma once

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

namespace orl::lumrik {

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
inline void Flatten(int first, int last, const short* kind, const float* x, const float* y, Append append) {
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
inline void Publish(ZKCharData* ch, const CharView& v) {
  pk = v.kinds;
  pfx = v.x;
  pfy = v.y;
  pbSelect = v.select;
  pCharHeader = ch->m_header;
}

template <typename Append>
inline void AddContour(ZKCharData* ch, int first, int last, DisplayParameter* p, Append append) {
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

inline long TruncLogical(float v) {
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
inline Polygons ReadBuffer(DisplayParameter* p, Map map) {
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

inline Box VisibleBox(CDC* dc) { return plindo::VisibleViewBox(dc); }

inline bool Inside(const Box& k, const POINT& p) { return p.x >= k.l && p.x <= k.r && p.y >= k.t && p.y <= k.b; }

// Sutherland-Hodgman: the polygon cut to the box (same fill inside it).
inline std::vector<POINT> CutPolygon(const POINT* pts, int n, const Box& k) {
  std::vector<std::array<double, 2>> poly;
  for (int i = 0; i < n; ++i) poly.push_back({double(pts[i].x), double(pts[i].y)});
  plindo::CutPolygonToBox(poly, k);
  std::vector<POINT> r;
  for (const auto& q : poly) r.push_back(POINT{int(std::lround(q[0])), int(std::lround(q[1]))});
  return r;
}

// Liang-Barsky on one segment.
inline bool CutSegment(double& x1, double& y1, double& x2, double& y2, const Box& k) {
  double t0 = 0, t1 = 1;
  if (!plindo::ClipSegmentToBox(x1, y1, x2, y2, k, &t0, &t1)) return false;
  const double ax = x1, ay = y1, dx = x2 - x1, dy = y2 - y1;
  x1 = ax + t0 * dx, y1 = ay + t0 * dy, x2 = ax + t1 * dx, y2 = ay + t1 * dy;
  return true;
}

// The polyline cut into the pieces that lie in the box.
inline void CutPolyline(const POINT* pts, int n, const Box& k, std::vector<POINT>& outPts, std::vector<DWORD>& outCounts) {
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

inline void Draw(CDC* dc, const Polygons& g, int mode, bool polylineEach) {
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

// The sections of the contour points F..L that hold its selected points,
// as the drawing of a partly selected contour takes them: at each selected
// point the section GetSectionIndex finds there (begun no earlier than the
// last one ended), and where it joins the last point to the first, the
// first or the last few points as well. The walk goes on from the
// section's end. `last_end_apart`: a section that ends one point before L
// moves the walk to L itself, so a selected L gets its own sections next.
template <class Add>
inline void SelectedSections(Lumrik& lumrik, ZKCharData* ch, const CharView& v, int F, int L,
                             bool last_end_apart, Add add) {
  int m = F;
  for (int o = F; o <= L;) {
    if (!v.Selected(o)) {
      ++o;
      continue;
    }
    int t = F, u = L;
    const int r = lumrik.GetSectionIndex(ch, &t, &u, o);
    if (t < m) t = m;
    m = u;
    add(t, u);
    if (r > 1) {
      if (o == F + 1) add(std::max(F, L - 3), L);
      else add(F, std::min(L, F + 3));
    }
    if (u >= L) break;
    const int next = last_end_apart && u + 1 == L ? L : u;
    o = next > o ? next : o + 1;
  }
}

// Contours in level order; `minPoints` skips shorter ones.
// Levels 0 up to the contour count (claimed, which may be far larger than
// the table): by the levels present, so a claimed count costs nothing.
inline std::vector<ContourRange> LevelOrder(const CharView& v, int minPoints) {
  std::vector<ContourRange> out;
  for (const ContourRange& c : v.contours)
    if (c.level >= 0 && c.level < v.contourTotal && c.count >= minPoints) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const ContourRange& a, const ContourRange& b) { return a.level < b.level; });
  return out;
}

inline POINT LogicalPoint(float x, float y) {
  return POINT{static_cast<int>(TruncLogical(x)), static_cast<int>(TruncLogical(y))};
}

// The colour of a layer contour: black or white by level, the table colour,
// lightened by the raster grey.
inline COLORREF LayerColor(int level, unsigned colorRaster) {
  COLORREF c = (level % 2 == 0) ? RGB(0, 0, 0) : RGB(255, 255, 255);
  const int ci = static_cast<int>(colorRaster >> 8), ri = static_cast<int>(colorRaster & 0xFF);
  if (ci > 0) c = RasterTableColor(pColTable, ci, c);
  if (ri > 0) {
    const int g = RasterTableIntensity(pRasterFile, ri);
    if (g >= 0) c = RasterLighten(c, g);
  }
  return c;
}

// W and V: the widths of the context's window and viewport extents.
struct Extents {
  float w = 1.0f, v = 1.0f;
};

inline Extents ExtentsOf(CDC* dc) {
  const CSize w = dc->GetWindowExt(), v = dc->GetViewportExt();
  Extents e;
  if (w.cx != 0 && v.cx != 0) {
    e.w = static_cast<float>(std::abs(w.cx));
    e.v = static_cast<float>(std::abs(v.cx));
  }
  return e;
}

inline void CutLine(CDC* dc, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const Box k = VisibleBox(dc);
  if (!CutSegment(x1, y1, x2, y2, k)) return;
  dc->MoveTo(static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)));
  dc->LineTo(static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)));
}

}  // namespace orl::lumrik
