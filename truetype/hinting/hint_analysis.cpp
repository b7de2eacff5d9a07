/*
 * Works out, for one direction at a time, how a character's points hang on its hints.
 * mark_hint_points writes marks into the upper bits of the point codes; the collectors read these
 * with the hint lists and fill a HintAnalysis. Edges come first (zone, anchored, linked), then the
 * points below, above and between them, since those searches read the edge lists. Points are
 * addressed by ZiChar index, where a contour repeats its first point at the end, but stored by
 * TrueType number, which has no closing points. dir is 0 for x and 1 for y.
 */
#include "truetype/hinting/hint_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fontfiles/geometry.h"

namespace orl::truetype {

namespace {

// The low four bits of a code are the point's kind and the upper twelve hold the marks, which is
// why the masks here are 15 and 0xFFF0.
std::uint16_t code_of(const ZiChar& ch, int i) { return static_cast<std::uint16_t>(ch.points.code[static_cast<std::size_t>(i)]); }
void set_bits(ZiChar& ch, int i, std::uint16_t bits) {
  ch.points.code[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(code_of(ch, i) | bits);
}
void clear_bits(ZiChar& ch, int i, std::uint16_t bits) {
  ch.points.code[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(code_of(ch, i) & ~bits);
}
bool has(const ZiChar& ch, int i, std::uint16_t bits) { return (code_of(ch, i) & bits) != 0; }
int kind_of(const ZiChar& ch, int i) { return code_of(ch, i) & 15; }
float coord_of(const ZiChar& ch, int dir, int i) {
  return dir == 1 ? ch.points.y[static_cast<std::size_t>(i)] : ch.points.x[static_cast<std::size_t>(i)];
}
int points_of(const ZiChar& ch) {
  int n = ch.points.count;
  const int cap = static_cast<int>(std::min({ch.points.code.size(), ch.points.x.size(), ch.points.y.size()}));
  return n < 0 ? 0 : (n > cap ? cap : n);
}
bool valid_point(const ZiChar& ch, int p) { return p >= 0 && p < points_of(ch); }
int contour_start(const ZiChar& ch, int k) { return k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1; }
int contour_end(const ZiChar& ch, int k) { return ch.contours.last[static_cast<std::size_t>(k)]; }

// Entries of a hint list: `count` entries of `words` values.
struct ListView {
  const std::int16_t* data = nullptr;
  int count = 0;
  int words = 0;
  int at(int e, int w) const { return data[e * words + w]; }
};
// kind counts from 1. The view stays empty when there are no hints or the stored entry size
// differs, and the count is cut to whole entries: 10 stored words at 3 per entry allow 3 entries
// even if count says 5.
ListView list(const ZiChar& ch, int kind) {
  ListView v;
  if (!ch.hints) return v;
  const ZiHintList& l = (*ch.hints)[static_cast<std::size_t>(kind - 1)];
  // The shape of an entry comes from the list's position, whatever size it says.
  v.words = zi_hint_entry_size(kind) / 2;
  const int stored_words = l.entry_size / 2;
  if (stored_words != v.words || l.count <= 0) return v;
  const long avail = static_cast<long>(l.entries.size()) / v.words;
  v.count = l.count < avail ? l.count : static_cast<int>(avail);
  v.data = l.entries.data();
  return v;
}

const int kDirExtremum[2] = {XExtremum, YExtremum};

int heights_count(const ControlValueLists& cv) {
  const ZiValuePairs& h = cv_heights(cv);
  const int cap = static_cast<int>(std::min(h.first.size(), h.second.size()));
  return h.count < 0 ? 0 : (h.count > cap ? cap : h.count);
}
int stems_count(const ControlValueLists& cv) {
  const ZiValuePairs& s = cv_stems(cv);
  const int cap = static_cast<int>(std::min(s.first.size(), s.second.size()));
  return s.count < 0 ? 0 : (s.count > cap ? cap : s.count);
}
bool valid_zone(const ControlValueLists& cv, int z) { return z >= 0 && z < heights_count(cv); }
// A zone that the edge search may name as a reference: the glyph program
// addresses it as a twilight point, and the font program makes those for
// the first 126 heights only.
bool twilight_zone(const ControlValueLists& cv, int z) { return valid_zone(cv, z) && z < kMaxTwilightZones; }

// Unions the marks of a contour's first and closing point.
void sync_ends(ZiChar& ch, int k) {
  // A contour's first and closing point are one point in the outline. Walks that stop before the
  // closing point would miss a mark set there alone, so both get the union; the kinds in the low
  // four bits stay separate.
  const int s = contour_start(ch, k), e = contour_end(ch, k);
  const std::uint16_t u = static_cast<std::uint16_t>((code_of(ch, s) | code_of(ch, e)) & 0xFFF0);
  set_bits(ch, s, u);
  set_bits(ch, e, u);
}

// Signed distance of p from the line through a and b, taken as the cross product with the line's
// unit direction. With a at (0, 0), b at (10, 0) and p at (5, 3) it is 3 * 1 - 5 * 0 = 3.
double chord_distance(const ZiChar& ch, int a, int p, int b) {
  float len = 0, dx = 1, dy = 0;
  const float ax = ch.points.x[static_cast<std::size_t>(a)], ay = ch.points.y[static_cast<std::size_t>(a)];
  const float bx = ch.points.x[static_cast<std::size_t>(b)], by = ch.points.y[static_cast<std::size_t>(b)];
  unit_direction(&ax, &ay, &bx, &by, &len, &dx, &dy);
  const double px = ch.points.x[static_cast<std::size_t>(p)], py = ch.points.y[static_cast<std::size_t>(p)];
  return (py - ay) * dx - (px - ax) * dy;
}

constexpr std::uint16_t kSpecial = XExtremum | YExtremum | CurveZonePoint;

// Returns a value that the caller compares with 1.5: 0 forces smooth, 2 forces a corner. Special
// points and kind 14 are always smooth. Sharing an x or y with an ordinary neighbour means a
// straight horizontal or vertical side, so the point counts as a corner even when it lies on the
// chord.
double smooth_measure(const ZiChar& ch, int a, int p, int b) {
  if (kind_of(ch, p) == 14 || has(ch, p, kSpecial)) return 0.0;
  auto ordinary = [&](int q) { return kind_of(ch, q) != 14 && !has(ch, q, kSpecial); };
  auto shares = [&](int q) {
    return ch.points.x[static_cast<std::size_t>(p)] == ch.points.x[static_cast<std::size_t>(q)] ||
           ch.points.y[static_cast<std::size_t>(p)] == ch.points.y[static_cast<std::size_t>(q)];
  };
  if (ordinary(a) && shares(a)) return 2.0;
  if (ordinary(b) && shares(b)) return 2.0;
  return std::fabs(chord_distance(ch, a, p, b));
}

// Calls f(index) for every point of every contour, first to the one before
// the closing point.
template <class F>
void for_each_point(const ZiChar& ch, F f) {
  for (int k = 0; k < ch.contours.count; ++k)
    for (int i = contour_start(ch, k); i < contour_end(ch, k); ++i) f(i);
}

bool in_spot_list(const ZiChar& ch, int kind, int tt) {
  const ListView v = list(ch, kind);
  for (int e = 0; e < v.count; ++e)
    if (valid_point(ch, v.at(e, 0)) && tt_point_number(ch, v.at(e, 0)) == tt) return true;
  return false;
}

// A point in both spot lists counts as right, and equal coordinates count as not above. With m at
// 500, r at 100 and m in RIGHTSPOT the result is 2; with m at 50 it is 1. Without a spot it is 0.
int round_mode(const ZiChar& ch, int dir, int m, int r) {
  const bool above = coord_of(ch, dir, m) > coord_of(ch, dir, r);
  const int tm = tt_point_number(ch, m);
  const bool right = in_spot_list(ch, RIGHTSPOT, tm);
  const bool left = !right && in_spot_list(ch, LEFTSPOT, tm);
  if ((above && right) || (!above && left)) return 2;
  if ((above && left) || (!above && right)) return 1;
  return 0;
}

// Every candidate at `coord` not yet in `taken`, in contour order.
template <class Taken, class Add>
void gather(const ZiChar& ch, int dir, float coord, Taken taken, Add add) {
  for_each_point(ch, [&](int i) {
    if (!is_edge_candidate(ch, dir, i, coord)) return;
    const int t = tt_point_number(ch, i);
    if (!taken(t)) add(t, i);
  });
}

template <class L>
bool has_point(const std::vector<L>& l, int t) {
  for (const auto& e : l)
    if (e.point == t) return true;
  return false;
}

// The EdgeNumber of TrueType point t: anchored, then linked, then zone edges.
bool edge_of_point(const HintAnalysis& a, int t, int& edge) {
  for (const auto& e : a.anchored)
    if (e.point == t) { edge = e.edge; return true; }
  for (const auto& e : a.linked)
    if (e.point == t) { edge = e.edge; return true; }
  for (const auto& e : a.zone_edges)
    if (e.point == t) { edge = e.edge; return true; }
  return false;
}

// Edge-search candidates in order: (TrueType point, coordinate, reference).
template <class F>
void for_each_edge_candidate(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a, F f) {
  auto coord_tt = [&](int t) { return coord_of(ch, dir, zi_point_index(ch, t)); };
  for (const auto& e : a.anchored) f(e.point, coord_tt(e.point), e.edge);
  for (const auto& e : a.linked) f(e.point, coord_tt(e.point), e.edge);
  for (const auto& e : a.zone_edges) f(e.point, coord_tt(e.point), e.edge);
  if (dir != 1) return;
  const struct { int kind, zone_word; } zoned[] = {{RELLINEFOGL, 1}, {RELCURVFOGL, 1}, {VERTPEAK, 1}, {HORIZSERIF, 3}};
  for (const auto& z : zoned) {
    const ListView v = list(ch, z.kind);
    for (int e = 0; e < v.count; ++e) {
      const int zone = v.at(e, z.zone_word);
      const int p = v.at(e, 0);
      if (!twilight_zone(cv, zone) || !valid_point(ch, p)) continue;
      // The coordinate is that of the zone, not of the point. The reference is the complement, so
      // zone 2 becomes -3 and can be told from an EdgeNumber by its sign.
      f(tt_point_number(ch, p), static_cast<float>(cv_heights(cv).first[static_cast<std::size_t>(zone)]), ~zone);
    }
  }
}

bool ref_is_zone(int ref) { return ref < 0; }

}  // namespace

// Contour ends must climb strictly and stay inside the points, so each contour has at least one
// point. contour_start and contour_end index without checks and rely on this having passed. Having
// no contours is valid too.
bool tt_contours_valid(const ZiChar& ch) {
  const int n = points_of(ch);
  if (ch.contours.count < 0 || static_cast<std::size_t>(ch.contours.count) > ch.contours.last.size()) return false;
  int prev = -1;
  for (int k = 0; k < ch.contours.count; ++k) {
    const int e = ch.contours.last[static_cast<std::size_t>(k)];
    if (e <= prev || e >= n) return false;
    prev = e;
  }
  return true;
}

// Each earlier contour loses its closing point, so an index drops by the contour's number, and a
// closing point takes its first point's number. With ends 4 and 9, index 7 becomes 6, index 9
// becomes 5 - 1 = 4, and index 4 becomes 0.
int tt_point_number(const ZiChar& ch, int c) {
  const int nc = ch.contours.count;
  if (nc <= 0) return c;
  int k = 0;
  while (k < nc - 1 && contour_end(ch, k) < c) ++k;
  if (c == contour_end(ch, k)) return contour_start(ch, k) - k;
  return c - k;
}

// Reverses tt_point_number, giving the first point rather than the closing one: each contour end
// reached adds 1. The next end is compared with the raised t, so with ends 4 and 9 number 4
// becomes 5 and stops there.
int zi_point_index(const ZiChar& ch, int t) {
  for (int k = 0; k < ch.contours.count; ++k) {
    if (t >= contour_end(ch, k)) ++t;
    else break;
  }
  return t;
}

// The steps build on each other: smoothness reads the marks from the lists, and the boundary marks
// read Smooth. A character whose last contour ends at index 0 is left unmarked.
void mark_hint_points(ZiChar& ch) {
  if (ch.contours.count <= 0 || contour_end(ch, ch.contours.count - 1) == 0 || !tt_contours_valid(ch)) return;
  // 1. Bits from the hint lists.
  auto mark = [&](int kind, int word, std::uint16_t bits) {
    const ListView v = list(ch, kind);
    for (int e = 0; e < v.count; ++e)
      if (valid_point(ch, v.at(e, word))) set_bits(ch, v.at(e, word), bits);
  };
  mark(VERTCURVEXTR, 0, XExtremum);
  mark(RELVERTCURVE, 0, XExtremum | CurveStemPoint);
  mark(HORCURVEXTR, 0, YExtremum);
  mark(RELHORCURVE, 0, YExtremum | CurveStemPoint);
  mark(VERTPEAK, 0, VertPeakPoint);
  mark(HORPEAK, 0, HorPeakPoint);
  mark(HORIZSERIF, 1, SerifSecond);
  mark(HORIZSERIF, 0, SerifFirst);
  mark(RELCURVFOGL, 0, CurveZonePoint);
  const int nc = ch.contours.count;
  for (int k = 0; k < nc; ++k) sync_ends(ch, k);
  auto long_enough = [&](int k) { return contour_end(ch, k) - contour_start(ch, k) >= 3; };
  // 2. Smoothness, walking P over s+1 .. e (the closing point stands for the first).
  for (int k = 0; k < nc; ++k) {
    if (!long_enough(k)) continue;
    const int s = contour_start(ch, k), e = contour_end(ch, k);
    std::vector<bool> smooth(static_cast<std::size_t>(e - s + 1), false);
    for (int p = s + 1; p <= e; ++p) {
      const int a = p - 1;
      const int b = p == e ? s + 1 : p + 1;
      smooth[static_cast<std::size_t>(p - s)] = smooth_measure(ch, a, p, b) < 1.5;
    }
    for (int p = s + 1; p <= e; ++p)
      if (smooth[static_cast<std::size_t>(p - s)]) set_bits(ch, p, Smooth);
    sync_ends(ch, k);
  }
  // 3. Serif runs.
  for (int k = 0; k < nc; ++k) {
    if (!long_enough(k)) continue;
    const int s = contour_start(ch, k), e = contour_end(ch, k);
    // remembered is the latest serif mark still without a partner. First at 3, First at 5 and
    // Second at 8 mark 5 to 8 as InSerif; the pair is then forgotten, so the next run starts
    // afresh.
    int remembered = -1;
    for (int p = s; p <= e; ++p) {
      if (!has(ch, p, SerifFirst | SerifSecond)) continue;
      if (remembered >= 0 && ((has(ch, remembered, SerifSecond) && has(ch, p, SerifFirst)) ||
                              (has(ch, remembered, SerifFirst) && has(ch, p, SerifSecond)))) {
        for (int q = remembered; q <= p; ++q) set_bits(ch, q, InSerif);
        remembered = -1;
      } else {
        remembered = p;
      }
    }
    sync_ends(ch, k);
  }
  // 4. Curve boundaries; the point before s+1 has the closing point's smoothness.
  for (int k = 0; k < nc; ++k) {
    if (!long_enough(k)) continue;
    const int s = contour_start(ch, k), e = contour_end(ch, k);
    bool prev_smooth = has(ch, e, Smooth);
    for (int p = s + 1; p <= e; ++p) {
      const bool cur = has(ch, p, Smooth);
      // Both boundary marks land on corners: if 2 and 5 are corners and 3 and 4 are smooth, 2 gets
      // BeforeSmooth and 5 gets AfterSmooth.
      if (!cur && prev_smooth) set_bits(ch, p, AfterSmooth);
      if (cur && !prev_smooth) set_bits(ch, p - 1, BeforeSmooth);
      prev_smooth = cur;
    }
    sync_ends(ch, k);
  }
}

void clear_hint_marks(ZiChar& ch) {
  if (ch.contours.count <= 0 || contour_end(ch, ch.contours.count - 1) == 0 || !tt_contours_valid(ch)) return;
  for (int k = 0; k < ch.contours.count; ++k)
    for (int i = contour_start(ch, k); i < contour_end(ch, k); ++i) clear_bits(ch, i, 0xFFF0);
}

int is_edge_candidate(const ZiChar& ch, int dir, int i, float coord) {
  if (coord_of(ch, dir, i) != coord) return 0;
  const std::uint16_t c = code_of(ch, i);
  if (c == 14) return 0;
  // A smooth point can sit on an edge when it is the extremum of this direction, unless it is
  // marked as a curve stem point.
  if ((c & Smooth) && (!(c & kDirExtremum[dir]) || (c & CurveStemPoint))) return 0;
  if (dir == 1) {
    if (c & (SerifSecond | VertPeakPoint)) return 0;
    if ((c & InSerif) && !(c & SerifFirst)) return 0;
  } else {
    if (c & (SerifFirst | HorPeakPoint)) return 0;
    if ((c & InSerif) && !(c & SerifSecond)) return 0;
  }
  return 1;
}

// Puts stem entries in an order where the one that moves a point comes before those that refer to
// it. Entries (5, 2) and (2, 0) swap, because 2 has to be placed before 5 can hang on it. Returns
// 1 for kinds that are not stems and leaves them untouched.
int sort_stem_list(ZiHintList& l) {
  switch (l.kind) {
    case RELHORIZLINE: case RELVERTLINE: case RELHORCURVE: case RELVERTCURVE: case RELHORPOINT: case RELVERTPOINT:
      break;
    default:
      return 1;
  }
  const int words = l.entry_size / 2;
  if (words < 3 || l.count <= 1) return 0;
  const int n = std::min<int>(l.count, static_cast<int>(l.entries.size()) / words);
  std::vector<bool> done(static_cast<std::size_t>(n), false);
  std::vector<std::int16_t> out;
  out.reserve(static_cast<std::size_t>(n * words));
  auto moved = [&](int e) { return l.entries[static_cast<std::size_t>(e * words)]; };
  auto ref = [&](int e) { return l.entries[static_cast<std::size_t>(e * words + 1)]; };
  // Kahn's order, always taking the first ready entry of the list; an entry
  // waits while an unplaced other entry moves its reference point.
  for (int placed = 0; placed < n; ++placed) {
    int pick = -1;
    for (int e = 0; e < n && pick < 0; ++e) {
      if (done[static_cast<std::size_t>(e)]) continue;
      bool waits = false;
      for (int o = 0; o < n && !waits; ++o)
        waits = o != e && !done[static_cast<std::size_t>(o)] && moved(o) == ref(e) && moved(o) != moved(e);
      if (!waits) pick = e;
    }
    if (pick < 0)  // a cycle: break it at its first entry
      for (int e = 0; e < n && pick < 0; ++e)
        if (!done[static_cast<std::size_t>(e)]) pick = e;
    done[static_cast<std::size_t>(pick)] = true;
    for (int w = 0; w < words; ++w) out.push_back(l.entries[static_cast<std::size_t>(pick * words + w)]);
  }
  std::copy(out.begin(), out.end(), l.entries.begin());
  return 0;
}

// The control value table holds the heights first, so with 7 heights stem 2 has index 9. -1 stands
// for no control value, which makes the emitters use distances from the outline.
int stem_cvt_index(const ControlValueLists& cv, int s) {
  return s >= 0 && s < stems_count(cv) ? s + heights_count(cv) : -1;
}

int point_class(const ZiChar& ch, int dir, int i) {
  if (has(ch, i, static_cast<std::uint16_t>(kDirExtremum[dir]))) return 1;
  if (has(ch, i, dir == 1 ? VertPeakPoint : HorPeakPoint)) return 2;
  return 0;
}

// Picks the points that get an instruction of their own; the others are left to IUP. Outside a
// serif that includes every corner; inside one the serif point of the direction counts. An
// extremum counts in both cases unless it is a curve stem point.
bool is_significant(const ZiChar& ch, int dir, int i) {
  const std::uint16_t c = code_of(ch, i);
  if (!(c & InSerif) && ((c & (BeforeSmooth | AfterSmooth)) || !(c & Smooth))) return true;
  if (dir == 0)
    return (c & SerifSecond) || (!(c & InSerif) && (c & HorPeakPoint)) || ((c & XExtremum) && !(c & CurveStemPoint));
  return (c & SerifFirst) || (!(c & InSerif) && (c & VertPeakPoint)) || ((c & YExtremum) && !(c & CurveStemPoint));
}

int collect_zone_edges(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  if (dir != 1) return 0;
  auto taken = [&](int t) { return has_point(a.zone_edges, t); };
  const ListView fogl = list(ch, RELLINEFOGL);
  for (int e = 0; e < fogl.count; ++e) {
    const int p = fogl.at(e, 0);
    if (!valid_point(ch, p)) continue;
    const float y = coord_of(ch, 1, p);
    int zone = -1;
    // The zone is found by exact height; without a match it stays -1 and the edge is rounded in
    // place.
    for (int z = 0; z < heights_count(cv) && zone < 0; ++z)
      if (static_cast<float>(cv_heights(cv).first[static_cast<std::size_t>(z)]) == y) zone = z;
    const int edge = a.next_edge++;
    gather(ch, 1, y, taken, [&](int t, int) { a.zone_edges.push_back({t, edge, zone}); });
  }
  const ListView rel = list(ch, RELHORIZLINE);
  const ListView curv = list(ch, RELCURVFOGL);
  for (int e = 0; e < rel.count; ++e) {
    const int r = rel.at(e, 1);
    if (!valid_point(ch, r) || !valid_point(ch, rel.at(e, 0)) || !has(ch, r, CurveZonePoint)) continue;
    int zone = -1;
    for (int c = 0; c < curv.count && zone < 0; ++c)
      if (curv.at(c, 0) == r) zone = curv.at(c, 1);
    const bool had_extremum = has(ch, r, YExtremum);
    // The mark is lent for this search: is_edge_candidate would refuse a smooth r that is no
    // extremum. It is taken back below if r did not have it before.
    set_bits(ch, r, YExtremum);
    const int edge = a.next_edge++;
    const int tr = tt_point_number(ch, r);
    bool joined = false;
    gather(ch, 1, coord_of(ch, 1, r), taken, [&](int t, int) {
      a.zone_edges.push_back({t, edge, zone});
      if (t == tr) joined = true;
    });
    // Once r belongs to an edge, collect_curve_zone_points must skip it, or it would be moved to
    // the zone twice.
    if (joined) clear_bits(ch, r, CurveZonePoint);
    if (!had_extremum) clear_bits(ch, r, YExtremum);
  }
  return static_cast<int>(a.zone_edges.size());
}

int collect_anchored_edges(ZiChar& ch, int dir, HintAnalysis& a) {
  auto taken = [&](int t) { return has_point(a.anchored, t); };
  auto add_edge = [&](int p) {
    const int edge = a.next_edge++;
    gather(ch, dir, coord_of(ch, dir, p), taken, [&](int t, int) { a.anchored.push_back({t, edge}); });
  };
  const ListView abs = list(ch, dir == 1 ? ABSHORIZLINE : ABSVERTLINE);
  for (int e = 0; e < abs.count; ++e)
    if (valid_point(ch, abs.at(e, 0))) add_edge(abs.at(e, 0));
  const ListView rel = list(ch, dir == 1 ? RELHORIZLINE : RELVERTLINE);
  for (int e = 0; e < rel.count; ++e) {
    const int r = rel.at(e, 1);
    if (!valid_point(ch, r) || !valid_point(ch, rel.at(e, 0))) continue;
    // A curve extremum that a line stem refers to needs an edge too, or collect_linked_edges would
    // find no reference for it.
    if (has(ch, r, static_cast<std::uint16_t>(kDirExtremum[dir])) && !has(ch, r, CurveStemPoint)) add_edge(r);
  }
  return static_cast<int>(a.anchored.size());
}

int collect_linked_edges(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  const int kind = dir == 1 ? RELHORIZLINE : RELVERTLINE;
  // Sorting first means that, cycles aside, a stem hanging on another stem finds that one already
  // in a.linked.
  if (ch.hints) sort_stem_list((*ch.hints)[static_cast<std::size_t>(kind - 1)]);
  const ListView rel = list(ch, kind);
  auto taken = [&](int t) { return has_point(a.linked, t); };
  for (int e = 0; e < rel.count; ++e) {
    const int m = rel.at(e, 0), r = rel.at(e, 1), s = rel.at(e, 2);
    if (!valid_point(ch, m) || !valid_point(ch, r)) continue;
    const int cvt = stem_cvt_index(cv, s);
    int ref = 0;
    if (!edge_of_point(a, tt_point_number(ch, r), ref)) {
      std::fputs(">>> ERROR: absolute reference stem not found !\n", stderr);
      continue;
    }
    const int mode = round_mode(ch, dir, m, r);
    const int edge = a.next_edge++;
    gather(ch, dir, coord_of(ch, dir, m), taken, [&](int t, int) { a.linked.push_back({t, mode, edge, ref, cvt}); });
  }
  return static_cast<int>(a.linked.size());
}

EdgeHit find_lowest_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a) {
  EdgeHit h;
  for_each_edge_candidate(ch, dir, cv, a, [&](int p, float c, int ref) {
    // The strict comparison keeps the first of equal candidates, and edges are offered before
    // zones, so an edge wins over a zone at the same coordinate.
    if (!h.found || c < h.coord) h = {true, p, c, ref};
  });
  return h;
}

EdgeHit find_highest_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a) {
  EdgeHit h;
  for_each_edge_candidate(ch, dir, cv, a, [&](int p, float c, int ref) {
    if (!h.found || c > h.coord) h = {true, p, c, ref};
  });
  return h;
}

EdgeHit find_next_edge(const ZiChar& ch, int dir, const ControlValueLists& cv, const HintAnalysis& a, float coord) {
  EdgeHit h;
  for_each_edge_candidate(ch, dir, cv, a, [&](int p, float c, int ref) {
    const float d = c - coord;
    if (d > 0 && (!h.found || d < h.coord - coord)) h = {true, p, c, ref};
  });
  return h;
}

int collect_points_below(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  const EdgeHit low = find_lowest_edge(ch, dir, cv, a);
  if (!low.found) return 0;
  for_each_point(ch, [&](int i) {
    if (!is_significant(ch, dir, i)) return;
    const float c = coord_of(ch, dir, i);
    // A point level with the edge is taken too if the edge does not hold it, either because it is
    // no edge candidate or because the reference is a zone, whose twilight point moves no outline
    // point.
    if (c < low.coord || (c == low.coord && (!is_edge_candidate(ch, dir, i, c) || ref_is_zone(low.ref))))
      a.below.push_back({tt_point_number(ch, i), low.ref, point_class(ch, dir, i)});
  });
  return static_cast<int>(a.below.size());
}

int collect_points_above(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  const EdgeHit high = find_highest_edge(ch, dir, cv, a);
  if (!high.found) return 0;
  for_each_point(ch, [&](int i) {
    // Points level with the highest edge are left out here: collect_points_between takes them with
    // its upper bound, or collect_points_below when there is a single edge coordinate.
    if (is_significant(ch, dir, i) && coord_of(ch, dir, i) > high.coord)
      a.above.push_back({tt_point_number(ch, i), high.ref, point_class(ch, dir, i)});
  });
  return static_cast<int>(a.above.size());
}

int collect_points_between(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  EdgeHit lower = find_lowest_edge(ch, dir, cv, a);
  while (lower.found) {
    const EdgeHit upper = find_next_edge(ch, dir, cv, a, lower.coord);
    if (!upper.found) break;
    for_each_point(ch, [&](int i) {
      if (!is_significant(ch, dir, i)) return;
      const float c = coord_of(ch, dir, i);
      // The upper bound is included and the lower is not, so a point level with a middle edge is
      // listed once. With edges at 0, 500 and 700, a point at 500 belongs to the pair 0 and 500.
      if ((c > lower.coord && c < upper.coord) ||
          (c == upper.coord && (!is_edge_candidate(ch, dir, i, c) || ref_is_zone(upper.ref))))
        a.between.push_back({tt_point_number(ch, i), lower.ref, upper.ref, point_class(ch, dir, i)});
    });
    lower = upper;
  }
  return static_cast<int>(a.between.size());
}

int collect_serifs(const ZiChar& ch, int dir, HintAnalysis& a) {
  const ListView v = list(ch, HORIZSERIF);
  for (int e = 0; e < v.count; ++e) {
    const int f = v.at(e, 0), g = v.at(e, 1);
    if (!valid_point(ch, f) || !valid_point(ch, g)) continue;
    // The points swap places between the directions, as do the serif marks that is_edge_candidate
    // accepts.
    if (dir == 1) a.serifs.push_back({tt_point_number(ch, g), tt_point_number(ch, f)});
    else a.serifs.push_back({tt_point_number(ch, f), tt_point_number(ch, g)});
  }
  return static_cast<int>(a.serifs.size());
}

int collect_free_points(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  // With an edge or zone found, the below, above and between passes deal with the points, so this
  // list stays empty.
  if (find_lowest_edge(ch, dir, cv, a).found) return 0;
  for_each_point(ch, [&](int i) {
    if (is_significant(ch, dir, i)) a.free_points.push_back({tt_point_number(ch, i), point_class(ch, dir, i)});
  });
  return static_cast<int>(a.free_points.size());
}

int collect_curve_zone_points(const ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  if (dir != 1) return 0;
  const ListView v = list(ch, RELCURVFOGL);
  for (int e = 0; e < v.count; ++e) {
    const int p = v.at(e, 0), z = v.at(e, 1);
    // valid_zone is enough here, without the twilight limit, because the emitter uses z as a
    // control value index.
    if (valid_point(ch, p) && valid_zone(cv, z) && has(ch, p, CurveZonePoint))
      a.zone_points.push_back({tt_point_number(ch, p), z});
  }
  return static_cast<int>(a.zone_points.size());
}

int collect_curve_stems(ZiChar& ch, int dir, const ControlValueLists& cv, HintAnalysis& a) {
  const int kind = dir == 1 ? RELHORCURVE : RELVERTCURVE;
  // These stems refer to points directly rather than to edges, so their order matters when the
  // program runs: a reference has to be moved before the points that depend on it.
  if (ch.hints) sort_stem_list((*ch.hints)[static_cast<std::size_t>(kind - 1)]);
  const ListView v = list(ch, kind);
  for (int e = 0; e < v.count; ++e) {
    const int m = v.at(e, 0), r = v.at(e, 1);
    if (!valid_point(ch, m) || !valid_point(ch, r)) continue;
    a.curve_stems.push_back(
        {tt_point_number(ch, m), round_mode(ch, dir, m, r), tt_point_number(ch, r), stem_cvt_index(cv, v.at(e, 2))});
  }
  return static_cast<int>(a.curve_stems.size());
}

}  // namespace orl::truetype
