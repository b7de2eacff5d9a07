// A test's check of a drawn glyph against its outline (a glyph of the
// real-font dumps of real_fonts.h): previews and thumbnails that crop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "outside/contourcheck/tests/real_fonts.h"

namespace contourcheck::test {

// Whether the ink box (`left`..`right`, `top`..`bottom`, pixels inclusive)
// of a drawn glyph shows all of `g` at one scale: neither side shorter than
// the points' extent at the larger of the two scales, less 5 % and two
// pixels of rounding (a cut glyph loses its top, foot or side).
inline ::testing::AssertionResult InkShowsTheWholeGlyph(const Glyph& g, int left, int top, int right, int bottom) {
  if (g.points.x.empty()) return ::testing::AssertionFailure() << g.name << " has no points";
  const auto [xlo, xhi] = std::minmax_element(g.points.x.begin(), g.points.x.end());
  const auto [ylo, yhi] = std::minmax_element(g.points.y.begin(), g.points.y.end());
  const double w = right - left + 1, h = bottom - top + 1;
  const double scale = std::max(w / (*xhi - *xlo), h / (*yhi - *ylo));
  if (w < (*xhi - *xlo) * scale * 0.95 - 2 || h < (*yhi - *ylo) * scale * 0.95 - 2)
    return ::testing::AssertionFailure() << g.name << ": ink " << w << " x " << h << " for an outline of "
                                         << (*xhi - *xlo) << " x " << (*yhi - *ylo);
  return ::testing::AssertionSuccess();
}

}  // namespace contourcheck::test
