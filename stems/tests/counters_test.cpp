// Counter treatments of the group analysis.
#include <gtest/gtest.h>

#include "stems/counters.h"
#include "stems/stem_lists.h"
#include "stems/tests/fixture.h"

namespace orl::stems {
namespace {

// Corners run clockwise from the lower left, which matches the orientation -1 of an outer contour.
test::Outline::Contour square(double x0, double y0, double s) {
  return {{{13, x0, y0}, {13, x0, y0 + s}, {13, x0 + s, y0 + s}, {13, x0 + s, y0}}, -1, false};
}

// Starts all four lists empty, because the counter functions fill them themselves, and frees them
// at the end of the scope, including those a test leaves empty.
struct Lists {
  Lists() {
    for (StemList* l : {&v, &h, &vc, &hc}) *l = StemList{};
  }
  ~Lists() {
    for (StemList* l : {&v, &h, &vc, &hc}) stem_list_free(*l);
  }
  StemList v, h, vc, hc;
};

TEST(ExtremeCounters, OneContourOrFewDistinctExtremesLeaveTheLists) {
  StemParams p;
  {
    test::Outline o({square(0, 0, 1000)});
    Lists l;
    StemPointSet saved = o.o.points;
    EXPECT_EQ(stem_extreme_counters(o.o, saved, l.v, l.h, l.vc, l.hc, 0, 0, 0, p), 0);
    EXPECT_EQ(l.v.count + l.h.count, 0) << "a group needs two contours";
  }
  // Three squares on the same two x and two y values.
  test::Outline o({square(0, 0, 1000), square(0, 0, 1000), square(0, 0, 1000)});
  // Three contours are enough for a group, but together they have only the x values 0 and 1000 and
  // the same two y values. The call still returns 0: too few extremes is a normal outcome, not an
  // error.
  Lists l;
  StemPointSet saved = o.o.points;
  EXPECT_EQ(stem_extreme_counters(o.o, saved, l.v, l.h, l.vc, l.hc, 0, 2, 2, p), 0);
  EXPECT_EQ(l.v.count + l.h.count, 0);
}

TEST(ExtremeCounters, FourColumnsBecomeAVerticalSeries) {
  StemParams p;
  // The x extremes are 0, 100, 1000, 1100, 2000, 2100, 3000 and 3100, eight distinct values. One
  // of them becomes the head and the other seven link to it.
  test::Outline o({square(0, 0, 100), square(1000, 0, 100), square(2000, 500, 100), square(3000, 900, 100)});
  Lists l;
  StemPointSet saved = o.o.points;
  ASSERT_EQ(stem_extreme_counters(o.o, saved, l.v, l.h, l.vc, l.hc, 0, 3, 3, p), 0);
  ASSERT_EQ(l.v.count, 8) << "one entry for each distinct x extreme";
  int heads = 0, members = 0;
  for (int k = 0; k < l.v.count; ++k) {
    heads += (l.v.entries[k].flags & ef::kMaster) != 0;
    members += (l.v.entries[k].flags & ef::kLinked) != 0;
  }
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(members, 7);
}

TEST(OuterCounters, ContourAboveTheCapHeightGivesAKindOnePair) {
  test::Zones z({{0, zf::kBottom}, {10500, zf::kTop}, {6450, zf::kTop}, {-3240, zf::kBottom}});
  StemParams p;
  p.y_zones = z.t;
  // The square spans 11000 to 12000 and so lies wholly above 10500, the highest zone.
  test::Outline o({square(0, 11000, 1000)});
  Lists l;
  StemPointSet saved = o.o.points;
  ASSERT_EQ(stem_outer_counters(o.o, saved, l.h, l.hc, p, 0, 0, 0), 0);
  ASSERT_EQ(l.h.count, 2);
  const StemEntry& head = l.h.entries[0];
  EXPECT_EQ(head.position, 11000) << "the lowest point is the head";
  // Kind one appears in match as 65535 - 1 = 65534.
  EXPECT_EQ(head.match, 65535 - 1);
  EXPECT_TRUE(head.flags & ef::kSecondReference);
  EXPECT_EQ(head.partner_count, 1);
  EXPECT_EQ(l.h.entries[1].position, 12000);
  // The master field holds a list index, here that of the head at entry 0.
  EXPECT_EQ(l.h.entries[1].master, 0);
}

}  // namespace
}  // namespace orl::stems
