/*
 * Implements a byte string over one std::string, with int lengths and positions on the outside.
 * Out-of-range arguments are clamped, ignored or answered with an empty result or -1 before
 * std::string sees them, because its substr, insert and erase throw on a position past the end.
 * The trimming, case and reversing methods change the text in place and return the object for
 * chaining, while the extracting methods return new strings. Writing through a raw pointer takes
 * GetBuffer, the write, then ReleaseBuffer, which settles the length again.
 */
#include "platform/core/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/resources.h"

namespace {

// Plain comparisons rather than the ctype functions: no locale is involved and negative char
// values are valid, so bytes above 0x7F stay unchanged.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
const char* safe(const char* s) { return s != nullptr ? s : ""; }

}  // namespace

// The length is an upper bound and a 0 byte ends the text earlier: ("abcdef", 3) and ("abc", 10)
// both give "abc".
CString::CString(const char* s, int length) {
  if (s != nullptr && length > 0) s_.assign(s, strnlen(s, static_cast<std::size_t>(length)));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) s_.assign(static_cast<std::size_t>(repeat), ch);
}

char CString::GetAt(int i) const {
  return i >= 0 && i < GetLength() ? s_[static_cast<std::size_t>(i)] : '\0';
}

void CString::SetAt(int i, char ch) {
  if (i >= 0 && i < GetLength()) s_[static_cast<std::size_t>(i)] = ch;
}

CString& CString::operator=(const char* s) {
  s_ = safe(s);
  return *this;
}
CString& CString::operator=(char ch) {
  s_.assign(1, ch);
  return *this;
}
CString& CString::operator+=(const CString& s) {
  s_ += s.s_;
  return *this;
}
CString& CString::operator+=(const char* s) {
  s_ += safe(s);
  return *this;
}
CString& CString::operator+=(char ch) {
  s_ += ch;
  return *this;
}

// strcmp stops at the first 0 byte, so text after an embedded 0 does not count here.
int CString::Compare(const char* s) const { return std::strcmp(s_.c_str(), safe(s)); }

int CString::CompareNoCase(const char* s) const {
  const char* a = s_.c_str();
  const char* b = safe(s);
  for (;; ++a, ++b) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII. A shorter text meets its final
    // 0 first: "ab" against "ABC" compares 0 with 'c' and gives -1.
    const unsigned char ca = static_cast<unsigned char>(lower(*a));
    const unsigned char cb = static_cast<unsigned char>(lower(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Left(int count) const {
  if (count <= 0) return {};
  return CString(s_.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative start moves to 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc". A
  // count past the end is cut by substr.
  if (first < 0) first = 0;
  if (count <= 0 || first >= GetLength()) return {};
  return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return {};
  // Must come before the subtraction below, which would wrap around for a count above the size.
  if (count >= GetLength()) return *this;
  return CString(s_.substr(s_.size() - static_cast<std::size_t>(count)));
}

// Gives the leading run made of characters from the set; a null set gives an empty string.
CString CString::SpanIncluding(const char* set) const {
  return Left(static_cast<int>(std::strspn(s_.c_str(), safe(set))));
}

// Gives the text before the first character of the set; a null set stops nothing.
CString CString::SpanExcluding(const char* set) const {
  return Left(static_cast<int>(std::strcspn(s_.c_str(), safe(set))));
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  auto at = s_.find(ch, static_cast<std::size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* sub, int start) const {
  // A start equal to the length is allowed, unlike in the char search, since an empty text matches
  // there: Find("", 3) in "abc" gives 3.
  if (sub == nullptr || start < 0 || start > GetLength()) return -1;
  auto at = s_.find(sub, static_cast<std::size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
  auto at = s_.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* set) const {
  auto at = s_.find_first_of(safe(set));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = upper(c);
  return *this;
}
CString& CString::MakeLower() {
  for (char& c : s_) c = lower(c);
  return *this;
}
CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

CString& CString::TrimLeft() {
  std::size_t i = 0;
  while (i < s_.size() && is_space(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(char ch) {
  std::size_t i = 0;
  while (i < s_.size() && s_[i] == ch) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(const char* set) {
  auto i = s_.find_first_not_of(safe(set));
  // npos means that every character is in the set, so all go. An empty set yields 0 and removes
  // nothing.
  s_.erase(0, i == std::string::npos ? s_.size() : i);
  return *this;
}
CString& CString::TrimRight() {
  while (!s_.empty() && is_space(s_.back())) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(char ch) {
  while (!s_.empty() && s_.back() == ch) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(const char* set) {
  auto i = s_.find_last_not_of(safe(set));
  // i is the last character to keep: "abxx" with set "x" gives i = 1 and erases from 2.
  s_.erase(i == std::string::npos ? 0 : i + 1);
  return *this;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  // Copies, because either argument may point into this string's own buffer, which the loop
  // rewrites.
  const std::string f = safe(from), t = safe(to);
  // An empty text would match at every position, and the loop might never end.
  if (f.empty()) return 0;
  int n = 0;
  // Continues behind the inserted text, so replacements are not searched again: "a" to "aa" turns
  // "aba" into "aabaa" and returns 2.
  for (std::size_t at = s_.find(f); at != std::string::npos; at = s_.find(f, at + t.size())) {
    s_.replace(at, f.size(), t);
    ++n;
  }
  return n;
}

int CString::Remove(char ch) {
  const auto before = s_.size();
  std::erase(s_, ch);
  return static_cast<int>(before - s_.size());
}

// Goes through a C string, so a 0 character inserts nothing.
int CString::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }

int CString::Insert(int index, const char* s) {
  // Index 99 on "abc" becomes 3 and appends; a negative index inserts at the front.
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<std::size_t>(index), safe(s));
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
  return GetLength();
}

// Formats in two passes, one to measure and one to write. The caller keeps the duty to call va_end
// on args.
void CString::FormatV(const char* fmt, va_list args) {
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy, taken beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, safe(fmt), args);
  if (n < 0) {
    va_end(again);
    s_.clear();
    return;
  }
  // One extra byte for the terminating 0 that vsnprintf writes; the resize below drops it. Writing
  // into a separate string keeps arguments that point into this one readable, as in
  // s.Format("%s!", s.GetString()).
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), safe(fmt), again);
  va_end(again);
  out.resize(static_cast<std::size_t>(n));
  s_ = std::move(out);
}

void CString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  FormatV(fmt, args);
  va_end(args);
}

void CString::AppendFormat(const char* fmt, ...) {
  // A separate string keeps the present text intact while it is read as an argument; if formatting
  // fails, the tail is empty and nothing is appended.
  CString tail;
  va_list args;
  va_start(args, fmt);
  tail.FormatV(fmt, args);
  va_end(args);
  s_ += tail.s_;
}

bool CString::LoadString(UINT id) { return orl::LoadResourceString(id, s_); }

// Grows but never shrinks the string. Until ReleaseBuffer the padding counts as text:
// GetBuffer(10) on "abc" makes GetLength return 10.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<std::size_t>(minLength), '\0');
  return s_.data();
}

// Sets the length exactly, cutting longer text and padding shorter text with 0 bytes; a negative
// length counts as 0.
char* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<std::size_t>(std::max(length, 0)), '\0');
  return s_.data();
}

// After GetBuffer(10) and writing "hi" with its 0, the default -1 cuts the size from 10 to 2. A
// length beyond the current size changes nothing.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    s_.resize(strnlen(s_.c_str(), s_.size()));
  else if (static_cast<std::size_t>(newLength) < s_.size())
    s_.resize(static_cast<std::size_t>(newLength));
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const char* b) { return CString(a.str() + safe(b)); }
CString operator+(const char* a, const CString& b) { return CString(safe(a) + b.str()); }
CString operator+(const CString& a, char b) { return CString(a.str() + b); }
CString operator+(char a, const CString& b) { return CString(std::string(1, a) + b.str()); }

// Compares all bytes, including those after an embedded 0, whereas the orderings below and
// comparisons with a char pointer go through Compare.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
// The operands are swapped to use Compare, so the test is reversed too: a < b becomes b > a.
bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
