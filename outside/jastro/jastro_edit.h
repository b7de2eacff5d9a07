// Jastro's point and contour operations of the character editor on BE
// characters (anchors 12, 13, 15, control points 14 in pairs between
// anchors; a closed contour ends with a copy of its start). Point indices
// are 0-based. Every changing call rebuilds the header and contour table
// as Molvar's do (outside/molvar/molvar_edit.h, outside/outlinegeom/
// charedit.h), and bad input (null character, short blocks, non-finite
// coordinates, indices out of range) changes nothing.
#pragma once

#include <cstdint>

#include "outside/jastro/jastro.h"

extern "C" {

// Number of selected points (a closing copy counts with its start); *point
// receives the first of them, -1 when none.
JASTRO_API int Jastro_GetTotalSelectedPoints(ZKCharData* ch, int* point);

// Deletes the selected points. A selected anchor's two sections become
// one: with *flag 0 a cubic fitted to both (deleting an anchor that
// splitting made gives the curve back), with *flag 1 a straight line. A
// selected control point makes its section straight. Contours left with
// fewer than two anchors go; later contours move down. Nonzero when
// something was deleted.
JASTRO_API int Jastro_DeletePoints(ZKCharData* ch, int* flag);

// Shifts: ShiftSelectedPoints moves the selected points and the handles of
// selected anchors; ShiftPointsTangential moves the first selected anchor
// (with its handles) by the part of (dx, dy) along its tangent;
// ShiftSelectedPointsSmooth moves as ShiftSelectedPoints and then turns
// the unmoved handle of every smooth (15) anchor whose other handle moved
// so that the two stay in line; ShiftSelectedSmooth does that for the one
// point given (which must be selected). Nonzero on success.
JASTRO_API int Jastro_ShiftSelectedPoints(ZKCharData* ch, int dx, int dy);
JASTRO_API int Jastro_ShiftPointsTangential(ZKCharData* ch, int dx, int dy);
JASTRO_API int Jastro_ShiftSelectedPointsSmooth(ZKCharData* ch, int dx, int dy);
JASTRO_API int Jastro_ShiftSelectedSmooth(ZKCharData* ch, int dx, int dy, int point);

// Adds the handles of the selected anchors to the selection.
JASTRO_API int Jastro_CheckBESel(ZKCharData* ch);
// Recomputes the contour table and header words from the points.
JASTRO_API int Jastro_Fill_Contour_Header(ZKCharData* ch);

// io[0], io[1] = cursor x, y in; out: io[0] = the first point of the
// nearest section (at any distance), io[1] = the curve parameter of the
// nearest point on it; io[0] = -1 only when there is no section.
JASTRO_API int Jastro_FindIndex(ZKCharData* ch, float* io);
// First and last point of the point's contour; nonzero when it exists.
JASTRO_API int Jastro_FindStartEndIndex(ZKCharData* ch, int point, int* start, int* end);

// InsertPoints: an anchor inserted on the nearest section at the point
// nearest to (x, y), the section split without changing its shape (a
// smooth anchor on a curve, a corner on a line). ToggolPoint: the nearest
// section switched between curve (controls at the thirds) and line.
JASTRO_API int Jastro_InsertPoints(ZKCharData* ch, float* x, float* y);
JASTRO_API int Jastro_ToggolPoint(ZKCharData* ch, float* x, float* y);
// Corner (13) and smooth (15) anchor exchanged; making it smooth lines up
// its two handles (their lengths kept).
JASTRO_API int Jastro_ToggleAnchorPointLabel(ZKCharData* ch, int point, int unused);

// Reshapes the cubic section starting at point *section through the cursor
// (block[0], block[1]): the handles keep their directions (block[2..3] and
// block[4..5], or their present ones when a direction is zero) and get the
// lengths that put the curve's point nearest the cursor onto it.
JASTRO_API int Jastro_LgbShiftContour(ZKCharData* ch, float* block, int* section);

// Cuts contours. Mode 3: the contour passing nearest both points is cut
// at the points nearest them into two closed contours, each closed along
// the chord and reaching *overlap units over it into the other. Mode 1:
// every closed contour that the segment (x1, y1)-(x2, y2) crosses exactly
// twice is cut so at the crossings. Nonzero when something was cut.
JASTRO_API int Jastro_IDisconnector(ZKCharData* ch, int* mode, float* x1, float* y1, float* x2, float* y2,
                                    int* overlap);

// block[0..3]: two points; block[4] := their distance, block[5], block[6]
// := the unit direction from the first to the second ((1, 0) when they
// coincide).
JASTRO_API int Jastro_Vector(ZKCharData* ch, float* block);

// Hidden lines removed: operand 1 the closed contours with a selected
// point (the first contour when none is selected), operand 2 the other
// closed contours; mode 3 union of all, 0 intersection, 1 first minus
// second, 2 second minus first. Sections the result follows whole return
// unchanged, cut ones split on the curve; outer contours clockwise. Open
// contours are kept as they are. `document` is not used. Nonzero on
// success.
JASTRO_API int Jastro_HiddenLine(ZKCharData* ch, int mode, void* document);

// The point at *t of the cubic x[s - 1 .. s + 2], y[...] (s = *start, from 1).
JASTRO_API void bezfun_(const float* x, const float* y, const int* start, const float* t, float* out_x, float* out_y);

// Foot of the point (px, py) on the line (ax, ay)-(bx, by): *dist its
// distance from the line, *param the foot's parameter (0 at the start, 1
// at the end), *len the segment's length, the foot in (fx, fy); *status 0
// when the foot lies on the segment, 1 before its start, 2 beyond its end,
// 3 for a segment of length 0 (foot = start).
JASTRO_API void abstax1_(const float* px, const float* py, const float* ax, const float* ay, const float* bx,
                         const float* by, float* dist, float* param, float* len, float* fx, float* fy, int* status);
}
