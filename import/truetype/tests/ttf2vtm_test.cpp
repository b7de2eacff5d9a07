// The VTM file of a TrueType font: every line against values computed from
// fontTools, the defaults, the "_1" rule, a rejected table, and the file
// read back by the VTM reader.
#include "import/truetype/ttf2vtm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "fontfiles/vtm_file.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tests/sfnt_test_util.h"
#include "import/tests/fb_fonts.h"
#include "import/truetype/ttf2bezk.h"

namespace {

namespace fs = std::filesystem;
// No helper empties this list. A test that looks at messages clears it before the call it
// examines, or it would find those of earlier calls.
std::vector<std::string> g_messages;
void collect(int, const char* text) { g_messages.emplace_back(text); }

std::string text_of(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The order in which a directory is listed is not defined, so the entries after the first are
// sorted. DejaVu stays in front and the runs go through the fonts in the same order.
std::vector<std::string> ttf_fonts() {
  std::vector<std::string> v{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  for (auto& e : fs::directory_iterator("/usr/share/fonts/truetype/liberation2"))
    if (e.path().extension() == ".ttf") v.push_back(e.path().string());
  std::sort(v.begin() + 1, v.end());
  return v;
}

TEST(Ttf2vtm, EveryLineEqualsFontToolsValues) {
  orl::test::ScratchDir dir;
  for (const std::string& font : ttf_fonts()) {
    for (int body : {15000, 1000}) {
      SCOPED_TRACE(font + " " + std::to_string(body));
      SfntFile* f = nullptr;
      ASSERT_EQ(open_sfnt_file(&f, font.c_str()), 0);
      // The body size is part of the name, so both runs of a font get a path that does not exist
      // yet and the output does not move to "<path>_1".
      std::string out = dir.file(fs::path(font).stem().string() + std::to_string(body) + ".vtm");
      int st = -1;
      testing::internal::CaptureStdout();
      // No message function is given here: the conversion has to work without one.
      ttf2vtm(f, out.c_str(), body, nullptr, &st);
      testing::internal::GetCapturedStdout();
      free_sfnt_file(&f);
      ASSERT_EQ(st, 0);
      std::string expected;
      ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/tt_oracle.py", "vtm",
                                          font, std::to_string(body)},
                                         &expected));
      // The whole text is compared, so a missing, extra or reordered line fails as well as a wrong
      // value.
      EXPECT_EQ(text_of(out), expected);
      FontInfoTable info;
      EXPECT_EQ(vtm_read(out.c_str(), 1, info), 0);  // the VTM reader takes it
      // A return of 0 alone would not show that the reader took in the entries, so a minimum
      // number is asked for too.
      EXPECT_GT(info.count(), 40);
    }
  }
}

TEST(Ttf2vtm, ExistingFileDefaultsAndRejectedTables) {
  orl::test::ScratchDir dir;
  // A font without 'cmap' format 4 (only format 0) and without 'name'.
  SfntFile* f = nullptr;
  ASSERT_EQ(new_sfnt_file(&f, "x", nullptr), 0);
  sfnt_test::add_table(f, sfnt_tag("head"), sfnt_test::head_table(2048));
  sfnt_test::Be post;
  // Version 3.0, then the italic angle as 16.16 fixed point: -786432 / 65536 = -12. Underline
  // position -100 and thickness 50 follow, and 20 zero bytes fill the table to its 32 bytes.
  post.u32(0x00030000).u32(static_cast<std::uint32_t>(-786432)).u16(-100).u16(50).zeros(20);  // italic -12 degrees
  sfnt_test::add_table(f, sfnt_tag("post"), post.v());
  std::string path = dir.file("a.vtm");
  // Occupies the path beforehand, so that the first write already has to take the "_1" name.
  orl::test::write_bytes(path, {'o', 'l', 'd'});
  g_messages.clear();
  int st = -1;
  testing::internal::CaptureStdout();
  ttf2vtm(f, path.c_str(), 15000, collect, &st);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(st, 0);
  EXPECT_EQ(text_of(path), "old");  // kept; "<path>_1" written
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages[0], "ttf2vtm: " + path + " exists already, trying to create " + path + "_1\n");
  std::string v = text_of(path + "_1");
  // Two of these values come from 'post'. The position is scaled from 2048 units to the body: -100
  // * 15000 / 2048 = -732.4, written as -732. The slant is in tenths of a degree, so -12 degrees
  // gives -120. Blanks count: a name without text still has its line, ending in a blank.
  for (const char* line : {"Ascender 10000\n", "CapHeight 10000\n", "FigureSize 10000\n", "XHeight 10000\n",
                           "UnderlineOffset 10000\n", "UnderlineWidth 1000\n", "DoubleUpperUnderlineOffset 1591\n",
                           "DoubleUpperUnderlineWidth 792\n", "DoubleLowerUnderlineOffset -5103\n",
                           "DoubleLowerUnderlineWidth 1000\n", "FullName  \n", "MacFileName \n", "FondName \n",
                           "Slant -120\n", "Version 2.0000\n", "UnderlinePosition -732\n"})
    EXPECT_NE(v.find(line), std::string::npos) << line << v;
  EXPECT_EQ(v.find("Copyright"), std::string::npos);
  int underscore = 0;
  for (auto& m : g_messages) underscore += m.rfind("underscore not found, using default ", 0) == 0;
  // The list above has six lines for underline offsets and widths, and the message about the
  // default is expected as often.
  EXPECT_EQ(underscore, 6);
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), "Warning: cannot get NAME Table !!!\n"), g_messages.end());
  // Writing again overwrites "<path>_1" and says so.
  g_messages.clear();
  testing::internal::CaptureStdout();
  // Now both path and "<path>_1" exist. There is no further numbering: the second file is
  // replaced, which is told as the second message of this call.
  ttf2vtm(f, path.c_str(), 15000, collect, &st);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(g_messages.at(1), "ttf2vtm: overwriting " + path + "_1\n");
  // A name table of format 1: only the two markers.
  sfnt_test::add_table(f, sfnt_tag("name"), {0, 1, 0, 0, 0, 6});
  std::string b = dir.file("b.vtm");
  g_messages.clear();
  testing::internal::CaptureStdout();
  ttf2vtm(f, b.c_str(), 15000, collect, &st);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(text_of(b), "StartFontMetrics\nEndFontMetrics\n");
  EXPECT_NE(std::find(g_messages.begin(), g_messages.end(), ">>> ERROR: during processing ! (7015) \n"),
            g_messages.end());
  // A folder that does not exist: status 1.
  ttf2vtm(f, dir.file("no/such.vtm").c_str(), 15000, collect, &st);
  EXPECT_EQ(st, 1);
  free_sfnt_file(&f);
}

TEST(Ttf2vtm, WrittenByACompleteImport) {
  orl::test::ScratchDir dir;
  const std::string seed = std::string(ORL_SOURCE_DIR) + "/import/sfnt/fuzz/corpus/formats_0_4_12_kern0.ttf";
  // A layout table with a single row, number 65 in both columns, is enough for the import to count
  // as complete.
  std::ofstream(dir.file("t.cha")) << "Version 002.000\nStarttable\nBrennoNum;UNINum\n65;65\nEndtable\n";
  char format[3] = "be";
  testing::internal::CaptureStdout();
  EXPECT_EQ(ttf2bezk(seed.c_str(), dir.file("s.be").c_str(), dir.file("t.cha").c_str(), dir.file("s.vtm").c_str(), "",
                     1000, format, nullptr),
            0);
  // Without a layout table the import is incomplete (result 1): no VTM file.
  EXPECT_EQ(ttf2bezk(seed.c_str(), dir.file("u.be").c_str(), "", dir.file("u.vtm").c_str(), "", 1000, format, nullptr),
            1);
  testing::internal::GetCapturedStdout();
  EXPECT_NE(text_of(dir.file("s.vtm")).find("FullName Seed Regular\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.file("u.vtm")));
}

// A copyright of three lines, its second beginning with "Version" and its
// third with "FontName", and more than 255 bytes long: one VTM line, whole,
// its line breaks as blanks; the font's own Version and FontName lines stay
// the only ones.
TEST(Ttf2vtm, NameTextsWithLineBreaksAreOneWholeLine) {
  orl::test::ScratchDir dir;
  const std::string font = orl::test::build_fb_font(dir, "tt_name_lines", "n.ttf");
  ASSERT_FALSE(font.empty());
  SfntFile* f = nullptr;
  ASSERT_EQ(open_sfnt_file(&f, font.c_str()), 0);
  const std::string out = dir.file("n.vtm");
  int st = -1;
  testing::internal::CaptureStdout();
  ttf2vtm(f, out.c_str(), 1000, nullptr, &st);
  testing::internal::GetCapturedStdout();
  free_sfnt_file(&f);
  ASSERT_EQ(st, 0);
  std::vector<std::string> version, fontname, copyright;
  std::istringstream in(text_of(out));
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("Version ", 0) == 0) version.push_back(l);
    if (l.rfind("FontName ", 0) == 0) fontname.push_back(l);
    if (l.rfind("Copyright ", 0) == 0) copyright.push_back(l);
  }
  // Comparing with a list of one element checks the number of such lines and their text together.
  EXPECT_EQ(version, std::vector<std::string>{"Version 1.0000"});
  EXPECT_EQ(fontname, std::vector<std::string>{"FontName Probe-Regular"});
  // Must stop the test when it fails, since element 0 is read next.
  ASSERT_EQ(copyright.size(), 1u);
  EXPECT_EQ(copyright[0].rfind("Copyright Copyright first line Version 9.99 is not the version FontName NotTheName "
                               "word000 word001",
                               0),
            0u)
      << copyright[0];
  EXPECT_GT(copyright[0].size(), 255u);
  // The last eight characters are a blank and the final word. Text cut off at 255 bytes would lose
  // them, so this shows that the end of the line arrived too.
  EXPECT_EQ(copyright[0].substr(copyright[0].size() - 8), " word059");
  FontInfoTable info;
  // The reader has to accept the long line as well, not only the writer produce it.
  EXPECT_EQ(vtm_read(out.c_str(), 1, info), 0);
}

}  // namespace
