// Stem widths measured between edge pairs of real Type 1 glyphs (Latin Modern
// Roman 10, Debian package lmodern) against the stem hints the font carries.
// The glyphs are read with fontTools (glyph_dump.py) and loaded through a hint
// job at 15000 units per em, as the hinting programs load them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "stems/classify.h"
#include "stems/curve_stems.h"
#include "stems/diagonal.h"
#include "stems/edge_pairs.h"
#include "stems/hint_job.h"
#include "stems/job_setup.h"
#include "stems/point_routines.h"
#include "stems/list_ops.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/stem_memory.h"
#include "stems/zone_serifs.h"
#include "stems/stem_curves.h"
#include "stems/tests/fixture.h"
#include "stems/tests/program_output.h"
#include "stems/work_records.h"

namespace orl::stems {
namespace {

constexpr const char* kFont = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
constexpr const char* kPython = "/usr/bin/python3";
constexpr double kScale = 15.0;  // 1000 units per em to 15000

using test::program_output;

struct Hint {
  char dir;  // 'v' or 'h'
  double a, b;
};

struct Glyph {
  std::string name;
  std::vector<Hint> hints;
  struct Contour {
    int orientation, nesting;
    std::vector<std::pair<int, std::pair<double, double>>> pts;
  };
  std::vector<Contour> contours;
};

std::map<std::string, Glyph> parse(const std::string& text) {
  std::map<std::string, Glyph> glyphs;
  std::istringstream in(text);
  std::string word;
  Glyph* g = nullptr;
  while (in >> word) {
    if (word == "glyph") {
      std::string name;
      in >> name;
      g = &glyphs[name];
      g->name = name;
    } else if (word == "hint") {
      Hint h;
      in >> h.dir >> h.a >> h.b;
      g->hints.push_back(h);
    } else if (word == "contour") {
      Glyph::Contour c;
      in >> c.orientation >> c.nesting;
      g->contours.push_back(c);
    } else if (word == "p") {
      int code;
      double x, y;
      in >> code >> x >> y;
      g->contours.back().pts.push_back({code, {x, y}});
    }
  }
  return glyphs;
}

// The character's arrays as the command system hands them to a hint job.
struct JobCharacter {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<int16_t> dir;
  float header[17] = {};
  HintJob job;

  explicit JobCharacter(const Glyph& g) {
    dir.assign(2 + 6 * g.contours.size(), 0);
    for (size_t c = 0; c < g.contours.size(); ++c) {
      const auto& pts = g.contours[c].pts;
      for (size_t i = 0; i <= pts.size(); ++i) {
        const auto& p = pts[i % pts.size()];
        codes.push_back(i == 0 ? 12 : static_cast<int16_t>(p.first));
        x.push_back(static_cast<float>(p.second.first * kScale));
        y.push_back(static_cast<float>(p.second.second * kScale));
      }
      int16_t* e = dir.data() + 6 * (c + 1);
      e[-2] = static_cast<int16_t>(g.contours[c].orientation);
      e[-1] = static_cast<int16_t>(g.contours[c].nesting);
      e[1] = static_cast<int16_t>(pts.size() + 1);
    }
    int32_t words = static_cast<int32_t>(dir.size());
    dir[0] = static_cast<int16_t>((words - 1) / 2048);
    dir[1] = static_cast<int16_t>(words - 2048 * dir[0]);
    header[2] = 3;
    header[3] = 1;
    header[7] = static_cast<float>(codes.size());
    job.point_codes = codes.data();
    job.x = x.data();
    job.y = y.data();
    job.char_header = header;
    job.contour_directory = dir.data();
  }
};

// The kind of a point, the closing point standing for the contour's start.
bool is_curve(const StemOutline& o, int32_t k, int32_t first, int32_t last) {
  return o.points.flags[k == first ? last : k] & pf::kCurve;
}

// A contour that starts at a curve extremum is restarted beside it, so that
// the extremum's edge run does not cross the seam.
void keep_extrema_off_the_seam(StemOutline& o) {
  StemPointSet& p = o.points;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (!(p.flags[last] & pf::kExtremum)) continue;
    for (int32_t a = first + 2; a <= last - 2; ++a) {
      if ((p.flags[a - 1] | p.flags[a] | p.flags[a + 1]) & pf::kExtremum) continue;
      restart_contour(p, first, last, a);
      break;
    }
  }
}

// Unit tangents for every curve run of the outline.
void run_tangents(const StemOutline& o, PointWork& pw) {
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    std::vector<int32_t> ends;
    for (int32_t k = first; k <= last; ++k)
      if (!is_curve(o, k, first, last)) ends.push_back(k);
    if (ends.empty()) {
      stem_spline_tangents(o, first, last, first, last, pw);
      continue;
    }
    for (size_t i = 0; i + 1 < ends.size(); ++i)
      if (ends[i + 1] > ends[i] + 1) stem_spline_tangents(o, ends[i], ends[i + 1], first, last, pw);
  }
}

// An edge: a run of points along a stem side, with its extent along the other
// axis.
struct Edge {
  int32_t a, b;
  double lo, hi;
};

// Straight edges (runs of segments classified as lines of the direction) and
// curve extrema at the coordinate v.
std::vector<Edge> edges_at(const StemOutline& o, bool vertical, double v) {
  const StemPointSet& p = o.points;
  const double tol = 0.5 * kScale;
  auto along = [&](int32_t k) { return vertical ? p.x[k] : p.y[k]; };
  auto across = [&](int32_t k) { return vertical ? p.y[k] : p.x[k]; };
  const uint32_t line_bit = vertical ? pf::kVerticalLine : pf::kHorizontalLine;
  const uint32_t extremum = vertical ? pf::kXExtremum : pf::kYExtremum;
  std::vector<Edge> edges;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first, last;
    contour_point_range(o.contours.contour_last, c, first, last);
    int32_t start = -1;
    for (int32_t j = first; j <= last; ++j) {
      bool on = j < last && (p.flags[j] & line_bit) && (p.flags[j + 1] & line_bit) &&
                !is_curve(o, j, first, last) && !is_curve(o, j + 1, first, last) &&
                std::fabs(along(j) - v) <= tol && std::fabs(along(j + 1) - v) <= tol;
      if (on && start < 0) start = j;
      if (!on && start >= 0) {
        edges.push_back({start, j, std::fmin(across(start), across(j)), std::fmax(across(start), across(j))});
        start = -1;
      }
    }
    for (int32_t k = first + 1; k < last; ++k) {
      if (!(p.flags[k] & extremum) || std::fabs(along(k) - v) > tol) continue;
      edges.push_back({k - 1, k + 1, std::fmin(across(k - 1), across(k + 1)),
                       std::fmax(across(k - 1), across(k + 1))});
    }
  }
  return edges;
}

// The part of a straight run that lies within [lo, hi] (half a sampling step
// of slack); a run of one curve extremum stays as it is.
Edge trimmed(const StemOutline& o, bool vertical, Edge e, double lo, double hi) {
  if (e.b - e.a <= 2) return e;
  auto across = [&](int32_t k) { return vertical ? o.points.y[k] : o.points.x[k]; };
  const double slack = 5.0 * kScale;
  int32_t a = e.a, b = e.b;
  auto inside = [&](int32_t k) { return across(k) >= lo - slack && across(k) <= hi + slack; };
  while (a < b && !inside(a)) ++a;
  while (b > a && !inside(b)) --b;
  return {a, b, lo, hi};
}

class RealGlyphs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access(kFont, R_OK) != 0 || access(kPython, X_OK) != 0) return;
    std::string out;
    std::string script = std::string(ORL_TEST_DIR) + "/glyph_dump.py";
    if (program_output({kPython, script, kFont, "I", "l", "H", "n", "o"}, out)) glyphs_ = parse(out);
  }
  static std::map<std::string, Glyph> glyphs_;
};
std::map<std::string, Glyph> RealGlyphs::glyphs_;

TEST_F(RealGlyphs, StemWidthsBetweenEdgePairsMatchTheFontsHints) {
  if (glyphs_.empty()) GTEST_SKIP() << "lmodern or fontTools not available";
  const std::map<std::string, int> least_hints = {{"I", 1}, {"l", 1}, {"H", 3}, {"n", 3}, {"o", 4}};
  for (const auto& [name, least] : least_hints) {
    SCOPED_TRACE("glyph " + name);
    ASSERT_TRUE(glyphs_.count(name));
    const Glyph& g = glyphs_[name];
    JobCharacter ch(g);
    StemOutline o;
    ASSERT_EQ(stem_load_outline(o, ch.job), 0);
    StemParams params;
    params.straight_tolerance = 1.0;
    params.cos1 = std::cos(0.01745329252);
    params.cos89 = std::cos(1.55334303428);
    StemLineCounts counts;
    stem_classify_curves(o, params, counts);
    stem_classify_lines(o, counts, params);
    stem_set_contour_starts(o.points, o.contours);
    keep_extrema_off_the_seam(o);
    PointWork pw;
    ASSERT_EQ(alloc_point_work(pw, o.points.count), 0);
    test::fill_chords(o, pw);
    run_tangents(o, pw);

    int matched = 0;
    for (const Hint& h : g.hints) {
      const bool vertical = h.dir == 'v';
      const auto low = edges_at(o, vertical, h.a * kScale), high = edges_at(o, vertical, h.b * kScale);
      bool measured = false;
      for (const Edge& e1 : low) {
        for (const Edge& e2 : high) {
          double lo = std::fmax(e1.lo, e2.lo), hi = std::fmin(e1.hi, e2.hi);
          if (hi < lo) continue;  // edges that do not face each other
          Edge a = trimmed(o, vertical, e1, lo, hi), b = trimmed(o, vertical, e2, lo, hi);
          if (a.a == a.b || b.a == b.b) continue;
          int32_t crossings, width;
          ASSERT_EQ(stem_edge_pair_width(o, pw, a.a, a.b, b.a, b.b, crossings, width), 0);
          EXPECT_EQ(crossings, 0) << h.dir << " " << h.a << " " << h.b;
          EXPECT_NEAR(width / kScale, h.b - h.a, 1.0) << h.dir << " stem " << h.a << " " << h.b;
          measured = true;
        }
      }
      matched += measured;
    }
    EXPECT_GE(matched, least);
    if (name == "o") {
      // The two outer sides of the o have the counter between them: the pair
      // is dropped.
      auto left = edges_at(o, true, 28 * kScale), right = edges_at(o, true, 471 * kScale);
      ASSERT_FALSE(left.empty());
      ASSERT_FALSE(right.empty());
      int32_t crossings, width;
      stem_edge_pair_width(o, pw, left[0].a, left[0].b, right[0].a, right[0].b, crossings, width);
      EXPECT_GE(crossings, 2);
    }
    free_point_work(pw);
    stem_free_outline(o);
  }
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

TEST_F(RealGlyphs, BracketedSerifsOfTheIAreTiedToBaselineAndCapHeight) {
  if (glyphs_.empty()) GTEST_SKIP() << "lmodern or fontTools not available";
  JobCharacter ch(glyphs_["I"]);
  StemOutline o;
  ASSERT_EQ(stem_load_outline(o, ch.job), 0);
  StemZone zones[2] = {{0, 0}, {683 * kScale, 683 * kScale}};
  int16_t zone_flags[2] = {zf::kBottom, zf::kTop};
  StemParams params;
  params.straight_tolerance = 1.0;
  params.value_b = 1700.0;
  params.value_c = 340.0;
  params.serif = {1050.0, 1000.0};  // serif lengths 50 to 2050 units
  params.flags = sp::kRecordWidths;
  params.y_zones = {2, 2, zones, zone_flags};
  StemLineCounts counts;
  stem_classify_curves(o, params, counts);
  stem_classify_lines(o, counts, params);
  StemValueList lengths{};
  ASSERT_EQ(stem_match_zones(o, params, lengths, counts), 0);
  const StemPointSet& p = o.points;
  int tied_bottom = 0, tied_top = 0;
  for (int32_t k = 0; k < p.count; ++k) {
    if (!(p.flags[k] & pf::kSerifStart)) continue;
    int32_t end = p.linked[k];
    ASSERT_TRUE(p.flags[end] & pf::kSerifEnd);
    ASSERT_TRUE(p.flags[end] & pf::kZoneTied);
    (p.linked[end] == zone_reference(0) ? tied_bottom : tied_top) += 1;
    // The serif starts at a foot of the stem (x 136 or 225), away from the zone.
    EXPECT_TRUE(p.x[k] == 136 * kScale || p.x[k] == 225 * kScale);
    EXPECT_NE(p.y[k], p.y[end]);
  }
  EXPECT_EQ(counts.serifs, 4);
  EXPECT_EQ(counts.serifs_second, 4);
  EXPECT_EQ(tied_bottom, 2);
  EXPECT_EQ(tied_top, 2);
  ASSERT_EQ(lengths.count, 4);  // one length a serif, by the character number
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(lengths.values[k], 108 * kScale, 1e-3);
    EXPECT_EQ(lengths.indexes[k], 1);
  }

  // The contour starts at a serif end; moved to a corner outside the serifs,
  // starts and ends alternate along it. Fitted to a grid of 10 font units
  // without a matching reference width, every serif becomes 110 units long.
  stem_set_contour_starts(o.points, o.contours);
  EXPECT_FALSE(p.flags[p.count - 1] & pf::kExcluded);
  StemLineList range;
  ASSERT_EQ(line_list_make_range(range, 100, 2000), 0);
  params.x_grid_step = 10 * kScale;
  stem_option_word = 0;
  stem_x_width_setting = 0;
  ASSERT_EQ(stem_collect_serifs(o, params, lengths, range), 0);
  for (int32_t k = 0; k < p.count; ++k) {
    if (!(p.flags[k] & pf::kSerifStart) || k == p.count - 1) continue;
    int32_t end = p.linked[k];
    int32_t d = end < k ? -1 : 1;
    double lo = p.x[k], hi = p.x[k];
    for (int32_t q = k; q != end + d; q += d) {
      lo = std::fmin(lo, p.x[q]);
      hi = std::fmax(hi, p.x[q]);
    }
    EXPECT_NEAR(hi - lo, 110 * kScale, 1e-3) << k;
  }
  line_list_free(range);
  release_array(lengths.values);
  release_array(lengths.indexes);
  stem_free_outline(o);
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

class DiagonalGlyphs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access(kFont, R_OK) != 0 || access(kPython, X_OK) != 0) return;
    std::string out;
    std::string script = std::string(ORL_TEST_DIR) + "/glyph_dump.py";
    if (program_output({kPython, script, "--whole-lines", kFont, "N", "V", "v", "x", "A"}, out)) glyphs_ = parse(out);
  }
  static std::map<std::string, Glyph> glyphs_;
};
std::map<std::string, Glyph> DiagonalGlyphs::glyphs_;

// The distance of the second edge's ends from the line of the first edge.
double diagonal_width(const DiagonalStemSet& ds, int k) {
  double d3, d4, ux, uy;
  stem_point_line_distance(ds.x3[k], ds.y3[k], ds.x1[k], ds.y1[k], ds.x2[k], ds.y2[k], d3, ux, uy);
  stem_point_line_distance(ds.x4[k], ds.y4[k], ds.x1[k], ds.y1[k], ds.x2[k], ds.y2[k], d4, ux, uy);
  return (std::fabs(d3) + std::fabs(d4)) / 2 / kScale;
}

TEST_F(DiagonalGlyphs, DiagonalStemsMatchTheStrokeWidths) {
  if (glyphs_.empty()) GTEST_SKIP() << "lmodern or fontTools not available";
  // Stroke widths measured by hand on the outlines (font units): the
  // perpendicular distance between the two straight sides of each stroke.
  const std::map<std::string, std::vector<double>> strokes = {
      {"N", {80.0}}, {"V", {86.7, 30.8}}, {"v", {66.7, 25.6}}, {"x", {58.0, 57.2}}, {"A", {86.2, 31.2}}};
  for (const auto& [name, widths] : strokes) {
    SCOPED_TRACE("glyph " + name);
    ASSERT_TRUE(glyphs_.count(name));
    JobCharacter ch(glyphs_[name]);
    StemOutline o;
    ASSERT_EQ(stem_load_outline(o, ch.job), 0);
    StemParams params;
    params.straight_tolerance = 1.0;
    params.cos1 = std::cos(0.01745329252);
    params.cos89 = std::cos(1.55334303428);
    // The analysis turns filled contours clockwise and holes the other way,
    // opposite to Type 1 outlines: every contour is reversed.
    for (int32_t c = 0; c < o.contours.contour_count; ++c) {
      int32_t first, last;
      contour_point_range(o.contours.contour_last, c, first, last);
      reverse_inner_points(first, last, o.points.flags, o.points.x, o.points.y);
      o.contours.contour_flags[c] ^= cf::kPositive | cf::kNegative;
    }
    StemLineCounts counts;
    stem_classify_curves(o, params, counts);
    stem_classify_lines(o, counts, params);
    PointWork pw;
    ASSERT_EQ(alloc_point_work(pw, o.points.count), 0);
    test::fill_chords(o, pw);
    run_tangents(o, pw);
    DiagonalStemSet ds;
    ASSERT_EQ(alloc_diagonal_stem_set(ds, o.points.count), 0);
    ds.min_segment_length = 250.0;
    ds.max_angle = 0.6;
    ASSERT_EQ(stem_find_diagonals(o, pw, ds), 0);
    std::vector<bool> found(widths.size(), false);
    for (int k = 0; k < ds.count; ++k) {
      double w = diagonal_width(ds, k);
      bool known = false;
      for (size_t i = 0; i < widths.size(); ++i)
        if (std::fabs(w - widths[i]) <= 2.0) known = found[i] = true;
      EXPECT_TRUE(known) << "a diagonal stem of width " << w;
    }
    for (size_t i = 0; i < widths.size(); ++i) EXPECT_TRUE(found[i]) << "stroke of width " << widths[i];
    free_diagonal_stem_set(ds);
    free_point_work(pw);
    stem_free_outline(o);
  }
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

TEST_F(RealGlyphs, TheOHasFourCurvedStems) {
  if (glyphs_.empty()) GTEST_SKIP() << "lmodern or fontTools not available";
  JobCharacter ch(glyphs_["o"]);
  StemOutline o;
  ASSERT_EQ(stem_load_outline(o, ch.job), 0);
  StemZone zones[2] = {{0, 0}, {431 * kScale, 431 * kScale}};
  int16_t zone_flags[2] = {zf::kBottom, zf::kTop};
  StemParams params;
  params.cos1 = std::cos(0.01745329252);
  params.cos89 = std::cos(1.55334303428);
  params.curved_x = {83 * kScale, 20 * kScale};
  params.curved_y = {24 * kScale, 10 * kScale};
  params.y_zones = {2, 2, zones, zone_flags};
  StemLineCounts counts;
  stem_classify_curves(o, params, counts);
  StemList xl, yl;
  ASSERT_EQ(stem_list_alloc(xl, counts.x_extrema), 0);
  ASSERT_EQ(stem_list_alloc(yl, counts.y_extrema), 0);
  stem_option_word = 0;
  ASSERT_EQ(stem_pair_curve_edges(o, xl, yl, params, 0, 1, 0, o.points.count - 1), 0);
  ASSERT_EQ(xl.count, 4);
  ASSERT_EQ(yl.count, 4);
  for (StemList* l : {&xl, &yl}) {
    int stems = 0;
    for (int k = 0; k < l->count; ++k) {
      const StemEntry& e = l->entries[k];
      if (!(e.flags & ef::kHasPartners)) continue;
      ++stems;
      // The master is the convex outer extremum, its partner the counter's.
      EXPECT_TRUE(o.points.flags[e.first_point] & pf::kConvex);
      const StemEntry& q = l->entries[e.partners[0]];
      EXPECT_TRUE(o.points.flags[q.first_point] & pf::kConcave);
      EXPECT_EQ(o.points.linked[q.first_point], e.first_point);
    }
    EXPECT_EQ(stems, 2);
  }
  // The outer top (448) and bottom (-11) are tied to the zones near them.
  for (int k = 0; k < yl.count; ++k) {
    const int32_t pt = yl.entries[k].first_point;
    if (!(o.points.flags[pt] & pf::kConvex)) continue;
    EXPECT_TRUE(o.points.flags[pt] & pf::kZoneTied);
  }
  stem_list_free(xl);
  stem_list_free(yl);
  stem_free_outline(o);
}

}  // namespace
}  // namespace orl::stems
