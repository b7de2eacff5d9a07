/*
 * Finds rows of stems separated by empty white space, packs them into a list, and turns that list
 * into counter hints. find_counter_groups gathers the flat outline segments on the stem edges,
 * then chains stems while counter_white finds enough free overlap between neighbours.
 * unpack_counter_groups restores absolute edges, and add_counter_hints matches these with the
 * character's stem hints to get point numbers. Packing and unpacking have to agree on the sign of
 * the last width, which is what ends a group.
 */
#include "cmdsys/type1_hints/counter_groups.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "fontfiles/zi_char.h"

namespace orl::type1 {

namespace {

constexpr int kGhostWidth = 20;
constexpr int kMinCovered = 50;
constexpr int kMinWhite = 6;

int top_of(StemHint s) { return s.edge + s.width; }

// Collects the flat segments of every stem edge of one direction.
BoundaryTable boundaries(const HintPoint* p, int n, const std::vector<StemHint>& stems, int count, bool vertical) {
  BoundaryTable t;
  t.rows.resize(static_cast<std::size_t>(count) * 2);
  for (int k = 1; k < n; ++k) {
    const HintPoint& r = p[k];
    // dx and dy lead from the previous record, so starts, control points and records that follow a
    // control point are passed over: none of them ends a straight line.
    if (r.code == 12 || r.code == 14 || p[k - 1].code == 14) continue;
    if ((vertical ? r.dx : r.dy) != 0) continue;
    const int at = vertical ? r.x : r.y;
    const int a = vertical ? r.y : r.x;
    // A record ending at x 300 with dx -120 covers 300 to 420; the smaller end is stored first.
    const int b = a - (vertical ? r.dy : r.dx);
    for (int i = 0; i < count; ++i) {
      int row;
      if (stems[i].edge == at) row = 2 * i;
      else if (top_of(stems[i]) == at) row = 2 * i + 1;
      else continue;
      t.rows[row].values.push_back(static_cast<std::int16_t>(std::min(a, b)));
      t.rows[row].values.push_back(static_cast<std::int16_t>(std::max(a, b)));
    }
  }
  for (BoundaryRow& row : t.rows) {
    // Sorting keeps the ends paired as long as the segments on an edge do not overlap: 200-260 and
    // 0-100 become 0, 100, 200, 260 and cover 160.
    std::sort(row.values.begin(), row.values.end());
    row.covered = 0;
    for (std::size_t j = 0; j + 1 < row.values.size(); j += 2) row.covered += row.values[j + 1] - row.values[j];
  }
  return t;
}

bool qualifies(const BoundaryTable& t, int i) {
  const BoundaryRow& lo = t.rows[2 * i];
  const BoundaryRow& hi = t.rows[2 * i + 1];
  return !lo.values.empty() && !hi.values.empty() && (lo.covered >= kMinCovered || hi.covered >= kMinCovered);
}

// Compares the upper edge of the lower stem with the lower edge of the upper one, interval by
// interval. Segments 150-400 and 100-300 face each other over 150-300 and add 150, unless a record
// lies inside that rectangle. The comparisons are strict, so points on the stem edges themselves
// do not spoil the white space.
std::int16_t counter_white(const HintPoint* points, std::int32_t n, int upper, int lower, const BoundaryTable& t,
                           std::int32_t low, std::int32_t top, bool vertical) {
  const auto& a = t.rows[2 * upper].values;
  const auto& b = t.rows[2 * lower + 1].values;
  std::int32_t total = 0;
  bool any = false;
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    for (std::size_t j = 0; j + 1 < b.size(); j += 2) {
      int lo = std::max(a[i], b[j]), hi = std::min(a[i + 1], b[j + 1]);
      if (lo >= hi) continue;
      any = true;
      bool inside = false;
      for (int k = 0; k < n && !inside; ++k) {
        int along = vertical ? points[k].y : points[k].x;
        int across = vertical ? points[k].x : points[k].y;
        inside = along > lo && along < hi && across > low && across < top;
      }
      if (!inside) total += hi - lo;
    }
  }
  // The cap keeps a long total within 16 bits, where it could otherwise turn negative and read as
  // blocked.
  if (total > 0) return static_cast<std::int16_t>(std::min<std::int32_t>(total, 32767));
  return any ? -1 : 0;
}

// Groups of one direction, each packed as its list values.
std::vector<std::vector<std::int16_t>> groups_of(const HintPoint* p, int n, const std::vector<StemHint>& stems,
                                                 int count, bool vertical) {
  std::vector<std::vector<std::int16_t>> out;
  BoundaryTable t = boundaries(p, n, stems, count, vertical);
  auto skipped = [&](int i) { return (!vertical && stems[i].width == kGhostWidth) || !qualifies(t, i); };
  int first = -1;
  for (int i = 0; i < count && first < 0; ++i)
    if (!skipped(i)) first = i;
  if (first < 0) return out;

  std::vector<bool> used(count, false);
  struct Gap {
    int lower_edge, low, top, stem_top;
  };
  // Grows one group from start, with cur as the last stem accepted. Later stems are compared with
  // cur, not with their list neighbour, so skipped stems do not break a chain. The first stem that
  // overlaps cur or faces it too little is handed back through alternative.
  auto chain = [&](int start, int* alternative) {
    std::vector<Gap> gaps;
    used[start] = true;
    int cur = start;
    for (int i = start + 1; i < count; ++i) {
      if (used[i] || skipped(i)) continue;
      int low = top_of(stems[cur]), top = stems[i].edge;
      if (low < top) {
        int r = counter_white(p, n, i, cur, t, low, top, vertical);
        if (r >= kMinWhite) {
          gaps.push_back({stems[cur].edge, low, top, top_of(stems[i])});
          cur = i;
          used[i] = true;
        } else if (r >= 0) {
          // A white space of 0 to 5 units means the stem stands beside the chain, not in it, so it
          // may begin a chain of its own.
          if (alternative && *alternative < 0) *alternative = i;
        } else if (gaps.empty()) {
          // Points block the gap (-1). Before the first gap the chain restarts from this stem;
          // once it has a gap, the blocked stem is passed over.
          cur = i;
          used[i] = true;
        }
      } else if (alternative && *alternative < 0) {
        *alternative = i;
      }
    }
    if (gaps.empty()) return;
    // Three stems 50 wide at 0, 200 and 400 give 0, 50, 200, 250, 400, 450 here. The differences
    // are 0, 50, 150, 50, 150, 50, and folding the last pair makes it 200, -50.
    std::vector<int> v{gaps[0].lower_edge, gaps[0].low, gaps[0].top, gaps[0].stem_top};
    for (std::size_t g = 1; g < gaps.size(); ++g) {
      v.push_back(gaps[g].top);
      v.push_back(gaps[g].stem_top);
    }
    std::vector<std::int16_t> packed(v.size());
    packed[0] = static_cast<std::int16_t>(v[0]);
    for (std::size_t k = 1; k < v.size(); ++k) packed[k] = static_cast<std::int16_t>(v[k] - v[k - 1]);
    std::size_t last = packed.size() - 1;
    std::int16_t gap = packed[last - 1], width = packed[last];
    packed[last - 1] = static_cast<std::int16_t>(gap + width);
    packed[last] = static_cast<std::int16_t>(-width);
    out.push_back(std::move(packed));
  };
  int alternative = -1;
  chain(first, &alternative);
  // Stems taken by the first chain are marked used, so the two groups share none; passing nullptr
  // ends the search after this chain.
  if (alternative >= 0) chain(alternative, nullptr);
  return out;
}

// The highest stem number found in the records serves as a stem count, which the caller limits to
// the list's length; 0 means that no record names a stem.
int highest(const HintPoint* p, int n, bool vertical) {
  int m = 0;
  for (int i = 0; i < n; ++i) m = std::max<int>(m, vertical ? p[i].vstem : p[i].hstem);
  return m;
}

}  // namespace

std::int16_t counter_white_h(const HintPoint* points, std::int32_t n, int upper, int lower, const BoundaryTable& t,
                             std::int32_t low, std::int32_t top) {
  return counter_white(points, n, upper, lower, t, low, top, false);
}

std::int16_t counter_white_v(const HintPoint* points, std::int32_t n, int upper, int lower, const BoundaryTable& t,
                             std::int32_t low, std::int32_t top) {
  return counter_white(points, n, upper, lower, t, low, top, true);
}

int find_counter_groups(const HintPoint* points, std::int32_t n, const StemHintList& h, const StemHintList& v,
                        std::int16_t* list, std::size_t capacity, std::int32_t& length) {
  length = 0;
  n = std::max<std::int32_t>(n, 0);
  int nh = std::min<int>(highest(points, n, false), static_cast<int>(h.stems.size()));
  int nv = std::min<int>(highest(points, n, true), static_cast<int>(v.stems.size()));
  auto hg = groups_of(points, n, h.stems, nh, false);
  auto vg = groups_of(points, n, v.stems, nv, true);
  if (hg.empty() && vg.empty()) return 0;
  if (capacity < 2) return 0;
  // Whole groups in order while they fit beside the two counts.
  std::size_t room = capacity - 2;
  // Horizontal groups get the room first. With a capacity of 12 there is room for 10 values: a
  // group of 6 is kept, a second of 6 is dropped, and a later one of 4 still fits.
  auto take = [&](std::vector<std::vector<std::int16_t>>& g) {
    std::vector<std::vector<std::int16_t>> kept;
    for (auto& grp : g) {
      if (grp.size() <= room) {
        room -= grp.size();
        kept.push_back(std::move(grp));
      }
    }
    return kept;
  };
  auto hk = take(hg);
  auto vk = take(vg);
  if (hk.empty() && vk.empty()) return 0;
  std::size_t pos = 0;
  list[pos++] = static_cast<std::int16_t>(hk.size());
  for (auto& g : hk)
    for (std::int16_t x : g) list[pos++] = x;
  list[pos++] = static_cast<std::int16_t>(vk.size());
  for (auto& g : vk)
    for (std::int16_t x : g) list[pos++] = x;
  length = static_cast<std::int32_t>(pos);
  return 0;
}

void unpack_counter_groups(const std::int16_t* list, std::int32_t length, std::int32_t& count, std::int32_t& groups,
                           CounterEntries& out, std::size_t capacity) {
  count = 0;
  groups = 0;
  out.kind.clear();
  out.group.clear();
  out.low.clear();
  out.high.clear();
  std::int32_t pos = 0;
  for (int kind = 1; kind <= 2; ++kind) {
    if (pos >= length) return;
    int ngroups = list[pos++];
    for (int g = 0; g < ngroups; ++g) {
      struct Stem {
        std::int32_t low, high;
      };
      std::vector<Stem> stems;
      if (pos + 1 >= length) return;
      std::int32_t e1 = list[pos], w1 = list[pos + 1];
      pos += 2;
      stems.push_back({e1, e1 + w1});
      bool closed = false;
      while (pos + 1 < length) {
        std::int32_t gap = list[pos], w = list[pos + 1];
        pos += 2;
        std::int32_t prev = stems.back().high;
        // A positive width is an ordinary stem. Otherwise the pair holds gap + width and -width:
        // after a stem ending at 250, the values 200 and -50 give 400 to 450.
        if (w > 0) {
          stems.push_back({prev + gap, prev + gap + w});
        } else {
          std::int32_t lo = prev + gap + w;
          stems.push_back({lo, lo - w});
          closed = true;
          break;
        }
      }
      if (!closed) return;  // a group cut off by the list's end
      // The number goes up even for a group that is then dropped for lack of room, so later groups
      // keep the number of their place in the list.
      ++groups;
      if (static_cast<std::size_t>(count) + stems.size() > capacity) continue;
      for (const Stem& s : stems) {
        out.kind.push_back(kind);
        out.group.push_back(groups);
        out.low.push_back(s.low);
        out.high.push_back(s.high);
        ++count;
      }
    }
  }
}

int add_counter_hints(ZiChar& c, std::int32_t count, std::int32_t groups, const CounterEntries& e) {
  if (!c.hints) return 0;
  ZiHintList& hor = (*c.hints)[HORCOUNTER - 1];
  ZiHintList& ver = (*c.hints)[VERTCOUNTER - 1];
  hor.count = 0;
  ver.count = 0;
  const int n = std::min<std::int32_t>(c.points.count, static_cast<std::int32_t>(c.points.code.size()));
  count = std::min<std::int32_t>(count, static_cast<std::int32_t>(e.kind.size()));
  for (int k = 0; k < count; ++k) {
    const bool horizontal = e.kind[k] == 1;
    if (!horizontal && e.kind[k] != 2) continue;
    static constexpr std::array<int, 3> hkinds{RELHORIZLINE, RELHORCURVE, RELHORPOINT};
    static constexpr std::array<int, 3> vkinds{RELVERTLINE, RELVERTCURVE, RELVERTPOINT};
    const auto& kinds = horizontal ? hkinds : vkinds;
    auto coord = [&](int pt) {
      float v = horizontal ? c.points.y[pt] : c.points.x[pt];
      // Truncation is toward zero: 99.8 counts as 99 and -0.5 as 0.
      return static_cast<std::int64_t>(std::trunc(static_cast<double>(v)));
    };
    bool found = false;
    std::int16_t entry[3] = {0, 0, static_cast<std::int16_t>(e.group[k])};
    for (int kind : kinds) {
      const ZiHintList& l = (*c.hints)[kind - 1];
      int words = l.entry_size / 2;
      if (words < 3) continue;
      int stored = static_cast<int>(std::min<std::size_t>(l.entries.size() / words, std::max<int>(l.count, 0)));
      for (int j = 0; j < stored && !found; ++j) {
        int p0 = l.entries[j * words], p1 = l.entries[j * words + 1];
        if (p0 < 0 || p0 >= n || p1 < 0 || p1 >= n) continue;
        std::int64_t a = coord(p0), b = coord(p1);
        if (a == e.low[k] && b == e.high[k]) {
          entry[0] = static_cast<std::int16_t>(p0);
          entry[1] = static_cast<std::int16_t>(p1);
          found = true;
        } else if (b == e.low[k] && a == e.high[k]) {
          // A stem hint may name its points in either order; the counter hint puts the low one
          // first.
          entry[0] = static_cast<std::int16_t>(p1);
          entry[1] = static_cast<std::int16_t>(p0);
          found = true;
        }
      }
      if (found) break;
    }
    if (!found) continue;
    if (zi_hint_append(horizontal ? hor : ver, entry) != 0) return 17;
  }
  return 0;
}

}  // namespace orl::type1
