/*
 * Sorts a Unicode value into one of four classes by searching three sorted tables. The tables are
 * written as short runs and expanded into flat arrays at compile time, so nothing is built at run
 * time and the spans handed out stay valid for the whole program. glyph_class tries figures,
 * capitals and lower case in turn and falls back to 1.
 */
#include "truetype/hinting/glyph_class.h"

#include <algorithm>
#include <array>

namespace orl::truetype {

namespace {

// A run of values first, first + step, ... up to last.
struct Run {
  std::uint16_t first, last, step;
};

// N must equal the number of values the runs give. One too few fails to compile, since a write
// past the end is no constant expression; one too many leaves a trailing zero, which breaks the
// order check below for capitals and lower case. The run 0x100 to 0x136 in steps of 2 gives 28
// values.
template <std::size_t N, std::size_t R>
constexpr std::array<std::uint16_t, N> expand(const Run (&runs)[R]) {
  std::array<std::uint16_t, N> out{};
  std::size_t k = 0;
  for (const Run& r : runs)
    for (unsigned v = r.first; v <= r.last; v += r.step) out[k++] = static_cast<std::uint16_t>(v);
  return out;
}

constexpr Run kFigures[] = {{0x24, 0x24, 1}, {0x30, 0x39, 1}};
constexpr Run kCapitals[] = {
    {0x41, 0x5A, 1},     {0xA5, 0xA5, 1},     {0xAE, 0xAF, 1},     {0xC0, 0xD6, 1},     {0xD8, 0xDE, 1},
    {0x100, 0x136, 2},   {0x139, 0x147, 2},   {0x14A, 0x178, 2},   {0x179, 0x17D, 2},   {0x1FA, 0x1FE, 2},
    {0x386, 0x386, 1},   {0x388, 0x38A, 1},   {0x38C, 0x38C, 1},   {0x38E, 0x38F, 1},   {0x391, 0x3A1, 1},
    {0x3A3, 0x3AB, 1},   {0x401, 0x40C, 1},   {0x40E, 0x42F, 1},   {0x490, 0x490, 1},   {0x1E80, 0x1E84, 2},
    {0x1EF2, 0x1EF2, 1}, {0x2126, 0x2126, 1}, {0x2211, 0x2211, 1},
};
constexpr Run kLowerCase[] = {
    {0x61, 0x7A, 1},     {0xA2, 0xA2, 1},     {0xB5, 0xB5, 1},     {0xDF, 0xF6, 1},     {0xF8, 0xFF, 1},
    {0x101, 0x137, 2},   {0x138, 0x148, 2},   {0x149, 0x177, 2},   {0x17A, 0x17E, 2},   {0x17F, 0x17F, 1},
    {0x192, 0x192, 1},   {0x1FB, 0x1FF, 2},   {0x390, 0x390, 1},   {0x3AC, 0x3CE, 1},   {0x430, 0x44F, 1},
    {0x451, 0x45C, 1},   {0x45E, 0x45F, 1},   {0x491, 0x491, 1},   {0x1E81, 0x1E85, 2}, {0x1EF3, 0x1EF3, 1},
    {0x2105, 0x2105, 1}, {0xFB01, 0xFB02, 1},
};

constexpr auto kFigureList = expand<11>(kFigures);
constexpr auto kCapitalList = expand<211>(kCapitals);
constexpr auto kLowerList = expand<219>(kLowerCase);

static_assert(std::is_sorted(kCapitalList.begin(), kCapitalList.end()));
static_assert(std::is_sorted(kLowerList.begin(), kLowerList.end()));
static_assert(kCapitalList.back() == 0x2211 && kLowerList.back() == 0xFB02);

// The search value stays 32 bits wide, so 0x10041 is not mistaken for 0x41.
bool holds(std::span<const std::uint16_t> list, std::uint32_t v) {
  const auto it = std::lower_bound(list.begin(), list.end(), v);
  return it != list.end() && *it == v;
}

}  // namespace

std::span<const std::uint16_t> figure_list() { return kFigureList; }
std::span<const std::uint16_t> capital_list() { return kCapitalList; }
std::span<const std::uint16_t> lower_case_list() { return kLowerList; }

int glyph_class(std::uint32_t unicode) {
  if (holds(kFigureList, unicode)) return 4;
  if (holds(kCapitalList, unicode)) return 2;
  if (holds(kLowerList, unicode)) return 3;
  return 1;
}

}  // namespace orl::truetype
