// mort and GSUB for vertical forms.
#include "truetype/tables/vert_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

// Builds the bytes of two vertical-form substitution tables from a glyph store and hands them to
// add_table_bytes. Both builders start from the same collected pairs, sorted by base glyph with
// one pair for each base, because the lookup units and the coverage list are searched by glyph.
// The 'mort' path fills an in-memory MortTable in host byte order and turns it big-endian on
// serializing; the 'GSUB' path writes its offsets and arrays straight into a ByteSink. Failures
// come back as a nonzero TtStatus.
TtStatus collect_vert_pairs(int capacity, const GlyphStore* store, std::vector<VertPair>& pairs) {
  pairs.clear();
  if (store == nullptr) return kTtBadValue;
  std::unordered_map<std::uint32_t, std::int32_t> first_of;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& q = store->records[k];
    // emplace leaves an existing key alone, so the first record with a glyph wins its character. A
    // glyph above 0xFFFF wins too; the pair is then skipped below instead of falling to a later
    // record.
    if (q.glyph_index >= 0) first_of.emplace(q.source_char, q.glyph_index);
  }
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& p = store->records[k];
    if (p.variant == 0 || p.glyph_index < 0 || p.glyph_index > 0xFFFF) continue;
    auto it = first_of.find(static_cast<std::uint32_t>(p.variant));
    if (it == first_of.end() || it->second > 0xFFFF) continue;
    // The limit counts pairs before repeated bases are removed: with capacity 2, three records
    // that share one base glyph are refused. The pairs gathered so far stay in the vector on this
    // return.
    if (static_cast<int>(pairs.size()) >= capacity) {
      table_message("More vertical forms than the layout's " + std::to_string(capacity) + " variants.");
      return kTtBadValue;
    }
    pairs.push_back({static_cast<std::uint16_t>(p.glyph_index), static_cast<std::uint16_t>(it->second)});
  }
  // Must be stable: std::unique keeps the first of equal bases, which is the earliest record only
  // if ties keep store order. (7,90), (5,80), (7,91) become (5,80), (7,90).
  std::stable_sort(pairs.begin(), pairs.end(), [](const VertPair& a, const VertPair& b) { return a.base < b.base; });
  pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const VertPair& a, const VertPair& b) { return a.base == b.base; }),
              pairs.end());
  return 0;
}

TtStatus write_aat_lookup(std::int16_t format, const std::uint16_t* header, const std::uint8_t* units,
                          std::uint16_t count, std::vector<std::uint8_t>& out) {
  // The format is tested first, so header is not read for another format. header[0] is the unit
  // size in bytes and steers the loop below.
  if (format != 6 || (header[0] != 4 && header[0] != 6)) return kTtBadValue;
  ByteSink s;
  for (int i = 0; i < 5; ++i) s.u16be(header[i]);
  const std::size_t unit = header[0];
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* u = units + i * unit;
    std::uint16_t g;
    // memcpy, because units is a plain byte buffer and a value may start at an unaligned address.
    // The bytes are in host order here; the sink writes them big-endian.
    std::memcpy(&g, u, 2);
    s.u16be(g);
    if (unit == 4) {
      std::uint16_t v;
      std::memcpy(&v, u + 2, 2);
      s.u16be(v);
    } else {
      std::uint32_t v;
      std::memcpy(&v, u + 2, 4);
      s.u32be(v);
    }
  }
  // Appends, so bytes already in out stay in front.
  out.insert(out.end(), s.bytes().begin(), s.bytes().end());
  return 0;
}

// The table is published through out before the later allocations, so a failure among them hands
// back a partly built table that the caller still has to free. calloc leaves the pointers not yet
// filled null.
TtStatus make_vert_mort(const std::vector<VertPair>& pairs, MortTable** out) {
  *out = nullptr;
  const std::size_t n = pairs.size();
  if (n + 1 > 0x3FFF) return kTtBadValue;
  auto* t = static_cast<MortTable*>(std::calloc(1, sizeof(MortTable)));
  if (t == nullptr) return kTtNoMemory;
  *out = t;
  t->version = 0x00010000;
  t->chains = static_cast<MortChain*>(std::calloc(1, sizeof(MortChain)));
  if (t->chains == nullptr) return kTtNoMemory;
  t->nChains = 1;
  MortChain& c = t->chains[0];
  c.defaultFlags = 1;
  // 12 bytes of chain header, 3 * 12 of features and a subtable of 24 + 4n: 8 bytes up to the
  // flags, 2 of format, 10 of lookup header and 4(n + 1) of units. A further feature entry would
  // add 12.
  c.chainLength = static_cast<std::uint32_t>(72 + 4 * n);
  c.nFeatureEntries = 3;
  c.features = static_cast<MortFeature*>(std::calloc(3, sizeof(MortFeature)));
  c.subtables = static_cast<MortSubtable*>(std::calloc(1, sizeof(MortSubtable)));
  if (c.features == nullptr || c.subtables == nullptr) return kTtNoMemory;
  // Bit 0 is the switch: this entry sets it, the next masks it out with 0xFFFFFFFE. It starts on
  // through defaultFlags, and the subtable depends on it through subFeatureFlags.
  c.features[0] = {3, 0, 1, 0xFFFFFFFFu};
  c.features[1] = {3, 1, 0, 0xFFFFFFFEu};
  c.features[2] = {8, 0, 0, 0};
  c.nSubtables = 1;
  MortSubtable& s = c.subtables[0];
  s.length = static_cast<std::uint16_t>(24 + 4 * n);
  // The low bits repeat the type 4 set below. They matter because serialize_mort_table checks the
  // type field but writes only coverage.
  s.coverage = 0x8004;
  s.subFeatureFlags = 1;
  s.type = 4;
  s.lookupFormat = 6;
  s.lookupHeader = static_cast<std::uint16_t*>(std::calloc(5, sizeof(std::uint16_t)));
  // One unit more than there are pairs; the last becomes the 0xFFFF end entry, so an empty pair
  // list still gives one unit.
  s.lookupData = static_cast<std::uint8_t*>(std::calloc(n + 1, 4));
  if (s.lookupHeader == nullptr || s.lookupData == nullptr) return kTtNoMemory;
  s.lookupHeaderWords = 5;
  s.unitSize = 4;
  s.nUnits = static_cast<std::uint16_t>(n + 1);
  // Binary-search header: P the largest power of two not above nUnits.
  std::uint32_t p = 1, doublings = 0;
  while (p <= n + 1) p *= 2, ++doublings;
  // The loop stops one doubling too far. For n = 5 there are 6 units: p runs 1, 2, 4, 8 with 3
  // doublings and is halved to 4, so the header reads 4, 6, 16, 2, 8.
  p /= 2;
  s.lookupHeader[0] = 4;
  s.lookupHeader[1] = s.nUnits;
  s.lookupHeader[2] = static_cast<std::uint16_t>(4 * p);
  s.lookupHeader[3] = static_cast<std::uint16_t>(doublings - 1);
  s.lookupHeader[4] = static_cast<std::uint16_t>(4 * (n + 1 - p));
  for (std::size_t i = 0; i <= n; ++i) {
    const std::uint16_t g = i < n ? pairs[i].base : 0xFFFF, v = i < n ? pairs[i].vertical : 0xFFFF;
    std::memcpy(s.lookupData + 4 * i, &g, 2);
    std::memcpy(s.lookupData + 4 * i + 2, &v, 2);
  }
  return 0;
}

// Lengths and counts are written as stored, not recomputed, so they must agree with the arrays.
// out is replaced at the end, and an error return leaves it untouched.
TtStatus serialize_mort_table(const MortTable* t, std::vector<std::uint8_t>& out) {
  ByteSink s;
  s.u32be(t->version);
  s.u32be(t->nChains);
  for (std::uint32_t ci = 0; ci < t->nChains; ++ci) {
    const MortChain& c = t->chains[ci];
    s.u32be(c.defaultFlags);
    s.u32be(c.chainLength);
    s.u16be(c.nFeatureEntries);
    s.u16be(c.nSubtables);
    for (std::uint16_t i = 0; i < c.nFeatureEntries; ++i) {
      s.u16be(c.features[i].featureType);
      s.u16be(c.features[i].featureSetting);
      s.u32be(c.features[i].enableFlags);
      s.u32be(c.features[i].disableFlags);
    }
    for (std::uint16_t i = 0; i < c.nSubtables; ++i) {
      const MortSubtable& st = c.subtables[i];
      if (st.type != 4) return kTtBadValue;
      s.u16be(st.length);
      s.u16be(st.coverage);
      s.u32be(st.subFeatureFlags);
      s.u16be(static_cast<std::uint16_t>(st.lookupFormat));
      std::vector<std::uint8_t> body;
      if (TtStatus e = write_aat_lookup(st.lookupFormat, st.lookupHeader, st.lookupData, st.nUnits, body)) return e;
      s.append(body.data(), body.size());
    }
  }
  out = std::move(s.bytes());
  return 0;
}

TtStatus build_vert_mort_table(int capacity, const GlyphStore* store, SfntFile* file) {
  try {
    std::vector<VertPair> pairs;
    if (TtStatus st = collect_vert_pairs(capacity, store, pairs)) return st;
    MortTable* mort = nullptr;
    TtStatus st = make_vert_mort(pairs, &mort);
    std::vector<std::uint8_t> bytes;
    if (st == 0) st = serialize_mort_table(mort, bytes);
    // Also needed when make_vert_mort failed, since it may have left a partly built table.
    free_mort_table(&mort);
    if (st != 0) return st;
    return add_table_bytes(file, sfnt_tag("mort"), bytes);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

TtStatus build_vert_gsub_table(int capacity, const GlyphStore* store, SfntFile* file) {
  try {
    std::vector<VertPair> pairs;
    if (TtStatus st = collect_vert_pairs(capacity, store, pairs)) return st;
    const std::size_t n = pairs.size();
    if (72 + 4 * n > 0xFFFF) return kTtBadValue;
    ByteSink s;
    s.u32be(0x00010000);
    // The offsets follow from the fixed sizes: 10 bytes of header, 26 of ScriptList, 14 of
    // FeatureList. Adding a script, language system or feature moves the ones behind it.
    s.u16be(10);  // ScriptList
    s.u16be(36);  // FeatureList
    s.u16be(50);  // LookupList
    // ScriptList: one script 'kana' whose default and 'JAN ' language systems are the same.
    s.u16be(1);
    s.u32be(sfnt_tag("kana"));
    s.u16be(8);
    s.u16be(10);  // DefaultLangSys
    s.u16be(1);
    s.u32be(sfnt_tag("JAN "));
    s.u16be(10);
    s.u16be(0);       // LookupOrder
    s.u16be(0xFFFF);  // ReqFeatureIndex
    s.u16be(1);
    s.u16be(0);
    // FeatureList: 'vert' with lookup 0.
    s.u16be(1);
    s.u32be(sfnt_tag("vert"));
    s.u16be(8);
    s.u16be(0);
    s.u16be(1);
    s.u16be(0);
    // LookupList: one single substitution, format 2.
    s.u16be(1);
    s.u16be(4);
    s.u16be(1);  // LookupType
    s.u16be(1);  // LookupFlag
    s.u16be(1);
    s.u16be(8);
    s.u16be(2);
    // Coverage offset from the start of the substitution: three 16-bit words and n substitutes, so
    // 12 for n = 3.
    s.u16be(static_cast<std::uint16_t>(6 + 2 * n));
    s.u16be(static_cast<std::uint16_t>(n));
    for (const VertPair& p : pairs) s.u16be(p.vertical);
    s.u16be(1);
    s.u16be(static_cast<std::uint16_t>(n));
    // Same order as the substitutes above: a glyph's position in this list selects its substitute,
    // so both loops must walk the same sorted pairs.
    for (const VertPair& p : pairs) s.u16be(p.base);
    return add_table_bytes(file, sfnt_tag("GSUB"), s.bytes());
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

}  // namespace orl::truetype
