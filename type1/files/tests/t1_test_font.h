// A small Type 1 font for the file tests: the standard Subrs 0 to 4 and a
// few square glyphs with stem hints, encoded with the charstring encoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "type1/files/font_program.h"
#include "cmdsys/type1_hints/charstring.h"

namespace t1test {

using namespace orl::type1;

// One charstring: numbers and operators (an operator is kOp + op, or
// kEscOp + escaped op; numbers are 16-bit).
constexpr int kOp = 100000, kEscOp = 200000;
// Each byte is encrypted in a chain that depends on the bytes before it, so the start call, the
// four lead bytes and the items must come in this order. The result is binary, and its length is
// part of it. Plain numbers must fit 16 bits.
inline std::string charstring(const std::vector<int>& items) {
  // Enough for the longest item: a number takes at most 5 bytes, an operator 1 or 2.
  std::vector<uint8_t> buf(4 + items.size() * 5);
  uint8_t* p = buf.data();
  cs_start_charstring();
  for (int i = 0; i < 4; ++i) *p++ = cs_encrypt_byte(0);
  for (int v : items) {
    // Tested first because an escaped operator is above kOp as well. CALLOTHERSUBR, 200016,
    // becomes the bytes 12 and 16.
    if (v >= kEscOp) {
      *p++ = cs_encrypt_byte(12);
      *p++ = cs_encrypt_byte(static_cast<uint8_t>(v - kEscOp));
    } else if (v >= kOp) {
      *p++ = cs_encrypt_byte(static_cast<uint8_t>(v - kOp));
    } else {
      cs_put_number(static_cast<int16_t>(v), p);
    }
  }
  return std::string(reinterpret_cast<char*>(buf.data()), static_cast<std::size_t>(p - buf.data()));
}

enum : int {
  HSTEM = kOp + 1, VSTEM = kOp + 3, RLINETO = kOp + 5, RRCURVETO = kOp + 8, CLOSEPATH = kOp + 9,
  CALLSUBR = kOp + 10, RETURN = kOp + 11, HSBW = kOp + 13, ENDCHAR = kOp + 14, RMOVETO = kOp + 21,
  POP = kEscOp + 17, CALLOTHERSUBR = kEscOp + 16, SETCURRENTPOINT = kEscOp + 33,
};

// A glyph with x1 not above x0 has no outline, as .notdef. A code of -1 means none.
struct Glyph {
  const char* name;
  int code;
  int sb, width, x0, y0, x1, y1;  // outline box of the square
};

// The finishing test expects exactly four glyphs and kerns A with V, so changes here reach it.
inline const std::vector<Glyph>& glyphs() {
  static const std::vector<Glyph> g = {
      {".notdef", -1, 0, 500, 0, 0, 0, 0},
      {"A", 65, 50, 600, 50, 0, 550, 700},
      {"V", 86, 40, 640, 40, -10, 600, 710},
      {"o", 111, 30, 520, 30, 0, 490, 450},
  };
  return g;
}

// The position in the list is the Subr number, so entries cannot be reordered, and
// Font::in.subrs_count has to match their count.
inline std::string subrs_text() {
  const std::vector<std::vector<int>> s = {
      {3, 0, CALLOTHERSUBR, POP, POP, SETCURRENTPOINT, RETURN},
      {0, 1, CALLOTHERSUBR, RETURN},
      {0, 2, CALLOTHERSUBR, RETURN},
      {RETURN},
      {1, 3, CALLOTHERSUBR, POP, CALLSUBR, RETURN},
  };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::string cs = charstring(s[i]);
    out += "dup " + std::to_string(i) + " " + std::to_string(cs.size()) + " RD " + cs + " NP\n";
  }
  return out;
}

inline std::string charstrings_text() {
  std::string out;
  for (const auto& g : glyphs()) {
    std::vector<int> items = {g.sb, g.width, HSBW};
    if (g.x1 > g.x0) {
      items.insert(items.end(), {g.y0, 40, HSTEM, g.x0, 60, VSTEM, g.x0 - g.sb, g.y0, RMOVETO,
                                 g.x1 - g.x0, 0, RLINETO, 0, g.y1 - g.y0, RLINETO, g.x0 - g.x1, 0, RLINETO,
                                 CLOSEPATH});
    }
    items.push_back(ENDCHAR);
    const std::string cs = charstring(items);
    out += std::string("/") + g.name + " " + std::to_string(cs.size()) + " RD " + cs + " ND\n";
  }
  return out;
}

// A complete input with hints, stems and zones of a roman font.
struct Font {
  std::string subrs = subrs_text();
  std::string charstrings = charstrings_text();
  T1ProgramInput in;
  explicit Font(const std::string& path) {
    in.path = path;
    in.encoding = "/Encoding StandardEncoding def\n";
    in.align = {-12, 712, 0, 462, 0, 0, 0, 0, 50, -100, 450, 700, 0};
    in.unique_id = 5012345;
    in.bbox = {0, -10, 600, 710};
    in.font_name = "TestSquares";
    in.full_name = "Test Squares";
    in.family_name = "Test (Squares)";
    in.weight = "Medium";
    in.copyright = "Brenno 2026 \\ all rights";
    in.comments = {"first comment", "second comment"};
    in.snap_h = {40, 42, 38};
    in.snap_v = {60, 58};
    in.std_hw = 40;
    in.std_vw = 60;
    in.glyph_count = static_cast<int32_t>(glyphs().size());
    in.subrs_count = 5;
    in.subrs = subrs;
    in.charstrings = charstrings;
    in.now = 1798329600;  // 2026-12-27
  }
};

}  // namespace t1test
