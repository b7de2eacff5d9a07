// TrueType entries of the curve conversion: ZK-labelled outlines and the
// cubic outlines of ZB typefaces to quadratic outlines.
#include "outline/curves_tt.h"

#include <cmath>

#include "fontfiles/geometry.h"
#include "outline/curves_internal.h"

namespace orl::outline {

using curves::CurveInput;
using curves::OutputSink;
using curves::SampleSet;
using curves::Vec;

int32_t convert_curves_tt(const int16_t* codes, const float* x, const float* y,
                          const int32_t& point_count, const int32_t& contour_count,
                          const int32_t* contour_ends, float* w1, float* w2, float* w3, float* w4,
                          float* w5, float* w6, const float& scale, const float& tolerance,
                          int16_t* out_codes, float* out_x, float* out_y, int32_t* out_source,
                          int32_t& out_count, const int32_t& capacity, const int32_t& mode) {
  return curves::convert_curves_with(curves::fit_run_quadratic, codes, x, y, point_count, contour_count,
                                     contour_ends, {w1, w2, w3, w4, w5, w6}, scale, tolerance, out_codes,
                                     out_x, out_y, out_source, out_count, capacity, mode);
}

namespace {

// Distance of P from the segment A B.
float segment_distance(Vec p, Vec a, Vec b) {
  const Vec v = b - a, d = p - a;
  const float l2 = dot(v, v);
  float t = l2 > 0.0f ? dot(d, v) / l2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return length(d - t * v);
}

// One ZB contour: anchors kept, each cubic P[i-1], P[i], P[i+1], P[i+2]
// sampled at t = k/15 and fitted with quadratics.
int32_t curve_contour_zbtt(const CurveInput& in, int32_t first, int32_t last, float tolerance,
                           int32_t& mode, OutputSink& out) {
  SampleSet samples;
  for (int32_t i = first; i <= last; ++i) {
    int16_t code = in.codes[i];
    // A cubic needs its anchor before and two more points after; a code-14
    // point without them is kept as an on-curve point.
    if (code != 14 || i == first || i + 2 > last) {
      if (!out.put(code == 12 ? 12 : 15, in.at(i), i)) return curves::kStatusFull;
      continue;
    }
    const int32_t a = i - 1;
    const int a1 = a + 1;  // the geometry routines count points from 1
    for (int k = 0; k <= 15; ++k) {
      float t = static_cast<float>(k) / 15.0f;
      bezier_point(in.x, in.y, &a1, &t, &samples.p[k].x, &samples.p[k].y);
      float ang = orl::geom::tangent_angle(in.x, in.y, a1, t);
      samples.t[k] = {std::cos(ang), std::sin(ang)};
      samples.source[k] = -1;
    }
    samples.p[0] = in.at(a);
    samples.p[15] = in.at(i + 2);
    samples.source[0] = a;
    samples.source[15] = i + 2;
    samples.n = 15;
    // A cubic back to its start with both controls on one line through it
    // runs out and back along that line: drawn as the line to its farthest
    // point and back, flat as it is (a fit would bulge it into an area).
    if (in.at(a) == in.at(i + 2)) {
      int far = 0;
      for (int k = 1; k < 15; ++k)
        if (length(samples.p[k] - in.at(a)) > length(samples.p[far] - in.at(a))) far = k;
      const Vec u = unit_or_same(samples.p[far] - in.at(a));
      if (length(u) > 0.0f && std::fabs(cross(u, in.at(i) - in.at(a))) <= tolerance &&
          std::fabs(cross(u, in.at(i + 1) - in.at(a))) <= tolerance) {
        if (!out.put(15, samples.p[far], -1) || !out.put(15, in.at(i + 2), i + 2)) return curves::kStatusFull;
        i += 2;
        continue;
      }
    }
    // Equal end tangents make a straight cubic, or an S whose bend the
    // tangents do not show: it is a line only when both control points lie
    // within the tolerance of the chord (the cubic keeps within their hull).
    if (samples.t[15] == samples.t[0] && segment_distance(in.at(i), in.at(a), in.at(i + 2)) <= tolerance &&
        segment_distance(in.at(i + 1), in.at(a), in.at(i + 2)) <= tolerance) {
      if (!out.put(15, in.at(i + 2), i + 2)) return curves::kStatusFull;
    } else {
      mode = 2;
      int32_t status = curves::fit_run_quadratic(samples, mode, true, tolerance, out);
      if (status != 0) return status;
    }
    i += 2;
  }
  return 0;
}

}  // namespace

int32_t convert_curves_zbtt(const int16_t* codes, const float* x, const float* y,
                            const int32_t& point_count, const int32_t& contour_count,
                            const int32_t* contour_ends, const float& scale,
                            const float& tolerance, int16_t* out_codes, float* out_x,
                            float* out_y, int32_t* out_source, int32_t& out_count,
                            const int32_t& capacity, int32_t& mode) {
  CurveInput in{codes, x, y, point_count};
  OutputSink out{out_codes, out_x, out_y, out_source, out_count, capacity, scale};
  return curves::convert_character(in, contour_count, contour_ends, out, [&](int32_t f, int32_t l) {
    return curve_contour_zbtt(in, f, l, tolerance, mode, out);
  });
}

}  // namespace orl::outline
