/*
 * Cuts, measures and flattens cubic sections, offsets closed polygons and turns polylines back
 * into cubics. Nothing is kept between calls: results travel through return values and output
 * arguments. Refitting runs in layers: fit_ring cuts a ring at its corners, fit_run halves each
 * run until a section fits, and fit_cubic solves for one section, measuring its error with the
 * nearest-point searches. Both ring functions first drop repeated vertices, since an edge without
 * length has no direction.
 */
#include "outside/outlinegeom/geom.h"

#include <algorithm>
#include <cmath>

namespace outlinegeom {

using contourcheck::cross;
using contourcheck::dist;
using contourcheck::dot;
using contourcheck::length;
using contourcheck::lerp;
using contourcheck::unit;

bool finite(Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Cubic sub_cubic(const Cubic& q, double t0, double t1) {
  if (t0 > t1) {
    Cubic r = sub_cubic(q, t1, t0);
    return {r.p3, r.p2, r.p1, r.p0};
  }
  Cubic a, b, c, d;
  q.split(t1, a, b);  // a: 0..t1
  // Here t0 <= t1 <= 0, so the part is the start point alone; returning now avoids dividing by
  // zero below.
  if (t1 <= 0) return {q.p0, q.p0, q.p0, q.p0};
  a.split(t0 / t1, c, d);  // d: t0..t1
  // The splits round differently from at(), so the ends are evaluated on q itself; parts cut at
  // the same parameter then share an identical point.
  d.p0 = q.at(t0);
  d.p3 = q.at(t1);
  return d;
}

double nearest_on_segment(Pt a, Pt b, Pt p, double* t) {
  Pt d = b - a;
  double l2 = dot(d, d);
  // For a = (0, 0), b = (10, 0), p = (-5, 3) the projection is -50 / 100 = -0.5, clamped to 0, so
  // the distance is taken to a.
  double s = l2 > 0 ? std::clamp(dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
  if (t) *t = s;
  return dist(p, a + d * s);
}

// Sampling comes first because the distance can have several local minima, and Newton's method
// alone would settle in whichever is near its start.
double nearest_on_cubic(const Cubic& q, Pt p, double* t) {
  constexpr int kSamples = 48;
  double best_t = 0, best = dist(p, q.p0);
  for (int i = 1; i <= kSamples; ++i) {
    double s = static_cast<double>(i) / kSamples;
    double d = dist(p, q.at(s));
    if (d < best) best = d, best_t = s;
  }
  // Newton steps on (q(t) - p) . q'(t) = 0 from the best sample, kept
  // within the sample's neighbourhood.
  double lo = std::max(0.0, best_t - 1.0 / kSamples), hi = std::min(1.0, best_t + 1.0 / kSamples);
  double s = best_t;
  for (int it = 0; it < 8; ++it) {
    Pt d1 = q.derivative(s);
    Pt e = q.at(s) - p;
    // Second derivative of the cubic.
    Pt a = q.p0, b = q.p1, c = q.p2, dd = q.p3;
    Pt d2 = ((c - b * 2 + a) * (1 - s) + (dd - c * 2 + b) * s) * 6;
    // f is half the derivative of the squared distance and g is the derivative of f, so f / g is
    // the Newton step.
    double f = dot(e, d1), g = dot(d1, d1) + dot(e, d2);
    if (g == 0 || !std::isfinite(g)) break;
    double n = std::clamp(s - f / g, lo, hi);
    if (std::fabs(n - s) < 1e-12) break;
    s = n;
  }
  double d = dist(p, q.at(s));
  // Newton may also head for a maximum, so its result counts only when it beats the best sample.
  if (d < best) best = d, best_t = s;
  if (t) *t = best_t;
  return best;
}

void flatten_cubic(const Cubic& q, double tol, std::vector<Pt>& out, std::vector<double>* ts) {
  Pt d1 = q.p0 - q.p1 * 2 + q.p2, d2 = q.p1 - q.p2 * 2 + q.p3;
  double m = 0.75 * std::max(length(d1), length(d2));
  // A chord over a step of 1/n strays at most |q''| / (8 n^2), and q'' is at most 6 times the
  // larger second difference, hence the 0.75. Controls (0,0), (100,200), (300,-100), (400,100)
  // with tol 0.05 give m = 382.4 and 88 steps.
  double want = std::ceil(std::sqrt(m / std::max(tol, 1e-9)));
  int steps = want >= 256 ? 256 : (want >= 1 ? static_cast<int>(want) : 1);  // also for NaN
  for (int s = 1; s <= steps; ++s) {
    double t = static_cast<double>(s) / steps;
    out.push_back(s == steps ? q.p3 : q.at(t));
    if (ts) ts->push_back(t);
  }
}

namespace {

// Intersection of the lines p + s * u and q + r * v; false when parallel.
bool line_meet(Pt p, Pt u, Pt q, Pt v, Pt& out) {
  double den = cross(u, v);
  // offset_ring passes unit directions, so den is the sine of the angle between the lines.
  if (std::fabs(den) < 1e-12) return false;
  double s = cross(q - p, v) / den;
  out = p + u * s;
  return true;
}

}  // namespace

std::vector<Pt> offset_ring(const std::vector<Pt>& ring_in, double dx, double dy, bool bevel, double mitre_limit,
                            std::vector<int>* from) {
  std::vector<Pt> ring;
  for (const Pt& p : ring_in)
    if (ring.empty() || dist(p, ring.back()) > 1e-9) ring.push_back(p);
  while (ring.size() > 1 && dist(ring.front(), ring.back()) <= 1e-9) ring.pop_back();
  const size_t n = ring.size();
  std::vector<Pt> out;
  if (n < 2) return out;
  // Edge i runs from vertex i to i + 1; its shift.
  std::vector<Pt> dir(n), shift(n);
  for (size_t i = 0; i < n; ++i) {
    Pt d = unit(ring[(i + 1) % n] - ring[i]);
    Pt nrm{-d.y, d.x};  // left of travel
    dir[i] = d;
    // With dx = 10, dy = 5 an edge going up moves by (-10, 0) and one going right by (0, 5); their
    // corner (0, 100) is mitred to (-10, 105).
    shift[i] = {nrm.x * dx, nrm.y * dy};
  }
  const double reach = std::max(std::fabs(dx), std::fabs(dy)) * mitre_limit;
  if (from) from->clear();
  for (size_t i = 0; i < n; ++i) {
    // A vertex yields one to three points, so the entries for the previous vertex are filled in
    // here, once its points are out; the resize after the loop covers the last vertex.
    if (from) from->resize(out.size(), static_cast<int>(i) - 1);
    size_t pe = (i + n - 1) % n;  // edge arriving at vertex i
    Pt v = ring[i];
    Pt a = v + shift[pe], b = v + shift[i];
    // The edges run straight on, so one point is enough and no line intersection is needed.
    if (dist(a, b) < 1e-9) {
      out.push_back(a);
      continue;
    }
    // A convex corner (for the offset) is one where the shifted lines part.
    double turn = cross(dir[pe], dir[i]);
    // A right turn opens when the offset goes left. In a clockwise square, turn is -1 at each
    // corner: opening for distances of 10, closing for -10.
    bool opening = (turn < 0) == (dx + dy > 0);
    Pt m;
    bool met = line_meet(a, dir[pe], b, dir[i], m);
    if (!met) {
      out.push_back(a);
      out.push_back(b);
    } else if (opening && (bevel || dist(m, v) > reach)) {
      out.push_back(a);
      out.push_back(b);
    } else if (!opening) {
      // A closing corner: the ends of both edges with the corner between.
      // Where the offset outgrows the edges the loops this makes turn the
      // other way, and the union that follows drops them.
      out.push_back(a);
      // Offsetting the clockwise square 0..100 by -10 gives (0, 10), (0, 0), (10, 0) at its corner
      // (0, 0).
      out.push_back(v);
      out.push_back(b);
    } else {
      out.push_back(m);
    }
  }
  if (from) from->resize(out.size(), static_cast<int>(n) - 1);
  return out;
}

// Both tangents point into the curve, t1 backwards from the last point. Only the two handle
// lengths are unknown; each pass solves for them, then moves the parameters.
Cubic fit_cubic(const std::vector<Pt>& pts, Pt t0, Pt t1, double* error) {
  const size_t n = pts.size();
  Pt p0 = pts.front(), p3 = pts.back();
  double chord = dist(p0, p3);
  if (length(t0) == 0) t0 = unit(p3 - p0);
  if (length(t1) == 0) t1 = unit(p0 - p3);
  Cubic q{p0, p0 + t0 * (chord / 3), p3 + t1 * (chord / 3), p3};
  if (n <= 2) {
    if (error) *error = 0;
    return q;
  }
  std::vector<double> u(n, 0);
  // Initial parameters are proportional to the length travelled along the polyline.
  for (size_t i = 1; i < n; ++i) u[i] = u[i - 1] + dist(pts[i], pts[i - 1]);
  double total = u.back();
  if (total <= 0) {
    if (error) *error = 0;
    return q;
  }
  for (double& v : u) v /= total;
  for (int pass = 0; pass < 4; ++pass) {
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (size_t i = 0; i < n; ++i) {
      double s = u[i], r = 1 - s;
      double b0 = r * r * r, b1 = 3 * s * r * r, b2 = 3 * s * s * r, b3 = s * s * s;
      Pt a1 = t0 * b1, a2 = t1 * b2;
      c00 += dot(a1, a1);
      c01 += dot(a1, a2);
      c11 += dot(a2, a2);
      // What remains of the point after the fixed ends' share; the two handles must account for
      // it.
      Pt rest = pts[i] - (p0 * (b0 + b1) + p3 * (b2 + b3));
      x0 += dot(a1, rest);
      x1 += dot(a2, rest);
    }
    double det = c00 * c11 - c01 * c01;
    double al = 0, ar = 0;
    if (std::fabs(det) > 1e-12) {
      al = (x0 * c11 - x1 * c01) / det;
      ar = (c00 * x1 - c01 * x0) / det;
    }
    // A handle that is negative or tiny would flip or lose its tangent, and a huge one would loop,
    // so both fall back to a third of the chord. The negated comparisons also catch NaN.
    if (!(al > 1e-6 * chord) || !(ar > 1e-6 * chord) || al > 3 * total || ar > 3 * total) al = ar = chord / 3;
    q = {p0, p0 + t0 * al, p3 + t1 * ar, p3};
    // Reparametrise towards the nearest points.
    for (size_t i = 1; i + 1 < n; ++i) {
      double s = u[i];
      Pt d1 = q.derivative(s), e = q.at(s) - pts[i];
      Pt d2 = ((q.p2 - q.p1 * 2 + q.p0) * (1 - s) + (q.p3 - q.p2 * 2 + q.p1) * s) * 6;
      double g = dot(d1, d1) + dot(e, d2);
      // The step is taken only where g is positive, as at a minimum of the distance; the end
      // parameters stay 0 and 1.
      if (g > 0) u[i] = std::clamp(s - dot(e, d1) / g, 0.0, 1.0);
    }
  }
  if (error) {
    double worst = 0;
    for (size_t i = 1; i + 1 < n; ++i) worst = std::max(worst, nearest_on_cubic(q, pts[i], nullptr));
    // The curve must not stray from the polyline between its points either.
    for (int k = 1; k < 8; ++k) {
      Pt c = q.at(k / 8.0);
      double best = 1e300;
      for (size_t i = 0; i + 1 < n; ++i) best = std::min(best, nearest_on_segment(pts[i], pts[i + 1], c, nullptr));
      worst = std::max(worst, best);
    }
    *error = worst;
  }
  return q;
}

namespace {

// Appends sections in travel order, so the first half must be fitted before the second. Needs at
// least two points.
void fit_run(const std::vector<Pt>& pts, Pt t0, Pt t1, double tol, std::vector<FittedSection>& out, int depth) {
  if (pts.size() == 2) {
    out.push_back({{pts[0], lerp(pts[0], pts[1], 1.0 / 3), lerp(pts[0], pts[1], 2.0 / 3), pts[1]}, true});
    return;
  }
  // The points must also project strictly between the ends; a run that doubles back on its own
  // line is no straight section.
  bool line = true;
  for (size_t i = 1; i + 1 < pts.size() && line; ++i)
    line = contourcheck::line_distance(pts[i], pts.front(), pts.back()) <= tol * 0.5 &&
           contourcheck::line_param(pts[i], pts.front(), pts.back()) > 0 &&
           contourcheck::line_param(pts[i], pts.front(), pts.back()) < 1;
  if (line) {
    out.push_back({{pts.front(), lerp(pts.front(), pts.back(), 1.0 / 3), lerp(pts.front(), pts.back(), 2.0 / 3),
                    pts.back()},
                   true});
    return;
  }
  double err = 0;
  Cubic q = fit_cubic(pts, t0, t1, &err);
  // Past this depth the cubic is kept even if it misses tol, which bounds the recursion.
  if (err <= tol || depth > 24) {
    out.push_back({q, false});
    return;
  }
  // Split at the point farthest from the chord-fitted curve, with a
  // smooth tangent there.
  size_t worst = pts.size() / 2;
  double wd = -1;
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    double d = nearest_on_cubic(q, pts[i], nullptr);
    if (d > wd) wd = d, worst = i;
  }
  // Both halves use this tangent, negated for the first because end tangents point backwards, so
  // the sections join without a kink.
  Pt tm = unit(pts[worst + 1] - pts[worst - 1]);
  // The split point goes into both halves; being an inner point, it leaves each with at least two
  // points and fewer than before.
  std::vector<Pt> a(pts.begin(), pts.begin() + static_cast<long>(worst) + 1), b(pts.begin() + static_cast<long>(worst), pts.end());
  fit_run(a, t0, tm * -1, tol, out, depth + 1);
  fit_run(b, tm, t1, tol, out, depth + 1);
}

}  // namespace

std::vector<FittedSection> fit_ring(const std::vector<Pt>& ring_in, double tol, double corner_degrees) {
  std::vector<Pt> ring;
  for (const Pt& p : ring_in)
    if (ring.empty() || dist(p, ring.back()) > 1e-9) ring.push_back(p);
  while (ring.size() > 1 && dist(ring.front(), ring.back()) <= 1e-9) ring.pop_back();
  std::vector<FittedSection> out;
  const size_t n = ring.size();
  if (n < 2) return out;
  std::vector<size_t> corners;
  for (size_t i = 0; i < n; ++i) {
    Pt a = ring[(i + n - 1) % n], b = ring[i], c = ring[(i + 1) % n];
    if (contourcheck::angle_between(b - a, c - b) > corner_degrees) corners.push_back(i);
  }
  bool smooth_start = corners.empty();
  // A ring without corners, such as a circle of 200 points turning 1.8 degrees each, still needs a
  // start, so vertex 0 serves as both ends.
  if (smooth_start) corners.push_back(0);
  for (size_t k = 0; k < corners.size(); ++k) {
    size_t from = corners[k], to = corners[(k + 1) % corners.size()];
    std::vector<Pt> run;
    for (size_t i = from;; i = (i + 1) % n) {
      run.push_back(ring[i]);
      // With a single corner, from equals to; the size test lets the run go all the way round and
      // end on a copy of its start.
      if (run.size() > 1 && i == to) break;
      if (run.size() > n + 1) break;
    }
    Pt t0{}, t1{};
    if (smooth_start) {
      // Opposite tangents across vertex 0 make the closed curve smooth where it starts and ends.
      t0 = unit(ring[1 % n] - ring[n - 1]);
      t1 = t0 * -1;
    }
    if (length(t0) == 0) t0 = unit(run[1] - run[0]);
    if (length(t1) == 0) t1 = unit(run[run.size() - 2] - run.back());
    fit_run(run, t0, t1, tol, out, 0);
  }
  return out;
}

}  // namespace outlinegeom
