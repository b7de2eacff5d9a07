// The glyph outline reader (see glyph_outline.h).
#include "import/sfnt/glyph_outline.h"

#include <cstdio>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "import/sfnt/cmap_table.h"
#include "import/sfnt/tt_tables.h"

namespace {

// A glyph's points as the font numbers them, without closing points.
struct RawOutline {
  std::vector<float> x, y;
  // Holds 1 for a point on the curve and 0 for one off it, parallel to x and y.
  std::vector<std::uint8_t> on;
  std::vector<int> ends;  // last point index of each contour
  std::size_t size() const { return x.size(); }
};

// What stays the same through the whole recursion over components. The spans only borrow the
// tables, which must outlive the decoding.
struct GlyphSource {
  std::span<const std::uint8_t> glyf, loca;
  std::int16_t format;
  int capacity;
};

// Points plus one closing point a contour must fit the capacity.
bool fits(const RawOutline& o, const GlyphSource& src) {
  // A four-point contour needs five places.
  return o.size() + o.ends.size() <= static_cast<std::size_t>(src.capacity);
}

// Reads the glyph's entry and the one after it, which is where its data end. The order of the two
// offsets is not checked here; callers must do that.
bool loca_offsets(std::span<const std::uint8_t> loca, std::int16_t format, std::uint32_t glyph,
                  std::uint32_t* start, std::uint32_t* end) {
  orl::ByteCursor c(loca);
  if (format == 1) {
    // The 64-bit product cannot wrap for a large glyph number.
    if (!c.seek(4ull * glyph)) return false;
    *start = c.u32be();
    *end = c.u32be();
  } else {
    if (!c.seek(2ull * glyph)) return false;
    *start = 2u * c.u16be();
    *end = 2u * c.u16be();
  }
  return c.ok();
}

// Reads the data in their stored order: contour ends, instructions, flags, all x, all y. Nothing
// is appended to out until the whole glyph has been read and checked, so a damaged glyph leaves
// out unchanged.
TtStatus decode_simple(std::span<const std::uint8_t> g, const GlyphSource& src, RawOutline& out) {
  orl::ByteCursor c(g);
  std::int16_t contours = c.i16be();
  c.skip(8);
  if (!c.ok()) return kGlyphDamaged;
  if (contours <= 0) return 0;
  // Scratch arrays kept from glyph to glyph (decode_simple never nests).
  thread_local std::vector<int> ends;
  thread_local std::vector<std::uint8_t> flags;
  thread_local std::vector<std::int32_t> xs, ys;
  ends.resize(static_cast<std::size_t>(contours));
  int prev = -1;
  for (auto& e : ends) {
    e = c.u16be();
    // Strict ascent gives every contour at least one point, which emit needs. The ok() test leaves
    // reads past the end to the check further down.
    if (e <= prev && c.ok()) return kGlyphDamaged;  // contours must end in ascending order
    prev = e;
  }
  std::uint16_t ilen = c.u16be();
  c.skip(ilen);
  if (!c.ok()) return kGlyphDamaged;
  // The last contour's end fixes the number of points: ends 3 and 7 mean 8 points.
  const std::size_t n = static_cast<std::size_t>(ends.back()) + 1;
  // Tested before the arrays are sized. Ends 3 and 7 in an empty outline need 8 + 2 = 10 places,
  // closing points included.
  if (out.size() + n + out.ends.size() + ends.size() > static_cast<std::size_t>(src.capacity))
    return kGlyphTooManyPoints;
  flags.clear();
  flags.reserve(n);
  while (flags.size() < n) {
    std::uint8_t f = c.u8();
    if (!c.ok()) return kGlyphDamaged;
    flags.push_back(f);
    // Bit 0x08 says that a repeat count follows: 0x09 then 3 gives four equal flags. Repeats
    // beyond the last point are cut off, so flags ends with exactly n entries.
    if (f & 0x08) {
      std::uint8_t more = c.u8();
      for (int k = 0; k < more && flags.size() < n; ++k) flags.push_back(f);
    }
  }
  xs.resize(n);
  ys.resize(n);
  // Coordinates are stored as steps from the previous point. With short_bit the step is one byte
  // and same_bit gives its sign; without it, same_bit means no step and no bytes, otherwise a
  // signed word follows. For x, flag 0x12 with byte 5, then 0x02 with byte 3, gives 5 and then 2.
  auto coords = [&](std::vector<std::int32_t>& v, std::uint8_t short_bit, std::uint8_t same_bit) {
    std::int32_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint8_t f = flags[i];
      if (f & short_bit) {
        std::int32_t d = c.u8();
        at += (f & same_bit) ? d : -d;
      } else if (!(f & same_bit)) {
        at += c.i16be();
      }
      v[i] = at;
    }
  };
  // Both calls advance the same cursor, so x must come first: the y bytes begin where the x bytes
  // stop.
  coords(xs, 0x02, 0x10);
  coords(ys, 0x04, 0x20);
  if (!c.ok()) return kGlyphDamaged;
  const int base = static_cast<int>(out.size());
  out.x.reserve(out.size() + n);
  out.y.reserve(out.size() + n);
  out.on.reserve(out.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    out.x.push_back(static_cast<float>(xs[i]));
    out.y.push_back(static_cast<float>(ys[i]));
    out.on.push_back(flags[i] & 0x01);
  }
  for (int e : ends) out.ends.push_back(base + e);
  return 0;
}

// The cast to signed must come before the division: 0x4000 gives 1.0, 0x2000 gives 0.5 and 0xC000
// gives -1.0.
float f2dot14(std::uint16_t v) { return static_cast<float>(static_cast<std::int16_t>(v)) / 16384.0f; }

// Declared ahead because decode and decode_composite call each other.
TtStatus decode(std::uint32_t start, std::uint32_t end, const GlyphSource& src, int depth, RawOutline& out);

TtStatus decode_composite(std::span<const std::uint8_t> g, const GlyphSource& src, int depth, RawOutline& out) {
  // This also ends the recursion for a glyph that contains itself. The outermost glyph has depth
  // 0; a simple glyph at depth 16 is still decoded, a composite there is refused.
  if (depth >= kMaxComponentDepth) return kGlyphTooDeep;
  orl::ByteCursor c(g);
  // Passes over the contour count and the box.
  c.skip(10);
  std::uint16_t flags;
  do {
    flags = c.u16be();
    std::uint16_t glyph = c.u16be();
    // Offsets (bit 1) are signed, point numbers unsigned; words with bit 0.
    std::int32_t a1, a2;
    if (flags & 0x0001) {
      a1 = c.u16be();
      a2 = c.u16be();
      if (flags & 0x0002) {
        a1 = static_cast<std::int16_t>(a1);
        a2 = static_cast<std::int16_t>(a2);
      }
    } else {
      a1 = c.u8();
      a2 = c.u8();
      // The byte 0xFB is point 251 when it is a number, but -5 when it is an offset.
      if (flags & 0x0002) {
        a1 = static_cast<std::int8_t>(a1);
        a2 = static_cast<std::int8_t>(a2);
      }
    }
    float xs = 1, s01 = 0, s10 = 0, ys = 1;
    // Only one form of the transform is read; if several bits are set, the first in this order
    // wins. With none set the identity stays.
    if (flags & 0x0008) {
      xs = ys = f2dot14(c.u16be());
    } else if (flags & 0x0040) {
      xs = f2dot14(c.u16be());
      ys = f2dot14(c.u16be());
    } else if (flags & 0x0080) {
      xs = f2dot14(c.u16be());
      s01 = f2dot14(c.u16be());
      s10 = f2dot14(c.u16be());
      ys = f2dot14(c.u16be());
    }
    if (!c.ok()) return kGlyphDamaged;
    std::uint32_t s, e;
    if (!loca_offsets(src.loca, src.format, glyph, &s, &e)) return kGlyphDamaged;
    // Each component gets an outline of its own, so its points count from 0 and can be transformed
    // without touching those already placed. It is a local, not a kept scratch object, because the
    // recursion needs one per level.
    RawOutline comp;
    if (TtStatus st = decode(s, e, src, depth + 1, comp)) return st;
    if (flags & (0x0008 | 0x0040 | 0x0080)) {
      for (std::size_t i = 0; i < comp.size(); ++i) {
        // Both inputs are copied first, since x is overwritten before y is computed. With xs = ys
        // = 0, s01 = 1 and s10 = -1, the point (10, 0) becomes (0, 10).
        float px = comp.x[i], py = comp.y[i];
        comp.x[i] = xs * px + s10 * py;
        comp.y[i] = s01 * px + ys * py;
      }
    }
    float dx, dy;
    if (flags & 0x0002) {
      dx = static_cast<float>(a1);
      dy = static_cast<float>(a2);
    } else {
      if (a1 < 0 || static_cast<std::size_t>(a1) >= out.size() || a2 < 0 ||
          static_cast<std::size_t>(a2) >= comp.size())
        return comp.size() ? kGlyphDamaged : 0;
      // The component's point is taken after its transform. If the glyph's point is (100, 50) and
      // the component's (30, 20), everything moves by (70, 30).
      dx = out.x[a1] - comp.x[a2];
      dy = out.y[a1] - comp.y[a2];
    }
    const int base = static_cast<int>(out.size());
    for (std::size_t i = 0; i < comp.size(); ++i) {
      out.x.push_back(comp.x[i] + dx);
      out.y.push_back(comp.y[i] + dy);
      out.on.push_back(comp.on[i]);
    }
    // The component's ends count from its own first point, so they are shifted by the points
    // placed before it.
    for (int en : comp.ends) out.ends.push_back(base + en);
    // Tested after each component, so a long component list stops soon after the capacity is
    // passed.
    if (!fits(out, src)) return kGlyphTooManyPoints;
  } while (flags & 0x0020);
  return 0;
}

TtStatus decode(std::uint32_t start, std::uint32_t end, const GlyphSource& src, int depth, RawOutline& out) {
  if (start == end) return 0;  // empty glyph: nothing
  // With start > end refused here, the length computed below cannot wrap.
  if (start > end || end > src.glyf.size()) return kGlyphDamaged;
  auto g = src.glyf.subspan(start, end - start);
  orl::ByteCursor c(g);
  std::int16_t contours = c.i16be();
  if (!c.ok()) return kGlyphDamaged;
  // A count of 0 goes to decode_simple, which adds no points.
  return contours >= 0 ? decode_simple(g, src, out) : decode_composite(g, src, depth, out);
}

// Writes the raw points closed into the caller's arrays.
void emit(const RawOutline& o, int* last, std::int16_t* codes, float* x, float* y) {
  // k is the next place to write and first the raw index where the contour begins; k runs ahead of
  // the raw index by one for each contour already closed. Three on-curve points come out as codes
  // 12, 13, 13, 13 with *last 3. Callers must have checked the capacity, as nothing is checked
  // here.
  int k = 0, first = 0;
  for (int e : o.ends) {
    for (int i = first; i <= e; ++i, ++k) {
      codes[k] = o.on[i] ? 13 : 14;
      x[k] = o.x[i];
      y[k] = o.y[i];
    }
    // The first point's on/off code is copied before the 12 below replaces it. The index
    // expression steps back over the contour to that point: with k = 3, first = 0 and e = 2 it is
    // 0.
    codes[k] = codes[k - (e - first + 1)];
    x[k] = o.x[first];
    y[k] = o.y[first];
    codes[k - (e - first + 1)] = 12;
    ++k;
    first = e + 1;
  }
  *last = k - 1;
}

}  // namespace

int read_loca_entry(const SfntFile* f, std::uint16_t glyph, std::uint16_t numGlyphs, std::int16_t indexToLocFormat,
                    std::uint32_t* start, std::uint32_t* end) {
  *start = *end = 0;
  SfntTable* loca = nullptr;
  if (!find_sfnt_table(f, sfnt_tag("loca"), &loca)) return 4;
  std::uint32_t s, e;
  // The outputs are written only for a usable pair, otherwise the zeros set above stand.
  if (loca_offsets({loca->data, loca->length}, indexToLocFormat, glyph, &s, &e) && s <= e) {
    *start = s;
    *end = e;
  }
  return glyph;
}

// The caller's arrays are written only once the whole glyph is decoded and known to fit; on an
// error only *last has been set, to -1.
TtStatus read_glyph_outline(std::span<const std::uint8_t> glyf, std::uint32_t start, std::uint32_t end,
                            std::span<const std::uint8_t> loca, std::int16_t indexToLocFormat, int capacity,
                            int* last, std::int16_t* codes, float* x, float* y) {
  *last = -1;
  GlyphSource src{glyf, loca, indexToLocFormat, capacity};
  // The outline's arrays keep their room from glyph to glyph.
  thread_local RawOutline o;
  // Cleared on entry, not on exit, because an error return can leave a half-built outline behind.
  o.x.clear();
  o.y.clear();
  o.on.clear();
  o.ends.clear();
  if (TtStatus st = decode(start, end, src, 0, o)) return st;
  if (!fits(o, src)) return kGlyphTooManyPoints;
  emit(o, last, codes, x, y);
  return 0;
}

TtStatus read_simple_glyph(std::span<const std::uint8_t> glyph, int capacity, int* last, std::int16_t* codes,
                           float* x, float* y) {
  *last = -1;
  orl::ByteCursor c(glyph);
  std::int16_t contours = c.i16be();
  if (!c.ok()) return kGlyphDamaged;
  if (contours < 0) {
    *last = 0;
    return 0;
  }
  // Empty tables are enough, since decode_simple uses only the capacity from here.
  GlyphSource src{{}, {}, 0, capacity};
  RawOutline o;
  if (TtStatus st = decode_simple(glyph, src, o)) return st;
  emit(o, last, codes, x, y);
  return 0;
}

bool glyph0_advance(const SfntFile* f, std::uint16_t* advance) {
  SfntTable* t = nullptr;
  if (!find_sfnt_table(f, sfnt_tag("hmtx"), &t) || t->data == nullptr || t->length < 2) return false;
  *advance = static_cast<std::uint16_t>(t->data[0] << 8 | t->data[1]);
  return true;
}

void get_char_glyph_box(const SfntFile* f, std::uint16_t code, std::int16_t* xMin, std::int16_t* xMax,
                        std::int16_t* yMin, std::int16_t* yMax, int* failed) {
  *failed = 1;
  *xMin = *xMax = *yMin = *yMax = 0;
  SfntTable *maxp_t = nullptr, *head_t = nullptr, *glyf = nullptr, *loca = nullptr, *cmap_t = nullptr;
  MaxpRecord* maxp = nullptr;
  HeadRecord* head = nullptr;
  CmapTable* cmap = nullptr;
  TtStatus st = 0;
  if (find_sfnt_table(f, sfnt_tag("maxp"), &maxp_t))
    st = parse_maxp_table(maxp_t->data, maxp_t->length, &maxp);
  else
    std::printf("Warning: cannot get MAXP Table !!!\n");
  if (find_sfnt_table(f, sfnt_tag("head"), &head_t)) {
    TtStatus hs = parse_head_table(head_t->data, head_t->length, &head);
    // The first failure is the one kept and reported.
    if (!st) st = hs;
  } else {
    std::printf("Warning: cannot get Font Header Table !!!\n");
  }
  if (!find_sfnt_table(f, sfnt_tag("glyf"), &glyf)) std::printf("Warning: cannot get GLYPH_DATA_TABLE  !!!\n");
  if (!find_sfnt_table(f, sfnt_tag("loca"), &loca)) std::printf("Warning: cannot get LOCA Table !!!\n");
  // The character map is parsed only when everything before it succeeded; otherwise cmap stays
  // null and no lookup is made.
  if (!st && glyf && loca && find_sfnt_table(f, sfnt_tag("cmap"), &cmap_t))
    st = parse_cmap_table(cmap_t->data, cmap_t->length, &cmap);
  if (st) {
    std::printf(">>> ERROR: during processing ! (%d) \n\n", st);
  } else if (glyf && loca && cmap) {
    bool has4 = false;
    for (std::uint16_t i = 0; i < cmap->numTables; ++i) has4 = has4 || cmap->subtables[i].format == 4;
    if (has4) {
      std::uint16_t glyph = cmap4_glyph_index(cmap, code);
      std::uint32_t s = 0, e = 0;
      // Without maxp there is no glyph count to compare with, and the range check is left to
      // loca_offsets.
      bool in_range = !maxp || glyph < maxp->numGlyphs;
      if (in_range && loca_offsets({loca->data, loca->length}, head ? head->indexToLocFormat : 0, glyph, &s, &e)) {
        // An empty glyph counts as found, with the zero box set at the start.
        if (s == e) {
          *failed = 0;
        } else if (s < e && e <= glyf->length && e - s >= 10) {
          // The box follows the two-byte contour count, with both minima before both maxima; the
          // 10 bytes required above cover all of it.
          orl::ByteCursor c(glyf->data + s, e - s);
          c.skip(2);
          *xMin = c.i16be();
          *yMin = c.i16be();
          *xMax = c.i16be();
          *yMax = c.i16be();
          *failed = 0;
        }
      }
    }
  }
  // There is no early return above, so every path releases the parsed tables here.
  free_maxp_table(&maxp);
  free_head_table(&head);
  free_cmap_table(&cmap);
}

int btest(int flag, long bit) {
  if (bit < 0 || bit > 15) {
    std::fprintf(stderr, "btest : Bad bitnumber : %ld\n", bit);
    return 0;
  }
  return (flag >> bit) & 1;
}
