// Curve fitting of the stretches of a visible outline that follow no source
// curve: spline tangents, circular middle points, greedy least-squares
// subdivision and inflection splits.
#include <cmath>
#include <cstring>
#include <vector>

#include "fontfiles/geometry.h"
#include "outlinedlls/common/segment_distance.h"
#include "outlinedlls/sarvil/engine.h"

namespace orl::sarvil {

namespace {

// Turns stretches of visible outline points into Bezier curves that stay within a tolerance.
// fit_run_tangents writes unit tangents to the work arrays; fit_input_points reads them, so it has
// to come second, and fills a FitInput with the points, a middle point for each chord and the
// lengths between them. fit_stretch then covers that input with cubics, trying the longest piece
// first and choosing the fitting routine by the number of points in the piece.
// split_at_inflections works afterwards on the finished curves. Outline points and FitInput
// entries count from 1; in the output arrays position 0 is the start point and new points follow
// it.
struct V {
  float x, y;
};
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
inline V operator*(float s, V a) { return {s * a.x, s * a.y}; }
inline float dot(V a, V b) { return a.x * b.x + a.y * b.y; }
inline float cross(V a, V b) { return a.x * b.y - a.y * b.x; }
inline float norm(V a) { return std::sqrt(dot(a, a)); }
// A vector of length zero has no direction; it yields `zero`, by default straight up, so callers
// can divide by the length without a test of their own.
inline V unit(V a, V zero = {0.0f, 1.0f}) {
  const float l = norm(a);
  return l > 0.0f ? V{a.x / l, a.y / l} : zero;
}

// Relation of a chord direction to the tangents a and b at its two ends. fit_input_points takes
// each cross and dot pair as sine and cosine of the turn at that end. A sense of 0 makes the
// callers treat the interval as one without a bend to work with.
struct Between {
  float cross_a = 0, cross_b = 0, dot_a = 0, dot_b = 0;
  int sense = 0;
};
Between between(V d, V a, V b) {
  Between r;
  orl::geom::between_directions(d.x, d.y, a.x, a.y, b.x, b.y, r.cross_a, r.cross_b, r.dot_a, r.dot_b, r.sense);
  return r;
}

// Rotates t by the angle of sine r when the limit asks for it.
bool limit_tangent_rotation(int sense, const Between& prev, const Between& cur, V& t) {
  // p and q weigh the imbalance of the two end turns in the previous and the current interval.
  // Their damped sum is the wanted sine, replaced by q or p alone where that is the smaller
  // change. With sense 1 and imbalances 0.2 and 0.1: p = 0.14, q = 0.07, r = 0.147 and e = 0.103;
  // s * q = 0.049 is below e, so r becomes 0.07.
  const float s = 0.7f * static_cast<float>(sense);
  const float p = s * (prev.cross_a - prev.cross_b);
  const float q = s * (cur.cross_a - cur.cross_b);
  float r = 0.7f * (p + q);
  const float e = s * r;
  if (e >= 0.01f) {
    if (s * q < e) r = q;
  } else if (e <= -0.01f) {
    if (s * p > e) r = p;
  } else {
    return false;
  }
  // The clamp keeps the root below real; r is a sine, so c is the matching cosine and t keeps its
  // length. A positive r turns t counterclockwise.
  if (r > 1.0f) r = 1.0f;
  if (r < -1.0f) r = -1.0f;
  const float c = std::sqrt(1.0f - r * r);
  t = {c * t.x - r * t.y, r * t.x + c * t.y};
  return true;
}

// One shape pass over tangents T[0..n] with chords u[0..n-1]; `end_kept`
// stands for T[n] when the run ends at a corner.
void shape_pass(std::vector<V>& T, const std::vector<V>& u, const V* end_kept) {
  const int n = static_cast<int>(u.size());
  // With a single chord there is no tangent between two intervals, so nothing can be adjusted. T
  // must hold one element more than u.
  if (n < 2) return;
  auto next_t = [&](int k) { return (k + 1 == n && end_kept) ? *end_kept : T[k + 1]; };
  Between prev = between(u[0], T[0], next_t(0));
  for (int k = 1; k < n; ++k) {
    Between cur = between(u[k], T[k], next_t(k));
    // A bent interval followed by one of sense 0: the latter is made straight by giving both its
    // ends the chord's direction, except an end tangent that is to be kept. cur is measured again
    // because it becomes prev for the next interval.
    if (prev.sense != 0 && cur.sense == 0) {
      T[k] = u[k];
      if (!(k + 1 == n && end_kept)) T[k + 1] = u[k];
      cur = between(u[k], T[k], next_t(k));
    } else if (prev.sense != 0 && prev.sense == cur.sense) {
      if (limit_tangent_rotation(cur.sense, prev, cur, T[k])) cur = between(u[k], T[k], next_t(k));
    }
    prev = cur;
  }
}

// Cyclic spline tangents of a closed run of n distinct points (Gauss-Seidel:
// the system is diagonally dominant by a factor of two).
void closed_run_tangents(std::vector<V>& T, const std::vector<V>& u, const std::vector<float>& len) {
  // Row k reads w[p] T[p] + 2 (w[p] + w[k]) T[k] + w[k] T[q] = 3 (w[p] u[p] + w[k] u[k]), with p
  // and q the cyclic neighbours and the weights the inverse chord lengths. Chords of 0.1 or less
  // weigh 1, which avoids a division by zero and huge weights.
  const int n = static_cast<int>(u.size());
  std::vector<float> w(n);
  for (int k = 0; k < n; ++k) w[k] = len[k] > 0.1f ? 1.0f / len[k] : 1.0f;
  T.assign(n, {0, 0});
  for (int k = 0; k < n; ++k) T[k] = u[k];
  // Each row's right-hand side part and factor, the same every sweep.
  std::vector<V> fixed(n);
  std::vector<float> factor(n);
  for (int k = 0; k < n; ++k) {
    const int p = k == 0 ? n - 1 : k - 1;
    fixed[k] = 3.0f * (w[p] * u[p] + w[k] * u[k]);
    factor[k] = 1.0f / (2.0f * (w[p] + w[k]));
  }
  // A fixed number of sweeps without a convergence test. Each row already uses the neighbours
  // updated in the same sweep, and the chord directions serve as the starting guess. The results
  // are not of unit length; the caller normalises them.
  for (int it = 0; it < 60; ++it)
    for (int k = 0; k < n; ++k) {
      const int p = k == 0 ? n - 1 : k - 1, q = k + 1 == n ? 0 : k + 1;
      V rhs = fixed[k] - w[p] * T[p] - w[k] * T[q];
      T[k] = factor[k] * rhs;
    }
}

}  // namespace

namespace {

// The arrays of fit_run_tangents, kept from run to run so that a run
// allocates nothing once they have grown to its size.
struct TangentArrays {
  std::vector<V> u, T, Tc, d, F, B, ub;
  std::vector<float> len, a, b, c;
};

}  // namespace

// Tangents for the run start..end of the contour first..last. They come from a spline system over
// the chords, are then adjusted by shape_pass in both directions, and end up in work.tx and
// work.ty for start..end. The chords go to work.ux, uy and len for start..end - 1. A run without
// an interval writes nothing.
void fit_run_tangents(int start, int end, int first, int last, const std::int16_t* codes, const float* x,
                      const float* y, const Work& work) {
  const int n = end - start;  // intervals
  if (n < 1) return;
  auto P = [&](int k) { return V{E(x, k), E(y, k)}; };
  auto chord = [&](int a, int b, V& d, float& l) {
    V v = P(b) - P(a);
    l = norm(v);
    d = l > 0.0f ? V{v.x / l, v.y / l} : V{1.0f, 0.0f};
  };
  thread_local TangentArrays arrays;
  std::vector<V>& u = arrays.u;
  std::vector<float>& len = arrays.len;
  u.assign(n, V{}), len.assign(n, 0.0f);
  for (int k = 0; k < n; ++k) {
    chord(start + k, start + k + 1, u[k], len[k]);
    E(work.ux, start + k) = u[k].x;
    E(work.uy, start + k) = u[k].y;
    E(work.len, start + k) = len[k];
  }
  // A run that begins or ends at a tangent point (15) must join its neighbour smoothly, so the
  // direction of the chord just outside the run is fixed as its end tangent. At the contour's end
  // the chord after it is the contour's first one. A start at the contour's first point is left
  // free.
  bool before = E(codes, start) == 15 && start != first && start > 1;
  V u_before{1, 0}, u_after{1, 0};
  float l_before = 0, l_after = 0;
  if (before) chord(start - 1, start, u_before, l_before);
  bool after = E(codes, end) == 15;
  if (after) {
    if (end >= last) {
      if (last - first >= 1) chord(first, first + 1, u_after, l_after);
      else after = false;
    } else {
      chord(end, end + 1, u_after, l_after);
    }
  }

  std::vector<V>& T = arrays.T;
  T.assign(n + 1, V{});
  // A run that starts at the contour's first point and returns to the same place on a curve point
  // has no ends: its n distinct points are solved cyclically, and the last tangent is the first
  // one again. Exact equality of the coordinates decides.
  const bool closed = E(codes, end) == 14 && start == first && E(x, start) == E(x, end) && E(y, start) == E(y, end);
  if (closed && n >= 2) {
    std::vector<V>& Tc = arrays.Tc;
    closed_run_tangents(Tc, u, len);
    for (int k = 0; k < n; ++k) T[k] = unit(Tc[k]);
    T[n] = T[0];
  } else {
    // Tridiagonal system a T[k-1] + b T[k] + c T[k+1] = d.
    auto w = [&](int k) { return len[k] > 0.1f ? 1.0f / len[k] : 1.0f; };
    std::vector<float>&a = arrays.a, &b = arrays.b, &c = arrays.c;
    a.assign(n + 1, 0.0f), b.assign(n + 1, 0.0f), c.assign(n + 1, 0.0f);
    std::vector<V>& d = arrays.d;
    d.assign(n + 1, V{0, 0});
    // A fixed end is the row T = given direction. A free end is the row 2 T[0] + T[1] = 3 u[0],
    // the natural spline end without curvature, and likewise at the other end. For one chord with
    // both ends free, the elimination gives b[1] = 1.5 and d[1] = 1.5 u, so both tangents equal u.
    if (before) {
      b[0] = 1;
      d[0] = u_before;
    } else {
      b[0] = 2;
      c[0] = 1;
      d[0] = 3.0f * u[0];
    }
    for (int k = 1; k < n; ++k) {
      a[k] = w(k - 1);
      b[k] = 2.0f * (w(k - 1) + w(k));
      c[k] = w(k);
      d[k] = 3.0f * (w(k - 1) * u[k - 1] + w(k) * u[k]);
    }
    if (after) {
      b[n] = 1;
      d[n] = u_after;
    } else {
      a[n] = 1;
      b[n] = 2;
      d[n] = 3.0f * u[n - 1];
    }
    // Forward elimination (the scratch keeps the modified upper diagonal).
    for (int k = 1; k <= n; ++k) {
      const float m = a[k] / b[k - 1];
      b[k] -= m * c[k - 1];
      d[k] = d[k] - m * d[k - 1];
    }
    for (int k = 0; k <= n; ++k) E(work.scratch, start + k) = c[k];
    T[n] = (1.0f / b[n]) * d[n];
    // T[k + 1] is normalised only after T[k] has been computed from it: the back substitution
    // needs the unscaled solution. T[0] has no successor and follows the loop.
    for (int k = n - 1; k >= 0; --k) {
      T[k] = (1.0f / b[k]) * (d[k] - c[k] * T[k + 1]);
      T[k + 1] = unit(T[k + 1]);
    }
    T[0] = unit(T[0]);
  }
  // Shape passes, forward and over the reversed run.
  const bool corner_end = E(codes, end) == 13;
  // A tangent at a corner end stays as the spline gave it during the forward pass, since no smooth
  // continuation depends on it.
  const V kept = T[n];
  std::vector<V>& F = arrays.F;
  F = T;
  shape_pass(F, u, corner_end ? &kept : nullptr);
  std::vector<V>&B = arrays.B, &ub = arrays.ub;
  B.assign(n + 1, V{}), ub.assign(n, V{});
  // Walking the run backwards reverses the order and the sign of tangents and chords alike, so the
  // same pass can serve both ways.
  for (int k = 0; k <= n; ++k) B[k] = -1.0f * T[n - k];
  for (int k = 0; k < n; ++k) ub[k] = -1.0f * u[n - 1 - k];
  shape_pass(B, ub, nullptr);
  for (int k = 0; k <= n; ++k) {
    // B still points backwards, so subtracting it adds the two results; the unit vector of the sum
    // is their mean direction, and neither direction of travel is favoured.
    V s = F[k] - B[n - k];
    T[k] = unit(s);
  }
  // A run round a whole contour ends with the tangent it starts with.
  if (corner_end && (end >= last || E(codes, end + 1) == 12) && E(x, start) == E(x, end) &&
      E(y, start) == E(y, end))
    T[n] = T[0];
  for (int k = 0; k <= n; ++k) {
    E(work.tx, start + k) = T[k].x;
    E(work.ty, start + k) = T[k].y;
  }
}

// Writes two entries for each interval, the point and a middle point, then the last point: 2 (b -
// a) + 1 in all. With 512 usable entries b - a may be at most 255; push does not check. arc[i] is
// the length from entry i to the next, 0 at the last.
void fit_input_points(int a, int b, const float* x, const float* y, const Work& work, FitInput& in) {
  in.count = 0;
  auto push = [&](V p, V t, float arc) {
    ++in.count;
    in.x[in.count] = p.x;
    in.y[in.count] = p.y;
    in.tx[in.count] = t.x;
    in.ty[in.count] = t.y;
    in.arc[in.count] = arc;
  };
  for (int k = a; k < b; ++k) {
    const V P{E(x, k), E(y, k)}, Q{E(x, k + 1), E(y, k + 1)};
    const V Tk{E(work.tx, k), E(work.ty, k)}, Tn{E(work.tx, k + 1), E(work.ty, k + 1)};
    const V d = Q - P;
    const float L = norm(d);
    const V u = L > 0.0f ? V{d.x / L, d.y / L} : V{1.0f, 0.0f};
    Between bt = between(u, Tk, Tn);
    V M = 0.5f * (P + Q);
    float l1 = 0.5f * L, l2 = 0.5f * L;
    // Two circular arcs replace the chord, meeting at M with the chord's direction; their radii
    // are lambda * mu and mu. With L = 100 and a turn of 30 degrees at each end, lambda = 1, den =
    // 0.5 + 0.5 and mu = 100, so each arc is 52.4 long. If a radius comes out below 1, or there is
    // no bend, the chord's midpoint and half lengths stay.
    if (bt.sense != 0 && 1.0f - bt.dot_a != 0.0f) {
      const float lambda = (1.0f - bt.dot_b) / (1.0f - bt.dot_a);
      const float den = lambda * bt.cross_a + bt.cross_b;
      const float mu = den != 0.0f ? L / den : 0.0f;
      if (mu >= 1.0f && lambda * mu >= 1.0f) {
        const float r = lambda * mu * static_cast<float>(bt.sense);
        M = P + r * V{u.y - Tk.y, Tk.x - u.x};
        l1 = lambda * mu * std::fabs(std::atan2(bt.cross_a, bt.dot_a));
        l2 = mu * std::fabs(std::atan2(bt.cross_b, bt.dot_b));
      }
    }
    push(P, Tk, l1);
    push(M, u, l2);
  }
  push({E(x, b), E(y, b)}, {E(work.tx, b), E(work.ty, b)}, 0.0f);
}

void bezier_two_points(float x0, float y0, float x3, float y3, float t0x, float t0y, float t3x, float t3y,
                       float arc, float* px, float* py) {
  // A cubic between two points has only its leg lengths to choose, and both get a third of the
  // curve's length. That length is first the given arc, then measured three times along eight
  // chords of the current cubic. A straight piece of 90 has legs of 30 and keeps them.
  float alpha = arc / 3.0f;
  auto place = [&] {
    px[0] = x0 + alpha * t0x;
    py[0] = y0 + alpha * t0y;
    px[1] = x3 - alpha * t3x;
    py[1] = y3 - alpha * t3y;
    px[2] = x3;
    py[2] = y3;
  };
  place();
  for (int it = 0; it < 3; ++it) {
    float cx[4] = {x0, px[0], px[1], x3}, cy[4] = {y0, py[0], py[1], y3};
    float total = 0, lx = x0, ly = y0;
    for (int j = 1; j <= 8; ++j) {
      float t = j / 8.0f, bx, by;
      int one = 1;
      bezier_point(cx, cy, &one, &t, &bx, &by);
      total += std::hypot(bx - lx, by - ly);
      lx = bx;
      ly = by;
    }
    alpha = total / 3.0f;
    place();
  }
}

// Alternates between solving the two leg lengths by least squares, with end points and end
// tangents fixed, and moving each interior point's parameter towards its foot on the curve. The
// result is returned once a round moves no parameter. The deviation is in the input's units, while
// px and py are multiplied by scale; it may exceed the tolerance, which the caller has to test.
float bezier_fit(const FitInput& in, int lo, int hi, float t0x, float t0y, float t3x, float t3y, float scale,
                 float tolerance, float* px, float* py, std::string* why) {
  constexpr float kFail = 32768.0f;
  auto fail = [&](const char* text) {
    if (why) {
      *why = text;
      why->resize(32, ' ');
    }
    return kFail;
  };
  const int n = hi - lo + 1;
  if (n < 3) return fail(" dETERMINAT(a) -> 0  IN bezier");
  const V P0{in.x[lo], in.y[lo]}, P3{in.x[hi], in.y[hi]}, T0{t0x, t0y}, T3{t3x, t3y};
  std::vector<float> t(n);
  float total = 0;
  for (int k = lo; k < hi; ++k) total += in.arc[k];
  if (!(total > 0.0f)) return fail(" dETERMINAT(a) -> 0  IN bezier");
  {
    float s = 0;
    // Starting parameters are proportional to the arc length, so total must be positive. The last
    // one is set to exactly 1 because the rounded sum might miss it.
    t[0] = 0;
    for (int k = 1; k < n; ++k) {
      s += in.arc[lo + k - 1];
      t[k] = s / total;
    }
    t[n - 1] = 1.0f;
  }
  std::vector<int> last_sign(n, 0);
  for (int iter = 0; iter < 25; ++iter) {
    float c11 = 0, c12 = 0, c22 = 0, r1 = 0, r2 = 0;
    for (int k = 1; k < n - 1; ++k) {
      const float s = t[k], q = 1.0f - s;
      const float b0 = q * q * q, b1 = 3 * s * q * q, b2 = 3 * s * s * q, b3 = s * s * s;
      const V a1 = b1 * T0, a2 = -b2 * T3;
      // The part of the point that the fixed ends do not explain; al1 * a1 + al2 * a2 should match
      // it. The sums below are the normal equations of that two-unknown problem.
      const V r = V{in.x[lo + k], in.y[lo + k]} - ((b0 + b1) * P0 + (b2 + b3) * P3);
      c11 += dot(a1, a1);
      c12 += dot(a1, a2);
      c22 += dot(a2, a2);
      r1 += dot(a1, r);
      r2 += dot(a2, r);
    }
    const float det = c11 * c22 - c12 * c12;
    if (std::fabs(det) < 1e-8f) return fail(" dETERMINAT(a) -> 0  IN bezier");
    const float al1 = (r1 * c22 - c12 * r2) / det, al2 = (c11 * r2 - c12 * r1) / det;
    if (al1 < 0.0f || al2 < 0.0f) return fail(" nEGATIVE LEG IN bezier");
    {
      // Where P0 + a T0 meets P3 - b T3.
      const float den = cross(T0, T3);
      if (den != 0.0f) {
        const V d = P3 - P0;
        const float a = cross(d, T3) / den, b = cross(d, T0) / den;
        if (a >= 0.0f && b >= 0.0f && al1 >= a && al2 >= b) return fail(" cROSSING LEGS IN bezier");
      }
    }
    const V P1 = P0 + al1 * T0, P2 = P3 - al2 * T3;
    float cx[4] = {P0.x, P1.x, P2.x, P3.x}, cy[4] = {P0.y, P1.y, P2.y, P3.y};
    float deviation = 0;
    bool moved = false;
    for (int k = 1; k < n - 1; ++k) {
      int steps = 0;
      for (;;) {
        float nd = 0, tc = 0;
        curve_offset(cx, cy, t[k], in.x[lo + k], in.y[lo + k], nd, tc);
        deviation = std::max(deviation, std::fabs(nd));
        const float before = in.arc[lo + k - 1], after = in.arc[lo + k];
        float step = 0;
        // tc is a distance along the curve; the parameter span per arc length of the neighbouring
        // interval on that side turns it into a step in t.
        if (tc < 0.0f)
          step = before > 0.0f ? tc * (t[k] - t[k - 1]) / before : 0.0f;
        else
          step = after > 0.0f ? tc * (t[k + 1] - t[k]) / after : 0.0f;
        const int sign = step > 0.0f ? 1 : step < 0.0f ? -1 : 0;
        // A step that reverses the previous one signals overshoot, so it is halved and the sign
        // forgotten, which leaves the next step at full size.
        if (sign != 0 && last_sign[k] == -sign) {
          step *= 0.5f;
          last_sign[k] = 0;
        } else {
          last_sign[k] = sign;
        }
        if (std::fabs(step) <= 0.001f || std::fabs(nd) <= tolerance) break;
        if (++steps > 8) return fail(" nO CONVERGENCE IN bezier");
        t[k] += step;
        moved = true;
        if (!(t[k] > 0.0f && t[k] < 1.0f)) return fail(" t OUTSIDE UNIT RANGE IN bezier");
      }
    }
    // Only a round without a moved parameter counts, because the deviation was then measured on
    // the very curve that is returned.
    if (!moved) {
      px[0] = P1.x * scale;
      py[0] = P1.y * scale;
      px[1] = P2.x * scale;
      py[1] = P2.y * scale;
      px[2] = P3.x * scale;
      py[2] = P3.y * scale;
      return deviation;
    }
  }
  if (why) why->clear();
  return kFail;
}

namespace {

// The middle point of the chord A B for tangents ta, tb, and its distances.
V chord_middle_point(V A, V B, V ta, V tb, float& la, float& lb) {
  // Where the tangents suit a single bend, M is the meeting point of the bisectors between chord
  // and tangent at both ends. For A = (0, 0), B = (100, 0), ta = (0, 1) and tb = (0, -1), s = 50
  // and M = (50, 50), the top of the half circle. Tangents on the same side of the chord mean an S
  // shape, and M is then the mean of the points half a chord along each tangent.
  const V d = B - A;
  const float L = norm(d);
  if (L == 0.0f) {
    la = lb = 0;
    return {0, 0};
  }
  const V du = (1.0f / L) * d;
  auto same_side = [&] { return 0.5f * (A + B + (0.5f * L) * (ta - tb)); };
  V M;
  const float ca = cross(d, ta), cb = cross(d, tb);
  if ((ca > 0 && cb > 0) || (ca < 0 && cb < 0)) {
    M = same_side();
  } else {
    const V ea = ta + du, eb = tb + du;
    const float den = cross(ea, eb);
    if (den == 0.0f) {
      M = 0.5f * (A + B);
    } else {
      const float s = cross(B - A, eb) / den;
      M = A + s * ea;
    }
    if (norm(M - A) < L / 1024.0f || norm(B - M) < L / 1024.0f) M = same_side();
  }
  la = norm(M - A);
  lb = norm(B - M);
  return M;
}

// With three points only the middle one would enter the sums of bezier_fit, and parallel end
// tangents would make the determinant zero. Two added middle points give it three interior points.
// The tangents of `five` stay unset, as bezier_fit takes the end tangents as arguments.
float bezier_three_points(const FitInput& in, int lo, float scale, float tolerance, float* px, float* py) {
  FitInput five;
  const V A{in.x[lo], in.y[lo]}, B{in.x[lo + 1], in.y[lo + 1]}, C{in.x[lo + 2], in.y[lo + 2]};
  const V ta{in.tx[lo], in.ty[lo]}, tb{in.tx[lo + 1], in.ty[lo + 1]}, tc{in.tx[lo + 2], in.ty[lo + 2]};
  float l1, l2, l3, l4;
  const V m1 = chord_middle_point(A, B, ta, tb, l1, l2), m2 = chord_middle_point(B, C, tb, tc, l3, l4);
  const V pts[5] = {A, m1, B, m2, C};
  const float arcs[5] = {l1, l2, l3, l4, 0};
  for (int k = 0; k < 5; ++k) {
    five.x[k + 1] = pts[k].x;
    five.y[k + 1] = pts[k].y;
    five.arc[k + 1] = arcs[k];
  }
  five.count = 5;
  return bezier_fit(five, 1, 5, ta.x, ta.y, tc.x, tc.y, scale, tolerance, px, py);
}

}  // namespace

int fit_stretch(const FitInput& in, float scale, float tolerance, std::int16_t* codes, float* x, float* y,
                int room) {
  const int N = in.count;
  int lo = 1, hi = N, k = 1, out = 0;
  while (lo < N) {
    // A piece with coincident ends has no usable chord and one over kMaxFitPiece is too long; both
    // skip the fit and are shortened below.
    const bool apart = in.x[lo] != in.x[hi] || in.y[lo] != in.y[hi];
    if (hi - lo + 1 <= kMaxFitPiece && apart) {
      float px[3], py[3], dev;
      if (hi - lo == 1) {
        bezier_two_points(in.x[lo], in.y[lo], in.x[hi], in.y[hi], in.tx[lo], in.ty[lo], in.tx[hi], in.ty[hi],
                          in.arc[lo], px, py);
        for (int j = 0; j < 3; ++j) {
          px[j] *= scale;
          py[j] *= scale;
        }
        dev = 0;
      } else if (hi - lo == 2) {
        dev = bezier_three_points(in, lo, scale, tolerance, px, py);
      } else {
        dev = bezier_fit(in, lo, hi, in.tx[lo], in.ty[lo], in.tx[hi], in.ty[hi], scale, tolerance, px, py);
      }
      // A failed fit returns 32768 and so counts as too far off. The accepted piece's end becomes
      // the next start, and the search begins again with all remaining points. Lack of room
      // returns -1, with earlier curves already written.
      if (dev <= tolerance) {
        if (out + 3 > room) return -1;
        for (int j = 0; j < 3; ++j) {
          ++out;
          codes[out] = j < 2 ? 14 : 15;
          x[out] = px[j];
          y[out] = py[j];
        }
        if (hi == N) break;
        lo = hi;
        hi = N;
        k = 1;
        continue;
      }
    } else if (hi - lo == 1) {
      // Two coincident points: a piece of no length adds nothing.
      if (hi == N) break;
      lo = hi;
      hi = N;
      k = 1;
      continue;
    }
    // The piece shrinks to a half, a third, a quarter of the rest, and by at least one point each
    // time. For N = 9 and lo = 1, hi runs 9, 5, 4, 3, 2. A pair of neighbours has deviation 0, so
    // the search ends there at the latest.
    ++k;
    const int old = hi;
    hi = lo + static_cast<int>(round_half(static_cast<float>(N - lo) / static_cast<float>(k)));
    if (hi >= old) hi = old - 1;
    if (hi <= lo) hi = lo + 1;
  }
  return out;
}

int split_at_inflections(int n, std::int16_t* codes, float* x, float* y, int room, float tolerance, int& status) {
  status = 0;
  // Position 0 is the start point; curves are anchor, 14, 14, anchor.
  std::vector<std::int16_t> c(codes, codes + n + 1);
  std::vector<float> xs(x, x + n + 1), ys(y, y + n + 1);
  auto on_chord = [&](int i) {
    // Controls i + 1, i + 2 within the tolerance of the chord i -> i + 3.
    for (int j = 1; j <= 2; ++j) {
      float d = 0;
      int outside = 0;
      segment_distance(&xs[i + j], &ys[i + j], &xs[i], &ys[i], &xs[i + 3], &ys[i + 3], &d, &outside);
      if (std::fabs(d) > tolerance) return false;
    }
    return true;
  };
  for (int i = 0; i + 3 < static_cast<int>(c.size()); ++i) {
    if (c[i + 1] != 14 || c[i + 2] != 14) continue;
    int found = 0, one = 1;
    float t = 0;
    bezier_inflections(&xs[i], &ys[i], &one, &found, &t);
    if (found) {
      // A curve this flat becomes a straight line: its controls get code 0 and are dropped at the
      // end, leaving the anchors.
      if (on_chord(i)) {
        c[i + 1] = c[i + 2] = 0;
      } else {
        // The test counts points before flat controls are dropped. One curve (n = 3) needs room
        // for 6 to be split, even if fewer remain.
        if (room < static_cast<int>(c.size()) - 1 + 3) {
          status = 1;
          return n;
        }
        float ox[5], oy[5];
        bezier_split(&xs[i], &ys[i], t, ox, oy);
        const std::int16_t nc[5] = {14, 14, 13, 14, 14};
        xs[i + 1] = ox[0];
        ys[i + 1] = oy[0];
        xs[i + 2] = ox[1];
        ys[i + 2] = oy[1];
        c[i + 1] = c[i + 2] = 14;
        // The split point, coded as a corner, and the second half's controls go in before the old
        // end anchor, which moves from i + 3 to i + 6 with its code.
        xs.insert(xs.begin() + i + 3, {ox[2], ox[3], ox[4]});
        ys.insert(ys.begin() + i + 3, {oy[2], oy[3], oy[4]});
        c.insert(c.begin() + i + 3, {nc[2], nc[3], nc[4]});
        if (on_chord(i)) c[i + 1] = c[i + 2] = 0;
        if (on_chord(i + 3)) c[i + 4] = c[i + 5] = 0;
        // Together with the step below and the loop's own, this passes over both halves, so they
        // are not searched again.
        i += 3;
      }
    }
    i += 2;
  }
  // drop_zero_codes
  int m = 0;
  for (size_t k = 1; k < c.size(); ++k) {
    if (c[k] == 0) continue;
    ++m;
    codes[m] = c[k];
    x[m] = xs[k];
    y[m] = ys[k];
  }
  return m;
}

}  // namespace orl::sarvil
