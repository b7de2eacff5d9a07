// Preparation of a ZK character's curve runs for the Bezier fitting.
//
// Points close to their successor are merged, the ContourDirectory is kept
// up to date with the points, and every run of curve points gets extra
// curve points where one span turns too far and where the curve has a
// horizontal or vertical extreme, so that every fitted segment starts and
// ends at such points. Then the contour starts are moved, the extents and
// side bearings recomputed and the character shifted to an x minimum of 0.
//
// Points are 1-based (pointers point at point 1); codes are 12 contour
// start, 13 corner, 14 curve point, 15 tangent point; coordinates are at
// 15000 units per body. The ContourDirectory is 16-bit words counted from
// 0; `dir_capacity` is its size in words. The header is the 17-slot float
// character header (slot 7 point count, 8 advance width, 9 left side
// bearing, 10 black width, 11 right side bearing, 12-15 x min, x max,
// y min, y max).
#pragma once

#include <cstdint>

#include "outline/run_smoothing.h"

namespace orl::outline {

using smoothing::RunWork;

// Removes points lying within `tolerance` of their successor. Equal codes
// merge (two contour starts only when strictly closer); a contour start
// after any other point stays, as does a corner after a contour start; other
// pairs merge when their code sum is at least 26, into a corner when the
// second is one, two tangent points into a curve point, a curve and a tangent
// point into a tangent point. The merged point lies at the midpoint (two
// starts: at the second one); a contour's closing point follows its start.
void merge_near_points(int& n, std::int16_t* codes, float* x, float* y, float tolerance);

// Rewrites the data positions and point counts of the directory from the
// code-12 contour starts, keeping the orientation, nesting and reserved
// words. No contour start: the empty directory (0, 2). Returns 0, or 17
// when the directory cannot hold every contour (it then holds those that
// fit, and its length words say so).
int rebuild_contour_directory(const std::int16_t* codes, int n, std::int16_t* dir,
                              int dir_capacity);

// The whole preparation of one character (see the top of this file). `mode`
// 2 places the found points, 1 only computes the candidates. `band` is the
// split band in percent that keeps new points off the ends of a span (30;
// a band above 50 is replaced by 100 minus it). Insertions that would fill
// the point arrays (`capacity` points) are skipped.
void prepare_curve_runs(float* x, float* y, std::int16_t* codes, const RunWork& w,
                        float* header, std::int16_t* dir, int dir_capacity, int capacity,
                        int mode, int& n, float& band);

// The part of prepare_curve_runs that works contour by contour: turn and
// extreme points of every curve run, then the contour starts moved. The
// header, the extents and the move to an x minimum of 0 are left out. Each
// contour's result depends on its own points only (and on `capacity` when
// an insertion would fill the arrays).
void prepare_contour_runs(float* x, float* y, std::int16_t* codes, const RunWork& w,
                          std::int16_t* dir, int dir_capacity, int capacity, int mode, int& n,
                          float& band);

// Inserts the biarc junction of every span of the run s..e whose end
// tangents differ by more than 0.71 radian; s..e and first..last grow with
// the insertions.
void insert_turn_points(int& s, int& e, int& first, int& last, std::int16_t* codes, float* x,
                        float* y, const RunWork& w, int& n, int capacity);

// Places the horizontal and vertical extremes of the run s..e of contour c
// at points (at most 10 passes).
void insert_extreme_points(int& s, int& e, int& first, int& last, std::int16_t* codes,
                           float* x, float* y, const RunWork& w, int c, std::int16_t* dir,
                           int dir_capacity, int& n, int capacity, float& band, int mode);

// The extreme of span i on its biarc: found = 1 with its position, or 0.
// A span holds an x (y) extreme when the x (y) tangents at its ends have
// opposite signs and neither lies within 0.0447 of zero: an end that close
// to the axis already is the extreme (the limit of the extreme passes).
void find_span_extreme(const std::int16_t* codes, const float* x, const float* y,
                       const float* tx, const float* ty, const float* chord_x,
                       const float* chord_y, int i, float& px, float& py, int& found);

// Places the candidate (px, py) of span i: moves an end point onto it,
// inserts it as a curve point, or leaves it. Returns 1 when the points
// changed. `e`, `first`, `last` follow an insertion.
int place_extreme_point(std::int16_t* codes, float* x, float* y, float px, float py, int i,
                        int capacity, int& n, std::int16_t* dir, int dir_capacity, int s,
                        int& e, int c, int& first, int& last, float& band, int mode);

// Inserts k points after point i. Status 1 and nothing inserted when the
// count plus k reaches the capacity.
void insert_points(int i, int k, int& n, int capacity, const std::int16_t* new_codes,
                   const float* new_x, const float* new_y, std::int16_t* codes, float* x,
                   float* y, int& status);

}  // namespace orl::outline
