// The Type 1 font program and its PFB: the Private dictionary's rules, the
// text escapes, the segment scan, and what t1utils, FreeType's neighbours
// fontTools and tx make of the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "platform/core/child_process.h"
#include "type1/files/font_program.h"
#include "type1/files/pfb.h"
#include "type1/files/ps_text.h"
#include "type1/files/tests/t1_test_font.h"

namespace {

using orl::test::run_capture;

// The check is an EXPECT because gtest's ASSERT macros need a void function; when the tool fails,
// the failure is recorded and the caller still gets whatever text was captured.
std::string disasm(const std::string& path) {
  std::string out;
  EXPECT_TRUE(run_capture({"/usr/bin/t1disasm", path}, &out)) << path;
  return out;
}

// Binary mode keeps CR and LF apart, which the checks on "eexec\r" and the trailer need. A file
// that cannot be opened reads as an empty string.
std::string read_text(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// gtest builds a fresh fixture for each TEST_F, so files of one test are not reached through
// another's scratch member; within a test, the loops reuse the same file names row after row.
class FontProgramTest : public ::testing::Test {
 protected:
  orl::test::ScratchDir scratch;
};

}  // namespace

TEST(BlueValues, ZoneRules) {
  // Alignment values: 0 b, 1 c, 2 bottom of o, 3 x, 5 F, 7 f, 10 X, 11 C, 12 B.
  struct Row { const char* rule; std::array<int32_t, 13> a; bool fixed; const char* blues; int32_t h; };
  // Overshoot is capped before zones are merged, so a merged zone can be taller than 25: 431..450
  // and 445..460 overlap and give 431..460, 29 units. In the rows with x-height at the top of o,
  // the zone's bottom is the top less a depth: 450 - 11 = 439 with o's own depth, 450 - 10 = 440
  // with the baseline's, and 450 - 25 = 425 once a baseline of -40 is held to -25.
  const Row rows[] = {
      {"all zero: the default zones, of no height", {}, false, "/BlueValues [-250 -250 1100 1100] def\n", 0},
      {"baseline overshoot -40 is held to -25", {-40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false,
       "/BlueValues [-25 0] def\n", 25},
      {"figure zone 540..552 near the cap zone 550..562 is dropped",
       {-10, 562, 0, 0, 0, 540, 0, 552, 0, 0, 0, 550, 0}, false, "/BlueValues [-10 0 550 562] def\n", 12},
      {"a figure zone below the cap zone is written before it",
       {-10, 712, 0, 0, 0, 650, 0, 660, 0, 0, 0, 700, 0}, false, "/BlueValues [-10 0 650 660 700 712] def\n", 12},
      {"a figure zone between the x and cap zones sits between them",
       {-10, 658, -10, 439, 0, 590, 0, 610, 0, 0, 431, 647, 0}, false,
       "/BlueValues [-10 0 431 439 590 610 647 658] def\n", 20},
      {"a figure zone just above the baseline zone comes second",
       {-14, 664, -14, 414, 0, 28, 0, 53, 0, 0, 405, 653, 0}, false,
       "/BlueValues [-14 0 28 53 405 414 653 664] def\n", 25},
      {"x and cap zones that overlap become one zone",
       {-10, 460, -10, 450, 0, 0, 0, 0, 0, 0, 431, 445, 0}, false, "/BlueValues [-10 0 431 460] def\n", 29},
      {"zones closer than 3 units become one zone",
       {-10, 470, -10, 450, 0, 0, 0, 0, 0, 0, 431, 452, 0}, false, "/BlueValues [-10 0 431 470] def\n", 39},
      {"x-height at the top of o: the zone reaches down by o's depth below the baseline",
       {-10, 658, -11, 450, 0, 0, 0, 0, 0, 0, 450, 647, 0}, false, "/BlueValues [-10 0 439 450 647 658] def\n", 11},
      {"x-height above the top of o: the same zone",
       {-10, 658, -11, 450, 0, 0, 0, 0, 0, 0, 455, 647, 0}, false, "/BlueValues [-10 0 439 450 647 658] def\n", 11},
      {"x-height at the top of o with a deep baseline zone: at most 25 units, the top kept",
       {-40, 658, 0, 450, 0, 0, 0, 0, 0, 0, 450, 647, 0}, false, "/BlueValues [-25 0 425 450 647 658] def\n", 25},
      {"x-height at the top of an o without depth: the baseline zone's depth",
       {-10, 658, 0, 450, 0, 0, 0, 0, 0, 0, 450, 647, 0}, false, "/BlueValues [-10 0 440 450 647 658] def\n", 11},
      {"x overshoot above 25 is held, a zero cap height drops its overshoot",
       {0, 30, 0, 490, 0, 0, 0, 0, 0, 0, 450, 0, 0}, false, "/BlueValues [ 450 475] def\n", 25},  // the x zone's leading blank as written
      {"an overshoot below its height is no zone", {0, 690, 0, 0, 0, 0, 0, 0, 0, 0, 0, 700, 0}, false,
       "/BlueValues [-250 -250 1100 1100] def\n", 0},
      {"the fixed-zones switch writes the default", {-10, 712, 0, 0, 0, 0, 0, 0, 0, 0, 0, 700, 0}, true,
       "/BlueValues [-250 -250 1100 1100] def\n", 0},
      {"a baseline top of 40 without overshoot is no zone", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}, false,
       "/BlueValues [-250 -250 1100 1100] def\n", 0},
  };
  for (const auto& r : rows) {
    const auto z = t1_blue_values(r.a, r.fixed);
    // The whole line is compared as text, so blanks and the line end count as much as the numbers.
    EXPECT_EQ(z.blue_values, r.blues) << r.rule;
    EXPECT_EQ(z.max_height, r.h) << r.rule;
  }
  // BlueScale for the tallest zone: between 1 / (2 H) and 1 / H.
  struct Scale { int32_t h; const char* value; };
  // Heights 0 and 25 share 0.039625, the Type 1 default, which lies just under 1 / 25 = 0.04. For
  // 12 the value 0.081292 lies between 1 / 24 = 0.041667 and 1 / 12 = 0.083333.
  const Scale scales[] = {{0, "0.039625"}, {25, "0.039625"}, {7, "0.139625"}, {12, "0.081292"}, {1, "0.997958"}};
  for (const auto& sc : scales) {
    char buf[32];
    // Six printed decimals are compared rather than the floating-point value, because that is also
    // the form in which BlueScale appears in the font text.
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(t1_blue_scale(sc.h)));
    EXPECT_STREQ(buf, sc.value) << "H " << sc.h;
  }
  // The sweep runs well past the 25-unit cap because merged zones exceed it; the rows above
  // already reach 39. The upper bound keeps BlueScale times the zone height at 1 or less.
  for (int32_t h = 1; h <= 60; ++h) {
    const double v = t1_blue_scale(h);
    EXPECT_GT(v, 1.0 / (2 * h)) << h;
    EXPECT_LE(v, 1.0 / h) << h;
  }
}

TEST(PsText, EscapesNamesAndDefaults) {
  EXPECT_EQ(ps_escape("a(b)c\\d"), "a\\(b\\)c\\\\d");
  EXPECT_EQ(ps_escape(") def /x (y"), "\\) def /x \\(y") << "a text cannot end its string early";
  EXPECT_EQ(ps_escape("two\nlines"), "two\\nlines");
  EXPECT_EQ(ps_one_line("a\r\nb"), "a  b");
  struct Row { const char* name; bool valid; };
  const Row rows[] = {{"Times-Roman", true}, {"", false}, {"Two Words", false}, {"a/b", false},
                      {"a(b", false}, {"tab\there", false}, {"percent%", false}};
  for (const auto& r : rows) EXPECT_EQ(ps_valid_name(r.name), r.valid) << r.name;
  // The pair 127 and 128 pins the length limit from both sides.
  EXPECT_TRUE(ps_valid_name(std::string(127, 'a')));
  EXPECT_FALSE(ps_valid_name(std::string(128, 'a')));
  // The blank in the folder does not matter, since the folder is cut off first; then ".t1" goes,
  // and the blank and both parentheses are dropped from "My Font(1)".
  EXPECT_EQ(ps_name_from_path("/tmp/out dir/My Font(1).t1"), "MyFont1");
  EXPECT_EQ(ps_name_from_path("/tmp/().t1"), "Untitled");
  const T1Names n = t1_resolve_names(nullptr, nullptr, nullptr, nullptr, nullptr, "/x/Serif-Bold.t1");
  EXPECT_EQ(n.font_name, "Serif-Bold");
  EXPECT_EQ(n.full_name, "Serif-Bold");
  EXPECT_EQ(n.family_name, "Serif-Bold");
  EXPECT_EQ(n.weight, "Regular");
  EXPECT_EQ(n.is_fixed_pitch, "false");
  // An invalid FontName is made valid from the font's names, never from
  // the (work) file's name.
  EXPECT_EQ(t1_resolve_names("Bad Name", "F", "", "Bold", "true", "/x/wrxfont.t1").font_name, "BadName");
  // The empty FamilyName counts as absent and takes the repaired FontName, not the "Bad Name" that
  // was passed in.
  EXPECT_EQ(t1_resolve_names("Bad Name", "F", "", "Bold", "true", "/x/wrxfont.t1").family_name, "BadName");
  EXPECT_EQ(t1_resolve_names("(/)", "Serif Roman", "Serif", "", "", "/x/wrxfont.t1").font_name, "SerifRoman");
  EXPECT_EQ(t1_resolve_names("", "", "Serif", "", "", "/x/wrxfont.t1").font_name, "Serif");
}

// The clear text is checked in the raw file, but the Private dictionary and the charstrings are
// encrypted there, so those checks go through t1disasm.
TEST_F(FontProgramTest, ClearTextAndPrivateAsT1disasmShowsThem) {
  const std::string t1 = scratch.file("TestSquares.t1");
  t1test::Font font(t1);
  ASSERT_EQ(t1_write_font_program(font.in), 0);
  const std::string raw = read_text(t1);
  EXPECT_EQ(raw.substr(0, 42), "%!PS-AdobeFont-1.0: TestSquares 001.005\n%%");
  EXPECT_TRUE(contains(raw, "%%CreationDate: Sun Dec 27 2026\n")) << raw.substr(0, 120);
  EXPECT_TRUE(contains(raw, "% first comment\n% second comment\n% Brenno Type Design 1990-2026\n"));
  EXPECT_TRUE(contains(raw, "12 dict begin\n/FontInfo 10 dict dup begin\n"));
  EXPECT_TRUE(contains(raw, "/Copyright (Copyright Brenno 2026 \\\\ all rights) readonly def\n"));
  EXPECT_TRUE(contains(raw, "/FamilyName (Test \\(Squares\\)) readonly def\n"));
  EXPECT_TRUE(contains(raw, "/ItalicAngle 0.0 def\n/isFixedPitch false def\n/UnderlinePosition -100 def\n"
                            "/UnderlineThickness 50 def\nend readonly def\n/FontName /TestSquares def\n"));
  // The eexec line ends in CR while the lines before it end in LF. Together with "currentfile " it
  // makes the 18 bytes that the eexec test below looks for in front of the cut.
  EXPECT_TRUE(contains(raw, "/UniqueID 5012345 def\ncurrentdict end\ncurrentfile eexec\r"));
  std::string trailer;
  // Eight lines of 64 zeros and a CR are 520 bytes, and "cleartomark" with its LF adds 12, which
  // gives the 532 taken from the end of the file.
  for (int i = 0; i < 8; ++i) trailer += std::string(64, '0') + "\r";
  trailer += "cleartomark\n";
  EXPECT_EQ(raw.substr(raw.size() - 532), trailer) << "the 532-byte trailer";

  const std::string d = disasm(t1);
  // This count is the baseline for PrivateVariants, where entries that are added or left out move
  // it.
  EXPECT_TRUE(contains(d, "dup /Private 15 dict dup begin\n"));
  // All three zones are 12 units tall, hence the BlueScale of 0.081292. The PostScript after
  // StemSnapH picks the list at load time: if internaldict or StemSnapLength is unknown, or the
  // length is below 3, the condition is true, and the three-entry array is popped and replaced by
  // [40 42]; otherwise [40 42 38] stays.
  EXPECT_TRUE(contains(d, "/UniqueID 5012345 def\n/BlueValues [-12 0 450 462 700 712] def\n"
                          "/BlueScale 0.081292 def\n/StdHW [40] def\n/StdVW [60] def\n/StemSnapH [40 42 38] \n"
                          " systemdict /internaldict known\n {1183615869 systemdict /internaldict get exec\n"
                          " /StemSnapLength 2 copy known { get 3 lt } { pop pop true } ifelse }\n"
                          " { true } ifelse { pop [40 42] } if def\n/StemSnapV [60 58] def\n"
                          "/ForceBold false def\n/password 5839 def\n/MinFeature {16 16} def\n/OtherSubrs\n"
                          "[{}{}{}\n{systemdict /internaldict known not\n{pop 3}\n"
                          "{1183615869 systemdict /internaldict get exec\n"))
      << d.substr(0, 1500);
  EXPECT_TRUE(contains(d, "/Subrs 5 array\ndup 0 {\n\t3 0 callothersubr\n"));
  // The four entries are .notdef, A, V and o, the same glyphs fontTools lists in the PFB test.
  EXPECT_TRUE(contains(d, "2 index /CharStrings 4 dict dup begin"));
  // The side bearing 50 and width 600 come back in the PFB test as A's left bound and advance
  // width.
  EXPECT_TRUE(contains(d, "/A {\n\t50 600 hsbw\n"));
  EXPECT_TRUE(contains(d, "mark currentfile closefile\n"));

  // t1asm of the disassembly disassembles to the same text.
  const std::string dis = scratch.file("d.txt"), re = scratch.file("re.pfb");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before t1asm opens it.
  std::ofstream(dis, std::ios::binary) << d;
  std::string ignored;
  ASSERT_TRUE(run_capture({"/usr/bin/t1asm", "-b", dis, re}, &ignored));
  // The disassemblies are compared, not the files, because re is a PFB with segment headers and
  // the first font is not.
  EXPECT_EQ(disasm(re), d);
}

TEST_F(FontProgramTest, PrivateVariants) {
  // The set member is a plain function pointer, so the lambdas in the rows cannot capture
  // anything; each changes the fresh input it is handed. The present and absent lists hold
  // substrings of the disassembly.
  struct Row {
    const char* rule;
    void (*set)(T1ProgramInput&);
    std::vector<std::string> present, absent;
  };
  // The dictionary size follows the entries from a base of 15: no UniqueID gives 14, LanguageGroup
  // and RndStemUp give 17, and OtherBlues, FamilyBlues, BlueShift and BlueFuzz give 19, while a
  // given BlueScale just replaces the computed one. The slant is in tenths of a degree: -120 is
  // written as -12.0.
  const Row rows[] = {
      {"UniqueID 0: no UniqueID and one entry less", [](T1ProgramInput& in) { in.unique_id = 0; },
       {"dup /Private 14 dict"}, {"/UniqueID"}},
      {"counter mode: the indented OtherSubrs, LanguageGroup 1, RndStemUp",
       [](T1ProgramInput& in) { in.counter_mode = true; },
       {"dup /Private 17 dict", "/LanguageGroup 1 def\n/RndStemUp false def\n", "    /OtherSubrs\n    [{}{}{}\n",
        "        {1183615869 systemdict /internaldict get exec dup\n",
        "     {} {} {} {} {} {} {} {} {}\n     { 2 { cvi { { pop 0 lt { exit} if } loop } repeat } repeat } \n"
        "    ] noaccess def\n"},
       {}},
      {"italic: StemSnapV empty, StdVW kept", [](T1ProgramInput& in) { in.slant = -120; },
       {"/StdVW [60] def", "/StemSnapV [] def\n", "/ItalicAngle -12.0 def"}, {"/StemSnapV [60"}},
      {"no hints: no stem arrays and no OtherSubrs", [](T1ProgramInput& in) { in.hint_mode = 0; },
       {"/BlueScale 0.081292 def\n/ForceBold false def\n/password 5839 def\n/MinFeature {16 16} def\n/Subrs"},
       {"/StdHW", "/OtherSubrs"}},
      {"given BlueScale, BlueShift, BlueFuzz and blues lists scaled by 1000 / body",
       [](T1ProgramInput& in) {
         in.blue_scale = 0.05f;
         in.blue_shift = 7;
         in.blue_fuzz = 1;
         // The factor is 1 / 15, so -3000 and -2850 become -200 and -190, and the family pair -150
         // and 0 becomes -10 and 0.
         in.body_factor = 1000.0 / 15000.0;
         in.other_blues = {-3000, -2850};
         in.family_blues = {-150, 0};
       },
       {"dup /Private 19 dict", "/OtherBlues [-200 -190] def\n/FamilyBlues [-10 0] def\n/BlueScale 0.050000 def\n"
                                "/BlueShift 7 def\n/BlueFuzz 1 def\n"},
       {"/FamilyOtherBlues"}},
      {"OtherBlues out of order: ascending, overlapping pairs merged, BlueScale for the tallest",
       [](T1ProgramInput& in) {
         in.body_factor = 1000.0 / 15000.0;
         // Divided by 15 and rounded, the pairs are -200 -190, -267 -247 and -180 -193. The last
         // is turned round to -193 -180 and overlaps the first, giving -200 -180. The tallest
         // zones are then 20 units, and BlueScale 0.047958 stays under 1 / 20 = 0.05.
         in.other_blues = {-3000, -2850, -4000, -3700, -2700, -2900};
       },
       {"/OtherBlues [-267 -247 -200 -180] def\n/BlueScale 0.047958 def\n"},
       {}},
  };
  for (const auto& r : rows) {
    const std::string t1 = scratch.file("v.t1");
    t1test::Font font(t1);
    r.set(font.in);
    // The assertion ends the test on a failed write; going on would disassemble the v.t1 that an
    // earlier row left under the same name.
    ASSERT_EQ(t1_write_font_program(font.in), 0) << r.rule;
    const std::string d = disasm(t1);
    for (const auto& p : r.present) EXPECT_TRUE(contains(d, p)) << r.rule << ": " << p;
    for (const auto& a : r.absent) EXPECT_FALSE(contains(d, a)) << r.rule << ": " << a;
  }
}

TEST_F(FontProgramTest, HostileAndAbsentTexts) {
  const std::string t1 = scratch.file("Plain Name.t1");
  t1test::Font font(t1);
  // Dropping the slash gives BadName. The file name would have given PlainName, so the checks
  // below can tell which source was used.
  font.in.font_name = "Bad/Name";
  font.in.full_name = nullptr;
  font.in.family_name = nullptr;
  font.in.weight = nullptr;
  // Written without escapes, the first parenthesis would close the string and the rest would run
  // as PostScript.
  font.in.notice = ") readonly def /x (";
  // The line feed must become a blank, or "line" would stand on a line of its own outside the
  // comment.
  font.in.comments = {"one\nline"};
  font.in.cdevproc = "pop pop";
  ASSERT_EQ(t1_write_font_program(font.in), 0);
  const std::string raw = read_text(t1);
  // The invalid name made valid, not replaced by the file's name.
  EXPECT_TRUE(contains(raw, "/FontName /BadName def\n"));
  EXPECT_TRUE(contains(raw, "/FullName (BadName) readonly def\n/FamilyName (BadName) readonly def\n"
                            "/Weight (Regular) readonly def\n"));
  EXPECT_TRUE(contains(raw, "/Notice (\\) readonly def /x \\() readonly def\n"));
  EXPECT_TRUE(contains(raw, "% one line\n"));
  // The CDevProc entry takes the font dictionary from 12 to 13 entries.
  EXPECT_TRUE(contains(raw, "13 dict begin\n"));
  EXPECT_TRUE(contains(raw, "/CDevProc {pop pop} def\n"));
  // The lambda changes a copy, so font.in keeps its path. The folder does not exist, and the
  // writer reports that with status 1002.
  EXPECT_EQ(t1_write_font_program([&] {
              T1ProgramInput in = font.in;
              in.path = scratch.file("no/such/dir/x.t1");
              return in;
            }()),
            1002);
}

TEST_F(FontProgramTest, PfbSegmentsAndOutsideReaders) {
  const std::string t1 = scratch.file("TestSquares.t1"), pfb = scratch.file("TestSquares.pfb");
  t1test::Font font(t1);
  ASSERT_EQ(t1_write_font_program(font.in), 0);
  std::vector<unsigned char> image;
  ASSERT_EQ(load_file(t1, image), 0);
  // No clear-text length is passed, so write_pfb has to find the eexec line by itself.
  ASSERT_EQ(write_pfb(pfb, image.data(), image.size()), 0);
  const auto b = orl::test::read_bytes(pfb);
  // The size is asserted first because the checks below index from both ends of the vector.
  ASSERT_GT(b.size(), 20u);
  // A PFB segment starts with 0x80 and a type byte: 1 is text, and 3 is the end mark, which has no
  // length after it.
  EXPECT_EQ(b[0], 0x80);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[b.size() - 2], 0x80);
  EXPECT_EQ(b[b.size() - 1], 3);
  EXPECT_EQ(disasm(pfb), disasm(t1));
  std::string out;
  // The font goes through the hexadecimal PFA form and back, so the disassemblies must match even
  // if the segment headers were laid out differently.
  EXPECT_TRUE(run_capture({"/usr/bin/t1ascii", pfb, scratch.file("a.pfa")}, &out));
  EXPECT_TRUE(run_capture({"/usr/bin/t1binary", scratch.file("a.pfa"), scratch.file("b.pfb")}, &out));
  EXPECT_EQ(disasm(scratch.file("b.pfb")), disasm(pfb)) << "t1binary rebuilds the same font";
  // The tx checks are left out where the tool is not installed; t1utils and python3 with fontTools
  // are required for this test to pass.
  if (std::ifstream("/usr/libexec/afdko/tx")) {
    out.clear();
    EXPECT_TRUE(run_capture({"/usr/libexec/afdko/tx", "-dump", pfb}, &out));
    EXPECT_TRUE(contains(out, "glyph[1] {A,")) << out.substr(0, 400);
    // The buffer is emptied before each run so that a check cannot match text from the tool
    // before.
    out.clear();
    EXPECT_TRUE(run_capture({"/usr/libexec/afdko/tx", "-mtx", pfb}, &out));
    // The fields are glyph name, code, advance width and bounding box. fontTools must arrive at
    // the same widths and boxes below, so two independent readers agree on the outlines.
    EXPECT_TRUE(contains(out, "glyph[1] {A,0x41,600,{50,0,550,700}}\nglyph[2] {V,0x56,640,{40,-10,600,710}}"))
        << out;
  }
  // Python gets the script as one argument after -c, which makes the PFB path sys.argv[1].
  const std::string py =
      "import sys\nfrom fontTools.t1Lib import T1Font\nfrom fontTools.pens.boundsPen import BoundsPen\n"
      "f=T1Font(sys.argv[1]); f.parse(); gs=f.getGlyphSet()\n"
      "for n in sorted(gs.keys()):\n  p=BoundsPen(gs); gs[n].draw(p); print(n, gs[n].width, p.bounds)\n";
  out.clear();
  ASSERT_TRUE(run_capture({"/usr/bin/python3", "-c", py, pfb}, &out));
  // The .notdef glyph draws nothing, so its bounds are None. The order is by character code: the
  // dot, then capitals, then lower case.
  EXPECT_EQ(out, ".notdef 500 None\nA 600 (50, 0, 550, 700)\nV 640 (40, -10, 600, 710)\no 520 (30, 0, 490, 450)\n");
}

// The word "eexec" in a clear-text field: the PFB's first segment ends
// where the writer's own "currentfile eexec" line ends, so FreeType, t1utils
// and tx read the font and the texts come back whole; cut at the first
// "eexec" instead, FreeType refuses the PFB and write_pfb leaves none.
TEST_F(FontProgramTest, EexecInTextsKeepsThePfbWhole) {
  struct Row { const char* field; void (*set)(T1ProgramInput&); const char* expect; };
  const Row rows[] = {
      {"Copyright", [](T1ProgramInput& in) { in.copyright = "eexec not required"; },
       "/Copyright (Copyright eexec not required) readonly def"},
      {"Notice", [](T1ProgramInput& in) { in.notice = "no currentfile eexec here"; },
       "/Notice (no currentfile eexec here) readonly def"},
      {"FullName", [](T1ProgramInput& in) { in.full_name = "Test eexec Squares"; },
       "/FullName (Test eexec Squares) readonly def"},
      {"FamilyName", [](T1ProgramInput& in) { in.family_name = "eexec"; }, "/FamilyName (eexec) readonly def"},
      {"Weight", [](T1ProgramInput& in) { in.weight = "eexec\r"; }, "/Weight (eexec\\r) readonly def"},
      {"version", [](T1ProgramInput& in) { in.version = "eexec 1.0"; }, "/version (eexec 1.0) readonly def"},
      {"comment", [](T1ProgramInput& in) { in.comments = {"currentfile eexec"}; }, "% currentfile eexec\n"},
  };
  for (const auto& r : rows) {
    const std::string t1 = scratch.file("E.t1"), pfb = scratch.file("E.pfb");
    t1test::Font font(t1);
    r.set(font.in);
    // The writer reports here how many bytes of clear text it wrote, the one figure that tells its
    // own eexec line from the same word in a text.
    std::size_t clear = 0;
    ASSERT_EQ(t1_write_font_program(font.in, &clear), 0) << r.field;
    std::vector<unsigned char> image;
    ASSERT_EQ(load_file(t1, image), 0);
    // The next check steps 18 bytes back from the cut, the length of "currentfile eexec" and its
    // CR.
    ASSERT_GT(clear, 18u);
    EXPECT_EQ(std::string(image.begin() + long(clear) - 18, image.begin() + long(clear)), "currentfile eexec\r")
        << r.field;
    EXPECT_EQ(write_pfb(pfb, image.data(), image.size(), clear), 0) << r.field;
    std::string why;
    EXPECT_EQ(check_pfb(pfb, &why), 0) << r.field << ": " << why;
    const std::string d = disasm(pfb);
    EXPECT_TRUE(contains(d, r.expect)) << r.field << "\n" << d.substr(0, 900);
    // Charstrings decrypt properly when the binary segment begins at the right byte, so this would
    // catch a cut that is off.
    EXPECT_TRUE(contains(d, "/A {\n\t50 600 hsbw\n")) << r.field << ": the charstrings are readable";
    if (std::ifstream("/usr/libexec/afdko/tx")) {
      const orl::ChildRun tx = orl::run_child({"/usr/libexec/afdko/tx", "-dump", "-0", pfb});
      EXPECT_TRUE(tx.ok()) << r.field << ": " << tx.err;
      // The error output is searched as well as the exit status, so a complaint from tx fails the
      // row even when the tool ends normally.
      EXPECT_FALSE(contains(tx.err, "error")) << r.field << ": " << tx.err;
    }
    // The first "eexec" of the file is inside the text: FreeType cannot read
    // that cut and no PFB is written.
    std::filesystem::remove(pfb);
    // Status 3 sets this case apart from the 2 that the scan gives for an image it cannot split at
    // all.
    EXPECT_EQ(write_pfb(pfb, image.data(), image.size()), 3) << r.field;
    EXPECT_FALSE(std::filesystem::exists(pfb)) << r.field;
  }
  // A cut that does not follow "eexec" and white space is refused.
  const std::string t1 = scratch.file("C.t1");
  t1test::Font font(t1);
  std::size_t clear = 0;
  ASSERT_EQ(t1_write_font_program(font.in, &clear), 0);
  std::vector<unsigned char> image;
  ASSERT_EQ(load_file(t1, image), 0);
  PfbSegments seg;
  EXPECT_EQ(pfb_scan(image.data(), image.size(), seg, clear), 0);
  EXPECT_EQ(seg.text_end, clear);
  // One byte less puts the cut right after "eexec" and before its CR, so the white space is not
  // inside the text segment. The next two cuts lie past the end of the image and too near its
  // start to follow the word.
  EXPECT_EQ(pfb_scan(image.data(), image.size(), seg, clear - 1), 2);
  EXPECT_EQ(pfb_scan(image.data(), image.size(), seg, image.size() + 10), 2);
  EXPECT_EQ(pfb_scan(image.data(), image.size(), seg, 3), 2);
}

// tx accepts the BlueScale written for the zones, however tall they are.
TEST_F(FontProgramTest, BlueScaleFitsTheZones) {
  if (!std::ifstream("/usr/libexec/afdko/tx")) GTEST_SKIP() << "tx is not installed";
  struct Row { const char* rule; std::array<int32_t, 13> align; std::vector<double> other; };
  // The zones grow from 7 to 12 to 25 units at the baseline, x-height and cap height alike. In the
  // last row the OtherBlues pair spans 20 units as listed against 7 in BlueValues; a scale of
  // 0.139625, right for 7, times 20 would be about 2.8, far above 1.
  const Row rows[] = {
      {"zones 7 units tall", {-7, 707, -7, 457, 0, 0, 0, 0, 50, -100, 450, 700, 0}, {}},
      {"zones 12 units tall", {-12, 712, 0, 462, 0, 0, 0, 0, 50, -100, 450, 700, 0}, {}},
      {"zones 25 units tall", {-25, 725, 0, 475, 0, 0, 0, 0, 50, -100, 450, 700, 0}, {}},
      {"the default zones", {}, {}},
      {"OtherBlues taller than BlueValues", {-7, 707, -7, 457, 0, 0, 0, 0, 50, -100, 450, 700, 0},
       {-250, -230}},
  };
  for (const auto& r : rows) {
    const std::string t1 = scratch.file("S.t1"), pfb = scratch.file("S.pfb");
    t1test::Font font(t1);
    font.in.align = r.align;
    font.in.other_blues = r.other;
    std::size_t clear = 0;
    ASSERT_EQ(t1_write_font_program(font.in, &clear), 0) << r.rule;
    std::vector<unsigned char> image;
    ASSERT_EQ(load_file(t1, image), 0);
    ASSERT_EQ(write_pfb(pfb, image.data(), image.size(), clear), 0) << r.rule;
    const orl::ChildRun tx = orl::run_child({"/usr/libexec/afdko/tx", "-dump", "-0", pfb});
    EXPECT_TRUE(tx.ok()) << r.rule << ": " << tx.err;
    // The search is for these three keys alone, so remarks of tx on other parts of the small test
    // font do not fail the row.
    for (const char* key : {"/BlueScale", "/BlueValues", "/OtherBlues"})
      EXPECT_FALSE(contains(tx.err, key)) << r.rule << ": " << tx.err;
  }
}

TEST_F(FontProgramTest, PfbBadImages) {
  struct Row { const char* rule; std::string image; int status; };
  std::string zeros511;
  // Each round adds one zero, and every 64th is followed by a CR, so the run has 511 zeros in the
  // trailer's usual line shape, one short of 512.
  for (int i = 0; i < 511; ++i) zeros511 += (i % 64 == 63) ? "0\r" : "0";
  // Each image breaks one condition. The first has 600 zeros, more than enough, but no eexec; the
  // third has 600 zeros in total, but the x splits them into two runs of 300, each below 512.
  const Row rows[] = {
      {"no eexec", "%!PS\n" + std::string(600, '0') + "cleartomark\n", 2},
      {"511 zeros", "%!PS currentfile eexec\r\x01\x02\x03" + zeros511 + "cleartomark\n", 2},
      {"zeros broken by another character", "%!PS currentfile eexec\rab" + std::string(300, '0') + "x" +
                                                std::string(300, '0') + "cleartomark\n", 2},
      {"empty image", "", 2},
      {"eexec at the very end", "currentfile eexec", 2},
  };
  const std::string pfb = scratch.file("bad.pfb");
  for (const auto& r : rows) {
    EXPECT_EQ(write_pfb(pfb, reinterpret_cast<const unsigned char*>(r.image.data()), r.image.size()), r.status)
        << r.rule;
    // No row writes a PFB successfully, so the shared path must stay absent from the first row to
    // the last.
    EXPECT_FALSE(std::ifstream(pfb).good()) << r.rule << ": no PFB left behind";
  }
  std::vector<unsigned char> img;
  // A missing file and a path that opens but is no regular file have different statuses, 1 and 2.
  EXPECT_EQ(load_file(scratch.file("absent.t1"), img), 1);
  EXPECT_EQ(load_file("/tmp", img), 2) << "a folder is no file";
}

// The joined segments of lmr10.pfb (the generator's shape: clear text,
// binary part, zeros and trailing NULs) give back the shipped segments.
TEST(PfbScan, Lmr10Segments) {
  const auto pfb = orl::test::read_bytes("/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb");
  if (pfb.empty()) GTEST_SKIP() << "lmodern not installed";
  std::vector<unsigned char> joined;
  std::vector<std::size_t> lengths;
  // The headers are walked as 0x80, a type and a four-byte length. The loop ends at the type 3
  // mark or when fewer than six bytes are left.
  for (std::size_t i = 0; i + 6 <= pfb.size() && pfb[i] == 0x80 && pfb[i + 1] != 3;) {
    // The length is little-endian. The top byte is widened before its shift because a value of
    // 0x80 or more moved up 24 bits does not fit a 32-bit int.
    const std::size_t n = pfb[i + 2] | (pfb[i + 3] << 8) | (pfb[i + 4] << 16) | (std::size_t(pfb[i + 5]) << 24);
    joined.insert(joined.end(), pfb.begin() + long(i + 6), pfb.begin() + long(i + 6 + n));
    lengths.push_back(n);
    i += 6 + n;
  }
  // These lengths belong to one particular lmr10.pfb; the assertion stops the test before the
  // figures below are compared with a different build of the font.
  ASSERT_EQ(lengths, (std::vector<std::size_t>{5718, 112953, 544}));
  joined.insert(joined.end(), 7, 0);  // trailing zero bytes are dropped
  PfbSegments s;
  ASSERT_EQ(pfb_scan(joined.data(), joined.size(), s), 0);
  EXPECT_EQ(s.text_end, 5718u);
  EXPECT_EQ(s.zeros - s.text_end, 112953u);
  // The segments add up to 5718 + 112953 + 544 = 119215 bytes, so end must stop there although the
  // image is 7 bytes longer.
  EXPECT_EQ(s.end - s.zeros, 544u);
  orl::test::ScratchDir dir;
  ASSERT_EQ(write_pfb(dir.file("lmr10.pfb"), joined.data(), joined.size()), 0);
  // Equality covers the segment headers and the end mark as well, which were stripped when the
  // segments were joined and are made anew by write_pfb.
  EXPECT_EQ(orl::test::read_bytes(dir.file("lmr10.pfb")), pfb) << "byte for byte the shipped file";
}
