// The font header and metrics header tables: 'head', 'hhea', 'vhea' with
// 'vmtx', 'maxp' and 'gasp'.
//
//   build_head_table(typeface, 2048, store, file, "ENG");   // needs 'loca'
//   build_hhea_table(typeface, scale, store, file);
//   build_vhea_table(typeface, 2048, scale, store, file);   // vertical fonts
//   build_maxp_table(store, file);                           // after fpgm/prep/cvt
//   build_gasp_table(typeface, file);
//
// The extremes run over the placeholder record and every record of the
// store; the VTM items of the typeface's FontInfoTable override defaults
// (a "scaled" item is its number times the scale in single precision,
// rounded halves away from zero). Each builder returns 0 or a TtStatus
// and adds nothing on failure ('vhea' stays when only 'vmtx' fails).
#pragma once

#include <cstdint>

#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

// 7000 without 'loca'; indexToLocFormat from the length of 'loca'.
TtStatus build_head_table(const ZiFile& typeface, std::uint16_t units_per_em, const GlyphStore* store,
                          SfntFile* file, const char* language);
TtStatus build_hhea_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file);
TtStatus build_vhea_table(const ZiFile& typeface, std::uint16_t units_per_em, float scale, const GlyphStore* store,
                          SfntFile* file);
// maxZones 1 when the store leaves it 0 (an unhinted font); maxStackElements
// the smallest multiple of 2048 that holds the stack depth, the largest
// glyph program and the lengths of 'fpgm', 'prep' and 'cvt '.
TtStatus build_maxp_table(const GlyphStore* store, SfntFile* file);
TtStatus build_gasp_table(const ZiFile& typeface, SfntFile* file);

// The caret slope (rise, run) of a slant in tenths of a degree.
void caret_slope(std::int32_t slant, std::int16_t& rise, std::int16_t& run);
// fontRevision from a version text: strtod from 1.0, times 65536, truncated.
std::int32_t font_revision(const char* text, std::size_t length);

}  // namespace orl::truetype
