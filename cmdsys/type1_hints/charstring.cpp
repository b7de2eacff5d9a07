/*
 * Writes numbers, stem hints and hint-replacement calls as encrypted bytes at a write pointer the
 * caller owns. Each byte goes through put, which encrypts it with the shared g_key, so the order
 * of the calls is part of the result and a start routine has to set the key first. The stem
 * routines build on cs_put_scaled, which in turn builds on cs_put_number.
 */
#include "cmdsys/type1_hints/charstring.h"

#include <algorithm>

namespace orl::type1 {

namespace {

std::uint16_t g_key = kCharstringKey;  // see the header: one key for the process

void put(std::uint8_t b, std::uint8_t*& p) { *p++ = cs_encrypt_byte(b); }

// Tests for three evenly spaced stems whose outer widths match. Edges 100, 290, 500 with widths
// 40, 60, 40 have centres 120, 320, 520 and pass; moving the middle edge to 300 gives steps of 210
// and 190 and fails.
bool stem3(const CsStemList& s) {
  if (s.count() != 3 || s.width[0] != s.width[2]) return false;
  float c[3];
  for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(s.edge[i]) + static_cast<float>(s.width[i]) * 0.5f;
  return c[2] - c[1] == c[1] - c[0];
}

void put_stems(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor, std::uint8_t op) {
  for (std::size_t i = 0; i < s.count(); ++i) {
    cs_put_scaled(s.edge[i], p, divisor);
    cs_put_scaled(s.width[i], p, divisor);
    put(op, p);
  }
}

void put_group(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor, std::uint8_t op, std::uint8_t op3) {
  if (!stem3(s)) {
    put_stems(s, p, divisor, op);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    cs_put_scaled(s.edge[i], p, divisor);
    cs_put_scaled(s.width[i], p, divisor);
  }
  put(kCsEscape, p);
  put(op3, p);
}

}  // namespace

std::uint8_t cs_encrypt_byte(std::uint8_t plain) {
  return type1cipher::encrypt_byte(plain, g_key);
}

void cs_start_charstring() { g_key = kCharstringKey; }
void cs_start_eexec() { g_key = kEexecKey; }

void cs_put_number(std::int16_t v, std::uint8_t*& p) {
  const int x = v;
  // The two-byte forms reach 1131: 1131 - 108 = 1023 gives lead byte 3 + 247 = 250, while 1132
  // would give 251, the first lead byte of the negative range. Values further out take 255 and
  // four bytes, high byte first.
  if (x >= 1132 || x <= -1132) {
    const std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int32_t>(x));
    put(255, p);
    put(static_cast<std::uint8_t>(u >> 24), p);
    put(static_cast<std::uint8_t>(u >> 16), p);
    put(static_cast<std::uint8_t>(u >> 8), p);
    put(static_cast<std::uint8_t>(u), p);
  } else if (x >= -107 && x <= 107) {
    put(static_cast<std::uint8_t>(x + 139), p);
  } else if (x > 0) {
    // 500 becomes 392, stored as 248 and 136; -500 takes 252 and 136.
    put(static_cast<std::uint8_t>(((x - 108) >> 8) + 247), p);
    put(static_cast<std::uint8_t>((x - 108) & 255), p);
  } else {
    put(static_cast<std::uint8_t>(((-x - 108) >> 8) + 251), p);
    put(static_cast<std::uint8_t>((-x - 108) & 255), p);
  }
}

void cs_put_scaled(std::int16_t v, std::uint8_t*& p, std::int16_t divisor) {
  if (divisor <= 1) {
    cs_put_number(v, p);
  } else if (v % divisor == 0) {
    // With divisor 10, 30 is written as 3, while 25 becomes 25 10 div, so that no fraction is
    // lost.
    cs_put_number(static_cast<std::int16_t>(v / divisor), p);
  } else {
    cs_put_number(v, p);
    cs_put_number(divisor, p);
    put(kCsEscape, p);
    put(kCsDiv, p);
  }
}

void cs_put_hstems(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor) { put_stems(s, p, divisor, kCsHstem); }
void cs_put_vstems(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor) { put_stems(s, p, divisor, kCsVstem); }
void cs_put_hstem_group(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor) {
  put_group(s, p, divisor, kCsHstem, kCsHstem3);
}
void cs_put_vstem_group(const CsStemList& s, std::uint8_t*& p, std::int16_t divisor) {
  put_group(s, p, divisor, kCsVstem, kCsVstem3);
}

void cs_hint_replacement(const HintPoint* first, const HintPoint* current, std::vector<HintSetPair>& sets,
                         std::int16_t& index, std::int16_t& cur_h, std::int16_t& cur_v, std::int32_t count,
                         std::uint8_t*& p) {
  if (index < 0) index = 0;
  const HintPoint* end = first + std::max<std::int32_t>(count, 0);
  auto pair = [&]() -> HintSetPair& {
    if (sets.size() <= static_cast<std::size_t>(index)) sets.resize(static_cast<std::size_t>(index) + 1);
    return sets[index];
  };
  // The set number of the pair before this one; for the first two indexes it is 1, whatever is
  // stored.
  auto previous = [&](bool horizontal) -> std::int16_t {
    if (index <= 1) return 1;
    return horizontal ? sets[index - 1].h : sets[index - 1].v;
  };
  bool changed = false;
  if (current->hset != 0 && current->hset != cur_h) {
    cur_h = current->hset;
    HintSetPair& sp = pair();
    sp.h = cur_h;
    sp.v = previous(false);
    // The search begins at the current record, so a vertical set that starts together with the
    // horizontal one lands in the same pair. Storing it in cur_v also keeps that later record from
    // triggering a second replacement.
    for (const HintPoint* r = current; r < end; ++r) {
      if (r->vset != 0) {
        cur_v = r->vset;
        sp.v = cur_v;
        break;
      }
    }
    changed = true;
  } else if (current->vset != 0 && current->vset != cur_v) {
    cur_v = current->vset;
    HintSetPair& sp = pair();
    sp.v = cur_v;
    sp.h = previous(true);
    for (const HintPoint* r = current; r < end; ++r) {
      if (r->hset != 0) {
        cur_h = r->hset;
        sp.h = cur_h;
        break;
      }
    }
    changed = true;
  }
  if (!changed) return;
  cs_put_number(4, p);
  put(kCsCallsubr, p);
  ++index;
}

}  // namespace orl::type1
