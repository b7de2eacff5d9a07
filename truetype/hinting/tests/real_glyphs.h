// Hinted ZK characters made from the outlines of real fonts, for the checks
// of generated glyphs through FreeType and fontTools.
//
// The outlines are read through FreeType in font units (composites
// flattened), scaled to a ZK body of 15000 units and labelled: anchors are
// corners (13) or, where a curve meets a line smoothly, tangent points (15);
// curves are sampled into curve points (14) about 1/40 em apart; each
// contour starts with a 12 and ends with a closing point. A simple stem
// finder then writes hint lists the way the autohinting lays them out:
// horizontal lines on the font's heights (RELLINEFOGL), other lines that
// start a stem (ABSHORIZLINE/ABSVERTLINE), the opposite line of each stem
// (RELHORIZLINE/RELVERTLINE with the stem's index), curve extrema
// (HORCURVEXTR/VERTCURVEXTR) and overshooting extrema tied to a height
// (RELCURVFOGL). Heights: cap height (H), x-height (x), baseline, minus
// the descender (p).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"

namespace orl::truetype::testing {

constexpr float kBody = 15000.f;

struct Pt2 { double x, y; };

struct RealGlyph {
  unsigned index = 0;
  std::string name;
  int unicode = -1;             // the first character mapped to the glyph
  float advance = 0;            // body units
  std::vector<std::vector<Pt2>> polylines;  // the source outline, flattened, body units
  ZiChar zk;                    // labelled points with hints (owned)
};

struct RealFont {
  int upem = 0;
  ZiPairsBlock lists;           // stems (fort) and heights (fogl), body units
  std::vector<RealGlyph> glyphs;
  int y_stem = 0, x_stem = 0;   // the most frequent stems
  ~RealFont() { for (auto& g : glyphs) zi_char_free(g.zk); }
};

namespace detail {

struct Segment { char kind; std::vector<Pt2> p; };  // 'L', 'Q', 'C': controls then end point
struct Contour { Pt2 start; std::vector<Segment> segs; };

struct Collector {
  std::vector<Contour> contours;
  double s = 1;
  Pt2 pt(const FT_Vector* v) const { return {v->x * s, v->y * s}; }
};
inline int move_to(const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->contours.push_back({c->pt(to), {}});
  return 0;
}
inline int line_to(const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->contours.back().segs.push_back({'L', {c->pt(to)}});
  return 0;
}
inline int conic_to(const FT_Vector* ctl, const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->contours.back().segs.push_back({'Q', {c->pt(ctl), c->pt(to)}});
  return 0;
}
inline int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* c = static_cast<Collector*>(u);
  c->contours.back().segs.push_back({'C', {c->pt(c1), c->pt(c2), c->pt(to)}});
  return 0;
}

inline Pt2 eval(const Segment& s, Pt2 a, double t) {
  const double u = 1 - t;
  if (s.kind == 'L') return {a.x + (s.p[0].x - a.x) * t, a.y + (s.p[0].y - a.y) * t};
  if (s.kind == 'Q')
    return {u * u * a.x + 2 * u * t * s.p[0].x + t * t * s.p[1].x, u * u * a.y + 2 * u * t * s.p[0].y + t * t * s.p[1].y};
  return {u * u * u * a.x + 3 * u * u * t * s.p[0].x + 3 * u * t * t * s.p[1].x + t * t * t * s.p[2].x,
          u * u * u * a.y + 3 * u * u * t * s.p[0].y + 3 * u * t * t * s.p[1].y + t * t * t * s.p[2].y};
}
// Unit tangents at the start and end of a segment.
inline Pt2 unit(Pt2 d) {
  const double l = std::hypot(d.x, d.y);
  return l > 1e-9 ? Pt2{d.x / l, d.y / l} : Pt2{0, 0};
}
inline Pt2 start_dir(const Segment& s, Pt2 a) {
  for (const Pt2& q : s.p)
    if (std::hypot(q.x - a.x, q.y - a.y) > 1e-6) return unit({q.x - a.x, q.y - a.y});
  return {0, 0};
}
inline Pt2 end_dir(const Segment& s, Pt2 a) {
  const Pt2 e = s.p.back();
  for (int i = static_cast<int>(s.p.size()) - 2; i >= -1; --i) {
    const Pt2 q = i >= 0 ? s.p[static_cast<std::size_t>(i)] : a;
    if (std::hypot(e.x - q.x, e.y - q.y) > 1e-6) return unit({e.x - q.x, e.y - q.y});
  }
  return {0, 0};
}

}  // namespace detail

// Reads and labels every glyph with an outline (up to `limit` glyphs, in
// glyph order); false when the font cannot be read.
bool load_real_font(const std::string& path, RealFont& font, unsigned limit = 0xFFFFFFFFu);

}  // namespace orl::truetype::testing
