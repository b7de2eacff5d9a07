// A minimal TrueType font around generated glyph records, for the checks
// through FreeType and fontTools: head, hhea, maxp, hmtx, loca, glyf and
// the plain cvt, prep and fpgm. Glyph 0 is empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "truetype/hinting/plain_programs.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype::testing {

// Collects table data in big-endian order. The writers return the object itself so that a table
// can be written as one chain, and negative numbers are stored in two's complement: -2 becomes FF
// FE.
struct Be {
  std::vector<std::uint8_t> b;
  Be& u16(int v) { b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF)); b.push_back(static_cast<std::uint8_t>(v & 0xFF)); return *this; }
  Be& u32(std::uint32_t v) { u16(static_cast<int>(v >> 16)); return u16(static_cast<int>(v & 0xFFFF)); }
  Be& zeros(int n) { b.insert(b.end(), static_cast<std::size_t>(n), 0); return *this; }
};

// Writes the font; records without glyph data become empty glyphs. Returns
// the container's write status (0 when written), or the first builder's.
inline int write_mini_font(const std::string& path, int upem, const ControlValueLists& cv,
                           const std::vector<const GlyphRecord*>& glyphs, bool hinted = true) {
  SfntFile* f = nullptr;
  if (int st = new_sfnt_file(&f, path.c_str(), [] { return std::int64_t{0}; })) return st;
  GlyphStore store;
  // Holds the first failing status. Later steps test it and are skipped, so that first error is
  // what the caller gets.
  int st = 0;
  // The prep and fpgm builders also record their needs in store, which maxp reads further down, so
  // they must run before it is written.
  if (hinted) {
    st = make_plain_cvt(cv, f);
    if (!st) st = make_plain_prep(cv, 255, 0, &store, f);
    if (!st) st = make_plain_fpgm(cv, &store, f);
  }
  const int n = static_cast<int>(glyphs.size()) + 1;
  Be glyf, loca, hmtx;
  // The extremes start at 0, so the font's box includes the origin even when no glyph reaches it.
  int max_points = 0, max_contours = 0, max_stack = 0, max_ins = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, adv_max = 0;
  // The start and the end of glyph 0, both 0. From here on an end offset is also the next glyph's
  // start, so loca ends up with n + 1 offsets.
  loca.u32(0).u32(0);  // glyph 0: empty
  hmtx.u16(upem / 2).u16(0);
  for (const GlyphRecord* r : glyphs) {
    if (r->glyph_data) {
      glyf.b.insert(glyf.b.end(), r->glyph_data, r->glyph_data + r->glyph_length);
      max_points = std::max<int>(max_points, r->point_count);
      max_contours = std::max<int>(max_contours, r->contour_count);
      max_stack = std::max<int>(max_stack, r->stack_need);
      max_ins = std::max<int>(max_ins, r->instruction_size);
      xmin = std::min<int>(xmin, r->x_min); ymin = std::min<int>(ymin, r->y_min);
      xmax = std::max<int>(xmax, r->x_max); ymax = std::max<int>(ymax, r->y_max);
    }
    adv_max = std::max<int>(adv_max, r->advance_width);
    // Written for records without data too, which repeats the offset and makes the glyph empty.
    // Lengths 20, none and 30 give the offsets 0, 0, 20, 20, 50.
    loca.u32(static_cast<std::uint32_t>(glyf.b.size()));
    hmtx.u16(r->advance_width).u16(r->lsb);
  }
  // Keeps the table from having length zero. The offsets in loca are already written and stay 0,
  // so no glyph covers these bytes.
  if (glyf.b.empty()) glyf.zeros(2);
  Be head;
  // The 1 before the final 0 is the loca format and selects 32-bit offsets. It must agree with the
  // u32 entries written above.
  head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0x000B).u16(upem).zeros(16)
      .u16(xmin).u16(ymin).u16(xmax).u16(ymax).u16(0).u16(8).u16(2).u16(1).u16(0);
  Be hhea;
  // The last field is the number of advance and side bearing pairs in hmtx. It equals n because
  // glyph 0 and the records have a pair each.
  hhea.u32(0x00010000).u16(ymax).u16(ymin).u16(0).u16(adv_max).u16(xmin).u16(0).u16(xmax).u16(1).u16(0)
      .zeros(10).u16(0).u16(n);
  Be maxp;
  // Without hinting there is one zone and no functions. The 15 matches the functions 0 to 14 of
  // the plain font program, and the 64 is room on top of the deepest glyph stack.
  maxp.u32(0x00010000).u16(n).u16(max_points).u16(max_contours).u16(0).u16(0)
      .u16(hinted ? store.max_zones : 1).u16(store.max_twilight_points).u16(0).u16(hinted ? 15 : 0).u16(0)
      .u16(max_stack + 64).u16(max_ins).u16(0).u16(0);
  const struct { const char* tag; const Be* data; } tables[] = {
      {"head", &head}, {"hhea", &hhea}, {"maxp", &maxp}, {"hmtx", &hmtx}, {"loca", &loca}, {"glyf", &glyf}};
  for (const auto& t : tables) {
    char tag[5] = {t.tag[0], t.tag[1], t.tag[2], t.tag[3], 0};
    // The characters pass through an unsigned byte first, so that a negative char could not spread
    // its sign into the upper bits. "head" becomes 0x68656164.
    const std::uint32_t v = (std::uint32_t(std::uint8_t(tag[0])) << 24) | (std::uint32_t(std::uint8_t(tag[1])) << 16) |
                            (std::uint32_t(std::uint8_t(tag[2])) << 8) | std::uint32_t(std::uint8_t(tag[3]));
    if (!st) st = add_table_bytes(f, v, t.data->b);
  }
  f->cache->numGlyphs = static_cast<std::uint16_t>(n);
  f->cache->numberOfHMetrics = static_cast<std::uint16_t>(n);
  if (!st) st = write_sfnt_file(f, path.c_str());
  // Reached after success and after a failed step alike, so the container is released on both
  // paths.
  free_sfnt_file(&f);
  return st;
}

}  // namespace orl::truetype::testing
