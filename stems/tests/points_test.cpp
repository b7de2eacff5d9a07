#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/point_routines.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;

TEST(PointRanges, ContourAndGroupRanges) {
  int32_t last[] = {4, 9, 15};
  int32_t f, l;
  contour_point_range(last, 0, f, l);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(l, 4);
  contour_point_range(last, 2, f, l);
  EXPECT_EQ(f, 10);
  EXPECT_EQ(l, 15);
  StemContourSet c;
  c.contour_count = 3;
  c.contour_last = last;
  EXPECT_EQ(find_contour_of_point(c, 0), 0);
  EXPECT_EQ(find_contour_of_point(c, 5), 1);
  EXPECT_EQ(find_contour_of_point(c, 16), -1);
}

TEST(PointRoutines, DirectionsDistancesAndRanges) {
  double len, ux, uy;
  stem_unit_direction(0, 0, 0.3, 0.4, len, ux, uy);  // length 0.5: no direction
  EXPECT_EQ(len, 0);
  EXPECT_EQ(ux, 1);
  stem_unit_direction(0, 0, 0.6, 0.8, len, ux, uy);  // length 1: its true direction
  EXPECT_EQ(len, 1);
  EXPECT_DOUBLE_EQ(uy, 0.8);
  double d;
  stem_point_line_distance(5, 3, 0, 0, 10, 0, d, ux, uy);
  EXPECT_EQ(d, 3);  // left of the direction is positive
  stem_point_line_distance(5, -3, 0, 0, 10, 0, d, ux, uy);
  EXPECT_EQ(d, -3);
  double lo, hi;
  min_max_doubles(nullptr, 0, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  double v[] = {4, -2, 9};
  centre_and_half_range(v, 3, lo, hi);
  EXPECT_EQ(lo, 3.5);
  EXPECT_EQ(hi, 5.5);
}

TEST(RotatePoints, FollowsTheCyclesAndIgnoresOutOfRangeStarts) {
  Outline o({{{{13, 0, 0}, {13, 1, 0}, {13, 2, 0}, {13, 3, 0}, {13, 4, 0}, {13, 5, 0}}}});
  auto xs = [&] {
    std::vector<double> r;
    for (int k = 0; k < 6; ++k) r.push_back(o.o.points.x[k]);
    return r;
  };
  rotate_points(0, 5, 0, o.o.points);
  rotate_points(0, 5, 6, o.o.points);
  EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
  rotate_points(0, 5, 2, o.o.points);
  EXPECT_EQ(xs(), (std::vector<double>{2, 3, 4, 5, 0, 1}));
  rotate_points(1, 4, 4, o.o.points);  // a cycle count that is not a divisor
  EXPECT_EQ(xs(), (std::vector<double>{2, 0, 3, 4, 5, 1}));
}

TEST(RestartContour, RenumbersLinksIntoASecondContour) {
  // Contour 0: points 0..3; contour 1: points 4..9 (4 repeats at 9).
  Outline o({{{{13, 0, 0}, {13, 9, 0}, {13, 9, 9}}},
             {{{13, 20, 0}, {14, 30, 0}, {13, 30, 10}, {14, 25, 15}, {13, 20, 10}}}});
  StemPointSet& p = o.o.points;
  p.linked[0] = 6;   // the new start
  p.linked[1] = 7;   // above it
  p.linked[2] = 5;   // below it
  p.linked[3] = 2;   // not in the contour
  p.flags[9] |= pf::kXMin;
  restart_contour(p, 4, 9, 6);
  EXPECT_EQ(p.linked[0], 9);
  EXPECT_EQ(p.linked[1], 5);
  EXPECT_EQ(p.linked[2], 8);
  EXPECT_EQ(p.linked[3], 2);
  EXPECT_EQ(p.x[4], 30);
  EXPECT_EQ(p.y[4], 10);
  EXPECT_EQ(p.flags[4], pf::kStart);
  EXPECT_EQ(p.flags[9], pf::kCorner);
  EXPECT_EQ(p.x[9], 30);
  // The old start took the closing point's marks before it moved.
  EXPECT_EQ(p.x[7], 20);
  EXPECT_EQ(p.flags[7], pf::kCorner | pf::kXMin);
}

TEST(SetContourStarts, UsableCornerStaysCurvesRestartAtTheirYMaximum) {
  Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}},
             {{{14, 0, 0}, {14, 10, 5}, {14, 0, 10}, {14, -10, 5}}},
             {{{14, 0, 20}, {14, 10, 15}, {14, 0, 10}, {14, -10, 15}}}});
  StemPointSet& p = o.o.points;
  p.flags[6] |= pf::kYMax;   // contour 1 (points 4..8): y maximum at its third point
  p.flags[9] |= pf::kYMax;   // contour 2 (points 9..13): starts at its y maximum
  stem_set_contour_starts(p, o.o.contours);
  EXPECT_EQ(p.x[2], 10);  // contour 0 untouched
  EXPECT_EQ(p.y[2], 10);
  EXPECT_EQ(p.y[4], 10);  // contour 1 now starts at (0, 10)
  EXPECT_TRUE(p.flags[4] & pf::kStart);
  EXPECT_EQ(p.y[8], 10);
  EXPECT_EQ(p.y[9], 20);  // contour 2 kept
}

TEST(SetContourStarts, FirstUsableCornerOrTangentBecomesTheStart) {
  Outline o({{{{14, 0, 0}, {14, 10, 5}, {13, 20, 0}, {13, 20, -10}, {13, 10, -10}}},
             {{{14, 40, 0}, {15, 50, 0}, {15, 60, 0}, {14, 60, 10}}}});
  StemPointSet& p = o.o.points;
  // Contour 0: the corner (20, 0) is followed by an excluded corner, which is
  // not usable either; the next corner is.
  p.flags[3] |= pf::kExcluded;
  stem_set_contour_starts(p, o.o.contours);
  EXPECT_EQ(p.x[0], 10);
  EXPECT_EQ(p.y[0], -10);
  EXPECT_EQ(p.x[6], 50);  // contour 1: the first tangent point followed by a tangent point
  EXPECT_TRUE(p.flags[6] & pf::kStart);
  EXPECT_EQ(p.x[10], 50);
}

TEST(ReverseInnerPoints, EndsStay) {
  uint32_t f[] = {1, 2, 3, 4, 5};
  double x[] = {0, 1, 2, 3, 4}, y[] = {0, 1, 2, 3, 4};
  reverse_inner_points(0, 4, f, x, y);
  EXPECT_EQ(x[1], 3);
  EXPECT_EQ(f[3], 2u);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[4], 4);
  reverse_inner_points(3, 3, f, x, y);
  EXPECT_EQ(x[3], 1);
}

}  // namespace
}  // namespace orl::stems
