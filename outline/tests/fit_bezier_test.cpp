#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_test_support.h"
#include "outline/bezier_fit.h"
#include "outline/curve_prep.h"

namespace {

using namespace orl::outline;
using fit_test::ZkChar;

struct Fitted {
  std::vector<std::int16_t> codes = std::vector<std::int16_t>(fit_test::kCapacity);
  std::vector<float> x = std::vector<float>(fit_test::kCapacity),
                     y = std::vector<float>(fit_test::kCapacity);
  int n = 0;
  int status = -1;
};

Fitted fit(ZkChar& c, bool prepare, int option = kFitKeepAll, int capacity = fit_test::kCapacity) {
  Fitted f;
  if (prepare) {
    float band = 30.0f;
    rebuild_contour_directory(c.codes.data(), c.n, c.dir.data(), fit_test::kDirWords);
    prepare_curve_runs(c.x.data(), c.y.data(), c.codes.data(), c.run_work(), c.header,
                       c.dir.data(), fit_test::kDirWords, fit_test::kCapacity, 2, c.n, band);
    rebuild_contour_directory(c.codes.data(), c.n, c.dir.data(), fit_test::kDirWords);
  }
  fit_character_contours(c.header, c.dir.data(), fit_test::kDirWords, 1.0f, c.codes.data(),
                         c.x.data(), c.y.data(), f.codes.data(), f.x.data(), f.y.data(),
                         capacity, f.n, c.run_work(), 15.0f, option, f.status);
  return f;
}

TEST(BezierFit, CircleFitsWithinTheTolerance) {
  ZkChar c;
  fit_test::add_circle(c, 8000, 6000, 4000, 16, 0.1f);
  c.finish();
  Fitted f = fit(c, true);
  ASSERT_EQ(f.status, 0);
  ASSERT_GT(f.n, 4);
  EXPECT_EQ(f.codes[0], 12);
  auto contours = fit_test::sample_fitted(f.codes.data(), f.x.data(), f.y.data(), f.n, 32);
  ASSERT_EQ(contours.size(), 1u);
  float worst = 0;
  for (auto& p : contours[0])
    worst = std::fmax(worst,
                      std::fabs(std::hypot(p.x - (8000 - c.header[12]) + 0, p.y - 6000) - 4000));
  // The character is shifted to x minimum 0: the centre moved to x = 4000.
  worst = 0;
  for (auto& p : contours[0]) worst = std::fmax(worst, std::fabs(std::hypot(p.x - 4000, p.y - 6000) - 4000));
  EXPECT_LT(worst, 15.0f);
  // Handle ratios are those of circular arcs, about 0.55 / (4/3) = 0.41 and
  // more for short arcs; never positions.
  for (int i = 0; i < f.n; ++i)
    if (f.codes[i] == 14) {
      EXPECT_GT(f.x[i], 0.3f);
      EXPECT_LT(f.x[i], 0.6f);
      EXPECT_EQ(f.y[i], 0.0f);
    }
  // Closed: the last entry is at the start.
  EXPECT_EQ(f.x[f.n - 1], f.x[0]);
  EXPECT_EQ(f.y[f.n - 1], f.y[0]);
}

TEST(BezierFit, StraightRunGivesLinesOnly) {
  ZkChar c;
  c.add(12, 0, 0);
  c.add(14, 1000, 0);
  c.add(14, 2000, 0);
  c.add(14, 3000, 0);
  c.add(13, 4000, 0);
  c.add(13, 4000, 1000);
  c.close(13);
  c.finish();
  Fitted f = fit(c, false);
  ASSERT_EQ(f.status, 0);
  for (int i = 1; i < f.n; ++i) EXPECT_EQ(f.codes[i], 15) << "entry " << i + 1;
}

TEST(BezierFit, PieceLimitIs103Points) {
  // One arc run of m points (no inflection, no axis reversal), corners at
  // both ends: 103 points fit, 104 give status 17.
  for (int m : {103, 104}) {
    ZkChar c;
    c.add(12, 0, 0);
    for (int i = 1; i < m - 1; ++i) {
      float a = 0.05f + 1.4f * static_cast<float>(i) / static_cast<float>(m - 1);
      c.add(14, 10000 * (1 - std::cos(a)) + 0, 10000 * std::sin(a));
    }
    float a = 0.05f + 1.4f;
    c.add(13, 10000 * (1 - std::cos(a)), 10000 * std::sin(a));
    c.add(13, 0, 12000);
    c.close(13);
    c.finish();
    Fitted f = fit(c, false);
    EXPECT_EQ(f.status, m == 103 ? 0 : 17) << m << " points";
  }
}

TEST(BezierFit, OutputCapacityGivesStatus17) {
  ZkChar c;
  fit_test::add_circle(c, 8000, 6000, 4000, 16, 0.1f);
  c.finish();
  Fitted f = fit(c, true, kFitKeepAll, 5);
  EXPECT_EQ(f.status, 17);
  EXPECT_LE(f.n, 5);
}

TEST(BezierFit, OptionZeroReorientsAndDropsOpenContours) {
  ZkChar c;
  // Outer square counter-clockwise (+1, nesting 0: wanted -1), then an open
  // line.
  c.add(12, 0, 0);
  c.add(13, 1000, 0);
  c.add(13, 1000, 1000);
  c.add(13, 0, 1000);
  c.close(13);
  c.add(12, 2000, 0);
  c.add(13, 3000, 0);
  c.finish();
  c.dir[4] = 1;   // contour 1: orientation +1, nesting 0
  c.dir[10] = 0;  // contour 2: open
  Fitted f = fit(c, false, kFitReorient);
  ASSERT_EQ(f.status, 0);
  EXPECT_EQ(c.dir[4], -1);
  EXPECT_EQ(f.n, 5) << "the open contour is left out";
  EXPECT_EQ(f.x[1], 0.0f) << "reversed: the second point is (0, 1000)";
  EXPECT_EQ(f.y[1], 1000.0f);
  // Option 2 keeps the orientation and the open contour.
  ZkChar d;
  d.add(12, 0, 0);
  d.add(13, 1000, 0);
  d.add(13, 1000, 1000);
  d.close(13);
  d.add(12, 2000, 0);
  d.add(13, 3000, 0);
  d.finish();
  d.dir[4] = 1;
  Fitted g = fit(d, false, kFitKeepAll);
  EXPECT_EQ(g.n, 6);
  EXPECT_EQ(g.x[1], 1000.0f);
}

TEST(BezierFit, OnePointCharacterHasNoOutput) {
  ZkChar c;
  c.add(12, 5, 5);
  c.finish();
  Fitted f = fit(c, false);
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.n, 0);
  EXPECT_EQ(c.dir[0], 0);
  EXPECT_EQ(c.dir[1], 2);
}

TEST(BezierFit, TwoPointRatioOfACircularArc) {
  // A quarter arc: ratio cos(45)/(1+cos(45)), T at the corner.
  float tx, ty, r;
  int code;
  two_point_ratio(0, 0, 1000, 1000, 1, 0, 0, 1, tx, ty, r, code);
  EXPECT_EQ(code, 15);
  EXPECT_NEAR(tx, 1000, 1e-3f);
  EXPECT_NEAR(ty, 0, 1e-3f);
  EXPECT_NEAR(r, 0.70710678f / 1.70710678f, 1e-5f);
  // Tangents on one side of the chord: no conic.
  two_point_ratio(0, 0, 1000, 0, 0.6f, 0.8f, 0.6f, 0.8f, tx, ty, r, code);
  EXPECT_EQ(code, 0);
}

}  // namespace
