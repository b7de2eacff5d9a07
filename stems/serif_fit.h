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

#include "stems/point_routines.h"
#include "stems/stem_records.h"

namespace orl::stems {

// Walks the serif marks of the contours c0..c1 as the serif passes see them:
// the points first + 1 to last of each contour (first to last - 1 when the
// last point is a serif start and the point after the first an excluded
// corner). on_serif(first, last, start, end) is called for each start and end
// pair; pending marks carry over from one contour to the next; after_contour
// (first, last) follows each contour. 2011 when two starts or two ends follow
// each other; a non-zero status of on_serif ends the walk with it.
template <class OnSerif, class AfterContour>
int16_t for_each_serif(const StemOutline& o, int32_t c0, int32_t c1, OnSerif on_serif, AfterContour after_contour) {
  const StemPointSet& p = o.points;
  int32_t S = -1, E = -1;
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last - first < 2) continue;
    int32_t from = first + 1, to = last;
    if ((p.flags[last] & pf::kSerifStart) && (p.flags[first + 1] & pf::kExcluded)) {
      from = first;
      to = last - 1;
    }
    for (int32_t k = from; k <= to; ++k) {
      if (p.flags[k] & pf::kSerifStart) {
        if (S >= 0) return kStemSerifMarks;
        S = k;
      }
      if (p.flags[k] & pf::kSerifEnd) {
        if (E >= 0) return kStemSerifMarks;
        E = k;
      }
      if (S < 0 || E < 0) continue;
      if (int16_t st = on_serif(first, last, S, E); st != kStemOk) return st;
      S = E = -1;
    }
    after_contour(first, last);
  }
  return kStemOk;
}

int16_t stem_collect_serifs(StemOutline& o, const StemParams& p, StemValueList& values, const StemLineList& ref);
int16_t serif_fit_length(StemOutline& o, int32_t first, int32_t last, const StemParams& p, int32_t d,
                         const StemLineList& ref, int32_t end, int32_t start, double extent,
                         StemValueList& values);
void serif_shift_end(StemPointSet& points, int32_t first, int32_t last, int32_t end, int32_t moved, int32_t d,
                     double delta, int32_t start);

}  // namespace orl::stems
