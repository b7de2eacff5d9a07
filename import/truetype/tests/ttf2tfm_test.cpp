// The TFM file of a TrueType font: kerning pairs and character lines
// against fontTools, names through a layout table or as UNI codes, header
// values in font units, and the refusals.
#include "import/truetype/ttf2tfm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tests/sfnt_test_util.h"
#include "import/tests/fb_fonts.h"

namespace {

namespace fs = std::filesystem;
// Shared by the tests of this file and filled by collect. tfm_of empties it before each
// conversion, so index 0 is the first message of the latest call. A test that calls ttf2tfm
// directly has to clear it itself.
std::vector<std::string> g_messages;
void collect(int, const char* text) { g_messages.emplace_back(text); }
const std::string kOracle = std::string(ORL_TEST_DIR) + "/tt_oracle.py";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// Binary mode keeps the line ends as written. A file that cannot be opened gives an empty string,
// not an error.
std::string text_of(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// tm_year counts from 1900 and tm_mon from 0, so 104 and 2 mean March 2004. Noon keeps the day the
// same if mktime shifts the hour for summer time.
std::time_t march_5_2004() {
  std::tm t{};
  t.tm_year = 104;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 12;
  return std::mktime(&t);
}

// Returns the text found at out itself. When out exists beforehand the converter writes to
// "<path>_1", so the caller would get the older text back; pass a fresh path to see the new
// output.
std::string tfm_of(const std::string& font, const std::string& cha, const std::string& out) {
  SfntFile* f = nullptr;
  EXPECT_EQ(open_sfnt_file(&f, font.c_str()), 0);
  // Starts at a value that is not success, so the check below also fails if the converter never
  // sets the status.
  int st = -1;
  g_messages.clear();
  // googletest allows one stdout capture at a time, so each start needs its matching
  // GetCapturedStdout before the next one.
  testing::internal::CaptureStdout();
  ttf2tfm(f, out.c_str(), cha.c_str(), collect, &st);
  testing::internal::GetCapturedStdout();
  free_sfnt_file(&f);
  EXPECT_EQ(st, 0);
  return text_of(out);
}

TEST(Ttf2tfm, KerningAndCharacterLinesEqualFontTools) {
  orl::test::ScratchDir dir;
  std::vector<std::string> fonts{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  for (auto& e : fs::directory_iterator("/usr/share/fonts/truetype/liberation2"))
    if (e.path().extension() == ".ttf") fonts.push_back(e.path().string());
  // A fixed clock makes the creation date line predictable. It is global state, so it is set back
  // at the end of the test.
  ttf2tfm_set_clock(march_5_2004);
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    std::string cha_text, expected;
    ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", kOracle, "cha", font}, &cha_text));
    std::string cha = dir.file("names.cha");
    std::ofstream(cha) << cha_text;
    ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", kOracle, "tfm", font}, &expected));
    // names.cha is simply overwritten for each font, but the TFM path carries the font's stem: a
    // repeated path would send the output to "<path>_1" and the old text would be compared.
    auto ours = lines_of(tfm_of(font, cha, dir.file(fs::path(font).stem().string() + ".tfm")));
    std::vector<std::string> kpx, clines;
    for (auto& l : ours) {
      // rfind with position 0 tries only the start of the line, so it is a prefix test.
      if (l.rfind("KPX ", 0) == 0) kpx.push_back(l);
      if (l.rfind("C ", 0) == 0) clines.push_back(l);
    }
    // Pairs are sorted on both sides, so their order in the file does not matter. The character
    // lines stay unsorted and must also agree in order.
    std::sort(kpx.begin(), kpx.end());
    auto theirs = lines_of(expected);
    std::vector<std::string> tk, tc;
    for (auto& l : theirs) (l[0] == 'K' ? tk : tc).push_back(l);
    std::sort(tk.begin(), tk.end());
    EXPECT_EQ(kpx, tk);
    EXPECT_EQ(clines, tc);
    if (font.find("DejaVuSans.ttf") != std::string::npos) {
      // A fixed count, so that two equally empty or shortened lists cannot pass as equal.
      EXPECT_EQ(kpx.size(), 2727u);
      // Header in font units: 'H' 1493 high at 2048 units.
      EXPECT_NE(std::find(ours.begin(), ours.end(), "CapHeight 1493"), ours.end());
      EXPECT_NE(std::find(ours.begin(), ours.end(), "Comment UnitsPerEm 2048"), ours.end());
      EXPECT_NE(std::find(ours.begin(), ours.end(), "Comment Creation Date: 3/5/2004"), ours.end());
      EXPECT_EQ(ours[3].rfind("Comment Copyright (c) 2003 by Bitstream, Inc.", 0), 0u);  // one line
      EXPECT_EQ(ours.back(), "EndFontMetrics");
    }
  }
  ttf2tfm_set_clock(nullptr);
}

TEST(Ttf2tfm, UnicodeNamesWithoutALayoutTable) {
  orl::test::ScratchDir dir;
  const std::string seed = std::string(ORL_SOURCE_DIR) + "/import/sfnt/fuzz/corpus/formats_0_4_12_kern0.ttf";
  std::string t = tfm_of(seed, "", dir.file("a.tfm"));
  EXPECT_EQ(g_messages.at(0), "Warning: no CHA file specified, using Unicode names in tfm file !!!\n");
  EXPECT_EQ(t.find("StartCharMetrics"), std::string::npos);  // no character lines without names
  EXPECT_NE(t.find("StartKernData\nStartKernPairs 3\n"), std::string::npos);
  // Without a layout table a glyph is named by UNI and its code in four hex digits: 'A' is 0x41,
  // hence UNI0041.
  EXPECT_NE(t.find("KPX UNI0041 UNI0042 -50\n"), std::string::npos);
  EXPECT_NE(t.find("EndKernPairs\nEndKernData\nEndFontMetrics\n"), std::string::npos);
  EXPECT_NE(t.find("Comment UnitsPerEm 1000\n"), std::string::npos);
  // An unreadable layout table only switches to Unicode names.
  tfm_of(seed, dir.file("missing.cha"), dir.file("b.tfm"));
  EXPECT_EQ(g_messages.at(0), "Error during read CHA file " + dir.file("missing.cha") +
                                  ", using Unicode names in tfm file\n");
  // The second write of a path goes to "<path>_1".
  tfm_of(seed, "", dir.file("a.tfm"));
  EXPECT_TRUE(fs::exists(dir.file("a.tfm_1")));
}

TEST(Ttf2tfm, FormatTwoKerningAndNoFormatFourMap) {
  orl::test::ScratchDir dir;
  SfntFile* f = nullptr;
  ASSERT_EQ(new_sfnt_file(&f, "x", nullptr), 0);
  sfnt_test::add_table(f, sfnt_tag("head"), sfnt_test::head_table(2048));
  // The single segment is the closing one at 0xFFFF. Its delta of 1 leads to glyph (65535 + 1) mod
  // 65536 = 0, so a format 4 map is present but gives no character a real glyph.
  sfnt_test::add_table(f, sfnt_tag("cmap"), sfnt_test::cmap_table({{3, 1, sfnt_test::cmap4_subtable({{0xFFFF, 0xFFFF, 1, 0}}, {})}}));
  sfnt_test::Be kern;
  // Table version 0 with one subtable: version 0, length 10 (6 header bytes and two 16-bit words),
  // coverage 0x0201. The high byte 2 of the coverage is the format, the low bit marks horizontal
  // kerning.
  kern.u16(0).u16(1).u16(0).u16(10).u16(0x0201).words({7, 8});
  sfnt_test::add_table(f, sfnt_tag("kern"), kern.v());
  int st = -1;
  g_messages.clear();
  testing::internal::CaptureStdout();
  ttf2tfm(f, dir.file("k.tfm").c_str(), "", collect, &st);
  EXPECT_EQ(st, 0);
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), "   Kerning Table Format 2 not implemented yet\n"),
            g_messages.end());
  // The kerning section is still opened and closed, but has no StartKernPairs line, and the status
  // remains 0.
  EXPECT_NE(text_of(dir.file("k.tfm")).find("StartKernData\nEndKernPairs\nEndKernData\nEndFontMetrics\n"),
            std::string::npos);
  free_sfnt_file(&f);
  ASSERT_EQ(new_sfnt_file(&f, "y", nullptr), 0);
  sfnt_test::add_table(f, sfnt_tag("head"), sfnt_test::head_table(2048));
  // This font has only 'head'. The messages of the first font are still in the list, so the check
  // below looks at the last one; st was 0, so a 1 must come from this call.
  ttf2tfm(f, dir.file("n.tfm").c_str(), "", collect, &st);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 1);
  EXPECT_EQ(text_of(dir.file("n.tfm")), "EndFontMetrics\n");
  EXPECT_EQ(g_messages.back(), "Warning: cannot find CMAP 4 Table !!!\n");
  free_sfnt_file(&f);
}

// 12,100 pairs in one format-0 subtable: its 16-bit length has wrapped
// (fontTools writes it so), and every pair still reaches the TFM.
TEST(Ttf2tfm, KernSubtableBeyondItsSixteenBitLength) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "tt_many_kerns", "k.ttf");
  ASSERT_FALSE(font.empty());
  std::string cha_text, expected;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", kOracle, "cha", font}, &cha_text));
  std::ofstream(dir.file("k.cha")) << cha_text;
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", kOracle, "tfm", font}, &expected));
  std::vector<std::string> kpx, tk;
  for (auto& l : lines_of(tfm_of(font, dir.file("k.cha"), dir.file("k.tfm"))))
    if (l.rfind("KPX ", 0) == 0) kpx.push_back(l);
  for (auto& l : lines_of(expected))
    if (l.rfind("KPX ", 0) == 0) tk.push_back(l);
  std::sort(kpx.begin(), kpx.end());
  std::sort(tk.begin(), tk.end());
  // With 6 bytes a pair and 14 bytes of headers the subtable takes 14 + 12100 * 6 = 72614 bytes,
  // stored in 16 bits as 72614 - 65536 = 7078. A reader that stopped at that length would deliver
  // only 1177 pairs.
  EXPECT_EQ(kpx.size(), 110u * 110u);
  EXPECT_EQ(kpx, tk);
}

}  // namespace
