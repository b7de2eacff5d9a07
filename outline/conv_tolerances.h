// The shared block of conversion tolerances.
//
// Twelve values, numbered 1 to 12 as the block's users count them. Every font
// conversion sets them once per run with init_convtol(); the line
// intersection of the stem library's curve services reads the ninth (the
// distance under which two lines coincide, 0.1) and the tenth (the slope
// difference under which two lines are parallel, 1e-5), and its line and
// contour crossing sets those two again before each use.
//
// One block per process; not safe for two conversions on two threads.
#pragma once

namespace orl::outline {

struct ConvTolerances {
  float value[12];  // value[k - 1] is the k-th value

  float& operator()(int k) { return value[k - 1]; }
  float distance_tolerance() const { return value[8]; }
  float slope_tolerance() const { return value[9]; }
};

extern ConvTolerances convtol;

// Sets the twelve values, in order: flag 1, 0, 0, 2000.0, 0.1, 2.0, 2.0, 5.0,
// 0.1 (distance tolerance), 1e-5 (slope tolerance), 50.0, 0.1.
void init_convtol();

}  // namespace orl::outline
