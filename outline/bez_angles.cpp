/*
 * Computes directions and turning of cubic segments stored as 16-bit records. The tangent at an
 * inner parameter comes from the derivative, at the ends from the control legs; bez_turning16
 * combines leg and chord angles and falls back on summing tangent steps. Differences go through
 * bez_angle_delta, which removes jumps of a full turn.
 */
#include "outline/bez_angles.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185307;

struct P {
  double x, y;
};
P point(const std::int16_t* pts, int i, int k) {
  const std::int16_t* r = pts + 3L * (i + k);
  return {static_cast<double>(r[0]), static_cast<double>(r[1])};
}
bool same(P a, P b) { return a.x == b.x && a.y == b.y; }
double angle_of(P from, P to) {
  double dx = to.x - from.x, dy = to.y - from.y;
  return (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
}

}  // namespace

extern "C" {

double bez_angle_delta(double a, double b) {
  if (std::fabs(a - b) - kPi > 0.0) {
    if (b < 0.0) b += kTwoPi;
    if (a < 0.0) a += kTwoPi;
  }
  double d = a - b;
  if (d - kPi > 0.0) return d - kTwoPi;
  if (d + kPi < 0.0) return d + kTwoPi;
  return d;
}

double bez_tangent_angle16(const std::int16_t* pts, int i, double t) {
  const P p0 = point(pts, i, 0), p1 = point(pts, i, 1), p2 = point(pts, i, 2), p3 = point(pts, i, 3);
  if (t == 0.0) return same(p1, p0) ? angle_of(p0, p2) : angle_of(p0, p1);
  if (t == 1.0) return same(p2, p3) ? angle_of(p1, p3) : angle_of(p2, p3);
  const double s = 1.0 - t;
  // Derivative weights of the four points; they sum to zero, as at t = 0.5: -0.75, -0.75, 0.75,
  // 0.75.
  const double a = -3.0 * s * s, b = 3.0 * s * (1.0 - 3.0 * t), c = 3.0 * t * (2.0 - 3.0 * t), d = 3.0 * t * t;
  const double x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
  const double y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
  if (x == 0.0 && y == 0.0) return 0.0;  // direction (1, 0)
  return std::atan2(y, x);
}

double bez_turning16(const std::int16_t* pts, int i) {
  const P p0 = point(pts, i, 0), p1 = point(pts, i, 1), p2 = point(pts, i, 2), p3 = point(pts, i, 3);
  const double alpha = same(p1, p0) ? angle_of(p0, p2) : angle_of(p0, p1);
  const double beta = same(p2, p3) ? angle_of(p1, p3) : angle_of(p2, p3);
  const double gamma = same(p3, p0) ? 0.0 : angle_of(p0, p3);
  const double to_end = bez_angle_delta(beta, gamma), to_chord = bez_angle_delta(gamma, alpha);
  // Opposite signs mean an S-shape or a loop, where legs and chord alone do not give the turning.
  if (to_end * to_chord >= 0.0) return to_end + to_chord;
  double sum = 0.0;
  // The first and last steps use t = 0 and t = 1 exactly, so the sum includes the end legs.
  for (int k = 1; k <= 100; ++k)
    sum += bez_angle_delta(bez_tangent_angle16(pts, i, k / 100.0), bez_tangent_angle16(pts, i, (k - 1) / 100.0));
  return sum;
}

}  // extern "C"
