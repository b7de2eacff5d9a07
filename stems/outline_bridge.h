// The few routines of the outline library (angle measures of the curve
// fitting) that the stem library uses, gathered in one place.
#pragma once

namespace orl::stems::bridge {

// a - b brought into -pi..pi with the constants of the Bezier angle measures
// (pi = 3.141592654, 2 pi = 6.283185307).
double bez_angle_delta(double a, double b);

}  // namespace orl::stems::bridge
