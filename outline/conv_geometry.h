// Value-taking forms of the outline geometry and directory routines of the
// font-file layer (fontfiles/geometry.h, fontfiles/char_record.h), for the
// conversion, the fitting and the curve services of the stem library:
// inputs by value, results through references, 1-based point arrays (codes
// 12 contour start, 13 corner, 14 curve, 15 tangent point). Each forwards to
// the routine of the same name (the small ones inline), so results are
// those of that layer.
//
//   point_distance       Euclidean distance of two points.
//   unit_direction       length and unit vector from point 1 to point 2; a
//                        length below 0.1 gives length 0 and direction (1, 0).
//   test_between_directions
//                        whether direction A lies between B and C: result 1
//                        or -1 (-1 when A x B > 0), 0 when B and C lie on one
//                        side of A (crosses keep their signs, dots unset), or
//                        when a |cross| is below 0.0015 or a dot below 0.1.
//   normalize_angle      one step into -pi..pi (constants 3.14159, 6.28318).
//   angle_diff           a - b in -pi..pi (single-precision constants).
//   angle_delta          a - b in -pi..pi (double-precision constants).
//   reverse_contour      points first..last reversed, end codes kept in place.
//   move_contour_start   the start of a closed contour moved to a corner, a
//                        tangent pair or an extremum; nothing for open ones.
//   coord_min_max        extremes of values[1..n] over non-negative codes.
//   get_contour_entry    orientation, nesting, first and last point of
//                        contour c of a ContourDirectory; status 1 when c is
//                        outside 1..number of contours (outputs unchanged).
//   contour_count        number of contours of a ContourDirectory.
#pragma once

#include <cstdint>

#include "fontfiles/geometry.h"

namespace orl::outline::geom {

inline void point_distance(float x1, float y1, float x2, float y2, float& d) {
  d = orl::geom::distance_of(x1, y1, x2, y2);
}
inline void unit_direction(float x1, float y1, float x2, float y2, float& length, float& ux, float& uy) {
  orl::geom::unit_direction_of(x1, y1, x2, y2, length, ux, uy);
}
inline void test_between_directions(float ax, float ay, float bx, float by, float cx, float cy, float& cross_ab,
                                    float& cross_ac, float& dot_ab, float& dot_ac, int& result) {
  orl::geom::between_directions(ax, ay, bx, by, cx, cy, cross_ab, cross_ac, dot_ab, dot_ac, result);
}
inline float normalize_angle(float a) { return orl::geom::normalize(a); }
inline float angle_diff(float a, float b) { return orl::geom::diff(a, b); }
inline void angle_delta(float a, float b, float& result) { result = orl::geom::delta(a, b); }

// Codes, x and y point at point 1 of the caller's arrays.
void reverse_contour(int first, int last, std::int16_t* codes, float* x, float* y);
void move_contour_start(int first, int last, std::int16_t* codes, float* x, float* y);
void coord_min_max(const std::int16_t* codes, const float* values, int n, float& min,
                   float& max);

// The directory is 16-bit words counted from 0.
void get_contour_entry(const std::int16_t* dir, int c, int& orientation, int& nesting,
                       int& first, int& last, int& status);
int contour_count(const std::int16_t* dir);

// Nearest integer, halves away from zero, saturated to the int range.
int nint(float v);

}  // namespace orl::outline::geom
