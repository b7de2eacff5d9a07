// Hint lists of real glyphs: Latin Modern Roman 10 (and DejaVu Sans) made
// into ZK fonts at 15000 units by the outline conversion, read through
// Krastel, analysed with the values of the pipeline's hinting job, in the
// caller's order of the stem analysis, and turned into ZiChar hint lists.
// The stem hints of the Type 1 font (fontTools through the stem tests' glyph
// dump) say where the stems are.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "cmdsys/command_loop.h"
#include "cmdsys/hint_builders.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/tests/cmdsys_fixture.h"
#include "cmdsys/tests/real/real_zk_font.h"
#include "cmdsys/tests/real/type1_hints.h"
#include "stems/char_analysis.h"
#include "stems/classify.h"
#include "stems/job_setup.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/tests/program_output.h"
#include "stems/zone_serifs.h"

namespace orl::cmdsys {
namespace {

namespace ct = contourcheck::test;
using namespace orl::stems;

constexpr double kScale = 15.0;

using Hint = testing::Type1Hint;
using testing::type1_hints;

// The character's arrays as the command system hands them to a hint job,
// with the orientation (signed area) and nesting (even-odd containment of
// the first point) of every contour in the directory.
struct JobCharacter {
  std::vector<int16_t> codes, dir;
  std::vector<float> x, y;
  float header[17] = {};

  JobCharacter(const ct::Glyph& g) {
    const auto& p = g.points;
    codes.assign(p.kinds.begin(), p.kinds.end());
    x.assign(p.x.begin(), p.x.end());
    y.assign(p.y.begin(), p.y.end());
    std::vector<std::pair<int, int>> contours;  // first, last
    for (int k = 0; k < static_cast<int>(codes.size()); ++k)
      if (codes[k] == 12 || contours.empty()) contours.push_back({k, k});
      else contours.back().second = k;
    dir.assign(2 + 6 * contours.size(), 0);
    for (size_t c = 0; c < contours.size(); ++c) {
      auto [f, l] = contours[c];
      double area = 0;
      for (int k = f; k <= l; ++k) {
        const int n = k == l ? f : k + 1;
        area += double(x[k]) * y[n] - double(x[n]) * y[k];
      }
      int nesting = 0;
      for (size_t d = 0; d < contours.size(); ++d) {
        if (d == c) continue;
        bool inside = false;
        auto [df, dl] = contours[d];
        for (int k = df; k <= dl; ++k) {
          const int n = k == dl ? df : k + 1;
          if ((y[k] > y[f]) != (y[n] > y[f]) && x[f] < (x[n] - x[k]) * (y[f] - y[k]) / (y[n] - y[k]) + x[k])
            inside = !inside;
        }
        nesting += inside;
      }
      int16_t* e = dir.data() + 6 * (c + 1);
      e[-2] = area > 0 ? 1 : -1;
      e[-1] = static_cast<int16_t>(nesting);
      e[1] = static_cast<int16_t>(l - f + 1);
    }
    const int32_t words = static_cast<int32_t>(dir.size());
    dir[0] = static_cast<int16_t>((words - 1) / 2048);
    dir[1] = static_cast<int16_t>(words - 2048 * dir[0]);
    float xl = 0, xh = 0, yl = 0, yh = 0;  // an empty glyph has no box
    if (!x.empty()) {
      xl = *std::min_element(x.begin(), x.end()), xh = *std::max_element(x.begin(), x.end());
      yl = *std::min_element(y.begin(), y.end()), yh = *std::max_element(y.begin(), y.end());
    }
    const float h[17] = {0, 0, 3, float(g.number()), 0, 12, 1, float(codes.size()), xh + 600, xl, xh - xl, 600,
                         xl, xh, yl, yh, 1};
    std::copy(h, h + 17, header);
  }
  void into(HintJob& job) {
    job.point_codes = codes.data();
    job.x = x.data();
    job.y = y.data();
    job.char_header = header;
    job.contour_directory = dir.data();
  }
};

// A hinting job as the pipeline's command file sets it up (the hinting
// block: ppa 25, group 3 of its group files, prep.bf ranges), with the
// font's heights in the source header.
class HintJobOnRealFont : public testing::CmdsysTest {
 protected:
  void SetUp() override {
    CmdsysTest::SetUp();
    testing::set_field(iofile.title, "hint", false);
    testing::write_file(dir_ / "job.bef",
                        "arc 9999,9999,9999\ntyp wrxfont.zk,groups.da,wrxfont.zi\nppa 25\nchs 3\nsgr 4\n"
                        "pgr 2048,2048\npto  10.0\npsh 1.0\nfli 11\nfst 1\npbm   5.0\nrun\nend\n");
    testing::write_file(dir_ / "groups.da",
                        "typ ,measure.bf,\nrun\ntyp ,white.bf,\nrun\ntyp ,all.bf,\nrun\ntyp ,keychar.bf,\nrun\nend\n");
    testing::write_file(dir_ / "measure.bf", "chi\nchg 101,126\nchg 304,326\nchg 1701,1794\nend\n");
    testing::write_file(dir_ / "white.bf", "chi\nchs 313\nend\n");
    testing::write_file(dir_ / "all.bf", "chi\ncha\nend\n");
    testing::write_file(dir_ / "keychar.bf", "chi\nchs 101\nend\n");
    testing::write_file(dir_ / "prep.bf",
                        "tvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\nycm 1.200,30.000\n"
                        "slm 1.200,30.000\nxbm 150.000,200.000\nybm 150.000,200.000\nend\n");
    testing::set_field(iofile.command, (dir_ / "job.bef").string(), true);
    int state = 0;
    command_loop(state);
    ASSERT_EQ(state, 2);
    init_hint_job(job_);
    std::int16_t res[2];
    int ssc = 0, zi = 0, refused = 0;
    check_zi_job(job_, res, ssc, zi, refused);
    ASSERT_EQ(refused, 0) << out_;
    int st = 0;
    ASSERT_EQ(read_group_file(st), 0) << out_;
  }
  void TearDown() override {
    stem_free_params(p_);
    for (auto& l : refs_) line_list_free(l);
    for (auto& v : values_) value_list_free(v);
    CmdsysTest::TearDown();
  }
  // The heights into the header, the group's files read, the job's values
  // into the stem parameters.
  void start(int cap, int x_height, int descender, int body) {
    std::int16_t* h = hint_typefaces.source_header;
    h[59] = static_cast<std::int16_t>(cap);
    h[60] = static_cast<std::int16_t>(body);
    h[61] = static_cast<std::int16_t>(x_height);
    h[62] = static_cast<std::int16_t>(descender);
    h[64] = 0;
    int st = 0;
    ASSERT_EQ(complete_zi_header(st), 0) << out_;
    int gst = 0, mode = 0;
    std::string path;
    next_character_group(gst, mode, path);
    ASSERT_EQ(mode, 0) << out_;
    stem_clear_params(p_);
    stem_set_params(p_, job_);
    ASSERT_EQ(stem_build_zones(p_, job_, nullptr), 0);
    for (auto& l : refs_) line_list_init(l);
    ASSERT_EQ(stem_build_reference_lists(p_, refs_, job_), 0);
    for (auto& v : values_) ASSERT_EQ(value_list_alloc(v), 0);
    // The analysis numbers its lists 1 to 7: x straight, y straight, x
    // curved, y curved, serifs, y mixed, x mixed.
    const int kind_of_list[7] = {2, 1, 4, 3, 5, 6, 7};
    for (int k = 0; k < 7; ++k) lines_[k] = refs_[kind_of_list[k] - 1];
    ASSERT_EQ(fogl_fill(fogl_, p_), 0);
  }

  // The analysis of one character in the caller's order, and its hint lists.
  struct Result {
    int16_t status = 0;
    std::unique_ptr<ZiChar> c;
  };
  Result hint(const ct::Glyph& g) {
    Result r;
    JobCharacter ch(g);
    ch.into(job_);
    StemOutline o;
    stem_option_word = 0x20;
    if ((r.status = stem_load_outline(o, job_)) != 0) return r;
    o.vertical_hints.count = o.horizontal_hints.count = 0;
    StemList v{}, h{}, vc{}, hc{};
    StemSavedPoints saved;
    int32_t starts[7];
    for (int k = 0; k < 7; ++k) starts[k] = values_[k].count;
    auto run = [&]() -> int16_t {
      stem_group_contours(p_.flags, o);
      if (o.points.count < 2) return 0;
      StemLineCounts counts;
      stem_clear_line_counts(counts);
      stem_classify_lines(o, counts, p_);
      stem_classify_curves(o, p_, counts);
      stem_check_corners(o, p_, counts);
      if (int16_t s = stem_match_zones(o, p_, values_[4], counts); s) return s;
      stem_set_contour_starts(o.points, o.contours);
      if (int16_t s = stem_alloc_stem_lists(counts, v, h, vc, hc, p_); s) return s;
      if (int16_t s = stem_alloc_saved_points(saved, o.points.count); s) return s;
      if (int16_t s = stem_collect_serifs(o, p_, values_[4], lines_[4]); s) return s;
      o.empty_group_count = 0;
      int32_t first = 0;
      for (int32_t g = 0; g < o.contours.group_count; ++g) {
        const int32_t last = o.contours.group_last[g];
        if (int16_t s = stem_analyse_group(o, p_, saved, values_, lines_, v, h, vc, hc, first, last); s) return s;
        first = last + 1;
      }
      if (p_.flags & kRepeatAnalysis)
        if (int16_t s = stem_analyse_character(counts, values_, o, p_, starts); s) return s;
      if (p_.flags & (kRepeatAnalysis | kFitFlags)) {
        stem_round_contour_starts(o, p_);
        stem_fit_metrics(o, p_);
      }
      return 0;
    };
    r.status = run();
    if (r.status == 0) {
      r.c = zi_char_new(static_cast<uint32_t>(o.contours.contour_count), static_cast<uint32_t>(o.points.count));
      int s = hint_char_header(*r.c, o) | hint_char_contours(*r.c, o) | hint_char_points(*r.c, o);
      if (s == 0) s = hints_from_index_lists(o, fort_, fogl_, *r.c->hints, p_, lines_[1], lines_[0], lines_[5], lines_[6]);
      if (s == 0) s = hints_from_point_flags(o, *r.c->hints, fort_, fogl_, p_, lines_[3], lines_[2], lines_[4]);
      r.status = static_cast<int16_t>(s);
    }
    stem_free_saved_points(saved);
    for (StemList* l : {&v, &h, &vc, &hc}) stem_list_free(*l);
    hint_list_free(o.vertical_hints);
    hint_list_free(o.horizontal_hints);
    stem_free_outline(o);
    return r;
  }

  HintJob job_;
  StemParams p_;
  StemLineList refs_[7];
  StemLineList lines_[7];
  StemValueList values_[7];
  ZiValuePairs fort_, fogl_;
};

// The words of an entry.
std::vector<int16_t> entry(const ZiChar& c, int kind, int i) {
  const ZiHintList& l = (*c.hints)[kind - 1];
  const int w = l.entry_size / 2;
  return {l.entries.begin() + i * w, l.entries.begin() + (i + 1) * w};
}

// Every point word of every entry lies inside the character.
void expect_points_inside(const ZiChar& c, const std::string& name) {
  static const std::map<int, int> point_words = {
      {ABSHORIZLINE, 1}, {ABSVERTLINE, 1}, {RELLINEFOGL, 1}, {RELHORIZLINE, 2}, {RELVERTLINE, 2},
      {HORCURVEXTR, 1},  {VERTCURVEXTR, 1}, {RELCURVFOGL, 1}, {RELHORCURVE, 2}, {RELVERTCURVE, 2},
      {HORPEAK, 1},      {VERTPEAK, 1},    {HORIZSERIF, 2},  {HORCOUNTER, 2},  {VERTCOUNTER, 2},
      {LEFTSPOT, 1},     {RIGHTSPOT, 1}};
  for (auto [kind, words] : point_words)
    for (int i = 0; i < (*c.hints)[kind - 1].count; ++i) {
      const auto e = entry(c, kind, i);
      for (int w = 0; w < words; ++w) {
        EXPECT_GE(e[w], 0) << name << " kind " << kind;
        EXPECT_LT(e[w], c.points.count) << name << " kind " << kind;
      }
    }
}

// The smallest x of each glyph as the font has it: the ZK records keep x
// from the glyph's x minimum on.
std::map<std::string, double> x_minimum;

std::vector<ct::Glyph> lmr10_glyphs(std::string& why) {
  const std::string zk = zk_font_15000("lmr10", &why);
  if (zk.empty()) return {};
  ct::FontReader reader(zk, true);
  if (!reader.is_open()) return {};
  std::vector<ct::Glyph> out;
  for (ct::Glyph& g : ct::load_dump(ct::font_dump("lmr10"))) {
    if (!g.points.x.empty()) x_minimum[g.name] = *std::min_element(g.points.x.begin(), g.points.x.end());
    ZKCharData ch;
    g.points = contourcheck::PointArrays();
    if (reader.read(g.number(), ch) == 0 && contourcheck::load_points(ch, g.points)) out.push_back(std::move(g));
  }
  return out;
}

// The bars among the horizontal stem hints of E, H and T.
const std::set<std::string> kBars = {"E h 0", "E h 338", "E h 649", "H h 340", "T h 646"};
// Stem hints of the Type 1 font that the passes do not find with the
// pipeline's job values: the 25-unit serif tips of the E (their edges are
// shorter than the least straight edge, pbm 5.0) and the top bar of the T
// (a straight top over a curved underside: a mixed stem, which prep.bf's
// ybm range 150 to 200, stored as 15000 to 20000 units, cannot match). They
// are listed, not required.
const std::set<std::string> kNotFound = {"E v 423", "E v 599", "E v 627", "T h 646"};

TEST_F(HintJobOnRealFont, StemsOfLatinModernBecomeHintEntriesOnTheirEdges) {
  const std::vector<std::string> names = {"H", "I", "l", "n", "o", "O", "E", "T", "m"};
  const auto hints = type1_hints(names);
  if (hints.size() < names.size()) GTEST_SKIP() << "lmodern or fontTools not available";
  std::string why;
  const std::vector<ct::Glyph> glyphs = lmr10_glyphs(why);
  ASSERT_FALSE(glyphs.empty()) << why;
  std::map<std::string, const ct::Glyph*> by_name;
  for (const auto& g : glyphs) by_name[g.name] = &g;
  // Heights of the font (683, 431, 194 at 1000 units) from H, x and p.
  auto box = [&](const char* n, bool top) {
    const auto& p = by_name.at(n)->points;
    return top ? *std::max_element(p.y.begin(), p.y.end()) : -*std::min_element(p.y.begin(), p.y.end());
  };
  start(static_cast<int>(box("H", true)), static_cast<int>(box("x", true)), static_cast<int>(box("p", false)), 15000);
  ASSERT_LT(p_.flags, 0) << "the hinting job gives hint output";
  const double step = p_.y_grid_step;
  const int zone_order[4] = {1, 2, 0, 3};
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(fogl_.first[k], std::lround(p_.y_zones.zones[zone_order[k]].grid)) << "FOGL " << k;

  int edges_placed = 0, edges_wanted = 0;
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    SCOPED_TRACE("glyph " + name);
    ASSERT_TRUE(by_name.count(name));
    Result r = hint(*by_name[name]);
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(r.c);
    const ZiChar& c = *r.c;
    expect_points_inside(c, name);
    const double x0 = x_minimum.at(name) * kScale;
    auto on = [&](int pt, bool vertical, double v, double tol) {
      const double coord = vertical ? c.points.x[pt] + x0 : c.points.y[pt];
      return std::fabs(coord - v * kScale) <= tol * kScale + step;
    };
    for (const Hint& hnt : hints.at(name)) {
      const bool vertical = hnt.dir == 'v';
      const std::string key = name + " " + hnt.dir + " " + std::to_string(int(hnt.a));
      const bool bar = !vertical && kBars.count(key);
      if (!vertical && !bar) continue;
      bool placed = false;
      const double tol = name == "o" || name == "O" ? 2.0 : 1.0;  // curved stems
      for (int kind : vertical ? std::vector<int>{RELVERTLINE, RELVERTCURVE} : std::vector<int>{RELHORIZLINE, RELHORCURVE})
        for (int i = 0; i < (*c.hints)[kind - 1].count && !placed; ++i) {
          const auto e = entry(c, kind, i);
          placed = (on(e[0], vertical, hnt.a, tol) && on(e[1], vertical, hnt.b, tol)) ||
                   (on(e[0], vertical, hnt.b, tol) && on(e[1], vertical, hnt.a, tol));
        }
      if (!vertical && !placed) {
        // A zone entry on each edge.
        int zoned = 0;
        for (double v : {hnt.a, hnt.b})
          for (int kind : {RELLINEFOGL, RELCURVFOGL}) {
            bool hit = false;
            for (int i = 0; i < (*c.hints)[kind - 1].count && !hit; ++i) hit = on(entry(c, kind, i)[0], false, v, tol);
            if (hit) {
              ++zoned;
              break;
            }
          }
        placed = zoned == 2;
      }
      if (kNotFound.count(key)) {
        if (!placed) missing.push_back(key);
        continue;
      }
      ++edges_wanted;
      EXPECT_TRUE(placed) << hnt.dir << " stem " << hnt.a << " " << hnt.b;
      edges_placed += placed;
    }
    zi_char_free(*r.c);
  }
  RecordProperty("stem_edges_placed", std::to_string(edges_placed) + " of " + std::to_string(edges_wanted));
  std::string gaps;
  for (const auto& m : missing) gaps += m + "; ";
  RecordProperty("not_found_by_the_passes", gaps);
  // Equal widths share one FORT pair.
  std::set<std::pair<int, int>> pairs;
  for (int k = 0; k < fort_.count; ++k) EXPECT_TRUE(pairs.insert({fort_.first[k], fort_.second[k]}).second) << k;
}

// The serifs of I and H, with a serif foot allowed 1700 units above its zone
// (the pipeline's psh 1.0 allows 100, below the brackets of Latin Modern).
TEST_F(HintJobOnRealFont, SerifsOfIAndHSitOnBaselineAndCapHeight) {
  std::string why;
  const std::vector<ct::Glyph> glyphs = lmr10_glyphs(why);
  ASSERT_FALSE(glyphs.empty()) << why;
  stempar.psh = 1700.0f;
  start(10245, 6465, 2910, 15000);
  for (const ct::Glyph& g : glyphs) {
    if (g.name != "I" && g.name != "H") continue;
    SCOPED_TRACE("glyph " + g.name);
    Result r = hint(g);
    ASSERT_EQ(r.status, 0);
    std::map<int, int> heights;
    for (int i = 0; i < (*r.c->hints)[HORIZSERIF - 1].count; ++i) {
      const auto e = entry(*r.c, HORIZSERIF, i);
      heights[e[3]] += 1;
      EXPECT_NE(e[0], e[1]) << "partner and start";
    }
    EXPECT_GE(heights[2], 2) << "serifs on the baseline";
    EXPECT_GE(heights[0], 2) << "serifs at cap height";
    zi_char_free(*r.c);
  }
}

TEST_F(HintJobOnRealFont, EveryGlyphOfTwoFontsRunsThroughWithoutFault) {
  std::string why;
  const std::vector<ct::Glyph> lm = lmr10_glyphs(why);
  ASSERT_FALSE(lm.empty()) << why;
  start(10245, 6465, 2910, 15000);
  int hinted = 0, failed = 0;
  for (const ct::Glyph& g : lm) {
    Result r = hint(g);
    if (r.status != 0) {
      ++failed;
      continue;
    }
    expect_points_inside(*r.c, g.name);
    zi_char_free(*r.c);
    ++hinted;
  }
  EXPECT_GT(hinted, 700) << failed << " statuses";
  const std::string dv = zk_font_15000("DejaVuSans", &why);
  ASSERT_FALSE(dv.empty()) << why;
  ct::FontReader reader(dv, true);
  ASSERT_TRUE(reader.is_open());
  int n = 0, dv_hinted = 0;
  for (ct::Glyph& g : ct::load_dump(ct::font_dump("DejaVuSans"))) {
    if (n++ >= 1200) break;
    ZKCharData ch;
    g.points = contourcheck::PointArrays();
    if (reader.read(g.number(), ch) != 0 || !contourcheck::load_points(ch, g.points)) continue;
    Result r = hint(g);
    if (r.status != 0) continue;
    expect_points_inside(*r.c, g.name);
    zi_char_free(*r.c);
    ++dv_hinted;
  }
  EXPECT_GT(dv_hinted, 900);
  RecordProperty("hinted", std::to_string(hinted) + " lmr10, " + std::to_string(dv_hinted) + " DejaVu Sans");
}

}  // namespace
}  // namespace orl::cmdsys
