// The hinted character: its hint lists, the scale divisor, the point words,
// the hint sections of old and new files and the round trip of all 26
// lists through a ZI file.
#include <gtest/gtest.h>

#include <filesystem>

#include "fontfiles/tests/zi_test_util.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"

using namespace zitest;
namespace fs = std::filesystem;

namespace {

class ZiCharTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratch.file("");
    path = dir + "/font.zi";
    ASSERT_EQ(zi_call(2, f, path, 1 << 16), 0);
  }
  void TearDown() override {
    zi_call(7, f, path);
  }
  // Encodes into the write parts and hands them to the read parts.
  int round_trip(ZiChar& in, ZiChar& out) {
    if (int s = zi_char_encode(in, *f)) return s;
    for (int k = 0; k < 4; ++k) { f->rd_part[k] = f->wr_buf[k].data(); f->rd_size[k] = f->wr_len[k]; }
    return zi_char_decode(*f, out);
  }
  orl::test::ScratchDir scratch;
  std::string dir, path;
  ZiFile* f = nullptr;
};

ZiChar one_point(float x, float y, int16_t code) {
  ZiChar c;
  zi_char_init(c);
  zi_points_grow(c.points, 1);
  zi_contours_grow(c.contours, 1);
  c.points.count = 1;
  c.points.code[0] = code;
  c.points.x[0] = x;
  c.points.y[0] = y;
  c.contours.count = 1;
  c.contours.last[0] = 0;
  return c;
}

}  // namespace

TEST(ZiHints, FreshListsAndGrowth) {
  auto c = zi_char_new(4, 10);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->hints);
  const int sizes[27] = {0, 2, 2, 4, 6, 6, 2, 2, 4, 6, 6, 6, 6, 2, 4, 8, 6, 6, 6, 6, 2, 2, 8, 8, 8, 8, 8};
  for (int k = 1; k <= 26; ++k) {
    EXPECT_EQ((*c->hints)[k - 1].kind, k);
    EXPECT_EQ((*c->hints)[k - 1].entry_size, sizes[k]) << k;
    EXPECT_EQ((*c->hints)[k - 1].count, 0);
  }
  EXPECT_EQ(zi_hint_entry_size(0), 1);
  EXPECT_EQ(zi_hint_entry_size(27), 1);
  EXPECT_EQ(zi_char_has_hints(*c), 0);
  ZiHintList& l = (*c->hints)[3];
  const int16_t e[3] = {1, 2, 3};
  for (int i = 0; i < 9; ++i) ASSERT_EQ(zi_hint_append(l, e), 0);
  EXPECT_EQ(l.capacity, 16) << "the ninth append grows to 16 entries";
  EXPECT_EQ(zi_char_has_hints(*c), 1);
  zi_char_free(*c);
  EXPECT_FALSE(c->hints);
}

// Scale divisor: s = trunc((D + 0.5) / 32768) + 1.
TEST(ZiScale, Divisor) {
  struct Row { const char* rule; float advance, xmin, xmax; int16_t s; };
  const Row rows[] = {
      {"small metrics give 1", 1000, 0, 900, 1},
      {"D = 32767 still gives 1", 32767, 0, 100, 1},
      {"an extent of 32766 gives 2 (plus 2 reaches 32768)", 100, 0, 32766, 2},
      {"an advance of 40000 gives 2", 40000, 0, 100, 2},
  };
  for (const Row& r : rows) {
    ZiChar c;
    c.advance = r.advance; c.xmin = r.xmin; c.xmax = r.xmax;
    EXPECT_EQ(zi_char_scale(c), r.s) << r.rule;
  }
}

TEST_F(ZiCharTest, PointWordsAndShift) {
  // A contour start at the origin is coded X = -1, Y = 1.
  ZiChar c = one_point(0, 0, 12), d;
  ASSERT_EQ(zi_char_encode(c, *f), 0);
  EXPECT_EQ(int16_t(f->ld16(f->wr_buf[2].data() + 4)), -1);
  EXPECT_EQ(int16_t(f->ld16(f->wr_buf[2].data() + 6)), 1);
  // Each code's signs, at x = x minimum (|X| = 1).
  const int16_t signs[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  for (int16_t code = 12; code <= 15; ++code) {
    ZiChar p = one_point(0, 5, code);
    ASSERT_EQ(zi_char_encode(p, *f), 0);
    EXPECT_EQ(int16_t(f->ld16(f->wr_buf[2].data() + 4)), signs[code - 12][0]);
    EXPECT_EQ(int16_t(f->ld16(f->wr_buf[2].data() + 6)), 6 * signs[code - 12][1]);
  }
  // Points starting at x = 120 are shifted to 0 together with the x maximum.
  ZiChar s = make_char(5, 2, false);
  for (int i = 0; i < s.points.count; ++i) s.points.x[i] += 120;
  s.xmax += 120;
  const float xmax = s.xmax;
  ASSERT_EQ(zi_char_encode(s, *f), 0);
  EXPECT_EQ(s.xmin, 0);
  EXPECT_EQ(s.xmax, xmax - 120);
  EXPECT_EQ(s.points.x[1], 0);
  // An advance of 40000 decodes to a multiple of 2.
  ZiChar w = make_char(4, 1, false);
  w.advance = 40001;
  ASSERT_EQ(round_trip(w, d), 0);
  EXPECT_EQ(d.advance, 40002);
}

TEST_F(ZiCharTest, EmptyCharacterHasFourMinimalParts) {
  ZiChar c, d;
  ASSERT_EQ(zi_char_encode(c, *f), 0);
  EXPECT_EQ(f->wr_len[0], 28u);
  EXPECT_EQ(f->wr_len[1], 4u);
  EXPECT_EQ(f->wr_len[2], 4u);
  EXPECT_EQ(f->wr_len[3], 4u);
  EXPECT_EQ(f->ld32(f->wr_buf[0].data() + 4), 40u);
  ASSERT_EQ(round_trip(c, d), 0);
  EXPECT_FALSE(d.hints) << "no hints stored: the record keeps no lists";
}

// Hint sections: version 259 counts the 4 section bytes, older files do
// not; kinds above 26 (and 0) are passed over word by word; sections
// running past the part are refused.
TEST_F(ZiCharTest, HintSectionsOfOldAndNewFiles) {
  ZiChar c = make_char(1, 1, false), d;
  ASSERT_EQ(zi_char_encode(c, *f), 0);
  auto decode_with = [&](uint16_t version, std::vector<uint16_t> words) {
    std::vector<uint8_t> part(4 + 2 * words.size());
    f->st32(part.data(), uint32_t(part.size()));
    for (size_t i = 0; i < words.size(); ++i) f->st16(part.data() + 4 + 2 * i, words[i]);
    f->fdbl[0] = version;
    for (int k = 0; k < 3; ++k) { f->rd_part[k] = f->wr_buf[k].data(); f->rd_size[k] = f->wr_len[k]; }
    f->rd_part[3] = part.data();
    f->rd_size[3] = uint32_t(part.size());
    zi_char_init(d);
    int s = zi_char_decode(*f, d);
    f->fdbl[0] = 259;
    return s;
  };
  ASSERT_EQ(decode_with(259, {4, 16, 1, 2, 3, 4, 5, 6}), 0);
  EXPECT_EQ((*d.hints)[3].count, 2);
  ASSERT_EQ(decode_with(258, {4, 12, 1, 2, 3, 4, 5, 6}), 0);
  EXPECT_EQ((*d.hints)[3].count, 2);
  EXPECT_EQ((*d.hints)[3].entries[5], 6);
  ASSERT_EQ(decode_with(259, {30, 0, 1, 4}), 0) << "kind 30, then kind 0, then an empty kind 1";
  EXPECT_EQ((*d.hints)[0].count, 0);
  ASSERT_EQ(decode_with(259, {30, 1, 6, 9}), 0);
  EXPECT_EQ((*d.hints)[0].count, 1);
  EXPECT_EQ((*d.hints)[0].entries[0], 9);
  EXPECT_EQ(decode_with(259, {4, 400, 1, 2, 3}), zi_status::bad_lengths);
  EXPECT_EQ(decode_with(259, {4, 2}), zi_status::bad_lengths);
}

// Damaged blocks: contours outside the points, a point count larger than
// the point part, a zero scale divisor.
TEST_F(ZiCharTest, DamagedBlocksAreRefused) {
  ZiChar c = make_char(2, 2, false), d;
  ASSERT_EQ(zi_char_encode(c, *f), 0);
  const uint32_t w = f->code_width();
  struct Case { const char* rule; int part; uint32_t at; uint32_t value; bool wide; };
  const Case cases[] = {
      {"contour point count beyond the points", 1, 4 + 10, 999, false},
      {"contour first point beyond the points", 1, 4, 1000000, true},
      {"point count larger than the part", 0, w + 6, 5000, true},
      {"scale divisor 0", 0, w + 22, 0, false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> parts[4];
    for (int i = 0; i < 4; ++i) {
      parts[i].assign(f->wr_buf[i].begin(), f->wr_buf[i].begin() + f->wr_len[i]);
      f->rd_part[i] = parts[i].data();
      f->rd_size[i] = f->wr_len[i];
    }
    if (k.wide) f->st32(parts[k.part].data() + k.at, k.value); else f->st16(parts[k.part].data() + k.at, uint16_t(k.value));
    zi_char_init(d);
    EXPECT_EQ(zi_char_decode(*f, d), zi_status::bad_lengths) << k.rule;
  }
}

// A hinted character with all 26 lists round-trips through the file, in
// memory and after a save and a fresh open.
TEST_F(ZiCharTest, AllHintListsRoundTripThroughTheFile) {
  ZiChar c = make_char(65, 3, true), d;
  c.pairs = f->pairs.get();
  uint32_t code = 65;
  ASSERT_EQ(zi_char_access(3, *f, c, code), 0);
  zi_char_init(d);
  ASSERT_EQ(zi_char_access(1, *f, d, code), 0);
  expect_same_char(c, d);
  EXPECT_EQ(d.pairs, f->pairs.get());
  ASSERT_EQ(zi_call(3, f, path), 0);
  zi_call(6, f, path);
  ASSERT_EQ(zi_call(4, f, path), 0);
  ZiChar e;
  zi_char_init(e);
  code = 0;
  ASSERT_EQ(zi_char_access(2, *f, e, code), 0);
  expect_same_char(c, e);
  // Reading a character without hints into a record that has lists clears them.
  zi_call(6, f, path);
  fs::remove(path);
  ASSERT_EQ(zi_call(2, f, path, 0), 0);
  ZiChar plain = make_char(66, 1, false);
  code = 66;
  ASSERT_EQ(zi_char_access(3, *f, plain, code), 0);
  ASSERT_EQ(zi_char_access(1, *f, e, code), 0);
  ASSERT_TRUE(e.hints);
  for (const ZiHintList& l : *e.hints) EXPECT_EQ(l.count, 0);
  EXPECT_EQ(zi_char_access(0, *f, e, code), 0);
  EXPECT_EQ(zi_char_access(8, *f, e, code), 0);
}

// Hint indexes into a character's own pair lists are translated into the
// file's lists; standard heights (FOGL below 4) and 0xFFFF stay; an index
// beyond the character's list drops the entry.
TEST_F(ZiCharTest, ForeignPairIndexesAreTranslated) {
  ZiPairsBlock own;
  zi_pairs_grow(own.fort, 4);
  zi_pairs_grow(own.fogl, 8);
  int32_t i;
  zi_pairs_add(120, 10, own.fort, i);
  for (int16_t v : {700, 450, 0, -200, 333}) zi_pairs_add(v, 0, own.fogl, i);  // 333 at index 4
  ZiChar c = make_char(3, 1, false), d;
  c.hints = zi_hints_new();
  c.pairs = &own;
  const int16_t rel[3] = {0, 1, 0}, bad[3] = {0, 1, 5}, fogl[2] = {2, 4}, std_h[2] = {2, 1};
  zi_hint_append((*c.hints)[RELHORIZLINE - 1], rel);
  zi_hint_append((*c.hints)[RELHORIZLINE - 1], bad);
  zi_hint_append((*c.hints)[RELLINEFOGL - 1], fogl);
  zi_hint_append((*c.hints)[RELLINEFOGL - 1], std_h);
  ASSERT_EQ(round_trip(c, d), 0);
  const ZiHintList& r = (*d.hints)[RELHORIZLINE - 1];
  ASSERT_EQ(r.count, 1);
  EXPECT_EQ(f->pairs->fort.first[r.entries[2]], 120);
  const ZiHintList& g = (*d.hints)[RELLINEFOGL - 1];
  ASSERT_EQ(g.count, 2);
  EXPECT_EQ(f->pairs->fogl.first[g.entries[1]], 333);
  EXPECT_GE(g.entries[1], 4);
  EXPECT_EQ(g.entries[3], 1);
}
