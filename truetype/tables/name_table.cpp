// The name table builder and its encoders.
#include "truetype/tables/name_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/vtm2feat.h"
#include "import/sfnt/cmap_table.h"
#include "truetype/tables/code_tables.h"
#include "truetype/tables/table_common.h"

namespace orl::truetype {

namespace {

// Compares the first three characters only, with case, so a longer string starting with the code
// matches too; a null language matches nothing.
bool lang_is(const char* language, const char* code) {
  return language != nullptr && std::strncmp(language, code, 3) == 0;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One record-file item and the name ID it fills. Items marked `jpn` are used only for the
// two-script languages in build_name_table, and `version_prefix` puts "Version " before the text.
struct NameItem {
  int keyword, name_id;
  bool jpn, version_prefix;
};
// Name 4 is absent because build_name_table derives it from the records these items produce.
constexpr NameItem kNameItems[] = {
    {item::Copyright, 0, false, false},         {item::FontName, 6, false, false},
    {item::Version, 5, false, true},            {item::TrueTypeID, 3, false, false},
    {item::FontFamilyName, 1, false, false},    {item::SubfamilyName, 2, false, false},
    {item::JPNCopyright, 0, true, false},       {item::JPNTrueTypeID, 3, true, false},
    {item::JPNFontFamilyName, 1, true, false},  {item::JPNSubfamilyName, 2, true, false},
    {item::JPNVersion, 5, true, true},          {item::JPNFontName, 6, true, false}};

}  // namespace

std::uint16_t name_language_id(std::uint16_t platform, const char* language) {
  struct Row {
    const char* code;
    std::uint16_t mac, win;
  };
  static const Row rows[] = {{"ARA", 12, 1025}, {"CHS", 33, 2052}, {"CHT", 19, 1028}, {"DAN", 7, 1030},
                             {"DEU", 2, 1031},  {"ELL", 14, 1032}, {"ESP", 6, 1034},  {"FIN", 13, 1035},
                             {"FRA", 1, 1036},  {"HEB", 10, 1037}, {"ISL", 15, 1039}, {"ITA", 3, 1040},
                             {"JPN", 11, 1041}, {"NLD", 4, 1043},  {"NOR", 9, 1044},  {"PTG", 8, 2070},
                             {"SHL", 18, 1050}, {"SVE", 5, 1053},  {"SYM", 0, 1033},  {"THA", 22, 1054},
                             {"TRK", 17, 1055}, {"URD", 20, 1056}};
  // English on both platforms, kept for a null or unlisted language. Platforms other than 1 and 3
  // get 0xFFFF whatever the language is.
  std::uint16_t mac = 0, win = 1033;
  for (const Row& r : rows)
    if (lang_is(language, r.code)) mac = r.mac, win = r.win;
  if (platform == 1) return mac;
  if (platform == 3) return win;
  return 0xFFFF;
}

// Reads one character at *pos and moves past it. Returns 0 for a plain byte, 2 for a backslash
// with 2 * width hex digits, and 1 for a backslash before anything else or for the end of the
// text. With width 2, \20AC gives 0x20AC and moves on by 5.
int read_name_char(const char* text, std::size_t length, std::size_t* pos, std::uint32_t* value, int width) {
  const std::size_t p = *pos;
  if (p >= length) {
    *value = 0;
    return 1;
  }
  if (text[p] != '\\') {
    *value = static_cast<std::uint8_t>(text[p]);
    *pos = p + 1;
    return 0;
  }
  const std::size_t digits = static_cast<std::size_t>(2 * width);
  // Hex is tried first and needs the full number of digits; with fewer, or with another character
  // among them, the backslash just makes the next character literal, so a doubled backslash gives
  // one.
  if (length - p - 1 >= digits) {
    std::uint32_t v = 0;
    bool ok = true;
    for (std::size_t i = 0; i < digits && ok; ++i) {
      const int d = hex_digit(text[p + 1 + i]);
      ok = d >= 0;
      v = v * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
    }
    if (ok) {
      *value = v;
      *pos = p + 1 + digits;
      return 2;
    }
  }
  // A lone backslash at the end is consumed, so a caller looping on *pos still finishes.
  if (p + 1 >= length) {
    *value = 0;
    *pos = length;
    return 1;
  }
  *value = static_cast<std::uint8_t>(text[p + 1]);
  *pos = p + 2;
  return 1;
}

// Bytes outside 0x80 to 0x9F are their own code point; those inside go through the table, as 0x93
// becomes 0x201C. Entries equal to their byte pass through unchanged.
std::uint16_t cp1252_to_unicode(std::uint8_t b) {
  static const std::uint16_t high[32] = {0x0080, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};
  return b >= 0x80 && b <= 0x9F ? high[b - 0x80] : b;
}

// Each lead byte covers two JIS rows, and the trail byte tells which. For 0x82A0 the lead gives 2
// * 0x82 - 0xE1 = 0x23; the trail drops to 0x9F, is above 0x9D and so selects the next row, 0x24,
// with cell byte 0x9F - 0x7D = 0x22. The result is 0x2422.
std::uint16_t sjis_to_jis(std::uint16_t code) {
  int h = code >> 8, t = code & 0xFF;
  // Lead bytes jump from 0x9F to 0xE0; the shift closes the gap so that the rows run on without a
  // break.
  if (h >= 0xE0) h -= 0x40;
  h = 2 * h - 0xE1;
  // 0x7F is not used as a trail byte, so those above it move down by one.
  if (t > 0x7F) t -= 1;
  if (t > 0x9D) {
    h += 1;
    t -= 0x7D;
  } else {
    t -= 0x1F;
  }
  return static_cast<std::uint16_t>((h & 0xFF) << 8 | (t & 0xFF));
}

// Gives row * 100 + cell: 0x2422 becomes 4 * 100 + 2 = 402. Nothing is range-checked here;
// kuten_to_unicode does that.
std::int32_t jis_to_kuten(std::uint16_t jis) { return ((jis >> 8) - 32) * 100 + ((jis & 0xFF) - 32); }

// Codes outside the 94 by 94 grid and cells without a mapping both give the replacement character
// 0xFFFD, so the result is never 0.
std::uint16_t kuten_to_unicode(std::int32_t kuten) {
  const int row = kuten / 100, cell = kuten % 100;
  if (kuten < 0 || row < 1 || row > 94 || cell < 1 || cell > 94) return 0xFFFD;
  const std::uint16_t u = jis_unicode(row, cell);
  return u != 0 ? u : 0xFFFD;
}

std::uint16_t sjis_to_unicode(std::uint16_t code) { return kuten_to_unicode(jis_to_kuten(sjis_to_jis(code))); }

namespace {

// The encoded bytes of a record's text; with `ends`, the byte count after
// each whole character (a UTF-16 surrogate pair counts as one).
std::vector<std::uint8_t> encode_name_chars(const NameRecordEntry& r, std::vector<std::size_t>* ends) {
  ByteSink out;
  const char* t = r.text.data();
  const std::size_t n = r.text.size();
  std::size_t pos = 0;
  // Windows records with encoding 0 to 2 are written as UTF-16 big-endian, all others as single
  // bytes. This also sets whether a hex escape has four digits or two.
  const bool wide = r.platformID == 3 && r.encodingID <= 2;
  while (pos < n) {
    const std::size_t at = pos;
    std::uint32_t v = 0;
    const int kind = read_name_char(t, n, &pos, &v, wide ? 2 : 1);
    if (kind == 1 && at + 1 >= n) break;  // a backslash at the end writes nothing
    if (!wide) {
      out.u8(static_cast<std::uint8_t>(v));
      continue;
    }
    // An escaped character is already the wanted code unit and skips the code page conversion
    // below.
    if (kind != 0) {
      out.u16be(static_cast<std::uint16_t>(v));
      continue;
    }
    const std::uint8_t b = static_cast<std::uint8_t>(v);
    if (r.languageID == 1041 && (b & 0x80)) {
      // Half-width katakana are single bytes in Shift-JIS and sit at a fixed distance in Unicode:
      // 0xB1 becomes 0xFF71.
      if (b >= 0xA0 && b <= 0xDF) {
        out.u16be(static_cast<std::uint16_t>(0xFEC0 + b));
      } else if (pos < n) {
        // The trail byte is taken raw, not through read_name_char, because 0x5C is a valid trail
        // byte and would be read as a backslash escape.
        const std::uint8_t trail = static_cast<std::uint8_t>(t[pos++]);
        out.u16be(sjis_to_unicode(static_cast<std::uint16_t>(b << 8 | trail)));
      } else {
        out.u16be(0xFFFD);  // a lead byte without its trail byte
      }
      continue;
    }
    out.u16be(cp1252_to_unicode(b));
  }
  std::vector<std::uint8_t> bytes = std::move(out.bytes());
  if (ends != nullptr) {
    ends->clear();
    // Macintosh Japanese names stay Shift-JIS bytes: a lead byte and its
    // trail byte are one character.
    const bool sjis = r.platformID == 1 && r.languageID == 11;
    const std::size_t unit = wide ? 2 : 1;
    for (std::size_t at = 0; at + unit <= bytes.size(); at += unit) {
      // A high surrogate followed by a low one advances by two units, so D8 3D DE 00 adds the
      // single end 4. A cut at any recorded end therefore never splits a pair.
      const bool high = wide && (bytes[at] & 0xFC) == 0xD8;
      if (high && at + 2 * unit <= bytes.size() && (bytes[at + 2] & 0xFC) == 0xDC) at += unit;
      const bool lead = sjis && ((bytes[at] >= 0x81 && bytes[at] <= 0x9F) || (bytes[at] >= 0xE0 && bytes[at] <= 0xFC));
      if (lead && at + 2 <= bytes.size()) at += 1;
      ends->push_back(at + unit);
    }
  }
  return bytes;
}

// The text field of the record file a name ID comes from, for messages.
const char* name_field(std::uint16_t name_id) {
  switch (name_id) {
    case 0: return "Copyright";
    case 1: return "FontFamilyName";
    case 2: return "SubfamilyName";
    case 3: return "TrueTypeID";
    case 4: return "FullName";
    case 5: return "Version";
    case 6: return "FontName";
    default: return "TTName";
  }
}

// The table's string offsets and lengths are 16-bit: all strings together
// are kept within 65535 bytes, so that every one fits. When they do not,
// the longest texts are cut to the largest number of whole characters that
// lets all fit, the same number for every record, so one text keeps the
// same words on every platform.
void fit_name_strings(const NameRecordList& list, std::vector<std::vector<std::uint8_t>>& strings) {
  // `strings` must already have one slot per record. The ends are kept beside it so that trying a
  // cap needs no new encoding.
  std::vector<std::vector<std::size_t>> ends(list.size());
  std::size_t total = 0, longest = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    strings[i] = encode_name_chars(list[i], &ends[i]);
    total += strings[i].size();
    longest = std::max(longest, ends[i].size());
  }
  if (total <= kMaxNameStrings) return;
  // The total size if every record kept at most `cap` characters; ends[cap - 1] is the byte length
  // of the first `cap` of them.
  auto bytes_at = [&](std::size_t cap) {
    std::size_t sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      sum += ends[i].size() <= cap ? strings[i].size() : (cap == 0 ? 0 : ends[i][cap - 1]);
    return sum;
  };
  // The largest cap that fits (bytes_at grows with the cap).
  std::size_t lo = 0, hi = longest;
  // `lo` always fits, as a cap of 0 takes no bytes, and the answer stays within lo to hi. The
  // midpoint rounds up because lo = mid must make progress: with 3 and 4 it tries 4, where
  // rounding down would try 3 forever.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (bytes_at(mid) <= kMaxNameStrings) lo = mid;
    else hi = mid - 1;
  }
  // Name IDs already reported, so a text repeated for several platforms gives one message.
  std::vector<std::uint16_t> told;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (ends[i].size() <= lo) continue;
    strings[i].resize(lo == 0 ? 0 : ends[i][lo - 1]);
    const std::uint16_t id = list[i].nameID;
    if (std::find(told.begin(), told.end(), id) != told.end()) continue;
    told.push_back(id);
    table_message("Warning: the " + std::string(name_field(id)) + " text (name " + std::to_string(id) + ") of " +
                  std::to_string(ends[i].size()) + " characters is cut to " + std::to_string(lo) +
                  ": the name table holds at most " + std::to_string(kMaxNameStrings) + " bytes of text.");
  }
}

}  // namespace

std::vector<std::uint8_t> encode_name_string(const NameRecordEntry& r) { return encode_name_chars(r, nullptr); }

// Sorts the caller's list in place, and leaves `out` untouched on failure.
TtStatus write_name_table_bytes(NameRecordList& list, std::vector<std::uint8_t>& out) {
  if (list.empty()) return kTtBadName;
  // The name table format requires records in this order. Being stable, the sort keeps records
  // with equal keys in the order they were added.
  std::stable_sort(list.begin(), list.end(), [](const NameRecordEntry& a, const NameRecordEntry& b) {
    if (a.platformID != b.platformID) return a.platformID < b.platformID;
    if (a.encodingID != b.encodingID) return a.encodingID < b.encodingID;
    if (a.languageID != b.languageID) return a.languageID < b.languageID;
    return a.nameID < b.nameID;
  });
  // At 5000 records the string storage starts at 6 + 12 * 5000 = 60006, which still fits its
  // 16-bit field.
  if (list.size() > 5000) return kTtBadValue;
  std::vector<std::vector<std::uint8_t>> encoded(list.size());
  // Must run before the records are written: it makes every length and offset below fit 16 bits.
  fit_name_strings(list, encoded);
  ByteSink head, strings;
  head.u16be(0);
  head.u16be(static_cast<std::uint16_t>(list.size()));
  head.u16be(static_cast<std::uint16_t>(6 + 12 * list.size()));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const NameRecordEntry& r = list[i];
    const std::vector<std::uint8_t>& b = encoded[i];
    head.u16be(r.platformID);
    head.u16be(r.encodingID);
    head.u16be(r.languageID);
    head.u16be(r.nameID);
    head.u16be(static_cast<std::uint16_t>(b.size()));
    // The offset is the storage size before this string is appended, so this line has to come
    // before the append.
    head.u16be(static_cast<std::uint16_t>(strings.size()));
    strings.append(b.data(), b.size());
  }
  out = std::move(head.bytes());
  out.insert(out.end(), strings.bytes().begin(), strings.bytes().end());
  return 0;
}

// Makes one record per text and cmap subtable, then adds name 4, then lets the TTName lines
// replace or extend the result. The 'cmap' must therefore be in the file first.
TtStatus build_name_table(const ZiFile& typeface, SfntFile* file, const char* language) {
  if (file == nullptr) return kTtBadValue;
  SfntTable* t = nullptr;
  if (!find_sfnt_table(file, sfnt_tag("cmap"), &t)) return kTtNoCmap;
  CmapTable* cmap = nullptr;
  TtStatus st = parse_cmap_table(t->data, t->length, &cmap);
  struct Triple {
    std::uint16_t platform, encoding, language;
  };
  // Copies what is needed from the cmap, which can then be freed before any of the later returns.
  std::vector<Triple> triples;
  if (st == 0 && cmap != nullptr)
    for (std::uint16_t k = 0; k < cmap->numTables; ++k)
      triples.push_back({cmap->subtables[k].platformID, cmap->subtables[k].encodingID,
                         name_language_id(cmap->subtables[k].platformID, language)});
  free_cmap_table(&cmap);
  if (st != 0) return st;
  if (triples.empty()) return kTtNoCmap;

  try {
    // Fonts of these languages carry two sets of names: the plain items under English and the JPN
    // items under the font's own language.
    const bool two_script = lang_is(language, "JPN") || lang_is(language, "SYM") || lang_is(language, "CHT") ||
                            lang_is(language, "CHS");
    NameRecordList list;
    const FontInfoTable& info = typeface.info;
    for (const NameItem& it : kNameItems) {
      if (it.jpn && !two_script) continue;
      std::string text;
      // An item without a text is passed over; the items after it still count.
      if (!info_text(info, it.keyword, text) || text.empty()) continue;
      if (it.version_prefix) text = "Version " + text;
      for (const Triple& tr : triples) {
        std::uint16_t lang = tr.language;
        // For a JPN font FontFamilyName goes out as 1033 or 0 and JPNFontFamilyName as 1041 or 11.
        // Platforms other than 1 and 3 keep the language of the triple.
        if (two_script && !it.jpn) {
          if (tr.platform == 3) lang = 1033;
          else if (tr.platform == 1) lang = 0;
        }
        list.push_back({tr.platform, tr.encoding, lang, static_cast<std::uint16_t>(it.name_id), text});
      }
    }
    // Name 4 is the font's full name as the VTM gives it; only without one
    // is it made from the family and the style.
    std::string full_name;
    info_text(info, item::FullName, full_name);
    // The loops below append to the list they read; this bound keeps them to the records made from
    // the items.
    const std::size_t made = list.size();
    for (std::size_t i = 0; i < made; ++i) {
      if (list[i].nameID != 1) continue;
      // A copy, not a reference, since push_back may move the records.
      std::string full = list[i].text;
      // In a two-script font the VTM's full name serves only the records with language 1033 or 0;
      // the others get a name made from their own family and style.
      if (!full_name.empty() && !(two_script && list[i].languageID != 1033 && list[i].languageID != 0)) {
        list.push_back({list[i].platformID, list[i].encodingID, list[i].languageID, 4, full_name});
        continue;
      }
      for (std::size_t j = 0; j < made; ++j) {
        const NameRecordEntry& s = list[j];
        if (s.nameID == 2 && s.platformID == list[i].platformID && s.encodingID == list[i].encodingID &&
            s.languageID == list[i].languageID) {
          // Family "Foo" with style "Bold" gives "Foo Bold", while "Regular" or a missing style
          // record leaves "Foo".
          if (s.text != "Regular") full += " " + s.text;
          break;
        }
      }
      const NameRecordEntry r{list[i].platformID, list[i].encodingID, list[i].languageID, 4, full};
      list.push_back(r);
    }
    std::string names;
    // Comes last so that a TTName line can override any generated record, name 4 included.
    if (info_text(info, item::TTName, names) && !names.empty()) {
      char* lines[256];
      const int n = split_lines(names.data(), static_cast<int>(names.size()), lines, 256);
      for (int i = 0; i < n; ++i) {
        int id = 0, pl = 0, en = 0, la = 0;
        char text[256];
        if (parse_name_entry(lines[i], &id, &pl, &en, &la, text, sizeof text, nullptr, 0) != 1) continue;
        bool known = false;
        // An entry counts only if its platform, encoding and language together match a cmap
        // subtable's triple; others are skipped without a message.
        for (const Triple& tr : triples) known = known || (tr.platform == pl && tr.encoding == en && tr.language == la);
        if (!known) continue;
        NameRecordEntry* target = nullptr;
        for (auto& r : list)
          if (r.nameID == id && r.platformID == pl && r.encodingID == en && r.languageID == la) {
            target = &r;
            break;
          }
        // Only the first matching record gets the new text. A new one may go at the end, since
        // write_name_table_bytes sorts the list.
        if (target != nullptr) target->text = text;
        else
          list.push_back({static_cast<std::uint16_t>(pl), static_cast<std::uint16_t>(en),
                          static_cast<std::uint16_t>(la), static_cast<std::uint16_t>(id), text});
      }
      free_lines(lines, n);
    }
    std::vector<std::uint8_t> bytes;
    if ((st = write_name_table_bytes(list, bytes)) != 0) return st;
    return add_table_bytes(file, sfnt_tag("name"), bytes);
  } catch (const std::bad_alloc&) {
    return kTtNoMemory;
  }
}

}  // namespace orl::truetype
