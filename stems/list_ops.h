// Stem list operations and zone lookups shared by the stem passes.
//
// Statuses: 0 success, 1004 no memory, 1007 no result where stated. A failed
// growth leaves every list as it was (count and capacity consistent).
//
//   line_list_make_range(l, lo, hi)   capacity 2, count 2, first values lo and
//       hi, second and third values 0; 1004 (arrays obtained stay for release).
//   stem_entry_copy(dst, src)   all fields and the partner list; dst's partner
//       array is made or enlarged as needed; 1004.
//   stem_entry_swap(a, b)       exchanges two entries with their partner lists.
//   value_list_push(l, v, idx)  appends; both arrays grow by 50 when full; 1004.
//   stem_list_sort(l)           ascending by position; equal positions end in
//       the reverse of their previous order.
//   stem_list_grow(l)           when capacity < count: 30 more entries, each
//       with a zeroed partner array of 5; 1004 (capacity unchanged).
//   stem_list_append(l, e)     appends an entry with e's fields and no
//       partners (the list grows by 30 when full); 1004 with the list as it was.
//   stem_list_insert(l, e, caller_index, at)   inserts a copy of e in position
//       order (after entries of equal position); stored indexes at or above the
//       insertion index (and the caller's index) are raised by one; the new
//       entry keeps only its side flags and gets 0x800; 1004 with nothing
//       changed.
//   stem_add_partner(e, m, l)   appends entry e to m's partners; 1004.
//   stem_remove_partner(e, l)   removes e from its master's partners (master
//       loses 0x40 and 0x80 when none are left); e gets 0x100.
//   stem_link_partner(points, l, m, e, k, s, mark)   e placed k steps of s from
//       m's fitted position and linked to m; with mark e's first point links to
//       m's first point; 1004.
//   stem_merge_partners(a, b, l)   hands a's partners to b; 1004.
//   extent_union(a, b, out), extent_intersect(a, b, lo, hi) (1007 when apart),
//   extent_overlap_class(a, b, params) (2 apart, 1 slight overlap, 0 overlap;
//       orders both extents in place).
//   segment_direction(x1, y1, x2, y2, len, ux, uy)   differences rounded to
//       single precision; below length 0.1 the length is 0 and u = (1, 0).
//   zone_lookup(v, zones, tol, mask)   nearest zone within tol whose flags meet
//       mask (the later zone on a tie); -1 when none.
//   zone_within(z, v, zones, tol)      1 when |v - value(z)| <= tol.
//   zone_find_near(e, params)  first y zone with flag 1 or 2 within one y grid
//       step of e's position; -1 when none.
//   grid_steps(v, step)        whole steps nearest to v / step, halves away.
//   zone_of_point(points, k, zones)   the zone a point is tied to: only for a
//       point flagged 0x100000 whose link is a reference 0xFFFF - z to a zone
//       of the table; -1 otherwise (a link to a point is never a zone).
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t line_list_make_range(StemLineList& l, double lo, double hi);
int16_t stem_entry_copy(StemEntry& dst, const StemEntry& src);
int16_t stem_entry_swap(StemEntry& a, StemEntry& b);
int16_t value_list_push(StemValueList& l, double v, int32_t idx);
int16_t stem_list_sort(StemList& l);
int16_t stem_list_grow(StemList& l);
int16_t stem_list_append(StemList& l, const StemEntry& e);
int16_t stem_list_insert(StemList& l, const StemEntry& e, int32_t& caller_index, int32_t& at);
int16_t stem_add_partner(int32_t e, int32_t m, StemList& l);
void stem_remove_partner(int32_t e, StemList& l);
int16_t stem_link_partner(StemPointSet& points, StemList& l, int32_t m, int32_t e, int32_t k, double s,
                          int16_t mark);
int16_t stem_merge_partners(int32_t a, int32_t b, StemList& l);
void extent_union(const StemExtent& a, const StemExtent& b, StemExtent& out);
int16_t extent_intersect(const StemExtent& a, const StemExtent& b, double& lo, double& hi);
int16_t extent_overlap_class(StemExtent& a, StemExtent& b, const StemParams& params);
void segment_direction(double x1, double y1, double x2, double y2, double& len, double& ux, double& uy);
int16_t zone_lookup(double v, const StemZoneTable& zones, double tol, int16_t mask);
int16_t zone_within(int32_t z, double v, const StemZoneTable& zones, double tol);
int16_t zone_find_near(const StemEntry& e, const StemParams& params);
int32_t grid_steps(double v, double step);
int32_t zone_of_point(const StemPointSet& points, int32_t k, const StemZoneTable& zones);

}  // namespace orl::stems
