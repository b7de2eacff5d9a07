// The reader and writer of the Metrics command's files (metrics_file.h).
#include "editor/app/metrics_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "fontfiles/cha_table.h"
#include "fontfiles/zkchardata.h"

namespace {

// Longest glyph name taken from an AFM line (the Type 1 limit is 127).
constexpr std::size_t kMaxGlyphName = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char a = s[s.size() - n + i], b = tail[i];
    if ((a >= 'a' && a <= 'z' ? a - 32 : a) != b) return false;
  }
  return true;
}

// A cursor over one line (no line end inside), with the scanf-like steps
// the line forms need: blanks, a literal, a decimal number, a word.
class LineCursor {
 public:
  explicit LineCursor(std::string_view line) : s_(line) {}
  void SkipBlanks() {
    while (p_ < s_.size() && IsBlank(s_[p_])) ++p_;
  }
  bool Literal(char c) {
    if (p_ < s_.size() && s_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    SkipBlanks();
    if (s_.substr(p_, w.size()) != w) return false;
    p_ += w.size();
    return true;
  }
  // A signed decimal number after optional blanks; false when there is no
  // digit or the value leaves the 32-bit range.
  bool Number(long& out) {
    SkipBlanks();
    std::size_t q = p_;
    bool neg = false;
    if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) neg = s_[q++] == '-';
    if (q >= s_.size() || s_[q] < '0' || s_[q] > '9') return false;
    long long v = 0;
    while (q < s_.size() && s_[q] >= '0' && s_[q] <= '9') {
      v = v * 10 + (s_[q++] - '0');
      if (v > static_cast<long long>(INT32_MAX) + 1) return false;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<long>(v);
    p_ = q;
    return true;
  }
  // A number with an optional decimal fraction ("333.33333", as AFM files
  // give widths and boxes); the same range rule.
  bool Real(double& out) {
    long whole = 0;
    const std::size_t start = p_;
    SkipBlanks();
    const bool neg = p_ < s_.size() && s_[p_] == '-';
    if (!Number(whole)) {
      p_ = start;
      return false;
    }
    double v = static_cast<double>(whole);
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      double scale = 0.1, frac = 0;
      while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') {
        frac += (s_[p_++] - '0') * scale;
        scale /= 10;
      }
      v += neg ? -frac : frac;
    }
    out = v;
    return true;
  }
  // A run of non-blank characters after optional blanks.
  bool Token(std::string& out) {
    SkipBlanks();
    std::size_t q = p_;
    while (q < s_.size() && !IsBlank(s_[q])) ++q;
    if (q == p_) return false;
    out.assign(s_.substr(p_, q - p_));
    p_ = q;
    return true;
  }

 private:
  std::string_view s_;
  std::size_t p_ = 0;
};

bool FitsWord(long v) { return v >= INT16_MIN && v <= INT16_MAX; }
bool IsCharNumber(long v) { return v >= 0 && v <= 65534; }

// The line that starts at `p`, up to its CR or LF (or the end).
std::string_view LineAt(const char* p, const char* end) {
  const char* q = p;
  while (q < end && *q != '\r' && *q != '\n') ++q;
  return {p, static_cast<std::size_t>(q - p)};
}

// The start of the line after the one at `p`: past its own CR or LF and
// every CR and LF after it; null at the end of the text. (NextTextLine
// looks for the first CR anywhere first, so in a file of LF lines with a CR
// further on it would pass over the lines between; and it would scan the
// rest of an LF-only file for every line.)
const char* NextLineStart(const char* p, const char* end) {
  while (p < end && *p != '\r' && *p != '\n') ++p;
  while (p < end && (*p == '\r' || *p == '\n')) ++p;
  return p < end ? p : nullptr;
}

// "C code ; WX w ; N name ; B llx lly urx ury": true with WX, name, llx,
// urx. Widths and boxes may carry a decimal fraction.
bool ParseAfmCharLine(std::string_view line, double& wx, std::string& name, double& llx, double& urx) {
  LineCursor c(line);
  long skip = 0;
  double skipReal = 0;
  if (!c.Word("C") || !c.Number(skip) || !c.Word(";") || !c.Word("WX") || !c.Real(wx) || !c.Word(";") ||
      !c.Word("N") || !c.Token(name) || !c.Word(";") || !c.Word("B") || !c.Real(llx) || !c.Real(skipReal) ||
      !c.Real(urx))
    return false;
  return name.size() <= kMaxGlyphName;
}

// " %ld;%ld;%ld;%ld" (at least three values), else " %ld,%ld,%ld": the
// number of values read (0 when neither form has three).
int ParsePARLine(std::string_view line, long v[4]) {
  {
    LineCursor c(line);
    int n = 0;
    while (n < 4) {
      if (n > 0 && !c.Literal(';')) break;
      if (!c.Number(v[n])) break;
      ++n;
    }
    if (n >= 3) return n;
  }
  LineCursor c(line);
  int n = 0;
  while (n < 3) {
    if (n > 0 && !c.Literal(',')) break;
    if (!c.Number(v[n])) break;
    ++n;
  }
  return n == 3 ? 3 : 0;
}

// The CHA table of a layout with its BrennoNum and PSName columns.
struct Layout {
  ChaTable table{};
  int brennoNum = -1, psName = -1;
  Layout() { ChaInit(&table); }
  ~Layout() { ChaFree(&table); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  bool Read(const char* path) {
    if (!path || ChaRead(path, &table) != 0) return false;
    brennoNum = ChaGetKeyId(table, "BrennoNum");
    psName = ChaGetKeyId(table, "PSName");
    return brennoNum > 0 && psName > 0;
  }
  // BrennoNum of the first row whose PSName is `name`; -1 when none.
  long NumberOf(const std::string& name) const {
    std::int32_t result[1] = {-1};
    std::int16_t count = 0;
    ChaLookup(table, psName, brennoNum, name.c_str(), &count, result, 1);
    return count > 0 ? result[0] : -1;
  }
};

bool ReadWholeFile(const char* path, std::vector<char>& buffer, bool& noMemory) {
  noMemory = false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    try {
      buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
    } catch (const std::bad_alloc&) {
      noMemory = true;
      ok = false;
    }
  }
  if (ok && size > 0) ok = std::fread(buffer.data(), 1, static_cast<std::size_t>(size), f) == static_cast<std::size_t>(size);
  std::fclose(f);
  return ok;
}

}  // namespace

const char* NextTextLine(const char* text) {
  if (!text) return nullptr;
  const char* p = std::strchr(text, '\r');
  if (!p) p = std::strchr(text, '\n');
  if (!p) return nullptr;
  while (*p == '\r' || *p == '\n') ++p;
  return *p ? p : nullptr;
}

int ReadMetricsFile(MetricsList& list, const char* path, const char* layoutPath) {
  FreeMetricsList(list);
  const std::string file = path ? path : "";
  if (file.size() > 4 && EndsWithNoCase(file, ".AFM")) return ReadMetricsFileAs(list, path, layoutPath, true);
  if (file.size() >= 5 && EndsWithNoCase(file, ".PAR")) return ReadMetricsFileAs(list, path, layoutPath, false);
  return kMetricsBadFile;
}

int ReadMetricsFileAs(MetricsList& list, const char* path, const char* layoutPath, bool afm) {
  FreeMetricsList(list);
  const std::string file = path ? path : "";
  if (file.empty()) return kMetricsBadFile;

  Layout layout;
  if (afm && !layout.Read(layoutPath)) return kMetricsBadLayout;

  std::vector<char> buffer;
  bool noMemory = false;
  if (!ReadWholeFile(file.c_str(), buffer, noMemory)) return noMemory ? kMetricsNoMemory : kMetricsBadFile;
  // The text ends at the first NUL (the terminator, or one inside the file).
  const char* text = buffer.data();
  const char* end = text + std::strlen(text);

  std::vector<MetricsEntry> entries;
  int status = kMetricsRead;
  std::size_t capacity = 0;
  const char* line = text;
  if (afm) {
    const char* start = std::strstr(text, "StartCharMetrics");
    if (!start) return kMetricsBadAfm;
    long announced = 0;
    LineCursor c(LineAt(start + 16, end));
    if (!c.Number(announced) || announced < 0) announced = 0;
    capacity = static_cast<std::size_t>(announced);
    line = NextLineStart(start, end);
  } else {
    capacity = 1 + static_cast<std::size_t>(std::count_if(text, end, [](char ch) { return ch == '\r' || ch == '\n'; }));
  }

  try {
    for (; line && line < end; line = NextLineStart(line, end)) {
      const std::string_view l = LineAt(line, end);
      MetricsEntry e{};
      if (afm) {
        double wxReal = 0, llxReal = 0, urxReal = 0;
        std::string name;
        if (!ParseAfmCharLine(l, wxReal, name, llxReal, urxReal)) continue;
        const long number = layout.NumberOf(name);
        if (!IsCharNumber(number)) continue;
        // Fractions truncate toward zero, RSB from the exact difference.
        const long wx = static_cast<long>(std::trunc(wxReal)), llx = static_cast<long>(std::trunc(llxReal));
        const long rsb = static_cast<long>(std::trunc(wxReal - urxReal));
        if (!FitsWord(wx) || !FitsWord(llx) || !FitsWord(rsb)) continue;
        e = {static_cast<std::int32_t>(number), static_cast<std::int32_t>(llx), static_cast<std::int32_t>(rsb),
             static_cast<std::int32_t>(wx)};
      } else {
        long v[4] = {0, 0, 0, -1};
        const int n = ParsePARLine(l, v);
        if (n < 3) continue;
        if (!IsCharNumber(v[0]) || !FitsWord(v[1]) || !FitsWord(v[2])) continue;
        if (n == 4 && (v[3] < 0 || v[3] > 65535)) continue;
        if (n == 3) {
          v[3] = -1;
          status = kMetricsNoWidth;
        }
        e = {static_cast<std::int32_t>(v[0]), static_cast<std::int32_t>(v[1]), static_cast<std::int32_t>(v[2]),
             static_cast<std::int32_t>(v[3])};
      }
      if (entries.size() >= capacity) {
        status = kMetricsBadAfm;
        break;
      }
      entries.push_back(e);
    }
  } catch (const std::bad_alloc&) {
    return kMetricsNoMemory;
  }

  // Sorted by number, the first line of a number kept.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MetricsEntry& a, const MetricsEntry& b) { return a.number < b.number; });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const MetricsEntry& a, const MetricsEntry& b) { return a.number == b.number; }),
                entries.end());
  if (!entries.empty()) {
    list.entries = new (std::nothrow) MetricsEntry[entries.size()];
    if (!list.entries) return kMetricsNoMemory;
    std::copy(entries.begin(), entries.end(), list.entries);
    list.count = static_cast<std::int32_t>(entries.size());
  }
  return status;
}

int FindMetrics(const MetricsList& list, std::int32_t number, std::int32_t& lsb, std::int32_t& rsb,
                std::int32_t& width) {
  lsb = rsb = width = 0;
  if (!list.entries || list.count <= 0) return 0;
  const MetricsEntry* end = list.entries + list.count;
  const MetricsEntry* e = std::lower_bound(static_cast<const MetricsEntry*>(list.entries), end, number,
                                           [](const MetricsEntry& a, std::int32_t n) { return a.number < n; });
  if (e == end || e->number != number) return 0;
  lsb = e->lsb;
  rsb = e->rsb;
  width = e->width;
  return 1;
}

void FreeMetricsList(MetricsList& list) {
  delete[] list.entries;
  list.entries = nullptr;
  list.count = 0;
}

// ---------------------------------------------------------------------------

namespace glimret {
AfmBox AfmCharBox(const ZKCharData& ch) {
  if (ch.PointCount() == 0) return {0, 0, 0, 0};
  const int xmin = ch.SignedWord(ZKCharData::kXMin), xmax = ch.SignedWord(ZKCharData::kXMax);
  const int left = xmin - ch.SignedWord(ZKCharData::kLeftSideBearing);
  return {xmin - left, ch.SignedWord(ZKCharData::kYMin), xmax - left, ch.SignedWord(ZKCharData::kYMax)};
}
}  // namespace glimret

CMetricsWriter::CMetricsWriter(const char* path, const std::uint16_t* header) : m_file(path ? path : "") {
  if (header) std::copy(header, header + 72, m_header);
  const unsigned em = m_header[60];
  m_fScale = em == 0 ? 1.0f : 1000.0f / static_cast<float>(em);
  m_open = path && *path && m_file.open();
  m_ok = m_open;
}

CMetricsWriter::~CMetricsWriter() {
  if (!m_closed) Close();
}

bool CMetricsWriter::Close() {
  if (m_closed) return m_ok;
  m_closed = true;
  if (!m_open) return false;
  if (!m_ok) {
    m_file.abandon();
    return false;
  }
  m_ok = m_file.commit();
  return m_ok;
}

void CMetricsWriter::Abandon() {
  if (m_closed) return;
  m_closed = true;
  m_ok = false;
  if (m_open) m_file.abandon();
}

void CMetricsWriter::Put(const std::string& text) {
  if (!m_open || m_closed || !m_ok) return;
  m_ok = m_file.write(text.data(), text.size());
}

std::int32_t CMetricsWriter::Scaled(double v) const {
  return static_cast<std::int32_t>(std::trunc(v * static_cast<double>(m_fScale)));
}

namespace {
std::string Format(const char* fmt, auto... args) {
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return n < 0 ? std::string() : std::string(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1));
}

// The header's font name (bytes 18 to 95, up to a NUL), with anything that
// would break the line form (controls) replaced by '_'.
std::string HeaderFontName(const std::uint16_t* header) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(header);
  std::string name;
  for (int i = 18; i < 18 + 77 && bytes[i]; ++i) name += bytes[i] < 32 || bytes[i] == 127 ? '_' : static_cast<char>(bytes[i]);
  return name;
}

// A notice text on one line.
std::string OneLine(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}
}  // namespace

void CMetricsWriter::WriteHeader(std::int32_t llx, std::int32_t lly, std::int32_t urx, std::int32_t ury) {
  const std::time_t now = m_time ? m_time : std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const long year = t.tm_year + 1900L;
  const std::string notice = OneLine(m_strNotice);
  const std::string name = HeaderFontName(m_header);
  Put("StartFontMetrics 3.0\n");
  Put("Comment " + notice + " " + std::to_string(year) + "\n");
  Put(Format("Comment Creation Date: %ld/%ld/%ld\n", static_cast<long>(t.tm_mon + 1), static_cast<long>(t.tm_mday), year));
  Put("FontName " + name + "\n");
  Put("FullName " + name + "\n");
  // Word 65 is the slant in tenths of a degree, positive for a face that
  // leans right, as the imports store it (-ItalicAngle x 10); the AFM's
  // ItalicAngle is counter-clockwise from the vertical: negative for it.
  Put(Format("ItalicAngle %3.1f\n", -static_cast<double>(static_cast<std::int16_t>(m_header[65])) / 10.0));
  Put("Version 2.10\n");
  Put("Notice " + notice + " " + std::to_string(year) + "\n");
  Put("EncodingScheme FontSpecific\n");
  Put(Format("FontBBox %ld %ld %ld %ld\n", static_cast<long>(Scaled(llx)), static_cast<long>(Scaled(lly)),
             static_cast<long>(Scaled(urx)), static_cast<long>(Scaled(ury))));
  const unsigned em = m_header[60], cap = m_header[59], xh = m_header[61], depth = m_header[62];
  Put(Format("CapHeight %d\n", static_cast<int>(Scaled(cap))));
  Put(Format("XHeight %d\n", static_cast<int>(Scaled(xh))));
  // Word 62 is the depth below the base line; AFM gives it as a negative y.
  Put(Format("Descender %d\n", -static_cast<int>(Scaled(depth))));
  Put(Format("Ascender %d\n", static_cast<int>(Scaled(static_cast<double>(em) - static_cast<double>(depth)))));
}

void CMetricsWriter::WriteTxtLine(const ZKCharData& ch) {
  const unsigned number = ch.m_header[ZKCharData::kCharNumber];
  Put(Format(" %ld;%ld;%ld;%ld\n", static_cast<long>(number), static_cast<long>(ch.SignedWord(ZKCharData::kLeftSideBearing)),
             static_cast<long>(ch.SignedWord(ZKCharData::kRightSideBearing)),
             static_cast<long>(ch.m_header[ZKCharData::kAdvanceWidth])));
}

void CMetricsWriter::WriteAfmChar(const ZKCharData& ch, const char* name, int code) {
  // A name that is empty or holds a blank or a control would not read back
  // as one AFM token: the character is left out.
  if (!name || !*name) return;
  for (const char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) <= 32 || *p == 127) return;
  const glimret::AfmBox b = glimret::AfmCharBox(ch);
  m_charLines += Format("C %ld ; WX %ld ; N ", static_cast<long>(code),
                        static_cast<long>(Scaled(ch.m_header[ZKCharData::kAdvanceWidth])));
  m_charLines += name;
  m_charLines += Format(" ; B %ld %ld %ld %ld ;\n", static_cast<long>(Scaled(b.llx)), static_cast<long>(Scaled(b.lly)),
                        static_cast<long>(Scaled(b.urx)), static_cast<long>(Scaled(b.ury)));
  ++m_nCharLines;
}

void CMetricsWriter::WriteTrailer() {
  Put(Format("StartCharMetrics %d\n", m_nCharLines));
  Put(m_charLines);
  m_charLines.clear();
  Put("EndCharMetrics\n");
  Put("EndFontMetrics\n");
}
