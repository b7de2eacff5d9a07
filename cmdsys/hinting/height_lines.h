// Flat lines on the font's heights: the hint entries that tie a character's
// lone horizontal edges to the height they lie on.
//
// The stem analysis binds a horizontal edge to a height only when the edge
// belongs to a stem (a pair of edges, or a serif tied to its zone). A lone
// flat edge - the foot and the top of a sans-serif stem (H, I, N, n, i, u),
// a flat terminal at the x-height - then has no hint at all, and at small
// sizes the outline's interpolation moves it off the baseline and off the
// height rows. This step gives each height that a character touches with
// such an edge one RELLINEFOGL entry (a point of the edge and the height's
// FOGL index), which the generators turn into an edge of every point at
// that height.
//
//   hints_from_height_lines(o, params, fogl, lists)   after the other builders
//
// An edge qualifies as the analysis collects horizontal edges: both ends
// flagged as a horizontal line, level, longer than the job's least line
// length, no excluded corner unless a serif end, neither end an extremum. Its
// y must lie within half a unit of the grid-rounded value of a y zone with
// the top or bottom flag (the FOGL value): an outline scaled from another em
// has its heights a fraction of a unit off the whole number. A height is passed over when a point at that
// y is already named by a y-direction entry of the character (line, curve,
// peak, serif or counter entries), so no point gets two edges. Point numbers
// and the FOGL list are range-checked; result 0, or the append status when
// a list cannot grow.
#pragma once

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/stem_records.h"

namespace orl::cmdsys {

int hints_from_height_lines(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiHintBlock& lists);

}  // namespace orl::cmdsys
