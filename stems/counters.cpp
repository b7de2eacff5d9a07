/*
 * Rewrites stem lists and point flags for groups of contours in three separate passes. Two of them
 * pick key points from the contours' extreme coordinates, reset the line and curve lists around
 * those points, and then build heads and members in the line lists. Both do the building once
 * run_last has reached c1; before that they stop after taking the head flag from entries at the
 * key points. The third pass reads one list, pairs its entries into stems and links stems that
 * face each other across a gap. Entries refer to one another by list index, so the order of
 * appending matters.
 */
#include "stems/counters.h"

#include <algorithm>
#include <vector>

#include "stems/line_stems.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_lists.h"
#include "stems/zone_series.h"

namespace orl::stems {
namespace {

using namespace gf;
constexpr uint32_t kBit16 = 1u << 16, kBit18 = 1u << 18, kBit19 = 1u << 19, kBit20 = 1u << 20;
constexpr uint32_t kBit21 = 1u << 21, kBit25 = 1u << 25;
constexpr uint32_t kBit28 = 1u << 28, kBit29 = 1u << 29, kBit30 = 1u << 30, kBit31 = 1u << 31;

void clear(StemEntry& e, int bits) { e.flags = static_cast<int16_t>(e.flags & ~bits); }

// The key points of a counter pass and the coordinate they are fitted to.
struct Keys {
  std::vector<int32_t> points;
  // Borrowed pointer, indexed by the values in points, so the saved point set must outlive this
  // object and cover those points.
  const double* saved;  // saved x for vertical lists, saved y for horizontal ones
  bool has(int32_t k) const { return std::find(points.begin(), points.end(), k) != points.end(); }
  // An entry touches by point number or by level: a fitted coordinate exactly equal to a key
  // point's saved one is enough. There is no tolerance, so entries must carry the saved coordinate
  // itself, as the ones appended in the passes below do.
  bool touches(const StemEntry& e) const {
    if (has(e.first_point) || has(e.second_point)) return true;
    for (int32_t k : points)
      if (e.fitted == saved[k]) return true;
    return false;
  }
};

// Resets a list around the key points (the rule shared by both counter passes).
void reset_list(StemList& l, const Keys& keys, StemPointSet& points, bool line_list, bool outer_pass) {
  // Index of the partner of the entry kept last. That partner has its partner count zeroed below,
  // so at its own turn it would fail the one-partner test and be reset; this index exempts it.
  int32_t carried = -1;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (line_list && (e.flags & kZoneEntry)) continue;
    bool reset = keys.touches(e);
    if (!reset) {
      // An untouched entry survives with exactly one partner, which must have a valid index and be
      // untouched too. Any other count, 0 included, leads to a reset.
      if (e.partner_count != 1) {
        reset = true;
      } else {
        const int32_t v = e.partners[0];
        if (v < 0 || v >= l.count || keys.touches(l.entries[v])) {
          reset = true;
        } else {
          carried = v;
          StemEntry& V = l.entries[v];
          V.partner_count = 0;
          if (V.flags & kPlainHead) {
            carried = -1;
            reset = true;
          } else if (!line_list && V.first_point >= 0 && V.first_point < points.count) {
            points.flags[V.first_point] |= kBit16;
          }
        }
      }
    }
    if (e.flags & kPlainHead) {
      carried = -1;
      reset = true;
    }
    if (reset && k != carried) {
      // After a reset the entry stands alone as a head, without partners or members and with
      // parent 0. Its coordinates, end points and extent stay.
      clear(e, kMember | kPlainHead | kHasMembers);
      e.flags |= kHead;
      e.partner_count = 0;
      e.master = 0;
      if (outer_pass) {
        clear(e, kSecondRef);
        if (e.first_point >= 0 && e.first_point < points.count) points.flags[e.first_point] &= ~(kBit16 | kBit20);
      }
      // In a line list, an entry level with a key point but not ending on it gives the head flag
      // up again, which leaves entries on the key point itself as the heads there.
      if (line_list)
        for (int32_t q : keys.points)
          if (q != e.first_point && q != e.second_point && e.fitted == keys.saved[q]) {
            clear(e, kHead);
            break;
          }
    }
    if (k == carried) carried = -1;
  }
}

// Takes the head flag alone; partners and other flags stay as reset_list left them.
void drop_heads_at_keys(StemList& l, const Keys& keys) {
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (!(e.flags & kZoneEntry) && keys.touches(e)) clear(e, kHead);
  }
}

// Appends an entry for point q; the list grows by 30 (or is made with 4).
int16_t append_entry(StemList& l, int32_t q, double position, double fitted, double extent, int16_t flags,
                     int32_t& index) {
  if (!l.entries) {
    if (stem_list_alloc(l, 4) != kStemOk) return kStemNoMemory;
    l.count = 0;
  }
  // Both ends are the same point and the extent has no length, so entry_at_point finds the new
  // entry through either end.
  StemEntry e;
  e.position = position;
  e.fitted = fitted;
  e.first_point = e.second_point = q;
  e.extent = {extent, extent};
  e.flags = flags;
  e.master = 0;
  if (stem_list_append(l, e) != kStemOk) return kStemNoMemory;
  index = l.count - 1;
  return kStemOk;
}

// Returns the first match in list order, or -1. Zone entries are passed over.
int32_t entry_at_point(const StemList& l, int32_t q, bool heads_or_members) {
  for (int32_t k = 0; k < l.count; ++k) {
    const StemEntry& e = l.entries[k];
    if (e.flags & kZoneEntry) continue;
    if (heads_or_members && !(e.flags & (kHead | kMember))) continue;
    if (e.first_point == q || e.second_point == q) return k;
  }
  return -1;
}

// The two edge flags of a direction exclude each other. When a point carries both bits the later
// test wins: the second edge for vertical lists, the first edge for horizontal ones.
void set_edge_kinds(StemList& l, const StemPointSet& points, bool vertical) {
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (e.first_point < 0 || e.first_point >= points.count) continue;
    const uint32_t f = points.flags[e.first_point];
    if (vertical) {
      if (f & kBit28) clear(e, kSecondV), e.flags |= kFirstV;
      if (f & kBit29) clear(e, kFirstV), e.flags |= kSecondV;
    } else {
      if (f & kBit30) clear(e, kFirstH), e.flags |= kSecondH;
      if (f & kBit31) clear(e, kSecondH), e.flags |= kFirstH;
    }
  }
}

// One series of the extreme-point pass: head at the central point, every
// other point a member hanging on its neighbour towards the centre.
int16_t build_series(StemList& l, const std::vector<int32_t>& pts, int32_t centre, const StemOutline& o,
                     const StemPointSet& saved, bool vertical) {
  const StemPointSet& p = o.points;
  auto pos = [&](int32_t q) { return vertical ? p.x[q] : p.y[q]; };
  auto fit = [&](int32_t q) { return vertical ? saved.x[q] : saved.y[q]; };
  auto ext = [&](int32_t q) { return vertical ? p.y[q] : p.x[q]; };
  // Expects pts in ascending order and centre as a valid index into it; the neighbour rule below
  // depends on both.
  const int32_t cq = pts[centre];
  int32_t head = entry_at_point(l, cq, true);
  if (head >= 0) {
    clear(l.entries[head], kMember | kSecondRef | kPlainHead);
    l.entries[head].flags |= kHead | kHasMembers;
  } else if (append_entry(l, cq, pos(cq), fit(cq), ext(cq), kHead | kHasMembers, head) != kStemOk) {
    return kStemNoMemory;
  }
  l.entries[head].partner_count = 0;
  const int32_t n = static_cast<int32_t>(pts.size());
  for (int32_t k = 0; k < n; ++k) {
    if (k == centre) continue;
    // With five points and centre 1, points 0 and 2 hang on 1, point 3 on 2 and point 4 on 3.
    // Nothing hangs on the end points 0 and 4, so they do not get the has-members flag.
    const int32_t q = pts[k], nb = pts[k < centre ? k + 1 : k - 1];
    const bool inner = k != 0 && k != n - 1;
    int32_t m = entry_at_point(l, q, true);
    if (m >= 0) {
      StemEntry& e = l.entries[m];
      clear(e, kHead | kHasMembers | kSecondRef | kPlainHead);
      e.flags |= kMember | (inner ? kHasMembers : 0);
    } else if (append_entry(l, q, pos(q), fit(q), ext(q), static_cast<int16_t>(kMember | (inner ? kHasMembers : 0)),
                            m) != kStemOk) {
      return kStemNoMemory;
    }
    // Below the centre the neighbour is handled in the next step and may have no entry yet, so its
    // index is predicted. If this member was appended at index 9 of a list of 10, the neighbour
    // will land at (10 - 1) + 1 = 10. Another append between the two steps would break this.
    const int32_t parent = entry_at_point(l, nb, false);
    l.entries[m].master = parent >= 0 ? parent : (l.count - 1) + (k < centre ? 1 : -1);
    if (stem_add_partner(m, head, l) != kStemOk) return kStemNoMemory;
  }
  // Heads outside the series that have no partners join it directly under its head; heads that
  // still have partners are left alone.
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (k == head || !(e.flags & kHead) || e.partner_count != 0 || (e.flags & kZoneEntry)) continue;
    clear(e, kHead);
    e.flags |= kMember;
    e.master = head;
    if (stem_add_partner(k, head, l) != kStemOk) return kStemNoMemory;
  }
  set_edge_kinds(l, p, vertical);
  return kStemOk;
}

}  // namespace

int16_t stem_extreme_counters(StemOutline& o, StemPointSet& saved, StemList& v, StemList& h, StemList& vc,
                              StemList& hc, int32_t c0, int32_t c1, int32_t run_last, const StemParams& p) {
  if (c1 - c0 + 1 < 2) return kStemOk;
  StemPointSet& pts = o.points;
  std::vector<int32_t> xs, ys;
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    int32_t xl = -1, xh = -1, yl = -1, yh = -1;
    double xmin = 999999.0, xmax = -999999.0, ymin = 999999.0, ymax = -999999.0;
    // A contour's last point repeats its first, so starting one later sees each position once.
    // Strict comparisons keep the first of several equal extremes.
    for (int32_t k = first + 1; k <= last; ++k) {
      if (pts.x[k] < xmin) xmin = pts.x[k], xl = k;
      if (pts.x[k] > xmax) xmax = pts.x[k], xh = k;
      if (pts.y[k] < ymin) ymin = pts.y[k], yl = k;
      if (pts.y[k] > ymax) ymax = pts.y[k], yh = k;
    }
    for (int32_t k : {xl, xh})
      if (k >= 0) xs.push_back(k);
    for (int32_t k : {yl, yh})
      if (k >= 0) ys.push_back(k);
  }
  // Keeps the first point for each coordinate, then sorts: 10, 90, 10, 40 becomes 10, 40, 90. The
  // neighbour rule of build_series needs this order.
  auto distinct_sorted = [&](std::vector<int32_t>& v, const double* c) {
    std::vector<int32_t> kept;
    for (int32_t k : v)
      if (std::none_of(kept.begin(), kept.end(), [&](int32_t q) { return c[q] == c[k]; })) kept.push_back(k);
    std::stable_sort(kept.begin(), kept.end(), [&](int32_t a, int32_t b) { return c[a] < c[b]; });
    v.swap(kept);
  };
  distinct_sorted(xs, pts.x);
  distinct_sorted(ys, pts.y);
  const int32_t nx = static_cast<int32_t>(xs.size()), ny = static_cast<int32_t>(ys.size());
  // Two contours side by side with x extremes 10, 40, 60, 90 and common y extremes 0 and 100 give
  // nx 4 and ny 2 and go on; 3 by 3 does not. Requiring 2 in both directions also keeps the centre
  // index n / 2 - 1 from going negative.
  if (!((nx > 3 || ny > 3) && nx > 1 && ny > 1)) return kStemOk;
  for (int32_t k = 0; k < pts.count; ++k) pts.flags[k] &= ~(kBit16 | kBit18 | kBit19);
  const Keys kx{xs, saved.x}, ky{ys, saved.y};
  reset_list(v, kx, pts, true, false);
  reset_list(vc, kx, pts, false, false);
  reset_list(h, ky, pts, true, false);
  reset_list(hc, ky, pts, false, false);
  if (run_last < c1) {
    drop_heads_at_keys(v, kx);
    drop_heads_at_keys(h, ky);
    return kStemOk;
  }
  // The lower middle is the default centre, index 1 for 4 or 5 points, but a point at exactly y 0
  // takes precedence.
  int32_t cy = ny / 2 - 1;
  for (int32_t k = 0; k < ny; ++k)
    if (pts.y[ys[k]] == 0) {
      cy = k;
      break;
    }
  if (build_series(v, xs, nx / 2 - 1, o, saved, true) != kStemOk) return kStemNoMemory;
  if (build_series(h, ys, cy, o, saved, false) != kStemOk) return kStemNoMemory;
  stem_bind_series_zones(h, p, o);
  return kStemOk;
}

int16_t stem_outer_counters(StemOutline& o, StemPointSet& saved, StemList& h, StemList& hc, const StemParams& p,
                            int32_t c0, int32_t c1, int32_t run_last) {
  const StemZoneTable& z = p.y_zones;
  if (z.count < 4) return kStemOk;
  const double z0 = z.zones[0].value, z1 = z.zones[1].value, z2 = z.zones[2].value, z3 = z.zones[3].value;
  StemPointSet& pts = o.points;
  struct Pair {
    int32_t head, member, kind;
  };
  std::vector<Pair> pairs;
  for (int32_t c = c0; c <= c1; ++c) {
    if (!(o.contours.contour_flags[c] & cf::kFilled)) continue;
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    int32_t lo = -1, hi = -1;
    for (int32_t k = first + 1; k <= last; ++k) {
      if (lo < 0 || pts.y[k] < pts.y[lo]) lo = k;
      if (hi < 0 || pts.y[k] > pts.y[hi]) hi = k;
    }
    if (lo < 0) continue;
    const double ymin = pts.y[lo], ymax = pts.y[hi];
    Pair pr{-1, -1, -1};
    // The first test that holds decides. With z0 = 0, z1 = 700, z2 = 500 and z3 = -200, a contour
    // from 750 to 850 is kind 1, from 550 to 650 kind 2, from -300 to -250 kind 3, from -150 to
    // -50 kind 0, and from 100 to 400 none. The head is the extreme nearer the zone.
    if (z1 < ymin && z1 < ymax)
      pr = {lo, hi, 1};
    else if (ymin > z2 && ymax > z2)
      pr = {lo, hi, 2};
    else if (ymin < z3 && ymax < z3)
      pr = {hi, lo, 3};
    else if (ymin < z0 && ymax < z0)
      pr = {hi, lo, 0};
    if (pr.kind < 0) continue;
    pairs.push_back(pr);
    // Clears the bits on all points at the two extreme levels, the contour's first point included,
    // not just on lo and hi.
    for (int32_t k = first; k <= last; ++k)
      if (pts.y[k] == ymin || pts.y[k] == ymax) pts.flags[k] &= ~(kBit16 | kBit19 | kBit20);
  }
  if (pairs.empty()) return kStemOk;
  Keys keys{{}, saved.y};
  for (const Pair& pr : pairs) keys.points.push_back(pr.head);
  for (const Pair& pr : pairs) keys.points.push_back(pr.member);
  reset_list(h, keys, pts, true, true);
  reset_list(hc, keys, pts, false, true);
  if (run_last < c1) {
    drop_heads_at_keys(h, keys);
    return kStemOk;
  }
  auto touching = [&](int32_t q) {
    const Keys one{{q}, saved.y};
    for (int32_t k = 0; k < h.count; ++k) {
      const StemEntry& e = h.entries[k];
      if (!(e.flags & kZoneEntry) && (e.flags & (kHead | kMember)) && one.touches(e)) return k;
    }
    return -1;
  };
  for (const Pair& pr : pairs) {
    int32_t head = touching(pr.head);
    const int16_t head_flags = kHead | kHasMembers | kSecondRef;
    if (head < 0 && append_entry(h, pr.head, pts.y[pr.head], saved.y[pr.head], pts.x[pr.head], head_flags, head) !=
                        kStemOk)
      return kStemNoMemory;
    // Taken after the append, because growing the list may move its entries; the member code below
    // goes back to h.entries[m] for the same reason.
    StemEntry& H = h.entries[head];
    clear(H, kMember | kZoneEntry | kPlainHead);
    H.flags |= head_flags;
    // The kind is counted down from 65535, so kind 0 is stored as 65535 and kind 3 as 65532.
    H.match = 65535 - pr.kind;
    H.partner_count = 0;
    int32_t m = touching(pr.member);
    // A missing member is appended and a non-member converted; an entry that is already a member
    // keeps its parent and partners.
    if (m < 0) {
      if (append_entry(h, pr.member, pts.y[pr.member], saved.y[pr.member], pts.x[pr.member], kMember, m) != kStemOk)
        return kStemNoMemory;
      h.entries[m].master = head;
      if (stem_add_partner(m, head, h) != kStemOk) return kStemNoMemory;
    } else if (!(h.entries[m].flags & kMember)) {
      StemEntry& M = h.entries[m];
      clear(M, kHead | kZoneEntry | kPlainHead | kHasMembers | kSecondRef);
      M.flags |= kMember;
      M.master = head;
      if (stem_add_partner(m, head, h) != kStemOk) return kStemNoMemory;
    }
  }
  set_edge_kinds(h, pts, false);
  return kStemOk;
}

void stem_link_stem_ends(StemList& l, const StemParams& p, StemOutline& o, int32_t first, int32_t last, int16_t dir) {
  if ((stem_option_word & 0x40) || (stem_option_word & 0x01) || l.count < 4) return;
  const int32_t n = l.count;
  std::vector<int32_t> partner;
  std::vector<char> matched;
  struct Pair {
    double lo, hi;
    int32_t at_lo, at_hi;
  };
  std::vector<Pair> pairs;
  // All memory is taken before anything is changed, so a failure leaves list and points as they
  // were. There is at most one pair for each ordered s and t with s != t, fewer than n * n, so
  // push_back has no need to reallocate.
  try {
    partner.resize(n);
    matched.assign(n, 0);
    pairs.reserve(static_cast<std::size_t>(n) * n);
  } catch (...) {
    return;
  }
  auto E = [&](int32_t k) -> StemEntry& { return l.entries[k]; };
  for (int32_t k = 0; k < n; ++k) partner[k] = E(k).master;
  // Non-members take over the parent of a member at exactly their position, so entries stacked on
  // one edge act alike. Those that no member matches drop to -1, and matched keeps a later member
  // elsewhere from wiping a parent already found.
  for (int32_t m = 0; m < n; ++m) {
    if (!(E(m).flags & kMember) || (E(m).flags & (kZoneEntry | kNoSeries))) continue;
    for (int32_t e = 0; e < n; ++e) {
      if (e == m || (E(e).flags & (kMember | kZoneEntry | kNoSeries))) continue;
      if (E(e).position == E(m).position) {
        partner[e] = E(m).master;
        matched[e] = 1;
      } else if (!matched[e]) {
        partner[e] = -1;
      }
    }
  }
  // Pairs a non-member s with a non-head t that has no partners, when the parent of t lies at the
  // position of s. It is enough for s to be level with that parent.
  for (int32_t s = 0; s < n; ++s) {
    if (E(s).flags & (kMember | kZoneEntry | kNoSeries)) continue;
    for (int32_t t = 0; t < n; ++t) {
      if (t == s || (E(t).flags & (kHead | kZoneEntry | kNoSeries)) || E(t).partner_count != 0) continue;
      const int32_t q = partner[t];
      if (q < 0 || q >= o.points.count || q >= n) continue;
      if (E(s).position != E(q).position || E(t).position == E(s).position) continue;
      if (static_cast<int64_t>(pairs.size()) >= static_cast<int64_t>(n) * n) return;
      const bool s_low = E(s).position < E(t).position;
      pairs.push_back({std::min(E(s).position, E(t).position), std::max(E(s).position, E(t).position),
                       s_low ? s : t, s_low ? t : s});
    }
  }
  if (pairs.size() < 2) return;
  const StemPointSet& pts = o.points;
  // A start point or one with bit 20 gives way to the stem's second point; if that has bit 20 as
  // well, the stem is not linked.
  auto end_point = [&](const StemEntry& e, bool& skip) {
    skip = false;
    int32_t q = e.first_point;
    if ((pts.flags[q] & pf::kStart) || (pts.flags[q] & kBit20)) {
      q = e.second_point;
      if (pts.flags[q] & kBit20) skip = true;
    }
    return q;
  };
  for (size_t a = 0; a < pairs.size(); ++a) {
    for (size_t b = a + 1; b < pairs.size(); ++b) {
      // Pair b must lie wholly at higher coordinates than pair a, which makes the high edge of a
      // and the low edge of b the two that face the gap.
      if (!(pairs[b].lo > pairs[a].hi)) continue;
      const StemEntry &u = E(pairs[a].at_hi), &w = E(pairs[b].at_lo);
      auto valid = [&](const StemEntry& e) {
        return e.first_point >= 0 && e.first_point < pts.count && e.second_point >= 0 && e.second_point < pts.count;
      };
      if (!valid(u) || !valid(w)) continue;
      const int32_t cu = find_contour_of_point(o.contours, u.first_point);
      const int32_t cw = find_contour_of_point(o.contours, w.first_point);
      if (cu < 0 || cw < 0) continue;
      const bool outer_u = o.contours.contour_flags[cu] & cf::kFilled, outer_w = o.contours.contour_flags[cw] & cf::kFilled;
      // Space between two different filled contours is not linked. A gap within one contour, or
      // one bordered by an unfilled contour, goes on.
      if (cu != cw && outer_u && outer_w) continue;
      StemExtent eu = u.extent, ew = w.extent;
      if (extent_overlap_class(eu, ew, p) != 0) continue;
      double lo, hi;
      if (extent_intersect(eu, ew, lo, hi) != kStemOk) continue;
      const double pu = u.position, pw = w.position;
      // Tests both diagonals of the gap over the shared extent. In a horizontal list with pu 100,
      // pw 300, lo 20 and hi 80 they run from (20, 100) to (80, 300) and from (80, 100) to (20,
      // 300). Any status but kStemOk counts as a crossing and prevents the link.
      bool crosses;
      if (dir == 0)
        crosses = measuring_lines_cross_outline(lo, pu, hi, pw, first, last, pts, dir) != kStemOk ||
                  measuring_lines_cross_outline(hi, pu, lo, pw, first, last, pts, dir) != kStemOk;
      else
        crosses = measuring_lines_cross_outline(pu, lo, pw, hi, first, last, pts, dir) != kStemOk ||
                  measuring_lines_cross_outline(pu, hi, pw, lo, first, last, pts, dir) != kStemOk;
      if (crosses) continue;
      bool skip_u, skip_w;
      const int32_t qu = end_point(u, skip_u), qw = end_point(w, skip_w);
      if (skip_u || skip_w) continue;
      if ((pts.flags[qu] & pf::kCurve) || (pts.flags[qw] & pf::kCurve)) continue;
      o.points.flags[qu] |= kBit25 | (dir == 1 ? kBit21 : 0);
      o.points.second[qu] = qw;
      // Marking goes by exact position, so other entries stacked at these four levels are marked
      // too.
      const double at[4] = {pairs[a].lo, pairs[a].hi, pairs[b].lo, pairs[b].hi};
      for (int32_t k = 0; k < n; ++k)
        if (std::find(std::begin(at), std::end(at), E(k).position) != std::end(at)) E(k).flags |= kSeriesCandidate;
      for (int32_t k : {pairs[a].at_lo, pairs[a].at_hi, pairs[b].at_lo, pairs[b].at_hi}) E(k).flags |= kSeriesCandidate;
      // Pair a gets at most one link, to the first pair in list order that passes, which need not
      // be the nearest.
      break;
    }
  }
}

}  // namespace orl::stems
