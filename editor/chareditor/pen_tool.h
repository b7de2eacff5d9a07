// The Pen tool's geometry: a Bezier pen digitizing the character's last
// contour point by point. A click places a corner, a press and drag a
// smooth anchor (15) with symmetric handles, a drag from the start point or
// from a corner pulls out a handle (14), a click on the highlighted start
// point closes the contour with a corner, a drag from it with a smooth
// anchor.
//
// Events come as integer font points (the view's DeviceToFont) with the
// Shift state; distances are Euclidean in font units against the
// selection tolerance. The contour being digitized is the character's last
// contour while it is open (its last point not on its start, the point
// before its last one a start point, or the contour its start point alone);
// otherwise the next press begins a new contour. Every step that adds points or closes the contour calls
// `pushUndo` first (when it refuses, the step is left out); steps that
// only move points just added, or drop a handle, take no snapshot. The
// view draws the feedback; this class keeps the state that decides it.
#pragma once

#include <functional>

#include "fontfiles/zkchardata.h"
#include "platform/gui/wintypes.h"

namespace chared {

class PenTool {
 public:
  explicit PenTool(float tolerance) : m_tolerance(tolerance) {}

  void Press(ZKCharData* ch, CPoint at, bool shift);
  // With the button held, or hovering (highlighting the start point or the
  // last corner).
  void Move(ZKCharData* ch, CPoint at, bool shift, bool buttonHeld);
  void Release(ZKCharData* ch, CPoint at, bool shift);

  // Whether the character's last contour is open.
  static bool HasOpenContour(ZKCharData* ch);

  std::function<bool()> pushUndo;
  float m_tolerance;
  bool m_penOverStart = false;   // the cursor highlights the open contour's start
  bool m_penOverLast = false;    // ... its last point, a corner
  int m_curPoint = -1;           // the highlighted point
  bool m_pointPressed = false;   // the press lay on the last point
  bool m_penNewSegment = false;  // the press lay away from a trailing control point
  bool m_penSkipErase = false;   // points were just inserted (feedback: draw without erasing)
  CPoint m_pressPoint{0, 0};     // the press; while the start handle is dragged, its end
  bool m_shiftAtPress = false;

 private:
  bool Undo() { return !pushUndo || pushUndo(); }
};

}  // namespace chared
