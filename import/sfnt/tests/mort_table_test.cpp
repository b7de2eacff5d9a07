// The vertical-forms reader on hand-made 'mort' tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "import/sfnt/mort_table.h"
#include "import/sfnt/tests/sfnt_test_util.h"

namespace {

using sfnt_test::Be;

// A noncontextual subtable with a lookup of `format` and the given units.
std::vector<std::uint8_t> noncontextual(int format, int unit_size, const std::vector<std::vector<int>>& units) {
  // The length is written as 0 and patched at the end, once the units are in. Format sits at byte
  // 8, the unit size at 10, the unit count at 12, and the units start at 20.
  Be b;
  b.u16(0).u16(0x8004).u32(1).u16(format);
  b.words({unit_size, static_cast<int>(units.size()), 0, 0, 0});
  for (auto& u : units) {
    b.u16(u[0]);
    // The value's width follows the unit size: after the two-byte glyph come one, two or four
    // bytes for sizes 3, 4 and 6.
    if (format == 6 && unit_size == 3) b.u8(u[1]);
    if (format == 6 && unit_size == 4) b.u16(u[1]);
    if (format == 6 && unit_size == 6) b.u32(static_cast<std::uint32_t>(u[1]));
    // A format 2 unit is a range with its last glyph first, so {130, 120, 300} covers glyphs 120
    // to 130.
    if (format == 2) b.u16(u[1]).u16(u[2]);
  }
  b.patch16(0, static_cast<int>(b.size()));
  return b.v();
}

// A contextual subtable: nClasses 5, class table at 10, state array at 16,
// entry table at 36, substitution table at 44 (offsets from the state table).
std::vector<std::uint8_t> contextual(int n_classes = 5) {
  Be b;
  // The length is the 8-byte header plus a 52-byte state table, which ends with the four
  // substitution words at 44.
  b.u16(8 + 52).u16(0x0001).u32(1);
  b.words({n_classes, 10, 16, 36, 44});
  b.words({50, 2}).u8(1).u8(2);
  // Twenty bytes at five classes a row make the four states that the parser reports.
  for (int i = 0; i < 20; ++i) b.u8(i % 5);
  b.words({0, 0, 1, 0x8000});
  b.words({7, 8, 9, 10});
  return b.v();
}

std::vector<std::uint8_t> mort(const std::vector<std::vector<std::uint8_t>>& subtables) {
  Be b;
  b.u32(0x00010000).u32(1);
  std::size_t chain = b.size();
  b.u32(1).u32(0).u16(1).u16(static_cast<int>(subtables.size()));
  b.words({3, 0}).u32(1).u32(0);  // one feature entry: vertical substitution on
  for (auto& s : subtables) b.bytes(s);
  // The chain's length counts from its own first byte, so the table's 8-byte header is left out.
  std::uint32_t len = static_cast<std::uint32_t>(b.size() - chain);
  auto v = b.v();
  for (int i = 0; i < 4; ++i) v[chain + 4 + i] = static_cast<std::uint8_t>(len >> (24 - 8 * i));
  return v;
}

struct Pairs {
  // The count starts at -1, so a test that finds 0 knows the collector wrote it.
  std::int32_t *base = nullptr, *vert = nullptr, count = -1;
  ~Pairs() {
    std::free(base);
    std::free(vert);
  }
};

TtStatus parse(const std::vector<std::uint8_t>& bytes, MortTable** t) {
  // Callers pass temporaries and go on using the parsed table, so it must not point into these
  // bytes.
  return parse_mort_table(bytes.data(), static_cast<std::uint32_t>(bytes.size()), t);
}

TEST(Mort, NoncontextualFormat6GivesThePairs) {
  for (int unit : {3, 4, 6}) {
    MortTable* t = nullptr;
    // Unit size 3 leaves one byte for the value, and 450 would not fit in it.
    int v0 = unit == 3 ? 200 : 450, v1 = unit == 3 ? 201 : 451;
    ASSERT_EQ(parse(mort({noncontextual(6, unit, {{120, v0}, {121, v1}})}), &t), 0) << unit;
    Pairs p;
    collect_vertical_pairs(t, &p.base, &p.vert, &p.count);
    ASSERT_EQ(p.count, 2) << unit;
    EXPECT_EQ(p.base[0], 120);
    EXPECT_EQ(p.vert[0], v0);  // unitSize 3: the value byte is read
    EXPECT_EQ(p.base[1], 121);
    EXPECT_EQ(p.vert[1], v1);
    EXPECT_EQ(t->chains[0].features[0].featureType, 3);
    free_mort_table(&t);
    EXPECT_EQ(t, nullptr);
  }
}

TEST(Mort, AContextualSubtableMeansNoPairs) {
  MortTable* t = nullptr;
  testing::internal::CaptureStdout();
  // The first subtable alone would give the pair 120 to 450; the contextual one beside it empties
  // the whole result.
  ASSERT_EQ(parse(mort({noncontextual(6, 4, {{120, 450}}), contextual()}), &t), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "numStates: 4\nTableLength: 8\n");
  const MortSubtable& s = t->chains[0].subtables[1];
  EXPECT_EQ(s.type, 1);
  ASSERT_TRUE(s.stateTable);
  EXPECT_EQ(s.stateTable->numStates, 4);
  EXPECT_EQ(s.stateTable->nGlyphs, 2);
  EXPECT_EQ(s.stateTable->nEntries, 2u);
  EXPECT_EQ(s.stateTable->entries[3], 0x8000);
  EXPECT_EQ(s.substitution[3], 10);
  Pairs p;
  collect_vertical_pairs(t, &p.base, &p.vert, &p.count);
  EXPECT_EQ(p.count, 0);
  free_mort_table(&t);
}

TEST(Mort, Format2LookupParsesWithoutPairs) {
  MortTable* t = nullptr;
  ASSERT_EQ(parse(mort({noncontextual(2, 6, {{130, 120, 300}})}), &t), 0);
  EXPECT_EQ(t->chains[0].subtables[0].nUnits, 1);
  Pairs p;
  collect_vertical_pairs(t, &p.base, &p.vert, &p.count);
  EXPECT_EQ(p.count, 0);
  free_mort_table(&t);
}

TEST(Mort, DamagedTablesGiveAStatus) {
  struct Case {
    const char* rule;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nClasses 0", mort({contextual(0)})},
      {"lookup format 8", mort({noncontextual(8, 4, {})})},
      {"units beyond the subtable", [] {
         auto s = noncontextual(6, 4, {{1, 2}});
         // The count becomes 200 units of 4 bytes, 800 bytes where only 4 are present.
         s[13] = 200;  // nUnits
         return mort({s});
       }()},
      {"chain longer than the table", [] {
         auto m = mort({noncontextual(6, 4, {{1, 2}})});
         // Byte 12 is the top byte of the chain length: 8 bytes of table header, then 4 of flags.
         m[12] = 0x7F;
         return m;
       }()},
      {"table cut", std::vector<std::uint8_t>{0, 1, 0, 0, 0, 0}},
      {"more chains than fit", [] {
         auto m = mort({noncontextual(6, 4, {{1, 2}})});
         // Byte 4 is the top byte of the chain count, which becomes 0x40000001.
         m[4] = 0x40;
         return m;
       }()},
  };
  for (auto& c : cases) {
    MortTable* t = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse(c.bytes, &t), kTtBadValue) << c.rule;
    testing::internal::GetCapturedStdout();
    Pairs p;
    // Collecting and freeing must also cope with whatever a failed parse left in t.
    collect_vertical_pairs(t, &p.base, &p.vert, &p.count);
    free_mort_table(&t);
  }
}

}  // namespace
