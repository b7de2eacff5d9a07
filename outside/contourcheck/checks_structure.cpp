// Contour-level checks: single start points, open, empty, tiny and double
// contours, sequence, sense of rotation, crossings, loops and peaks; and
// the node helpers the other checks share.
#include <algorithm>
#include <cmath>
#include <functional>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

// Checks whole contours and supplies the node operations that the point and shape checks build on.
// The checks report through x, and those that can repair do so only when x.correct is set; loops
// that remove contours advance only past a contour that stays. Since a node stores the section
// leaving it, erasing or reversing nodes means handing sections from one node to another. The
// order and rotation checks read nesting from x.flat, which must be told when contours are
// reordered or reversed.
std::string num(double v) { return format_coord(v); }
std::string coord(Pt p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

// The ends of an open contour lack a section on one side: of four nodes only 1 and 2 qualify.
// Callers test this before they compare the sections on either side of a node.
bool has_both_sides(const Contour& c, int i) {
  int n = static_cast<int>(c.nodes.size());
  if (n < 2) return false;
  if (c.closed) return n >= 2;
  return i > 0 && i < n - 1;
}

// BE keeps the curve flag on the node where the section starts, so the previous node answers for
// the arriving section. In the other format a curve label at either end makes the section curved.
bool in_curve(const Outline& o, const Contour& c, int i) {
  int p = c.prev(i);
  if (o.format == Format::BE) return c.nodes[p].curve;
  return c.nodes[i].kind == kCurve || c.nodes[p].kind == kCurve;
}

bool out_curve(const Outline& o, const Contour& c, int i) {
  if (o.format == Format::BE) return c.nodes[i].curve;
  return c.nodes[i].kind == kCurve || c.nodes[c.next(i)].kind == kCurve;
}

// Tries the nearest control first, then the farther one, then the previous anchor, skipping points
// that coincide with the node. A retracted handle therefore still yields the real direction: node
// (10, 0) with c2 on it and c1 at (4, 3) gives (6, -3). The result is not of unit length, and it
// is zero when all candidates coincide, which callers must test for.
Pt tangent_in(const Contour& c, int i) {
  const Node& nd = c.nodes[i];
  const Node& pv = c.nodes[c.prev(i)];
  const Pt cand[3] = {pv.curve ? pv.c2 : pv.p, pv.curve ? pv.c1 : pv.p, pv.p};
  for (const Pt& q : cand)
    if (dist(nd.p, q) > 1e-9) return nd.p - q;
  return {0, 0};
}

Pt tangent_out(const Contour& c, int i) {
  const Node& nd = c.nodes[i];
  const Node& nx = c.nodes[c.next(i)];
  const Pt cand[3] = {nd.curve ? nd.c1 : nx.p, nd.curve ? nd.c2 : nx.p, nx.p};
  for (const Pt& q : cand)
    if (dist(nd.p, q) > 1e-9) return q - nd.p;
  return {0, 0};
}

// With keep_out, in BE, the previous node takes over the section that left node i, and its own
// section vanishes. Otherwise the previous node keeps its section, which then ends at the node
// after i.
void erase_node(Outline& o, Contour& c, int i, bool keep_out) {
  int n = static_cast<int>(c.nodes.size());
  if (n == 0) return;
  if (o.format == Format::BE && keep_out && n > 1) {
    int p = c.prev(i);
    // The first node of an open contour has no section before it that could take over the outgoing
    // one.
    if (p != i && (c.closed || i > 0)) {
      Node& pv = c.nodes[p];
      const Node& nd = c.nodes[i];
      Pt shift = pv.p - nd.p;
      pv.curve = nd.curve;
      // The first control moves with the start of its section, while c2 stays because the end does
      // not move. Erasing a node at (10, 0) after one at (8, 0) brings c1 from (13, 0) to (11, 0).
      pv.c1 = nd.c1 + shift;
      pv.c2 = nd.c2;
      pv.sel1 = nd.sel1;
      pv.sel2 = nd.sel2;
    }
  }
  // Removing node 0 makes the next node the start, with its own label.
  c.nodes.erase(c.nodes.begin() + i);
}

void reverse_contour(Outline& o, Contour& c) {
  int n = static_cast<int>(c.nodes.size());
  if (n < 2) return;
  // The nodes are overwritten in place while sections are still read from their old neighbours, so
  // a copy is needed.
  std::vector<Node> old = c.nodes;
  int ns = c.sections();
  for (int k = 0; k < n; ++k) {
    // A closed contour keeps its start: four nodes are taken in the order 0, 3, 2, 1. An open one
    // is simply turned round: 3, 2, 1, 0.
    int src = c.closed ? (n - k) % n : n - 1 - k;
    Node nd = old[src];
    // The section leaving the new node k is the old section that arrived at
    // old node src, walked backwards.
    int s = c.closed ? (src + n - 1) % n : src - 1;
    if (s >= 0 && s < ns && (c.closed || k < n - 1)) {
      nd.curve = old[s].curve;
      // Walked backwards, a cubic has its controls in the opposite order, so c1 and c2 change
      // places along with their sel values.
      nd.c1 = old[s].c2;
      nd.c2 = old[s].c1;
      nd.sel1 = old[s].sel2;
      nd.sel2 = old[s].sel1;
    } else {
      nd.curve = false;
    }
    c.nodes[k] = nd;
  }
  if (o.format == Format::BE) {
    // BE anchors say how they are reached: 15 after a cubic, 13 after a line.
    for (int k = 0; k < n; ++k) {
      if (!c.closed && k == 0) continue;
      c.nodes[k].kind = c.nodes[c.prev(k)].curve ? kTangent : kCorner;
    }
  }
}

// Sections travel with the nodes they leave, so a closed contour keeps its shape. Index 0 and
// indices out of range do nothing. The contour must be closed, since rotating an open one would
// join its ends and cut it elsewhere.
void rotate_start(Contour& c, int s) {
  if (s <= 0 || s >= static_cast<int>(c.nodes.size())) return;
  std::rotate(c.nodes.begin(), c.nodes.begin() + s, c.nodes.end());
}

bool single_start(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size());) {
    Contour& ct = x.o.contours[c];
    if (ct.nodes.size() == 1 && !ct.closed) {
      x.report(CheckId::SingleStart, c, 0, ct.nodes[0].p, "contour of one point", "contour removed");
      if (x.correct) {
        x.o.contours.erase(x.o.contours.begin() + c);
        changed = true;
        continue;
      }
    }
    ++c;
  }
  return changed;
}

bool open_contours(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    if (ct.closed || ct.nodes.size() < 2) continue;
    int last = static_cast<int>(ct.nodes.size()) - 1;
    Pt a = ct.nodes[last].p, b = ct.nodes[0].p;
    double gap = dist(a, b);
    // Snapping drops the last point, so at least three are required to leave two.
    bool snap = gap <= tol && ct.nodes.size() >= 3;
    x.report(CheckId::Open, c, last, a, "last point is " + num(gap) + " units from the first point " + coord(b),
             snap ? "last point moved onto the first" : "closed by a straight line");
    if (!x.correct) continue;
    if (snap) {
      // The section into the last point now ends at the first point; its
      // second control moves with the end.
      Node& pv = ct.nodes[last - 1];
      if (pv.curve) pv.c2 = pv.c2 + (b - a);
      // Node 0 is now reached by the section that used to reach the last point, so it takes that
      // point's label.
      ct.nodes[0].kind = ct.nodes[last].kind;
      ct.nodes.pop_back();
    } else {
      // The last node now has an outgoing section, the closing one. Clearing its flag keeps
      // leftover controls from turning that line into a cubic.
      ct.nodes[last].curve = false;
      ct.nodes[0].kind = kCorner;
    }
    ct.closed = true;
    changed = true;
  }
  return changed;
}

namespace {

// Counts places more than kSamePlace apart and stops once three are found, so a higher total is
// only a lower bound. BE controls count as well, because a cubic can leave and return to a single
// anchor.
int distinct_places(const Contour& c, bool be) {
  std::vector<Pt> pts;
  for (int i = 0; i < static_cast<int>(c.nodes.size()); ++i) {
    auto add = [&](Pt p) {
      for (const Pt& q : pts)
        if (dist(p, q) <= kSamePlace) return;
      pts.push_back(p);
    };
    add(c.nodes[i].p);
    // The last node of an open contour has no outgoing section, so its controls are not part of
    // the shape.
    if (be && c.nodes[i].curve && i < c.sections()) {
      add(c.nodes[i].c1);
      add(c.nodes[i].c2);
    }
    if (pts.size() >= 3) break;
  }
  return static_cast<int>(pts.size());
}

}  // namespace

bool empty_contours(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size());) {
    Contour& ct = x.o.contours[c];
    int places = distinct_places(ct, x.be());
    bool empty = false;
    std::string what;
    // This also covers a contour without nodes, which is why the report below falls back to a
    // default position.
    if (places < 2) {
      empty = true;
      what = "fewer than two distinct points";
    } else if (ct.closed && covered_area(ct, 0.02) <= 0.01) {
      empty = true;
      what = "closed contour without area";
    }
    if (empty) {
      x.report(CheckId::Empty, c, 0, ct.nodes.empty() ? Pt{} : ct.nodes[0].p, what, "contour removed");
      if (x.correct) {
        x.o.contours.erase(x.o.contours.begin() + c);
        changed = true;
        continue;
      }
    }
    ++c;
  }
  return changed;
}

bool tiny_contours(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size());) {
    Contour& ct = x.o.contours[c];
    if (ct.closed && !ct.nodes.empty()) {
      double area = covered_area(ct, tol);
      // One tol serves both as the area limit and as the argument to covered_area. A contour whose
      // area equals tol stays.
      if (area < tol) {
        x.report(CheckId::Tiny, c, 0, ct.nodes[0].p, "area " + num(area) + " below " + num(tol), "contour removed");
        if (x.correct) {
          x.o.contours.erase(x.o.contours.begin() + c);
          changed = true;
          continue;
        }
      }
    }
    ++c;
  }
  return changed;
}

namespace {

// Whether b repeats a: the same nodes and sections, within tol, from any
// start and in either direction.
bool same_contour(const Outline& o, const Contour& a, const Contour& b, double tol) {
  int n = static_cast<int>(a.nodes.size());
  if (n == 0 || n != static_cast<int>(b.nodes.size()) || a.closed != b.closed) return false;
  auto close = [tol](Pt p, Pt q) { return dist(p, q) <= tol; };
  for (int dir = 0; dir < 2; ++dir) {
    Contour bb = b;
    if (dir == 1) {
      Outline tmp;
      tmp.format = o.format;
      reverse_contour(tmp, bb);
    }
    // Each node of a closed contour may be the matching start: with s = 3 and four nodes, a's node
    // 0 is compared with b's node 3 and node 1 with node 0. An open contour has only its one
    // start.
    for (int s = 0; s < (a.closed ? n : 1); ++s) {
      bool ok = true;
      for (int i = 0; i < n && ok; ++i) {
        const Node& p = a.nodes[i];
        const Node& q = bb.nodes[(i + s) % n];
        if (!close(p.p, q.p)) ok = false;
        // The section test leaves out the last node of an open contour, where no section begins.
        bool pc = i < a.sections() && p.curve, qc = i < a.sections() && q.curve;
        if (o.format == Format::BE && ok && pc != qc) ok = false;
        if (ok && pc && (!close(p.c1, q.c1) || !close(p.c2, q.c2))) ok = false;
      }
      if (ok) return true;
    }
  }
  return false;
}

}  // namespace

bool double_contours(Ctx& x, double tol) {
  bool changed = false;
  // Even with a tol of 0, points that count as the same place must still match.
  tol = std::max(tol, kSamePlace);
  std::vector<Box> boxes;
  for (const Contour& c : x.o.contours) boxes.push_back(contour_box(c));
  for (int j = 1; j < static_cast<int>(x.o.contours.size());) {
    bool dup = false;
    int twin = -1;
    for (int i = 0; i < j && !dup; ++i) {
      const Box& a = boxes[i];
      const Box& b = boxes[j];
      if (a.empty() || b.empty()) continue;
      // Comparing box edges is cheap and rules out most pairs before the search over starts and
      // directions.
      if (std::fabs(a.x0 - b.x0) > tol || std::fabs(a.x1 - b.x1) > tol || std::fabs(a.y0 - b.y0) > tol ||
          std::fabs(a.y1 - b.y1) > tol)
        continue;
      if (same_contour(x.o, x.o.contours[i], x.o.contours[j], tol)) {
        dup = true;
        twin = i;
      }
    }
    if (dup) {
      x.report(CheckId::DoubleContours, j, 0, x.o.contours[j].nodes[0].p,
               "repeats contour " + std::to_string(twin + 1), "contour removed");
      if (x.correct) {
        x.o.contours.erase(x.o.contours.begin() + j);
        // Boxes are looked up by contour index, so both lists must shrink together.
        boxes.erase(boxes.begin() + j);
        changed = true;
        continue;
      }
    }
    ++j;
  }
  return changed;
}

bool sequence(Ctx& x) {
  const Nesting& ns = x.flat.nesting(x.o);
  int n = static_cast<int>(x.o.contours.size());
  bool bad = false;
  for (int c = 0; c < n; ++c) {
    // Any enclosing contour that comes later, not only the nearest: the
    // innermost of them is named.
    auto later = std::find_if(ns.enclosing[c].begin(), ns.enclosing[c].end(), [c](int e) { return e > c; });
    if (later != ns.enclosing[c].end()) {
      bad = true;
      x.report(CheckId::Sequence, c, 0, x.o.contours[c].nodes[0].p,
               "lies inside contour " + std::to_string(*later + 1) + ", which comes after it", "contours reordered");
    }
  }
  if (!bad || !x.correct) return false;
  // Each contour right after the contour around it: a depth-first walk of
  // the nesting tree, roots and children in their old order.
  std::vector<std::vector<int>> children(n);
  std::vector<int> roots;
  // If contour 1 encloses contour 0 and contour 2 stands alone, the roots are 1 and 2, contour 0
  // is a child of 1, and the walk gives 1, 0, 2.
  for (int c = 0; c < n; ++c) {
    if (ns.parent[c] >= 0)
      children[ns.parent[c]].push_back(c);
    else
      roots.push_back(c);
  }
  std::vector<int> order;
  std::function<void(int)> walk = [&](int c) {
    order.push_back(c);
    for (int k : children[c]) walk(k);
  };
  for (int r : roots) walk(r);
  std::vector<Contour> out;
  // Each contour is either a root or the child of one parent, so the walk names it once and it can
  // be moved out rather than copied.
  for (int c : order) out.push_back(std::move(x.o.contours[c]));
  x.o.contours = std::move(out);
  // The cached data follows the same permutation; otherwise its indices would point at the wrong
  // contours.
  x.flat.reorder(order);
  return true;
}

bool rotation(Ctx& x) {
  // A copy: reversing a contour below makes the shared nesting stale (it
  // does not change it).
  const Nesting ns = x.flat.nesting(x.o);
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    if (!ct.closed || ct.nodes.size() < 2) continue;
    double area = signed_area(x.flat.get(x.o, c).ring);
    // With almost no area the sign says nothing reliable about the direction.
    if (std::fabs(area) <= 0.01) continue;
    bool outer = ns.depth[c] % 2 == 0;
    bool clockwise = area < 0;
    // Outer contours, at even depth, must turn clockwise and inner ones counter-clockwise. Depth 0
    // with area 500 is counter-clockwise and gets reversed; depth 1 with the same area is left
    // alone.
    if (clockwise == outer) continue;
    std::string what = std::string(outer ? "outer" : "inner") + " contour (nesting depth " +
                       std::to_string(ns.depth[c]) + ") turns " + (clockwise ? "clockwise" : "counter-clockwise");
    x.report(CheckId::Rotation, c, 0, ct.nodes[0].p, what, "contour reversed");
    if (x.correct) {
      reverse_contour(x.o, ct);
      x.flat.changed(c);
      changed = true;
    }
  }
  return changed;
}

bool peaks(Ctx& x, double degrees) {
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    const Contour& ct = x.o.contours[c];
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i) {
      if (!has_both_sides(ct, i)) continue;
      Pt tin = tangent_in(ct, i), tout = tangent_out(ct, i);
      if (length(tin) == 0 || length(tout) == 0) continue;
      // The inner angle is what the turn leaves of 180 degrees: going straight on gives 180, a
      // turn of 150 gives 30, and doubling back gives 0.
      double inner = 180.0 - angle_between(tin, tout);
      if (inner < degrees)
        x.report(CheckId::Peaks, c, i, ct.nodes[i].p, "corner of " + num(inner) + " degrees");
    }
  }
  // Peaks are only reported, so the outline is unchanged even when x.correct is set.
  return false;
}

}  // namespace contourcheck::detail
