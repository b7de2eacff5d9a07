// Helpers shared by the table builders of a generated TrueType font: the
// hand-over of a serialised table to the SFNT container, the font
// information items of the source typeface, rounding, and the builders'
// message channel.
//
//   orl::ByteSink s;
//   s.u32be(0x00010000); ...
//   TtStatus st = add_table_bytes(file, sfnt_tag("gasp"), s.bytes());
//
// Every table is big-endian; add_table_bytes copies it into a zero-padded
// buffer of its length rounded up to 4 (tt_malloc) and records the
// unrounded length. On failure the container is unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"

namespace orl::truetype {

// 0, 7002 (no memory), 7006 (longer than 32 bits), or add_sfnt_table's 7001.
TtStatus add_table_bytes(SfntFile* f, std::uint32_t tag, const std::vector<std::uint8_t>& bytes);

// Rounds halves away from zero: x >= 0 truncate(x + 0.5), else truncate(x - 0.5).
// Values beyond the 32-bit range saturate.
std::int32_t nearest(double x);
// A VTM number scaled into the target units: value * scale in single
// precision, then nearest().
std::int32_t scaled_metric(std::int32_t value, float scale);
// The 16-bit field a value is stored in: clamped to -32768..32767.
std::int16_t clamp_i16(std::int32_t v);

// Font information item of keyword number k (item k - 1), null when the
// table does not hold it with a value (length 0).
const FontInfoItem* info_item(const FontInfoTable& t, int keyword);
// The number of a present item: a number item's value as a signed 32-bit
// number; for a text item the decimal number its text begins with (false
// when it holds none).
bool info_number(const FontInfoTable& t, int keyword, std::int32_t& out);
// The text of a present text or list item (false when absent).
bool info_text(const FontInfoTable& t, int keyword, std::string& out);

// True when `text` is a non-empty beginning of "true" (compared over the
// text's own length), the rule of the IsFixedPitch item.
bool is_true_prefix(std::string_view text);

// Builders' messages: written to the standard error output and to the
// message sink of the running job (set_table_message_sink), each also kept
// in a list that tests read and clear.
void table_message(const std::string& text);
// The job's listing for the builders' messages (null: none); returns the
// sink it replaces, so that a job can put it back.
using TableMessageSink = void (*)(int level, const char* text);
TableMessageSink set_table_message_sink(TableMessageSink sink);
const std::vector<std::string>& table_messages();
void clear_table_messages();

// Keyword numbers of the VTM items the builders read.
namespace item {
constexpr int IsFixedPitch = 22, UnderlinePosition = 24, UnderlineThickness = 25, Copyright = 18, FontName = 20,
              FullName = 21, XHeight = 31, CapHeight = 30,
              Version = 26, MacStyle = 67, PCWeight = 129, SuperScript = 131, SubScript = 132,
              SuperScriptSize = 133, SubScriptSize = 134, StrikeOutOffset = 141, StrikeOutWidth = 142,
              WidthClass = 256, FamilyClass = 257, Panose = 258, VendID = 259, TypoLineGap = 260,
              TypoAscender = 261, TypoDescender = 262, SubscriptXSize = 263, SuperscriptXSize = 264,
              AscenderHHEA = 265, DescenderHHEA = 266, LineGapHHEA = 267, TrueTypeID = 268,
              FontFamilyName = 269, SubfamilyName = 270, JPNCopyright = 271, JPNTrueTypeID = 272,
              JPNFontFamilyName = 273, JPNSubfamilyName = 274, JPNVersion = 275, JPNFontName = 276,
              FsType = 277, WinAscent = 278, WinDescent = 279, XavgCharWidth = 280, FirstCharIndex = 281,
              GaspRange = 282, LowestRecPpem = 283, TTName = 285, FsSelection = 286,
              NotdefWidth = 287;
}

}  // namespace orl::truetype
