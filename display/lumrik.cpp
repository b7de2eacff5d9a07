/*
 * Draws character outlines on a device context, through exported functions in logical coordinates
 * and through Lumrik members that map points with their own xPos and yPos. A contour drawing sets
 * up a DrawState, picks contour ranges under a CharView, flattens them into a DisplayParameter
 * buffer and hands the resulting polygons to Draw. The view is closed before the flattening, which
 * takes the character itself and locks its arrays again. The cell drawings skip the flattening and
 * use the stored points directly as polygon corners. GetSectionIndex and the cell drawings also
 * leave pointers to the current character's arrays in shared variables such as pk and pfx.
 */
#include "display/lumrik.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "display/lumrik_shared.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "memory/haspin/raster_tables.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/app.h"
using namespace orl::lumrik;

namespace {

// The library's module object: an empty message map, alive while the
// library is loaded; never the program's application object.
class CLumrikModule : public CWinApp {
 public:
  CLumrikModule() : CWinApp("Lumrik", orl::gui::kLibraryModule) {}
};
CLumrikModule theLumrikModule;
}  // namespace

// ---- exports: buffer -------------------------------------------------------

extern "C" {

void Lumrik_InitDisplayParameter(DisplayParameter* p) { plindo::InitDisplayBuffer(p); }
void Lumrik_FreeDisplayParameter(DisplayParameter* p) { plindo::FreeDisplayBuffer(p); }

}  // extern "C"

namespace {
void AppendDisplayPoint(float x, float y, DisplayParameter* p) { plindo::AppendDisplayBuffer(x, y, p); }

void FlattenContour(int* first, int* last, int*, int*, short* kinds, float* x, float* y, DisplayParameter* p) {
  Flatten(*first, *last, kinds, x, y, [p](float a, float b) { AppendDisplayPoint(a, b, p); });
}

// A buffer for one drawing call: zeroed, initialised, scales 1.
struct Buffer {
  // The member initialiser of p has zeroed it before this body runs. The scales are set after the
  // initialisation, so that it cannot replace them.
  Buffer() {
    Lumrik_InitDisplayParameter(&p);
    p.scaleX = p.scaleY = 1.0f;
  }
  // Frees the arrays on whichever return the drawing takes.
  ~Buffer() { Lumrik_FreeDisplayParameter(&p); }
  // False when the initialisation left either array null; the drawings then return without output.
  bool ok() const { return p.points != nullptr && p.counts != nullptr; }
  DisplayParameter p{};
};
}  // namespace

extern "C" {

// Flattens the points first to last, both included, and appends the results to p one at a time.
// The two unnamed numbers are ignored; callers in this code pass the same range again.
void Lumrik_CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p) {
  if (ch == nullptr || p == nullptr) return;
  // FlattenContour reads the arrays that AddContour locks.
  AddContour(ch, first, last, p, [p](float x, float y) { AppendDisplayPoint(x, y, p); });
  (void)&FlattenContour;
}

namespace {
void ExportCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color, bool rop) {
  if (dc == nullptr || ch == nullptr) return;
  // Built before the mode is tested, so a mode that draws nothing still passes through its set-up
  // and clean-up. With rop, the R2_NOTXORPEN operation means that drawing the same shape a second
  // time restores the pixels.
  DrawState state(dc, rop ? 1 : 0, color, rop, true, color, rop ? R2_NOTXORPEN : R2_COPYPEN, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> order;
  {
    CharView v(ch);
    order = rop ? v.contours : LevelOrder(v, 1);
  }
  // Too many contours for the buffer means no drawing at all, not a partial one.
  if (order.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  Buffer b;
  if (!b.ok()) return;
  // The last index is inclusive: a contour with first 10 and count 5 covers points 10 to 14.
  for (const ContourRange& c : order)
    Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}
}  // namespace

void Lumrik_DisplayCharacter(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  ExportCharacter(dc, ch, mode, color, false);
}

void Lumrik_DisplayCharacterROP(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  ExportCharacter(dc, ch, mode, color, true);
}

void Lumrik_DisplayContour(CDC* dc, ZKCharData* ch, int contour, int mode, COLORREF brush, COLORREF pen) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, pen, true, true, brush, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  ContourRange c{};
  {
    CharView v(ch);
    const ContourRange* f = v.Find(contour);
    if (f == nullptr || f->count <= 0) return;
    // Copied because f points into the view's contour list, which is gone once the block ends.
    c = *f;
  }
  Buffer b;
  if (!b.ok()) return;
  Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}

void Lumrik_DisplaySelContour(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  // The outline pen is as wide as the pen the caller selected (one pixel when
  // that one is).
  LOGPEN selected{};
  // The caller's pen has to be read before DrawState takes over the context with its own.
  const CPen* current = dc->GetCurrentPen();
  const int width = current != nullptr && current->GetLogPen(&selected) ? selected.lopnWidth.x : 0;
  DrawState state(dc, width, color, true, true, color, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> chosen;
  {
    // Selection is tested while the view is open; what leaves the block is a list of plain ranges
    // that stays usable afterwards.
    CharView v(ch);
    for (const ContourRange& c : v.contours)
      if (c.count > 0 && v.HasSelected(c)) chosen.push_back(c);
  }
  if (chosen.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  Buffer b;
  if (!b.ok()) return;
  for (const ContourRange& c : chosen)
    Lumrik_CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &b.p);
  Draw(dc, ReadBuffer(&b.p, LogicalPoint), mode, false);
}

}  // extern "C"

// ---- class members ---------------------------------------------------------

Lumrik::Lumrik() = default;
Lumrik::~Lumrik() = default;

// Takes the range through pointers and flattens it into p. The return value is 0 whether or not
// the pointers were usable, so it says nothing about success.
int Lumrik::lgbbuc_(long* first, long* last, long*, long*, short* kinds, float* x, float* y, DisplayParameter* p) {
  if (first == nullptr || last == nullptr || kinds == nullptr || x == nullptr || y == nullptr) return 0;
  Flatten(static_cast<int>(*first), static_cast<int>(*last), kinds, x, y,
          [this, p](float a, float b) { lgelinBuffer(a, b, p); });
  return 0;
}

// Same path as the exported function, but the flattened points pass through the member
// lgelinBuffer.
void Lumrik::CreateXYContourCoord(ZKCharData* ch, int first, int last, int, int, DisplayParameter* p) {
  AddContour(ch, first, last, p, [this, p](float x, float y) { lgelinBuffer(x, y, p); });
}

// On entry first and last hold the contour's range; on return they hold the stretch of outline
// around point that depends on it. The result is 2 for some stretches that touch the contour's
// first or last point, where the outline runs on from the other end and one range cannot show it.
// Otherwise the result is 1, also for refused input, which leaves first and last as they were.
int Lumrik::GetSectionIndex(ZKCharData* ch, int* first, int* last, int point) {
  if (ch == nullptr || first == nullptr || last == nullptr) return 1;
  CharView v(ch);
  pk = v.kinds;
  const int F = *first, L = *last, p = point;
  // Everything below relies on F to L lying inside the kinds array with the point between them.
  if (F < 0 || L >= v.points || F > L || p < F || p > L) return 1;
  // Kinds outside the contour read as "none of the tested kinds".
  auto kind = [&](int i) -> int { return (i >= F && i <= L) ? v.kinds[i] : 0; };
  int result = 1;
  int s = p, e = p;
  bool rulesOfKind = true;
  // The first point has no predecessor here, so the stretch runs forward. With F = 0 and a curve
  // at point 1 it is 0 to 3: the start, two control points and the end point. A tangent point
  // before the curve makes it 0 to 4.
  if (p == F) {
    if (kind(F + 1) == kCurve) e = F + 3;
    else if (kind(F + 1) == kTangent && kind(F + 2) == kCurve) e = F + 4;
    else e = F + 1;
    s = F;
    *first = s, *last = e;
  } else if (p == L) {
    // Mirror image of the first point: with L = 9 and a curve at point 8 the stretch is 6 to 9. It
    // returns at once, so the rules by kind below do not apply to the last point.
    if (kind(L - 1) == kCurve) s = L - 3;
    else if (kind(L - 1) == kTangent && kind(L - 2) == kCurve) s = L - 4;
    else s = L - 1;
    *first = s, *last = L;
    return 1;
  }
  if (!rulesOfKind) return result;
  const int k = kind(p);
  // For the first point the range just stored is taken over, and stays unless a rule for its kind
  // replaces it.
  int ns = (p == F) ? *first : p, ne = (p == F) ? *last : p;
  if (k == kCurve) {
    const int km1 = kind(p - 1);
    // A curve point before this one makes it the second control point, so the curve starts two
    // points back. A tangent point before it makes it the first one, and a curve that ends in that
    // tangent point is included too: for p = 7, points 4 and 5 are its control points and the
    // stretch starts at 3.
    if (km1 == kCurve) ns = p - 2;
    else if (km1 == kStart) ns = p - 1, result = 2;
    else if (km1 == kTangent) ns = kind(p - 2) == kCurve ? p - 4 : (kind(p - 2) == kTangent && kind(p - 3) == kCurve ? p - 5 : p - 1);
    else if (km1 == kCorner) ns = p - 1;
    else ns = p;
    const int kp1 = kind(p + 1);
    if (kp1 == kCurve) ne = p + 2;
    else if (p + 1 == L) ne = p + 1, result = 2;
    else if (kp1 == kTangent) {
      // The smooth joint may be a straight piece between two tangent points. For p = 4 with
      // tangents at 5 and 6 and a curve from 7, the stretch ends at 9, the end of that next curve.
      if (kind(p + 2) == kTangent && kind(p + 3) == kCurve) ne = p + 5;
      else if (kind(p + 2) == kTangent) ne = p + 1;
      else if (kind(p + 2) == kCurve) ne = p + 4;
      else ne = p + 2;
    } else if (kp1 == kCorner) ne = p + 1;
    else ne = p;
  } else if (k == kTangent) {
    // A tangent point lies on the outline, so a curve before it reaches back three points, or four
    // when another tangent point stands between.
    ns = kind(p - 1) == kCurve ? p - 3 : (kind(p - 1) == kTangent && kind(p - 2) == kCurve ? p - 4 : p - 1);
    if (kind(p + 1) == kCurve) {
      ne = p + 3;
      // The point before is the contour's first one and a curve lies near the contour's end.
      if (p - 1 == F && kind(L - 2) == kCurve) result = 2;
    } else if (kind(p + 1) == kTangent && kind(p + 2) == kCurve) {
      ne = p + 4;
    } else {
      ne = p + 1;
      if (p + 1 == L && kind(F + 1) == kCurve) result = 2;
    }
  } else if (k == kCorner) {
    ns = kind(p - 1) == kCurve ? p - 3 : (kind(p - 1) == kTangent ? p - 4 : p - 1);
    ne = kind(p + 1) == kCurve ? p + 3 : (kind(p + 1) == kTangent ? p + 4 : p + 1);
  }
  // Keep the range inside the contour.
  *first = std::clamp(ns, F, L);
  *last = std::clamp(ne, F, L);
  return result;
}

namespace {
// Maps character coordinates through the routine's xPos and yPos; the casts cut fractions towards
// zero. It keeps a bare pointer, so it must not outlive the routine; here it is used as a
// temporary within member calls.
struct MemberMap {
  const DisplayRoutine* d;
  POINT operator()(float x, float y) const {
    return POINT{static_cast<int>(d->xPos(x)), static_cast<int>(d->yPos(y))};
  }
};
}  // namespace

void Lumrik::DisplayBECharacter(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 0, color, true, true, color, 0, WINDING);
  std::vector<ContourRange> all;
  std::vector<ContourRange> order;
  {
    CharView v(ch);
    all = v.contours;
    order = LevelOrder(v, 2);
  }
  if (mode == DisplayLayers) {
    // Levels 0 up to the largest, each after the ones below, contours of a
    // level in table order: by the levels present.
    std::vector<ContourRange> layers;
    // Contours with a negative level or no points are left out of the layer drawing.
    for (const ContourRange& c : all)
      if (c.level >= 0 && c.count > 0) layers.push_back(c);
    std::stable_sort(layers.begin(), layers.end(),
                     [](const ContourRange& a, const ContourRange& b) { return a.level < b.level; });
    for (const ContourRange& c : layers) {
        // A contour is filled on its own with its own brush and buffer, so a level 1 contour
        // paints over the level 0 one beneath instead of being joined with it under the winding
        // rule. The polygon limit needs no test here, as one contour goes into the buffer at a
        // time.
        CBrush layer;
        layer.CreateSolidBrush(LayerColor(c.level, c.colorRaster));
        CBrush* old = dc->SelectObject(&layer);
        DisplayParameter p{};
        InitDisplayParameter(&p);
        p.scaleX = p.scaleY = 1.0f;
        CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
        Polygons g = ReadBuffer(&p, MemberMap{this});
        Draw(dc, g, DisplayFill, false);
        FreeDisplayParameter(&p);
        // The layer brush is destroyed at the end of the pass and must not be selected in the
        // context by then.
        dc->SelectObject(old);
      }
    return;
  }
  if (mode != DisplayFill && mode != DisplayOutline) return;
  if (order.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const ContourRange& c : order)
    CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, true);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayCharacterROP(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  // A second call with the same arguments takes the drawing off the screen again, thanks to
  // R2_NOTXORPEN.
  DrawState state(dc, 1, color, true, true, color, R2_NOTXORPEN, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  std::vector<ContourRange> all;
  {
    CharView v(ch);
    all = v.contours;
  }
  if (all.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const ContourRange& c : all)
    if (c.count > 0) CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayBEContour(CDC* dc, ZKCharData* ch, int contour, DisplayMode mode, COLORREF brush, COLORREF pen) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 0, pen, true, true, brush, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  ContourRange c{};
  {
    CharView v(ch);
    const ContourRange* f = v.Find(contour);
    if (f == nullptr || f->count <= 0) return;
    c = *f;
  }
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  CreateXYContourCoord(ch, c.first, c.first + c.count - 1, c.first, c.first + c.count - 1, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DisplayBESelContour(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, int whole) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, color, true, true, color, 0, WINDING);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  struct Piece { int first, last; };
  std::vector<Piece> pieces;
  {
    CharView v(ch);
    for (const ContourRange& c : v.contours) {
      if (c.count <= 0 || !v.HasSelected(c)) continue;
      const int F = c.first, L = c.first + c.count - 1;
      // The whole contour is taken if it is selected as such, if the caller asks for it, or if the
      // mode is fill, which needs a closed shape. In the remaining case, an outline with some
      // points selected, just the sections around those points are drawn.
      if (Molvar_IsContourSelected(ch, c.index) != 0 || mode != DisplayOutline || whole != 0) {
        pieces.push_back({F, L});
        continue;
      }
      SelectedSections(*this, ch, v, F, L, false, [&](int first, int last) { pieces.push_back({first, last}); });
    }
  }
  // The limit applies to pieces, not contours: one contour with three separate selected sections
  // counts as three.
  if (pieces.size() > static_cast<std::size_t>(plindo::kDisplayMaxPolygons)) return;
  DisplayParameter p{};
  InitDisplayParameter(&p);
  p.scaleX = p.scaleY = 1.0f;
  for (const Piece& pc : pieces) CreateXYContourCoord(ch, pc.first, pc.last, pc.first, pc.last, &p);
  Draw(dc, ReadBuffer(&p, MemberMap{this}), mode, false);
  FreeDisplayParameter(&p);
}

void Lumrik::DrawBezierCurve(CDC* dc, float* x, float* y, int count) {
  // The count is tested before the pointers, so a wrong count shows the message even with null
  // arrays.
  if (count != 4) {
    MessageBox("error");
    return;
  }
  if (dc == nullptr || x == nullptr || y == nullptr) return;
  // Marks the four points as a single curve for Flatten: two end points with two control points
  // between.
  const short kinds[4] = {kTangent, kCurve, kCurve, kTangent};
  const float xs[4] = {x[0], x[1], x[2], x[3]}, ys[4] = {y[0], y[1], y[2], y[3]};
  Polygons g;
  Flatten(0, 3, kinds, xs, ys, [&](float a, float b) { g.points.push_back(MemberMap{this}(a, b)); });
  g.counts.push_back(static_cast<int>(g.points.size()));
  // Inverting lets the same call erase the curve again; the previous operation is put back
  // afterwards, as no DrawState does it here.
  const int old = dc->SetROP2(R2_NOTXORPEN);
  Draw(dc, g, DisplayOutline, true);
  dc->SetROP2(old);
}


// ---- cell drawing ----------------------------------------------------------

namespace {

// The character as one point array and one polygon per contour, for the
// cell drawings. `place` gives a point's logical position (or false to keep
// the zero-filled origin).
template <typename Place>
Polygons CellPolygons(const CharView& v, Place place) {
  // Points are stored under their own index, but the polygons are told apart by their counts
  // alone. The two agree when the contours follow each other from point 0 without gaps, such as
  // counts 4 and 5 for points 0 to 3 and 4 to 8. The final resize drops points beyond that total.
  Polygons g;
  g.points.assign(static_cast<std::size_t>(v.points), POINT{0, 0});
  std::size_t at = 0;
  for (const ContourRange& c : v.contours) {
    for (int i = c.first; i < c.first + c.count; ++i) place(c, i, g.points[static_cast<std::size_t>(i)]);
    if (c.count > 0) g.counts.push_back(c.count);
    at += static_cast<std::size_t>(c.count);
  }
  g.points.resize(at);
  return g;
}

float HalfWidth(ZKCharData* ch) {
  // Cuts towards zero: a width of 605 gives 302, not 302.5.
  return std::trunc((float(ch->SignedWord(ZKCharData::kXMax)) - float(ch->SignedWord(ZKCharData::kXMin))) / 2.0f);
}

void PublishCell(ZKCharData* ch, const CharView& v, bool kinds) {
  pfx = v.x;
  pfy = v.y;
  if (kinds) pk = v.kinds;
  pCharHeader = ch->m_header;
}

// The member's cell drawing (the export's is in lumrik_cells.cpp): points
// as stored, each stored as trunc(w/2 - trunc((XMax - XMin)/2) + x).
void OrgBeChar(CDC* dc, ZKCharData* ch, int mode, COLORREF color, long boxWidth) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, 1, color, true, true, color, 0, 0);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  CharView v(ch);
  PublishCell(ch, v, false);
  // With boxWidth 1000, XMin 0 and XMax 605 the shift is 500 - 302 = 198, so a point at x = 0 is
  // placed at 198.
  const float shift = static_cast<float>(boxWidth) / 2.0f - HalfWidth(ch);
  Polygons g = CellPolygons(v, [&](const ContourRange&, int i, POINT& out) { out = LogicalPoint(shift + v.x[i], v.y[i]); });
  Draw(dc, g, mode, false);
}

void OrgBeCharSelected(CDC* dc, ZKCharData* ch, int mode, COLORREF color, int penWidth, bool exported) {
  if (dc == nullptr || ch == nullptr) return;
  DrawState state(dc, penWidth, color, true, true, color, 0, 0);
  if (mode != DisplayFill && mode != DisplayOutline) return;
  CharView v(ch);
  PublishCell(ch, v, exported);
  std::vector<bool> chosen;
  for (const ContourRange& c : v.contours) chosen.push_back(v.HasSelected(c));
  std::size_t k = 0;
  const ContourRange* last = nullptr;
  Polygons g = CellPolygons(v, [&](const ContourRange& c, int i, POINT& out) {
    if (&c != last) {
      if (last != nullptr) ++k;
      last = &c;
    }
    // Contours that are not chosen keep their points at the origin. They stay in the array, so
    // that the polygon counts still match the points.
    if (chosen[k]) out = LogicalPoint(v.x[i], v.y[i]);
  });
  Draw(dc, g, mode, false);
}

}  // namespace

extern "C" {

// Lumrik_DisplayOrgBeChar: lumrik_cells.cpp.

void Lumrik_DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, int mode, COLORREF color) {
  OrgBeCharSelected(dc, ch, mode, color, 0, true);
}

}  // extern "C"

void Lumrik::DisplayOrgBeChar(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color, long boxWidth) {
  OrgBeChar(dc, ch, mode, color, boxWidth);
}

void Lumrik::DisplayOrgBeCharSelectContourOnly(CDC* dc, ZKCharData* ch, DisplayMode mode, COLORREF color) {
  // Unlike the export, this uses a pen of width 1 and leaves pk as it is.
  OrgBeCharSelected(dc, ch, mode, color, 1, false);
}
