// The BE-to-ZK sampler of the Type 1 import: hand-made contours for each
// rule of the conversion and of the finishing passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "import/type1/type1_zk.h"

namespace {

using Pts = std::vector<ImportPoint>;

std::vector<int> codes(const ImportPoint* p, int n) {
  std::vector<int> c;
  for (int i = 0; i < n; ++i) c.push_back(p[i].code);
  return c;
}

struct Converted {
  std::vector<ImportPoint> zk = std::vector<ImportPoint>(1000);
  int count = 0;
  int status = 0;
  explicit Converted(const Pts& be) { status = be_contour_to_zk(be.data(), 0, static_cast<int>(be.size()) - 1,
                                                                 zk.data(), 1000, count); }
  std::vector<int> code_list() const { return codes(zk.data(), count); }
};

// The parameter of the point of the section nearest to (x, y).
double nearest_t(const Pts& be, int i, int x, int y) {
  double best = 1e18, bt = 0;
  for (int k = 0; k <= 20000; ++k) {
    double t = k / 20000.0, px, py;
    cubic_point_at(be.data(), i, t, &px, &py);
    double d = (px - x) * (px - x) + (py - y) * (py - y);
    if (d < best) best = d, bt = t;
  }
  return bt;
}

TEST(Type1Zk, SquareOfLines) {
  Converted c({{0, 0, 12}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}, {0, 0, 13}});
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.code_list(), (std::vector<int>{12, 13, 13, 13, 13}));
}

TEST(Type1Zk, QuarterCircleBetweenCornersGetsAngleStepsAndCornerSamples) {
  const Pts be = {{0, 0, 12}, {10000, 0, 13}, {10000, 5523, 14}, {5523, 10000, 14}, {0, 10000, 15}, {0, 0, 13}};
  Converted c(be);
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(c.code_list(), (std::vector<int>{12, 13, 14, 14, 14, 14, 14, 13, 13}));
  const double expected[] = {0.12, 0.24, 0.5, 0.76, 0.88};
  for (int k = 0; k < 5; ++k) {
    const ImportPoint& p = c.zk[static_cast<std::size_t>(2 + k)];
    EXPECT_NEAR(nearest_t(be, 1, p.x, p.y), expected[k], 0.012) << k;
  }
  // Anchors keep their coordinates.
  EXPECT_EQ(c.zk[1].x, 10000);
  EXPECT_EQ(c.zk[7].y, 10000);
}

TEST(Type1Zk, StraightSectionBetweenCorners) {
  const Pts be = {{0, 0, 12}, {1000, 0, 13}, {1000, 300, 14}, {1000, 700, 14}, {1000, 1000, 15}, {0, 0, 13}};
  Converted c(be);
  ASSERT_EQ(c.status, 0);
  ASSERT_EQ(c.code_list(), (std::vector<int>{12, 13, 14, 14, 14, 13, 13}));
  const double expected[] = {0.2, 0.5, 0.8};
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(nearest_t(be, 1, c.zk[static_cast<std::size_t>(2 + k)].x, c.zk[static_cast<std::size_t>(2 + k)].y),
                expected[k], 0.002);
}

TEST(Type1Zk, TangentJoinsBecomeCurveOrTangentPoints) {
  // A full circle of four smooth sections: the inner anchors (BE 15)
  // become curve points, and so does the smooth closing point.
  const Pts circle = {{10000, 0, 12},      {10000, 5523, 14},  {5523, 10000, 14},  {0, 10000, 15},
                      {-5523, 10000, 14},  {-10000, 5523, 14}, {-10000, 0, 15},    {-10000, -5523, 14},
                      {-5523, -10000, 14}, {0, -10000, 15},    {5523, -10000, 14}, {10000, -5523, 14},
                      {10000, 0, 15}};
  Converted c(circle);
  ASSERT_EQ(c.status, 0);
  int anchors = 0;
  for (int i = 0; i < c.count; ++i) {
    const ImportPoint& p = c.zk[static_cast<std::size_t>(i)];
    if ((p.x == 0 && std::abs(p.y) == 10000) || (std::abs(p.x) == 10000 && p.y == 0 && i > 0)) {
      EXPECT_EQ(p.code, 14) << i;
      ++anchors;
    }
  }
  EXPECT_EQ(anchors, 4);  // three inner anchors and the closing point
  // A line continued tangentially by a curve (BE 13) gives a tangent point.
  Converted d({{0, 0, 12}, {10000, 0, 13}, {15000, 0, 14}, {20000, 5000, 14}, {20000, 10000, 15}, {0, 0, 13}});
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.zk[1].code, 15);
}

TEST(Type1Zk, FullListStopsWith3012) {
  const Pts be = {{0, 0, 12}, {1000, 0, 13}, {1000, 1000, 13}, {0, 1000, 13}, {0, 0, 13}};
  std::vector<ImportPoint> zk(4, ImportPoint{7, 7, 7});
  int count = 0;
  EXPECT_EQ(be_contour_to_zk(be.data(), 0, 4, zk.data(), 3, count), kZkListFull);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(zk[3].code, 7);  // nothing written beyond the capacity
}

TEST(Type1Zk, MergeIdenticalNeighbours) {
  struct Case {
    const char* rule;
    Pts in;
    std::vector<int> codes;
  } cases[] = {
      {"15, 15 merge into a curve point", {{0, 0, 12}, {5, 0, 15}, {5, 0, 15}, {9, 9, 13}}, {12, 14, 13}},
      {"14, 15 merge into a tangent point", {{0, 0, 12}, {5, 0, 14}, {5, 0, 15}, {9, 9, 13}}, {12, 15, 13}},
      {"a curve point into a corner merges into the corner", {{0, 0, 12}, {5, 0, 14}, {5, 0, 13}, {9, 9, 13}},
       {12, 13, 13}},
      {"two corners stay", {{0, 0, 12}, {5, 0, 13}, {5, 0, 13}, {9, 9, 13}}, {12, 13, 13, 13}},
      {"a start and a corner stay a start", {{0, 0, 13}, {1, 1, 12}, {1, 1, 13}, {9, 9, 13}}, {13, 12, 13}},
      {"a start and a curve point both stay", {{1, 1, 12}, {1, 1, 14}, {9, 9, 13}}, {12, 14, 13}},
      {"a point before the next start stays", {{0, 0, 12}, {9, 9, 13}, {9, 9, 12}, {5, 5, 13}},
       {12, 13, 12, 13}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Pts p = c.in;
    int n = merge_identical_points(p.data(), static_cast<int>(p.size()));
    EXPECT_EQ(codes(p.data(), n), c.codes);
  }
  // The merged last point of a contour hands its place to the start.
  Pts p = {{0, 0, 12}, {10, 0, 13}, {3, 3, 15}, {3, 3, 15}, {7, 7, 12}, {8, 8, 13}};
  int n = merge_identical_points(p.data(), 6);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(p[0].x, 3);
  EXPECT_EQ(p[0].y, 3);
}

TEST(Type1Zk, ContourStartMovesToTheFirstCorner) {
  // Closing point 14 (not a corner): the start moves to the corner.
  Pts p = {{0, 0, 12}, {10, 5, 14}, {20, 0, 13}, {10, -5, 14}, {0, 0, 14}};
  ASSERT_EQ(choose_contour_start(p.data(), 0, 4), 2);
  choose_contour_starts(p.data(), 5);
  EXPECT_EQ(codes(p.data(), 5), (std::vector<int>{12, 14, 14, 14, 13}));
  EXPECT_EQ(p[0].x, 20);
  EXPECT_EQ(p[4].x, 20);
  EXPECT_EQ(p[2].x, 0);  // the old start took the closing point's code
  // A closing corner keeps the start.
  Pts q = {{0, 0, 12}, {10, 5, 14}, {20, 0, 13}, {10, -5, 14}, {0, 0, 13}};
  EXPECT_EQ(choose_contour_start(q.data(), 0, 4), 0);
}

TEST(Type1Zk, FinishFillsWidthsAndBearings) {
  ImportOutline out;
  reset_import_char_header(out);
  out.header[8] = out.header[11] = 500;
  const Pts be = {{1500, 0, 12}, {6000, 0, 13}, {6000, 9000, 13}, {1500, 0, 13}};
  int count = 0;
  ASSERT_EQ(be_contour_to_zk(be.data(), 0, 3, out.zk.data(), kImportZkPoints, count), 0);
  finish_zk_outline(out, count, 1, 65, 15000);
  EXPECT_EQ(out.header[7], 4);
  EXPECT_EQ(out.header[3], 65);
  EXPECT_EQ(out.header[8], 7500);                      // 500 × 15000 / 1000
  EXPECT_EQ(out.header[9], 1500);                      // left side bearing
  EXPECT_EQ(out.header[10], 4500);                     // x extent
  EXPECT_EQ(out.header[11], 7500 - 6000);              // right side bearing
  EXPECT_EQ(out.header[12], 1500);
  EXPECT_EQ(out.header[13], 6000);
  EXPECT_EQ(out.header[14], 0);
  EXPECT_EQ(out.header[15], 9000);
}

TEST(Type1Zk, InflectionOfAnSCurve) {
  double t = 0;
  const Pts s = {{0, 0, 13}, {1000, 0, 14}, {0, 1000, 14}, {2000, 1000, 15}};
  ASSERT_TRUE(cubic_inflection(s.data(), 0, &t));
  EXPECT_NEAR(t, std::sqrt(2.0) - 1, 1e-9);
  // A symmetric S-curve has A x B = 0 and gives none.
  const Pts sym = {{0, 0, 13}, {1000, 1000, 14}, {0, 1000, 14}, {1000, 2000, 15}};
  EXPECT_FALSE(cubic_inflection(sym.data(), 0, &t));
  const Pts arc = {{10000, 0, 13}, {10000, 5523, 14}, {5523, 10000, 14}, {0, 10000, 15}};
  EXPECT_FALSE(cubic_inflection(arc.data(), 0, &t));
}

}  // namespace
