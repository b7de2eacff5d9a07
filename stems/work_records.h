// Work records of one stem recognition, and their allocation and release.
//
// All arrays of a work set have n entries (the point count of the character).
// Allocation routines take the record and n and return 0, or the status given
// below at the first array they cannot get; the arrays obtained before stay in
// the record, so the release routines accept records whose later arrays are
// absent. Records must start with every array absent. Counts and parameters of
// the work sets are not touched by allocation or release.
//
//   alloc_point_work(pw, n)         six arrays of n doubles (not zeroed), then
//                                   capacity = n; 1004 on failure, and then the
//                                   arrays obtained so far are released again
//                                   and the capacity is left as it was.
//   clear_point_work(pw)            capacity 0, the six arrays absent (no free).
//   free_point_work(pw)             capacity 0, then releases each array.
//   grow_point_work(pw, n)          when the capacity is below n: capacity :=
//                                   capacity + n + 50, the six arrays resized to
//                                   it, the entries from the old capacity on
//                                   zeroed; 1004 when a resize fails (the
//                                   capacity then stays at the old value, and
//                                   arrays already resized are larger than it).
//   alloc_stem_outline_arrays(o, n) the ten arrays of a StemOutline, zeroed; 1.
//   alloc_stem_candidate_set, alloc_diagonal_stem_set, alloc_stem_result_set,
//   alloc_stem_pair_set             zeroed arrays in field order; 1.
//   release_stem_outline, free_stem_candidate_set, free_diagonal_stem_set,
//   free_stem_result_set, free_stem_pair_set: release each present array.
#pragma once

#include <cstdint>

#include "stems/stem_records.h"

namespace orl::stems {

// Candidate stems found along runs and segments of the contours.
struct StemCandidateSet {
  int32_t *run_start = nullptr, *run_end = nullptr;
  int32_t *k8_p1 = nullptr, *k8_p2 = nullptr, *k8_p3 = nullptr, *k8_p4 = nullptr;
  int32_t* linked_targets = nullptr;
  int32_t* run_contour = nullptr;
  int32_t run_count = 0;
  int32_t k8_count = 0;
  int32_t *runs_per_contour = nullptr, *runs_per_group = nullptr;
  int32_t linked_target_count = 0;
  double *run_dir_x = nullptr, *run_dir_y = nullptr, *run_slope = nullptr;
  double *tx_start = nullptr, *tx_end = nullptr, *ty_start = nullptr, *ty_end = nullptr;
  double *run_arc = nullptr, *run_turn = nullptr, *run_curvature = nullptr;
  double *k8_x1 = nullptr, *k8_y1 = nullptr, *k8_x3 = nullptr, *k8_y3 = nullptr;
  double *k8_x2 = nullptr, *k8_y2 = nullptr, *k8_x4 = nullptr, *k8_y4 = nullptr;
  double* k8_value = nullptr;
  int32_t *run_excluded = nullptr, *run_excluded2 = nullptr;
  int32_t *seg_excluded = nullptr, *seg_excluded2 = nullptr;
  double min_length = 0, ratio_limit = 0, third_param = 0, pair_distance_limit = 0;
  double overlap_limit = 0, sixth_param = 0, axis_tolerance = 0, angle_limit = 0;
  int32_t *seg_start = nullptr, *seg_end = nullptr;
  int32_t *k9_p1 = nullptr, *k9_p2 = nullptr, *k9_p3 = nullptr, *k9_p4 = nullptr;
  int32_t *k10_p1 = nullptr, *k10_p2 = nullptr, *k10_p3 = nullptr, *k10_p4 = nullptr;
  int32_t *k11_p1 = nullptr, *k11_p2 = nullptr, *k11_p3 = nullptr, *k11_p4 = nullptr;
  int32_t *seg_contour = nullptr, *segs_per_contour = nullptr, *segs_per_group = nullptr;
  int32_t seg_count = 0, k9_count = 0, k10_count = 0, k11_count = 0;
  double *seg_dir_x = nullptr, *seg_dir_y = nullptr, *seg_slope = nullptr, *seg_length = nullptr;
  double *k9_x1 = nullptr, *k9_y1 = nullptr, *k9_x3 = nullptr, *k9_y3 = nullptr;
  double *k9_x2 = nullptr, *k9_y2 = nullptr, *k9_x4 = nullptr, *k9_y4 = nullptr, *k9_value = nullptr;
  double *k10_x1 = nullptr, *k10_y1 = nullptr, *k10_x3 = nullptr, *k10_y3 = nullptr;
  double *k10_x2 = nullptr, *k10_y2 = nullptr, *k10_x4 = nullptr, *k10_y4 = nullptr, *k10_value = nullptr;
  double *k11_x1 = nullptr, *k11_y1 = nullptr, *k11_x3 = nullptr, *k11_y3 = nullptr;
  double *k11_x2 = nullptr, *k11_y2 = nullptr, *k11_x4 = nullptr, *k11_y4 = nullptr, *k11_value = nullptr;
};

// Diagonal stems.
struct DiagonalStemSet {
  int32_t *seg_start = nullptr, *seg_end = nullptr;
  int32_t *edge1_start = nullptr, *edge1_end = nullptr, *edge2_start = nullptr, *edge2_end = nullptr;
  int32_t* seg_contour = nullptr;
  int32_t count = 0;
  int32_t* group_segment_counts = nullptr;
  // x and y of first-edge start (1), second-edge start (3), first-edge end (2)
  // and second-edge end (4) of each stem.
  double *x1 = nullptr, *y1 = nullptr, *x3 = nullptr, *y3 = nullptr;
  double *x2 = nullptr, *y2 = nullptr, *x4 = nullptr, *y4 = nullptr;
  int32_t* edge_marks = nullptr;
  double spacing_limit = 0, min_segment_length = 0, overlap_third = 0, max_angle = 0;
};

// Horizontal and vertical stems transferred from the stem lists.
struct StemPairArrays {
  int32_t *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
  double *x1 = nullptr, *y1 = nullptr, *x2 = nullptr, *y2 = nullptr;
  double *x3 = nullptr, *y3 = nullptr, *x4 = nullptr, *y4 = nullptr;
};

struct StemPairSet {
  int32_t horizontal_count = 0;
  int32_t vertical_count = 0;
  StemPairArrays horizontal;
  StemPairArrays vertical;
};

// Everything collected for the caller of a recognition.
struct StemResultSet {
  // Kinds 1 and 2, kind 5, y-extremum points linked without 0x80000, x-extremum
  // points linked without 0x40000, kinds 8, 9, 10, 11, y-extremum points with
  // 0x80000, x-extremum points with 0x40000, diagonal segments, points with
  // 0x8000, points with 0x4000, y-extremum points, x-extremum points, and the
  // number of stems in all.
  int32_t counts[17] = {};
  int32_t *p1 = nullptr, *p2 = nullptr, *p3 = nullptr, *p4 = nullptr;
  double *x1 = nullptr, *y1 = nullptr, *x2 = nullptr, *y2 = nullptr;
  double *x3 = nullptr, *y3 = nullptr, *x4 = nullptr, *y4 = nullptr;
  double* value = nullptr;
  int16_t *code1 = nullptr, *code2 = nullptr, *code3 = nullptr, *code4 = nullptr;
  int32_t* kind = nullptr;  // 1, 2, 5, 8, 9, 10 or 11
  int32_t *diag_start = nullptr, *diag_end = nullptr, *y_ext_index = nullptr;
  int32_t *x_ext_index = nullptr, *y_peak_index = nullptr, *x_peak_index = nullptr;
  double *diag_start_x = nullptr, *diag_start_y = nullptr, *diag_end_x = nullptr, *diag_end_y = nullptr;
  double *y_ext_x = nullptr, *y_ext_y = nullptr, *x_ext_x = nullptr, *x_ext_y = nullptr;
  double *y_peak_x = nullptr, *y_peak_y = nullptr, *x_peak_x = nullptr, *x_peak_y = nullptr;
};

int16_t alloc_point_work(PointWork& pw, int32_t n);
void clear_point_work(PointWork& pw);
void free_point_work(PointWork& pw);
int16_t grow_point_work(PointWork& pw, int32_t n);

int16_t alloc_stem_outline_arrays(StemOutline& o, int32_t n);
void release_stem_outline(StemOutline& o);

int16_t alloc_stem_candidate_set(StemCandidateSet& s, int32_t n);
void free_stem_candidate_set(StemCandidateSet& s);
int16_t alloc_diagonal_stem_set(DiagonalStemSet& s, int32_t n);
void free_diagonal_stem_set(DiagonalStemSet& s);
int16_t alloc_stem_result_set(StemResultSet& s, int32_t n);
void free_stem_result_set(StemResultSet& s);
int16_t alloc_stem_pair_set(StemPairSet& s, int32_t n);
void free_stem_pair_set(StemPairSet& s);

}  // namespace orl::stems
