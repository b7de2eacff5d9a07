// The CFF data of an OpenType font as the font kit's tx tool reports it.
//
//   orl::cff::TxFont font;
//   std::string why;
//   int st = orl::cff::read_tx_font(path, font, fatal_lines, why);
//   // 0: font.info and font.glyphs[gid] hold everything the import reads
//
// Runs of tx, each with its own pipes:
//   tx -dump -0 F         font information (top dict, FontDict[0]), first
//   tx -dump -6 -n -d F   every glyph's width and path: absolute
//                         coordinates, postfix operators, hints dropped,
//                         flex as two curves, seac flattened
// The path dump is split into glyph ranges of about 500 glyphs (-g a-b), as
// many as the imports use threads at most, that run side by side. The left
// edge of a glyph's bounding box is measured on its path (the curves'
// extremes), as tx -mtx -1 gives it but for an extreme a hair below a whole
// unit, which tx takes up to that unit; parse_tx_metrics reads that dump.
// The parsers are strict: a line of any other form fails the read with the
// line named, so that a changed tx output format fails loudly instead of
// importing wrong outlines.
//
// Strings (FontName, version, Notice, Copyright, FamilyName, FullName and
// the glyph names) are kept in `info.strings`; a string identifier is an
// index into it, -1 when the font has no such string. Quoted values may
// span lines (tx prints a line break inside a string as it is); they are
// read up to a quote that ends a line and cut to 1023 characters. Keys tx
// leaves out take their defaults: isFixedPitch false, ItalicAngle 0,
// UnderlinePosition -100, UnderlineThickness 50, units per em 1000.
// Coordinates are 16.16 fixed-point numbers (the decimal value rounded to
// 1/65536); widths are rounded half away from zero and the left edge of the
// bounding box is rounded down.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orl::cff {

constexpr std::size_t kMaxStringLength = 1023;

struct TxFontInfo {
  std::vector<std::string> strings;
  int font_name = -1;  // FontName (cid.CIDFontName in a CID-keyed font)
  int version = -1, notice = -1, copyright = -1, family_name = -1, full_name = -1;
  int units_per_em = 1000;
  bool is_fixed_pitch = false;
  std::int32_t italic_angle = 0;  // degrees, 16.16
  double underline_position = -100, underline_thickness = 50;
  bool cid_keyed = false;
  int n_glyphs = -1;  // -1 when tx did not say
};

struct TxPathOp {
  char op;              // 'm' move, 'l' line, 'c' curve, 'e' endchar
  std::int32_t v[6]{};  // 16.16 coordinates: 2 for m and l, 6 for c
};

struct TxGlyph {
  bool has_path = false, has_metrics = false;
  int id = -1;   // name-keyed: string identifier of the name; CID-keyed: the CID
  int width = 0;  // the dump's width, rounded
  int left = 0;   // floor of the bounding box's left edge
  std::vector<TxPathOp> ops;
};

struct TxFont {
  TxFontInfo info;
  std::vector<TxGlyph> glyphs;  // by glyph index, info.n_glyphs entries
};

// Parsers of each run's standard output. They return "" on success, else
// the reason with the line number and text. parse_tx_info fills `info` (its
// strings first); the other two need `font.info` (glyph count and CID flag)
// and fill font.glyphs, which they size to the glyph count.
std::string parse_tx_info(std::string_view text, TxFontInfo& info);
std::string parse_tx_paths(std::string_view text, TxFont& font);
std::string parse_tx_metrics(std::string_view text, TxFont& font);

// Status of read_tx_font, as the import numbers them.
enum TxReadStatus {
  kTxOk = 0,
  kTxNotStarted = 5,  // tx missing or not executable (`why` says)
  kTxNoInfo = 6,      // the dump has no glyph count or no FontName
  kTxFatal = 1000,    // tx failed (exit code, signal, time limit) or its output cannot be parsed
};

// Runs tx on `path` (the information, then the path ranges) and parses
// the results. On kTxFatal,
// `fatal_lines` holds tx's own error lines (its "tx: --- <file>" headers
// left out, the "tx: " prefix removed) and `why` our reason. tx's stderr of
// a successful run holds only notes about the font ("(cfr) /BlueValues
// missing") and is dropped.
int read_tx_font(const std::string& path, TxFont& font, std::vector<std::string>& fatal_lines, std::string& why);

// Time limit of one tx run in milliseconds (60000 at start; 0: none).
void set_tx_time_limit(int ms);
int tx_time_limit();

}  // namespace orl::cff
