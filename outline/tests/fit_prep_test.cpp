#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fit_test_support.h"
#include "outline/curve_prep.h"

namespace {

using namespace orl::outline;
using fit_test::ZkChar;

TEST(CurvePrep, MergeNearPointsByCodes) {
  struct Case {
    std::int16_t c1, c2;
    float dist;
    int points_after;
    std::int16_t code_after;
    float x_after;
    const char* rule;
  };
  // Two points of a longer contour at (1000, 0) and (1000 + dist, 0).
  const Case cases[] = {
      {15, 15, 0.5f, 3, 14, 1000.25f, "two tangent points make a curve point at the middle"},
      {14, 15, 0.5f, 3, 15, 1000.25f, "curve and tangent point make a tangent point"},
      {15, 14, 0.5f, 3, 15, 1000.25f, "tangent and curve point make a tangent point"},
      {14, 13, 0.5f, 3, 13, 1000.25f, "a following corner wins"},
      {13, 14, 0.5f, 3, 13, 1000.25f, "a corner keeps its code"},
      {13, 12, 0.5f, 4, 13, 1000.0f, "a contour start after a corner stays"},
      {14, 14, 1.0f, 3, 14, 1000.5f, "equal codes at exactly the tolerance still merge"},
      {12, 12, 1.0f, 4, 12, 1000.0f, "two starts at exactly the tolerance stay"},
      {14, 14, 0.9f, 3, 14, 1000.45f, "equal codes closer than the tolerance merge"},
      {13, 13, 2.0f, 4, 13, 1000.0f, "farther than the tolerance stays"},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> codes = {12, c.c1, c.c2, 13};
    std::vector<float> x = {0, 1000, 1000 + c.dist, 2000}, y = {0, 0, 0, 500};
    int n = 4;
    merge_near_points(n, codes.data(), x.data(), y.data(), 1.0f);
    EXPECT_EQ(n, c.points_after) << c.rule;
    EXPECT_EQ(codes[1], c.code_after) << c.rule;
    EXPECT_FLOAT_EQ(x[1], c.x_after) << c.rule;
  }
}

TEST(CurvePrep, MergeKeepsContoursClosed) {
  // The closing point of a contour merges into its predecessor and the
  // start follows; a start merged with its successor moves the closing point.
  std::vector<std::int16_t> codes = {12, 13, 13, 13, 13, 12, 15, 13, 13, 13};
  std::vector<float> x = {0, 100, 100, 0, 0, 500, 500.5f, 600, 600, 500};
  std::vector<float> y = {0, 0, 100, 0.5f, 0, 0, 0, 0, 100, 0};
  int n = 10;
  merge_near_points(n, codes.data(), x.data(), y.data(), 1.0f);
  ASSERT_EQ(n, 8);
  EXPECT_FLOAT_EQ(y[3], 0.25f);
  EXPECT_FLOAT_EQ(y[0], 0.25f) << "the start follows the merged closing point";
  EXPECT_EQ(codes[4], 12);
  EXPECT_FLOAT_EQ(x[4], 500.25f);
  EXPECT_FLOAT_EQ(x[7], 500.25f) << "the closing point follows the moved start";
  // A start followed by a corner within the tolerance stays.
  std::vector<std::int16_t> c2 = {12, 13, 13, 12};
  std::vector<float> x2 = {0, 0.4f, 100, 0}, y2 = {0, 0, 0, 0};
  int n2 = 4;
  merge_near_points(n2, c2.data(), x2.data(), y2.data(), 1.0f);
  EXPECT_EQ(n2, 4);
}

TEST(CurvePrep, RebuildDirectoryFromStarts) {
  std::vector<std::int16_t> codes = {14, 12, 13, 13, 12, 14, 14, 14};
  std::vector<std::int16_t> dir(20, 0);
  dir[6 * 1 - 2] = -1;  // orientation of contour 1 is kept
  ASSERT_EQ(rebuild_contour_directory(codes.data(), 8, dir.data(), 20), 0);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 14);
  EXPECT_EQ(dir[3], 5) << "data position 2s+1 of point 2";
  EXPECT_EQ(dir[4], -1);
  EXPECT_EQ(dir[7], 3);
  EXPECT_EQ(dir[9], 11);
  EXPECT_EQ(dir[13], 4);
  // A directory too small for the contours says so and holds those that fit.
  std::vector<std::int16_t> small(8, 0);
  EXPECT_EQ(rebuild_contour_directory(codes.data(), 8, small.data(), 8), 17);
  EXPECT_EQ(small[1], 8);
  // No contour start: the empty directory.
  std::vector<std::int16_t> none = {14, 14};
  EXPECT_EQ(rebuild_contour_directory(none.data(), 2, dir.data(), 20), 0);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 2);
}

TEST(CurvePrep, InsertPointsRefusesAFullArray) {
  std::vector<std::int16_t> codes = {12, 13, 0};
  std::vector<float> x = {0, 10, 0}, y = {0, 0, 0};
  int n = 2, status;
  std::int16_t c14 = 14;
  float px = 5, py = 5;
  insert_points(1, 1, n, 3, &c14, &px, &py, codes.data(), x.data(), y.data(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(n, 2);
  insert_points(1, 1, n, 4, &c14, &px, &py, codes.data(), x.data(), y.data(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(codes[1], 14);
  EXPECT_EQ(x[2], 10);
}

TEST(CurvePrep, CircleGetsItsExtremesAndStartsAtXZero) {
  // Six curve points placed off the axes: the preparation puts curve points
  // on the four extremes and shifts the character to x minimum 0.
  ZkChar c;
  fit_test::add_circle(c, 8000, 6000, 4000, 6, 0.4f);
  c.finish();
  c.header[8] = 9000;
  c.header[9] = 500;
  c.header[10] = 8000;
  c.header[11] = 500;
  c.header[12] = 4000;
  c.header[13] = 12000;
  c.header[14] = 2000;
  c.header[15] = 10000;
  float band = 30.0f;
  prepare_curve_runs(c.x.data(), c.y.data(), c.codes.data(), c.run_work(), c.header,
                     c.dir.data(), fit_test::kDirWords, fit_test::kCapacity, 2, c.n, band);
  EXPECT_EQ(static_cast<int>(c.header[7]), c.n);
  EXPECT_GT(c.n, 7);
  EXPECT_EQ(c.header[12], 0.0f);
  EXPECT_FLOAT_EQ(c.header[8], c.header[9] + c.header[10] + c.header[11]);
  float xmin = 1e9f;
  for (int i = 0; i < c.n; ++i) xmin = std::fmin(xmin, c.x[i]);
  EXPECT_EQ(xmin, 0.0f);
  // Every extreme of the circle has a point near it (the candidates come
  // from biarcs over spline tangents, a few units off the circle).
  const float ex[4][2] = {{8000, 6000}, {0, 6000}, {4000, 10000}, {4000, 2000}};
  for (const auto& e : ex) {
    float best = 1e9f;
    for (int i = 0; i < c.n; ++i) best = std::fmin(best, std::hypot(c.x[i] - e[0], c.y[i] - e[1]));
    EXPECT_LT(best, 40.0f) << "extreme at " << e[0] << "," << e[1];
  }
  EXPECT_EQ(c.codes[0], 12);
  EXPECT_EQ(c.x[c.n - 1], c.x[0]);
  EXPECT_EQ(c.y[c.n - 1], c.y[0]);
}

TEST(CurvePrep, SharpSpanGetsATurnPoint) {
  // Three curve points turning 180 degrees in two spans (corner ends): each
  // span turns 90 degrees, more than 0.71 radian, so junctions are inserted.
  ZkChar c;
  c.add(12, 0, 0);
  c.add(14, 1000, 1000);
  c.add(13, 0, 2000);
  c.close(13);
  c.finish();
  c.header[13] = 1000;
  c.header[15] = 2000;
  float band = 30.0f;
  int before = c.n;
  prepare_curve_runs(c.x.data(), c.y.data(), c.codes.data(), c.run_work(), c.header,
                     c.dir.data(), fit_test::kDirWords, fit_test::kCapacity, 2, c.n, band);
  EXPECT_GT(c.n, before);
  // Mode 1 computes candidates but places nothing beyond the turn points.
  ZkChar d;
  d.add(12, 0, 0);
  d.add(14, 1000, 1000);
  d.add(13, 0, 2000);
  d.close(13);
  d.finish();
  band = 30.0f;
  prepare_curve_runs(d.x.data(), d.y.data(), d.codes.data(), d.run_work(), d.header,
                     d.dir.data(), fit_test::kDirWords, fit_test::kCapacity, 1, d.n, band);
  EXPECT_LE(d.n, c.n);
}

}  // namespace

namespace {

TEST(CurvePrep, ExtremeAlreadyAtAnEndIsNotSoughtAgain) {
  struct Case {
    float t2x;
    int found;
    const char* rule;
  };
  // A quarter arc from (0, 0) heading along +x to (1000, 1000): the x
  // tangent crosses zero at the end point. Just across the axis (within
  // 0.0447) the end point is the extreme; clearly across, the extreme lies
  // inside the span.
  const Case cases[] = {
      {-0.02f, 0, "end tangent within the axis limit: the end is the extreme"},
      {-0.30f, 1, "end tangent clearly across: extreme inside the span"},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> codes = {12, 14};
    std::vector<float> x = {0, 1000}, y = {1000, 2000};
    float n2 = std::sqrt(1.0f - c.t2x * c.t2x);
    std::vector<float> tx = {1, c.t2x}, ty = {0.0f + 0.3f, n2};
    float l = std::hypot(tx[0], ty[0]);
    tx[0] /= l;
    ty[0] /= l;
    std::vector<float> cx = {0.70710678f, 0}, cy = {0.70710678f, 0};
    float px = 0, py = 0;
    int found = -1;
    orl::outline::find_span_extreme(codes.data(), x.data(), y.data(), tx.data(), ty.data(),
                                    cx.data(), cy.data(), 1, px, py, found);
    EXPECT_EQ(found, c.found) << c.rule;
  }
}

}  // namespace

namespace {

TEST(CurvePrep, PlaceExtremeMovesInsertsOrLeaves) {
  struct Case {
    std::int16_t code_i, code_j;
    float pos;  // percent along the span from (1000, 0) to (2000, 0)
    int mode;
    int changed, points_after;
    const char* rule;
  };
  const Case cases[] = {
      {14, 13, 20, 2, 1, 5, "near a curve point: that point moves"},
      {13, 13, 20, 2, 1, 6, "near a corner beyond 5 percent: inserted"},
      {13, 13, 3, 2, 0, 5, "near a corner within 5 percent: left"},
      {13, 13, 50, 2, 1, 6, "in the middle band: inserted"},
      {13, 14, 80, 2, 1, 5, "near a curve point at the end: that point moves"},
      {13, 13, 97, 2, 0, 5, "within 5 percent of an end corner: left"},
      {13, 13, 50, 1, 0, 5, "mode 1 places nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> codes = {12, c.code_i, c.code_j, 13, 13, 0};
    std::vector<float> x = {0, 1000, 2000, 2000, 0, 0}, y = {0, 0, 0, -1000, 0, 0};
    std::vector<std::int16_t> dir(20, 0);
    int n = 5;
    rebuild_contour_directory(codes.data(), n, dir.data(), 20);
    int e = 3, first = 1, last = 5;
    float band = 30.0f;
    const float px = 1000.0f + 10.0f * c.pos + 0.3f, py = 50.3f;
    int changed = place_extreme_point(codes.data(), x.data(), y.data(), px, py, 2, 7, n,
                                      dir.data(), 20, 1, e, 1, first, last, band, c.mode);
    EXPECT_EQ(changed, c.changed) << c.rule;
    EXPECT_EQ(n, c.points_after) << c.rule;
    if (c.points_after == 6) {
      EXPECT_EQ(codes[2], 14) << c.rule;
      EXPECT_FLOAT_EQ(x[2], px) << c.rule;
      EXPECT_EQ(e, 4) << c.rule << ": the run end follows";
      EXPECT_EQ(last, 6) << c.rule << ": the contour end follows";
    }
  }
  // A band above 50 is written back as 100 minus it.
  std::vector<std::int16_t> codes = {12, 13, 13, 13, 13, 0};
  std::vector<float> x = {0, 1000, 2000, 2000, 0, 0}, y = {0, 0, 0, -1000, 0, 0};
  std::vector<std::int16_t> dir(20, 0);
  int n = 5, e = 3, first = 1, last = 5;
  rebuild_contour_directory(codes.data(), n, dir.data(), 20);
  float band = 70.0f;
  place_extreme_point(codes.data(), x.data(), y.data(), 1500.3f, 50.3f, 2, 7, n, dir.data(),
                      20, 1, e, 1, first, last, band, 2);
  EXPECT_FLOAT_EQ(band, 30.0f);
}

}  // namespace
