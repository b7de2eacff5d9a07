// Outline geometry shared by the record layer, the BE to ZK labelling, the
// curve fitting, the contour identification and the stem check.
//
// Every routine takes its arguments by reference and works on 1-based point
// arrays (codes as 16-bit PointKind, x and y as 32-bit floats), in single
// precision unless a constant is named double. Tolerances are fixed: callers
// compare the results against further thresholds. A cubic segment "at i" is
// the four points P[i] .. P[i+3].
//
//   point_distance(x1, y1, x2, y2, d)
//   unit_direction(x1, y1, x2, y2, len, ux, uy)   len < 0.1: len 0, (1, 0)
//   test_between_directions(ax, ay, bx, by, cx, cy, crAB, crAC, dotAB, dotAC,
//       result)   +-1 when A lies between B and C (cross >= 0.0015 and dot
//       >= 0.1 each; sign: side of B), else 0
//   normalize_angle(a) -> a brought once into -pi..pi (3.14159, 6.28318)
//   angle_diff(a, b)   -> a - b in -pi..pi (3.1415926)
//   angle_delta(a, b, r)  the same with double-precision constants
//   corner_angle(codes, x, y, i, j, angle)  between the direction into i and
//       out of j, 0..pi; pi when a direction is zero
//   contour_orientation(codes, x, y, first, last, o, status)  +1 / -1;
//       status 1 open (ends > 0.01 apart), 2 first >= last (o unset)
//   contour_nesting(x, y, before, dir, nc)  nesting counts from the
//       temporary entries pack_contour_directory leaves in the directory
//   point_in_contour(x, y, first, last, px, py, result)  -1 inside, 1 outside
//       (1 also when the contour is not closed exactly)
//   polygon_area(x, y, first, last, area, open)
//   reverse_contour(first, last, codes, x, y)   end codes stay in place
//   move_contour_start(first, last, codes, x, y)
//   rotate_reals / rotate_codes(first, last, s, a)  s comes first
//   copy_reals / copy_ints(source, n, target)  n < 0 copies backwards
//   add_scaled_point(cap, factor, code, u, v, count, codes, x, y, status)
//       status 17 (nothing stored) when count has reached cap
//   bezier_point(x, y, i, t, px, py)
//   bezier_tangent_angle(x, y, i, t, angle)
//   bezier_turning(x, y, i, total)      100 steps of angle_diff
//   bezier_inflections(x, y, i, found, t)  one root in 0.1..0.9, or none
//   bezier_bisect(x, y, i, t, lower, upper, direction, target)
//   straighten_bezier(seg, x0, y0, x1, y1, x2, y2, x3, y3)  in place
#pragma once

#include <cmath>
#include <cstdint>

extern "C" {

void point_distance(const float* x1, const float* y1, const float* x2, const float* y2, float* d);
void unit_direction(const float* x1, const float* y1, const float* x2, const float* y2, float* len, float* ux,
                    float* uy);
void test_between_directions(const float* ax, const float* ay, const float* bx, const float* by, const float* cx,
                             const float* cy, float* cross_ab, float* cross_ac, float* dot_ab, float* dot_ac,
                             int* result);
float normalize_angle(const float* a);
float angle_diff(const float* a, const float* b);
void angle_delta(const float* a, const float* b, float* result);
void corner_angle(const std::int16_t* codes, const float* x, const float* y, const int* i, const int* j,
                  float* angle);
void contour_orientation(const std::int16_t* codes, const float* x, const float* y, const int* first,
                         const int* last, float* orientation, int* status);
void contour_nesting(const float* x, const float* y, const int* before, std::int16_t* dir, const int* nc);
void point_in_contour(const float* x, const float* y, const int* first, const int* last, const float* px,
                      const float* py, int* result);
void polygon_area(const float* x, const float* y, const int* first, const int* last, float* area, int* open);
// Whether the points first..last (1-based) all lie on one line through the
// first, exactly. A closed contour whose points have no area is flat only
// then: a cusp whose control polygon crosses itself has area 0 too, while
// its curve encloses area.
bool points_on_one_line(const float* x, const float* y, int first, int last);
void reverse_contour(const int* first, const int* last, std::int16_t* codes, float* x, float* y);
void move_contour_start(const int* first, const int* last, std::int16_t* codes, float* x, float* y);
void rotate_reals(const int* first, const int* last, const int* s, float* a);
void rotate_codes(const int* first, const int* last, const int* s, std::int16_t* a);
void copy_reals(const float* source, const int* n, float* target);
void copy_ints(const std::int32_t* source, const int* n, std::int32_t* target);
void add_scaled_point(const int* capacity, const float* factor, const int* code, const float* u, const float* v,
                      int* count, std::int16_t* codes, float* x, float* y, int* status);
void bezier_point(const float* x, const float* y, const int* i, const float* t, float* px, float* py);
void bezier_tangent_angle(const float* x, const float* y, const int* i, const float* t, float* angle);
void bezier_turning(const float* x, const float* y, const int* i, float* total);
void bezier_inflections(const float* x, const float* y, const int* i, int* found, float* t);
void bezier_bisect(const float* x, const float* y, const int* i, float* t, const float* lower, const float* upper,
                   const float* direction, const float* target);
void straighten_bezier(const int* segment, float* x0, float* y0, float* x1, float* y1, float* x2, float* y2,
                       float* x3, float* y3);

}  // extern "C"

// Value-taking forms for C++ callers. The small routines are defined here,
// inline, and the routines above of the same name take them: the same
// float operations in the same order, so the same results.
namespace orl::geom {

inline float distance_of(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2;
  const float dy = y1 - y2;
  return std::sqrt(dy * dy + dx * dx);
}
inline void unit_direction_of(float x1, float y1, float x2, float y2, float& len, float& ux, float& uy) {
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float l = std::sqrt(dy * dy + dx * dx);
  if (l < 0.1f) {
    len = 0.0f;
    ux = 1.0f;
    uy = 0.0f;
    return;
  }
  len = l;
  ux = dx / l;
  uy = dy / l;
}
inline void between_directions(float ax, float ay, float bx, float by, float cx, float cy, float& cross_ab,
                               float& cross_ac, float& dot_ab, float& dot_ac, int& result) {
  result = 1;
  cross_ab = ax * by - ay * bx;
  cross_ac = ax * cy - ay * cx;
  if (cross_ab * cross_ac > 0.0f) {
    result = 0;
    return;
  }
  if (cross_ab > 0.0f) result = -1;
  cross_ab = std::fabs(cross_ab);
  cross_ac = std::fabs(cross_ac);
  if (cross_ab < 0.0015f || cross_ac < 0.0015f) result = 0;
  dot_ab = ax * bx + ay * by;
  dot_ac = ax * cx + ay * cy;
  if (dot_ab < 0.1f || dot_ac < 0.1f) result = 0;
}
inline float normalize(float v) {
  const float pi = 3.14159f, two_pi = 6.28318f;
  if (v + pi < 0.0f) return v + two_pi;
  if (v - pi > 0.0f) return v - two_pi;
  return v;
}
inline float diff(float av, float bv) {
  const float pi = 3.1415926f, two_pi = 2.0f * pi;
  if (std::fabs(av - bv) - pi > 0.0f) {
    if (bv < 0.0f) bv += two_pi;
    if (av < 0.0f) av += two_pi;
  }
  return normalize(av - bv);
}
inline float delta(float av, float bv) {
  const double pi = 3.1415926, two_pi = 6.28318;
  if (std::fabs(av - bv) - pi > 0.0) {
    if (bv < 0.0f) bv = static_cast<float>(bv + two_pi);
    if (av < 0.0f) av = static_cast<float>(av + two_pi);
  }
  float d = av - bv;
  if (d + pi < 0.0)
    d = static_cast<float>(d + two_pi);
  else if (d - pi > 0.0)
    d = static_cast<float>(d - two_pi);
  return d;
}
inline float tangent_angle(const float* x, const float* y, int i, float t) {
  float a;
  bezier_tangent_angle(x, y, &i, &t, &a);
  return a;
}
inline float turning(const float* x, const float* y, int i) {
  float a;
  bezier_turning(x, y, &i, &a);
  return a;
}
// A cheap value of bezier_turning, for decisions that need only its sign
// or its rough size: the angles between the same 101 tangent directions,
// summed; for the usual small steps as the angle from the first tangent to
// the last (one arc tangent) plus the whole turns the steps' tangents add.
// `value` lies within `slack` of what bezier_turning gives; slack 0: the
// value is exact (a zero start or end leg); slack < 0: no estimate (a zero
// tangent or a step near half a turn, where bezier_turning's wrap decides).
struct TurnEstimate {
  float value, slack;
};
TurnEstimate turning_estimate(const float* x, const float* y, int i);

// bezier_bisect for a target known only within +-slack of the one meant.
// *fragile becomes true (and the result is not to be used) when one of the
// bisection's decisions could go the other way for a target in that range;
// otherwise the result is bit for bit the one bezier_bisect gives for any
// such target.
float bisect_with_slack(const float* x, const float* y, int i, float lower, float upper, float direction,
                        float target, float slack, bool* fragile);

inline float corner(const std::int16_t* codes, const float* x, const float* y, int i, int j) {
  float a;
  corner_angle(codes, x, y, &i, &j, &a);
  return a;
}

}  // namespace orl::geom
