// The vertical-forms (mort) reader (see mort_table.h).
#include "import/sfnt/mort_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontfiles/byte_cursor.h"

namespace {

// Zero-filled memory, so pointers not yet set read as null and counts as 0; the free functions
// here depend on that. Asking for 0 elements allocates one, so a null result always means out of
// memory.
template <class T>
T* zalloc(std::size_t n) {
  return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

// The value is stored in the machine's own byte order, and format6_lookup_pairs reads it back the
// same way. memcpy is used because units of 3 bytes put fields at odd addresses.
void put16(std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); }
void put32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Positions count from data, not from the enclosing structure, while limit closes off everything
// after that structure. A failed seek is not reported here, so callers must test the cursor after
// reading.
orl::ByteCursor at(const std::uint8_t* data, std::uint32_t limit, std::uint32_t pos) {
  orl::ByteCursor c(data, limit);
  c.seek(pos);
  return c;
}

// May be given a state table that was only partly read: members not reached are null.
void free_state_table(MortStateTable* s) {
  if (!s) return;
  std::free(s->classes);
  std::free(s->states);
  std::free(s->extraRow);
  std::free(s->entries);
  std::free(s);
}

}  // namespace

// On failure *header and *lookup_data may already be allocated and stay with the caller;
// parse_mort_table passes fields of the subtable, so free_mort_table releases them. *pos moves
// only on success.
TtStatus read_lookup_table(const std::uint8_t* data, std::uint32_t limit, std::uint32_t* pos, std::int16_t format,
                           std::uint16_t count, std::uint16_t** header, std::uint16_t* header_words,
                           std::uint8_t** lookup_data, std::uint16_t* unitSize, std::uint16_t* nUnits) {
  orl::ByteCursor c = at(data, limit, *pos);
  // Format 0 is a plain run of count words, all kept in the header; lookup_data is only
  // zero-filled.
  if (format == 0) {
    *header = zalloc<std::uint16_t>(count);
    if (!*header) return kTtNoMemory;
    *header_words = count;
    for (int i = 0; i < count; ++i) (*header)[i] = c.u16be();
    *unitSize = 2;
    *nUnits = count;
    *lookup_data = zalloc<std::uint8_t>(std::size_t(count + 1) * 2);
    if (!*lookup_data) return kTtNoMemory;
    if (!c.ok()) return kTtBadValue;
    *pos = static_cast<std::uint32_t>(c.pos());
    return 0;
  }
  if (format != 2 && format != 4 && format != 6) return kTtBadValue;
  *header = zalloc<std::uint16_t>(5);
  if (!*header) return kTtNoMemory;
  *header_words = 5;
  for (int i = 0; i < 5; ++i) (*header)[i] = c.u16be();
  if (!c.ok()) return kTtBadValue;
  // Only the first two of the five header words, unit size and number of units, are used here.
  const std::uint16_t us = (*header)[0], nu = (*header)[1];
  // The units a format needs: glyph pairs and a value, or a glyph and a value.
  const std::uint16_t min_unit = format == 6 ? 3 : format == 4 ? 6 : 4;
  // Tested before allocating, so the size is bounded by the bytes really present. Ten units of 4
  // bytes need 40 bytes after the header.
  if (us < min_unit || !c.has(std::size_t(us) * nu)) return kTtBadValue;
  *unitSize = us;
  *nUnits = nu;
  *lookup_data = zalloc<std::uint8_t>(std::size_t(nu + 1) * us);
  if (!*lookup_data) return kTtNoMemory;
  std::uint8_t* d = *lookup_data;
  for (std::uint32_t i = 0; i < nu; ++i) {
    std::size_t unit = c.pos();
    std::uint8_t* u = d + std::size_t(i) * us;
    // Fields are converted one by one, since a block copy would keep the file's byte order. The
    // width of the value follows from the unit size: in format 6 a unit of 3 bytes has a one-byte
    // value, 4 a word and 6 a long.
    if (format == 2) {
      put16(u, c.u16be());
      put16(u + 2, c.u16be());
      if (us == 6) put16(u + 4, c.u16be());
      if (us == 8) put32(u + 4, c.u32be());
    } else if (format == 4) {
      for (int k = 0; k < 3; ++k) put16(u + 2 * k, c.u16be());
    } else {
      put16(u, c.u16be());
      if (us == 3) u[2] = c.u8();
      if (us == 4) put16(u + 2, c.u16be());
      if (us == 6) put32(u + 2, c.u32be());
    }
    c.seek(unit + us);  // a unit wider than its fields: the rest is passed over
  }
  if (!c.ok()) return kTtBadValue;
  *pos = static_cast<std::uint32_t>(c.pos());
  return 0;
}

// Offsets in the header count from pos. *out is set before anything is read and stays with the
// caller even on failure. end_offset, also relative to pos, marks where the entry table stops.
TtStatus read_state_table(const std::uint8_t* data, std::uint32_t limit, std::uint32_t pos, MortStateTable** out,
                          std::uint32_t /*tag*/, std::uint16_t end_offset) {
  *out = zalloc<MortStateTable>(1);
  if (!*out) return kTtNoMemory;
  MortStateTable& s = **out;
  orl::ByteCursor c = at(data, limit, pos);
  s.nClasses = c.u16be();
  s.classTable = c.u16be();
  s.stateArray = c.u16be();
  s.entryTable = c.u16be();
  // Zero classes must be refused here because the number of states is found by dividing by it.
  if (!c.ok() || s.nClasses == 0) return kTtBadValue;
  if (s.classTable) {
    orl::ByteCursor k = at(data, limit, pos + s.classTable);
    s.firstGlyph = k.u16be();
    s.nGlyphs = k.u16be();
    // One class byte for each glyph, beginning with firstGlyph.
    s.classes = zalloc<std::uint8_t>(s.nGlyphs);
    if (!s.classes) return kTtNoMemory;
    if (!k.bytes(s.classes, s.nGlyphs)) return kTtBadValue;
  }
  if (s.stateArray) {
    // The state rows fill the space up to the entry table, one byte per class. With the array at
    // 32, entries at 52 and 4 classes, that is 20 / 4 = 5 states.
    s.numStates = static_cast<std::uint16_t>(static_cast<std::uint16_t>(s.entryTable - s.stateArray) / s.nClasses);
    std::printf("numStates: %d\n", s.numStates);
    std::size_t bytes = std::size_t(s.numStates) * s.nClasses;
    orl::ByteCursor k = at(data, limit, pos + s.stateArray);
    // The extra nClasses bytes are the row straight after the counted states, which is kept apart
    // in extraRow.
    if (!k.has(bytes + s.nClasses)) return kTtBadValue;  // checked before allocating
    s.states = zalloc<std::uint8_t>(bytes);
    s.extraRow = zalloc<std::uint8_t>(s.nClasses);
    if (!s.states || !s.extraRow) return kTtNoMemory;
    if (!k.bytes(s.states, bytes) || !k.bytes(s.extraRow, s.nClasses)) return kTtBadValue;
  }
  if (s.entryTable) {
    // Refusing an end before the start keeps the length below from going negative.
    if (end_offset < s.entryTable) return kTtBadValue;
    int table_length = (end_offset - s.entryTable) & ~1;
    std::printf("TableLength: %d\n", table_length);
    // An entry is two words. From 52 to 74 there are 22 bytes, so 5 entries and 10 words; the 2
    // bytes left over are ignored.
    s.nEntries = static_cast<std::uint32_t>(table_length / 4);
    s.entries = zalloc<std::uint16_t>(2 * std::size_t(s.nEntries));
    if (!s.entries) return kTtNoMemory;
    orl::ByteCursor k = at(data, limit, pos + s.entryTable);
    for (std::uint32_t i = 0; i < 2 * s.nEntries; ++i) s.entries[i] = k.u16be();
    if (!k.ok()) return kTtBadValue;
  }
  return 0;
}

// Walks chains and their subtables by their stated lengths, each read through a cursor that ends
// with the enclosing piece. *out is set even when an error is returned, holding what was read so
// far, and the caller must pass it to free_mort_table either way.
TtStatus parse_mort_table(const std::uint8_t* data, std::uint32_t length, MortTable** out) {
  *out = zalloc<MortTable>(1);
  if (!*out) return kTtNoMemory;
  MortTable& t = **out;
  orl::ByteCursor c = data ? orl::ByteCursor(data, length) : orl::ByteCursor();
  t.version = c.u32be();
  std::uint32_t n = c.u32be();
  if (!c.ok()) return kTtBadValue;
  if (n > c.remaining() / 12) return kTtBadValue;  // a chain header is 12 bytes
  t.chains = zalloc<MortChain>(n);
  if (!t.chains) return kTtNoMemory;
  // The first chain follows the version and the chain count, 4 bytes each.
  std::uint32_t chain_at = 8;
  for (std::uint32_t ci = 0; ci < n; ++ci) {
    MortChain& ch = t.chains[ci];
    orl::ByteCursor h = at(data, length, chain_at);
    ch.defaultFlags = h.u32be();
    ch.chainLength = h.u32be();
    std::uint16_t nf = h.u16be(), ns = h.u16be();
    // chain_at never exceeds length, so the subtraction cannot wrap, while adding chainLength to
    // chain_at could. The minimum of 12 also makes each chain move the walk forward.
    if (!h.ok() || ch.chainLength < 12 || ch.chainLength > length - chain_at) return kTtBadValue;
    const std::uint32_t chain_end = chain_at + ch.chainLength;
    // Counted as soon as the header is accepted and before its arrays are allocated, so
    // free_mort_table also reaches a chain that fails further on.
    t.nChains = ci + 1;
    // Bounds both allocations by the data left: a feature takes 12 bytes and a subtable at least
    // its 8-byte header.
    if (std::size_t(nf) * 12 > h.remaining() || std::size_t(ns) * 8 > h.remaining()) return kTtBadValue;
    ch.features = zalloc<MortFeature>(nf);
    ch.subtables = zalloc<MortSubtable>(ns);
    if (!ch.features || !ch.subtables) return kTtNoMemory;
    for (std::uint16_t i = 0; i < nf; ++i) {
      MortFeature& f = ch.features[i];
      f.featureType = h.u16be();
      f.featureSetting = h.u16be();
      f.enableFlags = h.u32be();
      f.disableFlags = h.u32be();
      ch.nFeatureEntries = static_cast<std::uint16_t>(i + 1);
    }
    if (!h.ok()) return kTtBadValue;
    std::uint32_t sub_at = static_cast<std::uint32_t>(h.pos());
    for (std::uint16_t si = 0; si < ns; ++si) {
      MortSubtable& s = ch.subtables[si];
      // The limit is the chain's end, not the table's, so a subtable header cannot be read from
      // the next chain.
      orl::ByteCursor sh = at(data, chain_end, sub_at);
      s.length = sh.u16be();
      s.coverage = sh.u16be();
      s.subFeatureFlags = sh.u32be();
      if (!sh.ok() || s.length < 8 || s.length > chain_end - sub_at) return kTtBadValue;
      // Raised before the body is read, so that whatever a failing subtable has allocated is still
      // released.
      ch.nSubtables = static_cast<std::uint16_t>(si + 1);
      // The low three bits hold the type: coverage 0x8004 gives type 4.
      s.type = static_cast<std::int16_t>(s.coverage & 7);
      const std::uint32_t sub_end = sub_at + s.length;
      if (s.type == 4) {
        s.lookupFormat = sh.i16be();
        if (!sh.ok()) return kTtBadValue;
        // The lookup's data begin after the 8-byte subtable header and the 2-byte format.
        std::uint32_t pos = sub_at + 10;
        if (TtStatus st = read_lookup_table(data, sub_end, &pos, s.lookupFormat, 0, &s.lookupHeader,
                                            &s.lookupHeaderWords, &s.lookupData, &s.unitSize, &s.nUnits))
          return st;
      } else if (s.type == 1) {
        // The state table begins at sub_at + 8 with four words, and this offset is the word after
        // them. It is read first because it also tells read_state_table where the entries end.
        orl::ByteCursor k = at(data, sub_end, sub_at + 16);
        s.substitutionTable = k.u16be();
        if (!k.ok()) return kTtBadValue;
        if (TtStatus st = read_state_table(data, sub_end, sub_at + 8, &s.stateTable, sfnt_tag("mort"),
                                           s.substitutionTable))
          return st;
        orl::ByteCursor w = at(data, sub_end, sub_at + 8 + s.substitutionTable);
        for (auto& v : s.substitution) v = w.u16be();
        if (!w.ok()) return kTtBadValue;
      }
      // The walk goes by the stated length, not by what was read, so subtables of other types are
      // passed over with only their header kept.
      sub_at = sub_end;
    }
    chain_at = chain_end;
  }
  return 0;
}

// Accepts a table from a failed parse, since the counts cover only what was reached. The caller's
// pointer is cleared, so a second call does nothing.
void free_mort_table(MortTable** p) {
  if (!p || !*p) return;
  MortTable* t = *p;
  for (std::uint32_t ci = 0; ci < t->nChains; ++ci) {
    MortChain& ch = t->chains[ci];
    std::free(ch.features);
    if (ch.subtables) {
      // Every subtable slot was zero-filled, so the ones not read hold nulls.
      for (std::uint16_t si = 0; si < ch.nSubtables; ++si) {
        MortSubtable& s = ch.subtables[si];
        std::free(s.lookupHeader);
        std::free(s.lookupData);
        free_state_table(s.stateTable);
      }
    }
    std::free(ch.subtables);
  }
  std::free(t->chains);
  std::free(t);
  *p = nullptr;
}

// Turns the units into two parallel arrays that the caller must free. A format other than 6, a
// missing lookup or no units is no error: the result is 0 with null arrays and a count of 0.
TtStatus format6_lookup_pairs(std::int16_t format, const std::uint16_t* header, const std::uint8_t* data,
                              std::int32_t** keys, std::int32_t** values, std::int32_t* count) {
  *keys = *values = nullptr;
  *count = 0;
  if (format != 6 || !header || !data) return 0;
  const std::uint16_t us = header[0], nu = header[1];
  if (nu == 0) return 0;
  *keys = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * nu));
  *values = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * nu));
  // Either both arrays are returned or neither, so the caller never has to handle half a result.
  if (!*keys || !*values) {
    std::free(*keys);
    std::free(*values);
    *keys = *values = nullptr;
    return kTtNoMemory;
  }
  for (std::uint32_t i = 0; i < nu; ++i) {
    const std::uint8_t* u = data + std::size_t(i) * us;
    std::uint16_t g;
    std::memcpy(&g, u, 2);
    std::int32_t v = 0;
    // The unit size picks the width of the value, matching how read_lookup_table stored it: a
    // 4-byte unit holding 41 and 300 gives key 41 and value 300.
    if (us == 3) {
      v = u[2];
    } else if (us == 4) {
      std::uint16_t w;
      std::memcpy(&w, u + 2, 2);
      v = w;
    } else if (us >= 6) {
      std::uint32_t w;
      std::memcpy(&w, u + 2, 4);
      v = static_cast<std::int32_t>(w);
    }
    (*keys)[i] = g;
    (*values)[i] = v;
  }
  *count = nu;
  return 0;
}

// Each subtable's result replaces the one before, so the last one stands: two type 4 subtables
// with 10 and 3 pairs leave 3. The arrays belong to the caller, and any of the early returns may
// leave them null.
void collect_vertical_pairs(const MortTable* t, std::int32_t** base, std::int32_t** vert, std::int32_t* count) {
  *base = *vert = nullptr;
  *count = 0;
  if (!t) return;
  for (std::uint32_t ci = 0; ci < t->nChains; ++ci) {
    const MortChain& ch = t->chains[ci];
    for (std::uint16_t si = 0; si < ch.nSubtables; ++si) {
      const MortSubtable& s = ch.subtables[si];
      // Releases the previous subtable's pairs before the pointers are reset; on the first round
      // both are null.
      std::free(*base);
      std::free(*vert);
      *base = *vert = nullptr;
      *count = 0;
      if (s.type != 4) return;  // a contextual (or other) subtable: no pairs at all
      // A failure has already reset both arrays to null, so the caller sees an empty result and no
      // status.
      if (format6_lookup_pairs(s.lookupFormat, s.lookupHeader, s.lookupData, base, vert, count)) return;
    }
  }
}
