/*
 * Splits the curve runs of a character at sharp turns and at extremes, then corrects its header.
 * For each run, prepare_contour_runs has the tangents smoothed, calls insert_turn_points, rebuilds
 * the directory and calls insert_extreme_points; prepare_curve_runs then measures the result. The
 * steps share the point arrays, the count n, the directory and the tangents and chords in RunWork,
 * which are indexed by point number. An insertion moves only codes and coordinates, so the
 * directory and the RunWork values must be renewed before they are read again.
 */
#include "outline/curve_prep.h"

#include <cmath>

#include "outline/conv_geometry.h"
#include "outline/curve_services.h"
#include "outline/one_based.h"

namespace orl::outline {

namespace {

using Codes = OneBased<std::int16_t>;
using F = OneBased<float>;

// Position N >= 1 stored as block (N - 1) div 2048 and word N - 2048 * block.
void put_block_word(std::int16_t* w, long value) {
  // Subtracting 1 first keeps the word in 1..2048: 2048 gives block 0, word 2048, and 2049 gives
  // block 1, word 1.
  long block = (value - 1) / 2048;
  w[0] = static_cast<std::int16_t>(block);
  w[1] = static_cast<std::int16_t>(value - 2048 * block);
}

// End of the contour that point i belongs to: the point before the next
// contour start, or the last point.
int contour_end_after(Codes codes, int i, int n) {
  // The scan begins after i, so that a contour start at i does not end its own contour.
  int k = i + 1;
  while (k <= n && codes[k] != 12) ++k;
  return k - 1;
}

// Start of the contour that point i belongs to (its code-12 point, or 1).
int contour_start_before(Codes codes, int i) {
  int k = i;
  while (k > 1 && codes[k] != 12) --k;
  return k;
}


bool same_sign(float a, float b) { return (a < 0.0f) == (b < 0.0f); }

}  // namespace

void merge_near_points(int& n, std::int16_t* codes_in, float* x_in, float* y_in,
                       float tolerance) {
  Codes codes(codes_in);
  F x(x_in), y(y_in);
  const float d2 = tolerance * tolerance;
  int i = 1;
  while (i < n) {
    int j = i + 1;
    int c1 = codes[i], c2 = codes[j];
    float dx = x[j] - x[i], dy = y[j] - y[i];
    float dist2 = dx * dx + dy * dy;
    if (dist2 > d2) {
      ++i;
      continue;
    }
    bool merge = false;
    // Two starts sum to 24 and so can merge only through this strict test; at exactly the
    // tolerance they stay apart.
    if (c1 == c2 && dist2 < d2) {
      merge = true;
    } else if (c1 + c2 >= 26 && c2 != 12) {
      // Start and corner sum to 25 and stay apart, so the corner assignment below cannot overwrite
      // a code 12; start and curve point sum to 26 and merge under code 12.
      merge = true;
      if (c2 == 13) codes[i] = 13;
    }
    if (!merge) {
      ++i;
      continue;
    }
    int sum = c1 + c2;
    if (sum == 30) codes[i] = 14;
    if (sum == 29) codes[i] = 15;
    // The first of two adjacent starts is a contour of one point. Taking the second start's
    // position keeps the surviving contour closed on its own end point.
    if (sum == 24) {
      x[i] = x[j];
      y[i] = y[j];
    } else {
      x[i] = 0.5f * (x[i] + x[j]);
      y[i] = 0.5f * (y[i] + y[j]);
    }
    if (codes[i] == 12) {
      int end = contour_end_after(codes, i, n);
      if (end > j) {  // j itself is removed below
        x[end] = x[i];
        y[end] = y[i];
      }
    }
    // Removing j makes i the last point of its contour, so the start must follow it to the merged
    // position.
    if (j == n || codes[j + 1] == 12) {
      int start = contour_start_before(codes, i);
      x[start] = x[i];
      y[start] = y[i];
    }
    // Closes the gap without advancing i, so the merged point is next compared with its new
    // successor and a chain of near points can collapse into one.
    for (int k = j; k < n; ++k) {
      codes[k] = codes[k + 1];
      x[k] = x[k + 1];
      y[k] = y[k + 1];
    }
    --n;
  }
}

int rebuild_contour_directory(const std::int16_t* codes_in, int n, std::int16_t* dir,
                              int dir_capacity) {
  OneBased<const std::int16_t> codes(codes_in);
  int s = 1;
  while (s <= n && codes[s] != 12) ++s;
  if (s > n) {
    dir[0] = 0;
    dir[1] = 2;
    return 0;
  }
  // Two length words come first, then six words for each contour.
  const int max_contours = (dir_capacity - 2) / 6;
  int c = 0;
  int status = 0;
  while (s <= n) {
    int e = s + 1;
    while (e <= n && codes[e] != 12) ++e;
    --e;
    if (c + 1 > max_contours) {
      status = 17;
      break;
    }
    ++c;
    // Entry c begins at word 6c - 4 and holds the data position 2s + 1: a contour starting at
    // point 1025 gives 2051, stored as block 1, word 3. The three words after it are left alone.
    put_block_word(dir + 6 * c - 4, 2L * s + 1);
    dir[6 * c + 1] = static_cast<std::int16_t>(e - s + 1);
    s = e + 1;
  }
  put_block_word(dir, 6L * c + 2);
  return status;
}

void insert_points(int i, int k, int& n, int capacity, const std::int16_t* new_codes,
                   const float* new_x, const float* new_y, std::int16_t* codes_in,
                   float* x_in, float* y_in, int& status) {
  status = 0;
  // The test refuses a count equal to the capacity, so one place stays free: with capacity 100 and
  // 99 points, not even one more fits.
  if (n + k >= capacity) {
    status = 1;
    return;
  }
  Codes codes(codes_in);
  F x(x_in), y(y_in);
  // Runs from the back so that no point is overwritten before it has been moved.
  for (int m = n; m > i; --m) {
    codes[m + k] = codes[m];
    x[m + k] = x[m];
    y[m + k] = y[m];
  }
  for (int m = 0; m < k; ++m) {
    codes[i + 1 + m] = new_codes[m];
    x[i + 1 + m] = new_x[m];
    y[i + 1 + m] = new_y[m];
  }
  n += k;
}

void insert_turn_points(int& s, int& e, int& first, int& last, std::int16_t* codes_in,
                        float* x_in, float* y_in, const RunWork& w, int& n, int capacity) {
  Codes codes(codes_in);
  F x(x_in), y(y_in), tx(w.tangent_x), ty(w.tangent_y);
  for (int i = s; i < e; ++i) {
    float ex, ey;
    smoothing::span_end_tangent(codes.data(), w, i, ex, ey);
    float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
    int flag;
    stems::tangent_control_points(x[i], y[i], tx[i], ty[i], x[i + 1], y[i + 1], ex, ey, jx,
                                  jy, r1, c1x, c1y, r2, c2x, c2y, flag);
    if (flag != 0) continue;
    float a, b, d;
    smoothing::wrap_angle(std::atan2(ty[i], tx[i]), a);
    smoothing::wrap_angle(std::atan2(ey, ex), b);
    geom::angle_delta(b, a, d);
    // The junction divides the turn between two spans, and 0.71 radian is about 41 degrees. After
    // an insertion the loop goes on with the span that starts at the new point; the one before it
    // is not tested again.
    if (std::fabs(d) <= 0.71f) continue;
    const std::int16_t code14 = 14;
    int status;
    insert_points(i, 1, n, capacity, &code14, &jx, &jy, codes_in, x_in, y_in, status);
    if (status != 0) continue;
    ++e;
    ++last;
    // The tangents still belong to the old numbering, and the next span reads them, so they are
    // recomputed over the enlarged run.
    smoothing::smooth_run_tangents(s, e, first, last, codes_in, x_in, y_in, w);
  }
}

void find_span_extreme(const std::int16_t* codes_in, const float* x_in, const float* y_in,
                       const float* tx_in, const float* ty_in, const float* cx_in,
                       const float* cy_in, int i, float& px, float& py, int& found) {
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), cx(cx_in), cy(cy_in);
  found = 0;
  // An end whose tangent lies within the axis limit of the extreme passes
  // (|component| at most 0.0447) already is that extreme; a spline tangent
  // just across the axis there must not move an exact point along the curve.
  const float at_axis = 0.0447f;
  bool x_extreme = tx[i] * tx[i + 1] < 0.0f && std::fabs(tx[i]) > at_axis &&
                   std::fabs(tx[i + 1]) > at_axis;
  bool y_extreme = ty[i] * ty[i + 1] < 0.0f && std::fabs(ty[i]) > at_axis &&
                   std::fabs(ty[i + 1]) > at_axis;
  if (!x_extreme && !y_extreme) return;
  float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
  int flag;
  stems::tangent_control_points(x[i], y[i], tx[i], ty[i], x[i + 1], y[i + 1], tx[i + 1],
                                ty[i + 1], jx, jy, r1, c1x, c1y, r2, c2x, c2y, flag);
  if (flag != 0) return;
  if (y_extreme) {
    // The two arcs meet with a tangent parallel to the chord. If the start tangent and the chord
    // agree in vertical direction, the reversal has not happened by the junction and lies on the
    // second arc; otherwise it is on the first. The x case below works the same way.
    if (same_sign(ty[i], cy[i])) {
      // An arc point is its centre plus r * (ty, -tx). With centre (100, 200), r = 50 and a
      // tangent pointing right, the extreme is (100, 150); the signed radius covers both senses of
      // turning.
      float sigma = cx[i] < 0.0f ? -1.0f : 1.0f;
      px = c2x;
      py = c2y - sigma * r2;
    } else {
      float sigma = tx[i] < 0.0f ? -1.0f : 1.0f;
      px = c1x;
      py = c1y - sigma * r1;
    }
  } else {
    if (same_sign(cx[i], tx[i])) {
      float sigma = cy[i] < 0.0f ? -1.0f : 1.0f;
      px = c2x + sigma * r2;
      py = c2y;
    } else {
      float sigma = ty[i] < 0.0f ? -1.0f : 1.0f;
      px = c1x + sigma * r1;
      py = c1y;
    }
  }
  found = 1;
}

int place_extreme_point(std::int16_t* codes_in, float* x_in, float* y_in, float px, float py,
                        int i, int capacity, int& n, std::int16_t* dir, int dir_capacity,
                        int s, int& e, int c, int& first, int& last, float& band, int mode) {
  Codes codes(codes_in);
  F x(x_in), y(y_in);
  const int j = i + 1;
  float len, ux, uy;
  geom::unit_direction(x[i], y[i], x[j], y[j], len, ux, uy);
  if (len == 0.0f) return 0;
  float qx, qy;
  int st;
  // Drops a perpendicular from the candidate to the chord; the second point lies 5000 units along
  // the normal (uy, -ux).
  stems::intersect_lines(x[i], y[i], x[j], y[j], px, py, px + 5000.0f * uy, py - 5000.0f * ux,
                         qx, qy, st);
  if (st != 0) return 0;
  float dist;
  geom::point_distance(x[i], y[i], qx, qy, dist);
  // Position of the foot in percent of the chord, measured from point i: 30 units along a chord of
  // 120 gives 25.
  const float pos = 100.0f * dist / len;
  // Writes the folded band back to the caller, so 70 becomes 30 there too.
  if (band > 50.0f) band = 100.0f - band;
  const float p = band;
  const int rp = geom::nint(px), rq = geom::nint(py);
  if (pos >= p && pos <= 100.0f - p &&
      (geom::nint(x[i]) == rp || geom::nint(x[j]) == rp || geom::nint(y[i]) == rq ||
       geom::nint(y[j]) == rq))
    return 0;
  // Keep the candidate off the grid lines of the span's end points.
  if (geom::nint(x[i]) == geom::nint(px)) px = x[i] < px ? x[i] + 1.0f : x[i] - 1.0f;
  // Each test sees the value left by the one before. With x[j] = 100.2 and px = 100.4 both round
  // to 100, and px becomes 101.2.
  if (geom::nint(x[j]) == geom::nint(px)) px = x[j] < px ? x[j] + 1.0f : x[j] - 1.0f;
  if (geom::nint(y[i]) == geom::nint(py)) py = y[i] < py ? y[i] + 1.0f : y[i] - 1.0f;
  if (geom::nint(y[j]) == geom::nint(py)) py = y[j] < py ? y[j] + 1.0f : y[j] - 1.0f;
  if (mode == 1) return 0;
  // Near the start of the span a curve point is moved instead of gaining a close neighbour. A
  // contour start may move only if its closing point is a curve point, and both move together.
  if (pos < p) {
    if (codes[i] == 14) {
      x[i] = px;
      y[i] = py;
      return 1;
    }
    if (codes[i] == 12 && codes[last] == 14) {
      x[i] = px;
      y[i] = py;
      x[last] = px;
      y[last] = py;
      return 1;
    }
    // Corners and tangent points are not moved: the candidate is dropped within 5 percent of them
    // and inserted beyond that.
    if ((codes[i] == 13 || codes[i] == 15) && pos < 5.0f) return 0;
  } else if (pos > 100.0f - p) {
    if (codes[j] == 14) {
      x[j] = px;
      y[j] = py;
      if (j == last) {
        x[first] = px;
        y[first] = py;
      }
      return 1;
    }
    if (pos > 95.0f) return 0;
  }
  const std::int16_t code14 = 14;
  int status;
  insert_points(i, 1, n, capacity, &code14, &px, &py, codes_in, x_in, y_in, status);
  if (status != 0) return 0;
  ++e;
  rebuild_contour_directory(codes_in, n, dir, dir_capacity);
  int orientation, nesting, cst;
  geom::get_contour_entry(dir, c, orientation, nesting, first, last, cst);
  (void)s;
  return 1;
}

void insert_extreme_points(int& s, int& e, int& first, int& last, std::int16_t* codes_in,
                           float* x_in, float* y_in, const RunWork& w, int c,
                           std::int16_t* dir, int dir_capacity, int& n, int capacity,
                           float& band, int mode) {
  Codes codes(codes_in);
  F x(x_in), y(y_in), tx(w.tangent_x), ty(w.tangent_y), cx(w.chord_x), cy(w.chord_y);
  // A run of three points that returns to its start has two chords lying on each other, so it is
  // left as it is.
  if (e == s + 2 && x[e] == x[s] && y[e] == y[s]) return;
  const float upper = 0.999f;
  const float lower = std::sqrt(1.0f - upper * upper);  // about 0.0447

  auto find = [&](int i, float& px, float& py) {
    int found;
    find_span_extreme(codes_in, x_in, y_in, w.tangent_x, w.tangent_y, w.chord_x, w.chord_y, i,
                      px, py, found);
    return found != 0;
  };

  if (s == first && e == last) {
    float p1x, p1y, p2x, p2y;
    // The first and last spans of this run share the contour's start point. Band 0 makes a foot
    // inside the chord insert a point instead of moving that shared one. The last span goes first,
    // because an insertion at s would shift its number.
    if (find(s, p1x, p1y) && find(e - 1, p2x, p2y)) {
      float no_band = 0.0f;
      int changed = place_extreme_point(codes_in, x_in, y_in, p2x, p2y, e - 1, capacity, n,
                                        dir, dir_capacity, s, e, c, first, last, no_band, mode);
      no_band = 0.0f;
      changed |= place_extreme_point(codes_in, x_in, y_in, p1x, p1y, s, capacity, n, dir,
                                     dir_capacity, s, e, c, first, last, no_band, mode);
      // The tangents of shifted points are stale after an insertion.
      if (changed) smoothing::smooth_run_tangents(s, e, first, last, codes_in, x_in, y_in, w);
    }
  }

  // Each placement changes the tangents and can bring out another extreme, so the spans are
  // searched again; the limit ends the loop when a candidate keeps being refused.
  for (int pass = 1; pass <= 10; ++pass) {
    for (int i = s; i <= e - 1; ++i) {
      float px, py;
      if (!find(i, px, py)) continue;
      if (place_extreme_point(codes_in, x_in, y_in, px, py, i, capacity, n, dir, dir_capacity,
                              s, e, c, first, last, band, mode))
        smoothing::smooth_run_tangents(s, e, first, last, codes_in, x_in, y_in, w);
    }
    // Nothing was placed, so another pass would find the same candidates.
    if (mode == 1) break;
    bool more = false;
    for (int i = s + 1; i <= e - 1 && !more; ++i) {
      // A chord reversal at a point whose tangent is not near an axis means that the extreme lies
      // beside the point, not on it.
      bool reverses = cx[i - 1] * cx[i] < 0.0f || cy[i - 1] * cy[i] < 0.0f;
      float atx = std::fabs(tx[i]);
      if (reverses && atx > lower && atx < upper) more = true;
    }
    if (!more) break;
  }
}

void prepare_contour_runs(float* x_in, float* y_in, std::int16_t* codes_in, const RunWork& w,
                          std::int16_t* dir, int dir_capacity, int capacity, int mode, int& n,
                          float& band) {
  Codes codes(codes_in);
  const int nc = geom::contour_count(dir);
  for (int c = 1; c <= nc; ++c) {
    int orientation, nesting, first, last, st;
    geom::get_contour_entry(dir, c, orientation, nesting, first, last, st);
    if (st != 0) break;
    int k = first;
    while (k < last) {
      // A run is bounded by the non-curve point before it and the next one after it, or by the
      // contour's last point. That end point may open the next run, so k resumes at e.
      if (codes[k] != 14 && codes[k + 1] == 14) {
        int s = k;
        int e = s + 1;
        while (e < last && codes[e] == 14) ++e;
        smoothing::smooth_run_tangents(s, e, first, last, codes_in, x_in, y_in, w);
        insert_turn_points(s, e, first, last, codes_in, x_in, y_in, w, n, capacity);
        // Turn points were inserted without updating the directory, and the next contour takes its
        // first and last point from there.
        rebuild_contour_directory(codes_in, n, dir, dir_capacity);
        insert_extreme_points(s, e, first, last, codes_in, x_in, y_in, w, c, dir, dir_capacity,
                              n, capacity, band, mode);
        k = e;
      } else {
        ++k;
      }
    }
  }
  for (int c = 1; c <= nc; ++c) {
    int orientation, nesting, first, last, st;
    geom::get_contour_entry(dir, c, orientation, nesting, first, last, st);
    if (st != 0) break;
    geom::move_contour_start(first, last, codes_in, x_in, y_in);
  }
}

void prepare_curve_runs(float* x_in, float* y_in, std::int16_t* codes_in, const RunWork& w,
                        float* hdr, std::int16_t* dir, int dir_capacity, int capacity,
                        int mode, int& n, float& band) {
  F x(x_in);
  const float old_xmin = hdr[12], old_xmax = hdr[13];
  prepare_contour_runs(x_in, y_in, codes_in, w, dir, dir_capacity, capacity, mode, n, band);
  float xmin, xmax, ymin, ymax;
  geom::coord_min_max(codes_in, x_in, n, xmin, xmax);
  geom::coord_min_max(codes_in, y_in, n, ymin, ymax);
  // The bearings give up what the outline gains, which keeps the advance width if it was the sum
  // of the three. With x from 0 to 1000 and bearings 500 and 300, new extremes -20 and 1010 give
  // 480 + 1030 + 290 = 1800, as before.
  hdr[9] += xmin - old_xmin;
  hdr[11] += old_xmax - xmax;
  hdr[10] = xmax - xmin;
  hdr[8] = hdr[9] + hdr[10] + hdr[11];
  hdr[12] = xmin;
  hdr[13] = xmax;
  hdr[14] = ymin;
  hdr[15] = ymax;
  // Bearings and black width are distances, so the shift changes only the coordinates and the
  // stored extremes.
  if (xmin != 0.0f) {
    for (int k = 1; k <= n; ++k) x[k] -= xmin;
    hdr[13] -= xmin;
    hdr[12] = 0.0f;
  }
  hdr[7] = static_cast<float>(n);
}

}  // namespace orl::outline
