// The editor's colour and raster tables, as the display library reads them
// through Haspin's pColTable and pRasterFile. The editor loads them at
// start-up from "RasterColor.Tab" and "Raster.Tab"; Haspin only carries the
// addresses.
//
// A contour-table entry of a character carries a colour index (high byte)
// and a raster index (low byte) in one 16-bit word: colour index 0 uses no
// table colour, raster index 0 leaves the colour unlightened.
#pragma once

#include <cstdint>

#include "platform/core/windef.h"

// The colour table: the colour of colour index i (1 to 255) is colors[i - 1]
// (red in the low byte, then green, then blue).
struct RasterColorTable {
  std::int32_t count;   // number of colours in `colors`
  COLORREF* colors;
};

// One grey-level record of "Raster.Tab": six 16-bit words; word 3 (byte 6)
// is the raster intensity (grey level) 0..255.
struct RasterEntry {
  std::int16_t words[6];
};

// One of the extra records of "Raster.Tab" (14 bytes), loaded and carried
// unread.
struct RasterExtraEntry {
  std::int16_t words[7];
};

constexpr int kRasterEntryCount = 256;

// The raster table: entry r (counted from 0) of the 256 grey-level records
// belongs to raster index r; `entries` is null when the file could not be
// read; `extra` holds `extraCount` records (null when there are none).
struct RasterTable {
  std::int16_t extraCount;
  RasterEntry* entries;
  RasterExtraEntry* extra;
};

// The colour of `index` (1..255) in `table`, or `fallback` when the table,
// its array or the index is missing.
inline COLORREF RasterTableColor(const RasterColorTable* table, int index, COLORREF fallback) {
  if (table == nullptr || table->colors == nullptr || index < 1 || index > 255 || index > table->count)
    return fallback;
  return table->colors[index - 1];
}

// The intensity t (0..255) of raster index `index`, or -1 when it is missing.
inline int RasterTableIntensity(const RasterTable* table, int index) {
  if (table == nullptr || table->entries == nullptr || index < 0 || index >= kRasterEntryCount) return -1;
  return table->entries[index].words[3];
}

// Lightens each channel c of `color` to c + (255 - c) * (1 - t / 255).
inline COLORREF RasterLighten(COLORREF color, int t) {
  if (t < 0) t = 0;
  if (t > 255) t = 255;
  COLORREF out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned c = (color >> shift) & 0xFFu;
    const auto lit = static_cast<unsigned>(static_cast<float>(c) + static_cast<float>(255 - c) *
                                                                       (1.0f - static_cast<float>(t) / 255.0f));
    out |= (lit & 0xFFu) << shift;
  }
  return out;
}
