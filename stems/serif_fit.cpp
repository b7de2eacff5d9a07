/*
 * Brings the horizontal extent of serifs to whole x grid steps. stem_collect_serifs measures each
 * start and end pair, serif_fit_length derives the fitted length, and serif_shift_end moves the
 * points. The outline is changed in place, so later serifs are measured on coordinates already
 * shifted.
 */
#include "stems/serif_fit.h"

#include <cmath>

#include "stems/grid_steps.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

void serif_shift_end(StemPointSet& p, int32_t first, int32_t last, int32_t E, int32_t C, int32_t d, double delta,
                     int32_t S) {
  // delta arrives as extent minus fitted length, so a positive value pulls the end towards the
  // start: with S at 100, E at 153 and a fitted length of 50, delta 3 becomes -3 and E lands on
  // 150.
  if (p.x[S] < p.x[E]) delta = -delta;
  const int32_t n = last - first;
  auto same = [&](int32_t a, int32_t b) {
    return a == b || ((a == first || a == last) && (b == first || b == last));
  };
  // The first point from C towards E that is not a curve point.
  int32_t R = -1;
  const double span = std::fabs(p.x[C] - p.x[E]);
  for (int32_t k = C, guard = 0; guard <= n; k = contour_step(k, d, first, last), ++guard) {
    if (!(p.flags[k] & pf::kCurve)) {
      R = k;
      break;
    }
    // The share grows with the distance from C, from nothing at C itself to the full delta at the
    // x of E.
    if ((stem_option_word & 0x1) && span != 0) p.x[k] += delta * std::fabs(p.x[C] - p.x[k]) / span;
    if (same(k, E)) break;
  }
  if (R < 0) R = contour_step(C, d, first, last);
  if (p.flags[R] & pf::kTangent) R = contour_step(R, d, first, last);
  for (int32_t k = R, guard = 0; guard <= n; k = contour_step(k, d, first, last), ++guard) {
    p.x[k] += delta;
    if (k == first) p.x[last] = p.x[first];
    if (k == last) p.x[first] = p.x[last];
    if (same(k, E)) break;
  }
}

int16_t serif_fit_length(StemOutline& o, int32_t first, int32_t last, const StemParams& params, int32_t d,
                         const StemLineList& ref, int32_t E, int32_t S, double extent, StemValueList& values) {
  StemPointSet& p = o.points;
  int32_t C = contour_step(S, d, first, last);
  if (p.flags[C] & pf::kCurve) C = contour_step(contour_step(C, d, first, last), d, first, last);
  int32_t n;
  width_in_grid_steps(&ref, extent, params.x_grid_step, n, params.flags, 1);
  const double fitted = n * params.x_grid_step;
  if (params.flags & sp::kRecordSerifLengths)
    if (value_list_push(values, fitted, o.char_number) != kStemOk) return kStemNoMemory;
  serif_shift_end(p, first, last, E, C, d, extent - fitted, S);
  return kStemOk;
}

int16_t stem_collect_serifs(StemOutline& o, const StemParams& params, StemValueList& values,
                            const StemLineList& ref) {
  const StemPointSet& p = o.points;
  return for_each_serif(
      o, 0, o.contours.contour_count - 1,
      [&](int32_t first, int32_t last, int32_t S, int32_t E) {
        // d follows the index order of the marks, so the loop reaches E without wrapping round the
        // contour.
        const int32_t d = E < S ? -1 : 1;
        double lo = p.x[S], hi = p.x[S];
        for (int32_t q = S; q != E + d; q += d) {
          lo = std::fmin(lo, p.x[q]);
          hi = std::fmax(hi, p.x[q]);
        }
        return serif_fit_length(o, first, last, params, d, ref, E, S, hi - lo, values);
      },
      [](int32_t, int32_t) {});
}

}  // namespace orl::stems
