// Glyph 0: an outlined rectangle drawn by the generator itself.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

// NPUSHB 16 point numbers, then the same eight instructions in x (the
// direction in force when a glyph program starts) and, after SVTCA[y], in
// y: MDAP[rnd] ALIGNRP MDRP[rp0,min,rnd,grey] ALIGNRP, twice.
const std::uint8_t kPlaceholderInstructions[kPlaceholderInstructionBytes] = {
    0x40, 16, 5, 6, 2, 1, 4, 7, 3, 0, 5, 4, 2, 3, 6, 7, 1, 0,
    0x2F, 0x3C, 0xDC, 0x3C, 0x2F, 0x3C, 0xDC, 0x3C,
    0x00,
    0x2F, 0x3C, 0xDC, 0x3C, 0x2F, 0x3C, 0xDC, 0x3C};

const char kPlaceholderTalk[] =
    "XANCHOR(0)\nXDIST(0,6,>=1)\nXANCHOR(3)\nXDIST(3,5,>=1)\nYANCHOR(0)\nYDIST(0,4,>=1)\nYANCHOR(1)\n"
    "YDIST(1,5,>=1)\nSMOOTH()\n";
// Ties the text to the literal 113 stored as talk_length below, which leaves out the closing zero.
// Changing the text means changing both numbers.
static_assert(sizeof(kPlaceholderTalk) - 1 == 113);

namespace {

// One coordinate delta: its flag bits (x: short 0x02, positive/same 0x10;
// y: short 0x04, positive/same 0x20) and its bytes.
void put_delta(int d, bool is_x, std::uint8_t& flag, ByteSink& out) {
  const std::uint8_t kShort = is_x ? 0x02 : 0x04, kSame = is_x ? 0x10 : 0x20;
  if (d == 0) {
    // Without the short bit, the "same" bit says that the coordinate repeats, so no byte is
    // stored.
    flag |= kSame;
  } else if (d >= -255 && d <= 255) {
    flag |= kShort;
    // With the short bit, the same flag carries the sign instead: 50 sets both bits and stores 50,
    // -50 sets only the short bit and stores 50. A delta of 300 sets neither and takes two bytes,
    // 0x01 0x2C.
    if (d > 0) flag |= kSame;
    out.u8(static_cast<std::uint8_t>(d > 0 ? d : -d));
  } else {
    out.u16be(static_cast<std::uint16_t>(static_cast<std::int16_t>(d)));
  }
}

}  // namespace

// Draws the box for advance width a and height b and hangs it on the store. A placeholder already
// there is kept and reported as success, even if a, b or unhinted differ.
int make_placeholder_glyph(GlyphStore* store, std::int32_t a, std::int32_t b, int unhinted) {
  if (store == nullptr) return kTtBadValue;
  if (store->placeholder != nullptr) return 0;
  const std::int32_t e = nearest(a * 0.1);
  // The border e is a tenth of the width. For a = 1000 and b = 700 the outer box spans 100..900 by
  // 0..700 and the inner one 200..800 by 100..600. Points 0..3 run clockwise and 4..7
  // counter-clockwise, which leaves the inside empty.
  const int px[8] = {e, e, a - e, a - e, a - 2 * e, a - 2 * e, 2 * e, 2 * e};
  const int py[8] = {0, b, b, 0, e, b - e, b - e, e};

  ByteSink g, xs, ys;
  g.u16be(2);
  g.u16be(static_cast<std::uint16_t>(clamp_i16(e)));
  g.u16be(0);
  g.u16be(static_cast<std::uint16_t>(clamp_i16(a - e)));
  g.u16be(static_cast<std::uint16_t>(clamp_i16(b)));
  // The last point of each contour: 3 for the outer box, 7 for the inner.
  g.u16be(3);
  g.u16be(7);
  if (unhinted) {
    g.u16be(0);
  } else {
    g.u16be(kPlaceholderInstructionBytes);
    g.append(kPlaceholderInstructions, kPlaceholderInstructionBytes);
  }
  std::uint8_t flags[8];
  // Each point is stored relative to the one before, the first relative to the origin.
  int lx = 0, ly = 0;
  for (int i = 0; i < 8; ++i) {
    flags[i] = 0x01;
    put_delta(px[i] - lx, true, flags[i], xs);
    lx = px[i];
  }
  for (int i = 0; i < 8; ++i) {
    // Adds the y bits to the flags the x pass has begun; both passes must be over before the flags
    // are appended.
    put_delta(py[i] - ly, false, flags[i], ys);
    ly = py[i];
  }
  g.append(flags, 8);
  g.append(xs.bytes().data(), xs.size());
  g.append(ys.bytes().data(), ys.size());
  // The padding byte to an even size is included in glyph_length.
  if (g.size() % 2) g.u8(0);

  auto* rec = static_cast<GlyphRecord*>(std::calloc(1, sizeof(GlyphRecord)));
  auto* data = static_cast<std::uint8_t*>(std::malloc(g.size()));
  auto* talk = static_cast<char*>(std::malloc(sizeof(kPlaceholderTalk)));
  if (rec == nullptr || data == nullptr || talk == nullptr) {
    // free accepts null, so whichever allocations succeeded are released and the store stays
    // untouched.
    std::free(rec);
    std::free(data);
    std::free(talk);
    return kTtNoMemory;
  }
  std::memcpy(data, g.bytes().data(), g.size());
  std::memcpy(talk, kPlaceholderTalk, sizeof(kPlaceholderTalk));
  rec->glyph_index = 0;
  rec->mac_code = rec->unicode = rec->second_code = -1;
  rec->glyph_data = data;
  rec->glyph_length = static_cast<std::int32_t>(g.size());
  rec->advance_width = static_cast<std::uint16_t>(a);
  rec->lsb = clamp_i16(e);
  rec->x_min = clamp_i16(e);
  rec->y_min = 0;
  rec->x_max = clamp_i16(a - e);
  rec->y_max = clamp_i16(b);
  rec->point_count = 8;
  rec->contour_count = 2;
  rec->stack_need = 16;
  rec->instruction_size = unhinted ? 0 : kPlaceholderInstructionBytes;
  rec->talk = talk;
  rec->talk_length = 113;
  rec->char_class = 1;
  // Attached last, when the record is complete.
  store->placeholder = rec;
  return 0;
}

}  // namespace orl::truetype
