// Glyph indices and the glyf/loca/hmtx tables.
#include "truetype/tables/glyph_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/post_table.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Numbers the glyphs of a font and writes its outline, offset and horizontal metric tables.
// update_glyph_data trims the store, numbers and sorts the records, makes the placeholder and then
// turns the record numbers in composite glyphs into glyph indices. make_glyph_tables comes later
// and relies on that order, on the placeholder and on the glyph count in the file's cache. On the
// way record_counter changes its meaning from the number of filled records to the highest glyph
// index.
bool has_name(const GlyphRecord& r) { return r.ps_name != nullptr && r.ps_name[0] != '\0'; }

// One level of the record order: a present value (>= 0) before an absent one.
int compare_present(std::int32_t a, std::int32_t b) {
  const bool pa = a >= 0, pb = b >= 0;
  if (pa && pb) return a < b ? -1 : (a > b ? 1 : 0);
  if (pa != pb) return pa ? -1 : 1;
  return 0;
}

}  // namespace

int compare_glyph_records(const GlyphRecord& a, const GlyphRecord& b) {
  const bool ga = a.glyph_index >= 0, gb = b.glyph_index >= 0;
  // Once an index is assigned the codes no longer count: records sharing an index compare equal,
  // and the stable sort keeps their order.
  if (ga || gb) {
    if (ga && gb) return a.glyph_index < b.glyph_index ? -1 : (a.glyph_index > b.glyph_index ? 1 : 0);
    return ga ? -1 : 1;
  }
  if (int c = compare_present(a.mac_code, b.mac_code)) return c;
  if (int c = compare_present(a.unicode, b.unicode)) return c;
  return compare_present(a.second_code, b.second_code);
}

int assign_glyph_indices(GlyphStore* store, std::uint16_t flags) {
  GlyphRecord* recs = store->records;
  const int n = store->record_count;
  std::int32_t highest = store->record_counter;
  if (flags != 0) {
    for (int k = 0; k < n; ++k) {
      GlyphRecord& r = recs[k];
      if (r.glyph_index != -1 || r.font_number >= 2) continue;
      // With both flags set a Macintosh code from 0 to 255 wins over the name. A negative result
      // leaves the record for the last loop.
      if ((flags & kMacStandardOrder) && r.mac_code >= 0 && r.mac_code <= 255)
        r.glyph_index = mac_code_glyph_index(r.mac_code);
      else if ((flags & kMacStandardNames) && has_name(r))
        r.glyph_index = mac_glyph_index(r.ps_name);
    }
  }
  // Indices given before (layout column, standard order) are in use.
  for (int k = 0; k < n; ++k) highest = std::max(highest, recs[k].glyph_index);
  // Indexed records come first and highest is at least as large as each of their indices, so
  // numbering the rest upwards leaves the whole array in index order.
  std::stable_sort(recs, recs + n,
                   [](const GlyphRecord& a, const GlyphRecord& b) { return compare_glyph_records(a, b) < 0; });
  // The standard ranges stay reserved even where no record fills them: with standard names the
  // first extra glyph gets 258 or more.
  if (flags & kMacStandardOrder) highest = std::max(highest, 225);
  if (flags & kMacStandardNames) highest = std::max(highest, 257);
  for (int k = 0; k < n; ++k)
    if (recs[k].glyph_index < 0) recs[k].glyph_index = ++highest;
  if ((flags & kMacStandardOrder) && store->special_glyph == -1)
    store->special_glyph = static_cast<std::int16_t>(mac_code_glyph_index(202));
  store->record_counter = highest;
  return highest + 1;
}

int patch_component_indices(GlyphStore* store) {
  const int n = store->record_count;
  std::vector<std::int32_t> by_number;
  try {
    by_number.assign(static_cast<std::size_t>(n), -1);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  // The records were sorted after their numbers were given, so a record number is no longer an
  // array position and needs this map.
  for (int k = 0; k < n; ++k) {
    const std::int32_t num = store->records[k].record_number;
    if (num >= 0 && num < n) by_number[static_cast<std::size_t>(num)] = store->records[k].glyph_index;
  }
  auto walk = [&](GlyphRecord& r) -> int {
    std::uint8_t* d = r.glyph_data;
    const std::int32_t len = d == nullptr ? 0 : r.glyph_length;
    // Components start after the 10-byte glyph header of contour count and bounding box.
    std::int32_t pos = 10;
    for (;;) {
      if (pos + 4 > len) return kTtBadValue;
      const std::uint16_t flags = static_cast<std::uint16_t>(d[pos] << 8 | d[pos + 1]);
      const std::uint16_t number = static_cast<std::uint16_t>(d[pos + 2] << 8 | d[pos + 3]);
      if (number >= n || by_number[number] < 0 || by_number[number] > 0xFFFF) return kTtBadValue;
      // The data are patched in place, so a second run would take glyph indices for record
      // numbers.
      d[pos + 2] = static_cast<std::uint8_t>(by_number[number] >> 8);
      d[pos + 3] = static_cast<std::uint8_t>(by_number[number]);
      // Flags and index take 4 bytes, the arguments 4 as words or 2 as bytes. Flags 0x0029 give 8
      // + 2 = 10, so the next component is at offset 20.
      std::int32_t step = (flags & 0x0001) ? 8 : 6;
      if (flags & 0x0008) step += 2;        // WE_HAVE_A_SCALE
      else if (flags & 0x0040) step += 4;   // WE_HAVE_AN_X_AND_Y_SCALE
      else if (flags & 0x0080) step += 8;   // WE_HAVE_A_TWO_BY_TWO
      if (pos + step > len) return kTtBadValue;
      pos += step;
      // Bit 0x0020 announces another component; instructions after the last one are not touched.
      if (!(flags & 0x0020)) return 0;
    }
  };
  if (store->placeholder != nullptr && store->placeholder->component_count != 0)
    if (int st = walk(*store->placeholder)) return st;
  for (int k = 0; k < n; ++k)
    if (store->records[k].component_count != 0)
      if (int st = walk(store->records[k])) {
        table_message("Glyph " + std::to_string(store->records[k].glyph_index) +
                      ": a component reference cannot be resolved.");
        return st;
      }
  return 0;
}

int update_glyph_data(GlyphStore* store, std::int32_t largest_glyind, std::uint16_t flags, std::int32_t em,
                      std::int32_t cap_height, int unhinted, int& status) {
  status = 0;
  if (store == nullptr) {
    status = kTtBadValue;
    return 0;
  }
  // This must come before the next line, which overwrites the number of filled records with the
  // largest index given.
  store->record_count = std::min(store->record_count, std::max(store->record_counter, 0));
  store->record_counter = std::max(largest_glyind, 0);
  std::int32_t space = em;
  const bool free_order = flags == 0 && largest_glyind <= 0;
  for (int k = 0; k < store->record_count; ++k) {
    GlyphRecord& r = store->records[k];
    if (r.mac_code == 32 || r.unicode == 32 || r.second_code == 32) space = r.advance_width;
    if (r.mac_code == 48 || r.unicode == 48 || r.second_code == 48)
      store->special_advance = static_cast<std::int16_t>(r.advance_width);
    if (free_order) {
      if (r.mac_code == 32 || r.second_code == 32) r.glyph_index = 3;
      // Numbering then goes on from 4 and leaves 1 and 2 as gaps. With Unicode values alone the
      // counter stays 0 and numbering starts at 1.
      if (r.mac_code > 0 || r.second_code > 0) store->record_counter = std::max(store->record_counter, 3);
    }
  }
  // Without a record for code 48 the figure width falls back to the space width, or to the em when
  // there is no space either.
  if (store->special_advance == 0) store->special_advance = static_cast<std::int16_t>(space);
  const int count = assign_glyph_indices(store, flags);
  if (count > 65535) {
    table_message("The font would hold " + std::to_string(count) + " glyphs; at most 65535 fit.");
    status = kTtBadValue;
    // Only the low 16 bits are returned, so 65540 glyphs would read as 4; the status has to be
    // checked first.
    return count & 0xFFFF;
  }
  // The placeholder has to exist before patching, which walks its components too.
  int st = make_placeholder_glyph(store, space, cap_height, unhinted);
  if (st == 0) st = patch_component_indices(store);
  status = st;
  return count & 0xFFFF;
}

TtStatus encode_hmtx_table(const HorMetric* metrics, std::uint16_t numGlyphs, std::uint16_t numberOfHMetrics,
                           std::uint8_t** data, std::uint32_t* length) {
  *data = nullptr;
  *length = 0;
  if (numberOfHMetrics > numGlyphs) return kTtBadValue;
  ByteSink s;
  // With 5 glyphs and 2 long metrics this writes 2 * 4 + 3 * 2 = 14 bytes, in a buffer of 16.
  for (std::uint32_t i = 0; i < numGlyphs; ++i) {
    if (i < numberOfHMetrics) s.u16be(metrics[i].advance);
    s.u16be(static_cast<std::uint16_t>(metrics[i].lsb));
  }
  const std::uint32_t len = static_cast<std::uint32_t>(s.size());
  std::uint8_t* p = tt_malloc((len + 3) & ~3u);
  if (p == nullptr) return kTtNoMemory;
  if (len != 0) std::memcpy(p, s.bytes().data(), len);
  *data = p;
  *length = len;
  return 0;
}

TtStatus make_glyph_tables(GlyphStore* store, SfntFile* file) {
  if (store == nullptr || file == nullptr || file->cache == nullptr || store->placeholder == nullptr)
    return kTtBadValue;
  const std::uint32_t num_glyphs = file->cache->numGlyphs;
  if (num_glyphs == 0) return kTtBadValue;
  const GlyphRecord& ph = *store->placeholder;
  std::vector<HorMetric> metrics;
  std::vector<std::uint8_t> glyf;
  ByteSink loca;
  std::uint64_t total = static_cast<std::uint32_t>(std::max(ph.glyph_length, 0));
  for (int k = 0; k < store->record_count; ++k)
    total += static_cast<std::uint32_t>(std::max(store->records[k].glyph_length, 0));
  // A short entry holds offset / 2 in 16 bits and so reaches 0x1FFFF at most. All entries share
  // one width, so it is settled before the first is written.
  const bool long_offsets = total > 0x1FFFF;
  try {
    metrics.assign(num_glyphs, HorMetric{0, 0});
    glyf.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(total, 1u << 30)));
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  auto offset = [&]() {
    if (long_offsets) loca.u32be(static_cast<std::uint32_t>(glyf.size()));
    else loca.u16be(static_cast<std::uint16_t>(glyf.size() / 2));
  };
  auto append = [&](const GlyphRecord& r) {
    if (r.glyph_data != nullptr && r.glyph_length > 0) glyf.insert(glyf.end(), r.glyph_data, r.glyph_data + r.glyph_length);
  };
  // Advance of an index without a record: 0 for glyph 1, the figure width for the special glyph,
  // else the placeholder's.
  auto gap_advance = [&](std::uint32_t g) -> std::uint16_t {
    if (g == 1) return 0;
    if (store->special_glyph >= 0 && g == static_cast<std::uint32_t>(store->special_glyph))
      return static_cast<std::uint16_t>(store->special_advance);
    return ph.advance_width;
  };
  // One offset before glyph 0 and one after each glyph make numGlyphs + 1 entries. A gap repeats
  // the last offset: a 60-byte placeholder and an empty glyph 1 give 0, 60, 60, stored short as 0,
  // 30, 30.
  offset();
  append(ph);
  offset();
  metrics[0] = {ph.advance_width, ph.lsb};
  std::uint32_t next = 1;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    // Of several records with one index the first is used; index 0 stays with the placeholder, as
    // next starts at 1.
    if (r.glyph_index < 0 || static_cast<std::uint32_t>(r.glyph_index) < next) continue;
    if (static_cast<std::uint32_t>(r.glyph_index) >= num_glyphs) break;
    for (; next < static_cast<std::uint32_t>(r.glyph_index); ++next) {
      metrics[next] = {gap_advance(next), 0};
      offset();
    }
    append(r);
    offset();
    metrics[next] = {r.advance_width, r.lsb};
    ++next;
  }
  for (; next < num_glyphs; ++next) {
    metrics[next] = {gap_advance(next), 0};
    offset();
  }
  if (glyf.size() > 0xFFFFFFF0u) return kTtBadValue;

  std::uint8_t* hmtx = nullptr;
  std::uint32_t hmtx_len = 0;
  TtStatus st = encode_hmtx_table(metrics.data(), static_cast<std::uint16_t>(num_glyphs),
                                  static_cast<std::uint16_t>(num_glyphs), &hmtx, &hmtx_len);
  if (st != 0) return st;
  file->cache->numberOfHMetrics = static_cast<std::uint16_t>(num_glyphs);
  SfntTable t;
  t.tag = sfnt_tag("hmtx");
  t.data = hmtx;
  t.length = hmtx_len;
  // The buffer is freed here only when adding it fails; otherwise it is left to the container.
  if ((st = add_sfnt_table(file, t)) != 0) {
    tt_free(hmtx);
    return st;
  }
  if ((st = add_table_bytes(file, sfnt_tag("glyf"), glyf)) != 0) return st;
  return add_table_bytes(file, sfnt_tag("loca"), loca.bytes());
}

}  // namespace orl::truetype
