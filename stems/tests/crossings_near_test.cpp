// line_contour_crossings_near against line_contour_crossings: for measuring
// lines of every length and direction over contours of arcs, of many
// corners (more crossings than the lists hold) and of sub-unit steps (the
// vertex merging at the edge of the box), the crossings inside the box and
// the status are the same.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "outline/curve_services.h"
#include "stems/edge_pairs.h"

namespace orl::stems {
namespace {

struct Contour {
  std::vector<std::int16_t> codes;
  std::vector<float> x, y, tx, ty, ct;
  void add(std::int16_t code, float px, float py, float dx = 0, float dy = 0) {
    codes.push_back(codes.empty() ? 12 : code);
    x.push_back(px);
    y.push_back(py);
    tx.push_back(dx);
    ty.push_back(dy);
    ct.push_back(0);
  }
  void close(std::int16_t code) {
    add(code, x[0], y[0], tx[0], ty[0]);
    ct.push_back(0);
  }
  int last() const { return static_cast<int>(codes.size()); }
};

Contour circle(float cx, float cy, float r, int n) {
  Contour c;
  for (int k = 0; k < n; ++k) {
    float a = 6.2831853f * k / n;
    c.add(14, cx + r * std::cos(a), cy + r * std::sin(a), -std::sin(a), std::cos(a));
  }
  c.close(14);
  return c;
}

// A comb of corners: a vertical line through it crosses 40 teeth.
Contour comb() {
  Contour c;
  for (int k = 0; k < 40; ++k) {
    c.add(13, 0, 100.0f * k);
    c.add(13, 1000, 100.0f * k);
    c.add(13, 1000, 100.0f * k + 50);
    c.add(13, 0, 100.0f * k + 50);
  }
  c.add(13, -100, 4000);
  c.add(13, -100, 0);
  c.close(13);
  return c;
}

// Steps of 0.3 units across the line y = 500, so that crossings of
// neighbouring segments lie less than 1 unit apart.
Contour stairs() {
  Contour c;
  for (int k = 0; k < 60; ++k) {
    c.add(13, 2000 + 0.3f * k, 499.5f + (k % 2));
  }
  c.add(13, 2100, 700);
  c.add(13, 1900, 700);
  c.close(13);
  return c;
}

// A diamond of long 45-degree edges, for lines nearly parallel to them.
Contour diamond() {
  Contour c;
  c.add(13, 5000, 0);
  c.add(13, 10000, 5000);
  c.add(13, 5000, 10000);
  c.add(13, 0, 5000);
  c.close(13);
  return c;
}

struct Result {
  int count, status;
};

Result full(Contour& c, float ax, float ay, float bx, float by, float box[4]) {
  int seg[20];
  float sx[20], sy[20];
  int count = 0, status = 0;
  line_contour_crossings(c.codes.data(), c.x.data(), c.y.data(), c.tx.data(), c.ty.data(), c.ct.data() + 1, 1,
                         c.last(), ax, ay, bx, by, 20, seg, sx, sy, count, status);
  crossings_in_box(box[0], box[1], box[2], box[3], seg, sx, sy, count);
  return {count, status};
}

Result near(const Contour& c, const ContourShapes& shapes, float ax, float ay, float bx, float by, float box[4]) {
  int seg[20];
  float sx[20], sy[20];
  int count = 0, status = 0;
  float xmin, ymin, xmax, ymax;
  box_of_points(box[0], box[1], box[2], box[3], xmin, ymin, xmax, ymax);
  line_contour_crossings_near(shapes, c.x.data(), c.y.data(), ax, ay, bx, by, xmin, ymin, xmax, ymax, 20, seg, sx,
                              sy, count, status);
  crossings_in_box(box[0], box[1], box[2], box[3], seg, sx, sy, count);
  return {count, status};
}

TEST(CrossingsNear, SameCountInsideTheBoxAsEverySegment) {
  std::vector<Contour> contours = {circle(5000, 5000, 3000, 24), circle(5000, 5000, 40, 5), comb(), stairs(),
                                  diamond()};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-1500, 11000), len(0.05f, 6000), turn(0, 6.2831853f);
  int counted = 0, overflows = 0;
  for (Contour& c : contours) {
    ContourShapes shapes;
    contour_shapes(c.codes.data(), c.x.data(), c.y.data(), c.tx.data(), c.ty.data(), c.ct.data() + 1, 1, c.last(),
                   shapes);
    for (int i = 0; i < 20000; ++i) {
      float ax, ay, bx, by;
      if (i % 4 == 0) {
        // Through a point of the contour, ending near it.
        int k = static_cast<int>(rng() % c.x.size());
        float a = turn(rng), l = len(rng) * 0.01f;
        ax = c.x[k] - l * std::cos(a), ay = c.y[k] - l * std::sin(a);
        bx = c.x[k] + 2 * l * std::cos(a), by = c.y[k] + 2 * l * std::sin(a);
      } else if (i % 4 == 1) {
        // Horizontal or vertical, as stem measuring lines mostly are.
        ax = pos(rng), ay = pos(rng);
        bool flat = rng() % 2;
        bx = flat ? ax + len(rng) : ax, by = flat ? ay : ay + len(rng);
        if (i % 8 == 1) ay = by = 499.7f + 0.1f * (rng() % 5);
      } else if (i % 4 == 2) {
        // Nearly parallel to a 45-degree edge.
        float a = 0.785398f + (static_cast<float>(rng() % 2001) - 1000.0f) * 1e-6f + (rng() % 2) * 1.570796f;
        float l = len(rng);
        ax = pos(rng), ay = pos(rng), bx = ax + l * std::cos(a), by = ay + l * std::sin(a);
      } else {
        float a = turn(rng), l = len(rng);
        ax = pos(rng), ay = pos(rng), bx = ax + l * std::cos(a), by = ay + l * std::sin(a);
      }
      float box[4] = {std::fmin(ax, bx) + 0.1f, std::fmin(ay, by) + 0.1f, std::fmax(ax, bx) - 0.1f,
                      std::fmax(ay, by) - 0.1f};
      Result want = full(c, ax, ay, bx, by, box), got = near(c, shapes, ax, ay, bx, by, box);
      ASSERT_EQ(got.count, want.count) << "line " << ax << "," << ay << " " << bx << "," << by;
      ASSERT_EQ(got.status, want.status) << "line " << ax << "," << ay << " " << bx << "," << by;
      counted += want.count > 0;
      overflows += want.status == 2;
    }
  }
  // The cases that matter occurred.
  EXPECT_GT(counted, 5000);
  EXPECT_GT(overflows, 100);
}

TEST(CrossingsNear, EmptyRangeAndFarContour) {
  Contour c = circle(0, 0, 1000, 8);
  ContourShapes empty, shapes;
  contour_shapes(c.codes.data(), c.x.data(), c.y.data(), c.tx.data(), c.ty.data(), c.ct.data() + 1, 3, 3, empty);
  int seg[20];
  float sx[20], sy[20];
  int count = 5, status = 0;
  line_contour_crossings_near(empty, c.x.data(), c.y.data(), -2000, 0, 2000, 0, -2000, -1, 2000, 1, 20, seg, sx, sy,
                              count, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
  // The infinite line crosses the circle, the box lies far from it.
  contour_shapes(c.codes.data(), c.x.data(), c.y.data(), c.tx.data(), c.ty.data(), c.ct.data() + 1, 1, c.last(),
                 shapes);
  line_contour_crossings_near(shapes, c.x.data(), c.y.data(), 5000, 0, 6000, 0, 5000, -1, 6000, 1, 20, seg, sx, sy,
                              count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace orl::stems
