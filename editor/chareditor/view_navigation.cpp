// The character editor's moves between the characters of its font, Save
// Character As, the font header and Close All windows.
//
// Positions are those of the document's record index; the font window's
// cells carry the same positions (cell i shows entry i), so an editor finds
// the cell of a position by asking the cells. An editor that moves takes its
// frame along: the cell it leaves forgets the frame, the cell it reaches
// records it, so a cell never names an editor that shows another character.
#include <cstdint>
#include <vector>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_char_frame.h"
#include "editor/chareditor/view_geometry.h"
#include "platform/gui/frame.h"

namespace {

// The cell of record position `position` in the font window, or null.
CCharCellWnd* CellAtPosition(CGlimretView* fontView, int position) {
  if (fontView == nullptr) return nullptr;
  for (int i = 0; i < fontView->CellCount(); ++i) {
    CCharCellWnd* c = fontView->CellAt(i);
    if (c != nullptr && c->m_nPosition == position) return c;
  }
  return nullptr;
}

// Whether the font window still lists the cell (a cell it dropped is not
// touched).
bool Listed(CGlimretView* fontView, CCharCellWnd* cell) {
  return fontView != nullptr && cell != nullptr && fontView->m_cellList.Find(cell) != nullptr &&
         cell->GetSafeHwnd() != nullptr;
}

// The character editors open on the document, in the document's order.
std::vector<ViewCharEditor*> EditorsOf(CGlimretDoc* doc) {
  std::vector<ViewCharEditor*> out;
  if (doc == nullptr) return out;
  for (POSITION p = doc->m_editorViews.GetHeadPosition(); p;)
    if (auto* v = dynamic_cast<ViewCharEditor*>(static_cast<CObject*>(doc->m_editorViews.GetNext(p))))
      out.push_back(v);
  return out;
}

bool StillOpen(CGlimretDoc* doc, const ViewCharEditor* editor) {
  for (ViewCharEditor* v : EditorsOf(doc))
    if (v == editor) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- next, previous

void ViewCharEditor::OnNextCharacter() { StepCharacter(+1); }
void ViewCharEditor::OnPreviousCharacter() { StepCharacter(-1); }

void ViewCharEditor::StepCharacter(int step) {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  // 1. No wrap-around: at either end the target is the editor's own place.
  int target = m_recordPos + step;
  if (target < 0 || target > doc->m_nCharacters - 1) target = m_recordPos;
  // 2. An editor on the target (this one at the ends) is only activated.
  for (ViewCharEditor* v : EditorsOf(doc)) {
    if (v->m_recordPos != target) continue;
    if (CFrameWnd* f = v->GetParentFrame()) f->ActivateFrame(-1);
    return;
  }
  // A target the font cannot give (an index shorter than its count, a
  // damaged record) would leave the editor showing one character at the
  // place of another: the editor stays where it is (the file layer has
  // said why).
  const int number = doc->CharNumberAt(target);
  if (number < 0) return;
  {
    ZKCharData probe;
    if (glimret::ReadChar(doc->m_fileParam, number, probe) != 0) return;
  }
  // 3.-4. A changed character is asked about first.
  glimret::Host().SettlePendingPoints(this);
  CFrameWnd* frame = GetParentFrame();
  if (IsModified()) {
    glimret::EditorInfo e;
    e.view = this;
    e.frame = frame;
    e.position = m_recordPos;
    e.charNumber = CharNumber();
    e.modified = TRUE;
    e.working = &m_workChar;
    e.cell = m_cellWnd;
    // Cancel, or a write the file layer refused, leaves everything as it is.
    if (doc->AskSaveEditor(e, frame) == IDCANCEL) return;
    SetModified(FALSE);
  }
  // 5.-7. The history and the marks belong to the character left.
  m_undo.Clear();
  m_improveMarks.reset();
  if (GetParent() == nullptr) return;
  // 8. The cell of the target becomes the editor's, and the selected one.
  CGlimretView* fontView = doc->GetFontView();
  CCharCellWnd* cell = CellAtPosition(fontView, target);
  if (m_cellWnd != cell && Listed(fontView, m_cellWnd)) {
    if (m_cellWnd->m_pEditorFrame == frame) m_cellWnd->m_pEditorFrame = nullptr;
    m_cellWnd->Invalidate();
  }
  m_cellWnd = cell;
  if (cell != nullptr) {
    cell->Select();
    cell->m_pEditorFrame = frame;
  }
  // 9.-10. The character, with no selection or point of the old one left.
  m_recordPos = target;
  LoadCharacter(target);
  m_dragRect.SetRectEmpty();
  chared::ResetSelectionBox(m_selBox);
  m_curPoint = -1;
  m_fitPointH = m_fitPointV = -1;
  // 11. An open point list follows.
  RefreshPointList();
  // 13. (The backgrounds follow the character as it is loaded.)
  Invalidate(TRUE);
}

void ViewCharEditor::GotoCharacter(int position) {
  if (GetParent() == nullptr) return;
  if (CGlimretDoc* doc = GetDocument(); doc != nullptr && Listed(doc->GetFontView(), m_cellWnd)) m_cellWnd->Select();
  m_recordPos = position;
  LoadCharacter(position);
  m_dragRect.SetRectEmpty();
  RefreshPointList();
  Invalidate(TRUE);
}

// ---------------------------------------------------------------- Save As

void ViewCharEditor::OnSaveCharacterAs() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  CGlimretView* fontView = doc->GetFontView();
  // The dialog looks the number up in the current font window: that is
  // this font's window while its editor asks.
  glimret::WindowRegistry& windows = glimret::Windows();
  if (fontView != nullptr) windows.m_pActiveFontView = fontView;
  // 1.-2.
  CCharNumberDlg dlg;
  dlg.m_bSaveAsMode = 1;
  dlg.m_strCaption = "Character Save as Confirm";
  if (dlg.DoModal() != IDOK || dlg.m_nNumber < 0) return;
  const bool overwrite = dlg.m_bOverwrite != 0;
  const int number = static_cast<std::uint16_t>(dlg.m_nNumber);
  const int oldNumber = static_cast<std::uint16_t>(CharNumber());
  // A new number was counted by the dialog; a Save As that stops takes
  // that back.
  auto uncount = [&] {
    if (!overwrite && doc->m_fontHeader[glimret::kHeaderCount] != 0) --doc->m_fontHeader[glimret::kHeaderCount];
  };
  // No character is open twice: an editor on the target closes first, with
  // its own question; its Cancel stops the Save As.
  if (number != oldNumber) {
    for (ViewCharEditor* other : EditorsOf(doc)) {
      if (other == this || static_cast<std::uint16_t>(other->CharNumber()) != number) continue;
      CFrameWnd* otherFrame = other->GetParentFrame();
      if (otherFrame == nullptr) continue;
      const int closeAllowed = doc->m_bCloseAllowed;
      otherFrame->SendMessage(WM_CLOSE);
      doc->m_bCloseAllowed = closeAllowed;
      if (StillOpen(doc, other)) {
        uncount();
        return;
      }
    }
  }
  // 3. The character under the new number ("write" around the write, the
  // font flushed). A refused write leaves the editor as it was.
  m_workChar.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(number);
  if (!doc->WriteCharacterFlushed(number, m_workChar)) {
    m_workChar.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(oldNumber);
    uncount();
    return;
  }
  // 4. The stored form is what the editor shows.
  {
    ZKCharData stored;
    if (glimret::ReadChar(doc->m_fileParam, number, stored) == 0) SwapCharData(m_workChar, stored);
  }
  m_backgrounds.ReleasePlacements();
  SetModified(TRUE);
  Invalidate();
  // 5. The index with the new record (header word 58 follows it).
  doc->ReloadIndex(false);
  const int position = doc->FindIndexPosition(number);
  CFrameWnd* frame = GetParentFrame();
  CCharCellWnd* cell = nullptr;
  if (!overwrite) {
    // 6. A new record gets its cell (the font window counts it).
    if (fontView != nullptr) cell = fontView->InsertCharCell(position);
    else doc->m_nCharacters = doc->m_fontHeader[glimret::kHeaderCount];
  } else {
    cell = CellAtPosition(fontView, position);
  }
  if (position != m_recordPos) {
    // The editor now edits the character under the new number: it moves to
    // its place and cell. Its history was of the old character, whose
    // number a restored step would bring back, so it goes.
    if (m_cellWnd != cell && Listed(fontView, m_cellWnd)) {
      if (m_cellWnd->m_pEditorFrame == frame) m_cellWnd->m_pEditorFrame = nullptr;
      m_cellWnd->Invalidate();
    }
    m_cellWnd = cell;
    if (cell != nullptr) cell->m_pEditorFrame = frame;
    m_undo.Clear();
    GotoCharacter(position);
  }
  // 7.
  if (fontView != nullptr) fontView->Invalidate();
  SetModified(FALSE);
}

// ---------------------------------------------------------------- font header

void ViewCharEditor::OnChangeFontHeader() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  std::uint16_t* h = doc->m_fontHeader;
  CFontHeaderDlg dlg;
  // The angle is a signed word (a back slant is negative), as the font
  // window shows it; the other words are unsigned.
  dlg.m_nAngle = static_cast<std::int16_t>(h[glimret::kHeaderAngle]);
  dlg.m_nBodySize = h[glimret::kHeaderBodySize];
  dlg.m_nCapHeight = h[glimret::kHeaderCapHeight];
  dlg.m_nDistance = h[glimret::kHeaderDistance];
  dlg.m_strFontName = glimret::FontName(h);
  dlg.m_nXHeight = h[glimret::kHeaderXHeight];
  dlg.m_nAvCharWidth = h[glimret::kHeaderAverageWidth];
  dlg.m_nTextDist = h[glimret::kHeaderTextDistance];
  dlg.m_nStemThickness = h[glimret::kHeaderStem];
  if (dlg.DoModal() != IDOK) return;
  h[glimret::kHeaderAngle] = static_cast<std::uint16_t>(dlg.m_nAngle);
  h[glimret::kHeaderBodySize] = static_cast<std::uint16_t>(dlg.m_nBodySize);
  h[glimret::kHeaderCapHeight] = static_cast<std::uint16_t>(dlg.m_nCapHeight);
  h[glimret::kHeaderDistance] = static_cast<std::uint16_t>(dlg.m_nDistance);
  h[glimret::kHeaderXHeight] = static_cast<std::uint16_t>(dlg.m_nXHeight);
  h[glimret::kHeaderAverageWidth] = static_cast<std::uint16_t>(dlg.m_nAvCharWidth);
  h[glimret::kHeaderTextDistance] = static_cast<std::uint16_t>(dlg.m_nTextDist);
  h[glimret::kHeaderStem] = static_cast<std::uint16_t>(dlg.m_nStemThickness);
  // The name field holds 77 characters and its NUL (bytes 18 to 95): a
  // longer name is cut there, so the format code, dates and counts from
  // word 48 on are never written over.
  glimret::SetFontName(h, dlg.m_strFontName);
  glimret::UpdateHeader(doc->m_fileParam, h);
  doc->SetModifiedFlag(TRUE);
  Invalidate();
}

// ---------------------------------------------------------------- close all

void ViewCharEditor::OnCloseAllWindows() {
  // The font window of the editor's font (the one its cells live in).
  CGlimretDoc* doc = GetDocument();
  CGlimretView* fontView = doc != nullptr ? doc->GetFontView() : nullptr;
  if (fontView == nullptr) return;
  // The font window takes the focus, so its close-all closes every editor
  // of the font rather than the one that had the focus.
  fontView->SetFocus();
  glimret::WindowRegistry& windows = glimret::Windows();
  windows.m_pLastFocusView = fontView;
  windows.m_pActiveFontView = fontView;
  // This editor may be gone when it returns: nothing of it is touched after.
  fontView->CloseCharEditors();
}
