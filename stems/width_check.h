// The stem and serif width check of the contour checker.
//
// check_stem_serif_widths(be, n, codes, x, y, dir_bytes, dir, em, guides,
// params) checks one character: it converts the points to 15000 units per em
// (scale 15000 / em, 1 when em <= 0; BE points are first labelled as ZK
// points through the contour directory `dir`, which is read only for BE
// input), puts the contours into nesting order (filled contours inside holes
// before their outer contour, holes after it) and clockwise orientation, runs
// the stem recognition (mode 1, or -1 when a serif check is on), and reports
// through params.message at level 0, in the font's units:
//   stem direction 0: every horizontal stem, "matching horizontal stem at
//       y = %.2f" when its width is within 0.005 of the required width, else
//       "horizontal stem of width = %.2f at y = %.2f";
//   stem direction 1: the vertical stems alike ("... at x = %.2f");
//   other directions: no stem lines;
//   serif checks on: one line per serif, placed "at baseline", "at cap
//       height", "at x-height", "at descender" (the first guide its y equals
//       exactly) or "at y = %.2f", as "matching serif %s, x = %.2f" or with
//       its width and/or length (exact comparison).
// Stems of equal position and width are reported once. A null callback
// reports nothing. `n` counts the points of codes, x, y; `dir_bytes` is not
// used. Always returns 0.
//
// When the work arrays cannot be had the line "not enough memory to check
// stem width" is reported; a character of more than 1000 contours is skipped
// with "too many contours to check stem width". All work arrays are sized
// from the character.
//
// Contour order (order_contours_by_nesting): for more than 100 contours the
// contours keep the order in which they arrived.
#pragma once

#include <cstdint>
#include <vector>

// The message callback of the suite: a level and a NUL-terminated text.
typedef void (*MsgProcedure)(int level, const char* text);

namespace orl::stems {

struct StemCheckParams {
  int32_t guide_count;        // values in the guide array (4: baseline, cap height, x-height, descender)
  int32_t stem_direction;     // 0 horizontal stems, 1 vertical stems, other: none
  float stem_width;           // required stem width, font units
  int32_t serif_width_check;  // >= 0: serif widths are checked
  float serif_width;
  int32_t serif_length_check;  // >= 0: serif lengths are checked
  float serif_length;
  MsgProcedure message;  // null: nothing is reported
};

int32_t check_stem_serif_widths(int32_t be, int32_t n, const int16_t* codes, const float* x, const float* y,
                                int32_t dir_bytes, const int16_t* dir, float em, const float* guides,
                                StemCheckParams params);

// Nesting order of n contours with 1-based starts b[0..n-1] among `total`
// points: order receives the 1-based contour numbers. Status 0; 1 more than
// 100 contours (order left as arrived); 2, 3 contours left unplaced or an
// order of the wrong length (completed in arrival order); 4 the order
// differs from the arrival order.
int order_contours_by_nesting(const std::vector<int>& b, int total, const float* x, const float* y,
                              std::vector<int>& order);

}  // namespace orl::stems
