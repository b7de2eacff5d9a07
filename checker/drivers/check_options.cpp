#include "checker/drivers/check_options.h"

#include "outside/tesmor/wrx_archive.h"

namespace orlisk {
namespace {

// One key and its value, in the direction of the archive.
template <class T>
void exchange(CWRXArchive& ar, const char* key, T& value) {
  if (ar.IsStoring())
    ar << key << value;
  else
    ar >> key >> value;
}

void serialize_be(CWRXArchive& ar, BEOptionSet& o) {
  ar.ChangeSection("BezierOptions");
  exchange(ar, "ExtremTol", o.ExtremTol);
  exchange(ar, "CurveTol", o.CurveTol);
  exchange(ar, "DoubleTol", o.DoubleTol);
  exchange(ar, "InflectTol", o.InflectTol);
  exchange(ar, "PeakTol", o.PeakTol);
  exchange(ar, "LoopTol", o.LoopTol);
  exchange(ar, "CheckStemWidth", o.CheckStemWidth);
  exchange(ar, "CheckSerifWidth", o.CheckSerifWidth);
  exchange(ar, "CheckSerifLength", o.CheckSerifLength);
  exchange(ar, "HVStemWidth", o.HVStemWidth);
  exchange(ar, "HVSerifWidth", o.HVSerifWidth);
  exchange(ar, "HVSerifLength", o.HVSerifLength);
  exchange(ar, "StemWidth", o.StemWidth);
  exchange(ar, "SerifWidth", o.SerifWidth);
  exchange(ar, "SerifLength", o.SerifLength);
  exchange(ar, "CheckOpenContours", o.CheckOpenContours);
  exchange(ar, "CheckDoubleContours", o.CheckDoubleContours);
  exchange(ar, "CheckOverlappingContours", o.CheckOverlappingContours);
  exchange(ar, "CheckSelfOverlContours", o.CheckSelfOverlContours);
  exchange(ar, "CheckContourSequence", o.CheckContourSequence);
  exchange(ar, "CheckEmptyContours", o.CheckEmptyContours);
  exchange(ar, "CheckSenseOfRotation", o.CheckSenseOfRotation);
  exchange(ar, "CheckAlignedLines", o.CheckAlignedLines);
  exchange(ar, "CheckShortBezier", o.CheckShortBezier);
  exchange(ar, "CheckStraightSections", o.CheckStraightSections);
  exchange(ar, "CheckDoublePoints", o.CheckDoublePoints);
  exchange(ar, "CheckDoubleCntAnc", o.CheckDoubleCntAnc);
  exchange(ar, "CheckExtremAdjust", o.CheckExtremAdjust);
  exchange(ar, "CheckExtremInsert", o.CheckExtremInsert);
  exchange(ar, "CheckSingleStart", o.CheckSingleStart);
  exchange(ar, "CheckTangentContinuity", o.CheckTangentContinuity);
  exchange(ar, "CheckInflectionPoints", o.CheckInflectionPoints);
  exchange(ar, "CheckPeaks", o.CheckPeaks);
  exchange(ar, "CheckZigZags", o.CheckZigZags);
  exchange(ar, "CheckSnails", o.CheckSnails);
}

void serialize_zk(CWRXArchive& ar, ZKOptionSet& o) {
  ar.ChangeSection("TormaneOptions");
  exchange(ar, "ExtremTol", o.ExtremTol);
  exchange(ar, "Channeltol", o.Channeltol);
  exchange(ar, "DoubleTol", o.DoubleTol);
  exchange(ar, "PeakTol", o.PeakTol);
  exchange(ar, "TinyTol", o.TinyTol);
  exchange(ar, "CheckStemWidth", o.CheckStemWidth);
  exchange(ar, "CheckSerifWidth", o.CheckSerifWidth);
  exchange(ar, "CheckSerifLength", o.CheckSerifLength);
  exchange(ar, "HVStemWidth", o.HVStemWidth);
  exchange(ar, "HVSerifWidth", o.HVSerifWidth);
  exchange(ar, "HVSerifLength", o.HVSerifLength);
  exchange(ar, "StemWidth", o.StemWidth);
  exchange(ar, "SerifWidth", o.SerifWidth);
  exchange(ar, "SerifLength", o.SerifLength);
  exchange(ar, "CheckOpenContours", o.CheckOpenContours);
  exchange(ar, "CheckDoubleContours", o.CheckDoubleContours);
  exchange(ar, "CheckOverlappingContours", o.CheckOverlappingContours);
  exchange(ar, "CheckSelfOverlContours", o.CheckSelfOverlContours);
  exchange(ar, "CheckContourSequence", o.CheckContourSequence);
  exchange(ar, "CheckEmptyContours", o.CheckEmptyContours);
  exchange(ar, "CheckSenseOfRotation", o.CheckSenseOfRotation);
  exchange(ar, "CheckAlignedLines", o.CheckAlignedLines);
  exchange(ar, "CheckFlatCurves", o.CheckFlatCurves);
  exchange(ar, "CheckCurvePoints", o.CheckCurvePoints);
  exchange(ar, "CheckNarrowDiffLabel", o.CheckNarrowDiffLabel);
  exchange(ar, "CheckNarrowSameLabel", o.CheckNarrowSameLabel);
  exchange(ar, "CheckExtremPoints", o.CheckExtremPoints);
  exchange(ar, "CheckTinyContours", o.CheckTinyContours);
  exchange(ar, "CheckSingleStart", o.CheckSingleStart);
  exchange(ar, "CheckSingleTangent", o.CheckSingleTangent);
  exchange(ar, "CheckStartPoint", o.CheckStartPoint);
  exchange(ar, "CheckPeaks", o.CheckPeaks);
  exchange(ar, "CheckZigZags", o.CheckZigZags);
  exchange(ar, "CheckSnails", o.CheckSnails);
}

}  // namespace

void SerializeCheckOptions(CWRXArchive& ar, BEOptionSet& be, ZKOptionSet& zk) {
  serialize_be(ar, be);
  serialize_zk(ar, zk);
  if (!ar.IsStoring()) {
    // The snail check is not offered: whatever a file holds, it starts off.
    be.CheckSnails = 0;
    zk.CheckSnails = 0;
  }
}

BECheckOptions MakeBECheckOptions(const BEOptionSet& o) {
  BECheckOptions r{};
  r.CheckInflectionPoints = o.CheckInflectionPoints;
  r.CheckStraightSections = o.CheckStraightSections;
  r.CheckExtremAdjust = o.CheckExtremAdjust;
  r.CheckAlignedLines = o.CheckAlignedLines;
  r.CheckShortBezier = o.CheckShortBezier;
  r.CheckDoublePoints = o.CheckDoublePoints;
  r.CheckSingleStart = o.CheckSingleStart;
  r.CheckOpenContours = o.CheckOpenContours;
  r.CheckDoubleContours = o.CheckDoubleContours;
  r.CheckContourSequence = o.CheckContourSequence;
  r.CheckSenseOfRotation = o.CheckSenseOfRotation;
  r.CheckOverlappingContours = o.CheckOverlappingContours;
  r.CheckSelfOverlContours = o.CheckSelfOverlContours;
  r.CheckDoubleCntAnc = o.CheckDoubleCntAnc;
  r.CheckTangentContinuity = o.CheckTangentContinuity;
  r.CheckPeaks = o.CheckPeaks;
  r.CheckEmptyContours = o.CheckEmptyContours;
  r.CheckZigZags = o.CheckZigZags;
  r.CheckSnails = o.CheckSnails;
  r.CheckExtremInsert = o.CheckExtremInsert;
  return r;
}

BECheckTolerances MakeBECheckTolerances(const BEOptionSet& o) {
  return BECheckTolerances{o.CurveTol, o.ExtremTol, o.DoubleTol, o.InflectTol, o.PeakTol, o.LoopTol};
}

ZKCheckOptions MakeZKCheckOptions(const ZKOptionSet& o) {
  ZKCheckOptions r{};
  r.CheckFlatCurves = o.CheckFlatCurves;
  r.CheckEmptyContours = o.CheckEmptyContours;
  r.CheckTinyContours = o.CheckTinyContours;
  r.CheckDoubleContours = o.CheckDoubleContours;
  r.CheckOverlappingContours = o.CheckOverlappingContours;
  r.CheckSelfOverlContours = o.CheckSelfOverlContours;
  r.CheckPeaks = o.CheckPeaks;
  r.CheckZigZags = o.CheckZigZags;
  r.CheckSnails = o.CheckSnails;
  r.CheckCurvePoints = o.CheckCurvePoints;
  r.CheckContourSequence = o.CheckContourSequence;
  r.CheckOpenContours = o.CheckOpenContours;
  r.CheckExtremPoints = o.CheckExtremPoints;
  r.CheckSingleStart = o.CheckSingleStart;
  r.CheckAlignedLines = o.CheckAlignedLines;
  r.CheckNarrowSameLabel = o.CheckNarrowSameLabel;
  r.CheckNarrowDiffLabel = o.CheckNarrowDiffLabel;
  r.CheckStartPoint = o.CheckStartPoint;
  r.CheckSingleTangent = o.CheckSingleTangent;
  r.CheckSenseOfRotation = o.CheckSenseOfRotation;
  return r;
}

ZKCheckTolerances MakeZKCheckTolerances(const ZKOptionSet& o) {
  return ZKCheckTolerances{0.0f, o.ExtremTol, o.DoubleTol, o.Channeltol, o.PeakTol, o.TinyTol};
}

}  // namespace orlisk
