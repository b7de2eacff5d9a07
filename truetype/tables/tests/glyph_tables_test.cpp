// Glyph indices, the placeholder glyph and the glyf/loca/hmtx tables.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/header_tables.h"
#include "truetype/tables/tests/table_fixture.h"

namespace orl::truetype::testing {
namespace {

std::vector<std::uint8_t> record_bytes(const GlyphRecord& r) { return {r.glyph_data, r.glyph_data + r.glyph_length}; }

// Builds the expected glyph by hand, in the order of a simple glyf entry: header, contour ends,
// instructions, flags, x deltas, y deltas. The outline is an outer box from (100, 0) to (900, 700)
// and an inner one from (200, 100) to (800, 600).
TEST(PlaceholderGlyph, ThousandBySevenHundredIsExact) {
  StoreFixture fx;
  GlyphStore* s = fx.make({});
  ASSERT_EQ(make_placeholder_glyph(s, 1000, 700, 0), 0);
  ByteSink want;
  for (int v : {2, 100, 0, 900, 700, 3, 7, 35}) want.u16be(static_cast<std::uint16_t>(v));
  want.append(kPlaceholderInstructions, 35);
  // Flags from the deltas: x 100, 0, 800, 0, -100, 0, -600, 0; y 0, 700, 0, -700, 100, 500, 0, -500.
  for (int f : {0x33, 0x11, 0x21, 0x11, 0x27, 0x11, 0x21, 0x11}) want.u8(static_cast<std::uint8_t>(f));
  // Zero deltas take no bytes, and short ones take a single byte with the sign in the flag: the
  // fifth point's x delta of -100 has flag 0x27, without the positive bit 0x10, and is written as
  // plain 100.
  want.u8(100);
  want.u16be(800);
  want.u8(100);
  want.u16be(static_cast<std::uint16_t>(-600));
  want.u16be(700);
  want.u16be(static_cast<std::uint16_t>(-700));
  want.u8(100);
  want.u16be(500);
  want.u16be(static_cast<std::uint16_t>(-500));
  // Glyphs are padded to an even length because short loca offsets count in pairs of bytes. Here
  // 16 + 35 + 8 + 6 + 9 = 74 is even already, so no byte is added.
  if (want.size() % 2) want.u8(0);
  const GlyphRecord& p = *s->placeholder;
  EXPECT_EQ(record_bytes(p), want.bytes());
  EXPECT_EQ(p.glyph_length % 2, 0);
  EXPECT_EQ(p.advance_width, 1000);
  EXPECT_EQ(p.lsb, 100);
  EXPECT_EQ(p.x_min, 100);
  EXPECT_EQ(p.x_max, 900);
  EXPECT_EQ(p.y_max, 700);
  EXPECT_EQ(p.stack_need, 16);
  EXPECT_EQ(p.instruction_size, 35);
  EXPECT_EQ(p.talk_length, 113);
  EXPECT_EQ(std::string(p.talk, 113), kPlaceholderTalk);
  // The instruction bytes: NPUSHB 16, the eight x moves, SVTCA[y], the eight y moves.
  EXPECT_EQ(kPlaceholderInstructions[0], 0x40);
  EXPECT_EQ(kPlaceholderInstructions[1], 16);
  // Index 26 follows the opcode, its count, the 16 pushed values and eight moves: 2 + 16 + 8.
  EXPECT_EQ(kPlaceholderInstructions[26], 0x00);
  // A second call keeps the first placeholder.
  const std::uint8_t* before = p.glyph_data;
  EXPECT_EQ(make_placeholder_glyph(s, 500, 500, 1), 0);
  EXPECT_EQ(s->placeholder->glyph_data, before);
}

TEST(PlaceholderGlyph, UnhintedAndNarrowForms) {
  StoreFixture fx;
  GlyphStore* s = fx.make({});
  ASSERT_EQ(make_placeholder_glyph(s, 4, 700, 1), 0);
  const GlyphRecord& p = *s->placeholder;
  EXPECT_EQ(p.instruction_size, 0);
  ASSERT_NE(p.talk, nullptr);  // the hint text stays in the editable-source mode
  ByteCursor c(p.glyph_data, static_cast<std::size_t>(p.glyph_length));
  EXPECT_EQ(c.u16be(), 2);
  EXPECT_EQ(c.i16be(), 0);  // e = nearest(0.4) = 0: no inner margin
  c.skip(2);
  EXPECT_EQ(c.i16be(), 4);
  c.skip(6);
  EXPECT_EQ(c.u16be(), 0);  // instructionLength
}

TEST(GlyphIndices, FreeOrderPutsTheSpaceAtThree) {
  StoreFixture fx;
  GlyphStore* s = fx.make({{.mac = 66, .name = "B"}, {.mac = 32, .name = "space", .advance = 333},
                           {.mac = 65, .name = "A"}, {.unicode = 0x263A, .name = "smile"}});
  int st = -1;
  const int n = update_glyph_data(s, 0, 0, 2048, 1400, 1, st);
  EXPECT_EQ(st, 0);
  // Three glyphs come before the records, so four records give indices 3 to 6 and seven glyphs in
  // all.
  EXPECT_EQ(n, 7);
  std::map<std::string, int> gid;
  for (int k = 0; k < s->record_count; ++k) gid[s->records[k].ps_name] = s->records[k].glyph_index;
  EXPECT_EQ(gid["space"], 3);
  EXPECT_EQ(gid["A"], 4);  // by Macintosh code, then the record without one
  EXPECT_EQ(gid["B"], 5);
  EXPECT_EQ(gid["smile"], 6);
  EXPECT_EQ(s->placeholder->advance_width, 333);  // the space width
  EXPECT_EQ(s->special_advance, 333);             // no figure zero: the space width
}

// 'A' falls into its standard Macintosh place, while uni4E00 has none and takes the first index
// behind the reserved range. With both flags set, the larger range of 258 decides.
TEST(GlyphIndices, MacintoshOrderStartsNewGlyphsBehindTheStandardRange) {
  struct Case {
    std::uint16_t flags;
    int first_new;
  } cases[] = {{kMacStandardOrder, 226}, {kMacStandardNames, 258}, {kMacStandardOrder | kMacStandardNames, 258}};
  for (const Case& c : cases) {
    StoreFixture fx;
    GlyphStore* s = fx.make({{.mac = 65, .name = "A"}, {.unicode = 0x4E00, .name = "uni4E00"}});
    int st = -1;
    const int n = update_glyph_data(s, 0, c.flags, 1000, 700, 1, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(s->records[0].glyph_index, 36) << c.flags;  // 'A' = 65 - 29 (by code or by name)
    EXPECT_EQ(s->records[1].glyph_index, c.first_new) << c.flags;
    // Only the one new glyph lies behind the range, so the count is its index plus 1, gaps
    // included.
    EXPECT_EQ(n, c.first_new + 1);
    if (c.flags & kMacStandardOrder) EXPECT_EQ(s->special_glyph, 172);
  }
}

// A largest index of 65535 means 65536 glyphs, one more than the 16-bit numGlyphs can hold.
TEST(GlyphIndices, MoreThan65535GlyphsAreRefused) {
  StoreFixture fx;
  GlyphStore* s = fx.make({{.unicode = 0x41, .name = "A"}});
  int st = 0;
  update_glyph_data(s, 65535, 0, 1000, 700, 1, st);
  EXPECT_EQ(st, kTtBadValue);
}

TEST(ComponentIndices, RecordNumbersBecomeGlyphIndices) {
  StoreFixture fx;
  // Record 0 is a composite of records 2 and 1; sorting moves them.
  GlyphStore* s = fx.make({{.unicode = 0xC5, .name = "Aring", .data = composite_glyph({2, 1}, 600, 900), .components = 2},
                           {.unicode = 0x2DA, .name = "ring"},
                           {.unicode = 0x41, .name = "A"}});
  int st = -1;
  update_glyph_data(s, 0, 0, 1000, 700, 1, st);
  ASSERT_EQ(st, 0);
  std::map<std::string, const GlyphRecord*> by;
  for (int k = 0; k < s->record_count; ++k) by[s->records[k].ps_name] = &s->records[k];
  ByteCursor c(by["Aring"]->glyph_data, static_cast<std::size_t>(by["Aring"]->glyph_length));
  // A 10-byte glyph header and 2 bytes of component flags come before the first index; the later
  // skip of 4 passes over this component's two offsets and the next one's flags.
  c.skip(12);
  EXPECT_EQ(c.u16be(), by["A"]->glyph_index);
  c.skip(4);
  EXPECT_EQ(c.u16be(), by["ring"]->glyph_index);

  // A reference to a record that does not exist, and a component cut off.
  std::vector<std::uint8_t> cut = composite_glyph({0}, 10, 10);
  // 13 bytes end in the middle of the component's glyph index, which occupies bytes 12 and 13.
  cut.resize(13);
  for (const auto& bad : {composite_glyph({7}, 10, 10), cut}) {
    StoreFixture f2;
    GlyphStore* s2 = f2.make({{.unicode = 0x41, .name = "A", .data = bad, .components = 1}});
    update_glyph_data(s2, 0, 0, 1000, 700, 1, st);
    EXPECT_EQ(st, kTtBadValue);
  }
}

// Runs the glyph update and the glyph tables for a Unicode-only store.
struct GlyphFont {
  StoreFixture fx;
  SfntFile* f = new_font();
  ~GlyphFont() { free_sfnt_file(&f); }
  TtStatus build(const std::vector<Glyph>& glyphs, std::int32_t largest = 0) {
    GlyphStore* s = fx.make(glyphs);
    int st = 0;
    // make_glyph_tables() takes the number of glyphs from the cache, so it has to be stored first.
    f->cache->numGlyphs = static_cast<std::uint16_t>(update_glyph_data(s, largest, 0, 1000, 700, 0, st));
    if (st) return static_cast<TtStatus>(st);
    return make_glyph_tables(s, f);
  }
};

TEST(GlyphTables, GapsDuplicatesAndMetrics) {
  GlyphFont g;
  // Fixed glyph indices 2 and 5 (twice): glyphs 1, 3 and 4 are empty.
  ASSERT_EQ(g.build({{.unicode = 0x41, .glyind = 5, .name = "A", .advance = 700},
                     {.unicode = 0x42, .glyind = 2, .name = "B", .advance = 650},
                     {.unicode = 0x391, .glyind = 5, .name = "Alpha", .advance = 720}},
                    5),
            0);
  GlyphStore* s = g.fx.store;
  // The character map step, which can choose a special glyph, is not run here, so one is set by
  // hand among the empty glyphs.
  s->special_glyph = 4;
  s->special_advance = 444;
  // The first container already holds glyph tables; the new one needs its glyph count set before
  // the second run.
  free_sfnt_file(&g.f);
  g.f = new_font();
  g.f->cache->numGlyphs = 6;
  ASSERT_EQ(make_glyph_tables(s, g.f), 0);
  EXPECT_EQ(g.f->cache->numberOfHMetrics, 6);
  const auto hmtx = table_bytes(g.f, "hmtx");
  // Six glyphs with a full record of 4 bytes each, advance and left side bearing.
  ASSERT_EQ(hmtx.size(), 24u);
  ByteCursor c(hmtx);
  std::vector<std::pair<int, int>> m;
  for (int i = 0; i < 6; ++i) {
    const int a = c.u16be();
    m.push_back({a, c.i16be()});
  }
  const int ph = s->placeholder->advance_width;
  EXPECT_EQ(m[0], std::make_pair(ph, static_cast<int>(s->placeholder->lsb)));
  EXPECT_EQ(m[1], std::make_pair(0, 0));    // glyph 1 of a gap: advance 0
  EXPECT_EQ(m[2], std::make_pair(650, 50));
  EXPECT_EQ(m[3], std::make_pair(ph, 0));   // other gaps: the placeholder's advance
  EXPECT_EQ(m[4], std::make_pair(444, 0));  // the special glyph's advance
  EXPECT_EQ(m[5], std::make_pair(700, 50)); // the first record of index 5 wins
  const auto loca = table_bytes(g.f, "loca");
  ASSERT_EQ(loca.size(), 14u);  // short offsets
  ByteCursor l(loca);
  std::vector<int> off;
  for (int i = 0; i < 7; ++i) off.push_back(2 * l.u16be());
  const int box = static_cast<int>(box_glyph(50, 0, 650, 700).size());
  // Equal neighbours mark an empty glyph: off[1] and off[2] for glyph 1, and off[1] + box three
  // times over for glyphs 3 and 4. Index 5 adds one box although two records carry it.
  EXPECT_EQ(off, (std::vector<int>{0, s->placeholder->glyph_length, off[1], off[1] + box, off[1] + box, off[1] + box,
                                   off[1] + 2 * box}));
  EXPECT_EQ(table_bytes(g.f, "glyf").size(), static_cast<std::size_t>(off[6]));
}

TEST(GlyphTables, LocaSwitchesToLongOffsetsAbove0x1FFFF) {
  // Halved offsets reach 65535 at 131070 but would need 65536 at 131072, so the two totals lie on
  // either side of the switch.
  for (int total : {131070, 131072}) {
    // A separate store gives the placeholder's length, 74 bytes, so that a filler of 130996 or
    // 130998 brings glyf to the exact total.
    StoreFixture probe;
    GlyphStore* p = probe.make({});
    make_placeholder_glyph(p, 1000, 700, 0);
    const int filler = total - p->placeholder->glyph_length;
    GlyphFont g;
    std::vector<std::uint8_t> data = box_glyph(0, 0, 10, 10);
    data.resize(static_cast<std::size_t>(filler), 0);
    ASSERT_EQ(g.build({{.unicode = 0x41, .name = "A", .data = data}}), 0);
    const SfntTable* loca = table(g.f, "loca");
    ASSERT_NE(loca, nullptr);
    const bool long_form = total > 131071;
    EXPECT_EQ(loca->length, (long_form ? 4u : 2u) * (g.f->cache->numGlyphs + 1)) << total;
    ZiFile zi;
    ASSERT_EQ(build_head_table(zi, 1000, g.fx.store, g.f, "ENG"), 0);
    const auto head = table_bytes(g.f, "head");
    // Byte 51 is the low byte of indexToLocFormat, which has to agree with the loca just built;
    // head is therefore built after the glyph tables.
    EXPECT_EQ(head[51], long_form ? 1 : 0) << total;
  }
}

}  // namespace
}  // namespace orl::truetype::testing
