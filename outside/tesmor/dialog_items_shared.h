// Inside the dialog item files (dialog_items*.cpp): the path, list and
// settings helpers they share. Not for the items' users.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "outside/tesmor/dialog_items.h"
#include "platform/gui/app.h"

namespace orl::tesmor::items {

inline bool less_alpha(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const int ca = lower(static_cast<unsigned char>(a[i])), cb = lower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

inline bool same_nocase(const std::string& a, const std::string& b) { return !less_alpha(a, b) && !less_alpha(b, a); }

inline std::string with_sep(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

inline bool is_dir(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool is_file(const std::string& p) {
  struct stat st {};
  return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline std::string dir_of(const std::string& path) {
  std::size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? std::string() : path.substr(0, s + 1);
}

inline std::string name_of(const std::string& path) {
  std::size_t s = path.find_last_of("/\\");
  return s == std::string::npos ? path : path.substr(s + 1);
}

// A mask of '*' and '?' against a name, without regard to case.
inline bool wildcard(const char* m, const char* s) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (*m == '\0') return *s == '\0';
  if (*m == '*') return wildcard(m + 1, s) || (*s && wildcard(m, s + 1));
  if (*s == '\0') return false;
  return (*m == '?' || lower(*m) == lower(*s)) && wildcard(m + 1, s + 1);
}

inline std::vector<std::string> drop_paths(HDROP drop) {
  std::vector<std::string> out;
  if (!drop) return out;
  const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    const UINT len = DragQueryFile(drop, i, nullptr, 0);
    std::string p(len + 1, '\0');
    DragQueryFile(drop, i, p.data(), len + 1);
    p.resize(len);
    out.push_back(p);
  }
  return out;
}

// A list of texts in the settings: a count key, then one key a text made
// from `item_format` with its 1-based number.
inline void store_list(CWRXArchive& ar, const char* count_key, const char* item_format, const std::vector<std::string>& v) {
  int n = static_cast<int>(v.size());
  ar << count_key << n;
  for (int i = 0; i < n; ++i) {
    CString key;
    key.Format(item_format, i + 1);
    ar << key << CString(v[static_cast<std::size_t>(i)]);
  }
}

// Reads such a list (at most `most` texts; empty texts are dropped).
inline std::vector<std::string> load_list(CWRXArchive& ar, const char* count_key, const char* item_format, int most) {
  int n = 0;
  ar >> count_key >> n;
  std::vector<std::string> out;
  for (int i = 0; i < std::clamp(n, 0, most); ++i) {
    CString key, value;
    key.Format(item_format, i + 1);
    ar >> key >> value;
    if (!value.IsEmpty()) out.push_back(value.str());
  }
  return out;
}

// The filter in the file dialogs' form "description|masks|...||".
inline std::string filter_text(const CFileFilter* f) {
  std::string out;
  if (f)
    for (int i = 1; i <= f->GetCount(); ++i) {
      std::string masks;
      for (const std::string& m : f->GetMasks(i)) masks += (masks.empty() ? "" : ";") + m;
      if (masks.empty()) continue;
      out += f->GetDescription(i).str() + "|" + masks + "|";
    }
  out += "All files (*.*)|*||";
  return out;
}

}  // namespace orl::tesmor::items
