/*
 * Reduces each contour of two outlines to a row of measures and pairs the contours by weighted
 * similarity. A contour passes through the one-contour scratch of g_area, is measured there, and
 * leaves only its columns; the relation lists follow once every centroid is known. Both outlines
 * must be measured before afclass, which leaves behind the scores, the map and the two box
 * diagonals that afplaus works on. A total set to 0 in the shared scores marks a pair as ruled
 * out, because the searches accept only totals above 0. Errors come back through error_code, so a
 * caller must test it before using the results.
 */
#include "outline/afident_measures.h"

#include <cmath>
#include <cstring>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "fontfiles/record_file.h"

namespace orl::outline {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;

// Weights of the criteria 2..7 (distance, area share, box shape,
// orientation, elongation, position) for the weight sets 1..4.
constexpr float kWeights[5][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 3.0f, 0.5f, 1.0f, 2.5f, 0.5f, 2.5f},
    {0, 0, 3.0f, 0.0f, 1.0f, 3.0f, 0.0f, 3.0f},
    {0, 0, 0.5f, 1.5f, 1.5f, 1.5f, 2.0f, 3.0f},
    {0, 0, 0.5f, 4.0f, 3.0f, 1.0f, 1.0f, 0.5f},
};
// Plausibility tolerances of sets 1 and 2: distance ratio, direction.
constexpr float kRatioTolerance[3] = {0.5f, 0.5f, 1.0f};
// Indexed by weight set, with entry 0 unused. Set 2 switches both tests off in effect: a ratio
// above 0 and a direction difference of at most 180 degrees always pass 1.0 and 360.
constexpr float kDirectionTolerance[3] = {45.0f, 45.0f, 360.0f};

// The scratch and centred arrays hold one contour at a time and are overwritten by the next, so
// whatever is needed later has to be stored in the measure columns.
AfWorkArea g_area;

// Signed so that upright and flat boxes differ: 100 x 200 gives 0.5 and 200 x 100 gives -0.5. The
// result stays within -1..1, and a box without extent gives 0.
float box_shape(float w, float h) {
  if (h >= w) return h > 0.0f ? 1.0f - w / h : 0.0f;
  return h / w - 1.0f;
}

void clear_measures(AfOutline& o) {
  for (int k = 1; k <= o.count && k <= kAfMaxContours; ++k) o.measures[k] = AfMeasures{};
}

// Column 8 of every contour: its share of the column-1 sum, in percent. A
// character whose contours all have no area or length gets 0.
void area_shares(AfOutline& o) {
  float sum = 0.0f;
  for (int k = 1; k <= o.count; ++k) sum += o.measures[k].col[1];
  // Column-1 values of 30 and 10 give shares of 75 and 25.
  for (int k = 1; k <= o.count; ++k) o.measures[k].col[8] = sum != 0.0f ? o.measures[k].col[1] / sum * 100.0f : 0.0f;
}

// Relation lists of every contour, with tolerances from column 9 / 10 of
// the contour being related (closed) or fixed (open).
void build_relations(AfOutline& o, bool fixed_tolerance) {
  for (int k = 1; k <= o.count; ++k) o.relations[k] = AfRelations{};
  float below = 0.0f, above = 0.0f, left = 0.0f, right = 0.0f;
  for (int k = 1; k <= o.count; ++k) {
    AfMeasures& mk = o.measures[k];
    // A closed contour tolerates a fiftieth of its own box size: with a width of 500, centroids up
    // to 10 units to either side count as the same column. The tolerance belongs to k, so the
    // relation of j to k need not mirror that of k to j.
    float tx = fixed_tolerance ? 9.999f : mk.col[9] / 50.0f;
    float ty = fixed_tolerance ? 9.999f : mk.col[10] / 50.0f;
    int fill[7] = {0, 0, 0, 0, 0, 0, 0};
    // Slots fill from 1 without gaps and 0 means empty, which count_slots relies on. Each j enters
    // one list per direction, so no list can outgrow the contour count.
    auto put = [&](int list, int j) { o.relations[k].list[list][++fill[list]] = static_cast<int16_t>(j); };
    // One direction: beyond the tolerance on the positive side, on the
    // negative side, or level (k itself included).
    auto relate = [&](int j, float d, float tol, int pos, int neg, int level, float& sum_pos, float& sum_neg) {
      if (d >= 0.0f && d > tol) {
        put(pos, j);
        sum_pos += d;
      } else if (d < 0.0f && -d > tol) {
        put(neg, j);
        sum_neg += -d;
      } else {
        put(level, j);
      }
    };
    for (int j = 1; j <= o.count; ++j) {
      relate(j, o.measures[j].col[3] - mk.col[3], ty, 2, 1, 6, above, below);
      relate(j, o.measures[j].col[2] - mk.col[2], tx, 4, 3, 5, right, left);
    }
    // Only contours beyond the tolerance add to these sums; level ones count as distance 0.
    mk.col[11] = below;
    mk.col[12] = above;
    mk.col[13] = left;
    mk.col[14] = right;
  }
}

// Copies contour k's codes, x and y into the one-contour scratch (1..m).
void copy_to_scratch(const int16_t* codes, const AfOutline& o, int k, int32_t m) {
  AfWorkArea& w = g_area;
  const AfContour& c = o.contours[k];
  // Passing the address of the first point renumbers the contour: points 21..30 of the outline
  // become 1..10 of the scratch.
  copy_words(&codes[c.first], &m, &w.scratch_codes[1]);
  copy_reals(&o.x[c.first], &m, &w.scratch_x[1]);
  copy_reals(&o.y[c.first], &m, &w.scratch_y[1]);
}

// Contour k into the scratch; false (error 1021) when it has more points
// than a contour may have.
bool take_contour(const int16_t* codes, const AfOutline& o, int k, int32_t& m, int16_t& error_code,
                  int16_t& error_class) {
  // The last point is inclusive, so points 5..8 give m = 4. The limit checked next must not exceed
  // the scratch size, since copy_to_scratch does no check of its own.
  m = o.contours[k].last - o.contours[k].first + 1;
  if (m > kAfMaxContourPoints) {
    error_code = 1021;
    error_class = 2;
    return false;
  }
  copy_to_scratch(codes, o, k, m);
  return true;
}

// Expects the contour in the scratch already. The limits are handed back because the closed
// measurement also needs them for the box centre.
void box_columns(AfMeasures& mk, int32_t m, float& xmin, float& xmax, float& ymin, float& ymax) {
  AfWorkArea& w = g_area;
  af_min_max(w.scratch_x, m, xmin, xmax);
  af_min_max(w.scratch_y, m, ymin, ymax);
  mk.col[9] = xmax - xmin;
  mk.col[10] = ymax - ymin;
  mk.col[7] = box_shape(mk.col[9], mk.col[10]);
}

int count_slots(const AfRelations& r, int list, int upto) {
  int n = 0;
  for (int s = 1; s <= upto && s <= kAfMaxContours; ++s)
    if (r.list[list][s] != 0) ++n;
  return n;
}

// Columns 6 and 5 of 20 and 80 give 0.25. Slender contours come out near 0 and round ones near 1;
// a zero column 5 gives 0 instead of a division by zero.
float elongation(const AfMeasures& m) { return m.col[5] != 0.0f ? m.col[6] / m.col[5] : 0.0f; }

// Expresses the angle in turns and folds it by half turns into -0.25..0.25, so opposite directions
// count as one axis: 20 and 200 degrees both give 0.056.
float folded_orientation(const AfMeasures& m) {
  float t = m.col[4] / 2.0f / kPi;
  if (t > 0.75f)
    t -= 1.0f;
  else if (t > 0.25f)
    t -= 0.5f;
  return t;
}

// Minimum and maximum start at opposite ends of the 0..15000 range, so points inside it replace
// them. Only points belonging to a contour are counted.
void outline_box(const AfOutline& o, float& xmin, float& xmax, float& ymin, float& ymax) {
  xmin = 15000.0f;
  ymin = 15000.0f;
  xmax = 0.0f;
  ymax = 0.0f;
  for (int k = 1; k <= o.count; ++k)
    for (int32_t p = o.contours[k].first; p <= o.contours[k].last; ++p) {
      xmin = std::fmin(xmin, o.x[p]);
      xmax = std::fmax(xmax, o.x[p]);
      ymin = std::fmin(ymin, o.y[p]);
      ymax = std::fmax(ymax, o.y[p]);
    }
}

// Removes double assignments in p (1..count): of two ZK1 contours with the
// same partner the one with the smaller total loses it; of equal totals the
// later one. Used on the plausibility copy and on the map itself.
void remove_duplicates(int32_t* p, int count, AfScores* scores) {
  for (int a = 1; a <= count - 1; ++a) {
    if (p[a] == 0) continue;
    for (int b = a + 1; b <= count; ++b) {
      if (p[b] != p[a]) continue;
      // If contours 1, 2 and 3 share a partner with totals 70, 80 and 80, contour 1 loses to 2,
      // and then 3 loses the tie against 2.
      if (scores[a].s[p[a]][1] < scores[b].s[p[b]][1]) {
        // The score has to be cleared while p[a] still holds the partner, as it is the index. The
        // cleared score also keeps afplaus from picking the same pair again.
        scores[a].s[p[a]][1] = 0.0f;
        p[a] = 0;
        break;
      }
      scores[b].s[p[b]][1] = 0.0f;
      p[b] = 0;
    }
  }
}

}  // namespace

AfWorkArea& af_work_area() { return g_area; }

int af_min_max(const float* values, const int32_t& n, float& minimum, float& maximum) {
  if (n <= 0) {
    minimum = 0.0f;
    maximum = 0.0f;
    return 0;
  }
  minimum = maximum = values[1];
  for (int32_t i = 2; i <= n; ++i) {
    if (values[i] < minimum) minimum = values[i];
    if (values[i] > maximum) maximum = values[i];
  }
  return 0;
}

int af_distance(const float& x1, const float& y1, const float& x2, const float& y2, float& distance) {
  float dx = x1 - x2, dy = y1 - y2;
  // The added 0.5 keeps the result above 0 even for coinciding points (about 0.71), so any contour
  // of two or more points has a positive length to divide by.
  distance = std::sqrt(dx * dx + dy * dy + 0.5f);
  return 0;
}

int af_direction(const float& x1, const float& y1, const float& x2, const float& y2, int16_t& angle) {
  if (x1 == x2) {
    // Handled apart because the slope would divide by zero. Coinciding points also end here and
    // give 270.
    angle = y2 > y1 ? 90 : 270;
    return 0;
  }
  float deg = std::atan(std::fabs(y2 - y1) / std::fabs(x2 - x1)) * 180.0f / kPi;
  int theta = static_cast<int>(std::floor(deg + 0.5f));  // deg >= 0: halves away from zero
  int a;
  // Moves the angle of 0..90 degrees into the quadrant of the step: from (0, 0) to (-10, 10) theta
  // is 45 and the result 135. A level step to the left gives 180; a rounded 0 in the last case
  // stays 0, so 360 does not occur.
  if (x2 > x1 && y2 > y1)
    a = theta;
  else if (x2 < x1 && y2 > y1)
    a = 180 - theta;
  else if (x2 < x1)
    a = 180 + theta;
  else
    a = theta == 0 ? 0 : 360 - theta;
  angle = static_cast<int16_t>(a);
  return 0;
}

int afncont(const int16_t* codes, const int32_t& point_count, AfContour* table, int32_t& count,
            int16_t& error_code, int16_t& error_class) {
  error_code = 0;
  count = 0;
  for (int k = 0; k <= kAfMaxContours + 1; ++k) table[k] = AfContour{};
  for (int32_t p = 1; p <= point_count; ++p) {
    if (codes[p] != 12) continue;
    ++count;
    // The 65th contour start ends the scan with count cut to 64 and the end of contour 64 still 0,
    // so the table must not be used after this error.
    if (count > kAfMaxContours) {
      error_code = 1010;
      error_class = 2;
      count = kAfMaxContours;
      return 0;
    }
    table[count].first = p;
    // A contour is closed only when the next one opens; the last one gets its end after the loop.
    // Codes 12 13 13 12 14 give contours 1..3 and 4..5.
    if (count > 1) table[count - 1].last = p - 1;
  }
  if (count > 0) table[count].last = point_count;
  return 0;
}

int afkcont(const float* x, const float* y, const int32_t& count, const AfContour* table, char& kind,
            int16_t& error_code) {
  // Each pass overwrites kind, so the last contour settles it; with no contours kind keeps the
  // caller's value. A contour of one point counts as closed.
  for (int k = 1; k <= count; ++k) {
    const AfContour& c = table[k];
    kind = 'c';
    if (x[c.last] != x[c.first] || y[c.last] != y[c.first]) kind = 'o';
  }
  return 0;
}

int af_normalize(const int32_t& kind, const int32_t& point_count, float* x, float* y, const float& x_low,
                 const float& x_high, const float& y_low, const float& y_high) {
  float xmin = 100000.0f, xmax = -100000.0f, ymin = 100000.0f, ymax = -100000.0f;
  for (int32_t i = 1; i <= point_count; ++i) {
    xmin = std::fmin(xmin, x[i]);
    xmax = std::fmax(xmax, x[i]);
    ymin = std::fmin(ymin, y[i]);
    ymax = std::fmax(ymax, y[i]);
  }
  // The axes are scaled independently, so proportions are not kept. For x from 200 to 700 into
  // 0..15000 the scale is 30 and the shift 7500 - 450 * 30 = -6000, which sends 200 to 0 and 700
  // to 15000. An axis without extent lands on the middle of the target range, whatever its scale.
  float sx = xmax - xmin > 0.0f ? (x_high - x_low) / (xmax - xmin) : 100.0f;
  float sy = ymax - ymin > 0.0f ? (y_high - y_low) / (ymax - ymin) : 100.0f;
  float shift_x = (x_low + x_high) / 2.0f - (xmin + xmax) / 2.0f * sx;
  float shift_y = (y_low + y_high) / 2.0f - (ymin + ymax) / 2.0f * sy;
  for (int32_t i = 1; i <= point_count; ++i) {
    x[i] = x[i] * sx + shift_x;
    y[i] = y[i] * sy + shift_y;
  }
  return 0;
}

int af_polygon_moments(const int32_t& m, const float* x, const float* y, float& area, float& cx, float& cy,
                       float& angle, float& moment1, float& moment2, int32_t& status) {
  float a2 = 0.0f, sx = 0.0f, sy = 0.0f, jxx = 0.0f, jyy = 0.0f, jxy = 0.0f;
  for (int32_t i = 1; i <= m; ++i) {
    // The last point is joined to the first. If the contour already repeats its first point at the
    // end, this extra edge adds nothing.
    int32_t k = i < m ? i + 1 : 1;
    // Each edge contributes its cross product, twice the signed area of its triangle with the
    // origin. The square (0,0) (2,0) (2,2) (0,2) gives 0, 4, 4, 0, hence area 4 and centroid (1,
    // 1).
    float ci = x[i] * y[k] - x[k] * y[i];
    a2 += ci;
    sx += ci * (x[i] + x[k]);
    sy += ci * (y[i] + y[k]);
    jxx += ci * ((x[i] + x[k]) * (x[i] + x[k]) - x[i] * x[k]);
    jyy += ci * ((y[i] + y[k]) * (y[i] + y[k]) - y[i] * y[k]);
    jxy += ci * ((x[i] + x[k]) * (y[i] + y[k]) - (x[i] * y[k] + x[k] * y[i]) / 2.0f);
  }
  float a = a2 / 2.0f;
  sx /= 6.0f;
  sy /= 6.0f;
  jxx /= 12.0f;
  jyy /= 12.0f;
  jxy /= 12.0f;
  // The centroid would need a division by this area. The other outputs stay untouched, so the
  // caller must look at status first.
  if (a == 0.0f) {
    status = 1;
    return 0;
  }
  status = 0;
  cx = sx / a;
  cy = sy / a;
  area = a;
  // Shifts the second moments from the origin to the centroid. For the square above, jxx is 5.333
  // and v becomes 5.333 - 4 = 1.333.
  float p = a * cx * cy - jxy;
  float u = jyy - cy * cy * a;
  float v = jxx - cx * cx * a;
  float mean = (u + v) / 2.0f;
  float half = (u - v) / 2.0f;
  float phi = u != v ? std::atan2(2.0f * p, u - v) : kPi / 2.0f;
  // r is half the difference of the principal moments. With phi taken from atan2 it is not
  // negative, so moment1 is then the larger one. For the square, p and half are 0 and both moments
  // are 1.333.
  float r = std::sin(phi) * p + std::cos(phi) * half;
  moment1 = mean + r;
  moment2 = mean - r;
  angle = phi / 2.0f;
  return 0;
}

int af_contour_moments(const int16_t* codes, const float* x, const float* y, const int16_t* directory,
                       const int32_t& m, const float& xmin, const float& xmax, const float& ymin,
                       const float& ymax, int16_t* centred_codes, float* centred_x, float* centred_y,
                       float& area, float& cx, float& cy, float& angle, float& moment1, float& moment2,
                       int32_t& status) {
  // Centring on the box keeps the products of coordinates small, which matters in single
  // precision. The centroid is moved back at the end.
  float ccx = (xmin + xmax) / 2.0f, ccy = (ymin + ymax) / 2.0f;
  for (int32_t i = 1; i <= m; ++i) {
    centred_codes[i] = codes[i];
    centred_x[i] = x[i] - ccx;
    centred_y[i] = y[i] - ccy;
  }
  int c = 1, orientation = 0, nesting = 0, first = 0, last = 0, st = 0;
  get_contour_entry(directory, &c, &orientation, &nesting, &first, &last, &st);
  if (st != 0 || orientation == 0) {
    status = 1;
    return 0;
  }
  // Brings both orientations to the same running direction, which decides the sign of the area.
  // Only the centred copy is reversed; the scratch keeps its order.
  if (orientation == -1) {
    int f = 1, l = m;
    reverse_contour(&f, &l, &centred_codes[1], &centred_x[1], &centred_y[1]);
  }
  af_polygon_moments(m, centred_x, centred_y, area, cx, cy, angle, moment1, moment2, status);
  if (status == 0) {
    cx += ccx;
    cy += ccy;
  }
  return 0;
}

int af_measure_closed(const int16_t* codes, AfOutline& o, int16_t& error_code, int16_t& error_class) {
  AfWorkArea& w = g_area;
  clear_measures(o);
  for (int k = 1; k <= o.count; ++k) {
    int32_t m = 0;
    if (!take_contour(codes, o, k, m, error_code, error_class)) return 0;
    // cap is set anew for each contour because it is passed by address. The directory describes
    // only the contour in the scratch, hence entry 1 is read from it later.
    int cap = kAfDirectoryWords, st = 0;
    pack_contour_directory(&w.scratch_codes[1], &w.scratch_x[1], &w.scratch_y[1], &m, w.directory, &cap, &st);
    if (st != 0) {
      error_code = 1022;
      error_class = 2;
      return 0;
    }
    AfMeasures& mk = o.measures[k];
    float xmin, xmax, ymin, ymax;
    box_columns(mk, m, xmin, xmax, ymin, ymax);
    float area = 0, cx = 0, cy = 0, angle = 0, m1 = 0, m2 = 0;
    int32_t status = 0;
    af_contour_moments(w.scratch_codes, w.scratch_x, w.scratch_y, w.directory, m, xmin, xmax, ymin, ymax,
                       w.centred_codes, w.centred_x, w.centred_y, area, cx, cy, angle, m1, m2, status);
    if (status > 1) {
      error_code = 1024;
      error_class = 2;
      return 0;
    }
    // A contour without area keeps its box columns but gets zero moments and a centroid of (0, 0).
    if (status == 1) area = cx = cy = angle = m1 = m2 = 0.0f;
    mk.col[1] = area;
    mk.col[2] = cx;
    mk.col[3] = cy;
    mk.col[5] = m1;
    mk.col[6] = m2;
    // The angle is half an atan2 result, so the quarter turn brings it from -pi/2..pi/2 into
    // 0..pi.
    float a4 = angle + kPi / 2.0f;
    if (a4 < 0.0f) a4 += kTwoPi;
    if (a4 > kTwoPi) a4 -= kTwoPi;
    mk.col[4] = a4;
  }
  // Shares need the area of every contour and relations need every centroid, so neither can be
  // done inside the loop.
  area_shares(o);
  build_relations(o, false);
  return 0;
}

int af_measure_open(const int16_t* codes, AfOutline& o, const int32_t& point_count, int16_t& error_code,
                    int16_t& error_class) {
  AfWorkArea& w = g_area;
  clear_measures(o);
  for (int k = 1; k <= o.count; ++k) {
    int32_t m = 0;
    if (!take_contour(codes, o, k, m, error_code, error_class)) return 0;
    AfMeasures& mk = o.measures[k];
    float xmin, xmax, ymin, ymax;
    box_columns(mk, m, xmin, xmax, ymin, ymax);
    float* x = w.scratch_x;
    float* y = w.scratch_y;
    float total = 0.0f;
    for (int32_t i = 2; i <= m; ++i) {
      float d;
      af_distance(x[i - 1], y[i - 1], x[i], y[i], d);
      total += d;
    }
    mk.col[1] = total;
    float sx = 0.0f, sy = 0.0f, st = 0.0f;
    for (int32_t i = 2; i <= m; ++i) {
      float d;
      int16_t a;
      af_distance(x[i - 1], y[i - 1], x[i], y[i], d);
      af_direction(x[i - 1], y[i - 1], x[i], y[i], a);
      // Angles above 180 become negative so that directions on either side of 0 average properly:
      // equal steps at 350 and 10 degrees give 0, not 180.
      float ai = a > 180 ? static_cast<float>(a - 360) : static_cast<float>(a);
      // Each segment counts with its midpoint and its length, so densely set points do not pull
      // the centre towards them.
      sx += d * (x[i - 1] + x[i]) / 2.0f;
      sy += d * (y[i - 1] + y[i]) / 2.0f;
      st += ai * d / 180.0f * kPi;
    }
    // A contour of one point has no length: its point is its centre.
    float cx = total > 0.0f ? sx / total : x[1];
    float cy = total > 0.0f ? sy / total : y[1];
    float theta = total > 0.0f ? st / total : 0.0f;
    if (theta < 0.0f) theta += kTwoPi;
    if (theta > kTwoPi) theta -= kTwoPi;
    mk.col[2] = cx;
    mk.col[3] = cy;
    mk.col[4] = theta;
    float c = std::cos(theta), s = std::sin(theta);
    for (int32_t i = 1; i <= m; ++i) {
      float dx = x[i] - cx, dy = y[i] - cy;
      // Rotates by -theta, which lays the mean direction along x: at 90 degrees the offset (0, 5)
      // becomes (5, 0). The extents are then measured along and across that direction.
      w.centred_x[i] = c * dx + s * dy;
      w.centred_y[i] = c * dy - s * dx;
    }
    float x0, x1, y0, y1;
    af_min_max(w.centred_x, m, x0, x1);
    af_min_max(w.centred_y, m, y0, y1);
    // The larger extent goes to column 5, which keeps the elongation ratio at or below 1.
    if (x1 - x0 > y1 - y0) {
      mk.col[5] = x1 - x0;
      mk.col[6] = y1 - y0;
    } else {
      mk.col[5] = y1 - y0;
      mk.col[6] = x1 - x0;
    }
  }
  area_shares(o);
  build_relations(o, true);
  return 0;
}

int afclass(const int32_t& mode, AfOutline& zk1, AfOutline& zk2, AfScores* scores, int32_t* map,
            int16_t& error_code) {
  AfWorkArea& w = g_area;
  float ax0, ax1, ay0, ay1, bx0, bx1, by0, by1;
  outline_box(zk1, ax0, ax1, ay0, ay1);
  outline_box(zk2, bx0, bx1, by0, by1);
  w.diagonal1 = std::hypot(ax1 - ax0, ay1 - ay0);
  w.diagonal2 = std::hypot(bx1 - bx0, by1 - by0);
  // The diagonal of the box around both outlines scales centroid distances: 30 apart on a diagonal
  // of 300 scores 90.
  float diag = std::hypot(std::fmax(ax1, bx1) - std::fmin(ax0, bx0), std::fmax(ay1, by1) - std::fmin(ay0, by0));
  const int set = w.weight_set >= 1 && w.weight_set <= 4 ? w.weight_set : 1;
  for (int a = 1; a <= zk1.count; ++a) {
    const AfMeasures& ma = zk1.measures[a];
    const AfRelations& ra = zk1.relations[a];
    float total_weight = 0.0f;
    for (int c = 2; c <= 7; ++c) w.weights[c] = kWeights[set][c];
    // The rounder a contour, the less its axis means, so orientation loses weight: in set 1 an
    // elongation of 0.8 leaves 2.5 * 0.2 = 0.5. The weights are summed anew for each contour, so
    // totals remain weighted means.
    w.weights[5] = (1.0f - elongation(ma)) * kWeights[set][5];
    for (int c = 2; c <= 7; ++c) total_weight += w.weights[c];
    float sum4 = ma.col[11] + ma.col[12] + ma.col[13] + ma.col[14];
    // Splits the position criterion by how the neighbours lie: sums of 0, 300, 0 and 100 give 0.75
    // vertical and 0.25 horizontal. A lone contour gets 0 for both and so a full position score.
    float fv = sum4 > 0.001f ? (ma.col[11] + ma.col[12]) / sum4 : 0.0f;
    float fh = sum4 > 0.001f ? (ma.col[13] + ma.col[14]) / sum4 : 0.0f;
    int na[7];
    for (int l = 1; l <= 6; ++l) na[l] = count_slots(ra, l, zk1.count);
    float best = 0.0f;
    map[a] = 0;
    for (int b = 1; b <= zk2.count; ++b) {
      const AfMeasures& mb = zk2.measures[b];
      float* s = scores[a].s[b];
      float dist = std::hypot(ma.col[2] - mb.col[2], ma.col[3] - mb.col[3]);
      s[2] = diag > 0.0f ? 100.0f - 100.0f * dist / diag : 100.0f;
      s[3] = 100.0f - std::fabs(ma.col[8] - mb.col[8]);
      // Box shapes can differ by up to 2, hence the factor 50 where the neighbouring criteria use
      // 100.
      s[4] = 100.0f - 50.0f * std::fabs(ma.col[7] - mb.col[7]);
      s[5] = 100.0f - 100.0f * std::fabs(folded_orientation(ma) - folded_orientation(mb));
      s[6] = 100.0f - 100.0f * std::fabs(elongation(ma) - elongation(mb));
      int nb[7];
      for (int l = 1; l <= 6; ++l) nb[l] = count_slots(zk2.relations[b], l, zk2.count);
      float dv = static_cast<float>(std::abs(na[2] - nb[2]) + std::abs(na[6] - nb[6]) + std::abs(na[1] - nb[1]));
      float dh = static_cast<float>(std::abs(na[5] - nb[5]) + std::abs(na[4] - nb[4]) + std::abs(na[3] - nb[3]));
      // Compares how many contours lie on each side, not which ones. With four ZK2 contours, dv =
      // 2 and fv = 1, the score is 100 - 200 / 3 / 4 = 83.3.
      s[7] = 100.0f - 100.0f * (dv * fv + dh * fh) / 3.0f / static_cast<float>(zk2.count);
      // In mode 0 a poor position overrules everything else: with all criteria at 0 the total is 0
      // and the pair cannot be chosen.
      if (mode == 0 && s[7] < 50.0f)
        for (int c = 2; c <= 7; ++c) s[c] = 0.0f;
      float t = 0.0f;
      for (int c = 2; c <= 7; ++c) t += s[c] * w.weights[c];
      s[1] = total_weight > 0.0f ? t / total_weight : 0.0f;
      // Strictly greater, so the lower ZK2 number wins a tie; without any positive total map[a]
      // stays 0.
      if (s[1] > best && s[1] > 0.0f) {
        best = s[1];
        map[a] = b;
      }
    }
    // Drops partners too far behind the best, so afplaus cannot fall back on them: with a best of
    // 90, a total of 57 stays and 56 is cleared.
    if (map[a] != 0)
      for (int b = 1; b <= zk2.count; ++b)
        if (best - scores[a].s[b][1] > 33.0f) scores[a].s[b][1] = 0.0f;
  }
  return 0;
}

int afplaus(const int32_t& mode, AfOutline& zk1, AfOutline& zk2, AfScores* scores, int32_t* map,
            int16_t& error_code, int16_t& error_class) {
  AfWorkArea& w = g_area;
  const int count = zk1.count;
  if (count >= kAfMaxContours) {
    error_code = 1040;
    error_class = 2;
    return 0;
  }
  int32_t* p = w.map_copy;
  for (int a = 1; a <= count; ++a) p[a] = map[a];
  // Row count + 1 repeats contour 1, which closes the contours into a ring: the last one is
  // compared with the first without a special case.
  zk1.measures[count + 1] = zk1.measures[1];
  p[count + 1] = p[1];
  map[count + 1] = map[1];
  if (mode == 0) {
    const int set = w.weight_set == 2 ? 2 : 1;
    for (int pass = 0; pass < 3; ++pass) {
      remove_duplicates(p, count, scores);
      // Contour 1 may just have lost its partner, so the ring copy has to be renewed.
      p[count + 1] = p[1];
      bool all = true;
      for (int a = 1; a <= count; ++a) {
        const AfMeasures& m1 = zk1.measures[a];
        const AfMeasures& m2 = zk1.measures[a + 1];
        float d1;
        af_distance(m1.col[2], m1.col[3], m2.col[2], m2.col[3], d1);
        // Distances become percentages of the outline's own diagonal, so outlines of different
        // size can be compared.
        d1 = d1 * 100.0f / w.diagonal1;
        int16_t mark = 0;
        if (p[a] != 0 && p[a + 1] != 0) {
          const AfMeasures& n1 = zk2.measures[p[a]];
          const AfMeasures& n2 = zk2.measures[p[a + 1]];
          float d2;
          af_distance(n1.col[2], n1.col[3], n2.col[2], n2.col[3], d2);
          d2 = d2 * 100.0f / w.diagonal2;
          if (d1 >= 0.001f && d2 >= 0.001f) {
            int16_t a1, a2;
            af_direction(m1.col[2], m1.col[3], m2.col[2], m2.col[3], a1);
            af_direction(n1.col[2], n1.col[3], n2.col[2], n2.col[3], a2);
            float r = std::fmin(d1, d2) / std::fmax(d1, d2);
            // r is smaller over larger and thus at most 1. In set 1, distances of 20 and 45
            // percent give 0.44 and fail, while 30 and 45 give 0.67 and pass.
            if (r <= 1.0f - kRatioTolerance[set] || r >= 1.0f + kRatioTolerance[set]) {
              mark = 0;
            } else {
              int delta = std::abs(a1 - a2);
              // Takes the shorter way round: 350 and 10 degrees differ by 20, not 340.
              if (delta > 180) delta = 360 - delta;
              mark = delta < kDirectionTolerance[set] ? 1 : 0;
            }
          } else if (d1 < 0.001f && d2 < 0.001f) {
            mark = 1;
          }
        }
        w.marks[a] = mark;
        if (mark == 0) all = false;
      }
      if (all) break;
      bool stop = false;
      for (int a = 1; a <= count && !stop; ++a) {
        int prev = a == 1 ? count : a - 1;
        // marks[a] judges the pair a and a + 1, so one good pair on either side is enough to keep
        // a partner. With marks 1, 0, 0, 1 only contour 3 is reassigned.
        if (w.marks[prev] != 0 || w.marks[a] != 0) continue;
        // The rejected partner must be ruled out before the search, or the same one would win
        // again.
        if (map[a] != 0) scores[a].s[map[a]][1] = 0.0f;
        float best = 0.0f;
        int pick = 0;
        for (int b = 1; b <= zk2.count; ++b)
          if (scores[a].s[b][1] > best) {
            best = scores[a].s[b][1];
            pick = b;
          }
        map[a] = pick;
        p[a] = pick;
        // A contour with no candidates left ends the whole plausibility run, not just this pass.
        if (pick == 0) stop = true;
      }
      if (stop) break;
    }
  }
  // Runs in every mode. Contours that lost a partner only in the copy may still carry it in map,
  // but with a total of 0, so a rival with a positive total keeps it.
  remove_duplicates(map, count, scores);
  return 0;
}

}  // namespace orl::outline
