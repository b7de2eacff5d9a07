/*
 * Computes and smooths unit tangents along the runs of an outline, with chord and line
 * intersection helpers. Open runs go through smooth_run_tangents, which lets balance_walk pass
 * once forward and once backward and averages both results. At each inner point the walk asks
 * tangent_sides_test how the tangents lie to the chord, and rotate_tangent evens out the imbalance
 * of the two adjoining spans. Closed runs instead solve one cyclic linear system for all points at
 * once.
 */
#include "stems/run_tangents.h"

#include <cmath>
#include <utility>

#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

int16_t tangent_sides_test(double ux, double uy, double t1x, double t1y, double t2x, double t2y,
                           double& sinA, double& sinB, double& cosA, double& cosB) {
  int16_t status = kStemTurnsRight;
  // Positive means left of the chord. For chord (1, 0) with tangents (0.8, 0.6) and (0.8, -0.6)
  // the sines are 0.6 and -0.6; the product is negative, so the result is kStemTurnsLeft and both
  // sines come out as 0.6.
  sinA = t1y * ux - t1x * uy;
  sinB = t2y * ux - t2x * uy;
  cosA = ux * t1x + uy * t1y;
  cosB = ux * t2x + uy * t2y;
  if (sinA * sinB > 0) return kStemNoResult;
  if (sinA > 0) status = kStemTurnsLeft;
  sinA = std::fabs(sinA);
  sinB = std::fabs(sinB);
  if (sinA < 0.0015 || sinB < 0.0015) return kStemNoResult;
  if (cosA < 0.1 || cosB < 0.1) return kStemNoResult;
  return status;
}

namespace {
void chord(const StemPointSet& p, int32_t from, int32_t to, int32_t at, double* cx, double* cy, double* cl) {
  stem_unit_direction(p.x[from], p.y[from], p.x[to], p.y[to], cl[at], cx[at], cy[at]);
}
}  // namespace

void run_chords(const StemPointSet& p, int32_t a, int32_t b, int32_t first, int32_t last, double* cx,
                double* cy, double* cl) {
  int32_t start = (p.flags[a] & pf::kTangent) && first < a ? a - 1 : a;
  for (int32_t k = start; k <= b - 1; ++k) chord(p, k, k + 1, k, cx, cy, cl);
  if (p.flags[b] & pf::kTangent) {
    // The last point of a contour repeats its first, so the span leaving it leads to first + 1.
    if (b == last || (b + 1 < p.count && (p.flags[b + 1] & pf::kStart)))
      chord(p, b, first + 1, b, cx, cy, cl);
    else
      chord(p, b, b + 1, b, cx, cy, cl);
  }
}

int16_t rotate_tangent(int16_t s, double pA, double pB, double cA, double cB, double& x, double& y) {
  double f = 0.7 * s;
  double P = (pA - pB) * f;
  double Q = (cA - cB) * f;
  double h = (P + Q) * 0.7;
  double l = h * f;
  if (l < 0) {
    if (l > -0.01) return kStemTangentKept;
    if (P * f > l) h = P;
  } else {
    if (l < 0.01) return kStemTangentKept;
    if (Q * f < l) h = Q;
  }
  // Sines between 0 and 1 keep h within 0.98, so the root is real.
  double c = std::sqrt(1.0 - h * h);
  double nx = c * x - h * y, ny = h * x + c * y;
  x = nx;
  y = ny;
  return kStemTangentRotated;
}

namespace {

// One balancing walk over a..b. tangent(k) reads the spline tangents in walk
// order; chord_from(k) gives the point at which the chord of walk step k
// starts and chord_to(k) where it ends; the results go to out_x/out_y.
template <class Tangent, class Store>
void balance_walk(const StemPointSet& p, int32_t a, int32_t b, Tangent tangent, Store corner_store,
                  int32_t (*from)(int32_t, int32_t, int32_t), int32_t (*to)(int32_t, int32_t, int32_t),
                  double* out_x, double* out_y) {
  double ux, uy, len;
  segment_direction(p.x[from(a, a, b)], p.y[from(a, a, b)], p.x[to(a, a, b)], p.y[to(a, a, b)], len, ux, uy);
  double t0x, t0y, cx, cy;
  tangent(a, t0x, t0y);
  tangent(a + 1, cx, cy);
  double pA, pB, c0, c1;
  int16_t prev = tangent_sides_test(ux, uy, t0x, t0y, cx, cy, pA, pB, c0, c1);
  for (int32_t i = a + 1; i <= b - 1; ++i) {
    double nx, ny;
    if (!corner_store(i, nx, ny)) tangent(i + 1, nx, ny);
    segment_direction(p.x[from(i, a, b)], p.y[from(i, a, b)], p.x[to(i, a, b)], p.y[to(i, a, b)], len, ux, uy);
    double cA, cB;
    int16_t status = tangent_sides_test(ux, uy, cx, cy, nx, ny, cA, cB, c0, c1);
    if (prev != kStemNoResult) {
      // A span without a usable bend is treated as straight: both its ends take the chord
      // direction, and with prev then at kStemNoResult the next step leaves point i + 1 alone.
      if (status == kStemNoResult) {
        cx = nx = ux;
        cy = ny = uy;
        out_x[i] = out_x[i + 1] = ux;
        out_y[i] = out_y[i + 1] = uy;
      } else if (status == prev) {
        if (rotate_tangent(prev == kStemTurnsRight ? 1 : -1, pA, pB, cA, cB, cx, cy) == kStemTangentRotated) {
          // The rotation changed the sines of the current span, which the next step reads as pA
          // and pB.
          status = tangent_sides_test(ux, uy, cx, cy, nx, ny, cA, cB, c0, c1);
          out_x[i] = cx;
          out_y[i] = cy;
        }
      }
    }
    prev = status;
    pA = cA;
    pB = cB;
    cx = nx;
    cy = ny;
  }
  out_x[b] = cx;
  out_y[b] = cy;
}

int32_t fwd_from(int32_t i, int32_t, int32_t) { return i; }
int32_t fwd_to(int32_t i, int32_t, int32_t) { return i + 1; }
// With a = 2 and b = 5, walk step 2 runs from point 5 to point 4.
int32_t back_from(int32_t i, int32_t a, int32_t b) { return a + b - i; }
int32_t back_to(int32_t i, int32_t a, int32_t b) { return a + b - i - 1; }

}  // namespace

void smooth_run_tangents(const StemPointSet& p, int32_t a, int32_t b, double* tx, double* ty,
                         double* store, double* sx, double* sy) {
  if (b - a < 1) return;
  // The walk writes only b and the points it changes, so the scratch arrays must start as copies.
  for (int32_t k = a; k <= b; ++k) {
    sx[k] = tx[k];
    sy[k] = ty[k];
  }
  // Forward pass into the scratch arrays; a corner ahead is entered with its
  // stored arriving tangent.
  balance_walk(
      p, a, b, [&](int32_t k, double& x, double& y) { x = tx[k]; y = ty[k]; },
      [&](int32_t i, double& x, double& y) {
        if (!(p.flags[i + 1] & pf::kCorner) || i < 1) return false;
        x = store[i - 1];
        y = store[i];
        return true;
      },
      fwd_from, fwd_to, sx, sy);
  // The tangents reversed and negated describe the run walked from b to a.
  for (int32_t i = a, j = b; i <= j; ++i, --j) {
    double xi = tx[i], yi = ty[i];
    tx[i] = -tx[j];
    ty[i] = -ty[j];
    tx[j] = -xi;
    ty[j] = -yi;
  }
  // Working in place is possible because each step has read tangent i + 1 before it can overwrite
  // it.
  balance_walk(
      p, a, b, [&](int32_t k, double& x, double& y) { x = tx[k]; y = ty[k]; },
      [](int32_t, double&, double&) { return false; }, back_from, back_to, tx, ty);
  for (int32_t k = a; k <= b; ++k) {
    // Subtracting the backward result at the mirrored index undoes its negation, so this is the
    // sum of both directions.
    double vx = sx[k] - tx[a + b - k], vy = sy[k] - ty[a + b - k];
    double n = std::sqrt(vx * vx + vy * vy);
    if (n > 0) {
      sx[k] = vx / n;
      sy[k] = vy / n;
    } else {
      sx[k] = 0.0;
      sy[k] = 1.0;
    }
  }
  for (int32_t k = a; k <= b; ++k) {
    tx[k] = sx[k];
    ty[k] = sy[k];
  }
  if (!(p.flags[b] & pf::kCurve) && b >= 2) {
    store[b - 2] = tx[b];
    store[b - 1] = ty[b];
  }
}

// Neighbouring tangents are coupled by inverse chord lengths. On a unit square walked
// counterclockwise, the point between chords (1, 0) and (0, 1) has right side (3, 3); its
// neighbours' tangents cancel, so 4T = (3, 3) gives (0.75, 0.75), normalised to about (0.707,
// 0.707).
void closed_run_tangents(int32_t a, int32_t b, const double* x, const double* y, double* tx, double* ty,
                         double* coef, double* border) {
  const int32_t n = b - a;  // unknowns T(a) .. T(b-1)
  if (n < 1) return;
  // Inverse chord lengths h(k) and unit chords u(k) of the segments a..b-1;
  // segment a-1 is the closing segment b-1 -> b.
  auto seg = [&](int32_t k, double& h, double& ux, double& uy) {
    if (k < a) k = b - 1;
    double len;
    segment_direction(x[k], y[k], x[k + 1], y[k + 1], len, ux, uy);
    // Chords shorter than 0.1 weigh 1 instead of more than 10, which also avoids a division by
    // zero.
    h = len >= 0.1 ? 1.0 / len : 1.0;
  };
  // Row j: A T(j-1) + B T(j) + C T(j+1) = D, cyclic. Forward elimination keeps
  // the coefficient of T(b-1) in the border column; tx/ty hold the eliminated
  // right-hand sides.
  auto row = [&](int32_t j, double& A, double& B, double& C, double& Dx, double& Dy) {
    double h0, u0x, u0y, h1, u1x, u1y;
    seg(j - 1, h0, u0x, u0y);
    seg(j, h1, u1x, u1y);
    A = h0;
    B = 2.0 * (h0 + h1);
    C = h1;
    Dx = 3.0 * (h0 * u0x + h1 * u1x);
    Dy = 3.0 * (h0 * u0y + h1 * u1y);
  };
  double A, B, C, Dx, Dy;
  // With one unknown, T(j-1), T(j) and T(j+1) are the same tangent, so the coefficients add up.
  if (n == 1) {
    row(a, A, B, C, Dx, Dy);
    double s = A + B + C;
    tx[a] = Dx / s;
    ty[a] = Dy / s;
  } else {
    const int32_t m = b - 1;  // the last unknown
    for (int32_t j = a; j < m; ++j) {
      row(j, A, B, C, Dx, Dy);
      if (j == a) {
        coef[j] = C / B;
        border[j] = A / B;
        tx[j] = Dx / B;
        ty[j] = Dy / B;
      } else {
        double d = B - A * coef[j - 1];
        coef[j] = C / d;
        border[j] = -A * border[j - 1] / d;
        tx[j] = (Dx - A * tx[j - 1]) / d;
        ty[j] = (Dy - A * ty[j - 1]) / d;
      }
    }
    // Back substitution in terms of T(m): T(j) = p(j) + q(j) T(m), with p in
    // tx/ty and q in the border column.
    border[m - 1] = -(coef[m - 1] + border[m - 1]);
    for (int32_t j = m - 2; j >= a; --j) {
      tx[j] -= coef[j] * tx[j + 1];
      ty[j] -= coef[j] * ty[j + 1];
      border[j] = -coef[j] * border[j + 1] - border[j];
    }
    row(m, A, B, C, Dx, Dy);
    // T(m+1) is T(a) by periodicity; inserting p + q T(m) for both neighbours leaves one equation
    // in T(m).
    double s = B + A * border[m - 1] + C * border[a];
    tx[m] = (Dx - A * tx[m - 1] - C * tx[a]) / s;
    ty[m] = (Dy - A * ty[m - 1] - C * ty[a]) / s;
    for (int32_t j = a; j < m; ++j) {
      tx[j] += border[j] * tx[m];
      ty[j] += border[j] * ty[m];
    }
  }
  tx[b] = tx[a];
  ty[b] = ty[a];
  for (int32_t j = a; j <= b; ++j) {
    double len = std::sqrt(tx[j] * tx[j] + ty[j] * ty[j]);
    if (len > 0 && std::isfinite(len)) {
      tx[j] /= len;
      ty[j] /= len;
    } else {
      // A zero tangent sum: the chord leaving the point stands in.
      double h, ux, uy;
      // Point b has no leaving segment in the run and takes that of a, which keeps both ends
      // equal.
      seg(j < b ? j : a, h, ux, uy);
      tx[j] = ux;
      ty[j] = uy;
    }
  }
}

int16_t intersect_lines_double(double x1, double y1, double x2, double y2, double x3, double y3,
                               double x4, double y4, double& x, double& y) {
  // D grows with the lengths of the given pieces as well as their angle. Lines (0, 0)-(2, 2) and
  // (0, 2)-(2, 0) give D = -8, m = 0, n = -4 and the point (1, 1).
  double D = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
  if (std::fabs(D) < 1e-10) return kStemNoResult;
  double m = x1 * y2 - y1 * x2, n = x3 * y4 - y3 * x4;
  x = (m * (x3 - x4) - (x1 - x2) * n) / D;
  y = (m * (y3 - y4) - (y1 - y2) * n) / D;
  return kStemOk;
}

}  // namespace orl::stems
