// What the imports read from glyph names and layout tables when they number
// characters.
//
//   glyph_name_code_point("uni00B2")   // 0xB2; "u1F600" 0x1F600; "mu" -1
//   glyph_name_unicode("nonbreakingspace")  // 0xA0; "uni00B2" 0xB2; "f_f" -1
//   cha_single_value(cha, uni, brenno, 0xB2)  // the row's BrennoNum, or 0
#pragma once

#include <cstdint>
#include <string_view>

#include "fontfiles/cha_table.h"
#include "import/cha_index.h"

// The code point a glyph name stands for by its form: "uniXXXX" (four
// upper-case hexadecimal digits) or "uXXXX" to "uXXXXXX", outside the
// surrogates and below 0x110000; -1 for any other name.
inline int glyph_name_code_point(std::string_view name) {
  std::string_view digits;
  if (name.size() == 7 && name.substr(0, 3) == "uni")
    digits = name.substr(3);
  else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && name.substr(0, 3) != "uni")
    digits = name.substr(1);
  else
    return -1;
  int v = 0;
  for (char ch : digits) {
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  if ((v >= 0xD800 && v <= 0xDFFF) || v >= 0x110000) return -1;
  return v;
}

// One name of the full glyph list and the code point it stands for.
struct GlyphListEntry {
  const char* name;
  std::int32_t code;
};

// The code point the full glyph list gives `name` ("nbspace" and
// "nonbreakingspace" 0xA0, "increment" 0x2206, "mu1" 0xB5); -1 for a name it
// lacks or gives a sequence of code points (a ligature).
int glyph_list_code_point(std::string_view name);

// The code point a glyph name stands for: its uniXXXX or uXXXX form's, else
// the glyph list's; -1 for a name of neither kind.
int glyph_name_unicode(std::string_view name);

// The single `dst` value of the row whose `src` column holds `value` (a
// 16-bit or a 32-bit column); 0 when no row or more than one holds it.
// `by_src`, when given, is the table's index by `src` (for an import that
// asks for every glyph).
inline int cha_single_value(ChaTable cha, int src, int dst, std::int32_t value,
                            const ChaKeyIndex* by_src = nullptr) {
  if (src < 0 || dst < 0) return 0;
  std::int16_t count = 0;
  std::int32_t results[2] = {0, 0};
  std::int16_t v16 = static_cast<std::int16_t>(value);
  const void* key = ChaGetKeyType(cha, src) == 1 ? static_cast<const void*>(&v16) : &value;
  if (by_src)
    by_src->lookup(dst, key, &count, results, 2);
  else
    ChaLookup(cha, src, dst, key, &count, results, 2);
  return count == 1 ? results[0] : 0;
}
