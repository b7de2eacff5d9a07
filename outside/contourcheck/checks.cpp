#include "outside/contourcheck/checks.h"

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck {

using namespace detail;

namespace {
// Rounds of the point and shape checks while corrections still change
// something.
constexpr int kRounds = 6;
}  // namespace

void check_be(Outline& o, const BECheckTolerances& tol, const BECheckOptions& opt, bool correct, Reporter& r) {
  Ctx x{o, r, correct};
  if (opt.CheckSingleStart) single_start(x);
  if (opt.CheckOpenContours) open_contours(x, tol.DoubleTol);
  if (opt.CheckEmptyContours) empty_contours(x);
  if (opt.CheckDoubleContours) double_contours(x, tol.DoubleTol);
  // The point and shape checks: anchors are inserted first, so that the
  // section checks also see the sections they make. One correction can
  // leave work for another (a handle laid on the axis can make an
  // inflection), so when correcting the group runs again on what it
  // changed until nothing changes; each later round reports only what the
  // rounds before made.
  for (int round = 0; round < kRounds; ++round) {
    bool changed = false;
    if (opt.CheckInflectionPoints) changed |= inflections(x, tol.InflectTol);
    if (opt.CheckExtremInsert) changed |= be_extreme_insert(x, tol.ExtremTol);
    if (opt.CheckShortBezier) changed |= short_bezier(x, tol.CurveTol);
    if (opt.CheckDoublePoints) changed |= double_points(x, tol.DoubleTol);
    if (opt.CheckDoubleCntAnc) changed |= double_control_anchor(x, tol.DoubleTol);
    if (opt.CheckStraightSections) changed |= straight_sections(x, tol.CurveTol);
    if (opt.CheckAlignedLines) changed |= aligned_lines(x, tol.DoubleTol);
    if (opt.CheckZigZags) changed |= zigzags(x, tol.DoubleTol);
    if (opt.CheckTangentContinuity) changed |= tangent_continuity(x);
    if (opt.CheckExtremAdjust) changed |= extreme_adjust(x, tol.ExtremTol);
    if (!correct || !changed) break;
  }
  // From here on the contours are flattened once and shared.
  x.flat.clear();
  if (opt.CheckSnails) self_overlapping(x, tol.LoopTol, true);
  if (opt.CheckSelfOverlContours) self_overlapping(x, tol.LoopTol, false);
  if (opt.CheckOverlappingContours) overlapping(x);
  if (opt.CheckPeaks) peaks(x, tol.PeakTol);
  if (opt.CheckContourSequence) sequence(x);
  if (opt.CheckSenseOfRotation) rotation(x);
}

void check_zk(Outline& o, const ZKCheckTolerances& tol, const ZKCheckOptions& opt, bool correct, Reporter& r) {
  Ctx x{o, r, correct};
  if (opt.CheckSingleStart) single_start(x);
  if (opt.CheckOpenContours) open_contours(x, tol.DoubleTol);
  if (opt.CheckEmptyContours) empty_contours(x);
  if (opt.CheckTinyContours) tiny_contours(x, tol.TinyTol);
  if (opt.CheckDoubleContours) double_contours(x, tol.DoubleTol);
  for (int round = 0; round < kRounds; ++round) {
    bool changed = false;
    if (opt.CheckExtremPoints) changed |= zk_extreme_points(x, tol.ExtremTol);
    if (opt.CheckNarrowSameLabel) changed |= narrow_points(x, tol.DoubleTol, true);
    if (opt.CheckNarrowDiffLabel) changed |= narrow_points(x, tol.Channeltol, false);
    if (opt.CheckFlatCurves) changed |= flat_curves(x, tol.DoubleTol);
    if (opt.CheckAlignedLines) changed |= aligned_lines(x, tol.DoubleTol);
    if (opt.CheckZigZags) changed |= zigzags(x, tol.DoubleTol);
    if (opt.CheckSingleTangent) changed |= single_tangent(x);
    if (opt.CheckCurvePoints) changed |= redistribute_curve_points(x);
    if (!correct || !changed) break;
  }
  if (opt.CheckStartPoint) start_point(x);
  x.flat.clear();
  if (opt.CheckSnails) self_overlapping(x, tol.Channeltol, true);
  if (opt.CheckSelfOverlContours) self_overlapping(x, tol.Channeltol, false);
  if (opt.CheckOverlappingContours) overlapping(x);
  if (opt.CheckPeaks) peaks(x, tol.PeakTol);
  if (opt.CheckContourSequence) sequence(x);
  if (opt.CheckSenseOfRotation) rotation(x);
}

void insert_extremes(Outline& o, double tol, bool correct, Reporter& r) {
  Ctx x{o, r, correct};
  be_extreme_insert(x, tol);
}

}  // namespace contourcheck
