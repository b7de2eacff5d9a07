// Merging of coinciding stem edges, deletion of marked entries, and the
// proportional scaling of stem widths.
//
//   stem_merge_coinciding(o, l, p, step, dir)   cleans a sorted straight-edge
//       list: one representative of each set of edges at one position, edges
//       with coinciding fitted positions moved onto one line, partner lists of
//       masters that fall together merged, marked entries (0x100) deleted.
//       0 or 1004 (the list keeps its marks then).
//   stem_move_edge_points(o, e, v, dir)   the points of an edge onto v (a
//       contour's first and closing point move together); e's position is
//       unchanged.
//   stem_list_delete_marked(l)   deletes every entry flagged 0x100: the
//       entries behind move down, stored master and partner indexes above it
//       fall by one; links to a deleted entry are dropped, so every stored
//       index stays valid.
//   stem_scale_widths(l)   in a list whose master field holds the truncated
//       position of the opposite edge, gives every stem the width scaled by
//       the factor beside stem_option_word (y setting, else x setting), centred,
//       carried along chains of shared edges; duplicates are deleted. 0.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_merge_coinciding(StemOutline& o, StemList& l, const StemParams& p, double step, int32_t dir);
void stem_move_edge_points(StemOutline& o, const StemEntry& e, double v, int16_t dir);
void stem_list_delete_marked(StemList& l);
int16_t stem_scale_widths(StemList& l);

}  // namespace orl::stems
