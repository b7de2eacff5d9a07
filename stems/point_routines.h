// Point and contour routines on a StemOutline: point ranges, the contour of a
// point, segment length and direction, point-to-line distance, extremes and
// centre of a value array, contour-start moves, and copying, rotating and
// reversing points. No state, no errors.
//
//   contour_point_range(last, i, first_out, last_out)
//       first = last[i-1] + 1 (0 for i = 0), last = last[i]; for the points of
//       a contour (contour_last) or the contours of a group (group_last).
//   find_contour_of_point(contours, k)   first contour whose last point is k or
//       later; -1 when none.
//   stem_unit_direction(x1, y1, x2, y2, len, ux, uy)   len = |P2 - P1|; for
//       len >= 1 the unit direction, else len 0 and direction (1, 0).
//   stem_point_line_distance(px, py, x1, y1, x2, y2, dist, ux, uy)   the unit
//       direction u of the line and the signed distance of P, positive to the
//       left of the direction.
//   min_max_doubles(v, n, lo, hi)        both 0 for n <= 0.
//   centre_and_half_range(v, n, c, h)    both 0 for n = 0.
//   find_flagged_point(points, from, to, index, mask)   1 at the first k in
//       from..to whose flags have a bit of mask (index = k), else 0.
//   copy_point(dst, src, points)         x, y, flags and link.
//   copy_closing_flags(first, last, points)   flags of the last point to the
//       first with 0x780 cleared and 0x80 set; the link too.
//   rotate_points(s, e, a, points)       for s < a <= e the points s..e rotated
//       in place so that a comes to s.
//   restart_contour(points, first, last, a)   makes point a (first < a < last)
//       the start of the closed contour first..last, renumbering links into it.
//   stem_set_contour_starts(points, contours)  moves every contour start to a
//       point where a stem edge cannot begin inside a curve.
//   reverse_inner_points(a, b, flags, x, y)   for a < b reverses the entries
//       a+1..b-1 of the three arrays.
//   swap_int_pairs(a0, a1, b0, b1)       swaps the two pairs.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

void contour_point_range(const int32_t* last, int32_t i, int32_t& first_out, int32_t& last_out);
int32_t find_contour_of_point(const StemContourSet& contours, int32_t k);
void stem_unit_direction(double x1, double y1, double x2, double y2, double& len, double& ux, double& uy);
void stem_point_line_distance(double px, double py, double x1, double y1, double x2, double y2,
                              double& dist, double& ux, double& uy);
void min_max_doubles(const double* v, int32_t n, double& lo, double& hi);
void centre_and_half_range(const double* v, int32_t n, double& centre, double& half);
int16_t find_flagged_point(const StemPointSet& points, int32_t from, int32_t to, int32_t& index,
                           uint32_t mask);
void copy_point(int32_t dst, int32_t src, StemPointSet& points);
void copy_closing_flags(int32_t first, int32_t last, StemPointSet& points);
void rotate_points(int32_t s, int32_t e, int32_t a, StemPointSet& points);
void restart_contour(StemPointSet& points, int32_t first, int32_t last, int32_t a);
void stem_set_contour_starts(StemPointSet& points, const StemContourSet& contours);
void reverse_inner_points(int32_t a, int32_t b, uint32_t* flags, double* x, double* y);
void swap_int_pairs(int32_t& a0, int32_t& a1, int32_t& b0, int32_t& b1);

// The unit direction of (dx, dy) of length len; below `least` the length
// becomes 0 and the direction (1, 0).
inline void unit_or_none(double dx, double dy, double least, double& len, double& ux, double& uy) {
  if (len >= least) {
    ux = dx / len;
    uy = dy / len;
  } else {
    len = 0.0;
    ux = 1.0;
    uy = 0.0;
  }
}

// One step d (+1 or -1) from point k along the closed contour first..last,
// whose last point repeats its first: past the last point the walk goes on at
// first + 1, before the first point at last - 1.
inline int32_t contour_step(int32_t k, int32_t d, int32_t first, int32_t last) {
  k += d;
  if (k > last) return first + 1;
  if (k < first) return last - 1;
  return k;
}

}  // namespace orl::stems
