// Jobs of the generator: what a run reports and writes when its inputs are
// missing or damaged, several jobs in one call, and grids other than 1000.
#include <gtest/gtest.h>

#include <filesystem>

#include "type1/gen/tests/t1gen_decode.h"
#include "type1/gen/tests/t1gen_fixture.h"

#ifdef ORL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#endif

namespace {

using namespace t1gentest;
using orl::test::run_capture;
namespace fs = std::filesystem;

// A scratch folder with the ZB typeface, its VTM file and the layout.
struct Folder {
  orl::test::ScratchDir dir;
  std::vector<Outline> outlines;
  bool ready = false;
  explicit Folder(const std::vector<std::string>& leave_out = {}) {
    for (const Outline& o : fixture_outlines())
      if (std::find(leave_out.begin(), leave_out.end(), o.name) == leave_out.end()) outlines.push_back(o);
    if (outlines.empty()) return;
    ready = write_zb(dir.file("lmr10.zb"), outlines);
    write_text(dir.file("lmr10.vtm"), vtm_text());
    write_text(dir.file("t1.cha"), layout_text(outlines));
  }
  void run(const std::string& job, std::string* terminal = nullptr, const std::string& layout = "t1.cha") {
    write_text(dir.file("job.bef"), job);
    run_t1gen(dir.file(""), "job.bef", layout, terminal);
  }
  bool exists(const std::string& name) const { return fs::exists(dir.file(name)); }
  std::string disasm(const std::string& name) const {
    std::string d;
    EXPECT_TRUE(run_capture({"/usr/bin/t1disasm", dir.file(name)}, &d));
    return d;
  }
};

std::string line_of(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

#ifdef ORL_HAVE_FREETYPE
// Advance widths and the outline box of every glyph, unhinted, font units.
std::map<std::string, std::array<long, 5>> freetype_metrics(const std::string& file) {
  std::map<std::string, std::array<long, 5>> out;
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      char name[64] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name);
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      FT_BBox b;
      FT_Outline_Get_CBox(&face->glyph->outline, &b);
      out[name] = {face->glyph->metrics.horiAdvance, b.xMin, b.yMin, b.xMax, b.yMax};
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}
#endif

TEST(T1GenJobs, ACommandFileWithoutRunDoesNothing) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  f.run("l\narc 9999,9999,9999\ntyp lmr10.zb,lmr10.vt,lmr10.t1\nend\n");
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(f.exists("lmr10.t1"));
}

// A job that cannot read what it needs reports it, writes nothing and
// says no "successful completion".
TEST(T1GenJobs, MissingInputsEndTheJob) {
  struct Case {
    const char* rule;
    const char* remove;
    std::string job;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no VTM file", "lmr10.vtm", job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0),
       "Brenno VTM-file: ./lmr10.vtm not found!\n"},
      {"no source typeface", "lmr10.zb", job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0), "open zi font failed!\n"},
      {"a source that is no ZI file", "", job_text("t1.zb", "lmr10.vt", "lmr10.t1", 0), "open zi font failed!\n"},
  };
  for (const Case& c : cases) {
    Folder f;
    if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
    if (c.remove[0]) fs::remove(f.dir.file(c.remove));
    fs::copy_file(f.dir.file("t1.cha"), f.dir.file("t1.zb"));
    f.run(c.job);
    EXPECT_EQ(count_of(c.message), 1) << c.rule;
    EXPECT_EQ(count_of("successful completion\n"), 0) << c.rule;
    EXPECT_FALSE(f.exists("lmr10.t1")) << c.rule;
    EXPECT_FALSE(f.exists("lmr10.pfb")) << c.rule;
  }
}

// Damaged typefaces: a truncated file cannot be opened; garbage in the
// character data ends the pass at the first character that cannot be
// decoded, with its message, and the job goes on with the next pass.
// Garbage that still decodes gives other outlines, never a crash.
TEST(T1GenJobs, DamagedTypefaces) {
  for (const double where : {0.5, 0.75}) {
    Folder f;
    if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
    auto bytes = orl::test::read_bytes(f.dir.file("lmr10.zb"));
    for (std::size_t k = static_cast<std::size_t>(bytes.size() * where); k < bytes.size() * where + 64 && k < bytes.size(); ++k)
      bytes[k] = 0xEE;
    orl::test::write_bytes(f.dir.file("lmr10.zb"), bytes);
    f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
    int damaged = 0;
    for (const std::string& m : messages()) damaged += m.find("cannot be read") != std::string::npos;
    if (where == 0.5) EXPECT_EQ(damaged, 1);
  }
  Folder f;
  auto bytes = orl::test::read_bytes(f.dir.file("lmr10.zb"));
  bytes.resize(bytes.size() / 3);
  orl::test::write_bytes(f.dir.file("lmr10.zb"), bytes);
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_EQ(count_of("open zi font failed!\n"), 1);
}

// The font program cannot be written: reported, no delivery file.
TEST(T1GenJobs, AnUnwritableOutputIsReported) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  fs::create_directory(f.dir.file("lmr10.t1"));
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_EQ(count_of("Unable to open file ./lmr10.t1\n"), 1);
  EXPECT_EQ(count_of("successful completion\n"), 0);
  EXPECT_FALSE(f.exists("lmr10.pfb"));
}

// A failed finishing step is reported with its path, and the job does not
// say it completed.
TEST(T1GenJobs, AFailedFinishingStepIsReported) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  fs::create_directory(f.dir.file("lmr10.afm"));
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_EQ(count_of("Unable to write to file ./lmr10.afm\n"), 1);
  EXPECT_EQ(count_of("successful completion\n"), 0);
  EXPECT_TRUE(f.exists("lmr10.pfb"));
}

// Without a layout file (no parameter path: "t1.cha" of the current
// folder, which is missing) the built-in table names the glyphs: the font
// is written, the PFM (which needs the layout) is not, and that is
// reported.
TEST(T1GenJobs, WithoutALayoutTheBuiltInTableIsTaken) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  fs::remove(f.dir.file("t1.cha"));
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0), nullptr, "");
  EXPECT_GE(count_of("Encoding-File t1.cha not found !\n"), 1);
  EXPECT_EQ(count_of("successful completion\n"), 0);
  EXPECT_TRUE(f.exists("lmr10.pfb"));
  EXPECT_TRUE(f.exists("lmr10.afm"));
  EXPECT_FALSE(f.exists("lmr10.pfm"));
  const std::string d = f.disasm("lmr10.pfb");
  EXPECT_NE(d.find("\n/A {"), std::string::npos);
  EXPECT_NE(d.find("dup 252 /.notdef put"), std::string::npos);
}

// A composite row whose part is not in the typeface is written as a plain
// glyph from its own outline; a missing reference character takes its
// zone out of BlueValues.
TEST(T1GenJobs, MissingPartsAndReferenceCharacters) {
  Folder f({"O", "Odieresis"});
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  std::string layout = layout_text(f.outlines);
  // odieresis = o + ring (753), which the typeface lacks.
  const std::string row = std::to_string(number_of("odieresis")) + ";315;751;";
  const std::size_t at = layout.find(row);
  ASSERT_NE(at, std::string::npos);
  layout.replace(at, row.size(), std::to_string(number_of("odieresis")) + ";315;753;");
  write_text(f.dir.file("t1.cha"), layout);
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_EQ(count_of("successful completion\n"), 1);
  EXPECT_EQ(count_of("character " + std::to_string(number_of("odieresis")) + " converted to Type1-Format \n"), 1);
  EXPECT_EQ(count_of("composite character eacute converted to Type1-Format!\n"), 1);
  const std::string d = f.disasm("lmr10.pfb");
  const std::size_t g = d.find("\n/odieresis {");
  ASSERT_NE(g, std::string::npos);
  const std::string prog = d.substr(g, d.find("}ND", g) - g);
  EXPECT_EQ(prog.find("callsubr"), std::string::npos) << prog;
  EXPECT_NE(prog.find("rrcurveto"), std::string::npos) << prog;
  // Without O (reference characters 1 and 2) its overshoot zone at the
  // cap height (683 to 705) is gone.
  const std::string blue = line_of(d, "/BlueValues");
  EXPECT_EQ(blue.find("705"), std::string::npos) << blue;
  Folder full;
  full.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_NE(line_of(full.disasm("lmr10.pfb"), "/BlueValues").find("705"), std::string::npos);
}

// Two jobs in one call: the second keeps the first's body size (its VTM
// file says 30000) and the Private values the first job was given.
TEST(T1GenJobs, ASecondJobKeepsBodySizeAndPrivateValues) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  fs::copy_file(f.dir.file("lmr10.zb"), f.dir.file("second.zb"));
  std::string vtm = vtm_text();
  vtm.replace(vtm.find("Bodysize 15000"), 14, "Bodysize 30000");
  write_text(f.dir.file("second.vtm"), vtm);
  orl::type1::t1_set_private_line(0, "BlueShift 9 ");
  orl::type1::t1_set_private_line(1, "OtherBlues -250, -240 ");
  // The Private lines are emptied once the first job has completed.
  static bool cleared;
  cleared = false;
  std::string first = job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0);
  first.erase(first.rfind("end\n"));
  write_text(f.dir.file("job.bef"), first + job_text("second.zb", "second.vt", "second.t1", 0));
  namespace cs = orl::cmdsys;
  messages().clear();
  std::string sink;
  cs::terminal_capture(&sink);
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(f.dir.file("").c_str()), 0);
  std::memset(&cs::iofile, ' ', sizeof cs::iofile);
  std::memcpy(cs::iofile.title, "T1 Processing", 13);
  std::memcpy(cs::iofile.command, "job.bef", 7);
  std::memcpy(cs::iofile.parameter, "t1.cha", 6);
  cs::init_units();
  cs::init_command_tables();
  cs::init_stem_capacity();
  orl::type1::t1gen([](int, const char* text) {
    messages().push_back(text);
    if (std::string(text) == "successful completion\n" && !cleared) {
      orl::type1::t1_clear_private_lines();
      cleared = true;
    }
  });
  ASSERT_EQ(::chdir(cwd), 0);
  cs::terminal_reset();
  orl::type1::t1_clear_private_lines();
  EXPECT_EQ(count_of("successful completion\n"), 2);
  for (const char* font : {"lmr10.pfb", "second.pfb"}) {
    const std::string d = f.disasm(font);
    EXPECT_NE(d.find("/BlueShift 9 def"), std::string::npos) << font;
    EXPECT_NE(line_of(d, "/OtherBlues"), "") << font;
    EXPECT_NE(d.find("dup 4 {\n\t3 1 3 callothersubr"), std::string::npos) << font;  // each job its standard Subrs
  }
#ifdef ORL_HAVE_FREETYPE
  EXPECT_EQ(freetype_metrics(f.dir.file("lmr10.pfb")), freetype_metrics(f.dir.file("second.pfb")));
#endif
}

// A grid of 2000: the font is still written in 1000 units, its glyphs and
// box those of the 1000 grid.
TEST(T1GenJobs, AGridOf2000GivesThe1000UnitFont) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  ASSERT_EQ(count_of("successful completion\n"), 1);
  fs::rename(f.dir.file("lmr10.pfb"), f.dir.file("grid1000.pfb"));
  std::string job = job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0);
  job.insert(job.find("run"), "sgr 2000\n");
  f.run(job);
  ASSERT_EQ(count_of("successful completion\n"), 1);
  const std::string a = f.disasm("grid1000.pfb"), b = f.disasm("lmr10.pfb");
  EXPECT_EQ(line_of(a, "/FontBBox"), line_of(b, "/FontBBox"));
  EXPECT_EQ(line_of(a, "/BlueValues"), line_of(b, "/BlueValues"));
#ifdef ORL_HAVE_FREETYPE
  const auto ma = freetype_metrics(f.dir.file("grid1000.pfb")), mb = freetype_metrics(f.dir.file("lmr10.pfb"));
  ASSERT_EQ(ma.size(), mb.size());
  for (const auto& [name, m] : ma) {
    ASSERT_TRUE(mb.count(name)) << name;
    for (int k = 0; k < 5; ++k) EXPECT_LE(std::abs(m[k] - mb.at(name)[k]), 1) << name << " value " << k;
  }
#endif
  // A grid that is no multiple of 1000 is refused.
  std::string terminal;
  job.replace(job.find("sgr 2000"), 8, "sgr 1500");
  fs::remove(f.dir.file("lmr10.t1"));
  f.run(job, &terminal);
  EXPECT_NE(terminal.find("!f047! illegal grid specification"), std::string::npos) << terminal;
  EXPECT_FALSE(f.exists("lmr10.t1"));
}

// VTM Metrics1 and Metrics2 give the font its Metrics and Metrics2
// dictionaries, one entry a glyph, which t1utils and FreeType read.
TEST(T1GenJobs, MetricsDictionariesFromTheVtmFile) {
  Folder f;
  if (!f.ready) GTEST_SKIP() << "no lmr10 dump";
  std::string vtm = vtm_text();
  vtm.insert(vtm.find("EndFontMetrics"), "Metrics1 250\nMetrics2 10 20 30 40\n");
  write_text(f.dir.file("lmr10.vtm"), vtm);
  f.run(job_text("lmr10.zb", "lmr10.vt", "lmr10.t1", 0));
  EXPECT_EQ(count_of("successful completion\n"), 1);
  const std::string d = f.disasm("lmr10.pfb");
  const std::string glyphs = std::to_string(f.outlines.size() + 1);
  EXPECT_NE(d.find("/Metrics " + glyphs + " dict dup begin\n/odieresis 250 def\n"), std::string::npos);
  EXPECT_NE(d.find("/Metrics2 " + glyphs + " dict dup begin\n/odieresis [10 20 30 40] def\n"), std::string::npos);
  EXPECT_NE(d.find("/A [10 20 30 40] def\n"), std::string::npos);
#ifdef ORL_HAVE_FREETYPE
  EXPECT_EQ(freetype_metrics(f.dir.file("lmr10.pfb")).size(), f.outlines.size() + 1);
#endif
}

}  // namespace
