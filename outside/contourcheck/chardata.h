// Exchange of an outline with a ZKCharData: reading its point blocks and
// writing a corrected outline back into new blocks.
//
// Reading locks the kind, x, y and selection blocks (and the contour table
// for the contours' colour words) for the time of the copy. Writing
// allocates the new blocks through Haspin's GetMemory first and replaces the
// old ones only when every allocation succeeded, so a character is never
// left half written; it then updates the header: point count (word 7),
// extrema (words 12 to 15, rounded), black width (word 10), the contour
// directory length (words 17 and 18) and the stored record length (words 0
// and 1), and the contour table (data position, orientation, nesting level,
// colour word, point count per contour).
#pragma once

#include "fontfiles/zkchardata.h"
#include "outside/contourcheck/outline.h"

namespace contourcheck {

// The character's points as plain arrays; false when a block of a
// character with points cannot be locked (nothing is read then).
bool load_points(const ZKCharData& ch, PointArrays& out);
// Replaces the character's points by `a` (for format f). False, with the
// character unchanged, when memory runs out or the point count exceeds
// 65535.
bool store_points(ZKCharData& ch, Format f, const PointArrays& a);

// The character number of the header (unsigned 16-bit).
inline unsigned char_number(const ZKCharData& ch) { return ch.m_header[ZKCharData::kCharNumber]; }

}  // namespace contourcheck
