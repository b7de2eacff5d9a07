#include "cmdsys/type1_hints/stem_hints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace orl::type1 {

namespace {

// Contour start and end record of every record.
struct ContourIndex {
  std::vector<int> start, end;
  explicit ContourIndex(const HintPoint* p, int n) : start(n), end(n) {
    int s = 0;
    for (int i = 0; i < n; ++i) {
      if (p[i].code == 12) s = i;
      start[i] = s;
    }
    int e = n - 1;
    for (int i = n - 1; i >= 0; --i) {
      if (p[i].code == -1) e = i;
      else if (i + 1 < n && p[i + 1].code == 12) e = i;  // a contour without an end record
      end[i] = e;
    }
  }
};

// One direction's view of the records: the coordinate that stems measure
// and the stem number field.
struct Axis {
  bool vertical;
  std::int16_t coord(const HintPoint& p) const { return vertical ? p.x : p.y; }
  std::int16_t& number(HintPoint& p) const { return vertical ? p.vstem : p.hstem; }
  std::int32_t along(const HintPoint& p) const { return vertical ? p.dx : p.dy; }  // delta across the stem
  std::int32_t across(const HintPoint& p) const { return vertical ? p.dy : p.dx; }
};

struct Collector {
  HintPoint* p;
  int n;
  Axis axis;
  const ContourIndex& ci;
  std::vector<StemHint> list;

  std::optional<int> find(StemHint s) const {
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == s) return static_cast<int>(i);
    return std::nullopt;
  }
  bool touches(int h) const {
    return std::any_of(list.begin(), list.end(), [&](StemHint s) { return s.edge == h || s.edge + s.width == h; });
  }
  int append(int edge, int width) {
    list.push_back({static_cast<std::int16_t>(edge), static_cast<std::int16_t>(width)});
    return static_cast<int>(list.size());  // 1-based number
  }
  bool has_point_at(int h) const {
    for (int i = 0; i < n; ++i)
      if (axis.coord(p[i]) == h) return true;
    return false;
  }

  // Gives record i the number and spreads it to its neighbours on the same
  // line (not control points).
  void spread(int i, int num) {
    axis.number(p[i]) = static_cast<std::int16_t>(num);
    const int h = axis.coord(p[i]);
    auto give = [&](int j) {
      if (j < 0 || j >= n || j == i) return;
      if (p[j].code == 14 || axis.coord(p[j]) != h) return;
      axis.number(p[j]) = static_cast<std::int16_t>(num);
    };
    const int s = ci.start[i], e = ci.end[i];
    if (p[i].code == 12) {
      if (i + 1 <= e) give(i + 1);
      give(e);
      if (e - 1 > i) give(e - 1);
    } else if (p[i].code == -1) {
      give(i - 1);
      give(s);
      if (s + 1 < i) give(s + 1);
    } else {
      if (i - 1 >= s) {
        give(i - 1);
        if (i - 1 == s) give(e);
      }
      if (i + 1 <= e) {
        give(i + 1);
        if (i + 1 == e) give(s);
      }
    }
  }

  // Numbers every unnumbered record (not a control point) at one of the
  // heights of stem `num`.
  void number_at(int num, int h1, int h2) {
    for (int i = 0; i < n; ++i) {
      if (p[i].code == 14 || axis.number(p[i]) != 0) continue;
      int c = axis.coord(p[i]);
      if (c == h1 || c == h2) axis.number(p[i]) = static_cast<std::int16_t>(num);
    }
  }

  void number_by_height() {
    for (int i = 0; i < n; ++i) {
      if (p[i].code == 14 || axis.number(p[i]) != 0) continue;
      int c = axis.coord(p[i]);
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].edge == c || list[k].edge + list[k].width == c) {
          axis.number(p[i]) = static_cast<std::int16_t>(k + 1);
          break;
        }
      }
    }
  }

  // A record whose partner reference is a point number, at an extremum
  // across the axis, makes a stem with its partner.
  void partners(int limit) {
    for (int i = 0; i < n; ++i) {
      int r = p[i].ref;
      if (r < 1 || r > n || i + 1 >= n) continue;
      const HintPoint& next = p[i + 1];
      const HintPoint* in = nullptr;
      if (p[i].code == 12) in = &p[ci.end[i]];
      else if (p[i].code == 13) in = &p[i];
      if (!in) continue;
      if (!(axis.along(next) * axis.along(*in) < 1 && axis.across(next) * axis.across(*in) > 0)) continue;
      HintPoint& partner = p[r - 1];
      int a = axis.coord(p[i]), b = axis.coord(partner);
      StemHint s{static_cast<std::int16_t>(std::min(a, b)), static_cast<std::int16_t>(std::abs(a - b))};
      int num;
      if (auto k = find(s)) num = *k + 1;
      else if (s.width < limit) num = append(s.edge, s.width);
      else continue;
      axis.number(p[i]) = static_cast<std::int16_t>(num);
      axis.number(partner) = static_cast<std::int16_t>(num);
    }
  }

  // Sorts the list by key and renumbers the records.
  void sort_into(StemHintList& out) {
    std::vector<int> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare_stem_key(stem_key(list[a]), stem_key(list[b])) < 0; });
    std::vector<int> position(list.size());
    out.stems.clear();
    for (std::size_t k = 0; k < order.size(); ++k) {
      position[order[k]] = static_cast<int>(k) + 1;
      std::int64_t key = stem_key(list[order[k]]);
      std::int64_t edge = key / 100000;
      std::int64_t width = std::llabs(key) - std::llabs(edge * 100000);
      out.stems.push_back({static_cast<std::int16_t>(edge), static_cast<std::int16_t>(width)});
    }
    for (int i = 0; i < n; ++i) {
      std::int16_t& num = axis.number(p[i]);
      if (num > 0 && num <= static_cast<int>(position.size())) num = static_cast<std::int16_t>(position[num - 1]);
    }
  }
};

// Steepness test of a segment: vertical, or at least 27 degrees from the
// horizontal (the ratio taken in single precision).
bool steep(std::int32_t dx, std::int32_t dy) {
  if (dx == 0) return true;
  float ratio = static_cast<float>(dy) / static_cast<float>(dx);
  return std::fabs(std::atan(static_cast<double>(ratio))) >= 0.4712388981000001;
}

}  // namespace

void hold_extents(HintPoint* points, const GlyphBox& box, int ghost, StemHintList& hout, StemHintList& vout) {
  const int n = std::max<int>(0, box.n);
  // Gives the records first..last (not control points) at lo or hi the
  // stem (lo, hi - lo), added to the sorted list where it is not there.
  auto hold = [&](const Axis& axis, std::vector<StemHint>& stems, int lo, int hi, int first, int last) {
    const StemHint s{static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi - lo)};
    auto it = std::find(stems.begin(), stems.end(), s);
    if (it == stems.end()) {
      it = std::lower_bound(stems.begin(), stems.end(), s, [](StemHint a, StemHint b) {
        return compare_stem_key(stem_key(a), stem_key(b)) < 0;
      });
      const int at = static_cast<int>(it - stems.begin()) + 1;
      it = stems.insert(it, s);
      for (int i = 0; i < n; ++i) {  // every later stem moves up one place
        std::int16_t& num = axis.number(points[i]);
        if (num >= at) ++num;
      }
    }
    const auto num = static_cast<std::int16_t>(it - stems.begin() + 1);
    for (int i = first; i <= last; ++i)
      if (points[i].code != 14 && (axis.coord(points[i]) == lo || axis.coord(points[i]) == hi))
        axis.number(points[i]) = num;
  };
  // Whether a record of first..last carries a stem, and whether one lies at
  // lo and one at hi.
  auto scan = [&](const Axis& axis, int lo, int hi, int first, int last, bool& numbered, bool& ends) {
    bool at_lo = false, at_hi = false;
    numbered = false;
    for (int i = first; i <= last; ++i) {
      if (points[i].code == 14) continue;
      numbered = numbered || axis.number(points[i]) != 0;
      at_lo = at_lo || axis.coord(points[i]) == lo;
      at_hi = at_hi || axis.coord(points[i]) == hi;
    }
    ends = at_lo && at_hi && lo < hi;
  };
  if (n == 0) return;
  bool numbered = false, ends = false;
  // Across: the character's width when no record has a vertical stem.
  const Axis across{true};
  scan(across, 0, box.extent, 0, n - 1, numbered, ends);
  if (!numbered && ends) hold(across, vout.stems, 0, box.extent, 0, n - 1);
  // Up: the character's height when no record has a horizontal stem, else
  // the height of each contour that has none (an accent over a hinted
  // letter).
  const Axis up{false};
  scan(up, box.ymin, box.ymax, 0, n - 1, numbered, ends);
  if (numbered && ends && ghost > 0) {
    // Only ghosts, and not at both ends (a quote hanging from the cap
    // height): the height from end to end is the glyph's stem, its edge in
    // the zone aligned as the ghost's was.
    bool real = false, low = false, high = false;
    for (int i = 0; i < n; ++i) {
      const int k = points[i].hstem;
      if (points[i].code == 14 || k <= 0 || static_cast<std::size_t>(k) > hout.stems.size()) continue;
      const StemHint s = hout.stems[static_cast<std::size_t>(k - 1)];
      if (s.width != ghost) real = true;
      else if (s.edge == box.ymin) low = true;
      else if (s.edge + s.width == box.ymax) high = true;
    }
    // Every contour reaches both ends (the two marks of a double quote),
    // so that no letter under an accent loses its ghost.
    bool spanning = true;
    for (int first = 0; first < n && spanning;) {
      int last = first, lo = 32767, hi = -32768;
      while (last + 1 < n && points[last + 1].code != 12) ++last;
      for (int i = first; i <= last; ++i) {
        if (points[i].code == 14) continue;
        lo = std::min<int>(lo, points[i].y);
        hi = std::max<int>(hi, points[i].y);
      }
      spanning = lo == box.ymin && hi == box.ymax;
      first = last + 1;
    }
    if (!real && !(low && high) && spanning) {
      for (int i = 0; i < n; ++i) points[i].hstem = 0;
      numbered = false;
    }
  }
  if (!numbered) {
    if (ends) hold(up, hout.stems, box.ymin, box.ymax, 0, n - 1);
    return;
  }
  for (int first = 0; first < n;) {
    int last = first;
    while (last + 1 < n && points[last + 1].code != 12) ++last;
    int lo = 32767, hi = -32768;
    for (int i = first; i <= last; ++i) {
      if (points[i].code == 14) continue;
      lo = std::min<int>(lo, points[i].y);
      hi = std::max<int>(hi, points[i].y);
    }
    scan(up, lo, hi, first, last, numbered, ends);
    if (!numbered && ends) hold(up, hout.stems, lo, hi, first, last);
    first = last + 1;
  }
}

std::int64_t stem_key(StemHint s) {
  std::int64_t e = s.edge;
  return e >= 0 ? e * 100000 + s.width : e * 100000 - s.width;
}

int compare_stem_key(std::int64_t a, std::int64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int collect_stem_hints(HintPoint* points, const GlyphBox& box, const HintZones& zones, std::int16_t no_ghosts,
                       const StemRefList& href, const StemRefList& vref, const std::int16_t* align,
                       StemHintList& hout, StemHintList& vout, std::int16_t use_refs) {
  const int n = std::max<int>(0, box.n);
  const int z1 = zones.z1, z2 = zones.z2, zl = zones.zl;
  const int g = (zones.units / 1000) * 20;
  const int depth = align[0], base = align[12];
  const int ymin = box.ymin, ymax = box.ymax, height = ymax - ymin, extent = box.extent;
  ContourIndex ci(points, n);

  auto zone_height = [&](std::uint32_t r) -> std::optional<int> {
    switch (r) {
      case 0xFFFE: case 254: return z1;
      case 0xFFFD: case 253: return z2;
      case 0xFFFF: case 255: return base;
      case 0xFFFC: case 252: return zl;
      default: return std::nullopt;
    }
  };

  // Horizontal stems.
  Collector h{points, n, Axis{false}, ci, {}};
  bool base_z1 = false, base_z2 = false;
  for (const StemRef& pr : href.pairs) {
    auto resolve = [&](std::uint16_t r) -> std::optional<int> {
      if (r < n) return points[r].y;
      if (auto zh = zone_height(r); zh && h.has_point_at(*zh)) return zh;
      return std::nullopt;
    };
    std::optional<int> a = resolve(pr.first), b = resolve(pr.second);
    if (a && !b && (*a == z2 || *a == z1)) b = base;
    if (!a || !b || *a == *b) continue;
    StemHint s{static_cast<std::int16_t>(std::min(*a, *b)), static_cast<std::int16_t>(std::abs(*a - *b))};
    int num = 0;
    if (auto k = h.find(s)) {
      num = *k + 1;
    } else if (s.width <= height) {
      int top = s.edge + s.width;
      if (s.edge == base && (top == z2 || top == z1)) {
        if (top == z2) base_z2 = true;
        if (top == z1) base_z1 = true;
      } else {
        num = h.append(s.edge, s.width);
      }
    }
    if (num == 0) continue;
    if (pr.first < n) h.spread(pr.first, num);
    if (pr.second < n) h.spread(pr.second, num);
  }

  // Marked points on steep segments.
  for (int i = 1; i < n; ++i) {
    const HintPoint& q = points[i];
    if (q.mark != 1 || q.code == 12) continue;
    std::optional<StemHint> cand;
    if (steep(q.dx, q.dy)) {
      int a = points[i - 1].y, b = q.y;
      cand = StemHint{static_cast<std::int16_t>(std::min(a, b)), static_cast<std::int16_t>(std::abs(a - b))};
    } else {
      if (i == n - 1 || points[i + 1].code == 12) break;
      const HintPoint& nx = points[i + 1];
      if (steep(nx.dx, nx.dy)) {
        int a = q.y, b = nx.y;
        cand = StemHint{static_cast<std::int16_t>(std::min(a, b)), static_cast<std::int16_t>(std::abs(a - b))};
      }
    }
    if (cand && cand->width > 0 && !h.find(*cand)) h.append(cand->edge, cand->width);
  }

  if (no_ghosts == 0) {
    if ((z1 == ymax || base_z1) && !h.touches(z1)) h.append(z1 - g, g);
    if ((z2 == ymax || base_z2) && !h.touches(z2)) h.append(z2 - g, g);
    if (!h.touches(base)) h.append(base, g);
    if (zl == ymin && !h.touches(zl)) h.append(zl, g);
  }
  h.number_by_height();
  if (use_refs != 0 || h.list.empty()) h.partners(height);

  if (no_ghosts == 0 && (use_refs != 0 || h.list.empty())) {
    for (int i = 0; i < n; ++i) {
      // A reference up to n is a partner point (252..255 are zone codes only
      // while the references take one byte).
      if (points[i].ref >= 1 && points[i].ref <= n) continue;
      auto zh = zone_height(points[i].ref);
      if (!zh) continue;
      const int y = points[i].y;
      int edge, at;
      if (*zh == zl || *zh == base) {
        edge = std::min(y, *zh);
        at = edge;
      } else {
        edge = std::max(y, *zh) - g;
        at = edge + g;
      }
      if (h.touches(at)) continue;
      int num = h.append(edge, g);
      if (points[i].hstem == 0 && (y == edge || y == edge + g)) points[i].hstem = static_cast<std::int16_t>(num);
    }
    const int d = std::min(depth, -g);
    auto ghost = [&](bool when, int edge, int at) {
      if (!when || h.touches(at)) return;
      int num = h.append(edge, g);
      h.number_at(num, edge, edge + g);
    };
    ghost(ymin < base && d < ymin, ymin, ymin);
    ghost(z1 < ymax && ymax < z1 + std::abs(d), ymax - g, ymax);
    ghost(z2 < ymax && ymax < z2 + std::abs(d), ymax - g, ymax);
    ghost(ymin <= zl && zl + d < ymin, ymin, ymin);
  }
  h.sort_into(hout);

  // Vertical stems.
  Collector v{points, n, Axis{true}, ci, {}};
  for (const StemRef& pr : vref.pairs) {
    auto resolve = [&](std::uint16_t r) -> std::optional<int> {
      if (r < n) return points[r].x;
      if (r == extent && v.has_point_at(extent)) return extent;
      return std::nullopt;
    };
    std::optional<int> a = resolve(pr.first), b = resolve(pr.second);
    if (!a || !b) continue;
    StemHint s{static_cast<std::int16_t>(std::min(*a, *b)), static_cast<std::int16_t>(std::abs(*a - *b))};
    int num = 0;
    if (auto k = v.find(s)) num = *k + 1;
    else if (s.width <= extent) num = v.append(s.edge, s.width);
    if (num == 0) continue;
    if (pr.first < n) v.spread(pr.first, num);
    if (pr.second < n) v.spread(pr.second, num);
  }
  v.number_by_height();
  if (use_refs != 0 || v.list.empty()) v.partners(extent);
  if (v.list.empty()) v.append(0, extent);
  v.sort_into(vout);
  return 0;
}

}  // namespace orl::type1
