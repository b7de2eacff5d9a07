// The character map reader (see cmap_table.h).
#include "import/sfnt/cmap_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fontfiles/byte_cursor.h"

namespace {

// The body test matters as much as the format: a record whose offset could not be reached keeps
// the zeros of calloc and would otherwise pass for format 0.
const CmapSubtable* first_of_format(const CmapTable* t, std::uint16_t format) {
  if (!t || !t->subtables) return nullptr;
  for (std::uint16_t i = 0; i < t->numTables; ++i)
    if (t->subtables[i].format == format && t->subtables[i].body) return &t->subtables[i];
  return nullptr;
}

// The host-order words of a format 2, 4 or 6 body, with a checked getter.
struct Words {
  const std::uint16_t* w = nullptr;
  std::uint32_t n = 0;
  explicit Words(const CmapSubtable* s) {
    if (s) {
      w = reinterpret_cast<const std::uint16_t*>(s->body);
      n = s->bodyBytes / 2;
    }
  }
  bool has(std::uint32_t i) const { return i < n; }
  // A word outside the body reads as 0, so callers that must tell a missing word from a stored 0
  // ask has() first.
  std::uint16_t at(std::uint32_t i) const { return i < n ? w[i] : 0; }
};

// The parts of a format-4 body: segCount and the first word of each array.
struct Format4 {
  Words w;
  std::uint32_t seg = 0, end0 = 4, start0 = 0, delta0 = 0, range0 = 0, glyphs0 = 0;
  explicit Format4(const CmapSubtable* s) : w(s) {
    // The body starts after the 6-byte header, so word 0 is twice the segment count and the end
    // codes begin at word 4. With 2 segments the arrays start at words 4, 7, 9 and 11, and the
    // glyph array at 13.
    seg = w.at(0) / 2u;
    // The extra 1 skips the padding word between the end codes and the start codes.
    start0 = end0 + seg + 1;
    delta0 = start0 + seg;
    range0 = delta0 + seg;
    glyphs0 = range0 + seg;
    // The arrays follow one another, so testing the last idRangeOffset word covers them all.
    if (!w.has(glyphs0 - 1) && seg) seg = 0;  // arrays beyond the body: nothing is mapped
  }
  std::uint16_t end(std::uint32_t i) const { return w.at(end0 + i); }
  std::uint16_t start(std::uint32_t i) const { return w.at(start0 + i); }
  std::int16_t delta(std::uint32_t i) const { return static_cast<std::int16_t>(w.at(delta0 + i)); }
  std::uint16_t range(std::uint32_t i) const { return w.at(range0 + i); }
};

}  // namespace

// The caller frees *out whatever the status, since a table is left there on errors too. All
// encoding records are read first, then each subtable through its offset.
TtStatus parse_cmap_table(const std::uint8_t* data, std::uint32_t length, CmapTable** out) {
  *out = static_cast<CmapTable*>(std::calloc(1, sizeof(CmapTable)));
  if (!*out) return kTtNoMemory;
  CmapTable& t = **out;
  orl::ByteCursor c = data ? orl::ByteCursor(data, length) : orl::ByteCursor();
  t.version = c.u16be();
  std::uint16_t n = c.u16be();
  if (!c.ok()) return kTtBadValue;
  // A record takes 8 bytes: if 5 are announced and 20 bytes remain, 2 are read and the result is
  // kTtBadValue.
  std::uint16_t fit = static_cast<std::uint16_t>(c.remaining() / 8 < n ? c.remaining() / 8 : n);
  // Zeroed memory keeps unread bodies null, which free_cmap_table and the lookups rely on. At
  // least one element is asked for because calloc may return null for none, which would look like
  // lack of memory.
  t.subtables = static_cast<CmapSubtable*>(std::calloc(fit ? fit : 1, sizeof(CmapSubtable)));
  if (!t.subtables) return kTtNoMemory;
  t.numTables = fit;
  std::vector<std::uint32_t> offsets(fit);
  for (std::uint16_t i = 0; i < fit; ++i) {
    t.subtables[i].platformID = c.u16be();
    t.subtables[i].encodingID = c.u16be();
    offsets[i] = c.u32be();
  }
  TtStatus st = fit < n ? kTtBadValue : 0;
  for (std::uint16_t i = 0; i < fit; ++i) {
    CmapSubtable& s = t.subtables[i];
    // Offsets count from the start of the table, so each subtable gets a fresh cursor. Records
    // that share an offset each get their own copy of the body.
    orl::ByteCursor h(data, length);
    if (!h.seek(offsets[i])) {
      st = kTtBadValue;
      continue;
    }
    s.format = h.u16be();
    std::uint32_t header;
    if (s.format >= 8 && s.format <= 13) {
      h.u16be();
      s.length = h.u32be();
      // Only format, reserved word and length are counted here, so the 32-bit language stays at
      // the front of the body.
      header = 8;
    } else if (s.format == 14) {
      s.length = h.u32be();
      header = 6;
    } else {
      s.length = h.u16be();
      s.language = h.u16be();
      header = 6;
    }
    // A bad header costs only its own subtable: the body stays null and the loop goes on. The
    // length test also keeps the subtraction for bodyBytes from wrapping.
    if (!h.ok() || s.length < header) {
      st = kTtBadValue;
      s.length = 0;
      continue;
    }
    // A subtable that claims to run past the table is read as far as the table goes.
    std::uint32_t avail = length - offsets[i];
    // The header was read in full, so avail is at least header and the cut length still is too.
    if (s.length > avail) s.length = avail;
    s.bodyBytes = s.length - header;
    s.body = static_cast<std::uint8_t*>(std::calloc(s.bodyBytes ? s.bodyBytes : 1, 1));
    if (!s.body) return kTtNoMemory;
    const std::uint8_t* src = data + offsets[i] + header;
    if (s.format == 2 || s.format == 4 || s.format == 6) {
      // An odd last byte is dropped, since the loop below reads pairs: 7 bytes give 3 words.
      s.bodyBytes &= ~1u;
      for (std::uint32_t k = 0; k < s.bodyBytes; k += 2) {
        std::uint16_t v = static_cast<std::uint16_t>((src[k] << 8) | src[k + 1]);
        std::memcpy(s.body + k, &v, 2);
      }
    } else {
      std::memcpy(s.body, src, s.bodyBytes);
    }
  }
  return st;
}

void free_cmap_table(CmapTable** p) {
  if (!p || !*p) return;
  if ((*p)->subtables)
    for (std::uint16_t i = 0; i < (*p)->numTables; ++i) std::free((*p)->subtables[i].body);
  std::free((*p)->subtables);
  std::free(*p);
  *p = nullptr;
}

std::uint16_t cmap4_glyph_index(const CmapTable* t, std::uint16_t code) {
  const CmapSubtable* s = first_of_format(t, 4);
  if (!s) return 0;
  Format4 f(s);
  for (std::uint32_t i = 0; i < f.seg; ++i) {
    // The first segment in table order that holds the code decides, even when it gives glyph 0.
    if (f.start(i) <= code && code <= f.end(i)) {
      // The sum wraps at 16 bits: code 65 with delta -29 gives glyph 36.
      if (f.range(i) == 0) return static_cast<std::uint16_t>(code + f.delta(i));
      // The word idRangeOffset bytes after this segment's idRangeOffset word.
      std::uint32_t word = f.range0 + i + f.range(i) / 2u + (code - f.start(i));
      // With 2 segments, range 4 in segment 0 and code equal to its start, the word is 11 + 0 + 2
      // + 0 = 13, the first of the glyph array. A word past the body gives 0.
      return f.w.at(word);
    }
  }
  return 0;
}

std::uint16_t cmap4_char_code(const CmapTable* t, std::uint16_t glyph) {
  const CmapSubtable* s = first_of_format(t, 4);
  if (!s) return 0;
  Format4 f(s);
  // Phase 1: the delta segments.
  for (std::uint32_t i = 0; i < f.seg; ++i) {
    if (f.delta(i) == 0) continue;
    // Undoes the forward sum: glyph 36 with delta -29 gives code 65.
    std::uint16_t c = static_cast<std::uint16_t>(glyph - f.delta(i));
    if (f.start(i) <= c && c <= f.end(i)) {
      if (c != 0) return c;
      // Code 0 also means "none", so it ends the whole delta search and leaves the glyph to the
      // next phase.
      break;
    }
  }
  // Phase 2: the glyph's first place in the glyph array.
  std::int32_t k = -1;
  for (std::uint32_t j = f.glyphs0; j < f.w.n; ++j)
    if (f.w.at(j) == glyph) {
      k = static_cast<std::int32_t>(j - f.glyphs0);
      break;
    }
  if (k < 0) return 0;
  // Phase 3: the range segment whose array part holds index k.
  for (std::uint32_t i = 0; i < f.seg; ++i) {
    if (f.range(i) == 0) continue;
    // The offset counts from its own word, which lies seg - i words before the glyph array. With 2
    // segments, range 10 in segment 1 gives 5 + 1 - 2 = 4, the array index of the segment's first
    // code. The result can be negative, hence the signed cast.
    std::int32_t base = static_cast<std::int16_t>(f.range(i) / 2 + i - f.seg);
    if (base <= k && k <= base + (f.end(i) - f.start(i))) return static_cast<std::uint16_t>(k - base + f.start(i));
  }
  return 0;
}

// Must give the same answers as cmap4_char_code, so a change to the phases or their order there
// has to be made here as well.
std::vector<std::uint16_t> cmap4_char_codes(const CmapTable* t) {
  const CmapSubtable* s = first_of_format(t, 4);
  if (!s) return {};
  Format4 f(s);
  // A well-formed table's segments do not overlap, so each phase touches
  // each code or array place once; segments heaped over one another could
  // ask for billions of steps, and then the map is not built.
  const std::uint64_t budget = 4 * (0x10000ull + f.w.n) + 4 * static_cast<std::uint64_t>(f.seg);
  std::uint64_t spent = 0;
  // One above the largest 16-bit code, so an empty slot differs from a slot that holds code 0.
  constexpr std::uint32_t kNone = 0x10000;
  // Phase 1: the first delta segment (in table order) holding the code
  // glyph - delta decides; a code of 0 sends the glyph on to phase 2.
  std::vector<std::uint32_t> by_delta(0x10000, kNone);
  for (std::uint32_t i = 0; i < f.seg; ++i) {
    const std::int16_t d = f.delta(i);
    if (d == 0 || f.start(i) > f.end(i)) continue;
    spent += 1u + f.end(i) - f.start(i);
    // An empty result makes Cmap4Reverse ask glyph by glyph; a map that was built has 65536
    // entries even if all are 0.
    if (spent > budget) return {};
    // The counter is 32 bits wide so that a segment ending at 0xFFFF still ends the loop.
    for (std::uint32_t c = f.start(i); c <= f.end(i); ++c) {
      std::uint32_t& slot = by_delta[static_cast<std::uint16_t>(c + d)];
      if (slot == kNone) slot = c;
    }
  }
  // Phase 2: each glyph's first place in the glyph array.
  const std::uint32_t places = f.w.n > f.glyphs0 ? f.w.n - f.glyphs0 : 0;
  std::vector<std::uint32_t> first_place(0x10000, kNone);
  for (std::uint32_t j = 0; j < places; ++j) {
    std::uint32_t& slot = first_place[f.w.at(f.glyphs0 + j)];
    if (slot == kNone) slot = j;
  }
  // Phase 3: the first range segment whose array part holds the place.
  std::vector<std::uint32_t> by_place(places, kNone);
  for (std::uint32_t i = 0; i < f.seg && places; ++i) {
    if (f.range(i) == 0) continue;
    const std::int32_t base = static_cast<std::int16_t>(f.range(i) / 2 + i - f.seg);
    const std::int32_t top = base + (f.end(i) - f.start(i));
    // Only the walked part is clipped to the glyph array; base stays as it is, so k - base still
    // counts from the segment's start code.
    const std::int32_t lo = std::max(base, 0), hi = std::min<std::int32_t>(top, static_cast<std::int32_t>(places) - 1);
    if (lo > hi) continue;
    spent += static_cast<std::uint64_t>(hi - lo) + 1;
    if (spent > budget) return {};
    for (std::int32_t k = lo; k <= hi; ++k)
      if (by_place[k] == kNone) by_place[k] = static_cast<std::uint16_t>(k - base + f.start(i));
  }
  std::vector<std::uint16_t> codes(0x10000, 0);
  for (std::uint32_t g = 0; g < 0x10000; ++g) {
    // A stored code of 0 falls through to the glyph array, as the break does in cmap4_char_code.
    if (by_delta[g] != kNone && by_delta[g] != 0) {
      codes[g] = static_cast<std::uint16_t>(by_delta[g]);
      continue;
    }
    const std::uint32_t k = first_place[g];
    if (k != kNone && by_place[k] != kNone) codes[g] = static_cast<std::uint16_t>(by_place[k]);
  }
  return codes;
}

std::uint16_t cmap0_glyph_index(const CmapTable* t, std::uint16_t code) {
  const CmapSubtable* s = first_of_format(t, 0);
  // Code 0 is never mapped, and the body may hold fewer than 256 bytes.
  if (!s || code == 0 || code > 255 || code >= s->bodyBytes) return 0;
  return s->body[code];
}

std::uint16_t cmap0_char_code(const CmapTable* t, std::uint16_t glyph) {
  const CmapSubtable* s = first_of_format(t, 0);
  if (!s) return 0;
  // The lowest code wins. Glyphs above 255 match nothing, as the entries are single bytes.
  for (std::uint32_t j = 0; j < 256 && j < s->bodyBytes; ++j)
    if (s->body[j] == glyph) return static_cast<std::uint16_t>(j);
  return 0;
}

namespace {
// Subheader h of a format-2 body: firstCode, entryCount, idDelta, and the
// word index of its glyph array part.
struct SubHeader {
  std::uint16_t first, count;
  std::int16_t delta;
  std::uint32_t array;
};
SubHeader sub_header(const Words& w, std::uint32_t h) {
  // The 256 lead-byte words come first, then 4 words for each subheader. Subheader 1 starts at
  // word 260; an idRangeOffset of 10 there puts its array at 263 + 5 = 268.
  std::uint32_t at = 256 + 4 * h;
  return {w.at(at), w.at(at + 1), static_cast<std::int16_t>(w.at(at + 2)), at + 3 + w.at(at + 3) / 2u};
}
}  // namespace

std::uint16_t cmap2_glyph_index(const CmapTable* t, std::uint16_t code) {
  const CmapSubtable* s = first_of_format(t, 2);
  if (!s) return 0;
  Words w(s);
  if (!w.has(255)) return 0;
  // The stored key is the subheader number times 8: for code 0x8140, a word 0x81 of 16 selects
  // subheader 2, and 0x40 is then looked up in it.
  SubHeader sh = sub_header(w, w.at(code >> 8) / 8u);
  std::uint32_t low = code & 0xFFu;
  if (sh.first <= low && low < std::uint32_t(sh.first) + sh.count) {
    std::uint32_t j = sh.array + (low - sh.first);
    if (!w.has(j)) return 0;
    return static_cast<std::uint16_t>(w.at(j) + sh.delta);
  }
  return 0;
}

std::uint16_t cmap2_char_code(const CmapTable* t, std::uint16_t glyph) {
  const CmapSubtable* s = first_of_format(t, 2);
  if (!s) return 0;
  Words w(s);
  if (!w.has(255)) return 0;
  std::uint32_t hmax = 0;
  // The number of subheaders is not stored, so the largest key gives the last one.
  for (int k = 0; k < 256; ++k) hmax = std::max<std::uint32_t>(hmax, w.at(k) / 8u);
  for (std::uint32_t h = 0; h <= hmax; ++h) {
    if (!w.has(256 + 4 * h + 3)) break;
    SubHeader sh = sub_header(w, h);
    for (std::uint32_t j = 0; j < sh.count; ++j) {
      if (!w.has(sh.array + j)) break;
      if (static_cast<std::int32_t>(sh.delta) + w.at(sh.array + j) != glyph) continue;
      std::uint32_t low = sh.first + j, high = 0;
      // The lowest lead byte that selects this subheader becomes the high byte: 0x81 with low byte
      // 0x41 gives 0x8141. If none selects it, the high byte stays 0.
      for (int k = 0; k < 256; ++k)
        if (w.at(k) / 8u == h) {
          high = static_cast<std::uint32_t>(k);
          break;
        }
      std::uint16_t code = static_cast<std::uint16_t>(high * 256 + low);
      if (code != 0) return code;
      break;  // only the first match of a subheader counts
    }
  }
  return 0;
}

std::uint8_t unicode_to_cp1252(std::uint16_t code) {
  if (code < 256) return static_cast<std::uint8_t>(code);
  static constexpr struct {
    std::uint16_t u;
    std::uint8_t b;
  } kTable[] = {
      {0x0152, 0x8C}, {0x0153, 0x9C}, {0x0160, 0x8A}, {0x0161, 0x9A}, {0x0178, 0x9F}, {0x0192, 0x83},
      {0x02C6, 0x88}, {0x02DC, 0x98}, {0x2013, 0x96}, {0x2014, 0x97}, {0x2018, 0x91}, {0x2019, 0x92},
      {0x201A, 0x82}, {0x201C, 0x93}, {0x201D, 0x94}, {0x201E, 0x84}, {0x2020, 0x86}, {0x2021, 0x87},
      {0x2022, 0x95}, {0x2026, 0x85}, {0x2030, 0x89}, {0x2039, 0x8B}, {0x203A, 0x9B}, {0x2122, 0x99},
      {0x2212, 0x2D},
  };
  // Codes from 256 up are matched exactly, for example 0x2019 to 0x92.
  for (const auto& e : kTable)
    if (e.u == code) return e.b;
  return 0x2A;
}
