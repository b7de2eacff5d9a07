// The font-wide inputs of a Type 1 job: the VTM keys, the encoding list
// (from a character layout table, a plain encoding file or the built-in
// table), the standard-or-specific decision and the /Encoding text; and the
// two small readers of the job's fields.
//
//   T1EncodingList rows;  std::vector<std::string> dropped;
//   int st = t1_read_encoding("t1.cha", genjob.key_column, rows, 2000, &dropped);
//   // 0, 4370 (the built-in table was taken), 4332 too many rows, 1..3
//   int specific = 0;  t1_check_standard_encoding(rows, specific);
//   std::string text;  t1_encoding_text(text, rows, specific);
//
//   T1VtmValues vtm;  st = t1_read_vtm_keys("Font.vtm", vtm);   // 0, 4360, 4332
//
// Codes of the encoding list are -1 when a row has none; the list always
// ends with its ".notdef" row. Glyph names are checked to be PostScript
// names: a row with a missing or unusable name is left out and its
// character number and name are handed back in `dropped`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orl::type1 {

// ---- the encoding list ----------------------------------------------------

struct T1EncodingRow {
  std::int32_t number = 0;  // the character's number in the maker's numbering
  std::int32_t part1 = 0;   // composite part numbers, 0 none
  std::int32_t part2 = 0;
  std::int16_t code = -1;   // code in the font's encoding, -1 none
  std::optional<std::string> name;  // glyph name; absent when the row has none
  bool composite() const { return part1 > 0 && part2 > 0; }
};
using T1EncodingList = std::vector<T1EncodingRow>;

// The highest number of rows a job's encoding list may hold.
constexpr int kT1EncodingLimit = 2000;

// Reads a character layout table: BrennoNum, the first and second
// BrennoComp, the code column and PSName of every row (numbers absent or
// not positive become 0, an absent code -1; a code column of 32-bit values
// is cut to 16 bits). The code column is named by the 80-character
// blank-padded field (its first 79 characters, trailing blanks dropped);
// "PSNum" when it is blank. A row named ".notdef..." is taken out and its
// values given to the last entry, which is always ".notdef": without such
// a row it gets the number of the first entry of code 32 (else of the first
// entry) and code -1, and keeps whatever parts `rows` held there.
// Result: 0; 1, 2 or 3 from the table reader; 3 when the table has no
// BrennoNum or no PSName column; 2 when it has `capacity` rows or more.
std::int16_t t1_read_layout(const char* path, const char* code_field, T1EncodingList& rows, std::int16_t& count,
                            std::int16_t capacity);

// The three typeface path fields of the job (source, second typeface,
// output) and the layout path field, each of cmdsys::kPathLength
// characters and NUL-terminated.
struct T1JobNames {
  char* source = nullptr;
  char* second = nullptr;
  char* output = nullptr;
  char* layout = nullptr;
};
void t1_job_names(T1JobNames& names);

// The number at or after the 1-based `position` of an 80-column field: it
// starts at the first digit, '-' or '.', which becomes the new position,
// and runs up to the next blank, after which the position is set. 16384.0
// when no number starts, when no blank follows it within the field, or when
// the text is not a number (the position then stays at its start, if any).
float t1_read_number(const char* field, std::int32_t& position);

// Reads the encoding list: the layout table first (codes from the column
// the field names), else the path as a plain encoding file ("number part1
// part2 code name" a line; a comma within the first ten characters of one
// of the first four words ends it; an empty code word is -1), else, when the
// file cannot be opened, the built-in table (status 4370). 0; 4370; 4332
// when the file holds more than `limit` rows. `dropped` (optional) gets
// "number name" for every row left out for its glyph name.
int t1_read_encoding(const std::string& path, const char* code_field, T1EncodingList& rows, int limit,
                     std::vector<std::string>* dropped = nullptr);

// The 211 rows of the built-in table {number, code, name}; the codes and
// names of the 149 glyphs that the Adobe StandardEncoding encodes are its
// own, the other 62 sit at codes it leaves empty, and the last row is
// ".notdef" at 252.
struct T1StandardRow {
  std::int32_t number;
  std::int16_t code;
  const char* name;
};
const std::array<T1StandardRow, 211>& t1_standard_table();
// True for a code that the Adobe StandardEncoding leaves empty.
bool t1_standard_code_empty(int code);

// 0 when every row sits where StandardEncoding puts its name, else 1.
void t1_check_standard_encoding(const T1EncodingList& rows, int& specific);

// Appends "/Encoding StandardEncoding def\n", or the 256-entry array with a
// "dup c /name put" line for every row of a code 0 to 255. With `glyphs`
// (the names of the glyphs the font has), rows naming other glyphs are left
// out (their codes stay .notdef), and StandardEncoding is written only when
// the font has every glyph it encodes. Returns 0.
int t1_encoding_text(std::string& out, const T1EncodingList& rows, int specific,
                     const std::set<std::string>* glyphs = nullptr);

// ---- the VTM keys -----------------------------------------------------------

// 30 numbers and 145 text slots; the slot layout is that of the VTM keys
// (numbers: 0 Slant, 1 UniqueID, 2..5 the font box, 6 CapHeight, 7 XHeight,
// 8 FigureSize, 9 Bodysize, 10 UnderlineThickness, 11 UnderlinePosition, 12
// CIDVersion, 13 CIDSupplement, 14 UIDBase, 15..17 XUID, 18 LanguageGroup,
// 19 WMode, 20 Metrics1, 21..24 Metrics2, 25 FSType; texts: 0 FullName,
// 1 FamilyName, 2 FontName, 3 Weight, 4 IsFixedPitch, 5 Copyright, 6 Notice,
// 7 Version, 8 Identifier, 9..28 Comment lines, 29 CIDRegistry, 30
// CIDOrdering, 31..40 CIDFontName0..9, 41 CDevProc, 42..131 CIDFontName10..99).
struct T1VtmValues {
  std::array<std::int32_t, 30> number{};
  std::array<std::optional<std::string>, 145> text;
};
enum T1VtmNumber : int {
  kVtmSlant = 0, kVtmUniqueID = 1, kVtmCapHeight = 6, kVtmXHeight = 7, kVtmFigureSize = 8, kVtmBodysize = 9,
  kVtmUnderlineThickness = 10, kVtmUnderlinePosition = 11, kVtmLanguageGroup = 18, kVtmWMode = 19,
  kVtmMetrics1 = 20, kVtmMetrics2 = 21,
};
enum T1VtmText : int {
  kVtmFullName = 0, kVtmFamilyName, kVtmFontName, kVtmWeight, kVtmIsFixedPitch, kVtmCopyright, kVtmNotice,
  kVtmVersion, kVtmIdentifier, kVtmComment = 9, kVtmCDevProc = 41,
};

// Reads the keys of a VTM file up to "EndFontMetrics" or a word beginning
// with "StartCharMetrics". A word that begins with a key's name is that
// key. Text keys take the rest of their line (blanks after the word
// skipped, the line end dropped); Comment lines fill slots 9 to 28 in file
// order and further ones are ignored. 0, 4360 the file cannot be opened,
// 4332 no memory.
int t1_read_vtm_keys(const std::string& path, T1VtmValues& vtm);

}  // namespace orl::type1
