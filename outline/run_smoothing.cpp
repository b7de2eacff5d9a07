#include "outline/run_smoothing.h"

#include <cmath>

#include "outline/conv_geometry.h"
#include "outline/one_based.h"

namespace orl::outline::smoothing {

namespace {

using F = OneBased<float>;
using CF = OneBased<const float>;
using Codes = OneBased<const std::int16_t>;

// Spline weight of a span: the reciprocal of its length, or 1 for spans of
// 0.1 or less (points that nearly coincide would otherwise dominate).
float span_weight(float len) { return len > 0.1f ? 1.0f / len : 1.0f; }

void normalize(float& x, float& y) {
  float n = std::sqrt(x * x + y * y);
  if (n > 0.0f) {
    x /= n;
    y /= n;
  }
}

struct Span {
  float len, ux, uy, w;
};

Span span_between(CF x, CF y, int p, int q) {
  Span s;
  geom::unit_direction(x[p], y[p], x[q], y[q], s.len, s.ux, s.uy);
  s.w = span_weight(s.len);
  return s;
}

// Sense and sines of a span for the balancing walk.
struct SpanTest {
  int sense;
  float sin_start, sin_end;
};

SpanTest test_span(float ux, float uy, float t1x, float t1y, float t2x, float t2y) {
  SpanTest r;
  float ca = 0.0f, cb = 0.0f;
  geom::test_between_directions(ux, uy, t1x, t1y, t2x, t2y, r.sin_start, r.sin_end, ca, cb,
                                r.sense);
  return r;
}

// One balancing walk over positions s..e of the tangents (wx, wy). Position
// j stands for point point_of(j); corners met ahead store their arriving
// tangent in the spline array when `store_corners` is set.
template <class PointOf>
void balance_walk(int s, int e, Codes codes, CF x, CF y, F wx, F wy, F sp, PointOf point_of,
                  bool store_corners) {
  auto chord = [&](int j, float& ux, float& uy) {
    float len;
    int p = point_of(j), q = point_of(j + 1);
    geom::unit_direction(x[p], y[p], x[q], y[q], len, ux, uy);
  };
  float pux, puy;
  chord(s, pux, puy);
  SpanTest prev = test_span(pux, puy, wx[s], wy[s], wx[s + 1], wy[s + 1]);
  for (int i = s + 1; i <= e - 1; ++i) {
    if (store_corners && codes[i + 1] == 13) {
      sp[i - 1] = wx[i + 1];
      sp[i] = wy[i + 1];
    }
    float ux, uy;
    chord(i, ux, uy);
    SpanTest next = test_span(ux, uy, wx[i], wy[i], wx[i + 1], wy[i + 1]);
    if (prev.sense != 0 && next.sense == 0) {
      wx[i] = ux;
      wy[i] = uy;
      wx[i + 1] = ux;
      wy[i + 1] = uy;
    } else if (prev.sense != 0 && prev.sense == next.sense) {
      int changed = 0;
      limit_tangent_turn(prev.sense, prev.sin_start, prev.sin_end, next.sin_start,
                         next.sin_end, wx[i], wy[i], changed);
      if (changed) next = test_span(ux, uy, wx[i], wy[i], wx[i + 1], wy[i + 1]);
    }
    prev = next;
  }
}

}  // namespace

void span_end_tangent(const std::int16_t* codes_in, const RunWork& w, int i, float& ex,
                      float& ey) {
  Codes codes(codes_in);
  F tx(w.tangent_x), ty(w.tangent_y), sp(w.spline);
  if (codes[i + 1] != 14) {
    ex = sp[i - 1];
    ey = sp[i];
  } else {
    ex = tx[i + 1];
    ey = ty[i + 1];
  }
}


void limit_tangent_turn(int sense, float a, float b, float c, float d, float& tx, float& ty,
                        int& changed) {
  changed = 0;
  float k = 0.7f * static_cast<float>(sense);
  float A = k * (a - b);
  float B = k * (c - d);
  float S = 0.7f * (A + B);
  float P = k * S;
  if (P >= 0.0f) {
    if (P < 0.01f) return;
    if (k * B < P) S = B;
  } else {
    if (P > -0.01f) return;
    if (k * A > P) S = A;
  }
  float C = std::sqrt(std::fmax(0.0f, 1.0f - S * S));
  float nx = C * tx - S * ty;
  float ny = S * tx + C * ty;
  tx = nx;
  ty = ny;
  changed = 1;
}

void run_chords(int s, int e, int first, int last, const std::int16_t* codes_in,
                const float* x_in, const float* y_in, float* cx_in, float* cy_in,
                float* cl_in) {
  Codes codes(codes_in);
  CF x(x_in), y(y_in);
  F cx(cx_in), cy(cy_in), cl(cl_in);
  for (int i = s; i <= e - 1; ++i)
    geom::unit_direction(x[i], y[i], x[i + 1], y[i + 1], cl[i], cx[i], cy[i]);
  if (codes[s] == 15 && s != first && s > 1)
    geom::unit_direction(x[s - 1], y[s - 1], x[s], y[s], cl[s - 1], cx[s - 1], cy[s - 1]);
  if (codes[e] == 15) {
    int to = (e == last || codes[e + 1] == 12) ? first + 1 : e + 1;
    geom::unit_direction(x[e], y[e], x[to], y[to], cl[e], cx[e], cy[e]);
  }
}

void closed_run_tangents(int s, int e, const float* x_in, const float* y_in, float* tx_in,
                         float* ty_in, float* sp_in, float* cl_in) {
  CF x(x_in), y(y_in);
  F tx(tx_in), ty(ty_in), g(sp_in), f(cl_in);
  const int n = e - s;  // unknowns at points s..e-1; point e repeats s
  if (n < 2) {
    for (int i = s; i <= e; ++i) {
      tx[i] = 1.0f;
      ty[i] = 0.0f;
    }
    return;
  }
  auto span = [&](int p) { return span_between(x, y, p, p + 1); };
  // Row k of the cyclic system, for point s+k, between spans prev and next.
  struct Row {
    float a, b, c, rx, ry;
  };
  auto row = [](const Span& pv, const Span& nx) {
    return Row{pv.w, 2.0f * (pv.w + nx.w), nx.w, 3.0f * (pv.w * pv.ux + nx.w * nx.ux),
               3.0f * (pv.w * pv.uy + nx.w * nx.uy)};
  };
  // Elimination: row k becomes t_k + g_k t_(k+1) + f_k t_(n-1) = d_k, the
  // fill-in column f held in the chord-length array.
  Span prev = span(e - 1);
  Span next = span(s);
  Row r = row(prev, next);
  g[s] = r.c / r.b;
  f[s] = r.a / r.b;
  tx[s] = r.rx / r.b;
  ty[s] = r.ry / r.b;
  for (int k = 1; k <= n - 2; ++k) {
    int p = s + k;
    prev = next;
    next = span(p);
    r = row(prev, next);
    float m = r.b - r.a * g[p - 1];
    g[p] = r.c / m;
    f[p] = -r.a * f[p - 1] / m;
    tx[p] = (r.rx - r.a * tx[p - 1]) / m;
    ty[p] = (r.ry - r.a * ty[p - 1]) / m;
  }
  // Last row: c t_0 + a t_(n-2) + b t_(n-1) = r, reduced by the rows above.
  Row lr = row(span(e - 2), span(e - 1));
  float h = lr.c, bb = lr.b, rx = lr.rx, ry = lr.ry;
  for (int j = 0; j <= n - 3; ++j) {
    int p = s + j;
    rx -= h * tx[p];
    ry -= h * ty[p];
    bb -= h * f[p];
    h = -h * g[p];
  }
  const int pl = e - 1, pm = e - 2;
  float h2 = h + lr.a;
  rx -= h2 * tx[pm];
  ry -= h2 * ty[pm];
  bb -= h2 * (g[pm] + f[pm]);
  tx[pl] = rx / bb;
  ty[pl] = ry / bb;
  if (n >= 2) {
    float gf = g[pm] + f[pm];
    tx[pm] = tx[pm] - gf * tx[pl];
    ty[pm] = ty[pm] - gf * ty[pl];
  }
  for (int k = n - 3; k >= 0; --k) {
    int p = s + k;
    tx[p] = tx[p] - g[p] * tx[p + 1] - f[p] * tx[pl];
    ty[p] = ty[p] - g[p] * ty[p + 1] - f[p] * ty[pl];
  }
  tx[e] = tx[s];
  ty[e] = ty[s];
  for (int i = s; i <= e; ++i) normalize(tx[i], ty[i]);
}

void balance_run_tangents(int s, int e, const std::int16_t* codes_in, const float* x_in,
                          const float* y_in, float* tx_in, float* ty_in, float* sp_in,
                          float* cx_in, float* cy_in) {
  if (e - s < 1) return;
  Codes codes(codes_in);
  CF x(x_in), y(y_in);
  F tx(tx_in), ty(ty_in), sp(sp_in), fx(cx_in), fy(cy_in);
  // Forward: on a copy of the spline tangents in the chord arrays.
  for (int i = s; i <= e; ++i) {
    fx[i] = tx[i];
    fy[i] = ty[i];
  }
  balance_walk(s, e, codes, x, y, fx, fy, sp, [](int j) { return j; }, true);
  // Backward: the spline tangents reversed and negated in place, walked over
  // the reversed points.
  for (int i = s, j = e; i < j; ++i, --j) {
    std::swap(tx[i], tx[j]);
    std::swap(ty[i], ty[j]);
  }
  for (int i = s; i <= e; ++i) {
    tx[i] = -tx[i];
    ty[i] = -ty[i];
  }
  balance_walk(s, e, codes, x, y, tx, ty, sp, [s, e](int j) { return s + e - j; }, false);
  // Each point's tangent: the sum of its forward and its backward result.
  auto combine = [](float ax, float ay, float& rx, float& ry) {
    rx = ax;
    ry = ay;
    if (rx == 0.0f && ry == 0.0f) {
      ry = 1.0f;
      return;
    }
    normalize(rx, ry);
  };
  for (int i = s, j = e; i <= j; ++i, --j) {
    float ix = fx[i] - tx[j], iy = fy[i] - ty[j];
    float jx = fx[j] - tx[i], jy = fy[j] - ty[i];
    combine(ix, iy, tx[i], ty[i]);
    if (j != i) combine(jx, jy, tx[j], ty[j]);
  }
  if (codes[e] != 14 && e - 2 >= 1) {
    sp[e - 2] = tx[e];
    sp[e - 1] = ty[e];
  }
}

void smooth_run_tangents(int s, int e, int first, int last, const std::int16_t* codes_in,
                         const float* x_in, const float* y_in, const RunWork& w) {
  Codes codes(codes_in);
  CF x(x_in), y(y_in);
  F tx(w.tangent_x), ty(w.tangent_y), sp(w.spline), cx(w.chord_x), cy(w.chord_y),
      cl(w.chord_len);
  if (e <= s) return;

  if (codes[e] == 14 && codes[s] == 12 && x[e] == x[s] && y[e] == y[s]) {
    closed_run_tangents(s, e, x_in, y_in, w.tangent_x, w.tangent_y, w.spline, w.chord_len);
  } else {
    run_chords(s, e, first, last, codes_in, x_in, y_in, w.chord_x, w.chord_y, w.chord_len);
    // Tridiagonal system over s..e, solved by forward elimination (factors
    // in the spline array, reduced right-hand sides in the tangent arrays)
    // and back substitution.
    float b, c, rx, ry;
    if (codes[s] == 15 && s != first && s > 1) {
      b = 1.0f, c = 0.0f, rx = cx[s - 1], ry = cy[s - 1];
    } else if (codes[s] == 14) {
      b = 1.0f, c = 0.0f, rx = tx[s], ry = ty[s];
    } else {
      b = 2.0f, c = 1.0f, rx = 3.0f * cx[s], ry = 3.0f * cy[s];
    }
    sp[s] = c / b;
    tx[s] = rx / b;
    ty[s] = ry / b;
    for (int i = s + 1; i <= e - 1; ++i) {
      float wp = span_weight(cl[i - 1]);
      float wn = span_weight(cl[i]);
      float a = wp;
      b = 2.0f * (wp + wn);
      c = wn;
      rx = 3.0f * (wp * cx[i - 1] + wn * cx[i]);
      ry = 3.0f * (wp * cy[i - 1] + wn * cy[i]);
      float m = b - a * sp[i - 1];
      sp[i] = c / m;
      tx[i] = (rx - a * tx[i - 1]) / m;
      ty[i] = (ry - a * ty[i - 1]) / m;
    }
    float a;
    if (codes[e] == 15) {
      a = 0.0f, b = 1.0f, rx = cx[e], ry = cy[e];
    } else if (codes[e] == 14 && e != last && codes[e + 1] > 12) {
      a = 0.0f, b = 1.0f, rx = tx[e], ry = ty[e];
    } else {
      a = 1.0f, b = 2.0f, rx = 3.0f * cx[e - 1], ry = 3.0f * cy[e - 1];
    }
    float m = b - a * sp[e - 1];
    tx[e] = (rx - a * tx[e - 1]) / m;
    ty[e] = (ry - a * ty[e - 1]) / m;
    // Back substitution, each tangent normalised once its successor is used.
    float nx = tx[e], ny = ty[e];
    normalize(tx[e], ty[e]);
    for (int i = e - 1; i >= s; --i) {
      float vx = tx[i] - sp[i] * nx;
      float vy = ty[i] - sp[i] * ny;
      nx = vx;
      ny = vy;
      tx[i] = vx;
      ty[i] = vy;
      normalize(tx[i], ty[i]);
    }
    if (codes[e] == 13 && e - 2 >= 1) {
      sp[e - 2] = tx[e];
      sp[e - 1] = ty[e];
    }
  }

  balance_run_tangents(s, e, codes_in, x_in, y_in, w.tangent_x, w.tangent_y, w.spline,
                       w.chord_x, w.chord_y);
  run_chords(s, e, first, last, codes_in, x_in, y_in, w.chord_x, w.chord_y, w.chord_len);

  if (codes[e] == 13 && (e == last || codes[e + 1] == 12) && x[e] == x[s] && y[e] == y[s]) {
    tx[e] = tx[first];
    ty[e] = ty[first];
  }
}

}  // namespace orl::outline::smoothing
