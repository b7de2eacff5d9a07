// Small single-precision geometry used by the curve conversion and the
// contour identification: vectors, cubic Bézier evaluation and turning,
// angle differences, and the orientation and reversal of one contour.
//
// These are local copies of the outline-geometry rules of the record layer
// (cubic at i = P[i] .. P[i+3]; angle_diff with pi = 3.1415926 and
// normalize_angle with 3.14159 / 6.28318, one step only; contour orientation
// by the shoelace sum, open when the end points lie more than 0.01 apart).
// Arrays here are indexed from 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace orl::outline::curves {

struct Vec {
  float x = 0.0f;
  float y = 0.0f;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(float f, Vec a) { return {f * a.x, f * a.y}; }
inline Vec operator-(Vec a) { return {-a.x, -a.y}; }
inline bool operator==(Vec a, Vec b) { return a.x == b.x && a.y == b.y; }
inline float cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
inline float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// The unit vector of a; a zero vector keeps its value.
inline Vec unit_or_same(Vec a) {
  float l = length(a);
  return l > 0.0f ? Vec{a.x / l, a.y / l} : a;
}

// a brought once into -pi..pi (constants 3.14159 and 6.28318).
float normalize_angle(float a);
// a - b in -pi..pi, going the short way through pi.
float angle_diff(float a, float b);

// The cubic at i: P[i], P[i+1], P[i+2], P[i+3] of x, y.
Vec bezier_point(const float* x, const float* y, int32_t i, float t);
// Tangent angle of the cubic at i at parameter t (atan2 of the derivative,
// the end legs at t = 0 and t = 1 exactly, falling back to the next control
// point when a leg is zero).
float bezier_tangent_angle(const float* x, const float* y, int32_t i, float t);
// Signed total turning of the cubic at i over 100 steps; 0 when an end leg
// is zero.
float bezier_turning(const float* x, const float* y, int32_t i);

// Orientation of points first..last: +1 counter-clockwise (y up), -1
// clockwise; status 0, 1 for an open contour, 2 for first >= last.
int32_t contour_orientation(const int16_t* codes, const float* x, const float* y, int32_t first,
                            int32_t last, float& orientation);

// Points first..last reversed in place; the codes of the two end points stay.
void reverse_contour(int32_t first, int32_t last, int16_t* codes, float* x, float* y);

// Nearest integer with halves away from zero.
inline float nint_f(float v) { return v >= 0.0f ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f); }
inline int32_t nint_i(double v) {
  return static_cast<int32_t>(v >= 0.0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5));
}

}  // namespace orl::outline::curves
