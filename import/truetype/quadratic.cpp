// Quadratic outlines to BE and ZK points (see quadratic.h).
#include "import/truetype/quadratic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"
#include "fontfiles/rws_status.h"
#include "import/truetype/contour_directory.h"
#include "outline/refit_labelling.h"

namespace {

// Turns quadratic contours into cubic sections and, on request, samples those into curve points by
// how far the tangent turns. convert_quadratic_outline drives the work: it finds the contours of
// its input, expands them into per-thread work arrays and rebuilds the directory for the new
// points. It then scales them back into the caller's arrays, or hands them to the refit labelling,
// which calls bezier_to_zk_points. Last it measures the result for the header. Point numbers taken
// from the directory are 1-based, so point k is read at index k - 1.
constexpr float kTwoThirds = 0.6666667f;
constexpr float kDegree = 3.14159265f / 180.0f;

// Output end shared by both converters. The first failure sticks in status and makes every later
// put do nothing, so a converter may run on and report it once at its end.
struct Emitter {
  std::int16_t* codes;
  float* x;
  float* y;
  int capacity;
  float factor;
  int count = 0;
  int status = 0;
  void put(int code, float u, float v) {
    if (status) return;
    add_scaled_point(&capacity, &factor, &code, &u, &v, &count, codes, x, y, &status);
  }
};

}  // namespace

void quadratic_section_controls(float p0x, float p0y, float qx, float qy, float p2x, float p2y, float* c1x,
                                float* c1y, float* c2x, float* c2y) {
  // Zero when Q lies on the line through the ends, or when the ends coincide. With P0 (0, 0), Q
  // (30, 60), P2 (60, 0) it is -3600 and the controls are (20, 40) and (40, 40); with Q (10, 0) it
  // is 0 and both controls are (30, 0).
  float cross = (qx - p0x) * (p2y - p0y) - (qy - p0y) * (p2x - p0x);
  if (cross != 0.0f) {
    *c1x = p0x + (qx - p0x) * kTwoThirds;
    *c1y = p0y + (qy - p0y) * kTwoThirds;
    *c2x = p2x + (qx - p2x) * kTwoThirds;
    *c2y = p2y + (qy - p2y) * kTwoThirds;
  } else {
    *c1x = *c2x = (p0x + p2x) / 2.0f;
    *c1y = *c2y = (p0y + p2y) / 2.0f;
  }
}

void quadratic_to_bezier(const std::int16_t* dir, const std::int16_t* codes, const float* x, const float* y,
                         std::int16_t* out_codes, float* out_x, float* out_y, int capacity, int* out_count,
                         int* status) {
  // The factor 1 keeps the points in font units; scaling is left to the caller.
  Emitter e{out_codes, out_x, out_y, capacity, 1.0f};
  auto off = [&](int k) { return codes[k - 1] == 14; };
  auto X = [&](int k) { return x[k - 1]; };
  auto Y = [&](int k) { return y[k - 1]; };
  for (auto c : orl::rws::contours(dir)) {
    const int F = c.first, L = c.last;
    if (L <= F) {  // a lone point
      e.put(12, X(F), Y(F));
      continue;
    }
    // When the closing point L is a control, F only repeats that control's position and is not on
    // the curve. The start then moves to the midpoint of F and F + 1, or to F + 1 itself if that
    // is on the curve. With F at (0, 0) and a control F + 1 at (40, 20) the contour starts at (20,
    // 10).
    float sx, sy;  // the start point emitted
    int i = F + 1;
    if (!off(L)) {
      sx = X(F), sy = Y(F);
    } else if (off(F + 1)) {
      sx = (X(F) + X(F + 1)) / 2.0f, sy = (Y(F) + Y(F + 1)) / 2.0f;
    } else {
      sx = X(F + 1), sy = Y(F + 1);
      i = F + 2;
    }
    e.put(12, sx, sy);
    for (; i <= L; ++i) {
      const int prev = i - 1;
      // F carries code 12 even where it repeats a control, so its code cannot tell whether it is
      // on the curve. Sections leaving the start therefore use the emitted sx, sy instead of the
      // stored point.
      const bool prev_start = prev == F || (prev == F + 1 && off(L) && !off(F + 1));
      if (!off(i)) {
        e.put(!prev_start && off(prev) ? 15 : 13, X(i), Y(i));  // the start is on the curve
        continue;
      }
      float p0x, p0y;
      if (prev_start) {
        p0x = sx, p0y = sy;
      } else if (off(prev)) {
        p0x = (X(prev) + X(i)) / 2.0f, p0y = (Y(prev) + Y(i)) / 2.0f;
      } else {
        p0x = X(prev), p0y = Y(prev);
      }
      // Past a control at L the contour wraps to F + 1, not F, because F repeats L's position. If
      // F + 1 is a control too, the midpoint computed below is the emitted start again, so the
      // contour closes exactly.
      const int next = i == L ? F + 1 : i + 1;
      float p2x = X(next), p2y = Y(next);
      if (off(next)) p2x = (X(i) + X(next)) / 2.0f, p2y = (Y(i) + Y(next)) / 2.0f;
      float c1x, c1y, c2x, c2y;
      quadratic_section_controls(p0x, p0y, X(i), Y(i), p2x, p2y, &c1x, &c1y, &c2x, &c2y);
      e.put(14, c1x, c1y);
      e.put(14, c2x, c2y);
      // An on-curve next point is emitted by its own turn of the loop, as a 15. An implied
      // midpoint, or the closing end after L, has no such turn and must be emitted here.
      if (off(next) || i == L) e.put(15, p2x, p2y);
    }
  }
  *out_count = e.count;
  *status = e.status;
}

// Walks each contour section by section. A cubic runs from point i over two controls to i + 3; it
// emits its start anchor and then its curve points, while its end is left to the following section
// or to the code after the run. The last point of a contour is emitted separately, as its code
// depends on both the first and the last section.
void bezier_to_zk_points(const std::int16_t* dir, float scale, const std::int16_t* codes, const float* x,
                         const float* y, std::int16_t* out_codes, float* out_x, float* out_y, int capacity,
                         int* out_count, int* status, orl::rws::ZkCurveParams* params) {
  namespace g = orl::geom;
  Emitter e{out_codes, out_x, out_y, capacity, scale};
  auto code = [&](int k) { return codes[k - 1]; };
  const float k10 = 10.0f * kDegree, k30 = 30.0f * kDegree;
  // The turning of a section is asked for up to three times (its own, and
  // as the neighbour of the sections before and after): 100 tangent angles
  // each, so each is computed once. Most of its uses need only its sign or
  // its count of 30-degree steps, or place curve points a bisection finds
  // alike for any turning near it: its cheap estimate serves those, and the
  // exact value is computed only where the estimate cannot decide as it
  // would.
  long npoints = 0;
  for (auto c : orl::rws::contours(dir)) npoints = std::max<long>(npoints, c.last);
  if (params) {
    // Entries are indexed by the number of a cubic's first point, hence the extra element for
    // 1-based numbers; entries of other points stay empty. Clearing each list drops the parameters
    // of the previous call but keeps its memory.
    params->used.resize(static_cast<std::size_t>(npoints) + 1);
    for (auto& u : params->used) u.clear();
  }
  struct TurnCache {
    float exact = 0.0f;
    g::TurnEstimate estimate{0.0f, -1.0f};
    bool has_exact = false, estimated = false;
  };
  std::vector<TurnCache> turn_cache(static_cast<std::size_t>(npoints) + 1);
  auto turning_at = [&](int k) {
    TurnCache& c = turn_cache[static_cast<std::size_t>(k)];
    if (!c.has_exact) {
      c.exact = g::turning(x, y, k);
      c.has_exact = true;
    }
    return c.exact;
  };
  // The turning as exact as known: {value, 0} exact, else an estimate
  // within its slack (> 0).
  auto rough_turning_at = [&](int k) -> g::TurnEstimate {
    TurnCache& c = turn_cache[static_cast<std::size_t>(k)];
    if (c.has_exact) return {c.exact, 0.0f};
    if (!c.estimated) {
      c.estimate = g::turning_estimate(x, y, k);
      c.estimated = true;
    }
    // A negative slack marks an estimate that cannot be used, so the exact value takes its place.
    if (c.estimate.slack < 0.0f) return {turning_at(k), 0.0f};
    return c.estimate;
  };
  // Whether the sign of a turning is known as the exact product would see
  // it (an exact value far enough from zero that no product underflows).
  auto sure = [](const g::TurnEstimate& e) {
    // Two exact values of at least 1e-15 multiply to at least 1e-30, far above the smallest normal
    // float (about 1.2e-38). An estimate must exceed twice its slack: 0.3 with slack 0.1 is sure,
    // 0.15 is not.
    return e.slack == 0.0f ? std::fabs(e.value) >= 1e-15f : std::fabs(e.value) > 2.0f * e.slack;
  };
  // turning_at(k) * turning_at(m) < 0, exact where the estimates cannot
  // tell; m's estimate becomes its exact value then.
  auto opposite = [&](int k, int m, g::TurnEstimate& tm) {
    const g::TurnEstimate tk = rough_turning_at(k);
    if (sure(tk) && sure(tm)) return (tk.value < 0.0f) != (tm.value < 0.0f);
    // A turning of zero is never sure, so it ends up in this product and counts as not opposite.
    tm = {turning_at(m), 0.0f};
    return turning_at(k) * tm.value < 0.0f;
  };
  for (auto c : orl::rws::contours(dir)) {
    const int F = c.first, L = c.last;
    if (L <= F) {
      e.put(12, x[F - 1], y[F - 1]);
      continue;
    }
    // F and L share one position on a closed contour, so either one asks for the angle across the
    // join, between the section ending at L and the one starting at F.
    auto corner_at = [&](int k) { return k == F || k == L ? g::corner(codes, x, y, L, F) : g::corner(codes, x, y, k, k); };
    const bool first_cubic = code(F + 1) == 14, last_cubic = code(L - 1) == 14;
    int i = F;
    while (i < L && !e.status) {
      // The test on i + 3 keeps the whole cubic inside this contour; without it the sampling would
      // read points of the next one.
      if (code(i + 1) == 14 && i + 3 <= L) {
        // Stays in this loop for a run of adjoining cubics. Each turn emits only its start anchor,
        // so the point between two cubics comes out once.
        for (;;) {
          const int j = i + 3;
          const float ci = corner_at(i);
          int zi;
          // At a joint of at most 10 degrees the incoming section decides: after a cubic (15) the
          // anchor is an ordinary curve point, 14; after a straight section it is a tangent point,
          // 15.
          if (i == F)
            zi = 12;
          else if (ci > k10)
            zi = 13;
          else
            zi = code(i) == 15 ? 14 : 15;
          e.put(zi, x[i - 1], y[i - 1]);
          const float cj = corner_at(j);
          const float ta = g::tangent_angle(x, y, i, 0.0f);
          g::TurnEstimate turn = rough_turning_at(i);
          bool infl_end = false;
          // The cubic following the last one is the contour's first, so the look ahead wraps to F.
          const int after = j == L ? F : j;
          if (code(after + 1) == 14 && after + 3 <= L) infl_end = opposite(after, i, turn);
          // Only a smooth joint between two cubics can be an inflection here. The look back need
          // not wrap at F, because code 12 already brings the extra early point below.
          bool infl_start = i != F && i - 3 >= F && code(i - 1) == 14 && zi == 14 && opposite(i - 3, i, turn);
          // The bisection's direction is the turning's sign.
          if (turn.slack > 0.0f && !(std::fabs(turn.value) > 2.0f * turn.slack)) turn = {turning_at(i), 0.0f};
          if (turn.slack > 0.0f) {
            // The range of possible step counts, with twice the slack as margin. For 80 degrees
            // with slack 1 it is 2.6 to 2.73, which rounds to 3 at both ends; with slack 3 it is
            // 2.47 to 2.87, which could be 2 or 3, so the exact turning is needed.
            const double lo = (std::fabs(turn.value) - 2.0 * turn.slack) / k30;
            const double hi = (std::fabs(turn.value) + 2.0 * turn.slack) / k30;
            // Below 1.5 steps either value gives two.
            if (hi >= 1.5 && (std::floor(lo + 0.5) != std::floor(hi + 0.5) || lo < 0.0)) turn = {turning_at(i), 0.0f};
          }
          std::vector<float> t;
          // Runs at most twice: a fragile result switches to the exact turning, whose slack of 0
          // selects the plain bisection, and that never sets fragile.
          for (;;) {
            // A turning of 100 degrees gives 3 steps and thus 2 curve points, where the tangent
            // has turned 33.3 and 66.7 degrees. The minimum of 2 gives even a nearly straight
            // cubic one point.
            const int n = std::max(2, orl::ftn::nint(std::fabs(turn.value) / k30));
            bool fragile = false;
            t.clear();
            for (int k = 1; k <= n - 1 && !fragile; ++k) {
              float tk = 0.5f, lo = 0.0f, hi = 1.0f, dirn = turn.value,
                    target = ta + static_cast<float>(k) * turn.value / n;
              if (turn.slack > 0.0f) {
                // The k-th target contains k/n of the turning, so it inherits the same share of
                // the slack, doubled as margin.
                tk = g::bisect_with_slack(x, y, i, lo, hi, dirn, target,
                                          2.0f * static_cast<float>(k) * turn.slack / static_cast<float>(n), &fragile);
              } else {
                bezier_bisect(x, y, &i, &tk, &lo, &hi, &dirn, &target);
              }
              t.push_back(tk);
            }
            if (!fragile) break;
            turn = {turning_at(i), 0.0f};
          }
          // Sharp or inflected ends get a point close to them: a first parameter of 0.5 adds 0.12,
          // and 0.2 adds 0.1. At the far end 0.5 adds 0.88, and 0.8 adds 0.9.
          if ((zi == 12 || zi == 13 || infl_start) && t.front() > 0.12f) t.insert(t.begin(), std::min(t.front() / 2.0f, 0.12f));
          if ((cj > k10 || infl_end) && t.back() < 0.88f) t.push_back(std::max((t.back() + 1.0f) / 2.0f, 0.88f));
          if (params) {
            const auto at = static_cast<std::size_t>(i);
            if (at < params->extra.size())
              for (float p : params->extra[at]) {
                // A parameter within 1e-4 of one already present is dropped, so no point is
                // doubled. The insertion keeps t ascending, which the emitting loop relies on to
                // place points in order along the curve.
                bool there = false;
                for (float q : t) there = there || std::fabs(q - p) < 1e-4f;
                if (!there) t.insert(std::upper_bound(t.begin(), t.end(), p), p);
              }
            params->used[at] = t;
          }
          for (float tk : t) {
            float px, py;
            bezier_point(x, y, &i, &tk, &px, &py);
            e.put(14, px, py);
          }
          i = j;
          if (i >= L) break;
          if (code(i + 1) == 14 && i + 3 <= L) continue;
          // The run ended before L, so a straight section follows: a smooth end is a tangent
          // point, a sharp one a corner. Advancing i keeps the outer loop from emitting this point
          // again.
          e.put(corner_at(i) <= k10 ? 15 : 13, x[i - 1], y[i - 1]);
          ++i;
          break;
        }
      } else {
        e.put(i == F ? 12 : 13, x[i - 1], y[i - 1]);
        ++i;
      }
    }
    // The last point coincides with the start but carries the code of the joint: 14 where two
    // cubics meet smoothly, 15 where one cubic meets a straight section smoothly, otherwise 13.
    int zl = 13;
    if ((first_cubic || last_cubic) && corner_at(L) <= k10) zl = first_cubic && last_cubic ? 14 : 15;
    e.put(zl, x[L - 1], y[L - 1]);
  }
  if (e.count > 1 && !e.status) {
    int s = 1;
    // Each 12 ends the contour before it, and the extra turn at count + 1 ends the last one. That
    // case is tested first so that no code beyond the emitted points is read.
    for (int k = 2; k <= e.count + 1; ++k) {
      if (k == e.count + 1 || out_codes[k - 1] == 12) {
        int last = k - 1;
        move_contour_start(&s, &last, out_codes, out_x, out_y);
        s = k;
      }
    }
  }
  *out_count = e.count;
  *status = e.status;
}

// The caller's arrays are input and output at once, and dir serves twice, first for the quadratic
// points and then for the BE points. On a return of kNoRoom they may already be changed.
int convert_quadratic_outline(std::int16_t* codes, float* x, float* y, int* count, int capacity, int number,
                              float advance, float* header, std::int16_t* dir, int dir_capacity, const char* format,
                              int units, int upem, int* status, bool measured_directory) {
  *status = 0;
  // The work arrays (60000 points) are kept from call to call: clearing
  // 600 kB for every glyph would cost more than converting it.
  constexpr int kWork = 60000;
  thread_local std::vector<std::int16_t> wc;
  thread_local std::vector<float> wx, wy;
  try {
    if (wc.size() < kWork) {
      wc.resize(kWork);
      wx.resize(kWork);
      wy.resize(kWork);
    }
  } catch (const std::bad_alloc&) {
    return orl::rws::kNoRoom;
  }
  // At 15000 units and 2048 an em the scale is about 7.324, so a coordinate of 1024 becomes 7500.
  const float scale = static_cast<float>(units > 0 ? units : 15000) / static_cast<float>(upem > 0 ? upem : 2048);
  int st = 0;
  // The quadratic points' directory is only walked (and then replaced by
  // that of the BE points): its spans are enough.
  be_contour_spans(codes, x, y, count, dir, &dir_capacity, &st);
  if (st) return orl::rws::kNoRoom;
  // Read only after the spans are built, since joining contours can shorten the list.
  int n = *count;
  if (n < 2) {
    if (n == 1) {
      x[0] *= scale;
      y[0] *= scale;
    }
  } else {
    int m = 0;
    quadratic_to_bezier(dir, codes, x, y, wc.data(), wx.data(), wy.data(), kWork, &m, &st);
    if (st) return orl::rws::kNoRoom;
    if (measured_directory)
      pack_contour_directory(wc.data(), wx.data(), wy.data(), &m, dir, &dir_capacity, status);
    else
      start_contour_spans(wc.data(), m, dir, dir_capacity, status);
    if (*status) return orl::rws::kNoRoom;
    if (format && std::strcmp(format, "zk") == 0) {
      // The labelling is refit as the BE to ZK conversion refits its own:
      // measured at 15000 units per body, every cubic whose refit strays
      // beyond the fitting tolerance gets more curve points.
      thread_local std::unique_ptr<orl::outline::RefitLabelling> refit;
      thread_local float refit_scale = 0.0f;
      // Labelling runs at 15000 units an em whatever the target, so the choice of curve points is
      // made at one size. For a target of 1000 units factor is 1/15, which takes a coordinate of
      // 7500 to 500.
      const float body_scale = 15000.0f / static_cast<float>(upem > 0 ? upem : 2048);
      const float factor = static_cast<float>(units > 0 ? units : 15000) / 15000.0f;
      try {
        if (!refit) refit = std::make_unique<orl::outline::RefitLabelling>(kWork);
      } catch (const std::bad_alloc&) {
        return orl::rws::kNoRoom;
      }
      // The labeller captures the scale by value, so it must be replaced when upem changes. The
      // initial 0 matches no real scale, which makes the first use install it.
      if (refit_scale != body_scale) {
        refit_scale = body_scale;
        refit->use_labeller(
            [body_scale](const std::int16_t* d, std::int16_t* bc, float* bx, float* by, std::int16_t* zc, float* zx,
                         float* zy, int cap, int* zn, int* zst, orl::rws::ZkCurveParams* params) {
              bezier_to_zk_points(d, body_scale, bc, bx, by, zc, zx, zy, cap, zn, zst, params);
            },
            body_scale);
      }
      st = refit->label(dir, wc.data(), wx.data(), wy.data(), factor, codes, x, y, capacity, n);
      if (st) return orl::rws::kNoRoom;
      if (factor != 1.0f)
        for (int k = 0; k < n; ++k) {
          x[k] *= factor;
          y[k] *= factor;
        }
    } else {
      // The work arrays can hold more points than the caller's, so the count is checked before
      // anything is copied.
      if (m > capacity) return orl::rws::kNoRoom;
      for (int k = 0; k < m; ++k) {
        codes[k] = wc[k];
        x[k] = wx[k] * scale;
        y[k] = wy[k] * scale;
      }
      n = m;
    }
  }
  *count = n;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  coord_min_max(codes, x, &n, &xmin, &xmax);
  coord_min_max(codes, y, &n, &ymin, &ymax);
  header[2] = 3;
  header[3] = static_cast<float>(number);
  header[5] = 12;
  header[7] = static_cast<float>(n);
  header[8] = advance * scale;
  // Returns before the shift at the end, so a lone point keeps its scaled position.
  if (n < 2) {
    header[9] = header[8] / 2.0f;
    header[11] = header[9];
    if (header[11] + header[9] < header[8]) header[11] += 1.0f;
    header[10] = header[12] = header[13] = 0;
    header[14] = header[15] = 0;
    return 0;
  }
  header[9] = xmin;
  header[10] = xmax - xmin;
  // With a scaled advance of 1000 and x from 80 to 700 the bearings are 80 and 300 and the width
  // 620. The value is negative when the outline reaches beyond the advance.
  header[11] = header[8] - xmin - (xmax - xmin);
  header[12] = 0;
  header[13] = xmax - xmin;
  header[14] = ymin;
  header[15] = ymax;
  // Done after the header is filled, as the bounds refer to the unshifted points; adding header[9]
  // restores x. The y values stay as they are.
  for (int k = 0; k < n; ++k) x[k] -= xmin;
  return 0;
}
