/*
 * Finds stems by pairing runs with runs, and runs with segments, inside each contour group. A pair
 * must pass the usability checks, then the geometric tests on chords, and last the width
 * measurement before it is filed in one of four result groups. The passes walk the run and segment
 * arrays with a moving base, so these arrays must be ordered by group. Exclusion marks set on
 * short edges stay in the candidate set and carry over to later passes. A failing status ends a
 * pass at once and leaves the pairs filed so far.
 */
#include "stems/run_pairs.h"

#include <algorithm>
#include <cmath>

#include "stems/edge_pairs.h"
#include "stems/list_ops.h"

namespace orl::stems {
namespace {

// One side of a candidate pair; runs and segments are brought to this common form so that both
// passes share the same tests.
struct Edge {
  int32_t p0, p1;  // start and end point
  double length;   // arc length of a run, length of a segment
  int sense;       // +1 on a filled contour, -1 on a hole
  int32_t contour;
};

// Straight line from an edge's start to its end. Its length g can be less than the edge's length,
// which for a run follows the arc.
struct Chord {
  double g, ux, uy;
};

Chord chord_of(const StemPointSet& p, const Edge& e) {
  Chord c;
  segment_direction(p.x[e.p0], p.y[e.p0], p.x[e.p1], p.y[e.p1], c.g, c.ux, c.uy);
  return c;
}

// Side distance of point k from the chord of e (positive to the left).
double side(const StemPointSet& p, int32_t k, const Edge& e, const Chord& u) {
  return u.ux * (p.y[k] - p.y[e.p0]) - u.uy * (p.x[k] - p.x[e.p0]);
}

double dist(const StemPointSet& p, int32_t a, int32_t b) {
  double l, ux, uy;
  segment_direction(p.x[a], p.y[a], p.x[b], p.y[b], l, ux, uy);
  return l;
}

// The overlap test of two chords: the shorter edge projected onto the longer.
bool overlaps(const StemPointSet& p, const Edge& a, const Chord& ua, const Edge& b, const Chord& ub) {
  const Edge& base = ua.g > ub.g ? a : b;
  const Edge& other = ua.g > ub.g ? b : a;
  const Chord& u = ua.g > ub.g ? ua : ub;
  auto along = [&](int32_t k) { return (p.x[k] - p.x[base.p0]) * u.ux + (p.y[k] - p.y[base.p0]) * u.uy; };
  double lo = std::min(along(other.p0), along(other.p1));
  double hi = std::max(along(other.p0), along(other.p1));
  // A third of the shorter edge's projected span is the overlap asked for.
  const double T = (hi - lo) / 3.0;
  if (along(base.p1) < 0.0) {
    double l = lo;
    lo = -hi;
    hi = -l;
  }
  // For a base of length 100 and another edge projected onto 80..140, T is 20 and the remaining
  // 100 - 80 = 20 just passes; at 85..145 only 15 is left and the pair fails.
  return !(hi < T || u.g - lo < T);
}

enum class Partner { kRun, kSegment };

// The geometric tests of a candidate pair; true when it may be measured.
bool pair_passes(const StemPointSet& p, StemCandidateSet& c, const Edge& a, const Edge& b, Partner kind) {
  const double la = a.length, lb = b.length;
  // Must come before the ratio, which divides by the shorter length.
  if (la == 0.0 || lb == 0.0) return false;
  if (std::max(la, lb) / std::min(la, lb) > 2.0 * c.ratio_limit) return false;
  const Chord ua = chord_of(p, a), ub = chord_of(p, b);
  const double cross = ua.ux * ub.uy - ua.uy * ub.ux;
  const double dot = ua.ux * ub.ux + ua.uy * ub.uy;
  // The absolute values fold the angle into 0 to a quarter turn, so edges running opposite ways
  // count as parallel here; their direction is judged further down.
  if (std::atan2(std::fabs(cross), std::fabs(dot)) > c.angle_limit) return false;
  // Overwritten for each pair that gets this far: lengths 50 and 100 give a limit of 99.
  c.pair_distance_limit = 0.66 * (la + lb);
  // K and J are the distances of a's ends from the chord of b, M and N those of b's ends from the
  // chord of a; equal signs mean that both ends lie on one side.
  const double K = side(p, a.p0, b, ub), J = side(p, a.p1, b, ub);
  const double M = side(p, b.p0, a, ua), N = side(p, b.p1, a, ua);
  if (kind == Partner::kRun) {
    if (J * K == 0.0 || M * N == 0.0) return false;
    // Between two runs only the shorter one must lie on one side of the other's chord; a segment
    // pair has to meet this both ways.
    if (la <= lb ? !(J * K > 0.0) : !(M * N > 0.0)) return false;
  } else if (!(J * K > 0.0 && M * N > 0.0)) {
    return false;
  }
  if (std::fabs(K) < 0.5 || std::fabs(J) < 0.5) return false;
  const double lim = c.pair_distance_limit;
  // One of the four distances within the limit is enough.
  if (!(std::fabs(K) <= lim || std::fabs(J) <= lim || std::fabs(M) <= lim || std::fabs(N) <= lim)) return false;
  const bool same = a.contour == b.contour;
  if (same) {
    if (!(dot < 0.0)) return false;
  } else {
    // Together with the side tests below, these rules fit contours that all turn the same way,
    // with ink to the right of a filled contour and to the left of a hole. The facing sides of a
    // filled contour and a hole in it then run alike, while those of two holes, or of one contour,
    // run opposite ways.
    if (a.sense == 1 && b.sense == 1) return false;
    if (a.sense == -1 && b.sense == -1 && dot >= 0.0) return false;
    if (a.sense != b.sense && dot <= 0.0) return false;
  }
  // For a segment M alone decides, since M and N were already found to have the same sign. For a
  // run that is not certain, so both are tested.
  const bool out = kind == Partner::kRun ? (M > 0.0 && N > 0.0) : M > 0.0;
  const bool in = kind == Partner::kRun ? (M < 0.0 && N < 0.0) : M < 0.0;
  if (same || a.sense != b.sense) {
    if ((a.sense == 1 && out) || (a.sense == -1 && in)) return false;
  } else if (a.sense == -1 && b.sense == -1 && in) {
    return false;
  }
  return overlaps(p, a, ua, b, ub);
}

// View of one result group: the pointers and the count refer to the candidate set itself, so
// raising count here raises the set's own.
struct Group {
  int32_t* p[4];
  double *x[4], *y[4];
  double* value;
  int32_t& count;
};

Group group_of(StemCandidateSet& c, int kind) {
  switch (kind) {
    case 8:
      return {{c.k8_p1, c.k8_p2, c.k8_p3, c.k8_p4}, {c.k8_x1, c.k8_x2, c.k8_x3, c.k8_x4},
              {c.k8_y1, c.k8_y2, c.k8_y3, c.k8_y4}, c.k8_value, c.k8_count};
    case 9:
      return {{c.k9_p1, c.k9_p2, c.k9_p3, c.k9_p4}, {c.k9_x1, c.k9_x2, c.k9_x3, c.k9_x4},
              {c.k9_y1, c.k9_y2, c.k9_y3, c.k9_y4}, c.k9_value, c.k9_count};
    case 10:
      return {{c.k10_p1, c.k10_p2, c.k10_p3, c.k10_p4}, {c.k10_x1, c.k10_x2, c.k10_x3, c.k10_x4},
              {c.k10_y1, c.k10_y2, c.k10_y3, c.k10_y4}, c.k10_value, c.k10_count};
    default:
      return {{c.k11_p1, c.k11_p2, c.k11_p3, c.k11_p4}, {c.k11_x1, c.k11_x2, c.k11_x3, c.k11_x4},
              {c.k11_y1, c.k11_y2, c.k11_y3, c.k11_y4}, c.k11_value, c.k11_count};
  }
}

void file_stem(const StemOutline& o, StemCandidateSet& c, int kind, const int32_t (&pts)[4], int32_t width) {
  Group g = group_of(c, kind);
  // The arrays of each group need room for as many pairs as there are points; a pair beyond that
  // is dropped without a status.
  if (g.count >= o.points.count) return;  // the group is full
  for (int k = 0; k < 4; ++k) {
    g.p[k][g.count] = pts[k];
    g.x[k][g.count] = o.points.x[pts[k]];
    g.y[k][g.count] = o.points.y[pts[k]];
  }
  g.value[g.count] = width;
  ++g.count;
}

// Measures and files the pair; false with a non-zero status.
int16_t measure_and_file(const StemOutline& o, const PointWork& pw, StemCandidateSet& c, const Edge& a,
                         const Edge& b, Partner kind) {
  const StemPointSet& p = o.points;
  int32_t X = b.p0, Y = b.p1;
  // Puts b's ends in the order that faces a. For a from (0, 0) to (0, 10) and b from (5, 10) to
  // (5, 0), a.p0 is 5 from b.p1 but about 11.2 from b.p0, so X becomes b.p1.
  if (dist(p, a.p0, b.p1) < dist(p, a.p0, b.p0) || dist(p, a.p1, b.p0) < dist(p, a.p1, b.p1)) std::swap(X, Y);
  int32_t width = 0, hits = 0;
  int16_t st = stem_measure_pair(o, pw, a.p0, a.p1, X, Y, width, hits);
  if (st != kStemOk) return st;
  // A hit drops this pair only; the pass goes on with the next.
  if (hits > 0) return kStemOk;
  int k = 8;
  if (kind == Partner::kSegment) {
    // Tested before the y difference, so a segment within the tolerance both ways is filed as kind
    // 10.
    if (std::fabs(p.x[X] - p.x[Y]) <= c.axis_tolerance)
      k = 10;
    else if (std::fabs(p.y[X] - p.y[Y]) <= c.axis_tolerance)
      k = 9;
    else
      k = 11;
  }
  file_stem(o, c, k, {a.p0, a.p1, X, Y}, width);
  return kStemOk;
}

int contour_sense(const StemOutline& o, int32_t contour) {
  return (o.contours.contour_flags[contour] & cf::kFilled) ? 1 : -1;
}

Edge run_edge(const StemOutline& o, const StemCandidateSet& c, int32_t q) {
  return {c.run_start[q], c.run_end[q], c.run_arc[q], contour_sense(o, c.run_contour[q]), c.run_contour[q]};
}

Edge segment_edge(const StemOutline& o, const StemCandidateSet& c, int32_t q) {
  return {c.seg_start[q], c.seg_end[q], c.seg_length[q], contour_sense(o, c.seg_contour[q]), c.seg_contour[q]};
}

// A run A that may take part: not excluded and long enough (a short one is
// excluded from here on).
bool run_usable(StemCandidateSet& c, int32_t q) {
  if (c.run_excluded[q] == 1 || c.run_excluded2[q] == 1) return false;
  if (c.run_arc[q] < c.min_length) {
    c.run_excluded[q] = 1;
    return false;
  }
  return true;
}

bool segment_usable(StemCandidateSet& c, int32_t q) {
  if (c.seg_excluded[q] == 1 || c.seg_excluded2[q] == 1) return false;
  if (c.seg_length[q] < c.min_length) {
    c.seg_excluded[q] = 1;
    return false;
  }
  return true;
}

}  // namespace

int16_t stem_measure_pair(const StemOutline& o, const PointWork& pw, int32_t a0, int32_t a1, int32_t x,
                          int32_t y, int32_t& width, int32_t& hits) {
  hits = 0;
  // The call takes hits before width, the reverse of this function's own order; both have the same
  // type, so the compiler would not notice an exchange.
  int16_t st = stem_edge_pair_width(o, pw, a0, a1, x, y, hits, width);
  if (st == kStemNoMemory) return st;
  if (st != kStemOk) hits = 1;  // points outside the outline: never filed
  return kStemOk;
}

int16_t stem_pair_runs(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  // Clears only the run pairs; the other three groups are cleared by stem_pair_run_segments, so
  // neither pass wipes out the other's results.
  c.k8_count = 0;
  int32_t base = 0;
  for (int32_t g = 0; g < o.contours.group_count; ++g) {
    // The limit by run_count keeps the walk inside the run array if the group counts add up to
    // more.
    const int32_t end = std::min(base + c.runs_per_group[g], c.run_count);
    for (int32_t a = base; a < end; ++a) {
      if (!run_usable(c, a)) continue;
      // Starting after a takes each pair once and never pairs a run with itself.
      for (int32_t b = a + 1; b < end; ++b) {
        if (!run_usable(c, b)) continue;
        Edge ea = run_edge(o, c, a), eb = run_edge(o, c, b);
        if (!pair_passes(o.points, c, ea, eb, Partner::kRun)) continue;
        int16_t st = measure_and_file(o, pw, c, ea, eb, Partner::kRun);
        if (st != kStemOk) return st;
      }
    }
    base = end;
  }
  return kStemOk;
}

int16_t stem_pair_run_segments(StemOutline& o, PointWork& pw, StemCandidateSet& c) {
  c.k9_count = c.k10_count = c.k11_count = 0;
  int32_t run_base = 0, seg_base = 0;
  for (int32_t g = 0; g < o.contours.group_count; ++g) {
    // Both bases move on together at the end of each group, so a run meets only segments of its
    // own group.
    const int32_t run_end = std::min(run_base + c.runs_per_group[g], c.run_count);
    const int32_t seg_end = std::min(seg_base + c.segs_per_group[g], c.seg_count);
    for (int32_t a = run_base; a < run_end; ++a) {
      if (!run_usable(c, a)) continue;
      for (int32_t b = seg_base; b < seg_end; ++b) {
        if (!segment_usable(c, b)) continue;
        Edge ea = run_edge(o, c, a), eb = segment_edge(o, c, b);
        if (!pair_passes(o.points, c, ea, eb, Partner::kSegment)) continue;
        int16_t st = measure_and_file(o, pw, c, ea, eb, Partner::kSegment);
        if (st != kStemOk) return st;
      }
    }
    run_base = run_end;
    seg_base = seg_end;
  }
  return kStemOk;
}

}  // namespace orl::stems
