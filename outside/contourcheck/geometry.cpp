#include "outside/contourcheck/geometry.h"

#include <algorithm>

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

Pt Cubic::at(double t) const {
  double s = 1 - t;
  return p0 * (s * s * s) + p1 * (3 * t * s * s) + p2 * (3 * t * t * s) + p3 * (t * t * t);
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
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt& a = poly[i];
    const Pt& b = poly[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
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

bool segments_cross(Pt a, Pt b, Pt c, Pt d, double& s, double& u) {
  Pt r = b - a, q = d - c;
  double den = cross(r, q);
  double scale = length(r) * length(q);
  if (scale == 0 || std::fabs(den) <= 1e-12 * scale) return false;
  s = cross(c - a, q) / den;
  u = cross(c - a, r) / den;
  const double e = 1e-9;
  return s > e && s < 1 - e && u > e && u < 1 - e;
}

double angle_between(Pt a, Pt b) {
  double la = length(a), lb = length(b);
  if (la == 0 || lb == 0) return 0;
  return std::atan2(std::fabs(cross(a, b)), dot(a, b)) * 180.0 / M_PI;
}

}  // namespace contourcheck
