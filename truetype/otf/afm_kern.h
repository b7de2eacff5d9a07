// The kerning pairs of an AFM file as an OpenType feature file: one 'kern'
// feature of single-pair rules, the include file "featkern.txt" of an
// OpenType build.
//
//   int r = afm_kern_to_feature("font.afm", "work/featkern.txt", 2048);
//   // 0 written; 1 the AFM cannot be opened (nothing created);
//   // 2 the output cannot be written (an existing file stays as it was)
//
// The AFM is read in pieces of at most 255 characters, each piece taken as
// a line. The values are scaled by s = (target units per em, 1000 when not
// positive) / n, where n is the number of the first "Comment UnitsPerEm %d"
// line; s = 1 without such a line or when n is 0 (no units to scale from).
// A kerning line matches "KPX %255s %255s %d": a fraction after the integer
// part is ignored, as the scan stops there. The output holds
// "feature kern {\n", one "pos %s %s %d;\n" per kerning line from the first
// to the end of the file (value = nearest(value * s), halves away from
// zero), and "} kern;\n"; it is empty when the AFM has no kerning line or
// no AFM path is given. The file is replaced only when written whole.
#pragma once

#include <cstdint>
#include <string>

namespace orl::truetype {

int afm_kern_to_feature(const char* afm_path, const char* output_path, std::int32_t target_units_per_em);

// The pieces of the conversion: the scale factor of an AFM's text and the
// rule of one line ("" when it is not a kerning line).
double afm_kern_scale(const std::string& afm_text, std::int32_t target_units_per_em);
std::string afm_kern_rule(const char* line, double scale);

}  // namespace orl::truetype
