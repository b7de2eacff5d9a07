// Contour order and outline services on character records (1-based point
// and contour numbers, single-precision coordinates, arguments by reference,
// point arrays addressed from point 1: element i is p[i - 1]).
//
//   reorder_contours(dir, codes, x, y, status)   brings the contours of a ZK
//       character into nesting order, each contour followed by the contours
//       that lie inside it, and rebuilds the directory from the points.
//       Status 0, or 1 for a character of more than 10000 points (nothing
//       changes). Every contour is kept exactly once: a contour that the
//       containment test places inside no contour of the level above goes
//       after the contours that were placed.
//   contour_inside_contour(fa, la, fb, lb, codes, x, y, flag)   flag 1 when
//       contour B (points fb..lb) lies inside contour A: more than half of up
//       to five sample points of B are not outside A. Contours sharing their
//       first or last point number are not inside each other.
//   sample_be_to_zk(dir, scale, be_codes, be_x, be_y, codes, x, y, capacity,
//       count, status)   appends the ZK points of every BE contour: each cubic
//       gives its start anchor (12 start, 13 corner above 10 degrees, 14 or
//       15 smooth) and its points at t = 1/3 and 2/3 (14); coordinates scaled.
//       The BE arrays are changed in place (degenerate control points are
//       repaired). Status 0, or 17 when the output is full (the points
//       appended before stay).
//   get_packed_delta(bytes, zero, word, negate, flag_pos, pos, value)   one
//       coordinate delta of a packed outline stream: 0 (no byte read) when
//       the flag byte has a zero-mask bit, else a little-endian signed 16-bit
//       value (word mask) or an unsigned byte after the read position, which
//       advances by 2 or 1; negated with a negate-mask bit.
//   sort_ulongs(values, count)   ascending, in place.
// The routines keep no state between calls.
#pragma once

#include <cstdint>

namespace orl::stems {

void reorder_contours(int16_t* dir, int16_t* codes, float* x, float* y, int32_t& status);
void contour_inside_contour(const int32_t& fa, const int32_t& la, const int32_t& fb, const int32_t& lb,
                            const int16_t* codes, const float* x, const float* y, int32_t& flag);
void sample_be_to_zk(const int16_t* dir, const float& scale, int16_t* be_codes, float* be_x, float* be_y,
                     int16_t* codes, float* x, float* y, const int32_t& capacity, int32_t& count, int32_t& status);
void get_packed_delta(const uint8_t* bytes, const uint8_t& zero_mask, const uint8_t& word_mask,
                      const uint8_t& negate_mask, const int32_t& flag_pos, int32_t& pos, int32_t& value);
void sort_ulongs(uint32_t* values, const int32_t& count);
int compare_ulongs(const void* a, const void* b);

}  // namespace orl::stems
