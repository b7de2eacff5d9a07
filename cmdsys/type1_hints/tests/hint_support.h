// Test support of the Type 1 hint routines: glyph dumps of the real fonts
// (t1_oracle.py glyphs), hinted characters made from them, and the chain of
// routines that the ZB program's white-stem step runs.
#pragma once

#include <cstdint>
#include <fstream>
#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "stems/stem_utils.h"
#include "cmdsys/type1_hints/counter_groups.h"
#include "cmdsys/type1_hints/hint_stream.h"
#include "cmdsys/type1_hints/stem_hints.h"

namespace orl::type1::test {

struct DumpGlyph {
  std::string name;
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  std::vector<StemHint> h, v;  // the font's own stem hints (Type 1 fonts)
  int advance = 0;
  int size() const { return static_cast<int>(codes.size()); }
};

inline std::vector<DumpGlyph> read_dump(const std::string& path) {
  std::vector<DumpGlyph> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "G") {
      out.emplace_back();
      int n = 0;
      s >> out.back().name >> n;
    } else if (tag == "W") {
      s >> out.back().advance;
    } else if (tag == "H" || tag == "V") {
      int e = 0, w = 0;
      s >> e >> w;
      (tag == "H" ? out.back().h : out.back().v).push_back({static_cast<std::int16_t>(e), static_cast<std::int16_t>(w)});
    } else if (!tag.empty()) {
      float px = 0, py = 0;
      s >> px >> py;
      out.back().codes.push_back(static_cast<std::int16_t>(std::stoi(tag)));
      out.back().x.push_back(px);
      out.back().y.push_back(py);
    }
  }
  return out;
}

inline const DumpGlyph* find_glyph(const std::vector<DumpGlyph>& glyphs, const std::string& name) {
  for (const auto& g : glyphs)
    if (g.name == name) return &g;
  return nullptr;
}

// A hinted character holding the glyph's points and contours, with empty
// hint lists.
inline std::unique_ptr<ZiChar> make_char(const std::vector<std::int16_t>& codes, const std::vector<float>& x,
                                         const std::vector<float>& y) {
  const int n = static_cast<int>(codes.size());
  auto c = zi_char_new(static_cast<std::uint32_t>(n + 1), static_cast<std::uint32_t>(n + 1));
  c->points.count = n;
  for (int i = 0; i < n; ++i) {
    c->points.code[i] = codes[i];
    c->points.x[i] = x[i];
    c->points.y[i] = y[i];
  }
  int nc = 0;
  for (int i = 0; i < n; ++i) {
    if (codes[i] == 12 && i > 0) c->contours.last[nc++] = i - 1;
  }
  if (n > 0) c->contours.last[nc++] = n - 1;
  c->contours.count = nc;
  c->point_count = n;
  return c;
}
inline std::unique_ptr<ZiChar> make_char(const DumpGlyph& g) { return make_char(g.codes, g.x, g.y); }

inline void add_hint(ZiChar& c, int kind, std::initializer_list<std::int16_t> values) {
  std::vector<std::int16_t> e(values);
  zi_hint_append((*c.hints)[kind - 1], e.data());
}

inline std::optional<int> point_at(const DumpGlyph& g, bool vertical, int value) {
  for (int i = 0; i < g.size(); ++i) {
    if (g.codes[i] == 14) continue;
    if ((vertical ? g.x[i] : g.y[i]) == value) return i;
  }
  return std::nullopt;
}

// The smallest rounded x of a glyph.
inline int xmin_of(const DumpGlyph& g) {
  int m = 32765;
  for (float x : g.x) m = std::min<int>(m, orl::stems::round_to_int(x));
  return m;
}

// An lmr10 glyph as a ZI character (x from 0) with one RELHORIZLINE /
// RELVERTLINE entry for each of its stem hints and FOGL references at the
// baseline, x-height (431) and cap height (683); none when a stem edge has
// no point on it.
inline std::unique_ptr<ZiChar> hinted(const DumpGlyph& g) {
  auto c = make_char(g);
  const float x0 = static_cast<float>(xmin_of(g));
  for (int i = 0; i < g.size(); ++i) c->points.x[i] -= x0;
  for (bool vertical : {false, true}) {
    for (StemHint s : vertical ? g.v : g.h) {
      auto a = point_at(g, vertical, s.edge), b = point_at(g, vertical, s.edge + s.width);
      if (!a || !b) return nullptr;
      add_hint(*c, vertical ? RELVERTLINE : RELHORIZLINE,
               {static_cast<std::int16_t>(*b), static_cast<std::int16_t>(*a), 0});
    }
  }
  for (auto [height, line] : {std::pair{0, 2}, {431, 0}, {683, 1}})
    if (auto p = point_at(g, false, height))
      add_hint(*c, RELLINEFOGL, {static_cast<std::int16_t>(*p), static_cast<std::int16_t>(line)});
  return c;
}

// Everything the chain leaves behind.
struct ChainResult {
  int status = 0;
  std::vector<std::uint8_t> stream;
  std::vector<std::int16_t> xout, yout;
  HintArrays arrays;
  std::vector<HintPoint> points;
  StemHintList h, v;
  std::vector<std::int16_t> groups;
  std::int32_t group_length = 0;
  CounterEntries entries;
  std::int32_t entry_count = 0, group_count = 0;
};

inline GlyphBox box_of(const std::vector<HintPoint>& pts, int n) {
  GlyphBox b{0, static_cast<std::int16_t>(n), 0, 0, 0, 0, 0};
  if (n == 0) return b;
  int xmax = pts[0].x, ymin = pts[0].y, ymax = pts[0].y;
  for (int i = 0; i < n; ++i) {
    xmax = std::max<int>(xmax, pts[i].x);
    ymin = std::min<int>(ymin, pts[i].y);
    ymax = std::max<int>(ymax, pts[i].y);
  }
  b.extent = static_cast<std::int16_t>(xmax);
  b.ymin = static_cast<std::int16_t>(ymin);
  b.ymax = static_cast<std::int16_t>(ymax);
  return b;
}

// get_hint_arrays -> intbs2extbs -> unpack_outline_points ->
// collect_stem_hints -> find_counter_groups -> add_counter_hints, as the
// ZB program runs them (alignment values 0, ghosts on, references used).
inline ChainResult run_chain(ZiChar& c, const HintZones& zones, std::size_t stream_capacity = 100000,
                             std::int16_t use_refs = 1) {
  ChainResult r;
  StemRefList href, vref;
  get_hint_arrays(c, r.arrays, 1, href, vref);
  const int n = static_cast<int>(r.arrays.codes.size());
  r.stream.assign(stream_capacity, 0);
  r.xout.assign(n, 0);
  r.yout.assign(n, 0);
  r.status = intbs2extbs(r.arrays.x.data(), r.arrays.y.data(), r.arrays.flags.data(), r.arrays.refs.data(), n,
                         r.stream.data(), r.stream.size(), -4, n > 251 ? 2 : 0, r.xout.data(), r.yout.data());
  if (r.status != 0) return r;
  r.points.assign(n, HintPoint{});
  UnpackState st;
  unpack_outline_points(r.stream.data(), r.points.data(), st, n, 4,
                        static_cast<std::uint16_t>(orl::stems::peek_short(r.stream.data())));
  GlyphBox box = box_of(r.points, n);
  std::int16_t align[13] = {};
  collect_stem_hints(r.points.data(), box, zones, 0, href, vref, align, r.h, r.v, use_refs);
  r.groups.assign(100, 0);
  find_counter_groups(r.points.data(), n, r.h, r.v, r.groups.data(), r.groups.size(), r.group_length);
  unpack_counter_groups(r.groups.data(), r.group_length, r.entry_count, r.group_count, r.entries, 100);
  add_counter_hints(c, r.entry_count, r.group_count, r.entries);
  return r;
}

}  // namespace orl::type1::test
