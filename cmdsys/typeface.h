// Typefaces in numbered archives, and access to them and their characters.
//
//   char path[kPathLength];
//   typeface_cpath(tfsel.job.archive[0], tfsel.job.name[0], tfsel.job.ext[0], path);
//   ZiFile* f = nullptr; int32_t fn = 1, max = 300000, st = 0;
//   RWSZI(fn, f, path, max, st);                       // open for update
//   rwbzi("read", 4, f, code, header, dir, dcap, codes, x, y, pcap, st);
//   if (st != 0) rwberr(name, ext, code, st);          // report, go on
//
// A typeface is addressed by an archive number (4 characters, zero-filled
// digits or blank), a name (10) and an extension (2), all blank-padded. An
// archive is a folder named in the registry store (platform/core/
// registry.h) under "SOFTWARE\Brenno\Tormane\ARCHIVES", value "ar" + the
// four digits (any case; "ar12" also serves archive 0012). Archive 9999 is
// the current folder and is not looked up; a missing value leaves the path
// relative. Paths are built with "/": a "\" in a stored folder is read as
// the separator. Paths are held in fields of kPathLength (the system's
// PATH_MAX, blocks.h) and may be as long as that less one. A longer path is
// refused with message 17 ("illegal file name") and a line naming it
// ("file name too long (...): <path>", messages.h path_too_long), and the
// field is left empty, so nothing is opened or created under a cut name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cmdsys/blocks.h"
#include "fontfiles/zi_file.h"

namespace orl::cmdsys {

// The path as a string; false (and the refusal above) when it is longer
// than `limit` characters.
bool typeface_path_string(const char* archive, const char* name, const char* ext, std::string& path,
                          std::size_t limit = kPathLength - 1);
// The path in a field of kPathLength columns, blank-padded (all blank when
// refused).
void typeface_path(const char* archive, const char* name, const char* ext, char* path);
// The same path ended by a NUL within a field of kPathLength columns (a NUL
// in column 1 when refused), blanks behind the NUL.
void typeface_cpath(const char* archive, const char* name, const char* ext, char* path);

// The folder of an archive value name ("ar0012"), with a trailing "/".
// 0 found, 1 not found (directory empty).
int archive_directory(std::string_view value_name, std::string& directory);
// One string value of a key under HKEY_LOCAL_MACHINE (both cut at their
// first blank; the value name compared without regard to case). 0 found.
int read_registry_value(std::string_view key_path, std::string_view value_name, std::string& data);

// Typeface access through the ZI file layer: function 1 open for update,
// 2 create, 3 save, 4 open read-only, 6 close, 7 close and delete. name is
// the NUL-terminated path of typeface_cpath (kPathLength columns at most).
void RWSZI(int32_t& function, ZiFile*& file, const char* name, int32_t& maxalloc, int32_t& status);

// Character access in the ZK record form: header (17 floats), contour
// directory (capacity in words), point codes, x, y (capacity in points).
// Keywords "read" 1, "next" 2, "write" 3, "new" 4, "app" 5, "del" 6,
// "prev" 7, "chk" 8 (rebuild the directory only); any other gives 99.
void rwbzi(const char* keyword, int keyword_len, ZiFile* file, std::uint32_t& code, float* header,
           std::int16_t* directory, std::int32_t directory_capacity, std::int16_t* codes, float* x, float* y,
           std::int32_t point_capacity, std::int32_t& status);
void zi_transfer(int function, ZiFile* file, std::uint32_t& code, float* header, std::int16_t* directory,
                 std::int32_t directory_capacity, std::int16_t* codes, float* x, float* y,
                 std::int32_t point_capacity, std::int32_t& status);

void split_char_code(std::uint32_t code, std::uint32_t& high, std::uint32_t& low);

// Reports of a failed typeface or character access, to the terminal and
// the protocol (no question).
void rwserr(const char* name, const char* ext, int status);
void rwberr(const char* name, const char* ext, std::int32_t code, int status);
// One-line report texts; a negative status marks a two-part code.
std::string typeface_status_text(int status, const char* archive, const char* name);
std::string char_status_text(int status, const char* archive, const char* name, std::uint32_t code);

// The 72-word ZK font header of an opened ZI typeface (other words kept).
void zi_font_header(const ZiFile& file, std::int16_t* header);

}  // namespace orl::cmdsys
