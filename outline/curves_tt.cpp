// TrueType entries of the curve conversion: ZK-labelled outlines and the
// cubic outlines of ZB typefaces to quadratic outlines.
#include "outline/curves_tt.h"

#include <array>
#include <cmath>
#include <memory>
#include <vector>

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
  // The curve through the ZK points stands for the outline they were
  // labelled from only within the labelling's own allowance (up to about
  // 1.8 units at 1000 per em off it); the quadratics are held to a share of
  // the tolerance that leaves room for it, so that the output keeps within
  // the tolerance and the grid's rounding of the design, not of the ZK
  // curve.
  const float fit_tolerance = kZkFitShare * tolerance;
  return curves::convert_curves_with(curves::fit_run_quadratic_measured, codes, x, y, point_count, contour_count,
                                     contour_ends, {w1, w2, w3, w4, w5, w6}, scale, fit_tolerance, out_codes,
                                     out_x, out_y, out_source, out_count, capacity, mode);
}

namespace {

// Square of the distance of P from the segment A B: the same float
// operations as the distance itself, without its square root.
float segment_distance_squared(Vec p, Vec a, Vec b) {
  const Vec v = b - a, d = p - a;
  const float l2 = dot(v, v);
  float t = l2 > 0.0f ? dot(d, v) / l2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const Vec e = d - t * v;
  return dot(e, e);
}

// Distance of P from the segment A B.
float segment_distance(Vec p, Vec a, Vec b) { return std::sqrt(segment_distance_squared(p, a, b)); }

// The largest square s whose square root (rounded as std::sqrt rounds it)
// is within `tolerance`: for every s' that is not NaN, sqrt(s') <=
// tolerance exactly when s' <= s, so squares are compared with it instead
// of taking each distance's root.
float squared_bound(float tolerance) {
  constexpr float kInf = HUGE_VALF;
  float s = tolerance * tolerance;
  while (s > 0.0f && !(std::sqrt(s) <= tolerance)) s = std::nextafter(s, 0.0f);
  while (s < kInf && std::sqrt(std::nextafter(s, kInf)) <= tolerance) s = std::nextafter(s, kInf);
  return s;
}

// Whether every point of `from` lies within `tolerance` of the polyline
// `to` (its first point, or one of its segments); a distance that is no
// number counts for nothing, and a point with no distance that is a
// number counts as held. Both polylines run the same way, so the search
// for a point starts at the segment that held the point before it, goes
// on forwards and only then looks at the rest; which segment holds a
// point changes where the next search starts, never the answer.
bool polyline_within(const Vec* from, std::size_t from_count, const Vec* to, std::size_t n, float tolerance) {
  if (!(0.0f <= tolerance)) return false;
  if (n == 0) return true;
  const float bound = squared_bound(tolerance);
  std::size_t held = 1;  // the segment to[held - 1] .. to[held] that held the last point
  for (std::size_t j = 0; j < from_count; ++j) {
    const Vec p = from[j];
    bool number = false, within = false;
    auto segment = [&](std::size_t k) {
      const float d = segment_distance_squared(p, to[k - 1], to[k]);
      if (d <= bound) {
        held = k;
        return within = true;
      }
      number = number || d == d;
      return false;
    };
    std::size_t k = held;
    for (; k < n; ++k)
      if (segment(k)) break;
    if (within) continue;
    const Vec e = p - to[0];
    const float d0 = dot(e, e);
    if (d0 <= bound) continue;
    number = number || d0 == d0;
    for (k = 1; k < held && k < n; ++k)
      if (segment(k)) break;
    if (!within && number) return false;
  }
  return true;
}

// The cubic q as a polyline of 64 chords.
constexpr int kCubicChords = 64;
void cubic_polyline(const Vec* q, Vec* out) {
  for (int k = 0; k <= kCubicChords; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kCubicChords), s = 1.0f - t;
    out[k] = (s * s * s) * q[0] + (3.0f * t * s * s) * q[1] + (3.0f * t * t * s) * q[2] + (t * t * t) * q[3];
  }
}

// The quadratic pieces written from `first` on (scaled output, read back in
// source units), starting at `start`, as a polyline of 16 chords a piece,
// into `poly` (cleared first).
void quadratic_polyline(const OutputSink& out, int32_t first, Vec start, std::vector<Vec>& poly) {
  // Drawn through the points as the glyph stores them, rounded to whole
  // output units: the rounding adds up to a third of a unit at 1000 an em
  // to what the fit keeps to, and that is judged too.
  auto stored = [&](float x, float y) { return Vec{std::round(x) / out.scale, std::round(y) / out.scale}; };
  start = stored(start.x * out.scale, start.y * out.scale);
  poly.clear();
  poly.push_back(start);
  Vec cur = start;
  auto at = [&](int32_t k) { return stored(out.x[k], out.y[k]); };
  for (int32_t k = first; k < out.count; ++k) {
    if (out.codes[k] != 14) {
      poly.push_back(at(k));
      cur = at(k);
      continue;
    }
    const Vec c = at(k);
    const bool next_off = k + 1 < out.count && out.codes[k + 1] == 14;
    const Vec to = k + 1 >= out.count ? c : (next_off ? 0.5f * (c + at(k + 1)) : at(k + 1));
    for (int i = 1; i <= 16; ++i) {
      const float t = static_cast<float>(i) / 16.0f, s = 1.0f - t;
      poly.push_back((s * s) * cur + (2.0f * s * t) * c + (t * t) * to);
    }
    cur = to;
    if (!next_off) ++k;  // the on-curve end is drawn
  }
}

constexpr int kMaxCubicSplits = 6;  // halvings of a cubic whose fit strays

// One cubic q (its ends the input points `from` and `to`, -1 for a point
// made by a split) sampled at t = k/15 and fitted with quadratics. A fit
// that leaves the cubic by more than the tolerance (measured both ways
// along both curves, not only at the samples) is taken back and the cubic
// is fitted in halves.
int32_t fit_cubic_zbtt(const Vec* q, int32_t from, int32_t to, float tolerance, int32_t& mode, OutputSink& out,
                       int depth) {
  // Each depth of the halving keeps its samples until its halves are
  // fitted: a sample set a depth, made once for the thread (a sample set
  // is some 10 KB that would be cleared for each cubic), of which this
  // fit writes and reads the 16 samples only.
  thread_local std::unique_ptr<std::array<SampleSet, kMaxCubicSplits + 1>> sample_sets;
  if (!sample_sets) sample_sets = std::make_unique<std::array<SampleSet, kMaxCubicSplits + 1>>();
  SampleSet& samples = (*sample_sets)[static_cast<std::size_t>(depth)];
  const float qx[4] = {q[0].x, q[1].x, q[2].x, q[3].x}, qy[4] = {q[0].y, q[1].y, q[2].y, q[3].y};
  const int one = 1;  // the geometry routines count points from 1
  for (int k = 0; k <= 15; ++k) {
    float t = static_cast<float>(k) / 15.0f;
    bezier_point(qx, qy, &one, &t, &samples.p[k].x, &samples.p[k].y);
    float ang = orl::geom::tangent_angle(qx, qy, one, t);
    samples.t[k] = {std::cos(ang), std::sin(ang)};
    samples.source[k] = -1;
  }
  samples.p[0] = q[0];
  samples.p[15] = q[3];
  samples.source[0] = from;
  samples.source[15] = to;
  samples.n = 15;
  // A cubic back to its start with both controls on one line through it
  // runs out and back along that line: drawn as the line to its farthest
  // point and back, flat as it is (a fit would bulge it into an area).
  if (q[0] == q[3]) {
    int far = 0;
    for (int k = 1; k < 15; ++k)
      if (length(samples.p[k] - q[0]) > length(samples.p[far] - q[0])) far = k;
    const Vec u = unit_or_same(samples.p[far] - q[0]);
    if (length(u) > 0.0f && std::fabs(cross(u, q[1] - q[0])) <= tolerance &&
        std::fabs(cross(u, q[2] - q[0])) <= tolerance)
      return out.put(15, samples.p[far], -1) && out.put(15, q[3], to) ? 0 : curves::kStatusFull;
  }
  // Equal end tangents make a straight cubic, or an S whose bend the
  // tangents do not show: it is a line only when both control points lie
  // within the tolerance of the chord (the cubic keeps within their hull).
  if (samples.t[15] == samples.t[0] && segment_distance(q[1], q[0], q[3]) <= tolerance &&
      segment_distance(q[2], q[0], q[3]) <= tolerance)
    return out.put(15, q[3], to) ? 0 : curves::kStatusFull;
  mode = 2;
  const int32_t first = out.count;
  int32_t status = curves::fit_run_quadratic(samples, mode, true, tolerance, out);
  if (status != 0 || depth >= kMaxCubicSplits || !(out.scale != 0.0f)) return status;
  // The polylines are only measured here, before the halves are fitted:
  // one buffer of the thread serves every fit.
  Vec cubic[kCubicChords + 1];
  cubic_polyline(q, cubic);
  thread_local std::vector<Vec> fitted;
  quadratic_polyline(out, first, q[0], fitted);
  if (polyline_within(cubic, kCubicChords + 1, fitted.data(), fitted.size(), tolerance) &&
      polyline_within(fitted.data(), fitted.size(), cubic, kCubicChords + 1, tolerance))
    return 0;
  out.count = first;
  // de Casteljau at t = 1/2
  const Vec a = 0.5f * (q[0] + q[1]), b = 0.5f * (q[1] + q[2]), c = 0.5f * (q[2] + q[3]);
  const Vec ab = 0.5f * (a + b), bc = 0.5f * (b + c), m = 0.5f * (ab + bc);
  const Vec left[4] = {q[0], a, ab, m}, right[4] = {m, bc, c, q[3]};
  status = fit_cubic_zbtt(left, from, -1, tolerance, mode, out, depth + 1);
  if (status == 0) status = fit_cubic_zbtt(right, -1, to, tolerance, mode, out, depth + 1);
  // Halves that do not fit in the output leave the first fit standing.
  if (status == curves::kStatusFull) {
    out.count = first;
    status = curves::fit_run_quadratic(samples, mode, true, tolerance, out);
  }
  return status;
}

// One ZB contour: anchors kept, each cubic P[i-1], P[i], P[i+1], P[i+2]
// fitted with quadratics (fit_cubic_zbtt).
int32_t curve_contour_zbtt(const CurveInput& in, int32_t first, int32_t last, float tolerance,
                           int32_t& mode, OutputSink& out) {
  for (int32_t i = first; i <= last; ++i) {
    int16_t code = in.codes[i];
    // A cubic needs its anchor before and two more points after; a code-14
    // point without them is kept as an on-curve point.
    if (code != 14 || i == first || i + 2 > last) {
      if (!out.put(code == 12 ? 12 : 15, in.at(i), i)) return curves::kStatusFull;
      continue;
    }
    const Vec q[4] = {in.at(i - 1), in.at(i), in.at(i + 1), in.at(i + 2)};
    const int32_t status = fit_cubic_zbtt(q, i - 1, i + 2, tolerance, mode, out, 0);
    if (status != 0) return status;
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
