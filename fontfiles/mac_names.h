// Macintosh font file names: the printer font file name by the 5-3-3 rule,
// the cleaned PostScript name and the family part of a PostScript name.
//
//   char psf[64];
//   mac_printer_font_name(psf, sizeof psf, "Corvina-BoldItalic");  // "CorviBolIta"
//   std::string ps = mac_ps_name("2nd (Bold)");                    // "F2ndBold"
//
// Every routine builds its result into an output buffer of the given size
// (always terminated, cut to fit) or returns a std::string; the string forms
// are the same rules. Names are byte texts; a byte of 128 or more is a
// character like any other (only 0xAC and 0xA1 are forbidden).
//
// Forbidden characters (one set for all routines): the blank,
// . ( ) % [ ] { } < > / ; , : ' ~ ^ \ ` " and the bytes 0xAC and 0xA1.
//
// Words of a PostScript name: a word starts at the first character and at
// every capital A..Z or '-' after it and runs up to the next such character;
// a word that starts with '-' is the hyphen and the lower-case text after it.
//
// The mode word (0 at start) and the preset printer file name (none at start)
// are process-wide; mode 1 switches the builders to the preset name and to
// the suffix conventions of a second naming scheme. Nothing in the program
// sets either, so every caller gets mode 0; tests reach mode 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The 5-3-3 name: an "ITC-" prefix is skipped, the first word adds at most
// its first 5 characters, every further word at most 3, a word that begins
// with '-' adds nothing. An empty name gives "".
std::string mac_printer_font_name(std::string_view ps_name);
void mac_printer_font_name(char* out, std::size_t out_size, const char* ps_name);

// The cleaned PostScript name: a lower-case first letter becomes its
// capital, a capital stays, any other first character is kept after an
// inserted "F" (so the name begins with a capital); every forbidden
// character is left out (a forbidden first character too). "" gives "".
std::string mac_ps_name(std::string_view text);
void mac_ps_name(const char* text, char* out, std::size_t out_size);

// The family part of a PostScript name. Mode 0: `mac_ps_name` of the name,
// cut before the first capital or hyphen that follows the leading run of
// capitals and hyphens. Mode 1: `mac_ps_name` of the alternative name when
// one is given (else of the name), cut at its first '-', otherwise (names of
// at least four characters) cut before a final "Ou1", "In1", "Re1", "Sh1" or
// "Ro1". Returns the position of the cut, or -1 when the whole name is the
// family part. `alt_name` may be null and is read only in mode 1.
int mac_family_part(std::string_view ps_name, const char* alt_name, std::string& out);
int mac_family_part(const char* ps_name, const char* alt_name, char* out, std::size_t out_size);

// The mode word and the preset printer file name (null: none).
std::int16_t mac_names_mode();
void set_mac_names_mode(std::int16_t mode);
void set_mac_preset_printer_name(const char* name);

// ---- Builders and checks that nothing else in the program calls. ----
// Checks return 1 for valid, 0 otherwise. A null or empty family counts as
// "no family given".

// 1 when the text is not empty and holds no forbidden character.
int mac_valid_characters(std::string_view text);
// The 5-3-3 name (mode 1: the preset name when it is not empty), followed
// by ".psf" only when no family name is given.
std::string mac_psf_file_name(std::string_view ps_name, const char* family);
// The 5-3-3 name (mode 1: the preset name when not empty) and ".afm".
std::string mac_afm_file_name(std::string_view ps_name);
// `mac_ps_name` of the family (mode 1: of the PostScript name when one is
// given), its 5-3-3 name (mode 1: the preset name when not empty), ".scr".
std::string mac_screen_file_name(std::string_view family, const char* ps_name);
// Valid when not empty, holding no ':' and, in mode 0, its screen file
// name is shorter than 32 characters (mode 1: no length limit).
int mac_family_name_valid(std::string_view family);
// Valid when the name is not empty and passes the characters check, its
// printer and AFM file names have at most 31 characters (mode 1: its screen
// file name too), it is not exactly "ITC-", and when a family is given the
// family passes its check, the family's family part is not empty and the
// name begins with it.
int mac_ps_name_valid(std::string_view name, const char* family);
// The text up to its first forbidden character ("F" when that is empty),
// shortened from the end while it fails the family name check and has at
// least two characters.
std::string mac_short_family_name(std::string_view text);
// Mode 0: `mac_ps_name` of the name and the words of the set style bits
// (1 "Bold", 2 "Italic", 4 "Underline", 8 "Outline", 0x10 "Shadow",
// 0x20 "Condens", 0x40 "Extend"; "Normal" when none is set), each only while
// the total stays below 255 characters. Mode 1: the family part of the name.
// Then shortened from the end while it fails the PostScript name check
// (no family) and has at least two characters.
std::string mac_style_name(std::string_view name, int style_bits);
// The name up to its first '.' followed by ".T1", ".AFM" or ".SC" and the
// decimal number.
std::string mac_t1_name(std::string_view name, int number);
std::string mac_afm_name(std::string_view name, int number);
std::string mac_sc_name(std::string_view name, int number);
// The name followed by a blank and the bytes 0x8A 0xDB 0x8A 0xBF.
std::string mac_suffixed_name(std::string_view name);
