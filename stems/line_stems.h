// Line stems: straight vertical and horizontal edges of a contour group,
// made exactly vertical or horizontal and paired into stems of a plausible
// width, and the fitting of one stem's width to the grid.
//
// Edge flags from the collection: vertical edges 1 or 2, horizontal edges 8
// or 4, by the side of the ink (contour sign factor times the edge's run). In
// a list sorted by position, an edge of flag 2 (4) can only be the lower side
// of a stem and one of flag 1 (8) only the upper side.
//
//   collect_line_stems(o, vertical, horizontal, p, c0, c1)   edges of the
//       contours c0..c1 (lists grown when full).
//   straighten_line_stems(p, o, l, dir)   both ends of every edge on one
//       coordinate: a y zone value one of them lies on, else their rounded mean.
//   measuring_lines_cross_outline(ax, ay, bx, by, first, last, points, mode)
//       1007 when the segment A-B (and, below mode 10, the two lines along
//       its sides) crosses an outline segment of the range; else 0.
//   stem_pair_test(l, a, b, pair, p, w, points, first, last, dir)   0 when a
//       and b may form a stem (their distance w), 1007 otherwise.
//   pair_stems_by_width(o, l, values, ref, p, first, last, dir)   pairs a
//       sorted list; then pair_anchored_stems; status.
//   pair_anchored_stems(o, l, values, ref, p, first, last, dir, step, pair,
//       lookup)   further partners of edges that anchor a stem; status.
//   stem_pair_fit_width(ref, l, values, p, o, step, w, limit, a, b, use_ref,
//       dir)   fits a pair to the grid (zones first for horizontal stems) and
//       records the width with params flag 1 or 8; status.
//   stem_fit_single_pair(l, o, values, ref, p, dir, use_ref)   the same for a
//       list of exactly two edges; status.
//   stem_pair_straight_edges(o, p, xv, xr, yv, yr, vertical, horizontal, c0,
//       c1, first, last)   collects, straightens, sorts and pairs both lists.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

void collect_line_stems(const StemOutline& o, StemList& vertical, StemList& horizontal, const StemParams& p,
                        int32_t c0, int32_t c1);
void straighten_line_stems(const StemParams& p, StemOutline& o, StemList& l, int16_t dir);
int16_t measuring_lines_cross_outline(double ax, double ay, double bx, double by, int32_t first, int32_t last,
                                      const StemPointSet& points, int16_t mode);
int16_t stem_pair_test(StemList& l, int32_t a, int32_t b, const StemReferencePair& pair, const StemParams& p,
                       double& w, const StemPointSet& points, int32_t first, int32_t last, int16_t dir);
int16_t pair_stems_by_width(StemOutline& o, StemList& l, StemValueList& values, const StemLineList& ref,
                            const StemParams& p, int32_t first, int32_t last, int16_t dir);
int16_t pair_anchored_stems(StemOutline& o, StemList& l, StemValueList& values, const StemLineList& ref,
                            const StemParams& p, int32_t first, int32_t last, int16_t dir, double step,
                            const StemReferencePair& pair, bool lookup);
int16_t stem_pair_fit_width(const StemLineList& ref, StemList& l, StemValueList& values, const StemParams& p,
                            StemOutline& o, double step, double w, double limit, int32_t a, int32_t b,
                            int32_t use_ref, int16_t dir);
int16_t stem_fit_single_pair(StemList& l, StemOutline& o, StemValueList& values, const StemLineList& ref,
                             const StemParams& p, int32_t dir, int32_t use_ref);
int16_t stem_pair_straight_edges(StemOutline& o, const StemParams& p, StemValueList& x_values,
                                 const StemLineList& x_ref, StemValueList& y_values, const StemLineList& y_ref,
                                 StemList& vertical, StemList& horizontal, int32_t c0, int32_t c1, int32_t first,
                                 int32_t last);

}  // namespace orl::stems
