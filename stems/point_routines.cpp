/*
 * Supplies index and geometry helpers for closed contours, whose last point repeats the first, and
 * moves contour starts. The longest path begins in stem_set_contour_starts, which chooses a start
 * for each contour. It goes on through restart_contour, which renumbers links before any point
 * moves, and ends in rotate_points, which shifts coordinates, flags and links together in place.
 */
#include "stems/point_routines.h"

#include <cmath>
#include <utility>

#include "stems/stem_utils.h"

namespace orl::stems {

void contour_point_range(const int32_t* last, int32_t i, int32_t& first_out, int32_t& last_out) {
  // Ranges include both ends: with last values 9 and 14, range 1 is 10..14.
  first_out = i == 0 ? 0 : last[i - 1] + 1;
  last_out = last[i];
}

int32_t find_contour_of_point(const StemContourSet& contours, int32_t k) {
  for (int32_t c = 0; c < contours.contour_count; ++c)
    if (contours.contour_last[c] >= k) return c;
  return -1;
}

void stem_unit_direction(double x1, double y1, double x2, double y2, double& len, double& ux, double& uy) {
  double dx = x2 - x1, dy = y2 - y1;
  len = stem_round(std::sqrt(dx * dx + dy * dy));
  // The length from stem_round serves both for the test against 1 and as the divisor.
  unit_or_none(dx, dy, 1.0, len, ux, uy);
}

void stem_point_line_distance(double px, double py, double x1, double y1, double x2, double y2,
                              double& dist, double& ux, double& uy) {
  double len;
  stem_unit_direction(x1, y1, x2, y2, len, ux, uy);
  // Cross product of the direction with the vector from the line's start to P: for a line from (0,
  // 0) to (10, 0) and P at (3, 4) it is 4. A line shorter than 1 counts as horizontal, which
  // leaves py - y1.
  dist = stem_round_opt((py - y1) * ux - (px - x1) * uy);
}

void min_max_doubles(const double* v, int32_t n, double& lo, double& hi) {
  lo = hi = 0.0;
  if (n <= 0) return;
  lo = hi = v[0];
  for (int32_t i = 1; i < n; ++i) {
    if (v[i] < lo) lo = v[i];
    if (v[i] > hi) hi = v[i];
  }
}

void centre_and_half_range(const double* v, int32_t n, double& centre, double& half) {
  double lo, hi;
  min_max_doubles(v, n, lo, hi);
  centre = stem_round((hi + lo) / 2.0);
  half = stem_round((hi - lo) / 2.0);
}

int16_t find_flagged_point(const StemPointSet& points, int32_t from, int32_t to, int32_t& index,
                           uint32_t mask) {
  for (int32_t k = from; k <= to; ++k) {
    // Written at each step, so after a miss index holds the last point tried; an empty range
    // leaves it untouched.
    index = k;
    if (points.flags[k] & mask) return 1;
  }
  return 0;
}

void copy_point(int32_t dst, int32_t src, StemPointSet& p) {
  p.x[dst] = p.x[src];
  p.y[dst] = p.y[src];
  p.flags[dst] = p.flags[src];
  p.linked[dst] = p.linked[src];
}

void copy_closing_flags(int32_t first, int32_t last, StemPointSet& p) {
  p.flags[first] = (p.flags[last] & ~pf::kKindBits) | pf::kStart;
  p.linked[first] = p.linked[last];
}

void rotate_points(int32_t s, int32_t e, int32_t a, StemPointSet& p) {
  if (!(s < a && a <= e)) return;
  // Follow the cycles of the permutation: the point that belongs at place k
  // comes from place s + ((k - s + shift) mod n); every point moves once.
  const int32_t n = e - s + 1, shift = a - s;
  int32_t moved = 0;
  // A rotation has as many cycles as the greatest common divisor of n and shift, and that many
  // neighbouring places lie in different cycles, so raising start by one does not enter a finished
  // cycle. Six points shifted by 2 give the cycles 0-2-4 and 1-3-5.
  for (int32_t start = s; moved < n; ++start) {
    double x = p.x[start], y = p.y[start];
    uint32_t f = p.flags[start];
    int32_t l = p.linked[start];
    int32_t k = start;
    for (;;) {
      int32_t from = s + (k - s + shift) % n;
      ++moved;
      // The start's own slot was overwritten first, so the last place of the cycle is filled from
      // the saved copy after the loop.
      if (from == start) break;
      p.x[k] = p.x[from];
      p.y[k] = p.y[from];
      p.flags[k] = p.flags[from];
      p.linked[k] = p.linked[from];
      k = from;
    }
    p.x[k] = x;
    p.y[k] = y;
    p.flags[k] = f;
    p.linked[k] = l;
  }
}

void restart_contour(StemPointSet& p, int32_t first, int32_t last, int32_t a) {
  // Links into the contour follow their points to the places after rotation.
  for (int32_t k = 0; k < p.count; ++k) {
    // With first 0, last 5 and a 2, a link to 3 becomes 1, a link to 1 becomes 4, and links to 0
    // and 5 both become 3. A link to a goes to the closing copy, 5.
    int32_t l = p.linked[k];
    if (l < first || l > last) continue;
    if (l == a)
      p.linked[k] = last;
    else if (l > a)
      p.linked[k] = first + (l - a);
    else
      p.linked[k] = l + (last - a);
  }
  // The closing point may carry marks that the first point does not.
  p.flags[first] = p.flags[last];
  p.linked[first] = p.linked[last];
  rotate_points(first, last - 1, a, p);
  // The closing point stays out of the rotation, or the repeated place would end up inside the
  // contour. It is rebuilt from the new start before that start loses its kind bits, so the
  // closing point keeps them.
  copy_point(last, first, p);
  p.flags[first] = (p.flags[first] & ~pf::kKindBits) | pf::kStart;
}

namespace {

bool is(const StemPointSet& p, int32_t k, uint32_t bits) { return (p.flags[k] & bits) != 0; }

// The new start of one contour by the rules of stem_set_contour_starts, or -1
// when the start stays.
int32_t better_start(const StemPointSet& p, int32_t first, int32_t last) {
  const uint32_t X = pf::kExcluded;
  // The first rule that fits decides, so a present start that is a usable corner wins over any
  // other candidate.
  if (is(p, last, pf::kCorner) && !is(p, last, X) && !is(p, first + 1, X)) return -1;
  for (int32_t c = first + 1; c <= last - 1; ++c)
    if (is(p, c, pf::kCorner) && !is(p, c, X) && !is(p, c + 1, X)) return c;
  // The point after last is first + 1, so this asks of the present start what the next loop asks
  // of the inner points.
  if (is(p, first + 1, pf::kTangent | pf::kCorner) && !is(p, first + 1, X) && is(p, last, pf::kTangent))
    return -1;
  for (int32_t t = first + 1; t <= last - 1; ++t)
    if (is(p, t, pf::kTangent) && is(p, t + 1, pf::kTangent | pf::kCorner) && !is(p, t + 1, X)) return t;
  if (!is(p, first, pf::kYMax) && !is(p, last, pf::kYMax)) {
    for (int32_t m = first + 1; m <= last; ++m)
      if (is(p, m, pf::kYMax)) return m;
  }
  return -1;
}

}  // namespace

void stem_set_contour_starts(StemPointSet& p, const StemContourSet& contours) {
  for (int32_t c = 0; c < contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(contours.contour_last, c, first, last);
    // At least one inner point is needed for another start to exist.
    if (last - first < 2) continue;
    int32_t a = better_start(p, first, last);
    // The closing point repeats the start: a y maximum found there is the
    // start itself.
    if (a > first && a < last) restart_contour(p, first, last, a);
  }
}

void reverse_inner_points(int32_t a, int32_t b, uint32_t* flags, double* x, double* y) {
  if (a >= b) return;
  // The points a and b stay in place: with a 2 and b 6, entries 3 and 5 change places and 4 stays.
  for (int32_t i = a + 1, j = b - 1; i < j; ++i, --j) {
    std::swap(flags[i], flags[j]);
    std::swap(x[i], x[j]);
    std::swap(y[i], y[j]);
  }
}

void swap_int_pairs(int32_t& a0, int32_t& a1, int32_t& b0, int32_t& b1) {
  std::swap(a0, b0);
  std::swap(a1, b1);
}

}  // namespace orl::stems
