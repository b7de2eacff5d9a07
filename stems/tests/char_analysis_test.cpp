// The analysis of one character: grouping, runs, hint index lists, the
// repeated analysis and the metrics.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "stems/char_analysis.h"
#include "stems/classify.h"
#include "stems/job_setup.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/stem_trace.h"
#include "stems/stem_utils.h"
#include "stems/tests/fixture.h"
#include "stems/zone_series.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Pt;

// Corners run from (x0, y0) along the x0 side first, for holes as well; only the hole mark and the
// orientation value differ. The closing point is not listed here, yet the outline built from it
// has one, at index 4 for a first square.
Outline::Contour square(double x0, double y0, double x1, double y1, bool hole = false) {
  Outline::Contour c;
  c.pts = {{13, x0, y0}, {13, x0, y1}, {13, x1, y1}, {13, x1, y0}};
  c.hole = hole;
  c.orientation = hole ? -1 : 1;
  return c;
}

// A parameter record of a hinting job at 15000 units, grid steps of 30.
struct Params {
  // p.y_zones points into the arrays z and zf of this same object, so a copied Params would still
  // refer to the arrays of its source. Each reference pair is a centre and a half range: 2050 -
  // 1950 = 100 and 2050 + 1950 = 4000.
  Params() {
    p.flags = 0x40;
    p.straight_tolerance = 20;
    p.overlap_factor = 2;
    p.zone_reach = 300;
    p.value_a = 100;
    p.value_b = 300;
    p.value_c = 60;
    p.value_d = 100;
    // The step agrees with the two values below: 15000 units at a resolution of 500 give 30.
    p.x_grid_step = p.y_grid_step = 30;
    p.x_resolution = p.y_resolution = 500;
    p.em = 15000;
    p.cos1 = 0.99985;
    p.cos89 = 0.01745;
    zones.capacity = zones.count = 4;
    zones.zones = z;
    zones.flags = zf;
    p.y_zones = zones;
    // Stem widths of 100 to 4000 units.
    for (StemReferencePair* r : {&p.straight_x, &p.straight_y, &p.curved_x, &p.curved_y, &p.serif, &p.mixed_y,
                                 &p.mixed_x})
      *r = {2050, 1950};
  }
  StemParams p;
  // Every zone value is a multiple of the step 30 (10500 is 350 steps, 6450 is 215, -3000 is -100)
  // and equals its grid value, so a test can tell a rewritten grid value from an untouched one by
  // changing it first.
  StemZone z[4] = {{0, 0}, {10500, 10500}, {6450, 6450}, {-3000, -3000}};
  int16_t zf[4] = {2, 1, 1, 2};
  StemZoneTable zones;
};

// Owns the value, line and stem lists and the saved points, and frees them on every way out,
// including a failed ASSERT or an early return. The hint lists belong to the outline and are freed
// by the tests themselves.
struct Lists {
  Lists() {
    for (auto& v : values) value_list_alloc(v);
    for (auto& l : lines) {
      line_list_init(l);
      line_list_alloc(l);
    }
  }
  ~Lists() {
    for (auto& v : values) value_list_free(v);
    for (auto& l : lines) line_list_free(l);
    for (StemList* l : {&v, &h, &vc, &hc}) stem_list_free(*l);
    stem_free_saved_points(saved);
  }
  // Classification must come first because it fills the counts from which the stem lists are
  // sized. The first status other than 0 is returned.
  int16_t alloc(StemOutline& o, const StemParams& p) {
    StemLineCounts c;
    stem_clear_line_counts(c);
    stem_classify_lines(o, c, p);
    stem_classify_curves(o, p, c);
    if (int16_t s = stem_alloc_stem_lists(c, v, h, vc, hc, p); s) return s;
    return stem_alloc_saved_points(saved, o.points.count);
  }
  StemValueList values[7];
  StemLineList lines[7];
  StemList v{}, h{}, vc{}, hc{};
  StemSavedPoints saved;
};

// The rewind is needed because the dumps leave the position at the end of the file, and a stream
// must be repositioned between writing and reading.
std::string read_all(std::FILE* f) {
  std::rewind(f);
  std::string s;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  return s;
}

size_t occurrences(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// With 0 or 1 points the group count equals the point count, the old empty_group_count of 5 is
// cleared, and both hint lists still receive an allocated zero item, which is why they are freed
// here.
TEST(ContourGroups, FewPointsGiveNoGroupAndZeroCountItems) {
  for (int n : {0, 1}) {
    StemOutline o;
    int32_t last[1] = {0};
    o.contours.group_last = last;
    o.points.count = n;
    o.empty_group_count = 5;
    stem_group_contours(0x40, o);
    EXPECT_EQ(o.contours.group_count, n);
    EXPECT_EQ(o.empty_group_count, 0);
    ASSERT_NE(o.vertical_hints.items, nullptr);
    EXPECT_EQ(o.vertical_hints.items[0], 0);
    EXPECT_EQ(o.horizontal_hints.items[0], 0);
    hint_list_free(o.vertical_hints);
    hint_list_free(o.horizontal_hints);
  }
}

// A contour with nesting 0 starts a group, and group_last holds the last contour of each: {0, 1,
// 1, 0} gives contours 0 to 2 and contour 3 alone. Flag 0x400 puts the same contours into one
// group ending at 3.
TEST(ContourGroups, NestingStartsGroupsUnlessAllAreOneGroup) {
  struct Case {
    int16_t flags;
    std::vector<int16_t> nesting;
    std::vector<int32_t> group_last;
  } cases[] = {
      {0x00, {0, 1, 1, 0}, {2, 3}},
      {0x400, {0, 1, 1, 0}, {3}},
      {0x00, {0, 0, 0, 0}, {0, 1, 2, 3}},
      {0x00, {1, 1, 2, 1}, {3}},  // no group start: one group
  };
  for (const auto& c : cases) {
    Outline o({square(0, 0, 900, 900), square(100, 100, 200, 200, true), square(300, 300, 400, 400, true),
               square(2000, 0, 2900, 900)});
    // The expected groups follow from these nesting values; the squares are the same in each case.
    for (int k = 0; k < 4; ++k) o.o.contours.nesting[k] = c.nesting[k];
    stem_group_contours(c.flags, o.o);
    ASSERT_EQ(o.o.contours.group_count, static_cast<int32_t>(c.group_last.size()));
    for (size_t g = 0; g < c.group_last.size(); ++g) EXPECT_EQ(o.o.contours.group_last[g], c.group_last[g]);
  }
}

TEST(ContourGroups, HolesAndOuterContoursTurnOppositeWays) {
  // An outer contour of sense +1 is turned to -1, a hole of -1 to +1; the
  // first and the closing point keep their places.
  Outline o({square(0, 0, 900, 900), square(100, 100, 200, 200, true)});
  o.o.contours.nesting[1] = 1;
  // Saved before the call because the contour is reversed in place. The x values 0, 0, 900, 900, 0
  // become 0, 900, 900, 0, 0: points 1 and 3 change places and point 2 stays.
  const double x1 = o.o.points.x[1], x3 = o.o.points.x[3];
  stem_group_contours(0x20, o.o);
  EXPECT_TRUE(o.o.contours.contour_flags[0] & cf::kNegative);
  EXPECT_TRUE(o.o.contours.contour_flags[1] & cf::kPositive);
  EXPECT_EQ(o.o.points.x[1], x3);
  EXPECT_EQ(o.o.points.x[3], x1);
  EXPECT_EQ(o.o.points.x[0], 0);
  EXPECT_EQ(o.o.points.x[4], 0);
}

// The number of runs is not returned, so it is read from the trace: the heading "Curves " is
// counted, twice without option 0x40 and once with it. Flag 0x400 is needed so that all four
// contours reach the analysis as one group, 0 to 3.
TEST(GroupAnalysis, OuterHoleHoleOuterIsTwoRunsOrOneWithOption40) {
  for (int16_t opt : {int16_t{0}, int16_t{0x40}}) {
    Outline o({square(0, 0, 900, 900), square(100, 100, 200, 200, true), square(300, 300, 400, 400, true),
               square(2000, 0, 2900, 900)});
    o.o.contours.nesting[1] = o.o.contours.nesting[2] = 1;
    Params P;
    P.p.flags = 0x400 | 0x40;
    stem_option_word = opt;
    stem_group_contours(P.p.flags, o.o);
    ASSERT_EQ(o.o.contours.group_count, 1);
    Lists L;
    ASSERT_EQ(L.alloc(o.o, P.p), 0);
    std::FILE* f = std::tmpfile();
    stem_trace = {0x08, f};
    const int16_t st = stem_analyse_group(o.o, P.p, L.saved, L.values, L.lines, L.v, L.h, L.vc, L.hc, 0, 3);
    // Cleared before the file is closed, so that the global record never keeps a closed file for
    // later dumps.
    stem_trace = {};
    EXPECT_EQ(st, 0);
    EXPECT_EQ(stem_option_word, opt) << "the option word is restored";
    EXPECT_EQ(occurrences(read_all(f), "Curves \n"), opt ? 1u : 2u);
    std::fclose(f);
    hint_list_free(o.o.vertical_hints);
    hint_list_free(o.o.horizontal_hints);
  }
  // The option word is global and would otherwise carry the last case over into the following
  // tests.
  stem_option_word = 0;
}

TEST(GroupAnalysis, GroupWithoutHeadsGetsZeroCountItems) {
  // A diamond has no vertical or horizontal edge and no curve extremum.
  Outline::Contour d;
  // Each edge moves 500 units in x and 500 in y, far from both axis directions, so no stem entry
  // can head a hint.
  d.pts = {{13, 0, 500}, {13, 500, 1000}, {13, 1000, 500}, {13, 500, 0}};
  Outline o({d});
  Params P;
  stem_option_word = 0;
  stem_group_contours(P.p.flags, o.o);
  Lists L;
  ASSERT_EQ(L.alloc(o.o, P.p), 0);
  ASSERT_EQ(stem_analyse_group(o.o, P.p, L.saved, L.values, L.lines, L.v, L.h, L.vc, L.hc, 0, 0), 0);
  EXPECT_EQ(o.o.empty_group_count, 1);
  ASSERT_EQ(o.o.vertical_hints.count, 1);
  ASSERT_EQ(o.o.horizontal_hints.count, 1);
  EXPECT_EQ(o.o.vertical_hints.items[0], 0);
  EXPECT_EQ(o.o.horizontal_hints.items[0], 0);
  hint_list_free(o.o.vertical_hints);
  hint_list_free(o.o.horizontal_hints);
}

// Each written entry takes two items: its point index combined with flag bits, then its reference.
// A reference below the threshold 65532 is an entry number and is replaced by that entry's first
// point; one at or above it is a zone reference and is written unchanged.
TEST(HintIndexList, HeadWithTwoMembersAndSecondReference) {
  StemList l{};
  ASSERT_EQ(stem_list_alloc(l, 4), 0);
  l.count = 4;
  Params P;
  const int32_t t = stem_reference_threshold(P.p);
  EXPECT_EQ(t, 65536 - 4);  // 65536 - max(x zones + 4, y zones)
  // Entry 0 head (first edge, second reference zone 1); entry 1 a member
  // hanging on the head, entry 2 on zone 2; entry 3 a zone entry.
  l.entries[0].flags = ef::kMaster | ef::kHasPartners | ef::kSecondReference | gf::kFirstH;
  l.entries[0].first_point = 12;
  // 65534 is not below 65532, so it appears unchanged as the second item of the head.
  l.entries[0].match = 0xFFFF - 1;
  l.entries[0].partners[0] = 1;
  l.entries[0].partners[1] = 2;
  l.entries[0].partner_count = 2;
  l.entries[1].flags = ef::kLinked | gf::kSecondH;
  l.entries[1].first_point = 30;
  // Entry number 0, so the item written is 12, the first point of the head.
  l.entries[1].master = 0;
  l.entries[2].flags = ef::kLinked | gf::kSecondH;
  // The largest index that fits: 8191 is 0x1FFF and fills the 13 bits below the flags 0x2000,
  // 0x4000 and 0x8000.
  l.entries[2].first_point = 8191;
  l.entries[2].master = 0xFFFF - 2;
  l.entries[3].flags = ef::kUnpaired;
  HintIndexList out{};
  int32_t counter = 0;
  ASSERT_EQ(stem_write_hint_list(out, l, counter, t), 0);
  EXPECT_EQ(counter, 3);
  ASSERT_EQ(out.count, 6);
  const int16_t want[6] = {static_cast<int16_t>(12 | 0x4000 | 0x8000), static_cast<int16_t>(0xFFFF - 1),
                           static_cast<int16_t>(30 | 0x2000 | 0x8000), 12,
                           static_cast<int16_t>(8191 | 0x2000 | 0x8000), static_cast<int16_t>(0xFFFF - 2)};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out.items[k], want[k]) << k;
  EXPECT_EQ(l.count, 3) << "the zone entry is counted off";
  // A point index above 8191 stops the writing with what was written kept.
  l.count = 3;
  // 8192 is 0x2000 and would run into the bit that marks the second edge. The two entries before
  // it are complete, which leaves 4 items.
  l.entries[2].first_point = 8192;
  out.count = 0;
  counter = 0;
  EXPECT_EQ(stem_write_hint_list(out, l, counter, t), kStemPointIndex);
  EXPECT_EQ(out.count, 4);
  hint_list_free(out);
  stem_list_free(l);
}

TEST(HintIndexList, GrowsByFifty) {
  HintIndexList l{};
  ASSERT_EQ(hint_list_grow(l), 0);
  EXPECT_EQ(l.capacity, 50);
  // The last slot of the old capacity is filled, so growth that copied too few items would show.
  l.items[49] = 7;
  ASSERT_EQ(hint_list_grow(l), 0);
  EXPECT_EQ(l.capacity, 100);
  EXPECT_EQ(l.items[49], 7);
  hint_list_free(l);
}

// The lists are empty and all starts are 0, so no value lies behind its start. The result must be
// 0 with points and flags untouched, even though the outline was never grouped.
TEST(RepeatedAnalysis, NothingAppendedDoesNothing) {
  Outline o({square(0, 0, 900, 900)});
  Params P;
  Lists L;
  int32_t starts[7] = {};
  StemLineCounts c;
  stem_clear_line_counts(c);
  const double x1 = o.o.points.x[2];
  EXPECT_EQ(stem_analyse_character(c, L.values, o.o, P.p, starts), 0);
  EXPECT_EQ(o.o.points.x[2], x1);
  EXPECT_EQ(P.p.flags, 0x40);
}

TEST(RepeatedAnalysis, RestoresGridAndRoundsZonesToTheFormerGrid) {
  Outline o({square(0, 0, 1500, 10500)});
  stem_group_contours(0x40, o.o);
  Params P;
  P.z[1].grid = 0;      // whatever the grid values were,
  P.z[2].grid = 12345;  // they end as the zone values on the grid
  Lists L;
  int32_t starts[7] = {};
  // In 25-unit steps these are 60, 60, 61 and 62, neighbours that group_stem_values joins into one
  // group. All four lie in the list from start 0 on, so here there is something to analyse again.
  for (double v : {1500.0, 1510.0, 1525.0, 1540.0}) {
    L.values[0].values[L.values[0].count] = v;
    L.values[0].indexes[L.values[0].count++] = 72;
  }
  StemLineCounts c;
  stem_clear_line_counts(c);
  const int16_t st = stem_analyse_character(c, L.values, o.o, P.p, starts);
  // Either status is accepted, because the subject is what the call leaves behind: steps,
  // resolution, flags and zone grid values must be right whether or not it found a result.
  EXPECT_TRUE(st == 0 || st == kStemNoResult) << st;
  EXPECT_EQ(P.p.x_grid_step, 30);
  EXPECT_EQ(P.p.y_grid_step, 30);
  EXPECT_EQ(P.p.x_resolution, 500);
  EXPECT_EQ(P.p.flags & (0x20 | 0x1000), 0);
  EXPECT_EQ(P.z[0].grid, 0);
  EXPECT_EQ(P.z[1].grid, 10500);
  EXPECT_EQ(P.z[2].grid, 6450);  // 215 steps
  EXPECT_EQ(P.z[3].grid, -3000);
  hint_list_free(o.o.vertical_hints);
  hint_list_free(o.o.horizontal_hints);
}

TEST(Metrics, SideBearingsByFlag) {
  struct Case {
    int16_t flags;
    double lsb, rsb, extent, set;
  } cases[] = {
      // 0x200, box unchanged: only the set width is recomputed.
      {0x200, 57, 83, 900, 57 + 83 + 900},
      // fitting: side bearings on the grid of 30.
      {0x40, 60, 90, 900, 60 + 90 + 900},
      // neither: extent from the box.
      {0x00, 57, 83, 900, 57 + 83 + 900},
  };
  for (const auto& c : cases) {
    Outline o({square(0, 0, 900, 900)});
    o.o.x_min = 0, o.o.x_max = 900;
    // Extent and set width start at 1, a value no case expects, so a match must come from the
    // computation.
    o.o.left_side_bearing = 57, o.o.right_side_bearing = 83, o.o.extent = 1, o.o.set_width = 1;
    o.o.point_count = o.o.points.count;
    // With 0x200 and an unchanged box the extent is not recomputed, so it has to be right
    // beforehand.
    if (c.flags == 0x200) o.o.extent = 900;
    Params P;
    P.p.flags = c.flags;
    stem_fit_metrics(o.o, P.p);
    EXPECT_EQ(o.o.left_side_bearing, c.lsb) << c.flags;
    EXPECT_EQ(o.o.right_side_bearing, c.rsb) << c.flags;
    EXPECT_EQ(o.o.extent, c.extent) << c.flags;
    EXPECT_EQ(o.o.set_width, c.set) << c.flags;
  }
  // A box that grew on the right keeps the side bearings against it.
  Outline o({square(0, 0, 930, 900)});
  // The points reach 930 while the stored box still ends at 900. The right bearing gives up the 30
  // units, 80 - 30 = 50, and the set width remains 50 + 80 + 900 = 1030.
  o.o.x_min = 0, o.o.x_max = 900, o.o.extent = 900;
  o.o.left_side_bearing = 50, o.o.right_side_bearing = 80;
  o.o.point_count = o.o.points.count;
  Params P;
  P.p.flags = 0x200;
  stem_fit_metrics(o.o, P.p);
  EXPECT_EQ(o.o.right_side_bearing, 50);
  EXPECT_EQ(o.o.extent, 930);
  EXPECT_EQ(o.o.set_width, 50 + 50 + 930);
}

// The caller's order for one character: groups, classification, lists,
// serifs, the groups' analysis, metrics.
int16_t analyse(StemOutline& o, Params& P) {
  // Stays set after the return; a test that depends on the option word sets it itself.
  stem_option_word = 0x20;
  // Comes before the classification because it may reverse contours and so change the point order.
  stem_group_contours(P.p.flags, o);
  // Grouping has already given such an outline its zero items, so there is nothing left to
  // analyse.
  if (o.points.count < 2) return 0;
  Lists L;
  StemLineCounts c;
  stem_clear_line_counts(c);
  stem_classify_lines(o, c, P.p);
  stem_classify_curves(o, P.p, c);
  stem_check_corners(o, P.p, c);
  stem_set_contour_starts(o.points, o.contours);
  // Follows the corner check, which also receives the counts, so that the lists are sized from
  // their final state.
  if (int16_t s = stem_alloc_stem_lists(c, L.v, L.h, L.vc, L.hc, P.p); s) return s;
  if (int16_t s = stem_alloc_saved_points(L.saved, o.points.count); s) return s;
  if (int16_t s = stem_collect_serifs(o, P.p, L.values[4], L.lines[4]); s) return s;
  // Groups are consecutive contour ranges with an inclusive end: group_last {2, 3} is analysed as
  // 0 to 2 and then 3 to 3.
  int32_t first = 0;
  for (int32_t g = 0; g < o.contours.group_count; ++g) {
    const int32_t last = o.contours.group_last[g];
    if (int16_t s = stem_analyse_group(o, P.p, L.saved, L.values, L.lines, L.v, L.h, L.vc, L.hc, first, last); s)
      return s;
    first = last + 1;
  }
  // Takes the box from the points, so it runs once all groups are done.
  stem_fit_metrics(o, P.p);
  return 0;
}

TEST(OddOutlines, GiveAStatusNeverAFault) {
  // A one-point contour, a contour of repeated points, and a stem whose
  // points lie beyond index 8191.
  Outline::Contour one;
  one.pts = {{13, 500, 500}};
  Outline::Contour same;
  same.pts = {{13, 0, 0}, {13, 0, 0}, {13, 0, 0}, {13, 1000, 0}, {13, 1000, 0}};
  for (auto contours : {std::vector<Outline::Contour>{one}, std::vector<Outline::Contour>{same, one}}) {
    Outline o(contours);
    Params P;
    EXPECT_EQ(analyse(o.o, P), 0);
    hint_list_free(o.o.vertical_hints);
    hint_list_free(o.o.horizontal_hints);
  }
  Outline::Contour stem = square(0, 0, 1500, 10500);
  {
    Outline o({stem});
    Params P;
    const int16_t st = analyse(o.o, P);
    // The count is saved and the lists are freed before the assertions, so a failing one leaves
    // nothing allocated.
    const int32_t items = o.o.vertical_hints.count;
    hint_list_free(o.o.vertical_hints);
    hint_list_free(o.o.horizontal_hints);
    ASSERT_EQ(st, 0);
    // Shows that the stem alone yields at least one pair of items; the status expected further
    // down is therefore due to the shifted point indexes and not to a missing stem.
    ASSERT_GE(items, 2) << "the stem of the plain rectangle is written";
  }
  Outline::Contour padding;  // a diamond of 8300 points: no stem
  for (int k = 0; k < 8300; ++k) {
    // t runs from 0 to just under 4: its whole part picks the side and the rest is the position
    // along it, about 2075 points a side. side stays at 3 or less, so side + 1 is within the five
    // corners.
    const double t = k / 8300.0 * 4;
    const int side = static_cast<int>(t);
    const double f = t - side;
    const double xs[5] = {5000, 8000, 5000, 2000, 5000}, ys[5] = {20000, 17000, 14000, 17000, 20000};
    padding.pts.push_back({13, xs[side] + f * (xs[side + 1] - xs[side]), ys[side] + f * (ys[side + 1] - ys[side])});
  }
  // The padding comes first, which moves the points of the stem to index 8300 and beyond. It also
  // lies clear of the stem, from x 2000 and y 14000 upward, while the stem ends at 1500 and 10500.
  Outline o({padding, stem});
  Params P;
  const int16_t st = analyse(o.o, P);
  hint_list_free(o.o.vertical_hints);
  EXPECT_EQ(st, kStemPointIndex);
  hint_list_free(o.o.horizontal_hints);
}

// The whole text is compared, so blanks at line ends count too. Entry numbers and relations are
// printed from 1: partner 1 of the first entry appears as 2 and master 0 of the second as 1. The
// value list is numbered from 0 instead.
TEST(Trace, DumpsWriteTheirLinesAndNothingWithoutAFile) {
  StemList l{};
  ASSERT_EQ(stem_list_alloc(l, 2), 0);
  l.count = 2;
  l.entries[0].position = 100;
  l.entries[0].fitted = 90;
  l.entries[0].extent = {0, 700};
  l.entries[0].flags = ef::kMaster | ef::kHasPartners | 0x1;
  l.entries[0].partners[0] = 1;
  l.entries[0].partner_count = 1;
  l.entries[1].position = 250;
  l.entries[1].fitted = 240;
  l.entries[1].flags = ef::kLinked | 0x2;
  l.entries[1].master = 0;
  dump_straight_lines(nullptr, l, 1);  // no file: nothing, no fault
  std::FILE* f = std::tmpfile();
  dump_straight_lines(f, l, 1);
  dump_rounded_positions(f, l, 0);
  StemValueList v{};
  ASSERT_EQ(value_list_alloc(v), 0);
  v.values[0] = 1525.5;
  v.indexes[0] = 72;
  v.count = 1;
  dump_stem_distribution(f, v, 4);
  const std::string s = read_all(f);
  EXPECT_EQ(s,
            "vert. straight lines:  coord  from  to  color info\n"
            "   1    100.00     90.00      0    700      1  0x61\n"
            "Relationinds:      2  \n"
            "   2    250.00    240.00      0      0     -1  0x12\n"
            "Relationinds:      1 \n"
            "rounded positions of horizontal straight lines\n"
            "       1      90.00\n"
            "       2     240.00\n"
            "Serifs: distributions of stems\n"
            " NumOfStems:        1\n"
            "       0      72 1525.50\n");
  std::fclose(f);
  StemTrace t{0, nullptr};
  EXPECT_EQ(close_trace_file(t), 0);
  value_list_free(v);
  stem_list_free(l);
}

// The hundreds, thousands and ten thousands are added to the base code: a curve at a y maximum is
// 14 + 4000. With both an x and a y minimum only the first counts, 13 + 1000. Link 0x1FFFF reads
// as -1 in its low 16 bits, hence 13 + 200.
TEST(Trace, PointKindCodes) {
  struct Case {
    uint32_t flags;
    int32_t link;
    int32_t kind;
  } cases[] = {{pf::kStart, 0, 12},
               {pf::kCurve | pf::kYMax, 0, 4014},
               {pf::kCorner | pf::kXMin | pf::kYMin, 0, 1013},
               {pf::kTangent | pf::kConvex, 0, 10015},
               {pf::kCorner | pf::kExcluded, -3, 313},
               {pf::kCorner | pf::kExcluded, 0x1FFFF, 213},
               {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(trace_point_kind(c.flags, c.link), c.kind) << std::hex << c.flags;
}

}  // namespace
}  // namespace orl::stems
