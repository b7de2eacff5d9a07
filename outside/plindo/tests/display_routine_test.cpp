// The drawing base: mapping inverses, clamping, clipping of every figure
// kind, marks, saved parameters and the flattened-outline buffer.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "memory/haspin/haspin.h"
#include "outside/plindo/display_routine.h"
#include "platform/gui/harness.h"

namespace {

struct Mapping {
  int xOrigin, yOrigin, zoom, devX, devY, xOffset, yOffset;
};

// Sets both zoom fields to the same value, so a test need not care which of them a mapping reads.
// The clip keeps its constructed default.
DisplayRoutine Make(const Mapping& m) {
  DisplayRoutine d;
  d.m_xOrigin = m.xOrigin;
  d.m_yOrigin = m.yOrigin;
  d.m_zoomScreen = m.zoom;
  d.m_zoom = m.zoom;
  d.m_deviceOffsetX = m.devX;
  d.m_deviceOffsetY = m.devY;
  d.m_xOffset = m.xOffset;
  d.m_yOffset = m.yOffset;
  return d;
}

// The zooms lie on both sides of 1000, the one-to-one scale, with 999 just below it and 1 and
// 1000000 as far ends. Origins and offsets of either sign show up an inverse that drops a term.
const Mapping kMappings[] = {
    {0, 0, 1000, 0, 0, 0, 0},      {100, 900, 1000, 3, -7, 25, -40}, {-50, 20, 333, 0, 0, 0, 0},
    {10, 2000, 2500, 11, 13, -3, 5}, {7, 7, 1, 0, 0, 0, 0},           {0, 0, 1000000, 0, 0, 0, 0},
    {5, 5, 999, 1, 1, 1, 1},
};

TEST(DisplayRoutine, LayoutAndConstruction) {
  DisplayRoutine d;
  // Eight owner values, eight zeroed ones with the zoom third, the clip last.
  auto* base = reinterpret_cast<const char*>(&d.m_xOrigin);
  // The drawing base is checked as a run of 4-byte fields counted from m_xOrigin, so inserting or
  // reordering a member breaks these offsets.
  EXPECT_EQ(reinterpret_cast<const char*>(&d.m_ownerFlags) - base, 7 * 4);
  EXPECT_EQ(reinterpret_cast<const char*>(&d.m_zoom) - base, 10 * 4);
  EXPECT_EQ(reinterpret_cast<const char*>(&d.m_clip) - base, 16 * 4);
  EXPECT_EQ(sizeof(CClipRegion), 16u);
  const std::int32_t* zeroed = &d.m_xOffset;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(zeroed[i], 0) << i;
  // The rectangle is given with its edges swapped, right before left and bottom before top; the
  // clip region must put them in order.
  CRect client(30, 40, 10, 20);
  CClipRegion c(client);
  EXPECT_EQ(c.left, 10);
  EXPECT_EQ(c.top, 20);
  EXPECT_EQ(c.right, 30);
  EXPECT_EQ(c.bottom, 40);
}

TEST(DisplayRoutine, MappingsAreExactInverses) {
  for (const Mapping& m : kMappings) {
    DisplayRoutine d = Make(m);
    for (int n = -3000; n <= 3000; n += 7) {
      // At 1000 or more, a font unit covers at least one logical unit, so going to logical and
      // back loses nothing. At 333 about three font units share one logical position and this trip
      // could not be exact.
      if (m.zoom >= 1000) {
        EXPECT_EQ(d.PosX(d.xPos(static_cast<float>(n))), n) << m.zoom << " x " << n;
        EXPECT_EQ(d.PosY(d.yPos(static_cast<float>(n))), n) << m.zoom << " y " << n;
      }
      // The opposite trip is exact only up to 1000, where neighbouring logical positions are at
      // least one font unit apart. At exactly 1000 both trips are checked.
      if (m.zoom <= 1000) {
        EXPECT_EQ(d.xPos(static_cast<float>(d.PosX(n))), n) << m.zoom << " x " << n;
        EXPECT_EQ(d.yPos(static_cast<float>(d.PosY(n))), n) << m.zoom << " y " << n;
      }
    }
  }
  // Font y goes up, logical y down; the horizontal offset moves every x.
  DisplayRoutine d = Make({100, 900, 1000, 0, 0, 25, 0});
  // Origin 100 plus offset 25 gives 125 for x; origin 900 minus 100 gives 800 for y.
  EXPECT_EQ(d.xPos(0.0f), 125);
  EXPECT_EQ(d.yPos(100.0f), 800);
  EXPECT_LT(d.yPos(200.0f), d.yPos(100.0f));
}

TEST(DisplayRoutine, OutOfRangeIsClampedNotWrapped) {
  DisplayRoutine d = Make({0, 0, 1000000, 0, 0, 0, 0});
  EXPECT_EQ(d.xPos(1e30f), plindo::kLogicalLimit);
  EXPECT_EQ(d.xPos(-1e30f), -plindo::kLogicalLimit);
  EXPECT_EQ(d.yPos(1e30f), -plindo::kLogicalLimit);
  EXPECT_EQ(d.xPos(std::numeric_limits<float>::infinity()), plindo::kLogicalLimit);
  // NaN compares false with both limits, so clamping alone would not catch it; it has to come out
  // as 0.
  EXPECT_EQ(d.xPos(std::numeric_limits<float>::quiet_NaN()), 0);
  DisplayRoutine one = Make({0, 0, 1, 0, 0, 0, 0});
  // At zoom 1 a logical unit stands for 1000 font units, so the way back must saturate at the ends
  // of the int range.
  EXPECT_EQ(one.PosX(plindo::kLogicalLimit), 2147483647);
  EXPECT_EQ(one.PosX(-plindo::kLogicalLimit), -2147483647 - 1);
}

TEST(DisplayRoutine, SaveAndRestoreParams) {
  DisplayRoutine d = Make({1, 2, 1500, 0, 0, 4, 5});
  d.SaveParams();
  d.m_xOrigin = 99, d.m_yOrigin = 98, d.m_zoomScreen = 10, d.m_xOffset = -1, d.m_yOffset = -2;
  d.RestoreParams();
  EXPECT_EQ(d.m_xOrigin, 1);
  EXPECT_EQ(d.m_yOrigin, 2);
  EXPECT_EQ(d.m_zoomScreen, 1500);
  EXPECT_EQ(d.m_xOffset, 4);
  EXPECT_EQ(d.m_yOffset, 5);
}

TEST(DisplayRoutine, SelectedPointInRange) {
  DisplayRoutine d;
  int flags[] = {0, 2, 1, 0, 0};
  // The range is half open: 0 to 2 sees only the flags 0 and 2, while 0 to 3 also reaches the 1 at
  // index 2. An empty range and a null array both give 0.
  EXPECT_EQ(d.HasSelectedPointInContur(flags, 0, 2), 0);  // 2 is not "selected"
  EXPECT_NE(d.HasSelectedPointInContur(flags, 0, 3), 0);
  EXPECT_EQ(d.HasSelectedPointInContur(flags, 3, 5), 0);
  EXPECT_EQ(d.HasSelectedPointInContur(flags, 2, 2), 0);
  EXPECT_EQ(d.HasSelectedPointInContur(nullptr, 0, 5), 0);
}

TEST(DisplayBuffer, GrowsBeforeThe4096thAnd8192ndPoint) {
  DisplayParameter p{};
  DisplayRoutine d;
  d.InitDisplayParameter(&p);
  p.scaleX = 2.0f, p.scaleY = 0.5f;
  EXPECT_EQ(ixka, 4);
  ASSERT_NE(p.points, nullptr);
  ASSERT_NE(p.counts, nullptr);
  EXPECT_EQ(GlobalSize(p.counts), 81920u);
  // The point counter is a global, not part of the parameter block, so it is reset here to match
  // the fresh buffer.
  iCountOfPoints = 0;
  struct Step { int before, capacity; };
  // Each step gives the points already stored and the capacity expected after one more. The 4095th
  // point still fits in 4096, while the 4096th already raises the capacity to 8192, so one slot
  // stays free after every add.
  const Step steps[] = {{0, 4096}, {4094, 4096}, {4095, 8192}, {8190, 8192}, {8191, 12288}};
  int n = 0;
  for (const Step& s : steps) {
    while (n < s.before) d.lgelinBuffer(float(n), float(n), &p), ++n;
    d.lgelinBuffer(float(n), float(n), &p), ++n;
    EXPECT_EQ(p.capacity, s.capacity) << "after " << n << " points";
  }
  EXPECT_EQ(p.used, n);
  EXPECT_EQ(iCountOfPoints, n);
  auto* pts = static_cast<float*>(GlobalLock(p.points));
  // The samples lie in both blocks of 4096, so they also show that growing keeps the earlier
  // points. The products are exact in float, which allows a plain equality check.
  for (int i = 0; i < n; i += 1021) {
    EXPECT_EQ(pts[2 * i], 2.0f * i);
    EXPECT_EQ(pts[2 * i + 1], 0.5f * i);
  }
  GlobalUnlock(p.points);
  d.FreeDisplayParameter(&p);
  EXPECT_EQ(p.points, nullptr);
  EXPECT_EQ(p.counts, nullptr);
  // A released buffer stores and counts nothing.
  iCountOfPoints = 0;
  d.lgelinBuffer(1, 1, &p);
  EXPECT_EQ(iCountOfPoints, 0);
}

// Gives each test a white 60 by 60 bitmap with a black pen, so that drawn pixels can be counted
// and located.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 60, 60));
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    old = dc.SelectObject(&bmp);
    CRect all(0, 0, 60, 60);
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    pen.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    oldPen = dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);  // outlines only
    d.m_zoomScreen = 1000;
    // With this origin and the one-to-one zoom, font y 30 falls on bitmap row 30.
    d.m_yOrigin = 60;  // font y 0 on the last row
  }
  void TearDown() override {
    // The pen and bitmap must be out of the device context before their destructors run, as GDI
    // does not delete a selected object.
    dc.SelectObject(oldPen);
    dc.SelectObject(old);
  }
  // The mask drops the alpha byte, so only the colour decides.
  bool Black(int x, int y) { return (bmp.Image()->pixel(x, y) & 0xFFFFFF) == 0; }
  int BlackCount() {
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) n += Black(x, y);
    return n;
  }
  // The right and bottom edges are excluded, as in a CRect. A blank bitmap passes too, so callers
  // also need a check that something was drawn.
  bool AllInside(const CRect& r) {
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x)
        if (Black(x, y) && !(x >= r.left && x < r.right && y >= r.top && y < r.bottom)) return false;
    return true;
  }
  QImage Snapshot() { return bmp.Image()->copy(); }
  CBitmap bmp;
  CDC dc;
  CPen pen;
  CBitmap* old = nullptr;
  CPen* oldPen = nullptr;
  DisplayRoutine d;
};

TEST_F(DrawTest, EveryFigureStaysInsideTheClip) {
  CRect clip(10, 15, 40, 35);
  d.m_clip = CClipRegion(clip);
  d.DrawClipLine(&dc, 0.0f, 30.0f, 59.0f, 30.0f);     // logical y 30
  d.DrawClipLine(&dc, 0L, 0L, 59L, 59L);
  // This maps to x 5 to 50 and y 5 to 40, a frame around the clip. None of its edges may leave a
  // pixel inside or outside.
  d.DrawClipRect(&dc, 5.0f, 55.0f, 50.0f, 20.0f);
  d.DrawClipEllipse(&dc, CRect(0, 0, 59, 59));
  POINT poly[] = {{0, 20}, {59, 20}, {59, 50}, {0, 50}};
  d.DrawClipPolyline(&dc, poly, 4);
  d.DrawBEMarks(&dc, 40.0f, 20.0f, 13);
  EXPECT_GT(BlackCount(), 0);
  EXPECT_TRUE(AllInside(clip));
  // The horizontal line is cut exactly at both edges.
  EXPECT_TRUE(Black(10, 30));
  EXPECT_TRUE(Black(39, 30));
  EXPECT_FALSE(Black(9, 30));
  EXPECT_FALSE(Black(40, 30));
}

TEST_F(DrawTest, FarOffLinesUnderTheDefaultClip) {
  d.m_zoomScreen = 1000000;
  // At this zoom a font unit is 1000 logical units, so 0.03 becomes 30 and the line lies on row
  // 30. The ends are clamped to the logical limit before the cut.
  d.DrawClipLine(&dc, -1e20f, 0.03f, 1e20f, 0.03f);  // clamped, cut to the bitmap
  // Both ends clamp to the same far point, so nothing reaches the bitmap.
  d.DrawClipLine(&dc, 1e20f, 1e20f, 2e20f, 2e20f);   // nowhere near
  EXPECT_GT(BlackCount(), 50);
  EXPECT_EQ(BlackCount(), 60);  // one full row, nothing else
}

TEST_F(DrawTest, LineWhollyOutsideDrawsNothing) {
  CRect clip(10, 10, 20, 20);
  d.m_clip = CClipRegion(clip);
  d.DrawClipLine(&dc, 30L, 0L, 30L, 59L);
  d.DrawClipRect(&dc, 30L, 30L, 50L, 50L);
  d.DrawClipEllipse(&dc, 30L, 30L, 50L, 50L);
  // The mark is centred on logical (50, 50) and reaches 3 pixels each way, well clear of the clip.
  d.DrawBEMarks(&dc, 50.0f, 10.0f, 14);
  EXPECT_EQ(BlackCount(), 0);
}

TEST_F(DrawTest, MarksAreCentredAndNotXorRestores) {
  // Kind 13 has its corners set, while 14 and 15 leave them open; all three fill the same 7 by 7
  // box.
  struct Case { short kind; int expectCorner; };  // corner pixel (cx-3, cy-3) set?
  const Case cases[] = {{13, 1}, {14, 0}, {15, 0}};
  for (const Case& c : cases) {
    CRect all(0, 0, 60, 60);
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    d.DrawBEMarks(&dc, 30.0f, 30.0f, c.kind);  // logical (30, 30)
    EXPECT_TRUE(Black(30, 27)) << c.kind;      // top of every mark
    EXPECT_TRUE(Black(30, 33)) << c.kind;
    EXPECT_TRUE(Black(27, 30)) << c.kind;
    EXPECT_TRUE(Black(33, 30)) << c.kind;
    EXPECT_EQ(Black(27, 27), c.expectCorner == 1) << c.kind;
    EXPECT_TRUE(AllInside(CRect(27, 27, 34, 34))) << c.kind;
    const QImage before = Snapshot();
    // With a black pen this mode inverts the pixels it touches, so drawing the same figures a
    // second time must bring back the snapshot exactly.
    dc.SetROP2(R2_NOTXORPEN);
    for (int twice = 0; twice < 2; ++twice) {
      d.DrawBEMarks(&dc, 30.0f, 30.0f, c.kind);
      d.DrawClipLine(&dc, 3.0f, 4.0f, 50.0f, 41.0f);
    }
    // Back to plain drawing, or the next kind would be drawn inverted.
    dc.SetROP2(R2_COPYPEN);
    EXPECT_EQ(Snapshot(), before) << c.kind;
  }
  CRect all(0, 0, 60, 60);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  // Kind 12 has no mark and must leave the bitmap white.
  d.DrawBEMarks(&dc, 30.0f, 30.0f, 12);
  EXPECT_EQ(BlackCount(), 0);
}

TEST_F(DrawTest, ScreenPixelLength) {
  d.m_zoomScreen = 500;
  // At zoom 500 a pixel is two font units, so 3 pixels give 6; without a device context the result
  // is 0.
  EXPECT_FLOAT_EQ(d.GetScreenPixelToLog(&dc, 3), 6.0f);
  EXPECT_FLOAT_EQ(d.GetScreenPixelToLog(nullptr, 3), 0.0f);
  // The mode has to be set first, because the extents are ignored in the default text mode. With
  // 200 window units on 100 pixels, 4 pixels are 8 logical units, and 8 font units at zoom 1000.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(200, 200);
  dc.SetViewportExt(100, 100);
  d.m_zoomScreen = 1000;
  EXPECT_FLOAT_EQ(d.GetScreenPixelToLog(&dc, 4), 8.0f);
}

}  // namespace
