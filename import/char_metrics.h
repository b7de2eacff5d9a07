// The character values an import stores: the record layer keeps each
// header value as a whole unit (cut toward zero), so an import rounds the
// scaled advance, side bearings and black width to the nearest unit first.
//
//   round_character_metrics(header);  // slots 8..11 of a RwsCharHeader
//
// The advance and the left side bearing are rounded, the black width too;
// the right side bearing is what remains of the advance, so the three
// still add up to it.
#pragma once

#include <cmath>

#include "fontfiles/char_record.h"

inline void round_character_metrics(float* header) {
  using namespace orl::rws;
  const float advance = std::round(header[kSlotAdvance]);
  const float lsb = std::round(header[kSlotLsb]);
  const float black = std::round(header[kSlotBlack]);
  header[kSlotAdvance] = advance;
  header[kSlotLsb] = lsb;
  header[kSlotBlack] = black;
  header[kSlotRsb] = advance - lsb - black;
}
