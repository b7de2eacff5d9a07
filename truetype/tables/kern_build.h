// The 'kern' table (the Windows form: version 0, one format-0 subtable)
// from an AFM or TFM file or from the typeface's spacing kerning.
//
//   build_kern_from_metrics(1, "font.afm", "layout.cha", threshold, file);   // after cmap and head
//   build_kern_from_spacing(threshold, scale, spacing, store, file);
//
// Both drop values v with -T <= v <= T, sort the pairs by (left, right)
// and add the table only when a pair is left. A value beyond 16 bits is
// clamped and reported; more than 10920 pairs (the most the 16-bit
// subtable length holds) keep the 10920 largest |v|, with a message.
#pragma once

#include <cstdint>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

struct KernPair {
  std::uint16_t left, right;
  std::int16_t value;
};

constexpr int kMaxKernPairs = 10920;

// The spacing kerning of a typeface in the layout of the record files:
// the index block S, the pair block P and the reserved pair count R.
struct SpacingKernTables {
  std::vector<std::int16_t> index;
  std::vector<std::int16_t> pairs;
  float reserve = 0;
};

// 0 (also without a table), 7001 (a 'kern' is already there), 7002.
TtStatus build_kern_from_metrics(int kind, const char* metric_path, const char* cha_path, std::int16_t threshold,
                                 SfntFile* file);
TtStatus build_kern_from_spacing(std::int16_t threshold, float scale, const SpacingKernTables& spacing,
                                 const GlyphStore* store, SfntFile* file);

// The table bytes of a one-subtable KernTable whose body holds nPairs and
// the pairs from word 4 (host order). 0 or 7002; 7006 when the pairs do
// not fit the 16-bit subtable length.
TtStatus serialize_kern_table(const KernTable* table, std::uint8_t** buffer, std::uint32_t* length);

int compare_kern_pairs(const KernPair& a, const KernPair& b);

}  // namespace orl::truetype
