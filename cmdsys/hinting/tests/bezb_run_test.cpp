// bezb end to end: a BE font of lmr10 glyphs (and a few made characters)
// into a ZB typeface whose characters keep their Bézier points and carry
// counter hints.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "cmdsys/hinting/tests/hint_run.h"

namespace orl::cmdsys {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// The characters of a BE font as stored (points as they are).
std::map<int, orl::rws::Character> be_characters(const std::string& path) {
  std::map<int, orl::rws::Character> out;
  orl::rws::RecordFont f(45, 1000000);
  if (f.open(path, true) != 0) return out;
  for (int n = -1;;) {
    orl::rws::Character c;
    if (f.be("NEXT", &n, c, true) != 0) break;
    out[n] = c;
  }
  return out;
}

NumberedGlyph made_glyph(int code, int points) {
  NumberedGlyph g{code, "made" + std::to_string(code), {}, {}, {}};
  for (int k = 0; k < points; ++k) {
    const double a = 2 * M_PI * k / points;
    g.kinds.push_back(k == 0 ? 12 : 13);
    g.x.push_back(static_cast<float>(std::round(4500 + 3750 * std::cos(a))));
    g.y.push_back(static_cast<float>(std::round(4500 + 3750 * std::sin(a))));
  }
  if (points > 1) {
    g.kinds.push_back(13);
    g.x.push_back(g.x[0]);
    g.y.push_back(g.y[0]);
  }
  return g;
}

// Two upright bars (stems with a counter between them), each edge a
// single straight segment, the tops and bottoms cut into `per_bar` / 2
// corner points each.
NumberedGlyph two_bars(int code, int per_bar) {
  NumberedGlyph g{code, "bars", {}, {}, {}};
  auto add = [&](int kind, float x, float y) {
    g.kinds.push_back(static_cast<std::int16_t>(kind));
    g.x.push_back(std::round(x));
    g.y.push_back(std::round(y));
  };
  const int n = per_bar / 2;
  for (float left : {1500.0f, 6000.0f}) {
    const float right = left + 1500, top = 10245;
    add(12, left, 0);
    for (int k = 0; k < n; ++k) add(13, left + 1500.0f * k / n, top);  // left edge up, then the top
    for (int k = 0; k < n; ++k) add(13, right - 1500.0f * k / n, 0);   // right edge down, then the bottom
    add(13, left, 0);
  }
  return g;
}

class BezbRun : public CmdsysTest {
 protected:
  bool prepare(bool with_made = false) {
    std::string why;
    glyphs_ = at_15000(numbered_glyphs("lmr10", 100000), 1000);
    if (glyphs_.empty()) {
      ADD_FAILURE() << "no lmr10 dump";
      return false;
    }
    if (with_made) {
      // Only m of the font, a one-point character and one of 6000 points.
      std::vector<NumberedGlyph> some;
      for (const auto& g : glyphs_)
        if (g.name == "m" || g.name == "A") some.push_back(g);
      some.push_back(made_glyph(1001, 1));
      some.push_back(two_bars(1002, 3000));
      glyphs_ = some;
    }
    const Heights h = font_heights(at_15000(numbered_glyphs("lmr10", 100000), 1000));
    const std::string made = with_made ? write_be_font((dir_ / "wrxfont.be").string(), glyphs_, 15000, h, why)
                                       : made_font("lmr10", 100000, false, why);
    if (made.empty()) {
      ADD_FAILURE() << why;
      return false;
    }
    if (!with_made) fs::copy_file(made, dir_ / "wrxfont.be", fs::copy_options::overwrite_existing);
    write_group_files(dir_);
    write_file(dir_ / "wrxfont.bef", hint_command_file("wrxfont.be", false, false));
    return true;
  }
  RunResult run(const std::string& command_file = "wrxfont.bef") {
    terminal_capture(&out_);
    return run_program(true, (dir_ / command_file).string());
  }
  const NumberedGlyph* glyph(const std::string& name) {
    for (const auto& g : glyphs_)
      if (g.name == name) return &g;
    return nullptr;
  }
  std::vector<NumberedGlyph> glyphs_;
};

TEST_F(BezbRun, LatinModernIntoZbKeepsTheBezierPointsAndCountsTheWhiteOfM) {
  if (!prepare()) return;
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ZB Processing")) << read_file(dir_ / "ZB Processing");
  EXPECT_EQ(r.target, "./wrxfont.zb");
  ASSERT_GE(r.callbacks.size(), 2u);
  EXPECT_EQ(r.callbacks[0], "character 101 converted to ZB-Format.");
  ZiReader z((dir_ / "wrxfont.zb").string());
  ASSERT_TRUE(z.ok());
  const auto source = be_characters((dir_ / "wrxfont.be").string());
  ASSERT_FALSE(source.empty());
  int same_codes = 0, with_controls = 0;
  for (const auto& [code, ch] : source) {
    auto c = z.read(static_cast<std::uint32_t>(code));
    ASSERT_TRUE(c) << code;
    // The BE point codes, control points (14) included, in their order;
    // the preparation may have added extremum points.
    std::vector<int16_t> got(c->points.code.begin(), c->points.code.begin() + c->points.count);
    std::multiset<int16_t> kinds(got.begin(), got.end());
    EXPECT_EQ(kinds.count(12), std::count(ch.codes.begin(), ch.codes.end(), 12)) << code;
    EXPECT_GE(kinds.count(14), std::count(ch.codes.begin(), ch.codes.end(), 14)) << code;
    same_codes += got == ch.codes;
    with_controls += kinds.count(14) > 0;
    zi_char_free(*c);
  }
  EXPECT_GT(same_codes, 600);
  EXPECT_GT(with_controls, 600);

  // m (313): counter entries whose points lie on the edges of its stems.
  auto m = z.read(313);
  ASSERT_TRUE(m);
  std::set<int> edges;
  for (int kind : {RELVERTLINE, RELVERTCURVE})
    for (int i = 0; i < (*m->hints)[kind - 1].count; ++i)
      for (int w = 0; w < 2; ++w) edges.insert(static_cast<int>(m->points.x[hint_entry(*m, kind, i)[w]]));
  const ZiHintList& vc = (*m->hints)[VERTCOUNTER - 1];
  ASSERT_GT(vc.count, 0) << "m has vertical counters";
  for (int i = 0; i < vc.count; ++i) {
    const auto e = hint_entry(*m, VERTCOUNTER, i);
    for (int w = 0; w < 2; ++w) {
      ASSERT_GE(e[w], 0);
      ASSERT_LT(e[w], m->points.count);
      EXPECT_TRUE(edges.count(static_cast<int>(m->points.x[e[w]]))) << "counter point " << e[w];
    }
  }
  zi_char_free(*m);
}

TEST_F(BezbRun, TheTrueTypeExportsCommandFile) {
  if (!prepare()) return;
  write_file(dir_ / "wrxfont.bef", hint_command_file("wrxfont.be", false, true));
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(fs::exists(dir_ / "ZB Processing")) << read_file(dir_ / "ZB Processing");
  ZiReader z((dir_ / "wrxfont.zb").string());
  ASSERT_TRUE(z.ok());
  EXPECT_GT(z.codes().size(), 800u);
  auto m = z.read(313);
  ASSERT_TRUE(m);
  EXPECT_GT((*m->hints)[VERTCOUNTER - 1].count, 0);
  zi_char_free(*m);
}

TEST_F(BezbRun, OnePointAndSixThousandPointCharacters) {
  if (!prepare(true)) return;
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  ZiReader z((dir_ / "wrxfont.zb").string());
  ASSERT_TRUE(z.ok());
  auto one = z.read(1001);
  ASSERT_TRUE(one);
  EXPECT_EQ((*one->hints)[HORCOUNTER - 1].count + (*one->hints)[VERTCOUNTER - 1].count, 0);
  zi_char_free(*one);
  auto big = z.read(1002);
  ASSERT_TRUE(big);
  EXPECT_GE(big->points.count, 6000);
  // Both bars are stems, and the white between them a counter, past the
  // 5000 points of a fixed white-stem buffer.
  EXPECT_GE((*big->hints)[RELVERTLINE - 1].count, 2);
  EXPECT_GT((*big->hints)[VERTCOUNTER - 1].count, 0);
  for (const auto& t : r.callbacks) EXPECT_EQ(t.find("could not"), std::string::npos) << t;
  zi_char_free(*big);
  auto m = z.read(313);
  ASSERT_TRUE(m);
  EXPECT_GT((*m->hints)[VERTCOUNTER - 1].count, 0);
  zi_char_free(*m);
}

TEST_F(BezbRun, FunctionsRefusedAndTheEmptyBeTarget) {
  if (!prepare()) return;
  for (int ppa : {14, 21}) {
    SCOPED_TRACE(ppa);
    out_.clear();
    write_file(dir_ / "job.bef", "arc 9999,9999,9999\ntyp wrxfont.be,groups.da,\nppa " + std::to_string(ppa) +
                                     "\nchs 3\nrun\nend\n");
    const RunResult r = run("job.bef");
    EXPECT_EQ(r.result, 0);
    EXPECT_NE(out_.find("!f034! illegal function switch"), std::string::npos) << out_;
    EXPECT_TRUE(r.callbacks.empty());
    fs::remove(dir_ / "ZB Processing");
  }
  // 12: the BE typeface 3 is made, but no character goes into it.
  write_file(dir_ / "job.bef", "arc 9999,9999,9999\ntyp wrxfont.be,groups.da,empty\nppa 12\nchs 3\n"
                               "pgr 1000,1000\nrun\nend\n");
  const RunResult r = run("job.bef");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.target, "./empty.be");
  ASSERT_TRUE(fs::exists(dir_ / "empty.be")) << out_;
  EXPECT_TRUE(be_characters((dir_ / "empty.be").string()).empty());
  EXPECT_TRUE(fs::exists(dir_ / "all.pa"));
}

// The pipeline's BE fonts carry the underscore's thickness as the header's
// stem thickness (word 64), and the command file asks for it (fst 1): the
// stem ranges it gives must still take lmr10's main stems (69 to 89 units,
// the underscore 26), so I, H, l and n keep their vertical stems.
TEST_F(BezbRun, MainStemsKeptWithTheUnderscoreAsStemThickness) {
  if (!prepare()) return;
  const NumberedGlyph* u = glyph("underscore");
  ASSERT_NE(u, nullptr);
  {
    orl::rws::RecordFont f(45, 1000000);
    ASSERT_EQ(f.open((dir_ / "wrxfont.be").string(), false, true), 0);
    f.header()[64] = static_cast<std::int16_t>(*std::max_element(u->y.begin(), u->y.end()) -
                                                *std::min_element(u->y.begin(), u->y.end()));
    ASSERT_EQ(f.header()[64], 390);
    ASSERT_EQ(f.save(), 0);
    ASSERT_EQ(f.close(), 0);
  }
  const RunResult r = run();
  EXPECT_EQ(r.result, 0);
  ZiReader z((dir_ / "wrxfont.zb").string());
  ASSERT_TRUE(z.ok());
  // Each glyph's vertical stem widths at 15000 units (lmr10's own hints
  // times 15, within 2 units of 1000).
  const struct {
    int code;
    std::vector<int> widths;
  } cases[] = {{109, {1335}}, {108, {1335}}, {312, {990}}, {314, {1035}}};
  for (const auto& c : cases) {
    auto ch = z.read(static_cast<std::uint32_t>(c.code));
    ASSERT_TRUE(ch) << c.code;
    std::vector<int> found;
    const ZiHintList& l = (*ch->hints)[RELVERTLINE - 1];
    for (int i = 0; i < l.count; ++i) {
      const auto e = hint_entry(*ch, RELVERTLINE, i);
      found.push_back(static_cast<int>(std::fabs(ch->points.x[e[0]] - ch->points.x[e[1]])));
    }
    for (int w : c.widths)
      EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](int f) { return std::abs(f - w) <= 30; }))
          << "character " << c.code << " stem " << w << " among " << ::testing::PrintToString(found);
    zi_char_free(*ch);
  }
}

}  // namespace
}  // namespace orl::cmdsys
