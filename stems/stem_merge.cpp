/*
 * Reduces a list of stem edges to one usable entry per place, moving outline points along when an
 * edge gives way to another, and scales stem widths. Entries are compared with their neighbours,
 * so equal positions must stand next to each other. Removal has two stages: entries are first
 * marked, which keeps indexes valid during a scan, and then deleted with the links adjusted.
 * stem_merge_coinciding treats the master field as a list index, whereas stem_scale_widths treats
 * it as a truncated position, so the two need differently prepared lists.
 */
#include "stems/stem_merge.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "stems/grid_steps.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

namespace {
constexpr int16_t kMarked = ef::kDeleted;
bool has(const StemEntry& e, int16_t f) { return (e.flags & f) != 0; }
double extent_length(const StemEntry& e) { return std::fabs(e.extent.to - e.extent.from); }

// Entry d leaves the list: the entries behind it move down one place and it
// goes behind the count with its partner array, which the list's release
// still finds. Stored indexes are the caller's concern.
void drop_entry(StemList& l, int32_t d) {
  // The copy shares the partner pointer. Dropping B from A B C D leaves A C D in the count and B
  // behind it, so every partner array still has exactly one owner.
  StemEntry gone = l.entries[d];
  for (int32_t k = d; k + 1 < l.count; ++k) l.entries[k] = l.entries[k + 1];
  gone.partner_count = 0;
  gone.flags = 0;
  l.entries[l.count - 1] = gone;
  --l.count;
}
}  // namespace

// Puts the edge's points at v, in x when dir is not 0 and otherwise in y. The entry itself keeps
// its old position.
void stem_move_edge_points(StemOutline& o, const StemEntry& e, double v, int16_t dir) {
  if (e.position == v) return;
  double* c = dir != 0 ? o.points.x : o.points.y;
  // An edge made by one curve extremum (an inserted entry) has one point.
  const bool two = !has(e, ef::kSerifEdge) && e.second_point != e.first_point;
  for (int32_t pt : {e.first_point, two ? e.second_point : e.first_point}) {
    if (pt < 0 || pt >= o.points.count) continue;
    c[pt] = v;
    // The closing point repeats the first: moving either moves both, so the
    // contour stays closed.
    int32_t ci = find_contour_of_point(o.contours, pt);
    if (ci < 0) continue;
    int32_t first, last;
    contour_point_range(o.contours.contour_last, ci, first, last);
    if (pt == last) c[first] = v;
    if (pt == first) c[last] = v;
  }
}

// After a deletion d is not advanced, because the next entry has moved into its place.
void stem_list_delete_marked(StemList& l) {
  for (int32_t d = 0; d < l.count;) {
    if (!has(l.entries[d], kMarked)) {
      ++d;
      continue;
    }
    // Links to the deleted entry are dropped, later indexes fall by one.
    for (int32_t k = 0; k < l.count; ++k) {
      if (k == d) continue;
      StemEntry& e = l.entries[k];
      int16_t kept = 0;
      for (int16_t q = 0; q < e.partner_count; ++q) {
        int32_t v = e.partners[q];
        if (v == d) continue;
        // With entry 5 deleted, the partners 2, 5, 7 become 2, 6.
        e.partners[kept++] = v > d ? v - 1 : v;
      }
      e.partner_count = kept;
      if (kept == 0) e.flags &= ~ef::kHasPartners;
      if (has(e, ef::kLinked) && e.master == d) {
        e.flags &= ~ef::kLinked;
        e.master = -1;
      } else if (e.master > d) {
        --e.master;
      }
    }
    drop_entry(l, d);
  }
}

// Works in five steps, of which bit 1 of stem_option_word skips the second, the fifth and the
// search for R. On a memory failure it returns at once, with marked entries still in the list.
int16_t stem_merge_coinciding(StemOutline& o, StemList& l, const StemParams& p, double step, int32_t dir) {
  const bool core = (stem_option_word & 0x1) != 0;
  const int16_t d16 = static_cast<int16_t>(dir != 0);
  StemEntry* E = l.entries;
  auto live = [&](int32_t k) { return !has(E[k], kMarked); };
  // A linked entry is taken off its master before it is marked. The entry stays readable until the
  // deletion step.
  auto remove = [&](int32_t k) {
    if (has(E[k], ef::kLinked) && E[k].master >= 0 && E[k].master < l.count)
      stem_remove_partner(k, l);
    E[k].flags |= kMarked;
  };
  // 1. Runs of equal position.
  for (int32_t r0 = 0; r0 < l.count;) {
    int32_t r1 = r0;
    while (r1 + 1 < l.count && E[r1 + 1].position == E[r0].position) ++r1;
    int32_t R = -1;
    if (!core) {
      bool all_linked = true, any = false;
      double shortest = 1e300;
      for (int32_t k = r0; k <= r1; ++k) {
        if (has(E[k], ef::kSerifEdge | ef::kMatched)) continue;
        any = true;
        if (!has(E[k], ef::kLinked)) all_linked = false;
        else shortest = std::fmin(shortest, extent_length(E[k]));
      }
      if (any && all_linked) {
        int32_t best = -1;
        for (int32_t k = r0; k <= r1; ++k)
          if (!has(E[k], ef::kSerifEdge | ef::kMatched) && (best < 0 || extent_length(E[k]) > extent_length(E[best])))
            best = k;
        // R is a longest linked edge of a run in which every entry considered is linked, and it
        // survives the removals below. Extents 40 and 25 make the 40 R; two extents of 30 leave R
        // at -1.
        if (best >= 0 && extent_length(E[best]) > shortest) R = best;
      }
    }
    bool master = false, linked = false;
    for (int32_t k = r0; k <= r1; ++k) {
      master |= has(E[k], ef::kMaster);
      linked |= has(E[k], ef::kLinked);
    }
    if (master) {
      for (int32_t k = r0; k <= r1; ++k)
        if (!has(E[k], ef::kMaster | ef::kSerifEdge | ef::kMatched) && k != R) remove(k);
    } else if (linked) {
      bool first_linked = true;
      for (int32_t k = r0; k <= r1; ++k) {
        if (has(E[k], ef::kSerifEdge | ef::kMatched) || k == R) continue;
        if (has(E[k], ef::kLinked)) {
          // Without R the first linked entry of the run stays; with R every other linked entry
          // considered goes.
          if (!(first_linked && R < 0)) remove(k);
          first_linked = false;
        } else if (!has(E[k], ef::kPaired)) {
          E[k].flags |= kMarked;
        }
      }
    } else {
      // No master and no link in the run: its first entry is fitted to the grid and becomes the
      // master for the position. This also covers a run of one entry.
      stem_grid_position(E[r0], step, d16, p);
      E[r0].flags |= ef::kMaster | ef::kPaired;
      for (int32_t k = r0 + 1; k <= r1; ++k) E[k].flags |= kMarked;
    }
    r0 = r1 + 1;
  }
  // 2. Linked entries whose fitted position another edge already holds.
  if (!core) {
    for (int32_t k = 0; k < l.count; ++k) {
      if (!has(E[k], ef::kLinked) || has(E[k], kMarked | ef::kSerifEdge | ef::kMatched)) continue;
      for (int side : {-1, 1}) {
        // The scan to the left may already have removed k.
        if (!live(k)) break;
        for (int32_t n = k + side; n >= 0 && n < l.count && E[n].fitted == E[k].fitted; n += side) {
          if (has(E[n], kMarked | ef::kSerifEdge | ef::kMatched)) continue;
          // A neighbour that is no master, or a master with partners, keeps the place, and the
          // points of k move to it. A master without partners is given up instead, and the scan
          // goes on.
          if (!has(E[n], ef::kMaster) || has(E[n], ef::kHasPartners)) {
            remove(k);
            stem_move_edge_points(o, E[k], E[n].position, d16);
            break;
          }
          E[n].flags |= kMarked;
        }
      }
    }
  }
  // 3. Fitted positions closer than 0.1.
  for (int32_t m = 1; m < l.count; ++m) {
    const int32_t a = m - 1, b = m;
    if (!live(a) || !live(b) || std::fabs(E[a].fitted - E[b].fitted) >= 0.1) continue;
    if (has(E[a], ef::kMaster) && !has(E[b], ef::kPaired)) E[b].flags |= kMarked;
    else if (has(E[b], ef::kMaster) && !has(E[a], ef::kPaired)) E[a].flags |= kMarked;
    // Of two masters, the one with neither partners nor a match gives way. If both must be kept, a
    // is merged into b.
    if (!live(a) || !live(b) || !has(E[a], ef::kMaster) || !has(E[b], ef::kMaster)) continue;
    if (!has(E[a], ef::kHasPartners) && !has(E[a], ef::kMatched)) {
      E[a].flags |= kMarked;
      stem_move_edge_points(o, E[a], E[b].position, d16);
    } else if (has(E[b], ef::kHasPartners) || has(E[b], ef::kMatched)) {
      E[a].flags |= kMarked;
      if (stem_merge_partners(a, b, l) != kStemOk) return kStemNoMemory;
      // The partners taken over must name b before a is deleted, otherwise the deletion would
      // unlink them.
      for (int16_t q = 0; q < E[b].partner_count; ++q) E[E[b].partners[q]].master = b;
    } else {
      E[b].flags |= kMarked;
      stem_move_edge_points(o, E[b], E[a].position, d16);
    }
  }
  // 4. Deletion.
  auto delete_marked = [&]() {
    if (core) {
      for (int32_t r0 = 0; r0 < l.count;) {
        int32_t r1 = r0;
        bool all = has(E[r0], kMarked);
        while (r1 + 1 < l.count && E[r1 + 1].position == E[r0].position) all &= has(E[++r1], kMarked);
        // When a whole run of several entries is marked, the first is kept, so the position does
        // not vanish from the list.
        if (r1 > r0 && all) E[r0].flags &= ~kMarked;
        r0 = r1 + 1;
      }
    }
    stem_list_delete_marked(l);
  };
  delete_marked();
  if (core) return kStemOk;
  // 5. Masters with partners at one position become one.
  for (bool again = true; again;) {
    again = false;
    for (int32_t m = 1; m < l.count; ++m) {
      const int16_t both = ef::kMaster | ef::kHasPartners;
      if ((E[m - 1].flags & both) != both || (E[m].flags & both) != both || E[m - 1].position != E[m].position)
        continue;
      if (stem_merge_partners(m, m - 1, l) != kStemOk) return kStemNoMemory;
      for (int16_t q = 0; q < E[m - 1].partner_count; ++q) E[E[m - 1].partners[q]].master = m - 1;
      E[m].flags |= kMarked;
      // The partners already belong to m - 1, so the deleted entry must not keep links to them.
      E[m].partner_count = 0;
      delete_marked();
      // The deletion shifted the indexes, so the scan starts over. Each round removes an entry,
      // which ends the loop.
      again = true;
      break;
    }
  }
  return kStemOk;
}

int16_t stem_scale_widths(StemList& l) {
  // The y setting wins when both are set; with neither set the list is left unchanged.
  const double F = stem_y_width_setting != 0 ? stem_y_width_setting : stem_x_width_setting;
  if (F == 0 || l.count == 0) return kStemOk;
  StemEntry* E = l.entries;
  const int32_t n = l.count;
  // A master field of 120 matches an edge at 120.7, as the fraction is cut off.
  auto belongs = [&](int32_t j, int32_t i) { return E[j].master == static_cast<int32_t>(std::trunc(E[i].position)); };
  // 1. Every stem scaled about its centre.
  for (int32_t i = 0; i < n; ++i) {
    E[i].flags &= ~(ef::kPaired | kMarked);
    if (i > 0 && E[i].position == E[i - 1].position) {
      E[i].fitted = E[i - 1].fitted;
      continue;
    }
    for (int32_t j = 0; j < n; ++j) {
      if (j == i || !belongs(j, i)) continue;
      // Edges at 140 and 100 with F = 1.5 give d = 40 and r = 10, so they are fitted to 150 and
      // 90: width 60 about the same centre.
      const double d = E[i].position - E[j].position, r = (d * F - d) / 2;
      E[i].fitted = E[i].position + r;
      E[j].fitted = E[j].position - r;
    }
  }
  // 2. The scaled widths carried along chains of shared edges.
  bool forward = true;
  // The bound on the passes ends the loop even when some entry is never reached by a stem. Edges
  // marked in one pass are the sources of the next; when none is marked, the scan direction is
  // reversed.
  for (int32_t pass = 0; pass <= n; ++pass) {
    bool any_marked = false;
    for (int32_t k = 0; k < n; ++k) any_marked |= has(E[k], kMarked);
    if (!any_marked && pass > 0) forward = !forward;
    bool gave = false;
    for (int32_t s = 0; s < n && !gave; ++s) {
      const int32_t r = forward ? s : n - 1 - s;
      if (any_marked && !has(E[r], kMarked)) continue;
      const int32_t before = forward ? r - 1 : r + 1;
      if (s > 0 && before >= 0 && before < n && E[before].position == E[r].position) {
        E[r].flags &= ~kMarked;
        continue;
      }
      E[r].flags &= ~kMarked;
      for (int32_t v = 0; v < n; ++v) {
        if (v == r || has(E[v], ef::kPaired) || !belongs(v, r)) continue;
        // Edges 100, 140 and 200 linked in a chain, with F = 0.5 and 100 fitted to 110: 140 goes
        // to 130, and in the next pass 200 goes to 160. Both widths are halved and the shared edge
        // has a single fitted position.
        E[v].fitted = E[r].fitted + F * (E[v].position - E[r].position);
        gave = true;
        for (int32_t k = 0; k < n; ++k) {
          // A paired entry is final, so a later source cannot move it again.
          if (has(E[k], ef::kPaired)) continue;
          if (E[k].position == E[r].position) {
            E[k].flags |= ef::kUnpaired | ef::kPaired;
            E[k].fitted = E[r].fitted;
          } else if (E[k].position == E[v].position) {
            E[k].flags |= ef::kUnpaired | ef::kPaired | kMarked;
            E[k].fitted = E[v].fitted;
          }
        }
      }
    }
    bool all = true;
    for (int32_t k = 0; k < n; ++k) all &= has(E[k], ef::kUnpaired);
    if (all) break;
  }
  // 3, 4. Flags cleared; duplicate positions deleted (indexes hold positions
  // here, so none is adjusted).
  for (int32_t k = 0; k < n; ++k) E[k].flags &= ~(ef::kPaired | kMarked | ef::kUnpaired);
  // The first entry of each run of equal positions stays and carries the fitted position.
  for (int32_t k = 1; k < n; ++k)
    if (E[k].position == E[k - 1].position) E[k].flags |= kMarked;
  for (int32_t d = 0; d < l.count;) {
    if (has(E[d], kMarked))
      drop_entry(l, d);
    else
      ++d;
  }
  return kStemOk;
}

}  // namespace orl::stems
