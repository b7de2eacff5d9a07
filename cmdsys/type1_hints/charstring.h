// Bytes of Type 1 charstrings: the charstring number encoding, the stem
// hint operators, hint replacement, scaled values, every byte encrypted as
// it is stored (the charstring and eexec encryption of the Adobe Type 1
// Font Format: cipher = plain ^ (key >> 8), key = (cipher + key) * 52845 +
// 22719).
//
//   uint8_t buf[512], *p = buf;
//   cs_start_charstring();                        // key 4330
//   for (int i = 0; i < 4; ++i) *p++ = cs_encrypt_byte(0);  // leading bytes
//   cs_put_number(50, p);  cs_put_number(500, p);  ...
//
// The key is one process-wide value: a charstring comes out right only when
// it is written from cs_start_charstring to its last byte with no other
// encrypted output in between, so nothing else may be encrypted while a
// charstring is written (and no two threads write charstrings). Every
// routine stores at the caller's write pointer and advances it; the room
// is the caller's.
#pragma once

#include "fontfiles/type1_cipher.h"

#include <cstdint>
#include <span>
#include <vector>

#include "cmdsys/type1_hints/hint_stream.h"

namespace orl::type1 {

constexpr std::uint16_t kCharstringKey = type1cipher::kCharstringKey;
constexpr std::uint16_t kEexecKey = type1cipher::kEexecKey;

std::uint8_t cs_encrypt_byte(std::uint8_t plain);
void cs_start_charstring();
void cs_start_eexec();

// Operator bytes.
enum CsOp : std::uint8_t { kCsHstem = 1, kCsVstem = 3, kCsCallsubr = 10, kCsEscape = 12 };
constexpr std::uint8_t kCsDiv = 12, kCsVstem3 = 1, kCsHstem3 = 2;  // after the escape byte

void cs_put_number(std::int16_t v, std::uint8_t*& p);
// v / divisor: one number when the divisor is 1 (or not positive) or v is
// a multiple of it, else v, divisor, div.
void cs_put_scaled(std::int16_t v, std::uint8_t*& p, std::int16_t divisor);

// The stems of one hint set: edges and widths of equal length.
struct CsStemList {
  std::span<const std::int16_t> edge, width;
  std::size_t count() const { return std::min(edge.size(), width.size()); }
};
void cs_put_hstems(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor);
void cs_put_vstems(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor);
// hstem3 / vstem3 when the list holds three stems, the outer ones of equal
// width and the centres (single precision) equally spaced; otherwise the
// stems one by one.
void cs_put_hstem_group(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor);
void cs_put_vstem_group(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor);

// One hint replacement: the horizontal and vertical hint set numbers (from 1).
struct HintSetPair {
  std::int16_t h = 0, v = 0;
};
// When `current` starts a new horizontal or vertical hint set, records the
// pair (sets grows as needed, `index` is the next free pair) and writes
// "4 callsubr"; otherwise writes nothing. `count` records from `first`.
void cs_hint_replacement(const HintPoint* first, const HintPoint* current, std::vector<HintSetPair>& sets,
                         std::int16_t& index, std::int16_t& cur_h, std::int16_t& cur_v, std::int32_t count,
                         std::uint8_t*& p);

}  // namespace orl::type1
