/*
 * Supplies byte-to-Unicode tables for eight code pages and a JIS row and cell lookup, both made of
 * generated arrays with local exceptions laid over them. The pages are built once, on the first
 * call to code_page_tables, and shared by reference afterwards. The JIS lookup settles its
 * exceptions before it reads the generated array.
 */
#include "truetype/tables/code_tables.h"

#include <initializer_list>
#include <utility>

namespace orl::truetype {

namespace generated {
extern const std::uint16_t kCp1252[256], kCp1250[256], kCp1251[256], kCp1253[256], kCp1254[256], kCp1257[256],
    kMacRoman[256];
extern const std::uint16_t kJisCp932[84 * 94];
}  // namespace generated

namespace {

CodePage page(int bit, const std::uint16_t* base, std::initializer_list<std::pair<int, std::uint16_t>> diff) {
  CodePage cp{bit, {}};
  // Control bytes are blanked before the differences go in, so an entry in diff wins over both the
  // blanking and the generated value.
  for (int b = 0; b < 256; ++b) cp.unicode[static_cast<std::size_t>(b)] = (b < 0x20 || b == 0x7F) ? 0 : base[b];
  for (auto [b, u] : diff) cp.unicode[static_cast<std::size_t>(b)] = u;
  return cp;
}

std::array<CodePage, 8> make_tables() {
  using namespace generated;
  std::array<CodePage, 8> t{
      page(0, kCp1252, {{0x80, 0}, {0x8E, 0}, {0x9E, 0}}),
      page(1, kCp1250, {{0x80, 0}}),
      page(2, kCp1251, {{0x88, 0}}),
      page(3, kCp1253, {{0x80, 0}, {0xAA, 0x00AA}, {0xAF, 0x2212}, {0xB4, 0x00B4}, {0xDA, 0x00CF}, {0xDB, 0x0178}}),
      page(4, kCp1254, {{0x80, 0}}),
      page(7, kCp1257, {{0x80, 0}, {0x8D, 0}, {0x8E, 0}, {0x8F, 0}, {0x9D, 0}, {0x9E, 0}, {0xB4, 0}, {0xFF, 0}}),
      page(29, kMacRoman,
           {{0xBD, 0x2126}, {0xCA, 0x0020}, {0xDA, 0x2215}, {0xDB, 0x00A4}, {0xDE, 0xF001}, {0xDF, 0xF002},
            {0xE1, 0x2219}, {0xF0, 0x0020}, {0xF8, 0x02C9}}),
      CodePage{31, {}}};
  for (int b = 0; b < 256; ++b) {
    std::uint16_t u = 0;
    if ((b >= 0x20 && b <= 0x75) || (b >= 0x77 && b <= 0x7E)) u = static_cast<std::uint16_t>(0xF000 + b);
    if ((b >= 0x93 && b <= 0xA1) || (b >= 0xA3 && b <= 0xEE)) u = static_cast<std::uint16_t>(0xF010 + b);
    // Slot 7 is the Symbol page, the last element above; a page inserted before it must move this
    // index. Byte 0x93 becomes 0xF0A3.
    t[7].unicode[static_cast<std::size_t>(b)] = u;
  }
  return t;
}

}  // namespace

const std::array<CodePage, 8>& code_page_tables() {
  static const std::array<CodePage, 8> tables = make_tables();
  return tables;
}

std::uint16_t jis_unicode(int row, int cell) {
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
  // The generated array ends at row 84, so this test must precede the read below. Row 94, cell 94
  // gives 0xEAC8 + 9 * 94 + 93 = 0xEE73.
  if (row >= 85) return static_cast<std::uint16_t>(0xEAC8 + (row - 85) * 94 + (cell - 1));
  if (row == 13) return cell == 1 ? 0x3000 : 0;
  if ((row == 9 || row == 11) && cell == 1) return 0x3000;
  if (row == 1 && cell == 24) return 0x3004;
  if (row == 1 && cell == 30) return 0x00AD;
  if (row == 2 && cell == 94) return 0x20DD;
  return generated::kJisCp932[(row - 1) * 94 + (cell - 1)];
}

}  // namespace orl::truetype
