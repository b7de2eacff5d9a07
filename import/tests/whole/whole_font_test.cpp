// Whole fonts through the imports, every glyph against fontTools: DejaVu
// Sans and Liberation Serif (TrueType, 2048 units), Cantarell (OpenType
// CFF) and lmr10 (Type 1), imported into BE at 1000 units with the
// improvement passes on. Every glyph is stored with the advance and the
// left side bearing of its source scaled and rounded, every on-curve point
// of the source lies within the record's rounding of an on-curve point of
// the stored character and the other way round (placed by the stored side
// bearing), and, with the standard layout, every row whose character the
// font has (by its cmap, or for Type 1 by a glyph-list name) is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "import/cff/import_otf.h"
#include "import/truetype/ttf2bezk.h"
#include "import/type1/type1_import.h"

namespace {

constexpr int kUnits = 1000;
// A stored point is coded in whole units against its character's rounded
// extremes (half a unit each) and placed by the rounded side bearing: up
// to one unit off its place in x and in y.
constexpr double kTolerance = 1.0 + 1e-3;

struct Point {
  double x, y;
};
struct Glyph {
  int number = 0;
  std::string name;
  int advance = 0, lsb = 0;
  std::vector<Point> points;
};
struct Oracle {
  std::string kind;
  std::vector<Glyph> glyphs;
  std::string layout;
  std::set<int> expected;
};

std::string standard_layout() { return std::string(ORL_SOURCE_DIR) + "/pipeline/data/brennootf.cha"; }

Oracle read_oracle(const std::string& font) {
  std::string text;
  EXPECT_TRUE(orl::test::run_capture({"/usr/bin/python3", std::string(ORL_TEST_DIR) + "/whole_font_oracle.py", font,
                                      std::to_string(kUnits), standard_layout()},
                                     &text));
  Oracle o;
  std::istringstream in(text);
  std::string tag;
  std::ostringstream layout;
  while (in >> tag) {
    if (tag == "K") {
      in >> o.kind;
      layout << "Version 002.000\nStarttable\n" << (o.kind == "tt" ? "BrennoNum;UNINum\n" : "BrennoNum;PSName\n");
    } else if (tag == "L") {
      int number, code;
      std::string name;
      in >> number >> code >> name;
      if (o.kind == "tt")
        layout << number << ";" << code << "\n";
      else
        layout << number << ";" << name << "\n";
    } else if (tag == "G") {
      Glyph g;
      int n;
      in >> g.number >> g.name >> g.advance >> g.lsb >> n;
      o.glyphs.push_back(g);
    } else if (tag == "P") {
      Point p{};
      in >> p.x >> p.y;
      o.glyphs.back().points.push_back(p);
    } else if (tag == "E") {
      int number;
      in >> number;
      o.expected.insert(number);
    }
  }
  layout << "Endtable\n";
  o.layout = layout.str();
  return o;
}

int import_font(const std::string& kind, const std::string& font, const std::string& layout, const std::string& out) {
  char fmt[3] = "be";
  if (kind == "tt") return ttf2bezk(font.c_str(), out.c_str(), layout.c_str(), "", "", kUnits, fmt, nullptr);
  if (kind == "cff") return import_otf_font(font.c_str(), layout.c_str(), out.c_str(), "", fmt, kUnits, nullptr);
  return convert_type1_to_bezk(font.c_str(), out.c_str(), layout.c_str(), "", kUnits, fmt, nullptr);
}

// The largest distance from a point of `a` to the nearest point of `b`,
// the larger of the distances in x and in y.
double farthest(const std::vector<Point>& a, const std::vector<Point>& b) {
  double worst = 0;
  for (const Point& p : a) {
    double best = 1e18;
    for (const Point& q : b) best = std::min(best, std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y)));
    worst = std::max(worst, best);
  }
  return worst;
}

class WholeFont : public ::testing::TestWithParam<std::string> {};

TEST_P(WholeFont, EveryGlyphEqualsItsSource) {
  const std::string font = GetParam();
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " not installed";
  const Oracle o = read_oracle(font);
  ASSERT_FALSE(o.glyphs.empty());
  orl::test::ScratchDir dir;
  const std::string layout = dir.file("own.cha"), out = dir.file("own.be");
  std::ofstream(layout) << o.layout;
  testing::internal::CaptureStdout();
  const int result = import_font(o.kind, font, layout, out);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0);
  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.open(out, true), 0);
  int advances = 0, bearings = 0, outlines = 0, shown = 0;
  double worst = 0;
  std::string worst_glyph;
  for (const Glyph& g : o.glyphs) {
    orl::rws::Character c;
    int number = g.number;
    if (f.be("READ", &number, c, true) != 0) {
      ADD_FAILURE() << g.name << " (" << g.number << ") not stored";
      continue;
    }
    const float lsb = c.header[orl::rws::kSlotLsb];
    if (c.header[orl::rws::kSlotAdvance] != g.advance) {
      if (++advances <= 5) ADD_FAILURE() << g.name << ": advance " << c.header[orl::rws::kSlotAdvance] << ", not " << g.advance;
    }
    if (g.points.empty()) continue;
    if (lsb != g.lsb && ++bearings <= 5) ADD_FAILURE() << g.name << ": side bearing " << lsb << ", not " << g.lsb;
    std::vector<Point> ours;
    for (int k = 0; k < c.size(); ++k)
      if (c.codes[k] != 14) ours.push_back({c.x[k] + lsb, c.y[k]});
    const double d = std::max(farthest(g.points, ours), farthest(ours, g.points));
    if (d > worst) worst = d, worst_glyph = g.name;
    if (d > kTolerance && ++outlines && ++shown <= 5) ADD_FAILURE() << g.name << ": outline " << d << " units off";
  }
  EXPECT_EQ(advances, 0);
  EXPECT_EQ(bearings, 0);
  EXPECT_EQ(outlines, 0);
  RecordProperty("worst", std::to_string(worst) + " " + worst_glyph);

  // The standard layout: every row whose character the font has.
  const std::string std_out = dir.file("standard.be");
  testing::internal::CaptureStdout();
  const int std_result = import_font(o.kind, font, standard_layout(), std_out);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(std_result == 0 || (o.kind == "tt" && std_result == 1)) << std_result;
  orl::rws::RecordFont s(13);
  ASSERT_EQ(s.open(std_out, true), 0);
  int missing = 0;
  for (int number : o.expected) {
    orl::rws::Character c;
    int n = number;
    if (s.be("READ", &n, c, true) != 0 && ++missing <= 10) ADD_FAILURE() << "layout character " << number << " missing";
  }
  EXPECT_EQ(missing, 0) << "of " << o.expected.size();
}

INSTANTIATE_TEST_SUITE_P(Fonts, WholeFont,
                         ::testing::Values("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                           "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                                           "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                                           "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb"),
                         [](const auto& info) {
                           std::string n = std::filesystem::path(info.param).stem().string();
                           std::erase_if(n, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                           return n;
                         });

}  // namespace
