// Curve conversion of ZK-labelled outlines into TrueType outlines.
//
// Input: one character as point codes (12 contour start, 13 corner, 14 curve
// point, 15 tangent point), x and y in source units, all indexed from 0, and
// the contour end array (index of the last point of each contour). Every run
// of curve points between two anchors becomes a smooth curve through the
// points (tangents from a weighted spline system, circular biarcs between
// neighbouring points), which is sampled and fitted piece by piece with
// quadratic curves within kZkFitShare times `tolerance` (source units;
// measured both ways along both curves, not only at the samples); a piece
// whose end tangents are equal is drawn as a line only when its samples
// keep within that of the chord.
//
// Output: codes 12 (contour start), 15 (on-curve point) and 14 (off-curve
// quadratic control point; two consecutive 14 imply the on-curve point
// midway between them), x and y multiplied by `scale`, and for every output
// point the input point it stands for (-1 for a generated control point).
// The anchors are kept. A character without points gives one code-12 point
// at (0, 0); a single point is copied scaled; contours of 1 to 3 points
// produce no output.
//
// All arguments are passed by reference. The six work arrays w1..w6 hold at
// least one float per input point; the output arrays hold `capacity` entries
// (callers allocate 10 times the point count, at least 1). The result is 0,
// or 17 when the output capacity or the sample limit of a piece (511 sample
// segments, about 102 curve points without an extremum or inflection) is
// exceeded; the output count then holds the points stored so far.
//
// `mode` selects the fit: 0 the tangent conic fit, 1 the free conic fit with
// the tangent fit as fallback, 2 (used by the TrueType generation) the tangent
// fit for pieces that start or end at an extremum, else as 1.
//
// Contour ends beyond the point count are cut to the last point; contours
// whose end lies before their start are skipped.
#pragma once

#include <cstdint>

namespace orl::outline {

// Share of `tolerance` the quadratics of convert_curves_tt keep to, measured
// both ways along the curve through the ZK points: that curve is itself
// off the outline the points were labelled from by up to about 1.8 units
// at 1000 per em, and at 3/5 of the conversion pipeline's default
// tolerance (25 units at 15000 per body) the output of every glyph of the
// test fonts keeps within 2 units of the design after rounding to whole
// units (at 25 itself, up to 2.56). A curve point within a unit of the
// point after it is left out.
constexpr float kZkFitShare = 0.6f;

int32_t convert_curves_tt(const int16_t* codes, const float* x, const float* y,
                          const int32_t& point_count, const int32_t& contour_count,
                          const int32_t* contour_ends, float* w1, float* w2, float* w3, float* w4,
                          float* w5, float* w6, const float& scale, const float& tolerance,
                          int16_t* out_codes, float* out_x, float* out_y, int32_t* out_source,
                          int32_t& out_count, const int32_t& capacity, const int32_t& mode);

// The same for the cubic Bézier outlines of ZB typefaces: a code-14 point i
// starts the cubic P[i-1], P[i], P[i+1], P[i+2]; each cubic is sampled at 16
// parameters and fitted with the tangent conic fit. Where the quadratics
// leave the cubic by more than `tolerance` (measured along both curves), the
// cubic is fitted again in halves (at most six times halved; the joints are
// generated on-curve points). A cubic becomes a line only when its end
// tangents are equal and both control points lie within `tolerance` of the
// chord; a cubic back to its start along one line stays a flat line out and
// back. `mode` is set to 2 by the first fitted curve. No work arrays are
// needed. Returns 0 or 17.
int32_t convert_curves_zbtt(const int16_t* codes, const float* x, const float* y,
                            const int32_t& point_count, const int32_t& contour_count,
                            const int32_t* contour_ends, const float& scale,
                            const float& tolerance, int16_t* out_codes, float* out_x,
                            float* out_y, int32_t* out_source, int32_t& out_count,
                            const int32_t& capacity, int32_t& mode);

}  // namespace orl::outline
