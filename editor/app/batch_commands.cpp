// The Batch menu's outline commands (batch_commands.h).
#include "editor/app/batch_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "editor/app/window_protocol.h"
#include "fontfiles/zkchardata.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "outside/rakvin/rakvin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/dynlib.h"
#include "platform/gui/wnd.h"

namespace glimret {

// Applies batch operations to a font given as a MetricsFont record, apart from any window, with
// the dialog values already in the arguments. The outline commands go through ForEachBatchChar,
// which walks BatchWorkList, reads a character, lets the command's lambda change it, writes it
// back, and saves the font at the end. RunMergeComposites parses its input first, then builds and
// stores characters and reopens the font. RunEpsOutput saves the font before a library reads it
// from disk. Scale factors, origin and angles are kept in one static shared by later runs.
BatchRemembered& BatchMemory() {
  static BatchRemembered m;
  return m;
}

// An empty selection means the whole index in index order. Otherwise the selection's own order is
// kept and numbers the font lacks drop out: an index of 65, 66, 67 with a selection of 67, 80, 65
// gives 67, 65.
std::vector<int> BatchWorkList(const MetricsFont& f, const std::vector<int>& selected) {
  std::vector<int> all;
  const int n = IndexWalkCount(f.index, f.count);
  for (int i = 0; i < n; ++i) all.push_back(IndexCharNumber(f.index, i));
  if (selected.empty()) return all;
  // A set makes the membership test cheap when a long selection meets a large index.
  const std::set<int> held(all.begin(), all.end());
  std::vector<int> out;
  for (int number : selected)
    if (number >= 0 && held.count(number)) out.push_back(number);
  return out;
}

int ForEachBatchChar(const MetricsFont& f, const std::vector<int>& selected, const std::function<void(ZKCharData&)>& op) {
  // Without an open record file nothing is read or written and the count is 0.
  if (!f.rec) return 0;
  CWaitCursor wait;
  int written = 0;
  // The work list is built once, before the first save, so writing characters back does not
  // disturb the walk.
  for (int number : BatchWorkList(f, selected)) {
    ZKCharData ch;
    if (Zeprin_GetCharKXY(f.rec, number, &ch) != 0) continue;
    op(ch);
    // Only successful saves count, so the result can be smaller than the work list. A character
    // that op left alone is saved and counted too.
    if (Zeprin_SaveCharKXY(f.rec, number, &ch) == 0) ++written;
  }
  // The characters reach the file now, not only when the font is closed:
  // the EPS export and any other reader of the file see the changes.
  Zeprin_SaveFont(f.rec);
  return written;
}

// ---------------------------------------------------------------- Scale

namespace {
// Cuts toward zero, so 12.9 gives 12 and -12.9 gives -12. NaN and infinity give 0 and large values
// are clamped, because converting a double that does not fit an int is undefined in C++.
int TruncToInt(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}
// A missing header or a zero body size gives 1000, so callers do not have to test for either.
int Em(const MetricsFont& f) { return f.header && f.header[kHeaderBodySize] ? f.header[kHeaderBodySize] : 1000; }
}  // namespace

// Origin 2 is the point 0, 0 and origin 3 the middle of the em square, 500, 500 for an em of 1000.
// Other values take the middle of the selected contours or, without them, of the bounding box.
void ScaleCentre(ZKCharData& ch, int origin, int em, int& cx, int& cy) {
  cx = cy = 0;
  if (origin == 2) return;
  if (origin == 3) {
    cx = cy = em / 2;
    return;
  }
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // Both calls must succeed; if the selection's limits cannot be found, the code below falls back
  // to the character's bounding box.
  if (Molvar_HasContourSelected(&ch) && Molvar_FindSelectionXYMinMax(&ch, &x0, &x1, &y0, &y1)) {
    cx = TruncToInt((x0 + x1) / 2);
    cy = TruncToInt((y0 + y1) / 2);
    return;
  }
  cx = (ch.SignedWord(ZKCharData::kXMin) + ch.SignedWord(ZKCharData::kXMax)) / 2;
  cy = (ch.SignedWord(ZKCharData::kYMin) + ch.SignedWord(ZKCharData::kYMax)) / 2;
}

int RunScale(const MetricsFont& f, const std::vector<int>& selected, const ScaleParams& p) {
  BatchRemembered& m = BatchMemory();
  // The values are remembered before the work starts, so they are kept even when no character
  // could be written.
  m.scaleX = p.x;
  m.scaleY = p.y;
  m.scaleOrigin = p.origin;
  const float sx = p.x / 100.0f, sy = p.y / 100.0f;
  const int em = Em(f);
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) {
    // Leaves the outline as it is at 100 per cent both ways. The character is still saved and
    // counted by ForEachBatchChar.
    if (p.x == 100 && p.y == 100) return;
    int cx = 0, cy = 0;
    ScaleCentre(ch, p.origin, em, cx, cy);
    if (Molvar_HasContourSelected(&ch)) {
      // With a selection only the selected contours are scaled, all about one centre, and the
      // return keeps the side lines where they were.
      for (int c = 0; c < ch.m_nContours; ++c)
        if (Molvar_IsContourSelected(&ch, c)) Molvar_ScaleContour(&ch, c, sx, sy, cx, cy);
      return;
    }
    Molvar_ScaleChar(&ch, sx, sy, cx, cy);
    if (p.scaleSidebearings) {
      // Moves the side line about the outline's centre: cx 300, a line at 100 and sx 1.5 give 300
      // + (100 - 300) * 1.5 = 0. Working in double and ending in TruncToInt keeps a huge factor
      // from overflowing the int.
      ch.m_leftLine = TruncToInt(cx + (static_cast<double>(ch.m_leftLine) - cx) * sx);
      ch.m_rightLine = TruncToInt(cx + (static_cast<double>(ch.m_rightLine) - cx) * sx);
    }
  });
}

// ---------------------------------------------------------------- Contouring

void ContouringBlock(const ContouringParams& p, int em, float block[20]) {
  // The whole block is cleared first because slots 14, 15, 18 and 19 are not set below.
  std::fill(block, block + 20, 0.0f);
  for (int i = 0; i < 6; ++i) {
    block[i] = p.x[i];
    block[6 + i] = p.y[i];
  }
  block[12] = p.fx;
  block[13] = p.fy;
  block[16] = static_cast<float>(em);
  block[17] = p.keepBaseLine ? 1.0f : 0.0f;
}

// Gives one of 11, 12, 31 and 32: removing overlaps without cutting corners is 1 + 10 = 11.
int ContouringMode(const ContouringParams& p) { return (p.cutCorners ? 2 : 1) + (p.removeOverlaps ? 10 : 30); }

// The caller must supply 18 floats. Words 14 to 17 are switches here, and a value other than zero
// turns one on.
ContouringParams ContouringFromDocument(const float v[18]) {
  ContouringParams p;
  for (int i = 0; i < 6; ++i) {
    p.x[i] = v[i];
    p.y[i] = v[6 + i];
  }
  p.fx = v[12];
  p.fy = v[13];
  p.cutCorners = v[14] != 0;
  p.withOriginal = v[15] != 0;
  p.removeOverlaps = v[16] != 0;
  p.keepBaseLine = v[17] != 0;
  return p;
}

int RunContouring(const MetricsFont& f, const std::vector<int>& selected, const ContouringParams& p) {
  const int mode = ContouringMode(p);
  const int em = Em(f);
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) {
    // Filled anew for each character, so whatever the operation writes into the block does not
    // reach the next one.
    float block[20];
    ContouringBlock(p, em, block);
    Jastro_Contouring(&ch, block, p.withOriginal ? 1 : 0, mode);
  });
}

// ---------------------------------------------------------------- the others

int HiddenLineMode(int choice) {
  switch (choice) {
    case kHiddenUnion: return 3;
    case kHiddenIntersection: return 0;
    case kHiddenFirstMinusSecond: return 1;
    case kHiddenSecondMinusFirst: return 2;
    // A choice outside the four known ones acts as Union.
    default: return 3;
  }
}

int RunHiddenLine(const MetricsFont& f, const std::vector<int>& selected, int choice, void* document) {
  const int mode = HiddenLineMode(choice);
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) { Jastro_HiddenLine(&ch, mode, document); });
}

int RunItalic(const MetricsFont& f, const std::vector<int>& selected, float angle) {
  // Only the remembered angle is cut to a whole number; the characters are slanted by the full
  // value.
  BatchMemory().italicAngle = TruncToInt(angle);
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) { Molvar_ItalicCharacter(&ch, angle); });
}

int RunRotate(const MetricsFont& f, const std::vector<int>& selected, float angle) {
  // As with italic, 7.5 is remembered as 7 but applied as 7.5.
  BatchMemory().rotationAngle = TruncToInt(angle);
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) { Molvar_RotateChar(&ch, angle); });
}

int RunMirror(const MetricsFont& f, const std::vector<int>& selected, bool leftRight) {
  return ForEachBatchChar(f, selected, [&](ZKCharData& ch) { leftRight ? Molvar_MirrorX(&ch) : Molvar_MirrorY(&ch); });
}

// ---------------------------------------------------------------- composites

namespace {

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// A decimal character number 0..65534, nothing else in the field.
bool CharNumber(const std::string& field, int& out) {
  const std::string t = Trim(field);
  // Six digits at most keep the value far inside the range of long, so strtol cannot overflow; the
  // test against 65534 then refuses the rest. On failure out is not written.
  if (t.empty() || t.size() > 6) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  const long v = std::strtol(t.c_str(), nullptr, 10);
  if (v > 65534) return false;
  out = static_cast<int>(v);
  return true;
}

// Empty fields are kept and the last field is added after the loop, so "65," gives "65" and "" and
// an empty text gives one empty field.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// Longest composite line taken whole; longer ones are listed as skipped.
constexpr std::size_t kMaxCompositeLine = 4096;

}  // namespace

CompositeInput ParseCompositeFile(const std::string& text) {
  CompositeInput in;
  // Lines end at CR or LF; the empty line between CR and LF is passed over.
  std::vector<std::string> raws;
  std::string cur;
  for (char ch : text) {
    if (ch == '\r' || ch == '\n') {
      raws.push_back(cur);
      cur.clear();
    } else if (cur.size() <= kMaxCompositeLine) {
      cur += ch;
    }
  }
  // Takes the last line when the text does not end with a line break; after a final line break
  // this is an empty line and is passed over.
  raws.push_back(cur);
  for (const std::string& raw : raws) {
    const std::string line = Trim(raw);
    // Comments are dropped before the length test, so an overlong comment is not listed as
    // skipped.
    if (line.empty() || line[0] == '/') continue;
    // Tests the untrimmed text, so blanks at the ends count toward the limit. The list gets only
    // the first 60 characters.
    if (raw.size() > kMaxCompositeLine) {
      in.skipped.push_back(line.substr(0, 60) + "...");
      continue;
    }
    const std::vector<std::string> fields = Split(line, ';');
    // At least a composite, a base and one component are needed. The loop stops at the first bad
    // field, and an empty field is bad too, so numbers is only used when every field was read.
    bool ok = fields.size() >= 3;
    std::vector<int> numbers;
    for (std::size_t i = 0; ok && i < fields.size(); ++i) {
      int v = 0;
      ok = CharNumber(fields[i], v);
      numbers.push_back(v);
    }
    if (!ok) {
      in.skipped.push_back(line);
      continue;
    }
    CompositeLine c;
    c.source = line;
    // The line "193;65;701" gives composite 193, base 65 and the single component 701; further
    // fields become further components in the order written.
    c.composite = numbers[0];
    c.base = numbers[1];
    c.components.assign(numbers.begin() + 2, numbers.end());
    in.lines.push_back(std::move(c));
  }
  return in;
}

CompositeInput ParseCompositeLists(const std::string& bases, const std::string& composites, int accent) {
  CompositeInput in;
  const std::vector<std::string> b = Split(bases, ','), c = Split(composites, ',');
  // Pairs go by position up to the end of the shorter list; a pair blank on both sides is ignored.
  for (std::size_t i = 0; i < b.size() && i < c.size(); ++i) {
    if (Trim(b[i]).empty() && Trim(c[i]).empty()) continue;
    CompositeLine line;
    line.source = Trim(b[i]) + " -> " + Trim(c[i]);
    int base = 0, composite = 0;
    // The accent belongs to each pair, so one outside 0..65534 sends every pair that is not blank
    // to the skipped list.
    if (!CharNumber(b[i], base) || !CharNumber(c[i], composite) || accent < 0 || accent > 65534) {
      in.skipped.push_back(line.source);
      continue;
    }
    line.base = base;
    line.composite = composite;
    line.components = {accent};
    in.lines.push_back(std::move(line));
  }
  return in;
}

int RunMergeComposites(MetricsFont& f, const MergeParams& p, OverwriteQuestion ask) {
  // The result is the number of composites written, or -1 after a cancel. A font that is not open
  // and a composite file that cannot be opened both give 0.
  if (!f.rec || !f.header) return 0;
  CompositeInput in;
  if (p.fromFile) {
    std::ifstream file(p.filePath, std::ios::binary);
    if (!file) {
      const std::string text = "The composite file " + p.filePath + " cannot be read.";
      AfxMessageBox(text.c_str(), MB_OK);
      return 0;
    }
    std::stringstream s;
    s << file.rdbuf();
    in = ParseCompositeFile(s.str());
  } else {
    in = ParseCompositeLists(p.bases, p.composites, p.accent);
  }
  // The default question offers only yes, no and cancel; the "always" and "never" answers can come
  // only from a question supplied by the caller.
  if (!ask)
    ask = [](int number) {
      const std::string q = "Do you really want to overwrite the character " + std::to_string(number) + " ?";
      const int a = AfxMessageBox(q.c_str(), MB_YESNOCANCEL);
      return a == IDYES ? kOverwriteYes : a == IDNO ? kOverwriteNo : kOverwriteCancel;
    };

  CWaitCursor wait;
  const int mode = p.adjustment + 1;
  bool askMode = true, neverMode = false, cancelled = false;
  int written = 0;
  std::vector<std::string> skipped = in.skipped;
  const std::vector<int> held = BatchWorkList(f, {});
  // Kept up to date during the loop: a composite stored by an earlier line counts as present, so a
  // later line may use it as base or component, and naming it again as a composite brings up the
  // overwrite question.
  std::set<int> present(held.begin(), held.end());
  for (const CompositeLine& line : in.lines) {
    // Every character the line names must be in the font.
    std::vector<int> missing;
    if (!present.count(line.base)) missing.push_back(line.base);
    for (int c : line.components)
      if (!present.count(c)) missing.push_back(c);
    if (!missing.empty()) {
      std::string why = line.source + " (missing";
      for (int m : missing) why += " " + std::to_string(m);
      skipped.push_back(why + ")");
      continue;
    }
    // The base is a copy in memory that takes in the components one after another. Nothing reaches
    // the font until the save below, so a failed read leaves no half-made character.
    ZKCharData base;
    if (Zeprin_GetCharKXY(f.rec, line.base, &base) != 0) {
      skipped.push_back(line.source + " (unreadable " + std::to_string(line.base) + ")");
      continue;
    }
    bool ok = true;
    for (int c : line.components) {
      ZKCharData part;
      if (Zeprin_GetCharKXY(f.rec, c, &part) != 0) {
        ok = false;
        break;
      }
      Molvar_MergeChar(&base, &part, p.x, p.y, p.yOffset, mode, p.keepWidth ? 1 : 0);
    }
    if (!ok) {
      skipped.push_back(line.source + " (unreadable component)");
      continue;
    }
    // The copy came from the base character, so it must be given the composite's number. The
    // parsers limit numbers to 65534, which fits the 16-bit word.
    base.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(line.composite);
    bool write = true;
    // Composites with a new number skip this block and are written even after "never", which only
    // holds back existing characters. After "always" the block is skipped for existing ones as
    // well.
    if (present.count(line.composite) && askMode) {
      if (neverMode) {
        write = false;
      } else {
        switch (ask(line.composite)) {
          case kOverwriteYes: break;
          case kOverwriteAlways: askMode = false; break;
          case kOverwriteNo: write = false; break;
          case kOverwriteNever:
            neverMode = true;
            write = false;
            break;
          // This break leaves only the switch, so the flag is needed to end the loop below and to
          // return -1.
          case kOverwriteCancel: cancelled = true; break;
        }
      }
    }
    if (cancelled) break;
    if (!write) continue;
    std::int32_t o1 = 0, o2 = 0;
    if (Zeprin_SaveCharKXY_New(0, f.rec, line.composite, &base, &o1, &o2) == 0) {
      ++written;
      present.insert(line.composite);
    }
  }
  // Runs after a cancel too, because composites written before it remain in the font.
  ReopenFont(*f.rec, f.header, f.index, f.count);
  if (!skipped.empty()) {
    std::string text = "These composites were not made:";
    // The message is limited to 30 entries so that it does not grow with a bad file: 35 skipped
    // lines show 30 and "... and 5 more".
    const std::size_t shown = std::min<std::size_t>(skipped.size(), 30);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + skipped[i];
    if (skipped.size() > shown) text += "\n... and " + std::to_string(skipped.size() - shown) + " more";
    AfxMessageBox(text.c_str(), MB_OK);
  }
  return cancelled ? -1 : written;
}

// ---------------------------------------------------------------- EPS Output

int ExportFontToEps(ZkToEpsFn convert, const std::string& fontPath, const std::string& basePath,
                    const EpsExportOptions& o, int selection, int oneFile, int from, int to, int overwrite,
                    void* blocks[5]) {
  if (convert == nullptr) return -1;
  // Copies both paths into buffers with a closing zero, which stay alive until the converter has
  // returned.
  std::vector<char> font(fontPath.begin(), fontPath.end()), base(basePath.begin(), basePath.end());
  font.push_back('\0');
  base.push_back('\0');
  // Ten work arrays of 30000 entries: nine of 4 bytes, one of 2.
  std::vector<std::vector<std::uint8_t>> a;
  for (int k = 0; k < 10; ++k) a.emplace_back(static_cast<std::size_t>(rakvin::kMaxPoints) * (k == 9 ? 2 : 4), 0);
  int status = 0;
  convert(font.data(), selection, oneFile, from, to, overwrite, base.data(), &o, blocks[0], blocks[1], blocks[2],
          blocks[3], blocks[4], a[0].data(), a[1].data(), a[2].data(), a[3].data(), a[4].data(), a[5].data(),
          a[6].data(), a[7].data(), a[8].data(), a[9].data(), 1, &status);
  return status;
}

int RunEpsOutput(const MetricsFont& font, const std::string& fontPath, const EpsParams& p) {
  // Loaded once and kept: the converter's own classes stay valid for the
  // rest of the run (unloading it would leave them registered).
  static orl::gui::SuiteLibrary lib("Rakvin.DLL");
  auto convert = reinterpret_cast<ZkToEpsFn>(lib.resolve("zktoeps_interface"));
  if (convert == nullptr) {
    AfxMessageBox("The EPS converter Rakvin.DLL cannot be loaded.", MB_OK);
    return -1;
  }
  // The converter reads the font file: what the font holds goes there first.
  if (font.rec) Zeprin_SaveFont(font.rec);
  // Drops three characters from the end, as in "sample.be" to "sample". A path of three characters
  // or fewer leaves the base empty.
  const std::string base = fontPath.size() > 3 ? fontPath.substr(0, fontPath.size() - 3) : std::string();
  const EpsExportOptions o{p.width,
                           p.height,
                           p.resolution,
                           static_cast<float>(p.sizeChoice),
                           p.tiff ? 1.0f : 0.0f,
                           static_cast<float>(p.compression),
                           p.transparent ? 1.0f : 0.0f};
  static const int kSelection[3] = {1, 0, 2};  // Single, All, Group
  // Radio index 0 becomes 1, index 1 becomes 0 and index 2 stays 2; an index out of range is
  // treated as All.
  const int selection = p.selection >= 0 && p.selection <= 2 ? kSelection[p.selection] : 0;
  const std::size_t sizes[5] = {2000000, 2000000, 120000, 120000, 60000};
  std::vector<std::vector<std::uint8_t>> blocks;
  void* addresses[5];
  // Allocates the five work blocks, zeroed and 4,300,000 bytes together. Their addresses survive
  // the growth of the outer vector because moving an inner vector keeps its buffer.
  for (int k = 0; k < 5; ++k) {
    blocks.emplace_back(sizes[k], 0);
    addresses[k] = blocks.back().data();
  }
  CWaitCursor wait;
  // Hands back the converter's own status, which starts at 0; -1 is returned earlier when the
  // library gave no entry point.
  return ExportFontToEps(convert, fontPath, base, o, selection, p.oneFile ? 1 : 0, p.from, p.to,
                         p.allowOverwrite ? 1 : 0, addresses);
}

}  // namespace glimret
