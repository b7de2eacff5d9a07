// Vornic: draws ZK characters (ZKCharData with ZK point kinds) and their
// point marks on device contexts, plus the guide figures the printed page
// uses.
//
// A ZK outline is a polygon through on-curve points: kind 12 starts a
// contour, 13 is a corner, 14 a point on a smooth curve, 15 a tangent point
// (where a straight line meets a curve). It is drawn the way the font
// conversion turns it into Bezier curves (outline/refit_labelling.h,
// fit_zk_character): the curves through the ZK points, as the BE font made
// of it would show them. A contour that cannot be fitted (damaged data, too
// many points in one run) is drawn as its polygon.
//
// Two twin sets, as for the BE drawer: the class Vornic draws in font units
// through the shared view transformation of its virtual base DisplayRoutine;
// the Vornic_ functions draw in the context's own logical units (font units
// truncated toward zero), whose mapping the caller has set.
//
// Characters may come from damaged fonts: only the contours whose points
// lie inside the character's blocks and whose coordinates are finite are
// drawn; nothing outside a block is read.
#pragma once

#include <cstdint>
#include <vector>

#include "fontfiles/zkchardata.h"
#include "outside/plindo/display_routine.h"
#include "platform/gui/gdi.h"

#define VORNIC_API __attribute__((visibility("default")))

namespace vornic {

// One drawn contour: a closed polygon in font units (the fitted curves
// flattened, 32 steps a cubic).
struct Polygon {
  std::vector<float> x, y;
};

// The drawing of a ZK character in font units: the contours in the order
// of the contour table. `fitted` is false when the fit failed and the
// polygons are the ZK polygons themselves.
struct Drawing {
  std::vector<Polygon> contours;
  bool fitted = true;
};

// The ZK character's contours as drawn (font units). Reads the blocks of
// `ch` only; never changes it.
VORNIC_API Drawing FlattenZK(ZKCharData* ch);

}  // namespace vornic

class VORNIC_API Vornic : public virtual DisplayRoutine {
 public:
  Vornic();
  ~Vornic() override;
  Vornic(const Vornic&) = default;
  Vornic& operator=(const Vornic&) = default;

  // Draws the character in the shared mapping: mode 0 filled (non-zero
  // winding) with a brush of `color` and the context's pen, mode 1 its
  // outline with a width-0 pen of `color`; other modes draw nothing. The
  // context's pen, brush and fill mode are restored.
  void DisplayZKCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color);
  // Point marks at the ZK points, 7 screen pixels across (on a printing
  // context `millimetres` across): start points a filled square of `start`
  // with a stroke toward the next point, corners a square of `corner`,
  // curve points a filled circle of `curve`, tangent points a circle of
  // `tangent`. `size` is not read (the marks keep their screen size).
  void ShowZKCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve, COLORREF tangent,
                       int size, float millimetres);

 private:
  // The last drawing, kept while the character's points do not change, so
  // that repaints do not fit again.
  struct Cache {
    std::vector<std::int16_t> kinds;
    std::vector<float> x, y;
    std::vector<std::uint16_t> table;
    vornic::Drawing drawing;
    bool valid = false;
  };
  const vornic::Drawing& DrawingOf(ZKCharData* ch);
  Cache cache_;
};

extern "C" {
// The character in the context's logical units; mode and colours as
// Vornic::DisplayZKCharacter.
VORNIC_API void Vornic_DisplayCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color);
// Side-bearing marks on the base line: outside each side-bearing line
// (m_leftLine, m_rightLine) two squares of 5 and 10 units, `unit`
// millimetres of the device each (a unit of 0 or below counts as 1 mm).
VORNIC_API void Vornic_DisplayLSBRSB(CDC* dc, ZKCharData* ch, COLORREF color, float unit);
// An em frame: `size` × `scale` wide and c × `scale` high (c = `y`, or
// `size` when y is 0 or below), centred on the full frame whose left edge is
// the left side-bearing line and whose bottom lies `x` units below the base
// line. Logical units.
VORNIC_API void Vornic_emSquare(CDC* dc, ZKCharData* ch, COLORREF color, int x, int y, float scale, float size);
// The rectangle of the header's extrema (words 12..15).
VORNIC_API void Vornic_DisplayBoundingBox(CDC* dc, ZKCharData* ch, COLORREF color);
// A line from (x0, y0) to (x1, y1) with a width-0 pen of `color`.
VORNIC_API void Vornic_DisplayBaseLine(CDC* dc, COLORREF color, int x0, int y0, int x1, int y1);
// A registration mark on the page, given in millimetres of the device
// (`pxPerMm` device pixels a millimetre): a circle of radius `radius`
// centred at (x, y) from the device's top left corner, crossed by a
// horizontal and a vertical line `length` long through its centre. Drawn
// with the context's pen, without filling.
VORNIC_API void Vornic_DrawClipMarks(float pxPerMm, CDC* dc, float x, float y, float radius, float length);
// The outline of a rectangle as four lines with the context's pen: from
// (l, b) up to (l, t), across to (r, t), down to (r, b) and back.
VORNIC_API void RectangleLine(CDC* dc, int l, int t, int r, int b);
}
