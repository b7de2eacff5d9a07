// The horizontal stems of a serif face's serif ends that the analysis and
// the other hint builders leave out: zi1 runs it last, for a font whose key
// character has serifs (a serif-foot height limit, StemParams::value_b).
//
//   hints_from_serif_ends(o, params, fogl, fort, ysm, lists)
//
// Three kinds of edge, each placed as a horizontal stem:
//
// - The other end of a slanted serif top or foot. A RELHORIZLINE entry that
//   moves one end of a straight edge running at most 1 in 5 (the wedge top
//   of an ascender, l, b, d, k) places only that end; the edge's other end,
//   when it lies more than 2/1000 em farther from or nearer to the entry's
//   reference and no y entry names it, gets a RELHORIZLINE entry from the
//   same reference (within the widest measured y stem), so the whole top
//   keeps its thickness over the serif's base.
// - The end of a serif's bracket. An x extremum hinted alone (VERTCURVEXTR)
//   that no y entry names, reached along its contour, y running one way all
//   along, from the edge of a horizontal stem (a point at the y of a point
//   named by an ABSHORIZLINE, RELLINEFOGL or RELHORIZLINE entry) within
//   the widest measured y stem: the notch where a diagonal stroke leaves a
//   foot or top serif (x). It gets a RELHORCURVE entry from the named point.
// - Two lone level edges facing across a stem width: a level line with ink
//   above and one with ink below it, higher and within the widest measured
//   y stem, not sharing any of their width, no farther apart across than a
//   quarter em, neither at a y that an entry names (a barb's foot facing a
//   bar serif's top, E). The lower is anchored (ABSHORIZLINE; RELLINEFOGL
//   on a height) and the upper placed from it (RELHORIZLINE).
//
// Widths are matched against ysm for the FORT index as the other builders
// do. Result 0, or the append status when a list cannot grow.
#pragma once

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/stem_records.h"

namespace orl::cmdsys {

int hints_from_serif_ends(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                          ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists);

}  // namespace orl::cmdsys
