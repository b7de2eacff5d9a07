// The shape tools of the character editor: Circle, Rectangle, Tri-Edge,
// Polyline, Star and Ellipsis draw a new closed contour from the press
// position to the last position of the drag.
//
// Positions are device pixels (y down); the view's DeviceToFont turns each
// into an integer font point (y up). The box of a shape is the normalised
// device rectangle of press and last position; its font rectangle F is
// (left-bottom converted).x, (right-top converted).y, (right-top).x,
// (left-bottom).y, top above bottom, as DeviceRectToFont gives it.
//
// Every contour starts with a start point (kind 12) and ends on its start,
// so it is closed. Circle and Ellipsis are cubic contours from fixed unit
// tables (anchors 15, control points 14); the others are polygons of
// corners (13). The contour is appended as the new last contour of the
// character with Molvar_AddContour; the caller takes its undo snapshot
// first (ShapeAddsContour tells whether there will be a contour).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "platform/gui/wintypes.h"

namespace chared {

// Tool numbers of the palette.
enum class ShapeTool : int {
  kCircle = 615,
  kRectangle = 616,
  kTriEdge = 617,
  kPolyline = 618,
  kStar = 619,
  kEllipsis = 620,
};

extern const float CircleUnitTableX[12];
extern const float CircleUnitTableY[12];
extern const std::int16_t EllipsePointKinds[25];
extern const float EllipseUnitTableA[25];
extern const float EllipseUnitTableB[25];

// 13 points: start at the top (cx, cy + r), anchors right, bottom, left and
// back at the top, clockwise with y up; control points 0.5522 r from their
// anchors. The arrays hold at least 13 entries.
void CreateCircleContour(const float* cx, const float* cy, const float* r, std::int16_t* kinds, float* x,
                         float* y, int* count);
// 25 points. rx <= ry: x from table B, y from table A, starting at the
// right (cx + rx, cy), counter-clockwise; otherwise x from A, y from B,
// starting at the top, clockwise. Table A keeps 0.3785 at index 11. The
// arrays hold at least 25 entries.
void CreateEllipseContour(const float* cx, const float* cy, const float* rx, const float* ry, std::int16_t* kinds,
                          float* x, float* y, int* count);

// The Circle tool's squared corner for the cursor: the square on the
// press whose side is the larger of the drag's |dx| and |dy|, on the
// cursor's side of the press.
CPoint CircleCorner(CPoint press, CPoint cursor);

// Device vertices of the Polyline rubber feedback, n + 1 points (the last
// on the first): vertex i at angle i * 360 / n, (trunc(sin a * dx + press.x),
// trunc(cos a * dy + press.y)), dx, dy the drag.
std::vector<CPoint> PolygonDevicePoints(CPoint press, CPoint last, int corners);
// Device points of the Star, 2n + 2 of them: outer radius the box's
// height, inner radius its width; outer and inner points alternate from an
// outer point straight above or below the press.
std::vector<CPoint> StarDevicePoints(CPoint press, CPoint last, int corners);

// Device point to integer font point, as the view converts it.
using DeviceToFontFn = std::function<CPoint(CPoint)>;

struct ShapeContour {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
};

// Whether a release with these positions adds a contour (it does not when
// the last position is the press).
inline bool ShapeAddsContour(CPoint press, CPoint last) { return press != last; }

// The contour the release builds; empty when it adds none or a corner
// count is below 1.
ShapeContour BuildShapeContour(ShapeTool tool, CPoint press, CPoint last, const DeviceToFontFn& toFont,
                               int polygonCorners, int starCorners);

// Builds the contour and appends it to the character; false (character
// unchanged) when there is nothing to add or the character refuses it.
bool AddShapeContour(ZKCharData* ch, ShapeTool tool, CPoint press, CPoint last, const DeviceToFontFn& toFont,
                     int polygonCorners, int starCorners);

}  // namespace chared
