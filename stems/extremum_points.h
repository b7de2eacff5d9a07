// Extremum points of curve runs: points are inserted where a curve reaches
// its leftmost, rightmost, lowest or highest place inside a segment
// (stem_insert_extrema), or existing points are moved there
// (stem_adjust_extrema); segments that stand on an extremum become tangent
// points (stem_mark_extrema). The extremum of a segment is found on its two
// circular arcs (the biarc of its end points and end tangents).
//
// A curve run is given by its first and last point (the points strictly
// inside are curve points), its contour by the contour's first and last point
// (the last repeats the first); the run's tangents must be current in the
// PointWork. Insertions move the later points up and update the run, the
// contour range and the last-point indexes of that contour and every later
// one. Positions on a segment are in percent of its length; a segment shorter
// than 1 unit has no position and is passed over.
//
//   stem_insert_extrema(o, pw, run_first, run_last, first, last, limit)
//       up to 10 passes over the run until no inner point turns back; limit
//       (percent, 25 in the hinting program; a value above 50 becomes 100 -
//       value) keeps inserts away from the segment ends. 0, 1007 for a run of
//       two segments that closes on itself, or 1004 (the points inserted
//       before stay, with consistent counts).
//   stem_adjust_extrema(...)   the same with moves in place of inserts (the
//       limit is always 50: the nearer end point moves); 0 or 1007.
//   stem_mark_extrema(points, tx, ty, run_first, run_last)
//   stem_find_segment_extremum(points, pw, i, ex, ey)   0 with the extremum
//       of segment i -> i + 1, or 1007.
//   stem_place_extremum(o, ex, ey, i, run_first, run_last, first, last, pct)
//   stem_insert_extremum(o, ex, ey, i, run_first, run_last, first, last, limit)
//       0, 1007 (nothing to do) or 1004.
//   stem_insert_points(n, a, xs, ys, flags, o)   n points after point a; the
//       point arrays grow by 50 entries (or more) when full; 0 or 1004 (then
//       nothing changes).
//   shift_contour_ends(n, a, contours)   adds n to the last point of the
//       contour holding point a and of every later contour.
// PointWork growth goes through grow_point_work (work_records.h).
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_insert_extrema(StemOutline& o, PointWork& pw, int32_t& run_first, int32_t& run_last, int32_t& first,
                            int32_t& last, double& limit);
int16_t stem_adjust_extrema(StemOutline& o, PointWork& pw, int32_t& run_first, int32_t& run_last, int32_t& first,
                            int32_t& last, double limit);
void stem_mark_extrema(StemPointSet& points, const double* tx, const double* ty, int32_t run_first,
                       int32_t run_last);
int16_t stem_find_segment_extremum(const StemOutline& o, const PointWork& pw, int32_t i, double& ex, double& ey);
int16_t stem_place_extremum(StemOutline& o, double ex, double ey, int32_t i, int32_t run_first, int32_t run_last,
                            int32_t first, int32_t last, double& pct);
int16_t stem_insert_extremum(StemOutline& o, double ex, double ey, int32_t i, int32_t& run_first,
                             int32_t& run_last, int32_t& first, int32_t& last, double& limit);
int16_t stem_insert_points(int32_t n, int32_t a, const double* xs, const double* ys, const uint32_t* flags,
                           StemOutline& o);
void shift_contour_ends(int32_t n, int32_t a, StemContourSet& contours);

}  // namespace orl::stems
