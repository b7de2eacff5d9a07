// The point and contour tools' changes (point_tools.h).
#include "editor/chareditor/point_tools.h"

#include <cstdint>

#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"

namespace chared {

// The hit test runs before Undo(), so a miss leaves no undo step behind. Molvar_FindZKPoint
// reports a 1-based point number and Molvar_SelectPoint takes a 0-based index: a find of 1 selects
// index 0. The deselect at the end runs whether or not the deletion succeeded.
bool PointTools::DeletePoint(ZKCharData* ch, float x, float y, bool shift) {
  if (!ch || ch->PointCount() == 0) return false;
  int contour = 0, point = 0;
  if (!Molvar_FindZKPoint(ch, x, y, &contour, &point) || !Undo()) return false;
  Molvar_SelectPoint(ch, point - 1);
  int flag = shift ? 1 : 0;
  const bool deleted = Jastro_DeletePoints(ch, &flag) != 0;
  Molvar_DeSelectAllPoints(ch);
  return deleted;
}

bool PointTools::InsertPoint(ZKCharData* ch, float x, float y) {
  if (!ch || ch->PointCount() == 0 || !Undo()) return false;
  return Jastro_InsertPoints(ch, &x, &y) != 0;
}

std::string PointTools::ChangeLabelQuestion(bool ctrl, bool shift) {
  if (ctrl) return "Change Anchor Point <-> Smooth Anchor ?";
  if (shift) return "Change Startpoint to this point ?";
  return "Change Curve <-> Line ?";
}

// Ctrl is tested before Shift, in the same order as ChangeLabelQuestion, so that with both keys
// down the change made is the one the user was asked about.
bool PointTools::ChangeLabel(ZKCharData* ch, int point, bool ctrl, bool shift, float x, float y) {
  if (!ch || !Undo()) return false;
  if (ctrl) return Jastro_ToggleAnchorPointLabel(ch, point, 1) != 0;
  if (shift) {
    float px = 0, py = 0;
    std::int16_t kind = 0;
    bool changed = false;
    // Kind 12 is a start and 14 a control point; corners (13) and anchors (15) may become the
    // start.
    if (Molvar_GetZKPoint(ch, &px, &py, &kind, point) && kind != 12 && kind != 14)
      changed = Molvar_SetStartPoint(ch, point) != 0;
    Molvar_DeSelectAllPoints(ch);
    return changed;
  }
  return Jastro_ToggolPoint(ch, &x, &y) != 0;
}

// Two calls make one change. With picks 4 and then 9, the first call stores 4 and returns false,
// and the second passes 4 and 9 on. Both picks return to -1 even when Undo() refuses, so the next
// press begins a new pair. DisconnectPick uses the same two fields.
bool PointTools::AdjustBaselinePick(ZKCharData* ch, int point) {
  if (!ch || point < 0) return false;
  Molvar_SelectPoint(ch, point);
  if (m_pickFirst == -1) {
    m_pickFirst = point;
    return false;
  }
  Molvar_DeSelectAllPoints(ch);
  bool changed = false;
  if (Undo()) {
    m_pickSecond = point;
    changed = Molvar_AdjustBaseLine(ch, m_pickFirst, m_pickSecond) != 0;
  }
  m_pickFirst = m_pickSecond = -1;
  return changed;
}

bool PointTools::DisconnectPick(ZKCharData* ch, int point, int overlap) {
  if (!ch || point < 0) return false;
  Molvar_SelectPoint(ch, point);
  if (m_pickFirst == -1) {
    m_pickFirst = point;
    return false;
  }
  Molvar_DeSelectAllPoints(ch);
  bool changed = false;
  if (Undo()) {
    m_pickSecond = point;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int16_t k1 = 0, k2 = 0;
    int mode = 3;
    // The cut is given coordinates, not indexes, so both points must be readable. Picked points go
    // in with mode 3, the line of a drag with mode 1.
    if (Molvar_GetZKPoint(ch, &x1, &y1, &k1, m_pickFirst) && Molvar_GetZKPoint(ch, &x2, &y2, &k2, m_pickSecond))
      changed = Jastro_IDisconnector(ch, &mode, &x1, &y1, &x2, &y2, &overlap) != 0;
  }
  m_pickFirst = m_pickSecond = -1;
  return changed;
}

bool PointTools::DisconnectRelease(ZKCharData* ch, float x1, float y1, float x2, float y2, bool moved,
                                   int overlap) {
  if (!ch || !moved || m_pickFirst != -1 || m_pickSecond != -1 || !Undo()) return false;
  int mode = 1;
  return Jastro_IDisconnector(ch, &mode, &x1, &y1, &x2, &y2, &overlap) != 0;
}

bool PointTools::ChangeSense(ZKCharData* ch, int contour) {
  if (!ch || contour < 0 || contour >= ch->m_nContours || !Undo()) return false;
  return Molvar_ChangeSenseOfRotation(ch, contour) != 0;
}

bool PointTools::FitPoint(ZKCharData* ch, int point, bool ctrl, bool shift) {
  if (!ch || point < 0 || point >= static_cast<int>(ch->PointCount())) return false;
  // Choosing a guide point alters no outline, so it takes no undo step and returns false.
  if (!shift) {
    (ctrl ? m_fitPointH : m_fitPointV) = point;
    return false;
  }
  const int guide = ctrl ? m_fitPointH : m_fitPointV;
  float gx = 0, gy = 0, px = 0, py = 0;
  std::int16_t gk = 0, pk = 0;
  if (guide < 0 || !Molvar_GetZKPoint(ch, &gx, &gy, &gk, guide) || !Molvar_GetZKPoint(ch, &px, &py, &pk, point))
    return false;
  // A start's closing point (the last point of its contour, lying on it)
  // moves with it; an open contour's last point stays where it is.
  int contour = 0, end = -1;
  float ex = 0, ey = 0;
  std::int16_t ek = 0;
  if (Molvar_IsStartPoint(ch, &contour, point)) {
    end = Molvar_FindEndPoint(ch, contour);
    // The comparison is exact and has to come before px or py changes below. A contour whose end
    // is the point itself gets -1 too, so the point is written once.
    if (end == point || end < 0 || !Molvar_GetZKPoint(ch, &ex, &ey, &ek, end) || ex != px || ey != py) end = -1;
  }
  // All reads are done by now and nothing is written yet, so a failed check costs no undo step.
  if (!Undo()) return false;
  (ctrl ? py : px) = ctrl ? gy : gx;
  if (!Molvar_SetZKPoint(ch, &px, &py, &pk, point)) return false;
  if (end >= 0) {
    (ctrl ? ey : ex) = ctrl ? gy : gx;
    Molvar_SetZKPoint(ch, &ex, &ey, &ek, end);
  }
  return true;
}

}  // namespace chared
