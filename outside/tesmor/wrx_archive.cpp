/*
 * Keeps settings in memory as sections of key and value pairs and moves them between a text file
 * and the caller's variables. The constructor reads the newer of the named file and the user's
 * copy, when storing too, so that entries the caller does not touch survive the rewrite.
 * ChangeSection picks the section; a shifted text then becomes the pending key, and the next item
 * is stored under it or looked up by it. Stores change only memory and mark it dirty; Close turns
 * all of it into text and replaces the file, or the user's copy if that fails.
 */
#include "outside/tesmor/wrx_archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>

#include "platform/core/msgbox.h"
#include "platform/core/paths.h"

namespace {

// Folds only A to Z, so the result does not depend on the locale, and bytes above 127 must match
// exactly.
bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A value as written: quoted when blanks or quotes at its ends would be lost.
std::string quoted(const std::string& v) {
  // The text inside is not escaped: "a" with its quotes is written as ""a"", and unquoted takes
  // off just the outer pair.
  if (v.empty()) return v;
  const char f = v.front(), l = v.back();
  if (f == ' ' || f == '\t' || l == ' ' || l == '\t' || f == '"' || f == '\'') return "\"" + v + "\"";
  return v;
}

std::string unquoted(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Line breaks would split a value into lines of their own.
std::string one_line(const char* text) {
  std::string s = text ? text : "";
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

// Takes the name after the last slash or backslash into the program's config folder; a fixed
// folder name serves when the application has no name.
std::string user_copy(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string program = orl::AppName().empty() ? "orlisk-suite" : orl::AppName();
  return orl::UserConfigDir(program) + "/" + name;
}

// If a cannot be examined the answer is false, so a missing user copy is not chosen. Equal times
// also give false, which leaves the named file in use.
bool newer(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0) return false;
  if (::stat(b.c_str(), &sb) != 0) return true;
  return sa.st_mtim.tv_sec > sb.st_mtim.tv_sec ||
         (sa.st_mtim.tv_sec == sb.st_mtim.tv_sec && sa.st_mtim.tv_nsec > sb.st_mtim.tv_nsec);
}

}  // namespace

CWRXArchive::CWRXArchive(int mode, const char* path) : storing_(mode == store), path_(path ? path : "") {
  std::string copy = user_copy(path_);
  used_path_ = !path_.empty() && newer(copy, path_) ? copy : path_;
  if (!used_path_.empty()) read_file(used_path_);
}

CWRXArchive::~CWRXArchive() { Close(); }

// A file that cannot be opened leaves sections_ empty, so lookups find nothing and the caller's
// values stay.
void CWRXArchive::read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::string line;
  Section* cur = nullptr;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';') continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = trim(t.substr(1, t.size() - 2));
      // A section that appears again is continued, because section() works on the first one of
      // that name.
      cur = nullptr;
      for (Section& s : sections_)
        if (same_name(s.name, name)) cur = &s;
      if (!cur) {
        sections_.push_back({name, {}});
        // Taken again after push_back, which may move the sections and leave older pointers
        // dangling.
        cur = &sections_.back();
      }
      continue;
    }
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    // Keys above the first section line go to the section with the empty name, which is also the
    // current one until ChangeSection is called.
    if (!cur) {
      sections_.push_back({"", {}});
      cur = &sections_.back();
    }
    std::string key = trim(t.substr(0, eq)), value = unquoted(trim(t.substr(eq + 1)));
    bool found = false;
    for (Entry& e : cur->entries)
      if (same_name(e.key, key)) found = true;  // the first of two equal keys counts
    if (!found) cur->entries.push_back({key, value});
  }
}

// A key still waiting for its value is dropped, so it cannot land in the new section.
void CWRXArchive::ChangeSection(const char* name) {
  current_ = trim(one_line(name));
  has_key_ = false;
}

// Adds the section when it is missing, which find does not do. The reference holds only until
// another section is added.
CWRXArchive::Section& CWRXArchive::section() {
  for (Section& s : sections_)
    if (same_name(s.name, current_)) return s;
  sections_.push_back({current_, {}});
  return sections_.back();
}

const std::string* CWRXArchive::find(const std::string& key) const {
  for (const Section& s : sections_)
    if (same_name(s.name, current_))
      for (const Entry& e : s.entries)
        if (same_name(e.key, key)) return &e.value;
  return nullptr;
}

void CWRXArchive::put(const std::string& value) {
  if (!storing_) return;
  Section& s = section();
  // Set even when the value is the same as before, so such a store still writes the file.
  dirty_ = true;
  for (Entry& e : s.entries)
    if (same_name(e.key, pending_key_)) {
      e.value = value;
      return;
    }
  s.entries.push_back({pending_key_, value});
}

// The key is used up before the lookup; a key that is absent or unreadable therefore does not
// claim the next item too.
bool CWRXArchive::take_key(std::string* key) {
  if (!has_key_) return false;
  *key = pending_key_;
  has_key_ = false;
  return true;
}

CWRXArchive& CWRXArchive::operator<<(const char* text) {
  if (!has_key_) {
    pending_key_ = trim(one_line(text));
    has_key_ = true;
  } else {
    put(one_line(text));
    has_key_ = false;
  }
  return *this;
}

CWRXArchive& CWRXArchive::operator<<(int value) {
  // A number with no key before it is ignored.
  if (has_key_) put(std::to_string(value));
  has_key_ = false;
  return *this;
}

CWRXArchive& CWRXArchive::operator<<(unsigned value) {
  if (has_key_) put(std::to_string(value));
  has_key_ = false;
  return *this;
}

CWRXArchive& CWRXArchive::operator<<(float value) {
  if (has_key_) {
    char buf[40];
    // Nine digits tell neighbouring floats apart: 0.1f becomes 0.100000001, which strtof turns
    // back into the same float.
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
    put(buf);
  }
  has_key_ = false;
  return *this;
}

CWRXArchive& CWRXArchive::operator>>(const char* key) {
  pending_key_ = trim(one_line(key));
  has_key_ = true;
  return *this;
}

CWRXArchive& CWRXArchive::operator>>(CString& text) {
  std::string key;
  if (!take_key(&key)) {
    pending_key_ = trim(one_line(text.GetString()));
    has_key_ = true;
    return *this;
  }
  if (const std::string* v = find(key)) text = CString(*v);
  return *this;
}

CWRXArchive& CWRXArchive::operator>>(int& value) {
  std::string key;
  if (!take_key(&key)) return *this;
  if (const std::string* v = find(key)) {
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    // The whole text must be a number in range: "12px" fails at the p, and 3000000000 fails the
    // range check or sets errno, depending on the width of long.
    if (end != v->c_str() && *end == '\0' && errno == 0 && n >= INT32_MIN && n <= INT32_MAX)
      value = static_cast<int>(n);
  }
  return *this;
}

CWRXArchive& CWRXArchive::operator>>(unsigned& value) {
  std::string key;
  if (!take_key(&key)) return *this;
  if (const std::string* v = find(key)) {
    errno = 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(v->c_str(), &end, 10);
    // strtoull accepts a minus sign and wraps the result, so "-18446744073709551615" would read as
    // 1 without the search for '-'.
    if (end != v->c_str() && *end == '\0' && errno == 0 && v->find('-') == std::string::npos && n <= UINT32_MAX)
      value = static_cast<unsigned>(n);
  }
  return *this;
}

CWRXArchive& CWRXArchive::operator>>(float& value) {
  std::string key;
  if (!take_key(&key)) return *this;
  if (const std::string* v = find(key)) {
    char* end = nullptr;
    float f = std::strtof(v->c_str(), &end);
    if (end != v->c_str() && *end == '\0') value = f;
  }
  return *this;
}

bool CWRXArchive::Close() {
  if (!storing_ || !dirty_) return true;
  std::ostringstream out;
  // Keys outside any section first: below a section line they would join it.
  for (bool named : {false, true})
    for (const Section& s : sections_) {
      // The first pass takes only the section without a name, the second only the named ones.
      // Sections without entries are not written.
      if (s.entries.empty() || s.name.empty() == named) continue;
      if (named) out << "[" << s.name << "]\n";
      for (const Entry& e : s.entries) out << e.key << "=" << quoted(e.value) << "\n";
      out << "\n";
    }
  const std::string text = out.str();
  bool ok = !path_.empty() && orl::ReplaceFileContents(path_, text);
  used_path_ = path_;
  if (!ok && !path_.empty()) {
    // The folder beside the program is read-only: the user's own copy.
    std::string copy = user_copy(path_);
    std::size_t slash = copy.find_last_of('/');
    ok = orl::EnsureDirectory(copy.substr(0, slash)) && orl::ReplaceFileContents(copy, text);
    used_path_ = copy;
  } else if (ok) {
    // A stale user copy must not shadow what was just written; when the
    // archive lives in the user's folder itself, that copy is this file.
    const std::string copy = user_copy(path_);
    std::error_code ec;
    // A copy that does not exist is no error here: equivalent gives false and remove has nothing
    // to do.
    if (!std::filesystem::equivalent(copy, path_, ec)) std::remove(copy.c_str());
  }
  if (!ok) {
    used_path_.clear();
    std::string msg = "The settings could not be saved to \"" + path_ + "\".";
    MessageBox(msg.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
  // Cleared after a failure as well, so the destructor does not try again and show the message
  // twice.
  dirty_ = false;
  return ok;
}
