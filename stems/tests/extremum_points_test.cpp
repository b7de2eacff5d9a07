// Extremum points of curve runs: insertion at the biarc extrema, moves onto
// them, point insertion with contour ends, tangent marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "stems/extremum_points.h"
#include "stems/stem_curves.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

// A circle of five curve points whose axis extrema all fall inside segments,
// followed by a small square.
test::Outline circle_and_square() {
  std::vector<test::Pt> c;
  for (double deg : {10.0, 82.0, 154.0, 226.0, 298.0}) {
    double a = deg * M_PI / 180;
    c.push_back({14, 7500 + 5000 * std::cos(a), 7500 + 5000 * std::sin(a)});
  }
  return test::Outline({{c}, {{{13, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}}}});
}

TEST(ExtremumPoints, InsertedPointsReachTheCurveBounds) {
  test::Outline o = circle_and_square();
  o.o.point_count = o.o.points.count;
  test::Work w(o.o.points.count);
  int32_t rf = 0, rl = 5, first = 0, last = 5;
  stem_spline_tangents(o.o, rf, rl, first, last, w.pw);
  double limit = 25;
  ASSERT_EQ(stem_insert_extrema(o.o, w.pw, rf, rl, first, last, limit), 0);
  const StemPointSet& p = o.o.points;
  EXPECT_GT(rl, 5) << "points were inserted";
  EXPECT_EQ(last, rl);
  EXPECT_EQ(o.o.contours.contour_last[0], last);
  EXPECT_EQ(o.o.contours.contour_last[1], last + 5) << "the next contour's end moved with the insertions";
  EXPECT_EQ(p.count, o.o.point_count);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int k = first; k <= last; ++k) {
    xmin = std::min(xmin, p.x[k]), xmax = std::max(xmax, p.x[k]);
    ymin = std::min(ymin, p.y[k]), ymax = std::max(ymax, p.y[k]);
  }
  // The true bounds of the circle: 2500 .. 12500 in both directions.
  EXPECT_NEAR(xmin, 2500, 30);
  EXPECT_NEAR(xmax, 12500, 30);
  EXPECT_NEAR(ymin, 2500, 30);
  EXPECT_NEAR(ymax, 12500, 30);
  // The square kept its points behind the inserted ones.
  EXPECT_EQ(p.x[last + 2], 0);
  EXPECT_EQ(p.y[last + 2], 100);
}

TEST(ExtremumPoints, InsertAtThirtyPercentShiftsLaterContours) {
  test::Outline o = circle_and_square();
  o.o.point_count = o.o.points.count;
  const StemPointSet& p = o.o.points;
  // E at 30 percent of segment 1 -> 2, off the segment's line.
  const double ex = p.x[1] + 0.3 * (p.x[2] - p.x[1]) + 10, ey = p.y[1] + 0.3 * (p.y[2] - p.y[1]) + 10;
  int32_t rf = 0, rl = 5, first = 0, last = 5;
  double limit = 75;  // read as 25
  ASSERT_EQ(stem_insert_extremum(o.o, ex, ey, 1, rf, rl, first, last, limit), 0);
  EXPECT_EQ(limit, 25);
  EXPECT_EQ(rl, 6);
  EXPECT_EQ(last, 6);
  EXPECT_EQ(o.o.contours.contour_last[1], 11);
  EXPECT_EQ(p.x[2], ex);
  EXPECT_EQ(p.flags[2], pf::kCurve);
}

TEST(ExtremumPoints, NearTheEndOfANonCurvePointNothingHappens) {
  test::Outline o({{{{13, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}}}});
  o.o.point_count = o.o.points.count;
  int32_t rf = 0, rl = 4, first = 0, last = 4;
  double limit = 25;
  // 97 percent along the segment 1 -> 2 toward a corner: nothing moves.
  ASSERT_EQ(stem_insert_extremum(o.o, 1010, 970, 1, rf, rl, first, last, limit), 0);
  EXPECT_EQ(o.o.points.count, 5);
  EXPECT_EQ(o.o.points.y[2], 1000);
  // In the middle, with the rounded x of an end point: 1007.
  EXPECT_EQ(stem_insert_extremum(o.o, 1000.2, 500, 1, rf, rl, first, last, limit), kStemNoResult);
}

TEST(ExtremumPoints, AdjustMovesOnlyTheNearerExtremumPoint) {
  test::Outline o({{{{13, 0, 0}, {14, 1000, 0}, {14, 2000, 0}, {13, 3000, 1000}}}});
  o.o.point_count = o.o.points.count;
  StemPointSet& p = o.o.points;
  p.flags[1] |= pf::kYMin;
  p.flags[2] |= pf::kYMin;
  double pct = 1.0;
  // E at 25 percent of segment 1 -> 2: point 1 takes E's x.
  stem_place_extremum(o.o, 1250, -5, 1, 0, 4, 0, 4, pct);
  EXPECT_EQ(p.x[1], 1250);
  EXPECT_EQ(p.x[2], 2000);
  // Exactly in the middle: nothing moves.
  stem_place_extremum(o.o, 1625, -5, 1, 0, 4, 0, 4, pct);
  EXPECT_EQ(p.x[1], 1250);
  EXPECT_EQ(p.x[2], 2000);
}

TEST(ExtremumPoints, FlatSegmentOnAnExtremumBecomesTangentPoints) {
  test::Outline o({{{{13, 0, 0}, {14, 1000, 1000}, {14, 2000, 1000.3}, {14, 3000, 0}}}});
  StemPointSet& p = o.o.points;
  std::vector<double> tx = {1, 0.7, 0.7, 0.7, 1}, ty = {0, 0.1, -0.1, -0.7, 0};
  stem_mark_extrema(p, tx.data(), ty.data(), 0, 4);
  EXPECT_EQ(p.flags[1] & (pf::kCurve | pf::kTangent), pf::kTangent);
  EXPECT_EQ(p.flags[2] & (pf::kCurve | pf::kTangent), pf::kTangent);
  EXPECT_EQ(p.flags[3] & (pf::kCurve | pf::kTangent), pf::kCurve);
}

}  // namespace
}  // namespace orl::stems
