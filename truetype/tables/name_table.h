// The 'name' table (format 0) and its string encoders.
//
//   build_name_table(typeface, file, "DEU");   // after 'cmap'
//
// One record per naming item of the typeface's FontInfoTable and per
// (platform, encoding) pair of the font's character map, full names (ID 4)
// from family and subfamily, then the free-form "TTName" lines. Windows
// strings (platform 3, encodings 0..2) become UTF-16BE from Windows-1252
// bytes, or Shift-JIS for language 1041, with "\XXXX" escapes; all others
// stay bytes with "\XX" escapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"

namespace orl::truetype {

struct NameRecordEntry {
  std::uint16_t platformID, encodingID, languageID, nameID;
  std::string text;  // as the VTM holds it (before encoding)
};
using NameRecordList = std::vector<NameRecordEntry>;

// 0; 7008 (no 'cmap' or no encoding record); the cmap reader's status;
// 7015 (no record); 7006 (more than 5000 records); add_sfnt_table's.
TtStatus build_name_table(const ZiFile& typeface, SfntFile* file, const char* language);

// All strings of a name table together hold at most this many bytes, so
// that each string's 16-bit offset and length fit.
constexpr std::size_t kMaxNameStrings = 0xFFFF;

// The records sorted (platform, encoding, language, name ID; stable) and
// encoded. 7015 for an empty list, 7006 for more than 5000 records. Texts
// that together outgrow kMaxNameStrings are cut to whole characters (the
// longest first, one character count for all), with a table message
// naming each field cut.
TtStatus write_name_table_bytes(NameRecordList& list, std::vector<std::uint8_t>& out);

// The encoded bytes of one string for its record.
std::vector<std::uint8_t> encode_name_string(const NameRecordEntry& r);

std::uint16_t name_language_id(std::uint16_t platform, const char* language);

// One character of a text at *pos (advanced): 2 a backslash escape of
// 2 * width hexadecimal digits (value the number); 1 the byte after a lone
// backslash (value 0 and nothing consumed beyond the end when the
// backslash ends the text); 0 a plain byte.
int read_name_char(const char* text, std::size_t length, std::size_t* pos, std::uint32_t* value, int width);

// Windows-1252 byte to Unicode (0x80, 0x81, 0x8D..0x90, 0x9D, 0x9E map to themselves).
std::uint16_t cp1252_to_unicode(std::uint8_t byte);
// Shift-JIS pair (lead byte high) through JIS and row/cell to Unicode;
// U+FFFD where the row or the cell lies outside 1..94 or the table has no
// character.
std::uint16_t sjis_to_unicode(std::uint16_t code);
std::uint16_t sjis_to_jis(std::uint16_t code);
std::int32_t jis_to_kuten(std::uint16_t jis);
std::uint16_t kuten_to_unicode(std::int32_t kuten);

}  // namespace orl::truetype
