// Locating the 'CFF ' table of an OpenType file.
//
// find_cff_table reads the SFNT table directory of the file at `path`: the
// big-endian 16-bit table count at byte 4, then one 16-byte entry per table
// from byte 12 (tag, checksum, offset, length, all big-endian). It looks for
// the tag "CFF " with its trailing blank ("CFF2" and the like do not match).
//
// Result: 0 when the entry is found (offset and length then hold the
// entry's offset and length); 3 when the file cannot be opened; 4 when it
// cannot be read as far as the entry (a short or damaged file) or its
// directory has no such entry. Both outputs are 0 unless the entry is found.
// The file is closed in every case. The offset and length are the
// directory's numbers; they are not checked against the file's size.
#pragma once

#include <cstdint>

int find_cff_table(const char* path, std::int32_t* offset, std::int32_t* length);
