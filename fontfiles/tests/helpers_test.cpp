// Fortran-style helpers, the checked byte cursor and the safe rewrite.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "fontfiles/byte_cursor.h"
#include "fontfiles/fortran_style.h"
#include "platform/core/safe_write.h"
#include "test_support.h"

using namespace orl;

TEST(FortranStyle, PaddedTextIgnoresTrailingBlanks) {
  EXPECT_TRUE(ftn::padded_equal("next ", 5, "next"));     // blank-padded keyword
  EXPECT_TRUE(ftn::padded_equal("AB", 2, "AB   "));       // either side padded
  EXPECT_FALSE(ftn::padded_equal("nex", 3, "next"));      // a cut word is another word
  EXPECT_FALSE(ftn::padded_equal(" next", 5, "next"));    // leading blanks count
  EXPECT_EQ(ftn::trimmed_path("a/b\0\0  ", 7), "a/b");    // paths also drop zero bytes
  char f[5];
  ftn::padded_copy(f, 5, "AB");
  EXPECT_EQ(std::string(f, 5), "AB   ");
  ftn::padded_copy(f, 2, "ABC");
  EXPECT_EQ(std::string(f, 2), "AB");
}

TEST(FortranStyle, NintRoundsHalvesAwayFromZeroAndSaturates) {
  struct Case { double v; int want; } cases[] = {
      {2.5, 3}, {-2.5, -3}, {0.49999999999999994, 0},  // not floor(x + .5)
      {1e300, 2147483647}, {-1e300, -2147483647 - 1}, {0.0 / 0.0, 0},
      {-0.5, -1}, {-0.49999999999999994, 0}, {7.4999999, 7}, {-7.5000001, -8}, {4503599627370495.5, 2147483647},
      {2147483646.5, 2147483647}, {2147483646.49, 2147483646}, {-2147483647.5, -2147483647 - 1},
      {-2147483647.49, -2147483647}, {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1}};
  for (auto c : cases) EXPECT_EQ(ftn::nint(c.v), c.want) << c.v;
  EXPECT_EQ(ftn::trunc_i32(-2.7), -2);
  EXPECT_EQ(ftn::to_word(40000 - 65535), -25535);
}

TEST(FortranStyle, BlockWordForm) {
  struct Case { long n; int block, word; } cases[] = {
      {1, 0, 1}, {2048, 0, 2048},  // a multiple of 2048 is word 2048, never word 0
      {2049, 1, 1}, {2050, 1, 2}};  // 1024 points: 2050 words
  for (auto c : cases) {
    auto bw = ftn::to_block_word(c.n);
    EXPECT_EQ(bw.block, c.block) << c.n;
    EXPECT_EQ(bw.word, c.word) << c.n;
    EXPECT_EQ(ftn::from_block_word(bw.block, bw.word), c.n);
    auto p = ftn::position_of(c.n);
    EXPECT_EQ(ftn::absolute_index(p.record, p.word), c.n);
  }
}

TEST(ByteCursor, ReadsBothOrdersAndStopsAtTheEnd) {
  const std::uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0x05};
  ByteCursor c(b, sizeof b);
  EXPECT_EQ(c.u16le(), 0x0201);
  EXPECT_EQ(c.u16be(), 0x0304);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.u32le(), 0u);  // only one byte left: fails, reads nothing
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.pos(), 4u);
  EXPECT_EQ(c.u8(), 0);      // stays failed
  ByteCursor s(b, sizeof b);
  EXPECT_FALSE(s.seek(6));
  ByteSink out;
  out.u16be(0x0102);
  out.u32le(0x06050403);
  ByteCursor back(out.bytes());
  EXPECT_EQ(back.u16be(), 0x0102);
  EXPECT_EQ(back.u32le(), 0x06050403u);
}

namespace {
bool rewrite(const std::string& path, std::span<const unsigned char> bytes) {
  SafeFileWriter w(path);
  if (!w.open()) return false;
  w.write(bytes.data(), bytes.size());
  return w.commit();
}
}  // namespace

TEST(SafeWrite, ReplacesOnlyOnCommit) {
  test::ScratchDir dir;
  std::string p = dir.file("font.zk");
  test::write_bytes(p, {1, 2, 3});
  ::chmod(p.c_str(), 0640);
  {
    SafeFileWriter w(p);
    ASSERT_TRUE(w.open());
    w.write("abcd", 4);
    // destroyed without commit: the old file stays, the temporary goes
  }
  EXPECT_EQ(test::read_bytes(p), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_NE(::access((p + "_REO").c_str(), F_OK), 0);
  const unsigned char data[] = {9, 8};
  ASSERT_TRUE(rewrite(p, data));
  EXPECT_EQ(test::read_bytes(p), (std::vector<unsigned char>{9, 8}));
  struct stat st {};
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions kept
  // A link is rewritten where it points.
  std::string link = dir.file("link.zk");
  ASSERT_EQ(::symlink(p.c_str(), link.c_str()), 0);
  ASSERT_TRUE(rewrite(link, data));
  struct stat ls {};
  ::lstat(link.c_str(), &ls);
  EXPECT_TRUE(S_ISLNK(ls.st_mode));
  // A folder that cannot take the temporary file: refused, nothing changed.
  EXPECT_FALSE(rewrite(dir.file("missing/x.zk"), data));
}

// Two writers of one target at once (two processes saving the same file)
// write separate temporary files: both saves succeed, the target holds the
// last one whole, and no temporary file stays. A temporary file a writer
// left behind is taken over.
TEST(SafeWrite, TwoWritersOfOneTargetAtOnce) {
  test::ScratchDir dir;
  const std::string p = dir.file("font.vtm");
  test::write_bytes(p, {1});
  SafeFileWriter first(p), second(p);
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  EXPECT_NE(first.temp_path(), second.temp_path());
  first.write("first whole text", 16);
  second.write("second", 6);
  EXPECT_TRUE(first.commit());
  EXPECT_EQ(test::read_bytes(p), (std::vector<unsigned char>{'f', 'i', 'r', 's', 't', ' ', 'w', 'h', 'o', 'l', 'e',
                                                             ' ', 't', 'e', 'x', 't'}));
  EXPECT_TRUE(second.commit());
  EXPECT_EQ(test::read_bytes(p), (std::vector<unsigned char>{'s', 'e', 'c', 'o', 'n', 'd'}));
  EXPECT_NE(::access((p + "_REO").c_str(), F_OK), 0);
  EXPECT_NE(::access((p + "_REO.1").c_str(), F_OK), 0);

  test::write_bytes(p + "_REO", {7, 7, 7, 7, 7, 7, 7, 7});  // left by a writer that died
  const unsigned char data[] = {5, 4};
  ASSERT_TRUE(rewrite(p, data));
  EXPECT_EQ(test::read_bytes(p), (std::vector<unsigned char>{5, 4}));
  EXPECT_NE(::access((p + "_REO").c_str(), F_OK), 0);
}
