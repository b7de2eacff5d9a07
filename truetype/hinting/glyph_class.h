// Glyph classes by Unicode value: 4 figures, 2 capitals, 3 lower case, 1
// every other value.
#pragma once

#include <cstdint>
#include <span>

namespace orl::truetype {

int glyph_class(std::uint32_t unicode);

// The three ascending lists the classes are looked up in.
std::span<const std::uint16_t> figure_list();
std::span<const std::uint16_t> capital_list();
std::span<const std::uint16_t> lower_case_list();

}  // namespace orl::truetype
