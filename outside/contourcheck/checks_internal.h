// Shared working state of the checks (inside the check engine only).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "outside/contourcheck/checks.h"

namespace contourcheck::detail {

// Flattening tolerance for areas, containment and crossings (font units).
constexpr double kFlatTol = 0.02;
// Angle below which a join counts as meant to be smooth (degrees).
constexpr double kSmoothAngle = 10.0;
// Smallest miss (font units) of two handles meant to be collinear that is
// not the rounding of whole-unit coordinates.
constexpr double kRoundingMiss = 2.0;
// Largest angle between a handle and the chord of a straight section.
constexpr double kStraightAngle = 5.0;

// A crossing of two boundaries: contours, ring segment (or vertex) and
// parameter on each, the first being the earlier contour or place.
struct Crossing {
  Pt at;
  int ca, ia, cb, ib;  // contours and segment indices
  double sa, sb;       // parameters on the segments
};

// A contour flattened to a ring (at kFlatTol), with what the crossing
// checks derive from it.
struct FlatContour {
  std::vector<Pt> ring;
  std::vector<FlatRef> where;
  bool closed = true;
  Box box;
  // The ring's segments in chains along which x and y each only grow or
  // only shrink: no two segments of a chain can meet except where they
  // join, so only segments near another chain's box need testing.
  std::vector<int> chain;      // chain of each segment
  std::vector<Box> chain_box;  // box of each chain
  std::vector<int> chain_start;  // first segment of each chain, then the count
  bool self_found = false;
  std::vector<Crossing> self;  // the contour's crossings with itself, once found
};

// The flattened contours of one character, made once and shared by the
// crossing, sequence and rotation checks. A check that edits contour c
// calls changed(c); one that reorders the contours calls reorder().
class FlatCache {
 public:
  FlatContour& get(const Outline& o, int c);
  const Nesting& nesting(const Outline& o);
  void changed(int c);
  // Contour k of the new order was contour order[k].
  void reorder(const std::vector<int>& order);
  void clear() {
    items_.clear();
    nest_valid_ = false;
  }
  // A table by contour number for the crossing search (all null between
  // uses).
  std::vector<const FlatContour*> lookup;

 private:
  std::vector<std::unique_ptr<FlatContour>> items_;
  std::vector<std::vector<Pt>> rings_;  // for nesting()
  Nesting nest_;
  bool nest_valid_ = false;
};

struct Ctx {
  Outline& o;
  Reporter& r;
  bool correct;
  FlatCache flat{};
  bool be() const { return o.format == Format::BE; }
  int point(int c, int node, int sub = 0) const { return o.point_number(c, node, sub); }
  void report(CheckId id, int c, int node, Pt at, const std::string& what, const std::string& action = {}) {
    r.finding(id, c + 1, node >= 0 ? point(c, node) : 0, at, what, correct ? action : std::string());
  }
};

std::string coord(Pt p);  // "(x, y)"
std::string num(double v);

// Direction into node i (from the previous control point or anchor) and out
// of it; (0, 0) when every candidate coincides with the node.
Pt tangent_in(const Contour& c, int i);
Pt tangent_out(const Contour& c, int i);
// Whether node i has a section on each side (closed contour, or inside an
// open one).
bool has_both_sides(const Contour& c, int i);
// The section arriving at node i is a cubic (BE) / a curve (ZK).
bool in_curve(const Outline& o, const Contour& c, int i);
bool out_curve(const Outline& o, const Contour& c, int i);

// Removes node i of a contour; the section that left node i - 1 now ends
// at node i + 1. For BE the removed node's outgoing section is kept when
// `keep_out` is set (node i - 1 takes it over, its first control moved by
// the same offset as the start).
void erase_node(Outline& o, Contour& c, int i, bool keep_out);
// Reverses a contour keeping its start node.
void reverse_contour(Outline& o, Contour& c);
// Makes node s the start of a closed contour.
void rotate_start(Contour& c, int s);

// Structure, points, shape and crossing checks; each returns whether the
// outline changed.
bool single_start(Ctx& x);
bool open_contours(Ctx& x, double tol);
bool empty_contours(Ctx& x);
bool tiny_contours(Ctx& x, double tol);
bool double_contours(Ctx& x, double tol);
bool sequence(Ctx& x);
bool rotation(Ctx& x);
bool overlapping(Ctx& x);
bool self_overlapping(Ctx& x, double loop_tol, bool snails_only);
bool peaks(Ctx& x, double degrees);

bool double_points(Ctx& x, double tol);
bool double_control_anchor(Ctx& x, double tol);
bool narrow_points(Ctx& x, double tol, bool same_label);
bool single_tangent(Ctx& x);
bool start_point(Ctx& x);

bool short_bezier(Ctx& x, double tol);
bool straight_sections(Ctx& x, double tol);
bool flat_curves(Ctx& x, double tol);
bool aligned_lines(Ctx& x, double tol);
bool zigzags(Ctx& x, double tol);
bool tangent_continuity(Ctx& x);
bool extreme_adjust(Ctx& x, double tol);
bool inflections(Ctx& x, double tol);
bool redistribute_curve_points(Ctx& x);
bool zk_extreme_points(Ctx& x, double tol);
bool be_extreme_insert(Ctx& x, double tol);

}  // namespace contourcheck::detail
