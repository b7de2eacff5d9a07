// Internals shared by the TrueType and the Type 1 curve conversion: the
// output sink, the samples of one piece, the conic fits and the contour walk
// that cuts curve runs into pieces and hands each piece to a fitter.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "outline/curves_geometry.h"

namespace orl::outline::curves {

constexpr int32_t kStatusFull = 17;
// A piece's samples fit in 512 entries: at most 511 sample segments.
constexpr int kMaxSamples = 512;

// Appends scaled points to the caller's output arrays.
struct OutputSink {
  int16_t* codes;
  float* x;
  float* y;
  int32_t* source;
  int32_t& count;
  int32_t capacity;
  float scale;

  // Stores (code, scale * p) with its source index; false when full.
  bool put(int16_t code, Vec p, int32_t src) {
    if (count >= capacity || count < 0) return false;
    codes[count] = code;
    x[count] = p.x * scale;
    y[count] = p.y * scale;
    source[count] = src;
    ++count;
    return true;
  }
};

// Samples 0..n of one piece: points, unit tangents and the run point each
// sample coincides with (-1 for samples between run points).
struct SampleSet {
  std::array<Vec, kMaxSamples> p;
  std::array<Vec, kMaxSamples> t;
  std::array<int32_t, kMaxSamples> source;
  int n = 0;  // index of the last sample
};

// A read-only window on samples start..start+n of a SampleSet, or on a
// free-standing list of points (for the halves of a split conic).
struct SampleView {
  const Vec* p;
  int n;  // index of the last sample
  Vec at(int k) const { return p[k]; }
  Vec chord() const { return p[n] - p[0]; }
};

// Result of a conic fit: control offset V from the first sample, weight w
// (0 or less: a straight line) and the largest algebraic distance.
struct ConicFit {
  bool has_result = true;
  Vec v;
  double w = 0.0;
  double error = 0.0;
};

// Control point where the tangent lines at both ends meet (weight 1); false
// when the tangents are nearly along the chord, parallel, or meet on the
// wrong side.
bool tangent_intersection(const SampleView& s, Vec t0, Vec t1, Vec& control);
// Tangent conic (ratio) fit; sums in double precision, or single precision
// when single_sums is set (the Type 1 variant).
ConicFit ratio_fit(const SampleView& s, Vec t0, Vec t1, bool single_sums);
// Free conic fit by least squares, without the end tangents.
ConicFit free_conic_fit(const SampleView& s);
// Largest distance of samples 1..n-1 from the chord line.
double chord_deviation(const SampleView& s);
// Largest |F| / |grad F| over samples 0..n-1 for the conic of control offset
// v and parameter sigma; 0 when the conic degenerates.
double conic_error(const SampleView& s, Vec v, double sigma);
// The same for the parabola (sigma = 1); false when it degenerates.
bool parabola_error(const SampleView& s, Vec v, double& error);

// The end of the next attempt after a failed fit of start..end (attempt k)
// over samples 0..n_all: the k-th division of the remaining samples, or one
// sample less once k reaches the end; always past start.
inline int next_split_end(int start, int end, int n_all, int k) {
  int e = (k < end) ? start + static_cast<int>(std::floor(static_cast<double>(n_all - start) / (k + 1) + 0.5))
                    : end - 1;
  if (e >= end) e = end - 1;
  if (e <= start) e = start + 1;
  return e;
}

// Fits one piece's samples 0..n and writes its control points and end points.
// Returns 0 or 17.
using PieceFitter = int32_t (*)(const SampleSet& samples, int32_t mode, bool fit_flag,
                                float tolerance, OutputSink& out);

int32_t fit_run_quadratic(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance,
                          OutputSink& out);
// The same, every piece also measured against the curve its samples lie on
// (both ways, between the samples too) and split where it strays farther
// than the tolerance. The ZB cubics are measured and halved by their own
// conversion instead.
int32_t fit_run_quadratic_measured(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance,
                                   OutputSink& out);

// Input of a conversion.
struct CurveInput {
  const int16_t* codes;
  const float* x;
  const float* y;
  int32_t count;
  Vec at(int32_t i) const { return {x[i], y[i]}; }
};

struct WorkArrays {
  float* w1;  // elimination coefficients; corner tangent before a run's end
  float* w2;  // tangent x
  float* w3;  // tangent y
  float* w4;  // chord length
  float* w5;  // chord direction x
  float* w6;  // chord direction y
};

// Converts contour first..last (curve runs fitted by `fitter`). 0 or 17.
int32_t curve_contour(const CurveInput& in, int32_t first, int32_t last, WorkArrays& w,
                      float tolerance, int32_t mode, PieceFitter fitter, OutputSink& out);

// convert_curves_tt / convert_curves_t1 with the fitter of their kind.
int32_t convert_curves_with(PieceFitter fitter, const int16_t* codes, const float* x, const float* y,
                            int32_t point_count, int32_t contour_count, const int32_t* contour_ends,
                            WorkArrays w, float scale, float tolerance, int16_t* out_codes, float* out_x,
                            float* out_y, int32_t* out_source, int32_t& out_count, int32_t capacity,
                            int32_t mode);

// The entry common to every conversion: empty and one-point characters,
// then every contour of at least 4 points through `contour`.
template <typename ContourFn>
int32_t convert_character(const CurveInput& in, int32_t contour_count, const int32_t* ends,
                          OutputSink& out, ContourFn contour) {
  out.count = 0;
  if (in.count <= 0) return out.put(12, Vec{0.0f, 0.0f}, 0) ? 0 : kStatusFull;
  if (in.count == 1) return out.put(in.codes[0], in.at(0), 0) ? 0 : kStatusFull;
  int32_t first = 0;
  for (int32_t c = 0; c < contour_count; ++c) {
    int32_t last = ends[c];
    if (last > in.count - 1) last = in.count - 1;
    if (last >= first && last - first > 2) {
      int32_t status = contour(first, last);
      if (status != 0) return status;
    }
    if (last + 1 > first) first = last + 1;
    if (first >= in.count) break;
  }
  return 0;
}

}  // namespace orl::outline::curves
