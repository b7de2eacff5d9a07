// The registry under HKEY_LOCAL_MACHINE, as the suite's programs use it:
// open or create a key, enumerate its values, set a string value, close.
//
//   HKEY key;
//   if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brenno\\Tormane\\ARCHIVES", 0, KEY_READ, &key) == ERROR_SUCCESS) {
//     char name[256]; BYTE data[512]; DWORD nlen = 256, dlen = 512, type;
//     for (DWORD i = 0; RegEnumValue(key, i, name, &nlen, nullptr, &type, data, &dlen) == ERROR_SUCCESS; ++i) ...
//     RegCloseKey(key);
//   }
//
// One store serves the whole suite (the engines read what the editor
// writes): the profile file "registry.ini" in the suite's config folder
// (orl::UserConfigDir("orl-suite"); ORL_CONFIG_ROOT moves it), one section
// per key path. Key paths and value names compare without regard to ASCII
// case; "/" in a key path counts as "\". Values are strings (REG_SZ); a
// value holding a line break, or a key path holding "[", "]" or a line
// break, is refused. The file is rewritten through the profile writer's
// safe rewrite, and a store that exists but cannot be read is never
// rewritten. A key exists once it holds a value or was created in this
// process. Values are enumerated in the order of the file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/windef.h"

struct RegistryKey;
using HKEY = RegistryKey*;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#endif
#ifndef ERROR_FILE_NOT_FOUND
#define ERROR_FILE_NOT_FOUND 2L
#endif
#ifndef ERROR_ACCESS_DENIED
#define ERROR_ACCESS_DENIED 5L
#endif
#ifndef ERROR_INVALID_HANDLE
#define ERROR_INVALID_HANDLE 6L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_MORE_DATA
#define ERROR_MORE_DATA 234L
#endif
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef KEY_READ
#define KEY_READ 0x20019u
#endif
#ifndef KEY_WRITE
#define KEY_WRITE 0x20006u
#endif
#ifndef KEY_ALL_ACCESS
#define KEY_ALL_ACCESS 0xF003Fu
#endif
#ifndef REG_SZ
#define REG_SZ 1u
#endif
#ifndef REG_OPTION_NON_VOLATILE
#define REG_OPTION_NON_VOLATILE 0u
#endif
#ifndef REG_CREATED_NEW_KEY
#define REG_CREATED_NEW_KEY 1u
#endif
#ifndef REG_OPENED_EXISTING_KEY
#define REG_OPENED_EXISTING_KEY 2u
#endif

using REGSAM = DWORD;

// Opens an existing key below root (HKEY_LOCAL_MACHINE or an open key).
LONG RegOpenKeyEx(HKEY root, LPCSTR sub_key, DWORD options, REGSAM access, HKEY* result);
// Opens or creates a key; disposition (may be null) says which.
LONG RegCreateKeyEx(HKEY root, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options, REGSAM access,
                    void* security, HKEY* result, DWORD* disposition);
// Value `index` of the key: its name (name_len in: buffer size, out: length
// without the 0), type REG_SZ and data with its terminating 0 (data_len in:
// buffer size, out: bytes stored). ERROR_NO_MORE_ITEMS past the last value;
// ERROR_MORE_DATA when a buffer is too small. type, data and data_len may
// be null.
LONG RegEnumValue(HKEY key, DWORD index, LPSTR name, DWORD* name_len, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* data_len);
// Sets a string value (type REG_SZ; the data's first `size` bytes, up to a 0).
LONG RegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegCloseKey(HKEY key);

namespace orl {

// The path of the store.
std::string RegistryStorePath();

}  // namespace orl
