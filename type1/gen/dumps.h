// Inspection dumps of the generator's path: a packed hinted character
// stream (cmdsys/type1_hints/hint_stream.h) as a byte table, and a ZiChar with
// its contours, points and hint lists.
//
//   t1_debug_dump(stream, n);          // nothing: the dumps are switched off
//   std::string text;
//   t1_debug_dump(stream, n, &text);   // the table, into text
//
// The generator calls both on every glyph with no sink; they return at
// once while kT1DumpsEnabled is false (then they would print on the
// standard output).
#pragma once

#include <cstdint>
#include <string>

struct ZiChar;

namespace orl::type1 {

constexpr bool kT1DumpsEnabled = false;

void t1_debug_dump(const std::uint8_t* stream, std::int32_t n, std::string* sink = nullptr);
void t1_char_dump(const ZiChar& c, std::string* sink = nullptr);

// The three header lines of the byte table.
std::string t1_dump_table_header();
// The name of a zone reference: 252 / -4 descender, 253 / -3 x-height,
// 254 / -2 cap height, 255 / -1 baseline; "" for any other value.
std::string t1_zone_name(int reference);
// The name of a hint flag byte (0x40 curve extremum, vertical with 0x04,
// relative with 0x08; 0x20 serif start or end by 0x04; 0x10 vertical or
// horizontal peak by 0x04).
std::string t1_flag_name(int flag);
// "ABSHORIZLINE" .. "DIAGLGENCUR" for the hint kinds 1 to 26, "UNKNOWN "
// otherwise.
const char* t1_hint_kind_name(int kind);

}  // namespace orl::type1
