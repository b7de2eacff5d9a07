// impimp: the format check, the callback slot and the identity setting.
#include "import/impimp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/molvar/molvar_improve.h"

namespace {

std::vector<std::string> g_messages;
void collect(int, const char* text) { g_messages.emplace_back(text); }

struct Square {
  std::int16_t dir[64] = {0, 8, 0, 3, -1, 0, 0, 5};
  std::int16_t codes[16] = {12, 13, 13, 13, 13};
  float x[16] = {0, 0, 100, 100, 0};
  float y[16] = {0, 100, 100, 0, 0};
  int count = 5;
};

TEST(Impimp, FormatCodeIsExactAndLowerCase) {
  for (const char* bad : {"ZK", "BE", "", "bez"}) {
    g_messages.clear();
    Square s;
    EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, bad, collect), 1) << bad;
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "*** impimp error : unknown outline format ***");
    EXPECT_EQ(s.count, 5);
  }
  Square s;
  EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, nullptr, nullptr), 1);  // silent without callback
}

TEST(Impimp, StoresTheCallbackAlsoWhenNull) {
  Square s;
  EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, "zk", collect), 0);
  EXPECT_EQ(p_msg_procedure, &collect);
  EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, "be", nullptr), 0);
  EXPECT_EQ(p_msg_procedure, nullptr);
}

TEST(Impimp, IdentityLeavesTheOutlineAsItCame) {
  impimp_set_identity(1);
  Square s, before;
  EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, "be", nullptr), 0);
  impimp_set_identity(0);
  EXPECT_EQ(s.count, before.count);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s.codes[i], before.codes[i]);
    EXPECT_EQ(s.x[i], before.x[i]);
    EXPECT_EQ(s.y[i], before.y[i]);
  }
  int zero = 0;  // an empty character still passes
  EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &zero, 16, "zk", nullptr), 0);
}

}  // namespace
