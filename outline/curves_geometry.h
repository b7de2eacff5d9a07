// Single-precision 2-D vectors of the curve conversion. The outline geometry
// proper (cubic evaluation and turning, orientation, reversal) is the
// record layer's, fontfiles/geometry.h.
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

// Nearest integer with halves away from zero.
inline float nint_f(float v) { return v >= 0.0f ? std::floor(v + 0.5f) : -std::floor(-v + 0.5f); }

}  // namespace orl::outline::curves
