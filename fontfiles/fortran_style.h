// Helpers for the calling conventions of the engine routines.
//
// The engine routines (record files, codecs, geometry, fitting) are called
// with every argument by reference, with 1-based arrays and with fixed-length
// text fields padded with blanks whose lengths follow the other arguments.
// These helpers hold those conventions in one place:
//
//   Text fields   trimmed(), padded_equal(), padded_copy(): a field is the
//                 first `len` characters of its argument; trailing blanks
//                 (and, for paths, zero bytes) do not count.
//   Arrays        an array argument points at its first element, which the
//                 routines call element 1: element i is p[i - 1] (at1()).
//   Rounding      nint() rounds to the nearest integer, halves away from zero,
//                 and saturates instead of overflowing; trunc_i32() drops
//                 the fraction; to_word() stores a value as a 16-bit word.
//   Block/word    a length or position N >= 1 is stored as block = (N-1) div
//                 2048 and word = N - 2048 * block (word 1..2048).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

namespace orl::ftn {

// ---- blank-padded text ----------------------------------------------------

// The field with its trailing blanks removed. A null pointer or a negative
// length gives the empty text.
inline std::string_view trimmed(const char* s, int len) {
  if (s == nullptr || len <= 0) return {};
  std::size_t n = static_cast<std::size_t>(len);
  while (n > 0 && s[n - 1] == ' ') --n;
  return {s, n};
}

// As trimmed(), also dropping trailing zero bytes (path arguments).
inline std::string_view trimmed_path(const char* s, int len) {
  if (s == nullptr || len <= 0) return {};
  std::size_t n = static_cast<std::size_t>(len);
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return {s, n};
}

// Compares a padded field with a word, trailing blanks of both ignored.
inline bool padded_equal(const char* s, int len, std::string_view word) {
  while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
  return trimmed(s, len) == word;
}

// True when the field equals one of the words.
inline bool padded_is_any(const char* s, int len, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (padded_equal(s, len, w)) return true;
  return false;
}

// Copies a text into a field of `len` characters: cut when longer,
// padded with blanks when shorter.
inline void padded_copy(char* dst, int len, std::string_view src) {
  if (dst == nullptr || len <= 0) return;
  std::size_t n = static_cast<std::size_t>(len);
  std::size_t k = src.size() < n ? src.size() : n;
  if (k > 0) std::memcpy(dst, src.data(), k);
  std::memset(dst + k, ' ', n - k);
}

// The 0-based index of the last character among the first `len` that is
// not a blank, or 0 when all are blank: a one-character field and a blank
// one both give 0. A zero byte counts as non-blank, so for a field filled
// with a NUL-terminated copy the result is the index of the terminator.
inline int last_nonblank(const char* s, int len) {
  if (s == nullptr) return 0;
  for (int i = len - 1; i > 0; --i)
    if (s[i] != ' ') return i;
  return 0;
}

// ---- 1-based arrays -------------------------------------------------------

// Element i (counted from 1) of an array passed by its first element.
template <class T>
inline T& at1(T* p, long i) { return p[i - 1]; }

// ---- rounding -------------------------------------------------------------

// Nearest integer, halves away from zero; values beyond the int range
// saturate and NaN gives 0, so that damaged input never causes undefined
// behaviour.
inline int nint(double v) {
  if (v > -2147483648.0 && v < 2147483647.0) {
    // In the int range (never NaN) without a call or a branch on the
    // fraction: v - trunc(v) is exact.
    const int i = static_cast<int>(v);
    const double frac = v - static_cast<double>(i);
    return i + static_cast<int>(frac >= 0.5) - static_cast<int>(frac <= -0.5);
  }
  if (!(v == v)) return 0;
  double r = std::round(v);
  if (r >= 2147483647.0) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}
inline int nint(float v) { return nint(static_cast<double>(v)); }

// The value with its fraction dropped (toward zero), saturating as nint().
inline int trunc_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// A value stored as a 16-bit word: the low 16 bits of the integer, as an
// assignment to a 16-bit integer keeps them.
inline std::int16_t to_word(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
inline std::int16_t to_word_trunc(double v) { return to_word(trunc_i32(v)); }

// ---- block/word form ------------------------------------------------------

constexpr int kWordsPerBlock = 2048;

struct BlockWord {
  int block;
  int word;
};

inline BlockWord to_block_word(long n) {
  long b = (n - 1) / kWordsPerBlock;
  if (n < 1) b = 0;  // lengths are at least 1; keep 0 as block 0, word 0
  return {static_cast<int>(b), static_cast<int>(n - kWordsPerBlock * b)};
}
inline long from_block_word(long block, long word) { return block * kWordsPerBlock + word; }

// Word positions of a record file: (record >= 1, word 1..2048) and the
// absolute word index (record - 1) * 2048 + word.
struct WordPos {
  int record;
  int word;
};
inline long absolute_index(long record, long word) { return (record - 1) * kWordsPerBlock + word; }
inline WordPos position_of(long a) {
  long r = (a + kWordsPerBlock - 1) / kWordsPerBlock;
  return {static_cast<int>(r), static_cast<int>(a - (r - 1) * kWordsPerBlock)};
}

}  // namespace orl::ftn
