// Type 1 stem hints of one character: collect_stem_hints turns the
// character's HintPoint records and its two StemRefList into sorted
// horizontal and vertical stem lists (edge, width), adds the ghost stems of
// the alignment zones and a full-width vertical stem where none was found,
// and numbers every point with the stem it lies on.
//
//   GlyphBox box{0, n, advance, lsb, extent, ymin, ymax};
//   HintZones zones{z1, z2, zl, 1000};
//   std::array<int16_t, 13> align{};            // [0] overshoot depth, [12] baseline
//   StemHintList h, v;
//   collect_stem_hints(pts, box, zones, 0, href, vref, align.data(), h, v, 1);
//   // pts[i].hstem / .vstem: 1-based positions in h and v, 0 none
//
// Heights of the zone codes: 0xFFFE/254 upper zone 1, 0xFFFD/253 upper
// zone 2, 0xFFFF/255 baseline, 0xFFFC/252 lower zone. Ghost stems are
// (units / 1000) * 20 wide (integer division first). The lists grow as
// needed; the stem count of a direction is the highest number on the points.
//
// Order of the lists: by edge, equal edges by width ascending for edges >= 0
// and descending for negative edges (the key edge * 100000 +- width).
#pragma once

#include <cstdint>
#include <vector>

#include "cmdsys/type1_hints/hint_stream.h"

namespace orl::type1 {

struct StemHint {
  std::int16_t edge, width;
  bool operator==(const StemHint&) const = default;
};
struct StemHintList {
  std::vector<StemHint> stems;
  std::size_t count() const { return stems.size(); }
};

// Seven values of the character: (not read), point count n, advance,
// left side bearing, horizontal extent E, y min, y max.
struct GlyphBox {
  std::int16_t unused, n, advance, lsb, extent, ymin, ymax;
};

// Upper zone 1 (FOGL line 0), upper zone 2 (line 1), lower zone (line 3),
// units per em.
struct HintZones {
  std::int16_t z1, z2, zl, units;
};

// Sort key of a stem and its order.
std::int64_t stem_key(StemHint s);
int compare_stem_key(std::int64_t a, std::int64_t b);  // -1, 0, 1

// `align` holds the 13 alignment values ([0] overshoot depth D, 0 or
// negative; [12] the baseline B). Ghost stems only when no_ghosts is 0;
// the partner-point passes when use_refs is non-zero (and in a direction
// that has no stem yet). The first box.n records are read and numbered.
// Returns 0.
int collect_stem_hints(HintPoint* points, const GlyphBox& box, const HintZones& zones, std::int16_t no_ghosts,
                       const StemRefList& href, const StemRefList& vref, const std::int16_t* align,
                       StemHintList& hout, StemHintList& vout, std::int16_t use_refs);

// A direction in which no record carries a stem number (after the stems
// are collected and any unused ones dropped) is held by the character's
// extent: its height from box.ymin to box.ymax, its width from 0 to
// box.extent (x measured from the left side bearing), added to the sorted
// list where it is not there and given to every record (not a control
// point) at its two edges. Nothing is added when no record lies on both
// edges or the extent is empty. A character whose horizontal stems are
// only ghosts (`ghost` units wide; 0: none are) that do not hold both its
// lowest and its highest point is held by its height instead.
void hold_extents(HintPoint* points, const GlyphBox& box, int ghost, StemHintList& hout, StemHintList& vout);

}  // namespace orl::type1
