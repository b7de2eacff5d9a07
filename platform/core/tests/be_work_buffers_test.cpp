/*
 * Exercises two layers that share one set of global memory blocks: finding a block's handle from
 * its locked address, and the work buffers that are allocated as such blocks. The buffer test
 * compares live block counts with the one taken at its start, so a leak shows up as a difference.
 */
#include <gtest/gtest.h>

#include "platform/core/be_work_buffers.h"
#include "platform/core/winmem.h"

namespace {

TEST(GlobalHandle, FindsTheBlockOfALockedAddressOnly) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalHandle(p + 1), nullptr);  // inside the block, not its start
  EXPECT_EQ(GlobalHandle(nullptr), nullptr);
  int local = 0;
  EXPECT_EQ(GlobalHandle(&local), nullptr);
  GlobalUnlock(h);
  HGLOBAL g = GlobalReAlloc(h, 1 << 20, 0);  // likely moves the block
  ASSERT_EQ(g, h);
  void* q = GlobalLock(g);
  EXPECT_EQ(GlobalHandle(q), g);
  // If the block grew in place, p is still its start and is rightly found, so the check applies
  // only after a move.
  if (q != p) {
    EXPECT_EQ(GlobalHandle(p), nullptr);
  }
  GlobalUnlock(g);
  GlobalFree(g);
  EXPECT_EQ(GlobalHandle(q), nullptr);  // freed blocks are forgotten
}

TEST(BeWorkBuffers, AllocatesAllSevenOrNone) {
  const long before = orl::winmem::live_blocks();
  BeWorkBuffers b;
  ASSERT_TRUE(allocate_be_work_buffers(&b));
  EXPECT_EQ(orl::winmem::live_blocks(), before + 7);
  EXPECT_EQ(b.font_capacity, 300000);
  EXPECT_EQ(b.char_header_capacity, 100);
  EXPECT_EQ(b.directory_capacity, 6000);
  EXPECT_EQ(b.point_data_capacity, 300000);
  EXPECT_EQ(b.point_capacity, 30000);
  // 300000 elements in 600000 bytes is two bytes each; 30000 in 120000 is four.
  EXPECT_EQ(GlobalSize(GlobalHandle(b.font)), 600000u);
  EXPECT_EQ(GlobalSize(GlobalHandle(b.x)), 120000u);
  EXPECT_EQ(b.font[299999], 0);
  EXPECT_EQ(b.y[29999], 0.0f);
  release_be_work_buffers(&b);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  EXPECT_EQ(b.font, nullptr);
  EXPECT_EQ(b.point_capacity, 0);

  for (long fail_at = 0; fail_at < 7; ++fail_at) {
    // The failure moves one allocation further per round, so with fail_at 3 the blocks already
    // obtained must be given back.
    orl::winmem::fail_allocations(fail_at, 1);
    BeWorkBuffers c;
    EXPECT_FALSE(allocate_be_work_buffers(&c)) << fail_at;
    orl::winmem::fail_allocations(0, 0);
    EXPECT_EQ(orl::winmem::live_blocks(), before) << fail_at;
    EXPECT_TRUE(c.font == nullptr && c.char_header == nullptr && c.directory == nullptr &&
                c.point_data == nullptr && c.kinds == nullptr && c.x == nullptr && c.y == nullptr);
    EXPECT_EQ(c.font_capacity + c.char_header_capacity + c.directory_capacity + c.point_data_capacity +
                  c.point_capacity,
              0);
  }
}

}  // namespace
