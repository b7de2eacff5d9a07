// The back conversion of a visible outline into Bezier contours: source
// curves are reused whole where the outline runs from anchor to anchor
// along them, split exactly where a cut ends them, and the rest is fitted.
#include <cmath>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outlinedlls/common/segment_distance.h"
#include "outlinedlls/sarvil/engine.h"

namespace orl::sarvil {

namespace {

// Largest difference allowed on each axis, exclusive, so (10, 10) and (10.9, 10.9) coincide but
// (10, 10) and (11, 10) do not.
constexpr float kCoincide = 1.0f;
// A cut may lie this far, exclusive, from a source curve and still be taken as a point on it.
constexpr float kReuseDistance = 5.0f;
constexpr float kTurnLimit = 2.9670572f;  // 170 degrees

inline bool is_anchor(std::int16_t c) { return c == 12 || c == 13 || c == 15; }

bool coincide(float ax, float ay, float bx, float by) {
  return std::fabs(ax - bx) < kCoincide && std::fabs(ay - by) < kCoincide;
}

// First and last point of the source contour holding point q, and its number.
bool source_contour_of(const Source& s, int q, int& first, int& last, int& number) {
  int contours = 0, lp = 0;
  count_contours(s.dir, contours, lp);
  for (int c = 1; c <= contours; ++c) {
    int o, nest, f, l, st;
    get_contour_entry(s.dir, &c, &o, &nest, &f, &l, &st);
    if (st != 0) return false;
    if (q >= f && q <= l) {
      first = f;
      last = l;
      number = c;
      return true;
    }
  }
  return false;
}

// Raises count before writing, since E counts from 1 and count is the index of the last point; a
// full target is left untouched.
bool append(Target& t, std::int16_t code, float x, float y) {
  if (t.count >= t.capacity) return false;
  ++t.count;
  E(t.codes, t.count) = code;
  E(t.x, t.count) = x;
  E(t.y, t.count) = y;
  return true;
}

// Source anchor q corresponds to the stretch's start and end is the outline index where it
// finishes; forward tells which way the source indices run. The aligned flag matters to the caller
// when nothing matched.
struct Match {
  bool matched = false, aligned = false, forward = true;
  int q = 0, end = 0;
};

// Takes the lowest-numbered source anchor at outline point j, then checks whether the outline
// reaches the far anchor of the curve leaving it or, failing that, of the curve arriving at it.
Match match_source_segment(int j, int run_end, const float* ox, const float* oy, const Source& s, const Work& w) {
  Match m;
  int q = 0;
  for (int i = 1; i <= s.count && q == 0; ++i)
    if (is_anchor(E(s.codes, i)) && coincide(E(s.x, i), E(s.y, i), E(ox, j), E(oy, j))) q = i;
  if (q == 0) return m;
  int first = 0, last = 0, number = 0;
  if (!source_contour_of(s, q, first, last, number)) return m;
  {
    // A contour's last point repeats its first, so the neighbour before the first point is last -
    // 1.
    const int before = q == first ? last - 1 : q - 1;
    const int after = q + 1;
    // Two control points sharing x or y across the anchor mean a vertical or horizontal tangent
    // there, a good place to divide a fit.
    if (before >= first && after <= last && E(s.codes, before) == 14 && E(s.codes, after) == 14 &&
        (std::fabs(E(s.x, before) - E(s.x, after)) < kCoincide || std::fabs(E(s.y, before) - E(s.y, after)) < kCoincide))
      m.aligned = true;
  }
  const float a_j = std::atan2(E(w.ty, j), E(w.tx, j));
  // Gives the outline index where target is reached, or 0. Coincidence is tested before the turn,
  // so a target point that itself exceeds the limit still counts.
  auto look = [&](int target) {
    for (int k = j + 1; k <= run_end; ++k) {
      if (coincide(E(ox, k), E(oy, k), E(s.x, target), E(s.y, target))) return k;
      float a_k = std::atan2(E(w.ty, k), E(w.tx, k));
      if (std::fabs(angle_diff(&a_k, &a_j)) > kTurnLimit) break;
    }
    return 0;
  };
  if (q < s.count && q + 3 <= last && E(s.codes, q + 1) == 14) {
    if (int k = look(q + 3)) {
      m = {true, false, true, q, k};
      return m;
    }
  }
  // The curve arriving at the first point is stored at the contour's end, so the backward search
  // starts from last.
  int qb = q == first ? last : q;
  if (qb > 1 && qb - 3 >= first && E(s.codes, qb - 1) == 14) {
    if (int k = look(qb - 3)) {
      m = {true, false, false, qb, k};
      return m;
    }
  }
  return m;
}

// The source part from the anchor at one end of the stretch to the cut at
// the other; false when none lies near enough.
bool reuse_partial_segment(int a, int b, const float* ox, const float* oy, const Source& s, Target& t, int& status) {
  auto cubic = [&](int i, float* cx, float* cy) {
    for (int k = 0; k < 4; ++k) {
      cx[k] = E(s.x, i + k);
      cy[k] = E(s.y, i + k);
    }
  };
  // Returns true even when the target is full, so that flush stops with status 17 instead of going
  // on to fit.
  auto emit = [&](float x1, float y1, float x2, float y2, float x3, float y3) {
    if (t.count + 3 > t.capacity) {
      status = 17;
      return true;
    }
    append(t, 14, x1, y1);
    append(t, 14, x2, y2);
    append(t, 13, x3, y3);
    return true;
  };
  // The first pass takes the stretch's start as the source anchor and its end as the cut, the
  // second the reverse; both emit points from a to b.
  for (int pass = 0; pass < 2; ++pass) {
    const int here = pass == 0 ? a : b, there = pass == 0 ? b : a;
    for (int q = 1; q <= s.count; ++q) {
      // A rejected anchor does not end the search: the closing point at the same place is tried
      // later, and it gives access to the curve ending there.
      if (!is_anchor(E(s.codes, q)) || !coincide(E(s.x, q), E(s.y, q), E(ox, here), E(oy, here))) continue;
      int first, last, number;
      if (!source_contour_of(s, q, first, last, number)) continue;
      float tt = 0, dist = 0;
      int seg = 0, st = 0;
      nearest_on_contour(number, s, E(ox, there), E(oy, there), tt, seg, dist, st);
      if (st != 0 || !(dist < kReuseDistance)) continue;
      float cx[4], cy[4], rx[5], ry[5];
      // The anchor is the curve's t = 0, so the half before the cut is kept, reversed when the
      // stretch runs from the cut to the anchor.
      if (seg == q && q + 3 <= last && E(s.codes, q + 1) == 14) {
        cubic(q, cx, cy);
        bezier_split(cx, cy, tt, rx, ry);
        if (pass == 0) return emit(rx[0], ry[0], rx[1], ry[1], rx[2], ry[2]);
        return emit(rx[1], ry[1], rx[0], ry[0], E(s.x, q), E(s.y, q));
      }
      // Here the anchor is the curve's t = 1, so the half after the cut is kept; a stretch
      // starting at the anchor reads it backwards.
      if (seg == q - 3 && seg >= first && E(s.codes, q - 1) == 14) {
        cubic(seg, cx, cy);
        bezier_split(cx, cy, tt, rx, ry);
        if (pass == 0) return emit(rx[4], ry[4], rx[3], ry[3], rx[2], ry[2]);
        return emit(rx[3], ry[3], rx[4], ry[4], E(ox, b), E(oy, b));
      }
    }
  }
  return false;
}

// Appends the curves for outline points a to b. The target's last point must already be the
// stretch's start, because only what follows it is added.
void flush(int a, int b, const float* ox, const float* oy, const Source& s, Target& t, const Work& w,
           float tolerance, int& status) {
  const int n = b - a + 1;
  if (2 * n - 1 > kFitPoints) {
    status = 17;
    return;
  }
  if (reuse_partial_segment(a, b, ox, oy, s, t, status)) return;
  // One buffer serves every call, so flush must not run on two threads at once.
  static FitInput in;
  fit_input_points(a, b, ox, oy, w, in);
  // The new points follow the stretch's start, the last target point.
  std::int16_t* bc = &E(t.codes, t.count);
  float* bx = &E(t.x, t.count);
  float* by = &E(t.y, t.count);
  const int room = t.capacity - t.count;
  const int got = fit_stretch(in, 1.0f, tolerance, bc, bx, by, room);
  if (got < 0) {
    status = 17;
    return;
  }
  int st = 0;
  const int kept = split_at_inflections(got, bc, bx, by, room, 0.0f, st);
  if (st != 0) {
    status = st;
    return;
  }
  // The count moves only after both steps succeed, and by the number left after the inflection
  // split, not by got.
  t.count += kept;
}

}  // namespace

// De Casteljau's construction, leaving out the two unchanged end points. At t = 0.5, x values 0,
// 0, 8, 8 give 0, 2, 4, 6, 8: two controls, the cut, two controls.
void bezier_split(const float* cx, const float* cy, float t, float* ox, float* oy) {
  auto lerp = [t](float a, float b) { return a + t * (b - a); };
  const float q0x = lerp(cx[0], cx[1]), q1x = lerp(cx[1], cx[2]), q2x = lerp(cx[2], cx[3]);
  const float q0y = lerp(cy[0], cy[1]), q1y = lerp(cy[1], cy[2]), q2y = lerp(cy[2], cy[3]);
  const float r0x = lerp(q0x, q1x), r1x = lerp(q1x, q2x), r0y = lerp(q0y, q1y), r1y = lerp(q1y, q2y);
  ox[0] = q0x, ox[1] = r0x, ox[2] = lerp(r0x, r1x), ox[3] = r1x, ox[4] = q2x;
  oy[0] = q0y, oy[1] = r0y, oy[2] = lerp(r0y, r1y), oy[3] = r1y, oy[4] = q2y;
}

// Splits the vector from the curve point at t to q along the unit tangent. Tangential is positive
// when q lies ahead; for a curve heading along +x, a q 3 units up in y gives normal -3.
void curve_offset(const float* cx, const float* cy, float t, float qx, float qy, float& normal, float& tangential) {
  const float s = 1.0f - t;
  const float bx = s * s * s * cx[0] + 3 * t * s * s * cx[1] + 3 * t * t * s * cx[2] + t * t * t * cx[3];
  const float by = s * s * s * cy[0] + 3 * t * s * s * cy[1] + 3 * t * t * s * cy[2] + t * t * t * cy[3];
  float dx = 3 * (s * s * (cx[1] - cx[0]) + 2 * s * t * (cx[2] - cx[1]) + t * t * (cx[3] - cx[2]));
  float dy = 3 * (s * s * (cy[1] - cy[0]) + 2 * s * t * (cy[2] - cy[1]) + t * t * (cy[3] - cy[2]));
  const float l = std::sqrt(dx * dx + dy * dy);
  if (l > 0.0f) {
    dx /= l;
    dy /= l;
  } else {
    // Coinciding control points can make the derivative zero; a fixed direction avoids dividing by
    // zero.
    dx = 1.0f;
    dy = 0.0f;
  }
  const float vx = qx - bx, vy = qy - by;
  normal = vx * dy - vy * dx;
  tangential = vx * dx + vy * dy;
}

// Bisects on the sign of the tangential offset: q ahead of t = 0.5 moves on to 0.75. If q lies
// beyond an end, t runs to that end and tangential stays non-zero, which the caller uses to reject
// it.
void curve_foot_point(const float* cx, const float* cy, float qx, float qy, float& t, float& normal,
                      float& tangential) {
  float lo = 0.0f, hi = 1.0f;
  t = 0.5f;
  for (int i = 0; i < 50; ++i) {
    curve_offset(cx, cy, t, qx, qy, normal, tangential);
    if (tangential > 0.0f)
      lo = t;
    else
      hi = t;
    const float nt = 0.5f * (lo + hi);
    // The midpoint no longer changes in float precision, so further halving is pointless.
    if (nt == t) break;
    t = nt;
  }
  curve_offset(cx, cy, t, qx, qy, normal, tangential);
}

// Status stays 1 until some segment has an acceptable foot point; t and segment are unset before
// that.
void nearest_on_contour(int contour, const Source& s, float qx, float qy, float& t, int& segment, float& distance,
                        int& status) {
  status = 1;
  int o, nest, first, last, st;
  get_contour_entry(s.dir, &contour, &o, &nest, &first, &last, &st);
  if (st != 0) return;
  float best = 1e20f;
  for (int i = first; i < last;) {
    const std::int16_t next = E(s.codes, i + 1);
    if (next != 14) {
      float d = 0;
      int outside = 0;
      segment_distance(&qx, &qy, &E(s.x, i), &E(s.y, i), &E(s.x, i + 1), &E(s.y, i + 1), &d, &outside);
      if (!outside && d * d < best) {
        best = d * d;
        segment = i;
        const float lx = E(s.x, i + 1) - E(s.x, i), ly = E(s.y, i + 1) - E(s.y, i);
        const float l2 = lx * lx + ly * ly;
        // Projection as a fraction of the line: from (0, 0) to (10, 0), q = (4, 3) gives 40 / 100
        // = 0.4.
        t = l2 > 0 ? ((qx - E(s.x, i)) * lx + (qy - E(s.y, i)) * ly) / l2 : 0.0f;
        status = 0;
      }
      ++i;
      continue;
    }
    if (i + 3 > last) break;
    float cx[4], cy[4], x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (int k = 0; k < 4; ++k) {
      cx[k] = E(s.x, i + k);
      cy[k] = E(s.y, i + k);
      x0 = std::min(x0, cx[k]), x1 = std::max(x1, cx[k]), y0 = std::min(y0, cy[k]), y1 = std::max(y1, cy[k]);
    }
    const bool in_box = qx >= x0 && qx <= x1 && qy >= y0 && qy <= y1;
    // Never more than the squared distance to the control box when q is outside it, so skipping on
    // it loses no nearer curve. For a box 0 to 10 and q = (20, 5) it is 25, against a true 100.
    const float e = std::min(std::min((qx - x0) * (qx - x0), (qx - x1) * (qx - x1)),
                             std::min((qy - y0) * (qy - y0), (qy - y1) * (qy - y1)));
    if (in_box || e <= best) {
      float ft, nd, tc;
      curve_foot_point(cx, cy, qx, qy, ft, nd, tc);
      if (std::fabs(tc) < 0.01f && nd * nd < best) {
        best = nd * nd;
        segment = i;
        t = ft;
        status = 0;
      }
    }
    i += 3;
  }
  distance = std::sqrt(best);
}

void contour_to_bezier(int first, int last, std::int16_t* oc, const float* ox, const float* oy, const Source& s,
                       Target& t, const Work& w, float tolerance, int& status) {
  status = 0;
  const int start_index = t.count + 1;
  int k = first;
  while (k <= last && status == 0) {
    if (E(oc, k) != 14 || k == first) {
      // The contour's first point becomes an anchor whatever its code.
      if (!append(t, E(oc, k) == 12 ? 12 : 13, E(ox, k), E(oy, k))) status = 17;
      ++k;
      continue;
    }
    const int start = k - 1;
    while (E(oc, k) == 14 && k < last) ++k;
    const int end = k;
    if (end - start == 1 && E(oc, end) == 14) {
      // A lone curve point at the contour's end.
      E(oc, end) = 13;
      continue;
    }
    fit_run_tangents(start, end, first, last, oc, ox, oy, w);
    int j = start, pending = 0;  // pending stretch from `pending` to j
    while (j < end && status == 0) {
      Match m = match_source_segment(j, end, ox, oy, s, w);
      if (m.matched) {
        // The pending stretch goes out first, keeping the target in outline order and ending it
        // where the copied curve begins.
        if (pending) {
          flush(pending, j, ox, oy, s, t, w, tolerance, status);
          pending = 0;
          if (status) break;
        }
        // A backward match reads the source downwards: q = 7 takes points 6, 5 and 4.
        const int d = m.forward ? 1 : -1;
        if (t.count + 3 > t.capacity) {
          status = 17;
          break;
        }
        append(t, 14, E(s.x, m.q + d), E(s.y, m.q + d));
        append(t, 14, E(s.x, m.q + 2 * d), E(s.y, m.q + 2 * d));
        append(t, 13, E(s.x, m.q + 3 * d), E(s.y, m.q + 3 * d));
        j = m.end;
        continue;
      }
      if (m.aligned && pending) {
        flush(pending, j, ox, oy, s, t, w, tolerance, status);
        pending = 0;
        // Same j again: with nothing pending, the next round opens a new stretch here.
        continue;
      }
      if (!pending) pending = j;
      ++j;
    }
    if (status == 0 && pending) flush(pending, end, ox, oy, s, t, w, tolerance, status);
    k = end + 1;
  }
  if (status == 0 && t.count >= start_index) {
    // Fitted or split ends can differ slightly from the start, so the last point is set to it to
    // close the contour exactly.
    E(t.x, t.count) = E(t.x, start_index);
    E(t.y, t.count) = E(t.y, start_index);
  }
}

void polygon_to_bezier(int count, const std::int16_t* odir, std::int16_t* oc, const float* ox, const float* oy,
                       const Source& s, Target& t, const Work& w, float tolerance, int& status) {
  status = 0;
  t.count = 0;
  if (count <= 1) return;
  int contours = 0, lp = 0;
  count_contours(odir, contours, lp);
  for (int c = 1; c <= contours; ++c) {
    int o, nest, first, last, st;
    get_contour_entry(odir, &c, &o, &nest, &first, &last, &st);
    // A bad entry or one reaching past count ends the loop with status 0, keeping the contours
    // already converted.
    if (st != 0 || last > count) break;
    if (o == 0) {
      status = 1;
      return;
    }
    contour_to_bezier(first, last, oc, ox, oy, s, t, w, tolerance, status);
    if (status != 0) return;
  }
}

}  // namespace orl::sarvil
