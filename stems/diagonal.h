// Diagonal stem pairing.
//
// A diagonal stem is a pair of slanted straight segments that run side by
// side (the diagonal of an N, the strokes of a V). The segments classified
// diagonal (point bit 4 on both ends) are collected per contour group, paired
// by angle, spacing, orientation and overlap, and kept only when the outline
// does not pass between them (the edge-pair crossing test). Each pair is
// recorded in the DiagonalStemSet: its four end points and their coordinates,
// with the first edge's start and end linked to the second edge's.
//
// Read from the set: the minimum segment length and the maximum angle
// (radians); written: segments, stems, the spacing limit and overlap third of
// the last pair tested, the edge marks (1 first edge, 2 second edge).
//
//   stem_find_diagonals(o, pw, ds)    collects, pairs and unmirrors; 0.
//   diagonal_collect_segments(o, ds)
//   diagonal_pair_segments(o, pw, ds) 0.
//   diagonal_clearance_check(o, pw, a, b, s, u, crossings)   0; crossings > 0
//       when the outline passes between the edges a-b and s-u.
//   diagonal_unmirror_indexes(o, ds)  point indexes in contours of positive
//       orientation mirrored back (first + last - index).
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

int16_t stem_find_diagonals(StemOutline& o, const PointWork& pw, DiagonalStemSet& ds);
void diagonal_collect_segments(const StemOutline& o, DiagonalStemSet& ds);
int16_t diagonal_pair_segments(StemOutline& o, const PointWork& pw, DiagonalStemSet& ds);
int16_t diagonal_clearance_check(const StemOutline& o, const PointWork& pw, int32_t a, int32_t b, int32_t s,
                                 int32_t u, int32_t& crossings);
void diagonal_unmirror_indexes(const StemOutline& o, DiagonalStemSet& ds);

}  // namespace orl::stems
