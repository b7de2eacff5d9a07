// Character layout tables: reading, accessors, lookups and the text dump.
#include "fontfiles/cha_table.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Loads a semicolon-separated character table into one typed array per column and answers queries
// that turn a value of one key into the values of another in the same row. ChaInit must come
// before ChaRead, which makes two passes over the file, first to check and count, then to fill
// arrays of exactly that size. The accessors take ChaTable by value, but the copy shares the
// arrays, so pointers they hand out last until ChaFree. A key's id is its position in the name
// list below, and type_of(id) settles how a column is stored, so inserting a name would shift
// both.
const char* const ChaKeyNames[kChaKeyCount] = {
    "INDEX", "BrennoNum", "BrennoComp", "PSNum", "PSName", "QDNum", "ANNum", "HPNum", "IFNum", "CGNum",
    "ISONum", "UNINum", "CharClass", "StatClass", "KernClass", "JISNum", "JEFNum", "KUTENNum",
    "KenjiBangoNum", "GlyInd", "GBNum", "SJISNum", "PixSizeX", "PixSizeY", "GridX", "GridY", "YMin",
    "YMax", "LSB", "RSB", "MSGB", "MSB5", "MacGB", "MacB5", "BrennoVNum", "PCSJNum", "CID",
    "CIDFontNum", "TTFontNum", "KJNum", "KJISNum", "DKUTENNum", "UNINumUp", "ANNumLat1", "QDNumLat1",
    "ANNumLat2", "QDNumLat2", "ANNumGr", "QDNumGr", "ANNumTu", "QDNumTu", "ANNumCy", "QDNumCy",
    "ANNumHe", "QDNumHe", "ANNumBa", "QDNumRo", "ANNumSym", "QDNumSym", "ANNumKazahk", "QDNumKazahk",
    "ANNumUzbek", "QDNumUzbek", "GlyIndMAC", "SJISNumMAC", "QDNumMAC", "MACPSName", "UNKNOWN"};

namespace {

// Storage of one column: char* for kText, int16_t for kShort, int32_t for kLong. Every cast of
// ChaColumn::values must follow this.
constexpr int kText = 0, kShort = 1, kLong = 2;

int type_of(int id) {
  if (id == 3 || id == 5 || id == 6) return kShort;
  if (id == 4 || id == 14 || id == 67) return kText;
  return kLong;
}

// For these four keys (YMin, YMax, LSB, RSB) a negative number is a real value, so absence needs a
// marker other than -1.
bool wide_missing(int id) { return id >= 26 && id <= 29; }

int32_t missing_long(int id) { return wide_missing(id) ? INT32_MIN : -1; }

// Tells a real value from a gap: text must be non-empty and numbers non-negative, except in the
// wide_missing columns. An LSB of -20 is therefore present, while -20 in HPNum counts as absent.
bool present(int id, const ChaColumn& c, int32_t row) {
  switch (type_of(id)) {
    case kText: {
      const char* s = static_cast<char**>(c.values)[row];
      return s != nullptr && *s != '\0';
    }
    case kShort: return static_cast<int16_t*>(c.values)[row] >= 0;
    default: {
      const int32_t v = static_cast<int32_t*>(c.values)[row];
      return wide_missing(id) ? v != INT32_MIN : v >= 0;
    }
  }
}

// Takes the characters from tab to carriage return as space too, so trim also removes the '\r'
// that lines ending in CR LF keep after next_line.
bool is_space(char ch) {
  const unsigned char u = static_cast<unsigned char>(ch);
  return u == ' ' || (u >= '\t' && u <= '\r');
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the lines 255 characters at a time, as the format prescribes.
bool next_line(std::FILE* fp, std::string& line) {
  // Both passes of ChaRead read through this function, so an overlong line is split at the same
  // places each time and the row count of the first pass holds in the second.
  char buf[256];
  if (std::fgets(buf, sizeof buf, fp) == nullptr) return false;
  line.assign(buf);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return true;
}

// The first character alone decides: any line beginning with c or C is skipped, a data row
// included, while an indented one is not.
bool is_comment(const std::string& l) { return !l.empty() && (l[0] == 'c' || l[0] == 'C'); }
bool has(const std::string& l, const char* what) { return l.find(what) != std::string::npos; }

// The fields of a line, into `out` (cleared first, its room kept for the
// next line).
void fields(std::string_view line, std::vector<std::string_view>& out) {
  // The views point into the caller's line and are valid only until that line changes. Empty
  // fields in the middle are kept so that later ones stay in their columns: "1;;2" gives "1", ""
  // and "2", while "1; A ;" gives "1" and "A".
  out.clear();
  size_t start = 0;
  for (;;) {
    size_t p = line.find(';', start);
    if (p == std::string_view::npos) {
      std::string_view last = trim(line.substr(start));
      if (!last.empty()) out.push_back(last);  // a separator after the last field is allowed
      return;
    }
    out.push_back(trim(line.substr(start, p - start)));
    start = p + 1;
  }
}

// A decimal number with an optional sign, or 'x'/'X' + hex digits; false
// when the field starts with neither.
bool parse_number(std::string_view f, long& v) {
  if (f.empty()) return false;
  // strtol reads a terminated copy: a short field's on the stack.
  char local[64];
  // Declared out here because s may point into it until strtol has run.
  std::string long_copy;
  char* s = local;
  if (f.size() < sizeof local) {
    std::memcpy(local, f.data(), f.size());
    local[f.size()] = '\0';
  } else {
    long_copy.assign(f);
    s = long_copy.data();
  }
  const size_t size = f.size();
  char* end = nullptr;
  if (s[0] == 'x' || s[0] == 'X') {
    // Demands a digit right after the x, which rules out a lone "x" or "x-5". "x1F" gives 31.
    if (!std::isxdigit(static_cast<unsigned char>(size > 1 ? s[1] : 0))) return false;
    v = std::strtol(s + 1, &end, 16);
    return true;
  }
  size_t digit = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // Only the start of the field is checked, and strtol stops at the first character that is no
  // digit, so "12ab" gives 12. When false is returned, v is left as it was.
  if (digit >= size || !std::isdigit(static_cast<unsigned char>(s[digit]))) return false;
  v = std::strtol(s, &end, 10);
  return true;
}

// Allocated with malloc because ChaFree releases names and text values with free. An empty view
// gives an allocated "", so null means only that memory ran out.
char* copy_text(std::string_view s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p == nullptr) return nullptr;
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  p[s.size()] = '\0';
  return p;
}

// Visits every column with this key, since a table may hold the same key more than once;
// unrecognised names, for instance, all share id 67. f cannot end the walk early.
template <class F>
void for_columns(const ChaTable& t, int id, F f) {
  for (int c = 0; c < t.sNoOfKeys; ++c)
    if (t.pChaColomn[c].key == id) f(t.pChaColomn[c]);
}

// The type behind value follows the key: the C string itself for text, a pointer to int16_t or
// int32_t for numbers. Empty text never matches, but numbers are compared as stored, so searching
// for -1 finds the rows where -1 marks a gap.
bool same_value(int id, const ChaColumn& c, int32_t row, const void* value) {
  switch (type_of(id)) {
    case kText: {
      const char* s = static_cast<char**>(c.values)[row];
      const char* v = static_cast<const char*>(value);
      return s != nullptr && *s != '\0' && v != nullptr && std::strcmp(s, v) == 0;
    }
    case kShort: return static_cast<int16_t*>(c.values)[row] == *static_cast<const int16_t*>(value);
    default: return static_cast<int32_t*>(c.values)[row] == *static_cast<const int32_t*>(value);
  }
}

void store_value(int id, const ChaColumn& c, int32_t row, void* results, int16_t n) {
  switch (type_of(id)) {
    // Hands out the table's own pointer, not a copy: the caller must not free it, nor use it after
    // ChaFree.
    case kText: static_cast<char**>(results)[n] = static_cast<char**>(c.values)[row]; break;
    case kShort: static_cast<int16_t*>(results)[n] = static_cast<int16_t*>(c.values)[row]; break;
    default: static_cast<int32_t*>(results)[n] = static_cast<int32_t*>(c.values)[row]; break;
  }
}

}  // namespace

// Releases nothing, so a table that has been read must go through ChaFree instead.
void ChaInit(ChaTable* t) {
  if (t == nullptr) return;
  t->pchName = nullptr;
  t->file = nullptr;
  t->sNoOfKeys = 0;
  t->lNoOfEntries = 0;
  t->pChaColomn = nullptr;
}

// Returns 0 when read, 1 when the path is empty or cannot be opened, 2 for a null table, failed
// allocation or too many columns, and 3 when a required line is missing. After a failure the table
// may be partly filled, and ChaFree releases what it holds.
int16_t ChaRead(const char* path, ChaTable* t) {
  if (t == nullptr) return 2;
  if (path == nullptr || *path == '\0') return 1;
  t->pchName = copy_text(path);
  if (t->pchName == nullptr) return 2;
  t->file = std::fopen(path, "r");
  if (t->file == nullptr) return 1;

  // First pass: the required lines, the row count and the column count.
  bool version = false, start = false, names = false, end = false;
  int32_t rows = 0;
  std::string line, name_line;
  while (!end && next_line(t->file, line)) {
    if (is_comment(line)) continue;
    if (has(line, "Version 002.000")) version = true;
    if (!start) {
      if (has(line, "Starttable")) start = true;
      continue;
    }
    if (has(line, "Endtable")) { end = true; break; }
    if (line.find(';') == std::string::npos) continue;
    // The first line with a semicolon after Starttable names the columns; later ones are rows. It
    // is copied because line is overwritten by the next read.
    if (!names) { names = true; name_line = line; continue; }
    ++rows;
  }
  // "Version 002.000" may also follow the table.
  while (!version && next_line(t->file, line))
    if (!is_comment(line) && has(line, "Version 002.000")) version = true;
  if (!version || !start || !names || !end) {
    std::fclose(t->file);
    t->file = nullptr;
    return 3;
  }

  std::vector<std::string_view> keys, f;
  fields(name_line, keys);
  // The column count is handed out as int16_t, whose largest value is 32767.
  if (keys.size() > 32767) return 2;
  t->pChaColomn = static_cast<ChaColumn*>(std::calloc(keys.size() ? keys.size() : 1, sizeof(ChaColumn)));
  if (t->pChaColomn == nullptr) return 2;
  for (const std::string_view k : keys) {
    // Names not in the list get 67 and are stored as text under "UNKNOWN"; their own spelling is
    // not kept. The search starts at 1, so a column headed INDEX, which stands for the row number,
    // ends up here too.
    int id = 67;
    for (int i = 1; i <= 66; ++i)
      if (k == ChaKeyNames[i]) { id = i; break; }
    ChaColumn& c = t->pChaColomn[t->sNoOfKeys];
    c.key = id;
    c.name = copy_text(ChaKeyNames[id]);
    const size_t size = type_of(id) == kShort ? sizeof(int16_t) : type_of(id) == kText ? sizeof(char*) : sizeof(int32_t);
    // At least one element is requested, because calloc of zero may return null and would look
    // like a failed allocation.
    c.values = std::calloc(rows ? size_t(rows) : 1, size);
    // Counted before the check below, so that ChaFree also releases a column of which only one
    // allocation succeeded.
    ++t->sNoOfKeys;
    if (c.name == nullptr || c.values == nullptr) return 2;
  }

  // Second pass: the rows.
  std::rewind(t->file);
  start = names = false;
  int32_t row = 0;
  // The row count ends this pass, so Endtable need not be looked for again and no write goes past
  // the arrays.
  while (row < rows && next_line(t->file, line)) {
    if (is_comment(line)) continue;
    if (!start) { start = has(line, "Starttable"); continue; }
    if (line.find(';') == std::string::npos) continue;
    if (!names) { names = true; continue; }
    fields(line, f);
    for (int c = 0; c < t->sNoOfKeys; ++c) {
      ChaColumn& col = t->pChaColomn[c];
      // A row may have fewer fields than there are columns; the rest become "" or the missing
      // marker. Surplus fields are ignored.
      const bool given = size_t(c) < f.size();
      long v = 0;
      switch (type_of(col.key)) {
        case kText: {
          char* s = copy_text(given ? f[size_t(c)] : std::string_view());
          if (s == nullptr) return 2;
          static_cast<char**>(col.values)[row] = s;
          break;
        }
        case kShort:
          static_cast<int16_t*>(col.values)[row] = int16_t(given && parse_number(f[size_t(c)], v) ? v : -1);
          break;
        default:
          static_cast<int32_t*>(col.values)[row] =
              given && parse_number(f[size_t(c)], v) ? int32_t(v) : missing_long(col.key);
          break;
      }
    }
    t->lNoOfEntries = ++row;
  }
  std::fclose(t->file);
  t->file = nullptr;
  return 0;
}

void ChaFree(ChaTable* t) {
  if (t == nullptr) return;
  for (int c = 0; c < t->sNoOfKeys && t->pChaColomn != nullptr; ++c) {
    ChaColumn& col = t->pChaColomn[c];
    if (type_of(col.key) == kText && col.values != nullptr)
      for (int32_t r = 0; r < t->lNoOfEntries; ++r) std::free(static_cast<char**>(col.values)[r]);
    std::free(col.values);
    std::free(col.name);
  }
  std::free(t->pChaColomn);
  std::free(t->pchName);
  // Still open when ChaRead gave up with 2 after opening it.
  if (t->file != nullptr) std::fclose(t->file);
  // Clears the pointers, so a second ChaFree does nothing.
  ChaInit(t);
}

int32_t ChaGetNoOfEntries(ChaTable t) { return t.lNoOfEntries; }
int16_t ChaGetNoOfKeys(ChaTable t) { return t.sNoOfKeys; }

// Finds only keys that the table has a column for, besides INDEX: a listed name without a column
// gives -1.
int ChaGetKeyId(ChaTable t, const char* name) {
  if (name == nullptr) return -1;
  if (std::strcmp(name, "INDEX") == 0) return 0;
  for (int c = 0; c < t.sNoOfKeys; ++c)
    if (t.pChaColomn[c].name != nullptr && std::strcmp(t.pChaColomn[c].name, name) == 0) return t.pChaColomn[c].key;
  return -1;
}

int ChaCountKey(ChaTable t, int id) {
  if (id == 0) return 1;
  int n = 0;
  for_columns(t, id, [&](const ChaColumn&) { ++n; });
  return n;
}

// Adds up the present values of all columns with this key, so the result can exceed the number of
// rows.
int32_t ChaCountValues(ChaTable t, int id) {
  if (id == -1) return 0;
  if (id == 0) return t.lNoOfEntries;
  int32_t n = 0;
  for_columns(t, id, [&](const ChaColumn& c) {
    for (int32_t r = 0; r < t.lNoOfEntries; ++r) n += present(id, c, r) ? 1 : 0;
  });
  return n;
}

int32_t ChaGetMaxValue(ChaTable t, int id) {
  if (id == -1) return -1;
  if (id == 0) return t.lNoOfEntries - 1;
  if (type_of(id) == kText) return -1;
  int32_t m = -1;
  for_columns(t, id, [&](const ChaColumn& c) {
    for (int32_t r = 0; r < t.lNoOfEntries; ++r) {
      const int32_t v = type_of(id) == kShort ? static_cast<int16_t*>(c.values)[r] : static_cast<int32_t*>(c.values)[r];
      // Starting from the first row lets a maximum be negative: LSB values -30 and -20 give -20,
      // not the initial -1.
      if (r == 0 && m == -1) m = v;
      if (v > m) m = v;
    }
  });
  return m;
}

int ChaGetKeyType(ChaTable, int id) { return type_of(id); }

// Gives the array of the first column with this key, still owned by the table; ChaGetKeyType tells
// its element type. INDEX has no array, hence null for 0.
void* ChaGetValueById(ChaTable t, int id) {
  if (id <= 0) return nullptr;
  for (int c = 0; c < t.sNoOfKeys; ++c)
    if (t.pChaColomn[c].key == id) return t.pChaColomn[c].values;
  return nullptr;
}

// Returns 1 for bad arguments and also as soon as limit results are stored, even if no more would
// follow: two matches with limit 2 give 1 and a count of 2. No match gives 0 with count 0. A row
// that matches in two columns of the source key is reported twice.
int16_t ChaLookup(ChaTable t, int src, int dst, const void* value, int16_t* count, void* results, int16_t limit) {
  if (count == nullptr) return 1;
  *count = 0;
  if (src == -1 || dst == -1 || value == nullptr || results == nullptr || limit <= 0) return 1;
  // Stores the present destination values of one row; true at the limit.
  auto take_row = [&](int32_t row) {
    bool full = false;
    for_columns(t, dst, [&](const ChaColumn& c) {
      // for_columns goes on to the remaining columns, so this test is what keeps results from
      // being written past limit.
      if (full) return;
      if (present(dst, c, row)) store_value(dst, c, row, results, (*count)++);
      full = *count >= limit;
    });
    return full;
  };
  // With INDEX as the source, value points to an int32_t row number, and the row is taken directly
  // without a search.
  if (src == 0) {
    const int32_t r = *static_cast<const int32_t*>(value);
    if (r < 0 || r >= t.lNoOfEntries) return 0;
    if (dst == 0) {
      static_cast<int32_t*>(results)[(*count)++] = r;
      return *count >= limit ? 1 : 0;
    }
    return take_row(r) ? 1 : 0;
  }
  bool stop = false;
  for (int c = 0; c < t.sNoOfKeys && !stop; ++c) {
    const ChaColumn& col = t.pChaColomn[c];
    if (col.key != src) continue;
    for (int32_t j = 0; j < t.lNoOfEntries && !stop; ++j) {
      if (!same_value(src, col, j, value)) continue;
      if (dst == 0) {
        static_cast<int32_t*>(results)[(*count)++] = j;
        stop = *count >= limit;
      } else {
        stop = take_row(j);
      }
    }
  }
  return stop ? 1 : 0;
}

// Replaces an existing file at path. The key ids come first, then the names, then the rows, with
// gaps in numeric columns printed as their stored markers.
int16_t ChaDump(const char* path, const char* title, ChaTable t) {
  std::FILE* fp = path ? std::fopen(path, "w") : nullptr;
  if (fp == nullptr) return 1;
  if (title != nullptr) std::fprintf(fp, "********  %s  ********\n\n", title);
  std::fprintf(fp, "pchName: %s\n", t.pchName ? t.pchName : "");
  std::fprintf(fp, "sNoOfKeys: %d\n", t.sNoOfKeys);
  std::fprintf(fp, "lNoOfEntries: %ld\n", long(t.lNoOfEntries));
  std::fprintf(fp, "pChaColomn: \n");
  for (int c = 0; c < t.sNoOfKeys; ++c) std::fprintf(fp, "%s%ld", c ? " ; " : "", long(t.pChaColomn[c].key));
  std::fprintf(fp, "\n");
  for (int c = 0; c < t.sNoOfKeys; ++c) std::fprintf(fp, "%s%s", c ? " ; " : "", t.pChaColomn[c].name);
  std::fprintf(fp, "\n");
  for (int32_t r = 0; r < t.lNoOfEntries; ++r) {
    for (int c = 0; c < t.sNoOfKeys; ++c) {
      const ChaColumn& col = t.pChaColomn[c];
      std::fputs(c ? " ; " : "", fp);
      switch (type_of(col.key)) {
        case kText: {
          const char* s = static_cast<char**>(col.values)[r];
          std::fputs(s ? s : "", fp);
          break;
        }
        case kShort: std::fprintf(fp, "%d", static_cast<int16_t*>(col.values)[r]); break;
        default: std::fprintf(fp, "%ld", long(static_cast<int32_t*>(col.values)[r])); break;
      }
    }
    std::fprintf(fp, "\n");
  }
  const bool ok = std::ferror(fp) == 0;
  // Buffered output may not reach the disk until fclose, so its result counts as well. It stands
  // first in the condition so that the file is closed even after an earlier error.
  return std::fclose(fp) == 0 && ok ? 0 : 1;
}
