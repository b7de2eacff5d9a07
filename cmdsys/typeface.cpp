/*
 * Builds file paths for typefaces from an archive number, a name and an extension, passes file and
 * character requests on to the ZI file layer, and turns status codes into messages. Path building
 * looks up the archive's folder in the registry store and then adds the subfolders that archives
 * 2000, 2001 and 2002 use. Requests by keyword enter through rwbzi, which checks the point count
 * and rebuilds the contour directory before anything is stored, then continue in zi_transfer under
 * a function number. No state is kept here between calls; what lasts lives in the ZiFile, so a
 * character request needs a file opened beforehand.
 */
#include "cmdsys/typeface.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmdsys/messages.h"
#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/zi_char.h"
#include "platform/core/registry.h"

namespace orl::cmdsys {

namespace {

constexpr const char* kArchiveKey = "SOFTWARE\\Brenno\\Tormane\\ARCHIVES";
constexpr const char* kTormaneKey = "SOFTWARE\\Brenno\\Tormane\\";

std::string trimmed(const char* s, int len) { return std::string(ftn::trimmed(s, len)); }

void message(int n, std::string_view text, const int* ints = nullptr) {
  int answer = 0;
  int zero[1] = {0};
  error_message(std::span<const int>(ints != nullptr ? ints : zero, 1), {}, text, n, -2, protocol_header, answer);
}

}  // namespace

int read_registry_value(std::string_view key_path, std::string_view value_name, std::string& data) {
  data.clear();
  // With no blank in the text, find gives npos and substr keeps the whole string, so padded and
  // unpadded names both work.
  std::string key(key_path.substr(0, key_path.find(' ')));
  std::string want(value_name.substr(0, value_name.find(' ')));
  HKEY h = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return 1;
  bool found = false;
  for (DWORD i = 0;; ++i) {
    // Value names are short ("ar0012"); a value is a folder and may be as
    // long as a path.
    char name[256];
    BYTE value[kPathLength];
    // RegEnumValue takes these as buffer sizes and overwrites them with the lengths found, so they
    // are set afresh on each pass; otherwise a short value would shrink the room for the next one.
    DWORD nlen = sizeof name, vlen = sizeof value, type = 0;
    LONG rc = RegEnumValue(h, i, name, &nlen, nullptr, &type, value, &vlen);
    if (rc == ERROR_MORE_DATA) continue;  // longer than any path: no folder of this system
    if (rc != ERROR_SUCCESS) break;
    if (strcasecmp(name, want.c_str()) == 0) {
      // Registry data need not end in a NUL, so the scan for one stops at the stored length.
      data.assign(reinterpret_cast<const char*>(value), strnlen(reinterpret_cast<const char*>(value), vlen));
      found = true;
      break;
    }
  }
  // Reached from the found and the not-found exit of the loop alike, so the key is closed in both
  // cases. A failed close counts as a failure even if data is already filled.
  bool closed = RegCloseKey(h) == ERROR_SUCCESS;
  return found && closed ? 0 : 1;
}

int archive_directory(std::string_view value_name, std::string& directory) {
  directory.clear();
  // The length test keeps a longer name such as "ar99991" from being taken for the current folder.
  if (strncasecmp(std::string(value_name).c_str(), "ar9999", 6) == 0 && value_name.size() == 6) {
    directory = "./";
    return 0;
  }
  // The size is tested first because a string_view has no terminator to stop the comparison. Names
  // without the "ar" prefix are looked up in the parent key.
  bool archive = value_name.size() >= 2 && strncasecmp(value_name.data(), "ar", 2) == 0;
  std::string data;
  if (read_registry_value(archive ? kArchiveKey : kTormaneKey, value_name, data) != 0) return 1;
  for (char& c : data)
    if (c == '\\') c = '/';
  // Callers append the file name directly, so the folder must end in a separator.
  if (data.empty() || data.back() != '/') data.push_back('/');
  directory = data;
  return 0;
}

bool typeface_path_string(const char* archive, const char* name, const char* ext, std::string& path,
                          std::size_t limit) {
  path.clear();
  std::string arc(archive, 4);
  std::string dir;
  if (trimmed(archive, 4).size() > 0) {
    // The short form is tried only after the full one fails: for archive "0012" first "ar0012",
    // then "ar12". If both fail, dir is left empty and the path is relative.
    if (archive_directory("ar" + arc, dir) != 0 && arc.compare(0, 2, "00") == 0)
      archive_directory("ar" + arc.substr(2, 2), dir);
  }
  std::string n = trimmed(name, 10);
  std::string e = trimmed(ext, 2);
  if (e.empty()) e = " ";
  path = dir;
  // The subfolders come from the name. A last digit 0 to 5 is dropped and a 0 put in after the
  // first letter: "a1234" gives "a/a0123/a1234.zi". Otherwise a second letter c, g, t or u becomes
  // 0: "ac12x" gives "a/a012x/ac12x.zi".
  if (!n.empty() && (arc == "2000" || arc == "2001")) {
    char f = n[0], l = n.back();
    std::string level;
    if (l >= '0' && l <= '5' && n.size() >= 2) {
      level = std::string(1, f) + "0" + n.substr(1, n.size() - 2);
    } else {
      level = n;
      if (level.size() >= 2 && std::strchr("cgtu", level[1]) != nullptr) level[1] = '0';
    }
    path += std::string(1, f) + "/" + level + "/";
  } else if (!n.empty() && arc == "2002") {
    path += std::string(1, n[0]) + "/" + n + "/";
  }
  path += n + "." + e;
  if (path.size() > limit) {
    // A cut path would name another file than the one meant.
    path_too_long(path, limit);
    path.clear();
    return false;
  }
  return true;
}

void typeface_path(const char* archive, const char* name, const char* ext, char* path) {
  std::string p;
  typeface_path_string(archive, name, ext, p);
  ftn::padded_copy(path, kPathLength, p);
}

void typeface_cpath(const char* archive, const char* name, const char* ext, char* path) {
  std::string p;
  typeface_path_string(archive, name, ext, p);
  std::memset(path, ' ', kPathLength);
  // The default limit of kPathLength - 1 leaves room for the NUL, and a refused path is empty,
  // which puts the NUL in the first column.
  std::memcpy(path, p.data(), p.size());
  path[p.size()] = '\0';
}

void RWSZI(int32_t& function, ZiFile*& file, const char* name, int32_t& maxalloc, int32_t& status) {
  status = 0;
  std::string path;
  // A null name becomes an empty path, and the scan stops at the field width if no NUL is found.
  // Trailing blanks are then removed, since zi_file gets a C string and would take them as part of
  // the name.
  if (name != nullptr) path.assign(name, strnlen(name, kPathLength));
  while (!path.empty() && path.back() == ' ') path.pop_back();
  zi_file(function, file, path.c_str(), maxalloc, status);
}

void split_char_code(std::uint32_t code, std::uint32_t& high, std::uint32_t& low) {
  // For example 131077 = 2 * 65536 + 5 splits into high 2 and low 5.
  high = code / 65536u;
  low = code % 65536u;
}

void zi_transfer(int function, ZiFile* file, std::uint32_t& code, float* header, std::int16_t* directory,
                 std::int32_t directory_capacity, std::int16_t* codes, float* x, float* y,
                 std::int32_t point_capacity, std::int32_t& status) {
  // A number outside 1 to 7 returns with status untouched, so the caller must not read it as a
  // result of this call.
  if (function < 1 || function > 7) return;
  if (file == nullptr) {
    status = zi_status::no_file_name;
    return;
  }
  ZiFile& f = *file;
  ZiCharEntry e;
  switch (function) {
    case 1:
    case 2:
    case 7: {
      // Locating, reading and decoding form a chain: a step runs only if the one before gave 0,
      // and the first nonzero status is what the caller gets.
      int st = function == 1 ? zi_find_char(f, code, e) : function == 2 ? zi_next_char(f, code, e) : zi_prev_char(f, code, e);
      if (st == 0) st = zi_read_char_data(f, e);
      if (st == 0) st = zk_form_decode(f, header, directory, directory_capacity, x, y, codes, point_capacity);
      status = st;
      return;
    }
    case 3:
    case 4:
    case 5: {
      // A new character must not exist yet. This test precedes the read-only test, so an existing
      // character in a read-only file reports not_superseded.
      if (function == 4 && zi_find_char(f, code, e) == 0) {
        status = zi_status::not_superseded;
        return;
      }
      if (f.mode == 4) {
        status = zi_status::read_only;
        return;
      }
      int st = zk_form_encode(f, code, header, directory, codes, x, y);
      // Must follow the encoding, as the comparison is given just the file and the code. An
      // unchanged character ends a plain write here with status 0; functions 4 and 5 go on to
      // zi_write_char regardless.
      if (st == 0 && function == 3 && zk_form_unchanged(f, code) == 0) {
        status = 0;
        return;
      }
      if (st == 0) st = zi_write_char(f, function, code);
      status = st;
      return;
    }
    case 6: status = zi_delete_char(f, code); return;
  }
}

void rwbzi(const char* keyword, int keyword_len, ZiFile* file, std::uint32_t& code, float* header,
           std::int16_t* directory, std::int32_t directory_capacity, std::int16_t* codes, float* x, float* y,
           std::int32_t point_capacity, std::int32_t& status) {
  static const struct {
    const char* word;
    int code;
  } kWords[] = {{"read", 1}, {"write", 3}, {"chk", 8}, {"new", 4}, {"del", 6}, {"next", 2}, {"app", 5}, {"prev", 7}};
  int function = 0;
  for (const auto& w : kWords)
    if (ftn::padded_equal(keyword, keyword_len, w.word)) function = w.code;
  if (function == 0) {
    status = 99;
    return;
  }
  if (function == 3 || function == 4 || function == 5 || function == 8) {
    int n = ftn::trunc_i32(header[7]);
    // The count comes from the caller's header as a float and is checked before the point arrays
    // are used: with room for 500 points, 501.0 is refused.
    if (n < 0 || n > point_capacity) {
      status = zi_status::array_too_small;
      return;
    }
    int st = 0;
    pack_contour_directory(codes, x, y, &n, directory, &directory_capacity, &st);
    if (st != 0) {
      status = st;
      return;
    }
    // "chk" ends before zi_transfer, so it needs no open file.
    if (function == 8) {
      status = 0;
      return;
    }
  }
  zi_transfer(function, file, code, header, directory, directory_capacity, codes, x, y, point_capacity, status);
}

void rwserr(const char* name, const char* ext, int status) {
  std::string block(80, ' ');
  std::memcpy(&block[0], name, 10);
  std::memcpy(&block[10], ext, 2);
  int n = 999;
  switch (status) {
    case 1: n = 27; break;
    case 2: n = 25; break;
    case 3: n = 153; break;
    case 4: n = 154; break;
    case 5: n = 155; break;
    case 6: n = 162; break;
    case 17: n = 144; break;
    // The text has 23 characters and 45 blanks, 68 together, which keeps the block at 80 columns
    // behind the 12 of name and extension.
    default: block.replace(12, 68, std::string(" rwserr : unknown error").append(45, ' ')); break;
  }
  int ints[1] = {status};
  message(n, block, ints);
}

void rwberr(const char* name, const char* ext, std::int32_t code, int status) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6d", code);
  // Keeps the last six characters: 42 becomes four blanks and "42", while 1234567 becomes
  // "234567".
  std::string code6 = std::string(digits).substr(std::string(digits).size() > 6 ? std::string(digits).size() - 6 : 0);
  std::string block = std::string(name, 10) + std::string(ext, 2) + code6;
  int n = 999;
  switch (status) {
    case 18: n = 87; break;
    case 3: n = 140; break;
    case 4:
      n = 121;
      // The code replaces the first six characters of the name, so the block stays 18 characters
      // long.
      block = code6 + block.substr(6);
      break;
    case 17: n = 156; break;
    case 19: n = 118; break;
    default: block = "!f999! " + std::string(name, 10) + std::string(ext, 2) + code6 + " rwberr : unknown error"; break;
  }
  int ints[1] = {0};
  message(n, block, ints);
}

namespace {

std::string status_text(int status) {
  char text[80];
  std::int32_t st = status;
  zi_status_text(st, text, 80);
  return trimmed(text, 80);
}

}  // namespace

std::string typeface_status_text(int status, const char* archive, const char* name) {
  std::string t = "arc " + trimmed(archive, 4) + ", typ " + trimmed(name, 10) + ".zi : " + status_text(status);
  return t.substr(0, 80);
}

std::string char_status_text(int status, const char* archive, const char* name, std::uint32_t code) {
  std::string c;
  if (status < 0) {
    std::uint32_t high, low;
    split_char_code(code, high, low);
    c = std::to_string(high) + ";" + std::to_string(low);
    // The sign only selects the two-part form, so it is removed before the text is looked up:
    // status -18 with code 131077 reports "2;5" and the text of 18.
    status = -status;
  } else {
    c = std::to_string(code);
  }
  std::string t =
      "arc " + trimmed(archive, 4) + ", typ " + trimmed(name, 10) + ".zi, char " + c + " : " + status_text(status);
  return t.substr(0, 80);
}

void zi_font_header(const ZiFile& f, std::int16_t* h) {
  h[0] = 72;
  h[1] = 55;
  const ZiRecord& fohd = f.rec[ZI_FOHD];
  // The 78 bytes are the 39 words h[10] to h[48]. They are cleared first so that a shorter record
  // leaves zeros behind it instead of the caller's old words.
  std::memset(h + 10, 0, 78);
  std::memcpy(h + 10, fohd.data.data(), std::min<std::size_t>(78, std::min<std::size_t>(fohd.data.size(), fohd.length)));
  h[49] = 23115;
  h[56] = 12;
  h[57] = 1;
  h[59] = ftn::to_word(f.fohd.ascent);
  h[60] = ftn::to_word(f.fohd.unit_size > 0 ? f.fohd.unit_size : 15000);
  h[61] = ftn::to_word(f.fohd.second_height);
  h[62] = ftn::to_word(f.fohd.descent);
  h[65] = f.fohd.value_a;
  const ZiRecord& scal = f.rec[ZI_SCAL];
  // The word at offset 8 needs ten bytes, both by the stated length and in the data held;
  // otherwise h[64] keeps the caller's value.
  if (scal.length >= 10 && scal.data.size() >= 10) h[64] = static_cast<std::int16_t>(f.ld16(scal.data.data() + 8));
  h[68] = 1;
  h[69] = 3;
  h[70] = 1;
  h[71] = 1024;
}

}  // namespace orl::cmdsys
