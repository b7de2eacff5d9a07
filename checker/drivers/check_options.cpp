/*
 * Stores and loads the check options of both formats and turns them into the records that the
 * check functions take. Each format has a table that pairs key names with member pointers; it is
 * built on first use and walked in the same order in both directions, so storing and loading
 * cannot drift apart. The Make functions then copy the members into the option and tolerance
 * records. A new option therefore needs an entry in its table and, if a check function reads it, a
 * line in the matching Make function.
 */
#include "checker/drivers/check_options.h"

#include <cstdint>
#include <vector>

#include "outside/tesmor/wrx_archive.h"

namespace orlisk {
namespace {

// One key and its value, in the direction of the archive.
template <class T>
void exchange(CWRXArchive& ar, const char* key, T& value) {
  // The direction is decided here alone, so the callers use the same code for storing and loading.
  if (ar.IsStoring())
    ar << key << value;
  else
    ar >> key >> value;
}

// One key of a format's settings section and the member it holds: a
// tolerance or width (real) or a check flag or direction (flag).
template <class Set>
struct OptionKey {
  // The member's type picks the constructor, so exactly one of real and flag is set and the other
  // stays null. serialize relies on this to tell the two apart.
  OptionKey(const char* k, float Set::*r) : key(k), real(r) {}
  OptionKey(const char* k, std::int32_t Set::*f) : key(k), flag(f) {}
  const char* key;
  float Set::*real = nullptr;
  std::int32_t Set::*flag = nullptr;
};

// The stem and serif keys, the same in both sections, after the tolerances.
template <class Set>
std::vector<OptionKey<Set>> stem_keys() {
  // Compiles only for a set that has all nine members under these names, so a key added here needs
  // its member in both option sets.
  return {{"CheckStemWidth", &Set::CheckStemWidth}, {"CheckSerifWidth", &Set::CheckSerifWidth},
          {"CheckSerifLength", &Set::CheckSerifLength}, {"HVStemWidth", &Set::HVStemWidth},
          {"HVSerifWidth", &Set::HVSerifWidth}, {"HVSerifLength", &Set::HVSerifLength},
          {"StemWidth", &Set::StemWidth}, {"SerifWidth", &Set::SerifWidth},
          {"SerifLength", &Set::SerifLength}};
}

// A section's keys in their fixed order: the tolerances, the stem and serif
// keys, then the checks.
template <class Set>
std::vector<OptionKey<Set>> section_keys(std::vector<OptionKey<Set>> tolerances,
                                         const std::vector<OptionKey<Set>>& checks) {
  // The tolerances come in by value and are extended to become the result, so the caller's list is
  // not touched.
  const std::vector<OptionKey<Set>> stems = stem_keys<Set>();
  tolerances.insert(tolerances.end(), stems.begin(), stems.end());
  tolerances.insert(tolerances.end(), checks.begin(), checks.end());
  return tolerances;
}

const std::vector<OptionKey<BEOptionSet>>& be_keys() {
  using S = BEOptionSet;
  // Built on the first call and shared by the later ones. The 6 tolerances, 9 stem and serif keys
  // and 20 checks make 35 entries.
  static const std::vector<OptionKey<S>> keys = section_keys<S>(
      {{"ExtremTol", &S::ExtremTol}, {"CurveTol", &S::CurveTol}, {"DoubleTol", &S::DoubleTol},
       {"InflectTol", &S::InflectTol}, {"PeakTol", &S::PeakTol}, {"LoopTol", &S::LoopTol}},
      {{"CheckOpenContours", &S::CheckOpenContours}, {"CheckDoubleContours", &S::CheckDoubleContours},
       {"CheckOverlappingContours", &S::CheckOverlappingContours},
       {"CheckSelfOverlContours", &S::CheckSelfOverlContours}, {"CheckContourSequence", &S::CheckContourSequence},
       {"CheckEmptyContours", &S::CheckEmptyContours}, {"CheckSenseOfRotation", &S::CheckSenseOfRotation},
       {"CheckAlignedLines", &S::CheckAlignedLines}, {"CheckShortBezier", &S::CheckShortBezier},
       {"CheckStraightSections", &S::CheckStraightSections}, {"CheckDoublePoints", &S::CheckDoublePoints},
       {"CheckDoubleCntAnc", &S::CheckDoubleCntAnc}, {"CheckExtremAdjust", &S::CheckExtremAdjust},
       {"CheckExtremInsert", &S::CheckExtremInsert}, {"CheckSingleStart", &S::CheckSingleStart},
       {"CheckTangentContinuity", &S::CheckTangentContinuity}, {"CheckInflectionPoints", &S::CheckInflectionPoints},
       {"CheckPeaks", &S::CheckPeaks}, {"CheckZigZags", &S::CheckZigZags}, {"CheckSnails", &S::CheckSnails}});
  return keys;
}

const std::vector<OptionKey<ZKOptionSet>>& zk_keys() {
  using S = ZKOptionSet;
  // Here 5 tolerances, 9 stem and serif keys and 20 checks make 34 entries. "Channeltol" has a
  // small t in the key as well; a changed spelling would no longer match the key in files already
  // stored.
  static const std::vector<OptionKey<S>> keys = section_keys<S>(
      {{"ExtremTol", &S::ExtremTol}, {"Channeltol", &S::Channeltol}, {"DoubleTol", &S::DoubleTol},
       {"PeakTol", &S::PeakTol}, {"TinyTol", &S::TinyTol}},
      {{"CheckOpenContours", &S::CheckOpenContours}, {"CheckDoubleContours", &S::CheckDoubleContours},
       {"CheckOverlappingContours", &S::CheckOverlappingContours},
       {"CheckSelfOverlContours", &S::CheckSelfOverlContours}, {"CheckContourSequence", &S::CheckContourSequence},
       {"CheckEmptyContours", &S::CheckEmptyContours}, {"CheckSenseOfRotation", &S::CheckSenseOfRotation},
       {"CheckAlignedLines", &S::CheckAlignedLines}, {"CheckFlatCurves", &S::CheckFlatCurves},
       {"CheckCurvePoints", &S::CheckCurvePoints}, {"CheckNarrowDiffLabel", &S::CheckNarrowDiffLabel},
       {"CheckNarrowSameLabel", &S::CheckNarrowSameLabel}, {"CheckExtremPoints", &S::CheckExtremPoints},
       {"CheckTinyContours", &S::CheckTinyContours}, {"CheckSingleStart", &S::CheckSingleStart},
       {"CheckSingleTangent", &S::CheckSingleTangent}, {"CheckStartPoint", &S::CheckStartPoint},
       {"CheckPeaks", &S::CheckPeaks}, {"CheckZigZags", &S::CheckZigZags}, {"CheckSnails", &S::CheckSnails}});
  return keys;
}

template <class Set>
void serialize(CWRXArchive& ar, const char* section, const std::vector<OptionKey<Set>>& keys, Set& o) {
  // Must come before the first key, because names such as "PeakTol" occur in both sections and
  // only the section keeps them apart.
  ar.ChangeSection(section);
  for (const OptionKey<Set>& k : keys) {
    // A null real pointer means that the entry holds a flag.
    if (k.real) exchange(ar, k.key, o.*k.real);
    else exchange(ar, k.key, o.*k.flag);
  }
}

void serialize_be(CWRXArchive& ar, BEOptionSet& o) { serialize(ar, "BezierOptions", be_keys(), o); }
void serialize_zk(CWRXArchive& ar, ZKOptionSet& o) { serialize(ar, "TormaneOptions", zk_keys(), o); }

}  // namespace

void SerializeCheckOptions(CWRXArchive& ar, BEOptionSet& be, ZKOptionSet& zk) {
  // The order is fixed, BE before ZK, and both sections are handled whichever format is in use.
  serialize_be(ar, be);
  serialize_zk(ar, zk);
  // Only loading resets the two switches; storing writes them as they stand.
  if (!ar.IsStoring()) {
    // The snail check is not offered: whatever a file holds, it starts off.
    be.CheckSnails = 0;
    zk.CheckSnails = 0;
  }
}

BECheckOptions MakeBECheckOptions(const BEOptionSet& o) {
  // Starts from zeros and is filled by name, so the order of the record's fields does not matter.
  // The stem and serif switches are left out because they go to CheckStemsAndSerifs instead.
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
  // BEChecks reads this switch to run the insertion as a step of its own and then clears it in its
  // copy.
  r.CheckExtremInsert = o.CheckExtremInsert;
  return r;
}

BECheckTolerances MakeBECheckTolerances(const BEOptionSet& o) {
  // Filled by position, with CurveTol before ExtremTol, unlike the key table. All six are floats,
  // so two swapped values would still compile and each would steer the wrong check.
  return BECheckTolerances{o.CurveTol, o.ExtremTol, o.DoubleTol, o.InflectTol, o.PeakTol, o.LoopTol};
}

ZKCheckOptions MakeZKCheckOptions(const ZKOptionSet& o) {
  // Filled by name from zeros like the BE record, again without the stem and serif switches.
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
  // Also filled by position. The first field has no option behind it and is fixed at 0, and
  // DoubleTol comes before Channeltol here, the reverse of their order in the key table.
  return ZKCheckTolerances{0.0f, o.ExtremTol, o.DoubleTol, o.Channeltol, o.PeakTol, o.TinyTol};
}

}  // namespace orlisk
