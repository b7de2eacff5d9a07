// The context's routines on made-up CFF data: outline assembly, headers,
// scaling, numbering, formats and the VTM writer's rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "fontfiles/record_font.h"
#include "import/cff/bezk.h"
#include "import/cff/import_otf.h"

namespace {

// Exercises the outline, numbering, layout, format and VTM routines of a BezkContext on glyphs
// made up in memory. A test builds a Synthetic, adds glyphs, loads one by its index and reads the
// results from the context's arrays, header and status. Messages go through collect into g_msgs,
// which the tests share, so a test clears it before the step whose messages it counts with
// count_said. Numbering and output also need a layout file, which is written, opened and checked
// before characters are numbered or written.
std::vector<std::string> g_msgs;
void collect(int, const char* t) { g_msgs.emplace_back(t); }
// Counts the messages that contain the text, not its occurrences: a message holding it twice adds
// one.
int count_said(const std::string& part) {
  int n = 0;
  for (const auto& m : g_msgs) n += m.find(part) != std::string::npos;
  return n;
}

using orl::cff::TxGlyph;
using orl::cff::TxPathOp;

constexpr std::int32_t F(double v) { return static_cast<std::int32_t>(v * 65536); }
TxPathOp mv(double x, double y) { return {'m', {F(x), F(y)}}; }
TxPathOp ln(double x, double y) { return {'l', {F(x), F(y)}}; }
// Two control points, then the end point; the curve starts where the operation before it ended.
TxPathOp cv(double a, double b, double c, double d, double e, double f) {
  return {'c', {F(a), F(b), F(c), F(d), F(e), F(f)}};
}
TxPathOp endc() { return {'e', {}}; }

// A context over made-up CFF data: glyphs by name (or CID) with their paths.
struct Synthetic {
  // Made in the constructor and freed in the destructor, so a Synthetic must not be copied.
  BezkContext* c;
  explicit Synthetic(bool cid = false, int upem = 1000) {
    int st = 0;
    // No font path is given; the reader is put in by hand below, and has_font_info is set to
    // match.
    c = bezk_context_new(nullptr, &st, collect, nullptr);
    c->reader = std::make_unique<orl::cff::TxFont>();
    auto& info = c->reader->info;
    info.cid_keyed = cid;
    info.units_per_em = upem;
    info.strings.push_back("Test-Regular");
    // An index into info.strings, where the font's name was just pushed first.
    info.font_name = 0;
    c->has_font_info = true;
  }
  ~Synthetic() { bezk_context_free(c); }
  // Returns the new glyph's index, which bezk_load_glyph takes. In a CID-keyed font the name is
  // ignored and the id is the CID; otherwise the id is the index of the name's string, 1 for the
  // first glyph since 0 is the font's name.
  int add(const std::string& name, std::vector<TxPathOp> ops, int width = 500, int left = 0, int cid = -1) {
    TxGlyph g;
    g.has_path = g.has_metrics = true;
    auto& info = c->reader->info;
    if (info.cid_keyed) {
      g.id = cid;
    } else {
      info.strings.push_back(name);
      g.id = static_cast<int>(info.strings.size()) - 1;
    }
    g.width = width;
    g.left = left;
    g.ops = std::move(ops);
    c->reader->glyphs.push_back(g);
    // The count must follow the glyph list, as both describe the same set.
    info.n_glyphs = static_cast<int>(c->reader->glyphs.size());
    return info.n_glyphs - 1;
  }
};

// Closing contours (each row a rule of the outline assembly).
TEST(BezkOutline, ClosingContours) {
  // The codes expected for the stored points: 12 starts a contour, 13 is a line's corner, 14 a
  // curve's control point and 15 its end. A start and two lines thus give 12, 13, 13 and a further
  // 13 that closes the contour.
  struct Row {
    const char* rule;
    std::vector<TxPathOp> ops;
    std::vector<std::int16_t> codes;
    int removed_warnings, missing_end;
  } rows[] = {
      {"start and one line: removed with the warning", {mv(0, 0), ln(10, 0), endc()}, {}, 1, 0},
      {"start and two lines: a closing corner at the start", {mv(0, 0), ln(10, 0), ln(10, 10), endc()}, {12, 13, 13, 13}, 0, 0},
      {"last point on the start: nothing added", {mv(0, 0), ln(10, 0), ln(10, 10), ln(0, 0), endc()}, {12, 13, 13, 13}, 0, 0},
      {"a curve back to the start", {mv(0, 0), cv(0, 10, 10, 10, 10, 0), cv(10, -10, 0, -10, 0, 0), endc()},
       {12, 14, 14, 15, 14, 14, 15}, 0, 0},
      {"no endchar: fixed", {mv(0, 0), ln(10, 0), ln(10, 10)}, {12, 13, 13, 13}, 0, 1},
      {"a move closes the contour before it", {mv(0, 0), ln(5, 0), ln(5, 5), mv(20, 20), ln(30, 20), ln(30, 30), endc()},
       {12, 13, 13, 13, 12, 13, 13, 13}, 0, 0},
  };
  for (const Row& r : rows) {
    // A new context for each row, so no outline or status carries over.
    Synthetic s;
    const int g = s.add("a", r.ops);
    g_msgs.clear();
    ASSERT_NE(bezk_load_glyph(s.c, g), nullptr) << r.rule;
    // Compares only the first point_count codes, the part that belongs to the loaded glyph.
    EXPECT_EQ(std::vector<std::int16_t>(s.c->codes.begin(), s.c->codes.begin() + s.c->point_count), r.codes) << r.rule;
    EXPECT_EQ(count_said("[WARNING] removed contour with less than 2 points"), r.removed_warnings) << r.rule;
    EXPECT_EQ(count_said("[WARNING] missing endchar fixed"), r.missing_end) << r.rule;
    if (!r.codes.empty()) {  // the closing point sits on its contour's start
      // Walks back from the last point to the nearest code 12, so the check covers the last
      // contour. The guard above keeps out the removed contour, where the index would start at -1.
      std::size_t last = static_cast<std::size_t>(s.c->point_count - 1), start = last;
      while (s.c->codes[start] != 12) --start;
      EXPECT_EQ(s.c->x[last], s.c->x[start]) << r.rule;
      EXPECT_EQ(s.c->y[last], s.c->y[start]) << r.rule;
    }
  }
}

TEST(BezkOutline, HeaderShiftAndEmptyGlyph) {
  Synthetic s;
  const int box = s.add("box", {mv(120, 0), ln(220, 0), ln(220, 300), ln(120, 300), endc()}, 400, 120);
  const int space = s.add("space", {endc()}, 333);
  ASSERT_NE(bezk_load_glyph(s.c, box), nullptr);
  const float* h = s.c->char_header.data();
  EXPECT_EQ(s.c->x[0], 0);  // the outline starts at x = 0
  EXPECT_EQ(h[9], 120);     // the side bearing stays the reader's left edge
  // The box runs from x = 120 to 220, so it is 100 wide; of the advance of 400, 400 - 120 - 100 =
  // 180 is left on its right.
  EXPECT_EQ(h[10], 100);
  EXPECT_EQ(h[11], 180);
  EXPECT_EQ(h[12], 0);
  EXPECT_EQ(h[15], 300);
  ASSERT_NE(bezk_load_glyph(s.c, space), nullptr);
  // With no points there is no edge to measure from, and the advance of 333 is split into 166.5
  // and 166.5.
  EXPECT_EQ(s.c->char_header[9], 166.5f);  // half the advance on either side
  EXPECT_EQ(s.c->char_header[11], 166.5f);
}

TEST(BezkOutline, ScalingAndUnits) {
  // 1000 units as ZK at 15000: scaled by 15 before the conversion, not after.
  {
    Synthetic s;
    const int g = s.add("o", {mv(0, 0), cv(0, 100, 100, 100, 100, 0), cv(100, -100, 0, -100, 0, 0), endc()}, 200, 0);
    // Format and body size are set before the load because loading does the scaling and the
    // conversion.
    std::snprintf(s.c->format, sizeof s.c->format, "zk");
    s.c->bodysize = 15000;
    ASSERT_NE(bezk_load_glyph(s.c, g), nullptr);
    // The advance scales like the points: 200 * 15 = 3000.
    EXPECT_EQ(s.c->char_header[8], 3000);
    EXPECT_NEAR(s.c->char_header[15], 1125, 2);  // the curve's top: 0.75 * 100 * 15
    for (int k = 0; k < s.c->point_count; ++k) EXPECT_GE(s.c->codes[static_cast<std::size_t>(k)], 12);
  }
  // Units per em 0 count 1000, with the warning.
  {
    Synthetic s(false, 0);
    const int g = s.add("l", {mv(0, 0), ln(10, 0), ln(10, 10), endc()}, 50);
    s.c->bodysize = 2000;
    g_msgs.clear();
    ASSERT_NE(bezk_load_glyph(s.c, g), nullptr);
    EXPECT_EQ(count_said("[WARNING] invalid bodysize of 0 changed to 1000"), 1);
    // With 1000 in place of the 0, the factor is 2000 / 1000 = 2 and the width of 50 becomes 100.
    EXPECT_EQ(s.c->char_header[8], 100);
  }
  // A glyph index the reader has no record for.
  {
    Synthetic s;
    g_msgs.clear();
    // The font has no glyphs at all, so the load gives null and leaves the reason in the status.
    EXPECT_EQ(bezk_load_glyph(s.c, 5), nullptr);
    EXPECT_EQ(s.c->status, kBezkNoGlyph);
    EXPECT_EQ(count_said("[ERROR] glyph info not available for glyph ID 5"), 1);
  }
}

TEST(BezkStrings, UndefinedAndCidNames) {
  Synthetic s;
  // A bad string index yields a readable placeholder rather than null; only the status tells it
  // from real text.
  EXPECT_STREQ(bezk_cff_string(s.c, -1), "(--- UNDEFINED STRING ---)");
  EXPECT_EQ(s.c->status, kBezkNoString);
  EXPECT_STREQ(bezk_cid_name(-1), "CID65535");  // as an unsigned 16-bit number
  EXPECT_EQ(bezk_open_cff(nullptr, "x"), kBezkInvalid);
  EXPECT_EQ(bezk_reset_outline(nullptr), kBezkInvalid);
}

// CTest runs the cases of this program in parallel processes: each writes a
// layout file of its own.
std::string write_cha(const std::string& rows, const std::string& name = "t.cha") {
  const std::string p = std::string(::testing::TempDir()) + std::to_string(::getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
  // The stream is a temporary, closed at the end of this statement, so the file is complete when
  // its path is returned. The first of the rows must be the line of column names.
  std::ofstream(p) << "Version 002.000\nStarttable\n" << rows << "Endtable\n";
  return p;
}

// Made-up numbers: after the layout's largest; .notdef beyond all of them;
// reserved numbers passed over.
TEST(BezkNumbering, MadeUpNumbers) {
  Synthetic s;
  // 500 is the largest number in the layout, though its glyph "a" is not in the font; made-up
  // numbers start from it.
  std::string rows = "BrennoNum;PSName\n500;a\n";
  // These 297 listed glyphs and the three after them make 300; the three unlisted ones have the
  // indexes 297, 298 and 299.
  for (int k = 0; k < 297; ++k) s.add("g" + std::to_string(k), {endc()});
  s.add("unlisted1", {endc()});
  s.add(".notdef", {endc()});
  s.add("unlisted2", {endc()});
  for (int k = 0; k < 297; ++k) rows += std::to_string(k + 1) + ";g" + std::to_string(k) + "\n";
  ASSERT_EQ(open_cha_file(s.c, write_cha(rows).c_str()), 0);
  ASSERT_EQ(bezk_check_layout(s.c), 0);
  std::string name;
  // The number is worked out for the glyph loaded last, so each query has to load first.
  auto number_of = [&](int g) {
    EXPECT_NE(bezk_load_glyph(s.c, g), nullptr);
    return bezk_character_number(s.c, name);
  };
  EXPECT_EQ(number_of(3), 4);  // listed
  g_msgs.clear();
  EXPECT_EQ(number_of(297), 501);
  EXPECT_EQ(count_said("[WARNING] \"unlisted1\" missing in layout list, BrennoNum 501 is made up"), 1);
  EXPECT_EQ(number_of(298), 812);  // 501 + 300 glyphs + 11
  // The number given to .notdef did not move the running count, which goes on from 501 to 502.
  EXPECT_EQ(number_of(299), 502);

  // 1154 and 1155 are reserved: a number reaching them jumps to 1156.
  s.c->next_made_up = 1154;
  // The same glyph got 501 before: a made-up number is not remembered but drawn anew with each
  // query.
  EXPECT_EQ(number_of(297), 1156);
  EXPECT_TRUE(bezk_reserved_number(108));
  EXPECT_FALSE(bezk_reserved_number(109));
  // One above the largest signed 16-bit number; the result is then 0, with an error message.
  s.c->next_made_up = 32768;
  g_msgs.clear();
  EXPECT_EQ(number_of(297), 0);
  EXPECT_EQ(count_said("[ERROR] Brenno 32768 out of number range"), 1);
}

TEST(BezkNumbering, LayoutColumns) {
  Synthetic s;
  s.add("a", {endc()});
  g_msgs.clear();
  // Opening succeeds because the file itself is well formed; the missing column is found only by
  // bezk_check_layout, which asks for PSName as this font is name-keyed.
  ASSERT_EQ(open_cha_file(s.c, write_cha("BrennoNum;UNINum\n1;97\n").c_str()), 0);
  EXPECT_EQ(bezk_check_layout(s.c), kBezkLayoutColumn);
  EXPECT_EQ(count_said("[ERROR] \"PSName\" key missing in CHA file"), 1);
  EXPECT_EQ(open_cha_file(s.c, "/nonexistent/x.cha"), kBezkLayoutOpen);
  EXPECT_EQ(open_cha_file(s.c, nullptr), kBezkInvalid);
}

TEST(BezkFormat, Specifiers) {
  // The third field is the value bezk_parse_format returns: 0 for a known format, 1 when "be" was
  // put in its place. Letter case does not matter, and text after the first two letters is
  // ignored, as "zKfoo" shows.
  struct Row {
    const char* spec;
    const char* result;
    int invalid;
  } rows[] = {{"be", "be", 0}, {"ZK", "zk", 0}, {"zKfoo", "zk", 0}, {"Be", "be", 0}, {"", "be", 1}, {"z", "be", 1},
              {nullptr, "be", 1}, {"kz", "be", 1}};
  for (const Row& r : rows) {
    // Room for two letters and the terminator.
    char dst[3];
    EXPECT_EQ(bezk_parse_format(dst, r.spec), r.invalid) << (r.spec ? r.spec : "null");
    EXPECT_STREQ(dst, r.result);
  }
  // An empty specifier warns and keeps the format as it was.
  Synthetic s;
  std::snprintf(s.c->format, sizeof s.c->format, "zk");
  g_msgs.clear();
  // Returns 0 although the specifier is refused; the warning is the only sign of it.
  EXPECT_EQ(bezk_set_format(s.c, ""), 0);
  EXPECT_STREQ(s.c->format, "zk");
  EXPECT_EQ(count_said("[WARNING] invalid format specifier \"\" ignored"), 1);
  bezk_set_format(s.c, nullptr);
  EXPECT_EQ(count_said("[WARNING] invalid format specifier \"NULL\" ignored"), 1);
}

// Body size 0: warned by the conversion and by the VTM writer, 1000 both
// times; a font without Notice warns even with fallback lines at hand.
TEST(BezkVtm, BodysizeZeroAndMissingNotice) {
  Synthetic s;
  s.add("a", {endc()});
  g_msgs.clear();
  EXPECT_EQ(bezk_set_bodysize(s.c, 0), 0);
  EXPECT_EQ(s.c->bodysize, 1000);
  const std::string vtm = std::string(::testing::TempDir()) + "b.vtm";
  // Only slot 30 is filled, so the family name is the one line that can come from the fallback.
  VtmHeaderLines lines;
  lines.set(30, "FamilyName Fallback");
  // The 0 is passed again on purpose: the context already holds 1000, and the second of the two
  // warnings comes from this argument.
  EXPECT_EQ(bezk_write_vtm(s.c, vtm.c_str(), 0, &lines), 0);
  EXPECT_EQ(count_said("[WARNING] invalid bodysize 0, using 1000 instead"), 2);
  EXPECT_EQ(count_said("[WARNING] Notice entry missing in VTM output"), 1);
  std::ifstream in(vtm);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("\nFamilyName Fallback\nIsFixedPitch false\n"), std::string::npos) << ss.str();
  EXPECT_NE(ss.str().find("\nBodysize 1000\nUnderlinePosition -100\nUnderlineThickness 50\nEndFontMetrics\n"),
            std::string::npos);
  // A string over several lines is one VTM line.
  s.c->reader->info.strings.push_back("Copyright line one\nline two");
  // The string's index is its place in the list, here the last.
  s.c->reader->info.copyright = static_cast<int>(s.c->reader->info.strings.size()) - 1;
  ASSERT_EQ(bezk_write_vtm(s.c, vtm.c_str(), 1000, nullptr), 0);
  std::ifstream in2(vtm);
  std::stringstream ss2;
  ss2 << in2.rdbuf();
  EXPECT_NE(ss2.str().find("\nCopyright Copyright line one line two\nIsFixedPitch"), std::string::npos) << ss2.str();
  g_msgs.clear();
  // An empty path is refused as an invalid argument, while a path that cannot be opened has a
  // status of its own.
  EXPECT_EQ(bezk_write_vtm(s.c, "", 1000, nullptr), kBezkInvalid);
  EXPECT_EQ(count_said("[ERROR] no VTM file path specified"), 1);
  EXPECT_EQ(bezk_write_vtm(s.c, "/nonexistent/dir/x.vtm", 1000, nullptr), kBezkVtmOpen);
}

// Header defaults of a name-keyed font without H, x and underscore.
TEST(BezkOutput, HeaderDefaultsAndExistingFont) {
  Synthetic s;
  s.add("a", {mv(0, 0), ln(10, 0), ln(10, 10), endc()});
  const std::string path = std::string(::testing::TempDir()) + "h.be";
  // A font left by an earlier run would be opened as it is and keep its old header, so the file
  // must be gone first.
  std::remove(path.c_str());
  ASSERT_EQ(open_cha_file(s.c, write_cha("BrennoNum;PSName\n7;a\n", "h.cha").c_str()), 0);
  ASSERT_EQ(bezk_check_layout(s.c), 0);
  ASSERT_EQ(open_bezk_font(s.c, path.c_str()), 0);
  const std::int16_t* hw = s.c->out_font->header();
  // Covers words 59 to 64, the end being exclusive. Word 60 is the body size; 59, 61 and 64 would
  // be measured from H, x and underscore, which this font lacks.
  EXPECT_EQ(std::vector<std::int16_t>(hw + 59, hw + 65), (std::vector<std::int16_t>{667, 1000, 444, 250, 1000, 100}));
  ASSERT_NE(bezk_load_glyph(s.c, 0), nullptr);
  ASSERT_EQ(improve_for_font_import(s.c), 0);
  // The number is given by the caller; 7 matches the layout's row for "a".
  ASSERT_EQ(write_bezk_character(s.c, 7), 0);
  EXPECT_EQ(close_bezk_font(s.c), 0);
  // Opened again as it is: the header is kept, characters are added.
  s.c->bodysize = 2000;
  ASSERT_EQ(open_bezk_font(s.c, path.c_str()), 0);
  EXPECT_EQ(s.c->out_font->header()[60], 1000);
  EXPECT_EQ(close_bezk_font(s.c), 0);
  orl::rws::RecordFont f(12);
  ASSERT_EQ(f.open(path, true), 0);
  orl::rws::Character c;
  int n = 7;
  EXPECT_EQ(f.be("READ", &n, c, true), 0);
  // The start, two line corners and the closing point, as in the outline test.
  EXPECT_EQ(c.size(), 4);
  EXPECT_EQ(open_bezk_font(s.c, nullptr), kBezkInvalid);
}

}  // namespace
