#include <gtest/gtest.h>

#include "stems/list_ops.h"
#include "stems/serif_fit.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"
#include "stems/zone_serifs.h"

namespace orl::stems {
namespace {

using test::Outline;
using test::Zones;

// A foot of 37 units: serif start at (100, 50), end at (63, 0), corners only.
Outline foot() {
  return Outline({{{{13, 100, 200}, {13, 100, 50}, {13, 63, 0}, {13, 200, 0}, {13, 200, 200}}}});
}

TEST(SerifFit, ExtentFittedToTheGridMovesTheEndOutwards) {
  Outline o = foot();
  o.o.points.flags[1] |= pf::kSerifStart;
  o.o.points.flags[2] |= pf::kSerifEnd;
  StemParams p;
  p.x_grid_step = 10;
  StemLineList ref;
  ASSERT_EQ(line_list_make_range(ref, 1000, 2000), 0);  // no entry matches
  StemValueList values;
  ASSERT_EQ(value_list_alloc(values), 0);
  stem_option_word = 0;
  stem_x_width_setting = 0;
  ASSERT_EQ(stem_collect_serifs(o.o, p, values, ref), 0);
  EXPECT_EQ(o.o.points.x[2], 60);  // 37 becomes 40: the end moves 3 units outwards
  EXPECT_EQ(o.o.points.x[1], 100);
  EXPECT_EQ(values.count, 0);  // nothing recorded without flag 0x1000
  p.flags = sp::kRecordSerifLengths;
  o.o.char_number = 7;
  ASSERT_EQ(stem_collect_serifs(o.o, p, values, ref), 0);
  ASSERT_EQ(values.count, 1);
  EXPECT_EQ(values.values[0], 40);
  EXPECT_EQ(values.indexes[0], 7);
  line_list_free(ref);
  value_list_free(values);
}

TEST(SerifFit, EndBeforeStartIsWalkedBackwards) {
  // The end (137, 0) comes before the start (100, 50) in point order.
  Outline o({{{{13, 200, 200}, {13, 200, 0}, {13, 137, 0}, {13, 100, 50}, {13, 100, 200}}}});
  o.o.points.flags[2] |= pf::kSerifEnd;
  o.o.points.flags[3] |= pf::kSerifStart;
  StemParams p;
  p.x_grid_step = 10;
  StemLineList ref;
  ASSERT_EQ(line_list_make_range(ref, 1000, 2000), 0);
  StemValueList values{};
  ASSERT_EQ(stem_collect_serifs(o.o, p, values, ref), 0);
  EXPECT_EQ(o.o.points.x[2], 140);
  line_list_free(ref);
}

TEST(SerifFit, MarksOutOfOrderGive2011) {
  StemParams p;
  p.x_grid_step = 10;
  StemLineList ref;
  ASSERT_EQ(line_list_make_range(ref, 1000, 2000), 0);
  StemValueList values{};
  {
    Outline o = foot();
    o.o.points.flags[1] |= pf::kSerifStart;
    o.o.points.flags[3] |= pf::kSerifStart;
    EXPECT_EQ(stem_collect_serifs(o.o, p, values, ref), kStemSerifMarks);
  }
  {
    // A start in one contour, another in the next before any end.
    Outline o({{{{13, 0, 0}, {13, 10, 0}, {13, 10, 10}}}, {{{13, 50, 0}, {13, 60, 0}, {13, 60, 10}}}});
    o.o.points.flags[1] |= pf::kSerifStart;
    o.o.points.flags[5] |= pf::kSerifStart;
    EXPECT_EQ(stem_collect_serifs(o.o, p, values, ref), kStemSerifMarks);
  }
  line_list_free(ref);
}

TEST(ZoneMatching, FlatSegmentsAndContoursThatDipBelowTheZone) {
  Zones z({{0, zf::kBottom}});
  StemParams p;
  p.y_zones = z.t;
  p.value_b = 1700;
  p.value_c = 340;
  p.serif = {500, 500};
  StemValueList values{};
  StemLineCounts counts;
  counts.serifs = 9;
  // A rectangle standing on the baseline has flat segments but no serif.
  Outline rect({{{{13, 0, 0}, {13, 1000, 0}, {13, 1000, 800}, {13, 0, 800}}}});
  EXPECT_EQ(stem_match_zones(rect.o, p, values, counts), 0);
  EXPECT_EQ(counts.serifs, 0);  // cleared, none found
  for (int k = 0; k <= 4; ++k) EXPECT_FALSE(rect.flags(k) & (pf::kSerifStart | pf::kSerifEnd | pf::kExcluded));
}

TEST(ZoneLink, StoresTheZoneReference) {
  int32_t link = 5;
  stem_zone_link(link, 3);
  EXPECT_EQ(link, 0xFFFF - 3);
}

}  // namespace
}  // namespace orl::stems
