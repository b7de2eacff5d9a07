// Plindo's drawing base: the view transformation from font units (float, y
// up) to the logical coordinates of a device context (y down), a clip
// rectangle, clipped figures, BE point marks, and the flattened-outline
// buffer (DisplayParameter) that the outline display library fills.
//
// One editor object derives from DisplayRoutine virtually through each of its
// display classes, so it carries one transformation for all of them.
//
// Mapping (zoom in thousandths; a working zoom of 0 or below counts as 1000):
//   xPos(f) = xOrigin - devOffsetX + round((f + xOffset) * zoom / 1000)
//   yPos(f) = yOrigin - devOffsetY - round((f + yOffset) * zoom / 1000)
// PosX/PosY are the inverses, rounded to whole font units. At a zoom of 1000
// or more PosX(xPos(n)) == n for every whole n; at 1000 or less
// xPos(PosX(d)) == d for every device coordinate d. Results beyond the
// logical range are clamped to it, never wrapped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "platform/core/winmem.h"
#include "platform/gui/gdi.h"

#define PLINDO_DISPLAY_API __attribute__((visibility("default")))

// The flattened-outline buffer: float pairs and one point count per polygon.
struct DisplayParameter {
  HGLOBAL points;        // 8 bytes a point: x, y (already scaled)
  HGLOBAL counts;        // int32 point count per polygon
  std::int32_t capacity; // points the points block holds
  std::int32_t polygons; // polygons stored
  std::int32_t used;     // points stored
  float scaleX;
  float scaleY;
};

namespace plindo {
inline constexpr int kDisplayPointsStep = 4096;    // initial size and growth, points
inline constexpr int kDisplayMaxPolygons = 20480;  // size of the counts block
// Largest magnitude of a logical coordinate that is handed to the context.
inline constexpr long kLogicalLimit = (1L << 27) - 1;

// The buffer routines both twin sets of the display library use.
// Init: zero the handles and counters, ixka = 4, allocate both blocks
// (capacity 4096 points, counts 20480). The scale factors are left alone.
PLINDO_DISPLAY_API void InitDisplayBuffer(DisplayParameter* p);
// Frees and clears both handles.
PLINDO_DISPLAY_API void FreeDisplayBuffer(DisplayParameter* p);
// Appends (x * scaleX, y * scaleY), growing the block by 4096 points when
// used + 1 reaches the capacity, and adds 1 to iCountOfPoints. A buffer
// whose block is missing or cannot grow stores nothing and counts nothing.
// Returns whether the point was stored.
PLINDO_DISPLAY_API bool AppendDisplayBuffer(float x, float y, DisplayParameter* p);
}  // namespace plindo

class CDC;
namespace plindo {
// The context's visible logical area grown by a margin (at least 4 units,
// 1/32 of width + height): figures are cut to it before they are handed on.
struct ViewBox {
  double l, t, r, b;
};
PLINDO_DISPLAY_API ViewBox VisibleViewBox(CDC* dc);
// Sutherland-Hodgman: the polygon cut to the box in place (the fill inside
// the box is the same); an empty result when nothing of it is inside.
PLINDO_DISPLAY_API void CutPolygonToBox(std::vector<std::array<double, 2>>& poly, const ViewBox& k);
// Liang-Barsky: the part of the segment (x1, y1)-(x2, y2) in the box as the
// parameters t0 <= t1 of its ends; false when none of it is inside.
PLINDO_DISPLAY_API bool ClipSegmentToBox(double x1, double y1, double x2, double y2, const ViewBox& k, double* t0,
                                         double* t1);
// Draws the polyline through (x[i], y[i]) (logical units, doubles; closed:
// back to the first point) with the context's pen, cut to the context's
// visible area grown by a margin, so that far-off points cost nothing and
// never bend what is seen. Non-finite points end a run.
PLINDO_DISPLAY_API void PolylineInView(CDC* dc, const double* x, const double* y, int n, bool closed);
// Fills the polygons (counts[k] points each, logical units, doubles) as one
// figure with the context's pen, brush and fill mode, each cut to the
// context's visible area grown by a margin (the fill inside is the same).
// Polygons with a non-finite point are left out.
PLINDO_DISPLAY_API void PolyPolygonInView(CDC* dc, const double* x, const double* y, const int* counts, int polygons);
}  // namespace plindo

// The clip rectangle, in the context's logical coordinates, as a GDI
// rectangle: right and bottom lie outside it. The default one limits nothing.
class PLINDO_DISPLAY_API CClipRegion {
 public:
  CClipRegion();
  explicit CClipRegion(CRect& client);
  std::int32_t left, top, right, bottom;
};

class PLINDO_DISPLAY_API DisplayRoutine {
 public:
  DisplayRoutine();
  virtual ~DisplayRoutine();

  // Values the owner sets.
  std::int32_t m_xOrigin = 0;      // logical x of font x 0
  std::int32_t m_yOrigin = 0;      // logical y of font y 0
  std::int32_t m_zoomMin = 0;      // lower zoom limit
  std::int32_t m_zoomMax = 0;      // upper zoom limit (-1: not set yet)
  std::int32_t m_zoomScreen = 0;   // the zoom the mapping uses
  std::int32_t m_deviceOffsetX = 0;  // scroll position, logical units
  std::int32_t m_deviceOffsetY = 0;
  std::int32_t m_ownerFlags = 0;   // free for the owner
  // Values the constructor zeroes; m_zoom is the zoom the editor reads.
  std::int32_t m_xOffset;          // font units added to every x
  std::int32_t m_yOffset;          // font units added to every y
  std::int32_t m_zoom;             // thousandths
  std::int32_t m_savedXOrigin;     // SaveParams
  std::int32_t m_savedYOrigin;
  std::int32_t m_savedZoom;
  std::int32_t m_savedXOffset;
  std::int32_t m_savedYOffset;
  CClipRegion m_clip;

  long xPos(float x) const;
  long yPos(float y) const;
  int PosX(long x) const;
  int PosY(long y) const;
  // Length of n device pixels in font units (0 without a context).
  float GetScreenPixelToLog(CDC* dc, int n) const;

  void InitDisplayParameter(DisplayParameter* p);
  void FreeDisplayParameter(DisplayParameter* p);
  void lgelinBuffer(float x, float y, DisplayParameter* p);

  // Nonzero when one of flags[first .. end-1] is 1.
  int HasSelectedPointInContur(int* flags, int first, int end) const;

  // Figures in font units (floats) or in logical units (longs, CRect),
  // drawn with the context's pen, brush and raster operation inside the clip
  // rectangle.
  void DrawClipLine(CDC* dc, float x1, float y1, float x2, float y2);
  void DrawClipLine(CDC* dc, long x1, long y1, long x2, long y2);
  void DrawClipRect(CDC* dc, float x1, float y1, float x2, float y2);
  void DrawClipRect(CDC* dc, long x1, long y1, long x2, long y2);
  void DrawClipRect(CDC* dc, const CRect& r);
  void DrawClipEllipse(CDC* dc, float x1, float y1, float x2, float y2);
  void DrawClipEllipse(CDC* dc, long x1, long y1, long x2, long y2);
  void DrawClipEllipse(CDC* dc, const CRect& r);
  void DrawClipPolyline(CDC* dc, POINT* points, int count);

  // Mark of a BE point centred on (x, y) (font units), 7 device pixels
  // across: kind 13 a square, 14 a circle, 15 a diamond; other kinds none.
  void DrawBEMarks(CDC* dc, float x, float y, short kind);

  void SaveParams();
  void RestoreParams();

  // Font-unit twins of the display library's guide and mark functions:
  // positions and rectangles in font units (a CRect's top is its larger y),
  // mapped and clipped; each restores the context's pen, brush and raster
  // operation.
  void DisplayXMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r);
  void DisplayYMinMax(CDC* dc, ZKCharData* ch, COLORREF color, CRect r);
  void DisplayBaseLine(CDC* dc, COLORREF color, CRect r);
  // One pixel at every multiple of step inside r; none for a step of 0 or
  // below, or for a grid finer than the screen.
  void DisplayGrids(CDC* dc, ZKCharData* ch, COLORREF color, CRect r, int step);
  void VertGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r, int relative, ZKCharData* ch);
  void HorzGuideLines(CDC* dc, HGLOBAL positions, int count, COLORREF color, CRect r);
  // Squares of 25 and 50 screen pixels (times scale) on the base line
  // outside both side-bearing lines.
  void DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color, float scale);
  // The side-bearing lines from range[0] (bottom) to range[1] (top), font
  // units (-32000..32000 without a range), leaning by `angle` degrees.
  void DisplayLRSBLine(CDC* dc, float angle, ZKCharData* ch, COLORREF color, float, long* range);
  // The frame of side *size (15000 without one) times scale, from the left
  // side-bearing line and `depth` below the base line.
  void DisplayFrame(CDC* dc, ZKCharData* ch, COLORREF color, long depth, long* size, float scale);
  // NOT-XOR ellipse (shape 0) or rectangle (shape 1) of half size `half`.
  void ImproverMarks(CDC* dc, float x, float y, int shape, int filled, float half, COLORREF color);
  // NOT-XOR selection squares, 3 device pixels on each side of a point.
  void DrawSelectedChar(CDC* dc, ZKCharData* ch, COLORREF color);
  void DrawSelectedContour(CDC* dc, ZKCharData* ch, int contour, COLORREF color);
  void DrawSelectedPoint(CDC* dc, ZKCharData* ch, int point, COLORREF color);
  // Every point's number (counted from 1) beside it, in the context's font
  // and text colour on a transparent background.
  void DisplayDigitizingNumber(CDC* dc, ZKCharData* ch);

 protected:
  int WorkingZoom() const { return m_zoomScreen > 0 ? m_zoomScreen : 1000; }
  // Clips the segment (logical units) to the clip rectangle grown by one; false when
  // nothing is left.
  bool ClipSegment(double& x1, double& y1, double& x2, double& y2) const;
};
