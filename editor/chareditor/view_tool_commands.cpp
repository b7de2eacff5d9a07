// The character editor's tool commands and their update rule, the display
// switches, the Guide Lines dialog, Settings, Select all, focus and the
// cursor.
//
// The current tool is the palette's, shared by every editor. A tool command
// sets it and lets the tool prepare its state; the clean-up of a tool
// change runs in the update rule of the tool items, in the editor whose
// interface is updated (the active one), so an editor that was not active
// cleans up when it becomes active.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/settings_sheet.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/guide_lines_dlg.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_geometry.h"
#include "editor/chareditor/view_tools.h"
#include "editor/chareditor/view_char_frame.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/gui/app.h"
#include "platform/gui/bars.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/resources.h"
#include "platform/gui/tracker.h"
#include "platform/gui/wincalls.h"

namespace {

// The measurement bar of the main frame is shown (one flag for the process).
bool g_measureBarShown = false;

constexpr UINT kMeasureText = 1087;
constexpr UINT kStrSettings = 115;

// The result is null when the application has no main window or it is of another class, so callers
// test it before use.
CMainFrame* MainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// Does nothing without a main frame or a character information bar; OnSetFocus calls it last,
// after the registry names this editor as the active one.
void UpdateCharInfoBar() {
  if (CMainFrame* main = MainFrame(); main && main->m_pCharInfoBar) glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}


// The editor's cursors as images: an empty one (the cross cursor stands in
// for it) and the digitizer's cross with a ring, 32 x 32 pixels; the zoom
// cursors are a lens with plus or minus.
QImage CursorImage(const std::string& name) {
  QImage img(32, 32, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the transparent fill must come first; for the empty
  // cursor it is the whole image.
  img.fill(Qt::transparent);
  if (name == "EMPTYCURSOR") return img;
  QPainter p(&img);
  p.setPen(QPen(Qt::black, 1));
  if (name == "DIGITIZERCURSOR") {
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
    p.drawEllipse(QPoint(16, 16), 5, 5);
  } else {
    // The lens is centred on (12, 12), the same point EditorCursor gives as the hot spot of the
    // zoom cursors; move both together. The horizontal stroke alone reads as minus, and ZOOMIN
    // adds the vertical one to make a plus. A name not tested here also gets the minus lens.
    p.drawEllipse(QPoint(12, 12), 8, 8);
    p.drawLine(18, 18, 28, 28);
    p.drawLine(8, 12, 16, 12);
    if (name == "ZOOMIN") p.drawLine(12, 8, 12, 16);
  }
  return img;
}

}  // namespace

// A cursor is looked up by name first and drawn only when the lookup fails; the image is then
// registered under that name and looked up again, so later calls find it at once. The result can
// still be null if the second lookup fails, which SetEditorCursor allows for.
HCURSOR ViewCharEditor::EditorCursor(const char* name) {
  HCURSOR c = orl::res::FindCursor(name);
  if (c == nullptr) {
    const std::string n = name;
    // The hot spot has to be the centre of the drawn figure: (12, 12) for the lens, (16, 16) for
    // the ring and cross. Otherwise a click would land beside the point the user sees.
    const QPoint hot = (n == "ZOOMIN" || n == "ZOOMOUT") ? QPoint(12, 12) : QPoint(16, 16);
    orl::res::AddCursor(n, CursorImage(n), hot);
    c = orl::res::FindCursor(name);
  }
  return c;
}

void ViewCharEditor::SetEditorCursor(const char* name) {
  if (HCURSOR c = EditorCursor(name)) ::SetCursor(c);
}

// ---------------------------------------------------------------- tool commands

void ViewCharEditor::OnToolCommand(UINT id) {
  const int tool = static_cast<int>(id);
  // For these two tools a button press still recorded from the former tool is dropped before the
  // change.
  if (tool == chared::kToolArrow || tool == chared::kToolReorderContour) m_buttonDown = FALSE;
  // The palette counts its tools from 0 while command ids start at 600, so id 605 is stored as 5.
  // PrepareTool takes the full command id, and runs after the palette already holds the new tool.
  chared::SetPaletteTool(tool - 600);
  PrepareTool(tool);
}

// Takes the same path as OnToolCommand with a fixed tool, for a handler that receives no command
// id.
void ViewCharEditor::OnToolFitToGuide() {
  chared::SetPaletteTool(chared::kToolFitToGuide - 600);
  PrepareTool(chared::kToolFitToGuide);
}

// Besides setting the item's state, this handler cleans up after the former tool. It runs once for
// each tool item, so the clean-up blocks are guarded by the state they clear: the first item does
// the work and the others find nothing left. A new block needs such a guard, or it would repeat at
// every update.
void ViewCharEditor::OnUpdateTool(CCmdUI* ui) {
  const int id = static_cast<int>(ui->m_nID);
  const int tool = GetCurrentTool();
  // 1.-2.
  // A background counts as defined while its holder holds a character.
  if (id == chared::kToolScaleShiftBE) ui->Enable(m_zkBackground.Defined() || m_beBackground.Defined());
  else if (id == chared::kToolScaleShiftSC) ui->Enable(m_scBackground.Defined());
  ui->SetCheck(id == tool ? 1 : 0);
  // 3. The Measurement tool owns the cursor and the measurement bar.
  CMainFrame* main = MainFrame();
  if (tool == chared::kToolMeasurement) {
    // The cross is erased before its switch goes off. The switch is not turned on again when the
    // tool is left, so the user has to set it anew.
    EraseCrossCursor();
    m_settings.display.IsCrossCursorSet = 0;
    if (!g_measureBarShown && main && main->m_wndMeasureBar.GetSafeHwnd())
      main->ShowControlBar(&main->m_wndMeasureBar, TRUE, FALSE);
    // The flag is set even when the bar has no window, so leaving the tool still runs the branch
    // below and resets the cursor position and the tool's state.
    g_measureBarShown = true;
  } else if (g_measureBarShown) {
    // An x of 32000 means that no cursor position is recorded. The position is set back to that
    // mark after the drawing, so that a later step does not draw at the old place again.
    if (m_crossPos.x != 32000) {
      CClientDC dc(this);
      DrawCrossCursor(&dc, m_crossPos.x, m_crossPos.y, m_settings.display.MeasureCursorColor);
    }
    m_crossPos = CPoint(32000, 32000);
    if (main && main->m_wndMeasureBar.GetSafeHwnd()) {
      main->ShowControlBar(&main->m_wndMeasureBar, FALSE, FALSE);
      // The read-out control, or the bar itself when its template has none.
      if (CWnd* text = main->m_wndMeasureBar.GetDlgItem(kMeasureText)) text->SetWindowText("Measurment");
      else main->m_wndMeasureBar.SetWindowText("Measurment");
    }
    ResetMeasureTool();
    g_measureBarShown = false;
  }
  // 4. The rotation box goes with the Rotate tool.
  if (tool != chared::kToolRotate && chared::SelectionBoxSet(m_selBox)) {
    // The point selection is dropped together with the box, so changing from Rotate to another
    // tool leaves no points selected.
    chared::ResetSelectionBox(m_selBox);
    Molvar_DeSelectAllPoints(&m_workChar);
    Invalidate();
  }
  // 5. The tracker box goes with the box tools (it stays while Space holds
  // the Move screen tool).
  if (tool != chared::kToolScale && tool != chared::kToolScaleShiftSC && tool != chared::kToolScaleShiftBE &&
      GetKeyState(VK_SPACE) >= 0 && !m_trackerRect.IsRectEmpty()) {
    // GetKeyState is negative while a key is held, so the box survives as long as Space is down.
    // Emptying the rectangle also makes the test above fail next time, which keeps Invalidate from
    // running at every update.
    m_trackerRect.SetRectEmpty();
    Invalidate();
  }
  // 6. The fit lines go with the Fit tool.
  if (tool != chared::kToolFitToGuide && (m_fitPointH != -1 || m_fitPointV != -1)) {
    CClientDC dc(this);
    // The lines are given in page coordinates, so the context needs the view's mapping before
    // anything is drawn.
    OnPrepareDC(&dc);
    const CRect page = PageRectFont();
    // R2_NOTXORPEN stores NOT (pen XOR screen), so drawing the same line twice restores the
    // screen. With pen F0 over 3C the first pass gives 33 and the second gives 3C again. The lines
    // are therefore erased by drawing them once more with the same colour, width and ends.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    CPen pen(PS_SOLID, 1, m_settings.colours.FitToGuideLine);
    CPen* old = dc.SelectObject(&pen);
    float x = 0, y = 0;
    std::int16_t kind = 0;
    // An index of -1 means no point for that direction, and a result of 0 from the lookup skips
    // the line. The horizontal line uses the point's y across the page, the vertical one its x
    // over the page's height.
    if (m_fitPointH != -1 && Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, m_fitPointH) != 0)
      m_display->DrawClipLine(&dc, static_cast<float>(page.left), y, static_cast<float>(page.right), y);
    if (m_fitPointV != -1 && Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, m_fitPointV) != 0)
      m_display->DrawClipLine(&dc, x, static_cast<float>(page.bottom), x, static_cast<float>(page.top));
    // The old pen must go back before the function ends: pen is declared after dc and so is
    // destroyed first, and a pen should not be deleted while a context still has it selected.
    dc.SelectObject(old);
    dc.SetROP2(oldRop);
    // Both indices are cleared at once, because the next tool item calls this handler again and a
    // further pass would draw the lines back onto the screen.
    m_fitPointH = m_fitPointV = -1;
    Invalidate();
  }
}

// Runs the update rule over the whole id range from kToolArrow to kToolChangeSense, with only the
// id filled in. This lets the clean-up of a tool change happen without any menu or bar asking for
// its items.
void ViewCharEditor::UpdateToolItems() {
  for (UINT id = chared::kToolArrow; id <= static_cast<UINT>(chared::kToolChangeSense); ++id) {
    CCmdUI ui;
    ui.m_nID = id;
    OnUpdateTool(&ui);
  }
}

LRESULT ViewCharEditor::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // This editor's tool items first (the press may have changed the tool),
  // then the bars of the main frame.
  UpdateToolItems();
  if (CMainFrame* main = MainFrame()) main->OnIdleUpdateCmdUI();
  return 0;
}

// ---------------------------------------------------------------- display switches

void ViewCharEditor::OnCrossCursor() {
  // Switching off draws the cross at its recorded position in its own colour before the switch is
  // cleared. Switching on draws nothing here; the reset position says that there is no cross on
  // the screen yet.
  DisplaySettings& d = m_settings.display;
  if (d.IsCrossCursorSet) {
    if (m_crossPos.x != 32000) {
      CClientDC dc(this);
      DrawCrossCursor(&dc, m_crossPos.x, m_crossPos.y, d.CrossCursor);
    }
    d.IsCrossCursorSet = 0;
  } else {
    d.IsCrossCursorSet = 1;
  }
  m_crossPos = CPoint(32000, 32000);
}

void ViewCharEditor::OnUpdateCrossCursor(CCmdUI* ui) { ui->SetCheck(m_settings.display.IsCrossCursorSet ? 1 : 0); }

void ViewCharEditor::OnGrids() {
  m_settings.display.IsGridsSet = m_settings.display.IsGridsSet ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnUpdateGrids(CCmdUI* ui) { ui->SetCheck(m_settings.display.IsGridsSet ? 1 : 0); }

void ViewCharEditor::OnFillColor() {
  m_settings.display.IsFillDisplaySet = m_settings.display.IsFillDisplaySet ? 0 : 1;
  // m_displayMode is the inverse of the fill switch: 0 when filled, 1 when not. Code that changes
  // the switch must set it too, as the Guide Lines dialog and Settings do.
  m_displayMode = m_settings.display.IsFillDisplaySet ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnUpdateFillColor(CCmdUI* ui) { ui->SetCheck(m_settings.display.IsFillDisplaySet ? 1 : 0); }

void ViewCharEditor::OnMarks() {
  m_settings.display.IsMarksSet = m_settings.display.IsMarksSet ? 0 : 1;
  Invalidate();
}

void ViewCharEditor::OnUpdateMarks(CCmdUI* ui) { ui->SetCheck(m_settings.display.IsMarksSet ? 1 : 0); }

// ---------------------------------------------------------------- dialogs

void ViewCharEditor::OnGuideLinesDialog() {
  // The dialog works on its own values, so anything but OK leaves the settings untouched. Unlike
  // OnSettings, this writes only the editor's copy and not the application's settings.
  CGuideLinesDlg dlg(this);
  dlg.LoadFrom(m_settings.display);
  if (dlg.DoModal() != IDOK) return;
  dlg.StoreTo(m_settings.display);
  m_displayMode = m_settings.display.IsFillDisplaySet ? 0 : 1;
  Invalidate();
}

// The pages are filled from the editor's copy and, for a few values, from the application. After
// OK most values go to both places, so this editor changes at once and the application's current
// settings follow. A new setting needs a line in the loading part and one in the storing part.
void ViewCharEditor::OnSettings() {
  GlimretSettings& app = glimret::Settings();
  DisplaySettings& d = m_settings.display;
  DisplayColours& c = m_settings.colours;
  CConfigPropertieSheet sheet(kStrSettings, this);
  CColorConfig& col = sheet.m_colorPage;
  Parameters& par = sheet.m_paramPage;
  // The colours and switches of the editor's copy (the guide-line colours
  // of the vertical and horizontal guides excepted).
  col.m_colStart = c.StartColor;
  // Page and settings name the point colours differently: anchor is the corner colour, control the
  // curve colour and smooth the tangent colour. The storing part must keep the same pairs, or an
  // OK without any edit would swap colours.
  col.m_colAnchor = c.CornerColor;
  col.m_colControl = c.CurveColor;
  col.m_colSmooth = c.TangentColor;
  col.m_colSelected = c.PointSelCol;
  col.m_colOutline = c.OutlineColor;
  col.m_colFill = d.FillDisplay;
  col.m_colSCBackground = c.BackgroundSC;
  col.m_colBEBackground = c.BackgroundZK;
  col.m_colPreviewBk = c.PreviewCharBKColor;
  col.m_colPreview = c.colPreviewCharTxt;
  col.m_colGuideline = c.FitToGuideLine;
  col.m_colCrossCursor = d.CrossCursor;
  col.m_colMeasureCursor = d.MeasureCursorColor;
  col.m_colBaseLine = d.BaseLine;
  col.m_colGrid = d.Grids;
  col.m_colLSBRSBLine = d.LSBRSBGuideLine;
  col.m_colSideBearing = d.SideBearing;
  col.m_colFrame = d.Frame15000;
  col.m_colYMinMax = d.YMinMax;
  col.m_colXMinMax = d.XMinMax;
  col.m_colOverlap = c.OverlapColor;
  col.m_bFilledDisplay = d.IsFillDisplaySet;
  col.m_bShowMarks = d.IsMarksSet;
  col.m_bGuidelineOriginLSB = d.IsShiftVGuideLineSet;
  col.m_bCrossCursor = d.IsCrossCursorSet;
  col.m_bBaseLine = d.IsBaseLineSet;
  col.m_bGrid = d.IsGridsSet;
  col.m_bLSBRSBLine = d.IsLSBRSBGuideLineSet;
  col.m_bSideBearing = d.IsSideBearingSet;
  col.m_bFrame = d.IsFrame15000Set;
  col.m_bBoundingBox = d.IsXMinMaxSet;
  col.m_bYMinMax = d.IsYMinMaxSet;
  // The page's choice is the reverse of the setting: MeasureCursor 1 is shown as choice 0, any
  // other value as choice 1. Storing turns it round again, so choice 0 gives 1 and choice 1 gives
  // 0.
  col.m_nMeasureCursor = d.MeasureCursor != 1 ? 1 : 0;
  col.m_fGuidelineAngle = d.GuideLineAngle;
  col.m_nEmSize = d.DisplayFrameSize > 0 ? static_cast<UINT>(d.DisplayFrameSize) : 0;
  col.m_bSecondSquare = app.SecondRectangle;
  col.m_fSecondPercent = app.SecondRectPercent;
  // The page fields are unsigned. A negative setting is raised to 0 first, since -5 converted
  // directly would appear as 4294967291.
  par.m_nDisconnectorOverlap = static_cast<UINT>(std::max(0, d.iDisconnectorOverlap));
  par.m_nGridSize = static_cast<UINT>(std::max(0, d.GridSteps));
  par.m_nPolygonOrder = static_cast<UINT>(std::max(0, d.PolygonConer));
  par.m_nStarCorners = static_cast<UINT>(std::max(0, d.StarCorners));
  // The setting is a float and the page takes a whole number. NaN and infinity become 0 and the
  // rest is held to 0 to 1000000, because converting a float outside the integer's range is
  // undefined. A value of 3.7 is shown as 3, and OK then stores 3.0.
  const float sens = std::isfinite(d.iSensitiveOfSelection) ? std::clamp(d.iSensitiveOfSelection, 0.0f, 1e6f) : 0.0f;
  par.m_nCursorSensitivity = static_cast<UINT>(std::trunc(sens));
  par.m_nStepShift = static_cast<UINT>(std::max(0, d.ShiftStep));
  par.m_bCoordinatePopup = app.m_currentDisplay.CoordinatePopup;
  par.m_bPreview = app.m_currentDisplay.ShowPreviewChar;
  par.m_fZoomFactor = app.m_currentDisplay.fZoomFactor;
  // The step is the editor's own: what the sheet's own Save puts into the
  // application is taken back afterwards.
  const std::int32_t appStep = app.m_currentDisplay.ShiftStep;
  const auto answer = sheet.DoModal();
  // This stands before the test of the answer, so the application's step is put back after a
  // cancelled dialog as well.
  app.m_currentDisplay.ShiftStep = appStep;
  if (answer != IDOK) return;
  // Writes one value through a member pointer into the editor's copy and the application's display
  // settings, which keeps the two equal. Field and value types are deduced separately, so the
  // value is converted to the field's type on assignment.
  auto both = [&](auto DisplaySettings::*field, auto value) {
    d.*field = value;
    app.m_currentDisplay.*field = value;
  };
  auto bothColour = [&](COLORREF DisplayColours::*field, COLORREF value) {
    c.*field = value;
    app.m_currentColours.*field = value;
  };
  bothColour(&DisplayColours::StartColor, col.m_colStart);
  bothColour(&DisplayColours::CornerColor, col.m_colAnchor);
  bothColour(&DisplayColours::CurveColor, col.m_colControl);
  bothColour(&DisplayColours::TangentColor, col.m_colSmooth);
  bothColour(&DisplayColours::PointSelCol, col.m_colSelected);
  bothColour(&DisplayColours::OutlineColor, col.m_colOutline);
  bothColour(&DisplayColours::BackgroundSC, col.m_colSCBackground);
  bothColour(&DisplayColours::BackgroundZK, col.m_colBEBackground);
  bothColour(&DisplayColours::PreviewCharBKColor, col.m_colPreviewBk);
  bothColour(&DisplayColours::colPreviewCharTxt, col.m_colPreview);
  bothColour(&DisplayColours::FitToGuideLine, col.m_colGuideline);
  bothColour(&DisplayColours::OverlapColor, col.m_colOverlap);
  both(&DisplaySettings::FillDisplay, col.m_colFill);
  both(&DisplaySettings::CrossCursor, col.m_colCrossCursor);
  both(&DisplaySettings::MeasureCursorColor, col.m_colMeasureCursor);
  both(&DisplaySettings::BaseLine, col.m_colBaseLine);
  both(&DisplaySettings::Grids, col.m_colGrid);
  both(&DisplaySettings::LSBRSBGuideLine, col.m_colLSBRSBLine);
  both(&DisplaySettings::SideBearing, col.m_colSideBearing);
  both(&DisplaySettings::Frame15000, col.m_colFrame);
  both(&DisplaySettings::YMinMax, col.m_colYMinMax);
  both(&DisplaySettings::XMinMax, col.m_colXMinMax);
  both(&DisplaySettings::IsFillDisplaySet, col.m_bFilledDisplay);
  both(&DisplaySettings::IsMarksSet, col.m_bShowMarks);
  both(&DisplaySettings::IsShiftVGuideLineSet, col.m_bGuidelineOriginLSB);
  both(&DisplaySettings::IsCrossCursorSet, col.m_bCrossCursor);
  both(&DisplaySettings::IsBaseLineSet, col.m_bBaseLine);
  both(&DisplaySettings::IsGridsSet, col.m_bGrid);
  both(&DisplaySettings::IsLSBRSBGuideLineSet, col.m_bLSBRSBLine);
  both(&DisplaySettings::IsSideBearingSet, col.m_bSideBearing);
  both(&DisplaySettings::IsFrame15000Set, col.m_bFrame);
  both(&DisplaySettings::IsXMinMaxSet, col.m_bBoundingBox);
  both(&DisplaySettings::IsYMinMaxSet, col.m_bYMinMax);
  both(&DisplaySettings::MeasureCursor, col.m_nMeasureCursor ? 0 : 1);
  both(&DisplaySettings::GuideLineAngle, col.m_fGuidelineAngle);
  // The limit is the largest signed 32-bit value; an entry of 0x80000000 or more would otherwise
  // turn negative in the cast.
  both(&DisplaySettings::DisplayFrameSize, static_cast<std::int32_t>(std::min<UINT>(col.m_nEmSize, 0x7FFFFFFF)));
  auto clampInt = [](UINT v) { return static_cast<std::int32_t>(std::min<UINT>(v, 0x7FFFFFFF)); };
  both(&DisplaySettings::iDisconnectorOverlap, clampInt(par.m_nDisconnectorOverlap));
  both(&DisplaySettings::GridSteps, clampInt(par.m_nGridSize));
  both(&DisplaySettings::PolygonConer, clampInt(par.m_nPolygonOrder));
  both(&DisplaySettings::StarCorners, clampInt(par.m_nStarCorners));
  // The editor holds the star and polygon corner counts in members of its own, which have to
  // follow the settings.
  m_starCorners = d.StarCorners;
  m_polygonCorners = d.PolygonConer;
  // The same upper limit as on loading; a float holds whole numbers of this size exactly, so
  // nothing is rounded.
  both(&DisplaySettings::iSensitiveOfSelection, static_cast<float>(std::min<UINT>(par.m_nCursorSensitivity, 1000000)));
  // Only the editor's copy gets the step, which matches putting the application's value back after
  // the dialog.
  d.ShiftStep = clampInt(par.m_nStepShift);
  // From here on the values belong to the application alone: they were loaded from it and are not
  // copied into the editor's settings.
  app.m_currentDisplay.CoordinatePopup = par.m_bCoordinatePopup;
  app.m_currentDisplay.ShowPreviewChar = par.m_bPreview;
  app.m_currentDisplay.fZoomFactor = par.m_fZoomFactor;
  app.SecondRectangle = col.m_bSecondSquare;
  app.SecondRectPercent = col.m_fSecondPercent;
  m_displayMode = d.IsFillDisplaySet ? 0 : 1;
  Invalidate();
}

// ---------------------------------------------------------------- select all

void ViewCharEditor::OnSelectAllPoints() {
  // The selection comes first because SendMessage handles the Rotate command before it returns,
  // and that command has to find the points already selected. With other tools a repaint is
  // enough.
  Molvar_SelectAllPoints(&m_workChar);
  // The Rotate tool takes every contour then.
  if (GetCurrentTool() == chared::kToolRotate) SendMessage(WM_COMMAND, chared::kToolRotate, 0);
  else Invalidate();
}

// ---------------------------------------------------------------- focus

void ViewCharEditor::EraseFocusCursor() {
  // The cross is drawn again in the colour of whichever cursor is in use: the cross cursor has
  // precedence, then the Measurement tool's. The recorded position is dropped in either case, even
  // when neither applies.
  if (m_crossPos.x != 32000) {
    if (m_settings.display.IsCrossCursorSet) {
      CClientDC dc(this);
      DrawCrossCursor(&dc, m_crossPos.x, m_crossPos.y, m_settings.display.CrossCursor);
    } else if (GetCurrentTool() == chared::kToolMeasurement && m_settings.display.MeasureCursor) {
      CClientDC dc(this);
      DrawCrossCursor(&dc, m_crossPos.x, m_crossPos.y, m_settings.display.MeasureCursorColor);
    }
  }
  m_crossPos = CPoint(32000, 32000);
}

void ViewCharEditor::OnSetFocus(CWnd* old) {
  CBigScrollView::OnSetFocus(old);
  EraseFocusCursor();
  glimret::WindowRegistry& windows = glimret::Windows();
  // The cell window is used only if the permanent window map gives this very object for its
  // handle. Otherwise the font view is taken from the document. If neither way yields a font view,
  // the registry keeps its former one.
  if (m_cellWnd != nullptr && m_cellWnd->GetSafeHwnd() != nullptr &&
      CWnd::FromHandlePermanent(m_cellWnd->GetSafeHwnd()) == m_cellWnd) {
    m_cellWnd->Select();
    if (CGlimretView* font = dynamic_cast<CGlimretView*>(m_cellWnd->GetParent())) windows.m_pActiveFontView = font;
  } else if (CGlimretDoc* doc = GetDocument()) {
    if (CGlimretView* font = doc->GetFontView()) windows.m_pActiveFontView = font;
  }
  windows.m_pLastFocusView = this;
  windows.m_pActiveEditorView = this;
  if (ViewCharFrame* f = GetCharFrame()) windows.m_pActiveEditorFrame = f;
  // 5. The main window shows the character editor's menu.
  if (CMainFrame* main = MainFrame()) main->SetMenuBar(&main->m_menuEditor);
  UpdateCharInfoBar();
}

void ViewCharEditor::OnKillFocus(CWnd* next) {
  CBigScrollView::OnKillFocus(next);
  // The position is forgotten with the focus. The registry's entries are left alone, so this
  // editor stays the active one until another window replaces it there.
  EraseFocusCursor();
}

// ---------------------------------------------------------------- cursor

BOOL ViewCharEditor::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // The cases are tried in order and the first match decides. TRUE means that the cursor is
  // settled; cases that do not apply fall through to the base class at the end.
  const bool client = hitTest == HTCLIENT;
  const DisplaySettings& d = m_settings.display;
  // 1.-2. The cross cursor replaces the mouse cursor in the client area.
  if (d.IsCrossCursorSet && client) {
    SetEditorCursor("EMPTYCURSOR");
    return TRUE;
  }
  // The client area has already returned above when the cross is on, so this erases the cross once
  // the mouse is over a border, a scroll bar or another part outside it.
  if ((!client || message == 0) && d.IsCrossCursorSet) EraseCrossCursor();
  // Zoom claims only the client area, while Move screen and Pen claim every part of the window
  // that reaches this handler.
  const int tool = GetCurrentTool();
  // 3. The zoom and pan tools set their cursors in the mouse handlers.
  if ((tool == chared::kToolZoom && client) || tool == chared::kToolMoveScreen) return TRUE;
  // 4.
  if (tool == chared::kToolPen) {
    SetEditorCursor("DIGITIZERCURSOR");
    return TRUE;
  }
  // 5. The Measurement tool shows the digitizer cursor while it is snapped.
  if (tool == chared::kToolMeasurement && client) {
    // With the measure cursor on, the mouse cursor is empty until the tool snaps; with it off, the
    // base class chooses the cursor until then.
    const bool snapped = Tools().m_measureSnapped != FALSE;
    if (d.MeasureCursor) SetEditorCursor(snapped ? "DIGITIZERCURSOR" : "EMPTYCURSOR");
    else if (snapped) SetEditorCursor("DIGITIZERCURSOR");
    else return CBigScrollView::OnSetCursor(wnd, hitTest, message);
    return TRUE;
  }
  // 6. Over the view, the tracker's handles have their sizing cursors.
  if (wnd == this && !m_trackerRect.IsRectEmpty()) {
    // A temporary tracker over the same rectangle serves only for the hit test. When it sets no
    // cursor, the base class decides.
    CRectTracker tracker(&m_trackerRect, CRectTracker::dottedLine | CRectTracker::resizeOutside);
    if (tracker.SetCursor(this, hitTest)) return TRUE;
  }
  return CBigScrollView::OnSetCursor(wnd, hitTest, message);
}

// ---------------------------------------------------------------- measurement window

namespace {
// Gives one decimal in at least six places, so 12.34 becomes "  12.3". NaN and infinity print as
// 0.0, and the limit of 1e9 keeps the text far shorter than the buffer.
std::string MeasureNumber(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%6.1f", std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0.0);
  return text;
}

}  // namespace

// Fields 0 to 2 hold the current point, 3 to 5 the last one and 6 to 9 the differences, the
// distance and the angle; the remaining four are left as they are. From (0, 0) to (30, 40) the
// window gets 30.0, 40.0, 50.0 and 53.1 degrees. Nothing happens unless the main frame has a
// measurement window.
void ViewCharEditor::FillMeasureWindow(float lastX, float lastY, int lastKind, float curX, float curY, int curKind) {
  CMainFrame* main = MainFrame();
  auto* wnd = main ? dynamic_cast<MeasureToolWnd*>(main->m_pMeasureToolWnd) : nullptr;
  if (wnd == nullptr) return;
  const double dx = static_cast<double>(curX) - lastX, dy = static_cast<double>(curY) - lastY;
  std::array<std::string, 14>& f = wnd->m_fields;
  f[0] = MeasureNumber(curX);
  f[1] = MeasureNumber(curY);
  f[2] = chared::MeasureKindLabel(curKind);
  f[3] = MeasureNumber(lastX);
  f[4] = MeasureNumber(lastY);
  f[5] = chared::MeasureKindLabel(lastKind);
  f[6] = MeasureNumber(dx);
  f[7] = MeasureNumber(dy);
  f[8] = MeasureNumber(std::hypot(dx, dy));
  // atan2 takes the signs of both differences into account, so the angle runs from -180 to 180
  // degrees; two equal points give 0.
  f[9] = MeasureNumber(dx == 0 && dy == 0 ? 0.0 : std::atan2(dy, dx) * 180.0 / 3.14159265358979323846);
  // UpdateData(FALSE) carries the fields into the controls, which needs an existing window;
  // without one only the fields are set.
  if (wnd->GetSafeHwnd()) wnd->UpdateData(FALSE);
}

// Drawn in R2_NOTXORPEN, so a second call with the same ends removes the line. The context must
// already have the view's mapping, since it is not prepared here; its pen and drawing mode are put
// back afterwards.
void ViewCharEditor::DrawMeasureLine(CDC* dc, float x1, float y1, float x2, float y2) {
  CPen pen(PS_SOLID, 3, RGB(0x5C, 0x5C, 0x5C));
  CPen* old = dc->SelectObject(&pen);
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  m_display->DrawClipLine(dc, x1, y1, x2, y2);
  dc->SetROP2(oldRop);
  dc->SelectObject(old);
}
