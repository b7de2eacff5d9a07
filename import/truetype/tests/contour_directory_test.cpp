// be_contour_directory: contour spans, joined starts, orientation and
// nesting words, capacity.
#include "import/truetype/contour_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "fontfiles/char_record.h"

namespace {

struct Pts {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  // A closed square contour, clockwise (cw) or counter-clockwise, starting at (x0, y0).
  void square(float x0, float y0, float side, bool cw) {
    float dx[] = {0, 0, side, side, 0}, dy[] = {0, side, side, 0, 0};
    for (int i = 0; i < 5; ++i) {
      static const int ccw[] = {0, 3, 2, 1, 4};
      int k = cw ? i : ccw[i];
      codes.push_back(i == 0 ? 12 : 13);
      x.push_back(x0 + dx[k]);
      y.push_back(y0 + dy[k]);
    }
  }
};

TEST(BeContourDirectory, OuterClockwiseAndHoleCounterClockwiseWithNesting) {
  Pts p;
  p.square(0, 0, 1000, true);
  p.square(200, 200, 600, false);
  int n = static_cast<int>(p.codes.size()), cap = 15700, st = -1;
  std::vector<std::int16_t> dir(cap);
  be_contour_directory(p.codes.data(), p.x.data(), p.y.data(), &n, dir.data(), &cap, &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(n, 10);
  ASSERT_EQ(orl::rws::directory_contours(dir.data()), 2);
  std::vector<orl::rws::ContourRange> cs;
  for (auto c : orl::rws::contours(dir.data())) cs.push_back(c);
  EXPECT_EQ(cs[0].first, 1);
  EXPECT_EQ(cs[0].last, 5);
  EXPECT_EQ(cs[0].orientation, -1);  // clockwise
  EXPECT_EQ(cs[0].nesting, 0);
  EXPECT_EQ(cs[1].first, 6);
  EXPECT_EQ(cs[1].orientation, 1);
  EXPECT_EQ(cs[1].nesting, 1);  // inside the outer square
  EXPECT_EQ(dir[2], 0);         // data position 2 * 1 + 1
  EXPECT_EQ(dir[3], 3);
}

TEST(BeContourDirectory, StartOnThePreviousPointJoinsTheContours) {
  // Second contour starts where the first one ended (its closing point):
  // the start is deleted and one contour of 9 points remains.
  Pts p;
  p.square(0, 0, 100, true);
  p.square(0, 0, 50, true);
  int n = 10, cap = 100, st = -1;
  std::vector<std::int16_t> dir(cap);
  be_contour_directory(p.codes.data(), p.x.data(), p.y.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(orl::rws::directory_contours(dir.data()), 1);
  EXPECT_EQ(dir[7], 9);
}

TEST(BeContourDirectory, CapacityAndEmptyCases) {
  Pts p;
  p.square(0, 0, 100, true);
  p.square(300, 0, 100, true);
  int n = 10, cap = 8, st = 0;  // room for one contour
  std::vector<std::int16_t> dir(16);
  be_contour_directory(p.codes.data(), p.x.data(), p.y.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(st, 17);
  std::int16_t codes[2] = {13, 13};
  float x[2] = {0, 1}, y[2] = {0, 1};
  n = 2;
  cap = 100;
  be_contour_directory(codes, x, y, &n, dir.data(), &cap, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 2);
}

}  // namespace
