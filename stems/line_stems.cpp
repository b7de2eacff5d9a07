/*
 * Finds straight vertical and horizontal edges in a range of contours, makes them exactly
 * straight, and matches them into stems whose width lies in a reference range and whose measuring
 * lines no outline segment crosses. stem_pair_straight_edges drives collection, straightening and
 * sorting, then pair_stems_by_width tries candidates with stem_pair_test, places them through
 * stem_pair_fit_width and ends with pair_anchored_stems. The steps share the outline, the entry
 * flags and the list indexes. Sorting has to follow straightening, which moves positions, and
 * precede the first link, because links are stored as indexes. stem_fit_single_pair is a shorter
 * route that looks only at a list's first two edges.
 */
#include "stems/line_stems.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "stems/classify.h"
#include "stems/grid_steps.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/run_tangents.h"
#include "stems/stem_utils.h"

namespace orl::stems {

namespace {

// The extent keeps the direction of the edge's run, so from may exceed to. No partner array is
// supplied: stem_list_append keeps the one its slot already owns.
void append_edge(StemList& l, int32_t j, int32_t k, double position, double from, double to, int16_t flags) {
  StemEntry e;
  e.position = position;
  e.first_point = j;
  e.second_point = k;
  e.extent = {from, to};
  e.flags = flags;
  stem_list_append(l, e);
}

int32_t nint(double v) { return round_to_long(v); }

// std::fmin and std::fmax as the compiler can inline them (the library
// calls cost more than the test itself in the crossing scan): a NaN
// argument yields the other one.
inline double least_of(double a, double b) { return (a < b || std::isnan(b)) ? a : b; }
inline double most_of(double a, double b) { return (a > b || std::isnan(b)) ? a : b; }

// Absolute, because an extent may still run downwards; extent_overlap_class is what puts its ends
// in ascending order.
double extent_length(const StemExtent& e) { return std::fabs(e.to - e.from); }

struct Direction {
  double step, limit;
  StemReferencePair pair;
};

// Any non-zero dir selects the x values, used for vertical edges; 0 selects the y values. The
// braces fill Direction in member order, so reordering its fields would swap step and limit
// unnoticed.
Direction direction_values(const StemParams& p, int16_t dir) {
  if (dir != 0) return {p.x_grid_step, p.x_half_extent, p.straight_x};
  return {p.y_grid_step, p.y_limit, p.straight_y};
}

// Stores nothing unless one of the two flags is set. With step 8, a measured width of 83 and n =
// 10, the value pushed is 80 under kRecordSerifLengths and 83 otherwise.
int16_t record_width(StemValueList& values, const StemParams& p, const StemOutline& o, double w, int32_t n,
                     double step) {
  if (!(p.flags & (sp::kRecordWidths | sp::kKinds12And14))) return kStemOk;
  return value_list_push(values, (p.flags & sp::kRecordSerifLengths) ? n * step : w, o.char_number);
}

}  // namespace

void collect_line_stems(const StemOutline& o, StemList& vertical, StemList& horizontal, const StemParams& p,
                        int32_t c0, int32_t c1) {
  const StemPointSet& pt = o.points;
  // Only the counts are reset. The entries and their partner arrays stay allocated and are reused
  // by the appends below.
  vertical.count = 0;
  horizontal.count = 0;
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    // A contour's first index is a copy of its last point, so a span under 2 means fewer than two
    // distinct points and no edge.
    if (last - first < 2) continue;
    const int s = contour_sign_factor(o.contours.contour_flags[c]);
    for (int32_t j = first + 1; j <= last; ++j) {
      // The last point is followed by first + 1, not first, because first duplicates the last
      // point and would give an edge of no length.
      const int32_t k = j == last ? first + 1 : j + 1;
      const uint32_t fj = pt.flags[j], fk = pt.flags[k];
      const double dx = pt.x[k] - pt.x[j], dy = pt.y[k] - pt.y[j];
      // Both ends must carry the line flag, differ by no more than the straight tolerance, and lie
      // more than value_a apart along the edge. An excluded end rules a vertical edge out; a
      // horizontal edge still accepts one that is also a serif end.
      if ((fj & pf::kVerticalLine) && (fk & pf::kVerticalLine) && std::fabs(dx) <= p.straight_tolerance &&
          !((fj | fk) & pf::kExcluded) && std::fabs(dy) > p.value_a) {
        // With a sign factor of 1, an edge running up in y has its ink towards smaller x, making
        // it the upper side of a stem; running down gives the opposite. The factor reverses this
        // for contours of the other sign.
        append_edge(vertical, j, k, pt.x[j], pt.y[j], pt.y[k], s * dy >= 0 ? ef::kInkMinusX : ef::kInkPlusX);
      } else if ((fj & pf::kHorizontalLine) && (fk & pf::kHorizontalLine) &&
                 std::fabs(dy) <= p.straight_tolerance && std::fabs(dx) > p.value_a &&
                 (!(fj & pf::kExcluded) || (fj & pf::kSerifEnd)) && (!(fk & pf::kExcluded) || (fk & pf::kSerifEnd))) {
        append_edge(horizontal, j, k, pt.y[j], pt.x[j], pt.x[k], s * dx <= 0 ? ef::kInkBelow : ef::kInkAbove);
      }
    }
  }
}

void straighten_line_stems(const StemParams& p, StemOutline& o, StemList& l, int16_t dir) {
  double* coord = dir != 0 ? o.points.x : o.points.y;
  for (int32_t i = 0; i < l.count; ++i) {
    StemEntry& e = l.entries[i];
    const double c1 = coord[e.first_point], c2 = coord[e.second_point];
    if (c1 == c2) continue;
    // The fallback when no zone matches: ends at 10 and 11 have the mean 10.5 and both move to 11.
    double v = round_half_away((c1 + c2) / 2.0);
    // Only y has zones. The match is exact, and the first zone in table order that equals either
    // end wins, so an end already on a zone stays there and pulls the other end to it.
    if (dir == 0) {
      for (int32_t z = 0; z < p.y_zones.count; ++z) {
        if (p.y_zones.zones[z].value == c1) {
          v = c1;
          break;
        }
        if (p.y_zones.zones[z].value == c2) {
          v = c2;
          break;
        }
      }
    }
    coord[e.first_point] = coord[e.second_point] = v;
    e.position = v;
    // When an end is the last point of its contour, the duplicate at the contour's first index
    // must move too, or the contour would no longer close.
    for (int32_t pt : {e.first_point, e.second_point}) {
      int32_t c = find_contour_of_point(o.contours, pt);
      if (c < 0 || o.contours.contour_last[c] != pt) continue;
      int32_t first, last;
      contour_point_range(o.contours.contour_last, c, first, last);
      coord[first] = v;
    }
  }
}

namespace {

// A measuring line and the range it covers across the direction tested.
struct MeasuringLine {
  // lo and hi are the sorted range in x for mode 0 and in y otherwise. They allow outline segments
  // to be rejected before an intersection is computed.
  double x0, y0, x1, y1, lo, hi;
};

// The segment A-B (mode 0: its x range is tested, else its y range) and,
// with sides, the two lines along its sides: across the direction tested each
// sits at one end of the segment's range. Returns how many lines were made.
int measuring_lines_of(double ax, double ay, double bx, double by, int16_t mode, bool sides, MeasuringLine* out) {
  const int passes = sides ? 3 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    double sx0 = ax, sy0 = ay, sx1 = bx, sy1 = by;
    // Pass 0 keeps the segment itself. Passes 1 and 2 hold the tested coordinate at the smaller
    // and the larger end: in mode 0, A (10, 0) and B (40, 90) add upright lines at x = 10 and x =
    // 40, both from y = 0 to 90.
    if (pass > 0) {
      if (mode == 0) {
        sx0 = sx1 = pass == 1 ? least_of(ax, bx) : most_of(ax, bx);
      } else {
        sy0 = sy1 = pass == 1 ? least_of(ay, by) : most_of(ay, by);
      }
    }
    out[pass] = {sx0, sy0, sx1, sy1, mode == 0 ? least_of(sx0, sx1) : least_of(sy0, sy1),
                 mode == 0 ? most_of(sx0, sx1) : most_of(sy0, sy1)};
  }
  return passes;
}

// kStemNoResult when one of the lines crosses an outline segment of the
// range. One walk over the outline tests all lines: the first line's range
// holds every other's, so an outline segment outside it misses them all.
int16_t measuring_lines_cross(const MeasuringLine* lines, int count, int32_t first, int32_t last,
                              const StemPointSet& pt, int16_t mode) {
  // The strict form is used along the stem's width, so meeting an outline exactly at the end of a
  // measuring line, where the stem's own edges lie, is not a crossing. The inclusive form covers
  // the remaining tests.
  auto within = [](double v, double a, double b) { return v >= least_of(a, b) && v <= most_of(a, b); };
  auto strictly = [](double v, double a, double b) { return v > least_of(a, b) && v < most_of(a, b); };
  // (Both ends beyond one side of the range is the cheap form of the range
  // test; an end that is not a number passes it as it passes the test.)
  const double* across = mode == 0 ? pt.x : pt.y;
  // Only the first line's range filters the walk, so a caller must put a line first whose range
  // covers the others.
  const double range_lo = lines[0].lo, range_hi = lines[0].hi;
  for (int32_t j = first; j <= last - 1; ++j) {
    const double pa = across[j], qa = across[j + 1];
    if ((pa > range_hi && qa > range_hi) || (pa < range_lo && qa < range_lo)) continue;
    // A start flag on the second point means the pair joins two contours and is not an outline
    // segment.
    if (pt.flags[j + 1] & pf::kStart) continue;
    const double seg_lo = least_of(pa, qa), seg_hi = most_of(pa, qa);
    if (range_hi < seg_lo || seg_hi < range_lo) continue;
    const double px = pt.x[j], py = pt.y[j], qx = pt.x[j + 1], qy = pt.y[j + 1];
    for (int k = 0; k < count; ++k) {
      const MeasuringLine& s = lines[k];
      if (k > 0 && (s.hi < seg_lo || seg_hi < s.lo)) continue;
      double ix, iy;
      if (intersect_lines_double(s.x0, s.y0, s.x1, s.y1, px, py, qx, qy, ix, iy) != kStemOk) continue;
      bool crossing;
      // The intersection still has to lie on both pieces, so both coordinates are checked against
      // both. For a measuring line from y = 0 to 100 in mode 0, a meeting at y = 50 counts and one
      // at y = 100 does not.
      if (mode == 0)
        crossing = strictly(iy, s.y0, s.y1) && within(iy, py, qy) && within(ix, s.x0, s.x1) && within(ix, px, qx);
      else
        crossing = strictly(ix, s.x0, s.x1) && within(ix, px, qx) && within(iy, s.y0, s.y1) && within(iy, py, qy);
      if (crossing) return kStemNoResult;
    }
  }
  return kStemOk;
}

}  // namespace

int16_t measuring_lines_cross_outline(double ax, double ay, double bx, double by, int32_t first, int32_t last,
                                      const StemPointSet& pt, int16_t mode) {
  bool sides = true;
  // Adding 10 to the mode drops the side lines: 10 tests the x range and 11 the y range with the
  // segment alone.
  if (mode >= 10) {
    sides = false;
    mode = static_cast<int16_t>(mode - 10);
  }
  MeasuringLine lines[3];
  const int count = measuring_lines_of(ax, ay, bx, by, mode, sides, lines);
  return measuring_lines_cross(lines, count, first, last, pt, mode);
}

// The cheap tests on extents and width run before the walk over the outline. On refusal for lack
// of overlap w is not written, so callers may use it only after kStemOk. The list is not const
// because extent_overlap_class reorders the ends of both extents in place.
int16_t stem_pair_test(StemList& l, int32_t a, int32_t b, const StemReferencePair& pair, const StemParams& p,
                       double& w, const StemPointSet& pt, int32_t first, int32_t last, int16_t dir) {
  StemEntry& A = l.entries[a];
  StemEntry& B = l.entries[b];
  StemExtent u;
  extent_union(A.extent, B.extent, u);
  if (extent_overlap_class(A.extent, B.extent, p) != 0) return kStemNoResult;
  w = std::fabs(B.position - A.position);
  // An edge must be at least as long as the stem is wide, or a fifth of that with rounding: for w
  // = 100 the minimum length is 100 or 20.
  double r = (p.flags & sp::kRounding) ? 0.2 : 1.0;
  if (extent_length(A.extent) < w * r || extent_length(B.extent) < w * r) return kStemNoResult;
  if (stem_option_word & 0x1) {
    const int32_t pts[4] = {A.first_point, A.second_point, B.first_point, B.second_point};
    int count = 0, corners = 0;
    for (int32_t q : pts)
      if ((pt.flags[q] & pf::kVerticalLine) && (pt.flags[q] & pf::kHorizontalLine)) ++corners;
    // Scores how nearly the two edges form a closed box. For a rectangle with edges (1, 2) and (3,
    // 4) the four corners give 4, the neighbours 2 and 3 add 2, and having all four corners adds
    // 1, making 7.
    count = corners;
    for (int32_t q : {A.first_point, A.second_point})
      if (std::abs(q - B.first_point) == 1 || std::abs(q - B.second_point) == 1) count += 2;
    if (corners == 4) count += 1;
    // A score above 4 refuses a box that is shorter than it is wide. This can only take effect
    // with rounding, since otherwise both edges are already known to be at least w long.
    if (extent_length(u) < w && count > 4) return kStemNoResult;
    r = 1.0;
    const double setting = dir != 0 ? stem_x_width_setting : stem_y_width_setting;
    // A setting of 1 or less changes nothing, as the earlier length test was at least as strict. A
    // setting of 2 doubles the minimum length, to 2w or, with rounding, 0.4w.
    if ((stem_option_word & 0x2) && setting > 0) r = setting;
    if (p.flags & sp::kRounding) r /= 5.0;
    if (extent_length(A.extent) < w * r || extent_length(B.extent) < w * r) return kStemNoResult;
  }
  if (dir != 0 && (extent_length(A.extent) < p.value_a || extent_length(B.extent) < p.value_a))
    return kStemNoResult;
  // The accepted range includes its ends: centre 80 and half range 30 admit widths from 50 to 110.
  if (std::fabs(w - pair.centre) > pair.half_range) return kStemNoResult;
  double lo, hi;
  if (extent_intersect(A.extent, B.extent, lo, hi) != kStemOk) return kStemNoResult;
  // Both diagonals of the common part and the side lines they share, in one
  // walk over the outline (the diagonals cover the same range).
  MeasuringLine lines[4];
  // Three lines come from the first diagonal with its sides and one from the second diagonal,
  // which fills the array of four exactly. The first diagonal spans the whole common part, as
  // measuring_lines_cross requires of lines[0].
  int count;
  if (dir == 0) {
    count = measuring_lines_of(hi, A.position, lo, B.position, dir, true, lines);
    count += measuring_lines_of(lo, A.position, hi, B.position, dir, false, lines + count);
  } else {
    count = measuring_lines_of(A.position, lo, B.position, hi, dir, true, lines);
    count += measuring_lines_of(A.position, hi, B.position, lo, dir, false, lines + count);
  }
  if (measuring_lines_cross(lines, count, first, last, pt, dir)) return kStemNoResult;
  return kStemOk;
}

// The pair is expected with a as the lower edge and b as the upper one. For horizontal stems a
// nearby zone decides which edge is the anchor; with no zone, or for vertical stems,
// snap_stem_pair places both.
int16_t stem_pair_fit_width(const StemLineList& ref, StemList& l, StemValueList& values, const StemParams& p,
                            StemOutline& o, double step, double w, double limit, int32_t a, int32_t b,
                            int32_t use_ref, int16_t dir) {
  int32_t n;
  if (use_ref)
    width_in_grid_steps(&ref, w, step, n, p.flags, dir);
  else
    n = nint(w / step);
  int16_t status = kStemOk;
  bool placed = false;
  if (dir == 0) {
    const int16_t za = zone_find_near(l.entries[a], p), zb = zone_find_near(l.entries[b], p);
    // With both edges near zones nothing is linked and no width is recorded.
    if (za >= 0 && zb >= 0) return kStemOk;
    if (zb >= 0) {
      copy_grid_position(l.entries[b], p.y_zones.zones[zb]);
      // The upper edge is the anchor, so the steps are negative: stem_link_partner adds -n * step
      // to its fitted position. The zone position has to be copied before the link is made.
      status = stem_link_partner(o.points, l, b, a, -n, step, 0);
      placed = true;
    } else if (za >= 0) {
      copy_grid_position(l.entries[a], p.y_zones.zones[za]);
      status = stem_link_partner(o.points, l, a, b, n, step, 0);
      placed = true;
    }
  }
  if (!placed) status = snap_stem_pair(l, o.points, a, b, limit, step, n);
  if (status != kStemOk) return status;
  return record_width(values, p, o, w, n, step);
}

int16_t stem_fit_single_pair(StemList& l, StemOutline& o, StemValueList& values, const StemLineList& ref,
                             const StemParams& p, int32_t dir, int32_t use_ref) {
  if (l.count < 2) return kStemOk;
  const Direction d = direction_values(p, static_cast<int16_t>(dir != 0));
  if ((l.entries[0].flags & ef::kPaired) || (l.entries[1].flags & ef::kPaired)) return kStemOk;
  const double w = l.entries[1].position - l.entries[0].position;
  // w is signed here, so a pair in descending order is refused along with one no wider than a grid
  // step.
  if (w <= d.step || std::fabs(w - d.pair.centre) > d.pair.half_range) return kStemOk;
  int32_t n;
  if (use_ref)
    width_in_grid_steps(&ref, w, d.step, n, p.flags, static_cast<int16_t>(dir != 0));
  else
    n = nint(w / d.step);
  if (int16_t s = snap_stem_pair(l, o.points, 0, 1, d.limit, d.step, n); s != kStemOk) return s;
  return record_width(values, p, o, w, n, d.step);
}

// Runs after the main pairing, because it starts from entries already flagged kMaster. An anchor
// with ink on its upper side searches up the sorted list, otherwise down, and does not stop at the
// first match, so it can collect several partners.
int16_t pair_anchored_stems(StemOutline& o, StemList& l, StemValueList& values, const StemLineList& ref,
                            const StemParams& p, int32_t first, int32_t last, int16_t dir, double step,
                            const StemReferencePair& pair, bool lookup) {
  for (int32_t i = 0; i < l.count; ++i) {
    if (!(l.entries[i].flags & ef::kMaster)) continue;
    const bool up = (l.entries[i].flags & (ef::kInkPlusX | ef::kInkAbove)) != 0;
    for (int32_t j = up ? i + 1 : i - 1; up ? j < l.count : j >= 0; j += up ? 1 : -1) {
      const int16_t fj = l.entries[j].flags;
      if (fj & ef::kPaired) continue;
      // The partner must have its ink facing the anchor: above the anchor only upper sides
      // qualify, below it only lower sides.
      if (j > i && (fj & (ef::kInkPlusX | ef::kInkAbove))) continue;
      if (j < i && (fj & (ef::kInkMinusX | ef::kInkBelow))) continue;
      double w;
      if (stem_pair_test(l, i, j, pair, p, w, o.points, first, last, dir) != kStemOk) continue;
      // stem_link_partner would also decline a second partner at the same position, but it returns
      // kStemOk, and the width would then be recorded again. Skipping here avoids that.
      if (!(stem_option_word & 0x1)) {
        bool same = false;
        for (int16_t k = 0; k < l.entries[i].partner_count; ++k)
          same |= l.entries[l.entries[i].partners[k]].position == l.entries[j].position;
        if (same) continue;
      }
      int32_t n;
      if (lookup)
        width_in_grid_steps(&ref, w, step, n, p.flags, dir);
      else
        n = nint(w / step);
      if (int16_t s = stem_link_partner(o.points, l, i, j, i < j ? n : -n, step, 0); s != kStemOk) return s;
      if (int16_t s = record_width(values, p, o, w, n, step); s != kStemOk) return s;
    }
  }
  return kStemOk;
}

int16_t pair_stems_by_width(StemOutline& o, StemList& l, StemValueList& values, const StemLineList& ref,
                            const StemParams& p, int32_t first, int32_t last, int16_t dir) {
  const bool lookup = (p.flags & (sp::kKind21 | sp::kKinds22And23 | 0x80 | 0x8000)) != 0;
  const Direction d = direction_values(p, dir);
  const bool by_neighbours = (stem_option_word & 0x40) != 0;
  // Normally only an unpaired edge with ink on its upper side can be a lower side. In neighbour
  // mode the ink side is ignored, and an edge is passed over only when an adjacent entry at the
  // same position is already paired.
  auto skip_lower = [&](int32_t i) {
    const int16_t f = l.entries[i].flags;
    if (by_neighbours) {
      for (int32_t n : {i - 1, i + 1})
        if (n >= 0 && n < l.count && l.entries[n].position == l.entries[i].position &&
            (l.entries[n].flags & ef::kPaired))
          return true;
      return false;
    }
    return (f & (ef::kPaired | ef::kInkMinusX | ef::kInkBelow)) != 0;
  };
  auto skip_upper = [&](int32_t j) {
    const int16_t f = l.entries[j].flags;
    if (by_neighbours) return (f & ef::kPaired) != 0;
    return (f & (ef::kPaired | ef::kInkPlusX | ef::kInkAbove)) != 0;
  };
  auto test = [&](int32_t a, int32_t b, double& w) {
    StemReferencePair pair = d.pair;
    // Edges whose ink faces away from each other reach this point only in neighbour mode. They get
    // a range from 0 to three times the smallest normal width: centre 80 and half range 30 give 3
    // * 50 = 150.
    if ((l.entries[a].flags & (ef::kInkMinusX | ef::kInkBelow)) || (l.entries[b].flags & (ef::kInkPlusX | ef::kInkAbove)))
      pair = {0.0, 3.0 * (d.pair.centre - d.pair.half_range)};
    return stem_pair_test(l, a, b, pair, p, w, o.points, first, last, dir);
  };
  for (int32_t i = 0; i <= l.count - 2; ++i) {
    if (skip_lower(i)) continue;
    for (int32_t j = i + 1; j < l.count; ++j) {
      if (skip_upper(j)) continue;
      double w;
      if (test(i, j, w) != kStemOk) continue;
      int32_t closer = -1;
      double wk = 0;
      // Before i takes j, a nearer lower side is sought downwards from j. With lower edges at 0
      // and 60, an upper edge at 100 and a range of 30 to 110, both pairs fit; 60 and 100 are
      // joined and 0 goes on to later upper edges.
      for (int32_t k = j - 1; k >= i + 1; --k) {
        if (skip_lower(k)) continue;
        if (test(k, j, wk) == kStemOk && l.entries[k].position > l.entries[i].position) {
          closer = k;
          break;
        }
      }
      if (closer >= 0) {
        if (int16_t s = stem_pair_fit_width(ref, l, values, p, o, d.step, wk, d.limit, closer, j, lookup, dir);
            s != kStemOk)
          return s;
        continue;  // the same lower edge looks further up
      }
      if (int16_t s = stem_pair_fit_width(ref, l, values, p, o, d.step, w, d.limit, i, j, lookup, dir); s != kStemOk)
        return s;
      break;
    }
  }
  // Comes last so that the anchors made above exist and edges they already use are flagged
  // kPaired.
  return pair_anchored_stems(o, l, values, ref, p, first, last, dir, d.step, d.pair, lookup);
}

int16_t stem_pair_straight_edges(StemOutline& o, const StemParams& p, StemValueList& x_values,
                                 const StemLineList& x_ref, StemValueList& y_values, const StemLineList& y_ref,
                                 StemList& vertical, StemList& horizontal, int32_t c0, int32_t c1, int32_t first,
                                 int32_t last) {
  collect_line_stems(o, vertical, horizontal, p, c0, c1);
  straighten_line_stems(p, o, vertical, 1);
  straighten_line_stems(p, o, horizontal, 0);
  if (vertical.count > 0) {
    // Sorted only now because straightening may have changed positions; the pairing loops rely on
    // ascending order to tell lower from upper sides.
    if (int16_t s = stem_list_sort(vertical); s != kStemOk) return s;
    if (int16_t s = pair_stems_by_width(o, vertical, x_values, x_ref, p, first, last, 1); s != kStemOk) return s;
  }
  if (horizontal.count > 0) {
    if (int16_t s = stem_list_sort(horizontal); s != kStemOk) return s;
    if (int16_t s = pair_stems_by_width(o, horizontal, y_values, y_ref, p, first, last, 0); s != kStemOk) return s;
  }
  return kStemOk;
}

}  // namespace orl::stems
