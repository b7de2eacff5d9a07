// The visible outline of a polygon, for the hidden-line removal library.
//
//   lghl_(mode, unused, kind, codes, x, y, w1, w2, w3, block, status)
//
// All arguments by reference. codes/x/y hold block[7] points (1-based
// contours, each starting with code 12 and ending on a copy of its start;
// 13 corners, 14 points on a curve, 15 tangent points). On return they hold
// the outline that the polygon fills under the non-zero rule, as fonts are
// rendered: closed contours, the first point coded 12, the last repeating
// it with code 13. A vertex that was an input vertex keeps its exact
// coordinates and code (an anchor code wins where input vertices
// coincide); vertices made at cuts get 13. Each contour starts at an input
// anchor (the start of its source contour when that survives), never inside
// a run of curve points. Collinear vertices stay, the outline is strictly
// simple, pieces without area are dropped; outer contours run clockwise,
// holes counter-clockwise. block[7] receives the number of points.
// The first three arguments, the work arrays and the other block values
// are not used.
//
// Status: 0; 17 when the outline would pass 30000 points (arrays
// unchanged); 1 when the input is unusable (count out of 0..30000,
// coordinates not finite or beyond 1e9) or the union fails.
#pragma once

#include <cstdint>

#include "outside/molvar/molvar.h"

extern "C" {
MOLVAR_API void lghl_(const int* mode, const int* unused, const int* kind, std::int16_t* codes, float* x, float* y,
                      float* w1, float* w2, float* w3, float* block, int* status);
// The same outline always through the union's sweep. lghl_ gives a polygon
// whose rings neither cross nor touch (each vertex its own place on the
// union's 1/64-unit grid) without the sweep; this one is what it is judged
// against.
MOLVAR_API void lghl_union_(const int* mode, const int* unused, const int* kind, std::int16_t* codes, float* x,
                            float* y, float* w1, float* w2, float* w3, float* block, int* status);
}
