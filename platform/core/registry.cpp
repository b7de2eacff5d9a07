/*
 * Maps registry calls onto sections of one profile file, with a section for each key path. A
 * handle is a small heap object holding the full normalised path and a write flag, so no file
 * stays open between calls and values are read again from the store on each enumeration. Open and
 * create both go through join and section_exists before they hand out a handle, which must later
 * go to RegCloseKey. Keys that have no value yet are remembered in a set shared by the whole
 * process, as the file has no section for them.
 */
#include "platform/core/registry.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "platform/core/paths.h"
#include "platform/core/profile.h"

struct RegistryKey {
  std::string path;  // "\"-separated, no leading or trailing separator
  // Decided when the handle is made and checked in RegSetValueEx; the store itself knows no access
  // rights.
  bool writable = false;
};

namespace {

constexpr std::uintptr_t kLocalMachine = 0x80000002u;

// Key paths created in this process (a key without values has no section).
std::set<std::string>& created_keys() {
  static std::set<std::string> keys;
  return keys;
}

// Gives the set of created keys one spelling per path, so that its exact comparison agrees with
// the case-blind matching of sections. Bytes outside a-z stay as they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Normalises a key path: "/" as "\", no empty levels. False for paths the
// store cannot hold.
bool normal_path(const std::string& in, std::string& out) {
  // A separator is dropped at the start or after another one, so "/SOFTWARE//Brenno/" becomes
  // "SOFTWARE\Brenno". Brackets and line breaks are refused because the path becomes a "[section]"
  // line.
  out.clear();
  for (char c : in) {
    if (c == '[' || c == ']' || c == '\n' || c == '\r' || c == '\0') return false;
    char d = c == '/' ? '\\' : c;
    if (d == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(d);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return true;
}

// Since a handle carries its full path, "A\B" with sub "C" gives "A\B\C". A null or empty sub
// names the key itself; directly under the root it gives an empty path, which open and create
// refuse.
bool join(HKEY root, LPCSTR sub, std::string& path) {
  std::string base;
  if (root == HKEY_LOCAL_MACHINE) {
    base.clear();
  } else if (root != nullptr && reinterpret_cast<std::uintptr_t>(root) != kLocalMachine) {
    base = root->path;
  } else {
    return false;
  }
  std::string s = sub != nullptr ? sub : "";
  return normal_path(base.empty() ? s : base + "\\" + s, path);
}

// The value names of a section, as stored.
std::vector<std::string> value_names(const std::string& section) {
  std::vector<char> buf(1 << 16);
  DWORD n = GetPrivateProfileString(section.c_str(), nullptr, "", buf.data(), static_cast<DWORD>(buf.size()),
                                    orl::RegistryStorePath().c_str());
  std::vector<std::string> names;
  // The list has the form "a", 0, "bc", 0, 0: each step skips a name and its 0, and an empty name
  // marks the end.
  for (DWORD i = 0; i < n;) {
    std::string name(buf.data() + i);
    if (name.empty()) break;
    names.push_back(name);
    i += static_cast<DWORD>(name.size()) + 1;
  }
  return names;
}

bool section_exists(const std::string& section) {
  // Asked first, since a key created without values would not be found among the file's sections.
  if (created_keys().count(upper(section)) != 0) return true;
  std::vector<char> buf(1 << 16);
  DWORD n = GetPrivateProfileString(nullptr, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()),
                                    orl::RegistryStorePath().c_str());
  for (DWORD i = 0; i < n;) {
    std::string name(buf.data() + i);
    if (name.empty()) break;
    if (strcasecmp(name.c_str(), section.c_str()) == 0) return true;
    i += static_cast<DWORD>(name.size()) + 1;
  }
  return false;
}

HKEY new_key(const std::string& path, REGSAM access) {
  auto* k = new RegistryKey;
  k->path = path;
  // KEY_READ and KEY_WRITE share the bit 0x20000, so it is masked out and the bits 0x6 decide.
  // KEY_READ alone (0x20019) leaves 0 and gives a read-only handle.
  k->writable = (access & KEY_WRITE & ~KEY_READ) != 0 || access == KEY_ALL_ACCESS;
  return k;
}

// The root is a fixed number and not an object, so it must never be dereferenced or deleted.
bool valid_key(HKEY key) {
  return key != nullptr && key != HKEY_LOCAL_MACHINE && reinterpret_cast<std::uintptr_t>(key) != kLocalMachine;
}

}  // namespace

namespace orl {

// The path holds a "/", so the profile functions take it as it stands and not as a name in the
// running program's own folder. The folder must stay the same as in the EnsureDirectory calls
// below.
std::string RegistryStorePath() { return UserConfigDir("orl-suite") + "/registry.ini"; }

}  // namespace orl

LONG RegOpenKeyEx(HKEY root, LPCSTR sub_key, DWORD, REGSAM access, HKEY* result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!join(root, sub_key, path) || path.empty()) return ERROR_FILE_NOT_FOUND;
  if (!section_exists(path)) return ERROR_FILE_NOT_FOUND;
  *result = new_key(path, access);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(HKEY root, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM access, void*, HKEY* result,
                    DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!join(root, sub_key, path) || path.empty()) return ERROR_INVALID_PARAMETER;
  // Taken before the path is inserted below; afterwards the answer would be true for a new key
  // too.
  bool existed = section_exists(path);
  if (!existed) {
    // The folder of the store is made now, so that the first value can go in.
    orl::EnsureDirectory(orl::UserConfigDir("orl-suite"));
    created_keys().insert(upper(path));
  }
  if (disposition != nullptr) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = new_key(path, access);
  return ERROR_SUCCESS;
}

LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* name_len, DWORD*, DWORD* type, BYTE* data,
                  DWORD* data_len) {
  if (!valid_key(key) || name == nullptr || name_len == nullptr) return ERROR_INVALID_PARAMETER;
  // The index counts in the file as it is at this call, so values added or removed during an
  // enumeration can shift it.
  std::vector<std::string> names = value_names(key->path);
  if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& n = names[index];
  if (n.size() + 1 > *name_len) return ERROR_MORE_DATA;
  std::memcpy(name, n.c_str(), n.size() + 1);
  *name_len = static_cast<DWORD>(n.size());
  if (type != nullptr) *type = REG_SZ;
  if (data_len != nullptr) {
    std::vector<char> buf(1 << 16);
    DWORD len = GetPrivateProfileString(key->path.c_str(), n.c_str(), "", buf.data(), static_cast<DWORD>(buf.size()),
                                        orl::RegistryStorePath().c_str());
    // With null data the needed size is still reported. When the data does not fit, the name and
    // its length have already been stored.
    if (data != nullptr && len + 1 > *data_len) {
      *data_len = len + 1;
      return ERROR_MORE_DATA;
    }
    if (data != nullptr) std::memcpy(data, buf.data(), len + 1);
    *data_len = len + 1;
  }
  return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!valid_key(key) || name == nullptr || *name == '\0' || type != REG_SZ) return ERROR_INVALID_PARAMETER;
  if (!key->writable) return ERROR_ACCESS_DENIED;
  std::string value;
  if (data != nullptr) {
    const char* p = reinterpret_cast<const char*>(data);
    // Stops at the first 0 or after size bytes, so data without a terminating 0 is read within its
    // bounds. Null data stores an empty value.
    value.assign(p, strnlen(p, size));
  }
  std::string n = name;
  // Such names would not read back as the same key: "=" ends the key, and a leading ";" makes the
  // line a comment.
  if (n.find_first_of("=[]\r\n") != std::string::npos || n[0] == ';' || n[0] == ' '  || value.find_first_of("\r\n") != std::string::npos)
    return ERROR_INVALID_PARAMETER;
  orl::EnsureDirectory(orl::UserConfigDir("orl-suite"));
  if (!WritePrivateProfileString(key->path.c_str(), name, value.c_str(), orl::RegistryStorePath().c_str()))
    return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (!valid_key(key)) return ERROR_INVALID_HANDLE;
  // Keys opened below this one hold their own copy of the path and stay usable.
  delete key;
  return ERROR_SUCCESS;
}
