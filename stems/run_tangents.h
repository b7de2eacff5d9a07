// Run tangent routines in double precision on the StemOutline point set and
// the PointWork arrays (0-based point numbers). These are the stem library's
// own routines; the single-precision routines of the curve fitting bear some
// of the same names in the global namespace and are different routines.
//
// A run is [a, b] of one contour whose range is [first, last]. The spline
// work array doubles as the corner store: the arriving unit tangent of a
// corner c is kept at its entries c-2 (x) and c-1 (y).
//
//   tangent_sides_test(ux, uy, t1x, t1y, t2x, t2y, sinA, sinB, cosA, cosB)
//       1007 when both tangents lie on one side of the chord u, or a sine is
//       below 0.0015 or a cosine below 0.1; else 2021 when the start tangent
//       lies left of the chord, 2022 otherwise. The sines come out as absolute
//       values once the same-side test has passed.
//   run_chords(points, a, b, first, last, cx, cy, cl)   unit chords and lengths
//       of the spans of the run (from a-1 for a tangent-point start; for a
//       tangent-point end b also the span leaving it, toward first+1 when b is
//       the contour's last point or is followed by a contour start).
//   smooth_run_tangents(points, a, b, tx, ty, store, sx, sy)   forward and
//       backward balancing of the run's tangents; sx, sy are scratch (the chord
//       arrays); leaves unit tangents.
//   rotate_tangent(s, pA, pB, cA, cB, x, y)   2023 when the tangent was
//       rotated, 2024 when left unchanged.
//   closed_run_tangents(a, b, x, y, tx, ty, coef, border)   periodic tangent
//       spline of a closed run (point b repeats point a); unit tangents, equal
//       at a and b. A zero tangent sum takes the chord direction of its point.
//   intersect_lines_double(x1, y1, x2, y2, x3, y3, x4, y4, x, y)   the
//       intersection of the two infinite lines; 1007 (outputs unwritten) when
//       the determinant is below 1e-10.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t tangent_sides_test(double ux, double uy, double t1x, double t1y, double t2x, double t2y,
                           double& sinA, double& sinB, double& cosA, double& cosB);
void run_chords(const StemPointSet& points, int32_t a, int32_t b, int32_t first, int32_t last,
                double* cx, double* cy, double* cl);
void smooth_run_tangents(const StemPointSet& points, int32_t a, int32_t b, double* tx, double* ty,
                         double* store, double* sx, double* sy);
int16_t rotate_tangent(int16_t s, double pA, double pB, double cA, double cB, double& x, double& y);
void closed_run_tangents(int32_t a, int32_t b, const double* x, const double* y, double* tx, double* ty,
                         double* coef, double* border);
int16_t intersect_lines_double(double x1, double y1, double x2, double y2, double x3, double y3,
                               double x4, double y4, double& x, double& y);

}  // namespace orl::stems
