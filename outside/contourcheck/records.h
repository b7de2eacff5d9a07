// The option and tolerance records of the contour checks, as the contour
// checker's drivers and the character editor build them for every
// character: twenty 32-bit switches (0 off, nonzero on) and six 32-bit
// floats each. Tolerances are in font units, the peak tolerance in degrees.
#pragma once

#include <cstdint>

// The message callback of the suite: a level and a NUL-terminated text.
// The checks report at level 0; a null callback keeps them silent.
typedef void (*MsgProcedure)(int level, const char* text);

struct BECheckOptions {
  int32_t CheckInflectionPoints;
  int32_t CheckStraightSections;
  int32_t CheckExtremAdjust;
  int32_t CheckAlignedLines;
  int32_t CheckShortBezier;
  int32_t CheckDoublePoints;
  int32_t CheckSingleStart;
  int32_t CheckOpenContours;
  int32_t CheckDoubleContours;
  int32_t CheckContourSequence;
  int32_t CheckSenseOfRotation;
  int32_t CheckOverlappingContours;
  int32_t CheckSelfOverlContours;
  int32_t CheckDoubleCntAnc;
  int32_t CheckTangentContinuity;
  int32_t CheckPeaks;
  int32_t CheckEmptyContours;
  int32_t CheckZigZags;
  int32_t CheckSnails;
  int32_t CheckExtremInsert;
};

struct ZKCheckOptions {
  int32_t CheckFlatCurves;
  int32_t CheckEmptyContours;
  int32_t CheckTinyContours;
  int32_t CheckDoubleContours;
  int32_t CheckOverlappingContours;
  int32_t CheckSelfOverlContours;
  int32_t CheckPeaks;
  int32_t CheckZigZags;
  int32_t CheckSnails;
  int32_t CheckCurvePoints;
  int32_t CheckContourSequence;
  int32_t CheckOpenContours;
  int32_t CheckExtremPoints;
  int32_t CheckSingleStart;
  int32_t CheckAlignedLines;
  int32_t CheckNarrowSameLabel;
  int32_t CheckNarrowDiffLabel;
  int32_t CheckStartPoint;
  int32_t CheckSingleTangent;
  int32_t CheckSenseOfRotation;
};

struct BECheckTolerances {
  float CurveTol;
  float ExtremTol;
  float DoubleTol;
  float InflectTol;
  float PeakTol;  // degrees
  float LoopTol;
};

struct ZKCheckTolerances {
  float Unused;  // always 0.0
  float ExtremTol;
  float DoubleTol;
  float Channeltol;
  float PeakTol;  // degrees
  float TinyTol;  // square font units
};

static_assert(sizeof(BECheckOptions) == 80 && sizeof(ZKCheckOptions) == 80);
static_assert(sizeof(BECheckTolerances) == 24 && sizeof(ZKCheckTolerances) == 24);
