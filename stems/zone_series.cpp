/*
 * Ties the entries of a stem list to y zones and links four or more entries into a series with one
 * head. One part inserts zone entries by position, another replaces parents or sets second
 * references where a fitted position equals a zone's grid value, and the last folds nested groups
 * into one level. All of it edits the list in place through flags, master and partners. Those
 * fields name entries by index and zone j by 65535 - j, so both kinds of value must be kept apart.
 */
#include "stems/zone_series.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "stems/list_ops.h"

namespace orl::stems {
namespace {

using namespace gf;
constexpr int32_t kZoneRef0 = 65535;

bool zone_kind(const StemZoneTable& z, int32_t j) { return (z.flags[j] & (zf::kTop | zf::kBottom)) != 0; }

// An entry index (not a zone reference) of the list.
bool is_entry_index(const StemList& l, const StemParams& p, int32_t v) {
  // With 3 zones the references run from 65533 to 65535, so 65532 is the highest value that can
  // still be an index.
  return v >= 0 && v <= kZoneRef0 - p.y_zones.count && v < l.count;
}

void clear(StemEntry& e, int16_t bits) { e.flags = static_cast<int16_t>(e.flags & ~bits); }

double length(const StemEntry& e) { return std::fabs(e.extent.to - e.extent.from); }

}  // namespace

int16_t stem_insert_zone_entry(StemList& l, int32_t a, int32_t zone, const StemParams& p) {
  const int32_t old = l.count;
  ++l.count;
  if (stem_list_grow(l) != kStemOk) {
    l.count = old;
    return kStemNoMemory;
  }
  for (int32_t k = 0; k < old; ++k) {
    StemEntry& e = l.entries[k];
    // Indexes from a on move up with their entries: for a = 1 and three entries, 1 becomes 2 and 2
    // becomes 3. The test against old leaves zone references alone.
    if (e.master >= a && e.master < old) ++e.master;
    for (int16_t m = 0; m < e.partner_count; ++m)
      if (e.partners[m] >= a && e.partners[m] < old) ++e.partners[m];
  }
  for (int32_t k = old; k > a; --k)
    if (stem_entry_copy(l.entries[k], l.entries[k - 1]) != kStemOk) return kStemNoMemory;
  StemEntry& n = l.entries[a];
  n.position = p.y_zones.zones[zone].value;
  n.fitted = p.y_zones.zones[zone].grid;
  n.master = 0;
  n.partner_count = 0;
  n.flags = kZoneEntry;
  return kStemOk;
}

// Inserts entries for zones that the outline reaches and the list lacks. In mark, 0 is undecided,
// 1 a zone with an entry closer than y_grid_step, 2 a zone to insert.
int16_t stem_add_zone_entries(StemList& l, const StemParams& p, const StemPointSet& points, int32_t first,
                              int32_t last, double ymin, double ymax) {
  const StemZoneTable& z = p.y_zones;
  std::vector<int> mark;
  try {
    mark.assign(std::max(z.count, 0), 0);
  } catch (...) {
    return kStemNoMemory;
  }
  for (int32_t j = 0; j < z.count; ++j) {
    if (!zone_kind(z, j)) continue;
    for (int32_t k = 0; k < l.count && !mark[j]; ++k)
      if (std::fabs(z.zones[j].value - l.entries[k].position) < p.y_grid_step) mark[j] = 1;
  }
  auto near = [&](int32_t j, double y) { return std::fabs(z.zones[j].value - y) <= p.zone_reach; };
  for (int32_t j = 0; j < z.count; ++j) {
    if (mark[j]) continue;
    bool touched = near(j, ymin) || near(j, ymax);
    for (int32_t k = first; k <= last && !touched; ++k)
      touched = (points.flags[k] & pf::kYExtremum) && near(j, points.y[k]);
    if (touched) mark[j] = 2;
  }
  const bool empty = l.count == 0;
  for (int32_t j = 0; j < z.count; ++j) {
    if (mark[j] != 2) continue;
    // A filled list gets the zone before the first entry with a greater position. A list that
    // began empty is filled in table order and sorted at the end.
    int32_t a = l.count;
    if (!empty)
      for (int32_t k = 0; k < l.count; ++k)
        if (l.entries[k].position > z.zones[j].value) {
          a = k;
          break;
        }
    if (int16_t st = stem_insert_zone_entry(l, a, j, p); st != kStemOk) return st;
  }
  if (empty && l.count > 1) return stem_list_sort(l);
  return kStemOk;
}

void stem_bind_zones(StemList& l, const StemParams& p) {
  const StemZoneTable& z = p.y_zones;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (e.flags & kHead) {
      // Starts at 1, so zone 0 gives a head no second reference. Whichever zone matches, match
      // receives the reference of zone 0.
      for (int32_t j = 1; j < z.count; ++j)
        if (zone_kind(z, j) && z.zones[j].grid == e.fitted) {
          e.flags |= kSecondRef;
          e.match = kZoneRef0;
          break;
        }
    }
    if ((e.flags & kMember) && p.flags >= 0 && is_entry_index(l, p, e.master)) {
      // The parent's fitted position decides, not the entry's own. The comparison is exact and,
      // unlike the one for heads, ignores the zone's flags.
      const double f = l.entries[e.master].fitted;
      for (int32_t j = 0; j < z.count; ++j)
        if (z.zones[j].grid == f) {
          e.master = kZoneRef0 - j;
          break;
        }
    }
  }
}

namespace {

// The entries that form a series in modes 1 and 0; empty when none reaches 4.
std::vector<int32_t> series_by_length(const StemList& l, const StemParams& p) {
  auto usable = [&](int32_t k) { return !(l.entries[k].flags & (kZoneEntry | kNoSeries)); };
  // The first start that yields four or more entries wins. With equal lengths, no shared edge
  // flags and fitted positions 0, 10, 20, 40, 60, the 10 is passed over for being closer than 15
  // to the 0, which leaves 0, 20, 40, 60.
  for (int32_t i = 0; i + 1 < l.count; ++i) {
    if (!usable(i) || length(l.entries[i]) < 1.5 * p.value_a) continue;
    std::vector<int32_t> s = {i};
    double L = length(l.entries[i]);
    int32_t prev = i;
    for (int32_t j = i + 1; j < l.count; ++j) {
      if (!usable(j)) continue;
      const StemEntry &J = l.entries[j], &P = l.entries[prev], &S = l.entries[s.back()];
      const int16_t shared = J.flags & P.flags & (kFirstV | kSecondV | kSecondH | kFirstH);
      if (shared) {
        if (length(J) > L) s.back() = j, L = length(J);
      } else if (std::fabs(S.fitted - J.fitted) >= 15) {
        s.push_back(j);
        L = length(J);
      } else if (length(J) > length(P)) {
        s.back() = j;
        L = length(J);
      }
      prev = j;
    }
    if (s.size() >= 4) return s;
  }
  return {};
}

std::vector<int32_t> series_by_zone(StemList& l, const StemParams& p, const StemOutline& o, int16_t mode) {
  const StemZoneTable& z = p.y_zones;
  std::vector<int32_t> s;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if (!(e.flags & kSeriesCandidate)) continue;
    bool dropped = false;
    if (mode == -2) {
      for (int32_t j = 0; j < z.count && !dropped; ++j) {
        if (!zone_kind(z, j) || z.zones[j].grid == 0) continue;
        if (z.zones[j].grid == e.fitted) {
          dropped = true;
        } else if (e.master > 0) {
          if (e.master >= o.points.count && e.master != kZoneRef0) {
            dropped = true;
          } else {
            // A parent that is the zone reference 65535 stands at zone 0.
            const bool zone0 = e.master == kZoneRef0 && z.count > 0;
            const bool entry = e.master < l.count;
            if ((zone0 && z.zones[0].grid == z.zones[j].grid) ||
                (entry && l.entries[e.master].fitted == z.zones[j].grid))
              dropped = true;
          }
        }
      }
    }
    // The mark is used up even when the entry is dropped, so a later call finds only entries
    // marked anew.
    clear(e, kSeriesCandidate);
    if (!dropped) s.push_back(k);
  }
  return s;
}

}  // namespace

void stem_regular_series(StemList& l, const StemParams& p, const StemOutline& o, int16_t mode) {
  if (l.count < 4) return;
  std::vector<int32_t> s;
  try {
    s = mode < 0 ? series_by_zone(l, p, o, mode) : series_by_length(l, p);
  } catch (...) {
    return;
  }
  if (s.size() < 4) return;
  const int32_t n = static_cast<int32_t>(s.size());
  // The lower middle entry becomes the head: index 1 of 4 or 5, index 2 of 6. Modes 0 and -2
  // prefer the first entry fitted exactly at 0.
  int32_t h = n / 2 - 1;
  if (mode == 0 || mode == -2)
    for (int32_t k = 0; k < n; ++k)
      if (l.entries[s[k]].fitted == 0) {
        h = k;
        break;
      }
  const int32_t head = s[h];
  // The first pair of first and second edge sets the ratio r, and later pairs are fitted to it.
  // Positions 0, 40, 100, 150 fitted at 0, 44, 110, 160 give r = 1.1, so the last edge moves by
  // 110 + 55 - 160 = 5. The entry after the pair shifts along, keeping its distance.
  if (mode >= 0) {
    bool scaled = false;
    double r = 1.0;
    for (int32_t k = 0; k + 1 < n; ++k) {
      StemEntry &a = l.entries[s[k]], &b = l.entries[s[k + 1]];
      const bool pair = ((a.flags & kFirstV) && (b.flags & kSecondV)) || ((a.flags & kFirstH) && (b.flags & kSecondH));
      const double M = b.position - a.position, F = b.fitted - a.fitted;
      if (!pair || M == 0 || F == 0) continue;
      if (!scaled) {
        r = F / M;
        scaled = true;
        continue;
      }
      const double moved = a.fitted + M * r - b.fitted;
      b.fitted += moved;
      if (k + 2 < n) l.entries[s[k + 2]].fitted += moved;
    }
    for (int32_t k = 0; k < l.count; ++k) {
      StemEntry& e = l.entries[k];
      if (e.flags & kZoneEntry) continue;
      clear(e, kMember | kHasMembers);
      e.partner_count = 0;
      e.flags |= kHead;
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    StemEntry& e = l.entries[s[k]];
    clear(e, kMember | kHasMembers | kHead);
    e.partner_count = 0;
    e.flags &= 0x000F;
    e.flags |= s[k] == head ? (kHead | kHasMembers) : kMember;
  }
  // Kept apart from the loop above, whose reset would wipe kHasMembers from a neighbour not yet
  // visited. Each master leads one step towards the head, but the head lists all members: with
  // five entries and h = 1, s[4] points to s[3], s[3] to s[2], and s[2] and s[0] to s[1].
  for (int32_t k = 0; k < n; ++k) {
    if (k == h) continue;
    const int32_t neighbour = k > h ? s[k - 1] : s[k + 1];
    l.entries[s[k]].master = neighbour;
    l.entries[neighbour].flags |= kHasMembers;
    if (stem_add_partner(s[k], head, l) != kStemOk) return;
  }
  if (mode == 0) stem_bind_series_zones(l, p, o);
}

void stem_bind_series_zones(StemList& l, const StemParams& p, const StemOutline& o) {
  if (l.count < 4) return;
  const StemZoneTable& z = p.y_zones;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    if ((e.flags & kZoneEntry) || !(e.flags & (kHead | kMember))) continue;
    int32_t zone = -1;
    for (int32_t j = 0; j < z.count && zone < 0; ++j)
      if (zone_kind(z, j) && z.zones[j].grid == e.fitted) zone = j;
    if (zone >= 0) {
      if ((e.flags & kMember) && is_entry_index(l, p, e.master)) {
        for (int32_t h = 0; h < l.count; ++h) {
          StemEntry& H = l.entries[h];
          if (std::find(H.partners, H.partners + H.partner_count, k) == H.partners + H.partner_count) continue;
          const int32_t parent = e.master;
          // In a series master is the neighbour, while the partner list sits at the head. The
          // list's owner h therefore stands in as master during the removal, and the parent is
          // restored afterwards.
          e.master = h;
          stem_remove_partner(k, l);
          e.master = parent;
          break;
        }
      }
      if (e.flags & kMember) {
        clear(e, kRemoved | kMember);
        e.flags |= kHead;
      }
      if (zone >= 1) {
        e.flags |= kSecondRef;
        e.match = kZoneRef0;
      }
    }
    if ((e.flags & kMember) && is_entry_index(l, p, e.master)) {
      const double f = l.entries[e.master].fitted;
      for (int32_t j = 0; j < z.count; ++j)
        if (z.zones[j].grid == f) {
          e.master = kZoneRef0 - j;
          break;
        }
    }
    if (!(e.flags & kSecondRef)) {
      const StemPointSet& pts = o.points;
      // The first tied point exactly at the fitted position counts. For a member its linked value
      // replaces even a zone reference set just above.
      for (int32_t q = 0; q < pts.count; ++q) {
        if (pts.y[q] != e.fitted || !(pts.flags[q] & pf::kZoneTied)) continue;
        if (e.flags & kHead) {
          e.flags |= kSecondRef;
          e.match = pts.linked[q];
        } else {
          e.master = pts.linked[q];
        }
        break;
      }
    }
  }
}

int16_t stem_merge_groups(StemList& h, StemList& v, StemList& hc, StemList& vc) {
  for (StemList* lp : {&h, &v, &hc, &vc}) {
    StemList& l = *lp;
    for (int32_t k = 0; k < l.count; ++k) {
      StemEntry& e = l.entries[k];
      // An entry that is both head and member stops being a head, and its partners move to its
      // parent. When the parent is a zone reference, out of range or the entry itself, only the
      // flag changes.
      if (!((e.flags & kHead) && (e.flags & kMember))) continue;
      clear(e, kHead);
      const int32_t parent = e.master;
      if (parent < 0 || parent >= l.count || parent == k) continue;
      if (stem_add_partner(k, parent, l) != kStemOk) return kStemNoMemory;
      for (int16_t m = 0; m < l.entries[k].partner_count; ++m)
        if (stem_add_partner(l.entries[k].partners[m], parent, l) != kStemOk) return kStemNoMemory;
      l.entries[k].partner_count = 0;
    }
    for (int32_t k = 0; k < l.count; ++k) {
      if (!(l.entries[k].flags & kHead)) continue;
      bool removed = true;
      // A removal shifts the list, so the scan restarts until nothing is dropped. The head itself,
      // entries that are their own master and repeats go: in {5, 7, 5} the first 5 meets its copy.
      while (removed) {
        removed = false;
        StemEntry& H = l.entries[k];
        for (int16_t m = 0; m < H.partner_count && !removed; ++m) {
          const int32_t q = H.partners[m];
          bool drop = q == k || (q >= 0 && q < l.count && l.entries[q].master == q);
          for (int16_t r = m + 1; r < H.partner_count && !drop; ++r) drop = H.partners[r] == q;
          if (!drop) continue;
          if (q < 0 || q >= l.count) {
            for (int16_t j = m; j + 1 < H.partner_count; ++j) H.partners[j] = H.partners[j + 1];
            --H.partner_count;
          } else {
            const int32_t parent = l.entries[q].master;
            l.entries[q].master = k;
            stem_remove_partner(q, l);
            l.entries[q].master = parent;
          }
          removed = true;
        }
      }
    }
  }
  return kStemOk;
}

}  // namespace orl::stems
