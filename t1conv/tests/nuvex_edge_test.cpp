// Small fonts assembled with t1asm: statuses, numbering, side bearings,
// seac and flex against fontTools, the decoder's bounds and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "t1conv/glyph_decoder.h"
#include "t1conv/tests/nuvex_support.h"

namespace {

using namespace orl::nvtest;
using orl::rws::RecordFont;
using orl::t1test::assemble;
using orl::t1test::FixtureFont;

// Side bearing 50, advance 600 and a box 400 wide and 700 high, so the tests can expect LSB 50,
// width 400 and RSB 150.
const char* kSquare = "50 600 hsbw 0 0 rmoveto 400 0 rlineto 0 700 rlineto -400 0 rlineto closepath endchar";

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string layout(const std::vector<std::pair<int, std::string>>& rows) {
  std::string s = "Version 002.000\nStarttable\nBrennoNum;PSName;\n";
  for (auto& [n, name] : rows) s += std::to_string(n) + ";" + name + ";\n";
  return s + "Endtable\n";
}

// The numbers of the characters in a BE font, in index order.
std::vector<int> numbers(const std::string& be) {
  RecordFont f(43);
  std::vector<int> out;
  if (f.open(be, true) != 0) return out;
  const std::int16_t* h = f.header();
  // Word 58 holds the character count, and each index entry takes three words from 72 on. Reading
  // the number as unsigned keeps numbers above 32767 positive.
  for (int i = 0; i < h[58]; ++i) out.push_back(static_cast<std::uint16_t>(h[72 + 3 * i]));
  std::sort(out.begin(), out.end());
  return out;
}

// Takes character_number through its sources: a layout table, a name list, a second list, a
// missing one and one too long. Three equal glyphs suffice because only the numbers are compared.
TEST(NuvexNumbering, LayoutListAndFallback) {
  orl::test::ScratchDir dir;
  FixtureFont font;
  font.glyphs = {{"A", kSquare}, {"B", kSquare}, {"C", kSquare}};
  const std::string pfb = dir.file("t.pfb");
  ASSERT_TRUE(assemble(font.text(), pfb));

  // Rows for A and C; B takes the highest BrennoNum + 1.
  write_file(dir.file("l.cha"), layout({{500, "A"}, {700, "C"}, {650, "Z"}}));
  // Z has no glyph, yet its row counts in the search for the highest number; 700 stays the
  // largest, so B becomes 701.
  EXPECT_EQ(run_nuvex(dir.file("a.be"), pfb, "", dir.file("l.cha"), 1000), 0);
  EXPECT_EQ(numbers(dir.file("a.be")), (std::vector<int>{500, 700, 701}));

  // Without PSName the same path is read as a glyph-name list.
  write_file(dir.file("list.txt"), "10 0 0 65 A\n30 0 0 67 C\n");
  EXPECT_EQ(run_nuvex(dir.file("b.be"), pfb, "", dir.file("list.txt"), 1000), 0);
  EXPECT_EQ(numbers(dir.file("b.be")), (std::vector<int>{10, 30, 31}));

  // A second call with another list uses that list.
  write_file(dir.file("list2.txt"), "100 0 0 65 A\n200 0 0 66 B\n300 0 0 67 C\n");
  // The name list is cached by path, so it takes a new file name to have the rows read afresh.
  EXPECT_EQ(run_nuvex(dir.file("c.be"), pfb, "", dir.file("list2.txt"), 1000), 0);
  EXPECT_EQ(numbers(dir.file("c.be")), (std::vector<int>{100, 200, 300}));

  // A missing list numbers the glyphs 1, 2, 3.
  EXPECT_EQ(run_nuvex(dir.file("d.be"), pfb, "", dir.file("missing.txt"), 1000), 0);
  EXPECT_EQ(numbers(dir.file("d.be")), (std::vector<int>{1, 2, 3}));

  // More than 500 names: the list is refused and numbering starts at 1.
  std::string big;
  // These names match no glyph, but their numbers would raise the highest to at least 1000 if any
  // of them were kept after the refusal; 1, 2, 3 shows that none was.
  for (int i = 0; i < 501; ++i) big += std::to_string(1000 + i) + " 0 0 -1 g" + std::to_string(i) + "\n";
  big += "5 0 0 65 A\n";
  write_file(dir.file("big.txt"), big);
  EXPECT_EQ(run_nuvex(dir.file("e.be"), pfb, "", dir.file("big.txt"), 1000), 0);
  EXPECT_EQ(numbers(dir.file("e.be")), (std::vector<int>{1, 2, 3}));
}

TEST(NuvexCharacters, BodyZeroSpaceAndHeaderWords) {
  orl::test::ScratchDir dir;
  FixtureFont font;
  font.glyphs = {{"space", "0 333 hsbw endchar"}, {"A", kSquare}};
  const std::string pfb = dir.file("t.pfb");
  ASSERT_TRUE(assemble(font.text(), pfb));
  write_file(dir.file("l.cha"), layout({{1, "space"}, {2, "A"}}));
  // Body 0 scales by 1000 but leaves the words from create_font at zero, so write_character fills
  // them.
  ASSERT_EQ(run_nuvex(dir.file("a.be"), pfb, "", dir.file("l.cha"), 0), 0);
  RecordFont f(44);
  ASSERT_EQ(f.open(dir.file("a.be"), true), 0);
  const std::int16_t* h = f.header();
  EXPECT_EQ(h[60], 1000);
  // 7000 / 15 = 466.67, cut to 466. A body of 1000 passed outright would give 666, two thirds of
  // the body.
  EXPECT_EQ(h[61], 466);
  EXPECT_EQ(h[62], 250);
  EXPECT_EQ(h[66], 12);
  ReadBack space = read_char(f, 1);
  ASSERT_EQ(space.status, 0);
  EXPECT_EQ(space.c.header[orl::rws::kSlotAdvance], 333);
  EXPECT_EQ(space.c.header[orl::rws::kSlotLsb], 166);  // the odd unit goes to the RSB
  EXPECT_EQ(space.c.header[orl::rws::kSlotRsb], 167);
  ReadBack a = read_char(f, 2);
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.points, (std::vector<Pt>{{12, 50, 0}, {13, 450, 0}, {13, 450, 700}, {13, 50, 700}, {13, 50, 0}}));
  EXPECT_EQ(a.c.header[orl::rws::kSlotLsb], 50);
  EXPECT_EQ(a.c.header[orl::rws::kSlotBlack], 400);
  EXPECT_EQ(a.c.header[orl::rws::kSlotRsb], 150);
  // An empty metrics path wrote nothing.
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.txt")));
}

// seac, flex, div, a subroutine number handed back by othersubr 3 and a
// FontMatrix with b and c set: what fontTools draws.
TEST(NuvexCharacters, SeacFlexAndSkewedMatrixAgainstFontTools) {
  orl::test::ScratchDir dir;
  // At body 1000 the second matrix maps (x, y) to (x + 0.3y + 10, 0.2x + y + 20), so (100, 200)
  // lands on (170, 240); a swap of b and c would show.
  for (const char* matrix : {"[0.001 0 0 0.001 0 0]", "[0.001 0.0002 0.0003 0.001 0.01 0.02]"}) {
    SCOPED_TRACE(matrix);
    FixtureFont font;
    font.matrix = matrix;
    // B calls this with 5 left on the stack: othersubr 3 takes the 5, pop brings it back and
    // callsubr runs subroutine 5, whose hint adds no point.
    font.subrs.push_back("1 3 callothersubr pop callsubr return");  // 4: hint replacement
    font.subrs.push_back("0 10 hstem return");                      // 5
    // Aacute shifts the accent by adx + sbx - asb = 150 + 20 - 20 = 150. B's width is 1201 / 2 =
    // 600.5, which rounds to 601. Its flex makes seven moves, each followed by subroutine 2;
    // starting from x = 10 they add up to 300, which is why 310 0 is the end position given to
    // subroutine 0.
    font.glyphs = {
        {"A", "20 600 hsbw 0 0 rmoveto 300 0 rlineto 0 500 rlineto closepath endchar"},
        {"acute", "30 300 hsbw 0 600 rmoveto 100 0 rlineto -50 100 rlineto closepath endchar"},
        {"Aacute", "20 600 hsbw 20 150 0 65 194 seac"},
        {"B", "10 1201 2 div hsbw 5 4 callsubr 0 0 rmoveto 1 callsubr 100 0 rmoveto 2 callsubr 30 0 rmoveto "
              "2 callsubr 30 20 rmoveto 2 callsubr 40 0 rmoveto 2 callsubr 40 0 rmoveto 2 callsubr 30 -20 rmoveto "
              "2 callsubr 30 0 rmoveto 2 callsubr 50 310 0 0 callsubr 0 300 rlineto -300 0 rlineto closepath "
              "endchar"},
    };
    const std::string pfb = dir.file("t.pfb");
    ASSERT_TRUE(assemble(font.text(), pfb));
    Drawing d;
    // draw is given the path of l.cha that run_nuvex reads next, and the glyphs are looked up by
    // the numbers it returns, so it has to come first.
    ASSERT_TRUE(draw(pfb, 1000, dir.file("d.txt"), dir.file("l.cha"), "", d));
    const std::string be = dir.file("t.be");
    ASSERT_EQ(run_nuvex(be, pfb, "", dir.file("l.cha"), 1000), 0);
    RecordFont f(45);
    ASSERT_EQ(f.open(be, true), 0);
    for (const auto& [number, g] : d.glyphs) {
      SCOPED_TRACE(g.name);
      ReadBack r = read_char(f, number);
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.points, as_stored(g.points));
      EXPECT_EQ(r.c.header[orl::rws::kSlotAdvance], g.advance);
    }
    f.close();
  }
}

// Each bound ends its glyph with status 10; the glyph after it converts.
TEST(NuvexDecoder, BoundsGiveStatus10AndTheNextGlyphConverts) {
  std::string deep = "return";
  std::vector<std::string> subrs = {"3 0 callothersubr pop pop setcurrentpoint return", "0 1 callothersubr return",
                                    "0 2 callothersubr return", "return", "4 callsubr return"};  // 4 calls itself
  std::string many_contours = "0 500 hsbw";
  // 1001 small triangles: at most four points each, so the contour limit is met long before the
  // point limit.
  for (int i = 0; i < 1001; ++i) many_contours += " 0 1 rmoveto 1 0 rlineto 0 1 rlineto closepath";
  many_contours += " endchar";
  std::string many_points = "0 500 hsbw 0 0 rmoveto";
  // One contour of 30002 lines that keep going back and forth, so it passes 30000 points while the
  // coordinates stay small.
  for (int i = 0; i < 15001; ++i) many_points += " 1 0 rlineto -1 0 rlineto";
  many_points += " closepath endchar";
  // Each program breaks one rule. 77 lies beyond the five subroutines above, and the font holds
  // just Bad and A, so the accent with code 200 is missing.
  const struct {
    const char* what;
    std::string program;
  } cases[] = {
      {"a seventh operand", "0 500 hsbw 1 2 3 4 5 6 7 rmoveto endchar"},
      {"subroutines nested past 10", "0 500 hsbw 4 callsubr endchar"},
      {"a missing subroutine", "0 500 hsbw 77 callsubr endchar"},
      {"a 1001st contour", many_contours},
      {"a 30001st point", many_points},
      {"a missing seac part", "0 500 hsbw 0 0 0 65 200 seac"},
      {"an operand missing", "0 500 hsbw rlineto endchar"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    orl::test::ScratchDir dir;
    FixtureFont font;
    font.subrs = subrs;
    // Bad comes first, so A can only be in the font if the loop went on after the failure.
    font.glyphs = {{"Bad", c.program}, {"A", kSquare}};
    const std::string pfb = dir.file("t.pfb");
    ASSERT_TRUE(assemble(font.text(), pfb));
    write_file(dir.file("l.cha"), layout({{1, "Bad"}, {2, "A"}}));
    // A's success does not clear the 10, and the font is still saved with the one good glyph.
    EXPECT_EQ(run_nuvex(dir.file("t.be"), pfb, "", dir.file("l.cha"), 1000), 10);
    EXPECT_EQ(numbers(dir.file("t.be")), (std::vector<int>{2}));
  }
}

// Byte-level charstrings the assembler cannot write.
TEST(NuvexDecoder, RawCharstrings) {
  using B = std::vector<std::uint8_t>;
  // The decoder is called directly: nuvex turns each of its errors into status 10, while here the
  // codes can be told apart.
  const struct {
    const char* what;
    B bytes;
    int error;
  } cases[] = {
      {"an unknown escape", {139, 239, 13, 12, 20, 14}, kNuvexBadCommand},
      {"a number cut off by the end", {139, 239, 13, 255, 0, 0}, kNuvexTruncated},
      {"a two-byte number cut off", {139, 239, 13, 247}, kNuvexTruncated},
      {"an escape at the end", {139, 239, 13, 12}, kNuvexTruncated},
      {"a 32-bit width", {139, 255, 0, 1, 0, 0, 13, 14}, 0},
      {"a quotient far beyond the integers as a subroutine number",
       {255, 127, 255, 255, 255, 140, 250, 124, 12, 12, 12, 12, 10}, kNuvexSubrMissing},
      {"division by zero", {140, 139, 12, 12, 14}, kNuvexBadCommand},
      {"no endchar: the data ends the glyph", {139, 239, 13}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    B data = c.bytes;
    Type1Font font;
    Type1CharString cs{};
    // cs keeps a pointer into data, which therefore has to live until the decoder returns.
    cs.data = data.data();
    cs.length = static_cast<std::int32_t>(data.size());
    std::snprintf(cs.name, sizeof cs.name, "g");
    font.charstrings.push_back(cs);
    NuvexGlyph g;
    EXPECT_EQ(nuvex_decode_glyph(font, 0, g), c.error);
    // Picks out the 32-bit width; the size is tested first because the other good case has three
    // bytes. 65536 does not fit in 16 bits, so a narrowed width would show.
    if (c.error == 0 && data.size() > 4 && data[1] == 255) {
      EXPECT_EQ(g.width, 65536);
    }
  }
}

TEST(NuvexStatus, BadInput) {
  orl::test::ScratchDir dir;
  FixtureFont good;
  good.glyphs = {{"A", kSquare}};
  const std::string pfb = dir.file("good.pfb");
  ASSERT_TRUE(assemble(good.text(), pfb));
  const auto bytes = orl::test::read_bytes(pfb);

  FixtureFont no_matrix = good;
  no_matrix.matrix = "[0.001 0 0]";
  ASSERT_TRUE(assemble(no_matrix.text(), dir.file("matrix.pfb")));
  FixtureFont empty = good;
  empty.glyphs.clear();
  empty.glyphs_declared = 0;
  ASSERT_TRUE(assemble(empty.text(), dir.file("empty.pfb")));

  std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  orl::test::write_bytes(dir.file("cut.pfb"), cut);
  std::vector<unsigned char> bad_segment = bytes;
  // A PFB segment starts with six bytes, the last four its length, low byte first. With a length
  // of 1000 the second segment begins at 1006, which is first + 6.
  const std::size_t first = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | static_cast<std::size_t>(bytes[5]) << 24;
  bad_segment[first + 6] = 0;  // the second segment's marker
  orl::test::write_bytes(dir.file("segment.pfb"), bad_segment);
  std::string text(bytes.begin(), bytes.end());
  std::vector<unsigned char> no_eexec = bytes;
  const auto at = text.find("eexec");
  // One changed letter is enough for find_key to miss the word, and the lengths in the segments
  // stay true.
  no_eexec[at] = 'x';
  orl::test::write_bytes(dir.file("eexec.pfb"), no_eexec);

  // Cut between two whole CharStrings entries: the segments are sound, the
  // encrypted part lacks its "closefile".
  FixtureFont two = good;
  two.glyphs.push_back({"B", kSquare});
  two.glyphs_declared = 2;
  std::string two_text = two.text();
  two_text.resize(two_text.find("/B "));
  ASSERT_TRUE(assemble(two_text, dir.file("between.pfb")));
  // lmr10 cut to 30 % of its bytes.
  std::vector<unsigned char> lm = orl::test::read_bytes(orl::t1test::lm_font("lmr10"));
  lm.resize(lm.size() * 3 / 10);
  orl::test::write_bytes(dir.file("lm30.pfb"), lm);
  // The raw form has no segment lengths for a cut to contradict, so loading succeeds and the
  // parser's failure gives 2, not 1.
  orl::test::write_bytes(dir.file("lm30.raw"), orl::t1test::pfb_bodies(orl::test::read_bytes(orl::t1test::lm_font("lmr10"))));
  {
    auto raw = orl::test::read_bytes(dir.file("lm30.raw"));
    raw.resize(raw.size() * 3 / 10);
    orl::test::write_bytes(dir.file("lm30.raw"), raw);
  }

  write_file(dir.file("l.cha"), layout({{1, "A"}}));
  const struct {
    const char* what;
    std::string font, be, metrics;
    int status;
  } cases[] = {
      {"missing font", dir.file("none.pfb"), dir.file("a.be"), "", 1},
      {"a truncated PFB", dir.file("cut.pfb"), dir.file("a.be"), "", 1},
      {"a damaged segment header", dir.file("segment.pfb"), dir.file("a.be"), "", 1},
      {"no eexec part", dir.file("eexec.pfb"), dir.file("a.be"), "", 2},
      {"cut between two entries", dir.file("between.pfb"), dir.file("a.be"), "", 12},
      {"lmr10 cut to 30 %", dir.file("lm30.pfb"), dir.file("a.be"), "", 1},
      {"lmr10's raw form cut to 30 %", dir.file("lm30.raw"), dir.file("a.be"), "", 2},
      {"no glyphs", dir.file("empty.pfb"), dir.file("a.be"), "", 3},
      {"a FontMatrix of three numbers", dir.file("matrix.pfb"), dir.file("a.be"), "", 5},
      {"an unwritable metrics path", pfb, dir.file("a.be"), dir.file("no/dir/m.txt"), 8},
      {"an unwritable font path", pfb, dir.file("no/dir/a.be"), "", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_nuvex(c.be, c.font, c.metrics, dir.file("l.cha"), 1000), c.status);
    EXPECT_FALSE(std::filesystem::exists(c.be));  // a failed conversion writes no font
  }

  // An absurd body size scales far past 16 bits: no crash, header words
  // held at their limits.
  {
    // Word 60 would be 2000000000 and is held at 32767. Whether the character can be stored with
    // such coordinates is left open, hence 0 or 7.
    const int st = run_nuvex(dir.file("huge.be"), pfb, "", dir.file("l.cha"), 2000000000);
    EXPECT_TRUE(st == 0 || st == 7) << st;
  }

  // An existing font survives a failed conversion.
  const std::string keep = dir.file("keep.be");
  ASSERT_EQ(run_nuvex(keep, pfb, "", dir.file("l.cha"), 1000), 0);
  const auto before = orl::test::read_bytes(keep);
  // The matrix is read before create_font, so the old file is not even opened.
  EXPECT_EQ(run_nuvex(keep, dir.file("matrix.pfb"), "", dir.file("l.cha"), 1000), 5);
  EXPECT_EQ(orl::test::read_bytes(keep), before);
}

}  // namespace
