// The character editor's outline functions (Mirror, Italic, Shift, Scale,
// Rotate, Merge Character, Hidden Line, Contouring, Improve Points, Change
// Character Header) and its contour clipboard.
//
// Undo: a command takes its one snapshot immediately before the character
// changes. Shift with 0, 0, Rotate with 0 and Scale with both factors at
// 100 % change nothing and take none; Italic takes one on every OK, 0
// included; Merge Character takes one before its dialog opens (kept when
// it is cancelled). A failed Contouring restores the character, and the
// snapshot taken before it stays, so Undo shows the same state. Improve
// Points' "Display only" marks a copy and leaves the character and its
// history alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "editor/app/batch_commands.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/contour_clipboard_commands.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_geometry.h"
#include "outside/contourcheck/records.h"
#include "outside/jastro/jastro.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"

namespace {

// A float truncated toward zero into an int (0 for a value that is not a
// number, the int range's ends beyond it).
int Truncate(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0));
}

void RefreshCharInfo() {
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_pCharInfoBar)
    glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

// The improver's option slots 0..19 and the document words that keep them
// (the dialog's switches are words 6..25 in order).
constexpr std::array<int, 20> kOptionWord{6, 8, 10, 9, 7, 11, 12, 13, 25, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
// The tolerance slots (curves, extrema, double point, inflection, peaks,
// loops) and their document words.
constexpr std::array<int, 6> kToleranceWord{1, 0, 2, 3, 4, 5};
// The dialog's tolerance fields in its own order (curves, double point,
// extrema, inflection, loops, peaks) as document words.
constexpr std::array<int, 6> kDialogToleranceWord{1, 2, 0, 3, 5, 4};
constexpr int kInsertExtremaSlot = 19;

static_assert(sizeof(BECheckOptions) == 20 * sizeof(std::int32_t));
static_assert(sizeof(BECheckTolerances) == 6 * sizeof(float));

float DocFloat(const std::int32_t* words, int w) {
  float f;
  std::memcpy(&f, &words[w], sizeof f);
  return f;
}
void SetDocFloat(std::int32_t* words, int w, float f) { std::memcpy(&words[w], &f, sizeof f); }

// The improver's calls on `ch`: Set Extrema first when its switch is on
// (then off for the second call), the marks appended to `marks`.
void RunImprover(ZKCharData& ch, const std::int32_t* params, ImproveMarkList& marks, int correct) {
  std::int32_t optionSlots[20];
  for (int s = 0; s < 20; ++s) optionSlots[s] = params[kOptionWord[static_cast<std::size_t>(s)]] != 0 ? 1 : 0;
  float tol[6];
  for (int s = 0; s < 6; ++s) tol[s] = DocFloat(params, kToleranceWord[static_cast<std::size_t>(s)]);
  BECheckTolerances t;
  std::memcpy(&t, tol, sizeof t);
  auto* mx = static_cast<float*>(GlobalLock(marks.m_hX));
  auto* my = static_cast<float*>(GlobalLock(marks.m_hY));
  auto* mc = static_cast<std::int32_t*>(GlobalLock(marks.m_hCode));
  std::int32_t count = 0;
  if (mx != nullptr && my != nullptr && mc != nullptr) {
    if (optionSlots[kInsertExtremaSlot] != 0) {
      Jastro_SetExtrema(&ch, t.ExtremTol, mx, my, mc, &count, 1, nullptr);
      optionSlots[kInsertExtremaSlot] = 0;
    }
    BECheckOptions o;
    std::memcpy(&o, optionSlots, sizeof o);
    Jastro_ImproveBEPoints1(&ch, &t, &o, mx, my, mc, &count, correct, nullptr);
  }
  if (mx != nullptr) GlobalUnlock(marks.m_hX);
  if (my != nullptr) GlobalUnlock(marks.m_hY);
  if (mc != nullptr) GlobalUnlock(marks.m_hCode);
  marks.m_nCount = std::clamp<int>(count, 0, ImproveMarkList::kCapacity);
}

bool HasSelectedPointIn(ZKCharData& ch, int contour) { return Molvar_HasSelectedPointInContour(&ch, contour) != 0; }

}  // namespace

ViewCharEditor::OutlineLastValues& ViewCharEditor::LastOutlineValues() {
  static OutlineLastValues values;
  return values;
}

// ---------------------------------------------------------------- Function menu

void ViewCharEditor::OnMirrorX() {
  if (!PushUndo()) return;
  Molvar_MirrorX(&m_workChar);
  Invalidate();
}

void ViewCharEditor::OnMirrorY() {
  if (!PushUndo()) return;
  Molvar_MirrorY(&m_workChar);
  Invalidate();
}

void ViewCharEditor::OnItalic() {
  OutlineLastValues& last = LastOutlineValues();
  CItalicDlg dlg;
  dlg.m_fAngle = static_cast<float>(last.italic);
  if (dlg.DoModal() != IDOK) return;
  last.italic = Truncate(dlg.m_fAngle);
  if (!PushUndo()) return;
  if (Molvar_HasSelectedPoint(&m_workChar)) {
    for (int c = 0; c < m_workChar.m_nContours; ++c)
      if (HasSelectedPointIn(m_workChar, c)) Molvar_ItalicContour(&m_workChar, c, dlg.m_fAngle);
  } else {
    Molvar_ItalicCharacter(&m_workChar, dlg.m_fAngle);
  }
  Invalidate();
}

void ViewCharEditor::OnNumericShift() {
  OutlineLastValues& last = LastOutlineValues();
  CShiftDlg dlg;
  dlg.m_fX = static_cast<float>(last.shiftX);
  dlg.m_fY = static_cast<float>(last.shiftY);
  if (dlg.DoModal() != IDOK) return;
  last.shiftX = Truncate(dlg.m_fX);
  last.shiftY = Truncate(dlg.m_fY);
  if (dlg.m_fX == 0.0f && dlg.m_fY == 0.0f) return;
  if (!PushUndo()) return;
  // A selection moves by whole font units, the whole character by the
  // values as typed.
  if (Molvar_HasSelectedPoint(&m_workChar))
    Molvar_ShiftSelectedPoints(&m_workChar, static_cast<float>(last.shiftX), static_cast<float>(last.shiftY));
  else
    Molvar_ShiftChar(&m_workChar, dlg.m_fX, dlg.m_fY);
  Invalidate();
}

void ViewCharEditor::OnScale() {
  OutlineLastValues& last = LastOutlineValues();
  CScaleDlg dlg;
  dlg.m_fXFactor = last.scaleX;
  dlg.m_fYFactor = last.scaleY;
  dlg.m_nOrigin = last.scaleOrigin;
  if (dlg.DoModal() != IDOK) return;
  last.scaleX = dlg.m_fXFactor;
  last.scaleY = dlg.m_fYFactor;
  last.scaleOrigin = std::clamp(dlg.m_nOrigin, 0, 2);
  if (dlg.m_fXFactor == 100.0f && dlg.m_fYFactor == 100.0f) return;
  const float sx = dlg.m_fXFactor / 100.0f, sy = dlg.m_fYFactor / 100.0f;
  // The centre: the selection's or the character's box middle, (0, 0) or
  // the middle of the em square (the batch form counts the choices from 1).
  int cx = 0, cy = 0;
  glimret::ScaleCentre(m_workChar, last.scaleOrigin + 1, BodySize(), cx, cy);
  if (!PushUndo()) return;
  if (Molvar_HasContourSelected(&m_workChar)) {
    for (int c = 0; c < m_workChar.m_nContours; ++c)
      if (Molvar_IsContourSelected(&m_workChar, c)) Molvar_ScaleContour(&m_workChar, c, sx, sy, cx, cy);
  } else {
    Molvar_ScaleChar(&m_workChar, sx, sy, cx, cy);
    if (dlg.m_bScaleSidebearings) {
      m_workChar.m_leftLine = Truncate(cx + (static_cast<double>(m_workChar.m_leftLine) - cx) * sx);
      m_workChar.m_rightLine = Truncate(cx + (static_cast<double>(m_workChar.m_rightLine) - cx) * sx);
    }
  }
  Invalidate();
}

void ViewCharEditor::OnRotate() {
  OutlineLastValues& last = LastOutlineValues();
  CRotationDlg dlg;
  dlg.m_fAngle = static_cast<float>(last.rotation);
  if (dlg.DoModal() != IDOK) return;
  last.rotation = Truncate(dlg.m_fAngle);
  if (dlg.m_fAngle == 0.0f) return;
  if (!PushUndo()) return;
  if (Molvar_HasContourSelected(&m_workChar))
    Molvar_RotateContour(&m_workChar, 0, dlg.m_fAngle);
  else
    Molvar_RotateChar(&m_workChar, dlg.m_fAngle);
  Invalidate();
}

void ViewCharEditor::OnMergeCharacter() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  if (!PushUndo()) return;
  CMergeCharDlg dlg;
  dlg.m_strDocPath = doc->m_strFilePath.str();
  dlg.m_pDocAccess = &doc->m_fileParam;
  std::copy(std::begin(doc->m_fontHeader), std::end(doc->m_fontHeader), dlg.m_docHeader.begin());
  if (dlg.DoModal() != IDOK) return;
  // Only a character with points takes the merge.
  if (m_workChar.m_hX == nullptr || m_workChar.PointCount() == 0) return;
  const int mode = chared::MergeModeOfAlignment(dlg.m_nAlignment);
  if (mode < 0) return;
  Molvar_MergeChar(&m_workChar, &dlg.m_mergeChar, dlg.m_fX, dlg.m_fY, dlg.m_fYOffset, mode, dlg.m_bKeepWidth);
  chared::PageFrame page{m_pageExtent, m_originX, m_originY};
  if (chared::KeepCharacterInPage(page, m_workChar) || page.extent != m_pageExtent || page.x != m_originX ||
      page.y != m_originY) {
    m_pageExtent = page.extent;
    m_originX = page.x;
    m_originY = page.y;
    const int zoom = m_display->m_zoom;
    m_display->m_zoom = 0;  // SetZoom sets the sizes for the new page
    SetZoom(zoom);
    ApplyMapping();
  }
  Invalidate();
}

// ---------------------------------------------------------------- Special menu

void ViewCharEditor::OnHiddenLine() {
  CHiddenLinesDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  const int mode = chared::HiddenLineMode(dlg.m_nOperation);
  if (mode < 0) return;
  if (!PushUndo()) return;
  Jastro_HiddenLine(&m_workChar, mode, GetDocument());
  Molvar_DeSelectAllPoints(&m_workChar);
  Invalidate();
}

void ViewCharEditor::OnContouring() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  float stored[18];
  for (int w = 0; w < 18; ++w) stored[w] = DocFloat(doc->m_contouringParams, w);
  glimret::ContouringParams p = glimret::ContouringFromDocument(stored);
  CContouringDlg dlg;
  for (std::size_t i = 0; i < 6; ++i) {
    dlg.m_fX[i] = p.x[i];
    dlg.m_fY[i] = p.y[i];
  }
  dlg.m_fFx = p.fx;
  dlg.m_fFy = p.fy;
  // The switches are kept as floats; the dialog shows them truncated.
  dlg.m_bCutCorners = Truncate(stored[14]) != 0;
  dlg.m_bWithOriginal = Truncate(stored[15]) != 0;
  dlg.m_bRemoveOverlaps = Truncate(stored[16]) != 0;
  dlg.m_bKeepBaseLine = 1;
  if (dlg.DoModal() != IDOK) return;
  for (std::size_t i = 0; i < 6; ++i) {
    p.x[i] = dlg.m_fX[i];
    p.y[i] = dlg.m_fY[i];
  }
  p.fx = dlg.m_fFx;
  p.fy = dlg.m_fFy;
  p.cutCorners = dlg.m_bCutCorners != 0;
  p.withOriginal = dlg.m_bWithOriginal != 0;
  p.removeOverlaps = dlg.m_bRemoveOverlaps != 0;
  p.keepBaseLine = dlg.m_bKeepBaseLine != 0;
  for (int i = 0; i < 6; ++i) {
    SetDocFloat(doc->m_contouringParams, i, p.x[i]);
    SetDocFloat(doc->m_contouringParams, 6 + i, p.y[i]);
  }
  SetDocFloat(doc->m_contouringParams, 12, p.fx);
  SetDocFloat(doc->m_contouringParams, 13, p.fy);
  SetDocFloat(doc->m_contouringParams, 14, p.cutCorners ? 1.0f : 0.0f);
  SetDocFloat(doc->m_contouringParams, 15, p.withOriginal ? 1.0f : 0.0f);
  SetDocFloat(doc->m_contouringParams, 16, p.removeOverlaps ? 1.0f : 0.0f);
  SetDocFloat(doc->m_contouringParams, 17, p.keepBaseLine ? 1.0f : 0.0f);

  float block[20];
  glimret::ContouringBlock(p, BodySize(), block);
  const int mode = glimret::ContouringMode(p);
  // The copy that a failure restores; without it the command cannot be
  // undone safely, so it does not run.
  ZKCharData before;
  before = m_workChar;
  if (!CharCopyComplete(before)) {
    AfxMessageBox("Contouring failed!");
    return;
  }
  if (!PushUndo()) return;
  {
    CWaitCursor wait;
    Jastro_Contouring(&m_workChar, block, p.withOriginal ? 1 : 0, mode);
  }
  if (block[19] != 0.0f) {
    SwapCharData(m_workChar, before);
    AfxMessageBox("Contouring failed!");
  }
  Molvar_DeSelectAllPoints(&m_workChar);
  Invalidate();
}

void ViewCharEditor::OnImprovePoints() {
  if (m_improveMarks) {
    m_improveMarks.reset();
    Invalidate();
    return;
  }
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  CImproveDlg dlg;
  for (std::size_t i = 0; i < 6; ++i) dlg.m_fTolerance[i] = DocFloat(doc->m_improveParams, kDialogToleranceWord[i]);
  for (std::size_t i = 0; i < 20; ++i) dlg.m_nSwitch[i] = doc->m_improveParams[6 + i] != 0 ? 1 : 0;
  const int r = static_cast<int>(dlg.DoModal());
  if (r != IDOK && r != chared::kImproveDisplayOnly) return;
  auto store = [&] {
    for (std::size_t i = 0; i < 6; ++i) SetDocFloat(doc->m_improveParams, kDialogToleranceWord[i], dlg.m_fTolerance[i]);
    for (std::size_t i = 0; i < 20; ++i) doc->m_improveParams[6 + i] = dlg.m_nSwitch[i] != 0 ? 1 : 0;
  };
  if (r == IDOK) {
    if (!PushUndo()) return;
    store();
    ImproveMarkList marks;
    if (marks.Allocated()) RunImprover(m_workChar, doc->m_improveParams, marks, 1);
    Invalidate();
    RefreshCharInfo();
    return;
  }
  // Display only: the marks of a copy; the character stays as it is.
  store();
  auto marks = std::make_unique<ImproveMarkList>();
  ZKCharData copy;
  copy = m_workChar;
  if (!marks->Allocated() || !CharCopyComplete(copy)) return;
  RunImprover(copy, doc->m_improveParams, *marks, 0);
  m_improveMarks = std::move(marks);
  Invalidate();
}

// ---------------------------------------------------------------- Edit menu

void ViewCharEditor::OnChangeCharHeader() {
  ZKCharData& ch = m_workChar;
  const int xmin = ch.SignedWord(ZKCharData::kXMin), xmax = ch.SignedWord(ZKCharData::kXMax);
  const int ymin = ch.SignedWord(ZKCharData::kYMin), ymax = ch.SignedWord(ZKCharData::kYMax);
  CCharHeaderDlg dlg;
  dlg.m_nLSB = static_cast<short>(std::clamp(xmin - ch.m_leftLine, -32768, 32767));
  dlg.m_nRSB = static_cast<short>(std::clamp(ch.m_rightLine - xmax, -32768, 32767));
  dlg.m_nTotalWidth = static_cast<short>(ch.SignedWord(ZKCharData::kAdvanceWidth));
  dlg.m_strWidth = std::to_string(ch.SignedWord(ZKCharData::kBlackWidth));
  dlg.m_strXMin = std::to_string(xmin);
  dlg.m_strXMax = std::to_string(xmax);
  dlg.m_strYMin = std::to_string(ymin);
  dlg.m_strYMax = std::to_string(ymax);
  if (dlg.DoModal() != IDOK) return;
  if (!PushUndo()) return;
  ch.m_leftLine = xmin - dlg.m_nResultLSB;
  ch.m_rightLine = xmax + dlg.m_nResultRSB;
  // The header words the writer derives from the lines, kept in step so
  // that the clipboard and the bars read the new side bearings at once.
  ch.m_header[ZKCharData::kAdvanceWidth] = static_cast<std::uint16_t>(dlg.m_nResultTotal);
  ch.m_header[ZKCharData::kLeftSideBearing] = static_cast<std::uint16_t>(dlg.m_nResultLSB);
  ch.m_header[ZKCharData::kRightSideBearing] = static_cast<std::uint16_t>(dlg.m_nResultRSB);
  Invalidate();
  RefreshCharInfo();
}

void ViewCharEditor::OnUpdateFindSelfOverlap(CCmdUI* ui) {
  ui->SetCheck(m_overlapShown ? 1 : 0);
  ui->Enable(FALSE);
}

// ---------------------------------------------------------------- the clipboard

void ViewCharEditor::OnEditCopy() {
  chared::PasteState st{m_pasteStep, m_pasteCount, m_pasteInPlace != FALSE};
  chared::CopyContours(GetSafeHwnd(), m_workChar, st);
  m_pasteCount = st.count;
}

void ViewCharEditor::OnEditCut() {
  chared::PasteState st{m_pasteStep, m_pasteCount, m_pasteInPlace != FALSE};
  if (chared::CutContours(GetSafeHwnd(), m_workChar, st, m_undo, m_selBox)) {
    Invalidate();
    RefreshCharInfo();
  }
  m_pasteInPlace = FALSE;
}

void ViewCharEditor::OnEditPaste() {
  chared::PasteState st{m_pasteStep, m_pasteCount, m_pasteInPlace != FALSE};
  const bool ok = chared::PasteContoursFromClipboard(GetSafeHwnd(), m_workChar, st, m_undo, m_selBox);
  m_pasteCount = st.count;
  m_pasteInPlace = FALSE;
  if (ok) Invalidate();
  RefreshCharInfo();
}

void ViewCharEditor::OnPasteInPlace() {
  m_pasteInPlace = TRUE;
  OnEditPaste();
  m_pasteInPlace = FALSE;
}

void ViewCharEditor::OnUpdateEditCopy(CCmdUI* ui) { ui->Enable(chared::CanCopyContours(m_workChar)); }
void ViewCharEditor::OnUpdateEditCut(CCmdUI* ui) { ui->Enable(chared::CanCopyContours(m_workChar)); }
void ViewCharEditor::OnUpdateEditPaste(CCmdUI* ui) { ui->Enable(chared::CanPasteContours()); }
