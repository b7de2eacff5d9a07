// Counter groups: chains of stems whose neighbours enclose clean white
// space (the arms of an E, the stems of an m), for the counter-control
// hints of a Type 1 charstring and the HORCOUNTER / VERTCOUNTER hints of a
// hinted character.
//
//   std::vector<int16_t> list(100);  int32_t len = 0;
//   find_counter_groups(pts, n, h, v, list.data(), list.size(), len);
//   CounterEntries e;  int32_t count = 0, groups = 0;
//   unpack_counter_groups(list.data(), len, count, groups, e, 100);
//   add_counter_hints(ch, count, groups, e);
//
// CounterGroupList (16-bit values): horizontal group count, the horizontal
// groups, vertical group count, the vertical groups. A group of stems
// s1..sk is e1, w1, then gj, wj for each later stem (gj the white space
// below it), the last pair stored as (gk + wk, -wk). At most two groups a
// direction; length 0 means no group at all. A group that does not fit
// the caller's capacity is left out whole.
//
// A stem takes part when both of its edges hold flat outline segments and
// one edge is covered for 50 units or more; horizontal stems of width 20
// (ghosts) never take part. A counter is clean when the facing edges overlap
// by 6 units or more with no outline point inside the white space.
#pragma once

#include <cstdint>
#include <vector>

#include "cmdsys/type1_hints/hint_stream.h"
#include "cmdsys/type1_hints/stem_hints.h"

struct ZiChar;

namespace orl::type1 {

// The flat segments on the edges of the stems of one direction: stem i owns
// row 2i (its lower or left edge) and row 2i + 1 (its upper or right edge).
struct BoundaryRow {
  std::vector<std::int16_t> values;  // interval ends, sorted, two an interval
  std::int32_t covered = 0;          // sum of the interval lengths
};
struct BoundaryTable {
  std::vector<BoundaryRow> rows;
};

// White space between lower stem l and upper stem u, gap limits low..top:
// the total overlap length of the facing edges that holds no record; -1
// when the edges overlap but every overlap holds a record; 0 when they do
// not overlap.
std::int16_t counter_white_h(const HintPoint* points, std::int32_t n, int upper, int lower, const BoundaryTable& t,
                             std::int32_t low, std::int32_t top);
std::int16_t counter_white_v(const HintPoint* points, std::int32_t n, int upper, int lower, const BoundaryTable& t,
                             std::int32_t low, std::int32_t top);

// Finds the groups of a character; `list` has room for `capacity` values.
// Returns 0.
int find_counter_groups(const HintPoint* points, std::int32_t n, const StemHintList& h, const StemHintList& v,
                        std::int16_t* list, std::size_t capacity, std::int32_t& length);

// One entry a stem of every group: kind 1 horizontal, 2 vertical; group
// number from 1 (horizontal groups first); low and high edge.
struct CounterEntries {
  std::vector<std::int32_t> kind, group, low, high;
};

// Reads the list (`length` values; nothing past it is read) into at most
// `capacity` entries; a group that does not fit is left out whole. `groups`
// is the number of groups read.
void unpack_counter_groups(const std::int16_t* list, std::int32_t length, std::int32_t& count, std::int32_t& groups,
                           CounterEntries& out, std::size_t capacity);

// Replaces the character's HORCOUNTER and VERTCOUNTER lists by one entry
// (low point, high point, group number) for every counter entry whose edges
// are the two ends of one of its RELHOR*/RELVERT* stem hints (searched in
// the order LINE, CURVE, POINT; coordinates truncated). Nothing happens
// when the character has no hint lists. 0, or 17 when memory runs out.
int add_counter_hints(ZiChar& c, std::int32_t count, std::int32_t groups, const CounterEntries& e);

}  // namespace orl::type1
