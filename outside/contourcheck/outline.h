// The outline of one character as the checks see it, and its exchange with
// the point arrays of a character (codes, x, y and selection flags, all
// contours one after the other, each beginning with a point of code 12).
//
// A contour is a ring of nodes. In a BE outline a node is an anchor and
// carries the section that leaves it: a straight line, or a cubic with its
// two control points (code 14). In a ZK outline a node is a labelled point
// (13 corner, 14 curve, 15 tangent) and the outline is interpolated through
// them. A closed contour's stored closing point (a copy of the first point)
// is not a node: the first node takes the closing point's code, which tells
// what the start really is; writing the outline back gives the first point
// code 12 and appends the closing copy again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "outside/contourcheck/geometry.h"

namespace contourcheck {

enum class Format { BE, ZK };

constexpr int16_t kStart = 12, kCorner = 13, kCurve = 14, kTangent = 15;

// Points closer than this count as one place: the closing test of contours.
constexpr double kSamePlace = 0.01;

struct Node {
  Pt p;
  int16_t kind = kCorner;  // 13, 14 or 15 (the start's real code for node 0)
  bool curve = false;      // BE: the section to the next node is a cubic
  Pt c1, c2;               // BE: its control points
  int32_t sel = 0, sel1 = 0, sel2 = 0;  // selection flags of the three points
};

struct Contour {
  std::vector<Node> nodes;
  bool closed = true;
  int16_t colour = 0;  // colour and raster word of the contour table, kept as read
  int sections() const;  // number of sections (closed: nodes, open: nodes - 1)
  int point_count(Format f) const;  // points it takes in the point arrays
  // Section i as a cubic (a straight section gives the line as a cubic
  // with its controls at the thirds).
  Cubic cubic(int i) const;
  bool is_curve(int i) const { return nodes[i].curve; }
  int next(int i) const { return (i + 1) % static_cast<int>(nodes.size()); }
  int prev(int i) const { return (i + static_cast<int>(nodes.size()) - 1) % static_cast<int>(nodes.size()); }
};

struct Outline {
  Format format = Format::BE;
  std::vector<Contour> contours;

  // 1-based number, in the point arrays as the outline stands, of the point
  // of node `node` of contour `c` (sub 0 the node, 1 and 2 its controls).
  int point_number(int c, int node, int sub = 0) const;
  int point_count() const;
};

// Plain point arrays of one character.
struct PointArrays {
  std::vector<int16_t> kinds;
  std::vector<float> x, y;
  std::vector<int32_t> sel;  // may be empty
  std::vector<int16_t> colours;  // per contour, may be empty
};

// Builds the outline from n points. Contours begin at code 12; points
// before the first code 12 form a contour of their own. Malformed runs are
// read leniently: a control point that does not come in a pair before an
// anchor is read as an anchor.
Outline read_outline(Format f, const int16_t* kinds, const float* x, const float* y, const int32_t* sel, int n,
                     const int16_t* colours = nullptr, int ncolours = 0);
// The same into `o`, whose contours and their node storage are reused (an
// outline read for every character of a font needs no allocation once its
// storage has grown).
void read_outline_into(Outline& o, Format f, const int16_t* kinds, const float* x, const float* y, const int32_t* sel,
                       int n, const int16_t* colours = nullptr, int ncolours = 0);
inline Outline read_outline(Format f, const PointArrays& a) {
  return read_outline(f, a.kinds.data(), a.x.data(), a.y.data(), a.sel.empty() ? nullptr : a.sel.data(),
                      static_cast<int>(a.kinds.size()), a.colours.data(), static_cast<int>(a.colours.size()));
}
PointArrays write_outline(const Outline& o);

// The contour as a closed polygon, cubic sections flattened to within
// `tol` font units. `where`, when given, receives for each polygon vertex
// the section it lies on and its parameter there.
struct FlatRef {
  int section;
  double t;
};
std::vector<Pt> flatten(const Contour& c, double tol, std::vector<FlatRef>* where = nullptr);
// The same into `poly` (and `where`), reusing their room.
void flatten_into(const Contour& c, double tol, std::vector<Pt>& poly, std::vector<FlatRef>* where = nullptr);

// Points flatten(c, tol) gives, without flattening.
std::size_t flat_point_count(const Contour& c, double tol);
// Where signed_area(flatten(c, tol)) lies, without flattening: within
// `error` of `estimate` (the exact area of the contour's sections); 0 and 0
// for an open contour. `points`: flat_point_count(c, tol).
struct AreaBound {
  double estimate, error;
  std::size_t points;
};
AreaBound flat_area_bound(const Contour& c, double tol);

// point_in_polygon(flatten(c, tol), p) for a closed contour, section by
// section, without the ring where it can: a section whose box (its nodes'
// and controls', which hold its part of the ring) lies wholly above, below
// or left of the point's line changes nothing, and one wholly right of the
// point changes the answer where its two nodes lie on different sides of
// the line. Only a section whose box holds the point is tested on the
// ring's sides, edge by edge as point_in_polygon tests them; `ring` gives
// the ring then.
class FlatLocator {
 public:
  FlatLocator(const Contour& c, double tol);
  bool inside(Pt p, const std::function<const std::vector<Pt>&()>& ring) const;

  // The sections, each with its box (widened far beyond the rounding of
  // the ring's points: it holds the ring's sides along the section).
  struct Section {
    Box box;
    Pt from, to;          // its nodes
    std::size_t first;    // ring index of `from`
    int steps;            // sides of the ring along it (1: straight)
  };
  const std::vector<Section>& sections() const { return sections_; }

 private:
  std::vector<Section> sections_;
  std::size_t points_ = 0;
};

Box contour_box(const Contour& c);  // box of the nodes and control points
// contour_box widened by far more than the rounding of a cubic's points:
// it holds the flattened ring, whose own box it stands for in nesting.
Box nesting_box(const Contour& c);
double contour_area(const Contour& c);  // signed area of the flattened ring
// Area the closed contour covers under the non-zero rule (0 for an open
// one): the absolute signed area unless the contour crosses itself, then
// the sum of its lobes. Exact below `limit`; at or above it, some value
// not below the limit (the lobes are looked for only below it).
double covered_area(const Contour& c, double limit);

// Nesting of the closed contours: depth[c] is the number of closed
// contours that enclose contour c (0 for an open one), parent[c] the
// innermost of them or -1, enclosing[c] all of them from the innermost out;
// areas[c] is the signed area of ring c (0 for an open contour).
struct Nesting {
  std::vector<int> depth, parent;
  std::vector<std::vector<int>> enclosing;
  std::vector<double> areas;
};
// rings[c] is contour c flattened (flatten).
Nesting nesting(const Outline& o, const std::vector<std::vector<Pt>>& rings);
Nesting nesting(const Outline& o, const std::vector<const std::vector<Pt>*>& rings);
// The same from the rings' signed areas and point counts given: a ring is
// read only where a contour may lie inside it (a closed contour of at least
// 3 points whose area is larger and whose nesting box meets the other's),
// and its areas stand for signed_area(ring) in every comparison.
Nesting nesting(const Outline& o, const std::vector<const std::vector<Pt>*>& rings,
                const std::vector<double>& signed_areas, const std::vector<std::size_t>& ring_sizes,
                const std::vector<Box>* nesting_boxes = nullptr);  // nesting_box of each contour
// The same with the rings' containment test given: inside_ring(j, p) is
// point_in_polygon(ring j, p).
Nesting nesting(const Outline& o, const std::vector<double>& signed_areas, const std::vector<std::size_t>& ring_sizes,
                const std::vector<Box>* nesting_boxes, const std::function<bool(int, Pt)>& inside_ring);

}  // namespace contourcheck
