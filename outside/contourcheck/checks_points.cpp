// Point checks: double points, retracted handles, narrow points, single
// tangent points and the start point position.
#include <algorithm>
#include <cmath>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

// Repairs trouble at single points of a contour: sections too short to matter, handles lying on
// their anchors, labels that disagree with their neighbours and an unsuitable start. The checks
// share one pattern: walk the sections or nodes, report through x, alter the outline only when
// x.correct is set, and return whether anything was altered. A node carries the section that
// leaves it, so dropping a node also decides which section survives. The merging loops keep their
// index after a merge, because whatever section now sits there has not been measured yet.
bool double_points(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < ct.sections();) {
      int n = static_cast<int>(ct.nodes.size());
      // A contour of three points may still lose one; with two left, merging stops.
      if (n < 3) break;
      const Node& a = ct.nodes[i];
      int j = ct.next(i);
      // A leg whose ends lie tol apart along an axis makes the section at
      // least tol long, without the length.
      const Pt& b = ct.nodes[j].p;
      auto apart = [tol](Pt p, Pt q) { return std::fabs(p.x - q.x) >= tol || std::fabs(p.y - q.y) >= tol; };
      if (a.curve ? apart(a.p, a.c1) || apart(a.c1, a.c2) || apart(a.c2, b) : apart(a.p, b)) {
        ++i;
        continue;
      }
      // A cubic is never longer than its control polygon, so a polygon below tol proves the curve
      // short. The chord alone would also catch a section that bulges far out and returns close to
      // its start.
      double len = a.curve ? ct.cubic(i).polygon_length() : dist(a.p, b);
      if (len >= tol) {
        ++i;
        continue;
      }
      // The start of the contour stays where it is: merging into it means
      // dropping the anchor before it.
      bool keep_second = j == 0;
      int drop = keep_second ? i : j;
      x.report(CheckId::DoublePoints, c, drop, ct.nodes[drop].p,
               "section of " + num(len) + " units from point " + std::to_string(x.point(c, i)),
               "point merged into its neighbour");
      if (!x.correct) {
        ++i;
        continue;
      }
      if (keep_second) {
        // Node i goes; the section before it now ends at node 0.
        int p = ct.prev(i);
        Node& pv = ct.nodes[p];
        // The second control follows the end it belongs to. With node i at (98, 0), node 0 at
        // (100, 0) and c2 at (90, 4), it moves to (92, 4) and the handle keeps its length and
        // direction.
        if (pv.curve) pv.c2 = pv.c2 + (ct.nodes[0].p - ct.nodes[i].p);
        ct.nodes.erase(ct.nodes.begin() + i);
      } else {
        erase_node(x.o, ct, j, true);
      }
      changed = true;
    }
  }
  return changed;
}

bool double_control_anchor(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < ct.sections(); ++i) {
      Node& a = ct.nodes[i];
      if (!a.curve) continue;
      Pt b = ct.nodes[ct.next(i)].p;
      double d1 = dist(a.c1, a.p), d2 = dist(a.c2, b);
      // A handle counts as retracted when it is shorter than the tolerance
      // and than an eighth of the chord (a short section has short handles).
      double limit = std::min(tol, dist(a.p, b) / 8);
      if (d1 >= limit && d2 >= limit) continue;
      bool both = d1 < limit && d2 < limit;
      bool first = d1 < limit;
      Pt at = first ? a.c1 : a.c2;
      int sub = first ? 1 : 2;
      // A lone retracted handle is rebuilt a third of the way from its anchor to the other
      // control. If the result would still be under the limit, the section becomes a line instead:
      // with a limit of 2, an opposite control 5 units away gives a reach of only 1.67.
      double reach = first ? dist(a.c2, a.p) / 3 : dist(a.c1, b) / 3;
      bool line = both || reach < limit;
      x.r.finding(CheckId::DoubleCntAnc, c + 1, x.point(c, i, sub), at,
                  "control point " + num(first ? d1 : d2) + " units from its anchor",
                  x.correct ? (line ? "section made a straight line" : "handle extended along its tangent")
                            : std::string());
      if (!x.correct) continue;
      if (line) {
        a.curve = false;
        Node& nx = ct.nodes[ct.next(i)];
        if (ct.next(i) != 0 || ct.closed) nx.kind = kCorner;
      } else if (first) {
        a.c1 = a.p + (a.c2 - a.p) * (1.0 / 3);
      } else {
        a.c2 = b + (a.c1 - b) * (1.0 / 3);
      }
      changed = true;
    }
  }
  return changed;
}

namespace {

// Ranks labels for merging two unlike points. Only the order counts: a corner beats a tangent
// point, and a tangent point beats the rest.
int strength(int16_t kind) {
  switch (kind) {
    case kCorner: return 3;
    case kTangent: return 2;
    default: return 1;
  }
}

}  // namespace

// Handles either pairs with equal labels or pairs with different ones, as same_label says, so
// covering both takes two calls. Merging stops at three points.
bool narrow_points(Ctx& x, double tol, bool same_label) {
  bool changed = false;
  CheckId id = same_label ? CheckId::NarrowSame : CheckId::NarrowDiff;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < ct.sections();) {
      int n = static_cast<int>(ct.nodes.size());
      if (n < 4) break;
      int j = ct.next(i);
      Node& a = ct.nodes[i];
      Node& b = ct.nodes[j];
      double d = dist(a.p, b.p);
      bool same = a.kind == b.kind;
      if (same != same_label || d >= tol) {
        ++i;
        continue;
      }
      x.report(id, c, j, b.p, "points " + num(d) + " units apart",
               same_label ? "merged at their middle" : "merged into the point with the stronger label");
      if (!x.correct) {
        ++i;
        continue;
      }
      // Starts as a copy of the earlier point, with its label and outgoing section. Only a
      // strictly stronger label on the later point replaces place and label, so a tie leaves the
      // earlier one standing. Equal labels at (0, 0) and (4, 0) merge at (2, 0).
      Node keep = a;
      if (same_label) {
        keep.p = lerp(a.p, b.p, 0.5);
      } else if (strength(b.kind) > strength(a.kind)) {
        keep.p = b.p;
        keep.kind = b.kind;
      }
      keep.sel = a.sel | b.sel;
      // Merge into the earlier point, unless the later one is the start.
      if (j == 0) {
        // Node 0 survives with its own outgoing section, so the start stays at index 0.
        ct.nodes[0].p = keep.p;
        ct.nodes[0].kind = keep.kind;
        ct.nodes.erase(ct.nodes.begin() + i);
      } else {
        ct.nodes[i] = keep;
        ct.nodes.erase(ct.nodes.begin() + j);
      }
      changed = true;
    }
  }
  return changed;
}

// One pass is enough: a point relabelled as a curve point has only curve points beside it, and a
// new corner counts for its neighbours just as the tangent point did.
bool single_tangent(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i) {
      Node& nd = ct.nodes[i];
      if (nd.kind != kTangent || !has_both_sides(ct, i)) continue;
      bool pc = ct.nodes[ct.prev(i)].kind == kCurve, nc = ct.nodes[ct.next(i)].kind == kCurve;
      // Exactly one curve neighbour is what a tangent point needs, so only both or neither is
      // reported.
      if (pc != nc) continue;
      int16_t to = pc ? kCurve : kCorner;
      x.report(CheckId::SingleTangent, c, i, nd.p,
               pc ? "tangent point between two curve points" : "tangent point without a curve beside it",
               pc ? "relabelled as a curve point" : "relabelled as a corner");
      if (x.correct) {
        nd.kind = to;
        changed = true;
      }
    }
  }
  return changed;
}

bool start_point(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    int n = static_cast<int>(ct.nodes.size());
    // An open contour must begin at its real end, so only closed ones can have their start moved.
    if (!ct.closed || n < 3 || ct.nodes[0].kind == kCorner) continue;
    int target = -1;
    for (int i = 1; i < n && target < 0; ++i)
      if (ct.nodes[i].kind == kCorner) target = i;
    if (target < 0) {
      // No corner: the start belongs at an extreme of x or y.
      auto extreme = [&](int i) {
        Pt p = ct.nodes[ct.prev(i)].p, q = ct.nodes[i].p, r = ct.nodes[ct.next(i)].p;
        // A change of direction in x or y makes the product negative: x values 0, 5, 3 give 5 * -2
        // = -10. A level step gives 0 and does not count.
        return (q.x - p.x) * (r.x - q.x) < 0 || (q.y - p.y) * (r.y - q.y) < 0;
      };
      if (extreme(0)) continue;
      for (int i = 1; i < n && target < 0; ++i)
        if (extreme(i)) target = i;
    }
    if (target < 0) continue;
    x.report(CheckId::StartPoint, c, 0, ct.nodes[0].p,
             std::string("start is not at a ") + (ct.nodes[target].kind == kCorner ? "corner" : "corner or extreme"),
             "start moved to point " + std::to_string(x.point(c, target)) + " " + coord(ct.nodes[target].p));
    if (x.correct) {
      // Rotating comes after the report, whose point numbers refer to the old order.
      rotate_start(ct, target);
      changed = true;
    }
  }
  return changed;
}

}  // namespace contourcheck::detail
