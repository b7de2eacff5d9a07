// The vertical-forms tables and the kerning builders, judged by FreeType's
// validators, the container's own readers and fontTools.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "fontfiles/kern_reader.h"
#include "import/sfnt/mort_table.h"
#include "import/sfnt/tt_tables.h"
#include "truetype/tables/kern_build.h"
#include "truetype/tables/vert_tables.h"
#include "truetype/tables/tests/font_maker.h"

namespace orl::truetype::testing {
namespace {

// Joins standard output and standard error, so callers can search the text for "pass" whichever
// stream carries it. They judge by that text; the exit code is not looked at here.
std::string ftvalid(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/ftvalid"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildRun r = run_child(argv);
  EXPECT_TRUE(r.started) << "ftvalid";
  return r.out + r.err;
}

// A store whose first n records have vertical forms among the later ones;
// source characters are 1-based positions.
std::vector<Glyph> vertical_store(int n) {
  std::vector<Glyph> g;
  // A variant is the source character of another record. Record i carries character i + 1 and the
  // forms start at character 9, so with n = 3 records 0 to 2 point at characters 9, 10 and 11,
  // held by records 8, 9 and 10. Variant 0 means no vertical form.
  for (int i = 0; i < 8; ++i)
    g.push_back({.unicode = 0x3001 + i, .name = "g" + std::to_string(i), .source_char = static_cast<std::uint32_t>(i + 1),
                 .variant = i < n ? 9 + i : 0});
  // The forms have no Unicode value, so a variant number is what ties them to a base record.
  for (int i = 0; i < 8; ++i)
    g.push_back({.name = "v" + std::to_string(i), .source_char = static_cast<std::uint32_t>(9 + i)});
  return g;
}

// The parameter is the number of base records that have a vertical form, from none to five.
class VertTables : public ::testing::TestWithParam<int> {};

// Builds one font with both tables and compares each table, read back by a separate reader, with
// pairs worked out from the store itself. The store is the reference, so an error shared by the
// two builders still shows.
TEST_P(VertTables, PassTheValidatorsAndReadBack) {
  const int n = GetParam();
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  set_text(zi.info, item::FontName, "Vert");
  Scratch dir;
  FontOptions o;
  o.language = "JPN";
  o.vertical = true;
  // The fixture leaves glyph indices at -1, while the tables and the expected map below speak in
  // glyph indices. The font therefore has to be built before the two vertical tables are added.
  ASSERT_EQ(build_font(fx.make(vertical_store(n)), f, zi, o), 0);
  ASSERT_EQ(build_vert_mort_table(8, fx.store, f), 0);
  ASSERT_EQ(build_vert_gsub_table(8, fx.store, f), 0);
  // A pair costs four bytes in either table: 80 and 72 bytes with no pairs, 100 and 92 with five.
  // Both tables are written even when n is 0.
  EXPECT_EQ(table(f, "mort")->length, 80u + 4 * n);
  EXPECT_EQ(table(f, "GSUB")->length, 72u + 4 * n);
  const std::string path = dir.file("vert.ttf");
  ASSERT_EQ(write_sfnt_file(f, path.c_str()), 0);

  const std::string gx = ftvalid({"-t", "gx", "-T", "mort", path});
  EXPECT_NE(gx.find("mort...pass"), std::string::npos) << gx;
  const std::string ot = ftvalid({"-t", "ot", "-T", "GSUB", path});
  EXPECT_NE(ot.find("GSUB...pass"), std::string::npos) << ot;
  expect_ots_clean(path, dir.file("ots.ttf"));  // GSUB, vhea and vmtx as well

  std::map<int, int> want;
  std::map<std::uint32_t, int> gid_of_source;
  // This pass must finish before the next one starts, because the forms stand after their bases in
  // the store and a lookup made too early would insert glyph 0.
  for (int k = 0; k < fx.store->record_count; ++k) gid_of_source[fx.store->records[k].source_char] = fx.store->records[k].glyph_index;
  for (int k = 0; k < fx.store->record_count; ++k)
    if (fx.store->records[k].variant) want[fx.store->records[k].glyph_index] = gid_of_source[fx.store->records[k].variant];

  // The mort reader gives the pairs back.
  MortTable* mort = nullptr;
  const SfntTable* t = table(f, "mort");
  ASSERT_EQ(parse_mort_table(t->data, t->length, &mort), 0);
  std::int32_t *base = nullptr, *vert = nullptr, count = 0;
  // The two arrays are separate allocations that the caller releases with std::free; they do not
  // go away with the parsed table.
  collect_vertical_pairs(mort, &base, &vert, &count);
  std::map<int, int> got;
  // Glyph 0xFFFF marks the end entry of the lookup table and is not a pair, so it stays out of the
  // comparison.
  for (int i = 0; i < count; ++i)
    if (base[i] != 0xFFFF) got[base[i]] = vert[i];
  EXPECT_EQ(got, want);
  std::free(base);
  std::free(vert);
  ASSERT_EQ(mort->chains[0].nSubtables, 1);
  const MortSubtable& s = mort->chains[0].subtables[0];
  // The binary-search header counts the end entry.
  const int units = n + 1, p = units >= 4 ? 4 : (units >= 2 ? 2 : 1);
  // p is the largest power of two not above units; stopping at 4 is enough because five pairs make
  // 6 units. For n = 5 the header words are 6, 16, 2 and 8; for n = 0 they are 1, 4, 0 and 0.
  EXPECT_EQ(s.lookupHeader[1], units);
  EXPECT_EQ(s.lookupHeader[2], 4 * p);
  EXPECT_EQ(s.lookupHeader[3], p == 4 ? 2 : (p == 2 ? 1 : 0));
  EXPECT_EQ(s.lookupHeader[4], 4 * (units - p));
  // s refers into this table, so it is freed only after the last header check.
  free_mort_table(&mort);

  // fontTools reads the same substitutions from GSUB.
  Dump d(oracle("dump", path));
  std::map<int, int> gsub;
  // a and b start at 0 for each line, so a line that does not parse adds the pair 0 to 0 and makes
  // the comparison fail.
  for (const auto& l : d.starting("GSUB ")) {
    int a = 0, b = 0;
    std::sscanf(l.c_str(), "%d %d", &a, &b);
    gsub[a] = b;
  }
  EXPECT_EQ(gsub, want);
  free_sfnt_file(&f);
}

// With the end entry these give 1, 2, 4 and 6 units: the smallest search header, two exact powers
// of two, and one count between powers where the range shift is not zero.
INSTANTIATE_TEST_SUITE_P(Pairs, VertTables, ::testing::Values(0, 1, 3, 5));

// Glyph indices are set by hand, so no font needs to be built. Records 0 to 2 resolve to (5, 9),
// (2, 11) and (2, 9), and record 3 finds no partner for character 99. Sorting by base and keeping
// the first of equal bases leaves (2, 11) and (5, 9).
TEST(VertPairs, SortedFirstKeptAndBounded) {
  StoreFixture fx;
  // Record 0 and 1 share glyph 2... given by GlyInd; record 3 names a
  // character without glyph; two records carry the source character 20.
  GlyphStore* s = fx.make({{.glyind = 5, .source_char = 1, .variant = 20},
                           {.glyind = 2, .source_char = 2, .variant = 21},
                           {.glyind = 2, .source_char = 3, .variant = 20},
                           {.glyind = 7, .source_char = 4, .variant = 99},
                           {.glyind = 9, .source_char = 20},
                           {.glyind = 10, .source_char = 20},
                           {.glyind = 11, .source_char = 21}});
  std::vector<VertPair> pairs;
  ASSERT_EQ(collect_vert_pairs(7, s, pairs), 0);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].base, 2);
  EXPECT_EQ(pairs[0].vertical, 11);  // the first pair of base 2 (record 1)
  EXPECT_EQ(pairs[1].base, 5);
  EXPECT_EQ(pairs[1].vertical, 9);   // the first record of character 20
  // The same store ends with two pairs, so the capacity is measured before the second pair of base
  // 2 is dropped.
  EXPECT_EQ(collect_vert_pairs(2, s, pairs), kTtBadValue);  // three pairs do not fit a capacity of 2
}

// The kern table bytes of n pairs.
std::vector<std::uint8_t> kern_bytes(int n, std::uint32_t* buffer_size = nullptr) {
  KernSubtable sub{};
  // Four header words come first, then left glyph, right glyph and value for each pair. Only the
  // count is filled in; the three search words stay 0, so the values the test expects there must
  // come from the serialiser.
  std::vector<std::uint16_t> body(static_cast<std::size_t>(4 + 3 * n), 0);
  body[0] = static_cast<std::uint16_t>(n);
  for (int i = 0; i < n; ++i) {
    body[static_cast<std::size_t>(4 + 3 * i)] = static_cast<std::uint16_t>(i + 1);
    body[static_cast<std::size_t>(5 + 3 * i)] = 2;
    // The value is signed but stored in an unsigned word; readers cast it back to 16 bits signed.
    body[static_cast<std::size_t>(6 + 3 * i)] = static_cast<std::uint16_t>(-10 * (i + 1));
  }
  sub.coverage = 0x0001;
  sub.body = body.data();
  sub.bodyWords = static_cast<std::uint32_t>(body.size());
  // The table points at locals of this function, so it is valid for this call only and must not go
  // to free_kern_table.
  KernTable t{0, 0, 1, &sub};
  std::uint8_t* buf = nullptr;
  std::uint32_t len = 0;
  EXPECT_EQ(serialize_kern_table(&t, &buf, &len), 0);
  // Copies up to the next multiple of four, so the padding is included: 30 bytes become 32, while
  // 24 stay 24.
  std::vector<std::uint8_t> out(buf, buf + ((len + 3) & ~3u));
  // Must be read before the resize below, which cuts the copy back to the true length.
  if (buffer_size) *buffer_size = static_cast<std::uint32_t>(out.size());
  out.resize(len);
  // The padding is zero.
  for (std::uint32_t i = len; i < ((len + 3) & ~3u); ++i) EXPECT_EQ(buf[i], 0);
  tt_free(buf);
  return out;
}

TEST(KernTable, SerialisedForm) {
  struct Case {
    int n, length, buffer, search, selector, shift;
  } cases[] = {{1, 24, 24, 6, 0, 0}, {2, 30, 32, 12, 1, 0}, {5, 48, 48, 24, 2, 6}};
  // For n = 5 the length is 4 + 14 + 5 x 6 = 48. The largest power of two not above 5 is 4, so the
  // search range is 4 x 6 = 24, the selector 2 and the shift 30 - 24 = 6.
  for (const Case& c : cases) {
    std::uint32_t buffer = 0;
    const auto b = kern_bytes(c.n, &buffer);
    EXPECT_EQ(static_cast<int>(b.size()), c.length) << c.n;
    EXPECT_EQ(static_cast<int>(buffer), c.buffer) << c.n;
    ByteCursor k(b);
    EXPECT_EQ(k.u16be(), 0);
    EXPECT_EQ(k.u16be(), 1);
    EXPECT_EQ(k.u16be(), 0);
    // The subtable length counts its own 6 header bytes, 8 bytes of search header and 6 per pair,
    // but not the 4 bytes of the table header.
    EXPECT_EQ(k.u16be(), 6 * c.n + 14);
    EXPECT_EQ(k.u16be(), 1);
    EXPECT_EQ(k.u16be(), c.n);
    EXPECT_EQ(k.u16be(), c.search) << c.n;
    EXPECT_EQ(k.u16be(), c.selector) << c.n;
    EXPECT_EQ(k.u16be(), c.shift) << c.n;
  }
  // The left glyph decides first, then the right one. The kerning value takes no part, so pairs
  // that differ only in value compare equal.
  EXPECT_EQ(compare_kern_pairs({1, 2, 0}, {1, 3, 0}), -1);
  EXPECT_EQ(compare_kern_pairs({2, 0, 0}, {1, 3, 0}), 1);
  EXPECT_EQ(compare_kern_pairs({0x8000, 0, 0}, {1, 0, 0}), 1);  // unsigned
  EXPECT_EQ(compare_kern_pairs({1, 1, 5}, {1, 1, 7}), 0);
}

// A small font whose glyphs carry the given Unicode values, with its layout
// table (PSName, UNINum) and a metrics file.
struct KernFont {
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  Scratch dir;
  // Frees the container; the store and the scratch folder are released by their own destructors.
  ~KernFont() { free_sfnt_file(&f); }
  // A negative value stands for a name without a glyph: it gets a row in the layout table but no
  // record in the store. This lets a test check that pairs naming it are dropped.
  void make(const std::vector<std::pair<std::string, int>>& glyphs, std::uint16_t upem) {
    std::vector<Glyph> g;
    // The number first: a row beginning with 'c' would be a comment line.
    std::string cha = "Version 002.000\nStarttable\nUNINum;PSName\n";
    for (auto& [name, u] : glyphs) {
      if (u >= 0) g.push_back({.unicode = u, .name = name});
      // The row needs some number, so a missing glyph gets 0xE000, a code that no record in these
      // tests uses.
      cha += std::to_string(u < 0 ? 0xE000 : u) + ";" + name + "\n";
    }
    cha += "Endtable\n";
    write_file(dir.file("k.cha"), cha);
    set_text(zi.info, item::FontName, "Kern");
    FontOptions o;
    o.units_per_em = upem;
    ASSERT_EQ(build_font(fx.make(g), f, zi, o), 0);
  }
  // Reads the kerning table back as a map from (left, right) to value, empty if the font has no
  // such table. Being a map, it hides the order of the pairs and any repeats, so order has to be
  // checked on the raw bytes.
  std::map<std::pair<int, int>, int> pairs() {
    std::map<std::pair<int, int>, int> out;
    const SfntTable* t = table(f, "kern");
    if (t == nullptr) return out;
    KernTable* k = nullptr;
    EXPECT_EQ(parse_kern_table(t->data, t->length, &k), 0);
    const KernSubtable& s = k->subtables[0];
    for (std::uint32_t i = 0; i < s.body[0]; ++i)
      out[{s.body[4 + 3 * i], s.body[5 + 3 * i]}] = static_cast<std::int16_t>(s.body[6 + 3 * i]);
    free_kern_table(&k);
    return out;
  }
  // Returns the glyph of the first record with this code, or -1 if there is none. Meaningful only
  // after make, which has the glyph indices assigned.
  int gid(int unicode) {
    for (int k = 0; k < fx.store->record_count; ++k)
      if (fx.store->records[k].unicode == unicode) return fx.store->records[k].glyph_index;
    return -1;
  }
};

// Metrics are in 1000 units per em and the font in 2048, so values grow by 2.048. The threshold of
// 5 applies to the magnitude after scaling: 3 becomes 6 and stays, although 3 itself is below the
// threshold.
TEST(KernFromMetrics, ScaledThresholdedAndSorted) {
  KernFont font;
  font.make({{"A", 0x41}, {"B", 0x42}, {"C", 0x43}, {"D", -1}}, 2048);
  write_file(font.dir.file("k.afm"),
             "StartFontMetrics 2.0\nStartKernPairs 6\n"
             "KPX B A -80\r\n"  // -163.84 gives -164
             "KPX A C 3\n"      // 6.144 gives 6: kept above the threshold 5
             "KPX A B 2\n"      // 4.096 gives 4: dropped
             "KPX A D -50\n"    // D has no glyph: dropped
             "KPX C C -2.5\n"   // read as -3, 6.144 gives -6: kept
             "KPX C B -2\n"     // -4.096 gives -4: dropped
             "EndKernPairs\nEndFontMetrics\n");
  ASSERT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 5, font.f), 0);
  const int A = font.gid(0x41), B = font.gid(0x42), C = font.gid(0x43);
  std::map<std::pair<int, int>, int> want{{{B, A}, -164}, {{A, C}, 6}, {{C, C}, -6}};
  EXPECT_EQ(font.pairs(), want);
  // Sorted by left, then right glyph.
  const auto bytes = table_bytes(font.f, "kern");
  ByteCursor k(bytes);
  // Skips the 4-byte table header and the 14 bytes before the first pair. The raw bytes are read
  // here because the map from pairs() would look sorted in any case.
  k.skip(18);
  std::vector<std::pair<int, int>> order;
  for (int i = 0; i < 3; ++i) {
    const int l = k.u16be(), r = k.u16be();
    k.skip(2);
    order.push_back({l, r});
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // A second table is refused.
  EXPECT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 5, font.f),
            kTtDuplicate);
  const std::string path = font.dir.file("kern.ttf");
  ASSERT_EQ(write_sfnt_file(font.f, path.c_str()), 0);
  const std::string ck = ftvalid({"-t", "ckern", path});
  EXPECT_NE(ck.find("pass"), std::string::npos) << ck;
  expect_ots_clean(path, font.dir.file("ots.ttf"));
}

// With 1000 units per em the scale is 1. A value of 0 is left out even at threshold 0, while -1 is
// kept.
TEST(KernFromMetrics, ThresholdZeroAndUnitsOfTheFont) {
  KernFont font;
  font.make({{"A", 0x41}, {"B", 0x42}}, 1000);
  write_file(font.dir.file("k.afm"), "KPX A B 50\nKPX B A 0\nKPX B B -1\n");
  ASSERT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 0, font.f), 0);
  const int A = font.gid(0x41), B = font.gid(0x42);
  EXPECT_EQ(font.pairs(), (std::map<std::pair<int, int>, int>{{{A, B}, 50}, {{B, B}, -1}}));
}

TEST(KernFromMetrics, TfmUnits) {
  // CapHeight 1400: 1.5 x 1400 = 2100 gives 2048 units, so s = 1 in a
  // 2048-unit font; a UnitsPerEm comment wins over the CapHeight.
  struct Case {
    const char* header;
    int value, want;
  } cases[] = {{"CapHeight 1400\n", -100, -100},
               {"CapHeight 700\n", -100, -200},
               {"Comment UnitsPerEm 1000\nCapHeight 1400\n", -100, -205}};
  // CapHeight 700 gives 1050, which is taken as 1024 units, so the scale is 2 and -100 becomes
  // -200; with 1050 itself it would be -195. With 1000 units per em the scale is 2.048, and -204.8
  // rounds to -205.
  for (const Case& c : cases) {
    // A fresh font for each case, since a second kerning table in the same container is refused.
    KernFont font;
    font.make({{"A", 0x41}, {"B", 0x42}}, 2048);
    write_file(font.dir.file("k.tfm"), std::string("StartFontMetrics 3.0\n") + c.header + "KPX A B " +
                                           std::to_string(c.value) + "\nEndFontMetrics\n");
    ASSERT_EQ(build_kern_from_metrics(2, font.dir.file("k.tfm").c_str(), font.dir.file("k.cha").c_str(), 0, font.f), 0);
    const std::pair<int, int> key(font.gid(0x41), font.gid(0x42));
    // A missing pair reads as 0 here, which none of the cases expects, so it fails too.
    EXPECT_EQ(font.pairs()[key], c.want) << c.header;
  }
}

TEST(KernFromMetrics, NoTableWithoutPairsOrInput) {
  KernFont font;
  font.make({{"A", 0x41}, {"B", 0x42}}, 1000);
  // A missing file, a threshold above every value: status 0, no table.
  EXPECT_EQ(build_kern_from_metrics(1, font.dir.file("none.afm").c_str(), font.dir.file("k.cha").c_str(), 0, font.f), 0);
  write_file(font.dir.file("k.afm"), "KPX A B 3\n");
  EXPECT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 5, font.f), 0);
  EXPECT_EQ(table(font.f, "kern"), nullptr);
  SfntFile* empty = new_font();
  // The threshold is 0 this time, so the pair of value 3 would pass; the missing cmap alone keeps
  // the table out.
  EXPECT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 0, empty), 0);
  EXPECT_EQ(table(empty, "kern"), nullptr);  // no cmap
  free_sfnt_file(&empty);
}

TEST(KernFromMetrics, TooManyPairsKeepTheLargest) {
  // 11000 pairs over the threshold: the 10920 of largest magnitude stay.
  std::vector<std::pair<std::string, int>> glyphs;
  for (int i = 0; i < 110; ++i) glyphs.push_back({"g" + std::to_string(i), 0x4E00 + i});
  KernFont font;
  font.make(glyphs, 1000);
  std::string afm;
  int v = 0;
  // 110 left glyphs times 100 right glyphs give 11000 pairs. The values run through -10 to -509 in
  // turn, so large and small magnitudes are spread over the whole file and keeping the first pairs
  // read would not pass.
  for (int l = 0; l < 110; ++l)
    for (int r = 0; r < 100; ++r) afm += "KPX g" + std::to_string(l) + " g" + std::to_string(r) + " " + std::to_string(-(++v % 500) - 10) + "\n";
  write_file(font.dir.file("k.afm"), afm);
  // Drops messages left by earlier work, so the check below sees only what this build reports.
  clear_table_messages();
  ASSERT_EQ(build_kern_from_metrics(1, font.dir.file("k.afm").c_str(), font.dir.file("k.cha").c_str(), 0, font.f), 0);
  const auto p = font.pairs();
  // 10920 pairs make a subtable of 14 + 6 x 10920 = 65534 bytes, the most that fits its 16-bit
  // length field; one more pair would need 65540.
  EXPECT_EQ(p.size(), static_cast<std::size_t>(kMaxKernPairs));
  int smallest = 1 << 30;
  for (auto& [k, val] : p) smallest = std::min(smallest, -val);
  // 11000 values: 22 of each magnitude 10..509; the 80 dropped are all of
  // the smallest magnitudes.
  EXPECT_GE(smallest, 13);
  EXPECT_FALSE(table_messages().empty());
  const std::string path = font.dir.file("kern.ttf");
  ASSERT_EQ(write_sfnt_file(font.f, path.c_str()), 0);
  EXPECT_NE(ftvalid({"-t", "ckern", path}).find("pass"), std::string::npos);
}

// Works out the expected pairs from the metrics file a second time, independently of the builder,
// and compares them with the table. Skipped where the font's metrics are not installed.
TEST(KernFromMetrics, LatinModernThroughItsLayoutTable) {
  const std::string afm = "/usr/share/texmf/fonts/afm/public/lm/lmr10.afm";
  if (!std::ifstream(afm)) GTEST_SKIP() << afm;
  // A layout table of the AFM's glyph names with Unicode values from
  // fontTools' glyph list; a font of 2048 units with a glyph for each.
  ChildRun r = python(
      "import sys\n"
      "from fontTools import agl\n"
      "names = set()\n"
      "for l in open(sys.argv[1], encoding='latin-1'):\n"
      "  w = l.split()\n"
      "  if len(w) > 2 and w[0] == 'KPX': names.update(w[1:3])\n"
      "for n in sorted(names):\n"
      "  u = agl.toUnicode(n)\n"
      "  if len(u) == 1 and ord(u) <= 0xFFFF: print(n, ord(u))\n",
      {afm});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::pair<std::string, int>> glyphs;
  std::istringstream in(r.out);
  for (std::string n; in >> n;) {
    int u = 0;
    in >> u;
    glyphs.push_back({n, u});
  }
  // Guards against a nearly empty name list, with which the comparison would prove little.
  ASSERT_GT(glyphs.size(), 50u);
  // One name the font lacks: its pairs must go.
  const std::string dropped = glyphs.back().first;
  // Has to precede make, which turns the -1 into a layout row without a glyph.
  glyphs.back().second = -1;
  KernFont font;
  font.make(glyphs, 2048);
  ASSERT_EQ(build_kern_from_metrics(1, afm.c_str(), font.dir.file("k.cha").c_str(), 0, font.f), 0);
  std::map<std::string, int> uni;
  for (auto& [n, u] : glyphs) uni[n] = u;
  std::map<std::pair<int, int>, int> want;
  std::ifstream a(afm);
  std::map<std::pair<int, int>, bool> seen;
  for (std::string line; std::getline(a, line);) {
    std::istringstream l(line);
    std::string kw, left, right;
    double v = 0;
    if (!(l >> kw >> left >> right >> v) || kw != "KPX") continue;
    // Skips names that have no single Unicode value, and the one name whose glyph was taken away.
    if (!uni.count(left) || !uni.count(right) || uni[left] < 0 || uni[right] < 0) continue;
    const long file_units = std::lround(v);  // the reader rounds halves away from zero
    // Rounding happens twice, to whole file units and then to font units. A value of -2.5 becomes
    // -3, then -6.144 and finally -6; scaled directly it would be -5.12 and give -5.
    const float product = static_cast<float>(file_units) * 2.048f;
    const int value = static_cast<int>(nearest(product));
    const std::pair<int, int> key{font.gid(uni[left]), font.gid(uni[right])};
    // The first line for a glyph pair wins. The pair is marked even when its value rounds to 0, so
    // a later line cannot bring it back.
    if (seen[key]) continue;
    seen[key] = true;
    if (value != 0) want[key] = value;
  }
  // Makes sure the equality below compares a real set of pairs and not two nearly empty maps.
  ASSERT_GT(want.size(), 100u);
  EXPECT_EQ(font.pairs(), want);
  const std::string path = font.dir.file("lmr10.ttf");
  ASSERT_EQ(write_sfnt_file(font.f, path.c_str()), 0);
  const std::string ck = ftvalid({"-t", "ckern", path});
  EXPECT_NE(ck.find("pass"), std::string::npos) << ck;
  Dump d(oracle("dump", path));
  EXPECT_EQ(d.starting("kern ").size(), want.size());
  (void)dropped;
}

TEST(KernFromSpacing, PairsOfTheSpacingTables) {
  StoreFixture fx;
  GlyphStore* s = fx.make({{.unicode = 0x41, .name = "A", .source_char = 1},
                           {.unicode = 0x42, .name = "B", .source_char = 2},
                           {.unicode = 0x43, .name = "C", .source_char = 3}});
  SfntFile* f = new_font();
  ZiFile zi;
  set_text(zi.info, item::FontName, "Spacing");
  ASSERT_EQ(build_font(s, f, zi), 0);
  // N = 3 slots: S[0..1] the length 3N + 2 = 11; S[2c], S[2c+1] the
  // position of character c's list, S[2N + 1 + c] its count.
  SpacingKernTables sp;
  // Here 2N + 1 is 7. Character 1 has position 1 and count S[8] = 2, character 2 has position 5
  // and count S[9] = 1, and character 3 has count 0. Positions are 1-based words in the pair list,
  // so position 5 is the entry (1, 40).
  sp.index = {0, 11, 0, 1, 0, 5, 0, 0, 2, 1, 0};
  // Character 1: (2, -150) and (9, -300) (no such character); character 2: (1, 40).
  sp.pairs = {2, -150, 9, -300, 1, 40};
  sp.reserve = 2;
  // The factor 0.5 turns -150 into -75 and 40 into 20. The pair with character 9 is left out
  // because no record carries that source character, which leaves two.
  ASSERT_EQ(build_kern_from_spacing(5, 0.5f, sp, s, f), 0);
  const SfntTable* t = table(f, "kern");
  ASSERT_NE(t, nullptr);
  KernTable* k = nullptr;
  ASSERT_EQ(parse_kern_table(t->data, t->length, &k), 0);
  ASSERT_EQ(k->subtables[0].body[0], 2);
  std::map<int, int> gid;
  for (int i = 0; i < s->record_count; ++i) gid[static_cast<int>(s->records[i].source_char)] = s->records[i].glyph_index;
  // Points into the parsed table, so the comparison must come before free_kern_table.
  std::uint16_t* b = k->subtables[0].body;
  EXPECT_EQ(std::vector<int>({b[4], b[5], static_cast<std::int16_t>(b[6]), b[7], b[8], static_cast<std::int16_t>(b[9])}),
            std::vector<int>({gid[1], gid[2], -75, gid[2], gid[1], 20}));
  free_kern_table(&k);
  free_sfnt_file(&f);

  // All zero: N = 0, no table. Room for fewer pairs than pass: the rest are left out.
  SfntFile* g = new_font();
  // The container needs a cmap, or its absence could be the reason that no kerning table appears.
  // Four zero bytes are enough, as the glyph indices are already in the store from the first font.
  ASSERT_EQ(add_table_bytes(g, sfnt_tag("cmap"), be_words({0, 0})), 0);
  SpacingKernTables zero;
  zero.index.assign(20, 0);
  EXPECT_EQ(build_kern_from_spacing(0, 1.0f, zero, s, g), 0);
  EXPECT_EQ(table(g, "kern"), nullptr);
  sp.reserve = 0.5f;  // M = 2 * nearest(0.5) = 2
  // Character 3 exists, unlike 9, so three pairs now qualify for two places. The build still
  // returns 0 and reports the loss as a message.
  sp.pairs = {2, -150, 3, -300, 1, 40};
  clear_table_messages();
  EXPECT_EQ(build_kern_from_spacing(0, 1.0f, sp, s, g), 0);
  EXPECT_FALSE(table_messages().empty());
  ASSERT_NE(table(g, "kern"), nullptr);
  // 18 bytes before the first pair and 6 for each of the two kept, 30 in all; padding is not
  // counted.
  EXPECT_EQ(table(g, "kern")->length, 18u + 6 * 2);
  free_sfnt_file(&g);
}

}  // namespace
}  // namespace orl::truetype::testing
