/*
 * Turns the 256 cells of a font administration window into character numbers and label texts. A
 * cell map is filled first, by looking up each cell's code in a layout table, with 0 for a cell
 * without a character; CellLabel then makes the text from the cell's index or from that number.
 * The admin and grid variants differ in their column lists, in which columns use a page and in a
 * few labels, so a caller has to stay with one variant throughout. The label tables are built once
 * on first use and never change afterwards.
 */
#include "editor/app/font_admin_tables.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace glimret::admin {

// Each pair holds the layout file's column key and the text shown for it. MapColumnName searches
// in both directions, so no text may occur twice, either as a key or as a display name.
const std::array<ColumnPair, 23> kAdminColumns = {{
    {"UNINum", "Unicode"},          {"BrennoNum", "Brenno-Number"}, {"UNINumUp", "UnicodeUp"},
    {"ANNum", "PC-AnsiNumber"},     {"QDNum", "MAC-QDNumber"},      {"ANNumLat1", "PC-West"},
    {"QDNumLat1", "MAC-West"},      {"ANNumLat2", "PC-East"},       {"QDNumLat2", "MAC-East"},
    {"ANNumGr", "PC-Greek"},        {"QDNumGr", "MAC-Greek"},       {"ANNumTu", "PC-Turkish"},
    {"QDNumTu", "MAC-Turkish"},     {"ANNumCy", "PC-Cyrillic"},     {"QDNumCy", "MAC-Cyrillic"},
    {"ANNumHe", "PC-Hebrew"},       {"QDNumHe", "MAC-Hebrew"},      {"ANNumBa", "PC-Baltic"},
    {"QDNumRo", "MAC-Romanian"},    {"ANNumSym", "PC-Symbol"},      {"QDNumSym", "MAC-Symbol"},
    {"ANNumKazahk", "PC-Kazahk"},   {"QDNumKazahk", "MAC-Kazahk"},
}};

// Differs from the admin list in two pairs: ANNum and QDNum are absent, and the two Uzbek columns
// stand at the end.
const std::array<ColumnPair, 23> kGridColumns = {{
    {"UNINum", "Unicode"},          {"BrennoNum", "Brenno-Number"}, {"UNINumUp", "UnicodeUp"},
    {"ANNumLat1", "PC-West"},       {"QDNumLat1", "MAC-West"},      {"ANNumLat2", "PC-East"},
    {"QDNumLat2", "MAC-East"},      {"ANNumGr", "PC-Greek"},        {"QDNumGr", "MAC-Greek"},
    {"ANNumTu", "PC-Turkish"},      {"QDNumTu", "MAC-Turkish"},     {"ANNumCy", "PC-Cyrillic"},
    {"QDNumCy", "MAC-Cyrillic"},    {"ANNumHe", "PC-Hebrew"},       {"QDNumHe", "MAC-Hebrew"},
    {"ANNumBa", "PC-Baltic"},       {"QDNumRo", "MAC-Romanian"},    {"ANNumSym", "PC-Symbol"},
    {"QDNumSym", "MAC-Symbol"},     {"ANNumKazahk", "PC-Kazahk"},   {"QDNumKazahk", "MAC-Kazahk"},
    {"ANNumUzbek", "PC-Uzbek"},     {"QDNumUzbek", "MAC-Uzbek"},
}};

// CellLabel compares these texts literally, so a changed spelling here gives empty labels unless
// it is changed there too. DECIMAL has no effect in the grid variant.
const std::array<const char*, 5> kNumberDisplayModes = {"HEX", "Brenno", "ANSI", "QUICKDRAW", "DECIMAL"};
const std::array<const char*, 16> kPageDigits = {"0", "1", "2", "3", "4", "5", "6", "7",
                                                 "8", "9", "A", "B", "C", "D", "E", "F"};

// Translates either way: "UNINum" gives "Unicode", and "PC-West" gives "ANNumLat1". A text missing
// from the chosen list gives an empty string, as "ANNum" does with grid set.
std::string MapColumnName(const std::string& text, bool grid) {
  const auto& pairs = grid ? kGridColumns : kAdminColumns;
  for (const ColumnPair& p : pairs) {
    if (text == p.key) return p.display;
    if (text == p.display) return p.key;
  }
  return {};
}

namespace {

// UTF-8 of one code point.
std::string Utf8(unsigned cp) {
  // Three bytes are the longest form, which covers code points up to 0xFFFF and so every value in
  // the tables below. The Euro sign 0x20AC becomes E2 82 AC.
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Windows-1252 0x80..0x9F (0 where the code page has no character).
constexpr unsigned kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Mac OS Roman 0x80..0xFF.
constexpr unsigned kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

constexpr const char* kControls[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                       "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                       "SYN", "ETB", "CANX", "EM", "SUB", "ESC ", "FS", "GS",  "RS",  "US"};

struct LabelTables {
  std::array<std::string, 256> ansi, quickdraw;
};

// The order matters: the regular names are filled in first, then single entries are replaced, and
// the lower half of the QuickDraw table is copied only after the ANSI replacements, so it inherits
// them.
LabelTables MakeTables(bool grid) {
  LabelTables t;
  for (int c = 0; c < 256; ++c) {
    if (c < 32) t.ansi[c] = kControls[c];
    else if (c < 128) t.ansi[c] = std::string(1, static_cast<char>(c));
    else if (c < 160) t.ansi[c] = kCp1252High[c - 128] ? Utf8(kCp1252High[c - 128]) : " ";
    else t.ansi[c] = Utf8(static_cast<unsigned>(c));
  }
  t.ansi[32] = "SP";
  t.ansi[127] = "DEL";
  // DrawText takes a single ampersand as the mark for an underlined letter; the doubled one is
  // drawn as one ampersand.
  t.ansi[38] = "&&";
  t.ansi[44] = ", ";
  t.ansi[49] = "1 ";
  t.ansi[68] = "D ";
  if (grid) {
    t.ansi[128] = " ";
    t.ansi[160] = "";
  } else {
    t.ansi[128] = "Euro";
    t.ansi[160] = " ";
  }
  for (int c = 0; c < 128; ++c) t.quickdraw[c] = t.ansi[c];
  t.quickdraw[0] = "ABC";
  // Fills the upper half from Mac OS Roman; the exceptions below then overwrite some of these
  // entries, so they must come after this loop.
  for (int c = 128; c < 256; ++c) t.quickdraw[c] = Utf8(kMacRoman[c - 128]);
  const struct {
    int code;
    const char* text;
  } exceptions[] = {
      {171, "\u2019"},   {172, "\u201D"},  {253, "\u201D"}, {197, "\u02DC="}, {218, "/"},    {220, "<"},
      {221, ">"},        {246, "^"},       {247, "~"},      {248, "-"},       {250, "\u00B7"}, {251, "\u00B0"},
      {173, "!="},       {176, "oo"},      {178, "<="},     {179, ">="},      {182, "delta"}, {183, "Sigma"},
      {184, "Pi"},       {185, "pi"},      {186, "Sum"},    {189, "Omega"},   {195, "sqrt"},  {198, "Delta"},
      {219, "Euro"},     {222, "fi"},      {223, "fl"},     {240, "apple"},   {202, " "},     {215, " "},
      {245, " "},        {249, " "},       {254, " "},      {255, " "},
  };
  for (const auto& e : exceptions) t.quickdraw[e.code] = e.text;
  // 0xDB is 219, which the exceptions have just set to "Euro". The grid's currency sign therefore
  // has to be set after them.
  if (grid) t.quickdraw[0xDB] = "\u00A4";
  return t;
}

const LabelTables& Tables(bool grid) {
  // Both variants are built together at the first call and live until the program ends, so the
  // references handed out by the name functions stay valid.
  static const LabelTables admin = MakeTables(false), gridTables = MakeTables(true);
  return grid ? gridTables : admin;
}

// BrennoNum of the first row whose column `src` holds `code`, or 0.
int LookupNumber(const ChaTable& table, int src, int brenno, long code) {
  // A negative index stands for a column the table does not have; the result is then the same 0 as
  // for a code that is not found.
  if (src < 0 || brenno < 0) return 0;
  const int type = ChaGetKeyType(table, src);
  std::int16_t found = 0;
  std::int32_t result = 0;
  if (type == 1) {
    // Keys of this type are signed 16-bit values. Without the test a code such as 40000 would turn
    // into -25536 in the cast and be searched as a different key.
    if (code > 32767) return 0;
    const std::int16_t v = static_cast<std::int16_t>(code);
    ChaLookup(table, src, brenno, &v, &found, &result, 1);
  } else if (type == 2) {
    // The key is passed by address, so its variable must have the width that belongs to the
    // column's type; hence the separate branches.
    const std::int32_t v = static_cast<std::int32_t>(code);
    ChaLookup(table, src, brenno, &v, &found, &result, 1);
  } else {
    return 0;  // a text column maps no codes
  }
  return found > 0 ? result : 0;
}

}  // namespace

// The mask keeps the index within the 256 entries whatever code is passed: 256 gives entry 0 and
// -1 gives entry 255.
const std::string& AnsiCharName(int code, bool grid) { return Tables(grid).ansi[static_cast<unsigned>(code) & 0xFF]; }
const std::string& QuickDrawCharName(int code, bool grid) {
  return Tables(grid).quickdraw[static_cast<unsigned>(code) & 0xFF];
}

// Fills all 256 entries in every case. A missing table or the BrennoNum column needs no lookup, as
// cells are then numbered directly; other columns are looked up code by code.
void BuildAdminCellMap(const ChaTable* table, const std::string& key, int page, int cells[256]) {
  for (int i = 0; i < 256; ++i) cells[i] = 0;
  auto plain = [&](int p) {
    for (int i = 0; i < 256; ++i) {
      const long n = static_cast<long>(p) * 256 + i;
      // Numbers outside 1 to 65534 become 0, the mark for an empty cell. This affects cell 0 of
      // page 0 and cell 255 of page 255, which would be 65535.
      cells[i] = n >= 1 && n <= 65534 ? static_cast<int>(n) : 0;
    }
  };
  if (table == nullptr) {
    // Without a table the page applies whatever the key is, unlike the lookup below, where it
    // counts only for the paged columns.
    plain(page);
    return;
  }
  const bool paged = key == "UNINum" || key == "BrennoNum";
  // Other columns are read for codes below 256 only, so a page left over from a paged column must
  // not shift them.
  const int p = paged ? page : 0;
  if (key == "BrennoNum") {
    plain(p);
    return;
  }
  const int src = ChaGetKeyId(*table, key.c_str());
  const int brenno = ChaGetKeyId(*table, "BrennoNum");
  for (int i = 0; i < 256; ++i) {
    const long code = static_cast<long>(p) * 256 + i;
    // Code 0 is never looked up, so cell 0 of page 0 stays empty. For UNINum on page 4, cell 16
    // looks up code 4 * 256 + 16 = 1040.
    const int number = code > 0 ? LookupNumber(*table, src, brenno, code) : 0;
    cells[i] = number > 0 ? number : 0;
  }
}

// Here only UNINum uses the page. BrennoNum goes through the table like any other column, so a
// number that has no row in it leaves its cell at 0, where the admin map would show it.
void BuildGridCellMap(const ChaTable& table, const std::string& column, int page, int cells[256]) {
  const int p = column == "UNINum" ? page : 0;
  const int src = ChaGetKeyId(table, column.c_str());
  const int brenno = ChaGetKeyId(table, "BrennoNum");
  for (int i = 0; i < 256; ++i) {
    const long code = static_cast<long>(p) * 256 + i;
    const int number = code >= 1 ? LookupNumber(table, src, brenno, code) : 0;
    cells[i] = number > 0 ? number : 0;
  }
}

std::string CellLabel(const std::string& display, int cell, int number, const std::string& key, int page,
                      bool grid) {
  // Must name the same paged columns as the two map functions, or the label would show a different
  // code from the one behind the cell.
  const bool paged = grid ? key == "UNINum" : key == "UNINum" || key == "BrennoNum";
  const int p = paged ? page : 0;
  char text[32];
  if (display == "HEX") {
    // Two digits on page 0, four otherwise: cell 65 gives "41", and cell 16 on page 4 gives
    // "0410".
    if (p == 0) std::snprintf(text, sizeof text, "%02X", cell);
    else std::snprintf(text, sizeof text, "%04X", p * 256 + cell);
    return text;
  }
  if (display == "Brenno") {
    if (number == 0) return "undef";
    // The admin variant shows the low 16 bits only, so 70000 would read 4464; the grid shows the
    // number in full.
    std::snprintf(text, sizeof text, "%d", grid ? number : static_cast<int>(number & 0xFFFF));
    return text;
  }
  // Both name tables go by the cell's index alone; page and character number play no part.
  if (display == "ANSI") return AnsiCharName(cell, grid);
  if (display == "QUICKDRAW") return QuickDrawCharName(cell, grid);
  if (display == "DECIMAL" && !grid) {
    std::snprintf(text, sizeof text, "%d", p == 0 ? cell : p * 256 + cell);
    return text;
  }
  // An unknown display mode, or DECIMAL in the grid, gives an empty label.
  return {};
}

}  // namespace glimret::admin
