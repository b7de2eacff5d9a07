// The recognition entry: mode decoding, the copy to the caller and its
// capacity check, and the serif copy.
#include <gtest/gtest.h>

#include "stems/stem_core.h"
#include "stems/stem_results.h"
#include "stems/tests/core_test_support.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

TEST(StemMode, DecodingTable) {
  struct Row {
    int16_t word;
    int16_t variant, run_mode;
    bool negative, extremum, keep, grid;
    int32_t ecd_sub;
    bool ecd, hide, extra;
    const char* rule;
  } rows[] = {
      {1, 1, 0, false, false, false, false, 0, false, false, false, "plain mode 1"},
      {10001, 1, 0, false, true, false, false, 0, false, false, false, "+10000: extremum-list switch"},
      {1001, 1, 0, false, false, true, false, 0, false, false, false, "+1000: keep-extremes switch"},
      {11001, 1, 0, false, true, true, false, 0, false, false, false, "+11000: both switches"},
      {-1, 1, -1, true, false, false, false, 0, false, false, false, "negative: the variant is -mode"},
      {-3, 3, -3, true, false, false, false, 0, false, false, false, "negative variant 3"},
      {-41, 0, -40, false, false, false, true, 1, true, false, false, "-41: ecd sub-mode 1, no negative switch"},
      {-42, 0, -40, false, false, false, true, 2, true, false, false, "-42: ecd sub-mode 2"},
      {-10, 0, -10, true, false, false, true, 0, false, false, false, "grid mode: no variant"},
      {-20, 0, -20, true, false, false, true, 0, false, true, false, "-20 hides the steps"},
      {-43, 0, -43, true, false, false, true, 0, false, true, true, "-43: extra-stem state"},
  };
  for (const Row& r : rows) {
    StemMode m = decode_stem_mode(r.word);
    SCOPED_TRACE(r.rule);
    EXPECT_EQ(m.variant, r.variant);
    EXPECT_EQ(m.run_mode, r.run_mode);
    EXPECT_EQ(m.negative, r.negative);
    EXPECT_EQ(m.extremum_list, r.extremum);
    EXPECT_EQ(m.keep_extremes, r.keep);
    EXPECT_EQ(m.grid, r.grid);
    EXPECT_EQ(m.ecd_submode, r.ecd_sub);
    EXPECT_EQ(m.ecd, r.ecd);
    EXPECT_EQ(m.hide_single, r.hide);
    EXPECT_EQ(m.extra_state, r.extra);
  }
  // -1 + 10000 is mode -1 with the extremum-list switch.
  StemMode m = decode_stem_mode(9999);
  EXPECT_EQ(m.run_mode, -1);
  EXPECT_TRUE(m.extremum_list);
}

struct Recognition {
  int16_t stem_count = -1, status = -1;
  int32_t serif_count = -1;
  std::vector<float> coords = std::vector<float>(8 * 500), values = std::vector<float>(500);
  std::vector<int32_t> kinds = std::vector<int32_t>(500), points = std::vector<int32_t>(4 * 500);
  std::vector<float> sx = std::vector<float>(1000), sy = sx, sl = sx, sw = sx;
  std::string out;

  void run(int16_t mode, test::FlatCharacter& c, int16_t capacity, int32_t serif_flags = 0) {
    std::vector<int32_t> reserved(c.nesting.size() + 1, 0);
    const float guides[4] = {0, 10500, 6450, -3240};
    const int32_t n = c.n(), serif_cap = 1000;
    test::StdoutCapture cap;
    stem_recognition(mode, n, c.nesting.data(), reserved.data(), c.codes.data(), c.x.data(), c.y.data(), guides,
                     nullptr, serif_flags, stem_count, coords.data(), values.data(), kinds.data(), points.data(),
                     capacity, serif_cap, serif_count, sx.data(), sy.data(), sl.data(), sw.data(), status);
    out = cap.text();
  }
};

// An O as the width check hands it over: both contours clockwise.
test::FlatCharacter ring() {
  test::FlatCharacter c;
  c.circle(7500, 5000, 5000, 24, true, 0);
  c.circle(7500, 5000, 3600, 24, true, 1);
  return c;
}

TEST(StemRecognition, SinglePointGivesNothing) {
  test::FlatCharacter c;
  c.codes = {12};
  c.x = {100};
  c.y = {100};
  c.nesting = {0};
  Recognition r;
  r.run(1, c, 500, 1);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.stem_count, 0);
  EXPECT_EQ(r.serif_count, 0);
  EXPECT_EQ(r.out, "");
}

TEST(StemRecognition, RingGivesCurvedStemsAcrossTheBowl) {
  test::FlatCharacter c = ring();
  Recognition r;
  r.run(2, c, 500);  // variant 2: pairs of curve runs only
  ASSERT_EQ(r.status, 0);
  ASSERT_GT(r.stem_count, 0);
  for (int k = 0; k < r.stem_count; ++k) {
    EXPECT_EQ(r.kinds[k], 8);
    EXPECT_NEAR(r.values[k], 1400, 30) << "the ring is 1400 units thick";
    // First edge A-B on one contour, second edge C-D on the other.
    const bool a_outer = r.points[4 * k] < 25, c_outer = r.points[4 * k + 2] < 25;
    EXPECT_NE(a_outer, c_outer);
  }
}

TEST(StemRecognition, TotalAboveCapacityIsOverflowAndNothingIsCopied) {
  test::FlatCharacter c = ring();
  Recognition r;
  r.run(2, c, 1);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.stem_count, 0);
  EXPECT_EQ(r.out, " stem rcognition overflow ! \n");
}

// Each result count is held against the capacity, not only the stem total:
// a bar and 130 dots too small for a stem give few stems but 260 y extrema
// (two a dot),
// above a capacity of 200.
TEST(StemRecognition, AnyResultCountAboveCapacityIsOverflow) {
  test::FlatCharacter c;
  c.contour({{13, 0, 0}, {13, 0, 1500}, {13, 14000, 1500}, {13, 14000, 0}}, 0);
  for (int k = 0; k < 130; ++k)
    c.circle(static_cast<float>(300 + (k % 26) * 520), static_cast<float>(3000 + (k / 26) * 600), 40, 12, true, 0);
  Recognition wide;
  wide.run(1, c, 500);
  ASSERT_EQ(wide.status, 0);
  ASSERT_LT(wide.stem_count, 200) << "the stem total alone fits a capacity of 200";
  Recognition r;
  r.run(1, c, 200);
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.stem_count, 0);
  EXPECT_EQ(r.out, " stem rcognition overflow ! \n");
}

TEST(StemRecognition, LargeCharacterRunsWithinItsArrays) {
  // 2000 contours of 20 points each: 42000 points.
  test::FlatCharacter c;
  for (int k = 0; k < 2000; ++k) {
    std::vector<std::array<float, 3>> pts;
    const float x0 = static_cast<float>((k % 50) * 300), y0 = static_cast<float>((k / 50) * 300);
    for (int i = 0; i < 20; ++i) {
      const float t = static_cast<float>(i) / 20;
      pts.push_back({i % 5 == 0 ? 13.0f : 14.0f, x0 + 100 * std::cos(-6.2831853f * t), y0 + 100 * std::sin(-6.2831853f * t)});
    }
    c.contour(pts, 0);
  }
  Recognition r;
  r.run(-1, c, 500, 3);
  EXPECT_TRUE(r.status == 0 || r.status == 6);
}

// Serif copy: starts (0x800) and ends (0x1000) paired per contour.
TEST(SerifCopy, SerifAtContourStartAndTwoStartsEndTheCopy) {
  using test::Pt;
  // A slab foot: the serif end at the zone, the start at the stem's foot.
  test::Outline o({{{{13, 0, 0}, {13, 1000, 0}, {13, 1000, 300}, {13, 700, 300}, {13, 700, 3000}, {13, 0, 3000}}}});
  StemPointSet& p = o.o.points;
  // Contour 0..6; the closing point (and, as the classification copies it,
  // the first point) carries a serif start and the second point the
  // exclusion mark: the scan runs from the first point.
  p.flags[6] |= pf::kSerifStart;
  p.flags[0] |= pf::kSerifStart;
  p.flags[1] |= pf::kExcluded | pf::kSerifEnd;
  float x[4], y[4], len[4], w[4];
  int32_t count = -1;
  copy_serif_results(o.o, 4, count, x, y, len, w);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_EQ(y[0], 0.0f);
  EXPECT_EQ(len[0], 1000.0f);

  // A second start before any end ends the copy; what was written stays.
  p.flags[3] |= pf::kSerifStart;
  p.flags[4] |= pf::kSerifStart;
  copy_serif_results(o.o, 4, count, x, y, len, w);
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace orl::stems
