/*
 * Gives the difference of two angles the shorter way round: 3 minus -3 comes out near -0.283, not
 * 6.
 */
#include "stems/outline_bridge.h"

#include <cmath>

namespace orl::stems::bridge {

double bez_angle_delta(double a, double b) {
  const double pi = 3.141592654, two_pi = 6.283185307;
  if (std::fabs(a - b) - pi > 0) {
    if (b < 0) b += two_pi;
    if (a < 0) a += two_pi;
  }
  double d = a - b;
  if (d - pi > 0) return d - two_pi;
  if (d + pi < 0) return d + two_pi;
  return d;
}

}  // namespace orl::stems::bridge
