/*
 * Checks how fitted edges are carried over to the outline: points are interpolated between edges,
 * serifs follow the zone at their end, finished pairs are stored as point records, and matched
 * points are marked. The edge lists are filled by hand with an original and a fitted position, and
 * the difference between the two is the move to be spread. Flags and link values on the points
 * choose the treatment, so most tests set them directly and then read the coordinates or records
 * that result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stems/outline_moves.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Zones;

// Each pair is an original position and its fitted position. The constructor fills nothing else,
// so tests add points, flags and partners themselves.
struct Edges {
  Edges(std::vector<std::pair<double, double>> e) {
    EXPECT_EQ(stem_list_alloc(l, static_cast<int>(e.size())), 0);
    l.count = static_cast<int>(e.size());
    for (size_t k = 0; k < e.size(); ++k) {
      l.entries[k].position = e[k].first;
      l.entries[k].fitted = e[k].second;
    }
  }
  ~Edges() { stem_list_free(l); }
  StemList l;
};

TEST(InterpolatePoints, BetweenAndOutsideTheEdges) {
  Edges e({{100, 98}, {200, 204}});
  // The edges move by -2 and +4. The point at 150 lies halfway and lands at 98 + 106 / 2 = 151.
  // Points outside take the move of the nearest edge: 50 becomes 48 and 250 becomes 254.
  double v[] = {150, 50, 250, 100}, other[4] = {}, out[4];
  stem_option_word = 0;
  stem_interpolate_points(v, other, e.l, out, 0, 3);
  EXPECT_DOUBLE_EQ(out[0], 151);
  EXPECT_DOUBLE_EQ(out[1], 48);
  EXPECT_DOUBLE_EQ(out[2], 254);
  EXPECT_DOUBLE_EQ(out[3], 98);
  Edges one({{100, 90}});
  stem_interpolate_points(v, other, one.l, out, 0, 2);
  EXPECT_DOUBLE_EQ(out[0], 140);  // a single edge moves every point alike
  EXPECT_DOUBLE_EQ(out[1], 40);
}

TEST(InterpolatePoints, InsideTheCoreAPointAtAnEdgeEndTakesTheEdgesPosition) {
  Edges e({{100, 98}, {200, 204}});
  e.l.entries[1].extent = {0, 500};
  // Both points lie on the edge at 200. The first has its other coordinate at the end of the
  // edge's extent, 500, and the second lies inside it at 300.
  double v[] = {200, 200}, other[] = {500, 300}, out[2];
  stem_option_word = 0x1;
  stem_interpolate_points(v, other, e.l, out, 0, 1);
  // The option word is global and is cleared right after the call, so the other tests do not run
  // with this bit set.
  stem_option_word = 0;
  EXPECT_DOUBLE_EQ(out[0], 204);
  EXPECT_DOUBLE_EQ(out[1], 204);
}

// A serif: start (100, 50) at the foot of a stem, end (40, 0) on the baseline.
Outline serif() {
  return Outline({{{{13, 100, 300}, {13, 100, 50}, {13, 40, 0}, {13, 300, 0}, {13, 300, 300}}}});
}

TEST(SerifFollowZone, TheSerifMovesWithTheZoneOfItsEnd) {
  Outline o = serif();
  Zones z({{0, zf::kBottom}});
  z.zones[0] = {0, 5};  // zone value 0, grid value 5
  StemParams p;
  p.y_zones = z.t;
  StemPointSet& pts = o.o.points;
  pts.flags[1] |= pf::kSerifStart;
  pts.flags[2] |= pf::kSerifEnd | pf::kZoneTied;
  // With kZoneTied set, the link field holds a zone reference and not a point index. Here it leads
  // to the only zone in the list.
  pts.linked[2] = 0xFFFF;
  std::vector<double> nx(pts.x, pts.x + pts.count), ny(pts.y, pts.y + pts.count);
  // The copy shares its arrays with the original until x and y are pointed at the separate
  // vectors. This keeps the start's old position, 100, in pts next to the moved 103, and the
  // difference of 3 is what the end has to follow.
  StemPointSet moved = pts;
  moved.x = nx.data();
  moved.y = ny.data();
  moved.x[1] = 103;  // the start's horizontal move
  ASSERT_EQ(serif_follow_zone(o.o, moved, 0, 0, p), 0);
  EXPECT_DOUBLE_EQ(pts.y[1], 55);  // up by 5, the start included
  EXPECT_DOUBLE_EQ(pts.y[2], 5);
  EXPECT_DOUBLE_EQ(pts.x[2], 43);  // and 3 along with the start
}

TEST(SerifFollowZone, ALinkThatIsNoZoneReferenceIsNeverUsedAsAZone) {
  Outline o = serif();
  Zones z({{0, zf::kBottom}});
  z.zones[0] = {0, 5};
  StemParams p;
  p.y_zones = z.t;
  StemPointSet& pts = o.o.points;
  pts.flags[1] |= pf::kSerifStart;
  pts.flags[2] |= pf::kSerifEnd;  // not tied to a zone: the link is a point
  // Without kZoneTied this 3 is a point index. Taken as a zone it would lie beyond the single zone
  // in the list, so the end has to keep its height.
  pts.linked[2] = 3;
  std::vector<double> nx(pts.x, pts.x + pts.count), ny(pts.y, pts.y + pts.count);
  StemPointSet moved = pts;
  moved.x = nx.data();
  moved.y = ny.data();
  ASSERT_EQ(serif_follow_zone(o.o, moved, 0, 0, p), 0);
  EXPECT_DOUBLE_EQ(pts.y[2], 0);
  pts.flags[2] &= ~pf::kSerifEnd;  // two starts without an end between them
  pts.flags[3] |= pf::kSerifStart;
  EXPECT_EQ(serif_follow_zone(o.o, moved, 0, 0, p), kStemSerifMarks);
}

TEST(StorePairs, OneRecordPerPartnerAndMatchedEdges) {
  Outline o({{{{13, 0, 0}, {13, 100, 0}, {13, 100, 100}, {13, 0, 100}}}});
  StemPairSet set;
  ASSERT_EQ(alloc_stem_pair_set(set, o.o.points.count), 0);
  Edges h({{0, 0}, {50, 50}, {100, 100}});
  // Entry 0 has two partners and gives two records, with p1 and p2 from its own points and p3 from
  // the partner's. The partners are flagged kLinked and give no records of their own.
  h.l.entries[0].partners[0] = 1;
  h.l.entries[0].partners[1] = 2;
  h.l.entries[0].partner_count = 2;
  h.l.entries[1].flags = h.l.entries[2].flags = ef::kLinked;
  h.l.entries[0].first_point = 0, h.l.entries[0].second_point = 1;
  h.l.entries[2].first_point = 3, h.l.entries[2].second_point = 2;
  Edges v({{0, 0}});
  v.l.entries[0].flags = ef::kMatched;  // a vertical matched edge: one record of itself
  v.l.entries[0].first_point = 0, v.l.entries[0].second_point = 3;
  stem_store_pairs(o.o, set, h.l, v.l);
  ASSERT_EQ(set.horizontal_count, 2);
  EXPECT_EQ(set.horizontal.p1[0], 0);
  EXPECT_EQ(set.horizontal.p1[1], 0);  // both share their first edge
  EXPECT_EQ(set.horizontal.p3[1], 3);
  EXPECT_EQ(set.horizontal.x2[1], 100);
  EXPECT_EQ(set.horizontal.y3[1], 100);
  ASSERT_EQ(set.vertical_count, 1);
  // For the matched edge the record repeats its own first point as p3, since there is no opposite
  // edge.
  EXPECT_EQ(set.vertical.p3[0], 0);
  EXPECT_EQ(set.vertical.y2[0], 100);
  h.l.entries[0].flags = ef::kMatched;  // the same in the horizontal list: no record
  h.l.entries[0].partner_count = 0;
  // The count from the first call is cleared, so the check below sees only what the second call
  // stores.
  set.horizontal_count = 0;
  stem_store_pairs(o.o, set, h.l, v.l);
  EXPECT_EQ(set.horizontal_count, 0);
  free_stem_pair_set(set);
}

TEST(MarkMatchedPoints, TheCurvePointLinksToTheStraightOneBelowTheLimit) {
  Outline o({{{{13, 0, 0}, {13, 300, 0}, {14, 380, 50}}}});
  Edges s({{300, 300}}), c({{380, 380}});
  s.l.entries[0].flags = ef::kMatched;
  // The match field is an index into the curve list. Entry 0 there has point 2 as its first point,
  // so point 2 receives the link to point 1, while both points get the x mark.
  s.l.entries[0].match = 0;
  s.l.entries[0].first_point = 1;
  c.l.entries[0].first_point = 2;
  stem_mark_matched_points(o.o.points, s.l, c.l, 7500, 1);
  EXPECT_TRUE(o.flags(1) & pf::kMatchedX);
  EXPECT_TRUE(o.flags(2) & pf::kMatchedX);
  EXPECT_TRUE(o.flags(2) & pf::kLinked);
  EXPECT_EQ(o.o.points.linked[2], 1);
}

}  // namespace
}  // namespace orl::stems
