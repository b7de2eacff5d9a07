// The Macintosh standard glyph order and the 'post' table builder.
#include "truetype/tables/post_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fontfiles/byte_cursor.h"
#include "truetype/tables/glyph_tables.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Index 0..257 of the standard order, closed by an empty entry.
const char* const kMacNames[259] = {
    ".notdef", ".notdef", ".notdef", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
    "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen",
    "period", "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
    "colon", "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F",
    "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c",
    "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w",
    "x", "y", "z", "braceleft", "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla",
    "Eacute", "Ntilde", "Odieresis", "Udieresis", "aacute", "agrave", "acircumflex", "adieresis",
    "atilde", "aring", "ccedilla", "eacute", "egrave", "ecircumflex", "edieresis", "iacute", "igrave",
    "icircumflex", "idieresis", "ntilde", "oacute", "ograve", "ocircumflex", "odieresis", "otilde",
    "uacute", "ugrave", "ucircumflex", "udieresis", "dagger", "degree", "cent", "sterling", "section",
    "bullet", "paragraph", "germandbls", "registered", "copyright", "trademark", "acute", "dieresis",
    "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal", "greaterequal", "yen", "mu",
    "partialdiff", "summation", "product", "pi", "integral", "ordfeminine", "ordmasculine", "Omega",
    "ae", "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin", "approxequal",
    "Delta", "guillemotleft", "guillemotright", "ellipsis", ".notdef", "Agrave", "Atilde", "Otilde",
    "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft", "quoteright",
    "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
    "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase",
    "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute",
    "Icircumflex", "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute",
    "Ucircumflex", "Ugrave", "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring",
    "cedilla", "hungarumlaut", "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron",
    "zcaron", "brokenbar", "Eth", "eth", "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply",
    "onesuperior", "twosuperior", "threesuperior", "onehalf", "onequarter", "threequarters", "franc",
    "Gbreve", "gbreve", "Idot", "Scedilla", "scedilla", "Cacute", "cacute", "Ccaron", "ccaron",
    "dmacron",
    ""};

// Null and the empty string both count as no name.
bool present_name(const char* s) { return s != nullptr && s[0] != '\0'; }

}  // namespace

const char* mac_glyph_name(int index) { return index >= 0 && index <= 257 ? kMacNames[index] : nullptr; }

// The search stops before the closing empty entry, so "" gives -1, and a name listed several times
// gives its lowest index.
int mac_glyph_index(const char* name) {
  if (name == nullptr) return -1;
  for (int i = 0; i <= 257; ++i)
    if (std::strcmp(kMacNames[i], name) == 0) return i;
  return -1;
}

// The offset changes from 29 to 30 because code 127 has no glyph: 126 gives 97 and 128 gives 98.
// The cast drops the higher bits, so 65536 + 65 is read as 65 and gives 36, "A".
int mac_code_glyph_index(std::int32_t code) {
  const std::int16_t c = static_cast<std::int16_t>(code);
  if (c == 0 || c == 8 || c == 29) return 1;
  if (c == 13) return 2;
  if (c == 9) return 3;
  if (c >= 32 && c <= 126) return c - 29;
  if (c >= 128 && c <= 255) return c - 30;
  return -1;
}

// Starts with both flags set and clears them as rows disagree, stopping once none is left. Without
// a Macintosh code column the result is 0, but largest_glyind is filled in before that.
std::uint16_t check_mac_standard_order(const ChaTable& cha, int index_key, int glyind_col, int psname_col,
                                       int mac_col, std::int32_t& largest_glyind) {
  largest_glyind = 0;
  if (glyind_col >= 0) largest_glyind = std::max<std::int32_t>(ChaGetMaxValue(cha, glyind_col), 0);
  if (mac_col < 0) return 0;
  std::uint16_t flags = (kMacStandardOrder | kMacStandardNames);
  const std::int32_t rows = ChaGetNoOfEntries(cha);
  for (std::int32_t row = 0; row < rows && flags != 0; ++row) {
    // The number of values found: where it is 0 the cell counts as missing and the -1 stays.
    std::int16_t n = 0;
    std::int32_t g = -1;
    if (glyind_col >= 0) {
      std::int32_t v = -1;
      ChaLookup(cha, index_key, glyind_col, &row, &n, &v, 1);
      if (n > 0) g = v;
    }
    std::int32_t m = -1, s = -1;
    {
      std::int16_t v = -1;
      n = 0;
      ChaLookup(cha, index_key, mac_col, &row, &n, &v, 1);
      if (n > 0) m = v;
    }
    if (m != -1) s = mac_code_glyph_index(m);
    // Without a glyph index column the code itself supplies the index, so such rows cannot break
    // the order.
    if (glyind_col < 0 && m != -1) g = s;
    // 225 is the highest index a code can reach (255 - 30). Up to there the code must lead to the
    // row's own index: index 36 with code 65 fits, with code 66 it clears bit 0. A missing code is
    // accepted only for 0..3 and 172. Above 225 no code can fit, so having one clears the bit.
    if (g >= 0 && g <= 225) {
      if ((s == -1 && !(g <= 3 || g == 172)) || (s != -1 && g != s)) flags &= ~1u;
    } else if (g > 225 && s != -1) {
      flags &= ~1u;
    }
    const char* name = nullptr;
    if (psname_col >= 0) {
      char* v = nullptr;
      n = 0;
      ChaLookup(cha, index_key, psname_col, &row, &n, &v, 1);
      if (n > 0) name = v;
    }
    // Runs after the order check on purpose of the name check alone: a row with neither index
    // column nor code is placed by its name.
    if (glyind_col < 0 && g == -1 && present_name(name)) g = mac_glyph_index(name);
    const char* expected = g >= 0 ? mac_glyph_name(g) : (s >= 0 ? mac_glyph_name(s) : nullptr);
    // A missing name is a mismatch too, so without a name column any row with an index in 0..257
    // clears bit 1. Indices above 257 have no standard name and are not compared.
    if (g >= 0 && g <= 257) {
      const bool pn = present_name(name), pe = present_name(expected);
      if ((pn && pe && std::strcmp(name, expected) != 0) || pn != pe) flags &= ~2u;
    }
  }
  return flags;
}

// The records must be sorted by glyph index, and file->cache must be set, since the glyph count
// comes from it. On failure *data stays null and *length 0.
TtStatus encode_post_table(const SfntFile* file, const PostHeader& h, const GlyphStore* store, std::uint8_t** data,
                           std::uint32_t* length) {
  *data = nullptr;
  *length = 0;
  bool any = false;
  // One named record is enough for the long form; without any, the 32-byte header is the whole
  // table.
  for (int k = 0; k < store->record_count && !any; ++k) any = present_name(store->records[k].ps_name);
  ByteSink s;
  s.u32be(any ? h.version : 0x00030000u);
  s.u32be(static_cast<std::uint32_t>(h.italicAngle));
  s.u16be(static_cast<std::uint16_t>(h.underlinePosition));
  s.u16be(static_cast<std::uint16_t>(h.underlineThickness));
  s.u32be(h.isFixedPitch);
  for (int i = 0; i < 4; ++i) s.u32be(0);
  if (any) {
    const std::uint16_t num_glyphs = file->cache->numGlyphs;
    // Glyphs without a name keep index 0, which is ".notdef".
    std::vector<std::uint16_t> index(num_glyphs, 0);
    ByteSink names;
    std::uint32_t next = 1, written = 0;
    for (int k = 0; k < store->record_count; ++k) {
      const GlyphRecord& r = store->records[k];
      // next starts at 1, so glyph 0 keeps ".notdef" even if its record has a name. Of several
      // records with the same index the first counts, named or not.
      if (r.glyph_index < 0 || static_cast<std::uint32_t>(r.glyph_index) < next) continue;
      // Ending the loop here, not just skipping the record, relies on the ascending order.
      if (r.glyph_index >= num_glyphs) break;
      next = static_cast<std::uint32_t>(r.glyph_index) + 1;
      if (!present_name(r.ps_name)) continue;
      const std::size_t len = std::strlen(r.ps_name);
      // The length is stored in a single byte in front of the name.
      if (len > 255) {
        table_message("Glyph " + std::to_string(r.glyph_index) + ": the PostScript name is longer than 255 characters.");
        return kTtBadValue;
      }
      // Indices from 258 on point into the stored names, and standard names are stored like the
      // others. Glyph 1 "A", glyph 2 unnamed and glyph 3 "B" give 0, 258, 0, 259. The cast could
      // wrap for a very large font; the count check after the loop rejects that table.
      index[static_cast<std::size_t>(r.glyph_index)] = static_cast<std::uint16_t>(258 + written++);
      names.u8(static_cast<std::uint8_t>(len));
      names.append(r.ps_name, len);
    }
    // Equal names are all stored, so more than 65535 - 258 named glyphs
    // cannot be indexed.
    if (written > 65535u - 258u) return kTtBadValue;
    s.u16be(num_glyphs);
    for (std::uint16_t v : index) s.u16be(v);
    s.append(names.bytes().data(), names.size());
  }
  const std::uint32_t len = static_cast<std::uint32_t>(s.size());
  std::uint8_t* p = tt_malloc((len + 3) & ~3u);
  if (p == nullptr) return kTtNoMemory;
  std::memcpy(p, s.bytes().data(), len);
  *data = p;
  *length = len;
  return 0;
}

TtStatus make_post_table(const ZiFile& typeface, float scale, const GlyphStore* store, SfntFile* file) {
  if (store == nullptr || file == nullptr || file->cache == nullptr) return kTtBadValue;
  PostHeader h;
  const std::int32_t slant = typeface.fohd.value_a;
  // The sign turns because the table counts counter-clockwise as positive. Multiplying first keeps
  // the tenths: a slant of 125 gives -819200, which is -12.5 in 16.16.
  h.italicAngle = -(slant * 65536) / 10;
  const FontInfoTable& info = typeface.info;
  // With fewer than 22 items the header defaults stand: no underline values and not fixed pitch.
  if (info.count() >= 22) {
    std::string text;
    if (info_text(info, item::IsFixedPitch, text) && is_true_prefix(text)) h.isFixedPitch = 1;
    std::int32_t v = 0;
    // Scaled first and limited to 16 bits afterwards, so a large value ends at the limit.
    if (info_number(info, item::UnderlinePosition, v)) h.underlinePosition = clamp_i16(scaled_metric(v, scale));
    if (info_number(info, item::UnderlineThickness, v)) h.underlineThickness = clamp_i16(scaled_metric(v, scale));
  }
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  TtStatus st = encode_post_table(file, h, store, &data, &length);
  if (st != 0) return st;
  SfntTable t;
  t.tag = sfnt_tag("post");
  t.data = data;
  t.length = length;
  st = add_sfnt_table(file, t);
  // The buffer is released here only when the table could not be added; after success it is left
  // to the file.
  if (st != 0) tt_free(data);
  return st;
}

}  // namespace orl::truetype
