// Small hand-made tables and fonts for the SFNT reader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "import/sfnt/sfnt_file.h"

namespace sfnt_test {

// Big-endian bytes built field by field.
struct Be {
  orl::ByteSink s;
  Be& u8(int v) { return s.u8(static_cast<std::uint8_t>(v)), *this; }
  Be& u16(int v) { return s.u16be(static_cast<std::uint16_t>(v)), *this; }
  Be& u32(std::uint32_t v) { return s.u32be(v), *this; }
  Be& words(std::initializer_list<int> w) {
    for (int v : w) u16(v);
    return *this;
  }
  Be& zeros(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) s.u8(0);
    return *this;
  }
  Be& bytes(const std::vector<std::uint8_t>& b) { return s.append(b.data(), b.size()), *this; }
  std::vector<std::uint8_t>& v() { return s.bytes(); }
  std::size_t size() const { return s.size(); }
  void patch16(std::size_t at, int v) {
    s.bytes()[at] = static_cast<std::uint8_t>(v >> 8);
    s.bytes()[at + 1] = static_cast<std::uint8_t>(v);
  }
};

// Adds a copy of the bytes as table `tag` (a rounded tt_malloc buffer).
inline TtStatus add_table(SfntFile* f, std::uint32_t tag, const std::vector<std::uint8_t>& bytes) {
  SfntTable t;
  t.tag = tag;
  t.length = static_cast<std::uint32_t>(bytes.size());
  t.data = tt_malloc((bytes.size() + 3) & ~std::size_t(3));
  if (!bytes.empty()) std::memcpy(t.data, bytes.data(), bytes.size());
  TtStatus st = add_sfnt_table(f, t);
  if (st) tt_free(t.data);
  return st;
}

// A 54-byte head with the given units, loca format and modified date.
inline std::vector<std::uint8_t> head_table(int upem = 2048, int loca_format = 0, std::uint32_t modified_hi = 0,
                                            std::uint32_t modified_lo = 0x12345678) {
  Be b;
  b.u32(0x00010000).u32(0x00020000).u32(0).u32(0x5F0F3CF5).u16(3).u16(upem);
  b.u32(0).u32(0xAABBCCDD).u32(modified_hi).u32(modified_lo);
  b.words({-100, -200, 1000, 900, 0, 8, 2, loca_format, 0});
  return b.v();
}
inline std::vector<std::uint8_t> hhea_table(int n_hmetrics) {
  Be b;
  b.u32(0x00010000).words({800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0, n_hmetrics});
  return b.v();
}
inline std::vector<std::uint8_t> maxp_table(int n_glyphs) {
  Be b;
  b.u32(0x00010000).u16(n_glyphs).zeros(26);
  return b.v();
}

// A format-4 cmap body for the segments (start, end, delta, rangeOffset),
// followed by the glyph array words; the final 0xFFFF segment is not added.
struct Seg {
  int start, end, delta, range;
};
inline std::vector<std::uint8_t> cmap4_subtable(const std::vector<Seg>& segs, const std::vector<int>& glyphs) {
  Be b;
  int n = static_cast<int>(segs.size());
  b.u16(4).u16(16 + 8 * n + 2 * static_cast<int>(glyphs.size())).u16(0);
  b.words({2 * n, 0, 0, 0});
  for (auto& s : segs) b.u16(s.end);
  b.u16(0);
  for (auto& s : segs) b.u16(s.start);
  for (auto& s : segs) b.u16(s.delta);
  for (auto& s : segs) b.u16(s.range);
  for (int g : glyphs) b.u16(g);
  return b.v();
}

// A cmap table of the given (platform, encoding, subtable) records.
struct Sub {
  int platform, encoding;
  std::vector<std::uint8_t> bytes;
};
inline std::vector<std::uint8_t> cmap_table(const std::vector<Sub>& subs) {
  Be b;
  b.u16(0).u16(static_cast<int>(subs.size()));
  std::uint32_t off = 4 + 8 * static_cast<std::uint32_t>(subs.size());
  for (auto& s : subs) {
    b.u16(s.platform).u16(s.encoding).u32(off);
    off += static_cast<std::uint32_t>(s.bytes.size());
  }
  for (auto& s : subs) b.bytes(s.bytes);
  return b.v();
}

}  // namespace sfnt_test
