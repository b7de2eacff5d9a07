/*
 * Turns the contours of an outline into two flat tables, curve runs and straight segments,
 * measures the rows and hands them to the pairing routines. The entry points at the end fix the
 * order: tangents are prepared, rows are collected, rows are measured, pairs are sought.
 * Collection resets the row counts and fills in ends and contour, and measurement visits just
 * those rows, so it has to follow. PointWork carries the tangents between steps, while
 * StemCandidateSet holds the rows.
 */
#include "stems/curve_runs.h"

#include <algorithm>
#include <cmath>

#include "stems/run_pairs.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_curves.h"

namespace orl::stems {
namespace {

constexpr uint32_t kRunSplit = pf::kExtremum | pf::kInflection | pf::kConvex;

bool is_curve(const StemPointSet& p, int32_t k) { return (p.flags[k] & pf::kCurve) != 0; }

// Calls f(group, contour, first, last) for every contour of every group.
template <class F>
void for_each_contour(const StemOutline& o, F f) {
  const StemContourSet& cs = o.contours;
  for (int32_t g = 0; g < cs.group_count; ++g) {
    int32_t c0, c1;
    contour_point_range(cs.group_last, g, c0, c1);
    // The second test stops the walk at the last contour even if a group's range reaches beyond
    // it.
    for (int32_t c = c0; c <= c1 && c < cs.contour_count; ++c) {
      int32_t first, last;
      contour_point_range(cs.contour_last, c, first, last);
      f(g, c, first, last);
    }
  }
}

// Table room: one entry per point of the outline.
int32_t table_capacity(const StemOutline& o) { return std::max(o.points.count, 0); }

// Calls f(run_start, run_end) for every run of the contour by the run bounds
// alone (no splits at extrema).
template <class F>
void for_each_plain_run(const StemPointSet& p, int32_t first, int32_t last, F f) {
  int32_t start = -1;
  for (int32_t i = first + 1; i <= last - 1; ++i) {
    // A run starts one point before its first curve point. With points 4 to 7 plain, curve, curve,
    // plain, i = 5 sets start to 4 and i = 6 reports the run 4 to 7. Without a change from plain
    // to curve, start stays -1, so a contour made wholly of curve points gives no run.
    if (!is_curve(p, i - 1) && is_curve(p, i)) start = i - 1;
    if (is_curve(p, i) && (!is_curve(p, i + 1) || i + 1 == last) && start >= 0) {
      f(start, i + 1);
      start = -1;
    }
  }
}

// Length of the circular arc of radius r from the arc's end at distance
// `chord` to the junction.
double arc_piece(double r, double chord_sq) {
  // Law of cosines for the angle under the chord. For r = 100 and chord_sq = 20000, c is 0 and the
  // arc is 100 * pi / 2, about 157. The clamp keeps acos defined when rounding makes the chord
  // slightly longer than the diameter, and fabs allows signed radii.
  double c = 1.0 - chord_sq / (2.0 * r * r);
  c = std::clamp(c, -1.0, 1.0);
  return std::fabs(r * std::acos(c));
}

}  // namespace

double direction_slope(double ux, double uy) { return ux == 0.0 ? 57.29 : uy / ux; }

void stem_prepare_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  (void)c;
  for_each_contour(o, [&](int32_t, int32_t, int32_t first, int32_t last) {
    for_each_plain_run(o.points, first, last, [&](int32_t a, int32_t b) {
      stem_spline_tangents(o, a, b, first, last, pw);
    });
  });
}

void stem_collect_link_targets(StemOutline& o, StemCandidateSet& c) {
  const StemPointSet& p = o.points;
  const int32_t cap = table_capacity(o);
  c.linked_target_count = 0;
  for_each_contour(o, [&](int32_t, int32_t, int32_t first, int32_t last) {
    for (int32_t i = first + 1; i <= last - 1; ++i) {
      if (!(p.flags[i] & pf::kLinked)) continue;
      int32_t t = p.linked[i];
      // Targets outside the point table are dropped, and a full table takes no more. Duplicates
      // are kept, which does not matter to the membership search in stem_collect_segments.
      if (t < 0 || t >= p.count || c.linked_target_count >= cap) continue;
      c.linked_targets[c.linked_target_count++] = t;
    }
  });
}

void stem_collect_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  (void)pw;
  stem_collect_link_targets(o, c);
  const StemPointSet& p = o.points;
  const int32_t cap = table_capacity(o);
  c.run_count = 0;
  for (int32_t k = 0; k < o.contours.contour_count && k < cap; ++k) c.runs_per_contour[k] = 0;
  for (int32_t g = 0; g < o.contours.group_count && g < cap; ++g) c.runs_per_group[g] = 0;
  for_each_contour(o, [&](int32_t g, int32_t k, int32_t first, int32_t last) {
    int32_t start = -1;
    auto store = [&](int32_t end) {
      if (start >= 0 && c.run_count < cap) {
        c.run_start[c.run_count] = start;
        c.run_end[c.run_count] = end;
        c.run_contour[c.run_count] = k;
        ++c.run_count;
        ++c.runs_per_contour[k];
        ++c.runs_per_group[g];
      }
      start = -1;
    };
    for (int32_t i = first + 1; i <= last - 1; ++i) {
      if (!is_curve(p, i - 1) && is_curve(p, i)) start = i - 1;
      // The split has to come after the start test and before the end test. If point 6 is an
      // extremum and the last curve point of a run begun at 4, this stores 4 to 6, and the end
      // test below then stores 6 to 7.
      if ((p.flags[i] & kRunSplit) && start >= 0) {
        store(i);
        start = i;
      }
      if (is_curve(p, i) && (!is_curve(p, i + 1) || i + 1 == last)) store(i + 1);
    }
  });
}

void stem_collect_segments(StemOutline& o, StemCandidateSet& c) {
  stem_collect_link_targets(o, c);
  const StemPointSet& p = o.points;
  const int32_t cap = table_capacity(o);
  const uint32_t kRefused = pf::kCurve | pf::kLinked | pf::kMatchedX | pf::kMatchedY;
  auto targeted = [&](int32_t k) {
    return std::find(c.linked_targets, c.linked_targets + c.linked_target_count, k) !=
           c.linked_targets + c.linked_target_count;
  };
  c.seg_count = 0;
  for (int32_t k = 0; k < o.contours.contour_count && k < cap; ++k) c.segs_per_contour[k] = 0;
  for (int32_t g = 0; g < o.contours.group_count && g < cap; ++g) c.segs_per_group[g] = 0;
  for_each_contour(o, [&](int32_t g, int32_t k, int32_t first, int32_t last) {
    for (int32_t i = first + 1; i <= last; ++i) {
      // The closing point stands in for the first one: its flags are tested, but the row is stored
      // with first, so seg_start stays below seg_end.
      int32_t s = i == first + 1 ? last : i - 1;
      if ((p.flags[s] & kRefused) || (p.flags[i] & kRefused) || targeted(s) || targeted(i)) continue;
      // This leaves just the current contour; later contours stop in the same way at their first
      // acceptable pair.
      if (c.seg_count >= cap) return;
      c.seg_start[c.seg_count] = s == last ? first : s;
      c.seg_end[c.seg_count] = i;
      c.seg_contour[c.seg_count] = k;
      ++c.seg_count;
      ++c.segs_per_contour[k];
      ++c.segs_per_group[g];
    }
  });
}

void stem_measure_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  const StemPointSet& p = o.points;
  for (int32_t q = 0; q < c.run_count; ++q) {
    const int32_t a = c.run_start[q], b = c.run_end[q], k = c.run_contour[q];
    c.run_excluded[q] = 0;
    c.run_excluded2[q] = 0;
    int32_t first, last;
    contour_point_range(o.contours.contour_last, k, first, last);
    double len, ux, uy;
    segment_direction(p.x[a], p.y[a], p.x[b], p.y[b], len, ux, uy);
    c.run_dir_x[q] = ux;
    c.run_dir_y[q] = uy;
    c.run_slope[q] = direction_slope(ux, uy);
    // Worked out again because a split run can be shorter than the one stem_prepare_runs saw. The
    // end values are copied to c at once, as the next run may share point b and uses the same pw.
    stem_spline_tangents(o, a, b, first, last, pw);
    double sx = pw.tx[a], sy = pw.ty[a], ex = pw.tx[b], ey = pw.ty[b];
    // At a corner the incoming direction can differ from the tangent kept at b, so it is read from
    // the two spline slots before b. The test b >= 2 keeps the index from going negative.
    if ((p.flags[b] & pf::kCorner) && b >= 2) {
      ex = pw.spline[b - 2];
      ey = pw.spline[b - 1];
    }
    c.tx_start[q] = sx;
    c.tx_end[q] = ex;
    c.ty_start[q] = sy;
    c.ty_end[q] = ey;
    const double turn = stem_angle_delta(std::atan2(sy, sx), std::atan2(ey, ex));
    c.run_turn[q] = turn;
    double arc = 0.0;
    for (int32_t i = a; i < b; ++i) {
      double jx, jy, r1, c1x, c1y, c2x, c2y, r2;
      int16_t st = stem_span_biarc(o, pw, i, i + 1, jx, jy, r1, c1x, c1y, c2x, c2y, r2);
      // A span without a biarc, or with a corner at either end, counts with its chord length.
      if (st == kStemNoResult || (p.flags[i] & pf::kCorner) || (p.flags[i + 1] & pf::kCorner)) {
        double l, dx, dy;
        segment_direction(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], l, dx, dy);
        arc += l;
      } else if (r1 != 0.0 && r2 != 0.0) {
        double d1 = (p.x[i] - jx) * (p.x[i] - jx) + (p.y[i] - jy) * (p.y[i] - jy);
        double d2 = (p.x[i + 1] - jx) * (p.x[i + 1] - jx) + (p.y[i + 1] - jy) * (p.y[i + 1] - jy);
        arc += arc_piece(r1, d1) + arc_piece(r2, d2);
      }
    }
    // The division below needs a nonzero arc. An excluded row keeps whatever run_arc and
    // run_curvature held before, so test the flag before reading them. A turn of 1.57 over an arc
    // of 157 gives a curvature of 0.01.
    if (arc == 0.0) {
      c.run_excluded[q] = 1;
    } else {
      c.run_arc[q] = arc;
      c.run_curvature[q] = std::fabs(turn / arc);
    }
  }
}

void stem_measure_segments(StemOutline& o, StemCandidateSet& c) {
  const StemPointSet& p = o.points;
  for (int32_t q = 0; q < c.seg_count; ++q) {
    const int32_t a = c.seg_start[q], b = c.seg_end[q];
    c.seg_excluded[q] = 0;
    c.seg_excluded2[q] = 0;
    double len, ux, uy;
    segment_direction(p.x[a], p.y[a], p.x[b], p.y[b], len, ux, uy);
    c.seg_dir_x[q] = ux;
    c.seg_dir_y[q] = uy;
    c.seg_slope[q] = direction_slope(ux, uy);
    c.seg_length[q] = len;
    // A segment of exactly min_length stays in. The caller has to set min_length beforehand.
    if (len < c.min_length) c.seg_excluded[q] = 1;
  }
}

int16_t stem_candidates_all(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  stem_prepare_runs(o, pw, c);
  stem_collect_runs(o, pw, c);
  stem_collect_segments(o, c);
  stem_measure_runs(o, pw, c);
  stem_measure_segments(o, c);
  int16_t st = stem_pair_runs(o, pw, c);
  if (st != kStemOk) return st;
  return stem_pair_run_segments(o, pw, c);
}

int16_t stem_candidates_run_pairs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  stem_prepare_runs(o, pw, c);
  stem_collect_runs(o, pw, c);
  // Segment rows are neither collected nor cleared on this path, so c may still hold those of an
  // earlier call.
  stem_measure_runs(o, pw, c);
  return stem_pair_runs(o, pw, c);
}

int16_t stem_candidates_run_segment_pairs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  stem_prepare_runs(o, pw, c);
  stem_collect_runs(o, pw, c);
  stem_collect_segments(o, c);
  stem_measure_runs(o, pw, c);
  stem_measure_segments(o, c);
  return stem_pair_run_segments(o, pw, c);
}

}  // namespace orl::stems
