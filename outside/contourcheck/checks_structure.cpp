// Contour-level checks: single start points, open, empty, tiny and double
// contours, sequence, sense of rotation, crossings, loops and peaks; and
// the node helpers the other checks share.
#include <algorithm>
#include <cmath>
#include <functional>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

std::string num(double v) { return format_coord(v); }
std::string coord(Pt p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

bool has_both_sides(const Contour& c, int i) {
  int n = static_cast<int>(c.nodes.size());
  if (n < 2) return false;
  if (c.closed) return n >= 2;
  return i > 0 && i < n - 1;
}

bool in_curve(const Outline& o, const Contour& c, int i) {
  int p = c.prev(i);
  if (o.format == Format::BE) return c.nodes[p].curve;
  return c.nodes[i].kind == kCurve || c.nodes[p].kind == kCurve;
}

bool out_curve(const Outline& o, const Contour& c, int i) {
  if (o.format == Format::BE) return c.nodes[i].curve;
  return c.nodes[i].kind == kCurve || c.nodes[c.next(i)].kind == kCurve;
}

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

void erase_node(Outline& o, Contour& c, int i, bool keep_out) {
  int n = static_cast<int>(c.nodes.size());
  if (n == 0) return;
  if (o.format == Format::BE && keep_out && n > 1) {
    int p = c.prev(i);
    if (p != i && (c.closed || i > 0)) {
      Node& pv = c.nodes[p];
      const Node& nd = c.nodes[i];
      Pt shift = pv.p - nd.p;
      pv.curve = nd.curve;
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
  std::vector<Node> old = c.nodes;
  int ns = c.sections();
  for (int k = 0; k < n; ++k) {
    int src = c.closed ? (n - k) % n : n - 1 - k;
    Node nd = old[src];
    // The section leaving the new node k is the old section that arrived at
    // old node src, walked backwards.
    int s = c.closed ? (src + n - 1) % n : src - 1;
    if (s >= 0 && s < ns && (c.closed || k < n - 1)) {
      nd.curve = old[s].curve;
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
    bool snap = gap <= tol && ct.nodes.size() >= 3;
    x.report(CheckId::Open, c, last, a, "last point is " + num(gap) + " units from the first point " + coord(b),
             snap ? "last point moved onto the first" : "closed by a straight line");
    if (!x.correct) continue;
    if (snap) {
      // The section into the last point now ends at the first point; its
      // second control moves with the end.
      Node& pv = ct.nodes[last - 1];
      if (pv.curve) pv.c2 = pv.c2 + (b - a);
      ct.nodes[0].kind = ct.nodes[last].kind;
      ct.nodes.pop_back();
    } else {
      ct.nodes[last].curve = false;
      ct.nodes[0].kind = kCorner;
    }
    ct.closed = true;
    changed = true;
  }
  return changed;
}

namespace {

int distinct_places(const Contour& c, bool be) {
  std::vector<Pt> pts;
  for (int i = 0; i < static_cast<int>(c.nodes.size()); ++i) {
    auto add = [&](Pt p) {
      for (const Pt& q : pts)
        if (dist(p, q) <= kSamePlace) return;
      pts.push_back(p);
    };
    add(c.nodes[i].p);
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
    if (places < 2) {
      empty = true;
      what = "fewer than two distinct points";
    } else if (ct.closed && std::fabs(contour_area(ct)) <= 0.01) {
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
      double area = std::fabs(contour_area(ct));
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
    for (int s = 0; s < (a.closed ? n : 1); ++s) {
      bool ok = true;
      for (int i = 0; i < n && ok; ++i) {
        const Node& p = a.nodes[i];
        const Node& q = bb.nodes[(i + s) % n];
        if (!close(p.p, q.p)) ok = false;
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
        boxes.erase(boxes.begin() + j);
        changed = true;
        continue;
      }
    }
    ++j;
  }
  return changed;
}

namespace {

std::vector<std::vector<Pt>> rings_of(const Outline& o) {
  std::vector<std::vector<Pt>> rings;
  rings.reserve(o.contours.size());
  for (const Contour& c : o.contours) rings.push_back(flatten(c, kFlatTol));
  return rings;
}

}  // namespace

bool sequence(Ctx& x) {
  auto rings = rings_of(x.o);
  Nesting ns = nesting(x.o, rings);
  int n = static_cast<int>(x.o.contours.size());
  bool bad = false;
  for (int c = 0; c < n; ++c) {
    if (ns.parent[c] > c) {
      bad = true;
      x.report(CheckId::Sequence, c, 0, x.o.contours[c].nodes[0].p,
               "lies inside contour " + std::to_string(ns.parent[c] + 1) + ", which comes after it",
               "contours reordered");
    }
  }
  if (!bad || !x.correct) return false;
  // Each contour right after the contour around it: a depth-first walk of
  // the nesting tree, roots and children in their old order.
  std::vector<std::vector<int>> children(n);
  std::vector<int> roots;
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
  for (int c : order) out.push_back(std::move(x.o.contours[c]));
  x.o.contours = std::move(out);
  return true;
}

bool rotation(Ctx& x) {
  auto rings = rings_of(x.o);
  Nesting ns = nesting(x.o, rings);
  bool changed = false;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    Contour& ct = x.o.contours[c];
    if (!ct.closed || ct.nodes.size() < 2) continue;
    double area = signed_area(rings[c]);
    if (std::fabs(area) <= 0.01) continue;
    bool outer = ns.depth[c] % 2 == 0;
    bool clockwise = area < 0;
    if (clockwise == outer) continue;
    std::string what = std::string(outer ? "outer" : "inner") + " contour (nesting depth " +
                       std::to_string(ns.depth[c]) + ") turns " + (clockwise ? "clockwise" : "counter-clockwise");
    x.report(CheckId::Rotation, c, 0, ct.nodes[0].p, what, "contour reversed");
    if (x.correct) {
      reverse_contour(x.o, ct);
      changed = true;
    }
  }
  return changed;
}

namespace {

struct Seg {
  Pt a, b;
  Box box;
  int contour, index;  // index of the segment's first vertex in its ring
};

struct Crossing {
  Pt at;
  int ca, ia, cb, ib;  // contours and segment indices
  double sa, sb;       // parameters on the segments
};

void add_segments(const std::vector<Pt>& ring, bool closed, int contour, std::vector<Seg>& segs) {
  int n = static_cast<int>(ring.size());
  int m = closed ? n : n - 1;
  for (int i = 0; i < m; ++i) {
    Seg s{ring[i], ring[(i + 1) % n], {}, contour, i};
    s.box.add(s.a);
    s.box.add(s.b);
    segs.push_back(s);
  }
}

// Crossings among the segments; `self` keeps pairs of the same contour
// (not neighbours), otherwise only pairs of different contours. The
// segments are swept by their left edges, so only pairs whose boxes meet
// are tested.
std::vector<Crossing> find_crossings(std::vector<Seg>& segs, bool self, const std::vector<int>& ring_sizes,
                                     const std::vector<bool>& closed) {
  std::sort(segs.begin(), segs.end(), [](const Seg& p, const Seg& q) { return p.box.x0 < q.box.x0; });
  std::vector<Crossing> out;
  for (size_t i = 0; i < segs.size(); ++i) {
    const Seg& p = segs[i];
    for (size_t j = i + 1; j < segs.size() && segs[j].box.x0 <= p.box.x1; ++j) {
      const Seg& q = segs[j];
      if ((p.contour == q.contour) != self) continue;
      if (!p.box.overlaps(q.box)) continue;
      if (self) {
        int n = ring_sizes[p.contour];
        int d = std::abs(p.index - q.index);
        if (d <= 1 || (closed[p.contour] && d == n - 1)) continue;
      }
      double s, u;
      if (segments_cross(p.a, p.b, q.a, q.b, s, u)) {
        const Seg& first = (p.contour < q.contour || (p.contour == q.contour && p.index < q.index)) ? p : q;
        const Seg& second = &first == &p ? q : p;
        double sf = &first == &p ? s : u, ss = &first == &p ? u : s;
        out.push_back({lerp(p.a, p.b, s), first.contour, first.index, second.contour, second.index, sf, ss});
      }
    }
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
    if (a.ca != b.ca) return a.ca < b.ca;
    if (a.ia != b.ia) return a.ia < b.ia;
    return a.ib < b.ib;
  });
  return out;
}

// The node a ring vertex belongs to: the start node of its section.
int node_of(const std::vector<FlatRef>& where, int vertex, const Contour& c) {
  int s = where[vertex].section;
  return std::min(s, static_cast<int>(c.nodes.size()) - 1);
}

// A piece of section s of a contour from parameter t0 to t1, as a node
// with its outgoing section.
Node piece(const Contour& c, int s, double t0, double t1) {
  Node nd = c.nodes[s];
  Cubic q = c.cubic(s);
  Cubic a, b, part = q;
  if (t1 < 1) {
    q.split(t1, a, b);
    part = a;
  }
  if (t0 > 0) {
    double t = t1 > 0 ? t0 / t1 : 0;
    part.split(t, a, b);
    part = b;
  }
  nd.p = part.p0;
  if (nd.curve) {
    nd.c1 = part.p1;
    nd.c2 = part.p2;
  }
  if (t0 > 0) {
    nd.kind = kCorner;
    nd.sel = 0;
  }
  return nd;
}

// Cuts the contour at the crossing of (s1, t1) with (s2, t2) (s1 before
// s2, or the same section with t1 < t2): keep_loop keeps the part between
// the two visits, otherwise the rest. The crossing becomes a corner node.
void cut_at(Contour& c, int s1, double t1, int s2, double t2, Pt at, bool keep_loop) {
  std::vector<Node> out;
  int n = static_cast<int>(c.nodes.size());
  int joint = -1;  // index in out of the node at the crossing
  if (keep_loop) {
    if (s1 == s2) {
      out.push_back(piece(c, s1, t1, t2));
    } else {
      out.push_back(piece(c, s1, t1, 1));
      for (int s = s1 + 1; s < s2; ++s) out.push_back(c.nodes[s]);
      out.push_back(piece(c, s2, 0, t2));
    }
    joint = 0;
  } else {
    for (int s = 0; s < s1; ++s) out.push_back(c.nodes[s]);
    if (t1 > 0) out.push_back(piece(c, s1, 0, t1));
    joint = static_cast<int>(out.size());
    out.push_back(piece(c, s2, t2, 1));
    for (int s = s2 + 1; s < n; ++s) out.push_back(c.nodes[s]);
  }
  out[joint].p = at;
  out[joint].kind = kCorner;
  c.nodes = std::move(out);
}

}  // namespace

bool overlapping(Ctx& x) {
  int n = static_cast<int>(x.o.contours.size());
  if (n < 2) return false;
  std::vector<Seg> segs;
  std::vector<int> sizes;
  std::vector<bool> closed;
  std::vector<std::vector<FlatRef>> where(n);
  std::vector<Box> boxes(n);
  for (int c = 0; c < n; ++c) {
    auto ring = flatten(x.o.contours[c], kFlatTol, &where[c]);
    sizes.push_back(static_cast<int>(ring.size()));
    closed.push_back(x.o.contours[c].closed);
    for (const Pt& p : ring) boxes[c].add(p);
  }
  // Only contours whose boxes meet another contour's box give segments
  // (the boxes swept by their left edges).
  std::vector<bool> needed(n, false);
  std::vector<int> by_x(n);
  for (int c = 0; c < n; ++c) by_x[c] = c;
  std::sort(by_x.begin(), by_x.end(), [&](int p, int q) { return boxes[p].x0 < boxes[q].x0; });
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n && boxes[by_x[j]].x0 <= boxes[by_x[i]].x1; ++j)
      if (boxes[by_x[i]].overlaps(boxes[by_x[j]])) needed[by_x[i]] = needed[by_x[j]] = true;
  for (int c = 0; c < n; ++c)
    if (needed[c]) add_segments(flatten(x.o.contours[c], kFlatTol), closed[c], c, segs);
  for (const Crossing& k : find_crossings(segs, false, sizes, closed)) {
    int node = node_of(where[k.ca], k.ia, x.o.contours[k.ca]);
    x.r.finding(CheckId::Overlapping, k.ca + 1, x.point(k.ca, node), k.at,
                "crosses contour " + std::to_string(k.cb + 1) + " (section from point " +
                    std::to_string(x.point(k.ca, node)) + ")");
  }
  return false;
}

bool self_overlapping(Ctx& x, double loop_tol, bool snails_only) {
  bool changed = false;
  CheckId id = snails_only ? CheckId::Snails : CheckId::SelfOverlapping;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    for (int round = 0; round < 64; ++round) {
      Contour& ct = x.o.contours[c];
      std::vector<FlatRef> where;
      auto ring = flatten(ct, kFlatTol, &where);
      std::vector<Seg> segs;
      add_segments(ring, ct.closed, c, segs);
      std::vector<int> sizes(x.o.contours.size(), 0);
      std::vector<bool> closed(x.o.contours.size(), false);
      sizes[c] = static_cast<int>(ring.size());
      closed[c] = ct.closed;
      auto found = find_crossings(segs, true, sizes, closed);
      bool cut = false;
      for (const Crossing& k : found) {
        // The loop is the part between the two visits of the crossing; the
        // smaller of it and the rest is what a cut would take off.
        int i = k.ia, j = k.ib;
        Box inner, outer;
        int inner_nodes = 0;
        for (int v = i + 1; v <= j; ++v) inner.add(ring[v]);
        for (int v = j + 1; v < static_cast<int>(ring.size()); ++v) outer.add(ring[v]);
        for (int v = 0; v <= i; ++v) outer.add(ring[v]);
        inner.add(k.at);
        outer.add(k.at);
        bool loop_inside = inner.extent() <= outer.extent() || !ct.closed;
        const Box& loop = loop_inside ? inner : outer;
        int s1 = where[i].section, s2 = where[j].section;
        for (int s = s1 + 1; s <= s2; ++s) ++inner_nodes;
        int outer_nodes = static_cast<int>(ct.nodes.size()) - inner_nodes;
        int loop_nodes = loop_inside ? inner_nodes : outer_nodes;
        // A loop below half a unit lies within the rounding of the
        // coordinates: no finding.
        if (loop.extent() < 0.5) continue;
        bool small = loop.extent() < loop_tol;
        int node = node_of(where, i, ct);
        if (snails_only) {
          if (!small || loop_nodes > 3) continue;
          x.report(CheckId::Snails, c, node, k.at, "loop of " + num(loop.extent()) + " units at the corner",
                   "loop cut off");
        } else {
          x.report(id, c, node, k.at,
                   "contour crosses itself" + std::string(small ? ", loop of " + num(loop.extent()) + " units" : ""),
                   small ? "loop cut off" : "");
        }
        if (x.correct && small) {
          // Parameters of the crossing on its two sections.
          auto param = [&](int v, double s) {
            double t0 = where[v].t;
            double t1 = (v + 1 < static_cast<int>(where.size()) && where[v + 1].section == where[v].section)
                            ? where[v + 1].t
                            : 1.0;
            return t0 + s * (t1 - t0);
          };
          double t1 = param(i, k.sa), t2 = param(j, k.sb);
          cut_at(ct, s1, t1, s2, t2, k.at, !loop_inside);
          changed = true;
          cut = true;
          break;
        }
      }
      if (!cut) break;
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
      double inner = 180.0 - angle_between(tin, tout);
      if (inner < degrees)
        x.report(CheckId::Peaks, c, i, ct.nodes[i].p, "corner of " + num(inner) + " degrees");
    }
  }
  return false;
}

}  // namespace contourcheck::detail
