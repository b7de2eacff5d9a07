// Character access: finding, reading and storing stored character records
// in both access modes, header growth, record shifting and the fall-back
// from whole-file to record mode.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include "platform/core/safe_write.h"
#include "memory/haspin/haspin_data.h"
#include "test_support.h"

using namespace orl::test;

namespace {

// Writes characters 1..n (k points each) through rws_char.
void add_chars(Unit& u, int n, int k, const std::string& op = "NEW  ") {
  for (int i = 1; i <= n; ++i) {
    RawChar c(i, k, i);
    int num = i;
    ASSERT_EQ(char_call(u, op, &num, c), 0) << i;
  }
}

// Reads every character with a NEXT loop: number -> seed (header slot 8).
std::map<int, int> walk(Unit& u) {
  std::map<int, int> seen;
  int num = -1;
  for (;;) {
    RawChar c(0, 0, 0);
    int st = char_call(u, "NEXT ", &num, c);
    if (st == 18) break;
    EXPECT_EQ(st, 0);
    if (st != 0) break;
    EXPECT_FALSE(seen.count(num)) << "visited twice: " << num;
    seen[num] = static_cast<int>(c.header[8]);
    RawChar want(num, static_cast<int>(c.header[7]), static_cast<int>(c.header[8]));
    EXPECT_TRUE(std::equal(want.points.begin(), want.points.begin() + 2 + 2 * static_cast<int>(c.header[7]),
                           c.points.begin()))
        << num;
  }
  return seen;
}

// Record-mode writes go to the file at once while this lives (the record
// layer otherwise holds them in memory until the save).
struct DirectRecordWrites {
  DirectRecordWrites() { orl::rws::set_write_back(false); }
  ~DirectRecordWrites() { orl::rws::set_write_back(true); }
};

}  // namespace

TEST(CharAccess, FirstCharacterStartsBehindTheNewHeader) {
  ScratchDir d;
  Unit u(50);
  ASSERT_EQ(u.create(d.file("a.zk"), "A", "zk"), 0);
  RawChar c(7, 3, 1);
  int num = 7;
  ASSERT_EQ(char_call(u, "NEW  ", &num, c), 0);
  int n = 7, r, w;
  ASSERT_EQ(u.index(1, &n, &r, &w), 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(w, 1025);
  EXPECT_EQ(u.end(), (std::pair<int, int>{1, 1024 + 17 + 2 + 8}));
  EXPECT_EQ(char_call(u, "NEW  ", &num, c), 19);
}

TEST(CharAccess, HeaderGrowthMovesRecordsOnlyWhenTheHeaderMeetsThem) {
  for (char mode : {'s', 'b'}) {
    ScratchDir d;
    Unit u(51);
    ASSERT_EQ(u.create(d.file("grow.zk"), "G", "zk"), 0);
    if (mode == 'b') {
      ASSERT_EQ(u.save(), 0);
      ASSERT_EQ(u.open(d.file("grow.zk")), 0);
      u.close();
      u.mode = 'b';
      ASSERT_EQ(u.open(d.file("grow.zk")), 0);
      ASSERT_EQ(u.mode, 'b');
    }
    add_chars(u, 316, 2);
    EXPECT_EQ(u.h(), 72 + 3 * 316);  // 1020 words
    int n = 1, r, w;
    u.index(1, &n, &r, &w);
    EXPECT_EQ(r, 1) << mode;  // the 317th character moves nothing
    add_chars(u, 0, 0);
    RawChar c317(317, 2, 317);
    n = 317;
    ASSERT_EQ(char_call(u, "NEW  ", &n, c317), 0);
    n = 1;
    u.index(1, &n, &r, &w);
    EXPECT_EQ(r, 1) << mode;
    EXPECT_EQ(u.h(), 1023);
    RawChar c318(318, 2, 318);
    n = 318;
    ASSERT_EQ(char_call(u, "NEW  ", &n, c318), 0);
    n = 1;
    u.index(1, &n, &r, &w);
    EXPECT_EQ(r, 2) << mode;  // everything moved up one record
    EXPECT_EQ(w, 1025);
    auto seen = walk(u);
    EXPECT_EQ(seen.size(), 318u);
    ASSERT_EQ(u.save(), 0);
    u.close();
    Unit again(52);
    ASSERT_EQ(again.open(d.file("grow.zk")), 0);
    EXPECT_EQ(walk(again).size(), 318u) << mode;
  }
}

TEST(CharAccess, WriteSkipsIdenticalCopyOverAppends) {
  for (char mode : {'s', 'b'}) {
    ScratchDir d;
    std::string p = d.file("w.be");
    Unit u(53);
    ASSERT_EQ(u.create(p, "W", "be"), 0);
    add_chars(u, 3, 4);
    ASSERT_EQ(u.save(), 0);
    u.close();
    u.mode = mode;
    ASSERT_EQ(u.open(p), 0);
    auto end0 = u.end();
    RawChar same(2, 4, 2);
    int n = 2;
    ASSERT_EQ(char_call(u, "WRITE", &n, same), 0);
    EXPECT_EQ(u.end(), end0) << mode;  // identical: nothing written
    ASSERT_EQ(char_call(u, "OVER ", &n, same), 0);
    EXPECT_NE(u.end(), end0) << mode;  // appended a second copy
    RawChar changed(2, 4, 99);
    ASSERT_EQ(char_call(u, "write", &n, changed), 0);
    auto seen = walk(u);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], 99);
    ASSERT_EQ(u.save(), 0);
  }
}

TEST(CharAccess, AppDelPrevAndKeywordForms) {
  ScratchDir d;
  Unit u(54);
  ASSERT_EQ(u.create(d.file("k.zk"), "K", "zk"), 0);
  RawChar c200(200, 1, 5);
  int n = 200;
  ASSERT_EQ(char_call(u, "new  ", &n, c200), 0);
  RawChar a(10, 1, 6);
  n = 10;
  ASSERT_EQ(char_call(u, "APP  ", &n, a), 0);
  EXPECT_EQ(n, 201);  // next free number after the highest
  EXPECT_EQ(a.header[3], 201.0f);
  RawChar big(40000, 1, 7);
  n = 40000;
  ASSERT_EQ(char_call(u, "NEW", &n, big), 0);
  EXPECT_EQ(n, 40000);
  RawChar r(0, 0, 0);
  n = 40000;
  ASSERT_EQ(char_call(u, "read ", &n, r), 0);
  EXPECT_EQ(r.header[3], 40000.0f);
  n = 40000;
  ASSERT_EQ(char_call(u, "PREV ", &n, r), 0);
  EXPECT_EQ(n, 201);
  n = -1;
  EXPECT_EQ(char_call(u, "prev ", &n, r), 18);
  n = 201;
  ASSERT_EQ(char_call(u, "DEL  ", &n, r), 0);
  EXPECT_EQ(char_call(u, "DEL  ", &n, r), 18);
  n = 201;
  EXPECT_EQ(char_call(u, "READ ", &n, r), 18);
  // Any other keyword: read when present, add when missing.
  RawChar other(77, 2, 8);
  n = 77;
  ASSERT_EQ(char_call(u, "XYZ  ", &n, other), 0);
  RawChar back(0, 0, 0);
  n = 77;
  ASSERT_EQ(char_call(u, "XYZ  ", &n, back), 0);
  EXPECT_EQ(back.header[8], 8.0f);
  EXPECT_EQ(walk(u).size(), 3u);
}

TEST(CharAccess, InconsistentRecordReadsAsStatus3AndLeavesArrays) {
  ScratchDir d;
  Unit u(55);
  ASSERT_EQ(u.create(d.file("bad.zk"), "B", "zk"), 0);
  add_chars(u, 1, 3);
  int n = 1, r, w;
  u.index(1, &n, &r, &w);
  long start = (r - 1) * 2048L + w;
  u.buf[start] += 1;  // total length word disagrees with the parts
  RawChar out(0, 0, 0);
  out.header[8] = 4242;
  n = 1;
  EXPECT_EQ(char_call(u, "READ ", &n, out), 3);
  EXPECT_EQ(out.header[8], 4242.0f);
  // Part lengths pointing past the record or the buffer.
  u.buf[start] -= 1;
  u.buf[start - 1 + 17] = 30000;  // directory length block word
  EXPECT_EQ(char_call(u, "READ ", &n, out), 3);
}

TEST(CharAccess, SmallCallerArraysGive17) {
  ScratchDir d;
  Unit u(56);
  ASSERT_EQ(u.create(d.file("s.zk"), "S", "zk"), 0);
  add_chars(u, 1, 10);
  RawChar out(0, 0, 0);
  int n = 1;
  EXPECT_EQ(char_call(u, "READ ", &n, out, 100, 10), 17);  // 22 point words needed
  EXPECT_EQ(out.header[7], 10.0f);                          // the header is filled
}

TEST(CharAccess, WholeFileFallsBackToRecordModeWhenTheBufferRunsOut) {
  ScratchDir d;
  std::string p = d.file("fall.be");
  Unit u(57, 6 * 2048);
  ASSERT_EQ(u.create(p, "F", "be"), 0);
  EXPECT_EQ(u.mode, 's');
  add_chars(u, 40, 200);  // 40 * 419 words: more than the buffer
  EXPECT_EQ(u.mode, 'b');
  auto seen = walk(u);
  EXPECT_EQ(seen.size(), 40u);
  ASSERT_EQ(u.save(), 0);
  u.close();
  Unit big(58);
  ASSERT_EQ(big.open(p), 0);
  EXPECT_EQ(big.mode, 's');
  EXPECT_EQ(walk(big).size(), 40u);
}

TEST(CharAccess, DamagedIndexPositionIsRefused) {
  ScratchDir d;
  std::string p = d.file("pos.zk");
  Unit u(59);
  ASSERT_EQ(u.create(p, "P", "zk"), 0);
  add_chars(u, 2, 2);
  u.buf[72 + 1] = 30000;  // first entry points far beyond the file
  ASSERT_EQ(u.save(), 0);
  u.close();
  for (char mode : {' ', 'b'}) {
    Unit r(60);
    r.mode = mode;
    ASSERT_EQ(r.open(p), 0);
    RawChar out(0, 0, 0);
    int n = 1;
    EXPECT_EQ(char_call(r, "READ ", &n, out), 3) << mode;
    n = 2;
    EXPECT_EQ(char_call(r, "READ ", &n, out), 0) << mode;
  }
}

TEST(CharAccess, FailedRecordShiftLeavesTheFileAndTheIndexAsTheyWere) {
  // Record mode, header full up to the first record: the next new character
  // must move every record. A write failure part-way changes nothing.
  DirectRecordWrites direct;
  ScratchDir d;
  std::string p = d.file("shift.zk");
  Unit u(70);
  ASSERT_EQ(u.create(p, "S", "zk"), 0);
  ASSERT_EQ(u.save(), 0);
  u.close();
  u.mode = 'b';
  ASSERT_EQ(u.open(p), 0);
  add_chars(u, 317, 2);
  ASSERT_EQ(u.save(), 0);
  auto file_before = read_bytes(p);
  auto header_before = std::vector<std::int16_t>(u.buf.begin(), u.buf.begin() + u.h());
  orl::safe_write_fail_after(5000);
  RawChar c(318, 2, 318);
  int n = 318;
  EXPECT_EQ(char_call(u, "NEW  ", &n, c), 4);
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read_bytes(p), file_before);
  EXPECT_EQ(std::vector<std::int16_t>(u.buf.begin(), u.buf.begin() + u.h()), header_before);
  EXPECT_EQ(walk(u).size(), 317u);  // still readable through the unshifted index
  n = 318;
  ASSERT_EQ(char_call(u, "NEW  ", &n, c), 0);  // and the retry works
  EXPECT_EQ(walk(u).size(), 318u);
}

TEST(CharAccess, RecordModeWritesReachTheFileAtTheSaveAsDirectWritesWould) {
  // 1100 new characters in record mode move every record twice. Held in
  // memory, they leave the file as it was until the save, read back before
  // it, and the save leaves the file byte for byte as direct writes do.
  std::vector<unsigned char> saved[2];
  for (int held = 0; held < 2; ++held) {
    std::optional<DirectRecordWrites> direct;
    if (!held) direct.emplace();
    ScratchDir d;
    std::string p = d.file("held.zk");
    Unit u(73);
    ASSERT_EQ(u.create(p, "H", "zk"), 0);
    ASSERT_EQ(u.save(), 0);
    u.close();
    u.mode = 'b';
    ASSERT_EQ(u.open(p), 0);
    const auto opened = read_bytes(p);
    add_chars(u, 1100, 2);
    int n = 1, r = 0, w = 0;
    u.index(1, &n, &r, &w);
    EXPECT_EQ(r, 3) << held;  // moved twice
    if (held) EXPECT_EQ(read_bytes(p), opened);
    EXPECT_EQ(walk(u).size(), 1100u) << held;
    RawChar again(5, 2, 5);
    n = 5;
    EXPECT_EQ(char_call(u, "WRITE", &n, again), 0);  // identical to the stored copy
    ASSERT_EQ(u.save(), 0);
    u.close();
    saved[held] = read_bytes(p);
    Unit r2(74);
    ASSERT_EQ(r2.open(p), 0);
    EXPECT_EQ(walk(r2).size(), 1100u) << held;
  }
  EXPECT_EQ(saved[0], saved[1]);
}

TEST(CharAccess, FailedSaveAfterRecordsMovedInMemoryKeepsTheOldFile) {
  // The move of the records for a new index entry is held in memory with the
  // characters; the save writes the file anew through a temporary file, so
  // a failure part-way leaves the file as it was and a retry completes it.
  ScratchDir d;
  std::string p = d.file("moved.zk");
  Unit u(75);
  ASSERT_EQ(u.create(p, "M", "zk"), 0);
  ASSERT_EQ(u.save(), 0);
  u.close();
  u.mode = 'b';
  ASSERT_EQ(u.open(p), 0);
  add_chars(u, 317, 2);
  ASSERT_EQ(u.save(), 0);
  const auto before = read_bytes(p);
  RawChar c(318, 2, 318);
  int n = 318;
  ASSERT_EQ(char_call(u, "NEW  ", &n, c), 0);
  EXPECT_EQ(read_bytes(p), before);
  orl::safe_write_fail_after(5000);
  EXPECT_EQ(u.save(), 4);
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read_bytes(p), before);
  EXPECT_EQ(walk(u).size(), 318u);
  ASSERT_EQ(u.save(), 0);
  u.close();
  Unit r(76);
  ASSERT_EQ(r.open(p), 0);
  EXPECT_EQ(walk(r).size(), 318u);
}

TEST(CharAccess, UnitReopenedWithoutACloseOpensTheFileAsWritten) {
  // Records moved and written in memory, then the unit opened again on the
  // same file without a save or close: the open reads the file as direct
  // writes would have left it.
  std::vector<unsigned char> reopened[2];
  std::vector<std::int16_t> header[2];
  for (int held = 0; held < 2; ++held) {
    std::optional<DirectRecordWrites> direct;
    if (!held) direct.emplace();
    ScratchDir d;
    std::string p = d.file("again.zk");
    Unit u(79);
    ASSERT_EQ(u.create(p, "A", "zk"), 0);
    ASSERT_EQ(u.save(), 0);
    u.close();
    u.mode = 'b';
    ASSERT_EQ(u.open(p), 0);
    add_chars(u, 320, 2);  // the 318th moves every record
    u.mode = 'b';
    ASSERT_EQ(u.open(p), 0);
    reopened[held] = read_bytes(p);
    header[held].assign(u.buf.begin(), u.buf.begin() + 2048);
    // The reopened stream reads the file that is now at the path.
    ASSERT_EQ(reopened[held].size() % 4096, 0u);
    for (int r = 1; r <= static_cast<int>(reopened[held].size() / 4096); ++r) {
      std::int16_t blk[2048];
      int st = -1;
      rws_read_block(fp_rwsrwb[79], &r, blk, "b", &st, 1);
      ASSERT_EQ(st, 0) << held << " record " << r;
      EXPECT_EQ(std::memcmp(blk, reopened[held].data() + (r - 1) * 4096, sizeof blk), 0) << held << " record " << r;
    }
  }
  EXPECT_EQ(reopened[0], reopened[1]);
  EXPECT_EQ(header[0], header[1]);
}

TEST(CharAccess, RecordModeWriteFarPastTheEndGoesToTheFile) {
  // A damaged end position 5000 records on: the records held in memory go
  // to the file, the far record is written in the file (no file of zeros in
  // memory), and the file ends as with direct writes.
  std::vector<unsigned char> saved[2];
  for (int held = 0; held < 2; ++held) {
    std::optional<DirectRecordWrites> direct;
    if (!held) direct.emplace();
    ScratchDir d;
    std::string p = d.file("far.zk");
    Unit u(77);
    ASSERT_EQ(u.create(p, "F", "zk"), 0);
    ASSERT_EQ(u.save(), 0);
    u.close();
    u.mode = 'b';
    ASSERT_EQ(u.open(p), 0);
    add_chars(u, 3, 2);
    orl::rws::HeaderLayout l;
    ASSERT_TRUE(orl::rws::header_layout(u.buf.data(), &l));
    u.buf[l.end] = 5000;
    u.buf[l.end + 1] = 2048;  // the next record starts the character: nothing to read back
    RawChar c(4, 2, 4);
    int n = 4;
    ASSERT_EQ(char_call(u, "NEW  ", &n, c), 0) << held;
    EXPECT_GE(read_bytes(p).size(), 5000u * 4096u) << held;
    ASSERT_EQ(u.save(), 0);
    u.close();
    saved[held] = read_bytes(p);
    Unit r(78);
    ASSERT_EQ(r.open(p), 0);
    EXPECT_EQ(walk(r).size(), 4u) << held;
  }
  EXPECT_EQ(saved[0], saved[1]);
}

TEST(CharAccess, FailedWholeFileSaveKeepsTheOldFile) {
  ScratchDir d;
  std::string p = d.file("save.be");
  Unit u(71);
  ASSERT_EQ(u.create(p, "S", "be"), 0);
  add_chars(u, 5, 3);
  ASSERT_EQ(u.save(), 0);
  auto before = read_bytes(p);
  add_chars(u, 0, 0);
  RawChar c(6, 3, 6);
  int n = 6;
  ASSERT_EQ(char_call(u, "NEW  ", &n, c), 0);
  orl::safe_write_fail_after(100);
  EXPECT_EQ(u.save(), 4);
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(read_bytes(p), before);
  EXPECT_NE(fp_rwsrwb[71], nullptr);  // the unit stays open: the buffer still holds everything
  ASSERT_EQ(u.save(), 0);
  u.close();
  Unit r(72);
  ASSERT_EQ(r.open(p), 0);
  EXPECT_EQ(walk(r).size(), 6u);
}

TEST(CharAccess, NumbersOutsideTheRangeAreNotStored) {
  ScratchDir d;
  Unit u(73);
  ASSERT_EQ(u.create(d.file("n.zk"), "N", "zk"), 0);
  add_chars(u, 3, 1);
  RawChar c(70000, 1, 9);  // would be stored as 4465, or collide
  int n = 70000;
  EXPECT_EQ(char_call(u, "OVER ", &n, c), 17);
  EXPECT_EQ(walk(u).size(), 3u);
}
