// Whole runs of the generator on the lmr10 typefaces of the fixture, judged
// by t1utils, tx, fontTools and FreeType.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "type1/gen/tests/t1gen_fixture.h"

#ifdef ORL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#endif

namespace {

using namespace t1gentest;
using orl::test::run_capture;
namespace fs = std::filesystem;

const char* const kTx = "/usr/libexec/afdko/tx";

bool have(const char* path) { return fs::exists(path); }

struct Produced {
  orl::test::ScratchDir dir;
  std::vector<Outline> outlines;
  std::vector<std::string> messages;
  std::string terminal;
  std::string pfb() const { return dir.file("lmr10.pfb"); }
};

// Writes the fixture typeface ('b' ZB, 'i' ZI) with its VTM file, layout
// and job file, and runs the generator on it.
std::unique_ptr<Produced> produce(char kind, int fli, const std::string& extra_vtm = "") {
  auto p = std::make_unique<Produced>();
  p->outlines = fixture_outlines();
  if (p->outlines.empty()) return nullptr;
  const std::string source = kind == 'b' ? "lmr10.zb" : "lmr10.zi";
  std::string why;
  const bool ok = kind == 'b' ? write_zb(p->dir.file(source), p->outlines)
                              : write_zi(p->dir.file(""), p->dir.file(source), p->outlines, &why);
  EXPECT_TRUE(ok) << why;
  if (!ok) return nullptr;
  std::string vtm = vtm_text();
  vtm.insert(vtm.find("EndFontMetrics"), extra_vtm);
  write_text(p->dir.file("lmr10.vtm"), vtm);
  write_text(p->dir.file("t1.cha"), layout_text(p->outlines));
  fs::copy_file("/usr/share/texmf/fonts/afm/public/lm/lmr10.afm", p->dir.file("lmr10.af"));
  write_text(p->dir.file("job.bef"), job_text(source, "lmr10.af", "lmr10.t1", fli));
  run_t1gen(p->dir.file(""), "job.bef", "t1.cha", &p->terminal);
  p->messages = messages();
  return p;
}

std::string disassemble(const std::string& pfb) {
  std::string d;
  EXPECT_TRUE(run_capture({"/usr/bin/t1disasm", pfb}, &d));
  return d;
}

// The charstring of one glyph in a t1disasm listing ("/name {" up to "}ND").
std::string glyph_program(const std::string& d, const std::string& name) {
  const std::size_t at = d.find("\n/" + name + " {");
  if (at == std::string::npos) return {};
  return d.substr(at, d.find("}ND", at) - at);
}

#ifdef ORL_HAVE_FREETYPE
struct FtGlyph {
  std::vector<std::pair<int, int>> points;
  int advance = 0;
};
// Every glyph of a font, unhinted in font units, by name; also loads each
// glyph hinted at 10 pt, 300 dpi, and counts the failures.
std::map<std::string, FtGlyph> freetype_glyphs(const std::string& file, int& failures) {
  std::map<std::string, FtGlyph> out;
  FT_Library lib;
  failures = 0;
  if (FT_Init_FreeType(&lib) != 0) return out;
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    failures = 1000;
    FT_Done_FreeType(lib);
    return out;
  }
  FT_Set_Char_Size(face, 0, 10 * 64, 300, 300);
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    char name[64] = {};
    FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name);
    failures += FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT) != 0;
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
      ++failures;
      continue;
    }
    FtGlyph& o = out[name];
    const FT_Outline& ol = face->glyph->outline;
    for (int i = 0; i < ol.n_points; ++i) o.points.emplace_back(ol.points[i].x, ol.points[i].y);
    o.advance = static_cast<int>(face->glyph->metrics.horiAdvance);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}
#endif

// The points of an outline without the closing copies, sorted.
std::vector<std::pair<int, int>> sorted_points(const Outline& o) {
  std::vector<std::pair<int, int>> pts;
  for (std::size_t k = 0; k < o.codes.size(); ++k) {
    const bool closing = k + 1 == o.codes.size() || o.codes[k + 1] == 12;
    if (closing) continue;
    pts.emplace_back(static_cast<int>(std::lround(o.x[k])), static_cast<int>(std::lround(o.y[k])));
  }
  std::sort(pts.begin(), pts.end());
  return pts;
}

// Every point of `want` has a point of `got` within `tol` in x and y, and
// the counts agree.
int unmatched(std::vector<std::pair<int, int>> want, std::vector<std::pair<int, int>> got, int tol) {
  if (want.size() != got.size()) return static_cast<int>(std::max(want.size(), got.size()));
  std::sort(got.begin(), got.end());
  int missing = 0;
  std::vector<bool> used(got.size());
  for (auto [x, y] : want) {
    bool found = false;
    for (std::size_t k = 0; k < got.size() && !found; ++k) {
      if (used[k] || std::abs(got[k].first - x) > tol || std::abs(got[k].second - y) > tol) continue;
      used[k] = found = true;
    }
    missing += !found;
  }
  return missing;
}

std::map<std::string, int> afm_widths(const std::string& afm) {
  std::map<std::string, int> w;
  std::ifstream in(afm);
  std::string line;
  std::regex re("^C -?[0-9]+ ; WX (-?[0-9]+) ; N ([^ ]+) ;");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, re)) w[m[2]] = std::stoi(m[1]);
  return w;
}

// The ZB typeface becomes a font that t1utils, tx, fontTools and FreeType
// read as lmr10: the same points (within 1 unit), the same widths, the AFM
// boxes of the drawn glyphs, the standard Subrs 0 to 4.
TEST(T1GenRun, ZbTypefaceBecomesLmr10) {
  auto p = produce('b', 0);
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  EXPECT_EQ(std::count(p->messages.begin(), p->messages.end(), "successful completion\n"), 1);
  for (const char* f : {"lmr10.t1", "lmr10.pfb", "lmr10.pfm", "lmr10.afm"}) EXPECT_TRUE(fs::exists(p->dir.file(f))) << f;

  // t1disasm and t1asm round trip; the standard Subrs as the format has them.
  const std::string d = disassemble(p->pfb());
  write_text(p->dir.file("d.txt"), d);
  std::string ignored, d2;
  ASSERT_TRUE(run_capture({"/usr/bin/t1asm", "-b", p->dir.file("d.txt"), p->dir.file("re.pfb")}, &ignored));
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", p->dir.file("re.pfb")}, &d2));
  EXPECT_EQ(d, d2);
  EXPECT_NE(d.find("dup 0 {\n\t3 0 callothersubr\n\tpop\n\tpop\n\tsetcurrentpoint\n\treturn\n\t}NP\n"
                   "dup 1 {\n\t0 1 callothersubr\n\treturn\n\t}NP\n"
                   "dup 2 {\n\t0 2 callothersubr\n\treturn\n\t}NP\n"
                   "dup 3 {\n\treturn\n\t}NP\n"
                   "dup 4 {\n\t3 1 3 callothersubr\n\tpop\n\tcallsubr\n\treturn\n\t}NP\n"),
            std::string::npos);

  // tx parses it strictly.
  if (have(kTx)) {
    std::string dump;
    EXPECT_TRUE(run_capture({kTx, "-dump", "-6", p->pfb()}, &dump));
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '{') - 1, static_cast<long>(p->outlines.size()) + 1);
  }
  // fontTools: the drawn boxes are the AFM's.
  std::string bounds;
  ASSERT_TRUE(run_capture({"/usr/bin/python3", T1GEN_ORACLE, "bounds", p->pfb(), p->dir.file("lmr10.afm")}, &bounds));
  EXPECT_EQ(bounds, ".notdef missing-in-afm\nchecked " + std::to_string(p->outlines.size()) + "\n");

  const auto widths = afm_widths(p->dir.file("lmr10.afm"));
  for (const Outline& o : p->outlines) EXPECT_EQ(widths.count(o.name) ? widths.at(o.name) : -1, o.advance) << o.name;
#ifdef ORL_HAVE_FREETYPE
  for (const std::string file : {p->dir.file("lmr10.t1"), p->pfb()}) {
    int failures = 0;
    const auto ft = freetype_glyphs(file, failures);
    EXPECT_EQ(failures, 0) << file;
    EXPECT_EQ(ft.size(), p->outlines.size() + 1);
    for (const Outline& o : p->outlines) {
      ASSERT_TRUE(ft.count(o.name)) << o.name;
      EXPECT_EQ(ft.at(o.name).advance, o.advance) << o.name;
      EXPECT_EQ(unmatched(sorted_points(o), ft.at(o.name).points, 1), 0) << o.name;
    }
  }
#endif
}

}  // namespace
