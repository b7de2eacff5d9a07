// Contour nesting on dense polygons that follow the curves, and the order
// in which every contour is followed by the contours directly inside it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outlinedlls/sarvil/engine.h"

namespace orl::sarvil {

namespace {

// A polygon of contours: points and the (1-based, inclusive) ends.
struct Dense {
  std::vector<float> x, y;
  std::vector<int> first, last;
};

// bezier_point's weights of the four points at t = j / 32, j = 1..32,
// computed once by its float operations.
struct FlattenWeights {
  float a[33], b[33], c[33], d[33];
  FlattenWeights() {
    for (int j = 1; j <= 32; ++j) {
      const float t = j / 32.0f, s = 1.0f - t;
      a[j] = s * s * s, b[j] = 3.0f * t * s * s, c[j] = 3.0f * t * t * s, d[j] = t * t * t;
    }
  }
};

// Flattens points first..last (1-based) at the given scale: every cubic
// becomes 32 points (bezier_point's, its weights from the table);
// false when more than kDensePoints come out.
bool flatten_bezier_contours(const std::int16_t* codes, const float* x, const float* y, int first, int last,
                             float scale, Dense& out) {
  int begin = -1;
  auto close = [&] {
    if (begin >= 0 && static_cast<int>(out.x.size()) > begin) {
      out.first.push_back(begin + 1);
      out.last.push_back(static_cast<int>(out.x.size()));
    }
  };
  auto add = [&](float px, float py) {
    out.x.push_back(px * scale);
    out.y.push_back(py * scale);
    return out.x.size() <= static_cast<size_t>(kDensePoints);
  };
  for (int k = first; k <= last; ++k) {
    const std::int16_t c = E(codes, k);
    if (c == 12 || k == first) {
      close();
      begin = static_cast<int>(out.x.size());
      if (!add(E(x, k), E(y, k))) return false;
      continue;
    }
    if (c == 14) {
      int e = k;
      while (e <= last && E(codes, e) == 14) ++e;
      const int run = e - k;
      if (run == 2 && e <= last && (E(codes, e) == 13 || E(codes, e) == 15)) {
        static const FlattenWeights w;
        const float x0 = E(x, k - 1), x1 = E(x, k), x2 = E(x, k + 1), x3 = E(x, e);
        const float y0 = E(y, k - 1), y1 = E(y, k), y2 = E(y, k + 1), y3 = E(y, e);
        for (int j = 1; j <= 32; ++j) {
          const float px = w.a[j] * x0 + w.b[j] * x1 + w.c[j] * x2 + w.d[j] * x3;
          const float py = w.a[j] * y0 + w.b[j] * y1 + w.c[j] * y2 + w.d[j] * y3;
          if (!add(px, py)) return false;
        }
        k = e;
        continue;
      }
      // Another run: only its last point (the anchor after it, or its own
      // last point before a contour start).
      if (e <= last && E(codes, e) != 12) {
        if (!add(E(x, e), E(y, e))) return false;
        k = e;
      } else {
        if (!add(E(x, e - 1), E(y, e - 1))) return false;
        k = e - 1;
      }
      continue;
    }
    if (!add(E(x, k), E(y, k))) return false;
  }
  close();
  return true;
}

// The flattened polygon with every edge cut into steps of at most one unit
// of the scaled space, in the flattened polygon's units brought back by the
// scale. Only a few of the dense points are ever looked at (the samples of
// the nesting, the boxes, the ends), so each edge keeps its number of steps
// and a point is made when asked for, with the same arithmetic as when all
// were made.
class DensePolygon {
 public:
  // False when an edge has no finite length or more than kDensePoints
  // points would come out.
  bool build(const Dense& flat, float scale) { return extend(flat, scale, 0); }
  // build, with the first `keep` contours as the last build made them (the
  // same flattened contours at the same scale).
  bool extend(const Dense& flat, float scale, size_t keep) {
    flat_ = &flat, scale_ = scale;
    const size_t n = flat.first.size();
    keep = std::min({keep, n, count_.size()});
    const size_t total_kept = keep > 0 ? before_[keep - 1] + count_[keep - 1] : 0;
    ends_.resize(keep > 0 ? edge0_[keep] : 0);
    count_.resize(n), edge0_.resize(n + 1), closing_.resize(n), before_.resize(n);
    size_t total = total_kept;
    for (size_t c = keep; c < n; ++c) {
      const int f = flat.first[c], l = flat.last[c];
      before_[c] = total;
      edge0_[c] = static_cast<int>(ends_.size());
      size_t local = 1;
      ++total;
      for (int e = f; e < l; ++e) {
        const float ax = flat.x[e - 1], ay = flat.y[e - 1], bx = flat.x[e], by = flat.y[e];
        const float len = std::hypot(bx - ax, by - ay);
        if (!std::isfinite(len)) return false;
        const long m = static_cast<long>(std::floor(len)) + 1;
        if (total + m > static_cast<size_t>(kDensePoints)) return false;
        total += m, local += m;
        ends_.push_back(static_cast<int>(local - 1));
      }
      closing_[c] = flat.x[f - 1] == flat.x[l - 1] && flat.y[f - 1] == flat.y[l - 1];
      if (closing_[c]) ++total, ++local;
      count_[c] = static_cast<int>(local);
    }
    edge0_[n] = static_cast<int>(ends_.size());
    total_ = total;
    return true;
  }

  size_t contours() const { return count_.size(); }
  size_t total() const { return total_; }
  // Number of points of contour c.
  int count(size_t c) const { return count_[c]; }

  // Point q (0-based) of contour c.
  void point(size_t c, int q, float& px, float& py) const {
    int from = 0;
    point(c, q, px, py, from);
  }
  // The same for points asked for in increasing order: `from` (0 at first)
  // is where the search for the point's edge starts.
  void point(size_t c, int q, float& px, float& py, int& from) const {
    const Dense& in = *flat_;
    const int f = in.first[c];
    if (q == 0) {
      px = in.x[f - 1] / scale_, py = in.y[f - 1] / scale_;
      return;
    }
    const int* e0 = ends_.data() + edge0_[c];
    const int* e1 = ends_.data() + edge0_[c + 1];
    const int* k = e0 + from;
    while (k != e1 && *k < q) ++k;
    from = static_cast<int>(k - e0);
    if (k == e1) {
      closing_point(c, px, py);
      return;
    }
    edge_point(c, static_cast<int>(k - e0), q - (k == e0 ? 0 : k[-1]), px, py);
  }

  // The last point of contour c.
  void last_point(size_t c, float& px, float& py) const {
    const int edges = edge0_[c + 1] - edge0_[c];
    if (closing_[c] || edges == 0) {
      closing_[c] ? closing_point(c, px, py) : point(c, 0, px, py);
      return;
    }
    const int* e = ends_.data() + edge0_[c] + edges - 1;
    edge_point(c, edges - 1, *e - (edges == 1 ? 0 : e[-1]), px, py);
  }

  // The range of contour c's points. Along an edge the points move
  // monotonically (each step of their arithmetic is a monotone rounding),
  // so an edge's extremes are its first and last step.
  void box(size_t c, float& x0, float& x1, float& y0, float& y1) const {
    x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    auto take = [&](float px, float py) {
      x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    };
    float px, py;
    point(c, 0, px, py);
    take(px, py);
    int prev = 0;
    for (int k = edge0_[c]; k < edge0_[c + 1]; ++k) {
      const int m = ends_[k] - prev;
      edge_point(c, k - edge0_[c], 1, px, py);
      take(px, py);
      edge_point(c, k - edge0_[c], m, px, py);
      take(px, py);
      prev = ends_[k];
    }
    if (closing_[c]) {
      closing_point(c, px, py);
      take(px, py);
    }
  }

 private:
  // The copy of the last flattened point that closes contour c.
  void closing_point(size_t c, float& px, float& py) const {
    const int l = flat_->last[c];
    px = flat_->x[l - 1] / scale_, py = flat_->y[l - 1] / scale_;
  }
  // Step s (1..m) of edge k (0-based) of contour c.
  void edge_point(size_t c, int k, long s, float& px, float& py) const {
    const Dense& in = *flat_;
    const int* e = ends_.data() + edge0_[c] + k;
    const long m = *e - (k == 0 ? 0 : e[-1]);
    const int a = in.first[c] + k;
    const float ax = in.x[a - 1], ay = in.y[a - 1], bx = in.x[a], by = in.y[a];
    const float t = static_cast<float>(s) / static_cast<float>(m);
    px = (ax + t * (bx - ax)) / scale_;
    py = (ay + t * (by - ay)) / scale_;
  }

  const Dense* flat_ = nullptr;
  float scale_ = 1;
  std::vector<int> count_, edge0_, ends_;
  std::vector<size_t> before_;  // points of the contours before
  std::vector<char> closing_;
  size_t total_ = 0;
};

// 1000 / f, f the larger of the largest x and y; with both not positive,
// the larger extent (1 when that is 0).
float dense_scale(const float* x, const float* y, int first, int last) {
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  coord_range(&E(x, first), last - first + 1, x0, x1);
  coord_range(&E(y, first), last - first + 1, y0, y1);
  float f = std::max(x1, y1);
  if (!(f > 0.0f)) f = std::max(x1 - x0, y1 - y0);
  if (!(f > 0.0f) || !std::isfinite(f)) f = 1.0f;
  return 1000.0f / f;
}

bool closed(const DensePolygon& d, size_t c) {
  if (d.count(c) < 2) return false;
  float fx, fy, lx, ly;
  d.point(c, 0, fx, fy);
  d.last_point(c, lx, ly);
  return std::fabs(fx - lx) <= 0.01f && std::fabs(fy - ly) <= 0.01f;
}

// The edges of one closed contour of a polygon by bands of y, for crossing
// counts that give point_in_contour's answer without visiting every edge.
// An edge counts for a point only when the point's y lies in the edge's
// closed y range, so the edges of the point's band (a superset of those)
// with point_in_contour's own tests per edge give the same count. The band
// of a value is a monotone function of it, so an edge whose range holds y
// is listed in y's band.
class EdgeBands {
 public:
  EdgeBands(const float* x, const float* y, int first, int last) : x_(x), y_(y), first_(first), last_(last) {
    bx0_ = bx1_ = x[first - 1], by0_ = by1_ = y[first - 1];
    for (int k = first; k <= last; ++k)
      bx0_ = std::min(bx0_, x[k - 1]), bx1_ = std::max(bx1_, x[k - 1]), by0_ = std::min(by0_, y[k - 1]),
      by1_ = std::max(by1_, y[k - 1]);
    if (last <= first || x[first - 1] != x[last - 1] || y[first - 1] != y[last - 1]) {
      open_ = true;
      return;
    }
    lo_ = by0_, hi_ = by1_;
    const int edges = last - first;
    if (!std::isfinite(lo_) || !std::isfinite(hi_) || edges < 16 || !(hi_ > lo_)) {
      plain_ = true;  // few edges or a flat or unbounded contour: every edge
      return;
    }
    bands_ = std::min(edges / 4, 256);
    scale_ = static_cast<float>(bands_) / (hi_ - lo_);
    if (!(scale_ > 0.0f) || !std::isfinite(scale_)) {
      plain_ = true;
      return;
    }
    // Each point's band once; an edge spans the bands from its lower end's
    // to its upper end's (the band being monotone). An edge with a NaN end
    // never counts and is listed nowhere.
    thread_local std::vector<int> point_band;
    point_band.resize(last - first + 1);
    for (int k = first; k <= last; ++k) {
      const float v = y[k - 1];
      point_band[k - first] = v == v ? band(v) : -1;
    }
    start_.assign(bands_ + 1, 0);
    for (int i = first; i < last; ++i) {
      const int p = point_band[i - first], q = point_band[i + 1 - first];
      if (p < 0 || q < 0) continue;
      for (int b = std::min(p, q), b1 = std::max(p, q); b <= b1; ++b) ++start_[b + 1];
    }
    for (int b = 0; b < bands_; ++b) start_[b + 1] += start_[b];
    edges_.resize(start_[bands_]);
    // Filled with start_[b] as band b's cursor, which ends on band b + 1's
    // start; moved back after.
    for (int i = first; i < last; ++i) {
      const int p = point_band[i - first], q = point_band[i + 1 - first];
      if (p < 0 || q < 0) continue;
      for (int b = std::min(p, q), b1 = std::max(p, q); b <= b1; ++b) edges_[start_[b]++] = i;
    }
    for (int b = bands_; b > 0; --b) start_[b] = start_[b - 1];
    start_[0] = 0;
  }

  // Whether (px, py) lies in the contour's box (its points' ranges).
  bool in_box(float px, float py) const { return !(px < bx0_ || px > bx1_ || py < by0_ || py > by1_); }

  // point_in_contour's result for (px, py): -1 inside, 1 outside.
  int locate(float px, float py) const {
    if (open_) return 1;
    if (plain_) {
      int r = 1;
      point_in_contour(x_, y_, &first_, &last_, &px, &py, &r);
      return r;
    }
    if (!(py >= lo_ && py <= hi_)) return 1;  // no edge's range holds py
    const float* x = x_ - 1;                  // 1-based, as the edges are numbered
    const float* y = y_ - 1;
    auto opposite = [](float ya, float yb, float p) { return (ya < p && yb >= p) || (yb < p && ya >= p); };
    int count = 0, start = first_;
    if (y[first_] == py && x[first_] < px) {
      if (last_ - 1 > first_ && opposite(y[first_ + 1], y[last_ - 1], py)) ++count;
      start = first_ + 1;
    }
    const int b = band(py);
    for (int e = start_[b]; e < start_[b + 1]; ++e) {
      const int i = edges_[e];
      if (i < start) continue;
      const float y0 = y[i], y1 = y[i + 1];
      if ((y0 < py && y1 > py) || (y0 > py && y1 < py)) {
        if (x[i] < px && x[i + 1] < px) {
          ++count;
        } else {
          const float c = (y1 - y0) * (px - x[i]) - (x[i + 1] - x[i]) * (py - y0);
          if (y1 > y0 ? c > 0.0f : c < 0.0f) ++count;
        }
      } else if (y0 == py && x[i] < px && i > first_) {
        if (opposite(y[i - 1], y1, py)) ++count;
      }
    }
    return count % 2 == 1 ? -1 : 1;
  }

 private:
  // The band of a value of y in lo_..hi_ (beyond, the first or the last),
  // a monotone function of it.
  int band(float v) const {
    const float f = (v - lo_) * scale_;
    return f <= 0.0f ? 0 : f >= static_cast<float>(bands_ - 1) ? bands_ - 1 : static_cast<int>(f);
  }

  const float *x_, *y_;
  int first_, last_;
  bool open_ = false, plain_ = false;
  float bx0_, bx1_, by0_, by1_;
  float lo_ = 0, hi_ = 0, scale_ = 0;
  int bands_ = 0;
  std::vector<int> start_, edges_;
};

// Whether all S samples of dense contour i lie inside contour j. The
// crossing test runs on j's flattened polygon (`poly`, in the dense
// polygon's units): densifying cuts its edges into collinear steps, which
// change no crossing, so the answer is the dense polygon's at a fraction
// of the cost. `bands` holds j's edges (made on the first call that needs
// them).
bool all_inside(const DensePolygon& d, size_t i, const Dense& poly, size_t j, int cap,
                std::unique_ptr<EdgeBands>& bands) {
  const int np = d.count(i);
  const int S = std::min(np - 1, cap);
  if (S < 1) return true;
  if (!bands) bands = std::make_unique<EdgeBands>(poly.x.data(), poly.y.data(), poly.first[j], poly.last[j]);
  int from = 0;  // the samples come in increasing order
  for (int s = 1; s <= S; ++s) {
    const int idx = static_cast<int>(round_half(static_cast<float>(s - 1) / S * (np - 1)));
    float sx, sy;
    d.point(i, idx, sx, sy, from);
    // A sample beyond j's box is outside without a crossing count.
    if (!bands->in_box(sx, sy)) return false;
    if (bands->locate(sx, sy) != -1) return false;
  }
  return true;
}

// The flattened polygon brought back to the dense polygon's units, each
// contour closed on the dense contour's own last point.
Dense unscaled(const Dense& flat, float scale, const DensePolygon& dense) {
  Dense out = flat;
  for (auto& v : out.x) v /= scale;
  for (auto& v : out.y) v /= scale;
  for (size_t c = 0; c < out.first.size() && c < dense.contours(); ++c) {
    dense.point(c, 0, out.x[out.first[c] - 1], out.y[out.first[c] - 1]);
    dense.last_point(c, out.x[out.last[c] - 1], out.y[out.last[c] - 1]);
  }
  return out;
}

struct Box {
  float x0, x1, y0, y1;
};
Box box_of(const DensePolygon& d, size_t c) {
  Box b;
  d.box(c, b.x0, b.x1, b.y0, b.y1);
  return b;
}
bool overlap(const Box& a, const Box& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

}  // namespace

void count_contours(const std::int16_t* dir, int& contours, int& last_point) {
  contours = static_cast<int>((static_cast<long>(static_cast<std::uint16_t>(dir[0])) * 2048 +
                               static_cast<std::uint16_t>(dir[1]) - 2) / 6);
  if (contours < 0) contours = 0;
  last_point = 0;
  if (contours > 0) {
    int o, n, f, l, st;
    get_contour_entry(dir, &contours, &o, &n, &f, &l, &st);
    if (st == 0) last_point = l;
  }
}

void coord_range(const float* values, int count, float& smallest, float& largest) {
  smallest = largest = 0;
  if (count <= 0) return;
  smallest = largest = values[0];
  for (int i = 1; i < count; ++i) smallest = std::min(smallest, values[i]), largest = std::max(largest, values[i]);
}

void pack_bezier_directory(const std::int16_t* codes, const float* x, const float* y, int count, std::int16_t* dir,
                           int dir_capacity, int& status) {
  status = 0;
  pack_contour_directory(codes, x, y, &count, dir, &dir_capacity, &status);
  if (status != 0) return;
  int st = 0;
  refine_bezier_nesting(dir, dir_capacity, codes, x, y, st);
}

namespace {

// refine_bezier_nesting; *dense_points (when given) receives the number of
// points of the dense polygons, 0 when the nesting was not refined.
// What the nesting was measured on: the flattened contours at the
// character's scale, their dense polygon, the flattened polygon brought
// back and the edge bands made of its contours. Not to be moved (the dense
// polygon and the bands point into it).
struct NestingPolygons {
  NestingPolygons() = default;
  NestingPolygons(const NestingPolygons&) = delete;
  NestingPolygons& operator=(const NestingPolygons&) = delete;
  bool made = false;  // every contour flattened and densified
  float scale = 0;
  Dense flat, poly;
  DensePolygon dense;
  std::vector<std::unique_ptr<EdgeBands>> bands;
};

void refine_nesting(std::int16_t* dir, const std::int16_t* codes, const float* x, const float* y, int& status,
                    size_t* dense_points, NestingPolygons* kept = nullptr) {
  status = 0;
  if (dense_points) *dense_points = 0;
  int n = 0, last = 0;
  count_contours(dir, n, last);
  if (n < 2 || last < 1) return;
  NestingPolygons local;
  NestingPolygons& np = kept ? *kept : local;
  const float scale = dense_scale(x, y, 1, last);
  // Flatten contour by contour so that dense contour c is directory contour c.
  Dense& flat = np.flat;
  for (int c = 1; c <= n; ++c) {
    int o, ne, f, l, st;
    get_contour_entry(dir, &c, &o, &ne, &f, &l, &st);
    if (st != 0 || l < f) {
      status = 1;
      return;
    }
    const size_t before = flat.first.size();
    if (!flatten_bezier_contours(codes, x, y, f, l, scale, flat)) {
      status = 1;
      return;
    }
    // One dense contour per directory contour.
    if (flat.first.size() != before + 1) {
      status = 1;
      return;
    }
  }
  DensePolygon& dense = np.dense;
  if (!dense.build(flat, scale)) {
    status = 1;
    return;
  }
  np.poly = unscaled(flat, scale, dense);
  const Dense& poly = np.poly;
  np.scale = scale, np.made = true;
  std::vector<Box> boxes(n);
  std::vector<bool> is_closed(n);
  for (int c = 0; c < n; ++c) boxes[c] = box_of(dense, c), is_closed[c] = closed(dense, c);
  std::vector<std::unique_ptr<EdgeBands>>& bands = np.bands;
  bands.resize(n);
  for (int i = 0; i < n; ++i) {
    int nest = 0;
    if (is_closed[i])
      for (int j = 0; j < n; ++j)
        if (j != i && is_closed[j] && overlap(boxes[i], boxes[j]) && all_inside(dense, i, poly, j, 200, bands[j]))
          ++nest;
    dir[6 * (i + 1) - 1] = static_cast<std::int16_t>(nest);
  }
  if (dense_points) *dense_points = dense.total();
}

}  // namespace

void refine_bezier_nesting(std::int16_t* dir, int, const std::int16_t* codes, const float* x, const float* y,
                           int& status) {
  refine_nesting(dir, codes, x, y, status, nullptr);
}

namespace {

// contour_inside for one contour A against several contours B of the same
// points: A's box, its flattened contour, its dense polygon and its edge
// bands are made once for each scale the pairs give (the scale of a pair
// is set by the larger coordinates, most often A's), B's are added behind.
class InsideTest {
 public:
  InsideTest(const std::int16_t* codes, const float* x, const float* y) : codes_(codes), x_(x), y_(y) {}
  // The nesting's polygons of these points (their contours in directory
  // order: contour a of the directory is their contour a).
  InsideTest(const std::int16_t* codes, const float* x, const float* y, NestingPolygons* nesting)
      : codes_(codes), x_(x), y_(y), nesting_(nesting && nesting->made ? nesting : nullptr) {}

  // With a and b the directory numbers (from 0) of contours A and B, for
  // the nesting's polygons.
  int inside(int af, int al, int bf, int bl, int a = -1, int b = -1) {
    if (af == bf || al == bl) return 0;
    if (al < af || bl < bf) return 0;
    if (af != af_ || al != al_) take(af, al);
    if (!overlap(a_box_, box(bf, bl))) return 0;
    // The scale from the largest x and y of A's points, then B's (as
    // coord_range over the two in turn).
    float x1 = a_x1_, y1 = a_y1_;
    for (int k = bf; k <= bl; ++k) x1 = std::max(x1, E(x_, k)), y1 = std::max(y1, E(y_, k));
    float f = std::max(x1, y1);
    if (!(f > 0.0f) || !std::isfinite(f)) f = 1.0f;
    const float scale = 1000.0f / f;
    // At the nesting's scale, A and B flatten and densify to the nesting's
    // contours a and b (each contour's points depend on it alone; the
    // nesting had room for all of them, so for the two), and A's edge bands
    // are the nesting's.
    if (nesting_ && a >= 0 && b >= 0 && scale == nesting_->scale)
      return all_inside(nesting_->dense, b, nesting_->poly, a, 100, nesting_->bands[a]) ? 1 : 0;
    if (!(scale == scale_ && a_made_)) {
      // A's contour at this scale (the code of its first point is not
      // read: a contour starts there whatever it is).
      a_made_ = true, scale_ = scale, bands_.reset();
      flat_.x.clear(), flat_.y.clear(), flat_.first.clear(), flat_.last.clear();
      a_ok_ = flatten_bezier_contours(codes_, x_, y_, af, al, scale, flat_) && flat_.first.size() == 1 &&
              dense_.build(flat_, scale);
      a_points_ = flat_.x.size();
      if (a_ok_) poly_ = unscaled(flat_, scale, dense_);
    }
    if (!a_ok_) return 0;
    flat_.x.resize(a_points_), flat_.y.resize(a_points_), flat_.first.resize(1), flat_.last.resize(1);
    if (!flatten_bezier_contours(codes_, x_, y_, bf, bl, scale, flat_)) return 0;
    if (flat_.first.size() != 2 || !dense_.extend(flat_, scale, 1)) return 0;
    return all_inside(dense_, 1, poly_, 0, 100, bands_) ? 1 : 0;
  }

 private:
  Box box(int f, int l) const {
    Box b{1e30f, -1e30f, 1e30f, -1e30f};
    for (int k = f; k <= l; ++k)
      b.x0 = std::min(b.x0, E(x_, k)), b.x1 = std::max(b.x1, E(x_, k)), b.y0 = std::min(b.y0, E(y_, k)),
      b.y1 = std::max(b.y1, E(y_, k));
    return b;
  }
  void take(int af, int al) {
    af_ = af, al_ = al, a_made_ = false;
    a_box_ = box(af, al);
    float lo = 0;
    coord_range(&E(x_, af), al - af + 1, lo, a_x1_);
    coord_range(&E(y_, af), al - af + 1, lo, a_y1_);
  }

  const std::int16_t* codes_;
  const float *x_, *y_;
  int af_ = 0, al_ = -1;
  Box a_box_{};
  float a_x1_ = 0, a_y1_ = 0, scale_ = 0;
  bool a_made_ = false, a_ok_ = false;
  size_t a_points_ = 0;
  Dense flat_, poly_;
  DensePolygon dense_;
  std::unique_ptr<EdgeBands> bands_;
  NestingPolygons* nesting_ = nullptr;
};

}  // namespace

int contour_inside(int af, int al, int bf, int bl, const std::int16_t* codes, const float* x, const float* y) {
  return InsideTest(codes, x, y).inside(af, al, bf, bl);
}

namespace {

// sort_contours. With `known_nesting` the directory's nesting words are
// refine_bezier_nesting's for these points, its contours cover every point
// from point 1 on and the dense polygons stay within kDensePoints in any
// order: a contour's nesting depends only on the set of contours, so each
// reordering carries the words over instead of measuring them again.
// `packed`: the directory is what pack_bezier_directory gives for these
// points, whose contours cover every point from point 1 on (it holds with
// known_nesting).
}  // namespace

void order_level(int n, int level, const int* nest, const std::function<bool(int, int)>& inside,
                 std::vector<int>& order, size_t& first_count, bool& deeper) {
  order.clear();
  std::vector<bool> placed(n, false);
  auto place = [&](int c) {
    if (!placed[c]) placed[c] = true, order.push_back(c);
  };
  for (int c = 0; c < n; ++c) {
    const bool first_part = level < 0 ? nest[c] == 0 : nest[c] <= level;
    if (!first_part || placed[c]) continue;
    place(c);
    if (nest[c] != level) continue;
    for (int d = 0; d < n; ++d)
      if (!placed[d] && nest[d] == level + 1 && inside(c, d)) place(d);
  }
  first_count = order.size();
  deeper = false;
  for (int c = 0; c < n; ++c)
    if (!placed[c] && nest[c] > level + 1) {
      deeper |= nest[c] == level + 2;
      place(c);
    }
  // Contours no rule placed keep their place after the second part.
  for (int c = 0; c < n; ++c) {
    if (!placed[c]) deeper |= nest[c] == level + 2;
    place(c);
  }
}

std::vector<int> order_by_nesting(int n, const int* nest, const std::function<bool(int, int)>& inside) {
  // cur[k]: the contour now k-th; each level reorders the present places.
  std::vector<int> cur(n), next(n), order, here(n);
  for (int k = 0; k < n; ++k) cur[k] = k;
  for (int level = -1;; ++level) {
    for (int k = 0; k < n; ++k) here[k] = nest[cur[k]];
    size_t first_count = 0;
    bool deeper = false;
    order_level(n, level, here.data(), [&](int c, int d) { return inside(cur[c], cur[d]); }, order, first_count,
                deeper);
    for (int k = 0; k < n; ++k) next[k] = cur[order[k]];
    cur.swap(next);
    if (first_count == static_cast<size_t>(n) || !deeper || level > n) break;
  }
  return cur;
}

namespace {

void sort_contours_impl(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int& status,
                        bool known_nesting, NestingPolygons* nesting = nullptr, bool packed = false) {
  status = 0;
  int n = 0, last = 0;
  count_contours(dir, n, last);
  if (n == 0) return;
  if (last > kSortPoints) {
    status = 1;
    return;
  }
  struct Entry {
    int first, last, nest;
  };
  auto entries = [&] {
    std::vector<Entry> e;
    for (int c = 1; c <= n; ++c) {
      int o, ne, f, l, st;
      get_contour_entry(dir, &c, &o, &ne, &f, &l, &st);
      e.push_back({f, l, ne});
    }
    return e;
  };
  static std::int16_t wc[kSortPoints];
  static float wx[kSortPoints], wy[kSortPoints];
  std::vector<int> order, nest(n);
  for (int level = -1;; ++level) {
    const std::vector<Entry> e = entries();
    for (int c = 0; c < n; ++c) nest[c] = e[c].nest;
    InsideTest test(codes, x, y, nesting);
    size_t first_count = 0;
    bool deeper = false;
    order_level(
        n, level, nest.data(),
        [&](int c, int d) { return test.inside(e[c].first, e[c].last, e[d].first, e[d].last, c, d) != 0; }, order,
        first_count, deeper);
    // With the directory packed from these points, an order that leaves
    // every contour in its place changes nothing: the points stay, and
    // packing them again gives the directory they have (the nesting words
    // carried over or measured again alike), as long as it has room for
    // every contour.
    bool same = (known_nesting || packed) && n <= (std::min(dir_capacity, 10000) - 2) / 6;
    for (int k = 0; same && k < n; ++k) same = order[k] == k;
    if (same) {
      if (first_count == static_cast<size_t>(n) || !deeper || level > n) break;
      continue;
    }
    nesting = nullptr, packed = false;  // the points move: the nesting's contours are no longer these
    int m = 0;
    for (int c : order)
      for (int k = e[c].first; k <= e[c].last; ++k) {
        if (m >= kSortPoints) {
          status = 1;
          return;
        }
        wc[m] = E(codes, k), wx[m] = E(x, k), wy[m] = E(y, k);
        ++m;
      }
    std::copy(wc, wc + m, codes);
    std::copy(wx, wx + m, x);
    std::copy(wy, wy + m, y);
    int st = 0;
    if (known_nesting) {
      int count = m, cap = std::min(dir_capacity, 10000);
      pack_contour_directory(codes, x, y, &count, dir, &cap, &st);
      if (st == 0)
        for (size_t k = 0; k < order.size(); ++k) dir[6 * (k + 1) - 1] = static_cast<std::int16_t>(e[order[k]].nest);
    } else {
      pack_bezier_directory(codes, x, y, m, dir, std::min(dir_capacity, 10000), st);
    }
    if (first_count == static_cast<size_t>(n) || !deeper || level > n) break;
  }
}

}  // namespace

void sort_contours(std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y, int& status) {
  sort_contours_impl(dir, dir_capacity, codes, x, y, status, false);
}

void pack_and_sort_contours(std::int16_t* codes, float* x, float* y, int count, std::int16_t* dir, int dir_capacity,
                            int& status) {
  status = 0;
  int st = 0;
  pack_contour_directory(codes, x, y, &count, dir, &dir_capacity, &st);
  bool known = false;
  NestingPolygons nesting;
  if (st == 0) {
    size_t dense_points = 0;
    refine_nesting(dir, codes, x, y, st, &dense_points, &nesting);
    int n = 0, last = 0;
    count_contours(dir, n, last);
    known = st == 0 && n >= 2 && count >= 1 && E(codes, 1) == 12 && last == count && dense_points > 0 &&
            dense_points <= static_cast<size_t>(kDensePoints);
  }
  // One contour: the nesting step leaves the directory as packed.
  int n = 0, last = 0;
  count_contours(dir, n, last);
  const bool packed = known || (st == 0 && n == 1 && count >= 1 && E(codes, 1) == 12 && last == count);
  sort_contours_impl(dir, dir_capacity, codes, x, y, status, known, known ? &nesting : nullptr, packed);
}

}  // namespace orl::sarvil
