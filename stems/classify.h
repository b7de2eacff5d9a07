// Point classification: straight segments, curve extrema with the side on
// which the ink lies, and pointed corners. Results are StemPointFlags bits and
// counts in StemLineCounts (vertical, horizontal, diagonal lines, x and y
// extrema, curve runs, y and x peaks; the two serif counts stay as they are).
//
// A contour runs in its regular sense when it is a hole of negative
// orientation or a filled contour of positive orientation; its sign factor is
// +1 then and -1 otherwise.
//
//   stem_clear_line_counts(counts)          all ten counts 0.
//   stem_classify_lines(o, counts, p)       segments with no curve point at
//       either end: |dx| <= straight tolerance vertical (bit 1), else |dy| >
//       tolerance diagonal (4), else horizontal (2); bits on both ends.
//   stem_classify_curves(o, p, counts)      x extrema (8 min, 0x10 max) and y
//       extrema (0x20, 0x40) of curve points with their ink and convexity bits;
//       with params flag 0x800 a curve point beside a non-curve point is
//       skipped.
//   stem_check_corners(o, p, counts)        pointed corners between slanted
//       segments: 0x4000 (x peak) or 0x8000 (y peak, tied to a zone within
//       300 units).
//   corner_peak_kind(o, prev, corner, next, contour, counts, p)   1 when the
//       corner was marked, else 0.
//   corner_mark_peak(prev, corner, next, o, p, contour, kind)     marks it.
// After each contour the first point takes the flags of the closing point with
// the kind bits replaced by 0x80.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

void stem_clear_line_counts(StemLineCounts& counts);
void stem_classify_lines(StemOutline& o, StemLineCounts& counts, const StemParams& p);
void stem_classify_curves(StemOutline& o, const StemParams& p, StemLineCounts& counts);
void stem_check_corners(StemOutline& o, const StemParams& p, StemLineCounts& counts);
int16_t corner_peak_kind(StemOutline& o, int32_t prev, int32_t corner, int32_t next, int32_t contour,
                         StemLineCounts& counts, const StemParams& p);
void corner_mark_peak(int32_t prev, int32_t corner, int32_t next, StemOutline& o, const StemParams& p,
                      int32_t contour, uint32_t kind);

// +1 for a contour in its regular sense, -1 otherwise.
int contour_sign_factor(int16_t contour_flags);

}  // namespace orl::stems
