// The horizontal stems of a serif face's serif ends that the analysis and
// the other hint builders leave out; zi1 runs it after them.
//
//   hints_from_serif_ends(o, params, fogl, fort, ysm, lists)
//
// Two kinds of edge, each placed as a horizontal stem:
//
// - The thick end of a slanted serif top or foot. A RELHORIZLINE entry
//   that moves one end of a straight edge running at most 1 in 5 (the wedge
//   top of an ascender, a spur's slanted foot, d) places only that end; the
//   edge's other end, when it lies farther from the entry's reference (by
//   more than 2/1000 em, within the widest measured y stem) and no y entry
//   names it, gets a RELHORIZLINE entry from the same reference with the
//   same stem width (FORT index): the instructions round both ends alike,
//   so the edge stays level at small sizes and keeps its slant where the
//   measured distance leaves the width's cut-in. Left out: a thin end's
//   stem of no measured width, and a thick end that the instructions would
//   hold at least a pixel from the reference while the thin end may round
//   onto it (a moved point that is a left edge above its reference or a
//   right edge below it, LEFTSPOT / RIGHTSPOT), which would step the edge
//   by a pixel. A cupped foot's middle, nearer the reference, is no end.
// - Two lone level edges facing across a stem width: a level line with ink
//   above and one with ink below it, higher by a measured y stem width
//   (ysm), the nearest such, not sharing any of their width, no farther apart across than a
//   quarter em, neither at a y that an entry names (a barb's foot facing a
//   bar serif's top, E). The lower is anchored (ABSHORIZLINE; RELLINEFOGL
//   on a height) and the upper placed from it (RELHORIZLINE).
//
// The facing pair's width is matched against ysm for its FORT index as the
// other builders do. Result 0, or the append status when a list cannot
// grow.
#pragma once

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/stem_records.h"

namespace orl::cmdsys {

int hints_from_serif_ends(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                          ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists);

}  // namespace orl::cmdsys
