// The tables of the font administration windows (FontAdminFrm and
// CFontAdminGridWnd): the code pages they offer (CHA column keys and the
// names shown for them), the number displays, the cell labels of the ANSI
// and QUICKDRAW displays, and the cell map: which character number (CHA
// column BrennoNum) each of the 256 cells of a code page shows.
//
// Labels are UTF-8 texts. The two windows differ in a few rows: the
// administration window's ANSI table shows "Euro" for 128 and a blank for
// 160, its QUICKDRAW table "Euro" for 0xDB; the grid window shows a blank
// for 128, nothing for 160 and the currency sign for 0xDB.
#pragma once

#include <array>
#include <string>

#include "fontfiles/cha_table.h"

namespace glimret::admin {

struct ColumnPair {
  const char* key;      // the CHA column
  const char* display;  // the name in the code page box
};

// The 23 pairs of the administration window (with ANNum and QDNum) and the
// 23 of the grid window (with the Uzbek pages instead).
extern const std::array<ColumnPair, 23> kAdminColumns;
extern const std::array<ColumnPair, 23> kGridColumns;

// The partner of `text` (a key or a display name, first match), or "" when
// the text is neither.
std::string MapColumnName(const std::string& text, bool grid = false);

// "HEX", "Brenno", "ANSI", "QUICKDRAW", "DECIMAL" (the grid window has the
// first four).
extern const std::array<const char*, 5> kNumberDisplayModes;
// "0" .. "9", "A" .. "F".
extern const std::array<const char*, 16> kPageDigits;

// Label of code `code` (0..255) in the ANSI or the QUICKDRAW display.
const std::string& AnsiCharName(int code, bool grid = false);
const std::string& QuickDrawCharName(int code, bool grid = false);

// The cell map of the administration window (BuildCellMap): `table` the
// loaded layout or null when it could not be read, `key` the encoding key,
// `page` 16 x high digit + low digit of the Unicode page boxes.
void BuildAdminCellMap(const ChaTable* table, const std::string& key, int page, int cells[256]);
// The cell map of the grid window: the page counts for "UNINum" only.
void BuildGridCellMap(const ChaTable& table, const std::string& column, int page, int cells[256]);

// The cell label of the administration window for a display mode.
std::string CellLabel(const std::string& display, int cell, int number, const std::string& key, int page,
                      bool grid = false);

// A layout table read from `path` that frees itself; `ok` when the read
// worked.
struct OwnedLayout {
  ChaTable t;
  bool ok = false;
  explicit OwnedLayout(const std::string& path) {
    ChaInit(&t);
    ok = ChaRead(path.c_str(), &t) == 0;
  }
  ~OwnedLayout() { ChaFree(&t); }
  OwnedLayout(const OwnedLayout&) = delete;
  OwnedLayout& operator=(const OwnedLayout&) = delete;
};

}  // namespace glimret::admin
