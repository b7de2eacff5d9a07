// CString: a byte string on the model of the class library's string class.
//
// Texts are bytes (UTF-8 or the files' own single-byte code); lengths and
// positions count bytes. Positions outside the string are clamped as the
// class library does: Left(n) with n > length gives the whole string,
// Mid(first) with first beyond the end gives an empty string, a negative
// count gives an empty string. Find returns -1 when nothing is found.
//
// Format takes a printf format. Pass strings to it as `const char*`
// (`(LPCTSTR)s` or s.GetString()), never the CString object itself.
//
// GetBuffer(n) gives a writable buffer of at least n bytes plus a
// terminating 0; ReleaseBuffer(len) ends the writing and sets the length to
// `len`, or to the position of the first 0 byte when len is -1.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/windef.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : s_(s != nullptr ? s : "") {}  // NOLINT: implicit as in the class library
  CString(const char* s, int length);
  CString(char ch, int repeat = 1);
  CString(std::string s) : s_(std::move(s)) {}  // NOLINT
  CString(std::string_view s) : s_(s) {}         // NOLINT

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int i) const;
  void SetAt(int i, char ch);
  // Any integer index (a template so that no index type is ambiguous with
  // indexing the const char* conversion).
  template <typename I>
    requires std::is_integral_v<I>
  char operator[](I i) const {
    return i >= 0 && static_cast<long long>(i) < GetLength() ? s_[static_cast<std::size_t>(i)] : '\0';
  }
  operator LPCTSTR() const { return s_.c_str(); }  // NOLINT
  LPCTSTR GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  CString& operator=(const char* s);
  CString& operator=(char ch);
  CString& operator+=(const CString& s);
  CString& operator+=(const char* s);
  CString& operator+=(char ch);

  int Compare(const char* s) const;          // <0, 0, >0 as strcmp
  int CompareNoCase(const char* s) const;    // ASCII letters compared without case
  int Collate(const char* s) const { return Compare(s); }

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  int Find(char ch, int start = 0) const;
  int Find(const char* sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;

  CString& MakeUpper();   // ASCII letters
  CString& MakeLower();
  CString& MakeReverse();

  // Remove leading or trailing white space (blank, tab, CR, LF, FF, VT), or
  // the given character, or any character of the given set.
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);
  CString& Trim() { return TrimRight().TrimLeft(); }

  int Replace(char from, char to);                 // number replaced
  int Replace(const char* from, const char* to);   // number replaced; empty `from` replaces nothing
  int Remove(char ch);                             // number removed
  int Insert(int index, char ch);                  // new length
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);            // new length

  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* fmt, va_list args);
  void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // The text of string resource `id` (program table first, then the
  // libraries'); false, leaving the string empty, when no table has it.
  bool LoadString(UINT id);

  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator>(const CString& a, const char* b);
bool operator>(const char* a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator<=(const CString& a, const char* b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator>=(const CString& a, const char* b);
bool operator>=(const char* a, const CString& b);
