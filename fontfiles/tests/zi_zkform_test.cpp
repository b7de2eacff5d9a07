// The ZI character block from and into ZK character record arrays, the
// comparison before a rewrite, and the two-file character access.
#include <gtest/gtest.h>

#include "fontfiles/tests/zi_test_util.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"

using namespace zitest;

namespace {

// A ZK record: two contours (4 and 3 points) whose x minimum is 120.
struct ZkRecord {
  // The advance 700 is the sum of words 9 to 11 (120 + 460 + 120), and words 12 to 15 hold the
  // box: x from 120 to 580, y from -10 to 690. The values have to agree with the x and y arrays
  // below.
  float header[17] = {0, 0, 3, 65, 0, 12, 1, 7, 700, 120, 460, 120, 120, 580, -10, 690, 1};
  // Two leading words, the second being the length of 14, and then six words per contour. The last
  // word of each group, 4 and then 3, matches the point counts.
  int16_t dir[14] = {0, 14, 0, 3, 1, 0, 0, 4, 0, 11, -1, 1, 0, 3};
  int16_t codes[7] = {12, 13, 13, 13, 12, 14, 15};
  float x[7] = {120, 580, 580, 120, 200, 300, 250};
  float y[7] = {0, 0, 690, 690, -10, 100, 300};
};

class ZkFormTest : public ::testing::Test {
 protected:
  // The file is made anew for each test, so a character stored by one test cannot be found by
  // another.
  void SetUp() override { ASSERT_EQ(zi_call(2, f, path, 1 << 16), 0); }
  void TearDown() override { zi_call(7, f, path); }
  // Must stay declared before path, whose initializer calls it; members are initialized in
  // declaration order.
  orl::test::ScratchDir scratch;
  std::string path = scratch.file("font.zi");
  ZiFile* f = nullptr;
};

}  // namespace

TEST_F(ZkFormTest, RecordRoundTripsThroughTheFile) {
  ZkRecord r;
  // Encoding works on the caller's arrays in place: x moves left by 120, so the maximum of 580
  // becomes 460. The comparisons with r further down therefore expect shifted values.
  ASSERT_EQ(zk_form_encode(*f, 65, r.header, r.dir, r.codes, r.x, r.y), 0);
  EXPECT_EQ(r.header[12], 0) << "x minimum becomes 0";
  EXPECT_EQ(r.header[13], 460);
  EXPECT_EQ(r.x[0], 0);
  EXPECT_EQ(f->wr_len[3], 4u) << "the record form writes an empty hint part";
  uint32_t code = 65;
  ASSERT_EQ(zi_write_char(*f, 3, code), 0);
  // The encoded form still held by f is compared with the stored character; 0 means equal and 1
  // means changed.
  EXPECT_EQ(zk_form_unchanged(*f, 65), 0) << "the same outline coded again is unchanged";

  ZiCharEntry e;
  ASSERT_EQ(zi_find_char(*f, 65, e), 0);
  ASSERT_EQ(zi_read_char_data(*f, e), 0);
  ZkRecord back;
  // A ZkRecord starts out filled with plausible values, so the header is overwritten first to show
  // that decoding sets all 17 floats.
  std::fill(std::begin(back.header), std::end(back.header), -99.0f);
  ASSERT_EQ(zk_form_decode(*f, back.header, back.dir, 14, back.x, back.y, back.codes, 7), 0);
  // Word 1 was 0 on input and comes back as 47. Apart from the shifted x limits, the other words
  // return as they were given.
  const float want[17] = {0, 2 * 7 + 2 + 14 + 17, 3, 65, 0, 12, 1, 7, 700, 120, 460, 120, 0, 460, -10, 690, 1};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(back.header[i], want[i]) << "header float " << i;
  const int16_t dir[14] = {0, 14, 0, 3, 1, 0, 0, 4, 0, 11, -1, 1, 0, 3};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(back.dir[i], dir[i]) << "directory word " << i;
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(back.codes[i], r.codes[i]);
    EXPECT_EQ(back.x[i], r.x[i]);
    EXPECT_EQ(back.y[i], r.y[i]);
  }
  // Too small caller arrays decode nothing.
  ZkRecord small;
  // The record needs exactly 14 directory words and 7 points, so one less of either is refused.
  EXPECT_EQ(zk_form_decode(*f, small.header, small.dir, 13, small.x, small.y, small.codes, 7), zi_status::array_too_small);
  EXPECT_EQ(zk_form_decode(*f, small.header, small.dir, 14, small.x, small.y, small.codes, 6), zi_status::array_too_small);
  EXPECT_EQ(small.header[3], 65) << "nothing decoded";

  // A moved point is a change; a stored character with hints is compared
  // without its hints.
  ZkRecord moved;
  // Only this y differs, 101 instead of 100. The x array is a fresh unshifted copy that encoding
  // shifts again, so it adds no difference of its own.
  moved.y[5] = 101;
  ASSERT_EQ(zk_form_encode(*f, 65, moved.header, moved.dir, moved.codes, moved.x, moved.y), 0);
  EXPECT_EQ(zk_form_unchanged(*f, 65), 1);
  EXPECT_EQ(zk_form_unchanged(*f, 66), 1) << "an absent character counts as changed";
}

TEST_F(ZkFormTest, ScaleDivisorCoversMetricsAndPoints) {
  float h[17] = {};
  int16_t s = 0;
  zk_form_scale(h, s);
  EXPECT_EQ(s, 1);
  // 40000 does not fit a signed 16-bit value, whose limit is 32767, but 40000 / 2 = 20000 does,
  // hence the divisor 2.
  h[8] = 40000;
  zk_form_scale(h, s);
  EXPECT_EQ(s, 2);
  // A point far above the metrics widens the divisor too, so it keeps its place.
  ZkRecord r;
  r.y[6] = 50000;
  ASSERT_EQ(zk_form_encode(*f, 65, r.header, r.dir, r.codes, r.x, r.y), 0);
  // The divisor is read straight from the encoded buffer, through ld16 of the file, before
  // anything is written.
  EXPECT_EQ(int16_t(f->ld16(f->wr_buf[0].data() + 4 + 22)), 2);
  uint32_t code = 65;
  ASSERT_EQ(zi_write_char(*f, 3, code), 0);
  ZiCharEntry e;
  ASSERT_EQ(zi_find_char(*f, 65, e), 0);
  ASSERT_EQ(zi_read_char_data(*f, e), 0);
  ZkRecord back;
  ASSERT_EQ(zk_form_decode(*f, back.header, back.dir, 14, back.x, back.y, back.codes, 7), 0);
  // Coordinates are stored divided by 2, so rounding may cost a little on the way back.
  EXPECT_NEAR(back.y[6], 50000, 2);
}

TEST_F(ZkFormTest, TwoFileAccessCopiesTheCurrentCharacter) {
  const std::string other = scratch.file("other.zi");
  ZiFile* g = nullptr;
  ASSERT_EQ(zi_call(2, g, other, 0), 0);
  ZiChar c = make_char(70, 2);
  c.pairs = f->pairs.get();
  uint32_t code = 70;
  ASSERT_EQ(zi_char_access(3, *f, c, code), 0);
  ASSERT_EQ(zi_char_copy_access(1, code, *f, *g), 0) << "read from the first into the second's character";
  // The character now held by g gets g's own pairs before it is written there, just as c got those
  // of f.
  g->chr.pairs = g->pairs.get();
  ASSERT_EQ(zi_char_copy_access(3, code, *g, *g), 0) << "write the first's character into the second";
  ZiChar d;
  zi_char_init(d);
  ASSERT_EQ(zi_char_access(1, *g, d, code), 0);
  expect_same_char(c, d);
  // Function 6 removes the character from f, the first file, as the failed search below confirms.
  EXPECT_EQ(zi_char_copy_access(6, code, *f, *g), 0);
  ZiCharEntry e;
  EXPECT_EQ(zi_find_char(*f, 70, e), zi_status::char_not_found);
  EXPECT_EQ(zi_char_copy_access(9, code, *f, *g), 0);
  // TearDown closes only f, so the second file is closed here.
  zi_call(7, g, other);
}
