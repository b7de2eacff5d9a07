// Outlines the benchmarks build their characters from.
#pragma once

#include "fontfiles/record_font.h"

namespace orl::bench {

// A circle of radius r about (300, 300) as four cubic quarters (handles
// 0.5523 of the radius), counter-clockwise from (300 + r, 300): 13 points.
inline void add_ring(orl::rws::Character& c, float r) {
  const float k = 0.5523f * r;
  c.add(12, 300 + r, 300);
  c.add(14, 300 + r, 300 + k);
  c.add(14, 300 + k, 300 + r);
  c.add(15, 300, 300 + r);
  c.add(14, 300 - k, 300 + r);
  c.add(14, 300 - r, 300 + k);
  c.add(15, 300 - r, 300);
  c.add(14, 300 - r, 300 - k);
  c.add(14, 300 - k, 300 - r);
  c.add(15, 300, 300 - r);
  c.add(14, 300 + k, 300 - r);
  c.add(14, 300 + r, 300 - k);
  c.add(15, 300 + r, 300);
}

}  // namespace orl::bench
