// OpenType feature-file fragments from the record: the font menu name
// database and the OS/2, head and name table blocks.
#include <algorithm>
#include <cstdio>
#include <string>

#include "pipeline/font_info.h"
#include "pipeline/font_info_internal.h"
#include "platform/core/paths.h"

namespace {

using orl::pipeline::round_half_away;

// Unicode values of the Windows (cp1252) bytes 0x80..0x9F; 0 where the code
// page leaves the byte undefined.
constexpr unsigned kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Unicode value of a Windows byte (an undefined byte stands for itself).
unsigned windows_unicode(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F && kCp1252High[c - 0x80] != 0) return kCp1252High[c - 0x80];
  return c;
}

// OS/2 usWeightClass: PCWeight x 100, kept inside 1..1000.
int weight_class(int pc_weight) { return std::max(1, std::clamp(pc_weight, 0, 10) * 100); }

int write_text(const char* path, const std::string& text) {
  if (path == nullptr || *path == '\0') return 1;
  return orl::ReplaceFileContents(path, text) ? 0 : 1;
}

// A value of the menu name database: no line breaks and no "]", which would
// end its line or its section name.
std::string db_value(const CString& v) {
  std::string s;
  for (char c : v.str())
    if (c != '\r' && c != '\n' && c != ']') s.push_back(c);
  return s;
}

// The leading number of a version text as a feature-file number: "001.005"
// gives "1.005", "2" gives "2.0"; "" when the text does not begin with a digit.
std::string version_number(const CString& version) {
  const std::string& v = version.str();
  std::size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  std::size_t a = i;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  if (i == a) return {};
  std::string whole = v.substr(a, i - a);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string frac;
  if (i < v.size() && v[i] == '.') {
    std::size_t b = ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
    frac = v.substr(b, i - b);
  }
  return whole + "." + (frac.empty() ? std::string("0") : frac);
}

}  // namespace

CString FontInfoRecord::EscapeFeatureText(const CString& text, int platform, int digits) const {
  const CString src = platform == 1 ? ToMacCodes(text) : text;
  std::string out;
  for (char ch : src.str()) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      out.push_back(ch);
      continue;
    }
    // Windows lines carry the Unicode value; Macintosh lines the byte.
    const unsigned value = platform == 3 ? windows_unicode(c) : c;
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\%0*x", std::max(digits, value > 0xFF ? 4 : 1), value);
    out += buf;
  }
  return CString(std::move(out));
}

int FontInfoRecord::WriteFontMenuDb(const char* path) const {
  if (FontName.IsEmpty()) {
    write_text(path, std::string());
    return 1;
  }
  std::string s = "[" + db_value(FontName) + "]\n";
  if (!FontFamilyName.IsEmpty()) s += "\tf=" + db_value(FontFamilyName) + "\n";
  if (!SubfamilyName.IsEmpty()) s += "\ts=" + db_value(SubfamilyName) + "\n";
  return write_text(path, s);
}

int FontInfoRecord::WriteOs2Features(const char* path) const {
  const double k = 1000.0 / orl::pipeline::usable_bodysize(Bodysize);
  auto len = [k](int v) { return round_half_away(v * k); };
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "table OS/2 {\n"
                "  TypoAscender %d;\n"
                "  TypoDescender %d;\n"
                "  XHeight %d;\n"
                "  CapHeight %d;\n"
                "  WeightClass %d;\n"
                "  WidthClass %d;\n"
                "  Panose %d %d %d %d %d %d %d %d %d %d;\n"
                "  FSType %d;\n"
                "} OS/2;\n",
                len(TypoAscender), len(TypoDescender), len(XHeight), len(CapHeight),
                weight_class(PCWeight), WidthClass,
                Panose[0], Panose[1], Panose[2], Panose[3], Panose[4], Panose[5], Panose[6], Panose[7], Panose[8],
                Panose[9], FsType);
  return write_text(path, buf);
}

int FontInfoRecord::WriteHeadFeatures(const char* path) const {
  std::string s = "table head {\n";
  const std::string rev = version_number(Version);
  if (!rev.empty()) s += "  FontRevision " + rev + ";\n";
  s += "} head;\n";
  return write_text(path, s);
}

int FontInfoRecord::WriteNameFeatures(const char* path) const {
  struct Entry {
    int id;
    const CString* value;
    const char* prefix;
  } entries[] = {{3, &TrueTypeID, ""}, {5, &Version, "Version "}, {9, &TTName9, ""},
                 {11, &TTName11, ""}, {14, &TTName14, ""}};
  std::string s;
  for (const Entry& e : entries) {
    if (e.value->IsEmpty()) continue;
    const std::string id = std::to_string(e.id);
    s += "  nameid " + id + " 3 1 0x409 \"" + e.prefix + EscapeFeatureText(*e.value, 3, 4).str() + "\"; #Windows\n";
    s += "  nameid " + id + " 1 0 0 \"" + e.prefix + EscapeFeatureText(*e.value, 1, 2).str() + "\"; #Macintosh\n";
  }
  s = s.empty() ? std::string("# no additional name strings available\n") : "table name {\n" + s + "} name;\n";
  return write_text(path, s);
}
