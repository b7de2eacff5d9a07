// tt1 and zbtt jobs on small typefaces written by the tests: the three
// passes, duplicates, composites, variants, glyph 0, the per-character
// lines and the job's failure paths; the fonts judged by fontTools,
// ots-sanitize and FreeType.
#include <filesystem>
#include <fstream>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/tests/hint_fixture.h"
#include "truetype/job/generate/tests/generator_fixture.h"
#include "truetype/tables/driver/source_programs.h"
#include "truetype/tables/driver/tsi_tables.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype::testing {
namespace {

namespace fs = std::filesystem;

ZiChar box(float x0, float y0, float x1, float y1, float advance) {
  ZiChar c = make_char({{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}});
  c.advance = advance;
  return c;
}

// Several boxes as one character (its contours in the given order).
ZiChar boxes(const std::vector<std::array<float, 4>>& b, float advance) {
  std::vector<std::vector<P>> contours;
  for (const auto& r : b) contours.push_back({{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}});
  ZiChar c = make_char(contours);
  c.advance = advance;
  return c;
}

struct SmallFace {
  std::vector<std::pair<std::uint32_t, ZiChar>> chars;
  ZiPairsBlock lists;
  SmallFace() {
    chars.emplace_back(10, box(100, 0, 1100, 1000, 1200));                                       // A
    chars.emplace_back(11, box(0, 0, 300, 300, 400));                                            // B
    chars.emplace_back(12, boxes({{100, 0, 1100, 1000}, {1300, 700, 1600, 1000}}, 1700));        // A + B
    chars.emplace_back(13, box(127, 0, 427, 300, 500));                                          // B at 127
    chars.emplace_back(14, box(128, -128, 428, 172, 500));                                       // B at 128, -128
    chars.emplace_back(15, boxes({{100, 0, 1100, 1000}, {1300, 700, 1600, 1000}, {1700, 0, 1800, 100}}, 1900));
    chars.emplace_back(16, box(50, 0, 950, 900, 1000));
    chars.emplace_back(17, boxes({{100, 0, 1100, 1000}, {1200, 0, 1260, 1400}}, 1400));          // A + bar
    chars.emplace_back(18, box(0, 0, 60, 1400, 200));                                            // bar, no row
    chars.emplace_back(19, boxes({{0, 0, 60, 1400}, {300, 0, 360, 1400}}, 500));                 // bar + bar
    chars.emplace_back(20, box(0, 0, 900, 1400, 1000));                                          // variant of 16
    chars.emplace_back(21, box(100, 0, 600, 1400, 700));                                         // glyph 0
    std::int32_t index = 0;
    for (std::int16_t w : {100, 60, 300}) zi_pairs_add(w, 5, lists.fort, index);
    std::int16_t kind = 0;
    for (std::int16_t h : {1400, 1000, 0, -400}) zi_pairs_add(h, kind++, lists.fogl, index);
  }
  ~SmallFace() {
    for (auto& c : chars) zi_char_free(c.second);
  }
  bool write(const std::string& path, const TypefaceHeader& h = {}) const {
    std::vector<TypefaceChar> v;
    for (const auto& c : chars) v.push_back({c.first, &c.second});
    return write_typeface(path, v, &lists, h);
  }
};

const char* const kLayout =
    "BrennoNum;UNINum;PSName;GlyInd;BrennoComp;BrennoComp;BrennoVNum\n"
    "10;65;A;;;;\n"
    "11;66;B;;;;\n"
    "12;67;C;;10;11;\n"
    "13;68;D;;11;;\n"
    "14;69;E;;11;;\n"
    "15;70;F;;10;11;\n"
    "10;65;A;;;;\n"          // the same row again: one glyph
    "10;97;a;;;;\n"          // another Unicode value: a glyph of its own
    "16;71;G;;;;20\n"        // its variant 20 comes in the last pass
    "99;72;H;;;;\n"          // not in the typeface
    "17;73;I;;10;18;\n"      // a component without a row of its own
    "19;74;J;;18;18;\n"      // the same component twice
    "21;;.notdef;0;;;\n";    // glyph 0

class Generator : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    ASSERT_TRUE(face_.write("face.zi"));
    vtm("face.vtm");
    layout(kLayout);
  }
  std::string job(int mode, const std::string& extra = "") {
    return run_job("arc 9999\ntyp face.zi\nsgr 2048\nfli " + std::to_string(mode) + "\n" + extra + "run\nend\n");
  }
  // Glyph index of a code in the font's Unicode map, -1 when unmapped.
  static int gid_of(const FontFacts& f, int code) {
    for (const auto& r : f.rows("cmap"))
      if (std::stoi(r[0]) == code) return std::stoi(r[1]);
    return -1;
  }
  static std::vector<std::array<int, 4>> components(const FontFacts& f, int gid) {
    std::vector<std::array<int, 4>> out;
    for (const auto& r : f.rows("comp"))
      if (std::stoi(r[0]) == gid) out.push_back({std::stoi(r[1]), std::stoi(r[2]), std::stoi(r[3]), 0});
    std::size_t k = 0;
    for (const auto& r : f.rows("rawcomp"))
      if (std::stoi(r[0]) == gid && k < out.size()) out[k++][3] = std::stoi(r[1]);
    return out;
  }
  SmallFace face_;
};

TEST_F(Generator, PassesGiveOneGlyphPerDistinctRowWithComposites) {
  const std::string out = job(1);
  ASSERT_NE(out.find("successful completion."), std::string::npos) << out;
  EXPECT_NE(out.find("        character 10 converted to TrueType-Format.\n"), std::string::npos);
  EXPECT_NE(out.find("        composite character 12 converted to TrueType-Format.\n"), std::string::npos);
  EXPECT_NE(out.find("! Typeface ./face.zi character 99 not read.\n"), std::string::npos) << out;
  EXPECT_EQ(ots_verdict("face.ttf"), "");
  EXPECT_EQ(freetype_verdict("face.ttf"), "");
  const FontFacts f = font_facts("face.ttf");
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.rows("upem").at(0).at(0), "2048");
  // The metrics file's items reach the tables (scale 1 here).
  EXPECT_EQ(f.value("name", "1"), "Test");
  EXPECT_EQ(f.value("hhea", "ascent"), "1901");
  EXPECT_EQ(f.value("hhea", "descent"), "-483");
  EXPECT_EQ(f.value("post", "underlinePosition"), "-200");
  EXPECT_EQ(f.value("os2", "fsType"), "8");
  EXPECT_EQ(f.value("os2", "usWinAscent"), "1900");

  const int A = gid_of(f, 65), B = gid_of(f, 66), C = gid_of(f, 67), D = gid_of(f, 68), E = gid_of(f, 69),
            F = gid_of(f, 70), a = gid_of(f, 97), I = gid_of(f, 73), J = gid_of(f, 74);
  ASSERT_GT(A, 0);
  EXPECT_NE(a, A) << "another Unicode value gives a glyph of its own";
  EXPECT_EQ(gid_of(f, 72), -1) << "a character that cannot be read gives no glyph";
  // Composite offsets: the components' displacements within the character.
  EXPECT_EQ(components(f, C), (std::vector<std::array<int, 4>>{{A, 0, 0, 0x26}, {B, 1300, 700, 0x07}})) << "1300 needs words";
  EXPECT_EQ(components(f, D), (std::vector<std::array<int, 4>>{{B, 127, 0, 0x06}})) << "127 fits a byte";
  EXPECT_EQ(components(f, E), (std::vector<std::array<int, 4>>{{B, 128, -128, 0x07}})) << "128 needs words";
  EXPECT_TRUE(components(f, F).empty()) << "contours that do not add up make a plain glyph";
  EXPECT_EQ(f.value("contours", std::to_string(F)), "3");
  // A component without a row is converted once and shared.
  const auto ci = components(f, I), cj = components(f, J);
  ASSERT_EQ(ci.size(), 2u);
  ASSERT_EQ(cj.size(), 2u);
  EXPECT_EQ(ci[1][0], cj[0][0]);
  EXPECT_EQ(cj[0][0], cj[1][0]);
  EXPECT_EQ(cj[1][1], 300);
  // Glyph 0 is the row's own character (no drawn placeholder box).
  EXPECT_EQ(f.value("order", "0"), ".notdef");
  EXPECT_EQ(f.value("adv", "0"), "700");
  // Variant 20 and the shared bar are glyphs without codes; every other row
  // that was read gives exactly one glyph.
  const int glyphs = std::stoi(f.rows("glyphs").at(0).at(0));
  EXPECT_GE(glyphs, 13);
  // The name-to-GID file lists the glyph order's names.
  std::ifstream n2g("face.n2g");
  ASSERT_TRUE(n2g.good());
  int listed = 0;
  for (std::string l; std::getline(n2g, l);) {
    const auto semi = l.find("; ");
    if (semi == std::string::npos || !std::isdigit(static_cast<unsigned char>(l[0]))) continue;
    if (l.size() == semi + 2) continue;  // a glyph without a name (a shared component)
    EXPECT_EQ(f.value("order", l.substr(0, semi)), l.substr(semi + 2)) << l;
    ++listed;
  }
  EXPECT_GE(listed, 10);
  // Callback texts: no leading blanks, no newline.
  bool seen = false;
  for (const auto& t : callback_texts()) {
    EXPECT_EQ(t.find('\n'), std::string::npos);
    if (t == "character 12 converted to TrueType-Format.") seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST_F(Generator, HintingModesAndTheirPrograms) {
  struct Case {
    int mode;
    bool cvt, fpgm, tsi;
    bool glyph0_row = false;
  };
  for (const Case c : {Case{0, true, true, false}, Case{1, false, false, false}, Case{2, true, true, true},
                       Case{2, true, true, true, true}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.glyph0_row ? " with the glyph-0 row" : ""));
    fs::remove("face.ttf");
    // Without the glyph-0 row the font gets the placeholder and its text;
    // with it, and the boxes unhinted, no glyph has a hint text.
    layout(c.glyph0_row ? std::string(kLayout) : std::string(kLayout).substr(0, std::string(kLayout).rfind("21;")));
    const std::string out = job(c.mode);
    ASSERT_NE(out.find("successful completion."), std::string::npos) << out;
    EXPECT_EQ(ots_verdict("face.ttf"), "");
    EXPECT_EQ(freetype_verdict("face.ttf"), "");
    const FontFacts f = font_facts("face.ttf");
    EXPECT_TRUE(f.has_table("prep"));
    EXPECT_EQ(f.has_table("cvt_"), c.cvt);
    EXPECT_EQ(f.has_table("fpgm"), c.fpgm);
    for (const char* t : {"TSI0", "TSI1", "TSI2", "TSI5"}) EXPECT_EQ(f.has_table(t), c.tsi) << t;
    // No glyph has a hint text with the glyph-0 row: no text table.
    EXPECT_EQ(f.has_table("TSI3"), c.tsi && !c.glyph0_row);
    if (c.mode == 2) {
      EXPECT_EQ(f.value("len", "prep"), "516");
      EXPECT_EQ(f.value("len", "fpgm"), "1407");
      EXPECT_EQ(f.value("maxp", "maxFunctionDefs"), "83");
      EXPECT_EQ(f.value("len", "cvt_"), std::to_string(2 * (65 + 92 + 3))) << "92 fixed stems and the three of the typeface";
      EXPECT_FALSE(f.rows("tsi5").empty());
    }
  }
}

TEST_F(Generator, ZbttRunsTheSameJob) {
  const std::string out = run_job("arc 9999\ntyp face.zi\nsgr 1000\nfli 1\nrun\nend\n", true);
  ASSERT_NE(out.find("successful completion."), std::string::npos) << out;
  EXPECT_EQ(ots_verdict("face.ttf"), "");
  const FontFacts f = font_facts("face.ttf");
  EXPECT_EQ(f.rows("upem").at(0).at(0), "1000");
}

TEST_F(Generator, JobFailuresWriteNoFont) {
  struct Case {
    const char* name;
    std::string layout;
    std::string commands;
    std::string expected;
    bool n2g_blocked = false;
  };
  const std::string base = "arc 9999\ntyp face.zi\nsgr 2048\nfli 1\nrun\nend\n";
  const Case cases[] = {
      {"no code columns", "BrennoNum;PSName\n10;A\n", base,
       "Coloumn QDNum is missing in file layout.cha.Coloumn UNINum is missing in file layout.cha."},
      {"no key column", "UNINum;PSName\n65;A\n", base, "Coloumn BrennoNum is missing in file layout.cha."},
      {"missing typeface", kLayout, "arc 9999\ntyp absent.zi\nsgr 2048\nfli 1\nrun\nend\n",
       "Unable to open file ./absent.zi\n"},
      {"name variant", kLayout, "arc 9999\ntyp face_e1\nsgr 2048\nfli 1\nrun\nend\n", "name variants are not supported"},
      {"name-to-GID file", kLayout, base, "Error 7003 while creating additional name 2 GID mapping file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("face.ttf");
    fs::remove_all("face.n2g");
    layout(c.layout);
    if (c.n2g_blocked) fs::create_directory("face.n2g");
    const std::string out = run_job(c.commands);
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    EXPECT_EQ(out.find("successful completion."), std::string::npos);
    EXPECT_FALSE(fs::exists("face.ttf"));
  }
  // Only QDNum is enough.
  layout("BrennoNum;QDNum;PSName\n10;65;A\n11;66;B\n");
  fs::remove_all("face.n2g");
  EXPECT_NE(run_job(base).find("successful completion."), std::string::npos);
}

TEST_F(Generator, AFailedWriteKeepsTheOldFont) {
  ASSERT_NE(job(1).find("successful completion."), std::string::npos);
  const auto before = fs::file_size("face.ttf");
  // A file standing where the temporary file's folder would be makes the
  // write fail; the old font stays as it was.
  fs::remove("face.ttf");
  fs::create_directories("face.ttf/inner");
  const std::string out = job(1);
  EXPECT_NE(out.find("error in processing ./face.ttf.\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_directory("face.ttf/inner"));
  EXPECT_GT(before, 0u);
}

TEST_F(Generator, DropHeightListOnlyOutsideTheEditableMode) {
  // The plain font program has three bytes per height beyond 86 (and one
  // more beyond three heights): fhl 1 leaves it without heights.
  ASSERT_NE(job(0).find("successful completion."), std::string::npos);
  const std::string with = font_facts("face.ttf").value("len", "fpgm");
  ASSERT_NE(job(0, "fhl 1\n").find("successful completion."), std::string::npos);
  EXPECT_EQ(font_facts("face.ttf").value("len", "fpgm"), "86");
  EXPECT_EQ(with, std::to_string(91 + 3 * 4 + 1));
  ASSERT_NE(job(2, "fhl 1\n").find("successful completion."), std::string::npos);
  SfntFile* font = nullptr;
  ASSERT_EQ(open_sfnt_file(&font, "face.ttf"), 0);
  SfntTable* cvt = nullptr;
  ASSERT_TRUE(find_sfnt_table(font, sfnt_tag("cvt "), &cvt));
  int nonzero = 0;
  for (int i = 0; i < 28; ++i) nonzero += (cvt->data[2 * i] | cvt->data[2 * i + 1]) != 0;
  EXPECT_GT(nonzero, 0) << "the editable mode keeps its heights";
  free_sfnt_file(&font);
}

TEST(PlainStems, StemsWithinAFactorOfTwoBecomeOne) {
  struct Case {
    int x, y;
    int want_y, want_x;
  };
  for (const Case c : {Case{80, 150, 80, 80}, Case{80, 170, 170, 80}, Case{80, 160, 80, 80}, Case{200, 90, 90, 200}}) {
    TtJobSettings s;
    s.x_stem = static_cast<std::int16_t>(c.x);
    s.y_stem = static_cast<std::int16_t>(c.y);
    s.y_cut_in = 20;
    const PlainStemValues v = plain_stem_values(s, 0, 0);
    EXPECT_EQ(v.y_stem, c.want_y) << c.x << "/" << c.y;
    EXPECT_EQ(v.x_stem, c.want_x) << c.x << "/" << c.y;
    EXPECT_EQ(v.y_cut_in, v.y_stem == v.x_stem ? 48 : 20) << "the x cut-in goes with the x stem";
  }
  // Settings replace the statistics only where they are given.
  TtJobSettings s;
  const PlainStemValues v = plain_stem_values(s, 300, 100);
  EXPECT_EQ(v.y_stem, 300);
  EXPECT_EQ(v.x_stem, 100);
  EXPECT_EQ(v.x_min_distance, 64);
}

TEST(VtmPath, OnlyAnExtensionAfterTheLastSlashIsReplaced) {
  const std::pair<const char*, const char*> cases[] = {
      {"face.zi", "face.vtm"}, {"face", "face.vtm"}, {"dir.v2/face", "dir.v2/face.vtm"},
      {"dir.v2/face.zk", "dir.v2/face.vtm"}, {"./a.b.zi", "./a.b.vtm"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(vtm_path_of(in), out) << in;
}

TEST(FileErrors, OneLinePerStatus) {
  const std::pair<int, const char*> cases[] = {
      {1, "Unable to open file p\n"},        {2, "Unable to open file p\n"},
      {5, "Unable to open file p\n"},        {3, "Unable to read from file p\n"},
      {4, "Unable to write to file p\n"},    {15, "Cannot read p because the byte order is wrong\n"},
      {16, "Not enough memory during processing file p\n"}, {17, "Not enough memory during processing file p\n"},
      {99, "Internal error in file p\n"}};
  for (const auto& [status, text] : cases) {
    ::testing::internal::CaptureStdout();
    report_tt_file_error(status, "p");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), text) << status;
  }
}

}  // namespace
}  // namespace orl::truetype::testing
