/*
 * Checks the distance helper, the format filter and the whole-font pass. The pass tests build
 * small BE fonts in a scratch folder, run the pass with a step that records what it is given, then
 * look at the returned status, the reported texts and the target file. Allocation failure is
 * forced through winmem, whose count of live blocks shows whether the buffers were given back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "befile/tests/kodrel_support.h"
#include "fontfiles/tests/test_support.h"
#include "outlinedlls/common/font_pass.h"
#include "outlinedlls/common/segment_distance.h"
#include "platform/core/winmem.h"

namespace {

using namespace orl::outlinedlls;

// In the last case the direction is about (0.7071, 0.7071), so the distance is 0 - 7.07107 *
// 0.7071 = -5; the projection is 5, within the length of 14.14, so the flag stays 0.
TEST(SegmentDistance, SignedDistanceAndOutsideFlag) {
  struct Case {
    float px, py, ax, ay, bx, by, distance;
    int outside;
  } cases[] = {
      {50, 10, 0, 0, 100, 0, 10, 0},     // left of a -> b: positive
      {50, -10, 0, 0, 100, 0, -10, 0},   // right: negative
      {-5, 3, 0, 0, 100, 0, 3, 1},       // before the start
      {105, 3, 0, 0, 100, 0, 3, 1},      // past the end
      {100, 7, 0, 0, 100, 0, 7, 0},      // over the end point: still on it
      {0, 10, 0, 0, 0, 100, 0, 0},       // on the line
      {10, 0, 0, 0, 0, 100, -10, 0},     // right of an upward segment
      {3, 4, 0, 0, 0.05f, 0, 4, 1},      // a segment shorter than 0.1: direction (1, 0), length 0
      {7.07107f, 0, 0, 0, 10, 10, -5, 0},
  };
  for (const Case& c : cases) {
    float d = 0;
    // Starts at a value that is neither 0 nor 1, so a flag left unwritten fails the comparison.
    int out = -1;
    segment_distance(&c.px, &c.py, &c.ax, &c.ay, &c.bx, &c.by, &d, &out);
    EXPECT_NEAR(d, c.distance, 1e-4) << c.px << "," << c.py;
    EXPECT_EQ(out, c.outside) << c.px << "," << c.py;
  }
}

TEST(FontPass, OnlyFormatsWithOneIntegerAreTakenFromTheMessageTable) {
  EXPECT_TRUE(one_int_format("Write error %d"));
  EXPECT_TRUE(one_int_format("100%% sure: %d"));
  EXPECT_FALSE(one_int_format("no placeholder"));
  EXPECT_FALSE(one_int_format("%s"));
  EXPECT_FALSE(one_int_format("%d and %d"));
  EXPECT_FALSE(one_int_format("%n%d"));
  EXPECT_FALSE(one_int_format("%ld"));
  EXPECT_FALSE(one_int_format("trailing %"));
}

// The progress callback is a plain function pointer and cannot capture, so the texts gather in a
// global that a test must clear before its run.
std::vector<std::string> g_texts;
void collect(int, const char* t) { g_texts.emplace_back(t); }

TEST(FontPass, EveryCharacterReachesTheStepAndTheTarget) {
  orl::test::ScratchDir dir;
  const std::string src = dir.file("src.be"), tgt = dir.file("tgt.be");
  {
    kodrel::test::Font f(10);
    ASSERT_EQ(f.open(src), 0);
    // 60000 is written before 12, so the ascending order expected below cannot come from the order
    // of writing. It also lies beyond the range of a signed 16-bit number.
    for (int c : {3, 9, 70000 - 10000, 12}) ASSERT_EQ(f.write(c, kodrel::test::square(0, 0, float(c % 100))), 0);
    ASSERT_EQ(f.update(), 0);
  }
  std::filesystem::copy_file(src, tgt);  // an old target: nothing of it stays
  {
    kodrel::test::Font f(10);
    ASSERT_EQ(f.open(tgt), 0);
    // Character 5 is not in the source; if the old target's contents survived the pass, it would
    // turn up in in_target.
    ASSERT_EQ(f.write(5, kodrel::test::square(0, 0, 1)), 0);
    ASSERT_EQ(f.update(), 0);
  }
  FontPass pass;
  pass.source = src.c_str();
  pass.target = tgt.c_str();
  pass.name = "copy";
  pass.write = true;
  pass.progress = collect;
  std::vector<int> seen;
  g_texts.clear();
  EXPECT_EQ(run_font_pass(pass, [&](PassCharacter& c) { seen.push_back(c.number); }), 0);
  EXPECT_EQ(seen, (std::vector<int>{3, 9, 12, 60000}));
  EXPECT_TRUE(g_texts.empty());
  kodrel::test::Font f(11);
  ASSERT_EQ(f.open(tgt), 0);
  // The name is looked for at byte 6 of the font header, and only its four letters are compared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.buf) + 6, 4), "copy");
  int n = -1;
  std::vector<int> in_target;
  kodrel::test::Points p;
  // The loop ends at any status other than 0, so a character that cannot be read back shows up as
  // a shorter list below.
  while (f.read(&n, &p, true) == 0) {
    in_target.push_back(n);
    // The step changed nothing, so the points must equal the square rebuilt from the character
    // number.
    EXPECT_EQ(p, kodrel::test::square(0, 0, float(n % 100)));
  }
  EXPECT_EQ(in_target, seen);

  // Missing source: 101, and no file is made for it or for the target.
  pass.source = "/nonexistent/dir/none.be";
  const std::string fresh = dir.file("fresh.be");
  pass.target = fresh.c_str();
  EXPECT_EQ(run_font_pass(pass, [](PassCharacter&) {}), 101);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  // Unwritable target folder: the create fails.
  pass.source = src.c_str();
  pass.target = "/nonexistent/dir/t.be";
  // The source is valid again, so the run gets as far as opening the target, and that call's
  // status is returned unchanged.
  EXPECT_EQ(run_font_pass(pass, [](PassCharacter&) {}), 102);
}

TEST(FontPass, BuffersThatCannotBeAllocatedStopTheRun) {
  orl::test::ScratchDir dir;
  const std::string src = dir.file("src.be");
  {
    // The font needs no characters: the file only has to exist to pass the check made before the
    // buffers are allocated.
    kodrel::test::Font f(10);
    ASSERT_EQ(f.open(src), 0);
    ASSERT_EQ(f.update(), 0);
  }
  FontPass pass;
  pass.source = src.c_str();
  pass.target = dir.file("t.be").c_str();
  const std::string target = dir.file("t.be");
  pass.target = target.c_str();
  pass.write = true;
  bool called = false;
  orl::winmem::fail_allocations(9, 1);  // a block of the target set
  // Taken before the run, so that equality afterwards shows that both the full source set and the
  // incomplete target set were released.
  const long before = orl::winmem::live_blocks();
  EXPECT_EQ(run_font_pass(pass, [&](PassCharacter&) { called = true; }), kNoBuffers);
  // Clears the forced failure so that it cannot reach later allocations.
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  EXPECT_FALSE(called);
  // The run stops before either font is opened, so no target file appears.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
