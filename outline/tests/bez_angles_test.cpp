// Direction measures of cubic segments of 16-bit points.
#include <gtest/gtest.h>

#include <cmath>

#include "outline/bez_angles.h"

namespace {
struct Pt {
  std::int16_t x, y, code;
};
}  // namespace

TEST(BezAngles, DeltaAcrossTheSeam) {
  EXPECT_NEAR(bez_angle_delta(3.0, -3.0), 6.0 - 6.283185307, 1e-12);
  EXPECT_NEAR(bez_angle_delta(-3.0, 3.0), -6.0 + 6.283185307, 1e-12);
  EXPECT_NEAR(bez_angle_delta(0.5, 0.25), 0.25, 1e-15);
}

TEST(BezAngles, TangentAndTurning) {
  // Quarter circle, radius 1000, counter-clockwise from (1000, 0).
  const Pt quarter[] = {{0, 0, 12}, {1000, 0, 13}, {1000, 552, 14}, {552, 1000, 14}, {0, 1000, 15}};
  EXPECT_NEAR(bez_tangent_angle16(quarter, 1, 0.0), M_PI / 2, 1e-12);
  EXPECT_NEAR(bez_tangent_angle16(quarter, 1, 1.0), M_PI, 1e-12);
  EXPECT_NEAR(bez_tangent_angle16(quarter, 1, 0.5), 3 * M_PI / 4, 1e-12);  // symmetric: 45 degrees of turn
  EXPECT_NEAR(bez_turning16(quarter, 1), M_PI / 2, 1e-9);
  // Clockwise: negative.
  const Pt cw[] = {{0, 1000, 12}, {552, 1000, 14}, {1000, 552, 14}, {1000, 0, 15}};
  EXPECT_NEAR(bez_turning16(cw, 0), -M_PI / 2, 1e-9);
  // A straight segment turns by 0.
  const Pt line[] = {{0, 0, 12}, {10, 10, 14}, {20, 20, 14}, {30, 30, 15}};
  EXPECT_EQ(bez_turning16(line, 0), 0.0);
  // P1 on P0: the start direction comes from P2 - P0.
  const Pt coincident[] = {{0, 0, 12}, {0, 0, 14}, {0, 100, 14}, {100, 100, 15}};
  EXPECT_NEAR(bez_tangent_angle16(coincident, 0, 0.0), M_PI / 2, 1e-12);
  // S-curve: measured by the 100-step sum, close to 0.
  const Pt s[] = {{0, 0, 12}, {100, 100, 14}, {200, -100, 14}, {300, 0, 15}};
  double legs = bez_angle_delta(bez_tangent_angle16(s, 0, 1.0), bez_tangent_angle16(s, 0, 0.0));
  EXPECT_NEAR(bez_turning16(s, 0), legs, 1e-6);
  EXPECT_NEAR(bez_turning16(s, 0), 0.0, 1e-6);
}

TEST(BezAngles, DerivativeDirectionMatchesTheBernsteinForm) {
  // Reference directions of the derivative computed independently:
  // B'(t) = 3(1-t)^2 (P1-P0) + 6(1-t)t (P2-P1) + 3t^2 (P3-P2).
  const Pt seg[] = {{10, 20, 12}, {200, -50, 14}, {-30, 400, 14}, {500, 300, 15}};
  for (double t : {0.1, 0.33, 0.5, 0.77, 0.95}) {
    double dx = 3 * (1 - t) * (1 - t) * (200 - 10) + 6 * (1 - t) * t * (-30 - 200) + 3 * t * t * (500 + 30);
    double dy = 3 * (1 - t) * (1 - t) * (-50 - 20) + 6 * (1 - t) * t * (400 + 50) + 3 * t * t * (300 - 400);
    EXPECT_NEAR(bez_tangent_angle16(seg, 0, t), std::atan2(dy, dx), 1e-12) << t;
  }
}
