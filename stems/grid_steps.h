// Grid steps, pair anchoring and round dots.
//
// Rounding here is to the nearest whole number, halves away from zero. Option
// bits read (stem_option_word): 0x1 (inside the stem core), 0x2 and 0x8 (limit
// mode for x), 0x4 and 0x10 (limit mode for y).
//
//   width_in_grid_steps(ref, w, step, n, flags, dir)   the number of grid steps
//       for a width: the first entry of the reference table (width, half
//       range, steps) whose width lies less than its half range from w gives n
//       (status 0; in limit mode only an entry of fewer steps than w/step
//       rounded). The table is not used with option bit 0x1, or with params
//       flags 0x4000 together with 0x40 or 0x8000. Otherwise w is changed by the
//       direction's width setting (a factor, a fixed width, or an offset) and
//       n = w / step rounded, status 1007. dir: non-zero x, 0 y.
//   copy_grid_position(dst, src)   dst's fitted position := src's (an entry or
//       a zone's grid value).
//   stem_grid_position(e, step, dir, p)   y: the grid value of a zone within a
//       y step of e (zone_find_near); else the position rounded to the grid.
//   snap_stem_pair(l, points, i, j, ref_pos, step, n)   anchors one entry on
//       the grid and places the other n steps from it (stem_link_partner).
//   round_dot_test(points, a, b, p40, p20, p8, p10)   0 when a..b is a round
//       dot of curve points with four convex extrema (y max, y min, x min, x
//       max), as wide as high within 100 units; else 1007.
//   fit_round_dot(xl, yl, points, p, p40, p20, p8, p10)   fits the dot's two x
//       and two y entries, equal in size when nearly round; status of the links.
//   equalize_stem_spacing(l, p), set_stem_edge_coordinate(coords, e, last,
//       c0, c1, both)   further routines of the family (no pass calls them).
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t width_in_grid_steps(const StemLineList* ref, double w, double step, int32_t& n, int16_t flags,
                            int16_t dir);
void copy_grid_position(StemEntry& dst, const StemEntry& src);
void copy_grid_position(StemEntry& dst, const StemZone& src);
void stem_grid_position(StemEntry& e, double step, int16_t dir, const StemParams& p);
int16_t snap_stem_pair(StemList& l, StemPointSet& points, int32_t i, int32_t j, double ref_pos, double step,
                       int32_t n);
int16_t round_dot_test(const StemPointSet& points, int32_t a, int32_t b, int32_t& p40, int32_t& p20,
                       int32_t& p8, int32_t& p10);
int16_t fit_round_dot(StemList& xl, StemList& yl, StemPointSet& points, const StemParams& p, int32_t p40,
                      int32_t p20, int32_t p8, int32_t p10);
void equalize_stem_spacing(StemList& l, const StemParams& p);
void set_stem_edge_coordinate(double* coords, const StemEntry& e, const int32_t* contour_last, int32_t c0,
                              int32_t c1, int16_t both);

}  // namespace orl::stems
