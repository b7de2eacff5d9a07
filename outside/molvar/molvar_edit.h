// Molvar's point, contour and character operations on a ZKCharData, ZK or
// BE (the format is told from the points: pairs of code-14 points between
// anchors are a BE outline). Indices are 0-based unless said otherwise.
//
// Every changing call rebuilds the point count, extrema, black width,
// directory and record length and the contour table, and, when a
// side-bearing line is set, LSB = XMin - left line, RSB = right line - XMax
// and total width = right - left (outside/outlinegeom/charedit.h). A closed
// contour's start and its closing copy move and are selected together.
//
// Bad input changes nothing: a null character, blocks shorter than the
// point count, a non-finite coordinate or argument, an index out of range.
// Calls that answer a question return 0 then; lookups leave their outputs
// at -1 (or 0 for the 1-based ones).
//
// The side-bearing lines stay where they are under shifts, scales, slants,
// rotations and mirrors; MergeChar widens them over the source unless told
// to keep the width. Angles are degrees: positive rotations turn
// counter-clockwise, positive slants lean right. Mirrors keep the contours'
// sense of rotation (each contour is reversed after the flip).
#pragma once

#include <cstdint>

#include "outside/molvar/molvar.h"

extern "C" {

// Selection tests: nonzero when so. A contour is selected when all its
// points are.
MOLVAR_API int Molvar_HasSelectedPoint(ZKCharData* ch);
MOLVAR_API int Molvar_HasContourSelected(ZKCharData* ch);
MOLVAR_API int Molvar_IsPointSelected(ZKCharData* ch, int point);
MOLVAR_API int Molvar_IsContourSelected(ZKCharData* ch, int contour);
MOLVAR_API int Molvar_HasSelectedPointInContour(ZKCharData* ch, int contour);

// Selection changes.
MOLVAR_API void Molvar_SelectAllPoints(ZKCharData* ch);
MOLVAR_API void Molvar_DeSelectAllPoints(ZKCharData* ch);
MOLVAR_API void Molvar_SelectPoint(ZKCharData* ch, int point);
MOLVAR_API void Molvar_ToggolSelectPoint(ZKCharData* ch, int point);
MOLVAR_API void Molvar_SelectContour(ZKCharData* ch, int contour);
MOLVAR_API void Molvar_DeSelectContour(ZKCharData* ch, int contour);
MOLVAR_API void Molvar_ToggolSelectPointsOfContour(ZKCharData* ch, int contour);
// Adds the points inside the rectangle (edges included; top above bottom,
// either order accepted).
MOLVAR_API void Molvar_SelectPointsInRect(ZKCharData* ch, float left, float top, float right, float bottom);

// One point read or written; nonzero on success. Writing a closed
// contour's start also moves its closing copy (and the other way round).
MOLVAR_API int Molvar_GetZKPoint(ZKCharData* ch, float* x, float* y, std::int16_t* kind, int point);
MOLVAR_API int Molvar_SetZKPoint(ZKCharData* ch, float* x, float* y, std::int16_t* kind, int point);

// Lookups. FindContour: nonzero when the point exists. FindStartPoint and
// FindEndPoint: the contour's first and last point, -1 when none.
// IsStartPoint: nonzero when the point starts a contour (its contour out).
MOLVAR_API int Molvar_FindContour(ZKCharData* ch, int point, int* contour);
MOLVAR_API int Molvar_FindStartPoint(ZKCharData* ch, int contour);
MOLVAR_API int Molvar_FindEndPoint(ZKCharData* ch, int contour);
MOLVAR_API int Molvar_IsStartPoint(ZKCharData* ch, int* contour, int point);
// Nearest point at any distance, contour and point counted from 1; the
// FromContour form searches contour *contour (1-based) when that exists,
// else every contour. Nonzero when a point was found. Closing copies are
// named by their start.
MOLVAR_API int Molvar_FindZKPoint(ZKCharData* ch, float x, float y, int* contour, int* point);
MOLVAR_API int Molvar_FindZKPointFromContour(ZKCharData* ch, float x, float y, int* contour, int* point);
// Nonzero when a point lies within *tolerance of (x, y); contour and point
// (0-based) name the nearest point also on a miss. An anchor beats a
// control point at the same distance.
MOLVAR_API int Molvar_IsClickOnPoint(float* tolerance, ZKCharData* ch, float x, float y, int* contour, int* point);
// Boxes of the points; nonzero when there is a point to measure.
MOLVAR_API int Molvar_FindContourXYMinMax(ZKCharData* ch, int contour, float* x_min, float* x_max, float* y_min,
                                          float* y_max);
MOLVAR_API int Molvar_FindSelectionXYMinMax(ZKCharData* ch, float* x_min, float* x_max, float* y_min, float* y_max);

// Editing. InsertPoints: before `index`; at index = point count appended
// to the last contour (a code 12 among the kinds starts a new contour).
// AddContour: a new last contour, its first kind made 12. SetStartPoint:
// a closed contour starts at the point (an anchor). ChangeSenseOfRotation:
// the contour reversed, its start kept. AdjustBaseLine: the outline turned
// so that p1 -> p2 lies level (by the smaller turn) and moved so that it
// lies at y = 0. Nonzero on success. The first point stays a start: an
// insertion before it must begin with code 12.
MOLVAR_API int Molvar_InsertPoints(ZKCharData* ch, std::int16_t* kinds, float* x, float* y, int index, int count);
MOLVAR_API int Molvar_AddContour(ZKCharData* ch, std::int16_t* kinds, float* x, float* y, int count);
MOLVAR_API int Molvar_SetStartPoint(ZKCharData* ch, int point);
MOLVAR_API int Molvar_ChangeSenseOfRotation(ZKCharData* ch, int contour);
MOLVAR_API int Molvar_AdjustBaseLine(ZKCharData* ch, int p1, int p2);

// Transforms (nonzero on success). Scales are about (cx, cy).
// ScaleShiftSelection maps the selected points from the old box (left,
// top, right, bottom, y up) to the box scaled by sx, sy about its
// bottom-left corner and moved by dx, dy. RotateChar turns about the
// centre of the outline's box, RotateContour (second argument 0) the
// selected contours about the centre of their box; RotateContourWithAxis
// turns contour `contour` (every selected contour when it is negative) by
// -degrees about (cx, cy): the rotate tool passes previous - current angle.
MOLVAR_API int Molvar_ShiftChar(ZKCharData* ch, float dx, float dy);
MOLVAR_API int Molvar_ShiftSelectedPoints(ZKCharData* ch, float dx, float dy);
MOLVAR_API int Molvar_ScaleChar(ZKCharData* ch, float sx, float sy, int cx, int cy);
MOLVAR_API int Molvar_ScaleContour(ZKCharData* ch, int contour, float sx, float sy, int cx, int cy);
MOLVAR_API int Molvar_ScaleShiftSelection(ZKCharData* ch, float sx, float sy, float dx, float dy, float left,
                                          float top, float right, float bottom);
// Mirrors: X about the middle of the side-bearing lines (of the x
// extremes when neither is set), so LSB and RSB swap; Y about the middle
// of the y extremes.
MOLVAR_API int Molvar_MirrorX(ZKCharData* ch);
MOLVAR_API int Molvar_MirrorY(ZKCharData* ch);
MOLVAR_API int Molvar_ItalicCharacter(ZKCharData* ch, float angle);
MOLVAR_API int Molvar_ItalicContour(ZKCharData* ch, int contour, float angle);
MOLVAR_API int Molvar_RotateChar(ZKCharData* ch, float angle);
MOLVAR_API int Molvar_RotateContour(ZKCharData* ch, int unused, float angle);
MOLVAR_API int Molvar_RotateContourWithAxis(ZKCharData* ch, int contour, float degrees, int cx, int cy);

// The source's contours appended to the target, moved by (dx, dy): the
// source's references are its side-bearing lines, or its x extremes when
// neither line is set (likewise the target's). Modes: 0 unmoved; 1 left on
// left, 2 right on right, 3 source's left on target's right, 4 source's
// right on target's left, 5 centre of the boxes' widths, 6 centre of the
// lines (total widths), each moved up by y_offset; 7 the source's left
// reference to x, moved up by y + y_offset. keep_width nonzero keeps the
// target's lines, otherwise they widen to cover the placed source's lines.
MOLVAR_API int Molvar_MergeChar(ZKCharData* target, ZKCharData* source, float x, float y, float y_offset, int mode,
                                int keep_width);
}
