// The VTM file of the font information record: reading with rescaling, and
// the merging writer.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fontfiles/vtm2feat.h"
#include "fontfiles/vtm_file.h"
#include "pipeline/font_info.h"
#include "pipeline/font_info_internal.h"
#include "platform/core/safe_write.h"

namespace {

using orl::pipeline::round_half_away;
using namespace std::string_view_literals;

constexpr int kMaxFontName = 27;

// Keyword numbers of the VTM keyword table (fontfiles/vtm_file.cpp).
int item_of(const char* keyword) { return vtm_keyword_item(keyword, static_cast<int>(std::strlen(keyword))); }

// The length fields, taken with the file-to-record factor.
struct IntField {
  const char* keyword;
  int VTMHeaderInfo::*field;
};
constexpr IntField kLengths[] = {
    {"Ascender", &VTMHeaderInfo::Ascender}, {"Descender", &VTMHeaderInfo::Descender},
    {"UnderlinePosition", &VTMHeaderInfo::UnderlinePosition},
    {"UnderlineThickness", &VTMHeaderInfo::UnderlineThickness}, {"CapHeight", &VTMHeaderInfo::CapHeight},
    {"FigureSize", &VTMHeaderInfo::FigureSize}, {"XHeight", &VTMHeaderInfo::XHeight},
    {"AccentOffset", &VTMHeaderInfo::AccentOffset}, {"FondAscender", &VTMHeaderInfo::FondAscender},
    {"FondDescender", &VTMHeaderInfo::FondDescender}, {"FondLeading", &VTMHeaderInfo::FondLeading},
    {"SubScript", &VTMHeaderInfo::SubScript}, {"SubScriptSize", &VTMHeaderInfo::SubScriptSize},
    {"SubscriptXSize", &VTMHeaderInfo::SubscriptXSize}, {"SuperScript", &VTMHeaderInfo::SuperScript},
    {"SuperScriptSize", &VTMHeaderInfo::SuperScriptSize}, {"SuperscriptXSize", &VTMHeaderInfo::SuperscriptXSize},
    {"UnderlineOffset", &VTMHeaderInfo::UnderlineOffset}, {"UnderlineWidth", &VTMHeaderInfo::UnderlineWidth},
    {"DoubleUpperUnderlineOffset", &VTMHeaderInfo::DoubleUpperUnderlineOffset},
    {"DoubleUpperUnderlineWidth", &VTMHeaderInfo::DoubleUpperUnderlineWidth},
    {"DoubleLowerUnderlineOffset", &VTMHeaderInfo::DoubleLowerUnderlineOffset},
    {"DoubleLowerUnderlineWidth", &VTMHeaderInfo::DoubleLowerUnderlineWidth},
    {"StrikeOutOffset", &VTMHeaderInfo::StrikeOutOffset}, {"StrikeOutWidth", &VTMHeaderInfo::StrikeOutWidth},
    {"InternalLeading", &VTMHeaderInfo::InternalLeading}, {"ExternalLeading", &VTMHeaderInfo::ExternalLeading},
    {"TypoAscender", &VTMHeaderInfo::TypoAscender}, {"TypoDescender", &VTMHeaderInfo::TypoDescender},
    {"TypoLineGap", &VTMHeaderInfo::TypoLineGap}, {"AscenderHHEA", &VTMHeaderInfo::AscenderHHEA},
    {"DescenderHHEA", &VTMHeaderInfo::DescenderHHEA}, {"LineGapHHEA", &VTMHeaderInfo::LineGapHHEA},
    {"WinAscent", &VTMHeaderInfo::WinAscent}, {"WinDescent", &VTMHeaderInfo::WinDescent},
    {"XavgCharWidth", &VTMHeaderInfo::XavgCharWidth}, {"NotdefWidth", &VTMHeaderInfo::NotdefWidth},
};

// Numbers taken as they stand.
constexpr IntField kNumbers[] = {
    {"UniqueID", &VTMHeaderInfo::UniqueID}, {"FondID", &VTMHeaderInfo::FondID},
    {"MacStyle", &VTMHeaderInfo::MacStyle}, {"PCWeight", &VTMHeaderInfo::PCWeight},
    {"Slant", &VTMHeaderInfo::Slant}, {"WidthClass", &VTMHeaderInfo::WidthClass},
    {"FsType", &VTMHeaderInfo::FsType}, {"FirstCharIndex", &VTMHeaderInfo::FirstCharIndex},
    {"LowestRecPpem", &VTMHeaderInfo::LowestRecPpem}, {"FsSelection", &VTMHeaderInfo::FsSelection},
};

struct TextField {
  const char* keyword;
  CString VTMHeaderInfo::*field;
};
constexpr TextField kTexts[] = {
    {"Copyright", &VTMHeaderInfo::Copyright}, {"Notice", &VTMHeaderInfo::Notice},
    {"Version", &VTMHeaderInfo::Version}, {"FamilyName", &VTMHeaderInfo::FamilyName},
    {"FullName", &VTMHeaderInfo::FullName}, {"Weight", &VTMHeaderInfo::Weight},
    {"MacFileName", &VTMHeaderInfo::MacFileName}, {"FondName", &VTMHeaderInfo::FondName},
    {"FaceName", &VTMHeaderInfo::FaceName}, {"PitchAndFamily", &VTMHeaderInfo::PitchAndFamily},
    {"Identifier", &VTMHeaderInfo::Identifier}, {"FontFamilyName", &VTMHeaderInfo::FontFamilyName},
    {"SubfamilyName", &VTMHeaderInfo::SubfamilyName}, {"TrueTypeID", &VTMHeaderInfo::TrueTypeID},
    {"VendID", &VTMHeaderInfo::VendID}, {"FontName", &VTMHeaderInfo::FontName},
};

// The keywords whose lines WriteVtm writes itself (TTName aside).
constexpr const char* kRewritten[] = {
    "Comment", "Copyright", "Notice", "Version", "FamilyName", "FontName", "FullName", "UniqueID", "Weight",
    "IsFixedPitch", "Ascender", "Descender", "UnderlinePosition", "UnderlineThickness", "Bodysize", "CapHeight",
    "FigureSize", "XHeight", "AccentOffset", "MacFileName", "FondName", "FondID", "MacStyle", "FondAscender",
    "FondDescender", "FondLeading", "FaceName", "PCWeight", "PitchAndFamily", "SubScript", "SubScriptSize",
    "SubscriptXSize", "SuperScript", "SuperScriptSize", "SuperscriptXSize", "UnderlineOffset", "UnderlineWidth",
    "DoubleUpperUnderlineOffset", "DoubleUpperUnderlineWidth", "DoubleLowerUnderlineOffset",
    "DoubleLowerUnderlineWidth", "StrikeOutOffset", "StrikeOutWidth", "InternalLeading", "ExternalLeading",
    "Slant", "FontFamilyName", "SubfamilyName", "TrueTypeID", "WidthClass", "FamilyClass", "Panose", "VendID",
    "TypoAscender", "TypoDescender", "TypoLineGap", "AscenderHHEA", "DescenderHHEA", "LineGapHHEA", "WinAscent",
    "WinDescent", "FirstCharIndex", "NotdefWidth",
};

// Up to `count` blank-separated decimal numbers into `out`; parsing stops at
// the first word that is no number, and the values after it stay.
void parse_numbers(const std::string& text, int* out, int count) {
  const char* p = text.c_str();
  for (int i = 0; i < count; ++i) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return;
    if (*end != '\0' && *end != ' ' && *end != '\t') return;  // "12abc" is junk, not 12
    out[i] = static_cast<int>(std::clamp<long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    p = end;
  }
}

// The lines of a file, without their LF and the CR before it. The last line
// is taken also without a line end.
bool read_lines(const char* path, std::vector<std::string>& lines, bool& exists) {
  exists = false;
  std::FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return errno == ENOENT;  // a missing file is no old file
  exists = true;
  std::string line;
  int ch;
  bool ok = true;
  while ((ch = std::fgetc(fp)) != EOF) {
    if (ch == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(static_cast<char>(ch));
    }
  }
  if (std::ferror(fp)) ok = false;
  if (!line.empty()) {
    if (line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  std::fclose(fp);
  return ok;
}

// One value on one line: CR and LF become blanks.
std::string one_line(const CString& text) {
  std::string s = text.str();
  for (char& c : s)
    if (c == '\r' || c == '\n') c = ' ';
  return s;
}

// The first word of a line, after leading blanks and tabs (the markers of a
// metrics block are found by it, as the reader finds them: an AFM-style
// "StartFontMetrics 3.0" or "StartCharMetrics 228" is a marker too).
std::string_view first_word(std::string_view line) {
  std::size_t a = 0;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  std::size_t b = a;
  while (b < line.size() && line[b] != ' ' && line[b] != '\t') ++b;
  return line.substr(a, b - a);
}

// A header line whose value (after the keyword and its blanks, trailing
// white space dropped) is longer than an item holds: the reader cuts it or
// passes it over, so the record cannot give it back.
bool overlong(std::string_view line) {
  const std::string_view key = first_word(line);
  std::size_t a = static_cast<std::size_t>(key.data() - line.data()) + key.size();
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  std::size_t b = line.size();
  while (b > a && static_cast<unsigned char>(line[b - 1]) <= ' ') --b;
  return b - a > kVtmMaxValue;
}

}  // namespace

// ---- reading ---------------------------------------------------------------

CString FontInfoRecord::ItemText(const FontInfoItem& item) {
  const std::size_t n = std::min<std::size_t>(item.data_length, item.bytes.size());
  return CString(std::string(reinterpret_cast<const char*>(item.bytes.data()), n));
}

int FontInfoRecord::ItemNumber(const FontInfoItem& item, double factor) {
  const int n = static_cast<int>(static_cast<std::int32_t>(item.number));
  if (factor == 1.0) return n;
  const double v = n * factor;
  if (!(v > std::numeric_limits<int>::min() && v < std::numeric_limits<int>::max()))
    return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
  return round_half_away(v);
}

int FontInfoRecord::CountOverlongVtmLines(const char* path) {
  std::vector<std::string> lines;
  bool exists = false;
  if (path == nullptr || !read_lines(path, lines, exists)) return 0;
  int n = 0;
  std::size_t i = 0;
  while (i < lines.size() && first_word(lines[i]) != "StartFontMetrics"sv) ++i;
  for (++i; i < lines.size(); ++i) {
    const std::string_view w = first_word(lines[i]);
    if (w == "EndFontMetrics"sv || w == "StartCharMetrics"sv) break;
    if (overlong(lines[i])) ++n;
  }
  return n;
}

int FontInfoRecord::ReadVtm(const char* path) {
  FontInfoTable table;
  const int status = vtm_read(path, 0, table);
  FromInfoTable(table);
  zi_info_free(table);
  return status;
}

void FontInfoRecord::FromInfoTable(const FontInfoTable& table) {
  auto find = [&table](int keyword) -> const FontInfoItem* {
    if (keyword < 1 || static_cast<std::size_t>(keyword) > table.items.size()) return nullptr;
    const FontInfoItem& it = table.items[static_cast<std::size_t>(keyword - 1)];
    return it.data_length != 0 && it.keyword == keyword ? &it : nullptr;
  };
  // The file's body size; a record's lengths are in its own. A file
  // without one was written for 15000 units. One that gives a body size
  // below 1 (typed so, or damaged) tells nothing about its lengths: they are
  // taken as they stand, in the record's body size (the font's own, which
  // MeasureFont set), so that writing the record back leaves them as they
  // were.
  unusable_vtm_bodysize_.reset();
  const int own = orl::pipeline::usable_bodysize(Bodysize);
  int file_body = orl::pipeline::kDefaultBodysize;
  if (const FontInfoItem* b = find(item_of("Bodysize"))) file_body = ItemNumber(*b, 1.0);
  if (file_body < 1) {
    unusable_vtm_bodysize_ = file_body;
    file_body = own;
  }
  const double r = static_cast<double>(own) / file_body;

  // Items in table (keyword number) order, as the file's values arrive.
  for (const FontInfoItem& it : table.items) {
    if (it.data_length == 0 || it.keyword == 0) continue;
    const int k = it.keyword;
    bool done = false;
    for (const IntField& f : kLengths)
      if (k == item_of(f.keyword)) this->*f.field = ItemNumber(it, r), done = true;
    for (const IntField& f : kNumbers)
      if (k == item_of(f.keyword)) this->*f.field = ItemNumber(it, 1.0), done = true;
    for (const TextField& f : kTexts)
      if (k == item_of(f.keyword)) this->*f.field = ItemText(it), done = true;
    if (done) {
      if (k == item_of("FontName") && FontName.GetLength() > kMaxFontName) FontName = FontName.Left(kMaxFontName);
      continue;
    }
    const std::string text = ItemText(it).str();
    if (k == item_of("IsFixedPitch")) {
      IsFixedPitch = text == "true" ? 1 : 0;
    } else if (k == item_of("FamilyClass")) {
      const std::uint32_t n = it.number;
      FamilyClass[0] = static_cast<int>(n >> 16);
      FamilyClass[1] = static_cast<int>(n & 0xFFFFu);
    } else if (k == item_of("Comment")) {
      Comment.Empty();
      std::size_t start = 0;
      while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start) {
          Comment += CString(text.substr(start, nl - start));
          Comment += "\r\n";
        }
        start = nl + 1;
      }
    } else if (k == item_of("Panose")) {
      parse_numbers(text, Panose, 10);
    } else if (k == item_of("GaspRange")) {
      parse_numbers(text, GaspRange, 3);
    } else if (k == item_of("TTName")) {
      TakeTTNames(ItemText(it));
    }
    // Bodysize, TTBase and the JPN keywords are not part of the record.
  }
}

void FontInfoRecord::TakeTTNames(const CString& text) {
  constexpr int kMaxLines = 256;
  char* lines[kMaxLines];
  const int n = split_lines(text.GetString(), text.GetLength(), lines, kMaxLines);
  for (int i = 0; i < n; ++i) {
    // A buffer as long as the line: no text is cut.
    const int size = static_cast<int>(std::strlen(lines[i])) + 1;
    std::string buf(static_cast<std::size_t>(size), '\0');
    int name = 0, platform = 0, encoding = 0, language = 0;
    if (!parse_name_entry(lines[i], &name, &platform, &encoding, &language, buf.data(), size, nullptr, 0)) continue;
    if (platform != 3 || encoding != 1 || language != 1033) continue;
    CString value(buf.c_str());
    if (name == 9) TTName9 = value;
    else if (name == 11) TTName11 = value;
    else if (name == 14) TTName14 = value;
  }
  free_lines(lines, n);
}

// ---- line tests --------------------------------------------------------------

bool FontInfoRecord::IsRewrittenLine(const char* line) {
  // The keyword as the reader finds it (a tab ends it as a blank does).
  const std::string key(first_word(line != nullptr ? line : ""));
  if (key == "TTName") return IsRewrittenTTName(line);
  for (const char* k : kRewritten)
    if (key == k) return true;
  return false;
}

bool FontInfoRecord::IsRewrittenTTName(const char* line) {
  if (line == nullptr) return false;
  const char* p = line;
  while (*p == ' ' || *p == '\t') ++p;
  while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  int name = 0, platform = 0, encoding = 0, language = 0;
  if (!parse_name_entry(p, &name, &platform, &encoding, &language, nullptr, 0, nullptr, 0)) return false;
  if (name != 9 && name != 11 && name != 14) return false;
  return (platform == 3 && encoding == 1 && language == 1033) || (platform == 1 && encoding == 0 && language == 0);
}

bool FontInfoRecord::IsNeverRewrittenLine(const char*) { return false; }

// ---- writing -----------------------------------------------------------------

int FontInfoRecord::WriteVtm(const char* path) const {
  if (path == nullptr || *path == '\0') return zi_status::no_file_name;
  std::vector<std::string> old;
  bool exists = false;
  if (!read_lines(path, old, exists)) return zi_status::no_read;

  std::string out;
  auto line = [&out](const std::string& s) {
    out += s;
    out += '\n';
  };
  auto fmt = [&line](const char* f, auto... v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, v...);
    line(buf);
  };
  // Old lines longer than an item holds are kept as they were: a Comment or
  // TTName line (which the reader passed over) always, a text line while the
  // record still holds the cut value read from it; the record's own line of
  // that keyword is then left out.
  std::vector<std::string> kept;
  auto keep_overlong = [this, &kept](const std::string& old_line) {
    const std::string key(first_word(old_line));
    if (key == "Comment" || key == "TTName") return true;
    for (const TextField& f : kTexts) {
      if (key != f.keyword) continue;
      const std::string now = one_line(this->*f.field);
      const std::size_t at = old_line.find_first_not_of(" \t", old_line.find(key) + key.size());
      if (at == std::string::npos || old_line.compare(at, now.size(), now) != 0) return false;
      kept.push_back(key);
      return true;
    }
    return false;
  };
  auto text = [&line, &kept](const char* key, const CString& v, bool only_if_set = true) {
    if (only_if_set && v.IsEmpty()) return;
    if (std::find(kept.begin(), kept.end(), key) != kept.end()) return;
    line(std::string(key) + " " + one_line(v));
  };

  // The old lines before the header.
  std::size_t i = 0;
  while (i < old.size() && first_word(old[i]) != "StartFontMetrics"sv) line(old[i++]);
  // The marker line, as the old file had it (with its version, if any).
  line(i < old.size() ? old[i++] : std::string("StartFontMetrics"));
  // The old header lines that the record does not write.
  for (; i < old.size(); ++i) {
    const std::string_view w = first_word(old[i]);
    if (w == "EndFontMetrics"sv || w == "StartCharMetrics"sv) break;
    if (!IsRewrittenLine(old[i].c_str())) line(old[i]);
    else if (overlong(old[i]) && keep_overlong(old[i])) line(old[i]);
  }

  // Comment lines, one per piece between line breaks.
  {
    const std::string c = Comment.str();
    std::size_t start = 0;
    while (start < c.size()) {
      std::size_t nl = c.find('\n', start);
      if (nl == std::string::npos) nl = c.size();
      std::string piece = c.substr(start, nl - start);
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      for (char& ch : piece)
        if (ch == '\r') ch = ' ';
      if (!piece.empty()) line("Comment " + piece);
      start = nl + 1;
    }
  }
  const std::pair<int, const CString*> names[] = {{9, &TTName9}, {11, &TTName11}, {14, &TTName14}};
  for (const auto& [id, value] : names) {
    if (value->IsEmpty()) continue;
    line("TTName " + std::to_string(id) + " 3 1 0x409 \"" + one_line(*value) + "\"; #Windows");
    line("TTName " + std::to_string(id) + " 1 0 0 \"" + one_line(ToMacCodes(*value)) + "\"; #Macintosh");
  }
  text("Copyright", Copyright);
  text("Notice", Notice);
  text("Version", Version);
  text("FamilyName", FamilyName);
  text("FontName", FontName);
  text("FullName", FullName);
  fmt("UniqueID %d", UniqueID);
  text("Weight", Weight);
  fmt("IsFixedPitch %s", IsFixedPitch != 0 ? "true" : "false");
  fmt("Ascender %d", Ascender);
  fmt("Descender %d", Descender);
  fmt("UnderlinePosition %d", UnderlinePosition);
  fmt("UnderlineThickness %d", UnderlineThickness);
  fmt("Bodysize %d", Bodysize);
  fmt("CapHeight %d", CapHeight);
  fmt("FigureSize %d", FigureSize);
  fmt("XHeight %d", XHeight);
  fmt("AccentOffset %d", AccentOffset);
  text("MacFileName", MacFileName);
  text("FondName", FondName);
  fmt("FondID %d", FondID);
  fmt("MacStyle %d", MacStyle);
  fmt("FondAscender %d", FondAscender);
  fmt("FondDescender %d", FondDescender);
  fmt("FondLeading %d", FondLeading);
  text("FaceName", FaceName);
  fmt("PCWeight %d", PCWeight);
  text("PitchAndFamily", PitchAndFamily);
  fmt("SubScript %d", SubScript);
  fmt("SubScriptSize %d", SubScriptSize);
  fmt("SubscriptXSize %d", SubscriptXSize);
  fmt("SuperScript %d", SuperScript);
  fmt("SuperScriptSize %d", SuperScriptSize);
  fmt("SuperscriptXSize %d", SuperscriptXSize);
  fmt("UnderlineOffset %d", UnderlineOffset);
  fmt("UnderlineWidth %d", UnderlineWidth);
  fmt("DoubleUpperUnderlineOffset %d", DoubleUpperUnderlineOffset);
  fmt("DoubleUpperUnderlineWidth %d", DoubleUpperUnderlineWidth);
  fmt("DoubleLowerUnderlineOffset %d", DoubleLowerUnderlineOffset);
  fmt("DoubleLowerUnderlineWidth %d", DoubleLowerUnderlineWidth);
  fmt("StrikeOutOffset %d", StrikeOutOffset);
  fmt("StrikeOutWidth %d", StrikeOutWidth);
  fmt("InternalLeading %d", InternalLeading);
  fmt("ExternalLeading %d", ExternalLeading);
  fmt("Slant %d", Slant);
  text("FontFamilyName", FontFamilyName);
  text("SubfamilyName", SubfamilyName);
  text("TrueTypeID", TrueTypeID);
  fmt("WidthClass %d", WidthClass);
  fmt("FamilyClass %d %d", FamilyClass[0], FamilyClass[1]);
  fmt("Panose %d %d %d %d %d %d %d %d %d %d", Panose[0], Panose[1], Panose[2], Panose[3], Panose[4], Panose[5],
      Panose[6], Panose[7], Panose[8], Panose[9]);
  text("VendID", VendID);
  fmt("TypoAscender %d", TypoAscender);
  fmt("TypoDescender %d", TypoDescender);
  fmt("TypoLineGap %d", TypoLineGap);
  fmt("AscenderHHEA %d", AscenderHHEA);
  fmt("DescenderHHEA %d", DescenderHHEA);
  fmt("LineGapHHEA %d", LineGapHHEA);
  fmt("WinAscent %d", WinAscent);
  fmt("WinDescent %d", WinDescent);
  fmt("FirstCharIndex %d", FirstCharIndex);
  if (NotdefWidth != 0) fmt("NotdefWidth %d", NotdefWidth);

  // The old tail: character metrics from StartCharMetrics on (they end with
  // the old EndFontMetrics), or the old EndFontMetrics and what follows.
  if (i < old.size() && first_word(old[i]) == "StartCharMetrics"sv) {
    for (; i < old.size(); ++i) line(old[i]);
  } else {
    line("EndFontMetrics");
    for (++i; i < old.size(); ++i) line(old[i]);
  }

  orl::SafeFileWriter w(path);
  if (!w.open()) return zi_status::cannot_open;
  w.write(out.data(), out.size());
  return w.commit() ? 0 : zi_status::write_error;
}
