/*
 * Fits unit tangents to runs of outline points and derives from them the turn sense and the two
 * arcs of a span. stem_spline_tangents has to fill the PointWork arrays for a run before
 * stem_span_sense or stem_span_biarc reads them. A corner can need two tangents, so the arriving
 * one is also copied into the spline array, in the two places before the corner's index, where the
 * biarc looks it up.
 */
#include "stems/stem_curves.h"

#include <cmath>

#include "outline/bez_angles.h"
#include "stems/point_routines.h"
#include "stems/run_tangents.h"

namespace orl::stems {

namespace {

// Below index 2 there is no room for the two stored values, so such a corner falls back to the
// tangent arrays.
void end_tangent(const StemOutline& o, const PointWork& pw, int32_t j, double& x, double& y) {
  if ((o.points.flags[j] & pf::kCorner) && j >= 2) {
    x = pw.spline[j - 2];
    y = pw.spline[j - 1];
  } else {
    x = pw.tx[j];
    y = pw.ty[j];
  }
}

void normalise(double& x, double& y) {
  double n = std::sqrt(x * x + y * y);
  if (n > 0) {
    x /= n;
    y /= n;
  }
}

// The open tangent spline of a run a..b: chord-length weighted, with fixed,
// kept or natural end conditions; the eliminated super-diagonal goes to the
// spline work array, the eliminated right-hand sides to the tangent arrays.
void open_run_tangents(const StemOutline& o, int32_t a, int32_t b, int32_t last, PointWork& pw) {
  const StemPointSet& p = o.points;
  double *tx = pw.tx, *ty = pw.ty, *c = pw.spline;
  // Lengths 10 and 30 weigh 0.1 and 0.033, so the shorter chord pulls the tangent three times as
  // hard. A length up to 0.1 gets weight 1, which avoids dividing by almost nothing.
  auto w = [&](int32_t k) { return pw.chord_len[k] > 0.1 ? 1.0 / pw.chord_len[k] : 1.0; };
  if (p.flags[a] & pf::kTangent) {
    c[a] = 0.0;
    tx[a] = pw.chord_x[a - 1];
    ty[a] = pw.chord_y[a - 1];
  } else if (p.flags[a] & pf::kCurve) {
    c[a] = 0.0;  // the tangent it has is kept
  } else {
    // Natural end, from 2 t[a] + t[a+1] = 3 chord. On a single span between two corners this gives
    // 1.5 chord here and (3 - 1.5) / (2 - 0.5) = 1 chord at b, so both tangents follow the chord.
    c[a] = 0.5;
    tx[a] = 1.5 * pw.chord_x[a];
    ty[a] = 1.5 * pw.chord_y[a];
  }
  for (int32_t i = a + 1; i <= b - 1; ++i) {
    double A = w(i - 1), C = w(i), B = 2.0 * (A + C);
    double Dx = 3.0 * (A * pw.chord_x[i - 1] + C * pw.chord_x[i]);
    double Dy = 3.0 * (A * pw.chord_y[i - 1] + C * pw.chord_y[i]);
    double d = B - A * c[i - 1];
    c[i] = C / d;
    tx[i] = (Dx - A * tx[i - 1]) / d;
    ty[i] = (Dy - A * ty[i - 1]) / d;
  }
  const bool followed_by_start = b + 1 < p.count && (p.flags[b + 1] & pf::kStart);
  if (p.flags[b] & pf::kTangent) {
    tx[b] = pw.chord_x[b];
    ty[b] = pw.chord_y[b];
  } else if ((p.flags[b] & pf::kCurve) && b != last && !followed_by_start) {
    // kept as it is
  } else {
    double d = 2.0 - c[b - 1];
    tx[b] = (3.0 * pw.chord_x[b - 1] - tx[b - 1]) / d;
    ty[b] = (3.0 * pw.chord_y[b - 1] - ty[b - 1]) / d;
  }
  normalise(tx[b], ty[b]);
  // Back substitution works with t[i+1] already normalised, so the order of subtracting and
  // normalising affects the result.
  for (int32_t i = b - 1; i >= a; --i) {
    tx[i] -= c[i] * tx[i + 1];
    ty[i] -= c[i] * ty[i + 1];
    normalise(tx[i], ty[i]);
  }
}

}  // namespace

// Reads the tangent arrays at j directly, unlike stem_span_biarc, which takes a corner's arriving
// tangent from the store.
int16_t stem_span_sense(const StemOutline& o, const PointWork& pw, int32_t i, int32_t j) {
  const StemPointSet& p = o.points;
  double len, ux, uy, sa, sb, ca, cb;
  stem_unit_direction(p.x[i], p.y[i], p.x[j], p.y[j], len, ux, uy);
  return tangent_sides_test(ux, uy, pw.tx[i], pw.ty[i], pw.tx[j], pw.ty[j], sa, sb, ca, cb);
}

void stem_spline_tangents(const StemOutline& o, int32_t a, int32_t b, int32_t first, int32_t last,
                          PointWork& pw) {
  const StemPointSet& p = o.points;
  if (b <= a) return;
  run_chords(p, a, b, first, last, pw.chord_x, pw.chord_y, pw.chord_len);
  if ((p.flags[b] & pf::kCurve) && p.x[b] == p.x[a] && p.y[b] == p.y[a])
    closed_run_tangents(a, b, p.x, p.y, pw.tx, pw.ty, pw.spline, pw.chord_len);
  else
    open_run_tangents(o, a, b, last, pw);
  if ((p.flags[b] & pf::kCorner) && b >= 2) {
    // Stored after the solve, because the elimination uses these same places of the spline array.
    pw.spline[b - 2] = pw.tx[b];
    pw.spline[b - 1] = pw.ty[b];
  }
  smooth_run_tangents(p, a, b, pw.tx, pw.ty, pw.spline, pw.chord_x, pw.chord_y);
  run_chords(p, a, b, first, last, pw.chord_x, pw.chord_y, pw.chord_len);
  const bool ends_contour = b == last || (b + 1 < p.count && (p.flags[b + 1] & pf::kStart));
  if ((p.flags[b] & pf::kCorner) && ends_contour && p.x[b] == p.x[a] && p.y[b] == p.y[a]) {
    pw.tx[b] = pw.tx[first];
    pw.ty[b] = pw.ty[first];
  }
}

int16_t stem_span_biarc(const StemOutline& o, const PointWork& pw, int32_t i, int32_t j, double& jx,
                        double& jy, double& r0, double& c0x, double& c0y, double& c1x, double& c1y,
                        double& r1) {
  const StemPointSet& p = o.points;
  double L, ux, uy;
  stem_unit_direction(p.x[i], p.y[i], p.x[j], p.y[j], L, ux, uy);
  double t0x = pw.tx[i], t0y = pw.ty[i], t1x, t1y;
  end_tangent(o, pw, j, t1x, t1y);
  double s0, s1, c0, c1;
  int16_t sense = tangent_sides_test(ux, uy, t0x, t0y, t1x, t1y, s0, s1, c0, c1);
  if (sense == kStemNoResult) return kStemNoResult;
  // The chord is split into a0 for the first arc and h for the second, so that both arcs rise
  // equally above it and meet. With L = 10 and both sines 0.5, h = 5, a0 = 5 and both radii are 5
  // / 0.5 = 10. The outputs stay unwritten on the early returns.
  double g = s0 * (1 - c1) + s1 * (1 - c0);
  if (g == 0) return kStemNoResult;
  double h = (1 - c0) * s1 * L / g;
  if (h == 0) return kStemNoResult;
  double a0 = L - h;
  if (a0 == 0) return kStemNoResult;
  double R0 = a0 / s0, R1 = h / s1;
  if (sense == kStemTurnsLeft) {
    R0 = -R0;
    R1 = -R1;
  }
  c0x = p.x[i] - R0 * t0y;
  c0y = p.y[i] + R0 * t0x;
  c1x = p.x[j] - R1 * t1y;
  c1y = p.y[j] + R1 * t1x;
  // The junction is the point of the first arc whose tangent is parallel to the chord.
  jx = c0x + R0 * uy;
  jy = c0y - R0 * ux;
  r0 = R0;
  r1 = R1;
  return kStemOk;
}

// The same computation and constants as the Bezier angle measures of the curve
// fitting.
double stem_angle_delta(double a, double b) { return ::bez_angle_delta(a, b); }

}  // namespace orl::stems
