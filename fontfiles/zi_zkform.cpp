// The ZI character block from and into the arrays of a ZK character
// record, the comparison before a rewrite, and the two-file access.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "fontfiles/zi_internal.h"

namespace {

// Saturates instead of wrapping: 40000 gives 32767, where a bare cast would turn it negative.
int16_t round16(double v) {
  const int r = orl::ftn::nint(v);
  return int16_t(std::clamp(r, -32768, 32767));
}

// Magnitude of a point word: the quotient rounded (halves upward) plus 1.
int16_t point_magnitude(double v) {
  // The added 1 leaves a point at distance 0 with a nonzero word that can carry a sign. 2.5 gives
  // trunc(4.0) = 4; below -1 the offset drops to 0.5, so -3 gives |trunc(-2.5)| = 2.
  double r = std::fabs(v >= -1 ? std::trunc(v + 1.5) : std::trunc(v + 0.5));
  return int16_t(r < 32767.0 ? r : 32767.0);
}

// Raises s but never lowers it, so calls can be chained over many values and the largest need
// wins. 40000 needs trunc(1.22) + 1 = 2.
void widen(int16_t& s, double magnitude) {
  if (magnitude > 32767.0) {
    const double need = std::trunc(magnitude / 32767.0) + 1;
    s = int16_t(std::max<double>(s, std::min(need, 32767.0)));
  }
}

int32_t point_count_of(const float* header) { return std::max(0, orl::ftn::trunc_i32(header[7])); }

}  // namespace

// Looks at header slots 8 to 15 alone; zk_form_encode widens the result further for the points
// themselves.
void zk_form_scale(const float* header, int16_t& s) {
  s = 1;
  for (int i = 8; i <= 15; ++i) widen(s, std::fabs(double(header[i])));
}

// Fills f.wr_buf[0..3] and f.wr_len with the four parts of a record. x and header are shifted in
// place, so a caller that still needs the original coordinates must keep a copy.
int zk_form_encode(ZiFile& f, uint32_t code, float* header, const int16_t* directory, const int16_t* codes, float* x,
                   float* y) try {
  const uint32_t w = f.code_width();
  const uint32_t hl = f.header_length();
  const int32_t np = point_count_of(header);
  // The directory opens with its own length in words as a block/word pair, then has six words per
  // contour: 14 words mean (14 - 2) / 6 = 2 contours.
  const long dir_words = orl::ftn::from_block_word(directory[0], directory[1]);
  if (dir_words < 2 || (dir_words - 2) % 6 != 0) return zi_status::bad_lengths;
  const int32_t nc = int32_t((dir_words - 2) / 6);
  long sum = 0;
  for (int32_t i = 0; i < nc; ++i) {
    const int16_t n = directory[2 + 6 * i + 5];
    if (n < 0) return zi_status::bad_lengths;
    sum += n;
  }
  // A smaller sum passes; points behind the last contour are still written.
  if (sum > np) return zi_status::bad_lengths;

  // Shift to x minimum 0, as the record form stores it.
  const float xmin = header[12];
  for (int32_t i = 0; i < np; ++i) x[i] -= xmin;
  header[13] -= std::trunc(xmin);
  header[12] = 0;
  int16_t s;
  // Must follow the shift, so that the divisor is chosen from the slots as they will be stored.
  zk_form_scale(header, s);
  // Points further from the minimum than the metrics say widen the divisor.
  for (int32_t i = 0; i < np; ++i) {
    // The + 1 matches the one in point_magnitude: a distance of 32767 would need the word 32768,
    // so s becomes 2.
    widen(s, std::fabs(double(x[i])) + 1);
    widen(s, std::fabs(double(y[i]) - header[14]) + 1);
  }

  // The last three parts each start with their own 4-byte length, and the fourth holds nothing
  // else. Two contours and 10 points give 28, 44 and 4 bytes after the header.
  const uint32_t sizes[4] = {hl, uint32_t(4 + 12 * nc), uint32_t(4 + 4 * uint64_t(np)), 4};
  const uint64_t total = uint64_t(sizes[0]) + sizes[1] + sizes[2] + sizes[3];
  if (total > 0xFFFFFFF0u) return zi_status::bad_lengths;
  for (int k = 0; k < 4; ++k) {
    // A buffer that is already large enough is kept, so wr_len, not the buffer's size, tells how
    // many bytes count.
    if (f.wr_buf[k].size() < sizes[k] && !zi_detail::alloc(f.wr_buf[k], sizes[k])) {
      f.wr_len[k] = 0;
      return zi_status::alloc_failure;
    }
    f.wr_len[k] = sizes[k];
  }
  uint8_t* h = f.wr_buf[0].data();
  // The stores below leave gaps, such as the two bytes after the total length; without the
  // clearing a reused buffer would carry over bytes of an earlier character.
  std::memset(h, 0, hl);
  if (w == 2) f.st16(h, uint16_t(code)); else f.st32(h, code);
  f.st32(h + w, uint32_t(total));
  f.st32(h + w + 6, uint32_t(np));
  // Slots 10 and 11 are left out because zk_form_decode derives them from these six.
  const int slots[6] = {8, 9, 12, 13, 14, 15};
  for (int i = 0; i < 6; ++i) f.st16(h + w + 10 + 2 * i, uint16_t(round16(double(header[slots[i]]) / s)));
  f.st16(h + w + 22, uint16_t(s));

  uint8_t* p = f.put32(f.wr_buf[1].data(), sizes[1]);
  int32_t first = 0;
  for (int32_t i = 0; i < nc; ++i) {
    const int16_t* e = directory + 2 + 6 * i;
    // The index of the contour's first point replaces the block/word position in entry words 0 and
    // 1: contours of 4 and 6 points start at 0 and 4.
    p = f.put32(p, uint32_t(first));
    for (int k = 2; k < 6; ++k) p = f.put16(p, uint16_t(e[k]));
    first += e[5];
  }
  p = f.put32(f.wr_buf[2].data(), sizes[2]);
  for (int32_t i = 0; i < np; ++i) {
    int16_t px = point_magnitude(double(x[i]) / s);
    int16_t py = point_magnitude((double(y[i]) - header[14]) / s);
    // The signs carry the code: 12 (-,+), 13 (-,-), 15 (+,-), any other (+,+). With ymin 100 and s
    // 2, y 150 is stored with magnitude 26.
    const int c = std::abs(codes[i]);
    if (c == 12 || c == 13) px = int16_t(-px);
    if (c == 13 || c == 15) py = int16_t(-py);
    p = f.put16(p, uint16_t(px));
    p = f.put16(p, uint16_t(py));
  }
  f.put32(f.wr_buf[3].data(), 4);
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// Counts come from the part sizes and are held against the capacities before any array is written.
// A later failure can leave the directory partly filled.
int zk_form_decode(ZiFile& f, float* header, int16_t* directory, int32_t directory_capacity, float* x, float* y,
                   int16_t* codes, int32_t point_capacity) {
  const uint32_t w = f.code_width();
  const bool be = f.big_endian();
  for (int k = 0; k < 3; ++k)
    if (f.rd_part[k] == nullptr || f.rd_size[k] < 4) return zi_status::bad_lengths;
  const int32_t nc = int32_t((f.rd_size[1] - 4) / 12);
  const int32_t np = int32_t((f.rd_size[2] - 4) / 4);
  if (6 * int64_t(nc) + 2 > directory_capacity || np > point_capacity) return zi_status::array_too_small;

  orl::ByteCursor hc(f.rd_part[0], f.rd_size[0]);
  const uint32_t code = w == 2 ? hc.u16(be) : hc.u32(be);
  hc.skip(6);
  const uint32_t head_points = hc.u32(be);
  int32_t word[7];  // advance, lsb, xmin, xmax, ymin, ymax, s
  for (int32_t& v : word) v = int16_t(hc.u16(be));
  const int32_t s = word[6];
  if (!hc.ok() || s < 1) return zi_status::bad_lengths;

  const long dir_words = 6L * nc + 2;
  // 400 contours make 2402 words, split into 1 and 354.
  directory[0] = int16_t(dir_words / 2048);
  directory[1] = int16_t(dir_words % 2048);
  orl::ByteCursor cc(f.rd_part[1], f.rd_size[1]);
  cc.skip(4);
  for (int32_t i = 0; i < nc; ++i) {
    int16_t* e = directory + 2 + 6 * i;
    const uint32_t first = cc.u32(be);
    // Two words per point behind two length words, counted from 1: point 0 lies at word 3, point
    // 10 at word 23.
    const auto pos = orl::ftn::to_block_word(2L * long(first) + 3);
    e[0] = int16_t(pos.block);
    e[1] = int16_t(pos.word);
    for (int k = 2; k < 6; ++k) e[k] = int16_t(cc.u16(be));
    // The count is taken as unsigned, so -1 counts as 65535 instead of lowering the sum.
    if (!cc.ok() || uint64_t(first) + uint16_t(e[5]) > uint64_t(np)) return zi_status::bad_lengths;
  }
  orl::ByteCursor pc(f.rd_part[2], f.rd_size[2]);
  pc.skip(4);
  for (int32_t i = 0; i < np; ++i) {
    const int32_t px = int16_t(pc.u16(be)), py = int16_t(pc.u16(be));
    codes[i] = int16_t(px < 0 ? (py < 0 ? 13 : 12) : (py < 0 ? 15 : 14));
    x[i] = float(std::abs(px) - 1 + word[2]) * float(s);
    // Undoes the encoding: magnitude 26 with ymin 50 and s 2 gives (26 - 1 + 50) * 2 = 150.
    y[i] = float(std::abs(py) - 1 + word[4]) * float(s);
  }
  // Point area, directory and 17 header words: 10 points in one contour give 22 + 8 + 17 = 47.
  const long total_words = (2L * np + 2) + dir_words + 17;
  const auto tw = orl::ftn::to_block_word(total_words);
  const float extent_words = float(word[3] - word[2]);
  header[0] = float(tw.block);
  header[1] = float(tw.word);
  header[2] = 3;
  header[3] = float(code);
  header[4] = 0;
  header[5] = 12;
  header[6] = 1;
  header[7] = float(head_points);
  header[8] = float(word[0] * s);
  header[9] = float(word[1] * s);
  header[10] = extent_words * float(s);
  // What the advance leaves to the right of the outline: 500 - 50 - 400 = 50, times s.
  header[11] = (float(word[0] - word[1]) - extent_words) * float(s);
  header[12] = 0;
  header[13] = header[10];
  header[14] = float(word[4] * s);
  header[15] = float(word[5] * s);
  header[16] = 1;
  return 0;
}

// Needs the result of zk_form_encode in f.wr_buf. Returns 0 for equal records and 1 for a
// difference, but also 1 when the stored character is not found or cannot be read.
int zk_form_unchanged(ZiFile& f, uint32_t code) {
  ZiCharEntry e;
  if (zi_find_char(f, code, e) != 0 || zi_read_char_data(f, e) != 0) return 1;
  // Passes over the code, which the lookup has matched, the total length and the two bytes behind
  // it.
  const uint32_t from = f.code_width() + 6u;
  if (f.rd_size[0] != f.wr_len[0] || f.rd_size[0] < from) return 1;
  if (std::memcmp(f.rd_part[0] + from, f.wr_buf[0].data() + from, f.rd_size[0] - from) != 0) return 1;
  for (int k = 1; k <= 2; ++k) {
    if (f.rd_size[k] != f.wr_len[k]) return 1;
    if (std::memcmp(f.rd_part[k], f.wr_buf[k].data(), f.rd_size[k]) != 0) return 1;
  }
  return 0;
}

int zi_char_copy_access(int function, uint32_t& code, ZiFile& first, ZiFile& second) {
  ZiCharEntry e;
  switch (function) {
    case 1: case 2: case 7: {
      int s = function == 1 ? zi_find_char(first, code, e)
            : function == 2 ? zi_next_char(first, code, e) : zi_prev_char(first, code, e);
      if (s == 0) s = zi_read_char_data(first, e);
      if (s == 0) s = zi_char_decode(first, second.chr);
      return s;
    }
    case 3: case 4: case 5:
      // Tested before the encoding, so a read-only target is refused with its buffers untouched.
      if (second.mode == 4) return zi_status::read_only;
      if (int s = zi_char_encode(first.chr, second)) return s;
      return zi_write_char(second, function, code);
    case 6:
      return zi_delete_char(first, code);
    default:
      return 0;
  }
}
