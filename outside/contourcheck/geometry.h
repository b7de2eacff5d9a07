// Plane geometry of the contour checks: points, cubic sections, flattening,
// areas, containment and crossings. Everything works in double precision in
// font units with y pointing up; the callers round back to the characters'
// 32-bit floats only when they write the corrected outline.
#pragma once

#include <cmath>
#include <vector>

namespace contourcheck {

struct Pt {
  double x = 0, y = 0;
};

inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(Pt a, double s) { return {a.x * s, a.y * s}; }
inline double dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
inline double cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
inline double length(Pt a) { return std::hypot(a.x, a.y); }
inline double dist(Pt a, Pt b) { return length(a - b); }
inline Pt lerp(Pt a, Pt b, double t) { return a + (b - a) * t; }
// Unit vector of a, or (0, 0) for a vector shorter than 1e-12.
Pt unit(Pt a);

// Distance of p from the infinite line through a and b (from a when a == b).
double line_distance(Pt p, Pt a, Pt b);
// Parameter of the foot of p on the segment a-b (0 at a, 1 at b).
double line_param(Pt p, Pt a, Pt b);

// A cubic section P0..P3.
struct Cubic {
  Pt p0, p1, p2, p3;
  Pt at(double t) const {
    double s = 1 - t;
    return p0 * (s * s * s) + p1 * (3 * t * s * s) + p2 * (3 * t * t * s) + p3 * (t * t * t);
  }
  Pt derivative(double t) const;
  // de Casteljau split at t into the parts before and after it.
  void split(double t, Cubic& first, Cubic& second) const;
  // Parameters in (0, 1) where dx/dt (axis 0) or dy/dt (axis 1) vanishes,
  // ascending.
  std::vector<double> extreme_params(int axis) const;
  // Parameters in (0, 1) of the inflections, ascending.
  std::vector<double> inflection_params() const;
  double polygon_length() const { return dist(p0, p1) + dist(p1, p2) + dist(p2, p3); }
};

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(Pt p) {
    x0 = std::min(x0, p.x); y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x); y1 = std::max(y1, p.y);
  }
  bool empty() const { return x0 > x1; }
  bool overlaps(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
  double extent() const { return empty() ? 0 : std::max(x1 - x0, y1 - y0); }
};

// Signed area of a closed polygon (positive when it turns counter-clockwise).
double signed_area(const std::vector<Pt>& poly);
// Crossing-number test: true when p lies inside the closed polygon.
bool point_in_polygon(const std::vector<Pt>& poly, Pt p);

// A closed polygon made ready for many crossing-number tests: the polygon's
// y range and that of each run of kRun edges. A horizontal line through the
// point crosses no edge of a run whose vertices all lie above it or all on
// or below it, so such runs are passed over. inside(p) gives exactly what
// point_in_polygon(poly, p) gives. The polygon must outlive the locator.
class PolygonLocator {
 public:
  static constexpr int kRun = 16;
  explicit PolygonLocator(const std::vector<Pt>& poly);
  bool inside(Pt p) const;

 private:
  const std::vector<Pt>* poly_;
  double y0_ = 0, y1_ = 0;
  std::vector<double> run_y0_, run_y1_;
};

// Proper crossing of the segments a-b and c-d: true when they cross at one
// point strictly inside both (touching ends and collinear overlaps do not
// count); s and u are the parameters on the two segments.
bool segments_cross(Pt a, Pt b, Pt c, Pt d, double& s, double& u);

// Where two segments a-b and c-d meet without a proper crossing: the
// points where an end of one lies on the other (ends of both, an end on
// the inside of the other, or the ends of a collinear overlap), as pairs
// of parameters (s on a-b, u on c-d; an end is exactly 0 or 1). At most
// four pairs; returns their number (0 also for a proper crossing).
struct SegmentTouch {
  double s, u;
};
int segments_touch(Pt a, Pt b, Pt c, Pt d, SegmentTouch out[4]);

// Side of the direction r at a point that a path passes, arriving along
// -back (back points from the point to where the path came from) and
// leaving along out: true for the left of the path (y up).
bool left_of_path(Pt back, Pt out, Pt r);
// Whether two directions are the same (parallel, not opposite).
bool same_direction(Pt u, Pt v);

// Area a closed polygon covers under the non-zero winding rule: its
// signed area for a simple polygon, the sum of its lobes' areas for one
// that crosses itself (a bow tie whose lobes cancel in the signed area
// still covers both), 0 for one drawn there and back.
double covered_area(const std::vector<Pt>& poly);

// Angle in degrees between the directions a and b (0 = same direction).
double angle_between(Pt a, Pt b);

}  // namespace contourcheck
