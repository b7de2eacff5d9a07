// Plane geometry of the editor's outline functions, on contourcheck's
// points and cubics (outside/contourcheck/geometry.h): parts of sections,
// nearest points, flattening and the offsetting of closed polygons.
// Double precision, font units, y up.
#pragma once

#include <vector>

#include "outside/contourcheck/geometry.h"

namespace outlinegeom {

using contourcheck::Box;
using contourcheck::Cubic;
using contourcheck::Pt;

// The part of q from t0 to t1, parametrised from 0 to 1 (t0 > t1 gives the
// part run backwards). The ends are the exact points of q at t0 and t1.
Cubic sub_cubic(const Cubic& q, double t0, double t1);

// Nearest point of the segment a-b (or the cubic q) to p: its parameter in
// *t and the distance. A point segment gives t = 0.
double nearest_on_segment(Pt a, Pt b, Pt p, double* t);
double nearest_on_cubic(const Cubic& q, Pt p, double* t);

// Flattening of q: points after p0 up to and including p3, with the chord
// within tol of the curve (at most 256 steps); ts receives the parameters.
void flatten_cubic(const Cubic& q, double tol, std::vector<Pt>& out, std::vector<double>* ts = nullptr);

// Whether every coordinate of the points is a finite number.
bool finite(Pt p);

// Offset of a closed polygon (the first vertex not repeated at the end).
// Each edge's line moves by (nx * dx, ny * dy), n its unit normal to the
// left of the direction of travel: for a clockwise ring (y up) that is
// outwards, so positive distances embolden clockwise outer contours and
// thin their counter-clockwise holes. Corners are mitred, and a mitre
// reaching more than `mitre_limit` times the larger distance from its
// corner is bevelled; `bevel` bevels every convex corner. A corner the
// offset closes takes the ends of both edges with the corner between them:
// a loop turning the wrong way wherever the offset outgrows the edges, for
// the caller's union (clockwise fill) to drop. Edges shorter
// than 1e-9 are dropped. The result may cross itself where the offset
// exceeds the local size; the caller resolves that with a union.
// `from`, when given, receives for each result vertex the index of the
// input vertex (after dropping repeats) it stems from.
std::vector<Pt> offset_ring(const std::vector<Pt>& ring, double dx, double dy, bool bevel, double mitre_limit = 4,
                            std::vector<int>* from = nullptr);

// Least-squares cubic through the points pts (at least two) keeping the
// end points and the given unit end tangents (zero: free, taken from the
// chord); the largest distance of a point from the result in *error.
Cubic fit_cubic(const std::vector<Pt>& pts, Pt t0, Pt t1, double* error);

// Curves through a polyline: splits at corners turning by more than
// `corner_degrees` and fits each run between corners with cubics within
// tol (splitting a run at its worst point where one cubic does not fit).
// Returns the sections in order; straight runs of two points come back
// as lines (controls at the thirds, flag in `straight`).
struct FittedSection {
  Cubic q;
  bool straight;
};
std::vector<FittedSection> fit_ring(const std::vector<Pt>& ring, double tol, double corner_degrees = 35);

// A place where two sections cross or touch: the parameters on each
// (0..1; for a segment a-b the fraction from a) and the point, the mean of
// the two sections' points there.
struct Crossing {
  double ta, tb;
  Pt p;
};

// Where the cubics a and b meet, found by subdividing both until the parts
// are flat within 1e-4 units and refining each candidate by Newton's method
// on a(ta) = b(tb) in double precision; the points agree within 1e-9 of
// the sections' size. Ascending ta; places closer than 1e-7 in both
// parameters are one. Sections that run over each other (equal or nearly
// equal curves) give at most `limit` places and *overlap true; tangent
// touches are found where the refinement converges.
std::vector<Crossing> cubic_crossings(const Cubic& a, const Cubic& b, bool* overlap = nullptr, int limit = 64);

// Where the cubic a meets the segment p-q (tb the fraction along p-q):
// the roots of the cubic's signed distance from the segment's line,
// refined by Newton's method. Ascending ta.
std::vector<Crossing> cubic_segment_crossings(const Cubic& a, Pt p, Pt q);

// Where the segments a0-a1 and b0-b1 cross (not when parallel).
bool segment_crossing(Pt a0, Pt a1, Pt b0, Pt b1, Crossing& out);

}  // namespace outlinegeom
