// Hint list remapping and glyph classes.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <vector>

#include "truetype/hinting/glyph_class.h"
#include "truetype/hinting/remap_hint_lists.h"

namespace orl::truetype {
namespace {

// Lists with one or two entries of every kind, point numbers below 20.
std::unique_ptr<ZiHintBlock> sample_lists() {
  auto h = zi_hints_new();
  for (int k = 0; k < kZiHintKinds; ++k) {
    ZiHintList& l = (*h)[k];
    // entry_size is in bytes while the entries are 16-bit words, hence the division by two here
    // and in used().
    const int words = l.entry_size / 2;
    // Lists at even positions get one entry and those at odd positions two, so both counts are
    // exercised.
    for (int e = 0; e < 1 + k % 2; ++e) {
      std::vector<std::int16_t> entry(static_cast<std::size_t>(words));
      // The remainder keeps point numbers inside the 20-entry tables of the tests. For k = 5, e =
      // 1, w = 2 the word is 12.
      for (int w = 0; w < words; ++w) entry[static_cast<std::size_t>(w)] = static_cast<std::int16_t>((k + e + w * 3) % 20);
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
      // used in a function that returns one.
      EXPECT_EQ(zi_hint_append(l, entry.data()), 0);
    }
  }
  return h;
}

std::vector<std::int16_t> used(const ZiHintList& l) {
  // The entries lie flat in one vector that may be larger than what is in use, so the comparison
  // stops after count entries.
  return {l.entries.begin(), l.entries.begin() + l.count * (l.entry_size / 2)};
}

TEST(Remap, IdentityTableCopiesAllLists) {
  auto src = sample_lists();
  std::vector<std::uint32_t> table(20);
  // New point i continues source point i, so point words and copied words must both come out
  // unchanged.
  std::iota(table.begin(), table.end(), 0u);
  std::unique_ptr<ZiHintBlock> out;
  ASSERT_EQ(remap_hint_lists(*src, out, 20, table.data()), 0);
  for (int k = 0; k < kZiHintKinds; ++k) {
    const ZiHintList& a = (*src)[k];
    const ZiHintList& b = (*out)[k];
    // Kinds are numbered from 1 while the block is indexed from 0, which is why the tests below
    // write KIND - 1.
    EXPECT_EQ(b.kind, k + 1);
    EXPECT_EQ(b.entry_size, a.entry_size);
    EXPECT_EQ(b.count, a.count);
    EXPECT_EQ(b.capacity, a.count) << "exactly the source count";
    EXPECT_EQ(b.entries.size(), static_cast<std::size_t>(a.count * (a.entry_size / 2)));
    EXPECT_EQ(used(b), used(a)) << "kind " << k + 1;
  }
}

TEST(Remap, RenumberedAndCopiedValuesByKind) {
  auto src = zi_hints_new();
  // Source points 5, 6, 7, 8; new points 0..3 continue 8, 7, 6, 5 (table's
  // high half is not part of the number).
  const std::vector<std::uint32_t> table = {0x10008, 7, 6, 5};
  // An ASSERT inside a lambda leaves just the lambda, so after a failed append the test would go
  // on to the remap.
  auto put = [&](int kind, std::vector<std::int16_t> e) { ASSERT_EQ(zi_hint_append((*src)[kind - 1], e.data()), 0); };
  put(ABSHORIZLINE, {5});
  put(RELLINEFOGL, {6, 3});
  put(RELHORIZLINE, {5, 8, 11});
  // The first two words are points and are renumbered: 7 is found at index 1 and 6 at index 2. The
  // last two, 9 and 2, are copied as they are, although 9 is not a source point in the table.
  put(HORIZSERIF, {7, 6, 9, 2});
  put(DIAGONAL, {5, 6, 7, 8});
  std::unique_ptr<ZiHintBlock> out;
  ASSERT_EQ(remap_hint_lists(*src, out, 4, table.data()), 0);
  EXPECT_EQ(used((*out)[ABSHORIZLINE - 1]), (std::vector<std::int16_t>{3}));
  EXPECT_EQ(used((*out)[RELLINEFOGL - 1]), (std::vector<std::int16_t>{2, 3}));
  // The table is searched by source point and gives its index: 5 stands at 3 and 8 at 0. The third
  // word, 11, is not a point and is copied.
  EXPECT_EQ(used((*out)[RELHORIZLINE - 1]), (std::vector<std::int16_t>{3, 0, 11}));
  EXPECT_EQ(used((*out)[HORIZSERIF - 1]), (std::vector<std::int16_t>{1, 2, 9, 2}));
  EXPECT_EQ(used((*out)[DIAGONAL - 1]), (std::vector<std::int16_t>{3, 2, 1, 0}));
}

TEST(Remap, DroppedEntryGivesMinusOneAndOtherListsAreCopied) {
  auto src = zi_hints_new();
  // No new point continues source point 9, so the second entry cannot be expressed in the new
  // numbering.
  const std::int16_t keep[] = {1, 2, 0}, drop[] = {1, 9, 0}, line[] = {2};
  zi_hint_append((*src)[RELHORIZLINE - 1], keep);
  zi_hint_append((*src)[RELHORIZLINE - 1], drop);
  zi_hint_append((*src)[ABSVERTLINE - 1], line);
  const std::vector<std::uint32_t> table = {0, 1, 2, 3};
  std::unique_ptr<ZiHintBlock> out;
  // Status -1 reports a loss, not a failure: the output block is still built and holds what could
  // be kept.
  EXPECT_EQ(remap_hint_lists(*src, out, 4, table.data()), -1);
  EXPECT_EQ(used((*out)[RELHORIZLINE - 1]), (std::vector<std::int16_t>{1, 2, 0})) << "the whole entry dropped";
  EXPECT_EQ(used((*out)[ABSVERTLINE - 1]), (std::vector<std::int16_t>{2}));
}

TEST(Remap, TwoContinuationsTakeTheLowerIndexAndListsGrow) {
  auto src = zi_hints_new();
  const std::int16_t e[] = {4};
  zi_hint_append((*src)[HORPEAK - 1], e);
  // Source point 4 is continued by new points 1 and 3, and the result below is 1.
  const std::vector<std::uint32_t> table = {1, 4, 2, 4};
  std::unique_ptr<ZiHintBlock> out;
  ASSERT_EQ(remap_hint_lists(*src, out, 4, table.data()), 0);
  ZiHintList& l = (*out)[HORPEAK - 1];
  EXPECT_EQ(used(l), (std::vector<std::int16_t>{1}));
  EXPECT_TRUE((*out)[FLEX - 1].entries.empty()) << "no entry array for an empty list";
  EXPECT_EQ((*out)[FLEX - 1].capacity, 0);
  // The remapped list has room for its one entry, so these 20 appends force it to grow. With
  // values 10 to 29 the count becomes 21 and the last word is 29.
  for (std::int16_t v = 10; v < 30; ++v) ASSERT_EQ(zi_hint_append(l, &v), 0);
  EXPECT_EQ(l.count, 21);
  EXPECT_EQ(l.entries[20], 29);
}

TEST(Remap, AllocationFailureGivesSeventeen) {
  auto src = sample_lists();
  std::vector<std::uint32_t> table(20);
  std::iota(table.begin(), table.end(), 0u);
  // With 0 the first allocation already fails and no block exists. With 1 and 5 the block is there
  // and the failure comes later, while it is being filled.
  for (int after : {0, 1, 5}) {
    std::unique_ptr<ZiHintBlock> out;
    remap_fail_allocation_after(after);
    EXPECT_EQ(remap_hint_lists(*src, out, 20, table.data()), 17) << after;
    // The failure setting outlives the call, so it is switched off before anything else runs. The
    // check above is an EXPECT, which lets this line run even when it fails.
    remap_fail_allocation_after(-1);
    EXPECT_EQ(out == nullptr, after == 0) << "the lists as far as they were built";
  }
}

TEST(Remap, DamagedCountReadsNoFurther) {
  auto src = zi_hints_new();
  const std::int16_t e[] = {0};
  zi_hint_append((*src)[0], e);
  (*src)[0].count = 500;  // more than its entries hold
  const std::uint32_t table[] = {0};
  std::unique_ptr<ZiHintBlock> out;
  // The call gives the same -1 as for a dropped entry, so a caller cannot tell the two apart by
  // the status.
  EXPECT_EQ(remap_hint_lists(*src, out, 1, table), -1);
  EXPECT_LE((*out)[0].count, 8);
}

TEST(GlyphClass, ListsOfThePart) {
  EXPECT_EQ(capital_list().size(), 211u);
  EXPECT_EQ(lower_case_list().size(), 219u);
  EXPECT_EQ(figure_list().size(), 11u);
  // The lists as written out, value by value.
  std::set<unsigned> caps, lows;
  // The upper bound b is included. A step of 2 picks one half of a range in which capitals and
  // small letters alternate.
  auto add = [](std::set<unsigned>& s, unsigned a, unsigned b, unsigned step = 1) {
    for (unsigned v = a; v <= b; v += step) s.insert(v);
  };
  add(caps, 'A', 'Z');
  for (unsigned v : {0xA5u, 0xAEu, 0xAFu, 0x1FAu, 0x1FCu, 0x1FEu, 0x386u, 0x38Cu, 0x38Eu, 0x38Fu, 0x490u, 0x1E80u,
                     0x1E82u, 0x1E84u, 0x1EF2u, 0x2126u, 0x2211u})
    caps.insert(v);
  // The two ranges leave out 0xD7, the multiplication sign, as the small letters below leave out
  // 0xF7, the division sign. Both end up in class 1.
  add(caps, 0xC0, 0xD6);
  add(caps, 0xD8, 0xDE);
  add(caps, 0x100, 0x136, 2);
  // The parity changes here: capitals are even up to 0x136, odd from 0x139 to 0x147, and even
  // again from 0x14A. The small letters below take the opposite parity.
  add(caps, 0x139, 0x147, 2);
  add(caps, 0x14A, 0x178, 2);
  add(caps, 0x179, 0x17D, 2);
  add(caps, 0x388, 0x38A);
  add(caps, 0x391, 0x3A1);
  add(caps, 0x3A3, 0x3AB);
  add(caps, 0x401, 0x40C);
  add(caps, 0x40E, 0x42F);
  add(lows, 'a', 'z');
  for (unsigned v : {0xA2u, 0xB5u, 0x17Fu, 0x192u, 0x1FBu, 0x1FDu, 0x1FFu, 0x390u, 0x45Eu, 0x45Fu, 0x491u, 0x1E81u,
                     0x1E83u, 0x1E85u, 0x1EF3u, 0x2105u, 0xFB01u, 0xFB02u})
    lows.insert(v);
  add(lows, 0xDF, 0xF6);
  add(lows, 0xF8, 0xFF);
  add(lows, 0x101, 0x137, 2);
  add(lows, 0x138, 0x148, 2);
  add(lows, 0x149, 0x177, 2);
  add(lows, 0x17A, 0x17E, 2);
  add(lows, 0x3AC, 0x3CE);
  add(lows, 0x430, 0x44F);
  add(lows, 0x451, 0x45C);
  // A set drops duplicates, so matching the list sizes shows that no value was entered twice
  // above. The loop below relies on these sets being complete.
  ASSERT_EQ(caps.size(), 211u);
  ASSERT_EQ(lows.size(), 219u);
  // The expected class is tested in the order figures, capitals, small letters, with 1 for the
  // rest. ASSERT stops at the first wrong value, where EXPECT could print thousands.
  for (unsigned v = 0; v <= 0xFFFF; ++v) {
    const int want = (v == 0x24 || (v >= '0' && v <= '9')) ? 4 : caps.count(v) ? 2 : lows.count(v) ? 3 : 1;
    ASSERT_EQ(glyph_class(v), want) << std::hex << v;
  }
  EXPECT_EQ(glyph_class(0x41), 2);
  EXPECT_EQ(glyph_class(0xB5), 3);
  EXPECT_EQ(glyph_class(0x24), 4);
  EXPECT_EQ(glyph_class(0x20), 1);
  // The low 16 bits of 0x10041 are 'A', so cutting the value to 16 bits would wrongly give class
  // 2.
  EXPECT_EQ(glyph_class(0x10041), 1);
}

}  // namespace
}  // namespace orl::truetype
