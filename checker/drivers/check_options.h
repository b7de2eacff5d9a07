// The contour checker's option members: the BE and ZK check switches,
// tolerances and stem and serif measures, with their defaults, their
// settings sections in "Orlisk.prf", and the per-character records that the
// drivers hand to the outside check functions.
//
// Members are named by their settings keys. Switches are 0 off, nonzero on;
// tolerances and measures are in units of the font's em-square, PeakTol in
// degrees. Direction members read 0 as horizontal, nonzero as vertical.
#pragma once

#include <cstdint>

#include "outside/contourcheck/records.h"

class CWRXArchive;

namespace orlisk {

// Which option set, option dialog and driver a batch uses: the output format
// filter's index 2 is ZK, anything else (index 1, or no filter) BE.
enum class CheckFormat { BE, ZK };
inline CheckFormat FormatOfFilterIndex(int index) { return index == 2 ? CheckFormat::ZK : CheckFormat::BE; }

// BE members, in declared order (section "BezierOptions").
struct BEOptionSet {
  std::int32_t HVSerifLength = 0;
  std::int32_t HVSerifWidth = 1;
  std::int32_t HVStemWidth = 0;
  std::int32_t CheckSerifWidth = 0;
  float SerifWidth = 0.0f;
  float ExtremTol = 3.0f;
  float DoubleTol = 3.0f;
  float InflectTol = 3.0f;
  float PeakTol = 5.0f;
  float LoopTol = 3.0f;
  float CurveTol = 3.0f;
  float StemWidth = 0.0f;
  float SerifLength = 0.0f;
  std::int32_t CheckInflectionPoints = 0;
  std::int32_t CheckShortBezier = 0;
  std::int32_t CheckStraightSections = 0;
  std::int32_t CheckAlignedLines = 1;
  std::int32_t CheckExtremAdjust = 0;
  std::int32_t CheckDoublePoints = 0;
  std::int32_t CheckSingleStart = 1;
  std::int32_t CheckOpenContours = 1;
  std::int32_t CheckContourSequence = 0;
  std::int32_t CheckSenseOfRotation = 0;
  std::int32_t CheckOverlappingContours = 0;
  std::int32_t CheckSelfOverlContours = 0;
  std::int32_t CheckDoubleCntAnc = 0;
  std::int32_t CheckTangentContinuity = 0;
  std::int32_t CheckPeaks = 0;
  std::int32_t CheckEmptyContours = 0;
  std::int32_t CheckZigZags = 0;
  std::int32_t CheckSnails = 0;
  std::int32_t CheckExtremInsert = 0;
  std::int32_t CheckDoubleContours = 0;
  std::int32_t CheckStemWidth = 0;
  std::int32_t CheckSerifLength = 0;

  bool StemOrSerifCheck() const { return CheckStemWidth || CheckSerifWidth || CheckSerifLength; }
};

// ZK members, in declared order (section "TormaneOptions").
struct ZKOptionSet {
  std::int32_t HVSerifLength = 0;
  std::int32_t HVSerifWidth = 1;
  std::int32_t HVStemWidth = 0;
  std::int32_t CheckSerifWidth = 0;
  float SerifWidth = 0.0f;
  float ExtremTol = 3.0f;
  float DoubleTol = 3.0f;
  float PeakTol = 5.0f;
  float TinyTol = 3.0f;
  float Channeltol = 3.0f;
  float StemWidth = 0.0f;
  float SerifLength = 0.0f;
  std::int32_t CheckStartPoint = 0;
  std::int32_t CheckFlatCurves = 0;
  std::int32_t CheckCurvePoints = 0;
  std::int32_t CheckAlignedLines = 1;
  std::int32_t CheckExtremPoints = 0;
  std::int32_t CheckNarrowDiffLabel = 0;
  std::int32_t CheckSingleStart = 1;
  std::int32_t CheckOpenContours = 1;
  std::int32_t CheckContourSequence = 0;
  std::int32_t CheckSenseOfRotation = 0;
  std::int32_t CheckOverlappingContours = 0;
  std::int32_t CheckSelfOverlContours = 0;
  std::int32_t CheckNarrowSameLabel = 0;
  std::int32_t CheckSingleTangent = 0;
  std::int32_t CheckPeaks = 0;
  std::int32_t CheckEmptyContours = 0;
  std::int32_t CheckZigZags = 0;
  std::int32_t CheckSnails = 0;
  std::int32_t CheckTinyContours = 0;
  std::int32_t CheckDoubleContours = 0;
  std::int32_t CheckStemWidth = 0;
  std::int32_t CheckSerifLength = 0;

  bool StemOrSerifCheck() const { return CheckStemWidth || CheckSerifWidth || CheckSerifLength; }
};

// Stores or loads both sets through an open settings archive: section
// "BezierOptions", then "TormaneOptions", each with its keys in their fixed
// order. A key the file lacks leaves the member as it is. After a load both
// CheckSnails members are 0, whatever the file holds; a store writes them as
// they are.
void SerializeCheckOptions(CWRXArchive& ar, BEOptionSet& be, ZKOptionSet& zk);

// The records of one character's checks, built afresh from the members.
// BECheckOptions carries CheckExtremInsert in slot 20 as the member has it;
// the BE driver clears it before the improve call. ZKCheckTolerances begins
// with 0.0.
BECheckOptions MakeBECheckOptions(const BEOptionSet& o);
BECheckTolerances MakeBECheckTolerances(const BEOptionSet& o);
ZKCheckOptions MakeZKCheckOptions(const ZKOptionSet& o);
ZKCheckTolerances MakeZKCheckTolerances(const ZKOptionSet& o);

}  // namespace orlisk
