// Jastro: extremum insertion on one contour of a BE character in the point
// arrays of the autohinting programs (by reference, Fortran calling form).
//
//   int32_t n = count, cap = capacity, c = 1, param = 0, st = 0;  float tol = 3.0f;
//   setbeextrema_(&n, codes, x, y, &cap, &c, dir, &param, &tol, &st);
//
// Arrays: codes (12 start, 13 anchor, 14 control, 15 smooth anchor), x and
// y, `*cap` entries; `*n` points in use. `dir` is the contour directory
// (char_record.h): contour `*contour` (1-based) gets an anchor at every
// horizontal or vertical extreme of its cubic sections that passes both
// section ends by more than `*tol` units along its axis, its handles laid on
// the axis. The points after the contour move up, the contour's point count
// and the data positions of the later contours are updated, and `*n` grows.
// `*param` is handed through by the callers and not read.
//
// Status: 0 done (also when nothing was missing); 1 the contour number is
// not in the directory or the directory does not describe the points; 17
// the arrays are full (nothing changed); 3 an unexpected failure (nothing
// changed).
#pragma once

#include <cstdint>

#include "outside/jastro/jastro.h"

extern "C" {

JASTRO_API void setbeextrema_(std::int32_t* n, std::int16_t* codes, float* x, float* y, const std::int32_t* cap,
                              const std::int32_t* contour, std::int16_t* dir, const std::int32_t* param,
                              const float* tol, std::int32_t* status);
}
