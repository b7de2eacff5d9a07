// Renumbering the points of a hinted character's 26 hint lists after its
// outline was rebuilt.
//
//   std::vector<std::uint32_t> table = ...;   // new point d continues source point table[d] & 0xFFFF
//   std::unique_ptr<ZiHintBlock> lists;
//   int st = remap_hint_lists(*ch.hints, lists, n, table.data());
//   // 0 all carried over, -1 some entries dropped, 17 no memory
//
// The kind of an entry is the position of its list (list i holds kind
// i + 1), whatever kind the list says. Point values are renumbered to the
// lowest new point that continues them; zone and stem indexes and values
// are copied. An entry with a point that no new point continues is dropped
// whole. Every non-empty source list gets an entry array of exactly its
// count (its capacity), so zi_hint_append can extend it; an empty one gets
// none.
#pragma once

#include <cstdint>
#include <memory>

#include "fontfiles/zi_char.h"

namespace orl::truetype {

int remap_hint_lists(const ZiHintBlock& source, std::unique_ptr<ZiHintBlock>& lists, int n,
                     const std::uint32_t* table);

// For tests: the allocation after `count` more succeed fails (negative: off).
void remap_fail_allocation_after(int count);

}  // namespace orl::truetype
