/*
 * Writes the source texts of an editable font and the index tables that locate them. Each builder
 * collects one entry per glyph index up to numGlyphs, adds five special entries, and passes
 * entries and text to add_pair, which serialises the index and stores both tables. The control
 * value text is generated from a fixed template filled with the measured heights and stems, while
 * glyph texts and classes come from the records that each_glyph walks. The glyph count is read
 * from the container's cache, so it has to be set before a builder runs. Running out of memory is
 * turned into a status code and does not leave the builders as an exception.
 */
#include "truetype/tables/driver/tsi_tables.h"

#include <cstdio>
#include <new>

#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// The order in which the special entries follow the glyphs; build_tsi0_tsi1_tables writes the same
// order by hand.
constexpr std::uint16_t kSpecial[] = {0xFFFE, 0xFFFA, 0xFFFD, 0xFFFB, 0xFFFC};

struct Row {
  const char* attribute;  // null: none
  const char* comment;
};

// A section comment and the CVT number it stands in front of.
struct Heading {
  int before;
  const char* name;
};

// Must stay ascending, since control_value_source moves through it with a single cursor. The
// numbers follow the rows of stem_rows: 65 + 3 control rows = 68, + 13 = 81, + 13 + 3 dot rows =
// 97, + 13 = 110, + 13 = 123.
const Heading kHeadings[] = {{68, "UPPERCASE"},         {81, "LOWERCASE"},       {97, "FIGURE"},
                             {110, "OTHER"},            {123, "OTHER_PUNCUATION"}, {135, "OTHER_SUPERIORS"},
                             {141, "OTHER_MATH"},       {147, "OTHER_DIACRITICS"}};

// Column i here describes column i of kAttributes, so the two have to be changed together.
const char* const kClassComments[13] = {"X, STRAIGHT", "X, STRAIGHT_ALTERNATE", "X, ROUND", "X, ROUND_ALTERNATE",
                                        "Y, STRAIGHT", "Y, STRAIGHT_ALTERNATE", "Y, ROUND", "Y, ROUND_ALTERNATE",
                                        "DIAG, DIAGONAL", "DIAG, DIAGONAL_ALTERNATE", "X, SERIF_SHORT",
                                        "X, SERIF_LONG", "Y, SERIF_HEIGHT"};

// Rows are in the order of kClassNames. The first three rows differ by 0x800 per column, but the
// last one departs from that in its last five columns: 0x2281 stands below 0x1ac1, where the step
// would give 0x22c1. It can therefore not be computed from the others.
const char* const kAttributes[4][13] = {
    {"0xa41", "0xa41", "0xa42", "0xa42", "0xa81", "0xa81", "0xa82", "0xa82", "0xac1", "0xac1", "0xc49", "0xc49",
     "0xa88"},
    {"0x1241", "0x1241", "0x1242", "0x1242", "0x1281", "0x1281", "0x1282", "0x1282", "0x12c1", "0x12c1", "0x1449",
     "0x1449", "0x1288"},
    {"0x1a41", "0x1a41", "0x1a42", "0x1a42", "0x1a81", "0x1a81", "0x1a82", "0x1a82", "0x1ac1", "0x1ac1", "0x1c49",
     "0x1c49", "0x1a88"},
    {"0x2241", "0x2241", "0x2242", "0x2242", "0x2281", "0x2281", "0x2282", "0x2282", "0x2281", "0x2281", "0x2243",
     "0x2243", "0x2283"}};
const char* const kClassNames[4] = {"UC", "LC", "FIG", "OTHER"};

// CVT 65..156 (the stem slots), attribute and comment per slot.
std::vector<std::pair<const char*, std::string>> stem_rows() {
  // The position of a row is its CVT number less 65. The blocks add up to 3 + 13 + 13 + 3 + 13 +
  // 13 + 34 = 92 rows; one more or less would shift the numbers after it and break the match with
  // kHeadings, the "First Available" line and the loop over further stems.
  std::vector<std::pair<const char*, std::string>> rows;
  rows.push_back({nullptr, "FONT'S INHERITANCE_CONTROL CVT, thinnest to keep at one pixel"});
  rows.push_back({nullptr, "'X' INHERITANCE_CONTROL CVT"});
  rows.push_back({nullptr, " 'Y' INHERITANCE_CONTROL CVT"});
  auto block = [&](int c) {
    for (int i = 0; i < 13; ++i) rows.push_back({kAttributes[c][i], std::string(kClassNames[c]) + ", " + kClassComments[i]});
  };
  block(0);
  block(1);
  rows.push_back({"0x1243", "LC, X, I,J DOT_DISTANCE"});
  rows.push_back({"0x1283", "LC, Y, I,J DOT_DISTANCE"});
  rows.push_back({"0x1483", "LC, Y, I,J DOT_WHITE_SPACE"});
  block(2);
  block(3);
  // The byte 0x9F is written to the text as it stands, so the result is a byte string and not
  // valid UTF-8. The capital X in the last attribute is part of the expected text as well.
  const Row rest[] = {
      {"0x2243", "PERIOD_COLON, X, DISTANCE"}, {"0x2243", "PARENS, X, DISTANCE"},
      {"0x2243", "BRACKETS, X, DISTANCE"},     {"0x2243", "BRACES, X, DISTANCE"},
      {"0x2283", "PERIOD_COLON, Y, DISTANCE"}, {"0x2283", "PARENS, Y, DISTANCE"},
      {"0x2283", "BRACKETS, Y, DISTANCE"},     {"0x2283", "BRACES, Y, DISTANCE"},
      {"0x2283", "EN/EM DASH, Y, DISTANCE"},   {"0x2243", "DAGGER, X, STRAIGHT_STEM"},
      {"0x2243", "DAGGER, X, ARM_LENGTH"},     {"0x2283", "DAGGER, Y, BAR_DISTANCE"},
      {"0x2241", "SUPERIOR, X, STRAIGHT"},     {"0x2242", "SUPERIOR, X, ROUND"},
      {"0x2281", "SUPERIOR, Y, STRAIGHT"},     {"0x2282", "SUPERIOR, Y, ROUND"},
      {"0x2043", "PERCENT, X, COUNTER"},       {"0x2083", "PERCENT, Y, COUNTER"},
      {"0x2243", "PLUS, X, STRAIGHT-STEM"},    {"0x2243", "PLUS, X, ARM_LENGTH"},
      {nullptr, "PLUS_BASELINE, X,"},          {"0x2283", "PLUS, Y, ARM_LENGTH"},
      {"0x2243", "MINUS, X , LENGTH"},         {"0x2283", "PLUS, Y, STRAIGHT_STEM"},
      {nullptr, "ACCENT BASELINE, Y"},         {"0x2243", "ACCENT, X, STRAIGHT"},
      {"0x2242", "ACCENT, X, ROUND"},          {"0x2281", "ACCENT, Y, STRAIGHT"},
      {"0x2282", "ACCENT, Y, ROUND"},          {"0x2283", "ACUTE_GRAVE, Y, DISTANCE"},
      {"0x2243", "DIERESIS, X, ROUND"},        {"0x2303", "BOLL\x9F, X, DISTANCE"},
      {"0x2283", "BOLL\x9F, Y, DISTANCE"},     {"0X2083", "BOLL\x9F_COUNTER, Y,"},
  };
  for (const Row& r : rest) rows.push_back({r.attribute, r.comment});
  return rows;
}

void line(std::string& s, const std::string& text) {
  s += text;
  s += '\r';
}

// Formats exactly two integers. The longest format used here yields at most 50 characters, within
// the buffer of 64; longer comments are appended by the callers, since snprintf would cut them.
std::string fmt(const char* format, int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// Slots past the end of a list read as 0, so a font with few heights or stems still gets the
// complete template. Both the count and the vector's size are checked, because the count is kept
// separately from the vector.
int value_at(const ZiValuePairs& l, int i) {
  return i < l.count && i < static_cast<int>(l.first.size()) ? l.first[static_cast<std::size_t>(i)] : 0;
}

void put_entry(std::vector<std::uint8_t>& out, const TsiEntry& e) {
  // A length of 40000 is written as 0x8000. The offset of the following entry still shows where
  // such a text ends.
  const std::uint32_t len = e.length >= 0x8000 ? 0x8000 : e.length;
  out.push_back(static_cast<std::uint8_t>(e.glyph >> 8));
  out.push_back(static_cast<std::uint8_t>(e.glyph));
  out.push_back(static_cast<std::uint8_t>(len >> 8));
  out.push_back(static_cast<std::uint8_t>(len));
  for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(e.offset >> (8 * k)));
}

// For texts that belong to glyphs only: the special entries have length 0 and, apart from the
// fixed offset of 0xFFFE, point at the end of the text.
void special_entries(std::vector<TsiEntry>& e, std::uint32_t offset) {
  for (std::uint16_t g : kSpecial) e.push_back({g, 0, g == 0xFFFE ? kTsiMagicOffset : offset});
}

int add_pair(SfntFile* sfnt, std::uint32_t index_tag, const std::vector<TsiEntry>& entries, std::uint32_t text_tag,
             const std::string& text) {
  std::vector<std::uint8_t> index = write_tsi_index(entries.data(), static_cast<int>(entries.size()));
  // The index goes in first, and if that fails the text table is not attempted.
  if (int st = add_table_bytes(sfnt, index_tag, index)) return st;
  // No text at all: every entry of the index has length 0 and none refers
  // into the text table, so it is left out; a table of no bytes is refused
  // by font sanitisers.
  if (text.empty()) return 0;
  return add_table_bytes(sfnt, text_tag, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Calls f(glyph index, record or null) for every glyph index of the font,
// records shared by several characters passed over.
template <typename F>
void each_glyph(const GlyphStore* store, int glyphs, F f) {
  // The lowest glyph index not yet passed to f. Records have to come in ascending glyph index, as
  // one below this mark is skipped as a duplicate. For glyph indices 1, 1, 3 in a font of four
  // glyphs with a placeholder, f gets 0 with the placeholder, 1 with the first record, 2 with null
  // and 3 with its record.
  int next = 0;
  // The comma keeps both actions under the condition. Without a placeholder the mark stays at 0,
  // and a record of glyph index 0 can supply that glyph.
  if (store->placeholder != nullptr) f(0, store->placeholder), next = 1;
  for (int k = 0; k < store->record_count && store->records != nullptr; ++k) {
    const GlyphRecord& r = store->records[k];
    if (r.glyph_index < next || r.glyph_index >= glyphs) continue;
    for (; next < r.glyph_index; ++next) f(next, nullptr);
    f(next++, &r);
  }
  // Glyphs after the last record are reported too, so the tables get an entry for each index up to
  // the glyph count.
  for (; next < glyphs; ++next) f(next, nullptr);
}

}  // namespace

std::vector<std::uint8_t> write_tsi_index(const TsiEntry* entries, int count) {
  std::vector<std::uint8_t> out;
  // A negative count reserves nothing and gives an empty result; cast directly to size_t it would
  // ask for a huge block.
  out.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * 8);
  for (int i = 0; i < count; ++i) put_entry(out, entries[i]);
  return out;
}

std::string control_value_source(const ControlValueLists& cv) {
  static const char* const kPairs[14] = {"ASCENDER_HEIGHT",    "CAP_HEIGHT",        "FIGURE_HEIGHT",
                                         "X_HEIGHT",           "UC_BASE_HEIGHT",    "LC_BASE_HEIGHT",
                                         "FIGURE_BASE_HEIGHT", "DESCENDER_HEIGHT",  "PARENTHESES_TOP",
                                         "PARENTHESES_BOTTOM", "SUP_ao_BOTTOM",     "SUP_ao_TOP",
                                         "SUP_12_BOTTOM",      "SUP_12_TOP"};
  // Attribute of the first value in each pair; the second value gets one more, as in 0x1093 and
  // 0x1094 for CVT 0 and 1.
  static const int kPairAttributes[14] = {0x1093, 0x893, 0x1893, 0x1093, 0x893, 0x1093, 0x1893,
                                          0x1093, 0x2093, 0x2093, 0x2093, 0x2093, 0x2093, 0x2093};
  static const char* const kSerifs[8] = {"ASCENDER_SERIF_HEIGHT", "CAP_SERIF_HEIGHT",      "FIGURE_SERIF_HEIGHT",
                                         "X_SERIF_HEIGHT",        "UC_BASE_SERIF_HEIGHT",  "LC_BASE_SERIF_HEIGHT",
                                         "FIGURE_BASE_SERIF_HEIGHT", "DESCENDER_SERIF_HEIGHT"};
  const ZiValuePairs& heights = cv_heights(cv);
  const ZiValuePairs& stems = cv_stems(cv);
  std::string s;
  // Pair p covers CVT 2p and 2p + 1, so 14 pairs fill 0 to 27. Heights further down the list are
  // not written.
  for (int p = 0; p < 14; ++p) {
    line(s, std::string("/* ") + kPairs[p] + " */");
    for (int k = 0; k < 2; ++k) {
      const int c = 2 * p + k;
      char buf[64];
      std::snprintf(buf, sizeof buf, "%d: %d 0x%x", c, value_at(heights, c), kPairAttributes[p] + k);
      line(s, buf);
    }
  }
  // CVT 28 to 35 are named but always written as 0, whatever was measured.
  for (int i = 0; i < 8; ++i) line(s, fmt("%d: %d", 28 + i, 0) + " /* " + kSerifs[i] + " */");
  line(s, "36: 0 /* ITALIC_RUN */");
  line(s, "/* Compiler Internals Temps & SideBearing Control: */");
  line(s, "/* ****** CVT# 40..64 USED BY THE VTT COMPILER DO NOT USE or REMOVE ****** */");
  for (int c = 40; c <= 54; ++c) {
    std::string t = fmt("%d: %d", c, 0);
    if (c == 43) t += " /* LSB TEMP */";
    if (c == 44) t += " /* RSB TEMP */";
    if (c == 51) t += " /* LSB DELTA */";
    if (c == 52) t += " /* RSB DELTA */";
    line(s, t);
  }
  line(s, "/* c_cvtNorm[] dump (in nc_FillCvtEpilogue) */");
  for (int c = 55; c <= 64; ++c) line(s, fmt("%d: %d", c, 0));
  line(s, "/* First Stem Control Index = 65 */");
  line(s, "/* CVT 65 is the inheritance of every stem, set in the pre-program (function 31); "
          "CVT 66 keeps all X distances and CVT 67 all Y distances the same */");
  const auto rows = stem_rows();
  std::size_t heading = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const int c = 65 + i;
    // At most one heading is printed per row, and the cursor advances only on an exact match: a
    // number that no row has would hold back all headings after it.
    if (heading < std::size(kHeadings) && kHeadings[heading].before == c)
      line(s, std::string("/* ") + kHeadings[heading++].name + " */");
    std::string t = fmt("      %4d: %4d", c, value_at(stems, i));
    if (rows[static_cast<std::size_t>(i)].first != nullptr) t += std::string("  ") + rows[static_cast<std::size_t>(i)].first;
    t += " /* " + rows[static_cast<std::size_t>(i)].second + " */";
    line(s, t);
  }
  line(s, "/* First Available CVT Index =  157 */");
  line(s, "\t/* INSERT less common or glyph specific cvts here */");
  line(s, "");
  // Stem 92 is the first without a row in the template and becomes CVT 65 + 92 = 157.
  for (int i = 92; i < stems.count && i < static_cast<int>(stems.first.size()); ++i)
    line(s, fmt("      %4d: %4d  0x2303 /* other */", 65 + i, value_at(stems, i)));
  // Counted in bytes; a single CR makes an odd length even.
  if (s.size() % 2) s += '\r';
  return s;
}

// The try block spans the whole function, so a failed allocation in the text, the entries or the
// tables ends in kTtNoMemory.
int build_tsi0_tsi1_tables(const ControlValueLists& cv, const GlyphStore* store, SfntFile* sfnt) try {
  (void)store;
  const std::string text = control_value_source(cv);
  const int glyphs = sfnt->cache->numGlyphs;
  std::vector<TsiEntry> e;
  for (int g = 0; g < glyphs; ++g) e.push_back({static_cast<std::uint16_t>(g), 0, 0});
  const auto len = static_cast<std::uint32_t>(text.size());
  e.push_back({0xFFFE, 0, kTsiMagicOffset});
  e.push_back({0xFFFA, 0, 0});
  e.push_back({0xFFFD, 0, 0});
  // The whole text belongs to 0xFFFB, which is why special_entries, with its zero lengths, is not
  // used here. 0xFFFC follows with length 0 at the end of the text.
  e.push_back({0xFFFB, len, 0});
  e.push_back({0xFFFC, 0, len});
  return add_pair(sfnt, sfnt_tag("TSI0"), e, sfnt_tag("TSI1"), text);
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

int build_tsi2_tsi3_tables(const GlyphStore* store, SfntFile* sfnt) try {
  const int glyphs = sfnt->cache->numGlyphs;
  std::vector<TsiEntry> e;
  std::string text;
  each_glyph(store, glyphs, [&](int g, const GlyphRecord* r) {
    // Taken before the text is appended, so a glyph without text gets the offset at which the next
    // text will start.
    const auto offset = static_cast<std::uint32_t>(text.size());
    std::uint32_t len = 0;
    if (r != nullptr && r->talk != nullptr && r->talk_length > 0) {
      len = static_cast<std::uint32_t>(r->talk_length);
      text.append(r->talk, len);
    }
    e.push_back({static_cast<std::uint16_t>(g), len, offset});
  });
  // Has to come after the walk, when the text has its final length.
  special_entries(e, static_cast<std::uint32_t>(text.size()));
  return add_pair(sfnt, sfnt_tag("TSI2"), e, sfnt_tag("TSI3"), text);
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

int build_tsi5_table(const GlyphStore* store, SfntFile* sfnt) try {
  const int glyphs = sfnt->cache->numGlyphs;
  std::vector<std::uint8_t> out;
  each_glyph(store, glyphs, [&](int, const GlyphRecord* r) {
    // A glyph index without a record gets class 1. Two bytes per glyph, high byte first: class 12
    // becomes 0, 12.
    const std::int16_t c = r != nullptr ? r->char_class : 1;
    out.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
  });
  return add_table_bytes(sfnt, sfnt_tag("TSI5"), out);
} catch (const std::bad_alloc&) {
  return kTtNoMemory;
}

}  // namespace orl::truetype
