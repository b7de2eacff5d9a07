// The tables of one generated TrueType font, built from the finished glyph
// store in their fixed order.
//
//   char message[128];
//   std::int16_t upem = 2048;  float scale = 2048.f / 15000.f;
//   int st = build_tt_tables(typeface, cv, 36, 0, upem, -1, "ENG", 0, 0, 0, largest, flags, scale,
//                            store, sfnt, message);
//   if (st != 0) std::printf("%s\n", message);
//
// Hinting modes as flags: (0, 0) hinted with the generator's own programs,
// (1, 0) unhinted ('prep' only), (1, 1) editable source (fixed programs and
// the instruction source tables). The first builder that fails ends the
// run; its message (one line with "\n") is left in `message` and its status
// returned. The glyph count of the glyph-data update is stored in the
// file's cache even when that update fails.
#pragma once

#include <cstdint>

#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

constexpr int kDriverMessageSize = 128;

int build_tt_tables(ZiFile& typeface, ControlValueLists& cv, int dropout_threshold, int dropout_rule,
                    std::int16_t& units_per_em, int second_key, const char* language, int unhinted,
                    int editable_source, int os2_option, std::int32_t largest_glyind, std::uint16_t mac_flags,
                    float& scale, GlyphStore* store, SfntFile* file, char* message);

}  // namespace orl::truetype
