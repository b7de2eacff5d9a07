#include <gtest/gtest.h>

#include <cmath>

#include "stems/classify.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Zones;

StemParams params(double tolerance = 0.0) {
  StemParams p;
  p.straight_tolerance = tolerance;
  p.cos1 = std::cos(0.01745329252);
  p.cos89 = std::cos(1.55334303428);
  return p;
}

TEST(ClassifyLines, SquareGivesTwoVerticalAndTwoHorizontalSegments) {
  Outline o({{{{13, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}}}});
  StemLineCounts n;
  stem_classify_lines(o.o, n, params());
  EXPECT_EQ(n.vertical, 2);
  EXPECT_EQ(n.horizontal, 2);
  EXPECT_EQ(n.diagonal, 0);
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(o.flags(k) & 3u, 3u) << k;  // every corner ends one of each
  EXPECT_EQ(o.flags(0), pf::kStart | pf::kVerticalLine | pf::kHorizontalLine);
}

TEST(ClassifyLines, ShortInBothDirectionsCountsAsVerticalAndCurvesAreSkipped) {
  Outline o({{{{13, 0, 0}, {13, 2, 1}, {13, 300, 1}, {14, 150, 200}}}});
  StemLineCounts n;
  stem_classify_lines(o.o, n, params(2.0));
  EXPECT_EQ(n.vertical, 1);    // (0,0)-(2,1): |dx| and |dy| within the tolerance
  EXPECT_EQ(n.horizontal, 1);  // (2,1)-(300,1)
  EXPECT_EQ(n.diagonal, 0);    // both segments at the curve point are skipped
  EXPECT_EQ(o.flags(1), pf::kCorner | pf::kVerticalLine | pf::kHorizontalLine);
}

// A circle of eight curve points, counter-clockwise (orientation +1).
Outline::Contour octagon(double cx, double cy, double r, bool ccw, bool hole) {
  Outline::Contour c;
  for (int k = 0; k < 8; ++k) {
    double a = (ccw ? 1 : -1) * (M_PI / 8 + M_PI / 4 * k);  // no point exactly at an extremum
    c.pts.push_back({14, cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  // Points at the extrema: replace two to make x max/min and y max/min.
  c.pts[0] = {14, cx + r, cy};
  c.pts[2] = {14, cx, cy + (ccw ? r : -r)};
  c.pts[4] = {14, cx - r, cy};
  c.pts[6] = {14, cx, cy + (ccw ? -r : r)};
  c.orientation = ccw ? 1 : -1;
  c.hole = hole;
  return c;
}

TEST(ClassifyCurves, ExtremaOfAFilledAndAHoleContourWithInkSides) {
  Outline o({octagon(0, 0, 1000, true, false), octagon(0, 0, 500, false, true)});
  StemLineCounts n;
  stem_classify_curves(o.o, params(), n);
  EXPECT_EQ(n.x_extrema, 4);
  EXPECT_EQ(n.y_extrema, 4);
  EXPECT_EQ(n.curve_runs, 1);  // the run carries over between contours
  // Outer contour, points 0..8: x max at 0 (closing point 8), y max at 2.
  EXPECT_TRUE(o.flags(8) & pf::kXMax);
  EXPECT_EQ(o.flags(8) & (pf::kConvex | pf::kInkBits), pf::kConvex | pf::kInkMinusX);
  EXPECT_EQ(o.flags(0) & pf::kKindBits, pf::kStart);
  EXPECT_TRUE(o.flags(0) & pf::kXMax);
  EXPECT_EQ(o.flags(2) & (pf::kYMax | pf::kConvex | pf::kInkBelow), pf::kYMax | pf::kConvex | pf::kInkBelow);
  EXPECT_EQ(o.flags(4) & (pf::kXMin | pf::kInkPlusX), pf::kXMin | pf::kInkPlusX);
  // The hole (clockwise, regular sense): its y minimum (point 11) is concave,
  // with the ink below it, outside the hole.
  EXPECT_TRUE(o.flags(11) & pf::kYMin);
  EXPECT_EQ(o.flags(11) & (pf::kConvex | pf::kConcave | pf::kInkBits), pf::kConcave | pf::kInkBelow);
}

TEST(ClassifyCurves, CurveNeighbourOptionAndSignChanges) {
  // A curve extremum between two corners.
  Outline o({{{{13, 0, 0}, {13, 100, 0}, {14, 150, 50}, {13, 100, 100}, {13, 0, 100}}}});
  StemParams p = params();
  p.flags = sp::kCurveNeighbours;
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  EXPECT_EQ(n.x_extrema, 0);
  EXPECT_EQ(n.curve_runs, 1);
  p.flags = 0;
  stem_classify_curves(o.o, p, n);
  EXPECT_EQ(n.x_extrema, 1);
  EXPECT_TRUE(o.flags(2) & pf::kXMax);
  // Both differences changing sign at once (a cusp) is no extremum.
  Outline cusp({{{{13, 0, 0}, {13, 100, 0}, {14, 150, 50}, {13, 100, 0}}}});
  StemLineCounts m;
  stem_classify_curves(cusp.o, p, m);
  EXPECT_EQ(m.x_extrema + m.y_extrema, 0);
}

TEST(CheckCorners, ApexOfAnAIsAYPeakTiedToItsZone) {
  Zones z({{0, zf::kBottom}, {700, zf::kTop}});
  StemParams p = params();
  p.y_zones = z.t;
  // An upright A: the apex at (300, 650) between two slanted sides.
  Outline o({{{{13, 0, 0}, {13, 100, 0}, {13, 300, 500}, {13, 500, 0}, {13, 600, 0}, {13, 300, 650}}}});
  StemLineCounts n;
  stem_classify_lines(o.o, n, p);
  stem_check_corners(o.o, p, n);
  EXPECT_EQ(n.y_peaks, 2);  // the apex and the inner apex (300, 500)
  EXPECT_TRUE(o.flags(5) & pf::kYPeak);
  EXPECT_TRUE(o.flags(5) & pf::kZoneTied);  // 650 lies within 300 of the cap height zone
  EXPECT_EQ(o.o.points.linked[5], 0xFFFF - 1);
  EXPECT_FALSE(o.flags(1) & pf::kYPeak);  // a corner on a horizontal line is never a peak
}

TEST(CheckCorners, VerticalAgainstSlantedIsNoPeakAndTheClosingCornerIsCopied) {
  StemParams p = params();
  // A right-pointing wedge: its tip is the closing point (x peak); the corner at
  // (0, 400) joins a vertical and a slanted segment.
  Outline o({{{{13, 800, 200}, {13, 0, 400}, {13, 0, 0}}}});
  StemLineCounts n;
  stem_check_corners(o.o, p, n);
  EXPECT_EQ(n.x_peaks, 1);
  EXPECT_TRUE(o.flags(3) & pf::kXPeak);
  EXPECT_TRUE(o.flags(0) & pf::kXPeak);
  EXPECT_EQ(o.flags(0) & pf::kKindBits, pf::kStart);
  EXPECT_FALSE(o.flags(1) & (pf::kXPeak | pf::kYPeak));
}

}  // namespace
}  // namespace orl::stems
