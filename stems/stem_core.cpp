/*
 * Recognises the stems of one character outline and, in negative modes, moves its points to fitted
 * positions as well. stem_recognition allocates the work sets, has stem_check_fill load the
 * caller's points and default parameters, runs stem_core and copies results and serifs into the
 * caller's arrays. stem_core decodes the mode word, classifies curves and lines, then sends runs
 * of contours through process_run, where edges are paired, fitted and stored; diagonals,
 * candidates and result collection follow. The global width settings stem_x_width_setting and
 * stem_y_width_setting are an unseen input of many passes: helpers set them to 0 around a pass and
 * put them back. The edge lists are reused from run to run, so a run has to leave them with their
 * true counts.
 */
#include "stems/stem_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stems/classify.h"
#include "stems/curve_fitting.h"
#include "stems/curve_stems.h"
#include "stems/diagonal.h"
#include "stems/line_stems.h"
#include "stems/outline_moves.h"
#include "stems/shared_edges.h"
#include "stems/stem_merge.h"
#include "stems/curve_runs.h"
#include "stems/ecd.h"
#include "stems/job_setup.h"
#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/stem_memory.h"
#include "stems/stem_results.h"
#include "stems/stem_utils.h"
#include "stems/zone_serifs.h"

namespace orl::stems {

// Peels two option offsets off the word before reading the mode itself. The thresholds leave room
// for modes down to -43: 10000 - 43 is 9957, just above 9956, and 1000 - 43 is 957, just above
// 956. So 970 means mode -30 with keep_extremes, and 10970 loses 10000, then 1000, and means -30
// with both options. A new mode below -43 would need both thresholds lowered.
StemMode decode_stem_mode(int16_t word) {
  StemMode m;
  int32_t v = word;
  if (v > 9956) {
    v -= 10000;
    m.extremum_list = true;
  }
  if (v > 956) {
    v -= 1000;
    m.keep_extremes = true;
  }
  // The three words share run mode -40 and differ in the submode: -40 gives 0, -41 gives 1 and -42
  // gives 2.
  if (v == -40 || v == -41 || v == -42) {
    m.ecd_submode = -v - 40;
    v = -40;
  }
  if (v < 0) {
    m.run_mode = static_cast<int16_t>(v);
    // Mode -40 is excluded here, so it takes none of the steps that save, fit and copy back
    // points, although it counts as a grid mode below.
    m.negative = v != -40;
    v = -v;
    // Modes -1 to -9 keep their absolute value as the variant, which later picks the candidate
    // search; from -10 down the variant is 0 and that search is skipped.
    if (m.run_mode <= -10) {
      m.grid = true;
      v = 0;
    }
    m.ecd = m.run_mode == -40;
    m.steps_in_grid = m.run_mode == -10;
    m.hide_single = m.run_mode == -20 || m.run_mode == -30 || m.run_mode == -43;
    m.extra_state = m.run_mode == -43;
  }
  m.variant = static_cast<int16_t>(v);
  return m;
}

namespace {

double dist(const StemQuad& q, int a, int b) { return std::hypot(q.x[a] - q.x[b], q.y[a] - q.y[b]); }

// A width setting of one axis for a stem of width w as a factor: a positive
// setting is the factor itself, a negative one a width (absolute above
// -15000, w + setting + 30000 below); 0 leaves the axis unchanged.
double width_factor(double setting, double w) {
  // With w = 200, a setting of 1.5, one of -300 and one of -29900 give the same factor: 300 / 200
  // is 1.5, and 200 - 29900 + 30000 is 300 again. The test for w == 0 protects the division and
  // comes after the positive case, which does not need w.
  if (setting > 0) return setting;
  if (setting == 0 || w == 0) return 1.0;
  const double width = setting >= -15000.0 ? -setting : w + setting + 30000.0;
  return width / w;
}

// Two entries for the edges at a and b (the coordinates of an end pair),
// their fitted positions spread about the centre by q; each entry's master
// field holds the truncated position of the other.
int16_t append_end_pair(StemList& l, double a, double b, double oa, double ob, double step, bool set_width,
                        double change, double widen) {
  // Without set_width, a = 100, b = 300 and step = 0.5 give half = 100, centre = 200 and q = 50,
  // so the fitted positions are 150 and 250 while the positions stay 100 and 300, with masters 300
  // and 100. The order of a and b does not matter.
  double lo = std::min(a, b), hi = std::max(a, b);
  const double half = (hi - lo) / 2, centre = lo + half;
  const double q = set_width ? half + change : step * half;
  // Half width and centre are taken before this line, so the widening shifts the stored positions
  // and masters but not the fitted positions.
  if (set_width) lo -= widen, hi += widen;
  StemEntry e;
  e.extent = {oa, ob};
  e.position = lo;
  e.fitted = centre - q;
  e.master = static_cast<int32_t>(std::trunc(hi));
  if (stem_list_append(l, e) != kStemOk) return kStemNoMemory;
  e.position = hi;
  e.fitted = centre + q;
  e.master = static_cast<int32_t>(std::trunc(lo));
  return stem_list_append(l, e);
}

}  // namespace

// Points 0 and 1 form one edge of the stem, points 2 and 3 the other. The lengths of the two cross
// connections 0-2 and 1-3 decide which ends are pulled in.
void extra_pull_end_points(StemQuad& s) {
  const double l12 = dist(s, 0, 1), l34 = dist(s, 2, 3);
  if (l12 == 0 || l34 == 0) return;  // a point edge has no end to pull
  // r is the longer edge over the shorter one, hence at least 1; the zero lengths that would break
  // the division have already returned.
  double r = std::sqrt(l12 * l12 / (l34 * l34));
  if (r < 1) r = 1 / r;
  const double d13 = dist(s, 0, 2), d24 = dist(s, 1, 3), d14 = dist(s, 0, 3), d23 = dist(s, 1, 2);
  const StemQuad before = s;
  auto pull = [&](int k, int other) {
    auto move = [&](double* v, const double* v0) {
      const double hi = std::max(v0[k], v0[other]), lo = std::min(v0[k], v0[other]);
      v[k] = hi - (hi - lo) / r;
    };
    move(s.x, before.x);
    move(s.y, before.y);
  };
  // The longer of the connections 0-2 and 1-3 picks the side: points 1 and 3 may move when 1-3 is
  // longer, points 0 and 2 when 0-2 is longer, and none when they are equal. At most one end of an
  // edge is therefore moved.
  if (d24 > d13 && d24 > d14) pull(1, 0);
  if (d24 < d13 && d13 > d23) pull(0, 1);
  if (d24 > d13 && d24 > d23) pull(3, 2);
  if (d24 < d13 && d13 > d14) pull(2, 3);
}

// Turns one stem into edge entries for both axes: the end pair 0-2 and the end pair 1-3 add two
// entries apiece. An axis whose setting is 0 gets none, which leaves its list empty for the
// callers that copy from it.
int16_t extra_stem_entries(const StemQuad& s, bool set_width, StemList& vertical, StemList& horizontal) {
  const double sx = stem_x_width_setting, sy = stem_y_width_setting;
  double cx13 = 0, cx24 = 0, cy13 = 0, cy24 = 0, widen = 0;
  if (set_width) {
    double l13, ux13, uy13, l24, ux24, uy24;
    segment_direction(s.x[0], s.y[0], s.x[2], s.y[2], l13, ux13, uy13);
    segment_direction(s.x[1], s.y[1], s.x[3], s.y[3], l24, ux24, uy24);
    const double e1 = dist(s, 0, 1), e2 = dist(s, 2, 3);
    // When one edge is more than 1.25 times as long as the other, the two connections may run in
    // quite different directions. One direction then serves both pairs: that of 0-2 if point 2
    // lies nearer to point 0 than to point 1, otherwise that of 1-3.
    if (e1 > 1.25 * e2 || e2 > 1.25 * e1) {
      if (dist(s, 1, 2) > dist(s, 0, 2)) {
        ux24 = ux13, uy24 = uy13;
      } else {
        ux13 = ux24, uy13 = uy24;
      }
    }
    // The factor becomes half the change in width along the axis, as append_end_pair adds it on
    // both sides. With w = 200, a direction part of 0.6 and factor 1.5 the change is 0.5 * 120 / 2
    // = 30, so a pair 120 apart is fitted 180 apart.
    const double fx = width_factor(sx, s.w), fy = width_factor(sy, s.w);
    cx13 = (fx - 1) * std::fabs(s.w * ux13) / 2;
    cx24 = (fx - 1) * std::fabs(s.w * ux24) / 2;
    cy13 = (fy - 1) * std::fabs(s.w * uy13) / 2;
    cy24 = (fy - 1) * std::fabs(s.w * uy24) / 2;
    widen = s.w / 15000.0;
  }
  if (sx != 0) {
    if (append_end_pair(vertical, s.x[0], s.x[2], s.y[0], s.y[2], sx, set_width, cx13, widen) != kStemOk ||
        append_end_pair(vertical, s.x[1], s.x[3], s.y[1], s.y[3], sx, set_width, cx24, widen) != kStemOk)
      return kStemNoMemory;
  }
  if (sy != 0) {
    if (append_end_pair(horizontal, s.y[0], s.y[2], s.x[0], s.x[2], sy, set_width, cy13, widen) != kStemOk ||
        append_end_pair(horizontal, s.y[1], s.y[3], s.x[1], s.x[3], sy, set_width, cy24, widen) != kStemOk)
      return kStemNoMemory;
  }
  return kStemOk;
}

// In the extra lists the master field holds a truncated coordinate, not an index as in the main
// list. An edge with partners at 120.7 and 300.2 is therefore appended twice, with masters 120 and
// 300. The indices refer to main, so main must keep its order until this is done.
int16_t merge_into_extra(StemList& extra, const StemList& main) {
  // An index outside the list is passed on unchanged as the fallback instead of being followed.
  auto position_of = [&](int32_t k, int32_t fallback) {
    return k >= 0 && k < main.count ? static_cast<int32_t>(std::trunc(main.entries[k].position)) : fallback;
  };
  for (int32_t i = 0; i < main.count; ++i) {
    const StemEntry& e = main.entries[i];
    StemEntry c = e;
    if (e.partner_count > 0) {
      for (int16_t j = 0; j < e.partner_count; ++j) {
        c.master = position_of(e.partners[j], e.master);
        if (stem_list_append(extra, c) != kStemOk) return kStemNoMemory;
      }
      continue;
    }
    if (e.flags & ef::kLinked) {
      c.master = position_of(e.master, e.master);
    } else {
      // An edge with neither partners nor a link still enters the extra list, marked as unpaired,
      // so that its position takes part in the later passes.
      c.flags |= ef::kUnpaired;
      c.master = kUnpairedMaster;
    }
    if (stem_list_append(extra, c) != kStemOk) return kStemNoMemory;
  }
  return kStemOk;
}

// Looks among the partners of a master with several for one that has an unlinked twin at exactly
// the same position. That partner is cut loose from the master and takes over the twin's fitted
// position, so the two coinciding edges agree.
void release_duplicate_partners(StemList& l) {
  StemEntry* E = l.entries;
  for (int32_t i = 0; i < l.count; ++i) {
    if (E[i].partner_count <= 1) continue;
    for (int16_t j = 0; j < E[i].partner_count; ++j) {
      const int32_t q = E[i].partners[j];
      if (q < 0 || q >= l.count) continue;
      int32_t u = 0;
      while (u < l.count && (u == q || (E[u].flags & ef::kLinked) || E[u].position != E[q].position)) ++u;
      if (u == l.count) continue;
      stem_remove_partner(q, l);
      E[q].flags &= static_cast<int16_t>(~(ef::kDeleted | ef::kLinked | ef::kMaster));
      E[q].fitted = E[u].fitted;
      // One release per master is the limit; leaving the loop also avoids walking the partner list
      // further after stem_remove_partner has been called on it.
      break;
    }
  }
}

// Moves a whole stem group so that the width error is shared by both sides; apart from grid
// rounding the fitted widths stay as they are. Example: master 100 fitted at 100, partner 180
// fitted at 184. d is (80 - 84) / 2 = -2, and the stem becomes 98 to 182, centred on 140 like the
// original.
void even_partner_widths(StemList& l, double step) {
  StemEntry* E = l.entries;
  auto on_grid = [&](double v) { return step != 0 ? round_half_away(v / step) * step : v; };
  for (int32_t i = 0; i < l.count; ++i) {
    StemEntry& e = E[i];
    if ((e.flags & ef::kLinked) || e.partner_count < 1) continue;
    int32_t best = -1;
    double longest = -1;
    for (int16_t j = 0; j < e.partner_count; ++j) {
      const int32_t q = e.partners[j];
      if (q < 0 || q >= l.count) continue;
      const double len = std::fabs(E[q].extent.to - E[q].extent.from);
      // The partner with the longest extent stands for the group, and on equal lengths the later
      // one wins. Starting from -1 lets an extent of length 0 qualify too.
      if (len >= longest) best = q, longest = len;
    }
    // The formula for d takes the master as practically unmoved, so groups whose master was fitted
    // 1 or more away from its position are left alone.
    if (best < 0 || !(std::fabs(e.fitted - e.position) < 1)) continue;
    const StemEntry& b = E[best];
    double d = (std::fabs(e.position - b.position) - std::fabs(e.fitted - b.fitted)) / 2;
    // A master on the high side has to move the other way: master 180 with partner 100 fitted at
    // 96 gives d = +2 and again 98 to 182.
    if (e.position > b.position) d = -d;
    e.fitted = on_grid(e.fitted + d);
    for (int16_t j = 0; j < e.partner_count; ++j) {
      const int32_t q = e.partners[j];
      // The test q != i keeps the master from being shifted a second time if it appears among its
      // own partners.
      if (q >= 0 && q < l.count && q != i) E[q].fitted = on_grid(E[q].fitted + d);
    }
  }
}

namespace {

constexpr const char* kMemoryText = " error allocating memory ! \n";
constexpr const char* kFailedText = " error during stem rcognition ! \n";
constexpr const char* kOverflowText = " stem rcognition overflow ! \n";

// The work lists of one stem_core run, released on every path.
struct CoreLists {
  bool serifs = false;
  // The numbers in the note count from one, so values[0] holds the straight x values and values[6]
  // the serifs. The order differs from that of refs, and an index of one array must not be used
  // for the other. The members start out empty because the destructor releases every list, even
  // after an early return.
  StemValueList values[7] = {};  // 1, 2 straight x, y; 3, 4 mixed x, y; 5, 6 curved y, x; 7 serifs
  StemLineList refs[7] = {};     // straight y, curved y, mixed y, straight x, curved x, mixed x, serifs
  StemList vertical = {}, horizontal = {}, x_extrema = {}, y_extrema = {};
  // Extra-stem states: the extra lists used by the runs and the prepared
  // entries they are filled from.
  StemList extra_v = {}, extra_h = {}, staged_v = {}, staged_h = {};
  // Filled in negative modes with the run's original coordinates and then changed by the fitting
  // passes. The outline keeps its own coordinates meanwhile, and process_run copies these arrays
  // back to it at the end.
  double* saved_x = nullptr;
  double* saved_y = nullptr;
  ~CoreLists() {
    for (int k = 0; k < 7; ++k) {
      value_list_free(values[k]);
      line_list_free(refs[k]);
    }
    stem_list_free(vertical);
    stem_list_free(horizontal);
    stem_list_free(x_extrema);
    stem_list_free(y_extrema);
    free_extra();
    release_array(saved_x);
    release_array(saved_y);
  }
  void free_extra() {
    stem_list_free(extra_v);
    stem_list_free(extra_h);
    stem_list_free(staged_v);
    stem_list_free(staged_h);
  }
};

// Indexes CoreLists::refs and must stay in step with the tables lo, hi and pair_of in stem_core.
// The serif entry has to remain last, because it is left unallocated when no serifs are requested.
enum Ref { kRefStraightY, kRefCurvedY, kRefMixedY, kRefStraightX, kRefCurvedX, kRefMixedX, kRefSerif };

// The four guide zones of a negative mode: baseline and descender bottom
// zones, cap height and x-height top zones.
int16_t build_guide_zones(StemParams& p, const float (&g)[4]) {
  // Clearing comes first, since the zone table is then allocated anew; stem_core releases it
  // through its finish helper on every later exit in a negative mode.
  stem_clear_params(p);
  StemZoneTable& t = p.y_zones;
  if (!alloc_array(t.zones, 4) || !alloc_array(t.flags, 4)) return kStemNoMemory;
  t.capacity = t.count = 4;
  const int16_t kind[4] = {zf::kBottom, zf::kTop, zf::kTop, zf::kBottom};
  for (int k = 0; k < 4; ++k) {
    t.zones[k].value = g[k];
    // The zone keeps both its exact height and the height rounded to the y step: 1234.6 with step
    // 1 gives 1235. A step of 0 would break the division, so the height then stays unrounded.
    t.zones[k].grid = p.y_grid_step != 0.0 ? round_half_away(g[k] / p.y_grid_step) * p.y_grid_step : g[k];
    t.flags[k] = kind[k];
  }
  return kStemOk;
}

// Contour c opens a new run unless it is the group's first contour: a filled
// contour (flag 2) after the previous one.
bool run_ends_after(const StemOutline& o, int32_t c, int32_t group_last, bool cut_at_filled) {
  // This test has to come first: it keeps the look at contour c + 1 inside the group.
  if (c >= group_last) return true;
  return cut_at_filled && (o.contours.contour_flags[c + 1] & cf::kFilled);
}

// Everything one run of contours needs from stem_core.
struct RunContext {
  StemOutline& o;
  StemParams& p;
  const StemMode& m;
  CoreLists& lists;
  StemPairSet& pairs;
  const DiagonalStemSet& diagonals;
  bool serifs;
  // Starts as stem_core's state and lasts across the runs. keep_run_diagonals may set it to 0, and
  // stem_core reads it after the last run to decide whether to search for diagonals.
  int state;
  float grid_x, grid_y;
  bool extra_ran = false;
};

// Copies the entries of src to the end of dst. 0 or 1004.
int16_t append_entries(StemList& dst, const StemList& src, int32_t from, int32_t to) {
  // The end is clipped to the source's count, so copying a stem's four entries from a list left
  // empty by a zero width setting copies nothing and is no error.
  for (int32_t k = from; k < to && k < src.count; ++k)
    if (stem_list_append(dst, src.entries[k]) != kStemOk) return kStemNoMemory;
  return kStemOk;
}

// The extra-stem section before the runs: the stems found so far, as edge
// entries of the extra lists.
int16_t prepare_extra_stems(StemOutline& o, PointWork& pw, DiagonalStemSet& d, StemCandidateSet& c,
                            const StemLineCounts& counts, CoreLists& L, int& state) {
  // State 2 works from the stem candidates and state -1 from the diagonals alone, while state 1
  // collects both. In state -1 the candidate counts are zeroed because they enter the list sizes
  // below.
  if (state != 2) {
    if (int16_t st = stem_find_diagonals(o, pw, d); st != kStemOk) return st;
  }
  if (state == -1) {
    c.run_count = c.k8_count = c.linked_target_count = 0;
    c.seg_count = c.k9_count = c.k10_count = c.k11_count = 0;
  } else if (int16_t st = stem_candidates_all(o, pw, c); st != kStemOk) {
    return st;
  }
  const bool sx = stem_x_width_setting != 0.0f, sy = stem_y_width_setting != 0.0f;
  // Every stem can add four entries to an axis, two for each of its end pairs; an axis with
  // setting 0 needs no room for them.
  const int32_t k = 4 * (d.count + c.k8_count + c.k9_count + c.k10_count + c.k11_count);
  const int32_t nv = counts.vertical + (sx ? k : 0), nh = counts.horizontal + (sy ? k : 0);
  if (stem_list_alloc(L.extra_v, nv) != kStemOk || stem_list_alloc(L.staged_v, nv) != kStemOk ||
      stem_list_alloc(L.extra_h, nh) != kStemOk || stem_list_alloc(L.staged_h, nh) != kStemOk)
    return kStemNoMemory;
  if (sx || sy) {
    const bool set_width = state == 2;
    auto take = [&](const double* x1, const double* y1, const double* x2, const double* y2, const double* x3,
                    const double* y3, const double* x4, const double* y4, const double* value, int32_t i) {
      StemQuad q;
      q.x[0] = x1[i], q.y[0] = y1[i], q.x[1] = x2[i], q.y[1] = y2[i];
      q.x[2] = x3[i], q.y[2] = y3[i], q.x[3] = x4[i], q.y[3] = y4[i];
      // Diagonals come without a width value. Their w of 0 makes the change and the widening in
      // extra_stem_entries 0, so with set_width they keep their place.
      q.w = value ? value[i] : 0.0;
      extra_pull_end_points(q);
      return extra_stem_entries(q, set_width, L.staged_v, L.staged_h);
    };
    struct Group {
      int32_t count;
      const double *x1, *y1, *x2, *y2, *x3, *y3, *x4, *y4, *value;
    };
    const Group groups[4] = {
        {c.k8_count, c.k8_x1, c.k8_y1, c.k8_x2, c.k8_y2, c.k8_x3, c.k8_y3, c.k8_x4, c.k8_y4, c.k8_value},
        {c.k10_count, c.k10_x1, c.k10_y1, c.k10_x2, c.k10_y2, c.k10_x3, c.k10_y3, c.k10_x4, c.k10_y4, c.k10_value},
        {c.k9_count, c.k9_x1, c.k9_y1, c.k9_x2, c.k9_y2, c.k9_x3, c.k9_y3, c.k9_x4, c.k9_y4, c.k9_value},
        {c.k11_count, c.k11_x1, c.k11_y1, c.k11_x2, c.k11_y2, c.k11_x3, c.k11_y3, c.k11_x4, c.k11_y4, c.k11_value},
    };
    // In state -1 the staged lists must hold nothing but diagonals, because keep_run_diagonals
    // finds the entries of diagonal i at 4 * i; candidates placed before them would shift that
    // index.
    if (state != -1)
      for (const Group& g : groups)
        for (int32_t i = 0; i < g.count; ++i)
          if (take(g.x1, g.y1, g.x2, g.y2, g.x3, g.y3, g.x4, g.y4, g.value, i) != kStemOk) return kStemNoMemory;
    for (int32_t i = 0; i < d.count; ++i)
      if (take(d.x1, d.y1, d.x2, d.y2, d.x3, d.y3, d.x4, d.y4, nullptr, i) != kStemOk) return kStemNoMemory;
  }
  if (append_entries(L.extra_v, L.staged_v, 0, L.staged_v.count) != kStemOk ||
      append_entries(L.extra_h, L.staged_h, 0, L.staged_h.count) != kStemOk)
    return kStemNoMemory;
  // With no extra edge at all, state 0 sends the runs down the ordinary path, and stem_core then
  // leaves extra_ran unset.
  if (state == -1 && L.extra_v.count == 0 && L.extra_h.count == 0) {
    L.free_extra();
    state = 0;
  }
  return kStemOk;
}

// State -1: the extra lists hold, for this run, the entries of the diagonal
// stems (four a stem and list) whose four points lie inside the run's box.
int16_t keep_run_diagonals(RunContext& r, double x0, double x1, double y0, double y1) {
  CoreLists& L = r.lists;
  const DiagonalStemSet& d = r.diagonals;
  // Only the counts go back to 0; the storage is kept and refilled from the staged lists, which
  // stay complete for the runs that follow.
  L.extra_v.count = L.extra_h.count = 0;
  for (int32_t i = 0; i < d.count; ++i) {
    const double xs[4] = {d.x1[i], d.x2[i], d.x3[i], d.x4[i]}, ys[4] = {d.y1[i], d.y2[i], d.y3[i], d.y4[i]};
    bool inside = true;
    // Points on the border of the box count as inside, and one point outside drops the whole stem.
    for (int k = 0; k < 4; ++k) inside &= xs[k] >= x0 && xs[k] <= x1 && ys[k] >= y0 && ys[k] <= y1;
    if (!inside) continue;
    if (append_entries(L.extra_v, L.staged_v, 4 * i, 4 * i + 4) != kStemOk ||
        append_entries(L.extra_h, L.staged_h, 4 * i, 4 * i + 4) != kStemOk)
      return kStemNoMemory;
  }
  if (L.extra_v.count == 0 && L.extra_h.count == 0) r.state = 0;
  return kStemOk;
}

// An extremum entry at the position of an extra edge is set aside (0x20)
// and loses its link.
void set_aside_extrema(StemList& extrema, const StemList& extra) {
  for (int32_t k = 0; k < extrema.count; ++k) {
    StemEntry& e = extrema.entries[k];
    bool hit = false;
    // Positions are compared exactly, without a tolerance. At this stage the extra list also
    // contains the merged main edges, so an extremum can be set aside because of those too.
    for (int32_t j = 0; j < extra.count && !hit; ++j) hit = extra.entries[j].position == e.position;
    if (!hit) continue;
    e.flags |= ef::kMaster;
    if (!(e.flags & ef::kLinked)) continue;
    e.flags &= static_cast<int16_t>(~ef::kLinked);
    // In the extremum lists master is an index, unlike in the extra lists, and it is checked
    // before use.
    if (e.master >= 0 && e.master < extrema.count) {
      StemEntry& m = extrema.entries[e.master];
      m.partner_count = 0;
      m.flags &= static_cast<int16_t>(~ef::kHasPartners);
    }
  }
}

// The main lists merged into the extra lists; the outline's x follows the
// vertical extra list.
int16_t merge_run_into_extra(RunContext& r, int32_t p0, int32_t p1) {
  // The order matters: the main edges are merged in and sorted first, then widths are scaled and
  // rounded for an axis with a non-zero setting, and the points follow last. The y points are left
  // to process_run, which is handed the horizontal extra list for that.
  CoreLists& L = r.lists;
  StemOutline& o = r.o;
  if (merge_into_extra(L.extra_h, L.horizontal) != kStemOk || merge_into_extra(L.extra_v, L.vertical) != kStemOk)
    return kStemNoMemory;
  if (stem_list_sort(L.extra_h) != kStemOk || stem_list_sort(L.extra_v) != kStemOk) return kStemNoMemory;
  if (r.m.run_mode != -43) {
    struct Axis {
      float setting;
      StemList& extra;
      StemList& extrema;
      double step;
    } axes[2] = {{stem_x_width_setting, L.extra_v, L.x_extrema, r.p.x_grid_step},
                 {stem_y_width_setting, L.extra_h, L.y_extrema, r.p.y_grid_step}};
    for (Axis& a : axes) {
      if (a.setting == 0.0f) continue;
      if (int16_t st = stem_scale_widths(a.extra); st != kStemOk) return st;
      for (int32_t k = 0; k < a.extra.count; ++k)
        if (a.step != 0) a.extra.entries[k].fitted = round_half_away(a.extra.entries[k].fitted / a.step) * a.step;
      set_aside_extrema(a.extrema, a.extra);
      // The minus sign is a signal to the later passes, not a size. process_run noted the true
      // counts beforehand and puts them back on success and on failure alike.
      a.extrema.count = -a.extrema.count;
    }
  }
  if (stem_list_sort(L.extra_h) != kStemOk || stem_list_sort(L.extra_v) != kStemOk) return kStemNoMemory;
  if (L.extra_v.count > 0) stem_interpolate_points(o.points.x, o.points.y, L.extra_v, L.saved_x, p0, p1);
  return kStemOk;
}

// Runs f with the stem grid steps set to 0 when `hide`, and restores them.
template <class F>
int16_t with_steps_hidden(bool hide, F f) {
  // The passes called by f read these globals themselves, so this is how a step is switched off
  // for them. A return inside f leaves just f, which means the settings come back after an error
  // as well. Code in f that tests the settings sees the zeros.
  const float x = stem_x_width_setting, y = stem_y_width_setting;
  if (hide) stem_x_width_setting = stem_y_width_setting = 0.0f;
  int16_t st = f();
  stem_x_width_setting = x;
  stem_y_width_setting = y;
  return st;
}

// The ordering step: a later edge whose extent overlaps its predecessor's
// and whose fitted position lies below it is moved up, with every later
// entry, to stay above it.
void keep_fitted_order(StemList& l) {
  // Relies on the list being in order of position. If an edge is fitted at 105 and its successor
  // at 103, d is 4: the successor goes to 107, two above, and all entries after it move by 4, so
  // their distances to one another stay the same.
  for (int32_t i = 0; i + 1 < l.count; ++i) {
    StemEntry& a = l.entries[i];
    StemEntry& b = l.entries[i + 1];
    const double lo = std::min(a.extent.from, a.extent.to), hi = std::max(a.extent.from, a.extent.to);
    // The comparisons are strict, so extents that merely touch count as overlapping.
    const bool below = b.extent.from < lo && b.extent.to < lo;
    const bool above = b.extent.from > hi && b.extent.to > hi;
    if (below || above || !(b.fitted < a.fitted)) continue;
    const double d = round_half_away(a.fitted - b.fitted + 2.0);
    for (int32_t k = i + 1; k < l.count; ++k) l.entries[k].fitted += d;
  }
}

// Handles contours c0 to c1 as one unit: pair straight edges, pair curve edges, join the two, and
// in negative modes resolve, merge and fit them and move the points. It ends by storing the pairs
// and marking points. All steps work on the point range p0 to p1, so the other runs' points are
// not copied back.
int16_t process_run(RunContext& r, int32_t c0, int32_t c1) {
  StemOutline& o = r.o;
  StemParams& p = r.p;
  const StemMode& m = r.m;
  CoreLists& L = r.lists;
  int32_t p0, p1, unused;
  contour_point_range(o.contours.contour_last, c0, p0, unused);
  contour_point_range(o.contours.contour_last, c1, unused, p1);
  // In state -1 the extra lists are cut down to the diagonals within this run's bounding box. This
  // comes before `extra` is worked out, because it may turn the state to 0.
  if (r.extra_ran && r.state == -1 && m.run_mode == -10) {
    double x0 = 999999, x1 = -999999, y0 = 999999, y1 = -999999;
    for (int32_t k = p0; k <= p1; ++k) {
      x0 = std::min(x0, o.points.x[k]), x1 = std::max(x1, o.points.x[k]);
      y0 = std::min(y0, o.points.y[k]), y1 = std::max(y1, o.points.y[k]);
    }
    if (keep_run_diagonals(r, x0, x1, y0, y1) != kStemOk) return kStemNoMemory;
  }
  const bool extra = r.extra_ran && (r.state == 2 || (r.state != 0 && m.run_mode == -10));
  if (m.negative) {
    std::copy(o.points.x + p0, o.points.x + p1 + 1, L.saved_x + p0);
    std::copy(o.points.y + p0, o.points.y + p1 + 1, L.saved_y + p0);
  }
  // Mode -30 hides the steps from the straight edge passes, mode -20 from the curve passes, and
  // mode -43 from both.
  const bool hide_straight = m.run_mode == -30 || m.run_mode == -43;
  const bool hide_curves = m.run_mode == -20 || m.run_mode == -43;
  int16_t st = with_steps_hidden(hide_straight, [&] {
    return stem_pair_straight_edges(o, p, L.values[0], L.refs[kRefStraightX], L.values[1], L.refs[kRefStraightY],
                                    L.vertical, L.horizontal, c0, c1, p0, p1);
  });
  if (st != kStemOk) return st;
  p.flags |= sp::kRounding;
  st = with_steps_hidden(hide_curves, [&] {
    return stem_pair_curve_edges(o, L.x_extrema, L.y_extrema, p, c0, c1, p0, p1);
  });
  if (st != kStemOk) return st;
  // Outside the grid modes the settings are 0 anyway, so this join sees zero steps in every mode.
  st = with_steps_hidden(m.grid, [&] {
    int16_t s = stem_join_curve_edges(L.vertical, L.x_extrema, o, p, 1, p0, p1, 1, L.refs[kRefMixedX], L.values[2]);
    if (s != kStemOk) return s;
    return stem_join_curve_edges(L.horizontal, L.y_extrema, o, p, 0, p0, p1, 1, L.refs[kRefMixedY], L.values[3]);
  });
  if (st != kStemOk) return st;

  if (m.negative) {
    // Taken before the passes below, which may negate the counts in merge_run_into_extra.
    const int32_t x_count = L.x_extrema.count, y_count = L.y_extrema.count;
    st = with_steps_hidden(hide_straight, [&]() -> int16_t {
      const int32_t keep = m.keep_extremes ? 1 : 0;
      StemList* lists[4] = {&L.vertical, &L.horizontal, &L.x_extrema, &L.y_extrema};
      for (int k = 0; k < 4; ++k) {
        // Even places in the array hold x edges and odd ones y edges; the grid step and the
        // outline limits passed along depend on that order.
        const bool x_dir = k % 2 == 0;
        int16_t s = stem_resolve_shared_edges(keep, m.run_mode, o.points, *lists[k], x_dir ? p.x_grid_step : p.y_grid_step,
                                              x_dir ? o.x_min : o.y_min, x_dir ? o.x_max : o.y_max);
        if (s != kStemOk) return s;
      }
      // The settings are read inside the hidden section, so in mode -30 they are 0 and this branch
      // is skipped there, just as in mode -43. Elsewhere, with serifs, vertical edges that found
      // no partner are marked as deleted.
      if (stem_x_width_setting != 0.0f && r.serifs && m.run_mode != -43)
        for (int32_t k = 0; k < L.vertical.count; ++k) {
          StemEntry& e = L.vertical.entries[k];
          if (!(e.flags & (ef::kLinked | ef::kHasPartners))) e.flags |= ef::kDeleted;
        }
      // Single-contour runs of mode -10 keep the widths of stems that share
      // an edge.
      const bool even_widths = m.run_mode == -10 && stem_x_width_setting != 0.0f && !r.serifs && r.state < 1 &&
                               c0 == c1;
      // Partners are released before coinciding stems are merged, and the widths are evened
      // afterwards on the merged result.
      if (even_widths) release_duplicate_partners(L.vertical);
      if (L.vertical.count > 0) {
        if (int16_t s = stem_merge_coinciding(o, L.vertical, p, p.x_grid_step, 1); s != kStemOk) return s;
      }
      if (L.horizontal.count > 0) {
        if (int16_t s = stem_merge_coinciding(o, L.horizontal, p, p.y_grid_step, 0); s != kStemOk) return s;
      }
      if (even_widths) even_partner_widths(L.vertical, p.x_grid_step);
      const StemList* y_list = &L.horizontal;
      if (extra) {
        if (int16_t s = merge_run_into_extra(r, p0, p1); s != kStemOk) return s;
        // From here the extra list replaces the horizontal list for moving the y points. The
        // ordering step applies to the main lists on the other branch alone.
        y_list = &L.extra_h;
      } else {
        keep_fitted_order(L.horizontal);
        keep_fitted_order(L.vertical);
        if (L.vertical.count > 0) stem_interpolate_points(o.points.x, o.points.y, L.vertical, L.saved_x, p0, p1);
      }
      if (y_list->count > 0) stem_interpolate_points(o.points.y, o.points.x, *y_list, L.saved_y, p0, p1);
      return kStemOk;
    });
    if (st != kStemOk) {
      L.x_extrema.count = x_count;
      L.y_extrema.count = y_count;
      return st;
    }
    if (r.state < 1 && m.extremum_list) {
      L.x_extrema.count = -L.x_extrema.count;
      L.y_extrema.count = -L.y_extrema.count;
    }
    // The finishing passes receive both views: o with the original coordinates and `moved` with
    // the fitted ones.
    StemPointSet moved = o.points;
    moved.x = L.saved_x;
    moved.y = L.saved_y;
    st = with_steps_hidden(hide_curves, [&]() -> int16_t {
      if (r.serifs) {
        if (int16_t s = serif_follow_zone(o, moved, c0, c1, p); s != kStemOk) return s;
      }
      return stem_finish_curves(L.y_extrema, L.x_extrema, L.values[4], L.values[5], L.refs[kRefCurvedY],
                                L.refs[kRefCurvedX], p, o, c0, c1, p0, p1, moved);
    });
    // The negated counts served the passes above; the lists keep their size.
    L.x_extrema.count = x_count;
    L.y_extrema.count = y_count;
    if (st != kStemOk) return st;
    // The outline takes its new coordinates here and not earlier, as the passes above still
    // compare against the original ones. An error before this point leaves the run's copies
    // unused.
    std::copy(L.saved_x + p0, L.saved_x + p1 + 1, o.points.x + p0);
    std::copy(L.saved_y + p0, L.saved_y + p1 + 1, o.points.y + p0);
  }
  stem_store_pairs(o, r.pairs, L.horizontal, L.vertical);
  stem_mark_matched_points(o.points, L.horizontal, L.y_extrema, p.y_limit, 0);
  stem_mark_matched_points(o.points, L.vertical, L.x_extrema, p.x_half_extent, 1);
  stem_list_reset_partner_counts(L.vertical);
  stem_list_reset_partner_counts(L.horizontal);
  stem_list_reset_partner_counts(L.x_extrema);
  stem_list_reset_partner_counts(L.y_extrema);
  return kStemOk;
}

}  // namespace

// On entry a negative point count asks for serifs, and the count is made positive again at once.
// On return, mode holds the decoded variant instead of the word passed in, so a second call needs
// the word set anew.
int16_t stem_core(int16_t& mode, StemOutline& o, DiagonalStemSet& diagonals, StemCandidateSet& candidates,
                  StemPairSet& pairs, StemResultSet& results, StemParams& p, PointWork& pw, const float* guides,
                  const StemCheckParams* check) {
  (void)check;
  int16_t status = kStemOk;
  bool serifs = false;
  if (o.point_count < 0) {
    o.point_count = -o.point_count;
    p.flags |= sp::kSerifsRequested;
    serifs = true;
  }
  // 0 runs without extra stems. 1 comes from a missing kKind11 flag, and adds the extra section in
  // mode -10. -1 means mode -10 with diagonals chosen per run. 2 belongs to mode -43. Parameters
  // from stem_check_fill have the flag set and so begin with 0.
  int state = 0;
  if (!(p.flags & sp::kKind11)) {
    p.flags |= sp::kKind11;
    state = 1;
  }
  stem_x_width_setting = 0.0f;
  stem_y_width_setting = 0.0f;

  // The search ranges are meant for an em of 15000 and scale with it: an em of 7500 halves 100 to
  // 4000 into 50 to 2000.
  const float f = static_cast<float>(p.em / 15000.0);
  float v_lo = 100.0f * f, v_hi = 4000.0f * f, h_lo = 100.0f * f, h_hi = 4000.0f * f;
  float s_lo = 100.0f * f, s_hi = 2000.0f * f;
  float g[4] = {0, 0, 0, 0};
  if (serifs && guides) {
    for (int k = 0; k < 4; ++k) g[k] = guides[k];
    // The fourth guide may be given with either sign: 300 and -300 both become -300.
    if (g[3] > 0) g[3] = -g[3];
  }

  const StemMode m = decode_stem_mode(mode);
  mode = m.variant;
  float ecd_step = 0.0f;
  if (m.grid) {
    // In grid modes the caller's steps move into the width settings and the parameters' own steps
    // become 1. finish does not undo this, so p still has steps of 1 afterwards.
    stem_x_width_setting = static_cast<float>(p.x_grid_step);
    stem_y_width_setting = static_cast<float>(p.y_grid_step);
    p.x_grid_step = 1.0;
    p.y_grid_step = 1.0;
  }
  if (m.ecd) {
    // The step is set apart and the settings cleared, so recognition runs as if no step were
    // given; the step is used at the very end, on the diagonal results.
    ecd_step = stem_x_width_setting;
    stem_x_width_setting = stem_y_width_setting = 0.0f;
  }
  if (m.run_mode == -10 && (p.flags & sp::kExtraStems)) {
    // The request flag is used up here, so another call with the same parameters does not repeat
    // it.
    p.flags &= ~sp::kExtraStems;
    state = -1;
  }
  if (m.extra_state) state = 2;
  if (m.steps_in_grid) {
    const float xs = stem_x_width_setting, ys = stem_y_width_setting;
    if (xs > 0) {
      v_lo /= xs, v_hi /= xs, s_lo /= xs, s_hi /= xs;
      // value_a and overlap_factor are shared by both axes and are divided once, by the larger
      // step, if that exceeds 1. The conditions here and in the y branch exclude each other: steps
      // of 2 and 4 divide by 4 alone, two steps of 2 by the x step alone.
      if (!(ys > xs) && xs > 1) p.value_a /= xs, p.overlap_factor /= xs;
    }
    if (ys > 0) {
      h_lo /= ys, h_hi /= ys;
      if (serifs) p.value_b /= ys, p.value_c /= ys;
      if (ys > xs && ys > 1) p.value_a /= ys, p.overlap_factor /= ys;
    }
  }
  const float grid_x = stem_x_width_setting, grid_y = stem_y_width_setting;
  stem_option_word = m.steps_in_grid ? 3 : 1;

  CoreLists lists;
  lists.serifs = serifs;
  const int32_t n = o.point_count;
  // Once the work lists exist, every exit goes through this helper. It puts the width settings
  // back and releases the parameter tables that negative modes allocate; the lists themselves go
  // with their destructor.
  auto finish = [&](int16_t st) {
    stem_x_width_setting = grid_x;
    stem_y_width_setting = grid_y;
    if (m.negative) stem_free_params(p);
    return st;
  };

  if (m.negative) {
    if (!alloc_array(lists.saved_x, std::max(n, 1)) || !alloc_array(lists.saved_y, std::max(n, 1)))
      return finish(kStemNoMemory);
    if (build_guide_zones(p, g) != kStemOk) return finish(kStemNoMemory);
  }

  StemLineCounts counts;
  stem_clear_line_counts(counts);
  pairs.horizontal_count = pairs.vertical_count = 0;
  const int lists_used = serifs ? 7 : 6;
  for (int k = 0; k < lists_used; ++k)
    if (value_list_alloc(lists.values[k]) != kStemOk) return finish(kStemNoMemory);
  // Follows the order of Ref: three y rows with the horizontal limits, three x rows with the
  // vertical ones, then the serifs.
  const float lo[7] = {h_lo, h_lo, h_lo, v_lo, v_lo, v_lo, s_lo};
  const float hi[7] = {h_hi, h_hi, h_hi, v_hi, v_hi, v_hi, s_hi};
  StemReferencePair* pair_of[7] = {&p.straight_y, &p.curved_y, &p.mixed_y, &p.straight_x,
                                   &p.curved_x,   &p.mixed_x,  &p.serif};
  for (int k = 0; k < lists_used; ++k) {
    if (line_list_make_range(lists.refs[k], lo[k], hi[k]) != kStemOk) return finish(kStemNoMemory);
    stem_reference_pair(*pair_of[k], lists.refs[k], p.flags);
  }

  p.x_half_extent = (o.x_max - o.x_min) / 2.0;
  // An outline with at most one point or no contour is a success without stems. The pair counts
  // and reference pairs have been set by then.
  if (n <= 1 || o.contours.contour_count < 1) return finish(kStemOk);
  o.contours.group_count = 1;
  o.contours.group_last[0] = o.contours.contour_count - 1;
  if (m.negative) p.flags |= sp::kKinds24To26;

  // Both classifiers run before the lists are allocated, as their counts give the list sizes.
  stem_classify_curves(o, p, counts);
  stem_classify_lines(o, counts, p);
  if (serifs) {
    status = stem_match_zones(o, p, lists.values[6], counts);
    if (status != kStemOk) return finish(status);
    stem_set_contour_starts(o.points, o.contours);
  }
  if (stem_list_alloc(lists.vertical, counts.vertical) != kStemOk ||
      stem_list_alloc(lists.horizontal, counts.horizontal) != kStemOk ||
      stem_list_alloc(lists.x_extrema, counts.x_extrema) != kStemOk ||
      stem_list_alloc(lists.y_extrema, counts.y_extrema) != kStemOk)
    return finish(kStemNoMemory);
  if (m.negative && serifs) {
    status = stem_collect_serifs(o, p, lists.values[6], lists.refs[kRefSerif]);
    if (status != kStemOk) return finish(status);
  }

  const bool extra_section = state == 2 || (state != 0 && m.run_mode == -10);
  if (extra_section) {
    status = prepare_extra_stems(o, pw, diagonals, candidates, counts, lists, state);
    if (status != kStemOk) return finish(status);
  }

  // The runs of each contour group: a run ends at the group's last contour
  // and before every filled contour, so that each filled contour opens a new
  // run with the holes that follow it.
  const bool cut_at_filled = !(state == 2 || (state == 1 && m.steps_in_grid));
  RunContext run{o, p, m, lists, pairs, diagonals, serifs, state, grid_x, grid_y};
  // prepare_extra_stems may have lowered the state to 0 and freed its lists, hence the second
  // condition.
  run.extra_ran = extra_section && state != 0;
  int32_t run_first = 0;
  for (int32_t grp = 0; grp < o.contours.group_count; ++grp) {
    const int32_t group_last = o.contours.group_last[grp];
    for (int32_t c = run_first; c <= group_last; ++c) {
      if (!run_ends_after(o, c, group_last, cut_at_filled)) continue;
      status = process_run(run, run_first, c);
      if (status != kStemOk) return finish(status);
      run_first = c + 1;
    }
  }
  // The runs come first, so in negative modes the diagonals are measured on the moved points.
  if (run.state == 0) {
    status = stem_find_diagonals(o, pw, diagonals);
    if (status != kStemOk) return finish(status);
  }

  // Variants 1 to 3 choose a search. Grid modes have variant 0 and keep the candidates as they
  // stand, for example those gathered by prepare_extra_stems.
  switch (m.variant) {
    case 1: status = stem_candidates_all(o, pw, candidates); break;
    case 2: status = stem_candidates_run_pairs(o, pw, candidates); break;
    case 3: status = stem_candidates_run_segment_pairs(o, pw, candidates); break;
    default: break;
  }
  if (status != kStemOk) return finish(status);
  collect_stem_results(o, candidates, diagonals, pairs, results);
  if (m.ecd && ecd_step != 0.0f && results.counts[kResDiagonal] > 0) {
    int32_t result = 0;
    ecd_diagonal_stems(m.ecd_submode, ecd_step, o, results, result);
    status = static_cast<int16_t>(result);
  }
  return finish(status);
}

// Loads an outline given as point codes: 12 opens a contour, 13 marks a corner, 14 a curve and 15
// a tangent point. The arrays of o must already have room for n points and their contours.
void stem_check_fill(StemOutline& o, StemCandidateSet& c, DiagonalStemSet& d, StemPairSet& pairs,
                     StemResultSet& r, StemParams& p, int32_t n, const int16_t* codes, const float* x,
                     const float* y, const int32_t* nesting, const int32_t* reserved) {
  StemPointSet& pts = o.points;
  StemContourSet& cs = o.contours;
  float xmax = n > 0 ? x[0] : 0, xmin = xmax, ymax = n > 0 ? y[0] : 0, ymin = ymax;
  int32_t contour = -1;
  for (int32_t k = 0; k < n; ++k) {
    pts.x[k] = x[k];
    pts.y[k] = y[k];
    xmax = std::max(xmax, x[k]);
    xmin = std::min(xmin, x[k]);
    ymax = std::max(ymax, y[k]);
    ymin = std::min(ymin, y[k]);
    pts.linked[k] = 0;
    pts.second[k] = 0;
    // The first point opens a contour whatever its code. Codes 12 13 13 12 13 give two contours
    // ending at points 2 and 4.
    if (codes[k] == 12 || k == 0) {
      ++contour;
      // nesting and reserved are read once per contour, not per point. An odd nesting value makes
      // a hole, an even one a filled contour, and it is the filled ones that later start new runs.
      const int32_t nc = nesting[contour];
      cs.nesting[contour] = static_cast<int16_t>(nc);
      cs.reserved[contour] = static_cast<int16_t>(reserved[contour]);
      cs.contour_flags[contour] = static_cast<int16_t>(((nc & 1) ? cf::kHole : cf::kFilled) | cf::kNegative);
      if (contour > 0) cs.contour_last[contour - 1] = k - 1;
      pts.flags[k] = pf::kStart;
    } else {
      pts.flags[k] = codes[k] == 13 ? pf::kCorner : codes[k] == 14 ? pf::kCurve : codes[k] == 15 ? pf::kTangent : 0;
    }
  }
  if (contour >= 0) cs.contour_last[contour] = n - 1;
  cs.contour_count = contour + 1;
  o.char_number = 1;
  o.header_word = 1;
  o.scale_divisor = 1;
  o.point_count = n;
  // The advance is taken to be the largest x, as the input has no width of its own.
  o.set_width = xmax;
  o.left_side_bearing = 0;
  o.extent = xmax - xmin;
  o.right_side_bearing = 0;
  o.x_min = xmin;
  o.x_max = xmax;
  o.y_min = ymin;
  o.y_max = ymax;
  cs.group_count = 0;
  if (n > 0) cs.group_last[0] = 0;
  pts.count = n;
  pts.capacity = n;
  pts.second_count = n;

  p.flags = sp::kKind11 | sp::kRounding;
  p.job_value = 4;
  p.straight_tolerance = 0.0;
  p.overlap_factor = 10.0;
  p.zone_reach = 20.0;
  p.x_half_extent = (static_cast<double>(xmax) - xmin) / 2.0;
  p.y_limit = (static_cast<double>(ymax) - ymin) / 2.0;
  p.value_a = 150.0;
  p.value_b = 1700.0;
  p.value_c = 340.0;
  p.value_d = 100.0;
  p.x_grid_step = 1.0;
  p.y_grid_step = 1.0;
  p.em = 15000.0;
  p.cos1 = std::cos(0.01745329252);
  p.cos89 = std::cos(1.55334303428);
  p.x_resolution = p.y_resolution = 15000;
  p.x_zones = StemZoneTable{};
  p.y_zones = StemZoneTable{};

  c.min_length = 250.0;
  c.ratio_limit = 4.0;
  c.third_param = 1.666;
  c.pair_distance_limit = 0.0;
  c.overlap_limit = 0.0;
  c.sixth_param = 0.6;
  // Copied from p, so the parameters have to be filled before the candidates.
  c.axis_tolerance = p.straight_tolerance;
  c.angle_limit = 0.6;
  c.run_count = c.k8_count = c.linked_target_count = 0;
  c.seg_count = c.k9_count = c.k10_count = c.k11_count = 0;
  d.count = 0;
  d.spacing_limit = 0.0;
  d.min_segment_length = 250.0;
  d.overlap_third = 0.0;
  d.max_angle = 0.6;
  for (int32_t& k : r.counts) k = 0;
  pairs.horizontal_count = pairs.vertical_count = 0;
}

// Pairs serif start and end marks, in either order, into one result apiece. A start at (100, 300),
// an end at (180, 0) and a corner at (180, 40) give x 100, y 0, length 80 and width 40.
void copy_serif_results(const StemOutline& o, int32_t capacity, int32_t& count, float* x, float* y, float* length,
                        float* width) {
  count = 0;
  const StemPointSet& p = o.points;
  int32_t s = -1, e = -1;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    // Normally the first point of a contour is left out. If the last point carries a start mark
    // and the second is excluded, the range moves back by one and the last point is left out
    // instead.
    int32_t from = first + 1, to = last;
    if (last > first && (p.flags[last] & pf::kSerifStart) && (p.flags[first + 1] & pf::kExcluded)) {
      from = first;
      to = last - 1;
    }
    for (int32_t k = from; k <= to; ++k) {
      if (p.flags[k] & pf::kSerifStart) {
        // A second mark of the same kind before its counterpart ends the copying, and the serifs
        // found so far stay valid.
        if (s >= 0) return;
        s = k;
      }
      if (p.flags[k] & pf::kSerifEnd) {
        if (e >= 0) return;
        e = k;
      }
      if (s < 0 || e < 0) continue;
      const int32_t ss = s, ee = e;
      s = e = -1;
      // Serifs beyond the capacity are dropped without an error, and count stays at the number
      // written.
      if (count >= capacity) continue;
      // The walk goes from the end mark towards the start mark and takes in the start itself. If
      // both marks are on one point, neither loop runs and the width is 0.
      const int32_t step = ee < ss ? 1 : -1;
      int32_t corner = -1;
      for (int32_t j = ee + step; j != ss + step; j += step)
        if (p.flags[j] & pf::kCorner) {
          corner = j;
          break;
        }
      if (corner < 0) {
        // Without a corner, a y extremum on the start's side serves instead: a maximum if the end
        // lies lower than the start, else a minimum. Failing that too, the end point itself is
        // used and the width is 0.
        const uint32_t want = p.y[ee] < p.y[ss] ? pf::kYMax : pf::kYMin;
        for (int32_t j = ee + step; j != ss + step; j += step)
          if (p.flags[j] & want) {
            corner = j;
            break;
          }
      }
      if (corner < 0) corner = ee;
      x[count] = static_cast<float>(p.x[ss]);
      y[count] = static_cast<float>(p.y[ee]);
      length[count] = static_cast<float>(std::fabs(p.x[ss] - p.x[ee]));
      width[count] = static_cast<float>(std::fabs(p.y[corner] - p.y[ee]));
      ++count;
    }
  }
}

// status tells the stage that failed: 1 for the outline and result sets, 2 for the point work, 5
// for stem_core and 6 for results beyond the capacity. On failure both counts stay 0 and a message
// goes to standard output.
void stem_recognition(int16_t& mode, const int32_t& n, const int32_t* nesting, const int32_t* reserved,
                      const int16_t* codes, const float* x, const float* y, const float* guides,
                      const StemCheckParams* check, const int32_t& serif_flags, int16_t& stem_count,
                      float* coords, float* values, int32_t* kinds, int32_t* points, const int16_t& stem_capacity,
                      const int32_t& serif_capacity, int32_t& serif_count, float* serif_x, float* serif_y,
                      float* serif_length, float* serif_width, int16_t& status) {
  status = 0;
  serif_count = 0;
  stem_count = 0;
  PointWork pw;
  // Needed before the allocation, because with status 1 the point work is handed to
  // free_point_work without ever having been allocated.
  clear_point_work(pw);
  StemOutline o;
  StemCandidateSet candidates;
  DiagonalStemSet diagonals;
  StemResultSet results;
  StemPairSet pairs;
  StemParams params;
  const int32_t count = std::max(n, 0);
  if (alloc_stem_outline_arrays(o, count) != 0 || alloc_stem_candidate_set(candidates, count) != 0 ||
      alloc_diagonal_stem_set(diagonals, count) != 0 || alloc_stem_result_set(results, count) != 0 ||
      alloc_stem_pair_set(pairs, count) != 0) {
    status = 1;
  } else if (alloc_point_work(pw, count) != 0) {
    status = 2;
  }
  if (status == 0) {
    stem_check_fill(o, candidates, diagonals, pairs, results, params, count, codes, x, y, nesting, reserved);
    // The negative sign asks stem_core for serifs. With no points the sign is lost, since -0 is 0,
    // and no serifs are requested.
    if (serif_flags != 0) o.point_count = -o.point_count;
    if (stem_core(mode, o, diagonals, candidates, pairs, results, params, pw, guides, check) != kStemOk) status = 5;
  }
  if (status == 0) {
    // Each of the sixteen result counts is held against the caller's
    // capacity; the total of all stem kinds must fit the caller's arrays and
    // the table as well.
    for (int k = 0; k < kResStems && status == 0; ++k)
      if (results.counts[k] > stem_capacity) status = 6;
    const int32_t total = results.counts[kResStems];
    // The total is checked against both the caller's capacity and the size of the stored table,
    // because the loop below indexes both. It also makes the narrowing to int16_t exact.
    if (total > stem_capacity || total > stored_stem_count(results, count)) status = 6;
  }
  if (status == 0) {
    stem_count = static_cast<int16_t>(results.counts[kResStems]);
    for (int32_t k = 0; k < stem_count; ++k) {
      kinds[k] = results.kind[k];
      values[k] = static_cast<float>(results.value[k]);
      points[4 * k] = results.p1[k];
      points[4 * k + 1] = results.p2[k];
      points[4 * k + 2] = results.p3[k];
      points[4 * k + 3] = results.p4[k];
      // Each stem has eight coordinates, with the two x values of an edge before its two y values:
      // x1 x2 y1 y2, then x3 x4 y3 y4. Stem 2 starts at coords[16] and points[8].
      float* c = coords + 8 * k;
      c[0] = static_cast<float>(results.x1[k]);
      c[1] = static_cast<float>(results.x2[k]);
      c[2] = static_cast<float>(results.y1[k]);
      c[3] = static_cast<float>(results.y2[k]);
      c[4] = static_cast<float>(results.x3[k]);
      c[5] = static_cast<float>(results.x4[k]);
      c[6] = static_cast<float>(results.y3[k]);
      c[7] = static_cast<float>(results.y4[k]);
    }
    if (serif_flags != 0)
      copy_serif_results(o, serif_capacity, serif_count, serif_x, serif_y, serif_length, serif_width);
  }
  if (status >= 1 && status <= 4) std::fputs(kMemoryText, stdout);
  if (status == 5) std::fputs(kFailedText, stdout);
  if (status == 6) std::fputs(kOverflowText, stdout);
  if (status != 0) std::fflush(stdout);
  release_stem_outline(o);
  free_stem_candidate_set(candidates);
  free_diagonal_stem_set(diagonals);
  free_stem_result_set(results);
  free_stem_pair_set(pairs);
  if (status != 2) free_point_work(pw);
}

}  // namespace orl::stems
