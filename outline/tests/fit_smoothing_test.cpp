#include <gtest/gtest.h>

#include <cmath>

#include "fit_test_support.h"
#include "outline/run_smoothing.h"

namespace {

using namespace orl::outline::smoothing;
using fit_test::ZkChar;

TEST(RunSmoothing, WrapAngleUsesShortConstants) {
  struct Case {
    float in, out;
    const char* rule;
  };
  const Case cases[] = {
      {3.1416f, 3.1416f - 6.28318f, "just above 3.14159 wraps"},
      {3.14159f, 3.14159f, "3.14159 itself stays"},
      {-3.1416f, -3.1416f + 6.28318f, "just below -3.14159 wraps"},
      {1.0f, 1.0f, "inside stays"},
      {7.0f, 7.0f - 6.28318f, "one step only"},
  };
  for (const Case& c : cases) {
    float r;
    wrap_angle(c.in, r);
    EXPECT_FLOAT_EQ(r, c.out) << c.rule;
  }
}

TEST(RunSmoothing, LimitTangentTurnIgnoresSmallTurns) {
  // P = k * 0.7 * (A + B) within +-0.01: no rotation.
  float tx = 1, ty = 0;
  int changed;
  limit_tangent_turn(1, 0.10f, 0.09f, 0.10f, 0.09f, tx, ty, changed);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(tx, 1.0f);
  // A clear imbalance rotates the tangent, keeping it a unit vector.
  limit_tangent_turn(1, 0.6f, 0.1f, 0.6f, 0.1f, tx, ty, changed);
  EXPECT_EQ(changed, 1);
  EXPECT_NEAR(tx * tx + ty * ty, 1.0f, 1e-6f);
  EXPECT_GT(ty, 0.0f);
}

TEST(RunSmoothing, ClosedCircleGetsItsTrueTangents) {
  ZkChar c;
  fit_test::add_circle(c, 0, 0, 5000, 12, 0.3f);
  c.finish();
  auto w = c.run_work();
  smooth_run_tangents(1, c.n, 1, c.n, c.codes.data(), c.x.data(), c.y.data(), w);
  for (int i = 0; i < c.n; ++i) {
    // The tangent of a counter-clockwise circle is the radius turned left.
    float ex = -c.y[i] / 5000.0f, ey = c.x[i] / 5000.0f;
    EXPECT_NEAR(w.tangent_x[i], ex, 2e-3f) << "point " << i + 1;
    EXPECT_NEAR(w.tangent_y[i], ey, 2e-3f) << "point " << i + 1;
  }
  EXPECT_FLOAT_EQ(w.tangent_x[0], w.tangent_x[c.n - 1]);
  EXPECT_FLOAT_EQ(w.tangent_y[0], w.tangent_y[c.n - 1]);
}

TEST(RunSmoothing, TangentPointEndFollowsTheStraightLine) {
  // Corner start, three curve points on an arc, a tangent point, then a
  // straight line leaving it along +x: the run arrives along that line.
  ZkChar c;
  c.add(12, 0, -3000);
  c.add(14, 2000, -2000);
  c.add(14, 3000, -1000);
  c.add(14, 3300, 0);
  c.add(15, 4000, 1000);
  c.add(13, 9000, 1000);
  c.close(13);
  c.finish();
  auto w = c.run_work();
  smooth_run_tangents(1, 5, 1, c.n, c.codes.data(), c.x.data(), c.y.data(), w);
  // The chord leaving the tangent point is that of the following line.
  EXPECT_FLOAT_EQ(w.chord_x[4], 1.0f);
  EXPECT_FLOAT_EQ(w.chord_y[4], 0.0f);
  EXPECT_GT(w.tangent_x[4], 0.95f);
  // Arriving tangent of the run kept at e-2, e-1 of the spline array.
  EXPECT_FLOAT_EQ(w.spline[2], w.tangent_x[4]);
  EXPECT_FLOAT_EQ(w.spline[3], w.tangent_y[4]);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(std::hypot(w.tangent_x[i], w.tangent_y[i]), 1.0f, 1e-5f);
}

TEST(RunSmoothing, NearlyCoincidentPointsDoNotBlowUp) {
  // A span of 0.05 units gets the weight 1, not 20.
  ZkChar c;
  c.add(12, 0, 0);
  c.add(14, 1000, 300);
  c.add(14, 1000.03f, 300.04f);
  c.add(14, 2000, 0);
  c.add(13, 3000, -500);
  c.close(13);
  c.finish();
  auto w = c.run_work();
  smooth_run_tangents(1, 5, 1, c.n, c.codes.data(), c.x.data(), c.y.data(), w);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(std::isfinite(w.tangent_x[i]));
    EXPECT_NEAR(std::hypot(w.tangent_x[i], w.tangent_y[i]), 1.0f, 1e-5f);
  }
  EXPECT_EQ(w.chord_len[1], 0.0f);
}

}  // namespace
