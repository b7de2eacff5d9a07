// Curve runs and straight segments of the mode variants.
#include <gtest/gtest.h>

#include "stems/curve_runs.h"
#include "stems/run_pairs.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

struct Candidates {
  explicit Candidates(int n) { EXPECT_EQ(alloc_stem_candidate_set(c, n), 0); c.min_length = 250; }
  ~Candidates() { free_stem_candidate_set(c); }
  StemCandidateSet c;
};

void prepare(test::Outline& o) {
  o.o.point_count = o.o.points.count;
}

TEST(CurveRuns, CornersOnlyGiveSegmentsButNoRuns) {
  test::Outline o({{{{13, 0, 0}, {13, 0, 1000}, {13, 1000, 1000}, {13, 1000, 0}}}});
  prepare(o);
  test::Work w(o.o.points.count);
  Candidates k(o.o.points.count);
  EXPECT_EQ(stem_candidates_run_pairs(o.o, w.pw, k.c), 0);
  EXPECT_EQ(k.c.run_count, 0);
  EXPECT_EQ(k.c.k8_count, 0);
  stem_collect_segments(o.o, k.c);
  ASSERT_EQ(k.c.seg_count, 4);
  // The closing segment (last point to the point after the first) is stored
  // from the first point.
  EXPECT_EQ(k.c.seg_start[0], 0);
  EXPECT_EQ(k.c.seg_end[0], 1);
  EXPECT_EQ(k.c.seg_start[3], 3);
  EXPECT_EQ(k.c.seg_end[3], 4);
}

TEST(CurveRuns, ExtremumSplitsARunAndTheContourEndEndsOne) {
  // Corner 0, curve points 1..3 with an x maximum at 2, corner 4, then a curve
  // run 5..6 that ends at the closing point 7.
  test::Outline o({{{{13, 0, 0}, {14, 500, 300}, {14, 700, 1000}, {14, 500, 1700}, {13, 0, 2000},
                     {14, -300, 1500}, {14, -300, 500}}}});
  prepare(o);
  o.o.points.flags[2] |= pf::kXMax;
  o.o.points.flags[7] = pf::kCurve;  // the closing point is a curve point
  test::Work w(o.o.points.count);
  Candidates k(o.o.points.count);
  stem_collect_runs(o.o, w.pw, k.c);
  ASSERT_EQ(k.c.run_count, 3);
  EXPECT_EQ(k.c.run_start[0], 0);
  EXPECT_EQ(k.c.run_end[0], 2) << "split at the extremum";
  EXPECT_EQ(k.c.run_start[1], 2);
  EXPECT_EQ(k.c.run_end[1], 4);
  EXPECT_EQ(k.c.run_start[2], 4);
  EXPECT_EQ(k.c.run_end[2], 7) << "a run ends at the contour's closing point";
  EXPECT_EQ(k.c.runs_per_contour[0], 3);
  EXPECT_EQ(k.c.runs_per_group[0], 3);
}

TEST(CurveRuns, LinkedPointsAndTheirTargetsTakeNoSegment) {
  test::Outline o({{{{13, 0, 0}, {13, 0, 1000}, {13, 1000, 1000}, {13, 1000, 0}}}});
  prepare(o);
  o.o.points.flags[1] |= pf::kLinked;
  o.o.points.linked[1] = 3;
  Candidates k(o.o.points.count);
  stem_collect_segments(o.o, k.c);
  EXPECT_EQ(k.c.linked_target_count, 1);
  EXPECT_EQ(k.c.seg_count, 0) << "every segment touches point 1 or point 3";
}

TEST(CurveRuns, ZeroArcLengthExcludesTheRun) {
  // A run of curve points that all lie on one spot has arc length 0.
  test::Outline o({{{{13, 0, 0}, {14, 0, 0}, {14, 0, 0}, {13, 0, 0}, {13, 1000, 0}}}});
  prepare(o);
  test::Work w(o.o.points.count);
  Candidates k(o.o.points.count);
  stem_collect_runs(o.o, w.pw, k.c);
  stem_measure_runs(o.o, w.pw, k.c);
  ASSERT_EQ(k.c.run_count, 1);
  EXPECT_EQ(k.c.run_excluded[0], 1);
}

}  // namespace
}  // namespace orl::stems
