// Zone entries, zone binding, stem series and the member merge.
#include <gtest/gtest.h>

#include <algorithm>

#include "stems/stem_lists.h"
#include "stems/zone_series.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

// Entries beyond the values a test sets keep what stem_list_alloc gives them. The destructor frees
// the list also when a failed assertion leaves the test early.
struct List {
  explicit List(int n) {
    EXPECT_EQ(stem_list_alloc(l, n), 0);
    l.count = n;
  }
  ~List() { stem_list_free(l); }
  StemEntry& operator[](int k) { return l.entries[k]; }
  StemList l;
};

// Zones within 300 units count as reached, on a grid of step 1. The parameters take over the table
// z.t, so z has to stay alive while they are used.
StemParams params(test::Zones& z) {
  StemParams p;
  p.y_zones = z.t;
  p.y_grid_step = 1.0;
  p.zone_reach = 300.0;
  p.value_a = 100.0;
  return p;
}

TEST(ZoneEntries, EmptyListGetsTheTouchedZonesInOrder) {
  // The zones are given out of order on purpose, while the entries must come out ascending. The
  // outline ends at 6500, which is 50 from the zone at 6450 but 4000 from the one at 10500, far
  // more than the reach of 300.
  test::Zones z({{6450, zf::kTop}, {0, zf::kBottom}, {10500, zf::kTop}});
  StemParams p = params(z);
  test::Outline o({{{{13, 0, 0}, {13, 0, 6500}, {13, 1000, 6500}, {13, 1000, 0}}}});
  StemList l{};
  ASSERT_EQ(stem_add_zone_entries(l, p, o.o.points, 0, 4, 0.0, 6500.0), 0);
  ASSERT_EQ(l.count, 2) << "the cap height zone is out of reach";
  EXPECT_EQ(l.entries[0].position, 0);
  EXPECT_EQ(l.entries[1].position, 6450);
  EXPECT_EQ(l.entries[0].flags, ef::kUnpaired);
  EXPECT_EQ(l.entries[1].flags, ef::kUnpaired);
  stem_list_free(l);
}

TEST(ZoneEntries, ZoneUnderAStemGetsNoEntryAndIndexesFollowAnInsertion) {
  test::Zones z({{0, zf::kBottom}, {6450, zf::kTop}});
  StemParams p = params(z);
  test::Outline o({{{{13, 0, 0}, {13, 0, 6500}, {13, 1000, 6500}, {13, 1000, 0}}}});
  List l(2);
  l[0].position = 0.5;  // on the baseline zone
  l[1].position = 3000;
  l[1].master = 0;
  l[0].partner_count = 1;
  l[0].partners[0] = 1;
  ASSERT_EQ(stem_add_zone_entries(l.l, p, o.o.points, 0, 4, 0.0, 6500.0), 0);
  ASSERT_EQ(l.l.count, 3) << "only the x-height zone is added";
  EXPECT_EQ(l[2].position, 6450);
  // Inserting at index 1 moves the stem at 3000 from 1 to 2. References to indexes from 1 up must
  // follow it, so partner 1 becomes 2, while master 0 lies below the gap and stays.
  EXPECT_EQ(stem_insert_zone_entry(l.l, 1, 0, p), 0);
  EXPECT_EQ(l[2].master, 0);
  EXPECT_EQ(l[0].partners[0], 2) << "the member moved up with its entry";
  EXPECT_EQ(l[1].flags, ef::kUnpaired);
}

TEST(StemSeries, HorizontalSeriesHangsOnTheStemAtHeightZero) {
  test::Zones z({{0, zf::kBottom}});
  StemParams p = params(z);
  test::Outline o({{{{13, 0, 0}, {13, 0, 100}, {13, 100, 100}}}});
  List l(5);
  // Equal gaps of 300, equal extents and alternating flags make the five stems a regular series.
  const double pos[5] = {0, 300, 600, 900, 1200};
  for (int k = 0; k < 5; ++k) {
    l[k].position = l[k].fitted = pos[k];
    l[k].extent = {0, 1000};
    l[k].flags = k % 2 ? 0x04 : 0x08;
  }
  stem_regular_series(l.l, p, o.o, -3 + 3);  // mode 0: horizontal
  EXPECT_TRUE(l[0].flags & ef::kMaster) << "the stem at height 0 is the head";
  EXPECT_EQ(l[0].partner_count, 4);
  for (int k = 1; k < 5; ++k) {
    EXPECT_TRUE(l[k].flags & ef::kLinked) << k;
    // Each member hangs on its neighbour towards the head; the one beside the
    // head, whose parent lies on the baseline zone, is bound to that zone.
    EXPECT_EQ(l[k].master, k == 1 ? 65535 : k - 1) << k;
    // Only membership is tested, as the order of the head's members is left open. The 65535 above
    // is 0xFFFF - 0, the link form of zone 0.
    EXPECT_NE(std::find(l[0].partners, l[0].partners + 4, k), l[0].partners + 4);
  }
}

TEST(StemSeries, ShortSecondStemOfTheSameEdgeKindFormsNoSeries) {
  test::Zones z({{0, zf::kBottom}});
  StemParams p = params(z);
  test::Outline o({{{{13, 0, 0}, {13, 0, 100}, {13, 100, 100}}}});
  List l(4);
  const double pos[4] = {0, 300, 600, 900};
  for (int k = 0; k < 4; ++k) {
    l[k].position = l[k].fitted = pos[k];
    // Stem 1 is 200 long beside 1000 for the others and has the same flag as stem 0; the equal
    // gaps alone must not make a series.
    l[k].extent = {0, k == 1 ? 200.0 : 1000.0};
    l[k].flags = k < 2 ? 0x01 : (k == 2 ? 0x02 : 0x01);
  }
  stem_regular_series(l.l, p, o.o, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(l[k].partner_count, 0) << k;
}

TEST(MemberMerge, HeadKeepsOneCopyOfEachMemberAndNoneOfItself) {
  List h(3), v(0), hc(0), vc(0);
  h[0].flags = ef::kMaster | ef::kHasPartners;
  h[0].partner_count = 4;
  // The head lists itself (0) and member 1 twice, so of the four members only 1 and 2 may remain.
  h[0].partners[0] = 0, h[0].partners[1] = 1, h[0].partners[2] = 2, h[0].partners[3] = 1;
  h[1].flags = h[2].flags = ef::kLinked;
  h[1].master = h[2].master = 0;
  ASSERT_EQ(stem_merge_groups(h.l, v.l, hc.l, vc.l), 0);
  ASSERT_EQ(h[0].partner_count, 2);
  // Sorted before the comparison, so the test does not depend on the order in which the merge
  // leaves the members.
  std::vector<int32_t> m(h[0].partners, h[0].partners + 2);
  std::sort(m.begin(), m.end());
  EXPECT_EQ(m, (std::vector<int32_t>{1, 2}));
}

}  // namespace
}  // namespace orl::stems
