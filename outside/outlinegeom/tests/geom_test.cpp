#include <gtest/gtest.h>

#include <cmath>

#include "outside/outlinegeom/geom.h"

namespace outlinegeom {
namespace {

const Cubic kS{{0, 0}, {100, 200}, {300, -100}, {400, 100}};

TEST(Sections, PartsAndNearestPointsLieOnTheCurve) {
  struct Case {
    double t0, t1;
  } cases[] = {{0, 1}, {0.2, 0.7}, {0.7, 0.2}, {0, 0.5}, {0.5, 1}};
  for (const Case& c : cases) {
    Cubic p = sub_cubic(kS, c.t0, c.t1);
    for (double s : {0.0, 0.3, 0.5, 1.0}) {
      Pt want = kS.at(c.t0 + (c.t1 - c.t0) * s), got = p.at(s);
      EXPECT_NEAR(got.x, want.x, 1e-9);
      EXPECT_NEAR(got.y, want.y, 1e-9);
    }
  }
  for (double t : {0.0, 0.13, 0.5, 0.91, 1.0}) {
    Pt on = kS.at(t);
    Pt d = kS.derivative(t);
    Pt off = on + Pt{-d.y, d.x} * (3 / contourcheck::length(d));  // 3 units off along the normal
    double got_t;
    EXPECT_NEAR(nearest_on_cubic(kS, on, &got_t), 0, 1e-6);
    EXPECT_NEAR(got_t, t, 1e-6);
    if (t > 0 && t < 1) EXPECT_NEAR(nearest_on_cubic(kS, off, &got_t), 3, 1e-6);
  }
  double t;
  EXPECT_NEAR(nearest_on_segment({0, 0}, {10, 0}, {-5, 3}, &t), std::hypot(5, 3), 1e-12);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(nearest_on_segment({2, 2}, {2, 2}, {2, 5}, &t), 3);
}

TEST(Sections, FlatteningStaysWithinTolerance) {
  std::vector<Pt> pts;
  std::vector<double> ts;
  flatten_cubic(kS, 0.05, pts, &ts);
  ASSERT_EQ(pts.size(), ts.size());
  EXPECT_EQ(pts.back().x, kS.p3.x);
  Pt prev = kS.p0;
  for (size_t i = 0; i < pts.size(); ++i) {
    for (double f : {0.25, 0.5, 0.75}) {
      double tt = (i ? ts[i - 1] : 0) + (ts[i] - (i ? ts[i - 1] : 0)) * f;
      double d = nearest_on_segment(prev, pts[i], kS.at(tt), nullptr);
      EXPECT_LT(d, 0.05);
    }
    prev = pts[i];
  }
}

TEST(Offsetting, SquareCornersMitreOrBevelAndAxesScaleApart) {
  // Clockwise square 0..100 (y up): the offset goes outwards.
  std::vector<Pt> sq{{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  auto m = offset_ring(sq, 10, 5, false);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_NEAR(contourcheck::signed_area(m), -(120 * 110), 1e-9);
  auto b = offset_ring(sq, 10, 10, true);
  ASSERT_EQ(b.size(), 8u);
  EXPECT_NEAR(contourcheck::signed_area(b), -(120 * 120 - 4 * 50), 1e-9);
  // Negative distances thin: each corner closes and takes both edge ends
  // and the corner itself.
  auto in = offset_ring(sq, -10, -10, true);
  ASSERT_EQ(in.size(), 12u);
  EXPECT_NEAR(in[0].x, 0, 1e-12);  // the arriving edge's end, moved up
  EXPECT_NEAR(in[0].y, 10, 1e-12);
  EXPECT_NEAR(in[1].x, 0, 1e-12);  // the corner
  EXPECT_NEAR(in[1].y, 0, 1e-12);
  EXPECT_NEAR(in[2].x, 10, 1e-12);  // the leaving edge's start
  // Degenerate rings give nothing, repeated vertices are dropped.
  EXPECT_TRUE(offset_ring({{1, 1}, {1, 1}}, 5, 5, false).empty());
  EXPECT_EQ(offset_ring({{0, 0}, {0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, 1, 1, false).size(), 4u);
}

TEST(Fitting, CirclePolylineRefitsWithinTolerance) {
  std::vector<Pt> ring;
  for (int i = 0; i < 200; ++i) {
    double a = -2 * M_PI * i / 200;
    ring.push_back({300 * std::cos(a), 300 * std::sin(a)});
  }
  auto secs = fit_ring(ring, 0.5);
  EXPECT_GE(secs.size(), 2u);
  EXPECT_LE(secs.size(), 12u);
  for (const auto& s : secs) {
    EXPECT_FALSE(s.straight);
    for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(contourcheck::length(s.q.at(t)), 300, 0.6);
  }
  // A square stays four straight sections.
  auto sq = fit_ring({{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}}, 0.5);
  ASSERT_EQ(sq.size(), 4u);
  for (const auto& s : sq) EXPECT_TRUE(s.straight);
}

}  // namespace
}  // namespace outlinegeom
