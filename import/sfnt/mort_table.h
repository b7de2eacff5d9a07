// The vertical-forms reader: a 'mort' table (glyph metamorphosis) becomes a
// MortTable, from which collect_vertical_pairs takes the (base glyph,
// vertical form) pairs of its noncontextual substitution. The TrueType
// generation fills the same structure, writes it and frees it with
// free_mort_table.
//
//   MortTable* mort = nullptr;
//   parse_mort_table(t->data, t->length, &mort);
//   std::int32_t *base = nullptr, *vert = nullptr, n = 0;
//   collect_vertical_pairs(mort, &base, &vert, &n);   // caller frees both (std::free)
//   free_mort_table(&mort);
//
// Everything is in host order and allocated zero-filled; arrays belong to
// their parent. Subtables of type 4 (noncontextual) keep their lookup;
// type 1 (contextual) its state table and the first four words of its
// substitution table; other types only their header.
//
// Statuses: 0; 7002; 7006 when a chain, subtable, lookup or state table
// does not fit the table, nClasses is 0, or a lookup format is not 0, 2, 4
// or 6. The partly built table is returned for the caller to free.
#pragma once

#include <cstdint>

#include "import/sfnt/sfnt_file.h"

struct MortFeature {
  std::uint16_t featureType, featureSetting;
  std::uint32_t enableFlags, disableFlags;
};

struct MortStateTable {
  std::uint16_t nClasses, classTable, stateArray, entryTable;  // offsets from the state table's start
  std::uint16_t firstGlyph, nGlyphs;
  std::uint8_t* classes;   // nGlyphs class bytes
  std::uint16_t numStates;
  std::uint8_t* states;    // numStates rows of nClasses bytes
  std::uint8_t* extraRow;  // the nClasses bytes after them
  std::uint32_t nEntries;
  std::uint16_t* entries;  // nEntries (newState, flags) pairs
};

struct MortSubtable {
  std::uint16_t length;  // bytes, header included
  std::uint16_t coverage;
  std::uint32_t subFeatureFlags;
  std::int16_t type;  // coverage & 7: 0 rearrangement, 1 contextual, 2 ligature, 4 noncontextual, 5 insertion
  // type 4
  std::int16_t lookupFormat;
  std::uint16_t* lookupHeader;  // formats 2, 4, 6: unitSize, nUnits, searchRange, entrySelector, rangeShift
  std::uint16_t lookupHeaderWords;
  std::uint8_t* lookupData;     // (nUnits + 1) x unitSize bytes, the units in host order
  std::uint16_t unitSize, nUnits;
  // type 1
  MortStateTable* stateTable;
  std::uint16_t substitutionTable;
  std::uint16_t substitution[4];
};

struct MortChain {
  std::uint32_t defaultFlags, chainLength;
  std::uint16_t nFeatureEntries, nSubtables;
  MortFeature* features;
  MortSubtable* subtables;
};

struct MortTable {
  std::uint32_t version;  // 16.16
  std::uint32_t nChains;  // chains read
  MortChain* chains;
};

TtStatus parse_mort_table(const std::uint8_t* data, std::uint32_t length, MortTable** out);
void free_mort_table(MortTable** p);

// Reads a lookup of `format` from data[*pos..limit): format 0 a header of
// `count` words (unitSize 2, nUnits count, nothing more read); formats 2, 4,
// 6 a five-word header and nUnits units of unitSize bytes. Format 2 units:
// lastGlyph, firstGlyph (u16) and a u16 (unitSize 6) or u32 (unitSize 8)
// value; format 4: lastGlyph, firstGlyph, value offset; format 6: a glyph
// and a u8 (unitSize 3), u16 (4) or u32 (6) value. *pos moves past what
// was read.
TtStatus read_lookup_table(const std::uint8_t* data, std::uint32_t limit, std::uint32_t* pos, std::int16_t format,
                           std::uint16_t count, std::uint16_t** header, std::uint16_t* header_words,
                           std::uint8_t** lookup_data, std::uint16_t* unitSize, std::uint16_t* nUnits);

// Reads the state table at data[pos..limit); entries run up to
// pos + end_offset. Writes "numStates: %d" and "TableLength: %d" to
// standard output when it reads the state array and the entry table.
TtStatus read_state_table(const std::uint8_t* data, std::uint32_t limit, std::uint32_t pos, MortStateTable** out,
                          std::uint32_t tag, std::uint16_t end_offset);

// The pairs of the table's last subtable when every subtable is a
// noncontextual one (count 0 otherwise). Arrays from std::malloc, null
// when count is 0.
void collect_vertical_pairs(const MortTable* t, std::int32_t** base, std::int32_t** vert, std::int32_t* count);

// The (glyph, value) units of a format-6 lookup; count 0 for any other
// format. Returns 0 (7002 when the arrays cannot be allocated).
TtStatus format6_lookup_pairs(std::int16_t format, const std::uint16_t* header, const std::uint8_t* data,
                              std::int32_t** keys, std::int32_t** values, std::int32_t* count);
