// Cubic Bézier contours of an interpreted Type 1 glyph to ZK points.
//
// The import labels a glyph with label_zk_outline (below), which the refit
// holds to the fitting tolerance. be_contour_to_zk is the sampler of one
// contour by tangent angle; the import no longer calls it (its points can
// lie many units off the curve, 28 at 1000 an em in lmr10), the tests and
// the charstring fuzz target still run it:
//
//   int count = 0;
//   for each closed contour [a, b] of the glyph (b its closing point):
//     st = be_contour_to_zk(points, a, b, outline.zk.data(), 60000, count);
//   finish_zk_outline(outline, count, contours, number, body_size);
//   // outline.zk[0 .. outline.header[7]): codes 12 start, 13 corner,
//   // 14 curve point, 15 tangent point; header words 8..15 filled
//
// Anchors keep their coordinates and are classified by the angle at which
// their segments meet (corner above 0.258819045 rad, 0.03 next to an
// inflection); each cubic section is replaced by points on the curve at
// equal steps of π/8 of its tangent angle, with extra points near corners
// (0.2, 0.8), at an inflection and in one gap wider than 0.4. At most 19
// samples a section. Curve points are truncated toward zero. The angle and
// turning measures are those of outline/bez_angles.h.
//
// Points are ImportPoint records in body-size units; indices count from 0.
// be_contour_to_zk: status 0, or 3012 when a point is to be stored while the
// list is full (nothing is written beyond the capacity).
//
// finish_zk_outline merges neighbouring identical points (a merged pair that
// begins with a contour start stays a start), moves the start of each
// closed contour whose closing point is no corner to its first corner (or
// a better place), scales words 8 and 11 by body size / 1000, and sets
// word 7 (point count), 9..11 (side bearings and x extent) and 12..15
// (bounding box).
#pragma once

#include <cstdint>

#include "import/type1/type1_charstring.h"

constexpr int kZkListFull = 3012;

int be_contour_to_zk(const ImportPoint* points, int a, int b, ImportPoint* zk, int capacity, int& count);
void finish_zk_outline(ImportOutline& outline, int count, int contours, int number, int body_size,
                       bool choose_starts = true);

// The glyph's BE points [0, point_count) labelled into ZK as the BE to ZK
// conversion labels the BE import of the glyph, and refit the same way
// (outline/refit_labelling.h): at 15000 units per body, every cubic whose
// ZK points, stored in whole units of `body_size`, fit back farther than
// the fitting tolerance gets more curve points. The ZK points are stored
// rounded as that refit saw them (x counted from their minimum), each
// contour starting where the labelling put its start; finish the outline
// with finish_zk_outline(..., false). Status 0, or kZkListFull (nothing
// written beyond the capacity; also when the labelling's work space cannot
// be had).
int label_zk_outline(const ImportPoint* points, int point_count, int body_size, ImportPoint* zk, int capacity,
                     int& count);

// The routines of the conversion, exposed for their tests.
double joint_angle(const ImportPoint* points, int i, int j);
void cubic_point_at(const ImportPoint* points, int i, double t, double* x, double* y);
double find_t_for_angle(const ImportPoint* points, int i, double t_low, double t_high, double turning,
                        double target);
bool cubic_inflection(const ImportPoint* points, int i, double* t);
int merge_identical_points(ImportPoint* zk, int count);
void choose_contour_starts(ImportPoint* zk, int count);
int choose_contour_start(const ImportPoint* zk, int first, int last);
void rotate_contour_to(ImportPoint* zk, int first, int last, int new_start);
// The sampler's parameter search takes its decisions from cross and dot
// products where they are certain and from the exact angle elsewhere; on
// (for tests) it runs find_t_for_angle itself. Process-wide, off at start.
void type1_zk_exact_search(bool on);
void points_bbox(const ImportPoint* zk, int first, int last, int* xmin, int* xmax, int* ymin, int* ymax);
