#include "cmdsys/hinting/height_lines.h"

#include <cmath>
#include <algorithm>
#include <array>
#include <initializer_list>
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

// The widest stem of the given stem lists (0 when they hold none).
double widest_stem(std::initializer_list<const stems::StemLineList*> stem_lists) {
  double widest = 0;
  for (const stems::StemLineList* l : stem_lists)
    if (l->first && l->second)
      for (int32_t k = 0; k < l->count; ++k) widest = std::max(widest, l->first[k] + l->second[k]);
  return widest;
}

// Takes entry e of a list of w-word entries out, the entries behind it
// moving up and the freed words cleared.
void remove_entry(ZiHintList& l, int e, int w) {
  const auto from = l.entries.begin() + static_cast<std::ptrdiff_t>(e) * w;
  const auto end = l.entries.begin() + static_cast<std::ptrdiff_t>(l.count) * w;
  std::fill(std::copy(from + w, end, from), end, 0);
  --l.count;
}

// The words of every entry of one kind at word offset `word`, as points of
// the character.
std::set<int32_t> points_of_kind(const ZiHintBlock& lists, int kind, int word, int32_t count) {
  std::set<int32_t> out;
  const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
  const int w = l.entry_size / 2;
  for (int e = 0; w > word && e < l.count; ++e) {
    const size_t at = static_cast<size_t>(e * w + word);
    if (at >= l.entries.size()) break;
    if (l.entries[at] >= 0 && l.entries[at] < count) out.insert(l.entries[at]);
  }
  return out;
}

}  // namespace

bool smooth_outline_point(const stems::StemOutline& o, const stems::StemParams& p, int32_t k) {
  const stems::StemPointSet& pts = o.points;
  if (k < 0 || k >= pts.count) return false;
  if (pts.flags[k] & pf::kCurve) return true;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || k < first || k > last) continue;
    if (last - first < 3) return false;
    if (k == last) k = first;
    const int32_t n = last - first;
    const int32_t a = first + (k - first + n - 1) % n, b = first + (k - first + 1) % n;
    // An on-curve neighbour level with it or upright above it makes a corner.
    for (int32_t q : {a, b})
      if (!(pts.flags[q] & pf::kCurve) && (pts.x[q] == pts.x[k] || pts.y[q] == pts.y[k])) return false;
    // Next to a curve the instructions measure the turn against the
    // quadratic outline's control points, which lie close to the point: a
    // tangent point, and a corner where a curve runs on in nearly the same
    // direction, are smooth there.
    if ((pts.flags[k] & pf::kTangent) || (pts.flags[a] & pf::kCurve) || (pts.flags[b] & pf::kCurve)) return true;
    const double dx = pts.x[b] - pts.x[a], dy = pts.y[b] - pts.y[a], len = std::hypot(dx, dy);
    if (!(len > 0)) return false;
    const double off = ((pts.y[k] - pts.y[a]) * dx - (pts.x[k] - pts.x[a]) * dy) / len;
    return std::fabs(off) < p.em / 1000;
  }
  return false;
}

bool y_unanchorable_point(const stems::StemOutline& o, const ZiHintBlock& lists, int32_t k) {
  const int32_t n = o.points.count;
  return k < 0 || k >= n || k > 32767 || points_of_kind(lists, HORIZSERIF, 1, n).count(k) ||
         points_of_kind(lists, VERTPEAK, 0, n).count(k) || points_of_kind(lists, RELHORCURVE, 0, n).count(k);
}

bool y_edge_point(const stems::StemOutline& o, const stems::StemParams& p, const ZiHintBlock& lists, int32_t k) {
  if (y_unanchorable_point(o, lists, k)) return false;
  return !smooth_outline_point(o, p, k) || points_of_kind(lists, HORCURVEXTR, 0, o.points.count).count(k);
}

bool y_anchored_edge(const stems::StemOutline& o, const stems::StemParams& p, const ZiHintBlock& lists,
                     int32_t k) {
  if (!y_edge_point(o, p, lists, k)) return false;
  const int32_t n = o.points.count;
  // Edges: the moved points of line stems (placed before the stems that
  // take them as their reference), line stem references that are y
  // extrema, and every edge point level with an anchored or height point.
  if (points_of_kind(lists, RELHORIZLINE, 0, n).count(k)) return true;
  if (points_of_kind(lists, RELHORIZLINE, 1, n).count(k) && points_of_kind(lists, HORCURVEXTR, 0, n).count(k))
    return true;
  for (int kind : {ABSHORIZLINE, RELLINEFOGL})
    for (int32_t a : points_of_kind(lists, kind, 0, n))
      if (o.points.y[a] == o.points.y[k]) return true;
  return false;
}

int anchor_y_edge(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs* fogl,
                  ZiHintBlock& lists, int32_t k) {
  if (y_unanchorable_point(o, lists, k)) return 0;
  if (smooth_outline_point(o, p, k) && !points_of_kind(lists, HORCURVEXTR, 0, o.points.count).count(k)) {
    const int16_t extremum[1] = {static_cast<int16_t>(k)};
    if (int s = zi_hint_append(lists[HORCURVEXTR - 1], extremum); s != 0) return s;
  }
  if (y_anchored_edge(o, p, lists, k)) return 0;
  const int index = fogl ? height_index(o.points.y[k], p, *fogl) : -1;
  const int16_t anchor[2] = {static_cast<int16_t>(k), static_cast<int16_t>(index)};
  return zi_hint_append(lists[(index >= 0 ? RELLINEFOGL : ABSHORIZLINE) - 1], anchor);
}

int hints_from_height_lines(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o)) return 0;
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
  if (!outline_usable(o) || ysm.count <= 0 || !lines_usable(ysm)) return 0;
  // The widest horizontal stem the font's measured widths allow.
  const double widest = widest_stem({&ysm});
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
  // corners of a cupped foot, not its hinted middle); where the TrueType
  // instructions would not hold it as an anchored edge, it is tied to its
  // height when it lies on one, else anchored (and a y extremum where the
  // outline runs smoothly through it). A point that a serif, a peak or a
  // curve stem moves is no run's anchor.
  auto bindable = [&](const FlatRun& other) { return !y_unanchorable_point(o, lists, other.edge); };
  auto bind = [&](const FlatRun& other, int32_t& to) -> int {
    to = other.edge;
    if (int s = anchor_y_edge(o, p, fogl, lists, to); s != 0) return s;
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
    remove_entry(anchors, anchor, static_cast<int>(aw));
    return true;
  };
  for (int k = 0; fogl && w >= 3 && k < line_stems.count; ++k) {
    const size_t at = static_cast<size_t>(k * w);
    if (at + 2 >= line_stems.entries.size()) break;
    const int32_t m = line_stems.entries[at], r = line_stems.entries[at + 1];
    if (m < 0 || r < 0 || m >= pts.count || r >= pts.count) continue;
    const auto own = std::find_if(runs.begin(), runs.end(), [&](const FlatRun& f) { return f.point == m; });
    if (own == runs.end() || pts.y[own->edge] == pts.y[m] || height_index(pts.y[own->edge], p, *fogl) < 0) continue;
    if (!bindable(*own) || !unanchor(r)) continue;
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
    if (!other || !bindable(*other)) continue;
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
    if (fogl && pts.y[e.edge] != e.y && height_index(pts.y[e.edge], p, *fogl) >= 0 && bindable(e)) {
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
    int32_t to = -1, from = e.point;
    if (bindable(*other)) {
      if (int s = bind(*other, to); s != 0) return s;
    } else if (bindable(e)) {
      // The facing edge is a serif's or a curve stem's: the stem runs the
      // other way, from this run, anchored, to that edge.
      if (int s = bind(e, to); s != 0) return s;
      from = other->edge;
    } else {
      continue;
    }
    // The moved edge too must be one the instructions take.
    if (!y_unanchorable_point(o, lists, from) && smooth_outline_point(o, p, from) &&
        !points_of_kind(lists, HORCURVEXTR, 0, pts.count).count(from)) {
      const int16_t extremum[1] = {static_cast<int16_t>(from)};
      if (int s = zi_hint_append(lists[HORCURVEXTR - 1], extremum); s != 0) return s;
    }
    const double d = std::fabs(pts.y[from] - pts.y[to]);
    if (int s = hint_add_measured(from, to, d, fort, ysm, RELHORIZLINE, p, lists); s != 0) return s;
    named_y.insert(e.y);
  }
  return 0;
}

}  // namespace orl::cmdsys

namespace orl::cmdsys {

namespace {

// The points of the x-direction entries other than a lone extremum's.
constexpr int kXKinds[] = {ABSVERTLINE, RELVERTLINE, RELVERTCURVE, RELVERTPOINT, HORPEAK, VERTCOUNTER};

// The polygons of a character's contours (ZK points lie on the outline).
struct Polygons {
  const stems::StemOutline& o;
  // Whether the open segment from point a to point b crosses no contour
  // segment other than those that end in a or b.
  bool clear(int32_t a, int32_t b) const {
    const stems::StemPointSet& pts = o.points;
    const double ax = pts.x[a], ay = pts.y[a], bx = pts.x[b], by = pts.y[b];
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
      return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    for (int32_t c = 0; c < o.contours.contour_count; ++c) {
      int32_t first = 0, last = 0;
      stems::contour_point_range(o.contours.contour_last, c, first, last);
      if (first < 0 || last >= pts.count || last - first < 2) continue;
      for (int32_t j = first; j < last; ++j) {
        const int32_t k = j + 1;
        const bool ends_a = j == a || k == a || (k == last && a == first) || (j == first && a == last);
        const bool ends_b = j == b || k == b || (k == last && b == first) || (j == first && b == last);
        if (ends_a || ends_b) continue;
        const double d1 = side(ax, ay, bx, by, pts.x[j], pts.y[j]), d2 = side(ax, ay, bx, by, pts.x[k], pts.y[k]);
        const double d3 = side(pts.x[j], pts.y[j], pts.x[k], pts.y[k], ax, ay);
        const double d4 = side(pts.x[j], pts.y[j], pts.x[k], pts.y[k], bx, by);
        if (((d1 > 0) != (d2 > 0) || d1 == 0 || d2 == 0) && ((d3 > 0) != (d4 > 0))) return false;
      }
    }
    return true;
  }
  // Whether a point lies in the ink (even-odd rule).
  bool inside(double x, double y) const {
    const stems::StemPointSet& pts = o.points;
    bool in = false;
    for (int32_t c = 0; c < o.contours.contour_count; ++c) {
      int32_t first = 0, last = 0;
      stems::contour_point_range(o.contours.contour_last, c, first, last);
      if (first < 0 || last >= pts.count || last - first < 2) continue;
      for (int32_t j = first; j < last; ++j) {
        const double y0 = pts.y[j], y1 = pts.y[j + 1];
        if ((y0 > y) == (y1 > y)) continue;
        if (pts.x[j] + (y - y0) / (y1 - y0) * (pts.x[j + 1] - pts.x[j]) > x) in = !in;
      }
    }
    return in;
  }
};

// For each point of a character: the point it stands for (the closing
// point of a contour stands for its start), the side its ink lies on in y
// (-1 below, where the contour runs rightwards; 1 above), and whether it is
// a vertex (both neighbours above it: 1; both below: -1). Contours of
// fewer than three sides are left as they are.
struct PointSides {
  std::vector<int32_t> same;
  std::vector<int> ink, vertex;
};

PointSides point_sides(const stems::StemOutline& o) {
  const stems::StemPointSet& pts = o.points;
  const size_t count = static_cast<size_t>(pts.count > 0 ? pts.count : 0);
  PointSides s{std::vector<int32_t>(count), std::vector<int>(count, 0), std::vector<int>(count, 0)};
  for (int32_t k = 0; k < pts.count; ++k) s.same[static_cast<size_t>(k)] = k;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    s.same[static_cast<size_t>(last)] = first;
    const int32_t n = last - first;
    for (int32_t k = first; k < last; ++k) {
      const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
      const double dx = pts.x[next] - pts.x[prev];
      s.ink[static_cast<size_t>(k)] = dx > 0 ? -1 : dx < 0 ? 1 : 0;
      const double a = pts.y[prev] - pts.y[k], b = pts.y[next] - pts.y[k];
      s.vertex[static_cast<size_t>(k)] = (a > 0 && b > 0) ? 1 : (a < 0 && b < 0) ? -1 : 0;
    }
  }
  return s;
}

}  // namespace

int hints_from_bowl_sides(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                          const stems::StemLineList& xsm, const stems::StemLineList& xcm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o)) return 0;
  const double widest = widest_stem({&xsm, &xcm});
  if (!(widest > 0)) return 0;
  ZiHintList& lone = lists[VERTCURVEXTR - 1];
  const int lw = std::max<int>(lone.entry_size / 2, 1);
  if (lone.count < 0 || lone.entries.size() < static_cast<size_t>(lone.count) * static_cast<size_t>(lw)) return 0;
  std::set<int32_t> named;
  std::set<double> named_x;
  for (int kind : kXKinds) {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    const int w = l.entry_size / 2;
    for (int e = 0; e < l.count; ++e)
      for (int i = 0; i < std::min(w, 2); ++i) {
        const size_t at = static_cast<size_t>(e * w + i);
        if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count) {
          named.insert(l.entries[at]);
          if (i == 0) named_x.insert(pts.x[l.entries[at]]);
        }
      }
  }
  // Each point's contour, and the side of it its ink lies on in x: the
  // contours run with their ink on the right (outer contours clockwise), so
  // ink lies at +x where the contour runs upwards.
  std::vector<int32_t> contour_of(static_cast<size_t>(pts.count), -1);
  std::vector<int> ink(static_cast<size_t>(pts.count), 0);
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    const int32_t n = last - first;  // the last point repeats the first
    for (int32_t k = first; k < last; ++k) {
      contour_of[static_cast<size_t>(k)] = c;
      const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
      const double dy = pts.y[next] - pts.y[prev];
      ink[static_cast<size_t>(k)] = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    }
  }
  const Polygons poly{o};
  // Whether the outline runs upright (within 27 degrees) on one side of a
  // point: an edge across the stem, not a bar or an arm's end. With a span
  // of heights (lo < hi), that edge also runs beside the span over a third
  // of its length at least (the inner edge of a serif beside its outer
  // line, not the stem a serif's end line meets at a corner).
  double span_lo = 0, span_hi = 0;
  auto steep = [&](int32_t r) {
    const int32_t c = contour_of[static_cast<size_t>(r)];
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    const int32_t n = last - first;
    for (int32_t q : {first + (r - first + n - 1) % n, first + (r - first + 1) % n}) {
      if (!(std::fabs(pts.x[q] - pts.x[r]) * 2 <= std::fabs(pts.y[q] - pts.y[r]))) continue;
      if (!(span_lo < span_hi)) return true;
      const double lo = std::max(span_lo, std::min(pts.y[q], pts.y[r]));
      const double hi = std::min(span_hi, std::max(pts.y[q], pts.y[r]));
      if (hi - lo >= (span_hi - span_lo) / 3) return true;
    }
    return false;
  };
  // The other side of the bowl: the nearest point in x on the ink side of
  // k whose own ink faces k (an extremum, a corner, a tangent point), within
  // the widest stem in x and in height, joined to k through the ink alone.
  auto partner = [&](int32_t k) -> int32_t {
    const int s = ink[static_cast<size_t>(k)];
    std::vector<std::pair<double, int32_t>> near;
    for (int32_t r = 0; r < pts.count; ++r) {
      if (contour_of[static_cast<size_t>(r)] < 0 || ink[static_cast<size_t>(r)] != -s) continue;
      if (!(pts.flags[r] & (pf::kXExtremum | pf::kStart | pf::kCorner | pf::kTangent)) || !steep(r)) continue;
      const double d = (pts.x[r] - pts.x[k]) * s;
      if (!(d > p.em / 100) || !(d <= widest) || !(std::fabs(pts.y[r] - pts.y[k]) <= widest)) continue;
      near.push_back({d + std::fabs(pts.y[r] - pts.y[k]) / 1000, r});
    }
    std::sort(near.begin(), near.end());
    for (const auto& [d, r] : near)
      if (poly.clear(k, r) && poly.inside((pts.x[k] + pts.x[r]) / 2, (pts.y[k] + pts.y[r]) / 2)) return r;
    return -1;
  };
  // Every point an x entry names, a lone extremum's and an anchor's too.
  std::set<int32_t> hinted = named;
  for (int kind : {VERTCURVEXTR, ABSVERTLINE}) {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    const int w = std::max<int>(l.entry_size / 2, 1);
    for (int e = 0; e < l.count; ++e)
      if (static_cast<size_t>(e * w) < l.entries.size()) hinted.insert(l.entries[static_cast<size_t>(e * w)]);
  }
  // The closing point of a contour stands for its start.
  const std::vector<int32_t> same = point_sides(o).same;
  // Held points by the point they stand for.
  std::vector<char> held(static_cast<size_t>(pts.count), 0);
  for (int32_t q : hinted)
    if (q >= 0 && q < pts.count) held[static_cast<size_t>(same[static_cast<size_t>(q)])] = 1;
  // The references of line stems in either direction (the TrueType
  // instructions take an extremum as a line's edge only while it moves with
  // no curve stem).
  std::vector<char> line_ref(static_cast<size_t>(pts.count), 0);
  for (int kind : {RELVERTLINE, RELHORIZLINE}) {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    const int w = l.entry_size / 2;
    for (int e = 0; w >= 2 && e < l.count; ++e) {
      const size_t at = static_cast<size_t>(e * w) + 1;
      if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count)
        line_ref[static_cast<size_t>(same[static_cast<size_t>(l.entries[at])])] = 1;
    }
  }
  // The points held as line edges: anchored.
  std::vector<char> line_edge(static_cast<size_t>(pts.count), 0);
  {
    const ZiHintList& l = lists[ABSVERTLINE - 1];
    const int w = std::max<int>(l.entry_size / 2, 1);
    for (int e = 0; e < l.count; ++e) {
      const size_t at = static_cast<size_t>(e * w);
      if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count)
        line_edge[static_cast<size_t>(same[static_cast<size_t>(l.entries[at])])] = 1;
    }
  }
  auto is_hinted = [&](int32_t k) {
    return k >= 0 && k < pts.count && held[static_cast<size_t>(same[static_cast<size_t>(k)])];
  };
  // A stem between a hinted side k and its partner: the partner, when no x
  // entry holds it, is placed from k; else k, a lone extremum or an
  // unhinted line, is placed from the partner. 1 when made, 0 when not,
  // else the append status + 1.
  std::set<std::pair<int32_t, int32_t>> made;
  std::set<int32_t> smooth_edges;
  auto add = [&](int32_t k, bool may_move_k) -> int {
    const int32_t side = same[static_cast<size_t>(k)];
    if (ink[static_cast<size_t>(side)] == 0) return 0;
    const int32_t r = partner(side);
    if (r < 0 || r > 32767 || k > 32767 || made.count({std::min(side, r), std::max(side, r)})) return 0;
    // A stem whose edges lie within 2/1000 em of one there is no other.
    const double lo = std::min(pts.x[side], pts.x[r]), hi = std::max(pts.x[side], pts.x[r]), near = p.em / 500;
    for (int kind : {RELVERTLINE, RELVERTCURVE}) {
      const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
      const int w = l.entry_size / 2;
      for (int e = 0; w >= 2 && e < l.count; ++e) {
        const size_t at = static_cast<size_t>(e * w);
        if (at + 1 >= l.entries.size()) break;
        const int32_t a = l.entries[at], b = l.entries[at + 1];
        if (a < 0 || b < 0 || a >= pts.count || b >= pts.count) continue;
        if (std::fabs(std::min(pts.x[a], pts.x[b]) - lo) <= near &&
            std::fabs(std::max(pts.x[a], pts.x[b]) - hi) <= near)
          return 0;
      }
    }
    // The entries name a contour's start, never its closing point.
    int32_t moved = r, reference = side;
    if (is_hinted(r)) {
      if (!may_move_k) return 0;
      moved = side, reference = r;
    }
    const size_t ms = static_cast<size_t>(same[static_cast<size_t>(moved)]);
    const size_t rs = static_cast<size_t>(same[static_cast<size_t>(reference)]);
    const bool anchor_reference = !is_hinted(reference);
    // A line stem runs from an edge the TrueType instructions hold as a
    // line (an anchor); from any other it is a curve stem. A line stem's
    // reference stays a line edge: it is never a curve stem's moved edge.
    const bool line = !(pts.flags[moved] & pf::kXExtremum) && (anchor_reference || line_edge[rs]);
    if (!line && line_ref[ms]) return 0;
    made.insert({std::min(side, r), std::max(side, r)});
    // A reference no x entry holds is anchored first.
    if (anchor_reference) {
      const std::array<int16_t, 4> anchor{static_cast<int16_t>(reference), 0, 0, 0};
      if (int s = zi_hint_append(lists[ABSVERTLINE - 1], anchor.data()); s != 0)
        return s + 1;
      held[rs] = line_edge[rs] = 1;
    }
    named.insert(moved);
    held[ms] = 1;
    named_x.insert(pts.x[moved]);
    // The instructions take a point the outline runs smoothly through as a
    // line's edge only as an x extremum.
    if (line)
      for (int32_t q : {reference, moved})
        if (smooth_outline_point(o, p, q)) smooth_edges.insert(q);
    const bool curve = (pts.flags[moved] & pf::kXExtremum) || (pts.flags[reference] & pf::kXExtremum);
    if (int s = hint_add_measured(moved, reference, std::fabs(pts.x[r] - pts.x[k]), fort, curve ? xcm : xsm,
                                  line ? RELVERTLINE : RELVERTCURVE, p, lists);
        s != 0)
      return s + 1;
    return moved == side ? 2 : 1;
  };
  // The lone extrema: one that is moved from its partner gives up its lone
  // entry.
  for (int e = 0; e < lone.count;) {
    const int32_t k = lone.entries[static_cast<size_t>(e * lw)];
    if (k < 0 || k >= pts.count || named.count(k)) {
      ++e;
      continue;
    }
    const int s = add(k, true);
    if (s > 2) return s - 1;
    if (s != 2) {
      ++e;
      continue;
    }
    remove_entry(lone, e, lw);
  }
  // The anchored lines (e's outer side at the bar's end, which the
  // analysis anchors and links the terminal to): their partner is placed
  // from them.
  const ZiHintList& anchors = lists[ABSVERTLINE - 1];
  const int aw = std::max<int>(anchors.entry_size / 2, 1);
  std::vector<int32_t> anchored;
  for (int e = 0; e < anchors.count; ++e)
    if (static_cast<size_t>(e * aw) < anchors.entries.size())
      anchored.push_back(anchors.entries[static_cast<size_t>(e * aw)]);
  for (int32_t k : anchored)
    if (k >= 0 && k < pts.count)
      if (int s = add(k, false); s > 2) return s - 1;
  // The corners where a contour turns in x, leaving upright (a tilde's
  // ends), that no x entry names.
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    const int32_t n = last - first;
    for (int32_t k = first; k < last; ++k) {
      if (k > 32767 || !(pts.flags[k] & (pf::kCorner | pf::kStart)) || is_hinted(k)) continue;
      const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
      const double a = pts.x[prev] - pts.x[k], b = pts.x[next] - pts.x[k];
      if (!((a > 0 && b > 0) || (a < 0 && b < 0))) continue;
      bool upright = false;
      for (int32_t q : {prev, next})
        upright = upright || std::fabs(pts.x[q] - pts.x[k]) * 4 <= std::fabs(pts.y[q] - pts.y[k]);
      if (!upright) continue;
      if (int s = add(k, true); s > 2) return s - 1;
    }
  }
  // The vertical lines no x entry names, where they run on into a curve.
  for (int32_t k = 0; k + 1 < pts.count; ++k) {
    if (k > 32767 || contour_of[static_cast<size_t>(k)] < 0 || contour_of[static_cast<size_t>(k + 1)] < 0) continue;
    if (!(pts.flags[k] & pf::kVerticalLine) || !(pts.flags[k + 1] & pf::kVerticalLine) || pts.x[k] != pts.x[k + 1])
      continue;
    if (!(std::fabs(pts.y[k + 1] - pts.y[k]) > p.value_a / 4) || named_x.count(pts.x[k])) continue;
    if (is_hinted(k) || is_hinted(k + 1)) continue;
    // A line that does not run on into a curve (a serif's outer side) pairs
    // only with an edge beside it.
    if (!((pts.flags[k] | pts.flags[k + 1]) & pf::kTangent)) {
      span_lo = std::min(pts.y[k], pts.y[k + 1]);
      span_hi = std::max(pts.y[k], pts.y[k + 1]);
    }
    const int s = add(k, true);
    span_lo = span_hi = 0;
    if (s > 2) return s - 1;
  }
  // The smooth edges of the line stems made here become x extrema, once.
  for (int32_t q : smooth_edges) {
    bool listed = false;
    for (int e = 0; e < lone.count && !listed; ++e)
      listed = static_cast<size_t>(e * lw) < lone.entries.size() && lone.entries[static_cast<size_t>(e * lw)] == q;
    const int16_t extremum[1] = {static_cast<int16_t>(q)};
    if (!listed)
      if (int s = zi_hint_append(lone, extremum); s != 0) return s;
  }
  return 0;
}

int hints_from_pointed_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                            const stems::StemLineList& ysm, ZiHintBlock& lists, bool overshoots) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || !lines_usable(ysm)) return 0;
  const double widest = widest_stem({&ysm});
  if (!(widest > 0)) return 0;
  const std::set<int32_t> named = named_points(pts, lists);
  // The side of each point its ink lies on in y, whether it is a vertex,
  // and the point it stands for.
  const PointSides sides_of = point_sides(o);
  const std::vector<int>& ink = sides_of.ink;
  const std::vector<int>& vertex = sides_of.vertex;
  const std::vector<int32_t>& same = sides_of.same;
  const Polygons poly{o};
  const ZiHintList& tied = lists[RELLINEFOGL - 1];
  const int tw = std::max<int>(tied.entry_size / 2, 1);
  std::vector<int32_t> sides;
  for (int e = 0; e < tied.count; ++e)
    if (static_cast<size_t>(e * tw) < tied.entries.size()) sides.push_back(tied.entries[static_cast<size_t>(e * tw)]);
  // The level top or foot of a contour that overshoots a height (A's apex
  // above the cap height) and that no y entry names, anchored when it pairs.
  std::set<int32_t> free;
  for (int32_t c = 0; overshoots && c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    double lo = pts.y[first], hi = pts.y[first];
    for (int32_t k = first; k <= last; ++k) lo = std::min(lo, pts.y[k]), hi = std::max(hi, pts.y[k]);
    for (int32_t k = first; k < last; ++k) {
      if (k > 32767 || pts.y[k] != pts.y[k + 1] || (pts.y[k] != lo && pts.y[k] != hi)) continue;
      if (!(pts.flags[k] & pf::kHorizontalLine) || !(pts.flags[k + 1] & pf::kHorizontalLine)) continue;
      if (named.count(k) || named.count(k + 1) || !(std::fabs(pts.x[k + 1] - pts.x[k]) >= p.value_a / 4)) continue;
      bool near = false;
      const stems::StemZoneTable& z = p.y_zones;
      for (int32_t j = 0; j < z.count && !near; ++j)
        near = (z.flags[j] & (pts.y[k] == hi ? zf::kTop : zf::kBottom)) &&
               (pts.y[k] == hi ? pts.y[k] > z.zones[j].grid : pts.y[k] < z.zones[j].grid) &&
               std::fabs(pts.y[k] - z.zones[j].grid) <= p.em / 50;
      if (!near) continue;
      sides.push_back(k);
      free.insert(k);
    }
  }
  std::set<int32_t> moved;
  for (int32_t k0 : sides) {
    if (k0 < 0 || k0 >= pts.count) continue;
    const int32_t k = same[static_cast<size_t>(k0)];
    const int s = ink[static_cast<size_t>(k)];
    if (s == 0) continue;
    // The flat edge's points at its height, along its contour.
    int32_t best = -1;
    double best_d = 0;
    for (int32_t r = 0; r < pts.count; ++r) {
      if (same[static_cast<size_t>(r)] != r || ink[static_cast<size_t>(r)] != -s || vertex[static_cast<size_t>(r)] != s)
        continue;
      if (named.count(r) || moved.count(r)) continue;
      const double d = (pts.y[r] - pts.y[k]) * s;
      if (!(d > p.em / 100) || !(d <= widest)) continue;
      // From the nearest end of the flat edge at k's height.
      for (int32_t q : {k, k + 1 < pts.count ? k + 1 : k, k > 0 ? k - 1 : k}) {
        if (pts.y[q] != pts.y[k] || std::fabs(pts.x[r] - pts.x[q]) > widest) continue;
        if (!poly.clear(q, r) || !poly.inside((pts.x[q] + pts.x[r]) / 2, (pts.y[q] + pts.y[r]) / 2)) continue;
        if (best < 0 || d < best_d) best = r, best_d = d;
        break;
      }
    }
    if (best < 0 || best > 32767 || k0 > 32767) continue;
    moved.insert(best);
    if (free.count(k0)) {
      const int16_t anchor[4] = {static_cast<int16_t>(k0), 0, 0, 0};
      if (int st = zi_hint_append(lists[ABSHORIZLINE - 1], anchor); st != 0) return st;
    }
    if (int st = hint_add_measured(best, k0, best_d, fort, ysm, RELHORIZLINE, p, lists); st != 0) return st;
  }
  return 0;
}

int hints_from_bowl_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                         const stems::StemLineList& ysm, const stems::StemLineList& ycm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o)) return 0;
  const double widest = widest_stem({&ysm, &ycm});
  ZiHintList& lone = lists[HORCURVEXTR - 1];
  const int lw = std::max<int>(lone.entry_size / 2, 1);
  if (!(widest > 0) || lone.count <= 0 ||
      lone.entries.size() < static_cast<size_t>(lone.count) * static_cast<size_t>(lw))
    return 0;
  const std::set<int32_t> named = named_points(pts, lists);
  // The side of each point its ink lies on in y; the closing point of a
  // contour stands for its start.
  const PointSides sides_of = point_sides(o);
  const std::vector<int>& ink = sides_of.ink;
  const std::vector<int32_t>& same = sides_of.same;
  auto is_named = [&](int32_t k) {
    for (int32_t q = 0; q < pts.count; ++q)
      if (same[static_cast<size_t>(q)] == k && named.count(q)) return true;
    return false;
  };
  std::set<int32_t> line_ref;
  for (int kind : {RELHORIZLINE, RELVERTLINE}) {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    const int w = l.entry_size / 2;
    for (int e = 0; w >= 2 && e < l.count; ++e) {
      const size_t at = static_cast<size_t>(e * w) + 1;
      if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count)
        line_ref.insert(same[static_cast<size_t>(l.entries[at])]);
    }
  }
  const Polygons poly{o};
  std::set<std::pair<int32_t, int32_t>> made;
  for (int e = 0; e < lone.count;) {
    const int32_t k0 = lone.entries[static_cast<size_t>(e * lw)];
    const int32_t k = k0 >= 0 && k0 < pts.count ? same[static_cast<size_t>(k0)] : -1;
    const int s = k >= 0 ? ink[static_cast<size_t>(k)] : 0;
    int32_t best = -1;
    double best_d = 0;
    for (int32_t r = 0; s != 0 && r < pts.count; ++r) {
      if (same[static_cast<size_t>(r)] != r || ink[static_cast<size_t>(r)] != -s || !(pts.flags[r] & pf::kYExtremum))
        continue;
      const double d = (pts.y[r] - pts.y[k]) * s;
      if (!(d > p.em / 100) || !(d <= widest) || !(std::fabs(pts.x[r] - pts.x[k]) <= widest)) continue;
      if (best >= 0 && !(d + std::fabs(pts.x[r] - pts.x[k]) / 1000 < best_d)) continue;
      if (!poly.clear(k, r) || !poly.inside((pts.x[k] + pts.x[r]) / 2, (pts.y[k] + pts.y[r]) / 2)) continue;
      best = r, best_d = d + std::fabs(pts.x[r] - pts.x[k]) / 1000;
    }
    if (best < 0 || best > 32767 || k0 > 32767 || made.count({std::min(k, best), std::max(k, best)})) {
      ++e;
      continue;
    }
    // The partner, held by an entry of its own, places the lone extremum,
    // which gives up its lone entry; an unheld partner is placed from it.
    // A line stem's reference is never moved by a curve stem (the TrueType
    // instructions take it as the line's edge only while it moves alone).
    const bool held = is_named(best);
    const int32_t moved = held ? k0 : best, reference = held ? best : k0;
    if (line_ref.count(same[static_cast<size_t>(moved)])) {
      ++e;
      continue;
    }
    made.insert({std::min(k, best), std::max(k, best)});
    if (int st = hint_add_measured(moved, reference, std::fabs(pts.y[best] - pts.y[k]), fort, ycm, RELHORCURVE, p,
                                   lists);
        st != 0)
      return st;
    if (!held) {
      ++e;
      continue;
    }
    remove_entry(lone, e, lw);
  }
  return 0;
}

}  // namespace orl::cmdsys

namespace orl::cmdsys {

std::set<int32_t> y_named_points(const stems::StemPointSet& pts, const ZiHintBlock& lists) {
  return named_points(pts, lists);
}

int y_height_index(double y, const stems::StemParams& p, const ZiValuePairs& fogl) { return height_index(y, p, fogl); }

double widest_measured_stem(const stems::StemLineList& l) { return widest_stem({&l}); }

namespace {

// The far corner of a square cut at point k, the end of a straight edge (a
// serif's or an accent tip's end cut square). For a y stem (across_x
// false) the edge is level and the cut upright; for an x stem the edge is
// upright and the cut level. k's one neighbour lies along the edge at
// least `least` and twice the cut away, the other q across it within
// `limit`, after which the outline leaves the cut's line. -1 when k ends no
// such cut. first..last is k's contour (last repeating first).
int32_t square_cut(const stems::StemPointSet& pts, int32_t first, int32_t last, int32_t k, double least,
                   double limit, bool across_x = false) {
  const int32_t n = last - first;
  if (n < 3 || k < first || k >= last || (pts.flags[k] & pf::kCurve)) return -1;
  const double* s = across_x ? pts.x : pts.y;  // across the stem
  const double* t = across_x ? pts.y : pts.x;  // along the edge
  auto at = [&](int32_t i) { return first + ((i - first) % n + n) % n; };
  for (const int32_t q : {at(k - 1), at(k + 1)}) {
    const int32_t other = q == at(k - 1) ? at(k + 1) : at(k - 1);
    const int32_t beyond = q == at(k - 1) ? at(q - 1) : at(q + 1);
    const double d = std::fabs(s[q] - s[k]);
    if (t[q] != t[k] || (pts.flags[q] & pf::kCurve) || !(d > 0) || !(d <= limit)) continue;
    const double along = std::fabs(t[other] - t[k]);
    if (s[other] != s[k] || !(along >= least) || !(d * 2 <= along)) continue;
    if (t[beyond] == t[q]) continue;
    return q;
  }
  return -1;
}

}  // namespace

int hints_from_end_cuts(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                        const stems::StemLineList& ysm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || !lines_usable(ysm)) return 0;
  const double widest = widest_stem({&ysm});
  if (!(widest > 0) || !(p.em > 0)) return 0;
  const double least = p.value_a / 4, near = p.em / 500;
  // The flat edges tied to a height (RELLINEFOGL), by their height.
  std::set<double> tied;
  {
    const ZiHintList& l = lists[RELLINEFOGL - 1];
    const int w = std::max<int>(l.entry_size / 2, 1);
    for (int e = 0; e < l.count; ++e) {
      const size_t at = static_cast<size_t>(e * w);
      if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count) tied.insert(pts.y[l.entries[at]]);
    }
  }
  if (tied.empty()) return 0;
  const std::set<int32_t> named = named_points(pts, lists);
  const Polygons poly{o};
  // Whether a y stem there is has both edges within 2/1000 em of a and b.
  auto stem_there = [&](double a, double b) {
    for (int kind : {RELHORIZLINE, RELHORCURVE, RELHORPOINT}) {
      const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
      const int w = l.entry_size / 2;
      for (int e = 0; w >= 2 && e < l.count; ++e) {
        const size_t at = static_cast<size_t>(e * w);
        if (at + 1 >= l.entries.size()) break;
        const int32_t u = l.entries[at], v = l.entries[at + 1];
        if (u < 0 || v < 0 || u >= pts.count || v >= pts.count) continue;
        const double lo = std::min(pts.y[u], pts.y[v]), hi = std::max(pts.y[u], pts.y[v]);
        if (std::fabs(lo - std::min(a, b)) <= near && std::fabs(hi - std::max(a, b)) <= near) return true;
      }
    }
    return false;
  };
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3 || last > 32767) continue;
    for (int32_t k = first; k < last; ++k) {
      if (!tied.count(pts.y[k])) continue;
      const int32_t q = square_cut(pts, first, last, k, least, widest);
      if (q < 0 || named.count(q) || (q == first && named.count(last)) || stem_there(pts.y[k], pts.y[q])) continue;
      // The cut bounds the ink of the edge's end: just inside it, between
      // its corners, lies ink.
      const int32_t n = last - first;
      const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
      const int32_t other = prev == q ? next : prev;
      const double step = std::min(least, std::fabs(pts.x[other] - pts.x[k]) / 2);
      const double x = pts.x[k] + (pts.x[other] > pts.x[k] ? step : -step);
      if (!poly.inside(x, (pts.y[k] + pts.y[q]) / 2)) continue;
      if (int st = hint_add_measured(q, k, std::fabs(pts.y[q] - pts.y[k]), fort, ysm, RELHORIZLINE, p, lists);
          st != 0)
        return st;
      tied.erase(pts.y[k]);
    }
  }
  return 0;
}

int hints_from_serif_cuts(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                          const stems::StemLineList& xsm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || !lines_usable(xsm)) return 0;
  const double widest = widest_stem({&xsm});
  if (!(widest > 0)) return 0;
  const double least = p.value_a / 4;
  // The square cuts of the outline (line's corner, cut's far corner), found
  // from the outline alone first: most characters have none.
  struct Cut {
    int32_t k, q, first, last;
  };
  std::vector<Cut> cuts;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3 || last > 32767) continue;
    for (int32_t k = first; k < last; ++k)
      if (const int32_t q = square_cut(pts, first, last, k, least, widest, true); q >= 0)
        cuts.push_back({k, q, first, last});
  }
  if (cuts.empty()) return 0;
  // The points of the x entries, a lone extremum's and an anchor's too,
  // and their x.
  std::set<int32_t> named;
  std::set<double> named_x;
  for (int kind : kXKinds) {
    const ZiHintList& l = lists[static_cast<size_t>(kind - 1)];
    const int w = std::max<int>(l.entry_size / 2, 1);
    for (int e = 0; e < l.count; ++e)
      for (int i = 0; i < std::min(w, 2); ++i) {
        const size_t at = static_cast<size_t>(e * w + i);
        if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count) {
          named.insert(l.entries[at]);
          named_x.insert(pts.x[l.entries[at]]);
        }
      }
  }
  {
    const ZiHintList& l = lists[VERTCURVEXTR - 1];
    const int w = std::max<int>(l.entry_size / 2, 1);
    for (int e = 0; e < l.count; ++e) {
      const size_t at = static_cast<size_t>(e * w);
      if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count) {
        named.insert(l.entries[at]);
        named_x.insert(pts.x[l.entries[at]]);
      }
    }
  }
  const Polygons poly{o};
  for (const Cut& cut : cuts) {
    const int32_t k = cut.k, q = cut.q, first = cut.first, last = cut.last, n = last - first;
    if (named_x.count(pts.x[k]) || named.count(k) || (k == first && named.count(last))) continue;
    if (named_x.count(pts.x[q]) || named.count(q) || (q == first && named.count(last))) continue;
    // The cut bounds the ink of the edge's end.
    const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
    const int32_t other = prev == q ? next : prev;
    const double step = std::min(least, std::fabs(pts.y[other] - pts.y[k]) / 2);
    const double y = pts.y[k] + (pts.y[other] > pts.y[k] ? step : -step);
    if (!poly.inside((pts.x[k] + pts.x[q]) / 2, y)) continue;
    const std::array<int16_t, 4> anchor{static_cast<int16_t>(k), 0, 0, 0};
    if (int st = zi_hint_append(lists[ABSVERTLINE - 1], anchor.data()); st != 0) return st;
    if (int st = hint_add_measured(q, k, std::fabs(pts.x[q] - pts.x[k]), fort, xsm, RELVERTLINE, p, lists);
        st != 0)
      return st;
    named.insert(k);
    named.insert(q);
    named_x.insert(pts.x[k]);
    named_x.insert(pts.x[q]);
  }
  return 0;
}

int hints_from_stroke_joins(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                            const stems::StemLineList& ysm, const stems::StemLineList& ycm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o)) return 0;
  const double widest = widest_stem({&ysm, &ycm});
  if (!(widest > 0) || !(p.em > 0)) return 0;
  // The corners where an upright line meets a stroke leaving within 1 in 5
  // of level, and no y entry names; found from the outline alone first, as
  // most characters have no two of them on one x.
  std::vector<int32_t> joins;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3 || last > 32767) continue;
    const int32_t n = last - first;
    for (int32_t k = first; k < last; ++k) {
      if (pts.flags[k] & pf::kCurve) continue;
      const int32_t prev = first + (k - first + n - 1) % n, next = first + (k - first + 1) % n;
      bool upright = false, level = false;
      for (const int32_t q : {prev, next}) {
        const double dx = std::fabs(pts.x[q] - pts.x[k]), dy = std::fabs(pts.y[q] - pts.y[k]);
        if (dx == 0 && dy > 0 && !(pts.flags[q] & pf::kCurve)) upright = true;
        else if (dx > 0 && dy * 5 <= dx) level = true;
      }
      if (upright && level) joins.push_back(k);
    }
  }
  // By x, then in contour order: the corners of one upright x side by side.
  std::stable_sort(joins.begin(), joins.end(), [&](int32_t a, int32_t b) { return pts.x[a] < pts.x[b]; });
  bool shared_x = false;
  for (size_t a = 0; a + 1 < joins.size() && !shared_x; ++a) shared_x = pts.x[joins[a]] == pts.x[joins[a + 1]];
  if (!shared_x) return 0;
  const std::set<int32_t> named = named_points(pts, lists);
  const PointSides sides_of = point_sides(o);
  const std::vector<int>& ink = sides_of.ink;
  const Polygons poly{o};
  {
    // Held points by the point they stand for (a contour's closing point
    // for its start).
    std::vector<char> held(static_cast<size_t>(pts.count), 0);
    for (const int32_t q : named) held[static_cast<size_t>(sides_of.same[static_cast<size_t>(q)])] = 1;
    std::vector<int32_t> kept;
    for (const int32_t k : joins)
      if (!held[static_cast<size_t>(k)] && ink[static_cast<size_t>(k)] != 0) kept.push_back(k);
    joins.swap(kept);
  }
  std::set<int32_t> used;
  std::vector<std::pair<double, int32_t>> facing;
  for (size_t a = 0; a < joins.size(); ++a) {
    const int32_t k = joins[a];
    if (used.count(k)) continue;
    const int s = ink[static_cast<size_t>(k)];
    // The corners on k's x facing it within the widest stem, nearest first;
    // the first joined to k through the ink alone.
    facing.clear();
    size_t from = a;
    while (from > 0 && pts.x[joins[from - 1]] == pts.x[k]) --from;
    for (size_t b = from; b < joins.size() && pts.x[joins[b]] == pts.x[k]; ++b) {
      const int32_t r = joins[b];
      if (r == k || used.count(r) || ink[static_cast<size_t>(r)] != -s) continue;
      const double d = (pts.y[r] - pts.y[k]) * s;
      if (d > p.em / 100 && d <= widest) facing.push_back({d, r});
    }
    std::sort(facing.begin(), facing.end());
    int32_t best = -1;
    double best_d = 0;
    for (const auto& [d, r] : facing)
      if (poly.inside(pts.x[k], (pts.y[k] + pts.y[r]) / 2) && poly.clear(k, r)) {
        best = r, best_d = d;
        break;
      }
    if (best < 0) continue;
    used.insert(k);
    used.insert(best);
    const int16_t anchor[4] = {static_cast<int16_t>(k), 0, 0, 0};
    if (int st = zi_hint_append(lists[ABSHORIZLINE - 1], anchor); st != 0) return st;
    if (int st = hint_add_measured(best, k, best_d, fort, ycm, RELHORIZLINE, p, lists); st != 0) return st;
  }
  return 0;
}

int hints_from_level_apexes(const stems::StemOutline& o, const stems::StemParams& p, const ZiValuePairs& fogl,
                            ZiValuePairs& fort, const stems::StemLineList& ysm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || !lines_usable(ysm)) return 0;
  const double widest = widest_stem({&ysm});
  if (!(widest > 0) || !(p.em > 0)) return 0;
  // A vertex, a point whose two neighbours lie on one side of it in y,
  // looked for first: most characters have none.
  bool pointed = false;
  for (int32_t c = 0; c < o.contours.contour_count && !pointed; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    const int32_t n = last - first;
    for (int32_t k = first; k < last && !pointed; ++k) {
      const double a = pts.y[first + (k - first + n - 1) % n] - pts.y[k];
      const double b = pts.y[first + (k - first + 1) % n] - pts.y[k];
      pointed = (a > 0 && b > 0) || (a < 0 && b < 0);
    }
  }
  if (!pointed) return 0;
  const std::set<int32_t> named = named_points(pts, lists);
  const PointSides sides_of = point_sides(o);
  const std::vector<int>& ink = sides_of.ink;
  const std::vector<int>& vertex = sides_of.vertex;
  const std::vector<int32_t>& same = sides_of.same;
  const Polygons poly{o};
  std::set<int32_t> moved;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3 || last > 32767) continue;
    for (int32_t k = first; k < last; ++k) {
      // A short level edge on a height, whose ends both turn away from its
      // ink (an apex's top, not a step of a longer edge).
      if (pts.y[k] != pts.y[k + 1] || (pts.flags[k] & pf::kCurve) || (pts.flags[k + 1] & pf::kCurve)) continue;
      const double along = std::fabs(pts.x[k + 1] - pts.x[k]);
      if (!(along >= p.em / 100) || named.count(k) || named.count(k + 1)) continue;
      const int s = ink[static_cast<size_t>(same[static_cast<size_t>(k)])];
      if (s == 0 || vertex[static_cast<size_t>(k)] != 0) continue;
      const int index = height_index(pts.y[k], p, fogl);
      if (index < 0) continue;
      int32_t best = -1;
      double best_d = 0;
      for (int32_t r = 0; r < pts.count; ++r) {
        if (same[static_cast<size_t>(r)] != r || ink[static_cast<size_t>(r)] != -s ||
            vertex[static_cast<size_t>(r)] != s || named.count(r) || moved.count(r))
          continue;
        const double d = (pts.y[r] - pts.y[k]) * s;
        if (!(d > p.em / 100) || !(d <= widest)) continue;
        if (!(std::min(pts.x[k], pts.x[k + 1]) <= pts.x[r] && pts.x[r] <= std::max(pts.x[k], pts.x[k + 1]))) continue;
        bool through = false;
        for (const int32_t q : {k, k + 1})
          through = through || (poly.clear(q, r) && poly.inside((pts.x[q] + pts.x[r]) / 2, (pts.y[q] + pts.y[r]) / 2));
        if (!through || (best >= 0 && !(d < best_d))) continue;
        best = r, best_d = d;
      }
      if (best < 0 || best > 32767) continue;
      moved.insert(best);
      const int16_t tie[2] = {static_cast<int16_t>(k), static_cast<int16_t>(index)};
      if (int st = zi_hint_append(lists[RELLINEFOGL - 1], tie); st != 0) return st;
      if (int st = hint_add_measured(best, k, best_d, fort, ysm, RELHORIZLINE, p, lists); st != 0) return st;
    }
  }
  return 0;
}

int hints_from_accent_ends(const stems::StemOutline& o, const stems::StemParams& p, ZiValuePairs& fort,
                           const stems::StemLineList& ysm, ZiHintBlock& lists) {
  const stems::StemPointSet& pts = o.points;
  if (!outline_usable(o) || !lines_usable(ysm)) return 0;
  const double widest = widest_stem({&ysm});
  if (!(widest > 0) || !(p.em > 0)) return 0;
  // An accent lies wholly above the lowest top zone (the x-height).
  double x_height = 0;
  bool tops = false;
  for (int32_t j = 0; j < p.y_zones.count; ++j)
    if ((p.y_zones.flags[j] & zf::kTop) && p.y_zones.zones[j].grid > 0 && (!tops || p.y_zones.zones[j].grid < x_height))
      x_height = p.y_zones.zones[j].grid, tops = true;
  if (!tops) return 0;
  bool above = false;
  for (int32_t c = 0; c < o.contours.contour_count && !above; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3) continue;
    above = true;
    for (int32_t k = first; k <= last && above; ++k) above = pts.y[k] > x_height;
  }
  if (!above) return 0;
  // The points of the y entries; an x peak (HORPEAK: an arm's end at the
  // side of a circumflex) holds nothing in y.
  std::set<int32_t> named;
  for (const YKind& k : kYKinds) {
    if (k.kind == HORPEAK) continue;
    const ZiHintList& l = lists[static_cast<size_t>(k.kind - 1)];
    const int lw = l.entry_size / 2;
    for (int e = 0; e < l.count; ++e)
      for (int i = 0; i < k.n && k.words[i] < lw; ++i) {
        const size_t at = static_cast<size_t>(e * lw + k.words[i]);
        if (at < l.entries.size() && l.entries[at] >= 0 && l.entries[at] < pts.count) named.insert(l.entries[at]);
      }
  }
  const Polygons poly{o};
  const double least = p.value_a / 4, level = p.em / 100, cut = p.em / 40;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    stems::contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= pts.count || last - first < 3 || last > 32767) continue;
    const int32_t n = last - first;  // the last point repeats the first
    auto at = [&](int32_t k) { return first + ((k - first) % n + n) % n; };
    bool free = true;
    double lo = pts.y[first], hi = pts.y[first];
    for (int32_t k = first; k <= last; ++k) {
      free = free && !named.count(k);
      lo = std::min(lo, pts.y[k]);
      hi = std::max(hi, pts.y[k]);
    }
    if (!free || !(hi - lo > level) || !(lo > x_height)) continue;
    // The level edge of the contour at height h (its top or its foot): its
    // first point, or -1.
    auto level_edge = [&](double h) {
      for (int32_t k = first; k < last; ++k)
        if (pts.y[k] == h && pts.y[k + 1] == h && std::fabs(pts.x[k + 1] - pts.x[k]) >= least) return k;
      return int32_t{-1};
    };
    // A point of the contour at height h other than those of the edge from
    // e (the top's or foot's far end for the extent).
    auto other_at = [&](double h) {
      for (int32_t k = first; k < last; ++k)
        if (pts.y[k] == h) return k;
      return int32_t{-1};
    };
    int32_t moved = -1, reference = -1, extent = -1;
    double width = 0;
    // A circumflex's or a caron's apex: a level top (foot) and the vertex
    // across its ink, the notch between the accent's two arms, whose
    // neighbours (past a short level run) lie beyond it away from the edge.
    for (const double h : {hi, lo}) {
      const int32_t e = level_edge(h);
      if (e < 0 || moved >= 0) continue;
      const double s = h == hi ? -1 : 1;  // from the edge towards its ink
      double best = 0;
      for (int32_t r = first; r < last; ++r) {
        const double d = (pts.y[r] - h) * s;
        if (!(d > p.em / 100) || !(d <= widest) || named.count(r)) continue;
        int32_t a = r, b = r;
        for (int i = 0; i < n && pts.y[at(a - 1)] == pts.y[r] && std::fabs(pts.x[at(a - 1)] - pts.x[r]) <= level; ++i)
          a = at(a - 1);
        for (int i = 0; i < n && pts.y[at(b + 1)] == pts.y[r] && std::fabs(pts.x[at(b + 1)] - pts.x[r]) <= level; ++i)
          b = at(b + 1);
        if (!((pts.y[at(a - 1)] - pts.y[r]) * s > 0 && (pts.y[at(b + 1)] - pts.y[r]) * s > 0)) continue;
        bool through = false;
        for (int32_t q : {e, e + 1})
          through = through || (poly.clear(q, r) && poly.inside((pts.x[q] + pts.x[r]) / 2, (pts.y[q] + pts.y[r]) / 2));
        if (!through || (moved >= 0 && !(d < best))) continue;
        moved = r, reference = e, best = d, width = d;
      }
      if (moved >= 0) extent = other_at(h == hi ? lo : hi);
    }
    // An acute's or a grave's tip: the contour's top ending in a short
    // upright cut, whose two corners are the stem.
    for (int32_t k = first; moved < 0 && k < last; ++k) {
      if (pts.y[k] != hi) continue;
      if (const int32_t q = square_cut(pts, first, last, k, least, cut); q >= 0)
        moved = q, reference = k, width = hi - pts.y[q];
    }
    if (moved < 0) continue;
    const int16_t anchor[4] = {static_cast<int16_t>(reference), 0, 0, 0};
    if (int st = zi_hint_append(lists[ABSHORIZLINE - 1], anchor); st != 0) return st;
    if (int st = hint_add_measured(moved, reference, width, fort, ysm, RELHORIZLINE, p, lists); st != 0) return st;
    // The apex's accent keeps its whole height as well: its far end placed
    // from the level edge.
    if (extent >= 0 && extent != moved && pts.y[extent] != pts.y[reference])
      if (int st = hint_add_measured(extent, reference + 1 < last ? reference + 1 : reference,
                                     std::fabs(pts.y[extent] - pts.y[reference]), fort, ysm, RELHORIZLINE, p, lists);
          st != 0)
        return st;
  }
  return 0;
}

}  // namespace orl::cmdsys
