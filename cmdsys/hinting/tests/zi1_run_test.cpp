// zi1 end to end on real fonts, with the pipeline's command and group files:
// the ZI target read back through the ZI file layer, the stems of its hints
// against the Type 1 font's own stem hints and against the outlines, the
// hint parameter and stem statistics files against the font's standard
// stems.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "cmdsys/hinting/tests/hint_run.h"
#include "cmdsys/tests/real/type1_hints.h"
#include "cmdsys/typeface.h"

namespace orl::cmdsys {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Whether a stem entry of the kinds has its two points on the edges a and b
// (font units of the glyph, x shifted by x0) within tol.
bool stem_on_edges(const ZiChar& c, bool vertical, double a, double b, double x0, double tol) {
  auto at = [&](int p) { return vertical ? c.points.x[p] + x0 : c.points.y[p]; };
  for (int kind : vertical ? std::vector<int>{RELVERTLINE, RELVERTCURVE} : std::vector<int>{RELHORIZLINE, RELHORCURVE})
    for (int i = 0; i < (*c.hints)[kind - 1].count; ++i) {
      const auto e = hint_entry(c, kind, i);
      if (e[0] < 0 || e[1] < 0 || e[0] >= c.points.count || e[1] >= c.points.count) continue;
      const double p = at(e[0]), q = at(e[1]);
      if ((std::fabs(p - a) <= tol && std::fabs(q - b) <= tol) || (std::fabs(p - b) <= tol && std::fabs(q - a) <= tol))
        return true;
    }
  return false;
}

std::string zi_text(const ZiChar& c) {
  std::ostringstream s;
  s << c.contours.count << " " << c.points.count << ":";
  for (int k = 0; k < kZiHintKinds; ++k) {
    const ZiHintList& l = (*c.hints)[k];
    if (l.count == 0) continue;
    s << " k" << k + 1 << "[";
    for (int i = 0; i < l.count * l.entry_size / 2; ++i) s << l.entries[i] << ",";
    s << "]";
  }
  return s.str();
}

// The characters of a record font through the record-file layer.
std::map<int, orl::rws::Character> record_characters(const std::string& path) {
  std::map<int, orl::rws::Character> out;
  orl::rws::RecordFont f(44, 1000000);
  if (f.open(path, true) != 0) return out;
  int n = -1;
  for (;;) {
    orl::rws::Character c;
    if (f.zk("NEXT", &n, c) != 0) break;
    out[n] = c;
  }
  return out;
}

class Zi1Run : public CmdsysTest {
 protected:
  // The font copied into the run's folder as wrxfont.zk (or .be), the group
  // files and the pipeline's command file beside it.
  bool prepare(const char* font, int limit, bool zk = true) {
    std::string why;
    const std::string made = made_font(font, limit, zk, why);
    if (made.empty()) {
      ADD_FAILURE() << why;
      return false;
    }
    glyphs_ = numbered_glyphs(font, limit);
    source_ = std::string("wrxfont") + (zk ? ".zk" : ".be");
    fs::copy_file(made, dir_ / source_, fs::copy_options::overwrite_existing);
    write_group_files(dir_);
    write_file(dir_ / "wrxfont.bef", hint_command_file(source_, true, true));
    return true;
  }
  RunResult run(const std::string& command_file = "wrxfont.bef") {
    terminal_capture(&out_);
    return run_program(false, (dir_ / command_file).string());
  }
  const NumberedGlyph* glyph(const std::string& name) {
    for (const auto& g : glyphs_)
      if (g.name == name) return &g;
    return nullptr;
  }
  // Every character of the ZK source is in the ZI target with its contours
  // and at least its points.
  void expect_every_character(ZiReader& z, int& hinted) {
    const auto source = record_characters((dir_ / source_).string());
    ASSERT_FALSE(source.empty());
    hinted = 0;
    for (const auto& [code, ch] : source) {
      auto c = z.read(static_cast<std::uint32_t>(code));
      ASSERT_TRUE(c) << "character " << code << " missing";
      EXPECT_EQ(c->contours.count, orl::rws::directory_contours(ch.dir.data())) << code;
      EXPECT_GE(c->points.count, ch.size()) << code;
      hinted += zi_char_has_hints(*c);
      zi_char_free(*c);
    }
  }
  std::vector<NumberedGlyph> glyphs_;
  std::string source_;
};

TEST_F(Zi1Run, LatinModernEveryGlyphIsHintedOnItsType1Stems) {
  const std::vector<std::string> names = {"H", "I", "l", "n", "o", "E", "T"};
  const auto hints = type1_hints(names);
  if (hints.size() < names.size()) GTEST_SKIP() << "lmodern or fontTools not available";
  if (!prepare("lmr10", 100000)) return;
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ZI Processing")) << read_file(dir_ / "ZI Processing");
  EXPECT_EQ(r.target, "./wrxfont.zi");
  // Each job reports the key character in its first two texts; then every
  // iteration names the character the one before handled.
  ASSERT_GE(r.callbacks.size(), 4u);
  EXPECT_EQ(r.callbacks[0], "character 101 converted to ZI-Format.");
  EXPECT_EQ(r.callbacks[1], "character 101 converted to ZI-Format.");
  size_t second_job = 0;
  for (size_t k = 3; k + 1 < r.callbacks.size() && !second_job; ++k)
    if (r.callbacks[k] == r.callbacks[0] && r.callbacks[k - 1] != r.callbacks[0]) second_job = k;
  ASSERT_NE(second_job, 0u);
  EXPECT_EQ(r.callbacks[second_job + 1], r.callbacks[0]);
  for (const auto& t : r.callbacks) EXPECT_EQ(t.find("could not"), std::string::npos) << t;
  // One standard-output line per hinted character.
  EXPECT_NE(out_.find("wrxfont.zk  char 108   converted to   wrxfont.zi  char 108"), std::string::npos);

  ZiReader z((dir_ / "wrxfont.zi").string());
  ASSERT_TRUE(z.ok());
  int hinted = 0;
  expect_every_character(z, hinted);
  EXPECT_GT(hinted, 700);
  const double step = 15000.0 / 2048;
  // The stem edges of the Type 1 hints that the passes find with the
  // pipeline's values (the serif tips of E and the mixed top bar of T are
  // not among them).
  const std::set<std::string> not_found = {"E v 423", "E v 599", "E v 627", "T h 646"};
  const std::set<std::string> bars = {"E h 0", "E h 338", "E h 649", "H h 340"};
  int checked = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const NumberedGlyph* g = glyph(name);
    ASSERT_TRUE(g);
    auto c = z.read(static_cast<std::uint32_t>(g->code));
    ASSERT_TRUE(c);
    const double x0 = *std::min_element(g->x.begin(), g->x.end()) * 15.0;
    for (const Type1Hint& h : hints.at(name)) {
      const std::string key = name + " " + h.dir + " " + std::to_string(int(h.a));
      if (not_found.count(key) || (h.dir == 'h' && !bars.count(key))) continue;
      const double tol = (name == "o" ? 2.0 : 1.0) * 15.0 + step;
      bool placed = stem_on_edges(*c, h.dir == 'v', h.a * 15, h.b * 15, x0, tol);
      if (!placed && h.dir == 'h') {
        // Bars on a zone: a zone entry on each edge.
        int zoned = 0;
        for (double v : {h.a, h.b})
          for (int kind : {RELLINEFOGL, RELCURVFOGL}) {
            bool hit = false;
            for (int i = 0; i < (*c->hints)[kind - 1].count && !hit; ++i)
              hit = std::fabs(c->points.y[hint_entry(*c, kind, i)[0]] - v * 15) <= tol;
            if (hit) {
              ++zoned;
              break;
            }
          }
        placed = zoned == 2;
      }
      EXPECT_TRUE(placed) << key << " " << h.b;
      ++checked;
    }
    zi_char_free(*c);
  }
  EXPECT_GE(checked, 12);
}

// The standard stems of lmr10's Private dictionary (fontTools).
struct StandardStems {
  double stdvw = 0, stdhw = 0;
  std::vector<double> snap_v, snap_h;
};
StandardStems lmr10_standard_stems() {
  StandardStems s;
  std::string text;
  const std::string code =
      "from fontTools.t1Lib import T1Font\n"
      "f=T1Font('" + std::string(kLmr10Type1) + "'); f.parse(); p=f.font['Private']\n"
      "print(p['StdVW'][0], p['StdHW'][0]); print(*p['StemSnapV']); print(*p['StemSnapH'])\n";
  if (access(kLmr10Type1, R_OK) != 0 || !stems::test::program_output({kDebianPython, "-c", code}, text)) return s;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  std::istringstream(line) >> s.stdvw >> s.stdhw;
  for (auto* v : {&s.snap_v, &s.snap_h}) {
    std::getline(in, line);
    std::istringstream l(line);
    for (double d; l >> d;) v->push_back(d);
  }
  return s;
}

// The numbers of one command of a command file ("xsm", "txs", ...).
std::vector<double> command_values(const std::string& text, const std::string& cmd) {
  std::vector<double> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, cmd.size(), cmd) != 0) continue;
    std::string rest = line.substr(cmd.size());
    std::replace(rest.begin(), rest.end(), ',', ' ');
    std::istringstream l(rest);
    for (double d; l >> d;) out.push_back(d);
  }
  return out;
}

TEST_F(Zi1Run, TheMeasuredChannelsHoldTheFontsStandardStems) {
  const StandardStems ss = lmr10_standard_stems();
  if (ss.stdvw == 0) GTEST_SKIP() << "lmodern or fontTools not available";
  if (!prepare("lmr10", 100000)) return;
  ASSERT_EQ(run().result, 0);
  const std::string pa = read_file(dir_ / "all.pa");
  ASSERT_EQ(pa.substr(0, 6), "l\ntvx\n") << pa;
  // The first (strongest) straight channels hold StdVW and StdHW at 15000
  // units within their tolerance (hundreds of units).
  const auto xsm = command_values(pa, "xsm"), txs = command_values(pa, "txs");
  const auto ysm = command_values(pa, "ysm"), tys = command_values(pa, "tys");
  ASSERT_FALSE(xsm.empty());
  ASSERT_FALSE(ysm.empty());
  auto holds = [](const std::vector<double>& c, const std::vector<double>& t, double v) {
    for (size_t k = 0; k < std::min<size_t>(c.size(), 3); ++k)
      if (std::fabs(c[k] * 100 - v * 15) <= t[k] * 100) return true;
    return false;
  };
  EXPECT_TRUE(holds(xsm, txs, ss.stdvw)) << pa;
  EXPECT_TRUE(holds(ysm, tys, ss.stdhw)) << pa;
  // The statistics file's standard stems, times the grid step, lie within
  // the least channel tolerance of a StemSnap value.
  const std::string st = read_file(dir_ / "wrxfont.st");
  ASSERT_EQ(st.substr(0, 5), "stdhw") << st;
  const double step = 15000.0 / 2048;
  const double stdhw = command_values(st, "stdhw").at(0), stdvw = command_values(st, "stdvw").at(0);
  auto near_snap = [&](double pixels, const std::vector<double>& snap, const std::vector<double>& tol) {
    const double least = *std::min_element(tol.begin(), tol.end()) * 100;
    for (double s : snap)
      if (std::fabs(pixels * step - s * 15) <= least) return true;
    return false;
  };
  EXPECT_TRUE(near_snap(stdvw, ss.snap_v, txs)) << st;
  EXPECT_TRUE(near_snap(stdhw, ss.snap_h, tys)) << st;
  // The second job read all.pa as its group stem data: its hinted
  // characters carry FORT pairs of those channels.
  ZiReader z((dir_ / "wrxfont.zi").string());
  ASSERT_TRUE(z.ok());
  ASSERT_TRUE(z.file().pairs);
  const ZiValuePairs& fort = z.file().pairs->fort;
  std::set<int> widths;
  for (int k = 0; k < fort.count; ++k) widths.insert(fort.first[k]);
  EXPECT_TRUE(widths.count(static_cast<int>(std::lround(xsm[0] * 100)))) << "xsm " << xsm[0];
}

TEST_F(Zi1Run, DejaVuSansVerticalStemsAsTheOutlineHasThem) {
  if (!prepare("DejaVuSans", 1200)) return;
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ZI Processing")) << read_file(dir_ / "ZI Processing");
  ZiReader z((dir_ / "wrxfont.zi").string());
  ASSERT_TRUE(z.ok());
  int hinted = 0;
  expect_every_character(z, hinted);
  EXPECT_GT(hinted, 900);
  const double scale = 15000.0 / 2048, step = scale;
  for (const char* name : {"l", "I", "H", "n"}) {
    SCOPED_TRACE(name);
    const NumberedGlyph* g = glyph(name);
    ASSERT_TRUE(g);
    // The vertical stems of the outline: the x of its long vertical lines
    // (fontTools' points), paired left to right.
    const float top = *std::max_element(g->y.begin(), g->y.end());
    std::set<float> xs;
    for (size_t k = 0; k + 1 < g->x.size(); ++k)
      if (g->kinds[k + 1] != 12 && g->x[k] == g->x[k + 1] && std::fabs(g->y[k] - g->y[k + 1]) > 0.3f * top)
        xs.insert(g->x[k]);
    std::vector<float> v(xs.begin(), xs.end());
    ASSERT_GE(v.size(), 2u);
    auto c = z.read(static_cast<std::uint32_t>(g->code));
    ASSERT_TRUE(c);
    const double x0 = *std::min_element(g->x.begin(), g->x.end()) * scale;
    for (size_t k = 0; k + 1 < v.size(); k += 2)
      EXPECT_TRUE(stem_on_edges(*c, true, v[k] * scale, v[k + 1] * scale, x0, step + scale))
          << v[k] << " " << v[k + 1];
    zi_char_free(*c);
  }
}

// The flat edges of the letters and figures that lie on the baseline, the
// x-height or the cap height (on-curve ends, longer than the least line
// length of the command file) each have a y entry of their character at
// their height: a sans-serif stem's foot and top are tied to the height even
// where no second edge makes them a stem.
TEST_F(Zi1Run, DejaVuSansFlatEdgesOnTheHeightsAreHinted) {
  if (!prepare("DejaVuSans", 400)) return;
  ASSERT_EQ(run().result, 0);
  ZiReader z((dir_ / "wrxfont.zi").string());
  ASSERT_TRUE(z.ok());
  const std::set<float> heights = {0.0f, float(z.file().fohd.ascent), float(z.file().fohd.second_height)};
  ASSERT_EQ(heights.size(), 3u);
  const std::set<std::string> figures = {"zero", "one", "two", "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
  int edges = 0, glyphs = 0, line_entries = 0;
  std::vector<std::string> bare;
  for (const NumberedGlyph& g : glyphs_) {
    const bool letter = g.name.size() == 1 && std::isalpha(static_cast<unsigned char>(g.name[0]));
    if (!letter && !figures.count(g.name)) continue;
    auto c = z.read(static_cast<std::uint32_t>(g.code));
    ASSERT_TRUE(c) << g.name;
    ++glyphs;
    line_entries += (*c->hints)[RELLINEFOGL - 1].count;
    std::set<float> named;
    for (int kind : {ABSHORIZLINE, RELLINEFOGL, RELHORIZLINE, HORCURVEXTR, RELCURVFOGL, RELHORCURVE, HORPEAK,
                     HORIZSERIF})
      for (int i = 0; i < (*c->hints)[kind - 1].count; ++i)
        for (int w : {0, 1}) {
          const auto e = hint_entry(*c, kind, i);
          if (w == 1 && !(kind == RELHORIZLINE || kind == RELHORCURVE || kind == HORIZSERIF)) continue;
          if (e[w] >= 0 && e[w] < c->points.count) named.insert(c->points.y[e[w]]);
        }
    std::set<float> reported;
    for (int k = 0, first = 0; k < c->contours.count; first = c->contours.last[k++] + 1)
      for (int p = first; p < c->contours.last[k]; ++p) {
        const float y = c->points.y[p];
        if (c->points.code[p] == 14 || c->points.code[p + 1] == 14 || c->points.y[p + 1] != y || !heights.count(y) ||
            std::fabs(c->points.x[p + 1] - c->points.x[p]) <= 500)
          continue;
        ++edges;
        if (!named.count(y) && reported.insert(y).second) bare.push_back(g.name + " at " + std::to_string(int(y)));
      }
    zi_char_free(*c);
  }
  EXPECT_EQ(glyphs, 62);
  EXPECT_GT(edges, 100);
  EXPECT_TRUE(bare.empty()) << ::testing::PrintToString(bare);
  // Before the lone edges were tied, these glyphs had 16 such entries.
  EXPECT_GT(line_entries, 60);
}

// A ZI typeface of the same glyphs written through rwbzi from the ZK font.
std::string zi_copy_of(const std::string& zk, const std::string& zi) {
  std::int32_t fn = 2, size = 300000, st = 0;
  ZiFile* f = nullptr;
  zi_file(fn, f, zi.c_str(), size, st);
  if (st != 0 || !f) return "create " + std::to_string(st);
  orl::rws::RecordFont src(44, 1000000);
  if (int s = src.open(zk, true)) return "open " + std::to_string(s);
  copy_header_to_zi(src.header(), f);
  for (int n = -1;;) {
    orl::rws::Character c;
    if (src.zk("NEXT", &n, c) != 0) break;
    std::uint32_t code = static_cast<std::uint32_t>(n);
    c.dir.resize(15600);
    rwbzi("write", 5, f, code, c.header.data(), c.dir.data(), 15600, c.codes.data(), c.x.data(), c.y.data(),
          static_cast<std::int32_t>(c.codes.size()), st);
    if (st != 0) return "write " + std::to_string(st);
  }
  fn = 3;
  zi_file(fn, f, zi.c_str(), size, st);
  if (st != 0) return "save " + std::to_string(st);
  fn = 6;
  zi_file(fn, f, zi.c_str(), size, st);
  return "";
}

std::string one_job(const std::string& typ, int ppa, const std::string& chs, const std::string& extra = "") {
  return "arc 9999,9999,9999\ntyp " + typ + "\nppa " + std::to_string(ppa) + "\nchs " + chs +
         "\nsgr 4\npgr 2048,2048\npto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\n" + extra + "run\nend\n";
}

TEST_F(Zi1Run, FunctionsOnAZiSourceHintInPlaceMeasureAndRewrite) {
  if (!prepare("lmr10", 100000)) return;
  // The group stem data (all.pa) of the pipeline's first job, then the
  // hints the ZK source gets with function 24.
  ASSERT_EQ(run().result, 0);
  const std::string all_pa = read_file(dir_ / "all.pa");
  fs::remove(dir_ / "wrxfont.zi");
  write_file(dir_ / "zk24.bef", one_job("wrxfont.zk,groups.da,wrxfont.zi", 24, "3"));
  ASSERT_EQ(run("zk24.bef").result, 0);
  std::map<std::uint32_t, std::string> from_zk;
  {
    ZiReader z((dir_ / "wrxfont.zi").string());
    ASSERT_TRUE(z.ok());
    for (const char* n : {"H", "I", "l", "n", "o", "E", "T", "m"}) {
      const std::uint32_t code = static_cast<std::uint32_t>(glyph(n)->code);
      auto c = z.read(code);
      ASSERT_TRUE(c);
      from_zk[code] = zi_text(*c);
      zi_char_free(*c);
    }
  }
  fs::remove(dir_ / "wrxfont.zi");
  ASSERT_EQ(zi_copy_of((dir_ / source_).string(), (dir_ / "font.zi").string()), "");

  // 11: every group's .pa, the ZI file untouched.
  const std::string before = read_file(dir_ / "font.zi");
  write_file(dir_ / "zi11.bef", one_job("font.zi,groups.da,", 11, "1,3"));
  ASSERT_EQ(run("zi11.bef").result, 0) << out_;
  EXPECT_EQ(read_file(dir_ / "measure.pa").substr(0, 6), "l\ntvx\n");
  EXPECT_EQ(read_file(dir_ / "all.pa").substr(0, 6), "l\ntvx\n");
  EXPECT_FALSE(fs::exists(dir_ / "font.st"));
  EXPECT_EQ(read_file(dir_ / "font.zi"), before);

  // 24 with typeface 3 defaulting to the source: hinted in place through
  // one open file (a second object saved over it would lose the hints).
  write_file(dir_ / "all.pa", all_pa);
  write_file(dir_ / "zi24.bef", one_job("font.zi,groups.da,", 24, "3"));
  const RunResult r = run("zi24.bef");
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.target, "./font.zi");
  EXPECT_FALSE(fs::exists(dir_ / "ZI Processing"));
  {
    ZiReader z((dir_ / "font.zi").string());
    ASSERT_TRUE(z.ok());
    for (const auto& [code, text] : from_zk) {
      auto c = z.read(code);
      ASSERT_TRUE(c);
      EXPECT_EQ(zi_text(*c), text) << "character " << code;
      zi_char_free(*c);
    }
  }

  // 21: the outlines prepared for the grid into a ZK typeface 3.
  write_file(dir_ / "zk21.bef", one_job("wrxfont.zk,groups.da,rewrite", 21, "3"));
  ASSERT_EQ(run("zk21.bef").result, 0) << out_;
  const auto rewritten = record_characters((dir_ / "rewrite.zk").string());
  const auto source = record_characters((dir_ / source_).string());
  EXPECT_EQ(rewritten.size(), source.size());
  for (const auto& [code, c] : rewritten) {
    if (c.x.empty()) continue;
    EXPECT_EQ(c.header[orl::rws::kSlotXMin], 0.0f) << code;
    EXPECT_GE(*std::min_element(c.x.begin(), c.x.end()), 0.0f) << code;
    for (size_t k = 0; k < c.x.size(); ++k) {
      EXPECT_EQ(c.x[k], std::round(c.x[k])) << code;
      EXPECT_EQ(c.y[k], std::round(c.y[k])) << code;
    }
  }
}

TEST_F(Zi1Run, TheType1ExportsCommandFile) {
  // The Type 1 export: 1000 on the pgr lines, ppa 24 in the second block.
  if (!prepare("lmr10", 100000)) return;
  write_file(dir_ / "wrxfont.bef", hint_command_file(source_, true, false, true));
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ZI Processing")) << read_file(dir_ / "ZI Processing");
  ZiReader z((dir_ / "wrxfont.zi").string());
  ASSERT_TRUE(z.ok());
  int hinted = 0;
  expect_every_character(z, hinted);
  EXPECT_GT(hinted, 700);
  // The stem pixels of the statistics file at 1000 pixels per em.
  const std::string st = read_file(dir_ / "wrxfont.st");
  const double stdvw = command_values(st, "stdvw").at(0);
  EXPECT_NEAR(stdvw * 15, 69 * 15, 100) << st;
}

TEST_F(Zi1Run, TheScalRecordGetsTheJobsResolution) {
  if (!prepare("lmr10", 100000)) return;
  ASSERT_EQ(run().result, 0);  // the group stem data for 25 and 26
  struct Case {
    int ppa;
    int x, y;
  } cases[] = {{25, 2048, 2048}, {26, 15000, 15000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppa);
    fs::remove(dir_ / "wrxfont.zi");
    write_file(dir_ / "job.bef", one_job("wrxfont.zk,groups.da,wrxfont.zi", c.ppa, "3"));
    ASSERT_EQ(run("job.bef").result, 0);
    ZiReader z((dir_ / "wrxfont.zi").string());
    ASSERT_TRUE(z.ok());
    const ZiRecord& scal = z.file().rec[ZI_SCAL];
    ASSERT_GE(scal.data.size(), 8u);
    EXPECT_EQ(z.file().ld16(scal.data.data() + 4), c.x);
    EXPECT_EQ(z.file().ld16(scal.data.data() + 6), c.y);
    // The heights of the header on the y grid.
    const double g = 15000.0 / c.y;
    for (int v : {z.file().fohd.ascent, z.file().fohd.second_height, z.file().fohd.descent})
      EXPECT_EQ(v, std::lround(std::lround(v / g) * g)) << v;
  }
}

}  // namespace
}  // namespace orl::cmdsys
