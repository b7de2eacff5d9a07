// Exact places where sections meet: cubic against cubic by subdivision and
// Newton refinement, cubic against segment through the roots of its
// distance polynomial, segment against segment in closed form.
#include <algorithm>
#include <cmath>

#include "outside/outlinegeom/geom.h"

namespace outlinegeom {

namespace {

using contourcheck::cross;
using contourcheck::dist;
using contourcheck::dot;

Box box_of(const Cubic& q) {
  Box b;
  b.add(q.p0);
  b.add(q.p1);
  b.add(q.p2);
  b.add(q.p3);
  return b;
}

// Largest distance of the controls from the chord: the part is flat when small.
double flatness(const Cubic& q) {
  double t;
  return std::max(nearest_on_segment(q.p0, q.p3, q.p1, &t), nearest_on_segment(q.p0, q.p3, q.p2, &t));
}

// Newton's method on a(s) - b(t) = 0 from (s, t); true when it converged
// inside the parameter ranges (small overshoots clamped).
bool refine(const Cubic& a, const Cubic& b, double& s, double& t, double tol) {
  for (int it = 0; it < 40; ++it) {
    Pt f = a.at(s) - b.at(t);
    if (contourcheck::length(f) <= tol) break;
    Pt da = a.derivative(s), db = b.derivative(t);
    // f + da ds - db dt = 0
    double det = -da.x * db.y + db.x * da.y;
    if (std::fabs(det) < 1e-300) return false;
    double ds = (-f.x * -db.y - -db.x * -f.y) / det;
    double dt = (da.x * -f.y - -f.x * da.y) / det;
    s += ds;
    t += dt;
    if (!std::isfinite(s) || !std::isfinite(t) || s < -0.01 || s > 1.01 || t < -0.01 || t > 1.01) return false;
  }
  s = std::clamp(s, 0.0, 1.0);
  t = std::clamp(t, 0.0, 1.0);
  return dist(a.at(s), b.at(t)) <= tol * 16;
}

void add_unique(std::vector<Crossing>& out, const Crossing& c) {
  for (const Crossing& o : out)
    if (std::fabs(o.ta - c.ta) < 1e-7 && std::fabs(o.tb - c.tb) < 1e-7) return;
  out.push_back(c);
}

struct Search {
  const Cubic &a, &b;
  double tol;
  int limit;
  int leaves = 0;
  bool crowded = false;
  std::vector<Crossing> out;

  void run(const Cubic& pa, double a0, double a1, const Cubic& pb, double b0, double b1, int depth) {
    if (crowded) return;
    Box ba = box_of(pa), bb = box_of(pb);
    const double slack = 1e-6 * (1 + ba.extent() + bb.extent());
    ba.x0 -= slack, ba.y0 -= slack, ba.x1 += slack, ba.y1 += slack;
    if (!ba.overlaps(bb)) return;
    const bool flat_a = flatness(pa) < 1e-4, flat_b = flatness(pb) < 1e-4;
    if ((flat_a && flat_b) || depth > 48) {
      // Leaves: the chords' crossing, or the nearest ends, starts Newton.
      if (++leaves > limit * 16) {
        crowded = true;
        return;
      }
      // Ends that meet (a shared anchor, a tangent joint) are places too.
      const Pt ea[2] = {pa.p0, pa.p3}, eb[2] = {pb.p0, pb.p3};
      const double pa_t[2] = {a0, a1}, pb_t[2] = {b0, b1};
      bool ends = false;
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
          if (dist(ea[i], eb[j]) <= tol) {
            add_unique(out, {pa_t[i], pb_t[j], (ea[i] + eb[j]) * 0.5});
            ends = true;
          }
      if (ends) return;
      Crossing c;
      double s, t;
      if (segment_crossing(pa.p0, pa.p3, pb.p0, pb.p3, c)) {
        s = a0 + (a1 - a0) * c.ta;
        t = b0 + (b1 - b0) * c.tb;
      } else {
        s = (a0 + a1) / 2;
        t = (b0 + b1) / 2;
      }
      if (refine(a, b, s, t, tol)) add_unique(out, {s, t, (a.at(s) + b.at(t)) * 0.5});
      return;
    }
    // Split the larger part.
    if (!flat_a && (flat_b || ba.extent() >= bb.extent())) {
      Cubic l, r;
      pa.split(0.5, l, r);
      const double m = (a0 + a1) / 2;
      run(l, a0, m, pb, b0, b1, depth + 1);
      run(r, m, a1, pb, b0, b1, depth + 1);
    } else {
      Cubic l, r;
      pb.split(0.5, l, r);
      const double m = (b0 + b1) / 2;
      run(pa, a0, a1, l, b0, m, depth + 1);
      run(pa, a0, a1, r, m, b1, depth + 1);
    }
  }
};

// Real roots in [0, 1] of c0 + c1 t + c2 t^2 + c3 t^3, by sign changes on
// a fine grid refined by bisection, and touching minima of |f| near zero.
std::vector<double> unit_roots(double c0, double c1, double c2, double c3, double zero) {
  auto f = [&](double t) { return ((c3 * t + c2) * t + c1) * t + c0; };
  constexpr int kSteps = 64;
  std::vector<double> roots;
  double prev_t = 0, prev = f(0);
  if (std::fabs(prev) <= zero) roots.push_back(0);
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps, v = f(t);
    if (std::fabs(v) <= zero) {
      if (roots.empty() || t - roots.back() > 1.0 / kSteps) roots.push_back(t);
    } else if ((prev < 0) != (v < 0) && std::fabs(prev) > zero) {
      double lo = prev_t, hi = t, flo = prev;
      for (int k = 0; k < 80 && hi - lo > 1e-15; ++k) {
        const double m = (lo + hi) / 2, fm = f(m);
        if ((fm < 0) == (flo < 0))
          lo = m, flo = fm;
        else
          hi = m;
      }
      roots.push_back((lo + hi) / 2);
    }
    prev_t = t;
    prev = v;
  }
  return roots;
}

}  // namespace

bool segment_crossing(Pt a0, Pt a1, Pt b0, Pt b1, Crossing& out) {
  const Pt da = a1 - a0, db = b1 - b0;
  const double den = cross(da, db);
  if (den == 0 || !std::isfinite(den)) return false;
  const Pt w = b0 - a0;
  const double s = cross(w, db) / den, t = cross(w, da) / den;
  if (s < 0 || s > 1 || t < 0 || t > 1) return false;
  out = {s, t, (a0 + da * s + b0 + db * t) * 0.5};
  return true;
}

std::vector<Crossing> cubic_crossings(const Cubic& a, const Cubic& b, bool* overlap, int limit) {
  if (overlap) *overlap = false;
  for (const Pt& p : {a.p0, a.p1, a.p2, a.p3, b.p0, b.p1, b.p2, b.p3})
    if (!finite(p)) return {};
  const double size = std::max({box_of(a).extent(), box_of(b).extent(), 1.0});
  Search s{a, b, 1e-9 * size, limit, 0, false, {}};
  s.run(a, 0, 1, b, 0, 1, 0);
  if (overlap) *overlap = s.crowded || static_cast<int>(s.out.size()) > limit;
  if (static_cast<int>(s.out.size()) > limit) s.out.resize(limit);
  std::sort(s.out.begin(), s.out.end(), [](const Crossing& x, const Crossing& y) { return x.ta < y.ta; });
  return s.out;
}

std::vector<Crossing> cubic_segment_crossings(const Cubic& a, Pt p, Pt q) {
  std::vector<Crossing> out;
  for (const Pt& v : {a.p0, a.p1, a.p2, a.p3, p, q})
    if (!finite(v)) return out;
  const Pt d = q - p;
  const double len = contourcheck::length(d);
  if (len <= 0) return out;
  // Signed distances of the controls from the line, times len.
  const double d0 = cross(d, a.p0 - p), d1 = cross(d, a.p1 - p), d2 = cross(d, a.p2 - p), d3 = cross(d, a.p3 - p);
  // Bernstein to power form.
  const double c0 = d0, c1 = 3 * (d1 - d0), c2 = 3 * (d2 - 2 * d1 + d0), c3 = d3 - 3 * d2 + 3 * d1 - d0;
  const double size = std::max(box_of(a).extent(), len);
  for (double t : unit_roots(c0, c1, c2, c3, 1e-12 * size * len)) {
    // Newton on the distance (the bisection is exact to rounding already).
    for (int it = 0; it < 4; ++it) {
      const double f = cross(d, a.at(t) - p), df = cross(d, a.derivative(t));
      if (df == 0) break;
      const double nt = std::clamp(t - f / df, 0.0, 1.0);
      if (std::fabs(cross(d, a.at(nt) - p)) > std::fabs(f)) break;
      t = nt;
    }
    const Pt at = a.at(t);
    const double u = dot(at - p, d) / (len * len);
    if (u < -1e-12 || u > 1 + 1e-12) continue;
    const double uc = std::clamp(u, 0.0, 1.0);
    add_unique(out, {t, uc, (at + (p + d * uc)) * 0.5});
  }
  return out;
}

}  // namespace outlinegeom
