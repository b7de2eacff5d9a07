// Pelmo: draws SC characters (SCCharData, polygon outlines in whole units of
// their font) on device contexts, placed on a character of another font.
//
// Placement of an SC point p (SC units), with r = document body / SC body
// (an SC body of 0 or less counts as 1000; a document body of 0 or less as
// the SC body) and c the centre of the SC character's box (header extrema)
// times r:
//   u = p * r
//   v = c + R(angle) * (xScale * (u.x - c.x), yScale * (u.y - c.y))
//   drawn at (v.x + xOffset + shift, v.y + yOffset), font units of the document
// R turns counter-clockwise (font y up) by `angle` degrees. Values that are
// not finite count as 0 (offsets, angle, shift) or 1 (scales).
//
// The class Pelmo draws through the shared view transformation of its
// virtual base DisplayRoutine and its clip rectangle; Pelmo_DisplayCharacter
// draws in the context's logical units (truncated toward zero). Both fill
// the contours as one figure (non-zero winding) with a brush of the colour,
// without an outline.
// Only the points and contours that lie inside the record's blocks are read.
#pragma once

#include <vector>

#include "outside/drusk/scchardata.h"
#include "outside/plindo/display_routine.h"
#include "platform/gui/gdi.h"

#define PELMO_API __attribute__((visibility("default")))

namespace pelmo {

struct Placement {
  float xOffset = 0, yOffset = 0;
  float xScale = 1, yScale = 1;
  float scBody = 1000;
  float angle = 0;
  float docBody = 1000;
  float shift = 0;
};

struct Polygon {
  std::vector<double> x, y;
};

// The character's contours placed in document font units.
PELMO_API std::vector<Polygon> PlaceSC(const SCCharData* sc, const Placement& p);

}  // namespace pelmo

class PELMO_API Pelmo : public virtual DisplayRoutine {
 public:
  Pelmo();
  ~Pelmo() override;
  Pelmo(const Pelmo&) = default;
  Pelmo& operator=(const Pelmo&) = default;

  void DisplaySCCharacter(CDC* dc, SCCharData* sc, COLORREF color, float xOffset, float yOffset, float xScale,
                          float yScale, float scBody, float angle, float docBody, float shift);
};

extern "C" {
PELMO_API void Pelmo_DisplayCharacter(CDC* dc, SCCharData* sc, COLORREF color, float xOffset, float yOffset,
                                      float xScale, float yScale, float scBody, float angle, float docBody);
}
