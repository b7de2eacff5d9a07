/*
 * Checks the containers and small helpers that the stem analysis is built on: growing lists,
 * partner links between entries, sorted insertion, zone lookup, extents, rounding, byte packing,
 * value grouping and the work records. Entries refer to each other by index, so much of the
 * checking is about indexes staying right when entries are added or removed. The other main
 * subject is memory failure: a guard makes a chosen allocation fail, and the test then checks that
 * the record is still consistent and can be released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/list_ops.h"
#include "stems/stem_lists.h"
#include "stems/stem_memory.h"
#include "stems/stem_utils.h"
#include "stems/tests/fixture.h"
#include "stems/work_records.h"

namespace orl::stems {
namespace {

// Lets the first `after` allocations succeed and makes the following ones fail, `count` of them.
// The destructor switches this off, so the guard sits in its own block and the allocations after
// that block work again.
struct FailGuard {
  FailGuard(long after, long count) { testing::fail_allocations(after, count); }
  ~FailGuard() { testing::fail_allocations(0, 0); }
};

TEST(ListGrowth, FiftyFirstEntryDoublesTheCapacityAndKeepsTheFirstFifty) {
  StemValueList v;
  ASSERT_EQ(value_list_alloc(v), 0);
  // 1.5 * k is exact in binary for these k, so the values can be compared with EXPECT_EQ after the
  // move to the larger arrays.
  for (int k = 0; k < 51; ++k) ASSERT_EQ(value_list_push(v, k * 1.5, k), 0);
  EXPECT_EQ(v.capacity, 100);
  EXPECT_EQ(v.count, 51);
  for (int k = 0; k < 51; ++k) EXPECT_EQ(v.values[k], k * 1.5);
  value_list_free(v);

  StemLineList l;
  ASSERT_EQ(line_list_alloc(l), 0);
  for (int k = 0; k < 51; ++k) {
    // The values lie 100 apart, so each call makes a group of its own and the count reaches 51.
    double x = 100.0 * k;
    ASSERT_EQ(add_value_group(0, 1, l, &x, 1, 1), 0);
  }
  EXPECT_EQ(l.capacity, 100);
  for (int k = 0; k < 51; ++k) EXPECT_EQ(l.first[k], 100.0 * k);
  line_list_free(l);
}

TEST(ListGrowth, FailedGrowthLeavesCountAndCapacityConsistent) {
  StemValueList v;
  ASSERT_EQ(value_list_alloc(v), 0);
  for (int k = 0; k < 50; ++k) ASSERT_EQ(value_list_push(v, k, k), 0);
  {
    // The list is exactly full with 50 values, so this push has to grow it, and the very first
    // allocation fails.
    FailGuard fail(0, -1);
    EXPECT_EQ(value_list_push(v, 1.0, 1), kStemNoMemory);
  }
  EXPECT_EQ(v.count, 50);
  EXPECT_EQ(v.capacity, 50);
  value_list_free(v);
}

TEST(Partners, SixthPartnerGrowsTheCapacityToTen) {
  StemList l;
  ASSERT_EQ(stem_list_alloc(l, 8), 0);
  // Eight live entries make the partner numbers 1 to 6 valid indexes.
  l.count = 8;
  for (int e = 1; e <= 6; ++e) ASSERT_EQ(stem_add_partner(e, 0, l), 0);
  EXPECT_EQ(l.entries[0].partner_capacity, 10);
  EXPECT_EQ(l.entries[0].partner_count, 6);
  for (int e = 1; e <= 6; ++e) EXPECT_EQ(l.entries[0].partners[e - 1], e);
  // Removal closes the gap; the last removal clears 0x40 and 0x80.
  l.entries[0].flags = ef::kHasPartners | ef::kPaired | ef::kMaster;
  // stem_remove_partner gets only the partner's index and finds the list to shorten through that
  // entry's master. Without this loop it would not know that entry 0 holds the partners.
  for (int e = 1; e <= 6; ++e) l.entries[e].master = 0;
  stem_remove_partner(3, l);
  EXPECT_EQ(l.entries[0].partner_count, 5);
  EXPECT_EQ(l.entries[0].partners[2], 4);
  EXPECT_TRUE(l.entries[3].flags & ef::kDeleted);
  for (int e : {1, 2, 4, 5, 6}) stem_remove_partner(e, l);
  EXPECT_EQ(l.entries[0].flags, ef::kMaster);
  stem_list_free(l);
}

// A list of entries at the given positions, tagged by `value` = original index.
struct List {
  // The spare argument adds capacity beyond the given positions. Without it the list is exactly
  // full, so the next insertion has to grow it.
  explicit List(std::vector<double> pos, int spare = 0) {
    EXPECT_EQ(stem_list_alloc(l, static_cast<int>(pos.size()) + spare), 0);
    l.count = static_cast<int>(pos.size());
    for (size_t k = 0; k < pos.size(); ++k) {
      l.entries[k].position = pos[k];
      l.entries[k].value = static_cast<int>(k);
    }
  }
  ~List() { stem_list_free(l); }
  std::vector<double> positions() const {
    std::vector<double> p;
    for (int k = 0; k < l.count; ++k) p.push_back(l.entries[k].position);
    return p;
  }
  StemList l;
};

TEST(StemListSort, AscendingWithEqualPositionsReversed) {
  List a({5, 3, 3, 1});
  ASSERT_EQ(stem_list_sort(a.l), 0);
  EXPECT_EQ(a.positions(), (std::vector<double>{1, 3, 3, 5}));
  EXPECT_EQ(a.l.entries[1].value, 2);  // the two entries of position 3 swapped
  EXPECT_EQ(a.l.entries[2].value, 1);
}

TEST(StemListInsert, EqualToTheLastAppendsAndBelowAllRaisesEveryIndex) {
  List a({1, 2, 3});
  // One stored index of each kind is prepared: entry 1 names entry 0 as its master, and entry 0
  // names entry 2 as its partner. An insertion in front of them has to raise both.
  a.l.entries[1].master = 0;
  a.l.entries[0].partners[0] = 2;
  a.l.entries[0].partner_count = 1;
  StemEntry e;
  e.position = 3;
  // The kMaster flag does not survive the insertion. The stored entry keeps kInkAbove and gets
  // kSerifEdge.
  e.flags = ef::kInkAbove | ef::kMaster;
  // The caller's own index is passed by reference and corrected like the stored ones: it stays 2
  // when the entry is appended, and becomes 3 when one is inserted at the front.
  int32_t caller = 2, at = -1;
  ASSERT_EQ(stem_list_insert(a.l, e, caller, at), 0);  // grows 3 -> 33 entries
  EXPECT_EQ(at, 3);
  EXPECT_EQ(caller, 2);
  EXPECT_EQ(a.l.capacity, 33);
  EXPECT_EQ(a.l.entries[3].flags, ef::kInkAbove | ef::kSerifEdge);

  e.position = 0;
  ASSERT_EQ(stem_list_insert(a.l, e, caller, at), 0);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(caller, 3);
  EXPECT_EQ(a.positions(), (std::vector<double>{0, 1, 2, 3, 3}));
  EXPECT_EQ(a.l.entries[2].master, 1);       // stored indexes raised by one
  EXPECT_EQ(a.l.entries[1].partners[0], 3);
}

TEST(StemListInsert, FailedGrowthLeavesTheListAsItWas) {
  List a({1, 2, 3});
  StemEntry e;
  // Position 0 belongs at the front, so a successful insertion would raise every index. The
  // unchanged caller index and master below show that nothing is raised before the growth has
  // succeeded.
  e.position = 0;
  a.l.entries[2].master = 1;
  int32_t caller = 1, at = -1;
  {
    FailGuard fail(1, -1);  // the private copy succeeds, the growth fails
    EXPECT_EQ(stem_list_insert(a.l, e, caller, at), kStemNoMemory);
  }
  EXPECT_EQ(a.l.count, 3);
  EXPECT_EQ(a.l.capacity, 3);
  EXPECT_EQ(caller, 1);
  EXPECT_EQ(a.l.entries[2].master, 1);
  EXPECT_EQ(a.positions(), (std::vector<double>{1, 2, 3}));
}

TEST(StemEntryCopy, CopiesPartnersIntoALargeEnoughArray) {
  List a({1, 2});
  for (int k = 0; k < 7; ++k) ASSERT_EQ(stem_add_partner(k, 0, a.l), 0);
  a.l.entries[0].first_point = 9;
  // The destination comes first, the source second. The copy must have a partner array of its own,
  // because both entries are released with the list; a shared array would be released twice.
  ASSERT_EQ(stem_entry_copy(a.l.entries[1], a.l.entries[0]), 0);
  EXPECT_EQ(a.l.entries[1].partner_capacity, 10);
  EXPECT_EQ(a.l.entries[1].partner_count, 7);
  EXPECT_EQ(a.l.entries[1].partners[6], 6);
  EXPECT_NE(a.l.entries[1].partners, a.l.entries[0].partners);
  EXPECT_EQ(a.l.entries[1].first_point, 9);
}

TEST(StemLinkPartner, PlacesTheEntryStepsAwayAndMarksItsPoint) {
  List a({100, 250});
  test::Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  a.l.entries[0].fitted = 100;
  a.l.entries[0].first_point = 0;
  a.l.entries[1].first_point = 2;
  stem_option_word = 0;
  // Entry 1 is placed 3 steps of 50 from the fitted 100, at 250. Its first point, 2, is marked as
  // linked and stores the master's first point, 0.
  ASSERT_EQ(stem_link_partner(o.o.points, a.l, 0, 1, 3, 50.0, 1), 0);
  EXPECT_EQ(a.l.entries[1].fitted, 250);
  EXPECT_EQ(a.l.entries[1].master, 0);
  EXPECT_EQ(a.l.entries[0].flags, ef::kMaster | ef::kHasPartners | ef::kPaired);
  EXPECT_EQ(a.l.entries[1].flags, ef::kPaired | ef::kLinked);
  EXPECT_TRUE(o.flags(2) & pf::kLinked);
  EXPECT_EQ(o.o.points.linked[2], 0);
  // A second link at the same position is refused without option bit 2.
  ASSERT_EQ(stem_link_partner(o.o.points, a.l, 0, 1, 3, 50.0, 0), 0);
  EXPECT_EQ(a.l.entries[0].partner_count, 1);
}

TEST(ZoneLookup, NearestWithinToleranceLaterOnATieAndMaskRespected) {
  // The zones are deliberately not in ascending order. The results are indexes into this list, and
  // a tie goes to the later index, not to the higher position: 690 and 700 are both 5 away from
  // 695, and index 3 wins. Mask 1 selects top zones, 2 bottom zones and 3 both.
  test::Zones z({{0, zf::kBottom}, {700, zf::kTop}, {720, zf::kTop}, {690, zf::kBottom}});
  EXPECT_EQ(zone_lookup(710, z.t, 20, 3), 2);   // 700 and 720 both 10 away: the later
  EXPECT_EQ(zone_lookup(695, z.t, 20, 1), 1);   // mask 1 never gives the bottom zone 690
  EXPECT_EQ(zone_lookup(695, z.t, 20, 3), 3);
  EXPECT_EQ(zone_lookup(20, z.t, 20, 2), 0);    // a distance equal to the tolerance counts
  EXPECT_EQ(zone_lookup(21, z.t, 20, 2), -1);
}

TEST(Extents, OverlapClassesAndIntersections) {
  StemParams p;
  p.overlap_factor = 10.0;
  struct Case {
    StemExtent a, b;
    int16_t overlap;
  } cases[] = {
      {{0, 10}, {9.5, 100}, 1},  // a slight overlap
      {{0, 10}, {5, 15}, 0},
      {{0, 10}, {10, 20}, 2},    // touching extents do not overlap
      {{10, 0}, {20, 5}, 0},     // extents are ordered in place first
  };
  // The loop takes each case by non-const reference because the call swaps reversed ends in place;
  // the check after it reads that change from the last case.
  for (auto& c : cases) EXPECT_EQ(extent_overlap_class(c.a, c.b, p), c.overlap);
  EXPECT_EQ(cases[3].a.from, 0);
  double lo, hi;
  // Touching extents have an intersection of zero length, here from 10 to 10, although the overlap
  // class above treats them as not overlapping. Only a real gap gives kStemNoResult.
  EXPECT_EQ(extent_intersect({0, 10}, {10, 20}, lo, hi), 0);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(extent_intersect({0, 10}, {11, 20}, lo, hi), kStemNoResult);
  StemExtent u;
  extent_union({5, 1}, {3, 9}, u);
  EXPECT_EQ(u.from, 1);
  EXPECT_EQ(u.to, 9);
}

TEST(Directions, ShortSegmentsHaveNoDirection) {
  double len, ux, uy;
  // Below the minimum length the result is not left undefined: the length is 0 and the direction
  // is the unit vector (1, 0).
  segment_direction(0, 0, 0.03, 0.04, len, ux, uy);  // 0.05 apart: below 0.1
  EXPECT_EQ(len, 0);
  EXPECT_EQ(ux, 1.0);
  EXPECT_EQ(uy, 0.0);
  segment_direction(0, 0, 0, 0.2, len, ux, uy);
  EXPECT_NEAR(len, 0.2, 1e-7);
  EXPECT_EQ(uy, 1.0);
}

TEST(Rounding, HalvesAwayFromZeroAndLow16Bits) {
  EXPECT_EQ(round_to_int(2.5), 3);
  EXPECT_EQ(round_to_int(-2.5), -3);
  // Only the low 16 bits are kept and read as a signed number, so 40000 becomes -25536. Callers
  // need values within the int16_t range.
  EXPECT_EQ(round_to_int(40000.0), 40000 - 65536);
  EXPECT_EQ(round_to_long(-0.49), 0);
  EXPECT_EQ(round_to_long(NAN), 0);
  EXPECT_EQ(stem_round(12.3456), 12.3456);
  // 250 / 100 is 2.5 steps, and the half is rounded away from zero for either sign.
  EXPECT_EQ(grid_steps(250, 100), 3);
  EXPECT_EQ(grid_steps(-250, 100), -3);
  EXPECT_EQ(to_signed_byte(-1), -1);
  EXPECT_EQ(static_cast<uint8_t>(to_signed_byte(0x17F)), 0x7F);
}

TEST(Bytes, MachineOrderPackingAndTaggedSort) {
  uint8_t b[12] = {};
  // Each put function returns the position after what it wrote, so the calls chain: 2 + 4 + 4
  // bytes end at b + 10. The read functions advance in the same way.
  uint8_t* p = put_short(0x1234, b);
  // The low byte comes first, as on a little-endian machine. On a big-endian one these two checks
  // would not hold.
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(b[1], 0x12);
  p = put_long(-2, p);
  p = put_float(1.5, p);
  EXPECT_EQ(p, b + 10);
  int16_t s;
  int32_t l;
  const uint8_t* q = read_short(s, b);
  q = read_long(l, q);
  EXPECT_EQ(s, 0x1234);
  EXPECT_EQ(l, -2);
  uint8_t out[2];
  scale_short(b, 0.5, out);
  EXPECT_EQ(peek_short(out), 0x91A);
  int8_t keys[] = {5, -3, 5, 0};
  uint8_t tags[] = {'a', 'b', 'c', 'd'};
  // The tags move with their keys. The keys are signed, so -3 comes first, and the two keys of 5
  // keep their order, a before c.
  sort_bytes_tagged(keys, tags, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tags), 4), "bdac");
}

// group_stem_values: each row a set of values and the groups it gives.
TEST(GroupStemValues, GroupsBySteps) {
  // In these rows the centre is the middle of the group's range and the second value is half the
  // range plus 1. For 100, 110 and 130 that is 115 and 30 / 2 + 1 = 16. The rounded centre comes
  // from the larger run alone: 100 to 110 gives 105, and 150 to 155 gives 152.5, rounded to 153.
  struct Group {
    double centre, second;
    int32_t rounded;
  };
  struct Case {
    const char* rule;
    std::vector<double> values;
    int16_t status;
    std::vector<Group> groups;
  } cases[] = {
      {"neighbouring steps join; the larger run gives the rounded centre",
       {130, 100, 110}, kStemGroupsJoined, {{115, 16, 105}}},
      {"distant steps: two groups, the second after the walk", {100, 200}, 0, {{100, 1, 100}, {200, 1, 200}}},
      {"one step reaching the last value: type 0", {100, 105}, 0, {{100, 1, 100}}},
      {"two steps apart join as type 2 over the larger run", {100, 150, 155}, kStemGroupsJoined,
       {{127.5, 28.5, 153}}},
      {"three neighbouring steps: type 3 over all values", {100, 125, 150}, kStemGroupsJoined,
       {{125, 26, 125}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    StemValueList v;
    ASSERT_EQ(value_list_alloc(v), 0);
    for (double x : c.values) value_list_push(v, x, 1);
    StemLineList l;
    ASSERT_EQ(line_list_alloc(l), 0);
    l.count = 3;  // emptied first when there are several values
    EXPECT_EQ(group_stem_values(v, l, nullptr, 0, 0), c.status);
    ASSERT_EQ(l.count, static_cast<int>(c.groups.size()));
    for (size_t g = 0; g < c.groups.size(); ++g) {
      EXPECT_DOUBLE_EQ(l.first[g], c.groups[g].centre);
      EXPECT_DOUBLE_EQ(l.second[g], c.groups[g].second);
      EXPECT_EQ(l.third[g], c.groups[g].rounded);
    }
    value_list_free(v);
    line_list_free(l);
  }
}

TEST(GroupStemValues, OneValueAppendsWithoutEmptyingAndStartIndexCounts) {
  StemValueList v;
  ASSERT_EQ(value_list_alloc(v), 0);
  value_list_push(v, 999, 1);
  value_list_push(v, 300, 1);
  StemLineList l;
  ASSERT_EQ(line_list_alloc(l), 0);
  l.count = 1;
  l.first[0] = 7;
  // Grouping starts at index 1, so 999 is ignored and 300 is the only value left. A single value
  // is appended behind the existing group, whereas several values empty the list first.
  EXPECT_EQ(group_stem_values(v, l, nullptr, 1, 0), 0);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(l.first[0], 7);
  EXPECT_EQ(l.first[1], 300);
  EXPECT_EQ(group_stem_values(v, l, nullptr, 2, 0), 0);  // nothing from the end on
  EXPECT_EQ(l.count, 2);
  int32_t first, n;
  find_index_value(v, 1, first, n);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(n, 2);
  // An index that is not found also gives first = 0, which is a valid position, so a caller has to
  // test the number n and not first.
  find_index_value(v, 5, first, n);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(n, 0);
  value_list_free(v);
  line_list_free(l);
}

TEST(WorkRecords, PointWorkAllocationFailureAndGrowth) {
  PointWork pw;
  // A recognisable capacity is set beforehand to show that a failed allocation does not touch it.
  pw.capacity = 7;
  {
    FailGuard fail(3, 1);  // the fourth array fails
    EXPECT_EQ(alloc_point_work(pw, 10), kStemNoMemory);
  }
  EXPECT_EQ(pw.capacity, 7);
  EXPECT_EQ(pw.tx, nullptr);  // given back at once: the caller never releases it
  ASSERT_EQ(alloc_point_work(pw, 50), 0);
  for (int k = 0; k < 50; ++k) pw.tx[k] = 1.0;
  ASSERT_EQ(grow_point_work(pw, 40), 0);  // room enough: nothing happens
  EXPECT_EQ(pw.capacity, 50);
  // The request for 120 is given 100 more, 220 in all. The old 50 values are kept and the new part
  // is zeroed.
  ASSERT_EQ(grow_point_work(pw, 120), 0);
  EXPECT_EQ(pw.capacity, 220);
  EXPECT_EQ(pw.tx[49], 1.0);
  EXPECT_EQ(pw.tx[50], 0.0);
  EXPECT_EQ(pw.chord_len[219], 0.0);
  {
    FailGuard fail(2, 1);
    EXPECT_EQ(grow_point_work(pw, 300), kStemNoMemory);
  }
  EXPECT_EQ(pw.capacity, 220);
  free_point_work(pw);
  EXPECT_EQ(pw.capacity, 0);
  // Clearing is also called on a record whose arrays are already gone and whose capacity is 0.
  clear_point_work(pw);
}

TEST(WorkRecords, EmptyRecordsAndFailuresAreReleasedCleanly) {
  StemCandidateSet c;
  DiagonalStemSet d;
  StemResultSet r;
  StemPairSet p;
  StemOutline o;
  // A size of 0 still produces real arrays, so a null pointer does not stand for an empty record.
  EXPECT_EQ(alloc_stem_candidate_set(c, 0), 0);
  EXPECT_NE(c.k11_value, nullptr);
  EXPECT_EQ(alloc_diagonal_stem_set(d, 0), 0);
  EXPECT_EQ(alloc_stem_result_set(r, 0), 0);
  EXPECT_EQ(alloc_stem_pair_set(p, 0), 0);
  free_stem_candidate_set(c);
  free_diagonal_stem_set(d);
  free_stem_result_set(r);
  free_stem_pair_set(p);
  {
    // The 21st allocation fails and only that one, so the outline arrays made next under the same
    // guard succeed. The half-made candidate set is released by the caller further down, unlike
    // the point work, which gives its arrays back itself.
    FailGuard fail(20, 1);
    EXPECT_EQ(alloc_stem_candidate_set(c, 10), 1);
    EXPECT_EQ(alloc_stem_outline_arrays(o, 10), 0);
  }
  {
    FailGuard fail(9, 1);
    StemOutline o2;
    EXPECT_EQ(alloc_stem_outline_arrays(o2, 10), 1);
    EXPECT_EQ(o2.points.second, nullptr);
    release_stem_outline(o2);
  }
  free_stem_candidate_set(c);
  release_stem_outline(o);
}

TEST(StemListAlloc, FailedPartnerArrayKeepsWhatWasMadeReleasable) {
  StemList l;
  {
    // The entry array and two partner arrays succeed, and the third partner array fails. The
    // capacity is already 5 by then, so releasing has to cope with entries that have no partner
    // array.
    FailGuard fail(3, 1);
    EXPECT_EQ(stem_list_alloc(l, 5), kStemNoMemory);
  }
  EXPECT_EQ(l.capacity, 5);
  stem_list_free(l);  // releases the two partner arrays made
  EXPECT_EQ(l.entries, nullptr);
  EXPECT_EQ(stem_list_alloc(l, 0), 0);
  EXPECT_EQ(l.capacity, 0);
  stem_list_free(l);
}

TEST(LineListRange, TwoFirstValues) {
  StemLineList l;
  ASSERT_EQ(line_list_make_range(l, 100, 2000), 0);
  EXPECT_EQ(l.count, 2);
  EXPECT_EQ(l.first[1], 2000);
  EXPECT_EQ(l.second[0], 0);
  StemLineList copy;
  // The target of the copy is initialised first but has no arrays yet; the copy makes them with
  // the usual capacity of 50, not with the 2 entries in use.
  line_list_init(copy);
  ASSERT_EQ(line_list_copy(copy, l), 0);
  EXPECT_EQ(copy.capacity, 50);
  EXPECT_EQ(copy.first[0], 100);
  line_list_free(copy);
  line_list_free(l);
}

}  // namespace
}  // namespace orl::stems
