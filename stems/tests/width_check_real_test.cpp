// The stem and serif width check on real Type 1 glyphs (Latin Modern Roman
// 10, Debian package lmodern, read with fontTools through width_glyphs.py):
// the reported stems lie within 1 unit of the glyphs' own stem hints, and a
// required width equal to the font's StdVW is reported as matching.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stems/tests/glyph_text.h"
#include "stems/tests/program_output.h"
#include "stems/width_check.h"

namespace orl::stems {
namespace {

constexpr const char* kFont = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

using Glyph = test::TextGlyph;

// The stem widths and glyphs read from one font; no glyphs at all means that reading failed.
struct Font {
  double std_v = 0, std_h = 0;
  std::map<std::string, Glyph> glyphs;
};

// Contours as the contour checker hands ZK characters over: a start point of
// code 12, the points, and the start repeated with its own kind.
Font load(const std::vector<std::string>& names, const char* font = kFont) {
  // The argument list is the interpreter, the script, the font file and then one glyph name per
  // argument.
  std::vector<std::string> args = {"/usr/bin/python3", std::string(ORL_SOURCE_DIR) + "/stems/tests/width_glyphs.py",
                                   font};
  args.insert(args.end(), names.begin(), names.end());
  std::string out;
  Font f;
  // A failed run gives a font without glyphs instead of an error, so tests compare the number of
  // glyphs with what they asked for before they rely on it.
  if (!test::program_output(args, out)) return f;
  std::istringstream in(out);
  test::TextFont read = test::read_glyph_font(in);
  f.std_v = read.std_v;
  f.std_h = read.std_h;
  // std::move is only a cast here, so g.name is still intact when it is used as the key; the glyph
  // is emptied by the assignment that follows.
  for (Glyph& g : read.glyphs) f.glyphs[g.name] = std::move(g);
  return f;
}

// The message callback is a plain function without a context argument, so the destination of the
// lines has to be global. It must point to a live vector before every check that uses collect.
std::vector<std::string>* g_lines = nullptr;
// The text is copied into the vector because the reporter formats it in a local buffer that is
// gone after the call.
void collect(int level, const char* text) {
  EXPECT_EQ(level, 0);
  g_lines->push_back(text);
}

struct Stem {
  double position, width;
  bool matching;
};

// Runs the stem check alone, with both serif checks at -1, and parses the report lines back into
// stems. The raw lines are handed out too, for failure messages and checks on the wording.
std::vector<Stem> check(const Glyph& g, int direction, float width, std::vector<std::string>& lines) {
  const float guides[4] = {0, 683, 431, -194};
  StemCheckParams p{4, direction, width, -1, 0, -1, 0, collect};
  g_lines = &lines;
  check_stem_serif_widths(0, static_cast<int32_t>(g.codes.size()), g.codes.data(), g.x.data(), g.y.data(), 0,
                          nullptr, 1000.0f, guides, p);
  std::vector<Stem> stems;
  for (const std::string& l : lines) {
    double a = 0, b = 0;
    // Skipped fields (%*s, %*c) do not count in the result of sscanf, so a matching line gives 1
    // and a line with a width gives 2. A matching line carries no width, so the required width
    // stands in for it. In the other form the width comes first, hence the swapped b and a.
    if (std::sscanf(l.c_str(), "matching %*s stem at %*c = %lf", &a) == 1)
      stems.push_back({a, width, true});
    else if (std::sscanf(l.c_str(), "%*s stem of width = %lf at %*c = %lf", &a, &b) == 2)
      stems.push_back({b, a, false});
  }
  return stems;
}

// Every hint of the glyph has a reported stem at its lower edge with its width.
void expect_hints_found(const std::string& name, const Glyph& g, const std::vector<std::pair<double, double>>& hints,
                        const std::vector<Stem>& stems, const std::vector<std::string>& lines) {
  for (const auto& [a, b] : hints) {
    bool found = false;
    // The reported position is that of the stem's first edge, which may be either side of the
    // hint, so both ends are tried. The width is the same in both cases.
    for (const Stem& s : stems)
      found = found || (std::fabs(s.position - a) <= 1.0 && std::fabs(s.width - (b - a)) <= 1.0) ||
              (std::fabs(s.position - b) <= 1.0 && std::fabs(s.width - (b - a)) <= 1.0);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_TRUE(found) << name << ": hint " << a << " " << b << " not reported in\n" << all;
  }
}

// The tests share one font because loading it starts an external program. They only read it, so
// their order does not matter.
class WidthCheckRealGlyphs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { font_ = new Font(load({"l", "I", "H", "n", "E", "T"})); }
  static void TearDownTestSuite() { delete font_; }
  static Font* font_;
};
Font* WidthCheckRealGlyphs::font_ = nullptr;

TEST_F(WidthCheckRealGlyphs, VerticalStemsMatchTheHints) {
  // The assertion comes before the lookups with at(), which would throw on a glyph that was not
  // read.
  ASSERT_EQ(font_->glyphs.size(), 6u) << "fontTools could not read " << kFont;
  for (const char* name : {"l", "I", "H", "n"}) {
    const Glyph& g = font_->glyphs.at(name);
    std::vector<std::string> lines;
    // With a required width of 1.0 a real stem hardly ever matches, so the lines carry the
    // measured widths that the hints are compared with.
    std::vector<Stem> stems = check(g, 1, 1.0f, lines);
    expect_hints_found(name, g, g.vhints, stems, lines);
    for (const std::string& l : lines) EXPECT_EQ(l.find("horizontal"), std::string::npos) << l;
  }
}

TEST_F(WidthCheckRealGlyphs, HorizontalStemsMatchTheHints) {
  // The arms of E and the bar of H are straight horizontal stems; the hints
  // at the serifs (0-31 and the cap height) and the bar of T, whose lower
  // edge is part of the curved bracket, are not straight stems.
  const std::map<std::string, std::vector<std::pair<double, double>>> straight = {
      {"E", {{0, 31}, {338, 369}, {649, 680}}}, {"H", {{340, 371}}}, {"T", {}}};
  // The empty list for T asks for no stem; only the reverse test below, that a reported stem lies
  // on a hint, applies to it.
  for (const auto& [name, want] : straight) {
    const Glyph& g = font_->glyphs.at(name);
    std::vector<std::string> lines;
    std::vector<Stem> stems = check(g, 0, 1.0f, lines);
    expect_hints_found(name, g, want, stems, lines);
    // Whatever is reported lies on a hint of the glyph.
    for (const Stem& s : stems) {
      // The width of the hint is taken as an absolute value and the position may be at either end,
      // so the order of the hint's two edges is of no account.
      bool on_hint = false;
      for (const auto& [a, b] : g.hhints)
        on_hint = on_hint || (std::fabs(std::fabs(b - a) - s.width) <= 1.0 &&
                              (std::fabs(s.position - a) <= 1.0 || std::fabs(s.position - b) <= 1.0));
      EXPECT_TRUE(on_hint) << name << ": stem at " << s.position << " of width " << s.width;
    }
    for (const std::string& l : lines) EXPECT_EQ(l.find("vertical"), std::string::npos) << l;
  }
}

TEST_F(WidthCheckRealGlyphs, StdVWIsReportedAsMatching) {
  ASSERT_GT(font_->std_v, 0);
  // Two counts are compared: stems the check calls matching (within 0.005 of StdVW) and vertical
  // hints whose width is within 0.5 of it. There must be at least as many matching stems as such
  // hints.
  int matching = 0, hinted = 0;
  for (const char* name : {"l", "I", "H", "n"}) {
    const Glyph& g = font_->glyphs.at(name);
    std::vector<std::string> lines;
    for (const Stem& s : check(g, 1, static_cast<float>(font_->std_v), lines)) matching += s.matching;
    for (const auto& h : g.vhints) hinted += std::fabs(h.second - h.first - font_->std_v) < 0.5;
  }
  EXPECT_GT(hinted, 0) << "some vertical hint has the font's StdVW";
  EXPECT_GE(matching, hinted);
}

TEST_F(WidthCheckRealGlyphs, NullCallbackIsSilent) {
  const Glyph& g = font_->glyphs.at("H");
  const float guides[4] = {0, 683, 431, -194};
  // Both serif checks are on (0 or more means on), so the stem and serif parts of the report run
  // and only the sending of the lines is left out.
  StemCheckParams p{4, 1, 69.0f, 0, 10.0f, 0, 20.0f, nullptr};
  EXPECT_EQ(check_stem_serif_widths(0, static_cast<int32_t>(g.codes.size()), g.codes.data(), g.x.data(),
                                    g.y.data(), 0, nullptr, 1000.0f, guides, p),
            0);
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

// Runs the check with any parameters and returns the raw lines. The message field is always
// replaced by collect, so callers pass nullptr there. Taking the guides as an array of exactly
// four keeps them in step with the guide count of 4 that the callers give.
std::vector<std::string> check_lines(const Glyph& g, const float (&guides)[4], StemCheckParams p) {
  std::vector<std::string> lines;
  p.message = collect;
  g_lines = &lines;
  check_stem_serif_widths(0, static_cast<int32_t>(g.codes.size()), g.codes.data(), g.x.data(), g.y.data(), 0,
                          nullptr, 1000.0f, guides, p);
  return lines;
}

// Compares whole lines, so wording, number format and place name all have to agree.
bool has(const std::vector<std::string>& lines, const std::string& want) {
  for (const auto& l : lines)
    if (l == want) return true;
  return false;
}

// The report lines, on the I of lmr10: stem 136..225 (89 units), serifs 108
// long and 31 thick at the baseline and the cap height.
TEST_F(WidthCheckRealGlyphs, ReportLines) {
  const Glyph& g = font_->glyphs.at("I");
  const float guides[4] = {0, 683, 431, -194};
  // Cap height and x-height are both 683 here, so a serif at 683 fits two guides and the name
  // shows which one wins.
  const float caps_as_x[4] = {0, 683, 683, -194};
  // Baseline and cap height are moved by one unit, so a serif at 0 fits no guide and its height
  // has to be printed.
  const float shifted[4] = {1, 684, 431, -194};
  // One parameter set and a line that must be in its report. A direction of -1 asks for no stems,
  // and a check value of -1 turns that serif check off, so most rows test a single comparison.
  struct Row {
    int dir;
    float stem;
    int wcheck;
    float sw;
    int lcheck;
    float sl;
    const float* guides;
    const char* line;
    const char* rule;
  } rows[] = {
      {1, 89.0f, -1, 0, -1, 0, guides, "matching vertical stem at x = 136.00", "equal width matches"},
      {1, 88.996f, -1, 0, -1, 0, guides, "matching vertical stem at x = 136.00", "0.004 away still matches"},
      {1, 89.006f, -1, 0, -1, 0, guides, "vertical stem of width = 89.00 at x = 136.00", "0.006 away does not"},
      {-1, 0, 0, 31.0f, -1, 0, guides, "matching serif at baseline, x = 136.00", "width check, equal width"},
      {-1, 0, 0, 30.99f, -1, 0, guides, "serif of width = 31.00 at baseline, x = 136.00", "no serif tolerance"},
      {-1, 0, -1, 0, 0, 108.0f, guides, "matching serif at cap height, x = 225.00", "length check, equal length"},
      {-1, 0, -1, 0, 0, 100.0f, guides, "serif of length = 108.00 at cap height, x = 225.00", "length differs"},
      {-1, 0, 0, 31.0f, 0, 100.0f, guides,
       "serif of width = 31.00 and length = 108.00 at baseline, x = 225.00", "both checks: one differs"},
      {-1, 0, 0, 31.0f, 0, 108.0f, guides, "matching serif at baseline, x = 225.00", "both checks: both equal"},
      {-1, 0, 0, 31.0f, -1, 0, caps_as_x, "matching serif at cap height, x = 136.00", "first equal guide names it"},
      {-1, 0, 0, 31.0f, -1, 0, shifted, "matching serif at y = 0.00, x = 136.00", "no guide: the height"},
  };
  for (const Row& r : rows) {
    // A row holds only a pointer, which cannot bind to the array reference check_lines takes, so
    // the four guides are copied into a real array.
    float gd[4] = {r.guides[0], r.guides[1], r.guides[2], r.guides[3]};
    std::vector<std::string> lines = check_lines(g, gd, {4, r.dir, r.stem, r.wcheck, r.sw, r.lcheck, r.sl, nullptr});
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_TRUE(has(lines, r.line)) << r.rule << ": want \"" << r.line << "\" in\n" << all;
    // Direction -1 selects neither kind of stem, so the word must not occur anywhere in the
    // report.
    if (r.dir == -1) EXPECT_EQ(all.find("stem"), std::string::npos) << r.rule << "\n" << all;
    // With both serif checks off the report ends after the stems.
    if (r.wcheck < 0 && r.lcheck < 0) EXPECT_EQ(all.find("serif"), std::string::npos) << r.rule << "\n" << all;
  }
  // The same stem found twice is reported once.
  std::vector<std::string> lines = check_lines(g, guides, {4, 1, 89.0f, -1, 0, -1, 0, nullptr});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "matching vertical stem at x = 136.00"), 1);
}

// The first call has no points at all. The second has a single start point and an em of 0, for
// which the scale falls back to 1 instead of dividing by zero.
TEST(WidthCheck, CharacterWithoutPointsReportsNothing) {
  std::vector<std::string> lines;
  g_lines = &lines;
  const float guides[4] = {0, 683, 431, -194};
  int16_t codes[1] = {12};
  float x[1] = {0}, y[1] = {0};
  EXPECT_EQ(check_stem_serif_widths(0, 0, codes, x, y, 0, nullptr, 1000.0f, guides,
                                    {4, 1, 69.0f, 0, 1.0f, 0, 1.0f, collect}),
            0);
  EXPECT_EQ(check_stem_serif_widths(0, 1, codes, x, y, 0, nullptr, 0.0f, guides,
                                    {4, 1, 69.0f, 0, 1.0f, 0, 1.0f, collect}),
            0);
  EXPECT_TRUE(lines.empty());
}

// 2000 contours are twice the 1000 the recognition takes, so the check has to stop with its
// message before it orders or measures anything.
TEST(WidthCheck, TooManyContoursAreSkippedWithAMessage) {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  for (int c = 0; c < 2000; ++c)
    for (int k = 0; k < 20; ++k) {
      // k % 19 brings point 19 back to the angle of point 0, which closes the contour on its
      // start. The minus sign makes the points run clockwise.
      const double a = -6.283185307 * (k % 19) / 19;
      codes.push_back(k == 0 ? 12 : 14);
      // Circles of radius 10 stand 30 apart, 50 to a row, so neighbours keep a gap of 10 and none
      // lies inside another.
      x.push_back(static_cast<float>((c % 50) * 30 + 10 * std::cos(a)));
      y.push_back(static_cast<float>((c / 50) * 30 + 10 * std::sin(a)));
    }
  std::vector<std::string> lines;
  g_lines = &lines;
  const float guides[4] = {0, 683, 431, -194};
  check_stem_serif_widths(0, static_cast<int32_t>(codes.size()), codes.data(), x.data(), y.data(), 0, nullptr,
                          1000.0f, guides, {4, 1, 69.0f, 0, 1.0f, 0, 1.0f, collect});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "too many contours to check stem width");
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

// Every letter of the font runs through the check in both stem directions
// with both serif checks, without a fault; every line is one of the forms.
TEST(WidthCheckAllLetters, RunsAndReportsOnlyKnownForms) {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c));
  Font f = load(names);
  // Also catches a font that could not be read, since the loop below would then pass without
  // testing anything.
  ASSERT_EQ(f.glyphs.size(), names.size());
  const float guides[4] = {0, 683, 431, -194};
  for (const auto& [name, g] : f.glyphs) {
    for (int dir : {0, 1}) {
      std::vector<std::string> lines = check_lines(g, guides, {4, dir, 69.0f, 0, 31.0f, 0, 108.0f, nullptr});
      for (const std::string& l : lines) {
        // rfind with position 0 tests for a prefix. With both serif checks on, a serif that does
        // not match is reported with width and length together, so the form with a length alone is
        // not among the known ones.
        const bool known = l.rfind("matching ", 0) == 0 || l.rfind("horizontal stem of width = ", 0) == 0 ||
                           l.rfind("vertical stem of width = ", 0) == 0 || l.rfind("serif of width = ", 0) == 0;
        EXPECT_TRUE(known) << name << ": " << l;
      }
    }
  }
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

// Picks both the matching and the measured form and keeps their order, so two results can be
// compared as whole vectors.
std::vector<std::string> vertical_stem_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find("vertical stem") != std::string::npos) out.push_back(l);
  return out;
}

// With a serif check on, the recognition turns contour starts and moves
// points; the stem lines must still give the stems of the glyph as the
// contour checker calls the check (stem and serif checks together).
TEST_F(WidthCheckRealGlyphs, StemLinesWithSerifChecksOn) {
  const Glyph& g = font_->glyphs.at("I");
  const float guides[4] = {0, 683, 431, -194};
  const std::vector<std::string> plain = check_lines(g, guides, {4, 1, 89.0f, -1, 0, -1, 0, nullptr});
  // The three sets turn on the serif width check, the serif length check and both, while the stem
  // part stays the same as in plain.
  for (StemCheckParams p : {StemCheckParams{4, 1, 89.0f, 0, 31.0f, -1, 0, nullptr},
                            StemCheckParams{4, 1, 89.0f, -1, 0, 0, 108.0f, nullptr},
                            StemCheckParams{4, 1, 89.0f, 0, 31.0f, 0, 108.0f, nullptr}}) {
    const std::vector<std::string> lines = check_lines(g, guides, p);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    EXPECT_EQ(vertical_stem_lines(lines), vertical_stem_lines(plain)) << all;
    EXPECT_TRUE(has(lines, "matching vertical stem at x = 136.00")) << all;
    // Which serif line appears depends on the checks that are on; any one of the three shows that
    // serifs were reported beside the stems.
    EXPECT_TRUE(has(lines, "matching serif at baseline, x = 136.00") ||
                has(lines, "serif of length = 108.00 at baseline, x = 136.00") ||
                has(lines, "matching serif at baseline, x = 225.00"))
        << all;
  }
}

// The straight vertical stems of the typewriter face are found whether or
// not the serif checks are on.
TEST(WidthCheckTypewriter, VerticalStemsDoNotDependOnTheSerifChecks) {
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; ++c) names.push_back(std::string(1, c));
  Font f = load(names, "/usr/share/texmf/fonts/type1/public/lm/lmtt10.pfb");
  ASSERT_EQ(f.glyphs.size(), names.size());
  const float guides[4] = {0, 611, 431, -222};
  int without = 0, with = 0;
  for (const auto& [name, g] : f.glyphs) {
    const std::vector<std::string> off = vertical_stem_lines(check_lines(g, guides, {4, 1, 69.0f, -1, 0, -1, 0, nullptr}));
    const std::vector<std::string> on =
        vertical_stem_lines(check_lines(g, guides, {4, 1, 69.0f, 0, 31.0f, 0, 108.0f, nullptr}));
    without += static_cast<int>(off.size());
    with += static_cast<int>(on.size());
    // Tested in one direction only: no line may be lost when the serif checks are turned on, but
    // additional lines are accepted.
    for (const std::string& l : off)
      EXPECT_NE(std::find(on.begin(), on.end(), l), on.end()) << name << ": \"" << l << "\" lost with serif checks";
  }
  // Guards against an empty pass: if no stems were found at all, the loop above would have nothing
  // to compare.
  EXPECT_GT(without, 20);
  std::cout << "vertical stems of lmtt10 A-Z a-z: " << without << " without, " << with << " with serif checks\n";
}

}  // namespace
}  // namespace orl::stems
