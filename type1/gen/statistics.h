// The standard stem widths and stem-snap arrays of a Type 1 job: read from
// the statistic file beside the source font, or counted from the hints of
// the font's characters.
//
//   T1SnapArray h{}, v{};
//   if (t1_read_statistics("Font.st", h, v) != 0)          // 4380, 4332
//     t1_stem_statistics(zi, numbers, 1000.0f / 15000, h, v);
//   // h[0] widths, h[1..h[0]] ascending, h[13] StdHW, h[14], h[15] the two
//   // most frequent widths (smaller first)
//
// Statistic file: a label word and the standard horizontal width, a label
// word and the standard vertical width, then lines whose first word is
// "hstem" or "vstem" followed by widths each ended by a comma ("hstem 84,
// 88, 80,"), most frequent first, at most 12 a direction (more are left
// out). The counting prints "doing statistical evaluations on char %d"
// for every character it reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ZiFile;

namespace orl::type1 {

using T1SnapArray = std::array<std::int16_t, 16>;

// 0, 4380 when the file cannot be opened, 4332 no memory.
int t1_read_statistics(const std::string& path, T1SnapArray& h, T1SnapArray& v);

// Counts the stem widths that the RELHORIZLINE / RELHORCURVE (horizontal)
// and RELVERTLINE / RELVERTCURVE (vertical) entries of the listed
// characters refer to, and takes up to 12 a direction by falling use
// (the first of equal counts), times the scale, rounded; widths of 1000
// output units or more are not counted.
void t1_stem_statistics(ZiFile& zi, const std::vector<std::int32_t>& numbers, float scale, T1SnapArray& h,
                        T1SnapArray& v);

}  // namespace orl::type1
