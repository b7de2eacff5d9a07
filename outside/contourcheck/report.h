// Findings of the contour checks: one message through the callback and one
// mark (x, y, code) per finding.
//
// Mark codes (0..33) are those the character editor paints: an even code
// of a pair is drawn hollow and marks a finding left as it is, the odd code
// after it is drawn filled and marks a finding that was corrected. Checks
// that only report (crossings, peaks) and the loop, zigzag and
// redistribution checks use the single filled codes 22, 23 and 28 to 31.
//
//   open 0/1, double contours 2/3, empty 4/5, sequence 6/7, rotation 8/9,
//   single start 10/11, double points (BE) and narrow same label (ZK) 12/13,
//   aligned lines 14/15, straight sections (BE) and flat curves (ZK) 16/17,
//   short Bezier (BE) and tiny contours (ZK) 18/19, extreme insert (BE) and
//   extreme points (ZK) 20/21, overlapping 22, self-overlapping 23,
//   extreme adjust (BE) and start point (ZK) 24/25, tangent continuity (BE)
//   and single tangent (ZK) 26/27, peaks 28, zigzags 29, snails 30,
//   inflection (BE) and curve point redistribution (ZK) 31, double
//   control/anchor (BE) and narrow different label (ZK) 32/33.
//
// Every message names the character number, the contour (1-based), the
// point (1-based index into the character's point arrays as they stood
// when the check looked at them) and its coordinates, so that a finding can
// be found again in the editor or in a dump of the character.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "outside/contourcheck/geometry.h"
#include "outside/contourcheck/records.h"

namespace contourcheck {

enum class CheckId : int {
  Open, DoubleContours, Empty, Tiny, Sequence, Rotation, Overlapping, SelfOverlapping, Snails,
  SingleStart, DoublePoints, DoubleCntAnc, NarrowSame, NarrowDiff, SingleTangent, StartPoint,
  AlignedLines, StraightSections, ShortBezier, FlatCurves, CurvePoints, Inflection,
  TangentContinuity, Peaks, ZigZags, ExtremAdjust, ExtremInsert, ExtremPoints, Count
};
constexpr int kCheckCount = static_cast<int>(CheckId::Count);

struct CheckInfo {
  const char* name;  // as the findings name the check
  int found;         // mark code of a finding left as it is
  int corrected;     // mark code of a corrected finding
};
const CheckInfo& info(CheckId id);

constexpr int kMarkCapacity = 1000;

// Where the marks go: three arrays of kMarkCapacity entries and the count
// of entries already filled (in and out). Any pointer may be null: then no
// marks are kept.
struct MarkSink {
  float* x = nullptr;
  float* y = nullptr;
  int32_t* code = nullptr;
  int32_t* count = nullptr;
};

class Reporter {
 public:
  Reporter(MsgProcedure cb, unsigned char_number, MarkSink marks);
  // One finding at point `point` (1-based, 0 when the finding has no point)
  // of contour `contour` (1-based) at `at`. `what` says what was found,
  // `action` what the correction did (empty when not corrected).
  void finding(CheckId id, int contour, int point, Pt at, const std::string& what, const std::string& action = {});
  int findings() const { return total_; }
  int findings(CheckId id) const { return per_check_[static_cast<int>(id)]; }
  int corrections() const { return corrected_; }
  bool marks_full() const;

 private:
  MsgProcedure cb_;
  unsigned char_number_;
  MarkSink marks_;
  int total_ = 0, corrected_ = 0;
  std::array<int, kCheckCount> per_check_{};
};

// Coordinates as a finding prints them: up to two decimals, no trailing zeros.
std::string format_coord(double v);

}  // namespace contourcheck
