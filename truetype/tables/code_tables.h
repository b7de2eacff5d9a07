// The character tables of the OS/2 and name builders.
//
//   for (const CodePage& cp : code_page_tables()) { cp.bit; cp.unicode[byte]; }
//   std::uint16_t u = kuten_to_unicode(1633);   // row 16, cell 33
//
// The single-byte tables and JIS rows 1 to 84 are generated at build time
// from the C library's converters (CP1252, CP1250, CP1251, CP1253, CP1254,
// CP1257, MACINTOSH, CP932); the differences below are applied on top.
#pragma once

#include <array>
#include <cstdint>

namespace orl::truetype {

struct CodePage {
  int bit;                                // code page bit of ulCodePageRange
  std::array<std::uint16_t, 256> unicode; // 0: undefined, not tested
};

// The eight code pages in the order they are tested: Windows 1252 (bit 0),
// 1250 (1), 1251 (2), 1253 (3), 1254 (4), 1257 (7), Macintosh Roman (29),
// Symbol (31). Bytes 0x00..0x1F and 0x7F hold 0. Differences from the
// published mappings:
//   1252: 0x80, 0x8E, 0x9E hold 0;       1250, 1254: 0x80 holds 0;
//   1251: 0x88 holds 0;
//   1253: 0x80 holds 0; 0xAA U+00AA, 0xAF U+2212, 0xB4 U+00B4, 0xDA U+00CF, 0xDB U+0178;
//   1257: 0x80, 0x8D, 0x8E, 0x8F, 0x9D, 0x9E, 0xB4, 0xFF hold 0;
//   Macintosh: 0xBD U+2126, 0xCA U+0020, 0xDA U+2215, 0xDB U+00A4, 0xDE U+F001,
//              0xDF U+F002, 0xE1 U+2219, 0xF0 U+0020, 0xF8 U+02C9;
//   Symbol: 0x20..0x75, 0x77..0x7E to U+F000 + byte, 0x93..0xA1, 0xA3..0xEE
//           to U+F010 + byte, all others 0.
const std::array<CodePage, 8>& code_page_tables();

// JIS X 0208 (row 1..94, cell 1..94) to Unicode, 0 when unmapped: rows 1 to
// 84 as code page 932 maps them but 1-24 U+3004, 1-30 U+00AD, 2-94 U+20DD,
// U+3000 at cell 1 of rows 9 and 11, row 13 only U+3000 at cell 1; rows 85
// to 94 the private use area U+EAC8 + (row - 85) * 94 + (cell - 1).
std::uint16_t jis_unicode(int row, int cell);

}  // namespace orl::truetype
