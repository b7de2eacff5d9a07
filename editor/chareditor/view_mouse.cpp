// The mouse tool machine of the character editor: the three mouse handlers,
// their prologues and epilogues, the keys and focus.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_char_frame.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/gui/app.h"
#include "platform/gui/wincalls.h"

// ---------------------------------------------------------------- input state

namespace {

// The selection tolerance in whole pixels from the settings.
int SensitivityPixels() {
  const float v = glimret::Settings().m_currentDisplay.iSensitiveOfSelection;
  return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -1e6f, 1e6f))) : 0;
}

}  // namespace

void ViewCharEditor::OnLButtonDown(UINT flags, CPoint p) {
  m_lastMouseFlags = flags;
  m_firstPress = TRUE;
  m_shiftAtPress = (flags & MK_SHIFT) != 0;
  m_pressDevice = m_lastDevice = p;
  m_buttonDown = TRUE;
  m_toggledAtPress = FALSE;
  m_altAtPress = GetKeyState(VK_MENU) < 0;
  m_pressPoint = ClientToFont(p);
  CClientDC dc(this);
  OnPrepareDC(&dc);
  m_selSensitivityPixels = SensitivityPixels();
  m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
  m_hitContour = m_hitIndex = -1;
  if (Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, static_cast<float>(m_pressPoint.x),
                            static_cast<float>(m_pressPoint.y), &m_hitContour, &m_hitIndex) == 0)
    m_hitContour = m_hitIndex = -1;
  const int tool = GetCurrentTool();
  if (tool != chared::kToolArrow && tool != chared::kToolShiftSmooth) ToolPress(tool, &dc, flags, p, m_pressPoint);
}

void ViewCharEditor::OnLButtonUp(UINT flags, CPoint p) {
  m_lastMouseFlags = flags;
  m_outlineDragActive = FALSE;
  m_buttonDown = FALSE;
  m_dataTip.Hide();
  const CPoint f = ClientToFont(p);
  CClientDC dc(this);
  OnPrepareDC(&dc);
  m_selSensitivityPixels = SensitivityPixels();
  m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
  ReleaseCapture();
  const int tool = GetCurrentTool();
  if (tool != chared::kToolArrow && tool != chared::kToolShiftSmooth) ToolRelease(tool, &dc, flags, p, f);
}

void ViewCharEditor::OnMouseMove(UINT flags, CPoint p) {
  m_lastMouseFlags = flags;
  m_mousePos = p;
  const CPoint f = ClientToFont(p);
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    m_selSensitivityPixels = SensitivityPixels();
    m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
    const int tool = GetCurrentTool();
    if (tool != chared::kToolArrow && tool != chared::kToolShiftSmooth) ToolMove(tool, &dc, flags, p, f);
  }
  UpdatePointTip(flags, p);
}

void ViewCharEditor::UpdatePointTip(UINT flags, CPoint p) {
  if (m_buttonDown || (flags & (MK_LBUTTON | MK_CONTROL | MK_SHIFT)) != 0) return;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0) return;
  if (GetCurrentTool() == chared::kToolPen) return;
  const GlimretSettings& s = glimret::Settings();
  if (s.m_currentDisplay.CoordinatePopup == 0 || m_workChar.PointCount() == 0) return;
  const CPoint f = ClientToFont(p);
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    const float pixels = std::isfinite(s.m_currentDisplay.iSensitiveOfSelection)
                             ? std::trunc(std::clamp(s.m_currentDisplay.iSensitiveOfSelection, -1e6f, 1e6f))
                             : 0.0f;
    m_selSensitivity = m_display->GetScreenPixelToLog(&dc, static_cast<int>(pixels));
  }
  // The nearest point names the tip also when it lies beyond the tolerance.
  int contour = -1, point = -1;
  Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, static_cast<float>(f.x), static_cast<float>(f.y), &contour,
                        &point);
  float x = 0, y = 0;
  std::int16_t kind = 0;
  if (point < 0 || contour < 0 || Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, point) == 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "C=%3d P=%4d x=%6.1f,y=%6.1f", contour + 1, point + 1, x, y);
  m_dataTip.SetText(p, text);
  m_dataTip.Enable(TRUE);
}

void ViewCharEditor::OnKeyDown(UINT ch, UINT, UINT) { m_keyDown = ch; }

void ViewCharEditor::OnKeyUp(UINT, UINT, UINT) { m_keyDown = 0; }

void ViewCharEditor::OnSetFocus(CWnd* old) {
  CBigScrollView::OnSetFocus(old);
  glimret::WindowRegistry& windows = glimret::Windows();
  windows.m_pLastFocusView = this;
  windows.m_pActiveEditorView = this;
  if (CGlimretDoc* doc = GetDocument()) {
    if (CGlimretView* font = doc->GetFontView()) windows.m_pActiveFontView = font;
  }
  if (ViewCharFrame* f = GetCharFrame()) windows.m_pActiveEditorFrame = f;
}
