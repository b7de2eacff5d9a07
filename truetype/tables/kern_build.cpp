// The kern table builders.
#include "truetype/tables/kern_build.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/kern_reader.h"
#include "import/sfnt/cmap_table.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// The pairs kept: every pair when they fit, else the kMaxKernPairs with the
// largest magnitude (earlier pairs first among equals).
void cap_pairs(std::vector<KernPair>& pairs) {
  // 10920 pairs give a subtable of 6 * 10920 + 14 = 65534 bytes; one more pair would pass the
  // 65535 that its 16-bit length field can hold.
  if (pairs.size() <= static_cast<std::size_t>(kMaxKernPairs)) return;
  table_message(std::to_string(pairs.size()) + " kerning pairs are over the threshold; the " +
                std::to_string(kMaxKernPairs) + " largest are kept.");
  // This leaves the pairs ordered by magnitude, so finish has to sort them by glyph again. The
  // int16 values are promoted to int before std::abs, so -32768 does not overflow.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const KernPair& a, const KernPair& b) { return std::abs(a.value) > std::abs(b.value); });
  pairs.resize(kMaxKernPairs);
}

// Sets `clamped` on every call, so a caller looping over pairs need not reset it.
std::int16_t kern_value(double v, bool& clamped) {
  const std::int32_t n = nearest(v);
  clamped = n > 32767 || n < -32768;
  return clamp_i16(n);
}

// A KernTable in the Windows form with room for `room` pairs.
KernTable* new_kern_table(std::size_t room) {
  auto* t = static_cast<KernTable*>(std::calloc(1, sizeof(KernTable)));
  if (t == nullptr) return nullptr;
  t->subtables = static_cast<KernSubtable*>(std::calloc(1, sizeof(KernSubtable)));
  if (t->subtables == nullptr) {
    std::free(t);
    return nullptr;
  }
  t->nTables = 1;
  KernSubtable& s = t->subtables[0];
  s.coverage = 0x0001;
  // Four leading words, then three per pair, so 2 pairs take 10 words. Only word 0, the count, is
  // filled later; words 1 to 3 stay zero because serialize_kern_table works out the search fields
  // itself.
  s.bodyWords = static_cast<std::uint32_t>(4 + 3 * room);
  s.body = static_cast<std::uint16_t*>(std::calloc(s.bodyWords, sizeof(std::uint16_t)));
  if (s.body == nullptr) {
    std::free(t->subtables);
    std::free(t);
    return nullptr;
  }
  return t;
}

// The common end of both builders: sorts, drops duplicates, caps, sorts again and writes the
// table. It reorders and shortens the caller's vector, and an empty result returns 0 with no table
// added.
TtStatus finish(std::vector<KernPair>& pairs, SfntFile* file) {
  // Two names of one glyph give the same pair twice; the binary search of
  // the table needs each pair once: the first one read is kept.
  std::stable_sort(pairs.begin(), pairs.end(), [](const KernPair& a, const KernPair& b) { return compare_kern_pairs(a, b) < 0; });
  // std::unique only removes neighbours, so it relies on the sort above; that sort being stable is
  // what makes the survivor the first pair read. Doing this before cap_pairs keeps duplicates from
  // using up places under the limit.
  pairs.erase(std::unique(pairs.begin(), pairs.end(),
                          [](const KernPair& a, const KernPair& b) { return compare_kern_pairs(a, b) == 0; }),
              pairs.end());
  cap_pairs(pairs);
  std::stable_sort(pairs.begin(), pairs.end(), [](const KernPair& a, const KernPair& b) { return compare_kern_pairs(a, b) < 0; });
  if (pairs.empty()) return 0;
  KernTable* t = new_kern_table(pairs.size());
  if (t == nullptr) return kTtNoMemory;
  std::uint16_t* body = t->subtables[0].body;
  body[0] = static_cast<std::uint16_t>(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    body[4 + 3 * i] = pairs[i].left;
    body[5 + 3 * i] = pairs[i].right;
    body[6 + 3 * i] = static_cast<std::uint16_t>(pairs[i].value);
  }
  std::uint8_t* buffer = nullptr;
  std::uint32_t length = 0;
  TtStatus st = serialize_kern_table(t, &buffer, &length);
  // The serialized bytes are a separate copy, so the KernTable can go before the status is
  // checked, which covers both outcomes.
  free_kern_table(&t);
  if (st != 0) return st;
  SfntTable rec;
  rec.tag = sfnt_tag("kern");
  rec.data = buffer;
  rec.length = length;
  st = add_sfnt_table(file, rec);
  // The buffer is freed here only when the file did not accept the record; after a success it must
  // not be freed here.
  if (st != 0) tt_free(buffer);
  return st;
}

}  // namespace

// Orders by left glyph, then right glyph, and ignores the value: two pairs with the same glyphs
// and different values compare equal, which finish uses to find duplicates.
int compare_kern_pairs(const KernPair& a, const KernPair& b) {
  if (a.left != b.left) return a.left < b.left ? -1 : 1;
  if (a.right != b.right) return a.right < b.right ? -1 : 1;
  return 0;
}

// On failure *buffer stays null, but *length has already been written, so callers must go by the
// status.
TtStatus serialize_kern_table(const KernTable* table, std::uint8_t** buffer, std::uint32_t* length) {
  *buffer = nullptr;
  const KernSubtable& s = table->subtables[0];
  const std::uint32_t n = s.body != nullptr && s.bodyWords > 0 ? s.body[0] : 0;
  *length = 4 + (6 * n + 14);
  // The second test guarantees that the copy loop below, which reads up to word 3 + 3 * n, stays
  // inside the body.
  if (6 * n + 14 > 0xFFFF || s.bodyWords < 4 + 3 * n) return kTtBadValue;
  ByteSink b;
  b.u16be(0);  // version
  b.u16be(1);  // nTables
  b.u16be(0);  // subtable version
  b.u16be(static_cast<std::uint16_t>(6 * n + 14));
  // In this form the high byte of coverage is the subtable format, so the mask forces format 0 and
  // keeps only the flag bits.
  b.u16be(static_cast<std::uint16_t>(s.coverage & 0x00FF));
  // The loop ends with pw as the first power of two above n and k as its exponent. For n = 5 that
  // is 8 and 3, giving searchRange 6 * 4 = 24, entrySelector 2 and rangeShift 6 * 1 = 6. For n = 0
  // all three come out as 0.
  std::uint32_t pw = 1, k = 0;
  while (pw <= n) pw *= 2, ++k;
  b.u16be(static_cast<std::uint16_t>(n));
  b.u16be(static_cast<std::uint16_t>(6 * (pw / 2)));
  b.u16be(static_cast<std::uint16_t>(k == 0 ? 0 : k - 1));
  b.u16be(static_cast<std::uint16_t>(6 * (n - pw / 2)));
  for (std::uint32_t i = 0; i < 3 * n; ++i) b.u16be(s.body[4 + i]);
  // The allocation is rounded up to a multiple of four while *length stays exact: 2 pairs make 30
  // bytes in a block of 32.
  std::uint8_t* p = tt_malloc((*length + 3) & ~3u);
  if (p == nullptr) return kTtNoMemory;
  std::memcpy(p, b.bytes().data(), b.size());
  *buffer = p;
  return 0;
}

// Reads pairs of character codes from the metric file, maps both sides to glyphs through the
// font's own cmap and scales the values to its units per em. An unusable cmap, head or metric file
// is not an error: the font just goes without kerning.
TtStatus build_kern_from_metrics(int kind, const char* metric_path, const char* cha_path, std::int16_t threshold,
                                 SfntFile* file) {
  constexpr int kCapacity = 65535;
  // The reader fills the first `count` entries, and only those are read:
  // the arrays are not cleared (they would be some 800 KB to touch).
  std::unique_ptr<std::int32_t[]> left, right, value;
  try {
    left = std::make_unique_for_overwrite<std::int32_t[]>(kCapacity);
    right = std::make_unique_for_overwrite<std::int32_t[]>(kCapacity);
    value = std::make_unique_for_overwrite<std::int32_t[]>(kCapacity);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
  SfntTable* t = nullptr;
  if (file == nullptr || !find_sfnt_table(file, sfnt_tag("cmap"), &t)) {
    std::printf("Error: cannot get cmap Table !!!\n");
    return 0;
  }
  CmapTable* cmap = nullptr;
  if (parse_cmap_table(t->data, t->length, &cmap) != 0) {
    free_cmap_table(&cmap);
    return 0;
  }
  // Stands when the file has no 'head' yet; a 'head' that cannot be parsed ends the build instead.
  std::uint16_t upem = 2048;
  if (find_sfnt_table(file, sfnt_tag("head"), &t)) {
    HeadRecord* head = nullptr;
    if (parse_head_table(t->data, t->length, &head) != 0) {
      free_head_table(&head);
      free_cmap_table(&cmap);
      return 0;
    }
    upem = head->unitsPerEm;
    free_head_table(&head);
  }
  std::int32_t count = 0, units = 1000;
  int status = 0;
  afmtfmgetkern(cha_path, "UNINum", kind, metric_path, left.get(), right.get(), value.get(), kCapacity, count,
                units, status);
  // `units` is the divisor of the scale below, so zero or less is refused along with a failed
  // read.
  if (status != 0 || units <= 0) {
    free_cmap_table(&cmap);
    return 0;
  }
  // With 2048 units per em and 1000 metric units the scale is 2.048, so a kern of -80 becomes
  // -163.84 before rounding.
  const float scale = static_cast<float>(upem) / static_cast<float>(units);
  std::vector<KernPair> pairs;
  TtStatus st = 0;
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      // Checked before the narrowing casts; otherwise 0x10041 would wrap to 0x0041 and kern the
      // wrong character.
      if (left[i] < 0 || left[i] > 0xFFFF ||
          right[i] < 0 || right[i] > 0xFFFF)
        continue;
      const std::uint16_t l = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(left[i]));
      const std::uint16_t r = cmap4_glyph_index(cmap, static_cast<std::uint16_t>(right[i]));
      // Glyph 0 is the missing-glyph placeholder, so a pair with an unmapped character is dropped.
      if (l == 0 || r == 0) continue;
      bool clamped = false;
      const float product = static_cast<float>(value[i]) * scale;
      const std::int16_t v = kern_value(static_cast<double>(product), clamped);
      if (clamped) table_message("Kerning pair " + std::to_string(l) + " " + std::to_string(r) + ": the value is clamped to 16 bits.");
      // The threshold applies to the scaled value, in font units. With 5, the values 6 and -6 stay
      // and 5 and -5 go; a negative threshold keeps everything.
      if (v > threshold || v < -threshold) pairs.push_back({l, r, v});
    }
    st = finish(pairs, file);
  } catch (const std::bad_alloc&) {
    // Recorded instead of returned, so that the cmap is still released below.
    st = kTtNoMemory;
  }
  free_cmap_table(&cmap);
  return st;
}

TtStatus build_kern_from_spacing(std::int16_t threshold, float scale, const SpacingKernTables& sp,
                                 const GlyphStore* store, SfntFile* file) {
  if (store == nullptr || file == nullptr) return kTtBadValue;
  const auto& S = sp.index;
  const auto& P = sp.pairs;
  // An index outside the block reads as 0, so a short or empty block leads to no pairs, not to a
  // read past its end.
  auto word = [&S](std::int64_t i) -> std::int32_t { return i >= 0 && i < static_cast<std::int64_t>(S.size()) ? S[static_cast<std::size_t>(i)] : 0; };
  const std::int64_t room = std::max<std::int64_t>(0, 2 * static_cast<std::int64_t>(nearest(sp.reserve)));
  // Words 0 and 1 hold a total split in base 2048, equal to 3 * N + 2: two words for the total,
  // two start words for each of N characters and one count for each. A total of 770 gives N = 256.
  const std::int64_t N = (static_cast<std::int64_t>(word(0)) * 2048 + word(1) - 2) / 3;
  try {
    // Maps a character to the glyph of its first record, as emplace ignores later ones. The keys
    // are narrowed to int16 because the pair block stores characters that way: 40000 is looked up
    // as -25536.
    std::unordered_map<std::int32_t, std::int32_t> first_of;
    for (int k = 0; k < store->record_count; ++k)
      first_of.emplace(static_cast<std::int16_t>(store->records[k].source_char), store->records[k].glyph_index);
    std::vector<KernPair> pairs;
    bool full = false;
    for (int k = 0; k < store->record_count && N > 0; ++k) {
      const GlyphRecord& rec = store->records[k];
      const std::int64_t c = rec.source_char;
      if (c == 0 || c > N || rec.glyph_index < 0 || rec.glyph_index > 0xFFFF) continue;
      const std::int32_t n = word(2 * N + 1 + c);
      // The start is 1-based and split in base 2048: words 1 and 5 mean 2053, so the list begins
      // at index 2052. Each entry is two words, the right character and then the value.
      const std::int64_t start = static_cast<std::int64_t>(word(2 * c)) * 2048 + word(2 * c + 1) - 1;
      for (std::int32_t j = 0; j < n; ++j) {
        const std::int64_t at = start + 2 * j;
        if (at < 0 || at + 1 >= static_cast<std::int64_t>(P.size())) break;  // outside the pair block
        auto it = first_of.find(P[static_cast<std::size_t>(at)]);
        if (it == first_of.end() || it->second < 0 || it->second > 0xFFFF) continue;
        bool clamped = false;
        const float product = static_cast<float>(P[static_cast<std::size_t>(at + 1)]) * scale;
        const std::int16_t v = kern_value(static_cast<double>(product), clamped);
        if (clamped) table_message("A spacing kerning value is clamped to 16 bits.");
        if (!(v > threshold || v < -threshold)) continue;
        // The room counts pairs that passed the threshold, before finish removes duplicates.
        if (static_cast<std::int64_t>(pairs.size()) >= room) {
          full = true;
          continue;
        }
        pairs.push_back({static_cast<std::uint16_t>(rec.glyph_index), static_cast<std::uint16_t>(it->second), v});
      }
    }
    if (full) table_message("The spacing kerning holds more pairs than its reserved room of " + std::to_string(room) + "; the rest are left out.");
    return finish(pairs, file);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

}  // namespace orl::truetype
