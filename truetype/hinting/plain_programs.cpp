/*
 * Builds the control values, the control value program and the font program as bytes, adds them to
 * the sfnt and, on success, records the limits of the two programs in the glyph store. The tables
 * depend on each other: heights come first in the control values, so function 14 of the font
 * program can use one number as both twilight point and CVT index.
 */
#include "truetype/hinting/plain_programs.h"

#include <cstdio>
#include <new>

#include "truetype/hinting/tt_asm.h"

namespace orl::truetype {

std::vector<std::uint8_t> plain_cvt_bytes(const ControlValueLists& cv) {
  std::vector<std::uint8_t> out;
  for (const ZiValuePairs* l : {&cv_heights(cv), &cv_stems(cv)})
    for (int i = 0; i < l->count; ++i) {
      // Stored big-endian, negatives in two's complement: -20 becomes FF EC.
      const auto u = static_cast<std::uint16_t>(l->first[static_cast<std::size_t>(i)]);
      out.push_back(static_cast<std::uint8_t>(u >> 8));
      out.push_back(static_cast<std::uint8_t>(u));
    }
  return out;
}

std::vector<std::uint8_t> plain_prep_bytes(const ControlValueLists& cv, int threshold, int rule, int& pushed) {
  if (threshold > 255) threshold = 255;
  if (rule < 0 || rule > 2) rule = 0;
  const PlainTrailer t = plain_trailer(cv);
  int cut_in = 48;
  if (t.y_cut_in > cut_in) cut_in = t.y_cut_in;
  if (t.x_cut_in > cut_in) cut_in = t.x_cut_in;
  TtAsm a;
  if (threshold >= 1) {
    // The list is in pop order, so SCANCTRL takes the first number. Its low byte is the size limit
    // and 256 the flag that enables it: threshold 50 gives 306. The clamp to 255 keeps the sum
    // from carrying into the flag.
    a.push({threshold + 256, rule, cut_in}).op(Op::RTG).op(Op::SCANCTRL).op(Op::SCANTYPE).op(Op::SCVTCI);
    pushed = 3;
  } else {
    a.push({cut_in}).op(Op::RTG).op(Op::SCVTCI);
    pushed = 1;
  }
  return a.bytes();
}

std::vector<std::uint8_t> plain_fpgm_bytes(int h) {
  if (h < 0) h = 0;
  if (h > kMaxTwilightHeights) h = kMaxTwilightHeights;
  TtAsm a;
  std::vector<std::int32_t> numbers;
  for (int f = 0; f <= 14; ++f) numbers.push_back(f);
  // An FDEF pops its number from this push, so the order of the def calls below fixes the
  // numbering.
  a.push(numbers);
  auto def = [&](std::initializer_list<Op> body) {
    a.fdef();
    for (Op o : body) a.op(o);
    a.endf();
  };
  def({Op::SLOOP, Op::MDAP_rnd, Op::ALIGNRP});                          // 0
  def({Op::MDAP_rnd, Op::ALIGNRP});                                     // 1
  def({Op::SRP1, Op::SRP2, Op::IP});                                    // 2
  def({Op::SRP1, Op::SRP2, Op::SLOOP, Op::IP});                         // 3
  // In 4 to 7 the SLOOP count passes through MIRP or MDRP, which don't use it, and serves ALIGNRP.
  // Their rp0 flag makes the moved point the one that the followers align to.
  def({Op::SRP0, Op::SLOOP, Op::MIRP_rp0_min_rnd_black, Op::ALIGNRP});  // 4
  def({Op::SRP0, Op::SLOOP, Op::MIRP_rp0_rnd_grey, Op::ALIGNRP});       // 5
  def({Op::SRP0, Op::SLOOP, Op::MDRP_rp0_min_rnd_black, Op::ALIGNRP});  // 6
  def({Op::SRP0, Op::SLOOP, Op::MDRP_rp0_rnd_grey, Op::ALIGNRP});       // 7
  def({Op::SRP0, Op::MIRP_rp0_min_rnd_black});                          // 8
  def({Op::SRP0, Op::MIRP_rp0_rnd_grey});                               // 9
  def({Op::SRP0, Op::MDRP_rp0_min_rnd_black});                          // 10
  def({Op::SRP0, Op::MDRP_rp0_rnd_grey});                               // 11
  def({Op::MDRP_rnd_grey});                                             // 12
  def({Op::MDRP});                                                      // 13
  // 14: twilight point i at height value i. The push is written out as the
  // byte sequence 1, 0,0, 1,1, ..., h-1,h-1, 0 (bottom to top): SZPS 0,
  // then MIAP[rnd] pops (cvt, point) pairs, then SZPS 1.
  a.fdef().op(Op::SVTCA_y);
  if (h > 0) {
    const int n = 2 * h + 2;
    // PUSHB takes up to 8 bytes and keeps the count in its opcode: h = 3 gives n = 8 and the bytes
    // 1 0 0 1 1 2 2 0. From h = 4 on, NPUSHB carries n in one byte, so 2h + 2 must not exceed 255.
    if (n <= 8) {
      a.raw(static_cast<std::uint8_t>(byte(Op::PUSHB) + n - 1));
    } else {
      a.op(Op::NPUSHB).raw(static_cast<std::uint8_t>(n));
    }
    a.raw(1);
    for (int i = 0; i < h; ++i) a.raw(static_cast<std::uint8_t>(i)).raw(static_cast<std::uint8_t>(i));
    a.raw(0);
    a.op(Op::SZPS);
    for (int i = 0; i < h; ++i) a.op(Op::MIAP_rnd);
    a.op(Op::SZPS);
  }
  a.endf();
  return a.bytes();
}

int make_plain_cvt(const ControlValueLists& cv, SfntFile* sfnt) try {
  if (cv_heights(cv).count <= 0 && cv_stems(cv).count <= 0) return 0;
  return add_table_bytes(sfnt, sfnt_tag("cvt "), plain_cvt_bytes(cv));
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

int make_plain_prep(const ControlValueLists& cv, int threshold, int rule, GlyphStore* store, SfntFile* sfnt) try {
  int pushed = 0;
  const int st = add_table_bytes(sfnt, sfnt_tag("prep"), plain_prep_bytes(cv, threshold, rule, pushed));
  // pushed was set while the bytes were built; it is recorded once the table has been added.
  if (st == 0 && store) store->prep_stack_depth = static_cast<std::int16_t>(pushed);
  return st;
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

int make_plain_fpgm(const ControlValueLists& cv, GlyphStore* store, SfntFile* sfnt) try {
  int h = cv_heights(cv).count < 0 ? 0 : cv_heights(cv).count;
  if (h > kMaxTwilightHeights) {
    std::printf("FPGM: %d heights, only the first %d get twilight points.\n", h, kMaxTwilightHeights);
    // Clamped here as well, so the twilight count stored below agrees with function 14.
    h = kMaxTwilightHeights;
  }
  const int st = add_table_bytes(sfnt, sfnt_tag("fpgm"), plain_fpgm_bytes(h));
  if (st == 0 && store) {
    store->max_zones = static_cast<std::int16_t>(h > 0 ? 2 : 1);
    store->max_twilight_points = static_cast<std::int16_t>(h);
    store->max_storage = 0;
    store->max_function_defs = 15;
    store->max_instruction_defs = 0;
  }
  return st;
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

}  // namespace orl::truetype
