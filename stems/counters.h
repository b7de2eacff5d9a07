// Counter treatments and end links of the group analysis, on the StemLists of
// the current run (terms as in zone_series.h: members, parent, second
// reference) and the saved point set of the fitted coordinates.
//
//   stem_extreme_counters(o, saved, v, h, vc, hc, c0, c1, run_last, p)
//       for a group c0..c1 of at least 2 contours: the leftmost, rightmost,
//       lowest and highest points of its contours become one vertical and one
//       horizontal series around a central head (built in the group's last
//       run; earlier runs only lose their heads at those points). 0 or 1004.
//   stem_outer_counters(o, saved, h, hc, p, c0, c1, run_last)   the lowest
//       and highest point of every outer contour become a head and its
//       member, the head bound to one of the first four y zones (second
//       reference 65535 - kind). 0 or 1004.
//   stem_link_stem_ends(l, p, o, first, last, dir)   links the end points of
//       pairs of stems facing each other across a gap (point flag 0x2000000,
//       with 0x200000 for vertical lists; the point link of the first end
//       holds the other end) and marks the stems at those positions 0x2000;
//       dir 1 vertical, 0 horizontal. Skipped with option bits 0x40 or 0x1,
//       for lists of fewer than 4 entries, and when working memory is short.
// New entries start with no other flags than those named, no members and
// parent 0.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_extreme_counters(StemOutline& o, StemPointSet& saved, StemList& v, StemList& h, StemList& vc,
                              StemList& hc, int32_t c0, int32_t c1, int32_t run_last, const StemParams& p);
int16_t stem_outer_counters(StemOutline& o, StemPointSet& saved, StemList& h, StemList& hc, const StemParams& p,
                            int32_t c0, int32_t c1, int32_t run_last);
void stem_link_stem_ends(StemList& l, const StemParams& p, StemOutline& o, int32_t first, int32_t last, int16_t dir);

}  // namespace orl::stems
