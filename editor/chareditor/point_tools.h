// The point and contour tools' changes of the character editor: Delete
// Point, Insert Point, Change Label, Adjust Baseline, I Disconnection,
// Change Sense of Rotation and Fit point to guide line, on the character
// through the outline functions. Each change calls `pushUndo` first (a
// refusal leaves the change out); the view hit-tests, asks and repaints.
// Point indexes are 0-based.
#pragma once

#include <functional>
#include <string>

#include "fontfiles/zkchardata.h"

namespace chared {

class PointTools {
 public:
  // Delete Point: the point nearest (x, y) at any distance joins the
  // selection and every selected point goes; Shift joins the sections of a
  // deleted anchor with a line instead of a curve. False without points.
  bool DeletePoint(ZKCharData* ch, float x, float y, bool shift);
  // Insert Point: an anchor on the section nearest (x, y).
  bool InsertPoint(ZKCharData* ch, float x, float y);

  // Change Label: the question the modifiers choose (Ctrl before Shift).
  static std::string ChangeLabelQuestion(bool ctrl, bool shift);
  // After Yes: Ctrl exchanges corner and smooth anchor at `point`; Shift
  // makes `point` the contour's start unless it is a start or a control
  // point (all points are deselected either way); neither switches the
  // section at (x, y) between curve and line.
  bool ChangeLabel(ZKCharData* ch, int point, bool ctrl, bool shift, float x, float y);

  // Adjust Baseline: the first pick is kept; the second turns the outline
  // so that the two lie level at y = 0. True when the outline changed.
  bool AdjustBaselinePick(ZKCharData* ch, int point);
  // I Disconnection: a press on a point picks it; the second pick cuts
  // between the two points. A drag with nothing picked cuts along the line
  // at its release; with one pick the drag does nothing and the pick stays.
  bool DisconnectPick(ZKCharData* ch, int point, int overlap);
  bool DisconnectRelease(ZKCharData* ch, float x1, float y1, float x2, float y2, bool moved, int overlap);

  bool ChangeSense(ZKCharData* ch, int contour);

  // Fit point to guide line: a plain press chooses the vertical guide
  // point, Ctrl the horizontal one; Shift (with Ctrl for y) moves `point`
  // onto the chosen guide line, and the closing point of a start with it.
  // True when a point moved.
  bool FitPoint(ZKCharData* ch, int point, bool ctrl, bool shift);

  std::function<bool()> pushUndo;
  int m_pickFirst = -1, m_pickSecond = -1;
  int m_fitPointH = -1, m_fitPointV = -1;

 private:
  bool Undo() { return !pushUndo || pushUndo(); }
};

}  // namespace chared
