/*
 * Gathers the font-wide inputs of a Type 1 job and writes the /Encoding text. t1_read_encoding
 * tries the path as a layout table, then as plain text, then falls back to the built-in table;
 * lists read from a file are ended by close_list and then filtered by drop_bad_names. The finished
 * list goes to t1_check_standard_encoding, whose verdict the caller passes on to t1_encoding_text.
 * The built-in table is thus both the fallback and the reference for that check. t1_read_vtm_keys
 * stands apart: it splits a file into words and fills fixed slots.
 */
#include "type1/gen/encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string_view>

#include "cmdsys/blocks.h"
#include "fontfiles/cha_table.h"
#include "type1/files/ps_text.h"
#include "type1/gen/job_params.h"

namespace orl::type1 {

namespace {

// The rows are not in code order, so lookups scan them. ".notdef" has to stay last, because the
// fallback in t1_read_encoding copies the table as it stands, without close_list.
constexpr std::array<T1StandardRow, 211> kStandard = {{
      {999, 32, "space"}, {614, 33, "exclam"}, {636, 34, "quotedbl"}, {638, 35, "numbersign"},
      {512, 36, "dollar"}, {698, 37, "percent"}, {630, 38, "ampersand"}, {609, 39, "quoteright"},
      {626, 40, "parenleft"}, {627, 41, "parenright"}, {634, 42, "asterisk"}, {640, 43, "plus"},
      {607, 44, "comma"}, {623, 45, "hyphen"}, {601, 46, "period"}, {622, 47, "slash"},
      {510, 48, "zero"}, {501, 49, "one"}, {502, 50, "two"}, {503, 51, "three"},
      {504, 52, "four"}, {505, 53, "five"}, {506, 54, "six"}, {507, 55, "seven"},
      {508, 56, "eight"}, {509, 57, "nine"}, {602, 58, "colon"}, {608, 59, "semicolon"},
      {1111, 60, "less"}, {644, 61, "equal"}, {1112, 62, "greater"}, {616, 63, "question"},
      {637, 64, "at"}, {101, 65, "A"}, {102, 66, "B"}, {103, 67, "C"},
      {104, 68, "D"}, {105, 69, "E"}, {106, 70, "F"}, {107, 71, "G"},
      {108, 72, "H"}, {109, 73, "I"}, {110, 74, "J"}, {111, 75, "K"},
      {112, 76, "L"}, {113, 77, "M"}, {114, 78, "N"}, {115, 79, "O"},
      {116, 80, "P"}, {117, 81, "Q"}, {118, 82, "R"}, {119, 83, "S"},
      {120, 84, "T"}, {121, 85, "U"}, {122, 86, "V"}, {123, 87, "W"},
      {124, 88, "X"}, {125, 89, "Y"}, {126, 90, "Z"}, {628, 91, "bracketleft"},
      {700, 92, "backslash"}, {629, 93, "bracketright"}, {1151, 94, "asciicircum"}, {1154, 95, "underscore"},
      {610, 96, "quoteleft"}, {301, 97, "a"}, {302, 98, "b"}, {303, 99, "c"},
      {304, 100, "d"}, {305, 101, "e"}, {306, 102, "f"}, {307, 103, "g"},
      {308, 104, "h"}, {309, 105, "i"}, {310, 106, "j"}, {311, 107, "k"},
      {312, 108, "l"}, {313, 109, "m"}, {314, 110, "n"}, {315, 111, "o"},
      {316, 112, "p"}, {317, 113, "q"}, {318, 114, "r"}, {319, 115, "s"},
      {320, 116, "t"}, {321, 117, "u"}, {322, 118, "v"}, {323, 119, "w"},
      {324, 120, "x"}, {325, 121, "y"}, {326, 122, "z"}, {655, 123, "braceleft"},
      {1152, 124, "bar"}, {656, 125, "braceright"}, {1337, 126, "asciitilde"}, {202, 209, "Aacute"},
      {204, 229, "Acircumflex"}, {201, 128, "Adieresis"}, {203, 210, "Agrave"}, {208, 129, "Aring"},
      {207, 211, "Atilde"}, {210, 130, "Ccedilla"}, {217, 131, "Eacute"}, {219, 230, "Ecircumflex"},
      {216, 212, "Edieresis"}, {218, 213, "Egrave"}, {227, 214, "Iacute"}, {229, 215, "Icircumflex"},
      {226, 236, "Idieresis"}, {228, 237, "Igrave"}, {236, 132, "Ntilde"}, {238, 238, "Oacute"},
      {240, 239, "Ocircumflex"}, {237, 133, "Odieresis"}, {239, 218, "Ograve"}, {241, 219, "Otilde"},
      {247, 220, "Scaron"}, {252, 242, "Uacute"}, {254, 243, "Ucircumflex"}, {251, 134, "Udieresis"},
      {253, 244, "Ugrave"}, {268, 217, "Ydieresis"}, {259, 221, "Zcaron"}, {795, 160, "copyright"},
      {796, 224, "registered"}, {650, 226, "trademark"}, {402, 135, "aacute"}, {404, 137, "acircumflex"},
      {401, 138, "adieresis"}, {615, 161, "exclamdown"}, {513, 162, "cent"}, {511, 163, "sterling"},
      {677, 164, "fraction"}, {516, 165, "yen"}, {514, 166, "florin"}, {631, 167, "section"},
      {652, 168, "currency"}, {635, 169, "quotesingle"}, {612, 170, "quotedblleft"}, {619, 171, "guillemotleft"},
      {621, 172, "guilsinglleft"}, {620, 173, "guilsinglright"}, {337, 174, "fi"}, {338, 175, "fl"},
      {403, 136, "agrave"}, {624, 177, "endash"}, {632, 178, "dagger"}, {633, 179, "daggerdbl"},
      {645, 180, "periodcentered"}, {408, 140, "aring"}, {651, 182, "paragraph"}, {1016, 183, "bullet"},
      {653, 184, "quotesinglbase"}, {613, 185, "quotedblbase"}, {611, 186, "quotedblright"}, {618, 187, "guillemotright"},
      {606, 188, "ellipsis"}, {699, 189, "perthousand"}, {407, 139, "atilde"}, {617, 191, "questiondown"},
      {413, 141, "ccedilla"}, {755, 193, "grave"}, {754, 194, "acute"}, {756, 195, "circumflex"},
      {759, 196, "tilde"}, {764, 197, "macron"}, {758, 198, "breve"}, {752, 199, "dotaccent"},
      {751, 200, "dieresis"}, {417, 142, "eacute"}, {753, 202, "ring"}, {761, 203, "cedilla"},
      {419, 144, "ecircumflex"}, {760, 205, "hungarumlaut"}, {763, 206, "ogonek"}, {757, 207, "caron"},
      {625, 208, "emdash"}, {416, 145, "edieresis"}, {418, 143, "egrave"}, {427, 146, "iacute"},
      {429, 148, "icircumflex"}, {426, 149, "idieresis"}, {428, 147, "igrave"}, {435, 150, "ntilde"},
      {437, 151, "oacute"}, {439, 153, "ocircumflex"}, {436, 154, "odieresis"}, {438, 152, "ograve"},
      {440, 155, "otilde"}, {446, 222, "scaron"}, {450, 156, "uacute"}, {452, 158, "ucircumflex"},
      {449, 159, "udieresis"}, {127, 225, "AE"}, {451, 157, "ugrave"}, {657, 227, "ordfeminine"},
      {461, 216, "ydieresis"}, {457, 223, "zcaron"}, {1117, 201, "logicalnot"}, {920, 204, "minus"},
      {233, 232, "Lslash"}, {129, 233, "Oslash"}, {128, 234, "OE"}, {658, 235, "ordmasculine"},
      {327, 241, "ae"}, {331, 245, "dotlessi"}, {432, 248, "lslash"}, {329, 249, "oslash"},
      {328, 250, "oe"}, {330, 251, "germandbls"}, {999, 252, ".notdef"},
}};

// The field up to its last non-blank character, at most `len` characters.
std::string field_text(const char* field, int len) {
  if (field == nullptr) return {};
  int n = 0;
  while (n < len && field[n] != '\0') ++n;
  while (n > 0 && std::isspace(static_cast<unsigned char>(field[n - 1]))) --n;
  return std::string(field, static_cast<std::size_t>(n));
}

// Compares the first seven characters, so ".notdef2" matches too; an absent name does not.
bool is_notdef(const std::optional<std::string>& name) {
  return name && name->compare(0, 7, ".notdef") == 0;
}

// The number of a 32-bit or 16-bit column value of row r, or `missing`.
std::int32_t column_value(const ChaTable& t, int id, int column, std::int32_t r, std::int32_t missing) {
  // An absent key or column, or a key type other than 1 or 2, gives `missing`, so optional columns
  // need no test in the caller. The row index is not checked here; t1_read_layout keeps it below
  // the entry count.
  if (id < 0 || column < 0) return missing;
  const void* values = t.pChaColomn[column].values;
  if (values == nullptr) return missing;
  switch (ChaGetKeyType(t, id)) {
    case 1: return static_cast<const std::int16_t*>(values)[r];
    case 2: return static_cast<const std::int32_t*>(values)[r];
    default: return missing;
  }
}

// The index of the n-th column (from 0) of key `id`, or -1.
int column_index(const ChaTable& t, int id, int nth) {
  if (id < 0) return -1;
  for (int c = 0; c < t.sNoOfKeys; ++c) {
    // nth goes down only on columns of the wanted key, since && stops before it otherwise. With
    // column keys 5, 7, 7, id 7 and nth 1, column 1 lowers nth to 0 and column 2 is returned.
    if (t.pChaColomn[c].key == id && nth-- == 0) return c;
  }
  return -1;
}

std::int32_t positive_or_zero(std::int32_t v) { return v > 0 ? v : 0; }

// The row that closes a list: the kept ".notdef" row, or one named after
// the space (the first row when there is none) with code -1.
void close_list(T1EncodingList& rows, std::size_t used, const std::optional<T1EncodingRow>& kept) {
  // `rows` may be shorter or longer than needed: the closing slot is made here if absent, and the
  // last resize cuts off surplus rows of the caller.
  if (rows.size() <= used) rows.resize(used + 1);
  T1EncodingRow& last = rows[used];
  if (kept) {
    last = *kept;
  } else {
    // With number 101 at code 65 and 999 at code 32 the closing row gets 999; without a code 32 it
    // gets 101, and with no rows 0. The part fields are not touched in this branch.
    std::int32_t number = used > 0 ? rows[0].number : 0;
    for (std::size_t i = 0; i < used; ++i) {
      if (rows[i].code == 32) {
        number = rows[i].number;
        break;
      }
    }
    last.number = number;
    last.code = -1;
  }
  last.name = ".notdef";
  rows.resize(used + 1);
}

// One word of a plain encoding row: a comma within its first ten
// characters ends it.
std::string_view cut_at_comma(std::string_view w) {
  // "101,5" becomes "101", and ",5" becomes an empty word, for which to_number returns its `empty`
  // value.
  const std::size_t c = w.substr(0, 10).find(',');
  return c == std::string_view::npos ? w : w.substr(0, c);
}

std::int32_t to_number(std::string_view w, std::int32_t empty) {
  // Only an empty word gives `empty`; one that does not start with a number gives 0 from strtol.
  if (w.empty()) return empty;
  const std::string s(w);
  return static_cast<std::int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

// 0; 1 when the file cannot be opened; 4332 when it has more rows than
// the limit allows.
int read_plain_encoding(const std::string& path, T1EncodingList& rows, int limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  rows.clear();
  std::optional<T1EncodingRow> kept;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string w[5];
    int k = 0;
    while (k < 5 && (s >> w[k])) ++k;
    // Blank and short lines are skipped, and words after the fifth are ignored. A carriage return
    // counts as white space, so it does not end up in the name although the file is opened in
    // binary.
    if (k < 5) continue;  // not a row
    T1EncodingRow r;
    r.number = to_number(cut_at_comma(w[0]), 0);
    r.part1 = positive_or_zero(to_number(cut_at_comma(w[1]), 0));
    r.part2 = positive_or_zero(to_number(cut_at_comma(w[2]), 0));
    r.code = static_cast<std::int16_t>(to_number(cut_at_comma(w[3]), -1));
    r.name = w[4];
    if (is_notdef(r.name)) {
      // Held back to close the list; of several such rows the last one wins.
      kept = r;
      continue;
    }
    // The extra one keeps room for the closing row: with a limit of 3, two rows are accepted and a
    // third gives 4332.
    if (static_cast<int>(rows.size()) + 1 >= limit) return 4332;
    rows.push_back(std::move(r));
  }
  close_list(rows, rows.size(), kept);
  return 0;
}

// Leaves out the rows whose glyph name is missing or no PostScript name.
void drop_bad_names(T1EncodingList& rows, std::vector<std::string>* dropped) {
  // The predicate also records what it rejects, relying on remove_if testing each row once.
  auto bad = [&](const T1EncodingRow& r) {
    if (r.name && ps_valid_name(*r.name)) return false;
    if (dropped) dropped->push_back(std::to_string(r.number) + " " + r.name.value_or(""));
    return true;
  };
  rows.erase(std::remove_if(rows.begin(), rows.end(), bad), rows.end());
}

}  // namespace

std::int16_t t1_read_layout(const char* path, const char* code_field, T1EncodingList& rows, std::int16_t& count,
                            std::int16_t capacity) {
  count = 0;
  std::string code_column = field_text(code_field, 79);
  if (code_column.empty()) code_column = "PSNum";
  ChaTable t;
  ChaInit(&t);
  // Frees the table on every return below and when an allocation throws.
  struct Free {
    ChaTable* t;
    ~Free() { ChaFree(t); }
  } free_table{&t};
  const std::int16_t status = ChaRead(path, &t);
  if (status != 0) return status;
  const int num_id = ChaGetKeyId(t, "BrennoNum"), comp_id = ChaGetKeyId(t, "BrennoComp");
  const int code_id = ChaGetKeyId(t, code_column.c_str()), name_id = ChaGetKeyId(t, "PSName");
  // Number and name are required; without the part or code columns the table still loads, with
  // parts 0 and codes -1.
  if (num_id < 0 || name_id < 0) return 3;
  const std::int32_t n = ChaGetNoOfEntries(t);
  // Rows must stay below `capacity` so that the closing row fits, which also keeps `count` within
  // 16 bits.
  if (n >= capacity) return 2;
  const int num_col = column_index(t, num_id, 0), part1_col = column_index(t, comp_id, 0),
            part2_col = column_index(t, comp_id, 1), code_col = column_index(t, code_id, 0),
            name_col = column_index(t, name_id, 0);
  const char* const* names = static_cast<const char* const*>(t.pChaColomn[name_col].values);
  // Only grows the list. The extra entry makes rows[used] exist below even when no row is taken
  // out, and close_list trims the rest.
  if (rows.size() < static_cast<std::size_t>(n) + 1) rows.resize(static_cast<std::size_t>(n) + 1);
  std::optional<T1EncodingRow> kept;
  std::size_t used = 0;
  for (std::int32_t r = 0; r < n; ++r) {
    T1EncodingRow row;
    row.number = positive_or_zero(column_value(t, num_id, num_col, r, 0));
    row.part1 = positive_or_zero(column_value(t, comp_id, part1_col, r, 0));
    row.part2 = positive_or_zero(column_value(t, comp_id, part2_col, r, 0));
    row.code = static_cast<std::int16_t>(column_value(t, code_id, code_col, r, -1));
    // The name is copied because the table is freed on return. An empty name counts as absent.
    if (names != nullptr && names[r] != nullptr && names[r][0] != '\0') row.name = std::string(names[r]);
    if (is_notdef(row.name)) {
      kept = row;
      continue;
    }
    rows[used++] = std::move(row);
  }
  if (kept) {
    close_list(rows, used, kept);
  } else {
    // The parts of the closing entry stay what the caller's rows held.
    const std::int32_t p1 = rows[used].part1, p2 = rows[used].part2;
    close_list(rows, used, std::nullopt);
    rows[used].part1 = p1;
    rows[used].part2 = p2;
  }
  count = static_cast<std::int16_t>(used + 1);
  return 0;
}

// Hands out pointers and copies no text, so a write through them changes the job's own fields.
void t1_job_names(T1JobNames& names) {
  names.source = cmdsys::tfpath.from1;
  names.second = cmdsys::tfpath.from2;
  names.output = cmdsys::tfpath.target;
  names.layout = t1_layout_field();
}

float t1_read_number(const char* field, std::int32_t& position) {
  constexpr float kMissing = 16384.0f;
  constexpr int kLen = 80;
  // Turns the 1-based column into an index; positions below 1 start at the first column.
  int p = std::max(position, 1) - 1;
  while (p < kLen && field[p] != '\0' && !std::isdigit(static_cast<unsigned char>(field[p])) && field[p] != '-' &&
         field[p] != '.')
    ++p;
  if (p >= kLen || field[p] == '\0') return kMissing;
  position = p + 1;
  int e = p;
  while (e < kLen && field[e] != ' ' && field[e] != '\0') ++e;
  if (e >= kLen || field[e] != ' ') return kMissing;
  const std::string text(field + p, static_cast<std::size_t>(e - p));
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') return kMissing;
  // e is the 0-based index of the blank, so e + 2 is the 1-based column after it. For " 12.5 7 "
  // from position 1, the number starts at column 2, the blank has index 5 and the position becomes
  // 7, where the next call finds the 7.
  position = e + 2;
  return v;
}

int t1_read_encoding(const std::string& path, const char* code_field, T1EncodingList& rows, int limit,
                     std::vector<std::string>* dropped) {
  try {
    std::int16_t count = 0;
    // t1_read_layout counts in 16 bits, so the limit is clamped before the cast; the plain reader
    // gets it unclamped.
    const std::int16_t capacity = static_cast<std::int16_t>(std::clamp(limit, 1, 32767));
    const std::int16_t layout = t1_read_layout(path.c_str(), code_field, rows, count, capacity);
    if (layout == 0) {
      rows.resize(static_cast<std::size_t>(count));
      drop_bad_names(rows, dropped);
      return 0;
    }
    if (layout == 2) {
      // The table was read but holds too many rows (or memory ran out).
      std::ifstream probe(path);
      // When the file does not open, control goes on to the plain reader, whose status 1 leads to
      // the built-in table.
      if (probe) {
        rows.clear();
        return 4332;
      }
    }
    const int plain = read_plain_encoding(path, rows, limit);
    if (plain == 0) {
      drop_bad_names(rows, dropped);
      return 0;
    }
    if (plain == 4332) return 4332;
    rows.clear();
    // These rows pass neither close_list nor drop_bad_names. Their ".notdef" has code 252, where a
    // list read from a file may end with -1.
    for (const T1StandardRow& s : kStandard) {
      T1EncodingRow r;
      r.number = s.number;
      r.code = s.code;
      r.name = s.name;
      rows.push_back(std::move(r));
    }
    return 4370;
  } catch (const std::bad_alloc&) {
    rows.clear();
    return 4332;
  }
}

const std::array<T1StandardRow, 211>& t1_standard_table() { return kStandard; }

// Negative codes and those from 252 up count as empty too, so -1 and the code of the built-in
// ".notdef" may be passed.
bool t1_standard_code_empty(int c) {
  return c < 32 || (c >= 127 && c <= 160) || c == 176 || c == 181 || c == 190 || c == 192 || c == 201 ||
         c == 204 || (c >= 209 && c <= 224) || c == 226 || (c >= 228 && c <= 231) || (c >= 236 && c <= 240) ||
         (c >= 242 && c <= 244) || c == 246 || c == 247 || c >= 252;
}

void t1_check_standard_encoding(const T1EncodingList& rows, int& specific) {
  specific = 0;
  for (const T1EncodingRow& r : rows) {
    const T1StandardRow* by_code = nullptr;
    const T1StandardRow* by_name = nullptr;
    for (const T1StandardRow& s : kStandard) {
      if (!by_code && r.code >= 0 && s.code == r.code) by_code = &s;
      if (!by_name && r.name && *r.name == s.name) by_name = &s;
    }
    // A row with a code fits when code and name lead to the same table row and the standard
    // encodes it: A at 65 fits, A at 66 does not, nor does Aacute at 209, an empty code. A row
    // without a code fits when its name is unknown or unencoded, so Aacute passes and A fails. The
    // built-in list therefore gives 1.
    const bool name_unencoded = by_name == nullptr || t1_standard_code_empty(by_name->code);
    bool fits;
    if (r.code < 0) {
      fits = name_unencoded;
    } else {
      fits = !t1_standard_code_empty(r.code) && !name_unencoded && by_code == by_name;
    }
    if (!fits) {
      specific = 1;
      return;
    }
  }
}

int t1_encoding_text(std::string& out, const T1EncodingList& rows, int specific,
                     const std::set<std::string>* glyphs) {
  auto has = [&](const std::string& name) { return glyphs == nullptr || glyphs->count(name) != 0; };
  // Starts from the caller's verdict and can only be turned off: one encoded glyph absent from
  // `glyphs` forces the array form.
  bool standard = specific == 0;
  for (const T1StandardRow& s : kStandard)
    if (standard && !t1_standard_code_empty(s.code) && s.code >= 0 && s.code <= 255 && !has(s.name)) standard = false;
  if (standard) {
    out += "/Encoding StandardEncoding def\n";
    return 0;
  }
  out += "/Encoding 256 array \n";
  // Sets all 256 places to .notdef first, so the codes of rows skipped below stay defined. The
  // array remains on the stack for the dup lines until "readonly def" takes it.
  out += "0 1 255 {1 index exch /.notdef put} for \n";
  for (const T1EncodingRow& r : rows) {
    if (r.code < 0 || r.code > 255 || !r.name || !has(*r.name)) continue;
    out += "dup " + std::to_string(r.code) + " /" + *r.name + " put\n";
  }
  out += "readonly def\n";
  return 0;
}

// ---- VTM keys -------------------------------------------------------------

namespace {

// The words after the key go to consecutive slots: XUID, with slot 15 and 3 values, fills 15, 16
// and 17.
struct NumberKey {
  const char* name;
  int slot, values;
};
constexpr NumberKey kNumberKeys[] = {
    {"Slant", 0, 1},        {"UniqueID", 1, 1},        {"CapHeight", 6, 1},           {"XHeight", 7, 1},
    {"FigureSize", 8, 1},   {"Bodysize", 9, 1},        {"UnderlineThickness", 10, 1}, {"UnderlinePosition", 11, 1},
    {"CIDVersion", 12, 1},  {"CIDSupplement", 13, 1},  {"UIDBase", 14, 1},            {"XUID", 15, 3},
    {"LanguageGroup", 18, 1}, {"WMode", 19, 1},        {"Metrics1", 20, 1},           {"Metrics2", 21, 4},
    {"FSType", 25, 1},
};
struct TextKey {
  const char* name;
  int slot;
};
constexpr TextKey kTextKeys[] = {
    {"FullName", 0}, {"FamilyName", 1}, {"FontName", 2},     {"Weight", 3},       {"IsFixedPitch", 4},
    {"Copyright", 5}, {"Notice", 6},    {"Version", 7},      {"Identifier", 8},   {"CIDRegistry", 29},
    {"CIDOrdering", 30}, {"CDevProc", 41},
};

// A key written "Weight:" is found as well. Within each key table no name begins with another, so
// at most one entry matches; a new key has to keep that.
bool begins_with(std::string_view word, std::string_view key) { return word.compare(0, key.size(), key) == 0; }

// A reader of whitespace-separated words and rest-of-line texts.
struct WordReader {
  std::string data;
  std::size_t pos = 0;
  // Line ends count as white space, so words run on across lines. pos stops right behind the word,
  // where rest_of_line continues.
  bool word(std::string& w) {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    if (pos >= data.size()) return false;
    const std::size_t start = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    w.assign(data, start, pos - start);
    return true;
  }
  // The rest of the line after the blanks, without its line end.
  std::string rest_of_line() {
    while (pos < data.size() && (data[pos] == ' ' || data[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < data.size() && data[pos] != '\n') ++pos;
    std::size_t end = pos;
    // Steps over the newline so that the next word comes from the following line; `end` was saved
    // before, which keeps the newline out of the text.
    if (pos < data.size()) ++pos;
    if (end > start && data[end - 1] == '\r') --end;
    return data.substr(start, end - start);
  }
};

}  // namespace

// `vtm` is not cleared, so keys the file lacks keep the values they came with.
int t1_read_vtm_keys(const std::string& path, T1VtmValues& vtm) {
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 4360;
    WordReader r;
    r.data.assign(std::istreambuf_iterator<char>(in), {});
    int comments = 0;
    std::string w;
    while (r.word(w)) {
      if (w == "EndFontMetrics" || begins_with(w, "StartCharMetrics")) break;
      const NumberKey* nk = nullptr;
      for (const NumberKey& k : kNumberKeys)
        if (begins_with(w, k.name)) nk = &k;
      if (nk != nullptr) {
        for (int v = 0; v < nk->values; ++v) {
          std::string value;
          if (!r.word(value)) break;
          // strtol stops at the first character that cannot continue the number, so "-12.5" is
          // stored as -12.
          vtm.number[static_cast<std::size_t>(nk->slot + v)] =
              static_cast<std::int32_t>(std::strtol(value.c_str(), nullptr, 10));
        }
        continue;
      }
      // Read before the key is looked up, so the line of an unknown word is passed over whole and
      // its words are not taken for keys.
      std::string text = r.rest_of_line();
      int slot = -1;
      for (const TextKey& k : kTextKeys)
        if (begins_with(w, k.name)) slot = k.slot;
      if (begins_with(w, "Comment")) {
        slot = comments < 20 ? kVtmComment + comments : -1;
        ++comments;
      } else if (begins_with(w, "CIDFontName")) {
        const std::string_view digits = std::string_view(w).substr(11);
        int d = 0, nd = 0;
        while (nd < 2 && nd < static_cast<int>(digits.size()) && std::isdigit(static_cast<unsigned char>(digits[nd])))
          d = d * 10 + (digits[nd++] - '0');
        // Slot 41 belongs to CDevProc, so the numbers split into two ranges: CIDFontName7 goes to
        // 31 + 7 = 38, CIDFontName10 to 42 and CIDFontName99 to 131. At most two digits are read;
        // without a digit the text is dropped.
        slot = nd == 0 ? -1 : d < 10 ? 31 + d : 42 + (d - 10);
      }
      if (slot >= 0) vtm.text[static_cast<std::size_t>(slot)] = std::move(text);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 4332;
  }
}

}  // namespace orl::type1
