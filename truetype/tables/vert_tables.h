// The vertical-forms tables: a 'mort' chain with one noncontextual glyph
// substitution and a 'GSUB' with the feature 'vert' (script 'kana',
// language system 'JAN '), both from the same (base, vertical form) pairs.
//
//   build_vert_mort_table(variant_count, store, file);
//   build_vert_gsub_table(variant_count, store, file);
//
// A pair comes from each record with a variant number and a glyph index:
// the first record (in store order) whose source character is that number
// gives the vertical form. The pairs are sorted by base glyph and a
// repeated base keeps its first pair, as the Coverage table and the
// binary-search lookup need.
#pragma once

#include <cstdint>
#include <vector>

#include "import/sfnt/mort_table.h"
#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

struct VertPair {
  std::uint16_t base, vertical;
};

// The pairs of a store, at most `capacity`: 7006 (with a message) when the
// store holds more.
TtStatus collect_vert_pairs(int capacity, const GlyphStore* store, std::vector<VertPair>& pairs);

// 'mort': 80 + 4n bytes (the binary-search lookup counts its end entry).
TtStatus build_vert_mort_table(int capacity, const GlyphStore* store, SfntFile* file);
// 'GSUB': 72 + 4n bytes, lookup type 1 format 2 with LookupFlag 1.
TtStatus build_vert_gsub_table(int capacity, const GlyphStore* store, SfntFile* file);

// The in-memory 'mort' of the pairs (free with free_mort_table) and its bytes.
TtStatus make_vert_mort(const std::vector<VertPair>& pairs, MortTable** out);
TtStatus serialize_mort_table(const MortTable* t, std::vector<std::uint8_t>& out);

// The body of a lookup behind its format word: the five header words and,
// for format 6, the units (16-bit glyph and a 16-bit value for unitSize 4,
// 32-bit for 6). 7006 for another format or unit size.
TtStatus write_aat_lookup(std::int16_t format, const std::uint16_t* header, const std::uint8_t* units,
                          std::uint16_t count, std::vector<std::uint8_t>& out);

}  // namespace orl::truetype
