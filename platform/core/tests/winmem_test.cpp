/*
 * Exercises the global memory blocks, the helpers built on them and the creation of objects from
 * runtime class records. The block tests compare the count of live blocks before and after, so a
 * leak or a double removal shows up as a difference. Failure injection is state of the whole
 * process: a test that turns it on must turn it off with fail_allocations(0, 0) before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/cobject.h"
#include "platform/core/winmem.h"

namespace {

TEST(WinMem, BlocksAreZeroFilledAndLocksNest) {
  long before = orl::winmem::live_blocks();
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  // A second lock gives the same address and raises the count to 2, so two unlocks are needed to
  // bring it back to 0.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h), 2u);
  GlobalUnlock(h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFlags(h), 0u);
  EXPECT_EQ(orl::winmem::live_blocks(), before + 1);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

// An empty block has a handle but no bytes. A null address from a lock therefore does not by
// itself mean that the handle is bad.
TEST(WinMem, EmptyBlockLocksToNull) {
  HGLOBAL h = GlobalAlloc(GHND, 0);
  ASSERT_NE(h, nullptr);  // size 0 succeeds
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(WinMem, ReallocKeepsContentsAndZeroesTheRest) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  std::memcpy(GlobalLock(h), "abcd", 4);
  GlobalUnlock(h);
  // From here on only the returned handle is used, as it is the one that replaces the old.
  HGLOBAL g = GlobalReAlloc(h, 8, GMEM_ZEROINIT);
  ASSERT_NE(g, nullptr);
  auto* p = static_cast<unsigned char*>(GlobalLock(g));
  EXPECT_EQ(std::memcmp(p, "abcd\0\0\0\0", 8), 0);
  EXPECT_EQ(GlobalSize(g), 8u);
  GlobalUnlock(g);
  GlobalFree(g);
}

TEST(WinMem, InjectedFailureGivesNullAndKeepsOldBlock) {
  HGLOBAL h = GlobalAlloc(GHND, 4);
  // Two failures are set up, one for the allocation and one for the reallocation; each call uses
  // up one of them.
  orl::winmem::fail_allocations(0, 2);
  EXPECT_EQ(GlobalAlloc(GHND, 4), nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 40, GMEM_ZEROINIT), nullptr);
  EXPECT_EQ(GlobalSize(h), 4u);  // the old block is intact
  orl::winmem::fail_allocations(0, 0);
  GlobalFree(h);
}

TEST(WinMemHelpers, AllocHandleSizesAndFailures) {
  struct Case { int bytes; bool ok; std::size_t size; };
  // A request for 0 bytes gives a block of 1 byte, so it can be locked to a real address. Negative
  // sizes give no block.
  const Case cases[] = {{0, true, 1}, {1, true, 1}, {100, true, 100}, {-1, false, 0}, {-100000, false, 0}};
  for (const Case& c : cases) {
    long before = orl::winmem::live_blocks();
    // The made-up handle shows that a failed call writes null instead of leaving the old value in
    // place.
    HGLOBAL h = reinterpret_cast<HGLOBAL>(0x1);  // overwritten in every case
    EXPECT_EQ(GlobalAllocHandle(&h, c.bytes), c.ok) << c.bytes;
    EXPECT_EQ(h != nullptr, c.ok) << c.bytes;
    EXPECT_EQ(GlobalSize(h), c.size) << c.bytes;
    if (c.ok) {
      auto* p = static_cast<unsigned char*>(GlobalLock(h));
      ASSERT_NE(p, nullptr);
      for (std::size_t i = 0; i < c.size; ++i) EXPECT_EQ(p[i], 0);
    }
    // In the failing cases the handle is null and this does nothing, so the same check of the
    // block count serves all cases.
    GlobalFreeHandle(&h);  // unlocks the locked block too
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(orl::winmem::live_blocks(), before) << c.bytes;
  }
  HGLOBAL none = nullptr;
  GlobalFreeHandle(&none);  // a null handle is left alone
  EXPECT_EQ(none, nullptr);

  orl::winmem::fail_allocations(0, 1);
  HGLOBAL h = reinterpret_cast<HGLOBAL>(0x1);
  EXPECT_FALSE(GlobalAllocHandle(&h, 8));
  EXPECT_EQ(h, nullptr);
  orl::winmem::fail_allocations(0, 0);
}

TEST(WinMemHelpers, AllocLockAndFreeLocked) {
  long before = orl::winmem::live_blocks();
  void* p = GlobalAllocLock(24);
  ASSERT_NE(p, nullptr);
  // The locked address is all the caller holds; the handle is found again from it.
  HGLOBAL h = GlobalHandle(p);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 24u);
  EXPECT_EQ(GlobalFlags(h), 1u);  // handed out locked
  EXPECT_EQ(orl::winmem::live_blocks(), before + 1);
  GlobalFreeLocked(&p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  // An address that belongs to no block stays as it is, and nothing is freed.
  int stack_word = 0;
  void* foreign = &stack_word;
  GlobalFreeLocked(&foreign);
  EXPECT_EQ(foreign, &stack_word);
  void* inner = GlobalAllocLock(16);
  // Blocks are found by their start address alone, so an address 4 bytes further in matches none
  // and the block stays live.
  void* middle = static_cast<char*>(inner) + 4;  // inside a block, not its start
  GlobalFreeLocked(&middle);
  EXPECT_EQ(middle, static_cast<char*>(inner) + 4);
  EXPECT_EQ(orl::winmem::live_blocks(), before + 1);
  GlobalFreeLocked(&inner);
  void* null_address = nullptr;
  GlobalFreeLocked(&null_address);
  EXPECT_EQ(null_address, nullptr);

  orl::winmem::fail_allocations(0, 1);
  // The failed allocation must leave no block behind, which the count after it confirms.
  EXPECT_EQ(GlobalAllocLock(8), nullptr);
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

// A minimal class for the runtime class test; the value of its member proves that the constructor
// ran.
class Shape : public CObject {
  DECLARE_DYNCREATE(Shape)
 public:
  int sides = 4;
};
IMPLEMENT_DYNCREATE(Shape, CObject)

TEST(RuntimeClass, CreatesByRecordAndByName) {
  CObject* o = RUNTIME_CLASS(Shape)->CreateObject();
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(Shape)));
  EXPECT_EQ(static_cast<Shape*>(o)->sides, 4);
  EXPECT_STREQ(o->GetRuntimeClass()->m_lpszClassName, "Shape");
  EXPECT_EQ(CRuntimeClass::FromName("Shape"), RUNTIME_CLASS(Shape));
  EXPECT_EQ(CRuntimeClass::FromName("NoSuchClass"), nullptr);
  // CObject's own record cannot create objects, so the result is null and not an instance.
  EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
  // The object from CreateObject belongs to the caller.
  delete o;
}

}  // namespace
