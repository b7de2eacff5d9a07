// Outline geometry: each row pins one rule of the routine it calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"

namespace {

struct Pts {
  std::vector<std::int16_t> c;
  std::vector<float> x, y;
  Pts(std::initializer_list<std::array<float, 2>> p, std::int16_t code = 13) {
    for (auto& q : p) {
      c.push_back(code);
      x.push_back(q[0]);
      y.push_back(q[1]);
    }
    c[0] = 12;
  }
  int n() const { return static_cast<int>(x.size()); }
};

}  // namespace

TEST(Geometry, UnitDirectionFallsBackBelowOneTenth) {
  float x0 = 0, y0 = 0, len, ux, uy;
  float x1 = 0.06f, y1 = 0.07f;
  unit_direction(&x0, &y0, &x1, &y1, &len, &ux, &uy);
  EXPECT_EQ(len, 0.0f);  // shorter than 0.1
  EXPECT_EQ(ux, 1.0f);
  EXPECT_EQ(uy, 0.0f);
  float x2 = 0, y2 = 0.1f;
  unit_direction(&x0, &y0, &x2, &y2, &len, &ux, &uy);
  EXPECT_FLOAT_EQ(len, 0.1f);  // exactly 0.1 is kept
  EXPECT_FLOAT_EQ(uy, 1.0f);
}

TEST(Geometry, AngleArithmetic) {
  EXPECT_NEAR(orl::geom::normalize(4.0f), -2.28318f, 1e-5);
  EXPECT_NEAR(orl::geom::normalize(10.0f), 3.71682f, 1e-5);   // one step only
  EXPECT_NEAR(orl::geom::diff(3.0f, -3.0f), -0.28319f, 1e-4);  // through pi
  EXPECT_NEAR(orl::geom::delta(3.0f, -3.0f), -0.28318f, 1e-4);
  EXPECT_NEAR(orl::geom::diff(0.5f, 0.25f), 0.25f, 1e-7);
}

TEST(Geometry, BetweenDirections) {
  // A = (1, 0); B above and C below it: A lies between them, B on the left.
  float ax = 1, ay = 0, bx = 0.8f, by = 0.6f, cx = 0.8f, cy = -0.6f, cab, cac, dab, dac;
  int r;
  test_between_directions(&ax, &ay, &bx, &by, &cx, &cy, &cab, &cac, &dab, &dac, &r);
  EXPECT_EQ(r, -1);
  test_between_directions(&ax, &ay, &cx, &cy, &bx, &by, &cab, &cac, &dab, &dac, &r);
  EXPECT_EQ(r, 1);
  // Both on one side: 0, crosses keep their signs.
  test_between_directions(&ax, &ay, &bx, &by, &bx, &by, &cab, &cac, &dab, &dac, &r);
  EXPECT_EQ(r, 0);
  EXPECT_GT(cab, 0);
  // Behind A (dot below 0.1): 0.
  float dx = -0.8f;
  test_between_directions(&ax, &ay, &dx, &by, &cx, &cy, &cab, &cac, &dab, &dac, &r);
  EXPECT_EQ(r, 0);
}

TEST(Geometry, OrientationAndInsideTest) {
  Pts sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  int f = 1, l = sq.n(), st;
  float o = 0;
  contour_orientation(sq.c.data(), sq.x.data(), sq.y.data(), &f, &l, &o, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(o, 1.0f);  // counter-clockwise
  Pts cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  contour_orientation(cw.c.data(), cw.x.data(), cw.y.data(), &f, &l, &o, &st);
  EXPECT_EQ(o, -1.0f);
  Pts open{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.02f}};
  contour_orientation(open.c.data(), open.x.data(), open.y.data(), &f, &l, &o, &st);
  EXPECT_EQ(st, 1);  // ends more than 0.01 apart
  int one = 1;
  contour_orientation(sq.c.data(), sq.x.data(), sq.y.data(), &one, &one, &o, &st);
  EXPECT_EQ(st, 2);

  struct Case { float px, py; int want; } cases[] = {
      {5, 5, -1}, {15, 5, 1}, {5, 0, 1},   // on the bottom edge's line: outside of the open half
      {-1, 10, 1}, {5, 10, -1} };           // ray through a vertex level with the top
  for (auto c : cases) {
    int r;
    point_in_contour(sq.x.data(), sq.y.data(), &f, &l, &c.px, &c.py, &r);
    EXPECT_EQ(r, c.want) << c.px << "," << c.py;
  }
  Pts near{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.001f}};
  float px = 5, py = 5;
  int r;
  point_in_contour(near.x.data(), near.y.data(), &f, &l, &px, &py, &r);
  EXPECT_EQ(r, 1);  // not closed exactly
  float area;
  int op;
  polygon_area(sq.x.data(), sq.y.data(), &f, &l, &area, &op);
  EXPECT_EQ(area, 100.0f);
  EXPECT_EQ(op, 0);
}

TEST(Geometry, ReverseKeepsEndCodes) {
  Pts p{{0, 0}, {1, 0}, {1, 1}, {0, 0}};
  p.c = {12, 13, 15, 13};
  int f = 1, l = 4;
  reverse_contour(&f, &l, p.c.data(), p.x.data(), p.y.data());
  EXPECT_EQ(p.c, (std::vector<std::int16_t>{12, 15, 13, 13}));
  EXPECT_EQ(p.x, (std::vector<float>{0, 1, 1, 0}));
  EXPECT_EQ(p.y, (std::vector<float>{0, 1, 0, 0}));
}

TEST(Geometry, MoveContourStartToTheOnlyCorner) {
  // Curve points all round except point 4, a corner.
  Pts p{{0, 0}, {5, -1}, {10, 0}, {12, 6}, {8, 12}, {0, 8}, {0, 0}};
  p.c = {12, 14, 14, 13, 14, 14, 15};
  int f = 1, l = 7;
  move_contour_start(&f, &l, p.c.data(), p.x.data(), p.y.data());
  EXPECT_EQ(p.c, (std::vector<std::int16_t>{12, 14, 14, 15, 14, 14, 13}));
  EXPECT_EQ(p.x[0], 12.0f);
  EXPECT_EQ(p.x[6], 12.0f);  // closed again at the new start
  EXPECT_EQ(p.y[6], 6.0f);
  EXPECT_EQ(p.x[3], 0.0f);   // the old start, now with the closing point's kind
}

TEST(Geometry, RotateAndCopy) {
  std::vector<std::int16_t> a{1, 2, 3, 4, 5, 6};
  int f = 1, l = 6, s = 3;
  rotate_codes(&f, &l, &s, a.data());
  EXPECT_EQ(a, (std::vector<std::int16_t>{3, 4, 5, 6, 1, 2}));
  for (int bad : {1, 7}) {
    rotate_codes(&f, &l, &bad, a.data());
    EXPECT_EQ(a, (std::vector<std::int16_t>{3, 4, 5, 6, 1, 2}));
  }
  std::vector<float> v{1, 2, 3, 4, 0};
  int n = -4;
  copy_reals(v.data(), &n, v.data() + 1);  // move up by one in the same array
  EXPECT_EQ(v, (std::vector<float>{1, 1, 2, 3, 4}));
  std::vector<std::int16_t> codes(2);
  std::vector<float> x(2), y(2);
  int cap = 2, count = 0, st, code = 13;
  float factor = 2, u = 3, w = 4;
  for (int i = 0; i < 3; ++i) add_scaled_point(&cap, &factor, &code, &u, &w, &count, codes.data(), x.data(), y.data(), &st);
  EXPECT_EQ(st, 17);  // third point: full, nothing stored
  EXPECT_EQ(count, 2);
  EXPECT_EQ(x[1], 6.0f);
}

TEST(Geometry, CubicAnalysis) {
  std::vector<float> x{0, 10, 20, 40}, y{0, 10, -10, 0};
  int i = 1, found;
  float t;
  bezier_inflections(x.data(), y.data(), &i, &found, &t);
  EXPECT_EQ(found, 1);
  EXPECT_NEAR(t, 0.4684f, 1e-3);
  std::vector<float> sx{0, 1, 2, 3}, sy{0, 1, -1, 0};
  bezier_inflections(sx.data(), sy.data(), &i, &found, &t);
  EXPECT_EQ(found, 0);  // pinned: b x c is exactly 0 for the symmetric S-curve
  // Quarter circle: turning about pi/2, point at t = 0.5 on the circle.
  const float k = 0.5523f * 100;
  std::vector<float> qx{100, 100, k, 0}, qy{0, k, 100, 100};
  float tot;
  bezier_turning(qx.data(), qy.data(), &i, &tot);
  EXPECT_NEAR(tot, 1.5708f, 1e-3);
  float half = 0.5f, px, py;
  bezier_point(qx.data(), qy.data(), &i, &half, &px, &py);
  EXPECT_NEAR(std::hypot(px, py), 100.0f, 0.05f);
  float lo = 0, hi = 1, target = 3.1415926f * 3 / 4, tb;
  bezier_bisect(qx.data(), qy.data(), &i, &tb, &lo, &hi, &tot, &target);
  EXPECT_NEAR(tb, 0.5f, 0.01f);  // symmetric quarter: 45 degrees of turn at the middle
}

TEST(Geometry, StraightenBezier) {
  struct Case { std::array<float, 8> in, out; } cases[] = {
      // control points crossing on the chord: thirds of the chord
      {{0, 0, 50, 0, 20, 0, 100, 0}, {0, 0, 33.333336f, 0, 66.66667f, 0, 100, 0}},
      // P1 within 1 of P0 moves onto it; then d03 . d01 = 0: thirds again
      {{0, 0, 0.5f, 0.5f, 60, 0, 100, 0}, {0, 0, 33.333336f, 0, 66.66667f, 0, 100, 0}},
      // advancing along the chord: unchanged
      {{0, 0, 30, 0, 60, 0, 100, 0}, {0, 0, 30, 0, 60, 0, 100, 0}},
      // off the chord: unchanged
      {{0, 0, 30, 5, 60, 0, 100, 0}, {0, 0, 30, 5, 60, 0, 100, 0}},
  };
  for (auto& c : cases) {
    auto p = c.in;
    int seg = 1;
    straighten_bezier(&seg, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7]);
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(p[k], c.out[k]) << k;
  }
}

TEST(ContourDirectory, PackAndRead) {
  // One point: the fixed one-contour directory, whatever its code.
  std::vector<std::int16_t> c1{14}, dir(50);
  std::vector<float> x1{5}, y1{5};
  int n = 1, cap = 50, st;
  pack_contour_directory(c1.data(), x1.data(), y1.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(std::vector<std::int16_t>(dir.begin(), dir.begin() + 8), (std::vector<std::int16_t>{0, 8, 0, 3, 0, 0, 0, 1}));
  // No code-12 point: empty.
  n = 1 + 0;
  std::vector<std::int16_t> c2{13, 13};
  std::vector<float> x2{0, 1}, y2{0, 1};
  n = 2;
  pack_contour_directory(c2.data(), x2.data(), y2.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 2);
  // Outer square, inner square (reversed), and an open run.
  std::vector<std::int16_t> c{12, 13, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13};
  std::vector<float> x{0, 100, 100, 0, 0, 20, 20, 80, 80, 20, 200, 300};
  std::vector<float> y{0, 0, 100, 100, 0, 20, 80, 80, 20, 20, 0, 0};
  n = 12;
  pack_contour_directory(c.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(dir[1], 20);  // 2 + 6 * 3
  struct Want { int orient, nest, first, last; } want[] = {{1, 0, 1, 5}, {-1, 1, 6, 10}, {0, 0, 11, 12}};
  for (int k = 1; k <= 3; ++k) {
    int o, ne, f, l;
    get_contour_entry(dir.data(), &k, &o, &ne, &f, &l, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(o, want[k - 1].orient) << k;
    EXPECT_EQ(ne, want[k - 1].nest) << k;
    EXPECT_EQ(f, want[k - 1].first);
    EXPECT_EQ(l, want[k - 1].last);
  }
  EXPECT_EQ(dir[2] * 2048 + dir[3], 3);    // data position 2 * 1 + 1
  EXPECT_EQ(dir[8] * 2048 + dir[9], 13);   // 2 * 6 + 1
  int k = 4, o = 77, ne, f, l;
  get_contour_entry(dir.data(), &k, &o, &ne, &f, &l, &st);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(o, 77);  // outputs untouched
  int small = 13;    // room for two contours only
  pack_contour_directory(c.data(), x.data(), y.data(), &n, dir.data(), &small, &st);
  EXPECT_EQ(st, 17);
  int walked = 0;
  pack_contour_directory(c.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
  for (auto cr : orl::rws::contours(dir.data())) walked += cr.last - cr.first + 1;
  EXPECT_EQ(walked, 12);
}

TEST(ContourDirectory, NearlyClosedContourGetsOrientationButNoNesting) {
  // Inner contour ends 0.005 off its start: oriented, yet never nested
  // inside or enclosing (the closed flag needs exact equality).
  std::vector<std::int16_t> c{12, 13, 13, 13, 13, 12, 13, 13, 13, 13};
  std::vector<float> x{0, 100, 100, 0, 0.005f, 20, 80, 80, 20, 20};
  std::vector<float> y{0, 0, 100, 100, 0, 20, 20, 80, 80, 20};
  std::vector<std::int16_t> dir(50);
  int n = 10, cap = 50, st;
  pack_contour_directory(c.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(dir[4], 1);  // orientation of contour 1
  EXPECT_EQ(dir[11], 0); // contour 2 not counted as inside contour 1
}

TEST(ContourDirectory, CoordMinMaxStartsAtZeroWhenFirstPointSkipped) {
  std::vector<std::int16_t> c{-1, 14, 14};
  std::vector<float> v{5, 7, 9};
  int n = 3;
  float lo, hi;
  coord_min_max(c.data(), v.data(), &n, &lo, &hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 9.0f);
}

TEST(ContourDirectory, CoordMinMaxKeepsThePointByPointResultBitForBit) {
  // The rule point by point: start at values[1] when point 1 counts, else 0;
  // a later point replaces the extreme only when strictly beyond it. The
  // arrays mix skipped points, NaNs and zeros of both signs, so a result
  // that takes another of two equal zeros, or a NaN, shows in the bits.
  auto reference = [](const std::vector<std::int16_t>& c, const std::vector<float>& v, float& lo, float& hi) {
    lo = hi = 0.0f;
    if (!c.empty() && c[0] >= 0) lo = hi = v[0];
    for (std::size_t k = 1; k < c.size(); ++k) {
      if (c[k] < 0) continue;
      if (v[k] > hi) hi = v[k];
      if (v[k] < lo) lo = v[k];
    }
  };
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  std::mt19937 rng(69);
  const float pool[] = {0.0f, -0.0f, 1.5f, -1.5f, 250.0f, -250.0f, 3.25f, std::nanf(""), 1e30f, -1e30f};
  for (int trial = 0; trial < 4000; ++trial) {
    const int n = static_cast<int>(rng() % 40);
    std::vector<std::int16_t> c(static_cast<std::size_t>(n));
    std::vector<float> v(static_cast<std::size_t>(n));
    const int spread = 1 + trial % 10;  // how many pool values a trial draws from
    for (int k = 0; k < n; ++k) {
      c[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(rng() % 4 == 0 ? -1 : 12 + rng() % 3);
      v[static_cast<std::size_t>(k)] = pool[(rng() + trial) % static_cast<unsigned>(spread)];
    }
    float lo, hi, rlo, rhi;
    coord_min_max(c.data(), v.data(), &n, &lo, &hi);
    reference(c, v, rlo, rhi);
    ASSERT_EQ(bits(lo), bits(rlo)) << "trial " << trial << " n " << n;
    ASSERT_EQ(bits(hi), bits(rhi)) << "trial " << trial << " n " << n;
  }
}

namespace {

// The bisection as a loop over bezier_tangent_angle's float angles.
float bisect_by_angles(const float* x, const float* y, int i, float lower, float upper, float direction,
                       float target, float slack, bool* fragile) {
  const float tol = 0.005f;
  const float sign = direction < 0.0f ? -1.0f : 1.0f;
  const float margin = slack + 1e-5f;
  float a = lower, b = upper, t;
  for (int tested = 0;; ++tested) {
    t = (a + b) / 2.0f;
    if (tested >= 1000) return t;
    float ang;
    bezier_tangent_angle(x, y, &i, &t, &ang);
    const float d = angle_diff(&ang, &target);
    if (slack >= 0.0f && (std::fabs(std::fabs(ang - target) - 3.1415926f) <= margin ||
                          std::fabs(d) >= 3.14159f - margin || std::fabs(std::fabs(d) - tol) <= margin ||
                          std::fabs(d) <= margin)) {
      *fragile = true;
      return t;
    }
    if (std::fabs(d) < tol) return t;
    const float a0 = a, b0 = b;
    if (sign * d < 0.0f)
      a = t;
    else
      b = t;
    if (a == a0 && b == b0) return t;
  }
}

}  // namespace

// The bisection takes most of its decisions without atan2f: each must be
// the one the float angles give, bit for bit, on cubics of every kind and
// on targets placed right at its thresholds (the tolerance, half a turn,
// the wrap through pi, the slack's margins).
TEST(Geometry, BisectionDecidesAsTheFloatAngles) {
  std::mt19937 rng(20);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f), coord(-3000.0f, 3000.0f), angle(-3.2f, 3.2f);
  const float slacks[] = {-1.0f, 0.0f, 1e-6f, 3e-4f, 0.02f};
  // Offsets of the target from a tangent angle of the cubic: on it, at the
  // tolerance and the margins either side, near half a turn.
  const float offsets[] = {0.0f,    0.005f,     -0.005f,   0.00499f, 0.00501f, 1e-5f, -1e-5f,
                           2e-5f,   3.1415926f, -3.14159f, 3.1415f,  0.0049999f, 0.0050001f};
  long cases = 0, differ = 0;
  for (int shape = 0; shape < 1200; ++shape) {
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = coord(rng);
      y[k] = coord(rng);
    }
    switch (shape % 6) {
      case 1:  // a zero leg at the start
        x[1] = x[0];
        y[1] = y[0];
        break;
      case 2:  // horizontal legs (tangents with a zero y)
        y[1] = y[0];
        y[3] = y[2];
        break;
      case 3:  // small, in whole units
        for (int k = 0; k < 4; ++k) {
          x[k] = std::round(x[k] / 300.0f);
          y[k] = std::round(y[k] / 300.0f);
        }
        break;
      case 4:  // a straight line along x with the ends reversed (tangents through pi)
        y[0] = y[1] = y[2] = y[3] = -0.0f;
        x[1] = x[0] - 10.0f;
        break;
      default:
        break;
    }
    const int i = 1;
    for (int rep = 0; rep < 8; ++rep) {
      float lo = unit(rng), hi = unit(rng);
      if (rep == 0) lo = 0.0f, hi = 1.0f;
      if (lo > hi) std::swap(lo, hi);
      float at = lo + (hi - lo) * unit(rng), base;
      bezier_tangent_angle(x, y, &i, &at, &base);
      float targets[sizeof offsets / sizeof offsets[0] + 1];
      int nt = 0;
      for (float o : offsets) targets[nt++] = base + o;
      targets[nt++] = angle(rng);
      for (int k = 0; k < nt; ++k)
        for (float slack : slacks)
          for (float direction : {1.0f, -1.0f}) {
            bool f1 = false, f2 = false;
            const float t1 = orl::geom::bisect_with_slack(x, y, i, lo, hi, direction, targets[k], slack, &f1);
            const float t2 = bisect_by_angles(x, y, i, lo, hi, direction, targets[k], slack, &f2);
            ++cases;
            if (std::memcmp(&t1, &t2, sizeof t1) != 0 || f1 != f2) {
              if (++differ <= 5)
                ADD_FAILURE() << "cubic " << shape << " target " << targets[k] << " slack " << slack << ": t "
                              << t1 << " / " << t2 << ", fragile " << f1 << " / " << f2;
            }
          }
    }
  }
  EXPECT_EQ(differ, 0) << "of " << cases;
}

// The turning estimate holds its bound on cubics of every shape: loops and
// cusps (turning beyond a half or a whole turn), S-curves, near-straight
// ones, and tiny and large coordinates; with slack 0 it is exact.
TEST(Geometry, TurningEstimateWithinItsSlack) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
  const float scales[] = {1.0f, 40.0f, 15000.0f, 1e6f};
  int estimated = 0, exact_ones = 0;
  for (int n = 0; n < 4000; ++n) {
    const float s = scales[n % 4];
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
      x[k] = s * coord(rng);
      y[k] = s * coord(rng);
    }
    if (n % 7 == 0) {  // a loop: the ends crossed over
      std::swap(x[1], x[2]);
      x[3] = x[0] + 0.01f * s;
      y[3] = y[0];
    }
    if (n % 11 == 0) {  // nearly straight
      y[1] = y[0] + 1e-4f * s;
      y[2] = y[0] - 1e-4f * s;
      y[3] = y[0];
    }
    if (n % 13 == 0) {  // a zero leg
      x[1] = x[0];
      y[1] = y[0];
    }
    if (n % 17 == 0) {  // three points on one: no direction at the start
      x[1] = x[2] = x[0];
      y[1] = y[2] = y[0];
    }
    const orl::geom::TurnEstimate e = orl::geom::turning_estimate(x, y, 1);
    if (e.slack < 0.0f) continue;
    const float exact = orl::geom::turning(x, y, 1);
    if (e.slack == 0.0f) {
      EXPECT_EQ(e.value, exact) << n;
      ++exact_ones;
    } else {
      EXPECT_LE(std::fabs(static_cast<double>(exact) - e.value), e.slack) << n << ": " << e.value << " / " << exact;
      ++estimated;
    }
  }
  EXPECT_GT(estimated, 3000);
  EXPECT_GT(exact_ones, 0);
}
