// The TrueType import: result codes, header words, numbering with and
// without a layout table, and whole real fonts read back through the
// record layer.
#include "import/truetype/ttf2bezk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "import/impimp.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/contour_directory.h"
#include "import/truetype/quadratic.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kSeed = std::string(ORL_SOURCE_DIR) + "/import/sfnt/fuzz/corpus/formats_0_4_12_kern0.ttf";

std::vector<std::string> g_messages;
std::uint32_t tag_of(const char* t) {
  return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
         (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint8_t(t[3]);
}
void collect(int, const char* text) { g_messages.emplace_back(text); }

int run(const std::string& ttf, const std::string& target, const std::string& cha, int units, std::string fmt) {
  g_messages.clear();
  char format[8] = {0};
  std::snprintf(format, sizeof format, "%s", fmt.c_str());
  return ttf2bezk(ttf.c_str(), target.c_str(), cha.c_str(), "", "", units, format, collect);
}

int skipped_messages() {
  int n = 0;
  for (auto& m : g_messages) n += m.find("skipped") != std::string::npos;
  return n;
}

// A layout table from the font's own format-4 map: one row a code, the
// glyph's BrennoNum its index + 1.
std::string write_cha(const orl::test::ScratchDir& dir, const std::string& font, const char* name = "t.cha",
                      bool with_brenno = true) {
  SfntFile* f = nullptr;
  EXPECT_EQ(open_sfnt_file(&f, font.c_str()), 0);
  SfntTable* t = nullptr;
  find_sfnt_table(f, sfnt_tag("cmap"), &t);
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  std::ostringstream s;
  s << "Version 002.000\nStarttable\n" << (with_brenno ? "BrennoNum;UNINum\n" : "PSNum;UNINum\n");
  for (std::uint32_t c = 1; c < 0xFFFF; ++c)
    if (std::uint16_t g = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(c))) s << g + 1 << ";" << c << "\n";
  s << "Endtable\n";
  free_cmap_table(&cmap);
  free_sfnt_file(&f);
  std::string path = dir.file(name);
  std::ofstream(path) << s.str();
  return path;
}

TEST(Ttf2bezk, DejaVuIntoBeNumberedByTheLayoutTable) {
  orl::test::ScratchDir dir;
  std::string cha = write_cha(dir, kDejaVu);
  impimp_set_identity(1);
  ASSERT_EQ(run(kDejaVu, dir.file("d.be"), cha, 2048, "be"), 0);
  impimp_set_identity(0);
  EXPECT_EQ(skipped_messages(), 0);
  // Every glyph again through the reader and the conversion: the stored
  // characters hold the same points, numbered GID + 1 where a code reaches
  // the glyph and above the table's numbers otherwise.
  SfntFile* f = nullptr;
  ASSERT_EQ(open_sfnt_file(&f, kDejaVu.c_str()), 0);
  SfntTable *t, *glyf, *loca;
  find_sfnt_table(f, sfnt_tag("head"), &t);
  HeadRecord* head = nullptr;
  parse_head_table(t->data, t->length, &head);
  find_sfnt_table(f, sfnt_tag("glyf"), &glyf);
  find_sfnt_table(f, sfnt_tag("loca"), &loca);
  find_sfnt_table(f, sfnt_tag("cmap"), &t);
  CmapTable* cmap = nullptr;
  parse_cmap_table(t->data, t->length, &cmap);
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("d.be"), true), 0);
  EXPECT_EQ(font.header()[58], f->cache->numGlyphs);
  EXPECT_EQ(font.header()[60], 2048);
  std::vector<std::int16_t> codes(kGlyphPointCapacity), dirw(15700);
  std::vector<float> x(kGlyphPointCapacity), y(kGlyphPointCapacity), header(600);
  int next_made_up = 0, max_brenno = 0;
  // A glyph is in the table when its reverse code is one of the table's
  // rows (glyph 0's 0xFFFF, from the final segment, is not).
  auto in_table = [&](int g) {
    std::uint16_t code = cmap4_char_code(cmap, static_cast<std::uint16_t>(g));
    return code != 0 && code != 0xFFFF;
  };
  for (int g = 0; g < f->cache->numGlyphs; ++g)
    if (in_table(g)) max_brenno = std::max(max_brenno, g + 1);
  next_made_up = max_brenno;
  int compared = 0;
  for (int g = 0; g < f->cache->numGlyphs; ++g) {
    int number = in_table(g) ? g + 1 : ++next_made_up;
    std::uint32_t s, e;
    read_loca_entry(f, static_cast<std::uint16_t>(g), f->cache->numGlyphs, head->indexToLocFormat, &s, &e);
    int n = 1, last = 0, st = 0;
    codes[0] = 12;
    x[0] = y[0] = 0;
    if (s != e) {
      ASSERT_EQ(read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length},
                                   head->indexToLocFormat, kGlyphPointCapacity, &last, codes.data(), x.data(), y.data()),
                0);
      n = last + 1;
      for (int k = 0; k < n; ++k)
        if (codes[k] == 13) codes[k] = 15;
    }
    ASSERT_EQ(convert_quadratic_outline(codes.data(), x.data(), y.data(), &n, kGlyphPointCapacity, number, 0,
                                        header.data(), dirw.data(), 15700, "be", 2048, 2048, &st),
              0);
    int cap = 15700;
    be_contour_directory(codes.data(), x.data(), y.data(), &n, dirw.data(), &cap, &st);
    orl::rws::Character c;
    int num = number;
    ASSERT_EQ(font.be("READ", &num, c, true), 0) << "glyph " << g << " number " << number;
    ASSERT_EQ(c.size(), n) << "glyph " << g;
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(c.codes[k], codes[k]) << "glyph " << g << " point " << k;
      // The record stores whole units relative to the rounded extremes.
      ASSERT_NEAR(c.x[k], x[k], 1.0) << "glyph " << g << " point " << k;
      ASSERT_NEAR(c.y[k], y[k], 1.0) << "glyph " << g << " point " << k;
    }
    ++compared;
  }
  EXPECT_EQ(compared, 6253);
  free_cmap_table(&cmap);
  free_head_table(&head);
  free_sfnt_file(&f);
}

TEST(Ttf2bezk, DejaVuIntoZkSkipsNoGlyph) {
  orl::test::ScratchDir dir;
  // No layout table: result 1, every glyph numbered from its code or a
  // made-up number above the codes (DejaVu: codes up to 0xFFFD, 883 glyphs
  // without one), so all 6253 characters are there.
  EXPECT_EQ(run(kDejaVu, dir.file("d.zk"), "", 15000, "zk"), 1);
  EXPECT_EQ(skipped_messages(), 0) << (g_messages.empty() ? "" : g_messages.back());
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("d.zk"), true), 0);
  EXPECT_EQ(font.header()[58], 6253);
  EXPECT_EQ(font.format(), "zk");
  // Header words: cap height 'H' 1493 and x-height 'x' 1120 at 2048 units, scaled.
  EXPECT_EQ(font.header()[59], std::lround(1493 * 15000.0 / 2048));
  EXPECT_EQ(font.header()[61], std::lround(1120 * 15000.0 / 2048));
  EXPECT_EQ(font.header()[62], 3750);
  EXPECT_EQ(font.header()[63], 15000);
  EXPECT_EQ(font.header()[65], 0);  // upright
  EXPECT_EQ(font.header()[66], 12);
  orl::rws::Character c;
  int n = 'A';
  ASSERT_EQ(font.zk("READ", &n, c), 0);
  EXPECT_GT(c.size(), 8);
}

TEST(Ttf2bezk, ResultCodesAndTheirMessages) {
  orl::test::ScratchDir dir;
  struct Case {
    const char* drop;
    int result;
    const char* message;
  } cases[] = {{"post", 2, "*** error : 'post' table missing ***"}, {"head", 3, "*** error reading TrueType font file ***"},
               {"loca", 4, "*** error : 'loca' table missing ***"}, {"hmtx", 6, "*** error : 'hmtx' table missing ***"},
               {"glyf", 8, "*** error : 'glyf' table missing ***"}, {"cmap", 9, "*** error : 'cmap' table missing ***"}};
  for (auto& c : cases) {
    SfntFile* f = nullptr;
    ASSERT_EQ(open_sfnt_file(&f, kSeed.c_str()), 0);
    auto& tables = f->directory->tables;
    for (std::size_t i = 0; i < tables.size(); ++i)
      if (tables[i].tag == tag_of(c.drop)) {
        tt_free(tables[i].data);
        tables.erase(tables.begin() + static_cast<long>(i));
        break;
      }
    f->directory->numTables = static_cast<std::uint16_t>(tables.size());
    std::string font = dir.file(std::string(c.drop) + ".ttf");
    // A font without head cannot be written: write its bytes by hand then.
    if (write_sfnt_file(f, font.c_str()) != 0) {
      free_sfnt_file(&f);
      auto b = orl::test::read_bytes(kSeed);
      // Rename the tag in the directory so that the table is not found.
      for (std::size_t at = 12; at + 16 <= b.size() && at < 12 + 16 * 16; at += 16)
        if (std::memcmp(&b[at], c.drop, 4) == 0) b[at] = 'g';  // 'gead' keeps the order
      orl::test::write_bytes(font, b);
    } else {
      free_sfnt_file(&f);
    }
    std::string target = dir.file(std::string(c.drop) + ".be");
    int expected = c.result == 3 ? kTtNoHead : c.result;
    EXPECT_EQ(run(font, target, "", 1000, "be"), expected) << c.drop;
    ASSERT_FALSE(g_messages.empty()) << c.drop;
    EXPECT_EQ(g_messages[0], c.message) << c.drop;
    EXPECT_FALSE(std::filesystem::exists(target)) << c.drop;  // no empty new font
  }
  EXPECT_EQ(run("/nonexistent.ttf", dir.file("x.be"), "", 1000, "be"), kTtCannotOpen);
  EXPECT_EQ(g_messages.at(0), "*** error reading TrueType font file ***");
}

TEST(Ttf2bezk, LayoutTableAndTargetRules) {
  orl::test::ScratchDir dir;
  // A missing table: every glyph still converted, result 1.
  EXPECT_EQ(run(kSeed, dir.file("a.be"), dir.file("none.cha"), 1000, "be"), 1);
  // A table without BrennoNum: 20 with its message.
  std::string no_brenno = write_cha(dir, kSeed, "nb.cha", false);
  EXPECT_EQ(run(kSeed, dir.file("b.be"), no_brenno, 1000, "be"), 20);
  EXPECT_EQ(g_messages.back(), "*** error : BrennoNum key missing in .cha file ***");
  // Upper-case or empty format: "be"; units 0: 15000.
  char format[8] = "ZK";
  EXPECT_EQ(ttf2bezk(kSeed.c_str(), dir.file("c.be").c_str(), write_cha(dir, kSeed).c_str(), "", "", 0, format, nullptr), 0);
  EXPECT_STREQ(format, "be");
  orl::rws::RecordFont font(12);
  ASSERT_EQ(font.open(dir.file("c.be"), false), 0);
  EXPECT_EQ(font.header()[60], 15000);
  EXPECT_EQ(font.format(), "be");
  // The seed font has no 'x': the code reaches glyph 0, whose box counts
  // (yMax 540 at 1000 units).
  EXPECT_EQ(font.header()[61], 8100);
  font.header()[66] = 7;
  font.header()[59] = 1;
  ASSERT_EQ(font.save(), 0);
  font.close();
  // An existing target is extended: word 66 stays, words 59..65 are replaced.
  EXPECT_EQ(run(kSeed, dir.file("c.be"), write_cha(dir, kSeed), 0, "be"), 0);
  ASSERT_EQ(font.open(dir.file("c.be"), true), 0);
  EXPECT_EQ(font.header()[66], 7);
  EXPECT_NE(font.header()[59], 1);
  EXPECT_EQ(font.header()[58], 6);  // same numbers again: no new characters
}

}  // namespace

namespace {

// The improvement passes on every DejaVu Sans glyph as the BE import hands
// it over: afterwards every outer contour is clockwise and every hole
// counter-clockwise by nesting, and the contours' areas are those of
// before (nothing but direction and order changed).
TEST(Ttf2bezk, ImprovementPassesBringDejaVuToTheConvention) {
  SfntFile* f = nullptr;
  ASSERT_EQ(open_sfnt_file(&f, kDejaVu.c_str()), 0);
  SfntTable *t, *glyf, *loca;
  find_sfnt_table(f, sfnt_tag("head"), &t);
  HeadRecord* head = nullptr;
  parse_head_table(t->data, t->length, &head);
  find_sfnt_table(f, sfnt_tag("glyf"), &glyf);
  find_sfnt_table(f, sfnt_tag("loca"), &loca);
  const int cap = kGlyphPointCapacity;
  std::vector<std::int16_t> codes(cap), dir(15700);
  std::vector<float> x(cap), y(cap), header(600);
  auto areas = [&](int n) {
    std::vector<double> a;
    for (auto c : orl::rws::contours(dir.data())) {
      double s = 0;
      for (int k = c.first; k < c.last; ++k) s += double(x[k - 1]) * y[k] - double(x[k]) * y[k - 1];
      a.push_back(std::fabs(s / 2));
    }
    (void)n;
    std::sort(a.begin(), a.end());
    return a;
  };
  int mended = 0;
  for (int g = 0; g < f->cache->numGlyphs; ++g) {
    std::uint32_t s, e;
    read_loca_entry(f, static_cast<std::uint16_t>(g), f->cache->numGlyphs, head->indexToLocFormat, &s, &e);
    if (s == e) continue;
    int last = 0, st = 0;
    ASSERT_EQ(read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length},
                                 head->indexToLocFormat, cap, &last, codes.data(), x.data(), y.data()),
              0);
    int n = last + 1;
    for (int k = 0; k < n; ++k)
      if (codes[k] == 13) codes[k] = 15;
    ASSERT_EQ(convert_quadratic_outline(codes.data(), x.data(), y.data(), &n, cap, g, 0, header.data(), dir.data(),
                                        15700, "be", 2048, 2048, &st),
              0);
    int dcap = 15700;
    be_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &dcap, &st);
    auto before = areas(n);
    auto before_codes = std::vector<std::int16_t>(codes.begin(), codes.begin() + n);
    ASSERT_EQ(impimp(dir.data(), 15700, codes.data(), x.data(), y.data(), &n, cap, "be", nullptr), 0);
    auto after = areas(n);
    ASSERT_EQ(before.size(), after.size()) << "glyph " << g;
    for (std::size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(before[k], after[k], 1e-6 * before[k] + 1e-3) << g;
    // A contour without area (DejaVu's 'u' carries a stray single point)
    // has no sense of rotation.
    for (auto c : orl::rws::contours(dir.data())) {
      double s2 = 0;
      for (int k = c.first; k < c.last; ++k) s2 += double(x[k - 1]) * y[k] - double(x[k]) * y[k - 1];
      if (std::fabs(s2) > 0.02 && c.orientation != 0) {
        EXPECT_EQ(c.orientation, c.nesting % 2 ? 1 : -1) << "glyph " << g << " contour " << c.index;
      }
    }
    bool changed = std::vector<std::int16_t>(codes.begin(), codes.begin() + n) != before_codes;
    if (g == 6) {
      EXPECT_TRUE(changed);  // '#': its hole comes before the outer contour in the font
    }
    // Nesting order: a contour inside another comes after one of the depth above.
    int seen_depth = -1;
    for (auto c : orl::rws::contours(dir.data())) {
      EXPECT_LE(c.nesting, seen_depth + 1) << "glyph " << g << " contour " << c.index;
      seen_depth = std::max(seen_depth, c.nesting);
    }
    mended += changed;
  }
  // DejaVu Sans puts many holes before their outer contours.
  EXPECT_GT(mended, 0);
  std::printf("DejaVu Sans: %d glyphs mended by the improvement passes\n", mended);
  free_head_table(&head);
  free_sfnt_file(&f);
}

}  // namespace
