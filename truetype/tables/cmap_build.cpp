// The 'cmap' builder: formats 0, 4 and 2.
#include "truetype/tables/cmap_build.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Builds a 'cmap' table from the glyph records and adds it to the font file. make_cmap_table
// drives the work: one maker for each kind of code collects code and glyph pairs or fills a byte
// map, a format function encodes sorted pairs, add_entry stores the result, and encode_cmap_table
// joins the subtables behind their directory. Makers use records whose font number is 0 or the
// store's own. Some steps also raise the store's counter and the cached glyph count, so calling
// them changes more than the build.
bool selected(const GlyphStore* store, const GlyphRecord& r) {
  return r.font_number == 0 || r.font_number == store->font_number;
}

// An entry with the same platform and encoding is overwritten and takes no new slot, so the later
// subtable wins. The data excludes the six bytes for format, length and language, which
// encode_cmap_table adds; hence at most 65529 bytes fit the 16-bit length.
TtStatus add_entry(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, std::uint16_t format,
                   std::vector<std::uint8_t>&& data) {
  if (data.size() + 6 > 0xFFFF) return kTtBadValue;
  CmapBuildEntry* e = nullptr;
  for (auto& x : build.entries)
    if (x.platformID == platform && x.encodingID == encoding) e = &x;
  if (e == nullptr) {
    if (static_cast<int>(build.entries.size()) >= build.slots) return kTtNoMemory;
    build.entries.emplace_back();
    e = &build.entries.back();
    e->platformID = platform;
    e->encodingID = encoding;
  }
  e->format = format;
  e->language = 0;
  e->length = static_cast<std::uint16_t>(data.size());
  e->data = std::move(data);
  return 0;
}

// Equal codes end up with the lowest glyph first. Both format functions keep the first pair of a
// code, so the lowest glyph index wins, whatever the record order.
void sort_pairs(std::vector<CodePair>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const CodePair& a, const CodePair& b) { return compare_code_pairs(a, b) < 0; });
}

// A code of a record that fits 16 bits; a larger one is reported once.
bool bmp_code(const GlyphRecord& r, std::int32_t code, const char* what) {
  // Negative codes pass here; callers have to drop them beforehand.
  if (code <= 0xFFFF) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "Glyph %d (%s): %s U+%04X is beyond the 16-bit character map and left out.",
                static_cast<int>(r.glyph_index), r.ps_name != nullptr ? r.ps_name : "", what,
                static_cast<unsigned>(code));
  table_message(buf);
  return false;
}

}  // namespace

// Orders by code and then by glyph. encode_cmap_table also uses it, with platform and encoding in
// the two places.
int compare_code_pairs(const CodePair& a, const CodePair& b) {
  if (a.code != b.code) return a.code < b.code ? -1 : 1;
  if (a.glyph != b.glyph) return a.glyph < b.glyph ? -1 : 1;
  return 0;
}

std::uint16_t cmap_encoding_id(std::uint16_t platform, const char* language) {
  struct Row {
    const char* code;
    std::uint16_t mac, win;
  };
  static const Row rows[] = {{"ARA", 4, 1}, {"CHS", 25, 3}, {"CHT", 2, 4}, {"ELL", 6, 1}, {"HEB", 5, 1},
                             {"JPN", 1, 2}, {"SYM", 0, 0},  {"THA", 21, 1}};
  // These values stay for a null or unknown language. Only the first three letters are compared,
  // and "JPN" gives 1 for platform 1 and 2 for platform 3.
  std::uint16_t mac = 0, win = 1;
  for (const Row& r : rows)
    if (language != nullptr && std::strncmp(language, r.code, 3) == 0) mac = r.mac, win = r.win;
  if (platform == 1) return mac;
  if (platform == 3) return win;
  return 65535;
}

// Finds the highest code of each kind over the records, including those of other font numbers.
// Since the maxima start at 0, a kind whose codes are all zero or negative gets no subtable, and
// with no kind left the result is kTtNoCmap.
TtStatus new_cmap_build(const GlyphStore* store, CmapBuild& build, int& slots, std::int32_t& max_mac,
                        std::int32_t& max_second, std::int32_t& max_unicode) {
  max_mac = max_second = max_unicode = 0;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    max_mac = std::max(max_mac, r.mac_code);
    max_second = std::max(max_second, r.second_code);
    max_unicode = std::max(max_unicode, r.unicode);
  }
  slots = (max_mac > 0) + (max_second > 0) + (max_unicode > 0);
  build = CmapBuild{};
  build.slots = slots;
  return slots == 0 ? kTtNoCmap : 0;
}

// One byte per code, so glyphs above 255 cannot be stored and their codes keep 0. If two records
// share a code, the later one counts.
TtStatus make_cmap_mac0(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store) {
  std::vector<std::uint8_t> g(256, 0);
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    if (!selected(store, r)) continue;
    if (r.glyph_index >= 0 && r.glyph_index <= 255 && r.mac_code >= 0 && r.mac_code <= 255)
      g[static_cast<std::size_t>(r.mac_code)] = static_cast<std::uint8_t>(r.glyph_index);
  }
  // Zero means unset here, so these defaults replace only empty places. Code 9 copies code 32 and
  // must follow its default. Code 202, the no-break space of Mac Roman, takes the special glyph
  // that make_cmap_table chose earlier.
  if (encoding == 0) {
    for (int c : {0, 8, 29})
      if (g[c] == 0) g[c] = 1;
    if (g[13] == 0) g[13] = 2;
    if (g[32] == 0) g[32] = 3;
    if (g[9] == 0) g[9] = g[32];
    if (g[202] == 0 && store->special_glyph >= 0 && store->special_glyph <= 255)
      g[202] = static_cast<std::uint8_t>(store->special_glyph);
  }
  return add_entry(build, platform, encoding, 0, std::move(g));
}

// Expects sorted pairs and joins consecutive codes into segments. Codes 32, 33, 34 with glyphs 3,
// 4, 5 share the difference -29 and need only a delta; with glyphs 3, 4, 9 the last breaks the
// rule, and the segment lists its glyphs in the array instead.
TtStatus format4_data(const std::vector<CodePair>& pairs, std::vector<std::uint8_t>& out) {
  struct Segment {
    std::uint16_t start, end;
    std::int32_t delta;
    std::vector<std::uint16_t> glyphs;
    bool ranged;
  };
  std::vector<Segment> segs;
  bool have_prev = false;
  std::uint16_t prev = 0;
  for (const CodePair& p : pairs) {
    if (have_prev && p.code == prev) continue;
    // The sum is computed as int, so a previous code of 0xFFFF does not wrap to 0.
    if (!have_prev || p.code > prev + 1) segs.push_back({p.code, p.code, p.glyph - p.code, {}, false});
    Segment& s = segs.back();
    s.end = p.code;
    // Kept even while the delta still fits, because a later code may turn the segment into a
    // ranged one, which needs its glyphs from the start.
    s.glyphs.push_back(p.glyph);
    // Readers add the delta modulo 65536, so the comparison does the same and allows negative
    // deltas.
    if (((p.code + s.delta) & 0xFFFF) != p.glyph) s.ranged = true;
    prev = p.code;
    have_prev = true;
  }
  // The format requires a last segment ending at 0xFFFF. Delta 1 sends that code to glyph 0; if
  // the pairs already reach 0xFFFF, nothing is added.
  if (!have_prev || prev != 0xFFFF) segs.push_back({0xFFFF, 0xFFFF, 1, {}, false});
  const std::size_t seg_count = segs.size();
  if (seg_count > 0x7FFF) return kTtBadValue;
  std::vector<std::uint16_t> array, range_offset(seg_count, 0), delta(seg_count, 0);
  for (std::size_t i = 0; i < seg_count; ++i) {
    Segment& s = segs[i];
    if (s.ranged) {
      // Counted in bytes from this segment's own offset word: the words left in the offset list
      // plus the array entries already placed. With 3 segments, i = 1 and 4 entries this is 2 * (2
      // + 4) = 12. The delta stays 0, so the array holds final glyph numbers.
      range_offset[i] = static_cast<std::uint16_t>(2 * (seg_count - i + array.size()));
      if (2 * (seg_count - i + array.size()) > 0xFFFF) return kTtBadValue;
      array.insert(array.end(), s.glyphs.begin(), s.glyphs.end());
    } else {
      delta[i] = static_cast<std::uint16_t>(s.delta);
    }
  }
  // The 16 covers the six bytes added later, four search words and the padding word; each segment
  // adds four words.
  if (16 + 8 * seg_count + 2 * array.size() > 0xFFFF) return kTtBadValue;
  // The search fields need the largest power of two not above the segment count. Five segments
  // give power 4 and log 2, written as 10, 8, 2, 2.
  std::uint32_t power = 1, log = 0;
  while (power * 2 <= seg_count) power *= 2, ++log;
  ByteSink s;
  s.u16be(static_cast<std::uint16_t>(2 * seg_count));
  s.u16be(static_cast<std::uint16_t>(2 * power));
  s.u16be(static_cast<std::uint16_t>(log));
  s.u16be(static_cast<std::uint16_t>(2 * seg_count - 2 * power));
  for (auto& x : segs) s.u16be(x.end);
  s.u16be(0);
  for (auto& x : segs) s.u16be(x.start);
  for (auto v : delta) s.u16be(v);
  for (auto v : range_offset) s.u16be(v);
  for (auto v : array) s.u16be(v);
  out = std::move(s.bytes());
  return 0;
}

// Glyph 0 is accepted here, unlike in the makers for second codes. Only encoding 1 gets a space
// and a no-break space added when they are missing.
TtStatus make_cmap_unicode4(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, GlyphStore* store,
                            SfntFile* file) {
  std::vector<CodePair> pairs;
  std::int32_t space = -1, nbsp = -1, largest = 0;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    if (!selected(store, r) || r.unicode < 0 || r.glyph_index < 0 || r.glyph_index > 0xFFFF) continue;
    if (!bmp_code(r, r.unicode, "Unicode value")) continue;
    pairs.push_back({static_cast<std::uint16_t>(r.unicode), static_cast<std::uint16_t>(r.glyph_index)});
    if (r.unicode == 0x20 && space < 0) space = r.glyph_index;
    if (r.unicode == 0xA0 && nbsp < 0) nbsp = r.glyph_index;
    largest = std::max(largest, r.glyph_index);
  }
  if (encoding == 1) {
    if (space < 0) {
      // One past the highest glyph index collected above: with 100 as the highest, the space
      // becomes glyph 101.
      space = largest + 1;
      if (space > 0xFFFF) return kTtBadValue;
      pairs.push_back({0x20, static_cast<std::uint16_t>(space)});
      // The added glyph must exist: an empty glyph at the end of the font.
      store->record_counter = std::max(store->record_counter, space);
      // The count is one more than the last index, so glyph 101 needs at least 102. It is only
      // ever raised, and file may be null.
      if (file != nullptr && file->cache != nullptr && file->cache->numGlyphs <= space)
        file->cache->numGlyphs = static_cast<std::uint16_t>(space + 1);
    }
    // Follows the block above because it needs a valid space glyph, found or newly added.
    if (nbsp < 0) pairs.push_back({0xA0, static_cast<std::uint16_t>(space)});
  }
  // Sorting has to wait until the extra pairs are in, since they were appended out of order.
  sort_pairs(pairs);
  std::vector<std::uint8_t> data;
  if (TtStatus st = format4_data(pairs, data)) return st;
  // Encodings from 2 up are stored as 1, which leaves the language's own number for the second
  // codes: with "JPN", Unicode goes to 3/1 and the second codes to 3/2.
  return add_entry(build, platform, encoding >= 2 ? 1 : encoding, 4, std::move(data));
}

TtStatus make_cmap_second4(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store) {
  std::vector<CodePair> pairs;
  std::int32_t space = -1;
  bool has202 = false;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    if (!selected(store, r) || r.second_code < 0 || r.glyph_index <= 0 || r.glyph_index > 0xFFFF) continue;
    if (!bmp_code(r, r.second_code, "second code")) continue;
    pairs.push_back({static_cast<std::uint16_t>(r.second_code), static_cast<std::uint16_t>(r.glyph_index)});
    if (r.second_code == 32 && space < 0) space = r.glyph_index;
    if (r.second_code == 202) has202 = true;
  }
  // No glyph is created here; a missing space maps to glyph 0, and code 202 follows whatever space
  // was settled on.
  if (space < 0) {
    space = 0;
    pairs.push_back({32, 0});
  }
  if (!has202) pairs.push_back({202, static_cast<std::uint16_t>(space)});
  sort_pairs(pairs);
  std::vector<std::uint8_t> data;
  if (TtStatus st = format4_data(pairs, data)) return st;
  return add_entry(build, platform, encoding, 4, std::move(data));
}

// Expects sorted pairs and groups them by high byte. Each group is described by steps, the
// differences in code and glyph from one pair to the next. Groups with matching steps can share
// array space, because a delta per group shifts the stored values to the real glyphs. Codes
// 0x8140, 0x8141, 0x8143 with glyphs 10, 11, 20 give the steps (1,1) and (2,9).
TtStatus format2_data(const std::vector<CodePair>& pairs, std::vector<std::uint8_t>& out) {
  struct Step {
    std::int32_t code, glyph;
    bool operator==(const Step&) const = default;
  };
  struct Group {
    int high;
    std::uint16_t first_code, first_glyph, last_code, last_glyph;
    std::vector<Step> steps;
    std::int64_t node = 0;  // start node in the shared sequence
  };
  std::vector<Group> groups;
  for (const CodePair& p : pairs) {
    const int high = p.code >> 8;
    if (groups.empty() || groups.back().high != high) {
      groups.push_back({high, p.code, p.glyph, p.code, p.glyph, {}, 0});
      continue;
    }
    Group& g = groups.back();
    if (p.code <= g.last_code) continue;
    g.steps.push_back({p.code - g.last_code, static_cast<std::int32_t>(p.glyph) - g.last_glyph});
    g.last_code = p.code;
    g.last_glyph = p.glyph;
  }
  // Sorted input puts high byte 0 first, so looking at the front group is enough.
  const Group* one_byte = (!groups.empty() && groups.front().high == 0) ? &groups.front() : nullptr;

  // Pack the two-byte groups into one shared step sequence.
  std::vector<Step> seq;
  // The pointers stay valid because groups no longer grows from here on.
  std::vector<Group*> placed;
  for (Group& g : groups) {
    if (g.high == 0) continue;
    const std::int64_t m = static_cast<std::int64_t>(seq.size()), k = static_cast<std::int64_t>(g.steps.size());
    // Tells whether the group's steps can start at node o: wherever they overlap the sequence they
    // must be equal. A negative o sticks out at the front, and o = m or o = -k means no overlap at
    // all.
    auto fits = [&](std::int64_t o) {
      for (std::int64_t j = std::max<std::int64_t>(0, -o); j < k && o + j < m; ++j)
        if (!(seq[static_cast<std::size_t>(o + j)] == g.steps[static_cast<std::size_t>(j)])) return false;
      return true;
    };
    // The search starts centred and moves outward, so offsets with a large overlap are tried
    // first. With the sequence (1,1), (2,9) and the group (2,9), offset 0 fails and offset 1 fits
    // without adding anything.
    const std::int64_t c0 = (m - k) / 2;
    std::int64_t chosen = m;
    for (std::int64_t t = 0;; ++t) {
      const std::int64_t a = t == 0 ? c0 : (m >= k ? c0 + t : c0 - t);
      const std::int64_t b = m >= k ? c0 - t : c0 + t;
      if (a >= -k && a <= m && fits(a)) {
        chosen = a;
        break;
      }
      if (t > 0 && b >= -k && b <= m && fits(b)) {
        chosen = b;
        break;
      }
      if (c0 - t < -k && c0 + t > m) break;  // unreachable: -k and m always fit
    }
    if (chosen < 0) {
      const std::size_t front = static_cast<std::size_t>(-chosen);
      seq.insert(seq.begin(), g.steps.begin(), g.steps.begin() + static_cast<std::ptrdiff_t>(front));
      // Steps inserted at the front move the existing nodes, so groups placed earlier must have
      // their start shifted by the same amount.
      for (Group* q : placed) q->node += static_cast<std::int64_t>(front);
      chosen = 0;
      g.node = 0;
    } else {
      g.node = chosen;
    }
    // Appends only the steps that reach past the end of the sequence; a group lying fully inside
    // adds none.
    for (std::int64_t j = static_cast<std::int64_t>(seq.size()) - chosen; j < k; ++j)
      if (j >= 0) seq.push_back(g.steps[static_cast<std::size_t>(j)]);
    placed.push_back(&g);
  }

  // Node positions (code units from the origin) and array values.
  std::vector<std::int64_t> pos(seq.size() + 1, 0), val(seq.size() + 1, 0);
  // Running sums turn steps into places and values, with one node more than there are steps. The
  // steps (1,1), (2,9) give the places 0, 1, 3 and the values 0, 1, 10.
  for (std::size_t i = 0; i < seq.size(); ++i) {
    pos[i + 1] = pos[i] + seq[i].code;
    val[i + 1] = val[i] + seq[i].glyph;
  }
  // Moves the smallest value to 1, because 0 in the array means a missing glyph. The example is
  // stored as 1, 2, 0, 11, where the 0 marks the skipped code.
  const std::int64_t base = 1 - *std::min_element(val.begin(), val.end());
  if (*std::max_element(val.begin(), val.end()) + base > 0xFFFF) return kTtBadValue;
  const std::size_t shared = placed.empty() ? 0 : static_cast<std::size_t>(pos.back() + 1);
  std::vector<std::uint16_t> array(256 + shared, 0);
  // One-byte codes hold their real glyphs at the index of the code, in the first 256 places, and
  // so need no delta.
  if (one_byte != nullptr) {
    std::int32_t code = one_byte->first_code, glyph = one_byte->first_glyph;
    array[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(glyph);
    for (const Step& s : one_byte->steps) {
      code += s.code;
      glyph += s.glyph;
      array[static_cast<std::size_t>(code)] = static_cast<std::uint16_t>(glyph);
    }
  }
  if (!placed.empty())
    for (std::size_t i = 0; i < pos.size(); ++i)
      array[256 + static_cast<std::size_t>(pos[i])] = static_cast<std::uint16_t>(val[i] + base);

  const std::size_t nsub = 1 + placed.size();
  const std::size_t array_start = 512 + 8 * nsub;
  if (array_start + 2 * array.size() + 6 > 0xFFFF) return kTtBadValue;
  ByteSink s;
  std::vector<std::uint16_t> keys(256, 0);
  // A key is eight times the number of the sub-header. High bytes without a group keep 0, which
  // selects the sub-header for one-byte codes.
  for (std::size_t i = 0; i < placed.size(); ++i) keys[static_cast<std::size_t>(placed[i]->high)] = static_cast<std::uint16_t>(8 * (i + 1));
  for (auto k : keys) s.u16be(k);
  // The offset counts from its own field to the array entry of the first code. With two
  // sub-headers the array starts at 528, so sub-header 1 with index 256 gives 528 + 512 - 526 =
  // 514.
  auto sub_header = [&](std::size_t i, std::uint16_t first, std::uint16_t count, std::uint16_t delta, std::size_t index) {
    const std::size_t field = 512 + 8 * i + 6;
    s.u16be(first);
    s.u16be(count);
    s.u16be(delta);
    s.u16be(static_cast<std::uint16_t>(array_start + 2 * index - field));
  };
  if (one_byte != nullptr)
    sub_header(0, one_byte->first_code, static_cast<std::uint16_t>(one_byte->last_code - one_byte->first_code + 1), 0,
               one_byte->first_code);
  else
    sub_header(0, 0, 0, 0, 0);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Group& g = *placed[i];
    const std::size_t index = 256 + static_cast<std::size_t>(pos[static_cast<std::size_t>(g.node)]);
    // Wraps modulo 65536 as readers do. In the example 10 - 1 = 9, and 1, 2, 11 become 10, 11, 20
    // again.
    const std::uint16_t delta = static_cast<std::uint16_t>(g.first_glyph - array[index]);
    sub_header(i + 1, static_cast<std::uint16_t>(g.first_code & 0xFF),
               static_cast<std::uint16_t>(g.last_code - g.first_code + 1), delta, index);
  }
  for (auto v : array) s.u16be(v);
  out = std::move(s.bytes());
  return 0;
}

TtStatus make_cmap_format2(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store) {
  std::vector<CodePair> pairs;
  bool seen[256] = {};
  std::int32_t space = 3;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    if (!selected(store, r) || r.second_code < 0 || r.glyph_index <= 0 || r.glyph_index > 0xFFFF) continue;
    if (!bmp_code(r, r.second_code, "second code")) continue;
    pairs.push_back({static_cast<std::uint16_t>(r.second_code), static_cast<std::uint16_t>(r.glyph_index)});
    if (r.second_code < 256) {
      if (r.second_code == 32 && !seen[32]) space = r.glyph_index;
      seen[r.second_code] = true;
    }
  }
  // Adds a default only for codes that no record supplied. It has to run after the loop, when the
  // space glyph is known; without a record for code 32 that is glyph 3.
  auto fill = [&](int code, std::int32_t glyph) {
    if (!seen[code]) pairs.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(glyph)});
  };
  fill(32, space);
  fill(202, space);
  fill(9, space);
  for (int c : {0, 8, 29}) fill(c, 1);
  fill(13, 2);
  sort_pairs(pairs);
  std::vector<std::uint8_t> data;
  if (TtStatus st = format2_data(pairs, data)) return st;
  return add_entry(build, platform, encoding, 2, std::move(data));
}

TtStatus encode_cmap_table(CmapBuild& build, std::vector<std::uint8_t>& out) {
  // The directory must be in ascending order of platform and encoding, whatever order the makers
  // ran in.
  std::stable_sort(build.entries.begin(), build.entries.end(), [](const CmapBuildEntry& a, const CmapBuildEntry& b) {
    return compare_code_pairs({a.platformID, a.encodingID}, {b.platformID, b.encodingID}) < 0;
  });
  ByteSink s;
  const std::size_t n = build.entries.size();
  s.u16be(build.version);
  s.u16be(static_cast<std::uint16_t>(n));
  // The first subtable follows the 4-byte header and 8 bytes per entry. With two entries it starts
  // at 20, and 256 data bytes plus 6 put the second at 282.
  std::uint32_t offset = static_cast<std::uint32_t>(4 + 8 * n);
  for (const auto& e : build.entries) {
    s.u16be(e.platformID);
    s.u16be(e.encodingID);
    s.u32be(offset);
    offset += 6u + e.length;
  }
  // Must keep the order of the directory loop, since the offsets were summed in that order.
  for (const auto& e : build.entries) {
    s.u16be(e.format);
    s.u16be(static_cast<std::uint16_t>(e.length + 6));
    s.u16be(e.language);
    s.append(e.data.data(), e.data.size());
  }
  out = std::move(s.bytes());
  return 0;
}

// The subtables are made before anything is added to the file, but changes to the store and the
// cached glyph count remain when a later step fails.
TtStatus make_cmap_table(GlyphStore* store, SfntFile* file, const char* language, int second_key) {
  if (store == nullptr || file == nullptr || file->cache == nullptr) return kTtBadValue;
  CmapBuild build;
  int slots = 0;
  std::int32_t max_mac = 0, max_second = 0, max_unicode = 0;
  if (TtStatus st = new_cmap_build(store, build, slots, max_mac, max_second, max_unicode)) return st;
  try {
    if (max_mac > 0) {
      // Reserves an index for code 202 while it still fits a byte: the counter is at most 254
      // here, so the glyph is at most 255. Starting from 100, the special glyph is 101, the
      // counter ends at 102 and the glyph count is at least 103.
      if (store->special_glyph == -1 && store->record_counter < 255) {
        ++store->record_counter;
        store->special_glyph = static_cast<std::int16_t>(store->record_counter);
      }
      ++store->record_counter;
      if (store->record_counter > 0xFFFE) return kTtBadValue;
      file->cache->numGlyphs = static_cast<std::uint16_t>(std::max<std::int32_t>(file->cache->numGlyphs, store->record_counter + 1));
      if (TtStatus st = make_cmap_mac0(build, 1, cmap_encoding_id(1, language), store)) return st;
    }
    if (max_unicode > 0)
      if (TtStatus st = make_cmap_unicode4(build, 3, cmap_encoding_id(3, language), store, file)) return st;
    // Comes after the Unicode subtable on purpose of precedence: with "ELL" and kKeyPCSJNum both
    // use 3/1, and the second codes replace the Unicode entry.
    if (max_second > 0) {
      TtStatus st = 0;
      if (second_key == kKeyPCSJNum) {
        st = make_cmap_second4(build, 3, cmap_encoding_id(3, language), store);
      } else if (second_key == kKeyMSB5 || second_key == kKeyMSGB) {
        st = make_cmap_format2(build, 3, cmap_encoding_id(3, language), store);
      } else {
        std::uint16_t enc = cmap_encoding_id(1, language);
        // Encoding 0 becomes 1, so this subtable does not overwrite the format 0 one stored under
        // 1/0.
        st = make_cmap_format2(build, 1, enc == 0 ? 1 : enc, store);
      }
      if (st) return st;
    }
    std::vector<std::uint8_t> bytes;
    if (TtStatus st = encode_cmap_table(build, bytes)) return st;
    return add_table_bytes(file, sfnt_tag("cmap"), bytes);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

}  // namespace orl::truetype
