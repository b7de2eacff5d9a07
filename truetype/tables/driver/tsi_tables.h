// The instruction source tables of the editable-source mode: 'TSI0' with
// 'TSI1' (the control value source text; empty glyph, pre-program and font
// program sources), 'TSI2' with 'TSI3' (each glyph's hint text) and 'TSI5'
// (each glyph's character class).
//
//   build_tsi0_tsi1_tables(cv, store, sfnt);   // after every other table
//   build_tsi2_tsi3_tables(store, sfnt);
//   build_tsi5_table(store, sfnt);
//
// Index tables hold numGlyphs + 5 entries of 8 bytes (glyph index, length
// capped at 0x8000, offset): the glyphs, then 0xFFFE (offset 0xABFC1F34),
// 0xFFFA, 0xFFFD, 0xFFFB and 0xFFFC. Texts end their lines with CR only.
// Each builder returns 0, 7002, or the container's status; an index table
// stays when its text table cannot be added. When no glyph has a hint text
// 'TSI3' is left out ('TSI2' then gives every text length 0): a table of
// no bytes is refused by font sanitisers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/control_values.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

struct TsiEntry {
  std::uint16_t glyph;
  std::uint32_t length;  // written capped at 0x8000
  std::uint32_t offset;
};

constexpr std::uint32_t kTsiMagicOffset = 0xABFC1F34u;

std::vector<std::uint8_t> write_tsi_index(const TsiEntry* entries, int count);

// The control value source: CVT 0..27 from the height list, the fixed
// block, CVT 65..156 from the first 92 stems, one "other" line per further
// stem; CR line ends, even length.
std::string control_value_source(const ControlValueLists& cv);

int build_tsi0_tsi1_tables(const ControlValueLists& cv, const GlyphStore* store, SfntFile* sfnt);
int build_tsi2_tsi3_tables(const GlyphStore* store, SfntFile* sfnt);
int build_tsi5_table(const GlyphStore* store, SfntFile* sfnt);

}  // namespace orl::truetype
