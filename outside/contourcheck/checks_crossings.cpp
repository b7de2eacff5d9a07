// The crossing checks: contours that cross each other (overlapping),
// contours that cross themselves (self-overlapping) and small loops at
// corners (snails), on the contours flattened to polygons.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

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

// A place on a ring: on segment `index` at parameter t in [0, 1); t == 0
// is the ring's vertex `index`.
struct Place {
  int contour, index;
  double t;
  bool operator<(const Place& o) const {
    if (contour != o.contour) return contour < o.contour;
    if (index != o.index) return index < o.index;
    return t < o.t;
  }
};

struct Ring {
  const std::vector<Pt>* pts = nullptr;
  bool closed = true;
};

// The place at parameter t of segment i, its end (t == 1) as the next vertex.
Place place(const Ring& r, int contour, int i, double t) {
  if (t < 1) return {contour, i, t};
  int n = static_cast<int>(r.pts->size());
  return {contour, i + 1 == n ? 0 : i + 1, 0};
}

Pt point_at(const Ring& r, const Place& p) {
  const auto& v = *r.pts;
  if (p.t == 0) return v[p.index];
  return lerp(v[p.index], v[(p.index + 1) % v.size()], p.t);
}

// The directions from a place back along its ring and on along it (to the
// nearest vertices elsewhere); false at the end of an open ring.
bool rays(const Ring& r, const Place& p, Pt at, Pt& back, Pt& out) {
  const auto& v = *r.pts;
  int n = static_cast<int>(v.size());
  if (p.t > 0) {
    back = v[p.index] - at;
    out = v[(p.index + 1) % n] - at;
    return true;
  }
  auto walk = [&](int step, Pt& dir) {
    for (int k = 1; k < n; ++k) {
      int i = p.index + step * k;
      if (i < 0 || i >= n) {
        if (!r.closed) return false;
        i = (i + n) % n;
      }
      if (dist(v[i], at) > 1e-9) {
        dir = v[i] - at;
        return true;
      }
    }
    return false;
  };
  return walk(-1, back) && walk(1, out);
}

// Where two boundaries meet at a vertex of one of them: whether the second
// passes from one side of the first to the other there. A meeting where
// both go on together along a common line (one direction of each the
// same) is the start or the end of a shared stretch: the stretch crosses
// when the second arrives on one side of the first and leaves on the
// other, decided once both ends are known.
struct Contact {
  Place a, b;  // on the first and the second boundary
  Pt at;
};
struct StretchEnd {
  Contact k;
  bool start;  // the shared stretch begins here (along the first boundary)
  bool left;   // the second boundary's own direction lies left of the first
};

std::vector<Crossing> contact_crossings(std::vector<Contact>& contacts, const std::vector<Ring>& rings) {
  std::vector<Crossing> out;
  // One meeting can come from several pairs of segments: a place inside a
  // segment then has parameters that differ in the last bits, so meetings
  // are one when their vertices, or segments, are.
  auto key = [](const Contact& k) {
    return std::make_tuple(k.a.contour, k.a.index, k.a.t > 0, k.b.contour, k.b.index, k.b.t > 0);
  };
  std::sort(contacts.begin(), contacts.end(), [&](const Contact& p, const Contact& q) { return key(p) < key(q); });
  contacts.erase(std::unique(contacts.begin(), contacts.end(),
                             [&](const Contact& p, const Contact& q) { return key(p) == key(q); }),
                 contacts.end());
  std::sort(contacts.begin(), contacts.end(), [](const Contact& p, const Contact& q) {
    if (p.a < q.a || q.a < p.a) return p.a < q.a;
    return p.b < q.b;
  });
  std::vector<StretchEnd> ends;
  auto cross_at = [&](const Contact& k) {
    out.push_back({k.at, k.a.contour, k.a.index, k.b.contour, k.b.index, k.a.t, k.b.t});
  };
  for (size_t i = 0; i < contacts.size(); ++i) {
    const Contact& k = contacts[i];
    Pt ab, ao, bb, bo;
    if (!rays(rings[k.a.contour], k.a, k.at, ab, ao) || !rays(rings[k.b.contour], k.b, k.at, bb, bo)) continue;
    bool back_b = same_direction(ab, bb) || same_direction(ab, bo);
    bool out_b = same_direction(ao, bb) || same_direction(ao, bo);
    int shared = same_direction(ab, bb) + same_direction(ab, bo) + same_direction(ao, bb) + same_direction(ao, bo);
    if (shared == 0) {
      if (left_of_path(ab, ao, bb) != left_of_path(ab, ao, bo)) cross_at(k);
    } else if (shared == 1) {
      Pt own = (same_direction(ab, bb) || same_direction(ao, bb)) ? bo : bb;
      ends.push_back({k, out_b && !back_b, left_of_path(ab, ao, own)});
    }
  }
  // Each stretch from its start to the next end along the first boundary.
  for (size_t i = 0; i < ends.size(); ++i) {
    if (!ends[i].start) continue;
    for (size_t step = 1; step < ends.size(); ++step) {
      const StretchEnd& e = ends[(i + step) % ends.size()];
      if (e.k.a.contour != ends[i].k.a.contour || e.k.b.contour != ends[i].k.b.contour || e.start) continue;
      if (e.left != ends[i].left) cross_at(e.k);
      break;
    }
  }
  return out;
}

// Crossings among the segments; `self` keeps pairs of the same contour
// (not neighbours), otherwise only pairs of different contours. The
// segments are swept by their left edges, so only pairs whose boxes meet
// are tested. Besides the proper crossings inside two segments, the
// boundaries cross where one passes through the other at a vertex (the
// contact test above); where they only touch, they do not.
std::vector<Crossing> find_crossings(std::vector<Seg>& segs, bool self, const std::vector<Ring>& rings) {
  std::sort(segs.begin(), segs.end(), [](const Seg& p, const Seg& q) { return p.box.x0 < q.box.x0; });
  std::vector<Crossing> out;
  std::vector<Contact> contacts;
  for (size_t i = 0; i < segs.size(); ++i) {
    const Seg& p = segs[i];
    for (size_t j = i + 1; j < segs.size() && segs[j].box.x0 <= p.box.x1; ++j) {
      const Seg& q = segs[j];
      if ((p.contour == q.contour) != self) continue;
      if (!p.box.overlaps(q.box)) continue;
      if (self) {
        int n = static_cast<int>(rings[p.contour].pts->size());
        int d = std::abs(p.index - q.index);
        if (d <= 1 || (rings[p.contour].closed && d == n - 1)) continue;
      }
      double s, u;
      if (segments_cross(p.a, p.b, q.a, q.b, s, u)) {
        const Seg& first = (p.contour < q.contour || (p.contour == q.contour && p.index < q.index)) ? p : q;
        const Seg& second = &first == &p ? q : p;
        double sf = &first == &p ? s : u, ss = &first == &p ? u : s;
        out.push_back({lerp(p.a, p.b, s), first.contour, first.index, second.contour, second.index, sf, ss});
        continue;
      }
      SegmentTouch touch[4];
      int nt = segments_touch(p.a, p.b, q.a, q.b, touch);
      for (int t = 0; t < nt; ++t) {
        Place pa = place(rings[p.contour], p.contour, p.index, touch[t].s);
        Place pb = place(rings[q.contour], q.contour, q.index, touch[t].u);
        if (pb < pa) std::swap(pa, pb);
        if (self && pa.index == pb.index && pa.t == pb.t) continue;
        Pt at = pa.t == 0 ? point_at(rings[pa.contour], pa) : point_at(rings[pb.contour], pb);
        contacts.push_back({pa, pb, at});
      }
    }
  }
  if (!contacts.empty()) {
    auto more = contact_crossings(contacts, rings);
    out.insert(out.end(), more.begin(), more.end());
  }
  std::sort(out.begin(), out.end(), [](const Crossing& a, const Crossing& b) {
    if (a.ca != b.ca) return a.ca < b.ca;
    if (a.ia != b.ia) return a.ia < b.ia;
    if (a.ib != b.ib) return a.ib < b.ib;
    if (a.sa != b.sa) return a.sa < b.sa;
    return a.sb < b.sb;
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
  std::vector<std::vector<Pt>> flat(n);
  std::vector<Ring> rings(n);
  std::vector<std::vector<FlatRef>> where(n);
  std::vector<Box> boxes(n);
  for (int c = 0; c < n; ++c) {
    flat[c] = flatten(x.o.contours[c], kFlatTol, &where[c]);
    rings[c] = {&flat[c], x.o.contours[c].closed};
    for (const Pt& p : flat[c]) boxes[c].add(p);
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
    if (needed[c]) add_segments(flat[c], rings[c].closed, c, segs);
  for (const Crossing& k : find_crossings(segs, false, rings)) {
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
      std::vector<Ring> rings(x.o.contours.size());
      rings[c] = {&ring, ct.closed};
      auto found = find_crossings(segs, true, rings);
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


}  // namespace contourcheck::detail
