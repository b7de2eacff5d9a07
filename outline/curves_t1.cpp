// Type 1 entry of the curve conversion: each piece becomes cubic curves
// derived from a conic fit and tested on the integer output grid.
#include "outline/curves_t1.h"

#include <cmath>

#include "fontfiles/geometry.h"
#include "outline/curves_internal.h"

namespace orl::outline {

using curves::ConicFit;
using curves::CurveInput;
using curves::OutputSink;
using curves::SampleSet;
using curves::SampleView;
using curves::Vec;

namespace {

// The cubic of the conic with control offset v and weight w between p0 and
// p0 + c: control points p0 + f*v and p0 + c + f*(v - c), f = 4w/3. Weight
// 0.5 gives the exact cubic of the parabola.
void cubic_from_conic(Vec p0, Vec v, double w, Vec c, Vec& c1, Vec& c2) {
  float f = static_cast<float>(4.0 * w / 3.0);
  c1 = p0 + f * v;
  c2 = p0 + c + f * (v - c);
}

Vec grid_direction(Vec from, Vec to) {
  Vec d = to - from;
  float l = curves::length(d);
  if (l < 0.1f) return {1.0f, 0.0f};
  return {d.x / l, d.y / l};
}

// True when the cubic, scaled and rounded to whole output units, is a
// straight line: both control points on the chord line, or no turning.
bool straight_on_grid(Vec p0, Vec c1, Vec c2, Vec p3, float scale) {
  auto grid = [scale](Vec p) {
    return Vec{curves::nint_f(p.x * scale), curves::nint_f(p.y * scale)};
  };
  Vec g0 = grid(p0), g1 = grid(c1), g2 = grid(c2), g3 = grid(p3);
  Vec u1 = grid_direction(g0, g1);
  Vec u3 = grid_direction(g0, g3);
  Vec u2 = grid_direction(g0, g2);
  if (std::fabs(curves::cross(u3, u1)) < 0.001f && std::fabs(curves::cross(u3, u2)) < 0.001f)
    return true;
  float gx[4] = {g0.x, g1.x, g2.x, g3.x};
  float gy[4] = {g0.y, g1.y, g2.y, g3.y};
  return std::fabs(orl::geom::turning(gx, gy, 1)) < 0.001f;
}

struct CubicPiece {
  double error = -1.0;  // above tol: split; 0 or less: a straight line
  Vec c1, c2;
};

CubicPiece fit_cubic_piece(const SampleView& s, Vec t0, Vec t1, int32_t mode, float tol,
                           float scale) {
  CubicPiece r;
  ConicFit f;
  if (mode == 1) {
    f = curves::free_conic_fit(s);
    if (!f.has_result) f = curves::ratio_fit(s, t0, t1, true);
  } else {
    f = curves::ratio_fit(s, t0, t1, true);
  }
  r.error = f.error;
  if (f.w > 0.75) r.error = tol + 1.0;
  // A straight line only when the samples lie within the tolerance of the
  // chord (no conic with these end tangents: an inflection inside).
  if (f.w <= 0.0) r.error = curves::chord_deviation(s) > tol ? tol + 1.0 : -1.0;
  if (r.error <= tol && f.w > 0.0 && f.w <= 0.75) {
    Vec p0 = s.at(0);
    cubic_from_conic(p0, f.v, f.w, s.chord(), r.c1, r.c2);
    if (straight_on_grid(p0, r.c1, r.c2, s.at(s.n), scale)) r.error = -1.0;
  }
  return r;
}

// Fits samples 0..n with cubic curves, splitting where the fit fails.
int32_t fit_run_cubic(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance,
                      OutputSink& out) {
  if (tolerance == 555.0f) mode = 0;
  if (mode == 2) mode = fit_flag ? 0 : 1;
  const int n_all = samples.n;
  int start = 0;
  int end = n_all;
  int k = 1;
  while (true) {
    SampleView view{&samples.p[start], end - start};
    Vec t0 = samples.t[start];
    Vec t1 = samples.t[end];
    bool curve = false;
    Vec c1, c2;
    if (end - start == 1) {
      Vec ctl;
      if (curves::tangent_intersection(view, t0, t1, ctl)) {
        cubic_from_conic(view.at(0), ctl - view.at(0), 1.0, view.chord(), c1, c2);
        curve = true;
      }
    } else {
      CubicPiece piece = fit_cubic_piece(view, t0, t1, mode, tolerance, out.scale);
      if (piece.error > tolerance) {
        end = curves::next_split_end(start, end, n_all, k);
        ++k;
        continue;
      }
      curve = piece.error > 0.0;
      c1 = piece.c1;
      c2 = piece.c2;
    }
    if (curve) {
      if (!out.put(14, c1, -1) || !out.put(14, c2, -1)) return curves::kStatusFull;
    }
    if (!out.put(15, samples.p[end], samples.source[end])) return curves::kStatusFull;
    if (end >= n_all) break;
    start = end;
    end = n_all;
    k = 1;
  }
  return 0;
}

}  // namespace

int32_t convert_curves_t1(const int16_t* codes, const float* x, const float* y,
                          const int32_t& point_count, const int32_t& contour_count,
                          const int32_t* contour_ends, float* w1, float* w2, float* w3, float* w4,
                          float* w5, float* w6, const float& scale, const float& tolerance,
                          int16_t* out_codes, float* out_x, float* out_y, int32_t* out_source,
                          int32_t& out_count, const int32_t& capacity, const int32_t& mode) {
  return curves::convert_curves_with(fit_run_cubic, codes, x, y, point_count, contour_count,
                                     contour_ends, {w1, w2, w3, w4, w5, w6}, scale, tolerance, out_codes,
                                     out_x, out_y, out_source, out_count, capacity, mode);
}

}  // namespace orl::outline
