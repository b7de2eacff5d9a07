// The features-only compilation of a TrueType font's OpenType layout
// tables. The compiler takes only Type 1 and CID fonts, so the run gives it
// a stand-in: a Type 1 font with one empty glyph per GID of the loaded
// name-to-GID table (name2gid.h), named as the table names them, and a
// glyph order file that keeps them at those GIDs. The GSUB and GPOS tables
// it builds are then written alone into "features.otf".
//
//   name2gid_load("work/font.n2g", &log);
//   hotcb_convert_features(*ctx, "work/features.txt");   // HotFatal on failure
//   // work/features.otf: "OTTO", GPOS and/or GSUB, nothing else
//
// The stand-in lives in a private temporary folder, removed after the run.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "truetype/otf/hot_callbacks.h"

namespace orl::truetype {

// The glyph names of the stand-in font, index = GID: ".notdef" at 0, then
// the table's name of each GID up to the highest; a GID without a name, a
// name already given to a lower GID and a name that cannot be a glyph name
// of the compiler (see hot_usable_glyph_name) get "n2g_gid<GID>".
std::vector<std::string> hot_standin_glyph_names();
// Letters, digits and . _ * + - : ^ | ~, at most 63 characters, not
// beginning with a digit or "-".
bool hot_usable_glyph_name(const std::string& name);

// A Type 1 font (PFA, hexadecimal eexec section) with the given glyph
// names in CharStrings order, each "0 500 hsbw endchar".
std::string hot_standin_pfa(const std::vector<std::string>& glyph_names, const std::string& font_name);

// The binary-search fields of a table directory of n 16-byte entries:
// searchRange 16 p (p the largest power of two not above n, 1 for n < 2),
// entrySelector log2 p, rangeShift 16 n - searchRange (as 16 bits).
struct SfntSearchFields {
  std::uint16_t search_range = 0, entry_selector = 0, range_shift = 0;
};
SfntSearchFields hot_features_directory(std::uint16_t table_count);

// An sfnt file of version "OTTO" holding just the given tables (sorted by
// tag), each with its checksum, on 4-byte boundaries.
struct RawTable {
  std::uint32_t tag = 0;
  std::span<const std::uint8_t> data;
};
std::string hot_raw_sfnt(std::vector<RawTable> tables);

// The run: "." to the log; the stand-in font, its glyph order file and a
// FontMenuNameDB for it in a private folder; then
//   makeotfexe -f <stand-in> -o <temporary> [-ff F] -mf <db> -ga -gf <order> -shw
// with the compiler's lines in the log (but for its notes on the stand-in's
// Unicode cmap, which is thrown away); then GSUB and GPOS of its output
// into hotcb_otf_name("features") (output directory + "features.otf"),
// replaced only when written whole. The compiler failing (a glyph of the
// feature file not in the table, a syntax error, a missing include) or
// leaving no output is fatal.
// `font_name` names the stand-in in the compiler's messages (its letters,
// digits, "-" and "_"; "Features" when none are left).
void hotcb_convert_features(HotCallbackContext& ctx, const char* feature_file, const std::string& font_name = "");

}  // namespace orl::truetype
