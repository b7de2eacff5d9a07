// One small fixture per check and format: the finding (message and mark),
// the corrected outline, and that the correction is final (checking it
// again finds nothing, correcting it again changes nothing).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "outside/contourcheck/tests/fixture.h"

namespace contourcheck::test {
namespace {

// One row of the table. The test runs it up to four times: checking only, correcting, then
// checking and correcting the corrected outline once more. Every run reads the row's arrays or the
// earlier result afresh, so the row itself is never changed.
struct Case {
  const char* rule;  // what the row pins
  Format format;
  PointArrays input;
  // Takes both option records, so that one member type serves both formats; run() hands over two
  // zeroed records and the row switches on its own check.
  std::function<void(BECheckOptions&, ZKCheckOptions&)> on;
  CheckId check;
  int findings;       // expected findings of the check (0: at least one)
  // When empty, the corrected outline is compared with that of the checking run only if
  // correctable is false and findings is above 0. For a correctable row an empty value leaves the
  // coordinates unpinned, and the repeated runs alone judge the result.
  PointArrays fixed;  // expected corrected outline; empty: unchanged
  // False expects the found code even in the correcting run and skips the repeated runs, which
  // demand that no finding is left.
  bool correctable = true;
};

struct Outcome {
  PointArrays out;
  int findings;
  Collected run;
};

// Runs the checks of one format over `in` with the row's switches. The outline object is read,
// handed to the check and then written back, so corrections reach the caller only through r.out;
// `in` may be the row's input or the output of an earlier run.
Outcome run(const Case& c, const PointArrays& in, bool correct, CheckId id) {
  Outcome r;
  // MsgProcedure has no user pointer, so the collecting callback finds its target through this
  // global. It must be set before a check can report and points into the local r, which rep's mark
  // sink also refers to.
  g_run = &r.run;
  // Value initialisation sets all twenty switches of each record to 0; without it, indeterminate
  // switches could turn on other checks and add findings.
  BECheckOptions bo{};
  ZKCheckOptions zo{};
  c.on(bo, zo);
  Outline o = read_outline(c.format, in);
  Reporter rep(collect, 7, r.run.sink());
  if (c.format == Format::BE)
    check_be(o, be_tol(), bo, correct, rep);
  else
    check_zk(o, zk_tol(), zo, correct, rep);
  r.findings = rep.findings(id);
  r.out = write_outline(o);
  // Cleared before returning, since r is a local and the pointer must not outlive it.
  g_run = nullptr;
  return r;
}

// The argument is pasted in as a member name, so a misspelt switch does not compile. The macro has
// to match the row's format: on a ZK row BE_ON would set a record that check_zk is not given, and
// the check would run with all switches off.
#define BE_ON(f) [](BECheckOptions& b, ZKCheckOptions&) { b.f = 1; }
#define ZK_ON(f) [](BECheckOptions&, ZKCheckOptions& z) { z.f = 1; }

// A clockwise square, the outer contour of both formats.
#define SQUARE(k) {12, 0, 0}, {k, 0, 100}, {k, 100, 100}, {k, 100, 0}, {k, 0, 0}

// Rows list points as code, x, y in the layout of the point arrays. Expected numbers follow from
// the geometry. The arch with controls (0, 70) and (100, 70) halves at t = 0.5 into (0, 35), (25,
// 52.5), (50, 52.5), its top being 3/4 of 70. A smoothed handle keeps its length: from (0, 100) to
// (5, 150) is the root of 25 + 2500, 50.25, hence (0, 150.25). In the small loop rows the sides y
// = 100 and x = 100 cross at (100, 100), and cutting the 2 by 2 loop there leaves the plain
// square.
std::vector<Case> cases() {
  return {
      {"open: a wide gap gets a closing line", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}}), BE_ON(CheckOpenContours), CheckId::Open, 1,
       arrays({SQUARE(13)})},
      {"open: a gap within DoubleTol is closed by moving the last point", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 1, 1}}), BE_ON(CheckOpenContours),
       CheckId::Open, 1, arrays({SQUARE(13)})},
      {"open (ZK)", Format::ZK, arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}}),
       ZK_ON(CheckOpenContours), CheckId::Open, 1, arrays({SQUARE(13)})},
      {"single start: a one-point contour is removed", Format::BE, arrays({SQUARE(13), {12, 500, 500}}),
       BE_ON(CheckSingleStart), CheckId::SingleStart, 1, arrays({SQUARE(13)})},
      {"single start (ZK)", Format::ZK, arrays({{12, 500, 500}, SQUARE(13)}), ZK_ON(CheckSingleStart),
       CheckId::SingleStart, 1, arrays({SQUARE(13)})},
      {"empty: a line drawn there and back is removed", Format::BE,
       arrays({SQUARE(13), {12, 200, 200}, {13, 300, 300}, {13, 200, 200}}), BE_ON(CheckEmptyContours),
       CheckId::Empty, 1, arrays({SQUARE(13)})},
      {"empty (ZK): all points in one place", Format::ZK,
       arrays({SQUARE(13), {12, 5, 5}, {13, 5, 5}, {13, 5, 5}}), ZK_ON(CheckEmptyContours), CheckId::Empty, 1,
       arrays({SQUARE(13)})},
      {"tiny (ZK): area below TinyTol is removed", Format::ZK,
       arrays({SQUARE(13), {12, 50, 50}, {13, 50, 52}, {13, 52, 50}, {13, 50, 50}}), ZK_ON(CheckTinyContours),
       CheckId::Tiny, 1, arrays({SQUARE(13)})},
      {"double contours: the same square from another start is removed", Format::BE,
       arrays({SQUARE(13), {12, 100, 100}, {13, 100, 0}, {13, 0, 0}, {13, 0, 100}, {13, 100, 100}}),
       BE_ON(CheckDoubleContours), CheckId::DoubleContours, 1, arrays({SQUARE(13)})},
      {"double contours (ZK): the same square walked backwards", Format::ZK,
       arrays({SQUARE(13), {12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       ZK_ON(CheckDoubleContours), CheckId::DoubleContours, 1, arrays({SQUARE(13)})},
      {"sequence: a hole listed before its outer contour moves behind it", Format::BE,
       arrays({{12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}, SQUARE(13)}),
       BE_ON(CheckContourSequence), CheckId::Sequence, 1,
       arrays({SQUARE(13), {12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}})},
      {"sequence (ZK)", Format::ZK,
       arrays({{12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}, SQUARE(13)}),
       ZK_ON(CheckContourSequence), CheckId::Sequence, 1,
       arrays({SQUARE(13), {12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}})},
      {"rotation: a counter-clockwise outer contour is reversed from its start", Format::BE,
       arrays({{12, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}, {13, 0, 0}}), BE_ON(CheckSenseOfRotation),
       CheckId::Rotation, 1, arrays({SQUARE(13)})},
      {"rotation: a hole must turn counter-clockwise", Format::BE,
       arrays({SQUARE(13), {12, 20, 20}, {13, 20, 80}, {13, 80, 80}, {13, 80, 20}, {13, 20, 20}}),
       BE_ON(CheckSenseOfRotation), CheckId::Rotation, 1,
       arrays({SQUARE(13), {12, 20, 20}, {13, 80, 20}, {13, 80, 80}, {13, 20, 80}, {13, 20, 20}})},
      {"rotation (BE): reversing a cubic swaps its controls and relabels its anchors", Format::BE,
       arrays({{12, 0, 0}, {14, 50, 0}, {14, 100, 50}, {15, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       BE_ON(CheckSenseOfRotation), CheckId::Rotation, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {14, 100, 50}, {14, 50, 0}, {15, 0, 0}})},
      {"rotation (ZK)", Format::ZK, arrays({{12, 0, 0}, {13, 100, 0}, {14, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       ZK_ON(CheckSenseOfRotation), CheckId::Rotation, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {14, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"overlapping: two crossings of two squares, reported only", Format::BE,
       arrays({SQUARE(13), {12, 50, 50}, {13, 50, 150}, {13, 150, 150}, {13, 150, 50}, {13, 50, 50}}),
       BE_ON(CheckOverlappingContours), CheckId::Overlapping, 2, {}, false},
      {"overlapping (ZK)", Format::ZK,
       arrays({SQUARE(13), {12, 50, 50}, {13, 50, 150}, {13, 150, 150}, {13, 150, 50}, {13, 50, 50}}),
       ZK_ON(CheckOverlappingContours), CheckId::Overlapping, 2, {}, false},
      {"self-overlapping: a bow tie crosses once; its loops are too big to cut", Format::BE,
       arrays({{12, 0, 0}, {13, 100, 100}, {13, 100, 0}, {13, 0, 100}, {13, 0, 0}}), BE_ON(CheckSelfOverlContours),
       CheckId::SelfOverlapping, 1, {}, false},
      {"self-overlapping: a loop smaller than LoopTol is cut off", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 102, 100}, {13, 102, 102}, {13, 100, 102}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckSelfOverlContours), CheckId::SelfOverlapping, 1, arrays({SQUARE(13)})},
      {"self-overlapping (ZK): the loop limit is Channeltol", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 102, 100}, {13, 102, 102}, {13, 100, 102}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckSelfOverlContours), CheckId::SelfOverlapping, 1, arrays({SQUARE(13)})},
      {"snails: a small loop at a corner is cut off", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 102, 100}, {13, 102, 102}, {13, 100, 102}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckSnails), CheckId::Snails, 1, arrays({SQUARE(13)})},
      {"snails (ZK)", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 102, 100}, {13, 102, 102}, {13, 100, 102}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckSnails), CheckId::Snails, 1, arrays({SQUARE(13)})},
      {"peaks: a corner of about 1 degree is reported", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 10}, {13, 500, 5}, {13, 0, 0}}), BE_ON(CheckPeaks), CheckId::Peaks, 1, {}, false},
      {"peaks (ZK)", Format::ZK, arrays({{12, 0, 0}, {13, 0, 10}, {13, 500, 5}, {13, 0, 0}}), ZK_ON(CheckPeaks),
       CheckId::Peaks, 1, {}, false},
      {"aligned lines: a line 2 units off the horizontal is levelled at its end", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 102}, {13, 100, 0}, {13, 0, 0}}), BE_ON(CheckAlignedLines),
       CheckId::AlignedLines, 1, arrays({SQUARE(13)})},
      {"aligned lines: a point on the line between its neighbours is merged away", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 50, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckAlignedLines), CheckId::AlignedLines, 1, arrays({SQUARE(13)})},
      {"aligned lines: the moved end takes its handle along", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 102}, {14, 150, 102}, {14, 150, 0}, {15, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckAlignedLines), CheckId::AlignedLines, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {14, 150, 100}, {14, 150, 0}, {15, 100, 0}, {13, 0, 0}})},
      {"aligned lines (ZK)", Format::ZK, arrays({{12, 0, 0}, {13, 2, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckAlignedLines), CheckId::AlignedLines, 1, arrays({SQUARE(13)})},
      {"zigzags: two shallow alternating kinks in a line are removed", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 30, 101.5}, {13, 60, 98.5}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckZigZags), CheckId::ZigZags, 1, arrays({SQUARE(13)})},
      {"zigzags (ZK)", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 30, 101.5}, {13, 60, 98.5}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckZigZags), CheckId::ZigZags, 1, arrays({SQUARE(13)})},
      {"double points: an anchor 1.4 units after another is merged into it", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 101, 101}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckDoublePoints), CheckId::DoublePoints, 1, arrays({SQUARE(13)})},
      {"double points: a point doubled at the start keeps the start", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 1, 0}, {13, 0, 0}}),
       BE_ON(CheckDoublePoints), CheckId::DoublePoints, 1, arrays({SQUARE(13)})},
      {"control/anchor: a retracted handle is put on its tangent", Format::BE,
       arrays({{12, 0, 0}, {14, 0, 0}, {14, 0, 60}, {15, 30, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckDoubleCntAnc), CheckId::DoubleCntAnc, 1,
       arrays({{12, 0, 0}, {14, 0, 20}, {14, 0, 60}, {15, 30, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"control/anchor: both handles retracted make a line", Format::BE,
       arrays({{12, 0, 0}, {14, 0, 1}, {14, 29, 100}, {15, 30, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckDoubleCntAnc), CheckId::DoubleCntAnc, 1,
       arrays({{12, 0, 0}, {13, 30, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"straight sections: controls within CurveTol of the chord make a line", Format::BE,
       arrays({{12, 0, 0}, {14, 1, 30}, {14, -1, 70}, {15, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckStraightSections), CheckId::StraightSections, 1, arrays({SQUARE(13)})},
      {"short bezier: a cubic of 3 units becomes a line", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {14, 101, 101}, {14, 102, 101}, {15, 102, 100},
               {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckShortBezier), CheckId::ShortBezier, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 102, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"tangent continuity: a 5.7 degree kink between two cubics is smoothed", Format::BE,
       arrays({{12, 0, 100}, {14, 0, 50}, {14, 50, 0}, {15, 100, 0}, {14, 150, 5}, {14, 200, 50},
               {15, 200, 100}, {13, 0, 100}}),
       BE_ON(CheckTangentContinuity), CheckId::TangentContinuity, 1,
       arrays({{12, 0, 100}, {14, 0, 50}, {14, 50.06, -2.50}, {15, 100, 0}, {14, 150.19, 2.51}, {14, 200, 50},
               {15, 200, 100}, {13, 0, 100}})},
      {"tangent continuity: a cubic after a line takes the line's direction", Format::BE,
       arrays({{12, 0, 0}, {13, 0, 100}, {14, 5, 150}, {14, 50, 200}, {15, 100, 200}, {13, 100, 0}, {13, 0, 0}}),
       BE_ON(CheckTangentContinuity), CheckId::TangentContinuity, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {14, 0, 150.25}, {14, 50, 200}, {15, 100, 200}, {13, 100, 0}, {13, 0, 0}})},
      {"extreme adjust: a handle 1 unit off the horizontal at an anchor is laid flat", Format::BE,
       arrays({{12, 0, 0}, {14, 50, -1}, {14, 100, 50}, {15, 100, 100}, {13, 0, 100}, {13, 0, 0}}),
       BE_ON(CheckExtremAdjust), CheckId::ExtremAdjust, 1,
       arrays({{12, 0, 0}, {14, 50.01, 0}, {14, 100, 50}, {15, 100, 100}, {13, 0, 100}, {13, 0, 0}})},
      {"extreme insert: the top of a one-section arch gets an anchor", Format::BE,
       arrays({{12, 0, 0}, {14, 0, 70}, {14, 100, 70}, {15, 100, 0}, {13, 0, 0}}), BE_ON(CheckExtremInsert),
       CheckId::ExtremInsert, 1,
       arrays({{12, 0, 0}, {14, 0, 35}, {14, 25, 52.5}, {15, 50, 52.5}, {14, 75, 52.5}, {14, 100, 35},
               {15, 100, 0}, {13, 0, 0}})},
      {"inflection: an S-shaped section is split at its inflection", Format::BE,
       arrays({{12, 0, 0}, {14, 100, 0}, {14, 0, 100}, {15, 100, 100}, {13, 0, 0}}), BE_ON(CheckInflectionPoints),
       CheckId::Inflection, 1,
       arrays({{12, 0, 0}, {14, 50, 0}, {14, 50, 25}, {15, 50, 50}, {14, 50, 75}, {14, 50, 100}, {15, 100, 100},
               {13, 0, 0}})},
      {"narrow same label (ZK): two corners 1 unit apart meet in the middle", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 99}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckNarrowSameLabel), CheckId::NarrowSame, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 100, 99.5}, {13, 100, 0}, {13, 0, 0}})},
      {"narrow different label (ZK): the corner wins over the curve point", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {14, 99, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckNarrowDiffLabel), CheckId::NarrowDiff, 1, arrays({SQUARE(13)})},
      {"flat curves (ZK): curve points on a straight line become corners", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {14, 33, 100}, {14, 66, 101}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}}),
       ZK_ON(CheckFlatCurves), CheckId::FlatCurves, 1,
       arrays({{12, 0, 0}, {13, 0, 100}, {13, 33, 100}, {13, 66, 101}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}})},
      {"single tangent (ZK): a tangent point between two lines becomes a corner", Format::ZK,
       arrays({{12, 0, 0}, {13, 0, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}), ZK_ON(CheckSingleTangent),
       CheckId::SingleTangent, 1, arrays({SQUARE(13)})},
      {"start point (ZK): the start moves to the first corner", Format::ZK,
       arrays({{12, 0, 50}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}, {14, 0, 50}}),
       ZK_ON(CheckStartPoint), CheckId::StartPoint, 1,
       arrays({{12, 0, 100}, {13, 100, 100}, {13, 100, 0}, {13, 0, 0}, {14, 0, 50}, {13, 0, 100}})},
      {"curve points (ZK): a bunched curve point moves along its arc", Format::ZK,
       arrays({{12, -100, 0}, {14, -70.71, 70.71}, {14, -6.98, 99.76}, {14, 0, 100}, {14, 70.71, 70.71},
               {13, 100, 0}, {13, -100, 0}}),
       ZK_ON(CheckCurvePoints), CheckId::CurvePoints, 0, {}, false},
      {"extreme points (ZK): a missing top of a curve gets a curve point", Format::ZK,
       arrays({{12, -100, 0}, {14, -64.28, 76.6}, {14, 34.2, 93.97}, {14, 86.6, 50}, {13, 100, 0}, {13, -100, 0}}),
       ZK_ON(CheckExtremPoints), CheckId::ExtremPoints, 1, {}},
  };
}

class CheckTable : public ::testing::TestWithParam<size_t> {};

TEST_P(CheckTable, FindsCorrectsAndStaysCorrected) {
  // Copied by value: cases() returns a temporary vector that dies at the end of this statement, so
  // a reference to its element would dangle.
  const Case c = cases()[GetParam()];
  SCOPED_TRACE(c.rule);
  // Checking only: the finding, its message and its hollow mark; the
  // outline stays as it was.
  Outcome check = run(c, c.input, false, c.check);
  if (c.findings > 0)
    EXPECT_EQ(check.findings, c.findings);
  else
    EXPECT_GT(check.findings, 0);
  // An assertion rather than an expectation, because the lines below read messages[0] and
  // continuing with no message would read outside the vector.
  ASSERT_FALSE(check.run.messages.empty());
  // rfind with position 0 can match only at the very start, so this is a prefix test. The leading
  // 0: is the level handed to the callback; finding() itself begins its text at Character.
  EXPECT_EQ(check.run.messages[0].rfind("0:Character 7, contour ", 0), 0u) << check.run.messages[0];
  EXPECT_NE(check.run.messages[0].find(info(c.check).name), std::string::npos) << check.run.messages[0];
  ASSERT_GT(check.run.count, 0);
  EXPECT_EQ(check.run.mc[0], info(c.check).found);
  // The reference also goes through reading and writing, so a difference can come from the check
  // alone and not from the conversion.
  EXPECT_TRUE(same(check.out, write_outline(read_outline(c.format, c.input)))) << dump(check.out);

  Outcome fix = run(c, c.input, true, c.check);
  // Rows with correctable false belong to checks whose two codes are equal (22, 23, 28 and 31), so
  // for them the mark does not show whether something was corrected.
  EXPECT_EQ(fix.run.mc[0], c.correctable ? info(c.check).corrected : info(c.check).found);
  if (!c.fixed.kinds.empty()) EXPECT_TRUE(same(fix.out, c.fixed)) << dump(fix.out);
  // Pins that these rows leave the outline alone even with correction on. The curve point row,
  // with findings 0, is exempt, since its rule is about a point that moves and no expected result
  // is given.
  if (!c.correctable && c.fixed.kinds.empty() && c.findings > 0) {
    EXPECT_TRUE(same(fix.out, check.out)) << dump(fix.out);
  }
  if (c.correctable) {
    // Corrected once: nothing left to find, nothing more to change.
    Outcome again = run(c, fix.out, false, c.check);
    // The finding count is the test; the first message is attached only to show what came back,
    // and the guard keeps messages[0] from being read when none was collected.
    EXPECT_EQ(again.findings, 0) << (again.run.messages.empty() ? "" : again.run.messages[0]);
    // A correction that kept nudging points could pass the check and still drift, so the second
    // correcting run is compared with an explicit 0 as the last argument instead of the default.
    Outcome twice = run(c, fix.out, true, c.check);
    EXPECT_TRUE(same(twice.out, fix.out, 0)) << dump(twice.out);
  }
}

// The range takes its end from the table, so a new row becomes a test without further edits. Test
// names end in the row number, which shifts when a row is inserted before it; the rule text in
// SCOPED_TRACE still identifies the row.
INSTANTIATE_TEST_SUITE_P(Rows, CheckTable, ::testing::Range<size_t>(0, cases().size()));

TEST(Reporter, NullCallbackIsSilentAndMarksStopAtTheCapacity) {
  Collected r;
  // 999 entries count as used, so exactly one slot, index 999, is left.
  r.count = kMarkCapacity - 1;
  Reporter rep(nullptr, 1, r.sink());
  rep.finding(CheckId::Open, 1, 1, {1, 2}, "x");
  // Meets the count at 1000 and stores no mark. Had it overwritten the last slot, the code there
  // would be 1, the corrected code of Open, in place of the 0 checked below.
  rep.finding(CheckId::Open, 1, 1, {3, 4}, "y", "fixed");
  EXPECT_EQ(r.count, kMarkCapacity);
  EXPECT_EQ(r.mc[kMarkCapacity - 1], 0);
  // Both findings count, because finding() raises its totals before it looks at callback or marks.
  EXPECT_EQ(rep.findings(), 2);
  EXPECT_TRUE(rep.marks_full());
}

TEST(Reporter, MessageNamesCharacterContourPointAndPlace) {
  Collected r;
  g_run = &r;
  Reporter rep(collect, 65, r.sink());
  rep.finding(CheckId::Open, 2, 14, {312, -10.5}, "gap", "closed");
  g_run = nullptr;
  ASSERT_EQ(r.messages.size(), 1u);
  // format_coord turns 312.00 into 312 and -10.50 into -10.5; the point part appears because 14 is
  // above 0, and the corrected part because the action is not empty.
  EXPECT_EQ(r.messages[0], "0:Character 65, contour 2, point 14 (312, -10.5): open contour: gap; corrected: closed");
  EXPECT_EQ(r.mc[0], 1);
  EXPECT_FLOAT_EQ(r.mx[0], 312);
}

TEST(Outline, ReadWriteKeepsEveryPointAndTheStartsRealLabel) {
  // A ZK contour closed at a curve point keeps that label on its closing copy.
  PointArrays a = arrays({{12, 0, 0}, {13, 0, 100}, {14, 100, 100}, {15, 100, 0}, {14, 0, 0},
                          {12, 10, 10}, {13, 20, 20}});
  Outline o = read_outline(Format::ZK, a);
  ASSERT_EQ(o.contours.size(), 2u);
  EXPECT_TRUE(o.contours[0].closed);
  // The first point is stored with code 12, which says nothing of its shape, so node 0 takes 14
  // from the closing copy at (0, 0).
  EXPECT_EQ(o.contours[0].nodes[0].kind, kCurve);
  EXPECT_FALSE(o.contours[1].closed);
  EXPECT_TRUE(same(write_outline(o), a));
  // Contour 0 takes five points, four nodes and the closing copy, so contour 1 starts at point 6
  // and its node 1 is point 7.
  EXPECT_EQ(o.point_number(1, 1), 7);
  PointArrays b = arrays({{12, 0, 0}, {14, 0, 50}, {14, 50, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}});
  Outline ob = read_outline(Format::BE, b);
  // Six points make three nodes: the two control points belong to the section leaving node 0, and
  // the closing copy is no node.
  EXPECT_EQ(ob.contours[0].nodes.size(), 3u);
  // The start is point 1 and its controls are 2 and 3, which puts the next anchor at 4.
  EXPECT_EQ(ob.point_number(0, 1), 4);
  EXPECT_TRUE(same(write_outline(ob), b));
}

TEST(Outline, MalformedRunsReadWithoutLoss) {
  // A lone control point, points before the first start and a contour of
  // controls only are read leniently and written back point for point.
  PointArrays a = arrays({{13, 5, 5}, {12, 0, 0}, {14, 10, 0}, {13, 20, 0}, {12, 1, 1}, {14, 2, 2}, {14, 3, 3}});
  Outline o = read_outline(Format::BE, a);
  // The stray leading point makes a contour of 1, and the two contours after it have 3 points
  // each; none ends where it began, so 1 + 3 + 3 gives 7 with no closing copy added.
  EXPECT_EQ(o.point_count(), 7);
  // Compares counts, not codes: the leading point comes in with code 13, but a contour is written
  // with code 12 at its first point.
  EXPECT_EQ(write_outline(o).kinds.size(), 7u);
}

}  // namespace
}  // namespace contourcheck::test
