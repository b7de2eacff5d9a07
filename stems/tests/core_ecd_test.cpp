// Diagonal stem width change: parameter checks and their texts, the moves of
// a slanted stem, and the run walks that must stop.
#include <gtest/gtest.h>

#include <cmath>

#include "stems/ecd.h"
#include "stems/stem_results.h"
#include "stems/tests/core_test_support.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

TEST(Ecd, ParameterChecks) {
  struct Row {
    int32_t mode;
    float factor;
    int16_t status;
    const char* rule;
  } rows[] = {
      {0, 1.005f, 10, "factor within 1 +- 0.01: nothing to do"},
      {2, 0.005f, 10, "change within +-0.01: nothing to do"},
      {0, 0.0f, 1008, "factor 0 is wrong"},
      {1, 15000.0f, 1008, "absolute width of an em is wrong"},
      {2, -15000.0f, 1008, "change of minus an em is wrong"},
      {0, 1.5f, 1, "a real factor"},
      {1, 1200.0f, 1, "a real width"},
      {3, -99999.0f, 1, "mode 3 is not checked"},
      {4, 1.0f, 10, "only the two low bits count"},
  };
  for (const Row& r : rows) EXPECT_EQ(ecd_check_params(r.mode, r.factor), r.status) << r.rule;
}

// A slanted bar as one clockwise contour: left edge 0-1 and right edge 2-3,
// joined by horizontal segments at y 0 and 4000.
struct Bar {
  Bar()
      : o({{{{13, 0, 0}, {13, 2000, 4000}, {13, 3000, 4000}, {13, 1000, 0}}, -1, false}}) {
    o.o.contours.nesting[0] = 0;
    o.o.point_count = o.o.points.count;
    EXPECT_EQ(alloc_stem_result_set(r, o.o.points.count), 0);
  }
  ~Bar() { free_stem_result_set(r); }
  void stem(int kind, int a, int b, int c, int d) {
    int i = r.counts[kResStems]++;
    ++r.counts[kind == 5 ? kResDiagonal : kResKind11];
    r.kind[i] = kind, r.p1[i] = a, r.p2[i] = b, r.p3[i] = c, r.p4[i] = d;
    r.value[i] = 894.4;
  }
  // Distance between the lines through points 0-1 and 2-3.
  double width() const {
    const double* x = o.o.points.x;
    const double* y = o.o.points.y;
    double dx = x[1] - x[0], dy = y[1] - y[0], l = std::hypot(dx, dy);
    return std::fabs((dx * (y[3] - y[0]) - dy * (x[3] - x[0])) / l);
  }
  test::Outline o;
  StemResultSet r;
};

TEST(Ecd, AbsoluteWidthMovesBothEdgesAlongTheirNeighbours) {
  Bar b;
  b.stem(5, 0, 1, 3, 2);
  EXPECT_NEAR(b.width(), 894.43, 0.01);
  int32_t result = -1;
  test::StdoutCapture cap;
  ecd_diagonal_stems(1, 1200.0f, b.o.o, b.r, result);
  EXPECT_EQ(cap.text(), "");
  EXPECT_EQ(result, 0);
  EXPECT_NEAR(b.width(), 1200.0, 0.05);
  const StemPointSet& p = b.o.o.points;
  // The ends slid along the horizontal segments, and the contour stays closed.
  EXPECT_NEAR(p.y[0], 0.0, 1e-9);
  EXPECT_NEAR(p.y[1], 4000.0, 1e-9);
  EXPECT_NEAR(p.y[2], 4000.0, 1e-9);
  EXPECT_NEAR(p.y[3], 0.0, 1e-9);
  EXPECT_EQ(p.x[0], p.x[4]);
  EXPECT_EQ(p.y[0], p.y[4]);
}

TEST(Ecd, NothingToDoLeavesTheOutline) {
  Bar b;
  b.stem(5, 0, 1, 3, 2);
  int32_t result = -1;
  ecd_diagonal_stems(0, 1.005f, b.o.o, b.r, result);
  EXPECT_EQ(result, 0);
  EXPECT_NEAR(b.width(), 894.43, 0.01);
}

TEST(Ecd, ErrorTextsArePaddedSingleLines) {
  Bar b;
  b.stem(5, 0, 1, 3, 2);
  int32_t result = -1;
  {
    test::StdoutCapture cap;
    ecd_diagonal_stems(0, 0.0f, b.o.o, b.r, result);
    std::string want = " Wrong data in diagonalstem-administration ";
    want.resize(79, ' ');
    EXPECT_EQ(cap.text(), want + "\n");
    EXPECT_EQ(result, 2);
  }
  Bar none;  // no stem of kind 5 or 11
  test::StdoutCapture cap;
  ecd_diagonal_stems(0, 1.5f, none.o.o, none.r, result);
  std::string want = " There are no diagonal stems in the current character ";
  want.resize(78, ' ');
  EXPECT_EQ(cap.text(), want + "\n");
  EXPECT_EQ(result, 2);
  EXPECT_STREQ(ecd_message_text(0), " ecd error: %4u ");
}

TEST(Ecd, CurveRunsWithoutEndOrExtentLeaveFiniteCoordinates) {
  // A square of curve points: no point is a strict extremum, so the walk
  // along the curve run after the line never meets another code; and the
  // points beside the line have the line end's x, a zero extent.
  test::Outline o({{{{14, 0, 0}, {14, 0, 1000}, {14, 0, 2000}, {14, 1000, 2000}, {14, 2000, 2000},
                     {14, 2000, 1000}, {14, 2000, 0}, {14, 1000, 0}},
                    -1,
                    false}});
  o.o.contours.nesting[0] = 0;
  o.o.point_count = o.o.points.count;
  StemResultSet r;
  ASSERT_EQ(alloc_stem_result_set(r, o.o.points.count), 0);
  r.counts[kResStems] = r.counts[kResKind11] = 1;
  r.kind[0] = 11, r.p1[0] = 1, r.p2[0] = 2, r.p3[0] = 6, r.p4[0] = 5;
  r.value[0] = 2000;
  int32_t result = -1;
  test::StdoutCapture cap;
  ecd_diagonal_stems(2, 200.0f, o.o, r, result);
  cap.text();
  EXPECT_EQ(result, 0);
  for (int k = 0; k < o.o.points.count; ++k) {
    EXPECT_TRUE(std::isfinite(o.o.points.x[k])) << k;
    EXPECT_TRUE(std::isfinite(o.o.points.y[k])) << k;
  }
  free_stem_result_set(r);
}

}  // namespace
}  // namespace orl::stems
