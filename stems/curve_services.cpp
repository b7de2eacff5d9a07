/*
 * Single-precision geometry for spans drawn as biarcs, two circular arcs that meet where the
 * tangent is parallel to the chord. Some functions build, measure or sample such a span from its
 * end tangents, with the chord as the fallback when no usable arcs exist. line_contour_crossings
 * ties the rest together: it builds the arcs of curved spans, cuts their circles or the chords
 * with a line, and keeps the cuts that point_on_segment accepts. Contour arrays are read with
 * one-based indices. Tolerances live in the shared convtol object.
 */
#include "stems/curve_services.h"

#include <cmath>
#include <cstdlib>

#include "outline/conv_geometry.h"
#include "outline/conv_tolerances.h"
#include "outline/one_based.h"

namespace orl::stems {

namespace geom = orl::outline::geom;
using orl::OneBased;

namespace {

struct Vec {
  float x, y;
};

// The end tangent of segment k: the tangent at k+1, or the incoming tangent
// kept for a corner at k+1.
Vec end_tangent(int k, OneBased<const std::int16_t> codes, OneBased<const float> tx,
                OneBased<const float> ty, OneBased<const float> ct) {
  // For k = 5, a corner at point 6 has its incoming tangent in ct[4] and ct[5]. The slots start at
  // k - 1, so k must be at least 2 in this case.
  if (codes[k + 1] == 13) return {ct[k - 1], ct[k]};
  return {tx[k + 1], ty[k + 1]};
}

}  // namespace

// Works from the angles a and b between the chord and the end tangents. Both arcs must reach the
// same height over the chord, and their shares a1 and a2 of the chord must add up to len. With
// both angles 45 degrees and len 100, a1 and a2 are 50 and both radii are 70.7. When flag is 1 the
// other outputs are left unwritten.
void tangent_control_points(float p1x, float p1y, float t1x, float t1y, float p2x, float p2y,
                            float t2x, float t2y, float& jx, float& jy, float& r1,
                            float& c1x, float& c1y, float& r2, float& c2x, float& c2y,
                            int& flag) {
  flag = 0;
  float len, ux, uy;
  geom::unit_direction(p1x, p1y, p2x, p2y, len, ux, uy);
  float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
  int s;
  geom::test_between_directions(ux, uy, t1x, t1y, t2x, t2y, sin_a, sin_b, cos_a, cos_b, s);
  if (s == 0) {
    flag = 1;
    return;
  }
  float d = sin_a * (1.0f - cos_b) + sin_b * (1.0f - cos_a);
  if (d == 0.0f) {
    flag = 1;
    return;
  }
  float a2 = (1.0f - cos_a) * sin_b * len / d;
  // A nonzero a2 also shows that sin_b is not zero, so the division for r2 below is defined.
  if (a2 == 0.0f) {
    flag = 1;
    return;
  }
  float a1 = len - a2;
  if (a1 == 0.0f) {
    flag = 1;
    return;
  }
  // The radii carry the sign of the turn. With y up, a positive radius puts the centre to the left
  // of the tangent: p1 = (0, 0), tangent (1, 0) and r1 = 10 give the centre (0, 10).
  r1 = static_cast<float>(s) * a1 / sin_a;
  r2 = static_cast<float>(s) * a2 / sin_b;
  c1x = p1x - r1 * t1y;
  c1y = p1y + r1 * t1x;
  c2x = p2x - r2 * t2y;
  c2y = p2y + r2 * t2x;
  // The junction is the point of the first circle where the tangent has the chord direction u.
  jx = c1x + r1 * uy;
  jy = c1y - r1 * ux;
}

// Measures span k without building its centres. With len 100 and 45 degrees at both ends, the
// radii are 70.7 and arc_length is about 111. A sense of 0 together with a smallest_radius of 0
// tells the caller that the chord was used.
void segment_arc_geometry(int k, const std::int16_t* codes_in, const float* x_in,
                          const float* y_in, const float* tx_in, const float* ty_in,
                          const float* ct_in, const float* cx_in, const float* cy_in,
                          const float* cl_in, float& start_angle, float& turning,
                          float& arc_length, float& smallest_radius, int& sense) {
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> tx(tx_in), ty(ty_in), ct(ct_in), cx(cx_in), cy(cy_in), cl(cl_in);
  Vec t1{tx[k], ty[k]};
  Vec t2 = end_tangent(k, codes, tx, ty, ct);
  Vec u{cx[k], cy[k]};
  float len = cl[k];
  sense = 0;
  arc_length = len;
  float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
  int s;
  geom::test_between_directions(u.x, u.y, t1.x, t1.y, t2.x, t2.y, sin_a, sin_b, cos_a, cos_b,
                                s);
  sense = s;
  if (s != 0) {
    // t is the ratio rr1 / rr2 that gives both arcs the same height over the chord.
    float t = (1.0f - cos_b) / (1.0f - cos_a);
    float rr2 = len / (t * sin_a + sin_b);
    float rr1 = t * rr2;
    // Comparisons with NaN are false, so a NaN that arises from cos_a = 1 leads to the chord
    // values below, as do radii under one unit.
    if (rr2 >= 1.0f && rr1 >= 1.0f) {
      start_angle = geom::normalize_angle(std::atan2(t1.y, t1.x));
      turning = geom::angle_diff(geom::normalize_angle(std::atan2(t2.y, t2.x)), start_angle);
      float alpha = geom::normalize_angle(std::atan2(sin_a, cos_a));
      float beta = geom::normalize_angle(std::atan2(sin_b, cos_b));
      arc_length = alpha * rr1 + beta * rr2;
      smallest_radius = std::fabs(rr1) <= std::fabs(rr2) ? rr1 : rr2;
      return;
    }
  }
  // sense already holds s when the radii were too small, so it has to be cleared again.
  sense = 0;
  turning = 0.0f;
  start_angle = geom::normalize_angle(std::atan2(u.y, u.x));
  arc_length = len;
  smallest_radius = 0.0f;
}

// Finds the point at fraction f of the span and the direction there. On a biarc f measures arc
// length, so equal steps of f are equal steps along the path. An f above 1 is not cut back and
// runs on past the end point. Mind the order of the last two outputs: tangent_y comes before
// tangent_x.
void biarc_point(int k, int first, int last, float f, const std::int16_t* codes_in,
                 const float* x_in, const float* y_in, const float* tx_in, const float* ty_in,
                 const float* ct_in, const float* cx_in, const float* cy_in,
                 const float* cl_in, float& px, float& py, float& tangent_y,
                 float& tangent_x) {
  OneBased<const std::int16_t> codes(codes_in);
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), ct(ct_in), cx(cx_in),
      cy(cy_in), cl(cl_in);
  if (f < 0.0f) f = 0.0f;
  Vec p1{x[k], y[k]};
  Vec p2{x[k + 1], y[k + 1]};
  Vec t1{tx[k], ty[k]};
  Vec t2 = end_tangent(k, codes, tx, ty, ct);
  Vec u{cx[k], cy[k]};
  float len = cl[k];

  bool curve;
  // A k below first counts as curved whatever its codes are. For the first point the closing
  // point's code is read instead of its own.
  if (k < first) {
    curve = true;
  } else {
    int code_k = (k == first) ? codes[last] : codes[k];
    curve = code_k == 14 || codes[k + 1] == 14;
  }
  if (curve) {
    float sin_a, sin_b, cos_a = 0.0f, cos_b = 0.0f;
    int s;
    geom::test_between_directions(u.x, u.y, t1.x, t1.y, t2.x, t2.y, sin_a, sin_b, cos_a,
                                  cos_b, s);
    if (s != 0) {
      float t = (1.0f - cos_b) / (1.0f - cos_a);
      float rr2 = len / (t * sin_a + sin_b);
      float rr1 = t * rr2;
      if (rr2 >= 1.0f && rr1 >= 1.0f) {
        float theta1 = std::atan2(t1.y, t1.x);
        float theta_c = std::atan2(u.y, u.x);
        float alpha = std::atan2(sin_a, cos_a);
        float beta = std::atan2(sin_b, cos_b);
        float len1 = rr1 * alpha;
        float len2 = beta * rr2;
        float total = len1 + len2;
        // The lengths above need positive radii and the centres below need signed ones, so the
        // sign is applied between the two.
        if (s < 0) {
          rr1 = -rr1;
          rr2 = -rr2;
        }
        float c1x = p1.x - rr1 * t1.y, c1y = p1.y + rr1 * t1.x;
        float c2x = p2.x - rr2 * t2.y, c2y = p2.y + rr2 * t2.x;
        float sf = static_cast<float>(s);
        float theta;
        // With len1 = 60 and len2 = 40, f = 0.5 lands at 50/60 of alpha on the first arc, and f =
        // 0.8 leaves 20 of 40, half of beta, on the second. The second arc starts from the chord
        // angle theta_c because the junction tangent is parallel to the chord.
        if (f * total <= len1) {
          float phi = (f * total / len1) * alpha;
          theta = geom::normalize_angle(sf * phi + theta1);
          px = c1x + rr1 * std::sin(theta);
          py = c1y - rr1 * std::cos(theta);
        } else {
          float phi = ((f * total - len1) / len2) * beta;
          theta = geom::normalize_angle(sf * phi + theta_c);
          px = c2x + rr2 * std::sin(theta);
          py = c2y - rr2 * std::cos(theta);
        }
        tangent_y = std::sin(theta);
        tangent_x = std::cos(theta);
        return;
      }
    }
  }
  px = p1.x + f * (p2.x - p1.x);
  py = p1.y + f * (p2.y - p1.y);
  tangent_y = u.y;
  tangent_x = u.x;
}

// Lists the crossings in span order. The line through a and b is taken as unbounded: nothing tests
// whether a crossing lies between a and b. Status 1 means fewer than two points. Status 2 means
// more crossings than capacity; the first ones are kept, but double hits are not merged.
void line_contour_crossings(std::int16_t* codes_in, const float* x_in, const float* y_in,
                            const float* tx_in, const float* ty_in, const float* ct_in,
                            int first, int last, float ax, float ay, float bx, float by,
                            int capacity, int* seg_in, float* sx_in, float* sy_in, int& count,
                            int& status) {
  // These two settings are shared and stay changed after the return, so later users of convtol see
  // them.
  orl::outline::convtol(9) = 0.1f;
  orl::outline::convtol(10) = 1e-5f;
  count = 0;
  status = 0;
  if (last - first < 1) {
    status = 1;
    return;
  }
  OneBased<std::int16_t> codes(codes_in);
  OneBased<const float> x(x_in), y(y_in), tx(tx_in), ty(ty_in), ct(ct_in);
  OneBased<int> seg(seg_in);
  OneBased<float> sx(sx_in), sy(sy_in);
  OneBased<const std::int16_t> ccodes(codes_in);

  const std::int16_t saved = codes[first];
  // The tests for code 14 below need the closing point's code when the first point holds 12. An
  // exit after this line has to put saved back, as both present ones do.
  if (saved == 12) codes[first] = codes[last];

  auto accept = [&](int j, float px, float py) {
    if (count >= capacity) {
      status = 2;
      return false;
    }
    ++count;
    seg[count] = j;
    sx[count] = px;
    sy[count] = py;
    return true;
  };

  for (int j = first; j <= last - 1; ++j) {
    Vec p1{x[j], y[j]};
    Vec p2{x[j + 1], y[j + 1]};
    bool straight = true;
    if (codes[j] == 14 || codes[j + 1] == 14) {
      Vec t1{tx[j], ty[j]};
      Vec t2 = end_tangent(j, ccodes, tx, ty, ct);
      float jx, jy, r1, c1x, c1y, r2, c2x, c2y;
      int flag;
      tangent_control_points(p1.x, p1.y, t1.x, t1.y, p2.x, p2.y, t2.x, t2.y, jx, jy, r1, c1x,
                             c1y, r2, c2x, c2y, flag);
      // A curved span for which no arcs can be built stays straight and is cut along its chord.
      if (flag == 0) {
        straight = false;
        float s1x, s1y, s2x, s2y;
        int code;
        circle_line_intersections(c1x, c1y, r1, ax, ay, bx, by, s1x, s1y, s2x, s2y, code);
        // Code 2, a line that just touches the circle, is not counted as a crossing.
        if (code == 1) {
          if (point_on_segment(p1.x, p1.y, jx, jy, s1x, s1y) == 0 && !accept(j, s1x, s1y))
            break;
          if (point_on_segment(p1.x, p1.y, jx, jy, s2x, s2y) == 0 && !accept(j, s2x, s2y))
            break;
        }
        circle_line_intersections(c2x, c2y, r2, ax, ay, bx, by, s1x, s1y, s2x, s2y, code);
        if (code == 1) {
          if (point_on_segment(jx, jy, p2.x, p2.y, s1x, s1y) == 0 && !accept(j, s1x, s1y))
            break;
          if (point_on_segment(jx, jy, p2.x, p2.y, s2x, s2y) == 0 && !accept(j, s2x, s2y))
            break;
        }
      }
    }
    if (straight) {
      float qx, qy;
      int st;
      intersect_lines(p1.x, p1.y, p2.x, p2.y, ax, ay, bx, by, qx, qy, st);
      if (st == 0 && point_on_segment(p1.x, p1.y, p2.x, p2.y, qx, qy) == 0 &&
          !accept(j, qx, qy))
        break;
    }
  }
  if (status == 2) {
    codes[first] = saved;
    return;
  }

  if (count > 1) {
    int i = 2;
    while (i <= count) {
      float d;
      geom::point_distance(sx[i - 1], sy[i - 1], sx[i], sy[i], d);
      // A line through a shared point is found on both spans. Cuts on spans 3 and 4 less than one
      // unit apart become one entry on span 4. i stays where it is, so the merged entry is
      // compared with the next one too.
      if (std::abs(seg[i] - seg[i - 1]) == 1 && d < 1.0f) {
        for (int k = i; k < count; ++k) {
          seg[k] = seg[k + 1];
          sx[k] = sx[k + 1];
          sy[k] = sy[k + 1];
        }
        seg[i - 1] += 1;
        --count;
      } else {
        ++i;
      }
    }
    // The same double hit can occur where the contour closes, between the first and the last span;
    // here the last entry is dropped.
    if (count > 1 && seg[1] == first && seg[count] == last - 1) {
      float d;
      geom::point_distance(sx[1], sy[1], sx[count], sy[count], d);
      if (d < 1.0f) --count;
    }
  }
  codes[first] = saved;
}

// Returns 0 when s falls between a and b and 1 when it does not. The distance of s from the line
// is not tested, so s must already lie on the line or circle in question.
int point_on_segment(float ax, float ay, float bx, float by, float sx, float sy) {
  int result = 1;
  auto itrunc = [](float v) { return std::trunc(v); };
  // A point in the same whole unit as an end counts as a hit: 10.9 matches 10.2 but not 11.0.
  if ((itrunc(sx) == itrunc(ax) && itrunc(sy) == itrunc(ay)) ||
      (itrunc(sx) == itrunc(bx) && itrunc(sy) == itrunc(by)))
    return 0;
  float lab, uabx, uaby, las, uasx, uasy, lsb, usbx, usby;
  geom::unit_direction(ax, ay, bx, by, lab, uabx, uaby);
  geom::unit_direction(ax, ay, sx, sy, las, uasx, uasy);
  geom::unit_direction(sx, sy, bx, by, lsb, usbx, usby);
  if (uabx * uasx + uaby * uasy > 0.0f && uabx * usbx + uaby * usby > 0.0f) result = 0;
  // On a circle this rejects the far side. With a chord of 10 on a radius of 10, the far point
  // above the chord's middle projects between the ends, but it is about 19.3 away from both.
  if (las > lab || lsb > lab) result = 1;
  return result;
}

void intersect_lines(float a1x, float a1y, float a2x, float a2y, float b1x, float b1y,
                     float b2x, float b2y, float& sx, float& sy, int& status) {
  const float slope_tol = orl::outline::convtol.slope_tolerance();
  const float dist_tol = orl::outline::convtol.distance_tolerance();
  float dax = a2x - a1x, day = a2y - a1y;
  float dbx = b2x - b1x, dby = b2y - b1y;
  status = 0;
  if (dax == 0.0f && day == 0.0f) {
    status = -1;
    return;
  }
  if (dbx == 0.0f && dby == 0.0f) {
    status = -2;
    return;
  }
  // Flat lines are written as y over x and steep ones as x over y, so slopes stay within 1 in size
  // and a vertical line causes no division by zero.
  bool a_flat = std::fabs(day) <= std::fabs(dax);
  bool b_flat = std::fabs(dby) <= std::fabs(dbx);
  if (a_flat && b_flat) {
    float ma = day / dax, mb = dby / dbx;
    float ca = a1y - a1x * ma, cb = b1y - b1x * mb;
    // Status 1 means parallel lines and 2 or 3 the same line twice. sx and sy are written only
    // with status 0.
    if (std::fabs(ma - mb) < slope_tol) {
      status = std::fabs(ca - cb) <= dist_tol ? 3 : 1;
      return;
    }
    sx = (cb - ca) / (ma - mb);
    sy = sx * ma + ca;
  } else if (!a_flat && !b_flat) {
    float ma = dax / day, mb = dbx / dby;
    float ca = a1x - a1y * ma, cb = b1x - b1y * mb;
    if (std::fabs(ma - mb) < slope_tol) {
      status = std::fabs(ca - cb) <= dist_tol ? 2 : 1;
      return;
    }
    sy = (cb - ca) / (ma - mb);
    sx = sy * ma + ca;
  } else if (a_flat) {
    // No parallel test is needed when one line is flat and the other steep: ma is at most 1 in
    // size and mb below 1, so the divisor cannot be zero.
    float ma = day / dax;
    float mb = dbx / dby;
    float cb = b1x - b1y * mb;
    sy = (a1x * ma - a1y - ma * cb) / (mb * ma - 1.0f);
    sx = sy * mb + cb;
  } else {
    float ma = dax / day;
    float mb = dby / dbx;
    float ca = a1x - a1y * ma;
    sy = (b1x * mb - mb * ca - b1y) / (mb * ma - 1.0f);
    sx = sy * ma + ca;
  }
}

void circle_line_intersections(float cx, float cy, float r, float ax, float ay, float bx,
                               float by, float& s1x, float& s1y, float& s2x, float& s2y,
                               int& code) {
  float rho = std::fabs(r);
  if (rho < 1.0f) {
    code = -1;
    return;
  }
  float dx = bx - ax, dy = by - ay;
  if (std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f) {
    code = -1;
    return;
  }
  float ex = ax - cx, ey = ay - cy;
  bool flat = std::fabs(dy) <= std::fabs(dx);
  float m, c, k, fx, fy;
  // The line is taken relative to the centre, and (fx, fy) is the foot of the perpendicular from
  // the centre to it.
  if (flat) {
    m = dy / dx;
    c = ey - m * ex;
    k = m * m + 1.0f;
    fx = -(c / k) * m;
    fy = c / k;
  } else {
    m = dx / dy;
    c = ex - m * ey;
    k = m * m + 1.0f;
    fx = c / k;
    fy = -(c / k) * m;
  }
  float q = fx * fx + fy * fy;
  // Squared distances within 2 * rho of rho * rho count as a touch. For rho = 100 that is q above
  // 9800 and up to 10200, a distance of roughly 99 to 101.
  float lo = rho * rho - 2.0f * rho;
  float hi = rho * rho + 2.0f * rho;
  if (q > hi) {
    code = 0;
    return;
  }
  if (q > lo) {
    code = 2;
    s1x = s2x = cx + fx;
    s1y = s2y = cy + fy;
    return;
  }
  code = 1;
  float w = std::sqrt(std::fmax(0.0f, k * rho * rho - c * c)) / k;
  float p = c * m / k;
  if (flat) {
    // The second coordinate comes from the line's own equation, so both points stay on the line.
    s1x = cx - p + w;
    s2x = cx - p - w;
    s1y = s1x * m + (ay - ax * m);
    s2y = s2x * m + (ay - ax * m);
  } else {
    s1y = cy - p + w;
    s2y = cy - p - w;
    s1x = s1y * m + (ax - ay * m);
    s2x = s2y * m + (ax - ay * m);
  }
}

}  // namespace orl::stems
