#include <gtest/gtest.h>

#include <cstring>

#include "memory/haspin/zkchardata.h"
#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"
#include "platform/core/resources.h"

namespace {

// Ends failure injection however a test leaves.
struct FailAllocations {
  FailAllocations(long after, long count) { orl::winmem::fail_allocations(after, count); }
  ~FailAllocations() { orl::winmem::fail_allocations(0, 0); }
};

ZKCharData CharWithPoints(unsigned n) {
  ZKCharData ch;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  return ch;
}

constexpr COLORREF Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

std::int32_t* const* const kPublished[] = {&pc, &ps, &pg, &pc0, &ps0, &pds};

TEST(GetMemory, GivesZeroFilledBlocksAndEmptyOnes) {
  long before = orl::winmem::live_blocks();
  HGLOBAL h = nullptr;
  ASSERT_EQ(GetMemory(&h, 64), 1);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0);
  // FreeHandle unlocks the block once, frees it and clears the handle.
  EXPECT_EQ(FreeHandle(&h), &h);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  HGLOBAL empty = nullptr;
  ASSERT_EQ(GetMemory(&empty, 0), 1);  // size 0 succeeds ...
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(GlobalLock(empty), nullptr);  // ... and locks to null
  FreeHandle(&empty);

  HGLOBAL none = nullptr;
  EXPECT_EQ(FreeHandle(&none), &none);  // a 0 handle is left alone
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(FreeHandle(nullptr), nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(GetMemory, FailureShowsString167AndGivesNullHandle) {
  orl::MessageBoxRecorder boxes;
  HGLOBAL h = reinterpret_cast<HGLOBAL>(&boxes);  // any stale value
  {
    FailAllocations fail(0, 1);
    EXPECT_EQ(GetMemory(&h, 16), 0);
  }
  EXPECT_EQ(h, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  // No program text: Haspin's own.
  EXPECT_EQ(boxes.boxes()[0].text, "No Enough Memory");
  EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, MB_OK);

  // The program's table is searched first.
  orl::StringTableRegistration program("TestProgram", orl::ModuleKind::Program,
                                       {{167, "program's own text"}});
  {
    FailAllocations fail(0, 1);
    EXPECT_EQ(GetMemory(&h, 16), 0);
  }
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "program's own text");

  // A negative size is a failure too, never a huge allocation.
  EXPECT_EQ(GetMemory(&h, -4), 0);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(GetMemory(nullptr, 4), 0);
}

TEST(HandleClass, RestoresTheLockCountOnlyWithTheFlag) {
  HGLOBAL h = nullptr;
  ASSERT_EQ(GetMemory(&h, 8), 1);
  GlobalLock(h);  // the owner holds one lock already
  {
    HandleClass lock(h, 1);
    EXPECT_NE(lock.Lock(), nullptr);
    EXPECT_EQ(GlobalFlags(h), 2u);
  }
  EXPECT_EQ(GlobalFlags(h), 1u);  // flag 1: back to its earlier count
  {
    HandleClass lock(h, 0);
    lock.Lock();
  }
  EXPECT_EQ(GlobalFlags(h), 2u);  // flag 0: left locked
  GlobalUnlock(h);

  HandleClass none;
  EXPECT_EQ(none.Lock(), nullptr);
  none.Unlock();
  none.Free();  // frees nothing

  HandleClass a(h, 1), b;
  b = a;  // copies handle and flag
  EXPECT_EQ(b.m_handle, h);
  EXPECT_EQ(b.m_unlock, 1);
  b.m_unlock = 0;
  b.Free();
  EXPECT_EQ(b.m_handle, nullptr);
  a.m_handle = nullptr;
}

TEST(GetTempBuffer, OwnsItsBlock) {
  long before = orl::winmem::live_blocks();
  {
    GetTempBuffer buf(400);
    EXPECT_EQ(buf.m_size, 400);
    auto* p = static_cast<std::int32_t*>(buf.Lock());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[99], 0);
    EXPECT_EQ(orl::winmem::live_blocks(), before + 1);
  }  // destroyed while locked: unlocked and freed
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  orl::MessageBoxRecorder boxes;
  FailAllocations fail(0, 1);
  GetTempBuffer failed(16);
  EXPECT_EQ(failed.m_handle, nullptr);
  EXPECT_EQ(failed.Lock(), nullptr);
  EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST(GetTempForZK, ZeroPointsGiveEmptyArraysThatCanGrow) {
  long before = orl::winmem::live_blocks();
  ZKCharData ch = CharWithPoints(0);
  {
    GetTempForZK tmp(&ch);
    EXPECT_EQ(tmp.m_capacity, 0);
    EXPECT_EQ(tmp.m_char, &ch);
    for (auto p : kPublished) EXPECT_EQ(*p, nullptr);
    EXPECT_TRUE(tmp.ExpandTemp());  // twice 0 is 0
    EXPECT_EQ(tmp.m_capacity, 0);
    EXPECT_TRUE(tmp.ExpandTemp(10));
    EXPECT_EQ(tmp.m_capacity, 10);
    for (GetTempBuffer* b : {&tmp.c, &tmp.s, &tmp.g, &tmp.c0, &tmp.s0, &tmp.ds})
      EXPECT_EQ(GlobalSize(b->m_handle), 40u);
    for (auto p : kPublished) EXPECT_NE(*p, nullptr);
    EXPECT_FALSE(tmp.ExpandTemp(-1));
    EXPECT_EQ(tmp.m_capacity, 10);
  }
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(GetTempForZK, GrowthKeepsContentsZeroesTheRestAndRepublishes) {
  ZKCharData ch = CharWithPoints(100);
  GetTempForZK tmp(&ch);
  ASSERT_EQ(tmp.m_capacity, 100);
  // Each array gets its own pattern through its published pointer.
  for (int a = 0; a < 6; ++a)
    for (int i = 0; i < 100; ++i) (*kPublished[a])[i] = a * 1000 + i + 1;
  ASSERT_TRUE(tmp.ExpandTemp());
  EXPECT_EQ(tmp.m_capacity, 200);
  const GetTempBuffer* bufs[] = {&tmp.c, &tmp.s, &tmp.g, &tmp.c0, &tmp.s0, &tmp.ds};
  for (int a = 0; a < 6; ++a) {
    EXPECT_EQ(GlobalSize(bufs[a]->m_handle), 800u);
    EXPECT_EQ(bufs[a]->m_size, 400);  // the construction value stays
    std::int32_t* p = *kPublished[a];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GlobalFlags(bufs[a]->m_handle), 1u);  // locked again, once
    // The published pointer is the block's current address.
    EXPECT_EQ(static_cast<void*>(p), GlobalLock(bufs[a]->m_handle));
    GlobalUnlock(bufs[a]->m_handle);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], a * 1000 + i + 1);
    for (int i = 100; i < 200; ++i) ASSERT_EQ(p[i], 0);
  }
}

TEST(GetTempForZK, FailedGrowthKeepsTheOldCapacityAndSaysSo) {
  orl::MessageBoxRecorder boxes;
  ZKCharData ch = CharWithPoints(8);
  GetTempForZK tmp(&ch);
  pc[7] = 42;
  {
    FailAllocations fail(2, 1);  // the third of the six reallocations fails
    EXPECT_FALSE(tmp.ExpandTemp(8));
  }
  EXPECT_EQ(tmp.m_capacity, 8);
  for (auto p : kPublished) ASSERT_NE(*p, nullptr);  // still locked and usable
  EXPECT_EQ(pc[7], 42);
  for (const GetTempBuffer* b : {&tmp.c, &tmp.s, &tmp.g, &tmp.c0, &tmp.s0, &tmp.ds})
    EXPECT_GE(GlobalSize(b->m_handle), 32u);
  EXPECT_TRUE(tmp.ExpandTemp(8));  // a later attempt can succeed
  EXPECT_EQ(tmp.m_capacity, 16);
  EXPECT_EQ(pc[7], 42);
}

TEST(GetTempForZK, FailedBufferPublishesNull) {
  orl::MessageBoxRecorder boxes;
  ZKCharData ch = CharWithPoints(4);
  FailAllocations fail(1, 1);  // c succeeds, s fails
  GetTempForZK tmp(&ch);
  EXPECT_NE(pc, nullptr);
  EXPECT_EQ(ps, nullptr);
  EXPECT_EQ(tmp.s.m_handle, nullptr);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  pc[3] = 11;
  EXPECT_TRUE(tmp.ExpandTemp());  // the failed buffer gets its block now
  EXPECT_EQ(tmp.m_capacity, 8);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(GlobalSize(tmp.s.m_handle), 32u);
  EXPECT_EQ(ps[7], 0);
  EXPECT_EQ(pc[3], 11);
}

TEST(WorkArrays, AllocateLockAndFree) {
  long before = orl::winmem::live_blocks();
  FreeTempArray();  // without AllocTempArray: nothing
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  ZKCharData empty = CharWithPoints(0);
  AllocTempArray(&empty);
  for (HGLOBAL h : {hc, hs, hg, hc0, hs0, hds}) EXPECT_NE(h, nullptr);
  for (auto p : kPublished) EXPECT_EQ(*p, nullptr);
  FreeTempArray();
  for (HGLOBAL h : {hc, hs, hg, hc0, hs0, hds}) EXPECT_EQ(h, nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  ZKCharData ch = CharWithPoints(5);
  AllocTempArray(&ch);
  EXPECT_EQ(GlobalSize(hg), 20u);
  EXPECT_EQ(GlobalFlags(hds), 1u);  // locked until FreeTempArray
  pds[4] = 7;
  AllocTempArray(&ch);  // a second call releases the first arrays
  EXPECT_EQ(orl::winmem::live_blocks(), before + 6);
  std::int32_t* last = pc;
  FreeTempArray();
  EXPECT_EQ(pc, last);  // addresses keep their old values
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(WorkArrays, FailedArrayIsNullAndTheRestAreStillMade) {
  orl::MessageBoxRecorder boxes;
  ZKCharData ch = CharWithPoints(3);
  {
    FailAllocations fail(1, 1);  // hs fails
    AllocTempArray(&ch);
  }
  EXPECT_EQ(hs, nullptr);
  EXPECT_EQ(ps, nullptr);
  for (HGLOBAL h : {hc, hg, hc0, hs0, hds}) EXPECT_NE(h, nullptr);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  FreeTempArray();
  for (HGLOBAL h : {hc, hs, hg, hc0, hs0, hds}) EXPECT_EQ(h, nullptr);
}

TEST(HaspinData, StartsZeroed) {
  for (int u = 0; u < 100; ++u) EXPECT_EQ(fp_rwsrwb[u], nullptr);
  EXPECT_EQ(pColTable, nullptr);
  EXPECT_EQ(pRasterFile, nullptr);
  EXPECT_EQ(ixka, 0);
  EXPECT_EQ(iCountOfPoints, 0);
  EXPECT_EQ(colStartColor, 0u);
}

TEST(RasterTables, ColourAndIntensityLookups) {
  COLORREF colors[3] = {Rgb(10, 20, 30), Rgb(200, 0, 0), Rgb(0, 0, 255)};
  RasterColorTable ct{3, colors};
  EXPECT_EQ(RasterTableColor(&ct, 1, 0), Rgb(10, 20, 30));  // index i is element i - 1
  EXPECT_EQ(RasterTableColor(&ct, 3, 0), Rgb(0, 0, 255));
  EXPECT_EQ(RasterTableColor(&ct, 4, 99), 99u);             // beyond the table
  EXPECT_EQ(RasterTableColor(&ct, 0, 99), 99u);             // 0: no table colour
  EXPECT_EQ(RasterTableColor(nullptr, 1, 99), 99u);

  RasterEntry entries[kRasterEntryCount] = {};
  entries[2].words[3] = 128;
  RasterTable rt{0, entries, nullptr};
  EXPECT_EQ(RasterTableIntensity(&rt, 2), 128);
  EXPECT_EQ(RasterTableIntensity(&rt, 256), -1);
  RasterTable unread{0, nullptr, nullptr};
  EXPECT_EQ(RasterTableIntensity(&unread, 2), -1);

  // c + (255 - c) * (1 - t / 255): t 255 keeps the colour, t 0 gives white.
  EXPECT_EQ(RasterLighten(Rgb(10, 20, 30), 255), Rgb(10, 20, 30));
  EXPECT_EQ(RasterLighten(Rgb(10, 20, 30), 0), Rgb(255, 255, 255));
  EXPECT_EQ(RasterLighten(Rgb(0, 0, 0), 51) & 0xFFu, 204u);
}

}  // namespace
