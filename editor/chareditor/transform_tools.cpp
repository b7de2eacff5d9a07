// The arithmetic of the Rotate and Scale tools (transform_tools.h).
#include "editor/chareditor/transform_tools.h"

#include <cmath>

#include "outside/molvar/molvar_edit.h"

namespace chared {

// The cursor going from (100, 0) to (0, 100) about centre (0, 0) gives 0 - 90 = -90. The
// difference is not wrapped: a step across the negative x axis, from 179 to -179 degrees, gives
// 358, the same turn as -2.
float RotateStepDegrees(float centreX, float centreY, CPoint cursorFont, CPoint lastFont) {
  const double a1 = std::atan2(cursorFont.y - centreY, cursorFont.x - centreX);
  const double a2 = std::atan2(lastFont.y - centreY, lastFont.x - centreX);
  return static_cast<float>((a2 - a1) * 57.29578);
}

RotationSelection TakeRotationContours(ZKCharData* ch, bool selectAllWhenNone) {
  RotationSelection r;
  ResetSelectionBox(r.box);
  if (!ch) return r;
  if (selectAllWhenNone && !Molvar_HasContourSelected(ch)) Molvar_SelectAllPoints(ch);
  for (int i = 0; i < ch->m_nContours; ++i) {
    if (!Molvar_IsContourSelected(ch, i)) continue;
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // A contour whose extents can't be found is left out of both the list and the box.
    if (!Molvar_FindContourXYMinMax(ch, i, &x0, &x1, &y0, &y1)) continue;
    r.contours.push_back(i);
    GrowSelectionBox(r.box, x0, y0, x1, y1);
  }
  // With nothing taken the box is still unset, so the centre stays at 0, 0.
  if (SelectionBoxSet(r.box)) {
    r.cx = (r.box[2] + r.box[0]) / 2;
    r.cy = (r.box[5] + r.box[1]) / 2;
  }
  return r;
}

RotationSelection ToggleRotationContour(ZKCharData* ch, int contour) {
  if (ch) Molvar_ToggolSelectPointsOfContour(ch, contour);
  // Passing false lets the last contour be given back; true would select every point again at
  // once.
  return TakeRotationContours(ch, false);
}

bool TrackerScaleShift(const CRect& oldRect, const CRect& newRect, const DeviceRectToFontFn& toFont,
                       TrackerScale* out) {
  if (!out || !toFont || oldRect == newRect || oldRect.Width() == 0 || oldRect.Height() == 0) return false;
  TrackerScale s{};
  s.sy = static_cast<float>(newRect.Height()) / static_cast<float>(oldRect.Height());
  s.sx = static_cast<float>(newRect.Width()) / static_cast<float>(oldRect.Width());
  const FontRect n = toFont(newRect);
  s.old = toFont(oldRect);
  // Only the left and bottom edges count here: dragging the right edge from 100 to 200 with left
  // at 0 gives sx 2 and dx 0.
  s.dx = static_cast<float>(n.left - s.old.left);
  s.dy = static_cast<float>(n.bottom - s.old.bottom);
  *out = s;
  return true;
}

bool ApplyTrackerScale(ZKCharData* ch, const TrackerScale& s) {
  if (!ch) return false;
  return Molvar_ScaleShiftSelection(ch, s.sx, s.sy, s.dx, s.dy, static_cast<float>(s.old.left),
                                    static_cast<float>(s.old.top), static_cast<float>(s.old.right),
                                    static_cast<float>(s.old.bottom)) != 0;
}

}  // namespace chared
