// Quadratic outlines to the suite's own point lists: BE points (cubic
// sections) or ZK points (curve points sampled along the cubics), scaled
// from font units to the target body size, with the character header the
// record layer stores.
//
//   // codes 12 start, 15 on the curve, 14 off (the import relabels 13 -> 15)
//   int n = last + 1, st = 0;
//   int r = convert_quadratic_outline(codes, x, y, &n, capacity, number, advance, header,
//                                     dir, 15700, "be", 15000, upem, &st);
//
// Arrays are 1-based in the record layer's sense (codes[0] is point 1).
// Every contour begins with a 12 and is closed by a last point at the
// position of its first (as the glyph outline reader gives them).
//
// Point codes out: BE 12 start, 13 anchor after a straight section, 14
// control point, 15 anchor after a cubic section; ZK 12 start, 13 corner,
// 14 curve point, 15 tangent point.
#pragma once

#include <cstdint>

#include "fontfiles/be_to_zk.h"

// Converts the glyph in place: on return the arrays hold `*count` scaled BE
// or ZK points, x shifted so that the outline starts at 0. scale = (units >
// 0 ? units : 15000) / (upem > 0 ? upem : 2048). Header slots (m = 3): [2]
// 3, [3] number, [5] 12, [7] point count, [8] advance x scale, [9] left side
// bearing, [10] black width, [11] right side bearing, [12] 0, [13] black
// width, [14] y min, [15] y max; a glyph of fewer than two points (an empty
// glyph is one start point at 0, 0) has its side bearings at half the
// advance. `*status` receives the status of the directory of the BE
// points. Returns 0, or 17 when the work arrays cannot be allocated or a
// point list (`capacity` points) or the directory overflows (the header is
// then not filled). With `measured_directory` false, `dir` receives only
// the spans of the BE points (start_contour_spans, contour_directory.h),
// for a caller that builds the stored directory itself; results and
// statuses are the same. Into ZK the cubics are labelled by
// bezier_to_zk_points at 15000 units per em and refit as the BE to ZK
// conversion refits its own labelling (outline/refit_labelling.h), the ZK
// points rounded to whole `units` as they are stored: every cubic whose
// refit strays beyond the fitting tolerance (1 unit at 1000 an em) gets
// more curve points; the points are then scaled to `units`.
int convert_quadratic_outline(std::int16_t* codes, float* x, float* y, int* count, int capacity, int number,
                              float advance, float* header, std::int16_t* dir, int dir_capacity, const char* format,
                              int units, int upem, int* status, bool measured_directory = true);

// The BE sections of the quadratic contours of `dir` (whose points are
// codes/x/y): on-curve points after on-curve points become 13, after
// controls 15; each control Q becomes the two cubic controls of its
// section with implied on-curve midpoints between successive controls.
// out_* hold up to `capacity` points; *status 0 or 17.
void quadratic_to_bezier(const std::int16_t* dir, const std::int16_t* codes, const float* x, const float* y,
                         std::int16_t* out_codes, float* out_x, float* out_y, int capacity, int* out_count,
                         int* status);

// Cubic controls of the quadratic section P0, Q, P2: C1 = P0 + 2/3 (Q - P0),
// C2 = P2 + 2/3 (Q - P2); a Q on the chord gives both at its midpoint.
void quadratic_section_controls(float p0x, float p0y, float qx, float qy, float p2x, float p2y, float* c1x,
                                float* c1y, float* c2x, float* c2y);

// ZK points of the BE contours of `dir`: anchors with their corner angle
// (above 10 degrees a corner), curve points every 30 degrees of turning
// (at least one a section), extra points near sharp ends (t <= 0.12,
// t >= 0.88); points scaled by `scale`; each contour's start then moved to
// a better place (move_contour_start). *status 0 or 17. With `params`,
// each cubic also gets a curve point at every extra parameter asked for on
// it, and the parameters each cubic was sampled at are reported, as
// be_points_to_zk_sampled (fontfiles/be_to_zk.h) does.
void bezier_to_zk_points(const std::int16_t* dir, float scale, const std::int16_t* codes, const float* x,
                         const float* y, std::int16_t* out_codes, float* out_x, float* out_y, int capacity,
                         int* out_count, int* status, orl::rws::ZkCurveParams* params = nullptr);
