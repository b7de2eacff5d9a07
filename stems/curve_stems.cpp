/*
 * Pairs the extreme points of curves into stems and then offers the leftovers to straight edges.
 * stem_pair_curve_edges collects x and y extrema into two lists, sorts them, and links the pairs
 * that pass curve_pair_test. It marks unpaired entries as masters without partners, and
 * stem_join_curve_edges looks for exactly that mark, so it has to run later on the same lists.
 * Results are kept twice, in the list entries and in the flags and links of the points. The global
 * stem_option_word and the width settings steer the tests.
 */
#include "stems/curve_stems.h"

#include <cmath>

#include "stems/grid_steps.h"
#include "stems/line_stems.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::stems {

namespace {

void append(StemList& l, int32_t point, double position, double from, int16_t flags) {
  StemEntry e;
  e.position = position;
  e.first_point = point;
  // A curve extreme touches its position at a single point, so both ends of the extent are equal.
  e.extent = {from, from};
  e.flags = flags;
  stem_list_append(l, e);
}

void tie_point(StemPointSet& p, int32_t k, int16_t z) {
  // linked holds either a point index or a zone reference, and these flags tell which. kLinked
  // must go, or readers such as stem_collect_link_targets would take the zone reference for a
  // point.
  p.flags[k] = (p.flags[k] | pf::kZoneTied) & ~pf::kLinked;
  p.linked[k] = zone_reference(z);
}

// The previous and next point of k in its contour, taken cyclically with the
// closing point standing for the first.
void neighbours(const StemContourSet& c, int32_t k, int32_t& prev, int32_t& next) {
  int32_t ci = find_contour_of_point(c, k), first = 0, last = 0;
  if (ci >= 0) contour_point_range(c.contour_last, ci, first, last);
  // In a contour with points 10 to 14, k = 14 is treated as 10, which gives prev = 13 and next =
  // 11.
  if (k == last) k = first;
  prev = k == first ? last - 1 : k - 1;
  next = k + 1;
}

}  // namespace

void curve_collect_edges(const StemOutline& o, StemList& xl, StemList& yl, int32_t c0, int32_t c1) {
  const StemPointSet& p = o.points;
  xl.count = 0;
  yl.count = 0;
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    // The closing point is left out, since it repeats the first one and would add the same extreme
    // twice. A point that is extreme in both directions goes into both lists.
    for (int32_t k = first; k < last; ++k) {
      const uint32_t f = p.flags[k];
      if (f & pf::kXExtremum)
        append(xl, k, p.x[k], p.y[k],
               (f & pf::kInkPlusX) ? ef::kInkPlusX : ((f & pf::kInkMinusX) ? ef::kInkMinusX : 0));
      if (f & pf::kYExtremum)
        append(yl, k, p.y[k], p.x[k],
               (f & pf::kInkBelow) ? ef::kInkBelow : ((f & pf::kInkAbove) ? ef::kInkAbove : 0));
    }
  }
}

// Decides whether entries a and b can form a curve stem of width w. w is written before the later
// tests, so it counts only with kStemOk. The two entries play different parts in the minimum and
// maximum tests, so swapping a and b can change the answer.
int16_t curve_pair_test(const StemPointSet& p, const StemContourSet& contours, const StemList& l, int32_t a,
                        int32_t b, const StemReferencePair& pair, double& w, int16_t dir, int32_t first,
                        int32_t last) {
  const StemEntry& A = l.entries[a];
  const StemEntry& B = l.entries[b];
  const int32_t e = A.first_point, d = B.first_point;
  const double* t = dir != 0 ? p.y : p.x;  // the neighbour test runs across the list's direction
  int32_t ep, en, dp, dn;
  neighbours(contours, e, ep, en);
  neighbours(contours, d, dp, dn);
  // The two curves must overlap across the stem. If the neighbours of e lie at 100 and 200,
  // neighbours of d at 210 and 300 are both beyond the range and the pair is refused; 150 and 300
  // would pass.
  const double m = std::fmin(t[ep], t[en]), l_ = std::fmax(t[ep], t[en]);
  if ((t[dp] < m && t[dn] < m) || (t[dp] > l_ && t[dn] > l_)) return kStemNoResult;
  const int16_t opt = stem_option_word;
  const uint32_t fe = p.flags[e], fd = p.flags[d];
  const bool ce = fe & pf::kConvex, cd = fd & pf::kConvex;
  bool mixed = false;
  // Two convex points are refused outright. Two points without the convex flag need option 0x20 or
  // 0x40, and 0x40 also selects the wider width rule used for mixed pairs below.
  if (ce && cd) return kStemNoResult;
  if (!ce && !cd) {
    if (!(opt & (0x20 | 0x40))) return kStemNoResult;
    mixed = (opt & 0x40) != 0;
  }
  const uint32_t min_bit = dir != 0 ? pf::kXMin : pf::kYMin, max_bit = dir != 0 ? pf::kXMax : pf::kYMax;
  const bool e_min = fe & min_bit, e_max = fe & max_bit, d_min = fd & min_bit, d_max = fd & max_bit;
  if (((e_min && d_max) || (e_max && d_min)) && !(opt & 0x20)) return kStemNoResult;
  const bool makes_mixed = (e_min && cd) || ((opt & 0x20) && e_min && d_max && (fd & pf::kConcave)) ||
                           (ce && d_max) || ((opt & 0x20) && d_max && e_min && (fe & pf::kConcave));
  if (makes_mixed) {
    if (!(opt & 0x40)) return kStemNoResult;
    mixed = true;
  }
  if (A.position == B.position) return kStemNoResult;
  w = std::fabs(A.position - B.position);
  if (opt & 0x1) {
    double lo = 100, hi = 4000;
    const double step = dir != 0 ? stem_x_width_setting : stem_y_width_setting;
    // Option 0x2 rescales the limits by the width setting: a setting of 2 turns 100 to 4000 into
    // 50 to 2000.
    if ((opt & 0x2) && step > 0) {
      lo /= step;
      hi /= step;
    }
    if (w < lo || w > hi) return kStemNoResult;
  }
  // The points may be offset sideways by at most three times the width: w = 50 allows 150.
  if (3 * w < std::fabs(A.extent.from - B.extent.from)) return kStemNoResult;
  // With centre 80 and half_range 20, an ordinary pair needs a width of 60 to 100, while a mixed
  // one may be as wide as 180 and has no lower bound here.
  if (mixed ? w > 3 * (pair.centre - pair.half_range) : std::fabs(w - pair.centre) > pair.half_range)
    return kStemNoResult;
  if (measuring_lines_cross_outline(p.x[e], p.y[e], p.x[d], p.y[d], first, last, p,
                                    static_cast<int16_t>(dir + 10)))
    return kStemNoResult;
  if (opt & 0x1) {
    const double x0 = std::fmin(p.x[e], p.x[d]), x1 = std::fmax(p.x[e], p.x[d]);
    const double y0 = std::fmin(p.y[e], p.y[d]), y1 = std::fmax(p.y[e], p.y[d]);
    int inside = 0;
    for (int32_t k = first; k <= last; ++k)
      if (!(p.flags[k] & pf::kStart) && p.x[k] > x0 && p.x[k] < x1 && p.y[k] > y0 && p.y[k] < y1) ++inside;
    // One point strictly inside the rectangle between the two extremes is tolerated; a second one
    // refuses the pair.
    if (inside > 1) return kStemNoResult;
  }
  return kStemOk;
}

// Chooses a master and ties the other entry to it. Without option 0x40 the convex side is master;
// with it, the side that is an x or y minimum, otherwise b. Two points without the convex flag
// need option 0x20 when 0x40 is off, and nothing changes if they share an extremum flag.
void curve_link_pair(StemPointSet& p, StemList& l, int32_t a, int32_t b) {
  const int32_t c = l.entries[a].first_point, d = l.entries[b].first_point;
  const int16_t opt = stem_option_word;
  const bool cc = p.flags[c] & pf::kConvex, cd = p.flags[d] & pf::kConvex;
  int32_t candidate = -1;
  if (!cc && !cd && !(opt & 0x40)) {
    if (!(opt & 0x20)) return;
    if (p.flags[c] & p.flags[d] & pf::kExtremum) return;
    if (!(p.flags[d] & pf::kConcave)) {
      candidate = a;
      p.flags[c] |= pf::kWeakPair;
    } else {
      candidate = b;
      p.flags[d] |= pf::kWeakPair;
    }
    l.entries[a].flags |= ef::kWeakPair;
    l.entries[b].flags |= ef::kWeakPair;
  }
  int32_t master;
  if (!(opt & 0x40))
    master = cc ? a : (cd ? b : candidate);
  else
    master = (p.flags[c] & (pf::kXMin | pf::kYMin)) ? a : b;
  const int32_t other = master == a ? b : a;
  StemEntry& M = l.entries[master];
  StemEntry& O = l.entries[other];
  M.flags |= ef::kMaster | ef::kHasPartners | ef::kPaired;
  if (M.partner_capacity < 1 && stem_add_partner(other, master, l) == kStemOk) {
    // the partner array was made for it
  } else if (M.partner_capacity >= 1) {
    // Slot 0 is overwritten, so a master that is linked again keeps just its newest partner.
    M.partners[0] = other;
  }
  M.partner_count = 1;
  O.flags |= ef::kPaired | ef::kLinked;
  O.master = master;
  // The point table repeats the link, because later steps such as stem_collect_segments see the
  // points and not these lists.
  p.flags[O.first_point] |= pf::kLinked;
  p.linked[O.first_point] = M.first_point;
}

// Prefers a top or bottom zone lying between the edge and its partner. With the edge at 700 and
// the partner at 600, a zone at 690 wins over one at 705, although 705 is nearer. The general
// lookup is used when no zone lies between them or the entry has no partner.
void curve_tie_zone(StemPointSet& p, const StemList& l, const StemZoneTable& zones, int32_t a, double tol) {
  const StemEntry& A = l.entries[a];
  const int32_t pt = A.first_point;
  int16_t best = -1;
  if (A.partner_count > 0) {
    const double yp = p.y[pt], yq = p.y[l.entries[A.partners[0]].first_point];
    double best_d = tol;
    for (int32_t z = 0; z < zones.count; ++z) {
      const double v = zones.zones[z].value;
      if (!(zones.flags[z] & (zf::kTop | zf::kBottom)) || std::fabs(v - yp) > tol) continue;
      if (v < std::fmin(yp, yq) || v > std::fmax(yp, yq)) continue;
      // The <= lets the later of two equally near zones win.
      if (std::fabs(v - yp) <= best_d) {
        best_d = std::fabs(v - yp);
        best = static_cast<int16_t>(z);
      }
    }
  }
  if (best < 0) best = zone_lookup(p.y[pt], zones, tol, zf::kTop | zf::kBottom);
  if (best >= 0) tie_point(p, pt, best);
}

// For entry i the narrowest acceptable j is taken. Before that, entries between i and j are tried
// against j: one with a smaller sideways offset is linked to j at once, and i has to look further.
// If i is offset from j by 80 and r by 10, r gets j.
int16_t curve_pair_edges(StemPointSet& p, const StemContourSet& contours, StemList& l, const StemParams& params,
                         int16_t dir, int32_t first, int32_t last) {
  const StemReferencePair& pair = dir != 0 ? params.curved_x : params.curved_y;
  const bool take_paired = (stem_option_word & 0x40) != 0;
  // Option 0x40 lets an already paired entry look for another partner as i; j and r must still be
  // free.
  auto free_entry = [&](int32_t k) { return take_paired || !(l.entries[k].flags & ef::kPaired); };
  for (int32_t i = 0; i < l.count; ++i) {
    if (!free_entry(i)) continue;
    int32_t best_j = -1;
    double best_w = 0;
    for (int32_t j = i + 1; j < l.count; ++j) {
      if (l.entries[j].flags & ef::kPaired) continue;
      double w;
      if (curve_pair_test(p, contours, l, i, j, pair, w, dir, first, last) != kStemOk) continue;
      const double D = std::fabs(l.entries[i].extent.from - l.entries[j].extent.from);
      bool closer = false;
      for (int32_t r = j - 1; r >= i + 1; --r) {
        double wr;
        if (l.entries[r].flags & ef::kPaired) continue;
        if (curve_pair_test(p, contours, l, r, j, pair, wr, dir, first, last) != kStemOk) continue;
        if (std::fabs(l.entries[r].extent.from - l.entries[j].extent.from) < D) {
          curve_link_pair(p, l, r, j);
          closer = true;
          break;
        }
      }
      if (closer) continue;
      if (best_j < 0 || w < best_w) {
        best_j = j;
        best_w = w;
      }
    }
    if (best_j >= 0) curve_link_pair(p, l, i, best_j);
  }
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (e.flags & ef::kPaired) {
      // Zones exist for y alone, so x edges are skipped. Tying a convex point that was linked to a
      // master replaces that link with the zone reference.
      if (dir == 0 && (p.flags[e.first_point] & pf::kConvex)) curve_tie_zone(p, l, params.y_zones, k, 375.0);
      continue;
    }
    // kPaired is set although there is no partner. The missing kHasPartners is what
    // stem_join_curve_edges uses to recognise these entries.
    e.flags |= ef::kMaster | ef::kPaired;
    if (dir == 0) {
      int16_t z = zone_lookup(p.y[e.first_point], params.y_zones, 375.0, zf::kTop | zf::kBottom);
      if (z >= 0) tie_point(p, e.first_point, z);
    }
  }
  return kStemOk;
}

int16_t stem_pair_curve_edges(StemOutline& o, StemList& xl, StemList& yl, const StemParams& p, int32_t c0,
                              int32_t c1, int32_t first, int32_t last) {
  curve_collect_edges(o, xl, yl, c0, c1);
  if (int16_t s = stem_list_sort(xl); s != kStemOk) return s;
  if (int16_t s = stem_list_sort(yl); s != kStemOk) return s;
  int32_t p40, p20, p8, p10;
  // Two extremes each way may be a round dot. When the test succeeds, pairing is skipped, so the
  // entries never get kMaster and stem_join_curve_edges passes over them.
  if (xl.count == 2 && yl.count == 2 && round_dot_test(o.points, first, last, p40, p20, p8, p10) == kStemOk)
    return kStemOk;
  if (yl.count > 0) curve_pair_edges(o.points, o.contours, yl, p, 0, first, last);
  if (xl.count > 0) curve_pair_edges(o.points, o.contours, xl, p, 1, first, last);
  return kStemOk;
}

int16_t mixed_pair_test(const StemEntry& c, const StemEntry& s, const StemParams& params, int16_t dir, double& w,
                        const StemPointSet& p, int32_t first, int32_t last) {
  const int16_t sides = dir != 0 ? (ef::kInkMinusX | ef::kInkPlusX) : (ef::kInkAbove | ef::kInkBelow);
  // Edges with ink on the same side cannot bound one stem. The tests below also need the curve's
  // ink to face the straight edge: with the curve at 0 and the edge at 80, ink below the curve
  // refuses the pair.
  if (c.flags & s.flags & sides) return kStemNoResult;
  const bool straight_greater = s.position > c.position;
  if (dir == 0) {
    if (straight_greater && (c.flags & ef::kInkBelow)) return kStemNoResult;
    if (!straight_greater && (c.flags & ef::kInkAbove)) return kStemNoResult;
  } else {
    if (straight_greater && (c.flags & ef::kInkMinusX)) return kStemNoResult;
    if (!straight_greater && (c.flags & ef::kInkPlusX)) return kStemNoResult;
  }
  const double lo = std::fmin(s.extent.from, s.extent.to), hi = std::fmax(s.extent.from, s.extent.to);
  if (!(c.extent.from > lo && c.extent.from < hi)) return kStemNoResult;
  w = std::fabs(c.position - s.position);
  const double length = hi - lo;
  if (length < w && !(params.flags & sp::kRounding)) return kStemNoResult;
  if (stem_option_word & 0x1) {
    double g = 1.0;
    const double setting = dir != 0 ? stem_x_width_setting : stem_y_width_setting;
    if ((stem_option_word & 0x2) && setting > 0) g = setting;
    // With w = 100 the straight edge must be at least 20 long, or 40 when the width setting is 2.
    if (length < w * g / 5) return kStemNoResult;
  }
  const StemReferencePair& pair = dir != 0 ? params.mixed_x : params.mixed_y;
  if (std::fabs(w - pair.centre) > pair.half_range) return kStemNoResult;
  const int32_t q = c.first_point;
  // Measures from the curve point at right angles to the straight edge, since the edge has no
  // single matching point.
  const bool crosses = dir == 0 ? measuring_lines_cross_outline(p.x[q], p.y[q], p.x[q], s.position, first, last, p, 10)
                                : measuring_lines_cross_outline(p.x[q], p.y[q], s.position, p.y[q], first, last, p, 11);
  return crosses ? kStemNoResult : kStemOk;
}

int16_t mixed_link_edges(const StemEntry& c, StemList& straight, int32_t& index, double limit, double step,
                         StemPointSet& p, int32_t n, const StemParams& params, int16_t dir) {
  // The curve edge now takes its place from the stem, so its earlier zone tie is dropped.
  p.flags[c.first_point] &= ~pf::kZoneTied;
  int32_t at;
  // From here on index is used for the straight edge and at for the curve edge, both within the
  // straight list.
  if (stem_list_insert(straight, c, index, at) != kStemOk) return kStemNoMemory;
  int16_t z = dir == 0 ? zone_find_near(straight.entries[index], params) : -1;
  int16_t status;
  if (z < 0) {
    // snap_stem_pair is given the entry with the smaller position first.
    const bool straight_first = straight.entries[index].position <= straight.entries[at].position;
    status = straight_first ? snap_stem_pair(straight, p, index, at, limit, step, n)
                            : snap_stem_pair(straight, p, at, index, limit, step, n);
  } else {
    // A zone fixes the straight edge, and the partner is placed n steps from it. The count is
    // negative when the curve edge comes earlier in the list.
    copy_grid_position(straight.entries[index], params.y_zones.zones[z]);
    status = stem_link_partner(p, straight, index, at, index < at ? n : -n, step, 0);
  }
  if (status != kStemOk) return status;
  if ((params.flags & sp::kKinds24To26) && (straight.entries[at].flags & ef::kLinked))
    p.flags[straight.entries[at].first_point] |= pf::kNoHint;
  return kStemOk;
}

// Works in two passes. The first lets leftover curve edges choose their narrowest straight edge in
// list order, and a chosen edge is no longer open to later ones. The second builds the stems. They
// are kept apart because inserting entries can shift the places in the straight list.
int16_t stem_join_curve_edges(StemList& straight, StemList& curve, StemOutline& o, const StemParams& params,
                              int16_t dir, int32_t first, int32_t last, int16_t insert, const StemLineList& ref,
                              StemValueList& values) {
  const double step = dir != 0 ? params.x_grid_step : params.y_grid_step;
  const double limit = dir != 0 ? params.x_half_extent : params.y_limit;
  for (int32_t ci = 0; ci < curve.count; ++ci) {
    const StemEntry& c = curve.entries[ci];
    if (!(c.flags & ef::kMaster) || (c.flags & ef::kHasPartners)) continue;
    int32_t best = -1;
    double best_w = 0;
    for (int32_t si = 0; si < straight.count; ++si) {
      const StemEntry& s = straight.entries[si];
      if (s.flags & (ef::kPaired | ef::kMatched)) continue;
      double w;
      if (mixed_pair_test(c, s, params, dir, w, o.points, first, last) != kStemOk) continue;
      if (best < 0 || w < best_w) {
        best = si;
        best_w = w;
      }
    }
    if (best >= 0) {
      straight.entries[best].flags |= ef::kMatched;
      // This indexes the curve list, which gets no insertions here, so it stays valid through the
      // second pass.
      straight.entries[best].match = ci;
    }
  }
  for (int32_t si = 0; si < straight.count; ++si) {
    StemEntry& s = straight.entries[si];
    if (!(s.flags & ef::kMatched) || (s.flags & ef::kPaired)) continue;
    StemEntry& c = curve.entries[s.match];
    // w and n are taken before the insertion, which may move the entries of straight; s must not
    // be used after mixed_link_edges.
    const double w = std::fabs(s.position - c.position);
    int32_t n = round_to_long(w / step);
    if (insert) {
      width_in_grid_steps(&ref, w, step, n, params.flags, dir);
      if (int16_t st = mixed_link_edges(c, straight, si, limit, step, o.points, n, params, dir); st != kStemOk)
        return st;
    } else {
      s.flags |= ef::kPaired;
      c.flags |= ef::kPaired;
    }
    if (params.flags & (sp::kRecordWidths | sp::kKinds12And14)) {
      // For w = 82 and step 10, n is 8 by plain rounding, so this records 80 or 82. With insert
      // set, width_in_grid_steps may have chosen another n.
      const double v = (params.flags & sp::kRecordSerifLengths) ? n * step : w;
      if (value_list_push(values, v, o.char_number) != kStemOk) return kStemNoMemory;
    }
  }
  return kStemOk;
}

}  // namespace orl::stems
