/*
 * Measures a point's signed distance from the line through a segment and flags separately when its
 * projection falls beyond either end.
 */
#include "outlinedlls/common/segment_distance.h"

#include "fontfiles/geometry.h"

extern "C" void segment_distance(const float* px, const float* py, const float* ax, const float* ay, const float* bx,
                                 const float* by, float* distance, int* outside) {
  float len = 0, dx = 0, dy = 0;
  unit_direction(ax, ay, bx, by, &len, &dx, &dy);
  const float vx = *px - *ax, vy = *py - *ay;
  *distance = vy * dx - vx * dy;
  // Both ends are inclusive: a projection of exactly 0 or len leaves outside at 0.
  const float along = vx * dx + vy * dy;
  *outside = along < 0.0f || along > len ? 1 : 0;
}
