// Font-wide control values of a generated TrueType font: the statistics of
// the typeface's stems, and the two layouts of the control value lists.
//
//   ControlValueLists cv;                          // stems, heights
//   int y = 0, x = 0;
//   find_standard_stems(typeface, work, layout, 0, key, statclass, y, x);
//   make_plain_control_values(*typeface.pairs, scale, y, x, 48, 48, 64, 64, cv);
//   work.pairs = &cv;                              // the TrueType characters index these lists
//
// ControlValueLists has the shape of the typeface's own value-pair lists
// (stem list first, then height list), so a TrueType ZiChar refers to it
// where a character read from the typeface refers to the typeface's lists.
// Values are 16-bit font units of the target font; a scaled value outside
// -32768..32767 is clamped with a message on standard output. Every routine
// returns 0, or 17 when memory runs out.
#pragma once

#include <cstdint>

#include "fontfiles/cha_table.h"
#include "fontfiles/zi_file.h"

namespace orl::truetype {

using ControlValueLists = ZiPairsBlock;

inline ZiValuePairs& cv_stems(ControlValueLists& cv) { return cv.fort; }
inline ZiValuePairs& cv_heights(ControlValueLists& cv) { return cv.fogl; }
inline const ZiValuePairs& cv_stems(const ControlValueLists& cv) { return cv.fort; }
inline const ZiValuePairs& cv_heights(const ControlValueLists& cv) { return cv.fogl; }

// The four values the plain layout keeps behind the stem count (absent
// entries read as single width 0, cut-in 0 and minimum distance 64).
struct PlainTrailer {
  int y_single_width = 0, y_cut_in = 0;
  int x_single_width = 0, x_cut_in = 0;
  int y_min_distance = 64, x_min_distance = 64;
};
PlainTrailer plain_trailer(const ControlValueLists& cv);

// round(v) as a 16-bit control value, clamped (with a message) when it
// lies outside the 16-bit range.
std::int16_t control_value(double v);

// The dominant stem widths (unscaled typeface units) of the RELHORIZLINE
// (y) and RELVERTLINE (x) entries of the characters of the layout table,
// each character weighted by its StatClass value. Both are 0 without a
// StatClass column (id <= 0) or stems. `index_key` is the table's row key
// (0, INDEX), `key_column` the character-number column.
int find_standard_stems(ZiFile& typeface, ZiChar& work, const ChaTable& layout, int index_key, int key_column,
                        int statclass_column, int& y_stem, int& x_stem);

// Plain layout: every typeface stem and height scaled, the heights with
// their kinds, and behind the stem count the scaled y and x standard stems
// with their cut-ins and the two minimum distances.
int make_plain_control_values(const ZiPairsBlock& typeface_lists, float scale, int y_stem, int x_stem, int y_cut_in,
                              int x_cut_in, int y_min_distance, int x_min_distance, ControlValueLists& out);

// Editable-source layout: 28 heights (cap, figure, x, base and descender
// heights with overshoots from key characters 115, 505, 510, 315, 307) and
// 92 fixed stem slots (standard stems, per-class most frequent stems and
// their alternates) followed by every typeface stem.
int make_source_control_values(ZiFile& typeface, ZiChar& work, float scale, int y_stem, int x_stem,
                               const ChaTable& layout, int index_key, int unicode_column, int key_column,
                               ControlValueLists& out);

// First position of a pair in a class block of the source layout (class 1
// to 4); -1 for another class.
int source_class_block(int glyph_class);

}  // namespace orl::truetype
