// The Batch commands of the font administration window (batch_changes.h).
#include "editor/app/batch_changes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "editor/app/font_admin_frm.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/window_protocol.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/rakvin/rakvin.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/dynlib.h"

namespace glimret::batch {

// Runs the window's batch operations on the open font. RunCommand picks a function by command id;
// except for the mirrors, that function asks its dialog through Questions and stops unless the
// answer is IDOK, an empty callback counting as cancelled. The outline operations hand a lambda to
// ForEachCharacter, which reads, changes and rewrites the characters listed by LoopCharacters and
// then saves the font. RunComposites instead parses number lists, merges parts in memory and
// stores the results as characters, while RunEps saves the font and passes its path to a library
// loaded at run time. Callbacks and remembered values are function-local statics shared by the
// whole program.
BatchQuestions& Questions() {
  static BatchQuestions q;
  return q;
}

// The values start at their defaults and change only after a dialog was confirmed, because the Run
// functions store them behind the IDOK test.
Remembered& Memory() {
  static Remembered m;
  return m;
}

namespace {

// Answers of the overwrite confirmation in RunComposites. A value outside these four, IDCANCEL
// among them, ends the merging.
constexpr int kYes = 1, kAlways = 1059, kNo = 7, kNever = 8;

// The text trimmed of blanks (spaces, tabs, a carriage return).
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

// A character number: decimal digits only, 1..65535; -1 otherwise.
int ParseNumber(const std::string& field) {
  const std::string t = Trim(field);
  // Five digits are enough for 65535 and keep the sum below 100000, so v cannot overflow; the
  // range test at the end then refuses values such as 70000 and 0.
  if (t.empty() || t.size() > 5) return -1;
  long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v >= 1 && v <= 65535 ? static_cast<int>(v) : -1;
}

// Keeps empty fields, so the result has at least one element: "65;;701" gives "65", "" and "701",
// and an empty text gives one empty field. The callers decide what an empty field means.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// A line shown in a message: at most 60 characters of it.
std::string Shown(const std::string& line) {
  std::string t = Trim(line);
  if (t.size() > 60) t = t.substr(0, 60) + "...";
  return t;
}

// Reads, changes and writes back every character of the loop.
void ForEachCharacter(FontAdminFrm* w, const std::function<void(ZKCharData&)>& change) {
  CGlimretDoc* doc = w->m_pDocument;
  if (doc == nullptr) return;
  // The list is complete before the first character is written back, so the loop does not walk the
  // index while characters are being saved.
  const std::vector<int> numbers = LoopCharacters(w);
  CWaitCursor wait;
  // One lock is held over the whole loop and released once after it; a document without an index
  // handle skips both calls.
  void* locked = doc->m_hRecordIndex ? GlobalLock(doc->m_hRecordIndex) : nullptr;
  for (int number : numbers) {
    auto ch = std::make_unique<ZKCharData>();
    // A character that cannot be read is passed over, and the loop goes on with the next number.
    if (Zeprin_GetCharKXY(&doc->m_fileParam, number, ch.get()) != 0) continue;
    change(*ch);
    Zeprin_SaveCharKXY(&doc->m_fileParam, number, ch.get());
  }
  if (locked) GlobalUnlock(doc->m_hRecordIndex);
  // The characters reach the file now, not when the font is closed: the
  // EPS export and any other reader of the file see the changed outlines.
  Zeprin_SaveFont(&doc->m_fileParam);
}

// Font header word 60 serves as the em size; when it is not positive, 1000 stands in, so the em
// centre and the contouring block get a usable size.
int Em(const CGlimretDoc* doc) {
  const int em = doc->m_fontHeader[60];
  return em > 0 ? em : 1000;
}

void RunScale(FontAdminFrm* w) {
  Remembered& m = Memory();
  ScaleParams p;
  // The remembered origin counts from 1 and the dialog's radio index from 0, hence the minus 1
  // here and the plus 1 when it is stored. Side bearing scaling is not remembered and starts
  // switched off on each run.
  p.x = m.scaleX, p.y = m.scaleY, p.origin = m.scaleOrigin - 1, p.scaleSidebearings = 0;
  auto& q = Questions();
  if (!q.scale || q.scale(&p) != IDOK) return;
  // An index outside the three radio buttons falls back to 0, so the remembered origin stays
  // within 1..3.
  if (p.origin < 0 || p.origin > 2) p.origin = 0;
  m.scaleX = p.x, m.scaleY = p.y, m.scaleOrigin = p.origin + 1;
  const float sx = p.x / 100.0f, sy = p.y / 100.0f;
  const int mode = p.origin + 1, em = Em(w->m_pDocument);
  // At 100 by 100 per cent the lambda returns at once and the outlines keep their points, though
  // the characters still go through the read and save of ForEachCharacter.
  const bool change = p.x != 100.0f || p.y != 100.0f;
  ForEachCharacter(w, [&](ZKCharData& ch) {
    if (!change) return;
    const bool selected = Molvar_HasContourSelected(&ch) != 0;
    int cx = 0, cy = 0;
    // Mode 1 scales about the middle of the selected contours, or of the character's bounding box
    // when none is selected. Mode 2 matches neither branch and keeps the centre at 0, 0.
    if (mode == 1) {
      if (selected) {
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        Molvar_FindSelectionXYMinMax(&ch, &x0, &x1, &y0, &y1);
        cx = static_cast<int>((x0 + x1) / 2), cy = static_cast<int>((y0 + y1) / 2);
      } else {
        // Integer division cuts toward zero: limits of 10 and 21 give 15, and limits of -10 and 5
        // give -2.
        cx = (ch.SignedWord(ZKCharData::kXMin) + ch.SignedWord(ZKCharData::kXMax)) / 2;
        cy = (ch.SignedWord(ZKCharData::kYMin) + ch.SignedWord(ZKCharData::kYMax)) / 2;
      }
    } else if (mode == 3) {
      cx = em / 2, cy = em / 2;
    }
    if (selected) {
      // The selected contours share one centre, so they also move relative to each other as a
      // group. The return after the loop leaves the other contours and the side lines as they
      // were.
      for (int c = 0; c < ch.m_nContours; ++c)
        if (Molvar_IsContourSelected(&ch, c)) Molvar_ScaleContour(&ch, c, sx, sy, cx, cy);
      return;
    }
    Molvar_ScaleChar(&ch, sx, sy, cx, cy);
    if (p.scaleSidebearings) {
      // The side lines move about the same centre as the outline: with cx 300, sx 0.5 and a left
      // line at 100, the new line is 300 + (100 - 300) * 0.5 = 200.
      ch.m_leftLine = static_cast<std::int32_t>(cx + (ch.m_leftLine - cx) * sx);
      ch.m_rightLine = static_cast<std::int32_t>(cx + (ch.m_rightLine - cx) * sx);
    }
  });
}

void RunContouring(FontAdminFrm* w) {
  ContouringParams p = ContouringFromDocument(w->m_pDocument);
  auto& q = Questions();
  if (!q.contouring || q.contouring(&p) != IDOK) return;
  float block[20];
  // The block is the same for the whole run and is filled once; the lambda works on its own copy
  // for each character, so one character's result cannot reach the next.
  FillContouringBlock(p, Em(w->m_pDocument), block);
  const int mode = ContouringMode(p), keep = p.withOriginal ? 1 : 0;
  ForEachCharacter(w, [&](ZKCharData& ch) {
    float b[20];  // the operation writes its status into the block
    std::memcpy(b, block, sizeof b);
    Jastro_Contouring(&ch, b, keep, mode);
  });
}

void RunHiddenLine(FontAdminFrm* w) {
  int choice = 0;
  auto& q = Questions();
  if (!q.hiddenLine || q.hiddenLine(&choice) != IDOK) return;
  const int mode = HiddenLineMode(choice);
  // An index outside the four choices gives -1 and ends the command before a character is touched.
  if (mode < 0) return;
  CGlimretDoc* doc = w->m_pDocument;
  ForEachCharacter(w, [&](ZKCharData& ch) { Jastro_HiddenLine(&ch, mode, doc); });
}

void RunAngle(FontAdminFrm* w, bool italic) {
  Remembered& m = Memory();
  // A reference into Memory, so the assignment after the dialog updates the right angle for italic
  // or rotation without a second branch.
  int& kept = italic ? m.italicAngle : m.rotationAngle;
  float angle = static_cast<float>(kept);
  auto& q = Questions();
  const auto& ask = italic ? q.italic : q.rotate;
  // A NaN or infinite angle is refused like a cancel, since it can neither be turned into an int
  // nor used on an outline.
  if (!ask || ask(&angle) != IDOK || !std::isfinite(angle)) return;
  // Only the remembered value loses its fraction: after 12.7 the next dialog starts at 12, while
  // this run still turns or slants by 12.7.
  kept = static_cast<int>(angle);
  ForEachCharacter(w, [&](ZKCharData& ch) {
    if (italic) Molvar_ItalicCharacter(&ch, angle);
    else Molvar_RotateChar(&ch, angle);
  });
}

// There is no dialog, so the command starts at once. Running it twice mirrors the stored outlines
// twice.
void RunMirror(FontAdminFrm* w, bool leftRight) {
  ForEachCharacter(w, [&](ZKCharData& ch) {
    if (leftRight) Molvar_MirrorX(&ch);
    else Molvar_MirrorY(&ch);
  });
  w->Invalidate(TRUE);
}

std::string Format(const char* form, int a) {
  // snprintf cuts the text to 119 characters plus the terminator. The form must hold exactly one
  // conversion for an int.
  char text[120];
  std::snprintf(text, sizeof text, form, a);
  return text;
}

void RunComposites(FontAdminFrm* w) {
  CGlimretDoc* doc = w->m_pDocument;
  CompositeParams p;
  auto& q = Questions();
  if (!q.composites || q.composites(w, &p) != IDOK) return;
  CompositeInput input;
  if (p.fromFile) {
    std::ifstream in(p.filePath, std::ios::binary);
    if (!in) {
      AfxMessageBox(("The composite file " + p.filePath + " cannot be opened.").c_str(), MB_OK);
      return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    input = ParseCompositeFile(text.str());
  } else {
    input = ParseCompositeLists(p.baseList, p.compositeList, p.accent);
  }
  // The radio index 0..6 becomes merge mode 1..7; an index outside that range is treated as the
  // first button, mode 1.
  const int mode = p.adjust >= 0 && p.adjust <= 6 ? p.adjust + 1 : 1;
  // These two carry an answer on to later composites: "always" clears ask, so existing characters
  // are replaced unasked, and "never" passes over existing characters but still lets new ones be
  // saved.
  bool ask = true, never = false;
  for (const Composite& c : input.composites) {
    // Every character the composite is made of must be in the font.
    int missing = 0;
    // Zero can mean "nothing missing" because both parsers accept numbers from 1 up only. The
    // first missing character is the one named in the message.
    if (!w->FontHasCharacter(c.base)) missing = c.base;
    for (int n : c.components)
      if (missing == 0 && !w->FontHasCharacter(n)) missing = n;
    if (missing != 0) {
      input.skipped.push_back(c.where + ": character " + std::to_string(missing) +
                              " is not in the font");
      continue;
    }
    auto base = std::make_unique<ZKCharData>();
    if (Zeprin_GetCharKXY(&doc->m_fileParam, c.base, base.get()) != 0) {
      input.skipped.push_back(c.where + ": character " + std::to_string(c.base) +
                              " cannot be read");
      continue;
    }
    // Components are merged one after another into the copy in memory, so their order matters. If
    // one cannot be read, the half-built copy is dropped and the font is not touched.
    bool readAll = true;
    for (int n : c.components) {
      auto part = std::make_unique<ZKCharData>();
      if (Zeprin_GetCharKXY(&doc->m_fileParam, n, part.get()) != 0) {
        readAll = false;
        break;
      }
      Molvar_MergeChar(base.get(), part.get(), p.x, p.y, p.yOffset, mode, p.keepWidth ? 1 : 0);
    }
    if (!readAll) {
      input.skipped.push_back(c.where + ": a component cannot be read");
      continue;
    }
    // The record started as the base character, so its number word has to be changed to the
    // composite's before saving.
    base->m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(c.number);
    std::int32_t o1 = 0, o2 = 0;
    if (!ask || !w->FontHasCharacter(c.number)) {
      Zeprin_SaveCharKXY_New(0, &doc->m_fileParam, c.number, base.get(), &o1, &o2);
      continue;
    }
    if (never) continue;
    auto& admin = glimret::Questions();
    // Without a confirm callback the answer is IDCANCEL, so an existing character is not
    // overwritten unasked.
    const int answer =
        admin.confirm ? admin.confirm(w, Format("Do you really want to overwrite the character %d ?", c.number))
                      : IDCANCEL;
    if (answer == kYes || answer == kAlways) {
      if (answer == kAlways) ask = false;
      Zeprin_SaveCharKXY_New(0, &doc->m_fileParam, c.number, base.get(), &o1, &o2);
    } else if (answer == kNever) {
      never = true;
    } else if (answer != kNo) {
      // Cancel ends the loop but not the function: composites saved before it stay, and the
      // reopening and the list of skipped lines below still follow.
      break;
    }
  }
  w->ReopenFont(true);
  w->Invalidate(TRUE);
  if (!input.skipped.empty()) {
    std::string text = "These composites were not made:";
    for (const std::string& s : input.skipped) text += "\n" + s;
    AfxMessageBox(text.c_str(), MB_OK);
  }
}

using ZkToEps = void (*)(const char*, int, int, int, int, int, const char*, const EpsExportOptions*, void*, void*,
                         void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         int, int*);

// The converter's call with its work memory (not read by the converter,
// but handed over as it expects).
int ExportFontToEps(ZkToEps convert, const std::string& fontPath, const std::string& basePath,
                    const EpsExportOptions& o, int selection, int oneFile, int from, int to, int overwrite,
                    void* blocks[5]) {
  std::vector<char> font(fontPath.begin(), fontPath.end()), base(basePath.begin(), basePath.end());
  font.push_back('\0');
  base.push_back('\0');
  std::vector<std::vector<std::uint8_t>> arrays;
  // Nine arrays have 4 bytes per point and the tenth has 2, each sized for rakvin::kMaxPoints
  // points. They live until this function returns, which is after the converter's call.
  for (int k = 0; k < 10; ++k) arrays.emplace_back(static_cast<std::size_t>(rakvin::kMaxPoints) * (k == 9 ? 2 : 4), 0);
  int status = 0;
  convert(font.data(), selection, oneFile, from, to, overwrite, base.data(), &o, blocks[0], blocks[1], blocks[2],
          blocks[3], blocks[4], arrays[0].data(), arrays[1].data(), arrays[2].data(), arrays[3].data(),
          arrays[4].data(), arrays[5].data(), arrays[6].data(), arrays[7].data(), arrays[8].data(), arrays[9].data(),
          1, &status);
  return status;
}

void RunEps(FontAdminFrm* w) {
  EpsParams p;
  auto& q = Questions();
  if (!q.eps || q.eps(&p) != IDOK) return;
  orl::gui::SuiteLibrary lib("Rakvin.DLL");
  auto convert = reinterpret_cast<ZkToEps>(lib.resolve("zktoeps_interface"));
  if (convert == nullptr) {
    AfxMessageBox("The EPS converter Rakvin.DLL cannot be loaded.", MB_OK);
    return;
  }
  // The converter reads the font file: what the font holds goes there first.
  Zeprin_SaveFont(&w->m_pDocument->m_fileParam);
  const std::string path = w->m_pDocument->GetPathName().GetString();
  // Cuts the last three characters, which for a name like "clipboard.be" leaves "clipboard". A
  // path of three characters or fewer gives an empty base.
  const std::string base = path.size() > 3 ? path.substr(0, path.size() - 3) : std::string();
  const EpsExportOptions o{p.width,
                           p.height,
                           p.resolution,
                           static_cast<float>(p.sizeChoice),
                           p.tiff ? 1.0f : 0.0f,
                           static_cast<float>(p.compression),
                           p.transparent ? 1.0f : 0.0f};
  static const int kSelection[3] = {1, 0, 2};  // Single, All, Group
  // The radio order differs from the converter's numbering: index 0 becomes 1 and index 1 becomes
  // 0. An index out of range is exported as All.
  const int selection = p.selection >= 0 && p.selection <= 2 ? kSelection[p.selection] : 0;
  const std::size_t sizes[5] = {2000000, 2000000, 120000, 120000, 60000};
  std::vector<std::vector<std::uint8_t>> blocks;
  void* addresses[5];
  // The addresses stay valid while blocks grows, because moving an inner vector keeps its heap
  // buffer.
  for (int k = 0; k < 5; ++k) {
    blocks.emplace_back(sizes[k], 0);
    addresses[k] = blocks.back().data();
  }
  CWaitCursor wait;
  ExportFontToEps(convert, path, base, o, selection, p.oneFile ? 1 : 0, p.from, p.to, p.allowOverwrite ? 1 : 0,
                  addresses);
}

}  // namespace

std::vector<int> LoopCharacters(FontAdminFrm* w) {
  std::vector<int> out;
  CGlimretDoc* doc = w ? w->m_pDocument : nullptr;
  if (doc == nullptr) return out;
  // As soon as a cell is selected, only the selection counts. If none of the selected cells holds
  // a character of the font, the list is empty and does not fall back to the whole index.
  if (w->AnySelected()) {
    for (int i = 0; i < 256; ++i) {
      const int number = w->m_nCellNumber[i];
      if (w->m_bSelected[i] && number != 0 && w->FontHasCharacter(number)) out.push_back(number);
    }
    return out;
  }
  const int walk = IndexWalkCount(doc->m_hRecordIndex, doc->m_nCharacters);
  for (int k = 0; k < walk; ++k) {
    const int number = IndexCharNumber(doc->m_hRecordIndex, k);
    if (number != 0) out.push_back(number);
  }
  return out;
}

ContouringParams ContouringFromDocument(const CGlimretDoc* doc) {
  ContouringParams p;
  // Without a document the struct's own defaults are returned.
  if (doc == nullptr) return p;
  for (int k = 0; k < 6; ++k) {
    p.xDistance[k] = doc->ContouringParam(k);
    p.yDistance[k] = doc->ContouringParam(6 + k);
  }
  p.fx = doc->ContouringParam(12);
  p.fy = doc->ContouringParam(13);
  p.cutCorners = static_cast<int>(doc->ContouringParam(14));
  p.withOriginal = static_cast<int>(doc->ContouringParam(15));
  p.removeOverlaps = static_cast<int>(doc->ContouringParam(16));
  p.keepBaseLine = doc->ContouringParam(17) != 0.0f ? 1 : 0;
  return p;
}

void FillContouringBlock(const ContouringParams& p, int em, float block[20]) {
  // Slots not set below stay zero, namely 14, 15, 18 and 19.
  for (int k = 0; k < 20; ++k) block[k] = 0.0f;
  for (int k = 0; k < 6; ++k) {
    block[k] = p.xDistance[k];
    block[6 + k] = p.yDistance[k];
  }
  block[12] = p.fx;
  block[13] = p.fy;
  // Slot 16 is the em size here, whereas word 16 of the document is the overlap switch, so the
  // document's words cannot simply be copied into the block.
  block[16] = static_cast<float>(em);
  block[17] = p.keepBaseLine ? 1.0f : 0.0f;
}

// The units digit tells whether corners are cut and the tens digit whether overlaps go: cut
// corners with overlaps kept gives 2 + 30 = 32.
int ContouringMode(const ContouringParams& p) { return (p.cutCorners ? 2 : 1) + (p.removeOverlaps ? 10 : 30); }

int HiddenLineMode(int choice) {
  static const int kModes[4] = {3, 0, 1, 2};
  return choice >= 0 && choice < 4 ? kModes[choice] : -1;
}

CompositeInput ParseCompositeFile(const std::string& text) {
  CompositeInput out;
  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    const std::string t = Trim(line);
    if (t.empty() || line[0] == '/') continue;
    const std::vector<std::string> fields = Split(t, ';');
    std::vector<int> numbers;
    std::string bad;
    for (const std::string& f : fields) {
      // The address comparison finds the last field, so "193;65;701;" passes with three numbers
      // while an empty field in the middle is reported as bad.
      if (Trim(f).empty() && &f == &fields.back() && fields.size() > 1) continue;  // a closing ";"
      const int n = ParseNumber(f);
      if (n < 0) {
        bad = "\"" + Shown(f) + "\" is not a character number";
        break;
      }
      numbers.push_back(n);
    }
    if (bad.empty() && numbers.size() < 3) bad = "a composite, a base and a component are needed";
    if (!bad.empty()) {
      out.skipped.push_back("line " + std::to_string(lineNo) + ": " + Shown(t) + " (" + bad + ")");
      continue;
    }
    Composite c;
    c.where = "line " + std::to_string(lineNo);
    c.number = numbers[0];
    c.base = numbers[1];
    // For "193;65;701;702" the composite is 193, the base 65 and the components are 701 and 702 in
    // that order; the size test above guarantees at least one component.
    c.components.assign(numbers.begin() + 2, numbers.end());
    out.composites.push_back(std::move(c));
  }
  return out;
}

CompositeInput ParseCompositeLists(const std::string& bases, const std::string& composites, int accent) {
  CompositeInput out;
  const std::vector<std::string> b = Split(bases, ','), c = Split(composites, ',');
  // Pairs are matched by position and the loop ends with the shorter list. A pair with both sides
  // blank is passed over silently but still counts in the pair number.
  for (std::size_t k = 0; k < b.size() && k < c.size(); ++k) {
    if (Trim(b[k]).empty() && Trim(c[k]).empty()) continue;
    const int base = ParseNumber(b[k]), number = ParseNumber(c[k]);
    const int pair = static_cast<int>(k) + 1;
    std::string bad;
    if (base < 0) bad = "base \"" + Shown(b[k]) + "\" is not a character number";
    else if (number < 0) bad = "composite \"" + Shown(c[k]) + "\" is not a character number";
    else if (accent < 1 || accent > 65535) bad = "accent " + std::to_string(accent) + " is not a character number";
    if (!bad.empty()) {
      out.skipped.push_back("pair " + std::to_string(pair) + ": " + bad);
      continue;
    }
    out.composites.push_back(Composite{"pair " + std::to_string(pair), number, base, {accent}});
  }
  return out;
}

void RunCommand(FontAdminFrm* w, UINT id) {
  // The Run functions use the window and its document without testing them again, so this check
  // has to stay in front of the switch.
  if (w == nullptr || w->m_pDocument == nullptr) return;
  switch (id) {
    case kCmdScale: RunScale(w); break;
    case kCmdContouring: RunContouring(w); break;
    case kCmdHiddenLine: RunHiddenLine(w); break;
    case kCmdItalic: RunAngle(w, true); break;
    case kCmdRotate: RunAngle(w, false); break;
    case kCmdMirrorX: RunMirror(w, true); break;
    case kCmdMirrorY: RunMirror(w, false); break;
    case kCmdMergeComposites: RunComposites(w); break;
    case kCmdEpsOutput: RunEps(w); break;
    default: break;
  }
}

}  // namespace glimret::batch

void FontAdminFrm::OnBatch(UINT id) { glimret::batch::RunCommand(this, id); }
