/*
 * Exercises the record class that owns a character's outline in global memory blocks: creation
 * through its runtime class, deep copying, self-assignment, a failed allocation and release. Fill
 * builds a record with five blocks, or eight when a second point set is asked for, and Handles
 * lets the checks walk those blocks by index. Most tests note the number of live blocks at the
 * start and compare against it at the end, so a leak or a missed release shows up as a wrong
 * count. Block contents are compared under a lock, and some tests also check that no lock is left
 * behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "fontfiles/zkchardata.h"
#include "memory/haspin/haspin.h"
#include "platform/core/msgbox.h"

namespace {

// A filled record: n points, `contours` contours, optionally a second set.
void Fill(ZKCharData& ch, unsigned n, int contours, int second) {
  // The header holds unsigned words, so the -20 below is stored as 65516 and has to be read back
  // through SignedWord.
  ch.m_header[ZKCharData::kCharNumber] = 101;
  ch.m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  ch.m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(-20);
  ch.m_rightLine = 700;
  ch.m_leftLine = -5;
  ch.m_nContours = contours;
  // The bytes run from 1 to 32, so no byte is zero and later checks can tell kept or copied bytes
  // from cleared ones.
  for (int i = 0; i < 32; ++i) ch.m_editorBlock[i] = static_cast<std::uint8_t>(i + 1);
  // Sizes are in bytes: 12 per contour entry, 2 per point kind and 4 per coordinate or selection
  // value. A failed ASSERT here leaves only Fill, not the calling test.
  ASSERT_EQ(GetMemory(&ch.m_hContours, contours * 12), 1);
  ASSERT_EQ(GetMemory(&ch.m_hKind, static_cast<int>(n * 2)), 1);
  ASSERT_EQ(GetMemory(&ch.m_hX, static_cast<int>(n * 4)), 1);
  ASSERT_EQ(GetMemory(&ch.m_hY, static_cast<int>(n * 4)), 1);
  ASSERT_EQ(GetMemory(&ch.m_hSelect, static_cast<int>(n * 4)), 1);
  {
    // The inner braces end the locks before Fill returns; otherwise the later checks for unlocked
    // blocks would fail.
    HandleClass c(ch.m_hContours, 1), k(ch.m_hKind, 1), x(ch.m_hX, 1), y(ch.m_hY, 1), s(ch.m_hSelect, 1);
    auto* ce = static_cast<ContourEntry*>(c.Lock());
    for (int i = 0; i < contours; ++i) ce[i] = ContourEntry{0, 1, 1, static_cast<std::int16_t>(i), 0x0102, 3};
    auto* kk = static_cast<std::int16_t*>(k.Lock());
    auto* xx = static_cast<float*>(x.Lock());
    auto* yy = static_cast<float*>(y.Lock());
    auto* ss = static_cast<std::int32_t*>(s.Lock());
    for (unsigned i = 0; i < n; ++i) {
      kk[i] = static_cast<std::int16_t>(12 + i % 4);
      // x is 1.5 times the index, which gives the 4.5 at index 3 and the 6.0 at index 4 that later
      // tests look for.
      xx[i] = 1.5f * i;
      yy[i] = -2.25f * i;
      ss[i] = static_cast<std::int32_t>(i % 2);
    }
  }
  // Without a second set its three handles stay null, so the record owns five blocks instead of
  // eight.
  if (second > 0) {
    ch.m_nPoints2 = second;
    ASSERT_EQ(GetMemory(&ch.m_hKind2, second * 2), 1);
    ASSERT_EQ(GetMemory(&ch.m_hX2, second * 4), 1);
    ASSERT_EQ(GetMemory(&ch.m_hY2, second * 4), 1);
    HandleClass x2(ch.m_hX2, 1);
    static_cast<float*>(x2.Lock())[second - 1] = 9.0f;
  }
}

// Indexes 0 to 4 are the first set and 5 to 7 the second. The handles are only lent; the record
// goes on owning the blocks.
HGLOBAL Handles(const ZKCharData& ch, int i) {
  const HGLOBAL all[] = {ch.m_hContours, ch.m_hKind, ch.m_hX, ch.m_hY, ch.m_hSelect,
                         ch.m_hKind2, ch.m_hX2, ch.m_hY2};
  return all[i];
}

// Sizes are compared first, so memcmp stays within both blocks. Zero-length blocks lock to null,
// and two of them count as equal.
bool SameBytes(HGLOBAL a, HGLOBAL b) {
  if (GlobalSize(a) != GlobalSize(b)) return false;
  HandleClass la(a, 1), lb(b, 1);
  const void* pa = la.Lock();
  const void* pb = lb.Lock();
  if (pa == nullptr || pb == nullptr) return pa == pb;
  return std::memcmp(pa, pb, GlobalSize(a)) == 0;
}

void ExpectNoBlockLocked(const ZKCharData& ch) {
  for (int i = 0; i < 8; ++i)
    if (Handles(ch, i) != nullptr) {
      // GlobalFlags carries the lock count in its low byte, so 0 means that every lock was matched
      // by an unlock.
      EXPECT_EQ(GlobalFlags(Handles(ch, i)), 0u) << "block " << i;
    }
}

TEST(ZKCharData, CreatedByItsRuntimeClassEmpty) {
  long before = orl::winmem::live_blocks();
  const CRuntimeClass* cls = RUNTIME_CLASS(ZKCharData);
  EXPECT_STREQ(cls->m_lpszClassName, "ZKCharData");
  // Schema 0xFFFF is how MFC marks a class that can be created dynamically but not serialized,
  // which is why IsSerializable is false below.
  EXPECT_EQ(cls->m_wSchema, 0xFFFFu);
  EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CObject));
  // CreateObject hands over a new object, and the pointer deletes it through the virtual
  // destructor of CObject.
  std::unique_ptr<CObject> obj(cls->CreateObject());
  ASSERT_NE(obj, nullptr);
  ASSERT_TRUE(obj->IsKindOf(RUNTIME_CLASS(ZKCharData)));
  EXPECT_FALSE(obj->IsSerializable());
  auto* ch = static_cast<ZKCharData*>(obj.get());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Handles(*ch, i), nullptr);
  for (std::uint16_t w : ch->m_header) EXPECT_EQ(w, 0);
  EXPECT_EQ(ch->m_nContours, 0);
  EXPECT_EQ(ch->m_nPoints2, 0);
  EXPECT_EQ(ch->m_rightLine, 0);
  obj.reset();  // destroying a never-filled record releases nothing
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(ZKCharData, AssignmentCopiesDeeply) {
  long before = orl::winmem::live_blocks();
  {
    ZKCharData src;
    Fill(src, 7, 2, 3);
    ZKCharData dst;
    Fill(dst, 2, 1, 0);  // what it held before is released
    dst = src;
    EXPECT_EQ(std::memcmp(dst.m_header, src.m_header, sizeof src.m_header), 0);
    EXPECT_EQ(std::memcmp(dst.m_editorBlock, src.m_editorBlock, 32), 0);
    EXPECT_EQ(dst.m_rightLine, 700);
    EXPECT_EQ(dst.m_leftLine, -5);
    EXPECT_EQ(dst.m_nContours, 2);
    EXPECT_EQ(dst.m_nPoints2, 3);
    EXPECT_EQ(dst.SignedWord(ZKCharData::kXMin), -20);
    for (int i = 0; i < 8; ++i) {
      EXPECT_NE(Handles(dst, i), Handles(src, i)) << "block " << i << " is shared";
      EXPECT_TRUE(SameBytes(Handles(dst, i), Handles(src, i))) << "block " << i;
    }
    ExpectNoBlockLocked(src);
    ExpectNoBlockLocked(dst);
    // Independent: changing the copy leaves the source alone.
    {
      HandleClass x(dst.m_hX, 1);
      // Index 3 of the source holds 1.5 * 3 = 4.5, so a shared block would show 123 there instead.
      static_cast<float*>(x.Lock())[3] = 123.0f;
    }
    // Declared after src and so destroyed before it, which unlocks the block before the record
    // frees it.
    HandleClass sx(src.m_hX, 1);
    EXPECT_EQ(static_cast<float*>(sx.Lock())[3], 4.5f);
    // Eight blocks for each record; the five that dst held before the assignment must be gone, or
    // the count would be 21.
    EXPECT_EQ(orl::winmem::live_blocks(), before + 16);
  }
  EXPECT_EQ(orl::winmem::live_blocks(), before);  // no block alive after destruction
}

TEST(ZKCharData, CopyWithoutSecondSetDropsTheTargetsOwn) {
  long before = orl::winmem::live_blocks();
  {
    ZKCharData src, dst;
    Fill(src, 3, 1, 0);
    // The target starts with eight blocks and the source with five, so the three of the second set
    // must be released and their handles cleared.
    Fill(dst, 3, 1, 4);
    dst = src;
    EXPECT_EQ(dst.m_nPoints2, 0);
    EXPECT_EQ(dst.m_hKind2, nullptr);
    EXPECT_EQ(dst.m_hX2, nullptr);
    EXPECT_EQ(dst.m_hY2, nullptr);
    ZKCharData copy(src);  // copy construction is deep as well
    EXPECT_NE(copy.m_hX, src.m_hX);
    EXPECT_TRUE(SameBytes(copy.m_hX, src.m_hX));
  }
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(ZKCharData, EmptyRecordCopiesHeaderLinesAndEditorBlockOnly) {
  ZKCharData src;
  // GetMemory has to succeed for zero bytes too, since Fill asserts each call.
  Fill(src, 0, 0, 0);
  ZKCharData dst;
  dst = src;
  for (HGLOBAL h : {dst.m_hContours, dst.m_hKind, dst.m_hX, dst.m_hY, dst.m_hSelect}) {
    ASSERT_NE(h, nullptr);  // zero-length blocks
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), nullptr);
  }
  EXPECT_EQ(dst.m_header[ZKCharData::kCharNumber], 101);
  EXPECT_EQ(dst.m_editorBlock[31], 32);
}

TEST(ZKCharData, SelfAssignmentLeavesItUnchanged) {
  long before = orl::winmem::live_blocks();
  {
    ZKCharData ch;
    Fill(ch, 5, 2, 2);
    HGLOBAL x = ch.m_hX;
    ZKCharData& alias = ch;
    ch = alias;
    // The same handle afterwards shows that the blocks were neither released nor allocated again.
    EXPECT_EQ(ch.m_hX, x);
    EXPECT_EQ(ch.PointCount(), 5u);
    HandleClass lx(ch.m_hX, 1);
    EXPECT_EQ(static_cast<float*>(lx.Lock())[4], 6.0f);
  }
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(ZKCharData, FailedAllocationSkipsThatBlockOnly) {
  // Catches the message box that the failed allocation raises, so that it can be counted.
  orl::MessageBoxRecorder boxes;
  ZKCharData src;
  Fill(src, 4, 1, 0);
  ZKCharData dst;
  orl::winmem::fail_allocations(1, 1);  // the x array of the copy fails
  dst = src;
  // Ends the forced failure before the checks and any later allocation.
  orl::winmem::fail_allocations(0, 0);
  EXPECT_EQ(dst.m_hX, nullptr);
  EXPECT_NE(dst.m_hY, nullptr);
  EXPECT_TRUE(SameBytes(dst.m_hY, src.m_hY));
  EXPECT_EQ(boxes.boxes().size(), 1u);
  ExpectNoBlockLocked(dst);
}

TEST(ZKCharData, ResetFreesNothingAndReleaseIsRepeatable) {
  long before = orl::winmem::live_blocks();
  ZKCharData ch;
  Fill(ch, 3, 1, 0);
  // Saved first because Reset clears the handles without freeing; after it the record can no
  // longer reach these blocks.
  const HGLOBAL held[] = {ch.m_hContours, ch.m_hKind, ch.m_hX, ch.m_hY, ch.m_hSelect};
  ch.Reset();
  EXPECT_EQ(ch.m_hX, nullptr);
  EXPECT_EQ(ch.PointCount(), 0u);
  EXPECT_EQ(ch.m_editorBlock[0], 1);  // the editor block keeps its bytes
  EXPECT_EQ(orl::winmem::live_blocks(), before + 5);  // Reset released nothing
  for (HGLOBAL h : held) ZKCharData::ReleaseBlock(h);  // the caller's to release
  ZKCharData::ReleaseBlock(nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);

  // The destructor's step on a live record, run twice, then refilling and
  // destruction: each block is freed exactly once.
  auto* rec = static_cast<ZKCharData*>(RUNTIME_CLASS(ZKCharData)->CreateObject());
  // Two contours, six points and a second set of one point make eight blocks.
  Fill(*rec, 6, 2, 1);
  EXPECT_EQ(orl::winmem::live_blocks(), before + 8);
  rec->ReleaseAll();
  rec->ReleaseAll();
  EXPECT_EQ(rec->m_nPoints2, 0);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  // A released record can be filled again, and the delete below frees just these five new blocks.
  Fill(*rec, 2, 1, 0);
  delete rec;
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

}  // namespace
