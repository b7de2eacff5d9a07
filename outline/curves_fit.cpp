// Conic fits of one piece's samples and the quadratic (TrueType) piece
// fitting. Errors are algebraic: the value of the conic's implicit equation
// over the length of its gradient at each sample.
#include <cmath>
#include <vector>

#include "outline/curves_internal.h"

namespace orl::outline::curves {

namespace {

double dcross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The conic of control offset v and g = (1 - sigma^2) / sigma^2 through
// samples[0] and samples[n]; largest |F| / |grad F| over samples 0..n-1.
bool implicit_error(const SampleView& s, Vec v, double g, double& error) {
  Vec c = s.chord();
  double d = 2.0 * dcross(c.x, c.y, v.x, v.y);
  if (d == 0.0) return false;
  double ex = c.x - 2.0 * v.x;
  double ey = c.y - 2.0 * v.y;
  double a11 = (ex * ex + g * c.x * c.x) / d;
  double a22 = (ey * ey + g * c.y * c.y) / d;
  double a12 = -(ex * ey + g * c.x * c.y) / d;
  double worst = 0.0;
  Vec p0 = s.at(0);
  for (int k = 0; k < s.n; ++k) {
    double sx = static_cast<double>(s.at(k).x) - p0.x;
    double sy = static_cast<double>(s.at(k).y) - p0.y;
    double f = a22 * sx * sx + a11 * sy * sy + 2.0 * a12 * sx * sy + 2.0 * v.x * sy - 2.0 * v.y * sx;
    double gx = 2.0 * (v.y - a22 * sx - a12 * sy);
    double gy = 2.0 * (v.x + a12 * sx + a11 * sy);
    double gl = std::sqrt(gx * gx + gy * gy);
    if (gl == 0.0) {
      if (f != 0.0) worst = HUGE_VAL;  // a singular point off the curve
      continue;
    }
    double e = std::fabs(f) / gl;
    if (e > worst) worst = e;
  }
  error = worst;
  return true;
}

// True when the control offset v projects inside the chord c.
bool projects_inside(Vec v, Vec c) {
  return !(dot(v, c) < 0.0f || dot(c - v, c) < 0.0f);
}

}  // namespace

double chord_deviation(const SampleView& s) {
  Vec c = s.chord();
  float l = length(c);
  double worst = 0.0;
  for (int k = 1; k < s.n; ++k) {
    Vec d = s.at(k) - s.at(0);
    double e = l > 0.0f ? std::fabs(cross(c, d)) / l : length(d);
    if (e > worst) worst = e;
  }
  return worst;
}

double conic_error(const SampleView& s, Vec v, double sigma) {
  double g = (1.0 - sigma * sigma) / (sigma * sigma);
  double e = 0.0;
  return implicit_error(s, v, g, e) ? e : 0.0;
}

bool parabola_error(const SampleView& s, Vec v, double& error) {
  return implicit_error(s, v, 0.0, error);
}

bool tangent_intersection(const SampleView& s, Vec t0, Vec t1, Vec& control) {
  Vec c = s.chord();
  float l = length(c);
  Vec u = l > 0.0f ? Vec{c.x / l, c.y / l} : Vec{0.0f, 0.0f};
  float x01 = cross(t0, t1);
  if (std::fabs(cross(u, t0)) <= 0.001f || std::fabs(cross(u, t1)) <= 0.001f || x01 == 0.0f)
    return false;
  float a = cross(c, t1);
  float b = cross(c, t0);
  if (a == 0.0f || b == 0.0f || (a > 0.0f) == (b > 0.0f)) return false;
  control = s.at(0) + (a / x01) * t0;
  return true;
}

ConicFit ratio_fit(const SampleView& s, Vec t0, Vec t1, bool single_sums) {
  ConicFit r;
  Vec c = s.chord();
  float x01 = cross(t0, t1);
  if (std::fabs(x01) <= 0.001f) {
    if (dot(t0, t1) < 0.0f) {
      r.error = 99.0;
      r.w = 1.0;
    }
    return r;
  }
  Vec v = (cross(c, t1) / x01) * t0;
  r.v = v;
  double sum_a = 0.0, sum_b = 0.0;
  float fsum_a = 0.0f, fsum_b = 0.0f;
  Vec p0 = s.at(0);
  for (int k = 1; k < s.n; ++k) {
    Vec sk = s.at(k) - p0;
    if (single_sums) {
      float alpha = cross(sk, v) / 2.0f;
      float beta = cross(c, sk) / 2.0f;
      float g = cross(c, v) / 2.0f;
      fsum_a += beta * beta;
      fsum_b += (g - alpha - beta) * alpha * 4.0f;
    } else {
      double alpha = dcross(sk.x, sk.y, v.x, v.y) / 2.0;
      double beta = dcross(c.x, c.y, sk.x, sk.y) / 2.0;
      double g = dcross(c.x, c.y, v.x, v.y) / 2.0;
      sum_a += beta * beta;
      sum_b += (g - alpha - beta) * alpha * 4.0;
    }
  }
  if (single_sums) {
    sum_a = fsum_a;
    sum_b = fsum_b;
  }
  if (sum_a > 0.0 && sum_b > 0.0) {
    double sigma = std::sqrt(sum_a / sum_b);
    if (sigma > 0.001) {
      r.error = conic_error(s, v, sigma);
      r.w = sigma / (sigma + 1.0);
      if (r.w > 0.75) {
        r.error = conic_error(s, v, 3.0);
        r.w = 0.75;
      }
    }
  }
  if (!projects_inside(v, c)) {
    if (s.n < 4)
      r.w = 0.0;
    else
      r.error = 99.0;
  }
  return r;
}

ConicFit free_conic_fit(const SampleView& s) {
  ConicFit r;
  Vec c = s.chord();
  double cx = c.x, cy = c.y;
  double cc = cx * cx + cy * cy;
  if (cc == 0.0) {
    r.has_result = false;
    return r;
  }
  double m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  double rhs[3] = {0, 0, 0};
  Vec p0 = s.at(0);
  for (int k = 0; k < s.n; ++k) {
    double sx = static_cast<double>(s.at(k).x) - p0.x;
    double sy = static_cast<double>(s.at(k).y) - p0.y;
    double a[3] = {sy * cy - sy * sy, sx * cx - sx * sx, cy * sx + cx * sy - 2.0 * sx * sy};
    double b = cx * sy - cy * sx;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += a[i] * a[j];
      rhs[i] += a[i] * b;
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] /= cc;
    rhs[i] /= cc;
  }
  auto det3 = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  double det = det3(m);
  if (std::fabs(det) <= 1e-7) {
    r.w = 0.0;  // a straight line
    return r;
  }
  double sol[3];
  for (int col = 0; col < 3; ++col) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = (j == col) ? rhs[i] : m[i][j];
    sol[col] = det3(t) / det;
  }
  double p = sol[0], q = sol[1], z = sol[2];
  Vec v{static_cast<float>((cx - z * cx - cy * p) / 2.0), static_cast<float>((cx * q + cy * z + cy) / 2.0)};
  if (!projects_inside(v, c)) {
    r.has_result = false;
    return r;
  }
  double radicand = q * p + 1.0 - z * z;
  double sigma = radicand > 0.0 ? 1.0 / std::sqrt(radicand) : 1.0;
  r.v = v;
  r.error = conic_error(s, v, sigma);
  r.w = sigma / (sigma + 1.0);
  return r;
}

namespace {

enum class PieceKind { straight, one_control, two_controls, split };

struct PieceResult {
  PieceKind kind = PieceKind::straight;
  Vec c1, c2;  // absolute control points
};

// Splits the conic of control offset v and weight w into two quadratics,
// meeting at the conic's middle M, whose controls lie on the end tangents and
// on the line through M parallel to the chord. Each half's parabola error
// must stay within the tolerance.
bool split_conic(const SampleView& s, Vec v, double w, Vec t0, Vec t1, float tol, Vec& q1_abs,
                 Vec& q2_abs) {
  Vec c = s.chord();
  float cl = length(c);
  if (cl == 0.0f || w >= 1.0) return false;
  double sig = w / (1.0 - w);
  double den_m = (sig - 1.0) / 2.0 + 1.0;
  Vec m{static_cast<float>((c.x / 4.0 + sig * v.x / 2.0) / den_m),
        static_cast<float>((c.y / 4.0 + sig * v.y / 2.0) / den_m)};
  Vec u{c.x / cl, c.y / cl};

  Vec q1{0.0f, 0.0f};
  float d1 = cross(t0, u);
  float a1 = cross(m, u);
  float b1 = cross(m, t0);
  if (d1 != 0.0f && ((a1 > 0.0f && b1 < 0.0f) || (a1 < 0.0f && b1 > 0.0f))) q1 = (a1 / d1) * t0;

  Vec q2{0.0f, 0.0f};
  Vec cm = c - m;
  float d2 = cross(u, t1);
  float a2 = cross(cm, t1);
  float b2 = cross(cm, u);
  if (d2 != 0.0f && ((a2 > 0.0f && b2 < 0.0f) || (a2 < 0.0f && b2 > 0.0f))) q2 = (a2 / d2) * u;

  // Samples of the two halves, the sample nearest beyond M replaced by M.
  Vec p0 = s.at(0);
  Vec m_abs = p0 + m;
  float mdist = length(m);
  int split_at = -1;
  for (int k = 0; k <= s.n; ++k) {
    if (length(s.at(k) - p0) >= mdist) {
      split_at = k;
      break;
    }
  }
  if (split_at <= 0) return false;
  std::array<Vec, kMaxSamples + 1> first_half{};
  std::array<Vec, kMaxSamples + 1> second_half{};
  int n1 = 0;
  for (int k = 0; k < split_at; ++k) first_half[n1++] = s.at(k);
  first_half[n1] = m_abs;
  int n2 = 0;
  second_half[0] = m_abs;
  for (int k = split_at + 1; k <= s.n; ++k) second_half[++n2] = s.at(k);
  if (n2 == 0) second_half[++n2] = s.at(s.n);

  double e1 = 0.0, e2 = 0.0;
  SampleView h1{first_half.data(), n1};
  SampleView h2{second_half.data(), n2};
  if (!parabola_error(h1, q1, e1) || e1 > tol) return false;
  if (!parabola_error(h2, q2, e2) || e2 > tol) return false;
  q1_abs = p0 + q1;
  q2_abs = m_abs + q2;
  return true;
}

PieceResult conic_piece(const SampleView& s, Vec t0, Vec t1, const ConicFit& fit, float tol) {
  PieceResult r;
  if (fit.w <= 0.0) {
    // No conic with these end tangents (an inflection inside the piece, or
    // tangents parallel to each other): a straight line, but only when the
    // samples lie within the tolerance of the chord.
    if (chord_deviation(s) > tol) r.kind = PieceKind::split;
    return r;
  }
  if (fit.error > tol) {
    r.kind = PieceKind::split;
    return r;
  }
  double pe = 0.0;
  if (!parabola_error(s, fit.v, pe)) {
    if (chord_deviation(s) > tol) r.kind = PieceKind::split;
    return r;
  }
  if (pe <= tol) {
    r.kind = PieceKind::one_control;
    r.c1 = s.at(0) + fit.v;
    return r;
  }
  if (split_conic(s, fit.v, fit.w, t0, t1, tol, r.c1, r.c2)) {
    r.kind = PieceKind::two_controls;
    return r;
  }
  r.kind = PieceKind::split;
  return r;
}

// The curve through samples start..end as a polyline: between two samples
// the cubic with their tangents and handles a third of their distance
// long (within a small fraction of the circular arc the samples lie on),
// `per` chords each.
void sample_curve(const SampleSet& s, int start, int end, int per, std::vector<Vec>& out) {
  out.clear();
  out.push_back(s.p[start]);
  for (int k = start; k < end; ++k) {
    const Vec a = s.p[k], b = s.p[k + 1];
    const float h = length(b - a) / 3.0f;
    const Vec c1 = a + h * s.t[k], c2 = b - h * s.t[k + 1];
    for (int i = 1; i <= per; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(per), u = 1.0f - t;
      out.push_back(i == per ? b : (u * u * u) * a + (3.0f * t * u * u) * c1 + (3.0f * t * t * u) * c2 + (t * t * t) * b);
    }
  }
}

// The piece's quadratics (or its chord) from samples[start] to
// samples[end] as a polyline, chords short enough to leave the curve by a
// small fraction of the tolerance.
void piece_curve(const PieceResult& r, Vec a, Vec b, float tol, std::vector<Vec>& out) {
  out.clear();
  out.push_back(a);
  auto quad = [&](Vec p0, Vec c, Vec p2) {
    // A quadratic's chords of n pieces leave it by |p0 - 2c + p2| / (4 n^2).
    const float bend = length(p0 - 2.0f * c + p2);
    const float sag = std::fmax(0.02f * tol, 1e-3f);
    const float pieces = std::ceil(std::sqrt(bend / (4.0f * sag)));
    // (A bend that is not a number takes the most pieces.)
    const int n = pieces < 4.0f ? 4 : (pieces <= 256.0f ? static_cast<int>(pieces) : 256);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n), u = 1.0f - t;
      out.push_back(i == n ? p2 : (u * u) * p0 + (2.0f * u * t) * c + (t * t) * p2);
    }
  };
  switch (r.kind) {
    case PieceKind::one_control:
      quad(a, r.c1, b);
      break;
    case PieceKind::two_controls: {
      const Vec m = 0.5f * (r.c1 + r.c2);
      quad(a, r.c1, m);
      quad(m, r.c2, b);
      break;
    }
    default:
      out.push_back(b);
      break;
  }
}

// Whether every point of `from` lies within `tol` of the polyline `to`.
// Both run along the same curve from the same start, so the search starts
// at the segment that answered last and goes either way from it.
bool polyline_within(const std::vector<Vec>& from, const std::vector<Vec>& to, float tol) {
  const int segs = static_cast<int>(to.size()) - 1;
  if (segs < 1) return false;
  const float tol2 = tol * tol;
  auto d2 = [&](Vec p, int k) {
    const Vec a = to[static_cast<std::size_t>(k)], v = to[static_cast<std::size_t>(k) + 1] - a, d = p - a;
    const float l2 = dot(v, v);
    float t = l2 > 0.0f ? dot(d, v) / l2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const Vec e = d - t * v;
    return dot(e, e);
  };
  int hint = 0;
  for (const Vec& p : from) {
    bool found = false;
    for (int off = 0; off < segs && !found; ++off) {
      for (int k : {hint + off, hint - off}) {
        if (k < 0 || k >= segs || (off == 0 && k != hint)) continue;
        if (d2(p, k) <= tol2) {
          hint = k;
          found = true;
          break;
        }
      }
    }
    if (!found) return false;
  }
  return true;
}

// Whether the piece stays within the tolerance of the curve its samples
// start..end lie on, measured both ways along both curves: the conic
// error is measured at the samples only and by the conic's equation, which
// lets a quadratic stray between them.
bool piece_within(const SampleSet& s, int start, int end, const PieceResult& r, float tol) {
  std::vector<Vec> curve, piece;
  sample_curve(s, start, end, 4, curve);
  piece_curve(r, s.p[start], s.p[end], tol, piece);
  return polyline_within(curve, piece, tol) && polyline_within(piece, curve, tol);
}

// fit_run_quadratic, and with `measured` every piece held to the
// tolerance by piece_within as well.
int32_t fit_quadratics(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance, bool measured,
                       OutputSink& out) {
  const int n_all = samples.n;
  int start = 0;
  int end = n_all;
  int k = 1;
  while (true) {
    SampleView view{&samples.p[start], end - start};
    Vec t0 = samples.t[start];
    Vec t1 = samples.t[end];
    PieceResult r;
    if (end - start == 1) {
      Vec ctl;
      if (tangent_intersection(view, t0, t1, ctl)) {
        r.kind = PieceKind::one_control;
        r.c1 = ctl;
      }
    } else {
      bool tangent_only = mode == 0 || (mode == 2 && fit_flag);
      ConicFit f;
      if (!tangent_only) {
        f = free_conic_fit(view);
        if (!f.has_result) f = ratio_fit(view, t0, t1, false);
      } else {
        f = ratio_fit(view, t0, t1, false);
      }
      r = conic_piece(view, t0, t1, f, tolerance);
      if (measured && r.kind != PieceKind::split && !piece_within(samples, start, end, r, tolerance))
        r.kind = PieceKind::split;
    }
    if (r.kind == PieceKind::split) {
      end = next_split_end(start, end, n_all, k);
      ++k;
      continue;
    }
    if (r.kind == PieceKind::one_control || r.kind == PieceKind::two_controls) {
      if (!out.put(14, r.c1, -1)) return kStatusFull;
    }
    if (r.kind == PieceKind::two_controls) {
      if (!out.put(14, r.c2, -1)) return kStatusFull;
    }
    if (!out.put(15, samples.p[end], samples.source[end])) return kStatusFull;
    if (end >= n_all) break;
    start = end;
    end = n_all;
    k = 1;
  }
  return 0;
}

}  // namespace

int32_t fit_run_quadratic(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance,
                          OutputSink& out) {
  return fit_quadratics(samples, mode, fit_flag, tolerance, false, out);
}

int32_t fit_run_quadratic_measured(const SampleSet& samples, int32_t mode, bool fit_flag, float tolerance,
                                   OutputSink& out) {
  return fit_quadratics(samples, mode, fit_flag, tolerance, true, out);
}

}  // namespace orl::outline::curves
