// Zone entries, zone binding and stem series of the group analysis, on the
// finished StemLists of a run. In the terms of these passes an entry's
// partners are its members, its master its parent (an entry index, or a zone
// reference 65535 - j for y zone j) and its match field its second
// reference. Entry flags: 0x01/0x02 first/second edge of a vertical stem,
// 0x08/0x04 of a horizontal stem, 0x10 member, 0x20 group head, 0x40 has
// members, 0x100 removed, 0x200 carries a second reference, 0x400 zone entry,
// 0x800 kept out of series, 0x2000 candidate of a zone-mode series.
//
//   stem_add_zone_entries(l, p, points, first, last, ymin, ymax)   adds an
//       entry (flag 0x400, position the zone value, fitted the grid value)
//       for every y zone the run touches (an extremum point or the run's
//       lowest or highest y within the zone reach) and no stem of the list
//       already lies on (closer than the y grid step); in position order.
//       0 or 1004.
//   stem_insert_zone_entry(l, a, zone, p)   inserts that entry at index a;
//       member and parent indexes at or above a follow; 0 or 1004 (the list
//       is then unchanged).
//   stem_bind_zones(l, p)   heads on a zone grid value (zone 1 and up) get
//       the second reference 65535; with non-negative job flags a member
//       whose parent lies on a zone takes the zone as parent.
//   stem_regular_series(l, p, o, mode)   mode 1 vertical, 0 horizontal, -1
//       and -2 the zone modes: a series of at least 4 stems becomes one group
//       around its middle entry (the entry at height 0 in modes 0 and -2),
//       each member hanging on its neighbour towards the head; modes 1 and 0
//       also give the stems of the series one width scale. A failure to get
//       memory ends the pass silently.
//   stem_bind_series_zones(l, p, o)   heads and members on a zone grid value
//       are bound to the zone.
//   stem_merge_groups(h, v, hc, vc)   a head that is itself a member hands
//       itself and its members to its parent; member lists lose the head
//       itself and repeats. 0 or 1004.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

// Entry flags in the terms of the group analysis.
namespace gf {
constexpr int16_t kFirstV = 0x01, kSecondV = 0x02, kSecondH = 0x04, kFirstH = 0x08;
constexpr int16_t kMember = ef::kLinked, kHead = ef::kMaster, kHasMembers = ef::kHasPartners;
constexpr int16_t kRemoved = ef::kDeleted, kSecondRef = ef::kSecondReference, kZoneEntry = ef::kUnpaired;
constexpr int16_t kNoSeries = ef::kSerifEdge, kPlainHead = ef::kMatched, kSeriesCandidate = ef::kWeakPair;
}  // namespace gf

int16_t stem_add_zone_entries(StemList& l, const StemParams& p, const StemPointSet& points, int32_t first,
                              int32_t last, double ymin, double ymax);
int16_t stem_insert_zone_entry(StemList& l, int32_t a, int32_t zone, const StemParams& p);
void stem_bind_zones(StemList& l, const StemParams& p);
void stem_regular_series(StemList& l, const StemParams& p, const StemOutline& o, int16_t mode);
void stem_bind_series_zones(StemList& l, const StemParams& p, const StemOutline& o);
int16_t stem_merge_groups(StemList& h, StemList& v, StemList& hc, StemList& vc);

}  // namespace orl::stems
