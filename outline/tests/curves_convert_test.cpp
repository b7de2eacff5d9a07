// Rules of the curve conversion on small synthetic outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outline/curves_internal.h"
#include "outline/curves_t1.h"
#include "outline/curves_tt.h"

namespace {

using namespace orl::outline;

struct Outline {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<int32_t> ends;
  void add(int16_t c, float px, float py) {
    codes.push_back(c);
    x.push_back(px);
    y.push_back(py);
  }
  void end_contour() { ends.push_back(static_cast<int32_t>(codes.size()) - 1); }
};

struct Result {
  int32_t status = 0;
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<int32_t> source;
};

enum class Kind { tt, t1, zbtt };

Result convert(const Outline& o, Kind kind, float scale = 1.0f, float tol = 0.5f, int32_t mode = 2,
               int32_t capacity = -1) {
  const int32_t n = static_cast<int32_t>(o.codes.size());
  const int32_t nc = static_cast<int32_t>(o.ends.size());
  std::vector<float> w[6];
  for (auto& a : w) a.assign(std::max(n, 1), 0.0f);
  const int32_t cap = capacity >= 0 ? capacity : 10 * std::max(n, 1);
  Result r;
  r.codes.assign(std::max(cap, 1), 0);
  r.x.assign(std::max(cap, 1), 0.0f);
  r.y.assign(std::max(cap, 1), 0.0f);
  r.source.assign(std::max(cap, 1), 0);
  int32_t count = 0;
  int32_t m = mode;
  const int16_t* codes = o.codes.empty() ? nullptr : o.codes.data();
  if (kind == Kind::tt)
    r.status = convert_curves_tt(codes, o.x.data(), o.y.data(), n, nc, o.ends.data(), w[0].data(), w[1].data(),
                                 w[2].data(), w[3].data(), w[4].data(), w[5].data(), scale, tol, r.codes.data(),
                                 r.x.data(), r.y.data(), r.source.data(), count, cap, m);
  else if (kind == Kind::t1)
    r.status = convert_curves_t1(codes, o.x.data(), o.y.data(), n, nc, o.ends.data(), w[0].data(), w[1].data(),
                                 w[2].data(), w[3].data(), w[4].data(), w[5].data(), scale, tol, r.codes.data(),
                                 r.x.data(), r.y.data(), r.source.data(), count, cap, m);
  else
    r.status = convert_curves_zbtt(codes, o.x.data(), o.y.data(), n, nc, o.ends.data(), scale, tol,
                                   r.codes.data(), r.x.data(), r.y.data(), r.source.data(), count, cap, m);
  r.codes.resize(count);
  r.x.resize(count);
  r.y.resize(count);
  r.source.resize(count);
  return r;
}

// A closed square: corners and tangent points only.
Outline square_with_codes(int16_t c1, int16_t c2) {
  Outline o;
  o.add(12, 0, 0);
  o.add(c1, 100, 0);
  o.add(c2, 100, 100);
  o.add(13, 0, 100);
  o.add(13, 0, 0);
  o.end_contour();
  return o;
}

// Curve points on an arc of radius r about (cx, cy) from angle a0 to a1.
void add_arc(Outline& o, float cx, float cy, float r, double a0, double a1, int points, int16_t code = 14) {
  for (int i = 0; i < points; ++i) {
    double a = a0 + (a1 - a0) * i / (points - 1);
    o.add(code, static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
}

// Largest distance from the radius of a circle about (cx, cy) over the
// converted quadratic outline (on-curve points, and the curve at t = 1/2 of
// each quadratic piece, implied on-curve points included).
double quadratic_radius_error(const Result& r, float cx, float cy, float radius) {
  std::vector<std::pair<float, float>> on;
  double worst = 0.0;
  auto rad = [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - radius); };
  // Expand implied on-curve points, then evaluate each quadratic.
  struct P { float x, y; bool on; };
  std::vector<P> pts;
  for (size_t i = 0; i < r.codes.size(); ++i) {
    bool is_on = r.codes[i] != 14;
    if (!is_on && !pts.empty() && !pts.back().on)
      pts.push_back({(pts.back().x + r.x[i]) / 2, (pts.back().y + r.y[i]) / 2, true});
    pts.push_back({r.x[i], r.y[i], is_on});
  }
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pts[i].on) worst = std::max(worst, rad(pts[i].x, pts[i].y));
    if (!pts[i].on && i > 0 && i + 1 < pts.size())
      for (double t : {0.25, 0.5, 0.75}) {
        double u = 1 - t;
        double x = u * u * pts[i - 1].x + 2 * u * t * pts[i].x + t * t * pts[i + 1].x;
        double y = u * u * pts[i - 1].y + 2 * u * t * pts[i].y + t * t * pts[i + 1].y;
        worst = std::max(worst, rad(x, y));
      }
  }
  return worst;
}

TEST(CurvesConvert, EmptyAndSinglePointCharacters) {
  for (Kind k : {Kind::tt, Kind::t1, Kind::zbtt}) {
    Outline empty;
    Result r = convert(empty, k, 2.0f);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.codes.size(), 1u);  // one contour start at the origin
    EXPECT_EQ(r.codes[0], 12);
    EXPECT_EQ(r.x[0], 0.0f);
    EXPECT_EQ(r.y[0], 0.0f);
    EXPECT_EQ(r.source[0], 0);

    Outline one;
    one.add(13, 10, 20);
    one.end_contour();
    r = convert(one, k, 2.0f);
    ASSERT_EQ(r.codes.size(), 1u);  // copied with its code, scaled
    EXPECT_EQ(r.codes[0], 13);
    EXPECT_EQ(r.x[0], 20.0f);
    EXPECT_EQ(r.y[0], 40.0f);
  }
}

TEST(CurvesConvert, ShortContoursVanishAndPolygonsKeepTheirPoints) {
  for (Kind k : {Kind::tt, Kind::t1, Kind::zbtt}) {
    Outline o;
    o.add(12, 0, 0);  // a 3-point contour: no output
    o.add(13, 5, 0);
    o.add(13, 0, 0);
    o.end_contour();
    Outline sq = square_with_codes(15, 13);
    for (size_t i = 0; i < sq.codes.size(); ++i) o.add(sq.codes[i], sq.x[i] + 50, sq.y[i]);
    o.end_contour();
    Result r = convert(o, k, 1.0f);
    ASSERT_EQ(r.status, 0);
    // Codes 13 and 15 become 15; points and their source indices are kept.
    EXPECT_EQ(r.codes, (std::vector<int16_t>{12, 15, 15, 15, 15}));
    EXPECT_EQ(r.source, (std::vector<int32_t>{3, 4, 5, 6, 7}));
    EXPECT_EQ(r.x[1], 150.0f);
  }
}

TEST(CurvesConvert, TwoPointPieceWithoutBiarcIsAStraightLine) {
  // One curve point on the line between two corners: no biarc between the
  // tangents, so the pieces are straight and no control point appears.
  Outline o;
  o.add(12, 0, 0);
  o.add(13, 100, 0);
  o.add(14, 150, 0);
  o.add(13, 200, 0);
  o.add(13, 200, 100);
  o.add(13, 0, 0);
  o.end_contour();
  for (Kind k : {Kind::tt, Kind::t1}) {
    Result r = convert(o, k);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.codes, (std::vector<int16_t>{12, 15, 15, 15, 15, 15}));
    EXPECT_EQ(r.source, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  }
}

TEST(CurvesConvert, QuarterCircleKeepsItsEndsAndFitsWithinTolerance) {
  // Tangent point after a vertical line, a quarter circle of curve points,
  // and a tangent point before a horizontal line.
  Outline o;
  o.add(12, 0, -200);
  o.add(15, 0, 0);
  add_arc(o, 100, 0, 100, M_PI, M_PI / 2, 7);
  o.codes.erase(o.codes.begin() + 2);  // the arc's first point is the tangent point
  o.x.erase(o.x.begin() + 2);
  o.y.erase(o.y.begin() + 2);
  o.codes.back() = 15;
  o.add(13, 300, 100);
  o.add(13, 0, -200);
  o.end_contour();
  for (Kind k : {Kind::tt, Kind::t1}) {
    Result r = convert(o, k, 1.0f, 0.25f);
    ASSERT_EQ(r.status, 0);
    // The anchors are there with their source indices, control points in between.
    EXPECT_EQ(r.source.front(), 0);
    EXPECT_EQ(r.source.back(), static_cast<int32_t>(o.codes.size()) - 1);
    int controls = 0;
    for (size_t i = 0; i < r.codes.size(); ++i) {
      if (r.codes[i] == 14) {
        ++controls;
        EXPECT_EQ(r.source[i], -1);
      }
    }
    EXPECT_GE(controls, k == Kind::tt ? 1 : 2);
    EXPECT_LE(controls, k == Kind::tt ? 6 : 8);
    if (k == Kind::tt) {
      // The quadratic part stays on the circle within the tolerance.
      Result arc;
      for (size_t i = 1; i + 2 < r.codes.size(); ++i) {
        arc.codes.push_back(r.codes[i]);
        arc.x.push_back(r.x[i]);
        arc.y.push_back(r.y[i]);
      }
      EXPECT_LE(quadratic_radius_error(arc, 100, 0, 100), 0.25);
    }
  }
}

TEST(CurvesConvert, ClosedCurveContourUsesPeriodicTangentsAndSplitsAtExtrema) {
  // A circle made only of curve points, closing on its start.
  Outline o;
  add_arc(o, 0, 0, 300, 0.3, 0.3 + 2 * M_PI, 17);
  o.codes.front() = 12;
  o.x.back() = o.x.front();
  o.y.back() = o.y.front();
  o.end_contour();
  Result r = convert(o, Kind::tt, 1.0f, 0.5f);
  ASSERT_EQ(r.status, 0);
  EXPECT_LE(quadratic_radius_error(r, 0, 0, 300), 0.5);
  // The points at the extremes of x and y stay on-curve points: the chord
  // direction changes sign there.
  int extremes_kept = 0;
  for (size_t i = 0; i < r.codes.size(); ++i)
    if (r.codes[i] == 15 && r.source[i] >= 0 &&
        (std::fabs(std::fabs(r.x[i]) - 300) < 40 || std::fabs(std::fabs(r.y[i]) - 300) < 40))
      ++extremes_kept;
  EXPECT_GE(extremes_kept, 4);
}

TEST(CurvesConvert, OverlongPiecesAndFullOutputGiveStatus17) {
  // 120 curve points on a gentle arc: no extremum, no inflection, so one
  // piece of more than 511 sample segments.
  Outline o;
  o.add(12, -1000, 0);
  add_arc(o, 0, 0, 2000, 1.4, 0.1, 120);
  o.codes[1] = 13;
  o.codes.back() = 13;
  o.add(13, -1000, 0);
  o.end_contour();
  EXPECT_EQ(convert(o, Kind::tt).status, 17);
  EXPECT_EQ(convert(o, Kind::t1).status, 17);
  // Output capacity: the square needs 5 entries.
  Outline sq = square_with_codes(13, 13);
  EXPECT_EQ(convert(sq, Kind::tt, 1.0f, 0.5f, 2, 4).status, 17);
  EXPECT_EQ(convert(sq, Kind::tt, 1.0f, 0.5f, 2, 5).status, 0);
}

TEST(CurvesConvert, TangentConicFitOnParallelTangents) {
  using namespace orl::outline::curves;
  std::vector<Vec> pts{{0, 0}, {1, 1}, {2, 1.5f}, {3, 1}, {4, 0}};
  SampleView view{pts.data(), 4};
  // Same direction: a straight piece.
  ConicFit same = ratio_fit(view, Vec{1, 0}, Vec{1, 0}, false);
  EXPECT_EQ(same.w, 0.0);
  // Opposite directions: error 99 and weight 1, so the piece is split.
  ConicFit opposite = ratio_fit(view, Vec{1, 0}, Vec{-1, 0}, false);
  EXPECT_EQ(opposite.w, 1.0);
  EXPECT_EQ(opposite.error, 99.0);
}

TEST(CurvesConvert, Type1ToleranceOf555SelectsTheTangentFit) {
  Outline o;
  add_arc(o, 0, 0, 300, 0.3, 0.3 + 2 * M_PI, 17);
  o.codes.front() = 12;
  o.x.back() = o.x.front();
  o.y.back() = o.y.front();
  o.end_contour();
  Result free_fit = convert(o, Kind::t1, 1.0f, 555.0f, 1);
  Result tangent_fit = convert(o, Kind::t1, 1.0f, 555.0f, 0);
  ASSERT_EQ(free_fit.status, 0);
  EXPECT_EQ(free_fit.x, tangent_fit.x);
  EXPECT_EQ(free_fit.y, tangent_fit.y);
  EXPECT_EQ(free_fit.codes, tangent_fit.codes);
}

TEST(CurvesConvert, Type1CurveStraightOnTheGridBecomesALine) {
  // Curve points 0.01 units off a straight line: the cubic is straight once
  // rounded to whole output units.
  Outline o;
  o.add(12, 0, 0);
  o.add(13, 100, 0);
  o.add(14, 100.01f, 25);
  o.add(14, 100.01f, 50);
  o.add(14, 100.01f, 75);
  o.add(13, 100, 100);
  o.add(13, 0, 0);
  o.end_contour();
  Result r = convert(o, Kind::t1, 1.0f, 0.5f);
  ASSERT_EQ(r.status, 0);
  for (int16_t c : r.codes) EXPECT_NE(c, 14);
}

TEST(CurvesConvert, ZbCubicsBecomeQuadraticsAndSetMode2) {
  // A quarter circle as one cubic (k = 0.5523), closed by two lines.
  const float k = 0.55228475f * 1000;
  Outline o;
  o.add(12, 1000, 0);
  o.add(14, 1000, k);
  o.add(14, k, 1000);
  o.add(15, 0, 1000);
  o.add(13, 0, 0);
  o.add(13, 1000, 0);
  o.end_contour();
  const int32_t n = 6, nc = 1, cap = 60;
  std::vector<int16_t> oc(cap);
  std::vector<float> ox(cap), oy(cap);
  std::vector<int32_t> os(cap);
  int32_t count = 0, mode = 0;
  ASSERT_EQ(convert_curves_zbtt(o.codes.data(), o.x.data(), o.y.data(), n, nc, o.ends.data(), 1.0f, 0.5f,
                                oc.data(), ox.data(), oy.data(), os.data(), count, cap, mode),
            0);
  EXPECT_EQ(mode, 2);
  Result r;
  r.codes.assign(oc.begin(), oc.begin() + count);
  r.x.assign(ox.begin(), ox.begin() + count);
  r.y.assign(oy.begin(), oy.begin() + count);
  r.source.assign(os.begin(), os.begin() + count);
  EXPECT_EQ(r.source.front(), 0);
  // The cubic's end point keeps its source index; the curve stays on the circle.
  auto it = std::find(r.source.begin(), r.source.end(), 3);
  ASSERT_NE(it, r.source.end());
  Result arc;
  for (size_t i = 0; i <= static_cast<size_t>(it - r.source.begin()); ++i) {
    arc.codes.push_back(r.codes[i]);
    arc.x.push_back(r.x[i]);
    arc.y.push_back(r.y[i]);
  }
  EXPECT_LE(quadratic_radius_error(arc, 0, 0, 1000), 0.5 + 0.3);  // the cubic is 0.27 off the circle
}

TEST(CurvesConvert, ZbCubicFittedInHalvesOnlyWhereTheyFit) {
  // A looped cubic closed by a line, at 15000 units per body with the
  // export's tolerance of 25: its first fit strays and is fitted again in
  // halves, which need more room; with less room the first fit stands
  // rather than the character failing.
  Outline o;
  o.add(12, 156 * 15, 331 * 15);
  o.add(14, 211 * 15, 307 * 15);
  o.add(14, 377 * 15, 19 * 15);
  o.add(15, 323 * 15, 108 * 15);
  o.add(13, 156 * 15, 331 * 15);
  o.end_contour();
  const float scale = 1.0f / 15.0f, tol = 25.0f;
  const Result halves = convert(o, Kind::zbtt, scale, tol, 2, 1000);
  ASSERT_EQ(halves.status, 0);
  int32_t least = 1;
  while (least < static_cast<int32_t>(halves.codes.size()) && convert(o, Kind::zbtt, scale, tol, 2, least).status != 0)
    ++least;
  EXPECT_LT(least, static_cast<int32_t>(halves.codes.size()));
  const Result first = convert(o, Kind::zbtt, scale, tol, 2, least);
  EXPECT_EQ(first.status, 0);
  ASSERT_FALSE(first.source.empty());
  EXPECT_EQ(first.source.back(), 4) << "the contour closes at its start";
}

TEST(CurvesConvert, BentRunBetweenParallelTangentsIsNoLine) {
  // Curve points of an S between two horizontal lines: the end tangents
  // of the run are equal, its middle lies 25 units off the chord.
  Outline o;
  o.add(12, -100, 0);
  o.add(15, 0, 0);
  o.add(14, 150, -50);
  o.add(15, 300, -100);
  o.add(13, 400, -100);
  o.add(13, 400, -300);
  o.add(13, -100, -300);
  o.add(13, -100, 0);
  o.end_contour();
  for (Kind k : {Kind::tt, Kind::t1}) {
    const Result r = convert(o, k, 1.0f, 0.5f);
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(std::find(r.codes.begin(), r.codes.end(), 14), r.codes.end()) << "the S keeps its bend";
  }
}

TEST(CurvesConvert, CurvePointOnTheNextPointIsLeftOut) {
  // A run of curve points whose last one lies on the tangent point after
  // it (a labelling's curve point at the end of its cubic): the chord of no
  // length has no direction; the run converts as it does without the
  // doubled point, and the output still names the input points.
  auto outline = [](bool doubled) {
    Outline o;
    o.add(12, 600, 30);
    o.add(14, 640, 60);
    o.add(14, 680, 100);
    o.add(14, 710, 140);
    if (doubled) o.add(14, 762, 193);
    o.add(15, 762, 193);
    o.add(13, 889, 333);
    o.add(13, 889, 0);
    o.add(13, 600, 30);
    o.end_contour();
    return o;
  };
  for (Kind k : {Kind::tt, Kind::t1}) {
    const Result with = convert(outline(true), k, 1.0f, 0.5f), without = convert(outline(false), k, 1.0f, 0.5f);
    ASSERT_EQ(with.status, 0);
    ASSERT_EQ(without.status, 0);
    EXPECT_EQ(with.codes, without.codes);
    EXPECT_EQ(with.x, without.x);
    EXPECT_EQ(with.y, without.y);
    ASSERT_EQ(with.source.size(), without.source.size());
    for (std::size_t i = 0; i < with.source.size(); ++i)
      EXPECT_EQ(with.source[i], without.source[i] >= 4 ? without.source[i] + 1 : without.source[i]);
  }
}

}  // namespace
