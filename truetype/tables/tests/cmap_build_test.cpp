// The character map builder, judged by the container's own reader and by
// fontTools.
#include <gtest/gtest.h>

#include <set>

#include "import/sfnt/cmap_table.h"
#include "truetype/tables/cmap_build.h"
#include "truetype/tables/tests/font_maker.h"

namespace orl::truetype::testing {
namespace {

TEST(CmapEncoding, LanguageTable) {
  struct Row {
    const char* lang;
    int mac, win;
  } rows[] = {{"ARA", 4, 1}, {"CHS", 25, 3}, {"CHT", 2, 4}, {"ELL", 6, 1}, {"HEB", 5, 1},
              {"JPN", 1, 2}, {"SYM", 0, 0},  {"THA", 21, 1}, {"DEU", 0, 1}, {"", 0, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(cmap_encoding_id(1, r.lang), r.mac) << r.lang;
    EXPECT_EQ(cmap_encoding_id(3, r.lang), r.win) << r.lang;
  }
  EXPECT_EQ(cmap_encoding_id(0, "ENG"), 65535);
}

// Segments of a format-4 subtable as (start, end, delta, rangeOffset).
std::vector<std::array<int, 4>> segments(const std::vector<std::uint8_t>& d) {
  ByteCursor c(d);
  const int n = c.u16be() / 2;
  c.skip(6);
  std::vector<std::array<int, 4>> s(static_cast<std::size_t>(n));
  for (auto& x : s) x[1] = c.u16be();
  c.skip(2);
  for (auto& x : s) x[0] = c.u16be();
  for (auto& x : s) x[2] = c.u16be();
  for (auto& x : s) x[3] = c.u16be();
  return s;
}

TEST(CmapFormat4, DeltaAndRangeSegments) {
  // 0x41..0x43 runs with the code (delta), 0x61..0x62 does not (array), a
  // repeated code keeps the smaller glyph, 0xFFFF present ends without
  // the extra segment.
  std::vector<std::uint8_t> d;
  ASSERT_EQ(format4_data({{0x41, 10}, {0x42, 11}, {0x43, 12}, {0x61, 20}, {0x61, 30}, {0x62, 5}}, d), 0);
  auto s = segments(d);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (std::array<int, 4>{0x41, 0x43, (10 - 0x41) & 0xFFFF, 0}));
  EXPECT_EQ(s[1], (std::array<int, 4>{0x61, 0x62, 0, 2 * (3 - 1 + 0)}));
  EXPECT_EQ(s[2], (std::array<int, 4>{0xFFFF, 0xFFFF, 1, 0}));
  EXPECT_EQ(d.size(), 8u + 8 * 3 + 2 + 2 * 2);
  ASSERT_EQ(format4_data({{0xFFFE, 4}, {0xFFFF, 5}}, d), 0);
  EXPECT_EQ(segments(d).size(), 1u);
}

struct CmapFont {
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  Scratch dir;
  ~CmapFont() { free_sfnt_file(&f); }
  std::string path() const { return dir.file("cmap.ttf"); }
  TtStatus make(const std::vector<Glyph>& glyphs, FontOptions o = {}) {
    set_text(zi.info, item::FontName, "Cmap");
    TtStatus st = build_font(fx.make(glyphs), f, zi, o);
    if (st == 0) st = write_sfnt_file(f, path().c_str());
    return st;
  }
  CmapTable* parsed() {
    const SfntTable* t = table(f, "cmap");
    CmapTable* c = nullptr;
    EXPECT_EQ(parse_cmap_table(t->data, t->length, &c), 0);
    return c;
  }
};

TEST(CmapTable, UnicodeOnlyGivesOneSubtableAndAddsTheSpace) {
  CmapFont font;
  ASSERT_EQ(font.make({{.unicode = 0x41, .name = "A"}, {.unicode = 0x42, .name = "B"}, {.unicode = 0x263A, .name = "smile"}}), 0);
  Dump d(oracle("dump", font.path()));
  EXPECT_EQ(d.starting("cmap.subtable "), (std::vector<std::string>{"3 1 4"}));
  // Glyphs: 0 placeholder, A 1, B 2, smile 3; U+0020 and U+00A0 on glyph 4,
  // an empty glyph the builder adds at the end.
  EXPECT_EQ(d.starting("cmap 3 1 "), (std::vector<std::string>{"32 4", "65 1", "66 2", "160 4", "9786 3"}));
  EXPECT_EQ(d["maxp.numGlyphs"], "5");
}

TEST(CmapTable, MacintoshSubtableFillsTheRomanDefaults) {
  CmapFont font;
  std::vector<Glyph> glyphs{{.mac = 32, .unicode = 32, .name = "space"}, {.mac = 65, .unicode = 65, .name = "A"}};
  for (int i = 0; i < 300; ++i) glyphs.push_back({.unicode = 0x4E00 + i, .name = "u" + std::to_string(i)});
  glyphs.push_back({.mac = 66, .unicode = 66, .name = "B"});
  ASSERT_EQ(font.make(glyphs), 0);
  Dump d(oracle("dump", font.path()));
  EXPECT_EQ(d.starting("cmap.subtable "), (std::vector<std::string>{"1 0 0", "3 1 4"}));
  std::map<int, int> mac;
  for (const auto& l : d.starting("cmap 1 0 ")) {
    int code = 0, g = 0;
    std::sscanf(l.c_str(), "%d %d", &code, &g);
    mac[code] = g;
  }
  // space 3, A 4, B 5 (codes first), the Unicode-only glyphs 6..305; no
  // special glyph below 255 is free, so one empty glyph is added (306).
  EXPECT_EQ(mac[32], 3);
  EXPECT_EQ(mac[65], 4);
  EXPECT_EQ(mac[66], 5);
  for (int c : {0, 8, 29}) EXPECT_EQ(mac[c], 1) << c;
  EXPECT_EQ(mac[13], 2);
  EXPECT_EQ(mac[9], 3);
  EXPECT_EQ(mac.count(202), 0u);
  EXPECT_EQ(d["maxp.numGlyphs"], "307");
  // Names for both platforms; ots accepts the font.
  EXPECT_EQ(d.starting("name "), (std::vector<std::string>{"1 0 0 6 Cmap", "3 1 1033 6 Cmap"}));
  expect_ots_clean(font.path(), font.dir.file("ots.ttf"));
}

TEST(CmapTable, MacintoshCodesAddTheSpecialGlyphWhenRoomIsLeft) {
  CmapFont font;
  ASSERT_EQ(font.make({{.mac = 32, .name = "space"}, {.mac = 65, .name = "A"}}), 0);
  // Glyphs 0..4 from the records; 5 the special glyph (nonbreaking space), 6 one more empty glyph.
  EXPECT_EQ(font.fx.store->special_glyph, 5);
  EXPECT_EQ(font.f->cache->numGlyphs, 7);
  CmapTable* c = font.parsed();
  EXPECT_EQ(cmap0_glyph_index(c, 202), 5);
  EXPECT_EQ(cmap0_glyph_index(c, 9), 3);
  free_cmap_table(&c);
}

TEST(CmapTable, SymbolAndJapaneseEncodings) {
  {
    CmapFont font;
    FontOptions o;
    o.language = "SYM";
    ASSERT_EQ(font.make({{.unicode = 0xF041, .name = "A"}}, o), 0);
    Dump d(oracle("dump", font.path()));
    EXPECT_EQ(d.starting("cmap.subtable "), (std::vector<std::string>{"3 0 4"}));
    // No space is added for the symbol encoding.
    EXPECT_EQ(d.starting("cmap 3 0 "), (std::vector<std::string>{"61505 1"}));
  }
  {
    CmapFont font;
    FontOptions o;
    o.language = "JPN";
    o.second_key = kKeyPCSJNum;
    ASSERT_EQ(font.make({{.unicode = 0x3042, .second = 0x82A0, .name = "a-hira"},
                         {.unicode = 0x20, .second = 0x20, .name = "space"}},
                        o),
              0);
    Dump d(oracle("dump", font.path()));
    EXPECT_EQ(d.starting("cmap.subtable "), (std::vector<std::string>{"3 1 4", "3 2 4"}));
    // The Unicode subtable keeps encodingID 1 and adds nothing for JPN.
    EXPECT_EQ(d.starting("cmap 3 1 "), (std::vector<std::string>{"32 3", "12354 4"}));
    // The second codes: 202 takes the space's glyph.
    EXPECT_EQ(d.starting("cmap 3 2 "), (std::vector<std::string>{"32 3", "202 3", "33440 4"}));
    expect_ots_clean(font.path(), font.dir.file("ots.ttf"));
  }
}

TEST(CmapTable, CodesBeyondTheBmpAreLeftOutWithAMessage) {
  CmapFont font;
  clear_table_messages();
  ASSERT_EQ(font.make({{.unicode = 0x41, .name = "A"}, {.unicode = 0x1D400, .name = "u1D400"}}), 0);
  CmapTable* c = font.parsed();
  EXPECT_EQ(cmap4_glyph_index(c, 0xD400), 0);  // not cut to 16 bits
  EXPECT_EQ(cmap4_glyph_index(c, 0x41), 1);
  free_cmap_table(&c);
  ASSERT_FALSE(table_messages().empty());
  EXPECT_NE(table_messages().back().find("u1D400"), std::string::npos);
}

TEST(CmapTable, NoCodeAtAllIs7008) {
  CmapFont font;
  EXPECT_EQ(font.make({{.name = "A"}}), kTtNoCmap);
}

TEST(CmapBuild, AnEqualPlatformAndEncodingReplacesTheEntry) {
  StoreFixture fx;
  GlyphStore* s = fx.make({{.mac = 65, .unicode = 65, .glyind = 4, .name = "A"}});
  CmapBuild b;
  b.slots = 1;
  ASSERT_EQ(make_cmap_mac0(b, 1, 0, s), 0);
  ASSERT_EQ(make_cmap_mac0(b, 1, 0, s), 0);
  EXPECT_EQ(b.entries.size(), 1u);
  EXPECT_EQ(make_cmap_mac0(b, 1, 1, s), kTtNoMemory);  // no free slot
}

// Synthetic double-byte records: format 2 must decode, in fontTools, to
// exactly the records' codes.
void expect_format2_codes(const char* language, int key, int platform, int encoding, int lead_lo, int lead_hi,
                          int trail_lo, int trail_hi, int stride) {
  CmapFont font;
  std::vector<Glyph> glyphs{{.second = 0x41, .name = "A"}, {.second = 0xB1, .name = "kana"}};
  std::map<int, std::string> want;
  int n = 0;
  for (int lead = lead_lo; lead <= lead_hi; ++lead)
    for (int t = trail_lo; t <= trail_hi; t += stride + (lead % 3)) {
      const int code = lead << 8 | t;
      glyphs.push_back({.second = code, .name = "c" + std::to_string(code)});
      ++n;
    }
  FontOptions o;
  o.language = language;
  o.second_key = key;
  ASSERT_EQ(font.make(glyphs, o), 0);
  std::map<int, int> gid_of_code;
  for (int k = 0; k < font.fx.store->record_count; ++k)
    gid_of_code[font.fx.store->records[k].second_code] = font.fx.store->records[k].glyph_index;
  Dump d(oracle("dump", font.path()));
  const std::string prefix = "cmap " + std::to_string(platform) + " " + std::to_string(encoding) + " ";
  std::map<int, int> got;
  for (const auto& l : d.starting(prefix)) {
    int code = 0, g = 0;
    std::sscanf(l.c_str(), "%d %d", &code, &g);
    got[code] = g;
  }
  for (auto [code, g] : gid_of_code) EXPECT_EQ(got[code], g) << std::hex << code;
  // Nothing else but the single-byte defaults.
  std::set<int> extra;
  for (auto [code, g] : got)
    if (!gid_of_code.count(code)) extra.insert(code);
  EXPECT_EQ(extra, (std::set<int>{0, 8, 9, 13, 29, 32, 202}));
  EXPECT_EQ(got[32], 3);
  // The container's own reader agrees.
  CmapTable* c = font.parsed();
  for (auto [code, g] : gid_of_code) EXPECT_EQ(cmap2_glyph_index(c, static_cast<std::uint16_t>(code)), g) << code;
  free_cmap_table(&c);
  EXPECT_GT(n, 50);
}

TEST(CmapFormat2, ShiftJisRecordsDecodeToTheirCodes) {
  // Shift-JIS lead bytes 0x81..0x84 with trail bytes 0x40..0xFC, a column
  // id outside the Big5/GB set: Macintosh platform, Japanese.
  expect_format2_codes("JPN", 1, 1, 1, 0x81, 0x84, 0x40, 0xFC, 1);
}
TEST(CmapFormat2, Big5RecordsDecodeToTheirCodes) {
  expect_format2_codes("CHT", kKeyMSB5, 3, 4, 0xA4, 0xA7, 0x40, 0x7E, 2);
}

}  // namespace
}  // namespace orl::truetype::testing
