/*
 * Turns a stem outline that already carries hint marks into hint entries, value tables and
 * character data. Hint entries come by two routes: one decodes the outline's index lists, the
 * other reads flags and links point by point. Both send a measured distance through a match
 * against reference widths, store the matched width and tolerance in a shared pair table, and put
 * that pair's index in the entry, with -1 for no match. A nonzero status ends the work at once and
 * leaves the entries appended so far in place. The last functions copy header, contours and points
 * into a character record.
 */
#include "cmdsys/hint_builders.h"

#include <algorithm>
#include <cmath>

#include "stems/point_routines.h"
#include "stems/stem_utils.h"

namespace orl::cmdsys {

namespace {

using stems::StemPointSet;
namespace pf = stems::pf;

constexpr int kNoMemory = zi_status::alloc_failure;

int16_t round16(double v) { return stems::round_to_int(v); }

// Kinds count from 1, so kind 1 goes to lists[0]. An entry holds at most four words, each cut to
// 16 bits, and words not given stay 0; a fifth word would write past the array.
int append(ZiHintBlock& lists, int kind, std::initializer_list<int32_t> words) {
  int16_t e[4] = {};
  int k = 0;
  for (int32_t w : words) e[k++] = static_cast<int16_t>(w);
  return zi_hint_append(lists[static_cast<size_t>(kind - 1)], e);
}

bool extremum(uint32_t f) { return (f & pf::kExtremum) != 0; }

bool valid_point(const StemOutline& o, int32_t k) { return k >= 0 && k < o.points.count; }

// A stem item's edge side as a spot entry.
int item_spot(ZiHintBlock& lists, int32_t item, int32_t point) {
  // The 0x2000 bit is tested first, so an item with both bits set gives a right spot. With neither
  // bit set, nothing is appended and the result is still 0.
  if (item & 0x2000) return append(lists, RIGHTSPOT, {point});
  if (item & 0x4000) return append(lists, LEFTSPOT, {point});
  return 0;
}

}  // namespace

// Maps a zone number to its slot in the table that fogl_fill writes. The first three zones are
// rotated there, so this switch and first_four must change together: zone 1 sits in slot 0, zone 2
// in slot 1, zone 0 in slot 2.
int fogl_index_of_zone(int32_t j) {
  switch (j) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    default: return j;
  }
}

// Rebuilds the table from slot 0. The first four slots are written even when fewer zones exist,
// with 0 for a missing zone, hence room for at least four. Grids 0, 700, 500, -200, 720, 720 give
// 700, 500, 0, -200, 720 and a count of 5.
int fogl_fill(ZiValuePairs& fogl, const StemParams& p) {
  const stems::StemZoneTable& z = p.y_zones;
  const int32_t need = std::max<int32_t>(4, z.count);
  if (need > fogl.capacity && zi_pairs_grow(fogl, static_cast<uint32_t>(need)) != 0) return kNoMemory;
  auto grid = [&](int32_t j) -> int16_t { return j < z.count ? round16(z.zones[j].grid) : int16_t{0}; };
  const int32_t first_four[4] = {1, 2, 0, 3};
  for (int k = 0; k < 4; ++k) {
    fogl.first[k] = grid(first_four[k]);
    fogl.second[k] = 0;
  }
  fogl.count = 4;
  for (int32_t j = 4; j < z.count; ++j) {
    const int16_t v = grid(j);
    bool present = false;
    // The search starts at slot 4, so a later zone is still entered when its value equals one of
    // the first four.
    for (int k = 4; k < fogl.count && !present; ++k) present = fogl.first[k] == v;
    if (present) continue;
    fogl.first[fogl.count] = v;
    fogl.second[fogl.count] = 0;
    ++fogl.count;
  }
  return 0;
}

// Finds or adds a pair and returns its position in index. The width is first multiplied by em /
// 15000 rounded to a whole number: with em 30000, width 80 and tolerance 5 are stored as 160 and
// 5. On failure index keeps its old value.
int fort_add_pair(ZiValuePairs& fort, int32_t width, int32_t tolerance, int32_t& index, const StemParams& p) {
  const int32_t factor = stems::round_to_long(p.em / 15000.0);
  const int16_t w = static_cast<int16_t>(width * factor);
  const int16_t t = static_cast<int16_t>(tolerance);
  for (int k = 0; k < fort.count; ++k)
    if (fort.first[k] == w && fort.second[k] == t) {
      index = k;
      return 0;
    }
  // Growth goes in steps of 8 and stops before the capacity would pass 32767, because hint entries
  // carry the index in a signed 16-bit word.
  if (fort.count >= fort.capacity &&
      (fort.capacity > 32767 - 8 || zi_pairs_grow(fort, static_cast<uint32_t>(fort.capacity) + 8) != 0))
    return kNoMemory;
  fort.first[fort.count] = w;
  fort.second[fort.count] = t;
  index = fort.count++;
  return 0;
}

// Replaces distance by a reference width and sets tolerance. When nothing fits, both stay as they
// were and the status is nonzero, which the callers take as "no table value" and not as an error.
int hint_match_width(const StemLineList& ref, double& distance, double& tolerance) {
  const int16_t opt = stems::stem_option_word;
  // Limit mode needs bit 0 clear and at least one of bits 1 to 4 set: option word 4 turns it on, 5
  // does not.
  const bool limit_mode = !(opt & 0x01) && (opt & 0x1E);
  const double d = distance;
  if (!limit_mode && ref.first && ref.count >= 0) {
    // The ceiling is kept in the slot just after the counted widths, so that slot must exist even
    // for a count of 0. With a ceiling of 90, a distance of 80 becomes 90 with tolerance 90, and
    // the list is not searched.
    const double ceiling = ref.first[ref.count];
    if (ceiling > 0 && ceiling >= std::fabs(d)) {
      distance = ceiling;
      tolerance = ceiling;
      return 0;
    }
  }
  // The first width that fits wins, not the nearest: with 80 and 88, both of tolerance 10, a
  // distance of 87 becomes 80. The tolerance itself is outside the range, and limit mode also
  // demands a width smaller than the distance.
  for (int32_t k = 0; k < ref.count; ++k) {
    const double w = ref.first[k];
    if (!(std::fabs(d - w) < ref.second[k])) continue;
    if (limit_mode && !(std::fabs(w) < std::fabs(d))) continue;
    distance = w;
    tolerance = ref.second[k];
    return 0;
  }
  return zi_status::char_not_found;
}

// The entry is appended whether or not a width matched; without a match its index word stays -1
// and the pair table is not touched.
int hint_add_measured(int32_t point, int32_t reference, double distance, ZiValuePairs& fort,
                      const StemLineList& ref, int kind, const StemParams& p, ZiHintBlock& lists) {
  int32_t index = -1;
  double tol = 0;
  if (hint_match_width(ref, distance, tol) == 0) {
    if (int s = fort_add_pair(fort, stems::round_to_long(distance), stems::round_to_long(tol), index, p); s != 0)
      return s;
  }
  return append(lists, kind, {point, reference, index});
}

int hint_add_spot(uint32_t flags, int32_t point, ZiHintBlock& lists) {
  // The left bits are tested first, so a point with bits from both masks gets only a left spot.
  if (flags & (0x10000000u | 0x80000000u)) return append(lists, LEFTSPOT, {point});
  if (flags & (0x20000000u | 0x40000000u)) return append(lists, RIGHTSPOT, {point});
  return 0;
}

// Measures the serif as the x extent over all points from the lower to the higher index, not just
// between its two ends: x values 100, 90, 160 give 70. A partner that is out of range or the point
// itself gives no entry and no error.
int hint_add_serif(ZiValuePairs& fort, const StemLineList& slm, const StemParams& p, ZiHintBlock& lists,
                   const StemPointSet& points, int32_t point, int32_t partner) {
  if (partner == point || partner < 0 || partner >= points.count || point < 0 || point >= points.count) return 0;
  const int32_t a = std::min(point, partner), b = std::max(point, partner);
  double lo = points.x[a], hi = points.x[a];
  for (int32_t k = a; k <= b; ++k) lo = std::min(lo, points.x[k]), hi = std::max(hi, points.x[k]);
  double e = hi - lo, tol = 0;
  int32_t index = -1;
  if (hint_match_width(slm, e, tol) == 0)
    if (int s = fort_add_pair(fort, stems::round_to_long(e), stems::round_to_long(tol), index, p); s != 0) return s;
  int32_t height = -1;
  // A zone link is stored as 0xFFFF minus the zone number, so 0xFFFE means zone 1 and becomes
  // height index 0.
  if (points.flags[partner] & pf::kZoneTied) height = fogl_index_of_zone(0xFFFF - points.linked[partner]);
  return append(lists, HORIZSERIF, {partner, point, index, height});
}

int hint_from_index_item(const StemLineList& line_list, const StemLineList& extremum_list, const StemParams& p,
                         const StemOutline& o, ZiHintBlock& lists, int32_t item, ZiValuePairs& fort,
                         int32_t reference, int32_t point, bool vertical) {
  if (!valid_point(o, point)) return 0;
  const uint32_t fp = o.points.flags[point];
  const int32_t r = reference & 0xFFFF;
  // In horizontal hints the top reference values stand for zones, one value per zone. With 4
  // zones, 0xFFFC to 0xFFFF mean zones 3 to 0, and anything lower is a point index.
  if (!vertical && r > 0xFFFF - p.y_zones.count) {
    if (int s = append(lists, extremum(fp) ? RELCURVFOGL : RELLINEFOGL, {point, fogl_index_of_zone(0xFFFF - r)});
        s != 0)
      return s;
  } else {
    if (!valid_point(o, r)) return 0;
    const double d = vertical ? std::fabs(o.points.x[point] - o.points.x[r]) : std::fabs(o.points.y[point] - o.points.y[r]);
    int kind;
    const StemLineList* ref;
    if (extremum(fp)) {
      kind = vertical ? RELVERTCURVE : RELHORCURVE;
      ref = &extremum_list;
    } else {
      kind = vertical ? RELVERTLINE : RELHORIZLINE;
      // The point alone decides the entry kind, but an extremum at either end selects the extremum
      // widths.
      ref = extremum(o.points.flags[r]) ? &extremum_list : &line_list;
    }
    if (int s = hint_add_measured(point, r, d, fort, *ref, kind, p, lists); s != 0) return s;
  }
  if (extremum(fp) || (fp & pf::kSerifEnd)) return 0;
  return item_spot(lists, item, point);
}

// Each list holds, per contour group, an item count followed by the items. The low 13 bits of an
// item are the point, and 0x8000 says that a reference word follows, which the count leaves out.
// The vertical words 2, 0x8005, 3, 0x2007 mean point 5 measured from point 3, then point 7 as an
// absolute line with a right spot.
int hints_from_index_lists(const StemOutline& o, ZiValuePairs& fort, ZiValuePairs& fogl, ZiHintBlock& lists,
                           const StemParams& p, const StemLineList& ysm, const StemLineList& xsm,
                           const StemLineList& ybm, const StemLineList& xbm) {
  (void)fogl;
  const stems::HintIndexList& V = o.vertical_hints;
  const stems::HintIndexList& H = o.horizontal_hints;
  int32_t iv = 0, ih = 0;
  // Reads one word and moves the cursor on. The mask keeps the word between 0 and 65535, as the
  // bit tests and zone references expect.
  auto at = [](const stems::HintIndexList& l, int32_t& i, int32_t& out) {
    if (i >= l.count || !l.items) return false;
    out = l.items[i++] & 0xFFFF;
    return true;
  };
  for (int32_t g = 0; g < o.contours.group_count; ++g) {
    int32_t cv = 0, ch = 0;
    // Both counts are read before either is tested, so the two cursors stay on the same group. An
    // item's words must be consumed even when its point is unusable, or the next count would be
    // read from the wrong place.
    const bool got_v = at(V, iv, cv), got_h = at(H, ih, ch);
    if (!got_v && !got_h) break;
    if (cv == 0 && ch == 0) continue;
    for (int32_t k = 0; k < cv; ++k) {
      int32_t item, ref = 0;
      if (!at(V, iv, item)) break;
      const int32_t pt = item & 0x1FFF;
      if (item & 0x8000) {
        if (!at(V, iv, ref)) break;
        if (int s = hint_from_index_item(xsm, xbm, p, o, lists, item, fort, ref, pt, true); s != 0) return s;
      } else if (valid_point(o, pt) && !extremum(o.points.flags[pt])) {
        if (int s = append(lists, ABSVERTLINE, {pt}); s != 0) return s;
        if (int s = item_spot(lists, item, pt); s != 0) return s;
      }
    }
    for (int32_t k = 0; k < ch; ++k) {
      int32_t item, ref = 0;
      if (!at(H, ih, item)) break;
      const int32_t pt = item & 0x1FFF;
      if (item & 0x8000) {
        if (!at(H, ih, ref)) break;
        if (int s = hint_from_index_item(ysm, ybm, p, o, lists, item, fort, ref, pt, false); s != 0) return s;
      } else if (valid_point(o, pt) && !extremum(o.points.flags[pt])) {
        if (int s = append(lists, ABSHORIZLINE, {pt}); s != 0) return s;
        if (!(o.points.flags[pt] & pf::kSerifEnd))
          if (int s = item_spot(lists, item, pt); s != 0) return s;
      }
    }
  }
  return 0;
}

// Works in two passes. The first clears marks at contour ends in the outline itself, so later
// users of the flags see the change; the second appends entries in point order from what is left.
int hints_from_point_flags(StemOutline& o, ZiHintBlock& lists, ZiValuePairs& fort, ZiValuePairs& fogl,
                           const StemParams& p, const StemLineList& ycm, const StemLineList& xcm,
                           const StemLineList& slm) {
  (void)fogl;
  StemPointSet& pts = o.points;
  uint32_t* fl = pts.flags;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t f, l;
    stems::contour_point_range(o.contours.contour_last, c, f, l);
    if (f < 0 || l >= pts.count || f > l) continue;
    if (extremum(fl[l])) fl[l] &= ~(pf::kExtremum | hm::kHintMarks);
    if (fl[l] & (pf::kXPeak | pf::kYPeak)) fl[l] &= ~(pf::kXPeak | pf::kYPeak | hm::kHintMarks);
    if (fl[f] & pf::kSerifStart) {
      // A serif start on the first point normally loses its mark there, but when the second point
      // is excluded the marks are cleared on the last point instead.
      const int32_t target = (f + 1 <= l && (fl[f + 1] & pf::kExcluded)) ? l : f;
      fl[target] &= ~(hm::kSerifBits | hm::kHintMarks);
    }
    if (fl[f] & pf::kSerifEnd) fl[f] &= ~(hm::kSerifBits | hm::kHintMarks);
  }
  for (int32_t k = 0; k < pts.count; ++k) {
    const uint32_t f = fl[k];
    const int32_t r = pts.linked ? pts.linked[k] : 0;
    if (int s = hint_add_spot(f, k, lists); s != 0) return s;
    if (f & pf::kYPeak) {
      const int32_t idx = (f & pf::kZoneTied) ? fogl_index_of_zone(0xFFFF - r) : -1;
      if (int s = append(lists, VERTPEAK, {k, idx}); s != 0) return s;
    }
    if (f & pf::kXPeak)
      if (int s = append(lists, HORPEAK, {k}); s != 0) return s;
    if (f & pf::kSerifStart)
      if (int s = hint_add_serif(fort, slm, p, lists, pts, k, r); s != 0) return s;
    const bool ref_point = r >= 0 && r < pts.count;
    // The no-hint flag holds back only the extremum entries; spots, peaks, serifs and counters of
    // the same point are still written.
    if ((f & pf::kXExtremum) && !(f & pf::kNoHint)) {
      int s;
      if ((f & pf::kLinked) && ref_point)
        s = hint_add_measured(k, r, std::fabs(pts.x[r] - pts.x[k]), fort, xcm, RELVERTCURVE, p, lists);
      else
        s = append(lists, VERTCURVEXTR, {k});
      if (s != 0) return s;
    }
    if ((f & pf::kYExtremum) && !(f & pf::kNoHint)) {
      int s;
      if ((f & pf::kLinked) && ref_point)
        s = hint_add_measured(k, r, std::fabs(pts.y[r] - pts.y[k]), fort, ycm, RELHORCURVE, p, lists);
      else if (f & pf::kZoneTied)
        s = append(lists, RELCURVFOGL, {k, fogl_index_of_zone(0xFFFF - r)});
      else
        s = append(lists, HORCURVEXTR, {k});
      if (s != 0) return s;
    }
    if (f & pf::kCounterPartner) {
      // The second link array may be shorter than the point list, so points beyond it fall back to
      // the ordinary link.
      const int32_t partner = pts.second && k < pts.second_count ? pts.second[k] : r;
      if (int s = append(lists, (f & pf::kVerticalCounter) ? VERTCOUNTER : HORCOUNTER, {k, partner, -1}); s != 0)
        return s;
    }
  }
  return 0;
}

// Fills the bounding box from the outline, so it has to run before hint_char_be_points, which
// replaces the box with one taken from its own points.
int hint_char_header(ZiChar& c, const StemOutline& o) {
  c.code = static_cast<uint32_t>(o.char_number);
  c.scale = o.scale_divisor;
  c.point_count = o.point_count;
  c.advance = static_cast<float>(o.set_width);
  c.lsb = static_cast<float>(o.left_side_bearing);
  c.extent = static_cast<float>(o.extent);
  c.rsb = static_cast<float>(o.right_side_bearing);
  c.xmin = static_cast<float>(o.x_min);
  c.xmax = static_cast<float>(o.x_max);
  c.ymin = static_cast<float>(o.y_min);
  c.ymax = static_cast<float>(o.y_max);
  return 0;
}

// A negative contour count is treated as 0. The reserved array is optional and is read as 0 when
// absent.
int hint_char_contours(ZiChar& c, const StemOutline& o) {
  const stems::StemContourSet& s = o.contours;
  const int32_t n = std::max(s.contour_count, 0);
  if (zi_contours_grow(c.contours, static_cast<uint32_t>(n)) != 0) return kNoMemory;
  for (int32_t k = 0; k < n; ++k) {
    c.contours.last[k] = s.contour_last[k];
    const int16_t f = s.contour_flags[k];
    c.contours.orientation[k] = (f & stems::cf::kNegative) ? -1 : (f & stems::cf::kPositive) ? 1 : 0;
    c.contours.nesting[k] = s.nesting[k];
    c.contours.reserved[k] = s.reserved ? s.reserved[k] : 0;
  }
  c.contours.count = n;
  return 0;
}

int hint_char_points(ZiChar& c, const StemOutline& o) {
  const int32_t n = std::max(o.points.count, 0);
  if (zi_points_grow(c.points, static_cast<uint32_t>(n)) != 0) return kNoMemory;
  for (int32_t k = 0; k < n; ++k) {
    const uint32_t f = o.points.flags[k];
    // The first flag that matches decides the code, corner before curve before tangent; a point
    // with none of them gets 12.
    c.points.code[k] = (f & stems::pf::kCorner) ? 13 : (f & stems::pf::kCurve) ? 14 : (f & stems::pf::kTangent) ? 15 : 12;
    c.points.x[k] = static_cast<float>(o.points.x[k]);
    c.points.y[k] = static_cast<float>(o.points.y[k]);
  }
  c.points.count = n;
  return 0;
}

// Takes the codes from the be arrays and the positions from the outline, then refits the curve
// control points. The three arrays need at least as many entries as the smaller of the outline's
// two point counts.
int hint_char_be_points(ZiChar& c, const StemOutline& o, const int16_t* be_codes, const float* be_x,
                        const float* be_y) {
  const int32_t n = std::max(std::min(o.point_count, o.points.count), 0);
  if (zi_points_grow(c.points, static_cast<uint32_t>(n)) != 0) return kNoMemory;
  // Maps v linearly from the span a0..a3 to b0..b3: 25 in 0..100 becomes 60 in 10..210. A span of
  // zero length would divide by zero, so there the value is only shifted.
  auto stretch = [](double v, double a0, double a3, double b0, double b3) {
    const double f = a3 != a0 ? (b3 - b0) / (a3 - a0) : 1.0;
    return b0 + (v - a0) * f;
  };
  for (int32_t k = 0; k < n; ++k) {
    c.points.code[k] = be_codes[k];
    c.points.x[k] = static_cast<float>(o.points.x[k]);
    c.points.y[k] = static_cast<float>(o.points.y[k]);
  }
  // Looks for two control points (code 14) after a point of another code and refits them between
  // points k and k + 3. The ends are read from the outline, not from the output. A pair with no
  // point after it keeps the copied position.
  for (int32_t k = 0; k + 3 < n; ++k) {
    if (be_codes[k] == 14 || be_codes[k + 1] != 14 || be_codes[k + 2] != 14) continue;
    for (int32_t m = k + 1; m <= k + 2; ++m) {
      c.points.x[m] = static_cast<float>(stretch(be_x[m], be_x[k], be_x[k + 3], o.points.x[k], o.points.x[k + 3]));
      c.points.y[m] = static_cast<float>(stretch(be_y[m], be_y[k], be_y[k + 3], o.points.y[k], o.points.y[k + 3]));
    }
  }
  c.points.count = n;
  // With no points the iterators could not be dereferenced, so the box is left as it was. Control
  // points count too, so the box can be larger than the drawn curve.
  if (n > 0) {
    const auto [xl, xh] = std::minmax_element(c.points.x.begin(), c.points.x.begin() + n);
    const auto [yl, yh] = std::minmax_element(c.points.y.begin(), c.points.y.begin() + n);
    c.xmin = *xl, c.xmax = *xh, c.ymin = *yl, c.ymax = *yh;
  }
  return 0;
}

}  // namespace orl::cmdsys
