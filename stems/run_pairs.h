// Curve stem pairing: stems between two curve runs (kind 8) and between a
// curve run and a straight segment (kinds 9 horizontal, 10 vertical, 11 any
// other segment) of one contour group, from the runs and segments that
// curve_runs.h measured into the StemCandidateSet.
//
// A pair is filed when the lengths (arc length of a run, length of a segment)
// differ at most by twice the set's ratio limit, the chords make at most the
// angle limit, the shorter edge lies wholly on one side of the other's chord
// and at least 0.5 units from it, one end lies within 0.66 times the summed
// lengths, the chords run against each other as the contour senses (+1 for a
// filled contour, -1 for a hole) demand, the ink lies between the edges, the
// projections overlap by a third, and the width measurement between the two
// edges finds no outline between them. The filed stem keeps the first edge's
// ends A0, A1, the matched ends X (beside A0) and Y (beside A1) of the second
// edge, their coordinates and the measured width as value. One run may be
// filed with several partners. A group that is full (one entry per point of
// the outline) files nothing more.
//
//   stem_pair_runs(o, pw, c)            clears and fills kind 8.
//   stem_pair_run_segments(o, pw, c)    clears and fills kinds 9, 10, 11.
//   stem_measure_pair(o, pw, a0, a1, x, y, width, hits)   width and outline
//       crossings between the edge a0..a1 and the edge x..y (0-based points);
//       0, or 1004 when the working copies cannot be made (then hits is 1).
// Status: 0, or the first non-zero status of stem_measure_pair.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

int16_t stem_pair_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c);
int16_t stem_pair_run_segments(StemOutline& o, PointWork& pw, StemCandidateSet& c);
int16_t stem_measure_pair(const StemOutline& o, const PointWork& pw, int32_t a0, int32_t a1, int32_t x,
                          int32_t y, int32_t& width, int32_t& hits);

}  // namespace orl::stems
