// Hint analysis: point numbering, marks, edge candidates, stem list order
// and the collectors, on small hand-written characters.
#include <gtest/gtest.h>

#include "truetype/hinting/hint_analysis.h"
#include "truetype/hinting/tests/hint_fixture.h"

namespace orl::truetype {
namespace {

using testing::hint;
using testing::make_char;
using testing::plain_cv;

// Rectangle 0..500 x 0..100 (points 0..3, closing 4).
ZiChar bar() { return make_char({{{0, 0}, {500, 0}, {500, 100}, {0, 100}}}); }

// Drops the low four bits, which hold the point code (13 or 14 in these tests), so 0 means that no
// mark is set.
std::uint16_t marks(const ZiChar& c, int i) { return static_cast<std::uint16_t>(c.points.code[static_cast<std::size_t>(i)]) & 0xFFF0; }

TEST(PointNumbers, ClosingPointsLeftOut) {
  // Contours 0..4 (closing 4) and 5..8 (closing 8).
  ZiChar c = make_char({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{20, 0}, {30, 0}, {25, 10}}});
  // Indexes 4 and 8 are closing points and take the number of their contour's first point, 0 and
  // 4. Index 5 becomes 4 because one closing point lies before it.
  const int tt[] = {0, 1, 2, 3, 0, 4, 5, 6, 4};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(tt_point_number(c, i), tt[i]) << "index " << i;
  const int back[] = {0, 1, 2, 3, 5, 6, 7};
  for (int t = 0; t < 7; ++t) EXPECT_EQ(zi_point_index(c, t), back[t]) << "number " << t;
  zi_char_free(c);
}

TEST(Marks, SmoothnessCornersAndBoundaries) {
  // 0 (0,0) start; 1 (250,0) on the bottom line; 2 (500,0); 3 (600,100) on
  // the diagonal to 4 (700,200); 5 (350,300) off-curve; 6 (0,200) closing at 7.
  ZiChar c = make_char({{{0, 0}, {250, 0}, {500, 0}, {600, 100}, {700, 200}, {350, 300, 14}, {0, 200}}});
  mark_hint_points(c);
  struct Row { int index; bool smooth; const char* rule; } rows[] = {
      {1, false, "straight continuation of a horizontal line is a corner"},
      {3, true, "a point on the chord of its neighbours is smooth"},
      {5, true, "an off-curve point is smooth"},
      {0, false, "the first point takes the closing point's measure (corner)"},
      {7, false, "closing point synchronised with the first"},
  };
  for (const auto& r : rows) EXPECT_EQ((marks(c, r.index) & Smooth) != 0, r.smooth) << r.rule;
  EXPECT_TRUE(marks(c, 2) & BeforeSmooth) << "point before the smooth 3";
  // Point 4 lies between the smooth points 3 and 5, so the one corner carries both boundary marks.
  EXPECT_TRUE(marks(c, 4) & AfterSmooth) << "corner after the smooth 3";
  EXPECT_TRUE(marks(c, 4) & BeforeSmooth) << "corner before the smooth 5";
  EXPECT_TRUE(marks(c, 6) & AfterSmooth) << "corner after the off-curve 5";
  clear_hint_marks(c);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(marks(c, i), 0) << i;
  zi_char_free(c);
}

TEST(Marks, HintBitsSerifRunsAndShortContours) {
  // The first contour has points 0 to 5 and closing point 6, so the second one starts at index 7.
  ZiChar c = make_char({{{0, 0}, {100, 0}, {100, 20}, {60, 40}, {40, 40}, {0, 20}}, {{300, 0}, {320, 0}}});
  hint(c, HORIZSERIF, {1, 4, 0, 0});   // first 1, second 4: run 1..4
  hint(c, VERTCURVEXTR, {8});          // a point of the short contour
  hint(c, RELHORCURVE, {2, 0, 0});
  hint(c, RELCURVFOGL, {3, 1});
  hint(c, HORPEAK, {99});              // outside the outline: skipped
  mark_hint_points(c);
  EXPECT_TRUE(marks(c, 1) & SerifFirst);
  EXPECT_TRUE(marks(c, 4) & SerifSecond);
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(marks(c, i) & InSerif) << "run includes both ends, " << i;
  EXPECT_FALSE(marks(c, 5) & InSerif);
  EXPECT_FALSE(marks(c, 0) & InSerif);
  // A RELHORCURVE entry marks its first point twice, as a y extremum and as a curve stem point, so
  // the mask checks both bits at once.
  EXPECT_EQ(marks(c, 2) & (YExtremum | CurveStemPoint), YExtremum | CurveStemPoint);
  EXPECT_TRUE(marks(c, 3) & CurveZonePoint);
  // The contour 7..9 (two points plus closing) gets its hint bit but no
  // smoothness or boundary marks.
  EXPECT_EQ(marks(c, 8), XExtremum);
  EXPECT_EQ(marks(c, 7), 0);
  EXPECT_EQ(marks(c, 9), 0);
  zi_char_free(c);
}

TEST(Candidates, ExclusionsByDirection) {
  ZiChar c = make_char({{{0, 0}, {100, 0}, {100, 100}, {50, 150, 14}, {0, 100}}});
  // Direction 1 is y and 0 is x. Each row gives point 1 at (100, 0) the marks in bits and asks
  // whether it may lie on an edge at its own coordinate, so only the marks can cause a refusal.
  struct Row { std::uint16_t bits; int dir; int expected; const char* rule; } rows[] = {
      {0, 1, 1, "plain corner"},
      {Smooth, 1, 0, "smooth without the extremum of the direction"},
      {Smooth | YExtremum, 1, 1, "smooth y extremum"},
      {Smooth | YExtremum | CurveStemPoint, 1, 0, "curve stem point"},
      {Smooth | XExtremum, 1, 0, "x extremum in y"},
      {SerifSecond, 1, 0, "serif second in y"},
      {SerifSecond, 0, 1, "serif second in x"},
      {SerifFirst, 0, 0, "serif first in x"},
      {InSerif | SerifFirst, 1, 1, "serif first inside its run in y"},
      {InSerif, 1, 0, "inside a serif in y"},
      {VertPeakPoint, 1, 0, "vertical peak in y"},
      {HorPeakPoint, 0, 0, "horizontal peak in x"},
  };
  for (const auto& r : rows) {
    c.points.code[1] = static_cast<std::int16_t>(13 | r.bits);
    EXPECT_EQ(is_edge_candidate(c, r.dir, 1, r.dir == 1 ? 0.f : 100.f), r.expected) << r.rule;
  }
  c.points.code[1] = 13;
  EXPECT_EQ(is_edge_candidate(c, 1, 1, 1.f), 0) << "other coordinate";
  // Point 3 does lie at y 150, so the refusal comes from its code 14 without an extremum mark.
  EXPECT_EQ(is_edge_candidate(c, 1, 3, 150.f), 0) << "unmarked off-curve point";
  zi_char_free(c);
}

// entry_size counts bytes, hence the division by 2 for 16-bit values. Stops at count, so spare
// capacity is not compared.
std::vector<std::vector<std::int16_t>> entries(const ZiHintList& l) {
  std::vector<std::vector<std::int16_t>> out;
  const int w = l.entry_size / 2;
  for (int e = 0; e < l.count; ++e)
    out.emplace_back(l.entries.begin() + e * w, l.entries.begin() + (e + 1) * w);
  return out;
}

// An entry is a point, its reference point and a stem index; sorting puts the entry that places a
// reference before those that use it. In the cycle case nothing places 9, so {8, 9} is ready at
// once; {2, 1} is then released to break the loop, and {1, 2} follows.
TEST(SortStemList, DependencyOrderStableAndCycles) {
  using E = std::vector<std::vector<std::int16_t>>;
  struct Case { const char* rule; E in, out; } cases[] = {
      {"a reference moved later comes first", {{5, 3, 0}, {3, 1, 0}}, {{3, 1, 0}, {5, 3, 0}}},
      {"a chain of three", {{7, 5, 0}, {5, 3, 1}, {3, 1, 2}}, {{3, 1, 2}, {5, 3, 1}, {7, 5, 0}}},
      {"unrelated entries keep their order", {{9, 8, 0}, {4, 2, 0}, {6, 4, 0}}, {{9, 8, 0}, {4, 2, 0}, {6, 4, 0}}},
      {"ready entries go first; a cycle is then broken at its first entry",
       {{2, 1, 0}, {1, 2, 0}, {8, 9, 0}}, {{8, 9, 0}, {2, 1, 0}, {1, 2, 0}}},
  };
  for (const auto& c : cases) {
    auto h = zi_hints_new();
    ZiHintList& l = (*h)[RELHORIZLINE - 1];
    for (const auto& e : c.in) zi_hint_append(l, e.data());
    EXPECT_EQ(sort_stem_list(l), 0) << c.rule;
    EXPECT_EQ(entries(l), c.out) << c.rule;
  }
  auto h = zi_hints_new();
  // Both lists are empty, so the 1 comes from which list it is: a serif list is refused, while an
  // empty stem list counts as success.
  EXPECT_EQ(sort_stem_list((*h)[HORIZSERIF - 1]), 1);
  EXPECT_EQ(sort_stem_list((*h)[RELVERTCURVE - 1]), 0);
}

TEST(Collectors, BarEdgesAndFreePoints) {
  ZiChar c = bar();
  hint(c, ABSHORIZLINE, {0});
  // Point 3 at y 100 refers to point 0 at y 0, so the two horizontal sides become edge 1 and edge
  // 0.
  hint(c, RELHORIZLINE, {3, 0, 0});
  auto cv = plain_cv({{0, 2}, {700, 0}}, {{100, 0}});
  mark_hint_points(c);
  HintAnalysis y;
  // The collectors build on each other through y: anchored edges must be there before linked ones
  // look up their reference, and the point collectors come last because they work on what the
  // edges leave over.
  EXPECT_EQ(collect_zone_edges(c, 1, cv, y), 0);
  ASSERT_EQ(collect_anchored_edges(c, 1, y), 2);
  EXPECT_EQ(y.anchored[0].point, 0);
  EXPECT_EQ(y.anchored[1].point, 1);
  ASSERT_EQ(collect_linked_edges(c, 1, cv, y), 2);
  for (const auto& e : y.linked) {
    EXPECT_EQ(e.edge, 1);
    EXPECT_EQ(e.ref, 0);
    EXPECT_EQ(e.cvt, 2) << "stem 0 after two heights";
    EXPECT_EQ(e.round, 0);
  }
  EXPECT_EQ(collect_points_below(c, 1, cv, y), 0);
  EXPECT_EQ(collect_points_above(c, 1, cv, y), 0);
  EXPECT_EQ(collect_points_between(c, 1, cv, y), 0);
  EXPECT_EQ(collect_free_points(c, 1, cv, y), 0) << "edges exist: no free points";
  // A fresh analysis for x, where the bar has no hints; the closing point 4 is not counted among
  // the four.
  HintAnalysis x;
  ASSERT_EQ(collect_free_points(c, 0, cv, x), 4) << "no edge in x: every significant point";
  EXPECT_EQ(x.free_points[3].point, 3);
  zi_char_free(c);
}

TEST(Collectors, PointOnTwoEdgesStaysInTheFirst) {
  ZiChar c = bar();
  hint(c, ABSHORIZLINE, {0});
  hint(c, ABSHORIZLINE, {1});   // the same line again
  auto cv = plain_cv({}, {});
  mark_hint_points(c);
  HintAnalysis y;
  ASSERT_EQ(collect_anchored_edges(c, 1, y), 2);
  EXPECT_EQ(y.anchored[0].edge, 0);
  EXPECT_EQ(y.anchored[1].edge, 0);
  EXPECT_EQ(y.next_edge, 2) << "the counter advances once per entry";
  zi_char_free(c);
}

TEST(Collectors, MissingReferenceReportedOncePerEntry) {
  ZiChar c = bar();
  // No anchored edges are collected here, so the references 0 and 1 belong to no edge and each
  // entry gives one message.
  hint(c, RELHORIZLINE, {3, 0, 0});
  hint(c, RELHORIZLINE, {2, 1, 0});
  hint(c, RELHORIZLINE, {2, 77, 0});  // a point outside the outline: skipped silently
  auto cv = plain_cv({}, {{100, 0}});
  mark_hint_points(c);
  HintAnalysis y;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(collect_linked_edges(c, 1, cv, y), 0);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, ">>> ERROR: absolute reference stem not found !\n>>> ERROR: absolute reference stem not found !\n");
  EXPECT_EQ(y.next_edge, 0) << "skipped entries do not advance the counter";
  zi_char_free(c);
}

TEST(Collectors, PointsBelowAboveAndBetweenAHeight) {
  // A curve bottom at -12 tied to height 0 (-12) by RELCURVFOGL, a top
  // anchored at 500, corners at 0 and 250 between, a peak at 560 above.
  ZiChar c = make_char({{{0, 0}, {200, 0}, {260, -12}, {300, 0}, {300, 250}, {320, 500}, {150, 560}, {0, 500}}});
  // Point 5 lies at y 500, and so does point 7, which gives the two anchored hits of edge 0.
  hint(c, ABSHORIZLINE, {5});
  hint(c, RELCURVFOGL, {2, 0});
  hint(c, HORCURVEXTR, {2});
  auto cv = plain_cv({{-12, 2}, {480, 1}}, {});
  mark_hint_points(c);
  HintAnalysis y;
  EXPECT_EQ(collect_zone_edges(c, 1, cv, y), 0);
  ASSERT_EQ(collect_anchored_edges(c, 1, y), 2);
  // A ref below zero is the complement of a height index, so ~0 means height 0; a ref of 0 or more
  // is an edge number.
  const EdgeHit low = find_lowest_edge(c, 1, cv, y);
  ASSERT_TRUE(low.found);
  EXPECT_EQ(low.ref, ~0) << "the curve zone entry's height is the lowest candidate";
  EXPECT_FLOAT_EQ(low.coord, -12.f);
  // Height 480 is passed over because no entry names it, which makes the anchored line at 500 the
  // next edge.
  EXPECT_FLOAT_EQ(find_next_edge(c, 1, cv, y, -12.f).coord, 500.f);
  EXPECT_FALSE(find_next_edge(c, 1, cv, y, 500.f).found);
  ASSERT_EQ(collect_points_below(c, 1, cv, y), 1);
  EXPECT_EQ(y.below[0].point, 2) << "on the lowest edge's height and the edge is a zone";
  EXPECT_EQ(y.below[0].ref, ~0);
  EXPECT_EQ(y.below[0].cls, 1);
  ASSERT_EQ(collect_points_above(c, 1, cv, y), 1);
  EXPECT_EQ(y.above[0].point, 6);
  EXPECT_EQ(y.above[0].ref, 0);
  // Points 0, 1 and 3 at y 0 and point 4 at y 250 lie between height 0 at -12 and edge 0 at 500.
  ASSERT_EQ(collect_points_between(c, 1, cv, y), 4);
  const int between[] = {0, 1, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(y.between[static_cast<std::size_t>(i)].point, between[i]);
    EXPECT_EQ(y.between[static_cast<std::size_t>(i)].lower, ~0);
    EXPECT_EQ(y.between[static_cast<std::size_t>(i)].upper, 0);
  }
  ASSERT_EQ(collect_curve_zone_points(c, 1, cv, y), 1);
  EXPECT_EQ(y.zone_points[0].zone, 0);
  zi_char_free(c);
}

TEST(Collectors, EdgeSearchNamesOnlyHeightsWithTwilightPoints) {
  ZiChar c = make_char({{{0, 0}, {100, -10, 14}, {200, 0}, {200, 100}, {0, 100}}});
  hint(c, RELCURVFOGL, {1, 128});
  // All heights are 500 except the tested one, so an edge at -10 can come only from the entry's
  // own height index. Index 128 is beyond the 126 heights that get twilight points.
  std::vector<testing::Pair> h(130, {500, -1});
  h[128] = {-10, 2};
  auto cv = plain_cv(h, {});
  mark_hint_points(c);
  HintAnalysis y;
  EXPECT_FALSE(find_lowest_edge(c, 1, cv, y).found) << "height 128 has no twilight point";
  // Repeats the search with the same outline and marks, moving the -10 to height 100, which is
  // within the limit.
  h[128] = {500, -1};
  h[100] = {-10, 2};
  (*c.hints)[RELCURVFOGL - 1].entries[1] = 100;
  auto cv2 = plain_cv(h, {});
  const EdgeHit hit = find_lowest_edge(c, 1, cv2, y);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(hit.ref, ~100);
  zi_char_free(c);
}

TEST(Collectors, CurveZoneReferenceJoinsAZoneEdge) {
  // RELHORIZLINE whose reference point is a curve zone point: the reference
  // makes a zone edge with the zone of its RELCURVFOGL entry and loses its
  // curve zone mark, so no curve zone point is left for it.
  ZiChar c = make_char({{{0, 0}, {100, -10, 14}, {200, 0}, {200, 100}, {0, 100}}});
  hint(c, RELCURVFOGL, {0, 1});
  hint(c, RELHORIZLINE, {3, 0, 0});
  auto cv = plain_cv({{0, 2}, {-10, 2}}, {{100, 0}});
  mark_hint_points(c);
  HintAnalysis y;
  // Must run before the curve zone collector: it turns point 0 into an edge of zone 1 and clears
  // the mark that the collector would look for.
  ASSERT_GE(collect_zone_edges(c, 1, cv, y), 1);
  EXPECT_EQ(y.zone_edges[0].point, 0);
  EXPECT_EQ(y.zone_edges[0].zone, 1);
  EXPECT_FALSE(marks(c, 0) & CurveZonePoint);
  EXPECT_FALSE(marks(c, 0) & YExtremum) << "the extremum bit is only lent";
  EXPECT_EQ(collect_curve_zone_points(c, 1, cv, y), 0);
  ASSERT_EQ(collect_linked_edges(c, 1, cv, y), 2);
  // The linked line at y 100 finds its reference through the edge number the zone edge was given.
  EXPECT_EQ(y.linked[0].ref, y.zone_edges[0].edge);
  zi_char_free(c);
}

TEST(Collectors, RoundModesSerifsAndCurveStems) {
  ZiChar c = make_char({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
  hint(c, ABSVERTLINE, {0});
  hint(c, RELVERTLINE, {1, 0, 0});
  hint(c, RIGHTSPOT, {1});
  hint(c, LEFTSPOT, {1});   // right wins when both
  // Points 2 and 1 both lie at x 100, so this curve stem is not above its reference, which gives
  // round 0 below.
  hint(c, RELVERTCURVE, {2, 1, 5});  // stem 5 does not exist: no CVT
  hint(c, HORIZSERIF, {2, 3, 0, 0});
  auto cv = plain_cv({}, {{100, 0}});
  mark_hint_points(c);
  HintAnalysis x;
  collect_anchored_edges(c, 0, x);
  ASSERT_EQ(collect_linked_edges(c, 0, cv, x), 1) << "point 2 is a serif first and a curve stem point";
  EXPECT_EQ(x.linked[0].round, 2) << "above and right";
  ASSERT_EQ(collect_curve_stems(c, 0, cv, x), 1);
  EXPECT_EQ(x.curve_stems[0].round, 0) << "not above, not in a spot list";
  EXPECT_EQ(x.curve_stems[0].cvt, -1);
  ASSERT_EQ(collect_serifs(c, 0, x), 1);
  EXPECT_EQ(x.serifs[0].moved, 2) << "x: first point moved";
  // The same HORIZSERIF entry {2, 3} seen in y: the roles swap, so point 3 moves against point 2.
  HintAnalysis y;
  ASSERT_EQ(collect_serifs(c, 1, y), 1);
  EXPECT_EQ(y.serifs[0].moved, 3) << "y: second point moved";
  EXPECT_EQ(y.serifs[0].ref, 2);
  zi_char_free(c);
}

}  // namespace
}  // namespace orl::truetype
