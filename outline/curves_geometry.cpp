/*
 * Evaluates cubic Bézier segments and measures or reverses closed contours held in parallel code
 * and coordinate arrays. A cubic is named by the index of its first of four consecutive points.
 * Turning is built up from tangent angles, whose differences are wrapped so that crossing the ±pi
 * seam adds no false full turn.
 */
#include "outline/curves_geometry.h"

namespace orl::outline::curves {

// Shifts by at most one turn, so the input must lie within about three pi of zero.
float normalize_angle(float a) {
  const float pi = 3.14159f;
  const float two_pi = 6.28318f;
  if (a + pi < 0.0f) return a + two_pi;
  if (a - pi > 0.0f) return a - two_pi;
  return a;
}

float angle_diff(float a, float b) {
  const float pi = 3.1415926f;
  const float two_pi = pi + pi;
  // For a = 3 and b = -3, b becomes about 3.283 and the result is -0.283, not 6.
  if (std::fabs(a - b) - pi > 0.0f) {
    if (b < 0.0f) b += two_pi;
    if (a < 0.0f) a += two_pi;
  }
  return normalize_angle(a - b);
}

Vec bezier_point(const float* x, const float* y, int32_t i, float t) {
  float s = 1.0f - t;
  float b0 = s * s * s;
  float b1 = 3.0f * t * s * s;
  float b2 = 3.0f * t * t * s;
  float b3 = t * t * t;
  return {b0 * x[i] + b1 * x[i + 1] + b2 * x[i + 2] + b3 * x[i + 3],
          b0 * y[i] + b1 * y[i + 1] + b2 * y[i + 2] + b3 * y[i + 3]};
}

namespace {

Vec start_leg(const float* x, const float* y, int32_t i) {
  Vec d{x[i + 1] - x[i], y[i + 1] - y[i]};
  // A control point lying on its end point leaves no direction there, so the next control point
  // supplies it.
  if (d.x == 0.0f && d.y == 0.0f) d = {x[i + 2] - x[i], y[i + 2] - y[i]};
  return d;
}

Vec end_leg(const float* x, const float* y, int32_t i) {
  Vec d{x[i + 3] - x[i + 2], y[i + 3] - y[i + 2]};
  if (d.x == 0.0f && d.y == 0.0f) d = {x[i + 3] - x[i + 1], y[i + 3] - y[i + 1]};
  return d;
}

}  // namespace

float bezier_tangent_angle(const float* x, const float* y, int32_t i, float t) {
  Vec d;
  if (t == 0.0f) {
    d = start_leg(x, y, i);
  } else if (t == 1.0f) {
    d = end_leg(x, y, i);
  } else {
    float s = 1.0f - t;
    float k0 = -3.0f * s * s;
    float k1 = 3.0f * (3.0f * t * t - 4.0f * t + 1.0f);
    float k2 = 3.0f * (2.0f * t - 3.0f * t * t);
    float k3 = 3.0f * t * t;
    d = {k0 * x[i] + k1 * x[i + 1] + k2 * x[i + 2] + k3 * x[i + 3],
         k0 * y[i] + k1 * y[i + 1] + k2 * y[i + 2] + k3 * y[i + 3]};
  }
  return std::atan2(d.y, d.x);
}

float bezier_turning(const float* x, const float* y, int32_t i) {
  float total = 0.0f;
  Vec a = start_leg(x, y, i);
  Vec b = end_leg(x, y, i);
  if ((a.x == 0.0f && a.y == 0.0f) || (b.x == 0.0f && b.y == 0.0f)) return total;
  float prev = bezier_tangent_angle(x, y, i, 0.0f);
  // The last step gives t exactly 1, which selects the end leg instead of the derivative.
  for (int k = 1; k <= 100; ++k) {
    float t = static_cast<float>(k) / 100.0f;
    float ang = bezier_tangent_angle(x, y, i, t);
    total += angle_diff(ang, prev);
    prev = ang;
  }
  return total;
}

int32_t contour_orientation(const int16_t* codes, const float* x, const float* y, int32_t first,
                            int32_t last, float& orientation) {
  // On status 2 (too few points) or 1 (ends over 0.01 apart) orientation is left unwritten.
  if (first >= last) return 2;
  if (std::fabs(static_cast<double>(x[first]) - x[last]) > 0.01 ||
      std::fabs(static_cast<double>(y[first]) - y[last]) > 0.01)
    return 1;
  float s = 0.0f;
  for (int32_t i = first; i < last; ++i) {
    if (codes[i] < 0) continue;
    // Steps over a single negative-coded point; the sum is twice the signed area.
    int32_t k = (codes[i + 1] >= 0 || i + 2 > last) ? i + 1 : i + 2;
    s += x[i] * y[k] - x[k] * y[i];
  }
  orientation = s >= 0.0f ? 1.0f : -1.0f;
  return 0;
}

void reverse_contour(int32_t first, int32_t last, int16_t* codes, float* x, float* y) {
  if (first >= last) return;
  for (int32_t i = first; i <= (first + last - 1) / 2; ++i) {
    int32_t k = first + last - i;
    std::swap(codes[i], codes[k]);
    std::swap(x[i], x[k]);
    std::swap(y[i], y[k]);
  }
  // Swaps the end codes back, so they keep their places while the coordinates reverse.
  std::swap(codes[first], codes[last]);
}

}  // namespace orl::outline::curves
