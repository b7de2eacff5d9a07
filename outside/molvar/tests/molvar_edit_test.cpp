/*
 * Exercises the Molvar outline functions on small ZKCharData characters: selection, lookups,
 * transforms, edits, merging and refusals. A test builds its character with make, calls the
 * functions and reads the result back through points or the header. Where points change,
 * expect_consistent checks that extremes, contour count, bearings and width changed with them.
 * Point and contour indices count from 0, except in the two FindZKPoint lookups, which count from
 * 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "outside/molvar/molvar_edit.h"
#include "outside/molvar/tests/edit_fixture.h"

namespace {

using namespace edit_test;
using contourcheck::test::same;

// Header words are kept unsigned; the cast gives negative values back, so 65516 reads as -20.
int16_t word(const ZKCharData& ch, int w) { return static_cast<int16_t>(ch.m_header[w]); }

// The header words every change must leave consistent with the points.
void expect_consistent(const ZKCharData& ch) {
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  PointArrays a = points(ch);
  ASSERT_EQ(ch.PointCount(), a.kinds.size());
  // Without points there are no extremes, and the iterators below could not be dereferenced.
  if (a.kinds.empty()) return;
  // The box is that of all stored points, control points included, so after a turn it can be
  // larger than the drawn curve.
  auto [x0, x1] = std::minmax_element(a.x.begin(), a.x.end());
  auto [y0, y1] = std::minmax_element(a.y.begin(), a.y.end());
  EXPECT_EQ(word(ch, ZKCharData::kXMin), std::lround(*x0));
  EXPECT_EQ(word(ch, ZKCharData::kXMax), std::lround(*x1));
  EXPECT_EQ(word(ch, ZKCharData::kYMin), std::lround(*y0));
  EXPECT_EQ(word(ch, ZKCharData::kYMax), std::lround(*y1));
  int starts = static_cast<int>(std::count(a.kinds.begin(), a.kinds.end(), 12));
  EXPECT_EQ(ch.m_nContours, starts);
  // Two lines at 0 mean unset, and then the bearings and the width are not kept up. A test that
  // wants them checked must give make a nonzero line.
  if (ch.m_leftLine || ch.m_rightLine) {
    EXPECT_EQ(word(ch, ZKCharData::kLeftSideBearing), word(ch, ZKCharData::kXMin) - ch.m_leftLine);
    EXPECT_EQ(word(ch, ZKCharData::kRightSideBearing), ch.m_rightLine - word(ch, ZKCharData::kXMax));
    EXPECT_EQ(ch.m_header[ZKCharData::kAdvanceWidth], ch.m_rightLine - ch.m_leftLine);
  }
}

// The squares hold points 0..4 and 5..9, where 4 and 9 repeat the starts 0 and 5. A contour counts
// as selected only when all its points are, while one point is enough for
// HasSelectedPointInContour.
TEST(MolvarSelection, StartAndClosingCopyGoTogetherAndContoursCountWhole) {
  auto ch = make(concat(square(), square(200, 0)));
  EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
  Molvar_SelectPoint(ch.get(), 0);
  EXPECT_TRUE(Molvar_IsPointSelected(ch.get(), 4));  // the closing copy
  EXPECT_TRUE(Molvar_HasSelectedPointInContour(ch.get(), 0));
  EXPECT_FALSE(Molvar_HasSelectedPointInContour(ch.get(), 1));
  EXPECT_FALSE(Molvar_IsContourSelected(ch.get(), 0));
  // The arguments run left, top, right, bottom: x from -1 to 50 and y from 101 down to -1, which
  // shuts out point 2 at (100, 100).
  Molvar_SelectPointsInRect(ch.get(), -1, 101, 50, -1);  // points 0, 1 (and 4)
  EXPECT_TRUE(Molvar_IsPointSelected(ch.get(), 1));
  EXPECT_FALSE(Molvar_IsPointSelected(ch.get(), 2));
  Molvar_ToggolSelectPointsOfContour(ch.get(), 0);  // not whole: selects all
  EXPECT_TRUE(Molvar_IsContourSelected(ch.get(), 0));
  EXPECT_TRUE(Molvar_HasContourSelected(ch.get()));
  // Now the contour is whole, so the same call clears it.
  Molvar_ToggolSelectPointsOfContour(ch.get(), 0);
  EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
  Molvar_SelectContour(ch.get(), 1);
  // Point 7 lies inside contour 1 (5..9); taking it out leaves the contour only partly selected.
  Molvar_ToggolSelectPoint(ch.get(), 7);
  EXPECT_FALSE(Molvar_IsContourSelected(ch.get(), 1));
  Molvar_SelectAllPoints(ch.get());
  EXPECT_TRUE(Molvar_IsContourSelected(ch.get(), 0) && Molvar_IsContourSelected(ch.get(), 1));
  Molvar_DeSelectContour(ch.get(), 0);
  EXPECT_FALSE(Molvar_HasSelectedPointInContour(ch.get(), 0));
  Molvar_DeSelectAllPoints(ch.get());
  EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
  // Out of range: nothing, and no answer.
  Molvar_SelectPoint(ch.get(), 10);
  // With two contours, index 2 is the first one out of range, as 10 is for the ten points.
  Molvar_SelectContour(ch.get(), 2);
  EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
  EXPECT_FALSE(Molvar_IsPointSelected(ch.get(), -1));
}

// The square has points 0..4 and the circle 5..17. The FindZKPoint lookups answer from 1, the
// click test and the start, end and contour lookups from 0, so the same point differs by one
// between them.
TEST(MolvarLookups, NearestPointsStartsAndBoxes) {
  auto ch = make(concat(square(), circle(300, 50, 50)));
  int c = -5, p = -5;
  // 1-based nearest at any distance; the closing copy is named by its start.
  EXPECT_TRUE(Molvar_FindZKPoint(ch.get(), -500, -500, &c, &p));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(p, 1);
  // Here c is also an input: the 1-based contour to search.
  c = 1;
  EXPECT_TRUE(Molvar_FindZKPointFromContour(ch.get(), 0, 0, &c, &p));  // searches only contour 1
  EXPECT_EQ(p, 1);
  c = 2;
  EXPECT_TRUE(Molvar_FindZKPointFromContour(ch.get(), 90, 50, &c, &p));
  EXPECT_EQ(c, 2);
  // The circle's start is number 6, and its left anchor comes nine places later, after three
  // quarters of three points each.
  EXPECT_EQ(p, 6 + 9);  // the circle's left anchor (300 - 50, 50)
  float tol = 2;
  // The click is about 1.41 from point 2 at (100, 100), within the tolerance of 2.
  EXPECT_TRUE(Molvar_IsClickOnPoint(&tol, ch.get(), 101, 99, &c, &p));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(p, 2);
  // A miss names the nearest point all the same.
  EXPECT_FALSE(Molvar_IsClickOnPoint(&tol, ch.get(), 110, 110, &c, &p));
  EXPECT_EQ(p, 2);
  // An anchor beats a control point on a tie: a handle placed on its anchor.
  auto h = make(arrays({{12, 0, 0}, {14, 0, 0}, {14, 50, 100}, {15, 100, 100}, {13, 100, 0}, {13, 0, 0}}));
  EXPECT_TRUE(Molvar_IsClickOnPoint(&tol, h.get(), 0, 0, &c, &p));
  EXPECT_EQ(p, 0);
  EXPECT_EQ(Molvar_FindStartPoint(ch.get(), 1), 5);
  EXPECT_EQ(Molvar_FindEndPoint(ch.get(), 1), 17);
  EXPECT_EQ(Molvar_FindStartPoint(ch.get(), 2), -1);
  EXPECT_TRUE(Molvar_IsStartPoint(ch.get(), &c, 5));
  EXPECT_EQ(c, 1);
  EXPECT_FALSE(Molvar_IsStartPoint(ch.get(), &c, 6));
  EXPECT_TRUE(Molvar_FindContour(ch.get(), 17, &c));
  EXPECT_EQ(c, 1);
  // The last point is 17, so 18 belongs to no contour.
  EXPECT_FALSE(Molvar_FindContour(ch.get(), 18, &c));
  float x0, x1, y0, y1;
  EXPECT_TRUE(Molvar_FindContourXYMinMax(ch.get(), 1, &x0, &x1, &y0, &y1));
  EXPECT_FLOAT_EQ(x0, 250);
  EXPECT_FLOAT_EQ(y1, 100);
  // With nothing selected there is no box to report; a single selected point below gives one of no
  // width.
  EXPECT_FALSE(Molvar_FindSelectionXYMinMax(ch.get(), &x0, &x1, &y0, &y1));
  Molvar_SelectPoint(ch.get(), 2);
  EXPECT_TRUE(Molvar_FindSelectionXYMinMax(ch.get(), &x0, &x1, &y0, &y1));
  EXPECT_FLOAT_EQ(x0, 100);
  EXPECT_FLOAT_EQ(x1, 100);
}

// Pairs a library call with the same mapping written out for one point, so that the result can be
// checked point by point.
struct Transform {
  const char* name;
  std::function<int(ZKCharData*)> call;
  std::function<contourcheck::Pt(contourcheck::Pt)> expect;  // of the circle centred at (150, 250), r 100
};

TEST(MolvarTransforms, EveryPointMovesAsTheTransformSaysAndTheHeaderFollows) {
  const double c = std::cos(30 * M_PI / 180), s = std::sin(30 * M_PI / 180), t = std::tan(12 * M_PI / 180);
  const Transform cases[] = {
      {"shift", [](ZKCharData* ch) { return Molvar_ShiftChar(ch, 12.5f, -7); },
       [](contourcheck::Pt p) { return contourcheck::Pt{p.x + 12.5, p.y - 7}; }},
      {"scale", [](ZKCharData* ch) { return Molvar_ScaleChar(ch, 2, 0.5f, 100, 0); },
       [](contourcheck::Pt p) { return contourcheck::Pt{100 + (p.x - 100) * 2, p.y * 0.5}; }},
      {"italic", [](ZKCharData* ch) { return Molvar_ItalicCharacter(ch, 12); },
       [t](contourcheck::Pt p) { return contourcheck::Pt{p.x + p.y * t, p.y}; }},
      {"rotate", [](ZKCharData* ch) { return Molvar_RotateChar(ch, 30); },  // about the box centre
       [c, s](contourcheck::Pt p) {
         // Counter-clockwise about the box centre: the anchor (250, 250) has x = 100, y = 0 here
         // and goes to about (236.6, 300). The axis case below turns the other way about the
         // origin.
         double x = p.x - 150, y = p.y - 250;
         return contourcheck::Pt{150 + c * x - s * y, 250 + s * x + c * y};
       }},
      {"axis", [](ZKCharData* ch) { return Molvar_RotateContourWithAxis(ch, 0, 30, 0, 0); },  // clockwise
       [c, s](contourcheck::Pt p) { return contourcheck::Pt{c * p.x + s * p.y, -s * p.x + c * p.y}; }},
  };
  for (const Transform& tc : cases) {
    // Nonzero lines make expect_consistent check the bearings and the width as well.
    auto ch = make(circle(150, 250, 100), 20, 300);
    PointArrays before = points(*ch);
    ASSERT_TRUE(tc.call(ch.get())) << tc.name;
    PointArrays after = points(*ch);
    // A transform moves points but must not reorder or recode them.
    ASSERT_EQ(after.kinds, before.kinds) << tc.name;
    for (size_t i = 0; i < before.kinds.size(); ++i) {
      contourcheck::Pt want = tc.expect({before.x[i], before.y[i]});
      EXPECT_NEAR(after.x[i], want.x, 0.01) << tc.name << " " << i;
      EXPECT_NEAR(after.y[i], want.y, 0.01) << tc.name << " " << i;
    }
    // The lines stay put while the outline moves, so it is the bearings that change.
    EXPECT_EQ(ch->m_leftLine, 20) << tc.name;
    EXPECT_EQ(ch->m_rightLine, 300) << tc.name;
    expect_consistent(*ch);
  }
}

TEST(MolvarTransforms, MirrorsSwapSideBearingsAndKeepTheSenseOfRotation) {
  auto ch = make(letter_o(), -20, 560);  // LSB 20, RSB 60
  double area_before = 0;
  {
    auto o = contourcheck::read_outline(contourcheck::Format::BE, points(*ch));
    area_before = contourcheck::contour_area(o.contours[0]);
  }
  ASSERT_TRUE(Molvar_MirrorX(ch.get()));
  EXPECT_EQ(word(*ch, ZKCharData::kLeftSideBearing), 60);
  EXPECT_EQ(word(*ch, ZKCharData::kRightSideBearing), 20);
  auto o = contourcheck::read_outline(contourcheck::Format::BE, points(*ch));
  EXPECT_NEAR(contourcheck::contour_area(o.contours[0]), area_before, 1);
  EXPECT_GT(contourcheck::contour_area(o.contours[1]), 0);  // the counter stays counter-clockwise
  expect_consistent(*ch);
  // A second mirror about the same axis must bring back the points in their old order, not just
  // the shape.
  ASSERT_TRUE(Molvar_MirrorX(ch.get()));
  EXPECT_TRUE(same(points(*ch), points(*make(letter_o(), -20, 560)), 0.01));
  // MirrorY about the y extremes' middle: the circle's box stays.
  ASSERT_TRUE(Molvar_MirrorY(ch.get()));
  EXPECT_EQ(word(*ch, ZKCharData::kYMin), 0);
  EXPECT_EQ(word(*ch, ZKCharData::kYMax), 500);
  // Unset lines: about the x extremes.
  auto sq = make(square(10, 0, 50));
  ASSERT_TRUE(Molvar_MirrorX(sq.get()));
  EXPECT_EQ(word(*sq, ZKCharData::kXMin), 10);
  EXPECT_EQ(word(*sq, ZKCharData::kXMax), 60);
}

TEST(MolvarTransforms, FourQuarterTurnsRestoreThePoints) {
  auto ch = make(letter_o(), 0, 500);
  PointArrays before = points(*ch);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Molvar_RotateChar(ch.get(), 90));
  // The tolerance allows for float rounding, which adds up over four stored results.
  EXPECT_TRUE(same(points(*ch), before, 0.05));
}

// Covers both ways of choosing what moves: single points, then a whole contour. What is not
// selected must keep its place.
TEST(MolvarTransforms, SelectionOnlyMovesSelectedPointsAndSelectedContours) {
  auto ch = make(concat(square(), square(200, 0)), 0, 400);
  Molvar_SelectPoint(ch.get(), 4);  // the closing copy: its start moves too
  ASSERT_TRUE(Molvar_ShiftSelectedPoints(ch.get(), 5, 5));
  PointArrays a = points(*ch);
  EXPECT_FLOAT_EQ(a.x[0], 5);
  EXPECT_FLOAT_EQ(a.x[4], 5);
  EXPECT_FLOAT_EQ(a.x[1], 0);
  expect_consistent(*ch);
  // Scale/shift of the selection: the old box 200..300 x 0..100 doubled and moved.
  Molvar_DeSelectAllPoints(ch.get());
  Molvar_SelectContour(ch.get(), 1);
  // The box is passed as left, top, right, bottom. Its lower left corner (200, 0) is the fixed
  // point of the scaling and then moves by (10, 20), so x runs from 210 to 210 + 2 * 100 = 410 and
  // y from 20 to 220.
  ASSERT_TRUE(Molvar_ScaleShiftSelection(ch.get(), 2, 2, 10, 20, 200, 100, 300, 0));
  float x0, x1, y0, y1;
  Molvar_FindContourXYMinMax(ch.get(), 1, &x0, &x1, &y0, &y1);
  EXPECT_FLOAT_EQ(x0, 210);
  EXPECT_FLOAT_EQ(x1, 410);
  EXPECT_FLOAT_EQ(y0, 20);
  EXPECT_FLOAT_EQ(y1, 220);
  // Rotating the selected contour turns it about its own box centre.
  ASSERT_TRUE(Molvar_RotateContour(ch.get(), 0, 90));
  Molvar_FindContourXYMinMax(ch.get(), 1, &x0, &x1, &y0, &y1);
  EXPECT_NEAR(x0, 210, 1e-3);
  EXPECT_NEAR(y1, 220, 1e-3);
  Molvar_FindContourXYMinMax(ch.get(), 0, &x0, &x1, &y0, &y1);
  EXPECT_NEAR(x0, 0, 1e-3);  // the unselected square stays
}

// The steps build on one character: the inserted point becomes the new start, and the reversal
// then works on that rotated contour.
TEST(MolvarEditing, InsertAddStartSenseAndBaseLine) {
  auto ch = make(square(), 0, 100);
  int16_t k[] = {13};
  float x[] = {50}, y[] = {100};
  // One point goes in before index 2, between (0, 100) and (100, 100), on the square's top edge.
  ASSERT_TRUE(Molvar_InsertPoints(ch.get(), k, x, y, 2, 1));
  EXPECT_EQ(ch->PointCount(), 6u);
  EXPECT_FLOAT_EQ(points(*ch).x[2], 50);
  // The first kind is 13 on purpose: AddContour must turn it into the start code 12.
  int16_t kk[] = {13, 13, 13, 13};
  float xs[] = {200, 200, 300, 200}, ys[] = {0, 100, 0, 0};
  ASSERT_TRUE(Molvar_AddContour(ch.get(), kk, xs, ys, 4));
  EXPECT_EQ(ch->m_nContours, 2);
  EXPECT_EQ(points(*ch).kinds[6], 12);
  expect_consistent(*ch);
  // Start moved to point 2 (50, 100): the ring is the same, rotated.
  ASSERT_TRUE(Molvar_SetStartPoint(ch.get(), 2));
  PointArrays a = points(*ch);
  EXPECT_FLOAT_EQ(a.x[0], 50);
  // The old closing copy is dropped and a new one made from the new start, so the contour still
  // has six points.
  EXPECT_FLOAT_EQ(a.x[5], 50);
  EXPECT_EQ(a.kinds[0], 12);
  // Reversal keeps the start and flips the area's sign.
  auto area = [&](int c) {
    return contourcheck::contour_area(contourcheck::read_outline(contourcheck::Format::BE, points(*ch)).contours[c]);
  };
  double before = area(0);
  ASSERT_TRUE(Molvar_ChangeSenseOfRotation(ch.get(), 0));
  EXPECT_NEAR(area(0), -before, 1e-6);
  EXPECT_FLOAT_EQ(points(*ch).x[0], 50);
  // A tilted base line made level at y = 0.
  auto t = make(arrays({{12, 0, 0}, {13, 100, 100}, {13, 200, 0}, {13, 100, -100}, {13, 0, 0}}));
  ASSERT_TRUE(Molvar_AdjustBaseLine(t.get(), 2, 3));
  PointArrays b = points(*t);
  EXPECT_NEAR(b.y[2], 0, 1e-4);
  EXPECT_NEAR(b.y[3], 0, 1e-4);
  // Once level, the two points differ in x alone, by their old distance of about 141.4; the
  // outline was turned, not squeezed.
  EXPECT_NEAR(std::hypot(b.x[2] - b.x[3], 0), std::hypot(100, 100), 1e-3);
  EXPECT_GT(b.y[0], 0);  // the rest above the base line
}

TEST(MolvarMerge, ModesPlaceTheSourceByItsLinesOrBox) {
  // The shift is want_x0 - 10. Mode 1 puts left line on left line (100), mode 2 right on right
  // (400 - 80 = 320), mode 3 the source's left line on the target's right (400), mode 4 its right
  // line on the target's left (100 - 80 = 20). Mode 5 brings the source's box centre 35 to 250,
  // mode 6 the middle of its lines, 40. Mode 7 shifts by x and by y + yoff; mode 0 leaves the
  // source in place and ignores yoff.
  struct Case {
    int mode;
    float x, y, yoff;
    double want_x0, want_y0;  // of the merged square (source box 10..60 x 0..50, lines 0..80)
  } cases[] = {
      {0, 0, 0, 5, 10, 0},     {1, 0, 0, 5, 110, 5},   {2, 0, 0, 0, 330, 0},  {3, 0, 0, 0, 410, 0},
      {4, 0, 0, 0, 30, 0},     {5, 0, 0, 0, 250 - 25, 0}, {6, 0, 0, 0, 250 - 30, 0}, {7, 40, 30, 1, 50, 31},
  };
  for (const Case& c : cases) {
    auto target = make(square(200, 0, 100), 100, 400);  // box 200..300, lines 100..400
    auto source = make(square(10, 0, 50), 0, 80);
    ASSERT_TRUE(Molvar_MergeChar(target.get(), source.get(), c.x, c.y, c.yoff, c.mode, 1)) << c.mode;
    float x0, x1, y0, y1;
    // The source's contour comes after the target's own, hence index 1.
    ASSERT_TRUE(Molvar_FindContourXYMinMax(target.get(), 1, &x0, &x1, &y0, &y1));
    EXPECT_NEAR(x0, c.want_x0, 1e-4) << c.mode;
    EXPECT_NEAR(y0, c.want_y0, 1e-4) << c.mode;
    EXPECT_EQ(target->m_leftLine, 100);
    EXPECT_EQ(target->m_rightLine, 400);
    expect_consistent(*target);
  }
  // Without keep width the lines widen over the placed source.
  auto target = make(square(200, 0, 100), 100, 400);
  auto source = make(square(10, 0, 50), 0, 80);
  // The source moves by 400, which takes its right line from 80 to 480; the width becomes 480 -
  // 100 = 380.
  ASSERT_TRUE(Molvar_MergeChar(target.get(), source.get(), 0, 0, 0, 3, 0));
  EXPECT_EQ(target->m_leftLine, 100);
  EXPECT_EQ(target->m_rightLine, 480);
  EXPECT_EQ(target->m_header[ZKCharData::kAdvanceWidth], 380);
}

// Calls that must refuse share one character, and the comparison with square() near the end shows
// that none of them altered it.
TEST(MolvarBadInput, NothingChangesOrIsReadPastABlock) {
  // A header claiming more points than the blocks hold.
  auto ch = make(square(), 0, 100);
  ch->m_header[ZKCharData::kPointCount] = 50;
  EXPECT_FALSE(Molvar_ShiftChar(ch.get(), 1, 1));
  EXPECT_FALSE(Molvar_HasSelectedPoint(ch.get()));
  // The true count is put back, or the calls below would be refused for the wrong reason.
  ch->m_header[ZKCharData::kPointCount] = 5;
  // Non-finite arguments and coordinates.
  EXPECT_FALSE(Molvar_ShiftChar(ch.get(), NAN, 1));
  EXPECT_FALSE(Molvar_RotateChar(ch.get(), INFINITY));
  float nan = NAN;
  EXPECT_FALSE(Molvar_SetZKPoint(ch.get(), &nan, &nan, nullptr, 1));
  auto bad = make(arrays({{12, 0, 0}, {13, NAN, 5}, {13, 0, 0}}));
  EXPECT_FALSE(Molvar_ScaleChar(bad.get(), 2, 2, 0, 0));
  // Indices out of range.
  int16_t k = 13;
  float x = 1, y = 1;
  // The character has points 0..4, so index 6 is past even the place after the last one.
  EXPECT_FALSE(Molvar_InsertPoints(ch.get(), &k, &x, &y, 6, 1));
  EXPECT_FALSE(Molvar_SetStartPoint(ch.get(), 5));
  EXPECT_FALSE(Molvar_ChangeSenseOfRotation(ch.get(), 1));
  EXPECT_FALSE(Molvar_AdjustBaseLine(ch.get(), 0, 9));
  EXPECT_FALSE(Molvar_ShiftChar(nullptr, 1, 1));
  EXPECT_TRUE(same(points(*ch), square()));
  // Empty and one-point characters.
  ZKCharData empty;
  EXPECT_FALSE(Molvar_MirrorX(&empty));
  EXPECT_EQ(Molvar_FindStartPoint(&empty, 0), -1);
  int c, p;
  EXPECT_FALSE(Molvar_FindZKPoint(&empty, 0, 0, &c, &p));
  // A single point is its own box centre, so turning it succeeds and leaves it where it is.
  auto one = make(arrays({{12, 5, 5}}));
  EXPECT_TRUE(Molvar_RotateChar(one.get(), 45));
  EXPECT_FLOAT_EQ(points(*one).x[0], 5);
}

}  // namespace
