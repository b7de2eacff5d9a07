// The point marks: exports and class members (lumrik.h).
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

// ---- point marks: exports --------------------------------------------------

namespace {

// Callers run this before their null checks, so the four shared colours are updated even when
// nothing can be drawn.
void StoreMarkColours(COLORREF start, COLORREF corner, COLORREF curve, COLORREF tangent) {
  colStartColor = start;
  colCornerColor = corner;
  colCurveColor = curve;
  colTangentColor = tangent;
}

// Device pixels per millimetre of a printing context (HORZRES / HORZSIZE).
float PixelsPerMillimetre(CDC* dc) {
  const int size = dc->GetDeviceCaps(HORZSIZE);
  // A context that reports no width in millimetres counts as one pixel per millimetre, which
  // avoids a division by zero.
  return size > 0 ? static_cast<float>(dc->GetDeviceCaps(HORZRES)) / static_cast<float>(size) : 1.0f;
}

// Saves pen, brush, raster operation and background mode; restores them.
class SavedDc {
 public:
  explicit SavedDc(CDC* dc) : dc_(dc), level_(dc->SaveDC()) {}
  // Restoring to the stored level also drops any later saves that were left open on the context.
  ~SavedDc() { dc_->RestoreDC(level_); }

 private:
  CDC* dc_;
  int level_;
};

// A figure is drawn only when its box meets the visible area.
bool Visible(CDC* dc, long l, long t, long r, long b) {
  const Box k = VisibleBox(dc);
  // The corners are sorted here, so callers may pass them in either order; Lumrik_ImproverMarks
  // gives the larger y as the top. A box that just touches the visible edge still counts as
  // visible.
  return std::max(l, r) >= k.l && std::min(l, r) <= k.r && std::max(t, b) >= k.t && std::min(t, b) <= k.b;
}

void Rect(CDC* dc, long l, long t, long r, long b) {
  if (Visible(dc, l, t, r, b)) dc->Rectangle(int(l), int(t), int(r), int(b));
}

void Oval(CDC* dc, long l, long t, long r, long b) {
  if (Visible(dc, l, t, r, b)) dc->Ellipse(int(l), int(t), int(r), int(b));
}

// The direction of a start mark: towards the next point, or the one after
// when the next lies on the start; false when the contour gives none.
bool StartDirection(const CharView& v, int i, int last, float length, float& dx, float& dy) {
  // last is the end of the contour, not of the arrays, so a start mark never takes its direction
  // from the next contour.
  if (i + 1 > last) return false;
  double ddx = double(v.x[i + 1]) - v.x[i], ddy = double(v.y[i + 1]) - v.y[i];
  if (ddx == 0 && ddy == 0) {
    if (i + 2 > last) return false;
    ddx = double(v.x[i + 2]) - v.x[i];
    ddy = double(v.y[i + 2]) - v.y[i];
  }
  const double d = std::hypot(ddx, ddy);
  // Reached with d = 0 when the point after next also lies on the start. Writing the test as !(d >
  // 0) rejects NaN as well.
  if (!(d > 0) || !std::isfinite(d)) return false;
  // The vector is scaled to the wanted length: a step of (30, 40) has d = 50, so length 10 gives
  // (6, 8).
  dx = static_cast<float>(ddx / d * length);
  dy = static_cast<float>(ddy / d * length);
  return true;
}

// The anchor a control point's line goes to: the next point for the second
// control point of a section, else the previous; -1 when outside the contour.
int ControlAnchor(const CharView& v, int i, int first, int last) {
  // With corner 4, control points 5 and 6 and corner 7, point 5 goes to 4, while point 6 sees a
  // curve point before it and goes to 7. A control point that opens the contour has no anchor.
  if (i - 1 >= first && v.kinds[i - 1] == kCurve) return i + 1 <= last ? i + 1 : -1;
  return i - 1 >= first ? i - 1 : -1;
}

void ExportContourMarks(CDC* dc, ZKCharData* ch, const CharView& v, const ContourRange& c, COLORREF colors[4],
                        float mm) {
  const Extents e = ExtentsOf(dc);
  // e.w / e.v is logical units per device pixel. With extents 1000 and 500, s = 1000 * 2.5 / 500 +
  // 0.5 = 5.5 and t = 6.5; both are half sizes, measured from the point outwards.
  float s = e.w * 2.5f / e.v + 0.5f;
  float t = e.w * 3.0f / e.v + 0.5f;
  if (s == 0.0f) s = 1.0f;
  if (dc->IsPrinting()) {
    // On paper mm is the full width of a mark, hence the factor 0.5. At 10 pixels per millimetre,
    // equal extents and mm = 2, s is 10, a mark 20 units wide.
    s = e.w * PixelsPerMillimetre(dc) * 0.5f / e.v * mm;
    t = s + 0.5f;
  }
  CPen pens[4], red;
  CBrush brushes[4];
  for (int k = 0; k < 4; ++k) {
    pens[k].CreatePen(PS_SOLID, 0, colors[k]);
    brushes[k].CreateSolidBrush(colors[k]);
  }
  red.CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  // SelectObject returns the brush it replaces, so selecting one and putting it straight back is a
  // way to learn the context's own brush, which the tangent marks need.
  CBrush* const own = dc->SelectObject(&brushes[0]);
  dc->SelectObject(own);
  (void)ch;
  const int F = c.first, L = c.first + c.count - 1;
  for (int i = F; i <= L; ++i) {
    const float x = v.x[i], y = v.y[i];
    // TruncLogical cuts towards zero, limits far-off values and turns NaN into 0, so broken
    // coordinates still give usable integers. For x = 10.2 and s = 5.5 the sides are 4 and 15.
    const long sl = TruncLogical(x - s), st = TruncLogical(y - s), sr = TruncLogical(x + s), sb = TruncLogical(y + s);
    switch (v.kinds[i]) {
      case kStart: {
        dc->SelectObject(&pens[0]);
        dc->SelectObject(&brushes[0]);
        float dx = 0, dy = 0;
        // This break leaves the switch, so a start without a direction gets no mark and the loop
        // goes on with the next point.
        if (!StartDirection(v, i, L, 3.0f * s, dx, dy)) break;
        const double px = double(TruncLogical(x)), py = double(TruncLogical(y));
        // The mark is a hook: a stem leaves the point at a slant, then a second stroke of (dx, dy)
        // runs parallel to the contour's direction. From (0, 0) with dx = 10 and dy = 0 the stem
        // ends at (10, -20) and the stroke at (20, -20).
        const double ax = double(TruncLogical(x + 2 * dy + dx)), ay = double(TruncLogical(y - 2 * dx + dy));
        const double bx = double(TruncLogical(x + 2 * dy + 2 * dx)), by = double(TruncLogical(y - 2 * dx + 2 * dy));
        CutLine(dc, px, py, ax, ay);
        CutLine(dc, ax, ay, bx, by);
        break;
      }
      case kCorner:
        dc->SelectObject(&pens[1]);
        dc->SelectObject(&brushes[1]);
        Rect(dc, sl, st, sr, sb);
        break;
      case kCurve: {
        dc->SelectObject(&pens[2]);
        dc->SelectObject(&brushes[2]);
        Oval(dc, sl, st, sr, sb);
        const int a = ControlAnchor(v, i, F, L);
        if (a >= 0) {
          // The red pen may stay selected afterwards, because each case that draws selects its own
          // pen first.
          dc->SelectObject(&red);
          CutLine(dc, double(TruncLogical(x)), double(TruncLogical(y)), double(TruncLogical(v.x[a])),
                  double(TruncLogical(v.y[a])));
        }
        break;
      }
      case kTangent:
        dc->SelectObject(&pens[3]);
        // Tangent circles are filled with whatever brush the caller had selected, not with the
        // tangent colour.
        dc->SelectObject(own);
        Oval(dc, TruncLogical(x - t), TruncLogical(y - t), TruncLogical(x + t), TruncLogical(y + t));
        break;
      default:
        break;
    }
  }
}

// The half side of a selection square: 3 device pixels in logical units.
long SquareHalf(CDC* dc, float pixels = 3.0f) {
  const Extents e = ExtentsOf(dc);
  // Adding 0.5 before the cast rounds to the nearest unit: extents 1000 and 400 give 7.5 + 0.5 =
  // 8. When one logical unit spans many pixels the result can be 0.
  return static_cast<long>(e.w * pixels / e.v + 0.5f);
}

// Squares in a colour for one drawing, restored on exit. Selection marks
// (NOT-XOR) are 9 pixels wide and ringed 2 pixels out by an inverting frame,
// so that a selected point shows in any colour on any background; drawn
// twice they are gone.
class Squares {
 public:
  Squares(CDC* dc, COLORREF color, bool notXor)
      : dc_(dc), saved_(dc), h_(SquareHalf(dc, notXor ? 4.0f : 3.0f)), ring_(notXor ? SquareHalf(dc, 6.0f) : 0) {
    pen_.CreatePen(PS_SOLID, 1, color);
    // Under NOT-XOR a black pen inverts what lies below it, for example 0x40 becomes 0xBF. The
    // ring therefore shows even where the mark's own colour leaves the background unchanged, as
    // white does.
    ringPen_.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    brush_.CreateSolidBrush(color);
    dc->SelectObject(&pen_);
    dc->SelectObject(&brush_);
    if (notXor) dc->SetROP2(R2_NOTXORPEN);
  }
  void Mark(float x, float y) {
    const long X = TruncLogical(x), Y = TruncLogical(y);
    Rect(dc_, X - h_, Y - h_, X + h_, Y + h_);
    // Plain squares have ring_ = 0 and skip this. So do selection marks whose two sizes round to
    // the same value, where the ring would fall on the square's own outline.
    if (ring_ > h_) {
      const int saved = dc_->SaveDC();
      dc_->SelectObject(&ringPen_);
      // The empty brush keeps the ring from inverting its whole inside, square included. The
      // raster operation set in the constructor still applies within this nested save.
      dc_->SelectStockObject(NULL_BRUSH);
      Rect(dc_, X - ring_, Y - ring_, X + ring_, Y + ring_);
      dc_->RestoreDC(saved);
    }
  }

 private:
  CDC* dc_;
  SavedDc saved_;
  long h_, ring_;
  CPen pen_, ringPen_;
  CBrush brush_;
};

}  // namespace

extern "C" {

void Lumrik_ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner,
                               COLORREF curve, COLORREF tangent, int, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  GetTempForZK temp(ch);
  CharView v(ch);
  // Publish copies the view's pointers into Haspin's shared values, so it has to follow the
  // locking done by v.
  Publish(ch, v);
  const ContourRange* c = v.Find(contour);
  // Find yields null for a negative number, for one past the table, and for a contour whose points
  // do not fit into the arrays.
  if (c == nullptr || c->count <= 0) return;
  SavedDc saved(dc);
  COLORREF colors[4] = {start, corner, curve, tangent};
  ExportContourMarks(dc, ch, v, *c, colors, mm);
}

void Lumrik_ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                            COLORREF tangent, int size, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    // CharView stops at the first contour that does not fit, so the stored ones are numbered 0 to
    // size - 1 without gaps and the loop can use k directly. This view ends before the loop, as
    // each call there opens its own.
    contours = static_cast<int>(v.contours.size());
  }
  for (int k = 0; k < contours; ++k) Lumrik_ShowBeContourMarks(dc, ch, k, start, corner, curve, tangent, size, mm);
}

void Lumrik_ImproverMarks(CDC* dc, float x, float y, int shape, int filled, int half, COLORREF color) {
  if (dc == nullptr) return;
  SavedDc saved(dc);
  CPen pen;
  pen.CreatePen(PS_SOLID, 0, color);
  dc->SelectObject(&pen);
  dc->SetBkMode(TRANSPARENT);
  // Drawing the same mark a second time with the same arguments removes it, so callers can erase
  // without repainting. half is in logical units here, not pixels.
  dc->SetROP2(R2_NOTXORPEN);
  CBrush brush;
  // When filled is 0 the context's current brush stays selected and decides how the inside looks.
  if (filled != 0) {
    brush.CreateSolidBrush(color);
    dc->SelectObject(&brush);
  }
  const float h = static_cast<float>(half);
  const long l = TruncLogical(x - h), t = TruncLogical(y + h), r = TruncLogical(x + h), b = TruncLogical(y - h);
  // Shapes other than 0 and 1 draw nothing.
  if (shape == 0) Oval(dc, l, t, r, b);
  else if (shape == 1) Rect(dc, l, t, r, b);
}

void Lumrik_DrawSelectedPoint(CDC* dc, ZKCharData* ch, int point, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  // The point is marked whether or not its selection flag is set; just the index is checked.
  if (point < 0 || point >= v.points) return;
  Squares sq(dc, color, true);
  sq.Mark(v.x[point], v.y[point]);
}

void Lumrik_DrawSelectedContour(CDC* dc, ZKCharData* ch, int contour, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  const ContourRange* c = v.Find(contour);
  if (c == nullptr || c->count <= 0) return;
  // These squares cancel when drawn twice in one place, so marking a closing copy that lies on the
  // start would wipe out the start's mark.
  Squares sq(dc, color, true);
  // The contour's last point (its closing copy) is never marked.
  for (int i = c->first; i < c->first + c->count - 1; ++i)
    if (i < v.selectCount && v.select[i] != 0) sq.Mark(v.x[i], v.y[i]);
}

void Lumrik_DrawSelectedChar(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    contours = static_cast<int>(v.contours.size());
  }
  for (int k = 0; k < contours; ++k) Lumrik_DrawSelectedContour(dc, ch, k, color);
}

void Lumrik_DrawPointsSelected(CDC* dc, ZKCharData* ch, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  CharView v(ch);
  Squares sq(dc, color, true);
  // This walks the selection flags across contour borders, and any value other than 0 counts as
  // selected.
  for (int i = 0; i < v.selectCount; ++i)
    if (v.select[i] != 0) sq.Mark(v.x[i], v.y[i]);
}

void Lumrik_DrawSelectedPoints(CDC* dc, ZKCharData* ch, int from, int to, COLORREF color) {
  if (dc == nullptr || ch == nullptr) return;
  int contour = -1;
  // The contour is looked up from the point from alone; to is not checked against it.
  if (Molvar_FindContour(ch, from, &contour) == 0) return;
  const int S = Molvar_FindStartPoint(ch, contour), E = Molvar_FindEndPoint(ch, contour);
  CharView v(ch);
  if (S < 0 || E < S || E >= v.points) return;
  const int lo = std::min(from, to), hi = std::max(from, to);
  Squares sq(dc, color, true);
  auto mark = [&](int a, int b) {
    // Both ends are held inside the point arrays, so an out-of-range from or to shortens the run
    // instead of reading past them.
    for (int i = std::max(a, 0); i <= b && i < v.points; ++i) sq.Mark(v.x[i], v.y[i]);
  };
  if (to > from) {
    mark(lo, hi);
  } else {
    // A to that is not beyond from means the range runs over the contour's end. With points 0 to
    // 9, from = 7 and to = 2, this marks 0 to 2, then 7 to 9.
    mark(S, lo);
    mark(hi, E);
    // If the last point lies on the first, its mark has just cancelled the one there; a third
    // drawing brings it back.
    mark(S, S);
  }
}

void Lumrik_DisplayOverlapPoints(CDC* dc, ZKCharData*, HGLOBAL hx, HGLOBAL hy, int count, COLORREF color) {
  if (dc == nullptr || hx == nullptr || hy == nullptr || count <= 0) return;
  HandleClass lx(hx, 1), ly(hy, 1);
  auto* x = static_cast<float*>(lx.Lock());
  auto* y = static_cast<float*>(ly.Lock());
  if (x == nullptr || y == nullptr) return;
  // The count is limited by what both blocks hold at four bytes a float: a count of 10 with a
  // 32-byte x block gives at most 8 points. The earlier test for count <= 0 matters, since a
  // negative count would turn huge in this cast.
  const std::size_t n = std::min({static_cast<std::size_t>(count), GlobalSize(hx) / 4, GlobalSize(hy) / 4});
  // Passing false gives plain squares without a ring, which overwrite the background and do not
  // vanish when drawn again.
  Squares sq(dc, color, false);
  for (std::size_t i = 0; i < n; ++i) sq.Mark(x[i], y[i]);
}

}  // extern "C"


// ---- point marks: class members --------------------------------------------

void Lumrik::DrawMarksOnDevice(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                               COLORREF tangent, int first, int last, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  SavedDc saved(dc);
  const COLORREF colors[4] = {start, corner, curve, tangent};
  CPen pens[4], control;
  CBrush brushes[4];
  for (int k = 0; k < 4; ++k) {
    pens[k].CreatePen(PS_SOLID, 0, colors[k]);
    brushes[k].CreateSolidBrush(colors[k]);
  }
  // Lines to control points take the start colour here, whereas ExportContourMarks draws them in
  // red.
  control.CreatePen(PS_SOLID, 0, start);
  CBrush* const own = dc->SelectObject(&brushes[0]);
  dc->SelectObject(own);
  float s = GetScreenPixelToLog(dc, 2);
  if (s == 0.0f) s = 1.0f;
  const bool printing = dc->IsPrinting();
  if (printing) {
    // The millimetre size in logical units, then in font units.
    const Extents e = ExtentsOf(dc);
    const float logical = std::trunc(mm * PixelsPerMillimetre(dc) * e.w / e.v + 0.5f);
    // Points are passed on in font units, so the size must be too. With 12 logical units and a
    // working zoom of 500, s = 12 * 1000 / 500 = 24.
    s = logical * 1000.0f / static_cast<float>(WorkingZoom());
  }
  CharView v(ch);
  pk = v.kinds;
  pfx = v.x;
  pfy = v.y;
  if (last <= 0) return;
  // Only the points of one contour: its neighbours are read inside it.
  for (int i = std::max(first, 0); i <= last && i < v.points; ++i) {
    const ContourRange* c = nullptr;
    for (const ContourRange& r : v.contours)
      if (i >= r.first && i < r.first + r.count) c = &r;
    // Points that belong to no consistent contour are skipped, as there are no limits within which
    // their neighbours could be read.
    if (c == nullptr) continue;
    const int F = c->first, L = c->first + c->count - 1;
    const float x = v.x[i], y = v.y[i];
    // On screen DrawBEMarks is given just the position and kind; s sets the size of these marks
    // only when printing. Start hooks use s in both cases.
    auto mark = [&](short kind) {
      if (!printing) {
        DrawBEMarks(dc, x, y, kind);
        return;
      }
      if (kind == kCorner) DrawClipRect(dc, x - s, y - s, x + s, y + s);
      else DrawClipEllipse(dc, x - s, y - s, x + s, y + s);
    };
    switch (v.kinds[i]) {
      case kStart: {
        dc->SelectObject(&pens[0]);
        dc->SelectObject(&brushes[0]);
        float dx = 0, dy = 0;
        if (!StartDirection(v, i, L, 3.0f * s, dx, dy)) break;
        // The same hook as in ExportContourMarks, but the coordinates stay floats and are not
        // truncated first.
        const float ax = x + dx + 2 * dy, ay = y + dy - 2 * dx;
        DrawClipLine(dc, x, y, ax, ay);
        DrawClipLine(dc, ax, ay, x + 2 * dx + 2 * dy, y + 2 * dy - 2 * dx);
        break;
      }
      case kCorner:
        dc->SelectObject(&pens[1]);
        dc->SelectObject(&brushes[1]);
        mark(kCorner);
        break;
      case kCurve: {
        const int a = ControlAnchor(v, i, F, L);
        if (a >= 0) {
          // The line goes before the mark, so the mark is painted over the line's end.
          dc->SelectObject(&control);
          DrawClipLine(dc, x, y, v.x[a], v.y[a]);
        }
        dc->SelectObject(&pens[2]);
        dc->SelectObject(&brushes[2]);
        mark(kCurve);
        break;
      }
      case kTangent:
        dc->SelectObject(&pens[3]);
        dc->SelectObject(own);  // the context's own brush
        mark(kTangent);
        break;
      default:
        break;
    }
  }
}

void Lumrik::ShowBeContourMarks(CDC* dc, ZKCharData* ch, int contour, COLORREF start, COLORREF corner,
                                COLORREF curve, COLORREF tangent, int, float mm, int whole) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  GetTempForZK temp(ch);
  struct Range {
    int first, last;
  };
  // The ranges are collected first and drawn after the view's block has ended, because
  // DrawMarksOnDevice opens a view of its own.
  std::vector<Range> ranges;
  {
    CharView v(ch);
    Publish(ch, v);
    const ContourRange* c = v.Find(contour);
    if (c == nullptr || c->count <= 0) return;
    const int F = c->first, L = c->first + c->count - 1;
    const bool some = v.select != nullptr && L <= v.selectCount && HasSelectedPointInContur(v.select, F, L) != 0;
    // All points are marked when the caller asks for it, when nothing is selected, or when the
    // contour is selected as a whole. Just a partial selection narrows the marks to its sections.
    if (whole != 0 || !some || Molvar_IsContourSelected(ch, contour) != 0) {
      ranges.push_back({F, L});
    } else {
      // A selection at the contour's seam can add a second range: with F = 0, L = 12 and point 1
      // selected in a joined section, points 9 to 12 are added too.
      SelectedSections(*this, ch, v, F, L, true, [&](int first, int last) { ranges.push_back({first, last}); });
    }
  }
  for (const Range& r : ranges) {
    // DrawMarksOnDevice draws nothing for a range ending at index 0.
    DrawMarksOnDevice(dc, ch, start, corner, curve, tangent, r.first, r.last, mm);
  }
}

void Lumrik::ShowBeCharMarks(CDC* dc, ZKCharData* ch, COLORREF start, COLORREF corner, COLORREF curve,
                             COLORREF tangent, int size, float mm) {
  StoreMarkColours(start, corner, curve, tangent);
  if (dc == nullptr || ch == nullptr) return;
  int contours = 0;
  {
    CharView v(ch);
    contours = static_cast<int>(v.contours.size());
  }
  // The final 1 asks for whole contours, so a partial selection does not limit the marks here.
  for (int k = 0; k < contours; ++k) ShowBeContourMarks(dc, ch, k, start, corner, curve, tangent, size, mm, 1);
}

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0), kSelGrey = RGB(192, 192, 192), kDigPoint = RGB(0, 255, 192);
}  // namespace

// One single mark: pen, brush (null: the context's) and raster operation
// (0: the context's) for its figure, all restored afterwards.
template <typename Figure>
static void SingleMark(CDC* dc, const COLORREF* pen, const COLORREF* brush, int rop, Figure figure) {
  // The test stands before the figure is called, so the marks below can use dc inside their
  // lambdas without checking it.
  if (dc == nullptr) return;
  SavedDc saved(dc);
  CPen p;
  CBrush b;
  if (pen != nullptr) {
    p.CreatePen(PS_SOLID, 0, *pen);
    dc->SelectObject(&p);
  }
  if (brush != nullptr) {
    b.CreateSolidBrush(*brush);
    dc->SelectObject(&b);
  }
  if (rop != 0) dc->SetROP2(rop);
  figure();
}

// A circle of 4 screen pixels' radius with a diagonal cross. It is drawn with the context's own
// raster operation, so a second call need not erase it.
void Lumrik::DrawBEStartDigitizerMark(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, 0, [&] {
    const float r = GetScreenPixelToLog(dc, 4);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
    DrawClipLine(dc, x - r, y - r, x + r, y + r);
    DrawClipLine(dc, x - r, y + r, x + r, y - r);
  });
}

void Lumrik::DrawCurSelPoint(CDC* dc, float x, float y) {
  // Grey under NOT-XOR shows as 192 on white and as 63 on black, and a second call at the same
  // place restores the background.
  SingleMark(dc, &kSelGrey, &kSelGrey, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 6);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawCurrentDigPoint(CDC* dc, float x, float y) {
  // No brush is given, so the context's own one fills the circle, and NOT-XOR applies to that fill
  // as well as to the outline.
  SingleMark(dc, &kDigPoint, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 5);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBECorner(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 2);
    DrawClipRect(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBETangent(CDC* dc, float x, float y) {
  SingleMark(dc, &kRed, nullptr, R2_NOTXORPEN, [&] {
    const float r = GetScreenPixelToLog(dc, 4);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}

void Lumrik::DrawBECurve(CDC* dc, float x, float y) {
  // Nothing is selected here: colour, fill and raster operation are all the caller's, unlike the
  // corner and tangent marks, which set a red pen and NOT-XOR.
  SingleMark(dc, nullptr, nullptr, 0, [&] {
    const float r = GetScreenPixelToLog(dc, 2);
    DrawClipEllipse(dc, x - r, y - r, x + r, y + r);
  });
}
