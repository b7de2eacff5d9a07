// Small characters for the outline-function tests: a square, a circle of
// four cubics and an "o" (a circle with a counter-clockwise inner circle),
// stored in ZKCharData records through the contour checker's writer.
#pragma once

#include <cmath>
#include <memory>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/fixture.h"

namespace edit_test {

using contourcheck::PointArrays;
using contourcheck::test::arrays;

// Clockwise square 0..100 (y up).
inline PointArrays square(double x0 = 0, double y0 = 0, double s = 100) {
  return arrays({{12, x0, y0}, {13, x0, y0 + s}, {13, x0 + s, y0 + s}, {13, x0 + s, y0}, {13, x0, y0}});
}

// Circle of four cubics, clockwise (reverse: counter-clockwise).
inline PointArrays circle(double cx, double cy, double r, bool reverse = false) {
  const double k = 0.5522847498 * r;
  PointArrays a;
  auto put = [&](int kind, double x, double y) {
    a.kinds.push_back(static_cast<int16_t>(kind));
    a.x.push_back(static_cast<float>(x));
    a.y.push_back(static_cast<float>(y));
  };
  double s = reverse ? -1 : 1;
  put(12, cx, cy + r);
  put(14, cx + s * k, cy + r); put(14, cx + s * r, cy + k); put(15, cx + s * r, cy);
  put(14, cx + s * r, cy - k); put(14, cx + s * k, cy - r); put(15, cx, cy - r);
  put(14, cx - s * k, cy - r); put(14, cx - s * r, cy - k); put(15, cx - s * r, cy);
  put(14, cx - s * r, cy + k); put(14, cx - s * k, cy + r); put(15, cx, cy + r);
  return a;
}

inline PointArrays concat(PointArrays a, const PointArrays& b) {
  a.kinds.insert(a.kinds.end(), b.kinds.begin(), b.kinds.end());
  a.x.insert(a.x.end(), b.x.begin(), b.x.end());
  a.y.insert(a.y.end(), b.y.begin(), b.y.end());
  return a;
}

inline PointArrays letter_o() { return concat(circle(250, 250, 250), circle(250, 250, 150, true)); }

inline std::unique_ptr<ZKCharData> make(const PointArrays& a, int left = 0, int right = 0) {
  auto ch = std::make_unique<ZKCharData>();
  ch->m_leftLine = left;
  ch->m_rightLine = right;
  contourcheck::store_points(*ch, contourcheck::Format::BE, a);
  return ch;
}

inline PointArrays points(const ZKCharData& ch) {
  PointArrays a;
  contourcheck::load_points(ch, a);
  return a;
}

}  // namespace edit_test
