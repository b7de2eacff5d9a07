// Booleans of closed polygons and of outlines.
//
// Polygons: each operand is a set of closed rings (the first vertex not
// repeated) filled by the non-zero rule. The result is strictly simple
// (no ring touches itself or another except at shared vertices) and
// oriented with outer rings clockwise and holes counter-clockwise (y up).
// The arithmetic runs on a grid of 1/64 unit: every vertex of the result
// that stands on an input vertex comes back with that vertex's exact
// coordinates; vertices made where edges cross are marked `cut` and lie on
// the grid. Collinear vertices are kept. Non-finite or absurd coordinates
// (beyond 1e9 units) leave the operation empty with `ok` false.
//
// Outlines: the closed contours of each operand are flattened, combined as
// polygons and rebuilt. Every place where two sections cross (found on the
// curves themselves, outlinegeom's crossings) is a vertex of both
// flattenings, at one shared point, so the polygons cross exactly where the
// curves do. A section the result runs along whole comes back
// unchanged (its exact anchors and controls), one the result cuts comes
// back as the part of its curve between the cuts (at a crossing of two
// sections, the curves' crossing), and the cuts become corner anchors.
// Open contours and contours of fewer than two nodes take no part and are
// dropped. Result rings thinner than kSliver (area over
// perimeter, half the width of a needle) are dropped: they are the needles
// left where nearly equal edges of the operands run side by side.
#pragma once

#include <vector>

#include "outside/contourcheck/outline.h"

namespace hiddenline {

using contourcheck::Pt;

struct Vertex {
  Pt p;
  bool cut = false;
};
using Ring = std::vector<Vertex>;
using Polygon = std::vector<std::vector<Pt>>;

enum class Op { Union, Intersection, Difference /* a minus b */, Xor };

struct Result {
  std::vector<Ring> rings;
  bool ok = true;
};

// The fill rule: non-zero, or only where the winding number is negative
// (the clockwise side: loops that an offset turned inside out drop out),
// or only where it is positive.
enum class Fill { NonZero, Clockwise, CounterClockwise };

Result boolean(const Polygon& a, const Polygon& b, Op op, Fill fill = Fill::NonZero);
// Union of one operand with itself: removes its overlaps.
inline Result merge(const Polygon& a, Fill fill = Fill::NonZero) { return boolean(a, {}, Op::Union, fill); }

// Flattening tolerance of the outline booleans, font units.
constexpr double kFlatTolerance = 0.01;
constexpr double kSliver = 1.0 / 64;

// The boolean of two outlines (BE form). false, with `out` untouched, when
// the polygon operation failed.
bool boolean(const contourcheck::Outline& a, const contourcheck::Outline& b, Op op, contourcheck::Outline& out);

}  // namespace hiddenline
