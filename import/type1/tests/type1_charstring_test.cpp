// The charstring interpreter: hand-written charstrings for each rule, t1asm
// fixtures for flex and seac, and every glyph of five Latin Modern fonts
// against tx's dump of the same charstrings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/type1/tests/charstring_support.h"
#include "import/type1/tests/type1_test_support.h"
#include "import/type1/type1_charstring.h"

namespace {

using namespace orl::t1test;

// Compares the interpreter's points, contour counts, widths and status codes with expected values
// from three sources: programs encoded in memory, a font assembled from text, and the dump of an
// external tool. Points from each source are reduced to this one type, so whole outlines compare
// with ==. The hand-written cases run through MemoryFont, the font files through LoadedFont, and
// the tests that need the tool or the Latin Modern fonts skip when these are not installed.
struct P {
  int x, y, code;
  bool operator==(const P&) const = default;
};
std::vector<P> as_p(const std::vector<ImportPoint>& v) {
  std::vector<P> out;
  for (auto& p : v) out.push_back({p.x, p.y, p.code});
  return out;
}
// Lets a failed comparison print the points as readable triples. It has to stand in the namespace
// of P to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& o, const P& p) { return o << "(" << p.x << "," << p.y << "," << p.code << ")"; }

// In the expected points 12 starts a contour, 13 ends a line, 14 is a control point of a curve and
// 15 the curve's end.
TEST(Type1Charstring, Outlines) {
  struct Case {
    const char* rule;
    // Arguments are relative moves. In the curve case "10 20 30 40 vhcurveto" goes from (0,0) up
    // to (0,10), by (20,30) to (20,40) and right to (60,40).
    std::string program;
    // Absolute positions, with the side bearing included: the case with bearing 10 starts at
    // (10,0). Dropping points does not move the pen: after the discarded two-point contour the
    // next start is (50,0) plus (0,50).
    std::vector<P> points;
    std::vector<int> contours;  // point count of each closed contour
  } cases[] = {
      {"a square closes with a copy of its start",
       "0 250 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar",
       {{0, 0, 12}, {100, 0, 13}, {100, 100, 13}, {0, 100, 13}, {0, 0, 13}},
       {5}},
      {"a last point on the start gets no copy",
       "10 250 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 -100 rlineto closepath endchar",
       {{10, 0, 12}, {110, 0, 13}, {110, 100, 13}, {10, 0, 13}},
       {4}},
      {"a moveto right after a moveto replaces it",
       "0 250 hsbw 5 5 rmoveto 10 10 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar",
       {{15, 15, 12}, {115, 15, 13}, {115, 115, 13}, {15, 15, 13}},
       {4}},
      {"a moveto after an open two-point contour drops both points",
       "0 250 hsbw 0 0 rmoveto 50 0 rlineto 0 50 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar",
       {{50, 50, 12}, {150, 50, 13}, {150, 150, 13}, {50, 50, 13}},
       {4}},
      {"a moveto closes an open contour of three points",
       "0 250 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto 50 50 rmoveto 10 0 rlineto 0 10 rlineto closepath endchar",
       {{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}, {60, 60, 12}, {70, 60, 13}, {70, 70, 13}, {60, 60, 13}},
       {4, 4}},
      {"rrcurveto with five zeros adds three points; six zeros add none",
       "0 250 hsbw 0 0 rmoveto 0 0 0 0 0 0 rrcurveto 0 0 0 0 0 50 rrcurveto 20 0 rlineto closepath endchar",
       {{0, 0, 12}, {0, 0, 14}, {0, 0, 14}, {0, 50, 15}, {20, 50, 13}, {0, 0, 13}},
       {6}},
      {"vhcurveto and hvcurveto, zero-length lines add nothing",
       "0 250 hsbw 0 0 rmoveto 0 0 rlineto 0 hlineto 0 vlineto 10 20 30 40 vhcurveto 5 6 7 8 hvcurveto closepath "
       "endchar",
       {{0, 0, 12}, {0, 10, 14}, {20, 40, 14}, {60, 40, 15}, {65, 40, 14}, {71, 47, 14}, {71, 55, 15}, {0, 0, 13}},
       {8}},
      {"closepath without an open contour does nothing",
       "0 250 hsbw closepath 0 0 rmoveto 10 0 rlineto 0 10 rlineto closepath closepath endchar",
       {{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}},
       {4}},
      {"a contour open at endchar is closed",
       "0 250 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto endchar",
       {{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}},
       {4}},
      {"hint operators leave the values below their arguments",
       "0 250 10 20 hstem hsbw 1 2 vstem 0 0 rmoveto 9 9 9 9 9 9 hstem3 dotsection 1 1 rlineto 1 0 rlineto "
       "closepath endchar",
       {{0, 0, 12}, {1, 1, 13}, {2, 1, 13}, {0, 0, 13}},
       {4}},
      {"the reserved operator 15 is ignored",
       "0 250 hsbw 0 0 rmoveto op:15 10 0 rlineto 0 10 rlineto closepath endchar",
       {{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}},
       {4}},
      {"div works on unrounded values, setcurrentpoint is absolute",
       "0 250 hsbw 0 0 rmoveto 7 2 div 3 2 div rlineto 40 40 setcurrentpoint 0 10 rlineto closepath endchar",
       {{0, 0, 12}, {4, 2, 13}, {40, 50, 13}, {0, 0, 13}},
       {4}},
      {"a line after closepath starts a contour at the current point",
       "0 250 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto closepath 5 0 rlineto 0 5 rlineto closepath endchar",
       {{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}, {10, 10, 12}, {15, 10, 13}, {15, 15, 13},
        {10, 10, 13}},
       {4, 4}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // A new font for each case, so no points or contours can reach the next one.
    MemoryFont f;
    f.standard_subrs();
    int g = f.glyph("A", c.program);
    ASSERT_EQ(f.run(g), 0);
    // Coordinates are compared after rounding: in the div case 3.5 and 1.5 are expected as 4 and
    // 2.
    EXPECT_EQ(as_p(f.glyph_points()), c.points);
    ASSERT_EQ(f.font.contour_count, static_cast<int>(c.contours.size()));
    for (std::size_t k = 0; k < c.contours.size(); ++k) {
      EXPECT_EQ(f.outline.contours[k].count, c.contours[k]);
      EXPECT_EQ(f.outline.contours[k].orientation, 1);
    }
    // Each program above sets the width 250, so both header fields can be checked in one place.
    EXPECT_EQ(f.outline.header[8], 250);
    EXPECT_EQ(f.outline.header[11], 250);
  }
}

TEST(Type1Charstring, WidthIsRoundedAndHeaderReset) {
  MemoryFont f;
  int g = f.glyph("A", "0 501 2 div hsbw endchar");  // 250.5 rounds to 251
  ASSERT_EQ(f.run(g), 0);
  EXPECT_EQ(f.outline.header[8], 251);
  EXPECT_EQ(f.outline.header[2], 3);
  EXPECT_EQ(f.outline.header[5], 12);
  EXPECT_EQ(f.outline.header[16], 1);
  // Without a moveto or a line the glyph has a width but no points.
  EXPECT_EQ(f.font.point_count, 0);
}

TEST(Type1Charstring, Failures) {
  // Subroutine 9, defined in the loop below, calls itself, so this program runs until the call
  // limit stops it.
  std::string deep = "0 250 hsbw 9 callsubr endchar";
  std::string many_numbers = "0 250 hsbw";
  // No operator follows to consume these 257 numbers, so they pile up on the operand stack.
  for (int i = 0; i < 257; ++i) many_numbers += " 1";
  // Subroutine 7 draws 200 points, 8 draws 100 contours.
  std::string points200, contours100;
  for (int i = 0; i < 100; ++i) points200 += " 1 0 rlineto -1 0 rlineto";
  for (int i = 0; i < 100; ++i) contours100 += " 0 0 rmoveto 1 0 rlineto 0 1 rlineto closepath";
  std::string many_contours = "0 250 hsbw";
  // 11 calls of 100 contours make 1100, over the limit of 1000. With four points each they stay at
  // 4400, far from the point limit, so it is the contour count that fails.
  for (int i = 0; i < 11; ++i) many_contours += " 8 callsubr";
  many_contours += " endchar";
  std::string many_points = "0 250 hsbw 0 0 rmoveto";
  // 101 calls of 200 points make 20200, over the limit of 20000. Drawing through a subroutine
  // keeps each charstring short enough not to fail on its length first.
  for (int i = 0; i < 101; ++i) many_points += " 7 callsubr";
  std::string long_string = "0 250 hsbw";
  // Each of these lines takes three bytes, 7800 in all against the limit of 5000. Zero-length
  // lines add no points, so only the length can be the cause.
  for (int i = 0; i < 2600; ++i) long_string += " 0 0 rlineto";
  long_string += " endchar";
  struct Case {
    const char* rule;
    std::string program;
    int status;
  } cases[] = {
      {"callsubr to a missing subroutine", "0 250 hsbw 77 callsubr endchar", kCsMissingSubr},
      {"return without a call", "0 250 hsbw return endchar", kCsReturnWithoutCall},
      {"twenty calls open", deep, kCsCallDepth},
      {"too few arguments", "0 hsbw endchar", kCsStackUnderflow},
      {"a full operand stack", many_numbers, kCsStackOverflow},
      {"pop without an othersubr value", "0 250 hsbw pop endchar", kCsPop},
      {"division by zero", "0 250 hsbw 4 0 div endchar", kCsDivideByZero},
      {"the escape 12 18", "0 250 hsbw esc:18 endchar", kCsUnknownEscape},
      {"an escape beyond 12 33", "0 250 hsbw esc:200 endchar",
       kCsUnknownEscape},
      {"seac with a missing accent", "0 250 hsbw 0 0 0 65 200 seac", kCsMissingSeacChar},
      {"a charstring without endchar", "0 250 hsbw 0 0 rmoveto", kCsNoEndchar},
      {"a truncated number at the end", "0 250 hsbw op:255 op:0", kCsNoEndchar},
      {"more than 1000 contours", many_contours, kCsTooManyPoints},
      {"more than 20000 points", many_points, kCsTooManyPoints},
      {"a charstring longer than 5000 bytes", long_string, kCsTooLong},
      {"a coordinate beyond 16 bits", "0 250 hsbw 30000 0 rmoveto 30000 0 rlineto endchar", kCsTooManyPoints},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    MemoryFont f;
    f.standard_subrs();
    // The endless recursion for the call depth case.
    f.subr(9, "9 callsubr return");
    f.subr(7, points200 + " return");
    f.subr(8, contours100 + " return");
    // Index 0, run again after each failure. It is also the base character, code 65, of the seac
    // case, which leaves the accent as the only missing part.
    f.glyph("A", "0 250 hsbw endchar");
    int g = f.glyph("B", c.program);
    EXPECT_EQ(f.run(g), c.status);
    // The state is reset for the next glyph.
    EXPECT_EQ(f.run(0), 0);
    // Glyph 0 draws nothing, so any point counted here would be left over from the failed run.
    EXPECT_EQ(f.font.point_count, 0);
  }
}

TEST(Type1Charstring, HintReplacementCallsTheGivenSubroutine) {
  MemoryFont f;
  f.standard_subrs();
  // The only source of the point (10,0) below. If othersubr 3 answered with the number 3 instead
  // of the 5 it was given, the empty subroutine 3 would run and that point would be missing.
  f.subr(5, "10 0 rlineto return");
  int g = f.glyph("A", "0 250 hsbw 0 0 rmoveto 5 1 3 callothersubr pop callsubr 0 10 rlineto closepath endchar");
  ASSERT_EQ(f.run(g), 0);
  EXPECT_EQ(as_p(f.glyph_points()), (std::vector<P>{{0, 0, 12}, {10, 0, 13}, {10, 10, 13}, {0, 0, 13}}));
}

// A glyph in t1asm notation with the standard flex: the reference point,
// seven moves, then subroutine 0 with the flex height and the end point.
const char* kFlexGlyph =
    "0 500 hsbw 0 0 rmoveto 100 0 rlineto 1 callsubr 50 0 rmoveto 2 callsubr 0 0 rmoveto 2 callsubr "
    "20 10 rmoveto 2 callsubr 30 0 rmoveto 2 callsubr 30 0 rmoveto 2 callsubr 20 -10 rmoveto 2 callsubr "
    "0 0 rmoveto 2 callsubr 50 200 0 0 callsubr 0 100 rlineto closepath endchar";

TEST(Type1Charstring, FlexAndSeacFromAssembledFonts) {
  ScratchDir dir;
  FixtureFont ff;
  // The tests below address the glyphs by their position in this list: 0 is the flex glyph and 3
  // the accented one.
  ff.glyphs = {{"O", kFlexGlyph},
               {"A", "20 600 hsbw 0 0 rmoveto 500 0 rlineto 0 500 rlineto closepath endchar"},
               {"acute", "30 300 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto closepath endchar"},
               {"Aacute", "20 700 hsbw 30 100 600 65 194 seac"}};
  std::string path = dir.file("flex.pfb");
  ASSERT_TRUE(assemble(ff.text(), path));
  LoadedFont lf(path);
  ASSERT_TRUE(lf.ok());
  auto run = [&](int g) { return lf.interpret(g); };
  auto pts = [&] { return as_p({lf.points.begin(), lf.points.begin() + lf.font.point_count}); };

  // The first of the seven moves, to (150,0), only sets the reference point; the other six give
  // the points of two curves. The following line starts at (250,0), where the moves end.
  ASSERT_EQ(run(0), 0);  // O: the flex
  EXPECT_EQ(pts(), (std::vector<P>{{0, 0, 12}, {100, 0, 13},
                                   {150, 0, 14}, {170, 10, 14}, {200, 10, 15},  // first curve
                                   {230, 10, 14}, {250, 0, 14}, {250, 0, 15},   // second curve
                                   {250, 100, 13}, {0, 0, 13}}));
  // The accent's origin is the side bearing 20 plus the offset 100 minus the accent's bearing 30,
  // that is 90. Its outline begins at its own bearing of 30, hence x = 120, and it is raised by
  // 600.
  ASSERT_EQ(run(3), 0);  // Aacute: the base from the seac glyph's side bearing, the accent shifted
  EXPECT_EQ(pts(), (std::vector<P>{{20, 0, 12}, {520, 0, 13}, {520, 500, 13}, {20, 0, 13},
                                   {120, 600, 12}, {220, 600, 13}, {220, 700, 13}, {120, 600, 13}}));
  // The composite itself states 700, so this value shows which of the two hsbw widths is kept.
  EXPECT_EQ(lf.outline.header[8], 600);  // the base character's width
  EXPECT_EQ(lf.font.contour_count, 2);
}

// tx's dump of a font's paths ("-6 -n -d": absolute coordinates, no
// hints, flex as two curves, seac flattened) as points with our codes,
// per glyph name, with the widths.
struct TxGlyph {
  int width = 0;
  std::vector<std::vector<P>> contours;
};
// Reads the dump line by line. Operands precede their operator, so numbers collect in v until a
// word arrives and uses them.
std::map<std::string, TxGlyph> tx_dump(const std::string& font) {
  std::string out;
  run_capture({kTx, "-dump", "-6", "-n", "-d", font}, &out);
  std::map<std::string, TxGlyph> glyphs;
  std::istringstream in(out);
  std::string line;
  // Points into the map; a std::map keeps its elements in place when others are inserted, so the
  // pointer holds until the next glyph line replaces it.
  TxGlyph* g = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("glyph[", 0) == 0) {
      // The glyph name stands between the brace and the first comma.
      auto b = line.find('{'), e = line.find(',');
      g = &glyphs[line.substr(b + 1, e - b - 1)];
      continue;
    }
    // Skips whatever is printed before the first glyph.
    if (g == nullptr) continue;
    std::istringstream ls(line);
    std::vector<double> v;
    std::string tok;
    while (ls >> tok) {
      char* end = nullptr;
      double d = std::strtod(tok.c_str(), &end);
      // A token counts as a number only if strtod consumes all of it; one that merely begins with
      // digits is treated as a word.
      if (end != tok.c_str() && *end == 0) {
        v.push_back(d);
        continue;
      }
      // Rounded to whole units, as the interpreter's points are. It reads v without a bounds
      // check, so it may be called only for an operator whose operands have been read.
      auto at = [&](std::size_t i) { return static_cast<int>(std::lround(v[i])); };
      if (tok == "width") g->width = at(0);
      // Opens a new contour with its start point; the line and curve branches append to the last
      // one and ignore drawing before any move.
      if (tok == "move") g->contours.push_back({{at(0), at(1), 12}});
      if (tok == "line" && !g->contours.empty()) g->contours.back().push_back({at(0), at(1), 13});
      if (tok == "curve" && !g->contours.empty())
        g->contours.back().insert(g->contours.back().end(),
                                  {{at(0), at(1), 14}, {at(2), at(3), 14}, {at(4), at(5), 15}});
      // Emptied after unknown words too, so their operands cannot shift those of the next
      // operator.
      v.clear();
    }
  }
  return glyphs;
}

// Drops a closing line onto the start, so that our appended copies and
// tx's explicit closing lines compare alike.
void drop_closing_line(std::vector<P>& c) {
  // Only a line end (code 13) is dropped. A curve that returns to the start keeps its end point on
  // both sides, and a lone start point is never removed.
  if (c.size() > 1 && c.back().code == 13 && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
}

TEST(Type1Charstring, LatinModernGlyphsMatchTx) {
  if (!exists(kTx)) GTEST_SKIP() << "tx not installed";
  for (const char* name : {"lmr10", "lmri10", "lmtt10", "lmssbx10", "lmex10"}) {
    const std::string path = lm_font(name);
    // Skipping returns from the whole test, so one missing font also ends the comparison for the
    // names after it.
    if (!exists(path)) GTEST_SKIP() << "lmodern not installed";
    SCOPED_TRACE(name);
    auto tx = tx_dump(path);
    LoadedFont lf(path);
    ASSERT_TRUE(lf.ok());
    // The sizes differ by one because the reader's list has no .notdef entry.
    ASSERT_EQ(tx.size(), lf.font.charstrings.size() + 1);  // tx lists .notdef
    // References, not copies: each call of interpret overwrites both, so a glyph must be compared
    // before the next is run.
    const auto& buf = lf.points;
    const ImportOutline& out = lf.outline;
    int mismatches = 0;
    for (int g = 0; g < lf.font.entry_count; ++g) {
      const auto& cs = lf.font.charstrings[static_cast<std::size_t>(g)];
      ASSERT_EQ(lf.interpret(g), 0) << cs.name;
      // A name absent from the dump yields an empty entry with width 0, which then shows up as a
      // mismatch unless our glyph is empty as well.
      const TxGlyph& t = tx[cs.name];
      std::vector<std::vector<P>> ours;
      int first = 0;
      // The points of all contours lie one after another in the buffer, and the counts alone mark
      // the borders: counts 4 and 4 mean points 0 to 3 and 4 to 7.
      for (int c = 0; c < lf.font.contour_count; ++c) {
        int n = out.contours[static_cast<std::size_t>(c)].count;
        ours.push_back(as_p({buf.begin() + first, buf.begin() + first + n}));
        first += n;
      }
      // The contour counts must use up the points exactly; a stray point outside any contour would
      // be caught here.
      EXPECT_EQ(first, lf.font.point_count) << cs.name;
      auto theirs = t.contours;
      for (auto& c : ours) drop_closing_line(c);
      for (auto& c : theirs) drop_closing_line(c);
      if (ours != theirs || out.header[8] != t.width) {
        // Details are given for the first three glyphs of a font only, while the count goes on and
        // is checked after the loop.
        if (++mismatches <= 3) {
          ADD_FAILURE() << cs.name << ": width " << out.header[8] << " vs " << t.width << ", contours "
                        << ours.size() << " vs " << theirs.size();
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

}  // namespace
