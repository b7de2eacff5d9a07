// Cubic Bézier contours to ZK points for the Type 1 import. See type1_zk.h.
#include "import/type1/type1_zk.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "import/impimp.h"
#include "import/truetype/contour_directory.h"
#include "outline/bez_angles.h"
#include "outline/conv_geometry.h"
#include "outline/refit_labelling.h"

namespace {

constexpr double kCornerAngle = 0.258819045;
constexpr double kInflectionCornerAngle = 0.03;
constexpr double kStraight = 0.1;
constexpr double kAngleStep = 0.392699093;  // π/8
constexpr double kInflectionLow = 0.1, kInflectionHigh = 0.9;
constexpr double kStartLimit = 0.2, kEndLimit = 0.8;
constexpr double kGap = 0.4, kLastGap = 0.6;
constexpr double kTolerance = 0.005;
constexpr int kHalvings = 51;
constexpr int kMaxSamples = 19;

bool g_exact_search = false;

// find_t_for_angle with the same decisions made mostly without atan2. The
// bisection stops when the tangent angle lies within 0.005 of the target
// and otherwise halves towards the target. bez_angle_delta gives the
// difference of the two directions brought into -pi..pi for any target
// within (-3 pi, 3 pi) (the sampler's targets: a start angle plus part of a
// turning); where the derivative points within about 84 degrees of the
// target direction, both tests therefore follow from the cross and dot
// products of the derivative with the target direction; near the 0.005 limit (and everywhere else) the
// step falls back to the exact angle, so the samples are the same as
// find_t_for_angle's.
double find_t_fast(const ImportPoint* pts, int i, double t_low, double t_high, double turning, double target) {
  if (g_exact_search || !(target >= -9.0 && target <= 9.0))
    return find_t_for_angle(pts, i, t_low, t_high, turning, target);
  const double s = turning >= 0 ? 1 : -1;
  const double ux = std::cos(target), uy = std::sin(target);
  const double limit = std::tan(kTolerance);
  const double p0x = pts[i].x, p1x = pts[i + 1].x, p2x = pts[i + 2].x, p3x = pts[i + 3].x;
  const double p0y = pts[i].y, p1y = pts[i + 1].y, p2y = pts[i + 2].y, p3y = pts[i + 3].y;
  double t = (t_low + t_high) / 2;
  for (int k = 0; k < kHalvings; ++k) {
    t = (t_low + t_high) / 2;
    double d;  // the sign of the angle difference, or 0 to stop
    bool decided = false;
    if (t > 0.0 && t < 1.0) {
      // The derivative as bez_tangent_angle16 forms it.
      const double w = 1.0 - t;
      const double a = -3.0 * w * w, b = 3.0 * w * (1.0 - 3.0 * t), c = 3.0 * t * (2.0 - 3.0 * t),
                   e = 3.0 * t * t;
      const double x = a * p0x + b * p1x + c * p2x + e * p3x;
      const double y = a * p0y + b * p1y + c * p2y + e * p3y;
      const double dot = x * ux + y * uy, cross = ux * y - uy * x;
      const double norm = std::fabs(x) + std::fabs(y);
      if ((x != 0.0 || y != 0.0) && dot > 0.1 * norm) {
        const double r = std::fabs(cross) / dot;
        if (r < limit * (1 - 1e-9)) {
          d = 0;
          decided = true;
        } else if (r > limit * (1 + 1e-9)) {
          d = cross;
          decided = true;
        }
      }
    }
    if (!decided) {
      d = bez_angle_delta(bez_tangent_angle16(pts, i, t), target);
      if (std::fabs(d) < kTolerance) d = 0;
    }
    if (d == 0) break;
    if (d * s >= 0)
      t_high = t;
    else
      t_low = t;
  }
  return t;
}

inline bool is_control(const ImportPoint* p, int i, int lo, int hi) { return i >= lo && i <= hi && p[i].code == 14; }
inline bool same_place(const ImportPoint& a, const ImportPoint& b) { return a.x == b.x && a.y == b.y; }

// joint_angle within the points lo..hi.
double joint_angle_in(const ImportPoint* p, int lo, int hi, int i, int j) {
  double ax = 0, ay = 0, lx = 0, ly = 0;
  if (i - 1 >= lo) {
    ax = p[i].x - p[i - 1].x;
    ay = p[i].y - p[i - 1].y;
    if (ax == 0 && ay == 0 && is_control(p, i - 1, lo, hi) && is_control(p, i - 2, lo, hi)) {
      ax = p[i].x - p[i - 2].x;
      ay = p[i].y - p[i - 2].y;
    }
  }
  if (j + 1 <= hi) {
    lx = p[j + 1].x - p[j].x;
    ly = p[j + 1].y - p[j].y;
    if (lx == 0 && ly == 0 && is_control(p, j + 1, lo, hi) && is_control(p, j + 2, lo, hi)) {
      lx = p[j + 2].x - p[j].x;
      ly = p[j + 2].y - p[j].y;
    }
  }
  if ((ax == 0 && ay == 0) || (lx == 0 && ly == 0)) return 0;
  return std::fabs(std::atan2(ax * ly - ay * lx, ax * lx + ay * ly));
}

// Rounds halves upward (the sample counts).
inline int round_up_half(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The samples of one section, at most 19, in increasing order.
struct Samples {
  double t[kMaxSamples];
  int n = 0;
  void append(double v) {
    if (n < kMaxSamples) t[n++] = v;
  }
  // Inserts v before position k (later samples move up; the last one is
  // dropped when the array is full).
  void insert(int k, double v) {
    if (n < kMaxSamples) ++n;
    for (int m = n - 1; m > k; --m) t[m] = t[m - 1];
    if (k < n) t[k] = v;
  }
};

class ContourSampler {
 public:
  ContourSampler(const ImportPoint* p, int a, int b, ImportPoint* zk, int capacity, int& count)
      : p_(p), a_(a), b_(b), zk_(zk), cap_(capacity), count_(count) {}

  int run() {
    int p = a_;
    while (p < b_) {
      if (!section_at(p)) {
        if (int st = store(p, p == a_ ? 12 : 13)) return st;
        ++p;
        continue;
      }
      double theta_next = 0;
      bool prev_inflection = false;
      for (;;) {
        if (int st = section(p, prev_inflection, &theta_next, &prev_inflection)) return st;
        p += 3;
        if (p >= b_ || !section_at(p)) break;
      }
      if (p < b_) {
        if (int st = store(p, theta_next > kCornerAngle ? 13 : 15)) return st;
        ++p;
      }
    }
    // The closing point.
    std::int16_t code = 13;
    const bool after_start = is_control(p_, a_ + 1, a_, b_), before_end = is_control(p_, b_ - 1, a_, b_);
    if ((after_start || before_end) && joint_angle_in(p_, a_, b_, b_, a_) <= kCornerAngle)
      code = after_start && before_end ? 14 : 15;
    return store(b_, code);
  }

 private:
  // A cubic section starts at p when p + 1 is a control point and the
  // section lies inside the contour.
  bool section_at(int p) const { return p + 3 <= b_ && p_[p + 1].code == 14; }

  int store(int i, int code) { return store_xy(p_[i].x, p_[i].y, code); }
  int store_xy(int x, int y, int code) {
    if (count_ >= cap_) return kZkListFull;
    zk_[count_++] = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(code)};
    return 0;
  }
  double tangent(int i, double t) const { return bez_tangent_angle16(p_, i, t); }

  // The total turning of the section at i; a section's turning is asked for
  // up to three times (as the next section, for itself, as the previous
  // one), so the last few are kept.
  // The joint angle at an anchor and the inflection of a section are asked
  // for twice: as the next ones of a section and for themselves.
  double joint_at(int q) {
    if (joint_index_ != q) {
      joint_index_ = q;
      joint_value_ = joint_angle_in(p_, a_, b_, q, q);
    }
    return joint_value_;
  }
  bool inflection_of(int i, double* t) {
    if (inflection_index_ != i) {
      inflection_index_ = i;
      inflection_found_ = cubic_inflection(p_, i, &inflection_t_);
    }
    *t = inflection_t_;
    return inflection_found_;
  }

  double turning_of(int i) {
    for (auto& c : turning_cache_)
      if (c.index == i) return c.value;
    const double v = bez_turning16(p_, i);
    turning_cache_[next_cache_] = {i, v};
    next_cache_ = (next_cache_ + 1) % 4;
    return v;
  }

  int section(int p, bool prev_f, double* theta_next_out, bool* f_out) {
    double ti = 0;
    const bool f = inflection_of(p, &ti);
    const double alpha_i = f ? tangent(p, ti) : 0;
    int code;
    if (p == a_) {
      code = 12;
    } else {
      const double theta = joint_at(p);
      if ((!f && theta > kCornerAngle) || (f && theta > kInflectionCornerAngle))
        code = 13;
      else
        code = p_[p].code == 15 ? 14 : 15;
    }
    if (int st = store(p, code)) return st;

    const int q = p + 3;
    double theta_n;
    bool fn = false;
    int next_section = -1;  // the section after this one, if any
    double dummy = 0;
    if (q < b_) {
      theta_n = joint_at(q);
      if (section_at(q)) {
        next_section = q;
        fn = inflection_of(q, &dummy);
      }
    } else {
      theta_n = joint_angle_in(p_, a_, b_, b_, a_);
      if (section_at(a_)) {
        next_section = a_;
        fn = cubic_inflection(p_, a_, &dummy);
      }
    }
    const double alpha0 = tangent(p, 0), alpha1 = tangent(p, 1);
    Samples s;
    if (f && std::fabs(bez_angle_delta(alpha1, alpha0)) < kStraight &&
        std::fabs(bez_angle_delta(alpha_i, alpha0)) < kStraight &&
        std::fabs(bez_angle_delta(alpha_i, alpha1)) < kStraight && (code == 13 || theta_n > kCornerAngle)) {
      s.append(ti);  // a nearly straight S-curve
    } else {
      const double turning = f ? bez_angle_delta(alpha_i, alpha0) : turning_of(p);
      if (!f && !fn && next_section >= 0) fn = turning_of(next_section) * turning < 0;
      const int n = std::max(2, round_up_half(std::fabs(turning) / kAngleStep));
      const double high = f ? ti : 1.0;
      for (int k = 1; k <= n - 1; ++k)
        s.append(find_t_fast(p_, p, 0.0, high, turning, alpha0 + k * turning / n));
      const bool turn_back = !f && !prev_f && p > a_ && p_[p - 1].code == 14 && code == 14 &&
                             p - 3 >= a_ && turning_of(p - 3) * turning < 0;
      if ((code == 12 || code == 13 || turn_back) && s.n > 0 && s.t[0] > kStartLimit)
        s.insert(0, std::min(s.t[0] / 2, kStartLimit));
      if (f) {
        s.append(ti);
        const double turning2 = bez_angle_delta(alpha1, alpha_i);
        const int m = std::max(2, round_up_half(std::fabs(turning2) / kAngleStep));
        for (int k = 1; k <= m - 1; ++k)
          s.append(find_t_fast(p_, p, ti, 1.0, turning2, alpha_i + k * turning2 / m));
      }
      if ((theta_n > kCornerAngle || fn) && s.n > 0 && s.t[s.n - 1] < kEndLimit)
        s.append(std::max((s.t[s.n - 1] + 1) / 2, kEndLimit));
      fill_one_gap(p, alpha0, alpha1, s);
    }
    for (int k = 0; k < s.n; ++k) {
      double x = 0, y = 0;
      cubic_point_at(p_, p, s.t[k], &x, &y);
      if (int st = store_xy(static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)), 14)) return st;
    }
    *theta_next_out = theta_n;
    *f_out = f;
    return 0;
  }

  // One sample in the first gap wider than the limits, at the tangent
  // angle halfway between the gap's ends.
  void fill_one_gap(int p, double alpha0, double alpha1, Samples& s) const {
    double lo = -1, hi = -1;
    int at = -1;
    if (s.n > 0 && s.t[0] > kGap) {
      lo = 0, hi = s.t[0], at = 0;
    } else {
      for (int k = 0; k + 1 < s.n; ++k)
        if (s.t[k + 1] - s.t[k] > kGap) {
          lo = s.t[k], hi = s.t[k + 1], at = k + 1;
          break;
        }
      if (at < 0 && s.n > 0 && s.t[s.n - 1] < kLastGap) lo = s.t[s.n - 1], hi = 1, at = s.n;
    }
    if (at < 0) return;
    const double a_lo = lo == 0 ? alpha0 : tangent(p, lo);
    const double a_hi = hi == 1 ? alpha1 : tangent(p, hi);
    const double turn = bez_angle_delta(a_hi, a_lo);
    s.insert(at, find_t_fast(p_, p, lo, hi, turn, a_lo + turn / 2));
  }

  const ImportPoint* p_;
  int a_, b_;
  ImportPoint* zk_;
  int cap_;
  int& count_;
  struct CachedTurning {
    int index;
    double value;
  };
  CachedTurning turning_cache_[4] = {{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
  int joint_index_ = -1;
  double joint_value_ = 0;
  int inflection_index_ = -1;
  bool inflection_found_ = false;
  double inflection_t_ = 0;
  int next_cache_ = 0;
};

}  // namespace

void type1_zk_exact_search(bool on) { g_exact_search = on; }

double joint_angle(const ImportPoint* points, int i, int j) { return joint_angle_in(points, 0, INT_MAX, i, j); }

void cubic_point_at(const ImportPoint* p, int i, double t, double* x, double* y) {
  const double u = 1 - t;
  const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
  *x = b0 * p[i].x + b1 * p[i + 1].x + b2 * p[i + 2].x + b3 * p[i + 3].x;
  *y = b0 * p[i].y + b1 * p[i + 1].y + b2 * p[i + 2].y + b3 * p[i + 3].y;
}

double find_t_for_angle(const ImportPoint* points, int i, double t_low, double t_high, double turning,
                        double target) {
  const double s = turning >= 0 ? 1 : -1;
  double t = (t_low + t_high) / 2;
  for (int k = 0; k < kHalvings; ++k) {
    t = (t_low + t_high) / 2;
    const double d = bez_angle_delta(bez_tangent_angle16(points, i, t), target);
    if (std::fabs(d) < kTolerance) break;
    if (d * s >= 0)
      t_high = t;
    else
      t_low = t;
  }
  return t;
}

bool cubic_inflection(const ImportPoint* p, int i, double* t) {
  const double p0x = p[i].x, p0y = p[i].y, p1x = p[i + 1].x, p1y = p[i + 1].y;
  const double p2x = p[i + 2].x, p2y = p[i + 2].y, p3x = p[i + 3].x, p3y = p[i + 3].y;
  const double ax = p3x - p0x + 3 * (p1x - p2x), ay = p3y - p0y + 3 * (p1y - p2y);
  const double bx = p0x - 2 * p1x + p2x, by = p0y - 2 * p1y + p2y;
  const double cx = p1x - p0x, cy = p1y - p0y;
  const double axb = ax * by - ay * bx;
  if (axb == 0) return false;
  const double pp = (ax * cy - ay * cx) / (2 * axb);
  const double qq = (bx * cy - by * cx) / axb;
  const double disc = pp * pp - qq;
  if (disc < 0) return false;
  const double root = std::sqrt(disc);
  const double r1 = -pp - root, r2 = -pp + root;
  double v;
  if (r1 > 0 && r1 < 1)
    v = r1;
  else if (r2 > 0 && r2 < 1)
    v = r2;
  else
    return false;
  if (v < kInflectionLow || v > kInflectionHigh) return false;
  *t = v;
  return true;
}

int be_contour_to_zk(const ImportPoint* points, int a, int b, ImportPoint* zk, int capacity, int& count) {
  if (a < 0 || b <= a) return 0;
  return ContourSampler(points, a, b, zk, capacity, count).run();
}

namespace {

// The code of a merged pair of identical neighbours, or -1 to keep both.
int merged_code(int c1, int c2) {
  if (c2 == 12) return -1;
  if ((c1 == 13 && c2 == 13) || (c1 == 12 && c2 == 14)) return -1;
  if (c1 == 15 && c2 == 15) return 14;
  if ((c1 == 14 && c2 == 15) || (c1 == 15 && c2 == 14)) return 15;
  if (c1 == 12 && c2 == 13) return 12;  // the contour keeps its start
  if (c2 == 13 && (c1 == 14 || c1 == 15)) return 13;
  return c1;
}

}  // namespace

int merge_identical_points(ImportPoint* zk, int count) {
  int w = 0, start = -1;
  for (int r = 0; r < count; ++r) {
    if (w > 0 && same_place(zk[w - 1], zk[r])) {
      const int code = merged_code(zk[w - 1].code, zk[r].code);
      if (code >= 0) {
        zk[w - 1].code = static_cast<std::int16_t>(code);
        const bool last_of_contour = r + 1 == count || zk[r + 1].code == 12;
        if (last_of_contour && start >= 0) {
          zk[start].x = zk[w - 1].x;
          zk[start].y = zk[w - 1].y;
        }
        continue;
      }
    }
    zk[w] = zk[r];
    if (zk[w].code == 12) start = w;
    ++w;
  }
  return w;
}

int choose_contour_start(const ImportPoint* zk, int first, int last) {
  if (last <= first + 1 || !same_place(zk[last], zk[first]) || zk[last].code == 13) return first;
  for (int j = first + 1; j < last; ++j)
    if (zk[j].code == 13) return j;
  if (!(zk[last].code == 15 && zk[first + 1].code == 15))
    for (int j = first + 1; j < last; ++j)
      if (zk[j].code == 15 && zk[j + 1].code == 15) return j;
  for (int j = first; j <= last; ++j)
    if (zk[j].code < 0) return first;
  auto reverses = [](int dx1, int dy1, int dx2, int dy2) {
    return static_cast<long>(dx1) * dx2 < 0 || static_cast<long>(dy1) * dy2 < 0;
  };
  if (reverses(zk[first + 1].x - zk[first].x, zk[first + 1].y - zk[first].y, zk[last].x - zk[last - 1].x,
               zk[last].y - zk[last - 1].y))
    return first;
  for (int j = first + 1; j < last; ++j)
    if (reverses(zk[j].x - zk[j - 1].x, zk[j].y - zk[j - 1].y, zk[j + 1].x - zk[j].x, zk[j + 1].y - zk[j].y))
      return j;
  return first;
}

void rotate_contour_to(ImportPoint* zk, int first, int last, int new_start) {
  if (new_start <= first || new_start >= last) return;
  zk[first].code = zk[last].code;
  std::rotate(zk + first, zk + new_start, zk + last);
  zk[last] = zk[first];
  zk[first].code = 12;
}

void choose_contour_starts(ImportPoint* zk, int count) {
  int first = 0;
  while (first < count) {
    int last = first + 1;
    while (last < count && zk[last].code != 12) ++last;
    const int end = last;  // the next contour's start
    --last;
    if (zk[first].code == 12) {
      const int j = choose_contour_start(zk, first, last);
      if (j != first) rotate_contour_to(zk, first, last, j);
    }
    first = end;
  }
}

void points_bbox(const ImportPoint* zk, int first, int last, int* xmin, int* xmax, int* ymin, int* ymax) {
  *xmin = *xmax = *ymin = *ymax = 0;
  if (last < first) return;
  *xmin = *xmax = zk[first].x;
  *ymin = *ymax = zk[first].y;
  for (int i = first + 1; i <= last; ++i) {
    *xmin = std::min<int>(*xmin, zk[i].x);
    *xmax = std::max<int>(*xmax, zk[i].x);
    *ymin = std::min<int>(*ymin, zk[i].y);
    *ymax = std::max<int>(*ymax, zk[i].y);
  }
}

void finish_zk_outline(ImportOutline& outline, int count, int contours, int number, int body_size,
                       bool choose_starts) {
  auto& h = outline.header;
  ImportPoint* zk = outline.zk.data();
  count = merge_identical_points(zk, count);
  h[7] = static_cast<std::int16_t>(count);
  if (choose_starts) choose_contour_starts(zk, count);
  h[3] = static_cast<std::int16_t>(static_cast<std::uint16_t>(number));
  const double divisor = h[16] != 0 ? h[16] : 1;
  auto scaled = [&](int w) {
    double v = std::trunc(body_size / 1000.0 * w / divisor);
    return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
  };
  h[8] = scaled(h[8]);
  h[11] = scaled(h[11]);
  int xmin, xmax, ymin, ymax;
  points_bbox(zk, 0, count - 1, &xmin, &xmax, &ymin, &ymax);
  h[10] = static_cast<std::int16_t>(xmax - xmin);
  h[9] = static_cast<std::int16_t>(h[9] + xmin - h[12]);
  h[11] = static_cast<std::int16_t>(h[11] - (xmax - h[13]));
  h[12] = static_cast<std::int16_t>(xmin);
  h[13] = static_cast<std::int16_t>(xmax);
  h[14] = static_cast<std::int16_t>(ymin);
  h[15] = static_cast<std::int16_t>(ymax);
  (void)contours;
}

int label_zk_outline(const ImportPoint* points, int point_count, int body_size, ImportPoint* zk, int capacity,
                     int& count) {
  if (point_count <= 0) return 0;
  constexpr float kBody = 15000.0f;
  const float body = static_cast<float>(body_size > 0 ? body_size : 1000);
  const float up = kBody / body, factor = body / kBody;
  // The work space of one thread, kept from glyph to glyph: the refit
  // remembers the contours it labelled (accents met again).
  struct Work {
    orl::outline::RefitLabelling refit;
    std::vector<std::int16_t> codes, dir, zc;
    std::vector<float> x, y, zx, zy;
  };
  thread_local std::unique_ptr<Work> w;
  int n = point_count;
  const int zk_cap = std::max(3 * n, 30000);
  try {
    if (!w) w = std::make_unique<Work>();
    w->codes.assign(static_cast<std::size_t>(n), 0);
    w->x.assign(static_cast<std::size_t>(n), 0.0f);
    w->y.assign(static_cast<std::size_t>(n), 0.0f);
    w->dir.assign(static_cast<std::size_t>(2 + 6 * (n + 1)), 0);
    w->zc.assign(static_cast<std::size_t>(zk_cap), 0);
    w->zx.assign(static_cast<std::size_t>(zk_cap), 0.0f);
    w->zy.assign(static_cast<std::size_t>(zk_cap), 0.0f);
  } catch (const std::bad_alloc&) {
    return kZkListFull;
  }
  for (int k = 0; k < n; ++k) {
    w->codes[static_cast<std::size_t>(k)] = points[k].code;
    w->x[static_cast<std::size_t>(k)] = points[k].x;
    w->y[static_cast<std::size_t>(k)] = points[k].y;
  }
  // The directory the BE import stores (touching contours joined), and the
  // points at 15000 units per body, as the BE to ZK conversion reads them.
  int st = 0;
  const int dir_cap = static_cast<int>(w->dir.size());
  be_contour_spans(w->codes.data(), w->x.data(), w->y.data(), &n, w->dir.data(), &dir_cap, &st);
  if (st != 0) return kZkListFull;
  impimp_mark_unbuilt(w->dir.data());
  // The BE passes first (directions, order, joins, double points), so that
  // the ZK points are labelled, and their refit checked, in the directions
  // the ZK passes keep: a ZK contour reversed after its refit fits back
  // otherwise than the refit measured it (4 units on a brace at 1000 units).
  impimp_passes(w->dir.data(), dir_cap, w->codes.data(), w->x.data(), w->y.data(), &n, n, "be");
  // Measured where the passes did not write it (see impimp_mark_unbuilt).
  if (!impimp_directory_built(w->dir.data()))
    be_contour_directory(w->codes.data(), w->x.data(), w->y.data(), &n, w->dir.data(), &dir_cap, &st);
  for (int k = 0; k < n; ++k) {
    w->x[static_cast<std::size_t>(k)] *= up;
    w->y[static_cast<std::size_t>(k)] *= up;
  }
  int zn = 0;
  st = w->refit.label(w->dir.data(), w->codes.data(), w->x.data(), w->y.data(), factor, w->zc.data(), w->zx.data(),
                      w->zy.data(), zk_cap, zn);
  if (st != 0) return kZkListFull;
  // Rounded as the refit rounds them: x counted from the minimum, which is
  // then put back in whole units.
  float xo = 0.0f, xmax = 0.0f;
  orl::outline::geom::coord_min_max(w->zc.data(), w->zx.data(), zn, xo, xmax);
  const int xshift = orl::outline::geom::nint(xo * factor);
  for (int k = 0; k < zn; ++k) {
    if (count >= capacity) return kZkListFull;
    const auto i = static_cast<std::size_t>(k);
    const int px = orl::outline::geom::nint(w->zx[i] * factor - xo * factor) + xshift, py = orl::outline::geom::nint(w->zy[i] * factor);
    zk[count].x = static_cast<std::int16_t>(std::clamp(px, -32768, 32767));
    zk[count].y = static_cast<std::int16_t>(std::clamp(py, -32768, 32767));
    zk[count].code = w->zc[i];
    ++count;
  }
  return 0;
}
