// impimp: the format check, the callback slot, the identity setting, the
// count of the characters the passes changed and the directory they write.
#include "import/impimp.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fontfiles/char_record.h"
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

// The square drawn the other way round: its direction is the opposite.
Square reversed_square() {
  Square s;
  const float x[5] = {0, 100, 100, 0, 0}, y[5] = {0, 0, 100, 100, 0};
  for (int i = 0; i < 5; ++i) {
    s.x[i] = x[i];
    s.y[i] = y[i];
  }
  s.dir[4] = 1;
  return s;
}

// A character counts as changed when the passes change its points; of a
// square and the same square drawn the other way round, exactly one has
// the direction of the convention; a doubled point is always removed.
TEST(Impimp, CountsTheCharactersThePassesChange) {
  for (const char* format : {"be", "zk"}) {
    SCOPED_TRACE(format);
    auto changed = [&](Square s) {
      impimp_reset_changed_count();
      EXPECT_EQ(impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, format, nullptr), 0);
      return impimp_changed_count();
    };
    const long plain = changed(Square{}), reversed = changed(reversed_square());
    EXPECT_EQ(plain + reversed, 1);
    // The one in the convention's direction, with a doubled corner.
    Square doubled = plain == 0 ? Square{} : reversed_square();
    for (int i = 5; i > 2; --i) {
      doubled.codes[i] = doubled.codes[i - 1];
      doubled.x[i] = doubled.x[i - 1];
      doubled.y[i] = doubled.y[i - 1];
    }
    doubled.count = 6;
    doubled.dir[7] = 6;
    EXPECT_EQ(changed(doubled), 1);
    // Passes off: nothing changes, nothing is counted.
    impimp_set_identity(1);
    EXPECT_EQ(changed(plain == 0 ? reversed_square() : Square{}), 0);
    impimp_set_identity(0);
  }
}

// Threads that run the passes at once add up their characters.
TEST(Impimp, ChangedCountSumsEveryThread) {
  const bool plain_changes = [] {
    Square s;
    impimp_reset_changed_count();
    impimp(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, "be", nullptr);
    return impimp_changed_count() == 1;
  }();
  impimp_reset_changed_count();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([plain_changes] {
      for (int k = 0; k < 25; ++k) {
        Square s = plain_changes ? Square{} : reversed_square();
        impimp_passes(s.dir, 64, s.codes, s.x, s.y, &s.count, 16, "be");
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(impimp_changed_count(), 100);
}

// The imports build a BE directory after the passes only where these left
// it unbuilt: that holds only while the passes read no directory and write
// one, the record layer's of their points, whenever they mend an outline.
// Of the square both ways round, the one the passes mend gets that
// directory; the other keeps its mark and its points; and the points come
// out the same whether the passes were given a built directory or a marked
// one holding nothing of the character.
TEST(Impimp, MarkedDirectoryIsBuiltExactlyWhereThePassesMend) {
  int mended = 0;
  for (const Square& given : {Square{}, reversed_square()}) {
    Square built = given, marked = given;
    impimp_reset_changed_count();
    ASSERT_EQ(impimp_passes(built.dir, 64, built.codes, built.x, built.y, &built.count, 16, "be"), 0);
    const bool changed = impimp_changed_count() == 1;
    for (int w = 0; w < 64; ++w) marked.dir[w] = static_cast<std::int16_t>(w % 3 == 0 ? 7 : -5);
    impimp_mark_unbuilt(marked.dir);
    EXPECT_FALSE(impimp_directory_built(marked.dir));
    ASSERT_EQ(impimp_passes(marked.dir, 64, marked.codes, marked.x, marked.y, &marked.count, 16, "be"), 0);
    ASSERT_EQ(marked.count, built.count);
    for (int i = 0; i < built.count; ++i) {
      EXPECT_EQ(marked.codes[i], built.codes[i]);
      EXPECT_EQ(marked.x[i], built.x[i]);
      EXPECT_EQ(marked.y[i], built.y[i]);
    }
    EXPECT_EQ(impimp_directory_built(marked.dir), changed);
    if (changed) {
      ++mended;
      std::int16_t expected[64] = {};
      int cap = 64, st = 0;
      pack_contour_directory(marked.codes, marked.x, marked.y, &marked.count, expected, &cap, &st);
      ASSERT_EQ(st, 0);
      for (int w = 0; w < 8; ++w) EXPECT_EQ(marked.dir[w], expected[w]) << w;
    } else {
      for (int i = 0; i < given.count; ++i) {
        EXPECT_EQ(marked.codes[i], given.codes[i]);
        EXPECT_EQ(marked.x[i], given.x[i]);
        EXPECT_EQ(marked.y[i], given.y[i]);
      }
    }
  }
  EXPECT_EQ(mended, 1);
}

}  // namespace
