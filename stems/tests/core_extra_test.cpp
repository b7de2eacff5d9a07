// The extra-stem states: edge entries made from the stems found before the
// runs, the merging of the run's lists into them, and the width steps of
// single-contour runs in grid-step mode.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stems/list_ops.h"
#include "stems/stem_core.h"
#include "stems/stem_lists.h"
#include "stems/stem_utils.h"
#include "stems/tests/core_test_support.h"
#include "stems/work_records.h"

namespace orl::stems {
namespace {

// Sets the stem grid steps for a block and restores them.
struct Steps {
  Steps(float x, float y) : sx(stem_x_width_setting), sy(stem_y_width_setting) {
    stem_x_width_setting = x;
    stem_y_width_setting = y;
  }
  ~Steps() {
    stem_x_width_setting = sx;
    stem_y_width_setting = sy;
  }
  float sx, sy;
};

struct Lists {
  explicit Lists(int n = 0) {
    stem_list_alloc(v, n);
    stem_list_alloc(h, n);
  }
  ~Lists() {
    stem_list_free(v);
    stem_list_free(h);
  }
  StemList v, h;
};

StemQuad quad(std::initializer_list<double> xy, double w = 0) {
  StemQuad q;
  auto it = xy.begin();
  for (int k = 0; k < 4; ++k) q.x[k] = *it++, q.y[k] = *it++;
  q.w = w;
  return q;
}

TEST(ExtraStems, LongerEdgeEndIsPulledByTheLengthRatio) {
  struct Row {
    StemQuad q;
    double x[4], y[4];
    const char* rule;
  } rows[] = {
      {quad({0, 0, 0, 100, 10, 0, 10, 40}), {0, 0, 10, 10}, {0, 60, 0, 40}, "P2 reaches past P4: 100 - 100 / 2.5"},
      {quad({0, 0, 0, 100, 10, 0, 10, 100}), {0, 0, 10, 10}, {0, 100, 0, 100}, "equal parallel edges stay"},
      {quad({0, 60, 0, 100, 10, 0, 10, 100}), {0, 0, 10, 10}, {60, 100, 60, 100}, "P3 reaches past P1: pulled"},
      {quad({0, 0, 0, 0, 10, 0, 10, 100}), {0, 0, 10, 10}, {0, 0, 0, 100}, "a point edge pulls nothing"},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.rule);
    extra_pull_end_points(r.q);
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(r.q.x[k], r.x[k]) << k;
      EXPECT_DOUBLE_EQ(r.q.y[k], r.y[k]) << k;
    }
  }
}

TEST(ExtraStems, EndPairsGiveTwoEdgesEachSpreadByStepOrWidthSetting) {
  // A vertical stem 80 wide from x 100 to 180, 500 long.
  const StemQuad bar = quad({100, 0, 100, 500, 180, 0, 180, 500}, 80);
  const double widen = 80.0 / 15000;
  struct Row {
    float sx;
    bool set_width;
    double lo_fit, hi_fit, lo, hi;
    const char* rule;
  } rows[] = {
      {1, false, 100, 180, 100, 180, "step 1 keeps the edges"},
      {2, false, 60, 220, 100, 180, "step 2 doubles the spread about the centre"},
      {2, true, 60, 220, 100 - widen, 180 + widen, "factor 2 doubles the width"},
      {0.5f, true, 120, 160, 100 - widen, 180 + widen, "factor 0.5 halves the width"},
      {-120, true, 80, 200, 100 - widen, 180 + widen, "-120: absolute width 120"},
      {-29960, true, 80, 200, 100 - widen, 180 + widen, "below -15000: w + value + 30000 = 120"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    Steps s(r.sx, 0);
    Lists l;
    StemQuad q = bar;
    ASSERT_EQ(extra_stem_entries(q, r.set_width, l.v, l.h), 0);
    EXPECT_EQ(l.h.count, 0) << "no y step, no horizontal entries";
    ASSERT_EQ(l.v.count, 4);
    for (int pair = 0; pair < 2; ++pair) {
      const StemEntry& a = l.v.entries[2 * pair];
      const StemEntry& b = l.v.entries[2 * pair + 1];
      EXPECT_NEAR(a.position, r.lo, 1e-9);
      EXPECT_NEAR(b.position, r.hi, 1e-9);
      EXPECT_NEAR(a.fitted, r.lo_fit, 1e-9);
      EXPECT_NEAR(b.fitted, r.hi_fit, 1e-9);
      EXPECT_EQ(a.master, static_cast<int32_t>(std::trunc(r.hi)));
      EXPECT_EQ(b.master, static_cast<int32_t>(std::trunc(r.lo)));
    }
  }
}

TEST(ExtraStems, MainEntriesAreMergedOncePerPartner) {
  Lists main(4), extra;
  StemEntry* E = main.v.entries;
  main.v.count = 4;
  // 0: master at 100 with partners 1 and 2; 1, 2 linked to it; 3 alone.
  E[0].position = 100.7, E[0].flags = ef::kHasPartners, E[0].partner_count = 2;
  E[0].partners[0] = 1, E[0].partners[1] = 2;
  E[1].position = 180.2, E[1].flags = ef::kLinked, E[1].master = 0;
  E[2].position = 260.9, E[2].flags = ef::kLinked, E[2].master = 0;
  E[3].position = 400, E[3].master = 7;
  ASSERT_EQ(merge_into_extra(extra.v, main.v), 0);
  ASSERT_EQ(extra.v.count, 5);
  const int32_t masters[5] = {180, 260, 100, 100, kUnpairedMaster};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(extra.v.entries[k].master, masters[k]) << k;
    EXPECT_EQ(extra.v.entries[k].partner_count, 0) << k;
  }
  EXPECT_TRUE(extra.v.entries[4].flags & ef::kUnpaired);
  EXPECT_FALSE(extra.v.entries[2].flags & ef::kUnpaired);
}

TEST(ExtraStems, SharedEdgePartnerIsFreedAndWidthsShiftOnWholeUnits) {
  Lists l(4);
  StemEntry* E = l.v.entries;
  l.v.count = 4;
  // Master 0 with partners 1 and 2; entry 3 is unlinked at partner 2's spot.
  E[0].position = 100, E[0].fitted = 100.4, E[0].flags = ef::kHasPartners, E[0].partner_count = 2;
  E[0].partners[0] = 1, E[0].partners[1] = 2;
  E[1].position = 180, E[1].fitted = 179, E[1].flags = ef::kLinked | ef::kMaster, E[1].master = 0;
  E[1].extent = {0, 500};
  E[2].position = 300, E[2].fitted = 301, E[2].flags = ef::kLinked | ef::kMaster, E[2].master = 0;
  E[2].extent = {0, 200};
  E[3].position = 300, E[3].fitted = 305;
  release_duplicate_partners(l.v);
  ASSERT_EQ(E[0].partner_count, 1);
  EXPECT_EQ(E[0].partners[0], 1);
  EXPECT_EQ(E[2].flags & (ef::kDeleted | ef::kLinked | ef::kMaster), 0);
  EXPECT_DOUBLE_EQ(E[2].fitted, 305);

  // Entry 0 keeps partner 1 (the longest): d = (80 - 78.6) / 2 = 0.7.
  even_partner_widths(l.v, 1.0);
  EXPECT_DOUBLE_EQ(E[0].fitted, 101);  // 101.1
  EXPECT_DOUBLE_EQ(E[1].fitted, 180);  // 179.7
  EXPECT_DOUBLE_EQ(E[2].fitted, 305) << "a freed entry is no partner any more";
}

// Extra-stem runs through the whole core: a ring and a slanted bar.
struct Core {
  explicit Core(const test::FlatCharacter& c) : n(c.n()) {
    EXPECT_EQ(alloc_stem_outline_arrays(o, n), 0);
    EXPECT_EQ(alloc_stem_candidate_set(cand, n), 0);
    EXPECT_EQ(alloc_diagonal_stem_set(d, n), 0);
    EXPECT_EQ(alloc_stem_result_set(r, n), 0);
    EXPECT_EQ(alloc_stem_pair_set(pairs, n), 0);
    EXPECT_EQ(alloc_point_work(pw, n), 0);
    std::vector<int32_t> reserved(c.nesting.size(), 0);
    stem_check_fill(o, cand, d, pairs, r, p, n, c.codes.data(), c.x.data(), c.y.data(), c.nesting.data(),
                    reserved.data());
  }
  ~Core() {
    release_stem_outline(o);
    free_stem_candidate_set(cand);
    free_diagonal_stem_set(d);
    free_stem_result_set(r);
    free_stem_pair_set(pairs);
    free_point_work(pw);
  }
  int16_t run(int16_t mode) {
    const float guides[4] = {0, 10500, 6450, -3240};
    return stem_core(mode, o, d, cand, pairs, r, p, pw, guides, nullptr);
  }
  int32_t n;
  StemOutline o;
  StemCandidateSet cand;
  DiagonalStemSet d;
  StemResultSet r;
  StemPairSet pairs;
  PointWork pw;
  StemParams p;
};

test::FlatCharacter ring() {
  test::FlatCharacter c;
  c.circle(7500, 5000, 5000, 24, true, 0);
  c.circle(7500, 5000, 3600, 24, true, 1);
  return c;
}

test::FlatCharacter slanted_bar() {
  test::FlatCharacter c;
  c.contour({{13, 1000, 0}, {13, 4000, 10000}, {13, 5500, 10000}, {13, 2500, 0}}, 0);
  return c;
}

TEST(ExtraStems, CoreRunsTheExtraStatesAndMovesTheOutline) {
  const char* names[2] = {"ring", "slanted bar"};
  test::FlatCharacter chars[2] = {ring(), slanted_bar()};
  // Point 0 is the ring's rightmost point (outer edge at 12500, 1400 thick)
  // and the bar's lower left corner (1500 wide along x); point 12 the ring's
  // leftmost point. NaN: not pinned.
  const double free = std::nan("");
  struct Case {
    int16_t mode;
    int16_t clear, set;
    double x0[2], x12;
    const char* rule;
  } cases[] = {
      // The curve finishing places the ring's curve points by their own
      // extrema; the bar has no stems before the runs.
      {-43, 0, 0, {free, 1000}, free, "state 2 (factor 2)"},
      // Only diagonal stems: the ring has none and runs plainly, the bar's
      // width doubles about its centre (1750 - 1500 = 250).
      {-10, 0, sp::kExtraStems, {12500, 250}, 2500, "state -1 (step 2)"},
      // Curved stems too: the ring's 1400 become 2800 on both sides.
      {-10, sp::kKind11, 0, {13200, 250}, 1800, "state 1 (step 2)"},
  };
  for (const Case& k : cases)
    for (int ch = 0; ch < 2; ++ch) {
      SCOPED_TRACE(std::string(k.rule) + ", " + names[ch]);
      Core core(chars[ch]);
      core.p.flags = static_cast<int16_t>((core.p.flags & ~k.clear) | k.set);
      core.p.x_grid_step = core.p.y_grid_step = 2.0;
      EXPECT_EQ(core.run(k.mode), 0);
      EXPECT_FALSE(core.p.flags & sp::kExtraStems) << "mode -10 clears flag 2";
      EXPECT_TRUE(core.p.flags & sp::kKind11);
      for (int32_t i = 0; i < core.n; ++i) {
        ASSERT_TRUE(std::isfinite(core.o.points.x[i]) && std::isfinite(core.o.points.y[i])) << i;
      }
      if (!std::isnan(k.x0[ch])) EXPECT_NEAR(core.o.points.x[0], k.x0[ch], 0.01);
      if (ch == 0 && !std::isnan(k.x12)) EXPECT_NEAR(core.o.points.x[12], k.x12, 0.01);
    }
}

TEST(ExtraStems, StateMinusOneKeepsOnlyTheDiagonalStemsInsideTheRun) {
  // The bar, then a separate block above it, 2000 to 4400 wide, with a point
  // at x 3000 on its top edge: two runs.
  test::FlatCharacter c = slanted_bar();
  c.contour({{13, 2000, 12000}, {13, 2000, 14000}, {13, 3000, 14000}, {13, 4400, 14000}, {13, 4400, 12000}}, 0);
  Core core(c);
  core.p.flags |= sp::kExtraStems;
  core.p.x_grid_step = core.p.y_grid_step = 2.0;
  ASSERT_EQ(core.run(-10), 0);
  EXPECT_NEAR(core.o.points.x[0], 250, 0.01) << "the bar's stem doubled";
  // The bar's inner edges (2500 and 4000, both fitted to 3250) are no edges
  // of the block's run: its top point stays between the block's own edges.
  EXPECT_DOUBLE_EQ(core.o.points.x[5], 2000);
  EXPECT_DOUBLE_EQ(core.o.points.x[7], 3000);
  EXPECT_DOUBLE_EQ(core.o.points.x[8], 4400);
}

}  // namespace
}  // namespace orl::stems
