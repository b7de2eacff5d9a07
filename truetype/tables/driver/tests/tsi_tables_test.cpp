// The instruction source tables: index layout, texts and classes per glyph
// index, the control value source text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "truetype/tables/driver/tsi_tables.h"

namespace orl::truetype::testing {
namespace {

// Builds small fonts in memory, runs the table builders on them, and reads the resulting index,
// text and class tables back from the container. Font supplies the glyph store and the container,
// entries turns index bytes back into fields, and lists fills control values whose position can be
// told from their value. The tests compare offsets and lengths with sums worked out by hand.
// text_copy allocates with malloc because the texts become part of a store that free_glyph_store
// is given at the end.
char* text_copy(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// A store and a container that live as long as the test. Copying it would release both twice, so
// tests keep it as a local and pass its pointers on.
struct Font {
  GlyphStore* store = nullptr;
  SfntFile* sfnt = nullptr;
  Font(int glyphs, const std::vector<std::pair<int, std::string>>& records, const std::string& placeholder_talk) {
    new_glyph_store(store, static_cast<int>(records.size()));
    new_sfnt_file(&sfnt, "x.ttf");
    // Set by hand because the builders take the number of glyphs from this cache and not from the
    // count of records.
    sfnt->cache->numGlyphs = static_cast<std::uint16_t>(glyphs);
    store->placeholder = static_cast<GlyphRecord*>(std::calloc(1, sizeof(GlyphRecord)));
    store->placeholder->char_class = 7;
    if (!placeholder_talk.empty()) {
      store->placeholder->talk = text_copy(placeholder_talk);
      store->placeholder->talk_length = static_cast<std::int32_t>(placeholder_talk.size());
    }
    for (std::size_t k = 0; k < records.size(); ++k) {
      GlyphRecord& r = store->records[k];
      r.glyph_index = records[k].first;
      // The class tells which record was used: 10 for the first, 11 for the second, 12 for the
      // third, against 7 for the placeholder.
      r.char_class = static_cast<std::int16_t>(10 + k);
      if (!records[k].second.empty()) {
        r.talk = text_copy(records[k].second);
        r.talk_length = static_cast<std::int32_t>(records[k].second.size());
      }
    }
  }
  ~Font() {
    free_glyph_store(store);
    free_sfnt_file(&sfnt);
  }
  // A missing table and an empty one both come back as an empty vector, so a test for absence has
  // to ask find_sfnt_table itself.
  std::vector<std::uint8_t> table(const char (&tag)[5]) const {
    SfntTable* t = nullptr;
    if (!find_sfnt_table(sfnt, sfnt_tag(tag), &t)) return {};
    return {t->data, t->data + t->length};
  }
};

struct Entry {
  int glyph, length;
  std::uint32_t offset;
  bool operator==(const Entry&) const = default;
};

// Decodes eight big-endian bytes per entry; a remainder shorter than eight bytes is ignored, so
// table sizes need a check of their own.
std::vector<Entry> entries(const std::vector<std::uint8_t>& b) {
  std::vector<Entry> out;
  for (std::size_t p = 0; p + 8 <= b.size(); p += 8)
    out.push_back({b[p] << 8 | b[p + 1], b[p + 2] << 8 | b[p + 3],
                   static_cast<std::uint32_t>(b[p + 4]) << 24 | b[p + 5] << 16 | b[p + 6] << 8 | b[p + 7]});
  return out;
}

TEST(TsiTables, GlyphTextsByIndexWithGapsAndSharedRecords) {
  // Glyph 2 has no record; the record of glyph 1 appears twice (shared).
  Font f(4, {{1, "abc"}, {1, "zz"}, {3, "defg"}}, "ph");
  ASSERT_EQ(build_tsi2_tsi3_tables(f.store, f.sfnt), 0);
  const auto e = entries(f.table("TSI2"));
  // Offsets are running sums: "ph" takes bytes 0 and 1, "abc" starts at 2, and glyph 2 has no text
  // and gets 5, where "defg" starts too. The text "zz" of the second record for glyph 1 is not
  // stored, so the total is 9.
  const std::vector<Entry> want = {{0, 2, 0},       {1, 3, 2},       {2, 0, 5},       {3, 4, 5},
                                   {0xFFFE, 0, kTsiMagicOffset}, {0xFFFA, 0, 9}, {0xFFFD, 0, 9},
                                   {0xFFFB, 0, 9}, {0xFFFC, 0, 9}};
  EXPECT_EQ(e, want);
  const auto t3 = f.table("TSI3");
  EXPECT_EQ(std::string(t3.begin(), t3.end()), "phabcdefg");
  ASSERT_EQ(build_tsi5_table(f.store, f.sfnt), 0);
  EXPECT_EQ(f.table("TSI5"), (std::vector<std::uint8_t>{0, 7, 0, 10, 0, 1, 0, 12})) << "a gap has class 1";
}

// No hint text anywhere: the index says length 0 for every glyph and the
// text table, which would hold no byte, is left out.
TEST(TsiTables, NoTextLeavesTheTextTableOut) {
  Font f(3, {{1, ""}, {2, ""}}, "");
  ASSERT_EQ(build_tsi2_tsi3_tables(f.store, f.sfnt), 0);
  const auto e = entries(f.table("TSI2"));
  ASSERT_EQ(e.size(), 8u);
  for (const Entry& x : e) EXPECT_EQ(x.length, 0) << x.glyph;
  SfntTable* t = nullptr;
  EXPECT_FALSE(find_sfnt_table(f.sfnt, sfnt_tag("TSI3"), &t));
}

TEST(TsiTables, LongTextIsStoredWholeWithItsLengthCapped) {
  Font f(3, {{1, std::string(40000, 'x')}}, "");
  ASSERT_EQ(build_tsi2_tsi3_tables(f.store, f.sfnt), 0);
  const auto idx = f.table("TSI2");
  EXPECT_EQ(idx.size(), 64u) << "3 glyphs and 5 special entries";
  // The 16-bit length field is capped at 32768 while all 40000 bytes are in the text table.
  EXPECT_EQ(entries(idx)[1].length, 0x8000);
  EXPECT_EQ(f.table("TSI3").size(), 40000u);
}

// Heights are 0, 10, 20 and so on, stems 100, 101, 102 and so on. A slot's expected value follows
// from its number: CVT 3 is 30 and CVT 68 is 100 + 3 = 103.
ControlValueLists lists(int stems) {
  ControlValueLists cv;
  std::int32_t index = 0;
  for (int i = 0; i < 28; ++i) zi_pairs_add(static_cast<std::int16_t>(i * 10), 0, cv_heights(cv), index);
  for (int i = 0; i < stems; ++i) zi_pairs_add(static_cast<std::int16_t>(100 + i), 0, cv_stems(cv), index);
  return cv;
}

TEST(TsiTables, ControlValueSourceTemplate) {
  for (int stems : {92, 95}) {
    SCOPED_TRACE(stems);
    const std::string s = control_value_source(lists(stems));
    EXPECT_EQ(s.size() % 2, 0u);
    EXPECT_EQ(s.find('\n'), std::string::npos) << "CR line ends only";
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(s.rfind("/* ASCENDER_HEIGHT */\r0: 0 0x1093\r1: 10 0x1094\r", 0), 0u);
    EXPECT_NE(s.find("\r/* CAP_HEIGHT */\r2: 20 0x893\r3: 30 0x894\r"), std::string::npos);
    EXPECT_NE(s.find("        65:  100 /* FONT'S INHERITANCE_CONTROL CVT, thinnest to keep at one pixel */\r"),
              std::string::npos);
    EXPECT_NE(s.find("\r/* UPPERCASE */\r        68:  103  0xa41 /* UC, X, STRAIGHT */\r"), std::string::npos);
    EXPECT_NE(s.find("  0x2303 /* BOLL\x9F, X, DISTANCE */\r"), std::string::npos);
    EXPECT_NE(s.find("       156:  191  0X2083 /* BOLL\x9F_COUNTER, Y, */\r"), std::string::npos);
    const std::string insert = "\t/* INSERT less common or glyph specific cvts here */\r\r";
    const std::size_t at = s.find(insert);
    ASSERT_NE(at, std::string::npos);
    // What follows the insert mark depends on the stem count: with 92 stems no slot is left over,
    // with 95 the stems 92 to 94 appear as CVT 157 to 159.
    std::string tail = s.substr(at + insert.size());
    if (stems == 92) {
      EXPECT_TRUE(tail.empty() || tail == "\r") << "only the padding after the empty line";
    } else {
      EXPECT_EQ(tail.rfind("       157:  192  0x2303 /* other */\r", 0), 0u);
      EXPECT_NE(tail.find("       159:  194  0x2303 /* other */\r"), std::string::npos);
    }
  }
}

TEST(TsiTables, ControlValueIndexPointsAtTheSource) {
  Font f(3, {}, "");
  const ControlValueLists cv = lists(92);
  ASSERT_EQ(build_tsi0_tsi1_tables(cv, f.store, f.sfnt), 0);
  const auto e = entries(f.table("TSI0"));
  ASSERT_EQ(e.size(), 8u);
  const auto len = static_cast<int>(f.table("TSI1").size());
  EXPECT_EQ(e[0], (Entry{0, 0, 0}));
  // With three glyphs the special entries start at position 3, which puts 0xFFFB at 6 and 0xFFFC
  // at 7.
  EXPECT_EQ(e[3], (Entry{0xFFFE, 0, kTsiMagicOffset}));
  EXPECT_EQ(e[6], (Entry{0xFFFB, len, 0}));
  EXPECT_EQ(e[7], (Entry{0xFFFC, 0, static_cast<std::uint32_t>(len)}));
  const auto t1 = f.table("TSI1");
  EXPECT_EQ(std::string(t1.begin(), t1.end()), control_value_source(cv)) << "TSI1 is the source, byte for byte";
}

}  // namespace
}  // namespace orl::truetype::testing
