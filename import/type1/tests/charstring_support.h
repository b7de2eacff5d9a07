// Charstrings written by hand for the interpreter and sampler tests: a tiny
// encoder of the Type 1 number and operator encoding, and a Type1Font held
// in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "import/type1/type1_charstring.h"

namespace orl::t1test {

// Encodes a program such as "0 250 hsbw 0 0 rmoveto endchar". "op:N" is the
// one-byte operator N, "esc:N" the escape 12 N.
inline std::vector<std::uint8_t> encode(const std::string& program) {
  // Operators by name. Those with two numbers are escapes: byte 12 followed by the second code.
  static const std::map<std::string, std::vector<int>> ops = {
      {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
      {"rrcurveto", {8}}, {"closepath", {9}}, {"callsubr", {10}}, {"return", {11}}, {"hsbw", {13}},
      {"endchar", {14}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"vhcurveto", {30}}, {"hvcurveto", {31}},
      {"dotsection", {12, 0}}, {"vstem3", {12, 1}}, {"hstem3", {12, 2}}, {"seac", {12, 6}}, {"sbw", {12, 7}},
      {"div", {12, 12}}, {"callothersubr", {12, 16}}, {"pop", {12, 17}}, {"setcurrentpoint", {12, 33}}};
  std::vector<std::uint8_t> out;
  std::istringstream in(program);
  std::string tok;
  while (in >> tok) {
    // Names are tried before numbers. A token that is no operator and has neither prefix goes to
    // strtol, so a word without digits would be encoded as the number 0.
    if (auto it = ops.find(tok); it != ops.end()) {
      for (int b : it->second) out.push_back(static_cast<std::uint8_t>(b));
    } else if (tok.rfind("op:", 0) == 0) {
      out.push_back(static_cast<std::uint8_t>(std::atoi(tok.c_str() + 3)));
    } else if (tok.rfind("esc:", 0) == 0) {
      out.push_back(12);
      out.push_back(static_cast<std::uint8_t>(std::atoi(tok.c_str() + 4)));
    } else {
      long v = std::strtol(tok.c_str(), nullptr, 10);
      if (v >= -107 && v <= 107) {
        // One byte for -107 to 107: 0 becomes 139 and 100 becomes 239.
        out.push_back(static_cast<std::uint8_t>(v + 139));
      } else if (v >= 108 && v <= 1131) {
        // Two bytes for 108 to 1131. For 250 the offset is 142, giving 247 142; for 1000 it is 892
        // = 3 * 256 + 124, giving 250 124.
        out.push_back(static_cast<std::uint8_t>((v - 108) / 256 + 247));
        out.push_back(static_cast<std::uint8_t>((v - 108) % 256));
      } else if (v <= -108 && v >= -1131) {
        // The mirror range works on the magnitude: -300 gives 251 192 and -1000 gives 254 124.
        out.push_back(static_cast<std::uint8_t>((-v - 108) / 256 + 251));
        out.push_back(static_cast<std::uint8_t>((-v - 108) % 256));
      } else {
        std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
        // Other values take the marker 255 and four bytes, high byte first: 30000 is 255 0 117 48
        // after the leading zero byte, five bytes in all.
        out.push_back(255);
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(u >> s));
      }
    }
  }
  return out;
}

// A Type1Font in memory: named glyphs and numbered subroutines.
struct MemoryFont {
  // The font's entries hold raw pointers into these vectors, so a stored charstring must not be
  // changed in length or removed while the font is in use.
  std::vector<std::vector<std::uint8_t>> bytes;  // owns every charstring
  Type1Font font;
  std::vector<ImportPoint> points = std::vector<ImportPoint>(kImportGlyphPoints);
  ImportOutline outline;

  MemoryFont() {
    // The font writes into this object's own points buffer; a copied MemoryFont would still have
    // its font pointing at the buffers of the original.
    font.points = points.data();
    font.point_capacity = kImportGlyphPoints;
    bytes.reserve(4096);
  }
  void subr(int number, const std::vector<std::uint8_t>& b) {
    bytes.push_back(b);
    font.subrs.push_back({bytes.back().data(), number, static_cast<std::int32_t>(bytes.back().size())});
  }
  void subr(int number, const std::string& program) { subr(number, encode(program)); }
  int glyph(const std::string& name, const std::vector<std::uint8_t>& b) {
    bytes.push_back(b);
    Type1CharString c{};
    c.data = bytes.back().data();
    // Longer names are cut to the size of the field, and the code below is looked up from the cut
    // name.
    std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
    c.length = static_cast<std::int32_t>(bytes.back().size());
    c.flag = 1;
    c.std_code = static_cast<std::int16_t>(standard_encoding_code(c.name));
    font.charstrings.push_back(c);
    // The count must follow the vector on every insertion.
    font.entry_count = static_cast<std::int16_t>(font.charstrings.size());
    // The index of the new glyph, which is what run() expects.
    return static_cast<int>(font.charstrings.size()) - 1;
  }
  int glyph(const std::string& name, const std::string& program) { return glyph(name, encode(program)); }
  // The conventional flex and hint-replacement subroutines 0..3.
  void standard_subrs() {
    // Three arguments go to othersubr 0, which ends a flex; the two pops fetch the end point that
    // setcurrentpoint takes.
    subr(0, "3 0 callothersubr pop pop setcurrentpoint return");
    subr(1, "0 1 callothersubr return");
    subr(2, "0 2 callothersubr return");
    subr(3, "return");
  }
  int run(int g) {
    // Resetting first lets one MemoryFont run several glyphs in turn without carrying over the
    // header of the last one.
    reset_import_char_header(outline);
    return run_type1_charstring(g, outline, font, 1);
  }
  std::vector<ImportPoint> glyph_points() const {
    // The buffer has a fixed size; only its first point_count entries belong to the glyph last
    // run.
    return {points.begin(), points.begin() + font.point_count};
  }
};

}  // namespace orl::t1test
