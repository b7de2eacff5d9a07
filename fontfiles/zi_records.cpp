// ZI font records: FDBL, FOHD, SCAL, FINF (FontInfoTable), FORT and FOGL
// (value pairs): loading at open, rebuilding at save, defaults.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/zi_file.h"
#include "fontfiles/zi_internal.h"

namespace zi_detail {

// Writes day, month and year as three 16-bit values in the file's byte order. It does nothing when
// fewer than six bytes remain at `offset`.
void stamp_date(ZiFile& f, uint32_t offset) {
  ZiRecord& r = f.rec[ZI_FOHD];
  if (r.data.size() < offset + 6) return;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  uint8_t* p = r.data.data() + offset;
  f.st16(p, uint16_t(t.tm_mday));
  f.st16(p + 2, uint16_t(t.tm_mon + 1));
  // tm_year counts from 1900, so 2024 is stored as 124; the month above is shifted from 0..11 to
  // 1..12.
  f.st16(p + 4, uint16_t(t.tm_year));
}

// Fills f.fohd from the FOHD buffer through the accessors, so the byte order must have been
// selected before. The character count at 128 is not taken here.
void load_fohd(ZiFile& f) {
  uint8_t* p = f.rec[ZI_FOHD].data.data();
  ZiFohdValues& v = f.fohd;
  v.unit_size = int32_t(f.ld32(p + 92));
  // A unit size of zero or less is replaced in the buffer as well as in f.fohd, so that both hold
  // the same number.
  if (v.unit_size <= 0) {
    v.unit_size = 15000;
    f.st32(p + 92, 15000);
  }
  v.ascent = int32_t(f.ld32(p + 96));
  v.second_height = int32_t(f.ld32(p + 100));
  v.descent = int32_t(f.ld32(p + 104));
  v.value_a = int16_t(f.ld16(p + 108));
  v.value_b = int16_t(f.ld16(p + 110));
  v.ext_xmin = int32_t(f.ld32(p + 112));
  v.ext_xmax = int32_t(f.ld32(p + 116));
  v.ext_ymin = int32_t(f.ld32(p + 120));
  v.ext_ymax = int32_t(f.ld32(p + 124));
  // Must come last: the default pairs are computed from the heights just loaded.
  zi_default_pairs(f);
}

// Counterpart of load_fohd with the same field positions, plus the character count. The size check
// covers that last field, which ends at byte 132; a shorter buffer is left untouched.
void store_fohd(ZiFile& f) {
  ZiRecord& r = f.rec[ZI_FOHD];
  if (r.data.size() < kFohdMin) return;
  uint8_t* p = r.data.data();
  const ZiFohdValues& v = f.fohd;
  f.st32(p + 92, uint32_t(v.unit_size));
  f.st32(p + 96, uint32_t(v.ascent));
  f.st32(p + 100, uint32_t(v.second_height));
  f.st32(p + 104, uint32_t(v.descent));
  f.st16(p + 108, uint16_t(v.value_a));
  f.st16(p + 110, uint16_t(v.value_b));
  f.st32(p + 112, uint32_t(v.ext_xmin));
  f.st32(p + 116, uint32_t(v.ext_xmax));
  f.st32(p + 120, uint32_t(v.ext_ymin));
  f.st32(p + 124, uint32_t(v.ext_ymax));
  f.st32(p + kFohdCount, f.char_count);
}

namespace {
// Data bytes of an item as written: padded to a multiple of 4, and never
// more than an item length field (16 bits) can describe.
uint32_t padded(uint32_t n) { return std::min<uint32_t>((n + 3u) & ~3u, 65528u); }
}  // namespace

// Rebuilds FINF in two passes, one summing the sizes and one writing. Each item is a keyword, a
// length that includes these four head bytes, and padded data: 5 text bytes occupy 8, giving an
// item length of 12. Items with data_length 0 are left out.
int build_finf(ZiFile& f) {
  ZiRecord& r = f.rec[ZI_FINF];
  release(r);
  uint64_t sum = 0;
  for (const FontInfoItem& it : f.info.items)
    if (it.data_length != 0) sum += 4 + padded(it.data_length);
  // An item with a value takes at least 8 bytes, so this means there is nothing to write; the
  // record stays released with length 0.
  if (sum <= 4) return 0;
  if (sum > 0xFFFFFFF0u || !alloc(r.data, sum)) return zi_status::alloc_failure;
  uint8_t* p = r.data.data();
  for (const FontInfoItem& it : f.info.items) {
    if (it.data_length == 0) continue;
    const uint32_t dl = padded(it.data_length);
    f.st16(p, it.keyword);
    f.st16(p + 2, uint16_t(4 + dl));
    if (it.kind == 0) {
      f.st32(p + 4, it.number);
    } else {
      // Copies no more than the item really holds; the rest of the padded space keeps the zeros
      // from alloc.
      const size_t n = std::min<size_t>({it.bytes.size(), size_t(it.data_length), size_t(dl)});
      if (n > 0) std::memcpy(p + 4, it.bytes.data(), n);
    }
    p += 4 + dl;
  }
  r.length = uint32_t(sum);
  return 0;
}

int build_pair_records(ZiFile& f) {
  if (!f.pairs) return 0;
  const ZiValuePairs* lists[2] = {&f.pairs->fort, &f.pairs->fogl};
  const int recs[2] = {ZI_FORT, ZI_FOGL};
  for (int k = 0; k < 2; ++k) {
    const ZiValuePairs& l = *lists[k];
    // An empty list leaves its record as it was instead of clearing it.
    if (l.count <= 0) continue;
    ZiRecord& r = f.rec[recs[k]];
    std::vector<uint8_t> buf;
    if (!alloc(buf, uint64_t(l.count) * 4)) return zi_status::alloc_failure;
    for (int i = 0; i < l.count; ++i) {
      f.st16(buf.data() + 4 * i, uint16_t(l.first[i]));
      f.st16(buf.data() + 4 * i + 2, uint16_t(l.second[i]));
    }
    // Swapped in only once completely filled, so a failed allocation leaves this record intact.
    r.data.swap(buf);
    r.length = uint32_t(l.count) * 4;
  }
  return 0;
}

// Replaces the lists with the pairs of FORT and FOGL, four bytes per pair. A record shorter than
// one pair leaves its list alone, so default pairs set earlier survive.
int read_pair_records(ZiFile& f) {
  if (!f.pairs) return zi_status::alloc_failure;
  ZiValuePairs* lists[2] = {&f.pairs->fort, &f.pairs->fogl};
  const int recs[2] = {ZI_FORT, ZI_FOGL};
  for (int k = 0; k < 2; ++k) {
    const ZiRecord& r = f.rec[recs[k]];
    if (r.length < 4) continue;
    const uint32_t n = r.length / 4;
    // Has to precede zi_pairs_grow, which looks at the low 16 bits only: 65536 would become 0
    // there and report success without growing.
    if (n > 32767) return zi_status::alloc_failure;  // more than a list can count
    ZiValuePairs& l = *lists[k];
    if (int s = zi_pairs_grow(l, n)) return s;
    for (uint32_t i = 0; i < n; ++i) {
      l.first[i] = int16_t(f.ld16(r.data.data() + 4 * i));
      l.second[i] = int16_t(f.ld16(r.data.data() + 4 * i + 2));
    }
    l.count = int16_t(n);
  }
  return 0;
}

// Multiplies the four 16-bit bounds of a character header by the factor at w + 22 and stretches
// the font extents to include them. Extents never shrink here. With a 2-byte code the bounds start
// at byte 16 and the factor is at 24; a bound of 300 with factor 10 counts as 3000.
void widen_extents(ZiFile& f, const uint8_t* header) {
  const uint32_t w = f.code_width();
  const int32_t s = int16_t(f.ld16(header + w + 22));
  const int32_t v[4] = {int16_t(f.ld16(header + w + 14)) * s, int16_t(f.ld16(header + w + 16)) * s,
                        int16_t(f.ld16(header + w + 18)) * s, int16_t(f.ld16(header + w + 20)) * s};
  ZiFohdValues& e = f.fohd;
  e.ext_xmin = std::min(e.ext_xmin, v[0]);
  e.ext_xmax = std::max(e.ext_xmax, v[1]);
  e.ext_ymin = std::min(e.ext_ymin, v[2]);
  e.ext_ymax = std::max(e.ext_ymax, v[3]);
}

}  // namespace zi_detail

using namespace zi_detail;

// Only the low 16 bits of the keyword count. Keywords in neither list give 3, whose data the
// reader and build_finf handle as plain bytes, like text.
int zi_info_kind(uint32_t keyword) {
  const uint32_t k = keyword & 0xFFFFu;
  auto in = [k](uint32_t a, uint32_t b) { return k >= a && k <= b; };
  if (k == 16 || k == 24 || k == 25 || in(28, 31) || k == 33 || k == 34 || k == 64 || in(67, 71) ||
      k == 129 || in(131, 145) || k == 256 || k == 257 || in(260, 267) || in(277, 281) || k == 283 || k == 286 || k == 287)
    return 0;
  if (in(17, 23) || k == 26 || k == 27 || k == 32 || k == 65 || k == 66 || k == 128 || k == 130 ||
      k == 258 || k == 259 || in(268, 276) || k == 282 || k == 284)
    return 1;
  if (k == 285) return 2;
  return 3;
}

// Makes room for keywords up to n and never shrinks the table. Added items have data_length 0, so
// build_finf passes over the gaps between used keywords.
int zi_info_grow(FontInfoTable& t, uint32_t n) {
  n &= 0xFFFFu;
  if (n == 0 || n <= t.items.size()) return 0;
  try {
    t.items.resize(n);
  } catch (const std::bad_alloc&) {
    return zi_status::alloc_failure;
  }
  return 0;
}

// Walks the FINF items and files each under its keyword, so a repeated keyword overwrites the
// earlier value. Damaged data ends the walk with status 0 and keeps the items read so far; only
// lack of memory is an error.
int zi_info_read(const ZiFile& f, FontInfoTable& t) {
  const ZiRecord& r = f.rec[ZI_FINF];
  const bool be = f.big_endian();
  orl::ByteCursor c(r.data.data(), std::min<size_t>(r.length, r.data.size()));
  while (c.has(4)) {
    const uint16_t k = c.u16(be);
    const uint16_t il = c.u16(be);
    // An item length below 4 cannot be walked past: the rest is unusable.
    if (il < 4) break;
    const uint32_t dl = il - 4u;
    // Keyword 0 has no place in the table, as item k - 1 holds keyword k.
    if (k == 0) { c.skip(dl); continue; }
    if (int s = zi_info_grow(t, k)) return s;
    FontInfoItem& it = t.items[k - 1];
    it.keyword = k;
    it.kind = int16_t(zi_info_kind(k));
    // Cleared first and set again only after the value is read, so an item cut short counts as
    // having no value.
    it.data_length = 0;
    if (dl == 0) continue;
    // An item whose data runs past the end of FINF ends the reading.
    if (!c.has(dl)) break;
    orl::ByteCursor data(c.view(dl));
    if (it.kind == 0) {
      if (!data.has(4)) break;
      it.number = data.u32(be);
    } else {
      try {
        it.bytes.resize(dl);
      } catch (const std::bad_alloc&) {
        return zi_status::alloc_failure;
      }
      data.bytes(it.bytes.data(), dl);
    }
    // This is the padded length from the file: a text of 5 bytes saved earlier comes back with 8,
    // trailing zeros included.
    it.data_length = uint16_t(dl);
  }
  return 0;
}

// Swapping with an empty vector gives the memory back, which clear() need not do.
void zi_info_free(FontInfoTable& t) { std::vector<FontInfoItem>().swap(t.items); }

std::unique_ptr<ZiPairsBlock> zi_pairs_new() {
  return std::unique_ptr<ZiPairsBlock>(new (std::nothrow) ZiPairsBlock);
}

void zi_pairs_init(ZiPairsBlock& b) {
  b.fort.count = b.fort.capacity = 0;
  b.fogl.count = b.fogl.capacity = 0;
}

// Ensures room for n pairs without changing count. Both arrays are enlarged as copies and then
// swapped, so running out of memory leaves the list unchanged and the arrays equally long.
int zi_pairs_grow(ZiValuePairs& l, uint32_t n) {
  n &= 0xFFFFu;
  if (n == 0 || int32_t(n) <= l.capacity) return 0;
  if (n > 32767) return zi_status::alloc_failure;
  try {
    std::vector<int16_t> a(l.first), b(l.second);
    a.resize(n, 0);
    b.resize(n, 0);
    l.first.swap(a);
    l.second.swap(b);
  } catch (const std::bad_alloc&) {
    return zi_status::alloc_failure;
  }
  l.capacity = int16_t(n);
  return 0;
}

// Returns the 0-based index of an equal pair if there is one, otherwise appends. A full list grows
// by 10; from a capacity above 32757 that would pass the 16-bit limit, so the call fails.
int zi_pairs_add(int16_t first, int16_t second, ZiValuePairs& l, int32_t& index) {
  for (int i = 0; i < l.count; ++i) {
    if (l.first[i] == first && l.second[i] == second) { index = i; return 0; }
  }
  if (l.count >= l.capacity)
    if (l.capacity > 32767 - 10 || zi_pairs_grow(l, uint32_t(l.capacity) + 10) != 0) return zi_status::alloc_failure;
  l.first[l.count] = first;
  l.second[l.count] = second;
  index = l.count++;
  return 0;
}

void zi_pairs_free(ZiPairsBlock& b) {
  for (ZiValuePairs* l : {&b.fort, &b.fogl}) {
    std::vector<int16_t>().swap(l->first);
    std::vector<int16_t>().swap(l->second);
    l->count = l->capacity = 0;
  }
}

// Sets the first four FOGL pairs to ascent, second height, baseline 0 and negated descent, each
// with second value 0. The initial heights give 10000, 7000, 0 and -3750.
void zi_default_pairs(ZiFile& f) {
  if (!f.pairs) return;
  ZiValuePairs& l = f.pairs->fogl;
  if (l.capacity < 4 && zi_pairs_grow(l, 4) != 0) return;
  const int16_t v[4] = {int16_t(f.fohd.ascent), int16_t(f.fohd.second_height), 0, int16_t(-f.fohd.descent)};
  for (int i = 0; i < 4; ++i) { l.first[i] = v[i]; l.second[i] = 0; }
  // Count is only raised, so pairs after the fourth remain in the list.
  if (l.count < 4) l.count = 4;
}
