// VTM metrics files (".vtm"): font-level information, one keyword and its
// value a line, between "StartFontMetrics" and "EndFontMetrics" (or
// "StartCharMetrics"). Keywords are the item numbers of the FontInfoTable
// (zi_file.h), so the same table holds what a VTM file or a ZI file's FINF
// record says.
//
// Lines: the keyword is the first run of printable non-blank ASCII
// characters; the value the rest after the blanks that follow it, trailing
// white space removed (a byte of 128 or more is never white space). Lines
// whose trimmed text is shorter than 5 characters are not significant.
// Only the first metrics block of a file is read.
//
// Statuses are ZiStatus numbers: 0 success, 2 no such file, 3 a line cannot
// be read, 4 output failed, 5 cannot open or create, 6 the file exists and
// replacing is not allowed, 8 not readable, 10 the new file cannot take
// the path's name, 17 no memory, 19 the item exists and replacing is not
// allowed, 21 empty path. A rewrite goes through "<path>_REO" and a rename:
// the old file stays until the new one is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fontfiles/zi_file.h"

struct VtmKeyword {
  int item;  // item number; -1 "StartFontMetrics", -2 the end markers
  const char* keyword;
};
constexpr int kVtmKeywordCount = 80;
// The longest value an item holds (a 16-bit data length, padded): a longer
// line is cut (texts) or passed over (Comment, TTName) by vtm_read.
constexpr size_t kVtmMaxValue = 65528;
extern const VtmKeyword VtmKeywordTable[kVtmKeywordCount];
// Item number of a keyword (exact, case-sensitive); 0 when it is not in the table.
int vtm_keyword_item(const char* keyword, int length);

// Reads the first metrics block into the table; with replace 0 items that
// already hold a value are kept (Comment lines of this same read and
// TTName lines are appended).
int vtm_read(const char* path, int replace, FontInfoTable& table);
// Writes the table into the file, keeping the lines before and after the
// old block and the lines of unknown keywords inside it. With replace 0
// an existing file is not touched (6).
int vtm_write(const FontInfoTable& table, int replace, const char* path);
// Writes the items in keyword-table order; 0, or 4 when output fails.
int vtm_write_items(const FontInfoTable& table, std::FILE* out);
// On an open ZI file: operation 4 reads, 3 writes the VTM file whose path
// is the ZI path with its last two characters replaced by "vtm"; other
// operations do nothing (0).
int vtm_file(int operation, int replace, ZiFile& f);
// Sets one item of the ZI file's table: a number for number items, else a
// copy of the text (without terminator). Item 0 does nothing.
int vtm_set_item(ZiFile& f, int item, int32_t number, const char* text, int replace);
