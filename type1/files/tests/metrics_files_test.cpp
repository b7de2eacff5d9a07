// The finishing step on a ZI typeface with lmr10's metrics: the PFM, PFB
// and AFM it writes, judged by fontTools and FreeType, and the tables of
// the PFM and AFM edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/tests/test_support.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "type1/files/metrics.h"
#include "type1/files/tests/t1_test_font.h"

#ifdef ORL_HAVE_FREETYPE
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

namespace {

using orl::test::run_capture;

// A character line of an AFM: code is negative for a glyph without one, and b holds the box as
// left, bottom, right, top.
struct AfmChar { int code, wx; std::string name; int b[4]; };
struct Afm {
  std::vector<AfmChar> chars;
  std::vector<std::tuple<std::string, std::string, double>> pairs;
};

// Reads just the C and KPX lines, in file order. That order matters later, since the position of a
// character plus 1 becomes its number in the ZI file and the layout. A file that cannot be opened
// gives empty lists.
Afm parse_afm(const std::string& path) {
  Afm a;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w;
    s >> w;
    if (w == "C") {
      AfmChar c{};
      std::sscanf(line.c_str(), "C %d ; WX %d ;", &c.code, &c.wx);
      // The 4 skips "; N ", and the stream then stops the name at the next blank. The name and box
      // fields are looked up by their keys, so a C line must have both.
      const auto n = line.find("; N ");
      std::istringstream ns(line.substr(n + 4));
      ns >> c.name;
      const auto b = line.find("; B ");
      std::sscanf(line.c_str() + b, "; B %d %d %d %d", &c.b[0], &c.b[1], &c.b[2], &c.b[3]);
      a.chars.push_back(c);
    } else if (w == "KPX") {
      std::string l, r;
      double v;
      s >> l >> r >> v;
      a.pairs.emplace_back(l, r, v);
    }
  }
  return a;
}

// The cast cuts toward zero, so the half is added to the magnitude: -27.5 becomes 28.0, then -28.
// Adding 0.5 to -27.5 directly would give -27.
int round_half_away(double v) { return v < 0 ? -static_cast<int>(-v + 0.5) : static_cast<int>(v + 0.5); }

// A ZI file whose characters 1..n carry the widths and boxes of an AFM.
void write_zi(const std::string& path, const std::vector<AfmChar>& chars) {
  ZiFile* f = nullptr;
  // zi_file takes its step from fn: 2 comes before the characters, 3 after the last one, and 6 at
  // the end, as in close_zi. st starts at -1, so a call that sets no status does not pass for a
  // success.
  int32_t fn = 2, size = 1 << 20, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
  ASSERT_EQ(st, 0);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const AfmChar& a = chars[i];
    ZiChar c;
    zi_char_init(c);
    zi_points_grow(c.points, 4);
    zi_contours_grow(c.contours, 1);
    // The box becomes a rectangle drawn from its lower left corner: 50 0 550 700 gives (50, 0),
    // (550, 0), (550, 700), (50, 700). Its first point has code 12 and the others 13.
    const float xs[4] = {float(a.b[0]), float(a.b[2]), float(a.b[2]), float(a.b[0])};
    const float ys[4] = {float(a.b[1]), float(a.b[1]), float(a.b[3]), float(a.b[3])};
    c.points.count = 4;
    for (int k = 0; k < 4; ++k) {
      c.points.code[k] = k == 0 ? 12 : 13;
      c.points.x[k] = xs[k];
      c.points.y[k] = ys[k];
    }
    c.contours.count = 1;
    // The index of the contour's last point, not a count: four points end at 3.
    c.contours.last[0] = 3;
    c.advance = float(a.wx);
    c.lsb = float(a.b[0]);
    c.extent = float(a.b[2] - a.b[0]);
    // The advance is the sum of its three parts. For an advance of 600 and a box from 50 to 550,
    // lsb is 50, extent 500 and rsb 50.
    c.rsb = c.advance - c.lsb - c.extent;
    c.xmin = float(a.b[0]);
    c.xmax = float(a.b[2]);
    c.ymin = float(a.b[1]);
    c.ymax = float(a.b[3]);
    // Character numbers start at 1. The first column of the layout and in.numbers count the same
    // way, and all three must agree for a glyph to get its own name and code.
    uint32_t code = static_cast<uint32_t>(i + 1);
    ASSERT_EQ(zi_char_access(3, *f, c, code), 0);
    zi_char_free(c);
  }
  fn = 3;
  zi_file(fn, f, path.c_str(), size, st);
  ASSERT_EQ(st, 0);
  fn = 6;
  zi_file(fn, f, path.c_str(), size, st);
}

// Returns null when the status is not 0. A file that was opened has to be given back through
// close_zi with the same path.
ZiFile* open_zi(const std::string& path) {
  ZiFile* f = nullptr;
  int32_t fn = 4, size = 0, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
  return st == 0 ? f : nullptr;
}
void close_zi(ZiFile*& f, const std::string& path) {
  int32_t fn = 6, size = 0, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
}

std::vector<unsigned char> bytes(const std::string& p) { return orl::test::read_bytes(p); }
// PFM numbers have their low byte first: the bytes 0x0F 0x03 read as 0x030F, which is 783. There
// is no range check here, so the caller must know that at + 1 is inside the file.
int u16(const std::vector<unsigned char>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// The cast brings back the sign: 0xFF38 is 65336 as u16 and -200 here.
int s16(const std::vector<unsigned char>& b, std::size_t at) { return static_cast<int16_t>(u16(b, at)); }
uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) {
  return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

// Bodysize 1000 leaves the measures unscaled, so the tests can expect them directly. Changing a
// value here changes the expected numbers too: InternalLeading 100 and CapHeight 683 make the 783
// of dfAscent.
const char* const kVtm =
    "StartFontMetrics\nBodysize 1000\nFontName LMRoman10-Regular\nFullName LMRoman10 Regular\n"
    "FamilyName LMRoman10\nWeight Normal\nCopyright (c) test fonts\nNotice A notice\nVersion 2.004\n"
    "CapHeight 683\nXHeight 431\nAscender 694\nDescender -194\nUnderlineOffset -75\nUnderlineWidth 50\n"
    "PCWeight 4\nPitchAndFamily Roman\nFaceName LM Roman 10\nInternalLeading 100\nEndFontMetrics\n";

// Holds one complete job for t1_finish. A test calls start, changes fields of in or rewrites the
// files behind its paths, and then runs the step, as often as it needs. The scratch directory
// holds the inputs that build writes and the outputs of the step.
class FinishTest : public ::testing::Test {
 protected:
  void build(const std::string& afm_path) {
    afm = parse_afm(afm_path);
    write_zi(dir.file("font.zi"), afm.chars);
    std::ofstream lay(dir.file("t1.cha"));
    lay << "Version 002.000\nStarttable\nBrennoNum;PSNum;PSName\n";
    for (std::size_t i = 0; i < afm.chars.size(); ++i) {
      lay << i + 1 << ';';
      // A glyph without a code leaves its field empty but keeps its row, so the number and name
      // stay known and the AFM lists it as "C -1".
      if (afm.chars[i].code >= 0) lay << afm.chars[i].code;
      lay << ';' << afm.chars[i].name << '\n';
    }
    lay << "Endtable\n";
    lay.close();
    std::ofstream(dir.file("font.vtm")) << kVtm;
    // The font program has just the four squares of t1_test_font.h, while the metrics cover every
    // character of the AFM. FreeType therefore counts 4 glyphs where the AFM and PFM describe many
    // more.
    font = std::make_unique<t1test::Font>(dir.file("font.t1"));
    ASSERT_EQ(t1_write_font_program(font->in), 0);
    in.program_path = dir.file("font.t1");
    in.pfb_path = dir.file("font.pfb");
    in.pfm_path = dir.file("font.pfm");
    in.afm_path = dir.file("font.afm");
    // The source AFM also supplies the kerning. Tests that want a run without pairs clear this
    // path.
    in.kern_path = afm_path;
    in.vtm_path = dir.file("font.vtm");
    in.layout_path = dir.file("t1.cha");
    for (std::size_t i = 0; i < afm.chars.size(); ++i) {
      // numbers and names run in parallel: entry i of both belongs to the same glyph.
      in.numbers.push_back(static_cast<int32_t>(i + 1));
      in.names.push_back(afm.chars[i].name);
    }
    in.bbox = {-430, -290, 1417, 1127};
    in.code_column = "PSNum";
  }
  // Builds the job from an lmodern AFM and opens its ZI file; false when
  // lmodern is not installed.
  bool start(const std::string& name) {
    const std::string src = "/usr/share/texmf/fonts/afm/public/lm/" + name;
    if (!std::ifstream(src)) return false;
    build(src);
    zi = open_zi(dir.file("font.zi"));
    in.zi = zi;
    return zi != nullptr;
  }
  void TearDown() override {
    // zi is still null when the test was skipped for want of lmodern. TearDown also runs after a
    // failed ASSERT, so the ZI file is closed then too.
    if (zi != nullptr) close_zi(zi, dir.file("font.zi"));
  }
  orl::test::ScratchDir dir;
  Afm afm;
  std::unique_ptr<t1test::Font> font;
  T1FinishInput in;
  // The fixture closes this one; in.zi is a copy of the same pointer.
  ZiFile* zi = nullptr;
};

}  // namespace

TEST_F(FinishTest, Lmr10MetricsThroughPfmAndAfm) {
  if (!start("lmr10.afm")) GTEST_SKIP() << "lmodern not installed";
  ASSERT_EQ(t1_finish(in), 0);

  // The AFM: fontTools parses it; widths, boxes and pairs are lmr10's.
  const std::string py =
      "import sys\nfrom fontTools import afmLib\na=afmLib.AFM(sys.argv[1])\n"
      "for n in sorted(a._chars): c=a._chars[n]; print('C', c[0], c[1], n, *c[2])\n"
      "for k in sorted(a._kerning): print('K', k[0], k[1], a._kerning[k])\n"
      "print('F', a.FontName, a.ItalicAngle, a.UnderlinePosition, a.UnderlineThickness, a.Version)\n";
  std::string out;
  ASSERT_TRUE(run_capture({"/usr/bin/python3", "-c", py, in.afm_path}, &out)) << out;
  std::map<std::string, std::string> got_chars;
  std::map<std::pair<std::string, std::string>, int> got_pairs;
  std::istringstream lines(out);
  std::string line, font_line;
  while (std::getline(lines, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "C") {
      int code, wx;
      std::string name, rest;
      s >> code >> wx >> name;
      // rest keeps its leading blank, so the joined text has the form "code width left bottom
      // right top" with single blanks, the form that want is built in below.
      std::getline(s, rest);
      got_chars[name] = std::to_string(code) + " " + std::to_string(wx) + rest;
    } else if (kind == "K") {
      std::string l, r;
      int v;
      s >> l >> r >> v;
      got_pairs[{l, r}] = v;
    } else {
      font_line = line;
    }
  }
  // The underline position comes from kVtm: offset -75 less half the width of 50 is -100.
  EXPECT_EQ(font_line, "F LMRoman10-Regular 0.0 -100 50 2.004");
  // Every glyph has an entry; those without a code in the layout's code
  // column are "C -1".
  std::map<std::string, int> code_of;
  for (const auto& c : afm.chars) {
    code_of[c.name] = c.code;
    const std::string want = std::to_string(c.code < 0 ? -1 : c.code) + " " + std::to_string(c.wx) + " " +
                             std::to_string(c.b[0]) + " " + std::to_string(c.b[1]) + " " + std::to_string(c.b[2]) +
                             " " + std::to_string(c.b[3]);
    EXPECT_EQ(got_chars[c.name], want) << c.name;
  }
  EXPECT_EQ(got_chars.size(), afm.chars.size());
  // Counts the pairs whose two glyphs both have a code. The AFM's StartKernPairs, the PFM's pair
  // table and etmKernPairs are all held against this number.
  std::size_t expected = 0;
  for (const auto& [l, r, v] : afm.pairs) {
    if (code_of[l] < 0 || code_of[r] < 0) continue;  // no code: not in the code column
    ++expected;
    // make_pair is needed inside the macro: the preprocessor would split {l, r} at its comma and
    // see an extra argument.
    EXPECT_EQ(got_pairs[std::make_pair(l, r)], round_half_away(v)) << l << " " << r;
  }
  EXPECT_EQ(got_pairs.size(), expected);
  EXPECT_GT(expected, 1000u);
  std::ifstream afm_text(in.afm_path);
  const std::string text((std::istreambuf_iterator<char>(afm_text)), {});
  EXPECT_NE(text.find("StartKernPairs " + std::to_string(expected) + "\n"), std::string::npos)
      << "StartKernPairs counts the lines written";

  // The PFM: its size, widths and pairs.
  const auto b = bytes(in.pfm_path);
  // Covers the fixed offsets read below, the last of which is the two-byte field at 147 + 2 * 24 =
  // 195.
  ASSERT_GT(b.size(), 210u);
  EXPECT_EQ(u32(b, 2), b.size()) << "dfSize is the file length";
  EXPECT_EQ(u16(b, 0), 256);
  EXPECT_EQ(u16(b, 74), 783) << "dfAscent = InternalLeading + CapHeight";
  EXPECT_EQ(u16(b, 83), 400) << "PCWeight 4";
  EXPECT_EQ(b[90], 17) << "Roman";
  EXPECT_EQ(u16(b, 147), 52) << "etmSize";
  const int first = b[95], last = b[96];
  // The offset of the width table from the start of the file. It has two bytes for each code from
  // first on, so with first 32 the width of code 65 lies 66 bytes into it.
  const uint32_t widths = u32(b, 123);
  // When two glyphs share a code, the first one in the AFM supplies the expected width.
  std::map<int, int> wx_of;
  for (const auto& c : afm.chars)
    if (c.code >= 0 && !wx_of.count(c.code)) wx_of[c.code] = c.wx;
  for (int c = first; c <= last; ++c) {
    // Codes in the range that no glyph has are passed over, as the AFM gives no width for them.
    if (wx_of.count(c)) EXPECT_EQ(u16(b, widths + 2 * (c - first)), wx_of[c]) << c;
  }
  const uint32_t pairs_at = u32(b, 131);
  ASSERT_NE(pairs_at, 0u);
  EXPECT_EQ(u16(b, pairs_at), static_cast<int>(expected));
  // The extended metrics start at 147 and consist of 16-bit words, 26 of them for an etmSize of
  // 52. Word 24 is the pair count.
  EXPECT_EQ(u16(b, 147 + 2 * 24), static_cast<int>(expected)) << "etmKernPairs";
  int previous = -1;
  for (std::size_t i = 0; i < expected; ++i) {
    // An entry is two code bytes and a 16-bit value, after the leading count. Read as one number,
    // the second byte weighs 256 times the first: 65 and 86 give 65 + 86 * 256 = 22081. Strictly
    // rising keys also rule out a pair that is listed twice.
    const int key = u16(b, pairs_at + 2 + 4 * i);
    EXPECT_GT(key, previous) << "sorted by pair value";
    previous = key;
  }

#ifdef ORL_HAVE_FREETYPE
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  for (const std::string& file : {in.program_path, in.pfb_path}) {
    ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0) << file;
    EXPECT_EQ(face->num_glyphs, 4);
    ASSERT_EQ(FT_Set_Char_Size(face, 0, 12 * 64, 300, 300), 0);
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      EXPECT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT), 0) << "hinted " << file;
      EXPECT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING), 0) << "unhinted " << file;
    }
    FT_Done_Face(face);
  }
  ASSERT_EQ(FT_New_Face(lib, in.pfb_path.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Attach_File(face, in.pfm_path.c_str()), 0);
  const FT_UInt a = FT_Get_Char_Index(face, 'A'), v = FT_Get_Char_Index(face, 'V');
  FT_Vector k{};
  // Unscaled kerning is in font units, so it compares directly with the AFM value and needs no
  // character size on this new face.
  ASSERT_EQ(FT_Get_Kerning(face, a, v, FT_KERNING_UNSCALED, &k), 0);
  int av = 0;
  for (const auto& [l, r, val] : afm.pairs)
    if (l == "A" && r == "V") av = round_half_away(val);
  // FreeType reports 0 for a pair it does not have. With an expected value of 0 the comparisons
  // below would pass even if no kerning had been read.
  EXPECT_NE(av, 0);
  EXPECT_EQ(k.x, av) << "the PFM's A V pair";
  FT_Done_Face(face);
  // A fresh face has none of the PFM's pairs, so the value found next can come just from the AFM.
  ASSERT_EQ(FT_New_Face(lib, in.pfb_path.c_str(), 0, &face), 0);
  ASSERT_EQ(FT_Attach_File(face, in.afm_path.c_str()), 0);
  k = {};
  ASSERT_EQ(FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'), FT_KERNING_UNSCALED, &k),
            0);
  EXPECT_EQ(k.x, av) << "the AFM's A V pair";
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
#endif
}

// Binary mode keeps every byte, which lets two PFBs be compared as strings. A missing file reads
// as an empty string, so the caller checks for that before it compares.
std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The steps share one job, and each works on the files and fields that the earlier ones left, so
// their order matters.
TEST_F(FinishTest, NoKerningAndBadProgram) {
  if (!start("lmtt10.afm")) GTEST_SKIP() << "lmodern not installed";
  ASSERT_EQ(t1_finish(in), 0);
  std::ifstream afm_text(in.afm_path);
  const std::string text((std::istreambuf_iterator<char>(afm_text)), {});
  EXPECT_EQ(text.find("KernData"), std::string::npos) << "lmtt10 has no pairs";
  EXPECT_EQ(u32(bytes(in.pfm_path), 131), 0u) << "no pair table";

  // A font program without eexec: no PFB (2), the AFM still written.
  std::ofstream(in.program_path) << "%!PS no encrypted part\n";
  // Both outputs exist from the first run. They are removed so that the checks below show what
  // this run writes.
  std::remove(in.pfb_path.c_str());
  std::remove(in.afm_path.c_str());
  EXPECT_EQ(t1_finish(in), 2);
  EXPECT_FALSE(std::ifstream(in.pfb_path).good());
  EXPECT_TRUE(std::ifstream(in.afm_path).good());
  // "eexec" in the Copyright: cut at the writer's clear-text length the PFB
  // is whole; cut at the first "eexec" FreeType cannot open it, so the step
  // fails (16) and leaves the PFB that was there.
  font->in.copyright = "eexec not required";
  std::size_t clear = 0;
  // This replaces the damaged program with a whole one and reports the length of its clear text,
  // which in.clear_length hands on to the finishing step.
  ASSERT_EQ(t1_write_font_program(font->in, &clear), 0);
  in.clear_length = clear;
  EXPECT_EQ(t1_finish(in), 0);
  const std::string whole = read_all(in.pfb_path);
  ASSERT_FALSE(whole.empty());
  in.clear_length = 0;
  EXPECT_EQ(t1_finish(in), 16);
  EXPECT_EQ(read_all(in.pfb_path), whole) << "the older PFB stays";
  in.clear_length = clear - 1;
  EXPECT_EQ(t1_finish(in), 2) << "a cut that follows no eexec";
  in.clear_length = clear;
  // A missing layout: no PFM (4370), PFB and AFM still written.
  in.layout_path = dir.file("absent.cha");
  in.kern_path.clear();
  std::remove(in.pfm_path.c_str());
  EXPECT_EQ(t1_finish(in), 4370);
  EXPECT_FALSE(std::ifstream(in.pfm_path).good());
  in.vtm_path = dir.file("absent.vtm");
  // The layout is still absent here, so the result shows that a missing VTM is reported as 19 and
  // not as the layout's 4370.
  EXPECT_EQ(t1_finish(in), 19);
}

// The edge cases of the PFM and AFM writers on a small typeface.
TEST(PfmAfm, EdgeCases) {
  orl::test::ScratchDir dir;
  // write_zi numbers these 1 to 4, and the rows below refer to them by those numbers. "big" and
  // "tall" have the same box but the codes 300 and 66, so they differ just in whether the code
  // fits a byte.
  const std::vector<AfmChar> chars = {{65, 600, "A", {50, 0, 550, 700}}, {149, 500, "bullet", {100, 200, 400, 500}},
                                      {300, 700, "big", {0, -300, 700, 900}},
                                      {66, 700, "tall", {0, -300, 700, 900}}};
  write_zi(dir.file("f.zi"), chars);
  std::ofstream(dir.file("l.cha")) << "Version 002.000\nStarttable\nBrennoNum;UNINum;PSName\n1;65;A\n2;149;bullet\n"
                                      "3;300;big\n4;66;tall\nEndtable\n";
  ZiFile* zi = open_zi(dir.file("f.zi"));
  ASSERT_NE(zi, nullptr);
  // One case: set changes a prepared record, and check reads the bytes of the PFM written from it.
  // Both are plain function pointers, so their lambdas cannot capture and must work from their
  // argument alone.
  struct Row {
    const char* rule;
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    void (*set)(FontMetricsRecord&);
    void (*check)(const std::vector<unsigned char>&);
  };
  const Row rows[] = {
      {"no code below 256: the single code 32", {3}, {"big"}, [](FontMetricsRecord&) {},
       [](const std::vector<unsigned char>& b) {
         EXPECT_EQ(b[95], 32);
         EXPECT_EQ(b[96], 32);
         EXPECT_EQ(u32(b, 2), b.size());
       }},
      {"code 149 is the default character", {1, 2}, {"A", "bullet"}, [](FontMetricsRecord&) {},
       [](const std::vector<unsigned char>& b) {
         EXPECT_EQ(b[95], 32);
         // The default and break characters are stored relative to the first code: 149 - 32 = 117
         // for the bullet, and 0 for code 32 itself.
         EXPECT_EQ(b[97], 149 - 32);
         EXPECT_EQ(b[98], 0);
         // The first entry of the width table belongs to the first code, here 32. No glyph has
         // that code, so it shows the 500 of the bullet.
         EXPECT_EQ(u16(b, u32(b, 123)), 500) << "code 32 has the default's width";
       }},
      {"PCWeight 0 gives 400, Swiss fixed pitch 32", {1}, {"A"},
       [](FontMetricsRecord& r) {
         r.weight_class = 0;
         r.pitch_and_family = "Swiss";
         r.is_fixed_pitch = "true";
       },
       [](const std::vector<unsigned char>& b) {
         EXPECT_EQ(u16(b, 83), 400);
         EXPECT_EQ(b[90], 32);
       }},
      {"PCWeight 10 gives 400", {1}, {"A"}, [](FontMetricsRecord& r) { r.weight_class = 1000; },
       [](const std::vector<unsigned char>& b) { EXPECT_EQ(u16(b, 83), 400); }},
      {"a Copyright of 60 or more fills dfCopyright without a zero", {1}, {"A"},
       [](FontMetricsRecord& r) { r.copyright = std::string(70, 'c'); },
       [](const std::vector<unsigned char>& b) {
         // dfCopyright takes 60 bytes from offset 6, so 65 is its last byte and the next field
         // starts at 66. That field still has to read correctly after a text of 70.
         EXPECT_EQ(b[65], 'c');
         EXPECT_EQ(u16(b, 66), 129);
       }},
      {"external leading from the glyphs: top 700 - bottom 0 - 1000, at least 0", {1}, {"A"},
       [](FontMetricsRecord&) {}, [](const std::vector<unsigned char>& b) { EXPECT_EQ(u16(b, 78), 0); }},
      {"external leading from the glyphs: 900 - (-300) - 1000 = 200", {1, 4}, {"A", "tall"},
       [](FontMetricsRecord&) {}, [](const std::vector<unsigned char>& b) { EXPECT_EQ(s16(b, 78), 200); }},
      {"glyphs beyond code 255 do not count for the leading", {1, 3}, {"A", "big"},
       [](FontMetricsRecord&) {}, [](const std::vector<unsigned char>& b) { EXPECT_EQ(s16(b, 78), 0); }},
      {"a VTM external leading is taken as it is", {1, 4}, {"A", "tall"},
       [](FontMetricsRecord& r) { r.external_leading = 35; },
       [](const std::vector<unsigned char>& b) { EXPECT_EQ(s16(b, 78), 35); }},
      {"italic slant -12 degrees: etmSlant 120", {1}, {"A"}, [](FontMetricsRecord& r) { r.italic_angle = -12.0f; },
       [](const std::vector<unsigned char>& b) { EXPECT_EQ(s16(b, 147 + 2 * 11), 120); }},
  };
  for (const auto& r : rows) {
    // A new record for each row keeps one row's changes out of the next. set runs after the common
    // values and so can override them.
    FontMetricsRecord rec;
    rec.font_name = "F";
    rec.face_name = "Face";
    // weight_class is PCWeight times 100, which is why the row for PCWeight 10 sets 1000.
    rec.weight_class = 400;
    r.set(rec);
    const std::string pfm = dir.file("f.pfm");
    ASSERT_EQ(write_pfm(pfm, rec, dir.file("l.cha"), r.numbers, r.names, *zi, "UNINum", 1.0f, nullptr), 0)
        << r.rule;
    SCOPED_TRACE(r.rule);
    r.check(bytes(pfm));
  }
  FontMetricsRecord rec;
  EXPECT_EQ(write_pfm(dir.file("x.pfm"), rec, dir.file("absent.cha"), {1}, {"A"}, *zi, "UNINum", 1.0f, nullptr),
            4370);
  // The layout exists but has no QDNum column, which gives a code of its own. Neither failure
  // leaves a PFM behind.
  EXPECT_EQ(write_pfm(dir.file("x.pfm"), rec, dir.file("l.cha"), {1}, {"A"}, *zi, "QDNum", 1.0f, nullptr), 4371);
  EXPECT_FALSE(std::ifstream(dir.file("x.pfm")).good());

  // AFM: no Version line without a version, three Comment lines from two
  // line ends, no kerning block without pairs, the italic angle.
  rec = {};
  rec.copyright = "C";
  rec.comment = "one\ntwo\nthree";
  rec.italic_angle = -12.0f;
  rec.encoding_scheme = "FontSpecific";
  // The last argument is the time in seconds since 1970: 1798329600 is 20814 whole days, the start
  // of 2026-12-27 in UTC.
  ASSERT_EQ(write_afm(dir.file("f.afm"), rec, nullptr, nullptr, 0, 0, 1798329600), 0);
  std::ifstream a(dir.file("f.afm"));
  const std::string t((std::istreambuf_iterator<char>(a)), {});
  EXPECT_NE(t.find("Comment C\nComment one\nComment two\nComment threeCreation Date: 12/27/2026\n"), std::string::npos)
      << t;
  EXPECT_EQ(t.find("Version"), std::string::npos);
  EXPECT_EQ(t.find("KernData"), std::string::npos);
  EXPECT_NE(t.find("ItalicAngle -12.0\n"), std::string::npos);

  // The pair dump.
  const KernPairTable kt = t1_kern_table({65, 65, 86}, {86, 111, 65}, {-160, -80, 100000}, 2000);
  ASSERT_EQ(kt.lefts.size(), 1u) << "a value beyond 16 bits after scaling is left out";
  EXPECT_EQ(kt.lefts[0].value[0], -80);
  ASSERT_EQ(dump_kern_pairs(dir.file("dump.txt"), "pairs", kt), 0);
  std::ifstream d(dir.file("dump.txt"));
  const std::string dt((std::istreambuf_iterator<char>(d)), {});
  EXPECT_EQ(dt, "********  pairs  ********\n\nnleft: 1\nleftQD: 65 nright 2\n  86  -80 | 111  -40 |\n\n\n");
  close_zi(zi, dir.file("f.zi"));
}

// The metrics record of a VTM file: scaling from Bodysize, the underline
// rule, the defaults, and truncated or huge files.
TEST(VtmMetrics, ScalingDefaultsAndDamagedFiles) {
  orl::test::ScratchDir dir;
  const std::string p = dir.file("f.vtm");
  // Bodysize 15000 divides every scaled measure by 15: -1125 becomes -75 and 750 becomes 50, which
  // the underline rule then turns into -100.
  std::ofstream(p) << "StartFontMetrics\nBodysize 15000\nCapHeight 10500\nUnderlineOffset -1125\n"
                      "UnderlineWidth 750\nExternalLeading 0\nPCWeight 7\nMacStyle 3\nComment first\n"
                      "Comment last\nFontName " << std::string(100000, 'N') << "\n";  // truncated: no end line
  FontMetricsRecord r;
  ASSERT_EQ(read_vtm_metrics(p, r), 0);
  EXPECT_EQ(r.cap_height, 700) << "10500 x 1000 / 15000";
  EXPECT_EQ(r.underline_thickness, 50);
  EXPECT_EQ(r.underline_position, -100) << "-75 - 50 / 2";
  EXPECT_EQ(r.external_leading, 0) << "0 is not scaled";
  EXPECT_EQ(r.weight_class, 700);
  EXPECT_EQ(r.italic, 3);
  // Of two Comment lines the later one is kept.
  EXPECT_EQ(r.comment, "last");
  EXPECT_FALSE(r.version.has_value());
  // Supplies what the VTM left out, here the weight and the fixed pitch flag, and brings the font
  // name to a usable length.
  t1_default_names(r, "/out/My Font.t1");
  EXPECT_EQ(r.font_name, std::string(127, 'N')) << "a 100000-character FontName cut to a valid name";
  EXPECT_EQ(r.weight, "Regular");
  EXPECT_EQ(r.is_fixed_pitch, "false");

  std::ofstream(p) << "StartFontMetrics\nBodysize 0\nCapHeight 10500\nEndFontMetrics\n";
  // The same record is read into again. external_leading was 0 after the first file and is -1 now,
  // so old values do not survive a read.
  ASSERT_EQ(read_vtm_metrics(p, r), 0);
  EXPECT_EQ(r.cap_height, 700) << "a Bodysize below 1 counts as 15000";
  EXPECT_EQ(r.external_leading, -1) << "absent";
  EXPECT_EQ(read_vtm_metrics(dir.file("absent.vtm"), r), 19);
}

// The charstrings round the scaled advance (2048 units: 1677 -> 818.8); the
// AFM and the PFM give the same width, and the same box rounding. The
// font's FontInfo underline (VTM UnderlinePosition and UnderlineThickness)
// is the AFM's too.
TEST_F(FinishTest, ScaledWidthsAreRoundedAsInTheFontAndTheUnderlineIsTheFontInfos) {
  if (!start("lmr10.afm")) GTEST_SKIP() << "lmodern not installed";
  in.scale = 1000.0f / 2048.0f;
  // Replacing 0 characters inserts the two lines ahead of UnderlineOffset. The file then has both
  // kinds of underline entry, and the values expected below show that the inserted ones win over
  // the -100 and 50 derived from the offset.
  std::ofstream(dir.file("font.vtm")) << std::string(kVtm).replace(std::string(kVtm).find("UnderlineOffset"), 0,
                                                                  "UnderlinePosition -103\nUnderlineThickness 51\n");
  in.kern_path.clear();
  // Codes of an OpenType layout key (256 and above) for the glyphs lmr10
  // leaves unencoded: no Type 1 code, so "C -1".
  {
    // The inner block ends the life of lay, which writes out its buffer and closes the file before
    // t1_finish reads it.
    std::ofstream lay(dir.file("t1.cha"));
    lay << "Version 002.000\nStarttable\nBrennoNum;PSNum;PSName\n";
    for (std::size_t i = 0; i < afm.chars.size(); ++i)
      lay << i + 1 << ';' << (afm.chars[i].code >= 0 ? afm.chars[i].code : static_cast<int>(256 + i)) << ';'
          << afm.chars[i].name << '\n';
    lay << "Endtable\n";
  }
  ASSERT_EQ(t1_finish(in), 0);
  std::ifstream afm_text(in.afm_path);
  const std::string text((std::istreambuf_iterator<char>(afm_text)), {});
  EXPECT_NE(text.find("UnderlinePosition -103\nUnderlineThickness 51\n"), std::string::npos);
  std::map<std::string, int> wx, codes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    int code = 0, w = 0;
    char name[64];
    // Requiring three fields picks out the character lines. %63s leaves one byte of name for the
    // closing zero.
    if (std::sscanf(line.c_str(), "C %d ; WX %d ; N %63s", &code, &w, name) == 3) wx[name] = w, codes[name] = code;
  }
  const auto b = bytes(in.pfm_path);
  const int first = b[95], last = b[96];
  const uint32_t widths = u32(b, 123);
  int differ = 0;
  for (const auto& c : afm.chars) {
    const int rounded = static_cast<int>(std::round(c.wx * in.scale));
    // Counts the widths that tell rounding from truncation: 555 scales to 270.996, which is 271
    // rounded but 270 cut. The check after the loop makes sure there are enough of them for the
    // comparison to mean something.
    differ += rounded != static_cast<int>(c.wx * in.scale);
    EXPECT_EQ(wx[c.name], rounded) << c.name;
    // first is never negative, so glyphs with code -1 stay out of the table lookup.
    if (c.code >= first && c.code <= last) EXPECT_EQ(u16(b, widths + 2 * (c.code - first)), rounded) << c.name;
    EXPECT_EQ(codes[c.name], c.code >= 0 ? c.code : -1) << c.name;
  }
  EXPECT_EQ(wx.size(), afm.chars.size()) << "every glyph";
  EXPECT_GT(differ, 100) << "widths where truncating differs from rounding";
}
