// VTM metrics files: the keyword table, the reader and the merging writer.
#include "fontfiles/vtm_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "fontfiles/char_class.h"
#include "platform/core/safe_write.h"

// Turns lines of text into numbered items of a FontInfoTable and back, with this one table mapping
// keywords both ways. Reading splits each line, looks up its item number and stores a 32-bit
// number or a byte string, depending on zi_info_kind. Writing walks the table in its own order and
// merges the result with the lines of the old file, going through a temporary file that takes the
// path's name at the end. An item's data_length is the shared sign of being set: 0 means no value,
// so the writer skips it and a read without replacing may fill it.
const VtmKeyword VtmKeywordTable[kVtmKeywordCount] = {
    {-1, "StartFontMetrics"}, {-2, "EndFontMetrics"}, {-2, "StartCharMetrics"},
    {17, "Comment"}, {18, "Copyright"}, {23, "Notice"}, {26, "Version"}, {19, "FamilyName"},
    {20, "FontName"}, {21, "FullName"}, {33, "UniqueID"}, {27, "Weight"}, {22, "IsFixedPitch"},
    {16, "Ascender"}, {29, "Descender"}, {24, "UnderlinePosition"}, {25, "UnderlineThickness"},
    {71, "Bodysize"}, {30, "CapHeight"}, {34, "FigureSize"}, {31, "XHeight"}, {28, "AccentOffset"},
    {66, "MacFileName"}, {65, "FondName"}, {64, "FondID"}, {67, "MacStyle"}, {68, "FondAscender"},
    {70, "FondDescender"}, {69, "FondLeading"}, {128, "FaceName"}, {129, "PCWeight"},
    {130, "PitchAndFamily"}, {32, "Identifier"}, {132, "SubScript"}, {134, "SubScriptSize"},
    {263, "SubscriptXSize"}, {131, "SuperScript"}, {133, "SuperScriptSize"}, {264, "SuperscriptXSize"},
    {135, "UnderlineOffset"}, {136, "UnderlineWidth"}, {137, "DoubleUpperUnderlineOffset"},
    {139, "DoubleUpperUnderlineWidth"}, {138, "DoubleLowerUnderlineOffset"},
    {140, "DoubleLowerUnderlineWidth"}, {141, "StrikeOutOffset"}, {142, "StrikeOutWidth"},
    {143, "InternalLeading"}, {144, "ExternalLeading"}, {145, "Slant"}, {269, "FontFamilyName"},
    {270, "SubfamilyName"}, {268, "TrueTypeID"}, {256, "WidthClass"}, {257, "FamilyClass"},
    {258, "Panose"}, {259, "VendID"}, {261, "TypoAscender"}, {262, "TypoDescender"},
    {260, "TypoLineGap"}, {265, "AscenderHHEA"}, {266, "DescenderHHEA"}, {267, "LineGapHHEA"},
    {271, "JPNCopyright"}, {272, "JPNTrueTypeID"}, {273, "JPNFontFamilyName"},
    {274, "JPNSubfamilyName"}, {275, "JPNVersion"}, {276, "JPNFontName"}, {283, "LowestRecPpem"},
    {277, "FsType"}, {278, "WinAscent"}, {279, "WinDescent"}, {280, "XavgCharWidth"},
    {281, "FirstCharIndex"}, {282, "GaspRange"}, {284, "TTBase"}, {285, "TTName"},
    {286, "FsSelection"}, {287, "NotdefWidth"}};

namespace {

// Items with a format of their own: Comment and TTName gather several lines in one item,
// FamilyClass packs two numbers into one.
constexpr int kComment = 17, kFamilyClass = 257, kTTName = 285;
constexpr size_t kMaxData = kVtmMaxValue;

// The range from tab to '\r' takes in the carriage return, so a line ending in "\r\n" loses its
// '\r' when split trims the value.
bool is_white(char ch) {
  if (is_non_ascii(ch)) return false;
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}
// Bytes of 128 or more fail whichever way char is signed: as negative numbers they are below ' ',
// as positive ones above 0x7F.
bool is_key_char(char ch) { return ch > ' ' && ch < 0x7F; }

// One line split into keyword and value.
struct Line {
  std::string_view keyword, value;
  bool significant = false;
};

// The views point into the caller's line, so they hold only until that buffer changes. For "
// FontName  Abc \r" the keyword is "FontName" and the value "Abc"; a keyword with nothing after it
// gives an empty value.
Line split(std::string_view l) {
  Line out;
  size_t a = 0, b = l.size();
  while (a < b && is_white(l[a])) ++a;
  while (b > a && is_white(l[b - 1])) --b;
  // Measured on the trimmed line, keyword and value together, so "A 12" with 4 characters is not
  // significant.
  out.significant = b - a >= 5;
  size_t k = 0;
  while (k < l.size() && !is_key_char(l[k])) ++k;
  size_t e = k;
  while (e < l.size() && is_key_char(l[e])) ++e;
  out.keyword = l.substr(k, e - k);
  size_t v = e;
  while (v < l.size() && is_white(l[v])) ++v;
  size_t ve = l.size();
  while (ve > v && is_white(l[ve - 1])) --ve;
  out.value = v < ve ? l.substr(v, ve - v) : std::string_view();
  return out;
}

// Reads one whole line (without its '\n'); 0, -1 at the end, or a status.
int read_line(std::FILE* fp, std::string& line) {
  line.clear();
  int ch;
  try {
    while ((ch = std::fgetc(fp)) != EOF) {
      if (ch == '\n') return 0;
      line.push_back(char(ch));
    }
  } catch (const std::bad_alloc&) {
    return zi_status::alloc_failure;
  }
  if (std::ferror(fp)) return zi_status::read_error;
  // Text after the last '\n' still counts as a line; the call after it returns -1.
  return line.empty() ? -1 : 0;
}

// A decimal number with an optional sign; reading stops at the first other
// character, no digits give 0. `used` is the number of characters read.
long read_decimal(std::string_view s, size_t& used) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long v = 0;
  size_t d = i;
  while (d < s.size() && s[d] >= '0' && s[d] <= '9') {
    // Further digits are read but no longer added, so the value stays below 10^13 and used still
    // covers the whole run of digits.
    if (v < 1000000000000L) v = v * 10 + (s[d] - '0');
    ++d;
  }
  used = d > i ? d : 0;
  return neg ? -v : v;
}

// stat comes before access so that a missing file and one without read permission get different
// statuses.
int check_readable(const char* path) {
  if (path == nullptr || *path == '\0') return zi_status::no_file_name;
  struct stat st;
  if (::stat(path, &st) != 0) return zi_status::not_found;
  if (::access(path, R_OK) != 0) return zi_status::no_read;
  return 0;
}

// The length is narrowed to 16 bits, so callers must first hold the text to kMaxData; all of them
// cut or refuse longer ones.
void set_bytes(FontInfoItem& it, std::string_view bytes) {
  it.bytes.assign(bytes.begin(), bytes.end());
  it.data_length = uint16_t(bytes.size());
}

}  // namespace

// The keyword needs no terminator, since length bounds it, but length must not be negative. An
// empty keyword matches no entry and gives 0.
int vtm_keyword_item(const char* keyword, int length) {
  const std::string_view k(keyword, size_t(length));
  for (const VtmKeyword& e : VtmKeywordTable)
    if (k == e.keyword) return e.item;
  return 0;
}

// Stores values as it goes, so items read before an error stay in the table. Except for Comment
// and TTName, a keyword that occurs twice keeps its first value with replace 0 and its last one
// otherwise.
int vtm_read(const char* path, int replace, FontInfoTable& table) try {
  if (int s = check_readable(path)) return s;
  std::FILE* fp = std::fopen(path, "r");
  if (fp == nullptr) return zi_status::cannot_open;
  bool in_block = false, comment_read = false, names_read = false;
  std::string buf;
  int status = 0;
  for (;;) {
    const int r = read_line(fp, buf);
    if (r < 0) break;
    if (r > 0) { status = r; break; }
    const Line l = split(buf);
    if (!l.significant) continue;
    const int item = vtm_keyword_item(l.keyword.data(), int(l.keyword.size()));
    if (item == 0) continue;
    if (item == -1) { in_block = true; continue; }
    if (item == -2) {
      // An end marker ahead of the block is passed over; inside it, reading stops, so later blocks
      // are never reached.
      if (in_block) break;
      continue;
    }
    // A keyword without a value leaves the item as it was instead of clearing it.
    if (!in_block || l.value.empty()) continue;
    // Growing comes first because item n lives at index n - 1, which must exist before it is used.
    if ((status = zi_info_grow(table, uint32_t(item))) != 0) break;
    FontInfoItem& it = table.items[size_t(item - 1)];
    it.keyword = uint16_t(item);
    it.kind = int16_t(zi_info_kind(uint32_t(item)));
    const bool held = it.data_length != 0;
    bool append = false;
    // Comment lines join only those of this read. TTName lines also join names the table already
    // held, unless replacing, where the first line overwrites and the later ones append.
    if (item == kComment && comment_read) append = true;
    else if (item == kTTName && (names_read || (held && !replace))) append = true;
    else if (held && !replace) continue;
    // Set only once a line is accepted. With replace 0 and a Comment already held, the flag stays
    // false, so every Comment line of the file is passed over, not just the first.
    if (item == kComment) comment_read = true;
    if (item == kTTName) names_read = true;

    if (it.kind == 0) {
      size_t used;
      long v = read_decimal(l.value, used);
      if (item == kFamilyClass) {
        // Class, one character skipped, then the subclass (blanks allowed).
        std::string_view rest = used < l.value.size() ? l.value.substr(used + 1) : std::string_view();
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        size_t u2;
        const long sub = read_decimal(rest, u2);
        // "8 2" becomes 8 * 65536 + 2 = 524290; vtm_write_items splits it again by division and
        // remainder.
        v = v * 65536 + sub;
      }
      // Negative values keep their low 32 bits: -120 is held as 4294967176 and turns back into
      // -120 through int32_t when written.
      it.number = uint32_t(v);
      // Set for a value of 0 too, because a data_length of 0 would mark the item as unset.
      it.data_length = 4;
      continue;
    }
    std::string text(l.value);
    const bool jpn = item >= 271 && item <= 276;
    if (!jpn)
      for (char& ch : text)
        if (!is_non_ascii(ch) && (ch < ' ' || ch == 0x7F)) ch = ' ';
    // Each stored line ends in '\n', which is where vtm_write_items divides the item into lines
    // again.
    if (item == kComment || item == kTTName) {
      text.push_back('\n');
      std::string joined = append ? std::string(it.bytes.begin(), it.bytes.begin() + it.data_length) + text : text;
      // The whole new line is dropped, not cut, so the text gathered before it and its line_count
      // still agree.
      if (joined.size() > kMaxData) continue;  // more than an item can hold
      set_bytes(it, joined);
      it.line_count = int16_t(append ? it.line_count + 1 : 1);
    } else {
      set_bytes(it, std::string_view(text).substr(0, kMaxData));
    }
  }
  std::fclose(fp);
  return status;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// A failed write does not stop the loop; ok remembers it and the status comes at the end.
int vtm_write_items(const FontInfoTable& table, std::FILE* out) {
  bool ok = true;
  for (const VtmKeyword& k : VtmKeywordTable) {
    // Skips the block markers, whose numbers are negative, and items beyond the end of a shorter
    // table.
    if (k.item <= 0 || size_t(k.item) > table.items.size()) continue;
    const FontInfoItem& it = table.items[size_t(k.item - 1)];
    if (it.data_length == 0) continue;
    // Guards against a length larger than the stored bytes. Number items may have no bytes at all;
    // their value comes from it.number.
    const size_t n = std::min<size_t>(it.data_length, it.bytes.size());
    const char* b = reinterpret_cast<const char*>(it.bytes.data());
    if (zi_info_kind(uint32_t(k.item)) == 0) {
      // The class is limited to 12 bits and the subclass to 16, so 524290 is written as "8 2".
      if (k.item == kFamilyClass)
        ok &= std::fprintf(out, "%s %d %d\n", k.keyword, int((it.number / 65536) % 4096), int(it.number % 65536)) > 0;
      else
        ok &= std::fprintf(out, "%s %ld\n", k.keyword, long(int32_t(it.number))) > 0;
    } else if (k.item == kComment || k.item == kTTName) {
      // One line each; a last line without its newline (texts set by a
      // program) is written too, zero padding from FINF is not.
      size_t start = 0;
      // "a\nb\n" gives two lines, each with the keyword in front. A tail of zero bytes alone gives
      // none.
      while (start < n) {
        const char* nl = static_cast<const char*>(std::memchr(b + start, '\n', n - start));
        size_t end = nl ? size_t(nl - b) : n;
        size_t cut = end;
        if (!nl) while (cut > start && b[cut - 1] == '\0') --cut;
        if (nl || cut > start)
          ok &= std::fprintf(out, "%s %.*s\n", k.keyword, int(cut - start), b + start) > 0;
        start = end + 1;
      }
    } else {
      size_t end = n;
      while (end > 0 && b[end - 1] == '\0') --end;
      ok &= std::fprintf(out, "%s %.*s\n", k.keyword, int(end), b) > 0;
    }
  }
  return ok && std::ferror(out) == 0 ? 0 : zi_status::write_error;
}

// The old file is open for reading while the new text goes to the temporary file, so both exist
// side by side until commit.
int vtm_write(const FontInfoTable& table, int replace, const char* path) try {
  if (path == nullptr || *path == '\0') return zi_status::no_file_name;
  struct stat st;
  const bool exists = ::stat(path, &st) == 0;
  std::FILE* in = nullptr;
  if (exists) {
    if (!replace) return zi_status::exists;
    in = std::fopen(path, "r");
    if (in == nullptr) return zi_status::cannot_open;
  }
  orl::SafeFileWriter w(path, "_REO");
  if (!w.open()) {
    if (in) std::fclose(in);
    return zi_status::cannot_open;
  }
  std::FILE* out = w.file();
  bool ok = true;
  int status = 0;
  std::string buf;
  // Returns false at the end of the file and on a read error alike; the error is kept in status,
  // which must be checked before committing. For a new file it returns false at once, so the
  // copying loops do nothing.
  auto next = [&]() {
    if (in == nullptr) return false;
    const int r = read_line(in, buf);
    if (r > 0) status = r;
    return r == 0;
  };
  auto copy = [&]() { ok &= std::fprintf(out, "%s\n", buf.c_str()) >= 0; };
  // The start marker is not copied, since a fresh one follows. In a file without a block this loop
  // copies everything and the new block lands at the end.
  while (next()) {  // foreign lines before the block, all of them
    const Line l = split(buf);
    if (vtm_keyword_item(l.keyword.data(), int(l.keyword.size())) == -1 && l.significant) break;
    copy();
  }
  ok &= std::fprintf(out, "%s\n", "StartFontMetrics") > 0;
  if (vtm_write_items(table, out) != 0) ok = false;
  while (next()) {  // the old block: only lines of unknown keywords stay
    const Line l = split(buf);
    if (!l.significant) continue;
    const int item = vtm_keyword_item(l.keyword.data(), int(l.keyword.size()));
    if (item == -2) break;
    // Lines of known keywords are dropped because the table has just been written in their place;
    // one whose item is unset in the table disappears from the file.
    if (item == 0) copy();
  }
  ok &= std::fprintf(out, "%s\n", "EndFontMetrics") > 0;
  while (next()) copy();  // the rest, unchanged
  if (in) std::fclose(in);
  // A read error must also give up the new file, since the lines after it were never copied. It
  // takes precedence over a write error.
  if (status != 0 || !ok) {
    w.abandon();
    return status != 0 ? status : zi_status::write_error;
  }
  return w.commit() ? 0 : zi_status::rename_error;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}

// The two characters are cut without looking at them: "fonts/a.zi" becomes "fonts/a.vtm".
int vtm_file(int operation, int replace, ZiFile& f) {
  if (operation != 3 && operation != 4) return 0;
  if (f.path.size() < 2) return zi_status::no_file_name;
  const std::string path = f.path.substr(0, f.path.size() - 2) + "vtm";
  return operation == 4 ? vtm_read(path.c_str(), replace, f.info) : vtm_write(f.info, replace, path.c_str());
}

int vtm_set_item(ZiFile& f, int item, int32_t number, const char* text, int replace) try {
  if (item == 0) return 0;
  // The upper limit comes from it.keyword, which holds 16 bits.
  if (item < 0 || item > 65535) return zi_status::alloc_failure;
  if (int s = zi_info_grow(f.info, uint32_t(item))) return s;
  FontInfoItem& it = f.info.items[size_t(item - 1)];
  // Tested before anything in the item changes, so a refused call leaves its value whole.
  if (it.data_length != 0 && !replace) return zi_status::not_superseded;
  it.bytes.clear();
  it.keyword = uint16_t(item);
  it.kind = int16_t(zi_info_kind(uint32_t(item)));
  if (it.kind == 0) {
    it.number = uint32_t(number);
    it.data_length = 4;
    return 0;
  }
  // A null text counts as an empty one. Either leaves data_length at 0, so the item counts as
  // unset: it is not written, and a later call may fill it with replace 0.
  const size_t n = text ? std::strlen(text) : 0;
  if (n > kMaxData) return zi_status::alloc_failure;
  set_bytes(it, std::string_view(text ? text : "", n));
  return 0;
} catch (const std::bad_alloc&) {
  return zi_status::alloc_failure;
}
