// Curve routines on the double-precision outline of the stem library: the turn
// sense of a span, the tangent spline of a curve run, the biarc of a span and
// the difference of two angles. Points by 0-based index; the tangents live in
// the PointWork arrays (unit tangent, spline work / corner store, chords).
//
//   stem_span_sense(o, pw, i, j)   1007, 2021 or 2022 for the span i -> j (the
//       chord against the tangents at i and j).
//   stem_spline_tangents(o, run_first, run_last, first, last, pw)   unit
//       tangents of the run: the periodic spline for a closed run of curve
//       points, else the open spline whose end conditions come from the end
//       points' kinds; then the corner store, the balancing passes and the
//       chords again.
//   stem_span_biarc(o, pw, i, j, jx, jy, r0, c0x, c0y, c1x, c1y, r1)   the two
//       arcs of the span (junction, signed radii, centres); 1007 when the
//       tangents make no arc with the chord. The end tangent at a corner j is
//       its stored arriving tangent.
//   stem_angle_delta(a, b)    a - b brought into -pi..pi.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_span_sense(const StemOutline& o, const PointWork& pw, int32_t i, int32_t j);
void stem_spline_tangents(const StemOutline& o, int32_t run_first, int32_t run_last, int32_t first,
                          int32_t last, PointWork& pw);
int16_t stem_span_biarc(const StemOutline& o, const PointWork& pw, int32_t i, int32_t j, double& jx,
                        double& jy, double& r0, double& c0x, double& c0y, double& c1x, double& c1y,
                        double& r1);
double stem_angle_delta(double a, double b);

}  // namespace orl::stems
