// Resolution of shared stem edges by the recognition mode.
//
// Where stems share an edge the masters of a list form chains. By the mode of
// the recognition core this pass re-roots a master with a single partner onto
// a master at the same position, lets partners lying on another master's
// position take its fitted position, in modes -30 to -20 centres masters
// between their partners' offsets (the character's outermost edges held on
// their own rounded positions unless keep_extremes is set), and in mode -10
// re-centres overlapping stems of opposite orientation.
//
//   stem_resolve_shared_edges(keep_extremes, mode, points, l, g, lowest,
//       highest)   0 or the status of stem_link_partner. Nothing for an empty
//       list, mode 0 or a mode below -30.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

int16_t stem_resolve_shared_edges(int32_t keep_extremes, int16_t mode, StemPointSet& points, StemList& l, double g,
                                  double lowest, double highest);

}  // namespace orl::stems
