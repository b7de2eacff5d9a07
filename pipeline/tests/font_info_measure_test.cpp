// Header metrics measured from the reference characters of small ZK and BE
// fonts, and of Latin Modern converted to ZK against fontTools' bounds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "fontfiles/tests/test_support.h"
#include "outline/bezk_convert.h"
// The conversion tests' fixtures find their dump script in their own folder.
#pragma push_macro("ORL_TEST_DIR")
#undef ORL_TEST_DIR
// The two string literals are joined by the compiler. The old value is saved before this line and
// restored right after the one include, so the headers that follow see their own folder again.
#define ORL_TEST_DIR ORL_SOURCE_DIR "/outline/tests"
#include "outline/tests/conv_test_support.h"
#pragma pop_macro("ORL_TEST_DIR")
#include "outside/tesmor/tesmor.h"
#include "pipeline/font_info.h"
#include "pipeline/tests/pipeline_test_util.h"

namespace {

using orl::rws::Character;
using orl::rws::RecordFont;

// Lower left and upper right corner. The extents are taken from the corners as given, so x0 must
// not exceed x1, nor y0 exceed y1.
struct Box {
  float x0, y0, x1, y1;
};

// A character of rectangles (one contour each) with its extents and width.
Character boxes(int number, float width, std::vector<Box> contours) {
  Character c;
  // Start values far outside the coordinates in use, so the first box replaces them. At least one
  // contour is needed, or they would end up in the header.
  float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
  for (const Box& b : contours) {
    // The first corner has code 12 and the others 13. The fifth point repeats the first and closes
    // the contour.
    c.add(12, b.x0, b.y0);
    c.add(13, b.x1, b.y0);
    c.add(13, b.x1, b.y1);
    c.add(13, b.x0, b.y1);
    c.add(13, b.x0, b.y0);
    // The extents cover all contours together: two lines at -300 to -260 and -200 to -150 give
    // -300 to -150. Such a pair can only be told apart by its contours.
    xmin = std::fmin(xmin, b.x0), xmax = std::fmax(xmax, b.x1);
    ymin = std::fmin(ymin, b.y0), ymax = std::fmax(ymax, b.y1);
  }
  auto& h = c.header;
  h[orl::rws::kSlotNumber] = static_cast<float>(number);
  h[orl::rws::kSlotAdvance] = width;
  // Left bearing, black width and right bearing add up to the advance. A box from 50 to 450 in a
  // width of 500 gives 50, 400 and 50.
  h[orl::rws::kSlotLsb] = xmin;
  h[orl::rws::kSlotBlack] = xmax - xmin;
  h[orl::rws::kSlotRsb] = width - xmax;
  h[orl::rws::kSlotXMin] = xmin;
  h[orl::rws::kSlotXMax] = xmax;
  h[orl::rws::kSlotYMin] = ymin;
  h[orl::rws::kSlotYMax] = ymax;
  return c;
}

// Header guide values: cap height, body size, x-height, descender depth, slant.
struct Guides {
  // A zero means that the header gives no value, which is what sends the measurement to a
  // reference character or a fallback.
  int cap = 0, body = 1000, x = 0, depth = 0, slant = 0;
};

std::string make_font(const std::string& name, const char* format, Guides g, std::vector<Character> chars) {
  const std::string path = pipeline_scratch(name);
  RecordFont f(31);
  EXPECT_EQ(f.create(path, "TEST", format), 0);
  // The guides go straight into the header of the open font, so they have to be set after create
  // and before save.
  std::int16_t* h = f.header();
  h[59] = static_cast<std::int16_t>(g.cap);
  h[60] = static_cast<std::int16_t>(g.body);
  h[61] = static_cast<std::int16_t>(g.x);
  h[62] = static_cast<std::int16_t>(g.depth);
  h[65] = static_cast<std::int16_t>(g.slant);
  for (Character& c : chars) {
    int n = c.number();
    // The format picks the codec as well as the header, so a caller must pass "zk" or "be";
    // anything but "zk" is written with the BE codec. The number comes from the slot that boxes or
    // be_character filled.
    EXPECT_EQ(std::string(format) == "zk" ? f.zk("new  ", &n, c) : f.be("new  ", &n, c, true), 0) << n;
  }
  EXPECT_EQ(f.save(), 0);
  // The font is closed before its path is returned, since the caller opens it again at once
  // through MeasureFont.
  f.close();
  return path;
}

TEST(MeasureFont, HeaderGuidesWithoutReferenceCharacters) {
  struct Case {
    Guides g;
    int cap, x, depth;
  } cases[] = {
      {{700, 1000, 500, 200, 12}, 700, 500, 200},
      {{0, 1000, 0, 0, 0}, 667, 333, 250},  // fallbacks 2E/3, E/3, E/4
  };
  for (const Case& c : cases) {
    FontInfoRecord r(15000, no_layout().c_str());
    r.MeasureFont(make_font("guides.zk", "zk", c.g, {}).c_str(), "");
    // The record was created with 15000, so 1000 can only come from the font's header.
    EXPECT_EQ(r.Bodysize, 1000);
    EXPECT_EQ(r.CapHeight, c.cap);
    EXPECT_EQ(r.XHeight, c.x);
    EXPECT_EQ(r.FondAscender, c.cap);
    EXPECT_EQ(r.FondDescender, -c.depth);
    EXPECT_EQ(r.FondLeading, 200);
    // The typographic ascender is what the depth leaves of the body, so ascender and depth add up
    // to the body: 800 + 200 = 1000. The second case has 750 + 250.
    EXPECT_EQ(r.TypoAscender, 1000 - c.depth);
    EXPECT_EQ(r.TypoDescender, -c.depth);
    // The hhea ascender is the typographic one plus the leading of 200: for a depth of 200 it is
    // 800 + 200 = 1000.
    EXPECT_EQ(r.AscenderHHEA, 1200 - c.depth);
    EXPECT_EQ(r.DescenderHHEA, -c.depth);
    // The sign is reversed between header and record: 12 becomes -12.
    EXPECT_EQ(r.Slant, -c.g.slant);
    // The default of 10000 at a body of 15000 becomes 666.7 at 1000, and so 667.
    EXPECT_EQ(r.Ascender, 667) << "the rescaled default stays";
  }
}

TEST(MeasureFont, ReferenceCharactersSetTheirValues) {
  std::vector<Character> chars = {
      boxes(304, 500, {{50, 0, 450, 730}}),                  // d
      boxes(1154, 500, {{0, -150, 500, -100}}),              // low line
      boxes(510, 500, {{50, -10, 450, 690}}),                // zero
      boxes(1426, 500, {{0, 250, 500, 300}}),                // strike-out
      boxes(596, 320, {{10, -100, 300, 600}}),               // subscript zero
      boxes(584, 330, {{10, 350, 300, 900}}),                // superscript zero
      boxes(701, 500, {{0, 700, 100, 720}}),                 // accent reference
      boxes(751, 300, {{0, 750, 100, 800}}),                 // diaeresis
      boxes(316, 500, {{50, -210, 450, 480}}),               // p below the header depth
      boxes(108, 700, {{50, 0, 650, 690}}),                  // H: the header gives 700
      boxes(324, 500, {{50, 0, 450, 480}}),                  // x: the header gives none
  };
  FontInfoRecord r(15000, no_layout().c_str());
  // The header gives a cap height and a depth but no x-height, so the test covers both sources.
  // The empty layout name selects the default character numbers used above.
  r.MeasureFont(make_font("refs.zk", "zk", {700, 1000, 0, 200, 0}, chars).c_str(), "");
  EXPECT_EQ(r.Ascender, 730);
  // The position is the middle of the low line, (-150 - 100) / 2 = -125, while the offset below is
  // its top edge, -100.
  EXPECT_EQ(r.UnderlinePosition, -125);
  EXPECT_EQ(r.UnderlineThickness, 50);
  EXPECT_EQ(r.UnderlineOffset, -100);
  EXPECT_EQ(r.UnderlineWidth, 50);
  // The top of the zero alone: its overshoot of 10 below the baseline is not added.
  EXPECT_EQ(r.FigureSize, 690);
  // The strike-out offset is the bottom edge of its line, unlike the underline offset, which is
  // the top edge.
  EXPECT_EQ(r.StrikeOutOffset, 250);
  EXPECT_EQ(r.StrikeOutWidth, 50);
  // The advance width of the character, not the 290 units of its black part.
  EXPECT_EQ(r.SubscriptXSize, 320);
  EXPECT_EQ(r.SubScriptSize, 500) << "top plus a negative bottom";
  EXPECT_EQ(r.SuperScriptSize, 500);
  EXPECT_EQ(r.SuperscriptXSize, 330);
  // 350 - (-100) = 450, the distance between the two bottoms.
  EXPECT_EQ(r.SuperScript, 450) << "superscript bottom above the subscript bottom";
  // The bottom of the accent reference minus the bottom of the diaeresis: 700 - 750 = -50.
  EXPECT_EQ(r.AccentOffset, -50);
  EXPECT_EQ(r.Descender, -210);
  EXPECT_EQ(r.FondDescender, -200) << "the header's depth wins";
  EXPECT_EQ(r.CapHeight, 700);
  EXPECT_EQ(r.XHeight, 480) << "from x when the header gives none";
  EXPECT_EQ(r.DoubleUpperUnderlineOffset, -107) << "no double low line: the rescaled default";
}

// The two lines are told apart by their tops, not by contour order. Each offset is the top of its
// line and each width its height: -150 and 50 for the upper line, -260 and 40 for the lower.
TEST(MeasureFont, DoubleLowLine) {
  struct Case {
    std::vector<Box> contours;
    int upper_offset, lower_offset, upper_width, lower_width;
  } cases[] = {
      // Second contour above the first.
      {{{0, -300, 500, -260}, {0, -200, 500, -150}}, -150, -260, 50, 40},
      // Second contour below the first.
      {{{0, -200, 500, -150}, {0, -300, 500, -260}}, -150, -260, 50, 40},
      // Equal tops: both widths and the lower offset from the second contour.
      {{{0, -220, 500, -150}, {0, -180, 500, -150}}, -150, -150, 30, 30},
      // Three contours: the defaults (rescaled to 1000) stay.
      {{{0, -300, 500, -280}, {0, -250, 500, -230}, {0, -200, 500, -180}}, -107, -213, 53, 53},
  };
  for (const Case& c : cases) {
    FontInfoRecord r(15000, no_layout().c_str());
    // Default guides give a body of 1000, so the expected values are the box coordinates without
    // scaling.
    r.MeasureFont(make_font("dbl.zk", "zk", {}, {boxes(1155, 500, c.contours)}).c_str(), "");
    EXPECT_EQ(r.DoubleUpperUnderlineOffset, c.upper_offset) << c.contours.size();
    EXPECT_EQ(r.DoubleLowerUnderlineOffset, c.lower_offset);
    EXPECT_EQ(r.DoubleUpperUnderlineWidth, c.upper_width);
    EXPECT_EQ(r.DoubleLowerUnderlineWidth, c.lower_width);
  }
}

TEST(MeasureFont, LayoutNumbersBeFontsAndFontsThatCannotBeOpened) {
  // The layout gives d the number 77; the default 304 is then not read.
  const std::string layout = write_layout("measure.cha", "BrennoNum;UNINum", "77;100\n");
  // Both numbers exist in the font but with different tops, 777 and 999, so the ascender tells
  // which character was read.
  const std::string font =
      make_font("layout.be", "be", {}, {boxes(77, 500, {{0, 0, 400, 777}}), boxes(304, 500, {{0, 0, 400, 999}})});
  FontInfoRecord r(15000, no_layout().c_str());
  r.MeasureFont(font.c_str(), layout.c_str());
  EXPECT_EQ(r.Ascender, 777) << "a BE font is read with the BE codec";
  // A fresh record, so that no value measured by the first call can pass for a result of this one.
  FontInfoRecord d(15000, no_layout().c_str());
  d.MeasureFont(font.c_str(), pipeline_scratch("no-such.cha").c_str());
  EXPECT_EQ(d.Ascender, 999) << "no layout file: the default numbers";

  // One record goes through both failures, a missing file and a file of the wrong kind, and must
  // come out with its original body and defaults.
  FontInfoRecord u(15000, no_layout().c_str());
  u.MeasureFont(pipeline_scratch("no-such.zk").c_str(), "");
  EXPECT_EQ(u.Bodysize, 15000) << "not even rescaled";
  EXPECT_EQ(u.Ascender, 10000);
  const std::string junk = pipeline_scratch("junk.zk");
  std::ofstream(junk) << "not a record file";
  u.MeasureFont(junk.c_str(), "");
  EXPECT_EQ(u.Bodysize, 15000);
}

// Six glyphs are written to a BE font at 1000 units, converted to ZK at 15000 and measured.
// fontTools computes the bounds from the Type 1 font independently, so an error in the conversion
// or in the measurement shows as a difference.
TEST(MeasureFont, LatinModernMatchesFontToolsBounds) {
  std::string font;
  for (const char* p : {"/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", "/usr/share/fonts/X11/Type1/lmr10.pfb"})
    if (::access(p, R_OK) == 0) font = p;
  if (font.empty() || ::access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "lmodern or python3 missing";
  orl::test::ScratchDir dir;
  const std::vector<std::string> names = {"d", "underscore", "zero", "p", "H", "x"};
  // In step with the names above: entry i is the character number of glyph i. The size check below
  // has to pass before the loop pairs them.
  const int numbers[] = {304, 1154, 510, 316, 108, 324};
  std::vector<conv_test::Glyph> glyphs = conv_test::load_outlines(font, dir.file("dump.txt"), names);
  ASSERT_EQ(glyphs.size(), names.size());
  std::vector<Character> chars;
  for (std::size_t i = 0; i < glyphs.size(); ++i) chars.push_back(conv_test::be_character(glyphs[i], numbers[i]));
  const std::string be = dir.file("lmr10.be"), zk = dir.file("lmr10.zk");
  ASSERT_EQ(conv_test::write_font(be, "be", 1000, chars), 0);
  std::int32_t status = -1;
  ASSERT_EQ(orl::outline::convert_bezk_font({be.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status, nullptr}), 0);

  // The exact outline bounds (not the control points) at 15000 units.
  std::string out;
  // Prints name, bottom and top per glyph. The factor 15 takes the font's 1000 units to the 15000
  // of the converted file.
  const char* script =
      "import sys\n"
      "from fontTools.t1Lib import T1Font\n"
      "from fontTools.pens.boundsPen import BoundsPen\n"
      "gs = T1Font(sys.argv[1]).getGlyphSet()\n"
      "for n in sys.argv[2:]:\n"
      "    p = BoundsPen(gs)\n"
      "    gs[n].draw(p)\n"
      "    print(n, p.bounds[1] * 15, p.bounds[3] * 15)\n";
  std::vector<std::string> argv = {"/usr/bin/python3", "-c", script, font};
  argv.insert(argv.end(), names.begin(), names.end());
  ASSERT_TRUE(orl::test::run_capture(argv, &out));
  std::istringstream in(out);
  std::map<std::string, std::pair<double, double>> y;
  // The condition reads the name and the body its two numbers, so first is the bottom and second
  // the top.
  for (std::string n; in >> n;) in >> y[n].first >> y[n].second;

  // Created with 1000 on purpose: the 15000 checked below must come from the converted font.
  FontInfoRecord r(1000, no_layout().c_str());
  r.MeasureFont(zk.c_str(), Tesmor::GetExePath("glimret.cha"));
  EXPECT_EQ(r.Bodysize, 15000);
  // A tolerance of 1 at 15000 units is a fifteenth of a unit in the source font, which leaves room
  // for rounding to whole numbers.
  EXPECT_NEAR(r.Ascender, y["d"].second, 1.0);
  EXPECT_NEAR(r.UnderlinePosition, (y["underscore"].first + y["underscore"].second) / 2, 1.0);
  EXPECT_NEAR(r.UnderlineThickness, y["underscore"].second - y["underscore"].first, 1.0);
  EXPECT_NEAR(r.FigureSize, y["zero"].second, 1.0);
  EXPECT_NEAR(r.Descender, y["p"].first, 1.0);
  EXPECT_NEAR(r.CapHeight, y["H"].second, 1.0);
  EXPECT_NEAR(r.XHeight, y["x"].second, 1.0);
}

}  // namespace
