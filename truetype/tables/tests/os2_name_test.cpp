// The OS/2 and name builders, the code-page tables and the string encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "import/sfnt/tt_tables.h"
#include "truetype/tables/code_tables.h"
#include "truetype/tables/name_table.h"
#include "truetype/tables/os2_table.h"
#include "truetype/tables/tests/font_maker.h"

namespace orl::truetype::testing {
namespace {

// Holds what one font needs, so that a test sets items in zi, calls make() and then reads fields
// through dump().
struct Os2Font {
  StoreFixture fx;
  SfntFile* f = new_font();
  ZiFile zi;
  Scratch dir;
  ~Os2Font() { free_sfnt_file(&f); }
  TtStatus make(const std::vector<Glyph>& g, FontOptions o = {}) {
    // A name table needs one naming item.
    if (info_item(zi.info, item::FontFamilyName) == nullptr && info_item(zi.info, item::FontName) == nullptr)
      set_text(zi.info, item::FontName, "T");
    return build_font(fx.make(g), f, zi, o);
  }
  // Writes the font out and has fontTools read it back. Each call repeats both steps, so tests
  // that look at several fields keep the result.
  Dump dump() {
    EXPECT_EQ(write_sfnt_file(f, dir.file("f.ttf").c_str()), 0);
    return Dump(oracle("dump", dir.file("f.ttf")));
  }
};

std::vector<Glyph> latin(const std::vector<int>& codes) {
  std::vector<Glyph> g;
  for (int c : codes) g.push_back({.unicode = c, .name = "u" + std::to_string(c), .advance = 500 + (c % 7) * 10});
  return g;
}

// Every character of a code page's table, plus the space.
std::vector<int> code_page_codes(int bit) {
  // The space is put in first and passed over in the table, so it appears once; a 0 in the table
  // stands for a byte without a character.
  std::vector<int> out{0x20};
  for (const CodePage& cp : code_page_tables())
    if (cp.bit == bit)
      for (std::uint16_t u : cp.unicode)
        if (u != 0 && u != 0x20) out.push_back(u);
  return out;
}

// Pairs a bit of ulCodePageRange1 with the Python codec of the same page. The child process prints
// one number per byte, read here in byte order and compared with the table.
TEST(CodePages, TablesAgreeWithPythonsCodecs) {
  const std::pair<int, const char*> pages[] = {{0, "cp1252"}, {1, "cp1250"}, {2, "cp1251"}, {3, "cp1253"},
                                               {4, "cp1254"}, {7, "cp1257"}, {29, "mac_roman"}};
  for (auto [bit, codec] : pages) {
    ChildRun r = run_child({"/usr/bin/python3", oracle_script(), "codepage_table", codec});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream in(r.out);
    const CodePage* cp = nullptr;
    for (const CodePage& c : code_page_tables())
      if (c.bit == bit) cp = &c;
    ASSERT_NE(cp, nullptr);
    for (int b = 0; b < 256; ++b) {
      int want = 0;
      in >> want;
      // The one byte where the C library's MACINTOSH table (the older
      // mapping, Greek capital delta) and Python's (increment) disagree.
      if (bit == 29 && b == 0xC6) want = 0x0394;
      EXPECT_EQ(cp->unicode[static_cast<std::size_t>(b)], want) << codec << " byte " << b;
    }
  }
  // In the Symbol table the position is not simply the low byte of the code: 0x20 holds U+F020,
  // but 0xA1 holds U+F0B1 and 0xEE holds U+F0FE, 0x10 further on.
  const CodePage& sym = code_page_tables()[7];
  EXPECT_EQ(sym.bit, 31);
  EXPECT_EQ(sym.unicode[0x20], 0xF020);
  EXPECT_EQ(sym.unicode[0x76], 0);
  EXPECT_EQ(sym.unicode[0xA1], 0xF0B1);
  EXPECT_EQ(sym.unicode[0xA2], 0);
  EXPECT_EQ(sym.unicode[0xEE], 0xF0FE);
  EXPECT_EQ(sym.unicode[0xEF], 0);
}

// The script turns row and cell into a Shift-JIS pair and decodes it. Row 16, cell 1 gives the
// lead byte (17 >> 1) + 0x80 = 0x88 and, the row being even, the trail byte 1 + 0x9E = 0x9F, which
// is U+4E9C. Odd rows step over 0x7F from cell 64 on, and rows above 62 continue at lead byte
// 0xE0.
TEST(JisTable, AgreesWithPythonsCp932ButForTheListedCells) {
  // Python's cp932 codec as the independent reading of the same code page.
  ChildRun r = python(
      "out = []\n"
      "for row in range(1, 85):\n"
      "  for cell in range(1, 95):\n"
      "    s1 = ((row + 1) >> 1) + (0x80 if row <= 62 else 0xC0)\n"
      "    s2 = cell + 0x3F + (1 if cell >= 64 else 0) if row % 2 else cell + 0x9E\n"
      "    try: u = ord(bytes([s1, s2]).decode('cp932'))\n"
      "    except Exception: u = 0\n"
      "    out.append(str(u))\n"
      "print(' '.join(out))\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::istringstream in(r.out);
  int differ = 0;
  for (int row = 1; row <= 84; ++row)
    for (int cell = 1; cell <= 94; ++cell) {
      int want = 0;
      in >> want;
      const bool listed = (row == 1 && (cell == 24 || cell == 30)) || (row == 2 && cell == 94) ||
                          ((row == 9 || row == 11) && cell == 1) || row == 13;
      // The skip comes after the number is read; leaving earlier would shift every later cell by
      // one.
      if (listed) continue;
      if (jis_unicode(row, cell) != want) ++differ;
    }
  EXPECT_EQ(differ, 0);
  struct Cell {
    int row, cell;
    std::uint16_t u;
  } cells[] = {{1, 24, 0x3004}, {1, 30, 0x00AD}, {2, 94, 0x20DD}, {9, 1, 0x3000}, {11, 1, 0x3000},
               {13, 1, 0x3000}, {13, 2, 0},      {1, 33, 0xFF5E}, {1, 34, 0x2225}, {1, 61, 0xFF0D},
               {1, 81, 0xFFE0}, {1, 82, 0xFFE1}, {2, 44, 0xFFE2}, {85, 1, 0xEAC8}, {94, 94, 0xEE73},
               {16, 1, 0x4E9C}, {0, 1, 0},       {95, 1, 0}};
  // Rows 85 to 94 lie outside the Python loop. The two cells tested agree with one unbroken run of
  // codes: 0xEAC8 + 9 * 94 + 93 = 0xEE73. Rows 0 and 95 do not exist and give 0.
  for (const Cell& c : cells) EXPECT_EQ(jis_unicode(c.row, c.cell), c.u) << c.row << "-" << c.cell;
}

TEST(NameEncoders, ShiftJisAndWindows1252) {
  // Follows one character through the chain: the JIS bytes 0x30 and 0x21, less 0x20 each, are row
  // 16 and cell 1, written as 16 * 100 + 1 = 1601, which leads to U+4E9C.
  EXPECT_EQ(sjis_to_jis(0x889F), 0x3021);
  EXPECT_EQ(jis_to_kuten(0x3021), 1601);
  EXPECT_EQ(sjis_to_unicode(0x889F), 0x4E9C);
  EXPECT_EQ(kuten_to_unicode(9500), 0xFFFD);  // row 95: outside 1..94
  EXPECT_EQ(kuten_to_unicode(100), 0xFFFD);   // cell 0
  EXPECT_EQ(sjis_to_unicode(0x8140), 0x3000);
  // This mapping is not the Windows 1252 table of code_page_tables(): 0x80 and 0x9E stay as they
  // are here, while 0x8A becomes U+0160 and 0x9F becomes U+0178.
  EXPECT_EQ(cp1252_to_unicode(0x80), 0x80);
  EXPECT_EQ(cp1252_to_unicode(0x8A), 0x0160);
  EXPECT_EQ(cp1252_to_unicode(0x9F), 0x0178);
  EXPECT_EQ(cp1252_to_unicode(0x9E), 0x9E);
  EXPECT_EQ(cp1252_to_unicode(0xE9), 0xE9);

  // Platform 3 with encoding 1 writes UTF-16, high byte first, and reads the text as Shift-JIS for
  // language 1041 and as Windows 1252 for 1033; the other pairs here write plain bytes. In \00e9
  // the four digits become the bytes 0x00 and 0xE9.
  struct Case {
    std::uint16_t platform, encoding, language;
    std::string text;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {3, 1, 1033, "A\\00e9", {0, 'A', 0, 0xE9}},             // four hex digits, lower case
      {3, 1, 1033, "A\\", {0, 'A'}},                          // a backslash at the end writes nothing
      {3, 1, 1033, "\\xy", {0, 'x', 0, 'y'}},                 // a lone backslash: the next byte unmapped
      {3, 1, 1033, "\x80\x8A", {0, 0x80, 0x01, 0x60}},        // cp1252 bytes
      {1, 0, 0, "\\41\x8A", {0x41, 0x8A}},                    // Macintosh: bytes, two hex digits
      {1, 0, 0, "B\\", {'B'}},
      {3, 1, 1041, "\xB1", {0xFF, 0x71}},                     // half-width katakana
      {3, 1, 1041, "\x88\x9F", {0x4E, 0x9C}},                 // a Shift-JIS pair
      {3, 1, 1041, "A\x88", {0, 'A', 0xFF, 0xFD}},            // a lead byte at the end
      {3, 1, 1041, "\xFA\x40", {0xFF, 0xFD}},                 // a row beyond 94
      {3, 10, 1033, "A", {'A'}},                              // another encoding: bytes
  };
  for (const Case& c : cases) {
    NameRecordEntry r{c.platform, c.encoding, c.language, 1, c.text};
    EXPECT_EQ(encode_name_string(r), c.want) << c.text;
  }
}

// A glyph with both codes gives the font two character maps, (1, 0) and (3, 1), and each name is
// written once for either. German is language 2 on the Macintosh and 1031 on Windows. Name 4 is
// joined from family and subfamily, and name 5 gets "Version " put before the item's number.
TEST(NameTable, RecordsPerCmapPairWithFullNames) {
  Os2Font font;
  set_text(font.zi.info, item::FontFamilyName, "Sans");
  set_text(font.zi.info, item::SubfamilyName, "Bold");
  set_text(font.zi.info, item::Version, "1.000");
  FontOptions o;
  o.language = "DEU";
  ASSERT_EQ(font.make({{.mac = 65, .unicode = 65, .name = "A"}}, o), 0);
  Dump d = font.dump();
  EXPECT_EQ(d.starting("name "),
            (std::vector<std::string>{"1 0 2 1 Sans", "1 0 2 2 Bold", "1 0 2 4 Sans Bold", "1 0 2 5 Version 1.000",
                                      "3 1 1031 1 Sans", "3 1 1031 2 Bold", "3 1 1031 4 Sans Bold",
                                      "3 1 1031 5 Version 1.000"}));
}

TEST(NameTable, RegularIsNotAppendedAndEmptyItemsArePassedOver) {
  Os2Font font;
  set_text(font.zi.info, item::Copyright, "");  // an empty item: the later ones still count
  set_text(font.zi.info, item::FontFamilyName, "Sans");
  set_text(font.zi.info, item::SubfamilyName, "Regular");
  // A line for a platform the character map lacks adds nothing; an
  // unparsable line is ignored; a known record is replaced.
  set_text(font.zi.info, item::TTName, "1 1 0 0 \"Mac name\"\nno quotes\n2 3 1 1033 \"Book\"\n");
  // A TTName line holds name ID, platform, encoding, language and the quoted text. This font has
  // only the (3, 1) map, so the Macintosh line drops out, and "Book" replaces name 2 while name 4
  // keeps the form made from the items.
  ASSERT_EQ(font.make({{.unicode = 65, .name = "A"}}), 0);
  Dump d = font.dump();
  EXPECT_EQ(d.starting("name "), (std::vector<std::string>{"3 1 1033 1 Sans", "3 1 1033 2 Book", "3 1 1033 4 Sans"}));
  // The comparison with "Regular" minds the case, so "regular" is appended to the full name.
  Os2Font lower;
  set_text(lower.zi.info, item::FontFamilyName, "Sans");
  set_text(lower.zi.info, item::SubfamilyName, "regular");
  ASSERT_EQ(lower.make({{.unicode = 65, .name = "A"}}), 0);
  EXPECT_EQ(lower.dump().starting("name 3 1 1033 4 "), (std::vector<std::string>{"Sans regular"}));
}

TEST(NameTable, JapaneseKeepsTwoScripts) {
  Os2Font font;
  set_text(font.zi.info, item::FontFamilyName, "Mincho");
  set_text(font.zi.info, item::JPNFontFamilyName, "\x96\xBE\x92\xA9");  // Shift-JIS
  FontOptions o;
  o.language = "JPN";
  ASSERT_EQ(font.make({{.unicode = 0x660E, .name = "a"}}, o), 0);
  Dump d = font.dump();
  EXPECT_EQ(d.starting("name "),
            (std::vector<std::string>{"3 1 1033 1 Mincho", "3 1 1033 4 Mincho", "3 1 1041 1 \\u660e\\u671d",
                                      "3 1 1041 4 \\u660e\\u671d"}));
  // Bit 17, the Japanese code page, is set although the font was given a single Japanese
  // character.
  EXPECT_EQ(d["OS/2.ulCodePageRange1"], std::to_string((1u << 17) | 1u));
}

// The strings' offsets are 16-bit: a Copyright of 65000 characters (as long
// as a record item holds) fits once as bytes but not again in UTF-16. The
// table is still written: every other name whole, the Copyright cut to the
// same whole characters in every record, the last one 'e acute' (two bytes
// in UTF-16), and a message naming the field.
TEST(NameTable, OverlongTextsAreCutToWholeCharactersThatFit) {
  Os2Font font;
  const std::string text = std::string(64999, 'c') + "\xE9";
  set_text(font.zi.info, item::Copyright, text);
  set_text(font.zi.info, item::FontFamilyName, "Sans");
  // The list is shared by all tests in the process, so it has to be emptied before the check for
  // exactly one message.
  clear_table_messages();
  ASSERT_EQ(font.make({{.mac = 65, .unicode = 65, .name = "A"}}), 0);
  const SfntTable* t = table(font.f, "name");
  ASSERT_NE(t, nullptr);
  EXPECT_LE(t->length, 6u + 12u * 16u + 0xFFFFu);
  Dump d = font.dump();
  const std::vector<std::string> mac = d.starting("name 1 0 0 0 "), win = d.starting("name 3 1 1033 0 ");
  ASSERT_EQ(mac.size(), 1u);
  ASSERT_EQ(win.size(), 1u);
  EXPECT_EQ(mac[0], win[0]) << "one cut for both platforms";
  // Each kept character costs one byte plus two, and 65535 / 3 = 21845, so the cut falls a little
  // below that once the other names have their room.
  EXPECT_GT(win[0].size(), 20000u);
  EXPECT_LT(win[0].size(), text.size());
  EXPECT_EQ(win[0].find_first_not_of('c'), std::string::npos) << "whole characters of the text";
  EXPECT_EQ(d.starting("name 3 1 1033 1 "), (std::vector<std::string>{"Sans"}));
  ASSERT_EQ(table_messages().size(), 1u);
  EXPECT_NE(table_messages()[0].find("Copyright"), std::string::npos) << table_messages()[0];
  EXPECT_NE(table_messages()[0].find("65000 characters is cut to " + std::to_string(win[0].size())),
            std::string::npos)
      << table_messages()[0];
}

TEST(NameTable, WithoutACharacterMapOrRecords) {
  SfntFile* f = new_font();
  ZiFile zi;
  EXPECT_EQ(build_name_table(zi, f, "ENG"), kTtNoCmap);
  // Nine words suffice: version 0, one subtable, platform 3, encoding 1, the offset 12, and the
  // beginning of a format 4 subtable. The name builder then finds its pair and fails on the
  // missing items instead.
  ASSERT_EQ(add_table_bytes(f, sfnt_tag("cmap"), be_words({0, 1, 3, 1, 0, 12, 4, 262, 0})), 0);
  EXPECT_EQ(build_name_table(zi, f, "ENG"), kTtBadName);  // no naming item at all
  free_sfnt_file(&f);
  EXPECT_EQ(name_language_id(1, "JPN"), 11);
  EXPECT_EQ(name_language_id(3, "PTG"), 2070);
  // An unknown language falls back to 1033 on Windows; platform 0 gives 0xFFFF.
  EXPECT_EQ(name_language_id(3, "XYZ"), 1033);
  EXPECT_EQ(name_language_id(0, "ENG"), 0xFFFF);
}

// Each case changes the items through set, builds a font at scale 2 and compares one field of the
// dump. Measurements therefore come out doubled, 481 as 962, while indices, classes and flags do
// not.
TEST(Os2Table, ItemsOverrideTheComputedValues) {
  struct Case {
    std::function<void(FontInfoTable&)> set;
    const char* key;
    const char* want;
  };
  // MacStyle bit 0 (bold) becomes fsSelection bit 5 and bit 1 (italic) becomes bit 0, so 3 gives
  // 32 + 1 = 33, and MacStyle 0 sets the regular bit, 64. Without MacStyle and FsSelection the
  // field is 0.
  const Case cases[] = {
      {[](FontInfoTable&) {}, "OS/2.fsSelection", "0"},
      {[](FontInfoTable& t) { set_number(t, item::MacStyle, 3); }, "OS/2.fsSelection", "33"},
      {[](FontInfoTable& t) { set_number(t, item::MacStyle, 0); }, "OS/2.fsSelection", "64"},
      // The source's bits: USE_TYPO_METRICS (128) and the rest kept; the
      // style bits follow MacStyle where there is one.
      {[](FontInfoTable& t) { set_number(t, item::FsSelection, 128 | 64); }, "OS/2.fsSelection", "192"},
      {[](FontInfoTable& t) { set_number(t, item::FsSelection, 512 | 256 | 128 | 1); }, "OS/2.fsSelection", "897"},
      {[](FontInfoTable& t) {
         set_number(t, item::FsSelection, 128 | 64);
         // Bold from MacStyle clears the regular bit and sets 32: 128 + 32 = 160.
         set_number(t, item::MacStyle, 1);
       },
       "OS/2.fsSelection", "160"},
      {[](FontInfoTable& t) {
         set_number(t, item::FsSelection, 128 | 32 | 1);
         set_number(t, item::MacStyle, 0);
       },
       "OS/2.fsSelection", "192"},
      // Version 4's heights: the record's, scaled (by 2 here) and rounded once.
      {[](FontInfoTable& t) { set_number(t, item::XHeight, 481); }, "OS/2.sxHeight", "962"},
      {[](FontInfoTable& t) { set_number(t, item::CapHeight, 700); }, "OS/2.sCapHeight", "1400"},
      {[](FontInfoTable&) {}, "OS/2.sxHeight", "0"},
      {[](FontInfoTable&) {}, "OS/2.usDefaultChar", "0"},
      {[](FontInfoTable&) {}, "OS/2.usBreakChar", "32"},
      {[](FontInfoTable& t) { set_number(t, item::PCWeight, 7); }, "OS/2.usWeightClass", "700"},
      {[](FontInfoTable& t) { set_number(t, item::WidthClass, 0); }, "OS/2.usWidthClass", "5"},
      {[](FontInfoTable& t) { set_number(t, item::WidthClass, 3); }, "OS/2.usWidthClass", "3"},
      {[](FontInfoTable& t) { set_number(t, item::FamilyClass, 8 * 65536 + 5); }, "OS/2.sFamilyClass", "2053"},
      {[](FontInfoTable& t) { set_text(t, item::VendID, "AB"); }, "OS/2.achVendID", "AB  "},
      {[](FontInfoTable& t) { set_text(t, item::VendID, "ABCDEF"); }, "OS/2.achVendID", "ABCD"},
      {[](FontInfoTable& t) {
         set_text(t, item::VendID, "");
         // info_item() reports an item of length 0 as absent, so the keyword field is set by hand
         // to mark this one as present but empty. It yields four spaces, where a missing item
         // yields default_vendor_id().
         t.items[item::VendID - 1].keyword = item::VendID;
       },
       "OS/2.achVendID", "    "},
      {[](FontInfoTable&) {}, "OS/2.achVendID", default_vendor_id()},
      {[](FontInfoTable& t) { set_number(t, item::FsType, 0); }, "OS/2.fsType", "0"},
      {[](FontInfoTable&) {}, "OS/2.fsType", "8"},
      {[](FontInfoTable& t) { set_number(t, item::WinAscent, 1000); }, "OS/2.usWinAscent", "2000"},
      {[](FontInfoTable& t) { set_number(t, item::XavgCharWidth, 300); }, "OS/2.xAvgCharWidth", "600"},
      {[](FontInfoTable& t) { set_number(t, item::FirstCharIndex, 7); }, "OS/2.usFirstCharIndex", "7"},
      {[](FontInfoTable& t) { set_number(t, item::TypoDescender, -200); }, "OS/2.sTypoDescender", "-400"},
      {[](FontInfoTable& t) { set_number(t, item::SubScript, 150); }, "OS/2.ySubscriptYOffset", "300"},
      {[](FontInfoTable& t) { set_text(t, item::Panose, "2 11 6 0"); }, "OS/2.panose", "2 11 6 0 0 0 0 0 0 0"},
      {[](FontInfoTable& t) { set_text(t, item::Panose, "x"); }, "OS/2.panose", "0 0 0 0 0 0 0 0 0 0"},
      {[](FontInfoTable& t) { set_text(t, item::IsFixedPitch, "true"); }, "OS/2.panose", "0 0 0 9 0 0 0 0 0 0"},
      {[](FontInfoTable& t) {
         set_text(t, item::IsFixedPitch, "tr");
         // "tr" counts as true, which alone would put 9 into the fourth digit; the Panose item
         // wins, and the digits it lacks are 0.
         set_text(t, item::Panose, "2 0 0 3");
       },
       "OS/2.panose", "2 0 0 3 0 0 0 0 0 0"},
  };
  for (const Case& c : cases) {
    Os2Font font;
    c.set(font.zi.info);
    FontOptions o;
    o.scale = 2.0f;
    ASSERT_EQ(font.make(latin({0x41, 0x61, 0x20}), o), 0);
    Dump d = font.dump();
    EXPECT_EQ(d[c.key], c.want) << c.key;
  }
}

TEST(Os2Table, VersionsRangesAndWidths) {
  {
    Os2Font font;
    set_number(font.zi.info, item::FsSelection, 128 | 64);
    set_number(font.zi.info, item::XHeight, 500);
    // Version 0 ends after 78 bytes, so XHeight has no field to go to.
    ASSERT_EQ(font.make(latin({0x41, 0x80, 0x100, 0x4E00}), {.os2_version = 0}), 0);
    EXPECT_EQ(table(font.f, "OS/2")->length, 78u);
    Dump d = font.dump();
    EXPECT_EQ(d["OS/2.version"], "0");
    EXPECT_EQ(d["OS/2.ulUnicodeRange1"], "0");
    EXPECT_EQ(d["OS/2.fsSelection"], "64") << "USE_TYPO_METRICS has no meaning before version 4";
  }
  Os2Font font;
  ASSERT_EQ(font.make(latin({0x41, 0x80, 0x100, 0x4E00, 0x3041})), 0);
  // The default os2_version of 1 yields a version 4 table: 78 bytes, 8 for the code-page ranges
  // and 10 for five more 16-bit fields.
  EXPECT_EQ(table(font.f, "OS/2")->length, 96u);
  Dump d = font.dump();
  EXPECT_EQ(d["OS/2.version"], "4");
  // U+0041, U+0080 and U+0100 set bits 0, 1 and 2; U+3041 bit 49; U+4E00 none.
  EXPECT_EQ(d["OS/2.ulUnicodeRange1"], std::to_string(0b111u));
  EXPECT_EQ(d["OS/2.ulUnicodeRange2"], std::to_string(1u << (49 - 32)));
  EXPECT_EQ(unicode_range_bit(0x4E00), -1);
  EXPECT_EQ(unicode_range_bit(0x0200), -1);  // between two rows
  EXPECT_EQ(unicode_range_bit(0x25A0), 45);
  // Only U+0041: the first and last index stay 0.
  Os2Font one;
  ASSERT_EQ(one.make(latin({0x41})), 0);
  Dump o = one.dump();
  EXPECT_EQ(o["OS/2.usFirstCharIndex"], "0");
  EXPECT_EQ(o["OS/2.usLastCharIndex"], "0");
  EXPECT_EQ(o["OS/2.xAvgCharWidth"], "0");  // no space or lower-case letter counted
}

TEST(Os2Table, AverageWidthIsWeighted) {
  Os2Font font;
  // space 166 x 200, a 64 x 500, z 2 x 1000.
  ASSERT_EQ(font.make({{.unicode = 0x20, .name = "space", .advance = 200},
                       {.unicode = 0x61, .name = "a", .advance = 500},
                       {.unicode = 0x7A, .name = "z", .advance = 1000},
                       {.unicode = 0x41, .name = "A", .advance = 9000}}),
            0);
  // 67200 / 232 in whole numbers is 289; the capital A has no weight, so its 9000 changes nothing.
  EXPECT_EQ(font.dump()["OS/2.xAvgCharWidth"], std::to_string((166 * 200 + 64 * 500 + 2 * 1000) / (166 + 64 + 2)));
  // Symbol fonts count U+F000..U+F0FF only, each as 'z'.
  Os2Font sym;
  ASSERT_EQ(sym.make({{.unicode = 0xF041, .name = "A", .advance = 300},
                      {.unicode = 0xF061, .name = "a", .advance = 700},
                      {.unicode = 0x20, .name = "space", .advance = 5000}},
                     {.language = "SYM"}),
            0);
  // (300 + 700) / 2 = 500 shows that the space of 5000, outside the range, is not counted.
  EXPECT_EQ(sym.dump()["OS/2.xAvgCharWidth"], "500");
}

TEST(Os2Table, CodePagesOfACoveredLatinFont) {
  // The characters of Windows 1252 and Macintosh Roman are merged so that one font covers both
  // pages completely.
  std::vector<int> codes = code_page_codes(0);
  for (int c : code_page_codes(29)) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  // The two pages share many characters. Without duplicates each gets one glyph, and erasing the
  // single 0xFF below takes it from both pages.
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  {
    Os2Font font;
    ASSERT_EQ(font.make(latin(codes)), 0);
    EXPECT_EQ(font.dump()["OS/2.ulCodePageRange1"], std::to_string((1u << 0) | (1u << 29)));
  }
  // Without ÿ (U+00FF, the last entry of Windows 1252, and in Macintosh
  // Roman too) neither is covered; bit 0 is set in every case.
  codes.erase(std::find(codes.begin(), codes.end(), 0xFF));
  Os2Font font;
  ASSERT_EQ(font.make(latin(codes)), 0);
  Dump d = font.dump();
  EXPECT_EQ(d["OS/2.ulCodePageRange1"], "1");
  // A symbol font mapping U+F020..U+F0FE gets the Symbol code page, bit 31.
  Os2Font sym;
  std::vector<Glyph> sg;
  for (int u : code_page_codes(31))
    if (u != 0x20) sg.push_back({.unicode = u, .name = "s" + std::to_string(u)});
  ASSERT_EQ(sym.make(sg, {.language = "SYM"}), 0);
  EXPECT_EQ(sym.dump()["OS/2.ulCodePageRange1"], std::to_string((1u << 31) | 1u));
  std::vector<int> cyr = code_page_codes(2);
  Os2Font c2;
  ASSERT_EQ(c2.make(latin(cyr)), 0);
  // The full Cyrillic page sets bit 2, and bit 0 comes on top as in the other fonts here.
  EXPECT_EQ(c2.dump()["OS/2.ulCodePageRange1"], std::to_string((1u << 0) | (1u << 2)));
}

}  // namespace
}  // namespace orl::truetype::testing
