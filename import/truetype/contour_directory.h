// The contour directory of an imported BE point list, built before the
// character is written (TrueType and Type 1 imports).
//
//   int n = point_count, st = 0, cap = 15700;
//   be_contour_directory(codes, x, y, &n, dir, &cap, &st);
//   // n may have fallen: contours that touch were joined
//
// Arrays are 1-based in the record layer's sense (codes[0] is point 1):
// codes 12..15, float x and y. A start point (12) at the position of the
// point before it is deleted and its contour joins the previous one; the
// count falls by one for each. The directory is that of
// fontfiles/char_record.h: length 2 + 6n, then per contour its data
// position, orientation (`contour_orientation`: +1/-1, 0 when it cannot
// tell), nesting count (`contour_nesting`), 0 and point count. The boxes
// the nesting reads are taken over each contour's second to last point in
// tenths of a unit (hundredths' scale beyond 32767).
//
// Status: 0; 17 when the capacity holds fewer contours than found (the
// directory is then incomplete). Points before the first start point
// belong to no contour; no start point gives the empty directory (0, 2).
#pragma once

#include <cstdint>

void be_contour_directory(std::int16_t* codes, float* x, float* y, int* count, std::int16_t* dir,
                          const int* capacity, int* status);

// The contour spans alone, for steps that only walk the contours
// (orl::rws::contours) and have the final directory built later: the same
// points, count, status, length word, data positions and point counts as
// be_contour_directory, with the orientation, nesting and spare words 0
// (no nesting or orientation is measured).
void be_contour_spans(std::int16_t* codes, float* x, float* y, int* count, std::int16_t* dir, const int* capacity,
                      int* status);

// Likewise for pack_contour_directory (fontfiles/char_record.h): contours
// from the code-12 starts, nothing joined, a lone point one contour; the
// same status (17 when `capacity` words hold fewer contours) and the same
// words a contour walk reads.
void start_contour_spans(const std::int16_t* codes, int count, std::int16_t* dir, int capacity, int* status);
