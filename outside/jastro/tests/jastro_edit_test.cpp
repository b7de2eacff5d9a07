#include <gtest/gtest.h>

#include <cmath>

#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/molvar/tests/edit_fixture.h"
#include "outside/outlinegeom/geom.h"

namespace {

using namespace edit_test;
using contourcheck::Outline;
using contourcheck::test::same;

Outline outline(const ZKCharData& ch) { return contourcheck::read_outline(contourcheck::Format::BE, points(ch)); }
double area(const ZKCharData& ch, int c) { return contourcheck::contour_area(outline(ch).contours[c]); }

TEST(JastroSections, FindIndexInsertAndDeleteGiveTheCurveBack) {
  auto ch = make(circle(0, 0, 100), -120, 120);
  PointArrays before = points(*ch);
  // Nearest section at any distance: far right of the circle, just above
  // the right anchor: the end of the first quarter (points 0 .. 3).
  float io[2] = {1000, 10};
  ASSERT_TRUE(Jastro_FindIndex(ch.get(), io));
  EXPECT_EQ(io[0], 0);
  EXPECT_GT(io[1], 0.9);
  EXPECT_LT(io[1], 1);
  io[0] = 1000, io[1] = -10;
  ASSERT_TRUE(Jastro_FindIndex(ch.get(), io));
  EXPECT_EQ(io[0], 3);
  EXPECT_LT(io[1], 0.1);
  float x = 70.7f, y = 70.7f;
  ASSERT_TRUE(Jastro_InsertPoints(ch.get(), &x, &y));
  PointArrays in = points(*ch);
  ASSERT_EQ(in.kinds.size(), before.kinds.size() + 3);
  EXPECT_EQ(in.kinds[3], 15);
  EXPECT_NEAR(std::hypot(in.x[3], in.y[3]), 100, 0.1);  // on the curve
  // The shape is unchanged: the new halves run along the old section.
  Outline o = outline(*ch);
  for (double t : {0.3, 0.7}) {
    EXPECT_NEAR(contourcheck::length(o.contours[0].cubic(0).at(t)), 100, 0.06);
    EXPECT_NEAR(contourcheck::length(o.contours[0].cubic(1).at(t)), 100, 0.06);
  }
  Molvar_SelectPoint(ch.get(), 3);
  int flag = 0;
  ASSERT_TRUE(Jastro_DeletePoints(ch.get(), &flag));
  EXPECT_TRUE(same(points(*ch), before, 0.01)) << contourcheck::test::dump(points(*ch));
  // Empty character: no section.
  ZKCharData empty;
  float e[2] = {0, 0};
  EXPECT_FALSE(Jastro_FindIndex(&empty, e));
  EXPECT_EQ(e[0], -1);
}

TEST(JastroSections, DeleteStraightAndContoursUnderTwoAnchorsGo) {
  auto ch = make(concat(circle(0, 0, 100), arrays({{12, 300, 0}, {13, 300, 50}, {13, 350, 0}, {13, 300, 0}})));
  Molvar_SelectPoint(ch.get(), 3);   // circle's right anchor
  Molvar_SelectPoint(ch.get(), 14);  // a corner of the triangle
  Molvar_SelectPoint(ch.get(), 15);  // and another: the triangle keeps one anchor
  int flag = 1;
  ASSERT_TRUE(Jastro_DeletePoints(ch.get(), &flag));
  Outline o = outline(*ch);
  ASSERT_EQ(o.contours.size(), 1u);
  ASSERT_EQ(o.contours[0].nodes.size(), 3u);
  EXPECT_FALSE(o.contours[0].nodes[0].curve);  // top to bottom straight
  EXPECT_EQ(ch->m_nContours, 1);
  // A selected control straightens its section.
  auto c = make(circle(0, 0, 100));
  Molvar_SelectPoint(c.get(), 1);
  ASSERT_TRUE(Jastro_DeletePoints(c.get(), &flag));
  EXPECT_EQ(c->PointCount(), 11u);
}

TEST(JastroSections, ToggleCurveLineAndSmoothLabels) {
  auto ch = make(square());
  float x = 50, y = 101;
  ASSERT_TRUE(Jastro_ToggolPoint(ch.get(), &x, &y));  // top edge becomes a cubic
  PointArrays a = points(*ch);
  ASSERT_EQ(a.kinds.size(), 7u);
  EXPECT_EQ(a.kinds[2], 14);
  EXPECT_NEAR(a.x[2], 100.0 / 3, 1e-4);
  ASSERT_TRUE(Jastro_ToggolPoint(ch.get(), &x, &y));
  EXPECT_TRUE(same(points(*ch), square()));
  // 13 -> 15 lines the handles up; their lengths stay.
  auto k = make(arrays({{12, 0, 0}, {14, 0, 50}, {14, 40, 100}, {13, 100, 100}, {14, 150, 100}, {14, 200, 60},
                        {13, 200, 0}, {13, 0, 0}}));
  ASSERT_TRUE(Jastro_ToggleAnchorPointLabel(k.get(), 3, 1));
  PointArrays b = points(*k);
  EXPECT_EQ(b.kinds[3], 15);
  contourcheck::Pt in{b.x[2] - b.x[3], b.y[2] - b.y[3]}, out{b.x[4] - b.x[3], b.y[4] - b.y[3]};
  EXPECT_NEAR(contourcheck::cross(in, out), 0, 1e-3);
  EXPECT_NEAR(contourcheck::length(in), 60, 1e-3);
  EXPECT_NEAR(contourcheck::length(out), 50, 1e-3);
  ASSERT_TRUE(Jastro_ToggleAnchorPointLabel(k.get(), 3, 1));
  EXPECT_EQ(points(*k).kinds[3], 13);
  EXPECT_FALSE(Jastro_ToggleAnchorPointLabel(k.get(), 1, 1));  // a control point
}

TEST(JastroShifts, HandlesFollowAnchorsAndSmoothAnchorsStaySmooth) {
  auto ch = make(circle(0, 0, 100));
  Molvar_SelectPoint(ch.get(), 3);  // right anchor (100, 0)
  EXPECT_EQ(Jastro_GetTotalSelectedPoints(ch.get(), nullptr), 1);
  ASSERT_TRUE(Jastro_ShiftSelectedPoints(ch.get(), 10, 0));
  PointArrays a = points(*ch);
  EXPECT_FLOAT_EQ(a.x[3], 110);
  EXPECT_FLOAT_EQ(a.x[2], 110);  // its handles
  EXPECT_FLOAT_EQ(a.x[4], 110);
  EXPECT_FLOAT_EQ(a.x[1], 55.228474f);
  // Molvar's shift moves the selected points only.
  ASSERT_TRUE(Molvar_ShiftSelectedPoints(ch.get(), -10, 0));
  EXPECT_FLOAT_EQ(points(*ch).x[2], 110);
  // Tangential: the right anchor's tangent is vertical; a sideways push does nothing.
  auto t = make(circle(0, 0, 100));
  Molvar_SelectPoint(t.get(), 3);
  ASSERT_TRUE(Jastro_ShiftPointsTangential(t.get(), 30, -20));
  EXPECT_NEAR(points(*t).x[3], 100, 1e-4);
  EXPECT_NEAR(points(*t).y[3], -20, 1e-4);
  // Smooth: a handle dragged alone turns its partner.
  auto s = make(circle(0, 0, 100));
  Molvar_SelectPoint(s.get(), 4);  // the out handle of the right anchor
  ASSERT_TRUE(Jastro_ShiftSelectedPointsSmooth(s.get(), 20, 0));
  a = points(*s);
  contourcheck::Pt in{a.x[2] - a.x[3], a.y[2] - a.y[3]}, out{a.x[4] - a.x[3], a.y[4] - a.y[3]};
  EXPECT_NEAR(contourcheck::cross(in, out), 0, 1e-2);
  EXPECT_LT(contourcheck::dot(in, out), 0);
  EXPECT_NEAR(contourcheck::length(in), 55.228, 1e-2);
  // ShiftSelectedSmooth moves only the named point, which must be selected.
  EXPECT_FALSE(Jastro_ShiftSelectedSmooth(s.get(), 5, 5, 7));
  ASSERT_TRUE(Jastro_ShiftSelectedSmooth(s.get(), 0, 5, 4));
  // CheckBESel adds the handles of selected anchors.
  auto c = make(circle(0, 0, 100));
  Molvar_SelectPoint(c.get(), 0);
  ASSERT_TRUE(Jastro_CheckBESel(c.get()));
  int first = -1;
  EXPECT_EQ(Jastro_GetTotalSelectedPoints(c.get(), &first), 3);
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(Molvar_IsPointSelected(c.get(), 11));
  int st, en;
  ASSERT_TRUE(Jastro_FindStartEndIndex(c.get(), 5, &st, &en));
  EXPECT_EQ(st, 0);
  EXPECT_EQ(en, 12);
}

TEST(JastroShapes, LgbShiftPassesThroughTheCursor) {
  auto ch = make(circle(0, 0, 100));
  float block[6] = {80, 80, 0, 0, 0, 0};
  int section = 0;
  ASSERT_TRUE(Jastro_LgbShiftContour(ch.get(), block, &section));
  Outline o = outline(*ch);
  double t;
  EXPECT_LT(outlinegeom::nearest_on_cubic(o.contours[0].cubic(0), {80, 80}, &t), 0.5);
}

TEST(JastroCuts, TwoPointCutAndLineCutMakeClosedOverlappingPieces) {
  // Square 0..100 cut from the middle of the left edge to the middle of the
  // right edge, overlapping by 4: two rectangles of 100 x 54.
  auto ch = make(square(), 0, 100);
  int mode = 3, overlap = 4;
  float x1 = -3, y1 = 50, x2 = 103, y2 = 50;
  ASSERT_TRUE(Jastro_IDisconnector(ch.get(), &mode, &x1, &y1, &x2, &y2, &overlap));
  ASSERT_EQ(ch->m_nContours, 2);
  EXPECT_NEAR(std::fabs(area(*ch, 0)), 5400, 1e-3);
  EXPECT_NEAR(std::fabs(area(*ch, 1)), 5400, 1e-3);
  EXPECT_LT(area(*ch, 0), 0);
  EXPECT_LT(area(*ch, 1), 0);
  // Mode 1: the segment crosses the "o"'s outer and inner circles twice each.
  auto o = make(letter_o());
  mode = 1;
  overlap = 0;
  x1 = 250, y1 = -10, x2 = 250, y2 = 90;  // crosses the bottom of the outer ring and the inner one once: no cut
  EXPECT_FALSE(Jastro_IDisconnector(o.get(), &mode, &x1, &y1, &x2, &y2, &overlap));
  x1 = -10, y1 = 260, x2 = 510, y2 = 260;
  ASSERT_TRUE(Jastro_IDisconnector(o.get(), &mode, &x1, &y1, &x2, &y2, &overlap));
  EXPECT_EQ(o->m_nContours, 4);
  double total = 0;
  for (int c = 0; c < 4; ++c) total += area(*o, c);
  EXPECT_NEAR(total, area(*make(letter_o()), 0) + area(*make(letter_o()), 1), 1);
  mode = 2;
  EXPECT_FALSE(Jastro_IDisconnector(o.get(), &mode, &x1, &y1, &x2, &y2, &overlap));
}

TEST(JastroHiddenLine, ModesOnTwoOverlappingSquares) {
  // Operand 1: the square with a selected point; operand 2 the rest.
  struct Case {
    int mode;
    double area;  // total, clockwise negative
    int contours;
  } cases[] = {{3, -(10000 + 10000 - 2500), 1}, {0, -2500, 1}, {1, -7500, 1}, {2, -7500, 1}};
  for (const Case& c : cases) {
    auto ch = make(concat(square(), square(50, 50)), 0, 150);
    Molvar_SelectPoint(ch.get(), 1);
    ASSERT_TRUE(Jastro_HiddenLine(ch.get(), c.mode, nullptr)) << c.mode;
    ASSERT_EQ(ch->m_nContours, c.contours) << c.mode;
    double total = 0;
    for (int k = 0; k < ch->m_nContours; ++k) total += area(*ch, k);
    EXPECT_NEAR(total, c.area, 1e-6) << c.mode;
    EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
    // Every point is an input corner or a cut on the grid.
    for (float v : points(*ch).x) EXPECT_EQ(std::fmod(v, 50.0f), 0) << c.mode;
  }
  // Mode 2 takes the second minus the first: the remaining corner is (150, 150).
  auto ch = make(concat(square(), square(50, 50)));
  Molvar_SelectPoint(ch.get(), 1);
  ASSERT_TRUE(Jastro_HiddenLine(ch.get(), 2, nullptr));
  EXPECT_EQ(ch->SignedWord(ZKCharData::kXMax), 150);
  EXPECT_EQ(ch->SignedWord(ZKCharData::kXMin), 50);
  // The "o": union keeps both rings and their curves unchanged.
  auto o = make(letter_o());
  PointArrays before = points(*o);
  ASSERT_TRUE(Jastro_HiddenLine(o.get(), 3, nullptr));
  Outline got = outline(*o);
  ASSERT_EQ(got.contours.size(), 2u);
  for (const auto& c : got.contours) {
    EXPECT_EQ(c.nodes.size(), 4u);
    for (const auto& n : c.nodes) EXPECT_TRUE(n.curve);
  }
  EXPECT_NEAR(area(*o, 0) + area(*o, 1), area(*make(letter_o()), 0) + area(*make(letter_o()), 1), 1e-3);
  EXPECT_FALSE(Jastro_HiddenLine(o.get(), 4, nullptr));
}

TEST(JastroFreeFunctions, CubicPointAndFootOnALine) {
  float x[] = {9, 0, 0, 100, 100}, y[] = {9, 0, 100, 100, 0};
  int start = 2;
  float t = 0.5f, ox, oy;
  bezfun_(x, y, &start, &t, &ox, &oy);
  EXPECT_FLOAT_EQ(ox, 50);
  EXPECT_FLOAT_EQ(oy, 75);
  struct Case {
    float px, py, param, dist, fx, fy;
    int status;
  } cases[] = {{50, 20, 0.5f, 20, 50, 0, 0}, {-10, 5, -0.1f, 5, -10, 0, 1}, {150, -5, 1.5f, 5, 150, 0, 2}};
  const float ax = 0, ay = 0, bx = 100, by = 0;
  for (const Case& c : cases) {
    float d, p, l, fx, fy;
    int st = -1;
    abstax1_(&c.px, &c.py, &ax, &ay, &bx, &by, &d, &p, &l, &fx, &fy, &st);
    EXPECT_FLOAT_EQ(p, c.param);
    EXPECT_FLOAT_EQ(d, c.dist);
    EXPECT_FLOAT_EQ(fx, c.fx);
    EXPECT_FLOAT_EQ(fy, c.fy);
    EXPECT_FLOAT_EQ(l, 100);
    EXPECT_EQ(st, c.status);
  }
  float block[7] = {0, 0, 30, 40, 0, 0, 0};
  ASSERT_TRUE(Jastro_Vector(nullptr, block));
  EXPECT_FLOAT_EQ(block[4], 50);
  EXPECT_FLOAT_EQ(block[5], 0.6f);
  EXPECT_FLOAT_EQ(block[6], 0.8f);
}

TEST(JastroBadInput, NothingChanges) {
  auto ch = make(circle(0, 0, 100));
  PointArrays before = points(*ch);
  ch->m_header[ZKCharData::kPointCount] = 40;  // more than the blocks hold
  int flag = 0;
  Molvar_SelectAllPoints(ch.get());
  EXPECT_FALSE(Jastro_DeletePoints(ch.get(), &flag));
  EXPECT_FALSE(Jastro_Fill_Contour_Header(ch.get()));
  EXPECT_FALSE(Jastro_HiddenLine(ch.get(), 3, nullptr));
  ch->m_header[ZKCharData::kPointCount] = 13;
  float nan = NAN, zero = 0;
  EXPECT_FALSE(Jastro_InsertPoints(ch.get(), &nan, &zero));
  float io[2] = {nan, 0};
  EXPECT_FALSE(Jastro_FindIndex(ch.get(), io));
  float block[6] = {1, 2, nan, 0, 0, 0};
  int sec = 0;
  EXPECT_FALSE(Jastro_LgbShiftContour(ch.get(), block, &sec));
  sec = 99;
  block[2] = 0;
  EXPECT_FALSE(Jastro_LgbShiftContour(ch.get(), block, &sec));
  EXPECT_FALSE(Jastro_ToggleAnchorPointLabel(ch.get(), 13, 1));
  EXPECT_FALSE(Jastro_ShiftSelectedPoints(nullptr, 1, 1));
  EXPECT_TRUE(same(points(*ch), before));
}

}  // namespace
