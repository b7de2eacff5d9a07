/*
 * Changes the width of diagonal stems by moving their two border lines. The stems are filed in a
 * buffer and their contours copied into a point buffer; then, stem by stem, a shift is worked out
 * for each line and applied to the buffered points, taking adjoining edges and curves along. The
 * outline itself is written only after every stem has succeeded, so an error leaves it unchanged,
 * and the width code can still read the original positions from it. Both buffers live in one
 * process-wide state, so two runs must not overlap.
 */
#include "stems/ecd.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "stems/point_routines.h"
#include "stems/stem_memory.h"
#include "stems/stem_results.h"

namespace orl::stems {
namespace {

// One border line of a stem, with start below end except where an end was moved to the other copy
// of the contour's closing point. The direction dx, dy is a unit vector from start to end, and
// first and last bound the contour's points.
struct EcdLine {
  uint16_t flags = 0;  // 1 proper ends, 2 first line, 4 second line, 0x100 shared
  uint16_t link = 0;   // shared: 2k (first line of stem k) or 2k + 1 (second line)
  float shift = 0;
  double length = 0, dx = 0, dy = 0;
  uint16_t start = 0, end = 0;
  int16_t run_mark = 0;  // contour index + 1; 0 once written back
  uint16_t first = 0, last = 0;
  // -1 on a contour of nesting 0, otherwise 1. It turns a positive shift into a move to one side
  // of the line or the other.
  int16_t sense = 0;
  int16_t spare = -1, swapped = -1, side = 0;
};

struct EcdStem {
  int16_t kind = 0;  // 1 from result kind 5, 2 from kind 11
  float width = 0;
  EcdLine line1, line2;
};

// Working copy of an outline point under the same index. Coordinates are filled in only for
// contours that hold a stem line; the other records keep their zeros.
struct EcdPoint {
  uint16_t mark = 0;  // contour + 1, 0x1000 start, 0x2000 end, 0x4000 marked before
  uint16_t code = 0;  // 12..15, 99 none; 114 a curve point at an extremum during a move
  double x = 0, y = 0;
};

constexpr uint16_t kLineProper = 1, kLineFirst = 2, kLineSecond = 4, kLineShared = 0x100;
constexpr uint16_t kCurveCode = 14, kExtremumCode = 114;

// The module's process-wide state.
struct EcdState {
  uint16_t stem_size = sizeof(EcdStem);
  uint16_t initial_count = 64, growth_count = 32;
  // Written into stem_capacity after the first allocation whatever the real size, which is why
  // stem_allocated is kept beside it and both are checked before a stem is filed.
  uint16_t recorded_capacity = 256;
  int16_t stem_alloc_status = 1004;
  EcdStem* stems = nullptr;
  uint32_t stem_capacity = 0;   // recorded capacity
  uint32_t stem_allocated = 0;  // records the block really holds
  uint32_t stem_count = 0;
  EcdPoint* points = nullptr;
  uint32_t point_count = 0, point_count2 = 0;
};
EcdState g;

const char* const kTexts[13] = {
    " ecd error: %4u ",
    " Memory allocation failed ",
    " Release of memory failed ",
    " Memory reallocation failed ",
    " Buffer overflow by memory allocation for XECS_STEM-buffer ",
    " Release of memory for XECS_STEM-buffer failed ",
    " Failure in stem-administration ",
    " There are no diagonal stems in the current character ",
    " Wrong data in diagonalstem-administration ",
    " Wrong data in absolute line-administration ",
    " Wrong data in relative line-administration ",
    " Buffer overflow by memory allocation for XECS_POINT-buffer ",
    " Release of memory for XECS_POINT-buffer failed ",
};

// Statuses 1001 to 1012 pick their own text; any other value is printed as a number through the
// first entry. The line is padded with blanks to the given width.
void print_status(int16_t status, int width) {
  char line[128];
  int index = status - 1000;
  if (index > 0 && index < 13)
    std::snprintf(line, sizeof line, "%s", kTexts[index]);
  else
    std::snprintf(line, sizeof line, kTexts[0], static_cast<unsigned>(static_cast<uint16_t>(status)));
  std::printf("%-*s\n", width, line);
  std::fflush(stdout);
}

// Block routines on a pointer held by the caller.
template <class T>
int16_t ecd_free_block(T*& p) {
  stem_free(p);
  p = nullptr;
  return 1;
}

// Releases an old block first, so on failure the pointer is left null and the old contents are
// gone. Raw memory is turned into default records by placement new, which the callers rely on for
// zero marks and counts.
template <class T>
int16_t ecd_alloc_block(T*& p, std::size_t count) {
  if (p) {
    int16_t st = ecd_free_block(p);
    if (st != 1) return st;
  }
  void* b = stem_alloc(count * sizeof(T));
  if (!b) return 1001;
  p = static_cast<T*>(b);
  for (std::size_t i = 0; i < count; ++i) new (&p[i]) T();
  return 1;
}

// Grows the stem buffer by the growth count (or makes it with the initial
// count); the old records are copied.
int16_t ecd_grow_block() {
  if (!g.stems) {
    int16_t st = ecd_alloc_block(g.stems, g.initial_count);
    if (st == 1) g.stem_capacity = g.stem_allocated = g.initial_count;
    return st;
  }
  // A recorded capacity of 256 grows to 288 records.
  const uint32_t n = g.stem_capacity + g.growth_count;
  EcdStem* grown = nullptr;
  int16_t st = ecd_alloc_block(grown, n);
  if (st != 1) return st;
  // The recorded capacity can exceed the records really held, so the smaller of the two bounds the
  // copy. The old block is released only after the copy, and a failed allocation leaves it in
  // place.
  const uint32_t keep = g.stem_capacity < g.stem_allocated ? g.stem_capacity : g.stem_allocated;
  std::memcpy(static_cast<void*>(grown), g.stems, keep * sizeof(EcdStem));
  ecd_free_block(g.stems);
  g.stems = grown;
  g.stem_capacity = g.stem_allocated = n;
  return 1;
}

int16_t ecd_free_buffers() {
  int16_t st = 1;
  if (ecd_free_block(g.stems) != 1) st = 1005;
  g.stem_capacity = g.stem_allocated = g.stem_count = 0;
  if (ecd_free_block(g.points) != 1 && st == 1) st = 1012;
  g.point_count = g.point_count2 = 0;
  return st;
}

// Below a length of 0.01 the result is length 0 with direction (1, 0), which avoids dividing by
// zero; callers still get a unit vector.
int16_t ecd_unit_vector(double x1, double y1, double x2, double y2, double& length, double& ux, double& uy) {
  const double dx = x2 - x1, dy = y2 - y1;
  length = std::sqrt(dx * dx + dy * dy);
  if (length >= 0.01) {
    ux = dx / length;
    uy = dy / length;
  } else {
    length = 0.0;
    ux = 1.0;
    uy = 0.0;
  }
  return 1;
}

// The order of the tests is a priority: a start point that also carries the curve flag gets 12 and
// so does not count as a curve point later.
uint16_t code_of(uint32_t f) {
  if (f & pf::kStart) return 12;
  if (f & pf::kCorner) return 13;
  if (f & pf::kCurve) return 14;
  if (f & pf::kTangent) return 15;
  return 99;
}

// The contour whose point range holds both s and e; -1 when none.
int32_t contour_holding(const StemOutline& o, int32_t s, int32_t e, int32_t& first, int32_t& last) {
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    contour_point_range(o.contours.contour_last, c, first, last);
    if (s >= first && s <= last && e >= first && e <= last) return c;
  }
  return -1;
}

int16_t ecd_alloc_buffers(const StemResultSet& r, const StemOutline& o) {
  const int32_t n = r.counts[kResDiagonal] + r.counts[kResKind11];
  if (n <= 0) return ecd_report(1007);
  const int32_t points = o.points.count;
  // Point indexes are held in 16 bits, which limits the outline size; the 24 is the number of
  // extra records allocated behind the points.
  if (points < 0 || points > 65535 - 24) return ecd_report(1011);
  // Provisional: building the stems replaces it with the number really filed.
  g.stem_count = static_cast<uint32_t>(n);
  if (ecd_alloc_block(g.stems, static_cast<std::size_t>(n)) != 1) return ecd_report(g.stem_alloc_status);
  g.stem_allocated = static_cast<uint32_t>(n);
  g.stem_capacity = g.recorded_capacity;
  if (ecd_alloc_block(g.points, static_cast<std::size_t>(points) + 24) != 1) return ecd_report(1011);
  g.point_count = g.point_count2 = static_cast<uint32_t>(points);
  for (int32_t i = 0; i < points; ++i) g.points[i].mark = 0;
  return 1;
}

// Marks the two line ends and copies the whole contour. The copy overwrites buffered coordinates,
// so every contour has to be copied before the first line is moved.
int16_t ecd_copy_contour(int32_t s, int32_t e, const StemOutline& o) {
  int32_t first, last;
  const int32_t c = contour_holding(o, s, e, first, last);
  if (c < 0) return 1008;
  const uint16_t base = static_cast<uint16_t>(c + 1);
  // On contour 2 a first use as start gives 0x1003, and a second use as start gives 0x5003. The
  // added 0x4000 tells that some line used the point before, not which one.
  const uint16_t ms = g.points[s].mark == 0 ? (base | 0x1000) : (g.points[s].mark | 0x5000);
  const uint16_t me = g.points[e].mark == 0 ? (base | 0x2000) : (g.points[e].mark | 0x6000);
  g.points[s].mark = ms;
  g.points[e].mark = me;
  for (int32_t k = first; k <= last; ++k) {
    g.points[k].code = code_of(o.points.flags[k]);
    g.points[k].x = o.points.x[k];
    g.points[k].y = o.points.y[k];
  }
  return 1;
}

int16_t ecd_make_line(int line_kind, int32_t s, int32_t e, const StemOutline& o, EcdLine& l) {
  l = EcdLine();
  if (line_kind == 1)
    l.flags = kLineFirst;
  else if (line_kind == 2)
    l.flags = kLineSecond;
  else
    return 1008;
  const StemPointSet& p = o.points;
  ecd_unit_vector(p.x[s], p.y[s], p.x[e], p.y[e], l.length, l.dx, l.dy);
  int32_t first, last;
  const int32_t c = contour_holding(o, s, e, first, last);
  if (c < 0) return 1008;
  l.run_mark = static_cast<int16_t>(c + 1);
  l.sense = o.contours.nesting[c] == 0 ? -1 : 1;
  // Lines are stored in rising point order, so a line given as 9 to 4 becomes 4 to 9. Direction
  // and marks are turned with it, because the marks say start or end.
  if (e < s) {
    l.dx = -l.dx;
    l.dy = -l.dy;
    std::swap(g.points[s].mark, g.points[e].mark);
    std::swap(s, e);
    l.swapped = 1;
  }
  // The closing point exists under two indexes. A start is kept as the last index and an end as
  // the first, so that stepping back from the start or forward from the end reaches a real
  // neighbour and not the same point again. The mark is copied so both indexes read alike.
  if (s == first) {
    g.points[last].mark = g.points[s].mark;
    s = last;
  }
  if (e == last) {
    g.points[first].mark = g.points[e].mark;
    e = first;
  }
  l.start = static_cast<uint16_t>(s);
  l.end = static_cast<uint16_t>(e);
  l.first = static_cast<uint16_t>(first);
  l.last = static_cast<uint16_t>(last);
  l.side = l.sense;
  // Both ends used before makes the line a candidate for sharing, though two different lines may
  // have left those marks; link_shared settles that. Flags of 0 also drop the first or second bit,
  // so the check after filing rejects the line.
  const uint16_t S = g.points[s].mark & 0x5000, E = g.points[e].mark & 0x6000;
  if (S == 0x5000 && E == 0x6000)
    l.flags |= kLineProper | kLineShared;
  else if ((S == 0x1000 || S == 0x5000) && (E == 0x2000 || E == 0x6000))
    l.flags |= kLineProper;
  else
    l.flags = 0;
  return 1;
}

// Links a shared line to the last earlier line with the same end points; a
// shared line without such a line is treated as not shared.
void link_shared(EcdLine& l, uint32_t j) {
  // Needs the lines of all earlier stems with their final start and end, as it compares indexes
  // and not coordinates.
  if (!(l.flags & kLineShared)) return;
  bool found = false;
  for (uint32_t k = 0; k < j; ++k) {
    const EcdStem& h = g.stems[k];
    if (h.line1.start == l.start && h.line1.end == l.end) {
      l.link = static_cast<uint16_t>(2 * k);
      found = true;
    } else if (h.line2.start == l.start && h.line2.end == l.end) {
      l.link = static_cast<uint16_t>(2 * k + 1);
      found = true;
    }
  }
  if (!found) l.flags &= static_cast<uint16_t>(~kLineShared);
}

int16_t ecd_build_stems(const StemResultSet& r, const StemOutline& o) {
  const int32_t total = stored_stem_count(r, o.points.count);
  uint32_t filed = 0;
  for (int32_t i = 0; i < total; ++i) {
    if (r.kind[i] != 5 && r.kind[i] != 11) continue;
    if (filed >= g.stem_allocated || filed >= g.stem_capacity) {
      if (ecd_grow_block() != 1) return ecd_report(1003);
    }
    // The reference is taken after any growth, since growing moves the buffer.
    EcdStem& s = g.stems[filed];
    s = EcdStem();
    s.kind = r.kind[i] == 5 ? 1 : 2;
    s.width = static_cast<float>(r.value[i]);
    int16_t st = ecd_copy_contour(r.p1[i], r.p2[i], o);
    if (st == 1) st = ecd_make_line(1, r.p1[i], r.p2[i], o, s.line1);
    if (st == 1) st = ecd_copy_contour(r.p3[i], r.p4[i], o);
    if (st == 1) st = ecd_make_line(2, r.p3[i], r.p4[i], o, s.line2);
    if (st != 1) return ecd_report(st);
    ++filed;
  }
  g.stem_count = filed;
  // A second pass over the finished buffer: each line must be proper and in its expected role
  // before it is linked to an earlier stem.
  for (uint32_t j = 0; j < filed; ++j) {
    EcdStem& s = g.stems[j];
    if ((s.line1.flags & (kLineProper | kLineFirst)) != (kLineProper | kLineFirst)) return ecd_report(1009);
    link_shared(s.line1, j);
    if ((s.line2.flags & (kLineProper | kLineSecond)) != (kLineProper | kLineSecond)) return ecd_report(1010);
    link_shared(s.line2, j);
  }
  return 1;
}

// Distance of the matching end points of `other` from the reference line
// given by its two end points and unit direction.
double ecd_width(double rsx, double rsy, double rex, double rey, double ux, double uy, double osx, double osy,
                 double oex, double oey) {
  // The cross product with a unit direction is the perpendicular distance. Ends lying 78 and 82
  // away give a width of 80.
  const double d1 = ux * (osy - rsy) - uy * (osx - rsx);
  const double d2 = ux * (oey - rey) - uy * (oex - rex);
  return (std::fabs(d1) + std::fabs(d2)) / 2.0;
}

double buffered_width(const EcdLine& ref, const EcdLine& other) {
  const EcdPoint &rs = g.points[ref.start], &re = g.points[ref.end];
  const EcdPoint &os = g.points[other.start], &oe = g.points[other.end];
  return ecd_width(rs.x, rs.y, re.x, re.y, ref.dx, ref.dy, os.x, os.y, oe.x, oe.y);
}

// Width between a line `h` at its outline positions (before any move) and a
// line `l` of the buffer; `h_is_ref` says which one is the reference.
double outline_width(const StemOutline& o, const EcdLine& h, const EcdLine& l, bool h_is_ref) {
  const StemPointSet& p = o.points;
  const double hsx = p.x[h.start], hsy = p.y[h.start], hex = p.x[h.end], hey = p.y[h.end];
  const EcdPoint &ls = g.points[l.start], &le = g.points[l.end];
  if (h_is_ref) return ecd_width(hsx, hsy, hex, hey, h.dx, h.dy, ls.x, ls.y, le.x, le.y);
  return ecd_width(ls.x, ls.y, le.x, le.y, l.dx, l.dy, hsx, hsy, hex, hey);
}

// Works out how far each line moves. The low two bits of mode choose: 0 multiplies the width by
// factor, 1 makes factor the new width, 2 adds factor to the width, 3 moves nothing. Stems must be
// handled in buffer order, because a shared line reads the shift of an earlier stem.
int16_t ecd_stem_shifts(int32_t mode, float factor, const StemOutline& o, EcdStem& s) {
  const int m = mode & 3;
  EcdLine &l1 = s.line1, &l2 = s.line2;
  if (m == 2) {
    l1.shift = l2.shift = static_cast<float>(factor / 2.0);
    return 1;
  }
  if (m == 3) {
    l1.shift = l2.shift = 0.0f;
    return 1;
  }
  if ((l1.flags & (kLineProper | kLineFirst)) != (kLineProper | kLineFirst)) return ecd_report(1009);
  // The change for one side. A width of 80 with factor 1.25 in mode 0 gives 10 per side, and a
  // target of 90 in mode 1 gives 5.
  auto change = [&](double w) { return m == 0 ? w * (factor - 1.0) / 2.0 : (factor - w) / 2.0; };
  // A shared first line stays put here, and the second line takes the whole change less the shift
  // recorded for the linked line. With 10 per side and a linked shift of 4, it gets 16. The width
  // is measured from the linked line's outline position, as its buffered points may have moved
  // already.
  if (l1.flags & kLineShared) {
    if (l1.link % 2 != 0) return ecd_report(1009);
    const EcdLine& h = g.stems[l1.link / 2].line1;
    const double w = outline_width(o, h, l2, h.length > l2.length);
    const double c = change(w);
    l1.shift = 0.0f;
    l2.shift = static_cast<float>(2.0 * c - h.shift);
  } else if (l2.flags & kLineShared) {
    if (l2.link % 2 != 1) return ecd_report(1010);
    const EcdLine& h = g.stems[l2.link / 2].line2;
    const double w = outline_width(o, h, l1, l1.length <= h.length);
    const double c = change(w);
    l1.shift = static_cast<float>(2.0 * c - h.shift);
    l2.shift = 0.0f;
  } else {
    // The longer line serves as reference, and on equal lengths the second line does; the shared
    // cases above follow the same rule.
    const double w = l1.length > l2.length ? buffered_width(l1, l2) : buffered_width(l2, l1);
    l1.shift = l2.shift = static_cast<float>(change(w));
  }
  return 1;
}

// The neighbours on the point cycle first + 1, ..., last, first + 1, ...
int32_t cycle_next(const EcdLine& l, int32_t i) { return i >= l.last ? l.first + 1 : i + 1; }
// The first index is left out of the cycle because it repeats the last point; a line's start is
// never stored as first, so stepping back from it is well defined.
int32_t cycle_prev(const EcdLine& l, int32_t i) { return i <= l.first + 1 ? l.last : i - 1; }

bool curve_code(uint16_t c) { return c == kCurveCode || c == kExtremumCode; }

// Recodes curve points that are strict extrema in x or y, with curve points on both sides. These
// end a curve run, so dragging one side of a curve leaves the part beyond the extremum alone.
void mark_contour_extrema(const EcdLine& l) {
  const int32_t first = l.first, last = l.last;
  if (last - first < 2) return;
  for (int32_t i = first; i <= last; ++i) {
    int32_t a, m, b;
    if (i == first || i == last) {
      a = last - 1, m = last, b = first + 1;
    } else if (i == first + 1) {
      a = last, m = first + 1, b = first + 2;
    } else {
      a = i - 1, m = i, b = i + 1;
    }
    const EcdPoint &pa = g.points[a], &pm = g.points[m], &pb = g.points[b];
    // Both codes are accepted because the neighbour before may have been recoded earlier in this
    // same scan.
    if (!curve_code(pa.code) || !curve_code(pm.code) || !curve_code(pb.code)) continue;
    const bool ex = (pm.x < pa.x && pm.x < pb.x) || (pm.x > pa.x && pm.x > pb.x);
    const bool ey = (pm.y < pa.y && pm.y < pb.y) || (pm.y > pa.y && pm.y > pb.y);
    if (ex || ey) g.points[i].code = kExtremumCode;
  }
}

// Drags the curve run that follows the line end `q` (forward) or precedes the
// line start (backward) with the line's shift S.
void drag_curve_run(const EcdLine& l, int32_t q, int32_t from, bool forward, double S) {
  mark_contour_extrema(l);
  const int32_t cycle = l.last - l.first;
  int32_t e = from;
  int32_t steps = 0;
  while (g.points[e].code == kCurveCode && steps < cycle) {
    e = forward ? cycle_next(l, e) : cycle_prev(l, e);
    ++steps;
  }
  // A contour whose whole cycle is curve points without an extremum has no
  // run end: the run is left where it is.
  if (g.points[e].code != kCurveCode) {
    const EcdPoint Q = g.points[q];
    const EcdPoint E = g.points[e];
    // The extent starts as the distance from line end to run end and grows if the run bulges
    // beyond it, which keeps the divisor at least as large as any point's distance from the line
    // end.
    double ex = std::fabs(E.x - Q.x), ey = std::fabs(E.y - Q.y);
    const double gx = E.x - Q.x >= 0 ? 1.0 : -1.0, gy = E.y - Q.y >= 0 ? 1.0 : -1.0;
    for (int32_t j = from; j != e; j = forward ? cycle_next(l, j) : cycle_prev(l, j)) {
      ex = std::fmax(ex, std::fabs(g.points[j].x - Q.x));
      ey = std::fmax(ey, std::fabs(g.points[j].y - Q.y));
    }
    const double sigma = l.sense;
    bool moved_last = false;
    // Each coordinate moves by a share that fades towards the run end E. With Q.x = 0, E.x = 100
    // and no bulge, a point at x = 25 takes 0.75 of the line's x offset, and E itself does not
    // move.
    for (int32_t j = from; j != e; j = forward ? cycle_next(l, j) : cycle_prev(l, j)) {
      EcdPoint& P = g.points[j];
      // A zero extent leaves that coordinate as it is.
      if (ex != 0.0) P.x += ((E.x - P.x) * gx * sigma / ex) * S * l.dy;
      if (ey != 0.0) P.y -= S * l.dx * ((E.y - P.y) * gy * sigma / ey);
      moved_last = moved_last || j == l.last;
    }
    // The cycle visits only the last index, so its twin at first has to be brought along.
    if (moved_last) {
      g.points[l.first].x = g.points[l.last].x;
      g.points[l.first].y = g.points[l.last].y;
    }
  }
  // Gives the extrema their ordinary code back, so the next drag finds them afresh from the moved
  // coordinates.
  for (int32_t i = l.first; i <= l.last; ++i)
    if (g.points[i].code == kExtremumCode) g.points[i].code = kCurveCode;
}

// Stores a moved line end and keeps the contour's first and last point equal.
void store_end(const EcdLine& l, int32_t k, double x, double y) {
  g.points[k].x = x;
  g.points[k].y = y;
  // One of the twins has just received the new position, and the comparison finds which one, so
  // the other can be set equal whichever index k names.
  EcdPoint &f = g.points[l.first], &t = g.points[l.last];
  if (f.x == x && f.y == y) t.x = x, t.y = y;
  if (t.x == x && t.y == y) f.x = x, f.y = y;
}

// Moves one line sideways by its shift in the buffer. New positions for both ends are worked out
// from the old ones and stored together at the end, so that the first end's move does not disturb
// the second's.
int16_t ecd_move_line(EcdLine& l) {
  // A shared first line was already moved with the earlier stem it is linked to.
  if ((l.flags & (kLineFirst | kLineProper | kLineShared)) == (kLineFirst | kLineProper | kLineShared)) return 1;
  if (l.sense != 1 && l.sense != -1) return ecd_report(1006);
  const int32_t P = l.start, Q = l.end;
  const int32_t Pm = cycle_prev(l, P), Qp = cycle_next(l, Q);
  const double S = l.shift, dx = l.dx, dy = l.dy;
  double len, u1x, u1y, u2x, u2y;
  ecd_unit_vector(g.points[Pm].x, g.points[Pm].y, g.points[P].x, g.points[P].y, len, u1x, u1y);
  ecd_unit_vector(g.points[Q].x, g.points[Q].y, g.points[Qp].x, g.points[Qp].y, len, u2x, u2y);
  // Sine (absolute) and cosine of the angle between the line and the edge at each end, taken
  // before any drag changes the neighbours.
  const double s1 = std::fabs(dx * u1y - u1x * dy), c1 = dy * u1y + dx * u1x;
  const double s2 = std::fabs(dx * u2y - u2x * dy), c2 = dy * u2y + dx * u2x;
  const double ox = l.sense * S * dy, oy = -l.sense * S * dx;
  const double px = g.points[P].x, py = g.points[P].y;
  double qx = g.points[Q].x, qy = g.points[Q].y;
  auto slide = [&](double nx, double ny, const EcdPoint& nb, double cs, double sn, double sign, double& rx,
                   double& ry) {
    // Slides the offset end along the line until it meets the neighbouring edge again. For a line
    // from (0,0) to (100,0) with sense 1 and shift 10, the end goes to (100,-10); with its
    // neighbour at (130,-30), t1 and t2 are both negative, k is 10 and the result is (110,-10),
    // which lies on the old edge.
    const double t1 = (ny - py) * dx - (nx - px) * dy;
    const double t2 = (nb.y - py) * dx - (nb.x - px) * dy;
    const double k = (t1 * t2 >= 0 ? sign : -sign) * (cs / sn) * std::fabs(S);
    rx = nx + k * dx;
    ry = ny + k * dy;
  };
  double nqx = qx, nqy = qy;
  if (g.points[Qp].code == kCurveCode) {
    drag_curve_run(l, Q, Qp, true, S);
    nqx = qx + ox, nqy = qy + oy;
  } else if (s2 >= 0.1) {
    slide(qx + ox, qy + oy, g.points[Qp], c2, s2, 1.0, nqx, nqy);
  }
  double npx = px, npy = py;
  if (g.points[Pm].code == kCurveCode) {
    drag_curve_run(l, P, Pm, false, S);
    npx = px + ox, npy = py + oy;
  } else if (s1 >= 0.1) {
    slide(px + ox, py + oy, g.points[Pm], c1, s1, -1.0, npx, npy);
  }
  store_end(l, P, npx, npy);
  store_end(l, Q, nqx, nqy);
  return 1;
}

// Copies each contour that holds a stem line once, then clears its mark in all remaining lines.
// Other contours were never loaded into the buffer and must not be copied.
int16_t ecd_write_back(StemOutline& o) {
  for (uint32_t i = 0; i < g.stem_count; ++i) {
    for (EcdLine* l : {&g.stems[i].line1, &g.stems[i].line2}) {
      const int16_t mark = l->run_mark;
      if (mark == 0) continue;
      for (int32_t k = l->first; k <= l->last; ++k) {
        o.points.x[k] = g.points[k].x;
        o.points.y[k] = g.points[k].y;
      }
      for (uint32_t j = i; j < g.stem_count; ++j) {
        if (g.stems[j].line1.run_mark == mark) g.stems[j].line1.run_mark = 0;
        if (g.stems[j].line2.run_mark == mark) g.stems[j].line2.run_mark = 0;
      }
    }
  }
  return 1;
}

}  // namespace

const char* ecd_message_text(int index) { return index >= 0 && index < 13 ? kTexts[index] : kTexts[0]; }

// Prints an error once and turns it into 1000, meaning already reported, so callers can pass it
// upward without a second message.
int16_t ecd_report(int16_t status) {
  if (status == 1 || status == 999 || status == 1000) return status;
  print_status(status, 78);
  return 1000;
}

// Gives the caller's result: 0 for success, 2 for an error, 3 for status 999 or a failed release.
// The buffers are released here on failure only; after success the caller has done so.
int16_t ecd_finish(int16_t status) {
  if (status == 1) return 0;
  int16_t result = 2;
  if (status == 999)
    result = 3;
  else if (status != 1000)
    print_status(status, 79);
  if (ecd_free_buffers() != 1) result = 3;
  return result;
}

// Status 10 means the change is too small to matter, such as a factor within one percent of 1 in
// mode 0.
int16_t ecd_check_params(int32_t mode, float factor) {
  switch (mode & 3) {
    case 0:
      if (factor <= 0.0f) return 1008;
      if (factor >= 0.99 && factor <= 1.01) return 10;
      return 1;
    case 1:
      if (factor >= 15000.0f || factor <= 0.0f) return 1008;
      return 1;
    case 2:
      if (factor >= 15000.0f || factor <= -15000.0f) return 1008;
      if (factor >= -0.01 && factor <= 0.01) return 10;
      return 1;
    default:
      return 1;
  }
}

void ecd_diagonal_stems(const int32_t& mode, const float& factor, StemOutline& o, const StemResultSet& results,
                        int32_t& result) {
  result = 0;
  int16_t st = ecd_check_params(mode, factor);
  if (st == 10) return;
  if (st == 1) st = ecd_alloc_buffers(results, o);
  if (st == 1) st = ecd_build_stems(results, o);
  // Shift and move alternate per stem, because a later stem reads the shifts and buffered
  // positions left by earlier ones.
  for (uint32_t i = 0; st == 1 && i < g.stem_count; ++i) {
    st = ecd_stem_shifts(mode, factor, o, g.stems[i]);
    if (st == 1) st = ecd_move_line(g.stems[i].line1);
    if (st == 1) st = ecd_move_line(g.stems[i].line2);
  }
  if (st == 1) st = ecd_write_back(o);
  if (st == 1) st = ecd_free_buffers();
  result = ecd_finish(st);
}

}  // namespace orl::stems
