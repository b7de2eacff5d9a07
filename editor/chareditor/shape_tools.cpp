// Shape tools of the character editor (shape_tools.h).
#include "editor/chareditor/shape_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "outside/molvar/molvar_edit.h"

namespace chared {

// Entries go in threes, an anchor and then two control points: index 0 is the top (0, 1), 3 the
// right (1, 0), 6 the bottom (0, -1) and 9 the left (-1, 0). The X and Y tables belong together
// index by index.
const float CircleUnitTableX[12] = {0, 0.5522f, 1, 1, 1, 0.5522f, 0, -0.5522f, -1, -1, -1, -0.5522f};
const float CircleUnitTableY[12] = {1, 1, 0.5522f, 0, -0.5522f, -1, -1, -1, -0.5522f, 0, 0.5522f, 1};

// One start, then eight groups of two control points and an anchor: 1 + 8 * 3 = 25. The anchors
// fall on the multiples of 3.
const std::int16_t EllipsePointKinds[25] = {12, 14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15,
                                            14, 14, 15, 14, 14, 15, 14, 14, 15, 14, 14, 15};
// Index 11 holds 0.3785, not the 0.3839 of its mirror positions 1, 13 and
// 23: the stored table is what every ellipse has been built with.
const float EllipseUnitTableA[25] = {0,       0.3839f,  0.7173f,  0.8849f,  0.9584f, 1,       1,
                                     1,       0.9584f,  0.8849f,  0.7173f,  0.3785f, 0,       -0.3839f,
                                     -0.7173f, -0.8849f, -0.9584f, -1,      -1,      -1,      -0.9584f,
                                     -0.8849f, -0.7173f, -0.3839f, 0};
// Paired with table A, index 0 is (0, 1), 6 is (1, 0), 12 is (0, -1), 18 is (-1, 0) and 24 is (0,
// 1) again, so the closing point is in the table and needs no copy.
const float EllipseUnitTableB[25] = {1,       1,       0.7836f, 0.4662f,  0.327f,  0.1683f,  0,
                                     -0.1683f, -0.327f, -0.4662f, -0.7836f, -1,     -1,       -1,
                                     -0.7836f, -0.4662f, -0.327f, -0.1683f, 0,      0.1683f,  0.327f,
                                     0.4662f,  0.7836f, 1,       1};

void CreateCircleContour(const float* cx, const float* cy, const float* r, std::int16_t* kinds, float* x,
                         float* y, int* count) {
  for (int i = 0; i < 12; ++i) {
    kinds[i] = 14;
    x[i] = CircleUnitTableX[i] * *r + *cx;
    y[i] = CircleUnitTableY[i] * *r + *cy;
  }
  kinds[0] = 12;
  // The loop marked entries 0 to 11 as control points, so the anchors are set afterwards. Entry 12
  // lies beyond the loop and gets its kind only here.
  kinds[3] = kinds[6] = kinds[9] = kinds[12] = 15;
  // Copying the computed start makes the closing point equal to it bit for bit.
  x[12] = x[0];
  y[12] = y[0];
  *count = 13;
}

void CreateEllipseContour(const float* cx, const float* cy, const float* rx, const float* ry, std::int16_t* kinds,
                          float* x, float* y, int* count) {
  // Table A goes with the longer half-axis in both branches. Equal half-axes count as upright.
  const bool upright = *rx <= *ry;
  for (int i = 0; i < 25; ++i) {
    if (upright) {
      x[i] = EllipseUnitTableB[i] * *rx + *cx;
      y[i] = EllipseUnitTableA[i] * *ry + *cy;
    } else {
      x[i] = EllipseUnitTableA[i] * *rx + *cx;
      y[i] = EllipseUnitTableB[i] * *ry + *cy;
    }
    kinds[i] = EllipsePointKinds[i];
  }
  *count = 25;
}

CPoint CircleCorner(CPoint press, CPoint cursor) {
  // With the press at (10, 10) and the cursor at (30, 15), dx is 20 and dy is 5, so the corner is
  // (30, 30). A cursor level with the press puts the square above it on the screen.
  const int dx = std::abs(cursor.x - press.x), dy = std::abs(cursor.y - press.y);
  if (dy < dx) return CPoint(cursor.x, press.y < cursor.y ? press.y + dx : press.y - dx);
  return CPoint(press.x < cursor.x ? press.x + dy : press.x - dy, cursor.y);
}

namespace {

constexpr double kPi = 3.1415927;  // the value every shape has been built with
// A contour's point count is a 16-bit word of the character header.
constexpr int kMaxCorners = 30000;

double Radians(float degrees) { return degrees * kPi / 180; }

struct Box {
  CPoint leftBottom, rightTop;  // device: the smaller x with the larger y
};
// Makes the direction of the drag irrelevant: (10, 40) to (30, 20) and (30, 20) to (10, 40) both
// give leftBottom (10, 40) and rightTop (30, 20).
Box NormalisedBox(CPoint a, CPoint b) {
  return {CPoint(std::min(a.x, b.x), std::max(a.y, b.y)), CPoint(std::max(a.x, b.x), std::min(a.y, b.y))};
}

struct FontBox {
  float left, top, right, bottom;
};
FontBox FontOf(const Box& box, const DeviceToFontFn& toFont) {
  CPoint a = toFont(box.leftBottom), c = toFont(box.rightTop);
  return {static_cast<float>(a.x), static_cast<float>(c.y), static_cast<float>(c.x), static_cast<float>(a.y)};
}

// Keeps the three vectors the same length. AddShapeContour passes the size of kinds as the count
// for all three.
void Push(ShapeContour& s, std::int16_t kind, float x, float y) {
  s.kinds.push_back(kind);
  s.x.push_back(x);
  s.y.push_back(y);
}
void PushFont(ShapeContour& s, std::int16_t kind, CPoint f) {
  Push(s, kind, static_cast<float>(f.x), static_cast<float>(f.y));
}

}  // namespace

std::vector<CPoint> PolygonDevicePoints(CPoint press, CPoint last, int n) {
  std::vector<CPoint> out;
  // A count of 0 must stop here, as out.front() below would otherwise read an empty vector.
  // Callers take an empty result as no shape.
  if (n < 1 || n > kMaxCorners) return out;
  const float step = 360.0f / static_cast<float>(n);
  const int dx = last.x - press.x, dy = last.y - press.y;
  for (int i = 0; i < n; ++i) {
    // dx and dy keep their signs, so the figure follows the drag. For a press at (100, 100) and a
    // last position of (150, 140), vertex 0 is (100, 140).
    const float a = static_cast<float>(i) * step;
    out.emplace_back(static_cast<int>(std::sin(Radians(a)) * dx + press.x),
                     static_cast<int>(std::cos(Radians(a)) * dy + press.y));
  }
  out.push_back(out.front());
  return out;
}

std::vector<CPoint> StarDevicePoints(CPoint press, CPoint last, int n) {
  std::vector<CPoint> out;
  if (n < 1 || n > kMaxCorners) return out;
  // The absolute values drop the direction of the drag, so the first outer point lies below the
  // press on the screen. Nothing orders the two radii: a drag wider than it is high puts the inner
  // points farther out.
  const int outer = static_cast<std::int16_t>(std::abs(last.y - press.y));
  const int inner = static_cast<std::int16_t>(std::abs(last.x - press.x));
  const float step = 360.0f / static_cast<float>(n);
  // The extra round closes the figure. For n = 5 the step is 72 degrees and 12 points come out;
  // the eleventh, at 360 degrees, returns to the first, and BuildShapeContour leaves out the
  // twelfth.
  for (int k = 1; k <= n + 1; ++k) {
    const float a = static_cast<float>(k - 1) * step, b = a + step / 2;
    out.emplace_back(static_cast<int>(std::sin(Radians(a)) * outer + press.x),
                     static_cast<int>(std::cos(Radians(a)) * outer + press.y));
    out.emplace_back(static_cast<int>(std::sin(Radians(b)) * inner + press.x),
                     static_cast<int>(std::cos(Radians(b)) * inner + press.y));
  }
  return out;
}

ShapeContour BuildShapeContour(ShapeTool tool, CPoint press, CPoint last, const DeviceToFontFn& toFont,
                               int polygonCorners, int starCorners) {
  ShapeContour s;
  // Calling an empty std::function would throw, so a missing converter is caught here and yields
  // the empty contour.
  if (!ShapeAddsContour(press, last) || !toFont) return s;
  const Box box = NormalisedBox(press, last);
  switch (tool) {
    case ShapeTool::kCircle: {
      const FontBox f = FontOf(box, toFont);
      // The radius comes from the height alone: top 300 and bottom 100 give r = 100 and cy = 200.
      // A box that is not square gets a circle of its height about its centre.
      const float r = std::fabs(f.top - f.bottom) * 0.5f;
      const float cx = (f.right - f.left) * 0.5f + f.left, cy = (f.top - f.bottom) * 0.5f + f.bottom;
      s.kinds.resize(13);
      s.x.resize(13);
      s.y.resize(13);
      int count = 0;
      CreateCircleContour(&cx, &cy, &r, s.kinds.data(), s.x.data(), s.y.data(), &count);
      break;
    }
    case ShapeTool::kEllipsis: {
      const FontBox f = FontOf(box, toFont);
      const float rx = std::fabs(f.right - f.left) * 0.5f, ry = std::fabs(f.top - f.bottom) * 0.5f;
      const float cx = (f.right - f.left) * 0.5f + f.left, cy = (f.top - f.bottom) * 0.5f + f.bottom;
      // CreateEllipseContour writes through raw pointers, so the vectors need their full size
      // beforehand.
      s.kinds.resize(25);
      s.x.resize(25);
      s.y.resize(25);
      int count = 0;
      CreateEllipseContour(&cx, &cy, &rx, &ry, s.kinds.data(), s.x.data(), s.y.data(), &count);
      break;
    }
    case ShapeTool::kRectangle: {
      const FontBox f = FontOf(box, toFont);
      Push(s, 12, f.left, f.top);
      Push(s, 13, f.right, f.top);
      Push(s, 13, f.right, f.bottom);
      Push(s, 13, f.left, f.bottom);
      Push(s, 13, f.left, f.top);
      break;
    }
    case ShapeTool::kTriEdge: {
      // The apex is the press; the base runs from the cursor to its mirror
      // image about the vertical through the press.
      PushFont(s, 12, toFont(press));
      PushFont(s, 13, toFont(last));
      // A press at x = 100 and a cursor at x = 130 mirror to 2 * 100 - 130 = 70.
      PushFont(s, 13, toFont(CPoint(2 * press.x - last.x, last.y)));
      PushFont(s, 13, toFont(press));
      break;
    }
    case ShapeTool::kPolyline: {
      const int n = polygonCorners;
      if (n < 1 || n > kMaxCorners) return s;
      // In font units, without truncation: the vertices lie on the ellipse
      // with half-axes |dx| and |dy| about the press.
      const CPoint p = toFont(press), l = toFont(last);
      const float dx = static_cast<float>(l.x - p.x), dy = static_cast<float>(l.y - p.y);
      const float step = 360.0f / static_cast<float>(n);
      for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * step;
        Push(s, i == 0 ? 12 : 13, static_cast<float>(std::sin(Radians(a)) * dx + p.x),
             static_cast<float>(std::cos(Radians(a)) * dy + p.y));
      }
      Push(s, 13, s.x.front(), s.y.front());
      break;
    }
    case ShapeTool::kStar: {
      // Unlike the polyline, the star is built from truncated device points and then converted, so
      // its corners match whole pixels.
      const std::vector<CPoint> dev = StarDevicePoints(press, last, starCorners);
      if (dev.empty()) return s;
      const int n = starCorners;
      for (int i = 0; i < 2 * n + 1; ++i) PushFont(s, i == 0 ? 12 : 13, toFont(dev[static_cast<size_t>(i)]));
      // The point at 360 degrees went through rounding of its own and could land beside the start,
      // so it is overwritten with the start's coordinates.
      s.x[static_cast<size_t>(2 * n)] = s.x.front();
      s.y[static_cast<size_t>(2 * n)] = s.y.front();
      break;
    }
  }
  return s;
}

bool AddShapeContour(ZKCharData* ch, ShapeTool tool, CPoint press, CPoint last, const DeviceToFontFn& toFont,
                     int polygonCorners, int starCorners) {
  if (!ch) return false;
  ShapeContour s = BuildShapeContour(tool, press, last, toFont, polygonCorners, starCorners);
  // This also covers a tool number that no case handles, as the switch then adds nothing.
  if (s.kinds.empty()) return false;
  return Molvar_AddContour(ch, s.kinds.data(), s.x.data(), s.y.data(), static_cast<int>(s.kinds.size())) != 0;
}

}  // namespace chared
