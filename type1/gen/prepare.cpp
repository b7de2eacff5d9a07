/*
 * Prepares characters for the Type 1 writer: scales them, recognises one character's contours
 * inside another, and lists counter hint values. Both scaling calls fill the target's points and a
 * map from each target point to its source point, then share finish_scaling, which rounds, drops
 * empty contours, rebuilds contours and hint lists, and sets the metrics. The map has to follow
 * every removal of points, because the hint lists are renumbered through it. Part matching and
 * counter values work on characters already prepared and change neither points nor hints. Failed
 * memory requests in the scaling come back as status 17.
 */
#include "type1/gen/prepare.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "fontfiles/geometry.h"
#include "outline/curves_t1.h"
#include "truetype/hinting/remap_hint_lists.h"

namespace orl::type1 {

namespace {

// Half away from zero, as everywhere in the Type 1 generation.
float round_half_away(float v) { return v > 0.0f ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f); }

// The left edge of the points (0 for none).
float left_edge(const ZiPoints& p, int n) {
  float x = n > 0 ? p.x[0] : 0.0f;
  for (int i = 1; i < n; ++i) x = std::min(x, p.x[i]);
  return x;
}

// The contours of n point codes (each starts at a code 12, the first at 0).
int contour_count(const std::int16_t* code, int n) {
  int c = n > 0 ? 1 : 0;
  for (int i = 1; i < n; ++i) c += code[i] == 12;
  return c;
}

// Takes out the contours that draw nothing: every point of the contour at
// its start (a one-point contour with its closing copy, or a contour that
// rounding made a dot). No charstring draws them and no hint entry keeps
// them (the map loses their points). Gives the new point count and, for
// each contour kept, its number among the contours before.
int drop_empty_contours(ZiPoints& p, int n, std::vector<std::uint32_t>& map, std::vector<int>& kept) {
  kept.clear();
  // The write position out never passes the read position, so the points can move down in place.
  int out = 0, contour = 0;
  for (int s = 0; s < n; ++contour) {
    int e = s + 1;
    while (e < n && p.code[e] != 12) ++e;  // [s, e)
    bool draws = false;
    // An exact comparison works because the caller has already rounded the coordinates. A
    // one-point contour never enters the loop and is dropped.
    for (int i = s + 1; i < e && !draws; ++i) draws = p.x[i] != p.x[s] || p.y[i] != p.y[s];
    if (draws) {
      kept.push_back(contour);
      for (int i = s; i < e; ++i, ++out) {
        p.code[out] = p.code[i];
        p.x[out] = p.x[i];
        p.y[out] = p.y[i];
        // The map entry moves with its point; otherwise hints would land on the wrong points after
        // a dropped contour.
        if (static_cast<std::size_t>(i) < map.size()) map[static_cast<std::size_t>(out)] = map[static_cast<std::size_t>(i)];
      }
    }
    s = e;
  }
  map.resize(static_cast<std::size_t>(out));
  return out;
}

// Steps 3 to 6 of both scalings, once the target's points are in place.
int finish_scaling(const ZiChar& source, float scale, ZiChar& target, std::vector<std::uint32_t>& map) {
  ZiPoints& p = target.points;
  // Rounding comes before the removal, since it can create the dots: points at 0.2 and 0.4 both
  // become 0.
  for (int i = 0; i < p.count; ++i) {
    p.x[i] = round_half_away(p.x[i]);
    p.y[i] = round_half_away(p.y[i]);
  }
  // The points lie from the left side bearing on, counted from their left
  // edge: when a contour left out here (or by the curve conversion) held
  // that edge, the points move back to it and the bearing grows by as much,
  // so the outline stays in place.
  std::vector<int> kept;
  const int n = drop_empty_contours(p, p.count, map, kept);
  p.count = n;
  float lsb_shift = 0.0f;
  if (n > 0 && contour_count(target.points.code.data(), n) < contour_count(source.points.code.data(), source.points.count)) {
    // Example: the source's left edge scales to 50 and belongs to a dropped contour, and the rest
    // begins at 80. The shift is 30: the points move back to 50 and the bearing grows by 30.
    lsb_shift = left_edge(p, n) - round_half_away(left_edge(source.points, source.points.count) * scale);
    for (int i = 0; i < n; ++i) p.x[i] -= lsb_shift;
  }
  // Measured after the shift, so the box fits the final points. A character without points keeps
  // zeros.
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  for (int i = 0; i < n; ++i) {
    if (i == 0) {
      xmin = xmax = p.x[0];
      ymin = ymax = p.y[0];
    } else {
      xmin = std::min(xmin, p.x[i]);
      xmax = std::max(xmax, p.x[i]);
      ymin = std::min(ymin, p.y[i]);
      ymax = std::max(ymax, p.y[i]);
    }
  }
  // Contours from the contour starts.
  const std::uint32_t want = static_cast<std::uint32_t>(std::max(source.contours.count, 1));
  if (target.contours.capacity < want && zi_contours_grow(target.contours, want) != 0) return 17;
  int nc = 0;
  // Appends one contour ending at point last. Doubling plus one makes the capacity grow even from
  // 0.
  auto close_contour = [&](int last) -> bool {
    if (static_cast<std::uint32_t>(nc) >= target.contours.capacity &&
        zi_contours_grow(target.contours, target.contours.capacity * 2 + 1) != 0)
      return false;
    ZiContours& c = target.contours;
    c.last[nc] = last;
    // Finds the contour's number before the removal, so its attributes are taken from the right
    // source contour: with contours 0 and 2 kept, new contour 1 reads source contour 2. Without
    // such a source contour the attributes are 0.
    const int at = static_cast<std::size_t>(nc) < kept.size() ? kept[static_cast<std::size_t>(nc)] : nc;
    const bool from = at < source.contours.count && static_cast<std::uint32_t>(at) < source.contours.capacity;
    c.orientation[nc] = from ? source.contours.orientation[at] : 0;
    c.nesting[nc] = from ? source.contours.nesting[at] : 0;
    c.reserved[nc] = from ? source.contours.reserved[at] : 0;
    ++nc;
    return true;
  };
  // A contour is closed when the next one starts, and the last one after the loop. Codes 12 13 14
  // 12 13 give the last points 2 and 4.
  for (int i = 1; i < n; ++i)
    if (p.code[i] == 12 && !close_contour(i - 1)) return 17;
  if (n > 1 && !close_contour(n - 1)) return 17;
  target.contours.count = nc;

  // Hint lists through the map.
  zi_hints_free(target.hints);
  if (source.hints) {
    // Needs the final point count and the shortened map, so it follows the removal. Only a
    // positive status is an error.
    const int st = orl::truetype::remap_hint_lists(*source.hints, target.hints, n, map.data());
    if (st > 0) return st;
  }

  // Header.
  const float unit = static_cast<float>(std::max(source.scale, 1));
  target.code = source.code;
  target.scale = 1;
  target.point_count = n;
  target.advance = round_half_away(source.advance * unit * scale);
  target.lsb = round_half_away(source.lsb * unit * scale) + lsb_shift;
  target.extent = round_half_away(xmax - xmin);
  // Computed from the rounded values, so bearing, extent and right bearing add up to the advance.
  target.rsb = target.advance - target.lsb - target.extent;
  target.xmin = xmin;
  target.xmax = xmax;
  target.ymin = ymin;
  target.ymax = ymax;
  target.pairs = source.pairs;
  return 0;
}

std::uint32_t room_for(int n) { return static_cast<std::uint32_t>(std::max(10 * n, 1)); }

}  // namespace

// Source and target must be different characters, because the target's hints are freed before the
// source's are read. The map begins as the identity, and on success holds one source index per
// remaining point.
int t1_scale_char(const ZiChar& source, float scale, ZiChar& target, std::vector<std::uint32_t>& map) {
  try {
    zi_hints_free(target.hints);
    const int n = std::max(source.points.count, 0);
    if (target.points.capacity < room_for(n) && zi_points_grow(target.points, room_for(n)) != 0) return 17;
    map.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      target.points.code[i] = source.points.code[i];
      target.points.x[i] = source.points.x[i] * scale;
      target.points.y[i] = source.points.y[i] * scale;
      map[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
    }
    target.points.count = n;
    return finish_scaling(source, scale, target, map);
  } catch (const std::bad_alloc&) {
    // A vector that gets no memory reports the same status as a failed growth of the points.
    return 17;
  }
}

// Like t1_scale_char, but the curve conversion makes the points, so their number can change and
// some may have no source point. A status other than 0 from the conversion is passed on, leaving
// the target unfinished.
int t1_scale_char_curves(const ZiChar& source, float scale, float tolerance, ZiChar& target,
                         std::vector<std::uint32_t>& map) {
  try {
    zi_hints_free(target.hints);
    const std::int32_t n = std::max(source.points.count, 0);
    // The same limit sizes the target's points and source_of and is handed to the conversion, so
    // the three must stay in step.
    const std::int32_t capacity = static_cast<std::int32_t>(room_for(n));
    if (target.points.capacity < static_cast<std::uint32_t>(capacity) &&
        zi_points_grow(target.points, static_cast<std::uint32_t>(capacity)) != 0)
      return 17;
    // At least one element, so the work arrays have storage even for a character without points.
    const std::size_t w = static_cast<std::size_t>(std::max(n, 1));
    std::vector<float> w1(w), w2(w), w3(w), w4(w), w5(w), w6(w);
    std::vector<std::int32_t> source_of(static_cast<std::size_t>(capacity), -1);
    // Contour ends that lie inside the points.
    std::vector<std::int32_t> ends;
    // A contour end beyond the points is pulled back to the last point. Without a contour list all
    // points count as one contour.
    for (int c = 0; c < source.contours.count && static_cast<std::uint32_t>(c) < source.contours.capacity; ++c)
      ends.push_back(std::min(source.contours.last[c], n - 1));
    if (ends.empty() && n > 0) ends.push_back(n - 1);
    const std::int32_t nc = static_cast<std::int32_t>(ends.size());
    std::int32_t out_count = 0;
    const std::int32_t mode = 2;
    const std::int32_t status = orl::outline::convert_curves_t1(
        source.points.code.data(), source.points.x.data(), source.points.y.data(), n, nc, ends.data(), w1.data(),
        w2.data(), w3.data(), w4.data(), w5.data(), w6.data(), scale, tolerance, target.points.code.data(),
        target.points.x.data(), target.points.y.data(), source_of.data(), out_count, capacity, mode);
    if (status != 0) return status;
    out_count = std::clamp(out_count, 0, capacity);
    target.points.count = out_count;
    // All bits set marks a point that the conversion added without a source point.
    map.assign(static_cast<std::size_t>(out_count), 0xFFFFFFFFu);
    for (int d = 0; d < out_count; ++d)
      if (source_of[static_cast<std::size_t>(d)] >= 0)
        map[static_cast<std::size_t>(d)] = static_cast<std::uint32_t>(source_of[static_cast<std::size_t>(d)]);
    return finish_scaling(source, scale, target, map);
  } catch (const std::bad_alloc&) {
    return 17;
  }
}

void t1_min_max(std::span<const float> values, float& min, float& max) {
  min = max = 0.0f;
  if (values.empty()) return;
  // Starts from the first value rather than 0, so 5 and 9 give 5 and 9, not 0 and 9.
  min = max = values[0];
  for (float v : values) {
    min = std::min(min, v);
    max = std::max(max, v);
  }
}

namespace {

struct ContourSpan {
  int first, last;  // 0-based, inclusive
};

std::vector<ContourSpan> split_contours(std::span<const std::int16_t> codes) {
  std::vector<ContourSpan> out;
  const int n = static_cast<int>(codes.size());
  int start = 0;
  // Runs one step past the last index to close the final contour: codes 12 13 12 14 give 0..1 and
  // 2..3.
  for (int i = 1; i <= n; ++i) {
    if (i == n || codes[static_cast<std::size_t>(i)] == 12) {
      if (i > start) out.push_back({start, i - 1});
      start = i;
    }
  }
  return out;
}

struct ContourShape {
  int minx, miny, width, height;  // box (truncated)
  float last_x, last_y;           // last point from the box minimum
  int corner_code;
  float angle;
};

ContourShape shape_of(std::span<const float> x, std::span<const float> y, std::span<const std::int16_t> codes,
                      ContourSpan c) {
  // The starting values assume coordinates between -20000 and 20000.
  float x0 = 20000, y0 = 20000, x1 = -20000, y1 = -20000;
  for (int i = c.first; i <= c.last; ++i) {
    x0 = std::min(x0, x[static_cast<std::size_t>(i)]);
    y0 = std::min(y0, y[static_cast<std::size_t>(i)]);
    x1 = std::max(x1, x[static_cast<std::size_t>(i)]);
    y1 = std::max(y1, y[static_cast<std::size_t>(i)]);
  }
  ContourShape s;
  s.minx = static_cast<int>(x0);
  s.miny = static_cast<int>(y0);
  s.width = static_cast<int>(x1 - x0);
  s.height = static_cast<int>(y1 - y0);
  // Measured from the box, so the same contour gives the same value wherever it is placed.
  s.last_x = x[static_cast<std::size_t>(c.last)] - x0;
  s.last_y = y[static_cast<std::size_t>(c.last)] - y0;
  // The angle reads two points on each side within the contour; a contour
  // of fewer than three points has no angle and counts as a corner.
  const float a = c.last - c.first >= 2 ? orl::geom::corner(codes.data(), x.data(), y.data(), c.last + 1, c.first + 1)
                                        : 3.1415926f;
  s.angle = a;
  // An angle above 0.1 counts as a corner whatever code the point carries; otherwise the point's
  // own code is compared.
  s.corner_code = a > 0.1f ? 13 : codes[static_cast<std::size_t>(c.last)];
  return s;
}

}  // namespace

// Looks for every part contour in the composite, in order, at one common offset. Returns 0 with
// the offset, or 1 with dx and dy untouched as soon as one contour has no partner. A part without
// contours matches with offset 0.
int t1_match_part(std::span<const float> part_x, std::span<const float> part_y,
                  std::span<const std::int16_t> part_codes, std::span<const float> comp_x,
                  std::span<const float> comp_y, std::span<const std::int16_t> comp_codes, std::int16_t& dx,
                  std::int16_t& dy) {
  // Spans of different lengths are cut to the shortest, so every index is valid in all three.
  const std::size_t pn = std::min({part_x.size(), part_y.size(), part_codes.size()});
  const std::size_t cn = std::min({comp_x.size(), comp_y.size(), comp_codes.size()});
  part_x = part_x.first(pn), part_y = part_y.first(pn), part_codes = part_codes.first(pn);
  comp_x = comp_x.first(cn), comp_y = comp_y.first(cn), comp_codes = comp_codes.first(cn);
  const std::vector<ContourSpan> pc = split_contours(part_codes), cc = split_contours(comp_codes);
  std::vector<ContourShape> cshape;
  cshape.reserve(cc.size());
  for (ContourSpan c : cc) cshape.push_back(shape_of(comp_x, comp_y, comp_codes, c));
  // The search goes on behind the last match and never back, so the parts' contours must keep
  // their order in the composite, though others may stand between them.
  std::size_t next = 0;
  bool have_offset = false;
  int ox = 0, oy = 0;
  for (ContourSpan p : pc) {
    const ContourShape ps = shape_of(part_x, part_y, part_codes, p);
    bool found = false;
    for (std::size_t k = next; k < cc.size(); ++k) {
      const ContourShape& cs = cshape[k];
      // Three units of difference are allowed, for rounding: widths 100 and 103 agree, 100 and 104
      // do not.
      if (std::abs(ps.width - cs.width) > 3 || std::abs(ps.height - cs.height) > 3) continue;
      if (std::fabs(ps.last_x - cs.last_x) > 3.0f || std::fabs(ps.last_y - cs.last_y) > 3.0f) continue;
      if (ps.corner_code != cs.corner_code || std::fabs(ps.angle - cs.angle) > 0.1f) continue;
      // The offset is part minus composite: a part at 50 found at 250 gives -200.
      const int mx = ps.minx - cs.minx, my = ps.miny - cs.miny;
      // Compared with the first match's offset, not the latest, so small differences cannot add up
      // along the contours. That first offset is not tried again with another contour if a later
      // one fails.
      if (have_offset && (std::abs(mx - ox) > 3 || std::abs(my - oy) > 3)) continue;
      if (!have_offset) {
        ox = mx;
        oy = my;
        have_offset = true;
      }
      next = k + 1;
      found = true;
      break;
    }
    if (!found) return 1;
  }
  dx = static_cast<std::int16_t>(ox);
  dy = static_cast<std::int16_t>(oy);
  return 0;
}

void t1_counter_values(const ZiChar& c, std::vector<std::int16_t>& values) {
  // Without hint lists the caller's vector is left as it was, not emptied.
  if (!c.hints) return;
  const int n = c.points.count;
  struct Entry {
    int a, b, group;
  };
  values.clear();
  for (int kind : {HORCOUNTER, VERTCOUNTER}) {
    const ZiHintList& l = (*c.hints)[static_cast<std::size_t>(kind - 1)];
    // The entry size is in bytes, the list in 16-bit words. An entry takes at least three words:
    // two points and a group.
    const std::size_t words = l.entry_size >= 6 ? l.entry_size / 2u : 3u;
    // The count is cut to the entries that the list really holds, so a wrong count cannot read
    // beyond it.
    const int count = std::clamp<int>(l.count, 0, static_cast<int>(l.entries.size() / words));
    std::vector<Entry> entries;
    int top = 0;
    for (int e = 0; e < count; ++e) {
      const std::int16_t* w = &l.entries[static_cast<std::size_t>(e) * words];
      const int group = w[2];
      // Entries pointing outside the points are skipped, as are groups from 100 on. Groups below 1
      // get through here but are not written, because the loop below starts at 1.
      if (group >= 100 || w[0] < 0 || w[0] >= n || w[1] < 0 || w[1] >= n) continue;
      const auto& coord = kind == HORCOUNTER ? c.points.y : c.points.x;
      entries.push_back({static_cast<int>(coord[w[0]]), static_cast<int>(coord[w[1]]), group});
      top = std::max(top, group);
    }
    // Holds the place of the group count, raised for each group written. It is kept as an index
    // because push_back may move the storage.
    const std::size_t count_at = values.size();
    values.push_back(0);
    for (int g = 1; g <= top; ++g) {
      std::vector<int> edges;
      for (const Entry& e : entries) {
        if (e.group != g) continue;
        edges.push_back(e.a + 100000);
        edges.push_back(e.b + 100000);
      }
      // A group number without entries writes nothing and is not counted.
      if (edges.empty()) continue;
      std::sort(edges.begin(), edges.end());
      // Takes the 100000 off again; in the differences below it cancels out.
      values.push_back(static_cast<std::int16_t>(edges[0] - 100000));
      for (std::size_t k = 1; k < edges.size(); ++k)
        values.push_back(static_cast<std::int16_t>(edges[k] - edges[k - 1]));
      // Turns the last pair round, so the negative width marks the end of the group. Edges 100,
      // 150, 300, 350 first give 100, 50, 150, 50 and then 100, 50, 200, -50. Every entry adds two
      // edges, so the last two values always belong to this group; with edges 100 and 150 alone
      // the result is 150, -50.
      const std::int16_t last = values.back();
      values.back() = static_cast<std::int16_t>(-last);
      values[values.size() - 2] = static_cast<std::int16_t>(values[values.size() - 2] + last);
      ++values[count_at];
    }
  }
}

}  // namespace orl::type1
