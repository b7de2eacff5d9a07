// The contour walk of the curve conversions: curve runs between anchors get
// tangents from a weighted spline system, the tangents are balanced, the run
// is cut into pieces at extrema and inflections, and each piece is sampled on
// circular biarcs and handed to the fitter.
#include <algorithm>
#include <cmath>
#include <vector>

#include "outline/curves_internal.h"

namespace orl::outline::curves {

namespace {

// Result of the between test of a chord direction d against two tangents.
struct Between {
  int sign = 0;       // 0, or -1 / +1 by the side of the first tangent
  float c1 = 0.0f;    // |cross(d, t1)|
  float c2 = 0.0f;    // |cross(d, t2)|
  float d1 = 0.0f;    // dot(d, t1)
  float d2 = 0.0f;    // dot(d, t2)
};

Between between_test(Vec d, Vec t1, Vec t2) {
  Between b;
  float c1 = cross(d, t1);
  float c2 = cross(d, t2);
  b.c1 = std::fabs(c1);
  b.c2 = std::fabs(c2);
  b.d1 = dot(d, t1);
  b.d2 = dot(d, t2);
  if (c1 * c2 > 0.0f || b.c1 < 0.0015f || b.c2 < 0.0015f || b.d1 < 0.1f || b.d2 < 0.1f) return b;
  b.sign = c1 > 0.0f ? -1 : 1;
  return b;
}

// Turns t toward a balanced split of the deviations of the previous chord
// (a_start, a_end) and of the current one (b1, b2).
void rotate_tangent(int s, float a_start, float a_end, float b1, float b2, Vec& t) {
  float f = 0.7f * static_cast<float>(s);
  float u = (a_start - a_end) * f;
  float v = (b1 - b2) * f;
  float r = (u + v) * 0.7f;
  float q = r * f;
  if (q < 0.0f) {
    if (q > -0.01f) return;
    if (q < u * f) r = u;
  } else {
    if (q < 0.01f) return;
    if (q > v * f) r = v;
  }
  float c = std::sqrt(std::fmax(0.0f, 1.0f - r * r));
  t = Vec{c * t.x - r * t.y, r * t.x + c * t.y};
}

// One balancing pass over tangents t[0..n] with chords d[0..n-1]; the next
// tangent of the last chord is `last_next` when given.
void balance_pass(std::vector<Vec>& t, const std::vector<Vec>& d, const Vec* last_next) {
  const int n = static_cast<int>(t.size()) - 1;
  if (n < 1) return;
  auto next_of = [&](int j) { return (j + 1 == n && last_next) ? *last_next : t[j + 1]; };
  Between prev = between_test(d[0], t[0], t[1]);
  for (int j = 1; j <= n - 1; ++j) {
    Between cur = between_test(d[j], t[j], next_of(j));
    if (prev.sign != 0) {
      if (cur.sign == 0) {
        t[j] = d[j];
        t[j + 1] = d[j];
      } else if (cur.sign == prev.sign) {
        rotate_tangent(prev.sign, prev.c1, prev.c2, cur.c1, cur.c2, t[j]);
        cur = between_test(d[j], t[j], next_of(j));
      }
    }
    prev = cur;
  }
}

class ContourWalk {
 public:
  ContourWalk(const CurveInput& in, int32_t first, int32_t last, WorkArrays& w, float tol,
              int32_t mode, PieceFitter fitter, OutputSink& out)
      : in_(in), first_(first), last_(last), w_(w), tol_(tol), mode_(mode), fitter_(fitter),
        out_(out) {}

  int32_t run() {
    for (int32_t i = first_; i <= last_; ++i) {
      int16_t code = in_.codes[i];
      if (code != 14 || i == first_) {
        // A contour cannot open with a curve point; such a point is kept
        // as an on-curve point.
        if (!out_.put(code == 12 ? 12 : 15, in_.at(i), i)) return kStatusFull;
        continue;
      }
      int32_t g = i - 1;
      int32_t e = i;
      while (e < last_ && in_.codes[e + 1] == 14) ++e;
      if (e < last_) ++e;
      int32_t status = convert_run(g, e);
      if (status != 0) return status;
      i = e;
    }
    return 0;
  }

 private:
  Vec tangent(int32_t j) const { return {w_.w2[j], w_.w3[j]}; }
  void set_tangent(int32_t j, Vec t) {
    w_.w2[j] = t.x;
    w_.w3[j] = t.y;
  }
  Vec chord_dir(int32_t j) const { return {w_.w5[j], w_.w6[j]}; }
  float chord_len(int32_t j) const { return w_.w4[j]; }
  Vec corner_tangent(int32_t e) const { return {w_.w1[e - 2], w_.w1[e - 1]}; }
  void store_corner_tangent(int32_t e, Vec t) {
    if (e - 2 < first_) return;
    w_.w1[e - 2] = t.x;
    w_.w1[e - 1] = t.y;
  }

  void set_chord(int32_t j, int32_t k) {
    Vec d = in_.at(k) - in_.at(j);
    float l = length(d);
    w_.w4[j] = l;
    if (l == 0.0f) {
      w_.w5[j] = 1.0f;
      w_.w6[j] = 0.0f;
    } else {
      w_.w5[j] = d.x / l;
      w_.w6[j] = d.y / l;
    }
  }

  // Chords of the run g..e, one more before a tangent-point start and one
  // after a tangent-point end (wrapping to the contour's second point).
  void compute_chords(int32_t g, int32_t e) {
    int32_t from = (in_.codes[g] == 15 && g != first_) ? g - 1 : g;
    for (int32_t j = from; j < e; ++j) set_chord(j, j + 1);
    if (in_.codes[e] == 15) {
      int32_t next = (e == last_ || in_.codes[e + 1] < 13) ? first_ + 1 : e + 1;
      set_chord(e, next);
    }
  }

  static float weight(float l) { return l > 0.1f ? 1.0f / l : 1.0f; }

  void run_tangents(int32_t g, int32_t e) {
    bool periodic = in_.x[e] == in_.x[g] && in_.y[e] == in_.y[g] && in_.codes[e] == 14 &&
                    in_.codes[g] == 12;
    if (periodic) {
      periodic_tangents(g, e);
    } else {
      compute_chords(g, e);
      int32_t sys_start = g;
      if (in_.codes[g] == 15 && g != first_) {
        set_tangent(g, chord_dir(g - 1));
        w_.w1[g] = 0.0f;
        sys_start = g + 1;
      } else {
        w_.w1[g] = 0.5f;
        set_tangent(g, 1.5f * chord_dir(g));
      }
      // Forward elimination; the right sides are kept in the tangent arrays.
      for (int32_t j = g + 1; j <= e - 1; ++j) {
        float wj = weight(chord_len(j));
        float wp = weight(chord_len(j - 1));
        Vec rj = (3.0f * wj) * chord_dir(j);
        Vec rp = (3.0f * wp) * chord_dir(j - 1);
        float f = 1.0f / (2.0f * (wj + wp) - w_.w1[j - 1] * wp);
        w_.w1[j] = f * wj;
        Vec tp = tangent(j - 1);
        set_tangent(j, f * (rj + rp - wp * tp));
      }
      Vec te;
      if (in_.codes[e] == 15) {
        te = chord_dir(e);
      } else {
        Vec tp = tangent(e - 1);
        te = (1.0f / (2.0f - w_.w1[e - 1])) * (3.0f * chord_dir(e - 1) - tp);
      }
      // Back substitution; each row is reduced by the raw tangent after it.
      Vec raw = te;
      set_tangent(e, unit_or_same(te));
      for (int32_t j = e - 1; j >= sys_start; --j) {
        Vec rj = tangent(j) - w_.w1[j] * raw;
        set_tangent(j, unit_or_same(rj));
        raw = rj;
      }
      if (in_.codes[e] == 13) store_corner_tangent(e, tangent(e));
    }
    balance_tangents(g, e);
    compute_chords(g, e);
    if (in_.codes[e] == 13 && (e == last_ || in_.codes[e + 1] < 13) && in_.x[e] == in_.x[g] &&
        in_.y[e] == in_.y[g])
      set_tangent(e, tangent(first_));
  }

  // A closed contour made only of curve points: the cyclic tridiagonal
  // system of the same weighted rows, solved with Sherman-Morrison.
  void periodic_tangents(int32_t g, int32_t e) {
    const int n = e - g;
    std::vector<float> len(n), wt(n);
    std::vector<Vec> dir(n);
    for (int k = 0; k < n; ++k) {
      Vec d = in_.at(g + k + 1) - in_.at(g + k);
      float l = length(d);
      if (l < 0.1f) {
        len[k] = 0.0f;
        dir[k] = {1.0f, 0.0f};
      } else {
        len[k] = l;
        dir[k] = {d.x / l, d.y / l};
      }
      wt[k] = len[k] > 0.1f ? 1.0f / len[k] : 1.0f;
    }
    // Row k: a_k t_{k-1} + b_k t_k + c_k t_{k+1} = r_{k-1} + r_k (cyclic).
    std::vector<double> a(n), b(n), c(n), rx(n), ry(n);
    for (int k = 0; k < n; ++k) {
      int p = (k + n - 1) % n;
      a[k] = wt[p];
      c[k] = wt[k];
      b[k] = 2.0 * (wt[p] + wt[k]);
      rx[k] = 3.0 * wt[p] * dir[p].x + 3.0 * wt[k] * dir[k].x;
      ry[k] = 3.0 * wt[p] * dir[p].y + 3.0 * wt[k] * dir[k].y;
    }
    std::vector<double> tx, ty;
    solve_cyclic(a, b, c, rx, tx);
    solve_cyclic(a, b, c, ry, ty);
    for (int k = 0; k < n; ++k)
      set_tangent(g + k, unit_or_same(Vec{static_cast<float>(tx[k]), static_cast<float>(ty[k])}));
    set_tangent(e, tangent(g));
    // Chords with the ordinary rule for the balancing and the pieces.
    for (int32_t j = g; j < e; ++j) set_chord(j, j + 1);
  }

  static void solve_tridiagonal(const std::vector<double>& a, const std::vector<double>& b,
                                const std::vector<double>& c, std::vector<double> r,
                                std::vector<double>& x) {
    const int n = static_cast<int>(b.size());
    std::vector<double> cp(n);
    x.assign(n, 0.0);
    double den = b[0];
    cp[0] = c[0] / den;
    r[0] = r[0] / den;
    for (int i = 1; i < n; ++i) {
      den = b[i] - a[i] * cp[i - 1];
      cp[i] = c[i] / den;
      r[i] = (r[i] - a[i] * r[i - 1]) / den;
    }
    x[n - 1] = r[n - 1];
    for (int i = n - 2; i >= 0; --i) x[i] = r[i] - cp[i] * x[i + 1];
  }

  static void solve_cyclic(const std::vector<double>& a, const std::vector<double>& b,
                           const std::vector<double>& c, const std::vector<double>& r,
                           std::vector<double>& x) {
    const int n = static_cast<int>(b.size());
    double alpha = c[n - 1];  // row n-1, column 0
    double beta = a[0];       // row 0, column n-1
    double gamma = -b[0];
    std::vector<double> bb(b);
    bb[0] = b[0] - gamma;
    bb[n - 1] = b[n - 1] - alpha * beta / gamma;
    std::vector<double> u(n, 0.0), z;
    u[0] = gamma;
    u[n - 1] = alpha;
    solve_tridiagonal(a, bb, c, r, x);
    solve_tridiagonal(a, bb, c, u, z);
    double fact = (x[0] + beta * x[n - 1] / gamma) / (1.0 + z[0] + beta * z[n - 1] / gamma);
    for (int i = 0; i < n; ++i) x[i] -= fact * z[i];
  }

  void balance_tangents(int32_t g, int32_t e) {
    const int n = e - g;
    std::vector<Vec> t(n + 1), d(n);
    for (int k = 0; k <= n; ++k) t[k] = tangent(g + k);
    for (int k = 0; k < n; ++k) d[k] = chord_dir(g + k);
    std::vector<Vec> fwd(t);
    Vec corner;
    const Vec* corner_ptr = nullptr;
    if (in_.codes[e] == 13 && e - 2 >= first_) {
      corner = corner_tangent(e);
      corner_ptr = &corner;
    }
    balance_pass(fwd, d, corner_ptr);
    // Backward: reversed order, negated tangents, chords taken backwards.
    std::vector<Vec> bwd(n + 1), bd(n);
    for (int k = 0; k <= n; ++k) bwd[k] = -t[n - k];
    for (int k = 0; k < n; ++k) bd[k] = -d[n - 1 - k];
    balance_pass(bwd, bd, nullptr);
    for (int k = 0; k <= n; ++k) {
      Vec sum = fwd[k] - bwd[n - k];
      float l = length(sum);
      set_tangent(g + k, l > 0.0f ? Vec{sum.x / l, sum.y / l} : Vec{0.0f, 1.0f});
    }
    if (in_.codes[e] != 14) store_corner_tangent(e, tangent(e));
  }

  // The tangent after point j for the biarc test: t[j+1] inside the run,
  // the kept end tangent before the run's end anchor.
  Vec next_tangent(int32_t j, int32_t e) const {
    if (in_.codes[j + 1] == 14 || j + 1 != e || e - 2 < first_) return tangent(j + 1);
    return corner_tangent(e);
  }

  struct Biarc {
    Between b;
    float rho1 = 0.0f;
    float rho2 = 0.0f;
    int sign = 0;
  };

  Biarc biarc(Vec d, float l, Vec t0, Vec t1) const {
    Biarc r;
    r.b = between_test(d, t0, t1);
    if (r.b.sign == 0) return r;
    float q = (1.0f - r.b.d2) / (1.0f - r.b.d1);
    r.rho2 = l / (q * r.b.c1 + r.b.c2);
    r.rho1 = r.rho2 * q;
    if (r.rho1 != 0.0f && r.rho2 != 0.0f) r.sign = r.b.sign;
    return r;
  }

  int biarc_test(int32_t j, int32_t e) const {
    return biarc(chord_dir(j), chord_len(j), tangent(j), next_tangent(j, e)).sign;
  }

  int32_t convert_run(int32_t g, int32_t e) {
    run_tangents(g, e);
    const bool whole = (g == first_ && e == last_);
    int32_t v = g;
    int s = biarc_test(v, e);
    if (s == 0) set_tangent(v, chord_dir(v));
    int s0 = s;
    int prev = s;
    bool start_flag = whole;
    while (true) {
      int32_t m = v + 1;
      bool end_flag = false;
      for (;; ++m) {
        if (m == e) {
          end_flag = whole;
          break;
        }
        int sm = biarc_test(m, e);
        if (s0 == 0) s0 = sm;
        if (sm == 0) set_tangent(m, chord_dir(m));
        bool inflection = sm * s0 < 0 && m + 1 != e;
        bool flat = sm == 0 && prev == 0;
        Vec dp = chord_dir(m - 1);
        Vec dm = chord_dir(m);
        bool extremum = dp.x * dm.x < 0.0f || dp.y * dm.y < 0.0f;
        prev = sm;
        if (extremum) {
          end_flag = true;
          break;
        }
        if (inflection || flat) break;
      }
      int32_t status = output_piece(v, m, s0, start_flag, end_flag);
      if (status != 0) return status;
      if (m >= e) break;
      v = m;
      start_flag = end_flag;
      s0 = prev;
    }
    return 0;
  }

  int32_t output_piece(int32_t v, int32_t m, int s0, bool start_flag, bool end_flag) {
    if (m - v == 1 && s0 == 0) return out_.put(15, in_.at(m), m) ? 0 : kStatusFull;
    const int segments = 5 * (m - v);
    if (segments > kMaxSamples - 1) return kStatusFull;
    sample_piece(v, m);
    if (start_flag) snap(samples_.t[0]);
    if (end_flag) snap(samples_.t[samples_.n]);
    // Equal end tangents: a straight piece, or a bend between them that
    // the tangents do not show; a line only when the samples keep within
    // the tolerance of the chord.
    if (samples_.t[0] == samples_.t[samples_.n] &&
        chord_deviation(SampleView{samples_.p.data(), samples_.n}) <= tol_)
      return out_.put(15, in_.at(m), m) ? 0 : kStatusFull;
    return fitter_(samples_, mode_, start_flag || end_flag, tol_, out_);
  }

  static void snap(Vec& t) {
    if (std::fabs(t.x) > 0.999f)
      t = {t.x > 0.0f ? 1.0f : -1.0f, 0.0f};
    else if (std::fabs(t.y) > 0.999f)
      t = {0.0f, t.y > 0.0f ? 1.0f : -1.0f};
  }

  // Biarc samples of the piece v..m: 4 samples inside each segment.
  void sample_piece(int32_t v, int32_t m) {
    const float wrap_pi = 3.14159f;
    const float wrap_two_pi = 6.28318f;
    int k = 0;
    bool last_flat = false;
    for (int32_t j = v; j < m; ++j) {
      Vec pj = in_.at(j);
      Vec pn = in_.at(j + 1);
      Vec tj = tangent(j);
      Vec tn = tangent(j + 1);
      Vec d = chord_dir(j);
      samples_.p[k] = pj;
      samples_.t[k] = tj;
      samples_.source[k] = j;
      ++k;
      Biarc bi = biarc(d, chord_len(j), tj, tn);
      last_flat = bi.b.sign == 0;
      if (bi.sign != 0) {
        float ts = std::atan2(tj.y, tj.x);
        float td = std::atan2(d.y, d.x);
        float a1 = std::atan2(bi.b.c1, bi.b.d1);
        float a2 = std::atan2(bi.b.c2, bi.b.d2);
        float arc1 = bi.rho1 * a1;
        float arc2 = bi.rho2 * a2;
        float total = arc1 + arc2;
        float r1 = bi.rho1, r2 = bi.rho2;
        if (bi.b.sign == -1) {
          r1 = -r1;
          r2 = -r2;
        }
        float sg = static_cast<float>(bi.sign);
        Vec c1{pj.x - tj.y * r1, pj.y + tj.x * r1};
        Vec c2{pn.x - tn.y * r2, pn.y + tn.x * r2};
        for (int h = 1; h <= 4; ++h) {
          float tau = static_cast<float>(h) / 5.0f;
          float beta;
          Vec centre;
          float rho;
          if (tau * total > arc1) {
            beta = sg * ((tau * total - arc1) / arc2) * a2 + td;
            centre = c2;
            rho = r2;
          } else {
            beta = sg * (tau * total / arc1) * a1 + ts;
            centre = c1;
            rho = r1;
          }
          if (beta < -wrap_pi) beta += wrap_two_pi;
          if (beta > wrap_pi) beta -= wrap_two_pi;
          samples_.p[k] = {centre.x + rho * std::sin(beta), centre.y - rho * std::cos(beta)};
          samples_.t[k] = {std::cos(beta), std::sin(beta)};
          samples_.source[k] = -1;
          ++k;
        }
      } else {
        for (int h = 1; h <= 4; ++h) {
          float f = static_cast<float>(h) / 5.0f;
          samples_.p[k] = pj + f * (pn - pj);
          samples_.t[k] = d;
          samples_.source[k] = -1;
          ++k;
        }
      }
    }
    samples_.p[k] = in_.at(m);
    samples_.t[k] = last_flat ? samples_.t[k - 1] : tangent(m);
    samples_.source[k] = m;
    samples_.n = k;
  }

  const CurveInput& in_;
  int32_t first_;
  int32_t last_;
  WorkArrays& w_;
  float tol_;
  int32_t mode_;
  PieceFitter fitter_;
  OutputSink& out_;
  SampleSet samples_;
};

}  // namespace

int32_t convert_curves_with(PieceFitter fitter, const int16_t* codes, const float* x, const float* y,
                            int32_t point_count, int32_t contour_count, const int32_t* contour_ends,
                            WorkArrays w, float scale, float tolerance, int16_t* out_codes, float* out_x,
                            float* out_y, int32_t* out_source, int32_t& out_count, int32_t capacity,
                            int32_t mode) {
  // A curve point on the place of the point after it, or within a unit of
  // it (a labelling's curve points at the end of a cubic, rounded onto it
  // or next to it), leaves a chord of no length, or one whose direction is
  // the rounding's and bends the tangents of its neighbours (by up to 2
  // units at 1000 per em at a sharp turn): it is left out, as the fitting
  // of BE outlines merges near points. The output's source indices still
  // name the input points.
  std::vector<char> contour_end(static_cast<std::size_t>(std::max(point_count, 0)), 0);
  for (int32_t c = 0; c < contour_count; ++c)
    if (contour_ends[c] >= 0 && contour_ends[c] < point_count) contour_end[static_cast<std::size_t>(contour_ends[c])] = 1;
  auto doubled = [&](int32_t i) {
    return codes[i] == 14 && i + 1 < point_count && !contour_end[static_cast<std::size_t>(i)] && codes[i + 1] != 12 &&
           std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]) <= 1.0f;
  };
  bool any = false;
  for (int32_t i = 0; i < point_count && !any; ++i) any = doubled(i);
  if (!any) {
    CurveInput in{codes, x, y, point_count};
    OutputSink out{out_codes, out_x, out_y, out_source, out_count, capacity, scale};
    return convert_character(in, contour_count, contour_ends, out, [&](int32_t f, int32_t l) {
      return curve_contour(in, f, l, w, tolerance, mode, fitter, out);
    });
  }
  std::vector<int16_t> kc;
  std::vector<float> kx, ky;
  std::vector<int32_t> kept, before(static_cast<std::size_t>(point_count) + 1, 0);
  for (int32_t i = 0; i < point_count; ++i) {
    before[static_cast<std::size_t>(i)] = static_cast<int32_t>(kept.size());
    if (doubled(i)) continue;
    kept.push_back(i);
    kc.push_back(codes[i]);
    kx.push_back(x[i]);
    ky.push_back(y[i]);
  }
  before[static_cast<std::size_t>(point_count)] = static_cast<int32_t>(kept.size());
  std::vector<int32_t> ends(static_cast<std::size_t>(std::max(contour_count, 0)));
  for (int32_t c = 0; c < contour_count; ++c) {
    const int32_t e = std::min(contour_ends[c], point_count - 1);
    ends[static_cast<std::size_t>(c)] = e < 0 ? e : before[static_cast<std::size_t>(e) + 1] - 1;
  }
  CurveInput in{kc.data(), kx.data(), ky.data(), static_cast<int32_t>(kept.size())};
  OutputSink out{out_codes, out_x, out_y, out_source, out_count, capacity, scale};
  const int32_t status = convert_character(in, contour_count, ends.data(), out, [&](int32_t f, int32_t l) {
    return curve_contour(in, f, l, w, tolerance, mode, fitter, out);
  });
  for (int32_t k = 0; k < out_count && k < capacity; ++k)
    if (out_source[k] >= 0 && out_source[k] < static_cast<int32_t>(kept.size()))
      out_source[k] = kept[static_cast<std::size_t>(out_source[k])];
  return status;
}

int32_t curve_contour(const CurveInput& in, int32_t first, int32_t last, WorkArrays& w,
                      float tolerance, int32_t mode, PieceFitter fitter, OutputSink& out) {
  ContourWalk walk(in, first, last, w, tolerance, mode, fitter, out);
  return walk.run();
}

}  // namespace orl::outline::curves
