/*
 * Drives Kodrel's calls through the Font wrapper against files in scratch directories, checking
 * statuses, the work buffers and the bytes on disk. Many tests start from three_char_font, which
 * writes and saves a small font; a second Font then opens the path, so what it reads has been
 * through the file. Nothing reaches the file for good until update, and a Font dropped before that
 * leaves the old bytes. The mode letter tells how the font is held: 's' whole in the buffer, 'b'
 * by records, and 'S' or 'B' for the same with swapped bytes. Index entries start at word 72 and
 * take three words each: number, block, word.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "befile/tests/kodrel_support.h"
#include "fontfiles/tests/test_support.h"
#include "platform/core/winmem.h"

namespace {

using kodrel::test::Font;
using kodrel::test::Points;
using kodrel::test::square;
using orl::test::read_bytes;
using orl::test::ScratchDir;
using orl::test::write_bytes;

// Takes a byte offset, not a word index: byte 6 is word 3 and byte 98 is word 49. The explicit
// length keeps zero bytes in the result, which the name checks compare.
std::string text_at(const std::int16_t* h, int byte, int n) {
  return std::string(reinterpret_cast<const char*>(h) + byte, static_cast<std::size_t>(n));
}

// The count includes the entries for the directory itself and the descriptor opened to list it.
// These add the same amount on each call, so only the difference between two calls means anything.
int open_descriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (::readdir(d) != nullptr) ++n;
  ::closedir(d);
  return n;
}

// A font of three characters written through Kodrel and saved.
std::string three_char_font(const ScratchDir& dir, const std::string& name = "three.be") {
  std::string path = dir.file(name);
  Font f(20);
  EXPECT_EQ(f.open(path), 0);
  EXPECT_EQ(f.write(65, square(10, 0, 500), 600), 0);
  // 40000 does not fit a signed 16-bit word, so its index word is negative and must be read back
  // as unsigned. Writing it before 66 also makes the order of the index differ from the order of
  // the numbers.
  EXPECT_EQ(f.write(40000, square(-50, -200, 300), 400), 0);
  EXPECT_EQ(f.write(66, square(0, 0, 100), 200), 0);
  EXPECT_EQ(f.update(), 0);
  return path;
}

TEST(KodrelNext, WalksTheNumbersInOrderAndEndsWith18) {
  ScratchDir dir;
  std::string path = three_char_font(dir);
  Font f(21);
  ASSERT_EQ(f.open(path), 0);
  EXPECT_EQ(f.mode, 's');
  // Starting below the lowest number makes the first "next" return 65. Each call then goes on from
  // the number the last one left in n.
  int n = -1;
  std::vector<int> seen;
  Points p;
  while (f.read(&n, &p, true) == 0) {
    seen.push_back(n);
    EXPECT_EQ(f.last_count, 5);
  }
  // The index holds 65, 40000, 66 as written, so this order shows that the walk compares numbers,
  // and compares them unsigned; signed, 40000 would be -25536 and come first.
  EXPECT_EQ(seen, (std::vector<int>{65, 66, 40000}));
  // Asking again after the end must give 18 once more and not start over.
  int st = f.read(&n, &p, true);
  EXPECT_EQ(st, 18);
  EXPECT_EQ(f.last_count, 0);
  // By number: the points come back as written, the widths in font units.
  n = 40000;
  ASSERT_EQ(f.read(&n, &p), 0);
  EXPECT_EQ(p, square(-50, -200, 300));
  EXPECT_EQ(f.hdr[8], 400.0f);
  EXPECT_EQ(f.hdr[16], 1.0f);
  EXPECT_EQ(f.hdr[3], 40000.0f);
}

TEST(KodrelRead, AMissingNumberGives18AndLeavesTheBuffers) {
  ScratchDir dir;
  std::string path = three_char_font(dir);
  Font f(22);
  ASSERT_EQ(f.open(path), 0);
  int n = 65;
  Points p;
  ASSERT_EQ(f.read(&n, &p), 0);
  // The snapshots are taken after a good read, so a miss that cleared or partly filled the work
  // blocks would show up as a difference.
  std::vector<float> hdr(f.hdr, f.hdr + 17), xs(f.x, f.x + 5);
  std::vector<std::int16_t> dirw(f.dir, f.dir + 8), buf(f.buf, f.buf + 4096);
  n = 67;
  EXPECT_EQ(f.read(&n, &p), 18);
  EXPECT_EQ(f.last_count, 0);
  EXPECT_EQ(std::vector<float>(f.hdr, f.hdr + 17), hdr);
  EXPECT_EQ(std::vector<float>(f.x, f.x + 5), xs);
  EXPECT_EQ(std::vector<std::int16_t>(f.dir, f.dir + 8), dirw);
  EXPECT_EQ(std::vector<std::int16_t>(f.buf, f.buf + 4096), buf);
}

TEST(KodrelOpen, AMissingFileIsCreatedWithANameFromItsPath) {
  // The name is what follows the last slash, backslash or colon. Its stem is cut or padded around
  // the extension to fill 14 bytes: "VeryLongFontName.be" keeps ten letters, then ".be" and one
  // blank. A path without an extension gets ".be".
  struct Case {
    const char* path;
    const char* file_name;  // header words 3..9
  } cases[] = {
      {"Sample.be", "Sample.be     "},
      {"abc", "abc.be        "},
      {"C:\\fonts\\Sample.be", "Sample.be     "},
      {"drive:Name.x.be", "Name.x.be     "},
      {"sub/VeryLongFontName.be", "VeryLongFo.be "},
  };
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = dir.file(c.path);
    Font f(23);
    ASSERT_EQ(f.open(path), 0);
    EXPECT_EQ(f.mode, 's');
    EXPECT_EQ(text_at(f.buf, 6, 14), c.file_name);
    EXPECT_EQ(text_at(f.buf, 98, 2), "be");
    EXPECT_EQ(f.buf[0], 72);
    EXPECT_EQ(f.buf[60], 1000);
    EXPECT_EQ(f.buf[61], 666);
    EXPECT_EQ(f.buf[62], 250);
    for (int w = 50; w <= 55; ++w) EXPECT_EQ(f.buf[w], 0) << w;
    EXPECT_EQ(f.update(), 0);
    auto bytes = read_bytes(path);
    // A font without characters still takes one full record of 2048 words, which is 4096 bytes.
    ASSERT_EQ(bytes.size(), 4096u);
    for (int w = 50; w <= 55; ++w) EXPECT_EQ(orl::test::word_le(bytes, w), 0) << "saved date word " << w;
  }
  Font f(23);
  EXPECT_EQ(f.open(dir.file("missing/dir/x.be")), 102);
}

TEST(KodrelOpen, FontValuesOfAnExistingFontAreSettled) {
  // Word 60 falls back to 1000 when it is zero or negative. A zero word 61 becomes two thirds of
  // word 60 and a zero word 62 a quarter, both cut to whole numbers: 2048 gives 1365 and 512.
  // Nonzero values stay, as the 700 in the fourth row shows.
  struct Case {
    int w60, w61, w62;
    int want60, want61, want62;
  } cases[] = {
      {0, 0, 0, 1000, 666, 250},
      {-5, 0, 0, 1000, 666, 250},
      {2048, 0, 0, 2048, 1365, 512},
      {2048, 700, 0, 2048, 700, 512},
      {1000, 500, 300, 1000, 500, 300},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    std::string path = three_char_font(dir);
    auto bytes = read_bytes(path);
    // Patches a word low byte first, the order in which the fixture is saved; -5 becomes the bytes
    // fb ff.
    auto put = [&](int w, int v) {
      bytes[2 * w] = static_cast<unsigned char>(v & 0xff);
      bytes[2 * w + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    };
    put(60, c.w60);
    put(61, c.w61);
    put(62, c.w62);
    write_bytes(path, bytes);
    Font f(24);
    ASSERT_EQ(f.open(path), 0);
    EXPECT_EQ(f.buf[60], c.want60);
    EXPECT_EQ(f.buf[61], c.want61);
    EXPECT_EQ(f.buf[62], c.want62);
  }
}

TEST(KodrelInitFontHeader, WritesTheNameFromByte6AndAnEmptyIndex) {
  // The name field is 12 bytes. A short name is padded with blanks to ten and the last two bytes
  // are zero; an eleven-letter name leaves one zero, and a longer one is cut at twelve. Unlike the
  // name OpenBEFont makes, no extension is added.
  struct Case {
    const char* name;
    std::string bytes6to17;
  } cases[] = {
      {"D:\\out\\Light", std::string("Light     ") + std::string(2, '\0')},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"},
      {"/tmp/out/Eleven12345", std::string("Eleven12345") + std::string(1, '\0')},
      {"", std::string(10, ' ') + std::string(2, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler is neither zero nor blank, so a header word that was skipped, or one written past
    // word 71, can be told from a set one.
    std::vector<std::int16_t> h(200, 0x5555);
    // Two arguments exceed 16 bits on purpose: 2048 + 65536 must come out as 2048, and 65535 as
    // -1.
    InitFontHeader(h.data(), c.name, 700, 2048 + 65536, 1000, 400, 2400, 160, -120, 65535);
    EXPECT_EQ(text_at(h.data(), 6, 12), c.bytes6to17);
    EXPECT_EQ(h[0], 72);
    EXPECT_EQ(h[1], 55);
    EXPECT_EQ(h[2], 0);
    for (int w = 9; w <= 47; ++w) EXPECT_EQ(text_at(h.data(), 2 * w, 2), "  ") << w;
    EXPECT_EQ(h[48], 0);
    EXPECT_EQ(text_at(h.data(), 98, 2), "BE");
    for (int w = 50; w <= 55; ++w) EXPECT_EQ(h[w], 0);
    EXPECT_EQ(h[56], 12);
    EXPECT_EQ(h[57], 1);
    EXPECT_EQ(h[58], 0);
    EXPECT_EQ(std::vector<std::int16_t>(h.begin() + 59, h.begin() + 67),
              (std::vector<std::int16_t>{700, 2048, 1000, 400, 2400, 160, -120, -1}));
    EXPECT_EQ(h[67], 0);
    EXPECT_EQ(h[68], 1);
    EXPECT_EQ(h[69], 3);
    EXPECT_EQ(h[70], 1);
    EXPECT_EQ(h[71], 1024);
    EXPECT_EQ(h[72], 0x5555);  // nothing behind the header is touched
  }
}

TEST(KodrelInitFontHeader, ATargetStartedAfreshKeepsNothingOfTheOldFile) {
  ScratchDir dir;
  // An old font held whole, and one far larger than the buffer (record mode).
  const std::string small = three_char_font(dir), large = dir.file("large.be");
  {
    // 80 characters of 2400 points are 192000 coordinate pairs, more than the 300000-word buffer
    // can hold, so the old file is one that cannot be loaded whole.
    Points big;
    for (int i = 0; i < 2400; ++i) big.add(i == 0 ? 12 : 13, static_cast<float>(i % 89), static_cast<float>(i / 89));
    Font f(25);
    ASSERT_EQ(f.open(large), 0);
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(f.write(c, big), 0);
    ASSERT_EQ(f.update(), 0);
  }
  for (const std::string& path : {small, large}) {
    SCOPED_TRACE(path);
    {
      Font f(25);
      ASSERT_EQ(f.open(path), 0);
      f.init("target");
      ASSERT_EQ(f.write(300, square(0, 0, 10)), 0);
      // Block and word count from 1, so (1, 1025) is buffer word 1024, the first one after the
      // 1024 words a fresh header marks as used.
      EXPECT_EQ(f.buf[72], 300);  // index entry (300, 1, 1025)
      EXPECT_EQ(f.buf[73], 1);
      EXPECT_EQ(f.buf[74], 1025);
      ASSERT_EQ(f.update(), 0);
    }
    Font g(26);
    ASSERT_EQ(g.open(path), 0);
    EXPECT_EQ(g.mode, 's');
    int n = -1;
    std::vector<int> seen;
    Points p;
    while (g.read(&n, &p, true) == 0) seen.push_back(n);
    EXPECT_EQ(seen, std::vector<int>{300});
    n = 300;
    ASSERT_EQ(g.read(&n, &p), 0);
    EXPECT_EQ(p, square(0, 0, 10));
    // The large file must shrink to one record as well; leftover records behind the new font would
    // make it longer.
    EXPECT_EQ(read_bytes(path).size(), 4096u);
  }
}

TEST(KodrelMemory, AllocationIsAllOrNothingAndReleaseFreesEveryBlock) {
  const long before = orl::winmem::live_blocks();
  {
    Font f(27);
    EXPECT_EQ(orl::winmem::live_blocks(), before + 7);
    EXPECT_EQ(f.buf_cap, 300000);
    EXPECT_EQ(f.hdr_cap, 100);
    EXPECT_EQ(f.dir_cap, 6000);
    EXPECT_EQ(f.pts_cap, 300000);
    EXPECT_EQ(f.point_cap, 30000);
  }
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  // Five allocations succeed and the sixth fails, so the five blocks already taken have to be
  // given back before the call returns.
  orl::winmem::fail_allocations(5, 1);  // the sixth block
  Font g(27);
  // The failure setting outlives the Font, so it is switched off here before anything else
  // allocates.
  orl::winmem::fail_allocations(0, 0);
  EXPECT_TRUE(g.buf == nullptr && g.hdr == nullptr && g.dir == nullptr && g.pts == nullptr && g.kinds == nullptr &&
              g.x == nullptr && g.y == nullptr);
  EXPECT_EQ(g.buf_cap + g.hdr_cap + g.dir_cap + g.pts_cap + g.point_cap, 0);
  // g is still alive here, so the balance shows that the failed allocation cleaned up itself and
  // did not wait for the release.
  EXPECT_EQ(orl::winmem::live_blocks(), before);
  EXPECT_EQ(g.open("whatever.be"), 101);  // no buffer, no file
  EXPECT_FALSE(std::filesystem::exists("whatever.be"));
}

TEST(KodrelUnits, ReopeningAUnitOrReleasingItsBuffersClosesTheFile) {
  ScratchDir dir;
  std::string a = three_char_font(dir, "a.be"), b = dir.file("b.be");
  {
    Font f(28);
    ASSERT_EQ(f.open(b), 0);
    ASSERT_EQ(f.write(300, square(0, 0, 1)), 0);
    ASSERT_EQ(f.update(), 0);
  }
  const auto a_bytes = read_bytes(a), b_bytes = read_bytes(b);
  const int fds = open_descriptors();
  {
    Font f(28);
    // i runs to 19, which is odd, so a.be is the last file opened. Without the close on reopening,
    // the loop would leave 20 descriptors open instead of one.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(f.open(i % 2 ? a : b), 0);
    EXPECT_EQ(open_descriptors(), fds + 1);
    int n = 300;
    EXPECT_EQ(f.read(&n, nullptr), 18) << "b.be ... a.be: the last open is a.be";
    n = 66;
    EXPECT_EQ(f.read(&n, nullptr), 0);
    // This character is never saved; the byte comparison after the block proves that releasing the
    // buffers drops it.
    f.write(67, square(0, 0, 1));
  }
  EXPECT_EQ(open_descriptors(), fds);  // released without an update: closed, unwritten
  EXPECT_EQ(read_bytes(a), a_bytes);
  EXPECT_EQ(read_bytes(b), b_bytes);
}

TEST(KodrelUpdate, StatusesOfSaveAndClose) {
  ScratchDir dir;
  std::string path = three_char_font(dir);
  Font f(29);
  int st = 0;
  // Units run from 1 to 99, so 100 is the first number past the table.
  int bad = 100;
  UpdateBEFont(path.c_str(), &f.buf, &f.buf_cap, &f.mode, &bad, &st);
  EXPECT_EQ(st, 103);
  st = 0;
  UpdateBEFont(path.c_str(), &f.buf, &f.buf_cap, &f.mode, &f.unit, &st);
  EXPECT_EQ(st, 103) << "a unit that is not open";
  ASSERT_EQ(f.open(path), 0);
  st = 7;  // left as it is on success
  UpdateBEFont(path.c_str(), &f.buf, &f.buf_cap, &f.mode, &f.unit, &st);
  EXPECT_EQ(st, 7);
}

TEST(KodrelUpdate, AFontWithoutUpdateAccessIsReadAndNeverWritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  ScratchDir dir;
  std::string path = three_char_font(dir);
  ::chmod(path.c_str(), 0444);
  const auto before = read_bytes(path);
  {
    Font f(30);
    ASSERT_EQ(f.open(path), 0);
    int n = 66;
    EXPECT_EQ(f.read(&n, nullptr), 0);
    EXPECT_EQ(f.update(), 0);
  }
  {
    Font f(30);
    ASSERT_EQ(f.open(path), 0);
    // The write's own status is not checked; what counts is that the update reports the lost
    // character with 103, while the block above, which only read, ends with 0.
    f.write(67, square(0, 0, 5));
    EXPECT_EQ(f.update(), 103);
  }
  EXPECT_EQ(read_bytes(path), before);
}

TEST(KodrelWrite, AnUnchangedCharacterIsNotWrittenAgain) {
  ScratchDir dir;
  std::string path = three_char_font(dir);
  Font f(31);
  ASSERT_EQ(f.open(path), 0);
  // 200 words cover the header and all three index entries, so a rewrite that moved the record or
  // the end of the used space would be seen.
  std::vector<std::int16_t> header(f.buf, f.buf + 200);
  EXPECT_EQ(f.write(66, square(0, 0, 100), 200), 0);
  EXPECT_EQ(std::vector<std::int16_t>(f.buf, f.buf + 200), header);
  EXPECT_EQ(f.write(66, square(0, 0, 101), 200), 0);  // changed: placed anew at the end
  EXPECT_GT(f.buf[72 + 3 * 2 + 2], header[72 + 3 * 2 + 2]);  // entries 65, 40000, 66
  EXPECT_GT(f.buf[71], header[71]);
}

TEST(KodrelWrite, KindsComeBackAsTheSignsCarryThem) {
  ScratchDir dir;
  Font f(32);
  ASSERT_EQ(f.open(dir.file("kinds.be")), 0);
  Points p;
  p.add(12, 0, 0);
  p.add(13, 0, 100);
  p.add(15, 50, 150);  // after a corner: stored as a corner
  p.add(14, 80, 150);
  p.add(14, 100, 120);
  p.add(15, 100, 100);
  p.add(13, 0, 0);
  ASSERT_EQ(f.write(70, p), 0);
  int n = 70;
  Points back;
  ASSERT_EQ(f.read(&n, &back), 0);
  Points want = p;
  // Only the 15 that follows a 13 changes. The one after the two 14s keeps its kind.
  want.kinds[2] = 13;
  EXPECT_EQ(back, want);
  // One contour of four points: position (0, 3), count 4.
  Points four;
  four.add(12, 0, 0);
  four.add(13, 10, 0);
  four.add(13, 10, 10);
  four.add(13, 0, 0);
  ASSERT_EQ(f.write(71, four), 0);
  n = 71;
  ASSERT_EQ(f.read(&n, &back), 0);
  EXPECT_EQ(f.dir[0], 0);
  EXPECT_EQ(f.dir[1], 8);
  EXPECT_EQ(f.dir[2], 0);
  EXPECT_EQ(f.dir[3], 3);
  EXPECT_EQ(f.dir[7], 4);
}

TEST(KodrelWrite, LargeCoordinatesAreScaledAndComeBackWithinHalfTheDivisor) {
  ScratchDir dir;
  Font f(33);
  ASSERT_EQ(f.open(dir.file("big.be")), 0);
  Points p;
  p.add(12, -40001, -20003);
  p.add(14, -39000, 30017);
  p.add(14, 41233, 30001);
  p.add(15, 40000, -19999);
  p.add(13, -40001, -20003);
  ASSERT_EQ(f.write(80, p, 90000), 0);
  int n = 80;
  Points back;
  ASSERT_EQ(f.read(&n, &back), 0);
  // The x range is 41233 + 40001 = 81234; whole division by 32767 gives 2, plus 1 makes 3.
  // Rounding to multiples of 3 is off by at most 1.5, hence the s / 2 bounds.
  const float s = 3;  // 81234 / 32767 + 1
  EXPECT_EQ(back.kinds, p.kinds);
  for (int i = 0; i < p.size(); ++i) {
    EXPECT_LE(std::fabs(back.x[i] - p.x[i]), s / 2) << i;
    EXPECT_LE(std::fabs(back.y[i] - p.y[i]), s / 2) << i;
  }
  EXPECT_EQ(f.hdr[16], 1.0f);
  EXPECT_NEAR(f.hdr[8], 90000.0f, s / 2);
}

TEST(KodrelWrite, IndexGrowthAndAFullBufferKeepEveryCharacter) {
  ScratchDir dir;
  std::string path = dir.file("grow.be");
  // 700 characters push the index past record 1 (records move up); points of
  // 2400 each fill the 300000-word buffer, so the font goes to record mode.
  Points big;
  for (int i = 0; i < 2400; ++i) big.add(i == 0 ? 12 : 13, static_cast<float>(i % 97), static_cast<float>(i / 97));
  {
    Font f(34);
    ASSERT_EQ(f.open(path), 0);
    for (int c = 1; c <= 700; ++c) {
      // 70 of the 700 are big. Each square starts at its own number, so a record moved to the
      // wrong place or a mixed-up index entry is noticed on reading.
      Points p = c % 10 == 0 ? big : square(static_cast<float>(c), 0, 10);
      ASSERT_EQ(f.write(c, p), 0) << c;
    }
    EXPECT_EQ(f.mode, 'b');
    // 72 + 2100 is 2172 words, more than the 2048 of one record, so the index itself spans two.
    EXPECT_EQ(f.buf[0], 72 + 3 * 700);
    ASSERT_EQ(f.update(), 0);
  }
  Font g(35);
  ASSERT_EQ(g.open(path), 0);
  EXPECT_EQ(g.mode, 'b');
  for (int c = 1; c <= 700; ++c) {
    int n = c;
    Points p;
    ASSERT_EQ(g.read(&n, &p), 0) << c;
    EXPECT_EQ(p, c % 10 == 0 ? big : square(static_cast<float>(c), 0, 10)) << c;
  }
}

// A copy of the file with every numeric word in the other byte order.
std::vector<unsigned char> swapped_copy(std::vector<unsigned char> b) {
  // Words 3 to 49 hold text, whose bytes keep their order in both kinds of file, so swapping them
  // would garble the name and format code.
  for (std::size_t w = 0; 2 * w + 1 < b.size(); ++w)
    if (w < 3 || w > 49) std::swap(b[2 * w], b[2 * w + 1]);
  return b;
}

TEST(KodrelByteOrder, ASwappedFontReadsTheSameAndSavesBackSwapped) {
  ScratchDir dir;
  std::string path = three_char_font(dir), sw = dir.file("swapped.be");
  write_bytes(sw, swapped_copy(read_bytes(path)));
  Font a(36), b(37);
  ASSERT_EQ(a.open(path), 0);
  ASSERT_EQ(b.open(sw), 0);
  EXPECT_EQ(b.mode, 'S');
  EXPECT_EQ(text_at(b.buf, 6, 9), "three.be ");
  int na = -1, nb = -1;
  Points pa, pb;
  while (a.read(&na, &pa, true) == 0) {
    ASSERT_EQ(b.read(&nb, &pb, true), 0);
    EXPECT_EQ(na, nb);
    EXPECT_EQ(pa, pb);
  }
  ASSERT_EQ(b.write(90, square(1, 2, 3)), 0);
  ASSERT_EQ(b.update(), 0);
  auto bytes = read_bytes(sw);
  EXPECT_EQ(orl::test::word_be(bytes, 1), 55);
  // Three old characters and the new one make four entries: 72 + 12 = 84.
  EXPECT_EQ(orl::test::word_be(bytes, 0), 72 + 3 * 4);
  Font c(38);
  ASSERT_EQ(c.open(sw), 0);
  int n = 90;
  Points p;
  ASSERT_EQ(c.read(&n, &p), 0);
  EXPECT_EQ(p, square(1, 2, 3));
}

TEST(KodrelByteOrder, ASwappedFontThatOutgrowsTheBufferGoesToSwappedRecordMode) {
  ScratchDir dir;
  const std::string path = dir.file("sw.be");
  write_bytes(path, swapped_copy(read_bytes(three_char_font(dir))));
  Points big;
  for (int i = 0; i < 2400; ++i) big.add(i == 0 ? 12 : 13, static_cast<float>(i % 89), static_cast<float>(i / 89));
  {
    Font f(48);
    ASSERT_EQ(f.open(path), 0);
    EXPECT_EQ(f.mode, 'S');
    for (int c = 100; c < 170; ++c) ASSERT_EQ(f.write(c, big), 0) << c;
    EXPECT_EQ(f.mode, 'B');
    ASSERT_EQ(f.update(), 0);
  }
  EXPECT_EQ(orl::test::word_be(read_bytes(path), 1), 55);
  Font g(49);
  ASSERT_EQ(g.open(path), 0);
  EXPECT_EQ(g.mode, 'B');
  int n = -1, count = 0;
  Points p;
  while (g.read(&n, &p, true) == 0) {
    if (n >= 100 && n < 170) EXPECT_TRUE(p == big) << n;
    ++count;
  }
  // The 70 added characters plus the three from the fixture, whose numbers 65, 66 and 40000 lie
  // outside the range compared with big.
  EXPECT_EQ(count, 73);
}

TEST(KodrelBadInput, DamagedFilesGiveAStatusNotACrash) {
  ScratchDir dir;
  const auto good = read_bytes(three_char_font(dir));
  auto set = [](std::vector<unsigned char> b, std::size_t w, int v) {
    b[2 * w] = static_cast<unsigned char>(v & 0xff);
    b[2 * w + 1] = static_cast<unsigned char>((v >> 8) & 0xff);
    return b;
  };
  // The first five cases damage what opening checks. The others pass that and fail only when a
  // character is read: record lengths, index positions and directories are checked at that point.
  // Word 1024 is where the record of character 65 begins, and word 73 is the block of its index
  // entry.
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int open_status;  // 0: then reading the characters must end in `read_status`
    int read_status;
  } cases[] = {
      {"empty file", {}, 101, 0},
      {"half a record", std::vector<unsigned char>(good.begin(), good.begin() + 2000), 101, 0},
      {"identity length", set(good, 1, 54), 101, 0},
      {"end past the file", set(good, 70, 5), 101, 0},
      {"header length beyond the buffer", set(good, 0, -2), 101, 0},
      {"record length damaged", set(good, 1024 + 1, 2000), 0, 3},
      {"index entry past the used space", set(good, 73, 40), 0, 3},
      {"index entry word 0", set(good, 74, 0), 0, 3},
      {"directory says 5000 contours", set(good, 1024 + 18, 30002), 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("bad.be");
    write_bytes(path, c.bytes);
    Font f(39);
    ASSERT_EQ(f.open(path), c.open_status);
    if (c.open_status != 0) {
      // A file that exists but cannot be opened as a font must not be taken for a missing one and
      // replaced by a fresh header.
      EXPECT_EQ(read_bytes(path), c.bytes);  // nothing created over it
      continue;
    }
    int n = -1, st = 0, worst = 0;
    // A damaged character gives 3 but does not end the walk, which goes on to 18; worst keeps the
    // last other nonzero status. The guard stops the loop after ten calls should the number ever
    // fail to advance.
    for (int guard = 0; guard < 10 && (st = f.read(&n, nullptr, true)) != 18; ++guard)
      if (st != 0) worst = st;
    EXPECT_EQ(worst, c.read_status);
  }
}

}  // namespace
