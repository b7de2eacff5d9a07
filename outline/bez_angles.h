// Direction measures along cubic Bézier segments of 16-bit points, in double
// precision, for the Type 1 import's curve labelling.
//
// A segment is four consecutive point records P0..P3 of an array of records
// of three 16-bit values each (x, y, and a third value not read here, as in
// an {x, y, code} point record). `points` is the array's first value and
// `i` the index of P0, counting records from 0 as C indexes them: P0 is
// points[3*i], points[3*i+1]. Angles are radians, as atan2 gives them.
//
//   bez_angle_delta(a, b)        a - b brought into -pi..pi (3.141592654,
//                                6.283185307); across the seam: delta of 3
//                                and -3 is about -0.283185
//   bez_tangent_angle16(p, i, t) tangent direction at t: the derivative for
//                                0 < t < 1 ((1, 0) when it vanishes); at t = 0
//                                the leg P1 - P0 (P2 - P0 when P1 = P0), at
//                                t = 1 the leg P3 - P2 (P3 - P1 when P2 = P3)
//   bez_turning16(p, i)          total signed turning, counter-clockwise
//                                positive: start leg to chord plus chord to
//                                end leg when both turn the same way, else
//                                the sum over 100 parameter steps
#pragma once

#include <cstdint>

extern "C" {

double bez_angle_delta(double a, double b);
double bez_tangent_angle16(const std::int16_t* points, int i, double t);
double bez_turning16(const std::int16_t* points, int i);

}  // extern "C"

// The same for any array of point records with 16-bit members x and y laid
// out as three 16-bit values a record.
template <class PointRecord>
inline double bez_tangent_angle16(const PointRecord* points, int i, double t) {
  static_assert(sizeof(PointRecord) == 3 * sizeof(std::int16_t), "records of three 16-bit values");
  return bez_tangent_angle16(reinterpret_cast<const std::int16_t*>(points), i, t);
}
template <class PointRecord>
inline double bez_turning16(const PointRecord* points, int i) {
  static_assert(sizeof(PointRecord) == 3 * sizeof(std::int16_t), "records of three 16-bit values");
  return bez_turning16(reinterpret_cast<const std::int16_t*>(points), i);
}
