#include "cmdsys/hinting/height_lines.h"

#include <cmath>
#include <algorithm>
#include <set>
#include <vector>

#include "cmdsys/hint_builders.h"
#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::cmdsys {

namespace {

namespace pf = stems::pf;
namespace zf = stems::zf;

// The points of each y-direction entry kind, as word offsets in an entry.
struct YKind {
  int kind;
  int words[2];
  int n;
};
constexpr YKind kYKinds[] = {
    {ABSHORIZLINE, {0, 0}, 1}, {RELLINEFOGL, {0, 0}, 1}, {RELHORIZLINE, {0, 1}, 2}, {HORCURVEXTR, {0, 0}, 1},
    {RELCURVFOGL, {0, 0}, 1},  {RELHORCURVE, {0, 1}, 2},  {RELHORPOINT, {0, 1}, 2},  {HORPEAK, {0, 0}, 1},
    {HORIZSERIF, {0, 1}, 2},   {HORCOUNTER, {0, 1}, 2},
};

// The points named by the y-direction entries of the character.
std::set<int32_t> named_points(const stems::StemPointSet& pts, const ZiHintBlock& lists) {
  std::set<int32_t> named;
  for (const YKind& k : kYKinds) {
    const ZiHintList& l = lists[static_cast<size_t>(k.kind - 1)];
    const int w = l.entry_size / 2;
    for (int e = 0; e < l.count; ++e)
      for (int i = 0; i < k.n; ++i) {
        const size_t at = static_cast<size_t>(e * w + k.words[i]);
        if (w <= k.words[i] || at >= l.entries.size()) continue;
        const int pt = l.entries[at];
        if (pt >= 0 && pt < pts.count) named.insert(pt);
      }
  }
  return named;
}

// The FOGL index of the flagged y zone whose grid value is y, or -1.
int height_index(double y, const stems::StemParams& p, const ZiValuePairs& fogl) {
  const stems::StemZoneTable& z = p.y_zones;
  for (int32_t j = 0; j < z.count; ++j) {
    if (!(z.flags[j] & (zf::kTop | zf::kBottom))) continue;
    const int16_t v = stems::round_to_int(z.zones[j].grid);
    // An outline scaled to the body from another em (an imported TrueType
    // or OpenType font) has its heights a fraction of a unit off the whole
    // number: the edge is on the height when it rounds to it.
    if (!(std::fabs(y - v) <= 0.5)) continue;
    int index = -1;
    if (j < 4) {
      index = fogl_index_of_zone(j);
    } else {
      for (int k = 4; k < fogl.count && index < 0; ++k)
        if (fogl.first[static_cast<size_t>(k)] == v) index = k;
    }
    if (index >= 0 && index < fogl.count && static_cast<size_t>(index) < fogl.first.size() &&
        fogl.first[static_cast<size_t>(index)] == v)
      return index;
  }
  return -1;
}

}  // namespace

int hints_from_height_lines(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (pts.count <= 1 || !pts.flags || !pts.x || !pts.y || !o.contours.contour_last) return 0;
  // Heights already named by an entry of the character.
  std::set<double> named;
  for (int32_t pt : named_points(pts, lists)) named.insert(pts.y[pt]);
  auto usable = [&](int32_t k) {
    const uint32_t f = pts.flags[k];
    return (f & pf::kHorizontalLine) && !(f & pf::kExtremum) && (!(f & pf::kExcluded) || (f & pf::kSerifEnd));
  };
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 2) continue;
    for (int32_t j = first; j < last; ++j) {
      const int32_t k = j + 1;
      if (j > 32767 || !usable(j) || !usable(k) || pts.y[j] != pts.y[k]) continue;
      if (!(std::fabs(pts.x[k] - pts.x[j]) > p.value_a)) continue;
      if (named.count(pts.y[j])) continue;
      const int index = height_index(pts.y[j], p, fogl);
      if (index < 0) continue;
      const int16_t entry[2] = {static_cast<int16_t>(j), static_cast<int16_t>(index)};
      if (int s = zi_hint_append(lists[RELLINEFOGL - 1], entry); s != 0) return s;
      named.insert(pts.y[j]);
    }
  }
  return 0;
}

namespace {

// A nearly level run of contour points: its y spread within the run
// tolerance, a level line segment or a hinted point in it.
struct FlatRun {
  int32_t point = -1;  // its representative: a hinted point, else a level line's first point, else `edge`
  int32_t edge = -1;   // its outermost point on the curve (the lowest of a bottom edge)
  double y = 0, x0 = 0, x1 = 0;
  bool top = false;    // ink below (the contour runs rightwards: outer contours run clockwise)
  bool named = false;
};

std::vector<FlatRun> flat_runs(const stems::StemOutline& o, const stems::StemParams& p,
                               const std::set<int32_t>& named) {
  const stems::StemPointSet& pts = o.points;
  const double spread = p.em / 250, least = p.value_a / 4;
  std::vector<FlatRun> runs;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 2) continue;
    for (int32_t i = first; i < last;) {
      double lo = pts.y[i], hi = pts.y[i];
      int32_t j = i;
      while (j + 1 <= last && std::max(hi, pts.y[j + 1]) - std::min(lo, pts.y[j + 1]) <= spread) {
        ++j;
        lo = std::min(lo, pts.y[j]);
        hi = std::max(hi, pts.y[j]);
      }
      if (j == i && i + 1 <= last && !(pts.flags[i] & pf::kCurve) && !(pts.flags[i + 1] & pf::kCurve)) {
        // A slanted straight edge (a wedge serif's top): at most 1 in 5 and
        // as wide as a run; its edge is the end towards its ink.
        const double dx = pts.x[i + 1] - pts.x[i], dy = pts.y[i + 1] - pts.y[i];
        if (std::fabs(dx) >= least && std::fabs(dy) * 5 <= std::fabs(dx) && i <= 32767 && i + 1 <= 32767) {
          FlatRun r;
          r.top = dx > 0;
          const int32_t inner = (r.top ? dy > 0 : dy < 0) ? i : i + 1;
          r.point = r.edge = inner;
          r.named = named.count(i) || named.count(i + 1);
          if (named.count(i + 1) && !named.count(i)) r.point = i + 1;
          r.x0 = std::min(pts.x[i], pts.x[i + 1]);
          r.x1 = std::max(pts.x[i], pts.x[i + 1]);
          r.y = pts.y[r.point];
          runs.push_back(r);
        }
        ++i;
        continue;
      }
      FlatRun r;
      r.x0 = r.x1 = pts.x[i];
      r.top = pts.x[j] > pts.x[i];
      int32_t level = -1, outer = -1;
      for (int32_t k = i; k <= j; ++k) {
        r.x0 = std::min(r.x0, pts.x[k]);
        r.x1 = std::max(r.x1, pts.x[k]);
        if (named.count(k) && !r.named) r.point = k, r.named = true;
        if (pts.flags[k] & pf::kCurve) continue;
        if (level < 0 && k < j && (pts.flags[k] & pf::kHorizontalLine) && (pts.flags[k + 1] & pf::kHorizontalLine) &&
            pts.y[k] == pts.y[k + 1])
          level = k;
        if (outer < 0 || (r.top ? pts.y[k] > pts.y[outer] : pts.y[k] < pts.y[outer])) outer = k;
      }
      // A hinted point, else a level line, else the outermost point on the
      // curve (the edge of a pointed or cupped foot, the corner a serif's
      // bracket starts from).
      if (r.point < 0) r.point = level >= 0 ? level : outer;
      r.edge = outer >= 0 ? outer : r.point;
      if (r.point >= 0 && r.point <= 32767 && r.edge <= 32767 && j > i && r.x1 - r.x0 >= least &&
          pts.x[j] != pts.x[i]) {
        r.y = pts.y[r.point];
        runs.push_back(r);
      }
      i = j > i ? j : i + 1;
    }
  }
  return runs;
}

}  // namespace

int hints_from_flat_pairs(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                          ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (pts.count <= 1 || !pts.flags || !pts.x || !pts.y || !o.contours.contour_last || ysm.count <= 0 || !ysm.first ||
      !ysm.second)
    return 0;
  // The widest horizontal stem the font's measured widths allow.
  double widest = 0;
  for (int32_t k = 0; k < ysm.count; ++k) widest = std::max(widest, ysm.first[k] + ysm.second[k]);
  std::set<int32_t> named = named_points(pts, lists);
  std::set<double> named_y;
  for (int32_t pt : named) named_y.insert(pts.y[pt]);
  std::vector<FlatRun> runs = flat_runs(o, p, named);
  for (FlatRun& r : runs)
    if (!r.named && named_y.count(r.y))
      for (int32_t pt : named)
        if (pts.y[pt] == r.y) {
          r.point = pt, r.named = true;
          break;
        }
  // The nearest run on the ink side of a run that shares some of its width,
  // when it faces the other way and lies within the widest stem.
  auto facing = [&](const FlatRun& e) -> const FlatRun* {
    const FlatRun* other = nullptr;
    for (const FlatRun& r : runs) {
      if (&r == &e || std::min(r.x1, e.x1) <= std::max(r.x0, e.x0)) continue;
      const double d = e.top ? e.y - r.y : r.y - e.y;
      if (d > 0 && (!other || d < (e.top ? e.y - other->y : other->y - e.y))) other = &r;
    }
    if (!other || other->top == e.top || !(std::fabs(e.y - other->y) <= widest)) return nullptr;
    return other;
  };
  // The point a stem runs to in the other run: its outermost point (the
  // corners of a cupped foot, not its hinted middle); unhinted, that point
  // is tied to its height when it lies on one, else anchored.
  auto bind = [&](const FlatRun& other, int32_t& to) -> int {
    to = other.edge;
    if (named.count(to) || named_y.count(pts.y[to])) return 0;
    const int index = fogl ? height_index(pts.y[to], p, *fogl) : -1;
    const int16_t anchor[2] = {static_cast<int16_t>(to), static_cast<int16_t>(index)};
    if (int s = zi_hint_append(lists[(index >= 0 ? RELLINEFOGL : ABSHORIZLINE) - 1], anchor); s != 0) return s;
    named.insert(to);
    named_y.insert(pts.y[to]);
    return 0;
  };
  ZiHintList& line_stems = lists[RELHORIZLINE - 1];
  const int w = line_stems.entry_size / 2;
  // A line stem of the analysis that moves a cupped foot's middle (a level
  // line above the height the foot's corners lie on) from an anchored edge
  // (the serif's top): the corners take the height, and the anchored edge
  // is linked to them instead.
  ZiHintList& anchors = lists[ABSHORIZLINE - 1];
  // Takes the ABSHORIZLINE entry of a point out of the list; false when it
  // has none.
  auto unanchor = [&](int32_t point) {
    const size_t aw = std::max<size_t>(anchors.entry_size / 2, 1);
    if (anchors.entries.size() < static_cast<size_t>(std::max<int16_t>(anchors.count, 0)) * aw) return false;
    int anchor = -1;
    for (int a = 0; a < anchors.count && anchor < 0; ++a)
      if (anchors.entries[static_cast<size_t>(a) * aw] == point) anchor = a;
    if (anchor < 0) return false;
    const auto from = anchors.entries.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(anchor) * aw);
    const auto end = anchors.entries.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(anchors.count) * aw);
    std::fill(std::copy(from + static_cast<std::ptrdiff_t>(aw), end, from), end, 0);
    --anchors.count;
    return true;
  };
  for (int k = 0; fogl && w >= 3 && k < line_stems.count; ++k) {
    const size_t at = static_cast<size_t>(k * w);
    if (at + 2 >= line_stems.entries.size()) break;
    const int32_t m = line_stems.entries[at], r = line_stems.entries[at + 1];
    if (m < 0 || r < 0 || m >= pts.count || r >= pts.count) continue;
    const auto own = std::find_if(runs.begin(), runs.end(), [&](const FlatRun& f) { return f.point == m; });
    if (own == runs.end() || pts.y[own->edge] == pts.y[m] || height_index(pts.y[own->edge], p, *fogl) < 0) continue;
    if (!unanchor(r)) continue;
    int32_t to = -1;
    if (int s = bind(*own, to); s != 0) return s;
    double d = std::fabs(pts.y[r] - pts.y[to]), tol = 0;
    int32_t index = -1;
    if (hint_match_width(ysm, d, tol) == 0)
      if (int s = fort_add_pair(fort, stems::round_to_long(d), stems::round_to_long(tol), index, p); s != 0) return s;
    line_stems.entries[at] = static_cast<int16_t>(r);
    line_stems.entries[at + 1] = static_cast<int16_t>(to);
    line_stems.entries[at + 2] = static_cast<int16_t>(index);
    named_y.insert(pts.y[r]);
  }
  // A line stem of the analysis wider than any measured stem (a bar's edge
  // paired with the foot of the character) takes the bar's other edge.
  for (int k = 0; w >= 3 && k < line_stems.count; ++k) {
    const size_t at = static_cast<size_t>(k * w);
    if (at + 2 >= line_stems.entries.size()) break;
    const int32_t m = line_stems.entries[at], r = line_stems.entries[at + 1];
    if (m < 0 || r < 0 || m >= pts.count || r >= pts.count || std::fabs(pts.y[m] - pts.y[r]) <= widest) continue;
    const auto own = std::find_if(runs.begin(), runs.end(), [&](const FlatRun& f) { return f.point == m; });
    const FlatRun* other = own == runs.end() ? nullptr : facing(*own);
    if (!other) continue;
    int32_t to = -1;
    if (int s = bind(*other, to); s != 0) return s;
    double d = std::fabs(pts.y[m] - pts.y[to]), tol = 0;
    int32_t index = -1;
    if (hint_match_width(ysm, d, tol) == 0)
      if (int s = fort_add_pair(fort, stems::round_to_long(d), stems::round_to_long(tol), index, p); s != 0) return s;
    line_stems.entries[at + 1] = static_cast<int16_t>(to);
    line_stems.entries[at + 2] = static_cast<int16_t>(index);
  }
  for (FlatRun& e : runs) {
    if (e.named || named_y.count(e.y)) continue;
    const FlatRun* other = facing(e);
    if (!other) continue;
    if (fogl && pts.y[e.edge] != e.y && height_index(pts.y[e.edge], p, *fogl) >= 0) {
      // A cupped foot whose corners lie on a height: the corners take the
      // height, and the facing edge, when only anchored, is linked to them.
      int32_t corner = -1;
      if (int s = bind(e, corner); s != 0) return s;
      named_y.insert(e.y);
      const int32_t from = other->point;
      if (!unanchor(from)) continue;
      const double d = std::fabs(pts.y[from] - pts.y[corner]);
      if (int s = hint_add_measured(from, corner, d, fort, ysm, RELHORIZLINE, p, lists); s != 0) return s;
      continue;
    }
    int32_t to = -1;
    if (int s = bind(*other, to); s != 0) return s;
    const double d = std::fabs(e.y - pts.y[to]);
    if (int s = hint_add_measured(e.point, to, d, fort, ysm, RELHORIZLINE, p, lists); s != 0) return s;
    named_y.insert(e.y);
  }
  return 0;
}

}  // namespace orl::cmdsys
