/*
 * Checks the last step of curve fitting, in which fitted edge positions are carried back to the
 * outline points. Each test classifies the curves of one bowl shape, collects its extrema into
 * edge lists and then calls stem_finish_curves with a second set of coordinates. The outline keeps
 * the old positions while the second set receives the new ones, so the two can be compared
 * afterwards. The order matters: collection relies on the extremum flags that classification sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/classify.h"
#include "stems/curve_fitting.h"
#include "stems/curve_stems.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;

// A bowl: a straight back from (300, 0) to (0, 0) to (0, 1000) to (300, 1000),
// then a half ellipse through its x maximum (520, 500) back to (300, 0).
Outline bowl() {
  // Points 0 to 2 are the back and the upper tangent point, 3 to 7 the arc, 8 the lower tangent
  // point and 9 the closing point. For k = 3 the angle is 0, which puts the x maximum at point 5.
  std::vector<test::Pt> pts = {{13, 0, 0}, {13, 0, 1000}, {15, 300, 1000}};
  for (int k = 1; k < 6; ++k) {
    double a = M_PI / 2 - M_PI * k / 6;
    pts.push_back({14, 300 + 220 * std::cos(a), 500 + 500 * std::sin(a)});
  }
  pts.push_back({15, 300, 0});
  return Outline({{pts, -1, false}});
}

TEST(FinishCurves, TheCurvePointsFollowAMovedExtremum) {
  Outline o = bowl();
  StemParams p;
  p.flags = sp::kKind21;  // an output kind that moves the outline
  p.x_grid_step = 265;    // 520 goes to 530
  p.y_grid_step = 1;
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  ASSERT_TRUE(o.flags(5) & pf::kXMax);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, 2), 0);
  ASSERT_EQ(stem_list_alloc(yl, 2), 0);
  curve_collect_edges(o.o, xl, yl, 0, 0);
  ASSERT_EQ(xl.count, 1);
  // No pairing step runs here, so the edge is marked as a master by hand.
  xl.entries[0].flags |= ef::kMaster;
  // Copies keep the old coordinates in the outline readable after the call.
  std::vector<double> nx(o.o.points.x, o.o.points.x + o.o.points.count);
  std::vector<double> ny(o.o.points.y, o.o.points.y + o.o.points.count);
  StemPointSet moved = o.o.points;
  moved.x = nx.data();
  moved.y = ny.data();
  StemValueList v{};
  StemLineList ref{};
  stem_option_word = 0;
  ASSERT_EQ(stem_finish_curves(yl, xl, v, v, ref, ref, p, o.o, 0, 0, 0, o.o.points.count - 1, moved), 0);
  EXPECT_DOUBLE_EQ(moved.x[5], 530);
  for (int k : {3, 4, 6, 7}) {
    double old = o.o.points.x[k];
    // The arc is stretched from the tangent point at x = 300, whose distance to the extremum grows
    // from 220 to 230. Point 3 at 410 therefore moves to 300 + 110 * 230 / 220 = 415.
    EXPECT_NEAR(moved.x[k], 300 + (old - 300) * 230 / 220, 1e-9) << k;
  }
  EXPECT_DOUBLE_EQ(moved.x[2], 300);  // the tangent points stay
  // The closing point repeats the first point, and the contour stays closed only while both have
  // the same position.
  EXPECT_DOUBLE_EQ(moved.x[0], moved.x[o.o.points.count - 1]);
  EXPECT_TRUE(o.flags(5) & pf::kXMax);  // still an x maximum
  stem_list_free(xl);
  stem_list_free(yl);
}

TEST(FinishCurves, AnExtremumThatNoLongerHoldsLosesItsMarkAndItsLinks) {
  Outline o = bowl();
  StemParams p;
  p.flags = sp::kKind21;
  p.x_grid_step = 1;
  p.y_grid_step = 1;
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, 2), 0);
  ASSERT_EQ(stem_list_alloc(yl, 2), 0);
  curve_collect_edges(o.o, xl, yl, 0, 0);
  // The negative count is a signal to stem_finish_curves, which makes it positive again; the check
  // for 1 after the call covers this.
  xl.count = -xl.count;  // positions read from the new coordinates
  std::vector<double> nx(o.o.points.x, o.o.points.x + o.o.points.count);
  std::vector<double> ny(o.o.points.y, o.o.points.y + o.o.points.count);
  nx[5] = nx[4];  // the x maximum now shares its x with a neighbour
  StemPointSet moved = o.o.points;
  moved.x = nx.data();
  moved.y = ny.data();
  o.o.points.flags[1] |= pf::kLinked;
  // Point 1 links to the extremum that is about to lose its mark, so this link has to go as well.
  o.o.points.linked[1] = 5;
  StemValueList v{};
  StemLineList ref{};
  ASSERT_EQ(stem_finish_curves(yl, xl, v, v, ref, ref, p, o.o, 0, 0, 0, o.o.points.count - 1, moved), 0);
  EXPECT_EQ(xl.count, 1);
  EXPECT_FALSE(o.flags(5) & pf::kXMax);
  EXPECT_FALSE(o.flags(1) & pf::kLinked);
  stem_list_free(xl);
  stem_list_free(yl);
}

TEST(FinishCurves, WithoutAMovingOutputKindOnlyFittedPositionsChange) {
  Outline o = bowl();
  StemParams p;
  p.x_grid_step = 265;
  p.y_grid_step = 1;
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, 2), 0);
  ASSERT_EQ(stem_list_alloc(yl, 2), 0);
  curve_collect_edges(o.o, xl, yl, 0, 0);
  xl.entries[0].flags |= ef::kMaster;
  std::vector<double> nx(o.o.points.x, o.o.points.x + o.o.points.count);
  StemPointSet moved = o.o.points;
  moved.x = nx.data();
  StemValueList v{};
  StemLineList ref{};
  ASSERT_EQ(stem_finish_curves(yl, xl, v, v, ref, ref, p, o.o, 0, 0, 0, o.o.points.count - 1, moved), 0);
  // The entry still records the grid position 2 * 265 = 530, but without the output kind the point
  // itself stays at 520.
  EXPECT_EQ(xl.entries[0].fitted, 530);
  EXPECT_DOUBLE_EQ(moved.x[5], 520);
  stem_list_free(xl);
  stem_list_free(yl);
}

}  // namespace
}  // namespace orl::stems
