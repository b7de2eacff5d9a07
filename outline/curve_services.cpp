#include "outline/curve_services.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "outline/conv_geometry.h"
#include "outline/conv_tolerances.h"
#include "outline/one_based.h"

namespace orl::stems {

namespace geom = orl::outline::geom;
using orl::OneBased;

namespace {

struct Vec {
  float x, y;
};

// The end tangent of segment k: the tangent at k+1, or the incoming tangent
// kept for a corner at k+1.
Vec end_tangent(int k, OneBased<const std::int16_t> codes, OneBased<const float> tx,
                OneBased<const float> ty, OneBased<const float> ct) {
  if (codes[k + 1] == 13) return {ct[k - 1], ct[k]};
  return {tx[k + 1], ty[k + 1]};
}

}  // namespace

void tangent_control_points(float p1x, float p1y, float t1x, float t1y, float p2x, float p2y,
                            float t2x, float t2y, float& jx, float& jy, float& r1,
                            float& c1x, float& c1y, float& r2, float& c2x, float& c2y,
                            int& flag) {
  flag = 0;
  float len, ux, uy;
  geom::unit_direction(p1x, p1y, p2x, p2y, len, ux, uy);
  float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
  int s;
  geom::test_between_directions(ux, uy, t1x, t1y, t2x, t2y, sin_a, sin_b, cos_a, cos_b, s);
  if (s == 0) {
    flag = 1;
    return;
  }
  float d = sin_a * (1.0f - cos_b) + sin_b * (1.0f - cos_a);
  if (d == 0.0f) {
    flag = 1;
    return;
  }
  float a2 = (1.0f - cos_a) * sin_b * len / d;
  if (a2 == 0.0f) {
    flag = 1;
    return;
  }
  float a1 = len - a2;
  if (a1 == 0.0f) {
    flag = 1;
    return;
  }
  r1 = static_cast<float>(s) * a1 / sin_a;
  r2 = static_cast<float>(s) * a2 / sin_b;
  c1x = p1x - r1 * t1y;
  c1y = p1y + r1 * t1x;
  c2x = p2x - r2 * t2y;
  c2y = p2y + r2 * t2x;
  jx = c1x + r1 * uy;
  jy = c1y - r1 * ux;
}

void segment_arc_geometry(int k, const std::int16_t* codes_in, const float* x_in,
                          const float* y_in, const float* tx_in, const float* ty_in,
                          const float* ct_in, const float* cx_in, const float* cy_in,
                          const float* cl_in, float& start_angle, float& turning,
                          float& arc_length, float& smallest_radius, int& sense) {
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> tx(tx_in), ty(ty_in), ct(ct_in), cx(cx_in), cy(cy_in), cl(cl_in);
  Vec t1{tx[k], ty[k]};
  Vec t2 = end_tangent(k, codes, tx, ty, ct);
  Vec u{cx[k], cy[k]};
  float len = cl[k];
  sense = 0;
  arc_length = len;
  float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
  int s;
  geom::test_between_directions(u.x, u.y, t1.x, t1.y, t2.x, t2.y, sin_a, sin_b, cos_a, cos_b,
                                s);
  sense = s;
  if (s != 0) {
    float t = (1.0f - cos_b) / (1.0f - cos_a);
    float rr2 = len / (t * sin_a + sin_b);
    float rr1 = t * rr2;
    if (rr2 >= 1.0f && rr1 >= 1.0f) {
      start_angle = geom::normalize_angle(std::atan2(t1.y, t1.x));
      turning = geom::angle_diff(geom::normalize_angle(std::atan2(t2.y, t2.x)), start_angle);
      float alpha = geom::normalize_angle(std::atan2(sin_a, cos_a));
      float beta = geom::normalize_angle(std::atan2(sin_b, cos_b));
      arc_length = alpha * rr1 + beta * rr2;
      smallest_radius = std::fabs(rr1) <= std::fabs(rr2) ? rr1 : rr2;
      return;
    }
  }
  sense = 0;
  turning = 0.0f;
  start_angle = geom::normalize_angle(std::atan2(u.y, u.x));
  arc_length = len;
  smallest_radius = 0.0f;
}

void biarc_point(int k, int first, int last, float f, const std::int16_t* codes_in,
                 const float* x_in, const float* y_in, const float* tx_in, const float* ty_in,
                 const float* ct_in, const float* cx_in, const float* cy_in,
                 const float* cl_in, float& px, float& py, float& tangent_y,
                 float& tangent_x) {
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), ct(ct_in), cx(cx_in),
      cy(cy_in), cl(cl_in);
  if (f < 0.0f) f = 0.0f;
  Vec p1{x[k], y[k]};
  Vec p2{x[k + 1], y[k + 1]};
  Vec t1{tx[k], ty[k]};
  Vec t2 = end_tangent(k, codes, tx, ty, ct);
  Vec u{cx[k], cy[k]};
  float len = cl[k];

  bool curve;
  if (k < first) {
    curve = true;
  } else {
    int code_k = (k == first) ? codes[last] : codes[k];
    curve = code_k == 14 || codes[k + 1] == 14;
  }
  if (curve) {
    float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
    int s;
    geom::test_between_directions(u.x, u.y, t1.x, t1.y, t2.x, t2.y, sin_a, sin_b, cos_a,
                                  cos_b, s);
    if (s != 0) {
      float t = (1.0f - cos_b) / (1.0f - cos_a);
      float rr2 = len / (t * sin_a + sin_b);
      float rr1 = t * rr2;
      if (rr2 >= 1.0f && rr1 >= 1.0f) {
        float theta1 = std::atan2(t1.y, t1.x);
        float theta_c = std::atan2(u.y, u.x);
        float alpha = std::atan2(sin_a, cos_a);
        float beta = std::atan2(sin_b, cos_b);
        float len1 = rr1 * alpha;
        float len2 = beta * rr2;
        float total = len1 + len2;
        if (s < 0) {
          rr1 = -rr1;
          rr2 = -rr2;
        }
        float c1x = p1.x - rr1 * t1.y, c1y = p1.y + rr1 * t1.x;
        float c2x = p2.x - rr2 * t2.y, c2y = p2.y + rr2 * t2.x;
        float sf = static_cast<float>(s);
        float theta;
        if (f * total <= len1) {
          float phi = (f * total / len1) * alpha;
          theta = geom::normalize_angle(sf * phi + theta1);
          px = c1x + rr1 * std::sin(theta);
          py = c1y - rr1 * std::cos(theta);
        } else {
          float phi = ((f * total - len1) / len2) * beta;
          theta = geom::normalize_angle(sf * phi + theta_c);
          px = c2x + rr2 * std::sin(theta);
          py = c2y - rr2 * std::cos(theta);
        }
        tangent_y = std::sin(theta);
        tangent_x = std::cos(theta);
        return;
      }
    }
  }
  px = p1.x + f * (p2.x - p1.x);
  py = p1.y + f * (p2.y - p1.y);
  tangent_y = u.y;
  tangent_x = u.x;
}

namespace {

// The code of point k as the crossing routines read it: a contour start
// counts as the contour's last point.
int contour_code(OneBased<const std::int16_t> codes, int first, int last, int k) {
  return k == first && codes[first] == 12 ? codes[last] : codes[k];
}

// The box around the chord A-B that holds every S with
// point_on_segment(A, B, S) == 0: S lies within the chord length of both
// ends or in the integer cell of one of them. On a chord (on_chord) S is
// also a crossing with the chord's own line, which intersect_lines puts on
// that line up to rounding (where it works from the other line, its error
// runs along that line and leaves S as near to the chord's line), so the
// box of the chord serves. The margin covers the cells (up to 2 units wide
// around 0) and rounding.
void lens_box(float ax, float ay, float bx, float by, SegmentShape& s, bool first_piece, bool on_chord = false) {
  const double ex = static_cast<double>(bx) - ax, ey = static_cast<double>(by) - ay;
  const double len = std::sqrt(ex * ex + ey * ey);
  const double reach = on_chord ? 0.0 : len;
  double margin = 2.5 + 1e-4 * (std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by) + len);
  double x0 = std::fmax(ax, bx) - reach - margin, x1 = std::fmin(ax, bx) + reach + margin;
  double y0 = std::fmax(ay, by) - reach - margin, y1 = std::fmin(ay, by) + reach + margin;
  if (on_chord) {
    x0 = std::fmin(ax, bx) - margin, x1 = std::fmax(ax, bx) + margin;
    y0 = std::fmin(ay, by) - margin, y1 = std::fmax(ay, by) + margin;
  }
  if (first_piece) {
    s.xmin = static_cast<float>(x0), s.xmax = static_cast<float>(x1);
    s.ymin = static_cast<float>(y0), s.ymax = static_cast<float>(y1);
  } else {
    s.xmin = std::fmin(s.xmin, static_cast<float>(x0)), s.xmax = std::fmax(s.xmax, static_cast<float>(x1));
    s.ymin = std::fmin(s.ymin, static_cast<float>(y0)), s.ymax = std::fmax(s.ymax, static_cast<float>(y1));
  }
}

SegmentShape segment_shape(int j, int first, int last, OneBased<const std::int16_t> codes,
                           OneBased<const float> x, OneBased<const float> y, OneBased<const float> tx,
                           OneBased<const float> ty, OneBased<const float> ct) {
  SegmentShape sh;
  Vec p1{x[j], y[j]};
  Vec p2{x[j + 1], y[j + 1]};
  if (contour_code(codes, first, last, j) == 14 || codes[j + 1] == 14) {
    Vec t1{tx[j], ty[j]};
    Vec t2 = end_tangent(j, codes, tx, ty, ct);
    int flag;
    tangent_control_points(p1.x, p1.y, t1.x, t1.y, p2.x, p2.y, t2.x, t2.y, sh.jx, sh.jy, sh.r1, sh.c1x,
                           sh.c1y, sh.r2, sh.c2x, sh.c2y, flag);
    sh.biarc = flag == 0;
  }
  if (sh.biarc) {
    lens_box(p1.x, p1.y, sh.jx, sh.jy, sh, true);
    lens_box(sh.jx, sh.jy, p2.x, p2.y, sh, false);
  } else {
    lens_box(p1.x, p1.y, p2.x, p2.y, sh, true, true);
  }
  sh.bounded = std::isfinite(sh.xmin) && std::isfinite(sh.xmax) && std::isfinite(sh.ymin) &&
               std::isfinite(sh.ymax);
  return sh;
}

// The crossing lists of line_contour_crossings: accept fails (status 2)
// once `capacity` crossings are held.
struct CrossingList {
  int capacity;
  OneBased<int> seg;
  OneBased<float> sx, sy;
  int& count;
  int& status;
  bool accept(int j, float px, float py) {
    if (count >= capacity) {
      status = 2;
      return false;
    }
    ++count;
    seg[count] = j;
    sx[count] = px;
    sy[count] = py;
    return true;
  }
};

// The crossings of the line A-B with segment j of the given shape; false
// when the lists are full.
bool segment_crossings(const SegmentShape& sh, int j, OneBased<const float> x, OneBased<const float> y,
                       float ax, float ay, float bx, float by, CrossingList& list) {
  Vec p1{x[j], y[j]};
  Vec p2{x[j + 1], y[j + 1]};
  if (sh.biarc) {
    float s1x, s1y, s2x, s2y;
    int code;
    circle_line_intersections(sh.c1x, sh.c1y, sh.r1, ax, ay, bx, by, s1x, s1y, s2x, s2y, code);
    if (code == 1) {
      if (point_on_segment(p1.x, p1.y, sh.jx, sh.jy, s1x, s1y) == 0 && !list.accept(j, s1x, s1y)) return false;
      if (point_on_segment(p1.x, p1.y, sh.jx, sh.jy, s2x, s2y) == 0 && !list.accept(j, s2x, s2y)) return false;
    }
    circle_line_intersections(sh.c2x, sh.c2y, sh.r2, ax, ay, bx, by, s1x, s1y, s2x, s2y, code);
    if (code == 1) {
      if (point_on_segment(sh.jx, sh.jy, p2.x, p2.y, s1x, s1y) == 0 && !list.accept(j, s1x, s1y)) return false;
      if (point_on_segment(sh.jx, sh.jy, p2.x, p2.y, s2x, s2y) == 0 && !list.accept(j, s2x, s2y)) return false;
    }
    return true;
  }
  float qx, qy;
  int st;
  intersect_lines(p1.x, p1.y, p2.x, p2.y, ax, ay, bx, by, qx, qy, st);
  return !(st == 0 && point_on_segment(p1.x, p1.y, p2.x, p2.y, qx, qy) == 0 && !list.accept(j, qx, qy));
}

// Merges the crossings of neighbouring segments less than 1 unit apart (a
// crossing at the vertex between them), and the last crossing with the
// first when they meet at the contour's start.
void merge_vertex_crossings(int first, int last, CrossingList& list) {
  int& count = list.count;
  OneBased<int> seg = list.seg;
  OneBased<float> sx = list.sx, sy = list.sy;
  if (count <= 1) return;
  int i = 2;
  while (i <= count) {
    float d;
    geom::point_distance(sx[i - 1], sy[i - 1], sx[i], sy[i], d);
    if (std::abs(seg[i] - seg[i - 1]) == 1 && d < 1.0f) {
      for (int k = i; k < count; ++k) {
        seg[k] = seg[k + 1];
        sx[k] = sx[k + 1];
        sy[k] = sy[k + 1];
      }
      seg[i - 1] += 1;
      --count;
    } else {
      ++i;
    }
  }
  if (count > 1 && seg[1] == first && seg[count] == last - 1) {
    float d;
    geom::point_distance(sx[1], sy[1], sx[count], sy[count], d);
    if (d < 1.0f) --count;
  }
}

void set_crossing_tolerances() {
  orl::outline::convtol(9) = 0.1f;
  orl::outline::convtol(10) = 1e-5f;
}

}  // namespace

void line_contour_crossings(std::int16_t* codes_in, const float* x_in, const float* y_in,
                            const float* tx_in, const float* ty_in, const float* ct_in,
                            int first, int last, float ax, float ay, float bx, float by,
                            int capacity, int* seg_in, float* sx_in, float* sy_in, int& count,
                            int& status) {
  set_crossing_tolerances();
  count = 0;
  status = 0;
  if (last - first < 1) {
    status = 1;
    return;
  }
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), ct(ct_in);
  CrossingList list{capacity, OneBased<int>(seg_in), OneBased<float>(sx_in), OneBased<float>(sy_in), count,
                    status};
  for (int j = first; j <= last - 1; ++j)
    if (!segment_crossings(segment_shape(j, first, last, codes, x, y, tx, ty, ct), j, x, y, ax, ay, bx, by,
                           list))
      break;
  if (status != 2) merge_vertex_crossings(first, last, list);
}

namespace {

// Widens box b by the box of s (which may be unbounded).
template <class Box>
void widen(ShapeBox& b, const Box& s, bool first) {
  if (first) {
    b.bounded = s.bounded;
    b.xmin = s.xmin, b.ymin = s.ymin, b.xmax = s.xmax, b.ymax = s.ymax;
    return;
  }
  b.bounded = b.bounded && s.bounded;
  b.xmin = std::fmin(b.xmin, s.xmin), b.ymin = std::fmin(b.ymin, s.ymin);
  b.xmax = std::fmax(b.xmax, s.xmax), b.ymax = std::fmax(b.ymax, s.ymax);
}

}  // namespace

void contour_shapes(const std::int16_t* codes_in, const float* x_in, const float* y_in, const float* tx_in,
                    const float* ty_in, const float* ct_in, int first, int last, ContourShapes& out) {
  out.first = first;
  out.last = last;
  out.segments.clear();
  out.groups.clear();
  out.bounded = true;
  if (last - first < 1) return;
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), ct(ct_in);
  out.segments.reserve(static_cast<std::size_t>(last - first));
  ShapeBox all;
  for (int j = first; j <= last - 1; ++j) {
    const int i = j - first;
    const SegmentShape& sh = out.segments.emplace_back(segment_shape(j, first, last, codes, x, y, tx, ty, ct));
    if (i % kShapeGroup == 0) out.groups.emplace_back();
    widen(out.groups.back(), sh, i % kShapeGroup == 0);
    widen(all, sh, i == 0);
  }
  out.bounded = all.bounded;
  out.xmin = all.xmin, out.ymin = all.ymin, out.xmax = all.xmax, out.ymax = all.ymax;
}

namespace {

// Boxes more than 2 units apart: no crossing in one lies within 1 unit of a
// point of the other, so a crossing of the first can neither count in the
// second nor be merged with one that does.
bool far_apart(float x0, float y0, float x1, float y1, float xmin, float ymin, float xmax, float ymax) {
  constexpr float kApart = 2.0f;
  return x0 > xmax + kApart || x1 < xmin - kApart || y0 > ymax + kApart || y1 < ymin - kApart;
}

// The most crossings a segment can give: two per arc, one for a chord.
int most_crossings(const SegmentShape& sh) { return sh.biarc ? 4 : 1; }

}  // namespace

void line_contour_crossings_near(const ContourShapes& shapes, const float* x_in, const float* y_in,
                                 float ax, float ay, float bx, float by, float xmin, float ymin,
                                 float xmax, float ymax, int capacity, int* seg_in, float* sx_in,
                                 float* sy_in, int& count, int& status, bool status_wanted) {
  set_crossing_tolerances();
  count = 0;
  status = 0;
  const int first = shapes.first, last = shapes.last;
  if (last - first < 1) {
    status = 1;
    return;
  }
  const int n = last - first;
  const bool contour_far =
      shapes.bounded && far_apart(shapes.xmin, shapes.ymin, shapes.xmax, shapes.ymax, xmin, ymin, xmax, ymax);
  if (contour_far && !status_wanted) return;
  // A segment whose box lies more than 1 unit (and the rounding of the
  // crossing routines) from the infinite line gives no crossing: every
  // crossing they accept lies on the line, up to rounding, and in the box.
  const double dx = static_cast<double>(bx) - ax, dy = static_cast<double>(by) - ay;
  const double dlen = std::sqrt(dx * dx + dy * dy);
  const double line_margin = (1.0 + 1e-4 * (std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by))) * dlen;
  const bool line_usable = std::isfinite(line_margin) && dlen > 1e-3;
  auto reaches = [&](const auto& sh) {
    if (!sh.bounded || !line_usable) return true;
    double cx = 0.5 * (static_cast<double>(sh.xmin) + sh.xmax), cy = 0.5 * (static_cast<double>(sh.ymin) + sh.ymax);
    double hx = 0.5 * (static_cast<double>(sh.xmax) - sh.xmin), hy = 0.5 * (static_cast<double>(sh.ymax) - sh.ymin);
    double cross = dx * (cy - ay) - dy * (cx - ax);
    return std::fabs(cross) <= std::fabs(dx) * hy + std::fabs(dy) * hx + line_margin;
  };
  // Which segments the line reaches, and whether the lists could overflow:
  // then every reached segment is intersected in order, as the full routine
  // does, so that the same crossings fill the lists.
  if (!reaches(shapes)) return;  // no segment meets the line
  // The reached segments in order (a buffer kept by the thread, so that no
  // call allocates once it has grown).
  thread_local std::vector<int> hits;
  hits.clear();
  int most = 0;
  for (int g = 0; g * kShapeGroup < n; ++g) {
    if (!reaches(shapes.groups[static_cast<std::size_t>(g)])) continue;
    const int from = g * kShapeGroup, to = std::min(n, from + kShapeGroup);
    for (int i = from; i < to; ++i) {
      const SegmentShape& sh = shapes.segments[static_cast<std::size_t>(i)];
      if (!reaches(sh)) continue;
      hits.push_back(i);
      most += most_crossings(sh);
    }
  }
  const bool may_overflow = most > capacity;
  if (contour_far && !may_overflow) return;

  OneBased<const float> x(x_in), y(y_in);
  CrossingList list{capacity, OneBased<int>(seg_in), OneBased<float>(sx_in), OneBased<float>(sy_in), count,
                    status};
  // Runs of reached segments: the merging never joins crossings of two
  // runs (a segment without crossings lies between them), so a run whose
  // box lies far from the box changes nothing inside it.
  const std::size_t m = hits.size();
  for (std::size_t r = 0; r < m;) {
    std::size_t end = r;
    ShapeBox run;
    for (; end < m && (end == r || hits[end] == hits[end - 1] + 1); ++end)
      widen(run, shapes.segments[static_cast<std::size_t>(hits[end])], end == r);
    if (may_overflow || !run.bounded || !far_apart(run.xmin, run.ymin, run.xmax, run.ymax, xmin, ymin, xmax, ymax)) {
      for (std::size_t k = r; k < end; ++k)
        if (!segment_crossings(shapes.segments[static_cast<std::size_t>(hits[k])], first + hits[k], x, y, ax, ay,
                               bx, by, list)) {
          return;  // the lists are full: no merging, as in the full routine
        }
    }
    r = end;
  }
  merge_vertex_crossings(first, last, list);
}

int point_on_segment(float ax, float ay, float bx, float by, float sx, float sy) {
  int result = 1;
  auto itrunc = [](float v) { return std::trunc(v); };
  if ((itrunc(sx) == itrunc(ax) && itrunc(sy) == itrunc(ay)) ||
      (itrunc(sx) == itrunc(bx) && itrunc(sy) == itrunc(by)))
    return 0;
  float lab, uabx, uaby, las, uasx, uasy, lsb, usbx, usby;
  geom::unit_direction(ax, ay, bx, by, lab, uabx, uaby);
  geom::unit_direction(ax, ay, sx, sy, las, uasx, uasy);
  geom::unit_direction(sx, sy, bx, by, lsb, usbx, usby);
  if (uabx * uasx + uaby * uasy > 0.0f && uabx * usbx + uaby * usby > 0.0f) result = 0;
  if (las > lab || lsb > lab) result = 1;
  return result;
}

void intersect_lines(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                     float b2x, float b2y, float& sx, float& sy, int& status) {
  const float slope_tol = orl::outline::convtol.slope_tolerance();
  const float dist_tol = orl::outline::convtol.distance_tolerance();
  float dax = a2x - a1x, day = a2y - a1y;
  float dbx = b2x - b1x, dby = b2y - b1y;
  status = 0;
  if (dax == 0.0f && day == 0.0f) {
    status = -1;
    return;
  }
  if (dbx == 0.0f && dby == 0.0f) {
    status = -2;
    return;
  }
  bool a_flat = std::fabs(day) <= std::fabs(dax);
  bool b_flat = std::fabs(dby) <= std::fabs(dbx);
  if (a_flat && b_flat) {
    float ma = day / dax, mb = dby / dbx;
    float ca = a1y - a1x * ma, cb = b1y - b1x * mb;
    if (std::fabs(ma - mb) < slope_tol) {
      status = std::fabs(ca - cb) <= dist_tol ? 3 : 1;
      return;
    }
    sx = (cb - ca) / (ma - mb);
    sy = sx * ma + ca;
  } else if (!a_flat && !b_flat) {
    float ma = dax / day, mb = dbx / dby;
    float ca = a1x - a1y * ma, cb = b1x - b1y * mb;
    if (std::fabs(ma - mb) < slope_tol) {
      status = std::fabs(ca - cb) <= dist_tol ? 2 : 1;
      return;
    }
    sy = (cb - ca) / (ma - mb);
    sx = sy * ma + ca;
  } else if (a_flat) {
    float ma = day / dax;
    float mb = dbx / dby;
    float cb = b1x - b1y * mb;
    sy = (a1x * ma - a1y - ma * cb) / (mb * ma - 1.0f);
    sx = sy * mb + cb;
  } else {
    float ma = dax / day;
    float mb = dby / dbx;
    float ca = a1x - a1y * ma;
    sy = (b1x * mb - mb * ca - b1y) / (mb * ma - 1.0f);
    sx = sy * ma + ca;
  }
}

void circle_line_intersections(float cx, float cy, float r, float ax, float ay, float bx,
                               float by, float& s1x, float& s1y, float& s2x, float& s2y,
                               int& code) {
  float rho = std::fabs(r);
  if (rho < 1.0f) {
    code = -1;
    return;
  }
  float dx = bx - ax, dy = by - ay;
  if (std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f) {
    code = -1;
    return;
  }
  float ex = ax - cx, ey = ay - cy;
  bool flat = std::fabs(dy) <= std::fabs(dx);
  float m, c, k, fx, fy;
  if (flat) {
    m = dy / dx;
    c = ey - m * ex;
    k = m * m + 1.0f;
    fx = -(c / k) * m;
    fy = c / k;
  } else {
    m = dx / dy;
    c = ex - m * ey;
    k = m * m + 1.0f;
    fx = c / k;
    fy = -(c / k) * m;
  }
  float q = fx * fx + fy * fy;
  float lo = rho * rho - 2.0f * rho;
  float hi = rho * rho + 2.0f * rho;
  if (q > hi) {
    code = 0;
    return;
  }
  if (q > lo) {
    code = 2;
    s1x = s2x = cx + fx;
    s1y = s2y = cy + fy;
    return;
  }
  code = 1;
  float w = std::sqrt(std::fmax(0.0f, k * rho * rho - c * c)) / k;
  float p = c * m / k;
  if (flat) {
    s1x = cx - p + w;
    s2x = cx - p - w;
    s1y = s1x * m + (ay - ax * m);
    s2y = s2x * m + (ay - ax * m);
  } else {
    s1y = cy - p + w;
    s2y = cy - p - w;
    s1x = s1y * m + (ax - ay * m);
    s2x = s2y * m + (ax - ay * m);
  }
}

}  // namespace orl::stems
