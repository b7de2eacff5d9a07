/*
 * Tests CArchive by storing values to a byte vector or a file and loading them back. Expected
 * bytes are written out by hand, so the stored format itself is pinned and not just the agreement
 * of writer and reader. Further cases feed cut or malformed input and a failing device, and check
 * the cause of the exception raised.
 */
#include "platform/core/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> stored_string(std::size_t n) {
  std::vector<std::uint8_t> out;
  CArchive ar(out);
  ar << CString(std::string(n, 'x'));
  return out;
}

TEST(CArchive, EveryTypeRoundTripsLittleEndian) {
  std::vector<std::uint8_t> bytes;
  {
    // The block ends the archive before the bytes are examined.
    CArchive ar(bytes);
    ar << BYTE(0xAB) << WORD(0x1234) << short(-2) << int(-123456789) << UINT(0xDEADBEEF) << 1.5f << -0.1
       << CString("text") << CString();
  }
  // The byte layout: values little-endian, no padding, strings as prefix and bytes.
  const std::vector<std::uint8_t> head = {0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xEB, 0x32, 0xA4, 0xF8,
                                          0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0xC0, 0x3F};
  // The head takes 1+2+2+4+4+4 = 17 bytes; the double adds 8, "text" 5 with its prefix and the
  // empty string 1, which makes 31.
  ASSERT_EQ(bytes.size(), head.size() + 8 + 5 + 1);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  EXPECT_EQ(bytes[head.size() + 8], 4);
  EXPECT_EQ(bytes.back(), 0) << "an empty string is its zero length";

  CArchive in{std::span<const std::uint8_t>(bytes)};
  // The string e starts with "old" to show that loading an empty string clears what was there.
  BYTE b; WORD w; short s; int i; UINT u; float f; double d; CString t, e("old");
  in >> b >> w >> s >> i >> u >> f >> d >> t >> e;
  EXPECT_EQ(b, 0xAB);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(i, -123456789);
  EXPECT_EQ(u, 0xDEADBEEFu);
  EXPECT_EQ(f, 1.5f);
  // Exact comparison is right here, although 0.1 has no exact binary form: the same bits have to
  // come back.
  EXPECT_EQ(d, -0.1);
  EXPECT_EQ(t, "text");
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_EQ(in.Read(&b, 1), 0u) << "nothing left";
}

// Covers both sides of each change of prefix form. A length of 300 is 0x012C, stored as 0xFF,
// 0x2C, 0x01; 65534 needs seven prefix bytes, as its 16-bit form would be the marker 0xFFFE.
TEST(CArchive, StringLengthPrefixes) {
  struct Case {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
  } cases[] = {
      {254, {0xFE}},                                     // below 255: one byte
      {255, {0xFF, 0xFF, 0x00}},                         // 0xFF and a 16-bit length
      {300, {0xFF, 0x2C, 0x01}},
      {65533, {0xFF, 0xFD, 0xFF}},                       // the largest 16-bit length
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},  // 0xFFFE marks 16-bit characters: 32-bit form
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> b = stored_string(c.length);
    ASSERT_EQ(b.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), b.begin())) << c.length;
    CArchive in{std::span<const std::uint8_t>(b)};
    CString s;
    in >> s;
    EXPECT_EQ(static_cast<std::size_t>(s.GetLength()), c.length);
  }
}

TEST(CArchive, TruncationAtEveryByteRaisesEndOfFile) {
  std::vector<std::uint8_t> bytes;
  {
    CArchive ar(bytes);
    ar << CString(std::string(300, 'p')) << 7 << 2.5f << WORD(9);
  }
  // The full stream has 3+300+4+4+2 = 313 bytes, so the cuts run from 0 to 312. They fall inside
  // the prefix, the text and each number, and the last one lacks a single byte of the WORD.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    CArchive in{std::span<const std::uint8_t>(bytes.data(), cut)};
    CString s;
    int i = 0;
    float f = 0;
    WORD w = 0;
    try {
      in >> s >> i >> f >> w;
      ADD_FAILURE() << "no exception at " << cut;
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
  }
}

TEST(CArchive, AbsurdLengthsAndSixteenBitStringsAreRefused) {
  // A 32-bit length of 4 GB - 2 with three bytes behind it.
  const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  // A 64-bit length.
  const std::vector<std::uint8_t> huge64 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'};
  // The marker 0xFFFE, then length 1 and one complete 16-bit character: no byte is missing, so the
  // refusal must come from the marker.
  const std::vector<std::uint8_t> wide = {0xFF, 0xFE, 0xFF, 0x01, 'a', 0};
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    int cause;
  } cases[] = {{&huge, CArchiveException::endOfFile},
               {&huge64, CArchiveException::endOfFile},
               {&wide, CArchiveException::badSchema}};
  for (const Case& c : cases) {
    CArchive in{std::span<const std::uint8_t>(*c.bytes)};
    CString s("kept");
    try {
      in >> s;
      ADD_FAILURE();
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause);
    }
    // A refused load must leave the target string as it was.
    EXPECT_EQ(s, "kept");
  }
}

TEST(CArchive, FileArchiveWithSmallBuffer) {
  char tmpl[] = "/tmp/orl_archive_XXXXXX";
  // mkstemp creates the file to reserve its name; the descriptor is closed because CFile opens the
  // file again by name.
  const int fd = ::mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    CFile f;
    ASSERT_TRUE(f.Open(tmpl, CFile::modeCreate | CFile::modeWrite));
    CArchive ar(&f, CArchive::store, 7);  // buffer smaller than a string
    ar << CString("TVX header text") << 15000 << 25.0f << CString(std::string(70000, 'z'));
    ar.Close();
  }
  {
    CFile f;
    ASSERT_TRUE(f.Open(tmpl, CFile::modeRead));
    // The sum follows the four stored items: prefix and 15 characters, int, float, then a
    // seven-byte prefix and 70000 characters. Buffering must add or lose nothing.
    EXPECT_EQ(f.GetLength(), 1 + 15 + 4 + 4 + 7 + 70000);
    // With 5 bytes instead of 7, the buffer boundaries fall at other places than in writing.
    CArchive ar(&f, CArchive::load, 5);
    CString h, big;
    int n;
    float x;
    ar >> h >> n >> x >> big;
    EXPECT_EQ(h, "TVX header text");
    EXPECT_EQ(n, 15000);
    EXPECT_EQ(x, 25.0f);
    EXPECT_EQ(big.GetLength(), 70000);
    // Loading from a loading archive is fine, storing is refused.
    try {
      ar << 1;
      ADD_FAILURE();
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, CArchiveException::readOnly);
    }
  }
  std::remove(tmpl);
}

TEST(CArchive, FailedFileWriteRaisesOnClose) {
  CFile f;
  // On Linux this device opens normally and fails each write as a full disk would; systems without
  // it skip the test.
  if (!f.Open("/dev/full", CFile::modeWrite)) GTEST_SKIP() << "no /dev/full";
  // Without stdio buffering the error shows at the write itself and not at a later flush. setvbuf
  // has to come before any other operation on the stream.
  std::setvbuf(f.m_pStream, nullptr, _IONBF, 0);
  CArchive ar(&f, CArchive::store);
  // Outside the try block, so the test expects these eight bytes to be accepted and the failure to
  // surface in Close.
  ar << 1 << 2;
  try {
    ar.Close();
    ADD_FAILURE() << "a failed write must not pass as success";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::genericException);
  }
}

}  // namespace
