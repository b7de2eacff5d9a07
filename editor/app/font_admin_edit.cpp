// FontAdminFrm's Edit commands: Delete, Copy, Cut, Paste and Merge of whole
// characters. The system clipboard carries the numbers (format
// "REZazoZevar"), the outlines travel through the clipboard font
// (admin_clipboard.h). Every change goes straight into the font file; the
// font is reopened afterwards.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "editor/app/admin_clipboard.h"
#include "editor/app/char_cell_wnd.h"
#include "editor/app/font_admin_frm.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/window_protocol.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
#include "platform/gui/docview.h"

namespace {

// Button ids that dialog 154 returns. Cancel has no constant here: the loops below treat every
// other answer as a request to stop.
constexpr int kYes = 1, kAlways = 1059, kNo = 7, kNever = 8;

// The fallback is shown when the resource text is null or empty.
void ShowString(UINT id, const char* fallback) {
  const char* text = glimret::Text(id);
  AfxMessageBox(text && *text ? text : fallback, MB_OK);
}
void FailedToOpen() { ShowString(113, "Failed to open Clipboard!"); }
void FailedToGet() { ShowString(114, "Failed to get Clipboard data!"); }

// The open document whose path name is `path`, or null.
CGlimretDoc* FindDocument(const std::string& path) {
  // Walks every document of every template. GetNextDocTemplate and GetNextDoc advance the position
  // themselves, so the loop headers have no step.
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return nullptr;
  for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
    CDocTemplate* tpl = app->GetNextDocTemplate(t);
    for (POSITION d = tpl->GetFirstDocPosition(); d;) {
      auto* doc = dynamic_cast<CGlimretDoc*>(tpl->GetNextDoc(d));
      // The paths are compared as plain strings, so another spelling of the same path does not
      // match.
      if (doc && std::string(doc->GetPathName()) == path) return doc;
    }
  }
  return nullptr;
}

// The form may take one or two ints; with a single %d the second argument is ignored. Text beyond
// 199 characters is cut off.
std::string Format(const char* form, int a, int b = 0) {
  char text[200];
  std::snprintf(text, sizeof text, form, a, b);
  return text;
}

}  // namespace

// Without an installed question handler the answer is Cancel, which ends the delete and paste
// loops instead of changing the font unasked.
int FontAdminFrm::Ask(const std::string& text) {
  auto& q = glimret::Questions();
  return q.confirm ? q.confirm(this, text) : IDCANCEL;
}

// Works in two passes: first the characters are deleted from the file and their numbers collected,
// then their cells are taken off the font view. The record index in memory stays the old one until
// ReopenFont, and the second pass relies on that to turn numbers into positions.
void FontAdminFrm::OnDelete() {
  if (m_pDocument == nullptr) return;
  BrennoFileAccessParam& rec = m_pDocument->m_fileParam;
  bool ask = true, never = false;
  std::vector<int> deleted;
  for (int i = 0; i < 256; ++i) {
    const int number = m_nCellNumber[i];
    if (!m_bSelected[i] || number == 0 || !FontHasCharacter(number)) continue;
    if (ask) {
      // After Never the remaining cells are only passed over; characters deleted before that
      // answer stay deleted.
      if (never) continue;
      const int answer = Ask(Format("Do you really want to delete character %d ?", number));
      if (answer == kAlways) ask = false;
      else if (answer == kNo) continue;
      else if (answer == kNever) {
        never = true;
        continue;
      } else if (answer != kYes) {
        break;
      }
    }
    // The access mode is switched to "del  " for this one call and put back at once, also when the
    // delete fails, so later accesses see the mode they expect. All five bytes are copied as a
    // block, without a terminator.
    char mode[5];
    std::memcpy(mode, rec.m_szMode, 5);
    std::memcpy(rec.m_szMode, "del  ", 5);
    ZKCharData scratch;
    const int st = Zeprin_DeleteChar(&rec, number, &scratch);
    std::memcpy(rec.m_szMode, mode, 5);
    if (st != 0) continue;  // a refused delete keeps the character and its cell
    deleted.push_back(number);
    m_bSelected[i] = 0;
    MarkCellDirty(i);
  }
  // The cells of the deleted characters, the highest position first, so
  // that the lower positions stay valid.
  std::vector<int> positions;
  // The old index still lists the deleted characters, so their positions can be looked up here.
  const int walk = glimret::IndexWalkCount(m_pDocument->m_hRecordIndex, m_pDocument->m_nCharacters);
  const std::set<int> gone(deleted.begin(), deleted.end());
  for (int k = 0; k < walk; ++k)
    if (gone.count(glimret::IndexCharNumber(m_pDocument->m_hRecordIndex, k))) positions.push_back(k);
  const int newCount = std::max(0, m_pDocument->m_nCharacters - static_cast<int>(positions.size()));
  // Removing positions 2, 5 and 9 runs as 9, 5, 2; starting with 2 would shift the other two down
  // by one.
  std::sort(positions.rbegin(), positions.rend());
  if (m_pFontView != nullptr)
    for (std::size_t k = 0; k < positions.size() && k < deleted.size(); ++k) m_pFontView->RemoveCharCell(positions[k]);
  m_pDocument->m_fontHeader[glimret::kHeaderCount] = static_cast<std::uint16_t>(newCount);
  if (m_pFontView) m_pFontView->Invalidate(TRUE);
  // The cells were already removed one by one, so the view need not be rebuilt.
  ReopenFont(false);
  if (m_pFontView) {
    m_pFontView->ScrollToPosition(CPoint(0, 0));
    m_pFontView->Invalidate(TRUE);
  }
  InvalidateAll(TRUE);
}

// Fills `out` with the block for the system clipboard and writes the outlines to the clipboard
// font. The result is true only when that font was written, and callers must not touch the
// clipboard otherwise. The numbers are stored in cell order, which is the order in which OnPaste
// hands them out.
bool FontAdminFrm::SerializeCharacters(std::vector<std::uint8_t>& out) {
  glimret::AdminClipData data;
  data.fontPath = m_pDocument ? std::string(m_pDocument->GetPathName()) : std::string();
  data.layoutPath = m_strLayoutPath;
  for (int i = 0; i < 256; ++i)
    if (m_bSelected[i]) data.numbers.push_back(static_cast<std::int16_t>(m_nCellNumber[i]));
  out = glimret::StoreClipData(data);
  CGlimretDoc* source = FindDocument(data.fontPath);
  if (source == nullptr) source = m_pDocument;
  if (source == nullptr) return false;
  std::vector<std::int32_t> numbers;
  // The clip data keeps numbers as signed 16-bit values, so 40000 is stored as -25536; going
  // through uint16_t brings 40000 back.
  for (std::int16_t n : data.numbers) numbers.push_back(static_cast<std::uint16_t>(n));
  int status = 0;
  glimret::WriteClipboardFont(&source->m_fileParam, numbers.data(), static_cast<int>(numbers.size()), &status);
  if (status == glimret::kClipNotReplaced || status == glimret::kClipNoMemory)
    AfxMessageBox("Sorry, could not replace the clipboard file", MB_OK);
  return status == glimret::kClipWritten;
}

void FontAdminFrm::OnCopy() {
  std::vector<std::uint8_t> bytes;
  if (!SerializeCharacters(bytes)) return;  // the clipboard keeps what it had
  if (!glimret::PutClipboardBlock(m_nClipboardFormat, bytes, GetSafeHwnd())) FailedToOpen();
}

// The order matters: the outlines must be in the clipboard font before OnDelete removes them from
// this font, and OnDelete also clears the selection that SerializeCharacters reads. A character
// the user chooses to keep is still among the copied ones.
void FontAdminFrm::OnCut() {
  std::vector<std::uint8_t> bytes;
  if (!SerializeCharacters(bytes)) return;  // nothing copied: nothing deleted
  InvalidateAll(TRUE);
  OnDelete();
  if (!glimret::PutClipboardBlock(m_nClipboardFormat, bytes, GetSafeHwnd())) FailedToOpen();
  RefreshCharInfo();
}

// The status values 113 and 114 match the string ids of the two messages; 0 means that the bytes
// were read.
bool FontAdminFrm::OpenClipboardData(std::vector<std::uint8_t>* bytes) {
  const int st = glimret::GetClipboardBlock(m_nClipboardFormat, bytes, GetSafeHwnd());
  if (st == 113) FailedToOpen();
  if (st == 114) FailedToGet();
  return st == 0;
}

// Pairs the copied numbers with the selected cells in order and saves each outline under the
// number of its target cell. The outlines come from the clipboard font, not from the font they
// were copied from.
void FontAdminFrm::OnPaste() {
  if (m_pDocument == nullptr) return;
  std::vector<std::uint8_t> bytes;
  if (!OpenClipboardData(&bytes)) return;
  glimret::AdminClipData data;
  if (!glimret::LoadClipData(bytes, &data)) {
    FailedToGet();
    return;
  }
  const std::string sourcePath = glimret::ClipboardFontPath();
  BrennoFileAccessParam own;
  BrennoFileAccessParam* source = nullptr;
  HGLOBAL ownIndex = nullptr;
  bool ownOpen = false;
  // If the clipboard font is itself open as a document, its access record is used; otherwise the
  // font is opened here on a free unit and closed again at the end.
  if (CGlimretDoc* doc = FindDocument(sourcePath)) {
    source = &doc->m_fileParam;
  } else {
    own.m_nFileKind = kFileKindBE;
    std::strncpy(own.m_szFilePath, sourcePath.c_str(), sizeof own.m_szFilePath - 1);
    own.m_nUnit = glimret::FreeUnit(31);
    own.m_nFlag = 4;  // read-only: a missing clipboard font is never made
    std::uint16_t header[72] = {};
    int count = 0;
    if (own.m_nUnit > 0 && glimret::OpenFont(own, header, ownIndex, count) == 0) {
      ownOpen = true;
      source = &own;
    }
  }
  // The numbers the clipboard font really holds: a number it lacks is
  // passed over (it would paste an empty character).
  std::set<int> available;
  if (source != nullptr) {
    HGLOBAL index = nullptr;
    std::uint16_t header[72] = {};
    if (Zeprin_GetRecIndex(source, header, &index) == 0) {
      for (int k = 0, n = glimret::IndexEntries(index); k < n; ++k)
        available.insert(glimret::IndexCharNumber(index, k));
    }
    if (index) GlobalFree(index);
  }
  bool always = false, never = false;
  std::size_t k = 0;
  for (int i = 0; i < 256 && k < data.numbers.size(); ++i) {
    if (!m_bSelected[i]) continue;
    // The number is used up before any test, so a skipped pair does not shift the rest: with 10,
    // 11, 12 copied to three cells and 11 missing, 12 still goes to the third cell.
    const int sourceNumber = static_cast<std::uint16_t>(data.numbers[k++]);
    const int target = m_nCellNumber[i];
    if (target == 0 || source == nullptr || !available.count(sourceNumber)) continue;
    ZKCharData ch;
    if (Zeprin_GetCharKXY(source, sourceNumber, &ch) != 0) continue;
    // The outline still carries its source number and has to be renumbered before it is saved.
    ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(target);
    std::int32_t o1 = 0, o2 = 0;
    // With 1 as first argument an existing character is not replaced and o1 comes back as 19,
    // which leads to the question; after Always the 0 overwrites directly.
    Zeprin_SaveCharKXY_New(always ? 0 : 1, &m_pDocument->m_fileParam, target, &ch, &o1, &o2);
    if (o1 != 19) continue;
    // Never protects existing characters only: the save above has already stored those that were
    // new to the font.
    if (never) continue;
    const int answer =
        Ask(Format("character %d exists already. Do you want to overwrite it with character %d ?", target,
                   sourceNumber));
    if (answer == kYes || answer == kAlways) {
      if (answer == kAlways) always = true;
      Zeprin_SaveCharKXY_New(0, &m_pDocument->m_fileParam, target, &ch, &o1, &o2);
    } else if (answer == kNever) {
      never = true;
    } else if (answer != kNo) {
      // Cancel ends the loop, but characters pasted so far remain, so the font is still reopened
      // below.
      break;
    }
  }
  if (ownOpen) glimret::CloseFont(own, ownIndex);
  // New characters change the record index and need cells of their own, hence the rebuild.
  ReopenFont(true);
  InvalidateAll(TRUE);
  RefreshCharInfo();
}

// Merges all copied characters into one, that of the first selected cell. Unlike OnPaste it reads
// them from the original font, which must therefore be open.
void FontAdminFrm::OnMerge() {
  if (m_pDocument == nullptr) return;
  std::vector<std::uint8_t> bytes;
  if (!OpenClipboardData(&bytes)) return;
  glimret::AdminClipData data;
  if (!glimret::LoadClipData(bytes, &data)) {
    FailedToGet();
    return;
  }
  CGlimretDoc* sourceDoc = FindDocument(data.fontPath);
  if (sourceDoc == nullptr) {
    AfxMessageBox(("The font " + data.fontPath + " is not open: nothing can be merged from it.").c_str(), MB_OK);
    return;
  }
  int first = -1;
  for (int i = 0; i < 256 && first < 0; ++i)
    if (m_bSelected[i]) first = i;
  const int target = first >= 0 ? m_nCellNumber[first] : 0;
  if (target != 0) {
    const bool held = FontHasCharacter(target) != 0;
    ZKCharData merged;
    if (held) glimret::ReadChar(m_pDocument->m_fileParam, target, merged);
    bool made = held, cancelled = false;
    int mode = 1;
    bool asked = false;
    for (std::int16_t n : data.numbers) {
      ZKCharData src;
      if (Zeprin_GetCharKXY(&sourceDoc->m_fileParam, static_cast<std::uint16_t>(n), &src) != 0) continue;
      // The merge mode is asked for once, and only when a source character could be read, so no
      // dialog appears when there is nothing to merge.
      if (!asked) {
        asked = true;
        auto& q = glimret::Questions();
        if (!q.merge || q.merge(this, &mode) != IDOK) {
          cancelled = true;
          break;
        }
      }
      // If the target is not in the font yet, the first source becomes its base under the target's
      // number, and only the following ones are merged onto it.
      if (!made) {
        merged = src;
        merged.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(target);
        made = true;
      } else {
        Molvar_MergeChar(&merged, &src, 0.0f, 0.0f, 0.0f, mode, 0);
      }
    }
    // Cancel can only come from the question before the first merge, so leaving here writes
    // nothing to the file.
    if (cancelled) return;
    // `asked` also tells that at least one source was read; without one, an existing target is not
    // written back.
    if (made && asked) {
      std::int32_t o1 = 0, o2 = 0;
      // Tries a save that does not replace first; 19 reports an existing character, which is then
      // overwritten without a question because merging into it was the request.
      Zeprin_SaveCharKXY_New(1, &m_pDocument->m_fileParam, target, &merged, &o1, &o2);
      if (o1 == 19) Zeprin_SaveCharKXY_New(0, &m_pDocument->m_fileParam, target, &merged, &o1, &o2);
    }
  }
  ReopenFont(true);
  InvalidateAll(TRUE);
}
