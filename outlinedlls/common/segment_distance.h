// Signed distance of a point from a straight segment.
//
//   segment_distance(px, py, ax, ay, bx, by, distance, outside)
//     d and the length from unit_direction(a, b); v = p - a;
//     distance = v.y * d.x - v.x * d.y (positive left of a -> b);
//     outside = 1 when the projection v . d is negative or passes the
//     length, else 0. A segment shorter than 0.1 counts as direction (1, 0)
//     and length 0.
#pragma once

extern "C" void segment_distance(const float* px, const float* py, const float* ax, const float* ay, const float* bx,
                                 const float* by, float* distance, int* outside);
