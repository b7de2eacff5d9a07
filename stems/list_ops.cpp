/*
 * Maintains the growable lists of edges and recorded widths, the links between an anchor edge and
 * its partners, and small measurements on extents, zones and grid steps. An entry owns its partner
 * array but refers to its master and partners by list index. That is why copying preserves the
 * destination's array, insertion renumbers stored indexes, and removal marks an entry as deleted
 * instead of taking it out. stem_link_partner derives a partner's fitted position from its anchor,
 * so the anchor must be placed first. Failed allocations are reported as kStemNoMemory.
 */
#include "stems/list_ops.h"

#include <cmath>
#include <utility>

#include "stems/point_routines.h"
#include "stems/stem_memory.h"
#include "stems/stem_utils.h"

namespace orl::stems {

int16_t line_list_make_range(StemLineList& l, double lo, double hi) {
  // One first value more than the capacity, like every line list.
  if (!alloc_array(l.first, 3) || !alloc_array(l.second, 2) || !alloc_array(l.third, 2))
    return kStemNoMemory;
  l.capacity = 2;
  l.count = 2;
  l.first[0] = lo;
  l.first[1] = hi;
  return kStemOk;
}

// Copies the partner indexes into the destination's own array, enlarged if needed, so the two
// entries never share one. The array pointer and the larger capacity are put back after the plain
// assignment, which overwrites them.
int16_t stem_entry_copy(StemEntry& dst, const StemEntry& src) {
  if (dst.partner_capacity == 0) {
    release_array(dst.partners);
    if (!alloc_array(dst.partners, src.partner_capacity > 0 ? src.partner_capacity : 0))
      return kStemNoMemory;
  } else if (dst.partner_capacity < src.partner_capacity) {
    if (!grow_array(dst.partners, dst.partner_capacity, src.partner_capacity)) return kStemNoMemory;
  }
  int32_t* partners = dst.partners;
  for (int16_t k = 0; k < src.partner_count; ++k) partners[k] = src.partners[k];
  int16_t count = src.partner_count, capacity = src.partner_capacity;
  if (capacity < dst.partner_capacity) capacity = dst.partner_capacity;  // the array is not shrunk
  dst = src;
  dst.partners = partners;
  dst.partner_count = count;
  dst.partner_capacity = capacity;
  return kStemOk;
}

// Partner arrays travel with their entries, so nothing is allocated and the status is always
// kStemOk. Indexes that other entries hold are not adjusted.
int16_t stem_entry_swap(StemEntry& a, StemEntry& b) {
  std::swap(a, b);
  return kStemOk;
}

int16_t value_list_push(StemValueList& l, double v, int32_t idx) {
  if (l.count >= l.capacity) {
    std::size_t old_n = l.capacity > 0 ? l.capacity : 0, new_n = old_n + 50;
    if (!grow_array(l.values, old_n, new_n) || !grow_array(l.indexes, old_n, new_n)) return kStemNoMemory;
    // Raised only after both parallel arrays have grown, so the capacity never promises room that
    // one of them lacks.
    l.capacity = static_cast<int32_t>(new_n);
  }
  l.values[l.count] = v;
  l.indexes[l.count] = idx;
  ++l.count;
  return kStemOk;
}

// An insertion sort built from the back: each earlier entry moves up past those not greater than
// it. Entries at equal positions end in reverse order. Master and partner indexes are not
// renumbered, so sort before linking.
int16_t stem_list_sort(StemList& l) {
  const int32_t n = l.count;
  if (n < 2) return kStemOk;
  StemEntry* e = l.entries;
  if (e[n - 1].position <= e[n - 2].position) stem_entry_swap(e[n - 1], e[n - 2]);
  for (int32_t i = 0; i <= n - 3; ++i) {
    for (int32_t k = n - 3 - i; k + 1 < n && e[k].position >= e[k + 1].position; ++k)
      stem_entry_swap(e[k], e[k + 1]);
  }
  return kStemOk;
}

namespace {
// Adds 30 entries at most once, enough for callers that need one more than they hold. The capacity
// is raised last, when the new entries have their partner arrays.
int16_t grow_entries(StemList& l, int32_t needed) {
  if (l.capacity >= needed) return kStemOk;
  std::size_t old_n = l.capacity > 0 ? l.capacity : 0, new_n = old_n + 30;
  StemEntry* e = l.entries;
  if (!grow_array(e, old_n, new_n)) return kStemNoMemory;
  l.entries = e;
  for (std::size_t k = old_n; k < new_n; ++k) {
    e[k] = StemEntry{};
    if (!alloc_array(e[k].partners, 5)) {
      // Entries beyond the capacity stay zeroed; the release walks only up
      // to the capacity, so the arrays made here are given back at once.
      for (std::size_t j = old_n; j < k; ++j) release_array(e[j].partners);
      return kStemNoMemory;
    }
    e[k].partner_capacity = 5;
  }
  l.capacity = static_cast<int32_t>(new_n);
  return kStemOk;
}
}  // namespace

// Ensures room for the entries already counted, not for one more: with count and capacity both 30
// nothing is allocated.
int16_t stem_list_grow(StemList& l) { return grow_entries(l, l.count); }

// The slot keeps its own partner array and starts with no partners, whatever e carries. Growth may
// move the entries, so e must not belong to this list.
int16_t stem_list_append(StemList& l, const StemEntry& e) {
  if (grow_entries(l, l.count + 1) != kStemOk) return kStemNoMemory;
  StemEntry& n = l.entries[l.count++];
  int32_t* partners = n.partners;
  const int16_t capacity = n.partner_capacity;
  n = e;
  n.partners = partners;
  n.partner_capacity = capacity;
  n.partner_count = 0;
  return kStemOk;
}

int16_t stem_list_insert(StemList& l, const StemEntry& e, int32_t& caller_index, int32_t& at) {
  // A private copy first: e may be an entry of this very list, which the
  // growth may move.
  StemEntry tmp;
  if (stem_entry_copy(tmp, e) != kStemOk) {
    release_array(tmp.partners);
    return kStemNoMemory;
  }
  const int32_t n = l.count;
  at = n;
  // Expects a sorted list and inserts after equal positions: 50 put into 0, 50, 50, 90 lands at
  // index 3. The scan needs no bound because the last entry is known to be greater.
  if (n > 0 && l.entries[n - 1].position > tmp.position) {
    at = 0;
    while (l.entries[at].position <= tmp.position) ++at;
  }
  // Grow before anything changes, so that a failure leaves the list intact.
  if (grow_entries(l, n + 1) != kStemOk) {
    release_array(tmp.partners);
    return kStemNoMemory;
  }
  // Entries from at onwards move up by one, so stored indexes that reach them, and the caller's
  // own index, must follow. A master of -1 stays as it is, and an insertion at the end moves
  // nothing.
  if (at < n) {
    for (int32_t k = 0; k < n; ++k) {
      StemEntry& x = l.entries[k];
      if (x.master >= at) ++x.master;
      for (int16_t p = 0; p < x.partner_count; ++p)
        if (x.partners[p] >= at) ++x.partners[p];
    }
    if (caller_index >= at) ++caller_index;
  }
  l.count = n + 1;
  // The spare entry at the end (with its own partner array) moves into place.
  for (int32_t k = n; k > at; --k) std::swap(l.entries[k], l.entries[k - 1]);
  int16_t status = stem_entry_copy(l.entries[at], tmp);
  release_array(tmp.partners);
  if (status != kStemOk) return status;
  // Only the side bits survive from the source; pairing, link and master flags are dropped.
  l.entries[at].flags = static_cast<int16_t>((l.entries[at].flags & ef::kSideBits) | ef::kSerifEdge);
  return kStemOk;
}

// Only extends the index array, by 5 places when full. Setting the flags and the partner's master
// is left to the caller.
int16_t stem_add_partner(int32_t e, int32_t m, StemList& l) {
  StemEntry& M = l.entries[m];
  if (M.partner_count >= M.partner_capacity) {
    int16_t cap = static_cast<int16_t>(M.partner_capacity + 5);
    if (M.partners == nullptr ? !alloc_array(M.partners, cap)
                              : !grow_array(M.partners, M.partner_capacity, cap))
      return kStemNoMemory;
    M.partner_capacity = cap;
  }
  M.partners[M.partner_count++] = e;
  return kStemOk;
}

// The entry stays in the list, so other indexes remain valid. An entry with no valid master is
// only marked. When the last partner goes, the master loses its paired state but keeps kMaster.
void stem_remove_partner(int32_t e, StemList& l) {
  StemEntry& E = l.entries[e];
  E.flags |= ef::kDeleted;
  if (E.master < 0 || E.master >= l.count) return;
  StemEntry& M = l.entries[E.master];
  for (int16_t k = 0; k < M.partner_count; ++k) {
    if (M.partners[k] != e) continue;
    for (int16_t j = k; j + 1 < M.partner_count; ++j) M.partners[j] = M.partners[j + 1];
    --M.partner_count;
    break;
  }
  if (M.partner_count == 0) M.flags &= static_cast<int16_t>(~(ef::kHasPartners | ef::kPaired));
}

int16_t stem_link_partner(StemPointSet& points, StemList& l, int32_t m, int32_t e, int32_t k, double s,
                          int16_t mark) {
  StemEntry& M = l.entries[m];
  StemEntry& E = l.entries[e];
  // Without this option bit, a second partner at an equal position is silently left unlinked, yet
  // the status is still kStemOk.
  if (!(stem_option_word & 0x1)) {
    for (int16_t p = 0; p < M.partner_count; ++p)
      if (l.entries[M.partners[p]].position == E.position) return kStemOk;
  }
  // For an anchor fitted at 700, k = -3 and s = 20 put the partner at 640.
  E.fitted = k * s + M.fitted;
  M.flags |= ef::kMaster | ef::kHasPartners | ef::kPaired;
  E.flags |= ef::kPaired | ef::kLinked;
  E.master = m;
  if (stem_add_partner(e, m, l) != kStemOk) return kStemNoMemory;
  if (mark) {
    points.flags[E.first_point] |= pf::kLinked;
    points.linked[E.first_point] = l.entries[m].first_point;
  }
  return kStemOk;
}

// Offers the partners of a to b, leaving a's own array unchanged. Does nothing when b has no
// partners. If b has partners fitted at 640 and a has some at 640 and 580, the first is marked
// deleted unless it is the same entry, and the second is added.
int16_t stem_merge_partners(int32_t a, int32_t b, StemList& l) {
  if (l.entries[b].partner_count == 0) return kStemOk;
  for (int16_t i = 0; i < l.entries[a].partner_count; ++i) {
    int32_t P = l.entries[a].partners[i];
    StemEntry& B = l.entries[b];
    bool handled = false;
    for (int16_t j = 0; j < B.partner_count; ++j) {
      int32_t q = B.partners[j];
      if (q == P) {
        handled = true;
        break;
      }
      if (l.entries[q].fitted == l.entries[P].fitted) {
        l.entries[P].flags |= ef::kDeleted;
        handled = true;
        break;
      }
    }
    if (!handled && stem_add_partner(P, b, l) != kStemOk) return kStemNoMemory;
  }
  return kStemOk;
}

// Spans any gap between the two extents. Both ends are computed before out is written, so out may
// be one of the inputs.
void extent_union(const StemExtent& a, const StemExtent& b, StemExtent& out) {
  double lo = std::fmin(std::fmin(a.from, a.to), std::fmin(b.from, b.to));
  double hi = std::fmax(std::fmax(a.from, a.to), std::fmax(b.from, b.to));
  out.from = lo;
  out.to = hi;
}

// Touching extents count as meeting, with lo equal to hi. Both outputs are written even when there
// is no common part, and then lo exceeds hi.
int16_t extent_intersect(const StemExtent& a, const StemExtent& b, double& lo, double& hi) {
  double alo = std::fmin(a.from, a.to), ahi = std::fmax(a.from, a.to);
  double blo = std::fmin(b.from, b.to), bhi = std::fmax(b.from, b.to);
  lo = std::fmax(alo, blo);
  hi = std::fmin(ahi, bhi);
  return lo <= hi ? kStemOk : kStemNoResult;
}

// Orders both extents in place, then returns 2 when they are apart or only touch, 1 when the
// overlap is small against the combined span, and 0 otherwise. With a factor of 5, 0..100 and
// 80..200 share 20 of 200, and 20 * 5 < 200 gives 1.
int16_t extent_overlap_class(StemExtent& a, StemExtent& b, const StemParams& params) {
  if (a.to <= a.from) std::swap(a.from, a.to);
  if (b.to <= b.from) std::swap(b.from, b.to);
  if (a.to <= b.from || b.to <= a.from) return 2;
  const double f = params.overlap_factor;
  if (a.from <= b.from && (a.to - b.from) * f < b.to - a.from) return 1;
  if (b.from <= a.from && (b.to - a.from) * f < a.to - b.from) return 1;
  return 0;
}

void segment_direction(double x1, double y1, double x2, double y2, double& len, double& ux, double& uy) {
  // The differences are narrowed to single precision before the length is taken; dropping the
  // casts can change the last digits of the results.
  double dx = static_cast<float>(x2 - x1), dy = static_cast<float>(y2 - y1);
  len = std::sqrt(dx * dx + dy * dy);
  unit_or_none(dx, dy, 0.1, len, ux, uy);
}

int16_t zone_within(int32_t z, double v, const StemZoneTable& zones, double tol) {
  return std::fabs(v - zones.zones[z].value) <= tol ? 1 : 0;
}

int16_t zone_lookup(double v, const StemZoneTable& zones, double tol, int16_t mask) {
  int16_t best = -1;
  double best_d = tol;
  for (int32_t z = 0; z < zones.count; ++z) {
    if (!(zones.flags[z] & mask)) continue;
    // The distance zone_within tests, taken once.
    const double d = std::fabs(v - zones.zones[z].value);
    if (!(d <= tol)) continue;
    // A tie goes to the later zone: for 700 with zones at 695 and 705 and a tolerance of 10, the
    // second is chosen.
    if (d <= best_d) {
      best_d = d;
      best = static_cast<int16_t>(z);
    }
  }
  return best;
}

// Returns the first top or bottom zone within one y grid step, not the nearest, so table order
// matters here, unlike in zone_lookup.
int16_t zone_find_near(const StemEntry& e, const StemParams& params) {
  const StemZoneTable& t = params.y_zones;
  for (int32_t z = 0; z < t.count; ++z) {
    if ((t.flags[z] & (zf::kTop | zf::kBottom)) && std::fabs(e.position - t.zones[z].value) <= params.y_grid_step)
      return static_cast<int16_t>(z);
  }
  return -1;
}

// Rounds to the nearest count with halves away from zero: for step 20, 50 gives 60 / 20 = 3, -50
// gives -3 and 49 gives 2. The step must not be 0.
int32_t grid_steps(double v, double step) {
  double q = (v >= 0 ? v + step / 2 : v - step / 2) / step;
  return static_cast<int32_t>(std::trunc(q));
}

int32_t zone_of_point(const StemPointSet& points, int32_t k, const StemZoneTable& zones) {
  if (k < 0 || k >= points.count || !(points.flags[k] & pf::kZoneTied)) return -1;
  // For a zone-tied point, linked holds a zone counted down from 0xFFFF, so 0xFFFD means zone 2;
  // stem_link_partner stores a point index in the same field under kLinked. The flag must
  // therefore be checked first.
  const int32_t z = 0xFFFF - points.linked[k];
  return z >= 0 && z < zones.count ? z : -1;
}

}  // namespace orl::stems
