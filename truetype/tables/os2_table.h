// The 'OS/2' table, version 0 (78 bytes) or 4 (96 bytes).
//
//   build_os2_table(typeface, scale, store, file, "ENG", 1);   // after cmap and name
//
// Fixed defaults, then values computed from the records (character range,
// weighted average width, extremes) and, for version 4, the Unicode
// ranges and the code pages the font's character map covers (read back
// through the first format-4 subtable), then the VTM items of the
// typeface's FontInfoTable override their fields. Version 4 adds the
// "XHeight" and "CapHeight" items (scaled), usDefaultChar 0, usBreakChar
// 0x20 and usMaxContext 0, and keeps the USE_TYPO_METRICS, WWS and OBLIQUE
// bits of the "FsSelection" item.
#pragma once

#include <cstdint>

#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

// 0 or a TtStatus; `option` is the job's OS/2 option: 0 writes version 0,
// 1 (and any other value) version 4.
TtStatus build_os2_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file,
                         const char* language, int option);

// The bit of the OS/2 Unicode range a code falls into, -1 when none.
int unicode_range_bit(std::uint32_t code);

// The default vendor tag (a build setting: ORL_TT_VENDOR_ID).
const char* default_vendor_id();

}  // namespace orl::truetype
