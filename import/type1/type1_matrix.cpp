// The FontMatrix mapping of the Type 1 import (type1_import.h), apart from
// the driver so that the interpreter's fuzz target can map glyphs without the
// record layer.
#include <cmath>
#include <cstdint>

#include "import/type1/type1_import.h"

int round_half_up(double v) {
  if (!(v == v)) return 0;
  const double h = v + 0.5;
  // floor(h) without the library call where h lies well inside the range of
  // a 64-bit integer (the truncation is exact there; one less below zero
  // when it dropped a fraction).
  double r;
  if (h > -4e18 && h < 4e18) {
    r = static_cast<double>(static_cast<long long>(h));
    if (r > h) r -= 1.0;
  } else {
    r = std::floor(h);
  }
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(r);
}

int apply_font_matrix(ImportPoint* points, double a, double b, double c, double d, double e, double f, int count) {
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x, y = points[i].y;
    const int nx = round_half_up(x * a + y * c + e);
    const int ny = round_half_up(y * d + x * b + f);
    if (nx < INT16_MIN || nx > INT16_MAX || ny < INT16_MIN || ny > INT16_MAX) return 1;
    points[i].x = static_cast<std::int16_t>(nx);
    points[i].y = static_cast<std::int16_t>(ny);
  }
  return 0;
}
