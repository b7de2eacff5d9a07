// The Type 1 reader against real Latin Modern fonts (with t1utils and
// fontTools as oracles) and against small fonts assembled with t1asm.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "import/type1/tests/type1_test_support.h"
#include "import/type1/type1_reader.h"

namespace {

using namespace orl::t1test;

// Writes two lowercase digits for each byte, high half first, so byte 14 becomes "0e". Python's
// bytes.hex() uses the same form, which lets the two line lists be compared as plain strings.
std::string hex(const std::uint8_t* p, long n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (long i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// "S number hex" and "C name hex" lines of a read font, in stored order.
std::vector<std::string> entry_lines(const Type1Font& f) {
  // Subrs come first and charstrings second, both in stored order. The Python script below prints
  // in the same sequence, so comparing the lists checks order as well as content.
  std::vector<std::string> out;
  for (auto& s : f.subrs) out.push_back("S " + std::to_string(s.number) + " " + hex(s.data, s.length));
  for (auto& c : f.charstrings) out.push_back(std::string("C ") + c.name + " " + hex(c.data, c.length));
  return out;
}

// The same lines from fontTools' t1Lib, which decrypts the font itself.
std::vector<std::string> fonttools_entry_lines(const std::string& path) {
  std::string out;
  // The result of run_capture is not checked here. If the script prints nothing, the list stays
  // empty and the caller's comparison with a real font's lines fails. The script leaves out names
  // starting with '.', because the reader does not store .notdef.
  run_capture({kPython, "-c",
               "import sys\nfrom fontTools.t1Lib import T1Font\nf = T1Font(sys.argv[1]); f.parse()\n"
               "for i, s in enumerate(f.font['Private']['Subrs']): print('S', i, s.bytecode.hex())\n"
               "cs = f.font['CharStrings']\n"
               "for n in cs.keys():\n"
               "  if not n.startswith('.'): print('C', n, cs[n].bytecode.hex())\n",
               path},
              &out);
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p < out.size()) {
    std::size_t e = out.find('\n', p);
    // Output without a final newline still yields its last line. With one, p reaches out.size()
    // after the last line, so no empty entry is added.
    if (e == std::string::npos) e = out.size();
    lines.push_back(out.substr(p, e - p));
    p = e + 1;
  }
  return lines;
}

TEST(Type1Reader, PfbPfaAndRawFormsDecryptAlikeAndMatchFontTools) {
  const std::string pfb = lm_font("lmr10");
  if (!exists(pfb)) GTEST_SKIP() << "lmodern not installed";
  ScratchDir dir;
  const std::string pfa = dir.file("lmr10.pfa"), raw = dir.file("lmr10.raw");
  std::string ignored;
  ASSERT_TRUE(run_capture({"/usr/bin/t1ascii", pfb, pfa}, &ignored));
  // The raw file has the segment headers removed but keeps its eexec part in binary, while t1ascii
  // writes that part as hexadecimal. Together with the PFB, this covers three encodings of one
  // font.
  write_bytes(raw, pfb_bodies(read_bytes(pfb)));

  LoadedFont a(pfb), b(pfa), c(raw);
  ASSERT_TRUE(a.ok()) << a.load_status << " " << a.read_status;
  ASSERT_TRUE(b.ok()) << b.load_status << " " << b.read_status;
  ASSERT_TRUE(c.ok()) << c.load_status << " " << c.read_status;
  EXPECT_EQ(a.font.entry_count, 821);  // 822 entries, .notdef not stored
  EXPECT_EQ(a.font.subrs.size(), 882u);
  const auto lines = entry_lines(a.font);
  EXPECT_EQ(lines, entry_lines(b.font));
  EXPECT_EQ(lines, entry_lines(c.font));
  // fontTools parses and decrypts the PFB on its own, so an error shared by all three reads above
  // would still show here.
  EXPECT_EQ(lines, fonttools_entry_lines(pfb));
  // The StandardEncoding codes of the stored names.
  for (auto& cs : a.font.charstrings) {
    if (std::strcmp(cs.name, "A") == 0) { EXPECT_EQ(cs.std_code, 65); }
    // StandardEncoding has no accented capitals, so a glyph can be stored and still have no code.
    if (std::strcmp(cs.name, "Aacute") == 0) { EXPECT_EQ(cs.std_code, -1); }
    EXPECT_EQ(cs.flag, 1);
  }
}

TEST(Type1Reader, StandardEncodingCodes) {
  struct Case {
    const char* name;
    // -1 means the name has no code. The quotes differ from ASCII: StandardEncoding puts
    // quoteright at 39 and quotesingle at 169. An empty name must also give -1.
    int code;
  } cases[] = {{"A", 65}, {"quoteright", 39}, {"germandbls", 251}, {"Aacute", -1}, {".notdef", -1},
               {"space", 32}, {"quotesingle", 169}, {"", -1}};
  for (auto& c : cases) EXPECT_EQ(standard_encoding_code(c.name), c.code) << c.name;
}

// PFB segments: (marker 128, type, LE32 length) + data.
std::vector<unsigned char> segment(int type, const std::string& body) {
  // Only the two low length bytes are filled in, so a body must stay below 65536 bytes. The
  // 22-byte text `a` of the next test gets the header 128, 1, 22, 0, 0, 0.
  std::vector<unsigned char> s = {128, static_cast<unsigned char>(type), static_cast<unsigned char>(body.size()),
                                  static_cast<unsigned char>(body.size() >> 8), 0, 0};
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

TEST(Type1Reader, UnwrapPfbSegments) {
  auto join = [](std::initializer_list<std::vector<unsigned char>> parts) {
    std::vector<unsigned char> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // The end segment is just marker and type; it has no length field and no data.
  const std::vector<unsigned char> eof = {128, 3};
  const std::string a = "%!PS-AdobeFont-1.0: X\n", b = "binarypart", c = "0000cleartomark\n";
  struct Case {
    const char* rule;
    std::vector<unsigned char> file;
    int status;
    std::string joined;  // the start of the data afterwards
  } cases[] = {
      {"three data segments and the end segment", join({segment(1, a), segment(2, b), segment(1, c), eof}), 0,
       a + b + c},
      {"cut off before the end segment", join({segment(1, a), segment(2, b), segment(1, c)}), 1, a + b},
      {"a segment running past the end", join({segment(1, a), segment(2, b + b + b)}), 1, a},
      {"a header without its marker", [&] {
         auto f = join({segment(1, a), segment(2, b), segment(1, c), eof});
         // The first segment takes 6 header bytes plus a.size() = 22 data bytes, so offset 28
         // holds the marker of the second header. Only the first body can then be joined.
         f[a.size() + 6] = 7;
         return f;
       }(), 1, a},
      {"not a PFB: left as it is", std::vector<unsigned char>(a.begin(), a.end()), 0, a},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.rule);
    // unwrap_pfb joins the bodies inside the buffer it is given, so the result is read back from
    // this copy.
    auto f = k.file;
    EXPECT_EQ(unwrap_pfb(f.data(), static_cast<long>(f.size())), k.status);
    // Only the first joined.size() bytes are compared. The vector keeps its old size after
    // unwrapping, and whatever lies behind the joined data is not checked.
    EXPECT_EQ(std::string(f.begin(), f.begin() + static_cast<long>(k.joined.size())), k.joined);
  }
}

// Two glyphs, to which text() adds .notdef and the four default Subrs. The damage tests search for
// text that follows from this: "/Subrs 4 array", "/CharStrings 3 dict" and "/B 9 RD". Changing the
// glyphs or the default Subrs means changing those strings too.
FixtureFont small_font() {
  FixtureFont f;
  f.glyphs = {{"A", "0 250 hsbw 0 0 rmoveto 100 0 rlineto 0 100 rlineto -100 0 rlineto closepath endchar"},
              {"B", "0 300 hsbw endchar"}};
  return f;
}

TEST(Type1Reader, EntryCountsAndNames) {
  ScratchDir dir;
  struct Case {
    const char* rule;
    FixtureFont font;
    int status;
    // Expected numbers of stored entries. The glyph count leaves out .notdef, so the plain font
    // declares 3 CharStrings and stores 2.
    std::size_t subrs, glyphs;
  };
  std::vector<Case> cases;
  cases.push_back({"a plain font", small_font(), 0, 4, 2});
  {
    FixtureFont f = small_font();
    f.subrs_declared = 3;  // four listed
    cases.push_back({"Subrs beyond the declared count are dropped", f, 0, 3, 2});
  }
  {
    FixtureFont f = small_font();
    f.glyphs_declared = 0;
    cases.push_back({"a CharStrings dictionary of 0 entries", f, kT1CharStringsCountRange, 0, 0});
  }
  {
    FixtureFont f = small_font();
    // Only the declared number changes; the font still lists three entries. The limit therefore
    // applies to the count in the text, before entries are stored.
    f.glyphs_declared = 2001;
    cases.push_back({"more than 2000 CharStrings", f, kT1CharStringsCountRange, 0, 0});
  }
  {
    FixtureFont f = small_font();
    // The Subrs array comes before CharStrings, so refusing its count leaves no glyphs stored
    // either.
    f.subrs_declared = 4001;
    cases.push_back({"more than 4000 Subrs", f, kT1SubrsCountRange, 0, 0});
  }
  {
    FixtureFont f = small_font();
    // private_extra lands ahead of /Subrs, so lenIV is known before the first entry that depends
    // on it.
    f.private_extra = "/lenIV 4 def\n";
    cases.push_back({"lenIV 4 is read", f, 0, 4, 2});
  }
  {
    FixtureFont f = small_font();
    f.private_extra = "/lenIV 5 def\n";
    cases.push_back({"lenIV 5 is read", f, 0, 4, 2});
  }
  {
    FixtureFont f = small_font();
    f.private_extra = "/lenIV -1 def\n";
    cases.push_back({"lenIV -1: charstrings not encrypted", f, 0, 4, 2});
  }
  {
    FixtureFont f = small_font();
    f.private_extra = "/lenIV -2 def\n";
    cases.push_back({"a lenIV below -1 is refused", f, kT1LenIV, 0, 0});
  }
  {
    FixtureFont f = small_font();
    // With an empty list text() writes no /Subrs key at all, which is different from an array of 0
    // entries.
    f.subrs.clear();
    cases.push_back({"a font without Subrs", f, 0, 0, 2});
  }
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    // The running number gives each case its own font, and its own t1asm source next to it, in the
    // shared directory.
    std::string path = dir.file("f" + std::to_string(n++) + ".pfb");
    ASSERT_TRUE(assemble(c.font.text(), path));
    LoadedFont f(path);
    // Loading succeeds even for the refused fonts; a bad count or lenIV only shows in the read
    // status.
    ASSERT_EQ(f.load_status, 0);
    EXPECT_EQ(f.read_status, c.status) << f.font.failure;
    EXPECT_EQ(f.font.subrs.size(), c.subrs);
    EXPECT_EQ(f.font.charstrings.size(), c.glyphs);
    EXPECT_EQ(f.font.entry_count, static_cast<int>(c.glyphs));
    if (c.status != 0) { EXPECT_FALSE(f.font.failure.empty()); }
  }
}

TEST(Type1Reader, LongNamesAreCutWithAWarning) {
  ScratchDir dir;
  FixtureFont f = small_font();
  const std::string long_name = "a_glyph_name_of_more_than_31_characters";
  f.glyphs.push_back({long_name, "0 300 hsbw endchar"});
  std::string path = dir.file("long.pfb");
  ASSERT_TRUE(assemble(f.text(), path));
  LoadedFont lf(path);
  ASSERT_TRUE(lf.ok());
  ASSERT_EQ(lf.font.charstrings.size(), 3u);
  // Index 2 follows A and B, since .notdef is not stored. The 39-character name is cut to
  // "a_glyph_name_of_more_than_31_ch".
  EXPECT_EQ(std::string(lf.font.charstrings[2].name), long_name.substr(0, 31));
  ASSERT_EQ(lf.font.warnings.size(), 1u);
  // The warning must quote the full name, because the stored one no longer shows what was lost.
  EXPECT_NE(lf.font.warnings[0].find(long_name), std::string::npos);
}

TEST(Type1Reader, DamagedEntriesNeverReadOutsideTheBuffer) {
  ScratchDir dir;
  const std::string pfb = dir.file("base.pfb");
  ASSERT_TRUE(assemble(small_font().text(), pfb));
  struct Case {
    const char* rule;
    // Text to replace in the decrypted part. B's length of 9 is 4 leading lenIV bytes plus 5
    // program bytes: one for 0, two for 300, and one each for hsbw and endchar. A declared 3 could
    // not even hold the leading bytes.
    std::string from, to;
    int status;
  } cases[] = {
      {"a declared length below 4", "/B 9 RD", "/B 3 RD", kT1EntryLength},
      {"a declared length past the section", "/B 9 RD", "/B 99999999 RD", kT1EntryLength},
      {"a Subrs count that is not a number", "/Subrs 4 array", "/Subrs x array", kT1SubrsCountUnreadable},
      {"a CharStrings count that is not a number", "/CharStrings 3 dict", "/CharStrings x dict",
       kT1CharStringsCountUnreadable},
  };
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    std::string path = dir.file("d" + std::to_string(n++) + ".pfa");
    // The edit may change the length of the encrypted part, as "99999999" does, because the raw
    // form has no segment lengths to keep in step. replace_once reports a failure if the text is
    // missing, so a case cannot pass on an unedited font.
    write_bytes(path, edited_raw(pfb, [&](std::string& s) { replace_once(s, c.from, c.to); }));
    LoadedFont f(path);
    ASSERT_EQ(f.load_status, 0);
    EXPECT_EQ(f.read_status, c.status);
    // In the length cases the sound glyph A stands before B, yet nothing may remain: a failed read
    // leaves no partial list of glyphs.
    EXPECT_TRUE(f.font.charstrings.empty());
    if (c.status == kT1EntryLength) { EXPECT_NE(f.font.failure.find("/B"), std::string::npos) << f.font.failure; }
  }
}

TEST(Type1Reader, HexSections) {
  ScratchDir dir;
  const std::string pfb = dir.file("hex.pfb"), pfa = dir.file("hex.pfa");
  ASSERT_TRUE(assemble(small_font().text(), pfb));
  ASSERT_TRUE(assemble(small_font().text(), pfa, false));
  LoadedFont a(pfb), b(pfa);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok()) << b.load_status << " " << b.read_status << " " << b.font.failure;
  EXPECT_EQ(entry_lines(a.font), entry_lines(b.font));

  auto text = read_bytes(pfa);
  std::string s(text.begin(), text.end());
  // Skips the five letters of "eexec" and the line end after them, so body is the offset of the
  // first hexadecimal digit.
  const std::size_t body = s.find("eexec") + 6;
  // The first case swaps one digit in place and keeps the length. The second cuts the file at the
  // first ten zeros, which removes the zero trailer but keeps cleartomark.
  struct Case {
    const char* rule;
    std::string file;
  } cases[] = {
      {"a character that is no hex digit", s.substr(0, body + 100) + "g" + s.substr(body + 101)},
      {"no run of 512 zeros before cleartomark", s.substr(0, s.find("0000000000")) + "\ncleartomark\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.rule);
    std::vector<std::uint8_t> d(c.file.begin(), c.file.end());
    // The reader is called directly here, so the test supplies the closing NUL that LoadedFont
    // otherwise writes over the last byte. The length passed includes it.
    d.push_back(0);
    Type1Font f;
    EXPECT_EQ(read_type1_dictionaries(d.data(), static_cast<long>(d.size()), &f), kT1BadHex);
    EXPECT_TRUE(f.charstrings.empty());
  }
}

TEST(Type1Reader, NoEexecStoresNothing) {
  std::string s = "%!PS-AdobeFont-1.0: X\n/FontName /X def\n";
  std::vector<std::uint8_t> d(s.begin(), s.end());
  d.push_back(0);
  Type1Font f;
  // Clear text without an eexec part is not an error: the status is 0 and the font stays empty.
  EXPECT_EQ(read_type1_dictionaries(d.data(), static_cast<long>(d.size()), &f), 0);
  EXPECT_EQ(f.entry_count, 0);
}

TEST(Type1Reader, HiresFontsStoreTheSecondArrays) {
  ScratchDir dir;
  FixtureFont f;
  f.subrs = {"return", "return", "return"};
  f.glyphs = {{"B", "0 300 hsbw endchar"}};
  for (int i = 0; i < 9; ++i) f.glyphs.push_back({"g" + std::to_string(i), "0 100 hsbw endchar"});
  // Ten glyphs plus .notdef. The replacement further down searches for "/CharStrings 11 dict", so
  // this number and that string must agree.
  f.glyphs_declared = 11;
  std::string text = f.text();
  // The first Subrs array (2 entries) and a first dictionary of 10 entries.
  std::string first_subrs = "/hires true def\n/Subrs 2 array\ndup 0 {\n\t0 9 hsbw return\n\t} NP\n"
                            "dup 1 {\n\t0 9 hsbw return\n\t} NP\nND\n";
  // The search text is repeated at the end of the replacement, so the first array is inserted in
  // front of the second and nothing is lost.
  replace_once(text, "/Subrs 3 array", first_subrs + "/Subrs 3 array");
  std::string first_dict = "2 index /CharStrings 10 dict dup begin\n";
  for (int i = 0; i < 10; ++i) first_dict += "/lo" + std::to_string(i) + " {\n\t0 7 hsbw endchar\n\t} ND\n";
  first_dict += "end\n";
  replace_once(text, "2 index /CharStrings 11 dict", first_dict + "2 index /CharStrings 11 dict");
  std::string path = dir.file("hires.pfb");
  ASSERT_TRUE(assemble(text, path));
  LoadedFont lf(path);
  ASSERT_TRUE(lf.ok()) << lf.read_status << " " << lf.font.failure;
  ASSERT_EQ(lf.font.subrs.size(), 3u);
  EXPECT_EQ(lf.font.subrs[0].length, 1);  // "return", not "0 9 hsbw return"
  // The 11 declared entries less .notdef. The first dictionary also has 10 entries, so this count
  // cannot tell the two apart; the name check below does, as the first one would start with "lo0".
  ASSERT_EQ(lf.font.charstrings.size(), 10u);
  EXPECT_STREQ(lf.font.charstrings[0].name, "B");
}

TEST(Type1Reader, FontMatrix) {
  struct Case {
    const char* text;
    int status;
    // The expected fourth number, m[3]. In the second case the third number is 0.0001, so a value
    // stored one place off would be noticed.
    double d;
  } cases[] = {
      {"/FontMatrix [0.001 0 0 0.001 0 0] def", 0, 0.001},
      {"/FontMatrix[0.0005 0 0.0001 0.0005 0 0]readonly def", 0, 0.0005},
      {"/FontBBox {0 0 1 1} def", kT1NoMatrix, 0},
      {"/FontMatrix                      [0.001 0 0 0.001 0 0] def", kT1MatrixBracket, 0},
      {"/FontMatrix [0.001 0 0 0.001] def", kT1MatrixNumbers, 0},
  };
  for (auto& c : cases) {
    // The extra 1 copies the string's terminator, so the buffer ends in NUL like a loaded font.
    std::vector<std::uint8_t> d(c.text, c.text + std::strlen(c.text) + 1);
    double m[6] = {};
    EXPECT_EQ(read_font_matrix(d.data(), static_cast<long>(d.size()), &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]),
              c.status)
        << c.text;
    if (c.status == 0) { EXPECT_DOUBLE_EQ(m[3], c.d); }
  }
}

TEST(Type1Reader, KeyValues) {
  struct Case {
    const char* text;
    const char* value;
    // What key_value_int returns for the same text: 0 when the value is not a number. Inner
    // parentheses belong to a string value, and " 12 no end", which has no def, gives an empty
    // value and 0.
    int number;
  } cases[] = {
      {" (Regular) readonly def", "Regular", 0},
      {" /LMRoman10-Regular def", "LMRoman10-Regular", 0},
      {"(Copyright (c) X.)readonly def", "Copyright (c) X.", 0},
      {" -146 def", "-146", -146},
      {" false def", "false", 0},
      {" 12 no end", "", 0},
  };
  for (auto& c : cases) {
    char buf[64];
    key_value_text(c.text, static_cast<long>(std::strlen(c.text)), buf, sizeof buf);
    EXPECT_STREQ(buf, c.value) << c.text;
    EXPECT_EQ(key_value_int(c.text, static_cast<long>(std::strlen(c.text)), buf, sizeof buf), c.number);
  }
  // Room for three characters and the terminator, so "Regular" must come out shortened to "Reg"
  // and still terminated.
  char small[4];
  key_value_text(" (Regular) def", 14, small, sizeof small);
  EXPECT_STREQ(small, "Reg");
}

std::string afm_of(const std::string& clear, int body) {
  ScratchDir dir;
  std::vector<std::uint8_t> d(clear.begin(), clear.end());
  d.push_back(0);
  std::string path = dir.file("x.afm");
  EXPECT_EQ(write_type1_afm(path.c_str(), d.data(), static_cast<long>(d.size()), body), 0);
  auto b = read_bytes(path);
  return std::string(b.begin(), b.end());
}

TEST(Type1Reader, AfmHeaderLines) {
  const std::string matrix = "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
  // Underline values scale to the body size; 0 goes out as its text.
  EXPECT_EQ(afm_of(matrix + "/UnderlinePosition -100 def\n/UnderlineThickness 0 def\n/ItalicAngle -12 def\n", 15000),
            "StartFontMetrics\nSlant -12\nBodysize 15000\nUnderlinePosition -1500\nUnderlineThickness 0\n"
            "EndFontMetrics\n");
  // Bodysize is written when no key is found; 0 means 15000.
  EXPECT_EQ(afm_of("nothing here\n", 0), "StartFontMetrics\nBodysize 15000\nEndFontMetrics\n");
  // Unscaled at the font's own units; uses of a key inside procedures or
  // comments are no definitions.
  EXPECT_EQ(afm_of("FontDirectory/X known{/X findfont dup/UniqueID known{dup\n/UniqueID get}if}if\n"
                   "%/UniqueID 0 def\n/FontMatrix [0.0005 0 0 0.0005 0 0] def\n/UnderlinePosition -100 def\n"
                   "/UniqueID 5012345 def\n",
                   2000),
            "StartFontMetrics\nBodysize 2000\nUnderlinePosition -100\nUniqueID 5012345\nEndFontMetrics\n");
  // An empty path writes nothing.
  std::vector<std::uint8_t> d = {0};
  EXPECT_EQ(write_type1_afm("", d.data(), 1, 1000), 0);
  // A file that cannot be created is reported as 1, unlike the empty path, which counts as
  // success.
  EXPECT_EQ(write_type1_afm("/nonexistent-dir/x.afm", d.data(), 1, 1000), 1);
}

// The AFM header of real fonts against the font dictionary as fontTools
// reads it.
TEST(Type1Reader, AfmHeaderOfLatinModernMatchesFontTools) {
  // An upright, an italic and a fixed-pitch font, so that Slant and IsFixedPitch take different
  // values.
  for (const char* name : {"lmr10", "lmri10", "lmtt10"}) {
    const std::string pfb = lm_font(name);
    if (!exists(pfb)) GTEST_SKIP() << "lmodern not installed";
    SCOPED_TRACE(name);
    std::string expected;
    // The script builds the expected file itself, so its key order must match the writer's. rnd
    // rounds halves away from zero: with 1000 units the factor is 15, and -7.5 would become -8.
    ASSERT_TRUE(run_capture(
        {kPython, "-c",
         "import sys\nfrom fontTools.t1Lib import T1Font\nf = T1Font(sys.argv[1]); f.parse(); d = f.font\n"
         "i = d['FontInfo']; b = 15000; u = round(1 / d['FontMatrix'][3]); s = b / u\n"
         "def rnd(v): return int(abs(v) * s + 0.5) * (1 if v >= 0 else -1)\n"
         "print('StartFontMetrics')\nprint('FontName', d['FontName'])\n"
         "for k, l in (('FamilyName', 'FamilyName'), ('FullName', 'FullName'), ('Weight', 'Weight'),\n"
         "             ('Copyright', 'Copyright'), ('Notice', 'Notice'), ('version', 'Version')):\n"
         "  if k in i: print(l, i[k])\n"
         "print('IsFixedPitch', 'true' if i['isFixedPitch'] else 'false')\n"
         "a = i['ItalicAngle']; print('Slant', int(a) if a == int(a) else a)\n"
         "print('Bodysize', b)\n"
         "print('UnderlinePosition', rnd(i['UnderlinePosition']))\n"
         "print('UnderlineThickness', rnd(i['UnderlineThickness']))\n"
         "if 'UniqueID' in d: print('UniqueID', d['UniqueID'])\n"
         "print('EndFontMetrics')\n",
         pfb},
        &expected));
    LoadedFont lf(pfb);
    ASSERT_TRUE(lf.ok());
    ScratchDir dir;
    std::string path = dir.file("x.afm");
    // This uses the buffer after the dictionaries have been read from it, so that read must leave
    // the clear part usable.
    ASSERT_EQ(write_type1_afm(path.c_str(), lf.data.data(), lf.length, 15000), 0);
    auto b = read_bytes(path);
    EXPECT_EQ(std::string(b.begin(), b.end()), expected);
  }
}

TEST(Type1Reader, LoadStatuses) {
  ScratchDir dir;
  std::vector<std::uint8_t> data;
  long len = 0;
  EXPECT_EQ(load_type1_file(dir.file("missing.pfb").c_str(), &data, &len), 1);
  // The header declares 4 data bytes but only 2 follow. This must give 6, distinct from the 1 for
  // a missing file.
  write_bytes(dir.file("short.pfb"), {128, 1, 4, 0, 0, 0, '%', '!'});
  EXPECT_EQ(load_type1_file(dir.file("short.pfb").c_str(), &data, &len), 6);
  auto trunc = read_bytes(lm_font("lmr10"));
  // The real font may not be installed; without its bytes this check is left out and the rest of
  // the test still counts.
  if (!trunc.empty()) {
    trunc.resize(trunc.size() / 2);
    write_bytes(dir.file("cut.pfb"), trunc);
    EXPECT_EQ(load_type1_file(dir.file("cut.pfb").c_str(), &data, &len), 1);
  }
}

}  // namespace
