// Reading a Type 1 font file (PFB or PFA) into memory for the charstring
// interpreter, and the AFM header written beside every imported font.
//
//   std::vector<std::uint8_t> data; long length = 0;
//   if (load_type1_file(path, &data, &length) != 0) ...    // whole file, PFB unwrapped
//   data[length - 1] = 0;                                  // text searches stop here
//   Type1Font font;
//   int st = read_type1_dictionaries(data.data(), length, &font);
//   // font.charstrings[i].data .. + length: decrypted charstring bytes
//
// Everything happens in place in the one buffer: PFB segment headers are
// squeezed out, NUL bytes before "eexec" become blanks, a hexadecimal eexec
// section becomes binary, and the eexec section and every stored charstring
// are decrypted (both layers of the published Type 1 encryption: eexec key
// 55665, charstring key 4330, c1 52845, c2 22719, four leading bytes). The
// stored entries point into the buffer, which must outlive the Type1Font.
//
// The entry scan is line-oriented: a binary entry is "<length> RD ",
// "<length> -| " or "<length> VD " on a line that begins with "dup " or
// " dup " (Subrs) or with "/" (CharStrings). The Private dict's /lenIV
// (4 when absent) gives the leading bytes of each charstring; -1 means the
// charstrings are not encrypted; a value below -1 is refused. This library does not depend on the record-file
// layer.
//
// Status codes:
//   load_type1_file   0 ok; 1 cannot open; the non-zero code of a failed
//                     seek; 2 out of memory; 3 a 16384-byte block cannot be
//                     read; 4 the remainder cannot be read; 5 cannot close;
//                     6 the file is shorter than 20 bytes; else unwrap_pfb's 1
//   unwrap_pfb        0 not a PFB or unwrapped; 1 broken segment structure
//   eexec_hex_to_binary  0 or 5208 (bad hex digit, or no 512 zeros then "c")
//   read_type1_dictionaries  0, or one of the kT1* codes below
//   read_font_matrix  0, 2015 no /FontMatrix, 2016 no "[" within 20
//                     characters of the key, 2017 fewer than six numbers
//   write_type1_afm   0, or 1 when the file cannot be written
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Status codes of read_type1_dictionaries.
enum Type1ReadStatus : int {
  kT1NoLengthDigits = 2002,    // no digits in front of a binary token
  kT1SubrsCountUnreadable = 2004,
  kT1SubrsCountRange = 2005,   // 0 or above 4000
  kT1CharStringsCountUnreadable = 2006,
  kT1CharStringsCountRange = 2007,  // 0 or above 2000
  kT1EntryLength = 2008,       // declared length below 4 or past the section's end
  kT1LenIV = 2009,             // /lenIV below -1
  kT1NoMatrix = 2015,
  kT1MatrixBracket = 2016,
  kT1MatrixNumbers = 2017,
  kT1CutShort = 2018,          // an encrypted part ends before "closefile"
  kT1NoMemorySubrs = 3001,
  kT1NoMemoryCharStrings = 3002,
  kT1BadHex = 5208,
};

// One point of an interpreted or converted outline (PointKind code 12..15).
struct ImportPoint {
  std::int16_t x;
  std::int16_t y;
  std::int16_t code;
};

struct Type1Subr {
  std::uint8_t* data;   // first byte after the lenIV bytes
  std::int32_t number;  // the number after "dup " (-1 when unreadable)
  std::int32_t length;  // declared length minus 4
};

struct Type1CharString {
  std::uint8_t* data;       // first byte after the lenIV bytes
  char name[32];            // glyph name, NUL-terminated (cut at 31)
  std::int32_t length;      // declared length minus 4
  std::int16_t flag;        // always 1
  std::int16_t std_code;    // StandardEncoding code of the name, or -1
};

struct Type1Font {
  std::vector<Type1Subr> subrs;               // stored Subrs, in file order
  std::vector<Type1CharString> charstrings;   // stored CharStrings, in file order
  ImportPoint* points = nullptr;              // glyph point buffer (the driver's)
  int point_capacity = 0;
  std::int16_t point_count = 0;               // of the last interpreted glyph
  std::int16_t contour_count = 0;
  std::int16_t entry_count = 0;               // number of stored CharStrings
  // Texts for the listing: names cut to 31 characters (after a successful
  // read), or what a failing read stopped at.
  std::vector<std::string> warnings;
  std::string failure;
};

int load_type1_file(const char* path, std::vector<std::uint8_t>* data, long* length);
int unwrap_pfb(std::uint8_t* data, long length);
int eexec_hex_to_binary(std::uint8_t* start, long length, long* new_length);
int read_type1_dictionaries(std::uint8_t* data, long length, Type1Font* font);
int standard_encoding_code(const char* name);

// Position of the first occurrence of `key` in data[0, length) that lies
// before the first NUL byte; returns the key's length (pos = its first
// character) or 0 (pos = 0).
int find_key(const std::uint8_t* data, long length, const char* key, long* pos);

int read_font_matrix(const std::uint8_t* data, long length, double* a, double* b, double* c, double* d,
                     double* e, double* f);

// The value of a "/Key value def" definition, from the text just after the
// key: up to the first "def" (or "readonly def"), blanks trimmed, one
// leading and one trailing "(", ")" or "/" dropped, at most size - 1
// characters. Returns the number of characters stored. No "def" before the
// end of the text gives the empty text.
int key_value_text(const char* text, long text_length, char* buffer, int size);
// The value read as a decimal integer ("%d"); 0 when it is not a number.
int key_value_int(const char* text, long text_length, char* buffer, int size);

// Writes "StartFontMetrics", the names, Slant (/ItalicAngle as it stands),
// Bodysize, the underline values scaled to the body size, UniqueID and
// "EndFontMetrics". A null or empty path writes nothing. The file is
// replaced only when it is written whole.
int write_type1_afm(const char* afm_path, const std::uint8_t* data, long length, int body_size);
