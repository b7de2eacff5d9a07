// Record files: creation, the header, the index, the byte orders and the
// access modes.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include <cstring>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "memory/haspin/haspin_data.h"
#include "test_support.h"

using namespace orl::test;

// Checks that the routines behind Unit turn a word buffer into a record file and back, and that
// the character index in its header stays consistent. A record is 2048 words of 16 bits, and a
// position is a pair (record, word), both counted from 1. The file tests write with create and
// save, or lay out bytes by hand, then open the result and compare bytes, mode and buffer words.
// The index tests need no file: they build a header in the buffer, add entries with operation 3
// and query or move them. Header words are indexed from 0 here, so entries start at buf[72].
TEST(RecordFile, NewZkFileIsByteForByteTheHeader) {
  ScratchDir d;
  std::string p = d.file("FONT.zk");
  Unit u(20);
  ASSERT_EQ(u.create(p, "FONT", "zk"), 0);
  EXPECT_EQ(u.mode, 's');
  ASSERT_EQ(u.save(), 0);
  ASSERT_EQ(u.close(), 0);
  auto b = read_bytes(p);
  ASSERT_EQ(b.size(), 4096u);  // record 1 once
  int day, month, year;
  rws_today(&day, &month, &year);
  EXPECT_EQ(word_le(b, 0), 72);
  EXPECT_EQ(word_le(b, 1), 55);
  EXPECT_EQ(word_le(b, 2), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[6]), 14), "FONT.zk       ");
  // Each word is two blanks, 0x20 0x20, so the value is the same in either byte order.
  for (int k = 10; k <= 48; ++k) EXPECT_EQ(word_le(b, k), 0x2020) << k;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[98]), 2), "zk");
  EXPECT_EQ(word_le(b, 50), day);
  EXPECT_EQ(word_le(b, 51), month);  // 0..11
  EXPECT_EQ(word_le(b, 52), year);
  EXPECT_EQ(word_le(b, 55), year);
  EXPECT_EQ(word_le(b, 56), 12);
  EXPECT_EQ(word_le(b, 57), 1);
  EXPECT_EQ(word_le(b, 58), 0);
  for (int k = 59; k <= 67; ++k) EXPECT_EQ(word_le(b, k), 0);
  EXPECT_EQ(word_le(b, 68), 1);
  // Index length 3 with no characters: the three words of the closing zero entry are counted too.
  EXPECT_EQ(word_le(b, 69), 3);
  // Words 70 and 71 are the end of the data. (1, 1024) keeps the first half of record 1 for the
  // header, so the first free position is (1, 1025).
  EXPECT_EQ(word_le(b, 70), 1);
  EXPECT_EQ(word_le(b, 71), 1024);
  for (int k = 72; k < 2048; ++k) ASSERT_EQ(word_le(b, k), 0) << k;
}

// With format "SC" the fixed header is seven words longer: 72 becomes 79, 12 becomes 19, and the
// index length and end position move from words 69 to 71 up to 76 to 78.
TEST(RecordFile, LongMetricsVariant) {
  std::vector<std::int16_t> h(2048);
  rws_init_header(h.data(), "SCANS", "SC", 5, 2);
  EXPECT_EQ(h[0], 79);
  EXPECT_EQ(h[56], 19);
  EXPECT_EQ(h[76], 3);   // index length
  EXPECT_EQ(h[77], 1);   // end position
  EXPECT_EQ(h[78], 1024);
  rws_init_header(h.data(), "A B", "be", 3, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[3]), 14), "AB.be         ");  // blanks squeezed out
}

// One word short of a record of 2048 words, so every operation from open to close must answer 17.
TEST(RecordFile, CapacityBelowOneRecordFailsEveryOperation) {
  ScratchDir d;
  Unit u(21, 2047);
  for (int op : {1, 2, 3, 4, 5}) EXPECT_EQ(u.file(op, d.file("x")), 17) << op;
}

TEST(RecordFile, StatusesOfOpen) {
  ScratchDir d;
  Unit u(22);
  EXPECT_EQ(u.open(d.file("missing.zk")), 2);
  // Unit number 0 is refused with status 5, whatever the path says.
  int bad = 0, op = 1, st, cap = 4096;
  char m = ' ';
  rws_file(&op, &bad, "x", u.buf.data(), &cap, &m, &st, 1, 1);
  EXPECT_EQ(st, 5);
  // A file too short for one record: read error, and the unit is free again.
  write_bytes(d.file("short.zk"), std::vector<unsigned char>(100, 0));
  EXPECT_EQ(u.open(d.file("short.zk")), 3);
  EXPECT_EQ(fp_rwsrwb[22], nullptr);
  // A damaged header (index length disagreeing with h) is refused, not trusted.
  std::vector<unsigned char> junk(4096, 0);
  // Word 1 gets the 55 of a created header, low byte first, and word 0 becomes 0x7FFF = 32767. The
  // index length in word 69 stays 0, which cannot go with that header length.
  junk[2] = 55;
  junk[0] = 0xFF;
  junk[1] = 0x7F;
  write_bytes(d.file("junk.zk"), junk);
  EXPECT_EQ(u.open(d.file("junk.zk")), 3);
  EXPECT_EQ(fp_rwsrwb[22], nullptr);
  // A path longer than any path may be is refused, never cut to another
  // file's name; a deep one (over 300 characters) serves.
  std::string longp = d.file(std::string(PATH_MAX, 'a'));
  // The same overlong path gives different statuses: 2 when opening, 5 when creating.
  EXPECT_EQ(u.open(longp), 2);
  EXPECT_EQ(u.file(2, longp), 5);
  // Three names of 100 characters keep each folder name within the usual limit of 255, while the
  // whole path passes 300.
  const std::string deep_dir = d.file(std::string(100, 'b') + "/" + std::string(100, 'c') + "/" + std::string(100, 'e'));
  std::filesystem::create_directories(deep_dir);
  {
    Unit deep(24);
    ASSERT_EQ(deep.create(deep_dir + "/deep.zk", "DEEP", "zk"), 0);
    ASSERT_EQ(deep.save(), 0);
    deep.close();
    EXPECT_EQ(deep.open(deep_dir + "/deep.zk"), 0);
    deep.close();
  }
  // A path padded with blanks and zero bytes.
  Unit w(23);
  ASSERT_EQ(w.create(d.file("pad.zk"), "PAD", "zk"), 0);
  ASSERT_EQ(w.save(), 0);
  w.close();
  // The zero bytes reach the routine because Unit::file passes the string's size along with the
  // pointer; a plain C string would end at the first of them.
  std::string padded = d.file("pad.zk") + std::string(3, '\0') + "   ";
  EXPECT_EQ(u.open(padded), 0);
}

TEST(RecordFile, ReadOnlyOpenCannotSave) {
  ScratchDir d;
  std::string p = d.file("ro.zk");
  Unit u(24);
  ASSERT_EQ(u.create(p, "RO", "zk"), 0);
  ASSERT_EQ(u.save(), 0);
  u.close();
  auto before = read_bytes(p);
  ASSERT_EQ(u.open_ro(p), 0);
  // Changes the buffer first, so that a save which did write would show up in the byte comparison.
  u.buf[59] = 1234;
  EXPECT_EQ(u.save(), 4);
  EXPECT_EQ(read_bytes(p), before);
}

TEST(RecordFile, ModeChoiceByCapacity) {
  // A file whose data end at (3, 100): 6144 words is not more than 3 * 2048.
  ScratchDir d;
  std::string p = d.file("three.be");
  {
    // This unit lives in its own block, so its destructor closes the file before the other units
    // open it.
    Unit u(25);
    ASSERT_EQ(u.create(p, "T", "be"), 0);
    // Operation 4 sets the end position. (3, 100) is word 2 * 2048 + 100 = 4196, so the last data
    // word is buf[4195].
    int r = 3, w = 100, n = 0;
    u.index(4, &n, &r, &w);
    for (int k = 72; k < 2048 * 2 + 100; ++k) u.buf[k] = static_cast<std::int16_t>(k);
    ASSERT_EQ(u.save(), 0);
  }
  // The file is written in whole records, although the third one is used only up to word 100.
  EXPECT_EQ(read_bytes(p).size(), 3u * 4096);
  // The choice goes by whole records, not by the 4196 words in use: a capacity of 6144 still gives
  // record mode, and one word more gives the whole-file mode.
  Unit b(26, 6144);
  ASSERT_EQ(b.open(p), 0);
  EXPECT_EQ(b.mode, 'b');
  Unit s(27, 6145);
  ASSERT_EQ(s.open(p), 0);
  EXPECT_EQ(s.mode, 's');
  EXPECT_EQ(s.buf[4195], 4195);  // the buffer holds 4196 words
  EXPECT_EQ(s.buf[4196], 0);
  Unit asked(28, 100000);
  asked.mode = 'b';  // a caller asking for record mode keeps it
  ASSERT_EQ(asked.open(p), 0);
  EXPECT_EQ(asked.mode, 'b');
}

TEST(RecordFile, BigEndianFileOpensSwappedAndIsWrittenBackBigEndian) {
  ScratchDir d;
  std::string p = d.file("big.zk");
  // Hand-made: header words big-endian, text words in file order.
  std::vector<unsigned char> b(4096, 0);
  // Stores word k with the high byte first. Text is copied with memcpy instead, because its bytes
  // keep the same order in both kinds of file.
  auto put = [&](int k, int v) {
    b[2 * k] = static_cast<unsigned char>((v >> 8) & 0xFF);
    b[2 * k + 1] = static_cast<unsigned char>(v & 0xFF);
  };
  put(0, 72);
  put(1, 55);
  std::memcpy(&b[6], "BIG.zk        ", 14);
  std::memset(&b[20], ' ', 78);
  std::memcpy(&b[98], "zk", 2);
  put(56, 12);
  put(57, 1);
  // 15000 is 0x3A98, whose two bytes differ, so a missing or doubled swap would change the value.
  put(60, 15000);
  put(68, 1);
  put(69, 3);
  put(70, 1);
  put(71, 1024);
  write_bytes(p, b);
  Unit u(29);
  ASSERT_EQ(u.open(p), 0);
  // A capital letter marks a file in the other byte order: 'S' for one held whole, 'B' for one in
  // record mode. The buffer itself holds machine order, and save swaps back.
  EXPECT_EQ(u.mode, 'S');
  EXPECT_EQ(u.buf[1], 55);
  EXPECT_EQ(u.buf[60], 15000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&u.buf[3]), 6), "BIG.zk");  // text as in a little-endian file
  u.buf[61] = 700;
  ASSERT_EQ(u.save(), 0);
  u.close();
  auto after = read_bytes(p);
  EXPECT_EQ(word_be(after, 1), 55);
  EXPECT_EQ(word_be(after, 61), 700);
  EXPECT_EQ(word_be(after, 60), 15000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[6]), 6), "BIG.zk");
  Unit r(30);
  // Asking for record mode beforehand must still lead to the swapped variant.
  r.mode = 'b';
  ASSERT_EQ(r.open(p), 0);
  EXPECT_EQ(r.mode, 'B');
}

// A font of several records opened whole, read-only and for update, in
// both byte orders: every word of records 2 to the end comes into the
// buffer in the machine's order, the words past the end stay unread.
TEST(RecordFile, WholeOpenReadsEveryRecordInEitherByteOrder) {
  ScratchDir d;
  for (bool big : {false, true}) {
    std::string p = d.file(big ? "three_be.zk" : "three_le.zk");
    std::vector<unsigned char> b(3 * 4096, 0);
    auto put = [&](int k, int v) {
      const unsigned char hi = static_cast<unsigned char>((v >> 8) & 0xFF), lo = static_cast<unsigned char>(v & 0xFF);
      b[2 * k] = big ? hi : lo;
      b[2 * k + 1] = big ? lo : hi;
    };
    put(0, 72);
    put(1, 55);
    std::memcpy(&b[6], "THREE.zk      ", 14);
    std::memset(&b[20], ' ', 78);
    std::memcpy(&b[98], "zk", 2);
    put(56, 12);
    put(57, 1);
    put(60, 15000);
    put(68, 1);
    put(69, 3);
    put(70, 3);    // the font ends in record 3,
    put(71, 100);  // at its word 100
    // The values run from 1 to 30000 and are never 0, so a word that was not read differs from the
    // zero-filled buffer. Word 2048, for example, holds 14336 + 1 = 14337.
    for (int k = 2048; k < 3 * 2048; ++k) put(k, (k * 7) % 30000 + 1);
    write_bytes(p, b);
    // Operation 1 opens for update and 4 read-only. Each gets a new Unit, so nothing is left in
    // the buffer from the pass before.
    for (int op : {1, 4}) {
      Unit u(31);
      ASSERT_EQ(u.file(op, p), 0) << big << op;
      EXPECT_EQ(u.mode, big ? 'S' : 's') << op;
      for (int k = 2048; k < 2 * 2048 + 100; ++k) ASSERT_EQ(u.buf[k], (k * 7) % 30000 + 1) << big << op << " " << k;
      for (int k = 2 * 2048 + 100; k < 3 * 2048; ++k) ASSERT_EQ(u.buf[k], 0) << big << op << " " << k;
      u.close();
    }
  }
}

TEST(RecordFile, CreateReplacesAnExistingFileOnlyOnSave) {
  ScratchDir d;
  std::string p = d.file("keep.be");
  write_bytes(p, {1, 2, 3, 4});
  {
    Unit u(31);
    ASSERT_EQ(u.create(p, "K", "be"), 0);
    // closed without a save: the old file is still there
  }
  EXPECT_EQ(read_bytes(p), (std::vector<unsigned char>{1, 2, 3, 4}));
  Unit u(31);
  ASSERT_EQ(u.create(p, "K", "be"), 0);
  ASSERT_EQ(u.save(), 0);
  u.close();
  EXPECT_EQ(read_bytes(p).size(), 4096u);
  // The name with "_NEW" added must not remain beside the finished file.
  EXPECT_NE(::access((p + "_NEW").c_str(), F_OK), 0);
}

TEST(RecordFile, ReopeningAUnitClosesTheOldFile) {
  ScratchDir d;
  std::string p = d.file("probe.zk");
  Unit u(32);
  ASSERT_EQ(u.create(p, "P", "zk"), 0);
  ASSERT_EQ(u.save(), 0);
  // The unit is still open from create and save; opening it again without a close must succeed.
  ASSERT_EQ(u.open(p), 0);
  std::FILE* first = fp_rwsrwb[32];
  ASSERT_EQ(u.file(2, p), 0);  // the probe-then-create pattern
  EXPECT_NE(fp_rwsrwb[32], nullptr);
  (void)first;
}

// ---- the character index ----

struct IndexFixture : ::testing::Test {
  // A buffer of two records. No file is opened; the header made in SetUp is all the index calls
  // need.
  Unit u{40, 4096};
  void SetUp() override { rws_init_header(u.buf.data(), "IDX", "zk", 3, 2); }
  // Adds one entry through local copies, since the call takes its arguments by reference. A failed
  // ASSERT here leaves only this helper, not the test that called it.
  void add(int number, int rec, int word) {
    int n = number;
    ASSERT_EQ(u.index(3, &n, &rec, &word), 0);
  }
};

TEST_F(IndexFixture, NumbersAboveSignedRangeAreStoredShifted) {
  add(40000, 1, 1025);
  // Numbers above 32767 do not fit a signed word, so 40000 is stored as 40000 - 65535 = -25535. A
  // lookup takes and returns the unshifted number.
  EXPECT_EQ(u.buf[72], 40000 - 65535);
  int n = 40000, r, w;
  EXPECT_EQ(u.index(1, &n, &r, &w), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(w, 1025);
  EXPECT_EQ(u.buf[58], 1);
  // An entry takes three words, so h grows from 72 to 75 and the index length from 3 to 6.
  EXPECT_EQ(u.h(), 75);
  EXPECT_EQ(u.buf[69], 6);
}

TEST_F(IndexFixture, NextHigherAndLower) {
  // Added out of order, so the answers must follow the numbers and not the order of entry.
  // Operation 2 looks upwards and 10 downwards; status 18 means there is no such character.
  add(18, 1, 1100);
  add(5, 1, 1025);
  add(40000, 1, 1200);
  struct Case { int op, from, status, want; } cases[] = {
      {2, -33000, 0, 5},     // from the start: the lowest number
      {10, -33000, 18, 0},   // nothing below the start
      {2, 5, 0, 18},
      {2, 18, 0, 40000},     // numbers above 32767 order after the small ones
      {2, 40000, 18, 0},
      {10, 40000, 0, 18},
      {10, -25535, 0, 18},   // a stored-form argument counts as 40000
      {10, 5, 18, 0},
  };
  for (auto c : cases) {
    int n = c.from;
    EXPECT_EQ(u.index(c.op, &n), c.status) << c.op << " " << c.from;
    if (c.status == 0) {
      // The number is compared only on success; after status 18 no value is expected.
      EXPECT_EQ(n, c.want);
    }
  }
}

TEST_F(IndexFixture, DeleteMovesTheEndOnlyForTheLastRecord) {
  add(1, 1, 1025);
  add(2, 1, 1100);
  // The end is put at (1, 1199), behind character 2. Deleting character 1 leaves a gap and the end
  // stays, because character 2 still lies behind it.
  int r = 1, w = 1199, n = 0;
  u.index(4, &n, &r, &w);
  n = 1;
  ASSERT_EQ(u.index(6, &n), 0);
  EXPECT_EQ(u.end(), (std::pair<int, int>{1, 1199}));
  n = 2;
  ASSERT_EQ(u.index(6, &n), 0);
  EXPECT_EQ(u.end(), (std::pair<int, int>{1, 1099}));  // the word before its record
  EXPECT_EQ(u.h(), 72);
  EXPECT_EQ(u.buf[58], 0);
  EXPECT_EQ(u.buf[72], 0);
  n = 2;
  EXPECT_EQ(u.index(6, &n), 18);
  add(3, 2, 1);
  n = 3;
  ASSERT_EQ(u.index(6, &n), 0);
  EXPECT_EQ(u.end(), (std::pair<int, int>{1, 2048}));  // word 0 becomes 2048 of the record before
}

TEST_F(IndexFixture, NextFreeNumber) {
  add(200, 1, 1025);
  // Operation 11 answers one more than the larger of the given number and the highest number in
  // the index: 10 against 200 gives 201, 300 against 200 gives 301.
  struct Case { int given, status, want; } cases[] = {{10, 0, 201}, {300, 0, 301}};
  for (auto c : cases) {
    int n = c.given;
    EXPECT_EQ(u.index(11, &n), c.status);
    EXPECT_EQ(n, c.want);
  }
  // After 65534 no further number can be given out, so the answer is 17.
  add(65534, 1, 1100);
  int n = 10;
  EXPECT_EQ(u.index(11, &n), 17);
}

TEST_F(IndexFixture, ShiftMovesPositionsAcrossRecords) {
  add(1, 1, 1025);
  add(2, 1, 2000);
  int r = 1, w = 2040, n = 0;
  u.index(4, &n, &r, &w);
  // Operation 8 moves every position by a number of words. 2048 words raise only the record; 100
  // more take the end from (2, 2040) to word 2140, which is 2140 - 2048 = 92 of record 3.
  ASSERT_EQ(u.index(8, &n, nullptr, nullptr, 2048), 0);
  n = 1;
  u.index(1, &n, &r, &w);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(w, 1025);
  EXPECT_EQ(u.end(), (std::pair<int, int>{2, 2040}));
  ASSERT_EQ(u.index(8, &n, nullptr, nullptr, 100), 0);
  EXPECT_EQ(u.end(), (std::pair<int, int>{3, 92}));
}

TEST(IndexPacking, PacksBehindTheHeader) {
  // Characters 5 at (1, 1025), 100 words, and 3 at (1, 2000), 50 words; h = 78.
  Unit u(41, 8192);
  rws_init_header(u.buf.data(), "PK", "zk", 2, 2);
  int n = 5, r = 1, w = 1025;
  u.index(3, &n, &r, &w);
  n = 3;
  r = 1;
  w = 2000;
  u.index(3, &n, &r, &w);
  ASSERT_EQ(u.h(), 78);
  // Character 3 fills words 2000 to 2049, and word 2049 is (2, 1), so its data cross a record
  // boundary.
  int er = 2, ew = 1, z = 0;
  u.index(4, &z, &er, &ew);
  // A stored character starts with its length in two words: the first times 2048 plus the second.
  u.buf[1024] = 0;  // character 5: 100 words at (1, 1025)
  u.buf[1025] = 100;
  for (int k = 2; k < 100; ++k) u.buf[1024 + k] = static_cast<std::int16_t>(500 + k);
  u.buf[1999] = 0;  // character 3: 50 words at (1, 2000)
  u.buf[2000] = 50;
  for (int k = 2; k < 50; ++k) u.buf[1999 + k] = static_cast<std::int16_t>(300 + k);
  // Fills the gap behind the entries with 7, to show that words 79 to 81 are cleared and not just
  // left at zero.
  for (int a = 79; a <= 1024; ++a) u.buf[a - 1] = 7;
  int st;
  rws_sort_index(u.buf.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(u.buf[72], 3);  // sorted by number
  for (int a = 79; a <= 81; ++a) EXPECT_EQ(u.buf[a - 1], 0) << a;
  n = 5;
  u.index(1, &n, &r, &w);
  EXPECT_EQ(r, 1);
  // The entries are sorted by number but the data keep their order in the file: character 5 takes
  // words 82 to 181, and character 3 follows at 182 and ends at 231.
  EXPECT_EQ(w, 82);
  EXPECT_EQ(u.buf[81 + 2], 502);
  n = 3;
  u.index(1, &n, &r, &w);
  EXPECT_EQ(w, 182);
  EXPECT_EQ(u.buf[181 + 2], 302);
  EXPECT_EQ(u.end(), (std::pair<int, int>{1, 231}));
}

TEST(IndexPacking, DamagedRecordLengthIsRefused) {
  Unit u(42, 4096);
  rws_init_header(u.buf.data(), "PK", "zk", 2, 2);
  int n = 5, r = 1, w = 1025;
  u.index(3, &n, &r, &w);
  int er = 1, ew = 1100, z = 0;
  u.index(4, &z, &er, &ew);
  // The claimed 204800 words go far beyond both the end position (1, 1100) and the buffer. The
  // call must answer 3 before it moves or sorts anything.
  u.buf[1024] = 100;  // claims 100 * 2048 words
  u.buf[1025] = 0;
  auto before = u.buf;
  int st;
  rws_sort_index(u.buf.data(), &st);
  EXPECT_EQ(st, 3);
  EXPECT_EQ(u.buf, before);
}

TEST(Dates, PackedDateCheck) {
  // Months 13 and 0 and day 0 must give status 1.
  struct Case { int date, status; } cases[] = {
      {orl::rws::packed_date(2026, 12, 21), 0}, {orl::rws::packed_date(1980, 1, 1), 0},
      {orl::rws::packed_date(2026, 13, 1), 1}, {orl::rws::packed_date(2026, 0, 1), 1},
      {orl::rws::packed_date(2026, 5, 0), 1}};
  for (auto c : cases) {
    int st;
    rws_check_date(&c.date, &st);
    EXPECT_EQ(st, c.status) << c.date;
  }
}

TEST(IndexTables, AgreeWithScansOnRandomOperations) {
  // The same random operations on two headers, one served by the lookup
  // tables and one by plain scans of the entries: every answer must agree.
  struct Op {
    int op, number, record, word, shift;
  };
  struct Result {
    int status, number, record, word;
    bool operator==(const Result&) const = default;
  };
  // A fixed seed, so a failing step can be found again by running the test once more.
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> pick(1, 11), num(-40000, 65540), rec(1, 40), word(1, 2048);
  std::vector<Op> ops;
  for (int step = 0; step < 20000; ++step) {
    Op o{pick(rng), num(rng), rec(rng), word(rng), 1 + step % 2048};
    if (o.op == 6 && step % 4) o.op = 3;  // mostly growth, some deletes and shifts
    if (o.op == 8 && step % 16) o.op = 1;
    // The remainder keeps its sign, so these numbers lie between -599 and 599.
    if (o.op == 1 || o.op == 6) o.number %= 600;  // hit existing numbers often
    // Keeps added numbers in 0 to 1499, with 40000 added at every seventh step so that the shifted
    // form is covered too.
    if (o.op == 3) o.number = std::abs(o.number) % 1500 + (step % 7 == 0 ? 40000 : 0);
    ops.push_back(o);
  }
  auto run = [&](bool tables, std::vector<std::int16_t>& hd) {
    orl::rws::use_index_tables(tables);
    rws_init_header(hd.data(), "T", "zk", 1, 2);
    std::vector<Result> out;
    // Each operation is copied because rws_index takes pointers and may write through them; both
    // runs must start from the same input.
    for (auto o : ops) {
      Result r{0, o.number, o.record, o.word};
      rws_index(&o.op, &r.number, &r.record, &r.word, hd.data(), &o.shift, &r.status);
      // Record and word are compared only where they are an answer, so they are cleared after a
      // failure and for operation 11.
      if (r.status != 0 || o.op == 11) r.record = r.word = 0;
      out.push_back(r);
    }
    return out;
  };
  std::vector<std::int16_t> a(70000), b(70000);
  auto with_tables = run(true, a);
  auto with_scans = run(false, b);
  // The switch is shared by the whole process, so the tables are turned on again for later tests.
  orl::rws::use_index_tables(true);
  for (std::size_t k = 0; k < ops.size(); ++k) ASSERT_EQ(with_tables[k], with_scans[k]) << "step " << k << " op " << ops[k].op;
  // The stored headers must match as well, not only the answers given along the way.
  EXPECT_EQ(a, b);
}
