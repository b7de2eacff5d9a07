/*
 * Reads and writes the application's settings in profile (INI) files. Loading parses the whole
 * text once into an IniSnapshot, which GlimretSettings queries key by key with a fallback for
 * each; saving gathers the values in an IniWriter, whose Commit merges them section by section
 * into what the file already holds. CProfileFile is a second, independent way: it loads the
 * sections of one file, works on the section selected last, and writes everything back in Flush,
 * which its destructor calls. IniWriter and CProfileFile compare names without regard to letter
 * case.
 */
#include "editor/app/profile.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "memory/haspin/haspin.h"
#include "platform/core/profile.h"

namespace glimret {
namespace {

std::string trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const auto a = s.find_first_not_of(ws);
  if (a == std::string::npos) return {};
  const auto b = s.find_last_not_of(ws);
  return s.substr(a, b - a + 1);
}

std::string unquote(const std::string& v) {
  // Takes off one pair only, and only when both ends are the same quote: "a b" gives a b, while a
  // quote at one end or a mixed pair stays. The size test keeps a single quote character from
  // counting as both ends.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

}  // namespace

bool IniSnapshot::Less::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

IniSnapshot::IniSnapshot(const std::string& path) {
  std::ifstream in(orl::ProfilePath(path), std::ios::binary);
  // A file that cannot be opened leaves the snapshot empty, and each lookup then returns its
  // default.
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  *this = FromText(ss.str());
}

IniSnapshot IniSnapshot::FromText(const std::string& text) {
  IniSnapshot s;
  Section* current = nullptr;
  bool current_is_first = false;
  std::size_t at = 0;
  // <= lets the empty text after a final line end pass through once, and the last line sets at to
  // size + 1, which ends the loop.
  while (at <= text.size()) {
    auto nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() + 1 : nl + 1;
    // A line counts up to a 0 byte in it.
    line = trim(std::string(line.c_str()));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const auto close = line.find(']');
      if (close == std::string::npos) continue;
      const std::string name = trim(line.substr(1, close - 1));
      // Only the first section of a name counts.
      current_is_first = s.sections_.find(name) == s.sections_.end();
      current = &s.sections_[name];
      continue;
    }
    if (current == nullptr || !current_is_first) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // Only the first = divides, so a value may contain more of them. Blanks are trimmed before the
    // quotes go, so blanks inside quotes are kept: Key = " a " gives an a with a blank on either
    // side.
    const std::string key = trim(line.substr(0, eq));
    // The first key of a name counts.
    current->emplace(key, unquote(trim(line.substr(eq + 1))));
  }
  return s;
}

bool IniSnapshot::Has(const std::string& section, const std::string& key) const {
  auto s = sections_.find(section);
  return s != sections_.end() && s->second.count(key) != 0;
}

std::string IniSnapshot::String(const std::string& section, const std::string& key, const std::string& def) const {
  auto s = sections_.find(section);
  if (s == sections_.end()) return def;
  auto k = s->second.find(key);
  return k == s->second.end() ? def : k->second;
}

int IniSnapshot::Int(const std::string& section, const std::string& key, int def) const {
  auto s = sections_.find(section);
  if (s == sections_.end()) return def;
  auto k = s->second.find(key);
  return k == s->second.end() ? def : ParseProfileInt(k->second, def);
}

float IniSnapshot::Float(const std::string& section, const std::string& key, const char* def) const {
  // The default is a text so that it takes the same conversion as a stored value. A key that is
  // present without a number gives 0, not the default.
  const std::string text = String(section, key, def);
  return static_cast<float>(std::atof(text.c_str()));
}

int ParseProfileInt(const std::string& text, int def) {
  const std::string t = trim(text);
  if (t.empty()) return def;
  std::size_t i = 0;
  bool neg = false;
  // A sign may come before the number and also before the 0x: -0x10 gives -16. Reading stops at
  // the first character that is not a digit, so 12abc gives 12 and a text with no digit at its
  // start gives 0.
  if (t[i] == '+' || t[i] == '-') neg = t[i++] == '-';
  unsigned long long v = 0;
  const bool hex = i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X');
  if (hex) i += 2;
  for (; i < t.size(); ++i) {
    int d;
    const char c = t[i];
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Testing after each digit keeps the 64-bit v from overflowing on a long digit string, because
    // it never exceeds 0xFFFFFFFF before the next step.
    if (v > 0xFFFFFFFFull) {
      // Beyond 32 bits: held at the largest integer of its sign.
      return neg ? INT_MIN : INT_MAX;
    }
  }
  // Up to 32 bits a value wraps as the unsigned colour numbers do.
  const auto u = static_cast<std::uint32_t>(v);
  // 4294967295 comes out as -1, the same 32 bits. The negation is done unsigned, where it wraps,
  // because negating INT_MIN as an int would overflow.
  return neg ? static_cast<int>(0u - u) : static_cast<int>(u);
}

std::string FormatProfileFloat(float v) {
  char buf[64];
  // Values far outside any setting would not fit a short text: hold them.
  double d = v;
  // NaN is the only value unequal to itself; it is stored as 0. At the limit of 1e30 the text has
  // a sign, 31 digits, a point and 6 decimals, 39 characters in all, so it fits buf.
  if (!(d == d)) d = 0;
  d = std::clamp(d, -1e30, 1e30);
  std::snprintf(buf, sizeof buf, "%f", d);
  return buf;
}

std::vector<std::pair<std::string, std::string>>& IniWriter::SectionFor(const std::string& name) {
  // Sections keep the order in which they were first used. The reference points into a vector and
  // is good only until the next section is added, so callers use it at once.
  for (auto& s : sections_)
    if (strcasecmp(s.first.c_str(), name.c_str()) == 0) return s.second;
  sections_.emplace_back(name, std::vector<std::pair<std::string, std::string>>{});
  return sections_.back().second;
}

void IniWriter::Int(const std::string& section, const std::string& key, int value) {
  String(section, key, std::to_string(value));
}

void IniWriter::Float(const std::string& section, const std::string& key, float value) {
  String(section, key, FormatProfileFloat(value));
}

void IniWriter::String(const std::string& section, const std::string& key, const std::string& value) {
  auto& s = SectionFor(section);
  for (auto& kv : s)
    if (strcasecmp(kv.first.c_str(), key.c_str()) == 0) {
      kv.second = value;
      return;
    }
  s.emplace_back(key, value);
}

// Merges instead of overwriting: for every section the file's present lines are read, matching
// keys get the new value, new keys are appended, and keys this writer does not know stay as they
// are. Sections are written one at a time, so after a failure the others are still tried and false
// reports that at least one was not stored.
bool IniWriter::Commit(const std::string& path) const {
  bool ok = true;
  for (const auto& [name, keys] : sections_) {
    // What the file holds in the section now, as "key=value" lines.
    std::vector<char> buf(1 << 16);
    for (;;) {
      const DWORD n = GetPrivateProfileSection(name.c_str(), buf.data(), static_cast<DWORD>(buf.size()), path.c_str());
      // A section too big for the buffer is cut and reported as the size less 2, so only a smaller
      // result is known to be complete. The buffer grows fourfold from 65536 bytes up to 2^28,
      // where the loop stops enlarging it.
      if (n + 2 < buf.size() || buf.size() >= (1u << 28)) break;
      buf.resize(buf.size() * 4);
    }
    std::vector<std::string> lines;
    std::vector<bool> used(keys.size(), false);
    for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) {
      std::string line = p;
      const auto eq = line.find('=');
      if (eq != std::string::npos) {
        const std::string key = trim(line.substr(0, eq));
        for (std::size_t i = 0; i < keys.size(); ++i)
          if (!used[i] && strcasecmp(keys[i].first.c_str(), key.c_str()) == 0) {
            // The line is rewritten with the writer's spelling of the key. used lets each key
            // replace one line only, the first that matches, which is also the one FromText reads.
            line = keys[i].first + "=" + keys[i].second;
            used[i] = true;
            break;
          }
      }
      lines.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (!used[i]) lines.push_back(keys[i].first + "=" + keys[i].second);
    std::string block;
    for (const auto& l : lines) {
      block += l;
      block += '\0';
    }
    block += '\0';
    if (!WritePrivateProfileSection(name.c_str(), block.data(), path.c_str())) ok = false;
  }
  return ok;
}

}  // namespace glimret

namespace {

constexpr const char* kColor = "COLOR";
constexpr const char* kGuide = "GuideLines";
constexpr const char* kPrint = "PrintOptions";
constexpr const char* kSettings = "Settings";
constexpr const char* kBack = "Backgrounds";

bool file_exists(const char* path) {
  struct stat st {};
  return path[0] != '\0' && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

template <std::size_t N>
void copy_name(char (&dst)[N], const std::string& src) {
  const std::size_t n = std::min<std::size_t>(src.size(), sizeof dst - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// A guide-line list from "<prefix>0" .. "<prefix>(n-1)".
void load_lines(const glimret::IniSnapshot& ini, const char* total, const char* prefix, HGLOBAL& handle,
                std::int32_t& count) {
  int n = ini.Int(kGuide, total, 0);
  // The total comes from a file a user can edit, so it is clamped before it sizes the allocation.
  n = std::clamp(n, 0, GlimretSettings::kMaxGuideLines);
  handle = nullptr;
  // Handle and count change together: count stays 0 until the memory is filled, so a failed
  // allocation leaves an empty list and not a count without memory.
  count = 0;
  if (n <= 0) return;
  if (!GetMemory(&handle, n * 4)) {
    handle = nullptr;
    return;
  }
  auto* p = static_cast<std::int32_t*>(GlobalLock(handle));
  // A missing line, such as HorzGuideLine2 with a total of 4, reads as 0, and the ones after it
  // keep their index.
  for (int i = 0; i < n; ++i) p[i] = ini.Int(kGuide, prefix + std::to_string(i), 0);
  GlobalUnlock(handle);
  count = n;
}

std::vector<std::int32_t> read_lines(HGLOBAL h, int n) {
  std::vector<std::int32_t> out;
  if (h == nullptr || n <= 0) return out;
  const auto* p = static_cast<const std::int32_t*>(GlobalLock(h));
  if (p == nullptr) return out;
  n = std::min<int>(n, static_cast<int>(GlobalSize(h) / 4));
  out.assign(p, p + n);
  GlobalUnlock(h);
  return out;
}

void set_lines(const std::vector<std::int32_t>& v, HGLOBAL& h, std::int32_t& n) {
  // The old block is released first, so an empty v clears the list. A longer v is cut to
  // kMaxGuideLines, the same limit load_lines applies, so that what is saved can be loaded in
  // full.
  FreeHandle(&h);
  h = nullptr;
  n = 0;
  if (v.empty()) return;
  const std::size_t count = std::min<std::size_t>(v.size(), GlimretSettings::kMaxGuideLines);
  if (!GetMemory(&h, static_cast<int>(count * 4))) {
    h = nullptr;
    return;
  }
  auto* p = static_cast<std::int32_t*>(GlobalLock(h));
  std::memcpy(p, v.data(), count * 4);
  GlobalUnlock(h);
  n = static_cast<std::int32_t>(count);
}

// A float held for the "%f" text and a whole-degree angle without overflow.
int truncate_angle(float a) {
  // The limits are tested in float before the cast, since converting a value outside the int range
  // is undefined. 2147483647.0f is in fact 2147483648, so >= catches everything too large. Within
  // the range the fraction is cut: 44.9 becomes 44.
  if (!(a == a)) return 0;
  if (a >= 2147483647.0f) return INT_MAX;
  if (a <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(a);
}

}  // namespace

GlimretSettings::~GlimretSettings() { FreeGuideLines(); }

void GlimretSettings::FreeGuideLines() {
  // The handles and counts are cleared as well as freed, so the function can be called again, as
  // loading does and then the destructor.
  if (m_hHorzGuideLines) FreeHandle(&m_hHorzGuideLines);
  if (m_hVertGuideLines) FreeHandle(&m_hVertGuideLines);
  m_hHorzGuideLines = m_hVertGuideLines = nullptr;
  m_nHorzGuideLines = m_nVertGuideLines = 0;
}

void GlimretSettings::SetHorzGuideLines(const std::vector<std::int32_t>& ys) {
  set_lines(ys, m_hHorzGuideLines, m_nHorzGuideLines);
}
void GlimretSettings::SetVertGuideLines(const std::vector<std::int32_t>& xs) {
  set_lines(xs, m_hVertGuideLines, m_nVertGuideLines);
}
std::vector<std::int32_t> GlimretSettings::HorzGuideLines() const {
  return read_lines(m_hHorzGuideLines, m_nHorzGuideLines);
}
std::vector<std::int32_t> GlimretSettings::VertGuideLines() const {
  return read_lines(m_hVertGuideLines, m_nVertGuideLines);
}

void GlimretSettings::LoadProfileSettings(const std::string& path) { LoadProfileSettings(glimret::IniSnapshot(path)); }

// Fills the current settings; the defaults set by SetDefaultSettings are not touched. Each value
// has its own fallback here, and some differ from those defaults: iDisconnectorOverlap falls back
// to 10 but is 100 there. Colours are COLORREF numbers with red in the lowest byte, so 0xFF0000 is
// blue and 0x0000FF red.
void GlimretSettings::LoadProfileSettings(const glimret::IniSnapshot& ini) {
  DisplaySettings& d = m_currentDisplay;
  DisplayColours& c = m_currentColours;
  d.iSensitiveOfSelection = 10.0f;
  // Switches and their colours.
  d.XMinMax = ini.Int(kColor, "XMinMax", 0);
  d.IsXMinMaxSet = ini.Int(kGuide, "IsXMinMaxSet", 0);
  d.YMinMax = ini.Int(kColor, "YMinMax", 0);
  d.IsYMinMaxSet = ini.Int(kGuide, "IsYMinMaxSet", 0);
  d.BaseLine = ini.Int(kColor, "BaseLine", 0);
  d.IsBaseLineSet = ini.Int(kGuide, "IsBaseLineSet", 0);
  d.CrossCursor = ini.Int(kColor, "CrossCursor", 0);
  d.IsCrossCursorSet = ini.Int(kGuide, "IsCrossCursorSet", 0);
  d.Frame15000 = ini.Int(kColor, "Frame15000", 0xFF0000);
  d.IsFrame15000Set = ini.Int(kGuide, "IsFrame15000Set", 1);
  d.SideBearing = ini.Int(kColor, "SideBearing", 0x0000FF);
  d.IsSideBearingSet = ini.Int(kGuide, "IsSideBearingSet", 1);
  d.FillDisplay = ini.Int(kColor, "FillDisplay", 0);
  d.IsFillDisplaySet = ini.Int(kGuide, "IsFillDisplaySet", 0);
  d.Grids = ini.Int(kColor, "Grids", 0xC0C0C0);
  d.IsGridsSet = ini.Int(kGuide, "IsGridsSet", 0);
  d.IsMarksSet = ini.Int(kGuide, "IsMarksSet", 0);
  d.GridSteps = ini.Int(kGuide, "GridSteps", 300);
  d.DisplayFrameSize = ini.Int(kGuide, "DisplayFrameSize", 15000);
  d.LSBRSBGuideLine = ini.Int(kColor, "LSBRSBGuideLine", 0xC0C0C0);
  d.IsLSBRSBGuideLineSet = ini.Int(kGuide, "IsLSBRSBGuideLineSet", 0);
  d.IsShiftVGuideLineSet = ini.Int(kGuide, "IsShiftVGuideLineSet", 1);
  d.ShiftStep = ini.Int(kGuide, "ShiftStep", 15);
  d.iDisconnectorOverlap = ini.Int(kGuide, "iDisconnectorOverlap", 10);
  d.GuideLineAngle = static_cast<float>(ini.Int(kGuide, "GuideLineAngle", 0));
  d.MeasureCursorColor = ini.Int(kColor, "MeasureCursorColor", 0x0000FF);
  d.MeasureCursor = ini.Int(kGuide, "MeasureCursor", 0);
  // The guide-line lists.
  FreeGuideLines();
  // load_lines sets the handles to null without freeing them, so the call above has to come first;
  // otherwise the blocks of an earlier load would be lost.
  load_lines(ini, "TotalHorzGuideLine", "HorzGuideLine", m_hHorzGuideLines, m_nHorzGuideLines);
  load_lines(ini, "TotalVertGuideLine", "VertGuideLine", m_hVertGuideLines, m_nVertGuideLines);
  // The editors' colours.
  c.FitToGuideLine = ini.Int(kColor, "Fit To Guide Line", 0x0000FF);
  c.BackgroundSC = ini.Int(kColor, "BackgroundSC", 0x0000FF);
  c.BackgroundZK = ini.Int(kColor, "BackgroundZK", 0x00FFFF);
  c.PointSelCol = ini.Int(kColor, "PointSelCol", 0xC0C0C0);
  c.OutlineColor = ini.Int(kColor, "OutlineColor", 0);
  c.StartColor = ini.Int(kColor, "StartColor", 0x0000FF);
  c.CornerColor = ini.Int(kColor, "CornerColor", 0x00FF00);
  c.CurveColor = ini.Int(kColor, "CurveColor", 0xFF0000);
  c.TangentColor = ini.Int(kColor, "TangentColor", 0x0000FF);
  c.OverlapColor = ini.Int(kColor, "OverlapColor", 0xC0C0C0);
  c.PreviewCharBKColor = ini.Int(kColor, "PreviewCharBKColor", 0xFFFFFF);
  c.colPreviewCharTxt = ini.Int(kColor, "colPreviewCharTxt", 0);
  // The words without keys.
  d.ShowVertGuideLines = 0;
  d.ShowHorzGuideLines = 0;
  d.Word17 = 0xFF0000;
  d.Word19 = 0xFF0000;
  // Print options.
  TextHeight = ini.Float(kPrint, "TextHeight", "0.0");
  PrintCharNumber = ini.Int(kPrint, "PrintCharNumber", 0);
  PrintInHex = ini.Int(kPrint, "PrintInHex", 0);
  PrintFillMode = ini.Int(kPrint, "PrintFillMode", 0);
  PrintMarks = ini.Int(kPrint, "PrintMarks", 0);
  PrintBoundingBox = ini.Int(kPrint, "PrintBoundingBox", 0);
  PrintEMSquare = ini.Int(kPrint, "PrintEMSquare", 0);
  PrintLSBRSB = ini.Int(kPrint, "PrintLSBRSB", 1);
  UseVerticalSetting = ini.Int(kPrint, "UseVerticalSetting", 0);
  SecondRectangle = ini.Int(kPrint, "SecondRectangle", 0);
  CharSize = ini.Float(kPrint, "CharSize", "150.0");
  SeveralCharSize = ini.Float(kPrint, "SeveralCharSize", "30.0");
  LineSpacing = ini.Float(kPrint, "LineSpacing", "3.0");
  CharSpacing = ini.Float(kPrint, "CharSpacing", "0.0");
  SecondRectPercent = ini.Float(kPrint, "SecondRectPercent", "90.0");
  d.iSensitiveOfSelection = ini.Float(kGuide, "iSensitiveOfSelection", "10.0");
  d.fZoomFactor = ini.Float(kGuide, "fZoomFactor", "2.0");
  d.PolygonConer = ini.Int(kSettings, "PolygonConer", 4);
  d.StarCorners = ini.Int(kSettings, "StarCorners", 5);
  // Backgrounds: a file name only when the file still exists.
  struct Bg {
    const char* nameKey;
    const char* numKey;
    char (*name)[PATH_MAX];
    std::int32_t* num;
  } bgs[] = {{"ZKBackgroundFileName", "ZKBackgroundCharNum", &ZKBackgroundFileName, &ZKBackgroundCharNum},
             {"BEBackgroundFileName", "BEBackgroundCharNum", &BEBackgroundFileName, &BEBackgroundCharNum},
             {"SCBackgroundFileName", "SCBackgroundCharNum", &SCBackgroundFileName, &SCBackgroundCharNum}};
  for (auto& bg : bgs) {
    const std::string name = ini.String(kBack, bg.nameKey, "");
    // A name too long for the array is dropped rather than cut, since a shortened path would name
    // another file. The character number is read even when the name is dropped.
    if (!name.empty() && name.size() < sizeof *bg.name && file_exists(name.c_str())) copy_name(*bg.name, name);
    else (*bg.name)[0] = '\0';
    *bg.num = ini.Int(kBack, bg.numKey, 0);
  }
  CurrentFormat = ini.Int(kBack, "CurrentFormat", 3);
}

// Mirrors LoadProfileSettings, so a setting added to one needs the same section, key and type in
// the other. Nothing reaches the file until Commit at the end.
bool GlimretSettings::SaveProfileSettings(const std::string& path) const {
  glimret::IniWriter w;
  const DisplaySettings& d = m_currentDisplay;
  const DisplayColours& c = m_currentColours;
  // A colour goes out as a decimal int and comes back with the same 32 bits through
  // ParseProfileInt: 0xC0C0C0 is stored as 12632256.
  auto u = [](COLORREF v) { return static_cast<int>(v); };
  w.Int(kColor, "XMinMax", u(d.XMinMax));
  w.Int(kColor, "YMinMax", u(d.YMinMax));
  w.Int(kColor, "BaseLine", u(d.BaseLine));
  w.Int(kColor, "CrossCursor", u(d.CrossCursor));
  w.Int(kColor, "Frame15000", u(d.Frame15000));
  w.Int(kColor, "SideBearing", u(d.SideBearing));
  w.Int(kColor, "Grids", u(d.Grids));
  w.Int(kColor, "FillDisplay", u(d.FillDisplay));
  w.Int(kColor, "PointSelCol", u(c.PointSelCol));
  w.Int(kColor, "OutlineColor", u(c.OutlineColor));
  w.Int(kColor, "Fit To Guide Line", u(c.FitToGuideLine));
  w.Int(kColor, "BackgroundSC", u(c.BackgroundSC));
  w.Int(kColor, "BackgroundZK", u(c.BackgroundZK));
  w.Int(kColor, "StartColor", u(c.StartColor));
  w.Int(kColor, "CornerColor", u(c.CornerColor));
  w.Int(kColor, "CurveColor", u(c.CurveColor));
  w.Int(kColor, "TangentColor", u(c.TangentColor));
  w.Int(kColor, "OverlapColor", u(c.OverlapColor));
  w.Int(kColor, "MeasureCursorColor", u(d.MeasureCursorColor));
  w.Int(kColor, "PreviewCharBKColor", u(c.PreviewCharBKColor));
  w.Int(kColor, "colPreviewCharTxt", u(c.colPreviewCharTxt));
  w.Int(kColor, "LSBRSBGuideLine", u(d.LSBRSBGuideLine));
  w.Int(kGuide, "IsLSBRSBGuideLineSet", d.IsLSBRSBGuideLineSet);
  w.Int(kGuide, "IsXMinMaxSet", d.IsXMinMaxSet);
  w.Int(kGuide, "IsYMinMaxSet", d.IsYMinMaxSet);
  w.Int(kGuide, "IsBaseLineSet", d.IsBaseLineSet);
  w.Int(kGuide, "IsCrossCursorSet", d.IsCrossCursorSet);
  w.Int(kGuide, "IsFrame15000Set", d.IsFrame15000Set);
  w.Int(kGuide, "IsSideBearingSet", d.IsSideBearingSet);
  w.Int(kGuide, "IsGridsSet", d.IsGridsSet);
  w.Int(kGuide, "IsFillDisplaySet", d.IsFillDisplaySet);
  w.Int(kGuide, "IsMarksSet", d.IsMarksSet);
  w.Int(kGuide, "IsShiftVGuideLineSet", d.IsShiftVGuideLineSet);
  w.Int(kGuide, "GridSteps", d.GridSteps);
  w.Int(kGuide, "DisplayFrameSize", d.DisplayFrameSize);
  w.Int(kGuide, "ShiftStep", d.ShiftStep);
  w.Int(kGuide, "iDisconnectorOverlap", d.iDisconnectorOverlap);
  w.Int(kGuide, "GuideLineAngle", truncate_angle(d.GuideLineAngle));
  w.Int(kGuide, "MeasureCursor", d.MeasureCursor);
  w.Int(kSettings, "PolygonConer", d.PolygonConer);
  w.Int(kSettings, "StarCorners", d.StarCorners);
  const auto horz = HorzGuideLines();
  // The total is the number of lines actually read back, not the member's count. Keys left in the
  // file from a longer list are not read again, because loading goes only as far as the total.
  w.Int(kGuide, "TotalHorzGuideLine", static_cast<int>(horz.size()));
  for (std::size_t i = 0; i < horz.size(); ++i) w.Int(kGuide, "HorzGuideLine" + std::to_string(i), horz[i]);
  const auto vert = VertGuideLines();
  w.Int(kGuide, "TotalVertGuideLine", static_cast<int>(vert.size()));
  for (std::size_t i = 0; i < vert.size(); ++i) w.Int(kGuide, "VertGuideLine" + std::to_string(i), vert[i]);
  w.Float(kPrint, "TextHeight", TextHeight);
  w.Int(kPrint, "PrintCharNumber", PrintCharNumber);
  w.Int(kPrint, "PrintInHex", PrintInHex);
  w.Int(kPrint, "PrintFillMode", PrintFillMode);
  w.Int(kPrint, "PrintMarks", PrintMarks);
  w.Int(kPrint, "PrintBoundingBox", PrintBoundingBox);
  w.Int(kPrint, "PrintEMSquare", PrintEMSquare);
  w.Int(kPrint, "PrintLSBRSB", PrintLSBRSB);
  w.Int(kPrint, "UseVerticalSetting", UseVerticalSetting);
  w.Int(kPrint, "SecondRectangle", SecondRectangle);
  w.Float(kPrint, "CharSize", CharSize);
  w.Float(kPrint, "SeveralCharSize", SeveralCharSize);
  w.Float(kPrint, "LineSpacing", LineSpacing);
  w.Float(kPrint, "CharSpacing", CharSpacing);
  w.Float(kPrint, "SecondRectPercent", SecondRectPercent);
  w.Float(kGuide, "iSensitiveOfSelection", d.iSensitiveOfSelection);
  w.Float(kGuide, "fZoomFactor", d.fZoomFactor);
  struct Bg {
    const char* nameKey;
    const char* numKey;
    const char* name;
    std::int32_t num;
  } bgs[] = {{"ZKBackgroundFileName", "ZKBackgroundCharNum", ZKBackgroundFileName, ZKBackgroundCharNum},
             {"BEBackgroundFileName", "BEBackgroundCharNum", BEBackgroundFileName, BEBackgroundCharNum},
             {"SCBackgroundFileName", "SCBackgroundCharNum", SCBackgroundFileName, SCBackgroundCharNum}};
  for (const auto& bg : bgs) {
    if (bg.name[0] == '\0') continue;
    // A name with a line break cannot be stored in a profile line.
    if (std::strpbrk(bg.name, "\r\n")) continue;
    w.String(kBack, bg.nameKey, bg.name);
    w.Int(kBack, bg.numKey, bg.num);
  }
  w.Int(kBack, "CurrentFormat", CurrentFormat);
  return w.Commit(path);
}

// Fills only the default copies; the current settings do not change until RestoreDefaultSettings
// copies them over, so this has to run before that call.
void GlimretSettings::SetDefaultSettings() {
  DisplaySettings& d = m_defaultDisplay;
  d = DisplaySettings{};
  d.XMinMax = 0;
  d.IsXMinMaxSet = 0;
  d.YMinMax = 0;
  d.IsYMinMaxSet = 0;
  d.BaseLine = 0;
  d.IsBaseLineSet = 1;
  d.CrossCursor = 0;
  d.IsCrossCursorSet = 0;
  d.Frame15000 = 0xFF0000;
  d.IsFrame15000Set = 1;
  d.SideBearing = 0x0000FF;
  d.IsSideBearingSet = 0;
  d.FillDisplay = 0;
  d.IsFillDisplaySet = 0;
  d.Grids = 0xC0C0C0;
  d.IsGridsSet = 0;
  d.IsMarksSet = 0;
  d.GridSteps = 300;
  d.DisplayFrameSize = 15000;
  d.LSBRSBGuideLine = 0xC0C0C0;
  d.IsLSBRSBGuideLineSet = 1;
  d.IsShiftVGuideLineSet = 1;
  d.ShiftStep = 15;
  d.iDisconnectorOverlap = 100;
  d.GuideLineAngle = 0;
  d.MeasureCursorColor = 0x0000FF;
  d.MeasureCursor = 1;
  d.iSensitiveOfSelection = 10.0f;
  d.fZoomFactor = 2.0f;
  d.PolygonConer = 4;
  d.StarCorners = 5;
  DisplayColours& c = m_defaultColours;
  c.FitToGuideLine = 0xC0C0C0;
  c.BackgroundSC = 0x0000FF;
  c.BackgroundZK = 0x00FFFF;
  c.PointSelCol = 0xC0C0C0;
  c.OutlineColor = 0;
  c.StartColor = 0x0000FF;
  c.CornerColor = 0x00FF00;
  c.CurveColor = 0xFF0000;
  c.TangentColor = 0x0000FF;
  c.OverlapColor = 0xC0C0C0;
  c.PreviewCharBKColor = 0xFFFFFF;
  c.colPreviewCharTxt = 0;
}

// The print options have no default copy and are set from constants, whereas display and colours
// are copied from the defaults. The guide-line lists are left as they are, being outside both
// structs.
void GlimretSettings::RestoreDefaultSettings() {
  TextHeight = 0;
  PrintInHex = 0;
  PrintFillMode = 0;
  PrintMarks = 0;
  PrintBoundingBox = 0;
  PrintEMSquare = 0;
  PrintLSBRSB = 1;
  UseVerticalSetting = 0;
  SecondRectangle = 0;
  CharSize = 150.0f;
  SeveralCharSize = 30.0f;
  LineSpacing = 15.0f;
  CharSpacing = 0;
  SecondRectPercent = 90.0f;
  m_currentDisplay = m_defaultDisplay;
  m_currentColours = m_defaultColours;
}

// ---------------------------------------------------------------------------

CProfileFile::CProfileFile(const std::string& directory, const std::string& name) {
  m_strPath = directory;
  if (m_strPath.empty() || (m_strPath.back() != '/' && m_strPath.back() != '\\')) m_strPath += '/';
  m_strPath += name + ".ini";
  for (char& ch : m_strPath)
    if (ch == '\\') ch = '/';
  std::vector<char> buf(kBufferSize, '\0');
  GetPrivateProfileSectionNames(buf.data(), kBufferSize, m_strPath.c_str());
  std::vector<std::string> names;
  for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  for (const auto& n : names) {
    Section s;
    s.name = n;
    std::fill(buf.begin(), buf.end(), '\0');
    GetPrivateProfileSection(n.c_str(), buf.data(), kBufferSize, m_strPath.c_str());
    for (const char* p = buf.data(); *p; p += std::strlen(p) + 1) {
      const std::string line = p;
      const auto eq = line.find('=');
      if (eq == std::string::npos) {
        // A line without = is kept as a key with an empty value, and the two vectors stay the same
        // length, which the index loops rely on.
        s.keys.push_back(line);
        s.values.emplace_back();
      } else {
        s.keys.push_back(line.substr(0, eq));
        s.values.push_back(line.substr(eq + 1));
      }
    }
    m_sections.push_back(std::move(s));
  }
}

// Saving happens here, so changes made with the setters reach the file even without a call to
// Flush, though a failure then goes unreported.
CProfileFile::~CProfileFile() { Flush(); }

// Writes each section whole, in place of what the file holds, so changes made to these sections by
// others since the constructor ran are overwritten. Sections are written whether changed or not,
// and one failure does not stop the rest.
bool CProfileFile::Flush() {
  bool ok = true;
  for (const auto& s : m_sections) {
    std::string block;
    for (std::size_t i = 0; i < s.keys.size(); ++i) {
      block += s.keys[i] + "=" + s.values[i];
      block += '\0';
    }
    block += '\0';
    if (!WritePrivateProfileSection(s.name.c_str(), block.data(), m_strPath.c_str())) ok = false;
  }
  return ok;
}

// Selects an existing section whatever its letter case, or adds an empty one, so a section is
// current in either case. The index is stored rather than a pointer, as push_back can move the
// sections.
void CProfileFile::SelectSection(const std::string& name) {
  for (std::size_t i = 0; i < m_sections.size(); ++i)
    if (strcasecmp(m_sections[i].name.c_str(), name.c_str()) == 0) {
      m_nCurrent = static_cast<int>(i);
      return;
    }
  Section s;
  s.name = name;
  m_sections.push_back(std::move(s));
  m_nCurrent = static_cast<int>(m_sections.size()) - 1;
}

// Searches the selected section from the start, so the first of two equal keys answers. Null means
// no such key or no section selected. The pointer is into the section's values and is good only
// until the next Set or SelectSection.
const std::string* CProfileFile::Find(const std::string& key) const {
  if (m_nCurrent < 0) return nullptr;
  const Section& s = m_sections[static_cast<std::size_t>(m_nCurrent)];
  for (std::size_t i = 0; i < s.keys.size(); ++i)
    if (strcasecmp(s.keys[i].c_str(), key.c_str()) == 0) return &s.values[i];
  return nullptr;
}

bool CProfileFile::GetBool(const std::string& key, bool def) const {
  const std::string* v = Find(key);
  // Any nonzero number is true; atoi reads a word such as yes as 0, which gives false.
  return v ? std::atoi(v->c_str()) != 0 : def;
}

int CProfileFile::GetInt(const std::string& key, int def) const {
  const std::string* v = Find(key);
  return v ? std::atoi(v->c_str()) : def;
}

std::string CProfileFile::GetString(const std::string& key, const std::string& def) const {
  const std::string* v = Find(key);
  return v ? *v : def;
}

// Changes only the copy in memory; Flush writes it. With no section selected, or with a key
// holding =, which would divide elsewhere on reading, the call has no effect.
void CProfileFile::Set(const std::string& key, const std::string& value) {
  if (m_nCurrent < 0) return;
  // A key or value with a line break would split into lines of its own.
  if (key.find_first_of("\r\n=") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) return;
  Section& s = m_sections[static_cast<std::size_t>(m_nCurrent)];
  for (std::size_t i = 0; i < s.keys.size(); ++i)
    if (strcasecmp(s.keys[i].c_str(), key.c_str()) == 0) {
      s.values[i] = value;
      return;
    }
  s.keys.push_back(key);
  s.values.push_back(value);
}

void CProfileFile::SetBool(const std::string& key, bool value) { Set(key, value ? "1" : "0"); }
void CProfileFile::SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }
void CProfileFile::SetString(const std::string& key, const std::string& value) { Set(key, value); }
