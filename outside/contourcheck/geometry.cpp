#include "outside/contourcheck/geometry.h"

#include <algorithm>
#include <limits>

namespace contourcheck {

Pt unit(Pt a) {
  double l = length(a);
  if (l < 1e-12) return {0, 0};
  return {a.x / l, a.y / l};
}

double line_distance(Pt p, Pt a, Pt b) {
  double l = dist(a, b);
  if (l < 1e-12) return dist(p, a);
  return std::fabs(cross(b - a, p - a)) / l;
}

double line_param(Pt p, Pt a, Pt b) {
  double l2 = dot(b - a, b - a);
  if (l2 < 1e-24) return 0;
  return dot(p - a, b - a) / l2;
}

Pt Cubic::derivative(double t) const {
  double s = 1 - t;
  return (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
}

void Cubic::split(double t, Cubic& a, Cubic& b) const {
  Pt q0 = lerp(p0, p1, t), q1 = lerp(p1, p2, t), q2 = lerp(p2, p3, t);
  Pt r0 = lerp(q0, q1, t), r1 = lerp(q1, q2, t);
  Pt s = lerp(r0, r1, t);
  a = {p0, q0, r0, s};
  b = {s, r1, q2, p3};
}

namespace {

// Parameter tolerance of the segment tests: the proper crossing needs
// both parameters this far inside; within it of an end, the meeting is at
// the end.
constexpr double kParamEps = 1e-9;

// Roots in (0, 1) of a t^2 + b t + c, ascending; a vanishing quadratic
// term falls back to the linear root.
std::vector<double> unit_roots(double a, double b, double c) {
  std::vector<double> r;
  double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  if (scale == 0) return r;
  a /= scale; b /= scale; c /= scale;
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) r.push_back(-c / b);
  } else {
    double disc = b * b - 4 * a * c;
    if (disc >= 0) {
      double sq = std::sqrt(disc);
      // The numerically stable pair of roots.
      double q = -0.5 * (b + (b >= 0 ? sq : -sq));
      r.push_back(q / a);
      if (q != 0) r.push_back(c / q);
    }
  }
  std::vector<double> out;
  for (double t : r)
    if (t > 1e-9 && t < 1 - 1e-9) out.push_back(t);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end(), [](double u, double v) { return std::fabs(u - v) < 1e-12; }),
            out.end());
  return out;
}

}  // namespace

std::vector<double> Cubic::extreme_params(int axis) const {
  auto c = [axis](Pt p) { return axis == 0 ? p.x : p.y; };
  // B'(t)/3 = (1-t)^2 d0 + 2t(1-t) d1 + t^2 d2
  double d0 = c(p1) - c(p0), d1 = c(p2) - c(p1), d2 = c(p3) - c(p2);
  return unit_roots(d0 - 2 * d1 + d2, 2 * (d1 - d0), d0);
}

std::vector<double> Cubic::inflection_params() const {
  Pt a = p1 - p0, b = p2 - p1 * 2 + p0, c = p3 - p2 * 3 + p1 * 3 - p0;
  // Inflections are the roots of (b x c) t^2 + (a x c) t + (a x b) = 0.
  return unit_roots(cross(b, c), cross(a, c), cross(a, b));
}

double signed_area(const std::vector<Pt>& poly) {
  double s = 0;
  const size_t n = poly.size();
  if (n == 0) return 0;
  // In vertex order, the closing term from the last vertex to the first
  // added last.
  for (size_t i = 0; i + 1 < n; ++i) s += poly[i].x * poly[i + 1].y - poly[i + 1].x * poly[i].y;
  s += poly[n - 1].x * poly[0].y - poly[0].x * poly[n - 1].y;
  return s / 2;
}

bool point_in_polygon(const std::vector<Pt>& poly, Pt p) {
  bool inside = false;
  size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Pt& a = poly[i];
    const Pt& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y)) {
      double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

PolygonLocator::PolygonLocator(const std::vector<Pt>& poly) : poly_(&poly) {
  const size_t n = poly.size();
  if (n == 0) return;
  // A vertex whose y is not a number widens a range to everything, so that
  // its edges are always tested as point_in_polygon tests them.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  auto widen = [&](double y, double& lo, double& hi) {
    if (std::isnan(y)) {
      lo = -kInf;
      hi = kInf;
    } else {
      lo = std::min(lo, y);
      hi = std::max(hi, y);
    }
  };
  y0_ = kInf;
  y1_ = -kInf;
  for (const Pt& q : poly) widen(q.y, y0_, y1_);
  // Run r holds the edges (i, i - 1) for i in [r * kRun, (r + 1) * kRun),
  // the first one closing the polygon from its last vertex.
  const size_t runs = (n + kRun - 1) / kRun;
  run_y0_.resize(runs);
  run_y1_.resize(runs);
  for (size_t r = 0; r < runs; ++r) {
    const size_t first = r * kRun, end = std::min(n, first + kRun);
    double lo = kInf, hi = -kInf;
    widen(poly[first == 0 ? n - 1 : first - 1].y, lo, hi);
    for (size_t i = first; i < end; ++i) widen(poly[i].y, lo, hi);
    run_y0_[r] = lo;
    run_y1_[r] = hi;
  }
}

bool PolygonLocator::inside(Pt p) const {
  const std::vector<Pt>& poly = *poly_;
  const size_t n = poly.size();
  // Every vertex on or below the line, or every one above it: no edge
  // changes sides.
  if (n == 0 || p.y >= y1_ || p.y < y0_) return false;
  bool inside = false;
  for (size_t r = 0; r < run_y0_.size(); ++r) {
    if (run_y1_[r] <= p.y || run_y0_[r] > p.y) continue;
    const size_t first = r * kRun, end = std::min(n, first + kRun);
    for (size_t i = first; i < end; ++i) {
      // The same edge, ends in the same roles, as point_in_polygon.
      const Pt& a = poly[i];
      const Pt& b = poly[i == 0 ? n - 1 : i - 1];
      if ((a.y > p.y) != (b.y > p.y)) {
        double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) inside = !inside;
      }
    }
  }
  return inside;
}

bool segments_cross(Pt a, Pt b, Pt c, Pt d, double& s, double& u) {
  Pt r = b - a, q = d - c;
  double den = cross(r, q);
  // Parallel within 1e-12 of the lengths' product (squared: no root).
  double rr = dot(r, r), qq = dot(q, q);
  if (rr == 0 || qq == 0 || den * den <= 1e-24 * rr * qq) return false;
  s = cross(c - a, q) / den;
  u = cross(c - a, r) / den;
  const double e = kParamEps;
  return s > e && s < 1 - e && u > e && u < 1 - e;
}

int segments_touch(Pt a, Pt b, Pt c, Pt d, SegmentTouch out[4]) {
  Pt r = b - a, q = d - c;
  double rr = dot(r, r), qq = dot(q, q);
  if (rr == 0 || qq == 0) return 0;
  double den = cross(r, q);
  int n = 0;
  auto add = [&](double s, double u) {
    for (int k = 0; k < n; ++k)
      if (out[k].s == s && out[k].u == u) return;
    out[n++] = {s, u};
  };
  auto snap = [](double t) { return t <= kParamEps ? 0.0 : (t >= 1 - kParamEps ? 1.0 : t); };
  if (den * den > 1e-24 * rr * qq) {
    double s = cross(c - a, q) / den, u = cross(c - a, r) / den;
    if (s < -kParamEps || s > 1 + kParamEps || u < -kParamEps || u > 1 + kParamEps) return 0;
    s = snap(s);
    u = snap(u);
    if (s > 0 && s < 1 && u > 0 && u < 1) return 0;  // proper crossing
    add(s, u);
    return n;
  }
  // Parallel: only a collinear overlap meets, at the ends inside the other.
  double lr = std::sqrt(rr), lq = std::sqrt(qq);
  if (std::fabs(cross(r, c - a)) > 1e-12 * lr * std::max(lr, lq)) return 0;
  auto within = [&](double t) { return t >= -kParamEps && t <= 1 + kParamEps; };
  for (int e = 0; e < 2; ++e) {
    double s = dot((e ? d : c) - a, r) / rr;
    if (within(s)) add(snap(std::clamp(s, 0.0, 1.0)), e);
    double u = dot((e ? b : a) - c, q) / qq;
    if (within(u)) add(e, snap(std::clamp(u, 0.0, 1.0)));
  }
  return n;
}

bool same_direction(Pt u, Pt v) {
  return dot(u, v) > 0 && std::fabs(cross(u, v)) <= 1e-9 * length(u) * length(v);
}

bool left_of_path(Pt back, Pt out, Pt r) {
  // Angles counter-clockwise from the leaving direction: the left of the
  // path is the sector from `out` round to `back`.
  auto turn = [&](Pt v) {
    double t = std::atan2(cross(out, v), dot(out, v));
    return t < 0 ? t + 2 * M_PI : t;
  };
  return turn(r) < turn(back);
}

double covered_area(const std::vector<Pt>& poly) {
  size_t n = poly.size();
  if (n < 3) return 0;
  struct Edge {
    Pt a, b;
    size_t i;
  };
  std::vector<Edge> edges;
  for (size_t i = 0; i < n; ++i) edges.push_back({poly[i], poly[(i + 1) % n], i});
  // Strips between the heights of the vertices and of the self-crossings:
  // inside a strip no two edges cross, so the parts between neighbouring
  // edges are trapezoids, measured at the strip's middle height. The
  // crossings come from a sweep of the edges by their left ends.
  std::vector<double> ys;
  for (const Pt& p : poly) ys.push_back(p.y);
  auto x0 = [](const Edge& e) { return std::min(e.a.x, e.b.x); };
  auto x1 = [](const Edge& e) { return std::max(e.a.x, e.b.x); };
  std::vector<Edge> by_x = edges;
  std::sort(by_x.begin(), by_x.end(), [&](const Edge& p, const Edge& q) { return x0(p) < x0(q); });
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n && x0(by_x[j]) <= x1(by_x[i]); ++j) {
      size_t d = by_x[i].i > by_x[j].i ? by_x[i].i - by_x[j].i : by_x[j].i - by_x[i].i;
      if (d <= 1 || d == n - 1) continue;  // neighbours meet only at their common vertex
      double s, u;
      if (segments_cross(by_x[i].a, by_x[i].b, by_x[j].a, by_x[j].b, s, u)) ys.push_back(lerp(by_x[i].a, by_x[i].b, s).y);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // The strips bottom up, with the edges that span them.
  auto y0 = [](const Edge& e) { return std::min(e.a.y, e.b.y); };
  auto y1 = [](const Edge& e) { return std::max(e.a.y, e.b.y); };
  std::sort(edges.begin(), edges.end(), [&](const Edge& p, const Edge& q) { return y0(p) < y0(q); });
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> hits;
  size_t next = 0;
  double area = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    double lo = ys[k], hi = ys[k + 1], ym = (lo + hi) / 2;
    while (next < edges.size() && y0(edges[next]) < ym) active.push_back(&edges[next++]);
    active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return y1(*e) <= ym; }),
                 active.end());
    hits.clear();
    for (const Edge* e : active)
      hits.push_back({e->a.x + (ym - e->a.y) * (e->b.x - e->a.x) / (e->b.y - e->a.y), e->b.y > e->a.y ? 1 : -1});
    std::sort(hits.begin(), hits.end());
    int winding = 0;
    for (size_t h = 0; h + 1 < hits.size(); ++h) {
      winding += hits[h].second;
      if (winding != 0) area += (hits[h + 1].first - hits[h].first) * (hi - lo);
    }
  }
  return area;
}

double angle_between(Pt a, Pt b) {
  double la = length(a), lb = length(b);
  if (la == 0 || lb == 0) return 0;
  return std::atan2(std::fabs(cross(a, b)), dot(a, b)) * 180.0 / M_PI;
}

}  // namespace contourcheck
