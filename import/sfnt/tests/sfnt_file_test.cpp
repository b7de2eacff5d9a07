// The SFNT container: directory values, insertion order, the checksum
// rule, the cache, and damaged or unwritable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fontfiles/tests/test_support.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tests/sfnt_test_util.h"
#include "platform/core/safe_write.h"

namespace {

using sfnt_test::add_table;
using sfnt_test::Be;

// Handing in a constant clock makes the modified time in a written file predictable.
std::int64_t fixed_clock() { return 1000000000; }  // 2001-09-09

// A new container with head, hhea and maxp plus `extra` more small tables.
SfntFile* minimal_font(int extra = 0) {
  // Failures in here are only recorded, because the ASSERT macros cannot be used in a function
  // that returns a value.
  SfntFile* f = nullptr;
  EXPECT_EQ(new_sfnt_file(&f, "x.ttf", fixed_clock), 0);
  EXPECT_EQ(add_table(f, sfnt_tag("head"), sfnt_test::head_table()), 0);
  EXPECT_EQ(add_table(f, sfnt_tag("hhea"), sfnt_test::hhea_table(1)), 0);
  EXPECT_EQ(add_table(f, sfnt_tag("maxp"), sfnt_test::maxp_table(1)), 0);
  for (int i = 0; i < extra; ++i) {
    // The tags run xtaa, xtab and so on, with xtba at i = 26, so they are distinct and sort after
    // maxp.
    char tag[5] = {'x', 't', static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26), 0};
    std::uint32_t t = (std::uint32_t(tag[0]) << 24) | (std::uint32_t(tag[1]) << 16) | (std::uint32_t(tag[2]) << 8) |
                      std::uint32_t(tag[3]);
    EXPECT_EQ(add_table(f, t, {1, 2, 3}), 0);
  }
  // The writer checks these two counts against each other and stores them in the file, so they
  // must be set before a write.
  f->cache->numberOfHMetrics = 1;
  f->cache->numGlyphs = 1;
  return f;
}

TEST(SfntFile, SearchRangeEntrySelectorRangeShift) {
  struct Case {
    int tables, search, selector, shift;
  } cases[] = {{3, 32, 1, 16}, {10, 128, 3, 32}, {16, 256, 4, 0}, {17, 256, 4, 16}};
  orl::test::ScratchDir dir;
  for (auto c : cases) {
    // The minimal font already has three tables, so only the remainder is added.
    SfntFile* f = minimal_font(c.tables - 3);
    ASSERT_EQ(write_sfnt_file(f, dir.file("t.ttf").c_str()), 0);
    EXPECT_EQ(f->directory->searchRange, c.search) << c.tables;
    EXPECT_EQ(f->directory->entrySelector, c.selector) << c.tables;
    EXPECT_EQ(f->directory->rangeShift, c.shift) << c.tables;
    auto b = orl::test::read_bytes(dir.file("t.ttf"));
    // Bytes 6 and 7 follow the four-byte version and the two-byte table count, and are stored high
    // byte first.
    EXPECT_EQ((b[6] << 8) | b[7], c.search);
    free_sfnt_file(&f);
  }
  // One table alone: 16, 0, 0 (computed before head is looked for).
  SfntFile* f = nullptr;
  ASSERT_EQ(new_sfnt_file(&f, "y", nullptr), 0);
  ASSERT_EQ(add_table(f, sfnt_tag("head"), sfnt_test::head_table()), 0);
  EXPECT_EQ(write_sfnt_file(f, dir.file("one.ttf").c_str()), kTtBadValue);
  free_sfnt_file(&f);
}

TEST(SfntFile, InsertionKeepsTagOrderAndRefusesDuplicates) {
  SfntFile* f = nullptr;
  ASSERT_EQ(new_sfnt_file(&f, "x", fixed_clock), 0);
  SfntTable* rec = nullptr;
  // The lookup returns 0 for an absent tag and 1 for one it finds, unlike the status functions,
  // where 0 is success.
  EXPECT_EQ(find_sfnt_table(f, sfnt_tag("head"), &rec), 0);  // empty directory
  ASSERT_EQ(add_table(f, sfnt_tag("head"), {0}), 0);
  ASSERT_EQ(add_table(f, sfnt_tag("OS/2"), {0}), 0);
  ASSERT_EQ(add_table(f, sfnt_tag("cmap"), {0}), 0);  // 'OS/2' < 'cmap' < 'head'
  ASSERT_EQ(f->directory->numTables, 3);
  EXPECT_EQ(f->directory->tables[0].tag, sfnt_tag("OS/2"));
  EXPECT_EQ(f->directory->tables[1].tag, sfnt_tag("cmap"));
  EXPECT_EQ(f->directory->tables[2].tag, sfnt_tag("head"));
  // A refused duplicate must leave the directory as it was, hence the second look at the count.
  EXPECT_EQ(add_table(f, sfnt_tag("cmap"), {1, 2}), kTtDuplicate);
  EXPECT_EQ(f->directory->numTables, 3);
  int pos = -1;
  EXPECT_EQ(find_sfnt_table(f, sfnt_tag("glyf"), &rec, &pos), 0);
  EXPECT_EQ(pos, 2);  // would go before 'head'
  free_sfnt_file(&f);
  EXPECT_EQ(f, nullptr);
  free_sfnt_file(&f);  // null accepted
}

TEST(SfntFile, WrittenFileSumsToTheMagicAndKeepsTheCache) {
  orl::test::ScratchDir dir;
  SfntFile* f = minimal_font(2);
  // Both counts differ from the 1 that minimal_font set, so reading 7 and 5 back shows that the
  // writer takes them from the cache.
  f->cache->numGlyphs = 7;
  f->cache->numberOfHMetrics = 5;
  ASSERT_EQ(write_sfnt_file(f, dir.file("a.ttf").c_str()), 0);
  auto b = orl::test::read_bytes(dir.file("a.ttf"));
  // The adjustment in head is chosen so that the finished file, summed as big-endian 32-bit words,
  // comes to this constant.
  EXPECT_EQ(sfnt_checksum(b.data(), static_cast<std::uint32_t>(b.size())), 0xB1B0AFBAu);
  SfntFile* g = nullptr;
  ASSERT_EQ(open_sfnt_file(&g, dir.file("a.ttf").c_str()), 0);
  EXPECT_EQ(g->cache->numGlyphs, 7);
  EXPECT_EQ(g->cache->numberOfHMetrics, 5);
  // new_sfnt_file's clock: 1e9 s after 1970 plus the 1904 offset.
  EXPECT_EQ(g->cache->modified, 1000000000u + 2082844800u);
  SfntTable* head = nullptr;
  ASSERT_TRUE(find_sfnt_table(g, sfnt_tag("head"), &head));
  // The modified time fills bytes 28 to 35 of head. 3082844800 still fits in 32 bits, so its upper
  // four bytes are zero.
  EXPECT_EQ(head->data[28] | head->data[29] | head->data[30] | head->data[31], 0);  // high half of modified
  EXPECT_EQ(head->data[27], 0xDD);  // created as the builder set it
  // Every record's sum is its table's, head's adjustment taken as zero.
  for (auto& t : g->directory->tables) {
    // The sum runs over whole words, so the copy takes the padding too: a 54-byte table is read as
    // 56 bytes.
    std::vector<std::uint8_t> v(t.data, t.data + ((t.length + 3) & ~3u));
    // Bytes 8 to 11 of head hold the adjustment, which is only known after the table sums are.
    if (t.tag == sfnt_tag("head")) std::fill(v.begin() + 8, v.begin() + 12, 0);
    EXPECT_EQ(t.checkSum, sfnt_checksum(v.data(), t.length));
  }
  // Tables lie in tag order on 4-byte boundaries without gaps.
  std::uint32_t expect = 12 + 16 * g->directory->numTables;
  // With five tables the first offset is 12 + 80 = 92, and a 54-byte head there puts the next
  // table at 92 + 56 = 148.
  for (auto& t : g->directory->tables) {
    EXPECT_EQ(t.offset, expect);
    expect += (t.length + 3) & ~3u;
  }
  // Equality here means that the last table's padding is written as well.
  EXPECT_EQ(expect, b.size());
  free_sfnt_file(&g);
  free_sfnt_file(&f);
}

TEST(SfntFile, WriteRefusalsTouchNoFile) {
  orl::test::ScratchDir dir;
  std::string path = dir.file("w.ttf");
  SfntFile* f = nullptr;
  ASSERT_EQ(new_sfnt_file(&f, "x", nullptr), 0);
  EXPECT_EQ(write_sfnt_file(f, path.c_str()), kTtWriteError);  // no table
  EXPECT_EQ(write_sfnt_file(nullptr, path.c_str()), kTtWriteError);
  ASSERT_EQ(add_table(f, sfnt_tag("hhea"), sfnt_test::hhea_table(1)), 0);
  ASSERT_EQ(add_table(f, sfnt_tag("maxp"), sfnt_test::maxp_table(1)), 0);
  // Valid counts leave the missing head as the only reason for the refusal that follows.
  f->cache->numGlyphs = f->cache->numberOfHMetrics = 1;
  EXPECT_EQ(write_sfnt_file(f, path.c_str()), kTtBadValue);  // no head: nothing created
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(add_table(f, sfnt_tag("head"), sfnt_test::head_table()), 0);
  f->cache->numberOfHMetrics = 2;  // more metrics than glyphs
  EXPECT_EQ(write_sfnt_file(f, path.c_str()), kTtBadValue);
  EXPECT_FALSE(std::filesystem::exists(path));
  f->cache->numberOfHMetrics = 1;
  // A failing write leaves the old file as it was.
  orl::test::write_bytes(path, {'o', 'l', 'd'});
  // This setting lives outside the container, so it is put back to -1 before the next write, which
  // has to succeed.
  orl::safe_write_fail_after(20);
  EXPECT_EQ(write_sfnt_file(f, path.c_str()), kTtWriteError);
  orl::safe_write_fail_after(-1);
  EXPECT_EQ(orl::test::read_bytes(path), (std::vector<unsigned char>{'o', 'l', 'd'}));
  EXPECT_EQ(write_sfnt_file(f, path.c_str()), 0);  // the container survives
  // The writer does not create a missing parent directory; it reports a write error.
  EXPECT_EQ(write_sfnt_file(f, dir.file("missing/dir.ttf").c_str()), kTtWriteError);
  free_sfnt_file(&f);
}

// Damaged files: each case is a whole file and the status it opens with.
TEST(SfntFile, OpenChecksTheDirectoryAgainstTheFile) {
  // The declared count n is separate from the records given, so a case can promise more records
  // than it holds. A record here is tag, offset, length; the search fields and checksums stay
  // zero, and opening does not object to them.
  auto file = [](int n, std::vector<std::array<std::uint32_t, 3>> recs, std::size_t body) {
    Be b;
    b.u32(0x00010000).u16(n).u16(0).u16(0).u16(0);
    for (auto& r : recs) b.u32(r[0]).u32(0).u32(r[1]).u32(r[2]);
    b.zeros(body);
    return b.v();
  };
  const std::uint32_t head = sfnt_tag("head"), hhea = sfnt_tag("hhea"), maxp = sfnt_tag("maxp");
  // Offsets count from the start of the file, so with one record the first table can start at 12 +
  // 16 = 28. A head of 54 bytes then ends at 82, which is exactly the file size in the padding
  // case, although the padded end would be 84. In the huge-length case 28 + 0xFFFFFFF0 wraps to 12
  // in 32 bits, so a plain 32-bit sum would appear to lie inside the file.
  struct Case {
    const char* rule;
    std::vector<std::uint8_t> bytes;
    TtStatus status;
  } cases[] = {
      {"no tables: head, hhea and maxp missing, the last code wins", file(0, {}, 0), kTtNoMaxp},
      {"offset table cut", {0, 1, 0, 0, 0}, kTtReadError},
      {"records cut", file(2, {{head, 28, 54}}, 0), kTtReadError},
      {"table past the end", file(1, {{head, 28, 54}}, 40), kTtReadError},
      {"offset beyond the end", file(1, {{head, 900, 4}}, 56), kTtReadError},
      {"last table lacks only its padding", file(1, {{head, 28, 54}}, 54), kTtNoMaxp},
      {"head and maxp present, hhea missing", file(2, {{head, 44, 54}, {maxp, 100, 6}}, 100), kTtNoHhea},
      {"hhea and maxp present, head missing", file(2, {{hhea, 44, 36}, {maxp, 80, 6}}, 80), kTtNoHead},
      {"huge length", file(1, {{head, 28, 0xFFFFFFF0u}}, 64), kTtReadError},
  };
  for (auto& c : cases) {
    SfntFile* f = nullptr;
    EXPECT_EQ(open_sfnt_memory(&f, c.bytes), c.status) << c.rule;
    // A missing required table still hands back a container along with its code, while a read
    // error leaves the pointer null.
    bool kept = c.status == 0 || c.status == kTtNoHead || c.status == kTtNoHhea || c.status == kTtNoMaxp;
    EXPECT_EQ(f != nullptr, kept) << c.rule;
    free_sfnt_file(&f);
  }
  SfntFile* f = nullptr;
  EXPECT_EQ(open_sfnt_file(&f, "/nonexistent/font.ttf"), kTtCannotOpen);
  EXPECT_EQ(f, nullptr);
}

TEST(SfntFile, UnsortedDirectoryIsNotResorted) {
  // 'maxp' stored before 'head': a lookup of head stops at maxp.
  Be b;
  b.u32(0x00010000).u16(2).u16(0).u16(0).u16(0);
  // Two records end at 12 + 32 = 44. The 6 bytes of maxp are padded to 8, which puts head at 52.
  b.u32(sfnt_tag("maxp")).u32(0).u32(44).u32(6);
  b.u32(sfnt_tag("head")).u32(0).u32(52).u32(54);
  b.zeros(8 + 56);
  SfntFile* f = nullptr;
  EXPECT_EQ(open_sfnt_memory(&f, b.v()), kTtNoHhea);  // head not found, then hhea missing wins
  SfntTable* t = nullptr;
  EXPECT_EQ(find_sfnt_table(f, sfnt_tag("head"), &t), 0);
  EXPECT_EQ(find_sfnt_table(f, sfnt_tag("maxp"), &t), 1);
  // The record is still in the directory at its stored place; only the ordered lookup fails to
  // reach it.
  EXPECT_EQ(f->directory->tables[1].tag, sfnt_tag("head"));
  free_sfnt_file(&f);
}

TEST(SfntFile, ChecksumReadsTheRoundedLength) {
  // The fourth byte is needed: a length of 3 is rounded up to 4 bytes when summed.
  std::uint8_t abc[4] = {0x61, 0x62, 0x63, 0};
  EXPECT_EQ(sfnt_checksum(abc, 3), 0x61626300u);
  std::uint8_t two[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2};
  // The two words are 0xFFFFFFFF and 2, whose sum wraps to 1.
  EXPECT_EQ(sfnt_checksum(two, 8), 1u);  // modulo 2^32
  std::uint8_t* p = tt_malloc(8);
  ASSERT_TRUE(p);
  EXPECT_EQ(p[7], 0);  // zero-filled
  tt_free(p);
}

}  // namespace
