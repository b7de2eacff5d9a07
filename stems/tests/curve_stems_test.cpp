/*
 * Checks how curve extrema are paired into stems, both with each other and with straight edges.
 * Most tests build a small outline, classify it and run the pairing over a range of contours and
 * points, then read the flags and links in the edge lists. Others fill in point flags and entries
 * by hand to isolate a single rule. For mixed stems the straight and the curve edges are paired
 * first, each in their own lists, and then joined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/classify.h"
#include "stems/curve_stems.h"
#include "stems/line_stems.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;

// Eight curve points on an ellipse, with points at the four extrema.
Outline::Contour ellipse(double cx, double cy, double rx, double ry, bool ccw, bool hole) {
  // Steps of 45 degrees put the x extrema at k = 0 and 4 and the y extrema at k = 2 and 6. With
  // the closing point a contour takes nine entries, so a single ellipse ends at index 8 and a pair
  // of them at 17.
  Outline::Contour c;
  for (int k = 0; k < 8; ++k) {
    double a = (ccw ? 1 : -1) * (M_PI / 4 * k);
    c.pts.push_back({14, cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  c.orientation = ccw ? 1 : -1;
  c.hole = hole;
  return c;
}

// Settings shared by the tests. The grid step of 1 leaves whole coordinates where they are, so
// expected widths can be read straight from the outlines.
StemParams params() {
  StemParams p;
  p.straight_tolerance = 1.0;
  p.value_a = 150;
  p.overlap_factor = 10;
  p.x_grid_step = p.y_grid_step = 1;
  p.x_half_extent = 5000;
  p.y_limit = 3300;
  p.curved_x = p.curved_y = {100, 20};
  p.mixed_x = p.mixed_y = {100, 20};
  p.straight_x = p.straight_y = {100, 20};
  return p;
}

TEST(CurveStems, ARoundDotGetsNoCurvedStems) {
  Outline o({ellipse(1000, 1000, 100, 103, true, false)});
  StemParams p = params();
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, 2), 0);
  ASSERT_EQ(stem_list_alloc(yl, 2), 0);
  stem_option_word = 0;
  ASSERT_EQ(stem_pair_curve_edges(o.o, xl, yl, p, 0, 0, 0, 8), 0);
  EXPECT_EQ(xl.count, 2);
  // An ordinary extremum without a partner still becomes a master and paired edge of its own, as
  // the zone test below shows; the edges of a dot get neither flag.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(xl.entries[k].flags & (ef::kPaired | ef::kMaster), 0);
  stem_list_free(xl);
  stem_list_free(yl);
}

TEST(CurveStems, TwoConvexMinimaOfSeparateContoursNeverPair) {
  // The x minima lie at 700 and 800, and the maxima at 1300 and 1400. Both distances are exactly
  // the 100 set in curved_x, so the width cannot be what prevents a pair.
  Outline o({ellipse(1000, 1000, 300, 300, true, false), ellipse(1100, 2000, 300, 300, true, false)});
  StemParams p = params();
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, 4), 0);
  ASSERT_EQ(stem_list_alloc(yl, 4), 0);
  ASSERT_EQ(stem_pair_curve_edges(o.o, xl, yl, p, 0, 1, 0, 17), 0);
  for (int k = 0; k < xl.count; ++k) EXPECT_FALSE(xl.entries[k].flags & ef::kHasPartners);
  stem_list_free(xl);
  stem_list_free(yl);
}

// A b-like shape: a filled rectangle whose counter is a round hole; the
// straight left side and the counter's concave x minimum make one stem.
TEST(MixedStems, TheStemOfABIsAStraightAndACurvedEdge) {
  Outline o({{{{13, 0, 0}, {13, 0, 1000}, {13, 900, 1000}, {13, 900, 0}}, -1, false},
             ellipse(350, 500, 250, 250, true, true)});
  StemParams p = params();
  StemLineCounts n;
  stem_classify_curves(o.o, p, n);
  stem_classify_lines(o.o, n, p);
  StemList v, h, xl, yl;
  // Four entries give the vertical list room for its two straight edges and both x extrema of the
  // counter.
  for (StemList* l : {&v, &h, &xl, &yl}) ASSERT_EQ(stem_list_alloc(*l, 4), 0);
  StemValueList values;
  ASSERT_EQ(value_list_alloc(values), 0);
  StemLineList ref{};
  stem_option_word = 0;
  const int32_t last = o.o.points.count - 1;
  ASSERT_EQ(stem_pair_straight_edges(o.o, p, values, ref, values, ref, v, h, 0, 1, 0, last), 0);
  ASSERT_EQ(stem_pair_curve_edges(o.o, xl, yl, p, 0, 1, 0, last), 0);
  ASSERT_EQ(v.count, 2);
  // The join needs both lists already paired. The counter's x minimum at 100 is 100 from the left
  // side and fits; its maximum at 600 is 300 from the right side at 900 and is not inserted.
  ASSERT_EQ(stem_join_curve_edges(v, xl, o.o, p, 1, 0, last, 1, ref, values), 0);
  ASSERT_EQ(v.count, 3);  // the counter's x minimum was inserted
  int inserted = -1;
  for (int k = 0; k < v.count; ++k)
    if (v.entries[k].flags & ef::kSerifEdge) inserted = k;
  // The list stays ordered by position, so the edge at 100 lands between those at 0 and 900.
  ASSERT_EQ(inserted, 1);
  EXPECT_EQ(v.entries[1].position, 100);
  EXPECT_TRUE(v.entries[0].flags & ef::kMatched);
  EXPECT_EQ(std::fabs(v.entries[1].fitted - v.entries[0].fitted), 100);
  stem_list_free(v);
  stem_list_free(h);
  stem_list_free(xl);
  stem_list_free(yl);
  value_list_free(values);
}

TEST(MixedStems, ACurveExtremumAtTheEndOfTheStraightEdgeDoesNotPair) {
  StemEntry c, s;
  c.position = 100;
  // The curve touches height 1000, exactly where the straight edge from 0 to 1000 ends. At 999 it
  // lies inside the edge and the pair is accepted with width 100.
  c.extent = {1000, 1000};
  c.flags = ef::kInkMinusX;
  s.position = 0;
  s.extent = {0, 1000};
  s.flags = ef::kInkPlusX;
  StemParams p = params();
  Outline o({{{{13, 0, 0}, {13, 0, 1000}, {13, 900, 1000}}}});
  double w;
  EXPECT_EQ(mixed_pair_test(c, s, p, 1, w, o.o.points, 0, 3), kStemNoResult);
  c.extent = {999, 999};
  c.first_point = 2;
  EXPECT_EQ(mixed_pair_test(c, s, p, 1, w, o.o.points, 0, 3), 0);
  EXPECT_EQ(w, 100);
  // Height and position stay as in the accepted case, so the refusal comes from the ink side
  // alone. A stem needs ink between its edges: plus x from the edge at 0, minus x from the one at
  // 100.
  c.flags = ef::kInkPlusX;  // its ink faces away from the straight edge
  EXPECT_EQ(mixed_pair_test(c, s, p, 1, w, o.o.points, 0, 3), kStemNoResult);
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

TEST(CurveStems, AnUnpairedYExtremumIsTiedToAZoneWithin375Units) {
  // The two gaps lie on either side of the limit of 375, with the extremum at 630 or 620 below the
  // top zone at 1000.
  for (double gap : {370.0, 380.0}) {
    SCOPED_TRACE(gap);
    test::Outline o({{{{13, 0, 0}, {14, 500, 1000 - gap}, {13, 1000, 0}}}});
    o.o.points.flags[1] |= pf::kYMax | pf::kConvex;
    test::Zones z({{0, zf::kBottom}, {1000, zf::kTop}});
    StemParams p = params();
    p.y_zones = z.t;
    StemList yl;
    ASSERT_EQ(stem_list_alloc(yl, 1), 0);
    yl.count = 1;
    yl.entries[0].position = 1000 - gap;
    yl.entries[0].first_point = 1;
    // The argument after the parameters selects the direction: 0 for y edges, 1 for x edges.
    ASSERT_EQ(curve_pair_edges(o.o.points, o.o.contours, yl, p, 0, 0, 3), 0);
    // The entry ends up the same for both gaps; only the zone flag on the point differs.
    EXPECT_EQ(yl.entries[0].flags, ef::kMaster | ef::kPaired);  // a stem edge of its own
    EXPECT_EQ((o.flags(1) & pf::kZoneTied) != 0, gap < 375);
    stem_list_free(yl);
  }
}

TEST(CurveStems, OfTwoCandidatePartnersTheNarrowerIsLinked) {
  // A convex x minimum at 0 and two concave x minima at 60 and 80 on
  // separate holes (the closer-lower rule does not apply: both lie at the
  // same height).
  test::Outline o({{{{13, 0, 0}, {14, 0, 500}, {13, 0, 1000}}},
                   {{{13, 60, 400}, {14, 60, 500}, {13, 60, 600}}, 1, true},
                   {{{13, 80, 400}, {14, 80, 500}, {13, 80, 600}}, 1, true}});
  o.o.points.flags[1] |= pf::kXMin | pf::kConvex;
  o.o.points.flags[5] |= pf::kXMin | pf::kConcave;
  o.o.points.flags[9] |= pf::kXMin | pf::kConcave;
  StemParams p = params();
  // The widths 60 and 80 are both 10 away from 70, so closeness to that value cannot decide and
  // the narrower one must win.
  p.curved_x = {70, 20};
  StemList xl;
  ASSERT_EQ(stem_list_alloc(xl, 3), 0);
  xl.count = 3;
  // Each contour takes four points including its closing point, which puts the curve points at 1,
  // 5 and 9.
  const int32_t pts[3] = {1, 5, 9};
  for (int k = 0; k < 3; ++k) {
    xl.entries[k].position = o.o.points.x[pts[k]];
    xl.entries[k].first_point = pts[k];
    xl.entries[k].extent = {500, 500};
  }
  stem_option_word = 0;
  ASSERT_EQ(curve_pair_edges(o.o.points, o.o.contours, xl, p, 1, 0, 11), 0);
  ASSERT_EQ(xl.entries[0].partner_count, 1);
  EXPECT_EQ(xl.entries[0].partners[0], 1);
  // The link is kept on both sides: entry 0 lists entry 1 as its partner, and entry 1 names entry
  // 0 as its master.
  EXPECT_EQ(xl.entries[1].master, 0);
  stem_list_free(xl);
}

}  // namespace
}  // namespace orl::stems
