// The mouse tool machine of the character editor: the three mouse handlers
// with their prologues and epilogues, the Arrow and Shift Smooth tools, and
// the keys.
//
// Every drag computes its move from the press: the dragged point's offset
// from its position at the press is compared with the cursor's offset from
// the press (both truncated toward zero), so slow drags do not drift. The
// first move that changes the character takes the drag's one undo
// snapshot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/app/editor_host.h"
#include "editor/app/glimret_app.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/key_tools.h"
#include "editor/chareditor/outline_dialogs.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_char_frame.h"
#include "memory/haspin/haspin.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/wincalls.h"

// ---------------------------------------------------------------- input state

namespace {

constexpr COLORREF kDragColour = 0x5C5C5C;
// These are the values of Pt::kind used in this code. A curve section is four consecutive points:
// an anchor, two kControl points and the next anchor, so an anchor followed by a kControl point
// begins a curve, and otherwise a straight section.
constexpr std::int16_t kStart = 12, kCorner = 13, kControl = 14, kSmooth = 15;

// The selection tolerance in whole pixels from the settings.
int SensitivityPixels() {
  // The clamp comes before the cast because converting a float outside the range of int is
  // undefined. A setting of 4.7 gives 4 pixels, and an infinite or NaN setting gives 0.
  const float v = glimret::Settings().m_currentDisplay.iSensitiveOfSelection;
  return std::isfinite(v) ? static_cast<int>(std::trunc(std::clamp(v, -1e6f, 1e6f))) : 0;
}

// The curve key of the Arrow and Shift Smooth presses: 'X', F9 or the key
// with code 0xBF held.
bool CurveKeyHeld() {
  // The high bit of each byte tells whether that key is down. The low bit is only the toggle
  // state, so the test masks with 0x80 instead of comparing with zero.
  BYTE keys[256] = {};
  if (!GetKeyboardState(keys)) return false;
  return (keys[0x58] & 0x80) != 0 || (keys[0x78] & 0x80) != 0 || (keys[0xBF] & 0x80) != 0;
}

// Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. The limit of 1e9 also keeps the
// difference of two results inside int: the worst case is 2e9, below 2147483647.
int Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::trunc(std::clamp(v, -1e9, 1e9)));
}

// A local copy of one point, so writing to it does not change the character. The default kind 0
// equals none of the four kinds, so a point that was never read fails every kind test.
struct Pt {
  float x = 0, y = 0;
  std::int16_t kind = 0;
};

// The index is checked here, so callers may pass neighbours such as i - 1 or i + 3 without testing
// the ends of the character first. The values in p can be relied on only when the result is true.
bool ReadPoint(ZKCharData& ch, int i, Pt& p) {
  if (i < 0 || i >= static_cast<int>(ch.PointCount())) return false;
  return Molvar_GetZKPoint(&ch, &p.x, &p.y, &p.kind, i) != 0;
}

// The foot of (px, py) on the line through a and b (a itself for a line of
// no length).
void Foot(float px, float py, float ax, float ay, float bx, float by, float& fx, float& fy) {
  // The foot is preset to a and restored to a if the call leaves something not finite. Unlike in
  // SegmentFoot, the returned status is not examined, so any finite foot is used.
  float dist = 0, param = 0, len = 0;
  int status = 0;
  fx = ax;
  fy = ay;
  abstax1_(&px, &py, &ax, &ay, &bx, &by, &dist, &param, &len, &fx, &fy, &status);
  if (!std::isfinite(fx) || !std::isfinite(fy)) {
    fx = ax;
    fy = ay;
  }
}

// The point of the segment a-b nearest to (px, py).
void SegmentFoot(float px, float py, float ax, float ay, float bx, float by, float& fx, float& fy) {
  // Status goes in as 3 here, against 0 in Foot. On return 2 selects the end b, 0 keeps the
  // computed foot, and anything else, or a foot that is not finite, falls back to a.
  float dist = 0, param = 0, len = 0;
  int status = 3;
  fx = ax;
  fy = ay;
  abstax1_(&px, &py, &ax, &ay, &bx, &by, &dist, &param, &len, &fx, &fy, &status);
  if (status == 2) {
    fx = bx;
    fy = by;
  } else if (status != 0 || !std::isfinite(fx) || !std::isfinite(fy)) {
    fx = ax;
    fy = ay;
  }
}

void UpdateCharInfoBar() {
  // The cast gives null when there is no main window or it is of another class, so the update is
  // then silently left out.
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_pCharInfoBar)
    glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

// Virtual key codes 37 to 40 are left, up, right and down.
bool ArrowKey(UINT key) { return key >= 37 && key <= 40; }
bool DeleteKey(UINT key) { return key == 46 || key == 8; }
bool MoveScreenKey(UINT key) { return key == 32 || key == 'M' || key == 'm'; }

}  // namespace

// ---------------------------------------------------------------- feedback

void ViewCharEditor::DrawSelectionMarks(CDC* dc) {
  m_display->DrawSelectedChar(dc, &m_workChar, m_settings.colours.PointSelCol);
}

void ViewCharEditor::DrawSelectionMark(CDC* dc, int point) {
  m_display->DrawSelectedPoint(dc, &m_workChar, point, m_settings.colours.PointSelCol);
}

// R2_NOTXORPEN restores the pixels when the same figure is drawn twice. Callers therefore call
// this once before they shift points, to erase, and once after, to draw, with the same whole and
// colour both times. Any return between the two calls would leave a stray outline on the screen.
void ViewCharEditor::DrawDraggedContours(CDC* dc, int whole, COLORREF colour) {
  const int oldRop = dc->SetROP2(R2_NOTXORPEN);
  m_display->DisplayBESelContour(dc, &m_workChar, static_cast<DisplayMode>(1), colour, whole);
  if (m_settings.display.IsMarksSet && m_curPoint >= 0) {
    int contour = -1;
    if (Molvar_FindContour(&m_workChar, m_curPoint, &contour) != 0 && contour >= 0) {
      const DisplayColours& c = m_settings.colours;
      m_display->ShowBeContourMarks(dc, &m_workChar, contour, c.StartColor, c.CornerColor, c.CurveColor,
                                    c.TangentColor, 10, 1.0f, whole);
    }
  }
  dc->SetROP2(oldRop);
}

// Records where the hit point and its partner lie at the press. DragPoints measures the whole drag
// from m_hitPoint and uses the line to m_hitPartner as the tangent, so neither may be refreshed
// while the drag runs. If the hit point cannot be read, the old values stay.
void ViewCharEditor::ReadHitPartner() {
  Pt p;
  if (!ReadPoint(m_workChar, m_hitIndex, p)) return;
  m_hitPoint[0] = p.x;
  m_hitPoint[1] = p.y;
  m_hitPointKind = p.kind;
  int partner = -1;
  Pt next, prev;
  const bool hasNext = ReadPoint(m_workChar, m_hitIndex + 1, next);
  const bool hasPrev = ReadPoint(m_workChar, m_hitIndex - 1, prev);
  switch (p.kind) {
    case kControl:
      // The anchor of the handle: the following point unless that is the
      // section's other control point.
      if (hasNext && next.kind != kControl) partner = m_hitIndex + 1;
      else if (hasPrev) partner = m_hitIndex - 1;
      break;
    case kSmooth: partner = hasPrev ? m_hitIndex - 1 : -1; break;
    case kStart: partner = hasNext ? m_hitIndex + 1 : -1; break;
    default: break;  // a corner keeps the partner it had
  }
  Pt q;
  if (partner >= 0 && ReadPoint(m_workChar, partner, q)) {
    m_hitPartner[0] = q.x;
    m_hitPartner[1] = q.y;
    m_hitPartnerKind = q.kind;
  }
}

// ---------------------------------------------------------------- press

void ViewCharEditor::OnLButtonDown(UINT flags, CPoint p) {
  // The press state is stored before the tool runs, because ArrowPress reads m_altAtPress and
  // m_pressPoint, and the later moves and the release compare against m_pressDevice.
  m_lastMouseFlags = flags;
  m_firstPress = TRUE;
  m_shiftAtPress = (flags & MK_SHIFT) != 0;
  m_pressDevice = m_lastDevice = p;
  m_buttonDown = TRUE;
  m_toggledAtPress = FALSE;
  // The mouse flags have bits for Ctrl and Shift but none for Alt, so Alt is asked from the
  // keyboard state.
  m_altAtPress = GetKeyState(VK_MENU) < 0;
  m_pressPoint = ClientToFont(p);
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    m_selSensitivityPixels = SensitivityPixels();
    // The tolerance is fixed in pixels but the hit test works in font units, so it is converted
    // anew at each mouse event with the scale then in force.
    m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
    m_hitContour = m_hitIndex = -1;
    // The call can name the nearest point even when it returns 0, so both indexes are set back to
    // -1 on a miss. ArrowPress relies on a negative m_hitIndex to mean that no point was hit.
    if (Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, static_cast<float>(m_pressPoint.x),
                              static_cast<float>(m_pressPoint.y), &m_hitContour, &m_hitIndex) == 0)
      m_hitContour = m_hitIndex = -1;
    else ReadHitPartner();
    const int tool = GetCurrentTool();
    if (tool == chared::kToolArrow || tool == chared::kToolShiftSmooth) ArrowPress(&dc, flags);
    else ToolPress(tool, &dc, flags, p, m_pressPoint);
  }
  CBigScrollView::OnLButtonDown(flags, p);
  // The window is checked first because the handlers above may have destroyed it. The message
  // refreshes toolbar and menu states at once instead of at the next idle time.
  if (GetSafeHwnd()) SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

// The cases are tested in order of priority: Ctrl+Alt, Alt, no point hit, point hit. The first two
// act on the nearest section and return before the hit point is looked at.
void ViewCharEditor::ArrowPress(CDC* dc, UINT flags) {
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const bool shift = (flags & MK_SHIFT) != 0;
  const bool alt = m_altAtPress != FALSE;
  const float px = static_cast<float>(m_pressPoint.x), py = static_cast<float>(m_pressPoint.y);
  const int count = static_cast<int>(m_workChar.PointCount());
  // 1. Ctrl+Alt inserts a point on the nearest section, without a question.
  if (ctrl && alt) {
    if (count > 0 && PushUndo()) {
      int contour = 0, point = 0;
      Molvar_FindZKPointFromContour(&m_workChar, px, py, &contour, &point);
      float x = px, y = py;
      Jastro_InsertPoints(&m_workChar, &x, &y);
      Invalidate();
    }
    return;
  }
  // 2. Alt alone switches the nearest section between curve and line.
  if (alt) {
    if (AfxMessageBox("Change Curve <-> Line ?", MB_YESNO) == IDYES && count > 0 && PushUndo()) {
      // The old outline and its marks are drawn over themselves in the XOR mode while the section
      // still has its old shape; after the toggle they could no longer be matched.
      if (m_hitContour >= 0) {
        const int oldRop = dc->SetROP2(R2_NOTXORPEN);
        m_display->DisplayBEContour(dc, &m_workChar, m_hitContour, static_cast<DisplayMode>(m_displayMode),
                                    m_settings.display.FillDisplay, m_settings.colours.OutlineColor);
        if (m_settings.display.IsMarksSet) {
          const DisplayColours& c = m_settings.colours;
          m_display->ShowBeContourMarks(dc, &m_workChar, m_hitContour, c.StartColor, c.CornerColor, c.CurveColor,
                                        c.TangentColor, 10, 1.0f, 0);
        }
        dc->SetROP2(oldRop);
      }
      float x = px, y = py;
      Jastro_ToggolPoint(&m_workChar, &x, &y);
      Invalidate();
    }
    // The message box can take the button release, so the press is ended here. Otherwise the next
    // mouse moves would start a rubber band.
    m_buttonDown = FALSE;
    return;
  }
  const bool curveKey = CurveKeyHeld();
  const int p = m_hitIndex;
  if (p < 0) {
    // 3. No point under the cursor.
    if (ctrl) {
      const int s = PickSection(px, py);
      if (s < 0) {
        AfxMessageBox("Please select bezier curve section", MB_OK);
      } else {
        Pt c1;
        if (ReadPoint(m_workChar, s + 1, c1) && c1.kind == kControl) {
          Pt c2;
          ReadPoint(m_workChar, s + 2, c2);
          // For a handle drag, m_hitPoint holds the first control point and m_hitPartner the
          // second, both as they are at the press, and m_curPoint holds the section's first
          // anchor. DragHandles depends on exactly this layout, which differs from the one
          // ReadHitPartner sets up.
          m_hitPartner[0] = c2.x;
          m_hitPartner[1] = c2.y;
          m_hitPartnerKind = c2.kind;
          m_hitPoint[0] = c1.x;
          m_hitPoint[1] = c1.y;
          m_hitPointKind = c1.kind;
          m_curPoint = s;
          m_curveDragActive = TRUE;
          m_dragUndoPushed = FALSE;
        } else {
          AfxMessageBox("Please click on curved bezier section", MB_OK);
        }
      }
    }
    // With no point pressed, ArrowMove goes on to the handle drag if it was armed above, or else
    // to the rubber band.
    m_pointPressed = FALSE;
    if (curveKey) CurveKeyPick(dc, shift, px, py);
    return;
  }
  // 4. A point under the cursor.
  if (ctrl) {
    if (PushUndo()) {
      Jastro_ToggleAnchorPointLabel(&m_workChar, p, 1);
      Invalidate();
    }
  } else if (!shift) {
    // Marks of the old selection are drawn before it is cleared, since they are derived from the
    // selection held in m_workChar.
    if (Molvar_IsPointSelected(&m_workChar, p) == 0) {
      DrawSelectionMarks(dc);
      Molvar_DeSelectAllPoints(&m_workChar);
      Molvar_SelectPoint(&m_workChar, p);
      DrawSelectionMark(dc, p);
    }
    // A press on a selected point keeps the whole selection for a common drag.
    m_pointPressed = TRUE;
  } else if (!curveKey) {
    Molvar_ToggolSelectPoint(&m_workChar, p);
    DrawSelectionMark(dc, p);
    Invalidate();
    // This flag changes the meaning of a following drag: DragPoints reduces the selection to this
    // one point, and with the Arrow tool control, smooth and some start points then slide along
    // their tangent.
    m_toggledAtPress = TRUE;
    m_pointPressed = TRUE;
  } else {
    RangeSelect(dc, p);
    // RangeSelect sets m_curPoint itself and may have replaced a start point by the contour's end,
    // so the assignment below must not run.
    return;
  }
  m_curPoint = p;
}

// The section under the cursor for Ctrl and the curve key: its first point
// when the section lies within the pick distance, -1 when it lies farther,
// -2 when the character has no section. m_sectionProbe keeps the cursor, the
// section and its curve parameter.
int ViewCharEditor::PickSection(float px, float py) {
  // m_sectionProbe is both input and output. It goes in with the cursor in elements 0 and 1 and
  // comes back with the section index in 0 and the curve parameter in 1. Elements 2 and 3 receive
  // the nearest point at the end.
  m_sectionProbe[0] = px;
  m_sectionProbe[1] = py;
  Jastro_FindIndex(&m_workChar, m_sectionProbe);
  const float found = m_sectionProbe[0];
  const int s = std::isfinite(found) ? static_cast<int>(std::trunc(std::clamp(found, -2.0f, 1e9f))) : -1;
  m_sectionIndex = s;
  if (s < 0) return -2;
  // The nearest section is named at any distance: take it only within the
  // pick distance.
  Pt a, b;
  if (!ReadPoint(m_workChar, s, a) || !ReadPoint(m_workChar, s + 1, b)) return -2;
  float qx = a.x, qy = a.y;
  if (b.kind == kControl) {
    HandleClass hx(m_workChar.m_hX, 1), hy(m_workChar.m_hY, 1);
    const auto* x = static_cast<const float*>(hx.Lock());
    const auto* y = static_cast<const float*>(hy.Lock());
    // Evaluating a curve needs all four points s to s + 3. If one is missing or the coordinates
    // cannot be locked, the result is -2; the callers here test only for a negative value.
    if (x == nullptr || y == nullptr || s + 3 >= static_cast<int>(m_workChar.PointCount())) return -2;
    const int c = s + 1;
    float t = m_sectionProbe[1];
    if (!std::isfinite(t)) t = 0;
    bezfun_(x, y, &c, &t, &qx, &qy);
  } else {
    SegmentFoot(px, py, a.x, a.y, b.x, b.y, qx, qy);
  }
  // If the nearest point lies 3 units across and 4 up from the cursor, d is 5: a tolerance of 5
  // takes the section, a tolerance of 4 gives -1.
  const float d = std::hypot(qx - px, qy - py);
  m_sectionProbe[2] = qx;
  m_sectionProbe[3] = qy;
  return std::isfinite(d) && d <= m_selSensitivity ? s : -1;
}

// The curve key on empty space: a curve section under the cursor is
// selected whole (or deselected when both its anchors were selected); a
// straight section selects (toggles) its end points.
void ViewCharEditor::CurveKeyPick(CDC* dc, bool shift, float px, float py) {
  const int s = PickSection(px, py);
  if (s < 0) return;
  const int count = static_cast<int>(m_workChar.PointCount());
  Pt next;
  if (!ReadPoint(m_workChar, s + 1, next)) return;
  auto selected = [&](int i) { return Molvar_IsPointSelected(&m_workChar, i) != 0; };
  auto kindOf = [&](int i) {
    Pt q;
    return ReadPoint(m_workChar, i, q) ? q.kind : static_cast<std::int16_t>(0);
  };
  auto toggle = [&](int i) {
    if (i < 0 || i >= count) return;
    Molvar_ToggolSelectPoint(&m_workChar, i);
    DrawSelectionMark(dc, i);
  };
  if (next.kind == kControl) {
    const int c = s + 1;
    // Without Shift the selection is emptied first, so the test below finds the anchors unselected
    // and selects the section. Only with Shift can the deselecting branch be reached.
    if (!shift) {
      DrawSelectionMarks(dc);
      Molvar_DeSelectAllPoints(&m_workChar);
    }
    // Here c - 1 and c + 2 are the anchors, c and c + 1 the control points. Points already
    // selected are skipped, because toggling them would deselect them.
    if (!selected(c - 1) || !selected(c + 2)) {
      for (int i = c - 1; i <= c + 2; ++i)
        if (i < count && !selected(i)) toggle(i);
      m_curPoint = c + 2;
    } else {
      // An anchor shared with a neighbouring curve stays selected while that curve's adjacent
      // control point is selected. With s = 3 the anchors are 3 and 6: point 3 stays if control
      // point 2 is selected, and point 6 stays if control point 7 is.
      if (c - 1 >= 1 && (!selected(c - 2) || kindOf(c - 2) != kControl)) toggle(c - 1);
      if (c + 2 < count && (!selected(c + 3) || kindOf(c + 3) != kControl)) toggle(c + 2);
      toggle(c);
      toggle(c + 1);
    }
    m_pointPressed = TRUE;
  } else {
    if (s == 0) toggle(0);
    else if (!selected(s - 1)) toggle(s);
    if (s + 2 < count && (!selected(s + 2) || !selected(s + 1))) toggle(s + 1);
    m_pointPressed = TRUE;
  }
}

// Shift with the curve key on a point: the points from the last clicked one
// to this one are selected (round the contour's end when this one comes
// first).
void ViewCharEditor::RangeSelect(CDC* dc, int p) {
  Pt q;
  // A click on the start counts as a click on the contour's end. In a contour of points 0 to 9
  // with 3 clicked last, a click on 0 makes p 9 and selects 3 to 9 in one run.
  if (ReadPoint(m_workChar, p, q) && q.kind == kStart) {
    int start = -1, end = -1;
    if (Jastro_FindStartEndIndex(&m_workChar, p, &start, &end) != 0 && end >= 0) p = end;
  }
  // Without a valid last point the range begins and ends at p, so just that point is selected.
  if (m_curPoint < 0 || m_curPoint >= static_cast<int>(m_workChar.PointCount())) m_curPoint = p;
  int c1 = -1, c2 = -1;
  // Points in different contours span no range. Nothing is selected then, but p still becomes the
  // start of the next range.
  if (Molvar_FindContour(&m_workChar, m_curPoint, &c1) != 0 && Molvar_FindContour(&m_workChar, p, &c2) != 0 &&
      c1 == c2) {
    auto add = [&](int from, int to) {
      for (int i = std::max(from, 0); i <= to; ++i) {
        if (Molvar_IsPointSelected(&m_workChar, i) != 0) continue;
        Molvar_SelectPoint(&m_workChar, i);
        DrawSelectionMark(dc, i);
      }
    };
    // In a contour of points 0 to 9, with 7 clicked last and now 2, this selects 0 to 2 and 7 to
    // 9, which is the way forward from 7 past the end.
    if (p < m_curPoint) {
      add(Molvar_FindStartPoint(&m_workChar, c1), p);
      add(m_curPoint, Molvar_FindEndPoint(&m_workChar, c1));
    } else {
      add(m_curPoint, p);
    }
  }
  m_curPoint = p;
}

// ---------------------------------------------------------------- move

void ViewCharEditor::OnMouseMove(UINT flags, CPoint p) {
  m_lastMouseFlags = flags;
  // 1. The cross cursor follows the mouse inside the client area.
  CRect client;
  GetClientRect(&client);
  if (m_settings.display.IsCrossCursorSet && client.PtInRect(p)) {
    CClientDC cdc(this);
    // An x of 32000 means that no cross has been drawn yet, so there is no old one to draw over.
    // This DC is not prepared for scrolling, because the cross is placed in device coordinates.
    if (m_crossPos.x != 32000) DrawCrossCursor(&cdc, m_crossPos.x, m_crossPos.y, m_settings.display.CrossCursor);
    DrawCrossCursor(&cdc, p.x, p.y, m_settings.display.CrossCursor);
    m_crossPos = p;
  }
  // 2.-3.
  m_mousePos = p;
  const CPoint f = ClientToFont(p);
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    m_selSensitivityPixels = SensitivityPixels();
    m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
    const int tool = GetCurrentTool();
    if (tool == chared::kToolArrow || tool == chared::kToolShiftSmooth) ArrowMove(&dc, flags, p, f, tool);
    else ToolMove(tool, &dc, flags, p, f);
  }
  // 4. The point-information tip.
  UpdatePointTip(flags, p);
  CBigScrollView::OnMouseMove(flags, p);
}

void ViewCharEditor::ArrowMove(CDC* dc, UINT flags, CPoint device, CPoint font, int tool) {
  const bool shift = (flags & MK_SHIFT) != 0;
  const bool smooth = tool == chared::kToolShiftSmooth;
  // A pressed point takes precedence, and the return applies even when nothing moved, so such a
  // press can never turn into a rubber band.
  if (m_pointPressed) {
    if (m_curPoint >= 0 && m_buttonDown && device != m_pressDevice) DragPoints(dc, shift, font, smooth);
    return;
  }
  if (m_curveDragActive && !smooth) {
    if (device != m_pressDevice) DragHandles(dc, font);
    return;
  }
  if (m_buttonDown) {
    // The rubber band, in font units.
    CRect band(m_pressDevice.x, m_pressDevice.y, device.x, device.y);
    band.NormalizeRect();
    // The band is drawn at its old place before m_dragRect is overwritten, and then at the new
    // place. The rectangle is kept in font units so that ArrowRelease can pass it directly to the
    // point selection.
    DrawDragRect(dc, m_dragRect);
    const chared::FontRect r = chared::DeviceRectToFont(*m_display, ClientToLogical(CPoint(band.left, band.bottom)),
                                                        ClientToLogical(CPoint(band.right, band.top)));
    m_dragRect = CRect(r.left, r.top, r.right, r.bottom);
    // Tells the release that a band really exists. A plain click leaves it FALSE and so selects
    // nothing by rectangle.
    m_bandShown = TRUE;
    DrawDragRect(dc, m_dragRect);
  }
}

void ViewCharEditor::DragPoints(CDC* dc, bool shift, CPoint c, bool smooth) {
  if (m_toggledAtPress) {
    Molvar_DeSelectAllPoints(&m_workChar);
    Molvar_SelectPoint(&m_workChar, m_curPoint);
  }
  Pt q;
  if (!ReadPoint(m_workChar, m_curPoint, q)) return;
  std::int16_t endKind = kCorner;
  if (q.kind == kStart) {
    int start = -1, end = -1;
    if (Jastro_FindStartEndIndex(&m_workChar, m_curPoint, &start, &end) != 0 && end >= 0) {
      // The drag of a start point is carried on with the contour's end point. q keeps the start's
      // values for the rest of this move; from the next move on, the end point itself is read.
      m_curPoint = end;
      Pt e;
      if (ReadPoint(m_workChar, end, e)) endKind = e.kind;
    }
  }
  const float hx = m_hitPoint[0], hy = m_hitPoint[1];
  const bool tangential = !smooth && m_toggledAtPress &&
                          (q.kind == kControl || q.kind == kSmooth || (q.kind == kStart && endKind != kCorner));
  int dx = 0, dy = 0;
  if (tangential) {
    float fx = hx, fy = hy;
    Foot(static_cast<float>(c.x), static_cast<float>(c.y), hx, hy, m_hitPartner[0], m_hitPartner[1], fx, fy);
    // Both offsets are taken from the press position and their difference is the step still to do.
    // With hx 100, the foot at 107.6 and the point now at 105, the step is 7 - 5 = 2.
    dx = Trunc(fx - hx) - Trunc(q.x - hx);
    dy = Trunc(fy - hy) - Trunc(q.y - hy);
  } else {
    const int cx = Trunc(c.x - hx), cy = Trunc(c.y - hy);
    dx = cx - Trunc(q.x - hx);
    dy = cy - Trunc(q.y - hy);
    if (shift) {
      // The axis the mouse moved less along stays where it was at the press.
      if (std::abs(cy) > std::abs(cx)) dx = -Trunc(q.x - hx);
      else dy = -Trunc(q.y - hy);
    }
  }
  if (dx == 0 && dy == 0) return;
  // The snapshot comes after the test for a zero step, so a press without real movement leaves no
  // undo entry. If it fails, the character stays untouched and the next move tries again.
  if (!m_dragUndoPushed) {
    if (!PushUndo()) return;
    m_dragUndoPushed = TRUE;
  }
  const int whole = smooth ? 1 : 0;
  DrawDraggedContours(dc, whole);
  if (smooth) {
    int first = -1;
    // The count decides between two routines: several selected points are shifted together after
    // Jastro_CheckBESel has run, while a single one is shifted by its index, which first receives.
    const int n = Jastro_GetTotalSelectedPoints(&m_workChar, &first);
    if (n > 1) {
      Jastro_CheckBESel(&m_workChar);
      Jastro_ShiftSelectedPointsSmooth(&m_workChar, dx, dy);
    } else if (n == 1) {
      Jastro_ShiftSelectedSmooth(&m_workChar, dx, dy, first);
    }
  } else if (tangential && q.kind != kControl) {
    // An anchor slides along its tangent.
    Jastro_ShiftPointsTangential(&m_workChar, dx, dy);
  } else {
    // A control point slides along its handle by the projected move; every
    // other drag moves all selected points by the same whole amounts.
    Jastro_ShiftSelectedPoints(&m_workChar, dx, dy);
  }
  DrawDraggedContours(dc, whole);
  m_lastDevice = m_mousePos;
}

void ViewCharEditor::DragHandles(CDC* dc, CPoint c) {
  const int s = m_curPoint;
  Pt a, c1, c2, b;
  if (!ReadPoint(m_workChar, s, a) || !ReadPoint(m_workChar, s + 1, c1) || !ReadPoint(m_workChar, s + 2, c2) ||
      !ReadPoint(m_workChar, s + 3, b))
    return;
  // DragHandles computes from the press as DragPoints does, but takes the travel as the difference
  // of two feet, so the cursor need not have started on the handle line. A handle of no length
  // gives the same foot twice, and its control point stays.
  const CPoint press = ClientToFont(m_pressDevice);
  const float pxf = static_cast<float>(press.x), pyf = static_cast<float>(press.y);
  const float cxf = static_cast<float>(c.x), cyf = static_cast<float>(c.y);
  // Each control point slides along its handle line (as it was at the
  // press) by the mouse travel projected onto that line.
  float p1x, p1y, q1x, q1y, p2x, p2y, q2x, q2y;
  Foot(pxf, pyf, a.x, a.y, m_hitPoint[0], m_hitPoint[1], p1x, p1y);
  Foot(cxf, cyf, a.x, a.y, m_hitPoint[0], m_hitPoint[1], q1x, q1y);
  Foot(pxf, pyf, m_hitPartner[0], m_hitPartner[1], b.x, b.y, p2x, p2y);
  Foot(cxf, cyf, m_hitPartner[0], m_hitPartner[1], b.x, b.y, q2x, q2y);
  // With the control point pressed at x 50, feet at 40 and 47, and the point now at 53, the step
  // is 50 + 7 - 53 = 4.
  const int dx1 = Trunc(m_hitPoint[0] + (q1x - p1x) - c1.x), dy1 = Trunc(m_hitPoint[1] + (q1y - p1y) - c1.y);
  const int dx2 = Trunc(m_hitPartner[0] + (q2x - p2x) - c2.x), dy2 = Trunc(m_hitPartner[1] + (q2y - p2y) - c2.y);
  if (dx1 == 0 && dy1 == 0 && dx2 == 0 && dy2 == 0) return;
  if (!m_dragUndoPushed) {
    if (!PushUndo()) return;
    m_dragUndoPushed = TRUE;
  }
  DrawDraggedContours(dc, 0);
  // The shift moves whatever is selected, so each control point is selected alone for its own
  // step. The earlier selection is lost, and the second control point remains selected.
  Molvar_DeSelectAllPoints(&m_workChar);
  Molvar_SelectPoint(&m_workChar, s + 1);
  Jastro_ShiftSelectedPoints(&m_workChar, dx1, dy1);
  Molvar_DeSelectAllPoints(&m_workChar);
  Molvar_SelectPoint(&m_workChar, s + 2);
  Jastro_ShiftSelectedPoints(&m_workChar, dx2, dy2);
  DrawDraggedContours(dc, 0);
  m_lastDevice = m_mousePos;
}

void ViewCharEditor::UpdatePointTip(UINT flags, CPoint p) {
  if (m_buttonDown || (flags & (MK_LBUTTON | MK_CONTROL | MK_SHIFT)) != 0) return;
  // The flags describe the moment of the mouse message; the keyboard is asked as well, so that a
  // held Ctrl or Shift suppresses the tip in either case.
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
  // Contours and points are counted from 1 in the tip, so index 0 appears as 1. The size given to
  // snprintf cuts the text off if large coordinates make it too long.
  std::snprintf(text, sizeof text, "C=%3d P=%4d x=%6.1f,y=%6.1f", contour + 1, point + 1, x, y);
  m_dataTip.SetText(p, text);
  m_dataTip.Enable(TRUE);
}

// ---------------------------------------------------------------- release

void ViewCharEditor::OnLButtonUp(UINT flags, CPoint p) {
  m_lastMouseFlags = flags;
  m_outlineDragActive = FALSE;
  // Cleared before the tool's release runs, so moves handled from here on no longer count as
  // dragging.
  m_buttonDown = FALSE;
  m_dataTip.Hide();
  const CPoint f = ClientToFont(p);
  {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    m_selSensitivityPixels = SensitivityPixels();
    m_selSensitivity = m_display->GetScreenPixelToLog(&dc, m_selSensitivityPixels);
    ReleaseCapture();
    const int tool = GetCurrentTool();
    if (tool == chared::kToolArrow || tool == chared::kToolShiftSmooth) ArrowRelease(&dc, flags);
    else ToolRelease(tool, &dc, flags, p, f);
    // 3. The epilogue (the Rotate tool clears its drag flags in its release).
    ReleaseCapture();
  }
  UpdateCharInfoBar();
  if (m_xyListOpen) RefreshPointList();
  if (m_showDigitNumbers) Invalidate();
  CBigScrollView::OnLButtonUp(flags, p);
}

void ViewCharEditor::ArrowRelease(CDC* dc, UINT flags) {
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const bool shift = (flags & MK_SHIFT) != 0;
  // One release can be skipped on request. The flag is used up here, and the drag flags at the end
  // are reset all the same.
  if (m_ignoreNextUp) {
    m_ignoreNextUp = FALSE;
  } else {
    // 2. A click that picked nothing drops the selection.
    if (!ctrl && !shift && !m_pointPressed) {
      DrawSelectionMarks(dc);
      Molvar_DeSelectAllPoints(&m_workChar);
      m_curPoint = -1;
    }
    // 3. The band adds the points inside it.
    DrawDragRect(dc, m_dragRect);
    // The rectangle may be upside down after the conversion from device to font units, so it is
    // put in order before its edges are used as limits.
    m_dragRect.NormalizeRect();
    DrawSelectionMarks(dc);
    if (m_bandShown)
      Molvar_SelectPointsInRect(&m_workChar, static_cast<float>(m_dragRect.left), static_cast<float>(m_dragRect.top),
                                static_cast<float>(m_dragRect.right), static_cast<float>(m_dragRect.bottom));
    DrawSelectionMarks(dc);
    m_dragRect.SetRectEmpty();
    m_bandShown = FALSE;
    if (m_curPoint >= 0) {
      m_pointPressed = FALSE;
      // m_lastDevice differs from the press position only if a drag step was carried out. The
      // document is marked as modified only when that drag also took its undo snapshot.
      if (m_lastDevice != m_pressDevice) {
        if (m_dragUndoPushed) SetModified(TRUE);
        m_dragUndoPushed = FALSE;
        Invalidate();
      }
      UpdateCharInfoBar();
    }
    m_pointPressed = FALSE;
  }
  // 4.
  m_toggledAtPress = FALSE;
  m_curveDragActive = FALSE;
  m_dragUndoPushed = FALSE;
}

// ---------------------------------------------------------------- keys

void ViewCharEditor::DeleteSelectedPoints() {
  // OnKeyDown and OnKeyUp both call this for the same keystroke. The selection is cleared after
  // the deletion, so the second call returns here and takes no second snapshot.
  if (Molvar_HasSelectedPoint(&m_workChar) == 0) return;
  if (!PushUndo()) return;
  int flag = 0;
  Jastro_DeletePoints(&m_workChar, &flag);
  Molvar_DeSelectAllPoints(&m_workChar);
  Invalidate();
  UpdateCharInfoBar();
}

void ViewCharEditor::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  m_keyDown = key;
  if (DeleteKey(key)) DeleteSelectedPoints();
  if (key == 'U' || key == 'u') OnZoomIn();
  if (key == 'D' || key == 'd') OnZoomOut();
  const int tool = GetCurrentTool();
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool tab = GetKeyState(VK_TAB) < 0;
  int dx = 0, dy = 0;
  // Called for every key: the result tells whether the key is a nudge, and dx and dy receive the
  // step.
  const bool nudge = chared::NudgeStep(key, m_settings.display.ShiftStep, shift, tab, &dx, &dy);
  if (tool == chared::kToolArrow && nudge) {
    CClientDC dc(this);
    OnPrepareDC(&dc);
    const COLORREF outline = m_settings.colours.OutlineColor;
    DrawDraggedContours(&dc, 0, outline);
    int first = -1;
    // PushUndo stands last, so a snapshot is taken only when there is a selection and a step to
    // apply. If any test fails, the two outline drawings around this cancel each other.
    if (Jastro_GetTotalSelectedPoints(&m_workChar, &first) >= 1 && (dx != 0 || dy != 0) && PushUndo())
      Jastro_ShiftSelectedPoints(&m_workChar, dx, dy);
    DrawDraggedContours(&dc, 0, outline);
  } else if (tool == chared::kToolZoom && key == VK_SHIFT && !m_buttonDown) {
    SetEditorCursor("ZOOMIN");
  } else if (tool == chared::kToolScaleShiftSC && key == VK_SHIFT && m_scBackground.Defined()) {
    // Shift turns the SC background: the Rotation dialog gives its angle.
    CRotationDlg dlg(this);
    dlg.m_fAngle = m_scBackground.m_fAngle;
    if (dlg.DoModal() == IDOK) {
      m_scBackground.m_fAngle = dlg.m_fAngle;
      Invalidate();
    }
  } else if (tool == chared::kToolShiftSmooth && nudge) {
    int first = -1;
    const int n = Jastro_GetTotalSelectedPoints(&m_workChar, &first);
    if (n >= 2 && PushUndo()) {
      Jastro_CheckBESel(&m_workChar);
      Jastro_ShiftSelectedPointsSmooth(&m_workChar, dx, dy);
    } else if (n == 1 && PushUndo()) {
      Jastro_ShiftSelectedSmooth(&m_workChar, dx, dy, first);
    }
    Invalidate();
  }
  // The tool test matters with key repeat: while the key is held, later key messages find the Move
  // Screen tool active and do not overwrite m_prevTool, which OnKeyUp needs to return to the
  // former tool.
  if (MoveScreenKey(key) && GetCurrentTool() != chared::kToolMoveScreen) {
    m_prevTool = GetCurrentTool();
    chared::SetPaletteTool(chared::kToolMoveScreen - 600);
  }
  CBigScrollView::OnKeyDown(key, repeat, flags);
}

void ViewCharEditor::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  if (DeleteKey(key)) DeleteSelectedPoints();
  const int tool = GetCurrentTool();
  if (tool == chared::kToolArrow && ArrowKey(key)) {
    // The nudges drew only XOR outlines, so the view is repainted in full once the arrow key is
    // released.
    Invalidate();
    UpdateCharInfoBar();
    if (m_xyListOpen) RefreshPointList();
  } else if (tool == chared::kToolZoom && key == VK_SHIFT) {
    SetEditorCursor("ZOOMOUT");
  }
  m_keyDown = 0;
  if (MoveScreenKey(key) && GetCurrentTool() == chared::kToolMoveScreen)
    chared::SetPaletteTool(chared::PaletteToolAfterMoveScreen(m_prevTool));
  CBigScrollView::OnKeyUp(key, repeat, flags);
}
