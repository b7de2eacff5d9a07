// Latin Modern fonts through the library against fontTools' drawing of the
// same glyphs, AFM advances, the metrics file and the PFA twin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "t1conv/tests/nuvex_support.h"

namespace {

using namespace orl::nvtest;
using orl::rws::RecordFont;

std::string afm_of(const std::string& name) { return "/usr/share/texmf/fonts/afm/public/lm/" + name + ".afm"; }

struct Extent {
  int ymin = 0, ymax = 0;
};
// Blank glyphs give 0 and 0, as write_character records for them. Otherwise both ends start from
// the first point, since starting from 0 would be wrong for an outline wholly above the baseline.
Extent extent(const std::vector<Pt>& pts) {
  Extent e;
  if (pts.empty()) return e;
  e.ymin = e.ymax = pts[0].y;
  for (const Pt& p : pts) e.ymin = std::min(e.ymin, p.y), e.ymax = std::max(e.ymax, p.y);
  return e;
}

// Converts one font and checks every character against the drawing.
void check_font(const std::string& name, int body) {
  SCOPED_TRACE(name + " at " + std::to_string(body));
  orl::test::ScratchDir dir;
  const std::string pfb = std::string(kLmDir) + name + ".pfb";
  Drawing d;
  // draw is given the layout.cha path that run_nuvex reads next, and its result holds the expected
  // outlines by character number, so the order of the two calls matters.
  ASSERT_TRUE(draw(pfb, body, dir.file("draw.txt"), dir.file("layout.cha"), afm_of(name), d));
  const std::string be = dir.file("out.be");
  ASSERT_EQ(run_nuvex(be, pfb, dir.file("out.txt"), dir.file("layout.cha"), body), 0);

  RecordFont f(40);
  ASSERT_EQ(f.open(be, true), 0);
  const std::int16_t* h = f.header();
  // Catches characters too many; the loop below looks up each expected number and so finds missing
  // ones.
  EXPECT_EQ(h[58], static_cast<int>(d.glyphs.size()));
  EXPECT_EQ(h[60], body);
  int checked = 0;
  for (const auto& [number, g] : d.glyphs) {
    SCOPED_TRACE(g.name);
    ReadBack r = read_char(f, number);
    ASSERT_EQ(r.status, 0);
    const std::vector<Pt> want = as_stored(g.points);
    // An assertion, so a wrong outline ends this font instead of repeating for each later glyph.
    ASSERT_EQ(r.points, want);
    const float* ch = r.c.header.data();
    EXPECT_EQ(ch[orl::rws::kSlotAdvance], g.advance);
    // The parts are whole numbers held as floats, so the sum can be compared exactly.
    EXPECT_EQ(ch[orl::rws::kSlotLsb] + ch[orl::rws::kSlotBlack] + ch[orl::rws::kSlotRsb], g.advance);
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int>(d.glyphs.size()));
  // The reference characters set cap height, x-height and the stem word
  // (fonts without them keep the values of the first character written).
  if (d.glyphs.count(108)) EXPECT_EQ(h[59], extent(d.glyphs.at(108).points).ymax);
  if (d.glyphs.count(324)) EXPECT_EQ(h[61], extent(d.glyphs.at(324).points).ymax);
  if (d.glyphs.count(1154)) {
    const Extent u = extent(d.glyphs.at(1154).points);
    EXPECT_EQ(h[64], u.ymax - u.ymin);
  }
}


class NuvexLatinModern : public ::testing::TestWithParam<std::string> {};

TEST_P(NuvexLatinModern, AgainstFontTools) { check_font(GetParam(), 1000); }

// The font name becomes the test name, so a failing font can be run alone.
INSTANTIATE_TEST_SUITE_P(Fonts, NuvexLatinModern, ::testing::ValuesIn(latin_modern_fonts()),
                         [](const auto& info) { return info.param; });

// At 1000 the usual FontMatrix of 0.001 leaves coordinates unchanged; 2048 makes rounding matter,
// as 600 becomes 1228.8 and then 1229.
TEST(NuvexFonts, Body2048) { check_font("lmr10", 2048); }

TEST(NuvexFonts, PfaTwinGivesTheSameCharacters) {
  orl::test::ScratchDir dir;
  const std::string pfb = std::string(kLmDir) + "lmri10.pfb";
  const std::string pfa = dir.file("lmri10.pfa");
  std::string ignored;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/t1ascii", pfb, pfa}, &ignored));
  Drawing d;
  ASSERT_TRUE(draw(pfb, 1000, dir.file("draw.txt"), dir.file("layout.cha"), "", d));
  ASSERT_EQ(run_nuvex(dir.file("b.be"), pfb, "", dir.file("layout.cha"), 1000), 0);
  ASSERT_EQ(run_nuvex(dir.file("a.be"), pfa, "", dir.file("layout.cha"), 1000), 0);
  // Two units, because both fonts are open at the same time.
  RecordFont fb(41), fa(42);
  ASSERT_EQ(fb.open(dir.file("b.be"), true), 0);
  ASSERT_EQ(fa.open(dir.file("a.be"), true), 0);
  // The characters are compared and not the files, whose headers hold the different names a and b.
  for (const auto& [number, g] : d.glyphs) {
    ReadBack rb = read_char(fb, number), ra = read_char(fa, number);
    ASSERT_EQ(rb.status, 0);
    EXPECT_EQ(ra.points, rb.points) << g.name;
    EXPECT_EQ(ra.c.header, rb.c.header) << g.name;
  }
}

TEST(NuvexFonts, MetricsFileHoldsWhatFontToolsReads) {
  orl::test::ScratchDir dir;
  const std::string pfb = std::string(kLmDir) + "lmr10.pfb";
  Drawing d;
  ASSERT_TRUE(draw(pfb, 1000, dir.file("draw.txt"), dir.file("layout.cha"), "", d));
  ASSERT_EQ(run_nuvex(dir.file("o.be"), pfb, dir.file("o.txt"), dir.file("layout.cha"), 0), 0);
  std::ifstream in(dir.file("o.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "StartFontMetrics");
  EXPECT_EQ(lines.back(), "EndFontMetrics");
  std::map<std::string, std::string> got;
  for (const auto& l : lines) {
    const auto sp = l.find(' ');
    // The split is at the first blank, so values keep their own blanks; the first and last lines
    // have none and stay out of the map.
    if (sp != std::string::npos) got[l.substr(0, sp)] = l.substr(sp + 1);
  }
  const std::pair<const char*, const char*> keys[] = {
      {"FontName", "FontName"}, {"FamilyName", "FamilyName"}, {"FullName", "FullName"},
      {"Weight", "Weight"},     {"Notice", "Notice"},         {"Version", "version"},
      {"Slant", "ItalicAngle"}, {"UnderlinePosition", "UnderlinePosition"},
      {"UnderlineThickness", "UnderlineThickness"}};
  // A line missing from the file reads as an empty string here and fails unless fontTools has
  // nothing either.
  for (const auto& [ours, theirs] : keys) EXPECT_EQ(got[ours], d.info[theirs]) << ours;
  // Order of the lines as written.
  EXPECT_EQ(lines[1].rfind("FontName ", 0), 0u);
}

// Every font's PFA twin (t1ascii) gives the same BE font, byte for byte.
TEST(NuvexFonts, EveryPfaTwinGivesTheSameFont) {
  const std::vector<std::string> names = latin_modern_fonts();
  // Guards against an empty or short list, with which the loop would pass having checked little or
  // nothing.
  EXPECT_EQ(names.size(), 92u);
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    orl::test::ScratchDir dir;
    const std::string pfb = std::string(kLmDir) + name + ".pfb";
    const std::string pfa = dir.file(name + ".pfa");
    std::string ignored;
    ASSERT_TRUE(orl::test::run_capture({"/usr/bin/t1ascii", pfb, pfa}, &ignored));
    // The same output name in two folders: the header holds the name.
    std::filesystem::create_directories(dir.file("b"));
    std::filesystem::create_directories(dir.file("a"));
    ASSERT_EQ(run_nuvex(dir.file("b/out.be"), pfb, "", "", 1000), 0);
    ASSERT_EQ(run_nuvex(dir.file("a/out.be"), pfa, "", "", 1000), 0);
    const std::string b = bytes(dir.file("b/out.be"));
    // Shows that a real font was written: two empty files would also compare equal below.
    EXPECT_GT(b.size(), 4096u);
    // Compared as a plain condition, so that a failure does not print two binary files.
    EXPECT_TRUE(b == bytes(dir.file("a/out.be")));
  }
}

}  // namespace
