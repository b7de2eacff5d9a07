// Zone matching of flat segments and zone serifs.
//
// Every nearly flat segment (rising at most half its run) that lies at a
// bottom or top zone of the y zone table is followed away from the segment on
// both sides to recognise a serif: a foot along the zone that turns back, a
// bracket, and a vertical stem edge. A recognised serif gets its end point
// (at the zone) marked 0x1000 and tied to the zone (0x100000, link 0xFFFF -
// zone), its start point (the foot of the stem edge) marked 0x800 and linked to
// the end point, and the points between excluded (0x2000) from later corner and
// extremum evaluation; the two serif counts of StemLineCounts count them. With
// params flag 0x1 the serif's length (its height with flag 0x4000) is recorded
// in the value list, indexed by the character number.
//
// Uses of StemParams: value B (foot height limit), value C (zone tolerance),
// flag 0x100 (slab serifs without a curved bracket), flag 0x4000, the y zone
// table and the serif reference pair.
//
//   stem_match_zones(o, p, values, counts)   0, or 1004 from the value list.
//   stem_zone_contact(o, p, values, counts, s, zone, F, L, sigma, contour)
//       both searches from segment s (restored on return); status of the
//       appends.
//   stem_find_zone_serif(points, F, L, start, zone, p, d, w, pA, pB, counts, h,
//       contour_flags, sigma)   1 when a serif was recognised and marked.
//   stem_mark_zone_serif(pB, pA, points, F, L, counts, d)
//   stem_zone_link(link, zone)   link = 0xFFFF - zone.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_match_zones(StemOutline& o, const StemParams& p, StemValueList& values, StemLineCounts& counts);
int16_t stem_zone_contact(StemOutline& o, const StemParams& p, StemValueList& values, StemLineCounts& counts,
                          int32_t& s, int32_t zone, int32_t F, int32_t L, double sigma, int32_t contour);
int16_t stem_find_zone_serif(StemPointSet& points, int32_t F, int32_t L, int32_t start, int32_t zone,
                             const StemParams& p, int32_t d, double& w, int32_t& pA, int32_t& pB,
                             StemLineCounts& counts, double& h, int16_t contour_flags, double sigma);
void stem_mark_zone_serif(int32_t pB, int32_t pA, StemPointSet& points, int32_t F, int32_t L,
                          StemLineCounts& counts, int32_t d);
void stem_zone_link(int32_t& link, int32_t zone);

}  // namespace orl::stems
