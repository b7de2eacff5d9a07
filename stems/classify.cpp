/*
 * Turns contour geometry into point flag bits and tallies for straight segments, curve extrema and
 * pointed corners. The last point of a contour stands for its first one, so the loops run from
 * first + 1 to last and the first point then receives the flags of the last. Contour flags must be
 * set before the curve and corner passes, because the ink side depends on them. The line pass must
 * come before the corner pass, which rejects corners lying on vertical or horizontal segments.
 * Contours with last - first below 2 are passed over.
 */
#include "stems/classify.h"

#include <cmath>

#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

void stem_clear_line_counts(StemLineCounts& counts) { counts = StemLineCounts{}; }

// Any other combination gives -1, including a contour with no orientation bit or with neither
// kHole nor kFilled. For example, filled and positive gives 1, filled and negative gives -1.
int contour_sign_factor(int16_t f) {
  bool regular = ((f & cf::kHole) && (f & cf::kNegative)) || ((f & cf::kFilled) && (f & cf::kPositive));
  return regular ? 1 : -1;
}

namespace {

// Overwrites the flags of the first point instead of merging them, so anything set there alone is
// lost. The passes calling this write their bits to the closing point.
void take_closing_flags(StemPointSet& p, int32_t first, int32_t last) {
  p.flags[first] = (p.flags[last] & ~pf::kKindBits) | pf::kStart;
}

// The x test comes first, so a segment short in both directions counts as vertical. With t = 2,
// (dx 1, dy 1) is vertical, (50, 2) horizontal and (50, 3) diagonal. The counters count segments,
// while a point joining two segments can collect two different bits.
void classify_segment(StemPointSet& p, int32_t a, int32_t b, double t, StemLineCounts& counts) {
  if ((p.flags[a] & pf::kCurve) || (p.flags[b] & pf::kCurve)) return;
  double dx = std::fabs(p.x[b] - p.x[a]), dy = std::fabs(p.y[b] - p.y[a]);
  uint32_t bit;
  if (dx <= t) {
    bit = pf::kVerticalLine;
    ++counts.vertical;
  } else if (dy > t) {
    bit = pf::kDiagonalLine;
    ++counts.diagonal;
  } else {
    bit = pf::kHorizontalLine;
    ++counts.horizontal;
  }
  p.flags[a] |= bit;
  p.flags[b] |= bit;
}

}  // namespace

void stem_classify_lines(StemOutline& o, StemLineCounts& counts, const StemParams& params) {
  StemPointSet& p = o.points;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last - first < 2) continue;
    // The closing point replaces the first point as the start of the first segment, so its flags
    // are complete when they are copied.
    classify_segment(p, last, first + 1, params.straight_tolerance, counts);
    for (int32_t j = first + 1; j <= last - 1; ++j) classify_segment(p, j, j + 1, params.straight_tolerance, counts);
    take_closing_flags(p, first, last);
  }
}

namespace {

// Side and convexity bits of one extremum, by the table of the four kinds.
uint32_t extremum_side_bits(uint32_t kind, double fx, double fy, double ex, double ey, int s) {
  struct Rule {
    bool convex, concave;
    uint32_t convex_bits, other_bits;
  } r{};
  // f is the step into the point and e the step out of it. Multiplying the cross-axis parts by s
  // lets one rule serve both running directions. For an x minimum with f = (-10, -20) and e = (10,
  // -20), s = 1 gives convex with ink towards +x, while s = -1 gives concave with ink towards -x.
  switch (kind) {
    case pf::kXMin:
      r = {fx < 0 && s * fy < 0 && ex > 0 && s * ey < 0, fx < 0 && s * fy > 0 && ex > 0 && s * ey > 0,
           pf::kConvex | pf::kInkPlusX, pf::kInkMinusX};
      break;
    case pf::kXMax:
      r = {fx > 0 && s * fy > 0 && ex < 0 && s * ey > 0, fx > 0 && s * fy < 0 && ex < 0 && s * ey < 0,
           pf::kConvex | pf::kInkMinusX, pf::kInkPlusX};
      break;
    case pf::kYMax:
      r = {fy > 0 && s * fx < 0 && ey < 0 && s * ex < 0, fy > 0 && s * fx > 0 && ey < 0 && s * ex > 0,
           pf::kConvex | pf::kInkBelow, pf::kInkAbove};
      break;
    default:  // y minimum
      r = {fy < 0 && s * fx > 0 && ey > 0 && s * ex > 0, fy < 0 && s * fx < 0 && ey > 0 && s * ex < 0,
           pf::kConvex | pf::kInkAbove, pf::kInkBelow};
      break;
  }
  if (r.convex) return r.convex_bits;
  return r.other_bits | (r.concave ? pf::kConcave : 0);
}

}  // namespace

void stem_classify_curves(StemOutline& o, const StemParams& params, StemLineCounts& counts) {
  StemPointSet& p = o.points;
  bool in_run = false;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last - first < 2) continue;
    const int s = contour_sign_factor(o.contours.contour_flags[c]);
    // The kind of the first point is carried by the closing point.
    auto is_curve = [&](int32_t k) { return (p.flags[k == first ? last : k] & pf::kCurve) != 0; };
    for (int32_t B = first + 1; B <= last; ++B) {
      if (!is_curve(B)) {
        in_run = false;
        continue;
      }
      if (!in_run) {
        in_run = true;
        ++counts.curve_runs;
      }
      // The closing point is followed by first + 1, because the first point has the same position
      // and would give a step of zero length.
      const int32_t C = B - 1, D = B == last ? first + 1 : B + 1;
      if ((params.flags & sp::kCurveNeighbours) && !(is_curve(C) && is_curve(D))) continue;
      const double fx = p.x[B] - p.x[C], ex = p.x[D] - p.x[B];
      const double fy = p.y[B] - p.y[C], ey = p.y[D] - p.y[B];
      uint32_t kind = 0;
      // An extremum needs one coordinate to reverse while the other keeps its direction. A zero
      // step makes a product 0 and a reversal in both fails both tests, so neither is marked.
      // Steps (10, 20) and (-10, 20) give products -100 and 400, an x maximum. The second half of
      // the kind test catches the same shape run downwards, such as (10, -20) then (-10, -20).
      if (fx * ex < 0 && fy * ey > 0) {
        kind = ((fx > 0 && fy > 0) || (ex < 0 && ey < 0)) ? pf::kXMax : pf::kXMin;
        ++counts.x_extrema;
      } else if (fy * ey < 0 && fx * ex > 0) {
        kind = ((fx > 0 && fy > 0) || (ex < 0 && ey < 0)) ? pf::kYMax : pf::kYMin;
        ++counts.y_extrema;
      } else {
        continue;
      }
      p.flags[B] |= kind | extremum_side_bits(kind, fx, fy, ex, ey, s);
    }
    take_closing_flags(p, first, last);
  }
}

void corner_mark_peak(int32_t prev, int32_t corner, int32_t next, StemOutline& o, const StemParams& params,
                      int32_t contour, uint32_t kind) {
  StemPointSet& p = o.points;
  const int16_t f = o.contours.contour_flags[contour];
  // The ink side from the turn of the contour: filled and hole contours of
  // either orientation.
  auto first_side = [&](double n, double pv) {
    // n and pv are the neighbours' coordinates across the peak direction. On a filled positive
    // contour an x peak with the previous y at 0 and the next at 100 has its ink towards -x. Equal
    // coordinates fall to the other side.
    if ((f & cf::kFilled) && (((f & cf::kNegative) && n < pv) || ((f & cf::kPositive) && n > pv))) return true;
    if ((f & cf::kHole) && (((f & cf::kNegative) && n > pv) || ((f & cf::kPositive) && n < pv))) return true;
    return false;
  };
  if (kind == pf::kXPeak) {
    p.flags[corner] |= pf::kXPeak | (first_side(p.y[next], p.y[prev]) ? pf::kInkMinusX : pf::kInkPlusX);
    return;
  }
  p.flags[corner] |= pf::kYPeak | (first_side(p.x[next], p.x[prev]) ? pf::kInkAbove : pf::kInkBelow);
  int16_t z = zone_lookup(p.y[corner], params.y_zones, 300.0, zf::kTop | zf::kBottom);
  if (z >= 0) {
    // linked now holds a zone reference, so kLinked is cleared along with setting kZoneTied.
    // Without a zone in reach, both flags and the linked value stay as they were.
    p.flags[corner] = (p.flags[corner] | pf::kZoneTied) & ~pf::kLinked;
    p.linked[corner] = zone_reference(z);
  }
}

int16_t corner_peak_kind(StemOutline& o, int32_t prev, int32_t corner, int32_t next, int32_t contour,
                         StemLineCounts& counts, const StemParams& params) {
  StemPointSet& p = o.points;
  // This relies on the bits of the line pass; diagonal segments do not exclude a corner.
  if (p.flags[corner] & (pf::kVerticalLine | pf::kHorizontalLine)) return 0;
  double l, ux1, uy1, ux2, uy2;
  stem_unit_direction(p.x[prev], p.y[prev], p.x[corner], p.y[corner], l, ux1, uy1);
  stem_unit_direction(p.x[corner], p.y[corner], p.x[next], p.y[next], l, ux2, uy2);
  const double a = params.cos1, c = params.cos89;
  // The unit y part must lie between c and a in size, so segments too close to level or to upright
  // fail both tests and produce no peak.
  auto rising = [&](double uy) { return c <= uy && uy <= a; };
  auto falling = [&](double uy) { return -a <= uy && uy <= -c; };
  int kind = 0;
  // Kinds 1 and 2 keep the y direction and reverse in x (leftmost, rightmost); 3 and 4 keep the x
  // direction and reverse in y (lowest, highest). Going from (0, 0) over (50, 100) to (100, 0)
  // rises and then falls with x increasing, which is kind 4, a y peak.
  if (ux1 >= 0 && rising(uy1)) {
    if (falling(uy2) && ux2 >= 0) kind = 4;
    else if (rising(uy2) && ux2 <= 0) kind = 2;
  } else if (ux1 >= 0 && falling(uy1)) {
    if (rising(uy2) && ux2 >= 0) kind = 3;
    else if (falling(uy2) && ux2 <= 0) kind = 2;
  } else if (ux1 < 0 && falling(uy1)) {
    if (falling(uy2) && ux2 >= 0) kind = 1;
    else if (rising(uy2) && ux2 <= 0) kind = 3;
  } else if (ux1 < 0 && rising(uy1)) {
    if (falling(uy2) && ux2 <= 0) kind = 4;
    else if (rising(uy2) && ux2 >= 0) kind = 1;
  }
  if (kind == 0) return 0;
  if (kind <= 2) {
    corner_mark_peak(prev, corner, next, o, params, contour, pf::kXPeak);
    ++counts.x_peaks;
  } else {
    corner_mark_peak(prev, corner, next, o, params, contour, pf::kYPeak);
    ++counts.y_peaks;
  }
  return 1;
}

void stem_check_corners(StemOutline& o, const StemParams& params, StemLineCounts& counts) {
  StemPointSet& p = o.points;
  auto examined = [&](int32_t k) {
    return (p.flags[k] & pf::kCorner) && !(p.flags[k] & (pf::kExcluded | pf::kSerifStart));
  };
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last - first < 2) continue;
    // The first point is updated just when its closing point was marked. It is not examined
    // itself, so a corner there is counted once.
    if (examined(last) && corner_peak_kind(o, last - 1, last, first + 1, c, counts, params))
      copy_closing_flags(first, last, p);
    for (int32_t j = first + 1; j <= last - 1; ++j)
      if (examined(j)) corner_peak_kind(o, j - 1, j, j + 1, c, counts, params);
  }
}

}  // namespace orl::stems
