// be_contour_directory: contour spans, joined starts, orientation and
// nesting words, capacity; the spans-only builders beside the full ones.
#include "import/truetype/contour_directory.h"

#include <gtest/gtest.h>

#include <vector>

#include "fontfiles/char_record.h"

namespace {

// Checks the contour directory builders on small outlines, mostly squares: the spans they find,
// the contours they join and the status they give when the directory is too small. The tests fill
// a Pts, pass its arrays to a builder and read the result by walking the contours or from the
// directory words. A builder may edit the points in place, so the comparison test gives each
// builder its own copy along with the same capacity.
struct Pts {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y;
  // A closed square contour, clockwise (cw) or counter-clockwise, starting at (x0, y0).
  void square(float x0, float y0, float side, bool cw) {
    float dx[] = {0, 0, side, side, 0}, dy[] = {0, side, side, 0, 0};
    for (int i = 0; i < 5; ++i) {
      // Swapping corners 1 and 3 reverses the direction: (0, 0), (side, 0), (side, side), (0,
      // side), (0, 0). Entries 0 and 4 are both the start corner, so the contour closes either
      // way.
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
  // Starting st at -1 makes a status of 0 proof that the builder wrote it.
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
  // Longer than cap, so it is the capacity passed in, not the vector's size, that the builder has
  // to respect.
  std::vector<std::int16_t> dir(16);
  be_contour_directory(p.codes.data(), p.x.data(), p.y.data(), &n, dir.data(), &cap, &st);
  EXPECT_EQ(st, 17);
  // Without a 12 there is no contour, yet this is no failure: the status is 0 and the directory
  // consists of its two leading words, a count of 0 and a length of 2.
  std::int16_t codes[2] = {13, 13};
  float x[2] = {0, 1}, y[2] = {0, 1};
  n = 2;
  cap = 100;
  be_contour_directory(codes, x, y, &n, dir.data(), &cap, &st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(dir[0], 0);
  EXPECT_EQ(dir[1], 2);
}

// The spans-only builders give what the full builders give, save the
// measured words: the same points, status, length, data positions and
// point counts, so that a walk over the contours sees the same contours.
TEST(ContourSpans, EqualTheFullDirectoriesButForTheMeasuredWords) {
  struct Case {
    const char* what;
    Pts p;
    int cap;
  };
  std::vector<Case> cases;
  // Each build function fills the points of a fresh case, so the cases share no data.
  auto add = [&](const char* what, int cap, auto build) {
    Case c{what, {}, cap};
    build(c.p);
    cases.push_back(c);
  };
  add("a square with a hole", 100, [](Pts& p) { p.square(0, 0, 1000, true), p.square(200, 200, 600, false); });
  add("a start on the point before joins", 100, [](Pts& p) { p.square(0, 0, 100, true), p.square(0, 0, 50, true); });
  add("room for one contour of two", 8, [](Pts& p) { p.square(0, 0, 100, true), p.square(300, 0, 100, true); });
  add("capacity below the length words", 1, [](Pts& p) { p.square(0, 0, 100, true); });
  add("no start point", 100, [](Pts& p) { p.codes = {13, 13, 13}, p.x = {0, 1, 2}, p.y = {0, 1, 0}; });
  add("points before the first start", 100, [](Pts& p) {
    p.codes = {13, 13}, p.x = {5, 6}, p.y = {5, 6};
    p.square(0, 0, 100, true);
  });
  add("a lone point", 100, [](Pts& p) { p.codes = {13}, p.x = {3}, p.y = {4}; });
  add("no points", 100, [](Pts&) {});
  // Collects what both kinds of builder must agree on. The index counts from 1, so contour 1 reads
  // words 2 and 3 and contour 2 words 8 and 9, the data position. Orientation and nesting are left
  // out, since the spans-only builders do not measure them.
  auto walk = [](const std::vector<std::int16_t>& dir) {
    std::vector<std::vector<int>> out;
    for (auto c : orl::rws::contours(dir.data()))
      out.push_back({c.first, c.last, dir[6 * c.index - 4], dir[6 * c.index - 3]});
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool be : {true, false}) {
      Pts full = c.p, spans = c.p;
      int n_full = static_cast<int>(full.codes.size()), n_spans = n_full, st_full = -1, st_spans = -1, cap = c.cap;
      // Both start filled with 99, so a word that only one builder writes shows up as a
      // difference. At 120 words they exceed every capacity in the cases.
      std::vector<std::int16_t> dir_full(120, 99), dir_spans(120, 99);
      if (be) {
        be_contour_directory(full.codes.data(), full.x.data(), full.y.data(), &n_full, dir_full.data(), &cap, &st_full);
        be_contour_spans(spans.codes.data(), spans.x.data(), spans.y.data(), &n_spans, dir_spans.data(), &cap,
                         &st_spans);
      } else {
        pack_contour_directory(full.codes.data(), full.x.data(), full.y.data(), &n_full, dir_full.data(), &cap,
                               &st_full);
        // Takes codes without coordinates, as the starts alone mark the spans. The be pair needs
        // coordinates as well, to find a start lying on the previous point.
        start_contour_spans(spans.codes.data(), n_spans, dir_spans.data(), cap, &st_spans);
      }
      ASSERT_EQ(st_spans, st_full) << (be ? "be" : "pack");
      EXPECT_EQ(n_spans, n_full);
      EXPECT_EQ(spans.codes, full.codes);
      // After a failure only the status, the point count and the codes have to match; the
      // directory contents are not compared.
      if (st_full != 0) continue;
      EXPECT_EQ(dir_spans[0], dir_full[0]);
      EXPECT_EQ(dir_spans[1], dir_full[1]);
      EXPECT_EQ(walk(dir_spans), walk(dir_full)) << (be ? "be" : "pack");
    }
  }
}

}  // namespace
