#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/edge_pairs.h"
#include "stems/grid_steps.h"
#include "stems/list_ops.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Work;
using test::Zones;

struct Settings {
  Settings(int16_t option, float x, float y) {
    stem_option_word = option;
    stem_x_width_setting = x;
    stem_y_width_setting = y;
  }
  ~Settings() {
    stem_option_word = 0;
    stem_x_width_setting = stem_y_width_setting = 0;
  }
};

TEST(WidthInGridSteps, TableLookupLimitModeAndWidthSettings) {
  StemLineList table;
  ASSERT_EQ(line_list_alloc(table), 0);
  table.count = 2;
  table.first[0] = 250, table.second[0] = 20, table.third[0] = 5;  // 5 steps for 230..270
  table.first[1] = 260, table.second[1] = 50, table.third[1] = 2;
  struct Case {
    const char* rule;
    int16_t option;
    float setting;
    double w;
    int16_t flags, dir;
    int32_t steps;
    int16_t status;
  } cases[] = {
      {"first matching entry", 0, 0, 255, 0, 1, 5, 0},
      {"limit mode (x: 0x2): an entry of more steps than w/step is passed over", 0x2, 0, 255, 0, 1, 2, 0},
      {"limit mode is for the direction: 0x2 does not limit y", 0x2, 0, 255, 0, 0, 5, 0},
      {"y limit mode 0x10", 0x10, 0, 255, 0, 0, 2, 0},
      {"option 0x1: no table, w/step rounded (2.55)", 0x1, 0, 255, 0, 1, 3, kStemNoResult},
      {"flags 0x4000 with 0x40: no table", 0, 0, 255, 0x4040, 1, 3, kStemNoResult},
      {"no match: computed, 2.5 rounds away from zero", 0, 1.0f, 350, 0, 1, 4, kStemNoResult},
      {"a factor", 0x1, 2.0f, 125, 0, 1, 3, kStemNoResult},
      {"a fixed width", 0x1, -120.0f, 250, 0, 1, 1, kStemNoResult},
      {"a fixed width keeps the sign", 0x1, -120.0f, -250, 0, 1, -1, kStemNoResult},
      {"an offset of 100", 0x1, -29900.0f, 250, 0, 1, 4, kStemNoResult},
      {"a negative width with an offset", 0x1, -29900.0f, -250, 0, 1, -4, kStemNoResult},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    Settings s(c.option, c.setting, c.setting);
    int32_t n = 99;
    EXPECT_EQ(width_in_grid_steps(&table, c.w, 100, n, c.flags, c.dir), c.status);
    EXPECT_EQ(n, c.steps);
  }
  int32_t n;
  Settings s(0, 1.0f, 1.0f);
  EXPECT_EQ(width_in_grid_steps(nullptr, 250, 100, n, 0, 1), kStemNoResult);  // an empty table
  EXPECT_EQ(n, 3);
  line_list_free(table);
}

struct Pair {
  Pair(double p0, double p1) {
    EXPECT_EQ(stem_list_alloc(l, 2), 0);
    l.count = 2;
    l.entries[0].position = p0;
    l.entries[1].position = p1;
  }
  ~Pair() { stem_list_free(l); }
  StemList l;
};

TEST(SnapStemPair, AnchorByReferencePositionOrByExtent) {
  Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  {
    Pair p(520, 610);  // the lower edge at or above the reference: the upper edge anchors
    ASSERT_EQ(snap_stem_pair(p.l, o.o.points, 0, 1, 500, 100, 1), 0);
    EXPECT_EQ(p.l.entries[1].fitted, 600);
    EXPECT_EQ(p.l.entries[0].fitted, 500);
    EXPECT_EQ(p.l.entries[0].master, 1);
  }
  {
    Pair p(120, 260);
    ASSERT_EQ(snap_stem_pair(p.l, o.o.points, 0, 1, 500, 100, 1), 0);
    EXPECT_EQ(p.l.entries[0].fitted, 100);
    EXPECT_EQ(p.l.entries[1].fitted, 200);
  }
  {
    Settings s(0x1, 0, 0);  // inside the core: the longer edge anchors
    Pair p(120, 260);
    p.l.entries[0].extent = {0, 50};
    p.l.entries[1].extent = {0, 300};
    ASSERT_EQ(snap_stem_pair(p.l, o.o.points, 0, 1, 0, 100, 2), 0);
    EXPECT_EQ(p.l.entries[1].fitted, 300);
    EXPECT_EQ(p.l.entries[0].fitted, 100);
  }
}

TEST(GridPosition, ZoneGridValueOrRoundedPosition) {
  Zones z({{0, zf::kBottom}, {700, 0}, {1000, zf::kTop}});
  z.zones[2].grid = 1010;
  StemParams p;
  p.y_zones = z.t;
  p.y_grid_step = 20;
  StemEntry e;
  e.position = 990;  // within one y step of the top zone
  stem_grid_position(e, 20, 0, p);
  EXPECT_EQ(e.fitted, 1010);
  e.position = 705;  // a zone without top or bottom flag does not count
  stem_grid_position(e, 20, 0, p);
  EXPECT_EQ(e.fitted, 700);
  e.position = 990;
  stem_grid_position(e, 20, 1, p);  // x: never a zone
  EXPECT_EQ(e.fitted, 1000);
}

// A round dot of eight curve points; extremum flags as the classification
// gives them.
Outline dot(double w, double h) {
  std::vector<test::Pt> pts;
  for (int k = 0; k < 8; ++k) {
    double a = M_PI / 2 + M_PI / 4 * k;
    pts.push_back({14, 5000 + w / 2 * std::cos(a), 3000 + h / 2 * std::sin(a)});
  }
  return Outline({{pts}});
}

void mark_extrema(Outline& o) {
  const uint32_t marks[] = {pf::kYMax, 0, pf::kXMin, 0, pf::kYMin, 0, pf::kXMax, 0};
  for (int k = 0; k < 8; ++k) o.o.points.flags[k] |= marks[k] | (marks[k] ? pf::kConvex : 0);
  o.o.points.flags[8] |= pf::kYMax | pf::kConvex;
}

TEST(RoundDot, TestAndFitEqualSizesWhenNearlyRound) {
  Outline o = dot(1000, 1040);
  mark_extrema(o);
  int32_t p40, p20, p8, p10;
  ASSERT_EQ(round_dot_test(o.o.points, 0, 8, p40, p20, p8, p10), 0);
  EXPECT_EQ(p40, 0);  // the closing point stands for the first
  EXPECT_EQ(p20, 4);
  EXPECT_EQ(p8, 2);
  EXPECT_EQ(p10, 6);
  for (double T : {100.0, 0.0}) {
    SCOPED_TRACE(T);
    Pair xl(0, 0), yl(0, 0);
    Zones z({{0, zf::kBottom}, {3000 - 520 + 300, zf::kBottom}});
    StemParams p;
    p.x_grid_step = p.y_grid_step = 40;
    p.value_d = T;
    p.y_zones = z.t;
    xl.l.entries[1].first_point = p10;
    yl.l.entries[1].first_point = p40;
    ASSERT_EQ(fit_round_dot(xl.l, yl.l, o.o.points, p, p40, p20, p8, p10), 0);
    double nx = (xl.l.entries[1].fitted - xl.l.entries[0].fitted) / 40;
    double ny = (yl.l.entries[1].fitted - yl.l.entries[0].fitted) / 40;
    if (T > 0) {
      EXPECT_EQ(nx, 26);  // 1020 / 40 = 25.5 both ways
      EXPECT_EQ(ny, 26);
    } else {
      EXPECT_EQ(nx, 25);
      EXPECT_EQ(ny, 26);
    }
    EXPECT_TRUE(o.flags(p20) & pf::kZoneTied);  // the y minimum lies 300 from a bottom zone
    EXPECT_EQ(o.o.points.linked[p20], 0xFFFF - 1);
    EXPECT_EQ(zone_of_point(o.o.points, p20, z.t), 1);
    EXPECT_TRUE(o.flags(p10) & pf::kLinked);
  }
  // A corner in the run, or an extremum without the convex mark, is no dot.
  o.o.points.flags[3] = pf::kCorner;
  EXPECT_EQ(round_dot_test(o.o.points, 0, 8, p40, p20, p8, p10), kStemNoResult);
  o.o.points.flags[3] = pf::kCurve;
  o.o.points.flags[6] &= ~pf::kConvex;
  EXPECT_EQ(round_dot_test(o.o.points, 0, 8, p40, p20, p8, p10), kStemNoResult);
}

TEST(ZoneOfPoint, ALinkToAPointIsNeverAZone) {
  Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}});
  Zones z({{0, zf::kBottom}, {700, zf::kTop}});
  o.o.points.linked[1] = 2;  // a point link, even with the zone flag set
  o.o.points.flags[1] |= pf::kZoneTied;
  EXPECT_EQ(zone_of_point(o.o.points, 1, z.t), -1);
  o.o.points.linked[1] = 0xFFFF - 1;
  EXPECT_EQ(zone_of_point(o.o.points, 1, z.t), 1);
  o.o.points.flags[1] &= ~pf::kZoneTied;
  EXPECT_EQ(zone_of_point(o.o.points, 1, z.t), -1);
}

// Two straight parallel edges facing each other, as the stem passes see them:
// left edge down at x = 0, right edge up at x = 100, joined by two lines.
Outline bar(double width, double height) {
  return Outline({{{{13, 0, height}, {13, 0, 0}, {13, width, 0}, {13, width, height}}}});
}

TEST(EdgePairWidth, ParallelEdgesAndEitherDirection) {
  Outline o = bar(100, 500);
  Work w(5);
  test::fill_chords(o.o, w.pw);
  int32_t crossings, width;
  ASSERT_EQ(stem_edge_pair_width(o.o, w.pw, 0, 1, 2, 3, crossings, width), 0);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(crossings, 0);  // the measuring lines touch the outline only at their ends
  ASSERT_EQ(stem_edge_pair_width(o.o, w.pw, 0, 1, 3, 2, crossings, width), 0);
  EXPECT_EQ(width, 100);
  EXPECT_EQ(crossings, 0);
  ASSERT_EQ(stem_edge_pair_crossings(o.o, w.pw, 0, 1, 2, 3, crossings), 0);
  EXPECT_EQ(crossings, 0);
  // Rounding of the mean distance, halves away from zero.
  Outline half = bar(100.5, 500), below = bar(100.49, 500);
  test::fill_chords(half.o, w.pw);
  stem_edge_pair_width(half.o, w.pw, 0, 1, 2, 3, crossings, width);
  EXPECT_EQ(width, 101);
  test::fill_chords(below.o, w.pw);
  stem_edge_pair_width(below.o, w.pw, 0, 1, 2, 3, crossings, width);
  EXPECT_EQ(width, 100);
}

TEST(EdgePairWidth, AContourBetweenTheEdgesIsCrossed) {
  Outline o({{{{13, 0, 500}, {13, 0, 0}, {13, 1000, 0}, {13, 1000, 500}}},
             {{{13, 400, 120}, {13, 600, 120}, {13, 600, 380}, {13, 400, 380}}, -1, true}});
  Work w(10);
  test::fill_chords(o.o, w.pw);
  int32_t crossings, width;
  stem_edge_pair_width(o.o, w.pw, 0, 1, 2, 3, crossings, width);
  EXPECT_GE(crossings, 2);
  stem_edge_pair_crossings(o.o, w.pw, 0, 1, 2, 3, crossings);
  EXPECT_EQ(crossings, 2 * 5);  // the stations at 0.3 .. 0.7 of the height cross it twice
}

TEST(EdgePairWidth, RunsOfMoreThanOneHundredSegmentsDropThePair) {
  std::vector<test::Pt> pts;
  for (int k = 0; k <= 101; ++k) pts.push_back({13, 0, 5.0 * (101 - k)});
  pts.push_back({13, 100, 0});
  pts.push_back({13, 100, 505});
  Outline o({{pts}});
  Work w(110);
  test::fill_chords(o.o, w.pw);
  int32_t crossings, width;
  stem_edge_pair_width(o.o, w.pw, 0, 101, 102, 103, crossings, width);
  EXPECT_GT(crossings, 0);
  EXPECT_EQ(stem_edge_pair_width(o.o, w.pw, 0, 500, 1, 2, crossings, width), kStemNoResult);
  EXPECT_GT(crossings, 0);
}

TEST(ContourOfPoint, CodesModuloHundred) {
  int16_t codes[] = {12, 13, 113, 12, 214, 13};
  int first, last, err;
  contour_of_point(codes, 6, 3, first, last, err);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
  contour_of_point(codes, 6, 5, first, last, err);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 6);
  contour_of_point(codes, 6, 7, first, last, err);
  EXPECT_EQ(err, 1);
  float xs[] = {1, 5, 9}, ys[] = {1, 1, 1};
  int seg[] = {1, 2, 3}, n = 3;
  crossings_in_box(6, 0, 0, 2, seg, xs, ys, n);  // limits in either order
  EXPECT_EQ(n, 2);
  EXPECT_EQ(seg[1], 2);
}

}  // namespace
}  // namespace orl::stems

namespace orl::stems {
namespace {

// The copies handed to the width and crossing routines are sized to the
// outline: a character of 40000 points in 4000 contours is measured without
// running past any array.
TEST(EdgePairWidth, LargeCharactersAreCopiedWhole) {
  std::vector<Outline::Contour> contours;
  for (int c = 0; c < 4000; ++c) {
    const double x = 1000.0 * (c % 100), y = 1000.0 * (c / 100);
    Outline::Contour k;
    for (int i = 0; i < 9; ++i) k.pts.push_back({13, x + (i < 5 ? 0 : 500), y + 100.0 * (i < 5 ? i : 9 - i)});
    contours.push_back(k);
  }
  Outline o(contours);
  ASSERT_EQ(o.o.points.count, 40000);
  test::Work w(40000);
  test::fill_chords(o.o, w.pw);
  int32_t crossings, width;
  // The last contour's left side against its right side.
  const int32_t base = 39990;
  ASSERT_EQ(stem_edge_pair_width(o.o, w.pw, base + 0, base + 4, base + 5, base + 8, crossings, width), 0);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(crossings, 0);
  ASSERT_EQ(stem_edge_pair_crossings(o.o, w.pw, base + 0, base + 4, base + 5, base + 8, crossings), 0);
  EXPECT_EQ(crossings, 0);
}

}  // namespace
}  // namespace orl::stems
