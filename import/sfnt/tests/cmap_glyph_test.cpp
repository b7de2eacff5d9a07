// The character map lookups, the glyph outline reader and the glyph box on
// small hand-made tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/tests/sfnt_test_util.h"

namespace {

using sfnt_test::Be;
using sfnt_test::Seg;

CmapTable* parse(const std::vector<std::uint8_t>& bytes) {
  CmapTable* t = nullptr;
  EXPECT_EQ(parse_cmap_table(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &t), 0);
  return t;
}

std::vector<std::uint8_t> format0(int code, int glyph) {
  Be b;
  b.u16(0).u16(262).u16(0);
  for (int i = 0; i < 256; ++i) b.u8(i == code ? glyph : 0);
  return b.v();
}

TEST(Cmap, EachLookupUsesTheFirstSubtableOfItsFormat) {
  // (1, 0) format 0 first, (3, 1) format 4 second.
  auto t = parse(sfnt_test::cmap_table(
      {{1, 0, format0('B', 7)}, {3, 1, sfnt_test::cmap4_subtable({{0x41, 0x5A, -29, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})}}));
  EXPECT_EQ(cmap0_char_code(t, 7), 'B');
  EXPECT_EQ(cmap0_glyph_index(t, 'B'), 7);
  EXPECT_EQ(cmap0_glyph_index(t, 0), 0);    // code 0 gives 0
  EXPECT_EQ(cmap0_glyph_index(t, 300), 0);  // beyond a byte
  EXPECT_EQ(cmap4_glyph_index(t, 'A'), 36);
  EXPECT_EQ(cmap4_char_code(t, 36), 'A');   // phase 1, a delta segment
  EXPECT_EQ(cmap4_char_code(t, 0), 0xFFFF); // the final segment maps glyph 0 back to 0xFFFF
  EXPECT_EQ(cmap4_char_code(t, 5000), 0);   // reached by no code
  EXPECT_EQ(cmap2_char_code(t, 36), 0);     // no format 2
  free_cmap_table(&t);
  EXPECT_EQ(t, nullptr);
}

TEST(Cmap, RangeSegmentsThroughTheGlyphArray) {
  // Segment 0: 0x61..0x63 through the glyph array (idDelta 5 is not added
  // to array values); segment 1 the final one. idRangeOffset of segment 0
  // = distance to the array: 2 segments x 2 bytes.
  auto t = parse(sfnt_test::cmap_table(
      {{3, 1, sfnt_test::cmap4_subtable({{0x61, 0x63, 5, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {40, 41, 42})}}));
  EXPECT_EQ(cmap4_glyph_index(t, 0x62), 41);
  EXPECT_EQ(cmap4_char_code(t, 42), 0x63);  // phases 2 and 3
  EXPECT_EQ(cmap4_glyph_index(t, 0x64), 0);
  free_cmap_table(&t);
}

// The reverse map built at once gives what the lookup one glyph at a time
// gives, for every glyph number.
void expect_map_equals_lookup(const CmapTable* t) {
  const std::vector<std::uint16_t> map = cmap4_char_codes(t);
  ASSERT_EQ(map.size(), 0x10000u);
  const Cmap4Reverse reverse(t);
  for (std::uint32_t g = 0; g < 0x10000; ++g) {
    ASSERT_EQ(map[g], cmap4_char_code(t, static_cast<std::uint16_t>(g))) << "glyph " << g;
    ASSERT_EQ(reverse(static_cast<std::uint16_t>(g)), map[g]);
  }
}

TEST(Cmap, ReverseMapKeepsTheOrderOfThePhases) {
  // Segment 0 maps code 0 to glyph 7 (a code 0 sends the glyph on to the
  // glyph array); 1 and 2 overlap, the earlier wins; 3 reaches the glyph
  // array [7, 150, 7] (idRangeOffset 4: two words to the array), where
  // glyph 7's first place counts.
  auto t = parse(sfnt_test::cmap_table({{3, 1,
                                         sfnt_test::cmap4_subtable({{0, 0, 7, 0},
                                                                    {0x20, 0x7F, -29, 0},
                                                                    {0x40, 0x4F, -60, 0},
                                                                    {0x61, 0x63, 0, 4},
                                                                    {0xFFFF, 0xFFFF, 1, 0}},
                                                                   {7, 150, 7})}}));
  const std::vector<std::uint16_t> map = cmap4_char_codes(t);
  ASSERT_EQ(map.size(), 0x10000u);
  EXPECT_EQ(map[7], 0x61);          // code 0 from segment 0, then the array's first place
  EXPECT_EQ(map[10], 10 + 29);      // segment 1, not segment 2's 10 + 60
  EXPECT_EQ(map[150], 0x62);        // the array's second place
  EXPECT_EQ(map[0], 0xFFFF);        // the final segment
  EXPECT_EQ(map[200], 0);           // reached by no code
  expect_map_equals_lookup(t);
  free_cmap_table(&t);
}

TEST(Cmap, ReverseMapOfHeapedSegmentsFallsBackToTheLookup) {
  // 2000 segments over every code: far beyond what a well-formed table
  // asks; no map is built and each glyph is looked up.
  std::vector<sfnt_test::Seg> segs(2000, {0, 0xFFFE, 1, 0});
  segs.push_back({0xFFFF, 0xFFFF, 1, 0});
  auto t = parse(sfnt_test::cmap_table({{3, 1, sfnt_test::cmap4_subtable(segs, {})}}));
  EXPECT_TRUE(cmap4_char_codes(t).empty());
  const Cmap4Reverse reverse(t);
  for (std::uint16_t g : {0, 1, 2, 500, 0xFFFF}) EXPECT_EQ(reverse(g), cmap4_char_code(t, g)) << g;
  EXPECT_EQ(reverse(2), 1);
  free_cmap_table(&t);
  // No format-4 subtable: no map, and the lookup gives 0.
  t = parse(sfnt_test::cmap_table({{1, 0, format0('B', 7)}}));
  EXPECT_TRUE(cmap4_char_codes(t).empty());
  EXPECT_EQ(Cmap4Reverse(t)(7), 0);
  free_cmap_table(&t);
}

TEST(Cmap, DamagedFormat4GivesNothingMapped) {
  auto sub = sfnt_test::cmap4_subtable({{0x61, 0x63, 0, 400}, {0xFFFF, 0xFFFF, 1, 0}}, {40});
  auto t = parse(sfnt_test::cmap_table({{3, 1, sub}}));
  EXPECT_EQ(cmap4_glyph_index(t, 0x61), 0);  // range offset points beyond the subtable
  free_cmap_table(&t);
  sub[7] = 0xF0;  // segCountX2 far beyond the body
  t = parse(sfnt_test::cmap_table({{3, 1, sub}}));
  EXPECT_EQ(cmap4_glyph_index(t, 0xFFFF), 0);
  EXPECT_EQ(cmap4_char_code(t, 40), 0);
  expect_map_equals_lookup(t);
  free_cmap_table(&t);
  // Encoding records beyond the table, a subtable offset beyond it.
  Be b;
  b.u16(0).u16(9).u16(3).u16(1).u32(1000);
  CmapTable* c = nullptr;
  EXPECT_EQ(parse_cmap_table(b.v().data(), static_cast<std::uint32_t>(b.size()), &c), kTtBadValue);
  EXPECT_EQ(c->numTables, 1);
  EXPECT_EQ(cmap4_glyph_index(c, 'A'), 0);
  free_cmap_table(&c);
}

TEST(Cmap, ThirtyTwoBitHeaderFormatsKeepTheirLength) {
  Be f12;
  f12.u16(12).u16(0).u32(28).u32(0).u32(1).u32(0x10000).u32(0x10010).u32(5);
  auto t = parse(sfnt_test::cmap_table({{0, 4, f12.v()}, {3, 1, sfnt_test::cmap4_subtable({{0x41, 0x41, 1, 0}}, {})}}));
  EXPECT_EQ(t->subtables[0].format, 12);
  EXPECT_EQ(t->subtables[0].length, 28u);
  EXPECT_EQ(t->subtables[0].bodyBytes, 20u);
  EXPECT_EQ(cmap4_glyph_index(t, 'A'), 0x42);
  free_cmap_table(&t);
}

// A Shift-JIS style format 2: key 0 names subheader 0 (single bytes
// 0x20..0x7F); keys 0x81 and 0x82 name subheader 1 (second bytes 0x40..0x41).
std::vector<std::uint8_t> format2() {
  Be b;
  b.u16(2).u16(0).u16(0);
  for (int k = 0; k < 256; ++k) b.u16(k == 0x81 || k == 0x82 ? 8 : 0);
  // Subheaders: (first, count, delta, rangeOffset); arrays follow both.
  b.words({0x20, 0x60, 0, 2 * 4 + 2});  // array right after the two subheaders
  b.words({0x40, 2, 0, 2 + 2 * 0x60});  // its array after subheader 0's
  for (int i = 0; i < 0x60; ++i) b.u16(i + 0x20 == 0x41 ? 3 : 0);
  b.words({100, 101});
  auto v = b.v();
  v[3] = static_cast<std::uint8_t>(v.size());  // length (fits 16 bits)
  v[2] = static_cast<std::uint8_t>(v.size() >> 8);
  return v;
}

TEST(Cmap, Format2BothWays) {
  auto t = parse(sfnt_test::cmap_table({{3, 2, format2()}}));
  EXPECT_EQ(cmap2_glyph_index(t, 0x41), 3);
  EXPECT_EQ(cmap2_char_code(t, 3), 0x0041);  // a single byte through subheader 0
  EXPECT_EQ(cmap2_glyph_index(t, 0x8140), 100);
  EXPECT_EQ(cmap2_char_code(t, 101), 0x8141);  // lead byte: the first key naming subheader 1
  EXPECT_EQ(cmap2_char_code(t, 77), 0);
  EXPECT_EQ(cmap2_glyph_index(t, 0x8150), 0);
  free_cmap_table(&t);
}

TEST(Cmap, UnicodeToCp1252) {
  struct Case {
    std::uint16_t u;
    std::uint8_t b;
  } cases[] = {{0x41, 0x41}, {0xE9, 0xE9}, {0x80, 0x80}, {0x2212, '-'}, {0x20AC, '*'}, {0x017D, '*'},
               {0x017E, '*'}, {0x2019, 0x92}, {0x0152, 0x8C}, {0x2122, 0x99}, {0x4E00, '*'}};
  for (auto c : cases) EXPECT_EQ(unicode_to_cp1252(c.u), c.b) << std::hex << c.u;
}

// ---- glyph outlines ----

struct Outline {
  std::vector<std::int16_t> codes = std::vector<std::int16_t>(200);
  std::vector<float> x = std::vector<float>(200), y = std::vector<float>(200);
  int last = -2;
};

// A simple glyph of the given contour ends, flags and coordinates (words).
std::vector<std::uint8_t> simple(std::vector<int> ends, std::vector<int> flags, std::vector<int> xs,
                                 std::vector<int> ys) {
  Be b;
  b.u16(static_cast<int>(ends.size())).words({0, 0, 100, 100});
  for (int e : ends) b.u16(e);
  b.u16(0);
  for (int f : flags) b.u8(f);
  for (int v : xs) b.u16(v);
  for (int v : ys) b.u16(v);
  return b.v();
}

TEST(GlyphOutline, SimpleGlyphsAreClosedWithTheirStartMarked) {
  struct Case {
    const char* rule;
    std::vector<std::uint8_t> glyph;
    std::vector<int> codes;
  } cases[] = {
      {"square: a copy of the first point closes it",
       simple({3}, {1, 1, 1, 1}, {0, 0, 100, 0}, {0, 100, 0, -100}), {12, 13, 13, 13, 13}},
      {"off-curve start: the first reads 12, its copy 14",
       simple({2}, {0, 1, 1}, {0, 50, 50}, {0, 50, -50}), {12, 13, 13, 14}},
      {"two contours of 3 and 4 points",
       simple({2, 6}, {1, 1, 1, 1, 1, 1, 1}, {0, 10, 10, 100, 10, 0, -10}, {0, 10, -10, 0, 10, 0, 0}),
       {12, 13, 13, 13, 12, 13, 13, 13, 13}},
  };
  for (auto& c : cases) {
    Outline o;
    ASSERT_EQ(read_simple_glyph(c.glyph, 200, &o.last, o.codes.data(), o.x.data(), o.y.data()), 0) << c.rule;
    ASSERT_EQ(o.last + 1, static_cast<int>(c.codes.size())) << c.rule;
    for (std::size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(o.codes[i], c.codes[i]) << c.rule << " " << i;
  }
  Outline o;
  ASSERT_EQ(read_simple_glyph(cases[2].glyph, 200, &o.last, o.codes.data(), o.x.data(), o.y.data()), 0);
  EXPECT_EQ(o.x[3], o.x[0]);  // closing copies at 3 and 8
  EXPECT_EQ(o.x[8], 120);
  EXPECT_EQ(o.y[6], 10);      // absolute: deltas summed from the first point
}

TEST(GlyphOutline, RepeatedFlagsAndShortDeltas) {
  // Flag 0x0B (on, x short, repeat) and a repeat count 2: three on-curve
  // points with byte x deltas, negative since bit 4 is clear; y as words.
  Be b;
  b.u16(1).words({0, 0, 0, 0}).u16(2).u16(0);
  b.u8(0x0B).u8(2);
  b.u8(5).u8(6).u8(7);
  b.words({1, 2, 3});
  Outline o;
  ASSERT_EQ(read_simple_glyph(b.v(), 200, &o.last, o.codes.data(), o.x.data(), o.y.data()), 0);
  ASSERT_EQ(o.last, 3);
  EXPECT_EQ(o.x[2], -18);
  EXPECT_EQ(o.y[2], 6);
  EXPECT_EQ(o.codes[1], 13);
}

// glyf of: 0 empty, 1 a square, 2 = 1 + (1 moved by (100, 0), scaled 0.5),
// 3 = 2 nested + 1 matched by points, 4 = a component with empty data.
struct Glyf {
  std::vector<std::uint8_t> glyf, loca;
  std::vector<std::uint32_t> offsets{0};
  void add(const std::vector<std::uint8_t>& g) {
    glyf.insert(glyf.end(), g.begin(), g.end());
    if (glyf.size() % 2) glyf.push_back(0);
    offsets.push_back(static_cast<std::uint32_t>(glyf.size()));
  }
  void finish() {
    Be b;
    for (auto o : offsets) b.u32(o);
    loca = b.v();
  }
  TtStatus read(int g, Outline& o, int capacity = 200) {
    return read_glyph_outline(glyf, offsets[g], offsets[g + 1], loca, 1, capacity, &o.last, o.codes.data(),
                              o.x.data(), o.y.data());
  }
};

std::vector<std::uint8_t> composite(std::vector<std::vector<int>> comps) {
  // Each component: flags, glyph, then its argument and scale words.
  Be b;
  b.u16(-1).words({0, 0, 0, 0});
  for (std::size_t i = 0; i < comps.size(); ++i) {
    int flags = comps[i][0] | (i + 1 < comps.size() ? 0x20 : 0) | 0x01;
    b.u16(flags);
    for (std::size_t k = 1; k < comps[i].size(); ++k) b.u16(comps[i][k]);
  }
  return b.v();
}

Glyf sample_glyf() {
  Glyf g;
  g.add({});
  g.add(simple({3}, {1, 1, 1, 1}, {0, 0, 100, 0}, {0, 100, 0, -100}));
  g.add(composite({{0x02, 1, 0, 0}, {0x02 | 0x08, 1, 100, 0, 0x2000}}));
  g.add(composite({{0x02, 2, 0, 0}, {0x00, 1, 5, 0}}));  // point 5 of the glyph so far on point 0
  g.add(composite({{0x02, 0, 7, 7}, {0x02, 1, 0, 0}}));
  g.finish();
  return g;
}

TEST(GlyphOutline, CompositesAreFlattenedWithEveryTransform) {
  Glyf g = sample_glyf();
  Outline o;
  ASSERT_EQ(g.read(2, o), 0);
  ASSERT_EQ(o.last, 9);
  EXPECT_EQ(o.codes[5], 12);
  EXPECT_FLOAT_EQ(o.x[5], 100);  // second component: scaled 0.5, then moved by 100
  EXPECT_FLOAT_EQ(o.x[7], 150);
  EXPECT_FLOAT_EQ(o.y[6], 50);
  ASSERT_EQ(g.read(3, o), 0);  // nested composite, then a point-matched square
  ASSERT_EQ(o.last, 14);
  // Point 5 in font numbering (closing copies not counted) is the second
  // square's second point (100, 50); the matched square's point 0 lands there.
  EXPECT_FLOAT_EQ(o.x[10], 100);
  EXPECT_FLOAT_EQ(o.y[10], 50);
  ASSERT_EQ(g.read(4, o), 0);  // the empty component adds nothing
  EXPECT_EQ(o.last, 4);
  ASSERT_EQ(g.read(0, o), 0);
  EXPECT_EQ(o.last, -1);
}

TEST(GlyphOutline, DamagedGlyphsGiveAStatus) {
  Glyf g = sample_glyf();
  Outline o;
  EXPECT_EQ(g.read(2, o, 9), kGlyphTooManyPoints);  // 10 points with the closing copies
  EXPECT_EQ(read_glyph_outline(g.glyf, g.offsets[1], g.offsets[2] + 1000, g.loca, 1, 200, &o.last, o.codes.data(),
                               o.x.data(), o.y.data()),
            kGlyphDamaged);  // beyond glyf
  // A glyph cut inside its coordinates.
  EXPECT_EQ(read_glyph_outline(g.glyf, g.offsets[1], g.offsets[1] + 20, g.loca, 1, 200, &o.last, o.codes.data(),
                               o.x.data(), o.y.data()),
            kGlyphDamaged);
  // A composite that names itself nests without end.
  Glyf self;
  self.add(composite({{0x02, 0, 0, 0}}));
  self.finish();
  EXPECT_EQ(self.read(0, o), kGlyphTooDeep);
  // A point number beyond the points so far.
  Glyf bad;
  bad.add(simple({3}, {1, 1, 1, 1}, {0, 0, 100, 0}, {0, 100, 0, -100}));
  bad.add(composite({{0x02, 0, 0, 0}, {0x00, 0, 9, 0}}));
  bad.finish();
  EXPECT_EQ(bad.read(1, o), kGlyphDamaged);
}

TEST(GlyphOutline, ComponentScalesAreTwoDotFourteen) {
  Glyf g;
  g.add(simple({3}, {1, 1, 1, 1}, {0, 0, 100, 0}, {0, 100, 0, -100}));
  g.add(composite({{0x02 | 0x40, 0, 0, 0, 0xC000, 0x8000}}));  // x scale -1, y scale -2
  g.add(composite({{0x02 | 0x80, 0, 10, 0, 0, 0x4000, 0x4000, 0}}));  // swap x and y, then move 10
  g.finish();
  Outline o;
  ASSERT_EQ(g.read(1, o), 0);
  EXPECT_FLOAT_EQ(o.x[2], -100);
  EXPECT_FLOAT_EQ(o.y[2], -200);
  ASSERT_EQ(g.read(2, o), 0);
  EXPECT_FLOAT_EQ(o.x[1], 110);  // (0, 100) -> (100, 0) + (10, 0)
  EXPECT_FLOAT_EQ(o.y[1], 0);
}

SfntFile* box_font(const std::vector<sfnt_test::Sub>& cmap_subs) {
  Glyf g = sample_glyf();
  SfntFile* f = nullptr;
  EXPECT_EQ(new_sfnt_file(&f, "box", nullptr), 0);
  sfnt_test::add_table(f, sfnt_tag("head"), sfnt_test::head_table(2048, 1));
  sfnt_test::add_table(f, sfnt_tag("maxp"), sfnt_test::maxp_table(5));
  sfnt_test::add_table(f, sfnt_tag("glyf"), g.glyf);
  sfnt_test::add_table(f, sfnt_tag("loca"), g.loca);
  sfnt_test::add_table(f, sfnt_tag("cmap"), sfnt_test::cmap_table(cmap_subs));
  return f;
}

TEST(GlyphOutline, GlyphBoxOfACharacterCode) {
  // 'H' reaches glyph 1 (its header box 0, 0, 100, 100); an unmapped code glyph 0 (empty).
  SfntFile* f = box_font({{3, 1, sfnt_test::cmap4_subtable({{'H', 'H', 1 - 'H', 0}, {0xFFFF, 0xFFFF, 1, 0}}, {})}});
  std::int16_t x0 = 9, x1 = 9, y0 = 9, y1 = 9;
  int failed = -1;
  get_char_glyph_box(f, 'H', &x0, &x1, &y0, &y1, &failed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(x1, 100);
  EXPECT_EQ(y1, 100);
  get_char_glyph_box(f, 'Q', &x0, &x1, &y0, &y1, &failed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(x1, 0);
  free_sfnt_file(&f);
  f = box_font({{1, 0, format0('H', 1)}});  // format 0 only: no box
  testing::internal::CaptureStdout();
  get_char_glyph_box(f, 'H', &x0, &x1, &y0, &y1, &failed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(failed, 1);
  free_sfnt_file(&f);
  SfntFile* empty = nullptr;
  ASSERT_EQ(new_sfnt_file(&empty, "e", nullptr), 0);
  testing::internal::CaptureStdout();
  get_char_glyph_box(empty, 'H', &x0, &x1, &y0, &y1, &failed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning: cannot get MAXP Table !!!\nWarning: cannot get Font Header Table !!!\n"
            "Warning: cannot get GLYPH_DATA_TABLE  !!!\nWarning: cannot get LOCA Table !!!\n");
  EXPECT_EQ(failed, 1);
  // A 6-byte maxp (CFF font) is a reader failure, reported with its status.
  sfnt_test::add_table(empty, sfnt_tag("maxp"), {0, 0, 0x50, 0, 0, 5});
  testing::internal::CaptureStdout();
  get_char_glyph_box(empty, 'H', &x0, &x1, &y0, &y1, &failed);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(">>> ERROR: during processing ! (7006) \n\n"), std::string::npos);
  free_sfnt_file(&empty);
}

TEST(GlyphOutline, Btest) {
  EXPECT_EQ(btest(0x0B, 0), 1);
  EXPECT_EQ(btest(0x0B, 2), 0);
  EXPECT_EQ(btest(0x8000, 15), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(btest(0xFFFF, 16), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "btest : Bad bitnumber : 16\n");
}

}  // namespace
