// Curved stems and stems of one straight and one curved edge.
//
// Curve extrema of a contour group become edges of an x list (x extrema) and
// a y list (y extrema): position the extremum's coordinate, first point the
// extremum, extent-from its other coordinate, flags from its ink side (x list
// 2 ink +x, 1 ink -x; y list 8 ink below, 4 ink above). They are paired into
// curved stems (the two sides of a round stroke: a convex and a concave
// extremum), horizontal curved stems are tied to the height zones, and every
// unpaired extremum becomes a stem edge of its own. A curve edge left alone is
// then joined with the nearest straight edge of the same direction that faces
// its ink (a mixed stem): a copy of it is inserted into the straight list
// (flag 0x800) and linked there.
//
//   stem_pair_curve_edges(o, xl, yl, p, c0, c1, first, last)   status.
//   curve_collect_edges(o, xl, yl, c0, c1)
//   curve_pair_edges(points, contours, l, p, dir, first, last)   0.
//   curve_pair_test(points, contours, l, a, b, pair, w, dir, first, last)
//       0 when a and b may form a curved stem (w their distance), else 1007.
//   curve_link_pair(points, l, a, b)
//   curve_tie_zone(points, l, zones, a, tol)
//   stem_join_curve_edges(straight, curve, o, p, dir, first, last, insert,
//       ref, values)   status (1004).
//   mixed_pair_test(curve_entry, straight_entry, p, dir, w, points, first,
//       last)   0 or 1007.
//   mixed_link_edges(curve_entry, straight, index, limit, step, points, n, p,
//       dir)   0 or 1004; index follows the straight entry.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_pair_curve_edges(StemOutline& o, StemList& xl, StemList& yl, const StemParams& p, int32_t c0,
                              int32_t c1, int32_t first, int32_t last);
void curve_collect_edges(const StemOutline& o, StemList& xl, StemList& yl, int32_t c0, int32_t c1);
int16_t curve_pair_edges(StemPointSet& points, const StemContourSet& contours, StemList& l, const StemParams& p,
                         int16_t dir, int32_t first, int32_t last);
int16_t curve_pair_test(const StemPointSet& points, const StemContourSet& contours, const StemList& l, int32_t a,
                        int32_t b, const StemReferencePair& pair, double& w, int16_t dir, int32_t first,
                        int32_t last);
void curve_link_pair(StemPointSet& points, StemList& l, int32_t a, int32_t b);
void curve_tie_zone(StemPointSet& points, const StemList& l, const StemZoneTable& zones, int32_t a, double tol);

int16_t stem_join_curve_edges(StemList& straight, StemList& curve, StemOutline& o, const StemParams& p,
                              int16_t dir, int32_t first, int32_t last, int16_t insert, const StemLineList& ref,
                              StemValueList& values);
int16_t mixed_pair_test(const StemEntry& c, const StemEntry& s, const StemParams& p, int16_t dir, double& w,
                        const StemPointSet& points, int32_t first, int32_t last);
int16_t mixed_link_edges(const StemEntry& c, StemList& straight, int32_t& index, double limit, double step,
                         StemPointSet& points, int32_t n, const StemParams& p, int16_t dir);

}  // namespace orl::stems
