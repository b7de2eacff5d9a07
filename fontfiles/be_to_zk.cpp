#include "fontfiles/be_to_zk.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/rws_status.h"

namespace {

namespace ftn = orl::ftn;

constexpr float kDegree = 0.01745329f;
const float kA10 = 10.0f * kDegree;
const float kA30 = 30.0f * kDegree;
constexpr float kAngleTol = 0.1f;
constexpr float kStartBand = 0.12f;
constexpr float kEndBand = 0.88f;
constexpr int kMaxParams = 100;

// The labelling of one character. Works on padded copies of the BE arrays
// (1-based, with spare entries behind the last point), so that a malformed
// outline never makes a look-ahead leave the arrays.
class Labeller {
 public:
  Labeller(std::int16_t* codes, float* x, float* y, float factor, std::int16_t* zc, float* zx, float* zy, int cap,
           int* count, orl::rws::ZkCurveParams* params)
      : c_(codes), x_(x), y_(y), f_(factor), zc_(zc), zx_(zx), zy_(zy), cap_(cap), count_(count), params_(params) {}

  bool full() const { return full_; }
  // Room for the turning of a segment starting at any of the points 1..n.
  void reserve_turnings(long n) { turn_cache_.assign(static_cast<std::size_t>(n + 1), TurnCache{}); }

  void contour(int first, int last) {
    first_ = first;
    last_ = last;
    if (last - first <= 4) {
      float area;
      int open;
      polygon_area(x_, y_, &first, &last, &area, &open);
      // A flat line drawn there and back. The area of the points is 0 also
      // where the control polygon crosses itself over a curve that encloses
      // an area: the contour is flat only when all of its points lie on one
      // line, control points included.
      if (open == 0 && area == 0.0f && points_on_one_line(x_, y_, first_, last_)) return;
    }
    const int before = *count_;
    int i = first_;
    while (i < last_ && !full_) {
      prev_ = 0;
      if (!starts_cubic(i)) {
        append_anchor(i, i == first_ ? 12 : 13);
        ++i;
        continue;
      }
      i = run(i);
    }
    if (full_) return;
    // Dropped segments of no length move the start along the contour; were
    // they all it had, nothing of it would be labelled 12 and its points
    // would join the contour before it: it is left out whole.
    if (first_ == last_) {
      *count_ = before;
      return;
    }
    close_contour();
  }

 private:
  std::int16_t code(int k) const { return c_[k - 1]; }
  bool starts_cubic(int i) const { return code(i + 1) == 14 && i + 3 <= last_; }
  float corner(int i, int j) const { return orl::geom::corner(c_, x_, y_, i, j); }
  float tangent(int i, float t) const { return orl::geom::tangent_angle(x_, y_, i, t); }
  // The total turning of the cubic at i (bezier_turning, 101 tangent
  // angles), and its cheap estimate (turning_estimate). A segment's turning
  // is asked for up to three times (for itself, and by its neighbours at
  // steps 4.10 and 4.12); both are kept with the eight coordinates they were
  // computed from and used again while these are unchanged
  // (straighten_bezier may still move the control points in between).
  struct TurnCache {
    float x[4], y[4];
    float total = 0.0f;
    orl::geom::TurnEstimate estimate{0.0f, -1.0f};
    bool exact = false, estimated = false;
  };
  TurnCache& turn_entry(int i) const {
    TurnCache& e = turn_cache_[static_cast<std::size_t>(i)];
    const float* px = x_ + (i - 1);
    const float* py = y_ + (i - 1);
    if (!(std::equal(px, px + 4, e.x) && std::equal(py, py + 4, e.y))) {
      std::copy(px, px + 4, e.x);
      std::copy(py, py + 4, e.y);
      e.exact = e.estimated = false;
    }
    return e;
  }
  float turning(int i) const {
    TurnCache& e = turn_entry(i);
    if (!e.exact) {
      e.total = orl::geom::turning(x_, y_, i);
      e.exact = true;
    }
    return e.total;
  }
  // The turning as exact as known: the exact value (slack 0), or an
  // estimate within its slack, or no estimate (slack < 0).
  orl::geom::TurnEstimate rough_turning(int i) const {
    TurnCache& e = turn_entry(i);
    if (e.exact) return {e.total, 0.0f};
    if (!e.estimated) {
      e.estimate = orl::geom::turning_estimate(x_, y_, i);
      e.estimated = true;
    }
    return e.estimate;
  }
  // The segment's own turning d, held as an estimate while only its sign
  // and rough size are asked for.
  struct Turn {
    float value, slack;
  };
  // Whether turning(seg) * d < 0, as the exact values would say; d becomes
  // exact when its estimate cannot tell.
  bool opposite_turns(int seg, Turn& d, int i) const {
    orl::geom::TurnEstimate o = rough_turning(seg);
    const bool d_sure = d.slack == 0.0f ? std::fabs(d.value) >= 1e-15f : std::fabs(d.value) > 2.0f * d.slack;
    const bool o_sure = o.slack == 0.0f ? std::fabs(o.value) >= 1e-15f
                                        : o.slack > 0.0f && std::fabs(o.value) > 2.0f * o.slack;
    if (d_sure && o_sure) return (o.value < 0.0f) != (d.value < 0.0f);
    d = {turning(i), 0.0f};
    return turning(seg) * d.value < 0.0f;
  }

  bool same(int a, int b) const { return x_[a - 1] == x_[b - 1] && y_[a - 1] == y_[b - 1]; }
  int inflection(int i, float* t) const {
    int found = 0;
    float tt = 0;
    bezier_inflections(x_, y_, &i, &found, &tt);
    if (t) *t = tt;
    return found;
  }
  float bisect(int i, float lo, float hi, float dir, float target) const {
    float t;
    bezier_bisect(x_, y_, &i, &t, &lo, &hi, &dir, &target);
    return t;
  }
  // True when the points of the cubic at i at parameters t and u lie
  // within a hundredth of a unit of each other in x and y.
  bool on_point(int i, float t, float u) const {
    float tx, ty, ux, uy;
    bezier_point(x_, y_, &i, &t, &tx, &ty);
    bezier_point(x_, y_, &i, &u, &ux, &uy);
    return std::fabs(tx - ux) < 0.01f && std::fabs(ty - uy) < 0.01f;
  }

  // True when every point of the contour, control points included, lies on
  // the line from its start through the point farthest from it (exactly, in
  // double precision; coinciding points are flat too).
  void append(int label, float u, float v) {
    if (full_) return;
    int st = 0, code = label;
    add_scaled_point(&cap_, &f_, &code, &u, &v, count_, zc_, zx_, zy_, &st);
    if (st != 0) {
      full_ = true;
      return;
    }
    last_label_ = label;
  }
  void append_anchor(int i, int label) { append(label, x_[i - 1], y_[i - 1]); }

  // A run of cubic segments from anchor i. Returns the point where the walk
  // goes on: behind the anchor that ends the run before a straight segment
  // (already labelled), or the contour's last point when it reached the end.
  int run(int i) {
    float angle_out = 0.0f;
    for (;;) {
      const int j = i + 3;
      int seg = i;
      straighten_bezier(&seg, &x_[i - 1], &y_[i - 1], &x_[i], &y_[i], &x_[i + 1], &y_[i + 1], &x_[i + 2],
                        &y_[i + 2]);
      // A segment of no length (its end and both control points on its
      // start; straighten_bezier has put a control point within a unit of
      // its anchor on it) draws nothing and is dropped. One that ends where
      // it starts with a control point away from it is a loop, and is
      // labelled like any other.
      if (same(j, i) && same(i + 1, i) && same(i + 2, i)) {
        if (code(i) == 12) {
          c_[j - 1] = 12;
          first_ = j;
        }
        i = j;
        if (i >= last_) return last_;
        if (starts_cubic(i)) continue;
        append_anchor(i, code(i) == 12 ? 12 : 13);
        return i + 1;
      }
      segment(i, &angle_out);
      if (full_) return last_;
      i = j;
      if (i >= last_) return last_;
      if (starts_cubic(i)) continue;
      append_anchor(i, angle_out > kA10 ? 13 : 15);
      return i + 1;
    }
  }
  void segment(int i, float* angle_out_ret) {
    const int j = i + 3;
    float t_inf = 0, a_inf = 0;
    const int found = inflection(i, &t_inf);
    if (found) a_inf = tangent(i, t_inf);
    const float angle_in = i > first_ ? corner(i, i) : corner(last_, first_);
    int label;
    if (i == first_)
      label = 12;
    else if ((!found && angle_in > kA10) || (found && angle_in > 0.0f))
      label = 13;
    else
      label = last_label_ == 14 ? 14 : 15;
    append_anchor(i, label);
    if (full_) return;

    float angle_out;
    int next = 0;
    int next_seg = 0;  // the segment after this one, when there is one
    if (j < last_) {
      angle_out = corner(j, j);
      if (starts_cubic(j)) next_seg = j;
    } else {
      angle_out = corner(last_, first_);
      if (starts_cubic(first_)) next_seg = first_;
    }
    if (next_seg) next = inflection(next_seg, nullptr);
    *angle_out_ret = angle_out;
    const float a0 = tangent(i, 0.0f), a1 = tangent(i, 1.0f);

    float P[kMaxParams + 2] = {};
    int cnt = 0;
    float g = 0.3f;
    auto insert_at = [&](int k, float t) {
      if (cnt >= kMaxParams) return false;
      for (int m = cnt; m >= k; --m) P[m + 1] = P[m];
      P[k] = t;
      ++cnt;
      return true;
    };
    if (found && std::fabs(orl::geom::delta(a1, a0)) < kAngleTol && std::fabs(orl::geom::delta(a_inf, a0)) < kAngleTol &&
        std::fabs(orl::geom::delta(a_inf, a1)) < kAngleTol && (label == 13 || angle_out > kA10)) {
      P[1] = t_inf;
      cnt = 1;
    } else {
      // d, the turning of the first part: the segment's total turning, or
      // the turning up to its inflection. The total is needed exactly only
      // where its value places curve points (n >= 3); its sign and its
      // count of 30-degree steps come from the estimate where that decides
      // them as the exact value would.
      Turn d;
      float te;
      if (!found) {
        const orl::geom::TurnEstimate e = rough_turning(i);
        d = e.slack < 0.0f ? Turn{turning(i), 0.0f} : Turn{e.value, e.slack};
        te = 1.0f;
      } else {
        d = {orl::geom::delta(a_inf, a0), 0.0f};
        te = t_inf;
      }
      if (!found && !next && next_seg && opposite_turns(next_seg, d, i)) next = 1;
      int n = ftn::nint(std::fabs(d.value) / kA30);
      if (d.slack > 0.0f) {
        const double lo = (std::fabs(d.value) - 2.0 * d.slack) / kA30;
        const double hi = (std::fabs(d.value) + 2.0 * d.slack) / kA30;
        // Below 2.5 steps either value gives fewer than three, which place
        // their curve point alike: the exact value is needed only above.
        if (hi >= 2.5 && (std::floor(lo + 0.5) != std::floor(hi + 0.5) || lo < 0.0)) d = {turning(i), 0.0f};
        n = ftn::nint(std::fabs(d.value) / kA30);
      }
      if (n < 3) {
        n = 2;
        P[1] = te / 2.0f;
      } else {
        n = std::min(n, kMaxParams);
        // Curve points at equal steps of the turning: with the estimate
        // first, again with the exact turning when a bisection could have
        // decided otherwise.
        for (;;) {
          const float step = d.value / static_cast<float>(n);
          const float step_slack = d.slack / static_cast<float>(n);
          bool even = false, fragile = false;
          for (int k = 1; k <= n - 1 && !fragile; ++k) {
            const float target = a0 + static_cast<float>(k) * step;
            float t = d.slack > 0.0f ? orl::geom::bisect_with_slack(x_, y_, i, 0.0f, te, d.value, target,
                                                                    2.0f * static_cast<float>(k) * step_slack,
                                                                    &fragile)
                                     : bisect(i, 0.0f, te, d.value, target);
            if (fragile) break;
            if (t == 0.0f || t == te) {
              even = true;
              break;
            }
            P[k] = t;
          }
          if (fragile) {
            d = {turning(i), 0.0f};
            continue;
          }
          if (even)
            for (int k = 1; k <= n - 1; ++k) P[k] = static_cast<float>(k) * te / static_cast<float>(n);
          break;
        }
        if (n > 3) g = 1.0f / static_cast<float>(n);
      }
      cnt = n - 1;
      // Turn-back at the previous junction.
      int turn_back = 0;
      if (prev_ == 0 && !found && i > first_ && code(i - 1) == 14 && label == 14 && i - 3 >= first_ &&
          opposite_turns(i - 3, d, i))
        turn_back = 1;
      prev_ = turn_back;
      if ((label == 12 || label == 13 || prev_ == 1) && P[1] > kStartBand) {
        if (insert_at(1, 0.0f)) P[1] = std::min(P[2] / 2.0f, kStartBand);
      }
      if (found) {
        insert_at(cnt + 1, t_inf);
        const float d2 = orl::geom::delta(a1, a_inf);
        int m = std::max(2, ftn::nint(std::fabs(d2) / kA30));
        const float step2 = d2 / static_cast<float>(m);
        for (int k = 1; k <= m - 1; ++k)
          if (!insert_at(cnt + 1, bisect(i, t_inf, 1.0f, d2, a_inf + static_cast<float>(k) * step2))) break;
      }
      if ((angle_out > kA10 || next == 1) && P[cnt] < kEndBand) insert_at(cnt + 1, std::max((P[cnt] + 1.0f) / 2.0f, kEndBand));
      // Refinement: split every gap wider than the minimum spacing.
      for (int k = 1; k <= cnt + 1 && cnt < kMaxParams; ++k) {
        const float lo = k == 1 ? 0.0f : P[k - 1];
        const float hi = k <= cnt ? P[k] : 1.0f;
        const bool wide = k == cnt + 1 ? P[cnt] < 1.0f - g : hi - lo > g;
        if (!wide) continue;
        const float A = k == 1 ? a0 : tangent(i, lo);
        const float B = k == cnt + 1 ? a1 : tangent(i, hi);
        const float D = orl::geom::delta(B, A);
        float t = bisect(i, lo, hi, D, A + D / 2.0f);
        // All of the gap's turning at one end of it (a cusp, where the
        // tangent turns back at a point): the point of half the turning
        // lies on that end, and so would every point after it, none on the
        // arm; the gap is split in the middle of its parameters instead.
        if (on_point(i, t, lo) || on_point(i, t, hi)) t = 0.5f * (lo + hi);
        insert_at(k, t);
      }
    }
    if (params_) {
      // Extra parameters asked for by the caller, each at its place in the
      // list, then the list as used.
      if (static_cast<std::size_t>(i) < params_->extra.size())
        for (float t : params_->extra[static_cast<std::size_t>(i)]) {
          if (!(t > 0.0f && t < 1.0f) || cnt >= kMaxParams) continue;
          int k = 1;
          while (k <= cnt && P[k] <= t) ++k;
          const bool near = (k > 1 && t - P[k - 1] < 1e-4f) || (k <= cnt && P[k] - t < 1e-4f);
          if (!near) insert_at(k, t);
        }
      params_->used[static_cast<std::size_t>(i)].assign(P + 1, P + cnt + 1);
    }
    for (int k = 1; k <= cnt && !full_; ++k) {
      float t = P[k], px, py;
      bezier_point(x_, y_, &i, &t, &px, &py);
      append(14, px, py);
    }
    prev_ = found;
  }

  void close_contour() {
    int label = 13;
    if (last_ > first_) {
      const bool c1 = first_ + 1 <= last_ && code(first_ + 1) == 14;
      const bool c2 = last_ - 1 >= first_ && code(last_ - 1) == 14;
      if ((c1 || c2) && corner(last_, first_) <= kA10) label = c1 && c2 ? 14 : 15;
    }
    append_anchor(last_, label);
  }

  std::int16_t* c_;
  float *x_, *y_;
  float f_;
  std::int16_t* zc_;
  float *zx_, *zy_;
  int cap_;
  int* count_;
  orl::rws::ZkCurveParams* params_;
  int first_ = 0, last_ = 0;
  int prev_ = 0;
  int last_label_ = 0;
  mutable std::vector<TurnCache> turn_cache_;
  bool full_ = false;
};

}  // namespace

void orl::rws::be_points_to_zk_sampled(const std::int16_t* dir, float factor, std::int16_t* be_codes, float* be_x,
                                       float* be_y, std::int16_t* zk_codes, float* zk_x, float* zk_y, int zk_cap,
                                       int* zk_count, int* status, ZkCurveParams* params) {
  *zk_count = 0;
  *status = 0;
  // The BE points the directory covers, copied with spare entries behind.
  long n = 0;
  for (auto c : orl::rws::contours(dir)) n = std::max<long>(n, c.last);
  constexpr long kSpare = 4;
  std::vector<std::int16_t> codes(static_cast<std::size_t>(n + kSpare), 0);
  std::vector<float> x(codes.size(), 0.0f), y(codes.size(), 0.0f);
  std::copy(be_codes, be_codes + n, codes.begin());
  std::copy(be_x, be_x + n, x.begin());
  std::copy(be_y, be_y + n, y.begin());

  if (params) {
    params->used.resize(static_cast<std::size_t>(n + 1));
    for (auto& u : params->used) u.clear();
  }
  Labeller lab(codes.data(), x.data(), y.data(), factor, zk_codes, zk_x, zk_y, zk_cap, zk_count, params);
  lab.reserve_turnings(n + kSpare);
  for (auto c : orl::rws::contours(dir)) {
    if (c.last < c.first) continue;
    lab.contour(c.first, c.last);
    if (lab.full()) break;
  }
  if (lab.full()) *status = orl::rws::kNoRoom;
  std::copy(codes.begin(), codes.begin() + n, be_codes);
  std::copy(x.begin(), x.begin() + n, be_x);
  std::copy(y.begin(), y.begin() + n, be_y);

  if (*zk_count >= 2) {
    int s = 0;
    for (int k = 1; k <= *zk_count + 1; ++k) {
      if (k == *zk_count + 1 || zk_codes[k - 1] == 12) {
        if (s) {
          int e = k - 1;
          move_contour_start(&s, &e, zk_codes, zk_x, zk_y);
        }
        s = k;
      }
    }
  }
}

extern "C" void be_points_to_zk(const std::int16_t* dir, const float* factor, std::int16_t* be_codes, float* be_x,
                                float* be_y, std::int16_t* zk_codes, float* zk_x, float* zk_y, const int* zk_cap,
                                int* zk_count, int* status) {
  orl::rws::be_points_to_zk_sampled(dir, *factor, be_codes, be_x, be_y, zk_codes, zk_x, zk_y, *zk_cap, zk_count, status,
                                    nullptr);
}
