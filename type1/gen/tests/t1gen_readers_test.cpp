// The readers of a Type 1 job: layout table, encoding list, VTM keys,
// statistic file, job fields and parameters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "fontfiles/tests/test_support.h"
#include "type1/gen/encoding.h"
#include "type1/gen/job_params.h"
#include "type1/gen/statistics.h"
#include "type1/gen/t1gen.h"

namespace {

using namespace orl::type1;
using orl::test::ScratchDir;

// The stream is a temporary, so it is flushed and closed at the end of that statement and a reader
// can open the file as soon as the path is returned. Binary mode keeps the line ends as given,
// which the CR LF lines of the VTM test need.
std::string write(const ScratchDir& d, const std::string& name, const std::string& text) {
  const std::string p = d.file(name);
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

// Job fields are 80 columns wide and padded with blanks, so the text is filled up to that width,
// and text beyond column 80 would be cut. field80("") gives the blank field that names no code
// column.
std::string field80(const std::string& text) {
  std::string f = text;
  f.resize(80, ' ');
  return f;
}

// Each table of the layout tests starts with these two lines, and the column header follows
// directly. A file that goes straight to the header is refused with status 3, as Statuses checks.
const std::string kHead = "Version 002.000\nStarttable\n";

// t1_read_layout: the .notdef row goes last, with its own values or the
// space's number; names, parts and the code column.
TEST(T1ReadLayout, RowsAndTheNotdefEntry) {
  ScratchDir d;
  struct Case {
    const char* rule;
    std::string table;
    std::string code_field;
    std::vector<std::tuple<int, int, int, int, std::string>> want;  // number, p1, p2, code, name ("" none)
  };
  // In the UNINum case the column holds 65601 = 65536 + 65, so the low 16 bits leave 65. The
  // appended .notdef row takes number 999 from the space in the first case, and the first row's
  // 101 or 201 where there is no space.
  const std::vector<Case> cases = {
      {"no .notdef row: one at the end with the space's number and code -1",
       kHead + "BrennoNum;PSName;PSNum\n101;A;65\n999;space;32\nEndtable\n", "",
       {{101, 0, 0, 65, "A"}, {999, 0, 0, 32, "space"}, {999, 0, 0, -1, ".notdef"}}},
      {"without a space the first row's number",
       kHead + "BrennoNum;PSName;PSNum\n101;A;65\nEndtable\n", "", {{101, 0, 0, 65, "A"}, {101, 0, 0, -1, ".notdef"}}},
      {"a .notdef row in the middle: the rows after it move up",
       kHead + "BrennoNum;PSName;PSNum\n101;A;65\n7;.notdef;0\n102;B;66\nEndtable\n", "",
       {{101, 0, 0, 65, "A"}, {102, 0, 0, 66, "B"}, {7, 0, 0, 0, ".notdef"}}},
      {"an empty PSName keeps its place without a name",
       kHead + "BrennoNum;PSName;PSNum\n101;;65\n102;B;66\nEndtable\n", "",
       {{101, 0, 0, 65, ""}, {102, 0, 0, 66, "B"}, {101, 0, 0, -1, ".notdef"}}},
      {"two BrennoComp columns give part 1 and part 2; negative numbers are 0",
       kHead + "BrennoNum;BrennoComp;BrennoComp;PSName;PSNum\n201;101;751;Adieresis;128\n-4;-1;3;x;120\nEndtable\n",
       "", {{201, 101, 751, 128, "Adieresis"}, {0, 0, 3, 120, "x"}, {201, 0, 0, -1, ".notdef"}}},
      {"the code column named by the field; a 32-bit column is cut to 16 bits",
       kHead + "BrennoNum;PSName;PSNum;UNINum\n101;A;65;65601\nEndtable\n", "UNINum",
       {{101, 0, 0, 65, "A"}, {101, 0, 0, -1, ".notdef"}}},
      {"a code column the table lacks gives -1",
       kHead + "BrennoNum;PSName\n101;A\nEndtable\n", "ANNum", {{101, 0, 0, -1, "A"}, {101, 0, 0, -1, ".notdef"}}},
  };
  for (const Case& c : cases) {
    const std::string path = write(d, "t.cha", c.table);
    T1EncodingList rows;
    // Starts at a value no case expects, so a reader that left the count alone would fail the
    // comparison below.
    std::int16_t count = -1;
    const std::string field = field80(c.code_field);
    ASSERT_EQ(t1_read_layout(path.c_str(), field.c_str(), rows, count, 2000), 0) << c.rule;
    // The count includes the .notdef row: two table rows without one give 3, while three rows that
    // already hold one stay 3. The check is an ASSERT because the loop below indexes rows by the
    // expected size.
    ASSERT_EQ(count, static_cast<int>(c.want.size())) << c.rule;
    for (std::size_t k = 0; k < c.want.size(); ++k) {
      const auto& [n, p1, p2, code, name] = c.want[k];
      EXPECT_EQ(rows[k].number, n) << c.rule << " row " << k;
      EXPECT_EQ(rows[k].part1, p1) << c.rule << " row " << k;
      EXPECT_EQ(rows[k].part2, p2) << c.rule << " row " << k;
      EXPECT_EQ(rows[k].code, code) << c.rule << " row " << k;
      // A row without a name and a row with an empty one both compare equal to "" here.
      EXPECT_EQ(rows[k].name.value_or(""), name) << c.rule << " row " << k;
    }
  }
}

// Status 0 is a table that was read, 1 a file that is not there, 2 more rows than the capacity
// holds, and 3 a table without its head lines or without the BrennoNum or PSName column.
TEST(T1ReadLayout, Statuses) {
  ScratchDir d;
  T1EncodingList rows;
  std::int16_t count = 0;
  const std::string blank = field80("");
  // A table with exactly `capacity` rows leaves no room for .notdef.
  const std::string three = write(d, "3.cha", kHead + "BrennoNum;PSName\n1;a\n2;b\n3;c\nEndtable\n");
  EXPECT_EQ(t1_read_layout(three.c_str(), blank.c_str(), rows, count, 3), 2);
  // Three rows and the added .notdef fill a capacity of 4 exactly, so a caller must allow one
  // entry more than the table has rows.
  EXPECT_EQ(t1_read_layout(three.c_str(), blank.c_str(), rows, count, 4), 0);
  EXPECT_EQ(count, 4);
  const std::string no_name = write(d, "n.cha", kHead + "BrennoNum;PSNum\n1;65\nEndtable\n");
  EXPECT_EQ(t1_read_layout(no_name.c_str(), blank.c_str(), rows, count, 10), 3);
  const std::string no_number = write(d, "m.cha", kHead + "PSName;PSNum\nA;65\nEndtable\n");
  EXPECT_EQ(t1_read_layout(no_number.c_str(), blank.c_str(), rows, count, 10), 3);
  const std::string no_marker = write(d, "x.cha", "BrennoNum;PSName\n1;A\n");
  EXPECT_EQ(t1_read_layout(no_marker.c_str(), blank.c_str(), rows, count, 10), 3);
  EXPECT_EQ(t1_read_layout(d.file("missing.cha").c_str(), blank.c_str(), rows, count, 10), 1);
}

// t1_read_number: one number a call, the position just past its blank.
TEST(T1ReadNumber, NumbersOfAParameterField) {
  // Positions count columns from 1. In "BlueScale 0.039625 x" the number fills columns 11 to 18
  // and its blank is column 19, so the next position is 20. The value 16384 means that no number
  // was read; the position then stays at the start, or at the first column of the word that
  // failed.
  struct Case {
    const char* rule;
    std::string field;
    int start;
    float value;
    int position;
  };
  // Index 77 is column 78, so "12" fills columns 78 and 79 and field80 adds the blank in column
  // 80. The position after that blank is 81, one past the field, and a caller has to expect it.
  std::string end79(79, ' ');
  end79.replace(77, 2, "12");  // ends in column 79, blank in 80
  // Here "12" fills columns 79 and 80, leaving no blank to end it. The number is not taken and the
  // position stops at 79, where it begins.
  std::string end80(80, ' ');
  end80.replace(78, 2, "12");  // ends in column 80
  const std::vector<Case> cases = {
      {"first number from the start", "BlueScale 0.039625 x", 1, 0.039625f, 20},
      {"a negative number", "a -12.5 ", 1, -12.5f, 9},
      {"from a later position", "12 34 ", 4, 34.0f, 7},
      {"a leading point", "x .5 ", 1, 0.5f, 6},
      {"ending in column 79", end79, 1, 12.0f, 81},
      {"ending in column 80: no blank follows", end80, 1, 16384.0f, 79},
      {"no number at all", "BlueScale", 1, 16384.0f, 1},
      {"not a number", "x 1-2 ", 1, 16384.0f, 3},
  };
  for (const Case& c : cases) {
    const std::string f = field80(c.field);
    // The position is both input and output, so each case works on a copy of its start column.
    std::int32_t pos = c.start;
    EXPECT_FLOAT_EQ(t1_read_number(f.c_str(), pos), c.value) << c.rule;
    EXPECT_EQ(pos, c.position) << c.rule;
  }
  // Two numbers, one a call.
  const std::string f = field80("OtherBlues 12 34 ");
  // The first call passes over the keyword, reads 12 in columns 12 and 13 and leaves 15. The
  // second reads 34 and leaves 18. The third finds only blanks and gives 16384, which is how a
  // loop over the values knows where to end.
  std::int32_t pos = 1;
  EXPECT_FLOAT_EQ(t1_read_number(f.c_str(), pos), 12.0f);
  EXPECT_FLOAT_EQ(t1_read_number(f.c_str(), pos), 34.0f);
  EXPECT_FLOAT_EQ(t1_read_number(f.c_str(), pos), 16384.0f);
}

// The encoding list from a layout, a plain file or the built-in table.
TEST(T1ReadEncoding, SourcesOfTheList) {
  ScratchDir d;
  const std::string blank = field80("");
  T1EncodingList rows;
  std::vector<std::string> dropped;
  // A plain file: commas end the first four words, an empty code is -1,
  // .notdef goes last; a row whose name is no PostScript name is left out.
  const std::string plain = write(d, "enc.txt",
                                  "101, 0, 0, 65, A\n"
                                  "201, 101, 751, 128, Adieresis\n"
                                  "5 0 0 , dotless\n"
                                  "7 0 0 66 bad(name\n"
                                  "999 0 0 32 .notdef\n"
                                  "short line\n");
  ASSERT_EQ(t1_read_encoding(plain, blank.c_str(), rows, 2000, &dropped), 0);
  // Six lines give four rows. The row of bad(name is left out and noted in dropped, while the line
  // of two words is passed over without a note.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].part1, 101);
  EXPECT_EQ(rows[1].part2, 751);
  EXPECT_EQ(rows[1].code, 128);
  // The comma standing alone in "5 0 0 , dotless" is the fourth word, and nothing is left of it
  // once the comma is taken off, hence -1.
  EXPECT_EQ(rows[2].code, -1);
  EXPECT_EQ(rows[3].name.value_or(""), ".notdef");
  EXPECT_EQ(rows[3].code, 32);
  EXPECT_EQ(dropped, std::vector<std::string>{"7 bad(name"});
  // More rows than the limit.
  EXPECT_EQ(t1_read_encoding(plain, blank.c_str(), rows, 3), 4332);
  // No file: the built-in table, .notdef at 252 last.
  EXPECT_EQ(t1_read_encoding(d.file("none"), blank.c_str(), rows, 2000), 4370);
  // Status 4370 tells that the file was not found, yet the list is filled and usable, so a caller
  // must not take every status other than 0 as a list without rows.
  ASSERT_EQ(rows.size(), 211u);
  EXPECT_EQ(rows.back().name.value_or(""), ".notdef");
  EXPECT_EQ(rows.back().code, 252);
  // A layout with a nameless row: left out.
  dropped.clear();
  const std::string cha = write(d, "t.cha", kHead + "BrennoNum;PSName;PSNum\n101;;65\n102;B;66\nEndtable\n");
  ASSERT_EQ(t1_read_encoding(cha, blank.c_str(), rows, 2000, &dropped), 0);
  // The two rows are B and the .notdef that the layout reader adds. The 211 rows of the call
  // before are gone, so each call replaces the list.
  EXPECT_EQ(rows.size(), 2u);
  // A dropped entry is the number, a blank and the name, so a row without a name leaves the blank
  // at the end.
  EXPECT_EQ(dropped, std::vector<std::string>{"101 "});
}

// Builds rows from codes and names alone; the number and the parts keep their defaults. Codes are
// cast to 16 bits, so they have to fit that range.
T1EncodingList rows_of(std::initializer_list<std::pair<int, const char*>> list) {
  T1EncodingList rows;
  for (auto [code, name] : list) {
    T1EncodingRow r;
    r.code = static_cast<std::int16_t>(code);
    r.name = name;
    rows.push_back(r);
  }
  return rows;
}

// Standard or font-specific encoding.
TEST(T1Encoding, StandardOrSpecific) {
  struct Case {
    const char* rule;
    T1EncodingList rows;
    int specific;
  };
  // This list takes just the table rows that have a standard code, while builtin below takes every
  // row. The same table therefore gives one list expected to be standard and one expected to be
  // specific.
  T1EncodingList standard;
  for (const auto& r : t1_standard_table())
    if (!t1_standard_code_empty(r.code)) standard.push_back(rows_of({{r.code, r.name}})[0]);
  ASSERT_EQ(standard.size(), 149u);
  T1EncodingList builtin;
  for (const auto& r : t1_standard_table()) builtin.push_back(rows_of({{r.code, r.name}})[0]);
  // A row with a code makes the encoding specific unless the table has that name at that code.
  // With code -1 the name decides: A has a standard code that the row fails to give, so the result
  // is 1, while .notdef and uni0410 have none and leave it at 0.
  const std::vector<Case> cases = {
      {"the 149 standard glyphs at their codes", standard, 0},
      {"A at 65 and Adieresis at 128 (not a StandardEncoding code)", rows_of({{65, "A"}, {128, "Adieresis"}}), 1},
      {"a glyph at another glyph's code", rows_of({{65, "B"}}), 1},
      {"a glyph the table lacks", rows_of({{65, "A"}, {66, "Bfoo"}}), 1},
      {"no code, a name without a standard code (.notdef)", rows_of({{65, "A"}, {-1, ".notdef"}}), 0},
      {"no code, a name the table lacks", rows_of({{-1, "uni0410"}}), 0},
      {"no code for a standard glyph", rows_of({{-1, "A"}}), 1},
      {"the built-in table (.notdef at 252)", builtin, 1},
  };
  for (const Case& c : cases) {
    int specific = -1;
    t1_check_standard_encoding(c.rows, specific);
    EXPECT_EQ(specific, c.specific) << c.rule;
  }
  std::string text;
  t1_encoding_text(text, standard, 0);
  EXPECT_EQ(text, "/Encoding StandardEncoding def\n");
  text.clear();
  t1_encoding_text(text, builtin, 1);
  // Searching backwards from position 0 can match only at the very start, so this checks how the
  // text begins. The PostScript loop first puts /.notdef at all 256 codes, and the dup lines after
  // it overwrite single codes.
  EXPECT_EQ(text.rfind("/Encoding 256 array \n0 1 255 {1 index exch /.notdef put} for \ndup 32 /space put\n", 0), 0u);
  EXPECT_NE(text.find("dup 252 /.notdef put\nreadonly def\n"), std::string::npos);
}

// The Encoding names only glyphs the font has: rows of other glyphs leave
// their codes to .notdef, and StandardEncoding needs every glyph it encodes.
TEST(T1Encoding, OnlyGlyphsOfTheFont) {
  T1EncodingList standard;
  std::set<std::string> all;
  for (const auto& r : t1_standard_table())
    if (!t1_standard_code_empty(r.code)) {
      standard.push_back(rows_of({{r.code, r.name}})[0]);
      all.insert(r.name);
    }
  // One glyph less is enough to rule out the short form: the flag passed is still 0, yet the text
  // has to become the 256-entry array.
  std::set<std::string> without_perthousand = all;
  without_perthousand.erase("perthousand");
  const std::set<std::string> a_b = {"A", "B", ".notdef"};
  struct Case {
    const char* rule;
    T1EncodingList rows;
    int specific;
    // Points to one of the sets above, which outlive the cases. A null pointer means that the
    // glyphs are not known, and then no row is filtered out.
    const std::set<std::string>* glyphs;
    std::vector<std::string> present, absent;
  };
  // In the a_b case "readonly def" must follow code 66 directly, which shows that the row at 160
  // left nothing behind. The absent word "StandardEncoding" in the case before it makes sure that
  // the short form is not written as well.
  const Case cases[] = {
      {"every standard glyph present: StandardEncoding", standard, 0, &all, {"/Encoding StandardEncoding def\n"}, {}},
      {"a standard glyph missing: the array without it", standard, 0, &without_perthousand,
       {"/Encoding 256 array \n", "dup 65 /A put\n", "dup 188 /ellipsis put\n"}, {"perthousand", "StandardEncoding"}},
      {"a specific row whose glyph is missing is left out", rows_of({{65, "A"}, {66, "B"}, {160, "uni00A0"}}), 1,
       &a_b, {"dup 65 /A put\ndup 66 /B put\nreadonly def\n"}, {"uni00A0"}},
      {"without the glyph names every row is written", rows_of({{65, "A"}, {160, "uni00A0"}}), 1, nullptr,
       {"dup 160 /uni00A0 put\n"}, {}},
  };
  for (const Case& c : cases) {
    std::string text;
    t1_encoding_text(text, c.rows, c.specific, c.glyphs);
    for (const auto& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.rule << ": " << p << "\n" << text;
    for (const auto& a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.rule << ": " << a;
  }
}

// The 149 encoded rows of the built-in table are fontTools' StandardEncoding.
TEST(T1Encoding, StandardRowsAreTheStandardEncoding) {
  std::string out;
  // The script prints the encoding as lines of code and name. If it cannot be run the test ends
  // here instead of comparing with an empty text.
  ASSERT_TRUE(orl::test::run_capture({"/usr/bin/python3", T1GEN_ORACLE, "standard"}, &out));
  std::string ours;
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& r : t1_standard_table())
    if (!t1_standard_code_empty(r.code)) rows.emplace_back(r.code, r.name);
  // The output is compared as one text, so the rows must be in order of code, whatever order the
  // table has.
  std::sort(rows.begin(), rows.end());
  for (const auto& [code, name] : rows) ours += std::to_string(code) + " " + name + "\n";
  EXPECT_EQ(ours, out);
}

// The VTM keys.
TEST(T1ReadVtmKeys, KeysOfAVtmFile) {
  ScratchDir d;
  std::string comments;
  for (int k = 1; k <= 25; ++k) comments += "Comment line " + std::to_string(k) + "\n";
  const std::string path = write(d, "f.vtm",
                                 "StartFontMetrics 2.0\r\n"
                                 "SlantAngle -120\r\n"
                                 "FontName Test-Font\r\n"
                                 "Comment\n" +
                                     comments +
                                     "XUID 1 2\n 3\n"
                                     "Metrics2 5 6 7 8\n"
                                     "Metrics1 9\n"
                                     "CIDFontName5 five\n"
                                     "CIDFontName12 twelve\n"
                                     "UnknownKey 1 2 3\n"
                                     "Notice   (spaced) text  \n"
                                     "StartCharMetrics 3\n"
                                     "Weight Bold\n");
  T1VtmValues v;
  ASSERT_EQ(t1_read_vtm_keys(path, v), 0);
  EXPECT_EQ(v.number[kVtmSlant], -120);                      // a word beginning with a key's name
  EXPECT_EQ(v.text[kVtmFontName].value_or("?"), "Test-Font");  // CR LF line ends
  EXPECT_EQ(v.text[kVtmComment].value_or("?"), "");            // a Comment without text
  EXPECT_EQ(v.text[kVtmComment + 19].value_or("?"), "line 19");  // 20 kept ...
  // The three XUID values go to places 15 to 17 and the four of Metrics2 to 21 to 24, in file
  // order.
  EXPECT_EQ(v.number[15], 1);
  EXPECT_EQ(v.number[17], 3);  // values may run onto the next line
  EXPECT_EQ(v.number[21], 5);
  EXPECT_EQ(v.number[24], 8);
  EXPECT_EQ(v.number[kVtmMetrics1], 9);
  // The two names are 7 apart in number but their places 36 and 44 are 8 apart, so the place
  // cannot be found by adding a fixed offset to the number.
  EXPECT_EQ(v.text[36].value_or("?"), "five");
  EXPECT_EQ(v.text[44].value_or("?"), "twelve");
  // Blanks between the key and its text are skipped, while those at the end of the line are kept.
  EXPECT_EQ(v.text[kVtmNotice].value_or("?"), "(spaced) text  ");
  EXPECT_FALSE(v.text[kVtmWeight].has_value());  // after StartCharMetrics
  EXPECT_EQ(t1_read_vtm_keys(d.file("missing.vtm"), v), 4360);
}

// The statistic file.
TEST(T1ReadStatistics, WidthsOfTheFile) {
  ScratchDir d;
  struct Case {
    const char* rule;
    std::string text;
    std::vector<int> h, v;  // count, widths..., then std, pair
  };
  // The standard width comes from the first line for the horizontal stems and the second for the
  // vertical ones, whatever word stands before it. The pair is the first two nonzero widths in
  // file order, smaller first: 84, 88, 80 gives 84 and 88, not 80 and 84. A single width of 41
  // gives 0 and 41.
  const std::vector<Case> cases = {
      {"hstem 84, 88, 80,: sorted, the first two as the pair, StdHW from the first line",
       "StdHW 84\nStdVW 90\nhstem 84, 88, 80,\nvstem 90, 92,\n", {3, 80, 84, 88, 84, 84, 88}, {2, 90, 92, 90, 90, 92}},
      {"widths spread over several lines, a zero dropped before the pair is taken",
       "a 30\nb 40\nhstem 31, 0,\nhstem 29,\nvstem 41,\n", {2, 29, 31, 30, 29, 31}, {1, 41, 40, 0, 41}},
      {"no stem lines", "a 30\nb 40\n", {0, 30, 0, 0}, {0, 40, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string p = write(d, "f.st", c.text);
    T1SnapArray h{}, v{};
    ASSERT_EQ(t1_read_statistics(p, h, v), 0) << c.rule;
    for (auto [want, got] : {std::pair{&c.h, &h}, std::pair{&c.v, &v}}) {
      // The expected list is packed, but the array has fixed places: the count at 0, widths from
      // 1, the standard width at 13 and the pair at 14 and 15. With three widths, entry 4 of the
      // list is compared with place 13.
      const int n = (*want)[0];
      EXPECT_EQ((*got)[0], n) << c.rule;
      for (int k = 1; k <= n; ++k) EXPECT_EQ((*got)[k], (*want)[k]) << c.rule << " width " << k;
      EXPECT_EQ((*got)[13], (*want)[n + 1]) << c.rule;
      EXPECT_EQ((*got)[14], (*want)[n + 2]) << c.rule;
      EXPECT_EQ((*got)[15], (*want)[n + 3]) << c.rule;
    }
  }
  T1SnapArray h{}, v{};
  EXPECT_EQ(t1_read_statistics(d.file("none.st"), h, v), 4380);
}

// Derived paths of a job.
TEST(T1GenPaths, PathsBesideTheSource) {
  EXPECT_EQ(t1_vtm_path("./dir/Font.zb"), "./dir/Font.vtm");
  // The dot in the folder name is no extension, so ".vtm" is appended instead of cutting the path
  // at "./dir".
  EXPECT_EQ(t1_vtm_path("./dir.x/Font"), "./dir.x/Font.vtm");
  EXPECT_EQ(t1_statistic_path("./Font.zb"), "./Font.st");
  // Only the "zb" after the dot is exchanged for "st"; what follows it stays.
  EXPECT_EQ(t1_statistic_path("./Font.zbx"), "./Font.stx");
  EXPECT_EQ(t1_delivery_path("out/Font.t1", ".pfb"), "out/Font.pfb");
  // Without ".t1" the delivery files never overwrite the font program.
  EXPECT_EQ(t1_delivery_path("out/Font.ps", ".afm"), "out/Font.ps.afm");
  EXPECT_EQ(t1_kerning_kind("./Font.af"), 1);
  EXPECT_EQ(t1_kerning_kind("./Font.TF"), 2);
  EXPECT_EQ(t1_kerning_kind("./Font.vt"), 0);
  EXPECT_EQ(t1_kerning_kind("./a.b/Font"), 0);
}

// The message table.
TEST(T1Message, TextsOfTheTable) {
  // The second argument becomes the "!f240!" in front, without leading zeros, and 0 leaves it out.
  // A number the table lacks gives an empty text.
  EXPECT_EQ(t1_message_text(4332, 240, ""), "!f240! Not enough memory for conversion!\n");
  EXPECT_EQ(t1_message_text(1004, 7, "a.t1"), "!f7! Not enough memory during processing file a.t1\n");
  EXPECT_EQ(t1_message_text(4371, 0, "ANNum"), "Encoding-Key \"ANNum\" not found !\n");
  EXPECT_EQ(t1_message_text(4420, 0, "101"), "character 101 converted to Type1-Format \n");
  EXPECT_EQ(t1_message_text(1234, 0, "x"), "");
  // A path of any length is named whole.
  const std::string deep = "/" + std::string(300, 'x') + "/f.t1";
  EXPECT_EQ(t1_message_text(1002, 0, deep), "Unable to open file " + deep + "\n");
}

// Job parameters from the command system's blocks. The typeface messages
// also go to the protocol file, which is written in a scratch folder.
class T1JobParams : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace cs = orl::cmdsys;
    // TypefaceAndGridChecks calls SetUp again for each case. Without this check the second call
    // would record the scratch folder as the folder to return to, and TearDown would never leave
    // it.
    if (!in_scratch) {
      have_cwd = ::getcwd(cwd, sizeof cwd) != nullptr;
      in_scratch = ::chdir(scratch.file("").c_str()) == 0;
    }
    cs::terminal_capture(&terminal);
    cs::init_units();
    cs::init_command_tables();
    cs::init_stem_capacity();
    cs::init_defaults();
    // These blocks hold fixed columns padded with blanks and no closing zero, so blanks are what
    // marks a field as not given.
    std::memset(&cs::tfsel, ' ', sizeof cs::tfsel);
    std::memset(cs::genjob.key_column, ' ', sizeof cs::genjob.key_column);
    std::memset(&cs::iofile, ' ', sizeof cs::iofile);
    std::memcpy(cs::tfsel.job.archive[0], "9999", 4);
    std::memcpy(cs::tfsel.job.name[0], "Font      ", 10);
    std::memcpy(cs::tfsel.job.ext[0], "zb", 2);
    cs::cmdval.sgr[0] = 0;
    cs::cmdpar.fli = -1;
    // The private lines live outside the fixture and would otherwise carry over from one test to
    // the next.
    t1_clear_private_lines();
  }
  // The protocol file is closed while the scratch folder is still the current one. The terminal
  // has to be reset because the capture writes into a member of this fixture, which is about to be
  // destroyed.
  void TearDown() override {
    t1_clear_private_lines();
    orl::cmdsys::protocol_close();
    orl::cmdsys::terminal_reset();
    if (in_scratch && have_cwd) EXPECT_EQ(::chdir(cwd), 0);
  }
  ScratchDir scratch;
  char cwd[4096] = {};
  bool have_cwd = false, in_scratch = false;
  std::string terminal;
  T1JobValues job;
  // Input as well as output: a call that does not reset it keeps what an earlier call stored, so
  // one test can follow the values over several jobs.
  T1PrivateParams priv;
};

TEST_F(T1JobParams, PrivateKeys) {
  t1_set_private_line(0, "OtherBlues -250, -240, 300");      // three values: two read
  t1_set_private_line(1, "FamilyBlues 20, 10, -5, -15");      // pairs smaller first
  t1_set_private_line(2, "BlueScale 0 ");                     // 0 is accepted
  t1_set_private_line(3, "BlueShift 20000 ");                 // out of range
  t1_set_private_line(4, "FamilyOtherBlues 1, 16000 ");       // array out of range
  t1_set_private_line(5, "ForceBold 1 ");
  t1_set_private_line(6, "isFixedPitch 1 ");
  t1_set_private_line(7, "BlueFuzz 2 ");
  ASSERT_EQ(t1_job_params(job, priv, true), 0);
  // The two rejected lines are reported on the terminal and ignored; they do not set the job's
  // error.
  EXPECT_EQ(job.error, 0);
  EXPECT_EQ(priv.n_other_blues, 2);
  EXPECT_EQ(priv.other_blues[0], -250);
  EXPECT_EQ(priv.other_blues[1], -240);
  EXPECT_EQ(priv.other_blues[2], kT1NotGiven);
  EXPECT_EQ(priv.n_family_blues, 4);
  // Values are ordered only within a pair: 20, 10 becomes 10, 20 and -5, -15 becomes -15, -5, but
  // the pairs keep their order.
  EXPECT_EQ((std::vector<int>(priv.family_blues.begin(), priv.family_blues.begin() + 4)),
            (std::vector<int>{10, 20, -15, -5}));
  EXPECT_FLOAT_EQ(priv.blue_scale, 0.0f);
  EXPECT_EQ(priv.blue_shift, kT1NotGiven);
  // One value out of range discards the whole array, so the 1 before 16000 is not kept either.
  EXPECT_EQ(priv.n_family_other_blues, 0);
  EXPECT_EQ(priv.force_bold, 1);
  EXPECT_EQ(priv.is_fixed_pitch, 1);
  EXPECT_EQ(priv.blue_fuzz, 2);
  EXPECT_NE(terminal.find("Incorrect BlueShift-value        20000 ignored !"), std::string::npos) << terminal;
  EXPECT_NE(terminal.find("Incorrect FamilyOtherBlues-Array ignored !"), std::string::npos) << terminal;
  // A later job without the lines keeps the values; the first job of a
  // call resets them.
  t1_clear_private_lines();
  ASSERT_EQ(t1_job_params(job, priv, false), 0);
  EXPECT_EQ(priv.force_bold, 1);
  EXPECT_EQ(priv.n_other_blues, 2);
  ASSERT_EQ(t1_job_params(job, priv, true), 0);
  EXPECT_EQ(priv.force_bold, 0);
  EXPECT_EQ(priv.n_other_blues, 0);
}

TEST_F(T1JobParams, TypefaceAndGridChecks) {
  namespace cs = orl::cmdsys;
  struct Case {
    const char* rule;
    const char* archive;
    const char* name;
    const char* ext;
    int grid;
    const char* message;  // "" none
  };
  const std::vector<Case> cases = {
      {"archive and name blank: only the name's message", "    ", "          ", "zb", 0, "!f008!"},
      {"archive blank", "    ", "Font      ", "zb", 0, "!f028!"},
      {"an illegal extension", "9999", "Font      ", "xy", 0, "!f005!"},
      {"a grid of 1500", "9999", "Font      ", "zb", 1500, "!f047!"},
      {"a negative grid", "9999", "Font      ", "zb", -1000, "!f047!"},
      {"a grid of 2000", "9999", "Font      ", "zb", 2000, ""},
      {"a blank extension becomes zi", "9999", "Font      ", "  ", 0, ""},
  };
  for (const Case& c : cases) {
    // Restores the blocks that the case before has changed. It does not empty the captured text,
    // so that is cleared separately below.
    SetUp();
    // The copies take exactly 4, 10 and 2 bytes, so the strings of the cases must be padded to
    // these widths.
    std::memcpy(cs::tfsel.job.archive[0], c.archive, 4);
    std::memcpy(cs::tfsel.job.name[0], c.name, 10);
    std::memcpy(cs::tfsel.job.ext[0], c.ext, 2);
    cs::cmdval.sgr[0] = c.grid;
    terminal.clear();
    // The return value stays 0 for a bad typeface or grid; only job.error tells that the job must
    // not run.
    ASSERT_EQ(t1_job_params(job, priv, true), 0);
    EXPECT_EQ(job.error, c.message[0] ? 1 : 0) << c.rule;
    if (c.message[0]) {
      EXPECT_NE(terminal.find(c.message), std::string::npos) << c.rule << terminal;
      // A message number stands between two exclamation marks, so two of them mean a single
      // message. For the first case this proves that the blank archive adds none of its own.
      EXPECT_EQ(std::count(terminal.begin(), terminal.end(), '!'), 2) << c.rule << terminal;
    }
  }
  // The completed typefaces.
  SetUp();
  cs::cmdval.sgr[0] = 2000;
  ASSERT_EQ(t1_job_params(job, priv, true), 0);
  EXPECT_EQ(job.grid[0], 2000);
  // SetUp names only the first typeface. The second and the output take over its name with the
  // extensions vt and t1, and the blank file fields give the layout t1.cha and the code column
  // ANNum.
  EXPECT_EQ(job.files.source, "./Font.zb");
  EXPECT_EQ(job.files.second, "./Font.vt");
  EXPECT_EQ(job.files.output, "./Font.t1");
  EXPECT_EQ(job.files.layout, "t1.cha");
  EXPECT_EQ(job.code_column, "ANNum");
}

TEST_F(T1JobParams, HintModeFromFli) {
  namespace cs = orl::cmdsys;
  struct Case {
    int fli;
    int hint_mode, use_refs;
    float tolerance;
  };
  // Only mode 2 replaces the tolerance, with 555; the others pass on the 70 set through cto. A
  // value without a meaning of its own, such as 7, acts like -1 and 0.
  const std::vector<Case> cases = {{-1, 1, 1, 70.0f}, {0, 1, 1, 70.0f}, {1, 0, 0, 70.0f},
                                   {2, 1, 0, 555.0f}, {3, 3, 1, 70.0f}, {7, 1, 1, 70.0f}};
  for (const Case& c : cases) {
    cs::cmdpar.fli = c.fli;
    cs::cmdpar.cto = 70.0f;
    ASSERT_EQ(t1_job_params(job, priv, true), 0);
    EXPECT_EQ(job.hint_mode, c.hint_mode) << "fli " << c.fli;
    EXPECT_EQ(job.use_references, c.use_refs) << "fli " << c.fli;
    EXPECT_FLOAT_EQ(job.tolerance, c.tolerance) << "fli " << c.fli;
  }
}

TEST_F(T1JobParams, ReferenceCharactersFromAPlainList) {
  namespace cs = orl::cmdsys;
  std::array<std::int32_t, 11> refs = kT1DefaultReferences;
  cs::cmdpar.selection_mode = 2;  // an except list: nothing taken
  cs::charsel.main_count = 2;
  cs::charsel.main[0] = 7;
  t1_reference_chars(refs);
  EXPECT_EQ(refs, kT1DefaultReferences);
  // The list is used up even when nothing was taken from it, so it is not left over as a character
  // selection.
  EXPECT_EQ(cs::charsel.main_count, 0);
  cs::cmdpar.selection_mode = 1;
  cs::charsel.main_count = 3;
  cs::charsel.main[0] = 7;
  cs::charsel.main[1] = -1;  // keeps the default
  cs::charsel.main[2] = 0;
  // Entries replace the references from the first place on, and 0 counts as a value. Places beyond
  // the list keep what they had, as the 315 in the fourth shows.
  t1_reference_chars(refs);
  EXPECT_EQ(refs[0], 7);
  EXPECT_EQ(refs[1], -1);
  EXPECT_EQ(refs[2], 0);
  EXPECT_EQ(refs[3], 315);
  EXPECT_EQ(cs::charsel.main_count, 0);
}

}  // namespace
