// Whole runs of the generator on the lmr10 typefaces of the fixture, judged
// by t1utils, tx, fontTools and FreeType.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "platform/core/child_process.h"
#include "type1/files/pfb.h"
#include "type1/gen/tests/t1gen_fixture.h"

#ifdef ORL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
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
std::unique_ptr<Produced> produce(char kind, int fli, const std::string& extra_vtm = "",
                                  std::map<std::string, std::vector<std::pair<float, float>>>* zk = nullptr) {
  auto p = std::make_unique<Produced>();
  p->outlines = fixture_outlines();
  if (p->outlines.empty()) return nullptr;
  const std::string source = kind == 'b' ? "lmr10.zb" : "lmr10.zi";
  std::string why;
  const bool ok = kind == 'b' ? write_zb(p->dir.file(source), p->outlines)
                              : write_zi(p->dir.file(""), p->dir.file(source), p->outlines, &why, zk);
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

#ifdef ORL_HAVE_FREETYPE
// The unhinted outline of every glyph as polylines (curves in 16 steps),
// in font units.
using Polyline = std::vector<std::pair<double, double>>;
std::map<std::string, std::vector<Polyline>> freetype_paths(const std::string& file) {
  std::map<std::string, std::vector<Polyline>> out;
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return out;
  FT_Face face;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      char name[64] = {};
      FT_Get_Glyph_Name(face, static_cast<FT_UInt>(g), name, sizeof name);
      if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
      std::vector<Polyline>& paths = out[name];
      FT_Outline_Funcs f{};
      f.move_to = [](const FT_Vector* to, void* u) {
        auto* p = static_cast<std::vector<Polyline>*>(u);
        p->push_back({{static_cast<double>(to->x), static_cast<double>(to->y)}});
        return 0;
      };
      f.line_to = [](const FT_Vector* to, void* u) {
        static_cast<std::vector<Polyline>*>(u)->back().push_back({static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
      };
      f.conic_to = [](const FT_Vector*, const FT_Vector* to, void* u) {
        static_cast<std::vector<Polyline>*>(u)->back().push_back({static_cast<double>(to->x), static_cast<double>(to->y)});
        return 0;
      };
      f.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
        Polyline& l = static_cast<std::vector<Polyline>*>(u)->back();
        const auto [x0, y0] = l.back();
        for (int k = 1; k <= 16; ++k) {
          const double t = k / 16.0, s = 1 - t;
          l.push_back({s * s * s * x0 + 3 * s * s * t * c1->x + 3 * s * t * t * c2->x + t * t * t * to->x,
                       s * s * s * y0 + 3 * s * s * t * c1->y + 3 * s * t * t * c2->y + t * t * t * to->y});
        }
        return 0;
      };
      FT_Outline_Decompose(&face->glyph->outline, &f, &paths);
      for (Polyline& l : paths) l.push_back(l.front());  // closed
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return out;
}

double distance_to(const std::vector<Polyline>& paths, double x, double y) {
  double best = 1e9;
  for (const Polyline& l : paths)
    for (std::size_t k = 0; k + 1 < l.size(); ++k) {
      const auto [ax, ay] = l[k];
      const auto [bx, by] = l[k + 1];
      const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
      const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(ax + t * dx - x, ay + t * dy - y));
    }
  return best;
}
#endif

// Ghostscript draws every glyph of the PFB at 1000 points per em on a
// page of its bbox device; each page's box, less the origin (200, 300),
// must be the AFM's B values within 1 unit. Returns the glyphs that differ
// (or "gs failed"); the number of glyphs compared in *drawn.
std::vector<std::string> ghostscript_boxes(const std::string& dir, const std::string& pfb, const std::string& afm,
                                           int* drawn) {
  std::vector<std::string> bad;
  *drawn = 0;
  if (!have("/usr/bin/gs")) return bad;
  // The bbox device reports on the standard error output, and the names
  // go there too (-sstdout=%stderr), so that they stay in order.
  const std::string program = "(" + pfb + ") (r) file .loadfont /LMRoman10-Regular findfont /F exch def "
                              "F /CharStrings get { pop dup == flush "
                              "F 1000 scalefont setfont 200 300 moveto glyphshow showpage } forall";
  const std::string log = dir + "/gs.txt";
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return {"gs log"};
  const int saved = ::dup(2);
  ::dup2(fd, 2);
  std::string ignored;
  const bool ran = run_capture({"/usr/bin/gs", "-q", "-dNOSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                "-sstdout=%stderr", "-c", program},
                               &ignored);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(fd);
  std::ifstream gs_log(log);
  const std::string out((std::istreambuf_iterator<char>(gs_log)), {});
  if (!ran) return {"gs failed: " + out};
  std::map<std::string, std::array<double, 4>> afm_box;
  std::ifstream in(afm);
  std::string line;
  std::regex re("N ([^ ]+) ; B (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) (-?[0-9]+) ;");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, re))
      afm_box[m[1]] = {std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
  std::istringstream s(out);
  std::string name;
  while (std::getline(s, line)) {
    if (!line.empty() && line[0] == '/') name = line.substr(1);
    double b[4];
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) != 4) continue;
    if (!afm_box.count(name)) continue;
    const auto& a = afm_box[name];
    if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0) continue;  // nothing drawn
    ++*drawn;
    const double got[4] = {b[0] - 200, b[1] - 300, b[2] - 200, b[3] - 300};
    for (int k = 0; k < 4; ++k)
      if (std::fabs(got[k] - a[k]) > 1.0) {
        bad.push_back(name);
        break;
      }
  }
  return bad;
}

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
  // Every glyph of the font, .notdef too, is in the AFM.
  EXPECT_EQ(bounds, "checked " + std::to_string(p->outlines.size() + 1) + "\n");

  int drawn = 0;
  EXPECT_EQ(ghostscript_boxes(p->dir.file(""), p->pfb(), p->dir.file("lmr10.afm"), &drawn), std::vector<std::string>{});
  if (have("/usr/bin/gs")) EXPECT_EQ(drawn, static_cast<int>(p->outlines.size()) - 1);  // all but space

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

// Clear-text fields holding "eexec" (set in the VTM file) and a layout row
// for a glyph the typeface lacks: the job reports success only for a PFB
// that FreeType, t1utils and tx read with the texts whole, and the Encoding
// names only glyphs of the font.
TEST(T1GenRun, EexecInTextsAndAnEncodingOfTheGlyphsWritten) {
  auto p = produce('b', 0, "Copyright eexec not required\nFullName LM eexec Roman\nComment currentfile eexec\n");
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  std::string layout = layout_text(p->outlines);
  layout.insert(layout.find("Endtable"), "9998;;;189;perthousand;189\n9997;;;160;uni00A0;160\n");
  write_text(p->dir.file("t1.cha"), layout);
  run_t1gen(p->dir.file(""), "job.bef", "t1.cha");
  EXPECT_EQ(count_of("successful completion\n"), 1);
  ASSERT_TRUE(fs::exists(p->pfb()));
  std::string why;
  EXPECT_EQ(check_pfb(p->pfb(), &why), 0) << why;
  const std::string d = disassemble(p->pfb());
  EXPECT_NE(d.find("/Copyright (Copyright eexec not required) readonly def\n"), std::string::npos) << d.substr(0, 900);
  EXPECT_NE(d.find("/FullName (LM eexec Roman) readonly def\n"), std::string::npos);
  EXPECT_NE(d.find("% currentfile eexec\n"), std::string::npos);
  if (have(kTx)) {
    const orl::ChildRun tx = orl::run_child({kTx, "-dump", "-0", p->pfb()});
    EXPECT_TRUE(tx.ok()) << tx.err;
    EXPECT_NE(tx.out.find("FullName            \"LM eexec Roman\""), std::string::npos) << tx.out.substr(0, 800);
  }
  // Every code of the Encoding names a glyph of CharStrings.
  EXPECT_EQ(d.find("StandardEncoding"), std::string::npos) << "the typeface lacks most standard glyphs";
  const std::regex put("dup (\\d+) /([^ ]+) put");
  int encoded = 0;
  for (auto it = std::sregex_iterator(d.begin(), d.end(), put); it != std::sregex_iterator(); ++it, ++encoded)
    EXPECT_NE(d.find("\n/" + (*it)[2].str() + " {"), std::string::npos) << (*it)[2].str() << " is no glyph";
  EXPECT_EQ(encoded, static_cast<int>(p->outlines.size()));
  EXPECT_EQ(d.find("perthousand"), std::string::npos);
  EXPECT_EQ(d.find("uni00A0"), std::string::npos);
}

// The stems of every glyph as fontTools reads them from a font ("H"/"V",
// edge, width), by glyph name.
using StemSet = std::set<std::tuple<char, int, int>>;
std::map<std::string, StemSet> font_stems(const std::string& font, const std::string& out) {
  std::string ignored;
  EXPECT_TRUE(run_capture({"/usr/bin/python3", T1_ORACLE, "glyphs", font, out}, &ignored));
  std::map<std::string, StemSet> stems;
  std::ifstream in(out);
  std::string line, name;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "G") s >> name;
    int e = 0, w = 0;
    if ((tag == "H" || tag == "V") && (s >> e >> w)) stems[name].insert({tag[0], e, w});
  }
  return stems;
}

bool has_stem(const StemSet& set, char kind, int edge, int width) {
  for (const auto& [k, e, w] : set)
    if (k == kind && std::abs(e - edge) <= 1 && std::abs(w - width) <= 1) return true;
  return false;
}

// The kerning pairs of "lmr10.af" (lmr10's AFM) among the fixture's glyphs
// reach the AFM, rounded, and FreeType reads them back from it.
TEST(T1GenRun, KerningPairsReachTheAfm) {
  auto p = produce('b', 0);
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  std::set<std::string> names;
  for (const Outline& o : p->outlines) names.insert(o.name);
  auto kpx = [](const std::string& path) {
    std::map<std::pair<std::string, std::string>, double> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string tag, l, r;
      double v = 0;
      if ((s >> tag >> l >> r >> v) && tag == "KPX") out[{l, r}] = v;
    }
    return out;
  };
  const auto theirs = kpx(p->dir.file("lmr10.af")), ours = kpx(p->dir.file("lmr10.afm"));
  int shared = 0;
  for (const auto& [pair, v] : theirs) {
    if (!names.count(pair.first) || !names.count(pair.second)) continue;
    ++shared;
    ASSERT_TRUE(ours.count(pair)) << pair.first << " " << pair.second;
    EXPECT_EQ(ours.at(pair), std::round(v)) << pair.first << " " << pair.second;
  }
  EXPECT_GT(shared, 20);
  EXPECT_EQ(static_cast<int>(ours.size()), shared);
#ifdef ORL_HAVE_FREETYPE
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, p->pfb().c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Attach_File(face, p->dir.file("lmr10.afm").c_str()), 0);
  for (const auto& [pair, v] : ours) {
    const FT_UInt l = FT_Get_Name_Index(face, pair.first.c_str()), r = FT_Get_Name_Index(face, pair.second.c_str());
    FT_Vector k{};
    ASSERT_EQ(FT_Get_Kerning(face, l, r, FT_KERNING_UNSCALED, &k), 0);
    EXPECT_EQ(k.x, static_cast<FT_Pos>(v)) << pair.first << " " << pair.second;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
#endif
}

// Hints of the ZB typeface: every stem the fixture hinted is declared at
// lmr10's place (within 1 unit), every other stem is a ghost of an
// alignment zone (20 units) or, in a direction the fixture left
// unhinted, the glyph's extent (A's width); glyphs with several hint sets replace them
// through Subr 4, which tx shows as new hints; composites call their part
// Subrs, numbered from 5.
TEST(T1GenRun, ZbHintsAreLmr10sStems) {
  auto p = produce('b', 0);
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  const auto stems = font_stems(p->pfb(), p->dir.file("ours.txt"));
  int replaced = 0;
  const std::string d = disassemble(p->pfb());
  std::string tx_dump;
  if (have(kTx)) EXPECT_TRUE(run_capture({kTx, "-dump", "-6", p->pfb()}, &tx_dump));
  for (const Outline& o : p->outlines) {
    bool composite = false;
    for (const CompositeSpec& c : composite_specs()) composite |= o.name == c.name;
    if (composite || o.codes.empty()) continue;
    const StemSet& ours = stems.count(o.name) ? stems.at(o.name) : StemSet{};
    StemSet hinted;
    for (bool vertical : {false, true}) {
      for (orl::type1::StemHint s : vertical ? o.v : o.h) {
        const auto& c = vertical ? o.x : o.y;
        if (point_on(o.codes, c, s.edge, 0.5f) < 0 || point_on(o.codes, c, s.edge + s.width, 0.5f) < 0) continue;
        hinted.insert({vertical ? 'V' : 'H', s.edge, s.width});
        EXPECT_TRUE(has_stem(ours, vertical ? 'V' : 'H', s.edge, s.width)) << o.name << " " << s.edge << " " << s.width;
      }
    }
    // The extent of the outline in a direction the fixture left unhinted.
    auto extent_of = [&](char k) {
      const auto& c = k == 'V' ? o.x : o.y;
      float lo = 1e9f, hi = -1e9f;
      for (std::size_t i = 0; i < o.codes.size(); ++i)
        if (o.codes[i] != 14) lo = std::min(lo, c[i]), hi = std::max(hi, c[i]);
      return std::pair{lo, hi};
    };
    auto unhinted = [&](char k) {
      return std::none_of(hinted.begin(), hinted.end(), [&](const auto& s) { return std::get<0>(s) == k; });
    };
    for (const auto& [k, e, w] : ours) {
      if (has_stem(hinted, k, e, w)) continue;
      const auto [lo, hi] = extent_of(k);
      const bool extent = unhinted(k) && std::fabs(e - lo) <= 1 && std::fabs(e + w - hi) <= 1;
      EXPECT_TRUE((k == 'H' && (w == 20 || w == 21)) || extent)
          << o.name << " extra stem " << k << " " << e << " " << w;
    }
    // Hint replacement: "4 callsubr" in the charstring, new hints in tx.
    const std::string prog = glyph_program(d, o.name);
    int calls = 0;
    for (std::size_t at = 0; (at = prog.find("\t4 callsubr", at)) != std::string::npos; ++at) ++calls;
    if (calls > 0) {
      ++replaced;
      if (have(kTx)) {
        const std::size_t at = tx_dump.find("{" + o.name + ",");
        ASSERT_NE(at, std::string::npos) << o.name;
        const std::string g = tx_dump.substr(at, tx_dump.find("endchar", at) - at);
        int news = 0;
        for (std::size_t k = 0; (k = g.find("newhints", k)) != std::string::npos; ++k) ++news;
        EXPECT_EQ(news, calls) << o.name;
      }
    }
  }
  EXPECT_GT(replaced, 5);  // B, a, b, d, five, g, ... have several hint sets

  // Composites: hsbw, a move and a part Subr each, endchar.
  std::set<int> part_subrs;
  for (const CompositeSpec& c : composite_specs()) {
    const std::string prog = glyph_program(d, c.name);
    std::smatch m;
    const std::regex re("\\t([0-9-]+) ([0-9-]+) hsbw\\n\\t[0-9-]+ [0-9-]+ rmoveto\\n\\t([0-9]+) callsubr\\n"
                        "\\t[0-9-]+ [0-9-]+ rmoveto\\n\\t([0-9]+) callsubr\\n\\tendchar\\n\\t$");
    ASSERT_TRUE(std::regex_search(prog, m, re)) << c.name << prog;
    part_subrs.insert(std::stoi(m[3]));
    part_subrs.insert(std::stoi(m[4]));
  }
  // o, dieresis, e, acute, O, dieresis again (at another place than in
  // odieresis): six parts, Subrs 5 to 10.
  EXPECT_EQ(part_subrs, (std::set<int>{5, 6, 7, 8, 9, 10}));
  // A glyph an earlier composite used as a part at its own place calls
  // that part's Subr; the accents, used only elsewhere, are charstrings of
  // their own.
  for (auto [name, subr] : {std::pair{"o", 5}, {"e", 7}, {"O", 9}}) {
    const std::string prog = glyph_program(d, name);
    EXPECT_NE(prog.find("\t" + std::to_string(subr) + " callsubr\n"), std::string::npos) << name << prog;
  }
  for (const char* name : {"dieresis", "acute"}) {
    const std::string prog = glyph_program(d, name);
    EXPECT_EQ(prog.find("callsubr"), std::string::npos) << name << prog;
  }
}

// The stems of every glyph in a "tx -dump -6" listing (Subrs followed,
// vertical edges absolute), by glyph name, in the "H"/"V" edge, width form
// of font_stems.
std::map<std::string, StemSet> tx_stems(const std::string& dump) {
  std::map<std::string, StemSet> stems;
  std::istringstream in(dump);
  std::string line, name;
  const std::regex glyph("^glyph\\[[0-9]+\\] \\{([^,]+),"), stem("^ +(-?[0-9.]+) (-?[0-9.]+) ([hv])stem$");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, glyph)) name = m[1];
    else if (std::regex_match(line, m, stem)) {
      const int a = static_cast<int>(std::lround(std::stod(m[1]))), b = static_cast<int>(std::lround(std::stod(m[2])));
      stems[name].insert({m[3] == "h" ? 'H' : 'V', std::min(a, b), std::abs(b - a)});
    }
  }
  return stems;
}

// The stems of a composite, with its Subrs followed, are the stems of its
// two parts written as characters of their own, each moved to where the
// part sits in the composite (within 1 unit): the accents' stems follow
// them to the composite's place. Judged by fontTools and by tx, for the
// ZB typeface and for the ZI one (curve-converted at 15000 units, counter
// mode on).
TEST(T1GenRun, CompositeStemsSitOnTheirParts) {
  for (const char kind : {'b', 'i'}) {
    SCOPED_TRACE(kind);
    auto p = produce(kind, kind == 'i' ? 3 : 0);
    if (!p) GTEST_SKIP() << "no lmr10 dump";
    EXPECT_EQ(std::count(p->messages.begin(), p->messages.end(), "successful completion\n"), 1);
    std::vector<std::pair<std::string, std::map<std::string, StemSet>>> judges = {
        {"fontTools", font_stems(p->pfb(), p->dir.file("stems.txt"))}};
    if (have(kTx)) {
      std::string dump;
      EXPECT_TRUE(run_capture({kTx, "-dump", "-6", p->pfb()}, &dump));
      judges.emplace_back("tx", tx_stems(dump));
    }
    for (const auto& [judge, stems] : judges) {
      SCOPED_TRACE(judge);
      int moved = 0;
      for (const CompositeSpec& c : composite_specs()) {
        auto of = [&](const char* name) { return stems.count(name) ? stems.at(name) : StemSet{}; };
        StemSet want = of(c.base);
        const StemSet accent = of(c.accent), got = of(c.name);
        for (const auto& [k, e, w] : accent) want.insert({k, e + (k == 'V' ? c.dx : c.dy), w});
        for (const auto& [k, e, w] : want)
          EXPECT_TRUE(has_stem(got, k, e, w)) << c.name << " lacks " << k << " " << e << " " << w;
        for (const auto& [k, e, w] : got)
          EXPECT_TRUE(has_stem(want, k, e, w)) << c.name << " has " << k << " " << e << " " << w;
        // The accent's own stems (at its own place) are not where the
        // composite needs them.
        for (const auto& [k, e, w] : accent) moved += !has_stem(got, k, e, w);
      }
      if (kind == 'b') EXPECT_GT(moved, 0);  // the ZI fixture's accents hold no stem that moves
    }
  }
}

// Counter hints: fli 3 puts the counter groups of m and E into OtherSubrs
// 12 and 13 (LanguageGroup 1), for ZB input from the characters' counter
// lists; FreeType and tx accept the font.
TEST(T1GenRun, ZbCounterModeWritesOtherSubrs12And13) {
  auto p = produce('b', 3);
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  EXPECT_EQ(std::count(p->messages.begin(), p->messages.end(), "successful completion\n"), 1);
  const std::string d = disassemble(p->pfb());
  EXPECT_NE(d.find("/LanguageGroup 1 def"), std::string::npos);
  for (const char* name : {"m", "E"}) {
    const std::string prog = glyph_program(d, name);
    EXPECT_TRUE(prog.find(" 13 callothersubr") != std::string::npos ||
                prog.find(" 12 callothersubr") != std::string::npos)
        << name << prog;
  }
  if (have(kTx)) {
    std::string dump;
    EXPECT_TRUE(run_capture({kTx, "-dump", "-6", p->pfb()}, &dump));
  }
#ifdef ORL_HAVE_FREETYPE
  int failures = 0;
  freetype_glyphs(p->pfb(), failures);
  EXPECT_EQ(failures, 0);
#endif
}

// The ZI typeface (ZK outlines, curve-converted): every on-curve point of
// lmr10 lies within the curve tolerance (70 of 15000 units, under 5 units
// at 1000) of an on-curve point of the font, FreeType and tx read every
// glyph, and counter mode puts OtherSubrs 12 and 13 into m and E.
TEST(T1GenRun, ZiTypefaceKeepsItsOutlines) {
  std::map<std::string, std::vector<std::pair<float, float>>> zk;
  auto p = produce('i', 3, "", &zk);
  if (!p) GTEST_SKIP() << "no lmr10 dump";
  EXPECT_EQ(std::count(p->messages.begin(), p->messages.end(), "successful completion\n"), 1);
  const std::string d = disassemble(p->pfb());
  write_text(p->dir.file("d.txt"), d);
  std::string ignored, d2;
  ASSERT_TRUE(run_capture({"/usr/bin/t1asm", "-b", p->dir.file("d.txt"), p->dir.file("re.pfb")}, &ignored));
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", p->dir.file("re.pfb")}, &d2));
  EXPECT_EQ(d, d2);
  for (const char* name : {"m", "E"}) {
    const std::string prog = glyph_program(d, name);
    EXPECT_TRUE(prog.find(" 13 callothersubr") != std::string::npos) << name << prog;
  }
  if (have(kTx)) {
    std::string dump;
    EXPECT_TRUE(run_capture({kTx, "-dump", "-6", p->pfb()}, &dump));
  }
  std::string bounds;
  ASSERT_TRUE(run_capture({"/usr/bin/python3", T1GEN_ORACLE, "bounds", p->pfb(), p->dir.file("lmr10.afm")}, &bounds));
  // Every glyph of the font, .notdef too, is in the AFM.
  EXPECT_EQ(bounds, "checked " + std::to_string(p->outlines.size() + 1) + "\n");
  int drawn = 0;
  EXPECT_EQ(ghostscript_boxes(p->dir.file(""), p->pfb(), p->dir.file("lmr10.afm"), &drawn), std::vector<std::string>{});
  if (have("/usr/bin/gs")) EXPECT_EQ(drawn, static_cast<int>(p->outlines.size()) - 1);  // all but space
#ifdef ORL_HAVE_FREETYPE
  int failures = 0;
  const auto ft = freetype_glyphs(p->pfb(), failures);
  EXPECT_EQ(failures, 0);
  const auto paths = freetype_paths(p->pfb());
  // 70 units of the 15000 grid, and the rounding to whole units.
  const double tolerance = 70.0 / 15.0 + 1.0;
  for (const Outline& o : p->outlines) {
    ASSERT_TRUE(ft.count(o.name) && paths.count(o.name)) << o.name;
    EXPECT_EQ(ft.at(o.name).advance, o.advance) << o.name;
    double worst = 0;
    for (auto [x, y] : zk[o.name]) worst = std::max(worst, distance_to(paths.at(o.name), x, y));
    EXPECT_LE(worst, tolerance) << o.name;
  }
#endif
}

}  // namespace
