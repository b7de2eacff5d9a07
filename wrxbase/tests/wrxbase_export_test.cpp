// Whole exports through the WRX Base program with the real engines: lmr10
// (converted to BE with its AFM) and DejaVu Sans (to BE and to ZK) exported
// as Type 1, OpenType-CFF, TrueType and OpenType-TT, judged by t1utils, tx,
// ots-sanitize, FreeType (every glyph), fontTools and psautohint. Each
// conversion and export runs once per build (tests/export_runs.h); the
// results stay under test-output/wrxbase-export for a look.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "pipeline/run/conversion_pipeline.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "wrxbase/tests/export_runs.h"
#include "wrxbase/wrxbase_app.h"

namespace fs = std::filesystem;

namespace {

using namespace orl::wrxbase::test;

const std::string kTx = "/usr/libexec/afdko/tx";
const std::string kPfb = "/usr/share/fonts/X11/Type1/lmr10.pfb";
const std::string kAfm = "/usr/share/fonts/X11/Type1/lmr10.afm";

// Every glyph loaded by FreeType at 8 to 48 ppem, pedantic, unhinted and
// hinted by the font's own instructions (interpreters 35 and 40 for
// TrueType); "" when all load.
std::string freetype_verdict(const std::string& font, long* glyphs = nullptr) {
  for (FT_UInt version : {35u, 40u}) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return "no FreeType";
    FT_Property_Set(lib, "truetype", "interpreter-version", &version);
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font.c_str(), 0, &face)) {
      FT_Done_FreeType(lib);
      return "cannot open";
    }
    if (glyphs) *glyphs = face->num_glyphs;
    std::string bad;
    for (FT_UInt ppem = 8; ppem <= 48 && bad.empty(); ppem += 5) {
      FT_Set_Pixel_Sizes(face, 0, ppem);
      for (FT_Long g = 0; g < face->num_glyphs && bad.empty(); ++g)
        for (FT_Int32 flags : {FT_LOAD_NO_HINTING, FT_LOAD_NO_AUTOHINT})
          if (FT_Error err = FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_PEDANTIC | flags))
            bad = "v" + std::to_string(version) + " glyph " + std::to_string(g) + " at " + std::to_string(ppem) +
                  " ppem: error " + std::to_string(err);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    if (!bad.empty()) return bad;
  }
  return "";
}

std::string ots_verdict(const std::string& font) {
  const orl::ChildRun r = run({"/usr/bin/ots-sanitize", font, font + ".ots"});
  fs::remove(font + ".ots");
  if (r.exit_code != 0) return "exit " + std::to_string(r.exit_code) + ": " + r.out + r.err;
  return "";
}

// t1disasm and t1asm round trip, and tx reads the font strictly.
void judge_type1(const std::string& pfb) {
  const orl::ChildRun d = run({"/usr/bin/t1disasm", pfb, pfb + ".txt"});
  ASSERT_EQ(d.exit_code, 0) << d.err;
  const orl::ChildRun a = run({"/usr/bin/t1asm", "-b", pfb + ".txt", pfb + ".re.pfb"});
  ASSERT_EQ(a.exit_code, 0) << a.err;
  const orl::ChildRun d2 = run({"/usr/bin/t1disasm", pfb + ".re.pfb", pfb + ".re.txt"});
  ASSERT_EQ(d2.exit_code, 0) << d2.err;
  EXPECT_EQ(read_file(pfb + ".txt"), read_file(pfb + ".re.txt"));
  const std::string text = read_file(pfb + ".txt");
  EXPECT_NE(text.find("/.notdef"), std::string::npos);
  EXPECT_NE(text.find("/BlueValues"), std::string::npos);
  if (fs::exists(kTx)) {
    const orl::ChildRun t = run({kTx, "-dump", "-6", pfb});
    EXPECT_EQ(t.exit_code, 0) << t.err;
    EXPECT_EQ(t.err.find("error"), std::string::npos) << t.err;
  }
  // Ghostscript loads the font and draws every glyph of its encoding.
  if (fs::exists("/usr/bin/gs") && fs::exists("/usr/bin/t1ascii")) {
    const orl::ChildRun a = run({"/usr/bin/t1ascii", pfb, pfb + ".pfa"});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex("/FontName /([^ ]+) def")));
    const std::string program = "(" + pfb + ".pfa) run /" + m[1].str() +
                                " findfont 40 scalefont setfont 0 1 255 { 10 10 moveto "
                                "currentfont /Encoding get exch get glyphshow } for "
                                "(drawn) = quit";
    const orl::ChildRun g = run({"/usr/bin/gs", "-q", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                 "-c", program});
    EXPECT_EQ(g.exit_code, 0) << g.out << g.err;
    EXPECT_NE(g.out.find("drawn"), std::string::npos) << g.out << g.err;
    EXPECT_EQ(g.out.find("Error"), std::string::npos) << g.out;
  }
}

struct FontCase {
  const char* name;  // the converted font
  const char* source;
  double tt_tolerance;  // font units of the TrueType output (2048 per em)
};

// The checks of the Type 1 and OpenType-CFF exports of a converted font.
void judge_type1_exports(const FontCase& c) {
  const Export& t1 = exported(c.name, 1);
  const Export& cff = exported(c.name, 2);
  ASSERT_FALSE(t1.path.empty() || cff.path.empty());

  // Type 1: t1utils and tx; the source's points on its outlines (the
  // stem analysis fits the stems to the font's widths and so moves some
  // edges by a few units; Lmr10Type1PointsAreTheAnalysisPositions shows
  // that the export's points are the analysis' own).
  judge_type1(t1.path);
  const std::string stem = fs::path(t1.path).stem().string();
  EXPECT_TRUE(fs::exists(t1.dir + stem + ".afm") && fs::exists(t1.dir + stem + ".pfm"));
  Verdict v = oracle({"t1points", t1.path, c.source, "7"});
  EXPECT_TRUE(v.ok) << tail(v.text);
  std::cout << c.name << " Type 1 points: " << tail(v.text, 2);

  // Every glyph through FreeType; the OpenType font through ots-sanitize;
  // the CFF's outlines are the PFB's.
  long glyphs = 0;
  for (const Export* e : {&t1, &cff}) {
    EXPECT_EQ(freetype_verdict(e->path, &glyphs), "") << e->path;
    EXPECT_GT(glyphs, 200) << e->path;
  }
  EXPECT_EQ(ots_verdict(cff.path), "") << cff.path;
  if (fs::exists(kTx)) {
    v = oracle({"cffeq", t1.path, cff.path, kTx});
    EXPECT_TRUE(v.ok) << tail(v.text);
  }
}

// The checks of the TrueType and OpenType-TT exports: ots-sanitize,
// FreeType, and the outlines within `tt_tolerance` of the source's.
void judge_truetype_exports(const FontCase& c) {
  const Export& tt = exported(c.name, 0);
  const Export& ott = exported(c.name, 3);
  ASSERT_FALSE(tt.path.empty() || ott.path.empty());
  for (const Export* e : {&tt, &ott}) {
    long glyphs = 0;
    EXPECT_EQ(freetype_verdict(e->path, &glyphs), "") << e->path;
    EXPECT_GT(glyphs, 200) << e->path;
    EXPECT_EQ(ots_verdict(e->path), "") << e->path;
    const Verdict v = oracle({"ttcurves", e->path, c.source, std::to_string(c.tt_tolerance)});
    EXPECT_TRUE(v.ok) << e->path << "\n" << tail(v.text);
    std::cout << c.name << " TrueType outlines: " << tail(v.text, 2);
  }
}

// 25 of 15000 units (the curve tolerance) at 2048, and the roundings of the
// import and of the output; a ZK source is itself an approximation of the
// curves, so twice the tolerance.
const FontCase kLmr10{"lmr10.be", "/usr/share/fonts/X11/Type1/lmr10.pfb", 25.0 * 2048 / 15000 + 1.5 + 1.0};
const FontCase kDejaVuBe{"DejaVuSans.be", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         25.0 * 2048 / 15000 + 2.0 + 1.0};
const FontCase kDejaVuZk{"DejaVuSans.zk", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                         2 * 25.0 * 2048 / 15000 + 2.0 + 1.0};

TEST(WrxBaseExport, Lmr10AsType1AndOpenTypeCffWithItsKerning) {
  if (converted("lmr10.be").empty()) GTEST_SKIP() << "lmr10 is not installed";
  EXPECT_EQ(read_file(kRoot + "converted/lmr10.be/lmr10.afm"), read_file(kAfm)) << "the AFM goes with the BE font";
  judge_type1_exports(kLmr10);
  // lmr10.afm's pairs (of the exported glyphs) in the AFM, the PFM and the
  // GPOS table (within one unit: the AFM's values have fractions).
  const Export& t1 = exported("lmr10.be", 1);
  const Verdict v = oracle({"kern", kAfm, t1.dir + "lmr10.afm", t1.dir + "lmr10.pfm", exported("lmr10.be", 2).path});
  EXPECT_TRUE(v.ok) << tail(v.text);
  std::cout << v.text;
}

TEST(WrxBaseExport, Lmr10AsTrueTypeAndOpenTypeTtWithItsKerning) {
  if (converted("lmr10.be").empty()) GTEST_SKIP() << "lmr10 is not installed";
  judge_truetype_exports(kLmr10);
  // The pairs at 2048 units in GPOS; those of glyphs outside the layout are
  // left out of the feature file, and the listing says so.
  const Verdict v = oracle({"kern", kAfm, "-", "-", exported("lmr10.be", 3).path});
  EXPECT_TRUE(v.ok) << tail(v.text);
  std::cout << v.text;
  EXPECT_NE(exported("lmr10.be", 3).listing.find("kerning pairs name glyphs that are not in the font"),
            std::string::npos);
}

TEST(WrxBaseExport, DejaVuSansFromBeAsType1AndOpenTypeCff) {
  if (converted("DejaVuSans.be").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  judge_type1_exports(kDejaVuBe);
}
TEST(WrxBaseExport, DejaVuSansFromBeAsTrueTypeAndOpenTypeTt) {
  if (converted("DejaVuSans.be").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  judge_truetype_exports(kDejaVuBe);
}
TEST(WrxBaseExport, DejaVuSansFromZkAsType1AndOpenTypeCff) {
  if (converted("DejaVuSans.zk").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  judge_type1_exports(kDejaVuZk);
}
TEST(WrxBaseExport, DejaVuSansFromZkAsTrueTypeAndOpenTypeTt) {
  if (converted("DejaVuSans.zk").empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  judge_truetype_exports(kDejaVuZk);
}

// Every line stem of the hint lists keeps its place in the TrueType
// instructions: the generator drops a stem whose reference is no anchored
// edge, with a line on standard error, while the export succeeds.
TEST(WrxBaseExport, TrueTypeExportsDropNoStem) {
  int judged = 0;
  for (const char* name : {"DejaVuSans.be", "DejaVuSans.zk", "LiberationSans-Regular.be", "LiberationSans-Regular.zk",
                           "LiberationSerif-Regular.be", "lmr10.be", "lmroman10-regular.zk", "Cantarell-Regular.be"}) {
    SCOPED_TRACE(name);
    if (converted(name).empty()) continue;
    const Export& tt = exported(name, 0);
    ASSERT_FALSE(tt.path.empty());
    EXPECT_EQ(tt.errors.find("absolute reference stem not found"), std::string::npos) << tail(tt.errors);
    ++judged;
  }
  if (judged == 0) GTEST_SKIP() << "none of the fonts is installed";
}

// The Type 1 hints of lmr10 against psautohint's on the same outlines made
// bare (tx -cff -n). The per-glyph comparison (matched, missing and extra
// stems) is kept in test-output/wrxbase-export/hints.txt; the alignment
// zones are lmr10's own.
std::vector<int> blue_values(const std::string& disassembly) {
  std::smatch m;
  std::vector<int> out;
  if (!std::regex_search(disassembly, m, std::regex("/BlueValues *\\[([-0-9 ]*)\\]"))) return out;
  std::istringstream in(m[1].str());
  for (int v; in >> v;) out.push_back(v);
  return out;
}

TEST(WrxBaseExport, Lmr10HintsAgainstPsautohint) {
  if (converted("lmr10.be").empty() || !fs::exists(kTx) || !fs::exists("/usr/bin/psautohint"))
    GTEST_SKIP() << "lmr10, tx or psautohint is not installed";
  const Export& t1 = exported("lmr10.be", 1);
  ASSERT_FALSE(t1.path.empty());
  const std::string work = kRoot + "psautohint/";
  fs::create_directories(work);
  const Verdict v = oracle({"hints", t1.path, kTx, work});
  std::ofstream(kRoot + "hints.txt") << v.text;
  std::cout << tail(v.text, 8);
  EXPECT_NE(v.text.find("total matched"), std::string::npos) << v.text;

  // The zones are the writer's rule applied to the font's alignment values
  // (O, o and zero, the VTM's heights): lmr10's figure zone 666 677 is the
  // one dropped, since the VTM FigureSize 666 is not below the top of zero
  // (666); lmr10's other zones are ours.
  const Verdict z = oracle({"blues", t1.path, kPfb, kRoot + "converted/lmr10.be/lmr10.vtm"});
  EXPECT_TRUE(z.ok) << z.text;
  EXPECT_NE(z.text.find("source zone 666 677 dropped\ndropped by the rule: figure zone: FigureSize 666 is not below "
                        "the top of zero 666"),
            std::string::npos)
      << z.text;
  // Every zone of ours is one of lmr10's, the baseline zone included.
  const orl::ChildRun ours = run({"/usr/bin/t1disasm", t1.path});
  const orl::ChildRun theirs = run({"/usr/bin/t1disasm", kPfb});
  const std::vector<int> a = blue_values(ours.out), b = blue_values(theirs.out);
  ASSERT_GE(a.size(), 4u);
  ASSERT_EQ(a.size() % 2, 0u);
  EXPECT_EQ(std::vector<int>(a.begin(), a.begin() + 2), std::vector<int>(b.begin(), b.begin() + 2));
  for (std::size_t i = 0; i < a.size(); i += 2) {
    bool found = false;
    for (std::size_t j = 0; j + 1 < b.size(); j += 2) found = found || (a[i] == b[j] && a[i + 1] == b[j + 1]);
    EXPECT_TRUE(found) << "zone " << a[i] << " " << a[i + 1];
  }
}

// The main stems of I, l, H, n and E (vertical, 60 to 110 units) that
// psautohint finds are among ours, within 2 units.
TEST(WrxBaseExport, Lmr10KeyGlyphMainStemsAgreeWithPsautohint) {
  if (converted("lmr10.be").empty() || !fs::exists(kTx) || !fs::exists("/usr/bin/psautohint"))
    GTEST_SKIP() << "lmr10, tx or psautohint is not installed";
  const Export& t1 = exported("lmr10.be", 1);
  ASSERT_FALSE(t1.path.empty());
  const Verdict v = oracle({"hints", t1.path, kTx, kRoot + "psautohint-main/", "main"});
  EXPECT_TRUE(v.ok) << tail(v.text, 40);
}

// Every stem of I, l, H, n and E against psautohint's, each difference
// named (the per-glyph counts and the key glyphs stem by stem go to
// test-output/wrxbase-export/hints-classified.txt):
// - a ghost: our zone ghost is a 20-unit stem at the zone edge (the ghost
//   stems of the hint collection are (B, G) and (Z - G, G) with G = 20, the
//   width the counter step takes as the ghost mark), psautohint's the -20 or
//   -21 form of the same edge;
// - a serif edge tied to a zone: where a serif meets a zone in a slanted
//   edge (l's top, 683 to 694), our ghost ties that edge to the zone;
//   psautohint pairs it with the serif's other line (31 units). A cupped
//   edge (lmr10's bottoms run y 0 -> 3 -> 0, its tops 683 -> 680 -> 683)
//   is paired with the serif's other line as psautohint does: the stem
//   runs from the cup's corners;
// - a replacement: a stem psautohint uses only in some of its hint sets, in
//   place of one that shares an edge with it or overlaps it (H's 192-unit
//   spans of stem and serif, n's 63-unit left stem at the arch and its
//   top-left serif 400 to 431 instead of the arch 419 to 442).
// Every other stem agrees within 2 units, but for two differences stated
// here: E's bar serif (x 423 to 448, y 221 to 486) has no vertical stem of
// ours; its left edge is only the vertical tangent ends of two curves, and
// the stem analysis gives it no pair. The foot of E's top-right barb (x 599
// to 624 at 455, both sides running up near upright from its two corners)
// is a vertical stem of ours, as the barbs of Liberation Serif's E are of
// psautohint's; psautohint leaves lmr10's alone.
TEST(WrxBaseExport, Lmr10KeyGlyphStemsAgreeWithPsautohint) {
  if (converted("lmr10.be").empty() || !fs::exists(kTx) || !fs::exists("/usr/bin/psautohint"))
    GTEST_SKIP() << "lmr10, tx or psautohint is not installed";
  const Export& t1 = exported("lmr10.be", 1);
  ASSERT_FALSE(t1.path.empty());
  const Verdict v = oracle({"hintclass", t1.path, kTx, kRoot + "psautohint-key/", "E:v:423:25",
                            "E:v:599:25"});
  std::ofstream(kRoot + "hints-classified.txt") << v.text;
  EXPECT_TRUE(v.ok) << v.text.substr(v.text.find("\nE:") + 1);
  std::cout << tail(v.text, 2);
  // The differences the hint collection's rules give, as named.
  for (const char* line : {"I:\n  psautohint h 0 31: matched\n  psautohint h 652 31: matched\n",
                           "H:\n  psautohint h 0 31: matched\n  psautohint h 340 31: matched\n"
                           "  psautohint h 652 31: matched\n",
                           "  psautohint h 652 42: slanted serif top tied to zone\n",
                           "  psautohint v 136 192: replacement of v 136 89\n"})
    EXPECT_NE(v.text.find(line), std::string::npos) << line << v.text.substr(v.text.find("\nE:") + 1);
}

// The hinted typeface that the Type 1 generator reads: every character's
// points as the stem analysis placed them (15000 units; x from the left
// side bearing on), as text: "char CODE N LSB", N lines "code x y", and
// "ends" with each contour's last index.
std::string dump_typeface(const std::string& zb, const std::string& out) {
  std::int32_t fn = 4, size = 0, st = 0;
  ZiFile* f = nullptr;
  zi_file(fn, f, zb.c_str(), size, st);
  if (st != 0 || f == nullptr) return "cannot open " + zb;
  std::ofstream o(out);
  std::uint32_t code = 0;
  ZiCharEntry e;
  std::vector<std::uint32_t> codes;
  if (zi_find_char(*f, 0, e) == 0) codes.push_back(0);
  while (zi_next_char(*f, code, e) == 0) codes.push_back(code);
  std::string why;
  for (std::uint32_t c : codes) {
    auto ch = zi_char_new(1, 1);
    std::uint32_t k = c;
    if (!ch || zi_char_access(1, *f, *ch, k) != 0) {
      why = "cannot read character " + std::to_string(c);
      break;
    }
    o << "char " << c << " " << ch->points.count << " " << ch->lsb << "\n";
    for (int i = 0; i < ch->points.count; ++i)
      o << ch->points.code[i] << " " << ch->points.x[i] << " " << ch->points.y[i] << "\n";
    o << "ends";
    for (int i = 0; i < ch->contours.count; ++i) o << " " << ch->contours.last[i];
    o << "\n";
  }
  fn = 6;
  zi_file(fn, f, "", size, st);
  return codes.empty() ? "no characters in " + zb : why;
}

// The Type 1 export writes the points where the stem analysis put them:
// lmr10 exported in this process with the real engines, the hinted
// typeface kept as the generator reads it, and every glyph of the PFB
// compared with its character there (scaled to 1000 units): each point
// within the rounding to whole units, and each exported point on the
// analysed outline. So every point the export moves away from lmr10's
// (by up to 6 units, test-output: analysis.txt) is moved by the analysis'
// fit of the stems to the font's widths, none by the writer.
TEST(WrxBaseExport, Lmr10Type1PointsAreTheAnalysisPositions) {
  const std::string source = converted("lmr10.be");
  if (source.empty()) GTEST_SKIP() << "lmr10 is not installed";
  const std::string dir = kRoot + "analysis/";
  fs::remove_all(dir);
  fs::create_directories(dir);
  orl::gui::test::InitApplication();
  PipelineEngines engines = PipelineEngines::Defaults();
  std::vector<std::string> kept;
  engines.t1gen = [real = engines.t1gen, &kept, dir](const PipelineEngines::Message& m) {
    // The generator runs in the work directory on the hinted typeface.
    for (const auto& f : fs::directory_iterator(fs::current_path()))
      if (f.path().extension() == ".zb") {
        fs::copy_file(f.path(), dir + f.path().filename().string(), fs::copy_options::overwrite_existing);
        kept.push_back(dir + f.path().filename().string());
      }
    real(m);
  };
  ConversionPipeline::Install(engines);
  const orl::MessageBoxHook old = orl::SetMessageBoxHook([](const orl::MessageBoxRequest&) { return IDCANCEL; });
  wrxbase::BatchRequest r;
  r.batch = r.export_mode = r.standard = r.skip_dialog = true;
  r.format = 1;
  r.to = dir;
  r.fonts = {source};
  {
    wrxbase::CWrxBaseTool tool(&r);
    tool.SetSettingsFileName("WRXBase-wrxbase-export-test.prf");
    tool.DoModal();
    EXPECT_EQ(tool.failed_files(), 0);
  }
  orl::SetMessageBoxHook(old);
  ConversionPipeline::Uninstall();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(fs::exists(dir + "lmr10.pfb"));
  ASSERT_EQ(dump_typeface(kept[0], dir + "analysed.txt"), "");
  const Verdict v = oracle({"analysis", dir + "lmr10.pfb", dir + "analysed.txt",
                            std::string(ORL_BINARY_DIR) + "/bin/glimret.cha", "15000", kPfb});
  std::ofstream(kRoot + "analysis.txt") << v.text;
  EXPECT_TRUE(v.ok) << tail(v.text, 30);
  std::cout << tail(v.text, 3);
}

// ---- font-wide values and names of the exports ----------------------------

const std::string kFontMaker = std::string(ORL_TEST_DIR) + "/test_fonts.py";

// A small source font made by tests/test_fonts.py (KIND ttf, otf or t1).
bool make_font(const std::string& kind, const std::string& out, std::vector<std::string> keys = {}) {
  keys.insert(keys.begin(), {kPython, kFontMaker, kind, out});
  const orl::ChildRun r = run(keys);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return r.exit_code == 0;
}

// The program on a fresh folder DIR: "--convert be" or "--export N" of the
// fonts, the listing returned.
std::string run_program(const std::vector<std::string>& mode, const std::string& dir,
                        const std::vector<std::string>& fonts, int* status = nullptr) {
  fs::create_directories(dir);
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), mode.begin(), mode.end());
  argv.insert(argv.end(), {"--to", dir, "--standard"});
  if (mode[0] == "--export") argv.push_back("--skip-dialog");
  argv.insert(argv.end(), fonts.begin(), fonts.end());
  const orl::ChildRun r = run(argv);
  if (status != nullptr) *status = r.exit_code;
  else EXPECT_EQ(r.exit_code, 0) << tail(r.out, 30) << r.err;
  return r.out + r.err;
}

// The /UniqueID of a PFB ("" without one).
std::string unique_id(const std::string& pfb) {
  const orl::ChildRun d = run({"/usr/bin/t1disasm", pfb});
  std::smatch m;
  return std::regex_search(d.out, m, std::regex("/UniqueID ([0-9]+) def")) ? m[1].str() : "";
}

// Two fonts exported as Type 1 in one run, and the first once more from a
// fresh conversion in a second run: three different unique identifiers (a
// PostScript job that uses two fonts of one id draws the second with the
// first one's cached glyphs).
TEST(WrxBaseFontValues, EveryType1ExportHasItsOwnUniqueId) {
  const std::string dir = kRoot + "unique-id/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("ttf", dir + "src/Probe.ttf"));
  ASSERT_TRUE(make_font("ttf", dir + "src/Quux.ttf",
                        {"family=Quux Sans", "full=Quux Sans Regular", "ps=QuuxSans-Regular"}));
  run_program({"--convert", "be"}, dir + "a/", {dir + "src/Probe.ttf", dir + "src/Quux.ttf"});
  run_program({"--convert", "be"}, dir + "b/", {dir + "src/Probe.ttf"});
  run_program({"--export", "1"}, dir + "a-out/", {dir + "a/Probe.be", dir + "a/Quux.be"});
  run_program({"--export", "1"}, dir + "b-out/", {dir + "b/Probe.be"});
  const std::string p1 = unique_id(dir + "a-out/Probe.pfb"), q1 = unique_id(dir + "a-out/Quux.pfb"),
                    p2 = unique_id(dir + "b-out/Probe.pfb");
  ASSERT_FALSE(p1.empty() || q1.empty() || p2.empty());
  EXPECT_NE(p1, q1) << "two fonts of one run";
  EXPECT_NE(p1, p2) << "one font in two runs";
  for (const std::string& id : {p1, q1, p2}) EXPECT_TRUE(id.size() == 7 && id[0] == '4') << id;
  // The VTM keeps the font's identifier for the next export.
  run_program({"--export", "1"}, dir + "a-again/", {dir + "a/Probe.be"});
  EXPECT_EQ(unique_id(dir + "a-again/Probe.pfb"), p1);
}

// What the export cannot read it keeps, and says so: a PAR file cut short
// is neither used nor rewritten with the defaults, and VTM lines longer
// than the record can hold (a 70000-byte Comment and Notice) are still in
// the VTM after the export has written it back.
TEST(WrxBaseFontValues, UnreadableParAndOverlongVtmLinesAreKeptAndListed) {
  const std::string dir = kRoot + "unreadable-info/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("ttf", dir + "src/Probe.ttf"));
  run_program({"--convert", "be"}, dir + "a/", {dir + "src/Probe.ttf"});
  run_program({"--export", "0"}, dir + "first/", {dir + "a/Probe.be"});
  const std::string par = dir + "a/Probe.par", vtm = dir + "a/Probe.vtm";
  std::string bytes = read_file(par);
  ASSERT_GT(bytes.size(), 60u);
  bytes.resize(bytes.size() / 2);
  std::ofstream(par, std::ios::binary | std::ios::trunc) << bytes;
  const std::string comment = "Comment " + std::string(70000, 'c'), notice = "Notice " + std::string(70000, 'y');
  std::string text = read_file(vtm);
  const std::size_t old = text.find("\nNotice ");
  ASSERT_NE(old, std::string::npos);
  text.erase(old + 1, text.find('\n', old + 1) - old);
  const std::size_t at = text.find("StartFontMetrics\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 17, comment + "\n" + notice + "\n");
  std::ofstream(vtm, std::ios::binary | std::ios::trunc) << text;

  const std::string listing = run_program({"--export", "0"}, dir + "second/", {dir + "a/Probe.be"});
  EXPECT_NE(listing.find("the parameter file \"" + par + "\" ends early or is damaged"), std::string::npos) << tail(listing, 40);
  EXPECT_NE(listing.find("the metrics file \"" + vtm + "\" has lines longer than the font information can hold"),
            std::string::npos) << tail(listing, 40);
  EXPECT_EQ(read_file(par), bytes) << "the PAR file is kept as it was";
  const std::string after = read_file(vtm);
  EXPECT_NE(after.find("\n" + comment + "\n"), std::string::npos) << "the long Comment line";
  EXPECT_NE(after.find("\n" + notice + "\n"), std::string::npos) << "the long Notice line";
  std::size_t notices = 0;
  for (std::size_t p = after.find("\nNotice "); p != std::string::npos; p = after.find("\nNotice ", p + 1)) ++notices;
  EXPECT_EQ(notices, 1u) << "no cut copy beside it";
  EXPECT_TRUE(fs::exists(dir + "second/Probe.ttf"));
}

// A PAR file of another version (its header text "... V 1.04") is kept as
// it is and listed, not rewritten with the defaults; a Copyright of 70000
// characters (the record holds the first 65528) does not fit the TrueType
// name table's 16-bit offsets twice: the export still succeeds, with the
// Copyright cut to whole characters on both platforms and a warning naming
// the field, and every other name whole.
TEST(WrxBaseFontValues, ParOfAnotherVersionIsKeptAndAnOverlongCopyrightIsCut) {
  const std::string dir = kRoot + "other-par/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("ttf", dir + "src/Probe.ttf"));
  run_program({"--convert", "be"}, dir + "a/", {dir + "src/Probe.ttf"});
  run_program({"--export", "0"}, dir + "first/", {dir + "a/Probe.be"});
  const std::string par = dir + "a/Probe.par", vtm = dir + "a/Probe.vtm";
  std::string bytes = read_file(par);
  const std::size_t version = bytes.find("File V 1.05");
  ASSERT_NE(version, std::string::npos);
  bytes.replace(version, 11, "File V 1.04");
  std::ofstream(par, std::ios::binary | std::ios::trunc) << bytes;
  std::string text = read_file(vtm);
  const std::size_t at = text.find("StartFontMetrics\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + 17, "Copyright " + std::string(70000, 'c') + "\n");
  std::ofstream(vtm, std::ios::binary | std::ios::trunc) << text;

  const std::string listing = run_program({"--export", "0"}, dir + "second/", {dir + "a/Probe.be"});
  EXPECT_NE(listing.find("the parameter file \"" + par + "\" is not one of this program's version"), std::string::npos)
      << tail(listing, 40);
  EXPECT_EQ(read_file(par), bytes) << "the PAR file is kept as it was";
  EXPECT_NE(listing.find("Warning: the Copyright text (name 0) of 65528 characters is cut to "), std::string::npos)
      << tail(listing, 40);
  const std::string ttf = dir + "second/Probe.ttf";
  ASSERT_TRUE(fs::exists(ttf));
  EXPECT_EQ(ots_verdict(ttf), "");
  static const char* const kScript =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "n = TTFont(sys.argv[1])['name']\n"
      "m, w = n.getName(0, 1, 0, 0).toUnicode(), n.getName(0, 3, 1, 0x409).toUnicode()\n"
      "print(len(m), len(w), m == w, set(w) == {'c'})\n"
      "print(n.getName(1, 3, 1, 0x409).toUnicode())\n";
  const orl::ChildRun r = run({kPython, "-c", kScript, ttf});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(r.out);
  std::size_t mac = 0, win = 0;
  std::string same, whole;
  in >> mac >> win >> same >> whole;
  EXPECT_GT(win, 10000u);
  EXPECT_EQ(mac, win);
  EXPECT_EQ(same + " " + whole, "True True");
  EXPECT_NE(r.out.find("\nProbe Sans\n"), std::string::npos) << r.out;
}

// A VTM Bodysize that is no body size (0, typed so, or -5 from a damaged
// file) rescales nothing: the export takes the values as they stand, in the
// font's own 1000 units, says so, writes them back unchanged (with the
// font's body size) and gives the PFB and the AFM the values of a sound VTM.
TEST(WrxBaseFontValues, BodysizeBelowOneRescalesNothingAndIsListed) {
  const std::string dir = kRoot + "bad-bodysize/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("t1", dir + "src/Probe.pfb"));
  run_program({"--convert", "be"}, dir + "c/", {dir + "src/Probe.pfb"});
  const std::string vtm = dir + "c/Probe.vtm";
  run_program({"--export", "1"}, dir + "sound/", {dir + "c/Probe.be"});
  const std::string sound = read_file(vtm);
  const std::string blues = run({"/usr/bin/t1disasm", dir + "sound/Probe.pfb"}).out;
  // The AFM's font-wide values (after its dated comment).
  auto afm_header = [](const std::string& afm) {
    const std::string text = read_file(afm);
    const std::size_t at = text.find("\nFontName ");
    return at == std::string::npos ? std::string() : text.substr(at, text.find("StartCharMetrics") - at);
  };
  const std::string header = afm_header(dir + "sound/Probe.afm");
  ASSERT_NE(header.find("\nCapHeight 1450\n"), std::string::npos) << header;
  ASSERT_NE(sound.find("\nBodysize 1000\n"), std::string::npos);
  ASSERT_NE(sound.find("\nFigureSize 667\n"), std::string::npos);
  for (const char* body : {"0", "-5"}) {
    SCOPED_TRACE(std::string("Bodysize ") + body);
    std::string text = sound;
    text.replace(text.find("\nBodysize 1000\n") + 10, 4, body);
    std::ofstream(vtm, std::ios::binary | std::ios::trunc) << text;
    const std::string out = dir + "bad" + body + "/";
    const std::string listing = run_program({"--export", "1"}, out, {dir + "c/Probe.be"});
    EXPECT_NE(listing.find("the metrics file \"" + vtm + "\" gives the body size " + body + ","), std::string::npos)
        << tail(listing, 40);
    EXPECT_EQ(read_file(vtm), sound) << "the values written back as they were";
    const std::string pfb = run({"/usr/bin/t1disasm", out + "Probe.pfb"}).out;
    EXPECT_EQ(blue_values(pfb), blue_values(blues));
    EXPECT_EQ(afm_header(out + "Probe.afm"), header);
  }
}

// ---- whole fonts: the exports' names and values against the source's ----

const std::string kValues = std::string(ORL_TEST_DIR) + "/values_oracle.py";

// A converted font exported in all four formats, each output judged by
// tests/values_oracle.py against the source: names 1, 2, 4, 6 (Type 1
// FontName, FamilyName, FullName), units per em, hhea and typo ascender,
// descender and line gap, win ascent and descent (covering every glyph),
// x-height, cap height, underline, strike-out, italic angle, fsSelection,
// and the AFM and PFM widths against the font's and the source's advances.
// The conversion writes the font and its VTM at 1000 units, the one
// rounding besides the output's own.
void judge_values(const std::string& name) {
  if (converted(name).empty()) GTEST_SKIP() << name << " is not installed";
  const std::vector<std::string> files = source_files(name);
  for (int format : {0, 1, 2, 3}) {
    SCOPED_TRACE("format " + std::to_string(format));
    const Export& e = exported(name, format);
    ASSERT_FALSE(e.path.empty());
    std::vector<std::string> args{kPython, kValues, files[0], e.path, "1000"};
    if (files.size() > 1) args.push_back(files[1]);
    const orl::ChildRun r = run(args);
    const std::string text = r.out + r.err;
    EXPECT_TRUE(r.exit_code == 0 && text.size() >= 3 && text.compare(text.size() - 3, 3, "ok\n") == 0) << text;
    std::cout << name << " format " << format << ": " << tail(text, 1);
  }
}

TEST(WrxBaseFontValues, DejaVuSansInAllFormats) { judge_values("DejaVuSans.be"); }
TEST(WrxBaseFontValues, LiberationSerifInAllFormats) { judge_values("LiberationSerif-Regular.be"); }
TEST(WrxBaseFontValues, CantarellInAllFormats) { judge_values("Cantarell-Regular.be"); }
TEST(WrxBaseFontValues, Lmr10InAllFormats) { judge_values("lmr10.be"); }

// Names 1, 4 and 6 of a TrueType or OpenType font, or the FamilyName,
// FullName and FontName of a PFB, one a line.
std::string font_names(const std::string& font) {
  static const char* const kScript =
      "import sys\n"
      "p = sys.argv[1]\n"
      "if p.endswith('.pfb'):\n"
      "    from fontTools.t1Lib import T1Font\n"
      "    t = T1Font(p); t.parse(); i = t.font['FontInfo']\n"
      "    print(i['FamilyName']); print(i['FullName']); print(t.font['FontName'])\n"
      "else:\n"
      "    from fontTools.ttLib import TTFont\n"
      "    n = TTFont(p)['name']\n"
      "    for i in (1, 4, 6): print(n.getName(i, 3, 1, 0x409).toUnicode())\n";
  const orl::ChildRun r = run({kPython, "-c", kScript, font});
  return r.exit_code == 0 ? r.out : r.err;
}

// Names as the source gave them, in every format: a Type 1 family of two
// words, an OpenType full name that is not family plus style, and a VTM
// FontName with blanks (no valid PostScript name: made valid from itself,
// never the work file's "wrxfont", in the PFB, the AFM and the PFM).
TEST(WrxBaseFontValues, NamesAreTheSourcesInEveryFormat) {
  const std::string dir = kRoot + "names/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("t1", dir + "src/XRoman.pfb", {"family=X Roman", "full=X Roman Regular", "ps=XRoman-Regular"}));
  ASSERT_TRUE(make_font("otf", dir + "src/Text12.otf",
                        {"family=Probe Text 12", "full=Probe Text 12 Regular", "ps=ProbeText12-Regular"}));
  run_program({"--convert", "be"}, dir + "c/", {dir + "src/XRoman.pfb", dir + "src/Text12.otf"});
  struct Case {
    const char* font;
    const char* names;  // name 1 / FamilyName, name 4 / FullName, name 6 / FontName
  };
  for (const Case& c : {Case{"XRoman", "X Roman\nX Roman Regular\nXRoman-Regular\n"},
                        Case{"Text12", "Probe Text 12\nProbe Text 12 Regular\nProbeText12-Regular\n"}})
    for (int format : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.font) + " format " + std::to_string(format));
      const std::string out = dir + c.font + "-" + std::to_string(format) + "/";
      run_program({"--export", std::to_string(format)}, out, {dir + "c/" + c.font + ".be"});
      EXPECT_EQ(font_names(out + c.font + (format == 0 ? ".ttf" : format == 1 ? ".pfb" : ".otf")), c.names);
    }

  // An invalid FontName in the VTM.
  const std::string vtm = dir + "c/Text12.vtm";
  std::string text = read_file(vtm);
  const std::size_t at = text.find("\nFontName ");
  ASSERT_NE(at, std::string::npos);
  text.replace(at + 1, text.find('\n', at + 1) - at - 1, "FontName Probe Text Bold");
  std::ofstream(vtm, std::ios::binary | std::ios::trunc) << text;
  run_program({"--export", "1"}, dir + "bad-name/", {dir + "c/Text12.be"});
  const std::string pfb = dir + "bad-name/Text12.pfb";
  EXPECT_EQ(font_names(pfb), "Probe Text 12\nProbe Text 12 Regular\nProbeTextBold\n");
  EXPECT_NE(read_file(dir + "bad-name/Text12.afm").find("\nFontName ProbeTextBold\n"), std::string::npos);
  const std::string pfm = read_file(dir + "bad-name/Text12.pfm");
  EXPECT_NE(pfm.find(std::string("ProbeTextBold") + '\0'), std::string::npos) << "the PFM's font name";
  EXPECT_EQ(pfm.find("wrxfont"), std::string::npos);
}

// Small fonts whose values tell the rules apart, judged as the whole fonts
// are: a 2048-unit TrueType font with an accented capital above its
// usWinAscent (1950 against 2200) and a line gap of 0 beside a typo gap of
// 400, and a 1000-unit OpenType-CFF font with an underline at -75 (50
// thick), a line gap of 30 and Windows metrics above its glyphs; both ask
// for their typo metrics (fsSelection's USE_TYPO_METRICS) and state their
// x-height and cap height.
TEST(WrxBaseFontValues, SmallFontsKeepTheirValuesAndWindowsMetricsCoverTheGlyphs) {
  const std::string dir = kRoot + "small-values/";
  fs::remove_all(dir);
  // Both with USE_TYPO_METRICS (0x80) beside REGULAR (0x40).
  ASSERT_TRUE(make_font("ttf", dir + "src/Tall.ttf",
                        {"family=Tall Sans", "full=Tall Sans", "ps=TallSans", "fsselection=0xC0"}));
  ASSERT_TRUE(make_font("otf", dir + "src/Under.otf",
                        {"family=Under Serif", "full=Under Serif Regular", "ps=UnderSerif-Regular", "upem=1000",
                         "ulpos=-75", "ulthick=50", "linegap=30", "ascender=950", "descender=-250", "typoasc=750",
                         "typodesc=-250", "typogap=200", "winasc=1150", "windesc=300", "xheight=500",
                         "capheight=700", "top=1100", "width=600", "strikepos=260", "strikesize=50",
                         "fsselection=0xC0"}));
  run_program({"--convert", "be"}, dir + "c/", {dir + "src/Tall.ttf", dir + "src/Under.otf"});
  for (int format : {0, 1, 2})
    for (const char* font : {"Tall", "Under"}) {
      SCOPED_TRACE(std::string(font) + " format " + std::to_string(format));
      const std::string out = dir + std::to_string(format) + "/";
      if (!fs::exists(out)) run_program({"--export", std::to_string(format)}, out, {dir + "c/Tall.be", dir + "c/Under.be"});
      const std::string source = dir + "src/" + font + (std::string(font) == "Tall" ? ".ttf" : ".otf");
      const orl::ChildRun r = run({kPython, kValues, source,
                                   out + font + (format == 0 ? ".ttf" : format == 1 ? ".pfb" : ".otf"), "1000"});
      const std::string text = r.out + r.err;
      EXPECT_TRUE(r.exit_code == 0 && text.size() >= 3 && text.compare(text.size() - 3, 3, "ok\n") == 0) << text;
    }
}

// The advances of a 2048-unit font through the 1000-unit conversion and
// the TrueType exports, read by fontTools: each within the two roundings
// (to 1000 units and to the output's), 1.52 units at 2048. The source's
// advances end in fractions of 0.83 to 0.99 at 1000 units, which a
// truncation anywhere on the way loses (1366 became 1364); x's 500.49 and
// p's 560.06 are kept by either.
TEST(WrxBaseFontValues, TrueTypeAdvancesOfA2048UnitFontAreTheSourcesRounded) {
  const std::string dir = kRoot + "advances/";
  fs::remove_all(dir);
  ASSERT_TRUE(make_font("ttf", dir + "src/Wide.ttf", {"advances=space:569,H:1366,O:1294,d:1196,x:1025"}));
  run_program({"--convert", "be"}, dir + "c/", {dir + "src/Wide.ttf"});
  static const char* const kScript =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "s, o = TTFont(sys.argv[1]), TTFont(sys.argv[2])\n"
      "k = o['head'].unitsPerEm / s['head'].unitsPerEm\n"
      "print(o['head'].unitsPerEm)\n"
      "for g in o.getGlyphOrder():\n"
      "    if g in s['hmtx'].metrics: print(g, s['hmtx'][g][0] * k, o['hmtx'][g][0])\n";
  for (int format : {0, 3}) {
    SCOPED_TRACE("format " + std::to_string(format));
    const std::string out = dir + std::to_string(format) + "/";
    run_program({"--export", std::to_string(format)}, out, {dir + "c/Wide.be"});
    const orl::ChildRun r = run({kPython, "-c", kScript, dir + "src/Wide.ttf", out + "Wide.ttf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    double upem = 0;
    lines >> upem;
    std::map<std::string, std::pair<double, double>> advances;  // scaled source, output
    std::string glyph;
    double want = 0, ours = 0;
    while (lines >> glyph >> want >> ours) advances[glyph] = {want, ours};
    for (const char* g : {"space", "H", "O", "d", "p", "x"}) {
      ASSERT_TRUE(advances.count(g)) << g << " is missing\n" << r.out;
      EXPECT_LE(std::abs(advances[g].second - advances[g].first), 0.5 + 0.5 * upem / 1000 + 1e-6)
          << g << ": ours " << advances[g].second << ", the source's " << advances[g].first;
    }
  }
}

}  // namespace
