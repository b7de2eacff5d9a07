// Serif collection and serif length fitting.
//
// Serif starts (point flag 0x800) and ends (0x1000) are paired contour by
// contour; each serif's horizontal extent is turned into whole x grid steps
// through a reference list (width_in_grid_steps), its end is moved so that the
// outline has the fitted length, and with params flag 0x1000 the fitted
// length is recorded in the value list, indexed by the character number.
//
//   stem_collect_serifs(o, p, values, ref)   0; 2011 when two starts or two
//       ends follow each other without the other mark between them (pending
//       marks carry over from one contour to the next); or 1004 from the value
//       list. The outline keeps the moves made before a failure.
//   serif_fit_length(o, first, last, p, d, ref, end, start, extent, values)
//       fits one serif; 0 or 1004.
//   serif_shift_end(points, first, last, end, moved, d, delta, start)   moves
//       the points from the first non-curve point after `moved` to `end` by
//       delta (outwards when positive), keeping the contour closed.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_collect_serifs(StemOutline& o, const StemParams& p, StemValueList& values, const StemLineList& ref);
int16_t serif_fit_length(StemOutline& o, int32_t first, int32_t last, const StemParams& p, int32_t d,
                         const StemLineList& ref, int32_t end, int32_t start, double extent,
                         StemValueList& values);
void serif_shift_end(StemPointSet& points, int32_t first, int32_t last, int32_t end, int32_t moved, int32_t d,
                     double delta, int32_t start);

}  // namespace orl::stems
