// BE to ZK point labelling on small outlines named for their shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/char_record.h"

namespace {

constexpr float kK = 0.5523f;  // handle length of a quarter circle, per radius

struct Be {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  void add(std::int16_t c, float px, float py) {
    codes.push_back(c);
    x.push_back(px);
    y.push_back(py);
  }
  // Cubic quarter of the circle of radius r about the origin, from angle a
  // (degrees) turning +90.
  void quarter(float r, int a, std::int16_t end_code = 15) {
    float a0 = a * 3.14159265f / 180, a1 = (a + 90) * 3.14159265f / 180;
    float sx = r * std::cos(a0), sy = r * std::sin(a0), ex = r * std::cos(a1), ey = r * std::sin(a1);
    add(14, sx - kK * r * std::sin(a0), sy + kK * r * std::cos(a0));
    add(14, ex + kK * r * std::sin(a1), ey - kK * r * std::cos(a1));
    add(end_code, std::round(ex), std::round(ey));
  }
};

struct Zk {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  int status = -1;
};

Zk label(Be& be, int cap = 500) {
  std::vector<std::int16_t> dir(200);
  int n = static_cast<int>(be.codes.size()), dcap = 200, st;
  pack_contour_directory(be.codes.data(), be.x.data(), be.y.data(), &n, dir.data(), &dcap, &st);
  // A contour that the packer left open still counts its points.
  Zk z;
  z.codes.resize(static_cast<std::size_t>(cap));
  z.x.resize(z.codes.size());
  z.y.resize(z.codes.size());
  float f = 1.0f;
  int count = 0;
  be_points_to_zk(dir.data(), &f, be.codes.data(), be.x.data(), be.y.data(), z.codes.data(), z.x.data(), z.y.data(),
                  &cap, &count, &z.status);
  z.codes.resize(static_cast<std::size_t>(count));
  z.x.resize(static_cast<std::size_t>(count));
  z.y.resize(static_cast<std::size_t>(count));
  return z;
}

float degrees_on_circle(float x, float y) { return std::atan2(y, x) * 180 / 3.14159265f; }

Be square() {
  Be b;
  b.add(12, 0, 0);
  b.add(13, 100, 0);
  b.add(13, 100, 100);
  b.add(13, 0, 100);
  b.add(13, 0, 0);
  return b;
}

}  // namespace

TEST(BeToZk, SquareKeepsOnePointPerAnchor) {
  Be b = square();
  Zk z = label(b);
  EXPECT_EQ(z.status, 0);
  EXPECT_EQ(z.codes, (std::vector<std::int16_t>{12, 13, 13, 13, 13}));
  EXPECT_EQ(z.x, b.x);
}

TEST(BeToZk, CapacityOfTheZkArrays) {
  Be b = square();
  EXPECT_EQ(label(b, 5).status, 0);  // exactly five points
  Be c = square();
  Zk z = label(c, 4);
  EXPECT_EQ(z.status, 17);
  EXPECT_EQ(z.codes.size(), 4u);
}

TEST(BeToZk, CircleOfFourSmoothQuarters) {
  Be b;
  b.add(12, 100, 0);
  for (int a : {0, 90, 180, 270}) b.quarter(100, a);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  ASSERT_EQ(z.codes.size(), 25u);  // 5 anchors, 5 curve points per quarter
  std::vector<std::int16_t> want{12};
  for (int q = 0; q < 4; ++q) {
    for (int k = 0; k < 5; ++k) want.push_back(14);
    want.push_back(14);  // smooth anchors after a curve point; the closing point too
  }
  EXPECT_EQ(z.codes, want);
  // Curve points of the second quarter, between smooth neighbours, where
  // the tangent has turned by about 15, 30, 45, 60 and 75 degrees; the first
  // quarter leaves the contour start and gets the 0.12 point instead.
  const float at[] = {15, 30, 45, 60, 75};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(degrees_on_circle(z.x[7 + k], z.y[7 + k]), 90 + at[k], 1.0f) << k;
  EXPECT_NEAR(degrees_on_circle(z.x[1], z.y[1]), 11.0f, 1.5f);
}

TEST(BeToZk, QuarterFromTheStartIntoACorner) {
  Be b;
  b.add(12, 100, 0);
  b.quarter(100, 0);  // ends at (0, 100), where a line goes straight down: a corner
  b.add(13, 0, 0);
  b.add(13, 100, 0);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  ASSERT_EQ(z.codes.size(), 9u);
  EXPECT_EQ(z.codes[0], 12);
  EXPECT_EQ(z.codes[6], 13);  // the corner at the arc's end
  // 0.12 instead of the 15-degree point, 0.88 instead of the 75-degree one.
  EXPECT_NEAR(degrees_on_circle(z.x[1], z.y[1]), 11.0f, 1.5f);
  EXPECT_NEAR(degrees_on_circle(z.x[2], z.y[2]), 30.0f, 1.0f);
  EXPECT_NEAR(degrees_on_circle(z.x[3], z.y[3]), 45.0f, 1.0f);
  EXPECT_NEAR(degrees_on_circle(z.x[4], z.y[4]), 60.0f, 1.0f);
  EXPECT_NEAR(degrees_on_circle(z.x[5], z.y[5]), 79.0f, 1.5f);
}

TEST(BeToZk, CubicLeavingAStraightSegmentSmoothly) {
  // A straight run into a quarter circle that continues its direction: the
  // junction is a tangent point; the arc's end turns sharply: a corner.
  Be b;
  b.add(12, 100, -100);
  b.add(13, 100, 0);
  b.quarter(100, 0, 15);
  b.add(15, 100, -100);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  EXPECT_EQ(z.codes[1], 15);
  EXPECT_EQ(z.codes[z.codes.size() - 2], 13);
}

TEST(BeToZk, FlatContoursAreSkippedOnlyWhenClosed) {
  Be closed;
  closed.add(12, 0, 0);
  closed.add(13, 100, 0);
  closed.add(13, 0, 0);
  EXPECT_TRUE(label(closed).codes.empty());
  Be open;
  open.add(12, 0, 0);
  open.add(13, 100, 0);
  open.add(13, 50, 0);
  EXPECT_EQ(label(open).codes.size(), 3u);
}

TEST(BeToZk, ZeroLengthSegmentAtTheStartIsDropped) {
  Be b;
  b.add(12, 0, 0);
  b.add(14, 0, 0);
  b.add(14, 0, 0);
  b.add(15, 0, 0);  // all four points on one: dropped, and this becomes the start
  b.add(13, 100, 0);
  b.add(13, 100, 100);
  b.add(13, 0, 0);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  EXPECT_EQ(z.codes, (std::vector<std::int16_t>{12, 13, 13, 13}));
  EXPECT_EQ(b.codes[3], 12);  // the BE arrays are changed in place
}

TEST(BeToZk, LoopBackToItsStartIsLabelled) {
  // A cubic that ends where it starts with its control points 30 units
  // away encloses an area: labelled like any cubic, the contour's start
  // staying where it is.
  Be b;
  b.add(12, 0, 0);
  b.add(14, 30, 30);
  b.add(14, -30, 30);
  b.add(15, 0, 0);
  b.add(13, 100, 0);
  b.add(13, 100, 100);
  b.add(13, 0, 0);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  ASSERT_GT(z.codes.size(), 6u);
  EXPECT_EQ(z.codes.front(), 12);
  EXPECT_EQ(std::count(z.codes.begin(), z.codes.end(), 12), 1);
  EXPECT_EQ(b.codes[3], 15);
  float top = 0;
  for (std::size_t k = 0; k < z.codes.size(); ++k)
    if (z.codes[k] == 14) top = std::max(top, z.y[k]);
  EXPECT_GT(top, 15) << "curve points on the loop";
}

TEST(BeToZk, MalformedControlPointsStayInBounds) {
  // Control points with no segment to end them, at the end of the arrays.
  Be b;
  b.add(12, 0, 0);
  b.add(13, 50, 0);
  b.add(14, 60, 10);
  b.add(14, 0, 0);
  Zk z = label(b);
  EXPECT_EQ(z.status, 0);
  EXPECT_EQ(z.codes.size(), 4u);
}

TEST(BeToZk, HalfCircleOfOneCubicGetsSevenCurvePoints) {
  // Two half circles, each one cubic with handles 4/3 of the radius; the
  // second lies between smooth neighbours: n = 6, spacing 1/6.
  Be b;
  const float h = 4.0f / 3.0f * 100;
  b.add(12, 100, 0);
  b.add(14, 100, h);
  b.add(14, -100, h);
  b.add(15, -100, 0);
  b.add(14, -100, -h);
  b.add(14, 100, -h);
  b.add(15, 100, 0);
  Zk z = label(b);
  ASSERT_EQ(z.status, 0);
  int second = 0;
  for (std::size_t k = 0; k < z.codes.size(); ++k)
    if (z.x[k] == -100 && z.y[k] == 0) second = static_cast<int>(k);
  ASSERT_GT(second, 0);
  EXPECT_EQ(static_cast<int>(z.codes.size()) - 1 - second - 1, 7);  // curve points before the closing point
}

namespace {

// Contours of the ZK points: (first, last) index ranges from each 12.
std::vector<std::pair<int, int>> zk_contours(const Zk& z) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < static_cast<int>(z.codes.size()); ++k) {
    if (z.codes[k] == 12) out.push_back({k, k});
    if (!out.empty()) out.back().second = k;
  }
  return out;
}

}  // namespace

TEST(BeToZk, ContoursOfLoopsOnlyStayContoursOfTheirOwn) {
  struct Row {
    const char* rule;
    bool loop_first;
    std::vector<std::array<float, 3>> loop;
    std::size_t contours;  // ZK contours: the square, and the loop when kept
  };
  const Row rows[] = {
      // one cubic back to its start (area 10): a closed contour of its own
      {"loop after the square", false, {{12, 350, 98}, {14, 349, 103}, {14, 354, 98}, {15, 350, 98}}, 2},
      {"loop before the square", true, {{12, 350, 98}, {14, 349, 103}, {14, 354, 98}, {15, 350, 98}}, 2},
      // two loops whose points all lie on their start: left out whole
      {"points on the start", false,
       {{12, 350, 98}, {14, 350, 98}, {14, 350, 98}, {15, 350, 98}, {14, 350.5f, 98}, {14, 350, 98}, {15, 350, 98}},
       1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    Be b;
    auto add_loop = [&] {
      for (const auto& p : r.loop) b.add(static_cast<std::int16_t>(p[0]), p[1], p[2]);
    };
    if (r.loop_first) add_loop();
    for (auto [k, px, py] : std::vector<std::tuple<std::int16_t, float, float>>{
             {12, 100, 0}, {13, 100, 400}, {13, 300, 400}, {13, 300, 0}, {13, 100, 0}})
      b.add(k, px, py);
    if (!r.loop_first) add_loop();
    Zk z = label(b);
    ASSERT_EQ(z.status, 0);
    auto cs = zk_contours(z);
    ASSERT_EQ(cs.size(), r.contours);
    EXPECT_EQ(cs.front().first, 0) << "no point before the first start";
    for (auto [f, l] : cs) {
      // each contour closed on itself and within its own box
      EXPECT_EQ(z.x[f], z.x[l]);
      EXPECT_EQ(z.y[f], z.y[l]);
      const bool square = z.x[f] <= 300 && l - f == 4;
      for (int k = f; k <= l; ++k) {
        if (square)
          EXPECT_TRUE(z.x[k] >= 100 && z.x[k] <= 300) << k;
        else
          EXPECT_TRUE(z.x[k] > 345 && z.x[k] < 356 && z.y[k] > 95 && z.y[k] < 104) << k;
      }
    }
  }
}

TEST(BeToZk, ExtraCurveParametersJoinTheirSegment) {
  // A quarter circle between smooth neighbours: its own parameters, then
  // the same with two more asked for, one of them already there.
  auto make = [] {
    Be b;
    b.add(12, 100, 0);
    for (int a : {0, 90, 180, 270}) b.quarter(100, a);
    return b;
  };
  Be plain = make();
  std::vector<std::int16_t> dir(200);
  int n = static_cast<int>(plain.codes.size()), dcap = 200, st;
  pack_contour_directory(plain.codes.data(), plain.x.data(), plain.y.data(), &n, dir.data(), &dcap, &st);
  std::vector<std::int16_t> zc(500);
  std::vector<float> zx(500), zy(500);
  int count = 0;
  orl::rws::ZkCurveParams params;
  orl::rws::be_points_to_zk_sampled(dir.data(), 1.0f, plain.codes.data(), plain.x.data(), plain.y.data(), zc.data(),
                                    zx.data(), zy.data(), 500, &count, &st, &params);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 25);
  ASSERT_EQ(params.used.size(), 14u);  // BE points + 1
  const std::vector<float> own = params.used[4];  // the second quarter starts at point 4
  ASSERT_EQ(own.size(), 5u);
  EXPECT_TRUE(params.used[2].empty()) << "a control point starts no segment";
  // The same labelling through be_points_to_zk.
  Be again = make();
  Zk z = label(again);
  EXPECT_EQ(z.codes, std::vector<std::int16_t>(zc.begin(), zc.begin() + count));

  Be more = make();
  params.extra.assign(14, {});
  params.extra[4] = {0.99f, own[2] + 5e-5f, 0.0f, 1.0f};  // one new, one too near, two ends
  orl::rws::be_points_to_zk_sampled(dir.data(), 1.0f, more.codes.data(), more.x.data(), more.y.data(), zc.data(),
                                    zx.data(), zy.data(), 500, &count, &st, &params);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(count, 26);
  ASSERT_EQ(params.used[4].size(), 6u);
  EXPECT_EQ(params.used[4].back(), 0.99f);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(params.used[4][k], own[k]);
}
