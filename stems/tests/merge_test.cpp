/*
 * Checks the steps that shrink a stem list, merging edges at one position and deleting marked
 * entries, and the scaling of stem widths. Entries name their masters and partners by index, so
 * every removal has to renumber the links that remain and drop those to entries that are gone.
 * Fixed cases pin down which entry survives a merge, and a randomised test checks the links over
 * many lists. The scaling tests work through global width settings, which have to be put back to 0
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "stems/list_ops.h"
#include "stems/stem_lists.h"
#include "stems/stem_merge.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;

// The value field holds each entry's original index, so a test can tell which entry survived after
// the indexes have shifted. All extents are equal and the fitted positions start out unmoved, so
// neither favours one entry unless a test changes them.
struct List {
  explicit List(std::vector<double> pos) {
    EXPECT_EQ(stem_list_alloc(l, static_cast<int>(pos.size())), 0);
    l.count = static_cast<int>(pos.size());
    for (size_t k = 0; k < pos.size(); ++k) {
      l.entries[k].position = l.entries[k].fitted = pos[k];
      l.entries[k].value = static_cast<int>(k);
      l.entries[k].extent = {0, 100};
    }
  }
  ~List() { stem_list_free(l); }
  StemList l;
};

// Every stored index names a live entry, and masters and partners agree.
void expect_consistent(const StemList& l) {
  for (int32_t k = 0; k < l.count; ++k) {
    const StemEntry& e = l.entries[k];
    EXPECT_FALSE(e.flags & ef::kDeleted) << k;
    // The master field is checked only when kLinked is set; without that flag it need not hold an
    // index.
    if (e.flags & ef::kLinked) {
      ASSERT_GE(e.master, 0) << k;
      ASSERT_LT(e.master, l.count) << k;
    }
    for (int16_t q = 0; q < e.partner_count; ++q) {
      ASSERT_GE(e.partners[q], 0);
      ASSERT_LT(e.partners[q], l.count);
    }
  }
}

TEST(MergeCoinciding, ThreeEdgesAtOnePositionKeepTheMaster) {
  Outline o({{{{13, 0, 0}, {13, 120, 0}, {13, 120, 10}}}});
  List a({50, 120, 120, 120, 200});
  StemList& l = a.l;
  // 0 is the master of 4; 2 is a master; 1 and 3 are partners of 0.
  stem_option_word = 0;
  // The step counts put the partners exactly on their own positions: 50 + 150 = 200 and 50 + 70 =
  // 120.
  ASSERT_EQ(stem_link_partner(o.o.points, l, 0, 4, 150, 1.0, 0), 0);
  ASSERT_EQ(stem_link_partner(o.o.points, l, 0, 1, 70, 1.0, 0), 0);
  l.entries[2].flags |= ef::kMaster | ef::kPaired;
  // Entry 3 is linked by hand because entry 1 already holds the link at 120, and with the option
  // word at 0 stem_link_partner refuses a second one at the same position.
  l.entries[3].flags |= ef::kPaired | ef::kLinked;
  l.entries[3].master = 0;
  ASSERT_EQ(stem_add_partner(3, 0, l), 0);
  StemParams p;
  ASSERT_EQ(stem_merge_coinciding(o.o, l, p, 1.0, 1), 0);
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(l.entries[1].value, 2);  // the master at 120 stays
  EXPECT_EQ(l.entries[0].partner_count, 1);  // 1 and 3 are no partners any more
  EXPECT_EQ(l.entries[0].partners[0], 2);    // 4, now at index 2
  EXPECT_EQ(l.entries[2].master, 0);
  expect_consistent(l);
}

TEST(MergeCoinciding, PlainEntriesKeepTheirFirstRoundedAsAMaster) {
  Outline o({{{{13, 0, 0}, {13, 120, 0}, {13, 120, 10}}}});
  List a({120.4, 120.4, 120.4});
  StemParams p;
  // With a step of 1 the shared position 120.4 is rounded to 120. All three entries are equal, so
  // the first one is kept, and it becomes a paired master although it was neither before.
  ASSERT_EQ(stem_merge_coinciding(o.o, a.l, p, 1.0, 1), 0);
  ASSERT_EQ(a.l.count, 1);
  EXPECT_EQ(a.l.entries[0].value, 0);
  EXPECT_EQ(a.l.entries[0].fitted, 120);
  EXPECT_EQ(a.l.entries[0].flags, ef::kMaster | ef::kPaired);
}

TEST(MergeCoinciding, MastersCloserThanATenthMerge) {
  // Two masters at 100 and 100.05 (fitted): the one without partners goes and
  // its points move onto the other's position.
  Outline o({{{{13, 100.05, 0}, {13, 100.05, 500}, {13, 300, 500}}}});
  List a({100, 100.05});
  // Only the flag says that this entry has partners; none is stored. It is enough to decide which
  // of the two masters stays.
  a.l.entries[0].flags = ef::kMaster | ef::kPaired | ef::kHasPartners;
  a.l.entries[1].flags = ef::kMaster | ef::kPaired;
  a.l.entries[1].first_point = 0;
  a.l.entries[1].second_point = 1;
  StemParams p;
  ASSERT_EQ(stem_merge_coinciding(o.o, a.l, p, 1.0, 1), 0);
  ASSERT_EQ(a.l.count, 1);
  EXPECT_EQ(a.l.entries[0].value, 0);
  EXPECT_EQ(o.o.points.x[0], 100);
  EXPECT_EQ(o.o.points.x[1], 100);
  EXPECT_EQ(o.o.points.x[3], 100);  // the closing point follows the first
}

TEST(MergeCoinciding, RandomListsKeepEveryStoredIndexValid) {
  // The fixed seed gives the same lists in every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  Outline o({{{{13, 0, 0}, {13, 120, 0}, {13, 120, 10}}}});
  for (int round = 0; round < 300; ++round) {
    const int n = 2 + static_cast<int>(rng() % 12);
    std::vector<double> pos;
    // Only five positions, 0 to 40, are possible for 2 to 13 entries, so coinciding edges are
    // frequent.
    for (int k = 0; k < n; ++k) pos.push_back(10.0 * static_cast<int>(rng() % 5));
    std::sort(pos.begin(), pos.end());
    List a(pos);
    StemList& l = a.l;
    stem_option_word = static_cast<int16_t>(rng() % 2);
    for (int k = 0; k < n; ++k) {
      l.entries[k].extent = {0, static_cast<double>(10 + rng() % 90)};
      // The offsets are 0, 0.04 or 0.08, all under the tenth within which masters merge.
      l.entries[k].fitted = pos[k] + static_cast<double>(rng() % 3) * 0.04;
      if (rng() % 4 == 0) l.entries[k].flags |= ef::kMatched;
    }
    for (int links = static_cast<int>(rng() % 6); links > 0; --links) {
      int m = static_cast<int>(rng() % n), e = static_cast<int>(rng() % n);
      // An entry can have only one master, so entries already linked are skipped, as are links of
      // an entry to itself. An entry that is itself linked may still become the master of another.
      if (m == e || (l.entries[e].flags & ef::kLinked)) continue;
      ASSERT_EQ(stem_link_partner(o.o.points, l, m, e, static_cast<int32_t>(rng() % 3), 10.0, 0), 0);
    }
    // Linked entries are not marked, but their masters can be. This produces live entries whose
    // master disappears, and deletion has to clear their link.
    for (int k = 0; k < n; ++k)
      if (rng() % 5 == 0 && !(l.entries[k].flags & ef::kLinked)) l.entries[k].flags |= ef::kDeleted;
    if (rng() % 2) {
      // Deletion alone: every link between surviving entries still names the
      // same entry (entries are tagged by their value field).
      std::vector<std::pair<int, int>> links;  // (tag, master tag)
      std::vector<std::pair<int, int>> partners;  // (tag, partner tag)
      auto live = [&](int k) { return !(l.entries[k].flags & ef::kDeleted); };
      for (int k = 0; k < l.count; ++k) {
        const StemEntry& e = l.entries[k];
        if (!live(k)) continue;
        // A link counts only if both its ends survive. It is noted by tags, because the indexes
        // change during deletion.
        if ((e.flags & ef::kLinked) && live(e.master)) links.push_back({e.value, l.entries[e.master].value});
        for (int16_t q = 0; q < e.partner_count; ++q)
          if (live(e.partners[q])) partners.push_back({e.value, l.entries[e.partners[q]].value});
      }
      stem_list_delete_marked(l);
      std::vector<std::pair<int, int>> links_after, partners_after;
      for (int k = 0; k < l.count; ++k) {
        const StemEntry& e = l.entries[k];
        if (e.flags & ef::kLinked) links_after.push_back({e.value, l.entries[e.master].value});
        for (int16_t q = 0; q < e.partner_count; ++q) partners_after.push_back({e.value, l.entries[e.partners[q]].value});
      }
      // The vectors are compared in order, so this also requires the remaining linked entries and
      // partners to keep their sequence.
      EXPECT_EQ(links_after, links);
      EXPECT_EQ(partners_after, partners);
    } else {
      StemParams p;
      ASSERT_EQ(stem_merge_coinciding(o.o, l, p, 10.0, 1), 0);
    }
    expect_consistent(l);
  }
  stem_option_word = 0;
}

TEST(ScaleWidths, OneStemScaledAboutItsCentre) {
  List a({100, 180});
  a.l.entries[0].master = 180;  // the opposite edge's truncated position
  a.l.entries[1].master = 100;
  stem_x_width_setting = 0;
  stem_y_width_setting = 1.5f;
  // The x setting is 0, so the y factor applies. The centre is 140 and the half width 40 * 1.5 =
  // 60, which gives 80 and 200.
  ASSERT_EQ(stem_scale_widths(a.l), 0);
  EXPECT_EQ(a.l.entries[0].fitted, 80);
  EXPECT_EQ(a.l.entries[1].fitted, 200);
  stem_y_width_setting = 0;
  a.l.entries[0].fitted = 7;
  ASSERT_EQ(stem_scale_widths(a.l), 0);  // no factor: nothing changes
  EXPECT_EQ(a.l.entries[0].fitted, 7);
}

TEST(ScaleWidths, EntriesAtOnePositionShareTheFittedPositionAndOneIsDeleted) {
  List a({100, 100, 180});
  a.l.entries[0].master = 180;
  a.l.entries[1].master = 180;
  a.l.entries[2].master = 100;
  stem_x_width_setting = 2.0f;
  ASSERT_EQ(stem_scale_widths(a.l), 0);
  // The global is reset before the ASSERT below, which would leave the test on failure and pass
  // the factor on to later tests.
  stem_x_width_setting = 0;
  ASSERT_EQ(a.l.count, 2);
  // The width of 80 is doubled to 160 about the centre 140, from 60 to 220.
  EXPECT_EQ(a.l.entries[0].fitted, 60);
  EXPECT_EQ(a.l.entries[1].fitted, 220);
}

}  // namespace
}  // namespace orl::stems
