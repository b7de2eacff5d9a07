// Collection of the results of one recognition run into the StemResultSet.
//
// collect_stem_results(o, candidates, diagonals, pairs, results) clears the
// seventeen counts and fills, in this order of stem kinds: 1 (horizontal
// stems of the pair set, value y3 - y1), 2 (vertical stems, value x3 - x1),
// 5 (diagonal stems, value the mean distance of points 1-3 and 2-4, each in
// single precision), 8 to 11 (curve stems of the candidate set, their stored
// value). Points 1 and 2 are the ends of a stem's first edge, 3 and 4 those of
// its second; every stem gets the point codes 12 to 15 of its four points.
// Before kinds 1 and 2 are copied, each run of pair-set entries sharing their
// first edge gives its first entry the second edge of widest extent across
// (x extent for kind 1, y extent for kind 2; the earlier on ties), by
// exchange: the pair set is reordered in place.
//
// Point lists: x extrema (0x8, 0x10), y extrema (0x20, 0x40), y peaks (0x8000),
// x peaks (0x4000) and diagonal segments (neighbouring points both flagged 4
// whose x and y both differ), with their coordinates.
//
// Counts (index: meaning): 0 kind 1, 1 kind 2, 2 kind 5, 3 y extrema linked
// (0x10000) without 0x80000, 4 x extrema linked without 0x40000, 5..8 kinds 8
// to 11, 9 y extrema with 0x80000, 10 x extrema with 0x40000, 11 diagonal
// segments, 12 y peaks, 13 x peaks, 14 y extrema, 15 x extrema, 16 stems in
// all (the sum of the seven stem counts). The stem table holds one stem per
// point of the outline; stems beyond it are counted but not written, so that
// a total above the table is seen by the caller's capacity check.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

enum ResultCount : int {
  kResHorizontal = 0,
  kResVertical = 1,
  kResDiagonal = 2,
  kResYLinked = 3,
  kResXLinked = 4,
  kResKind8 = 5,
  kResKind9 = 6,
  kResKind10 = 7,
  kResKind11 = 8,
  kResYMatched = 9,
  kResXMatched = 10,
  kResDiagonalSegments = 11,
  kResYPeaks = 12,
  kResXPeaks = 13,
  kResYExtrema = 14,
  kResXExtrema = 15,
  kResStems = 16,
};

void collect_stem_results(const StemOutline& o, const StemCandidateSet& candidates,
                          const DiagonalStemSet& diagonals, StemPairSet& pairs, StemResultSet& results);

// Stems actually written to the table of a result set filled for an outline
// of n points: min(total, n).
int32_t stored_stem_count(const StemResultSet& results, int32_t n);

}  // namespace orl::stems
