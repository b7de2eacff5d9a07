// The Rotate and Scale tools' arithmetic on lmr10 glyphs: a 90 degree
// sweep of the cursor turns a contour by 90 degrees about the centre, the
// scale tracker doubling a selection doubles its box and leaves the rest.
#include "editor/chareditor/transform_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/molvar/molvar_edit.h"

namespace {

using namespace chared;

std::vector<ZKCharData> LoadGlyphs(std::initializer_list<int> indexes) {
  std::vector<ZKCharData> out;
  std::string why;
  const std::string path = contourcheck::test::be_font("lmr10", &why);
  EXPECT_FALSE(path.empty()) << why;
  contourcheck::test::FontReader reader(path, false);
  const auto dump = contourcheck::test::load_dump(contourcheck::test::font_dump("lmr10"));
  for (int index : indexes)
    for (const auto& g : dump) {
      if (g.index != index || g.points.kinds.empty()) continue;
      ZKCharData ch;
      if (reader.read(g.number(), ch) == 0 && ch.PointCount() > 0) out.push_back(ch);
    }
  EXPECT_FALSE(out.empty());
  return out;
}

struct P {
  float x, y;
  std::int16_t kind;
};
std::vector<P> Points(ZKCharData& ch) {
  std::vector<P> out(ch.PointCount());
  for (size_t i = 0; i < out.size(); ++i)
    Molvar_GetZKPoint(&ch, &out[i].x, &out[i].y, &out[i].kind, static_cast<int>(i));
  return out;
}

TEST(TransformTools, RotateStepIsTheSweptAngle) {
  struct Row {
    CPoint cursor, last;
    float want;
  } rows[] = {
      {{0, 100}, {100, 0}, -90},    // a quarter turn counter-clockwise
      {{100, 0}, {0, 100}, 90},
      {{-100, 1}, {-100, -1}, -358.8541f},  // across the negative x axis: a full turn off, the same turn
      {{50, 50}, {50, 50}, 0},
  };
  for (const Row& r : rows) EXPECT_NEAR(RotateStepDegrees(0, 0, r.cursor, r.last), r.want, 1e-3f);
}

TEST(TransformTools, SweepOfNinetyDegreesTurnsTheContour) {
  for (ZKCharData& ch : LoadGlyphs({30, 60})) {
    const std::vector<P> before = Points(ch);
    const int last = Molvar_FindEndPoint(&ch, 0);
    ASSERT_GE(last, 0);
    const int ax = 250, ay = 300;
    CPoint previous(ax + 400, ay);
    for (int step = 1; step <= 30; ++step) {
      const double a = step * 3.0 * M_PI / 180;
      CPoint cursor(ax + static_cast<int>(std::lround(400 * std::cos(a))),
                    ay + static_cast<int>(std::lround(400 * std::sin(a))));
      const float degrees = RotateStepDegrees(ax, ay, cursor, previous);
      ASSERT_TRUE(Molvar_RotateContourWithAxis(&ch, 0, degrees, ax, ay));
      previous = cursor;
    }
    const std::vector<P> after = Points(ch);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      if (static_cast<int>(i) <= last) {  // contour 0 turned a quarter counter-clockwise
        EXPECT_NEAR(after[i].x, ax - (before[i].y - ay), 0.5f) << i;
        EXPECT_NEAR(after[i].y, ay + (before[i].x - ax), 0.5f) << i;
      } else {
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
      }
      EXPECT_EQ(after[i].kind, before[i].kind);
    }
  }
}

TEST(TransformTools, ScaleTrackerDoublingASelection) {
  // Device pixel (x, y) shows font point (x - 100, 500 - y).
  auto toFont = [](const CRect& r) {
    return FontRect{r.left - 100, 500 - r.top, r.right - 100, 500 - r.bottom};
  };
  for (ZKCharData& ch : LoadGlyphs({30, 80})) {
    const std::vector<P> before = Points(ch);
    const int last = Molvar_FindEndPoint(&ch, 0);
    Molvar_DeSelectAllPoints(&ch);
    Molvar_SelectContour(&ch, 0);
    float x0, x1, y0, y1;
    ASSERT_TRUE(Molvar_FindSelectionXYMinMax(&ch, &x0, &x1, &y0, &y1));
    const CRect old(static_cast<int>(std::floor(x0)) + 100, 500 - static_cast<int>(std::ceil(y1)),
                    static_cast<int>(std::ceil(x1)) + 100, 500 - static_cast<int>(std::floor(y0)));
    // The bottom-right handle dragged to twice the size.
    const CRect doubled(old.left, old.top, old.left + 2 * old.Width(), old.top + 2 * old.Height());
    TrackerScale s{};
    ASSERT_TRUE(TrackerScaleShift(old, doubled, toFont, &s));
    EXPECT_FLOAT_EQ(s.sx, 2);
    EXPECT_FLOAT_EQ(s.sy, 2);
    EXPECT_FLOAT_EQ(s.dx, 0);
    EXPECT_FLOAT_EQ(s.dy, -static_cast<float>(old.Height()));
    ASSERT_TRUE(ApplyTrackerScale(&ch, s));
    float n0, n1, m0, m1;
    ASSERT_TRUE(Molvar_FindSelectionXYMinMax(&ch, &n0, &n1, &m0, &m1));
    EXPECT_NEAR(n1 - n0, 2 * (x1 - x0), 1e-2);
    EXPECT_NEAR(m1 - m0, 2 * (y1 - y0), 1e-2);
    EXPECT_NEAR(n0, s.old.left + 2 * (x0 - s.old.left), 1e-2);  // from the box's left edge
    EXPECT_NEAR(m1, s.old.top - 2 * (s.old.top - y1), 1e-2);    // the top edge stays
    const std::vector<P> after = Points(ch);
    for (size_t i = static_cast<size_t>(last) + 1; i < after.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x);
      EXPECT_EQ(after[i].y, before[i].y);
    }
    // An unchanged or flat rectangle gives no scale.
    EXPECT_FALSE(TrackerScaleShift(old, old, toFont, &s));
    EXPECT_FALSE(TrackerScaleShift(CRect(10, 10, 10, 50), doubled, toFont, &s));
  }
}

TEST(TransformTools, RotationTakesContoursWithoutALimit) {
  for (ZKCharData& ch : LoadGlyphs({60})) {
    // 150 small squares more: the list takes them all.
    for (int i = 0; i < 150; ++i) {
      std::int16_t k[5] = {12, 13, 13, 13, 13};
      const float x0 = 1000.0f + (i % 15) * 30, y0 = -500.0f + (i / 15) * 30;
      float x[5] = {x0, x0 + 10, x0 + 10, x0, x0}, y[5] = {y0, y0, y0 + 10, y0 + 10, y0};
      ASSERT_TRUE(Molvar_AddContour(&ch, k, x, y, 5));
    }
    const int contours = ch.m_nContours;
    ASSERT_GT(contours, 150);
    Molvar_DeSelectAllPoints(&ch);
    RotationSelection all = TakeRotationContours(&ch, true);
    ASSERT_EQ(static_cast<int>(all.contours.size()), contours);
    EXPECT_EQ(all.contours.back(), contours - 1);
    float x0, x1, y0, y1;
    ASSERT_TRUE(Molvar_FindSelectionXYMinMax(&ch, &x0, &x1, &y0, &y1));
    EXPECT_FLOAT_EQ(all.cx, (x0 + x1) / 2);
    EXPECT_FLOAT_EQ(all.cy, (y0 + y1) / 2);
    EXPECT_FLOAT_EQ(all.box[5], y1);
    // A press on a taken contour gives it back; the box shrinks to the rest.
    RotationSelection rest = ToggleRotationContour(&ch, 0);
    ASSERT_EQ(static_cast<int>(rest.contours.size()), contours - 1);
    EXPECT_EQ(rest.contours.front(), 1);
    float c0, c1, d0, d1;
    ASSERT_TRUE(Molvar_FindSelectionXYMinMax(&ch, &c0, &c1, &d0, &d1));
    EXPECT_FLOAT_EQ(rest.cx, (c0 + c1) / 2);
    EXPECT_FLOAT_EQ(rest.cy, (d0 + d1) / 2);
    EXPECT_EQ(static_cast<int>(ToggleRotationContour(&ch, 0).contours.size()), contours);
    // Nothing selected and no select-all: an empty box.
    Molvar_DeSelectAllPoints(&ch);
    RotationSelection none = TakeRotationContours(&ch, false);
    EXPECT_TRUE(none.contours.empty());
    EXPECT_FALSE(SelectionBoxSet(none.box));
  }
}

}  // namespace
