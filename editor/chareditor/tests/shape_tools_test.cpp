// The shape tools' contours: the unit tables, the squared circle box, each
// tool's points for a drag as a table, and the contour appended to real
// glyphs leaving a well-formed character.
#include "editor/chareditor/shape_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/contourcheck/chardata.h"

namespace {

using chared::ShapeTool;

struct Pt {
  float x, y;
  std::int16_t kind;
};

// A view whose device pixel (x, y) shows font point ((x - 100) sx, (500 - y) sy).
chared::DeviceToFontFn Mapping(int sx = 1, int sy = 1) {
  return [sx, sy](CPoint d) { return CPoint((d.x - 100) * sx, (500 - d.y) * sy); };
}

void ExpectPoints(const chared::ShapeContour& s, const std::vector<Pt>& want, float tol) {
  ASSERT_EQ(s.kinds.size(), want.size());
  ASSERT_EQ(s.x.size(), want.size());
  ASSERT_EQ(s.y.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(s.x[i], want[i].x, tol) << "point " << i;
    EXPECT_NEAR(s.y[i], want[i].y, tol) << "point " << i;
    EXPECT_EQ(s.kinds[i], want[i].kind) << "point " << i;
  }
}

TEST(ShapeTools, UnitTablesAsStored) {
  // Table A keeps 0.3785 at index 11 where its mirrors hold 0.3839.
  EXPECT_FLOAT_EQ(chared::EllipseUnitTableA[11], 0.3785f);
  EXPECT_FLOAT_EQ(chared::EllipseUnitTableA[1], 0.3839f);
  for (int i : {13, 23}) EXPECT_FLOAT_EQ(chared::EllipseUnitTableA[i], -0.3839f);
  // The anchors lie on the unit circle.
  for (int i = 0; i < 25; i += 3) {
    EXPECT_EQ(chared::EllipsePointKinds[i], i == 0 ? 12 : 15);
    const double a = chared::EllipseUnitTableA[i], b = chared::EllipseUnitTableB[i];
    EXPECT_NEAR(std::sqrt(a * a + b * b), 1.0, 0.0002 + 1e-6) << i;
  }
  // The circle: anchors every third entry on the unit circle, control
  // points 0.5522 along the tangent from them.
  for (int i = 0; i < 12; ++i) {
    const float x = std::fabs(chared::CircleUnitTableX[i]), y = std::fabs(chared::CircleUnitTableY[i]);
    if (i % 3 == 0) {
      EXPECT_FLOAT_EQ(std::hypot(x, y), 1.0f) << i;
    } else {
      EXPECT_FLOAT_EQ(std::max(x, y), 1.0f) << i;
      EXPECT_FLOAT_EQ(std::min(x, y), 0.5522f) << i;
    }
  }
}

TEST(ShapeTools, CircleCornerSquaresTheBox) {
  struct Row {
    CPoint cursor, corner;
  } rows[] = {
      {{300, 230}, {300, 300}},  // (+100, +30): the square of side 100
      {{180, 280}, {120, 280}},  // (-20, +80): the box to (-80, +80)
      {{300, 170}, {300, 100}},  // (+100, -30)
      {{170, 100}, {100, 100}},  // (-30, -100)
      {{250, 250}, {250, 250}},  // already square
  };
  for (const Row& r : rows) EXPECT_EQ(chared::CircleCorner(CPoint(200, 200), r.cursor), r.corner);
}

TEST(ShapeTools, ContoursOfEachToolForADrag) {
  const float c = 0.5522f;
  struct Row {
    const char* what;
    ShapeTool tool;
    CPoint last;  // the press is (200, 200) = font (100, 300)
    int sx, sy, corners;
    std::vector<Pt> want;
    float tol;
  };
  std::vector<Row> rows = {
      {"circle (+100, +30)", ShapeTool::kCircle, chared::CircleCorner({200, 200}, {300, 230}), 1, 1, 0,
       {{150, 300, 12}, {150 + 50 * c, 300, 14}, {200, 250 + 50 * c, 14}, {200, 250, 15}, {200, 250 - 50 * c, 14},
        {150 + 50 * c, 200, 14}, {150, 200, 15}, {150 - 50 * c, 200, 14}, {100, 250 - 50 * c, 14}, {100, 250, 15},
        {100, 250 + 50 * c, 14}, {150 - 50 * c, 300, 14}, {150, 300, 15}},
       1e-3f},
      {"circle (-20, +80)", ShapeTool::kCircle, chared::CircleCorner({200, 200}, {180, 280}), 1, 1, 0,
       {{60, 300, 12}, {60 + 40 * c, 300, 14}, {100, 260 + 40 * c, 14}, {100, 260, 15}, {100, 260 - 40 * c, 14},
        {60 + 40 * c, 220, 14}, {60, 220, 15}, {60 - 40 * c, 220, 14}, {20, 260 - 40 * c, 14}, {20, 260, 15},
        {20, 260 + 40 * c, 14}, {60 - 40 * c, 300, 14}, {60, 300, 15}},
       1e-3f},
      // x and y scales differ: the radius from the box's height in font
      // units (300), the centre from the box's centre.
      {"circle, scales 2 and 3", ShapeTool::kCircle, {300, 300}, 2, 3, 0,
       {{300, 900, 12}, {300 + 150 * c, 900, 14}, {450, 750 + 150 * c, 14}, {450, 750, 15}, {450, 750 - 150 * c, 14},
        {300 + 150 * c, 600, 14}, {300, 600, 15}, {300 - 150 * c, 600, 14}, {150, 750 - 150 * c, 14},
        {150, 750, 15}, {150, 750 + 150 * c, 14}, {300 - 150 * c, 900, 14}, {300, 900, 15}},
       1e-3f},
      {"rectangle", ShapeTool::kRectangle, {150, 260}, 1, 1, 0,
       {{50, 300, 12}, {100, 300, 13}, {100, 240, 13}, {50, 240, 13}, {50, 300, 13}}, 0},
      {"tri-edge: apex at the press, base mirrored", ShapeTool::kTriEdge, {240, 260}, 1, 1, 0,
       {{100, 300, 12}, {140, 240, 13}, {60, 240, 13}, {100, 300, 13}}, 0},
      {"polyline of 4: a diamond", ShapeTool::kPolyline, {250, 250}, 1, 1, 4,
       {{100, 250, 12}, {150, 300, 13}, {100, 350, 13}, {50, 300, 13}, {100, 250, 13}}, 1e-3f},
      {"polyline, horizontal drag: one line", ShapeTool::kPolyline, {250, 200}, 1, 1, 4,
       {{100, 300, 12}, {150, 300, 13}, {100, 300, 13}, {50, 300, 13}, {100, 300, 13}}, 1e-3f},
      {"polyline of 3", ShapeTool::kPolyline, {260, 240}, 1, 1, 3,
       {{100, 260, 12},
        {100 + 60 * std::sin(2.0943951f), 300 - 40 * std::cos(2.0943951f), 13},
        {100 + 60 * std::sin(4.1887902f), 300 - 40 * std::cos(4.1887902f), 13},
        {100, 260, 13}},
       1e-3f},
      // 5 corners: 11 points, outer and inner alternating, the last on the
      // first (not on the truncated outer point at 360 degrees).
      {"star of 5", ShapeTool::kStar, {230, 260}, 1, 1, 5,
       {{100, 240, 12}, {117, 276, 13}, {157, 282, 13}, {128, 310, 13}, {135, 349, 13}, {99, 330, 13},
        {64, 349, 13}, {71, 310, 13}, {42, 282, 13}, {82, 276, 13}, {100, 240, 13}},
       0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    chared::ShapeContour s = chared::BuildShapeContour(r.tool, CPoint(200, 200), r.last, Mapping(r.sx, r.sy),
                                                       r.corners, r.corners);
    ExpectPoints(s, r.want, r.tol);
  }
}

TEST(ShapeTools, EllipseStartsRightWhenUprightAndAtTheTopWhenWide) {
  chared::ShapeContour round =
      chared::BuildShapeContour(ShapeTool::kEllipsis, {200, 200}, {260, 260}, Mapping(), 4, 5);
  ASSERT_EQ(round.kinds.size(), 25u);
  // Equal half-axes (30): x from table B, starting at the right-hand point.
  EXPECT_FLOAT_EQ(round.x[0], 160);
  EXPECT_FLOAT_EQ(round.y[0], 270);
  EXPECT_NEAR(round.x[11], 100, 1e-4);
  EXPECT_NEAR(round.y[11], 270 + 30 * 0.3785f, 1e-4);
  EXPECT_NEAR(round.x[6], 130, 1e-4);  // the bottom: counter-clockwise
  EXPECT_NEAR(round.y[6], 300, 1e-4);
  EXPECT_FLOAT_EQ(round.x[24], round.x[0]);
  EXPECT_FLOAT_EQ(round.y[24], round.y[0]);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(round.kinds[static_cast<size_t>(i)], chared::EllipsePointKinds[i]);

  chared::ShapeContour wide =
      chared::BuildShapeContour(ShapeTool::kEllipsis, {200, 200}, {300, 240}, Mapping(), 4, 5);
  ASSERT_EQ(wide.kinds.size(), 25u);
  EXPECT_NEAR(wide.x[0], 150, 1e-4);  // rx 50 > ry 20: the top, clockwise
  EXPECT_NEAR(wide.y[0], 300, 1e-4);
  EXPECT_NEAR(wide.x[6], 200, 1e-4);
  EXPECT_NEAR(wide.y[6], 280, 1e-4);
  EXPECT_NEAR(wide.x[11], 150 + 50 * 0.3785f, 1e-4);
  EXPECT_NEAR(wide.y[11], 260, 1e-4);
}

// The character's own bookkeeping agrees with its blocks: every contour
// starts with 12, the table counts the points the header counts.
void ExpectWellFormed(ZKCharData& ch) {
  const unsigned n = ch.PointCount();
  ASSERT_GE(GlobalSize(ch.m_hKind), n * 2u);
  ASSERT_GE(GlobalSize(ch.m_hX), n * 4u);
  ASSERT_GE(GlobalSize(ch.m_hY), n * 4u);
  ASSERT_GE(GlobalSize(ch.m_hContours), static_cast<size_t>(ch.m_nContours) * sizeof(ContourEntry));
  const auto* kinds = static_cast<const std::int16_t*>(GlobalLock(ch.m_hKind));
  const auto* table = static_cast<const ContourEntry*>(GlobalLock(ch.m_hContours));
  unsigned first = 0;
  for (int c = 0; c < ch.m_nContours; ++c) {
    ASSERT_LT(first, n);
    EXPECT_EQ(kinds[first], 12) << "contour " << c;
    for (unsigned i = first + 1; i < first + table[c].points && i < n; ++i) EXPECT_NE(kinds[i], 12);
    first += table[c].points;
  }
  EXPECT_EQ(first, n);
  GlobalUnlock(ch.m_hContours);
  GlobalUnlock(ch.m_hKind);
  contourcheck::PointArrays a;
  EXPECT_TRUE(contourcheck::load_points(ch, a));
  EXPECT_EQ(a.kinds.size(), n);
}

TEST(ShapeTools, EachToolAppendsAClosedLastContourToRealGlyphs) {
  std::string why;
  const std::string path = contourcheck::test::be_font("lmr10", &why);
  ASSERT_FALSE(path.empty()) << why;
  contourcheck::test::FontReader reader(path, false);
  ASSERT_TRUE(reader.is_open());
  const auto dump = contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
  int tried = 0;
  for (int index : {30, 60, 80}) {
    for (const auto& g : dump) {
      if (g.index != index || g.points.kinds.empty()) continue;
      ZKCharData loaded;
      if (reader.read(g.number(), loaded) != 0 || loaded.PointCount() == 0) continue;
      for (ShapeTool tool : {ShapeTool::kCircle, ShapeTool::kRectangle, ShapeTool::kTriEdge, ShapeTool::kPolyline,
                             ShapeTool::kStar, ShapeTool::kEllipsis}) {
        SCOPED_TRACE(static_cast<int>(tool));
        ++tried;
        ZKCharData ch = loaded;
        const unsigned before = ch.PointCount();
        const int contoursBefore = ch.m_nContours;
        // A press and release without a move adds nothing.
        EXPECT_FALSE(chared::AddShapeContour(&ch, tool, {200, 200}, {200, 200}, Mapping(), 4, 5));
        EXPECT_EQ(ch.PointCount(), before);
        chared::ShapeContour s = chared::BuildShapeContour(tool, {200, 200}, {260, 250}, Mapping(), 4, 5);
        ASSERT_TRUE(chared::AddShapeContour(&ch, tool, {200, 200}, {260, 250}, Mapping(), 4, 5));
        EXPECT_EQ(ch.m_nContours, contoursBefore + 1);
        ASSERT_EQ(ch.PointCount(), before + s.kinds.size());
        ExpectWellFormed(ch);
        // The new contour is the last, its points as built, in order; it
        // closes on its start. The old points are untouched.
        for (size_t i = 0; i < s.kinds.size(); ++i) {
          float x = 0, y = 0;
          std::int16_t kind = 0;
          ASSERT_TRUE(Molvar_GetZKPoint(&ch, &x, &y, &kind, static_cast<int>(before + i)));
          EXPECT_FLOAT_EQ(x, s.x[i]);
          EXPECT_FLOAT_EQ(y, s.y[i]);
          EXPECT_EQ(kind, s.kinds[i]);
        }
        EXPECT_EQ(s.x.back(), s.x.front());
        EXPECT_EQ(s.y.back(), s.y.front());
        for (unsigned i = 0; i < before; i += 7) {
          float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          std::int16_t k0 = 0, k1 = 0;
          Molvar_GetZKPoint(&loaded, &x0, &y0, &k0, static_cast<int>(i));
          Molvar_GetZKPoint(&ch, &x1, &y1, &k1, static_cast<int>(i));
          EXPECT_EQ(x0, x1);
          EXPECT_EQ(y0, y1);
          EXPECT_EQ(k0, k1);
        }
      }
    }
  }
  EXPECT_GT(tried, 0);
}

TEST(ShapeTools, CornerCountsWithoutAShapeAddNothing) {
  for (int n : {0, -3, 100000}) {
    EXPECT_TRUE(chared::BuildShapeContour(ShapeTool::kPolyline, {200, 200}, {250, 250}, Mapping(), n, n).kinds.empty());
    EXPECT_TRUE(chared::BuildShapeContour(ShapeTool::kStar, {200, 200}, {250, 250}, Mapping(), n, n).kinds.empty());
    EXPECT_TRUE(chared::PolygonDevicePoints({200, 200}, {250, 250}, n).empty());
  }
  EXPECT_FALSE(chared::AddShapeContour(nullptr, ShapeTool::kCircle, {200, 200}, {250, 250}, Mapping(), 4, 5));
  // The feedback polygon: n + 1 device points, the last on the first;
  // truncated toward zero, so a vertex may fall a pixel short.
  std::vector<CPoint> diamond = chared::PolygonDevicePoints({200, 200}, {250, 250}, 4);
  ASSERT_EQ(diamond.size(), 5u);
  const CPoint want[] = {{200, 250}, {250, 200}, {200, 150}, {150, 200}, {200, 250}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_LE(std::abs(diamond[static_cast<size_t>(i)].x - want[i].x), 1) << i;
    EXPECT_LE(std::abs(diamond[static_cast<size_t>(i)].y - want[i].y), 1) << i;
  }
  EXPECT_EQ(diamond[0], want[0]);
  EXPECT_EQ(diamond[4], diamond[0]);
  EXPECT_EQ(chared::StarDevicePoints({200, 200}, {230, 260}, 5).size(), 12u);
}

}  // namespace
