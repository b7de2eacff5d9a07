// The character map of a generated font: a Macintosh format-0 subtable for
// the Macintosh codes, a Windows format-4 subtable for the Unicode values,
// and a format-4 or format-2 subtable for the second codes of the job's
// further code column. Encoding identifiers follow the 3-letter language.
//
//   make_cmap_table(store, file, "JPN", 35);   // 35: the PCSJNum column
//
// Records take part when their font number is 0 or the store's current
// one. Unicode values and second codes above 0xFFFF are left out with a
// message. make_cmap_table may raise the store's highest glyph index and
// the cached numGlyphs: the Macintosh subtable adds the special glyph and
// an empty last glyph, and a Unicode subtable without U+0020 maps it to a
// glyph behind the last.
#pragma once

#include <cstdint>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "truetype/job/glyph_store.h"

namespace orl::truetype {

struct CmapBuildEntry {
  std::uint16_t platformID = 0, encodingID = 0, format = 0, language = 0;
  std::uint16_t length = 0;          // data bytes
  std::vector<std::uint8_t> data;    // the bytes behind the 6-byte subtable head
};
struct CmapBuild {
  std::uint16_t version = 0;
  std::vector<CmapBuildEntry> entries;  // at most `slots`
  int slots = 0;
};

// Key identifiers of the second code column that choose its subtable.
constexpr int kKeyPCSJNum = 35, kKeyMSB5 = 31, kKeyMSGB = 30;

// 0 or a TtStatus (7008 when no record carries a positive code; 7006 when
// a subtable outgrows its 16-bit length).
TtStatus make_cmap_table(GlyphStore* store, SfntFile* file, const char* language, int second_key);

// The largest Macintosh code, second code and Unicode value (0 when none is
// positive) and one slot per kind present. 0, 7008.
TtStatus new_cmap_build(const GlyphStore* store, CmapBuild& build, int& slots, std::int32_t& max_mac,
                        std::int32_t& max_second, std::int32_t& max_unicode);

// The encodingID of a platform (1 or 3) for a language code; 65535 for
// another platform.
std::uint16_t cmap_encoding_id(std::uint16_t platform, const char* language);

// Each adds (or replaces, for an equal platform and encoding) one entry.
// 0, 7002 (no free slot), 7006.
TtStatus make_cmap_mac0(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store);
TtStatus make_cmap_unicode4(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, GlyphStore* store,
                            SfntFile* file);
TtStatus make_cmap_second4(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store);
TtStatus make_cmap_format2(CmapBuild& build, std::uint16_t platform, std::uint16_t encoding, const GlyphStore* store);

// The table bytes, entries sorted by (platformID, encodingID).
TtStatus encode_cmap_table(CmapBuild& build, std::vector<std::uint8_t>& out);

struct CodePair {
  std::uint16_t code, glyph;
};
// Order of two pairs: first member, then second, ascending.
int compare_code_pairs(const CodePair& a, const CodePair& b);

// The subtable data (behind format, length, language) of a format-4 or a
// format-2 subtable for pairs sorted with compare_code_pairs. 0 or 7006.
TtStatus format4_data(const std::vector<CodePair>& sorted, std::vector<std::uint8_t>& out);
TtStatus format2_data(const std::vector<CodePair>& sorted, std::vector<std::uint8_t>& out);

}  // namespace orl::truetype
