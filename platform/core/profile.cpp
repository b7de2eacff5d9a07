#include "platform/core/profile.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/core/msgbox.h"
#include "platform/core/paths.h"

namespace {

struct Lines {
  std::vector<std::string> lines;
  bool crlf = false;   // the file's own line ends, kept on rewriting
  bool final_eol = true;
};

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const auto a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

// Names match without regard to case and to blanks around the one asked
// for, as blanks around names in the file do not count either.
bool same_name(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), trim(b).c_str()) == 0;
}

bool read_lines(const std::string& path, Lines& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  std::size_t at = 0;
  while (at < text.size()) {
    auto nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      if (out.lines.empty()) out.crlf = true;
    }
    out.lines.push_back(std::move(line));
    if (nl == std::string::npos) {
      out.final_eol = false;
      break;
    }
    at = nl + 1;
  }
  return true;
}

// The section name of a "[name]" line, or false.
bool section_of(const std::string& line, std::string& name) {
  // A line is read up to a 0 byte in it, as the names handed out end there.
  const std::string t = trim(line.c_str());
  if (t.size() < 2 || t.front() != '[') return false;
  const auto close = t.find(']');
  if (close == std::string::npos) return false;
  name = trim(t.substr(1, close - 1));
  return true;
}

// The key and value of a "key=value" line, or false for other lines.
bool entry_of(const std::string& line, std::string& key, std::string& value) {
  const std::string t = trim(line.c_str());
  if (t.empty() || t[0] == ';') return false;
  const auto eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return true;
}

std::string unquote(const std::string& v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// Index range [first, last) of the lines of the first section named
// `section` (the header line excluded); false when there is none.
bool find_section(const Lines& f, const char* section, std::size_t& header, std::size_t& last) {
  std::string name;
  for (std::size_t i = 0; i < f.lines.size(); ++i) {
    if (!section_of(f.lines[i], name) || !same_name(name, section)) continue;
    header = i;
    last = i + 1;
    while (last < f.lines.size() && !section_of(f.lines[last], name)) ++last;
    return true;
  }
  return false;
}

// Copies `text` into buffer[size] as the Windows functions do; a list
// (`list` true) holds 0-separated names ending with a second 0.
DWORD copy_out(const std::string& text, LPTSTR buffer, DWORD size, bool list) {
  if (buffer == nullptr || size == 0) return 0;
  if (!list) {
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
  }
  if (size == 1 || text.empty()) {  // an empty list: two 0s where there is room
    buffer[0] = '\0';
    if (size > 1) buffer[1] = '\0';
    return 0;
  }
  if (text.size() + 1 <= size) {  // the names with their 0s, then the final 0
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
  }
  // Too small: cut, ending with two 0s; the count is size - 2.
  std::memcpy(buffer, text.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

bool write_lines(const std::string& path, const Lines& f) {
  std::string text;
  const char* eol = f.crlf ? "\r\n" : "\n";
  for (const std::string& line : f.lines) {
    text += line;
    text += eol;
  }
  return orl::ReplaceFileContents(path, text);
}

}  // namespace

namespace orl {

std::string ProfilePath(const std::string& file) {
  if (file.find('/') != std::string::npos) return file;
  const std::string dir = UserConfigDir(AppName().empty() ? "orlisk-suite" : AppName());
  return dir + "/" + file;
}

}  // namespace orl

DWORD GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPTSTR buffer,
                              DWORD size, LPCTSTR file) {
  std::string def = defaultValue != nullptr ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.pop_back();
  Lines f;
  const bool have = file != nullptr && read_lines(orl::ProfilePath(file), f);
  std::string name, k, v;
  if (section == nullptr) {
    std::string list;
    if (have)
      for (const std::string& line : f.lines)
        if (section_of(line, name)) list += name + '\0';
    return copy_out(list, buffer, size, true);
  }
  std::size_t header = 0, last = 0;
  const bool found = have && find_section(f, section, header, last);
  if (key == nullptr) {
    std::string list;
    if (found)
      for (std::size_t i = header + 1; i < last; ++i)
        if (entry_of(f.lines[i], k, v)) list += k + '\0';
    return copy_out(list, buffer, size, true);
  }
  if (found)
    for (std::size_t i = header + 1; i < last; ++i)
      if (entry_of(f.lines[i], k, v) && same_name(k, key)) return copy_out(unquote(v), buffer, size, false);
  return copy_out(def, buffer, size, false);
}

UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, int defaultValue, LPCTSTR file) {
  char text[256];
  if (section == nullptr || key == nullptr ||
      GetPrivateProfileString(section, key, "", text, sizeof text, file) == 0)
    return static_cast<UINT>(defaultValue);
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int base = 10;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  unsigned long long value = 0;
  for (;; ++p) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(d)) & 0xFFFFFFFFull;
  }
  const auto u = static_cast<UINT>(value);
  return negative ? 0u - u : u;
}

// True when `s` holds a line break, which would split one entry into lines
// of the caller's choosing.
bool breaks_line(LPCTSTR s) { return s != nullptr && std::strpbrk(s, "\r\n") != nullptr; }

BOOL WritePrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file) {
  if (file == nullptr) return FALSE;
  if (breaks_line(section) || breaks_line(key) || breaks_line(value)) return FALSE;
  if (section == nullptr) return key == nullptr && value == nullptr ? TRUE : FALSE;  // flush request
  const std::string path = orl::ProfilePath(file);
  Lines f;
  if (!read_lines(path, f)) {
    // A file that is there but cannot be read is never replaced by a new one.
    if (::access(path.c_str(), F_OK) == 0) return FALSE;
    if (key == nullptr || value == nullptr) return TRUE;  // nothing to delete
    if (path.find('/') != std::string::npos) orl::EnsureDirectory(path.substr(0, path.rfind('/')));
  }
  std::size_t header = 0, last = 0;
  const bool found = find_section(f, section, header, last);
  if (key == nullptr) {
    if (!found) return TRUE;
    f.lines.erase(f.lines.begin() + static_cast<long>(header), f.lines.begin() + static_cast<long>(last));
    return write_lines(path, f) ? TRUE : FALSE;
  }
  std::string k, v;
  if (found) {
    for (std::size_t i = header + 1; i < last; ++i) {
      if (!entry_of(f.lines[i], k, v) || !same_name(k, key)) continue;
      if (value == nullptr)
        f.lines.erase(f.lines.begin() + static_cast<long>(i));
      else
        f.lines[i] = k + "=" + value;
      return write_lines(path, f) ? TRUE : FALSE;
    }
    if (value == nullptr) return TRUE;
    // After the section's last non-blank line.
    std::size_t at = last;
    while (at > header + 1 && trim(f.lines[at - 1]).empty()) --at;
    f.lines.insert(f.lines.begin() + static_cast<long>(at), std::string(key) + "=" + value);
    return write_lines(path, f) ? TRUE : FALSE;
  }
  if (value == nullptr) return TRUE;
  f.lines.push_back(std::string("[") + section + "]");
  f.lines.push_back(std::string(key) + "=" + value);
  return write_lines(path, f) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNames(LPTSTR buffer, DWORD size, LPCTSTR file) {
  return GetPrivateProfileString(nullptr, nullptr, "", buffer, size, file);
}

DWORD GetPrivateProfileSection(LPCTSTR section, LPTSTR buffer, DWORD size, LPCTSTR file) {
  std::string list;
  Lines f;
  std::size_t header = 0, last = 0;
  if (section != nullptr && file != nullptr && read_lines(orl::ProfilePath(file), f) &&
      find_section(f, section, header, last)) {
    // Every line of the section but blanks and comments, as it stands.
    for (std::size_t i = header + 1; i < last; ++i) {
      const std::string t = trim(f.lines[i].c_str());
      if (!t.empty() && t[0] != ';') list += t + '\0';
    }
  }
  return copy_out(list, buffer, size, true);
}

BOOL WritePrivateProfileSection(LPCTSTR section, LPCTSTR lines, LPCTSTR file) {
  if (file == nullptr || section == nullptr || breaks_line(section)) return FALSE;
  std::vector<std::string> entries;
  if (lines != nullptr)
    for (const char* p = lines; *p; p += std::strlen(p) + 1) {
      if (breaks_line(p)) return FALSE;
      entries.emplace_back(p);
    }
  const std::string path = orl::ProfilePath(file);
  Lines f;
  if (!read_lines(path, f)) {
    if (::access(path.c_str(), F_OK) == 0) return FALSE;
    if (lines == nullptr) return TRUE;
    if (path.find('/') != std::string::npos) orl::EnsureDirectory(path.substr(0, path.rfind('/')));
  }
  std::size_t header = 0, last = 0;
  const bool found = find_section(f, section, header, last);
  if (lines == nullptr) {  // a null list deletes the section
    if (!found) return TRUE;
    f.lines.erase(f.lines.begin() + static_cast<long>(header), f.lines.begin() + static_cast<long>(last));
    return write_lines(path, f) ? TRUE : FALSE;
  }
  if (!found) {
    f.lines.push_back(std::string("[") + section + "]");
    f.lines.insert(f.lines.end(), entries.begin(), entries.end());
    return write_lines(path, f) ? TRUE : FALSE;
  }
  // The section's lines replaced by the new ones; the blank lines that end
  // it stay.
  std::size_t end = last;
  while (end > header + 1 && trim(f.lines[end - 1]).empty()) --end;
  f.lines.erase(f.lines.begin() + static_cast<long>(header + 1), f.lines.begin() + static_cast<long>(end));
  f.lines.insert(f.lines.begin() + static_cast<long>(header + 1), entries.begin(), entries.end());
  return write_lines(path, f) ? TRUE : FALSE;
}
