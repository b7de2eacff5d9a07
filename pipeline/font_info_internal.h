// Small helpers shared by the source files of FontInfoRecord.
#pragma once

#include <cmath>

namespace orl::pipeline {

constexpr int kDefaultBodysize = 15000;

// Rounds half away from zero (value + 0.5 or - 0.5, then truncated).
inline int round_half_away(double v) {
  return static_cast<int>(v >= 0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5));
}

// A body size as a divisor: values below 1 count as 15000.
inline int usable_bodysize(int body) { return body < 1 ? kDefaultBodysize : body; }

}  // namespace orl::pipeline
