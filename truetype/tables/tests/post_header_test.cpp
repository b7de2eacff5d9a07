// The 'post' table with the Macintosh order, and head, hhea, vhea/vmtx,
// maxp and gasp.
#include <gtest/gtest.h>

#include <map>

#include "fontfiles/cha_table.h"
#include "import/sfnt/tt_tables.h"
#include "truetype/tables/tests/font_maker.h"

namespace orl::truetype::testing {
namespace {

// Checks the Macintosh glyph order lookups and the small header tables of a built font against
// hand-worked values. Most table tests fill a ZiFile, turn a few glyph records into a store, run
// build_font and then parse the finished table or read its bytes. Some of them throw that font
// away and call one table builder on a fresh one, and then they must first set the glyph counts in
// the font's cache that the builder reads. The last test takes a standard layout through the whole
// path, from the layout file to a written font that outside tools read back.
TEST(MacOrder, NamesFollowThePublishedListButForFiveIndices) {
  // fontTools prints one name per line, so the line number is the glyph index.
  ChildRun r = python(
      "from fontTools.ttLib.standardGlyphOrder import standardGlyphOrder as s\n"
      "print('\\n'.join(s))\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(r.out);
  int i = 0;
  for (std::string name; std::getline(in, name); ++i) {
    const char* ours = mac_glyph_name(i);
    ASSERT_NE(ours, nullptr) << i;
    // The five exceptions are pinned to our own names. In the published list, indices 1, 2 and 172
    // are the null, return and nonbreaking space glyphs, 250 is Idotaccent and 257 is dcroat.
    switch (i) {
      case 1: case 2: case 172: EXPECT_STREQ(ours, ".notdef") << i; break;
      case 250: EXPECT_STREQ(ours, "Idot"); break;
      case 257: EXPECT_STREQ(ours, "dmacron"); break;
      default: EXPECT_EQ(name, ours) << i;
    }
  }
  // The count proves that the child printed the whole list; a short output would otherwise pass
  // with few comparisons.
  EXPECT_EQ(i, 258);
  EXPECT_EQ(mac_glyph_name(258), nullptr);
  EXPECT_EQ(mac_glyph_name(-1), nullptr);
  // The name stands at indices 0, 1, 2 and 172, and the reverse lookup has to give the lowest.
  EXPECT_EQ(mac_glyph_index(".notdef"), 0);
  EXPECT_EQ(mac_glyph_index("A"), 36);
  EXPECT_EQ(mac_glyph_index("Idotaccent"), -1);
  EXPECT_EQ(mac_glyph_index("dmacron"), 257);
}

TEST(MacOrder, CodeToStandardIndex) {
  // Several codes share one glyph: 0, 8 and 29 give index 1, while 9 and 32 give index 3. Codes
  // without a glyph give -1, as do 256 and -1, which lie outside the 8-bit codes even after the
  // cut to 16 bits. 65601 is cut to 65 and so gives 36.
  const std::pair<int, int> cases[] = {{0, 1}, {8, 1}, {29, 1}, {13, 2}, {9, 3}, {32, 3}, {65, 36}, {126, 97},
                                       {127, -1}, {31, -1}, {128, 98}, {202, 172}, {255, 225}, {256, -1}, {-1, -1},
                                       {65536 + 65, 36}};  // taken as 16 bits
  for (auto [code, gid] : cases) EXPECT_EQ(mac_code_glyph_index(code), gid) << code;
}

TEST(MacOrder, CheckOfALayoutTable) {
  Scratch dir;
  struct Case {
    const char* rows;
    int flags;
  } cases[] = {
      // QDNum and PSName in the standard order and names: both bits.
      {"QDNum;PSName\n32;space\n65;A\n202;.notdef\n", 3},
      // A wrong name clears bit 1 only.
      {"QDNum;PSName\n32;space\n65;Alpha\n", 1},
      // A glyph without a code off the fixed indices clears bit 0; its
      // name is the standard one of its GlyInd.
      {"GlyInd;QDNum;PSName\n3;32;space\n36;65;A\n38;;C\n", 2},
      // GlyInd off the code's index clears both (the name is that of the GlyInd).
      {"GlyInd;QDNum;PSName\n3;32;space\n40;65;A\n", 0},
      // A row without a name whose standard glyph has one clears bit 1.
      {"QDNum;PSName\n32;space\n65;\n", 1},
      // Beyond 225 no glyph may carry a Macintosh code.
      {"GlyInd;QDNum;PSName\n3;32;space\n300;66;B\n", 2},
      // No Macintosh code column: 0.
      {"GlyInd;PSName\n3;space\n", 0},
  };
  // Each case writes the same scratch file anew, so the table read from it has to be freed before
  // the next round.
  for (const Case& c : cases) {
    write_file(dir.file("t.cha"), std::string("Version 002.000\nStarttable\n") + c.rows + "Endtable\n");
    ChaTable t;
    ChaInit(&t);
    ASSERT_EQ(ChaRead(dir.file("t.cha").c_str(), &t), 0);
    // The start value is one the check can't return, so the test below shows that the output is
    // written even when the flags come out as 0.
    std::int32_t largest = -5;
    const int flags = check_mac_standard_order(t, 0, ChaGetKeyId(t, "GlyInd"), ChaGetKeyId(t, "PSName"),
                                               ChaGetKeyId(t, "QDNum"), largest);
    EXPECT_EQ(flags, c.flags) << c.rows;
    EXPECT_GE(largest, 0);
    ChaFree(&t);
  }
}

// Keeps the store fixture, the font and the metrics together for one build. The destructor frees
// whatever font f points to at that time, so a test may free the font and put a new one in its
// place, as the vhea and maxp tests do.
struct Built {
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  ~Built() { free_sfnt_file(&f); }
  // Works on its own copy of the options and turns names off whatever the caller passed. The build
  // status is returned unchecked so that a test can also expect a refusal.
  TtStatus make(const std::vector<Glyph>& g, FontOptions o = {}) {
    o.names = false;
    return build_font(fx.make(g), f, zi, o);
  }
};

TEST(PostTable, ItalicAngleUnderlineAndFixedPitch) {
  struct Case {
    int slant;
    std::int32_t angle;
    const char* fixed;
    int is_fixed;
  } cases[] = {{125, -(125 * 65536) / 10, "t", 1}, {-30, 3 * 65536, "true", 1}, {0, 0, "false", 0},
               {0, 0, "trues", 0}, {0, 0, "", 0}};
  // The slant is in tenths of a degree and the angle is 16.16 fixed point with the opposite sign:
  // 125 gives -12.5 degrees, or -819200, and -30 gives 3 degrees. For the pitch, "t" and "true"
  // count as yes, but "trues" and the empty text do not.
  for (const Case& c : cases) {
    Built b;
    b.zi.fohd.value_a = static_cast<std::int16_t>(c.slant);
    set_text(b.zi.info, item::IsFixedPitch, c.fixed);
    set_number(b.zi.info, item::UnderlinePosition, -75);
    set_number(b.zi.info, item::UnderlineThickness, 25);
    FontOptions o;
    // The scale applies to the underline items: -75 * 2.5 = -187.5 becomes -188, and 25 * 2.5 =
    // 62.5 becomes 63.
    o.scale = 2.5f;
    ASSERT_EQ(b.make({{.unicode = 0x41, .name = "A"}}, o), 0);
    PostRecord* p = nullptr;
    const SfntTable* t = table(b.f, "post");
    ASSERT_EQ(parse_post_table(t->data, t->length, &p), 0);
    EXPECT_EQ(static_cast<std::int32_t>(p->italicAngle), c.angle) << c.slant;
    EXPECT_EQ(p->underlinePosition, -188);  // -187.5 rounded away from zero
    EXPECT_EQ(p->underlineThickness, 63);
    EXPECT_EQ(p->isFixedPitch, static_cast<std::uint32_t>(c.is_fixed)) << c.fixed;
    free_post_table(&p);
  }
}

TEST(PostTable, NamesInGlyphOrderAndVersionThree) {
  {
    Built b;
    ASSERT_EQ(b.make({{.unicode = 0x41}, {.unicode = 0x42}}), 0);
    const auto post = table_bytes(b.f, "post");
    // 32 bytes is the bare header, with no glyph count and no strings after it.
    ASSERT_EQ(post.size(), 32u);  // no record has a name: version 3
    // The version is 0x00030000 in big-endian order, so its major number is the second byte.
    EXPECT_EQ(post[1], 3);
  }
  Built b;
  // Two records of glyph 5: the second name is not written; glyph 1..4 unnamed.
  ASSERT_EQ(b.make({{.unicode = 0x41, .glyind = 5, .name = "A"}, {.unicode = 0x391, .glyind = 5, .name = "Alpha"},
                    {.unicode = 0x20, .glyind = 6, .name = "space"}},
                   {.largest_glyind = 6}),
            0);
  const auto post = table_bytes(b.f, "post");
  ByteCursor c(post);
  // Behind the 32-byte header come the glyph count, one 16-bit name index per glyph, and then the
  // strings, each with a length byte in front.
  c.skip(32);
  const int n = c.u16be();
  EXPECT_EQ(n, b.f->cache->numGlyphs);
  std::vector<int> index;
  for (int i = 0; i < n; ++i) index.push_back(c.u16be());
  // Indices from 258 up point into the stored strings. "A" and "space" are standard names, yet
  // without the Macintosh flags in the options they are stored as strings 0 and 1. The unnamed
  // glyphs get index 0, which is .notdef.
  EXPECT_EQ(index, (std::vector<int>{0, 0, 0, 0, 0, 258, 259}));
  // With seven glyphs this is 34 + 14 + 2 + 6 = 56 bytes; the last two terms are the strings with
  // their length bytes.
  EXPECT_EQ(post.size(), 34u + 2 * n + 2 + 6);
  // The literal is split after \x01 because the A would otherwise be read as a further hex digit
  // of the escape.
  EXPECT_EQ(std::string(post.end() - 8, post.end()), std::string("\x01" "A\x05space", 8));
}

// A name's length is stored in one byte, so 255 is the longest that fits. Both sides of the limit
// are tried, and the refusal has to leave a message as well as a status.
TEST(PostTable, ANameOver255CharactersIsRefused) {
  Built b;
  // Clearing first makes sure that a message found afterwards comes from this build.
  clear_table_messages();
  EXPECT_EQ(b.make({{.unicode = 0x41, .name = std::string(256, 'a')}}), kTtBadValue);
  EXPECT_FALSE(table_messages().empty());
  Built ok;
  EXPECT_EQ(ok.make({{.unicode = 0x41, .name = std::string(255, 'a')}}), 0);
}

TEST(HeadTable, RevisionStyleAndLocaFormat) {
  struct Case {
    const char* language;
    std::uint32_t revision;
  } cases[] = {{"ENG", 0x00018000}, {"JPN", 0x00028000}};
  // Both version items are set in each round, and the language alone decides which one is used:
  // "JPN" takes 2.5, which is 0x00028000 in 16.16, and "ENG" takes 1.5.
  for (const Case& c : cases) {
    Built b;
    set_text(b.zi.info, item::Version, "1.5");
    set_text(b.zi.info, item::JPNVersion, "2.5");
    set_number(b.zi.info, item::MacStyle, 3);
    set_number(b.zi.info, item::LowestRecPpem, 9);
    FontOptions o;
    o.language = c.language;
    ASSERT_EQ(b.make({{.unicode = 0x41, .name = "A", .advance = 600}}, o), 0);
    HeadRecord* h = nullptr;
    const SfntTable* t = table(b.f, "head");
    ASSERT_EQ(t->length, 54u);
    ASSERT_EQ(parse_head_table(t->data, t->length, &h), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(h->fontRevision), c.revision) << c.language;
    EXPECT_EQ(h->macStyle, 3);
    EXPECT_EQ(h->lowestRecPPEM, 9);
    EXPECT_EQ(h->flags, 15);
    EXPECT_EQ(h->indexToLocFormat, 0);
    EXPECT_EQ(h->xMin, 50);  // the box glyph (50..550) and the placeholder (100..900)
    EXPECT_EQ(h->xMax, 900);
    free_head_table(&h);
  }
  // Without 'loca' the head cannot say its format.
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  // The head builder needs a 'loca' already in the font, so the order of the table builds matters.
  // On a font without one it returns a status for the missing table.
  EXPECT_EQ(build_head_table(zi, 1000, fx.make({}), f, "ENG"), kTtMissingTable);
  free_sfnt_file(&f);
  // A text that doesn't start with a number falls back to revision 1.0.
  EXPECT_EQ(font_revision("abc", 3), 0x00010000);
}

// The slant in tenths is cut to whole degrees, so 120 and 125 give the same slope. The pair
// matches 2048 times the cosine and sine of 12 degrees, 2003.2 and 425.8, cut toward zero. An
// upright font gets 1 and 0, and a negative slant changes the sign of the run only.
TEST(HheaTable, CaretSlopeInWholeDegrees) {
  struct Case {
    int slant, rise, run;
  } cases[] = {{0, 1, 0}, {120, 2003, 425}, {125, 2003, 425}, {-120, 2003, -425}};
  for (const Case& c : cases) {
    std::int16_t rise = 0, run = 0;
    caret_slope(c.slant, rise, run);
    EXPECT_EQ(rise, c.rise) << c.slant;
    EXPECT_EQ(run, c.run) << c.slant;
  }
}

TEST(HheaVhea, DefaultsAndTheDescenderItem) {
  {
    Built b;
    FontOptions o;
    o.units_per_em = 2048;
    o.vertical = true;
    ASSERT_EQ(b.make({{.unicode = 0x41, .name = "A"}}, o), 0);
    const auto h_bytes = table_bytes(b.f, "hhea");
    ByteCursor h(h_bytes);
    // Skips the version; ascender, descender and line gap follow. Without items they stay 0 in
    // hhea, while vhea falls back to fractions of the em.
    h.skip(4);
    EXPECT_EQ(h.i16be(), 0);
    EXPECT_EQ(h.i16be(), 0);
    EXPECT_EQ(h.i16be(), 0);
    const auto v_bytes = table_bytes(b.f, "vhea");
    ByteCursor v(v_bytes);
    v.skip(4);
    EXPECT_EQ(v.i16be(), 1945);  // 0.95 of 2048, truncated
    EXPECT_EQ(v.i16be(), 512);
  }
  Built b;
  set_number(b.zi.info, item::DescenderHHEA, -500);
  set_number(b.zi.info, item::AscenderHHEA, 800);
  FontOptions o;
  o.vertical = true;
  // Glyph indices 2 and 4 given: 1 and 3 are gaps; 3 is the special glyph.
  ASSERT_EQ(b.make({{.unicode = 0x41, .glyind = 2, .name = "A"}, {.unicode = 0x42, .glyind = 4, .name = "B"}},
                   {.largest_glyind = 4, .vertical = true}),
            0);
  // The store outlives the font it was built into. Only vhea and vmtx are built again, on an empty
  // font whose six glyphs are set by hand, so glyph 5 lies beyond the largest index given.
  free_sfnt_file(&b.f);
  b.f = new_font();
  b.f->cache->numGlyphs = 6;
  b.f->cache->numberOfHMetrics = 6;
  b.fx.store->special_glyph = 3;
  b.fx.store->special_advance = 777;
  ASSERT_EQ(build_vhea_table(b.zi, 1000, 1.0f, b.fx.store, b.f), 0);
  const auto v_bytes = table_bytes(b.f, "vhea");
    ByteCursor v(v_bytes);
  v.skip(4);
  EXPECT_EQ(v.i16be(), 800);
  EXPECT_EQ(v.i16be(), 500);  // the negated descender
  const auto vmtx = table_bytes(b.f, "vmtx");
  // Six entries of four bytes each, an advance and a top side bearing.
  ASSERT_EQ(vmtx.size(), 24u);
  ByteCursor m(vmtx);
  std::vector<std::pair<int, int>> e;
  for (int i = 0; i < 6; ++i) {
    const int a = m.u16be();
    e.push_back({a, m.i16be()});
  }
  // The top side bearing is the ascender less the top of the outline. The advance of 1300 expected
  // below is the ascender plus the negated descender, 800 + 500.
  const int ph_top = 800 - b.fx.store->placeholder->y_max;
  EXPECT_EQ(e[0], std::make_pair(1300, ph_top));
  EXPECT_EQ(e[1], std::make_pair(0, 0));      // glyph 1 of a gap
  EXPECT_EQ(e[2], std::make_pair(1300, 100)); // ascent - yMax of the 700-high box
  EXPECT_EQ(e[3], std::make_pair(777, 0));    // the special glyph
  EXPECT_EQ(e[4], std::make_pair(1300, 100));
  EXPECT_EQ(e[5], std::make_pair(1300, 0));   // a gap: entry 0's advance
}

TEST(MaxpTable, StackElementsRoundUpTo2048) {
  struct Case {
    int program_bytes, want;
  } cases[] = {{0, 2048}, {2048 - 100 - 16, 2048}, {2049 - 100 - 16, 4096}, {6144 - 116, 6144}, {6145 - 116, 8192}};
  // The need is the sum of the font program's size, the glyph's 100 instruction bytes and its
  // stack need of 16, raised to the next multiple of 2048. A program of 1932 bytes gives exactly
  // 2048 and stays there; one byte more gives 4096.
  for (const Case& c : cases) {
    Built b;
    ASSERT_EQ(b.make({{.unicode = 0x41, .name = "A"}}), 0);
    GlyphRecord& r = b.fx.store->records[0];
    r.instruction_size = 100;
    r.stack_need = 16;
    // The record is changed after the first build, so maxp has to be built again, on a fresh font
    // that can still take a font program of the wanted size.
    free_sfnt_file(&b.f);
    b.f = new_font();
    b.f->cache->numGlyphs = 3;
    ASSERT_EQ(add_table_bytes(b.f, sfnt_tag("fpgm"), std::vector<std::uint8_t>(static_cast<std::size_t>(c.program_bytes), 0)), 0);
    ASSERT_EQ(build_maxp_table(b.fx.store, b.f), 0);
    MaxpRecord* m = nullptr;
    const SfntTable* t = table(b.f, "maxp");
    ASSERT_EQ(parse_maxp_table(t->data, t->length, &m), 0);
    EXPECT_EQ(m->maxStackElements, c.want) << c.program_bytes;
    EXPECT_EQ(m->maxSizeOfInstructions, 100);
    EXPECT_EQ(m->maxZones, 1);  // an unhinted store leaves 0: written as 1
    EXPECT_EQ(m->maxPoints, 8); // the placeholder's
    free_maxp_table(&m);
  }
}

TEST(GaspTable, RangesFromTheItem) {
  struct Case {
    const char* text;
    std::vector<int> want;
  } cases[] = {{nullptr, {8, 16, 65535}}, {"0 20", {8, 20, 65535}}, {"7 14 200", {7, 14, 200}}, {"x 5", {8, 16, 65535}}};
  // Zero in the first place keeps its default of 8, a third number replaces the final 65535, and a
  // text that starts with no number leaves all three defaults. The null case leaves the item
  // unset.
  for (const Case& c : cases) {
    SfntFile* f = new_font();
    ZiFile zi;
    if (c.text) set_text(zi.info, item::GaspRange, c.text);
    ASSERT_EQ(build_gasp_table(zi, f), 0);
    const auto g_bytes = table_bytes(f, "gasp");
    ByteCursor g(g_bytes);
    // The header is version 0 and a count of three ranges; each range is then a size limit and its
    // behaviour.
    EXPECT_EQ(g.u16be(), 0);
    EXPECT_EQ(g.u16be(), 3);
    // In the flags, 1 is grid-fitting and 2 is smoothing: the smallest sizes are only smoothed,
    // the middle ones only grid-fitted, and the largest get both.
    const int behaviour[3] = {2, 1, 3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g.u16be(), c.want[static_cast<std::size_t>(i)]) << (c.text ? c.text : "none");
      EXPECT_EQ(g.u16be(), behaviour[i]);
    }
    free_sfnt_file(&f);
  }
}

}  // namespace
}  // namespace orl::truetype::testing

namespace orl::truetype::testing {
namespace {

TEST(MacOrder, AFontInTheStandardOrderKeepsTheStandardIndices) {
  // A layout of the printable ASCII codes with their standard names, and
  // one glyph beyond the standard set.
  Scratch dir;
  std::string cha = "Version 002.000\nStarttable\nQDNum;UNINum;PSName\n";
  std::vector<Glyph> glyphs;
  // The names come from the Macintosh lookups themselves, so the layout agrees with the standard
  // by construction and the check has to return both flags.
  for (int code = 32; code <= 126; ++code) {
    const char* name = mac_glyph_name(mac_code_glyph_index(code));
    cha += std::to_string(code) + ";" + std::to_string(code) + ";" + name + "\n";
    glyphs.push_back({.mac = code, .unicode = code, .name = name});
  }
  cha += "Endtable\n";
  write_file(dir.file("mac.cha"), cha);
  ChaTable t;
  ChaInit(&t);
  ASSERT_EQ(ChaRead(dir.file("mac.cha").c_str(), &t), 0);
  std::int32_t largest = 0;
  const std::uint16_t flags =
      check_mac_standard_order(t, 0, ChaGetKeyId(t, "GlyInd"), ChaGetKeyId(t, "PSName"), ChaGetKeyId(t, "QDNum"), largest);
  ChaFree(&t);
  EXPECT_EQ(flags, kMacStandardOrder | kMacStandardNames);
  glyphs.push_back({.unicode = 0x263A, .name = "smileface"});

  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  set_text(zi.info, item::FontName, "MacOrder");
  FontOptions o;
  // The flags found from the layout are handed on to the build, which by them puts the glyphs at
  // their standard indices.
  o.mac_flags = flags;
  ASSERT_EQ(build_font(fx.make(glyphs), f, zi, o), 0);
  const std::string path = dir.file("mac.ttf");
  ASSERT_EQ(write_sfnt_file(f, path.c_str()), 0);
  free_sfnt_file(&f);
  expect_ots_clean(path, dir.file("ots.ttf"));
  Dump d(oracle("dump", path));
  std::map<int, std::string> names;
  // Each line is a glyph index, a space and the name; stoi stops at the space.
  for (const auto& l : d.starting("post.name ")) names[std::stoi(l)] = l.substr(l.find(' ') + 1);
  // In this range the standard index is the code less 29: 65 gives 36 and 126 gives 97.
  for (int code = 32; code <= 126; ++code) EXPECT_EQ(names[code - 29], mac_glyph_name(code - 29)) << code;
  EXPECT_EQ(names[258], "smileface");  // behind the standard range
  // The special glyph is the standard nonbreaking space (172), mapped from 202.
  std::map<int, int> mac;
  for (const auto& l : d.starting("cmap 1 0 ")) {
    int code = 0, g = 0;
    std::sscanf(l.c_str(), "%d %d", &code, &g);
    mac[code] = g;
  }
  EXPECT_EQ(mac[65], 36);
  EXPECT_EQ(mac[202], 172);
  EXPECT_EQ(d["maxp.numGlyphs"], "260");  // 0..258 and the one empty glyph the Macintosh subtable adds
}

}  // namespace
}  // namespace orl::truetype::testing
