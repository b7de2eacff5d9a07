/*
 * Combines two polygons with a boolean operation by rounding their vertices to a 1/64 integer
 * grid, letting Clipper work there and turning its tree back into rings of doubles. Both operands
 * fill one shared map from grid point to original vertex before Clipper runs. The way back looks
 * up each result vertex in that map, so input vertices return exactly and the rest are marked as
 * cuts. A bad coordinate, a failed run or an exception gives ok false and no rings.
 */
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <unordered_map>

#include "outside/hiddenline/hiddenline.h"

namespace hiddenline {

namespace {

constexpr double kGrid = 64.0;
// At this limit a grid value is 6.4e10, which needs a 64-bit integer but is nowhere near
// overflowing one.
constexpr double kLimit = 1e9;

struct Key {
  ClipperLib::cInt x, y;
  bool operator==(const Key& o) const { return x == o.x && y == o.y; }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    // The hex factor is too big for a signed long long, so the product is unsigned and wraps
    // without undefined behaviour.
    return std::hash<long long>()(k.x * 0x9E3779B97F4A7C15LL ^ (k.y + 0x632BE59BD9B4E019LL));
  }
};

ClipperLib::cInt grid(double v) { return static_cast<ClipperLib::cInt>(std::llround(v * kGrid)); }

bool add_paths(const Polygon& poly, ClipperLib::Paths& out, std::unordered_map<Key, Pt, KeyHash>& exact) {
  for (const auto& ring : poly) {
    ClipperLib::Path path;
    for (const Pt& p : ring) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > kLimit || std::fabs(p.y) > kLimit)
        return false;
      ClipperLib::IntPoint ip(grid(p.x), grid(p.y));
      if (!path.empty() && path.back() == ip) continue;
      path.push_back(ip);
      // The first point in a grid cell wins: 5.3 and 5.297 both round to 339, and whichever comes
      // first, with operand a before b, supplies the coordinates for both.
      exact.emplace(Key{ip.X, ip.Y}, p);
    }
    while (path.size() > 1 && path.front() == path.back()) path.pop_back();
    if (path.size() >= 3) out.push_back(std::move(path));
  }
  return true;
}

Ring ring_of(const ClipperLib::Path& path, const std::unordered_map<Key, Pt, KeyHash>& exact) {
  Ring r;
  r.reserve(path.size());
  for (const auto& ip : path) {
    auto it = exact.find(Key{ip.X, ip.Y});
    // A crossing that rounds onto an input vertex's grid point is found here too, so it is not
    // marked as a cut.
    if (it != exact.end())
      r.push_back({it->second, false});
    else
      r.push_back({{ip.X / kGrid, ip.Y / kGrid}, true});
  }
  return r;
}

double ring_area(const Ring& r) {
  double s = 0;
  for (size_t i = 0; i < r.size(); ++i) {
    const Pt& a = r[i].p;
    const Pt& b = r[(i + 1) % r.size()].p;
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

void collect(const ClipperLib::PolyNode* node, const std::unordered_map<Key, Pt, KeyHash>& exact,
             std::vector<Ring>& out) {
  for (const ClipperLib::PolyNode* child : node->Childs) {
    if (child->Contour.size() >= 3) {
      Ring r = ring_of(child->Contour, exact);
      // Outer rings clockwise, holes counter-clockwise.
      bool ccw = ring_area(r) > 0;
      // A counter-clockwise outer ring (true != false) or a clockwise hole (false != true) is
      // turned round; the cut flags move with their vertices.
      if (ccw != child->IsHole()) std::reverse(r.begin(), r.end());
      out.push_back(std::move(r));
    }
    // Runs even when the child's own contour was too short to keep, so rings nested in it are not
    // lost.
    collect(child, exact, out);
  }
}

// Whether two vertices of the result, in one ring or in two, share a place.
bool meets_at_vertex(const ClipperLib::PolyTree& tree) {
  std::unordered_map<Key, int, KeyHash> seen;
  for (ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext())
    for (const auto& ip : n->Contour)
      if (++seen[Key{ip.X, ip.Y}] > 1) return true;
  return false;
}

}  // namespace

Result boolean(const Polygon& a, const Polygon& b, Op op, Fill fill) {
  Result res;
  std::unordered_map<Key, Pt, KeyHash> exact;
  ClipperLib::Paths pa, pb;
  if (!add_paths(a, pa, exact) || !add_paths(b, pb, exact)) {
    res.ok = false;
    return res;
  }
  if (pa.empty() && pb.empty()) return res;
  try {
    ClipperLib::ClipType ct = op == Op::Union ? ClipperLib::ctUnion
                              : op == Op::Intersection ? ClipperLib::ctIntersection
                              : op == Op::Difference   ? ClipperLib::ctDifference
                                                       : ClipperLib::ctXor;
    // Clipper's y runs as ours: clockwise rings have negative windings.
    ClipperLib::PolyFillType ft = fill == Fill::NonZero     ? ClipperLib::pftNonZero
                                  : fill == Fill::Clockwise ? ClipperLib::pftNegative
                                                            : ClipperLib::pftPositive;
    // The strictly simple pass costs more than linear time: it runs only
    // when the plain result has rings meeting at a vertex.
    ClipperLib::PolyTree tree;
    for (bool strict : {false, true}) {
      ClipperLib::Clipper c;
      c.StrictlySimple(strict);
      // Clipper consults this option while paths are added, so it has to be set before AddPaths.
      // It keeps vertices lying on straight edges, such as the ends of an edge two squares share.
      c.PreserveCollinear(true);
      if (!pa.empty()) c.AddPaths(pa, ClipperLib::ptSubject, true);
      if (!pb.empty()) c.AddPaths(pb, ClipperLib::ptClip, true);
      tree.Clear();
      if (!c.Execute(ct, tree, ft, ft)) {
        res.ok = false;
        return res;
      }
      if (strict || !meets_at_vertex(tree)) break;
    }
    collect(&tree, exact, res.rings);
  } catch (...) {
    res.ok = false;
    // The exception may come from collect after some rings were stored, so the partial result is
    // dropped.
    res.rings.clear();
  }
  return res;
}

}  // namespace hiddenline
