// The character map reader: a 'cmap' table becomes a CmapTable, looked up
// from code to glyph (forward) and from glyph to code (reverse).
//
//   CmapTable* cmap = nullptr;
//   parse_cmap_table(t->data, t->length, &cmap);
//   std::uint16_t g = cmap4_glyph_index(cmap, 'H');
//   std::uint16_t code = cmap4_char_code(cmap, g);
//   free_cmap_table(&cmap);
//
// Every lookup works on the first subtable of its format in the order of
// the encoding records, whatever its platform. Formats 0 to 6 carry the
// 16-bit header (format, length, language); formats 8, 10, 12 and 13 the
// 32-bit one (format, reserved, u32 length, u32 language) and format 14 a
// u32 length after its format: those are kept by their real length and
// never looked up. Every offset, count and index is checked against the
// subtable: whatever lies outside it reads as "not mapped" (0).
#pragma once

#include <cstdint>
#include <vector>

#include "import/sfnt/sfnt_file.h"

struct CmapSubtable {
  std::uint16_t platformID, encodingID;
  std::uint16_t format;
  std::uint32_t length;    // subtable bytes, header included (as far as the table holds them)
  std::uint16_t language;  // 16-bit header formats only
  // Format 0: the 256 glyph bytes. Formats 2, 4, 6: the body's words in
  // host order (byte distances as in the file). Other formats: the raw
  // bytes after the header.
  std::uint8_t* body;
  std::uint32_t bodyBytes;
};

struct CmapTable {
  std::uint16_t version;
  std::uint16_t numTables;  // encoding records read
  CmapSubtable* subtables;
};

// 0, 7002 (partly built table returned), or 7006 when the encoding records
// or a subtable header do not fit the table (the records before stay).
TtStatus parse_cmap_table(const std::uint8_t* data, std::uint32_t length, CmapTable** out);
void free_cmap_table(CmapTable** p);

// Forward: code -> glyph (0 when not mapped or no subtable of the format).
std::uint16_t cmap4_glyph_index(const CmapTable* t, std::uint16_t code);
std::uint16_t cmap0_glyph_index(const CmapTable* t, std::uint16_t code);
std::uint16_t cmap2_glyph_index(const CmapTable* t, std::uint16_t code);
// Reverse: glyph -> code (0 when none). cmap4: the delta segments first,
// then the glyph array; cmap2: high byte the lead byte.
std::uint16_t cmap4_char_code(const CmapTable* t, std::uint16_t glyph);
std::uint16_t cmap2_char_code(const CmapTable* t, std::uint16_t glyph);
std::uint16_t cmap0_char_code(const CmapTable* t, std::uint16_t glyph);
// cmap4_char_code of every glyph at once, for callers that ask for many:
// entry g of the 65536 is cmap4_char_code(t, g). Empty when the table has
// no format-4 subtable or its segments overlap so heavily that the map
// would take far longer than a well-formed table's (ask cmap4_char_code
// then).
std::vector<std::uint16_t> cmap4_char_codes(const CmapTable* t);

// Reverse format-4 lookups for a run over many glyphs: the map built once
// (cmap4_char_codes), or cmap4_char_code each time where it is not built.
// The table must outlive the object.
class Cmap4Reverse {
 public:
  explicit Cmap4Reverse(const CmapTable* t) : t_(t), codes_(cmap4_char_codes(t)) {}
  std::uint16_t operator()(std::uint16_t glyph) const {
    return codes_.empty() ? cmap4_char_code(t_, glyph) : codes_[glyph];
  }

 private:
  const CmapTable* t_;
  std::vector<std::uint16_t> codes_;
};

// The Windows-1252 byte of a Unicode code: below 256 itself, the 27 cp1252
// punctuation and letters of 0x80..0x9F (U+20AC, U+017D, U+017E excepted),
// U+2212 as '-', every other code '*'.
std::uint8_t unicode_to_cp1252(std::uint16_t code);
