// Moving the outline with its stems, and the output of stem pairs.
//
//   stem_interpolate_points(v, other, l, out, first, last)   new coordinates
//       of the points first..last from a sorted edge list with at least one
//       entry: linear between neighbouring edges' fitted positions, a plain
//       shift outside them; with option bit 0x1 a point exactly at an edge's
//       end takes the edge's fitted position.
//   serif_follow_zone(o, moved, c0, c1, p)   carries every serif of the
//       contours c0..c1 along: the horizontal move of its start, then the
//       vertical move of the zone its end is tied to. The zone comes only from
//       an end flagged 0x100000 whose link is a reference to a zone of the
//       table; a serif whose end is not tied that way keeps the horizontal
//       move only. 0, or 2011 for serif marks out of order.
//   serif_shift_points(old_pts, moved, end, first, last, d, dx, dy, start,
//       with_start)   moves a serif's points in the new set.
//   stem_store_pairs(o, set, horizontal, vertical)   one record per stem.
//   stem_mark_matched_points(points, straight, curve, limit, dir)   marks the
//       points of mixed stems (0x40000 x, 0x80000 y) and links one to the other.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

void stem_interpolate_points(const double* v, const double* other, const StemList& l, double* out, int32_t first,
                             int32_t last);
int16_t serif_follow_zone(StemOutline& o, StemPointSet& moved, int32_t c0, int32_t c1, const StemParams& p);
void serif_shift_points(const StemPointSet& old_pts, StemPointSet& moved, int32_t end, int32_t first, int32_t last,
                        int32_t d, double dx, double dy, int32_t start, int16_t with_start);
void stem_store_pairs(const StemOutline& o, StemPairSet& set, const StemList& horizontal, const StemList& vertical);
void stem_mark_matched_points(StemPointSet& points, const StemList& straight, const StemList& curve, double limit,
                              int16_t dir);

}  // namespace orl::stems
