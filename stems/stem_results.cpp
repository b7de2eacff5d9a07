/*
 * Turns point flags, paired edges, diagonal stems and curve candidates into the flat arrays and
 * counts of one result set. One pass over the points fills the point lists, with the counts
 * themselves as the next free index. The stems then go through one StemTable, kind after kind, so
 * the rows of a kind start at the sum of the stem counts before it while the table has room. Stem
 * counts are taken from the sources and not from the table, so they can exceed the rows written;
 * stored_stem_count gives the number that may be read.
 */
#include "stems/stem_results.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace orl::stems {
namespace {

// Appends stems to the parallel arrays of the result set, with n_ as the next free row. It keeps
// references only, so the outline and the result set must outlive it.
class StemTable {
 public:
  StemTable(const StemOutline& o, StemResultSet& r) : o_(o), r_(r), cap_(std::max(o.points.count, 0)) {}

  void add(int32_t kind, const int32_t (&p)[4], const double (&x)[4], const double (&y)[4], double value) {
    // A full table drops the stem without a signal: with 5 points the sixth stem is lost here, and
    // only the counts still include it.
    if (n_ >= cap_) return;
    int32_t* pi[4] = {r_.p1, r_.p2, r_.p3, r_.p4};
    double* xi[4] = {r_.x1, r_.x2, r_.x3, r_.x4};
    double* yi[4] = {r_.y1, r_.y2, r_.y3, r_.y4};
    int16_t* ci[4] = {r_.code1, r_.code2, r_.code3, r_.code4};
    for (int k = 0; k < 4; ++k) {
      pi[k][n_] = p[k];
      xi[k][n_] = x[k];
      yi[k][n_] = y[k];
      ci[k][n_] = result_code(p[k]);
    }
    r_.value[n_] = value;
    r_.kind[n_] = kind;
    ++n_;
  }

 private:
  // The start bit is not tested first as in point_code_of: flags 0x180 give 13 here but 12 there.
  // An index outside the outline and a point without a kind bit also give 12.
  int16_t result_code(int32_t k) const {
    if (k < 0 || k >= o_.points.count) return 12;
    uint32_t f = o_.points.flags[k];
    if (f & pf::kCorner) return 13;
    if (f & pf::kCurve) return 14;
    if (f & pf::kTangent) return 15;
    return 12;
  }
  const StemOutline& o_;
  StemResultSet& r_;
  int32_t cap_;
  int32_t n_ = 0;
};

// Gives the first entry of every run of entries with the same first edge the
// widest second edge of the run.
void choose_partners(StemPairArrays& a, int32_t count, bool across_x) {
  auto extent = [&](int32_t i) { return across_x ? std::fabs(a.x3[i] - a.x4[i]) : std::fabs(a.y3[i] - a.y4[i]); };
  int32_t start = 0;
  // Only adjacent entries are compared, so entries with the same first edge must stand together in
  // the list to share one choice.
  while (start < count) {
    int32_t end = start + 1;
    while (end < count && a.p1[end] == a.p1[start] && a.p2[end] == a.p2[start]) ++end;
    int32_t best = start;
    for (int32_t i = start + 1; i < end; ++i)
      if (extent(i) > extent(best)) best = i;
    // Only the second edge changes places, since points 1 and 2 are equal throughout the run.
    // Extents 40, 90, 90 become 90, 40, 90, so no entry is lost.
    if (best != start) {
      std::swap(a.p3[best], a.p3[start]);
      std::swap(a.p4[best], a.p4[start]);
      std::swap(a.x3[best], a.x3[start]);
      std::swap(a.y3[best], a.y3[start]);
      std::swap(a.x4[best], a.x4[start]);
      std::swap(a.y4[best], a.y4[start]);
    }
    start = end;
  }
}

void add_pairs(StemTable& t, const StemPairArrays& a, int32_t count, int32_t kind) {
  for (int32_t i = 0; i < count; ++i) {
    // The value is signed: it is negative when point 3 lies below (kind 1) or left of (kind 2)
    // point 1.
    double value = kind == 1 ? a.y3[i] - a.y1[i] : a.x3[i] - a.x1[i];
    t.add(kind, {a.p1[i], a.p2[i], a.p3[i], a.p4[i]}, {a.x1[i], a.x2[i], a.x3[i], a.x4[i]},
          {a.y1[i], a.y2[i], a.y3[i], a.y4[i]}, value);
  }
}

// A distance with the squared x difference and the result in single precision.
float single_distance(double x1, double y1, double x2, double y2) {
  // Only the x term is rounded before the addition, while the y term joins in double precision.
  // Treating both alike could change the last digits of the result.
  float dx2 = static_cast<float>((x1 - x2) * (x1 - x2));
  return static_cast<float>(std::sqrt(dx2 + (y1 - y2) * (y1 - y2)));
}

void add_candidates(StemTable& t, int32_t kind, int32_t count, const int32_t* p1, const int32_t* p2,
                    const int32_t* p3, const int32_t* p4, const double* x1, const double* x2, const double* x3,
                    const double* x4, const double* y1, const double* y2, const double* y3, const double* y4,
                    const double* value) {
  for (int32_t i = 0; i < count; ++i)
    t.add(kind, {p1[i], p2[i], p3[i], p4[i]}, {x1[i], x2[i], x3[i], x4[i]}, {y1[i], y2[i], y3[i], y4[i]},
          value[i]);
}

}  // namespace

int32_t stored_stem_count(const StemResultSet& results, int32_t n) {
  // With a total of 12 and n = 10 the answer is 10; a negative n counts as 0. Pass the point count
  // that sized the table.
  return std::min(results.counts[kResStems], std::max(n, 0));
}

void collect_stem_results(const StemOutline& o, const StemCandidateSet& c, const DiagonalStemSet& d,
                          StemPairSet& pairs, StemResultSet& r) {
  // The point lists below use their counts as write positions, so these must start at 0 on every
  // run.
  for (int32_t& k : r.counts) k = 0;
  const StemPointSet& p = o.points;
  // A negative point_count gives n = 0 and leaves the point lists empty; the stem table does not
  // depend on n.
  const int32_t n = std::min(std::max(o.point_count, 0), p.count);
  for (int32_t j = 0; j < n; ++j) {
    const uint32_t f = p.flags[j];
    if (f & pf::kXExtremum) {
      int32_t i = r.counts[kResXExtrema]++;
      r.x_ext_index[i] = j;
      r.x_ext_x[i] = p.x[j];
      r.x_ext_y[i] = p.y[j];
      // Matched takes precedence over linked. The linked bit is shared by both axes: a point that
      // is an x and a y extremum, with 0x10000 and 0x40000 set, counts as matched in x and as
      // linked in y.
      if (f & pf::kMatchedX)
        ++r.counts[kResXMatched];
      else if (f & pf::kLinked)
        ++r.counts[kResXLinked];
    }
    if (f & pf::kYExtremum) {
      int32_t i = r.counts[kResYExtrema]++;
      r.y_ext_index[i] = j;
      r.y_ext_x[i] = p.x[j];
      r.y_ext_y[i] = p.y[j];
      if (f & pf::kMatchedY)
        ++r.counts[kResYMatched];
      else if (f & pf::kLinked)
        ++r.counts[kResYLinked];
    }
    if (f & pf::kYPeak) {
      int32_t i = r.counts[kResYPeaks]++;
      r.y_peak_index[i] = j;
      r.y_peak_x[i] = p.x[j];
      r.y_peak_y[i] = p.y[j];
    }
    if (f & pf::kXPeak) {
      int32_t i = r.counts[kResXPeaks]++;
      r.x_peak_index[i] = j;
      r.x_peak_x[i] = p.x[j];
      r.x_peak_y[i] = p.y[j];
    }
    // The test on j + 1 keeps the look-ahead inside the points. Three successive diagonal points
    // give two segments, the middle point ending one and starting the next.
    if (j + 1 < n && (f & pf::kDiagonalLine) && (p.flags[j + 1] & pf::kDiagonalLine) && p.x[j] != p.x[j + 1] &&
        p.y[j] != p.y[j + 1]) {
      int32_t i = r.counts[kResDiagonalSegments]++;
      r.diag_start[i] = j;
      r.diag_end[i] = j + 1;
      r.diag_start_x[i] = p.x[j];
      r.diag_start_y[i] = p.y[j];
      r.diag_end_x[i] = p.x[j + 1];
      r.diag_end_y[i] = p.y[j + 1];
    }
  }
  r.counts[kResHorizontal] = pairs.horizontal_count;
  r.counts[kResVertical] = pairs.vertical_count;
  r.counts[kResDiagonal] = d.count;
  r.counts[kResKind8] = c.k8_count;
  r.counts[kResKind9] = c.k9_count;
  r.counts[kResKind10] = c.k10_count;
  r.counts[kResKind11] = c.k11_count;

  StemTable t(o, r);
  // The exchange must come before the copy, because add_pairs computes the value from whichever
  // second edge the entry then holds.
  choose_partners(pairs.horizontal, pairs.horizontal_count, true);
  add_pairs(t, pairs.horizontal, pairs.horizontal_count, 1);
  choose_partners(pairs.vertical, pairs.vertical_count, false);
  add_pairs(t, pairs.vertical, pairs.vertical_count, 2);
  for (int32_t i = 0; i < d.count; ++i) {
    // The cast makes the sum of the two single-precision distances run in double, so it is not
    // rounded again before halving. Distances 5 and 7 give 6.
    double value = (static_cast<double>(single_distance(d.x1[i], d.y1[i], d.x3[i], d.y3[i])) +
                    single_distance(d.x2[i], d.y2[i], d.x4[i], d.y4[i])) /
                   2.0;
    t.add(5, {d.edge1_start[i], d.edge1_end[i], d.edge2_start[i], d.edge2_end[i]}, {d.x1[i], d.x2[i], d.x3[i], d.x4[i]},
          {d.y1[i], d.y2[i], d.y3[i], d.y4[i]}, value);
  }
  add_candidates(t, 8, c.k8_count, c.k8_p1, c.k8_p2, c.k8_p3, c.k8_p4, c.k8_x1, c.k8_x2, c.k8_x3, c.k8_x4,
                 c.k8_y1, c.k8_y2, c.k8_y3, c.k8_y4, c.k8_value);
  add_candidates(t, 9, c.k9_count, c.k9_p1, c.k9_p2, c.k9_p3, c.k9_p4, c.k9_x1, c.k9_x2, c.k9_x3, c.k9_x4,
                 c.k9_y1, c.k9_y2, c.k9_y3, c.k9_y4, c.k9_value);
  add_candidates(t, 10, c.k10_count, c.k10_p1, c.k10_p2, c.k10_p3, c.k10_p4, c.k10_x1, c.k10_x2, c.k10_x3,
                 c.k10_x4, c.k10_y1, c.k10_y2, c.k10_y3, c.k10_y4, c.k10_value);
  add_candidates(t, 11, c.k11_count, c.k11_p1, c.k11_p2, c.k11_p3, c.k11_p4, c.k11_x1, c.k11_x2, c.k11_x3,
                 c.k11_x4, c.k11_y1, c.k11_y2, c.k11_y3, c.k11_y4, c.k11_value);
  r.counts[kResStems] = r.counts[kResHorizontal] + r.counts[kResVertical] + r.counts[kResDiagonal] +
                        r.counts[kResKind8] + r.counts[kResKind9] + r.counts[kResKind10] + r.counts[kResKind11];
}

}  // namespace orl::stems
