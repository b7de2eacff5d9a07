// The AFM writer and the pair-table dump (metrics.h).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "fontfiles/cha_table.h"
#include "platform/core/safe_write.h"
#include "type1/files/metrics.h"

namespace {

// Writes font metrics as an AFM text file, and kerning pairs as a plain listing. Each writer
// gathers its whole text in a string through the printf-style add and passes it to write_text,
// which touches the file once at the end. Kerning data holds character codes, so the AFM writer
// turns them into glyph names through the layout table before it can print them. Both writers
// return 0 on success and 1 when the file cannot be opened or committed.
void add(std::string& out, const char* f, ...) __attribute__((format(printf, 2, 3)));
// Measures first, then prints into the grown string. The first pass uses up ap, hence the copy.
// The extra byte takes the terminator vsnprintf writes and is cut off again. Arguments must not
// point into out, because the resize may move its storage.
void add(std::string& out, const char* f, ...) {
  va_list ap, aq;
  va_start(ap, f);
  va_copy(aq, ap);
  const int n = std::vsnprintf(nullptr, 0, f, ap);
  va_end(ap);
  if (n > 0) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, f, aq);
    out.resize(at + static_cast<std::size_t>(n));
  }
  va_end(aq);
}

// The glyph name of a code-column value (first row).
const char* name_of(const ChaTable& t, int code_key, int ps_key, int32_t code) {
  int16_t count = 0;
  const char* name = nullptr;
  // The key goes to ChaLookup by address, so its width has to match the column: type 1 gets a
  // 16-bit copy, other types the 32-bit code.
  if (ChaGetKeyType(t, code_key) == 1) {
    const int16_t v = static_cast<int16_t>(code);
    ChaLookup(t, code_key, ps_key, &v, &count, &name, 1);
  } else {
    ChaLookup(t, code_key, ps_key, &code, &count, &name, 1);
  }
  return count > 0 && name != nullptr && name[0] != '\0' ? name : nullptr;
}

// AFM is read line by line, so a break inside a value would start a bogus key. CR LF becomes two
// blanks.
std::string one_line(const std::string& s) {
  std::string o = s;
  for (char& c : o)
    if (c == '\n' || c == '\r') c = ' ';
  return o;
}

bool write_text(const std::string& path, const std::string& text) {
  orl::SafeFileWriter w(path);
  if (!w.open()) return false;
  w.write(text.data(), text.size());
  return w.commit();
}

}  // namespace

int write_afm(const std::string& path, const FontMetricsRecord& r, const KernPairTable* kern,
              const ChaTable* layout, int code_key, int ps_key, std::time_t now) {
  std::string o = "StartFontMetrics 3.0\n";
  if (r.units_per_em != 1000) add(o, "Comment The following values apply to\nComment UnitsPerEm %d\n", r.units_per_em);
  add(o, "Comment %s\nComment ", one_line(r.copyright).c_str());
  // A "Comment " prefix is already open here and each newline opens the next. The date line below
  // completes the last one: the text "a\n" gives "Comment a" and then "Comment Creation Date:
  // ...".
  for (char c : r.comment) {
    if (c == '\r') continue;
    o += c;
    if (c == '\n') o += "Comment ";
  }
  // A nonzero now fixes the date, for repeatable output; 0 takes the clock. The day follows the
  // local time zone.
  const std::time_t t = now != 0 ? now : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  add(o, "Creation Date: %d/%d/%d\n", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  add(o, "FontName %s\n", one_line(r.font_name).c_str());
  add(o, "FullName %s\n", one_line(r.full_name).c_str());
  add(o, "FamilyName %s\n", one_line(r.family_name).c_str());
  add(o, "Weight %s\n", one_line(r.weight).c_str());
  add(o, "ItalicAngle %1.1f\n", static_cast<double>(r.italic_angle));
  add(o, "IsFixedPitch %s\n", one_line(r.is_fixed_pitch).c_str());
  add(o, "UnderlinePosition %d\n", r.underline_position);
  add(o, "UnderlineThickness %d\n", r.underline_thickness);
  if (r.version) add(o, "Version %s\n", one_line(*r.version).c_str());
  add(o, "Notice %s\n", one_line(r.notice).c_str());
  add(o, "EncodingScheme %s\n", r.encoding_scheme.c_str());
  add(o, "FontBBox %d %d %d %d\n", r.bbox[0], r.bbox[1], r.bbox[2], r.bbox[3]);
  add(o, "CapHeight %d\nXHeight %d\nDescender %d\nAscender %d\n", r.cap_height, r.x_height, r.descender,
      r.ascender);
  std::vector<const T1CharMetric*> chars;
  for (const auto& c : r.chars) chars.push_back(&c);
  // Encoded characters come first by code, negative codes last; equal codes keep the record's
  // order. Codes 65, -1, 32 are written as 32, 65, -1. Pointers are sorted, so the record stays as
  // it is.
  std::stable_sort(chars.begin(), chars.end(), [](const T1CharMetric* a, const T1CharMetric* b) {
    if ((a->code < 0) != (b->code < 0)) return b->code < 0;
    return a->code < b->code;
  });
  add(o, "StartCharMetrics %d\n", static_cast<int>(chars.size()));
  for (const auto* c : chars)
    add(o, "C %d ; WX %d ; N %s ; B %d %d %d %d ;\n", c->code, c->width, c->name.c_str(), c->xmin, c->ymin, c->xmax,
        c->ymax);
  o += "EndCharMetrics\n";
  if (kern != nullptr && layout != nullptr && code_key > 0 && ps_key > 0) {
    // The pair count stands before the pairs but is known only after names are looked up, so the
    // lines are collected apart. Pairs with an unnamed side are not counted.
    std::string lines;
    int written = 0;
    for (const auto& l : kern->lefts) {
      const char* left = name_of(*layout, code_key, ps_key, l.code);
      if (left == nullptr) continue;
      for (std::size_t j = 0; j < l.right.size(); ++j) {
        const char* right = name_of(*layout, code_key, ps_key, l.right[j]);
        if (right == nullptr) continue;
        // value runs parallel to right, so it needs at least as many entries.
        add(lines, "KPX %s %s %d\n", left, right, l.value[j]);
        ++written;
      }
    }
    add(o, "StartKernData\nStartKernPairs %d\n", written);
    o += lines;
    o += "EndKernPairs\nEndKernData\n";
  }
  o += "EndFontMetrics\n";
  return write_text(path, o) ? 0 : 1;
}

int dump_kern_pairs(const std::string& path, const char* title, const KernPairTable& t) {
  std::string o;
  if (title != nullptr) add(o, "********  %s  ********\n\n", title);
  add(o, "nleft: %d\n", static_cast<int>(t.lefts.size()));
  for (const auto& l : t.lefts) {
    add(o, "leftQD: %d nright %d\n", l.code, static_cast<int>(l.right.size()));
    for (std::size_t j = 0; j < l.right.size(); ++j) {
      add(o, "%4d %4d %s", l.right[j], l.value[j], "|");
      // Nine pairs to a row. With exactly nine, the break after the loop adds an empty line.
      if (j % 9 == 8) o += "\n";
    }
    o += "\n";
  }
  o += "\n\n";
  return write_text(path, o) ? 0 : 1;
}
