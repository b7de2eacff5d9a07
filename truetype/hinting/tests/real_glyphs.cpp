/*
 * Turns each outline glyph of a font file into a hinted character plus a polyline copy of its
 * source. Loading first stores the heights, measured on a few letters, because the hint writer
 * compares lines and extrema with that list. Every glyph is then decomposed into segments,
 * labelled as coded points, copied into its character and hinted. Stem widths collect in one list
 * for the whole font, while separate use counts for the y and x directions are kept from glyph to
 * glyph; the most used width in each direction is picked once all glyphs are done.
 */
#include "truetype/hinting/tests/real_glyphs.h"

namespace orl::truetype::testing {

namespace {

using detail::Contour;
using detail::Segment;

// The codes, x and y run in parallel, one entry per point. An entry of ends is the index of a
// contour's closing point itself, not one past it.
struct Labelled {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  std::vector<std::int32_t> ends;
};

// ZK points of the contours: anchors, sampled curve points, closing points.
Labelled label(const std::vector<Contour>& contours, double spacing) {
  Labelled z;
  for (const Contour& c : contours) {
    const int n = static_cast<int>(c.segs.size());
    // A contour with fewer than two segments encloses nothing and leaves no points, so the result
    // may hold fewer contours than the input, or none.
    if (n < 2) continue;
    std::vector<Pt2> starts(static_cast<std::size_t>(n));
    starts[0] = c.start;
    // A segment stores only its control and end points, so its start has to be taken from the end
    // of the segment before it.
    for (int j = 1; j < n; ++j) starts[static_cast<std::size_t>(j)] = c.segs[static_cast<std::size_t>(j - 1)].p.back();
    // Kind of the anchor at the start of segment j.
    std::vector<std::int16_t> kind(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
      const int prev = (j + n - 1) % n;
      const Segment& a = c.segs[static_cast<std::size_t>(prev)];
      const Segment& b = c.segs[static_cast<std::size_t>(j)];
      const Pt2 din = detail::end_dir(a, starts[static_cast<std::size_t>(prev)]);
      const Pt2 dout = detail::start_dir(b, starts[static_cast<std::size_t>(j)]);
      // Both directions are unit vectors, so this is the cosine of the turn; above 0.985 the turn
      // is less than about 10 degrees. A degenerate segment has direction (0, 0), which gives 0
      // and therefore a corner.
      const bool smooth = din.x * dout.x + din.y * dout.y > 0.985;
      const bool la = a.kind == 'L', lb = b.kind == 'L';
      // Two lines that meet almost straight still make a corner, as there is no curve to be
      // tangent to. A smooth join is 15 when one side is a line and 14 when both are curves.
      if (!smooth || (la && lb)) kind[static_cast<std::size_t>(j)] = 13;
      else kind[static_cast<std::size_t>(j)] = (la || lb) ? 15 : 14;
    }
    // The contour is rotated to begin at its first corner; one without corners keeps its original
    // start.
    int s = 0;
    for (int j = 0; j < n; ++j)
      if (kind[static_cast<std::size_t>(j)] == 13) { s = j; break; }
    auto push = [&](std::int16_t code, Pt2 p) {
      z.codes.push_back(code);
      z.x.push_back(static_cast<float>(p.x));
      z.y.push_back(static_cast<float>(p.y));
    };
    push(12, starts[static_cast<std::size_t>(s)]);
    for (int k = 0; k < n; ++k) {
      const int j = (s + k) % n;
      const Segment& seg = c.segs[static_cast<std::size_t>(j)];
      const Pt2 a = starts[static_cast<std::size_t>(j)];
      if (seg.kind != 'L') {
        // The arc length is approximated by 16 chords, which is enough to choose a number of
        // samples.
        double arc = 0;
        Pt2 prev = a;
        for (int i = 1; i <= 16; ++i) {
          const Pt2 q = detail::eval(seg, a, i / 16.0);
          arc += std::hypot(q.x - prev.x, q.y - prev.y);
          prev = q;
        }
        // Counts the points strictly inside the curve. With a spacing of 187.5, an arc of 1000
        // gives ceil(5.33) - 1 = 5 points, at t = 1/6 to 5/6. At least one is pushed, so even a
        // tiny curve has a 14 between its anchors and isn't taken for a line.
        const int m = std::max(1, static_cast<int>(std::ceil(arc / spacing)) - 1);
        for (int i = 1; i <= m; ++i) push(14, detail::eval(seg, a, static_cast<double>(i) / (m + 1)));
      }
      const int next = (j + 1) % n;
      // Each segment pushes the anchor at its end, coded by the join with the next segment. The
      // last one pushes the starting point itself, so that the first and closing points have
      // identical coordinates.
      push(kind[static_cast<std::size_t>(next)] == 14 ? 14 : kind[static_cast<std::size_t>(next)],
           k == n - 1 ? starts[static_cast<std::size_t>(s)] : seg.p.back());
    }
    // The closing point repeats the start; a start that is no corner keeps its kind.
    z.codes.back() = kind[static_cast<std::size_t>(s)] == 13 ? 13 : kind[static_cast<std::size_t>(s)];
    z.ends.push_back(static_cast<std::int32_t>(z.codes.size()) - 1);
  }
  return z;
}

std::vector<std::vector<Pt2>> flatten(const std::vector<Contour>& contours) {
  std::vector<std::vector<Pt2>> out;
  for (const Contour& c : contours) {
    std::vector<Pt2> line{c.start};
    Pt2 a = c.start;
    for (const Segment& s : c.segs) {
      // A line needs only its end point; a curve is cut into 24 chords, independent of the coarser
      // sampling used for the labelled points.
      const int steps = s.kind == 'L' ? 1 : 24;
      for (int i = 1; i <= steps; ++i) line.push_back(detail::eval(s, a, static_cast<double>(i) / steps));
      a = s.p.back();
    }
    line.push_back(c.start);
    out.push_back(std::move(line));
  }
  return out;
}

struct Line { int a; float c, lo, hi; int dir; };  // start point, coordinate, extent, direction

void add(ZiChar& ch, int kind, std::vector<std::int16_t> v) {
  // The entry size is in bytes and the values are 16-bit, hence the half. Callers pass just the
  // leading values and the rest of the entry becomes zero. Lists are stored from 0 while kinds
  // count from 1.
  v.resize(static_cast<std::size_t>(zi_hint_entry_size(kind) / 2), 0);
  zi_hint_append((*ch.hints)[static_cast<std::size_t>(kind - 1)], v.data());
}

// A stem keeps at least the minimum distance (round mode 1): its moved
// point goes into LEFTSPOT when it lies above (right of) its reference,
// into RIGHTSPOT when below (left of) it.
void keep_minimum(ZiChar& ch, int moved, bool above) {
  add(ch, above ? LEFTSPOT : RIGHTSPOT, {static_cast<std::int16_t>(moved)});
}

int stem_index(ZiValuePairs& stems, std::map<int, int>& uses, float w) {
  // The first width within 2 percent is reused, even if a later one is closer. With 1000 stored,
  // 1015 shares it (15 <= 20.3), but 1030 gets its own entry (30 > 20.6).
  for (int i = 0; i < stems.count; ++i)
    if (std::fabs(stems.first[static_cast<std::size_t>(i)] - w) <= 0.02f * w) { ++uses[i]; return i; }
  std::int32_t index = 0;
  zi_pairs_add(static_cast<std::int16_t>(std::lround(w)), 0, stems, index);
  ++uses[index];
  return index;
}

// The hints of one character.
void hint_char(ZiChar& ch, RealFont& font, std::map<int, int>& ystems, std::map<int, int>& xstems) {
  const ZiValuePairs& heights = font.lists.fogl;
  const float em = kBody;
  // Direction 1 handles horizontal lines, measured in y, and direction 0 vertical lines, measured
  // in x. Below, c is the coordinate being hinted and o the one along the line.
  for (int dir = 1; dir >= 0; --dir) {
    std::vector<Line> lines;
    for (int k = 0; k < ch.contours.count; ++k) {
      const int s = k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1;
      const int e = ch.contours.last[static_cast<std::size_t>(k)];
      // Stopping before e still covers the closing edge, because point e repeats point s.
      for (int i = s; i < e; ++i) {
        if (ch.points.code[static_cast<std::size_t>(i)] == 14 || ch.points.code[static_cast<std::size_t>(i + 1)] == 14) continue;
        const float* c = dir == 1 ? ch.points.y.data() : ch.points.x.data();
        const float* o = dir == 1 ? ch.points.x.data() : ch.points.y.data();
        // Exact comparison works because equal font-unit coordinates scale to equal floats. Lines
        // shorter than 150 units (0.01 em) are ignored.
        if (c[i] != c[i + 1] || std::fabs(o[i + 1] - o[i]) < 0.01f * em) continue;
        lines.push_back({i == e ? s : i, c[i], std::min(o[i], o[i + 1]), std::max(o[i], o[i + 1]), o[i + 1] > o[i] ? 1 : -1});
      }
    }
    // Holds the index of the height a line lies on, or -1. Heights are stored as whole units, so
    // half a unit of tolerance absorbs their rounding. Vertical lines keep -1.
    std::vector<int> zone(lines.size(), -1);
    if (dir == 1)
      for (std::size_t l = 0; l < lines.size(); ++l)
        for (int z = 0; z < heights.count && zone[l] < 0; ++z)
          if (std::fabs(lines[l].c - heights.first[static_cast<std::size_t>(z)]) < 0.5f) zone[l] = z;
    std::vector<bool> moved(lines.size(), false), anchored(lines.size(), false);
    for (std::size_t l = 0; l < lines.size(); ++l)
      if (zone[l] >= 0) add(ch, RELLINEFOGL, {static_cast<std::int16_t>(lines[l].a), static_cast<std::int16_t>(zone[l])});
    for (std::size_t l = 0; l < lines.size(); ++l) {
      // The nearest opposite line above with an overlapping extent.
      int best = -1;
      for (std::size_t u = 0; u < lines.size(); ++u) {
        const float w = lines[u].c - lines[l].c;
        // Opposite travel directions mark the two facing sides of a stem. The width must lie
        // between 150 and 3750 units, which also rules out lines below this one.
        if (lines[u].dir == lines[l].dir || w < 0.01f * em || w > 0.25f * em) continue;
        if (std::min(lines[u].hi, lines[l].hi) - std::max(lines[u].lo, lines[l].lo) < 0.01f * em) continue;
        if (best < 0 || w < lines[static_cast<std::size_t>(best)].c - lines[l].c) best = static_cast<int>(u);
      }
      if (best < 0) continue;
      std::size_t ref = l, mov = static_cast<std::size_t>(best);
      // Both lines are already placed by their heights, so a stem hint would position one of them
      // a second time.
      if (zone[mov] >= 0 && zone[ref] >= 0) continue;
      // A line on a height has to be the reference, even when it is the upper one; the moved line
      // may then lie below it.
      if (zone[mov] >= 0) std::swap(ref, mov);
      // A line that was already placed by another stem, or anchored, isn't moved again.
      if (moved[mov] || anchored[mov]) continue;
      // The reference needs a position of its own before anything can be measured from it, so one
      // with no height, stem or anchor gets an absolute hint first.
      if (zone[ref] < 0 && !moved[ref] && !anchored[ref]) {
        add(ch, dir == 1 ? ABSHORIZLINE : ABSVERTLINE, {static_cast<std::int16_t>(lines[ref].a)});
        anchored[ref] = true;
      }
      const float w = std::fabs(lines[mov].c - lines[ref].c);
      const int s = stem_index(font.lists.fort, dir == 1 ? ystems : xstems, w);
      add(ch, dir == 1 ? RELHORIZLINE : RELVERTLINE,
          {static_cast<std::int16_t>(lines[mov].a), static_cast<std::int16_t>(lines[ref].a), static_cast<std::int16_t>(s)});
      keep_minimum(ch, lines[mov].a, lines[mov].c > lines[ref].c);
      moved[mov] = true;
    }
  }
  // Curve extrema, and overshooting ones tied to their height; pairs of
  // extrema facing each other across a bowl become curve stems, the point
  // nearer the outside the reference.
  std::vector<int> extrema[2];
  for (int k = 0; k < ch.contours.count; ++k) {
    const int s = k == 0 ? 0 : ch.contours.last[static_cast<std::size_t>(k - 1)] + 1;
    const int e = ch.contours.last[static_cast<std::size_t>(k)];
    const int n = e - s;
    if (n < 3) continue;
    for (int i = s; i < e; ++i) {
      if (ch.points.code[static_cast<std::size_t>(i)] != 14) continue;
      // Neighbours wrap around the contour but skip the closing point e, which would only repeat
      // s.
      const int a = i == s ? e - 1 : i - 1, b = i + 1 == e ? s : i + 1;
      for (int dir = 1; dir >= 0; --dir) {
        const float* c = dir == 1 ? ch.points.y.data() : ch.points.x.data();
        // Strict on one side only, so a flat pair yields a single extremum: for 10, 20, 20, 10 the
        // first 20 counts and the second doesn't.
        const bool top = c[i] > c[a] && c[i] >= c[b], bottom = c[i] < c[a] && c[i] <= c[b];
        if (!top && !bottom) continue;
        add(ch, dir == 1 ? HORCURVEXTR : VERTCURVEXTR, {static_cast<std::int16_t>(i)});
        extrema[dir].push_back(i);
        if (dir == 1)
          for (int z = 0; z < heights.count; ++z) {
            const float d = c[i] - heights.first[static_cast<std::size_t>(z)];
            // Only an overshoot beyond the height counts: a top above it or a bottom below it, by
            // less than 450 units. A top at 10180 is tied to a height of 10000; one at 9900 isn't.
            if ((top ? d > 0 : d < 0) && std::fabs(d) < 0.03f * em) {
              add(ch, RELCURVFOGL, {static_cast<std::int16_t>(i), static_cast<std::int16_t>(z)});
              break;
            }
          }
      }
    }
  }
  for (int dir = 0; dir < 2; ++dir) {
    const float* c = dir == 1 ? ch.points.y.data() : ch.points.x.data();
    const float* o = dir == 1 ? ch.points.x.data() : ch.points.y.data();
    const float centre = dir == 1 ? (ch.ymin + ch.ymax) / 2 : (ch.xmin + ch.xmax) / 2;
    std::vector<bool> moved(static_cast<std::size_t>(ch.points.count), false);
    for (int p : extrema[dir]) {
      int best = -1;
      for (int q : extrema[dir]) {
        const float w = std::fabs(c[q] - c[p]);
        // The partner must be almost level in the other coordinate (within 750 units) and lie a
        // plausible stem width away.
        if (q == p || w < 0.01f * em || w > 0.25f * em || std::fabs(o[q] - o[p]) > 0.05f * em) continue;
        if (best < 0 || w < std::fabs(c[best] - c[p])) best = q;
      }
      if (best < 0) continue;
      // p is the reference when it lies further out than its partner.
      if (std::fabs(c[p] - centre) < std::fabs(c[best] - centre) || moved[static_cast<std::size_t>(best)]) continue;
      const int s = stem_index(font.lists.fort, dir == 1 ? ystems : xstems, std::fabs(c[best] - c[p]));
      add(ch, dir == 1 ? RELHORCURVE : RELVERTCURVE,
          {static_cast<std::int16_t>(best), static_cast<std::int16_t>(p), static_cast<std::int16_t>(s)});
      moved[static_cast<std::size_t>(best)] = true;
    }
  }
}

}  // namespace

bool load_real_font(const std::string& path, RealFont& font, unsigned limit) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face)) { FT_Done_FreeType(lib); return false; }
  font.upem = face->units_per_EM;
  // Body units per font unit: 7.5 for a font of 2000 units per em.
  const double s = kBody / font.upem;
  FT_Outline_Funcs funcs{detail::move_to, detail::line_to, detail::conic_to, detail::cubic_to, 0, 0};
  // Loads into the face's single glyph slot, so whatever is read from the slot belongs to the
  // latest call.
  auto outline = [&](unsigned gid, detail::Collector& c) {
    c.s = s;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    return FT_Outline_Decompose(&face->glyph->outline, &funcs, &c) == 0;
  };
  auto extreme = [&](char ch, bool max) {
    detail::Collector c;
    const FT_UInt gid = FT_Get_Char_Index(face, static_cast<FT_ULong>(ch));
    double v = 0;
    // Makes the first point count whatever its sign; otherwise the initial 0 would win as the
    // maximum of an outline lying wholly below the baseline. A missing letter yields 0.
    bool any = false;
    if (gid && outline(gid, c))
      for (const auto& k : c.contours)
        for (const auto& seg : k.segs)
          for (const auto& p : seg.p)
            if (!any || (max ? p.y > v : p.y < v)) { v = p.y; any = true; }
    return static_cast<std::int16_t>(std::lround(v));
  };
  zi_pairs_init(font.lists);
  std::int32_t index = 0;
  // Flat tops and bottoms: the extremes of straight letters.
  zi_pairs_add(extreme('H', true), 0, font.lists.fogl, index);
  zi_pairs_add(extreme('x', true), 1, font.lists.fogl, index);
  zi_pairs_add(0, 2, font.lists.fogl, index);
  zi_pairs_add(extreme('p', false), 3, font.lists.fogl, index);
  std::map<int, int> ystems, xstems;
  std::map<unsigned, int> unicode;
  FT_UInt code_gid = 0;
  // Character codes come in ascending order, so a glyph mapped several times keeps its lowest
  // code. Glyph index 0 ends the walk.
  for (FT_ULong code = FT_Get_First_Char(face, &code_gid); code_gid != 0; code = FT_Get_Next_Char(face, code, &code_gid))
    if (code <= 0xFFFF && unicode.find(code_gid) == unicode.end()) unicode[code_gid] = static_cast<int>(code);
  const unsigned n = std::min<unsigned>(static_cast<unsigned>(face->num_glyphs), limit);
  for (unsigned gid = 0; gid < n; ++gid) {
    detail::Collector c;
    // Glyphs without an outline are skipped, so a position in font.glyphs isn't a glyph index;
    // that is kept in the index field.
    if (!outline(gid, c) || c.contours.empty()) continue;
    const double advance = face->glyph->metrics.horiAdvance * s;
    Labelled z = label(c.contours, kBody / 80.0);
    // Happens when every contour was too short to label. The bounding box below needs at least one
    // point.
    if (z.codes.empty()) continue;
    RealGlyph g;
    g.index = gid;
    char name[64] = "";
    if (FT_HAS_GLYPH_NAMES(face)) FT_Get_Glyph_Name(face, gid, name, sizeof name);
    g.name = name;
    if (auto it = unicode.find(gid); it != unicode.end()) g.unicode = it->second;
    g.advance = static_cast<float>(advance);
    g.polylines = flatten(c.contours);
    ZiChar& ch = g.zk;
    zi_char_init(ch);
    zi_points_grow(ch.points, static_cast<std::uint32_t>(z.codes.size()));
    zi_contours_grow(ch.contours, static_cast<std::uint32_t>(z.ends.size()));
    ch.points.count = static_cast<std::int32_t>(z.codes.size());
    ch.point_count = ch.points.count;
    std::copy(z.codes.begin(), z.codes.end(), ch.points.code.begin());
    std::copy(z.x.begin(), z.x.end(), ch.points.x.begin());
    std::copy(z.y.begin(), z.y.end(), ch.points.y.begin());
    ch.contours.count = static_cast<std::int32_t>(z.ends.size());
    std::copy(z.ends.begin(), z.ends.end(), ch.contours.last.begin());
    ch.xmin = *std::min_element(z.x.begin(), z.x.end());
    ch.xmax = *std::max_element(z.x.begin(), z.x.end());
    ch.ymin = *std::min_element(z.y.begin(), z.y.end());
    ch.ymax = *std::max_element(z.y.begin(), z.y.end());
    ch.advance = g.advance;
    ch.lsb = ch.xmin;
    ch.extent = ch.xmax - ch.xmin;
    // The side bearings and extent add up to the advance: with advance 9000 and x from 750 to
    // 8000, the rest is 9000 - 750 - 7250 = 1000.
    ch.rsb = ch.advance - ch.lsb - ch.extent;
    ch.scale = 1;
    // This is the glyph index, not the character code.
    ch.code = gid;
    ch.hints = zi_hints_new();
    hint_char(ch, font, ystems, xstems);
    // From here the font owns the hint lists and frees them in its destructor.
    font.glyphs.push_back(std::move(g));
  }
  auto most = [&](const std::map<int, int>& m) {
    int best = -1, uses = 0;
    // On a tie the stem with the lower index wins, as only a higher count replaces it. With no
    // stems the result is 0.
    for (auto [i, u] : m)
      if (u > uses) { best = i; uses = u; }
    return best < 0 ? 0 : static_cast<int>(font.lists.fort.first[static_cast<std::size_t>(best)]);
  };
  font.y_stem = most(ystems);
  font.x_stem = most(xstems);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return true;
}

}  // namespace orl::truetype::testing
