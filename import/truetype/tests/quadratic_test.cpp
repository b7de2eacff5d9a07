// Quadratic contours to BE and ZK points: the start point rules, implied
// on-curve points, controls on the chord, the ZK sampling counts, scaling
// and the header.
#include "import/truetype/quadratic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fontfiles/char_record.h"

namespace {

// One closed contour given as (code, x, y) with codes 12/15/14; the
// closing copy of the first point is added.
struct Contours {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  void add(std::vector<std::array<float, 3>> pts) {
    for (std::size_t i = 0; i < pts.size(); ++i) {
      codes.push_back(i == 0 ? 12 : static_cast<std::int16_t>(pts[i][0]));
      x.push_back(pts[i][1]);
      y.push_back(pts[i][2]);
    }
    codes.push_back(static_cast<std::int16_t>(pts[0][0]));
    x.push_back(pts[0][1]);
    y.push_back(pts[0][2]);
  }
  // BE points of the contours through quadratic_to_bezier (unscaled).
  std::vector<std::int16_t> be(std::vector<float>* ox = nullptr, std::vector<float>* oy = nullptr) {
    int n = static_cast<int>(codes.size()), cap = 200, st = 0;
    std::vector<std::int16_t> dir(200);
    pack_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
    std::vector<std::int16_t> oc(200);
    std::vector<float> bx(200), by(200);
    int m = 0;
    quadratic_to_bezier(dir.data(), codes.data(), x.data(), y.data(), oc.data(), bx.data(), by.data(), 200, &m, &st);
    EXPECT_EQ(st, 0);
    oc.resize(m);
    bx.resize(m);
    by.resize(m);
    if (ox) *ox = bx;
    if (oy) *oy = by;
    return oc;
  }
};
using Codes = std::vector<std::int16_t>;

TEST(QuadraticToBezier, StartPointAndSectionRules) {
  {  // square of on-curve points
    Contours c;
    c.add({{15, 0, 0}, {15, 0, 100}, {15, 100, 100}, {15, 100, 0}});
    EXPECT_EQ(c.be(), (Codes{12, 13, 13, 13, 13}));
  }
  {  // alternating on and off: 14, 14, 15 for each control
    Contours c;
    c.add({{15, 0, 0}, {14, 0, 100}, {15, 100, 100}, {14, 100, 0}});
    EXPECT_EQ(c.be(), (Codes{12, 14, 14, 15, 14, 14, 15}));
  }
  {  // two consecutive controls: an implied on-curve midpoint between them
    Contours c;
    c.add({{15, 0, 0}, {14, 0, 100}, {14, 100, 100}, {15, 100, 0}});
    std::vector<float> x, y;
    EXPECT_EQ(c.be(&x, &y), (Codes{12, 14, 14, 15, 14, 14, 15, 13}));
    EXPECT_FLOAT_EQ(x[3], 50);
    EXPECT_FLOAT_EQ(y[3], 100);
  }
  {  // only off-curve points: starts at the midpoint of the first two and ends there
    Contours c;
    c.add({{14, 0, 0}, {14, 0, 100}, {14, 100, 100}, {14, 100, 0}});
    std::vector<float> x, y;
    Codes codes = c.be(&x, &y);
    EXPECT_EQ(codes, (Codes{12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15}));
    EXPECT_FLOAT_EQ(x[0], 0);
    EXPECT_FLOAT_EQ(y[0], 50);
    EXPECT_FLOAT_EQ(x.back(), 0);
    EXPECT_FLOAT_EQ(y.back(), 50);
  }
  {  // off-curve first point, on-curve second: the second starts
    Contours c;
    c.add({{14, 0, 0}, {15, 0, 100}, {15, 100, 100}, {15, 100, 0}});
    std::vector<float> x, y;
    EXPECT_EQ(c.be(&x, &y), (Codes{12, 13, 13, 14, 14, 15}));
    EXPECT_FLOAT_EQ(y[0], 100);
    EXPECT_FLOAT_EQ(y.back(), 100);
  }
}

TEST(QuadraticToBezier, SectionControls) {
  float c1x, c1y, c2x, c2y;
  quadratic_section_controls(0, 0, 150, 300, 300, 0, &c1x, &c1y, &c2x, &c2y);
  EXPECT_NEAR(c1x, 100, 1e-3);
  EXPECT_NEAR(c1y, 200, 1e-3);
  EXPECT_NEAR(c2x, 200, 1e-3);
  EXPECT_NEAR(c2y, 200, 1e-3);
  quadratic_section_controls(0, 0, 250, 0, 300, 0, &c1x, &c1y, &c2x, &c2y);  // control on the chord
  EXPECT_EQ(c1x, 150);
  EXPECT_EQ(c2x, 150);
  EXPECT_EQ(c1y, 0);
}

// The ZK points of one BE contour (scale 1).
Codes zk_of(std::vector<std::int16_t> codes, std::vector<float> x, std::vector<float> y) {
  int n = static_cast<int>(codes.size()), cap = 200, st = 0;
  std::vector<std::int16_t> dir(200);
  pack_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
  std::vector<std::int16_t> oc(300);
  std::vector<float> ox(300), oy(300);
  int m = 0;
  bezier_to_zk_points(dir.data(), 1.0f, codes.data(), x.data(), y.data(), oc.data(), ox.data(), oy.data(), 300, &m, &st);
  EXPECT_EQ(st, 0);
  oc.resize(m);
  return oc;
}

int curve_points(const Codes& c) { return static_cast<int>(std::count(c.begin(), c.end(), 14)); }

TEST(BezierToZk, CurvePointsFollowTheTurning) {
  const float k = 0.5522847f * 1000;  // quarter circle of radius 1000
  // A quarter circle between two corners, closed by two straight lines:
  // 90 degrees gives n = 3 (two points at 30 and 60 degrees), plus one
  // near each corner end: four curve points.
  Codes quarter = zk_of({12, 14, 14, 15, 13, 13}, {1000, 1000, k, 0, 0, 1000}, {0, k, 1000, 1000, 0, 0});
  EXPECT_EQ(curve_points(quarter), 4);
  // A shallow arc of about 10 degrees between corners: n = 2 gives one
  // point, plus the two near the corners.
  Codes shallow = zk_of({12, 14, 14, 15, 13}, {0, 300, 700, 1000, 0}, {0, 30, 30, 0, 0});
  EXPECT_EQ(curve_points(shallow) - 2, 1);
  // Straight lines only: corners.
  Codes square = zk_of({12, 13, 13, 13, 13}, {0, 0, 100, 100, 0}, {0, 100, 100, 0, 0});
  EXPECT_EQ(square, (Codes{12, 13, 13, 13, 13}));
}

TEST(ConvertQuadraticOutline, ScaleHeaderAndFormats) {
  struct Case {
    int units, upem;
    float scale;
  } cases[] = {{1000, 2048, 0.48828125f}, {0, 2048, 15000.0f / 2048}, {1000, 0, 1000.0f / 2048}, {2000, 1000, 2.0f}};
  for (auto c : cases) {
    Contours q;
    q.add({{15, 100, 0}, {15, 100, 1000}, {15, 600, 1000}, {15, 600, 0}});
    int n = static_cast<int>(q.codes.size()), st = -1;
    std::vector<float> header(600, -7.0f);
    std::vector<std::int16_t> dir(15700);
    q.codes.resize(200);
    q.x.resize(200);
    q.y.resize(200);
    ASSERT_EQ(convert_quadratic_outline(q.codes.data(), q.x.data(), q.y.data(), &n, 200, 65, 700.0f, header.data(),
                                        dir.data(), 15700, "be", c.units, c.upem, &st),
              0);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(n, 5);
    EXPECT_FLOAT_EQ(header[8], 700 * c.scale);
    EXPECT_FLOAT_EQ(header[9], 100 * c.scale);          // left side bearing
    EXPECT_FLOAT_EQ(header[10], 500 * c.scale);         // black width
    EXPECT_FLOAT_EQ(header[11], 100 * c.scale);         // right side bearing
    EXPECT_FLOAT_EQ(header[15], 1000 * c.scale);
    EXPECT_EQ(header[3], 65);
    EXPECT_EQ(header[7], 5);
    EXPECT_FLOAT_EQ(q.x[0], 0);                          // shifted to start at 0
    EXPECT_FLOAT_EQ(q.x[2], 500 * c.scale);
  }
  // An empty glyph: one start point; side bearings at half the advance.
  std::vector<std::int16_t> codes{12};
  std::vector<float> x{0}, y{0}, header(600, 0);
  std::vector<std::int16_t> dir(100);
  int n = 1, st = 0;
  ASSERT_EQ(convert_quadratic_outline(codes.data(), x.data(), y.data(), &n, 1, 3, 1001, header.data(), dir.data(),
                                      100, "zk", 2048, 2048, &st),
            0);
  EXPECT_EQ(header[9], 500.5f);
  EXPECT_EQ(header[11], 500.5f);
  // A point list that cannot hold the result.
  Contours q;
  q.add({{15, 0, 0}, {14, 0, 100}, {15, 100, 100}, {14, 100, 0}});
  n = static_cast<int>(q.codes.size());
  EXPECT_EQ(convert_quadratic_outline(q.codes.data(), q.x.data(), q.y.data(), &n, 5, 1, 0, header.data(), dir.data(),
                                      100, "be", 1000, 1000, &st),
            17);
}

}  // namespace
