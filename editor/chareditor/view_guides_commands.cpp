// The character editor's guide lines, display toggles, double click and
// point lists.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/guide_lines_dlg.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/xy_edit_window.h"
#include "memory/haspin/haspin.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/winmem.h"
#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"

// ---------------------------------------------------------------- guide lines

void ViewCharEditor::OnVHGuideLines() {
  // The horizontal guide list belongs to the application's settings, not to this view or document.
  // Before the dialog opens, the list is topped up with the font's cap height, x-height and
  // negated distance where they are missing. The new list is stored ahead of DoModal, so these
  // entries stay even when the dialog is cancelled.
  GlimretSettings& s = glimret::Settings();
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  const std::int32_t cap = doc->m_fontHeader[glimret::kHeaderCapHeight];
  const std::int32_t xh = doc->m_fontHeader[glimret::kHeaderXHeight];
  const std::int32_t dist = doc->m_fontHeader[glimret::kHeaderDistance];
  // The entries there are, read no further than the block goes.
  std::vector<std::int32_t> lines;
  if (s.m_hHorzGuideLines != nullptr && s.m_nHorzGuideLines > 0) {
    if (const auto* p = static_cast<const std::int32_t*>(GlobalLock(s.m_hHorzGuideLines))) {
      const std::size_t n =
          std::min<std::size_t>(static_cast<std::size_t>(s.m_nHorzGuideLines), GlobalSize(s.m_hHorzGuideLines) / 4);
      lines.assign(p, p + n);
      GlobalUnlock(s.m_hHorzGuideLines);
    }
  }
  const auto has = [&](std::int32_t v) { return std::find(lines.begin(), lines.end(), v) != lines.end(); };
  const bool hasC = has(cap), hasX = has(xh), hasD = has(-dist);
  if (!hasC || !hasX || !hasD) {
    std::vector<std::int32_t> seeded = lines;
    // A cap height or x-height of 0 is not added, while the distance is added whatever its value.
    // With a list of just 0 and header values 700, 500 and 200, the result is 0, 700, 500, -200, a
    // block of 16 bytes.
    if (!hasC && cap != 0) seeded.push_back(cap);
    if (!hasX && xh != 0) seeded.push_back(xh);
    if (!hasD) seeded.push_back(-dist);
    // Equal sizes mean that only zero heights were missing, so the existing block is kept and
    // nothing is allocated.
    if (seeded.size() != lines.size()) {
      HGLOBAL block = nullptr;
      if (GetMemory(&block, static_cast<int>(seeded.size() * 4)) && block != nullptr) {
        if (auto* p = static_cast<std::int32_t*>(GlobalLock(block))) {
          std::copy(seeded.begin(), seeded.end(), p);
          GlobalUnlock(block);
          // The old block is freed only once the new one has been filled, so a failure before this
          // point leaves the old list intact. Handle and count must change together, because the
          // count says how many entries of the block are read.
          FreeHandle(&s.m_hHorzGuideLines);
          s.m_hHorzGuideLines = block;
          s.m_nHorzGuideLines = static_cast<std::int32_t>(seeded.size());
        } else {
          FreeHandle(&block);
        }
      }
      // Without the new block (GetMemory has said so) the list stays as it was.
    }
  }
  CVHGuideLinesDlg dlg(this);
  // The dialog gets the addresses of the handles and counts in the settings, so it can exchange a
  // whole block and not just edit its entries.
  dlg.m_phHorz = &s.m_hHorzGuideLines;
  dlg.m_pnHorz = &s.m_nHorzGuideLines;
  dlg.m_phVert = &s.m_hVertGuideLines;
  dlg.m_pnVert = &s.m_nVertGuideLines;
  if (dlg.DoModal() == IDOK) Invalidate();
}

void ViewCharEditor::OnVertGuideLines() {
  m_settings.display.ShowVertGuideLines = m_settings.display.ShowVertGuideLines ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnUpdateVertGuideLines(CCmdUI* ui) {
  // The command is available while a guide block exists; the check mark follows the view's own
  // flag, whether or not there is a block.
  ui->Enable(glimret::Settings().m_hVertGuideLines != nullptr);
  ui->SetCheck(m_settings.display.ShowVertGuideLines ? 1 : 0);
}

void ViewCharEditor::OnHorzGuideLines() {
  m_settings.display.ShowHorzGuideLines = m_settings.display.ShowHorzGuideLines ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnUpdateHorzGuideLines(CCmdUI* ui) {
  ui->Enable(glimret::Settings().m_hHorzGuideLines != nullptr);
  ui->SetCheck(m_settings.display.ShowHorzGuideLines ? 1 : 0);
}

// ---------------------------------------------------------------- toggles

void ViewCharEditor::OnEmSquare() {
  m_settings.display.IsFrame15000Set = m_settings.display.IsFrame15000Set ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnSecondEmSquare() {
  // The application's print option: every editor and printing follow it.
  GlimretSettings& s = glimret::Settings();
  s.SecondRectangle = s.SecondRectangle ? 0 : 1;
  // Repaints this view only; another open editor shows the new setting at its next paint.
  Invalidate();
}

void ViewCharEditor::OnUpdateSecondEmSquare(CCmdUI* ui) { ui->SetCheck(glimret::Settings().SecondRectangle ? 1 : 0); }

void ViewCharEditor::OnDigitizingNumber() {
  // Invalidate only marks the window for a later paint message, so the paint already sees the flag
  // changed on the next line.
  Invalidate();
  m_showDigitNumbers = m_showDigitNumbers ? FALSE : TRUE;
}

void ViewCharEditor::OnUpdateDigitizingNumber(CCmdUI* ui) { ui->SetCheck(m_showDigitNumbers ? 1 : 0); }

void ViewCharEditor::OnUpdateImprovePoints(CCmdUI* ui) { ui->SetCheck(ImproveMarksShown() ? 1 : 0); }

void ViewCharEditor::OnToggle32853() {
  m_flag32853 = m_flag32853 ? FALSE : TRUE;
  Invalidate();
}

void ViewCharEditor::OnUpdateToggle32853(CCmdUI* ui) { ui->SetCheck(m_flag32853 ? 1 : 0); }

void ViewCharEditor::OnSetExtrema() {
  CGlimretDoc* doc = GetDocument();
  if (doc == nullptr) return;
  CSetExtremaDlg dlg;
  // The document's m_fBodyPercent both fills the dialog and receives the accepted value, so the
  // next dialog starts from it; Cancel leaves it unchanged.
  dlg.m_fTolerance = doc->m_fBodyPercent;
  if (dlg.DoModal() != IDOK) return;
  doc->m_fBodyPercent = dlg.m_fTolerance;
  PushUndo();
  Invalidate();
}

// ---------------------------------------------------------------- point lists

void ViewCharEditor::XYListDlgDeleter::operator()(CEditXYListDlg* dlg) const {
  if (dlg == nullptr) return;
  // The window is destroyed while the object that handles its messages still exists, and only then
  // is the object deleted.
  if (dlg->GetSafeHwnd()) dlg->DestroyWindow();
  delete dlg;
}

CEditXYListDlg* ViewCharEditor::XYListDialog() {
  if (!m_xyListDlg) {
    // Made on first use and held by a local pointer until its window exists. When Create fails,
    // the deleter removes the dialog and m_xyListDlg stays empty, so the next call tries again.
    std::unique_ptr<CEditXYListDlg, XYListDlgDeleter> dlg(new CEditXYListDlg(this));
    if (!dlg->Create(chared::kDlgEditXYList, AfxGetMainWnd())) return nullptr;
    dlg->ShowWindow(SW_HIDE);
    m_xyListDlg = std::move(dlg);
  }
  return m_xyListDlg.get();
}

void ViewCharEditor::OnEditCoordinates() {
  CEditXYListDlg* dlg = XYListDialog();
  if (dlg == nullptr || dlg->m_pXYWnd == nullptr) return;
  // The list window works through plain pointers to this view and its working character, so they
  // are set before it is shown or refreshed.
  dlg->m_pXYWnd->m_pView = this;
  dlg->m_pXYWnd->m_pChar = &m_workChar;
  if (m_xyListOpen) {
    m_xyListOpen = FALSE;
    dlg->ShowWindow(SW_HIDE);
  } else {
    m_xyListOpen = TRUE;
    dlg->ShowWindow(SW_SHOWNORMAL);
    // The point range is set only when the list opens; RefreshPointList later redraws it without
    // touching the range.
    dlg->m_pXYWnd->SetPointRange();
    dlg->m_pXYWnd->Refresh();
  }
}

void ViewCharEditor::OnUpdateEditCoordinates(CCmdUI* ui) { ui->SetCheck(m_xyListOpen ? 1 : 0); }

void ViewCharEditor::RefreshPointList() {
  if (!m_xyListOpen || !m_xyListDlg || m_xyListDlg->m_pXYWnd == nullptr) return;
  XYEditWindow* w = m_xyListDlg->m_pXYWnd;
  w->m_pView = this;
  w->m_pChar = &m_workChar;
  w->Refresh();
}

void ViewCharEditor::OnXYCoordinate() {
  CXYCoordinateDlg dlg(nullptr);
  dlg.m_char = m_workChar;
  if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd()) {
    CRect r;
    main->GetClientRect(&r);
    dlg.m_nAvailableHeight = r.Height();
  }
  if (dlg.DoModal() != IDOK) {
    // The selections it made in the working character stay.
    Invalidate();
    RefreshPointList();
    return;
  }
  // The undo step is taken before the assignment, while the working character has not yet been
  // replaced by the dialog's. If it cannot be taken, the dialog's character is not adopted.
  if (!PushUndo()) return;
  m_workChar = dlg.m_char;
  Invalidate();
  RefreshPointList();
}

// ---------------------------------------------------------------- double click

namespace {

// The contour under font point (x, y), 0-based; -1 when there is none.
int ContourAt(ZKCharData* ch, CPoint f) {
  int contour = 0, point = 0;
  if (Molvar_FindZKPointFromContour(ch, static_cast<float>(f.x), static_cast<float>(f.y), &contour, &point) == 0)
    return -1;
  // The search counts contours from 1, the rest of this code from 0: a found contour 3 becomes 2,
  // and a result of 0 becomes -1 and is rejected below.
  const int c = contour - 1;
  return c >= 0 && c < ch->m_nContours ? c : -1;
}

// The points of contour c (x, y, kinds in order); false when the tables do
// not hold it.
struct ContourCopy {
  std::vector<float> x, y;
  std::vector<std::int16_t> kinds;
};
bool CopyContour(ZKCharData* ch, int c, ContourCopy* out) {
  HandleClass hc(ch->m_hContours, 1), hx(ch->m_hX, 1), hy(ch->m_hY, 1), hk(ch->m_hKind, 1);
  const auto* table = static_cast<const ContourEntry*>(hc.Lock());
  const auto* x = static_cast<const float*>(hx.Lock());
  const auto* y = static_cast<const float*>(hy.Lock());
  const auto* k = static_cast<const std::int16_t*>(hk.Lock());
  if (table == nullptr || x == nullptr || y == nullptr || k == nullptr) return false;
  // The table must hold an entry for each contour the character claims, so that any c below
  // m_nContours can be read from it.
  if (GlobalSize(ch->m_hContours) / sizeof(ContourEntry) < static_cast<std::size_t>(ch->m_nContours)) return false;
  // The usable number of points is the smallest of the stated count and what the x, y and kind
  // blocks can hold, at 4, 4 and 2 bytes a point.
  const std::size_t n = std::min({static_cast<std::size_t>(ch->PointCount()), GlobalSize(ch->m_hX) / 4,
                                  GlobalSize(ch->m_hY) / 4, GlobalSize(ch->m_hKind) / 2});
  std::size_t first = 0;
  // The points lie contour after contour, so the first one of c is the sum of the earlier counts.
  // With counts 4, 6 and 3, contour 2 starts at point 10 and needs 13 usable points.
  for (int i = 0; i < c; ++i) first += table[i].points;
  const std::size_t count = table[c].points;
  if (count == 0 || first + count > n) return false;
  out->x.assign(x + first, x + first + count);
  out->y.assign(y + first, y + first + count);
  out->kinds.assign(k + first, k + first + count);
  return true;
}

// Contour c (copied in `copy`) made the last contour: the copy appended,
// then the original (selected alone) deleted.
bool MoveContourToEnd(ZKCharData* ch, int c, ContourCopy& copy) {
  // The selection marks what the deletion further down removes, so any other selected point has to
  // be cleared first.
  Molvar_DeSelectAllPoints(ch);
  Molvar_SelectContour(ch, c);
  // Appending comes before deleting, so a failure here returns with the original contour still in
  // place. The data comes from the copy, not from the blocks that are being extended.
  if (Molvar_AddContour(ch, copy.kinds.data(), copy.x.data(), copy.y.data(), static_cast<int>(copy.x.size())) == 0)
    return false;
  int flag = 0;
  Jastro_DeletePoints(ch, &flag);
  return true;
}

}  // namespace

void ViewCharEditor::OnLButtonDblClk(UINT flags, CPoint p) {
  CClientDC dc(this);
  OnPrepareDC(&dc);
  const CPoint f = ClientToFont(p);
  const COLORREF selColour = m_settings.colours.PointSelCol;
  const int tool = GetCurrentTool();
  if (tool == chared::kToolArrow) {
    // Windows sends another button-up after a double click; the flag is set even when no contour
    // is hit, so that this release is not handled as an ordinary one.
    m_ignoreNextUp = TRUE;
    const int c = m_workChar.PointCount() > 0 ? ContourAt(&m_workChar, f) : -1;
    if (c >= 0) {
      if (Molvar_HasSelectedPointInContour(&m_workChar, c)) {
        m_display->DrawSelectedContour(&dc, &m_workChar, c, selColour);
        // A partly selected contour is cleared first, so the toggle starts from a uniform state: 3
        // of 8 points selected ends the same way as none selected, and only a fully selected
        // contour goes the other way.
        if (!Molvar_IsContourSelected(&m_workChar, c)) Molvar_DeSelectContour(&m_workChar, c);
      }
      Molvar_ToggolSelectPointsOfContour(&m_workChar, c);
      m_display->DrawSelectedContour(&dc, &m_workChar, c, selColour);
      Invalidate();
      RefreshPointList();
    }
  } else if (tool == chared::kToolReorderContour) {
    m_ignoreNextUp = TRUE;
    const int c = m_workChar.PointCount() > 0 ? ContourAt(&m_workChar, f) : -1;
    ContourCopy copy;
    // PushUndo is last in the condition, so a click beside every contour or on tables that cannot
    // be read adds no undo step.
    if (c >= 0 && CopyContour(&m_workChar, c, &copy) && PushUndo()) {
      // Appending and deleting one contour leaves the count unchanged, so this index is still the
      // last one afterwards. With 4 contours, the copy is added at index 4 and moves to 3 when the
      // original goes.
      const int last = m_workChar.m_nContours - 1;
      if (MoveContourToEnd(&m_workChar, c, copy)) {
        Molvar_DeSelectAllPoints(&m_workChar);
        Molvar_SelectContour(&m_workChar, last);
        SetModified(TRUE);
        m_display->DrawSelectedContour(&dc, &m_workChar, last, selColour);
      }
      // Also runs when the move failed, because MoveContourToEnd has changed the selection by
      // then.
      Invalidate();
      RefreshPointList();
    }
  }
  CBigScrollView::OnLButtonDblClk(flags, p);
}
