/*
 * Fits curved stems to the grid and carries the result over to the outline. Positions are
 * refreshed from the points, masters and their first partners are fitted (or a round dot as a
 * whole), and for some output kinds the fitted values go into the moved coordinates. The curve
 * points between those anchors are then interpolated, one direction after the other, and extremum
 * marks that no longer hold are removed. The original coordinates must stay unchanged throughout,
 * since the interpolation takes its proportions from them.
 */
#include "stems/curve_fitting.h"

#include <cmath>
#include <cstdlib>

#include "stems/grid_steps.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::stems {

namespace {
constexpr int16_t kPlainRound = 2014;
double* coord(StemPointSet& p, int16_t dir) { return dir != 0 ? p.x : p.y; }
const double* coord(const StemPointSet& p, int16_t dir) { return dir != 0 ? p.x : p.y; }
}  // namespace

bool is_curve_extremum(uint32_t f, int16_t dir) {
  return (f & pf::kCurve) && (f & (dir != 0 ? pf::kXExtremum : pf::kYExtremum));
}

// Returns 2014 for an all-curve contour that has two successive points sharing x or y, or fewer
// than 4 extrema. An all-curve contour with 4 extrema and no such step gives 0, as does one with a
// non-curve point.
int16_t contour_is_plain_round(const StemOutline& o, int32_t first, int32_t last) {
  const StemPointSet& p = o.points;
  int extrema = 0;
  for (int32_t k = first + 1; k <= last; ++k) {
    if (!(p.flags[k] & pf::kCurve)) return 0;
    if (p.flags[k] & pf::kExtremum) ++extrema;
  }
  for (int32_t k = first + 1; k <= last; ++k)
    if (p.x[k] == p.x[k - 1] || p.y[k] == p.y[k - 1]) return kPlainRound;
  return extrema < 4 ? kPlainRound : 0;
}

// Takes the first point of each stem and updates only the from side of the extent.
void curve_refresh_positions(const StemPointSet& p, StemList& yl, StemList& xl) {
  for (int32_t k = 0; k < yl.count; ++k) {
    yl.entries[k].position = p.y[yl.entries[k].first_point];
    yl.entries[k].extent.from = p.x[yl.entries[k].first_point];
  }
  for (int32_t k = 0; k < xl.count; ++k) {
    xl.entries[k].position = p.x[xl.entries[k].first_point];
    xl.entries[k].extent.from = p.y[xl.entries[k].first_point];
  }
}

int16_t curve_fit_widths(StemList& l, StemValueList& values, const StemLineList& ref, const StemParams& p,
                         const StemOutline& o, int16_t dir) {
  const double g = dir != 0 ? p.x_grid_step : p.y_grid_step;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& m = l.entries[k];
    if (!(m.flags & ef::kMaster)) continue;
    m.fitted = round_half_away(m.position / g) * g;
    if (!(m.flags & ef::kHasPartners) || m.partner_count < 1) continue;
    StemEntry& q = l.entries[m.partners[0]];
    const double w = std::fabs(m.position - q.position);
    int32_t n;
    if (p.flags & (sp::kKind21 | sp::kKinds22And23 | sp::kKinds24To26))
      width_in_grid_steps(&ref, w, g, n, p.flags, dir);
    else
      n = round_to_long(w / g);
    // The partner is placed from the fitted master, not rounded by itself, so the width stays in
    // whole steps. With g = 10, a master at 46 goes to 50; a partner at 73 is 27 away, 3 steps,
    // and goes to 80, where rounding alone would give 70.
    q.fitted = q.position >= m.position ? m.fitted + n * g : m.fitted - n * g;
    // The serif-length flag decides what is recorded: the fitted width when set, the unfitted
    // width otherwise.
    if (p.flags & (sp::kRecordWidths | sp::kRecordSerifLengths)) {
      const double v = (p.flags & sp::kRecordSerifLengths) ? n * g : w;
      if (value_list_push(values, v, o.char_number) != kStemOk) return kStemNoMemory;
    }
  }
  return kStemOk;
}

// Scales the points after a0 up to a1 linearly, wrapping from last to first. If a0 moves from 0 to
// 10 and a1 from 100 to 130, s is 1.2 and a point at 50 goes to 70. The old coordinates of a0 and
// a1 must differ, or the division fails; the caller checks this.
void curve_place_between(const StemPointSet& old_pts, StemPointSet& moved, int32_t first, int32_t last, int32_t a0,
                         int32_t a1, int16_t dir) {
  const double* oc = coord(old_pts, dir);
  double* nc = coord(moved, dir);
  const double s = (nc[a0] - nc[a1]) / (oc[a0] - oc[a1]);
  int32_t b = a0 + 1 > last ? first : a0 + 1;
  for (int32_t guard = 0; b != a1 && guard <= last - first + 1; ++guard) {
    nc[b] = nc[a0] + (oc[b] - oc[a0]) * s;
    b = b + 1 > last ? first : b + 1;
  }
}

void curve_follow_extrema(const StemOutline& o, StemPointSet& moved, int16_t dir, int32_t c0, int32_t c1) {
  const StemPointSet& p = o.points;
  const double* oc = coord(p, dir);
  auto curve_ok = [&](int32_t k) { return (p.flags[k] & pf::kCurve) && !(p.flags[k] & pf::kExcluded); };
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last - first < 2 || contour_is_plain_round(o, first, last) == kPlainRound) continue;
    if (last - first + 1 == 5 && curve_ok(first + 1) && curve_ok(first + 2) && curve_ok(first + 3) &&
        (!(p.flags[last] & pf::kCurve) || (p.flags[last] & pf::kExcluded)))
      continue;
    int32_t a0 = -1, B = -1;
    // Chooses the first anchor. When the walk starts at an extremum inside the contour, B
    // remembers it, so that the walk may wrap around and ends on reaching it again.
    if (p.flags[first] & pf::kExtremum) {
      if (is_curve_extremum(p.flags[last], dir)) {
        a0 = first;
      } else {
        for (int32_t k = last - 1; k > first; --k)
          if (is_curve_extremum(p.flags[k], dir)) {
            B = k;
            break;
          }
        a0 = B >= 0 ? B : first;
      }
    } else {
      for (int32_t k = first + 1; k < last; ++k)
        if (curve_ok(k)) {
          a0 = k - 1;
          break;
        }
      if (a0 < 0) continue;
    }
    for (int32_t guard = 0; guard <= last - first + 2; ++guard) {
      // The next point that is not a curve point, is excluded, or is a curve
      // extremum of the direction.
      int32_t a1 = a0, k = a0;
      for (int32_t steps = 0; steps < 1000; ++steps) {
        // Wraps to first + 1 because first and last are the same position.
        k = k + 1 > last ? first + 1 : k + 1;
        if (k == a0) break;
        if (!(p.flags[k] & pf::kCurve) || (p.flags[k] & pf::kExcluded) || is_curve_extremum(p.flags[k], dir)) {
          a1 = k;
          break;
        }
      }
      // An a1 not beyond a0 means the walk has wrapped, which is accepted only if it began at an
      // inner B.
      if (a1 <= a0 && !(B > first && B < last)) break;
      if (std::fabs(oc[a0] - oc[a1]) >= 1e-7) curve_place_between(p, moved, first, last, a0, a1, dir);
      a0 = a1;
      if (p.flags[a1] & pf::kExtremum) {
        if (a1 == B || a1 == last) break;
        continue;
      }
      // After a stop that is no extremum, straight parts are skipped: the next anchor is the point
      // just before the next usable curve point.
      int32_t next = -1;
      for (int32_t q = a1 + 1; q < last; ++q)
        if (curve_ok(q)) {
          next = q;
          break;
        }
      if (next < 0) break;
      a0 = next - 1;
    }
  }
}

int16_t stem_finish_curves(StemList& yl, StemList& xl, StemValueList& yv, StemValueList& xv, const StemLineList& yref,
                           const StemLineList& xref, const StemParams& p, StemOutline& o, int32_t c0, int32_t c1,
                           int32_t first, int32_t last, StemPointSet& moved) {
  // A negative count in either list signals that positions come from the moved points; the counts
  // are made positive before use.
  if (yl.count < 0 || xl.count < 0) {
    yl.count = std::abs(yl.count);
    xl.count = std::abs(xl.count);
    curve_refresh_positions(moved, yl, xl);
  } else {
    curve_refresh_positions(o.points, yl, xl);
  }
  int32_t p40, p20, p8, p10;
  if (xl.count == 2 && yl.count == 2 && round_dot_test(o.points, first, last, p40, p20, p8, p10) == kStemOk) {
    if (fit_round_dot(xl, yl, o.points, p, p40, p20, p8, p10) != kStemOk) return kStemNoMemory;
  } else {
    if (int16_t s = curve_fit_widths(yl, yv, yref, p, o, 0); s != kStemOk) return s;
    if (int16_t s = curve_fit_widths(xl, xv, xref, p, o, 1); s != kStemOk) return s;
  }
  if (!(p.flags & (sp::kKind21 | sp::kKinds22And23 | 0x80 | sp::kKinds24To26))) return kStemOk;
  for (int32_t k = 0; k < yl.count; ++k) moved.y[yl.entries[k].first_point] = yl.entries[k].fitted;
  for (int32_t k = 0; k < xl.count; ++k) moved.x[xl.entries[k].first_point] = xl.entries[k].fitted;
  // The closing copy must match the first point before the interpolation, which can use either as
  // an anchor.
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t f, l;
    contour_point_range(o.contours.contour_last, c, f, l);
    moved.x[l] = moved.x[f];
    moved.y[l] = moved.y[f];
  }
  curve_follow_extrema(o, moved, 1, c0, c1);
  curve_follow_extrema(o, moved, 0, c0, c1);
  StemPointSet& pt = o.points;
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t f, l;
    contour_point_range(o.contours.contour_last, c, f, l);
    for (int32_t k = f; k < l; ++k) {
      const uint32_t fl = pt.flags[k];
      if (!(fl & pf::kExtremum)) continue;
      // The closing point repeats f, so the true predecessor of f is l - 1. Both comparisons are
      // strict: a maximum at 100 next to another 100 loses its mark.
      const int32_t prev = k == f ? l - 1 : k - 1, next = k + 1;
      uint32_t lose = 0;
      if ((fl & pf::kXMin) && !(moved.x[k] < moved.x[prev] && moved.x[k] < moved.x[next])) lose |= pf::kXMin;
      if ((fl & pf::kXMax) && !(moved.x[k] > moved.x[prev] && moved.x[k] > moved.x[next])) lose |= pf::kXMax;
      if ((fl & pf::kYMin) && !(moved.y[k] < moved.y[prev] && moved.y[k] < moved.y[next])) lose |= pf::kYMin;
      if ((fl & pf::kYMax) && !(moved.y[k] > moved.y[prev] && moved.y[k] > moved.y[next]))
        lose |= pf::kYMax | pf::kZoneTied;
      if (!lose) continue;
      pt.flags[k] &= ~(lose | pf::kLinked);
      if (k == f) pt.flags[l] &= ~(lose | pf::kLinked);
      // Links to a lost extremum are dropped across the whole point set, and for the first point
      // also those to its closing copy.
      for (int32_t q = 0; q < pt.count; ++q)
        if ((pt.flags[q] & pf::kLinked) && (pt.linked[q] == k || (k == f && pt.linked[q] == l)))
          pt.flags[q] &= ~pf::kLinked;
    }
  }
  return kStemOk;
}

}  // namespace orl::stems
