// The crossing checks: contours that cross each other (overlapping),
// contours that cross themselves (self-overlapping) and small loops at
// corners (snails), on the contours flattened to polygons.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "outside/contourcheck/checks_internal.h"

namespace contourcheck::detail {

namespace {

int segment_count(const FlatContour& f) {
  int n = static_cast<int>(f.ring.size());
  return f.closed ? n : std::max(n - 1, 0);
}

int sign(double v) { return (v > 0) - (v < 0); }

void make_chains(FlatContour& f) {
  int m = segment_count(f), n = static_cast<int>(f.ring.size());
  f.chain.assign(m, 0);
  f.chain_box.clear();
  f.chain_start.clear();
  int sx = 0, sy = 0;
  for (int i = 0; i < m; ++i) {
    Pt a = f.ring[i], b = f.ring[(i + 1) % n];
    int dx = sign(b.x - a.x), dy = sign(b.y - a.y);
    bool fits = !f.chain_box.empty() && (dx == 0 || sx == 0 || dx == sx) && (dy == 0 || sy == 0 || dy == sy);
    if (fits) {
      if (sx == 0) sx = dx;
      if (sy == 0) sy = dy;
    } else {
      f.chain_box.emplace_back();
      f.chain_start.push_back(i);
      sx = dx;
      sy = dy;
    }
    f.chain[i] = static_cast<int>(f.chain_box.size()) - 1;
    f.chain_box.back().add(a);
    f.chain_box.back().add(b);
  }
  f.chain_start.push_back(m);
}

// First i in [lo, hi) for which pred holds (pred false then true), or hi.
template <class Pred>
int first_where(int lo, int hi, Pred pred) {
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (pred(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// The segments of chain k whose boxes meet `box`: along a monotone chain
// they are one run [lo, hi), found by bisection on each axis (within
// [from, to) when given, a run known to hold them all).
std::pair<int, int> run_meeting(const FlatContour& f, int k, const Box& box, int from = -1, int to = -1) {
  int s0 = f.chain_start[k], s1 = f.chain_start[k + 1];
  int n = static_cast<int>(f.ring.size());
  int lo = from < 0 ? s0 : from, hi = from < 0 ? s1 : to;
  for (int axis = 0; axis < 2 && lo < hi; ++axis) {
    auto v = [&](int i) {
      const Pt& p = f.ring[i < n ? i : i - n];
      return axis == 0 ? p.x : p.y;
    };
    double b0 = axis == 0 ? box.x0 : box.y0, b1 = axis == 0 ? box.x1 : box.y1;
    if (v(s1) >= v(s0)) {  // growing (or constant) along the chain
      lo = std::max(lo, first_where(lo, hi, [&](int i) { return v(i + 1) >= b0; }));
      hi = std::min(hi, first_where(lo, hi, [&](int i) { return v(i) > b1; }));
    } else {
      lo = std::max(lo, first_where(lo, hi, [&](int i) { return v(i + 1) <= b1; }));
      hi = std::min(hi, first_where(lo, hi, [&](int i) { return v(i) < b0; }));
    }
  }
  return {lo, std::max(lo, hi)};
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

// The place at parameter t of segment i, its end (t == 1) as the next vertex.
Place place(const FlatContour& r, int contour, int i, double t) {
  if (t < 1) return {contour, i, t};
  int n = static_cast<int>(r.ring.size());
  return {contour, i + 1 == n ? 0 : i + 1, 0};
}

Pt point_at(const FlatContour& r, const Place& p) {
  const auto& v = r.ring;
  if (p.t == 0) return v[p.index];
  return lerp(v[p.index], v[(p.index + 1) % v.size()], p.t);
}

// The directions from a place back along its ring and on along it (to the
// nearest vertices elsewhere); false at the end of an open ring.
bool rays(const FlatContour& r, const Place& p, Pt at, Pt& back, Pt& out) {
  const auto& v = r.ring;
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

std::vector<Crossing> contact_crossings(std::vector<Contact>& contacts, const std::vector<const FlatContour*>& rings) {
  std::vector<Crossing> out;
  // One meeting can come from several pairs of segments: a place inside a
  // segment then has parameters that differ in the last bits, so meetings
  // are one when their vertices, or segments, are.
  auto key = [](const Contact& k) {
    return std::make_tuple(k.a.contour, k.a.index, k.a.t > 0, k.b.contour, k.b.index, k.b.t > 0);
  };
  // The representative of a meeting is the one with the smallest
  // parameters, whatever order the segment pairs came in.
  std::sort(contacts.begin(), contacts.end(), [&](const Contact& p, const Contact& q) {
    if (key(p) != key(q)) return key(p) < key(q);
    if (p.a.t != q.a.t) return p.a.t < q.a.t;
    return p.b.t < q.b.t;
  });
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
    if (!rays(*rings[k.a.contour], k.a, k.at, ab, ao) || !rays(*rings[k.b.contour], k.b, k.at, bb, bo)) continue;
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

// Crossings of segments of the flattened contours, pair by pair of
// monotone chains: `self` finds those of one contour with itself (not
// between neighbouring segments; a chain never meets itself), otherwise
// those between different contours. Only segments whose boxes meet are
// tested: along the other chain those are one run, found by bisection.
// Besides the proper crossings inside two segments, the boundaries cross
// where one passes through the other at a vertex (the contact test
// above); where they only touch, they do not. The crossings come sorted by
// contour, segment and parameter.
class CrossingFinder {
 public:
  CrossingFinder(const std::vector<const FlatContour*>& rings, bool self) : rings_(rings), self_(self) {}

  // Every segment of chain ka of contour ca against those of chain kb of
  // contour cb that meet it.
  void chains(int ca, int ka, int cb, int kb) {
    const FlatContour &fa = *rings_[ca], &fb = *rings_[cb];
    auto [lo, hi] = run_meeting(fa, ka, fb.chain_box[kb]);
    if (lo == hi) return;
    // What meets a segment of chain ka lies where chain kb meets its box.
    auto [blo, bhi] = run_meeting(fb, kb, fa.chain_box[ka]);
    int na = static_cast<int>(fa.ring.size());
    for (int i = lo; i < hi && blo < bhi; ++i) {
      Box bi;
      bi.add(fa.ring[i]);
      bi.add(fa.ring[i + 1 < na ? i + 1 : 0]);
      auto [jlo, jhi] = run_meeting(fb, kb, bi, blo, bhi);
      for (int j = jlo; j < jhi; ++j) test(ca, i, cb, j);
    }
  }

  std::vector<Crossing> finish() {
    if (!contacts_.empty()) {
      auto more = contact_crossings(contacts_, rings_);
      out_.insert(out_.end(), more.begin(), more.end());
    }
    std::sort(out_.begin(), out_.end(), [](const Crossing& a, const Crossing& b) {
      if (a.ca != b.ca) return a.ca < b.ca;
      if (a.ia != b.ia) return a.ia < b.ia;
      if (a.ib != b.ib) return a.ib < b.ib;
      if (a.sa != b.sa) return a.sa < b.sa;
      return a.sb < b.sb;
    });
    return std::move(out_);
  }

 private:
  struct Seg {
    Pt a, b;
    Box box;
    int contour, index;
  };
  Seg seg(int c, int i) const {
    const auto& r = rings_[c]->ring;
    int n = static_cast<int>(r.size());
    Seg s{r[i], r[i + 1 < n ? i + 1 : 0], {}, c, i};
    s.box.add(s.a);
    s.box.add(s.b);
    return s;
  }

  void test(int ca, int i, int cb, int j) {
    if (self_) {
      int n = static_cast<int>(rings_[ca]->ring.size());
      int d = std::abs(i - j);
      if (d <= 1 || (rings_[ca]->closed && d == n - 1)) return;
    }
    Seg sa = seg(ca, i), sb = seg(cb, j);
    if (!sa.box.overlaps(sb.box)) return;
    // The segment further left first (the one further up the ring on a tie).
    bool a_first = sa.box.x0 < sb.box.x0 || (sa.box.x0 == sb.box.x0 && (ca < cb || (ca == cb && i < j)));
    const Seg& p = a_first ? sa : sb;
    const Seg& q = a_first ? sb : sa;
    double s, u;
    if (segments_cross(p.a, p.b, q.a, q.b, s, u)) {
      const Seg& first = (p.contour < q.contour || (p.contour == q.contour && p.index < q.index)) ? p : q;
      const Seg& second = &first == &p ? q : p;
      double sf = &first == &p ? s : u, ss = &first == &p ? u : s;
      out_.push_back({lerp(p.a, p.b, s), first.contour, first.index, second.contour, second.index, sf, ss});
      return;
    }
    SegmentTouch touch[4];
    int nt = segments_touch(p.a, p.b, q.a, q.b, touch);
    for (int t = 0; t < nt; ++t) {
      Place pa = place(*rings_[p.contour], p.contour, p.index, touch[t].s);
      Place pb = place(*rings_[q.contour], q.contour, q.index, touch[t].u);
      if (pb < pa) std::swap(pa, pb);
      if (self_ && pa.index == pb.index && pa.t == pb.t) continue;
      Pt at = pa.t == 0 ? point_at(*rings_[pa.contour], pa) : point_at(*rings_[pb.contour], pb);
      contacts_.push_back({pa, pb, at});
    }
  }

  const std::vector<const FlatContour*>& rings_;
  bool self_;
  std::vector<Crossing> out_;
  std::vector<Contact> contacts_;
};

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
  std::vector<const FlatContour*> flat(n);
  for (int c = 0; c < n; ++c) flat[c] = &x.flat.get(x.o, c);
  // Pairs of chains of different contours whose boxes meet (the boxes
  // swept by their left edges).
  struct Chain {
    int contour, index;
    const Box* box;
  };
  std::vector<Chain> chains;
  for (int c = 0; c < n; ++c)
    for (int k = 0; k < static_cast<int>(flat[c]->chain_box.size()); ++k) chains.push_back({c, k, &flat[c]->chain_box[k]});
  std::sort(chains.begin(), chains.end(), [](const Chain& p, const Chain& q) { return p.box->x0 < q.box->x0; });
  CrossingFinder find(flat, false);
  for (size_t i = 0; i < chains.size(); ++i)
    for (size_t j = i + 1; j < chains.size() && chains[j].box->x0 <= chains[i].box->x1; ++j) {
      const Chain &p = chains[i], &q = chains[j];
      if (p.contour != q.contour && p.box->overlaps(*q.box)) find.chains(p.contour, p.index, q.contour, q.index);
    }
  for (const Crossing& k : find.finish()) {
    int node = node_of(flat[k.ca]->where, k.ia, x.o.contours[k.ca]);
    x.r.finding(CheckId::Overlapping, k.ca + 1, x.point(k.ca, node), k.at,
                "crosses contour " + std::to_string(k.cb + 1) + " (section from point " +
                    std::to_string(x.point(k.ca, node)) + ")");
  }
  return false;
}

namespace {

// The crossings of contour c with itself, found once per version of it.
const std::vector<Crossing>& self_crossings(Ctx& x, int c) {
  FlatContour& f = x.flat.get(x.o, c);
  if (f.self_found) return f.self;
  // The finder looks rings up by contour: one table for the character,
  // holding only this contour while it runs.
  std::vector<const FlatContour*>& rings = x.flat.lookup;
  rings.resize(x.o.contours.size(), nullptr);
  rings[c] = &f;
  CrossingFinder find(rings, true);
  int nc = static_cast<int>(f.chain_box.size());
  for (int a = 0; a < nc; ++a)
    for (int b = a + 1; b < nc; ++b)
      if (f.chain_box[a].overlaps(f.chain_box[b])) find.chains(c, a, c, b);
  f.self = find.finish();
  rings[c] = nullptr;
  f.self_found = true;
  return f.self;
}

}  // namespace

bool self_overlapping(Ctx& x, double loop_tol, bool snails_only) {
  bool changed = false;
  CheckId id = snails_only ? CheckId::Snails : CheckId::SelfOverlapping;
  for (int c = 0; c < static_cast<int>(x.o.contours.size()); ++c) {
    for (int round = 0; round < 64; ++round) {
      Contour& ct = x.o.contours[c];
      const std::vector<Crossing>& found = self_crossings(x, c);
      const FlatContour& flat = x.flat.get(x.o, c);
      const std::vector<Pt>& ring = flat.ring;
      const std::vector<FlatRef>& where = flat.where;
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
      x.flat.changed(c);
    }
  }
  return changed;
}


FlatContour& FlatCache::get(const Outline& o, int c) {
  if (items_.size() != o.contours.size()) items_.resize(o.contours.size());
  auto& f = items_[c];
  if (!f) {
    f = std::make_unique<FlatContour>();
    f->ring = flatten(o.contours[c], kFlatTol, &f->where);
    f->closed = o.contours[c].closed;
    for (const Pt& p : f->ring) f->box.add(p);
    make_chains(*f);
  }
  return *f;
}

const Nesting& FlatCache::nesting(const Outline& o) {
  if (!nest_valid_ || nest_.depth.size() != o.contours.size()) {
    std::vector<const std::vector<Pt>*> rings;
    for (int c = 0; c < static_cast<int>(o.contours.size()); ++c) rings.push_back(&get(o, c).ring);
    nest_ = contourcheck::nesting(o, rings);
    nest_valid_ = true;
  }
  return nest_;
}

void FlatCache::changed(int c) {
  if (c < static_cast<int>(items_.size())) items_[c].reset();
  nest_valid_ = false;
}

void FlatCache::reorder(const std::vector<int>& order) {
  std::vector<std::unique_ptr<FlatContour>> out(order.size());
  for (size_t k = 0; k < order.size(); ++k)
    if (order[k] < static_cast<int>(items_.size())) out[k] = std::move(items_[order[k]]);
  items_ = std::move(out);
  nest_valid_ = false;
}

}  // namespace contourcheck::detail
