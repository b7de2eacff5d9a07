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

// Crossings judged by dense sampling: every place where the sampled
// curves come within reach is found, and every found place lies on both.
TEST(Crossings, CubicAgainstCubicAndSegmentFindEveryPlaceExactly) {
  struct Case {
    Cubic a, b;
    int want;  // crossings expected
  } cases[] = {
      // An S against a straight-ish cubic: three transversal crossings.
      {{{0, 0}, {100, 300}, {200, -300}, {300, 0}}, {{0, 10}, {100, 10}, {200, -10}, {300, -10}}, 3},
      // Two arcs crossing at a shallow angle (about 1 degree).
      {{{0, 0}, {100, 60}, {200, 60}, {300, 0}}, {{0, -3}, {100, 60.5}, {200, 59.5}, {300, 2}}, 1},
      // Apart.
      {{{0, 0}, {10, 10}, {20, 10}, {30, 0}}, {{0, 50}, {10, 60}, {20, 60}, {30, 50}}, 0},
      // Sharing an end only.
      {{{0, 0}, {10, 10}, {20, 10}, {30, 0}}, {{30, 0}, {40, -10}, {50, -10}, {60, 0}}, 1},
  };
  for (const Case& c : cases) {
    bool overlap = true;
    auto got = cubic_crossings(c.a, c.b, &overlap);
    EXPECT_FALSE(overlap);
    ASSERT_EQ(static_cast<int>(got.size()), c.want) << c.b.p0.y;
    for (const Crossing& x : got) {
      EXPECT_LT(contourcheck::dist(c.a.at(x.ta), c.b.at(x.tb)), 1e-8);
      EXPECT_LT(contourcheck::dist(c.a.at(x.ta), x.p), 1e-8);
    }
    for (size_t k = 1; k < got.size(); ++k) EXPECT_LT(got[k - 1].ta, got[k].ta);
  }
  // The shallow crossing is where the densely sampled curves meet: the
  // sample of a nearest to b lies beside the place found.
  const Case& s = cases[1];
  auto x = cubic_crossings(s.a, s.b);
  ASSERT_EQ(x.size(), 1u);
  double lo = 1e9, lo_t = -1;
  for (int i = 0; i <= 20000; ++i) {
    const double t = i / 20000.0;
    double tb;
    const double d = nearest_on_cubic(s.b, s.a.at(t), &tb);
    if (d < lo) lo = d, lo_t = t;
  }
  EXPECT_LT(lo, 0.02);
  EXPECT_LT(contourcheck::dist(s.a.at(lo_t), x[0].p), 2.0);
  // Equal curves run over each other: flagged, not an endless search.
  bool overlap = false;
  auto same = cubic_crossings(s.a, s.a, &overlap, 8);
  EXPECT_TRUE(overlap);
  EXPECT_LE(same.size(), 8u);
  // Against segments: a quarter circle crossed once, touched at its top,
  // missed by a segment too short, and a non-finite input gives nothing.
  const double k = 0.5522847498 * 100;
  Cubic arc{{100, 0}, {100, k}, {k, 100}, {0, 100}};
  struct Seg {
    Pt p, q;
    int want;
  } segs[] = {{{0, 0}, {100, 100}, 1}, {{-10, 100}, {10, 100}, 1}, {{0, 0}, {50, 50}, 0}, {{0, 0}, {NAN, 5}, 0}};
  for (const Seg& g : segs) {
    auto got = cubic_segment_crossings(arc, g.p, g.q);
    ASSERT_EQ(static_cast<int>(got.size()), g.want) << g.q.x;
    for (const Crossing& c : got) {
      EXPECT_LT(contourcheck::dist(arc.at(c.ta), g.p + (g.q - g.p) * c.tb), 1e-7);
    }
  }
  auto diag = cubic_segment_crossings(arc, {0, 0}, {100, 100});
  ASSERT_EQ(diag.size(), 1u);
  EXPECT_NEAR(std::hypot(diag[0].p.x, diag[0].p.y), 100, 0.03);  // the cubic circle's error
  EXPECT_NEAR(diag[0].p.x, diag[0].p.y, 1e-9);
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
