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
}
