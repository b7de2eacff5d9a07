// Preparation of a BE character for the ZB autohinting program: missing
// extremum points inserted, contours oriented by their nesting (outer
// contours -1, the contours inside them +1, and so on), x starting at 0 with
// the side bearings adjusted, and the cubic outline sampled into ZK-style
// points at the program's scale.
//
//   int32_t st = 0;
//   prepare_be_character(header, dir, param, scale, codes, x, y,
//                        out_codes, out_x, out_y, capacity, st);
//   if (st != 0) ... the message has been given; stop
//
// header: the BE record's float header (header[2] = m; m+4 point count,
// m+5 advance, m+6 lsb, m+7 extent, m+8 rsb, m+9..m+12 x min, x max,
// y min, y max). dir: its contour directory (orientation words rewritten
// for reversed contours; updated by the extremum insertion). codes, x, y
// and the output arrays hold `capacity` points. Extrema are inserted while
// the command system's `iex` value is 0 (Jastro's setbeextrema_, tolerance
// 3.0, one contour at a time).
//
// Status and messages (terminal and protocol, no question): 0 done; the
// extremum insertion's status with "!f105! correction not possible"; 17
// from the sampling with "!f156! no sufficient data buffer"; 19 with
// "!f181! conversion not possible" when the directory describes more points
// than the character has, or the sampling fails or gives a different number
// of points than the character has (the header then keeps its unscaled
// values; a trace line is written for every point). Trace
// lines of points that moved (point number, code, x, y, sampled code, x, y)
// go to the terminal. Returns 0.
#pragma once

#include <cstdint>

namespace orl::type1 {

int prepare_be_character(float* header, std::int16_t* dir, std::int32_t& param, float scale, std::int16_t* codes,
                         float* x, float* y, std::int16_t* out_codes, float* out_x, float* out_y,
                         std::int32_t capacity, std::int32_t& status);

}  // namespace orl::type1
