// Curve runs and straight segments of a StemOutline, measured for the curve
// stem pairing (run_pairs.h), and the three mode variants that run them.
//
// A curve run is a stretch of one contour from a point that is no curve point
// through curve points (0x200) to the next point that is none, or to the
// contour's closing point. Runs are split at every x or y extremum (0x8,
// 0x10, 0x20, 0x40), inflection (0x4000000) and convex extremum (0x8000000);
// the split point ends one run and starts the next. A straight segment is a
// pair of neighbouring points neither of which is a curve point, a linked
// point (0x10000), a matched point (0x40000, 0x80000) or the target of a
// linked point; the closing segment of a contour is stored from its first
// point.
//
// Everything is kept in the StemCandidateSet in collection order (groups,
// contours, points): runs and segments with their contour, exclusion flags,
// chord direction and slope (57.29 for a vertical chord), and for runs the
// end tangents, arc length (along the biarcs of the spans), turn and
// curvature. A run of arc length 0 and a segment shorter than the set's
// minimum length get their first exclusion flag. The tables hold at most one
// entry per point of the outline.
//
// Variants (status: the first non-zero status of the pairing, else 0):
//   stem_candidates_all                runs and segments; kinds 8 to 11
//   stem_candidates_run_pairs          runs only; kind 8
//   stem_candidates_run_segment_pairs  runs and segments; kinds 9 to 11
//
// Inflections are not marked: the turn senses of the spans are compared as
// the positive codes 2021, 2022 and 1007, whose product is never negative, so
// runs are split only at extrema.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"
#include "stems/work_records.h"

namespace orl::stems {

int16_t stem_candidates_all(StemOutline& o, PointWork& pw, StemCandidateSet& c);
int16_t stem_candidates_run_pairs(StemOutline& o, PointWork& pw, StemCandidateSet& c);
int16_t stem_candidates_run_segment_pairs(StemOutline& o, PointWork& pw, StemCandidateSet& c);

void stem_prepare_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c);
void stem_collect_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c);
void stem_collect_segments(StemOutline& o, StemCandidateSet& c);
void stem_measure_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c);
void stem_measure_segments(StemOutline& o, StemCandidateSet& c);
void stem_collect_link_targets(StemOutline& o, StemCandidateSet& c);

// Slope of a unit direction: dy / dx, 57.29 for a vertical direction.
double direction_slope(double ux, double uy);

}  // namespace orl::stems
