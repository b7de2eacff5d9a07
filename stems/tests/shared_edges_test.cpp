/*
 * Builds small stem lists by hand, links masters and partners with stem_link_partner and checks
 * what stem_resolve_shared_edges does to the flags and fitted positions. Links are given in grid
 * steps, so an expected distance is the step count times the step size. The links have to stand
 * before the resolve call, which works on finished groups.
 */
#include <gtest/gtest.h>

#include <vector>

#include "stems/list_ops.h"
#include "stems/shared_edges.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

// Owns its entries and frees them when the test ends. Position and fitted start out equal, so any
// difference comes from the test or the call under test.
struct List {
  explicit List(std::vector<double> pos) {
    EXPECT_EQ(stem_list_alloc(l, static_cast<int>(pos.size())), 0);
    l.count = static_cast<int>(pos.size());
    for (size_t k = 0; k < pos.size(); ++k) l.entries[k].position = l.entries[k].fitted = pos[k];
  }
  ~List() { stem_list_free(l); }
  StemList l;
};

TEST(SharedEdges, ModeZeroAndEmptyListsChangeNothing) {
  test::Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  List a({100, 200});
  a.l.entries[0].fitted = 97;
  EXPECT_EQ(stem_resolve_shared_edges(0, 0, o.o.points, a.l, 1.0, 0, 1000), 0);
  EXPECT_EQ(a.l.entries[0].fitted, 97);
  StemList empty{};
  EXPECT_EQ(stem_resolve_shared_edges(0, -1, o.o.points, empty, 1.0, 0, 1000), 0);
}

TEST(SharedEdges, AMasterWithOnePartnerOnAnotherMastersPositionIsReRooted) {
  test::Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  List a({100, 200, 200, 300});
  StemList& l = a.l;
  stem_option_word = 0;
  // 1 (at 200) is a master with partner 0 (at 100); 3 (at 300) is a master
  // whose single partner 2 lies at 200, 1's position.
  ASSERT_EQ(stem_link_partner(o.o.points, l, 1, 0, -5, 20.0, 0), 0);
  ASSERT_EQ(stem_link_partner(o.o.points, l, 3, 2, -5, 20.0, 0), 0);
  ASSERT_EQ(stem_add_partner(0, 1, l), 0);  // 1 has two partners now
  l.entries[1].partner_count = 2;
  ASSERT_EQ(stem_resolve_shared_edges(0, -1, o.o.points, l, 20.0, 0, 1000), 0);
  EXPECT_FALSE(l.entries[3].flags & ef::kMaster);
  EXPECT_TRUE(l.entries[2].flags & ef::kMaster);
  EXPECT_EQ(l.entries[3].master, 2);
  // The link of -5 steps of 20 put entry 2 a distance of 100 below entry 3. Turning the pair round
  // must keep that distance.
  EXPECT_EQ(l.entries[3].fitted - l.entries[2].fitted, 100);  // the same step distance (5 of 20)
}

TEST(SharedEdges, CentredModeKeepsTheLowestEdgeOnItsRoundedPosition) {
  test::Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  List a({0.4, 100});
  StemList& l = a.l;
  l.entries[0].fitted = 3;
  ASSERT_EQ(stem_link_partner(o.o.points, l, 0, 1, 100, 1.0, 0), 0);  // partner fitted 103
  // The lowest coordinate 0.4 rounds to 0, so the pair at 3 and 103 moves down by 3 as a whole.
  ASSERT_EQ(stem_resolve_shared_edges(0, -25, o.o.points, l, 1.0, 0.4, 1000), 0);
  EXPECT_EQ(l.entries[0].fitted, 0);    // the lowest coordinate, rounded
  EXPECT_EQ(l.entries[1].fitted, 100);  // still 100 steps away
}

}  // namespace
}  // namespace orl::stems
