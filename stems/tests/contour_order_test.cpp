// Contour order, BE sampling, packed deltas and the unsigned sort.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "fontfiles/char_record.h"
#include "stems/contour_order.h"

namespace orl::stems {
namespace {

// A ZK character of closed square contours, with its packed directory.
struct Squares {
  std::vector<int16_t> codes;
  std::vector<float> x, y;
  std::vector<int16_t> dir = std::vector<int16_t>(200, 0);
  // Each square: centre and half size; clockwise when cw.
  void add(float cx, float cy, float h, bool cw) {
    // Corners are listed counter-clockwise from the lower left. Reading them backwards, 0, 3, 2,
    // 1, 0, gives the clockwise square, so both directions start at the same corner.
    const std::array<std::array<float, 2>, 4> ccw = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
    // Five points for four corners: k = 4 wraps to corner 0 and closes the contour on its start
    // point.
    for (int k = 0; k <= 4; ++k) {
      const auto& c = ccw[(cw ? 4 - k : k) % 4];
      codes.push_back(k == 0 ? 12 : 13);
      x.push_back(cx + h * c[0]);
      y.push_back(cy + h * c[1]);
    }
  }
  // Call after the last add and before reorder_contours, which reads dir. The capacity of 200 must
  // match the size dir is created with.
  void pack() {
    int n = static_cast<int>(codes.size()), cap = 200, st = 0;
    pack_contour_directory(codes.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
    // A failed assertion leaves only this method; the calling test carries on.
    ASSERT_EQ(st, 0);
  }
  std::vector<float> starts_x() const {
    std::vector<float> v;
    for (size_t k = 0; k < codes.size(); ++k)
      if (codes[k] == 12) v.push_back(x[k] + y[k]);  // identifies the square
    return v;
  }
};

TEST(ReorderContours, HolesFollowTheirOuterContour) {
  Squares s;
  // The outer square spans 100 to 3900 and encloses both holes, 800 to 1200 and 2800 to 3200. It
  // is added second, so the order has to change.
  s.add(1000, 1000, 200, false);  // hole in the big square
  s.add(2000, 2000, 1900, true);  // outer
  s.add(3000, 3000, 200, false);  // another hole
  s.pack();
  int32_t status = -1;
  reorder_contours(s.dir.data(), s.codes.data(), s.x.data(), s.y.data(), status);
  EXPECT_EQ(status, 0);
  // Start sums 200, 1600 and 5600: the outer contour moves to the front and the holes keep their
  // relative order.
  std::vector<float> want = {(2000 - 1900) * 2.0f, (1000 - 200) * 2.0f, (3000 - 200) * 2.0f};
  EXPECT_EQ(s.starts_x(), want) << "outer, hole, hole";
  EXPECT_EQ(s.codes.size(), 15u) << "every contour kept once";
}

TEST(ReorderContours, OuterContoursOnlyKeepTheirOrder) {
  Squares s;
  // Disjoint squares with start sums 800 and 100, so sorting by position would swap them.
  s.add(500, 500, 100, true);
  s.add(100, 100, 50, true);
  s.pack();
  // Taken before the call because the contours are reordered in place.
  const std::vector<float> before = s.starts_x();
  int32_t status = -1;
  reorder_contours(s.dir.data(), s.codes.data(), s.x.data(), s.y.data(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.starts_x(), before);
}

TEST(ContourInside, SamplesOfAThreePointContour) {
  // Contour A: square 0..1000; contour B: points 6..8 (d = 2: two samples,
  // points 6 and 7).
  std::vector<float> x = {0, 1000, 1000, 0, 0, 500, 500, 2000};
  std::vector<float> y = {0, 0, 1000, 1000, 0, 500, 600, 600};
  std::vector<int16_t> c(8, 13);
  int32_t flag = -1;
  // Point numbers count from 1: points 6 to 8 are indices 5 to 7, here (500, 500), (500, 600) and
  // (2000, 600).
  contour_inside_contour(1, 5, 6, 8, c.data(), x.data(), y.data(), flag);
  EXPECT_EQ(flag, 1) << "both samples inside; the third point is not sampled";
  // Index 6 is point 7.
  x[6] = 2000;  // second sample outside: 1 of 2 is not more than half
  contour_inside_contour(1, 5, 6, 8, c.data(), x.data(), y.data(), flag);
  EXPECT_EQ(flag, 0);
  contour_inside_contour(1, 5, 1, 5, c.data(), x.data(), y.data(), flag);
  EXPECT_EQ(flag, 0) << "a contour is not inside itself";
}

TEST(SampleBeToZk, FourSmoothCubicsGiveThirteenPoints) {
  // A circle of four cubics, anchors at the axes (kappa 0.5523).
  const float k = 552.3f;
  std::vector<float> bx = {1000, 1000, k, 0, -k, -1000, -1000, -1000, -k, 0, k, 1000, 1000};
  std::vector<float> by = {0, k, 1000, 1000, 1000, k, 0, -k, -1000, -1000, -1000, -k, 0};
  std::vector<int16_t> bc = {12, 14, 14, 13, 14, 14, 13, 14, 14, 13, 14, 14, 13};
  std::vector<int16_t> dir(8, 0);
  dir[1] = 8, dir[4] = 1, dir[5] = 0, dir[7] = 13;  // one contour of 13 points
  std::vector<int16_t> codes(40);
  std::vector<float> x(40), y(40);
  int32_t count = 0, status = -1;
  sample_be_to_zk(dir.data(), 1.0f, bc.data(), bx.data(), by.data(), codes.data(), x.data(), y.data(), 40, count,
                  status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(count, 13);
  EXPECT_EQ(codes[0], 12);
  // The input has code 13 at anchors 3, 6, 9 and 12; in the output every point after the start has
  // code 14.
  for (int i = 1; i < 13; ++i) EXPECT_EQ(codes[i], 14) << i;
  EXPECT_FLOAT_EQ(x[12], 1000);
  EXPECT_FLOAT_EQ(y[12], 0);
  // A full output stops with 17 and keeps what it appended.
  std::vector<float> bx2 = bx, by2 = by;
  std::vector<int16_t> bc2 = {12, 14, 14, 13, 14, 14, 13, 14, 14, 13, 14, 14, 13};
  sample_be_to_zk(dir.data(), 1.0f, bc2.data(), bx2.data(), by2.data(), codes.data(), x.data(), y.data(), 5, count,
                  status);
  EXPECT_EQ(status, 17);
  EXPECT_EQ(count, 5);
}

TEST(PackedDelta, MasksChooseZeroWordOrByte) {
  const uint8_t bytes[] = {0x11, 0x34, 0x12, 0x07};
  struct Row {
    uint8_t flag;
    int32_t value, advance;
    const char* rule;
  } rows[] = {
      {0x11, 0, 0, "zero bit wins over negate: no byte read"},
      {0x04, 0x1234, 2, "word: little-endian 16-bit after the position"},
      {0x14, -0x1234, 2, "word negated"},
      {0x00, 0x34, 1, "byte"},
      {0x10, -0x34, 1, "byte negated"},
  };
  for (const Row& r : rows) {
    // The flag replaces the first byte. Data starts one past pos, and pos ends on the last byte
    // read: 0x34, 0x12 gives 0x1234 with pos 2.
    uint8_t b[4] = {r.flag, bytes[1], bytes[2], bytes[3]};
    // 99 matches no expected value, so the zero row also shows that value is written.
    int32_t pos = 0, value = 99;
    get_packed_delta(b, 1, 4, 16, 0, pos, value);
    EXPECT_EQ(value, r.value) << r.rule;
    EXPECT_EQ(pos, r.advance) << r.rule;
  }
}

TEST(SortUlongs, AscendingWithLargeValues) {
  // Compared as signed numbers, 0x80000000 and 0xFFFFFFFF would be negative and sort before 0.
  uint32_t v[] = {5, 0xFFFFFFFFu, 0, 5, 0x80000000u};
  sort_ulongs(v, 5);
  EXPECT_EQ(std::vector<uint32_t>(v, v + 5), (std::vector<uint32_t>{0, 5, 5, 0x80000000u, 0xFFFFFFFFu}));
  uint32_t a = 2, b = 1;
  EXPECT_EQ(compare_ulongs(&a, &b), 1);
  // Equal values give -1, not 0, so -1 does not prove that the first is smaller.
  EXPECT_EQ(compare_ulongs(&b, &b), -1);
}

}  // namespace
}  // namespace orl::stems
