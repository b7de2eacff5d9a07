/*
 * Turns stem widths and edge positions into whole grid steps and writes the results to the fitted
 * fields of stem entries. A width first becomes a step count, from a reference table or by scaling
 * and rounding; one edge of the pair is then set on the grid and stem_link_partner places the
 * other that many steps away. Round dots take their own path: round_dot_test finds the four
 * extrema that fit_round_dot needs. Steps and zones come from StemParams, which must be filled
 * before.
 */
#include "stems/grid_steps.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "stems/list_ops.h"
#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::stems {

namespace {
int32_t nint(double v) { return round_to_long(v); }
// Gives the nearest multiple of step: 127 with step 10 is 12.7 steps, rounded to 13, so 130. The
// step must not be zero.
double on_grid(double v, double step) { return nint(v / step) * step; }
}  // namespace

int16_t width_in_grid_steps(const StemLineList* ref, double w, double step, int32_t& n, int16_t flags,
                            int16_t dir) {
  const int16_t opt = stem_option_word;
  const bool limit = !(opt & 0x1) && (dir != 0 ? (opt & (0x2 | 0x8)) != 0 : (opt & (0x4 | 0x10)) != 0);
  const bool skip_table = (opt & 0x1) || ((flags & sp::kSerifHeights) && (flags & (sp::kKinds22And23 | 0x8000)));
  if (!skip_table && ref) {
    // Limit mode compares with the width as it came in, before the width setting. With w 96 and
    // step 10, g is 10: an entry of 10 steps is passed over and the search goes on, one of 9 is
    // taken.
    const int32_t g = std::abs(nint(w / step));
    for (int32_t k = 0; k < ref->count; ++k) {
      if (!(std::fabs(w - ref->first[k]) < ref->second[k])) continue;
      if (!limit || std::abs(ref->third[k]) < g) {
        n = ref->third[k];
        return kStemOk;
      }
    }
  }
  // The range of the setting picks its use: 1.1 is a factor, -80 makes the width 80 with the sign
  // of w, -29980 adds 20 to the size of w. Exactly 0 or -15000 leaves w unchanged.
  const double s = dir != 0 ? stem_x_width_setting : stem_y_width_setting;
  if (s > 0) {
    w *= s;
  } else if (s > -15000 && s < 0) {
    w = w < 0 ? s : -s;
  } else if (s < -15000) {
    const double off = s + 30000;
    w = w < 0 ? w - off : w + off;
  }
  // n is valid on this path too; the status only tells the caller that no table entry gave it.
  n = nint(w / step);
  return kStemNoResult;
}

void copy_grid_position(StemEntry& dst, const StemEntry& src) { dst.fitted = src.fitted; }
void copy_grid_position(StemEntry& dst, const StemZone& src) { dst.fitted = src.grid; }

void stem_grid_position(StemEntry& e, double step, int16_t dir, const StemParams& p) {
  if (dir == 0) {
    int16_t z = zone_find_near(e, p);
    if (z >= 0) {
      copy_grid_position(e, p.y_zones.zones[z]);
      return;
    }
  }
  e.fitted = on_grid(e.position, step);
}

int16_t snap_stem_pair(StemList& l, StemPointSet& points, int32_t i, int32_t j, double ref_pos, double step,
                       int32_t n) {
  StemEntry& a = l.entries[i];
  StemEntry& b = l.entries[j];
  int32_t anchor, other, steps;
  // Without option bit 0x1, or with a serif edge in the pair, the side of ref_pos decides;
  // otherwise the longer extent is the anchor, and i on a tie. n counts from i to j, so its sign
  // turns when j is the anchor.
  if (!(stem_option_word & 0x1) || (a.flags & ef::kSerifEdge) || (b.flags & ef::kSerifEdge)) {
    if (a.position >= ref_pos) {
      anchor = j, other = i, steps = -n;
    } else {
      anchor = i, other = j, steps = n;
    }
  } else if (std::fabs(a.extent.to - a.extent.from) < std::fabs(b.extent.to - b.extent.from)) {
    anchor = j, other = i, steps = -n;
  } else {
    anchor = i, other = j, steps = n;
  }
  l.entries[anchor].fitted = on_grid(l.entries[anchor].position, step);
  return stem_link_partner(points, l, anchor, other, steps, step, 0);
}

int16_t round_dot_test(const StemPointSet& pts, int32_t a, int32_t b, int32_t& p40, int32_t& p20, int32_t& p8,
                       int32_t& p10) {
  p40 = p20 = p8 = p10 = -1;
  int32_t count = 0;
  for (int32_t i = a + 1; i <= b && (pts.flags[i] & pf::kCurve); ++i) {
    ++count;
    // The end point b stands for the same place as a, so its turn reads the flags of a and the
    // index reported is a.
    const int32_t p = i == b ? a : i;
    const uint32_t f = pts.flags[p];
    if (!(f & pf::kExtremum)) continue;
    if (!(f & pf::kConvex)) return kStemNoResult;
    if (f & pf::kXMin)
      p8 = p;
    else if (f & pf::kXMax)
      p10 = p;
    else if (f & pf::kYMin)
      p20 = p;
    else
      p40 = p;
  }
  // A count short of b - a means that the loop met a point that is not a curve point.
  if (count != b - a || p40 < 0 || p20 < 0 || p8 < 0 || p10 < 0) return kStemNoResult;
  const double w = std::fabs(pts.x[p10] - pts.x[p8]), h = std::fabs(pts.y[p40] - pts.y[p20]);
  if (std::fabs(w - h) > 100 || std::fabs(pts.y[p10] - pts.y[p8]) > 100 || std::fabs(pts.x[p40] - pts.x[p20]) > 100)
    return kStemNoResult;
  return kStemOk;
}

int16_t fit_round_dot(StemList& xl, StemList& yl, StemPointSet& pts, const StemParams& p, int32_t p40,
                      int32_t p20, int32_t p8, int32_t p10) {
  const double gx = p.x_grid_step, gy = p.y_grid_step, T = p.value_d;
  const double wx = std::fabs(pts.x[p10] - pts.x[p8]), wy = std::fabs(pts.y[p40] - pts.y[p20]);
  int32_t nx = nint(wx / gx), ny = nint(wy / gy);
  // Gives both directions one size. Widths 602 and 590 on a grid of 10 would give 60 and 59 steps;
  // their mean 596 gives 60 for both. With T = 0 the test never holds.
  if (std::fabs(wx - wy) < T) {
    const double m = stem_round((wx + wy) / 2);
    if (std::fabs(m - wx) < T && std::fabs(m - wy) < T) {
      nx = nint(m / gx);
      ny = nint(m / gy);
    }
  }
  const int32_t u = nint(pts.y[p20] / gy), cx = nint(pts.x[p8] / gx);
  // A tied point keeps its zone in the linked field, so the mark of an ordinary link must be
  // cleared.
  auto tie = [&](int32_t pt, int16_t z) {
    pts.flags[pt] = (pts.flags[pt] | pf::kZoneTied) & ~pf::kLinked;
    pts.linked[pt] = zone_reference(z);
  };
  const int16_t z1 = zone_lookup(pts.y[p20], p.y_zones, 375.0, zf::kTop | zf::kBottom);
  int16_t z2 = -1;
  if (z1 >= 0) {
    tie(p20, z1);
  } else {
    z2 = zone_lookup(pts.y[p40], p.y_zones, 375.0, zf::kTop | zf::kBottom);
    if (z2 >= 0) tie(p40, z2);
  }
  int16_t status;
  // Only a dot tied at the top alone is anchored there. Its top goes to u + ny, so ny steps down
  // is u again: the branches differ in the anchor, not in the grid lines.
  if (z1 < 0 && z2 >= 0) {
    yl.entries[1].fitted = gy * (u + ny);
    status = stem_link_partner(pts, yl, 1, 0, -ny, gy, 1);
  } else {
    yl.entries[0].fitted = gy * u;
    status = stem_link_partner(pts, yl, 0, 1, ny, gy, 1);
  }
  if (status != kStemOk) return status;
  xl.entries[0].fitted = gx * cx;
  return stem_link_partner(pts, xl, 0, 1, nx, gx, 1);
}

// Takes the first six entries as three pairs and makes the second gap equal to the first. Fitted
// 0, 80, 200, 280, 420, 500 has gaps 120 and 140; the last pair moves to 400 and 480 and keeps its
// width.
void equalize_stem_spacing(StemList& l, const StemParams& p) {
  if (l.count < 6) return;
  StemEntry* e = l.entries;
  for (int k = 0; k < 5; ++k)
    if (!(e[k].fitted < e[k + 1].fitted)) return;
  for (int i = 0; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      if (extent_overlap_class(e[i].extent, e[j].extent, p) != 0) return;
    }
  const double old4 = e[4].fitted, old5 = e[5].fitted;
  e[4].fitted = e[3].fitted + (e[2].fitted - e[1].fitted);
  e[5].fitted = e[4].fitted + (old5 - old4);
}

void set_stem_edge_coordinate(double* coords, const StemEntry& e, const int32_t* contour_last, int32_t c0,
                              int32_t c1, int16_t both) {
  coords[e.first_point] = e.position;
  if (both) coords[e.second_point] = e.position;
  // A contour's last point repeats its first, so a change to one must reach the other or the
  // contour no longer closes.
  for (int32_t c = c0; c <= c1; ++c) {
    int32_t first, last;
    contour_point_range(contour_last, c, first, last);
    for (int32_t pt : {e.first_point, both ? e.second_point : e.first_point}) {
      if (pt == first) coords[last] = e.position;
      if (pt == last) coords[first] = e.position;
    }
  }
}

}  // namespace orl::stems
