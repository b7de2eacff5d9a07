// Character preparation and charstrings of single glyphs: scaling, part
// matching, counter values, contour preparation, stem resolution, hint
// sets, the charstring body and the part Subrs; and the dumps.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "type1/gen/charstrings.h"
#include "type1/gen/dumps.h"
#include "type1/gen/prepare.h"
#include "type1/gen/tests/t1gen_decode.h"
#include "cmdsys/type1_hints/tests/hint_support.h"

namespace {

using namespace orl::type1;
using orl::type1::test::add_hint;
using orl::type1::test::make_char;
using t1gentest::decode_charstring;
using t1gentest::decode_entries;

// A closed contour of line points (the start repeated at the end).
std::unique_ptr<ZiChar> polygon(std::vector<std::pair<float, float>> pts) {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  pts.push_back(pts.front());
  for (std::size_t k = 0; k < pts.size(); ++k) {
    codes.push_back(k == 0 ? 12 : 13);
    x.push_back(pts[k].first);
    y.push_back(pts[k].second);
  }
  return make_char(codes, x, y);
}

TEST(T1ScaleChar, PlainScaling) {
  // No points: no contours and a zero box.
  auto empty = make_char({}, {}, {});
  empty->advance = 300;
  auto t = zi_char_new(4, 4);
  std::vector<std::uint32_t> map;
  ASSERT_EQ(t1_scale_char(*empty, 0.5f, *t, map), 0);
  EXPECT_EQ(t->points.count, 0);
  EXPECT_EQ(t->contours.count, 0);
  EXPECT_EQ(t->xmax - t->xmin + t->ymax - t->ymin, 0.0f);
  EXPECT_EQ(t->advance, 150.0f);

  // Halves round away from zero; the header follows the points; hint lists
  // keep their point numbers (the map is the identity).
  auto c = polygon({{0, -15}, {15, -15}, {15, 25}, {0, 25}});
  c->advance = 41;
  c->lsb = 5;
  add_hint(*c, RELHORIZLINE, {2, 1, 0});
  ASSERT_EQ(t1_scale_char(*c, 0.5f, *t, map), 0);
  EXPECT_EQ(t->points.count, 5);
  EXPECT_EQ(t->points.y[0], -8.0f);  // -7.5
  EXPECT_EQ(t->points.x[1], 8.0f);   // 7.5
  EXPECT_EQ(t->points.y[2], 13.0f);  // 12.5
  EXPECT_EQ(t->advance, 21.0f);
  EXPECT_EQ(t->lsb, 3.0f);
  EXPECT_EQ(t->extent, 8.0f);
  EXPECT_EQ(t->rsb, 21.0f - 3.0f - 8.0f);
  EXPECT_EQ(t->ymin, -8.0f);
  EXPECT_EQ(t->ymax, 13.0f);
  EXPECT_EQ(t->contours.count, 1);
  EXPECT_EQ(t->contours.last[0], 4);
  ASSERT_TRUE(t->hints);
  EXPECT_EQ((*t->hints)[RELHORIZLINE - 1].count, 1);
  EXPECT_EQ((*t->hints)[RELHORIZLINE - 1].entries[0], 2);
  zi_char_free(*t);
  zi_char_free(*c);
  zi_char_free(*empty);
}

// Contours that draw nothing leave the character with the hints on their
// points, in both scalings; the outline kept stays where it was.
TEST(T1ScaleChar, ContoursThatDrawNothingAreLeftOut) {
  // A one-point contour left of everything, a square, a contour that
  // rounding makes a dot, a one-point contour at the x-height.
  const std::vector<std::int16_t> codes = {12, 13, 12, 13, 13, 13, 13, 12, 13, 13, 13, 12, 13};
  const std::vector<float> x = {0, 0, 40, 80, 80, 40, 40, 60, 60.4f, 60.2f, 60, 50, 50};
  const std::vector<float> y = {560, 560, 0, 0, 40, 40, 0, 100, 100.2f, 100.4f, 100, 560, 560};
  for (bool curves : {false, true}) {
    auto c = make_char(codes, x, y);
    c->advance = 120;
    c->lsb = 10;
    add_hint(*c, RELHORIZLINE, {4, 3, 0});   // the square's bottom and top
    add_hint(*c, RELHORIZLINE, {11, 0, 0});  // the two one-point contours: a ghost
    add_hint(*c, RELVERTLINE, {8, 7, 0});    // the dot
    auto t = zi_char_new(4, 4);
    std::vector<std::uint32_t> map;
    ASSERT_EQ(curves ? t1_scale_char_curves(*c, 1.0f, 70.0f, *t, map) : t1_scale_char(*c, 1.0f, *t, map), 0);
    const char* what = curves ? "curve scaling" : "plain scaling";
    ASSERT_EQ(t->points.count, 5) << what << ": only the square is left";
    EXPECT_EQ(t->contours.count, 1) << what;
    EXPECT_EQ(t->points.code[0], 12) << what;
    EXPECT_EQ(t->points.x[0], 0.0f) << what << ": the square's left edge is the points' left edge";
    EXPECT_EQ(t->lsb, 50.0f) << what << ": and it stays 40 units right of the bearing point";
    EXPECT_EQ(t->extent, 40.0f) << what;
    EXPECT_EQ(t->ymin, 0.0f) << what;
    EXPECT_EQ(t->ymax, 40.0f) << what;
    EXPECT_EQ(static_cast<int>(map.size()), 5) << what;
    ASSERT_TRUE(t->hints) << what;
    const ZiHintList& h = (*t->hints)[RELHORIZLINE - 1];
    ASSERT_EQ(h.count, 1) << what << ": the ghost on the one-point contours is gone";
    EXPECT_EQ(t->points.y[h.entries[0]], 40.0f) << what;
    EXPECT_EQ(t->points.y[h.entries[1]], 0.0f) << what;
    EXPECT_EQ((*t->hints)[RELVERTLINE - 1].count, 0) << what;
    zi_char_free(*t);
    zi_char_free(*c);
  }
  // A character of nothing but a one-point contour keeps no point.
  auto dot = make_char({12, 13}, {5, 5}, {5, 5});
  dot->advance = 200;
  auto t = zi_char_new(4, 4);
  std::vector<std::uint32_t> map;
  ASSERT_EQ(t1_scale_char(*dot, 1.0f, *t, map), 0);
  EXPECT_EQ(t->points.count, 0);
  EXPECT_EQ(t->contours.count, 0);
  EXPECT_EQ(t->advance, 200.0f);
  zi_char_free(*t);
  zi_char_free(*dot);
}

TEST(T1ScaleChar, CurveConversionRenumbersHints) {
  // A circle of ZK curve points (code 14) between two corners.
  std::vector<std::int16_t> codes = {12};
  std::vector<float> x = {1000}, y = {0};
  for (int k = 1; k < 24; ++k) {
    const double a = k * 3.14159265358979 / 12;
    codes.push_back(k == 12 ? 13 : 14);
    x.push_back(static_cast<float>(1000 * std::cos(a)));
    y.push_back(static_cast<float>(1000 * std::sin(a)));
  }
  codes.push_back(13);
  x.push_back(1000);
  y.push_back(0);
  auto c = make_char(codes, x, y);
  add_hint(*c, RELVERTLINE, {0, 12, 0});  // the two corners
  auto t = zi_char_new(4, 4);
  std::vector<std::uint32_t> map;
  ASSERT_EQ(t1_scale_char_curves(*c, 0.1f, 70.0f, *t, map), 0);
  int controls = 0;
  for (int i = 0; i < t->points.count; ++i) controls += t->points.code[i] == 14;
  EXPECT_GT(controls, 0);
  EXPECT_LT(t->points.count, 25);  // the runs became a few cubics
  ASSERT_EQ(static_cast<int>(map.size()), t->points.count);
  const ZiHintList& v = (*t->hints)[RELVERTLINE - 1];
  ASSERT_EQ(v.count, 1);
  EXPECT_EQ(t->points.x[v.entries[0]], 100.0f);
  EXPECT_EQ(t->points.x[v.entries[1]], -100.0f);
  zi_char_free(*t);
  zi_char_free(*c);
}

TEST(T1MinMax, Values) {
  float lo = 1, hi = 1;
  t1_min_max({}, lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
  const std::vector<float> v = {3, -2, 7, 0};
  t1_min_max(v, lo, hi);
  EXPECT_EQ(lo, -2.0f);
  EXPECT_EQ(hi, 7.0f);
}

// Outline arrays of contours of line points.
struct Arrays {
  std::vector<float> x, y;
  std::vector<std::int16_t> codes;
  void square(float x0, float y0, float w, float h) {
    const float px[5] = {x0, x0 + w, x0 + w, x0, x0}, py[5] = {y0, y0, y0 + h, y0 + h, y0};
    for (int k = 0; k < 5; ++k) {
      x.push_back(px[k]);
      y.push_back(py[k]);
      codes.push_back(k == 0 ? 12 : 13);
    }
  }
};

TEST(T1MatchPart, ContoursOfThePartInTheComposite) {
  struct Case {
    const char* rule;
    Arrays part, comp;
    int result, dx, dy;
  };
  std::vector<Case> cases(5);
  cases[0] = {"the part's two contours at an offset", {}, {}, 0, -50, -300};
  cases[0].part.square(0, 0, 100, 100), cases[0].part.square(200, 0, 50, 100);
  cases[0].comp.square(0, -20, 30, 30), cases[0].comp.square(50, 300, 100, 100), cases[0].comp.square(250, 300, 50, 100);
  cases[1] = {"boxes 3 units apart still match", {}, {}, 0, 0, 0};
  cases[1].part.square(0, 0, 100, 100), cases[1].comp.square(0, 0, 103, 103);
  cases[2] = {"boxes 4 units apart do not", {}, {}, 1, 0, 0};
  cases[2].part.square(0, 0, 100, 100), cases[2].comp.square(0, 0, 104, 100);
  cases[3] = {"the contours in another order", {}, {}, 1, 0, 0};
  cases[3].part.square(0, 0, 100, 100), cases[3].part.square(200, 0, 50, 100);
  cases[3].comp.square(200, 0, 50, 100), cases[3].comp.square(0, 0, 100, 100);
  cases[4] = {"a second contour at another offset", {}, {}, 1, 0, 0};
  cases[4].part.square(0, 0, 100, 100), cases[4].part.square(200, 0, 50, 100);
  cases[4].comp.square(0, 0, 100, 100), cases[4].comp.square(210, 0, 50, 100);
  for (const Case& c : cases) {
    std::int16_t dx = 99, dy = 99;
    EXPECT_EQ(t1_match_part(c.part.x, c.part.y, c.part.codes, c.comp.x, c.comp.y, c.comp.codes, dx, dy), c.result)
        << c.rule;
    if (c.result == 0) {
      EXPECT_EQ(dx, c.dx) << c.rule;
      EXPECT_EQ(dy, c.dy) << c.rule;
    }
  }
}

TEST(T1CounterValues, GroupsOfTheCounterLists) {
  // Points: y 0, 20, 100, 130, 200, 220 and x 10, 40.
  auto c = make_char({12, 13, 13, 13, 13, 13, 13, 13},
                     {10, 40, 40, 40, 40, 40, 40, 10}, {0, 20, 100, 130, 200, 220, 0, 0});
  struct Case {
    const char* rule;
    std::vector<std::array<std::int16_t, 3>> h, v;
    std::vector<std::int16_t> want;
  };
  const std::vector<Case> cases = {
      {"one entry: its upper edge and its negated width", {{0, 1, 1}}, {}, {1, 20, -20, 0}},
      {"three stems of one group", {{0, 1, 1}, {2, 3, 1}, {4, 5, 1}},
       {}, {1, 0, 20, 80, 30, 90, -20, 0}},  // the last width negated, added to the gap
      {"group 100 and more, and -1, are left out", {{0, 1, 100}, {2, 3, -1}}, {{0, 6, 1}}, {0, 1, 40, -30}},
      {"a group number without entries writes nothing", {{0, 1, 2}}, {}, {1, 20, -20, 0}},
  };
  for (const Case& k : cases) {
    zi_hints_free(c->hints);
    c->hints = zi_hints_new();
    for (const auto& e : k.h) add_hint(*c, HORCOUNTER, {e[0], e[1], e[2]});
    for (const auto& e : k.v) add_hint(*c, VERTCOUNTER, {e[0], e[1], e[2]});
    std::vector<std::int16_t> values;
    t1_counter_values(*c, values);
    EXPECT_EQ(values, k.want) << k.rule;
  }
  zi_hints_free(c->hints);
  std::vector<std::int16_t> untouched = {5};
  t1_counter_values(*c, untouched);
  EXPECT_EQ(untouched, std::vector<std::int16_t>{5});
  zi_char_free(*c);
}

TEST(T1Stems, OverlapAndHintSets) {
  EXPECT_TRUE(t1_stems_overlap({0, 50}, {40, 30}));
  EXPECT_FALSE(t1_stems_overlap({0, 50}, {50, 30}));  // touching only
  EXPECT_TRUE(t1_stems_overlap({100, -50}, {60, 10}));  // a width below 0 lies below the edge
  EXPECT_FALSE(t1_stems_overlap({0, 20}, {100, 20}));

  // Stems 1 and 2 overlap: a point on stem 2 after stem 1 opens a new set,
  // and stem 1 after it a third; stem 3 overlaps neither and joins the
  // current set.
  StemHintList h;
  h.stems = {{0, 50}, {40, 30}, {200, 20}};
  StemHintList v;
  std::vector<HintPoint> pts(6);
  const std::int16_t stems[6] = {1, 3, 2, 0, 1, 3};
  for (int k = 0; k < 6; ++k) pts[k].hstem = stems[k];
  T1HintSets hs, vs;
  ASSERT_EQ(t1_hint_sets(pts.data(), 6, h, v, hs, vs), 0);
  EXPECT_EQ(hs, (T1HintSets{{1, 3}, {2}, {1, 3}}));
  EXPECT_TRUE(vs.empty());
  const std::int16_t want[6] = {1, 1, 2, 0, 3, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pts[k].hset, want[k]) << k;

  // More than 100 sets.
  std::vector<HintPoint> many(202);
  for (int k = 0; k < 202; ++k) many[k].hstem = static_cast<std::int16_t>(1 + k % 2);
  EXPECT_EQ(t1_hint_sets(many.data(), 202, h, v, hs, vs), 4345);
}

HintPoint rec(std::int16_t code, std::int16_t x, std::int16_t y) {
  HintPoint p{};
  p.code = code;
  p.x = x;
  p.y = y;
  return p;
}

TEST(T1PrepareContours, ReversalOffsetsAndRotation) {
  // Two contours: a triangle, then a curve contour that starts at a
  // control-closing point and gets rotated to its first line point.
  std::vector<HintPoint> p = {rec(12, 0, 0), rec(13, 100, 0), rec(13, 100, 100), rec(-1, 0, 0),
                              rec(12, 200, 0), rec(14, 220, 50), rec(14, 240, 50), rec(13, 260, 0),
                              rec(13, 300, 0), rec(13, 300, 80), rec(14, 250, 90), rec(14, 210, 40), rec(-1, 200, 0)};
  p[0].hstem = 2;
  t1_prepare_contours(p.data(), static_cast<std::int32_t>(p.size()));
  // The triangle reversed; the first offsets from the origin.
  EXPECT_EQ(p[1].x, 100);
  EXPECT_EQ(p[1].y, 100);
  EXPECT_EQ(p[0].dx, 0);
  EXPECT_EQ(p[1].dy, 100);
  EXPECT_EQ(p[3].hstem, 2);  // the end record takes the start's attributes
  // The second contour, reversed, ends with a curve (its last point is a
  // control point): it now starts at its first line point after a line or
  // the start.
  EXPECT_EQ(p[4].code, 12);
  int starts = 0;
  for (int k = 4; k < 12; ++k) starts += p[k].code == 12;
  EXPECT_EQ(starts, 1);
  // Its first offset is taken from the reversed triangle's last point
  // (100, 0).
  EXPECT_EQ(p[2].x, 100);
  EXPECT_EQ(p[2].y, 0);
  EXPECT_EQ(p[4].dx, p[4].x - 100);
  EXPECT_EQ(p[4].dy, p[4].y);
  // Offsets chain the records.
  for (int k = 5; k <= 12; ++k) {
    EXPECT_EQ(p[k].dx, p[k].x - p[k - 1].x) << k;
    EXPECT_EQ(p[k].dy, p[k].y - p[k - 1].y) << k;
  }
  EXPECT_EQ(p[12].x, p[4].x);
  EXPECT_EQ(p[12].y, p[4].y);
}

TEST(T1ResolveStems, UnusedAndOverlappingStemsDropped) {
  // A box from y 0 to 100: flat segments on y 0 (length 100) and y 100
  // (length 40); stems (0, 30) on y 0 and y 30 (no segment on 30 but one
  // on 0), (10, 20) on neither edge, (0, 100) on both.
  std::vector<HintPoint> p = {rec(12, 0, 0), rec(13, 100, 0), rec(13, 100, 100), rec(13, 60, 100), rec(-1, 0, 0)};
  for (auto& r : p) r.hstem = 0;
  p[0].hstem = 1;
  p[1].hstem = 2;
  p[2].hstem = 3;
  t1_prepare_contours(p.data(), 5);
  StemHintList h, v;
  h.stems = {{0, 30}, {10, 20}, {0, 100}};
  t1_resolve_stems(p.data(), 5, h, v);
  int left[4] = {};
  for (const auto& r : p) ++left[r.hstem];
  EXPECT_EQ(left[2], 0);  // no flat segment ends on its edges
  // Stems 1 and 3 overlap; 3 has the longer flat segments.
  EXPECT_EQ(left[1], 0);
  EXPECT_GT(left[3], 0);
}

// A glyph packed as the generator packs it.
struct Packed {
  HintArrays a;
  StemRefList h, v;
  std::vector<std::uint8_t> stream = std::vector<std::uint8_t>(100000);
  T1GlyphInput input(int number, int advance, int lsb) {
    T1GlyphInput in;
    in.stream = stream.data();
    in.stream_size = stream.size();
    in.metrics.points = static_cast<std::int32_t>(a.codes.size());
    in.metrics.advance = advance;
    in.metrics.lsb = lsb;
    in.href = &h;
    in.vref = &v;
    in.number = number;
    return in;
  }
};
Packed pack(ZiChar& c) {
  Packed p;
  get_hint_arrays(c, p.a, 1, p.h, p.v);
  const int n = static_cast<int>(p.a.codes.size());
  std::vector<std::int16_t> xo(n), yo(n);
  EXPECT_EQ(intbs2extbs(p.a.x.data(), p.a.y.data(), p.a.flags.data(), p.a.refs.data(), n, p.stream.data(),
                        p.stream.size(), -4, 0, xo.data(), yo.data()),
            0);
  return p;
}

struct Builder {
  T1CharstringState state;
  std::string subrs, chars;
  T1CharstringArgs args(std::string_view name) {
    T1CharstringArgs a;
    a.subrs = &subrs;
    a.charstrings = &chars;
    a.name = name;
    a.hint_mode = 0;
    return a;
  }
};

TEST(T1Charstrings, BodiesOfPlainGlyphs) {
  Builder b;
  // A glyph without points: hsbw and endchar; the first glyph of a job
  // writes the standard Subrs.
  T1CharstringArgs a = b.args("space");
  a.glyph.metrics.advance = 250;
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  auto chars = decode_entries(b.chars);
  EXPECT_EQ(chars["space"], "0 250 hsbw endchar");
  auto subrs = decode_entries(b.subrs);
  ASSERT_EQ(subrs.size(), 5u);
  EXPECT_EQ(subrs["0"], "3 0 callothersubr pop pop setcurrentpoint return");
  EXPECT_EQ(subrs["1"], "0 1 callothersubr return");
  EXPECT_EQ(subrs["2"], "0 2 callothersubr return");
  EXPECT_EQ(subrs["3"], "return");
  EXPECT_EQ(subrs["4"], "3 1 3 callothersubr pop callsubr return");
  EXPECT_EQ(b.state.subrs_counter, 4);

  // A square with a repeated point: the zero-length line writes nothing;
  // the contour runs the other way round; hlineto / vlineto.
  auto sq = polygon({{0, 0}, {300, 0}, {300, 0}, {300, 200}, {0, 200}});
  Packed p = pack(*sq);
  a = b.args("square");
  a.glyph = p.input(7, 400, 50);
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  chars = decode_entries(b.chars);
  EXPECT_EQ(chars["square"], "50 400 hsbw 0 0 rmoveto 200 vlineto 300 hlineto -200 vlineto closepath endchar");
  EXPECT_EQ(decode_entries(b.subrs).size(), 5u);  // Subrs written once a job
  zi_char_free(*sq);
}

TEST(T1Charstrings, HintsAndTheirReplacement) {
  Builder b;
  // An H-like outline with two horizontal stems apart and one vertical
  // stem: one hint set a direction, declared before the first move, no
  // replacement.
  auto c = polygon({{0, 0}, {100, 0}, {100, 50}, {200, 50}, {200, 0}, {300, 0}, {300, 300}, {200, 300},
                    {200, 80}, {100, 80}, {100, 300}, {0, 300}});
  add_hint(*c, RELHORIZLINE, {2, 1, 0});   // y 0..50 (points 1, 2)
  add_hint(*c, RELHORIZLINE, {8, 7, 0});   // y 80..300 (points 7, 8)
  add_hint(*c, RELVERTLINE, {1, 0, 0});    // x 0..100
  Packed p = pack(*c);
  T1CharstringArgs a = b.args("H");
  a.glyph = p.input(8, 300, 0);
  a.glyph.metrics.ymax = 300;
  a.glyph.metrics.extent = 300;
  a.hint_mode = 1;
  a.fixed_zones = 1;  // no ghost stems
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  const std::string h = decode_entries(b.chars)["H"];
  EXPECT_EQ(h.rfind("0 300 hsbw 0 50 hstem 80 220 hstem 0 100 vstem 0 0 rmoveto", 0), 0u) << h;
  EXPECT_EQ(h.find("callsubr"), std::string::npos) << h;
  zi_char_free(*c);
}

TEST(T1Charstrings, PartsBecomeSubrsFromFive) {
  Builder b;
  auto base = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto accent = polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  Packed pb = pack(*base), pa = pack(*accent);
  T1CharstringArgs a = b.args("composite");
  a.composite = true;
  a.glyph.metrics.advance = 150;
  a.glyph.metrics.lsb = 20;
  a.part1 = pb.input(1, 150, 20);
  a.part2 = pa.input(2, 60, 0);
  a.part2_dx = -30;
  a.part2_dy = -200;
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  auto subrs = decode_entries(b.subrs);
  ASSERT_EQ(subrs.size(), 7u);
  EXPECT_EQ(subrs["5"], "100 vlineto 100 hlineto -100 vlineto closepath return");
  EXPECT_EQ(subrs["6"], "40 vlineto 40 hlineto -40 vlineto closepath return");
  // Part 1 at its start, part 2 from part 1's end (100, 0: the last point
  // of the reversed square) to its own start (30, 200).
  EXPECT_EQ(decode_entries(b.chars)["composite"],
            "20 150 hsbw 0 0 rmoveto 5 callsubr -70 200 rmoveto 6 callsubr endchar");
  // A glyph that was a part calls its Subr.
  T1CharstringArgs plain = b.args("base");
  plain.glyph = pb.input(1, 150, 20);
  ASSERT_EQ(t1_charstrings(b.state, plain), 0);
  EXPECT_EQ(decode_entries(b.chars)["base"], "20 150 hsbw 0 0 rmoveto 5 callsubr endchar");
  // .notdef ends the part list; the next job starts again at 5.
  T1CharstringArgs notdef = b.args(".notdef");
  ASSERT_EQ(t1_charstrings(b.state, notdef), 0);
  EXPECT_TRUE(b.state.parts_zi.empty());
  b.state.job_done = true;
  b.subrs.clear();
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  EXPECT_EQ(decode_entries(b.subrs).count("5"), 1u);
  zi_char_free(*base);
  zi_char_free(*accent);
}

// Stems are relative to the side-bearing point of the calling charstring:
// a part drawn elsewhere than in its own character gets a Subr of its own
// with the stems moved as far as its points (the part minus composite
// offset, negated), shared by every composite that needs the same move; a
// part at no move keeps the one shared Subr, and a character whose only
// Subrs are moved ones is written as a character of its own. Without
// hints every composite shares the one Subr of a part.
TEST(T1Charstrings, PartSubrsCarryTheirStemsToTheCompositesPlace) {
  // Base: a 100 square with stems y 0..100, x 0..100; accent: a 40 square
  // with stems y 0..40, x 0..40, each in its own coordinates.
  auto base = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  auto accent = polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  for (ZiChar* c : {base.get(), accent.get()}) {
    add_hint(*c, RELHORIZLINE, {2, 1, 0});
    add_hint(*c, RELVERTLINE, {1, 0, 0});
  }
  Packed pb = pack(*base), pa = pack(*accent);
  Builder b;
  auto composite = [&](std::string_view name, int dx, int dy, std::int16_t hint_mode) {
    T1CharstringArgs a = b.args(name);
    a.composite = true;
    a.hint_mode = hint_mode;
    a.fixed_zones = 1;
    a.glyph.metrics.advance = 150;
    a.glyph.metrics.lsb = 20;
    a.part1 = pb.input(1, 150, 20);
    a.part1.metrics.extent = a.part1.metrics.ymax = 100;
    a.part2 = pa.input(2, 60, 0);
    a.part2.metrics.extent = a.part2.metrics.ymax = 40;
    a.part2_dx = static_cast<std::int16_t>(dx);
    a.part2_dy = static_cast<std::int16_t>(dy);
    EXPECT_EQ(t1_charstrings(b.state, a), 0) << name;
    return decode_entries(b.chars)[std::string(name)];
  };
  const std::string shape = "40 vlineto 40 hlineto -40 vlineto closepath return";
  // The accent's (0, 0) at (30, 200) from the composite's side bearing.
  EXPECT_EQ(composite("one", -30, -200, 1), "20 150 hsbw 0 0 rmoveto 5 callsubr -70 200 rmoveto 6 callsubr endchar");
  auto subrs = decode_entries(b.subrs);
  EXPECT_EQ(subrs["5"], "0 100 hstem 0 100 vstem 100 vlineto 100 hlineto -100 vlineto closepath return");
  EXPECT_EQ(subrs["6"], "200 40 hstem 30 40 vstem " + shape);
  // The same place: the same Subr; another place: a further Subr.
  EXPECT_EQ(composite("two", -30, -200, 1), "20 150 hsbw 0 0 rmoveto 5 callsubr -70 200 rmoveto 6 callsubr endchar");
  EXPECT_EQ(decode_entries(b.subrs).size(), 7u);
  EXPECT_EQ(composite("three", -55, 10, 1), "20 150 hsbw 0 0 rmoveto 5 callsubr -45 -10 rmoveto 7 callsubr endchar");
  subrs = decode_entries(b.subrs);
  ASSERT_EQ(subrs.size(), 8u);
  EXPECT_EQ(subrs["7"], "-10 40 hstem 55 40 vstem " + shape);
  // The base was never moved: it calls its Subr; the accent has its stems
  // at its own place only in a charstring of its own.
  T1CharstringArgs plain = b.args("base");
  plain.hint_mode = 1;
  plain.fixed_zones = 1;
  plain.glyph = pb.input(1, 150, 20);
  plain.glyph.metrics.extent = plain.glyph.metrics.ymax = 100;
  ASSERT_EQ(t1_charstrings(b.state, plain), 0);
  EXPECT_EQ(decode_entries(b.chars)["base"], "20 150 hsbw 0 0 rmoveto 5 callsubr endchar");
  plain = b.args("accent");
  plain.hint_mode = 1;
  plain.fixed_zones = 1;
  plain.glyph = pa.input(2, 60, 0);
  plain.glyph.metrics.extent = plain.glyph.metrics.ymax = 40;
  ASSERT_EQ(t1_charstrings(b.state, plain), 0);
  EXPECT_EQ(decode_entries(b.chars)["accent"], "0 60 hsbw 0 40 hstem 0 40 vstem 0 0 rmoveto 40 vlineto 40 hlineto "
                                               "-40 vlineto closepath endchar");
  EXPECT_EQ(decode_entries(b.subrs).size(), 8u);

  // Without hints the two places share the accent's Subr.
  Builder nb;
  std::swap(b, nb);
  EXPECT_EQ(composite("one", -30, -200, 0), "20 150 hsbw 0 0 rmoveto 5 callsubr -70 200 rmoveto 6 callsubr endchar");
  EXPECT_EQ(composite("three", -55, 10, 0), "20 150 hsbw 0 0 rmoveto 5 callsubr -45 -10 rmoveto 6 callsubr endchar");
  EXPECT_EQ(decode_entries(b.subrs).size(), 7u);
  zi_char_free(*base);
  zi_char_free(*accent);
}

TEST(T1Charstrings, CounterValuesForOtherSubrs12And13) {
  auto c = polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  Packed p = pack(*c);
  struct Case {
    int n;
    std::string want;
  };
  // 30 values: the last 22 to OtherSubr 12, the first 8 to 13.
  std::vector<std::int16_t> v30 = {1, 10};
  for (int k = 2; k < 30; ++k) v30.push_back(static_cast<std::int16_t>(k % 2 ? -k : k));
  v30[3] = 0;
  std::string last22, first8;
  for (int k = 8; k < 30; ++k) last22 += std::to_string(v30[k]) + " ";
  for (int k = 0; k < 8; ++k) first8 += std::to_string(v30[k]) + " ";
  Builder b;
  T1CharstringArgs a = b.args("c");
  a.glyph = p.input(3, 100, 0);
  a.hint_mode = 1;
  a.fixed_zones = 1;
  a.counter_values = v30;
  ASSERT_EQ(t1_charstrings_zb(b.state, a), 0);
  const std::string cs = decode_entries(b.chars)["c"];
  EXPECT_NE(cs.find(last22 + "22 12 callothersubr " + first8 + "8 13 callothersubr"), std::string::npos) << cs;
  // Three values: one call of OtherSubr 13; more than 44: none.
  b.chars.clear();
  a.counter_values = {1, 10, -20, 0};
  ASSERT_EQ(t1_charstrings_zb(b.state, a), 0);
  EXPECT_NE(decode_entries(b.chars)["c"].find("1 10 -20 0 4 13 callothersubr"), std::string::npos);
  b.chars.clear();
  a.counter_values.assign(46, 1);
  ASSERT_EQ(t1_charstrings_zb(b.state, a), 0);
  EXPECT_EQ(decode_entries(b.chars)["c"].find("callothersubr"), std::string::npos);
  zi_char_free(*c);
}

// The counter groups of a moved part move with its stems: the first edge
// of a group is a position, the others are distances.
TEST(T1Charstrings, CounterGroupsOfAMovedPart) {
  // An upside-down U: vertical stems x 0..50 and 150..200 round a clean
  // counter, a horizontal one y 200..300.
  auto arch = polygon({{0, 0}, {50, 0}, {50, 200}, {150, 200}, {150, 0}, {200, 0}, {200, 300}, {0, 300}});
  add_hint(*arch, RELVERTLINE, {1, 0, 0});
  add_hint(*arch, RELVERTLINE, {5, 4, 0});
  add_hint(*arch, RELHORIZLINE, {3, 6, 0});
  auto dot = polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
  Packed pa = pack(*arch), pd = pack(*dot);
  Builder b;
  auto args = [&](std::string_view name) {
    T1CharstringArgs a = b.args(name);
    a.hint_mode = 1;
    a.fixed_zones = 1;
    a.counter_mode = 1;
    return a;
  };
  T1CharstringArgs a = args("pair");
  a.composite = true;
  a.glyph.metrics.advance = 300;
  a.part1 = pd.input(1, 300, 0);
  a.part1.metrics.extent = a.part1.metrics.ymax = 40;
  a.part2 = pa.input(2, 300, 0);
  a.part2.metrics.extent = 200;
  a.part2.metrics.ymax = 300;
  a.part2_dx = -70;
  a.part2_dy = 5;
  ASSERT_EQ(t1_charstrings(b.state, a), 0);
  T1CharstringArgs plain = args("arch");
  plain.glyph = a.part2;
  ASSERT_EQ(t1_charstrings(b.state, plain), 0);
  // The counter call of the plain character and of the moved part's Subr.
  auto counters = [](const std::string& cs) {
    const std::size_t end = cs.find(" 13 callothersubr");
    if (end == std::string::npos) return std::vector<int>{};
    std::vector<int> v;
    std::istringstream in(cs.substr(0, end));
    std::string t;
    while (in >> t) {
      if (t == "hsbw") v.clear();
      else v.push_back(std::stoi(t));
    }
    return v;
  };
  const std::vector<int> own = counters(decode_entries(b.chars)["arch"]);
  const std::vector<int> moved = counters(decode_entries(b.subrs)["6"]);
  // No horizontal group; one vertical group of the two stems: e1 w1 g2+w2 -w2.
  ASSERT_EQ(own, (std::vector<int>{0, 1, 0, 50, 150, -50, 6})) << decode_entries(b.chars)["arch"];
  EXPECT_EQ(moved, (std::vector<int>{0, 1, 70, 50, 150, -50, 6})) << decode_entries(b.subrs)["6"];
  zi_char_free(*arch);
  zi_char_free(*dot);
}

TEST(T1Charstrings, StreamWithoutItsFirstWhiteVector) {
  auto c = polygon({{0, 0}, {100, 0}, {100, 100}});
  Packed p = pack(*c);
  p.stream[2] = 0;
  Builder b;
  T1CharstringArgs a = b.args("bad");
  a.glyph = p.input(9, 100, 0);
  EXPECT_EQ(t1_charstrings(b.state, a), -1);
  zi_char_free(*c);
}

TEST(T1Dumps, TextsOfTheDumps) {
  EXPECT_EQ(t1_zone_name(252), "descender");
  EXPECT_EQ(t1_zone_name(-2), "cap height");
  EXPECT_EQ(t1_zone_name(7), "");
  EXPECT_STREQ(t1_hint_kind_name(1), "ABSHORIZLINE");
  EXPECT_STREQ(t1_hint_kind_name(26), "DIAGLGENCUR");
  EXPECT_STREQ(t1_hint_kind_name(27), "UNKNOWN ");
  EXPECT_EQ(t1_flag_name(0x4C), "vertical curve extremum, relative");
  EXPECT_EQ(t1_flag_name(0x24), "serif end");
  EXPECT_EQ(t1_flag_name(0x10), "horizontal peak");
  auto c = polygon({{0, 0}, {100, 0}, {100, 100}});
  add_hint(*c, RELHORIZLINE, {2, 1, 0});
  Packed p = pack(*c);
  std::string text;
  t1_debug_dump(p.stream.data(), 4, &text);
  EXPECT_NE(text.find("number of points: 4"), std::string::npos) << text;
  EXPECT_NE(text.find("white vector"), std::string::npos) << text;
  std::string chr;
  t1_char_dump(*c, &chr);
  EXPECT_NE(chr.find("RELHORIZLINE"), std::string::npos) << chr;
  EXPECT_NE(chr.find("contours: 1"), std::string::npos) << chr;
  // Switched off: nothing without a sink.
  testing::internal::CaptureStdout();
  t1_debug_dump(p.stream.data(), 4);
  t1_char_dump(*c);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  zi_char_free(*c);
}

}  // namespace
