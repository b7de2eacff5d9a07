// The table readers on small hand-made tables: layouts, counts checked
// against the table, name strings and kern subtables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "import/sfnt/cmap_table.h"
#include "import/sfnt/tests/sfnt_test_util.h"
#include "import/sfnt/tt_tables.h"

namespace {

using sfnt_test::Be;

TEST(TtTables, HmtxLongMetricsThenSideBearings) {
  // numberOfHMetrics 1, five glyphs: one advance for all, four lsb after it.
  Be b;
  b.words({600, 10, 20, 30, 40, 50});
  HmtxEntry* e = nullptr;
  ASSERT_EQ(parse_hmtx_table(b.v().data(), 12, 5, 1, &e), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e[i].advanceWidth, 600);
  EXPECT_EQ(e[0].lsb, 10);
  EXPECT_EQ(e[4].lsb, 50);
  free_hmtx_table(&e);
  // As many long metrics as glyphs: no side-bearing array is read.
  ASSERT_EQ(parse_hmtx_table(b.v().data(), 12, 3, 3, &e), 0);
  EXPECT_EQ(e[2].advanceWidth, 40);
  EXPECT_EQ(e[2].lsb, 50);
  free_hmtx_table(&e);
  struct Bad {
    int glyphs, metrics;
    std::uint32_t length;
  } bad[] = {{5, 0, 12}, {5, 6, 12}, {5, 1, 11}, {5, 3, 15}};  // no metrics, too many, table too short
  for (auto c : bad) {
    EXPECT_EQ(parse_hmtx_table(b.v().data(), c.length, c.glyphs, c.metrics, &e), kTtBadValue);
    EXPECT_EQ(e, nullptr);
  }
}

TEST(TtTables, FixedLayoutsNeedTheirLength) {
  std::vector<std::uint8_t> big(100, 0);
  big[1] = 1;  // OS/2 version 1 / head version high byte...
  HeadRecord* h = nullptr;
  MaxpRecord* m = nullptr;
  PostRecord* p = nullptr;
  HheaRecord* a = nullptr;
  Os2Record* o = nullptr;
  EXPECT_EQ(parse_head_table(big.data(), 53, &h), kTtBadValue);
  EXPECT_EQ(parse_maxp_table(big.data(), 6, &m), kTtBadValue);  // a CFF font's maxp 0.5
  EXPECT_EQ(parse_post_table(big.data(), 31, &p), kTtBadValue);
  EXPECT_EQ(parse_hhea_table(big.data(), 35, &a), kTtBadValue);
  EXPECT_EQ(parse_os2_table(big.data(), 68, &o), kTtBadValue);
  free_os2_table(&o);
  EXPECT_EQ(parse_os2_table(big.data(), 78, &o), kTtBadValue);  // version 1 needs 86
  ASSERT_TRUE(h && m && p && a && o);
  EXPECT_EQ(m->numGlyphs, 0);  // records stay zero
  free_head_table(&h);
  free_maxp_table(&m);
  free_post_table(&p);
  free_hhea_table(&a);
  free_os2_table(&o);
  EXPECT_EQ(h, nullptr);
}

TEST(TtTables, Os2CodePagesOnlyForVersionOne) {
  for (int version : {0, 1, 2, 3}) {
    std::vector<std::uint8_t> t(96, 0);
    t[1] = static_cast<std::uint8_t>(version);
    t[78] = 0x12;  // ulCodePageRange1 = 0x12000034
    t[81] = 0x34;
    t[85] = 7;
    Os2Record* o = nullptr;
    ASSERT_EQ(parse_os2_table(t.data(), 96, &o), 0);
    EXPECT_EQ(o->ulCodePageRange1, version == 1 ? 0x12000034u : 1u) << version;
    EXPECT_EQ(o->ulCodePageRange2, version == 1 ? 7u : 1u) << version;
    free_os2_table(&o);
  }
}

TEST(TtTables, HeadKeepsTheLowHalvesOfTheDates) {
  for (std::uint32_t hi : {0u, 0x12u}) {
    auto t = sfnt_test::head_table(1000, 1, hi, 0xCAFEBABE);
    HeadRecord* h = nullptr;
    ASSERT_EQ(parse_head_table(t.data(), 54, &h), 0);
    EXPECT_EQ(h->modified, 0xCAFEBABEu);
    EXPECT_EQ(h->created, 0xAABBCCDDu);
    EXPECT_EQ(h->unitsPerEm, 1000);
    EXPECT_EQ(h->indexToLocFormat, 1);
    EXPECT_EQ(h->xMin, -100);
    free_head_table(&h);
  }
}

TEST(TtTables, NameStringsAndFormats) {
  // Record 0: platform 3 "Caf\u00e9\u2019\u4e00"; record 1: platform 1 bytes;
  // record 2: a string beyond the table (left out).
  Be b;
  b.u16(0).u16(3).u16(6 + 36);
  b.words({3, 1, 0x409, 1, 12, 0});
  b.words({1, 0, 0, 2, 3, 12});
  b.words({3, 1, 0x409, 3, 40, 10});
  b.words({0x43, 0x61, 0x66, 0xE9, 0x2019, 0x4E00});
  b.u8('a').u8(0xE9).u8('z');
  NameTable* n = nullptr;
  ASSERT_EQ(parse_name_table(b.v().data(), static_cast<std::uint32_t>(b.size()), &n), 0);
  ASSERT_EQ(n->count, 2);
  EXPECT_EQ(std::string(n->records[0].string), "Caf\xE9\x92*");  // cp1252, '*' outside it
  EXPECT_EQ(n->records[0].languageID, 0x409);
  EXPECT_EQ(std::string(n->records[1].string), "a\xE9z");  // other platforms as stored
  free_name_table(&n);
  b.patch16(0, 1);  // format 1
  EXPECT_EQ(parse_name_table(b.v().data(), static_cast<std::uint32_t>(b.size()), &n), kTtBadName);
  EXPECT_EQ(n->count, 0);
  free_name_table(&n);
  EXPECT_EQ(parse_name_table(nullptr, 0, &n), kTtBadName);
  free_name_table(&n);
  b.patch16(0, 0);
  b.patch16(2, 500);  // more records than the table holds
  EXPECT_EQ(parse_name_table(b.v().data(), static_cast<std::uint32_t>(b.size()), &n), kTtBadValue);
  free_name_table(&n);
}

TEST(TtTables, KernSubtables) {
  // Version 0, one format-0 subtable of three pairs: length 6 + 8 + 18.
  Be b;
  b.u16(0).u16(2);
  b.u16(0).u16(32).u16(0x0001);
  b.words({3, 12, 1, 6, 10, 20, -50, 10, 21, 30, 11, 20, -5});
  b.u16(0).u16(10).u16(0x0201).words({7, 8});  // format 2: kept as words
  KernTable* k = nullptr;
  ASSERT_EQ(parse_kern_table(b.v().data(), static_cast<std::uint32_t>(b.size()), &k), 0);
  ASSERT_EQ(k->nTables, 2u);
  EXPECT_EQ(k->subtables[0].length, 32u);
  EXPECT_EQ(k->subtables[0].format, 0);
  EXPECT_EQ(k->subtables[0].bodyWords, 13u);
  EXPECT_EQ(static_cast<std::int16_t>(k->subtables[0].body[6]), -50);
  EXPECT_EQ(k->subtables[1].format, 2);
  EXPECT_EQ(k->subtables[1].body[1], 8);
  free_kern_table(&k);
  // nPairs beyond the subtable, a length past the table, a count no table can hold.
  Be over = b;
  over.patch16(10, 4);
  EXPECT_EQ(parse_kern_table(over.v().data(), static_cast<std::uint32_t>(over.size()), &k), kTtBadValue);
  free_kern_table(&k);
  Be longer = b;
  longer.patch16(6, 400);
  EXPECT_EQ(parse_kern_table(longer.v().data(), static_cast<std::uint32_t>(longer.size()), &k), kTtBadValue);
  free_kern_table(&k);
  Be many = b;
  many.patch16(2, 60000);
  EXPECT_EQ(parse_kern_table(many.v().data(), static_cast<std::uint32_t>(many.size()), &k), kTtBadValue);
  free_kern_table(&k);
  // Version 1 (16.16), a format-0 subtable with the 8-byte header.
  Be v1;
  v1.u32(0x00010000).u32(1).u32(8 + 8 + 6).u16(0x0000).u16(0);
  v1.words({1, 6, 0, 0, 4, 5, 100});
  ASSERT_EQ(parse_kern_table(v1.v().data(), static_cast<std::uint32_t>(v1.size()), &k), 0);
  EXPECT_EQ(k->version, 1);
  EXPECT_EQ(k->subtables[0].body[6], 100);
  free_kern_table(&k);
}

TEST(TtTables, FixedPointAndRounding) {
  EXPECT_EQ(fixed_to_double(0x00018000u), 1.5);
  EXPECT_EQ(fixed_to_double(0xFFF40000u), -12.0);
  EXPECT_EQ(fixed_to_double(0xFFFF8000u), -0.5);
  std::uint32_t n = 5;
  EXPECT_EQ(round_up4(&n), 8u);
  EXPECT_EQ(n, 8u);
  n = 8;
  EXPECT_EQ(round_up4(&n), 8u);
}

TEST(TtTables, CopyNameEntryTakesTheLastWindowsEnglishRecord) {
  char a[] = "First", b[] = "Se\xE9" "cond", mac[] = "Mac", other_lang[] = "Zweite", longer[] = "ABCDEFGHIJ";
  NameRecord records[] = {{3, 1, 1033, 1, a},      {3, 1, 1033, 1, b},         {1, 0, 0, 1, mac},
                          {3, 1, 1031, 1, other_lang}, {3, 0, 1033, 1, mac}, {3, 1, 1033, 4, longer}};
  NameTable t{0, 6, records};
  char out[64] = "junk";
  copy_name_entry(&t, 1, out, sizeof out);
  EXPECT_STREQ(out, "Se cond");  // the later record wins; another platform, language or encoding never
  std::strcpy(out, "kept");
  copy_name_entry(&t, 9, out, sizeof out);
  EXPECT_STREQ(out, "kept");  // no such record: the buffer is left as it was
  copy_name_entry(nullptr, 1, out, sizeof out);
  EXPECT_STREQ(out, "kept");
  char small[5] = "????";
  copy_name_entry(&t, 4, small, sizeof small);
  EXPECT_STREQ(small, "ABCD");  // cut to the buffer, always terminated
  copy_name_entry(&t, 4, small, 0);  // no room at all: nothing written
  EXPECT_STREQ(small, "ABCD");
  EXPECT_EQ(blanked_name_text(nullptr), "");
  EXPECT_EQ(blanked_name_text("a\x80z\xFF"), "a z ");
}

}  // namespace
