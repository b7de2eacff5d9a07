// Fitting of curved stems to the grid and the extremum cleanup.
//
//   stem_finish_curves(yl, xl, yv, xv, yref, xref, p, o, c0, c1, first, last,
//       moved)   fits the curved stems (or a round dot) of a group; for the
//       output kinds that move the outline (params flags 0x20, 0x40, 0x80,
//       0x8000) writes the fitted positions into the new coordinates `moved`,
//       lets the curve points between extrema follow, and removes every
//       extremum mark that no longer holds, with the links to it. 0, 1004 or
//       the status of a width record.
//   curve_refresh_positions(points, yl, xl)   positions from the points.
//   curve_fit_widths(l, values, ref, p, o, dir)   masters on the grid, first
//       partners whole steps from them; 0 or 1004.
//   curve_follow_extrema(o, moved, dir, c0, c1)
//   is_curve_extremum(flags, dir)
//   contour_is_plain_round(o, first, last)   2014 or 0.
//   curve_place_between(old_pts, moved, first, last, a0, a1, dir)
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_finish_curves(StemList& yl, StemList& xl, StemValueList& yv, StemValueList& xv, const StemLineList& yref,
                           const StemLineList& xref, const StemParams& p, StemOutline& o, int32_t c0, int32_t c1,
                           int32_t first, int32_t last, StemPointSet& moved);
void curve_refresh_positions(const StemPointSet& points, StemList& yl, StemList& xl);
int16_t curve_fit_widths(StemList& l, StemValueList& values, const StemLineList& ref, const StemParams& p,
                         const StemOutline& o, int16_t dir);
void curve_follow_extrema(const StemOutline& o, StemPointSet& moved, int16_t dir, int32_t c0, int32_t c1);
bool is_curve_extremum(uint32_t flags, int16_t dir);
int16_t contour_is_plain_round(const StemOutline& o, int32_t first, int32_t last);
void curve_place_between(const StemPointSet& old_pts, StemPointSet& moved, int32_t first, int32_t last, int32_t a0,
                         int32_t a1, int16_t dir);

}  // namespace orl::stems
