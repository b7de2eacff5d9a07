/*
 * Finds pairs of slanted straight segments that form the two sides of one stroke. Segments are
 * collected group by group into flat arrays, and pairing walks those arrays with a running base,
 * so both passes must visit the groups in the same order. A pair has to pass tests on length,
 * angle, spacing, orientation, overlap and clearance before its ends are stored in the set and
 * linked on the outline's points. Index mirroring comes last, because until then the stored
 * indexes must address the point arrays as they stand.
 */
#include "stems/diagonal.h"

#include <cmath>
#include <initializer_list>

#include "stems/edge_pairs.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

namespace {
// The contour groups of the outline; an outline without groups is one group.
int32_t group_count(const StemOutline& o) { return o.contours.group_count > 0 ? o.contours.group_count : 1; }
void group_contours(const StemOutline& o, int32_t g, int32_t& c0, int32_t& c1) {
  if (o.contours.group_count > 0) {
    contour_point_range(o.contours.group_last, g, c0, c1);
  } else {
    c0 = 0;
    c1 = o.contours.contour_count - 1;
  }
}
}  // namespace

void diagonal_collect_segments(const StemOutline& o, DiagonalStemSet& ds) {
  const StemPointSet& p = o.points;
  int32_t n = 0;
  auto take = [&](int32_t a, int32_t b, int32_t stored_start, int32_t c, int32_t g) {
    if (!(p.flags[a] & pf::kDiagonalLine) || !(p.flags[b] & pf::kDiagonalLine)) return;
    // Exactly vertical or horizontal segments are left out even when both ends carry the diagonal
    // flag.
    if (p.x[a] == p.x[b] || p.y[a] == p.y[b]) return;
    ds.seg_start[n] = stored_start;
    ds.seg_end[n] = b;
    ds.seg_contour[n] = c;
    ++n;
    ++ds.group_segment_counts[g];
  };
  for (int32_t g = 0; g < group_count(o); ++g) {
    ds.group_segment_counts[g] = 0;
    int32_t c0, c1;
    group_contours(o, g, c0, c1);
    for (int32_t c = c0; c <= c1; ++c) {
      int32_t first, last;
      contour_point_range(o.contours.contour_last, c, first, last);
      if (last - first < 2) continue;
      // The last point closes the contour on the first, so the segment out of it is tested with
      // the last point's data but filed under the index of the first.
      take(last, first + 1, first, c, g);
      for (int32_t j = first + 1; j <= last - 1; ++j) take(j, j + 1, j, c, g);
    }
  }
}

int16_t diagonal_clearance_check(const StemOutline& o, const PointWork& pw, int32_t a, int32_t b, int32_t s,
                                 int32_t u, int32_t& crossings) {
  crossings = 0;
  stem_edge_pair_crossings(o, pw, a, b, s, u, crossings);
  return kStemOk;
}

int16_t diagonal_pair_segments(StemOutline& o, const PointWork& pw, DiagonalStemSet& ds) {
  StemPointSet& p = o.points;
  ds.count = 0;
  int32_t base = 0;
  auto outer = [&](int32_t seg) { return (o.contours.contour_flags[ds.seg_contour[seg]] & cf::kFilled) != 0; };
  auto dist = [&](int32_t q, int32_t l0, int32_t l1) {
    double d, ux, uy;
    stem_point_line_distance(p.x[q], p.y[q], p.x[l0], p.y[l0], p.x[l1], p.y[l1], d, ux, uy);
    return d;
  };
  auto length = [&](int32_t i, int32_t j) {
    double len, ux, uy;
    segment_direction(p.x[i], p.y[i], p.x[j], p.y[j], len, ux, uy);
    return len;
  };
  for (int32_t g = 0; g < group_count(o); ++g) {
    const int32_t n = ds.group_segment_counts[g];
    for (int32_t sa = base; sa < base + n; ++sa) {
      for (int32_t sc = sa + 1; sc < base + n; ++sc) {
        const int32_t A = ds.seg_start[sa], B = ds.seg_end[sa], C = ds.seg_start[sc], E = ds.seg_end[sc];
        double l1, d1x, d1y, l2, d2x, d2y;
        segment_direction(p.x[A], p.y[A], p.x[B], p.y[B], l1, d1x, d1y);
        segment_direction(p.x[C], p.y[C], p.x[E], p.y[E], l2, d2x, d2y);
        if (l1 < ds.min_segment_length || l2 < ds.min_segment_length) continue;
        const int s1 = outer(sa) ? 1 : -1, s2 = outer(sc) ? 1 : -1;
        const double dot = d1x * d2x + d1y * d2y;
        // The absolute values fold the angle into 0 to 90 degrees, so opposite directions count as
        // parallel: 170 degrees is measured as 10.
        if (std::atan2(std::fabs(d1x * d2y - d1y * d2x), std::fabs(dot)) > ds.max_angle) continue;
        const double hA = dist(A, C, E), hB = dist(B, C, E), hC = dist(C, A, B), hE = dist(E, A, B);
        // The distances are signed. Both ends of each segment must lie strictly on one side of the
        // other's line, which drops segments that cut through each other's line.
        if (!(hA * hB > 0 && hC * hE > 0) || std::fabs(hA) < 0.5 || std::fabs(hB) < 0.5) continue;
        // Two segments of length 100 give a limit of 132. One end within the limit is enough,
        // since the pair falls only when all four distances exceed it.
        const double L = 0.66 * (l1 + l2);
        ds.spacing_limit = L;
        if (std::fabs(hA) > L && std::fabs(hB) > L && std::fabs(hC) > L && std::fabs(hE) > L) continue;
        // Orientation: the two sides of one stroke face each other.
        bool ok;
        // Sides within one contour, or on two unfilled contours, must run in opposite directions;
        // a filled and an unfilled contour need the same direction. The sign of hC says on which
        // side of A-B the other segment lies, and the side wanted flips with the filled flag of
        // the first segment's contour. Two different filled contours never pair.
        if (ds.seg_contour[sa] == ds.seg_contour[sc])
          ok = dot < 0 && (s1 > 0 ? hC <= 0 : hC >= 0);
        else if (s1 > 0 && s2 > 0)
          ok = false;
        else if (s1 < 0 && s2 < 0)
          ok = dot < 0 && hC >= 0;
        else
          ok = dot > 0 && (s1 > 0 ? hC <= 0 : hC >= 0);
        if (!ok) continue;
        // Overlap: the shorter segment projected on the longer one.
        const bool ce_longer = l2 >= l1;
        const int32_t L0 = ce_longer ? C : A;
        const double lx = ce_longer ? d2x : d1x, ly = ce_longer ? d2y : d1y, llen = ce_longer ? l2 : l1;
        const int32_t S0 = ce_longer ? A : C, S1 = ce_longer ? B : E;
        double r0 = (p.x[S0] - p.x[L0]) * lx + (p.y[S0] - p.y[L0]) * ly;
        double r1 = (p.x[S1] - p.x[L0]) * lx + (p.y[S1] - p.y[L0]) * ly;
        const double R = std::fmin(r0, r1), Q = std::fmax(r0, r1);
        const double third = (Q - R) / 3.0;
        ds.overlap_third = third;
        // A shorter segment projected to 80..140 on a longer one of length 100 has a third of 20
        // and just passes, as 100 - 80 = 20; at 81..141 it fails.
        if (!(Q >= third && llen - R >= third)) continue;
        int32_t S = C, U = E;
        // Turns the second segment round when A is nearer to E or B is nearer to C, so that A
        // faces S and B faces U in the crossing test, the stored ends and the links.
        if (length(A, E) < length(A, C) || length(B, C) < length(B, E)) {
          S = E;
          U = C;
        }
        int32_t crossings;
        diagonal_clearance_check(o, pw, A, B, S, U, crossings);
        if (crossings > 0) continue;
        const int32_t k = ds.count++;
        // A segment already marked as second edge, or a partner already marked as first, reverses
        // the pair, so segments shared by several stems tend to keep their role. When the marks
        // conflict, the newer pair overwrites them.
        const bool swap = ds.edge_marks[sa] == 2 || ds.edge_marks[sc] == 1;
        const int32_t f0 = swap ? S : A, f1 = swap ? U : B, e0 = swap ? A : S, e1 = swap ? B : U;
        ds.edge1_start[k] = f0;
        ds.edge1_end[k] = f1;
        ds.edge2_start[k] = e0;
        ds.edge2_end[k] = e1;
        ds.x1[k] = p.x[f0], ds.y1[k] = p.y[f0];
        ds.x3[k] = p.x[e0], ds.y3[k] = p.y[e0];
        ds.x2[k] = p.x[f1], ds.y2[k] = p.y[f1];
        ds.x4[k] = p.x[e1], ds.y4[k] = p.y[e1];
        p.linked[f0] = e0;
        p.linked[f1] = e1;
        ds.edge_marks[sa] = swap ? 2 : 1;
        ds.edge_marks[sc] = swap ? 1 : 2;
      }
    }
    base += n;
  }
  return kStemOk;
}

// Changes the four index arrays alone: the coordinates and the point links written during pairing
// keep their values. The mapping is its own inverse, so running it twice would undo it.
void diagonal_unmirror_indexes(const StemOutline& o, DiagonalStemSet& ds) {
  if (ds.count == 0) return;
  bool any = false;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) any |= (o.contours.contour_flags[c] & cf::kPositive) != 0;
  if (!any) return;
  for (int32_t k = 0; k < ds.count; ++k) {
    for (int32_t* idx : {&ds.edge1_start[k], &ds.edge1_end[k], &ds.edge2_start[k], &ds.edge2_end[k]}) {
      int32_t c = find_contour_of_point(o.contours, *idx);
      if (c < 0 || !(o.contours.contour_flags[c] & cf::kPositive)) continue;
      int32_t first, last;
      // In a contour spanning points 10 to 20, index 12 becomes 18.
      contour_point_range(o.contours.contour_last, c, first, last);
      *idx = first + last - *idx;
    }
  }
}

int16_t stem_find_diagonals(StemOutline& o, const PointWork& pw, DiagonalStemSet& ds) {
  diagonal_collect_segments(o, ds);
  int16_t status = diagonal_pair_segments(o, pw, ds);
  diagonal_unmirror_indexes(o, ds);
  return status;
}

}  // namespace orl::stems
