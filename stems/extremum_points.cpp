/*
 * Finds where a curve run turns horizontal or vertical between its points, and either puts a point
 * there or lines up points already marked as extrema. Each treated segment is followed by a fresh
 * tangent computation, because the search reads the tangents in the work record, which must
 * therefore be filled before the first call. Insertion shifts all later points, so the run and
 * contour ends are passed by reference and grow with it, and the work record is enlarged before
 * tangents are computed again.
 */
#include "stems/extremum_points.h"

#include <algorithm>
#include <cmath>

#include "stems/point_routines.h"
#include "stems/run_tangents.h"
#include "stems/stem_curves.h"
#include "stems/stem_memory.h"
#include "stems/stem_utils.h"
#include "stems/work_records.h"

namespace orl::stems {
namespace {

constexpr uint32_t kExtremumOrStart = pf::kExtremum | pf::kStart;

bool curve(const StemPointSet& p, int32_t k) { return (p.flags[k] & pf::kCurve) != 0; }

void end_tangent(const StemPointSet& p, const PointWork& pw, int32_t j, double& x, double& y) {
  // A corner has separate arriving and leaving tangents. The arriving one is kept in the two
  // spline entries before index j, hence the demand for j >= 2; other points use their single
  // tangent.
  if ((p.flags[j] & pf::kCorner) && j >= 2) {
    x = pw.spline[j - 2];
    y = pw.spline[j - 1];
  } else {
    x = pw.tx[j];
    y = pw.ty[j];
  }
}

// Position of E on segment i -> i + 1 in percent of its length; false when the
// segment is shorter than 1 unit or the foot cannot be found.
bool position_on_segment(const StemPointSet& p, int32_t i, double ex, double ey, double& g) {
  double len, ux, uy;
  stem_unit_direction(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], len, ux, uy);
  if (len == 0.0) return false;
  double fx, fy;
  // Drops a perpendicular from E to the segment by crossing it with a line through E along the
  // normal. For a segment from (0,0) to (200,0) and E at (50,30), the foot is (50,0) and g is 25.
  if (intersect_lines_double(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], ex, ey, ex + 5000.0 * uy, ey - 5000.0 * ux, fx,
                             fy) != kStemOk)
    return false;
  g = 100.0 * std::hypot(fx - p.x[i], fy - p.y[i]) / len;
  return true;
}

double rounded(double v) { return round_half_away(v); }

void take(StemPointSet& p, int32_t k, double x, double y) {
  p.x[k] = x;
  p.y[k] = y;
}

// A tangent that neither lies within about 2.56 degrees of horizontal nor of
// vertical.
bool in_turn_band(double tx) {
  const double lo = std::sqrt(1.0 - 0.999 * 0.999);
  return std::fabs(tx) > lo && std::fabs(tx) < 0.999;
}

// Looks for inner points where x or y reverses while the tangent is oblique, meaning the true
// extremum lies beside the point. With x going 0, 10, 5, the product is -5 * 10, which is
// negative. A reversal at a level or upright tangent is accepted.
bool run_turns_back(const StemPointSet& p, const PointWork& pw, int32_t a, int32_t b) {
  for (int32_t j = a + 1; j < b; ++j) {
    const bool rx = (p.x[j + 1] - p.x[j]) * (p.x[j] - p.x[j - 1]) < 0;
    const bool ry = (p.y[j + 1] - p.y[j]) * (p.y[j] - p.y[j - 1]) < 0;
    if ((rx || ry) && in_turn_band(pw.tx[j])) return true;
  }
  return false;
}

int16_t grow_work(const StemOutline& o, PointWork& pw) {
  return pw.capacity < o.points.count ? grow_point_work(pw, o.points.count) : kStemOk;
}

}  // namespace

void shift_contour_ends(int32_t n, int32_t a, StemContourSet& contours) {
  // The lookup needs the old contour ends, so it comes before they change. With ends 9, 19, 29,
  // adding one point after index 12 gives 9, 20, 30.
  const int32_t c = find_contour_of_point(contours, a);
  if (c < 0) return;
  for (int32_t k = c; k < contours.contour_count; ++k) contours.contour_last[k] += n;
}

int16_t stem_insert_points(int32_t n, int32_t a, const double* xs, const double* ys, const uint32_t* flags,
                           StemOutline& o) {
  StemPointSet& p = o.points;
  if (n <= 0) return kStemOk;
  const int32_t count = p.count + n;
  if (count > p.capacity) {
    const std::size_t old_n = static_cast<std::size_t>(std::max(p.capacity, 0));
    // Grows by at least 50 entries to spare repeated allocation: a capacity of 100 becomes 150 for
    // 101 points, but 200 for 200.
    const std::size_t new_n = std::max<std::size_t>(old_n + 50, static_cast<std::size_t>(count));
    if (!grow_array(p.flags, old_n, new_n) || !grow_array(p.linked, old_n, new_n) ||
        !grow_array(p.second, old_n, new_n) || !grow_array(p.x, old_n, new_n) || !grow_array(p.y, old_n, new_n))
      return kStemNoMemory;
    // Raised only after all five arrays have grown, so a failure halfway never leaves a capacity
    // that one of them lacks.
    p.capacity = static_cast<int32_t>(new_n);
  }
  // Runs from the top down, since going upward would overwrite points not yet moved.
  for (int32_t k = p.count - 1; k > a; --k) {
    p.flags[k + n] = p.flags[k];
    p.x[k + n] = p.x[k];
    p.y[k + n] = p.y[k];
  }
  for (int32_t k = 0; k < n; ++k) {
    p.flags[a + 1 + k] = flags[k];
    p.x[a + 1 + k] = xs[k];
    p.y[a + 1 + k] = ys[k];
  }
  p.count = count;
  p.second_count = count;
  o.point_count += n;
  shift_contour_ends(n, a, o.contours);
  return kStemOk;
}

int16_t stem_find_segment_extremum(const StemOutline& o, const PointWork& pw, int32_t i, double& ex, double& ey) {
  const StemPointSet& p = o.points;
  double t1x = pw.tx[i], t1y = pw.ty[i], t2x, t2y;
  end_tangent(p, pw, i + 1, t2x, t2y);
  // A sign change in a tangent component means the curve turns back in that direction within the
  // segment. A component of exactly zero at an end does not count, because the extremum is then
  // already at that point.
  const bool xe = t1x * t2x < 0, ye = t1y * t2y < 0;
  if (!xe && !ye) return kStemNoResult;
  double jx, jy, r1, c1x, c1y, c2x, c2y, r2;
  if (stem_span_biarc(o, pw, i, i + 1, jx, jy, r1, c1x, c1y, c2x, c2y, r2) != kStemOk) return kStemNoResult;
  // Only one extremum is reported. If both components change sign, the one in y is taken, and a
  // later search of the divided segment can find the other.
  if (!ye) {
    // The second arc is used when the chord still runs the way the start tangent does, otherwise
    // the first. The extremum lies one radius from that arc's centre: with centre (300,200),
    // radius 50 and a rising chord it is (350,200).
    if (pw.chord_x[i] * t1x > 0) {
      const double s = pw.chord_y[i] < 0 ? -1.0 : 1.0;
      ex = c2x + s * r2, ey = c2y;
    } else {
      const double s = t1y < 0 ? -1.0 : 1.0;
      ex = c1x + s * r1, ey = c1y;
    }
  } else if (t1y * pw.chord_y[i] > 0) {
    const double s = pw.chord_x[i] < 0 ? -1.0 : 1.0;
    ex = c2x, ey = c2y - s * r2;
  } else {
    const double s = t1x < 0 ? -1.0 : 1.0;
    ex = c1x, ey = c1y - s * r1;
  }
  return kStemOk;
}

int16_t stem_place_extremum(StemOutline& o, double ex, double ey, int32_t i, int32_t run_first, int32_t run_last,
                            int32_t first, int32_t last, double& pct) {
  (void)run_first, (void)run_last;
  if (pct > 50) pct = 100 - pct;
  StemPointSet& p = o.points;
  double g;
  if (!position_on_segment(p, i, ex, ey, g)) return kStemNoResult;
  // Changes only the coordinate along the extremum: an x extremum keeps its x and takes the new y.
  // The flags come in separately so that one end of the contour can follow the marking of the
  // other.
  auto along = [&](int32_t k, uint32_t f) {
    if (f & pf::kXExtremum)
      p.y[k] = ey;
    else if (f & pf::kYExtremum)
      p.x[k] = ex;
  };
  if (g < 50 && (p.flags[i] & kExtremumOrStart)) {
    if (curve(p, i)) {
      along(i, p.flags[i]);
    } else if (p.flags[i] & pf::kStart) {
      along(i, p.flags[last]);
      along(last, p.flags[last]);
    }
  } else if (g > 50 && (p.flags[i + 1] & pf::kExtremum) && curve(p, i + 1)) {
    along(i + 1, p.flags[i + 1]);
    // The first and last points of the contour stand for the same place, so both get the same
    // change.
    if (i + 1 == last) along(first, p.flags[i + 1]);
  }
  return kStemOk;
}

int16_t stem_insert_extremum(StemOutline& o, double ex, double ey, int32_t i, int32_t& run_first,
                             int32_t& run_last, int32_t& first, int32_t& last, double& limit) {
  (void)run_first;
  if (limit > 50) limit = 100 - limit;
  // The limit is folded to at most 50, and the caller sees the folded value: 80 becomes 20, so
  // positions from 20 to 80 percent lead to an insertion and those outside go to the nearer end.
  const double L = limit;
  StemPointSet& p = o.points;
  double g;
  if (!position_on_segment(p, i, ex, ey, g)) return kStemNoResult;
  auto insert = [&]() -> int16_t {
    const uint32_t f = pf::kCurve;
    int16_t st = stem_insert_points(1, i, &ex, &ey, &f, o);
    if (st != kStemOk) return st;
    // The new point comes after i, inside the run, so only the two end indexes move; the starts
    // keep their values.
    ++run_last;
    ++last;
    return kStemOk;
  };
  if (g >= L && g <= 100 - L) {
    const double rx = rounded(ex), ry = rounded(ey);
    // After rounding, the new point would share an x or y with one end of the segment, so it is
    // refused and nothing changes.
    if (rx == rounded(p.x[i]) || rx == rounded(p.x[i + 1]) || ry == rounded(p.y[i]) || ry == rounded(p.y[i + 1]))
      return kStemNoResult;
    return insert();
  }
  // Near an end, a curve point is moved onto the extremum. Other points stay put: the extremum is
  // ignored within 5 percent of them and otherwise inserted. A contour start may still move if the
  // last point is a curve point, and then both move together.
  if (g < L) {
    if (curve(p, i)) {
      take(p, i, ex, ey);
      return kStemOk;
    }
    if (p.flags[i] & pf::kStart) {
      if (curve(p, last)) {
        take(p, i, ex, ey);
        take(p, last, ex, ey);
        return kStemOk;
      }
      return insert();
    }
    return g < 5 ? kStemOk : insert();
  }
  if (curve(p, i + 1)) {
    take(p, i + 1, ex, ey);
    if (i + 1 == last) take(p, first, ex, ey);
    return kStemOk;
  }
  return g > 95 ? kStemOk : insert();
}

namespace {

// The passes of both treatments: `insert` selects insertion or moving.
int16_t treat_run(StemOutline& o, PointWork& pw, int32_t& run_first, int32_t& run_last, int32_t& first,
                  int32_t& last, double& limit, bool insert) {
  StemPointSet& p = o.points;
  if (run_last - run_first == 2 && p.x[run_last] == p.x[run_first] && p.y[run_last] == p.y[run_first])
    return kStemNoResult;
  auto one = [&](int32_t i, double& lim) -> int16_t {
    double ex, ey;
    if (stem_find_segment_extremum(o, pw, i, ex, ey) != kStemOk) return kStemNoResult;
    return insert ? stem_insert_extremum(o, ex, ey, i, run_first, run_last, first, last, lim)
                  : stem_place_extremum(o, ex, ey, i, run_first, run_last, first, last, lim);
  };
  // The run is the whole contour, so its first and last segments meet at the seam. Both extrema
  // are found before either is treated, because treating one can move the points the other was
  // derived from.
  if (run_first == first && run_last == last) {
    double e1x, e1y, e2x, e2y;
    if (stem_find_segment_extremum(o, pw, first, e1x, e1y) == kStemOk &&
        stem_find_segment_extremum(o, pw, last - 1, e2x, e2y) == kStemOk) {
      double seam = 1.0;
      int16_t st = insert ? stem_insert_extremum(o, e2x, e2y, last - 1, run_first, run_last, first, last, seam)
                          : stem_place_extremum(o, e2x, e2y, last - 1, run_first, run_last, first, last, seam);
      if (st != kStemOk && st != kStemNoResult) return st;
      seam = 1.0;
      st = insert ? stem_insert_extremum(o, e1x, e1y, first, run_first, run_last, first, last, seam)
                  : stem_place_extremum(o, e1x, e1y, first, run_first, run_last, first, last, seam);
      if (st != kStemOk && st != kStemNoResult) return st;
    }
  }
  if (insert) {
    if (int16_t st = grow_work(o, pw); st != kStemOk) return st;
  }
  double fixed = 50.0;
  for (int pass = 0; pass < 10; ++pass) {
    // run_last grows with each insertion, so the second half of a divided segment is visited in
    // the same pass.
    for (int32_t i = run_first; i < run_last; ++i) {
      int16_t st = one(i, insert ? limit : fixed);
      if (st == kStemNoResult) continue;
      if (st != kStemOk) return st;
      if (insert) {
        if (int16_t g = grow_work(o, pw); g != kStemOk) return g;
      }
      stem_spline_tangents(o, run_first, run_last, first, last, pw);
    }
    // Ends as soon as no oblique reversal is left. The cap of ten passes stops a run that does not
    // settle, which also returns kStemOk.
    if (!run_turns_back(p, pw, run_first, run_last)) return kStemOk;
  }
  return kStemOk;
}

}  // namespace

int16_t stem_insert_extrema(StemOutline& o, PointWork& pw, int32_t& run_first, int32_t& run_last, int32_t& first,
                            int32_t& last, double& limit) {
  return treat_run(o, pw, run_first, run_last, first, last, limit, true);
}

int16_t stem_adjust_extrema(StemOutline& o, PointWork& pw, int32_t& run_first, int32_t& run_last, int32_t& first,
                            int32_t& last, double limit) {
  return treat_run(o, pw, run_first, run_last, first, last, limit, false);
}

void stem_mark_extrema(StemPointSet& points, const double* tx, const double* ty, int32_t run_first,
                       int32_t run_last) {
  StemPointSet& p = points;
  // Ends that are not curve points are left out. Both bounds are fixed before the loop, so points
  // it converts do not change the range.
  const int32_t a = curve(p, run_first) ? run_first : run_first + 1;
  const int32_t b = curve(p, run_last) ? run_last : run_last - 1;
  auto make_tangent = [&](int32_t k) { p.flags[k] = (p.flags[k] & ~pf::kCurve) | pf::kTangent; };
  for (int32_t i = a; i < b; ++i) {
    // Neighbours with equal rounded x form an upright piece. With x 100.2 and 99.8 and tx 0.1 and
    // -0.1, both round to 100 and the product is negative, so both become tangent points. Tangents
    // leaning the same way leave the pair alone.
    if (rounded(p.x[i]) == rounded(p.x[i + 1])) {
      if (tx[i] * tx[i + 1] > 0) continue;
      make_tangent(i);
      make_tangent(i + 1);
    }
    if (rounded(p.y[i]) == rounded(p.y[i + 1]) && !(ty[i] * ty[i + 1] > 0)) {
      make_tangent(i);
      make_tangent(i + 1);
    }
  }
}

}  // namespace orl::stems
