// The hinted character ZiChar and its coding inside a ZI file.
//
// Character block, in the file's byte order, w = code width:
//   head (FDBL header length): code (w), u32 total length, u16 0, u32 point
//     count, i16 advance/s, lsb/s, xmin/s, xmax/s, ymin/s, ymax/s, i16 s;
//   contours: u32 length 4 + 12n; per contour u32 first point, i16
//     orientation, nesting, reserved, point count;
//   points: u32 length 4 + 4n; per point i16 X, Y with |X| = round((x -
//     xmin)/s) + 1, |Y| likewise; the signs carry the point code;
//   hints: u32 length; per non-empty list u16 kind, u16 section length
//     (entry bytes, + 4 in files of FDBL version 259 or more), the entries.
#include "fontfiles/zi_char.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/zi_file.h"
#include "fontfiles/zi_internal.h"

namespace {

// Converts characters between ZiChar, with float coordinates and lists of hints, and the four byte
// parts of a ZiFile: head, contours, points and hints. Encoding moves the outline to start at x =
// 0, picks one divisor that brings all values into 16 bits and fills f.wr_buf; decoding reads
// f.rd_part and multiplies back. Some hint entries hold indexes into value pairs that belong to a
// file, so hints taken to another file are first translated into its pair lists. zi_char_access
// sets the order: find, read, then decode; or encode, then write.
bool is_fogl_kind(int k) { return k == 3 || k == 8 || k == 14; }
// Entries of these kinds have three words, with the pair index in the last; the fogl kinds have
// two, again with the index last. Kind 15 is in neither group because it carries one index of each
// sort.
bool is_fort_kind(int k) { return k == 4 || k == 5 || (k >= 9 && k <= 12) || (k >= 16 && k <= 19); }

// Rounds half away from zero into the 16-bit range.
int16_t round16(double v) {
  double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
  if (!(r > -32768.0)) r = -32768.0;
  if (!(r < 32767.0)) r = 32767.0;
  return int16_t(r);
}

// Magnitude of a point word: the quotient rounded (halves upward) plus 1.
int16_t point_magnitude(double v) {
  double r = v >= -1 ? std::trunc(v + 1.5) : std::trunc(v + 0.5);
  r = std::fabs(r);
  if (!(r < 32767.0)) r = 32767.0;
  return int16_t(r);
}

// Buffers grow but never shrink, so their size may exceed the current part; wr_len holds the
// length that counts.
bool grow_buffer(std::vector<uint8_t>& b, uint32_t n) {
  if (b.size() >= n) return true;
  return zi_detail::alloc(b, n);
}

// Bytes of the hint part for the given lists.
uint64_t hint_part_size(const ZiHintBlock* h) {
  uint64_t n = 4;
  if (h == nullptr) return n;
  for (const ZiHintList& l : *h)
    if (l.count > 0) n += uint64_t(l.count) * l.entry_size + 4;
  return n;
}

}  // namespace

// Sizes are in bytes. For kinds 1 to 26 they are even and at most 8, so an entry is one to four
// 16-bit words and fits the four-word buffer in zi_hints_remap.
int zi_hint_entry_size(int kind) {
  switch (kind) {
    case 1: case 2: case 6: case 7: case 13: case 20: case 21: return 2;
    case 3: case 8: case 14: return 4;
    case 15: case 22: case 23: case 24: case 25: case 26: return 8;
    default: return kind >= 1 && kind <= 26 ? 6 : 1;
  }
}

// Gives back the storage as well as zeroing the fields, so it also resets a character already in
// use.
void zi_char_init(ZiChar& c) {
  c.code = 0;
  c.scale = 0;
  c.point_count = 0;
  c.advance = c.lsb = c.extent = c.rsb = 0;
  c.xmin = c.xmax = c.ymin = c.ymax = 0;
  c.contours.count = 0;
  c.points.count = 0;
  zi_contours_free(c.contours);
  zi_points_free(c.points);
  c.hints.reset();
  // The pair lists are only borrowed; zi_char_decode points this at those of the file, so nothing
  // is freed here.
  c.pairs = nullptr;
}

// Swapping with an empty temporary releases the memory, which clear() would not do.
void zi_contours_free(ZiContours& c) {
  std::vector<int32_t>().swap(c.last);
  std::vector<int16_t>().swap(c.orientation);
  std::vector<int16_t>().swap(c.nesting);
  std::vector<int16_t>().swap(c.reserved);
  c.capacity = 0;
  c.count = 0;
}

void zi_points_free(ZiPoints& p) {
  std::vector<int16_t>().swap(p.code);
  std::vector<float>().swap(p.x);
  std::vector<float>().swap(p.y);
  p.capacity = 0;
  p.count = 0;
}

void zi_hints_free(std::unique_ptr<ZiHintBlock>& h) { h.reset(); }

// Frees the arrays and hints but leaves code, metrics and pairs as they are; zi_char_init resets
// those too.
void zi_char_free(ZiChar& c) {
  zi_contours_free(c.contours);
  zi_points_free(c.points);
  zi_hints_free(c.hints);
}

// Keeps existing entries and zeroes the new ones; count is left to the caller.
int zi_contours_grow(ZiContours& c, uint32_t capacity) {
  if (c.capacity >= capacity) return 0;
  try {
    c.last.resize(capacity, 0);
    c.orientation.resize(capacity, 0);
    c.nesting.resize(capacity, 0);
    c.reserved.resize(capacity, 0);
  } catch (const std::bad_alloc&) {
    // A first growth that fails halfway releases what it got. Otherwise the old capacity stays
    // valid, since no array has become shorter than it.
    if (c.capacity == 0) zi_contours_free(c);
    return zi_status::alloc_failure;
  }
  c.capacity = capacity;
  return 0;
}

int zi_points_grow(ZiPoints& p, uint32_t capacity) {
  if (p.capacity >= capacity) return 0;
  try {
    p.code.resize(capacity, 0);
    p.x.resize(capacity, 0);
    p.y.resize(capacity, 0);
  } catch (const std::bad_alloc&) {
    if (p.capacity == 0) zi_points_free(p);
    return zi_status::alloc_failure;
  }
  // Raised only after all three arrays have grown, so capacity never promises more than the
  // shortest one holds.
  p.capacity = capacity;
  return 0;
}

// The list of kind k sits at index k - 1, and this is where it gets its entry size, which the
// coding and copying code divides and multiplies by. Returns null when memory runs out.
std::unique_ptr<ZiHintBlock> zi_hints_new() {
  std::unique_ptr<ZiHintBlock> h(new (std::nothrow) ZiHintBlock);
  if (!h) return h;
  for (int k = 1; k <= kZiHintKinds; ++k) {
    (*h)[k - 1].kind = uint16_t(k);
    (*h)[k - 1].entry_size = uint16_t(zi_hint_entry_size(k));
  }
  return h;
}

// The entry must supply entry_size / 2 words and must not point into l.entries, because growing
// may move that storage. Room is added eight entries at a time: with capacity 8, the ninth append
// makes it 16.
int zi_hint_append(ZiHintList& l, const int16_t* entry) {
  const size_t words = l.entry_size / 2;
  if (l.count >= l.capacity) {
    if (l.count >= 32767 || l.capacity > 65535 - 8) return zi_status::alloc_failure;
    try {
      l.entries.resize(size_t(l.capacity + 8) * words, 0);
    } catch (const std::bad_alloc&) {
      return zi_status::alloc_failure;
    }
    l.capacity = uint16_t(l.capacity + 8);
  }
  std::copy(entry, entry + words, l.entries.begin() + ptrdiff_t(size_t(l.count) * words));
  ++l.count;
  return 0;
}

// Looks at the counts because a hint block may be allocated with all its lists empty.
int zi_char_has_hints(const ZiChar& c) {
  if (!c.hints) return 0;
  for (const ZiHintList& l : *c.hints)
    if (l.count > 0) return 1;
  return 0;
}

std::unique_ptr<ZiChar> zi_char_new(uint32_t contour_capacity, uint32_t point_capacity) {
  std::unique_ptr<ZiChar> c(new (std::nothrow) ZiChar);
  if (!c) return c;
  zi_char_init(*c);
  // The grow functions return 0 on success, so any other value ends here, and the unique_ptr frees
  // what was already built.
  if (zi_contours_grow(c->contours, contour_capacity) || zi_points_grow(c->points, point_capacity)) return nullptr;
  c->hints = zi_hints_new();
  if (!c->hints) return nullptr;
  return c;
}

// Finds the smallest whole divisor that brings the largest magnitude into 16 bits. 32767 gives 1,
// 32768 gives 2, and 40000 gives 2, which stores it as 20000. The 2 added to distances leaves room
// for the 1 that point_magnitude adds and for rounding.
int16_t zi_char_scale(const ZiChar& c) {
  double d = c.advance;
  for (double v : {double(c.lsb), double(c.xmin), double(c.xmax), double(c.ymin),
                   double(c.xmax) - c.xmin + 2, double(c.ymax) - c.ymin + 2})
    d = std::max(d, std::fabs(v));
  // Points lying further from the minimum than the metrics say would not
  // fit their words: they widen the divisor too.
  const int32_t n = std::min<int32_t>(c.points.count, int32_t(c.points.capacity));
  for (int32_t i = 0; i < n; ++i) {
    d = std::max(d, std::fabs(double(c.points.x[i]) - c.xmin) + 2);
    d = std::max(d, std::fabs(double(c.points.y[i]) - c.ymin) + 2);
  }
  const double s = std::trunc((d + 0.5) / 32768.0) + 1;
  // Written in negated form so that NaN and infinity end at the largest divisor instead of
  // reaching the cast.
  if (!(s < 32767.0)) return 32767;
  return int16_t(s);
}

// Rebuilds the hints with indexes valid in fp, adding pairs to it as needed. The character's own
// lists stay untouched.
int zi_hints_remap(const ZiChar& c, std::unique_ptr<ZiHintBlock>& out, ZiPairsBlock& fp) {
  out = zi_hints_new();
  if (!out) return zi_status::alloc_failure;
  if (!c.hints) return 0;
  for (int k = 1; k <= kZiHintKinds; ++k) {
    const ZiHintList& src = (*c.hints)[k - 1];
    ZiHintList& dst = (*out)[k - 1];
    if (src.count <= 0) continue;
    const bool needs_pairs = is_fogl_kind(k) || is_fort_kind(k) || k == 15;
    if (needs_pairs && c.pairs == nullptr) continue;  // copied without entries
    const size_t words = src.entry_size / 2;
    try {
      // Sized for every source entry; count then rises only for those kept, so entries after a
      // dropped one move up and leave no gap.
      dst.entries.assign(size_t(src.count) * words, 0);
    } catch (const std::bad_alloc&) {
      return zi_status::alloc_failure;
    }
    dst.capacity = uint16_t(src.count);
    // Translates one index through a list; false drops the entry.
    auto translate = [&](int16_t& word, const ZiValuePairs& own, ZiValuePairs& file, bool keep_low) {
      const uint16_t idx = uint16_t(word);
      // Returns 0 to keep the entry, -1 to drop it and a positive status to stop. 0xFFFF, and in
      // the fogl lists the indexes 0 to 3, are not looked up and pass unchanged.
      if (idx == 0xFFFF || (keep_low && idx < 4)) return 0;
      // An index past the end of the character's pair list has no value to carry over, so its
      // entry is dropped.
      if (idx >= own.count) return -1;
      int32_t ni;
      if (int s = zi_pairs_add(own.first[idx], own.second[idx], file, ni)) return s;
      word = int16_t(ni);
      return 0;
    };
    for (int i = 0; i < src.count; ++i) {
      // Works on a copy, since translate overwrites the index in place. Kinds without indexes
      // leave r at 0 and are copied as they are.
      int16_t e[4] = {};
      std::copy_n(src.entries.begin() + ptrdiff_t(size_t(i) * words), words, e);
      int r = 0;
      if (is_fogl_kind(k)) {
        r = translate(e[1], c.pairs->fogl, fp.fogl, true);
      } else if (is_fort_kind(k)) {
        r = translate(e[2], c.pairs->fort, fp.fort, false);
      } else if (k == 15) {
        r = translate(e[2], c.pairs->fort, fp.fort, false);
        if (r == 0) r = translate(e[3], c.pairs->fogl, fp.fogl, true);
      }
      if (r > 0) return r;
      if (r < 0) continue;
      std::copy_n(e, words, dst.entries.begin() + ptrdiff_t(size_t(dst.count) * words));
      ++dst.count;
    }
  }
  return 0;
}

// Fills f.wr_buf and f.wr_len but does not store the character; zi_write_char follows for that.
// The character itself changes: its points, xmin, xmax and point_count are updated.
int zi_char_encode(ZiChar& c, ZiFile& f) try {
  const uint32_t w = f.code_width();
  const uint32_t hl = f.header_length();
  const ZiHintBlock* lists = c.hints.get();
  std::unique_ptr<ZiHintBlock> copies;
  // A character decoded from this same file shares its pair lists, so its indexes already fit and
  // the copy is saved.
  if (hint_part_size(lists) > 4 && c.pairs != f.pairs.get()) {
    if (!f.pairs) {
      f.pairs = zi_pairs_new();
      if (!f.pairs) return zi_status::alloc_failure;
    }
    if (int s = zi_hints_remap(c, copies, *f.pairs)) return s;
    lists = copies.get();
  }
  // The size of the lists actually coded (translation may drop entries).
  const uint64_t hint_size = hint_part_size(lists);
  // From version 259 on, a section's length includes its own 4 bytes of kind and length. Three
  // entries of 6 bytes are written as 22 there and as 18 in older files, though the space taken is
  // the same.
  const bool v259 = f.fdbl[0] >= 259;
  // The section length is a 16-bit word, so a longer list is refused here, before the character is
  // altered.
  if (lists != nullptr)
    for (const ZiHintList& l : *lists)
      if (l.count > 0 && uint64_t(l.count) * l.entry_size + (v259 ? 4 : 0) > 0xFFFF) return zi_status::bad_lengths;

  // Counts are held between 0 and the capacity, so the loops below stay inside the arrays whatever
  // the caller has set.
  const int32_t nc = std::max<int32_t>(0, std::min<int32_t>(c.contours.count, int32_t(c.contours.capacity)));
  const int32_t np = std::max<int32_t>(0, std::min<int32_t>(c.points.count, int32_t(c.points.capacity)));
  const uint64_t contour_size = 4 + 12 * uint64_t(nc);
  const uint64_t point_size = 4 + 4 * uint64_t(np);
  const uint64_t total = hl + point_size + contour_size + hint_size;
  if (total > 0xFFFFFFF0u) return zi_status::bad_lengths;

  c.point_count = np;
  float m = c.xmax;
  for (int32_t i = 0; i < np; ++i) m = std::min(m, c.points.x[i]);
  // Moves the outline so that its smallest x is 0. Points from 50 to 450 with xmax 450 become 0 to
  // 400 with xmax 400; advance and lsb stay. A second encoding finds m = 0 and moves nothing.
  if (m != 0) {
    c.xmin = 0;
    c.xmax -= m;
    for (int32_t i = 0; i < np; ++i) c.points.x[i] -= m;
  }
  // Must follow the shift, because the divisor depends on xmin, xmax and the points.
  const int16_t s = zi_char_scale(c);

  const uint32_t sizes[4] = {hl, uint32_t(contour_size), uint32_t(point_size), uint32_t(hint_size)};
  for (int k = 0; k < 4; ++k) {
    if (!grow_buffer(f.wr_buf[k], sizes[k])) {
      // A length of 0 marks the part whose buffer could not be had.
      f.wr_len[k] = 0;
      return zi_status::alloc_failure;
    }
    f.wr_len[k] = sizes[k];
  }

  uint8_t* h = f.wr_buf[0].data();
  // The fields below end at w + 24; whatever a longer header has after them stays 0.
  std::memset(h, 0, hl);
  if (w == 2) f.st16(h, uint16_t(c.code)); else f.st32(h, c.code);
  f.st32(h + w, uint32_t(total));
  f.st16(h + w + 4, 0);
  f.st32(h + w + 6, uint32_t(np));
  const float metrics[6] = {c.advance, c.lsb, c.xmin, c.xmax, c.ymin, c.ymax};
  // Dividing loses up to half a divisor: with s = 2 an advance of 40001 is stored as 20001 and
  // decoded as 40002.
  for (int i = 0; i < 6; ++i) f.st16(h + w + 10 + 2 * i, uint16_t(round16(double(metrics[i]) / s)));
  f.st16(h + w + 22, uint16_t(s));
  const int16_t sh = int16_t(f.ld16(h + w + 22));

  uint8_t* p = f.wr_buf[1].data();
  p = f.put32(p, uint32_t(contour_size));
  int32_t first = 0;
  for (int32_t i = 0; i < nc; ++i) {
    const int32_t last = c.contours.last[i];
    p = f.put32(p, uint32_t(first));
    p = f.put16(p, uint16_t(c.contours.orientation[i]));
    p = f.put16(p, uint16_t(c.contours.nesting[i]));
    p = f.put16(p, uint16_t(c.contours.reserved[i]));
    // ZiContours keeps the last point of each contour, while the file keeps the first point and a
    // count. Last points 3 and 7 are written as 0 with 4 points and 4 with 4 points, so contours
    // must follow one another without gaps.
    p = f.put16(p, uint16_t(last - first + 1));
    first = last + 1;
  }

  p = f.wr_buf[2].data();
  p = f.put32(p, uint32_t(point_size));
  for (int32_t i = 0; i < np; ++i) {
    int16_t x = point_magnitude((double(c.points.x[i]) - c.xmin) / sh);
    int16_t y = point_magnitude((double(c.points.y[i]) - c.ymin) / sh);
    // With s = 1, a point 100 units right of xmin with code 12 is written as x = -101. Codes other
    // than 12, 13 and 15 leave both words positive and come back as 14.
    switch (c.points.code[i]) {
      case 12: x = int16_t(-x); break;
      case 13: x = int16_t(-x); y = int16_t(-y); break;
      case 15: y = int16_t(-y); break;
      default: break;  // 14
    }
    p = f.put16(p, uint16_t(x));
    p = f.put16(p, uint16_t(y));
  }

  p = f.wr_buf[3].data();
  // The stored length covers these 4 bytes too; zi_char_decode uses it as the limit of its
  // reading.
  p = f.put32(p, uint32_t(hint_size));
  if (lists != nullptr) {
    for (const ZiHintList& l : *lists) {
      if (l.count <= 0) continue;
      const uint32_t bytes = uint32_t(l.count) * l.entry_size;
      p = f.put16(p, l.kind);
      p = f.put16(p, uint16_t(bytes + (v259 ? 4 : 0)));
      for (uint32_t i = 0; i < bytes / 2; ++i) p = f.put16(p, uint16_t(l.entries[i]));
    }
  }
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// Works on the four parts in f.rd_part, which must be loaded first. Checks come in between the
// assignments, so after a failure the character may be partly overwritten.
int zi_char_decode(ZiFile& f, ZiChar& c) try {
  const uint32_t w = f.code_width();
  const bool be = f.big_endian();
  // Ties the hint indexes to this file's lists. The pointer is borrowed, so the character's hints
  // can be translated only while those lists exist.
  c.pairs = f.pairs.get();
  // Each part must at least hold 4 bytes, the size of the length word that opens the last three.
  for (int k = 0; k < 4; ++k)
    if (f.rd_part[k] == nullptr || f.rd_size[k] < 4) return zi_status::bad_lengths;

  orl::ByteCursor head(f.rd_part[0], f.rd_size[0]);
  const uint32_t code = w == 2 ? head.u16(be) : head.u32(be);
  head.skip(6);
  const uint32_t np = head.u32(be);
  int32_t word[7];  // advance, lsb, xmin, xmax, ymin, ymax, s
  for (int32_t& v : word) v = int16_t(head.u16(be));
  const int32_t s = word[6];
  if (!head.ok() || s < 1) return zi_status::bad_lengths;
  // Checked before any array grows, so a wrong count cannot ask for more points than the part
  // holds.
  if (uint64_t(np) * 4 + 4 > f.rd_size[2]) return zi_status::bad_lengths;
  c.code = code;
  c.point_count = int32_t(np);
  c.advance = float(word[0] * s);
  c.lsb = float(word[1] * s);
  c.xmax = float((word[3] - word[2]) * s);
  c.xmin = 0;
  c.extent = c.xmax;
  c.rsb = c.advance - c.lsb - c.extent;
  c.ymin = float(word[4] * s);
  c.ymax = float(word[5] * s);
  // The stored divisor has already been multiplied in, so the values are in full units.
  c.scale = 1;

  orl::ByteCursor cp(f.rd_part[1], f.rd_size[1]);
  cp.skip(4);
  // The number of contours comes from the size of the part; the length word at its start is
  // skipped.
  const uint32_t nc = (f.rd_size[1] - 4) / 12;
  if (int st = zi_contours_grow(c.contours, nc)) return st;
  for (uint32_t i = 0; i < nc; ++i) {
    const uint32_t first = cp.u32(be);
    c.contours.orientation[i] = int16_t(cp.u16(be));
    c.contours.nesting[i] = int16_t(cp.u16(be));
    c.contours.reserved[i] = int16_t(cp.u16(be));
    const int32_t count = int16_t(cp.u16(be));
    // Every contour must lie inside the character's points.
    if (!cp.ok() || count < 0 || uint64_t(first) + uint32_t(count) > np) return zi_status::bad_lengths;
    // A contour without points ends one before it starts: first = 0 and count = 0 give -1, which
    // zi_char_encode turns back into a count of 0.
    c.contours.last[i] = int32_t(first) + count - 1;
  }
  // Set only after all contours have passed the check, so a failure never leaves the count
  // covering unread entries.
  c.contours.count = int32_t(nc);

  if (int st = zi_points_grow(c.points, np)) return st;
  orl::ByteCursor pp(f.rd_part[2], f.rd_size[2]);
  pp.skip(4);
  for (uint32_t i = 0; i < np; ++i) {
    const int32_t x = int16_t(pp.u16(be)), y = int16_t(pp.u16(be));
    c.points.code[i] = int16_t(x < 0 ? (y < 0 ? 13 : 12) : (y < 0 ? 15 : 14));
    c.points.x[i] = float(std::abs(x) - 1 + word[2]) * float(s);
    // The word holds the distance from ymin plus 1. With ymin word -20 and s = 2, a stored -101
    // gives (101 - 1 - 20) * 2 = 160.
    c.points.y[i] = float(std::abs(y) - 1 + word[4]) * float(s);
  }
  if (!pp.ok()) return zi_status::bad_lengths;
  c.points.count = int32_t(np);

  orl::ByteCursor hp(f.rd_part[3], std::min(f.ld32(f.rd_part[3]), f.rd_size[3]));
  hp.skip(4);
  // A character without hints gets no block. One that already has a block goes on, so that its old
  // counts are cleared.
  if (hp.remaining() == 0 && !c.hints) return 0;
  if (!c.hints) {
    c.hints = zi_hints_new();
    if (!c.hints) return zi_status::alloc_failure;
  }
  // Clears the hints of the previous character but keeps the storage, which is reused where it is
  // large enough.
  for (ZiHintList& l : *c.hints) l.count = 0;
  const bool v259 = f.fdbl[0] >= 259;
  while (hp.has(2)) {
    const uint16_t kind = hp.u16(be);
    if (kind == 0 || kind > kZiHintKinds) continue;  // passed over word by word
    const uint32_t len = hp.u16(be);
    if (!hp.ok() || (v259 && len < 4)) return zi_status::bad_lengths;
    const uint32_t bytes = v259 ? len - 4 : len;
    if (!hp.has(bytes)) return zi_status::bad_lengths;
    ZiHintList& l = (*c.hints)[kind - 1];
    // Rounds down to whole entries: 20 bytes at 6 per entry give 3, and the 2 left over are
    // ignored.
    const uint32_t n = bytes / l.entry_size;
    if (n > 32767) return zi_status::bad_lengths;
    const size_t words = l.entry_size / 2;
    if (l.capacity < n) {
      // A fresh array is enough because all old entries are about to be overwritten. For the same
      // reason, a second section of a kind replaces the first.
      std::vector<int16_t> fresh(n * words, 0);
      l.entries.swap(fresh);
      l.capacity = uint16_t(n);
    }
    // Reading through a cursor of its own keeps the entries within the bytes of this section.
    orl::ByteCursor section(hp.view(bytes));
    for (size_t i = 0; i < n * words; ++i) l.entries[i] = int16_t(section.u16(be));
    l.count = int16_t(n);
  }
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// Functions 1, 2 and 7 load a character, 3 to 5 store one and 6 deletes; any other number does
// nothing and returns 0.
int zi_char_access(int function, ZiFile& f, ZiChar& c, uint32_t& code) {
  ZiCharEntry e;
  switch (function) {
    case 1: case 2: case 7: {
      int s = function == 1 ? zi_find_char(f, code, e)
            : function == 2 ? zi_next_char(f, code, e) : zi_prev_char(f, code, e);
      // Each step runs only if the one before succeeded, so the first failure is the status
      // returned.
      if (s == 0) s = zi_read_char_data(f, e);
      if (s == 0) s = zi_char_decode(f, c);
      return s;
    }
    case 3: case 4: case 5: {
      if (f.mode == 4) return zi_status::read_only;
      // Must come before zi_write_char, because encoding is what fills the write buffers and their
      // lengths.
      if (int s = zi_char_encode(c, f)) return s;
      return zi_write_char(f, function, code);
    }
    case 6:
      return zi_delete_char(f, code);
    default:
      return 0;
  }
}
