// Checks of character layout (".cha") files and code translation between
// two key columns of one layout file (fontfiles/cha_table.h reads them).
#pragma once

#include <cstdint>

// The message callback of the checks: level 0 and one NUL-terminated text.
typedef int (*LayoutMsgProc)(int level, char* text);

// Mode bits of CheckLayoutFile.
constexpr int kLayoutLoadOnly = 1;     // load the file only (1 alone stops there)
constexpr int kLayoutNeedColumns = 2;  // "INDEX" and the key column must exist (any mode but 1)
constexpr int kLayoutUniqueValues = 4; // every present key value in one row only
constexpr int kLayoutNoEmptyValues = 8;// every row has a key value

// Results of CheckLayoutFile besides the reader's own statuses (1 cannot
// open, 2 no memory, 3 not a layout file).
constexpr int kLayoutOutOfMemory = 1001;
constexpr int kLayoutMissingColumn = 1002;
constexpr int kLayoutWarnings = 1003;

// Loads the layout file at `path` and checks it by `mode` (bits above; 0
// returns 0 without touching the file). Reports each problem to `msg` (may
// be null) at level 0:
//   load failure   "*** error: character layout file "<path>" missing or invalid ***"
//   no INDEX       "*** error: "INDEX" key missing in layout file "<path>" ***"
//   no key column  "*** error: encoding key "<key>" not in layout file "<path>" ***"
//   with bit 4 or 8, before the first warning
//                  "*** warning: missing or multiple used character codes found in layout file "<path>" ***"
//   bit 4, a value in n > 1 rows (once per value)
//                  "*** warning: value "<v>" is used <n> times for key "<key>" ***"
//                  (numbers as "<d> (0x%04x)" for 16-bit, "<d> (0x%08x)" for 32-bit keys)
//   bit 8, a row without a value
//                  "*** warning: empty value found for key "<key>" in row <INDEX + 1> ***"
// Returns 0 passed, the reader's status, 1001, 1002, or 1003 (warnings
// given). Paths and keys of any length are used whole.
int CheckLayoutFile(const char* path, const char* key, LayoutMsgProc msg, int mode);

// Fills `table` (256 bytes) with the identity, then, for every code c in
// 0..255 that exactly one row holds in the column `from_key`, sets entry c
// to the low byte of that row's `to_key` value. Returns 0, the reader's
// status when the file does not load, or -1 when either column is missing
// (the table then stays the identity).
int BuildCodeTranslation(const char* path, const char* from_key, const char* to_key, unsigned char table[256]);

// Copies `src` into `dst` (of `dst_size` bytes) with every byte (read as
// unsigned) replaced by its table entry, cut to dst_size - 1 bytes and
// ended with a zero byte. Returns dst. A dst_size below 1 writes nothing.
char* TranslateString(char* dst, const char* src, const unsigned char table[256], int dst_size);
