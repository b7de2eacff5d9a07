// The outline-improvement passes the font imports run on every converted
// character (through impimp, import/impimp.h, and the entries imbe1xx_ of
// Jastro and imzk1xx_ of Molvar): they bring an outline to the suite's
// convention and change nothing else.
//
//   int n = count;
//   improve_imported_outline(Format::BE, &n, codes, x, y, capacity, dir, dir_capacity,
//                            3.0f, 1, 2, 0, nullptr);
//
// Arrays: codes 12..15, float x and y, `*count` points (codes[0] is point
// 1), the contour directory of fontfiles/char_record.h; the outline may hold
// at most `point_capacity` points afterwards.
//
// The modes of a pass:
//   mode 1 = 1  structure: an open contour whose gap is within `join_tol`
//               font units is closed by moving its last point onto its
//               first (a wider gap gets a straight closing section);
//               zero-length sections (BE) and coincident neighbours (ZK)
//               are merged.
//   mode 1 = 3, mode 2 = 2  contour order: every contour follows the
//               contour around it, otherwise keeping the order.
//   mode 1 = 3, mode 2 = 1  sense of rotation: outer contours clockwise
//               (y up, orientation word -1), the contours inside them
//               counter-clockwise (+1), and so on by nesting depth; a
//               contour turning the wrong way is reversed, its start kept.
//   mode 3 = 0  correct; any other value only reports.
// Other mode combinations do nothing. Afterwards the directory is rebuilt
// from the points (orientation and nesting words set).
//
// Findings go to `cb` (may be null), one a finding, as the contour checks
// word them. Result: 0; 2 the corrected outline would not fit the point
// capacity (the outline is left as it was); 3 an unexpected failure (left
// as it was); 4 a point whose coordinates are not finite numbers (left as
// it was).
#pragma once

#include <cstdint>

#include "outside/contourcheck/outline.h"
#include "outside/contourcheck/records.h"

namespace contourcheck {

int improve_imported_outline(Format f, int* count, std::int16_t* codes, float* x, float* y, int point_capacity,
                             std::int16_t* dir, int dir_capacity, float join_tol, int mode1, int mode2, int mode3,
                             MsgProcedure cb);

}  // namespace contourcheck
