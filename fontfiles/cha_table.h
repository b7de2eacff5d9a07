// Character layout tables (".cha"; ".n2g" files share the format): one row
// a character, one column a numbering or naming scheme.
//
// Text format: a line "Version 002.000", a line "Starttable", the first
// following line with ';' names the columns (key names of ChaKeyNames; an
// unknown name becomes "UNKNOWN"), every further line with ';' is a row,
// up to a line "Endtable". Lines starting with 'c' or 'C' are comments;
// lines are read 255 characters at a time, so a longer line is read as
// several lines. Fields are ';'-separated and trimmed; numbers are decimal
// or 'x'/'X' + hexadecimal ("0x41" reads as 0).
//
// Value types by key identifier (ChaGetKeyType):
//   3, 5, 6 (PSNum, QDNum, ANNum)    1: int16, missing -1
//   4, 14, 67 (PSName, KernClass,    0: text (char*), missing null or ""
//   UNKNOWN)
//   26..29 (YMin, YMax, LSB, RSB)    2: int32, missing INT32_MIN
//   all others                       2: int32, missing -1
// A number counts as present when it is 0 or more (26..29: when it is not
// INT32_MIN). Identifier 0 ("INDEX") stands for the row index, -1 for a key
// the table lacks.
//
// The table owns every text, value array, column name and its file name;
// ChaFree releases them. ChaLookup hands out the table's own text pointers.
#pragma once

#include <cstdint>
#include <cstdio>

struct ChaColumn {
  int32_t key;   // index in ChaKeyNames
  char* name;    // copy of the key name
  void* values;  // lNoOfEntries values of the key's type
};

struct ChaTable {
  char* pchName;
  std::FILE* file;
  int16_t sNoOfKeys;
  int32_t lNoOfEntries;
  ChaColumn* pChaColomn;
};

constexpr int kChaKeyCount = 68;
extern const char* const ChaKeyNames[kChaKeyCount];

void ChaInit(ChaTable* t);
// 0 success, 1 the file cannot be opened, 2 out of memory, 3 a required
// line ("Version 002.000", "Starttable", the column names, "Endtable") is
// missing. After a failure the caller frees the table with ChaFree.
int16_t ChaRead(const char* path, ChaTable* t);
void ChaFree(ChaTable* t);

int32_t ChaGetNoOfEntries(ChaTable t);
int16_t ChaGetNoOfKeys(ChaTable t);
int ChaGetKeyId(ChaTable t, const char* name);
int ChaCountKey(ChaTable t, int id);
int32_t ChaCountValues(ChaTable t, int id);
int32_t ChaGetMaxValue(ChaTable t, int id);
int ChaGetKeyType(ChaTable t, int id);
void* ChaGetValueById(ChaTable t, int id);
// Finds the rows whose `src` value equals *value (an int16 for a 16-bit
// key, a text for a text key, an int32 otherwise or for INDEX) and stores
// the present `dst` values of those rows (int16, char* or int32; row
// indexes for INDEX) into results, at most `limit`. Returns 1 when it
// stopped early (an identifier -1, or the limit reached), else 0.
int16_t ChaLookup(ChaTable t, int src, int dst, const void* value, int16_t* count, void* results, int16_t limit);
// Writes the table as text; 0 success, 1 the file cannot be opened.
int16_t ChaDump(const char* path, const char* title, ChaTable t);
