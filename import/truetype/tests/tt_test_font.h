// A TrueType font opened for the import tests, with the glyph outlines as
// the import hands them to the conversion.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "import/truetype/quadratic.h"

struct TtTestFont {
  SfntFile* f = nullptr;
  HeadRecord* head = nullptr;
  SfntTable *glyf = nullptr, *loca = nullptr;

  explicit TtTestFont(const std::string& path) {
    EXPECT_EQ(open_sfnt_file(&f, path.c_str()), 0) << path;
    SfntTable* t = nullptr;
    if (find_sfnt_table(f, sfnt_tag("head"), &t)) parse_head_table(t->data, t->length, &head);
    find_sfnt_table(f, sfnt_tag("glyf"), &glyf);
    find_sfnt_table(f, sfnt_tag("loca"), &loca);
  }
  ~TtTestFont() {
    free_head_table(&head);
    free_sfnt_file(&f);
  }
  int glyphs() const { return f ? f->cache->numGlyphs : 0; }
  bool empty(int g) const {
    std::uint32_t s, e;
    read_loca_entry(f, static_cast<std::uint16_t>(g), f->cache->numGlyphs, head->indexToLocFormat, &s, &e);
    return s == e;
  }
  // Closed contours with on-curve points relabelled 15; a glyph without
  // contours is one start point at (0, 0). The point count, -1 on a reader
  // status.
  int outline(int g, std::int16_t* codes, float* x, float* y) const {
    std::uint32_t s, e;
    read_loca_entry(f, static_cast<std::uint16_t>(g), f->cache->numGlyphs, head->indexToLocFormat, &s, &e);
    int last = -1;
    if (s != e && read_glyph_outline({glyf->data, glyf->length}, s, e, {loca->data, loca->length},
                                     head->indexToLocFormat, kGlyphPointCapacity, &last, codes, x, y) != 0)
      return -1;
    if (last < 0) {
      codes[0] = 12;
      x[0] = y[0] = 0;
      return 1;
    }
    for (int k = 0; k <= last; ++k)
      if (codes[k] == 13) codes[k] = 15;
    return last + 1;
  }
  // The glyph converted to BE points at `units` (character `number`, no
  // advance), as the import writes them before its directory: the count,
  // or -1 when reading or converting fails.
  int be_points(int g, int number, int units, std::int16_t* codes, float* x, float* y, float* header,
                std::int16_t* dir) const {
    int n = outline(g, codes, x, y), st = 0;
    if (n < 0) return -1;
    if (convert_quadratic_outline(codes, x, y, &n, kGlyphPointCapacity, number, 0, header, dir, 15700, "be", units,
                                  head->unitsPerEm, &st) != 0)
      return -1;
    return n;
  }
};
