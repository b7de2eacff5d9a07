/*
 * Finds the stems of a character, fits the outline to the grid and writes the stems out as hint
 * lists. Contours are first divided into groups; each group then has its straight and curved edges
 * paired, joined, fitted and interpolated before its hints are written. A repeat pass over the
 * whole character runs the same group analysis again with temporary grid settings, and it needs
 * the contour groups to be set already. The steps share the outline, the parameters and the global
 * option word, which is changed around single calls and put back. Failures travel upwards as
 * status codes.
 */
#include "stems/char_analysis.h"

#include <algorithm>
#include <cstring>

#include "stems/counters.h"
#include "stems/curve_fitting.h"
#include "stems/curve_stems.h"
#include "stems/grid_steps.h"
#include "stems/classify.h"
#include "stems/job_setup.h"
#include "stems/line_stems.h"
#include "stems/outline_moves.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/stem_memory.h"
#include "stems/stem_trace.h"
#include "stems/stem_utils.h"
#include "stems/zone_series.h"

namespace orl::stems {

namespace {

// Null until a lookup is installed; groups then get kind 0 and switch 0.
StemGroupKindLookup g_lookup = nullptr;

// Runs f with the given option bits cleared, then puts the word back.
template <class F>
int16_t with_option_cleared(int16_t bits, int16_t saved, F f) {
  // The word is built from the saved copy, not from its present value: 0x5E with bits 0x18 cleared
  // gives 0x46. Whatever f itself changes in the word is lost when the copy is put back.
  stem_option_word = static_cast<int16_t>(saved & ~bits);
  const int16_t st = f();
  stem_option_word = saved;
  return st;
}

void trace_lists(const char* title, const StemList& v, const StemList& h) {
  if (!(stem_trace.switch_word & 0x08) || !stem_trace.file) return;
  std::fputs(title, stem_trace.file);
  dump_straight_lines(stem_trace.file, v, 1);
  dump_straight_lines(stem_trace.file, h, 0);
}

// A step of 0 means no grid and returns the value unchanged. Otherwise halves go away from zero:
// with step 25, 103 becomes 100 and 112.5 becomes 125.
double round_to_step(double v, double step) { return step != 0.0 ? round_half_away(v / step) * step : v; }

// Adds one item, growing the list when it is full. On failure the count does not move.
int16_t hint_append(HintIndexList& l, int32_t item) {
  if (l.count >= l.capacity || !l.items) {
    if (int16_t s = hint_list_grow(l); s != kStemOk) return s;
  }
  // Items are kept in 16 bits, so one with bit 0x8000 set reads back as negative: 0x8005 is stored
  // as -32763.
  l.items[l.count++] = static_cast<int16_t>(item);
  return kStemOk;
}

// The vertical and horizontal flags share the same two bits, since each direction is written to
// its own list. Both bits lie above the 13 that hold the point number.
int32_t edge_bits(int16_t flags) {
  int32_t b = 0;
  if (flags & (gf::kFirstV | gf::kFirstH)) b |= 0x4000;
  if (flags & (gf::kSecondV | gf::kSecondH)) b |= 0x2000;
  return b;
}

}  // namespace

// Gives both arrays or neither, and leaves s alone on failure. Even for no points one element is
// requested.
int16_t stem_alloc_saved_points(StemSavedPoints& s, int32_t n) {
  const std::size_t m = static_cast<std::size_t>(std::max(n, 1));
  double* x = nullptr;
  double* y = nullptr;
  if (!alloc_array(x, m)) return kStemNoMemory;
  if (!alloc_array(y, m)) {
    release_array(x);
    return kStemNoMemory;
  }
  s.x = x;
  s.y = y;
  s.count = n;
  return kStemOk;
}

void stem_free_saved_points(StemSavedPoints& s) {
  release_array(s.x);
  release_array(s.y);
  s.count = 0;
}

void stem_install_group_kind_lookup(StemGroupKindLookup lookup) { g_lookup = lookup; }

// The zeros are set first so that the results are defined when no lookup is installed.
void stem_lookup_group_kind(int16_t& kind, int16_t& sw) {
  kind = 0;
  sw = 0;
  if (g_lookup) g_lookup(kind, sw);
}

// Brings contour directions into line where fitting or a repeat needs it, then sets group_last to
// the last contour of each group. A group consists of consecutive contours.
void stem_group_contours(int16_t job_flags, StemOutline& o) {
  StemContourSet& c = o.contours;
  const bool hints = hint_output_on(job_flags);
  // Fewer than two points cannot form a stem. When hints are wanted, the first slot of each list
  // is set to 0, a count of no hints; a list that cannot be allocated is passed over.
  if (o.points.count < 2) {
    o.empty_group_count = 0;
    c.group_count = o.points.count == 1 ? 1 : 0;
    if (hints) {
      for (HintIndexList* l : {&o.vertical_hints, &o.horizontal_hints}) {
        if ((l->capacity < 1 || !l->items) && hint_list_grow(*l) != kStemOk) continue;
        l->items[0] = 0;
      }
    }
    return;
  }
  if (fitting_on(job_flags) || (job_flags & kRepeatAnalysis)) {
    const bool by_nesting = (stem_option_word & 0x40) != 0;
    for (int32_t k = 0; k < c.contour_count; ++k) {
      int16_t& f = c.contour_flags[k];
      // With option 0x40 the nesting depth decides, odd being a hole and even an outer contour;
      // otherwise the contour's own flags do.
      const bool hole = by_nesting ? (c.nesting[k] & 1) != 0 : (f & cf::kHole) != 0;
      const bool outer = by_nesting ? (c.nesting[k] & 1) == 0 : (f & cf::kFilled) != 0;
      // After this step holes run positive and outer contours negative: a contour of nesting 1
      // marked kNegative is turned round, one marked kPositive is left as it is.
      const bool turn = (hole && (f & cf::kNegative)) || (outer && (f & cf::kPositive));
      if (!turn) continue;
      int32_t first, last;
      contour_point_range(c.contour_last, k, first, last);
      reverse_inner_points(first, last, o.points.flags, o.points.x, o.points.y);
      // Flips both direction bits together, which gives the opposite direction only if exactly one
      // of them was set.
      f = static_cast<int16_t>(f ^ (cf::kNegative | cf::kPositive));
    }
  }
  if (c.contour_count <= 0) {
    c.group_count = 0;
    return;
  }
  if (job_flags & sp::kOneGroup) {
    c.group_count = 1;
    c.group_last[0] = c.contour_count - 1;
    return;
  }
  // Every contour of nesting 0 opens a group; contours before the first one
  // (which the nesting computation never leaves) join the first group.
  int32_t groups = 0;
  // Each later contour of nesting 0 closes the group before it. Nestings 0, 1, 0, 1 give
  // group_last 1 and 3, so two groups.
  for (int32_t k = 1; k < c.contour_count; ++k)
    if (c.nesting[k] == 0) c.group_last[groups++] = k - 1;
  c.group_last[groups++] = c.contour_count - 1;
  c.group_count = groups;
}

// Analyses contours c0 to c1, both included. While a run of contours is worked on, o.points keeps
// the coordinates it came with and saved receives the fitted ones; they are copied back only near
// the end, because several steps compare the two.
int16_t stem_analyse_group(StemOutline& o, StemParams& p, StemSavedPoints& saved, StemValueList* values,
                           StemLineList* lines, StemList& vertical, StemList& horizontal, StemList& v_curves,
                           StemList& h_curves, int32_t c0, int32_t c1) {
  const int16_t opt = stem_option_word;
  const bool fit = fitting_on(p.flags);
  const bool hints = hint_output_on(p.flags);
  int16_t kind = 0, sw = 0;
  if (hints) stem_lookup_group_kind(kind, sw);

  HintIndexList& vh = o.vertical_hints;
  HintIndexList& hh = o.horizontal_hints;
  // Each group's items in a hint list are preceded by their count, which is known only at the end.
  // The slot is reserved now, possibly beyond the allocated storage, and filled last.
  const int32_t v_slot = vh.count, h_slot = hh.count;
  vh.count += 1;
  hh.count += 1;
  int32_t v_counter = 0, h_counter = 0;

  // A second view of the same points: the flags and the rest are shared with the outline, but the
  // coordinates are the saved arrays.
  StemPointSet moved = o.points;
  moved.x = saved.x;
  moved.y = saved.y;
  const int16_t fitting_flag = fit ? 1 : 0;
  int16_t st = kStemOk;
  int32_t run_first = c0;
  for (int32_t c = c0; c <= c1; ++c) {
    // Without option 0x40 a run ends before the next filled contour: with contours 3 to 6, and 3
    // and 5 filled, the runs are 3-4 and 5-6. With the option the whole group is one run. The test
    // for c1 comes first so that c + 1 stays inside the group.
    const bool ends = c == c1 || (!(opt & 0x40) && (o.contours.contour_flags[c + 1] & cf::kFilled));
    if (!ends) continue;
    const int32_t r0 = run_first, r1 = c;
    run_first = c + 1;
    int32_t p0, p1, unused;
    contour_point_range(o.contours.contour_last, r0, p0, unused);
    contour_point_range(o.contours.contour_last, r1, unused, p1);
    // The fitted copy starts out equal to the outline, so points that no later step moves keep
    // their place. p1 is included, hence the + 1.
    if (fit && saved.x && saved.y) {
      std::copy(o.points.x + p0, o.points.x + p1 + 1, saved.x + p0);
      std::copy(o.points.y + p0, o.points.y + p1 + 1, saved.y + p0);
    }
    double ymin = 0, ymax = 0;
    min_max_doubles(o.points.y + p0, p1 - p0 + 1, ymin, ymax);

    st = with_option_cleared(0x18, opt, [&] {
      return stem_pair_straight_edges(o, p, values[0], lines[0], values[1], lines[1], vertical, horizontal, r0, r1,
                                      p0, p1);
    });
    if (st != kStemOk) return st;
    trace_lists("Lines \n", vertical, horizontal);
    st = with_option_cleared(0x06, opt, [&] { return stem_pair_curve_edges(o, v_curves, h_curves, p, r0, r1, p0, p1); });
    if (st != kStemOk) return st;
    trace_lists("Curves \n", v_curves, h_curves);
    st = with_option_cleared(0x06, opt, [&] {
      return stem_join_curve_edges(vertical, v_curves, o, p, 1, p0, p1, fitting_flag, lines[6], values[6]);
    });
    if (st != kStemOk) return st;
    st = with_option_cleared(0x06, opt, [&] {
      return stem_join_curve_edges(horizontal, h_curves, o, p, 0, p0, p1, fitting_flag, lines[5], values[5]);
    });
    if (st != kStemOk) return st;
    trace_lists("Lines \n", vertical, horizontal);
    // Only the vertical list gets this step, and only when it holds exactly two entries.
    if (vertical.count == 2) {
      st = with_option_cleared(0x18, opt, [&] {
        return stem_fit_single_pair(vertical, o, values[0], lines[0], p, 1, fitting_flag);
      });
      if (st != kStemOk) return st;
      trace_lists("Lines \n", vertical, horizontal);
    }
    if (fit) {
      // A negative flag word means its top bit is set. That alone is enough; otherwise flag 0x40
      // and option 0x80 are both needed.
      if (kind == 0 && (p.flags < 0 || ((p.flags & 0x40) && (opt & 0x80)))) {
        stem_link_stem_ends(vertical, p, o, p0, p1, 1);
        stem_link_stem_ends(horizontal, p, o, p0, p1, 0);
      }
      if (vertical.count > 0) stem_fit_positions(o, vertical, p, p.x_grid_step, 1);
      if (horizontal.count > 0) stem_fit_positions(o, horizontal, p, p.y_grid_step, 0);
      trace_lists("Lines \n", vertical, horizontal);
      // Zone entries go into the horizontal list only, using the run's lowest and highest y
      // measured before any point was moved.
      st = stem_add_zone_entries(horizontal, p, o.points, p0, p1, ymin, ymax);
      if (st != kStemOk) return st;
      if (kind == 1 || kind == 3) {
        stem_regular_series(vertical, p, o, 1);
        stem_regular_series(horizontal, p, o, 0);
      } else if (kind == 0 && (opt & 0x80)) {
        stem_regular_series(vertical, p, o, -1);
        stem_regular_series(horizontal, p, o, -2);
      }
      trace_lists("Lines \n", vertical, horizontal);
      // Positions come from the unmoved outline while the results go to the saved copy. The
      // horizontal call below swaps the roles of x and y.
      if (saved.x && vertical.count > 0)
        stem_interpolate_points(o.points.x, o.points.y, vertical, saved.x, p0, p1);
      if (saved.y && horizontal.count > 0)
        stem_interpolate_points(o.points.y, o.points.x, horizontal, saved.y, p0, p1);
    }
    if (hints && horizontal.count > 0) stem_bind_zones(horizontal, p);
    if (fit && saved.x && saved.y) {
      st = with_option_cleared(0x1E, opt, [&] { return serif_follow_zone(o, moved, r0, r1, p); });
      if (st != kStemOk) return st;
    }
    if (saved.x && saved.y) {
      st = with_option_cleared(0x06, opt, [&] {
        return stem_finish_curves(h_curves, v_curves, values[3], values[2], lines[3], lines[2], p, o, r0, r1, p0, p1,
                                  moved);
      });
      if (st != kStemOk) return st;
    }
    if (fit && saved.x && saved.y) {
      // From here on the outline holds the fitted coordinates. This has to wait until the serif
      // and curve steps are done, as they are given both versions.
      std::copy(saved.x + p0, saved.x + p1 + 1, o.points.x + p0);
      std::copy(saved.y + p0, saved.y + p1 + 1, o.points.y + p0);
    }
    if (hints) {
      if (kind == 2 || kind == 3) {
        st = stem_extreme_counters(o, moved, vertical, horizontal, v_curves, h_curves, c0, c1, r1, p);
        if (st != kStemOk) return st;
      }
      if (sw == 1) {
        st = stem_outer_counters(o, moved, horizontal, h_curves, p, c0, c1, r1);
        if (st != kStemOk) return st;
      }
      if (opt & 0x40) {
        st = stem_merge_groups(horizontal, vertical, h_curves, v_curves);
        if (st != kStemOk) return st;
      }
      // The horizontal counter is passed before the vertical one, the reverse of the order of the
      // two lists.
      st = stem_write_hint_lists(o, p, vertical, horizontal, h_counter, v_counter);
      if (st != kStemOk) return st;
    }
    // The four lists serve the next run too, so partner counts from this one must not remain.
    stem_list_reset_partner_counts(vertical);
    stem_list_reset_partner_counts(horizontal);
    stem_list_reset_partner_counts(v_curves);
    stem_list_reset_partner_counts(h_curves);
  }
  if (hints) {
    if (v_counter == 0 && h_counter == 0) ++o.empty_group_count;
    // The reserved slot can lie outside the storage when nothing was appended after it: slot 50 in
    // a list of capacity 50 needs one growth, to 100.
    while (v_slot >= vh.capacity || !vh.items)
      if (int16_t s = hint_list_grow(vh); s != kStemOk) return s;
    while (h_slot >= hh.capacity || !hh.items)
      if (int16_t s = hint_list_grow(hh); s != kStemOk) return s;
    vh.items[v_slot] = static_cast<int16_t>(v_counter);
    hh.items[h_slot] = static_cast<int16_t>(h_counter);
  }
  return kStemOk;
}

// Adds room for 50 items. Without storage the old capacity is taken as 0, whatever the field says.
// The list's fields change only after the allocation succeeded.
int16_t hint_list_grow(HintIndexList& l) {
  const int32_t old_cap = l.items ? l.capacity : 0;
  int16_t* items = l.items;
  if (!items) {
    if (!alloc_array(items, static_cast<std::size_t>(old_cap + 50))) return kStemNoMemory;
  } else if (!grow_array(items, static_cast<std::size_t>(old_cap), static_cast<std::size_t>(old_cap + 50))) {
    return kStemNoMemory;
  }
  l.items = items;
  l.capacity = old_cap + 50;
  return kStemOk;
}

void hint_list_free(HintIndexList& l) {
  release_array(l.items);
  l.count = 0;
  l.capacity = 0;
}

// The result is minus the larger of nx + 4 and ny, taken as an unsigned 16-bit number. With 6 x
// zones and 8 y zones that is -10, or 65526; with 2 and 8 it is -8, or 65528.
int32_t stem_reference_threshold(const StemParams& p) {
  const int32_t nx = p.x_zones.count, ny = p.y_zones.count;
  const int32_t t = static_cast<int16_t>(ny - 4) < nx ? -(nx + 4) : -ny;
  return static_cast<uint16_t>(static_cast<int16_t>(t));
}

// Writes one master stem followed by its partners. The counter goes up once per stem, not per
// item, although a stem may take two items. After a failure the items already appended stay in the
// list.
int16_t stem_write_hint_entry(HintIndexList& l, const StemList& s, int32_t head, int32_t& counter,
                              int32_t threshold) {
  const StemEntry& h = s.entries[head];
  ++counter;
  // A point number has 13 bits in an item, so 8191 is the largest; a higher one would run into the
  // edge bits. Point 12 with both edge bits set becomes 0x600C.
  if (h.first_point < 0 || h.first_point > 8191) return kStemPointIndex;
  int32_t item = h.first_point | edge_bits(h.flags);
  // Bit 0x8000 announces that a second item, the reference, follows this one.
  if (h.flags & ef::kSecondReference) item |= 0x8000;
  if (int16_t st = hint_append(l, item); st != kStemOk) return st;
  if (h.flags & ef::kSecondReference)
    if (int16_t st = hint_append(l, h.match); st != kStemOk) return st;
  if (!(h.flags & ef::kHasPartners)) return kStemOk;
  for (int16_t k = 0; k < h.partner_count; ++k) {
    const int32_t mi = h.partners[k];
    // A partner index outside the list is skipped without an error and is not counted.
    if (mi < 0 || mi >= s.count) continue;
    const StemEntry& m = s.entries[mi];
    ++counter;
    if (m.first_point < 0 || m.first_point > 8191) return kStemPointIndex;
    if (int16_t st = hint_append(l, m.first_point | edge_bits(m.flags) | 0x8000); st != kStemOk) return st;
    int32_t ref;
    // With a threshold of 65526, a master of 65530 is written as it stands, a master of 3 stands
    // for the first point of entry 3, and 65526 itself means the head's first point.
    if (m.master > threshold) {
      ref = m.master;
    } else if (m.master < threshold) {
      if (m.master < 0 || m.master >= s.count) return kStemPointIndex;
      ref = s.entries[m.master].first_point;
      if (ref < 0 || ref > 8191) return kStemPointIndex;
    } else {
      ref = h.first_point;
    }
    if (int16_t st = hint_append(l, ref); st != kStemOk) return st;
  }
  return kStemOk;
}

// Partners are reached through their master, so only master entries are written from here.
int16_t stem_write_hint_list(HintIndexList& l, StemList& s, int32_t& counter, int32_t threshold) {
  int32_t zone_entries = 0;
  for (int32_t k = 0; k < s.count; ++k) {
    const StemEntry& e = s.entries[k];
    if (e.flags & ef::kMaster) {
      if (int16_t st = stem_write_hint_entry(l, s, k, counter, threshold); st != kStemOk) return st;
    } else if (e.flags & ef::kUnpaired) {
      ++zone_entries;
    }
  }
  // Shortening the count drops entries from the end of the list, which removes the unpaired ones
  // only if they stand last.
  s.count -= zone_entries;
  return kStemOk;
}

int16_t stem_write_hint_lists(StemOutline& o, const StemParams& p, StemList& vertical, StemList& horizontal,
                              int32_t& horizontal_count, int32_t& vertical_count) {
  const int32_t t = stem_reference_threshold(p);
  if (int16_t st = stem_write_hint_list(o.vertical_hints, vertical, vertical_count, t); st != kStemOk) return st;
  return stem_write_hint_list(o.horizontal_hints, horizontal, horizontal_count, t);
}

// Groups the measured values and, if that joined any of them, analyses all groups a second time.
// The parameters are changed for the repeat and set back before returning; every failure after
// that change is held in st so that the code below still runs.
int16_t stem_analyse_character(StemLineCounts& counts, StemValueList* values, StemOutline& o, StemParams& p,
                               const int32_t* start_counts) {
  StemLineList local[7];
  auto free_local = [&] {
    for (auto& l : local) line_list_free(l);
  };
  for (auto& l : local) {
    line_list_init(l);
    if (line_list_alloc(l) != kStemOk) {
      free_local();
      return kStemNoMemory;
    }
  }
  // y lists first (2, 4, 6), then x (1, 3, 7, 5).
  static const int order[7] = {1, 3, 5, 0, 2, 6, 4};
  int16_t last = kStemOk;
  bool made = false;
  for (int k : order) {
    // Even indices pass direction 1 and odd ones 0, matching the order above: 1, 3 and 5 come
    // first.
    const int16_t s = group_stem_values(values[k], local[k], &p, start_counts[k], k % 2 == 0 ? 1 : 0);
    if (s == kStemNoMemory) {
      last = s;
      break;
    }
    if (s == kStemGroupsJoined) made = true;
    // Joined groups count as success here and are remembered in made. Statuses other than lack of
    // memory do not stop the loop, so last holds that of the latest list.
    last = s == kStemGroupsJoined ? int16_t{kStemOk} : s;
  }
  // When nothing was joined a repeat would change nothing, so the earlier result stands.
  if (!made || last == kStemNoMemory) {
    free_local();
    return last;
  }

  // Cuts each list back to its starting count at most; a shorter list is not lengthened.
  for (int k = 0; k < 7; ++k) values[k].count = std::min(values[k].count, start_counts[k]);
  const int32_t xr = p.x_resolution, yr = p.y_resolution;
  const double xs = p.x_grid_step, ys = p.y_grid_step;
  p.x_resolution = p.y_resolution = 15000;
  p.x_grid_step = p.y_grid_step = 1.0;
  // For the repeat each zone's grid position is its plain value, unrounded.
  for (StemZoneTable* z : {&p.x_zones, &p.y_zones})
    for (int32_t k = 0; k < z->count; ++k) z->zones[k].grid = z->zones[k].value;
  counts.vertical = 0;
  counts.horizontal = 0;
  stem_classify_lines(o, counts, p);

  StemList v{}, h{}, vc{}, hc{};
  StemSavedPoints saved;
  int16_t st = stem_alloc_stem_lists(counts, v, h, vc, hc, p);
  if (st == kStemOk) st = stem_alloc_saved_points(saved, o.points.count);
  if (st == kStemOk) {
    p.flags = static_cast<int16_t>(p.flags | 0x20 | kRepeating);
    st = stem_collect_serifs(o, p, values[4], local[4]);
    if (st == kStemOk) {
      // Each group counts itself again during the repeat, so the earlier total must go.
      o.empty_group_count = 0;
      int32_t first = 0;
      // Each group begins where the one before ended: group_last 1 and 3 give contours 0-1 and
      // 2-3. The first failure ends the loop.
      for (int32_t g = 0; g < o.contours.group_count && st == kStemOk; ++g) {
        const int32_t last_c = o.contours.group_last[g];
        st = stem_analyse_group(o, p, saved, values, local, v, h, vc, hc, first, last_c);
        first = last_c + 1;
      }
    }
  }
  p.flags = static_cast<int16_t>(p.flags & ~(0x20 | kRepeating));
  p.x_resolution = xr;
  p.y_resolution = yr;
  p.x_grid_step = xs;
  p.y_grid_step = ys;
  // The zone positions are not restored from a copy but rounded again from their values with the
  // original step.
  for (int32_t k = 0; k < p.y_zones.count; ++k)
    p.y_zones.zones[k].grid = round_to_step(p.y_zones.zones[k].value, ys);
  for (int32_t k = 0; k < p.x_zones.count; ++k)
    p.x_zones.zones[k].grid = round_to_step(p.x_zones.zones[k].value, xs);
  stem_free_saved_points(saved);
  for (StemList* l : {&v, &h, &vc, &hc}) stem_list_free(*l);
  free_local();
  return st;
}

void stem_fit_positions(StemOutline& o, StemList& l, const StemParams& p, double step, int16_t dir) {
  (void)o;
  for (int32_t k = 0; k < l.count; ++k) {
    StemEntry& e = l.entries[k];
    // Entries already marked as paired or linked are not positioned here.
    if (e.flags & (ef::kPaired | ef::kLinked)) continue;
    stem_grid_position(e, step, dir, p);
  }
}

void stem_round_contour_starts(StemOutline& o, const StemParams& p) {
  const StemContourSet& c = o.contours;
  for (int32_t k = 0; k < c.contour_count; ++k) {
    int32_t first, last;
    contour_point_range(c.contour_last, k, first, last);
    // Only contours lying wholly behind the character's own o.point_count points are meant, and
    // only those with at least two points. The last test keeps first + 1 inside the arrays.
    if (first < o.point_count || first + 1 > last || first + 1 >= o.points.count) continue;
    if (!(o.points.flags[first + 1] & pf::kStart)) continue;
    o.points.x[first] = round_to_step(o.points.x[first], p.x_grid_step);
    o.points.y[first] = round_to_step(o.points.y[first], p.y_grid_step);
  }
}

void stem_fit_metrics(StemOutline& o, const StemParams& p) {
  const double old_min = o.x_min, old_max = o.x_max;
  // Points after o.point_count do not count towards the bounding box.
  const int32_t n = std::min(o.point_count, o.points.count);
  min_max_doubles(o.points.x, n, o.x_min, o.x_max);
  min_max_doubles(o.points.y, n, o.y_min, o.y_max);
  const bool fit = fitting_on(p.flags);
  if (fit) o.x_min = round_to_step(o.x_min, p.x_grid_step);
  if (p.flags & sp::kKeepSideBearings) {
    // The bearings take up the change, so the set width stays the same. An outline from 50 to 300
    // that becomes 48 to 310 loses 2 on the left and 10 on the right while the extent grows by 12.
    // If the extent is unchanged, a mere shift leaves the bearings alone.
    if (o.x_max - o.x_min != old_max - old_min) {
      o.left_side_bearing += o.x_min - old_min;
      o.right_side_bearing -= o.x_max - old_max;
      o.extent = o.x_max - o.x_min;
    }
  } else {
    if (fit) {
      o.left_side_bearing = round_to_step(o.left_side_bearing, p.x_grid_step);
      o.right_side_bearing = round_to_step(o.right_side_bearing, p.x_grid_step);
    }
    // In this branch the set width follows the new extent instead of being held.
    o.extent = o.x_max - o.x_min;
  }
  o.set_width = o.right_side_bearing + o.left_side_bearing + o.extent;
}

}  // namespace orl::stems
