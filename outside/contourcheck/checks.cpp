#include "outside/contourcheck/checks.h"

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck {

using namespace detail;

void check_be(Outline& o, const BECheckTolerances& tol, const BECheckOptions& opt, bool correct, Reporter& r) {
  Ctx x{o, r, correct};
  if (opt.CheckSingleStart) single_start(x);
  if (opt.CheckOpenContours) open_contours(x, tol.DoubleTol);
  if (opt.CheckEmptyContours) empty_contours(x);
  if (opt.CheckDoubleContours) double_contours(x, tol.DoubleTol);
  if (opt.CheckShortBezier) short_bezier(x, tol.CurveTol);
  if (opt.CheckDoublePoints) double_points(x, tol.DoubleTol);
  if (opt.CheckDoubleCntAnc) double_control_anchor(x, tol.DoubleTol);
  if (opt.CheckStraightSections) straight_sections(x, tol.CurveTol);
  if (opt.CheckAlignedLines) aligned_lines(x, tol.DoubleTol);
  if (opt.CheckZigZags) zigzags(x, tol.DoubleTol);
  if (opt.CheckTangentContinuity) tangent_continuity(x);
  if (opt.CheckExtremAdjust) extreme_adjust(x, tol.ExtremTol);
  if (opt.CheckExtremInsert) be_extreme_insert(x, tol.ExtremTol);
  if (opt.CheckInflectionPoints) inflections(x, tol.InflectTol);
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
  if (opt.CheckNarrowSameLabel) narrow_points(x, tol.DoubleTol, true);
  if (opt.CheckNarrowDiffLabel) narrow_points(x, tol.Channeltol, false);
  if (opt.CheckFlatCurves) flat_curves(x, tol.DoubleTol);
  if (opt.CheckAlignedLines) aligned_lines(x, tol.DoubleTol);
  if (opt.CheckZigZags) zigzags(x, tol.DoubleTol);
  if (opt.CheckSingleTangent) single_tangent(x);
  if (opt.CheckCurvePoints) redistribute_curve_points(x);
  if (opt.CheckExtremPoints) zk_extreme_points(x, tol.ExtremTol);
  if (opt.CheckStartPoint) start_point(x);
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
