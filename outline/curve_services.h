// Segment geometry of the stem library: biarcs, line and circle
// intersections, crossings of a line with a contour.
//
// A segment k of a contour runs from point k to point k+1. It is modelled as
// a straight chord or as a biarc: two circular arcs, each tangent to the
// outline at its end point, meeting at a junction whose tangent is parallel
// to the chord. Everything is single precision; point arrays are 1-based
// (the pointers given point at point 1); the outline is normally held at
// 15000 units per em, so the fixed tolerances below (0.1, 1.0, a radius of
// 1 unit) are absolute distances at that scale.
//
// Per-point arrays of the contour routines:
//   codes             12 contour start, 13 corner, 14 curve point, 15 tangent
//   x, y              position
//   tx, ty            unit tangent (for a corner: the outgoing direction)
//   corner_tangents   for a corner C ending a curve run, its incoming unit
//                     tangent as x at entry C-2 and y at entry C-1
//   chord_x, chord_y  unit direction of the chord k -> k+1
//   chord_len         its length
// The end tangent of segment k is (tx[k+1], ty[k+1]), except when point k+1
// is a corner (code 13): then (corner_tangents[k-1], corner_tangents[k]).
//
// The routines keep no state between calls and may be re-entered.
#pragma once

#include <cstdint>
#include <vector>

namespace orl::stems {

// Parallel-tangent biarc from P1 (unit tangent T1) to P2 (unit tangent T2).
// Outputs the junction J, the signed radius and centre of each arc (radius
// negative for a clockwise turn; a centre lies at the signed radius along the
// left normal of its end tangent) and flag 0. Flag 1 and the other outputs
// unusable when no biarc exists: the tangents lie on one side of the chord,
// one makes with it an angle of sine below 0.0015 or cosine below 0.1, or a
// radius comes out 0.
void tangent_control_points(float p1x, float p1y, float t1x, float t1y, float p2x, float p2y,
                            float t2x, float t2y, float& jx, float& jy, float& r1,
                            float& c1x, float& c1y, float& r2, float& c2x, float& c2y,
                            int& flag);

// Start direction angle, turning angle (end minus start), arc length, the
// smaller radius and the sense (-1, +1; 0 for a straight segment) of segment
// k. A segment without biarc or with a radius below 1 unit is straight: arc
// length = chord length, turning 0, radius 0, direction of the chord.
void segment_arc_geometry(int k, const std::int16_t* codes, const float* x, const float* y,
                          const float* tx, const float* ty, const float* corner_tangents,
                          const float* chord_x, const float* chord_y, const float* chord_len,
                          float& start_angle, float& turning, float& arc_length,
                          float& smallest_radius, int& sense);

// The point at fraction f of the arc length of segment k (f below 0 counts
// as 0; no upper clamp) of the contour first..last, and its unit tangent,
// given as the y component and then the x component.
void biarc_point(int k, int first, int last, float f, const std::int16_t* codes,
                 const float* x, const float* y, const float* tx, const float* ty,
                 const float* corner_tangents, const float* chord_x, const float* chord_y,
                 const float* chord_len, float& px, float& py, float& tangent_y,
                 float& tangent_x);

// Crossings of the infinite line through A and B with the contour
// first..last: up to `capacity` entries of segment number, x and y (1-based
// output lists). Sets the distance and slope tolerances of convtol (0.1 and
// 1e-5) first. Status 0; 1 for an empty contour range (count 0); 2 when more
// crossings than the capacity were found (the lists hold the first ones, no
// merging of vertex crossings). codes[first] counts as codes[last] when it is
// 12 (a contour start); codes are only read.
void line_contour_crossings(std::int16_t* codes, const float* x, const float* y,
                            const float* tx, const float* ty, const float* corner_tangents,
                            int first, int last, float ax, float ay, float bx, float by,
                            int capacity, int* segments, float* cross_x, float* cross_y,
                            int& count, int& status);

// The shape of one segment as line_contour_crossings meets it, made once
// for the many measuring lines of an outline: a biarc (junction, signed radii
// and centres of tangent_control_points) or a straight chord, and a box that
// holds every crossing line_contour_crossings can accept on the segment
// (bounded false when the shape has no finite box).
struct SegmentShape {
  bool biarc = false;
  bool bounded = false;
  float jx = 0, jy = 0, r1 = 0, c1x = 0, c1y = 0, r2 = 0, c2x = 0, c2y = 0;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// A box and whether it is finite.
struct ShapeBox {
  bool bounded = false;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// The segments first..last-1 of a contour, the union of the boxes of every
// kShapeGroup segments in a row, and of all of them.
constexpr int kShapeGroup = 8;
struct ContourShapes {
  int first = 0, last = 0;
  std::vector<SegmentShape> segments;
  std::vector<ShapeBox> groups;
  bool bounded = false;
  float xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// Shapes of the contour first..last (arrays as for line_contour_crossings;
// codes are only read).
void contour_shapes(const std::int16_t* codes, const float* x, const float* y, const float* tx,
                    const float* ty, const float* corner_tangents, int first, int last,
                    ContourShapes& out);

// line_contour_crossings for a caller that keeps only the crossings inside
// the box xmin..xmax, ymin..ymax: the count inside the box and the status are
// those of line_contour_crossings, but crossings that cannot lie in the box
// may be left out of the lists. Segments the line cannot reach are skipped,
// and so are runs of segments (and whole contours) whose boxes lie more than
// 2 units from the box, unless the contour may hold more crossings than the
// capacity. Without status_wanted a contour far from the box is skipped
// at once with status 0, even where the full routine would have filled its
// lists (status 2).
void line_contour_crossings_near(const ContourShapes& shapes, const float* x, const float* y,
                                 float ax, float ay, float bx, float by, float xmin, float ymin,
                                 float xmax, float ymax, int capacity, int* segments,
                                 float* cross_x, float* cross_y, int& count, int& status,
                                 bool status_wanted = true);

// 0 when S counts as lying on the segment AB (its truncated coordinates equal
// an end point's, or it lies between A and B), 1 otherwise.
int point_on_segment(float ax, float ay, float bx, float by, float sx, float sy);

// Intersection S of the line A1-A2 with the line B1-B2. Status 0: S set;
// -1 / -2: the first / second line has two equal points; 1: parallel (slopes
// closer than the slope tolerance of convtol); 2: coincident steep lines,
// 3: coincident flat lines (offsets within the distance tolerance). S is
// not written for a non-zero status.
void intersect_lines(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                     float b2x, float b2y, float& sx, float& sy, int& status);

// Intersections of the circle (centre C, radius |r|) with the line through A
// and B. Code -1: radius below 1, or A and B less than 1 unit apart in both
// coordinates; 0: the line misses; 2: it touches within about one unit
// (S1 = S2 = the foot of the centre); 1: two points S1, S2. The outputs are
// not written for codes -1 and 0.
void circle_line_intersections(float cx, float cy, float r, float ax, float ay, float bx,
                               float by, float& s1x, float& s1y, float& s2x, float& s2y,
                               int& code);

}  // namespace orl::stems
