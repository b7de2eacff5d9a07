// Shape checks: short and straight sections, flat curves, aligned and
// collinear lines, zigzags, tangent continuity, extremes, inflections and
// the spacing of curve points.
#include <algorithm>
#include <cmath>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

namespace {

// The straight section leaving node i (BE: not a cubic; ZK: neither end a
// curve point).
bool straight_out(const Outline& o, const Contour& c, int i) {
  if (i >= c.sections()) return false;
  if (o.format == Format::BE) return !c.nodes[i].curve;
  return c.nodes[i].kind != kCurve && c.nodes[c.next(i)].kind != kCurve;
}

// Makes section i of a BE contour a straight line.
void make_line(Contour& c, int i) {
  c.nodes[i].curve = false;
  int j = c.next(i);
  if (j != 0 || c.closed) c.nodes[j].kind = kCorner;
}

// Moves node i by d, together with the controls attached to it.
void move_node(Contour& c, int i, Pt d) {
  Node& nd = c.nodes[i];
  nd.p = nd.p + d;
  if (nd.curve) nd.c1 = nd.c1 + d;
  if (c.closed || i > 0) {
    Node& pv = c.nodes[c.prev(i)];
    if (pv.curve) pv.c2 = pv.c2 + d;
  }
}

// Turns v to the direction d (unit), keeping its length.
Pt turned(Pt v, Pt d) { return d * length(v); }

// Calls fn(c, ct, i) for every cubic section i of every contour c, in
// order. fn returns how many sections it inserted after i, which are not
// visited; the section count is read again after every call.
template <class Fn>
void for_each_cubic(Ctx& x, Fn fn) {
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < ct.sections(); ++i) {
      if (!ct.nodes[i].curve) continue;
      i += fn(c, ct, i);
    }
  }
}

}  // namespace

bool short_bezier(Ctx& x, double tol) {
  bool changed = false;
  for_each_cubic(x, [&](int c, Contour& ct, int i) {
    double len = ct.cubic(i).polygon_length();
    if (len >= 2 * tol) return 0;
    x.report(CheckId::ShortBezier, c, i, ct.nodes[i].p, "cubic of " + num(len) + " units",
             "made a straight line");
    if (x.correct) {
      make_line(ct, i);
      changed = true;
    }
    return 0;
  });
  return changed;
}

bool straight_sections(Ctx& x, double tol) {
  bool changed = false;
  for_each_cubic(x, [&](int c, Contour& ct, int i) {
    Cubic q = ct.cubic(i);
    if (dist(q.p0, q.p3) < tol) return 0;  // too short to judge by its chord
    double d1 = line_distance(q.p1, q.p0, q.p3), d2 = line_distance(q.p2, q.p0, q.p3);
    double u1 = line_param(q.p1, q.p0, q.p3), u2 = line_param(q.p2, q.p0, q.p3);
    if (std::max(d1, d2) > tol || u1 < 0 || u1 > 1 || u2 < 0 || u2 > 1) return 0;
    // A short round corner also stays near its chord: straight means the
    // handles run along the chord too.
    Pt chord = q.p3 - q.p0;
    if ((dist(q.p1, q.p0) > 1e-9 && angle_between(q.p1 - q.p0, chord) > kStraightAngle) ||
        (dist(q.p2, q.p3) > 1e-9 && angle_between(q.p3 - q.p2, chord) > kStraightAngle))
      return 0;
    x.report(CheckId::StraightSections, c, i, ct.nodes[i].p,
             "control points within " + num(std::max(d1, d2)) + " units of the chord", "made a straight line");
    if (x.correct) {
      make_line(ct, i);
      changed = true;
    }
    return 0;
  });
  return changed;
}

bool flat_curves(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    int n = static_cast<int>(ct.nodes.size());
    for (int a = 0; a < n; ++a) {
      if (ct.nodes[a].kind == kCurve) continue;
      // A run of curve points from a non-curve point a to the next one b.
      int b = a, len = 0;
      do {
        b = (b + 1) % n;
        ++len;
      } while (ct.nodes[b].kind == kCurve && b != a && (ct.closed || b < n - 1));
      if (!ct.closed && b < a) break;
      if (len < 2 || b == a || ct.nodes[b].kind == kCurve) continue;
      Pt pa = ct.nodes[a].p, pb = ct.nodes[b].p;
      if (dist(pa, pb) < tol) continue;
      bool flat = true;
      double worst = 0;
      for (int k = (a + 1) % n; k != b; k = (k + 1) % n) {
        double d = line_distance(ct.nodes[k].p, pa, pb);
        double u = line_param(ct.nodes[k].p, pa, pb);
        worst = std::max(worst, d);
        if (d > tol || u <= 0 || u >= 1) flat = false;
      }
      if (!flat) continue;
      x.report(CheckId::FlatCurves, c, (a + 1) % n, ct.nodes[(a + 1) % n].p,
               std::to_string(len - 1) + " curve points within " + num(worst) + " units of a straight line",
               "relabelled as corners");
      if (x.correct) {
        for (int k = (a + 1) % n; k != b; k = (k + 1) % n) ct.nodes[k].kind = kCorner;
        changed = true;
      }
    }
  }
  return changed;
}

bool aligned_lines(Ctx& x, double tol) {
  bool changed = false;
  const double slope = std::tan(kSmoothAngle * M_PI / 180);
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    // Nearly horizontal or vertical lines.
    for (int i = 0; i < ct.sections(); ++i) {
      if (!straight_out(x.o, ct, i)) continue;
      int j = ct.next(i);
      Pt a = ct.nodes[i].p, b = ct.nodes[j].p;
      double dx = b.x - a.x, dy = b.y - a.y;
      int axis = -1;  // 0: make horizontal, 1: make vertical
      if (dy != 0 && std::fabs(dy) <= tol && std::fabs(dy) <= std::fabs(dx) * slope) axis = 0;
      else if (dx != 0 && std::fabs(dx) <= tol && std::fabs(dx) <= std::fabs(dy) * slope) axis = 1;
      if (axis < 0) continue;
      // Move the end unless its other line is exactly on the same axis.
      auto exact = [&](int from) {
        if (!straight_out(x.o, ct, from)) return false;
        Pt p = ct.nodes[from].p, q = ct.nodes[ct.next(from)].p;
        return axis == 0 ? p.y == q.y : p.x == q.x;
      };
      bool move_end = !(exact(j) && (ct.closed || j < ct.sections()));
      if (!move_end && (ct.closed || i > 0) && exact(ct.prev(i))) move_end = true;
      int moved = move_end ? j : i;
      Pt d = axis == 0 ? Pt{0, move_end ? a.y - b.y : b.y - a.y} : Pt{move_end ? a.x - b.x : b.x - a.x, 0};
      x.report(CheckId::AlignedLines, c, i, a,
               std::string("line is ") + num(axis == 0 ? std::fabs(dy) : std::fabs(dx)) + " units off the " +
                   (axis == 0 ? "horizontal" : "vertical"),
               "point " + std::to_string(x.point(c, moved)) + " moved by " + num(length(d)));
      if (x.correct) {
        move_node(ct, moved, d);
        changed = true;
      }
    }
    // Collinear lines.
    for (int i = 0; i < static_cast<int>(ct.nodes.size());) {
      int n = static_cast<int>(ct.nodes.size());
      if (n < 4 || !has_both_sides(ct, i)) {
        ++i;
        continue;
      }
      int p = ct.prev(i);
      if (!straight_out(x.o, ct, p) || !straight_out(x.o, ct, i)) {
        ++i;
        continue;
      }
      if (!x.be() && ct.nodes[i].kind == kCurve) {
        ++i;
        continue;
      }
      Pt a = ct.nodes[p].p, b = ct.nodes[i].p, q = ct.nodes[ct.next(i)].p;
      double d = line_distance(b, a, q), u = line_param(b, a, q);
      if (d > 0.5 || u <= 0 || u >= 1) {
        ++i;
        continue;
      }
      x.report(CheckId::AlignedLines, c, i, b, "point on the straight line through its neighbours",
               "lines merged");
      if (!x.correct) {
        ++i;
        continue;
      }
      erase_node(x.o, ct, i, false);
      changed = true;
    }
  }
  return changed;
}

bool zigzags(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    for (int round = 0; round < 16; ++round) {
      Contour& ct = x.o.contours[c];
      int n = static_cast<int>(ct.nodes.size());
      if (n < 5) break;
      // Kink sign of each node: +1 / -1 for a shallow turn left / right
      // between two straight lines within tol of its neighbours' line.
      std::vector<int> kink(n, 0);
      for (int i = 0; i < n; ++i) {
        if (!has_both_sides(ct, i) || !straight_out(x.o, ct, ct.prev(i)) || !straight_out(x.o, ct, i)) continue;
        if (!x.be() && ct.nodes[i].kind == kCurve) continue;
        Pt a = ct.nodes[ct.prev(i)].p, b = ct.nodes[i].p, q = ct.nodes[ct.next(i)].p;
        double d = line_distance(b, a, q);
        if (d <= 0.5 || d > tol || angle_between(b - a, q - b) > kSmoothAngle) continue;
        kink[i] = cross(b - a, q - b) > 0 ? 1 : -1;
      }
      // Runs of alternating kinks.
      int found = -1, run = 0;
      for (int i = 0; i < n && found < 0; ++i) {
        if (!kink[i] || (ct.closed && i == 0 && kink[n - 1] == -kink[0])) continue;
        int len = 1;
        while (i + len < n && kink[i + len] == -kink[i + len - 1]) ++len;
        if (len >= 2) {
          found = i;
          run = len;
        }
      }
      if (found < 0) break;
      x.report(CheckId::ZigZags, c, found, ct.nodes[found].p,
               std::to_string(run) + " points turning alternately left and right", "points removed");
      if (!x.correct) break;
      for (int k = run - 1; k >= 0; --k) erase_node(x.o, x.o.contours[c], found + k, false);
      changed = true;
    }
  }
  return changed;
}

bool tangent_continuity(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i) {
      if (!has_both_sides(ct, i)) continue;
      Node& nd = ct.nodes[i];
      Node& pv = ct.nodes[ct.prev(i)];
      bool cin = pv.curve, cout = nd.curve;
      if (!cin && !cout) continue;
      Pt tin = tangent_in(ct, i), tout = tangent_out(ct, i);
      if (length(tin) == 0 || length(tout) == 0) continue;
      double angle = angle_between(tin, tout);
      if (angle == 0 || angle > kSmoothAngle) continue;
      double hin = cin ? dist(pv.c2, nd.p) : 1e300, hout = cout ? dist(nd.c1, nd.p) : 1e300;
      double miss = std::min(hin, hout) * std::sin(angle * M_PI / 180);
      // Whole-unit coordinates can put each of the three points up to 0.71
      // units off a true line: a miss below two units is their rounding.
      if (miss < kRoundingMiss) continue;
      x.report(CheckId::TangentContinuity, c, i, nd.p,
               "handles turn by " + num(angle) + " degrees (" + num(miss) + " units)", "handles made collinear");
      if (!x.correct) continue;
      Pt d;
      if (!cin) d = unit(tin);
      else if (!cout) d = unit(tout);
      else d = unit(unit(tin) * hin + unit(tout) * hout);
      if (cin && dist(pv.c2, nd.p) > 0) pv.c2 = nd.p - turned(nd.p - pv.c2, d);
      if (cout && dist(nd.c1, nd.p) > 0) nd.c1 = nd.p + turned(nd.c1 - nd.p, d);
      changed = true;
    }
  }
  return changed;
}

namespace {

// The axis coordinate.
double ax(Pt p, int axis) { return axis == 0 ? p.x : p.y; }

}  // namespace

bool extreme_adjust_pass(Ctx& x, double tol);

bool extreme_adjust(Ctx& x, double tol) {
  // Laying one handle flat can bring the neighbouring section's extreme
  // near its anchor: passes until nothing is left (a few at most).
  bool any = false;
  for (int pass = 0; pass < 8; ++pass) {
    bool changed = extreme_adjust_pass(x, tol);
    any = any || changed;
    if (!changed || !x.correct) break;
  }
  return any;
}

bool extreme_adjust_pass(Ctx& x, double tol) {
  bool changed = false;
  for_each_cubic(x, [&](int c, Contour& ct, int i) {
    for (int axis = 0; axis < 2; ++axis) {
      Cubic q = ct.cubic(i);
      for (double t : q.extreme_params(axis)) {
        bool at_start = t <= 0.25;
        if (!at_start && t < 0.75) continue;
        Pt e = q.at(t);
        Pt a = at_start ? q.p0 : q.p3;
        double pass = std::fabs(ax(e, axis) - ax(a, axis));
        if (pass > tol || pass < kSamePlace) continue;  // already on the anchor, within float rounding
        int anchor = at_start ? i : ct.next(i);
        // The handle lies on the axis of the extreme: perpendicular to it.
        Pt dir = axis == 0 ? Pt{0, 1} : Pt{1, 0};
        // A smooth anchor turns both handles; a straight side that is not
        // on the axis cannot follow, so the anchor is left as it is.
        bool both = has_both_sides(ct, anchor) &&
                    angle_between(tangent_in(ct, anchor), tangent_out(ct, anchor)) <= kSmoothAngle;
        Node& an = ct.nodes[anchor];
        Node& before = ct.nodes[ct.prev(anchor)];
        bool other_curve = at_start ? (has_both_sides(ct, anchor) && before.curve) : an.curve;
        bool fixable = true;
        if (both && !other_curve) {
          Pt side = at_start ? tangent_in(ct, anchor) : tangent_out(ct, anchor);
          fixable = std::fabs(cross(unit(side), dir)) < 1e-9;
        }
        // At a smooth join with a slanted line the extreme cannot sit on
        // the anchor: nothing to find there.
        if (!fixable) continue;
        x.report(CheckId::ExtremAdjust, c, anchor, a,
                 "extreme of " + std::string(axis == 0 ? "x" : "y") + " passes the anchor by " + num(pass) +
                     " units",
                 "handle laid on the axis");
        if (!x.correct) continue;
        Node& sec = ct.nodes[i];
        if (at_start) {
          Pt h = sec.c1 - an.p;
          Pt d = dot(h, dir) >= 0 ? dir : dir * -1;
          sec.c1 = an.p + turned(h, d);
          if (both && other_curve) before.c2 = an.p - turned(an.p - before.c2, d);
        } else {
          Pt h = sec.c2 - an.p;
          Pt d = dot(h, dir) >= 0 ? dir : dir * -1;
          sec.c2 = an.p + turned(h, d);
          if (both && other_curve) an.c1 = an.p - turned(an.p - an.c1, d);
        }
        changed = true;
        break;
      }
    }
    return 0;
  });
  return changed;
}

namespace {

// Splits section i of a BE contour at the ascending parameters ts; the new
// anchors are smooth (code 15) and are returned as node indices.
std::vector<int> split_section(Contour& ct, int i, const std::vector<double>& ts) {
  std::vector<int> added;
  Cubic rest = ct.cubic(i);
  double done = 0;
  std::vector<Node> nodes;
  for (double t : ts) {
    double local = (t - done) / (1 - done);
    Cubic a, b;
    rest.split(local, a, b);
    nodes.push_back(Node{a.p3, kTangent, true, b.p1, b.p2});
    if (nodes.size() == 1) {
      ct.nodes[i].c1 = a.p1;
      ct.nodes[i].c2 = a.p2;
    } else {
      Node& prev = nodes[nodes.size() - 2];
      prev.c1 = a.p1;
      prev.c2 = a.p2;
    }
    rest = b;
    done = t;
  }
  if (!nodes.empty()) {
    nodes.back().c1 = rest.p1;
    nodes.back().c2 = rest.p2;
  }
  ct.nodes.insert(ct.nodes.begin() + i + 1, nodes.begin(), nodes.end());
  for (size_t k = 0; k < nodes.size(); ++k) added.push_back(i + 1 + static_cast<int>(k));
  return added;
}

}  // namespace

bool inflections(Ctx& x, double tol) {
  bool changed = false;
  for_each_cubic(x, [&](int c, Contour& ct, int i) {
    Cubic q = ct.cubic(i);
    // A section that bends less than the tolerance has no inflection
    // worth an anchor.
    if (std::max(line_distance(q.p1, q.p0, q.p3), line_distance(q.p2, q.p0, q.p3)) < tol) return 0;
    std::vector<double> ts;
    for (double t : q.inflection_params()) {
      Pt p = q.at(t);
      if (dist(p, q.p0) > tol && dist(p, q.p3) > tol) ts.push_back(t);
    }
    if (ts.empty()) return 0;
    for (double t : ts)
      x.report(CheckId::Inflection, c, i, q.at(t), "inflection inside the section from point " +
                                                       std::to_string(x.point(c, i)),
               "anchor inserted");
    if (!x.correct) return 0;
    auto added = split_section(ct, i, ts);
    changed = true;
    return static_cast<int>(added.size());
  });
  return changed;
}

bool be_extreme_insert(Ctx& x, double tol) {
  bool changed = false;
  for_each_cubic(x, [&](int c, Contour& ct, int i) {
    Cubic q = ct.cubic(i);
    struct Cut {
      double t;
      int axis;
    };
    std::vector<Cut> cuts;
    for (int axis = 0; axis < 2; ++axis)
      for (double t : q.extreme_params(axis)) {
        Pt e = q.at(t);
        double pass = std::min(std::fabs(ax(e, axis) - ax(q.p0, axis)), std::fabs(ax(e, axis) - ax(q.p3, axis)));
        if (pass > tol) cuts.push_back({t, axis});
      }
    if (cuts.empty()) return 0;
    std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
    // Extremes of x and y at one parameter (a point where the curve
    // has a cusp) give one anchor.
    std::vector<Cut> uniq;
    for (const Cut& k : cuts)
      if (uniq.empty() || k.t - uniq.back().t > 1e-6) uniq.push_back(k);
    for (const Cut& k : uniq)
      x.report(CheckId::ExtremInsert, c, i, q.at(k.t),
               std::string("missing extreme of ") + (k.axis == 0 ? "x" : "y") + " in the section from point " +
                   std::to_string(x.point(c, i)),
               "anchor inserted");
    if (!x.correct) return 0;
    std::vector<double> ts;
    for (const Cut& k : uniq) ts.push_back(k.t);
    auto added = split_section(ct, i, ts);
    // The handles of an extreme lie exactly on the axis.
    for (size_t k = 0; k < added.size(); ++k) {
      int a = added[k];
      Node& an = ct.nodes[a];
      Node& pv = ct.nodes[a - 1];
      if (uniq[k].axis == 1) {
        an.c1.y = an.p.y;
        pv.c2.y = an.p.y;
      } else {
        an.c1.x = an.p.x;
        pv.c2.x = an.p.x;
      }
    }
    changed = true;
    return static_cast<int>(added.size());
  });
  return changed;
}

bool redistribute_curve_points(Ctx& x) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    int n = static_cast<int>(ct.nodes.size());
    if (n < 3) continue;
    for (int i = 0; i < n; ++i) {
      if (ct.nodes[i].kind != kCurve || !has_both_sides(ct, i)) continue;
      // Inside a run of curve points only, where the curve through the
      // three turns gently: there the arc through them is the curve.
      if (ct.nodes[ct.prev(i)].kind != kCurve || ct.nodes[ct.next(i)].kind != kCurve) continue;
      Pt a = ct.nodes[ct.prev(i)].p, p = ct.nodes[i].p, b = ct.nodes[ct.next(i)].p;
      if (angle_between(p - a, b - p) > 45) continue;
      double da = dist(a, p), db = dist(p, b);
      double lo = std::min(da, db), hi = std::max(da, db);
      if (lo <= 0 || hi <= 4 * lo) continue;
      x.report(CheckId::CurvePoints, c, i, p, "neighbours " + num(da) + " and " + num(db) + " units away",
               "moved to the middle of its arc");
      if (!x.correct) continue;
      // The arc through a, p and b: its point halfway between a and b.
      Pt m = lerp(a, b, 0.5);
      Pt chord = b - a;
      double den = 2 * cross(p - a, chord);
      Pt np;
      if (std::fabs(den) < 1e-12) {
        np = m;
      } else {
        // Centre of the circle through a, p, b.
        double a2 = dot(a, a), b2 = dot(b, b), p2 = dot(p, p);
        double d = 2 * (a.x * (p.y - b.y) + p.x * (b.y - a.y) + b.x * (a.y - p.y));
        Pt o{(a2 * (p.y - b.y) + p2 * (b.y - a.y) + b2 * (a.y - p.y)) / d,
             (a2 * (b.x - p.x) + p2 * (a.x - b.x) + b2 * (p.x - a.x)) / d};
        double r = dist(o, a);
        Pt dir = unit(m - o);
        // The arc through p lies on p's side of the chord.
        if (dot(dir, p - m) < 0 && length(m - o) > 1e-9) dir = dir * -1;
        if (length(m - o) <= 1e-9) dir = unit(p - m);
        np = o + dir * r;
      }
      ct.nodes[i].p = np;
      changed = true;
    }
  }
  return changed;
}

bool zk_extreme_points(Ctx& x, double tol) {
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    for (int i = 0; i < static_cast<int>(ct.nodes.size()); ++i) {
      int n = static_cast<int>(ct.nodes.size());
      if (n < 3 || !has_both_sides(ct, i) || ct.nodes[i].kind != kCurve) continue;
      int ip = ct.prev(i), in = ct.next(i);
      Pt a = ct.nodes[ip].p, p = ct.nodes[i].p, b = ct.nodes[in].p;
      for (int axis = 0; axis < 2; ++axis) {
        // p is the point of the local extreme of this axis; the other axis
        // must run on through it for the parabola.
        double va = ax(a, axis), vp = ax(p, axis), vb = ax(b, axis);
        if ((vp - va) * (vb - vp) >= 0) continue;
        double ua = ax(a, 1 - axis), up = ax(p, 1 - axis), ub = ax(b, 1 - axis);
        if (!((ua < up && up < ub) || (ua > up && up > ub))) continue;
        // The parabola v(u) through the three points and its vertex.
        double d1 = (vp - va) / (up - ua), d2 = (vb - vp) / (ub - up);
        double k = (d2 - d1) / (ub - ua);
        if (k == 0) continue;
        double bb = d1 - k * (ua + up);
        double u = -bb / (2 * k);
        double v = va + d1 * (u - ua) + k * (u - ua) * (u - up);
        // The vertex must lie between the neighbours, or the three points
        // do not bracket the extreme.
        if (!((ua < u && u < ub) || (ub < u && u < ua))) continue;
        Pt e = axis == 0 ? Pt{v, u} : Pt{u, v};
        if (dist(e, p) <= tol || dist(e, p) > std::max(dist(a, p), dist(b, p))) continue;
        x.report(CheckId::ExtremPoints, c, i, e,
                 std::string("extreme of ") + (axis == 0 ? "x" : "y") + " lies " + num(dist(e, p)) +
                     " units from point " + std::to_string(x.point(c, i)),
                 "curve point inserted");
        if (!x.correct) continue;
        // Between p and the neighbour on the vertex's side.
        bool before = (u - up) * (ua - up) > 0;
        Node nd;
        nd.p = e;
        nd.kind = kCurve;
        ct.nodes.insert(ct.nodes.begin() + (before ? i : i + 1), nd);
        if (before && i == 0) std::rotate(ct.nodes.begin(), ct.nodes.begin() + 1, ct.nodes.end());
        changed = true;
        ++i;
        break;
      }
    }
  }
  return changed;
}

}  // namespace contourcheck::detail
