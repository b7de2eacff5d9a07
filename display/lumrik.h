// Lumrik: draws BE characters (ZKCharData) on device contexts.
//
// Two twin sets. The class Lumrik draws in font units through the view
// transformation of its virtual base DisplayRoutine; the Lumrik_ functions
// draw in the context's own logical units (font units truncated toward
// zero), whose mapping the caller has set. Both flatten through the one
// buffer of outside/plindo (DisplayParameter): each cubic section becomes 32
// straight steps.
//
// Characters come from font files and may be inconsistent: every operation
// draws only the contours whose points lie inside the character's arrays,
// and never reads outside a block.
#pragma once

#include "fontfiles/zkchardata.h"
#include "outside/plindo/display_routine.h"
#include "platform/gui/gdi.h"

#define LUMRIK_API __attribute__((visibility("default")))

enum DisplayMode : int { DisplayFill = 0, DisplayOutline = 1, DisplayLayers = 2 };

class LUMRIK_API Lumrik : public virtual DisplayRoutine {
 public:
  Lumrik();
  ~Lumrik() override;
  Lumrik(const Lumrik&) = default;
  Lumrik& operator=(const Lumrik&) = default;

  // Flattening of points first..last through lgelinBuffer; returns 0. The
  // third and fourth pointers are not read.
  int lgbbuc_(long* first, long* last, long*, long*, short* kinds, float* x, float* y, DisplayParameter* p);
  // Sections around `point` for the drawing of partly selected contours:
  // on entry first/last hold the contour's first and last point; returns 1,
  // or 2 when the section joining the last point to the first belongs too.
  int GetSectionIndex(ZKCharData* ch, int* first, int* last, int point);

  void DisplayBECharacter(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color);
  void DisplayBEContour(CDC* dc, ZKCharData* ch, int contour, DisplayMode mode, COLORREF brush, COLORREF pen);
  void DisplayBESelContour(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, int whole);
  void DisplayCharacterROP(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color);
  // One cubic section as a NOT-XOR rubber band of 33 points; a count other
  // than 4 shows "error" and draws nothing.
  void DrawBezierCurve(CDC* dc, float* x, float* y, int count);
  // The character centred in a cell of `boxWidth` font units, in the
  // context's logical units, points as stored (width-1 pen).
  void DisplayOrgBeChar(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, long boxWidth);
  // Only the contours holding a selected point; the others collapse to the origin.
  void DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color);

  // Point marks in font units, sized in screen pixels (on a printing
  // context from the millimetre size). The four colours (start, corner,
  // curve, tangent) are also stored in Haspin's mark colours.
  void DrawMarksOnDevice(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve, COLORREF tangent,
                         int first, int last, float millimetres);
  // One contour; with whole 0 and a partly selected contour only the
  // sections around its selected points.
  void ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner, COLORREF curve,
                          COLORREF tangent, int size, float millimetres, int whole);
  void ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve, COLORREF tangent,
                       int size, float millimetres);
  // Single marks at (x, y), font units.
  void DrawBEStartDigitizerMark(CDC* dc, float x, float y);  // red circle of 4 pixels with its diagonals
  void DrawCurSelPoint(CDC* dc, float x, float y);           // NOT-XOR grey disc of 6 pixels
  void DrawCurrentDigPoint(CDC* dc, float x, float y);       // NOT-XOR circle of 5 pixels
  void DrawBECorner(CDC* dc, float x, float y);              // NOT-XOR red square, half side 2 pixels
  void DrawBETangent(CDC* dc, float x, float y);             // NOT-XOR red circle of 4 pixels
  void DrawBECurve(CDC* dc, float x, float y);               // circle of 2 pixels, the context's pen and brush

 private:
  void CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p);
};

extern "C" {
LUMRIK_API void Lumrik_InitDisplayParameter(DisplayParameter* p);
LUMRIK_API void Lumrik_FreeDisplayParameter(DisplayParameter* p);
LUMRIK_API void Lumrik_CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p);
LUMRIK_API void Lumrik_DisplayCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color);
LUMRIK_API void Lumrik_DisplayCharacterROP(CDC* dc, ZKCharData* ch, int mode, COLORREF color);
LUMRIK_API void Lumrik_DisplayContour(CDC* dc, ZKCharData* ch, int contour, int mode, COLORREF brush, COLORREF pen);
LUMRIK_API void Lumrik_DisplaySelContour(CDC* dc, ZKCharData* ch, int mode, COLORREF color);
// Cell drawing: centred in a box of boxWidth font units, control points
// replaced by points of their sections at t 1/3 and 2/3.
LUMRIK_API void Lumrik_DisplayOrgBeChar(CDC* dc, ZKCharData* ch, int mode, COLORREF color, long boxWidth);
LUMRIK_API void Lumrik_DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, int mode, COLORREF color);

// Point marks in logical units (sizes from the window and viewport extents;
// on a printing context from the millimetre size).
LUMRIK_API void Lumrik_ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner,
                                          COLORREF curve, COLORREF tangent, int size, float millimetres);
LUMRIK_API void Lumrik_ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                                       COLORREF tangent, int size, float millimetres);
// NOT-XOR ellipse (shape 0) or rectangle (shape 1) of half size `half`.
LUMRIK_API void Lumrik_ImproverMarks(CDC* dc, float x, float y, int shape, int filled, int half, COLORREF color);
// NOT-XOR selection squares, 3 device pixels on each side of a point.
LUMRIK_API void Lumrik_DrawSelectedPoint(CDC* dc, ZKCharData* ch, int point, COLORREF color);
LUMRIK_API void Lumrik_DrawSelectedContour(CDC* dc, ZKCharData* ch, int contour, COLORREF color);
LUMRIK_API void Lumrik_DrawSelectedChar(CDC* dc, ZKCharData* ch, COLORREF color);
LUMRIK_API void Lumrik_DrawPointsSelected(CDC* dc, ZKCharData* ch, COLORREF color);
LUMRIK_API void Lumrik_DrawSelectedPoints(CDC* dc, ZKCharData* ch, int from, int to, COLORREF color);
// Squares on the points of two float blocks, with the context's raster operation.
LUMRIK_API void Lumrik_DisplayOverlapPoints(CDC* dc, ZKCharData* ch, HGLOBAL x, HGLOBAL y, int count, COLORREF color);

// Sets the context's mapping (MM_ANISOTROPIC, one scale, y up) for a
// preview of the character in the device rectangle r: the em box (0 to em
// across, depth below the baseline to em - depth above) and every point of
// the character lie inside r, centred, with a margin of a twentieth. A
// character without points shows the em box alone.
LUMRIK_API void Lumrik_PreviewMapping(CDC* dc, ZKCharData* ch, int em, int depth, CRect r);

// Guides, frames and grids in logical units (y up in the callers' mapping).
LUMRIK_API void Lumrik_DisplayXMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r);
LUMRIK_API void Lumrik_DisplayYMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r);
LUMRIK_API void Lumrik_VertGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r, int relative,
                                      ZKCharData* ch);
LUMRIK_API void Lumrik_HorzGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r);
LUMRIK_API void Lumrik_DisplayBaseLine(CDC* dc, COLORREF color, CRect r);
LUMRIK_API void Lumrik_DisplayFrame15000(CDC* dc, ZKCharData* ch, COLORREF color, int depth);
LUMRIK_API void Lumrik_DisplayLRSBLine(CDC* dc, ZKCharData* ch, COLORREF color, int, long*);
LUMRIK_API void Lumrik_DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color);
// One pixel at every multiple of step inside r; a step of 0 or below, or a
// grid finer than the screen, draws none.
LUMRIK_API void Lumrik_DisplayGrids(CDC* dc, ZKCharData* ch, COLORREF color, CRect r, int step);
}
