/*
 * Replaces the curve points of a character's contours by conic segments within a tolerance.
 * fit_character_contours sets each contour's direction and start, then fit_contour_runs cuts its
 * runs of curve points into pieces that turn one way. A piece is sampled densely on arcs and
 * covered with conics as long as the tolerance allows. The tangents and chords in RunWork are
 * shared scratch data: smooth_run_tangents has to fill them for a run before its pieces are judged
 * or sampled. Fitting uses input units; the scale is applied when points are written.
 */
#include "outline/bezier_fit.h"

#include <array>
#include <cmath>

#include "outline/conv_geometry.h"
#include "outline/curve_prep.h"
#include "outline/one_based.h"

namespace orl::outline {

namespace {

using Codes = OneBased<std::int16_t>;
using F = OneBased<float>;

constexpr int kMaxSamples = 512;

// Dense samples of one piece: position and unit tangent.
struct Samples {
  std::array<float, kMaxSamples> x, y, tx, ty;
  int count = 0;

  // Makes no bound check. A piece of m points gives 5(m - 1) + 1 samples, so 103 points, with 511
  // samples, are the most that fit; the caller limits the piece length beforehand.
  void add(float px, float py, float ptx, float pty) {
    x[count] = px;
    y[count] = py;
    tx[count] = ptx;
    ty[count] = pty;
    ++count;
  }
};

// Appends fitted entries; refuses, and remembers it, once the capacity is
// reached.
class Output {
 public:
  Output(std::int16_t* codes, float* x, float* y, int capacity, int& count)
      : codes_(codes), x_(x), y_(y), capacity_(capacity), count_(count) {}

  bool add(std::int16_t code, float px, float py) {
    if (count_ >= capacity_) {
      full_ = true;
      return false;
    }
    ++count_;
    codes_[count_] = code;
    x_[count_] = px;
    y_[count_] = py;
    return true;
  }
  // A conic segment to B: tangent intersection, handle ratio, end point.
  bool add_conic(float q, float tx, float ty, float ratio, float bx, float by) {
    // Room for the three entries is checked at once, so a conic is written whole or not at all.
    if (count_ + 3 > capacity_) {
      full_ = true;
      return false;
    }
    add(13, q * tx, q * ty);
    // The ratio takes the x place and is not scaled, as it has no unit.
    add(14, ratio, 0.0f);
    add(15, q * bx, q * by);
    return true;
  }
  bool full() const { return full_; }

 private:
  OneBased<std::int16_t> codes_;
  OneBased<float> x_, y_;
  int capacity_;
  int& count_;
  bool full_ = false;
};


// Samples the points k..k2 of a run: each point with its tangent and four
// samples a span on its parallel-tangent biarc (on the chord when the span
// has none), then the last point.
void densify_piece(Codes codes, F x, F y, const RunWork& w, int k, int k2, Samples& out) {
  F tx(w.tangent_x), ty(w.tangent_y), cx(w.chord_x), cy(w.chord_y), cl(w.chord_len);
  out.count = 0;
  float last_tx = 0.0f, last_ty = 0.0f;
  for (int i = k; i < k2; ++i) {
    out.add(x[i], y[i], tx[i], ty[i]);
    float ex, ey;
    // The direction in which the curve arrives at the span's end, which may differ from the
    // tangent stored for the next point.
    smoothing::span_end_tangent(codes.data(), w, i, ex, ey);
    float s0, s1, c0 = 0.0f, c1 = 0.0f;
    int sigma;
    geom::test_between_directions(cx[i], cy[i], tx[i], ty[i], ex, ey, s0, s1, c0, c1, sigma);
    bool arcs = false;
    if (sigma != 0) {
      // Both arcs meet where the tangent is parallel to the chord. Equal heights there give r0 (1
      // - c0) = r1 (1 - c1), hence d = r0 / r1, and the chord length is r0 s0 + r1 s1. With s0 =
      // s1 = 0.5, d = 1 and a chord of 10, both radii are 10.
      float d = (1.0f - c1) / (1.0f - c0);
      float r1 = cl[i] / (d * s0 + s1);
      float r0 = d * r1;
      if (r0 != 0.0f && r1 != 0.0f) {
        arcs = true;
        const float sg = static_cast<float>(sigma);
        float phi0 = std::atan2(s0, c0);
        float phi1 = std::atan2(s1, c1);
        float len0 = r0 * phi0;
        float total = len0 + r1 * phi1;
        float a0 = std::atan2(ty[i], tx[i]);
        float ac = std::atan2(cy[i], cx[i]);
        // The centres lie at right angles to the end tangents, on the side the span turns to.
        float c0x = x[i] + sg * r0 * -ty[i], c0y = y[i] + sg * r0 * tx[i];
        float c1x = x[i + 1] + sg * r1 * -ey, c1y = y[i + 1] + sg * r1 * ex;
        for (int f = 1; f <= 4; ++f) {
          // The four samples divide the joint length of both arcs into fifths, whichever arc they
          // fall on.
          float l = static_cast<float>(f) / 5.0f * total;
          float theta, cxx, cyy, r;
          // The tangent turns from its start direction to the chord's on the first arc, and from
          // the chord's to the end direction on the second.
          if (l <= len0) {
            smoothing::wrap_angle(a0 + sg * (l / len0) * phi0, theta);
            cxx = c0x, cyy = c0y, r = r0;
          } else {
            smoothing::wrap_angle(ac + sg * ((l - len0) / (r1 * phi1)) * phi1, theta);
            cxx = c1x, cyy = c1y, r = r1;
          }
          float st = std::sin(theta), ct = std::cos(theta);
          // theta is the tangent direction, so the point lies at a right angle to it from the
          // centre, and its cosine and sine are the sample's tangent.
          out.add(cxx + sg * r * st, cyy - sg * r * ct, ct, st);
        }
        last_tx = ex;
        last_ty = ey;
      }
    }
    if (!arcs) {
      for (int f = 1; f <= 4; ++f) {
        float t = static_cast<float>(f) / 5.0f;
        out.add(x[i] + t * (x[i + 1] - x[i]), y[i] + t * (y[i + 1] - y[i]), cx[i], cy[i]);
      }
      last_tx = cx[i];
      last_ty = cy[i];
    }
  }
  // The last point takes the direction in which its span arrives, since its own stored tangent
  // belongs to the span that follows.
  out.add(x[k2], y[k2], last_tx, last_ty);
}

// A tangent within about 2.6 degrees of an axis is put on it.
void snap_to_axis(float& tx, float& ty) {
  if (std::fabs(tx) > 0.999f) {
    tx = tx < 0.0f ? -1.0f : 1.0f;
    ty = 0.0f;
  } else if (std::fabs(ty) > 0.999f) {
    ty = ty < 0.0f ? -1.0f : 1.0f;
    tx = 0.0f;
  }
}

// Covers the samples 1..N with conic segments within the tolerance,
// shrinking a segment that does not fit until it does (two samples always
// end the shrinking).
bool fit_piece_segments(const Samples& sm, float q, Output& out, float tolerance) {
  const int n = sm.count;
  // s and e are 1-based sample numbers. Neighbouring segments share a sample, and each new segment
  // first tries to reach the last one.
  int s = 1, e = n, divisor = 1;
  for (;;) {
    const int m = e - s + 1;
    const int a = s - 1, b = e - 1;  // 0-based sample indices
    bool accepted = false;
    // Two samples are accepted without an error test, as a line or a conic, which guarantees
    // progress.
    if (m <= 2) {
      float tx, ty, ratio;
      int code;
      two_point_ratio(sm.x[a], sm.y[a], sm.x[b], sm.y[b], sm.tx[a], sm.ty[a], sm.tx[b],
                      sm.ty[b], tx, ty, ratio, code);
      if (code == 0) {
        if (!out.add(15, q * sm.x[b], q * sm.y[b])) return false;
      } else if (!out.add_conic(q, tx, ty, ratio, sm.x[b], sm.y[b])) {
        return false;
      }
      accepted = true;
    } else {
      float tx, ty, ratio, error;
      // Only whether it fits is asked: the measuring may stop at the first
      // sample beyond the tolerance.
      fit_conic_to_samples(m, &sm.x[a], &sm.y[a], sm.tx[a], sm.ty[a], sm.tx[b], sm.ty[b], tx,
                           ty, ratio, error, tolerance);
      if (error <= tolerance) {
        if (!out.add_conic(q, tx, ty, ratio, sm.x[b], sm.y[b])) return false;
        accepted = true;
      } else {
        // Tries a half, a third, a quarter of the remaining samples: with s = 1 and n = 61, e
        // becomes 31, 21, 16. Once the divisor reaches e, it goes back one sample at a time.
        ++divisor;
        if (divisor >= e)
          e = e - 1;
        else
          e = s + geom::nint(static_cast<float>(n - s) / static_cast<float>(divisor));
        if (e < s + 1) e = s + 1;
      }
    }
    if (accepted) {
      if (e == n) return true;
      s = e;
      e = n;
      divisor = 1;
    }
  }
}

// Fits one contour first..last into the output.
void fit_contour_runs(int first, int last, float q, Codes codes, F x, F y, Output& out,
                      const RunWork& w, float tolerance, int& status) {
  F cx(w.chord_x), cy(w.chord_y);
  Samples samples;
  int k = first;
  while (k <= last) {
    // Points outside a run are written as the contour start or as line ends. A run therefore
    // begins at a point that is already in the output.
    if (codes[k] != 14 || k == first) {
      if (!out.add(codes[k] == 12 ? 12 : 15, q * x[k], q * y[k])) break;
      ++k;
      continue;
    }
    if (k == last) {
      // A lone curve point closing the contour is taken as a corner.
      codes[k] = 13;
      if (!out.add(15, q * x[k], q * y[k])) break;
      ++k;
      continue;
    }
    // The run spans from the point before the first curve point to the first other point after it,
    // or to the contour's last point.
    const int s = k - 1;
    int e = k;
    while (e < last && codes[e] == 14) ++e;
    smoothing::smooth_run_tangents(s, e, first, last, codes.data(), x.data(), y.data(), w);
    // When one run makes up the whole contour, its two ends are treated like extremes and their
    // tangents may be put on an axis.
    const bool whole = s == first && e == last;
    int k0 = s;
    bool start_mark = whole;
    while (k0 < e) {
      int sense;
      span_turn_sense(k0, codes.data(), w, sense);
      int k2 = k0 + 1;
      bool end_mark = false;
      for (;;) {
        if (k2 == e) {
          end_mark = whole;
          break;
        }
        // A change of sign in the chord's x or y part marks an extreme: y parts of 0.4 and then
        // -0.4 put a top at k2. The piece ends there, and tangents close to an axis are snapped on
        // both sides.
        if (cx[k2 - 1] * cx[k2] < 0.0f || cy[k2 - 1] * cy[k2] < 0.0f) {
          end_mark = true;
          break;
        }
        int sense2;
        span_turn_sense(k2, codes.data(), w, sense2);
        // A change of turning sense, or a straight span, ends the piece without marking an
        // extreme.
        if (sense2 * sense <= 0) break;
        ++k2;
      }
      const int m = k2 - k0 + 1;
      if (m == 2 && sense == 0) {
        if (!out.add(15, q * x[k2], q * y[k2])) break;
      } else {
        if (m > kMaxPiecePoints) {
          status = 17;
          return;
        }
        densify_piece(codes, x, y, w, k0, k2, samples);
        const int last_sample = samples.count - 1;
        if (start_mark) snap_to_axis(samples.tx[0], samples.ty[0]);
        if (end_mark) snap_to_axis(samples.tx[last_sample], samples.ty[last_sample]);
        // Equal end tangents have no intersection to build a conic on, so a line is written.
        if (samples.tx[0] == samples.tx[last_sample] &&
            samples.ty[0] == samples.ty[last_sample]) {
          if (!out.add(15, q * x[k2], q * y[k2])) break;
        } else if (!fit_piece_segments(samples, q, out, tolerance)) {
          break;
        }
      }
      k0 = k2;
      start_mark = end_mark;
    }
    // A failed write inside the piece loop leaves that loop alone; this test carries it on to the
    // contour.
    if (out.full()) break;
    // Point e was written as the end of the last piece.
    k = e + 1;
  }
  if (out.full()) status = 17;
}

}  // namespace

void span_turn_sense(int k, const std::int16_t* codes_in, const RunWork& w, int& sense) {
  Codes codes(const_cast<std::int16_t*>(codes_in));
  F tx(w.tangent_x), ty(w.tangent_y), cx(w.chord_x), cy(w.chord_y), cl(w.chord_len);
  float ex, ey;
  smoothing::span_end_tangent(codes.data(), w, k, ex, ey);
  float s0, s1, c0 = 0.0f, c1 = 0.0f;
  int r;
  geom::test_between_directions(cx[k], cy[k], tx[k], ty[k], ex, ey, s0, s1, c0, c1, r);
  // A zero-length chord has no usable direction and counts as straight.
  sense = (r != 0 && cl[k] != 0.0f) ? r : 0;
}

void fit_conic_to_samples(int m, const float* sx_in, const float* sy_in, float t0x, float t0y,
                          float t1x, float t1y, float& tx, float& ty, float& ratio,
                          float& error, float enough) {
  OneBased<const float> sx(sx_in), sy(sy_in);
  // Stands for "no fit": the early returns below leave it in place, and tx, ty and ratio may then
  // be unset.
  error = 1000.0f;
  const float p0x = sx[1], p0y = sy[1], p1x = sx[m], p1y = sy[m];
  const float dx = p1x - p0x, dy = p1y - p0y;
  const float det = t1y * t0x - t1x * t0y;
  if (std::fabs(det) < 0.001f) return;
  // Intersects the two end tangents at T, a distance a from P0 along its tangent. Nearly parallel
  // tangents were refused above, as T would lie far away or nowhere.
  const float a = (t1y * dx - t1x * dy) / det;
  tx = p0x + a * t0x;
  ty = p0y + a * t0y;
  // Affine frame: origin U, axes A = T - P0 and B = T - P1; P1 is (1, 0),
  // P0 is (0, 1) and T is (1, 1).
  const float ux = p0x + p1x - tx, uy = p0y + p1y - ty;
  const float ax = tx - p0x, ay = ty - p0y;
  const float bx = tx - p1x, by = ty - p1y;
  const float dab = ax * by - ay * bx;
  if (dab == 0.0f) return;
  auto frame = [&](int k, float& u, float& v) {
    float qx = sx[k] - ux, qy = sy[k] - uy;
    u = (qx * by - qy * bx) / dab;
    v = (ax * qy - ay * qx) / dab;
  };
  // Least-effort estimate of one shape value: in this frame the conics through both ends with
  // these tangents satisfy 1 - u² - v² = 2 wc (u + v - uv - 1), and summing both sides over the
  // inner samples gives wc.
  float s1 = 0.0f, s2 = 0.0f;
  for (int k = 2; k <= m - 1; ++k) {
    float u, v;
    frame(k, u, v);
    s1 += 1.0f - u * u - v * v;
    s2 += u + v - u * v - 1.0f;
  }
  if (s2 == 0.0f) return;
  const float wc = s1 / (2.0f * s2);
  // At this limit 2 wc + 1, the constant term of the conic equation solved below, reaches zero.
  if (wc <= -0.5f) return;
  const float c = 1.0f - wc;
  if (std::fabs(c) < 0.01f) {
    ratio = 0.5f + 0.0625f * c;
  } else {
    const float g = wc + 1.0f;
    // Samples on a circular quarter give u² + v² = 1, so wc = 0 and the ratio is sqrt 2 - 1 =
    // 0.4142.
    ratio = (std::sqrt(2.0f * g) - g) / c;
  }
  error = 0.0f;
  // A single inner sample determines wc exactly, so the conic passes through it and the error is
  // zero.
  if (m == 3) return;
  for (int k = 2; k <= m - 1; ++k) {
    float u, v;
    frame(k, u, v);
    // The error is measured along the ray from U through the sample. The ray meets the conic at
    // two distances, the roots of a quadratic, and the one nearer the sample counts.
    float nrm = std::sqrt(u * u + v * v);
    if (nrm == 0.0f) continue;
    float du = u / nrm, dv = v / nrm;
    float vv = 1.0f - 2.0f * wc * du * dv;
    if (vv == 0.0f) continue;
    float xx = wc * (du + dv) / vv;
    float z = (2.0f * wc + 1.0f) / vv + xx * xx;
    if (z < 0.0f) continue;
    float root = std::sqrt(z);
    float rho1 = -xx + root, rho2 = -xx - root;
    float rho = std::fabs(rho1 - nrm) <= std::fabs(rho2 - nrm) ? rho1 : rho2;
    float px = ux + rho * (du * ax + dv * bx);
    float py = uy + rho * (du * ay + dv * by);
    float dist;
    geom::point_distance(sx[k], sy[k], px, py, dist);
    if (dist > error) error = dist;
    // Past this limit the caller needs no exact figure; error is then a lower bound of the largest
    // distance.
    if (dist > enough) return;
  }
}

// Conic between two points from their tangents alone. Code 0 asks for a line and leaves tx, ty and
// ratio unset; code 15 means they are valid.
void two_point_ratio(float p0x, float p0y, float p1x, float p1y, float t0x, float t0y,
                     float t1x, float t1y, float& tx, float& ty, float& ratio, int& code) {
  code = 0;
  float len, ux, uy;
  geom::unit_direction(p0x, p0y, p1x, p1y, len, ux, uy);
  float e = t0y * ux - t0x * uy;
  float f = ux * t1y - uy * t1x;
  // A simple arc needs the two tangents on opposite sides of the chord; the same side means an
  // S-shape, and two tiny values mean a straight span.
  if (std::fabs(e) + std::fabs(f) < 0.001f || e * f >= 0.0f) return;
  float l = t1y * t0x - t1x * t0y;
  if (std::fabs(l) < 0.001f) return;
  code = 15;
  float dx = p1x - p0x, dy = p1y - p0y;
  float m = (t1y * dx - t1x * dy) / l;
  tx = p0x + m * t0x;
  ty = p0y + m * t0y;
  // One plus the cosine of the turning between the unit tangents: a right angle gives o = 1 and
  // the ratio 0.4142.
  float o = 1.0f + t0x * t1x + t0y * t1y;
  // Near o = 2 the general formula approaches 0/0, so a straight line that reaches 0.5 at o = 2
  // replaces it.
  if (o > 1.99f)
    ratio = 0.06266f * o + 0.37468f;
  else
    ratio = (std::sqrt(2.0f * o) - o) / (2.0f - o);
}

void fit_character_contours(float* hdr, std::int16_t* dir, int dir_capacity, float scale,
                            std::int16_t* codes_in, float* x_in, float* y_in,
                            std::int16_t* out_codes, float* out_x, float* out_y,
                            int out_capacity, int& out_count, const RunWork& w,
                            float tolerance, int option, int& status) {
  status = 0;
  out_count = 0;
  const int n = static_cast<int>(hdr[7]);
  if (n <= 1) {
    dir[0] = 0;
    dir[1] = 2;
    return;
  }
  Codes codes(codes_in);
  F x(x_in), y(y_in);
  Output out(out_codes, out_x, out_y, out_capacity, out_count);
  for (int c = 1;; ++c) {
    int orientation, nesting, first, last, st;
    geom::get_contour_entry(dir, c, orientation, nesting, first, last, st);
    if (st != 0) break;
    if (first > n || last > n) break;
    // With option below 1, contours at even nesting are turned to orientation -1 and those at odd
    // nesting to 1. Contours of orientation 0 are left out unless option is at least 2.
    if (orientation != 0 && option < 1) {
      int wanted = (nesting % 2 == 0) ? -1 : 1;
      if (orientation != wanted) {
        geom::reverse_contour(first, last, codes_in, x_in, y_in);
        // Directory entries are six words apart, which puts the orientation of contour 1 in dir[4]
        // and of contour 2 in dir[10].
        dir[6 * c - 2] = static_cast<std::int16_t>(-orientation);
      }
    } else if (orientation == 0 && option < 2) {
      continue;
    }
    // Comes after the reversal, which changes the point order the start is chosen from.
    geom::move_contour_start(first, last, codes_in, x_in, y_in);
    fit_contour_runs(first, last, scale, codes, x, y, out, w, tolerance, status);
    // Reversing, moving the start and fitting may all have changed the points, so the directory is
    // rebuilt before the next entry is read, and also before a failure is returned.
    rebuild_contour_directory(codes_in, n, dir, dir_capacity);
    if (status != 0) return;
  }
}

}  // namespace orl::outline
