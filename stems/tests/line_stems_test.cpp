/*
 * Runs straight-edge stem detection on small hand-made outlines and checks the vertical and
 * horizontal lists that result. Segments are classified first, and only then collected, paired or
 * straightened; the classification counts are not handed on, so the later steps get its result
 * through the outline itself. The measuring-line test works on bare points. The width-fitting
 * tests skip detection and fill a two-entry list by hand, so that only the fitting decides their
 * outcome.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stems/classify.h"
#include "stems/line_stems.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Zones;

// With value_a at 150 a bar 100 wide gives edges only from its 500 high sides, since its 100 long
// ends stay below the limit. Tests that need shorter edges lower value_a themselves.
StemParams line_params() {
  StemParams p;
  p.straight_tolerance = 1.0;
  p.value_a = 150.0;
  p.overlap_factor = 10.0;
  p.x_grid_step = p.y_grid_step = 1.0;
  p.x_half_extent = 5000;
  p.y_limit = 3300;
  p.straight_x = {100, 10};
  p.straight_y = {100, 10};
  return p;
}

// Owns the four allocated lists for one test and releases them at its end, also when an ASSERT
// leaves the test early. The reference list is only initialised, so pairing starts without any
// reference widths.
struct Lists {
  Lists() {
    EXPECT_EQ(stem_list_alloc(v, 4), 0);
    EXPECT_EQ(stem_list_alloc(h, 4), 0);
    EXPECT_EQ(value_list_alloc(xv), 0);
    EXPECT_EQ(value_list_alloc(yv), 0);
    line_list_init(ref);
  }
  ~Lists() {
    stem_list_free(v);
    stem_list_free(h);
    value_list_free(xv);
    value_list_free(yv);
  }
  // Classification has to come before pairing. The call covers the whole outline: contours from 0
  // to the last one and points from 0 to the last one, both ends inclusive, hence the two
  // subtractions of 1.
  int16_t pair(Outline& o, const StemParams& p) {
    StemLineCounts n;
    stem_classify_lines(o.o, n, p);
    const int32_t last = o.o.points.count - 1;
    return stem_pair_straight_edges(o.o, p, xv, ref, yv, ref, v, h, 0, o.o.contours.contour_count - 1, 0, last);
  }
  StemList v, h;
  StemValueList xv, yv;
  StemLineList ref;
};

// A vertical bar 100 wide and 500 high (clockwise, as the analysis orients
// filled contours).
Outline::Contour bar(double x0, double w, double h) {
  return {{{13, x0, 0}, {13, x0, h}, {13, x0 + w, h}, {13, x0 + w, 0}}, -1, false};
}

TEST(LineStems, TwoVerticalEdgesOfTheExpectedWidthPair) {
  Outline o({bar(0, 100, 500)});
  Lists l;
  // This is a global that other tests change, so it is set here and not assumed.
  stem_option_word = 0;
  ASSERT_EQ(l.pair(o, line_params()), 0);
  ASSERT_EQ(l.v.count, 2);
  EXPECT_EQ(l.v.entries[0].position, 0);
  EXPECT_TRUE(l.v.entries[0].flags & ef::kPaired);
  EXPECT_TRUE(l.v.entries[1].flags & ef::kPaired);
  EXPECT_EQ(std::fabs(l.v.entries[1].fitted - l.v.entries[0].fitted), 100);
  EXPECT_EQ(l.h.count, 0);  // the horizontal sides are not longer than value A
}

TEST(LineStems, ACounterBetweenTheEdgesRejectsThePair) {
  Outline o({bar(0, 100, 500), {{{13, 40, 200}, {13, 60, 200}, {13, 60, 300}, {13, 40, 300}}, 1, true}});
  Lists l;
  StemParams p = line_params();
  // The counter's sides are 20 and 100 long. A limit of 10 lets them count as edges too, so the
  // check below looks for the entry at position 0 and does not rely on a fixed index.
  p.value_a = 10;
  ASSERT_EQ(l.pair(o, p), 0);
  for (int k = 0; k < l.v.count; ++k)
    if (l.v.entries[k].position == 0) EXPECT_FALSE(l.v.entries[k].flags & ef::kPaired);
}

TEST(LineStems, ShortEdgesAreEnoughOnlyWithFlag0x10) {
  Outline o({bar(0, 100, 60)});
  Lists l;
  StemParams p = line_params();
  p.value_a = 50;
  ASSERT_EQ(l.pair(o, p), 0);
  EXPECT_FALSE(l.v.entries[0].flags & ef::kPaired);  // 60 long, 100 wide
  // The second run gets a new outline and new lists, so no flags or entries of the first run can
  // influence it. The 60 long edges then exceed 0.2 * 100 = 20.
  Outline o2({bar(0, 100, 60)});
  Lists l2;
  p.flags = sp::kRounding;
  ASSERT_EQ(l2.pair(o2, p), 0);
  EXPECT_TRUE(l2.v.entries[0].flags & ef::kPaired);  // 0.2 of the width suffices
}

TEST(LineStems, StraightenUsesAZoneValueElseTheRoundedMean) {
  // The left side leans by 1 and the top by 3, both within the tolerance of 5 set below. Index 4
  // is the closing copy of point 0.
  Outline o({{{{13, 0, 0}, {13, 1, 500}, {13, 1000, 700}, {13, 0, 703}}, -1, false}});
  StemParams p = line_params();
  p.straight_tolerance = 5;
  Zones z({{700, zf::kTop}});
  p.y_zones = z.t;
  StemLineCounts n;
  stem_classify_lines(o.o, n, p);
  Lists l;
  collect_line_stems(o.o, l.v, l.h, p, 0, 0);
  ASSERT_EQ(l.v.count, 2);  // (0, 703)-(0, 0) and the closing segment (0, 0)-(1, 500)
  ASSERT_EQ(l.h.count, 1);
  straighten_line_stems(p, o.o, l.v, 1);
  EXPECT_EQ(o.o.points.x[1], 1);  // the mean 0.5 rounded, halves away from zero
  EXPECT_EQ(o.o.points.x[4], 1);
  EXPECT_EQ(o.o.points.x[0], 1);  // the first point follows the closing point
  // The edge runs from y 700 to y 703. Its rounded mean would be 702, but the top zone at 700 is
  // near enough and takes precedence, for both points and for the entry's position.
  straighten_line_stems(p, o.o, l.h, 0);
  EXPECT_EQ(o.o.points.y[2], 700);
  EXPECT_EQ(o.o.points.y[3], 700);
  EXPECT_EQ(l.h.entries[0].position, 700);
}

TEST(LineStems, AnExcludedCornerMakesAHorizontalEdgeOnlyAtASerifEnd) {
  Outline o({bar(0, 400, 500)});
  StemParams p = line_params();
  StemLineCounts n;
  stem_classify_lines(o.o, n, p);
  // Index 2 is the corner (400, 500), which the top edge shares with the side going down from it,
  // so one flag affects an edge in each list.
  o.o.points.flags[2] |= pf::kExcluded;  // (0, 500)-(400, 500): top edge
  Lists l;
  collect_line_stems(o.o, l.v, l.h, p, 0, 0);
  EXPECT_EQ(l.h.count, 1);
  EXPECT_EQ(l.v.count, 1);  // the left edge ends at the excluded corner too
  o.o.points.flags[2] |= pf::kSerifEnd;
  // Collecting again replaces the old entries. Appending would have given 3 horizontal and 2
  // vertical ones.
  collect_line_stems(o.o, l.v, l.h, p, 0, 0);
  EXPECT_EQ(l.h.count, 2);
  EXPECT_EQ(l.v.count, 1);
}

TEST(MeasuringLines, Mode10TestsOnlyTheSegment) {
  // A square 0..100; a measuring segment beside its left side.
  Outline o({{{{13, 0, 0}, {13, 0, 100}, {13, 100, 100}, {13, 100, 0}}}});
  const StemPointSet& pt = o.o.points;
  // The first segment passes through the side at x 0 and gives kStemNoResult; the second runs
  // above the square and ends before it, which gives 0. The range 0 to 4 includes the closing
  // point, so the last side is tested too.
  EXPECT_EQ(measuring_lines_cross_outline(-50, 50, 50, 50, 0, 4, pt, 1), kStemNoResult);
  EXPECT_EQ(measuring_lines_cross_outline(-50, 150, -10, 150, 0, 4, pt, 1), 0);
  // A ledge (x 0..12, y 50..100) that the segment passes but the vertical
  // line at its lower x meets: only mode 0 tests that line.
  Outline ledge({{{{13, 0, 50}, {13, 0, 100}, {13, 12, 100}, {13, 12, 50}}}});
  // At x 12 the segment is only at y 41.3, below the ledge's underside at 50, and it reaches y 50
  // at x 25, beyond the ledge.
  EXPECT_EQ(measuring_lines_cross_outline(10, 40, 40, 60, 0, 4, ledge.o.points, 10), 0);
  EXPECT_EQ(measuring_lines_cross_outline(10, 40, 40, 60, 0, 4, ledge.o.points, 0), kStemNoResult);
}

TEST(FitWidth, ZonesComeFirstForHorizontalStems) {
  Zones z({{0, zf::kBottom}, {700, zf::kTop}});
  StemParams p = line_params();
  p.y_grid_step = 10;
  p.y_zones = z.t;
  Outline o({bar(0, 100, 500)});
  StemList l;
  ASSERT_EQ(stem_list_alloc(l, 2), 0);
  l.count = 2;
  l.entries[0].position = 4;    // within one step of the baseline
  l.entries[1].position = 104;
  StemValueList values;
  ASSERT_EQ(value_list_alloc(values), 0);
  StemLineList ref{};
  // Position 4 snaps to the zone at 0, and the other edge is placed the width of 100 away from it.
  // No width is recorded.
  ASSERT_EQ(stem_pair_fit_width(ref, l, values, p, o.o, 10, 100, 3300, 0, 1, 0, 0), 0);
  EXPECT_EQ(l.entries[0].fitted, 0);
  EXPECT_EQ(l.entries[1].fitted, 100);
  EXPECT_EQ(values.count, 0);
  // Both edges in zones: nothing placed, nothing recorded.
  l.entries[1].position = 695;
  l.entries[0].fitted = l.entries[1].fitted = -1;
  p.flags = sp::kRecordWidths;
  // The width argument follows the new positions: 695 - 4 = 691. The -1 set above shows whether a
  // fitted position was written.
  ASSERT_EQ(stem_pair_fit_width(ref, l, values, p, o.o, 10, 691, 3300, 0, 1, 0, 0), 0);
  EXPECT_EQ(l.entries[0].fitted, -1);
  EXPECT_EQ(values.count, 0);
  stem_list_free(l);
  value_list_free(values);
}

TEST(FitWidth, SinglePairNeedsMoreThanOneStep) {
  StemParams p = line_params();
  p.x_grid_step = 10;
  p.straight_x = {10, 100};
  Outline o({bar(0, 100, 500)});
  StemList l;
  ASSERT_EQ(stem_list_alloc(l, 2), 0);
  l.count = 2;
  l.entries[0].position = 100;
  l.entries[1].position = 110;
  StemValueList values{};
  StemLineList ref{};
  // The edges are 10 apart, exactly one grid step, which is not enough for a pair. With 125 below
  // they are 2.5 steps apart.
  ASSERT_EQ(stem_fit_single_pair(l, o.o, values, ref, p, 1, 0), 0);
  EXPECT_FALSE(l.entries[0].flags & ef::kPaired);
  l.entries[1].position = 125;
  ASSERT_EQ(stem_fit_single_pair(l, o.o, values, ref, p, 1, 0), 0);
  EXPECT_TRUE(l.entries[1].flags & ef::kPaired);
  EXPECT_EQ(l.entries[1].fitted - l.entries[0].fitted, 30);  // 25 rounds to 3 steps
  stem_list_free(l);
}

}  // namespace
}  // namespace orl::stems
