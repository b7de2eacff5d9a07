// The character editor's tools other than Arrow and Shift Smooth, run from
// the mouse tool machine: the shapes, the pen, the point and contour tools,
// Rotate and Scale with the background trackers, Move screen, Zoom and
// Measurement.
//
// Feedback. Rubber shapes, the cutting line and the measuring line are
// drawn with R2_NOTXORPEN on the prepared context and erased by drawing them
// again, so the picture under them comes back exactly. A change of the
// character repaints the view; the repaint draws every mark of an open
// contour, of the selection and of the rotation box and centre.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "editor/app/editor_host.h"
#include "editor/app/glimret_app.h"
#include "editor/app/main_frame.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/pen_tool.h"
#include "editor/chareditor/point_tools.h"
#include "editor/chareditor/shape_tools.h"
#include "editor/chareditor/transform_tools.h"
#include "editor/chareditor/view_char_editor.h"
#include "editor/chareditor/view_tools.h"
#include "editor/chareditor/zoom_tools.h"
#include "memory/haspin/haspin.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/pelmo/pelmo.h"
#include "platform/core/msgbox.h"
#include "platform/gui/tracker.h"
#include "platform/gui/wincalls.h"

// Carries a mouse gesture through three steps: ToolPress finds what was hit and stores the start
// of a drag, ToolMove draws feedback or changes the character as the cursor goes, and ToolRelease
// erases the feedback and finishes the change. PrepareTool must run before the first press of the
// tools that need picks, a rotation centre or a tracker rectangle. Pen and point tools are
// short-lived objects, so what has to outlast one event sits in ToolState or in view members and
// is copied in and out. Erasing relies on m_lastDevice and the shown flags matching what is on
// screen.
void ViewCharEditor::ToolStateDeleter::operator()(ToolState* s) const { delete s; }

// Created on first use, so the state costs nothing until a tool needs it. The background pointer
// refers to a member of this view, which keeps owning the set.
ViewCharEditor::ToolState& ViewCharEditor::Tools() {
  if (!m_toolState) {
    m_toolState.reset(new ToolState);
    // The background trackers move this editor's own holders.
    m_toolState->m_backgrounds = &m_backgrounds;
  }
  return *m_toolState;
}

// The Pen tool's state between events: the tool object is made for each
// event from the view's and the tools' members and written back after it.
chared::PenTool ViewCharEditor::LoadPen() {
  // Must copy in the same fields that StorePen copies back. A field added to one and not the other
  // loses its value between two mouse events. The undo callback holds this view, so the returned
  // pen must not outlive it.
  ToolState& t = Tools();
  chared::PenTool pen(m_selSensitivity);
  pen.pushUndo = [this] { return PushUndo(); };
  pen.m_penOverStart = t.m_penOverStart, pen.m_penOverLast = t.m_penOverLast;
  pen.m_penNewSegment = t.m_penNewSegment, pen.m_penSkipErase = t.m_penSkipErase;
  pen.m_pointPressed = m_pointPressed;
  pen.m_curPoint = m_curPoint;
  pen.m_pressPoint = m_pressPoint;
  pen.m_shiftAtPress = m_shiftAtPress;
  return pen;
}

// The counterpart of LoadPen. Sensitivity and the undo callback are not written back, since they
// are given afresh to the next pen.
void ViewCharEditor::StorePen(const chared::PenTool& pen) {
  ToolState& t = Tools();
  t.m_penOverStart = pen.m_penOverStart, t.m_penOverLast = pen.m_penOverLast;
  t.m_penNewSegment = pen.m_penNewSegment, t.m_penSkipErase = pen.m_penSkipErase;
  m_pointPressed = pen.m_pointPressed;
  m_curPoint = pen.m_curPoint;
  m_pressPoint = pen.m_pressPoint;
  m_shiftAtPress = pen.m_shiftAtPress;
}

void ViewCharEditor::DrawPenHighlight(CDC* dc) {
  // Tests m_toolState directly and does not call Tools(), so a repaint before any tool was used
  // does not create the state.
  if (GetCurrentTool() != chared::kToolPen || !m_toolState) return;
  const ToolState& t = *m_toolState;
  if (!t.m_penOverStart && !t.m_penOverLast) return;
  float x = 0, y = 0;
  std::int16_t kind = 0;
  // m_curPoint can be out of date after points were removed, so its range is checked before the
  // point is read. A failed read or a coordinate that is not finite also ends the drawing.
  if (m_curPoint < 0 || m_curPoint >= static_cast<int>(m_workChar.PointCount()) ||
      Molvar_GetZKPoint(&m_workChar, &x, &y, &kind, m_curPoint) == 0 || !std::isfinite(x) || !std::isfinite(y))
    return;
  // Another tool may have moved the current point since the last hover.
  const bool onStart = t.m_penOverStart && kind == 12;
  // The end mark needs kind 13 and the very last index: with 10 points only index 9 qualifies, so
  // the end of an earlier contour is not marked.
  const bool onLast = t.m_penOverLast && kind == 13 && m_curPoint == static_cast<int>(m_workChar.PointCount()) - 1;
  if (onStart || onLast) m_display->DrawCurSelPoint(dc, x, y);
}

namespace {

// With R2_NOTXORPEN the result is NOT (pen XOR screen). Over white, 0x5C XOR 0xFF is 0xA3 and its
// inverse 0x5C, so the line shows in this very grey; over black it shows as 0xA3. A second pass
// gives the old pixel back.
constexpr COLORREF kFeedbackColour = RGB(0x5C, 0x5C, 0x5C);

// Keeps the order of the two points, so a drag up or left gives a negative width or height.
// Callers normalize the result before using it.
CRect RectOf(CPoint a, CPoint b) { return CRect(a.x, a.y, b.x, b.y); }

// A range test: the shape tools' ids must stay consecutive from kToolCircle to kToolEllipsis, and
// an id placed between them would be handled as a rubber shape by ToolMove and ToolRelease.
bool IsShapeTool(int tool) { return tool >= chared::kToolCircle && tool <= chared::kToolEllipsis; }

// The main frame's Char Info bar follows the character.
void UpdateCharInfoBar() {
  // Does nothing when the main window is not a CMainFrame or has no Char Info bar.
  if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); main && main->m_pCharInfoBar)
    glimret::Host().UpdateCharInfo(main->m_pCharInfoBar);
}

// The measurement bar's text: its text control 1087 when the bar has one,
// else the bar's own text. A bar made from the template with the dx, dy and
// distance fields (1010, 1011, 1012) shows the three values there too; a
// reset empties them.
void SetMeasureBarText(const std::string& text, const float* values = nullptr) {
  auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  // The bar may not have been created yet, or may be gone already; the text is then dropped
  // without an error.
  if (main == nullptr || main->m_wndMeasureBar.GetSafeHwnd() == nullptr) return;
  CDialogBar& bar = main->m_wndMeasureBar;
  if (CWnd* field = bar.GetDlgItem(1087)) field->SetWindowText(text.c_str());
  else bar.SetWindowText(text.c_str());
  for (int i = 0; i < 3; ++i) {
    CWnd* field = bar.GetDlgItem(1010 + i);
    if (field == nullptr) continue;
    // Starts as an empty string, which is what a null values pointer writes to the field. The size
    // limit matters as well: a float near its maximum needs about 40 characters with %.2f and is
    // cut to fit.
    char v[32] = "";
    if (values) std::snprintf(v, sizeof v, "%.2f", static_cast<double>(values[i]));
    field->SetWindowText(v);
  }
}

// The point arrays of a character, locked while the object lives.
struct PointArrays {
  explicit PointArrays(ZKCharData& ch) : hk(ch.m_hKind, 1), hx(ch.m_hX, 1), hy(ch.m_hY, 1) {
    k = static_cast<std::int16_t*>(hk.Lock());
    x = static_cast<float*>(hx.Lock());
    y = static_cast<float*>(hy.Lock());
    // One failed lock makes the count 0, so bounds tests against n fail before a null array is
    // read.
    n = (k && x && y) ? static_cast<int>(ch.PointCount()) : 0;
  }
  HandleClass hk, hx, hy;
  std::int16_t* k = nullptr;
  float* x = nullptr;
  float* y = nullptr;
  int n = 0;
};

// The section of the outline nearest (x, y) when it lies within `reach`:
// its first point, the nearest point on it and the distance. -1 when there
// is none that near (the outline function names one at any distance).
struct SectionHit {
  // Test this field before the others. NearSection may already have filled curve, x, y and
  // distance for a section that turns out to lie beyond reach, and then leaves only this one at
  // -1.
  int first = -1;
  bool curve = false;
  float x = 0, y = 0, distance = 0;
};

SectionHit NearSection(ZKCharData& ch, float x, float y, float reach) {
  SectionHit hit;
  if (ch.PointCount() < 2) return hit;
  // The block works both ways: the position goes in through the first two values, and after the
  // call the first holds the section index and the second the parameter along a curve.
  float probe[7] = {x, y, 0, 0, 0, 0, 0};
  Jastro_FindIndex(&ch, probe);
  if (!std::isfinite(probe[0]) || probe[0] < 0) return hit;
  const int s = static_cast<int>(probe[0]);
  PointArrays a(ch);
  // The index names the first point of a section, so the point after it must exist as well.
  if (s + 1 >= a.n) return hit;
  // Kind 14 on the following point marks a curve, which takes four points. With s = 4 it uses
  // points 4 to 7, so the character needs at least 8.
  if (a.k[s + 1] == 14) {
    if (s + 3 >= a.n) return hit;
    const int start = s + 1;
    // A parameter that is not finite becomes 0 and the rest is held within 0 to 1, so the
    // evaluated point cannot run past the ends of the curve.
    const float t = std::clamp(std::isfinite(probe[1]) ? probe[1] : 0.0f, 0.0f, 1.0f);
    bezfun_(a.x, a.y, &start, &t, &hit.x, &hit.y);
    hit.curve = true;
    hit.distance = std::hypot(hit.x - x, hit.y - y);
  } else {
    float dist = 0, param = 0, len = 0;
    int status = 0;
    abstax1_(&x, &y, &a.x[s], &a.y[s], &a.x[s + 1], &a.y[s + 1], &dist, &param, &len, &hit.x, &hit.y, &status);
    // Status 1 or 3 selects the section's first point and 2 its second, replacing the point
    // returned by the call. With another status the returned point stands.
    if (status == 1 || status == 3) hit.x = a.x[s], hit.y = a.y[s];
    else if (status == 2) hit.x = a.x[s + 1], hit.y = a.y[s + 1];
    // Measured again from the point finally chosen, because that may be an end point and no longer
    // the one dist was returned for.
    hit.distance = std::hypot(hit.x - x, hit.y - y);
  }
  // The index is filled in last, after the distance has passed, so a section out of reach still
  // reads as no hit.
  if (!std::isfinite(hit.distance) || hit.distance > reach) return hit;
  hit.first = s;
  return hit;
}

// The Move screen band: each change of its size, in pixels with its sign
// (a band dragged up or left shrinks), scrolls the view by that change.
// The size is taken from the band itself, as a logical size converted back
// and forth would lose the sign of an upward drag.
class PanTracker : public CScrollTracker {
 public:
  PanTracker(CWnd* owner, std::function<void(CSize)> pan) : CScrollTracker(owner, nullptr), m_pan(std::move(pan)) {}
  void OnChangedRect(const CRect& oldRect) override {
    // Passes on the change since the previous rectangle and not the whole size: a width going from
    // 10 to 7 gives -3. The rectangle must stay unnormalized here for that sign to survive.
    m_pan(CSize(m_rect.Width() - oldRect.Width(), m_rect.Height() - oldRect.Height()));
  }

 private:
  std::function<void(CSize)> m_pan;
};

// The value -1 in either coordinate means not set, as written by ResetMeasureTool. The two must
// keep using the same value.
bool MeasureSet(const chared::MeasurePoint& p) { return p.x != -1.0f && p.y != -1.0f; }

}  // namespace

// ---------------------------------------------------------------- feedback

namespace {

// A NOT-XOR pen of the feedback colour without a brush on `dc`, restored
// when the object goes.
struct XorPen {
  // Selecting the null brush keeps closed shapes from being filled, so only their outline is
  // combined with the picture.
  explicit XorPen(CDC* d, COLORREF colour = kFeedbackColour) : dc(d), pen(PS_SOLID, 1, colour) {
    rop = dc->SetROP2(R2_NOTXORPEN);
    oldPen = dc->SelectObject(&pen);
    oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
  }
  ~XorPen() {
    // The old objects go back before the pen member is destroyed, since a GDI pen must not be
    // deleted while it is still selected into a device context.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetROP2(rop);
  }
  CDC* dc;
  CPen pen;
  CPen* oldPen;
  HGDIOBJ oldBrush;
  int rop;
};

}  // namespace

// The rubber shape of a shape tool for the press and the cursor (device).
static void DrawRubberShape(ViewCharEditor& v, CDC* dc, int tool, CPoint press, CPoint cursor) {
  XorPen xp(dc);
  // Goes from client pixels to font units and then to logical units, so the rubber shape is placed
  // by the same conversion as the character's points.
  auto logical = [&](CPoint device) {
    const CPoint f = v.ClientToFont(device);
    return CPoint(static_cast<int>(v.m_display->xPos(static_cast<float>(f.x))),
                  static_cast<int>(v.m_display->yPos(static_cast<float>(f.y))));
  };
  switch (tool) {
    case chared::kToolCircle:
    case chared::kToolEllipsis:
    case chared::kToolRectangle: {
      // ToolMove stores the corrected circle corner in m_lastDevice, and the erasing call passes
      // that corner through here again. CircleCorner must therefore leave a corner it has already
      // corrected unchanged, or the erase would miss the drawn circle.
      const CPoint corner = tool == chared::kToolCircle ? chared::CircleCorner(press, cursor) : cursor;
      CRect box = RectOf(press, corner);
      box.NormalizeRect();
      const CPoint lb = logical(CPoint(box.left, box.bottom)), rt = logical(CPoint(box.right, box.top));
      if (tool == chared::kToolRectangle) v.m_display->DrawClipRect(dc, CRect(lb.x, rt.y, rt.x, lb.y));
      else v.m_display->DrawClipEllipse(dc, CRect(lb.x, rt.y, rt.x, lb.y));
      break;
    }
    case chared::kToolTriEdge: {
      POINT pts[4];
      // The third corner mirrors the cursor about the vertical through the press. A press at (100,
      // 50) with the cursor at (130, 90) gives (70, 90). The press is repeated at the end to close
      // the outline.
      const CPoint d[4] = {press, cursor, CPoint(2 * press.x - cursor.x, cursor.y), press};
      for (int i = 0; i < 4; ++i) {
        const CPoint l = logical(d[i]);
        pts[i] = {l.x, l.y};
      }
      v.m_display->DrawClipPolyline(dc, pts, 4);
      break;
    }
    case chared::kToolPolyline:
    case chared::kToolStar: {
      std::vector<CPoint> d = tool == chared::kToolPolyline
                                  ? chared::PolygonDevicePoints(press, cursor, v.m_polygonCorners)
                                  : chared::StarDevicePoints(press, cursor, v.m_starCorners);
      if (tool == chared::kToolStar && !d.empty()) d.pop_back();  // the first 2n + 1 are drawn
      std::vector<POINT> pts;
      pts.reserve(d.size());
      for (const CPoint& p : d) {
        const CPoint l = logical(p);
        pts.push_back({l.x, l.y});
      }
      if (pts.size() >= 2) v.m_display->DrawClipPolyline(dc, pts.data(), static_cast<int>(pts.size()));
      break;
    }
    default: break;
  }
}

// A NOT-XOR line between two font points.
static void DrawFeedbackLine(ViewCharEditor& v, CDC* dc, float x1, float y1, float x2, float y2) {
  XorPen xp(dc);
  v.m_display->DrawClipLine(dc, x1, y1, x2, y2);
}

// ---------------------------------------------------------------- press

void ViewCharEditor::ToolPress(int tool, CDC* dc, UINT flags, CPoint device, CPoint font) {
  ToolState& t = Tools();
  const bool shift = (flags & MK_SHIFT) != 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const float fx = static_cast<float>(font.x), fy = static_cast<float>(font.y);
  // Nothing of the new gesture is on screen yet. A flag left set would make the first move erase a
  // shape that is not there, which in NOT-XOR mode draws it.
  t.m_rubberShown = false;
  t.m_cutLineShown = false;
  switch (tool) {
    case chared::kToolMoveScreen: {
      m_display->SaveParams();
      PanTracker tracker(this, [this](CSize d) {
        // The position is read anew for each change, because d holds only the latest step. From
        // 200, a band growing by 5 and then by 3 scrolls to 195 and then to 192, so the picture
        // follows the cursor.
        const CPoint at = GetDeviceScrollPosition();
        ScrollToDevicePosition(CPoint(at.x - d.cx, at.y - d.cy));
      });
      tracker.TrackRubberBand(this, device, TRUE);
      m_buttonDown = FALSE;
      m_display->RestoreParams();
      Invalidate();
      break;
    }
    case chared::kToolDeletePoint: {
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      // The view repaints only when the tool reports a change, so a press that hits nothing leaves
      // the picture alone.
      if (pt.DeletePoint(&m_workChar, fx, fy, shift)) Invalidate();
      break;
    }
    case chared::kToolInsertPoint: {
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      if (pt.InsertPoint(&m_workChar, fx, fy)) Invalidate();
      break;
    }
    case chared::kToolMeasurement: {
      const float tol = m_selSensitivity;
      // A press on a point measures from that point's own coordinates and not from the cursor,
      // which may be off by up to the sensitivity.
      if (m_hitIndex >= 0) {
        chared::MeasurePoint p{0, 0, 0};
        if (Molvar_GetZKPoint(&m_workChar, &p.x, &p.y, &p.kind, m_hitIndex) != 0) {
          // The old point moves to previous before it is overwritten, and only when it was set, so
          // the unset marker does not replace an earlier measurement.
          if (MeasureSet(t.m_measureCurrent)) t.m_measurePrevious = t.m_measureCurrent;
          t.m_measureCurrent = p;
        }
      } else {
        bool snap = false;
        float sx = 0, sy = 0;
        const SectionHit s = NearSection(m_workChar, fx, fy, tol);
        m_sectionIndex = s.first;
        // Snapping rests on what the last hover left in m_measureSnapped and m_measureOnCurve.
        // Here only a straight section pulls the start onto itself; otherwise the start stays at
        // the cursor.
        if (t.m_measureOnCurve) {
          if (s.first < 0) t.m_measureOnCurve = FALSE;
        } else if (t.m_measureSnapped && s.first >= 0 && !s.curve) {
          t.m_measureSnapDistance = s.distance;
          t.m_measureSnapped = TRUE;
          snap = true, sx = s.x, sy = s.y;
        }
        if (MeasureSet(t.m_measureCurrent)) t.m_measurePrevious = t.m_measureCurrent;
        t.m_measureCurrent = {snap ? sx : fx, snap ? sy : fy, -1};
      }
      // The end starts out equal to the start, so the erase at the top of the first ToolMove deals
      // with a line of no length.
      t.m_measureEnd[0] = t.m_measureCurrent.x;
      t.m_measureEnd[1] = t.m_measureCurrent.y;
      break;
    }
    case chared::kToolShiftOutline: {
      ::SetCapture(GetSafeHwnd());
      const SectionHit s = NearSection(m_workChar, fx, fy, m_selSensitivity);
      m_sectionIndex = s.first;
      if (s.first < 0) {
        AfxMessageBox("Please select bezier curve section");
        break;
      }
      if (!s.curve) {
        AfxMessageBox("Please click on curved bezier section");
        break;
      }
      PointArrays a(m_workChar);
      // NearSection reports a curve only when its fourth point exists, so the reads up to i + 3
      // stay in range.
      const int i = s.first;
      // The first four values give two points and the resulting vector comes back in the last two.
      // This call handles the start of the curve, the next one its end.
      float block[7] = {a.x[i], a.y[i], a.x[i + 1], a.y[i + 1], 0, 0, 0};
      Jastro_Vector(&m_workChar, block);
      const float d1x = block[5], d1y = block[6];
      float block2[7] = {a.x[i + 2], a.y[i + 2], a.x[i + 3], a.y[i + 3], 0, 0, 0};
      Jastro_Vector(&m_workChar, block2);
      float* b = t.m_outlineBlock;
      // Values 0 and 1 are the cursor and are replaced on each move. Values 2 to 5 hold the
      // vectors taken at the two ends on the press; ToolMove does not work them out again.
      b[0] = fx, b[1] = fy, b[2] = d1x, b[3] = d1y, b[4] = block2[5], b[5] = block2[6], b[6] = 0;
      std::copy(b, b + 7, m_sectionProbe);
      m_outlineDragActive = TRUE;
      break;
    }
    case chared::kToolAdjustBaseline: {
      if (m_hitIndex < 0) break;
      Molvar_SelectPoint(&m_workChar, m_hitIndex);
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      // The tool object lasts for this press only, so the two picks are lent to it and taken back
      // afterwards. That is how a second press knows about the first.
      pt.m_pickFirst = t.m_pickFirst;
      pt.m_pickSecond = t.m_pickSecond;
      pt.AdjustBaselinePick(&m_workChar, m_hitIndex);
      t.m_pickFirst = pt.m_pickFirst;
      t.m_pickSecond = pt.m_pickSecond;
      Invalidate();
      break;
    }
    case chared::kToolPen: {
      chared::PenTool pen = LoadPen();
      pen.Press(&m_workChar, font, shift);
      StorePen(pen);
      Invalidate();
      break;
    }
    case chared::kToolIDisconnection: {
      ::SetCapture(GetSafeHwnd());
      // A press away from any point picks nothing, but the capture is already set: the drag can
      // still draw a cutting line, which ToolRelease hands to DisconnectRelease.
      if (m_hitIndex < 0) break;
      Molvar_SelectPoint(&m_workChar, m_hitIndex);
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      pt.m_pickFirst = t.m_pickFirst;
      pt.m_pickSecond = t.m_pickSecond;
      pt.DisconnectPick(&m_workChar, m_hitIndex, glimret::Settings().m_currentDisplay.iDisconnectorOverlap);
      t.m_pickFirst = pt.m_pickFirst;
      t.m_pickSecond = pt.m_pickSecond;
      Invalidate();
      break;
    }
    case chared::kToolRotate: {
      ::SetCapture(GetSafeHwnd());
      t.m_dragCentre = t.m_rotateDrag = FALSE;
      const float reach = m_display->GetScreenPixelToLog(dc, 10);
      // Ten screen pixels, tested in pixels too: the logical size of ten
      // pixels comes in whole logical units and may fall short of the tenth.
      const CPoint centre = FontToClient(m_rotCentre[0], m_rotCentre[1]);
      // With the centre at (200, 150), a press at (210, 141) counts as near, and one at (211, 150)
      // does not pass this test.
      const bool nearCentre = std::abs(device.x - centre.x) <= 10 && std::abs(device.y - centre.y) <= 10;
      // The order decides what a press does where targets overlap: the centre comes first, then
      // the box, then a contour. The box is taken only when no point was hit, so points lying
      // close to it can still be used to pick their contour.
      if (chared::SelectionBoxSet(m_selBox) &&
          (nearCentre || chared::HitRotationCentre(m_rotCentre[0], m_rotCentre[1], reach, font.x, font.y))) {
        t.m_dragCentre = TRUE;
      } else if (chared::HitSelectionBox(*m_display, m_selBox, font.x, font.y, std::max(m_selSensitivity, reach)) &&
                 m_hitIndex < 0) {
        t.m_rotateDrag = TRUE;
      } else if (m_hitIndex >= 0 && m_hitContour >= 0) {
        // Toggling a contour yields a new box and a new centre together, so a centre dragged
        // elsewhere before is replaced.
        const chared::RotationSelection sel = chared::ToggleRotationContour(&m_workChar, m_hitContour);
        t.m_rotContours = sel.contours;
        m_selBox = sel.box;
        m_rotCentre[0] = sel.cx;
        m_rotCentre[1] = sel.cy;
        m_curPoint = m_hitIndex;
        Invalidate();
      }
      break;
    }
    case chared::kToolScale:
    case chared::kToolScaleShiftSC:
    case chared::kToolScaleShiftBE: {
      if (m_trackerRect.IsRectEmpty()) break;
      // The tracker works on a copy of m_trackerRect. The member takes the new rectangle only once
      // the scaling has been accepted.
      CRectTracker tracker(&m_trackerRect, CRectTracker::dottedLine | CRectTracker::resizeInside);
      CRect oldRect, newRect;
      tracker.GetTrueRect(&oldRect);
      const BOOL changed = tracker.Track(this, device, FALSE);
      // Track runs its own message loop until the button is let go, so the release does not arrive
      // as an ordinary event. Without this line later moves could pass for a drag.
      m_buttonDown = FALSE;
      tracker.GetTrueRect(&newRect);
      auto toFont = [this](const CRect& r) {
        return chared::DeviceRectToFont(*m_display, ClientToLogical(CPoint(r.left, r.bottom)),
                                        ClientToLogical(CPoint(r.right, r.top)));
      };
      chared::TrackerScale s{};
      const bool scaled = changed && chared::TrackerScaleShift(oldRect, newRect, toFont, &s);
      if (tool == chared::kToolScale) {
        // Undo has to be stored before the points change; if that fails, neither the character nor
        // the tracker rectangle is touched.
        if (scaled && PushUndo()) {
          chared::ApplyTrackerScale(&m_workChar, s);
          m_trackerRect = tracker.m_rect;
          m_trackerRect.NormalizeRect();
          Invalidate();
        }
        break;
      }
      chared::BackgroundSet* set = t.m_backgrounds;
      // For the two background tools, a press that changes no size or position ends the tool: the
      // frame goes, the selection PrepareTool made on the background is dropped, and Arrow is
      // chosen.
      if (!scaled) {
        m_trackerRect.SetRectEmpty();
        if (tool == chared::kToolScaleShiftBE && set) {
          chared::COutlineBackgroundChar& bg =
              set->m_zkBackground.m_bShown ? static_cast<chared::COutlineBackgroundChar&>(set->m_zkBackground)
                                           : set->m_beBackground;
          if (bg.Defined()) Molvar_DeSelectAllPoints(&bg.m_char);
        }
        chared::SetPaletteTool(chared::kToolArrow - 600);
        Invalidate();
        break;
      }
      if (set == nullptr) break;
      if (tool == chared::kToolScaleShiftSC) {
        chared::CSCBackgroundChar& sc = set->m_scBackground;
        // Each drag adds to what earlier ones left: shifts are summed and scales multiplied, so
        // drags of 1.5 and 2 end at 3 times the starting scale. The working character is not
        // changed, and no undo step is pushed.
        sc.m_fXOffset += s.dx;
        sc.m_fYOffset += s.dy;
        sc.m_fXScale *= s.sx;
        sc.m_fYScale *= s.sy;
      } else {
        chared::COutlineBackgroundChar& bg =
            set->m_zkBackground.m_bShown ? static_cast<chared::COutlineBackgroundChar&>(set->m_zkBackground)
                                         : set->m_beBackground;
        // The choice above goes by m_bShown alone, so it can name a background without a
        // character.
        if (!bg.Defined()) break;
        Molvar_ScaleShiftSelection(&bg.m_char, s.sx, s.sy, s.dx, s.dy, static_cast<float>(s.old.left),
                                   static_cast<float>(s.old.top), static_cast<float>(s.old.right),
                                   static_cast<float>(s.old.bottom));
        // Added once only: a mode of 2 becomes 12 and stays 12 on later drags.
        if (bg.m_nAlignMode < 10) bg.m_nAlignMode += 10;
      }
      m_trackerRect = tracker.m_rect;
      m_trackerRect.NormalizeRect();
      Invalidate();
      break;
    }
    case chared::kToolFitToGuide: {
      if (m_hitIndex < 0) break;
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      // These two picks live in the view itself and not in ToolState, but travel in and out of the
      // tool in the same way.
      pt.m_fitPointH = m_fitPointH;
      pt.m_fitPointV = m_fitPointV;
      pt.FitPoint(&m_workChar, m_hitIndex, ctrl, shift);
      m_fitPointH = pt.m_fitPointH;
      m_fitPointV = pt.m_fitPointV;
      Invalidate();
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- move

void ViewCharEditor::ToolMove(int tool, CDC* dc, UINT flags, CPoint device, CPoint font) {
  ToolState& t = Tools();
  // Both the view's own flag and the button state in the message must agree. After a tracker has
  // cleared m_buttonDown, a move still reporting the button is not taken for a drag.
  const bool held = m_buttonDown && (flags & MK_LBUTTON) != 0;
  const bool shift = (flags & MK_SHIFT) != 0;
  const float fx = static_cast<float>(font.x), fy = static_cast<float>(font.y);
  if (IsShapeTool(tool)) {
    if (!held) return;
    // The erase has to repeat the last drawing exactly, so it uses m_lastDevice before that is
    // updated below.
    if (t.m_rubberShown) DrawRubberShape(*this, dc, tool, m_pressDevice, m_lastDevice);
    DrawRubberShape(*this, dc, tool, m_pressDevice, device);
    t.m_rubberShown = true;
    // For a circle the corrected corner is kept, because ToolRelease builds the contour from
    // m_lastDevice and so gets the circle that was shown.
    m_lastDevice = tool == chared::kToolCircle ? chared::CircleCorner(m_pressDevice, device) : device;
    return;
  }
  switch (tool) {
    case chared::kToolZoom: {
      if (!held) break;
      // A null rectangle means no band is on screen yet, so there is nothing to erase.
      if (!m_dragRect.IsRectNull()) DrawDragRect(dc, m_dragRect);
      const CPoint a = ClientToLogical(m_pressDevice), b = ClientToLogical(device);
      m_dragRect = RectOf(a, b);
      m_dragRect.NormalizeRect();
      DrawDragRect(dc, m_dragRect);
      break;
    }
    case chared::kToolMeasurement: {
      const float tol = m_selSensitivity;
      // Takes away the line of the previous move, using the end stored then. This must come before
      // m_measureEnd gets its new value.
      if (held && t.m_measureEnd[0] != -1.0f && MeasureSet(t.m_measureCurrent))
        DrawFeedbackLine(*this, dc, t.m_measureCurrent.x, t.m_measureCurrent.y, t.m_measureEnd[0],
                         t.m_measureEnd[1]);
      bool haveEnd = false;
      float ex = 0, ey = 0;
      CRect client;
      GetClientRect(&client);
      if (m_settings.display.MeasureCursor && client.PtInRect(device)) {
        // The cross is placed in plain client pixels, so it gets its own client context and does
        // not use the prepared one.
        CClientDC cdc(this);
        // The value 32000 means no cross has been drawn, so only the new one is put on screen.
        if (m_crossPos.x != 32000)
          DrawCrossCursor(&cdc, m_crossPos.x, m_crossPos.y, m_settings.display.MeasureCursorColor);
        DrawCrossCursor(&cdc, device.x, device.y, m_settings.display.MeasureCursorColor);
        m_crossPos = device;
      }
      int contour = -1, point = -1;
      const bool onPoint = m_workChar.PointCount() > 0 &&
                           Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, fx, fy, &contour, &point) != 0 &&
                           point >= 0;
      if (onPoint) {
        std::int16_t kind = 0;
        if (Molvar_GetZKPoint(&m_workChar, &ex, &ey, &kind, point) != 0) haveEnd = true;
        t.m_measureSnapped = TRUE;
      } else {
        t.m_measureSnapped = FALSE;
      }
      // Looked up even when the cursor is on a point, since m_sectionIndex is kept current; the
      // point's coordinates still win as the end of the line.
      const SectionHit s = NearSection(m_workChar, fx, fy, tol);
      m_sectionIndex = s.first;
      if (s.first < 0) {
        t.m_measureOnCurve = FALSE;
      } else if (!onPoint) {
        t.m_measureSnapDistance = s.distance;
        t.m_measureSnapped = TRUE;
        t.m_measureOnCurve = s.curve ? TRUE : FALSE;
        ex = s.x, ey = s.y, haveEnd = true;
      }
      if (held && MeasureSet(t.m_measureCurrent)) {
        const float ax = t.m_measureCurrent.x, ay = t.m_measureCurrent.y;
        if (!haveEnd) ex = fx, ey = fy;
        // The lock comes after snapping, so with Shift held the end follows the axis even if that
        // takes it off the snapped place.
        if (shift) chared::LockMeasureAxis(ax, ay, ex, ey);
        DrawFeedbackLine(*this, dc, ax, ay, ex, ey);
        // Stored exactly as drawn, after snapping and locking, because the next move erases with
        // these values.
        t.m_measureEnd[0] = ex;
        t.m_measureEnd[1] = ey;
        m_dataTip.SetText(device, chared::MeasureTipText(ax, ay, ex, ey).c_str());
        m_dataTip.Enable(TRUE);
        t.m_measureText = chared::MeasureDragText(ax, ay, ex, ey);
        // From (100, 200) to (130, 240) the bar gets 30, 40 and a distance of 50.
        const float values[3] = {ex - ax, ey - ay, std::hypot(ex - ax, ey - ay)};
        SetMeasureBarText(t.m_measureText, values);
      }
      break;
    }
    case chared::kToolShiftOutline: {
      if (!held || !m_outlineDragActive || m_sectionIndex < 0) break;
      // One undo step covers the whole drag. It is pushed at the first real move, so a press
      // without movement adds none, and if it fails the outline is not shifted.
      if (!m_dragUndoPushed) {
        if (!PushUndo()) break;
        m_dragUndoPushed = TRUE;
      }
      t.m_outlineBlock[0] = fx;
      t.m_outlineBlock[1] = fy;
      std::copy(t.m_outlineBlock, t.m_outlineBlock + 7, m_sectionProbe);
      // A local copy, so that whatever the call does through the pointer leaves m_sectionIndex as
      // the press set it.
      int section = m_sectionIndex;
      Jastro_LgbShiftContour(&m_workChar, t.m_outlineBlock, &section);
      Invalidate();
      break;
    }
    case chared::kToolPen: {
      if (m_workChar.PointCount() == 0) break;
      chared::PenTool pen = LoadPen();
      // Read before StorePen, which overwrites the same fields. Without a held button, the view
      // repaints only when the cursor enters or leaves the start or end point.
      const bool overStart = t.m_penOverStart, overLast = t.m_penOverLast;
      pen.Move(&m_workChar, font, shift, held);
      StorePen(pen);
      if (held || overStart != (t.m_penOverStart != FALSE) || overLast != (t.m_penOverLast != FALSE)) Invalidate();
      break;
    }
    case chared::kToolIDisconnection: {
      if (!held) break;
      const float px = static_cast<float>(m_pressPoint.x), py = static_cast<float>(m_pressPoint.y);
      // The old line is erased while m_lastDevice still holds its end; the new position is stored
      // only afterwards.
      if (t.m_cutLineShown) {
        const CPoint last = ClientToFont(m_lastDevice);
        DrawFeedbackLine(*this, dc, px, py, static_cast<float>(last.x), static_cast<float>(last.y));
      }
      m_lastDevice = device;
      DrawFeedbackLine(*this, dc, px, py, fx, fy);
      t.m_cutLineShown = true;
      break;
    }
    case chared::kToolRotate: {
      if (!held) break;
      if (t.m_dragCentre) {
        const CPoint last = ClientToFont(m_lastDevice);
        // The centre moves by the step since the last event, so m_lastDevice must advance each
        // time or the same distance would be added again.
        m_rotCentre[0] += static_cast<float>(font.x - last.x);
        m_rotCentre[1] += static_cast<float>(font.y - last.y);
        m_lastDevice = device;
        Invalidate();
      } else if (chared::SelectionBoxSet(m_selBox) && t.m_rotateDrag && device != m_lastDevice) {
        if (!m_dragUndoPushed) {
          if (!PushUndo()) break;
          m_dragUndoPushed = TRUE;
        }
        const CPoint last = ClientToFont(m_lastDevice);
        // The angle is the turn from the last cursor position to this one, not from the press. The
        // contours have already been turned by the earlier steps.
        const float step = chared::RotateStepDegrees(m_rotCentre[0], m_rotCentre[1], font, last);
        // The contour rotation gets a whole-number axis, cut towards zero: 499.8 becomes 499 and
        // -3.7 becomes -3.
        const int ax = static_cast<int>(std::trunc(m_rotCentre[0]));
        const int ay = static_cast<int>(std::trunc(m_rotCentre[1]));
        for (int c : t.m_rotContours) Molvar_RotateContourWithAxis(&m_workChar, c, step, ax, ay);
        m_firstPress = FALSE;
        // The box turns with the contours (about the exact centre); the
        // repaint shows both.
        m_rotAngle = step;
        DrawRotatedBox(dc);
        m_lastDevice = device;
        Invalidate();
      }
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- release

void ViewCharEditor::ToolRelease(int tool, CDC* dc, UINT flags, CPoint device, CPoint font) {
  ToolState& t = Tools();
  const bool shift = (flags & MK_SHIFT) != 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  const float fx = static_cast<float>(font.x), fy = static_cast<float>(font.y);
  if (IsShapeTool(tool)) {
    if (t.m_rubberShown) DrawRubberShape(*this, dc, tool, m_pressDevice, m_lastDevice);
    t.m_rubberShown = false;
    // The size test precedes PushUndo, so a click or tiny drag that adds no contour leaves no
    // empty undo step.
    if (!chared::ShapeAddsContour(m_pressDevice, m_lastDevice)) return;
    if (!PushUndo()) return;
    chared::AddShapeContour(
        &m_workChar, static_cast<chared::ShapeTool>(tool), m_pressDevice, m_lastDevice,
        [this](CPoint p) { return ClientToFont(p); }, m_polygonCorners, m_starCorners);
    Invalidate();
    return;
  }
  switch (tool) {
    case chared::kToolZoom: {
      if (!m_dragRect.IsRectNull()) DrawDragRect(dc, m_dragRect);
      m_dragRect.SetRectEmpty();
      m_dragRect = CRect(0, 0, 0, 0);
      CRect r = RectOf(m_pressDevice, device);
      r.NormalizeRect();
      const int z = m_display->m_zoom;
      // Adds the display's offsets to the window position, so the point is held on the page and
      // can be found again after the zoom has changed.
      auto pageLogical = [this](CPoint p) {
        CPoint l = ClientToLogical(p);
        l.x += m_display->m_deviceOffsetX;
        l.y += m_display->m_deviceOffsetY;
        return l;
      };
      // Only the width of the band decides, so a narrow one counts as a click however tall it is.
      // The lower limit of 1 keeps a pixel size of 0 from giving a zero threshold.
      if (chared::IsZoomClick(r.Width(), static_cast<float>(std::max(1, m_nPixelSize)))) {
        // The point must be converted before SetZoom, while z still describes it. Zoom 1000 serves
        // as the common scale between the old and the new zoom.
        const CPoint p1000 = chared::ScaleToZoom(pageLogical(device), z, 1000);
        SetZoom(chared::ClickZoom(z, glimret::Settings().m_currentDisplay.fZoomFactor, shift));
        // When the zoom stays the same, the view is not moved either.
        if (m_display->m_zoom != z) CenterOnPagePoint(chared::ScaleToZoom(p1000, 1000, m_display->m_zoom));
      } else {
        // The band is centred by its midpoint: corners (100, 40) and (300, 120) give a centre of
        // (200, 80) and a size of 200 by 80. Absolute values are used because logical heights may
        // come out negative.
        const CPoint a = pageLogical(r.TopLeft()), b = pageLogical(r.BottomRight());
        const CSize band(std::abs(b.x - a.x), std::abs(b.y - a.y));
        const CPoint c1000 = chared::ScaleToZoom(CPoint((a.x + b.x) / 2, (a.y + b.y) / 2), z, 1000);
        const CRect k = GetLogClientRect();
        SetZoom(chared::RectangleZoom(z, band, CSize(std::abs(k.Width()), std::abs(k.Height()))));
        if (m_display->m_zoom != z) CenterOnPagePoint(chared::ScaleToZoom(c1000, 1000, m_display->m_zoom));
      }
      Invalidate();
      break;
    }
    case chared::kToolChangeLabel: {
      if (m_workChar.PointCount() == 0) break;
      int contour = -1, point = -1;
      Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, fx, fy, &contour, &point);
      // The hit test's return value is not used; point keeps its starting -1 when nothing was
      // found.
      if (point < 0) break;
      const std::string question = chared::PointTools::ChangeLabelQuestion(ctrl, shift);
      // The question comes before the tool is even set up, so any answer but Yes leaves both the
      // character and the undo list untouched.
      if (AfxMessageBox(question.c_str(), MB_YESNO) != IDYES) break;
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      pt.ChangeLabel(&m_workChar, point, ctrl, shift, fx, fy);
      Invalidate();
      break;
    }
    case chared::kToolMeasurement:
      // Clearing the end tells ToolMove that no line is on screen. The start point stays set, and
      // the repaint removes the last line.
      t.m_measureEnd[0] = t.m_measureEnd[1] = -1.0f;
      m_dataTip.Hide();
      Invalidate();
      break;
    case chared::kToolShiftOutline:
      // Lets the next drag push an undo step of its own.
      m_dragUndoPushed = FALSE;
      Invalidate();
      break;
    case chared::kToolPen: {
      chared::PenTool pen = LoadPen();
      pen.Release(&m_workChar, font, shift);
      StorePen(pen);
      Invalidate();
      break;
    }
    case chared::kToolIDisconnection: {
      // The cutting line is taken off the screen first, before the character can change under it.
      if (t.m_cutLineShown) {
        const CPoint last = ClientToFont(m_lastDevice);
        DrawFeedbackLine(*this, dc, static_cast<float>(m_pressPoint.x), static_cast<float>(m_pressPoint.y),
                         static_cast<float>(last.x), static_cast<float>(last.y));
        t.m_cutLineShown = false;
      }
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      pt.m_pickFirst = t.m_pickFirst;
      pt.m_pickSecond = t.m_pickSecond;
      const CPoint end = ClientToFont(m_lastDevice);
      // The flag says whether the mouse left the press position, which is how the tool tells a
      // drag from a click. The line's ends are passed in font units.
      if (pt.DisconnectRelease(&m_workChar, static_cast<float>(m_pressPoint.x), static_cast<float>(m_pressPoint.y),
                               static_cast<float>(end.x), static_cast<float>(end.y), m_lastDevice != m_pressDevice,
                               glimret::Settings().m_currentDisplay.iDisconnectorOverlap))
        Invalidate();
      t.m_pickFirst = pt.m_pickFirst;
      t.m_pickSecond = pt.m_pickSecond;
      break;
    }
    case chared::kToolRotate:
      if (chared::SelectionBoxSet(m_selBox) && t.m_rotateDrag && m_lastDevice != m_pressDevice) {
        SetModified(TRUE);
        m_dragUndoPushed = FALSE;
        Invalidate();
      }
      // Must be tested before the next line clears it.
      if (t.m_dragCentre) Invalidate();
      t.m_dragCentre = t.m_rotateDrag = FALSE;
      UpdateCharInfoBar();
      break;
    case chared::kToolChangeSense: {
      int contour = -1, point = -1;
      if (m_workChar.PointCount() == 0 ||
          Molvar_IsClickOnPoint(&m_selSensitivity, &m_workChar, fx, fy, &contour, &point) == 0 || contour < 0)
        break;
      chared::PointTools pt;
      pt.pushUndo = [this] { return PushUndo(); };
      if (pt.ChangeSense(&m_workChar, contour)) Invalidate();
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------- set-up

void ViewCharEditor::PrepareTool(int tool) {
  ToolState& t = Tools();
  switch (tool) {
    case chared::kToolAdjustBaseline:
    case chared::kToolIDisconnection:
      // Drops a half-made pair, so a first pick from an earlier use of the tool is not joined to a
      // new one. Both tools share these fields.
      t.m_pickFirst = t.m_pickSecond = -1;
      break;
    case chared::kToolPen:
      // Done once only: choosing the Pen again keeps the points collected so far. The 100 is
      // reserved room, not a limit.
      if (!t.m_hasDigitizer) {
        t.m_hasDigitizer = true;
        t.m_digitizer.reserve(100);
      }
      break;
    case chared::kToolRotate: {
      const chared::RotationSelection sel = chared::TakeRotationContours(&m_workChar, true);
      t.m_rotContours = sel.contours;
      m_selBox = sel.box;
      m_rotCentre[0] = sel.cx;
      m_rotCentre[1] = sel.cy;
      m_rotAngle = 0;
      Invalidate();
      break;
    }
    case chared::kToolScale: {
      if (m_workChar.PointCount() == 0) break;
      float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
      // With nothing selected the whole character is taken, otherwise the frame covers only the
      // selected points. This changes the selection and stays in force for the scaling that
      // follows.
      if (!Molvar_HasSelectedPoint(&m_workChar)) Molvar_SelectAllPoints(&m_workChar);
      Molvar_FindSelectionXYMinMax(&m_workChar, &x0, &x1, &y0, &y1);
      // Font y grows upwards and client y downwards, so the upper left corner is made from the
      // smallest x and the largest y.
      CRect r = RectOf(FontToClient(x0, y1), FontToClient(x1, y0));
      r.NormalizeRect();
      m_trackerRect = r;
      Invalidate();
      break;
    }
    case chared::kToolScaleShiftSC: {
      if (t.m_backgrounds == nullptr || !t.m_backgrounds->m_scBackground.Defined()) {
        AfxMessageBox("Please Set the SC Background first");
        break;
      }
      // The box of the SC character as the paint places it (scaled and
      // turned about its own centre, shifted against the working character),
      // so the tracker frames what is drawn.
      chared::CSCBackgroundChar& sc = t.m_backgrounds->m_scBackground;
      const int body = BodySize();
      const double d = t.m_backgrounds->PrepareForPaint(m_workChar, body);
      const auto polys = pelmo::PlaceSC(&sc.m_char, {sc.m_fXOffset, sc.m_fYOffset, sc.m_fXScale, sc.m_fYScale,
                                                     static_cast<float>(sc.Body()), sc.m_fAngle,
                                                     static_cast<float>(body), static_cast<float>(-d)});
      // The limits start inside out, so the first point replaces all four. If there are no points
      // they stay that way, and the test after the loop leaves without setting a frame.
      double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
      for (const pelmo::Polygon& poly : polys) {
        for (std::size_t i = 0; i < poly.x.size(); ++i) {
          x0 = std::min(x0, poly.x[i]), x1 = std::max(x1, poly.x[i]);
          y0 = std::min(y0, poly.y[i]), y1 = std::max(y1, poly.y[i]);
        }
      }
      if (x0 > x1 || y0 > y1) break;
      CRect r = RectOf(FontToClient(static_cast<float>(x0), static_cast<float>(y1)),
                       FontToClient(static_cast<float>(x1), static_cast<float>(y0)));
      r.NormalizeRect();
      m_trackerRect = r;
      Invalidate();
      break;
    }
    case chared::kToolScaleShiftBE: {
      chared::BackgroundSet* set = t.m_backgrounds;
      if (set == nullptr || (!set->m_zkBackground.Defined() && !set->m_beBackground.Defined())) {
        AfxMessageBox("Please Set the BE Background first");
        break;
      }
      chared::COutlineBackgroundChar& bg =
          set->m_zkBackground.m_bShown && set->m_zkBackground.Defined()
              ? static_cast<chared::COutlineBackgroundChar&>(set->m_zkBackground)
              : set->m_beBackground;
      // Still needed after the first test: a defined but hidden first background leads to the
      // other one, which may be undefined.
      if (!bg.Defined()) break;
      // The selection serves twice: the frame is measured from it now, and ToolPress later scales
      // the selected points of this background.
      Molvar_SelectAllPoints(&bg.m_char);
      float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
      Molvar_FindSelectionXYMinMax(&bg.m_char, &x0, &x1, &y0, &y1);
      CRect r = RectOf(FontToClient(x0, y1), FontToClient(x1, y0));
      r.NormalizeRect();
      m_trackerRect = r;
      Invalidate();
      break;
    }
    default: break;
  }
}

void ViewCharEditor::ResetMeasureTool() {
  ToolState& t = Tools();
  // Sets the -1 values that MeasureSet and the erase in ToolMove look for, so no old line is drawn
  // or erased after a reset.
  t.m_measureCurrent = {-1.0f, -1.0f, -1};
  t.m_measurePrevious = {-1.0f, -1.0f, -1};
  t.m_measureEnd[0] = t.m_measureEnd[1] = -1.0f;
  t.m_measureOnCurve = FALSE;
  t.m_measureSnapDistance = -1.0f;
  t.m_measureText = "Measurment";
  SetMeasureBarText(t.m_measureText);
}

// ---------------------------------------------------------------- digitizer

int ViewCharEditor::SaveDigitizedPoints() {
  ToolState& t = Tools();
  // Returns 0 when there is nothing to ask about, which differs from all the message box answers.
  if (!t.m_hasDigitizer || t.m_digitizer.empty()) return 0;
  const int answer = AfxMessageBox(
      "Do you want to save the digitized points ?\nThe open contour will be closed.", MB_YESNOCANCEL);
  // No and Cancel both keep the digitized points; the caller can tell them apart by the returned
  // answer.
  if (answer != IDYES) return answer;
  // Kinds are rewritten on a copy, so the collected points themselves stay as they were.
  std::vector<ToolState::DigitizedPoint> pts = t.m_digitizer;
  pts.front().kind = 12;
  const ToolState::DigitizedPoint& first = pts.front();
  // Closes the contour. Points (0, 0), (100, 0) and (100, 80) get a fourth at (0, 0) with kind 13,
  // while a last point exactly on the first is only relabelled. The size test keeps a single point
  // from being start and end at once; it gets a second point instead.
  if (pts.size() > 1 && pts.back().x == first.x && pts.back().y == first.y) pts.back().kind = 13;
  else pts.push_back({first.x, first.y, 13});
  std::vector<std::int16_t> k;
  std::vector<float> x, y;
  for (const auto& p : pts) k.push_back(p.kind), x.push_back(p.x), y.push_back(p.y);
  if (PushUndo()) {
    Molvar_AddContour(&m_workChar, k.data(), x.data(), y.data(), static_cast<int>(pts.size()));
    Invalidate();
  }
  t.m_digitizer.clear();
  return answer;
}
