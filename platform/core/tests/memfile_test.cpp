// Memory files: archives over them, bounds, growth and block ownership.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/core/archive.h"
#include "platform/core/memfile.h"

namespace {

TEST(MemFile, ArchiveRoundTripThroughASharedBlock) {
  long before = orl::winmem::live_blocks();
  CSharedFile out;
  {
    CArchive ar(&out, CArchive::store);
    ar << 7 << CString("Regular") << 2.5f;
    ar.Close();
  }
  HGLOBAL h = out.Detach();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 4u + 1u + 7u + 4u);  // int, length byte, text, float
  EXPECT_EQ(out.GetLength(), 0);                // the bytes went with the block
  {
    CSharedFile in;
    in.SetHandle(h, FALSE);
    CArchive ar(&in, CArchive::load);
    int n = 0;
    CString s;
    float f = 0;
    ar >> n >> s >> f;
    EXPECT_EQ(n, 7);
    EXPECT_EQ(s, CString("Regular"));
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(in.Detach(), h);  // handed back, not freed
  }
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(orl::winmem::live_blocks(), before);
}

TEST(MemFile, TruncatedBlockRaisesAndOwnedBlockIsFreed) {
  long before = orl::winmem::live_blocks();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3);  // a string of length 9 cut after 2 bytes
  auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
  p[0] = 9, p[1] = 'A', p[2] = 'b';
  GlobalUnlock(h);
  bool raised = false;
  {
    CSharedFile in;
    in.SetHandle(h);  // owned from here on
    try {
      CArchive ar(&in, CArchive::load);
      CString s;
      ar >> s;
    } catch (const CArchiveException& e) {
      raised = e.m_cause == CArchiveException::endOfFile;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(orl::winmem::live_blocks(), before);  // freed with the file
}

TEST(MemFile, ReadsStopAtTheEndAndSeeksStayInRange) {
  const BYTE bytes[] = {1, 2, 3, 4, 5};
  CMemFile f(bytes, 5);  // fixed size
  BYTE buf[8] = {};
  EXPECT_EQ(f.Seek(3, CFile::begin), 3);
  EXPECT_EQ(f.Read(buf, 8), 2u);  // only what is left
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(f.Read(buf, 8), 0u);
  EXPECT_EQ(f.Seek(-6, CFile::end), -1);  // before the start: refused
  EXPECT_EQ(f.GetPosition(), 5);
  EXPECT_EQ(f.Seek(10, CFile::begin), 10);  // past the end reads nothing
  EXPECT_EQ(f.Read(buf, 1), 0u);
  EXPECT_FALSE(f.Write(buf, 1));  // cannot grow
  EXPECT_EQ(f.GetLength(), 5);

  CMemFile g(16);
  EXPECT_EQ(g.Seek(4, CFile::begin), 4);
  const BYTE x = 9;
  EXPECT_TRUE(g.Write(&x, 1));  // the gap is zeros
  EXPECT_EQ(g.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0, 9}));
  EXPECT_TRUE(g.SetLength(2));
  EXPECT_EQ(g.GetPosition(), 2);
  EXPECT_FALSE(g.SetLength(-1));
}

}  // namespace
