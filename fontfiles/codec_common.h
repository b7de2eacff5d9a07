// Steps shared by the record codecs (ZK, RO, SB, BE, CN): the header slots
// they read, the scale divisor, the total length and the common decoding.
// Internal to fontfiles.
#pragma once

#include <cmath>
#include <cstdint>

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/rws_status.h"

namespace orl::rws::codec {

// The slots of a RwsCharHeader with its part length m (slot 2). m must
// leave the second part (slots m+2 .. m+13) inside the 17 slots.
struct Slots {
  float* h;
  int m;
  float& at(int k) const { return h[m + k]; }  // slot m + k
};
inline bool read_slots(float* header, Slots* s) {
  int m = ftn::trunc_i32(header[kSlotM]);
  if (m < 0 || m + 13 >= kCharHeaderSlots) return false;
  *s = {header, m};
  return true;
}

// The start of every encoding: the slots, the header's word count (slot
// m+2) and the point count (slot m+4), which must fit the caller's arrays.
// False, with status 17, when they do not.
inline bool encode_start(float* header, int point_cap, Slots* s, int* wc, int* n, int* status) {
  if (!read_slots(header, s)) {
    *status = kNoRoom;
    return false;
  }
  *wc = ftn::trunc_i32(s->at(2));
  *n = ftn::trunc_i32(s->at(4));
  if (*n < 0 || *n > point_cap) {
    *status = kNoRoom;
    return false;
  }
  return true;
}

// Scale divisor of the eight character values and the two extents.
inline int scale_divisor(const Slots& s) {
  double big = 32767.0;
  for (int k = 5; k <= 12; ++k) big = std::fmax(big, std::fabs(s.at(k)));
  big = std::fmax(big, static_cast<double>(s.at(10)) - s.at(9) + 1.0);
  big = std::fmax(big, static_cast<double>(s.at(12)) - s.at(11) + 1.0);
  return big > 32767.0 ? ftn::trunc_i32(big / 32767.0) + 1 : 1;
}

// Divides the eight character values by s; `round_always` false leaves them
// unrounded when s is 1 (the BE family keeps fractions then).
inline void scale_values(const Slots& s, int div, bool round_always) {
  for (int k = 5; k <= 12; ++k)
    if (round_always || div != 1) s.at(k) = static_cast<float>(ftn::nint(s.at(k) / static_cast<float>(div)));
  s.at(13) = static_cast<float>(div);
}

inline void put_block_word(std::int16_t* w, long n) {
  auto bw = ftn::to_block_word(n);
  w[0] = ftn::to_word(bw.block);
  w[1] = ftn::to_word(bw.word);
}
inline void put_total_length(const Slots& s, long t) {
  auto bw = ftn::to_block_word(t);
  s.h[0] = static_cast<float>(bw.block);
  s.h[1] = static_cast<float>(bw.word);
}
inline long word_length(const std::int16_t* w) { return ftn::from_block_word(w[0], w[1]); }

// Number of points a decoder may take from the directory and point area,
// checked against both and against the caller's capacities: the directory's
// length must be that of whole entries and its point counts must add up to
// the point area exactly, else the record is damaged (a record read in part
// would lose the points no entry counts). Returns a status (0, 3 damaged,
// 17 too small) and the count in *n.
inline int decoded_count(const std::int16_t* dir, int dir_cap, const std::int16_t* area, int area_cap,
                         int point_cap, long* n) {
  long dlen = word_length(dir);
  if (dlen < 2 || dlen > dir_cap || (dlen - 2) % 6 != 0) return kReadError;
  long count = 0;
  for (auto c : contours(dir)) count += c.last - c.first + 1;
  long plen = word_length(area);
  if (plen < 2 || plen > area_cap || 2 * count + 2 != plen) return count > point_cap ? kNoRoom : kReadError;
  if (count > point_cap) return kNoRoom;
  *n = count;
  return kOk;
}

// The common start of decoding: the divisor, the y minimum, and the eight
// values multiplied back.
struct DecodeBase {
  long s, ymin;
};
inline DecodeBase decode_start(const Slots& s) {
  DecodeBase b{ftn::trunc_i32(s.at(13)), ftn::trunc_i32(s.at(11))};
  for (int k = 5; k <= 12; ++k) s.at(k) = static_cast<float>(static_cast<double>(s.at(k)) * b.s);
  return b;
}

inline long absw(std::int16_t w) { return w < 0 ? -static_cast<long>(w) : w; }

}  // namespace orl::rws::codec
