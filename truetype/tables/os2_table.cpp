// The OS/2 table builder.
#include "truetype/tables/os2_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontfiles/byte_cursor.h"
#include "import/sfnt/cmap_table.h"
#include "truetype/tables/code_tables.h"
#include "truetype/tables/table_common.h"

#ifndef ORL_TT_VENDOR_ID
// build_os2_table copies exactly four bytes of this tag, so a build that sets its own value must
// give four characters, filled up with blanks as here.
#define ORL_TT_VENDOR_ID "ORL "
#endif

namespace orl::truetype {

namespace {

// Turns the glyph records and the typeface's items into the bytes of the OS/2 table and adds them
// to the file. build_os2_table walks the records twice: first for the extremes that bound the
// Windows ascent and descent, then for the character range, the Unicode range bits and the average
// width. The results wait in local variables so that the typeface's items can replace them, and
// only then are they written in field order. The code pages of version 4 are read from the 'cmap'
// already in the file, so that table has to be added first.
struct Range {
  std::uint32_t first, last;
};
// Rows of the Unicode range table in bit order; unlisted bits never match.
constexpr Range kRanges[128] = {
    {0x0000, 0x007F}, {0x0080, 0x00FF}, {0x0100, 0x017F}, {0x0180, 0x01FF}, {0x0250, 0x02AF}, {0x02B0, 0x02FF},
    {0x0300, 0x036F}, {0x0370, 0x03CF}, {0x03D0, 0x03FF}, {0x0400, 0x04FF}, {0x0530, 0x058F}, {0x0590, 0x05FF},
    {0, 0},           {0x0600, 0x06FF}, {0, 0},           {0x0900, 0x097F}, {0x0980, 0x09FF}, {0x0A00, 0x0A7F},
    {0x0A80, 0x0AFF}, {0x0B00, 0x0B7F}, {0x0B80, 0x0BFF}, {0x0C00, 0x0C7F}, {0x0C80, 0x0CFF}, {0x0D00, 0x0D7F},
    {0x0E00, 0x0E7F}, {0x0E80, 0x0EFF}, {0, 0},           {0, 0},           {0, 0},           {0, 0},
    {0, 0},           {0x2000, 0x206F}, {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x20D0, 0x20FF}, {0x2100, 0x214F},
    {0x2150, 0x218F}, {0x2190, 0x21FF}, {0x2200, 0x22FF}, {0x2300, 0x23FF}, {0x2400, 0x243F}, {0x2440, 0x245F},
    {0x2460, 0x24FF}, {0x2500, 0x257F}, {0x2580, 0x259F}, {0x2580, 0x25FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF},
    {0x3000, 0x303F}, {0x3040, 0x309F}, {0x30A0, 0x30FF}, {0x3100, 0x312F}, {0x3130, 0x318F}, {0x3190, 0x31FF},
    {0x3200, 0x32FF}};

// Weights of the lower-case letters a..z for the average width; the blank weighs 166.
constexpr int kLetterWeight[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                   56, 56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2};
// With the 26 letter weights, which sum to 834, this makes 1000: a font with one record for each
// letter and the blank is divided by 1000.
constexpr int kSpaceWeight = 166;

// Compares three characters, so a longer string with the same start matches too; a null language
// matches no code.
bool lang_is(const char* language, const char* code) {
  return language != nullptr && std::strncmp(language, code, 3) == 0;
}

}  // namespace

const char* default_vendor_id() { return ORL_TT_VENDOR_ID; }

// The first row whose end reaches the code decides, so the ends must stay in ascending order.
// 0x0250 gives bit 4; 0x0200 also stops at row 4, which starts at 0x0250, and gives -1. A {0, 0}
// row could stop only code 0, which row 0 has already taken.
int unicode_range_bit(std::uint32_t code) {
  for (int bit = 0; bit < 128; ++bit) {
    if (kRanges[bit].last >= code) return kRanges[bit].first <= code ? bit : -1;
  }
  return -1;
}

TtStatus build_os2_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file,
                         const char* language, int option) {
  // The placeholder is needed because its box supplies the starting extremes below, so glyph 0 has
  // to be made before this table.
  if (store == nullptr || file == nullptr || store->placeholder == nullptr) return kTtBadValue;
  const int version = option == 0 ? 0 : 4;
  const bool ranges_and_pages = version != 0;
  const bool symbol = lang_is(language, "SYM");

  std::uint32_t ranges[4] = {0, 0, 0, 0};
  // Start values crossed over, so that the first code sets both and a store without codes is seen
  // by lo > hi.
  std::int32_t lo = 65535, hi = -1;
  std::uint32_t width_sum = 0;
  std::uint16_t weight_sum = 0;
  // Crossed on purpose: the minimum starts at the top of the placeholder's box and the maximum at
  // its bottom. If no record counts they stay crossed, and the ascent and descent are not taken
  // from them.
  std::int32_t y_min = store->placeholder->y_max, y_max = store->placeholder->y_min;
  auto own_font = [&](const GlyphRecord& r) { return r.font_number == 0 || r.font_number == store->font_number; };
  // The extremes of every glyph of the font: the Windows ascent and descent
  // never cut one off, whatever the VTM says.
  std::int32_t font_bottom = 0, font_top = 0;
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    // A record whose minimum exceeds its maximum has no usable box. The extremes start at 0, so
    // the baseline is included.
    if (!own_font(r) || r.y_min > r.y_max) continue;
    font_bottom = std::min<std::int32_t>(font_bottom, r.y_min);
    font_top = std::max<std::int32_t>(font_top, r.y_max);
  }
  for (int k = 0; k < store->record_count; ++k) {
    const GlyphRecord& r = store->records[k];
    if (r.unicode >= 0) {
      // The first and last character fields hold 16 bits, so codes beyond the Basic Multilingual
      // Plane count as 0xFFFF here; the range bit below is looked up with the full code.
      const std::int32_t u = std::min<std::int32_t>(r.unicode, 0xFFFF);
      lo = std::min(lo, u);
      hi = std::max(hi, u);
      if (ranges_and_pages) {
        const int bit = unicode_range_bit(static_cast<std::uint32_t>(r.unicode));
        if (bit >= 0) ranges[bit / 32] |= 1u << (bit % 32);
      }
      int ch = 0;
      // In a symbol font each record in 0xF000..0xF0FF is treated as a 'z'. All then weigh 2,
      // which makes the average a plain mean.
      if (symbol) {
        if (r.unicode < 0xF000 || r.unicode > 0xF0FF) continue;
        ch = 'z';
      } else {
        ch = r.unicode > 0xFFFF ? '*' : unicode_to_cp1252(static_cast<std::uint16_t>(r.unicode));
        // A '*' for a code above 255 is taken as having no Windows-1252 character, so the record
        // adds nothing to extremes or widths. A real asterisk, code 0x2A, passes.
        if (r.unicode > 255 && ch == '*') continue;
      }
      // Placed after the range and bit updates: records of other fonts still widen the character
      // range, but their boxes and widths stay out.
      if (!own_font(r)) continue;
      y_min = std::min<std::int32_t>(y_min, r.y_min);
      y_max = std::max<std::int32_t>(y_max, r.y_max);
      // Characters other than a..z and the blank keep weight 0: they move the extremes, not the
      // average.
      int w = 0;
      if (ch == ' ') w = kSpaceWeight;
      else if (ch >= 'a' && ch <= 'z') w = kLetterWeight[ch - 'a'];
      if (w != 0) {
        width_sum += static_cast<std::uint32_t>(r.advance_width) * static_cast<std::uint32_t>(w);
        weight_sum = static_cast<std::uint16_t>(weight_sum + w);
      }
    } else if (r.second_code >= 0) {
      const std::int32_t c = std::min<std::int32_t>(r.second_code, 0xFFFF);
      lo = std::min(lo, c);
      hi = std::max(hi, c);
      if (r.second_code >= 128 || !own_font(r)) continue;
      y_min = std::min<std::int32_t>(y_min, r.y_min);
      y_max = std::max<std::int32_t>(y_max, r.y_max);
      width_sum += r.advance_width;
      weight_sum = static_cast<std::uint16_t>(weight_sum + 1);
    }
  }

  // Whole-number division cuts the fraction. An 'a' 500 wide and a blank 250 wide give (500 * 64 +
  // 250 * 166) / 230 = 319.
  std::int32_t avg = weight_sum != 0 ? static_cast<std::int32_t>(width_sum / weight_sum) : 0;
  std::int32_t weight = 400, width = 5, fs_type = 8;
  std::int32_t sub_x = 0, sub_y = 0, sub_off = 0, sup_x = 0, sup_y = 0, sup_off = 0, strike = 0, strike_pos = 0;
  std::int32_t family = 0, selection = 0, first = 0, last = 0, typo_asc = 0, typo_desc = 0, typo_gap = 0;
  std::int32_t win_asc = 0, win_desc = 0;
  std::uint8_t panose[10] = {};
  char vendor[4];
  std::memcpy(vendor, default_vendor_id(), 4);
  // Needs two different codes; otherwise both stay 0, and the code page scan, which asks for last
  // != 0, is skipped.
  if (lo < hi) first = lo, last = hi;
  if (y_min < y_max) win_asc = y_max, win_desc = -y_min;

  std::uint32_t pages1 = 0, pages2 = 0;
  if (ranges_and_pages) {
    // These three languages name their code page directly; the scan of the character map is for
    // the rest.
    if (lang_is(language, "JPN")) pages1 |= 1u << 17;
    else if (lang_is(language, "CHS")) pages1 |= 1u << 18;
    else if (lang_is(language, "CHT")) pages1 |= 1u << 20;
    else if (last != 0) {
      SfntTable* t = nullptr;
      CmapTable* cmap = nullptr;
      if (find_sfnt_table(file, sfnt_tag("cmap"), &t) && parse_cmap_table(t->data, t->length, &cmap) == 0) {
        for (const CodePage& cp : code_page_tables()) {
          // A page counts only if each of its characters has a glyph; a single one missing drops
          // it. Zero entries stand for bytes without a character and are passed over.
          bool all = true;
          for (std::uint16_t u : cp.unicode)
            if (u != 0 && cmap4_glyph_index(cmap, u) == 0) {
              all = false;
              break;
            }
          if (!all) continue;
          if (cp.bit < 32) pages1 |= 1u << cp.bit;
          else pages2 |= 1u << (cp.bit - 32);
        }
      }
      free_cmap_table(&cmap);
    }
    // Bit 0 is set for version 4 whatever the language or the scan gave.
    pages1 |= 1u;
  }

  // VTM items override the computed values.
  const FontInfoTable& info = typeface.info;
  std::int32_t v = 0;
  // An absent item leaves the field as it was, so the computed value or default survives.
  auto scaled = [&](int keyword, std::int32_t& field) {
    if (info_number(info, keyword, v)) field = scaled_metric(v, scale);
  };
  scaled(item::XavgCharWidth, avg);
  if (info_number(info, item::PCWeight, v)) weight = v * 100;
  // A width class of 0 is ignored, which keeps the default of 5.
  if (info_number(info, item::WidthClass, v) && v != 0) width = v;
  if (info_number(info, item::FsType, v)) fs_type = v;
  scaled(item::SubscriptXSize, sub_x);
  scaled(item::SubScriptSize, sub_y);
  scaled(item::SubScript, sub_off);
  scaled(item::SuperscriptXSize, sup_x);
  scaled(item::SuperScriptSize, sup_y);
  scaled(item::SuperScript, sup_off);
  scaled(item::StrikeOutWidth, strike);
  scaled(item::StrikeOutOffset, strike_pos);
  // The class is packed in two halves: bits 16..23 become the high byte and bits 0..7 the low one,
  // so 0x00080002 gives 0x0802.
  if (info_number(info, item::FamilyClass, v))
    family = static_cast<std::int32_t>(((static_cast<std::uint32_t>(v) >> 16) & 0xFF) << 8 | (static_cast<std::uint32_t>(v) & 0xFF));
  std::string text;
  if (info_text(info, item::Panose, text)) {
    const char* p = text.c_str();
    for (int i = 0; i < 10; ++i) {
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      // Numbers must be parted by white space, since strtol stops at anything else. "2 11 6" fills
      // three digits and leaves the other seven 0.
      if (end == p && i > 0) break;
      panose[i] = static_cast<std::uint8_t>(n);
      if (end == p) break;
      p = end;
    }
  }
  // VendID counts even with an empty text.
  if (info.items.size() >= static_cast<std::size_t>(item::VendID) &&
      (info.items[item::VendID - 1].keyword == item::VendID || info.items[item::VendID - 1].data_length != 0)) {
    // The string may still hold the Panose text. Emptied first, an empty vendor item gives four
    // blanks; "AB" gives "AB" and two blanks.
    text.clear();
    info_text(info, item::VendID, text);
    for (int i = 0; i < 4; ++i) vendor[i] = i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : ' ';
  }
  // fsSelection: the source's bits as imported ("FsSelection"), of which
  // USE_TYPO_METRICS (7), WWS (8) and OBLIQUE (9) exist from version 4 on;
  // italic (0), bold (5) and regular (6) follow "MacStyle" where the record
  // has one, so that a style changed in the record is the font's.
  if (info_number(info, item::FsSelection, v)) selection = v & (version >= 4 ? 0x03FF : 0x007F);
  if (info_number(info, item::MacStyle, v)) {
    // MacStyle has bold in bit 0 and italic in bit 1, the reverse of the order here. Style 3 gives
    // 32 | 1 = 33, style 0 gives 64: regular is set only when neither of the others is.
    selection &= ~(1 | 32 | 64);
    if (v & 1) selection |= 32;
    if (v & 2) selection |= 1;
    if ((selection & (1 | 32)) == 0) selection |= 64;
  }
  if (info_number(info, item::FirstCharIndex, v)) first = v;
  scaled(item::TypoAscender, typo_asc);
  scaled(item::TypoDescender, typo_desc);
  scaled(item::TypoLineGap, typo_gap);
  scaled(item::WinAscent, win_asc);
  scaled(item::WinDescent, win_desc);
  // Must follow the overrides: an item can raise these values but not push them below the glyphs.
  // A scaled WinAscent of 900 with a glyph reaching 1010 gives 1010. The descent is positive
  // downwards, hence the sign change.
  win_asc = std::max(win_asc, font_top);
  win_desc = std::max(win_desc, -font_bottom);
  // Comes after the Panose item has been read, so a fourth digit of 2 or more given there is kept.
  if (info_text(info, item::IsFixedPitch, text) && is_true_prefix(text) && panose[3] <= 1) panose[3] = 9;

  ByteSink s;
  // u16 keeps the low 16 bits, while i16 limits to the signed range first, so an oversized metric
  // ends at the limit instead of changing sign.
  auto u16 = [&s](std::int32_t x) { s.u16be(static_cast<std::uint16_t>(x)); };
  auto i16 = [&s](std::int32_t x) { s.u16be(static_cast<std::uint16_t>(clamp_i16(x))); };
  u16(version);
  i16(avg);
  u16(weight);
  u16(width);
  u16(fs_type);
  i16(sub_x);
  i16(sub_y);
  // The horizontal offset of subscripts, and further down of superscripts, is written as 0; only
  // the vertical one has an item.
  i16(0);
  i16(sub_off);
  i16(sup_x);
  i16(sup_y);
  i16(0);
  i16(sup_off);
  i16(strike);
  i16(strike_pos);
  u16(family);
  s.append(panose, 10);
  for (std::uint32_t r : ranges) s.u32be(r);
  s.append(vendor, 4);
  u16(selection);
  u16(first);
  u16(last);
  i16(typo_asc);
  i16(typo_desc);
  i16(typo_gap);
  // These two fields are unsigned, so they are limited to 0..65535 rather than to the signed
  // range.
  u16(std::clamp(win_asc, 0, 65535));
  u16(std::clamp(win_desc, 0, 65535));
  if (version >= 4) {
    // Version 4: the code pages, then the x-height and cap height of the
    // record, the default glyph (.notdef), the break character (the blank)
    // and no context (the generator writes no layout tables).
    std::int32_t x_height = 0, cap_height = 0;
    scaled(item::XHeight, x_height);
    scaled(item::CapHeight, cap_height);
    s.u32be(pages1);
    s.u32be(pages2);
    i16(x_height);
    i16(cap_height);
    u16(0);
    u16(0x20);
    u16(0);
  }
  return add_table_bytes(file, sfnt_tag("OS/2"), s.bytes());
}

}  // namespace orl::truetype
