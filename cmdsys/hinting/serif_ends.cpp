#include "cmdsys/hinting/serif_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "cmdsys/hint_builders.h"
#include "cmdsys/hinting/height_lines.h"
#include "stems/point_routines.h"

namespace orl::cmdsys {

namespace {

namespace pf = stems::pf;

// The ring of one contour: its points first .. last - 1 (the closing point
// repeats the first), stepping on past either end.
struct Ring {
  int32_t first = 0, last = 0;
  int32_t next(int32_t i) const { return i + 1 < last ? i + 1 : first; }
  int32_t prev(int32_t i) const { return i > first ? i - 1 : last - 1; }
  int32_t size() const { return last - first; }
};

// The ring holding point i; size 0 when none does.
Ring ring_of(const stems::StemOutline& o, int32_t i) {
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    Ring r;
    stems::contour_point_range(o.contours.contour_last, c, r.first, r.last);
    if (i >= r.first && i <= r.last) {
      if (r.first < 0 || r.last >= o.points.count || r.last - r.first < 2) return {};
      return r;
    }
  }
  return {};
}

// A contour's closing point stands for its first.
int32_t canonical(const stems::StemOutline& o, int32_t k) {
  const Ring ring = ring_of(o, k);
  return ring.size() >= 2 && k == ring.last ? ring.first : k;
}

// The point words of the entries of one list (word w of each entry).
template <class F>
void for_each_entry(const ZiHintBlock& lists, int kind, F f) {
  const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
  const int w = l.entry_size / 2;
  if (w <= 0) return;
  for (int e = 0; e < l.count; ++e) {
    const size_t at = static_cast<size_t>(e) * static_cast<size_t>(w);
    if (at + static_cast<size_t>(w) > l.entries.size()) break;
    f(&l.entries[at], w);
  }
}

struct Names {
  std::set<int32_t> points;
  std::set<double> ys;
  bool has(const stems::StemPointSet& pts, int32_t k) const { return points.count(k) || ys.count(pts.y[k]); }
  void add(const stems::StemPointSet& pts, int32_t k) {
    points.insert(k);
    ys.insert(pts.y[k]);
  }
};

// Whether the TrueType instructions hold a stem's moved point at least a
// pixel from its reference: they round a stem whose moved point is a left
// edge (LEFTSPOT) above its reference, or a right edge (RIGHTSPOT) below
// it, with a minimum distance, and every other one to the nearest pixel.
bool held_a_pixel_off(const stems::StemOutline& o, const ZiHintBlock& lists, int32_t moved, int32_t reference) {
  auto in = [&](int kind) {
    bool found = false;
    for_each_entry(lists, kind, [&](const int16_t* e, int) {
      found = found || canonical(o, e[0]) == canonical(o, moved);
    });
    return found;
  };
  const bool above = o.points.y[moved] > o.points.y[reference];
  const bool right = in(RIGHTSPOT), left = !right && in(LEFTSPOT);
  return (above && left) || (!above && right);
}

// The thick ends of slanted serif tops and feet. The thick end takes the
// thin end's stem width (its FORT index): the instructions then round both
// ends alike at small sizes, the top staying level, and keep the slant
// where the measured distance leaves the width's cut-in.
int slanted_ends(const stems::StemOutline& o, const stems::StemParams& p, double widest, Names& names,
                 ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  std::vector<std::array<int32_t, 3>> stems_of_analysis;
  for_each_entry(lists, RELHORIZLINE, [&](const int16_t* e, int w) {
    if (w >= 3) stems_of_analysis.push_back({e[0], e[1], e[2]});
  });
  const double least = p.value_a / 4, apart = p.em / 500;
  for (const auto& [m, r, width] : stems_of_analysis) {
    if (m < 0 || r < 0 || m >= pts.count || r >= pts.count || width < 0) continue;
    const Ring ring = ring_of(o, m);
    if (ring.size() < 2 || (pts.flags[m] & pf::kCurve)) continue;
    const int32_t at = m == ring.last ? ring.first : m;
    for (const int32_t n : {ring.prev(at), ring.next(at)}) {
      if (n > 32767 || (pts.flags[n] & pf::kCurve) || names.has(pts, n)) continue;
      const double dx = std::fabs(pts.x[n] - pts.x[m]), dy = std::fabs(pts.y[n] - pts.y[m]);
      if (dx < least || dy * 5 > dx || !(dy > apart)) continue;
      // The thick end: on the same side of the reference as the moved end,
      // farther from it (a cupped foot's middle, nearer, is no end).
      const double d = pts.y[n] - pts.y[r], dm = pts.y[m] - pts.y[r];
      if (d * dm <= 0 || !(std::fabs(d) > std::fabs(dm)) || !(std::fabs(d) <= widest)) continue;
      // An end the instructions hold a pixel off while the other end may
      // round onto its reference would step by a pixel: left to
      // interpolation.
      if (held_a_pixel_off(o, lists, n, r) != held_a_pixel_off(o, lists, m, r)) continue;
      const int16_t entry[3] = {static_cast<int16_t>(n), static_cast<int16_t>(r), static_cast<int16_t>(width)};
      if (int s = zi_hint_append(lists[RELHORIZLINE - 1], entry); s != 0) return s;
      names.add(pts, n);
    }
  }
  return 0;
}

// A level line of a contour: ink below it when it runs rightwards (outer
// contours run clockwise).
struct Level {
  int32_t point = -1;
  double y = 0, x0 = 0, x1 = 0;
  bool ink_below = false;
};

// Lone level edges facing each other across a stem width.
int facing_lone_edges(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                      ZiValuePairs& fort, const stems::StemLineList& ysm, double widest, Names& names,
                      ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  const double least = p.value_a / 4;
  std::vector<Level> levels;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 2) continue;
    for (int32_t j = first; j < last && j < 32767; ++j) {
      const int32_t k = j + 1;
      if ((pts.flags[j] & pf::kCurve) || (pts.flags[k] & pf::kCurve) || pts.y[j] != pts.y[k]) continue;
      if (!(std::fabs(pts.x[k] - pts.x[j]) >= least) || names.has(pts, j) || names.has(pts, k)) continue;
      levels.push_back({j, pts.y[j], std::min(pts.x[j], pts.x[k]), std::max(pts.x[j], pts.x[k]), pts.x[k] > pts.x[j]});
    }
  }
  for (const Level& lo : levels) {
    if (lo.ink_below || names.ys.count(lo.y)) continue;
    const Level* up = nullptr;
    for (const Level& u : levels) {
      if (!u.ink_below || !(u.y > lo.y) || !(u.y - lo.y <= widest) || names.ys.count(u.y)) continue;
      const double gap = std::max(u.x0, lo.x0) - std::min(u.x1, lo.x1);
      if (gap <= 0 || gap > p.em / 4) continue;
      if (!up || u.y < up->y) up = &u;
    }
    // Apart by a measured stem width: the instructions then round the pair
    // as they round the font's stems of that width.
    double matched = up ? up->y - lo.y : 0, tolerance = 0;
    if (!up || hint_match_width(ysm, matched, tolerance) != 0) continue;
    const int index = fogl ? y_height_index(lo.y, p, *fogl) : -1;
    const int16_t anchor[2] = {static_cast<int16_t>(lo.point), static_cast<int16_t>(index)};
    if (int s = zi_hint_append(lists[(index >= 0 ? RELLINEFOGL : ABSHORIZLINE) - 1], anchor); s != 0) return s;
    names.add(pts, lo.point);
    if (int s = hint_add_measured(up->point, lo.point, up->y - lo.y, fort, ysm, RELHORIZLINE, p, lists); s != 0)
      return s;
    names.add(pts, up->point);
  }
  return 0;
}

}  // namespace

int hints_from_serif_ends(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                          ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || ysm.count <= 0 || !lines_usable(ysm)) return 0;
  const double widest = widest_measured_stem(ysm);
  Names names;
  names.points = y_named_points(pts, lists);
  for (int32_t k : names.points) names.ys.insert(pts.y[k]);
  if (int s = slanted_ends(o, p, widest, names, lists); s != 0) return s;
  return facing_lone_edges(o, p, fogl, fort, ysm, widest, names, lists);
}

}  // namespace orl::cmdsys
