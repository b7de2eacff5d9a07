#include "outline/refit_labelling.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fontfiles/char_record.h"
#include "outline/bezier_fit.h"
#include "outline/conv_geometry.h"
#include "outline/curve_prep.h"

namespace orl::outline {

namespace {

// The search square of the nearest piece: pieces whose box, widened by
// the tolerance, touches the squares of kCell units around a point.
constexpr float kCell = 128.0f;
// Grid cell of the outline pieces (15000 units per body); a long piece is
// entered in the cells along it, not in every cell of its box.
constexpr float kGridCell = 256.0f;
constexpr int kMaxPieces = 64;
constexpr float kSplitBand = 30.0f;

std::int64_t cell_key(long cx, long cy) {
  return (static_cast<std::int64_t>(cx) << 32) ^ static_cast<std::uint32_t>(cy);
}
long cell_of(float v) { return static_cast<long>(std::floor(v / kCell)); }
// Any non-decreasing map of coordinates to cells serves the grid, which
// enters and looks up pieces through the same map: truncation is cheaper
// than a floor (the cells either side of 0 are twice as wide).
long grid_cell_of(float v) {
  v *= 1.0f / kGridCell;
  return static_cast<long>(v < 1e12f ? (v > -1e12f ? v : -1e12f) : 1e12f);
}

// Square of the distance of P from the segment A B.
float segment_distance2(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float l2 = vx * vx + vy * vy;
  float t = l2 > 0.0f ? ((px - ax) * vx + (py - ay) * vy) / l2 : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float dx = px - ax - t * vx, dy = py - ay - t * vy;
  return dx * dx + dy * dy;
}

// Pieces a cubic is measured by: enough that no chord leaves its arc by
// more than kChordSag (the second differences of the control points bound
// that: 3/4 of the larger one over the square of the count), at least 4.
constexpr float kChordSag = 2.0f;
int cubic_pieces(const float* x, const float* y) {
  const float d1 = std::hypot(x[0] - 2.0f * x[1] + x[2], y[0] - 2.0f * y[1] + y[2]);
  const float d2 = std::hypot(x[1] - 2.0f * x[2] + x[3], y[1] - 2.0f * y[2] + y[3]);
  const float k = std::sqrt(0.75f * std::fmax(d1, d2) / kChordSag);
  return std::clamp(static_cast<int>(std::ceil(k)), 4, kMaxPieces);
}

// geom::nint (nearest, halves away from zero), without the library call
// for values well inside the int range: the fraction v - trunc(v) is exact.
int nearest_int(float v) {
  if (!(std::fabs(v) < 1e9f)) return geom::nint(v);
  const int t = static_cast<int>(v);
  const float f = v - static_cast<float>(t);
  return t + (f >= 0.5f) - (f <= -0.5f);
}

// The points of the cubic at t = s / pieces, s = 1..pieces (at most
// kMaxPieces), into px[s], py[s]: in one loop the compiler can vectorise.
void cubic_points(const float* x, const float* y, int pieces, float* px, float* py) {
  const float x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], y0 = y[0], y1 = y[1], y2 = y[2], y3 = y[3];
  const float n = static_cast<float>(pieces);
  for (int k = 1; k <= pieces; ++k) {
    const float t = static_cast<float>(k) / n;
    const float s = 1.0f - t;
    const float a = s * s * s, b = 3.0f * t * s * s, c = 3.0f * t * t * s, d = t * t * t;
    px[k] = a * x0 + b * x1 + c * x2 + d * x3;
    py[k] = a * y0 + b * y1 + c * y2 + d * y3;
  }
}

}  // namespace

int fit_zk_character(float* h, std::int16_t* dir, int dir_capacity, std::int16_t* codes, float* x, float* y,
                     int capacity, std::int16_t* out_codes, float* out_x, float* out_y, int out_capacity,
                     int& out_count, const smoothing::RunWork& w) {
  int n = static_cast<int>(h[7]);
  merge_near_points(n, codes, x, y, 1.0f);
  h[7] = static_cast<float>(n);
  rebuild_contour_directory(codes, n, dir, dir_capacity);
  float band = kSplitBand;
  prepare_curve_runs(x, y, codes, w, h, dir, dir_capacity, capacity, 2, n, band);
  if (rebuild_contour_directory(codes, n, dir, dir_capacity) != 0) return 19;
  int status = 0;
  out_count = 0;
  fit_character_contours(h, dir, dir_capacity, 1.0f, codes, x, y, out_codes, out_x, out_y, out_capacity,
                         out_count, w, kRefitTolerance, kFitKeepAll, status);
  return status;
}

RefitLabelling::RefitLabelling(int capacity, int dir_capacity)
    : capacity_(capacity), dir_capacity_(dir_capacity) {
  const auto n = static_cast<std::size_t>(capacity);
  be_codes_.resize(n);
  sim_codes_.resize(n);
  fit_codes_.resize(n);
  sim_dir_.resize(static_cast<std::size_t>(dir_capacity));
  one_codes_.resize(n);
  for (auto* v : {&be_x_, &be_y_, &sim_x_, &sim_y_, &fit_x_, &fit_y_, &one_x_, &one_y_}) v->resize(n);
  for (auto& v : work_) v.resize(n);
}

namespace {

// The refit pieces of fitted entries (bezier_fit.h's form) at x + shift:
// a conic segment as pieces of the cubic the BE record stores for it,
// anything else as a chord from the point before.
template <class Seg>
void fitted_pieces(const std::int16_t* codes, const float* x, const float* y, int fitted, float shift,
                   std::vector<Seg>& segs) {
  float cx = 0.0f, cy = 0.0f;
  for (int k = 0; k < fitted; ++k) {
    const float px = x[k] + shift, py = y[k];
    switch (codes[k]) {
      case 12:
        break;
      case 13:
        if (k + 2 < fitted && codes[k + 1] == 14 && codes[k + 2] == 15) {
          // A conic segment: the cubic the BE record stores for it.
          const float f = 1.3333334f * x[k + 1];
          const float bx = x[k + 2] + shift, by = y[k + 2];
          const float qx[4] = {cx, cx + f * (px - cx), bx + f * (px - bx), bx};
          const float qy[4] = {cy, cy + f * (py - cy), by + f * (py - by), by};
          const int pieces = cubic_pieces(qx, qy);
          float sx[kMaxPieces + 1], sy[kMaxPieces + 1];
          sx[0] = cx;
          sy[0] = cy;
          cubic_points(qx, qy, pieces, sx, sy);
          for (int s = 1; s <= pieces; ++s) segs.push_back({sx[s - 1], sy[s - 1], sx[s], sy[s]});
          k += 2;
          cx = bx;
          cy = by;
          continue;
        }
        segs.push_back({cx, cy, px, py});
        break;
      default:
        segs.push_back({cx, cy, px, py});
        break;
    }
    cx = px;
    cy = py;
  }
}

// The bytes of a run of points, as a key.
void append_bytes(std::string& key, const void* p, std::size_t n) { key.append(static_cast<const char*>(p), n); }

constexpr std::size_t kMaxRemembered = 8000;  // contours kept before the memo starts anew

}  // namespace

smoothing::RunWork RefitLabelling::run_work() {
  return {work_[0].data(), work_[1].data(), work_[2].data(), work_[3].data(), work_[4].data(), work_[5].data()};
}

// The ZK points as the conversion stores them (whole units of the ZK font,
// x counted from the character's x minimum), fitted back, as pieces of
// polylines at the ZK points' scale. The fit sees them as the ZK to BE
// conversion reads them back, x counted from that minimum: its decisions
// (which runs are straight, where curves split) can change with a shift of
// a fraction of a unit, so the points are fitted there and the pieces moved
// back by the minimum afterwards.
void RefitLabelling::refit(int count, const std::int16_t* zc, const float* zx, const float* zy, float factor) {
  refit_.segs.clear();
  refit_.reset();  // empty until the fit gives pieces
  // A labelling longer than the refit's arrays (a caller's ZK capacity above
  // the one this object was made with) is not refit.
  if (count < 2 || count > capacity_) return;
  float xo = 0.0f, xmax = 0.0f;
  geom::coord_min_max(zc, zx, count, xo, xmax);
  for (int k = 0; k < count; ++k) {
    sim_codes_[k] = zc[k];
    if (factor > 0.0f) {
      sim_x_[k] = static_cast<float>(nearest_int(zx[k] * factor - xo * factor)) / factor;
      sim_y_[k] = static_cast<float>(nearest_int(zy[k] * factor)) / factor;
    } else {
      sim_x_[k] = zx[k];
      sim_y_[k] = zy[k];
    }
  }
  if (!by_contours_ || !refit_by_contours(count)) {
    refit_.segs.clear();
    refit_whole(count);
  }
  if (factor > 0.0f && xo != 0.0f)
    for (Seg& s : refit_.segs) {
      s.ax += xo;
      s.bx += xo;
    }
  refit_.reset();
}

std::vector<float> RefitLabelling::refit_pieces() const {
  std::vector<float> out;
  for (const Seg& s : refit_.segs) out.insert(out.end(), {s.ax, s.ay, s.bx, s.by});
  return out;
}

// fit_zk_character on the whole character in sim_*.
void RefitLabelling::refit_whole(int count) {
  float h[17] = {};
  h[7] = static_cast<float>(count);
  // The fit reads the orientation and nesting words of every contour as
  // the directory rebuild leaves them (it writes only each contour's start
  // and length): zero for as many contours as the points can start.
  int starts = 0;
  for (int k = 0; k < count; ++k) starts += sim_codes_[k] == 12;
  const std::size_t used = std::min(sim_dir_.size(), static_cast<std::size_t>(6 * (starts + 1) + 2));
  std::fill(sim_dir_.begin(), sim_dir_.begin() + static_cast<std::ptrdiff_t>(used), 0);
  const smoothing::RunWork w = run_work();
  int fitted = 0;
  if (fit_zk_character(h, sim_dir_.data(), dir_capacity_, sim_codes_.data(), sim_x_.data(), sim_y_.data(),
                       capacity_, fit_codes_.data(), fit_x_.data(), fit_y_.data(), capacity_, fitted, w) != 0)
    return;
  fitted_pieces(fit_codes_.data(), fit_x_.data(), fit_y_.data(), fitted, h[9], refit_.segs);
}

// fit_zk_character's steps contour by contour, each contour's preparation
// and fit remembered by its points (characters share contours: accented
// letters their base letter, and a relabelled character every contour that
// got no new curve point). Its steps see a contour's own points only
// (merging, curve runs, contour start, fitting), besides the character's x
// minimum after the preparation, by which every point is moved, and the
// capacities; so a contour fitted alone gives the entries and pieces it
// gives in its character as long as no capacity is reached and no contour
// is a single point (a single contour start may merge into the next
// contour). Otherwise (and for points that are not numbers) false: then the
// character is fitted whole.
bool RefitLabelling::refit_by_contours(int count) {
  if (sim_codes_[0] != 12) return false;
  // As many contours as the whole fit's directory holds.
  int contours = 0;
  for (int k = 0; k < count; ++k) contours += sim_codes_[k] == 12;
  if (contours > (dir_capacity_ - 2) / 6) return false;
  if (prepared_.size() > kMaxRemembered || fitted_.size() > kMaxRemembered) {
    prepared_.clear();
    fitted_.clear();
  }
  const smoothing::RunWork w = run_work();
  constexpr int kOneContourDir = 16;
  std::int16_t dir[kOneContourDir];
  // The preparation of every contour, and the character's x minimum after it.
  keys_.clear();
  long prepared_points = 0;
  float xmin = 0.0f;
  for (int b = 0; b < count;) {
    int e = b + 1;
    while (e < count && sim_codes_[e] != 12) ++e;
    if (e - b < 2) return false;
    std::string& key = key_;
    key.clear();
    append_bytes(key, &sim_codes_[b], sizeof(std::int16_t) * static_cast<std::size_t>(e - b));
    append_bytes(key, &sim_x_[b], sizeof(float) * static_cast<std::size_t>(e - b));
    append_bytes(key, &sim_y_[b], sizeof(float) * static_cast<std::size_t>(e - b));
    auto it = prepared_.find(key);
    if (it == prepared_.end()) {
      for (int k = b; k < e; ++k)
        if (!std::isfinite(sim_x_[k]) || !std::isfinite(sim_y_[k])) return false;
      int n = e - b;
      std::copy(&sim_codes_[b], &sim_codes_[e], one_codes_.begin());
      std::copy(&sim_x_[b], &sim_x_[e], one_x_.begin());
      std::copy(&sim_y_[b], &sim_y_[e], one_y_.begin());
      merge_near_points(n, one_codes_.data(), one_x_.data(), one_y_.data(), 1.0f);
      std::fill(dir, dir + kOneContourDir, std::int16_t{0});
      rebuild_contour_directory(one_codes_.data(), n, dir, kOneContourDir);
      float band = kSplitBand;
      prepare_contour_runs(one_x_.data(), one_y_.data(), one_codes_.data(), w, dir, kOneContourDir, capacity_, 2, n,
                           band);
      Prepared p;
      p.codes.assign(one_codes_.begin(), one_codes_.begin() + n);
      p.x.assign(one_x_.begin(), one_x_.begin() + n);
      p.y.assign(one_y_.begin(), one_y_.begin() + n);
      float pmax = 0.0f;
      geom::coord_min_max(p.codes.data(), p.x.data(), n, p.xmin, pmax);
      it = prepared_.emplace(std::move(key), std::move(p)).first;
    }
    const Prepared& p = it->second;
    if (p.codes.size() < 2 || p.codes[0] != 12) return false;
    // The character's minimum as coord_min_max takes it over all points:
    // the first point's value, then every smaller one.
    if (b == 0 || p.xmin < xmin) xmin = p.xmin;
    prepared_points += static_cast<long>(p.codes.size());
    keys_.push_back(&*it);
    b = e;
  }
  // No insertion of the whole character's preparation reached the capacity.
  if (prepared_points + 1 >= capacity_) return false;
  // Each contour moved by the minimum and fitted.
  const float shift = 0.0f + (xmin - 0.0f);  // header slot 9 of the whole fit
  long entries = 0;
  for (const auto* entry : keys_) {
    std::string& key = key_;
    key.assign(entry->first);
    append_bytes(key, &xmin, sizeof xmin);
    auto it = fitted_.find(key);
    if (it == fitted_.end()) {
      const Prepared& p = entry->second;
      int n = static_cast<int>(p.codes.size());
      std::copy(p.codes.begin(), p.codes.end(), one_codes_.begin());
      std::copy(p.x.begin(), p.x.end(), one_x_.begin());
      std::copy(p.y.begin(), p.y.end(), one_y_.begin());
      if (xmin != 0.0f)
        for (int k = 0; k < n; ++k) one_x_[static_cast<std::size_t>(k)] -= xmin;
      std::fill(dir, dir + kOneContourDir, std::int16_t{0});
      if (rebuild_contour_directory(one_codes_.data(), n, dir, kOneContourDir) != 0) return false;
      float h[17] = {};
      h[7] = static_cast<float>(n);
      int fitted = 0, status = 0;
      fit_character_contours(h, dir, kOneContourDir, 1.0f, one_codes_.data(), one_x_.data(), one_y_.data(),
                             fit_codes_.data(), fit_x_.data(), fit_y_.data(), capacity_, fitted, w, kRefitTolerance,
                             kFitKeepAll, status);
      if (status != 0 || fitted < 1 || fit_codes_[0] != 12) return false;
      Fitted f;
      f.entries = fitted;
      fitted_pieces(fit_codes_.data(), fit_x_.data(), fit_y_.data(), fitted, shift, f.segs);
      it = fitted_.emplace(std::move(key), std::move(f)).first;
    }
    entries += it->second.entries;
    refit_.segs.insert(refit_.segs.end(), it->second.segs.begin(), it->second.segs.end());
  }
  // The whole fit's output would have fitted in its arrays.
  return entries + 3 <= capacity_;
}

constexpr std::size_t kBuckets = 4096;  // hash buckets of a grid (a power of 2)
constexpr long kDenseCells = 1L << 16;  // largest dense table of cells
constexpr int kHintPieces = 4;          // pieces tried after the last that answered
constexpr long kScanBudget = 32;         // pieces looked through, per piece, before the cells are built

std::size_t bucket_of(std::int64_t key) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> 52) &
         (kBuckets - 1);
}

namespace {

// Cells of a piece's box widened by `reach`, in units of `cell`.
struct Span {
  long x0, x1, y0, y1;
};
template <long (*Of)(float)>
Span span_of(float ax, float ay, float bx, float by, float reach) {
  return {Of((ax < bx ? ax : bx) - reach), Of((ax < bx ? bx : ax) + reach), Of((ay < by ? ay : by) - reach),
          Of((ay < by ? by : ay) + reach)};
}

// Calls f(span) for the widened boxes of the parts of a piece, each part at
// most a grid cell long: together they hold every point within `reach` of
// the piece.
template <class F>
void each_part(const float ax, const float ay, const float bx, const float by, float reach, F f) {
  const float dx = std::fabs(bx - ax), dy = std::fabs(by - ay);
  const float along = dx > dy ? dx : dy;
  const int parts = along > kGridCell ? (along < 1e6f * kGridCell ? static_cast<int>(along / kGridCell) + 1 : 1000000) : 1;
  float px = ax, py = ay;
  for (int k = 1; k <= parts; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(parts);
    const float qx = k == parts ? bx : ax + t * (bx - ax), qy = k == parts ? by : ay + t * (by - ay);
    f(span_of<grid_cell_of>(px, py, qx, qy, reach));
    px = qx;
    py = qy;
  }
}

}  // namespace

void RefitLabelling::Grid::build(float reach) {
  const int count = static_cast<int>(segs.size());
  dense = false;
  if (count > 0) {
    float x0 = segs[0].ax, x1 = x0, y0 = segs[0].ay, y1 = y0;
    for (const Seg& s : segs) {
      x0 = s.ax < x0 ? s.ax : x0;
      x0 = s.bx < x0 ? s.bx : x0;
      x1 = s.ax > x1 ? s.ax : x1;
      x1 = s.bx > x1 ? s.bx : x1;
      y0 = s.ay < y0 ? s.ay : y0;
      y0 = s.by < y0 ? s.by : y0;
      y1 = s.ay > y1 ? s.ay : y1;
      y1 = s.by > y1 ? s.by : y1;
    }
    const Span all = span_of<grid_cell_of>(x0, y0, x1, y1, reach);
    const double cells = (static_cast<double>(all.x1) - all.x0 + 1) * (static_cast<double>(all.y1) - all.y0 + 1);
    dense = cells <= static_cast<double>(kDenseCells);
    if (dense) {
      gx0 = all.x0;
      gy0 = all.y0;
      width = all.x1 - all.x0 + 1;
      height = all.y1 - all.y0 + 1;
    }
  }
  if (dense) {
    // The cells of each piece once (`seen` holds the last piece that
    // entered a cell, plus 1), counted, then filled from the last piece
    // back.
    const std::size_t cells = static_cast<std::size_t>(width * height);
    start.assign(cells + 1, 0);
    seen.assign(cells, 0);
    piece_cells.clear();
    piece_first.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
      piece_first[static_cast<std::size_t>(i)] = static_cast<int>(piece_cells.size());
      const Seg& s = segs[static_cast<std::size_t>(i)];
      each_part(s.ax, s.ay, s.bx, s.by, reach, [&](const Span& p) {
        // A piece with an end that is not a number reaches out of the
        // table; it is near nothing, and kept to the table's cells.
        for (long gy = std::max(p.y0, gy0); gy <= std::min(p.y1, gy0 + height - 1); ++gy)
          for (long gx = std::max(p.x0, gx0); gx <= std::min(p.x1, gx0 + width - 1); ++gx) {
            const std::size_t c = static_cast<std::size_t>((gy - gy0) * width + gx - gx0);
            if (seen[c] == i + 1) continue;
            seen[c] = i + 1;
            ++start[c + 1];
            piece_cells.push_back(static_cast<int>(c));
          }
      });
    }
    piece_first[static_cast<std::size_t>(count)] = static_cast<int>(piece_cells.size());
    for (std::size_t c = 1; c <= cells; ++c) start[c] += start[c - 1];
    fill.assign(start.begin(), start.end() - 1);
    piece.resize(piece_cells.size());
    for (int i = count - 1; i >= 0; --i)
      for (int e = piece_first[static_cast<std::size_t>(i)]; e < piece_first[static_cast<std::size_t>(i) + 1]; ++e)
        piece[static_cast<std::size_t>(fill[static_cast<std::size_t>(piece_cells[static_cast<std::size_t>(e)])]++)] = i;
    return;
  }
  keys.clear();
  piece.clear();
  next.clear();
  head.assign(kBuckets, -1);
  for (int i = 0; i < count; ++i) {
    const Seg& s = segs[static_cast<std::size_t>(i)];
    each_part(s.ax, s.ay, s.bx, s.by, reach, [&](const Span& p) {
      for (long gx = p.x0; gx <= p.x1; ++gx)
        for (long gy = p.y0; gy <= p.y1; ++gy) {
          // Parts of one piece may share a cell: the piece enters it once.
          const std::int64_t key = cell_key(gx, gy);
          const std::size_t b = bucket_of(key);
          bool known = false;
          for (int e = head[b]; e >= 0 && piece[static_cast<std::size_t>(e)] == i; e = next[static_cast<std::size_t>(e)])
            known = known || keys[static_cast<std::size_t>(e)] == key;
          if (known) continue;
          keys.push_back(key);
          piece.push_back(i);
          next.push_back(head[b]);
          head[b] = static_cast<int>(keys.size()) - 1;
        }
    });
  }
}

template <class F>
bool RefitLabelling::Grid::each_in_cell(long gx, long gy, F f) const {
  if (dense) {
    if (gx < gx0 || gy < gy0 || gx - gx0 >= width || gy - gy0 >= height) return false;
    const std::size_t c = static_cast<std::size_t>((gy - gy0) * width + gx - gx0);
    for (int e = start[c]; e < start[c + 1]; ++e)
      if (f(piece[static_cast<std::size_t>(e)])) return true;
    return false;
  }
  if (head.empty()) return false;
  const std::int64_t key = cell_key(gx, gy);
  for (int e = head[bucket_of(key)]; e >= 0; e = next[static_cast<std::size_t>(e)])
    if (keys[static_cast<std::size_t>(e)] == key && f(piece[static_cast<std::size_t>(e)])) return true;
  return false;
}

void RefitLabelling::Grid::reset() {
  built = false;
  squares_made = false;
  far_made = false;
  hint = 0;
  scanned = 0;
}

namespace {

// The box (x0, x1, y0, y1) of the piece A B widened by the tolerance and a
// margin far above the rounding of a distance; P, widened by `own` (1e-5 of
// its size), lies outside it when px + own < x0, px - own > x1, py + own <
// y0 or py - own > y1: a point farther than the tolerance from a piece's
// box in x or in y lies farther than that from the piece; the unit and the
// 1e-5 of the coordinates' size added to the tolerance are far more than
// the few units in the last place by which a float distance can be off, so
// such a point is never one that segment_distance2 finds within the
// tolerance. (A piece with an end that is not a number keeps nothing out:
// its box is unbounded.) Made once for all the points a grid is asked about.
std::array<float, 4> far_box(float ax, float ay, float bx, float by) {
  const float size = std::fabs(ax) + std::fabs(ay) + std::fabs(bx) + std::fabs(by);
  if (!(size < INFINITY)) return {-INFINITY, INFINITY, -INFINITY, INFINITY};  // not a number, or unbounded
  const float reach = kRefitTolerance + 1.0f + 1e-5f * size;
  return {(ax < bx ? ax : bx) - reach, (ax < bx ? bx : ax) + reach, (ay < by ? ay : by) - reach,
          (ay < by ? by : ay) + reach};
}

}  // namespace

void RefitLabelling::Grid::make_far() {
  far.resize(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) far[i] = far_box(segs[i].ax, segs[i].ay, segs[i].bx, segs[i].by);
  far_made = true;
}

// Points asked for in turn follow the outline: the piece just after the
// one that answered last (most often), that one, or one a little further on
// usually answers, without the cells. Which piece answers does not matter,
// only whether one does. The first two tries inline, the rest in near_far.
inline bool RefitLabelling::Grid::near(float px, float py) {
  const int count = static_cast<int>(segs.size());
  if (count == 0) return false;
  const int last = hint;
  const int after = last + 1 < count ? last + 1 : 0;
  const Seg& s = segs[static_cast<std::size_t>(after)];
  // (Not farther than the tolerance: a distance that is not a number
  // counts as near, as in near_far.)
  if (!(segment_distance2(px, py, s.ax, s.ay, s.bx, s.by) > kRefitTolerance * kRefitTolerance)) {
    hint = after;
    return true;
  }
  const Seg& l = segs[static_cast<std::size_t>(last)];
  if (!(segment_distance2(px, py, l.ax, l.ay, l.bx, l.by) > kRefitTolerance * kRefitTolerance)) return true;
  return near_far(px, py);
}

bool RefitLabelling::Grid::near_far(float px, float py) {
  const float tol2 = kRefitTolerance * kRefitTolerance;
  const int count = static_cast<int>(segs.size());
  // The point's own size widens the boxes as the pieces' sizes do.
  const float own = 1e-5f * (std::fabs(px) + std::fabs(py));
  // The pieces next to the last that answered, by their distance alone;
  // the others, many far away, first by their boxes.
  auto close = [&](int i) {
    const Seg& s = segs[static_cast<std::size_t>(i)];
    if (segment_distance2(px, py, s.ax, s.ay, s.bx, s.by) > tol2) return false;
    hint = i;
    return true;
  };
  auto within = [&](int i) {
    const std::array<float, 4>& f = far[static_cast<std::size_t>(i)];
    return !(px + own < f[0] || px - own > f[1] || py + own < f[2] || py - own > f[3]) && close(i);
  };
  const int last = hint;
  const int after = last + 1 < count ? last + 1 : 0;
  for (int k = 2, i = after + 1 < count ? after + 1 : 0; k <= kHintPieces; ++k, i = i + 1 < count ? i + 1 : 0)
    if (close(i)) return true;
  if (close(last > 0 ? last - 1 : count - 1)) return true;
  if (!far_made) make_far();
  // Misses (mostly a new contour) are cheaper looked through than the
  // cells built, from the pieces after those tried, where the next contour
  // usually begins, until as many pieces as kScanBudget times all of them
  // have been looked through.
  if (!built && scanned <= kScanBudget * count) {
    for (int k = 0, i = last; k < count; ++k, i = i + 1 < count ? i + 1 : 0)
      if (within(i)) {
        scanned += k + 1;
        return true;
      }
    scanned += count;
    return false;
  }
  if (!built) {
    build(kRefitTolerance);
    built = true;
  }
  return each_in_cell(grid_cell_of(px), grid_cell_of(py), within);
}

// Among the pieces whose widened box touches the squares around P, the
// nearest; of equally near ones the first met going through the squares
// column by column (x, then y) and, within a square, by falling index.
int RefitLabelling::Grid::nearest(float px, float py, int around, float* distance) {
  // The pieces' squares once for all the points asked about (a refit asks
  // about many of its points against the same source pieces).
  if (!squares_made) {
    squares.resize(segs.size());
    for (std::size_t i = 0; i < segs.size(); ++i) {
      const Seg& s = segs[i];
      const Span p = span_of<cell_of>(s.ax, s.ay, s.bx, s.by, kRefitTolerance);
      squares[i] = {p.x0, p.x1, p.y0, p.y1};
    }
    squares_made = true;
  }
  int best = -1;
  float d = 1e30f;
  long best_gx = 0, best_gy = 0;
  const long cx = cell_of(px), cy = cell_of(py);
  for (int i = 0; i < static_cast<int>(segs.size()); ++i) {
    const Seg& s = segs[static_cast<std::size_t>(i)];
    const auto& p = squares[static_cast<std::size_t>(i)];
    if (p[1] < cx - around || p[0] > cx + around || p[3] < cy - around || p[2] > cy + around) continue;
    const long gx = std::max(p[0], cx - around), gy = std::max(p[2], cy - around);
    const float q = segment_distance2(px, py, s.ax, s.ay, s.bx, s.by);
    if (q < d || (q == d && best >= 0 && (gx < best_gx || (gx == best_gx && gy <= best_gy)))) {
      d = q;
      best = i;
      best_gx = gx;
      best_gy = gy;
    }
  }
  *distance = std::sqrt(d);
  return best;
}

// The BE outline as given, in pieces: cubic_pieces a cubic, one a line.
void RefitLabelling::source_pieces(const std::int16_t* dir, long n) {
  source_.segs.clear();
  for (auto c : rws::contours(dir)) {
    if (c.last > n) break;  // beyond the points kept: not measured
    for (int i = c.first; i < c.last;) {
      const std::size_t k0 = static_cast<std::size_t>(i - 1);
      // At the scale of the labelling's ZK points.
      const float s = be_scale_;
      if (!(be_codes_[k0 + 1] == 14 && i + 3 <= c.last)) {
        source_.segs.push_back({be_x_[k0] * s, be_y_[k0] * s, be_x_[k0 + 1] * s, be_y_[k0 + 1] * s});
        ++i;
        continue;
      }
      float cx[4], cy[4];
      for (int q = 0; q < 4; ++q) {
        cx[q] = be_x_[k0 + static_cast<std::size_t>(q)] * s;
        cy[q] = be_y_[k0 + static_cast<std::size_t>(q)] * s;
      }
      const int pieces = cubic_pieces(cx, cy);
      float px[kMaxPieces + 1], py[kMaxPieces + 1];
      px[0] = cx[0];
      py[0] = cy[0];
      cubic_points(cx, cy, pieces, px, py);
      const float n = static_cast<float>(pieces);
      for (int s = 1; s <= pieces; ++s)
        source_.segs.push_back({px[s - 1], py[s - 1], px[s], py[s], i, static_cast<float>(s - 1) / n,
                                static_cast<float>(s) / n});
      i += 3;
    }
  }
  source_.reset();
}

// One more curve point for the cubic at `segment`, in the middle of the gap
// of its curve parameters around t. True when it was not asked for yet.
bool RefitLabelling::ask(int segment, float t) {
  const auto& used = params_.used[static_cast<std::size_t>(segment)];
  if (used.empty()) return false;  // dropped, or not a cubic of the labelling
  auto& extra = params_.extra[static_cast<std::size_t>(segment)];
  float lo = 0.0f, hi = 1.0f;
  for (float p : used) {
    if (p <= t)
      lo = std::fmax(lo, p);
    else
      hi = std::fmin(hi, p);
  }
  const float mid = 0.5f * (lo + hi);
  for (float e : extra)
    if (std::fabs(e - mid) < 1e-4f) return false;
  extra.push_back(mid);
  return true;
}

// Both ways: every sample of a BE cubic farther than the tolerance from the
// refit, and every point of the refit farther than it from the BE outline
// (measured to the nearest source piece), asks for a curve point on that
// cubic. Returns the number of parameters asked for.
int RefitLabelling::flag_far_samples() {
  int added = 0;
  float d;
  for (const Seg& s : source_.segs) {
    if (s.segment == 0 || s.t1 >= 1.0f || refit_.near(s.bx, s.by)) continue;
    if (ask(s.segment, s.t1)) ++added;
  }
  for (const Seg& r : refit_.segs) {
    if (source_.near(r.bx, r.by)) continue;
    const int k = source_.nearest(r.bx, r.by, 2, &d);
    if (k < 0 || d <= kRefitTolerance) continue;
    const Seg& s = source_.segs[static_cast<std::size_t>(k)];
    if (s.segment != 0 && ask(s.segment, 0.5f * (s.t0 + s.t1))) ++added;
  }
  return added;
}

// be_points_to_zk_sampled contour by contour, each contour's labelling
// remembered by its BE points and the extra parameters asked for on it.
// The labelling of a contour reads the points of that contour only, and
// what it carries from one contour to the next (the last label, the turn
// back flag) is set anew before a contour reads it, as long as the contour
// starts with a start code, does not end on a control point and has at
// least four points: the corner measures then look no further than the
// contour's own points. Its ZK points then form ZK contours of their own
// (they begin with a start, checked), so the moves of the contour starts
// that end the labelling see them alone too. Otherwise, or when the ZK
// arrays fill up, false (the caller labels the character whole; the BE
// arrays may then have been changed and are to be restored).
bool RefitLabelling::label_by_contours(const std::int16_t* dir, long n, std::int16_t* codes, float* x, float* y,
                                       std::int16_t* zc, float* zx, float* zy, int zk_capacity, int& zk_count) {
  for (auto c : rws::contours(dir)) {
    if (c.last < c.first) continue;
    if (c.last > n || c.last - c.first < 3 || codes[c.first - 1] != 12 || codes[c.last - 1] == 14) return false;
  }
  if (labelled_.size() > kMaxRemembered) labelled_.clear();
  params_.used.resize(static_cast<std::size_t>(n + 1));
  for (auto& u : params_.used) u.clear();
  zk_count = 0;
  std::string key;
  for (auto c : rws::contours(dir)) {
    if (c.last < c.first) continue;
    const std::size_t b = static_cast<std::size_t>(c.first - 1), m = static_cast<std::size_t>(c.last - c.first + 1);
    key.clear();
    append_bytes(key, codes + b, sizeof(std::int16_t) * m);
    append_bytes(key, x + b, sizeof(float) * m);
    append_bytes(key, y + b, sizeof(float) * m);
    for (std::size_t k = 1; k <= m; ++k) {
      const std::size_t i = b + k;
      if (i >= params_.extra.size() || params_.extra[i].empty()) continue;
      const std::uint32_t head[2] = {static_cast<std::uint32_t>(k),
                                     static_cast<std::uint32_t>(params_.extra[i].size())};
      append_bytes(key, head, sizeof head);
      append_bytes(key, params_.extra[i].data(), sizeof(float) * params_.extra[i].size());
    }
    auto it = labelled_.find(key);
    if (it == labelled_.end()) {
      one_be_codes_.assign(codes + b, codes + b + m);
      one_be_x_.assign(x + b, x + b + m);
      one_be_y_.assign(y + b, y + b + m);
      one_params_.extra.resize(m + 1);
      for (std::size_t k = 1; k <= m; ++k) {
        const std::size_t i = b + k;
        if (i < params_.extra.size())
          one_params_.extra[k] = params_.extra[i];
        else
          one_params_.extra[k].clear();
      }
      std::int16_t one_dir[8] = {0, 8, 0, 0, 0, 0, 0, static_cast<std::int16_t>(static_cast<std::uint16_t>(m))};
      int count = 0, status = 0;
      run_labeller(one_dir, one_be_codes_.data(), one_be_x_.data(), one_be_y_.data(), zc + zk_count,
                   zx + zk_count, zy + zk_count, zk_capacity - zk_count, &count, &status, &one_params_);
      if (status != 0 || (count > 0 && zc[zk_count] != 12)) return false;
      Labelled l;
      l.be_codes = std::move(one_be_codes_);
      l.be_x = std::move(one_be_x_);
      l.be_y = std::move(one_be_y_);
      l.zk_codes.assign(zc + zk_count, zc + zk_count + count);
      l.zk_x.assign(zx + zk_count, zx + zk_count + count);
      l.zk_y.assign(zy + zk_count, zy + zk_count + count);
      for (std::size_t k = 1; k < one_params_.used.size(); ++k) {
        const auto& u = one_params_.used[k];
        if (u.empty()) continue;
        l.used_at.push_back(static_cast<int>(k));
        l.used_start.push_back(static_cast<int>(l.used.size()));
        l.used.insert(l.used.end(), u.begin(), u.end());
      }
      l.used_start.push_back(static_cast<int>(l.used.size()));
      it = labelled_.emplace(std::move(key), std::move(l)).first;
    } else {
      const Labelled& l = it->second;
      if (static_cast<long>(zk_count) + static_cast<long>(l.zk_codes.size()) > zk_capacity) return false;
      std::copy(l.zk_codes.begin(), l.zk_codes.end(), zc + zk_count);
      std::copy(l.zk_x.begin(), l.zk_x.end(), zx + zk_count);
      std::copy(l.zk_y.begin(), l.zk_y.end(), zy + zk_count);
    }
    const Labelled& l = it->second;
    zk_count += static_cast<int>(l.zk_codes.size());
    std::copy(l.be_codes.begin(), l.be_codes.end(), codes + b);
    std::copy(l.be_x.begin(), l.be_x.end(), x + b);
    std::copy(l.be_y.begin(), l.be_y.end(), y + b);
    for (std::size_t e = 0; e < l.used_at.size(); ++e)
      params_.used[b + static_cast<std::size_t>(l.used_at[e])].assign(
          l.used.begin() + l.used_start[e], l.used.begin() + l.used_start[e + 1]);
  }
  return true;
}

void RefitLabelling::run_labeller(const std::int16_t* dir, std::int16_t* codes, float* x, float* y,
                                  std::int16_t* zc, float* zx, float* zy, int zk_capacity, int* zk_count,
                                  int* status, rws::ZkCurveParams* params) {
  if (labeller_)
    labeller_(dir, codes, x, y, zc, zx, zy, zk_capacity, zk_count, status, params);
  else
    rws::be_points_to_zk_sampled(dir, 1.0f, codes, x, y, zc, zx, zy, zk_capacity, zk_count, status, params);
}

int RefitLabelling::label(const std::int16_t* dir, std::int16_t* codes, float* x, float* y, float factor,
                          std::int16_t* zc, float* zx, float* zy, int zk_capacity, int& zk_count) {
  long n = 0;
  for (auto c : rws::contours(dir)) n = std::max<long>(n, c.last);
  const long all = n;
  n = std::min<long>(n, capacity_);
  std::copy(codes, codes + n, be_codes_.begin());
  std::copy(x, x + n, be_x_.begin());
  std::copy(y, y + n, be_y_.begin());
  // No extra parameters yet; the lists keep their room from character to
  // character.
  for (auto& e : params_.extra) e.clear();
  params_.extra.resize(static_cast<std::size_t>(n + 1));
  source_pieces(dir, n);
  rounds_ = 0;
  int status = 0;
  // Without a cubic nothing could ask for a curve point: one labelling.
  bool cubics = false;
  for (const Seg& s : source_.segs)
    if (s.segment != 0) {
      cubics = true;
      break;
    }
  for (int round = 0;; ++round) {
    if (round > 0) {  // the labelling changes the BE points in place
      std::copy(be_codes_.begin(), be_codes_.begin() + n, codes);
      std::copy(be_x_.begin(), be_x_.begin() + n, x);
      std::copy(be_y_.begin(), be_y_.begin() + n, y);
    }
    if (by_contours_ && n == all &&
        label_by_contours(dir, n, codes, x, y, zc, zx, zy, zk_capacity, zk_count)) {
      status = 0;
    } else {
      if (by_contours_ && n == all) {  // undo what the contours labelled so far changed
        std::copy(be_codes_.begin(), be_codes_.begin() + n, codes);
        std::copy(be_x_.begin(), be_x_.begin() + n, x);
        std::copy(be_y_.begin(), be_y_.begin() + n, y);
      }
      run_labeller(dir, codes, x, y, zc, zx, zy, zk_capacity, &zk_count, &status, &params_);
    }
    if (status != 0 || round == kRefitRounds || !cubics) break;
    refit(zk_count, zc, zx, zy, factor);
    if (refit_.segs.empty() || flag_far_samples() == 0) break;
    rounds_ = round + 1;
  }
  return status;
}

}  // namespace orl::outline
