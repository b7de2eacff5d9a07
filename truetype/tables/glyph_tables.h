// The glyph set of a generated font and its glyph tables: glyph indices,
// the placeholder glyph 0, component references, and 'glyf', 'loca' and
// 'hmtx'.
//
//   int st = 0;
//   int n = update_glyph_data(store, max_glyind, mac_flags, em, cap_height, unhinted, st);
//   file->cache->numGlyphs = n;                  // the cmap builder may raise it
//   make_cmap_table(store, file, "ENG", -1);
//   make_glyph_tables(store, file);              // hmtx, glyf, loca
//
// After update_glyph_data the store's record array is sorted by glyph index
// (stable), record_count holds the records in use and record_counter the
// highest glyph index in use. The placeholder record is store->placeholder.
#pragma once

#include <cstdint>

#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

// Bits of MacOrderFlags.
constexpr std::uint16_t kMacStandardOrder = 1;  // the layout's glyph order is the Macintosh standard order
constexpr std::uint16_t kMacStandardNames = 2;  // its PostScript names are the standard names

// Steps 1 to 6 of the glyph-data update (space and figure widths, glyph
// indices, the placeholder, component references). Returns the glyph
// count in its low 16 bits; status 0, 7002 (no memory), 7006 (more than
// 65535 glyphs, or a composite record that cannot be walked).
int update_glyph_data(GlyphStore* store, std::int32_t largest_glyind, std::uint16_t mac_flags,
                      std::int32_t scaled_em, std::int32_t scaled_cap_height, int unhinted, int& status);

// Gives every record without a glyph index its index (Macintosh standard
// indices first when the flags say so, then the sorted rest behind the
// highest index in use); returns the highest index in use + 1.
int assign_glyph_indices(GlyphStore* store, std::uint16_t mac_flags);

// Sort order of records: assigned glyph indices first (ascending), then
// by Macintosh code, Unicode value and second code, a present value before
// an absent one (-1) at each level. -1, 0 or 1.
int compare_glyph_records(const GlyphRecord& a, const GlyphRecord& b);

// Replaces the record numbers in the component references of composite
// glyph data (the placeholder's and every record's with components) by the
// records' glyph indices. Scale fields are stepped over. 0; 7002; 7006
// when a component lies outside its glyph data or names no record.
int patch_component_indices(GlyphStore* store);

// Glyph 0 of the font: a rectangle as wide as `advance` and as high as
// `height` with a stroke of nearest(advance * 0.1), with its 35 instruction
// bytes unless `unhinted`, and its editable hint text. Nothing is done
// when the store already has a placeholder. 0 or 7002.
int make_placeholder_glyph(GlyphStore* store, std::int32_t advance, std::int32_t height, int unhinted);

// Lays out 'hmtx', 'glyf' and 'loca' for the cached numGlyphs and adds
// them in this order; sets the cached numberOfHMetrics. 'loca' has long
// offsets when the glyph data total more than 0x1FFFF bytes. 0, 7002,
// 7006 (no placeholder or numGlyphs 0), or add_sfnt_table's status.
TtStatus make_glyph_tables(GlyphStore* store, SfntFile* file);

struct HorMetric {
  std::uint16_t advance;
  std::int16_t lsb;
};
// numberOfHMetrics long metrics, then the side bearings of the rest.
// 0 or 7002 (7006 when numberOfHMetrics exceeds numGlyphs). The buffer is
// tt_malloc'ed, rounded up to 4; the length is unrounded.
TtStatus encode_hmtx_table(const HorMetric* metrics, std::uint16_t numGlyphs, std::uint16_t numberOfHMetrics,
                           std::uint8_t** data, std::uint32_t* length);

// The constant parts of the placeholder glyph.
constexpr int kPlaceholderInstructionBytes = 35;
extern const std::uint8_t kPlaceholderInstructions[kPlaceholderInstructionBytes];
extern const char kPlaceholderTalk[];  // 113 characters

}  // namespace orl::truetype
