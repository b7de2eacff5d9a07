// Windows-style profile (".ini") files: text files of "[section]" lines and
// "key=value" lines below them.
//
// Rules, as the Windows functions have them:
//   - sections and keys match without regard to ASCII case and to blanks
//     around them; the first matching section and key count; a line counts
//     up to a 0 byte in it;
//   - blanks around keys and values are ignored; a value enclosed in a pair
//     of matching quotes (' or ") loses them; lines starting with ';' are
//     comments; CRLF and LF line ends are both read;
//   - a missing file, section or key gives the default (null default: "");
//     trailing blanks of the default are dropped;
//   - GetPrivateProfileString with a null section lists every section name,
//     with a null key every key of the section: each name ends with a 0 and
//     the list with a second 0;
//   - the result is cut to fit `size` (including its terminating 0) and the
//     number of characters copied, without the 0, is returned;
//   - GetPrivateProfileInt reads an optional sign and the leading decimal
//     digits ("0x" hexadecimal), so "12abc" gives 12 and "abc" 0; a missing
//     or empty value gives the default;
//   - WritePrivateProfileString adds the section at the end and the key at
//     the end of its section when they are missing, replaces the value of an
//     existing key and keeps every other line; a null value deletes the key,
//     a null key the whole section; the file is created when missing. The
//     file is rewritten through a temporary file that replaces it only when
//     it was written completely.
// A file name without '/' refers to the config folder of the program (see
// orl::UserConfigDir with orl::AppName(), "orlisk-suite" while no name is
// set); use full paths elsewhere. A file that exists but cannot be read is
// never rewritten. Sections, keys and values holding a line break are
// refused (they would split into lines of their own).
#pragma once

#include <string>

#include "platform/core/windef.h"

DWORD GetPrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR defaultValue, LPTSTR buffer,
                              DWORD size, LPCTSTR file);
UINT GetPrivateProfileInt(LPCTSTR section, LPCTSTR key, int defaultValue, LPCTSTR file);
BOOL WritePrivateProfileString(LPCTSTR section, LPCTSTR key, LPCTSTR value, LPCTSTR file);
// Whole sections. The names of all sections, or the lines of one section
// ("key=value", blanks and comments left out), as 0-ended strings with a
// second 0 at the end, cut to fit as above. WritePrivateProfileSection
// replaces the section's lines with the given 0-ended lines (ending with a
// second 0), adding the section at the end when it is missing; a null list
// deletes the section.
DWORD GetPrivateProfileSectionNames(LPTSTR buffer, DWORD size, LPCTSTR file);
DWORD GetPrivateProfileSection(LPCTSTR section, LPTSTR buffer, DWORD size, LPCTSTR file);
BOOL WritePrivateProfileSection(LPCTSTR section, LPCTSTR lines, LPCTSTR file);

namespace orl {

// The path a profile file name refers to (see above).
std::string ProfilePath(const std::string& file);

}  // namespace orl
