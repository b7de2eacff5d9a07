// Outline booleans: flatten, combine as polygons, rebuild the sections.
#include <algorithm>
#include <cmath>
#include <map>

#include "outside/hiddenline/hiddenline.h"
#include "outside/outlinegeom/geom.h"

namespace hiddenline {

using contourcheck::Contour;
using contourcheck::Cubic;
using contourcheck::Node;
using contourcheck::Outline;

namespace {

// One flattened input contour: its vertices and, for each, the section and
// curve parameter it stands on (t = 0 at the section's anchor).
struct Flat {
  const Contour* contour;
  std::vector<Pt> pts;
  std::vector<int> section;
  std::vector<double> t;
};

// A place where the contour meets another section: its parameter on the
// section and the point, shared exactly by both flattenings.
struct Split {
  double t;
  Pt p;
};
using Splits = std::vector<std::vector<Split>>;  // per section

// Flattened vertices of a contour, each curve flattened piecewise between
// its splits so that every split is a vertex.
Flat flatten_contour(const Contour& c, const Splits& splits) {
  Flat f{&c, {}, {}, {}};
  int ns = c.sections();
  for (int s = 0; s < ns; ++s) {
    f.pts.push_back(c.nodes[s].p);
    f.section.push_back(s);
    f.t.push_back(0);
    const std::vector<Split>& sp = splits[s];
    if (!c.is_curve(s)) {
      for (const Split& x : sp) {
        f.pts.push_back(x.p);
        f.section.push_back(s);
        f.t.push_back(x.t);
      }
      continue;
    }
    const Cubic q = c.cubic(s);
    double t0 = 0;
    for (size_t k = 0; k <= sp.size(); ++k) {
      const double t1 = k < sp.size() ? sp[k].t : 1.0;
      std::vector<Pt> pts;
      std::vector<double> ts;
      outlinegeom::flatten_cubic(outlinegeom::sub_cubic(q, t0, t1), kFlatTolerance, pts, &ts);
      for (size_t j = 0; j + 1 < pts.size(); ++j) {  // the last is the split or the next anchor
        f.pts.push_back(pts[j]);
        f.section.push_back(s);
        f.t.push_back(t0 + (t1 - t0) * ts[j]);
      }
      if (k < sp.size()) {
        f.pts.push_back(sp[k].p);
        f.section.push_back(s);
        f.t.push_back(t1);
      }
      t0 = t1;
    }
  }
  return f;
}

// The exact places where sections of the contours meet, as splits of the
// sections they lie inside. Flattening both curves through the same point
// makes the polygons cross there and not where their chords happen to
// cross: at shallow crossings those lie far along the curves and cross
// again further on. Places at a section's anchor split only the other
// section, at the anchor's own coordinates. Sections that run over each
// other (equal curves) are left to the polygon operation.
std::vector<Splits> crossing_splits(const std::vector<const Contour*>& contours) {
  struct Sec {
    int c, s;
    bool curve;
    Cubic q;
    contourcheck::Box box;
  };
  std::vector<Sec> secs;
  std::vector<Splits> out(contours.size());
  for (int i = 0; i < static_cast<int>(contours.size()); ++i) {
    const Contour& c = *contours[i];
    out[i].resize(c.sections());
    for (int s = 0; s < c.sections(); ++s) {
      Sec x{i, s, c.is_curve(s), c.cubic(s), {}};
      if (!x.curve) x.q = {x.q.p0, x.q.p0, x.q.p3, x.q.p3};
      for (const Pt& p : {x.q.p0, x.q.p1, x.q.p2, x.q.p3}) x.box.add(p);
      if (x.q.p0.x == x.q.p3.x && x.q.p0.y == x.q.p3.y && !x.curve) continue;
      secs.push_back(x);
    }
  }
  std::sort(secs.begin(), secs.end(), [](const Sec& a, const Sec& b) { return a.box.x0 < b.box.x0; });
  constexpr double kAtAnchor = 1e-7;
  auto add = [&](const Sec& x, double t, Pt p) {
    if (contourcheck::dist(p, x.q.p0) <= kAtAnchor || contourcheck::dist(p, x.q.p3) <= kAtAnchor) return;
    out[x.c][x.s].push_back({t, p});
  };
  for (size_t i = 0; i < secs.size(); ++i)
    for (size_t j = i + 1; j < secs.size() && secs[j].box.x0 <= secs[i].box.x1; ++j) {
      const Sec &a = secs[i], &b = secs[j];
      if (!a.box.overlaps(b.box)) continue;
      std::vector<outlinegeom::Crossing> xs;
      if (a.curve && b.curve) {
        bool overlap = false;
        xs = outlinegeom::cubic_crossings(a.q, b.q, &overlap);
        if (overlap) continue;
      } else if (a.curve || b.curve) {
        const Sec& cv = a.curve ? a : b;
        const Sec& ln = a.curve ? b : a;
        xs = outlinegeom::cubic_segment_crossings(cv.q, ln.q.p0, ln.q.p3);
        if (!a.curve)
          for (auto& x : xs) std::swap(x.ta, x.tb);
      } else {
        outlinegeom::Crossing x;
        if (outlinegeom::segment_crossing(a.q.p0, a.q.p3, b.q.p0, b.q.p3, x)) xs.push_back(x);
      }
      for (const auto& x : xs) {
        // At an anchor of either section the place takes its coordinates.
        Pt p = x.p;
        for (const Sec* e : {&a, &b})
          for (const Pt& end : {e->q.p0, e->q.p3})
            if (contourcheck::dist(p, end) <= kAtAnchor) p = end;
        add(a, x.ta, p);
        add(b, x.tb, p);
      }
    }
  // Ascending along each section, places closer than 1e-9 in t as one.
  for (Splits& ss : out)
    for (std::vector<Split>& v : ss) {
      std::sort(v.begin(), v.end(), [](const Split& a, const Split& b) { return a.t < b.t; });
      std::vector<Split> u;
      for (const Split& x : v)
        if (x.t > 1e-12 && x.t < 1 - 1e-12 && (u.empty() || x.t - u.back().t > 1e-9)) u.push_back(x);
      v = std::move(u);
    }
  return out;
}

// A place on a flattened ring: edge index e (from vertex e to e + 1) and
// the fraction along it.
struct Place {
  int ring;
  int edge;
  double frac;
};

struct Located {
  std::vector<Place> places;
};

// Section and parameter of a place.
void section_at(const Flat& f, int edge, double frac, int& s, double& t) {
  int n = static_cast<int>(f.pts.size());
  int next = (edge + 1) % n;
  s = f.section[edge];
  double t0 = f.t[edge];
  double t1 = f.section[next] == s ? f.t[next] : 1.0;
  t = t0 + (t1 - t0) * frac;
  if (t >= 1.0 - 1e-12) {
    s = f.section[next];
    t = f.section[next] == f.section[edge] ? t : 0.0;
  }
}

}  // namespace

bool boolean(const Outline& a, const Outline& b, Op op, Outline& out) {
  std::vector<Flat> flats;
  Polygon pa, pb;
  std::vector<const Contour*> taking;
  std::vector<int> side_of;
  for (int side = 0; side < 2; ++side)
    for (const Contour& c : (side == 0 ? a : b).contours) {
      if (!c.closed || c.nodes.size() < 2) continue;
      bool finite = true;
      for (const Node& nd : c.nodes)
        finite &= outlinegeom::finite(nd.p) && (!nd.curve || (outlinegeom::finite(nd.c1) && outlinegeom::finite(nd.c2)));
      if (!finite) return false;
      taking.push_back(&c);
      side_of.push_back(side);
    }
  const std::vector<Splits> splits = crossing_splits(taking);
  for (size_t i = 0; i < taking.size(); ++i) {
    {
      const int side = side_of[i];
      Flat f = flatten_contour(*taking[i], splits[i]);
      if (f.pts.size() < 3) continue;
      (side == 0 ? pa : pb).push_back(f.pts);
      flats.push_back(std::move(f));
    }
  }
  Result r = boolean(pa, pb, op);
  if (!r.ok) return false;

  // Where each vertex of the result stands on the input rings: input
  // vertices by their exact coordinates, cuts on the edges within reach.
  std::map<std::pair<double, double>, std::vector<Place>> at_vertex;
  for (int i = 0; i < static_cast<int>(flats.size()); ++i)
    for (int k = 0; k < static_cast<int>(flats[i].pts.size()); ++k)
      at_vertex[{flats[i].pts[k].x, flats[i].pts[k].y}].push_back({i, k, 0.0});
  auto edges_near = [&](Pt p, std::vector<Place>& places) {
    constexpr double kReach = 2.0 / 64;
    for (int i = 0; i < static_cast<int>(flats.size()); ++i) {
      const auto& pts = flats[i].pts;
      int n = static_cast<int>(pts.size());
      for (int k = 0; k < n; ++k) {
        Pt u = pts[k], v = pts[(k + 1) % n];
        if (p.x < std::min(u.x, v.x) - kReach || p.x > std::max(u.x, v.x) + kReach ||
            p.y < std::min(u.y, v.y) - kReach || p.y > std::max(u.y, v.y) + kReach)
          continue;
        double t;
        if (outlinegeom::nearest_on_segment(u, v, p, &t) <= kReach) places.push_back({i, k, t});
      }
    }
  };

  Outline result;
  result.format = contourcheck::Format::BE;
  for (const Ring& ring : r.rings) {
    const int m = static_cast<int>(ring.size());
    // Needles where two nearly equal edges of the operands run side by
    // side are no part of a drawn outline: rings thinner than kSliver go.
    double area = 0, perimeter = 0;
    for (int v = 0; v < m; ++v) {
      const Pt& p = ring[v].p;
      const Pt& q = ring[(v + 1) % m].p;
      area += p.x * q.y - q.x * p.y;
      perimeter += contourcheck::dist(p, q);
    }
    area = std::fabs(area) / 2;
    if (perimeter <= 0 || area / perimeter < kSliver) continue;
    std::vector<std::vector<Place>> loc(m);
    for (int v = 0; v < m; ++v) {
      if (!ring[v].cut) {
        auto it = at_vertex.find({ring[v].p.x, ring[v].p.y});
        if (it != at_vertex.end()) loc[v] = it->second;
      }
      if (loc[v].empty()) edges_near(ring[v].p, loc[v]);
    }
    // Each edge of the result lies on one input edge: the ring, the
    // parameters at both ends along that ring (vertex index + fraction),
    // and the direction of travel.
    struct Piece {
      int ring = -1;
      double u0 = 0, u1 = 0;  // positions along the ring, unwrapped
    };
    std::vector<Piece> pieces(m);
    for (int v = 0; v < m; ++v) {
      int w = (v + 1) % m;
      double best = 1e300;
      for (const Place& p : loc[v])
        for (const Place& q : loc[w]) {
          if (p.ring != q.ring) continue;
          int n = static_cast<int>(flats[p.ring].pts.size());
          double u0 = p.edge + p.frac, u1 = q.edge + q.frac;
          // The shortest way between them along the ring; one edge at most.
          double d = u1 - u0;
          if (d > n / 2.0) d -= n;
          if (d < -n / 2.0) d += n;
          if (std::fabs(d) > 1.0 + 1e-9 || std::fabs(d) < 1e-12) continue;
          if (std::fabs(d) < best) best = std::fabs(d), pieces[v] = {p.ring, u0, u0 + d};
        }
    }
    // Nodes at every vertex whose pieces change ring or direction, at cuts,
    // and at the input anchors passed.
    Contour c;
    c.closed = true;
    auto place_of = [&](const Piece& pc, double u, int& s, double& t) {
      const Flat& f = flats[pc.ring];
      int n = static_cast<int>(f.pts.size());
      double w = std::fmod(u, n);
      if (w < 0) w += n;
      int e = static_cast<int>(std::floor(w));
      if (e >= n) e = n - 1;
      section_at(f, e, w - e, s, t);
    };
    // Split the ring into runs of pieces on one input ring going one way.
    std::vector<int> run_start;
    for (int v = 0; v < m; ++v) {
      const Piece& pc = pieces[v];
      const Piece& pv = pieces[(v + m - 1) % m];
      bool fwd = pc.u1 > pc.u0, pfwd = pv.u1 > pv.u0;
      int nring = pc.ring >= 0 ? static_cast<int>(flats[pc.ring].pts.size()) : 1;
      double gap = std::fmod(std::fabs(pv.u1 - pc.u0), nring);
      bool joins = pc.ring >= 0 && pv.ring == pc.ring && fwd == pfwd && !ring[v].cut &&
                   std::min(gap, nring - gap) < 1e-9;
      if (!joins) run_start.push_back(v);
    }
    if (run_start.empty()) run_start.push_back(0);
    const int nr = static_cast<int>(run_start.size());
    for (int k = 0; k < nr; ++k) {
      int v0 = run_start[k];
      int v1 = k + 1 < nr ? run_start[k + 1] : run_start[0] + m;
      const Piece& first = pieces[v0];
      if (first.ring < 0) {
        // No input edge under these vertices: straight sections.
        for (int v = v0; v < v1; ++v) {
          Node nd;
          nd.p = ring[v % m].p;
          c.nodes.push_back(nd);
        }
        continue;
      }
      const Flat& f = flats[first.ring];
      const Contour& src = *f.contour;
      int n = static_cast<int>(f.pts.size());
      bool fwd = first.u1 > first.u0;
      // The run covers ring positions u from U0 to U1.
      double U0 = first.u0;
      double U1 = U0;
      for (int v = v0; v < v1; ++v) {
        const Piece& pc = pieces[v % m];
        double d = pc.u1 - pc.u0;
        U1 += d;
      }
      // The anchors of the source strictly inside the run (and at its start).
      std::vector<double> cuts{U0};
      {
        double lo = std::min(U0, U1), hi = std::max(U0, U1);
        std::vector<double> inside;
        for (int vtx = 0; vtx < n; ++vtx) {
          if (f.t[vtx] != 0.0) continue;
          for (int wrap = -2; wrap <= 2; ++wrap) {
            double u = static_cast<double>(vtx) + wrap * n;
            if (u > lo + 1e-9 && u < hi - 1e-9) inside.push_back(u);
          }
        }
        std::sort(inside.begin(), inside.end());
        if (!fwd) std::reverse(inside.begin(), inside.end());
        cuts.insert(cuts.end(), inside.begin(), inside.end());
      }
      cuts.push_back(U1);
      for (size_t j = 0; j + 1 < cuts.size(); ++j) {
        const double ua = cuts[j], ub = cuts[j + 1];
        const double lo = std::min(ua, ub), hi = std::max(ua, ub);
        int s, s2, sa;
        double tlo, thi, ta;
        place_of(first, lo, s, tlo);
        place_of(first, hi, s2, thi);
        if (s2 != s || thi == 0.0) thi = 1.0;  // hi on the next anchor
        place_of(first, ua, sa, ta);
        Node nd;
        bool cut = j == 0 && ring[v0 % m].cut;
        if (j == 0) {
          nd.p = ring[v0 % m].p;
        } else {
          double w = std::fmod(std::fmod(ua, n) + n, n);
          nd.p = f.pts[static_cast<int>(std::lround(w)) % n];
        }
        nd.kind = !cut && ta == 0.0 ? src.nodes[sa].kind : contourcheck::kCorner;
        if (src.is_curve(s)) {
          Cubic q = src.cubic(s);
          Cubic part = tlo == 0.0 && thi == 1.0 ? q : outlinegeom::sub_cubic(q, tlo, thi);
          if (!fwd) part = {part.p3, part.p2, part.p1, part.p0};
          Pt d0 = nd.p - part.p0;  // the node may sit on the grid, off the curve
          nd.curve = true;
          nd.c1 = part.p1 + d0;
          nd.c2 = part.p2;
        }
        c.nodes.push_back(nd);
      }
    }
    // Move each curve's second control with its end anchor where that
    // anchor sits off the curve (a cut on the grid).
    const int nn = static_cast<int>(c.nodes.size());
    if (nn < 2) continue;
    // Remove nodes repeating their predecessor.
    Contour clean;
    clean.closed = true;
    for (int i = 0; i < nn; ++i) {
      const Node& nd = c.nodes[i];
      const Node& nx = c.nodes[(i + 1) % nn];
      if (contourcheck::dist(nd.p, nx.p) < 1e-9 && nn > 2) {
        // keep the curve of the later one
        continue;
      }
      clean.nodes.push_back(nd);
    }
    if (clean.nodes.size() < 2) continue;
    for (auto& nd : clean.nodes)
      if (nd.kind != contourcheck::kCorner && nd.kind != contourcheck::kTangent) nd.kind = contourcheck::kCorner;
    result.contours.push_back(std::move(clean));
  }
  out = std::move(result);
  return true;
}

}  // namespace hiddenline
