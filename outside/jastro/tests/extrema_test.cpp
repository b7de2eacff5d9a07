// setbeextrema_: extremum insertion on one contour of the autohinting
// programs' point arrays, with the contour directory kept in step.
#include <gtest/gtest.h>

#include <vector>

#include "fontfiles/char_record.h"
#include "outside/jastro/jastro_extrema.h"
#include "outside/jastro/tests/extrema_fixture.h"

namespace orl::jastro::test {
namespace {

struct Arrays {
  std::vector<std::int16_t> codes, dir;
  std::vector<float> x, y;
  std::int32_t n = 0;
};

Arrays arrays(const Points& pts, int room) {
  Arrays a;
  for (auto [c, x, y] : pts) {
    a.codes.push_back(static_cast<std::int16_t>(c));
    a.x.push_back(x);
    a.y.push_back(y);
  }
  a.n = static_cast<std::int32_t>(pts.size());
  int n = a.n, cap = 2 + 6 * 16, st = 0;
  a.dir.assign(cap, 0);
  pack_contour_directory(a.codes.data(), a.x.data(), a.y.data(), &n, a.dir.data(), &cap, &st);
  EXPECT_EQ(st, 0);
  a.codes.resize(a.n + room);
  a.x.resize(a.n + room);
  a.y.resize(a.n + room);
  return a;
}

std::int32_t run(Arrays& a, std::int32_t contour) {
  std::int32_t cap = static_cast<std::int32_t>(a.codes.size()), param = 0, st = -1;
  float tol = 3.0f;
  setbeextrema_(&a.n, a.codes.data(), a.x.data(), a.y.data(), &cap, &contour, a.dir.data(), &param, &tol, &st);
  return st;
}

int position(const Arrays& a, int c) { return a.dir[6 * c - 4] * 2048 + a.dir[6 * c - 3]; }

TEST(SetBeExtrema, InsertsIntoOneContourAndMovesTheLaterOnes) {
  // A square, the ellipse, a triangle: the square stays, the ellipse gets
  // four anchors (three points each), the triangle moves up intact.
  Points pts{{12, 900, 0}, {13, 900, 500}, {13, 1400, 500}, {13, 1400, 0}, {13, 900, 0}};
  Points el = ellipse_without_extremes();
  pts.insert(pts.end(), el.begin(), el.end());
  Points tri{{12, 2000, 0}, {13, 2100, 0}, {13, 2050, 100}, {13, 2000, 0}};
  pts.insert(pts.end(), tri.begin(), tri.end());
  Arrays a = arrays(pts, 50);
  const int n0 = a.n, pos3 = position(a, 3);
  EXPECT_EQ(run(a, 1), 0);  // the square has its extremes: nothing changes
  EXPECT_EQ(a.n, n0);
  ASSERT_EQ(run(a, 2), 0);
  EXPECT_EQ(a.n, n0 + 12);
  EXPECT_EQ(a.dir[6 * 2 + 1], 25);  // the ellipse's point count
  EXPECT_EQ(position(a, 3), pos3 + 24);
  EXPECT_EQ(a.codes[a.n - 4], 12);
  EXPECT_EQ(a.x[a.n - 4], 2000.0f);
  EXPECT_EQ(a.x[a.n - 2], 2050.0f);
  EXPECT_EQ(a.codes[5], 12);  // the ellipse still starts where it did
  // Each extreme is now an anchor between two controls laid on its axis.
  int at_extremes = 0;
  for (int i = 6; i < 5 + 24; ++i) {
    if (a.codes[i] == 14 || a.codes[i - 1] != 14 || a.codes[i + 1] != 14) continue;
    at_extremes += (a.x[i - 1] == a.x[i] && a.x[i + 1] == a.x[i]) || (a.y[i - 1] == a.y[i] && a.y[i + 1] == a.y[i]);
  }
  EXPECT_EQ(at_extremes, 4);
  // A second run finds nothing more.
  EXPECT_EQ(run(a, 2), 0);
  EXPECT_EQ(a.n, n0 + 12);
}

TEST(SetBeExtrema, FullArraysAndUnknownContoursChangeNothing) {
  Arrays a = arrays(ellipse_without_extremes(), 11);  // room for 11 of the 12 new points
  const std::vector<float> x = a.x;
  EXPECT_EQ(run(a, 1), 17);
  EXPECT_EQ(a.n, 13);
  EXPECT_EQ(a.x, x);
  EXPECT_EQ(run(a, 2), 1);  // no contour 2
  EXPECT_EQ(run(a, 0), 1);
  a.n = 5;  // the directory describes more points than the arrays hold
  EXPECT_EQ(run(a, 1), 1);
}

}  // namespace
}  // namespace orl::jastro::test
