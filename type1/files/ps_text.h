// Texts of a Type 1 font and its metrics files: PostScript string escapes,
// name checks and the defaults of absent VTM texts.
//
//   T1Names n = t1_resolve_names(vtm_font_name, vtm_full_name, ..., "out/Font.t1");
//   out << "/FontName /" << n.font_name << " def\n";
#pragma once

#include <string>
#include <string_view>

// The text with '(', ')' and '\' escaped by a backslash, and line ends
// written as \r and \n, so that it stays one PostScript string on one line.
std::string ps_escape(std::string_view text);

// The text on one line: CR and LF become blanks (for comment lines).
std::string ps_one_line(std::string_view text);

// True for a usable PostScript name: 1 to 127 printable ASCII characters,
// none of them white space or a delimiter ( ) < > [ ] { } / %.
bool ps_valid_name(std::string_view name);

// A PostScript name made from a file path: the file's name without folder
// and extension, characters a name cannot hold left out, cut to 127;
// "Untitled" when nothing is left.
std::string ps_name_from_path(std::string_view path);

// The five name texts of a font with their defaults: FontName is the VTM
// text when it is a valid name, else that text, the FullName or the
// FamilyName (the first that leaves something) without the characters a
// name cannot hold, and only without any of them made from the output
// path; FullName
// and FamilyName default to FontName, Weight to "Regular", IsFixedPitch to
// "false" (any text other than "true" reads as "false"). A null pointer is
// an absent text.
struct T1Names {
  std::string font_name, full_name, family_name, weight, is_fixed_pitch;
};
T1Names t1_resolve_names(const char* font_name, const char* full_name, const char* family_name,
                         const char* weight, const char* is_fixed_pitch, std::string_view output_path);
