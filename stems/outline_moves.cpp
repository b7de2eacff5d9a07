/*
 * Applies fitted edge positions to outline points and writes the stems out as records.
 * Interpolation computes new coordinates from a sorted edge list, while the serif routines read
 * the old points, write into a second point set and then copy that set back over the outline. The
 * record and mark routines turn entry lists into output through the point indexes, partner lists,
 * flags and matches, so those must be settled before the call.
 */
#include "stems/outline_moves.h"

#include <cmath>

#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"

namespace orl::stems {

void stem_interpolate_points(const double* v, const double* other, const StemList& l, double* out, int32_t first,
                             int32_t last) {
  // With no edges nothing is written, so out keeps what it held.
  if (l.count < 1) return;
  const StemEntry* E = l.entries;
  const int32_t n = l.count;
  for (int32_t k = first; k <= last; ++k) {
    const double c = v[k];
    double r;
    // A point below the first edge takes that edge's shift: with position 100 fitted to 104, a
    // point at 90 goes to 94.
    if (c < E[0].position) {
      r = c - E[0].position + E[0].fitted;
    } else if (c >= E[n - 1].position) {
      // The >= sends a point exactly on the last edge here, so in a sorted list the search below
      // finds an interval before j reaches n.
      r = c - E[n - 1].position + E[n - 1].fitted;
    } else {
      int32_t j = 1;
      while (j < n && !(E[j - 1].position <= c && c < E[j].position)) ++j;
      const StemEntry& a = E[j - 1];
      const StemEntry& b = E[j];
      // The half-open interval keeps the divisor above zero even where neighbouring edges share a
      // position. With edges 100 fitted to 104 and 200 fitted to 210, a point at 150 gives 104 +
      // 50 * 106 / 100 = 157.
      r = a.fitted + (c - a.position) * (b.fitted - a.fitted) / (b.position - a.position);
    }
    if (stem_option_word & 0x1) {
      // Matters where several edges share a position: the interval search settles on the last of
      // them, while this picks the first one whose extent ends at the point's other coordinate.
      // The comparisons are exact, without a tolerance.
      for (int32_t e = 0; e < n; ++e) {
        if (c == E[e].position && (other[k] == E[e].extent.from || other[k] == E[e].extent.to)) {
          r = E[e].fitted;
          break;
        }
      }
    }
    out[k] = r;
  }
}

void serif_shift_points(const StemPointSet& old_pts, StemPointSet& moved, int32_t end, int32_t first, int32_t last,
                        int32_t d, double dx, double dy, int32_t start, int16_t with_start) {
  auto step = [&](int32_t k) {
    k += d;
    if (k > last) return first;
    if (k < first) return last;
    return k;
  };
  const int32_t n = last - first + 1;
  int32_t k = with_start ? start : step(start);
  // The count bounds the walk, so an end point outside this contour cannot keep it running for
  // ever.
  for (int32_t guard = 0; guard <= n; ++guard) {
    // The two modes build on each other. The plain pass sets x afresh from the old points, while
    // the pass with the start adds to the x already there and sets y from the old points, so a
    // plain pass run second would wipe out the added x.
    if (with_start) {
      moved.y[k] = old_pts.y[k] + dy;
      moved.x[k] += dx;
    } else {
      moved.x[k] = old_pts.x[k] + dx;
    }
    // First and last are the same place on a closed contour, so a move of one is written to the
    // other.
    if (k == first || k == last) {
      const int32_t o = k == first ? last : first;
      moved.x[o] = moved.x[k];
      moved.y[o] = moved.y[k];
    }
    if (k == end || (k == first && end == last) || (k == last && end == first)) break;
    k = step(k);
  }
}

int16_t serif_follow_zone(StemOutline& o, StemPointSet& moved, int32_t c0, int32_t c1, const StemParams& params) {
  StemPointSet& p = o.points;
  return for_each_serif(
      o, c0, c1,
      [&](int32_t first, int32_t last, int32_t S, int32_t E) -> int16_t {
        const int32_t d = E < S ? -1 : 1;
        // The neighbour of the serif's start on the side away from the serif; the line from the
        // start to it gives the slope used for the vertical move.
        const int32_t C = contour_step(S, -d, first, last);
        double len, ux, uy;
        stem_unit_direction(p.x[S], p.y[S], p.x[C], p.y[C], len, ux, uy);
        serif_shift_points(p, moved, E, first, last, d, moved.x[S] - p.x[S], 0, S, 0);
        // The vertical move only from a real zone reference on the end point.
        const int32_t z = zone_of_point(p, E, params.y_zones);
        // The slope is divided by uy below, so a level line leaves the serif with its horizontal
        // move only.
        if (z >= 0 && uy != 0) {
          const double zv = params.y_zones.zones[z].value, zg = params.y_zones.zones[z].grid;
          // The start should end at its old y plus the zone's shift. The height still lacking is
          // turned into an x move along the slope: with a zone 700 to 710, the start's y 650 moved
          // to 655 and direction (0.6, 0.8), dx is (10 + 650 - 655) * 0.6 / 0.8 = 3.75.
          const double dx = (zg - zv + p.y[S] - moved.y[S]) * ux / uy;
          serif_shift_points(p, moved, E, first, last, d, dx, zg - zv, S, 1);
        }
        return kStemOk;
      },
      [&](int32_t first, int32_t last) {
        // Kept apart from the serif step, which measures its shifts against the unmoved points in
        // p.
        for (int32_t k = first; k <= last; ++k) {
          p.x[k] = moved.x[k];
          p.y[k] = moved.y[k];
        }
      });
}

namespace {

void put_record(StemPairArrays& a, int32_t k, const StemPointSet& p, const StemEntry& e1, const StemEntry& e2,
                bool horizontal) {
  a.p1[k] = e1.first_point;
  a.p2[k] = e1.second_point;
  a.p3[k] = e2.first_point;
  a.p4[k] = e2.second_point;
  // Horizontal: x of each point and the y of its edge; vertical: exchanged.
  auto across = [&](int32_t pt) { return horizontal ? p.x[pt] : p.y[pt]; };
  // Both points of an edge get the coordinate of its first point, so the recorded edge is exactly
  // level or upright even if its second point is slightly off.
  auto along = [&](const StemEntry& e) { return horizontal ? p.y[e.first_point] : p.x[e.first_point]; };
  double* first_c[4] = {a.x1, a.x2, a.x3, a.x4};
  double* second_c[4] = {a.y1, a.y2, a.y3, a.y4};
  const double across_v[4] = {across(e1.first_point), across(e1.second_point), across(e2.first_point),
                              across(e2.second_point)};
  const double along_v[4] = {along(e1), along(e1), along(e2), along(e2)};
  for (int i = 0; i < 4; ++i) {
    (horizontal ? first_c : second_c)[i][k] = across_v[i];
    (horizontal ? second_c : first_c)[i][k] = along_v[i];
  }
}

}  // namespace

void stem_store_pairs(const StemOutline& o, StemPairSet& set, const StemList& horizontal, const StemList& vertical) {
  const StemPointSet& p = o.points;
  const int32_t cap = p.count;  // the set's arrays hold one record a point
  for (int32_t k = 0; k < horizontal.count; ++k) {
    const StemEntry& e = horizontal.entries[k];
    if (e.flags & (ef::kLinked | ef::kMatched)) continue;
    if (e.partner_count == 0) {
      if (set.horizontal_count < cap) put_record(set.horizontal, set.horizontal_count++, p, e, e, true);
      continue;
    }
    // Each partner gives its own record with the same first edge; once the set is full, further
    // records are dropped without a status.
    for (int16_t q = 0; q < e.partner_count; ++q)
      if (set.horizontal_count < cap)
        put_record(set.horizontal, set.horizontal_count++, p, e, horizontal.entries[e.partners[q]], true);
  }
  for (int32_t k = 0; k < vertical.count; ++k) {
    const StemEntry& e = vertical.entries[k];
    if (e.flags & ef::kLinked) continue;
    // A matched vertical entry is still written, with its own edge on both sides and its partners
    // left out, whereas the horizontal loop drops matched entries.
    if (e.partner_count == 0 || (e.flags & ef::kMatched)) {
      if (set.vertical_count < cap) put_record(set.vertical, set.vertical_count++, p, e, e, false);
      continue;
    }
    for (int16_t q = 0; q < e.partner_count; ++q)
      if (set.vertical_count < cap)
        put_record(set.vertical, set.vertical_count++, p, e, vertical.entries[e.partners[q]], false);
  }
}

void stem_mark_matched_points(StemPointSet& p, const StemList& straight, const StemList& curve, double limit,
                              int16_t dir) {
  for (int32_t k = 0; k < straight.count; ++k) {
    const StemEntry& s = straight.entries[k];
    if (!(s.flags & ef::kMatched) || s.match < 0 || s.match >= curve.count) continue;
    const StemEntry& c = curve.entries[s.match];
    const int32_t P = s.first_point, Q = c.first_point;
    const uint32_t mark = dir != 0 ? pf::kMatchedX : pf::kMatchedY;
    p.flags[P] |= mark;
    p.flags[Q] |= mark;
    // Equal positions count the curve edge as the lower one.
    const bool curve_lower = c.position <= s.position;
    const int32_t lower = curve_lower ? Q : P, upper = curve_lower ? P : Q;
    const double lower_pos = curve_lower ? c.position : s.position;
    // With positions 100 and 140, a limit of 90 links the lower point to the upper one, and a
    // limit of 120 links the upper to the lower.
    const int32_t from = limit <= lower_pos ? lower : upper, to = from == lower ? upper : lower;
    p.flags[from] |= pf::kLinked;
    p.linked[from] = to;
  }
}

}  // namespace orl::stems
