// Geometry routines of the character editor view: device pixels to font
// units, hits on the selection box and the rotation centre, the selection
// box itself, keeping a character inside the logical page, and the
// measurement read-out.
//
// Font units have y up; device positions are client pixels. The view draws
// a font point f at logical (xPos(f.x), yPos(f.y)) of its display object;
// its GetScrollPosition(p) turns a client pixel back into the logical point
// under it (scroll position, extra offset and mapping mode). DeviceToFont
// takes that logical point and applies PosX and PosY, the exact inverses of
// xPos and yPos, so a click lands on the font point drawn under it at every
// zoom, scroll and origin. No body-size term is added to y: that would put
// every click that many units off what is drawn.
//
// Boxes are kept as eight floats (SelectionBox, undo_history.h): the min
// slots are the x of corners 1 and 4 and the y of corners 1 and 2, the max
// slots the x of corners 2 and 3 and the y of corners 3 and 4. An empty box
// has every min at FLT_MAX and every max at -FLT_MAX, so that boxes lying
// wholly at negative coordinates (descenders) grow correctly.
#pragma once

#include <string>

#include "editor/chareditor/undo_history.h"
#include "outside/plindo/display_routine.h"

namespace chared {

inline constexpr float kBoxMinStart = 3.4028235e38f;    // FLT_MAX
inline constexpr float kBoxMaxStart = -3.4028235e38f;   // -FLT_MAX

// Integer font point under a client pixel, given as the logical point the
// view's GetScrollPosition made of it.
CPoint DeviceToFont(const DisplayRoutine& d, CPoint logical);

struct FontRect {
  int left, top, right, bottom;  // top above bottom (y up)
};
// The font rectangle of a device rectangle, given as the logical points of
// its corners (left, bottom) and (right, top): a and c converted, giving
// (a.x, c.y, c.x, a.y).
FontRect DeviceRectToFont(const DisplayRoutine& d, CPoint leftBottom, CPoint rightTop);

// Whether font point (x, y) lies inside the four-corner box, tested in
// logical units with the nonzero winding rule on the pixel's centre, or
// within `reach` font units of one of its edges (the pick distance, so that
// a press near the drawn box counts). An empty box is hit nowhere.
bool HitSelectionBox(const DisplayRoutine& d, const SelectionBox& box, int x, int y, float reach = 0.0f);

// Whether font point (x, y) lies within `reach` font units (ten screen
// pixels, GetScreenPixelToLog) of the centre in x and in y, bounds included.
bool HitRotationCentre(float cx, float cy, float reach, int x, int y);

void ResetSelectionBox(SelectionBox& box);
// Widens the box by (x0, y0)-(x1, y1), slot by slot.
void GrowSelectionBox(SelectionBox& box, float x0, float y0, float x1, float y1);
inline bool SelectionBoxSet(const SelectionBox& box) { return box[0] != kBoxMinStart; }

// The logical page: extent E in font units and the font-unit origins X, Y,
// so that it covers font x from -X to E - X and y from -Y to E - Y.
struct PageFrame {
  float extent;
  int x;
  int y;
};

// Enlarges the page to 1.5 times the larger side of the box when the box
// does not fit, and centres the box in it. The view is then reset.
void FitPageToBox(PageFrame& page, float x0, float y0, float x1, float y1);

// Brings a character back into the page: a side sticking out moves the
// page so that the character is centred in that direction, or, when the
// character is as large as the page or larger, fits the page to it.
// Returns whether FitPageToBox ran (the caller resets the view). A
// character without points changes nothing.
bool KeepCharacterInPage(PageFrame& page, const ZKCharData& ch);

// One measured point: x, y and its point kind (12 start, 13 anchor, 14
// control, 15 S-anchor).
struct MeasurePoint {
  float x;
  float y;
  short kind;
};
// The text of the measurement bar for the current point and the previous
// one; a previous point at (-1, -1) measures only the current one.
std::string MeasureReadout(const MeasurePoint& current, const MeasurePoint& previous);
// The label of a point kind in the measurement texts: "Start", "Anchor",
// "Control", "S-Anchor"; "" for any other kind.
const char* MeasureKindLabel(int kind);

// While the Measurement tool drags a line from its first point a to the
// end e: the measurement bar's text (both points, distance, horizontal and
// vertical offsets e - a, and the angle measured from the end towards the
// first point, degrees), and the data tip's text (the distance, whole).
std::string MeasureDragText(float ax, float ay, float ex, float ey);
std::string MeasureTipText(float ax, float ay, float ex, float ey);
// With Shift the measured line is horizontal or vertical, whichever is
// closer to its direction (vertical when the offsets are equal).
void LockMeasureAxis(float ax, float ay, float& ex, float& ey);

}  // namespace chared
