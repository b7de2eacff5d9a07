#include "fontfiles/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fontfiles/fortran_style.h"
#include "fontfiles/rws_status.h"

namespace {

// 1-based element access of an array passed by its first element.
template <class T>
inline T& E(T* p, long i) { return p[i - 1]; }

struct Vec {
  float x, y;
};
inline Vec diff_at(const float* x, const float* y, long a, long b) {  // P[a] - P[b]
  return {E(x, a) - E(x, b), E(y, a) - E(y, b)};
}
inline bool is_zero(Vec v) { return v.x == 0.0f && v.y == 0.0f; }
inline float cross(Vec u, Vec v) { return u.x * v.y - u.y * v.x; }
inline float dot(Vec u, Vec v) { return u.x * v.x + u.y * v.y; }

template <class T>
void rotate_range(int first, int last, int s, T* a) {
  if (!(first < s && s <= last)) return;
  std::rotate(a + first - 1, a + s - 1, a + last);
}

bool same_point(const float* x, const float* y, long a, long b) { return E(x, a) == E(x, b) && E(y, a) == E(y, b); }

// One side of py strictly below, the other at or above.
bool opposite_sides(float ya, float yb, float py) { return (ya < py && yb >= py) || (yb < py && ya >= py); }

}  // namespace

extern "C" {

void point_distance(const float* x1, const float* y1, const float* x2, const float* y2, float* d) {
  *d = orl::geom::distance_of(*x1, *y1, *x2, *y2);
}

void unit_direction(const float* x1, const float* y1, const float* x2, const float* y2, float* len, float* ux,
                    float* uy) {
  orl::geom::unit_direction_of(*x1, *y1, *x2, *y2, *len, *ux, *uy);
}

void test_between_directions(const float* ax, const float* ay, const float* bx, const float* by, const float* cx,
                             const float* cy, float* cross_ab, float* cross_ac, float* dot_ab, float* dot_ac,
                             int* result) {
  orl::geom::between_directions(*ax, *ay, *bx, *by, *cx, *cy, *cross_ab, *cross_ac, *dot_ab, *dot_ac, *result);
}

float normalize_angle(const float* a) { return orl::geom::normalize(*a); }

float angle_diff(const float* a, const float* b) { return orl::geom::diff(*a, *b); }

void angle_delta(const float* a, const float* b, float* result) { *result = orl::geom::delta(*a, *b); }

void corner_angle(const std::int16_t* codes, const float* x, const float* y, const int* pi_, const int* pj_,
                  float* angle) {
  const int i = *pi_, j = *pj_;
  auto code = [&](long k) { return k >= 1 ? E(codes, k) : std::int16_t{0}; };
  Vec din = diff_at(x, y, i, i - 1);
  if (is_zero(din) && code(i - 1) == 14 && code(i - 2) == 14) din = diff_at(x, y, i, i - 2);
  Vec dout = diff_at(x, y, j + 1, j);
  if (is_zero(dout) && code(j + 1) == 14 && code(j + 2) == 14) dout = diff_at(x, y, j + 2, j);
  if (is_zero(din) || is_zero(dout)) {
    *angle = 3.1415926f;
    return;
  }
  *angle = std::fabs(std::atan2(cross(din, dout), dot(din, dout)));
}

void contour_orientation(const std::int16_t* codes, const float* x, const float* y, const int* pf, const int* pl,
                         float* orientation, int* status) {
  const int first = *pf, last = *pl;
  if (first >= last) {
    *status = 2;
    return;
  }
  if (std::fabs(E(x, first) - E(x, last)) > 0.01 || std::fabs(E(y, first) - E(y, last)) > 0.01) {
    *status = 1;
    return;
  }
  *status = 0;
  float s = 0.0f;
  for (int i = first; i <= last - 1; ++i) {
    if (E(codes, i) < 0) continue;
    int k = E(codes, i + 1) >= 0 ? i + 1 : i + 2;  // one skipped point is bridged
    if (k > last) continue;
    float term = E(x, i) * E(y, k) - E(x, k) * E(y, i);
    s += term;
  }
  *orientation = s >= 0.0f ? 1.0f : -1.0f;
}

void point_in_contour(const float* x, const float* y, const int* pf, const int* pl, const float* ppx,
                      const float* ppy, int* result) {
  const int first = *pf, last = *pl;
  const float px = *ppx, py = *ppy;
  *result = 1;
  if (last <= first || !same_point(x, y, first, last)) return;
  int count = 0;
  int start = first;
  if (E(y, first) == py && E(x, first) < px) {
    if (last - 1 > first && opposite_sides(E(y, first + 1), E(y, last - 1), py)) ++count;
    start = first + 1;
  }
  for (int i = start; i <= last - 1; ++i) {
    float y0 = E(y, i), y1 = E(y, i + 1);
    if ((y0 < py && y1 > py) || (y0 > py && y1 < py)) {
      if (E(x, i) < px && E(x, i + 1) < px) {
        ++count;
      } else {
        float c = (y1 - y0) * (px - E(x, i)) - (E(x, i + 1) - E(x, i)) * (py - y0);
        if (y1 > y0 ? c > 0.0f : c < 0.0f) ++count;
      }
    } else if (y0 == py && E(x, i) < px && i > first) {
      if (opposite_sides(E(y, i - 1), y1, py)) ++count;
    }
  }
  if (count % 2 == 1) *result = -1;
}

bool points_on_one_line(const float* x, const float* y, int first, int last) {
  const double x0 = x[first - 1], y0 = y[first - 1];
  double dx = 0.0, dy = 0.0;
  for (int k = first + 1; k <= last; ++k) {
    const double ux = x[k - 1] - x0, uy = y[k - 1] - y0;
    if (ux * ux + uy * uy > dx * dx + dy * dy) dx = ux, dy = uy;
  }
  for (int k = first + 1; k <= last; ++k)
    if ((x[k - 1] - x0) * dy - (y[k - 1] - y0) * dx != 0.0) return false;
  return true;
}

void polygon_area(const float* x, const float* y, const int* pf, const int* pl, float* area, int* open) {
  const int first = *pf, last = *pl;
  *open = same_point(x, y, first, last) ? 0 : 1;
  float s = 0.0f;
  for (int i = first; i <= last - 1; ++i) s += E(x, i) * E(y, i + 1) - E(x, i + 1) * E(y, i);
  *area = std::fabs(s) / 2.0f;
}

void contour_nesting(const float* x, const float* y, const int* before, std::int16_t* dir, const int* pnc) {
  const int nc = *pnc;
  if (nc <= 0) return;
  struct C {
    int first, last, xmin, xmax, flag, ymin, ymax;
  };
  std::vector<C> cs(static_cast<std::size_t>(nc));
  int run = *before;
  for (int c = 1; c <= nc; ++c) {
    const std::int16_t* w = dir + 6 * c - 4;
    int count = static_cast<std::uint16_t>(w[0]);
    cs[c - 1] = {run + 1, run + count, w[1], w[2], w[3], w[4], w[5]};
    run += count;
  }
  std::vector<int> inside(static_cast<std::size_t>(nc), 0);
  for (int c = 0; c < nc; ++c) {
    const C& a = cs[c];
    if (a.flag != -1) continue;
    int span = a.last - a.first;
    int samples = std::min(span, 5);
    int half = samples / 2;
    for (int d = 0; d < nc; ++d) {
      if (d == c || cs[d].flag != -1) continue;
      const C& b = cs[d];
      if (a.xmax < b.xmin || b.xmax < a.xmin || a.ymax < b.ymin || b.ymax < a.ymin) continue;
      // The samples are tried until the majority is certain either way:
      // the same answer as counting all of them, with fewer point tests
      // (every pair of a glyph's contours whose boxes meet is measured).
      int hits = 0;
      for (int s = 1; s <= samples && hits <= half && hits + samples - s + 1 > half; ++s) {
        int k = a.first + orl::ftn::nint(static_cast<float>(s - 1) * static_cast<float>(span) /
                                         static_cast<float>(samples));
        int r = 1;
        point_in_contour(x, y, &b.first, &b.last, &E(x, k), &E(y, k), &r);
        if (r == -1) ++hits;
      }
      if (hits > half) ++inside[c];
    }
  }
  // The counts replace the flags only once every contour has been measured,
  // so that an outer contour counts for the contours after it.
  for (int c = 1; c <= nc; ++c) {
    std::int16_t& flag = dir[6 * c - 1];
    if (cs[c - 1].flag == -1)
      flag = static_cast<std::int16_t>(inside[c - 1]);
    else if (flag == -2)
      flag = 0;
  }
}

void reverse_contour(const int* pf, const int* pl, std::int16_t* codes, float* x, float* y) {
  const int first = *pf, last = *pl;
  if (first >= last) return;
  for (int i = first; i <= (first + last - 1) / 2; ++i) {
    int k = first + last - i;
    std::swap(E(codes, i), E(codes, k));
    std::swap(E(x, i), E(x, k));
    std::swap(E(y, i), E(y, k));
  }
  std::swap(E(codes, first), E(codes, last));
}

void move_contour_start(const int* pf, const int* pl, std::int16_t* codes, float* x, float* y) {
  const int first = *pf, last = *pl;
  if (last - first < 2 || !same_point(x, y, first, last)) return;
  if (E(codes, last) == 13) return;
  int s = 0;
  for (int i = first + 1; i <= last - 1 && !s; ++i)
    if (E(codes, i) == 13) s = i;
  if (!s) {
    if (E(codes, last) == 15 && E(codes, first + 1) == 15) return;
    for (int i = first + 1; i <= last - 1 && !s; ++i)
      if (E(codes, i) == 15 && E(codes, i + 1) == 15) s = i;
  }
  if (!s) {
    for (int i = first; i <= last; ++i)
      if (E(codes, i) < 0) return;
    Vec din = diff_at(x, y, last, last - 1);
    Vec d = diff_at(x, y, first + 1, first);
    if (d.x * din.x < 0.0f || d.y * din.y < 0.0f) return;
    for (int i = first + 1; i <= last - 1 && !s; ++i) {
      Vec e = diff_at(x, y, i + 1, i);
      if (e.x * d.x < 0.0f || e.y * d.y < 0.0f)
        s = i;
      else
        d = e;
    }
  }
  if (!s) return;
  E(codes, first) = E(codes, last);
  int lm1 = last - 1;
  rotate_codes(&first, &lm1, &s, codes);
  rotate_reals(&first, &lm1, &s, x);
  rotate_reals(&first, &lm1, &s, y);
  E(codes, last) = E(codes, first);
  E(x, last) = E(x, first);
  E(y, last) = E(y, first);
  E(codes, first) = 12;
}

void rotate_reals(const int* first, const int* last, const int* s, float* a) { rotate_range(*first, *last, *s, a); }
void rotate_codes(const int* first, const int* last, const int* s, std::int16_t* a) {
  rotate_range(*first, *last, *s, a);
}

void copy_reals(const float* source, const int* n, float* target) {
  if (*n == 0) return;
  long k = *n > 0 ? *n : -static_cast<long>(*n);
  std::memmove(target, source, static_cast<std::size_t>(k) * sizeof(float));
}
void copy_ints(const std::int32_t* source, const int* n, std::int32_t* target) {
  if (*n == 0) return;
  long k = *n > 0 ? *n : -static_cast<long>(*n);
  std::memmove(target, source, static_cast<std::size_t>(k) * sizeof(std::int32_t));
}

void add_scaled_point(const int* capacity, const float* factor, const int* code, const float* u, const float* v,
                      int* count, std::int16_t* codes, float* x, float* y, int* status) {
  *status = 0;
  if (*count >= *capacity) {
    *status = orl::rws::kNoRoom;
    return;
  }
  ++*count;
  E(codes, *count) = static_cast<std::int16_t>(*code);
  E(x, *count) = *factor * *u;
  E(y, *count) = *factor * *v;
}

void bezier_point(const float* x, const float* y, const int* pi_, const float* pt, float* px, float* py) {
  const int i = *pi_;
  const float t = *pt, s = 1.0f - t;
  float a = s * s * s, b = 3.0f * t * s * s, c = 3.0f * t * t * s, d = t * t * t;
  *px = a * E(x, i) + b * E(x, i + 1) + c * E(x, i + 2) + d * E(x, i + 3);
  *py = a * E(y, i) + b * E(y, i + 1) + c * E(y, i + 2) + d * E(y, i + 3);
}

void bezier_tangent_angle(const float* x, const float* y, const int* pi_, const float* pt, float* angle) {
  const int i = *pi_;
  const float t = *pt;
  Vec d;
  if (t == 0.0f) {
    d = diff_at(x, y, i + 1, i);
    if (is_zero(d)) d = diff_at(x, y, i + 2, i);
  } else if (t == 1.0f) {
    d = diff_at(x, y, i + 3, i + 2);
    if (is_zero(d)) d = diff_at(x, y, i + 3, i + 1);
  } else {
    float s = 1.0f - t;
    float a = -3.0f * s * s, b = 3.0f * (3.0f * t * t - 4.0f * t + 1.0f), c = 3.0f * (2.0f * t - 3.0f * t * t),
          e = 3.0f * t * t;
    d.x = a * E(x, i) + b * E(x, i + 1) + c * E(x, i + 2) + e * E(x, i + 3);
    d.y = a * E(y, i) + b * E(y, i + 1) + c * E(y, i + 2) + e * E(y, i + 3);
  }
  *angle = std::atan2(d.y, d.x);
}

void bezier_turning(const float* x, const float* y, const int* pi_, float* total) {
  const int i = *pi_;
  *total = 0.0f;
  Vec start = diff_at(x, y, i + 1, i);
  if (is_zero(start)) start = diff_at(x, y, i + 2, i);
  Vec end = diff_at(x, y, i + 3, i + 2);
  if (is_zero(end)) end = diff_at(x, y, i + 3, i + 1);
  if (is_zero(start) || is_zero(end)) return;
  float t0 = 0.0f, prev;
  bezier_tangent_angle(x, y, &i, &t0, &prev);
  for (int k = 1; k <= 100; ++k) {
    float t = static_cast<float>(k) / 100.0f, a;
    bezier_tangent_angle(x, y, &i, &t, &a);
    *total += orl::geom::diff(a, prev);
    prev = a;
  }
}

void bezier_inflections(const float* x, const float* y, const int* pi_, int* found, float* t) {
  const int i = *pi_;
  *found = 0;
  *t = 0.0f;
  Vec p0{E(x, i), E(y, i)}, p1{E(x, i + 1), E(y, i + 1)}, p2{E(x, i + 2), E(y, i + 2)}, p3{E(x, i + 3), E(y, i + 3)};
  Vec a{p1.x - p0.x, p1.y - p0.y};
  Vec b{p0.x - 2.0f * p1.x + p2.x, p0.y - 2.0f * p1.y + p2.y};
  Vec c{-p0.x + 3.0f * p1.x - 3.0f * p2.x + p3.x, -p0.y + 3.0f * p1.y - 3.0f * p2.y + p3.y};
  float D = cross(b, c);
  if (D == 0.0f) return;
  float h = cross(a, c) * 0.5f / D;
  float q = cross(a, b) / D;
  float disc = h * h - q;
  if (disc < 0.0f) return;
  float r = std::sqrt(disc);
  float r1 = -h + r, r2 = -h - r;
  bool in1 = r1 > 0.0f && r1 < 1.0f, in2 = r2 > 0.0f && r2 < 1.0f;
  if (!in1 && !in2) return;
  float root = in1 && in2 ? std::min(r1, r2) : (in1 ? r1 : r2);
  if (root >= 0.1f && root <= 0.9f) {
    *found = 1;
    *t = root;
  }
}

void bezier_bisect(const float* x, const float* y, const int* i, float* t, const float* lower, const float* upper,
                   const float* direction, const float* target) {
  bool fragile = false;
  *t = orl::geom::bisect_with_slack(x, y, *i, *lower, *upper, *direction, *target, -1.0f, &fragile);
}

void straighten_bezier(const int*, float* x0, float* y0, float* x1, float* y1, float* x2, float* y2, float* x3,
                       float* y3) {
  Vec d01{*x1 - *x0, *y1 - *y0}, d02{*x2 - *x0, *y2 - *y0}, d03{*x3 - *x0, *y3 - *y0};
  Vec d12{*x2 - *x1, *y2 - *y1}, d13{*x3 - *x1, *y3 - *y1}, d23{*x3 - *x2, *y3 - *y2};
  if (std::fabs(d01.x) <= 1.0f && std::fabs(d01.y) <= 1.0f) {
    *x1 = *x0;
    *y1 = *y0;
    d01 = {0.0f, 0.0f};
  }
  if (std::fabs(d23.x) <= 1.0f && std::fabs(d23.y) <= 1.0f) {
    *x2 = *x3;
    *y2 = *y3;
    d23 = {0.0f, 0.0f};
  }
  if (!(cross(d03, d01) == 0.0f && cross(d03, d02) == 0.0f) || is_zero(d03)) return;
  if (dot(d03, d01) > 0.0f && dot(d03, d02) > 0.0f && dot(d03, d12) > 0.0f && dot(d03, d13) > 0.0f &&
      dot(d03, d23) > 0.0f)
    return;
  *x1 = *x0 + 0.33333334f * d03.x;
  *y1 = *y0 + 0.33333334f * d03.y;
  *x2 = *x0 + 0.6666667f * d03.x;
  *y2 = *y0 + 0.6666667f * d03.y;
}

}  // extern "C"

namespace orl::geom {

namespace {

// The derivative direction of the cubic at i at parameter t, as
// bezier_tangent_angle takes its angle (the legs at t = 0 and t = 1).
Vec tangent_direction(const float* x, const float* y, int i, float t) {
  if (t == 0.0f) {
    Vec d = diff_at(x, y, i + 1, i);
    return is_zero(d) ? diff_at(x, y, i + 2, i) : d;
  }
  if (t == 1.0f) {
    Vec d = diff_at(x, y, i + 3, i + 2);
    return is_zero(d) ? diff_at(x, y, i + 3, i + 1) : d;
  }
  float s = 1.0f - t;
  float a = -3.0f * s * s, b = 3.0f * (3.0f * t * t - 4.0f * t + 1.0f), c = 3.0f * (2.0f * t - 3.0f * t * t),
        e = 3.0f * t * t;
  return {a * E(x, i) + b * E(x, i + 1) + c * E(x, i + 2) + e * E(x, i + 3),
          a * E(y, i) + b * E(y, i + 1) + c * E(y, i + 2) + e * E(y, i + 3)};
}


// The weights tangent_direction gives the four points at t = k / 100,
// k = 1..99, computed once by the same float operations.
struct TangentWeights {
  float a[100], b[100], c[100], e[100];
  TangentWeights() {
    for (int k = 1; k < 100; ++k) {
      const float t = static_cast<float>(k) / 100.0f;
      const float s = 1.0f - t;
      a[k] = -3.0f * s * s;
      b[k] = 3.0f * (3.0f * t * t - 4.0f * t + 1.0f);
      c[k] = 3.0f * (2.0f * t - 3.0f * t * t);
      e[k] = 3.0f * t * t;
    }
  }
};
const TangentWeights& tangent_weights() {
  static const TangentWeights w;
  return w;
}

}  // namespace

namespace {

// How far bezier_turning's float sum can lie from the exact sum of the
// angles between its tangents: its differences of arc tangents telescope,
// so only the first and the last arc tangent's error stays (a few ulps of pi
// each), besides the rounding of 100 additions (half an ulp of the partial
// sum each, the partial sums at most `largest` in size), of the differences
// (together at most `turned`), and of the float 2 pi of each wrap through
// pi; the bound takes four times all of that. Larger `largest` or `turned`
// only widen it.
float turning_slack(double largest, double turned, int wraps) {
  return static_cast<float>(4.0 * (2e-6 + 100.0 * largest * 0x1p-24 + turned * 0x1p-24 + wraps * 1e-6 + 1e-6));
}

// The sum of the arc tangents of every step, each taken by its series where
// that is close enough, else by atan2: the general case of turning_estimate.
TurnEstimate turning_by_steps(const float* vx, const float* vy, const double* cs, const double* ds) {
  double total = 0.0, largest = 0.0, turned = 0.0;
  int wraps = 0;
  double series[101];
  for (int k = 1; k <= 100; ++k) {
    // atan of z = c / d by its series: below 1e-8 off for |z| <= 0.3
    const double z = cs[k] / ds[k], z2 = z * z;
    series[k] = z * (1.0 - z2 * (1.0 / 3 - z2 * (1.0 / 5 - z2 * (1.0 / 7 - z2 * (1.0 / 9 - z2 / 11)))));
  }
  for (int k = 1; k <= 100; ++k) {
    if (vx[k] == 0.0f && vy[k] == 0.0f) return {0.0f, -1.0f};
    const double c = cs[k], d = ds[k];
    if (d <= 0.0 && std::fabs(c) <= 0.02 * -d) return {0.0f, -1.0f};  // near half a turn
    const double step = d > 0.0 && std::fabs(c) <= 0.3 * d ? series[k] : std::atan2(c, d);
    total += step;
    turned += std::fabs(step);
    if (std::fabs(total) > largest) largest = std::fabs(total);
    if ((vy[k - 1] < 0.0f) != (vy[k] < 0.0f)) ++wraps;
  }
  return {static_cast<float>(total), turning_slack(largest, turned, wraps)};
}

}  // namespace

TurnEstimate turning_estimate(const float* x, const float* y, int i) {
  Vec start = diff_at(x, y, i + 1, i);
  if (is_zero(start)) start = diff_at(x, y, i + 2, i);
  Vec end = diff_at(x, y, i + 3, i + 2);
  if (is_zero(end)) end = diff_at(x, y, i + 3, i + 1);
  if (is_zero(start) || is_zero(end)) return {0.0f, 0.0f};  // bezier_turning gives 0 then
  const Vec first = tangent_direction(x, y, i, 0.0f);
  // The tangent directions at k / 100 first (tangent_direction, its
  // weights taken from the table), in one loop the compiler can vectorise.
  const TangentWeights& tw = tangent_weights();
  const float x0 = E(x, i), x1 = E(x, i + 1), x2 = E(x, i + 2), x3 = E(x, i + 3);
  const float y0 = E(y, i), y1 = E(y, i + 1), y2 = E(y, i + 2), y3 = E(y, i + 3);
  float vx[101], vy[101];
  for (int k = 1; k < 100; ++k) {
    vx[k] = tw.a[k] * x0 + tw.b[k] * x1 + tw.c[k] * x2 + tw.e[k] * x3;
    vy[k] = tw.a[k] * y0 + tw.b[k] * y1 + tw.c[k] * y2 + tw.e[k] * y3;
  }
  const Vec last = tangent_direction(x, y, i, 1.0f);
  vx[100] = last.x;
  vy[100] = last.y;
  vx[0] = first.x;
  vy[0] = first.y;
  // The cross and dot products of neighbouring tangents (the float
  // products are exact in double).
  double cs[101], ds[101];
  for (int k = 1; k <= 100; ++k) {
    cs[k] = static_cast<double>(vx[k - 1]) * vy[k] - static_cast<double>(vy[k - 1]) * vx[k];
    ds[k] = static_cast<double>(vx[k - 1]) * vx[k] + static_cast<double>(vy[k - 1]) * vy[k];
  }
  // The usual case: every step below 45 degrees (0 < |c| <= d would not
  // hold for a zero tangent or a step near half a turn). The angles of the
  // steps sum to the angle from the first tangent to the last, one atan2,
  // plus a whole number of turns; z = c / d, the tangent of each step,
  // lies within |z|^3 / 3 above atan z in size, so the sum of the z finds
  // that number while those errors stay below a radian, and |z| bounds
  // each step's size from above for the slack. Each step's z and its size
  // in one loop the compiler can vectorise, then their sums by four lanes
  // (their order matters to none of these uses).
  double zs[101], as[101], bad[101];
  for (int k = 1; k <= 100; ++k) {
    const double c = cs[k], d = ds[k];
    const double z = c / d;
    zs[k] = z;
    as[k] = std::fabs(z);
    bad[k] = d > 0.0 && std::fabs(c) <= d ? 0.0 : 1.0;
  }
  double sum4[4] = {}, turned4[4] = {}, bad4[4] = {};
  for (int k = 1; k <= 100; k += 4)
    for (int l = 0; l < 4; ++l) {
      sum4[l] += zs[k + l];
      turned4[l] += as[k + l];
      bad4[l] += bad[k + l];
    }
  const bool small = (bad4[0] + bad4[1]) + (bad4[2] + bad4[3]) == 0.0;
  if (!small) return turning_by_steps(vx, vy, cs, ds);
  const double turned = (turned4[0] + turned4[1]) + (turned4[2] + turned4[3]);
  const double sum = (sum4[0] + sum4[1]) + (sum4[2] + sum4[3]);
  // The errors sum to at most the sum of |z|^3 / 3, which is below
  // turned / 3 as no |z| exceeds 1: counted only when that is not below 1.
  if (turned >= 3.0) {
    double off = 0.0;
    for (int k = 1; k <= 100; ++k) off += as[k] * as[k] * as[k];
    if (off / 3.0 >= 1.0) return turning_by_steps(vx, vy, cs, ds);
  }
  int wraps = 0;
  for (int k = 1; k <= 100; ++k) wraps += (vy[k - 1] < 0.0f) != (vy[k] < 0.0f);
  const double c = static_cast<double>(vx[0]) * vy[100] - static_cast<double>(vy[0]) * vx[100];
  const double d = static_cast<double>(vx[0]) * vx[100] + static_cast<double>(vy[0]) * vy[100];
  const double base = std::atan2(c, d);
  const double turn = 2.0 * 3.14159265358979323846;
  const double total = base + std::nearbyint((sum - base) / turn) * turn;
  // No partial sum of the angles is larger in size than the sum of the
  // step sizes, nor that than the sum of the |z|.
  return {static_cast<float>(total), turning_slack(turned, turned, wraps)};
}

namespace {

// The arc tangent of y / x in double, within 1e-10 of the exact angle, or
// false where atan2f's sign of a zero or an infinite or undefined input
// would need more care (y zero, x or y not finite).
bool atan2_close(float yf, float xf, double* angle) {
  const double x = xf, y = yf;
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (yf == 0.0f || !(ax < INFINITY) || !(ay < INFINITY)) return false;
  const bool steep = ay > ax;
  double z = steep ? ax / ay : ay / ax;  // 0..1
  double base = 0.0;
  // atan z = pi/4 + atan((z - 1) / (z + 1)), the latter within tan(pi/8).
  if (z > 0.41421356237309503) {
    z = (z - 1.0) / (z + 1.0);
    base = 0.78539816339744831;
  }
  // The series to z^21: the first term left out is below 1e-10.
  const double z2 = z * z;
  double p = 1.0 / 21;
  p = 1.0 / 19 - z2 * p;
  p = 1.0 / 17 - z2 * p;
  p = 1.0 / 15 - z2 * p;
  p = 1.0 / 13 - z2 * p;
  p = 1.0 / 11 - z2 * p;
  p = 1.0 / 9 - z2 * p;
  p = 1.0 / 7 - z2 * p;
  p = 1.0 / 5 - z2 * p;
  p = 1.0 / 3 - z2 * p;
  p = 1.0 - z2 * p;
  double r = base + z * p;
  if (steep) r = 1.5707963267948966 - r;
  if (x < 0.0) r = 3.141592653589793 - r;
  *angle = y < 0.0 ? -r : r;
  return true;
}

// The steps of a bisection: the point found, or fragile, or the lower or
// the upper end moved to the midpoint.
enum class Step { kUnknown, kFound, kFragile, kRaise, kLower };

// A step as bisect_with_slack decides it from the float tangent angle.
Step exact_step(Vec v, float target, float tol, float sign, float slack, float margin) {
  const float ang = std::atan2(v.y, v.x);
  const float d = diff(ang, target);
  if (slack >= 0.0f && (std::fabs(std::fabs(ang - target) - 3.1415926f) <= margin ||
                        std::fabs(d) >= 3.14159f - margin || std::fabs(std::fabs(d) - tol) <= margin ||
                        std::fabs(d) <= margin))
    return Step::kFragile;
  if (std::fabs(d) < tol) return Step::kFound;
  return sign * d < 0.0f ? Step::kRaise : Step::kLower;
}

// The same step from an angle within 1e-10 of the exact one, where it
// decides as the float angle would: atan2f lies within a few units in the
// last place of the exact angle (below 1e-6), and each float operation on
// the way rounds by at most half a unit of a few (below 1e-6 together), so
// a comparison whose two sides lie farther apart than kSure gives what the
// float operations give. kUnknown when one does not.
Step close_step(Vec v, float target, float tol, float sign, float slack, float margin) {
  constexpr double kSure = 1e-5;
  double ang;
  if (!atan2_close(v.y, v.x, &ang)) return Step::kUnknown;
  // Whether p > q as the float values would say: 1 yes, 0 no, -1 unsure.
  auto above = [&](double p, double q) { return p - q > kSure ? 1 : (q - p > kSure ? 0 : -1); };
  // diff(ang, target) (angle_diff and normalize_angle, their constants).
  const float pi = 3.1415926f, two_pi = 2.0f * pi;
  double av = ang;
  float bv = target;
  const int wrap = above(std::fabs(av - target) - static_cast<double>(pi), 0.0);
  if (wrap < 0) return Step::kUnknown;
  if (wrap == 1) {
    if (bv < 0.0f) bv += two_pi;
    const int negative = above(0.0, av);
    if (negative < 0) return Step::kUnknown;
    if (negative == 1) av += static_cast<double>(two_pi);
  }
  double d = av - static_cast<double>(bv);
  const double npi = 3.14159f, ntwo_pi = 6.28318f;
  const int low = above(0.0, d + npi), high = above(d - npi, 0.0);
  if (low < 0 || high < 0) return Step::kUnknown;
  if (low == 1)
    d += ntwo_pi;
  else if (high == 1)
    d -= ntwo_pi;
  const double ad = std::fabs(d);
  if (slack >= 0.0f) {
    // Fragile when any of the four holds; sure of no when none can.
    const int c1 = above(static_cast<double>(margin), std::fabs(std::fabs(ang - target) - static_cast<double>(pi)));
    const int c2 = above(ad, static_cast<double>(3.14159f - margin));
    const int c3 = above(static_cast<double>(margin), std::fabs(ad - static_cast<double>(tol)));
    const int c4 = above(static_cast<double>(margin), ad);
    if (c1 == 1 || c2 == 1 || c3 == 1 || c4 == 1) return Step::kFragile;
    if (c1 < 0 || c2 < 0 || c3 < 0 || c4 < 0) return Step::kUnknown;
  }
  const int found = above(static_cast<double>(tol), ad);
  if (found < 0) return Step::kUnknown;
  if (found == 1) return Step::kFound;
  const int raise = above(0.0, static_cast<double>(sign) * d);
  if (raise < 0) return Step::kUnknown;
  return raise == 1 ? Step::kRaise : Step::kLower;
}

}  // namespace

float bisect_with_slack(const float* x, const float* y, int i, float lower, float upper, float direction,
                        float target, float slack, bool* fragile) {
  const float tol = 0.005f;
  const float sign = direction < 0.0f ? -1.0f : 1.0f;
  // How near a threshold a decision may be while a target within the slack
  // (and the rounding of the differences) still decides it alike.
  const float margin = slack + 1e-5f;
  float a = lower, b = upper, t;
  for (int tested = 0;; ++tested) {
    t = (a + b) / 2.0f;
    if (tested >= 1000) return t;
    // The tangent of bezier_tangent_angle; its angle taken without atan2f
    // wherever the step is sure without it.
    const Vec v = tangent_direction(x, y, i, t);
    Step step = close_step(v, target, tol, sign, slack, margin);
    if (step == Step::kUnknown) step = exact_step(v, target, tol, sign, slack, margin);
    if (step == Step::kFragile) {
      *fragile = true;
      return t;
    }
    if (step == Step::kFound) return t;
    const float a0 = a, b0 = b;
    if (step == Step::kRaise)
      a = t;
    else
      b = t;
    // The interval no longer changes: every further midpoint is this one,
    // up to the thousandth.
    if (a == a0 && b == b0) return t;
  }
}

}  // namespace orl::geom
