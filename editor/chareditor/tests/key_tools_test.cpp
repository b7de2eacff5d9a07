// The arrow keys' nudge steps (Shift x 10, Shift+Tab x 50, Tab alone x 1)
// and the tool Space returns to.
#include "editor/chareditor/key_tools.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyTools, NudgeSteps) {
  struct Row {
    unsigned key;
    bool shift, tab;
    int dx, dy;
  } rows[] = {
      {37, false, false, -3, 0}, {38, false, false, 0, 3},  {39, false, false, 3, 0},  {40, false, false, 0, -3},
      {39, true, false, 30, 0},  {39, true, true, 150, 0},  {39, false, true, 3, 0},   {40, true, true, 0, -150},
      {38, true, false, 0, 30},
  };
  for (const Row& r : rows) {
    // Starting at 99 makes an axis that NudgeStep leaves unwritten fail the check, as the rows
    // expect 0 on the unused axis.
    int dx = 99, dy = 99;
    ASSERT_TRUE(chared::NudgeStep(r.key, 3, r.shift, r.tab, &dx, &dy)) << r.key;
    EXPECT_EQ(dx, r.dx) << r.key << r.shift << r.tab;
    EXPECT_EQ(dy, r.dy) << r.key << r.shift << r.tab;
  }
  int dx = 7, dy = 7;
  // Key 32 is no arrow, so the call returns false and dx keeps its 7.
  EXPECT_FALSE(chared::NudgeStep(32, 3, true, true, &dx, &dy));
  EXPECT_EQ(dx, 7);
  // 2000000000 x 50 would overflow a 32-bit int; the step comes back limited to 1000000.
  ASSERT_TRUE(chared::NudgeStep(39, 2000000000, true, true, &dx, &dy));
  EXPECT_EQ(dx, 1000000);
}

TEST(KeyTools, SpaceReturnsToThePreviousTool) {
  struct Row {
    // Ids 600 to 623 map to id - 600, so 613 gives 13; the neighbours 599 and 624 fall back to 0.
    int prev, want;
  } rows[] = {{613, 13}, {600, 0}, {623, 23}, {624, 0}, {599, 0}, {-1, 0}, {0, 0}};
  for (const Row& r : rows) EXPECT_EQ(chared::PaletteToolAfterMoveScreen(r.prev), r.want) << r.prev;
}

}  // namespace
