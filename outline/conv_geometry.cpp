#include "outline/conv_geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "outline/one_based.h"

namespace orl::outline::geom {

void point_distance(float x1, float y1, float x2, float y2, float& d) {
  float dx = x1 - x2;
  float dy = y1 - y2;
  d = std::sqrt(dy * dy + dx * dx);
}

void unit_direction(float x1, float y1, float x2, float y2, float& length, float& ux,
                    float& uy) {
  float dx = x2 - x1;
  float dy = y2 - y1;
  length = std::sqrt(dy * dy + dx * dx);
  if (length < 0.1f) {
    length = 0.0f;
    ux = 1.0f;
    uy = 0.0f;
    return;
  }
  ux = dx / length;
  uy = dy / length;
}

void test_between_directions(float ax, float ay, float bx, float by, float cx, float cy,
                             float& cross_ab, float& cross_ac, float& dot_ab,
                             float& dot_ac, int& result) {
  result = 1;
  cross_ab = ax * by - ay * bx;
  cross_ac = ax * cy - ay * cx;
  if (cross_ab * cross_ac > 0.0f) {
    result = 0;
    return;
  }
  if (cross_ab > 0.0f) result = -1;
  cross_ab = std::fabs(cross_ab);
  cross_ac = std::fabs(cross_ac);
  if (cross_ab < 0.0015f || cross_ac < 0.0015f) result = 0;
  dot_ab = ax * bx + ay * by;
  dot_ac = ax * cx + ay * cy;
  if (dot_ab < 0.1f || dot_ac < 0.1f) result = 0;
}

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
  if (std::fabs(a - b) - pi > 0.0f) {
    if (b < 0.0f) b += two_pi;
    if (a < 0.0f) a += two_pi;
  }
  return normalize_angle(a - b);
}

void angle_delta(float a, float b, float& result) {
  const double pi = 3.1415926;
  const double two_pi = 6.28318;
  if (std::fabs(a - b) - pi > 0.0) {
    if (b < 0.0f) b = static_cast<float>(b + two_pi);
    if (a < 0.0f) a = static_cast<float>(a + two_pi);
  }
  float d = a - b;
  if (d + pi < 0.0)
    d = static_cast<float>(d + two_pi);
  else if (d - pi > 0.0)
    d = static_cast<float>(d - two_pi);
  result = d;
}

void reverse_contour(int first, int last, std::int16_t* codes_in, float* x_in, float* y_in) {
  if (first >= last) return;
  OneBased<std::int16_t> codes(codes_in);
  OneBased<float> x(x_in), y(y_in);
  for (int i = first; i <= (first + last - 1) / 2; ++i) {
    int j = first + last - i;
    std::swap(codes[i], codes[j]);
    std::swap(x[i], x[j]);
    std::swap(y[i], y[j]);
  }
  std::swap(codes[first], codes[last]);
}

namespace {

// Rotates first..last left so that element s comes first; nothing unless
// first < s <= last.
template <class T>
void rotate_range(OneBased<T> a, int first, int last, int s) {
  if (!(first < s && s <= last)) return;
  std::rotate(&a[first], &a[s], &a[last] + 1);
}

}  // namespace

void move_contour_start(int first, int last, std::int16_t* codes_in, float* x_in,
                        float* y_in) {
  OneBased<std::int16_t> codes(codes_in);
  OneBased<float> x(x_in), y(y_in);
  if (first >= last) return;
  if (x[last] != x[first] || y[last] != y[first]) return;
  if (codes[last] == 13) return;
  int s = 0;
  for (int i = first + 1; i <= last - 1 && s == 0; ++i)
    if (codes[i] == 13) s = i;
  if (s == 0) {
    if (codes[last] == 15 && first + 1 <= last && codes[first + 1] == 15) return;
    for (int i = first + 1; i <= last - 1 && s == 0; ++i)
      if (codes[i] == 15 && codes[i + 1] == 15) s = i;
  }
  if (s == 0) {
    for (int i = first; i <= last; ++i)
      if (codes[i] < 0) return;
    if (last - 1 < first) return;
    float dinx = x[last] - x[last - 1];
    float diny = y[last] - y[last - 1];
    float dx = x[first + 1] - x[first];
    float dy = y[first + 1] - y[first];
    if (dx * dinx < 0.0f || dy * diny < 0.0f) return;
    for (int i = first + 1; i <= last - 1 && s == 0; ++i) {
      float ex = x[i + 1] - x[i];
      float ey = y[i + 1] - y[i];
      if (ex * dx < 0.0f || ey * dy < 0.0f)
        s = i;
      else {
        dx = ex;
        dy = ey;
      }
    }
  }
  if (s == 0) return;
  codes[first] = codes[last];
  rotate_range(codes, first, last - 1, s);
  rotate_range(x, first, last - 1, s);
  rotate_range(y, first, last - 1, s);
  codes[last] = codes[first];
  x[last] = x[first];
  y[last] = y[first];
  codes[first] = 12;
}

void coord_min_max(const std::int16_t* codes_in, const float* values_in, int n, float& min,
                   float& max) {
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> v(values_in);
  min = 0.0f;
  max = 0.0f;
  if (n > 0 && codes[1] >= 0) min = max = v[1];
  for (int k = 2; k <= n; ++k) {
    if (codes[k] < 0) continue;
    if (v[k] > max) max = v[k];
    if (v[k] < min) min = v[k];
  }
}

int contour_count(const std::int16_t* dir) {
  long len = static_cast<long>(dir[0]) * 2048 + dir[1];
  if (len < 2) return 0;
  return static_cast<int>((len - 2) / 6);
}

void get_contour_entry(const std::int16_t* dir, int c, int& orientation, int& nesting,
                       int& first, int& last, int& status) {
  status = 0;
  int n = contour_count(dir);
  if (c <= 0 || c > n) {
    status = 1;
    return;
  }
  int before = 0;
  for (int k = 1; k < c; ++k) before += dir[6 * k + 1];
  first = before + 1;
  last = before + dir[6 * c + 1];
  orientation = dir[6 * c - 2];
  nesting = dir[6 * c - 1];
}

int nint(float v) {
  float r = std::round(v);
  if (!(r > static_cast<float>(INT_MIN))) return INT_MIN;
  if (!(r < static_cast<float>(INT_MAX))) return INT_MAX;
  return static_cast<int>(r);
}

}  // namespace orl::outline::geom
