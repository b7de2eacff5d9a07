// The Macintosh standard glyph order and the 'post' table.
//
//   std::int32_t largest = 0;
//   std::uint16_t flags = check_mac_standard_order(cha, 0, glyind, psname, qdnum, largest);
//   ... update_glyph_data(store, largest, flags, ...) ...
//   make_post_table(typeface, scale, store, file);
//
// The standard order is the published list of the 258 names of 'post'
// format 1, but for indices 1, 2 and 172 (".notdef"), 250 ("Idot") and
// 257 ("dmacron").
#pragma once

#include <cstdint>

#include "fontfiles/cha_table.h"
#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

// The name at 0..257; null for any other index.
const char* mac_glyph_name(int index);
// The first index whose name equals `name` (".notdef" gives 0); -1 when none.
int mac_glyph_index(const char* name);
// The standard glyph index of a Macintosh character code taken as 16 bits:
// 0, 8, 29 give 1; 13 gives 2; 9 gives 3; 32..126 code - 29; 128..255
// code - 30; -1 otherwise.
int mac_code_glyph_index(std::int32_t code);

// MacOrderFlags of a layout table (columns as key identifiers, -1 when
// missing): bit 0 the rows follow the standard order, bit 1 their names are
// the standard names. `largest_glyind` gets the largest GlyInd value (0
// without that column).
std::uint16_t check_mac_standard_order(const ChaTable& cha, int index_key, int glyind_col, int psname_col,
                                       int mac_col, std::int32_t& largest_glyind);

struct PostHeader {
  std::uint32_t version = 0x00020000;
  std::int32_t italicAngle = 0;  // 16.16
  std::int16_t underlinePosition = 0;
  std::int16_t underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
};

// The table bytes (tt_malloc'ed, rounded up to 4; the length unrounded):
// version 3 (32 bytes) when no record has a name, else version 2 with one
// name per named record in glyph order (equal names not merged). 0, 7002,
// 7006 when a name is longer than 255 characters (with a message).
TtStatus encode_post_table(const SfntFile* file, const PostHeader& header, const GlyphStore* store,
                           std::uint8_t** data, std::uint32_t* length);

// italicAngle from the typeface's slant (tenths of a degree, clockwise
// positive), IsFixedPitch and the scaled underline items; adds 'post'.
TtStatus make_post_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file);

}  // namespace orl::truetype
