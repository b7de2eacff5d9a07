// Arbitrary hinted characters (points, contours, all 26 hint lists with any
// entries) through both preparations and the glyph encoding in the plain and
// the editable-source mode, and straight through the glyph program and hint
// text builders. Every record written must read back as a simple glyph.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "truetype/hinting/glyph_program.h"
#include "truetype/hinting/hint_text.h"
#include "truetype/hinting/tt_glyph.h"

using namespace orl::truetype;

namespace {

// Once the input runs out every read yields 0, so an input of any length still builds a complete
// character and control values.
struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t u8() { if (!n) return 0; --n; return *p++; }
  std::int16_t s16() { return static_cast<std::int16_t>(u8() | (u8() << 8)); }
};

// Walks a simple glyph record as a reader of the format would; aborts when
// it runs past the record or its counts disagree.
void check_record(const GlyphRecord& r) {
  if (!r.glyph_data) {
    if (r.glyph_length != 0) std::abort();
    return;
  }
  const std::uint8_t* b = r.glyph_data;
  const std::size_t n = static_cast<std::size_t>(r.glyph_length);
  // The smallest outline record is the 10-byte header plus one 2-byte contour end, hence 12, and
  // its length must be even.
  if (n < 12 || n % 2) std::abort();
  auto u16 = [&](std::size_t at) -> unsigned {
    if (at + 2 > n) std::abort();
    return static_cast<unsigned>((b[at] << 8) | b[at + 1]);
  };
  const unsigned contours = u16(0);
  if (contours != r.contour_count || contours == 0) { std::fprintf(stderr, "contours %u record %u\n", contours, r.contour_count); std::abort(); }
  // The contour ends start after the contour count and four bounding box words, 2 + 4 * 2 = 10
  // bytes.
  std::size_t at = 10;
  unsigned last = 0;
  for (unsigned k = 0; k < contours; ++k, at += 2) {
    const unsigned e = u16(at);
    // Ends must climb strictly, because the last one plus 1 gives the point count.
    if (k > 0 && e <= last) std::abort();
    last = e;
  }
  const unsigned points = last + 1;
  if (points != r.point_count) std::abort();
  const unsigned il = u16(at);
  at += 2 + il;
  std::vector<std::uint8_t> flags;
  // Flags are stored run-length coded: a flag with bit 8 is followed by the number of further
  // copies, so 9 then 2 stands for three flags of 9. The loop stops at or past the point count,
  // and the test after it rejects a run that overshoots.
  while (flags.size() < points) {
    if (at >= n) std::abort();
    const std::uint8_t f = b[at++];
    flags.push_back(f);
    if (f & 8) {
      if (at >= n) std::abort();
      for (int k = b[at++]; k > 0; --k) flags.push_back(f);
    }
  }
  if (flags.size() != points) std::abort();
  for (int axis = 0; axis < 2; ++axis)
    for (std::uint8_t f : flags) {
      // The short bit is tested first because with it set the same bit holds the sign of a
      // one-byte delta. Without it the same bit means no bytes at all, and its absence a two-byte
      // delta.
      const std::uint8_t short_bit = axis ? 4 : 2, same_bit = axis ? 0x20 : 0x10;
      at += (f & short_bit) ? 1 : (f & same_bit) ? 0 : 2;
    }
  // At most one padding byte may follow the last coordinate.
  if (at > n || n - at > 1) std::abort();
}

// The source lists get 28 heights and 92 to 97 stems, the plain ones 0 to 7 of each. Four more
// stem pairs past the count are allocated and filled.
ControlValueLists lists(Bytes& in, bool source) {
  ControlValueLists cv;
  const int h = source ? 28 : in.u8() % 8;
  const int s = source ? 92 + in.u8() % 6 : in.u8() % 8;
  zi_pairs_grow(cv_heights(cv), static_cast<std::uint32_t>(h + 1));
  zi_pairs_grow(cv_stems(cv), static_cast<std::uint32_t>(s + 4));
  cv_heights(cv).count = static_cast<std::int16_t>(h);
  cv_stems(cv).count = static_cast<std::int16_t>(s);
  for (int i = 0; i < h; ++i) { cv_heights(cv).first[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(in.s16() % 2000); cv_heights(cv).second[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(in.u8() % 6 - 1); }
  for (int i = 0; i < s + 4; ++i) { cv_stems(cv).first[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(in.s16() % 400); cv_stems(cv).second[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(in.u8() % 8 - 1); }
  return cv;
}

void encode_both(const ControlValueLists& plain, const ControlValueLists& source, ZiChar& ch) {
  for (bool editable : {false, true}) {
    GlyphRecord r{};
    r.char_class = 2;
    const int st = encode_tt_glyph(editable ? source : plain, ch, editable, r);
    if (st == 0) check_record(r);
    else if (r.glyph_data) std::abort();
    // The record owns both buffers, so they are released with free whatever the status was.
    std::free(r.glyph_data);
    std::free(r.talk);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const int points = in.u8() % 64;
  const int contours = in.u8() % 6;
  ZiChar src;
  zi_char_init(src);
  zi_points_grow(src.points, static_cast<std::uint32_t>(points + 1));
  zi_contours_grow(src.contours, static_cast<std::uint32_t>(contours + 1));
  src.points.count = points;
  for (int i = 0; i < points; ++i) {
    src.points.code[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(12 + in.u8() % 4);
    src.points.x[static_cast<std::size_t>(i)] = static_cast<float>(in.s16());
    src.points.y[static_cast<std::size_t>(i)] = static_cast<float>(in.s16());
  }
  src.contours.count = contours;
  // Ends range from -2 to points + 1. With 10 points they run from -2 to 11, so they may be
  // negative, past the last point or out of order.
  for (int k = 0; k < contours; ++k) src.contours.last[static_cast<std::size_t>(k)] = in.u8() % (points + 4) - 2;
  src.advance = static_cast<float>(in.s16());
  src.lsb = static_cast<float>(in.s16());
  src.scale = 1 + in.u8() % 2;
  src.hints = zi_hints_new();
  for (int k = 0; k < kZiHintKinds; ++k) {
    const int entries = in.u8() % 4;
    for (int e = 0; e < entries; ++e) {
      std::int16_t v[4];
      // An odd byte picks a value from -1 to points + 1, close to the valid indices, and an even
      // one any 16-bit value.
      for (auto& w : v) w = static_cast<std::int16_t>(in.u8() % 2 ? in.u8() % (points + 3) - 1 : in.s16());
      zi_hint_append((*src.hints)[static_cast<std::size_t>(k)], v);
    }
  }
  const float scale = 0.05f + static_cast<float>(in.u8()) / 100.f;
  const ControlValueLists plain = lists(in, false);
  const ControlValueLists source = lists(in, true);

  // The source itself as a TrueType character (its hint lists point into it).
  encode_both(plain, source, src);
  for (int zb = 0; zb < 2; ++zb) {
    ZiChar tt;
    zi_char_init(tt);
    std::vector<std::uint32_t> table;
    const int st = zb ? prepare_tt_char_zb(src, 70.f, scale, tt, table) : prepare_tt_char(src, 70.f, scale, tt, table);
    if (st == 0) {
      // A prepared character comes with one table entry for each of its points.
      if (table.size() != static_cast<std::size_t>(tt.points.count)) std::abort();
      encode_both(plain, source, tt);
    }
    zi_char_free(tt);
  }
  zi_char_free(src);
  return 0;
}
