// Vornic on small characters: where marks, outlines and fills land under
// the shared mapping, the curves of the fit, the guide figures of the
// exports in logical units, and damaged characters.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>

#include "outside/vornic/tests/zk_builder.h"
#include "outside/vornic/vornic.h"
#include "platform/gui/harness.h"

namespace {

using zk_test::MakeChar;
using zk_test::Pt;

constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// A white image and a context drawing into it in device pixels.
class Canvas {
 public:
  Canvas(int w, int h) {
    bmp_.CreateCompatibleBitmap(nullptr, w, h);
    dc.CreateCompatibleDC(nullptr);
    old_ = dc.SelectObject(&bmp_);
    CRect all(0, 0, w, h);
    dc.FillSolidRect(&all, kWhite);
  }
  ~Canvas() { dc.SelectObject(old_); }
  // The pixel at device position (x, y), whatever mapping is set.
  COLORREF At(int x, int y) {
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowOrg(0, 0);
    const COLORREF c = dc.GetPixel(x, y) & 0xFFFFFF;
    dc.RestoreDC(saved);
    return c;
  }
  QImage Image() const { return bmp_.Image()->copy(); }
  CDC dc;

 private:
  CBitmap bmp_;
  CBitmap* old_ = nullptr;
};

class Drawer : public Vornic {
 public:
  Drawer(int zoom, int ox, int oy) {
    m_zoom = m_zoomScreen = zoom;
    m_xOrigin = ox;
    m_yOrigin = oy;
  }
};

class VornicTest : public ::testing::Test {
 protected:
  void SetUp() override { orl::gui::test::InitApplication(); }
};

TEST_F(VornicTest, MarksLieOnThePixelsTheMappingGives) {
  const COLORREF start = RGB(255, 0, 0), corner = RGB(0, 0, 255), curve = RGB(0, 160, 0), tangent = RGB(200, 0, 200);
  auto ch = MakeChar({{{12, 0, 0}, {13, 400, 0}, {15, 400, 200}, {14, 300, 380}, {14, 100, 380}, {15, 0, 200}}});
  struct Case {
    int zoom, ox, oy, scrollX, scrollY;
  };
  for (const Case c : {Case{1000, 50, 450, 0, 0}, Case{500, 100, 300, 7, -9}, Case{750, 37, 411, 0, 13}}) {
    Canvas cv(520, 520);
    Drawer d(c.zoom, c.ox, c.oy);
    d.m_deviceOffsetX = c.scrollX;
    d.m_deviceOffsetY = c.scrollY;
    d.ShowZKCharMarks(&cv.dc, ch.get(), start, corner, curve, tangent, 10, 1.0f);
    auto at = [&](float x, float y) { return cv.At(int(d.xPos(x)), int(d.yPos(y))); };
    SCOPED_TRACE(c.zoom);
    EXPECT_EQ(at(0, 0), start);
    EXPECT_EQ(at(400, 0), corner);
    EXPECT_EQ(at(300, 380), curve);
    EXPECT_EQ(at(100, 380), curve);
    // A tangent mark is a ring: its centre stays white, its rim is the colour.
    EXPECT_EQ(at(400, 200), kWhite);
    int rim = 0;
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) rim += cv.At(int(d.xPos(400)) + dx, int(d.yPos(200)) + dy) == tangent;
    EXPECT_GE(rim, 8);
  }
}

// Square outlines and fills under different zooms and scroll positions:
// corners on the mapped pixels, the inside filled, the outside clear.
TEST_F(VornicTest, OutlineAndFillFollowTheMapping) {
  auto ch = MakeChar({{{12, 0, 0}, {13, 1000, 0}, {13, 1000, 600}, {13, 0, 600}}});
  struct Case {
    int zoom, ox, oy, scrollX, scrollY;
  };
  for (const Case c : {Case{100, 20, 200, 0, 0}, Case{250, 10, 260, 5, 3}, Case{333, 0, 300, -4, 0}}) {
    SCOPED_TRACE(c.zoom);
    Drawer d(c.zoom, c.ox, c.oy);
    d.m_deviceOffsetX = c.scrollX;
    d.m_deviceOffsetY = c.scrollY;
    {
      Canvas cv(400, 400);
      d.DisplayZKCharacter(&cv.dc, ch.get(), 1, kBlack);
      for (auto [x, y] : {std::pair{0.f, 0.f}, {1000.f, 0.f}, {1000.f, 600.f}, {0.f, 600.f}, {500.f, 0.f}, {0.f, 300.f}})
        EXPECT_EQ(cv.At(int(d.xPos(x)), int(d.yPos(y))), kBlack) << x << "," << y;
      EXPECT_EQ(cv.At(int(d.xPos(500)), int(d.yPos(300))), kWhite);
    }
    {
      Canvas cv(400, 400);
      cv.dc.SelectStockObject(NULL_PEN);
      d.DisplayZKCharacter(&cv.dc, ch.get(), 0, kBlack);
      EXPECT_EQ(cv.At(int(d.xPos(500)), int(d.yPos(300))), kBlack);
      EXPECT_EQ(cv.At(int(d.xPos(10)), int(d.yPos(10))), kBlack);
      EXPECT_EQ(cv.At(int(d.xPos(1100)), int(d.yPos(300))), kWhite);
      EXPECT_EQ(cv.At(int(d.xPos(500)), int(d.yPos(700))), kWhite);
    }
  }
}

// Eight curve points on a circle are drawn as the circle the fit makes of
// them, not as their octagon (whose IoU with the circle is 0.90).
TEST_F(VornicTest, CurvePointsAreDrawnAsCurves) {
  std::vector<Pt> pts;
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    pts.push_back({short(k == 0 ? 12 : 14), float(1000 * std::cos(a)), float(1000 * std::sin(a))});
  }
  auto ch = MakeChar({pts});
  Canvas cv(260, 260);
  cv.dc.SelectStockObject(NULL_PEN);
  Drawer d(100, 130, 130);
  d.DisplayZKCharacter(&cv.dc, ch.get(), 0, kBlack);
  int both = 0, either = 0;
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 260; ++x) {
      const double dx = x + 0.5 - 130, dy = y + 0.5 - 130;
      const bool disc = dx * dx + dy * dy <= 100.0 * 100.0;
      const bool drawn = cv.At(x, y) == kBlack;
      both += disc && drawn;
      either += disc || drawn;
    }
  EXPECT_GE(double(both) / either, 0.95);
  EXPECT_TRUE(vornic::FlattenZK(ch.get()).fitted);
}

// A repaint after a point moved shows the moved point (the kept drawing
// is only reused for the same points).
TEST_F(VornicTest, ARepaintFollowsChangedPoints) {
  auto ch = MakeChar({{{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}}});
  Drawer d(100, 10, 210);
  {
    Canvas cv(300, 300);
    cv.dc.SelectStockObject(NULL_PEN);
    d.DisplayZKCharacter(&cv.dc, ch.get(), 0, kBlack);
    EXPECT_EQ(cv.At(int(d.xPos(1500)), int(d.yPos(500))), kWhite);
  }
  auto* x = static_cast<float*>(GlobalLock(ch->m_hX));
  x[1] = x[2] = 2000;
  GlobalUnlock(ch->m_hX);
  Canvas cv(300, 300);
  cv.dc.SelectStockObject(NULL_PEN);
  d.DisplayZKCharacter(&cv.dc, ch.get(), 0, kBlack);
  EXPECT_EQ(cv.At(int(d.xPos(1500)), int(d.yPos(500))), kBlack);
}

// The exports draw in the context's logical units; here device pixels,
// with the viewport origin moved.
TEST_F(VornicTest, GuideFiguresOfTheExportsLieOnTheirLogicalPositions) {
  auto ch = MakeChar({{{12, 100, 30}, {13, 200, 30}, {13, 200, 90}, {13, 100, 90}}});
  ch->m_leftLine = 20;
  ch->m_rightLine = 260;
  struct Case {
    const char* what;
    void (*draw)(CDC*, ZKCharData*);
    std::vector<std::pair<int, int>> black, white;  // logical positions
  };
  const Case cases[] = {
      {"RectangleLine", [](CDC* dc, ZKCharData*) { RectangleLine(dc, 10, 20, 60, 80); },
       {{10, 50}, {35, 20}, {60, 50}, {35, 80}, {10, 20}, {60, 80}}, {{35, 50}, {9, 50}, {61, 50}}},
      {"BoundingBox", [](CDC* dc, ZKCharData* c) { Vornic_DisplayBoundingBox(dc, c, RGB(0, 0, 0)); },
       {{100, 60}, {200, 60}, {150, 30}, {150, 90}}, {{150, 60}, {99, 60}, {150, 91}}},
      {"BaseLine", [](CDC* dc, ZKCharData*) { Vornic_DisplayBaseLine(dc, RGB(0, 0, 0), -50, 0, 250, 0); },
       {{-50, 0}, {0, 0}, {249, 0}}, {{0, 1}, {0, -1}, {-51, 0}}},
      {"emSquare", [](CDC* dc, ZKCharData* c) { Vornic_emSquare(dc, c, RGB(0, 0, 0), 5, 0, 1.0f, 100.0f); },
       {{20, 40}, {120, 40}, {70, -5}, {70, 95}}, {{70, 40}, {19, 40}, {121, 40}}},
      {"emSquare half", [](CDC* dc, ZKCharData* c) { Vornic_emSquare(dc, c, RGB(0, 0, 0), 5, 80, 0.5f, 100.0f); },
       {{45, 30}, {95, 30}, {70, 15}, {70, 55}}, {{70, 35}, {20, 40}, {120, 40}}},
      {"ClipMarks", [](CDC* dc, ZKCharData*) { Vornic_DrawClipMarks(4.0f, dc, 10.0f, 20.0f, 2.5f, 10.0f); },
       // centre (40, 80) in device pixels, i.e. (-60, -20) logical; radius 10, cross 40 long.
       {{-60, -20}, {-50, -20}, {-70, -20}, {-80, -20}, {-42, -20}, {-60, -40}, {-60, -2}}, {{-55, -25}, {-65, -15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas cv(400, 400);
    cv.dc.SetViewportOrg(100, 100);
    c.draw(&cv.dc, ch.get());
    for (auto [x, y] : c.black) EXPECT_EQ(cv.At(x + 100, y + 100), kBlack) << x << "," << y;
    for (auto [x, y] : c.white) EXPECT_EQ(cv.At(x + 100, y + 100), kWhite) << x << "," << y;
  }
}

// Side-bearing marks: squares of 5 and 10 units (millimetres of the
// device) standing on the base line outside both lines, on the side of
// positive font y.
TEST_F(VornicTest, SideBearingMarksStandOnTheBaseLineOutsideTheLines) {
  auto ch = MakeChar({{{12, 100, 30}, {13, 200, 30}, {13, 200, 90}}});
  ch->m_leftLine = 20;
  ch->m_rightLine = 260;
  Canvas cv(600, 400);
  cv.dc.SetMapMode(MM_ISOTROPIC);
  cv.dc.SetWindowExt(1, 1);
  cv.dc.SetViewportExt(1, -1);  // y up
  cv.dc.SetViewportOrg(150, 300);
  Vornic_DisplayLSBRSB(&cv.dc, ch.get(), kBlack, 2.0f);
  const int side = int(std::lround(10.0 * cv.dc.GetDeviceCaps(LOGPIXELSX) / 25.4));  // 5 units of 2 mm
  ASSERT_GT(side, 4);
  // Left line at device x 170, right line at 410, base line at device y 300.
  EXPECT_EQ(cv.At(170, 300 - side / 2), kBlack);
  EXPECT_EQ(cv.At(170 - side, 300 - side / 2), kBlack);
  EXPECT_EQ(cv.At(170 - 2 * side, 300 - side), kBlack);
  EXPECT_EQ(cv.At(410 + side, 300 - side / 2), kBlack);
  EXPECT_EQ(cv.At(410 + side / 2, 300 - 2 * side), kBlack);
  EXPECT_EQ(cv.At(170 - side / 2, 300 + 3), kWhite);  // nothing below the base line
  EXPECT_EQ(cv.At(290, 300 - side / 2), kWhite);      // nothing between the lines
}

// Damaged characters: what lies inside the blocks and is finite is drawn,
// the rest is left out, nothing is read outside a block.
TEST_F(VornicTest, DamagedCharactersDrawWhatFits) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*damage)(ZKCharData*);
    bool squareDrawn;  // the first contour, a square, still drawn
  };
  const Case cases[] = {
      {"point count above the blocks", [](ZKCharData* c) { c->m_header[ZKCharData::kPointCount] = 60000; }, true},
      {"contour count above its table", [](ZKCharData* c) { c->m_nContours = 1 << 30; }, true},
      {"second contour longer than the blocks",
       [](ZKCharData* c) {
         auto* t = static_cast<ContourEntry*>(GlobalLock(c->m_hContours));
         t[1].points = 5000;
         GlobalUnlock(c->m_hContours);
       },
       true},
      {"non-finite point in the second contour",
       [](ZKCharData* c) {
         auto* x = static_cast<float*>(GlobalLock(c->m_hX));
         x[5] = std::numeric_limits<float>::quiet_NaN();
         GlobalUnlock(c->m_hX);
       },
       true},
      {"infinite point in the first contour",
       [](ZKCharData* c) {
         auto* y = static_cast<float*>(GlobalLock(c->m_hY));
         y[2] = std::numeric_limits<float>::infinity();
         GlobalUnlock(c->m_hY);
       },
       false},
      {"no point blocks", [](ZKCharData* c) { ZKCharData::ReleaseBlock(c->m_hX), c->m_hX = nullptr; }, false},
      {"no contour table", [](ZKCharData* c) { ZKCharData::ReleaseBlock(c->m_hContours), c->m_hContours = nullptr; }, false},
      {"huge coordinates",
       [](ZKCharData* c) {
         auto* x = static_cast<float*>(GlobalLock(c->m_hX));
         x[4] = 3e38f;
         GlobalUnlock(c->m_hX);
       },
       true},
  };
  (void)nan, (void)inf;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ch = MakeChar({{{12, 0, 0}, {13, 1000, 0}, {13, 1000, 1000}, {13, 0, 1000}},
                        {{12, 2000, 0}, {14, 3000, 0}, {14, 2500, 800}}});
    c.damage(ch.get());
    for (int mode : {0, 1}) {
      Canvas cv(400, 200);
      cv.dc.SelectStockObject(NULL_PEN);
      Drawer d(100, 10, 150);
      d.DisplayZKCharacter(&cv.dc, ch.get(), mode, kBlack);
      d.ShowZKCharMarks(&cv.dc, ch.get(), kBlack, kBlack, kBlack, kBlack, 10, 1.0f);
      Vornic_DisplayCharacter(&cv.dc, ch.get(), mode, kBlack);
      if (mode == 0) {
        EXPECT_EQ(cv.At(int(d.xPos(500)), int(d.yPos(500))) == kBlack, c.squareDrawn);
      }
    }
  }
  // No record, no context.
  Canvas cv(10, 10);
  Drawer d(1000, 0, 0);
  d.DisplayZKCharacter(&cv.dc, nullptr, 0, kBlack);
  d.DisplayZKCharacter(nullptr, nullptr, 0, kBlack);
  d.ShowZKCharMarks(nullptr, nullptr, 0, 0, 0, 0, 10, 1.0f);
  Vornic_DisplayCharacter(nullptr, nullptr, 0, kBlack);
  Vornic_DisplayLSBRSB(nullptr, nullptr, 0, 1.0f);
  Vornic_emSquare(&cv.dc, nullptr, 0, 0, 0, 1.0f, 1.0f);
  Vornic_DisplayBoundingBox(nullptr, nullptr, 0);
  Vornic_DrawClipMarks(std::numeric_limits<float>::quiet_NaN(), &cv.dc, 1, 1, 1, 1);
  RectangleLine(nullptr, 0, 0, 1, 1);
}

}  // namespace
