// The Metrics command (metrics_command.h).
#include "editor/app/metrics_command.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/metrics_file.h"
#include "editor/app/window_protocol.h"
#include "fontfiles/cha_table.h"
#include "fontfiles/zkchardata.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/wnd.h"

// Changes the side bearings of a font's characters by a rule or from an imported list, or exports
// their metrics. RunMetricsCommand turns the selection into a work list and either passes it to
// Export or walks it, taking one character at a time through read, compute, clamp and save. An
// import fills its sorted MetricsList before the walk starts, so a file that cannot be read ends
// the command with no character changed. Export sends its output through a CMetricsWriter, which
// must be closed to keep the file or abandoned to drop it.
CMetricsWriter::CMetricsWriter(const char* path, const CGlimretDoc* doc)
    : CMetricsWriter(path, doc ? doc->m_fontHeader : nullptr) {}

namespace glimret {
namespace {

// Drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2. Infinities and NaN give 0, and
// the clamp comes before the cast because converting a double outside the 32-bit range is
// undefined.
std::int32_t Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  return static_cast<std::int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
}

std::int32_t Word(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

// Changes ASCII letters only, so the bytes of accented or multi-byte names pass through untouched.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The upper-cased text after the last dot of the file name, so "a/x.afm" gives "AFM". A dot in a
// directory name does not count: "a.b/x" gives an empty string.
std::string Extension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return Upper(path.substr(dot + 1));
}

void Say(const char* text) { AfxMessageBox(text, MB_OK); }

// The characters to work on: the selected numbers the font holds, in their
// order, else every index entry in index order.
std::vector<int> WorkList(const MetricsFont& f, const std::vector<int>& selected) {
  std::vector<int> all;
  const int n = IndexWalkCount(f.index, f.count);
  for (int i = 0; i < n; ++i) all.push_back(IndexCharNumber(f.index, i));
  if (selected.empty()) return all;
  const std::set<int> held(all.begin(), all.end());
  std::vector<int> out;
  // The index can yield -1 for a cell without a number, so -1 may be in the set and needs its own
  // test. A number selected twice stays twice, and a selection the font holds nothing of gives an
  // empty list, not the whole font.
  for (int number : selected)
    if (number >= 0 && held.count(number)) out.push_back(number);
  return out;
}

// Every character of another BE font as (number, LSB, RSB, outline width),
// in index order. False when the font cannot be opened.
bool LoadOtherFont(const std::string& path, MetricsList& list) {
  // Emptied first, so every failure below returns with nothing for the caller to free.
  FreeMetricsList(list);
  BrennoFileAccessParam rec;
  rec.m_nFileKind = kFileKindBE;
  if (path.empty() || path.size() >= sizeof rec.m_szFilePath) return false;
  // A path without a font is refused here, before the file layer's own
  // message about it.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  const int unit = UnitPool().GetFreeUnit();
  if (unit < 0) return false;
  rec.m_nUnit = unit;
  rec.m_nFlag = 4;  // read-only: a wrong path never makes a font
  rec.m_nStatus = 0;
  std::uint16_t header[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  UnitPool().TakeUnit(unit);
  const int st = OpenFont(rec, header, index, count);
  if (st != 0) {
    // The unit goes back on both ways out: here after a failed open, and below once CloseFont is
    // done with it.
    UnitPool().ReleaseUnit(unit);
    return false;
  }
  std::vector<MetricsEntry> entries;
  const int n = IndexWalkCount(index, count);
  for (int i = 0; i < n; ++i) {
    const int number = IndexCharNumber(index, i);
    ZKCharData ch;
    if (number < 0 || ReadChar(rec, number, ch) != 0) continue;
    // The last value is the outline's extent, 0 without points, while lists read from files hold
    // the advance width there. The import loop does not use it.
    entries.push_back({number, ch.SignedWord(ZKCharData::kLeftSideBearing), ch.SignedWord(ZKCharData::kRightSideBearing),
                       ch.PointCount() ? ch.SignedWord(ZKCharData::kXMax) - ch.SignedWord(ZKCharData::kXMin) : 0});
  }
  CloseFont(rec, index);
  UnitPool().ReleaseUnit(unit);
  // FindMetrics searches by halving, so the list must be in rising number order. The stable sort
  // keeps equal numbers in index order, and the unique step then keeps the first of them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MetricsEntry& a, const MetricsEntry& b) { return a.number < b.number; });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const MetricsEntry& a, const MetricsEntry& b) { return a.number == b.number; }),
                entries.end());
  if (!entries.empty()) {
    // The array passes to the list and is released by FreeMetricsList with delete[]. A font
    // without readable characters still counts as loaded, with no entries.
    list.entries = new MetricsEntry[entries.size()];
    std::copy(entries.begin(), entries.end(), list.entries);
    list.count = static_cast<std::int32_t>(entries.size());
  }
  return true;
}

std::string Notice(const MetricsOptions& o) {
  if (!o.notice.empty()) return o.notice;
  if (CWinApp* app = AfxGetApp()) {
    const CString s = app->GetProfileString("Settings", "AFMNotice", kDefaultAfmNotice);
    // An empty profile entry counts as not set and falls through to the default.
    if (!s.IsEmpty()) return std::string(static_cast<const char*>(s));
  }
  return kDefaultAfmNotice;
}

int CannotWrite(const std::string& path) {
  const std::string text = "The file " + path + " cannot be written.";
  Say(text.c_str());
  return 1;
}

// Mode 9: the TXT or AFM export of the work list.
int Export(MetricsFont f, const std::vector<int>& work, const MetricsOptions& o, CWnd* parent) {
  std::string path = o.exportPath;
  if (path.empty()) {
    CFileDialog dlg(FALSE, "*", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "TXT Files (*.txt)|*.txt|AFM Files (*.afm)|*.afm||", parent);
    if (dlg.DoModal() != IDOK) return 2;
    path = dlg.GetPathName();
  }
  const std::string ext = Extension(path);
  // The writer remembers a failed write and skips the later ones, so the loops below need no
  // checks and Close reports the failure.
  CMetricsWriter w(path.c_str(), f.header);
  if (!w.IsOpen()) return CannotWrite(path);
  w.m_strNotice = Notice(o);
  w.m_time = static_cast<std::time_t>(o.time);
  if (ext == "TXT") {
    for (int number : work) {
      ZKCharData ch;
      if (ReadChar(*f.rec, number, ch) == 0) w.WriteTxtLine(ch);
    }
  } else if (ext == "AFM") {
    ChaTable t;
    ChaInit(&t);
    if (o.layoutPath.empty() || ChaRead(o.layoutPath.c_str(), &t) != 0) {
      // Nothing is written, and an older file keeps its contents.
      ChaFree(&t);
      // Without this the writer's destructor would call Close and commit the file with nothing in
      // it.
      w.Abandon();
      return 1;
    }
    const int brenno = ChaGetKeyId(t, "BrennoNum"), psName = ChaGetKeyId(t, "PSName"), anNum = ChaGetKeyId(t, "ANNum");
    const char* missing = brenno <= 0 ? "BrennoNum is not in the cha file"
                          : psName <= 0 ? "PSName is not in the cha file"
                          : anNum <= 0 ? "ANSNum is not in the cha file"
                                       : nullptr;
    if (missing) {
      ChaFree(&t);
      w.Abandon();
      Say(missing);
      return 1;
    }
    // The font box over every character of the font, whatever the selection.
    bool any = false;
    AfmBox box{0, 0, 0, 0};
    const int n = IndexWalkCount(f.index, f.count);
    for (int i = 0; i < n; ++i) {
      ZKCharData ch;
      // Characters without points are skipped because AfmCharBox gives zeros for them, which would
      // pull the font box to the origin.
      if (ReadChar(*f.rec, IndexCharNumber(f.index, i), ch) != 0 || ch.PointCount() == 0) continue;
      const AfmBox b = AfmCharBox(ch);
      // The first box replaces the zero start value. Merging with it would turn a left edge of 50
      // into 0.
      if (!any) box = b;
      box = {std::min(box.llx, b.llx), std::min(box.lly, b.lly), std::max(box.urx, b.urx), std::max(box.ury, b.ury)};
      any = true;
    }
    w.WriteHeader(box.llx, box.lly, box.urx, box.ury);
    for (int number : work) {
      const std::int32_t key = number;
      // One result slot each, so a single code and a single name are taken per character. A
      // character lacking either in the layout is left out of the export, though it still counted
      // for the font box.
      std::int16_t codes[1] = {-1}, nCodes = 0, nNames = 0;
      char* names[1] = {nullptr};
      ChaLookup(t, brenno, anNum, &key, &nCodes, codes, 1);
      ChaLookup(t, brenno, psName, &key, &nNames, names, 1);
      if (nCodes < 1 || nNames < 1 || !names[0]) continue;
      ZKCharData ch;
      if (ReadChar(*f.rec, number, ch) == 0) w.WriteAfmChar(ch, names[0], codes[0]);
    }
    // WriteAfmChar has already copied the names into the writer's own text, so the table can go
    // before WriteTrailer puts out the collected lines.
    ChaFree(&t);
    w.WriteTrailer();
  }
  // Any other extension leaves the file empty.
  if (!w.Close()) return CannotWrite(path);
  return 0;
}

}  // namespace

// Here total is the stored advance width and width the outline's extent. Results may exceed 16
// bits, which the caller clamps, and modes outside 0 to 5 leave both values as they are.
void ApplyMetricsRule(const MetricsOptions& o, std::int32_t total, std::int32_t width, std::int32_t& lsb,
                      std::int32_t& rsb) {
  // Splits a difference over both sides and gives the odd unit to the right: 5 adds 2 and 3, -5
  // adds -2 and -3.
  auto symmetrical = [&](std::int32_t d) {
    lsb += d / 2;
    rsb += d / 2;
    if (d % 2 == 1) ++rsb;
    if (d % 2 == -1) --rsb;
  };
  switch (o.mode) {
    case kMetricsSetAbsolute:
      // This is the one mode that looks at the LSB and RSB boxes; the others treat both sides.
      if (o.lsb) lsb = Trunc(o.lsbValue);
      if (o.rsb) rsb = Trunc(o.rsbValue);
      break;
    case kMetricsSetRelative:
      lsb = Trunc(static_cast<double>(lsb) + o.lsbValue);
      rsb = Trunc(static_cast<double>(rsb) + o.rsbValue);
      break;
    case kMetricsScale:
      lsb = Trunc(static_cast<double>(lsb) * o.lsbValue);
      rsb = Trunc(static_cast<double>(rsb) * o.rsbValue);
      break;
    case kMetricsSymmetrical:
      symmetrical(Trunc(static_cast<double>(o.width) - total));
      break;
    case kMetricsProportional: {
      const std::int64_t s = static_cast<std::int64_t>(lsb) + rsb;
      const double t = static_cast<double>(o.width) - width;
      // A positive product means both bearings have the same sign and neither is 0, so their ratio
      // can be kept. With width 600, an outline of 400 and bearings 30 and 70, the remaining 200
      // becomes 60 and 140.
      if (s != 0 && static_cast<std::int64_t>(lsb) * rsb > 0) {
        lsb = Trunc(lsb * (t / static_cast<double>(s)));
        // Taken from the truncated LSB so that the sum still fits: bearings 1 and 2 spread over
        // 100 give 33 and 67, not 33 and 66.
        rsb = Trunc(t - lsb);
      } else {
        symmetrical(Trunc(static_cast<double>(o.width) - total));
      }
      break;
    }
    case kMetricsShift:
      // Opposite changes move the outline between its side lines, and a whole-number shift keeps
      // the sum of the bearings.
      lsb = Trunc(static_cast<double>(lsb) + o.shiftX);
      rsb = Trunc(static_cast<double>(rsb) - o.shiftX);
      break;
    default: break;
  }
}

int RunMetricsCommand(MetricsFont f, const std::vector<int>& selected, const MetricsOptions& o, CWnd* parent) {
  if (!f.rec || !f.header) return 1;
  CWaitCursor wait;
  const std::vector<int> work = WorkList(f, selected);
  if (o.mode == kMetricsExport) return Export(f, work, o, parent);
  if (o.mode < kMetricsSetAbsolute || o.mode > kMetricsOtherFont) return 0;

  MetricsList list;
  double factor = 1.0;
  const bool imports = o.mode >= kMetricsAfm;
  if (imports) {
    const std::string ext = Extension(o.importPath);
    bool ok = true;
    if (o.mode == kMetricsOtherFont || (o.mode == kMetricsAfm && ext == "BE")) {
      if (!LoadOtherFont(o.importPath, list)) {
        Say("wrong by open file");
        return 1;
      }
    } else {
      // A PAR line without its width still gives both side bearings.
      const int st = o.mode == kMetricsTxt ? ReadMetricsFileAs(list, o.importPath.c_str(), nullptr, false)
                                           : ReadMetricsFile(list, o.importPath.c_str(), o.layoutPath.c_str());
      ok = st == kMetricsRead || st == kMetricsNoWidth;
      // AFM values count 1000 units to the body size, so with a body size of 2048 an LSB of 50
      // becomes 102. The other sources are taken as font units already.
      if (ok && o.mode == kMetricsAfm && ext == "AFM") factor = f.header[kHeaderBodySize] / 1000.0;
    }
    if (!ok) {
      FreeMetricsList(list);
      Say("Cha File has error");
      return 1;
    }
  }

  for (int number : work) {
    ZKCharData ch;
    if (ReadChar(*f.rec, number, ch) != 0) continue;
    std::int32_t lsb = ch.SignedWord(ZKCharData::kLeftSideBearing);
    std::int32_t rsb = ch.SignedWord(ZKCharData::kRightSideBearing);
    // The advance width is read unsigned, unlike the bearings, so 40000 stays 40000.
    const std::int32_t total = ch.m_header[ZKCharData::kAdvanceWidth];
    const std::int32_t xmin = ch.SignedWord(ZKCharData::kXMin), xmax = ch.SignedWord(ZKCharData::kXMax);
    // The outline's extent, from the extrema (the stored word may be stale).
    const std::int32_t width = ch.PointCount() ? xmax - xmin : 0;
    if (imports) {
      std::int32_t l = 0, r = 0, w = 0;
      // A character missing from the list keeps its bearings but is still saved below, with its
      // widths and side lines worked out anew.
      if (FindMetrics(list, number, l, r, w)) {
        lsb = Trunc(l * factor);
        rsb = Trunc(r * factor);
      }
    } else {
      // Only the vertical part moves the outline, so the XMin and XMax read above still hold. The
      // horizontal part is made through the bearings.
      if (o.mode == kMetricsShift) Molvar_ShiftChar(&ch, 0.0f, o.shiftY);
      ApplyMetricsRule(o, total, width, lsb, rsb);
    }
    // Clamped before anything is derived from them, so the stored words, the advance width and the
    // side lines agree.
    lsb = Word(lsb);
    rsb = Word(rsb);
    ch.m_header[ZKCharData::kBlackWidth] = static_cast<std::uint16_t>(width);
    ch.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(lsb);
    ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(rsb);
    // The advance word is unsigned: an outline of 100 with bearings -80 and -50 would come to -30
    // and is stored as 0.
    ch.m_header[ZKCharData::kAdvanceWidth] =
        static_cast<std::uint16_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(width) + lsb + rsb, 0, 65535));
    ch.m_leftLine = xmin - lsb;
    ch.m_rightLine = xmax + rsb;
    Zeprin_SaveCharKXY(f.rec, number, &ch);
  }
  FreeMetricsList(list);
  return 0;
}

int RunMetricsCommand(CGlimretDoc* doc, const std::vector<int>& selected, const MetricsOptions& o, CWnd* parent) {
  if (!doc) return 1;
  return RunMetricsCommand(MetricsFont{&doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, doc->m_nCharacters},
                           selected, o, parent);
}

}  // namespace glimret
