/*
 * Gets and gives back the parallel arrays of the records one stem recognition works on. Each
 * allocation routine opens one ArrayBatch for n entries, hands it the record's pointers in one or
 * more calls and turns its state into a status; a release routine names the same pointers again,
 * so a new field must be added to both lists. PointWork differs: it tracks its capacity, cleans up
 * after a failed allocation and can grow later.
 */
#include "stems/work_records.h"

#include <initializer_list>

#include "stems/array_batch.h"

namespace orl::stems {
namespace {
// A negative count becomes 0; cast directly to size_t, -1 would turn into the largest value of the
// type.
std::size_t entries(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
}  // namespace

int16_t alloc_point_work(PointWork& pw, int32_t n) {
  ArrayBatch b(entries(n));
  if (!b(pw.tx, pw.ty, pw.spline, pw.chord_x, pw.chord_y, pw.chord_len).ok()) {
    // The recognition entry releases a PointWork only when its allocation
    // succeeded, so a partial allocation is given back here.
    release_arrays(pw.tx, pw.ty, pw.spline, pw.chord_x, pw.chord_y, pw.chord_len);
    return kStemNoMemory;
  }
  // Written last, because grow_point_work takes this number as the entries that each array already
  // has.
  pw.capacity = n;
  return kStemOk;
}

// Overwrites the pointers without releasing them. It suits a record that holds nothing yet or
// whose arrays belong elsewhere; a sole owner would lose its arrays.
void clear_point_work(PointWork& pw) {
  pw.capacity = 0;
  pw.tx = pw.ty = pw.spline = pw.chord_x = pw.chord_y = pw.chord_len = nullptr;
}

void free_point_work(PointWork& pw) {
  pw.capacity = 0;
  release_arrays(pw.tx, pw.ty, pw.spline, pw.chord_x, pw.chord_y, pw.chord_len);
}

// The old capacity and 50 are added to n, so the new size exceeds the request and small increases
// seldom resize again. With capacity 100, n = 120 gives 100 + 120 + 50 = 270, while n = 100
// returns at once.
int16_t grow_point_work(PointWork& pw, int32_t n) {
  if (pw.capacity >= n) return kStemOk;
  std::size_t old_n = entries(pw.capacity);
  std::size_t new_n = old_n + entries(n) + 50;
  for (double** a : {&pw.tx, &pw.ty, &pw.spline, &pw.chord_x, &pw.chord_y, &pw.chord_len}) {
    if (!grow_array(*a, old_n, new_n)) return kStemNoMemory;
  }
  // Raised only when all six arrays have the new size, so after a failure halfway indexes below
  // the old capacity are still the usable range.
  pw.capacity = static_cast<int32_t>(new_n);
  return kStemOk;
}

int16_t alloc_stem_outline_arrays(StemOutline& o, int32_t n) {
  StemContourSet& c = o.contours;
  StemPointSet& p = o.points;
  ArrayBatch b(entries(n));
  // Contour arrays are sized by the point count too, which is enough because contours that each
  // hold at least one point cannot outnumber the points.
  b(c.group_last, c.contour_last, c.contour_flags, c.nesting, c.reserved, p.flags, p.linked, p.x, p.y,
    p.second);
  return b.ok() ? kStemOk : 1;
}

void release_stem_outline(StemOutline& o) {
  StemContourSet& c = o.contours;
  StemPointSet& p = o.points;
  release_arrays(c.group_last, c.contour_last, c.contour_flags, c.nesting, c.reserved, p.flags, p.linked,
                 p.x, p.y, p.second);
}

int16_t alloc_stem_candidate_set(StemCandidateSet& s, int32_t n) {
  ArrayBatch b(entries(n));
  b(s.run_start, s.run_end, s.k8_p1, s.k8_p2, s.k8_p3, s.k8_p4, s.linked_targets, s.run_contour);
  b(s.run_excluded, s.run_excluded2, s.seg_excluded, s.seg_excluded2);
  b(s.runs_per_contour, s.runs_per_group);
  b(s.run_dir_x, s.run_dir_y, s.run_slope, s.tx_start, s.tx_end, s.ty_start, s.ty_end, s.run_arc,
    s.run_turn, s.run_curvature, s.k8_x1, s.k8_y1, s.k8_x3, s.k8_y3, s.k8_x2, s.k8_y2, s.k8_x4, s.k8_y4,
    s.k8_value);
  b(s.seg_start, s.seg_end, s.k9_p1, s.k9_p2, s.k9_p3, s.k9_p4, s.k10_p1, s.k10_p2, s.k10_p3, s.k10_p4,
    s.k11_p1, s.k11_p2, s.k11_p3, s.k11_p4, s.seg_contour, s.segs_per_contour, s.segs_per_group);
  b(s.seg_dir_x, s.seg_dir_y, s.seg_slope, s.seg_length, s.k9_x1, s.k9_y1, s.k9_x3, s.k9_y3, s.k9_x2,
    s.k9_y2, s.k9_x4, s.k9_y4, s.k9_value, s.k10_x1, s.k10_y1, s.k10_x3, s.k10_y3, s.k10_x2, s.k10_y2,
    s.k10_x4, s.k10_y4, s.k10_value, s.k11_x1, s.k11_y1, s.k11_x3, s.k11_y3, s.k11_x2, s.k11_y2,
    s.k11_x4, s.k11_y4, s.k11_value);
  // Only the state after the last call is tested, so the batch has to remember a failure in any
  // earlier call.
  return b.ok() ? kStemOk : 1;
}

// Also needed after alloc_stem_candidate_set has returned 1: unlike alloc_point_work, that routine
// gives nothing back itself, and the arrays it did get stay with the caller's record.
void free_stem_candidate_set(StemCandidateSet& s) {
  release_arrays(s.run_start, s.run_end, s.k8_p1, s.k8_p2, s.k8_p3, s.k8_p4, s.linked_targets,
                 s.run_contour, s.run_excluded, s.run_excluded2, s.seg_excluded, s.seg_excluded2,
                 s.runs_per_contour, s.runs_per_group);
  release_arrays(s.run_dir_x, s.run_dir_y, s.run_slope, s.tx_start, s.tx_end, s.ty_start, s.ty_end,
                 s.run_arc, s.run_turn, s.run_curvature, s.k8_x1, s.k8_y1, s.k8_x3, s.k8_y3, s.k8_x2,
                 s.k8_y2, s.k8_x4, s.k8_y4, s.k8_value);
  release_arrays(s.seg_start, s.seg_end, s.k9_p1, s.k9_p2, s.k9_p3, s.k9_p4, s.k10_p1, s.k10_p2,
                 s.k10_p3, s.k10_p4, s.k11_p1, s.k11_p2, s.k11_p3, s.k11_p4, s.seg_contour,
                 s.segs_per_contour, s.segs_per_group);
  release_arrays(s.seg_dir_x, s.seg_dir_y, s.seg_slope, s.seg_length, s.k9_x1, s.k9_y1, s.k9_x3,
                 s.k9_y3, s.k9_x2, s.k9_y2, s.k9_x4, s.k9_y4, s.k9_value, s.k10_x1, s.k10_y1, s.k10_x3,
                 s.k10_y3, s.k10_x2, s.k10_y2, s.k10_x4, s.k10_y4, s.k10_value, s.k11_x1, s.k11_y1,
                 s.k11_x3, s.k11_y3, s.k11_x2, s.k11_y2, s.k11_x4, s.k11_y4, s.k11_value);
}

int16_t alloc_diagonal_stem_set(DiagonalStemSet& s, int32_t n) {
  ArrayBatch b(entries(n));
  b(s.seg_start, s.seg_end, s.edge1_start, s.edge1_end, s.edge2_start, s.edge2_end, s.seg_contour);
  b(s.group_segment_counts);
  b(s.x1, s.y1, s.x3, s.y3, s.x2, s.y2, s.x4, s.y4);
  b(s.edge_marks);
  return b.ok() ? kStemOk : 1;
}

void free_diagonal_stem_set(DiagonalStemSet& s) {
  release_arrays(s.seg_start, s.seg_end, s.edge1_start, s.edge1_end, s.edge2_start, s.edge2_end,
                 s.seg_contour, s.group_segment_counts, s.x1, s.y1, s.x3, s.y3, s.x2, s.y2, s.x4, s.y4,
                 s.edge_marks);
}

int16_t alloc_stem_result_set(StemResultSet& s, int32_t n) {
  ArrayBatch b(entries(n));
  b(s.p1, s.p2, s.p3, s.p4, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4, s.value);
  b(s.code1, s.code2, s.code3, s.code4, s.kind);
  b(s.diag_start, s.diag_end, s.y_ext_index, s.x_ext_index, s.y_peak_index, s.x_peak_index);
  b(s.diag_start_x, s.diag_start_y, s.diag_end_x, s.diag_end_y, s.y_ext_x, s.y_ext_y, s.x_ext_x,
    s.x_ext_y, s.y_peak_x, s.y_peak_y, s.x_peak_x, s.x_peak_y);
  return b.ok() ? kStemOk : 1;
}

void free_stem_result_set(StemResultSet& s) {
  release_arrays(s.p1, s.p2, s.p3, s.p4, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4, s.value,
                 s.code1, s.code2, s.code3, s.code4, s.kind);
  release_arrays(s.diag_start, s.diag_end, s.y_ext_index, s.x_ext_index, s.y_peak_index, s.x_peak_index,
                 s.diag_start_x, s.diag_start_y, s.diag_end_x, s.diag_end_y, s.y_ext_x, s.y_ext_y,
                 s.x_ext_x, s.x_ext_y, s.y_peak_x, s.y_peak_y, s.x_peak_x, s.x_peak_y);
}

namespace {
bool alloc_pair_arrays(ArrayBatch& b, StemPairArrays& a) {
  return b(a.p1, a.p2, a.p3, a.p4, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, a.x4, a.y4).ok();
}
void free_pair_arrays(StemPairArrays& a) {
  release_arrays(a.p1, a.p2, a.p3, a.p4, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, a.x4, a.y4);
}
}  // namespace

int16_t alloc_stem_pair_set(StemPairSet& s, int32_t n) {
  ArrayBatch b(entries(n));
  // This result can be ignored: the second call goes through the same batch, and its ok() answers
  // for both directions.
  alloc_pair_arrays(b, s.horizontal);
  return alloc_pair_arrays(b, s.vertical) ? kStemOk : 1;
}

void free_stem_pair_set(StemPairSet& s) {
  free_pair_arrays(s.horizontal);
  free_pair_arrays(s.vertical);
}

}  // namespace orl::stems
