// The thumbnail routines: a square's coverage, the refusals of broken
// blocks and of outlines past the capacity.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "outside/molvar/molvar_thumbnail.h"

namespace {

struct Outline {
  std::vector<std::uint16_t> header = std::vector<std::uint16_t>(200, 0);
  std::vector<std::uint16_t> contours;
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
  void Contour(const std::vector<std::array<float, 3>>& pts) {
    if (contours.empty()) contours = {0, 2};
    contours.insert(contours.end(), {0, 0, 1, 0, 0, static_cast<std::uint16_t>(pts.size())});
    contours[1] = static_cast<std::uint16_t>(contours[1] + 6);
    for (const auto& p : pts) {
      kinds.push_back(static_cast<std::int16_t>(p[0]));
      x.push_back(p[1]);
      y.push_back(p[2]);
    }
    header[7] = static_cast<std::uint16_t>(kinds.size());
  }
  int Bytes() const { return static_cast<int>(contours.size() * 2); }
};

class Thumbnail : public ::testing::Test {
 protected:
  void SetUp() override {
    work.assign(kThumbWorkBytes / 4, 0.0f);
    adrtab = work.data();
    const float zero = 0.0f;
    inifg_(&zero);
  }
  void TearDown() override { adrtab = nullptr; }
  // Converts and renders; the status of the step that failed, or 0.
  int Render(Outline& o, std::vector<std::uint8_t>& grey, int cap = 30000) {
    std::vector<std::int16_t> k(cap > 0 ? cap : 1);
    std::vector<float> ox(k.size()), oy(k.size());
    const int bytes = o.Bytes();
    const float factor = 1.0f;
    int status = -1;
    specbezk_(o.header.data(), o.contours.data(), &bytes, &factor, o.kinds.data(), o.x.data(), o.y.data(), k.data(),
              ox.data(), oy.data(), &cap, &status);
    if (status != 0) return status;
    const int n = o.header[7], side = 28, size = 28 * 28, base = 0;
    grey.assign(size, 99);
    OutlineToGreyBitmap(o.header.data(), o.contours.data(), &n, k.data(), ox.data(), oy.data(), &cap, &side, &side,
                        grey.data(), &size, r, g, b, &base, &status);
    return status;
  }
  std::vector<float> work;
  std::uint8_t r[16], g[16], b[16];
};

TEST_F(Thumbnail, SquareCoversItsPixelsAndHalfPixelsAtItsEdges) {
  // A square from pixel 2.5 to 10 across and 4 to 8 up (a pixel is 12000 / 28 units).
  const float px = 12000.0f / 28.0f;
  Outline o;
  o.Contour({{12, 2.5f * px, 4 * px}, {13, 10 * px, 4 * px}, {13, 10 * px, 8 * px}, {13, 2.5f * px, 8 * px},
             {13, 2.5f * px, 4 * px}});
  std::vector<std::uint8_t> grey;
  ASSERT_EQ(Render(o, grey), 0);
  EXPECT_EQ(r[0], 255);
  EXPECT_EQ(r[15], 0);
  EXPECT_EQ(g[7], 255 - 7 * 17);
  for (int row = 0; row < 28; ++row)
    for (int col = 0; col < 28; ++col) {
      const bool inRows = row >= 20 && row < 24;  // y 4..8 from the bottom
      int want = 0;
      if (inRows && col >= 3 && col < 10) want = 15;
      if (inRows && col == 2) want = 8;  // half covered: 7.5 rounds to 8
      EXPECT_EQ(grey[row * 28 + col], want) << row << "," << col;
    }
}

TEST_F(Thumbnail, CurvesAreFlattenedAndHolesStayEmpty) {
  // A ring: an outer circle of radius 10 px and an inner one of radius 5 px
  // run the other way, drawn as four cubic quarters each.
  const float px = 12000.0f / 28.0f, c = 0.5523f;
  auto circle = [&](float cx, float cy, float rr, bool reverse) {
    std::vector<std::array<float, 3>> pts;
    const float q[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int s = 0; s <= 4; ++s) {
      const int i = reverse ? (4 - s) % 4 : s % 4;
      const int j = reverse ? (7 - s) % 4 : (s + 1) % 4;
      pts.push_back({s == 0 ? 12.0f : 13.0f, cx + rr * q[i][0] * px, cy + rr * q[i][1] * px});
      if (s == 4) break;
      pts.push_back({14, cx + rr * (q[i][0] + c * q[j][0]) * px, cy + rr * (q[i][1] + c * q[j][1]) * px});
      pts.push_back({14, cx + rr * (q[j][0] + c * q[i][0]) * px, cy + rr * (q[j][1] + c * q[i][1]) * px});
    }
    return pts;
  };
  Outline o;
  o.Contour(circle(14 * px, 14 * px, 10, false));
  o.Contour(circle(14 * px, 14 * px, 5, true));
  std::vector<std::uint8_t> grey;
  ASSERT_EQ(Render(o, grey), 0);
  EXPECT_GT(o.header[7], 2 * 13);  // more points than the anchors and controls
  EXPECT_EQ(grey[14 * 28 + 14], 0);  // the hole
  EXPECT_EQ(grey[14 * 28 + 6], 15);  // the ring, 8 px left of the centre
  EXPECT_EQ(grey[14 * 28 + 1], 0);   // outside
  long ink = 0;
  for (std::uint8_t v : grey) ink += v;
  const double area = 3.14159 * (100 - 25);  // pixels
  EXPECT_NEAR(ink / 15.0, area, 2.0);
}

TEST_F(Thumbnail, BrokenInputIsRefused) {
  Outline o;
  o.Contour({{12, 0, 0}, {13, 6000, 0}, {13, 6000, 6000}, {12, 0, 0}});
  std::vector<std::uint8_t> grey;
  EXPECT_EQ(Render(o, grey, 3), 17);  // four points do not fit three
  EXPECT_EQ(o.header[7], 4);          // nothing changed
  o.contours[2 + 5] = 9;              // more points than the character has
  EXPECT_EQ(Render(o, grey), 3);
  o.contours[2 + 5] = 4;
  o.x[1] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Render(o, grey), 3);
  o.x[1] = 6000;
  adrtab = nullptr;  // no work table
  EXPECT_EQ(Render(o, grey), 1);
  adrtab = work.data();
  // Outside the box: nothing drawn, nothing written beyond the bitmap.
  Outline far;
  far.Contour({{12, -9e8f, -9e8f}, {13, 9e8f, -9e8f}, {13, 9e8f, 9e8f}, {12, -9e8f, -9e8f}});
  ASSERT_EQ(Render(far, grey), 0);
  for (std::uint8_t v : grey) EXPECT_LE(v, 15);
}

}  // namespace
