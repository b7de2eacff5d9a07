/*
 * Checks the search for diagonal stems, which pairs long slanted segments that bound the same
 * stroke. A helper classifies the lines, fills the chords and runs the search as soon as it is
 * constructed, and the tests then read the resulting set. Contour flags therefore have to be set
 * on the outline before the helper is created.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stems/classify.h"
#include "stems/diagonal.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Work;

// A slanted bar as one clockwise outer contour: its two long sides run from
// (0, 0) to (1000, 3000) and from (1300, 3000) to (300, 0).
Outline::Contour bar(double dx) {
  return {{{13, dx + 0, 0}, {13, dx + 1000, 3000}, {13, dx + 1300, 3000}, {13, dx + 300, 0}}, -1, false};
}

struct Diagonals {
  explicit Diagonals(Outline& o) : w(o.o.points.count) {
    StemParams p;
    p.straight_tolerance = 1.0;
    StemLineCounts n;
    stem_classify_lines(o.o, n, p);
    test::fill_chords(o.o, w.pw);
    EXPECT_EQ(alloc_diagonal_stem_set(ds, o.o.points.count), 0);
    ds.min_segment_length = 250.0;
    ds.max_angle = 0.6;
    EXPECT_EQ(stem_find_diagonals(o.o, w.pw, ds), 0);
  }
  ~Diagonals() { free_diagonal_stem_set(ds); }
  Work w;
  DiagonalStemSet ds;
};

TEST(Diagonals, TheTwoSidesOfASlantedBarPairOnce) {
  Outline o({bar(0)});
  o.o.contours.contour_flags[0] = cf::kFilled | cf::kNegative;
  Diagonals d(o);
  ASSERT_EQ(d.ds.count, 1);
  EXPECT_EQ(d.ds.group_segment_counts[0], 2);
  // The later segment's points are matched to the nearer ends.
  EXPECT_EQ(d.ds.x1[0], 0);
  // The second side runs downwards, from (1300, 3000) to (300, 0), so its ends are swapped to put
  // 300 opposite 0 and 1300 opposite 1000.
  EXPECT_EQ(d.ds.x3[0], 300);
  EXPECT_EQ(d.ds.x2[0], 1000);
  EXPECT_EQ(d.ds.x4[0], 1300);
  EXPECT_EQ(o.o.points.linked[d.ds.edge1_start[0]], d.ds.edge2_start[0]);
  EXPECT_EQ(d.ds.edge_marks[0], 1);
  EXPECT_EQ(d.ds.edge_marks[1], 2);
}

TEST(Diagonals, SidesOfTwoOuterContoursNeverPair) {
  Outline o({bar(0), bar(2000)});
  for (int c = 0; c < 2; ++c) o.o.contours.contour_flags[c] = cf::kFilled | cf::kNegative;
  Diagonals d(o);
  EXPECT_EQ(d.ds.count, 2);  // each bar with itself only
}

TEST(Diagonals, AContourBetweenTheSidesDropsThePair) {
  // The sides are 1300 apart horizontally. At height 1200 they pass x = 400 and x = 1700, so the
  // small contour from 600 to 700 lies between them.
  Outline o({{{{13, 0, 0}, {13, 1000, 3000}, {13, 2300, 3000}, {13, 1300, 0}}, -1, false},
             {{{13, 600, 1200}, {13, 700, 1200}, {13, 700, 1400}, {13, 600, 1400}}, 1, true}});
  o.o.contours.contour_flags[0] = cf::kFilled | cf::kNegative;
  o.o.contours.contour_flags[1] = cf::kHole | cf::kPositive;
  Diagonals d(o);
  EXPECT_EQ(d.ds.count, 0);
}

TEST(Diagonals, ShortSegmentsAreIgnored) {
  // Slope and spacing are close to those of the bar that does pair, so the length below the
  // minimum of 250 is what rules these sides out.
  Outline o({{{{13, 0, 0}, {13, 80, 230}, {13, 380, 230}, {13, 300, 0}}, -1, false}});  // sides of 243.5
  o.o.contours.contour_flags[0] = cf::kFilled | cf::kNegative;
  Diagonals d(o);
  EXPECT_EQ(d.ds.count, 0);
}

}  // namespace
}  // namespace orl::stems
