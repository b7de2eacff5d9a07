/*
 * Labels the points of cubic contours and adds curve points between the anchors, writing both to
 * the ZK arrays. The entry point walks the contour directory; contour() steps along one contour
 * and hands its cubics to segment(), which picks curve parameters and evaluates them. Output goes
 * through append(), which shares the caller's count and status, and a full array ends the
 * labelling through a chain of false returns. Order matters: segment() reads back the label
 * appended last, and the input arrays are altered on the way. A second pass then splits the ZK
 * points at label 12 and moves the contour starts.
 */
#include "outline/be_labelling.h"

#include <cmath>

#include "fontfiles/char_record.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/geometry.h"
#include "outline/one_based.h"

namespace orl::outline {

namespace {

constexpr float kDegree = 0.01745329f;
constexpr float kA10 = 10.0f * kDegree;
constexpr float kA30 = 30.0f * kDegree;
// In radians, about 5.7 degrees.
constexpr float kAngleTolerance = 0.1f;
constexpr float kStartBand = 0.12f;
constexpr float kEndBand = 0.88f;
// Most curve parameters of one segment; further ones are not added.
constexpr int kMaxParams = 100;

// Works on the caller's arrays and owns none of them. The inputs are kept twice: as plain base
// pointers for the external routines, which take 1-based indices by address, and as OneBased views
// for direct indexing.
class Labeller {
 public:
  Labeller(float scale, std::int16_t* codes, float* x, float* y, std::int16_t* zc, float* zx,
           float* zy, int cap, int& count, int& status)
      : f_(scale), c0_(codes), x0_(x), y0_(y), codes_(codes), x_(x), y_(y), zc_(zc), zx_(zx),
        zy_(zy), cap_(cap), count_(count), status_(status) {}

  // Labels one contour first..last; false once the ZK arrays are full.
  bool contour(int first, int last);

 private:
  bool append(int label, float u, float v) {
    int code = label;
    ::add_scaled_point(&cap_, &f_, &code, &u, &v, &count_, zc_, zx_, zy_, &status_);
    return status_ == 0;
  }
  bool append_point(int label, int i) { return append(label, x_[i], y_[i]); }
  // Gives 0 before the first point, which matches none of the labels 12 to 15.
  int last_label() const { return count_ > 0 ? zc_[count_ - 1] : 0; }
  float corner(int i, int j) {
    float a;
    ::corner_angle(c0_, x0_, y0_, &i, &j, &a);
    return a;
  }
  float tangent(int i, float t) {
    float a;
    ::bezier_tangent_angle(x0_, y0_, &i, &t, &a);
    return a;
  }
  float turning(int i) {
    float a;
    ::bezier_turning(x0_, y0_, &i, &a);
    return a;
  }
  int inflection(int i, float& t) {
    int found;
    ::bezier_inflections(x0_, y0_, &i, &found, &t);
    return found;
  }
  // The parameter between lower and upper at which the tangent reaches the angle target; direction
  // is the signed turning over that interval.
  float bisect(int i, float lower, float upper, float direction, float target) {
    float t;
    ::bezier_bisect(x0_, y0_, &i, &t, &lower, &upper, &direction, &target);
    return t;
  }
  static float delta(float a, float b) {
    float r;
    ::angle_delta(&a, &b, &r);
    return r;
  }
  // Curve parameters of the segment at i (step numbers as in the header's
  // description): returns false when the ZK arrays are full.
  bool segment(int i, int first, int last, bool& prev, int& label_out, float& angle_out);

  float f_;
  std::int16_t* c0_;
  float *x0_, *y0_;
  OneBased<std::int16_t> codes_;
  OneBased<float> x_, y_;
  std::int16_t* zc_;
  float *zx_, *zy_;
  int cap_;
  int& count_;
  int& status_;
};

// Appends the anchor i and the curve points inside its segment, but not the end anchor: that one
// is left to the next segment or to contour(). prev comes in true when the segment before had an
// inflection, and angle_out returns the corner angle at the end anchor.
bool Labeller::segment(int i, int first, int last, bool& prev, int& label_i,
                       float& angle_out) {
  const int j = i + 3;
  float t_inf = 0.0f;
  const int found = inflection(i, t_inf);
  const float a_inf = found ? tangent(i, t_inf) : 0.0f;
  const float angle_in = i > first ? corner(i, i) : corner(last, first);
  // With an inflection a corner angle above zero makes a corner; without one it must exceed 10
  // degrees. A smooth anchor is 14 after a curve point and 15 otherwise, for example after a
  // straight segment.
  if (i == first)
    label_i = 12;
  else if ((!found && angle_in > kA10) || (found && angle_in > 0.0f))
    label_i = 13;
  else
    label_i = last_label() == 14 ? 14 : 15;
  if (!append_point(label_i, i)) return false;

  // Non-zero when the curve after this one has an inflection or, found further down, turns the
  // other way. At the contour's end the following curve is the first one.
  int next = 0;
  if (j < last) {
    angle_out = corner(j, j);
    float t;
    if (codes_[j + 1] == 14) next = inflection(j, t);
  } else {
    angle_out = corner(last, first);
    float t;
    if (codes_[first + 1] == 14) next = inflection(first, t);
  }
  const float a0 = tangent(i, 0.0f);
  const float a1 = tangent(i, 1.0f);

  // Curve parameters in ascending order, used from index 1; the spare places leave room for
  // shifting up by one.
  float P[kMaxParams + 2];
  int cnt = 0;
  // An S-curve so flat that its directions at both ends and at the inflection agree within the
  // tolerance gets the inflection as its sole curve point, provided one end is a corner.
  if (found && std::fabs(delta(a1, a0)) < kAngleTolerance &&
      std::fabs(delta(a_inf, a0)) < kAngleTolerance &&
      std::fabs(delta(a_inf, a1)) < kAngleTolerance && (label_i == 13 || angle_out > kA10)) {
    P[1] = t_inf;
    cnt = 1;
  } else {
    float d, te;
    // d is the turning up to te: the whole segment, or the part before the inflection.
    if (!found) {
      d = turning(i);
      te = 1.0f;
    } else {
      d = delta(a_inf, a0);
      te = t_inf;
    }
    if (!found && !next) {
      int seg = 0;
      if (j < last && codes_[j + 1] == 14) seg = j;
      if (j >= last && codes_[first + 1] == 14) seg = first;
      if (seg != 0 && turning(seg) * d < 0.0f) next = 1;
    }
    // A turning of 90 degrees gives n = 3 and so two points, at 30 and 60 degrees; 60 degrees
    // gives n = 2 and one point halfway in the parameter.
    int n = orl::ftn::nint(std::fabs(d) / kA30);
    if (n < 3) {
      n = 2;
      P[1] = te / 2.0f;
    } else {
      if (n > kMaxParams / 2) n = kMaxParams / 2;
      const float step = d / static_cast<float>(n);
      bool even = false;
      for (int k = 1; k <= n - 1; ++k) {
        P[k] = bisect(i, 0.0f, te, d, a0 + static_cast<float>(k) * step);
        // The search ended on a limit of the interval, so the angle steps are unusable and the
        // whole set is replaced by even ones: n = 4 with te = 1 gives 0.25, 0.5 and 0.75.
        if (P[k] == 0.0f || P[k] == te) {
          even = true;
          break;
        }
      }
      if (even)
        for (int k = 1; k <= n - 1; ++k)
          P[k] = static_cast<float>(k) * te / static_cast<float>(n);
    }
    cnt = n - 1;
    const int first_steps = n;
    if (!prev && !found) {
      if (i > first && codes_[i - 1] == 14 && label_i == 14 && i - 3 >= first &&
          turning(i - 3) * d < 0.0f)
        prev = true;
    }
    // Puts an extra point near the start, at half the first parameter but at most 0.12: 0.2 gives
    // 0.1, while 0.5 gives 0.12.
    if ((label_i == 12 || label_i == 13 || prev) && P[1] > kStartBand) {
      for (int k = cnt; k >= 1; --k) P[k + 1] = P[k];
      ++cnt;
      P[1] = P[2] / 2.0f;
      if (P[1] > kStartBand) P[1] = kStartBand;
    }
    // The part beyond the inflection turns the other way and is stepped separately; m of at least
    // 2 normally leaves a point on that side too.
    if (found) {
      ++cnt;
      P[cnt] = t_inf;
      const float d2 = delta(a1, a_inf);
      int m = orl::ftn::nint(std::fabs(d2) / kA30);
      if (m < 2) m = 2;
      // Holds the count at 52, leaving room for the end point and the gap filling below.
      if (cnt + m - 1 > kMaxParams / 2 + 2) m = kMaxParams / 2 + 3 - cnt;
      if (m < 1) m = 1;
      const float step2 = d2 / static_cast<float>(m);
      for (int k = 1; k <= m - 1; ++k)
        P[cnt + k] = bisect(i, t_inf, 1.0f, d2, a_inf + static_cast<float>(k) * step2);
      cnt += m - 1;
    }
    // The extra point near the end lies halfway to 1, but not before 0.88: after 0.8 it is 0.9,
    // after 0.5 it is 0.88.
    if ((angle_out > kA10 || next) && P[cnt] < kEndBand) {
      ++cnt;
      P[cnt] = (P[cnt - 1] + 1.0f) / 2.0f;
      if (P[cnt] < kEndBand) P[cnt] = kEndBand;
    }
    // Widest gap left alone: 0.3 up to three steps, otherwise one step's share, such as 0.25 for
    // four.
    const float g = first_steps > 3 ? 1.0f / static_cast<float>(first_steps) : 0.3f;
    // A wide gap is split where half its turning is reached. The next round looks at the
    // right-hand part of the split, and cnt grows with the loop.
    for (int k = 1; k <= cnt + 1 && cnt < kMaxParams; ++k) {
      const float lo = k == 1 ? 0.0f : P[k - 1];
      const float hi = k == cnt + 1 ? 1.0f : P[k];
      const bool wide = k == cnt + 1 ? P[cnt] < 1.0f - g : hi - lo > g;
      if (!wide) continue;
      const float A = k == 1 ? a0 : tangent(i, lo);
      const float B = k == cnt + 1 ? a1 : tangent(i, hi);
      const float D = delta(B, A);
      const float t = bisect(i, lo, hi, D, A + D / 2.0f);
      for (int q = cnt; q >= k; --q) P[q + 1] = P[q];
      P[k] = t;
      ++cnt;
    }
  }
  for (int k = 1; k <= cnt; ++k) {
    float t = P[k], px, py;
    ::bezier_point(x0_, y0_, &i, &t, &px, &py);
    if (!append(14, px, py)) return false;
  }
  prev = found != 0;
  return true;
}

bool Labeller::contour(int first, int last) {
  // A closed contour of at most five points without area yields no ZK points.
  if (last - first <= 4) {
    float area;
    int open;
    ::polygon_area(x0_, y0_, &first, &last, &area, &open);
    if (open == 0 && area == 0.0f) return true;
  }
  if (first == last) return append_point(12, first);
  int i = first;
  float angle_out = 0.0f;
  while (i < last) {
    bool prev = false;
    if (codes_[i + 1] != 14) {
      if (!append_point(i == first ? 12 : 13, i)) return false;
      ++i;
      continue;
    }
    // A run of cubic segments from the anchor i.
    bool run_on = true;
    while (run_on) {
      // Straightening comes first, so that the angles and curve points are taken from the adjusted
      // control points.
      int seg = i;
      ::straighten_bezier(&seg, &x_[i], &y_[i], &x_[i + 1], &y_[i + 1], &x_[i + 2], &y_[i + 2],
                          &x_[i + 3], &y_[i + 3]);
      if (x_[i + 3] == x_[i] && y_[i + 3] == y_[i]) {
        // A segment of zero chord is dropped; a dropped first segment hands
        // the contour start to the next anchor.
        if (codes_[i] == 12) {
          codes_[i + 3] = 12;
          first = i + 3;
        }
        i += 3;
        if (i >= last) break;
        if (codes_[i + 1] == 14) continue;
        if (!append_point(codes_[i] == 12 ? 12 : 13, i)) return false;
        ++i;
        run_on = false;
        break;
      }
      int label_i;
      if (!segment(i, first, last, prev, label_i, angle_out)) return false;
      i += 3;
      if (i >= last) break;
      if (codes_[i + 1] == 14) continue;
      // The run ends at an anchor followed by a straight segment.
      if (!append_point(angle_out > kA10 ? 13 : 15, i)) return false;
      ++i;
      run_on = false;
    }
  }
  // The closing point is smooth if the corner there is at most 10 degrees and a curve touches it:
  // 14 between two curves, 15 between a curve and a line.
  int label = 13;
  if (first + 1 <= last && (codes_[first + 1] == 14 || codes_[last - 1] == 14) &&
      corner(last, first) <= kA10)
    label = (codes_[first + 1] == 14 && codes_[last - 1] == 14) ? 14 : 15;
  return append_point(label, last);
}

}  // namespace

void label_be_points_as_zk(const std::int16_t* dir, float scale, std::int16_t* be_codes,
                           float* be_x, float* be_y, std::int16_t* zk_codes, float* zk_x,
                           float* zk_y, int zk_capacity, int& zk_count, int& status) {
  zk_count = 0;
  status = 0;
  Labeller lab(scale, be_codes, be_x, be_y, zk_codes, zk_x, zk_y, zk_capacity, zk_count, status);
  for (int c = 1;; ++c) {
    int orientation, nesting, first, last, st;
    ::get_contour_entry(dir, &c, &orientation, &nesting, &first, &last, &st);
    if (st != 0) break;
    if (last < first) continue;
    // Full arrays end the loop, not the function: the starts of the points already written are
    // still moved.
    if (!lab.contour(first, last)) break;
  }
  if (zk_count < 2) return;
  OneBased<std::int16_t> zc(zk_codes);
  int s = 1;
  while (s <= zk_count && zc[s] != 12) ++s;
  while (s <= zk_count) {
    int e = s + 1;
    while (e <= zk_count && zc[e] != 12) ++e;
    // The next start e is found before the move, which may reorder the points s..last.
    int last = e - 1;
    ::move_contour_start(&s, &last, zk_codes, zk_x, zk_y);
    s = e;
  }
}

}  // namespace orl::outline
