/*
 * Drives Jastro_Contouring on the fixture's squares and its "o", then reads the record back to
 * check outline, header and status. Block supplies the parameter array, whose last element comes
 * back as 0 on success and 1 on failure. Expected sizes follow from the distances, given in per
 * cent of the body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "outside/molvar/molvar_contouring.h"
#include "outside/molvar/molvar_edit.h"
#include "outside/molvar/tests/edit_fixture.h"

namespace {

using namespace edit_test;

// With a body of 1000, x = 2 moves the vertical edges by 20 units. v[17] = 1 holds the outline at
// y = 0, and v[19] returns the status.
struct Block {
  float v[20] = {};
  Block(float x, float y, float body = 1000) {
    v[0] = x;
    v[6] = y;
    v[12] = v[13] = 1;
    v[16] = body;
  }
};

// Areas are signed, clockwise negative, so a counter takes away from its ring and a contour
// running the wrong way shows in the sum.
double total_area(const ZKCharData& ch) {
  double a = 0;
  for (const auto& c : contourcheck::read_outline(contourcheck::Format::BE, points(ch)).contours)
    a += contourcheck::contour_area(c);
  return a;
}

// An edge moves on both sides: the mitred square is 120 x 120 = 14400, and a bevel cuts a triangle
// of 10 * 10 / 2 = 50 off each corner. Keeping the source adds its own 10000.
TEST(Contouring, DistancesCornersOverlapsAndBaseLine) {
  struct Case {
    const char* name;
    float x, y;  // per cent of a body of 1000
    int keep, mode;
    bool base;
    int contours;
    double x0, y0, x1, y1, area;
  } cases[] = {
      {"mitre", 1, 1, 0, 31, false, 1, -10, -10, 110, 110, -14400},
      {"x and y apart", 2, 0.5, 0, 31, false, 1, -20, -5, 120, 105, -140 * 110},
      {"bevel", 1, 1, 0, 32, false, 1, -10, -10, 110, 110, -(14400 - 4 * 50)},
      {"keep source", 1, 1, 1, 31, false, 2, -10, -10, 110, 110, -14400 - 10000},
      {"thinner", -1, -1, 0, 11, false, 1, 10, 10, 90, 90, -6400},
      {"base line", 1, 1, 0, 31, true, 1, -10, 0, 110, 110, -120 * 110},
  };
  for (const Case& c : cases) {
    auto ch = make(square(), -20, 120);
    Block b(c.x, c.y);
    b.v[17] = c.base ? 1 : 0;
    ASSERT_TRUE(Jastro_Contouring(ch.get(), b.v, c.keep, c.mode)) << c.name;
    EXPECT_EQ(b.v[19], 0) << c.name;
    EXPECT_EQ(ch->m_nContours, c.contours) << c.name;
    EXPECT_EQ(ch->SignedWord(ZKCharData::kXMin), c.x0) << c.name;
    EXPECT_EQ(ch->SignedWord(ZKCharData::kYMin), c.y0) << c.name;
    EXPECT_EQ(ch->SignedWord(ZKCharData::kXMax), c.x1) << c.name;
    EXPECT_EQ(ch->SignedWord(ZKCharData::kYMax), c.y1) << c.name;
    EXPECT_NEAR(total_area(*ch), c.area, 1e-3) << c.name;
    // The left line is at -20, so a box starting at -10 has a bearing of 10.
    EXPECT_EQ(ch->SignedWord(ZKCharData::kLeftSideBearing), c.x0 + 20) << c.name;
  }
}

TEST(Contouring, OverlapsUniteAndCurvesAreRefitted) {
  // Two overlapping squares grown by 5: one contour with overlaps removed,
  // two without.
  for (int mode : {11, 31}) {
    auto ch = make(concat(square(), square(50, 50)));
    Block b(0.5f, 0.5f);
    ASSERT_TRUE(Jastro_Contouring(ch.get(), b.v, 0, mode));
    EXPECT_EQ(ch->m_nContours, mode == 11 ? 1 : 2) << mode;
  }
  // The "o" grown by 20 units: the outer ring's radius 270, the counter's 130,
  // on curves.
  auto o = make(letter_o());
  Block b(2, 2);
  ASSERT_TRUE(Jastro_Contouring(o.get(), b.v, 0, 11));
  auto ol = contourcheck::read_outline(contourcheck::Format::BE, points(*o));
  ASSERT_EQ(ol.contours.size(), 2u);
  for (const auto& c : ol.contours) {
    EXPECT_LE(c.nodes.size(), 16u);
    for (int i = 0; i < c.sections(); ++i) {
      EXPECT_TRUE(c.is_curve(i));
      for (double t : {0.25, 0.5, 0.75}) {
        // Sampling between the anchors catches a curve that is right only at its ends.
        double r = contourcheck::dist(c.cubic(i).at(t), {250, 250});
        EXPECT_TRUE(std::fabs(r - 270) < 0.5 || std::fabs(r - 130) < 0.5) << r;
      }
    }
  }
  // A negative product means opposite senses, whichever contour comes first.
  EXPECT_LT(contourcheck::contour_area(ol.contours[0]) * contourcheck::contour_area(ol.contours[1]), 0);
}

TEST(Contouring, FailureLeavesTheCharacterAndSaysSo) {
  auto ch = make(square());
  PointArrays before = points(*ch);
  struct Case {
    float x;
    int mode;
  } cases[] = {{1, 13}, {1, 21}, {0, 11}, {NAN, 11}, {-60, 11}};  // bad modes, no distance, NaN, thinned away
  // The cases share one character, so each refusal must leave it whole for the next.
  for (const Case& c : cases) {
    Block b(c.x, c.x);
    EXPECT_FALSE(Jastro_Contouring(ch.get(), b.v, 0, c.mode)) << c.mode;
    EXPECT_EQ(b.v[19], 1.0f);
    EXPECT_TRUE(contourcheck::test::same(points(*ch), before));
  }
  EXPECT_FALSE(Jastro_Contouring(ch.get(), nullptr, 0, 11));
  Block b(1, 1);
  ZKCharData empty;
  EXPECT_FALSE(Jastro_Contouring(&empty, b.v, 0, 11));
}

}  // namespace
