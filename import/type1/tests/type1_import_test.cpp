// The Type 1 import driver: result codes, numbering, header words and
// progress on small assembled fonts, and whole Latin Modern fonts imported
// into BE (point-exact against fontTools) and ZK (every curve point on its
// cubic).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "import/impimp.h"
#include "import/type1/tests/type1_test_support.h"
#include "import/type1/type1_import.h"
#include "import/type1/type1_zk.h"

namespace {

using namespace orl::t1test;
using orl::rws::Character;
using orl::rws::RecordFont;

// A layout table of BrennoNum and PSName rows.
std::string layout_text(const std::vector<std::pair<int, std::string>>& rows) {
  // The rows sit between the Starttable and Endtable markers, below the line naming the two
  // columns. A row such as {65, "A"} becomes "65;A". The result code tests show that the import
  // refuses a table without the markers or without the PSName column.
  std::string s = "Version 002.000\nStarttable\nBrennoNum;PSName\n";
  for (auto& r : rows) s += std::to_string(r.first) + ";" + r.second + "\n";
  return s + "Endtable\n";
}

// Collects what the progress callback receives.
struct ProgressLog {
  // The callback is a plain function pointer with no argument for user data, so the log has to
  // live in a static. It is shared by all tests in the process, and each user clears it before the
  // import it wants to look at.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  // The kind decides what data points to: a C string for kind 1, an int for the other kinds.
  // Reading it with the wrong type would be undefined, so the kind is tested first. An entry is
  // the kind, a blank and the value, for example "2 0" or "1 Converting A ...".
  static int callback(int kind, void* data) {
    if (kind == 1)
      lines().push_back("1 " + std::string(static_cast<const char*>(data)));
    else
      lines().push_back(std::to_string(kind) + " " + std::to_string(*static_cast<int*>(data)));
    return 0;
  }
};
// Static for the same reason as the progress log: the listing function gets only a level and a
// text. The test that reads it clears it first.
std::vector<std::string>& messages() {
  static std::vector<std::string> m;
  return m;
}
void listing(int level, const char* text) { messages().push_back(std::to_string(level) + " " + text); }

// A two-glyph font with its layout and output paths in a scratch directory of its own. A test
// changes the fixture or the paths, calls run() and then read(). The directory must stay the first
// member, because the initialisers of the paths already use it.
struct SmallImport {
  ScratchDir dir;
  std::string font = dir.file("t.pfb"), out = dir.file("t.be"), cha = dir.file("t.cha"), afm = dir.file("t.afm");
  FixtureFont fixture;

  // The layout has a row for H (108) although the font has no such glyph. This makes 108 the
  // largest number in the table, so glyphs without a row are numbered from 109.
  SmallImport() {
    fixture.glyphs = {{"A", "0 250 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar"},
                      {"B", "10 300 hsbw 0 0 rmoveto 50 0 rlineto 0 200 rlineto closepath endchar"}};
    write_text(cha, layout_text({{65, "A"}, {66, "B"}, {108, "H"}}));
  }
  // The font is assembled again on each call, so a change to the fixture between two runs takes
  // effect, while the output file of an earlier run stays in place. A failed assembly is only
  // recorded here, since an ASSERT cannot be used in a function that returns a value.
  int run(const char* format = "be", int body = 1000, Type1Progress progress = &ProgressLog::callback) {
    EXPECT_TRUE(assemble(fixture.text(), font));
    // The driver may correct the format code in place, so it gets a writable member buffer. The
    // tests can look at the corrected code there after the run.
    std::snprintf(fmt, sizeof fmt, "%s", format);
    ProgressLog::lines().clear();
    return convert_type1_to_bezk(font.c_str(), out.c_str(), cha.c_str(), afm.c_str(), body, fmt, progress);
  }
  // Opens the output anew for each read and leaves the status of the READ in last_status, which a
  // caller must check before it relies on the character. The number is copied because the record
  // calls take it through a pointer.
  Character read(int number, bool zk = false) {
    RecordFont f(11);
    EXPECT_EQ(f.open(out, true), 0);
    Character c;
    int n = number;
    last_status = zk ? f.zk("READ", &n, c) : f.be("READ", &n, c, true);
    // The font object and its header end with this function, so the 80 header words are copied for
    // tests that look at them afterwards.
    header.assign(f.header(), f.header() + 80);
    return c;
  }
  char fmt[8] = {};
  int last_status = 0;
  std::vector<std::int16_t> header;
};

// The expected log shows the protocol: kind 0 carries the number of glyphs, kind 1 a text, and
// kind 2 the index of the glyph just done, counted from 0. The glyph count comes once more before
// the closing text.
TEST(Type1Import, ProgressSequenceAndListing) {
  SmallImport s;
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(ProgressLog::lines(), (std::vector<std::string>{"0 2", "1 Converting A ...", "2 0", "1 Converting B ...",
                                                            "2 1", "0 2", "1 Converting Finished!"}));
  // Through import_type1_font only the texts reach the listing, at level 0.
  messages().clear();
  // The format argument is not const, so a string literal cannot be passed. Three characters hold
  // the two letters and the terminator.
  char fmt[3] = "be";
  ASSERT_EQ(import_type1_font(s.font.c_str(), s.dir.file("u.be").c_str(), s.cha.c_str(), "", 1000, fmt, &listing), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"0 Converting A ...", "0 Converting B ...",
                                                  "0 Converting Finished!"}));
}

// Each row of the table damages one thing in an otherwise valid import and names the code expected
// for it, so a code cannot come from a second fault.
TEST(Type1Import, ResultCodes) {
  struct Case {
    const char* rule;
    int result;
    std::function<void(SmallImport&)> setup;
  };
  std::vector<Case> cases = {
      {"a layout that cannot be opened", 8, [](SmallImport& s) { s.cha = s.dir.file("missing.cha"); }},
      {"an empty layout path", 8, [](SmallImport& s) { s.cha = ""; }},
      {"a layout without markers", 7, [](SmallImport& s) { write_text(s.cha, "BrennoNum;PSName\n65;A\n"); }},
      {"a layout without PSName", 7,
       [](SmallImport& s) { write_text(s.cha, "Version 002.000\nStarttable\nBrennoNum;QDNum\n65;1\nEndtable\n"); }},
      {"an AFM file that cannot be written", 9, [](SmallImport& s) { s.afm = s.dir.file("no/such/dir.afm"); }},
      {"an output font that cannot be created", 3, [](SmallImport& s) { s.out = s.dir.file("no/such/dir.be"); }},
      {"no CharStrings entry", 6, [](SmallImport& s) { s.fixture.glyphs.clear(); s.fixture.glyphs_declared = 1; }},
      {"a malformed FontMatrix", 6, [](SmallImport& s) { s.fixture.matrix = "[0.001 0 0]"; }},
      {"a lenIV below -1", 6, [](SmallImport& s) { s.fixture.private_extra = "/lenIV -2 def\n"; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // A new fixture for each row keeps the damage of one row out of the next.
    SmallImport s;
    c.setup(s);
    EXPECT_EQ(s.run(), c.result);
  }
  // Font files that cannot be read: missing, shorter than 20 bytes, cut.
  SmallImport s;
  // run() is not used here, so the font has to be assembled by hand before its bytes can be cut.
  ASSERT_TRUE(assemble(s.fixture.text(), s.font));
  auto bytes = read_bytes(s.font);
  char fmt[3] = "be";
  EXPECT_EQ(convert_type1_to_bezk(s.dir.file("none.pfb").c_str(), s.out.c_str(), s.cha.c_str(), "", 1000, fmt,
                                  nullptr),
            4);
  write_bytes(s.dir.file("short.pfb"), {bytes.begin(), bytes.begin() + 12});
  EXPECT_EQ(convert_type1_to_bezk(s.dir.file("short.pfb").c_str(), s.out.c_str(), s.cha.c_str(), "", 1000, fmt,
                                  nullptr),
            4);
  // Only the last 40 bytes are missing. The file is intact at its start, so it must be refused for
  // its missing end and not for its first bytes.
  write_bytes(s.dir.file("cut.pfb"), {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size()) - 40});
  EXPECT_EQ(convert_type1_to_bezk(s.dir.file("cut.pfb").c_str(), s.out.c_str(), s.cha.c_str(), "", 1000, fmt,
                                  nullptr),
            4);
}

// A damaged entry ends the import with 6 and a message naming it; a cut
// glyph name is reported as a warning.
TEST(Type1Import, DamagedEntriesAreNamedInTheListing) {
  SmallImport s;
  ASSERT_EQ(s.run(), 0);
  // The replaced range starts at "/B " and ends in front of " RD", so only the declared length
  // changes, to 3, while the charstring bytes stay as they were. The entry then no longer agrees
  // with its own length.
  write_bytes(s.font, edited_raw(s.font, [](std::string& t) {
    const auto k = t.find("/B ");  // "/B <length> RD"
    t.replace(k, t.find(" RD", k) - k, "/B 3");
  }));
  ProgressLog::lines().clear();
  char fmt[3] = "be";
  EXPECT_EQ(convert_type1_to_bezk(s.font.c_str(), s.dir.file("d.be").c_str(), s.cha.c_str(), "", 1000, fmt,
                                  &ProgressLog::callback),
            6);
  // Exactly one message means that no "Converting A ..." came first: the damage stops the import
  // before the first glyph is converted, although A itself is whole.
  ASSERT_EQ(ProgressLog::lines().size(), 1u);
  EXPECT_NE(ProgressLog::lines()[0].find("/B"), std::string::npos) << ProgressLog::lines()[0];

  SmallImport w;
  w.fixture.glyphs.push_back({"a_glyph_name_of_more_than_31_characters", "0 100 hsbw endchar"});
  ASSERT_EQ(w.run(), 0);
  // rfind with start position 0 can match only at the beginning, so this tests for a prefix. The
  // warning must be the first entry of the log, ahead of the conversion messages.
  EXPECT_EQ(ProgressLog::lines()[0].rfind("1 [WARNING] glyph name cut", 0), 0u) << ProgressLog::lines()[0];
}

// The code is matched by case and by length: "ZK" in capitals and the three-letter "abc" both
// count as unknown. The import still succeeds, and both the caller's buffer and the written font
// say "be".
TEST(Type1Import, FormatCodeIsCorrectedToBe) {
  for (const char* f : {"ZK", "abc"}) {
    SCOPED_TRACE(f);
    SmallImport s;
    ASSERT_EQ(s.run(f), 0);
    // Only the first two characters are compared, so the test does not depend on what follows them
    // in the buffer when three letters were passed.
    EXPECT_EQ(std::string(s.fmt, 2), "be");
    RecordFont r(11);
    ASSERT_EQ(r.open(s.out, true), 0);
    EXPECT_EQ(r.format(), "be");
  }
}

// A glyph that fails is reported and left out, but it uses up its number. With c1 at 109 and bad
// at 110, c2 must come out at 111 and not move up.
TEST(Type1Import, NumberingAndFailedGlyphs) {
  SmallImport s;
  s.fixture.glyphs.push_back({"c1", "0 100 hsbw 0 0 rmoveto 10 0 rlineto 0 10 rlineto closepath endchar"});
  // The fixture has no subroutine 77, so interpreting this charstring fails while its entry in the
  // font is well formed.
  s.fixture.glyphs.push_back({"bad", "0 100 hsbw 77 callsubr endchar"});
  s.fixture.glyphs.push_back({"c2", "0 100 hsbw 0 0 rmoveto 20 0 rlineto 0 20 rlineto closepath endchar"});
  ASSERT_EQ(s.run(), 0);
  const auto& log = ProgressLog::lines();
  ASSERT_NE(std::find(log.begin(), log.end(), "1 *** error: conversion failed ***"), log.end());
  // Unlisted glyphs follow the largest BrennoNum (108), in font order, the
  // failing one included.
  EXPECT_EQ(s.read(109).size(), 4);
  // The character itself is of no interest here. The call is made for last_status, where 18 stands
  // for a number under which no character was written.
  s.read(110);
  EXPECT_EQ(s.last_status, 18);
  EXPECT_EQ(s.read(111).size(), 4);
  // The width of 20 tells c2 from c1, which is 10 wide. The second point has x 20 in whichever
  // direction the triangle runs, so the improvement passes do not affect the check.
  EXPECT_EQ(s.read(111).x[1], 20);
  EXPECT_EQ(s.read(65).size(), 5);
}

// Both runs write to the same output path, and the outline of A grows from 100 to 300 units
// between them. The largest x read back shows which version is in the file: 100 means that the
// first was kept, 300 that it was replaced.
TEST(Type1Import, ExistingCharactersKeptInBeReplacedInZk) {
  for (const char* fmt : {"be", "zk"}) {
    SCOPED_TRACE(fmt);
    SmallImport s;
    ASSERT_EQ(s.run(fmt), 0);
    s.fixture.glyphs[0].second = "0 250 hsbw 0 0 rmoveto 300 0 rlineto 0 300 rlineto closepath endchar";
    ASSERT_EQ(s.run(fmt), 0);
    Character c = s.read(65, fmt[0] == 'z');
    ASSERT_EQ(s.last_status, 0);
    float xmax = 0;
    for (float v : c.x) xmax = std::max(xmax, v);
    EXPECT_EQ(xmax, fmt[0] == 'z' ? 300 : 100);
  }
}

// At body size 15000 a coordinate of 100 becomes 100 * 0.001 * 15000 = 1500. In the slanted case
// the third matrix value adds 0.0002 * 100 * 15000 = 300 to x at the top edge, so 1500 becomes
// 1800 and 0 becomes 300.
TEST(Type1Import, FontMatrixMapping) {
  struct Case {
    const char* matrix;
    std::vector<std::pair<float, float>> points;  // A's points read back, x from its minimum
  } cases[] = {
      {"[0.001 0 0 0.001 0 0]", {{0, 0}, {1500, 0}, {1500, 1500}, {0, 1500}, {0, 0}}},
      {"[0.001 0 0.0002 0.001 0 0]", {{0, 0}, {1500, 0}, {1800, 1500}, {300, 1500}, {0, 0}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.matrix);
    SmallImport s;
    s.fixture.matrix = c.matrix;
    // The points as the interpreter and the mapping give them, before the
    // improvement passes turn the contour to the suite's direction.
    impimp_set_identity(1);
    const int run = s.run("be", 15000);
    // The switch acts on the whole process, so it is set back before the ASSERT. A failing
    // assertion leaves the test at once and would otherwise pass the setting on to later tests.
    impimp_set_identity(0);
    ASSERT_EQ(run, 0);
    Character ch = s.read(65);
    ASSERT_EQ(ch.size(), static_cast<int>(c.points.size()));
    for (int i = 0; i < ch.size(); ++i) {
      EXPECT_EQ(ch.x[static_cast<std::size_t>(i)], c.points[static_cast<std::size_t>(i)].first) << i;
      EXPECT_EQ(ch.y[static_cast<std::size_t>(i)], c.points[static_cast<std::size_t>(i)].second) << i;
    }
  }
  // Ties go towards plus infinity, so 2.5 becomes 3 but -2.5 becomes -2. Rounding away from zero
  // would give -3 in the second case.
  EXPECT_EQ(round_half_up(2.5), 3);
  EXPECT_EQ(round_half_up(-2.5), -2);
  EXPECT_EQ(round_half_up(-2.6), -3);
  // The first point maps to 2000 * 15 = 30000 and still fits a signed 16-bit value, whose limit is
  // 32767. The second is therefore the one that makes the call return 1.
  ImportPoint far[] = {{2000, 0, 12}, {2200, 0, 13}};
  EXPECT_EQ(apply_font_matrix(far, 15, 0, 0, 15, 0, 0, 2), 1);  // 33000 leaves 16 bits
}

TEST(Type1Import, NewFontHeaderAndReferenceCharacters) {
  SmallImport s;
  s.fixture.glyphs.push_back({"H", "0 700 hsbw 0 0 rmoveto 500 0 rlineto 0 683 rlineto closepath endchar"});
  ASSERT_EQ(s.run("zk", 15000), 0);
  s.read(65, true);
  // These are header words 59 to 64. The first comes from the glyph H, which has the layout's
  // number 108 and is 683 units high: 15000 * 683 / 1000 = 10245. The font has no x and no
  // underscore, so words 61 and 64 hold the values used without those reference glyphs.
  const std::vector<int> expected = {15000 * 683 / 1000, 15000, 6667, 3750, 15000, 1500};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(s.header[static_cast<std::size_t>(59 + k)], expected[static_cast<std::size_t>(k)]) << 59 + k;
  EXPECT_EQ(s.header[66], 12);
  // The AFM header beside the font.
  auto afm = read_bytes(s.afm);
  EXPECT_NE(std::string(afm.begin(), afm.end()).find("UnderlinePosition -1500\n"), std::string::npos);
}

// The limit is reached by the number of curves, not by a damaged font: 66 calls of a subroutine
// with 100 curves give 6600 curves, so about ten sampled points on each are enough to pass 60000.
TEST(Type1Import, ZkGlyphOfMoreThan60000PointsEndsTheImport) {
  SmallImport s;
  std::string turns;
  // Each pair of curves goes up 1000 units and down again, first 100 to the right and then 100
  // back. The pen ends where it began, so the subroutine can be called any number of times without
  // the coordinates growing.
  for (int i = 0; i < 50; ++i) turns += " 0 1000 100 0 0 -1000 rrcurveto 0 1000 -100 0 0 -1000 rrcurveto";
  s.fixture.subrs.push_back(turns + " return");  // subroutine 4: 100 tall U-turns between corners
  std::string glyph = "0 500 hsbw 0 0 rmoveto";
  for (int i = 0; i < 66; ++i) glyph += " 4 callsubr";
  // Z is put in front of A, so the import ends before A is reached. That is why the read of 65
  // below must find nothing.
  s.fixture.glyphs.insert(s.fixture.glyphs.begin(), {"Z", glyph + " closepath endchar"});
  EXPECT_EQ(s.run("zk", 1000), kZkListFull);
  // What was written before stays; the font is saved.
  EXPECT_EQ(s.read(65, true).size(), 0);
  // read() has already checked that the output opens, so status 18 here means a valid font without
  // this character, not a missing file.
  EXPECT_EQ(s.last_status, 18);
}

// ---- Latin Modern fonts -----------------------------------------------

struct Pt {
  // A point with its BE code: 12 starts a contour, 13 ends a line, 14 is a control point and 15
  // ends a curve. The defaulted comparison includes the code, so two contours are equal only if
  // their segments are of the same kinds too.
  int x, y, code;
  bool operator==(const Pt&) const = default;
};
// The reference drawing of one glyph. contours and areas run in parallel: areas[k] belongs to
// contours[k], and the parser adds to both at the same time.
struct Glyph {
  int width = 0;
  std::vector<std::vector<Pt>> contours;
  std::vector<double> areas;  // fontTools' AreaPen value per contour
};

// fontTools' drawing of every glyph: moveTo 12, lineTo 13, curveTo 14 14 15.
std::map<std::string, Glyph> fonttools_glyphs(const std::string& path) {
  std::string out;
  // The script prints "G name width" for a glyph, "C area" for a contour and then "P x y code" for
  // its points. Points are held back until the path closes, since the area must come first. Its
  // own round() sends halves away from zero, where Python's built-in one goes to the even number.
  // If nothing is printed the map stays empty, which the caller tests for.
  run_capture({kPython, "-c",
               "import sys, math\nfrom fontTools.t1Lib import T1Font\nfrom fontTools.pens.recordingPen import "
               "RecordingPen\nfrom fontTools.pens.areaPen import AreaPen\n"
               "f = T1Font(sys.argv[1]); gs = f.getGlyphSet()\n"
               "def round(v): return int(math.copysign(math.floor(abs(v) + 0.5), v))\n"
               "for n in gs.keys():\n"
               "  if n.startswith('.'): continue\n"
               "  g = gs[n]; p = RecordingPen(); g.draw(p); print('G', n, round(g.width))\n"
               "  cur = []\n"
               "  for op, a in p.value:\n"
               "    cur.append((op, a))\n"
               "    if op in ('closePath', 'endPath'):\n"
               "      ap = AreaPen(); RecordingPen.replay(type('R', (), {'value': cur})(), ap)\n"
               "      print('C', ap.value)\n"
               "      for o, b in cur:\n"
               "        if o == 'moveTo': print('P', round(b[0][0]), round(b[0][1]), 12)\n"
               "        if o == 'lineTo': print('P', round(b[0][0]), round(b[0][1]), 13)\n"
               "        if o == 'curveTo':\n"
               "          for k, q in enumerate(b): print('P', round(q[0]), round(q[1]), 15 if k == 2 else 14)\n"
               "      cur = []\n",
               path},
              &out);
  std::map<std::string, Glyph> glyphs;
  std::istringstream in(out);
  std::string tag;
  Glyph* g = nullptr;
  while (in >> tag) {
    if (tag == "G") {
      std::string name;
      in >> name;
      // The pointer stays valid while more glyphs are added, because a std::map does not move its
      // elements. It is set by a G line, which must therefore come before any C or P line.
      g = &glyphs[name];
      in >> g->width;
    } else if (tag == "C") {
      double a;
      in >> a;
      g->areas.push_back(a);
      // Opens the contour that the following P lines append to through back(), so a C line has to
      // come before them.
      g->contours.emplace_back();
    } else if (tag == "P") {
      Pt p;
      in >> p.x >> p.y >> p.code;
      g->contours.back().push_back(p);
    }
  }
  return glyphs;
}

// One side may write the line back to the start and the other leave it out, so it is removed
// before comparing. The square A loses its fifth point this way. A curve that ends on the start
// has code 15 and is kept, because it is part of the shape.
void drop_closing_line(std::vector<Pt>& c) {
  if (c.size() > 1 && c.back().code == 13 && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
}

// Signed area of a contour of BE points, its curves flattened.
double signed_area(const std::vector<Pt>& c) {
  std::vector<std::pair<double, double>> poly;
  for (std::size_t i = 0; i < c.size(); ++i) {
    // A code 14 met here is the first control point of a curve. Its start is the point before it,
    // hence the test for i > 0, and its end lies two further on, hence the test against the size.
    if (c[i].code == 14 && i + 2 < c.size() && i > 0) {
      const Pt &p0 = c[i - 1], &p1 = c[i], &p2 = c[i + 1], &p3 = c[i + 2];
      // Starts at 1 because the start of the curve is already in the polygon as the end of the
      // previous segment. The last step, t = 1, adds the end point.
      for (int k = 1; k <= 32; ++k) {
        double t = k / 32.0, u = 1 - t;
        poly.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                        u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
      }
      // Together with the loop's own step this passes the second control point and the end point,
      // which the curve has used up.
      i += 2;
    } else {
      poly.push_back({static_cast<double>(c[i].x), static_cast<double>(c[i].y)});
    }
  }
  double a = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    auto& p = poly[i];
    // The remainder joins the last point to the first, so the polygon is closed whether or not the
    // contour repeats its start.
    auto& q = poly[(i + 1) % poly.size()];
    a += p.first * q.second - q.first * p.second;
  }
  return a / 2;
}

// The contours of a BE character read back, x restored to font units.
std::vector<std::vector<Pt>> be_contours(const Character& c, float xmin) {
  std::vector<std::vector<Pt>> out;
  for (int i = 0; i < c.size(); ++i) {
    const int code = c.codes[static_cast<std::size_t>(i)];
    // A list that does not begin with code 12 still gets a first contour, so back() is not called
    // on an empty vector.
    if (code == 12 || out.empty()) out.emplace_back();
    // Characters are stored with x counted from their minimum, so the minimum is added again to
    // get the coordinates of the font.
    out.back().push_back({static_cast<int>(std::lround(c.x[static_cast<std::size_t>(i)] + xmin)),
                          static_cast<int>(std::lround(c.y[static_cast<std::size_t>(i)])), code});
  }
  return out;
}

// What the comparisons need after an import: the paths, the number given to each glyph name, and
// the error texts. numbers leads from a glyph of the reference drawing to its character in the
// output.
struct LmImport {
  std::string name, pfb, out, cha;
  std::map<std::string, int> numbers;
  std::vector<std::string> errors;
};

std::vector<std::string>& progress_errors() {
  static std::vector<std::string> e;
  return e;
}
// Keeps only texts that begin with "***", the mark of a failed glyph. The "Converting" messages
// and warnings are dropped, so the number of entries can be taken as the number of failures.
int collect_errors(int kind, void* data) {
  if (kind == 1 && std::string(static_cast<const char*>(data)).rfind("***", 0) == 0)
    progress_errors().push_back(static_cast<const char*>(data));
  return 0;
}

// Imports a Latin Modern font with a layout made from its glyph names (H,
// x and underscore get 108, 324 and 1154).
LmImport import_lm(const ScratchDir& dir, const std::string& name, const char* format, int body,
                   int* result, const std::string& pfb = "") {
  LmImport m;
  m.name = name;
  m.pfb = pfb.empty() ? lm_font(name) : pfb;
  m.out = dir.file(name + "." + format + std::to_string(body));
  m.cha = dir.file(name + ".cha");
  LoadedFont lf(m.pfb);
  std::vector<std::pair<int, std::string>> rows;
  // Counting from 2000 keeps the other glyphs clear of the three fixed numbers, the largest of
  // which is 1154.
  int next = 2000;
  for (auto& cs : lf.font.charstrings) {
    std::string n = cs.name;
    // The driver takes its header measures from the characters with these three numbers, so the
    // glyphs must get them whatever their position in the font.
    int num = n == "H" ? 108 : n == "x" ? 324 : n == "underscore" ? 1154 : next++;
    rows.push_back({num, n});
    m.numbers[n] = num;
  }
  write_text(m.cha, layout_text(rows));
  char fmt[3];
  std::snprintf(fmt, sizeof fmt, "%s", format);
  progress_errors().clear();
  *result = convert_type1_to_bezk(m.pfb.c_str(), m.out.c_str(), m.cha.c_str(), "", body, fmt, &collect_errors);
  // The list is static and is cleared by the next import, so the result takes a copy.
  m.errors = progress_errors();
  return m;
}

// The distance of a point from the cubic section at i.
double distance_to_cubic(const ImportPoint* be, int i, const ImportPoint& s) {
  auto dist = [&](double t) {
    double x, y;
    cubic_point_at(be, i, t, &x, &y);
    return std::hypot(x - s.x, y - s.y);
  };
  double best = 1e18, bt = 0;
  // The distance along a cubic can have several minima, so a scan of 129 parameters first finds
  // the neighbourhood of the smallest. The search below would be misled by a second minimum if it
  // began with the whole curve.
  for (int k = 0; k <= 128; ++k)
    if (double d = dist(k / 128.0); d < best) best = d, bt = k / 128.0;
  // One scan step to each side of the best parameter, kept within 0 and 1 so that the search does
  // not leave the section.
  double lo = std::max(0.0, bt - 1 / 128.0), hi = std::min(1.0, bt + 1 / 128.0);
  // Each round drops a third of the interval, so after 50 rounds it has shrunk by a factor of more
  // than a hundred million.
  for (int k = 0; k < 50; ++k) {
    double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (dist(m1) < dist(m2))
      hi = m2;
    else
      lo = m1;
  }
  // The scan's result stays in the comparison, so the refinement can lower the distance but never
  // raise it.
  return std::min(best, dist(lo));
}

const char* kFive[] = {"lmr10", "lmri10", "lmtt10", "lmssbx10", "lmex10"};

TEST(Type1Import, LatinModernIntoBeIsPointExactAgainstFontTools) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  for (const char* name : kFive) {
    SCOPED_TRACE(name);
    auto ft = fonttools_glyphs(lm_font(name));
    ASSERT_FALSE(ft.empty());
    for (int passes = 0; passes < 2; ++passes) {
      impimp_set_identity(passes == 0 ? 1 : 0);
      int result = -1;
      LmImport m = import_lm(dir, name, "be", 1000, &result);
      impimp_set_identity(0);
      ASSERT_EQ(result, 0);
      // The streamed text is evaluated only if the expectation fails, and then the list has an
      // entry. front() is thus not called on an empty list.
      EXPECT_TRUE(m.errors.empty()) << m.errors.front();
      RecordFont f(11);
      ASSERT_EQ(f.open(m.out, true), 0);
      int mismatches = 0;
      for (auto& [gname, number] : m.numbers) {
        Character c;
        int n = number;
        ASSERT_EQ(f.be("READ", &n, c, true), 0) << gname;
        const Glyph& g = ft[gname];
        // The stored left side bearing is also the x minimum that was taken off the points, so it
        // serves to move the contours back.
        const float xmin = c.header[orl::rws::kSlotLsb];
        // Widths and side bearings as the driver sets them.
        EXPECT_EQ(c.header[orl::rws::kSlotAdvance], g.width) << gname;
        EXPECT_FLOAT_EQ(c.header[orl::rws::kSlotRsb], c.header[orl::rws::kSlotAdvance] -
                                                          c.header[orl::rws::kSlotLsb] -
                                                          c.header[orl::rws::kSlotBlack])
            << gname;
        auto ours = be_contours(c, xmin);
        auto theirs = g.contours;
        for (auto& k : ours) drop_closing_line(k);
        for (auto& k : theirs) drop_closing_line(k);
        bool same = ours.size() == theirs.size();
        for (std::size_t k = 0; same && k < ours.size(); ++k) {
          if (ours[k] == theirs[k]) {
            // The same direction: the same AreaPen sign.
            same = (signed_area(ours[k]) > 0) == (g.areas[k] > 0) || std::fabs(g.areas[k]) < 1;
          } else if (passes == 1) {
            // With the improvement passes a contour may come reversed (Type 1
            // outer contours run counter-clockwise, the suite's clockwise);
            // nothing else changes.
            std::multiset<std::pair<int, int>> a, b;
            // A reversed contour has the same points in another order and with other codes, so
            // only the coordinates are compared, as multisets that also count repeated points. The
            // area must then have the opposite sign.
            for (auto& p : ours[k]) a.insert({p.x, p.y});
            for (auto& p : theirs[k]) b.insert({p.x, p.y});
            same = a == b && (signed_area(ours[k]) > 0) != (g.areas[k] > 0);
          } else {
            same = false;
          }
        }
        // Every difference is counted, but only the first three are named, which keeps the output
        // short when a whole font is off.
        if (!same && ++mismatches <= 3) ADD_FAILURE() << gname << " differs (passes " << passes << ")";
      }
      EXPECT_EQ(mismatches, 0);
      // Header words from the reference characters.
      const std::int16_t* h = f.header();
      auto ymax = [&](const char* gname) {
        int v = -100000;
        for (auto& k : ft[gname].contours)
          for (auto& p : k) v = std::max(v, p.y);
        return v;
      };
      auto ymin = [&](const char* gname) {
        int v = 100000;
        for (auto& k : ft[gname].contours)
          for (auto& p : k) v = std::min(v, p.y);
        return v;
      };
      // Not every font has the reference glyphs, and looking up a missing name with ft[...] would
      // add an empty glyph. At body size 1000 a font unit is one unit of the output, so the
      // heights can be compared without scaling.
      if (ft.count("H")) {
        EXPECT_EQ(h[59], ymax("H"));
      }
      if (ft.count("x")) {
        EXPECT_EQ(h[61], ymax("x"));
      }
      if (ft.count("underscore")) {
        // This word is the thickness of the underscore, from its lowest to its highest point,
        // where the words for H and x are taken from the top alone.
        EXPECT_EQ(h[64], ymax("underscore") - ymin("underscore"));
      }
      EXPECT_EQ(h[60], 1000);
    }
  }
}

// lmr10 with its charstrings written for another /lenIV (t1disasm, the
// Private dict given "/lenIV N def", t1asm): 0 and 2 leading bytes, and -1
// for charstrings not encrypted, import every glyph exactly as the font
// with the default of four bytes does.
TEST(Type1Import, AnyLenIVImportsAsTheDefaultDoes) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  std::string text;
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", lm_font("lmr10")}, &text));
  const std::string marker = "dict dup begin\n";
  // The search starts at "/Private" because the same words may open another dictionary further up,
  // where the entry would have no effect on the charstrings.
  const auto at = text.find(marker, text.find("/Private"));
  ASSERT_NE(at, std::string::npos);
  int result = -1;
  LmImport plain = import_lm(dir, "lmr10", "be", 1000, &result);
  ASSERT_EQ(result, 0);
  RecordFont want(11);
  ASSERT_EQ(want.open(plain.out, true), 0);
  for (int len_iv : {0, -1, 2}) {
    SCOPED_TRACE(len_iv);
    std::string edited = text;
    // The entry goes directly behind the opening of the dictionary, and so before the subroutines
    // and charstrings whose encryption depends on it.
    edited.insert(at + marker.size(), "/lenIV " + std::to_string(len_iv) + " def\n");
    const std::string pfb = dir.file("lenIV" + std::to_string(len_iv) + ".pfb");
    ASSERT_TRUE(assemble(edited, pfb));
    LmImport m = import_lm(dir, "lmr10", "be", 1000, &result, pfb);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    RecordFont got(12);
    ASSERT_EQ(got.open(m.out, true), 0);
    EXPECT_EQ(got.header()[58], want.header()[58]);
    int compared = 0;
    for (auto& [gname, number] : plain.numbers) {
      Character a, b;
      int n = number, k = number;
      ASSERT_EQ(want.be("READ", &n, a, true), 0) << gname;
      ASSERT_EQ(got.be("READ", &k, b, true), 0) << gname;
      for (int i = orl::rws::kSlotPoints; i <= orl::rws::kSlotYMax; ++i) ASSERT_EQ(a.header[i], b.header[i]) << gname;
      ASSERT_EQ(a.codes, b.codes) << gname;
      ASSERT_EQ(a.x, b.x) << gname;
      ASSERT_EQ(a.y, b.y) << gname;
      ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(plain.numbers.size()));
  }
}

// lmr10 with three glyphs renamed to the glyph list's other names for their
// code points (t1disasm, the names changed, t1asm): nonbreakingspace,
// softhyphen and mu1 get the standard layout's rows of NO-BREAK SPACE, SOFT
// HYPHEN and MICRO SIGN, with the outlines the original names give them.
TEST(Type1Import, GlyphListNamesFindTheRowsOfTheirCodePoints) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  std::string text;
  ASSERT_TRUE(run_capture({"/usr/bin/t1disasm", lm_font("lmr10")}, &text));
  // The pipeline's own layout is needed here. A table made from the font's names, as in the other
  // tests, would contain the new names and match them directly, without the step through the code
  // point.
  const std::string layout = std::string(ORL_SOURCE_DIR) + "/pipeline/data/brennootf.cha";
  const std::string plain = dir.file("plain.be"), renamed = dir.file("renamed.be"), pfb = dir.file("renamed.pfb");
  char fmt[3] = "be";
  ASSERT_EQ(convert_type1_to_bezk(lm_font("lmr10").c_str(), plain.c_str(), layout.c_str(), "", 1000, fmt, nullptr), 0);
  const std::pair<const char*, const char*> renames[] = {
      {"nbspace", "nonbreakingspace"}, {"sfthyphen", "softhyphen"}, {"mu", "mu1"}};
  for (const auto& [from, to] : renames) {
    // Every "/name" followed by a blank or a brace: the charstring's key
    // and the Encoding's entry.
    const std::regex key("/" + std::string(from) + "([ {])");
    // The blank or brace after the name is part of the pattern, so "/mu" does not match the
    // beginning of a longer name such as "/multiply". It is captured and written back by "$1".
    const std::string before = text;
    text = std::regex_replace(text, key, "/" + std::string(to) + "$1");
    // Without this check a name missing from the font would leave the text unchanged, and the
    // comparison below would pass without testing that name.
    ASSERT_NE(text, before) << from;
  }
  ASSERT_TRUE(assemble(text, pfb));
  ASSERT_EQ(convert_type1_to_bezk(pfb.c_str(), renamed.c_str(), layout.c_str(), "", 1000, fmt, nullptr), 0);
  RecordFont want(11), got(12);
  ASSERT_EQ(want.open(plain, true), 0);
  ASSERT_EQ(got.open(renamed, true), 0);
  // The last three digits are the code points of the three characters: 160 for the no-break space,
  // 173 for the soft hyphen and 181 for the micro sign.
  for (int number : {10160, 10173, 10181}) {
    SCOPED_TRACE(number);
    Character a, b;
    int n = number, k = number;
    ASSERT_EQ(want.be("READ", &n, a, true), 0);
    ASSERT_EQ(got.be("READ", &k, b, true), 0) << "the renamed glyph did not find its row";
    EXPECT_EQ(a.header[orl::rws::kSlotAdvance], b.header[orl::rws::kSlotAdvance]);
    EXPECT_EQ(a.codes, b.codes);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
  }
}

// lmr10 cut short, as PFB, PFA and raw binary, at 30 % and at 90 % of its
// bytes: the import fails with a non-zero result, names what is missing
// where the reader gets that far, and writes no font.
TEST(Type1Import, FontCutShortIsRefusedAndWritesNothing) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  const std::string pfb = lm_font("lmr10"), pfa = dir.file("whole.pfa");
  std::string ignored;
  ASSERT_TRUE(run_capture({"/usr/bin/t1ascii", pfb, pfa}, &ignored));
  std::vector<std::pair<std::string, std::vector<unsigned char>>> forms = {
      {"pfb", read_bytes(pfb)}, {"pfa", read_bytes(pfa)}, {"raw", pfb_bodies(read_bytes(pfb))}};
  const std::string cha = dir.file("l.cha");
  LoadedFont lf(pfb);
  std::vector<std::pair<int, std::string>> rows;
  int next = 2000;
  for (auto& cs : lf.font.charstrings) rows.push_back({next++, cs.name});
  write_text(cha, layout_text(rows));
  // Cut between two CharStrings entries (the plain text cut in front of
  // the line of the entry at 30 %, encrypted again, without the trailer):
  // every entry read is whole, and only the missing "closefile" tells.
  {
    const auto whole = read_bytes(pfb);
    const std::size_t trailer = [&] {
      std::size_t p = 0, last = 0;
      // A PFB segment starts with the byte 128, a type and a length in four bytes, lowest first;
      // type 3 marks the end of the file. The walk stops there, so last holds the length of the
      // final segment, the trailer. The three lower length bytes are enough for segments below 16
      // MB.
      while (p + 6 <= whole.size() && whole[p] == 128 && whole[p + 1] != 3) {
        last = whole[p + 2] | whole[p + 3] << 8 | whole[p + 4] << 16;
        p += 6 + last;
      }
      return last;
    }();
    auto between = edited_raw(pfb, [](std::string& t) {
      // Starts 30 % of the way from "/CharStrings" to the end of the text and goes on to the next
      // line that begins with a slash. Keeping the line break and cutting right after it leaves
      // the last entry whole.
      const auto k = t.find("\n/", t.find("/CharStrings") + (t.size() - t.find("/CharStrings")) * 3 / 10);
      t.resize(k + 1);
    });
    between.resize(between.size() - trailer);
    forms.push_back({"between", between});
  }
  for (auto& [form, bytes] : forms) {
    for (double part : {0.3, 0.9, 1.0}) {
      // The "between" form is already cut and is used in full, at 1.0 only. The other three are
      // whole fonts and run only at 0.3 and 0.9, since at 1.0 they would import.
      if ((form == "between") != (part == 1.0)) continue;
      SCOPED_TRACE(form + " " + std::to_string(part));
      // Form and part are both in the output's name, so the test for a missing file cannot be
      // misled by the output of another round.
      const std::string cut = dir.file("cut." + form), out = dir.file("cut" + form + std::to_string(part) + ".be");
      write_bytes(cut, {bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * part)});
      ProgressLog::lines().clear();
      char fmt[3] = "be";
      const int result = convert_type1_to_bezk(cut.c_str(), out.c_str(), cha.c_str(), "", 1000, fmt,
                                               &ProgressLog::callback);
      EXPECT_NE(result, 0);
      EXPECT_FALSE(exists(out));
      // Other codes mean that the file was refused before its entries were read, so a message
      // about the cut is demanded only with 6.
      if (result == 6) {
        bool named = false;
        for (auto& l : ProgressLog::lines()) named |= l.find("cut short") != std::string::npos;
        EXPECT_TRUE(named) << (ProgressLog::lines().empty() ? "" : ProgressLog::lines().back());
      }
    }
  }
}

// The ZK sampling of every glyph at body size 15000: curve points within
// the truncation of a point of their cubic, anchors kept, starts kept.
TEST(Type1Import, LatinModernZkSamplesLieOnTheirCubics) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  for (const char* name : kFive) {
    SCOPED_TRACE(name);
    LoadedFont lf(lm_font(name));
    ASSERT_TRUE(lf.ok());
    auto& buf = lf.points;
    ImportOutline& out = lf.outline;
    int bad = 0, skipped = 0;
    for (int g = 0; g < lf.font.entry_count; ++g) {
      ASSERT_EQ(lf.interpret(g), 0);
      // The factor 15 takes the 1000 units of the font to the body size of 15000. A result other
      // than 0 means that a coordinate left the 16-bit range, and such a glyph has no samples to
      // check.
      if (apply_font_matrix(buf.data(), 15, 0, 0, 15, 0, 0, lf.font.point_count) != 0) {
        ++skipped;
        continue;
      }
      // count runs on over all contours, because each call appends its samples to the same list.
      // first is the index of the contour's first BE point and moves on by the contour's size.
      int count = 0, first = 0;
      for (int c = 0; c < lf.font.contour_count; ++c) {
        const int n = out.contours[static_cast<std::size_t>(c)].count;
        const int before = count;
        ASSERT_EQ(be_contour_to_zk(buf.data(), first, first + n - 1, out.zk.data(), kImportZkPoints, count), 0);
        // Walk the contour: each anchor in order, a section's samples
        // between its two anchors.
        auto at = [&](int z, const ImportPoint& a) {
          return z < count && out.zk[static_cast<std::size_t>(z)].x == a.x &&
                 out.zk[static_cast<std::size_t>(z)].y == a.y;
        };
        int z = before;
        const int last = first + n - 1;
        // p walks the BE points and z the samples. A line moves both on by one; a curve moves p by
        // three and z to the sample on the curve's end point.
        for (int p = first; p <= last;) {
          // Once an anchor is missing the two lists are out of step, so the rest of the contour is
          // given up and counted as one failure.
          if (!at(z, buf[static_cast<std::size_t>(p)])) {
            ++bad;
            break;
          }
          // A code 14 after the anchor announces a curve, which needs three more points inside
          // this contour. Anything else is a single step to the next anchor.
          if (p + 3 > last || buf[static_cast<std::size_t>(p + 1)].code != 14) {
            ++z;
            ++p;
            continue;
          }
          const ImportPoint& end = buf[static_cast<std::size_t>(p + 3)];
          // The first loop finds the first sample on the end anchor, and the second goes on over
          // direct repeats of it, so z stands on the last of them when the next section starts.
          int e = z + 1;
          while (e < count && !at(e, end)) ++e;
          while (e + 1 < count && at(e + 1, end)) ++e;
          // Cutting off the fraction moves a sample by less than 1 in x and in y, so by less than
          // the square root of 2, about 1.4142. The limit lies just above that.
          for (int k = z + 1; k < e; ++k)
            if (distance_to_cubic(buf.data(), p, out.zk[static_cast<std::size_t>(k)]) > 1.415) ++bad;
          z = e;
          p += 3;
        }
        first += n;
      }
      finish_zk_outline(out, count, lf.font.contour_count, 1, 15000);
      // Every contour keeps its start and stays closed.
      int starts = 0;
      // After finishing, header word 7 holds the number of points. Each contour must still have
      // exactly one point with code 12, so their number has to equal the number of contours.
      for (int k = 0; k < out.header[7]; ++k) starts += out.zk[static_cast<std::size_t>(k)].code == 12;
      if (starts != lf.font.contour_count) ++bad;
    }
    EXPECT_EQ(bad, 0);
    // lmex10 is the one font of the five in which glyphs may leave the 16-bit range at this size.
    // In the others a skipped glyph would mean that the check had missed it.
    if (std::string(name) != "lmex10") {
      EXPECT_EQ(skipped, 0);
    }
  }
}

// The sampler's quick parameter search gives the same samples as the exact
// one for every glyph.
TEST(Type1Import, LatinModernZkSamplesEqualTheExactSearch) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  for (const char* name : kFive) {
    SCOPED_TRACE(name);
    LoadedFont lf(lm_font(name));
    ASSERT_TRUE(lf.ok());
    auto& buf = lf.points;
    ImportOutline& out = lf.outline;
    // One list for each search, so both results of a glyph are at hand together. They are made
    // once per font, and only the first counts[mode] entries belong to the current glyph.
    std::vector<ImportPoint> fast(kImportZkPoints), exact(kImportZkPoints);
    int differ = 0;
    for (int g = 0; g < lf.font.entry_count; ++g) {
      ASSERT_EQ(lf.interpret(g), 0);
      if (apply_font_matrix(buf.data(), 15, 0, 0, 15, 0, 0, lf.font.point_count) != 0) continue;
      int counts[2] = {0, 0};
      for (int mode = 0; mode < 2; ++mode) {
        // The switch holds until it is set again, so it is chosen anew for each mode and put back
        // to the quick search after both. The glyph is interpreted only once, and both modes
        // sample the same points.
        type1_zk_exact_search(mode == 1);
        ImportPoint* zk = mode == 0 ? fast.data() : exact.data();
        int first = 0;
        for (int c = 0; c < lf.font.contour_count; ++c) {
          const int n = out.contours[static_cast<std::size_t>(c)].count;
          ASSERT_EQ(be_contour_to_zk(buf.data(), first, first + n - 1, zk, kImportZkPoints, counts[mode]), 0);
          first += n;
        }
      }
      type1_zk_exact_search(false);
      bool same = counts[0] == counts[1];
      for (int k = 0; same && k < counts[0]; ++k)
        same = fast[static_cast<std::size_t>(k)].x == exact[static_cast<std::size_t>(k)].x &&
               fast[static_cast<std::size_t>(k)].y == exact[static_cast<std::size_t>(k)].y &&
               fast[static_cast<std::size_t>(k)].code == exact[static_cast<std::size_t>(k)].code;
      differ += !same;
    }
    EXPECT_EQ(differ, 0);
  }
}

TEST(Type1Import, LatinModernIntoZkSkipsOnlyGlyphsBeyond16Bits) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  for (const char* name : {"lmr10", "lmex10"}) {
    SCOPED_TRACE(name);
    int result = -1;
    // Compared with the finished ZK lists as the labelling leaves them:
    // the passes stay off (also those the labelling runs first) until the
    // comparison is done.
    struct PassesOff {
      // The setting is tied to the object's life, so the destructor also restores it when an
      // ASSERT leaves the test early.
      PassesOff() { impimp_set_identity(1); }
      ~PassesOff() { impimp_set_identity(0); }
    } passes_off;
    LmImport m = import_lm(dir, name, "zk", 15000, &result);
    ASSERT_EQ(result, 0);
    // The only failure accepted is a glyph too large for 16 bits at this body size. Any other
    // error text fails the test, with the text as its message.
    for (auto& e : m.errors) EXPECT_NE(e.find("16-bit coordinate range at body size 15000"), std::string::npos) << e;
    if (std::string(name) == "lmr10") {
      EXPECT_TRUE(m.errors.empty());
    } else {
      EXPECT_FALSE(m.errors.empty());
    }
    // Every other glyph was written.
    RecordFont f(11);
    ASSERT_EQ(f.open(m.out, true), 0);
    std::size_t written = 0;
    for (auto& [gname, number] : m.numbers) {
      Character c;
      int n = number;
      written += f.zk("READ", &n, c) == 0;
    }
    // A failed glyph gives one error text and no character, so the written characters and the
    // errors together must account for every glyph of the font.
    EXPECT_EQ(written, m.numbers.size() - m.errors.size());
    // The characters read back are the finished ZK lists (x from the
    // character's x minimum), with widths and bearings.
    LoadedFont lf(m.pfb);
    ASSERT_TRUE(lf.ok());
    int differ = 0;
    for (int g = 0; g < lf.font.entry_count; ++g) {
      ASSERT_EQ(lf.interpret(g), 0);
      // Leaves out the same glyphs that the import refused. They have no character in the output,
      // and the READ below would fail for them.
      if (apply_font_matrix(lf.points.data(), 15, 0, 0, 15, 0, 0, lf.font.point_count) != 0) continue;
      int count = 0, first = 0;
      // The labelling takes the outline as a whole and not contour by contour, so the contour
      // sizes are added up to the total number of points.
      for (int c = 0; c < lf.font.contour_count; ++c) first += lf.outline.contours[static_cast<std::size_t>(c)].count;
      ASSERT_EQ(label_zk_outline(lf.points.data(), first, 15000, lf.outline.zk.data(), kImportZkPoints, count), 0);
      const char* gname = lf.font.charstrings[static_cast<std::size_t>(g)].name;
      finish_zk_outline(lf.outline, count, lf.font.contour_count, m.numbers[gname], 15000, false);
      const auto& h = lf.outline.header;
      Character c;
      int n = m.numbers[gname];
      ASSERT_EQ(f.zk("READ", &n, c), 0) << gname;
      bool same = c.size() == h[7] && c.header[orl::rws::kSlotAdvance] == h[8] &&
                  c.header[orl::rws::kSlotLsb] == h[9] && c.header[orl::rws::kSlotRsb] == h[11];
      for (int k = 0; same && k < c.size(); ++k) {
        const ImportPoint& q = lf.outline.zk[static_cast<std::size_t>(k)];
        // h[12] is the x minimum of the finished list. It is subtracted because the character was
        // stored with x counted from there; y is stored unchanged.
        same = c.codes[static_cast<std::size_t>(k)] == q.code && c.x[static_cast<std::size_t>(k)] == q.x - h[12] &&
               c.y[static_cast<std::size_t>(k)] == q.y;
      }
      if (!same && ++differ <= 3) ADD_FAILURE() << gname << " read back differs";
    }
    EXPECT_EQ(differ, 0);
  }
}

// Goes through every installed font in BE at body size 1000, where the test is only that the
// import succeeds and no glyph is reported as failed. The outlines are compared in the tests
// above.
TEST(Type1Import, EveryLatinModernFontImportsWithoutAFailedGlyph) {
  if (!exists(lm_font("lmr10"))) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  int fonts = 0;
  for (auto& e : std::filesystem::directory_iterator(kLmDir)) {
    if (e.path().extension() != ".pfb") continue;
    ++fonts;
    const std::string name = e.path().stem().string();
    SCOPED_TRACE(name);
    int result = -1;
    LmImport m = import_lm(dir, name, "be", 1000, &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(m.errors.empty()) << m.errors.front();
    // Removes each output once it has been checked, so the scratch directory does not fill up with
    // one font for every file in the directory.
    std::filesystem::remove(m.out);
  }
  // Guards against a run over a nearly empty directory, in which the loop would pass without
  // having tested much.
  EXPECT_GT(fonts, 50);
}

}  // namespace
