// The rows of a character layout table by the value of one key, found once
// for an import that looks up every glyph: ChaLookup walks the whole table
// for each lookup, which for a font of thousands of glyphs against a layout
// of thousands of rows costs more than the glyphs' outlines.
//
//   ChaKeyIndex by_name(layout, psname);
//   std::int32_t number = 0;
//   std::int16_t count = 0;
//   by_name.lookup(brenno, "Aacute", &count, &number, 1);
//
// lookup(dst, value, count, results, limit) gives what
// ChaLookup(table, key, dst, value, count, results, limit) gives, in the
// same order: the rows whose key holds `value` (a text key matches a
// present text exactly; a number key matches the stored number, an int16
// for a 16-bit key, an int32 otherwise), and their present `dst` values.
// A key the table lacks or holds in several columns is not indexed: the
// lookups then go to ChaLookup itself. The table must outlive the index and
// stay unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "fontfiles/cha_table.h"

class ChaKeyIndex {
 public:
  ChaKeyIndex(ChaTable table, int key);
  std::int16_t lookup(int dst, const void* value, std::int16_t* count, void* results, std::int16_t limit) const;

 private:
  const std::vector<std::int32_t>* rows_of(const void* value) const;

  ChaTable table_;
  int key_;
  int type_ = -1;        // ChaGetKeyType of the key; -1: not indexed
  std::unordered_map<std::string, std::vector<std::int32_t>> by_text_;
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> by_number_;
};
