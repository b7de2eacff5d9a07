// Edge-pair width and crossing test.
//
// When two edges of a character have been paired as the sides of a candidate
// stem, these routines answer how far apart the edges are and whether any part
// of the outline lies between them. curve_edge_width samples both edge runs at
// eleven stations spaced by arc length (the biarc model of curve_services.h),
// measures from each station of the shorter run to the nearest station of the
// other, and returns the rounded mean as the width; line_edge_crossings takes
// stations at the same fractions of two straight edges. Both count the places
// where the measuring lines cross the outline, inside the box of each
// measuring line shrunk by 0.1 on each side (so the line's own ends do not
// count). Callers drop a pair whose crossing count is above 0.
//
// The array routines work in single precision on 1-based arrays: every
// pointer points at point 1 (or contour 1). An edge run e..f (either may be
// the larger) holds the segments min(e,f) .. max(e,f)-1 of one contour, at
// most 100 of them; a longer run gives status 1 and a crossing count of 1, so
// that the pair is dropped.
//
//   curve_edge_width(arrays..., e, f, g, h, crossings, width, status)
//   line_edge_crossings(arrays..., e, f, g, h, crossings, status)
//   edge_stations(...)            the eleven stations of both runs; status 1
//                                 for a run of more than 100 segments.
//   contour_of_point(codes, n, k, first, last, error)   the contour holding
//                                 point k (codes taken modulo 100); error 1
//                                 when k is out of range or has no start.
//   crossings_in_box(x1, y1, x2, y2, segments, xs, ys, count)   keeps the
//                                 crossings inside the box (inclusive).
//   box_of_points(x1, y1, x2, y2, xmin, ymin, xmax, ymax)
//
// The measuring lines skip the segments and contours they cannot reach
// inside their boxes (line_contour_crossings_near); the count is that of
// intersecting every segment.
//
// The stem passes call them through the two wrappers below, which copy a
// StemOutline and its PointWork into 1-based single-precision arrays sized to
// the outline (one copy per thread, brought up to date on every call, with
// the segment shapes made again only when the outline changed); their points
// are 0-based; they return 0, or 1004 when the copies cannot be made (the
// crossing count is then 1).
#pragma once

#include <cstdint>
#include <vector>

#include "outline/curve_services.h"

#include "stems/stem_records.h"

namespace orl::stems {

struct OutlineArraysView {
  std::int16_t* codes;
  const float *x, *y, *tx, *ty, *corner_tangents, *chord_x, *chord_y, *chord_len;
  int point_count, contour_count;
  const int *contour_first, *contour_last;
};

// shapes: the segment shapes of the outline (outline_shapes), when the
// caller keeps them for many pairs; made for the call otherwise.
void curve_edge_width(const OutlineArraysView& a, int e, int f, int g, int h, int& crossings, int& width,
                      int& status, const std::vector<ContourShapes>* shapes = nullptr);
void line_edge_crossings(const OutlineArraysView& a, int e, int f, int g, int h, int& crossings, int& status,
                         const std::vector<ContourShapes>* shapes = nullptr);
// The segment shapes of every contour of the outline (contour_shapes).
std::vector<ContourShapes> outline_shapes(const OutlineArraysView& a);
void edge_stations(const OutlineArraysView& a, int first1, int last1, int first2, int last2, int e, int f,
                   int g, int h, const float* arcs1, const float* arcs2, int interior, float* s1x,
                   float* s1y, float* s2x, float* s2y, int& status);
void contour_of_point(const std::int16_t* codes, int n, int k, int& first, int& last, int& error);
void crossings_in_box(float x1, float y1, float x2, float y2, int* segments, float* xs, float* ys, int& count);
void box_of_points(float x1, float y1, float x2, float y2, float& xmin, float& ymin, float& xmax, float& ymax);

int16_t stem_edge_pair_width(const StemOutline& o, const PointWork& pw, int32_t e, int32_t f, int32_t g,
                             int32_t h, int32_t& crossings, int32_t& width);
int16_t stem_edge_pair_crossings(const StemOutline& o, const PointWork& pw, int32_t e, int32_t f, int32_t g,
                                 int32_t h, int32_t& crossings);

}  // namespace orl::stems
