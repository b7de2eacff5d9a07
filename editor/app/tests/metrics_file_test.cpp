// The Metrics command's files and rules: the AFM and PAR reader, the line
// walker, the search, the side-bearing rules, and the command on the lmr10
// BE font (lmr10.afm import, AFM and TXT export and re-import, fontTools'
// afmLib as the judge of our AFM).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/app/metrics_command.h"
#include "editor/app/metrics_file.h"
#include "editor/app/tests/app_fixture.h"
#include "editor/app/window_protocol.h"
#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/child_process.h"
#include "platform/core/msgbox.h"

namespace {

namespace fs = std::filesystem;

// The lambda runs on the first call, so the directory is made once and later calls return the same
// path. The process id in its name keeps two test processes that run at the same time out of each
// other's files.
std::string Scratch() {
  static const std::string dir = [] {
    fs::path p = fs::temp_directory_path() / ("glimret_metrics_test_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return dir;
}

// Binary mode keeps CR, LF and CR LF exactly as a case spells them, which the line-end cases
// depend on. The stream is a temporary, so the file is flushed and closed before the path is
// returned. An older file of that name is replaced.
std::string Write(const std::string& name, const std::string& text) {
  const std::string path = Scratch() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Also binary, so comparisons see the real line ends. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The name in an AFM line's N field is looked up under PSName, and the row's BrennoNum becomes the
// entry's number. Row 67 has an empty ANNum.
const char* kLayoutA =
    "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n65;A;65\n66;B;66\n67;C;\nEndtable\n";

// The count is text so that a case can announce too few lines, far too many, or a word. The lines
// must bring their own final newline, or EndCharMetrics would run into the last of them.
std::string Afm(const std::string& count, const std::string& lines) {
  return "StartFontMetrics 2.0\nFontName X\nStartCharMetrics " + count + "\n" + lines + "EndCharMetrics\n";
}

// Status and entries are checked independently, because a status other than 0 can still come with
// entries: over.afm gives 102 with one entry, three.par gives 103 with two.
struct ReadCase {
  const char* rule;
  const char* name;  // file name (its extension decides the kind)
  std::string text;  // file contents; "-" for no file
  bool layout;       // AFM: the layout above (else a missing one)
  int status;
  std::vector<MetricsEntry> entries;
};

TEST(MetricsReader, StatusesAndEntries) {
  const std::string layout = Write("a.cha", kLayoutA);
  // One line of 100000 digits without a separator. The junk.par case puts a good line after it, so
  // the reader has to get past the long line and carry on.
  const std::string longLine(100000, '7');
  // In an AFM line the right side bearing is WX - urx, and the subtraction comes before the
  // truncation: 500 - 480.75 = 19.25 gives 19, where truncating urx first would give 20. A
  // negative llx of -20 stays -20. Entries are expected in ascending number, whatever the order in
  // the file.
  const std::vector<ReadCase> cases = {
      {"AFM line gives (BrennoNum, llx, WX - urx, WX)", "one.afm", Afm("1", "C 65 ; WX 667 ; N A ; B 12 0 655 700 ;\n"),
       true, 0, {{65, 12, 12, 667}}},
      {"extension in any case, fractions truncate", "frac.AfM",
       Afm("2", "C 65 ; WX 333.33333 ; N A ; B 12.5 0 300 700 ;\nC 66 ; WX 500 ; N B ; B -20 0 480.75 700\n"), true, 0,
       {{65, 12, 33, 333}, {66, -20, 19, 500}}},
      {"names the layout lacks, and lines of another form, are passed over", "skip.afm",
       Afm("3", "C 90 ; WX 500 ; N Z ; B 0 0 1 1\nC 65 ; WX 5x0 ; N A ; B 0 0 1 1\nKPX A B -20\n"), true, 0, {}},
      {"no StartCharMetrics", "nostart.afm", "StartFontMetrics 2.0\nC 65 ; WX 667 ; N A ; B 12 0 655 700\n", true, 102,
       {}},
      {"more lines than announced: 102 with the lines read", "over.afm",
       Afm("1", "C 66 ; WX 500 ; N B ; B 10 0 450 700\nC 65 ; WX 667 ; N A ; B 12 0 655 700\n"), true, 102,
       {{66, 10, 50, 500}}},
      {"an absurd count is a limit, not an allocation", "absurd.afm",
       Afm("999999999", "C 65 ; WX 667 ; N A ; B 12 0 655 700\n"), true, 0, {{65, 12, 12, 667}}},
      {"a count that does not parse is 0", "zero.afm", Afm("many", "C 65 ; WX 667 ; N A ; B 12 0 655 700\n"), true,
       102, {}},
      {"values beyond 16 bits are passed over", "big.afm",
       Afm("2", "C 65 ; WX 99999 ; N A ; B 12 0 655 700\nC 66 ; WX 500 ; N B ; B 10 0 99999999999999 700\n"), true, 0,
       {}},
      {"AFM without a readable layout", "nolayout.afm", Afm("1", "C 65 ; WX 667 ; N A ; B 12 0 655 700\n"), false,
       104, {}},
      {"neither .afm nor .par", "metrics.txt", " 65;40;30;600\n", false, 101, {}},
      {"missing file", "missing.par", "-", false, 101, {}},
      {"the extension needs its dot", "metricspar", " 65;40;30;600\n", false, 101, {}},
      {"two lines of one number keep the first", "dup.par", "65;40;30;600\r\n65;41;31;601\r\n", false, 0,
       {{65, 40, 30, 600}}},
      {"three values with commas: width -1 and 103", "comma.par", "66,10,12\n", false, 103, {{66, 10, 12, -1}}},
      {"three values with ';' also give 103", "three.par", "   67;5;6\n 65;1;2;300\n", false, 103,
       {{65, 1, 2, 300}, {67, 5, 6, -1}}},
      {"sorted by number; blank leading, CR only", "sort.par", " 70;1;2;3\r 10;4;5;6\r", false, 0,
       {{10, 4, 5, 6}, {70, 1, 2, 3}}},
      {"numbers outside 0..65534 and side bearings beyond 16 bits are passed over", "range.par",
       "65535;1;1;1\n-1;1;1;1\n70;40000;0;600\n71;0;-40000;600\n72;0;0;70000\n73;1;1;1\n", false, 0, {{73, 1, 1, 1}}},
      {"fields that are not numbers, and an over-long line", "junk.par", "abc\n65;x;3;4\n" + longLine + "\n74;1;2;3\n",
       false, 0, {{74, 1, 2, 3}}},
      {"an empty file gives an empty list", "empty.par", "", false, 0, {}},
      {"LF lines before a CR line are all read", "mixed.par", "1;1;1;1\n2;2;2;2\n3;3;3;3\r4;4;4;4\r", false, 0,
       {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.rule);
    const std::string path = Scratch() + "/" + c.name;
    // Removed before each case, so that a file left by an earlier run cannot stand in for one that
    // is meant to be missing.
    fs::remove(path);
    if (c.text != "-") Write(c.name, c.text);
    MetricsList list;
    list.count = 5;  // emptied first
    // none.cha is never written, so these cases name a layout that cannot be opened. The .par
    // cases still expect 0 or 103 with it: a PAR file carries its own numbers and needs no layout.
    const std::string lay = c.layout ? layout : Scratch() + "/none.cha";
    EXPECT_EQ(ReadMetricsFile(list, path.c_str(), lay.c_str()), c.status);
    // Fatal on purpose: the loop below indexes c.entries by the list's count and would run past
    // its end if the two differed.
    ASSERT_EQ(list.count, static_cast<int>(c.entries.size()));
    for (int i = 0; i < list.count; ++i) {
      const MetricsEntry& e = list.entries[i];
      const MetricsEntry& x = c.entries[static_cast<std::size_t>(i)];
      EXPECT_EQ(e.number, x.number);
      EXPECT_EQ(e.lsb, x.lsb);
      EXPECT_EQ(e.rsb, x.rsb);
      EXPECT_EQ(e.width, x.width);
    }
    // Freeing has to reset both fields, so that the list reads as empty afterwards and holds no
    // pointer to released memory.
    FreeMetricsList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.entries, nullptr);
  }
}

// Here the layout can be read but has no PSName column, so no glyph name can be turned into a
// number. The status is the same 104 as for a layout that is missing altogether.
TEST(MetricsReader, LayoutWithoutPSNameIs104) {
  const std::string layout = Write("nops.cha", "Version 002.000\nStarttable\nBrennoNum;ANNum\n65;65\nEndtable\n");
  const std::string afm = Write("nops.afm", Afm("1", "C 65 ; WX 667 ; N A ; B 12 0 655 700\n"));
  MetricsList list;
  EXPECT_EQ(ReadMetricsFile(list, afm.c_str(), layout.c_str()), 104);
  EXPECT_EQ(list.count, 0);
}

TEST(MetricsReader, NextTextLineAndFind) {
  struct Row {
    const char* text;
    int next;  // offset of the next line, -1 for null
  };
  // A run of line ends counts as one, so blank lines are skipped: in the third row the five
  // characters at offsets 2 to 6 are passed and the next line starts at 7. In the fourth row the
  // CR at offset 5 decides, giving 6, although an LF stands at 2.
  const Row rows[] = {
      {"ab\ncd", 3},       // LF
      {"ab\r\ncd", 4},     // CR LF
      {"ab\r\n\r\n\ncd", 7},  // every following CR and LF
      {"ab\ncd\ref", 6},   // the first CR wins over an earlier LF
      {"abc", -1},         // no line end
      {"abc\r\n", -1},     // nothing after it
      {"", -1},
  };
  for (const Row& r : rows) {
    const char* n = NextTextLine(r.text);
    // The returned pointer points into the text passed in, so its distance from the start is the
    // offset, with -1 standing for null.
    EXPECT_EQ(n ? static_cast<int>(n - r.text) : -1, r.next) << r.text;
  }
  // Null in gives null out, so a caller may pass on the result of the last step without testing it
  // first.
  EXPECT_EQ(NextTextLine(nullptr), nullptr);

  // In ascending order of number, as ReadMetricsFile returns its entries. The array is on the
  // stack, so this list must not go to FreeMetricsList.
  MetricsEntry e[3] = {{5, 1, 2, 3}, {9, 4, 5, 6}, {12, 7, 8, 9}};
  MetricsList list{3, e};
  std::int32_t l = -1, r = -1, w = -1;
  EXPECT_EQ(FindMetrics(list, 9, l, r, w), 1);
  EXPECT_EQ(std::vector<int>({l, r, w}), std::vector<int>({4, 5, 6}));
  // The three ways to miss: before the first entry, between two entries, and after the last. The
  // outputs are set to -1 beforehand, so the zeros show that a miss clears them and does not leave
  // old values behind.
  for (int missing : {0, 6, 13}) {
    l = r = w = -1;
    EXPECT_EQ(FindMetrics(list, missing, l, r, w), 0);
    EXPECT_EQ(std::vector<int>({l, r, w}), std::vector<int>({0, 0, 0}));
  }
  MetricsList empty;
  EXPECT_EQ(FindMetrics(empty, 5, l, r, w), 0);
}

TEST(MetricsRules, SideBearingRules) {
  using namespace glimret;
  // The two box flags tell which sides a rule may change. The shift row uses only the shift value,
  // and the symmetrical and proportional rows only the wanted total width.
  struct Row {
    const char* rule;
    int mode;
    bool lsbBox, rsbBox;
    float lv, rv, width, shift;
    int total, outline, lsb, rsb;  // before
    int wantL, wantR;
  };
  // The split rules start from width - total. For 600 - 595 = 5 the LSB takes 5 / 2 = 2 and the
  // RSB the other 3; for -5 they take -2 and -3. The proportional rule shares out width - outline
  // in the ratio of the old side bearings: 680 - 500 = 180 at 20:40 gives 60 and 120. Scaling
  // truncates too: 51 x 1.5 = 76.5 becomes 76.
  const Row rows[] = {
      {"symmetrical: +5 split, odd one to RSB", kMetricsSymmetrical, 1, 1, 0, 0, 600, 0, 595, 500, 50, 45, 52, 48},
      {"symmetrical: -5 split, odd one from RSB", kMetricsSymmetrical, 1, 1, 0, 0, 600, 0, 605, 510, 50, 45, 48, 42},
      {"proportional: LSB 0 falls back to symmetrical", kMetricsProportional, 1, 1, 0, 0, 600, 0, 595, 545, 0, 50, 2,
       53},
      {"proportional: t = 600 - 500 split 1:3", kMetricsProportional, 1, 1, 0, 0, 600, 0, 600, 500, 25, 75, 25, 75},
      {"proportional: t = 180 split 1:2", kMetricsProportional, 1, 1, 0, 0, 680, 0, 560, 500, 20, 40, 60, 120},
      {"absolute: only the LSB box", kMetricsSetAbsolute, 1, 0, 33.9f, 77, 0, 0, 600, 500, 50, 50, 33, 50},
      {"absolute: both, truncated toward zero", kMetricsSetAbsolute, 1, 1, -3.7f, 4.9f, 0, 0, 600, 500, 50, 50, -3, 4},
      {"relative", kMetricsSetRelative, 1, 1, 10.5f, -60.5f, 0, 0, 600, 500, 50, 50, 60, -10},
      {"scale 1.0 1.0 keeps both", kMetricsScale, 1, 1, 1.0f, 1.0f, 0, 0, 600, 500, 50, 45, 50, 45},
      {"scale 1.5 0.5", kMetricsScale, 1, 1, 1.5f, 0.5f, 0, 0, 600, 500, 51, 45, 76, 22},
      {"shift moves width from RSB to LSB", kMetricsShift, 1, 1, 0, 0, 0, 30, 600, 500, 50, 50, 80, 20},
  };
  for (const Row& r : rows) {
    MetricsOptions o;
    o.mode = r.mode;
    o.lsb = r.lsbBox;
    o.rsb = r.rsbBox;
    o.lsbValue = r.lv;
    o.rsbValue = r.rv;
    o.width = r.width;
    o.shiftX = r.shift;
    // Copies, because ApplyMetricsRule changes both side bearings in place while the table row
    // must stay as it is.
    std::int32_t l = r.lsb, rr = r.rsb;
    ApplyMetricsRule(o, r.total, r.outline, l, rr);
    EXPECT_EQ(l, r.wantL) << r.rule;
    EXPECT_EQ(rr, r.wantR) << r.rule;
  }
}

TEST(MetricsWriter, AfmHeaderLinesAndAFileThatCannotBeMade) {
  // The font header is handled as 72 words of 16 bits, and the tests address its fields by word
  // index.
  std::uint16_t header[72] = {};
  // The font name starts at byte 18, which is word 9. The length of 10 takes in the terminating
  // zero after the nine letters.
  std::memcpy(reinterpret_cast<char*>(header) + 18, "Test Font", 10);
  header[58] = 3;  // the font's count: not what StartCharMetrics says
  // With an em of 2000 in word 60 the scale is 1000 / 2000 = 0.5. That makes CapHeight 1400 x 0.5
  // = 700 and XHeight 900 x 0.5 = 450. The depth of 500 gives Descender -250 and Ascender 1000 -
  // 250 = 750. Word 65 holds tenths of a degree with the sign turned: 125 becomes -12.5.
  header[59] = 1400;
  header[60] = 2000;
  header[61] = 900;
  header[62] = 500;
  header[65] = 125;
  const std::string path = Scratch() + "/header.afm";
  {
    CMetricsWriter w(path.c_str(), header);
    ASSERT_TRUE(w.IsOpen());
    EXPECT_FLOAT_EQ(w.Scale(), 0.5f);
    // The line feed has to come out as a blank: a raw one would cut the Comment and Notice lines
    // in two and leave a line without a keyword. The year of m_time is added after the text.
    w.m_strNotice = "Notice\ntext";
    w.m_time = 1772625600;  // 4 March 2026, noon UTC
    // Odd values show that the scaled box is truncated toward zero: -101 x 0.5 = -50.5 gives -50,
    // 2001 gives 1000 and 1801 gives 900.
    w.WriteHeader(-101, -250, 2001, 1801);
    // No character line comes between header and trailer, so the announced count is 0 and not the
    // 3 in header word 58.
    w.WriteTrailer();
    EXPECT_TRUE(w.Close());
  }
  // Read only after Close has succeeded, because the text is complete only then. The comparison is
  // of the whole file, so the order of the lines and every line end count as well.
  EXPECT_EQ(ReadText(path),
            "StartFontMetrics 3.0\n"
            "Comment Notice text 2026\n"
            "Comment Creation Date: 3/4/2026\n"
            "FontName Test Font\n"
            "FullName Test Font\n"
            "ItalicAngle -12.5\n"
            "Version 2.10\n"
            "Notice Notice text 2026\n"
            "EncodingScheme FontSpecific\n"
            "FontBBox -50 -125 1000 900\n"
            "CapHeight 700\n"
            "XHeight 450\n"
            "Descender -250\n"
            "Ascender 750\n"
            "StartCharMetrics 0\n"
            "EndCharMetrics\n"
            "EndFontMetrics\n");
  EXPECT_FALSE(fs::exists(path + "_REO")) << "no temporary file left";
  // The directory does not exist, so the writer cannot open its file. Calls on such a writer have
  // to be harmless, with Close reporting the failure.
  CMetricsWriter bad((Scratch() + "/missing/dir/x.afm").c_str(), header);
  EXPECT_FALSE(bad.IsOpen());
  bad.WriteHeader(0, 0, 0, 0);
  EXPECT_FALSE(bad.Close());
}

// ---------------------------------------------------------------------------
// The command on the lmr10 BE font.

struct AfmChar {
  // Doubles keep the fractions of the AFM file, so that a test can subtract first and truncate
  // afterwards, as the reader does.
  double wx, llx, lly, urx, ury;
};

// name -> values of an AFM file's character lines (a reader of our own
// for the test: split on ';').
std::map<std::string, AfmChar> AfmChars(const std::string& path) {
  std::map<std::string, AfmChar> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // A test for the start of the line. The blank after C matters: it keeps out header lines such
    // as CapHeight.
    if (line.rfind("C ", 0) != 0) continue;
    std::string name;
    AfmChar c{};
    std::istringstream s(line);
    std::string tok;
    // Tokens are separated by blanks, so a ';' arrives as a token of its own and matches no
    // keyword. Each keyword then takes its values from the same stream, which leaves the loop
    // standing just behind them.
    while (s >> tok) {
      if (tok == "WX") s >> c.wx;
      if (tok == "N") s >> name;
      if (tok == "B") s >> c.llx >> c.lly >> c.urx >> c.ury;
    }
    // A second line with the same name would replace the first, so the map's size counts distinct
    // names, not lines.
    out[name] = c;
  }
  return out;
}

// Each test works on its own copy of the font, opened in SetUp and closed in TearDown. Expected
// names and outlines come from a dump of the font, not from the code under test.
class MetricsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    const std::string source = contourcheck::test::be_font("lmr10", &why);
    ASSERT_FALSE(source.empty()) << why;
    glyphs = contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
    // Static, so the number goes on counting from one test to the next and no two tests of a run
    // share a font file.
    static int n = 0;
    path = Scratch() + "/lmr10_" + std::to_string(++n) + ".be";
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    rec.m_nFileKind = kFileKindBE;
    std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
    rec.m_nUnit = 61;
    rec.m_nFlag = 1;
    // Fills header, index and count, which Font() later hands to the command. They stay valid
    // until CloseFont.
    ASSERT_EQ(glimret::OpenFont(rec, header, index, count), 0);
    // The layout of the font's glyph names: BrennoNum = glyph index + 1,
    // ANNum the same number.
    std::string cha = "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n";
    for (const auto& g : glyphs)
      cha += std::to_string(g.number()) + ";" + g.name + ";" + std::to_string(g.number()) + "\n";
    layout = Write("lmr10.cha", cha + "Endtable\n");
  }
  // GoogleTest calls TearDown after a failed SetUp too, so index can still be null here.
  void TearDown() override { glimret::CloseFont(rec, index); }

  glimret::MetricsFont Font() { return {&rec, header, index, count}; }
  // An empty selection means the whole font; otherwise only the listed character numbers are
  // changed.
  int Run(const glimret::MetricsOptions& o, const std::vector<int>& sel = {}) {
    return glimret::RunMetricsCommand(Font(), sel, o);
  }
  // Here total is the advance width and width is the outline's own width. After a command they
  // satisfy total = lsb + width + rsb, left = xmin - lsb and right = xmax + rsb.
  struct Values {
    int lsb, rsb, total, width, xmin, xmax, ymin, ymax, left, right;
  };
  // Reads the character from the font on each call, so a test sees what the command stored. The
  // record's words are unsigned, hence SignedWord for fields that can be negative: -20 would
  // otherwise read as 65516. EXPECT is used because ASSERT cannot stand in a function that returns
  // a value.
  Values Get(int number) {
    ZKCharData ch;
    EXPECT_EQ(glimret::ReadChar(rec, number, ch), 0);
    return {ch.SignedWord(ZKCharData::kLeftSideBearing), ch.SignedWord(ZKCharData::kRightSideBearing),
            ch.m_header[ZKCharData::kAdvanceWidth], ch.m_header[ZKCharData::kBlackWidth],
            ch.SignedWord(ZKCharData::kXMin), ch.SignedWord(ZKCharData::kXMax), ch.SignedWord(ZKCharData::kYMin),
            ch.SignedWord(ZKCharData::kYMax), ch.m_leftLine, ch.m_rightLine};
  }
  std::map<int, Values> All() {
    std::map<int, Values> out;
    for (const auto& g : glyphs) out[g.number()] = Get(g.number());
    return out;
  }
  // The import depends on lmr10.afm being installed at this fixed path.
  glimret::MetricsOptions ImportLmr10() {
    glimret::MetricsOptions o;
    o.mode = glimret::kMetricsAfm;
    o.importPath = "/usr/share/fonts/X11/Type1/lmr10.afm";
    o.layoutPath = layout;
    return o;
  }

  std::vector<contourcheck::test::Glyph> glyphs;
  std::string path, layout;
  BrennoFileAccessParam rec;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
};

TEST_F(MetricsCommand, Lmr10AfmImportSetsLsbToLlxAndRsbToAdvanceMinusUrx) {
  const auto afm = AfmChars("/usr/share/fonts/X11/Type1/lmr10.afm");
  // AfmChars returns an empty map when the file is missing. Without this check the comparisons
  // below would all be skipped.
  ASSERT_GT(afm.size(), 700u);
  orl::MessageBoxRecorder boxes;
  const auto before = All();
  ASSERT_EQ(Run(ImportLmr10()), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  int checked = 0;
  for (const auto& g : glyphs) {
    SCOPED_TRACE(g.name);
    const Values v = Get(g.number());
    const Values& b = before.at(g.number());
    EXPECT_EQ(v.width, g.points.kinds.empty() ? 0 : v.xmax - v.xmin);  // the outline's width is kept
    EXPECT_EQ(v.xmin, b.xmin);
    // The three relations are checked for every glyph, including those without an outline or an
    // AFM line, since the command has to leave total and both lines consistent everywhere. With
    // xmin 30 and an LSB of 12, for example, the left line lies at 18.
    EXPECT_EQ(v.total, v.lsb + v.width + v.rsb);
    EXPECT_EQ(v.left, v.xmin - v.lsb);
    EXPECT_EQ(v.right, v.xmax + v.rsb);
    auto it = afm.find(g.name);
    if (it == afm.end() || g.points.kinds.empty()) continue;
    EXPECT_EQ(v.lsb, static_cast<int>(std::trunc(it->second.llx)));
    EXPECT_EQ(v.rsb, static_cast<int>(std::trunc(it->second.wx - it->second.urx)));
    ++checked;
  }
  // Counts the glyphs really compared, so that names which fail to match cannot turn the test into
  // one that checks nothing.
  EXPECT_GT(checked, 700);
}

TEST_F(MetricsCommand, AfmImportScalesToTheFontsEmAndTakesOnlyTheSelection) {
  // C 65 ; WX 667 ; N A ; B 12 0 655 700 in a font of em 2000: doubled.
  const std::string afm = Write("a2000.afm", Afm("1", "C 65 ; WX 667 ; N A ; B 12 0 655 700\n"));
  // Characters 2 and 3 both carry the name A, so the file has values for each of them and only the
  // selection can keep 3 unchanged.
  const std::string cha = Write("a2000.cha", "Version 002.000\nStarttable\nBrennoNum;PSName\n2;A\n3;A\nEndtable\n");
  std::uint16_t h2000[72];
  std::memcpy(h2000, header, sizeof h2000);
  // Only this copy says 2000; the open font's own header is not touched. The factor is 2000 / 1000
  // = 2, so the LSB is 12 x 2 = 24 and the RSB (667 - 655) x 2 = 24.
  h2000[60] = 2000;
  glimret::MetricsOptions o;
  o.mode = glimret::kMetricsAfm;
  o.importPath = afm;
  o.layoutPath = cha;
  const Values third = Get(3);
  // 99999 and -1 are not characters of the font. They have to be passed over without making the
  // command fail.
  ASSERT_EQ(glimret::RunMetricsCommand({&rec, h2000, index, count}, {2, 99999, -1}, o), 0);
  EXPECT_EQ(Get(2).lsb, 24);
  EXPECT_EQ(Get(2).rsb, 24);
  EXPECT_EQ(Get(3).lsb, third.lsb);  // not selected
  EXPECT_EQ(Get(3).rsb, third.rsb);
}

TEST_F(MetricsCommand, AfmExportThenImportReturnsEverySideBearing) {
  ASSERT_EQ(Run(ImportLmr10()), 0);
  const auto want = All();
  glimret::MetricsOptions e;
  e.mode = glimret::kMetricsExport;
  e.exportPath = Scratch() + "/round.afm";
  e.layoutPath = layout;
  ASSERT_EQ(Run(e), 0);
  // Clears the side bearings between export and import. Otherwise an import that did nothing would
  // still find the wanted values in place. The default options set the LSB to 0, as the check on
  // character 2 confirms.
  glimret::MetricsOptions zero;
  zero.mode = glimret::kMetricsSetAbsolute;
  ASSERT_EQ(Run(zero), 0);
  ASSERT_EQ(Get(2).lsb, 0);
  glimret::MetricsOptions back;
  back.mode = glimret::kMetricsAfm;
  back.importPath = e.exportPath;
  back.layoutPath = layout;
  ASSERT_EQ(Run(back), 0);
  for (const auto& [number, w] : want) {
    const Values v = Get(number);
    // Glyphs without an outline are left out: the export gives them the box 0 0 0 0, so the file
    // holds their advance but not how it was divided between the two sides.
    if (glyphs[static_cast<std::size_t>(number - 1)].points.kinds.empty()) continue;
    EXPECT_EQ(v.lsb, w.lsb) << number;
    EXPECT_EQ(v.rsb, w.rsb) << number;
    EXPECT_EQ(v.total, w.total) << number;
  }
}

TEST_F(MetricsCommand, FontToolsReadsOurAfmWithTheFontsValuesScaledTo1000) {
  ASSERT_EQ(Run(ImportLmr10()), 0);
  // Em 2000 in the header the command sees: every value halves. A slant of
  // 120 as the imports store an ItalicAngle of -12.0 (a face leaning right:
  // -angle x 10), and a depth of 440 (Descender -220).
  std::uint16_t h[72];
  std::memcpy(h, header, sizeof h);
  h[60] = 2000;
  h[59] = 1366;
  h[61] = 862;
  h[62] = 440;
  h[65] = 120;
  glimret::MetricsOptions e;
  e.mode = glimret::kMetricsExport;
  e.exportPath = Scratch() + "/judge.afm";
  e.layoutPath = layout;
  e.notice = "Test notice";
  ASSERT_EQ(glimret::RunMetricsCommand({&rec, h, index, count}, {}, e), 0);
  // The script prints tagged lines, BBOX, HEAD and then one C line for each glyph, which the loop
  // below reads back by tag. It needs python3 with fontTools installed.
  const char* script =
      "import sys\n"
      "from fontTools import afmLib\n"
      "a = afmLib.AFM(sys.argv[1])\n"
      "print('BBOX', *a.FontBBox)\n"
      "print('HEAD', a.ItalicAngle, a.Descender, a.Ascender, a.CapHeight, a.XHeight)\n"
      "for n in a.chars():\n"
      "    c, w, b = a[n]\n"
      "    print('C', n, c, w, *b)\n";
  const orl::ChildRun r = orl::run_child({"/usr/bin/python3", "-c", script, e.exportPath});
  ASSERT_TRUE(r.ok()) << r.err << r.error;
  std::istringstream s(r.out);
  std::string tag;
  int chars = 0;
  long bbox[4] = {};
  // Starts inside out, so the first glyph with an outline sets all four edges. The box is gathered
  // in font units and halved only in the comparison at the end.
  long fontBox[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  // Truncates toward zero like the writer, so -101 gives -50 and not -51.
  auto half = [](long v) { return static_cast<long>(std::trunc(v * 0.5)); };
  while (s >> tag) {
    if (tag == "BBOX") {
      s >> bbox[0] >> bbox[1] >> bbox[2] >> bbox[3];
    } else if (tag == "HEAD") {
      double angle, desc, asc, cap, xh;
      s >> angle >> desc >> asc >> cap >> xh;
      // Each value comes from a header word set above: 120 / -10 = -12, 440 / 2 = 220 below the
      // baseline and 1000 - 220 = 780 above it, 1366 / 2 = 683 and 862 / 2 = 431.
      EXPECT_DOUBLE_EQ(angle, -12.0);
      EXPECT_EQ(desc, -220);
      EXPECT_EQ(asc, 780);
      EXPECT_EQ(cap, 683);
      EXPECT_EQ(xh, 431);
    } else if (tag == "C") {
      std::string name;
      long code, wx, b[4];
      s >> name >> code >> wx >> b[0] >> b[1] >> b[2] >> b[3];
      // The code in the file is the layout's ANNum. The fixture's layout makes it equal to the
      // character number, so it serves for Get and, less 1, as the index into glyphs.
      const Values v = Get(static_cast<int>(code));
      SCOPED_TRACE(name);
      EXPECT_EQ(glyphs[static_cast<std::size_t>(code - 1)].name, name);
      EXPECT_EQ(wx, half(v.total));
      if (glyphs[static_cast<std::size_t>(code - 1)].points.kinds.empty()) {
        EXPECT_EQ(std::vector<long>(b, b + 4), std::vector<long>({0, 0, 0, 0}));
      } else {
        // AFM boxes from the left line: llx = LSB, urx = LSB + outline width.
        EXPECT_EQ(b[0], half(v.lsb));
        EXPECT_EQ(b[1], half(v.ymin));
        // xmax - left is the right edge measured from the left line. With xmin 40, xmax 300 and an
        // LSB of 50, left is -10 and urx is 310, which is the LSB of 50 plus the width of 260.
        EXPECT_EQ(b[2], half(v.xmax - v.left));
        EXPECT_EQ(b[3], half(v.ymax));
        fontBox[0] = std::min<long>(fontBox[0], v.lsb);
        fontBox[1] = std::min<long>(fontBox[1], v.ymin);
        fontBox[2] = std::max<long>(fontBox[2], v.xmax - v.left);
        fontBox[3] = std::max<long>(fontBox[3], v.ymax);
      }
      ++chars;
    }
  }
  EXPECT_EQ(chars, static_cast<int>(glyphs.size()));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bbox[i], half(fontBox[i])) << i;
  const std::string text = ReadText(e.exportPath);
  EXPECT_NE(text.find("StartCharMetrics " + std::to_string(glyphs.size()) + "\n"), std::string::npos);
  // The trailing blank is part of the match, because the year follows the notice text.
  EXPECT_NE(text.find("\nNotice Test notice "), std::string::npos);
}

TEST_F(MetricsCommand, AfmExportCountsTheLinesItWrites) {
  // Only two rows have both a code and a name.
  const std::string cha =
      Write("two.cha", "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n2;A;65\n3;B;\n4;;67\n5;C;68\nEndtable\n");
  glimret::MetricsOptions e;
  e.mode = glimret::kMetricsExport;
  e.exportPath = Scratch() + "/two.afm";
  e.layoutPath = cha;
  ASSERT_EQ(Run(e), 0);
  const std::string text = ReadText(e.exportPath);
  // The count has to be 2 although the layout has four rows, and the first line carries code 65
  // from ANNum, not character number 2.
  EXPECT_NE(text.find("StartCharMetrics 2\nC 65 ; WX "), std::string::npos) << text;
  EXPECT_NE(text.find(" ; N C ; B "), std::string::npos);
  EXPECT_EQ(AfmChars(e.exportPath).size(), 2u);
}

TEST_F(MetricsCommand, AfmExportFailuresWriteNothingAndKeepAnOlderFile) {
  struct Row {
    const char* rule;
    std::string cha;  // "" for a layout that cannot be read
    const char* message;
  };
  const Row rows[] = {
      {"no layout: nothing said", "", nullptr},
      {"no BrennoNum", "Version 002.000\nStarttable\nPSName;ANNum\nA;65\nEndtable\n", "BrennoNum is not in the cha file"},
      {"no PSName", "Version 002.000\nStarttable\nBrennoNum;ANNum\n2;65\nEndtable\n", "PSName is not in the cha file"},
      {"no ANNum", "Version 002.000\nStarttable\nBrennoNum;PSName\n2;A\nEndtable\n", "ANSNum is not in the cha file"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    // Written anew for each row, so that damage done by one failure cannot carry over into the
    // next. The file must survive because the export fails before it replaces anything.
    const std::string out = Write("old.afm", "old contents\n");
    orl::MessageBoxRecorder boxes;
    glimret::MetricsOptions e;
    e.mode = glimret::kMetricsExport;
    e.exportPath = out;
    e.layoutPath = r.cha.empty() ? Scratch() + "/missing.cha" : Write("bad.cha", r.cha);
    EXPECT_EQ(Run(e), 1);
    EXPECT_EQ(ReadText(out), "old contents\n");
    if (r.message) {
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, r.message);
    } else {
      EXPECT_TRUE(boxes.boxes().empty());
    }
  }
  // A file that cannot be made.
  orl::MessageBoxRecorder boxes;
  glimret::MetricsOptions e;
  e.mode = glimret::kMetricsExport;
  // No layout is set: a TXT export needs none, so the missing directory is the only reason left to
  // fail.
  e.exportPath = Scratch() + "/no/such/dir/out.txt";
  EXPECT_EQ(Run(e), 1);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.find("cannot be written"), std::string::npos);
}

TEST_F(MetricsCommand, TxtExportAndImportRoundTrip) {
  ASSERT_EQ(Run(ImportLmr10()), 0);
  const auto want = All();
  glimret::MetricsOptions e;
  e.mode = glimret::kMetricsExport;
  e.exportPath = Scratch() + "/round.txt";
  ASSERT_EQ(Run(e), 0);
  // One line a character, each with a leading blank, in index order.
  const std::string text = ReadText(e.exportPath);
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line[0], ' ');
    ++n;
  }
  EXPECT_EQ(n, count);
  const Values a = want.at(2);
  // The fields are character number, LSB, RSB and total width, in font units.
  EXPECT_EQ(text.substr(0, text.find('\n')), " 1;" + std::to_string(want.at(1).lsb) + ";" +
                                                 std::to_string(want.at(1).rsb) + ";" + std::to_string(want.at(1).total));
  // Moves the side bearings away from the exported values, so the import has something to restore.
  // The check on character 2 proves that the move took place.
  glimret::MetricsOptions shift;
  shift.mode = glimret::kMetricsSetRelative;
  shift.lsbValue = 17;
  shift.rsbValue = -9;
  ASSERT_EQ(Run(shift), 0);
  EXPECT_EQ(Get(2).lsb, a.lsb + 17);
  glimret::MetricsOptions back;
  back.mode = glimret::kMetricsTxt;
  back.importPath = e.exportPath;
  orl::MessageBoxRecorder boxes;
  ASSERT_EQ(Run(back), 0);
  EXPECT_TRUE(boxes.boxes().empty());
  // Glyphs without an outline are compared here as well, unlike in the AFM round trip, because a
  // TXT line holds both side bearings directly.
  for (const auto& [number, w] : want) {
    const Values v = Get(number);
    EXPECT_EQ(v.lsb, w.lsb) << number;
    EXPECT_EQ(v.rsb, w.rsb) << number;
    EXPECT_EQ(v.total, w.total) << number;
  }
}

TEST_F(MetricsCommand, ImportSourcesAndTheirFailures) {
  // A PAR file with a three-value line is taken (both side bearings).
  const std::string par = Write("three.par", " 2;11;12;999\n3,21,22\n");
  glimret::MetricsOptions o;
  o.mode = glimret::kMetricsAfm;
  o.importPath = par;
  {
    orl::MessageBoxRecorder boxes;
    ASSERT_EQ(Run(o), 0);
    EXPECT_TRUE(boxes.boxes().empty());
  }
  EXPECT_EQ(Get(2).lsb, 11);
  EXPECT_EQ(Get(2).rsb, 12);
  EXPECT_EQ(Get(2).total, 11 + Get(2).width + 12);  // not the file's 999
  EXPECT_EQ(Get(3).lsb, 21);
  EXPECT_EQ(Get(3).rsb, 22);

  // Another BE font (mode 8, or a ".be" chosen in mode 6): its side bearings.
  ASSERT_EQ(Zeprin_SaveFont(&rec), 0);
  const std::string other = Scratch() + "/other.be";
  fs::copy_file(path, other, fs::copy_options::overwrite_existing);
  glimret::MetricsOptions relative;
  relative.mode = glimret::kMetricsSetRelative;
  relative.lsbValue = 5;
  relative.rsbValue = 6;
  ASSERT_EQ(Run(relative), 0);
  ASSERT_EQ(Get(2).lsb, 16);
  for (int mode : {glimret::kMetricsOtherFont, glimret::kMetricsAfm}) {
    glimret::MetricsOptions f;
    f.mode = mode;
    f.importPath = other;
    ASSERT_EQ(Run(f), 0);
    EXPECT_EQ(Get(2).lsb, 11);
    EXPECT_EQ(Get(3).rsb, 22);
    // Moves the values off again, from 11 to 16 for character 2, so that the second mode also has
    // to bring them back from the file.
    ASSERT_EQ(Run(relative), 0);
  }

  struct Bad {
    int mode;
    std::string file;
    const char* message;
  };
  // The failures cover a missing directory, missing files and a file that exists but has an
  // extension the import does not take. Each must show exactly one message and leave the font
  // unchanged.
  const Bad bad[] = {
      {glimret::kMetricsOtherFont, Scratch() + "/nowhere/x.be", "wrong by open file"},
      {glimret::kMetricsOtherFont, Scratch() + "/absent.be", "wrong by open file"},
      {glimret::kMetricsAfm, Scratch() + "/absent.afm", "Cha File has error"},
      {glimret::kMetricsAfm, Write("m.doc", "65;1;2;3\n"), "Cha File has error"},
      {glimret::kMetricsTxt, Scratch() + "/absent.txt", "Cha File has error"},
  };
  const Values kept = Get(2);
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.file);
    orl::MessageBoxRecorder boxes;
    glimret::MetricsOptions f;
    f.mode = b.mode;
    f.importPath = b.file;
    EXPECT_EQ(Run(f), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, b.message);
    EXPECT_FALSE(fs::exists(b.file) && b.file.find("absent") != std::string::npos);  // never made
    EXPECT_EQ(Get(2).lsb, kept.lsb);
  }
}

TEST_F(MetricsCommand, ScaleOneRecomputesTotalAndLines) {
  // A character whose stored total disagrees with its side bearings.
  ZKCharData ch;
  ASSERT_EQ(glimret::ReadChar(rec, 2, ch), 0);
  // Total and lines are made wrong on purpose and stored directly, without the command. A factor
  // of 1.0 leaves 30 and 40 alone, yet the command must still write the character: total 70 plus
  // the outline width, and both lines placed anew from the outline.
  ch.m_leftLine = ch.m_rightLine = 0;
  ch.m_header[ZKCharData::kLeftSideBearing] = 30;
  ch.m_header[ZKCharData::kRightSideBearing] = 40;
  ch.m_header[ZKCharData::kAdvanceWidth] = 5;
  ASSERT_EQ(Zeprin_SaveCharKXY(&rec, 2, &ch), 0);
  glimret::MetricsOptions o;
  o.mode = glimret::kMetricsScale;
  o.lsbValue = o.rsbValue = 1.0f;
  ASSERT_EQ(Run(o, {2}), 0);
  const Values v = Get(2);
  EXPECT_EQ(v.lsb, 30);
  EXPECT_EQ(v.rsb, 40);
  EXPECT_EQ(v.total, 30 + v.width + 40);
  EXPECT_EQ(v.left, v.xmin - 30);
  EXPECT_EQ(v.right, v.xmax + 40);
}

}  // namespace

// The AFM notice text is the profile's setting, with a default.
namespace glimret::test {
namespace {

// The notice is a profile setting, so this test needs the running application that AppTest
// provides.
class MetricsNoticeTest : public AppTest {};

TEST_F(MetricsNoticeTest, NoticeComesFromTheProfileOrTheDefault) {
  ASSERT_TRUE(Start());
  const std::string font = SyntheticFont(3, 65);
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  std::strncpy(rec.m_szFilePath, font.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 64;
  rec.m_nFlag = 1;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  ASSERT_EQ(OpenFont(rec, header, index, count), 0);
  const std::string cha = dir + "/abc.cha";
  std::ofstream(cha) << "Version 002.000\nStarttable\nBrennoNum;PSName;ANNum\n65;A;65\n66;B;66\n67;C;67\nEndtable\n";
  MetricsOptions e;
  // The notice field is left unset for both exports, so the text has to come from the default or
  // from the profile.
  e.mode = kMetricsExport;
  e.layoutPath = cha;
  e.time = 1772625600;  // 2026
  e.exportPath = dir + "/default.afm";
  ASSERT_EQ(RunMetricsCommand(MetricsFont{&rec, header, index, count}, {}, e), 0);
  // Set between the two exports: the first must run while the profile has no notice, the second
  // must pick up the new text without a restart.
  ASSERT_TRUE(app->WriteProfileString("Settings", "AFMNotice", "Foundry Notice"));
  e.exportPath = dir + "/profile.afm";
  ASSERT_EQ(RunMetricsCommand(MetricsFont{&rec, header, index, count}, {}, e), 0);
  CloseFont(rec, index);
  std::ifstream a(dir + "/default.afm"), b(dir + "/profile.afm");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_NE(sa.str().find("\nComment Copyright (c) 2026\n"), std::string::npos) << sa.str();
  EXPECT_NE(sb.str().find("\nNotice Foundry Notice 2026\n"), std::string::npos) << sb.str();
  EXPECT_NE(sb.str().find("StartCharMetrics 3\n"), std::string::npos);
}

}  // namespace
}  // namespace glimret::test
