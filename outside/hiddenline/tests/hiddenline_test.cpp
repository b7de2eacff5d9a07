#include <gtest/gtest.h>

#include <cmath>

#include "outside/contourcheck/outline.h"
#include "outside/hiddenline/hiddenline.h"
#include "outside/outlinegeom/geom.h"

namespace hiddenline {
namespace {

std::vector<Pt> rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}; }

double area(const Ring& r) {
  double s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const Pt& a = r[i].p;
    const Pt& b = r[(i + 1) % r.size()].p;
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

double total(const Result& r) {
  double s = 0;
  for (const Ring& g : r.rings) s += area(g);
  return s;
}

TEST(PolygonBoolean, OperationsOnTwoSquaresKeepExactVerticesAndMarkCuts) {
  // Squares 0..10 and 5.3..15.7 (off the 1/64 grid) overlapping by 4.7 x 4.7.
  Polygon a{rect(0, 0, 10, 10)}, b{rect(5.3, 5.3, 15.7, 15.7)};
  struct Case {
    Op op;
    double area;  // clockwise outer rings give negative signed areas
    int cuts;
  } cases[] = {{Op::Union, -(100 + 108.16 - 22.09), 2},
               {Op::Intersection, -22.09, 2},
               {Op::Difference, -(100 - 22.09), 2},
               {Op::Xor, -(100 + 108.16 - 2 * 22.09), 4}};
  for (const Case& c : cases) {
    Result r = boolean(a, b, c.op);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(total(r), c.area, 0.05) << static_cast<int>(c.op);
    int cuts = 0;
    for (const Ring& g : r.rings)
      for (const Vertex& v : g) {
        if (v.cut) {
          ++cuts;
          continue;
        }
        // An input vertex comes back exactly.
        bool found = false;
        for (const auto& poly : {a[0], b[0]})
          for (const Pt& p : poly) found |= p.x == v.p.x && p.y == v.p.y;
        EXPECT_TRUE(found) << v.p.x << "," << v.p.y;
      }
    EXPECT_EQ(cuts, c.cuts) << static_cast<int>(c.op);
  }
}

TEST(PolygonBoolean, SharedEdgesTouchingCornersAndHoles) {
  // Two squares sharing an edge merge into one ring keeping the collinear
  // vertices of the shared edge's ends.
  Result r = merge({rect(0, 0, 10, 10), rect(10, 0, 20, 10)});
  ASSERT_EQ(r.rings.size(), 1u);
  EXPECT_NEAR(area(r.rings[0]), -200, 1e-9);
  EXPECT_GE(r.rings[0].size(), 6u);
  // Squares touching at one corner stay two rings (strictly simple).
  r = merge({rect(0, 0, 10, 10), rect(10, 10, 20, 20)});
  EXPECT_EQ(r.rings.size(), 2u);
  // A ring inside another turning the same way is swallowed (non-zero);
  // one turning the other way is a hole, counter-clockwise.
  std::vector<Pt> inner = rect(3, 3, 7, 7);
  r = merge({rect(0, 0, 10, 10), inner});
  ASSERT_EQ(r.rings.size(), 1u);
  std::reverse(inner.begin(), inner.end());
  r = merge({rect(0, 0, 10, 10), inner});
  ASSERT_EQ(r.rings.size(), 2u);
  EXPECT_LT(area(r.rings[0]) * area(r.rings[1]), 0);
  EXPECT_NEAR(total(r), -84, 1e-9);
}

TEST(PolygonBoolean, BadCoordinatesFailCleanly) {
  for (double bad : {double(NAN), double(INFINITY), 1e12}) {
    Result r = merge({{{0, 0}, {0, bad}, {5, 5}}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.rings.empty());
  }
  // Degenerate rings (fewer than three distinct vertices) take no part.
  Result r = merge({{{0, 0}, {1, 1}}, {{2, 2}, {2, 2}, {2, 2}}});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.rings.empty());
}

contourcheck::Contour circle(double cx, double cy, double rad) {
  // Four cubics, counter-clockwise from the right.
  const double k = 0.5522847498 * rad;
  contourcheck::Contour c;
  Pt pts[4] = {{cx + rad, cy}, {cx, cy + rad}, {cx - rad, cy}, {cx, cy - rad}};
  Pt tan[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    contourcheck::Node n;
    n.p = pts[i];
    n.kind = contourcheck::kTangent;
    n.curve = true;
    n.c1 = pts[i] + tan[i] * k;
    n.c2 = pts[(i + 1) % 4] - tan[(i + 1) % 4] * k;
    c.nodes.push_back(n);
  }
  return c;
}

TEST(OutlineBoolean, UncutSectionsComeBackWholeAndCutOnesSplitOnTheCurve) {
  contourcheck::Outline a, b, out;
  a.contours.push_back(circle(0, 0, 100));
  b.contours.push_back(circle(300, 0, 100));  // apart: both come back unchanged
  ASSERT_TRUE(boolean(a, b, Op::Union, out));
  ASSERT_EQ(out.contours.size(), 2u);
  for (const auto& c : out.contours) {
    ASSERT_EQ(c.nodes.size(), 4u);
    for (const auto& n : c.nodes) {
      EXPECT_TRUE(n.curve);
      EXPECT_EQ(n.kind, contourcheck::kTangent);
    }
    EXPECT_LT(contourcheck::contour_area(c), 0);  // clockwise
  }
  // Overlapping circles: the union has 2 cuts, every node on one of the circles.
  b.contours[0] = circle(150, 0, 100);
  ASSERT_TRUE(boolean(a, b, Op::Union, out));
  ASSERT_EQ(out.contours.size(), 1u);
  const auto& c = out.contours[0];
  int corners = 0;
  for (int i = 0; i < static_cast<int>(c.nodes.size()); ++i) {
    const auto& n = c.nodes[i];
    double d = std::min(std::fabs(std::hypot(n.p.x, n.p.y) - 100), std::fabs(std::hypot(n.p.x - 150, n.p.y) - 100));
    EXPECT_LT(d, 0.05);
    corners += n.kind == contourcheck::kCorner;
    // Points along every section stay on a circle.
    for (double t : {0.25, 0.5, 0.75}) {
      Pt p = c.cubic(i).at(t);
      double e = std::min(std::fabs(std::hypot(p.x, p.y) - 100), std::fabs(std::hypot(p.x - 150, p.y) - 100));
      EXPECT_LT(e, 0.1);
    }
  }
  EXPECT_EQ(corners, 2);
  // The area of the union of the finely flattened contours.
  Result flat = boolean(Polygon{contourcheck::flatten(a.contours[0], 0.01)},
                        Polygon{contourcheck::flatten(b.contours[0], 0.01)}, Op::Union);
  EXPECT_NEAR(contourcheck::signed_area(contourcheck::flatten(c, 0.01)), total(flat), std::fabs(total(flat)) * 1e-4);
}


// Circles of radius 1000 whose centres are 4 units apart cross at about a
// quarter of a degree: their flattened chords cross far from the curves'
// crossings, and again further on. The cuts are the curves' own crossings:
// each lies on both circles' cubics, and the result is one ring without
// the lenses chords crossing twice leave.
TEST(OutlineBoolean, ShallowCrossingsAreCutWhereTheCurvesCross) {
  for (Op op : {Op::Union, Op::Intersection, Op::Difference, Op::Xor}) {
    contourcheck::Outline a, b, out;
    a.contours.push_back(circle(0, 0, 1000));
    b.contours.push_back(circle(3, 2.5, 1000));
    ASSERT_TRUE(boolean(a, b, op, out));
    const size_t rings = op == Op::Xor ? 2u : 1u;
    EXPECT_EQ(out.contours.size(), rings) << static_cast<int>(op);
    int cuts = 0;
    for (const auto& c : out.contours)
      for (const auto& n : c.nodes) {
        if (n.kind != contourcheck::kCorner) continue;
        ++cuts;
        double ta, tb, da = 1e9, db = 1e9;
        for (int s = 0; s < 4; ++s) {
          da = std::min(da, outlinegeom::nearest_on_cubic(a.contours[0].cubic(s), n.p, &ta));
          db = std::min(db, outlinegeom::nearest_on_cubic(b.contours[0].cubic(s), n.p, &tb));
        }
        EXPECT_LT(da, 1e-6) << static_cast<int>(op);
        EXPECT_LT(db, 1e-6) << static_cast<int>(op);
      }
    EXPECT_EQ(cuts, op == Op::Xor ? 4 : 2) << static_cast<int>(op);
  }
}

}  // namespace
}  // namespace hiddenline
