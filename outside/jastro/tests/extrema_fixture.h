// Outlines for the tests of Jastro's extremum insertion and its callers.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace orl::jastro::test {

// (code, x, y) points of one BE contour.
using Points = std::vector<std::array<float, 3>>;

// An ellipse (centre 400, 300; half axes 300 and 200) of four cubics whose
// anchors lie at 45, -45, -135 and -225 degrees, between its extremes,
// clockwise; 13 points with the closing copy of the start.
inline Points ellipse_without_extremes() {
  const float a = 300, b = 200, k = 0.5522847f * 0.9f;
  auto at = [&](float deg) {
    float r = deg * 3.14159265f / 180.0f;
    return std::array<float, 2>{400 + a * std::cos(r), 300 + b * std::sin(r)};
  };
  const float angles[5] = {45, -45, -135, -225, -315};
  Points pts;
  for (int s = 0; s < 4; ++s) {
    auto p0 = at(angles[s]), p3 = at(angles[s + 1]);
    float r0 = angles[s] * 3.14159265f / 180.0f, r3 = angles[s + 1] * 3.14159265f / 180.0f;
    std::array<float, 2> c1{p0[0] + k * a * std::sin(r0), p0[1] - k * b * std::cos(r0)};
    std::array<float, 2> c2{p3[0] - k * a * std::sin(r3), p3[1] + k * b * std::cos(r3)};
    if (s == 0) pts.push_back({12, p0[0], p0[1]});
    pts.push_back({14, c1[0], c1[1]});
    pts.push_back({14, c2[0], c2[1]});
    pts.push_back({15, p3[0], p3[1]});
  }
  pts.back()[1] = pts.front()[1];
  pts.back()[2] = pts.front()[2];
  return pts;
}

}  // namespace orl::jastro::test
