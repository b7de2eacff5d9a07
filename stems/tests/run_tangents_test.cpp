/*
 * Checks curve tangents from the small vector decisions up to whole runs and the arcs fitted
 * between two points. Expected values come from circles, whose tangent at angle a is (-sin a, cos
 * a), or from vectors with simple sines and cosines. The outline fixture repeats a contour's start
 * as its closing point, so three points occupy indices 0 to 3 and the work arrays are sized for
 * four. Tangents are either computed by the spline call or written by hand where a test isolates a
 * later step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/run_tangents.h"
#include "stems/stem_curves.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Pt;
using test::Work;

TEST(TangentSidesTest, SensesAndRefusals) {
  double sa, sb, ca, cb;
  // The second sine is measured the opposite way round from the first, so tangents on opposite
  // sides of the direction give two sines of the same sign: here both are 0.8.
  EXPECT_EQ(tangent_sides_test(1, 0, 0.6, 0.8, 0.6, -0.8, sa, sb, ca, cb), kStemTurnsLeft);
  EXPECT_DOUBLE_EQ(sa, 0.8);
  EXPECT_DOUBLE_EQ(sb, 0.8);
  EXPECT_DOUBLE_EQ(ca, 0.6);
  EXPECT_DOUBLE_EQ(cb, 0.6);
  EXPECT_EQ(tangent_sides_test(1, 0, 0.6, -0.8, 0.6, 0.8, sa, sb, ca, cb), kStemTurnsRight);
  EXPECT_EQ(tangent_sides_test(1, 0, 0.6, 0.8, 0.6, 0.8, sa, sb, ca, cb), kStemNoResult);  // one side
  EXPECT_EQ(tangent_sides_test(1, 0, 1, 0.001, 1, -0.1, sa, sb, ca, cb), kStemNoResult);   // sine too small
  EXPECT_EQ(tangent_sides_test(1, 0, 0.05, 0.99, 0.6, -0.8, sa, sb, ca, cb), kStemNoResult);  // cosine
}

TEST(RotateTangent, SmallCorrectionsAreSkippedLargeOnesLimited) {
  double x = 1, y = 0;
  EXPECT_EQ(rotate_tangent(1, 0.3, 0.3, 0.3, 0.3, x, y), kStemTangentKept);
  EXPECT_EQ(x, 1);
  // The vector is updated in place, and this call starts from (1, 0) only because the previous one
  // left it unchanged. The y component is the sine of the turn, and x shrinks to match so the
  // length stays 1.
  EXPECT_EQ(rotate_tangent(1, 0.4, 0.3, 0.4, 0.3, x, y), kStemTangentRotated);
  EXPECT_NEAR(y, 0.07, 1e-12);  // min(0.098, 0.07)
  EXPECT_NEAR(x, std::sqrt(1 - 0.07 * 0.07), 1e-12);
}

TEST(IntersectLinesDouble, CrossingAndParallel) {
  double x = 7, y = 7;
  EXPECT_EQ(intersect_lines_double(0, 0, 10, 10, 0, 10, 10, 0, x, y), 0);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 5);
  x = y = 7;
  // Parallel lines must leave the outputs alone, which the preset 7 makes visible.
  EXPECT_EQ(intersect_lines_double(0, 0, 10, 0, 0, 1, 10, 1, x, y), kStemNoResult);
  EXPECT_EQ(x, 7);
}

TEST(RunChords, TangentEndAtTheContoursLastPointLooksAtItsSecondPoint) {
  // Start (0,0), curve (50,30), corner (100,0), closing point as a tangent point.
  Outline o({{{{15, 0, 0}, {14, 50, 30}, {13, 100, 0}}}});
  Work w(4);
  run_chords(o.o.points, 1, 3, 0, 3, w.pw.chord_x, w.pw.chord_y, w.pw.chord_len);
  EXPECT_DOUBLE_EQ(w.pw.chord_len[2], 100);  // (100,0) -> (0,0)
  const double l01 = std::hypot(50, 30);
  // Point 3 coincides with point 0, so a chord between those two would have no length; wrapping on
  // to point 1 gives (50, 30), about 58.3 long.
  EXPECT_DOUBLE_EQ(w.pw.chord_len[3], l01);  // the last point -> point 1
  EXPECT_DOUBLE_EQ(w.pw.chord_x[3], 50 / l01);
}

// Points of a circle of radius r around the origin, counter-clockwise.
std::vector<Pt> circle(int n, double r, double phase = 0.0) {
  std::vector<Pt> pts;
  for (int k = 0; k < n; ++k) {
    double a = phase + 2 * M_PI * k / n;
    pts.push_back({14, r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

TEST(SplineTangents, ClosedCircleGetsItsTrueTangents) {
  Outline o({{circle(16, 1000, 0.1)}});
  Work w(17);
  stem_spline_tangents(o.o, 0, 16, 0, 16, w.pw);
  for (int k = 0; k <= 16; ++k) {
    double a = 0.1 + 2 * M_PI * k / 16;
    EXPECT_NEAR(w.pw.tx[k], -std::sin(a), 1e-6) << k;  // chords in single precision
    EXPECT_NEAR(w.pw.ty[k], std::cos(a), 1e-6) << k;
  }
  // Both indices are the same place on the contour, so the seam needs one identical tangent, not
  // merely a close one.
  EXPECT_EQ(w.pw.tx[0], w.pw.tx[16]);
  // The chords are those of the run again.
  double len, ux, uy;
  stem_unit_direction(o.o.points.x[3], o.o.points.y[3], o.o.points.x[4], o.o.points.y[4], len, ux, uy);
  EXPECT_DOUBLE_EQ(w.pw.chord_len[3], len);
}

TEST(SplineTangents, OpenArcBetweenTangentPointsFollowsTheStraightNeighbours) {
  // A square with one rounded corner: tangent points at (600, 0) and (1000, 400),
  // curve points on the quarter circle between them.
  std::vector<Pt> pts = {{13, 0, 0}, {15, 600, 0}};
  // Steps of 15 degrees about the centre (600, 400); k = 0 and k = 6 would be the tangent points
  // themselves, so only the five between are added, at indices 2 to 6.
  for (int k = 1; k < 6; ++k) {
    double a = -M_PI / 2 + (M_PI / 2) * k / 6;
    pts.push_back({14, 600 + 400 * std::cos(a), 400 + 400 * std::sin(a)});
  }
  pts.push_back({15, 1000, 400});
  pts.push_back({13, 1000, 1000});
  pts.push_back({13, 0, 1000});
  Outline o({{pts}});
  Work w(11);
  stem_spline_tangents(o.o, 1, 7, 0, 10, w.pw);
  EXPECT_NEAR(w.pw.tx[1], 1, 1e-6);  // the direction of the line that leads in
  EXPECT_NEAR(w.pw.ty[7], 1, 1e-6);  // and of the one that leads out
  for (int k = 2; k <= 6; ++k) {
    double a = -M_PI / 2 + (M_PI / 2) * (k - 1) / 6;
    // The dot product with the radius is zero for a perpendicular tangent; 0.02 allows about 1.1
    // degrees of error.
    EXPECT_NEAR(w.pw.tx[k] * std::cos(a) + w.pw.ty[k] * std::sin(a), 0, 0.02) << k;  // tangent to the arc
  }
}

TEST(SmoothRunTangents, ExactArcIsLeftAlone) {
  std::vector<Pt> pts;
  for (int k = 0; k <= 6; ++k) {
    double a = 0.3 * k;  // 17 degrees a segment
    pts.push_back({14, 500 * std::cos(a), 500 * std::sin(a)});
  }
  Outline o({{pts}});
  Work w(8);
  // On a circle a chord makes equal angles with the tangents at its ends, here 0.15 radians each,
  // so smoothing finds nothing to balance.
  for (int k = 0; k <= 6; ++k) {
    w.pw.tx[k] = -std::sin(0.3 * k);
    w.pw.ty[k] = std::cos(0.3 * k);
  }
  smooth_run_tangents(o.o.points, 0, 6, w.pw.tx, w.pw.ty, w.pw.spline, w.pw.chord_x, w.pw.chord_y);
  for (int k = 0; k <= 6; ++k) {
    EXPECT_NEAR(w.pw.tx[k], -std::sin(0.3 * k), 1e-12);
    EXPECT_NEAR(w.pw.ty[k], std::cos(0.3 * k), 1e-12);
  }
}

TEST(SpanBiarc, QuarterCircle) {
  const double R = 1000;
  Outline o({{{{14, 0, 0}, {14, R, R}, {13, 2 * R, 0}}}});
  Work w(4);
  w.pw.tx[0] = 1;
  w.pw.ty[0] = 0;
  w.pw.tx[1] = 0;
  w.pw.ty[1] = 1;
  double jx, jy, r0, c0x, c0y, c1x, c1y, r1;
  // Leaving along +x and arriving along +y, the span from (0, 0) to (R, R) is a quarter circle
  // about (0, R). Both arcs therefore share that centre and radius, and the joint lies on the same
  // circle.
  ASSERT_EQ(stem_span_biarc(o.o, w.pw, 0, 1, jx, jy, r0, c0x, c0y, c1x, c1y, r1), 0);
  EXPECT_NEAR(r0, R, 1e-9);  // counter-clockwise: positive radii
  EXPECT_NEAR(r1, R, 1e-9);
  EXPECT_NEAR(c0x, 0, 1e-9);
  EXPECT_NEAR(c0y, R, 1e-9);
  EXPECT_NEAR(c1x, 0, 1e-9);
  EXPECT_NEAR(c1y, R, 1e-9);
  EXPECT_NEAR(std::hypot(jx, jy - R), R, 1e-9);
  // The path bends left, yet the sense is right: the start tangent (1, 0) lies to the right of the
  // chord towards (R, R).
  EXPECT_EQ(stem_span_sense(o.o, w.pw, 0, 1), kStemTurnsRight);
  // Clockwise the radii are negative; an S-shaped span has no biarc.
  w.pw.tx[1] = 1;
  // With both tangents along +x, each lies on the same side of the diagonal chord, so the path
  // would have to bend both ways.
  w.pw.ty[1] = 0;
  EXPECT_EQ(stem_span_biarc(o.o, w.pw, 0, 1, jx, jy, r0, c0x, c0y, c1x, c1y, r1), kStemNoResult);
  // The plain difference 6.0 exceeds half a turn, so a full turn is taken off, leaving about
  // -0.283.
  EXPECT_NEAR(stem_angle_delta(3.0, -3.0), 6.0 - 6.283185307, 1e-12);
}

}  // namespace
}  // namespace orl::stems
