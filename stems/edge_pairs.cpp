/*
 * Judges a pair of edge runs by sampling matching stations on both, joining them with measuring
 * lines and counting where those lines meet the outline. The two stem_ functions at the end check
 * their 0-based points, refresh a per-thread copy of the outline and pass its view on with every
 * index raised by one. The curved measure goes from arc lengths to stations to nearest stations,
 * while the straight one interpolates directly. Both share count_crossings, which relies on
 * segment shapes that must match the view's current points and tangents.
 */
#include "stems/edge_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

#include "outline/curve_services.h"
#include "stems/point_routines.h"

namespace orl::stems {

namespace {

constexpr int kStations = 11;
constexpr int kInterior = 9;
constexpr int kMaxSegments = 100;
constexpr int kCrossingCapacity = 20;

// Rounds halves away from zero, because the cast cuts toward zero after the shift: 2.5 gives 3 and
// -2.5 gives -3.
int nint(float v) { return static_cast<int>(v >= 0 ? v + 0.5f : v - 0.5f); }

// Direction match: the second run is walked in the general direction of the
// first (degrees from radians with 3.1415, as the width routines always did).
void match_directions(const OutlineArraysView& a, int e, int f, int& g, int& h) {
  // Moving the pointer back one entry lets x[1] name the first point, so the 1-based indexes can
  // be used unchanged.
  const float* x = a.x - 1;
  const float* y = a.y - 1;
  float a1 = std::atan2(y[f] - y[e], x[f] - x[e]) * 180.0f / 3.1415f;
  float a2 = std::atan2(y[h] - y[g], x[h] - x[g]) * 180.0f / 3.1415f;
  if (std::fabs(a1 - a2) > 90.0f) std::swap(g, h);
}

// The segment shapes of every contour, made once for the measuring lines of
// one edge pair.
}  // namespace

std::vector<ContourShapes> outline_shapes(const OutlineArraysView& a) {
  std::vector<ContourShapes> shapes(static_cast<std::size_t>(a.contour_count > 0 ? a.contour_count : 0));
  for (int c = 1; c <= a.contour_count; ++c)
    contour_shapes(a.codes, a.x, a.y, a.tx, a.ty, a.corner_tangents, a.contour_first[c - 1],
                   a.contour_last[c - 1], shapes[static_cast<std::size_t>(c - 1)]);
  return shapes;
}

namespace {

// Crossings of the measuring line P-Q with every contour, inside its box
// shrunk by 0.1 on each side. Segments and contours the line cannot reach
// inside the box are skipped (line_contour_crossings_near).
int count_crossings(const std::vector<ContourShapes>& shapes, const OutlineArraysView& a, float px, float py,
                    float qx, float qy, int& status) {
  // A line with less than 0.2 of extent in one direction ends up with its bounds reversed here,
  // and box_of_points puts them back in order. A vertical line at x = 10 gives 10.1 and 9.9, so
  // its box still spans 9.9 to 10.1 and can hold crossings.
  float bx0 = std::fmin(px, qx) + 0.1f, bx1 = std::fmax(px, qx) - 0.1f;
  float by0 = std::fmin(py, qy) + 0.1f, by1 = std::fmax(py, qy) - 0.1f;
  float xmin, ymin, xmax, ymax;
  box_of_points(bx0, by0, bx1, by1, xmin, ymin, xmax, ymax);
  int total = 0;
  for (const ContourShapes& c : shapes) {
    int seg[kCrossingCapacity];
    float xs[kCrossingCapacity], ys[kCrossingCapacity];
    int count = 0;
    // The status given back is the last contour's.
    line_contour_crossings_near(c, a.x, a.y, px, py, qx, qy, xmin, ymin, xmax, ymax, kCrossingCapacity, seg, xs,
                                ys, count, status, &c == &shapes.back());
    crossings_in_box(bx0, by0, bx1, by1, seg, xs, ys, count);
    total += count;
  }
  return total;
}

}  // namespace

void box_of_points(float x1, float y1, float x2, float y2, float& xmin, float& ymin, float& xmax, float& ymax) {
  xmin = std::fmin(x1, x2);
  xmax = std::fmax(x1, x2);
  ymin = std::fmin(y1, y2);
  ymax = std::fmax(y1, y2);
}

// Compacts the three arrays in place and keeps their order. The write index never passes the read
// index, so no entry is overwritten before it has been tested.
void crossings_in_box(float x1, float y1, float x2, float y2, int* segments, float* xs, float* ys, int& count) {
  float xmin, ymin, xmax, ymax;
  box_of_points(x1, y1, x2, y2, xmin, ymin, xmax, ymax);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (xs[i] < xmin || xs[i] > xmax || ys[i] < ymin || ys[i] > ymax) continue;
    segments[kept] = segments[i];
    xs[kept] = xs[i];
    ys[kept] = ys[i];
    ++kept;
  }
  count = kept;
}

// Walks back from k to the nearest start code, then forward until the next point is a start or the
// points end. With starts at points 1 and 4 of 5, k = 2 gives 1..3 and k = 5 gives 4..5. On an
// error both bounds stay 0.
void contour_of_point(const std::int16_t* codes1, int n, int k, int& first, int& last, int& error) {
  const std::int16_t* codes = codes1 - 1;
  first = last = error = 0;
  if (k < 1 || k > n) {
    error = 1;
    return;
  }
  int j = k;
  while (j >= 1 && codes[j] % 100 != 12) --j;
  if (j < 1) {
    error = 1;
    return;
  }
  first = j;
  for (j = k;; ++j) {
    if (j >= n) {
      last = n;
      break;
    }
    if (codes[j + 1] % 100 == 12) {
      last = j;
      break;
    }
  }
}

void edge_stations(const OutlineArraysView& a, int first1, int last1, int first2, int last2, int e, int f,
                   int g, int h, const float* arcs1, const float* arcs2, int interior, float* s1x, float* s1y,
                   float* s2x, float* s2y, int& status) {
  status = 0;
  // The cum table in the lambda below has one slot for each segment, so a longer run has to be
  // turned away before it is filled.
  if (std::abs(f - e) > kMaxSegments || std::abs(h - g) > kMaxSegments) {
    status = 1;
    return;
  }
  const float* x = a.x - 1;
  const float* y = a.y - 1;
  auto run = [&](int p, int q, int first, int last, const float* arcs, float* sx, float* sy) {
    const int n = std::abs(q - p), lo = std::min(p, q);
    float total = 0.0f;
    for (int j = 0; j < n; ++j) total += arcs[j];
    float cum[kMaxSegments];
    float acc = 0.0f;
    // Turns segment lengths into running fractions of the whole, counted from the lower point
    // index whichever way the run is walked. Arcs of 30 and 10 give 0.75 and 1. A run without
    // length gets 1 throughout, which avoids a division by zero.
    for (int j = 0; j < n; ++j) {
      acc += arcs[j];
      cum[j] = total > 0 ? acc / total : 1.0f;
    }
    sx[0] = x[p];
    sy[0] = y[p];
    sx[kStations - 1] = x[q];
    sy[kStations - 1] = y[q];
    float t = 0.0f;
    const float step = 1.0f / static_cast<float>(interior + 1);
    for (int s = 1; s <= interior; ++s) {
      t += step;
      int j = 0;
      while (j < n - 1 && t > cum[j]) ++j;
      // Maps the run fraction t to a fraction of segment j. With arcs 30 and 10, t = 0.5 falls in
      // the first segment and u = 1 - (40 / 30) * 0.25 = 0.667, which is 20 of its 30 units.
      float u = arcs[j] > 0 ? 1.0f - (total / arcs[j]) * (cum[j] - t) : 0.0f;
      int k = lo + j;
      float px, py, ty_, tx_;
      if (n == 0) {
        px = x[p];
        py = y[p];
      } else {
        biarc_point(k, first, last, u, a.codes, a.x, a.y, a.tx, a.ty, a.corner_tangents, a.chord_x, a.chord_y,
                    a.chord_len, px, py, ty_, tx_);
      }
      // The walk starts at the lower index, so a run given from high to low fills its slots
      // backwards. Slot 0 is thus at p and slot 10 at q either way. An interior count above 9
      // would write over an end station.
      int slot = p < q ? s : kStations - 1 - s;
      sx[slot] = px;
      sy[slot] = py;
    }
  };
  run(e, f, first1, last1, arcs1, s1x, s1y);
  run(g, h, first2, last2, arcs2, s2x, s2y);
}

void curve_edge_width(const OutlineArraysView& a, int e, int f, int g, int h, int& crossings, int& width,
                      int& status, const std::vector<ContourShapes>* shapes_given) {
  crossings = 0;
  width = 0;
  match_directions(a, e, f, g, h);
  // The zero fill matters for a run of a single point: edge_stations still reads entry 0, and a
  // zero there keeps it away from a cum entry that was not set.
  float arcs1[kMaxSegments] = {}, arcs2[kMaxSegments] = {};
  float total1 = 0.0f, total2 = 0.0f;
  auto arcs = [&](int p, int q, float* table, float& total) {
    const int lo = std::min(p, q), hi = std::max(p, q);
    for (int k = lo, j = 0; k < hi; ++k, ++j) {
      float start, turning, arc, radius;
      int sense;
      segment_arc_geometry(k, a.codes, a.x, a.y, a.tx, a.ty, a.corner_tangents, a.chord_x, a.chord_y,
                           a.chord_len, start, turning, arc, radius, sense);
      if (j < kMaxSegments) table[j] = arc;
      total += arc;
    }
  };
  if (std::abs(f - e) > kMaxSegments || std::abs(h - g) > kMaxSegments) {
    // The station tables cannot hold such a run: no width, and the pair is
    // dropped.
    status = 1;
    crossings = 1;
    return;
  }
  arcs(e, f, arcs1, total1);
  arcs(g, h, arcs2, total2);
  int first1, last1, first2, last2, err;
  contour_of_point(a.codes, a.point_count, e, first1, last1, err);
  contour_of_point(a.codes, a.point_count, g, first2, last2, err);
  float s1x[kStations], s1y[kStations], s2x[kStations], s2y[kStations];
  edge_stations(a, first1, last1, first2, last2, e, f, g, h, arcs1, arcs2, kInterior, s1x, s1y, s2x, s2y, status);
  // Equal lengths count as the first run being the shorter, so the stations of e..f are then the
  // ones measured from.
  const bool from_first = total2 >= total1;
  const float *px = from_first ? s1x : s2x, *py = from_first ? s1y : s2y;
  const float *ox = from_first ? s2x : s1x, *oy = from_first ? s2y : s1y;
  std::vector<ContourShapes> made;
  if (!shapes_given) made = outline_shapes(a);
  const std::vector<ContourShapes>& shapes = shapes_given ? *shapes_given : made;
  float sum = 0.0f;
  for (int i = 0; i < kStations; ++i) {
    // The strict comparison below keeps the earliest of equally near stations. Should no distance
    // be under the starting value, the first station serves as the target and 999999 enters the
    // sum.
    float best = 999999.0f, qx = ox[0], qy = oy[0];
    for (int j = 0; j < kStations; ++j) {
      float d = std::sqrt((px[i] - ox[j]) * (px[i] - ox[j]) + (py[i] - oy[j]) * (py[i] - oy[j]));
      if (d < best) {
        best = d;
        qx = ox[j];
        qy = oy[j];
      }
    }
    sum += best;
    crossings += count_crossings(shapes, a, px[i], py[i], qx, qy, status);
  }
  // The mean covers all eleven stations, both ends included: distances adding up to 885.5 average
  // 80.5 and give a width of 81.
  width = nint(sum / static_cast<float>(kStations));
}

void line_edge_crossings(const OutlineArraysView& a, int e, int f, int g, int h, int& crossings, int& status,
                         const std::vector<ContourShapes>* shapes_given) {
  crossings = 0;
  status = 0;
  match_directions(a, e, f, g, h);
  const float* x = a.x - 1;
  const float* y = a.y - 1;
  std::vector<ContourShapes> made;
  if (!shapes_given) made = outline_shapes(a);
  const std::vector<ContourShapes>& shapes = shapes_given ? *shapes_given : made;
  float t = 0.0f;
  const float step = 1.0f / static_cast<float>(kInterior + 1);
  // Nine lines are tested, at fractions 0.1 to 0.9. Unlike in curve_edge_width, the lines joining
  // the run ends are left out.
  for (int i = 2; i <= kStations - 1; ++i) {
    t += step;
    float px = x[e] + t * (x[f] - x[e]), py = y[e] + t * (y[f] - y[e]);
    float qx = x[g] + t * (x[h] - x[g]), qy = y[g] + t * (y[h] - y[g]);
    crossings += count_crossings(shapes, a, px, py, qx, qy, status);
  }
}

namespace {

// The 1-based single-precision copy of a StemOutline and its PointWork.
// One copy is kept by each thread and brought up to date for every edge
// pair: the stem passes measure many pairs of one outline in a row, and the
// segment shapes, which depend only on the codes, points, tangents and
// contour ranges, are made again only when one of those changed.
struct OutlineArrays {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y, tx, ty, ct, cx, cy, cl;
  std::vector<int> first, last;
  // Holds bare pointers into the vectors above, so it is valid only until the next assign, which
  // may move their storage.
  OutlineArraysView view{};
  std::vector<ContourShapes> shapes;
  bool shapes_ready = false;

  // Stores v at slot k, noting whether it differs from what was there.
  template <class T>
  static void put(std::vector<T>& to, std::size_t k, T v, bool& changed) {
    // Compares bytes rather than values, so an unchanged NaN does not force new shapes, while a
    // change from 0.0 to -0.0 does.
    if (std::memcmp(&to[k], &v, sizeof(T)) != 0) {
      changed = true;
      to[k] = v;
    }
  }

  void assign(const StemOutline& o, const PointWork& pw) {
    const StemPointSet& p = o.points;
    const int n = p.count;
    const std::size_t un = static_cast<std::size_t>(n);
    bool changed = !shapes_ready || codes.size() != un;
    // Stays false until the shapes are finished. If an allocation throws halfway, the next call
    // sees it and rebuilds, even when all the stored values then match.
    shapes_ready = false;
    codes.resize(un);
    for (auto* v : {&x, &y, &tx, &ty, &cx, &cy, &cl}) v->resize(un);
    // The arriving tangent of a corner C sits at entries C-2 and C-1: for a
    // corner at point 2 that is entry 0, which a leading zero slot provides.
    ct.resize(un + 1);
    ct[0] = 0.0f;
    for (std::size_t k = 0; k < un; ++k) {
      put(codes, k, point_code_of(p.flags[k]), changed);
      put(x, k, static_cast<float>(p.x[k]), changed);
      put(y, k, static_cast<float>(p.y[k]), changed);
      // Points beyond the capacity of the work record have no tangents or chords there, so zeros
      // stand in for them instead of a read past its arrays.
      bool in_work = static_cast<int>(k) < pw.capacity;
      put(tx, k, in_work ? static_cast<float>(pw.tx[k]) : 0.0f, changed);
      put(ty, k, in_work ? static_cast<float>(pw.ty[k]) : 0.0f, changed);
      put(ct, k + 1, in_work ? static_cast<float>(pw.spline[k]) : 0.0f, changed);
      // The chords are stored without noting a change, since contour_shapes does not take them. If
      // the shapes ever came to depend on them, they would have to go through put.
      cx[k] = in_work ? static_cast<float>(pw.chord_x[k]) : 0.0f;
      cy[k] = in_work ? static_cast<float>(pw.chord_y[k]) : 0.0f;
      cl[k] = in_work ? static_cast<float>(pw.chord_len[k]) : 0.0f;
    }
    const int nc = o.contours.contour_count;
    const std::size_t unc = static_cast<std::size_t>(nc > 0 ? nc : 0);
    changed = changed || first.size() != unc;
    first.resize(unc);
    last.resize(unc);
    for (std::size_t c = 0; c < unc; ++c) {
      int32_t f, l;
      contour_point_range(o.contours.contour_last, static_cast<int32_t>(c), f, l);
      put(first, c, static_cast<int>(f + 1), changed);
      put(last, c, static_cast<int>(l + 1), changed);
    }
    // Refilled on every call because the resizes may have moved the data. The corner tangents
    // start one slot in, so entry k of the view is pw.spline[k] and the zero slot lies just before
    // it.
    view = {codes.data(), x.data(), y.data(), tx.data(), ty.data(), ct.data() + 1, cx.data(), cy.data(),
            cl.data(), n, nc, first.data(), last.data()};
    if (changed) shapes = outline_shapes(view);
    shapes_ready = true;
  }
};

OutlineArrays& measured_outline(const StemOutline& o, const PointWork& pw) {
  // The reference handed out is to one object per thread, so a second call on the same thread
  // overwrites what an earlier caller still holds.
  thread_local OutlineArrays a;
  a.assign(o, pw);
  return a;
}

bool valid_points(const StemOutline& o, std::initializer_list<int32_t> pts) {
  for (int32_t k : pts)
    if (k < 0 || k >= o.points.count) return false;
  return true;
}

}  // namespace

int16_t stem_edge_pair_width(const StemOutline& o, const PointWork& pw, int32_t e, int32_t f, int32_t g, int32_t h,
                             int32_t& crossings, int32_t& width) {
  // Set before any check, so that an invalid point or a lack of memory also leaves a count that
  // makes the caller drop the pair.
  crossings = 1;
  width = 0;
  if (!valid_points(o, {e, f, g, h})) return kStemNoResult;
  try {
    OutlineArrays& a = measured_outline(o, pw);
    int c, w, status;
    // The inner status is not passed on. A run that is too long returns kStemOk with width 0 and
    // one crossing, so callers have to look at the crossing count as well as the return value.
    curve_edge_width(a.view, e + 1, f + 1, g + 1, h + 1, c, w, status, &a.shapes);
    crossings = c;
    width = w;
    return kStemOk;
  } catch (const std::bad_alloc&) {
    return kStemNoMemory;
  }
}

int16_t stem_edge_pair_crossings(const StemOutline& o, const PointWork& pw, int32_t e, int32_t f, int32_t g,
                                 int32_t h, int32_t& crossings) {
  crossings = 1;
  if (!valid_points(o, {e, f, g, h})) return kStemNoResult;
  try {
    OutlineArrays& a = measured_outline(o, pw);
    int c, status;
    line_edge_crossings(a.view, e + 1, f + 1, g + 1, h + 1, c, status, &a.shapes);
    crossings = c;
    return kStemOk;
  } catch (const std::bad_alloc&) {
    return kStemNoMemory;
  }
}

}  // namespace orl::stems
