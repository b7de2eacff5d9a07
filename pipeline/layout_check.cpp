/*
 * Checks one column of a character layout table and turns pairs of columns into byte translation
 * tables. Both entry points load the file into a LoadedTable, which frees it on each return, and
 * reach the cells through ChaLookup, which takes a pointer whose type must match the searched
 * column. CheckLayoutFile goes from the plain to the costly test: load, columns, then a walk over
 * the INDEX values that finds a row's value and searches back for the rows sharing it.
 * BuildCodeTranslation produces the 256-byte table that TranslateString applies to text.
 */
#include "pipeline/layout_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "fontfiles/cha_table.h"

namespace {

constexpr int kTextKind = 0, kShortKind = 1;

// A loaded table that is freed on every way out.
struct LoadedTable {
  ChaTable t;
  // Initialised before any load, so that the destructor has a valid table to free even when
  // ChaRead fails or is not reached.
  LoadedTable() { ChaInit(&t); }
  ~LoadedTable() { ChaFree(&t); }
  LoadedTable(const LoadedTable&) = delete;
  LoadedTable& operator=(const LoadedTable&) = delete;
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats twice: the first pass only measures, the second fills a string of that size. The
// measuring pass uses up its argument list, so the second needs the copy. A formatting error gives
// an empty string.
std::string format(const char* fmt, ...) {
  va_list a;
  va_start(a, fmt);
  va_list b;
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, fmt, a);
  va_end(a);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, b);
  va_end(b);
  return s;
}

// The text is taken by value because the callback wants a writable char pointer; that pointer is
// good only until the callback returns.
void report(LayoutMsgProc msg, std::string text) {
  if (msg != nullptr) msg(0, text.data());
}

// One key value of a row, of the key's kind.
struct Value {
  // Borrowed from the lookup and not freed here; the table must stay loaded while it is used.
  const char* text = nullptr;
  std::int16_t s = 0;
  std::int32_t l = 0;
};

// The key value of the row with INDEX `row`; false when the row has none.
bool row_value(const ChaTable& t, int key, int kind, std::int32_t row, Value* v) {
  std::int16_t count = 0;
  if (kind == kTextKind) {
    char* r[1] = {};
    ChaLookup(t, 0, key, &row, &count, r, 1);
    v->text = r[0];
    // An empty string counts as no value, while in the numeric columns below a zero is a value
    // like any other.
    return count == 1 && r[0] != nullptr && *r[0] != '\0';
  }
  if (kind == kShortKind) {
    std::int16_t r[1] = {};
    ChaLookup(t, 0, key, &row, &count, r, 1);
    v->s = r[0];
    return count == 1;
  }
  std::int32_t r[1] = {};
  ChaLookup(t, 0, key, &row, &count, r, 1);
  v->l = r[0];
  return count == 1;
}

std::string value_text(int kind, const Value& v) {
  if (kind == kTextKind) return v.text;
  // The cast through 16 unsigned bits keeps a negative value at four hex digits: -1 prints as "-1
  // (0xffff)", not with the sign spread over eight digits.
  if (kind == kShortKind) return format("%d (0x%04x)", v.s, static_cast<unsigned>(static_cast<std::uint16_t>(v.s)));
  return format("%d (0x%08x)", v.l, static_cast<unsigned>(v.l));
}

}  // namespace

int CheckLayoutFile(const char* path, const char* key, LayoutMsgProc msg, int mode) {
  if (mode == 0) return 0;
  const std::string file = path != nullptr ? path : "";
  const std::string column = key != nullptr ? key : "";
  LoadedTable lt;
  const ChaTable& t = lt.t;
  if (const int status = ChaRead(file.c_str(), &lt.t); status != 0) {
    report(msg, format("*** error: character layout file \"%s\" missing or invalid ***", file.c_str()));
    return status;
  }
  // Compares the whole mode, not the bit: mode 1 ends here, but mode 5 (1 + 4) goes on to the
  // column and uniqueness checks.
  if (mode == kLayoutLoadOnly) return 0;

  if (ChaGetKeyId(t, "INDEX") == -1) {
    report(msg, format("*** error: \"INDEX\" key missing in layout file \"%s\" ***", file.c_str()));
    return kLayoutMissingColumn;
  }
  const int id = ChaGetKeyId(t, column.c_str());
  if (id == -1) {
    report(msg, format("*** error: encoding key \"%s\" not in layout file \"%s\" ***", column.c_str(), file.c_str()));
    return kLayoutMissingColumn;
  }
  if ((mode & (kLayoutUniqueValues | kLayoutNoEmptyValues)) == 0) return 0;

  // Sized by the highest INDEX, not by the number of rows: with INDEX values 0, 1 and 5, n is 6,
  // and 2, 3 and 4 are looked up too and count as rows without a value.
  const std::int32_t n = ChaGetMaxValue(t, 0) + 1;
  // Entry i is set once a warning has covered the row with INDEX i, so that a shared value is
  // reported for its first row and not again.
  std::vector<unsigned char> reported;
  std::vector<std::int32_t> rows;
  try {
    reported.assign(static_cast<std::size_t>(std::max<std::int32_t>(n, 0)), 0);
    rows.assign(reported.size(), 0);
  } catch (const std::bad_alloc&) {
    report(msg, "*** error: out of memory ***");
    return kLayoutOutOfMemory;
  }
  // The lookup counts in 16 bits: a value shared by more rows is still
  // reported, with the count the lookup can give.
  const auto limit = static_cast<std::int16_t>(std::min<std::int32_t>(n, std::numeric_limits<std::int16_t>::max()));
  const int kind = ChaGetKeyType(t, id);
  int result = 0;
  bool header_given = false;
  // The heading goes out with the first warning, so a layout that passes lists nothing. Each
  // warning sets the result, but the walk goes on to the end.
  auto warn = [&](std::string text) {
    if (!header_given) {
      report(msg, format("*** warning: missing or multiple used character codes found in layout file \"%s\" ***",
                         file.c_str()));
      header_given = true;
    }
    report(msg, std::move(text));
    result = kLayoutWarnings;
  };

  for (std::int32_t i = 0; i < n; ++i) {
    if (reported[static_cast<std::size_t>(i)] != 0) continue;
    Value v;
    if (row_value(t, id, kind, i, &v)) {
      if ((mode & kLayoutUniqueValues) == 0) continue;
      // A text column is searched by the string pointer itself, a numeric one by the address of a
      // number of exactly the column's width.
      const void* search = kind == kTextKind ? static_cast<const void*>(v.text)
                           : kind == kShortKind ? static_cast<const void*>(&v.s)
                                                : static_cast<const void*>(&v.l);
      std::int16_t count = 0;
      // The reverse of row_value: from the value back to the INDEX of the rows holding it. The row
      // itself is among them, hence the test for more than one.
      ChaLookup(t, id, 0, search, &count, rows.data(), limit);
      if (count > 1) {
        warn(format("*** warning: value \"%s\" is used %d times for key \"%s\" ***", value_text(kind, v).c_str(),
                    count, column.c_str()));
        // With one value in rows 3, 10 and 20, the warning comes at i = 3 and this marks all
        // three, so 10 and 20 are skipped later. The bounds test keeps an INDEX outside the array
        // from being written through.
        for (int k = 0; k < count; ++k) {
          if (rows[static_cast<std::size_t>(k)] >= 0 && rows[static_cast<std::size_t>(k)] < n)
            reported[static_cast<std::size_t>(rows[static_cast<std::size_t>(k)])] = 1;
        }
      }
    } else if ((mode & kLayoutNoEmptyValues) != 0) {
      warn(format("*** warning: empty value found for key \"%s\" in row %ld ***", column.c_str(),
                  static_cast<long>(i) + 1));
    }
  }
  return result;
}

int BuildCodeTranslation(const char* path, const char* from_key, const char* to_key, unsigned char table[256]) {
  // The identity is set before anything can fail, so every return leaves a complete table.
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  LoadedTable lt;
  const ChaTable& t = lt.t;
  if (const int status = ChaRead(path != nullptr ? path : "", &lt.t); status != 0) return status;
  const int from = ChaGetKeyId(t, from_key != nullptr ? from_key : "");
  const int to = ChaGetKeyId(t, to_key != nullptr ? to_key : "");
  if (from == -1 || to == -1) return -1;
  const int from_kind = ChaGetKeyType(t, from);
  const int to_kind = ChaGetKeyType(t, to);
  for (int c = 0; c < 256; ++c) {
    std::int16_t count = 0;
    const std::int16_t s = static_cast<std::int16_t>(c);
    const std::int32_t l = c;
    // Both widths of the code are at hand because the lookup reads the number through an untyped
    // pointer and needs the one matching the source column.
    const void* search = from_kind == kShortKind ? static_cast<const void*>(&s) : static_cast<const void*>(&l);
    if (from_kind == kTextKind) continue;  // codes are numbers
    if (to_kind == kShortKind) {
      std::int16_t r[1] = {};
      ChaLookup(t, from, to, search, &count, r, 1);
      // Only the low byte is kept: 0x0141 becomes 0x41. A code without a match keeps its identity
      // entry, as do all codes when the target column is text.
      if (count == 1) table[c] = static_cast<unsigned char>(r[0] & 0xFF);
    } else if (to_kind != kTextKind) {
      std::int32_t r[1] = {};
      ChaLookup(t, from, to, search, &count, r, 1);
      if (count == 1) table[c] = static_cast<unsigned char>(r[0] & 0xFF);
    }
  }
  return 0;
}

char* TranslateString(char* dst, const char* src, const unsigned char table[256], int dst_size) {
  if (dst == nullptr || dst_size < 1) return dst;
  int i = 0;
  if (src != nullptr) {
    // Room for the final zero is held back: with dst_size 4, "ABCDE" gives three translated bytes.
    // Each byte is read before it is written, so dst may be src itself.
    for (; i < dst_size - 1 && src[i] != '\0'; ++i) dst[i] = static_cast<char>(table[static_cast<unsigned char>(src[i])]);
  }
  dst[i] = '\0';
  return dst;
}
