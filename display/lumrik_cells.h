// Lumrik's cell drawing: one BE character centred in a box of the font's
// width, drawn as stored (no flattening), for the font window's cells.
//
//   dc.SetMapMode(MM_ISOTROPIC); dc.SetWindowExt(em, em); ...
//   Lumrik_DisplayOrgBeChar(&dc, &ch, DisplayOutline, RGB(0, 0, 0), em);
//
// Every point is moved right by trunc(box / 2 − trunc((XMax − XMin) / 2))
// (XMax, XMin the header's 16-bit extremes; y stays) and passed truncated
// toward zero as a logical coordinate of the DC, whose mapping the caller
// has set. A control point (kind 14) is replaced by the point of its cubic
// section at t = 1/3 (the first control point) or 2/3 (the second), so the
// polygon follows the curve. One polygon a contour with its stored count:
// DisplayFill fills them with the DC's fill mode, DisplayOutline draws them
// as polylines, any other mode draws nothing. The pen (width 0) and brush
// are the colour and restored afterwards. Contours that do not fit into the
// point arrays are not drawn. Haspin's pk, pfx and pfy are left pointing at
// the character's (unlocked) arrays.
#pragma once

#include "display/lumrik.h"

extern "C" {
LUMRIK_API void Lumrik_DisplayOrgBeChar(CDC* dc, ZKCharData* ch, int mode, COLORREF color, long boxWidth);
}
