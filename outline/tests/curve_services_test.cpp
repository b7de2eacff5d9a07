/*
 * Checks the curve and line geometry routines against shapes whose answers can be worked out by
 * hand, mainly quarter circles of radius 1000, squares and straight lines. The routines return
 * their results through reference arguments, so two small helpers pack those outputs or build the
 * parallel input arrays. Arrays go in as plain pointers while point numbers start at 1, so point 1
 * is element 0. Status codes are checked along with the coordinates, since they say whether the
 * coordinates mean anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "outline/conv_tolerances.h"
#include "outline/curve_services.h"

namespace {

using namespace orl::stems;

constexpr float kPi = 3.14159265f;

// Holds the outputs of tangent_control_points in its argument order: junction, then radius and
// centre of each arc. A flag of 0 means the arcs exist; the tests read nothing but the flag when
// it is 1.
struct Biarc {
  float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
  int flag;
};

Biarc biarc(float p1x, float p1y, float t1x, float t1y, float p2x, float p2y, float t2x,
            float t2y) {
  Biarc b{};
  tangent_control_points(p1x, p1y, t1x, t1y, p2x, p2y, t2x, t2y, b.jx, b.jy, b.r1, b.c1x,
                         b.c1y, b.r2, b.c2x, b.c2y, b.flag);
  return b;
}

TEST(CurveServices, QuarterCircleBiarcIsTheCircle) {
  const float R = 1000.0f;
  // Counter-clockwise quarter: positive radii, both centres at (0, R), the
  // junction where the tangent is parallel to the chord.
  Biarc b = biarc(0, 0, 1, 0, R, R, 0, 1);
  ASSERT_EQ(b.flag, 0);
  EXPECT_NEAR(b.r1, R, 0.05f);
  EXPECT_NEAR(b.r2, R, 0.05f);
  EXPECT_NEAR(b.c1x, 0.0f, 0.05f);
  EXPECT_NEAR(b.c1y, R, 0.05f);
  EXPECT_NEAR(b.c2x, 0.0f, 0.05f);
  EXPECT_NEAR(b.c2y, R, 0.05f);
  // The junction is where the circle has turned 45 degrees, parallel to the chord (1, 1): x = 1000
  // * 0.7071 = 707.1, y = 1000 - 707.1 = 292.9.
  EXPECT_NEAR(b.jx, R * std::sqrt(0.5f), 0.05f);
  EXPECT_NEAR(b.jy, R - R * std::sqrt(0.5f), 0.05f);
  // The same quarter walked clockwise: negative radii, same centres.
  Biarc c = biarc(R, R, 0, -1, 0, 0, -1, 0);
  ASSERT_EQ(c.flag, 0);
  EXPECT_NEAR(c.r1, -R, 0.05f);
  EXPECT_NEAR(c.c1x, 0.0f, 0.05f);
  EXPECT_NEAR(c.c1y, R, 0.05f);
}

TEST(CurveServices, NoBiarcForSShapesAndFlatTangents) {
  // Tangents on one side of the chord (an S), a tangent along the chord, a
  // tangent at right angles to it.
  EXPECT_EQ(biarc(0, 0, 0.6f, 0.8f, 100, 0, 0.6f, 0.8f).flag, 1);
  EXPECT_EQ(biarc(0, 0, 1, 0, 100, 0, 0.6f, 0.8f).flag, 1);
  EXPECT_EQ(biarc(0, 0, 0, -1, 100, 0, 0, 1).flag, 1);
}

// Parallel arrays with one entry per point. The chord entries cx, cy (unit direction) and cl
// (length) at a point describe the chord leaving it.
struct Segment {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y, tx, ty, ct, cx, cy, cl;
};

// Points 1 and 2 with tangents, chord arrays filled.
Segment segment(float p1x, float p1y, float t1x, float t1y, float p2x, float p2y, float t2x,
                float t2y) {
  Segment s;
  s.codes = {12, 14};
  s.x = {p1x, p2x};
  s.y = {p1y, p2y};
  s.tx = {t1x, t2x};
  s.ty = {t1y, t2y};
  s.ct = {0, 0};
  // The two points must differ, because the direction is divided by l. For (0, 0) to (1000, 1000),
  // l is 1414.2 and the direction (0.7071, 0.7071).
  float dx = p2x - p1x, dy = p2y - p1y, l = std::sqrt(dx * dx + dy * dy);
  // No chord leaves the second point, so its entries stay 0.
  s.cx = {dx / l, 0};
  s.cy = {dy / l, 0};
  s.cl = {l, 0};
  return s;
}

TEST(CurveServices, ArcGeometryOfQuarterAndOfSShape) {
  const float R = 1000.0f;
  Segment q = segment(0, 0, 1, 0, R, R, 0, 1);
  float start, turning, length, radius;
  int sense;
  segment_arc_geometry(1, q.codes.data(), q.x.data(), q.y.data(), q.tx.data(), q.ty.data(),
                       q.ct.data(), q.cx.data(), q.cy.data(), q.cl.data(), start, turning,
                       length, radius, sense);
  EXPECT_EQ(sense, 1);
  // The arc is 1570.8 long and its chord 1414.2, so a result measured along the chord would fail.
  EXPECT_NEAR(length, kPi / 2 * R, 0.5f);
  EXPECT_NEAR(turning, kPi / 2, 1e-4f);
  EXPECT_NEAR(radius, R, 0.05f);
  // Zero is the angle of the start tangent (1, 0); seen from the centre (0, R), the start point
  // would lie at -pi/2.
  EXPECT_NEAR(start, 0.0f, 1e-6f);

  // An S: straight, arc length = chord length.
  Segment s = segment(0, 0, 0.6f, 0.8f, 100, 0, 0.6f, 0.8f);
  segment_arc_geometry(1, s.codes.data(), s.x.data(), s.y.data(), s.tx.data(), s.ty.data(),
                       s.ct.data(), s.cx.data(), s.cy.data(), s.cl.data(), start, turning,
                       length, radius, sense);
  EXPECT_EQ(sense, 0);
  EXPECT_FLOAT_EQ(length, 100.0f);
  EXPECT_EQ(turning, 0.0f);
  // With sense 0, a radius of 0 stands for "no arc", so sense has to be looked at before the
  // radius is used.
  EXPECT_EQ(radius, 0.0f);
}

TEST(CurveServices, BiarcPointClampsBelowZeroAndEndsAtP2) {
  const float R = 1000.0f;
  Segment q = segment(0, 0, 1, 0, R, R, 0, 1);
  // biarc_point returns ty before tx. Both are floats, so swapping them would compile and only
  // show up in the values.
  float px, py, ty, tx;
  biarc_point(1, 1, 2, -0.5f, q.codes.data(), q.x.data(), q.y.data(), q.tx.data(), q.ty.data(),
              q.ct.data(), q.cx.data(), q.cy.data(), q.cl.data(), px, py, ty, tx);
  EXPECT_NEAR(px, 0.0f, 0.01f);
  EXPECT_NEAR(py, 0.0f, 0.01f);
  EXPECT_NEAR(tx, 1.0f, 1e-5f);
  biarc_point(1, 1, 2, 1.0f, q.codes.data(), q.x.data(), q.y.data(), q.tx.data(), q.ty.data(),
              q.ct.data(), q.cx.data(), q.cy.data(), q.cl.data(), px, py, ty, tx);
  EXPECT_NEAR(px, R, 0.1f);
  EXPECT_NEAR(py, R, 0.1f);
  EXPECT_NEAR(ty, 1.0f, 1e-4f);
  // Halfway along the arc: the point at 45 degrees.
  biarc_point(1, 1, 2, 0.5f, q.codes.data(), q.x.data(), q.y.data(), q.tx.data(), q.ty.data(),
              q.ct.data(), q.cx.data(), q.cy.data(), q.cl.data(), px, py, ty, tx);
  // Half the arc is (707.1, 292.9); the middle of the chord would be (500, 500).
  EXPECT_NEAR(px, R * std::sqrt(0.5f), 0.1f);
  EXPECT_NEAR(py, R - R * std::sqrt(0.5f), 0.1f);
}

TEST(CurveServices, IntersectLinesStatuses) {
  orl::outline::init_convtol();
  struct Case {
    float a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y;
    // 0: the lines meet; 1: parallel; 2: steep lines coincide; 3: flat lines coincide; -1 or -2:
    // the first or second line has no length. A line at exactly 45 degrees counts as flat, as the
    // status 3 row shows.
    int status;
    float sx, sy;
    const char* rule;
  };
  const Case cases[] = {
      {0, 0, 10, 10, 0, 10, 10, 0, 0, 5, 5, "flat lines meet"},
      {0, 0, 1, 10, 0, 10, 1, 0, 0, 0.5f, 5, "steep lines meet"},
      {0, 0, 10, 1, 5, -10, 5, 10, 0, 5, 0.5f, "flat meets steep"},
      {5, -10, 5, 10, 0, 0, 10, 1, 0, 5, 0.5f, "steep meets flat"},
      {0, 0, 10, 10, 0, 0.05f, 10, 10.05f, 3, 0, 0, "flat lines 0.05 apart coincide"},
      {0, 0, 0, 10, 0.05f, 0, 0.05f, 10, 2, 0, 0, "steep lines 0.05 apart coincide"},
      {0, 0, 0, 10, 0.5f, 0, 0.5f, 10, 1, 0, 0, "steep lines 0.5 apart are parallel"},
      {0, 0, 10, 0, 0, 3, 10, 3, 1, 0, 0, "flat parallel lines"},
      {1, 1, 1, 1, 0, 0, 5, 5, -1, 0, 0, "first line degenerate"},
      {0, 0, 5, 5, 2, 2, 2, 2, -2, 0, 0, "second line degenerate"},
  };
  for (const Case& c : cases) {
    // The marker value lets the non-zero statuses prove that sx was left untouched; the sx and sy
    // in those rows of the table are not compared.
    float sx = -99, sy = -99;
    int st;
    intersect_lines(c.a1x, c.a1y, c.a2x, c.a2y, c.b1x, c.b1y, c.b2x, c.b2y, sx, sy, st);
    EXPECT_EQ(st, c.status) << c.rule;
    if (c.status == 0) {
      EXPECT_NEAR(sx, c.sx, 1e-4f) << c.rule;
      EXPECT_NEAR(sy, c.sy, 1e-4f) << c.rule;
    } else {
      EXPECT_EQ(sx, -99) << c.rule << ": no point for a non-zero status";
    }
  }
}

TEST(CurveServices, CircleLineCodes) {
  float s1x = 0, s1y = 0, s2x = 0, s2y = 0;
  int code;
  // A line 0.5 outside a circle of radius 100 touches it: the foot twice.
  circle_line_intersections(0, 0, 100, -200, 100.5f, 200, 100.5f, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, 2);
  EXPECT_NEAR(s1x, 0.0f, 1e-3f);
  // The point returned is the foot of the perpendicular on the line, at 100.5, not the nearest
  // point of the circle at 100.
  EXPECT_NEAR(s1y, 100.5f, 1e-3f);
  EXPECT_EQ(s1x, s2x);
  // Through the centre, flat and steep.
  circle_line_intersections(10, 20, -100, -200, 20, 200, 20, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, 1);
  // The crossing further along the line's direction comes first: 10 + 100 = 110, then 10 - 100 =
  // -90. The steep line below keeps the same order.
  EXPECT_NEAR(s1x, 110.0f, 1e-3f);
  EXPECT_NEAR(s2x, -90.0f, 1e-3f);
  EXPECT_NEAR(s1y, 20.0f, 1e-3f);
  circle_line_intersections(10, 20, 100, 10, -300, 10, 300, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, 1);
  EXPECT_NEAR(s1y, 120.0f, 1e-3f);
  EXPECT_NEAR(s2y, -80.0f, 1e-3f);
  // Misses; radius below 1; line points under 1 unit apart.
  circle_line_intersections(0, 0, 100, -200, 150, 200, 150, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, 0);
  circle_line_intersections(0, 0, 0.5f, -200, 0, 200, 0, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, -1);
  // These two points are 0.707 apart, too close to give the line a direction.
  circle_line_intersections(0, 0, 100, 0, 0, 0.5f, 0.5f, s1x, s1y, s2x, s2y, code);
  EXPECT_EQ(code, -1);
}

TEST(CurveServices, PointOnSegment) {
  EXPECT_EQ(point_on_segment(0, 0, 100, 0, 50, 0), 0);     // inside
  EXPECT_EQ(point_on_segment(0, 0, 100, 0, 150, 0), 1);    // beyond B
  EXPECT_EQ(point_on_segment(0, 0, 100, 0, 100.6f, 0), 0); // truncates to B
  // Truncation goes towards zero, so -0.5 becomes 0; rounding down would give -1 and put the point
  // before A.
  EXPECT_EQ(point_on_segment(0, 0, 100, 0, -0.5f, 0.5f), 0); // truncates to A
  EXPECT_EQ(point_on_segment(0, 0, 100, 0, -5, 0), 1);     // before A
}

TEST(CurveServices, LineCrossingsOfASquareCountVerticesOnce) {
  // A closed square, all corners; crossed by lines through the middle, through
  // a vertex, and along the closing point.
  std::vector<std::int16_t> codes = {12, 13, 13, 13, 13};
  std::vector<float> x = {0, 100, 100, 0, 0}, y = {0, 0, 100, 100, 0};
  // One zero array serves as tx, ty and ct, as a contour of corners alone has no curve tangents to
  // supply.
  std::vector<float> t(5, 0.0f);
  // The capacity passed to the calls must not exceed the size of these arrays.
  int seg[8];
  float sx[8], sy[8];
  int count, status;
  line_contour_crossings(codes.data(), x.data(), y.data(), t.data(), t.data(), t.data(), 1, 5,
                         -50, 50, 150, 50, 8, seg, sx, sy, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  // Through the vertex (100, 100) and (0, 0) diagonally: 2 crossings, each
  // vertex once (the closing point included).
  line_contour_crossings(codes.data(), x.data(), y.data(), t.data(), t.data(), t.data(), 1, 5,
                         -50, -50, 150, 150, 8, seg, sx, sy, count, status);
  EXPECT_EQ(status, 0);
  // Each of the four edges touches this line at one end, so counting edge by edge would give 4.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(codes[0], 12) << "the start code is restored";
  // Capacity 1: status 2, the first crossing kept.
  line_contour_crossings(codes.data(), x.data(), y.data(), t.data(), t.data(), t.data(), 1, 5,
                         -50, 50, 150, 50, 1, seg, sx, sy, count, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(count, 1);
  // The start code must also be back in place when the search stops early on a full output.
  EXPECT_EQ(codes[0], 12);
  // Empty range.
  line_contour_crossings(codes.data(), x.data(), y.data(), t.data(), t.data(), t.data(), 3, 3,
                         -50, 50, 150, 50, 8, seg, sx, sy, count, status);
  // A range from point 3 to point 3 contains no segment; that is reported as status 1, not as zero
  // crossings with status 0.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
}

TEST(CurveServices, LineCrossingsOfACircleUseItsArcs) {
  // A circle of radius 1000 as four curve points with exact tangents; the
  // line y = 500 crosses it at x = +-866.
  const float R = 1000.0f;
  std::vector<std::int16_t> codes = {12, 14, 14, 14, 14};
  std::vector<float> x = {R, 0, -R, 0, R}, y = {0, R, 0, -R, 0};
  // Each tangent is the radius direction turned 90 degrees counter-clockwise, matching the order
  // of the points.
  std::vector<float> tx = {0, -1, 0, 1, 0}, ty = {1, 0, -1, 0, 1}, ct(5, 0.0f);
  int seg[8];
  float sx[8], sy[8];
  int count, status;
  line_contour_crossings(codes.data(), x.data(), y.data(), tx.data(), ty.data(), ct.data(), 1,
                         5, -2000, 500, 2000, 500, 8, seg, sx, sy, count, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(count, 2);
  // Crossings come in contour order, not along the line: the line starts at x = -2000, yet the one
  // at +866 on segment 1 is first.
  EXPECT_EQ(seg[0], 1);
  EXPECT_EQ(seg[1], 2);
  // sqrt(1000^2 - 500^2) = 866.03. The straight chord from (1000, 0) to (0, 1000) would be crossed
  // at x = 500, so this value shows that the arc was used.
  EXPECT_NEAR(sx[0], 866.03f, 0.5f);
  EXPECT_NEAR(sx[1], -866.03f, 0.5f);
  EXPECT_NEAR(sy[0], 500.0f, 1e-3f);
}

}  // namespace
