// Character classes shared by the text readers.
#pragma once

// The 0x80 bit of a character: nonzero for a byte 128 to 255 held in a
// char. Readers never take such a byte for white space.
inline int is_non_ascii(int c) { return c & 0x80; }
