// Tangents of runs of ZK curve points, in single precision.
//
// A run is a maximal sequence of curve points (code 14) with the non-curve
// point before it (the run start s) and the first non-curve point after it,
// or the contour's last point (the run end e). A span is the step from point
// i to point i+1. Points are 1-based; every pointer below points at point 1.
//
// The stem library has double-precision routines of the same names; these
// live in their own namespace.
#pragma once

#include <cstdint>

namespace orl::outline::smoothing {

// The six caller-owned work arrays, one entry per point:
//   tangent_x, tangent_y  the unit tangent at the point (the result)
//   spline                elimination factors of the tangent spline; for a
//                         run whose end e is not a curve point, entries e-2
//                         and e-1 hold the tangent with which the run
//                         arrives at e
//   chord_x, chord_y      unit direction of the span i -> i+1
//   chord_len             its length
struct RunWork {
  float* tangent_x;
  float* tangent_y;
  float* spline;
  float* chord_x;
  float* chord_y;
  float* chord_len;
};

// The tangent with which span i arrives at point i+1: the tangent there, or,
// when i+1 is not a curve point, the arriving tangent kept in the spline
// array at entries i-1 and i.
void span_end_tangent(const std::int16_t* codes, const RunWork& w, int i, float& ex,
                      float& ey);

// Unit tangents at s..e and the chords of the run: a chord-length-weighted
// cubic tangent spline (span weight 1/length, or 1 for spans of 0.1 or
// less) with end conditions by the end codes (tangent point: the adjoining
// straight line; curve point: its tangent kept; start or corner: natural),
// solved periodically for a closed contour made only of curve points, then
// balanced between the spans on both sides of every point.
void smooth_run_tangents(int s, int e, int first, int last, const std::int16_t* codes,
                         const float* x, const float* y, const RunWork& w);

// Unit direction and length of every span s..e-1, plus the chord entering a
// tangent-point start (not the contour's first point) and the chord leaving a
// tangent-point end (to the contour's second point when e closes it).
void run_chords(int s, int e, int first, int last, const std::int16_t* codes, const float* x,
                const float* y, float* chord_x, float* chord_y, float* chord_len);

// Periodic tangent spline of the closed run s..e (point e repeats point s);
// unit tangents, equal at s and e. `chord_len` is used as scratch.
void closed_run_tangents(int s, int e, const float* x, const float* y, float* tangent_x,
                         float* tangent_y, float* spline, float* chord_len);

// Forward and backward balancing of the spline tangents of s..e; the chord
// arrays are used as scratch.
void balance_run_tangents(int s, int e, const std::int16_t* codes, const float* x,
                          const float* y, float* tangent_x, float* tangent_y, float* spline,
                          float* chord_x, float* chord_y);

// Rotates one tangent by the limited turn between a previous span (sense,
// sines at its start and end) and the next span; changed = 1 when rotated.
void limit_tangent_turn(int sense, float prev_start_sine, float prev_end_sine,
                        float next_start_sine, float next_end_sine, float& tx, float& ty,
                        int& changed);

// The angle brought once into -pi..pi with the constants 3.14159 and
// 6.28318 (so 3.1416 gives about -3.14158 and 3.14159 stays).
inline void wrap_angle(float angle, float& result) {
  if (angle + 3.14159f < 0.0f)
    result = angle + 6.28318f;
  else if (angle - 3.14159f > 0.0f)
    result = angle - 6.28318f;
  else
    result = angle;
}

}  // namespace orl::outline::smoothing
