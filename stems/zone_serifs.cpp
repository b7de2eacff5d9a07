#include "stems/zone_serifs.h"

#include <cmath>

#include "stems/list_ops.h"
#include "stems/point_routines.h"

namespace orl::stems {

void stem_zone_link(int32_t& link, int32_t zone) { link = zone_reference(zone); }

namespace {

// Walking one contour F..L (L repeats F): a step past L continues at F + 1,
// one before F at L - 1.
struct Walk {
  int32_t F, L;
  int32_t step(int32_t p, int32_t d) const { return contour_step(p, d, F, L); }
  int32_t steps(int32_t p, int32_t d, int32_t n) const {
    for (int32_t k = 0; k < n; ++k) p = step(p, d);
    return p;
  }
  // The flag word of p, the closing point standing for the first.
  uint32_t flags(const StemPointSet& s, int32_t p) const { return s.flags[p == F ? L : p]; }
};

}  // namespace

void stem_mark_zone_serif(int32_t pB, int32_t pA, StemPointSet& p, int32_t F, int32_t L, StemLineCounts& counts,
                          int32_t d) {
  p.flags[pB] |= pf::kSerifEnd;
  if (pB == F) p.flags[L] |= pf::kSerifEnd;
  p.flags[pA] |= pf::kSerifStart;
  p.linked[pA] = pB;
  if (pA == F) {
    p.flags[L] |= pf::kSerifStart;
    p.linked[L] = pB;
  }
  ++counts.serifs;
  ++counts.serifs_second;
  uint32_t ink = p.y[pA] >= p.y[pB] ? pf::kInkAbove : pf::kInkBelow;
  p.flags[pB] |= ink;
  if (pB == F) p.flags[L] |= ink;
  // From pB up to the point before pA: excluded, without extremum marks.
  auto next = [&](int32_t k) {
    k += d;
    if (k > L) return F;
    if (k < F) return L;
    return k;
  };
  for (int32_t k = pB, guard = 0; k != pA && guard <= L - F + 1; k = next(k), ++guard) {
    p.flags[k] |= pf::kExcluded;
    if (p.flags[k] & pf::kExtremum) p.flags[k] &= ~(pf::kExtremum | pf::kInkBits);
  }
  copy_closing_flags(F, L, p);
}

int16_t stem_find_zone_serif(StemPointSet& p, int32_t F, int32_t L, int32_t start, int32_t zone,
                             const StemParams& params, int32_t d, double& w, int32_t& pA, int32_t& pB,
                             StemLineCounts& counts, double& h_out, int16_t contour_flags, double sigma) {
  const Walk walk{F, L};
  const int32_t n = L - F;
  const double z = params.y_zones.zones[zone].value;
  const double B = params.value_b, C = params.value_c;
  const int k_orient = (contour_flags & cf::kPositive) ? 1 : -1;
  const bool slab = (params.flags & sp::kSerifsRequested) != 0;
  auto h = [&](int32_t q) { return (p.y[q] - z) * sigma; };
  auto barred = [&](int32_t q) { return (walk.flags(p, q) & (pf::kExcluded | pf::kConvex)) != 0; };
  auto is = [&](int32_t q, uint32_t bits) { return (walk.flags(p, q) & bits) != 0; };
  double len, ux, uy;

  // 1. The start segment.
  const int32_t q = walk.step(start, -d);
  const double dx0 = p.x[q] - p.x[start];
  const double ymid = (p.y[q] + p.y[start]) / 2.0;

  // 2. The foot along the zone and its return.
  int32_t i = start, c = 1;
  for (;;) {
    const int32_t nx = walk.step(i, d);
    if (c > n || barred(nx)) return 0;
    stem_unit_direction(p.x[nx], p.y[nx], p.x[i], p.y[i], len, ux, uy);
    const double t = len * ux;
    if (t != 0) {
      if (h(nx) > B || h(nx) < -B / 5) return 0;
      if (std::fabs(uy) <= 0.7 * std::fabs(ux) && t * dx0 < 0) break;
    }
    i = nx;
    ++c;
  }
  if (p.y[walk.step(i, d)] * sigma < ymid * sigma) return 0;

  // 3. The stem edge: curve points of the bracket, then a point from which a
  //    vertical segment leads away from the zone.
  const int32_t c0 = c + 1;
  int32_t m = 0, prev = i, j = i;
  pA = -1;
  for (;;) {
    i = walk.step(i, d);
    ++c;
    prev = walk.step(i, -d);
    if (c > n || barred(i)) return 0;
    if (h(i) > 1.2 * B || h(i) < -C) return 0;
    if (is(i, pf::kCurve)) {
      ++m;
      continue;
    }
    pA = i;
    j = walk.step(pA, d);
    stem_unit_direction(p.x[pA], p.y[pA], p.x[j], p.y[j], len, ux, uy);
    if (is(j, pf::kCurve) || std::fabs(uy) <= 57.2 * std::fabs(ux)) continue;
    break;
  }
  if (p.y[j] * sigma < p.y[pA] * sigma) return 0;
  const int32_t s2 = c - c0;

  // 4. The bracket and the side of the serif.
  const int32_t v = is(prev, pf::kCurve) ? m : 1;
  i = walk.steps(pA, -d, v);
  c = v + 1;
  if (!slab) {
    int32_t before = walk.step(i, -d);
    stem_unit_direction(p.x[before], p.y[before], p.x[i], p.y[i], len, ux, uy);
    if (0.7 * std::fabs(ux) <= std::fabs(uy)) return 0;
  }
  double dist;
  stem_point_line_distance(p.x[i], p.y[i], p.x[pA], p.y[pA], p.x[j], p.y[j], dist, ux, uy);
  if (dist == 0 || dist * uy == 0) return 0;
  const bool minus_x = dist * uy > 0;  // the serif lies at smaller x than the edge

  // 5. The outer end: a segment within 27 degrees of horizontal running toward
  //    the stem.
  i = walk.step(i, -d);
  double e = 0;
  for (;;) {
    ++c;
    if (c > n) return 0;
    e = p.x[i] - p.x[pA];
    const int32_t after = walk.step(i, d);
    stem_unit_direction(p.x[after], p.y[after], p.x[i], p.y[i], len, ux, uy);
    if (minus_x ? (0.89 <= ux && ux <= 1.0) : (-1.0 <= ux && ux <= -0.89)) break;
    if (c >= s2 && (h(i) > B || h(i) < -C)) return 0;
    i = walk.step(i, -d);
  }
  int32_t end = i + d;  // where that segment starts
  if (end > L) end = F;
  if (end < F) end = L;
  pB = end;

  // 6. The end point at the zone: a corner near the zone, else a tangent point.
  auto find_end = [&](uint32_t kind, int32_t& found) {
    int32_t k = pB;
    for (int32_t guard = 0; guard <= n; ++guard) {
      if (is(k, kind) && std::fabs(p.y[k] - z) < B / 5) {
        found = k;
        return true;
      }
      if (k == prev) return false;
      k = walk.step(k, d);
    }
    return false;
  };
  int32_t t = pB;
  if (!find_end(pf::kCorner, t) && !find_end(pf::kTangent, t)) t = pB;

  // 7. A serif end level with the stem edge moves one point on.
  if (std::fabs(e) <= 10.0) t = walk.step(t, d);

  // 8. A bracket: a curve point between t and pA.
  if (!slab) {
    bool curve = false;
    for (int32_t k = t, guard = 0; guard <= n; k = walk.step(k, d), ++guard) {
      if (is(k, pf::kCurve)) curve = true;
      if (k == pA) break;
    }
    if (!curve) return 0;
  }

  // 9. The serif's outer end must be a corner.
  if (!(p.flags[pB == F ? L : pB] & pf::kCorner)) return 0;
  pB = t == F ? L : t;

  // 10. Beyond the end, toward the stem's x: no rising curve.
  {
    int32_t r = pB;
    for (int32_t guard = 0; guard < n; ++guard) {
      r = walk.step(r, -d);
      if (minus_x ? p.x[r] >= p.x[pA] : p.x[r] <= p.x[pA]) {
        stem_unit_direction(p.x[pB], p.y[pB], p.x[r], p.y[r], len, ux, uy);
        if (std::fabs(uy) >= 0.14 * std::fabs(ux) && is(r, pf::kCurve)) return 0;
        break;
      }
    }
  }

  // 11. The extent of the serif, and no point farther from the zone than pA.
  double xmin = p.x[pB], xmax = p.x[pB];
  for (int32_t k = pB, guard = 0; guard <= n; k = walk.step(k, d), ++guard) {
    xmin = std::fmin(xmin, p.x[k]);
    xmax = std::fmax(xmax, p.x[k]);
    if (!slab && (sigma > 0 ? p.y[k] > p.y[pA] : p.y[k] < p.y[pA])) return 0;
    if (k == pA) break;
  }

  // 12, 13. Height and length against the serif reference pair.
  const int32_t beside = (pB == L && d == 1) ? F + 1 : walk.step(pB, d);
  h_out = std::fabs(p.y[pB] - p.y[beside]);
  w = xmax - xmin;
  const StemReferencePair& ref = params.serif;
  if ((params.flags & sp::kSerifHeights) && std::fabs(h_out - ref.centre) > ref.half_range) return 0;
  if (std::fabs(w - ref.centre) > ref.half_range) return 0;

  // 14. The serif lies on the side the contour's turn gives it.
  const double turn = d * k_orient * sigma;
  if (minus_x ? !(p.x[pB] < p.x[pA] && turn < 0) : !(p.x[pB] > p.x[pA] && turn > 0)) return 0;

  stem_mark_zone_serif(pB, pA, p, F, L, counts, d);
  return 1;
}

int16_t stem_zone_contact(StemOutline& o, const StemParams& params, StemValueList& values,
                          StemLineCounts& counts, int32_t& s, int32_t zone, int32_t F, int32_t L, double sigma,
                          int32_t contour) {
  StemPointSet& p = o.points;
  const double z = params.y_zones.zones[zone].value, C = params.value_c;
  if (std::fabs(p.y[s] - z) >= C && std::fabs(p.y[s + 1] - z) >= C) return kStemOk;
  const int16_t cflags = o.contours.contour_flags[contour];
  auto record = [&](double w, double h, int32_t pB) -> int16_t {
    if (params.flags & sp::kRecordWidths) {
      double v = (params.flags & sp::kSerifHeights) ? h : w;
      if (int16_t st = value_list_push(values, v, o.char_number); st != kStemOk) return st;
    }
    p.flags[pB] |= pf::kZoneTied;
    stem_zone_link(p.linked[pB], zone);
    return kStemOk;
  };
  double w, h;
  int32_t pA, pB;
  if (stem_find_zone_serif(p, F, L, s, zone, params, -1, w, pA, pB, counts, h, cflags, sigma))
    if (int16_t st = record(w, h, pB); st != kStemOk) return st;
  ++s;
  int16_t found = stem_find_zone_serif(p, F, L, s, zone, params, 1, w, pA, pB, counts, h, cflags, sigma);
  --s;
  if (found)
    if (int16_t st = record(w, h, pB); st != kStemOk) return st;
  return kStemOk;
}

int16_t stem_match_zones(StemOutline& o, const StemParams& params, StemValueList& values,
                         StemLineCounts& counts) {
  counts.serifs = 0;
  counts.serifs_second = 0;
  StemPointSet& p = o.points;
  const StemZoneTable& zones = params.y_zones;
  const double C = params.value_c;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t F, L;
    contour_point_range(o.contours.contour_last, c, F, L);
    if (L - F < 3) continue;
    double ymin, ymax;
    min_max_doubles(p.y + F, L - F + 1, ymin, ymax);
    for (int32_t s = F; s <= L - 1; ++s) {
      if (std::fabs(p.y[s] - p.y[s + 1]) > std::fabs(p.x[s] - p.x[s + 1]) / 2) continue;
      // A zone is found within C of the point and touches the contour only
      // within C of its lowest (highest) point: a point far from both ends
      // (with a whole unit to spare for rounding) needs no look-up.
      const double reach = 4 * std::fabs(C) + 1.0;
      int16_t bottom = p.y[s] - ymin > reach ? int16_t{-1} : zone_lookup(p.y[s], zones, C, zf::kBottom);
      int16_t top = ymax - p.y[s] > reach ? int16_t{-1} : zone_lookup(p.y[s], zones, C, zf::kTop);
      if (bottom >= 0 && zones.zones[bottom].value - std::fabs(C) <= ymin)
        if (int16_t st = stem_zone_contact(o, params, values, counts, s, bottom, F, L, 1.0, c); st != kStemOk)
          return st;
      if (top >= 0 && zones.zones[top].value + std::fabs(C) >= ymax)
        if (int16_t st = stem_zone_contact(o, params, values, counts, s, top, F, L, -1.0, c); st != kStemOk)
          return st;
    }
  }
  return kStemOk;
}

}  // namespace orl::stems
