// The engine's routines on small outlines: fitting, reconstruction,
// nesting and ordering, polygonisation and the visible-outline routine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outlinedlls/sarvil/engine.h"
#include "outlinedlls/sarvil/tests/sarvil_support.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_lghl.h"

namespace {

using namespace orl::sarvil;
using sarvil::test::add_circle;
using sarvil::test::add_polygon;
using sarvil::test::add_rect;
using sarvil::test::Points;

// Points with a packed directory, as the engine takes them.
struct Char {
  Points p;
  std::vector<std::int16_t> dir = std::vector<std::int16_t>(20000);
  void pack() {
    int n = p.size(), cap = static_cast<int>(dir.size()), st = 0;
    pack_contour_directory(p.kinds.data(), p.x.data(), p.y.data(), &n, dir.data(), &cap, &st);
    ASSERT_EQ(st, 0);
  }
  Source source() const { return Source{dir.data(), p.kinds.data(), p.x.data(), p.y.data(), p.size()}; }
  int nesting(int c) const { return dir[6 * c - 1]; }
  int first(int c) const {
    int o, ne, f, l, st;
    get_contour_entry(dir.data(), &c, &o, &ne, &f, &l, &st);
    return f;
  }
};

struct Arrays {
  std::vector<std::vector<float>> w = std::vector<std::vector<float>>(6, std::vector<float>(kCapacity));
  std::vector<std::int16_t> tc = std::vector<std::int16_t>(kCapacity);
  std::vector<float> tx = std::vector<float>(kCapacity), ty = std::vector<float>(kCapacity);
  Work work() { return Work{w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data()}; }
  Target target() { return Target{tc.data(), tx.data(), ty.data(), kCapacity, 0}; }
};

TEST(Fitting, TwoPointsOnALine) {
  float px[3], py[3];
  bezier_two_points(0, 0, 90, 0, 1, 0, 1, 0, 90, px, py);
  EXPECT_FLOAT_EQ(px[0], 30);
  EXPECT_FLOAT_EQ(py[0], 0);
  EXPECT_FLOAT_EQ(px[1], 60);
  EXPECT_FLOAT_EQ(px[2], 90);
}

// 300 points on a line: more than 256 are never fitted at once, so the
// first curve tried and taken is 1..151, then 151..300.
TEST(Fitting, LongStretchIsHalvedFirst) {
  static FitInput in;
  in.count = 300;
  for (int k = 1; k <= 300; ++k) {
    in.x[k] = 10.0f * k;
    in.y[k] = 0;
    in.tx[k] = 1, in.ty[k] = 0;
    in.arc[k] = 10;
  }
  std::vector<std::int16_t> c(20);
  std::vector<float> x(20), y(20);
  const int n = fit_stretch(in, 1.0f, 15.0f, c.data(), x.data(), y.data(), 19);
  ASSERT_EQ(n, 6);
  EXPECT_FLOAT_EQ(x[3], in.x[151]);
  EXPECT_FLOAT_EQ(x[6], in.x[300]);
  EXPECT_EQ(c[3], 15);
  EXPECT_EQ(c[1], 14);
}

// Coincident fit points are skipped: the subdivision ends.
TEST(Fitting, CoincidentPointsEnd) {
  static FitInput in;
  in.count = 5;
  const float xs[] = {0, 0, 0, 50, 100};
  for (int k = 1; k <= 5; ++k) in.x[k] = xs[k - 1], in.y[k] = 0, in.tx[k] = 1, in.ty[k] = 0, in.arc[k] = 0;
  in.arc[3] = in.arc[4] = 50;
  std::vector<std::int16_t> c(40);
  std::vector<float> x(40), y(40);
  const int n = fit_stretch(in, 1.0f, 15.0f, c.data(), x.data(), y.data(), 39);
  ASSERT_GT(n, 0);
  EXPECT_FLOAT_EQ(x[n], 100);
}

TEST(Fitting, InflectionSplitAtHalf) {
  // An S curve whose inflection lies near t = 0.5 (0.521).
  std::int16_t c[16] = {13, 14, 14, 15};
  float x[16] = {0, 100, 250, 300}, y[16] = {0, 100, -100, 0};
  int found = 0, one = 1;
  float ti = 0, ix, iy;
  bezier_inflections(x, y, &one, &found, &ti);
  ASSERT_EQ(found, 1);
  EXPECT_NEAR(ti, 0.521f, 0.001f);
  bezier_point(x, y, &one, &ti, &ix, &iy);
  int st = 0;
  const int n = split_at_inflections(3, c, x, y, 12, 0.0f, st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(n, 6);
  EXPECT_EQ(c[3], 13);
  EXPECT_NEAR(x[3], ix, 1e-3);
  EXPECT_NEAR(y[3], iy, 1e-3);
  EXPECT_EQ(c[6], 15);
  EXPECT_EQ(x[6], 300);
  // No room for the three new points: status 1.
  std::int16_t c2[16] = {13, 14, 14, 15};
  float x2[16] = {0, 100, 250, 300}, y2[16] = {0, 100, -100, 0};
  split_at_inflections(3, c2, x2, y2, 5, 0.0f, st);
  EXPECT_EQ(st, 1);
}

// The middle points of a stretch sampled from a circle lie on the circle,
// and a fitted arc stays within the tolerance of it.
TEST(Fitting, CircleStretchMiddlePointsAndFit) {
  Arrays a;
  const float r = 3000;
  std::vector<std::int16_t> c;
  std::vector<float> x, y;
  for (int k = 0; k <= 12; ++k) {
    const float t = 3.14159265f / 2 * k / 12;
    c.push_back(k == 0 ? 12 : k == 12 ? 13 : 14);
    x.push_back(r * std::cos(t));
    y.push_back(-r * std::sin(t));  // clockwise
  }
  fit_run_tangents(1, 13, 1, 13, c.data(), x.data(), y.data(), a.work());
  static FitInput in;
  fit_input_points(1, 13, x.data(), y.data(), a.work(), in);
  ASSERT_EQ(in.count, 25);
  for (int k = 2; k < 25; k += 2) EXPECT_NEAR(std::hypot(in.x[k], in.y[k]), r, 3.0f) << k;
  std::vector<std::int16_t> oc(40);
  std::vector<float> ox(40), oy(40);
  ox[0] = x[0], oy[0] = y[0];
  const int n = fit_stretch(in, 1.0f, 15.0f, oc.data(), ox.data(), oy.data(), 39);
  ASSERT_GE(n, 3);
  for (int k = 0; k + 3 <= n; k += 3)
    for (float t = 0; t <= 1; t += 0.05f) {
      float cx[4] = {ox[k], ox[k + 1], ox[k + 2], ox[k + 3]}, cy[4] = {oy[k], oy[k + 1], oy[k + 2], oy[k + 3]}, bx, by;
      int one = 1;
      bezier_point(cx, cy, &one, &t, &bx, &by);
      EXPECT_NEAR(std::hypot(bx, by), r, 15.5f);
    }
}

TEST(Reconstruction, SplitAndFootPoint) {
  const float cx[4] = {0, 100, 300, 400}, cy[4] = {0, 300, 300, 0};
  float ox[5], oy[5];
  bezier_split(cx, cy, 0.4f, ox, oy);
  // The left half's end is the curve point at 0.4.
  int one = 1;
  float t = 0.4f, bx, by;
  bezier_point(cx, cy, &one, &t, &bx, &by);
  EXPECT_NEAR(ox[2], bx, 1e-3);
  EXPECT_NEAR(oy[2], by, 1e-3);
  EXPECT_NEAR(ox[0], 40, 1e-4);
  float ft, nd, tc;
  curve_foot_point(cx, cy, bx, by + 10, ft, nd, tc);
  EXPECT_NEAR(ft, 0.4f, 0.01f);
}

// Stretches to be refitted: 256 outline points fit, 257 give status 17.
TEST(Reconstruction, LongStretchLimit) {
  for (auto [points, status] : {std::pair{256, 0}, std::pair{257, 17}}) {
    Arrays a;
    std::vector<std::int16_t> oc;
    std::vector<float> ox, oy;
    // A wave of `points` outline points from anchor to anchor, then back.
    for (int k = 0; k < points; ++k) {
      oc.push_back(k == 0 ? 12 : k == points - 1 ? 13 : 14);
      ox.push_back(20.0f * k);
      oy.push_back(300.0f * std::sin(k * 0.05f));
    }
    oc.push_back(13), ox.push_back(ox.back()), oy.push_back(-2000);
    oc.push_back(13), ox.push_back(0), oy.push_back(-2000);
    oc.push_back(13), ox.push_back(0), oy.push_back(0);
    Char empty;
    empty.pack();
    Target t = a.target();
    int st = -1;
    contour_to_bezier(1, static_cast<int>(oc.size()), oc.data(), ox.data(), oy.data(), empty.source(), t, a.work(),
                      15.0f, st);
    EXPECT_EQ(st, status) << points;
  }
}

// A circle of four quarter arcs, untouched, comes back with its curves; a
// curve cut at t = 0.4 comes back as the exact left part.
TEST(Reconstruction, SourceCurvesReused) {
  Char ch;
  add_circle(ch.p, 5000, 5000, 3000);
  ch.pack();
  std::vector<std::int16_t> pc(kCapacity), pdir(kPolyDirWords);
  std::vector<float> px(kCapacity), py(kCapacity);
  Arrays a;
  PolygonArrays poly{pdir.data(), pc.data(), px.data(), py.data(), {}};
  for (int k = 0; k < 6; ++k) poly.work[k] = a.w[k].data();
  Target t = a.target();
  int st = -1;
  remove_hidden_lines(ch.source(), poly, t, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(t.count, ch.p.size());
  for (int i = 0; i < t.count; ++i) {
    EXPECT_EQ(t.x[i], ch.p.x[i]) << i;
    EXPECT_EQ(t.y[i], ch.p.y[i]) << i;
    EXPECT_EQ(t.codes[i] == 14, ch.p.kinds[i] == 14) << i;
  }

  // One curve from (0, 0) to (6000, 6000), closed by straight lines, and a
  // box over everything right of the curve's point at t = 0.4.
  Char cut;
  const float cx[4] = {0, 0, 200, 600}, cy[4] = {0, 300, 600, 600};
  cut.p.add(12, 0, 0);
  cut.p.add(14, cx[1], cy[1]), cut.p.add(14, cx[2], cy[2]), cut.p.add(13, cx[3], cy[3]);
  cut.p.add(13, 600, 0), cut.p.add(13, 0, 0);
  float sx[5], sy[5];
  bezier_split(cx, cy, 0.4f, sx, sy);
  const float xc = std::round(sx[2]);
  add_rect(cut.p, xc, -100, 800, 700);
  cut.pack();
  t = a.target();
  remove_hidden_lines(cut.source(), poly, t, st);
  ASSERT_EQ(st, 0);
  bool found = false;
  for (int i = 1; i + 2 < t.count; ++i)
    if (t.codes[i] == 14 && t.codes[i + 1] == 14 && t.x[i - 1] == 0 && t.y[i - 1] == 0) {
      found = true;
      // The part ends on the curve near the cut, and is the source curve
      // split exactly there.
      float ft, nd, tc, ex[5], ey[5];
      curve_foot_point(cx, cy, t.x[i + 2], t.y[i + 2], ft, nd, tc);
      EXPECT_NEAR(nd, 0, 0.01f);
      EXPECT_NEAR(ft, 0.4f, 0.01f);
      bezier_split(cx, cy, ft, ex, ey);
      EXPECT_NEAR(t.x[i], ex[0], 0.01f);
      EXPECT_NEAR(t.y[i], ey[0], 0.01f);
      EXPECT_NEAR(t.x[i + 1], ex[1], 0.01f);
      EXPECT_NEAR(t.y[i + 1], ey[1], 0.01f);
      EXPECT_NEAR(t.x[i + 2], xc, 5.0f);
    }
  EXPECT_TRUE(found);
}

// Nesting on dense polygons and the order: the O, two rings, a contour
// inside two overlapping outer contours.
TEST(Ordering, NestingAndOrder) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> rects;  // x0 y0 x1 y1, in directory order
    std::vector<int> nesting;               // after ordering
    std::vector<float> order;               // x0 of each contour after ordering
  };
  const std::vector<Case> cases = {
      {"O", {{100, 100, 200, 200}, {0, 0, 300, 300}}, {0, 1}, {0, 100}},
      {"two rings",
       {{0, 0, 300, 300}, {200, 50, 500, 350}, {20, 20, 100, 100}, {400, 250, 480, 330}},
       {0, 1, 0, 1},
       {0, 20, 200, 400}},
      // A small square inside both of two overlapping squares: nesting 2,
      // placed by no rule of the level passes, still kept.
      {"inside two", {{0, 0, 300, 300}, {200, 0, 500, 300}, {220, 100, 280, 200}}, {0, 0, 2}, {0, 200, 220}},
      {"one contour", {{0, 0, 300, 300}}, {0}, {0}},
  };
  for (const Case& k : cases) {
    Char ch;
    for (const auto& r : k.rects) add_rect(ch.p, r[0], r[1], r[2], r[3]);
    ch.pack();
    int st = -1;
    pack_bezier_directory(ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), ch.p.size(), ch.dir.data(),
                          static_cast<int>(ch.dir.size()), st);
    sort_contours(ch.dir.data(), static_cast<int>(ch.dir.size()), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(),
                  st);
    EXPECT_EQ(st, 0) << k.name;
    ASSERT_EQ(sarvil::test::contours(ch.p), static_cast<int>(k.order.size())) << k.name;
    for (size_t c = 0; c < k.order.size(); ++c) {
      EXPECT_EQ(ch.nesting(static_cast<int>(c) + 1), k.nesting[c]) << k.name << " " << c;
      EXPECT_EQ(ch.p.x[ch.first(static_cast<int>(c) + 1) - 1], k.order[c]) << k.name << " " << c;
    }
  }
}

// The packing and ordering in one call give what pack_bezier_directory and
// sort_contours give one after the other (directory, codes and points), on
// made-up characters (points before the first start among them) and on
// the glyphs of lmr10 and every eighth of DejaVu Sans with two contours or
// more.
TEST(Ordering, PackAndSortAsTheTwoSteps) {
  std::vector<Points> chars;
  {
    Char ch;
    add_rect(ch.p, 0, 0, 300, 300), add_rect(ch.p, 200, 0, 500, 300), add_rect(ch.p, 220, 100, 280, 200);
    chars.push_back(ch.p);
    Points q;
    q.add(13, 5, 5), q.add(13, 6, 6);  // before any start
    add_circle(q, 500, 500, 400), add_circle(q, 500, 500, 300), add_rect(q, 450, 450, 550, 550);
    chars.push_back(q);
  }
  for (const char* font : {"lmr10", "DejaVuSans"}) {
    const auto glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump(font));
    const size_t step = font[0] == 'D' ? 8 : 1;
    for (size_t gi = 0; gi < glyphs.size(); gi += step) {
      const auto& g = glyphs[gi];
      int starts = 0;
      for (auto k : g.points.kinds) starts += k == 12;
      if (starts < 2) continue;
      Points p;
      for (size_t k = 0; k < g.points.kinds.size(); ++k) p.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
      chars.push_back(p);
    }
  }
  ASSERT_GT(chars.size(), 500u);
  for (size_t i = 0; i < chars.size(); ++i) {
    Points a = chars[i], b = chars[i];
    std::vector<std::int16_t> da(6002, 0), db(6002, 0);
    int sa = -1, sb = -1;
    pack_bezier_directory(a.kinds.data(), a.x.data(), a.y.data(), a.size(), da.data(), 6002, sa);
    sort_contours(da.data(), 6002, a.kinds.data(), a.x.data(), a.y.data(), sa);
    pack_and_sort_contours(b.kinds.data(), b.x.data(), b.y.data(), b.size(), db.data(), 6002, sb);
    EXPECT_EQ(sa, sb) << i;
    EXPECT_EQ(da, db) << i;
    EXPECT_EQ(a.kinds, b.kinds) << i;
    EXPECT_EQ(a.x, b.x) << i;
    EXPECT_EQ(a.y, b.y) << i;
  }
}

// A counter of curves that the sample points of the coarse count place
// inside: the dense test keeps a ring just touching outside from counting.
TEST(Ordering, ContourInsideOnCurves) {
  Char ch;
  add_circle(ch.p, 500, 500, 400);
  add_circle(ch.p, 500, 500, 300);
  add_rect(ch.p, 850, 850, 1000, 1000);  // outside the circle, inside its box
  ch.pack();
  const int f1 = ch.first(1), f2 = ch.first(2), f3 = ch.first(3);
  EXPECT_EQ(contour_inside(f1, f2 - 1, f2, f3 - 1, ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data()), 1);
  EXPECT_EQ(contour_inside(f1, f2 - 1, f3, ch.p.size(), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data()), 0);
  EXPECT_EQ(contour_inside(f2, f3 - 1, f1, f2 - 1, ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data()), 0);
}

TEST(Ordering, TooManyPoints) {
  Char ch;
  for (int k = 0; k < 2100; ++k) add_rect(ch.p, 10.0f * k, 0, 10.0f * k + 5, 5);
  ASSERT_GT(ch.p.size(), 10000);
  std::vector<std::int16_t> dir(20000);
  int n = ch.p.size(), cap = 20000, st = 0;
  pack_contour_directory(ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), &n, dir.data(), &cap, &st);
  sort_contours(dir.data(), cap, ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), st);
  EXPECT_EQ(st, 1);
}

TEST(Polygonize, PiecesAnchorsAndCodes) {
  Char ch;
  add_circle(ch.p, 5000, 5000, 3000);
  // A contour of no area is left out.
  ch.p.add(12, 0, 0), ch.p.add(13, 100, 0), ch.p.add(13, 0, 0);
  ch.pack();
  std::vector<std::int16_t> pc(kCapacity);
  std::vector<float> px(kCapacity), py(kCapacity);
  int count = 0, st = -1;
  polygonize_contours(ch.dir.data(), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), pc.data(), px.data(),
                      py.data(), kCapacity, count, st);
  ASSERT_EQ(st, 0);
  // Every anchor of the circle is a polygon point; a quarter turns 90
  // degrees, so about six pieces (and the extra near its ends).
  int anchors = 0;
  for (int i = 0; i < count; ++i) {
    for (int a = 0; a < 12; a += 3)
      if (px[i] == ch.p.x[a] && py[i] == ch.p.y[a] && pc[i] != 14) ++anchors;
    EXPECT_NEAR(std::hypot(px[i] - 5000, py[i] - 5000), 3000, 5) << i;
  }
  EXPECT_EQ(anchors, 5);  // four anchors and the closing point
  EXPECT_GE(count, 4 * 7);
  EXPECT_LE(count, 4 * 12);
  EXPECT_EQ(pc[0], 12);
  EXPECT_EQ(pc[count - 1], 13);
  // Polygon full: status 17.
  polygonize_contours(ch.dir.data(), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), pc.data(), px.data(),
                      py.data(), 10, count, st);
  EXPECT_EQ(st, 17);
}

// Circles of radius 3000 whose centres are 12 units apart cross at about
// a quarter of a degree: their 15-degree chords cross far from the curves'
// crossings and again further on. Both polygons hold a point at each of
// the curves' crossings, the same point in both, and the visible outline is
// one contour: no lens between chord crossings is left as a hole.
TEST(Polygonize, ShallowCrossingsArePointsOfBothPolygons) {
  Char ch;
  add_circle(ch.p, 5000, 5000, 3000);
  add_circle(ch.p, 5010, 4994, 3000);
  ch.pack();
  std::vector<std::int16_t> pc(kCapacity), pdir(kPolyDirWords);
  std::vector<float> px(kCapacity), py(kCapacity);
  int count = 0, st = -1;
  polygonize_contours(ch.dir.data(), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), pc.data(), px.data(),
                      py.data(), kCapacity, count, st);
  ASSERT_EQ(st, 0);
  int second = 1;
  while (second < count && pc[second] != 12) ++second;
  ASSERT_LT(second, count);
  int shared = 0;
  for (int i = 0; i < second; ++i)
    for (int j = second; j < count; ++j) {
      if (px[i] != px[j] || py[i] != py[j]) continue;
      ++shared;
      // On both curves (the nearest quarter of each circle).
      for (int c = 0; c < 2; ++c) {
        float best = 1e9f;
        for (int q = 0; q < 4; ++q) {
          const int k = 13 * c + 3 * q;  // a circle is 13 points
          const float cx[4] = {ch.p.x[k], ch.p.x[k + 1], ch.p.x[k + 2], ch.p.x[k + 3]};
          const float cy[4] = {ch.p.y[k], ch.p.y[k + 1], ch.p.y[k + 2], ch.p.y[k + 3]};
          float ft, nd, tc;
          curve_foot_point(cx, cy, px[i], py[i], ft, nd, tc);
          if (std::fabs(tc) < 0.01f) best = std::min(best, std::fabs(nd));
        }
        EXPECT_LT(best, 0.01f) << px[i] << "," << py[i];
      }
    }
  EXPECT_EQ(shared, 2);
  Arrays a;
  PolygonArrays poly{pdir.data(), pc.data(), px.data(), py.data(), {}};
  for (int k = 0; k < 6; ++k) poly.work[k] = a.w[k].data();
  Target t = a.target();
  remove_hidden_lines(ch.source(), poly, t, st);
  ASSERT_EQ(st, 0);
  int starts = 0;
  for (int i = 0; i < t.count; ++i) starts += t.codes[i] == 12;
  EXPECT_EQ(starts, 1);
}

// Two curves of a contour that share an end and cross again further on:
// the crossing is a point of both polygons. Where the controls of two such
// curves lie in angles apart at the shared end they cannot meet elsewhere
// and are not searched; these overlap there.
TEST(Polygonize, CurvesSharingAnEndCrossFurtherOn) {
  Char ch;
  ch.p.add(12, 0, 0), ch.p.add(14, 400, 600), ch.p.add(14, 800, 600), ch.p.add(13, 1000, 0);
  ch.p.add(14, 1000, 700), ch.p.add(14, 500, -300), ch.p.add(13, 200, -300), ch.p.add(13, 0, 0);
  ch.pack();
  std::vector<std::int16_t> pc(kCapacity);
  std::vector<float> px(kCapacity), py(kCapacity);
  int count = 0, st = -1;
  polygonize_contours(ch.dir.data(), ch.p.kinds.data(), ch.p.x.data(), ch.p.y.data(), pc.data(), px.data(),
                      py.data(), kCapacity, count, st);
  ASSERT_EQ(st, 0);
  int twice = 0;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (px[i] == px[j] && py[i] == py[j] && !(px[i] == 0 && py[i] == 0)) ++twice;
  EXPECT_EQ(twice, 1);
}

TEST(Polygonize, FixCodes) {
  struct Case {
    std::vector<std::int16_t> in, out;
  } cases[] = {
      {{12, 14, 15, 14, 13}, {12, 14, 14, 14, 13}},
      {{12, 13, 15, 13, 13}, {12, 13, 13, 13, 13}},
      {{12, 14, 15, 13, 13}, {12, 14, 15, 13, 13}},
      {{12, 13, 13}, {12, 13, 13}},
  };
  for (auto& c : cases) {
    auto v = c.in;
    fix_polygon_codes(1, static_cast<int>(v.size()), v.data());
    EXPECT_EQ(v, c.out);
  }
}

// lghl_'s contract on small polygons.
struct Poly {
  std::vector<std::int16_t> c = std::vector<std::int16_t>(kCapacity);
  std::vector<float> x = std::vector<float>(kCapacity), y = std::vector<float>(kCapacity), w = std::vector<float>(kCapacity);
  int n = 0;
  void add(int code, float px, float py) { c[n] = static_cast<std::int16_t>(code), x[n] = px, y[n] = py, ++n; }
  void rect(float x0, float y0, float x1, float y1, int corner = 13) {
    add(12, x0, y0), add(corner, x0, y1), add(corner, x1, y1), add(corner, x1, y0), add(13, x0, y0);
  }
  int run(int& count) {
    float block[17] = {0, 0, 3, 1, 0, 12, 1, static_cast<float>(n), 0, 0, 0, 0, 0, 0, 0, 0, 1};
    int a1 = 1, a2 = 0, a3 = 3, st = -1;
    lghl_(&a1, &a2, &a3, c.data(), x.data(), y.data(), w.data(), w.data(), w.data(), block, &st);
    count = static_cast<int>(std::lround(block[7]));
    return st;
  }
  double area(int f, int l) const {
    double s = 0;
    for (int i = f; i < l; ++i) s += double(x[i]) * y[i + 1] - double(x[i + 1]) * y[i];
    return s / 2;
  }
};

TEST(VisibleOutline, TwoSquaresAndAHole) {
  Poly p;
  p.rect(0, 0, 100, 100);
  p.rect(50, 50, 150, 150);
  int n = 0;
  ASSERT_EQ(p.run(n), 0);
  ASSERT_EQ(n, 9);  // eight corners and the closing point
  EXPECT_EQ(p.c[0], 12);
  EXPECT_EQ(p.c[8], 13);
  EXPECT_EQ(p.x[8], p.x[0]);
  EXPECT_EQ(p.y[8], p.y[0]);
  EXPECT_EQ(p.x[0], 0);  // the first source contour's start
  EXPECT_EQ(p.y[0], 0);
  EXPECT_LT(p.area(0, 8), 0);  // clockwise
  EXPECT_NEAR(std::fabs(p.area(0, 8)), 17500, 1e-6);

  // A ring: outer clockwise, hole counter-clockwise.
  Poly r;
  r.rect(0, 0, 300, 300);
  r.add(12, 100, 100), r.add(13, 200, 100), r.add(13, 200, 200), r.add(13, 100, 200), r.add(13, 100, 100);
  ASSERT_EQ(r.run(n), 0);
  ASSERT_EQ(n, 10);
  EXPECT_LT(r.area(0, 4), 0);
  EXPECT_GT(r.area(5, 9), 0);
}

TEST(VisibleOutline, CodesCollinearAndDegenerate) {
  Poly p;
  // A contour with curve points (14), a tangent point (15) and a vertex
  // collinear with its neighbours on the bottom edge.
  p.add(12, 0, 0), p.add(14, 10, 60), p.add(15, 50, 100), p.add(14, 90, 60), p.add(13, 100, 0), p.add(13, 50, 0),
      p.add(13, 0, 0);
  // A zero-area piece.
  p.add(12, 500, 500), p.add(13, 600, 500), p.add(13, 500, 500);
  int n = 0;
  ASSERT_EQ(p.run(n), 0);
  ASSERT_EQ(n, 7);
  int c14 = 0, c15 = 0;
  bool collinear = false;
  for (int i = 0; i < n; ++i) {
    c14 += p.c[i] == 14, c15 += p.c[i] == 15;
    collinear |= p.x[i] == 50 && p.y[i] == 0;
  }
  EXPECT_EQ(c14, 2);
  EXPECT_EQ(c15, 1);
  EXPECT_TRUE(collinear);

  // Over 30000 points out: 17 and the arrays unchanged.
  Poly many;
  for (int k = 0; k < 5999; ++k) many.rect(10.0f * k, 0, 10.0f * k + 5, 5);
  // 5999 squares (29995 points) come back as 29995: fits.
  ASSERT_EQ(many.run(n), 0);
  EXPECT_EQ(n, 29995);
  // Squares cut by a band give more points than they take.
  Poly cut;
  for (int k = 0; k < 5999; ++k) cut.rect(10.0f * k, 0, 10.0f * k + 5, 5);
  cut.add(12, -1, 2), cut.add(13, -1, 3), cut.add(13, 60000, 3), cut.add(13, 60000, 2);
  const Poly before = cut;
  EXPECT_EQ(cut.run(n), 17);
  EXPECT_EQ(cut.x, before.x);
  EXPECT_EQ(cut.c, before.c);

  // Bad input: a status, nothing else.
  Poly bad;
  bad.rect(0, 0, NAN, 10);
  EXPECT_EQ(bad.run(n), 1);
}

}  // namespace

namespace {

// lghl_ and the union's sweep (lghl_union_) on the same polygon: the same
// status, count, codes and coordinates.
void expect_as_the_union(const std::vector<std::int16_t>& c, const std::vector<float>& x, const std::vector<float>& y,
                         int n, const std::string& what) {
  std::vector<std::int16_t> c1(c.begin(), c.begin() + n), c2 = c1;
  std::vector<float> x1(x.begin(), x.begin() + n), x2 = x1, y1(y.begin(), y.begin() + n), y2 = y1;
  float b1[17] = {0, 0, 3, 1, 0, 12, 1, static_cast<float>(n), 0, 0, 0, 0, 0, 0, 0, 0, 1}, b2[17];
  std::copy(b1, b1 + 17, b2);
  int a1 = 1, a2 = 0, a3 = 3, s1 = -1, s2 = -1;
  lghl_(&a1, &a2, &a3, c1.data(), x1.data(), y1.data(), nullptr, nullptr, nullptr, b1, &s1);
  lghl_union_(&a1, &a2, &a3, c2.data(), x2.data(), y2.data(), nullptr, nullptr, nullptr, b2, &s2);
  ASSERT_EQ(s1, s2) << what;
  ASSERT_EQ(b1[7], b2[7]) << what;
  EXPECT_EQ(c1, c2) << what;
  EXPECT_EQ(x1, x2) << what;
  EXPECT_EQ(y1, y2) << what;
}

}  // namespace

// Polygons whose rings neither cross nor touch skip the union's sweep:
// each ring whole, turned and ordered as the union would. Polygons that
// touch or tie go through the sweep.
TEST(VisibleOutline, WithoutCrossingsAsTheUnion) {
  struct Case {
    const char* name;
    std::function<void(Poly&)> build;
  };
  auto ccw = [](Poly& p, float x0, float y0, float x1, float y1) {
    p.add(12, x0, y0), p.add(13, x1, y0), p.add(13, x1, y1), p.add(13, x0, y1), p.add(13, x0, y0);
  };
  const Case cases[] = {
      {"a square, clockwise", [](Poly& p) { p.rect(0, 0, 100, 100); }},
      {"a square, counter-clockwise", [&](Poly& p) { ccw(p, 0, 0, 100, 100); }},
      {"a hole given clockwise", [](Poly& p) { p.rect(0, 0, 300, 300), p.rect(100, 100, 200, 200); }},
      {"a hole before its outer", [&](Poly& p) { ccw(p, 100, 100, 200, 200), p.rect(0, 0, 300, 300); }},
      {"an island in a hole",
       [&](Poly& p) { p.rect(0, 0, 500, 500), ccw(p, 100, 100, 400, 400), p.rect(200, 200, 300, 300); }},
      {"a ring inside one of its direction",
       [](Poly& p) { p.rect(0, 0, 300, 300), p.rect(100, 100, 200, 200), p.rect(120, 120, 180, 180); }},
      {"the lower first", [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(200, 0, 300, 400), p.rect(400, 50, 500, 250); }},
      {"holes by their tops",
       [&](Poly& p) {
         p.rect(0, 0, 1000, 1000), ccw(p, 100, 100, 200, 300), ccw(p, 300, 100, 400, 800), ccw(p, 500, 100, 600, 500);
       }},
      {"curve codes and a collinear vertex",
       [](Poly& p) {
         p.add(12, 0, 0), p.add(14, 10, 60), p.add(15, 50, 100), p.add(14, 90, 60), p.add(13, 100, 0),
             p.add(13, 50, 0), p.add(13, 0, 0);
       }},
      {"two tops level (the sweep decides)", [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(200, 50, 300, 100); }},
      {"squares meeting at a corner", [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(100, 100, 200, 250); }},
      {"squares sharing an edge", [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(100, 0, 200, 250); }},
      {"squares crossing", [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(50, 50, 150, 170); }},
      {"a spike", [](Poly& p) { p.add(12, 0, 0), p.add(13, 0, 100), p.add(13, 100, 100), p.add(13, 100, 0),
                                 p.add(13, 200, 0), p.add(13, 100, 0), p.add(13, 0, 0); }},
      {"vertices a grid step apart",
       [](Poly& p) { p.rect(0, 0, 100, 100), p.rect(100.004f, 0, 200, 250); }},
      {"a piece without area", [](Poly& p) { p.rect(0, 0, 100, 100), p.add(12, 500, 500), p.add(13, 600, 500),
                                             p.add(13, 500, 500); }},
  };
  for (const Case& c : cases) {
    Poly p;
    c.build(p);
    expect_as_the_union(p.c, p.x, p.y, p.n, c.name);
  }
}

// Every glyph of four real fonts: the polygon Sarvil hands the visible
// outline, through lghl_ and through the sweep.
TEST(VisibleOutline, RealGlyphsAsTheUnion) {
  PolygonArrays poly;
  std::vector<std::int16_t> pdir(kPolyDirWords), pc(kCapacity);
  std::vector<float> px(kCapacity), py(kCapacity);
  std::vector<std::vector<float>> work(6, std::vector<float>(kCapacity));
  poly.dir = pdir.data(), poly.codes = pc.data(), poly.x = px.data(), poly.y = py.data();
  for (int k = 0; k < 6; ++k) poly.work[k] = work[k].data();
  int tried = 0;
  for (const char* font : {"lmr10", "DejaVuSans", "lmbx10", "lmri10"}) {
    const float s = font[0] == 'D' ? 15000.0f / 2048 : 15.0f;
    for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font))) {
      if (g.points.kinds.empty()) continue;
      Points p;
      for (size_t k = 0; k < g.points.kinds.size(); ++k) p.add(g.points.kinds[k], g.points.x[k], g.points.y[k]);
      std::vector<std::int16_t> dir(6002, 0);
      int st = 0;
      pack_and_sort_contours(p.kinds.data(), p.x.data(), p.y.data(), p.size(), dir.data(), 6002, st);
      if (st != 0) continue;
      for (int i = 0; i < p.size(); ++i) p.x[i] = round_half(p.x[i] * s), p.y[i] = round_half(p.y[i] * s);
      Source src{dir.data(), p.kinds.data(), p.x.data(), p.y.data(), p.size()};
      const int n = visible_outline_input(src, poly, st);
      if (st != 0) continue;
      expect_as_the_union(pc, px, py, n, std::string(font) + " " + g.name);
      ++tried;
    }
  }
  EXPECT_GT(tried, 8000);
}
