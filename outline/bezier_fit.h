// Fitting of a prepared ZK character with conic segments for BE output.
//
// Input: the character as prepared by prepare_curve_runs (curve_prep.h),
// points 1-based at 15000 units per body. Every run of curve points is split
// into pieces without inflection or axis reversal, each piece is sampled
// densely along circular biarcs (five samples a span) and the samples are
// approximated with as few conic segments as the tolerance allows.
//
// Output, the fitted form, in the output arrays (1-based):
//   12  contour start (a position)
//   15  on-curve point: the end of a line or of a conic, or a copied corner
//       or tangent point
//   13  tangent intersection T of a conic segment
//   14  handle ratio r of that conic segment in x (y is 0): not a position
// A conic segment A, 13 T, 14 r, 15 B stands for the cubic A,
// A + 4/3 r (T - A), B + 4/3 r (T - B), B (r = 0.5 a parabola; a circular
// arc turning by phi has r = cos(phi/2) / (1 + cos(phi/2))). Whoever scales
// the output leaves the code-14 entries alone.
#pragma once

#include <cmath>

#include <cstdint>

#include "outline/run_smoothing.h"

namespace orl::outline {

using smoothing::RunWork;

// Most points in one piece: its 5m - 4 samples fill the 512-entry sample
// arrays.
constexpr int kMaxPiecePoints = 103;

// Fitting option values: below 1 re-orients closed contours by nesting
// (outer ones clockwise), 2 or more also fits open contours (below 2 they
// are left out of the output).
constexpr int kFitReorient = 0;
constexpr int kFitKeepAll = 2;

// Fits every contour of the character. A header point count of 1 or less
// empties the directory. Status 0, or 17 when a piece has more than
// kMaxPiecePoints points or the output would exceed `out_capacity` entries
// (the fitting stops). `scale` multiplies every output position; the input
// points may be reversed and their contour starts moved.
void fit_character_contours(float* header, std::int16_t* dir, int dir_capacity, float scale,
                            std::int16_t* codes, float* x, float* y, std::int16_t* out_codes,
                            float* out_x, float* out_y, int out_capacity, int& out_count,
                            const RunWork& w, float tolerance, int option, int& status);

// Sense of span k: -1 when the span turns clockwise, +1 counter-clockwise,
// 0 when its tangents lie on one side of the chord, are nearly parallel to
// it or far from it, or the chord has length 0.
void span_turn_sense(int k, const std::int16_t* codes, const RunWork& w, int& sense);

// Conic through the samples 1..m with end tangents t0, t1: tangent
// intersection T, handle ratio and the largest sample distance from the
// conic (1000 when no conic fits). The measuring stops at the first sample
// farther than `enough` from the conic: the error is then that sample's
// distance (above `enough`, not necessarily the largest).
void fit_conic_to_samples(int m, const float* sx, const float* sy, float t0x, float t0y,
                          float t1x, float t1y, float& tx, float& ty, float& ratio,
                          float& error, float enough = INFINITY);

// Conic between two samples with their tangents: code 15 with T and the
// ratio, or 0 when the tangents lie on one side of the chord or are
// parallel.
void two_point_ratio(float p0x, float p0y, float p1x, float p1y, float t0x, float t0y,
                     float t1x, float t1y, float& tx, float& ty, float& ratio, int& code);

}  // namespace orl::outline
