// Collection of the results: partner choice in runs of equal first edges,
// the point lists and the stem table.
#include <gtest/gtest.h>

#include "stems/stem_results.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

// Owns the four sets that collect_stem_results takes, each sized to the outline's point count, and
// frees them when the test ends. The allocations are checked with EXPECT because ASSERT cannot
// return from a constructor.
struct Sets {
  explicit Sets(int n) {
    EXPECT_EQ(alloc_stem_candidate_set(c, n), 0);
    EXPECT_EQ(alloc_diagonal_stem_set(d, n), 0);
    EXPECT_EQ(alloc_stem_pair_set(p, n), 0);
    EXPECT_EQ(alloc_stem_result_set(r, n), 0);
  }
  ~Sets() {
    free_stem_candidate_set(c);
    free_diagonal_stem_set(d);
    free_stem_pair_set(p);
    free_stem_result_set(r);
  }
  StemCandidateSet c;
  DiagonalStemSet d;
  StemPairSet p;
  StemResultSet r;
};

test::Outline square() {
  return test::Outline({{{{13, 0, 0}, {13, 0, 1000}, {13, 1000, 1000}, {13, 1000, 0}}}});
}

TEST(StemResults, WidestPartnerMovesToTheFirstEntryOfARun) {
  test::Outline o = square();
  Sets s(o.o.points.count);
  StemPairArrays& h = s.p.horizontal;
  // Three entries with the first edge 0-1; partner x extents 10, 30, 20; then
  // a single entry with another first edge.
  const double extent[4] = {10, 30, 20, 5};
  // Entries 0 to 2 share the edge 0-1 and form one run; entry 3 starts at 1-2 and ends it. Each y3
  // differs, so the value shows which partner an entry ended up with: entry 0 starts with 100 and
  // gets 101 from entry 1.
  for (int i = 0; i < 4; ++i) {
    h.p1[i] = i < 3 ? 0 : 1;
    h.p2[i] = i < 3 ? 1 : 2;
    h.p3[i] = 2;
    h.p4[i] = 3 + i;
    h.x3[i] = 0;
    h.x4[i] = extent[i];
    h.y1[i] = 0;
    h.y3[i] = 100 + i;
  }
  s.p.horizontal_count = 4;
  o.o.point_count = o.o.points.count;
  collect_stem_results(o.o, s.c, s.d, s.p, s.r);
  ASSERT_EQ(s.r.counts[kResHorizontal], 4);
  ASSERT_EQ(s.r.counts[kResStems], 4);
  EXPECT_EQ(s.r.x4[0], 30) << "first entry takes the widest partner";
  EXPECT_EQ(s.r.x4[1], 10) << "and gives its own to the widest one's place";
  EXPECT_EQ(s.r.x4[2], 20) << "the third is unchanged";
  EXPECT_EQ(s.r.x4[3], 5) << "a run of one entry keeps its partner";
  EXPECT_EQ(s.r.kind[0], 1);
  EXPECT_EQ(s.r.value[0], 101) << "value y3 - y1 of the exchanged partner";
  // Point 0 was written with code 13 but reads back as 12 because it starts the contour; point 1
  // keeps 13.
  EXPECT_EQ(s.r.code1[0], 12) << "point codes from the point flags";
  EXPECT_EQ(s.r.code2[0], 13);
}

TEST(StemResults, PointListsAndDiagonalSegments) {
  test::Outline o({{{{13, 0, 0}, {13, 500, 1000}, {13, 500, 2000}, {13, 1000, 0}}}});
  Sets s(o.o.points.count);
  uint32_t* f = o.o.points.flags;
  // Each point carries flags for different lists, so every count below can be traced to one point.
  // Segment 2-3 does not count either, since point 3 lacks the diagonal flag.
  f[0] |= pf::kDiagonalLine | pf::kXMin | pf::kLinked;
  f[1] |= pf::kDiagonalLine | pf::kYMax | pf::kMatchedY;
  f[2] |= pf::kDiagonalLine | pf::kYPeak;  // 1-2 has equal x: not a diagonal segment
  f[3] |= pf::kXPeak;
  o.o.point_count = o.o.points.count;
  collect_stem_results(o.o, s.c, s.d, s.p, s.r);
  EXPECT_EQ(s.r.counts[kResXExtrema], 1);
  EXPECT_EQ(s.r.counts[kResXLinked], 1);
  EXPECT_EQ(s.r.counts[kResYExtrema], 1);
  EXPECT_EQ(s.r.counts[kResYMatched], 1);
  // Point 1 is matched in y but not linked, and must not appear in the linked list.
  EXPECT_EQ(s.r.counts[kResYLinked], 0);
  EXPECT_EQ(s.r.counts[kResYPeaks], 1);
  EXPECT_EQ(s.r.counts[kResXPeaks], 1);
  ASSERT_EQ(s.r.counts[kResDiagonalSegments], 1);
  EXPECT_EQ(s.r.diag_start[0], 0);
  EXPECT_EQ(s.r.diag_end[0], 1);
  EXPECT_EQ(s.r.counts[kResStems], 0);
}

TEST(StemResults, DiagonalValueIsTheMeanEdgeDistance) {
  test::Outline o = square();
  Sets s(o.o.points.count);
  s.d.count = 1;
  s.d.edge1_start[0] = 0, s.d.edge1_end[0] = 1, s.d.edge2_start[0] = 3, s.d.edge2_end[0] = 2;
  // The distances are 500 for (0, 0) to (300, 400) and 1000 for (0, 1000) to (600, 1800), so the
  // mean is 750. The square's own points would give 1000 for both, which shows that the set's
  // coordinates are used.
  s.d.x1[0] = 0, s.d.y1[0] = 0, s.d.x2[0] = 0, s.d.y2[0] = 1000;
  s.d.x3[0] = 300, s.d.y3[0] = 400, s.d.x4[0] = 600, s.d.y4[0] = 1800;
  o.o.point_count = o.o.points.count;
  collect_stem_results(o.o, s.c, s.d, s.p, s.r);
  ASSERT_EQ(s.r.counts[kResStems], 1);
  EXPECT_EQ(s.r.kind[0], 5);
  EXPECT_DOUBLE_EQ(s.r.value[0], (500.0 + 1000.0) / 2);
  EXPECT_EQ(s.r.p3[0], 3);
}

}  // namespace
}  // namespace orl::stems
