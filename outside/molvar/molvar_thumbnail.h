// Thumbnails of BE characters: a character's outline as a small grey
// bitmap with a palette of 16 colours, for the font administration window.
//
//   adrtab = block;                 // a work table of kThumbWorkBytes bytes
//   float level = 0.f;
//   inifg_(&level);                 // clears it
//   specbezk_(hdr, con, &conBytes, &factor, kinds, x, y,
//             outKinds, outX, outY, &cap, &status);   // curves to lines
//   OutlineToGreyBitmap(hdr, con, &n, outKinds, outX, outY, &cap, &w, &h,
//                       grey, &greyBytes, red, green, blue, &base, &status);
//
// Coordinates are those of the caller's box of kThumbBoxUnits units a side:
// x from the box's left edge, y from its bottom edge; the bitmap of w x h
// pixels covers the box, so a pixel is kThumbBoxUnits / w units wide. The
// character header block is the 400-byte block of Plindo_CopyCharHeader
// (16-bit words, word 7 the point count); the contour header block is that
// of Plindo_CopyContourHeader (two words of directory length, then six
// words a contour, word 5 of an entry its point count).
//
// Point codes: 12 contour start, 13 anchor, 14 Bezier control, 15 smooth
// anchor; a cubic section is an anchor, two controls and an anchor. Each
// contour is closed (its last point joins its first).
#pragma once

#include <cstdint>

#include "outside/molvar/molvar.h"

constexpr int kThumbWorkBytes = 262144;  // the work table adrtab points to
constexpr float kThumbBoxUnits = 12000.0f;
constexpr int kThumbLevels = 16;         // grey levels, palette entries used

extern "C" {

// The work table of the renderer (coverage accumulation). Null, or smaller
// than kThumbWorkBytes, makes OutlineToGreyBitmap refuse (status 1).
MOLVAR_API extern void* adrtab;

// Clears the work table; *level is the coverage the background starts
// with (0 for a white background; clamped to 0..1).
MOLVAR_API void inifg_(const float* level);

// Turns every cubic section into straight lines (the curve's error below a
// sixteenth of a pixel of a 28-pixel box), each coordinate times *factor.
// Output: codes 12 (contour start) and 13, the point count in header word
// 7, each contour's new count in word 5 of its entry. Status 0; 17 when the
// result passes *capacity points (nothing of the header blocks changed);
// 3 when the blocks do not describe the points (contour counts beyond the
// point count, a size that holds no whole entries, a count of 0 to 30000
// broken, or coordinates that are not finite).
MOLVAR_API void specbezk_(std::uint16_t* charHeader, std::uint16_t* contourHeader, const int* contourBytes,
                          const float* factor, const std::int16_t* kinds, const float* x, const float* y,
                          std::int16_t* outKinds, float* outX, float* outY, const int* capacity, int* status);

// Renders the straight-line outline (as specbezk_ leaves it) under the
// non-zero rule into *width x *height bytes, row by row from the top, one
// palette index a pixel: 0 no ink .. 15 full ink, by the area each pixel
// covers. red, green and blue receive the 16 palette colours (white to
// black in equal steps). *baseline is the box's baseline in quarter pixels
// above the bottom edge (the points already stand on it; it is checked to
// lie in the box, nothing else). Status 0; 1 no work table; 2 a size
// outside 1..128 or an output block smaller than width x height; 3 points
// the blocks do not describe (as specbezk_).
MOLVAR_API void OutlineToGreyBitmap(const std::uint16_t* charHeader, const std::uint16_t* contourHeader,
                                    const int* pointCount, const std::int16_t* kinds, const float* x, const float* y,
                                    const int* capacity, const int* width, const int* height, std::uint8_t* grey,
                                    const int* greyBytes, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue,
                                    const int* baseline, int* status);
}
