// The arithmetic of the Rotate and Scale tools of the character editor.
//
// Rotate: each move turns the taken contours by the angle the cursor swept
// about the rotation centre since the last move, seen from the centre (font
// units, y up); Molvar_RotateContourWithAxis turns by minus the degrees it
// is given, so the value is previous minus current angle.
//
// Scale: the rectangle tracker's true rectangle before and after the drag
// (device pixels) give the scales (new size / old size) and the shift of
// the box's bottom-left corner in font units; the selected points are mapped
// from the old font box to the new one.
#pragma once

#include <functional>
#include <vector>

#include "editor/chareditor/view_geometry.h"
#include "fontfiles/zkchardata.h"

namespace chared {

// (atan2 of last - centre) - (atan2 of cursor - centre), in degrees
// (x 57.29578), with the centre as floats.
float RotateStepDegrees(float centreX, float centreY, CPoint cursorFont, CPoint lastFont);

// The contours the Rotate tool turns, the box around them and its centre.
// The list has no fixed limit.
struct RotationSelection {
  std::vector<int> contours;
  SelectionBox box;
  float cx = 0, cy = 0;
};
// The selected contours in order (every contour, all points selected
// first, when `selectAllWhenNone` and none is selected).
RotationSelection TakeRotationContours(ZKCharData* ch, bool selectAllWhenNone);
// A press on a point of `contour`: the contour is given back when taken,
// taken otherwise; the list and the box are rebuilt.
RotationSelection ToggleRotationContour(ZKCharData* ch, int contour);

struct TrackerScale {
  float sx, sy, dx, dy;
  FontRect old;  // the font box the selection is mapped from
};
using DeviceRectToFontFn = std::function<FontRect(const CRect&)>;
// False when the rectangle did not change or the old one has no width or
// height (no scale can be taken from it).
bool TrackerScaleShift(const CRect& oldRect, const CRect& newRect, const DeviceRectToFontFn& toFont,
                       TrackerScale* out);
// Molvar_ScaleShiftSelection with the tracker's scales; false when the
// character refuses it.
bool ApplyTrackerScale(ZKCharData* ch, const TrackerScale& s);

}  // namespace chared
