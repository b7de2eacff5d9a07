// Runs every table reader of import/sfnt on whatever tables a container
// holds, as the fuzz targets and the damaged-font tests need: statuses are
// ignored, only crashes, hangs and reads outside the tables count.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "import/sfnt/cmap_table.h"
#include "import/sfnt/glyph_outline.h"
#include "import/sfnt/mort_table.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"

namespace sfnt_fuzz {

// The parse status is dropped and only the pointer decides, so when the parser hands back a table
// together with an error, the lookups below run on it too.
inline void exercise_cmap(const std::uint8_t* data, std::uint32_t length) {
  CmapTable* cmap = nullptr;
  parse_cmap_table(data, length, &cmap);
  if (cmap) {
    // The step of 97 samples 676 codes, 0 up to 65475. The counter is wider than 16 bits because a
    // 16-bit one could never reach 0x10000 and the loop would not end.
    for (std::uint32_t c = 0; c < 0x10000; c += 97) {
      cmap4_glyph_index(cmap, static_cast<std::uint16_t>(c));
      cmap0_glyph_index(cmap, static_cast<std::uint16_t>(c));
      cmap2_glyph_index(cmap, static_cast<std::uint16_t>(c));
    }
    // The reverse map built at once must agree with the lookup.
    const std::vector<std::uint16_t> map = cmap4_char_codes(cmap);
    for (std::uint16_t g = 0; g < 300; g += 7) {
      const std::uint16_t code = cmap4_char_code(cmap, g);
      // An empty map is accepted and skips the comparison. Otherwise it is indexed up to g = 294,
      // so it must hold at least 295 entries. The trap turns a wrong answer into a crash, the only
      // kind of result the fuzz targets notice.
      if (!map.empty() && map[g] != code) __builtin_trap();
      cmap2_char_code(cmap, g);
      cmap0_char_code(cmap, g);
    }
  }
  free_cmap_table(&cmap);
}

// Pairs are collected whatever the parse status, which also tests the walk over a half-read table.
// The two arrays belong to the caller and may still be null, which free accepts.
inline void exercise_mort(const std::uint8_t* data, std::uint32_t length) {
  MortTable* mort = nullptr;
  parse_mort_table(data, length, &mort);
  std::int32_t *base = nullptr, *vert = nullptr, n = 0;
  collect_vertical_pairs(mort, &base, &vert, &n);
  std::free(base);
  std::free(vert);
  free_mort_table(&mort);
}

// Decodes up to `max_glyphs` glyphs of the font's glyf/loca.
inline void exercise_glyphs(std::span<const std::uint8_t> glyf, std::span<const std::uint8_t> loca,
                            std::int16_t format, int max_glyphs) {
  // The arrays are static to spare an allocation on each call, and their size must match the
  // capacity handed to read_glyph_outline below.
  static std::vector<std::int16_t> codes(kGlyphPointCapacity);
  static std::vector<float> x(kGlyphPointCapacity), y(kGlyphPointCapacity);
  const std::size_t entry = format == 1 ? 4 : 2;
  // The table holds one entry more than there are glyphs: 12 bytes of short entries are 6 offsets,
  // so 5 glyphs. The size test keeps an empty table at 0 instead of -1.
  const int n = loca.size() >= entry ? static_cast<int>(loca.size() / entry) - 1 : 0;
  for (int g = 0; g < n && g < max_glyphs; ++g) {
    std::uint32_t s, e;
    if (format == 1) {
      // The top byte is widened to unsigned first, since shifting it by 24 as an int could reach
      // the sign bit.
      s = (std::uint32_t(loca[4 * g]) << 24) | (loca[4 * g + 1] << 16) | (loca[4 * g + 2] << 8) | loca[4 * g + 3];
      e = (std::uint32_t(loca[4 * g + 4]) << 24) | (loca[4 * g + 5] << 16) | (loca[4 * g + 6] << 8) | loca[4 * g + 7];
    } else {
      // Short entries store half the offset: bytes 01 00 read as 256 and mean offset 512.
      s = 2u * ((loca[2 * g] << 8) | loca[2 * g + 1]);
      e = 2u * ((loca[2 * g + 2] << 8) | loca[2 * g + 3]);
    }
    int last;
    // The offsets go in unchecked, because rejecting bad ranges is part of what is being
    // exercised.
    read_glyph_outline(glyf, s, e, loca, format, kGlyphPointCapacity, &last, codes.data(), x.data(), y.data());
  }
}

inline void exercise_font(const SfntFile* f, int max_glyphs) {
  // The array reference admits only four-character tag literals. A missing table is recognised by
  // t staying null.
  auto table = [&](const char(&tag)[5]) {
    SfntTable* t = nullptr;
    find_sfnt_table(f, sfnt_tag(tag), &t);
    return t;
  };
  HeadRecord* head = nullptr;
  HheaRecord* hhea = nullptr;
  MaxpRecord* maxp = nullptr;
  PostRecord* post = nullptr;
  Os2Record* os2 = nullptr;
  HmtxEntry* hmtx = nullptr;
  NameTable* name = nullptr;
  KernTable* kern = nullptr;
  if (SfntTable* t = table("head")) parse_head_table(t->data, t->length, &head);
  if (SfntTable* t = table("hhea")) parse_hhea_table(t->data, t->length, &hhea);
  if (SfntTable* t = table("maxp")) parse_maxp_table(t->data, t->length, &maxp);
  if (SfntTable* t = table("post")) parse_post_table(t->data, t->length, &post);
  if (SfntTable* t = table("OS/2")) parse_os2_table(t->data, t->length, &os2);
  if (SfntTable* t = table("name")) parse_name_table(t->data, t->length, &name);
  if (SfntTable* t = table("kern")) parse_kern_table(t->data, t->length, &kern);
  // The number of entries comes from maxp and hhea, so both must have been parsed before this
  // line.
  if (SfntTable* t = table("hmtx"); t && maxp && hhea)
    parse_hmtx_table(t->data, t->length, maxp->numGlyphs, hhea->numberOfHMetrics, &hmtx);
  if (SfntTable* t = table("cmap")) exercise_cmap(t->data, t->length);
  if (SfntTable* t = table("mort")) exercise_mort(t->data, t->length);
  SfntTable *glyf = table("glyf"), *loca = table("loca");
  // Without head the width of the loca entries is unknown, so the glyphs are left out.
  if (glyf && loca && head)
    exercise_glyphs({glyf->data, glyf->length}, {loca->data, loca->length}, head->indexToLocFormat, max_glyphs);
  char text[256];
  get_name_string(f, 1, text, sizeof text);
  std::int16_t a, b, c, d;
  int failed;
  get_char_glyph_box(f, 'H', &a, &b, &c, &d, &failed);
  free_head_table(&head);
  free_hhea_table(&hhea);
  free_maxp_table(&maxp);
  free_post_table(&post);
  free_os2_table(&os2);
  free_hmtx_table(&hmtx);
  free_name_table(&name);
  free_kern_table(&kern);
}

}  // namespace sfnt_fuzz
