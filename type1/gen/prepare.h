// Bringing a hinted character to the Type 1 grid, and the composite
// checks of the generator.
//
//   std::vector<std::uint32_t> map;
//   int st = t1_scale_char(src, 1000.0f / 15000.0f, scaled, map);          // ZB input
//   st = t1_scale_char_curves(src, scale, 70.0f, scaled, map);             // ZI input
//   int16_t dx, dy;
//   if (t1_match_part(part_x, part_y, part_codes, comp_x, comp_y, comp_codes, dx, dy) == 0) ...
//   std::vector<int16_t> counters;  t1_counter_values(zb_char, counters);
//
// The scaled character has whole coordinates (rounded half away from zero),
// unit 1, its contours rebuilt from the contour starts, and its hint lists
// renumbered through the point map (map[d] = the source point that new
// point d continues, 0xFFFFFFFF for a new control point). Contours that
// draw nothing (every point at the contour's start once rounded, as a
// one-point contour) are left out with the hint entries that name their
// points; when one of them held the left edge, the points keep their place
// through the left side bearing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fontfiles/zi_char.h"

namespace orl::type1 {

// Plain scaling (ZB input): 0, 17 no memory, or the positive status of
// the hint renumbering (entries that could not be renumbered are left out).
int t1_scale_char(const ZiChar& source, float scale, ZiChar& target, std::vector<std::uint32_t>& map);
// Scaling with the curve conversion of ZI input (cubic curves, code 14
// control points): 0, 17, or the status of the conversion.
int t1_scale_char_curves(const ZiChar& source, float scale, float tolerance, ZiChar& target,
                         std::vector<std::uint32_t>& map);

// The smallest and largest value; both 0 for an empty array.
void t1_min_max(std::span<const float> values, float& min, float& max);

// Finds every contour of the part in the composite (in order, each search
// starting after the composite contour matched last): boxes within 3 units,
// last points within 3 units of their box minimum, the same corner class
// and angle within 0.1, one offset for all (within 3 units). 0 and the
// offset (part minus composite), or 1.
int t1_match_part(std::span<const float> part_x, std::span<const float> part_y,
                  std::span<const std::int16_t> part_codes, std::span<const float> comp_x,
                  std::span<const float> comp_y, std::span<const std::int16_t> comp_codes, std::int16_t& dx,
                  std::int16_t& dy);

// The counter values of a ZB character from its HORCOUNTER and VERTCOUNTER
// lists: horizontal group count, the groups, vertical group count, the
// groups (a group: the lowest edge, then the differences, the last one
// negated and added into the one before). Entries of group 100 or more (and
// the "none" mark -1) are left out. Nothing is touched when the character
// has no hint lists.
void t1_counter_values(const ZiChar& c, std::vector<std::int16_t>& values);

}  // namespace orl::type1
