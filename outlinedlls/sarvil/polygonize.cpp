// Bezier contours to a polygon with pieces of about 15 degrees of tangent
// turning, every source anchor kept as a polygon point; and the hidden-line
// step of one character around the visible-outline routine.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "fontfiles/char_record.h"
#include "fontfiles/geometry.h"
#include "outline/curve_prep.h"
#include "outlinedlls/sarvil/engine.h"
#include "outlinedlls/sarvil/plain.h"
#include "outside/molvar/molvar_lghl.h"
#include "outside/outlinegeom/geom.h"

namespace orl::sarvil {

namespace {

constexpr float kDegree = 0.01745329f;
constexpr float kPiece = 15.0f * kDegree;

// Parameter in lo..hi where the tangent angle of the cubic reaches target.
float bisect(const float* cx, const float* cy, float lo, float hi, float turning, float target) {
  int one = 1;
  float t = 0;
  bezier_bisect(cx, cy, &one, &t, &lo, &hi, &turning, &target);
  return t;
}

float angle_at(const float* cx, const float* cy, float t) {
  int one = 1;
  float a = 0;
  bezier_tangent_angle(cx, cy, &one, &t, &a);
  return a;
}

float adiff(float a, float b) { return angle_diff(&a, &b); }

// The tangent angles of one cubic, the last few kept: the gap filling asks
// for the angle at each end of a gap, and a gap starts where the one before
// ended.
class Angles {
 public:
  Angles(const float* cx, const float* cy) : cx_(cx), cy_(cy) {}
  float at(float t) {
    for (int k = 0; k < n_; ++k)
      if (t_[k] == t) return a_[k];
    const float a = angle_at(cx_, cy_, t);
    t_[next_] = t, a_[next_] = a;
    next_ = (next_ + 1) % kKept, n_ = std::min(n_ + 1, kKept);
    return a;
  }

 private:
  static constexpr int kKept = 6;
  const float *cx_, *cy_;
  float t_[kKept] = {}, a_[kKept] = {};
  int n_ = 0, next_ = 0;
};

// Whether bezier_turning's value for the cubic is surely below `limit` in
// size, told from its legs alone. The derivative is a positive mix of the
// three legs, so it stays in the smallest angle holding them (of width w,
// under half a turn) and is at least 3 cos(w / 2) times the shortest leg
// long. The float tangents bezier_turning takes lie within 5e-5 of the
// largest coordinate of the exact ones (the weights' roundings, each far
// below a millionth of the 12 they sum to in size, times the coordinates,
// and the sums' roundings), so within an angle of d = 1.6 times that over
// the least length of the exact ones; its steps between tangents of that
// widened angle are each the short way round (a few millionths off with
// the float pi of angle_diff), so they sum to at most w + 2 d, and 100 of
// those roundings stay far below the margin of a thousandth.
bool surely_turns_less(const float* cx, const float* cy, double limit) {
  constexpr double kPi = 3.14159265358979323846;
  double dirs[3], shortest = INFINITY, largest = 0;
  for (int k = 0; k < 3; ++k) {
    const double dx = static_cast<double>(cx[k + 1]) - cx[k], dy = static_cast<double>(cy[k + 1]) - cy[k];
    const double len = std::hypot(dx, dy);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    shortest = std::min(shortest, len);
    dirs[k] = std::atan2(dy, dx);
  }
  for (int k = 0; k < 4; ++k) largest = std::max({largest, std::fabs(static_cast<double>(cx[k])), std::fabs(static_cast<double>(cy[k]))});
  std::sort(dirs, dirs + 3);
  // The smallest angle holding the three directions leaves out the widest gap.
  const double gap = std::max({dirs[1] - dirs[0], dirs[2] - dirs[1], dirs[0] + 2 * kPi - dirs[2]});
  const double width = 2 * kPi - gap;
  if (!(width < limit)) return false;
  const double least = 3.0 * std::cos(width / 2) * shortest, off = 5e-5 * largest;
  if (!(off < 0.25 * least)) return false;
  const double spread = 1.6 * off / least + 1e-6;
  return width + 2 * spread + 1e-3 < limit;
}

// The parameters at which one cubic is cut, into `out` (`ts` is scratch).
void cut_parameters(const float* cx, const float* cy, bool corner_start, std::vector<float>& ts,
                    std::vector<float>& out) {
  int one = 1, found = 0;
  float ti = 0;
  bezier_inflections(cx, cy, &one, &found, &ti);
  Angles angle(cx, cy);
  const float a0 = angle.at(0.0f), a1 = angle.at(1.0f);
  const float ai = found ? angle.at(ti) : 0.0f;
  // T, the turning up to the inflection or of the whole curve. The whole
  // curve's (bezier_turning, 101 arc tangents) is taken from its estimate
  // while that decides the number of pieces and each bisection as the exact
  // value would, and exactly otherwise.
  float T, h, slack = 0.0f;
  if (found) {
    T = adiff(ai, a0);
    h = ti;
  } else {
    h = 1.0f;
    // Under 2.5 pieces the turning cuts the curve in two whatever it is.
    const orl::geom::TurnEstimate e = surely_turns_less(cx, cy, 2.5 * static_cast<double>(kPiece))
                                          ? orl::geom::TurnEstimate{0.0f, 0.0f}
                                          : orl::geom::turning_estimate(cx, cy, 1);
    if (!(e.slack >= 0.0f) || !std::isfinite(e.value)) {  // no estimate: the exact turning
      bezier_turning(cx, cy, &one, &T);
    } else {
      T = e.value, slack = e.slack;
      if (slack > 0.0f) {
        const double lo = (std::fabs(T) - 2.0 * slack) / kPiece, hi = (std::fabs(T) + 2.0 * slack) / kPiece;
        // Below 2.5 pieces either value gives at most two, which cut alike;
        // above, the sign (the bisections' direction) and the count must be
        // sure.
        if (hi >= 2.5 && (std::floor(lo + 0.5) != std::floor(hi + 0.5) || lo < 0.0))
          bezier_turning(cx, cy, &one, &T), slack = 0.0f;
      }
    }
  }
  ts.clear();
  int m = static_cast<int>(round_half(std::fabs(T) / kPiece));
  if (m > 2) {
    for (;;) {
      bool fallback = false, fragile = false;
      for (int j = 1; j < m && !fallback; ++j) {
        const float target = a0 + j * T / m;
        const float t = slack > 0.0f ? orl::geom::bisect_with_slack(cx, cy, 1, 0.0f, h, T, target,
                                                                    2.0f * static_cast<float>(j) * slack / m, &fragile)
                                     : bisect(cx, cy, 0.0f, h, T, target);
        if (fragile) break;
        if (t == 0.0f || t == h) fallback = true;
        ts.push_back(t);
      }
      if (fragile) {
        bezier_turning(cx, cy, &one, &T), slack = 0.0f;
        ts.clear();
        m = static_cast<int>(round_half(std::fabs(T) / kPiece));
        continue;
      }
      if (fallback) {
        ts.clear();
        for (int j = 1; j < m; ++j) ts.push_back(j * h / m);
      }
      break;
    }
  } else {
    m = 2;
    ts.push_back(h / 2);
  }
  if (corner_start && ts.front() > 0.12f) ts.insert(ts.begin(), std::min(ts.front() / 2, 0.12f));
  if (found) {
    ts.push_back(ti);
    const float turn = adiff(a1, ai);
    const int m2 = std::max(2, static_cast<int>(round_half(std::fabs(turn) / kPiece)));
    for (int j = 1; j < m2; ++j) ts.push_back(bisect(cx, cy, ti, 1.0f, turn, ai + j * turn / m2));
  }
  if (ts.back() < 0.88f) ts.push_back(std::max((ts.back() + 1.0f) / 2, 0.88f));
  // Gap filling: a gap wider than the limit gets the parameter where the
  // tangent is halfway, and its second half is looked at again.
  const float limit = m > 3 ? 1.0f / m : 0.1f;
  out.clear();
  float lo = 0.0f;
  auto fill = [&](float hi) {
    for (int guard = 0; hi - lo > limit && guard < 64; ++guard) {
      const float al = angle.at(lo), ah = angle.at(hi);
      const float d = adiff(ah, al);
      float t = bisect(cx, cy, lo, hi, d, al + d / 2);
      // A bisection that found no inner place halves the gap.
      if (!(t > lo + 1e-4f && t < hi - 1e-4f)) t = 0.5f * (lo + hi);
      out.push_back(t);
      lo = t;
    }
  };
  for (float t : ts) {
    if (!(t > lo && t < 1.0f)) continue;  // keep the parameters increasing
    fill(t);
    out.push_back(t);
    lo = t;
  }
  fill(1.0f);
}

// A place on a cubic segment where another segment of the character
// crosses it: the parameter and the point, the same float point in the
// polygons of both curves.
struct CrossPoint {
  float t, x, y;
};

// The exact crossings (double precision) of the character's cubic
// segments with its other segments, by the segment's first point. Where
// two curves cross at a shallow angle their 15-degree chords cross far
// from the curves' crossing and again further on, leaving a lens the
// curves do not have; a polygon point at the crossing on both curves makes
// the polygons cross there. Lines are exact in the polygon and take no
// point. Places within a unit of a segment's end are the anchors' own.
std::map<int, std::vector<CrossPoint>> curve_crossings(const std::int16_t* dir, const std::int16_t* codes,
                                                       const float* x, const float* y) {
  struct Seg {
    int k;
    bool curve;
    outlinegeom::Cubic q;
    outlinegeom::Box box;
  };
  std::vector<Seg> segs;
  int contours = 0, lp = 0;
  count_contours(dir, contours, lp);
  for (int c = 1; c <= contours; ++c) {
    int o, ne, first, last, st;
    get_contour_entry(dir, &c, &o, &ne, &first, &last, &st);
    if (st != 0 || last < first) continue;
    for (int k = first; k < last;) {
      auto pt = [&](int i) { return outlinegeom::Pt{E(x, i), E(y, i)}; };
      Seg g;
      g.k = k;
      if (k + 3 <= last && E(codes, k + 1) == 14) {
        g.curve = true;
        g.q = {pt(k), pt(k + 1), pt(k + 2), pt(k + 3)};
        k += 3;
      } else {
        g.curve = false;
        g.q = {pt(k), pt(k), pt(k + 1), pt(k + 1)};
        k += 1;
      }
      bool ok = true;
      for (const auto& p : {g.q.p0, g.q.p1, g.q.p2, g.q.p3}) ok &= outlinegeom::finite(p), g.box.add(p);
      if (ok && !(g.q.p0.x == g.q.p3.x && g.q.p0.y == g.q.p3.y && !g.curve)) segs.push_back(g);
    }
  }
  std::map<int, std::vector<CrossPoint>> out;
  std::sort(segs.begin(), segs.end(), [](const Seg& a, const Seg& b) { return a.box.x0 < b.box.x0; });
  constexpr double kNearEnd = 1.0;
  auto add = [&](const Seg& g, double t, outlinegeom::Pt p) {
    if (!g.curve || contourcheck::dist(p, g.q.p0) < kNearEnd || contourcheck::dist(p, g.q.p3) < kNearEnd) return;
    out[g.k].push_back({static_cast<float>(t), static_cast<float>(p.x), static_cast<float>(p.y)});
  };
  for (size_t i = 0; i < segs.size(); ++i)
    for (size_t j = i + 1; j < segs.size() && segs[j].box.x0 <= segs[i].box.x1; ++j) {
      const Seg &a = segs[i], &b = segs[j];
      if (!a.box.overlaps(b.box) || !(a.curve || b.curve)) continue;
      std::vector<outlinegeom::Crossing> xs;
      if (a.curve && b.curve) {
        const bool shared_end = (a.q.p3.x == b.q.p0.x && a.q.p3.y == b.q.p0.y) ||
                                (a.q.p0.x == b.q.p3.x && a.q.p0.y == b.q.p3.y);
        if (shared_end) {
          const outlinegeom::Pt p = a.q.p3.x == b.q.p0.x && a.q.p3.y == b.q.p0.y ? a.q.p3 : a.q.p0;
          if (apart_at_shared_end(a.q, b.q, p)) continue;
        }
        bool overlap = false;
        xs = outlinegeom::cubic_crossings(a.q, b.q, &overlap);
        if (overlap) continue;  // curves running over each other
      } else {
        const Seg& cv = a.curve ? a : b;
        const Seg& ln = a.curve ? b : a;
        xs = outlinegeom::cubic_segment_crossings(cv.q, ln.q.p0, ln.q.p3);
        if (!a.curve)
          for (auto& c : xs) std::swap(c.ta, c.tb);
      }
      for (const auto& c : xs) {
        add(a, c.ta, c.p);
        add(b, c.tb, c.p);
      }
    }
  for (auto& [k, v] : out) {
    std::sort(v.begin(), v.end(), [](const CrossPoint& a, const CrossPoint& b) { return a.t < b.t; });
    std::vector<CrossPoint> u;
    for (const CrossPoint& c : v)
      if (u.empty() || std::hypot(c.x - u.back().x, c.y - u.back().y) >= kNearEnd) u.push_back(c);
    v = std::move(u);
  }
  return out;
}

}  // namespace

void polygonize_contours(const std::int16_t* dir, const std::int16_t* codes, const float* x, const float* y,
                         std::int16_t* pc, float* px, float* py, int capacity, int& count, int& status) {
  status = 0;
  count = 0;
  int contours = 0, lp = 0;
  count_contours(dir, contours, lp);
  const std::map<int, std::vector<CrossPoint>> crossings = curve_crossings(dir, codes, x, y);
  std::vector<float> cuts, cut_scratch;
  const float one_f = 1.0f;
  auto add = [&](int code, float ax, float ay) {
    add_scaled_point(&capacity, &one_f, &code, &ax, &ay, &count, pc, px, py, &status);
    return status == 0;
  };
  for (int c = 1; c <= contours; ++c) {
    int o, ne, first, last, st;
    get_contour_entry(dir, &c, &o, &ne, &first, &last, &st);
    if (st != 0 || last < first) continue;
    // A closed contour of a few points without area is left out only when
    // it is flat: its points' area is 0 and every point, control points
    // included, lies on one line. A cusp whose control polygon crosses
    // itself has points of area 0 while its curve encloses area.
    if (last - first <= 4) {
      float area = 0;
      int open = 0;
      polygon_area(x, y, &first, &last, &area, &open);
      if (!open && area == 0.0f && points_on_one_line(x, y, first, last)) continue;
    }
    int start = first;  // the contour's start point (moves past empty sections)
    bool last_added = false;
    int k = first;
    while (k < last) {
      if (k + 3 <= last && E(codes, k + 1) == 14) {
        // A sweep over consecutive cubic segments.
        for (;;) {
          float cx[4], cy[4];
          for (int j = 0; j < 4; ++j) cx[j] = E(x, k + j), cy[j] = E(y, k + j);
          int seg = k;
          straighten_bezier(&seg, &cx[0], &cy[0], &cx[1], &cy[1], &cx[2], &cy[2], &cx[3], &cy[3]);
          if (cx[3] == cx[0] && cy[3] == cy[0]) {
            if (k == start) start = k + 3;
          } else {
            int one = 1, found = 0;
            float ti = 0;
            bezier_inflections(cx, cy, &one, &found, &ti);
            // The corner at P0; at the contour's start the closing edge comes in.
            float corner = 0;
            if (k == first) {
              // Points last - 2, last - 1, the start, and the three after it.
              std::vector<std::int16_t> wc(6, 0);
              std::vector<float> wx(6, 0.0f), wy(6, 0.0f);
              const int from[6] = {last - 2, last - 1, last, first + 1, first + 2, first + 3};
              for (int j = 0; j < 6; ++j) {
                const int q = from[j];
                if (q < first || q > last) continue;
                wc[j] = E(codes, q), wx[j] = E(x, q), wy[j] = E(y, q);
              }
              wx[2] = cx[0], wy[2] = cy[0], wx[3] = cx[1], wy[3] = cy[1], wx[4] = cx[2], wy[4] = cy[2];
              int at = 3;
              corner_angle(wc.data(), wx.data(), wy.data(), &at, &at, &corner);
            } else {
              corner_angle(codes, x, y, &k, &k, &corner);
            }
            int code = 13;
            if (k == start) {
              code = 12;
            } else if (found && corner == 0.0f) {
              code = count > 0 && E(pc, count) == 14 ? 14 : 15;
            }
            if (!add(code, cx[0], cy[0])) return;
            // The pieces' points, and the crossings in their place where
            // a piece point lies within two units of one.
            auto cx_it = crossings.find(k);
            const std::vector<CrossPoint>* cross = cx_it == crossings.end() ? nullptr : &cx_it->second;
            size_t next_cross = 0;
            auto near_cross = [&](float bx, float by) {
              if (!cross) return false;
              for (const CrossPoint& c : *cross)
                if (std::hypot(bx - c.x, by - c.y) < 2.0f) return true;
              return false;
            };
            cut_parameters(cx, cy, code == 12 || code == 13, cut_scratch, cuts);
            for (float t : cuts) {
              for (; cross && next_cross < cross->size() && (*cross)[next_cross].t < t; ++next_cross)
                if (!add(14, (*cross)[next_cross].x, (*cross)[next_cross].y)) return;
              float bx, by;
              bezier_point(cx, cy, &one, &t, &bx, &by);
              if (near_cross(bx, by)) continue;
              if (!add(14, bx, by)) return;
            }
            for (; cross && next_cross < cross->size(); ++next_cross)
              if (!add(14, (*cross)[next_cross].x, (*cross)[next_cross].y)) return;
          }
          k += 3;
          if (k + 3 <= last && E(codes, k + 1) == 14) continue;
          if (!add(k == start ? 12 : 13, E(x, k), E(y, k))) return;
          if (k == last) last_added = true;
          ++k;
          break;
        }
        continue;
      }
      if (!add(k == start ? 12 : 13, E(x, k), E(y, k))) return;
      ++k;
    }
    if (!last_added && k == last) {
      if (!add(13, E(x, last), E(y, last))) return;
    }
  }
}

void fix_polygon_codes(int first, int last, std::int16_t* codes) {
  if (last - first <= 2) return;
  E(codes, first) = E(codes, last);
  for (int i = first + 1; i <= last; ++i) {
    if (E(codes, i) != 15) continue;
    const std::int16_t prev = E(codes, i - 1), next = i < last ? E(codes, i + 1) : E(codes, first);
    if (prev == 14 && next == 14)
      E(codes, i) = 14;
    else if (prev != 14 && next != 14)
      E(codes, i) = 13;
  }
  E(codes, first) = 12;
}

int drop_slivers(int count, std::int16_t* codes, float* x, float* y) {
  int out = 0;
  for (int i = 0; i < count;) {
    int j = i + 1;
    while (j < count && codes[j] != 12) ++j;
    double area = 0, perimeter = 0;
    for (int k = i; k + 1 < j; ++k) {
      area += static_cast<double>(x[k]) * y[k + 1] - static_cast<double>(x[k + 1]) * y[k];
      perimeter += std::hypot(static_cast<double>(x[k + 1]) - x[k], static_cast<double>(y[k + 1]) - y[k]);
    }
    area = std::fabs(area) / 2;
    if (perimeter > 0 && 2 * area / perimeter >= kSliverWidth) {
      for (int k = i; k < j; ++k, ++out) codes[out] = codes[k], x[out] = x[k], y[out] = y[k];
    }
    i = j;
  }
  return out;
}

int visible_outline_input(const Source& src, const PolygonArrays& poly, int& status) {
  status = 0;
  int count = 0;
  polygonize_contours(src.dir, src.codes, src.x, src.y, poly.codes, poly.x, poly.y, kCapacity, count, status);
  if (status != 0) return 0;
  int cap = kPolyDirWords, st = 0;
  pack_contour_directory(poly.codes, poly.x, poly.y, &count, poly.dir, &cap, &st);
  if (st != 0) {
    status = 17;
    return 0;
  }
  int contours = 0, lp = 0;
  count_contours(poly.dir, contours, lp);
  for (int c = 1; c <= contours; ++c) {
    int o, ne, first, last;
    get_contour_entry(poly.dir, &c, &o, &ne, &first, &last, &st);
    if (st == 0) fix_polygon_codes(first, last, poly.codes);
  }
  orl::outline::merge_near_points(count, poly.codes, poly.x, poly.y, 1.0f);
  return count;
}

void remove_hidden_lines(const Source& src, const PolygonArrays& poly, Target& tgt, int& status,
                         int* polygon_points) {
  tgt.count = 0;
  int count = visible_outline_input(src, poly, status);
  if (status != 0) return;
  int cap = kPolyDirWords, st = 0;
  float block[17] = {0, 0, 3, 1, 0, 12, 1, static_cast<float>(count), 0, 0, 0, 0, 0, 0, 0, 0, 1};
  coord_range(poly.x, count, block[12], block[13]);
  coord_range(poly.y, count, block[14], block[15]);
  int a1 = 1, a2 = 0, a3 = 3;
  lghl_(&a1, &a2, &a3, poly.codes, poly.x, poly.y, poly.work[3], poly.work[4], poly.work[5], block, &st);
  if (st != 0) {
    status = st;
    return;
  }
  count = static_cast<int>(round_half(block[7]));
  if (count < 0 || count > kCapacity) {
    status = 17;
    return;
  }
  count = drop_slivers(count, poly.codes, poly.x, poly.y);
  if (polygon_points) *polygon_points = count;
  pack_contour_directory(poly.codes, poly.x, poly.y, &count, poly.dir, &cap, &st);
  if (st != 0) {
    status = 17;
    return;
  }
  Work w{poly.work[0], poly.work[1], poly.work[2], poly.work[3], poly.work[4], poly.work[5]};
  polygon_to_bezier(count, poly.dir, poly.codes, poly.x, poly.y, src, tgt, w, 15.0f, status);
}

}  // namespace orl::sarvil
