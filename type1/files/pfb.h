// PFB files from a Type 1 font program image, and whole-file loading.
//
//   std::vector<unsigned char> image;
//   if (load_file("Font.t1", image) == 0) status = write_pfb("Font.pfb", image.data(), image.size());
//
// PFB segments: {0x80, type (1 text, 2 binary), length u32 little-endian}
// and the data; the file ends with 0x80 0x03.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole file. 0; 1 cannot open (">>> ERROR: Cannot open %s\n"),
// 2 cannot stat, 3 no memory, 9 short read (buffer left empty); the
// messages go to the standard error output.
int load_file(const std::string& path, std::vector<unsigned char>& data);

// Where the three segments of a font program image lie: trailing zero bytes
// dropped; the text part up to `text_end` when it is given (the writer of
// the image knows where its clear text ends: the 6 bytes before it must be
// "eexec" and a white-space character), else up to 6 bytes past the first
// "eexec" (the word and the carriage return after it); the trailer from
// the start of the last run of 512 '0' characters (white space allowed
// between them, counted backwards from the end). 0, or 2 when there is no
// "eexec" or `text_end` does not follow one (text_end 0), or no run of 512
// zeros (text_end set).
struct PfbSegments {
  std::size_t text_end = 0;   // end of segment 1
  std::size_t zeros = 0;      // start of segment 3
  std::size_t end = 0;        // image length without trailing zero bytes
};
int pfb_scan(const unsigned char* image, std::size_t length, PfbSegments& s, std::size_t text_end = 0);

// Writes the PFB through the safe writer, the first segment ending at
// `text_end` when given (as pfb_scan), and lets it replace the target only
// when check_pfb passes. 0; 1 cannot create or write; 2 as pfb_scan; 3
// FreeType cannot open the PFB or load a glyph of it (the reason goes to
// the standard error output). On any failure no PFB is left behind: an
// older file stays as it was.
int write_pfb(const std::string& path, const unsigned char* image, std::size_t length, std::size_t text_end = 0);

// Whether FreeType opens the PFB as a Type 1 font and loads every glyph of
// it unscaled. 0, or 1 with the reason in `why` (optional).
int check_pfb(const std::string& path, std::string* why = nullptr);
