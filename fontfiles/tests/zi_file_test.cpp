// ZI files: layout of a new file, open statuses, byte orders, memory and
// file mode, the directory walks, rewriting, deleting, the layout check with
// compaction and reorganisation, and the font records.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "fontfiles/tests/zi_test_util.h"
#include "fontfiles/zi_file.h"

using namespace zitest;
namespace fs = std::filesystem;

namespace {

// Writes `n` characters (codes 1..n spaced by 3) into a new file and saves it.
std::vector<ZiChar> write_font(const std::string& path, int n, int32_t size) {
  ZiFile* f = nullptr;
  EXPECT_EQ(zi_call(2, f, path, size), 0);
  std::vector<ZiChar> chars;
  for (int i = 0; i < n; ++i) {
    chars.push_back(make_char(uint32_t(3 * i + 1), 1 + i % 3));
    ZiChar& c = chars.back();
    c.pairs = f->pairs.get();
    uint32_t code = c.code;
    EXPECT_EQ(zi_char_access(3, *f, c, code), 0);
  }
  EXPECT_EQ(zi_call(3, f, path), 0);
  EXPECT_EQ(zi_call(6, f, path), 0);
  return chars;
}

// Reads every character of a file in ascending code order.
std::vector<ZiChar> read_font(const std::string& path, int32_t size = 0, int* status = nullptr) {
  ZiFile* f = nullptr;
  std::vector<ZiChar> out;
  int st = zi_call(4, f, path, size);
  if (status) *status = st;
  if (st != 0) return out;
  uint32_t code = 0;
  for (;;) {
    ZiChar c;
    zi_char_init(c);
    int s = zi_char_access(2, *f, c, code);
    if (s != 0) { EXPECT_EQ(s, zi_status::char_not_found); break; }
    c.pairs = nullptr;
    out.push_back(std::move(c));
  }
  zi_call(6, f, path);
  return out;
}

// The raw four-part records of every character, by code.
std::map<uint32_t, Bytes> raw_chars(const std::string& path) {
  std::map<uint32_t, Bytes> out;
  ZiFile* f = nullptr;
  if (zi_call(4, f, path) != 0) return out;
  uint32_t code = 0;
  ZiCharEntry e;
  while (zi_next_char(*f, code, e) == 0) {
    EXPECT_EQ(zi_read_char_data(*f, e), 0);
    Bytes b;
    for (int k = 0; k < 4; ++k) b.insert(b.end(), f->rd_part[k], f->rd_part[k] + f->rd_size[k]);
    out[code] = b;
  }
  zi_call(6, f, path);
  return out;
}

void expect_same_chars(const std::vector<ZiChar>& a, const std::vector<ZiChar>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) expect_same_char(a[i], b[i]);
}

// Converts a little-endian ZI file into the big-endian form: every number
// of the head, the records and the character blocks is byte-swapped.
Bytes to_big_endian(const Bytes& le) {
  Bytes be = le;
  auto sw16 = [&](size_t at) { std::swap(be[at], be[at + 1]); };
  auto sw32 = [&](size_t at) { std::swap(be[at], be[at + 3]); std::swap(be[at + 1], be[at + 2]); };
  be[2] = 0; be[3] = 1;  // any pair other than 01 01 reads big-endian
  for (size_t at : {4, 8, 12}) sw32(at);
  for (int i = 0; i < 8; ++i) { sw32(20 + 12 * i); sw32(24 + 12 * i); }
  auto off = [&](int i) { return size_t(le32(le, 20 + 12 * i)); };
  auto len = [&](int i) { return size_t(le32(le, 24 + 12 * i)); };
  for (int k = 0; k < 4; ++k) sw16(off(0) + 2 * k);                     // FDBL
  const size_t fo = off(1);
  for (size_t at = 80; at < 92; at += 2) sw16(fo + at);                  // dates
  for (size_t at = 92; at < 108; at += 4) sw32(fo + at);
  sw16(fo + 108); sw16(fo + 110);
  for (size_t at = 112; at < 132; at += 4) sw32(fo + at);
  for (size_t at = 0; at < len(2); at += 2) sw16(off(2) + at);           // SCAL
  for (size_t p = off(3), e = off(3) + len(3); p + 4 <= e;) {            // FINF
    const uint16_t k = le16(le, p), il = le16(le, p + 2);
    sw16(p); sw16(p + 2);
    if (zi_info_kind(k) == 0 && il >= 8) sw32(p + 4);
    p += il;
  }
  for (int r : {4, 5})
    for (size_t at = 0; at < len(r); at += 2) sw16(off(r) + at);         // FORT, FOGL
  const uint32_t count = le32(le, fo + 128);
  const size_t dt = off(7);
  for (uint32_t i = 0; i < count; ++i) {                                 // ZKDR and blocks
    const size_t e = off(6) + 12 * i;
    const size_t co = dt + le32(le, e + 4);
    sw32(e); sw32(e + 4); sw32(e + 8);
    sw32(co); sw32(co + 4); sw16(co + 8); sw32(co + 10);
    for (size_t at = 14; at < 28; at += 2) sw16(co + at);
    size_t p = co + 28;
    const size_t cl = le32(le, p);
    sw32(p);
    for (size_t q = p + 4; q < p + cl; q += 12) { sw32(q); for (int j = 0; j < 4; ++j) sw16(q + 4 + 2 * j); }
    p += cl;
    const size_t pl = le32(le, p);
    sw32(p);
    for (size_t q = p + 4; q < p + pl; q += 2) sw16(q);
    p += pl;
    const size_t hl = le32(le, p);
    sw32(p);
    for (size_t q = p + 4; q < p + hl; q += 2) sw16(q);
  }
  return be;
}

class ZiFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch.file("");
    path = dir + "/font.zi";
  }
  void TearDown() override {
    zi_testing::before_commit = nullptr;
  }
  orl::test::ScratchDir scratch;
  std::string dir, path;
};

}  // namespace

// A created file is laid out as the fixed table says and, with no
// character, is removed again on close.
TEST_F(ZiFileTest, NewFileLayoutAndRemovalWhenEmpty) {
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(2, f, path), 0);
  const Bytes b = slurp(path);
  ASSERT_EQ(b.size(), 296u);
  EXPECT_EQ(b[0], 'Z'); EXPECT_EQ(b[1], 'I'); EXPECT_EQ(b[2], 1); EXPECT_EQ(b[3], 1);
  EXPECT_EQ(le32(b, 8), 296u);
  EXPECT_EQ(le32(b, 12), 96u);
  const uint32_t layout[8][2] = {{112, 8}, {120, 132}, {252, 16}, {268, 0}, {268, 0}, {268, 16}, {284, 12}, {296, 0}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16 + 12 * i]), 4), kTags[i]);
    EXPECT_EQ(le32(b, 20 + 12 * i), layout[i][0]) << kTags[i];
    EXPECT_EQ(le32(b, 24 + 12 * i), layout[i][1]) << kTags[i];
  }
  EXPECT_EQ(le16(b, 112), 259); EXPECT_EQ(le16(b, 114), 4); EXPECT_EQ(le16(b, 116), 2); EXPECT_EQ(le16(b, 118), 28);
  for (int i = 0; i < 80; ++i) EXPECT_EQ(b[120 + i], ' ');
  EXPECT_EQ(le32(b, 120 + 92), 15000u);
  EXPECT_EQ(le32(b, 120 + 96), 10000u);
  EXPECT_EQ(le32(b, 120 + 104), 3750u);
  EXPECT_EQ(le16(b, 252 + 4), 15000); EXPECT_EQ(le16(b, 252 + 6), 15000);
  const int16_t fogl[8] = {10000, 0, 7000, 0, 0, 0, -3750, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(int16_t(le16(b, 268 + 2 * i)), fogl[i]);
  // Saving without a character is refused and writes nothing.
  EXPECT_EQ(zi_call(3, f, path), zi_status::no_characters);
  EXPECT_EQ(slurp(path), b);
  EXPECT_EQ(zi_call(6, f, path), 0);
  EXPECT_EQ(f, nullptr);
  EXPECT_FALSE(fs::exists(path));
}

// Statuses of opening and creating; a failed open never removes or
// changes the user's file.
TEST_F(ZiFileTest, OpenStatusesLeaveTheFileAlone) {
  write_font(path, 2, 0);
  const Bytes good = slurp(path);
  ZiFile* f = nullptr;
  EXPECT_EQ(zi_call(1, f, ""), zi_status::no_file_name);
  EXPECT_EQ(zi_call(1, f, dir + "/missing.zi"), zi_status::not_found);
  EXPECT_EQ(zi_call(2, f, path), zi_status::exists);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(slurp(path), good);

  struct Case { const char* rule; std::function<void(Bytes&)> damage; int status; };
  const Case cases[] = {
      {"code width 3 is not allowed", [](Bytes& b) { put_le16(b, 112 + 2, 3); }, zi_status::bad_code_width},
      {"FOHD of 131 bytes", [](Bytes& b) { put_le32(b, 36, 131); }, zi_status::bad_directory},
      {"head size beyond the file", [](Bytes& b) { put_le32(b, 12, 0xFFFFFFF0u); }, zi_status::read_error},
      {"FDBL inside the head", [](Bytes& b) { put_le32(b, 20, 40); }, zi_status::bad_directory},
      {"ZKDT past the end of the file", [](Bytes& b) { put_le32(b, 108, 1u << 30); }, zi_status::bad_directory},
      {"count larger than ZKDR holds", [](Bytes& b) { put_le32(b, 120 + 128, 1000000); }, zi_status::bad_directory},
      {"truncated head", [](Bytes& b) { b.resize(10); }, zi_status::read_error},
  };
  for (const Case& c : cases) {
    for (int fn : {1, 4}) {
      Bytes b = good;
      c.damage(b);
      spit(path, b);
      EXPECT_EQ(zi_call(fn, f, path), c.status) << c.rule;
      EXPECT_EQ(f, nullptr);
      EXPECT_EQ(slurp(path), b) << c.rule;
    }
  }
  // An intact file whose character count is 0 survives an update open and close.
  Bytes empty = good;
  put_le32(empty, 120 + 128, 0);
  spit(path, empty);
  ASSERT_EQ(zi_call(1, f, path), 0);
  EXPECT_EQ(zi_call(6, f, path), 0);
  EXPECT_TRUE(fs::exists(path));
}

// Little- and big-endian files read back the same characters, and a
// big-endian file can be updated in its own byte order.
TEST_F(ZiFileTest, BothByteOrdersReadTheSameCharacters) {
  const auto written = write_font(path, 6, 0);
  const auto le = read_font(path);
  expect_same_chars(written, le);
  const std::string bepath = dir + "/be.zi";
  spit(bepath, to_big_endian(slurp(path)));
  const auto be = read_font(bepath);
  expect_same_chars(le, be);

  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(1, f, bepath), 0);
  EXPECT_TRUE(f->big_endian());
  ZiChar extra = make_char(100, 2);
  extra.pairs = f->pairs.get();
  uint32_t code = 100;
  ASSERT_EQ(zi_char_access(4, *f, extra, code), 0);
  ASSERT_EQ(zi_call(3, f, bepath), 0);
  zi_call(6, f, bepath);
  const Bytes b = slurp(bepath);
  EXPECT_FALSE(b[2] == 1 && b[3] == 1);
  auto after = read_font(bepath);
  ASSERT_EQ(after.size(), 7u);
  expect_same_char(extra, after.back());
}

// Memory mode and file mode store the same characters; with one character
// the two files are identical byte for byte. A too small memory size
// works in the file without an error.
TEST_F(ZiFileTest, MemoryAndFileModesAgree) {
  const std::string mem = dir + "/mem.zi", file = dir + "/file.zi", small = dir + "/small.zi";
  write_font(mem, 1, 1 << 20);
  write_font(file, 1, 0);
  EXPECT_EQ(slurp(mem), slurp(file));
  const auto a = write_font(mem + "2", 40, 1 << 20);
  write_font(file + "2", 40, 0);
  write_font(small, 40, 600);  // leaves memory mode part-way
  EXPECT_EQ(raw_chars(mem + "2"), raw_chars(file + "2"));
  EXPECT_EQ(raw_chars(mem + "2"), raw_chars(small));
  expect_same_chars(a, read_font(file + "2", 1 << 20));
  expect_same_chars(a, read_font(small, 100));
}

// A file that lets its memory buffer grow stays in memory mode past the
// size given, also when characters are written again longer (as the
// hinting programs add counter hints), and stores what file mode stores.
TEST_F(ZiFileTest, GrowingMemoryModeStaysInMemory) {
  const std::string grown = dir + "/grown.zi", file = dir + "/file.zi";
  auto write = [&](const std::string& path, int32_t size, bool grow) {
    ZiFile* f = nullptr;
    EXPECT_EQ(zi_call(2, f, path, size), 0);
    if (!f) return std::vector<ZiChar>{};
    f->grow_in_memory = grow;
    std::vector<ZiChar> chars;
    for (int i = 0; i < 40; ++i) {
      ZiChar c = make_char(uint32_t(3 * i + 1), 1 + i % 3);
      c.pairs = f->pairs.get();
      uint32_t code = c.code;
      EXPECT_EQ(zi_char_access(3, *f, c, code), 0);
      ZiChar longer = make_char(c.code, 4);
      longer.pairs = f->pairs.get();
      code = c.code;
      EXPECT_EQ(zi_char_access(3, *f, longer, code), 0);
      ZiChar back;
      zi_char_init(back);
      code = c.code;
      EXPECT_EQ(zi_char_access(1, *f, back, code), 0);
      back.pairs = nullptr;
      expect_same_char(longer, back);
      chars.push_back(std::move(longer));
    }
    if (grow) EXPECT_EQ(f->whole, 1) << "the buffer of 600 bytes grew instead of falling back to the file";
    EXPECT_EQ(zi_call(3, f, path), 0);
    EXPECT_EQ(zi_call(6, f, path), 0);
    return chars;
  };
  const auto a = write(grown, 600, true);
  write(file, 0, false);
  EXPECT_EQ(raw_chars(grown), raw_chars(file));
  expect_same_chars(a, read_font(grown));
}

// A character written again longer stays where it is when no record lies
// behind it, and goes to the end of ZKDT when one does, also after the
// record behind it was itself moved.
TEST_F(ZiFileTest, LongerRewriteStaysOnlyWhenNothingLiesBehind) {
  for (int32_t size : {0, 1 << 16}) {
    const std::string at = path + std::to_string(size);
    ZiFile* f = nullptr;
    ASSERT_EQ(zi_call(2, f, at, size), 0);
    auto put = [&](uint32_t code, int contours) {
      ZiChar c = make_char(code, contours);
      c.pairs = f->pairs.get();
      uint32_t k = code;
      EXPECT_EQ(zi_char_access(3, *f, c, k), 0);
      return c;
    };
    auto offset = [&](uint32_t code) {
      ZiCharEntry e;
      EXPECT_EQ(zi_find_char(*f, code, e), 0);
      return e.offset;
    };
    put(10, 1);
    put(20, 1);
    const uint32_t a0 = offset(10), b0 = offset(20);
    put(20, 2);
    EXPECT_EQ(offset(20), b0) << "the last record grows where it is";
    put(10, 3);
    EXPECT_GT(offset(10), b0) << "a record behind: the longer one goes to the end";
    EXPECT_NE(offset(10), a0);
    const uint32_t b1 = offset(20);
    const ZiChar b = put(20, 4);
    EXPECT_GT(offset(20), offset(10)) << "the record behind it moved there first";
    EXPECT_NE(offset(20), b1);
    const ZiChar a = put(10, 3);  // the same length again: in place
    ZiChar back;
    zi_char_init(back);
    uint32_t k = 20;
    ASSERT_EQ(zi_char_access(1, *f, back, k), 0);
    back.pairs = nullptr;
    expect_same_char(b, back);
    k = 10;
    ZiChar back_a;
    zi_char_init(back_a);
    ASSERT_EQ(zi_char_access(1, *f, back_a, k), 0);
    back_a.pairs = nullptr;
    expect_same_char(a, back_a);
    ASSERT_EQ(zi_call(3, f, at), 0);
    zi_call(6, f, at);
  }
}

// Walks, appends, "new" on a present code, writes into a read-only file.
TEST_F(ZiFileTest, DirectoryWalksAndWriteFunctions) {
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(2, f, path, 1 << 16), 0);
  ZiChar c = make_char(9, 1);
  c.pairs = f->pairs.get();
  uint32_t code = 0;
  ASSERT_EQ(zi_char_access(5, *f, c, code), 0);
  EXPECT_EQ(code, 1u) << "appending to an empty file gives code 1";
  for (uint32_t k : {50u, 7u, 30u}) { code = k; ASSERT_EQ(zi_char_access(3, *f, c, code), 0); }
  code = 0;
  ASSERT_EQ(zi_char_access(5, *f, c, code), 0);
  EXPECT_EQ(code, 51u);
  code = 7;
  EXPECT_EQ(zi_char_access(4, *f, c, code), zi_status::not_superseded);
  std::vector<uint32_t> up, down;
  ZiCharEntry e;
  for (code = 0; zi_next_char(*f, code, e) == 0;) up.push_back(code);
  for (code = 0xFFFFFFFFu - 2; zi_prev_char(*f, code, e) == 0;) down.push_back(code);
  EXPECT_EQ(up, (std::vector<uint32_t>{1, 7, 30, 50, 51}));
  EXPECT_EQ(down, (std::vector<uint32_t>{51, 50, 30, 7, 1}));
  code = 0xFFFFFFFEu;
  EXPECT_EQ(zi_next_char(*f, code, e), zi_status::char_not_found);
  code = 1;
  EXPECT_EQ(zi_prev_char(*f, code, e), zi_status::char_not_found);
  EXPECT_EQ(zi_find_char(*f, 8, e), zi_status::char_not_found);
  ASSERT_EQ(zi_call(3, f, path), 0);
  zi_call(6, f, path);

  const Bytes before = slurp(path);
  ASSERT_EQ(zi_call(4, f, path), 0);
  code = 99;
  EXPECT_EQ(zi_char_access(3, *f, c, code), zi_status::read_only);
  EXPECT_EQ(zi_delete_char(*f, 7), zi_status::read_only);
  EXPECT_EQ(zi_save(*f), zi_status::read_only);
  zi_call(7, f, path);  // close and delete keeps a read-only file
  EXPECT_EQ(slurp(path), before);
}

// Deleting and rewriting: the last entry moves into a deleted place; a
// longer record that no longer fits goes to the end of ZKDT, the last
// record grows in place.
TEST_F(ZiFileTest, DeleteAndRewrite) {
  for (int32_t size : {0, 1 << 20}) {
    SCOPED_TRACE(size);
    fs::remove(path);
    write_font(path, 4, 0);  // codes 1, 4, 7, 10
    ZiFile* f = nullptr;
    ASSERT_EQ(zi_call(1, f, path, size), 0);
    ZiCharEntry e1, e4, e7, e10;
    zi_find_char(*f, 1, e1); zi_find_char(*f, 4, e4); zi_find_char(*f, 7, e7); zi_find_char(*f, 10, e10);
    ASSERT_EQ(zi_delete_char(*f, 10), 0);  // the last entry
    ZiCharEntry e;
    zi_find_char(*f, 7, e);
    EXPECT_EQ(e.index, e7.index);
    ASSERT_EQ(zi_delete_char(*f, 1), 0);  // the last entry (7) takes its place
    zi_find_char(*f, 7, e);
    EXPECT_EQ(e.index, e1.index);
    EXPECT_EQ(e.offset, e7.offset);
    EXPECT_EQ(f->char_count, 2u);

    ZiChar big = make_char(4, 5);
    big.pairs = f->pairs.get();
    uint32_t code = 4;
    ASSERT_EQ(zi_char_access(3, *f, big, code), 0);
    zi_find_char(*f, 4, e);
    EXPECT_GT(e.offset, e7.offset) << "a longer record moves to the end";
    const uint32_t moved_to = e.offset;
    ZiChar bigger = make_char(4, 7);
    bigger.pairs = f->pairs.get();
    ASSERT_EQ(zi_char_access(3, *f, bigger, code), 0);
    zi_find_char(*f, 4, e);
    EXPECT_EQ(e.offset, moved_to) << "the last record grows in place";
    ASSERT_EQ(zi_call(3, f, path), 0);
    zi_call(6, f, path);
    auto got = read_font(path);
    ASSERT_EQ(got.size(), 2u);
    expect_same_char(bigger, got[0]);
    EXPECT_EQ(got[1].code, 7u);
  }
}

// A file with fewer than 5 characters whose ZKDR is followed by another
// record is reorganised through "<path>_REO" and keeps its name and every
// character byte for byte; when the rename fails the original stays intact.
TEST_F(ZiFileTest, ReorganiseKeepsCharactersAndSurvivesAFailedRename) {
  write_font(path, 3, 0);
  const auto recs = records_of(slurp(path));
  const auto before = raw_chars(path);
  const Bytes odd = build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "ZKDR", "FOGL", "ZKDT"}, 40);
  spit(path, odd);
  EXPECT_EQ(raw_chars(path), before);

  // The "_REO" file vanishes before the rename, as after a killed run.
  zi_testing::before_commit = [](const std::string& tmp) { std::remove(tmp.c_str()); };
  ZiFile* f = nullptr;
  EXPECT_EQ(zi_call(1, f, path), zi_status::cannot_sort);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(slurp(path), odd);
  EXPECT_FALSE(fs::exists(path + "_REO"));

  zi_testing::before_commit = nullptr;
  ASSERT_EQ(zi_call(1, f, path), 0);
  zi_call(6, f, path);
  EXPECT_FALSE(fs::exists(path + "_REO"));
  const Bytes b = slurp(path);
  // FDBL ... ZKDR now lie one after the other behind the head, ZKDT behind them.
  uint32_t pos = 112;
  for (int i = 0; i < 7; ++i) { EXPECT_EQ(le32(b, 20 + 12 * i), pos) << kTags[i]; pos += le32(b, 24 + 12 * i); }
  EXPECT_EQ(le32(b, 104), pos);
  EXPECT_EQ(raw_chars(path), before);
}

// With 5 characters and at least 10000 bytes, a record out of order is put
// right inside the file; the characters are unchanged.
TEST_F(ZiFileTest, CompactInPlaceKeepsCharacters) {
  write_font(path, 60, 0);
  auto recs = records_of(slurp(path));
  recs["FINF"] = {};
  const auto before = raw_chars(path);
  spit(path, build_file(recs, {"FINF", "FDBL", "FOHD", "SCAL", "FORT", "FOGL", "ZKDR", "ZKDT"}));
  ASSERT_GE(slurp(path).size(), 10000u);
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(1, f, path), 0);
  zi_call(6, f, path);
  EXPECT_FALSE(fs::exists(path + "_REO"));
  const Bytes b = slurp(path);
  EXPECT_EQ(le32(b, 20), 112u) << "FDBL moved to the front";
  EXPECT_EQ(raw_chars(path), before);
}

// An update open of a well-ordered file rewrites only the head and the
// change date; a directory with an extra tag is read, and the next write
// keeps only the eight known entries.
TEST_F(ZiFileTest, UpdateOpenTouchesOnlyHeadAndDate) {
  write_font(path, 3, 0);
  const Bytes before = slurp(path);
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(1, f, path), 0);
  zi_call(6, f, path);
  Bytes after = slurp(path);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (i < 120 + 86 || i >= 120 + 92) {
      EXPECT_EQ(before[i], after[i]) << i;
    }
  }

  const auto recs = records_of(before);
  const auto chars = raw_chars(path);
  spit(path, build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "FOGL", "ZKDR", "ZKDT"}, 0, {"XTRA"}));
  EXPECT_EQ(raw_chars(path), chars);
  ASSERT_EQ(zi_call(1, f, path), 0);
  zi_call(6, f, path);
  const Bytes b = slurp(path);
  EXPECT_EQ(le32(b, 12), 96u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[16]), 4), "FDBL");
  EXPECT_EQ(raw_chars(path), chars);
}

// FOHD, FINF, FORT and FOGL: defaults, the item layout and the pair lists.
TEST_F(ZiFileTest, FontRecords) {
  write_font(path, 1, 0);
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(1, f, path), 0);
  ASSERT_EQ(zi_info_grow(f->info, 35), 0);
  FontInfoItem& text = f->info.items[19];  // keyword 20, a text
  text.keyword = 20; text.kind = 1; text.bytes = {'H', 'e', 'l', 'l', 'o'}; text.data_length = 5;
  FontInfoItem& num = f->info.items[32];   // keyword 33, a number
  num.keyword = 33; num.kind = 0; num.number = 0xDEADBEEF; num.data_length = 4;
  f->fohd.unit_size = 0;  // read back as 15000
  ASSERT_EQ(zi_call(3, f, path), 0);
  zi_call(6, f, path);
  Bytes b = slurp(path);
  const uint32_t finf = le32(b, 56);
  ASSERT_EQ(le32(b, 60), 20u);
  EXPECT_EQ(le16(b, finf), 20); EXPECT_EQ(le16(b, finf + 2), 12) << "5 text bytes give item length 12";
  EXPECT_EQ(le16(b, finf + 12), 33); EXPECT_EQ(le16(b, finf + 14), 8) << "a number item is 8 bytes";
  EXPECT_EQ(le32(b, finf + 16), 0xDEADBEEFu);

  put_le32(b, 120 + 92, 0);
  spit(path, b);
  ASSERT_EQ(zi_call(1, f, path), 0);
  EXPECT_EQ(f->fohd.unit_size, 15000);
  EXPECT_EQ(f->info.items[19].data_length, 8) << "texts come back with their padding";
  EXPECT_EQ(f->info.items[32].number, 0xDEADBEEFu);
  EXPECT_EQ(zi_info_kind(35), 3);
  ASSERT_EQ(zi_call(3, f, path), 0);
  zi_call(6, f, path);
  EXPECT_EQ(le32(slurp(path), 120 + 92), 15000u);

  // A file without FOGL takes its pairs from FOHD; one FOGL pair gives count 1.
  auto recs = records_of(slurp(path));
  put_le32(recs["FOHD"], 96, 700);
  put_le32(recs["FOHD"], 100, 500);
  put_le32(recs["FOHD"], 104, 200);
  spit(path, build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "ZKDR", "ZKDT"}));
  ASSERT_EQ(zi_call(4, f, path), 0);
  ASSERT_EQ(f->pairs->fogl.count, 4);
  const int16_t want[4] = {700, 500, 0, -200};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f->pairs->fogl.first[i], want[i]);
  zi_call(6, f, path);
  recs["FOGL"] = {5, 0, 6, 0};
  spit(path, build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "FOGL", "ZKDR", "ZKDT"}));
  ASSERT_EQ(zi_call(4, f, path), 0);
  EXPECT_EQ(f->pairs->fogl.count, 1);
  zi_call(6, f, path);

  // Item lengths below 4 and items running past the end end the reading.
  for (Bytes finf : {Bytes{20, 0, 2, 0, 20, 0, 8, 0}, Bytes{20, 0, 200, 0, 1, 2, 3, 4}, Bytes{0, 0, 0, 0, 0, 0, 0, 0}}) {
    recs["FINF"] = finf;
    spit(path, build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "ZKDR", "ZKDT"}));
    ASSERT_EQ(zi_call(4, f, path), 0);
    zi_call(6, f, path);
  }
}

TEST(ZiPairs, AddFindsOrAppendsAndGrowsByTen) {
  ZiValuePairs l;
  ASSERT_EQ(zi_pairs_grow(l, 10), 0);
  int32_t idx = -1;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(zi_pairs_add(int16_t(i), 1, l, idx), 0);
  ASSERT_EQ(zi_pairs_add(3, 1, l, idx), 0);
  EXPECT_EQ(idx, 3);
  EXPECT_EQ(l.count, 10);
  ASSERT_EQ(zi_pairs_add(77, 1, l, idx), 0);
  EXPECT_EQ(idx, 10);
  EXPECT_EQ(l.capacity, 20);
}

TEST(ZiStatusText, TextsArePaddedAndUnknownCodesNamed) {
  const std::pair<int32_t, std::string> rows[] = {
      {0, "is OK"}, {22, "file opened in READONLY mode"}, {30, "FORTRAN array too small"},
      {62, "overflow character name number"}, {101, "contour not closed"}, {77, "unknown error 77"},
      {-4, "unknown error -4"}};
  for (const auto& [code, text] : rows) {
    char buf[40];
    zi_status_text(code, buf, 40);
    EXPECT_EQ(std::string(buf, 40), text + std::string(40 - text.size(), ' '));
  }
  char small[5];
  zi_status_text(rows[1].first, small, 5);
  EXPECT_EQ(std::string(small, 5), "file ");
}

TEST_F(ZiFileTest, TakeFontHeader) {
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(2, f, path), 0);
  int16_t h[80] = {};
  std::memcpy(h + 10, "LM Roman 10 Regular", 19);
  h[59] = 683; h[60] = 0; h[61] = 431; h[62] = -194; h[64] = 12; h[65] = -120;
  zi_take_font_header(h, f);
  EXPECT_EQ(std::memcmp(f->rec[ZI_FOHD].data.data(), "LM Roman 10 Regular", 19), 0);
  EXPECT_EQ(f->fohd.unit_size, 15000);
  EXPECT_EQ(f->fohd.ascent, 683);
  EXPECT_EQ(f->fohd.second_height, 431);
  EXPECT_EQ(f->fohd.descent, 194);
  EXPECT_EQ(f->fohd.value_a, -120);
  EXPECT_EQ(f->fohd.value_b, -120);
  EXPECT_EQ(f->ld16(f->rec[ZI_SCAL].data.data() + 8), 12);
  EXPECT_EQ(f->pairs->fogl.first[3], -194);
  zi_call(7, f, path);
  EXPECT_FALSE(fs::exists(path));
}

// Files with 2-byte character codes: codes compare in 16 bits, appending
// after 65535 is refused (the next code would not fit), and the file reads
// back after a save.
TEST_F(ZiFileTest, TwoByteCodes) {
  ZiFile* f = nullptr;
  ASSERT_EQ(zi_call(2, f, path, 0), 0);
  f->fdbl[1] = 2;
  f->fdbl[3] = 26;
  f->st16(f->rec[ZI_FDBL].data.data() + 2, 2);
  f->st16(f->rec[ZI_FDBL].data.data() + 6, 26);
  std::vector<ZiChar> chars;
  for (uint32_t code : {65535u, 0x10041u, 7u}) {
    chars.push_back(make_char(code & 0xFFFF, 1));
    chars.back().pairs = f->pairs.get();
    uint32_t c = code;
    ASSERT_EQ(zi_char_access(3, *f, chars.back(), c), 0);
  }
  ZiCharEntry e;
  EXPECT_EQ(zi_find_char(*f, 0x20041u, e), 0) << "only the low 16 bits take part";
  uint32_t code = 0;
  EXPECT_EQ(zi_char_access(5, *f, chars[0], code), zi_status::code_overflow);
  ASSERT_EQ(zi_call(3, f, path), 0);
  zi_call(6, f, path);
  const Bytes b = slurp(path);
  EXPECT_EQ(le32(b, 24 + 12 * 6), 3u * 10) << "ZKDR entries of 2 + 8 bytes";
  const auto got = read_font(path);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].code, 7u);
  EXPECT_EQ(got[1].code, 0x41u);
  EXPECT_EQ(got[2].code, 65535u);
  expect_same_char(chars[0], got[2]);
}

// A created file whose characters were all deleted again is kept on close:
// only a file that never got a character is removed.
TEST_F(ZiFileTest, CreatedFileThatHadCharactersIsKept) {
  for (int32_t size : {0, 1 << 16}) {
    fs::remove(path);
    ZiFile* f = nullptr;
    ASSERT_EQ(zi_call(2, f, path, size), 0);
    ZiChar c = make_char(1, 1);
    c.pairs = f->pairs.get();
    uint32_t code = 1;
    ASSERT_EQ(zi_char_access(3, *f, c, code), 0);
    ASSERT_EQ(zi_call(3, f, path), 0);
    ASSERT_EQ(zi_char_access(6, *f, c, code), 0);
    EXPECT_EQ(f->char_count, 0u);
    zi_call(6, f, path);
    EXPECT_TRUE(fs::exists(path)) << size;
  }
}

// A damaged directory entry that points past ZKDT: rewriting that code
// puts the record at the end of ZKDT instead of writing where the entry
// points, and saving does not move more than ZKDT holds.
TEST_F(ZiFileTest, EntryOutsideZkdtIsNotWrittenOver) {
  for (int32_t size : {0, 1 << 16}) {
    SCOPED_TRACE(size);
    fs::remove(path);
    write_font(path, 2, 0);
    Bytes b = slurp(path);
    const uint32_t zkdr = le32(b, 92);
    put_le32(b, zkdr + 4, 0x7FFFFFF0u);  // first entry's offset
    spit(path, b);
    ZiFile* f = nullptr;
    ASSERT_EQ(zi_call(1, f, path, size), 0);
    const uint32_t code = le32(b, zkdr);
    ZiChar c = make_char(code, 2);
    c.pairs = f->pairs.get();
    uint32_t k = code;
    ASSERT_EQ(zi_char_access(3, *f, c, k), 0);
    ASSERT_EQ(zi_call(3, f, path), 0);
    zi_call(6, f, path);
    const auto got = read_font(path);
    ASSERT_EQ(got.size(), 2u);
    expect_same_char(c, got[0].code == code ? got[0] : got[1]);
  }
}

// A user's file whose character count is 0 and whose update open fails
// after the count was read (the reorganisation cannot finish) is kept.
TEST_F(ZiFileTest, FailedUpdateOpenOfAnEmptyFontKeepsIt) {
  write_font(path, 1, 0);
  auto recs = records_of(slurp(path));
  put_le32(recs["FOHD"], 128, 0);
  const Bytes odd = build_file(recs, {"FDBL", "FOHD", "SCAL", "FINF", "FORT", "ZKDR", "FOGL", "ZKDT"});
  spit(path, odd);
  zi_testing::before_commit = [](const std::string& tmp) { std::remove(tmp.c_str()); };
  ZiFile* f = nullptr;
  EXPECT_EQ(zi_call(1, f, path), zi_status::cannot_sort);
  EXPECT_EQ(slurp(path), odd);
}

namespace {

// The directory searched entry by entry, as a reference for the code index.
int linear_find(const ZiFile& f, uint32_t code, ZiCharEntry& e) {
  const uint32_t w = f.code_width(), es = f.entry_size();
  if (w == 2) code &= 0xFFFFu;
  const ZiRecord& z = f.rec[ZI_ZKDR];
  const uint64_t n = std::min<uint64_t>(f.char_count, std::min<uint64_t>(z.length, z.data.size()) / es);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* p = z.data.data() + uint64_t(i) * es;
    const uint32_t c = w == 2 ? f.ld16(p) : f.ld32(p);
    if (c == code) {
      e = {i, f.ld32(p + w), f.ld32(p + w + 4)};
      return 0;
    }
  }
  return zi_status::char_not_found;
}

// Every code from 0 to `top` found alike by zi_find_char and the linear
// search; the number of codes that differ.
int index_mismatches(const ZiFile& f, uint32_t top) {
  int bad = 0;
  for (uint32_t code = 0; code <= top; ++code) {
    ZiCharEntry a{}, b{};
    const int sa = zi_find_char(f, code, a), sb = linear_find(f, code, b);
    if (sa != sb || (sa == 0 && (a.index != b.index || a.offset != b.offset || a.length != b.length))) {
      ADD_FAILURE() << "code " << code << ": " << sa << " at " << a.index << " vs " << sb << " at " << b.index;
      ++bad;
    }
  }
  return bad;
}

}  // namespace

// The code index answers as the directory read entry by entry: on a damaged
// directory whose codes repeat (the first entry of a code wins), and
// through a sequence of writes, appends, rewrites and deletes in both memory and file
// mode, the same object reopened on another file included.
TEST_F(ZiFileTest, CodeIndexAgreesWithTheLinearSearch) {
  write_font(path, 40, 0);  // codes 1, 4, ..., 118
  Bytes b = slurp(path);
  const uint32_t zkdr = le32(b, 92);
  put_le32(b, zkdr + 12 * 9, le32(b, zkdr + 12 * 3));    // entry 9 repeats entry 3's code
  put_le32(b, zkdr + 12 * 30, le32(b, zkdr + 12 * 31));  // entry 30 takes entry 31's code first
  put_le32(b, zkdr + 12 * 20, 5000);                     // a code beyond the others
  const std::string damaged = dir + "/damaged.zi";
  spit(damaged, b);
  {
    ZiFile* f = nullptr;
    ASSERT_EQ(zi_call(4, f, damaged), 0);
    EXPECT_EQ(index_mismatches(*f, 130), 0);
    ZiCharEntry e;
    ASSERT_EQ(zi_find_char(*f, le32(b, zkdr + 12 * 3), e), 0);
    EXPECT_EQ(e.index, 3u) << "a repeated code finds its first entry";
    ASSERT_EQ(zi_find_char(*f, le32(b, zkdr + 12 * 31), e), 0);
    EXPECT_EQ(e.index, 30u);
    EXPECT_EQ(zi_find_char(*f, 5000, e), 0);
    // The same object on another file forgets the first one's directory.
    zi_call(6, f, damaged);
    f = nullptr;
    ASSERT_EQ(zi_call(4, f, path), 0);
    EXPECT_EQ(zi_find_char(*f, 5000, e), zi_status::char_not_found);
    EXPECT_EQ(index_mismatches(*f, 130), 0);
    zi_call(6, f, path);
  }
  for (int32_t size : {0, 1 << 20}) {
    SCOPED_TRACE(size);
    ZiFile* f = nullptr;
    const std::string work = dir + "/work.zi";
    fs::remove(work);
    ASSERT_EQ(zi_call(2, f, work, size), 0);
    std::mt19937 rng(7);
    std::vector<ZiChar> keep;
    keep.reserve(400);
    for (int step = 0; step < 300; ++step) {
      const uint32_t pick = 1 + rng() % 90;
      const int op = static_cast<int>(rng() % 6);
      if (op <= 2) {  // write (replace or append), write new only, append at the next code
        keep.push_back(make_char(pick, 1 + step % 3));
        keep.back().pairs = f->pairs.get();
        uint32_t code = pick;
        const int function = op == 0 ? 3 : op == 1 ? 4 : 5;
        const int s = zi_char_access(function, *f, keep.back(), code);
        EXPECT_TRUE(s == 0 || s == zi_status::not_superseded || s == zi_status::code_overflow) << s;
      } else if (op == 3) {
        zi_delete_char(*f, pick);
      } else {
        ZiCharEntry a{}, r{};
        EXPECT_EQ(zi_find_char(*f, pick, a), linear_find(*f, pick, r));
      }
      if (step % 25 == 24) {
        ASSERT_EQ(index_mismatches(*f, 400), 0) << "after step " << step;
      }
    }
    EXPECT_GT(f->char_count, 10u);
    ASSERT_EQ(zi_call(3, f, work), 0);
    EXPECT_EQ(index_mismatches(*f, 400), 0);
    zi_call(6, f, work);
  }
}
