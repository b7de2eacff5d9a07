// Lumrik_DisplayOrgBeChar: the horizontal centring shift in the box, the
// control points replaced by points of their section, the modes, and
// characters whose contours do not fit their arrays.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>
#include <vector>

#include "display/lumrik_cells.h"
#include "memory/haspin/haspin.h"
#include "platform/gui/harness.h"

namespace {

struct P {
  short kind;
  float x, y;
};

HGLOBAL Block(const void* data, std::size_t bytes) {
  HGLOBAL h = nullptr;
  GetMemory(&h, static_cast<int>(bytes));
  if (bytes) {
    std::memcpy(GlobalLock(h), data, bytes);
    GlobalUnlock(h);
  }
  return h;
}

// One contour of the points; XMin and XMax as given.
std::unique_ptr<ZKCharData> Char(const std::vector<P>& pts, int xmin, int xmax, int storedCount = -1) {
  auto ch = std::make_unique<ZKCharData>();
  std::vector<short> k;
  std::vector<float> x, y;
  for (const P& p : pts) k.push_back(p.kind), x.push_back(p.x), y.push_back(p.y);
  ContourEntry e{0, 0, 0, 0, 0, static_cast<std::uint16_t>(storedCount < 0 ? pts.size() : storedCount)};
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(pts.size());
  ch->m_header[ZKCharData::kXMin] = static_cast<std::uint16_t>(xmin);
  ch->m_header[ZKCharData::kXMax] = static_cast<std::uint16_t>(xmax);
  ch->m_hKind = Block(k.data(), k.size() * 2);
  ch->m_hX = Block(x.data(), x.size() * 4);
  ch->m_hY = Block(y.data(), y.size() * 4);
  ch->m_hContours = Block(&e, sizeof e);
  ch->m_nContours = 1;
  return ch;
}

class CellDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    CClientDC screen(nullptr);
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 1200, 700));
    old = dc.SelectObject(&bmp);
    CBrush white(RGB(255, 255, 255));
    CRect all(0, 0, 1200, 700);
    dc.FillRect(&all, &white);
  }
  void TearDown() override { dc.SelectObject(old); }
  bool Dark(int x, int y) {
    const QRgb c = bmp.Image()->pixel(x, y);
    return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
  }
  int DarkCount() {
    int n = 0;
    for (int y = 0; y < 700; ++y)
      for (int x = 0; x < 1200; ++x) n += Dark(x, y);
    return n;
  }
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
};

TEST_F(CellDraw, BoxOf1000ShiftsXMin100XMax600By250) {
  // A square 100..600 × 100..500: shift = 1000 / 2 − trunc(500 / 2) = 250.
  auto ch = Char({{12, 100, 100}, {13, 600, 100}, {13, 600, 500}, {13, 100, 500}, {13, 100, 100}}, 100, 600);
  Lumrik_DisplayOrgBeChar(&dc, ch.get(), DisplayOutline, RGB(0, 0, 0), 1000);
  EXPECT_TRUE(Dark(350, 300));
  EXPECT_TRUE(Dark(850, 300));
  EXPECT_TRUE(Dark(600, 100));
  EXPECT_FALSE(Dark(100, 300));
  EXPECT_FALSE(Dark(600, 300));
}

TEST_F(CellDraw, ControlPointsAreReplacedByPointsOfTheirSection) {
  // Anchor (0, 100), controls (0, 400) and (300, 400), anchor (300, 100),
  // closed by a corner: the polygon runs through B(1/3) = (77.8, 300) and
  // B(2/3) = (222.2, 300), never through the control points.
  auto ch = Char({{12, 0, 100}, {14, 0, 400}, {14, 300, 400}, {13, 300, 100}, {13, 0, 100}}, 0, 300);
  Lumrik_DisplayOrgBeChar(&dc, ch.get(), DisplayOutline, RGB(0, 0, 0), 300);
  EXPECT_TRUE(Dark(77, 300));
  EXPECT_TRUE(Dark(222, 300));
  EXPECT_TRUE(Dark(150, 300));  // the straight step between the two
  EXPECT_FALSE(Dark(0, 399));
  EXPECT_FALSE(Dark(300, 399));
  EXPECT_FALSE(Dark(150, 390));
}

TEST_F(CellDraw, ModesAndBrokenContoursDrawAsTheyMay) {
  auto square = Char({{12, 100, 100}, {13, 600, 100}, {13, 600, 500}, {13, 100, 500}, {13, 100, 100}}, 100, 600);
  Lumrik_DisplayOrgBeChar(&dc, square.get(), DisplayFill, RGB(0, 0, 0), 1000);
  EXPECT_TRUE(Dark(600, 300));  // filled inside
  const int filled = DarkCount();
  Lumrik_DisplayOrgBeChar(&dc, square.get(), DisplayLayers, RGB(0, 0, 0), 1000);
  Lumrik_DisplayOrgBeChar(&dc, square.get(), 7, RGB(0, 0, 0), 1000);
  EXPECT_EQ(DarkCount(), filled);  // other modes draw nothing
  // A contour that claims more points than the arrays hold is not drawn.
  CBrush white(RGB(255, 255, 255));
  CRect all(0, 0, 1200, 700);
  dc.FillRect(&all, &white);
  auto broken = Char({{12, 100, 100}, {13, 600, 100}, {13, 600, 500}}, 100, 600, 40);
  Lumrik_DisplayOrgBeChar(&dc, broken.get(), DisplayOutline, RGB(0, 0, 0), 1000);
  Lumrik_DisplayOrgBeChar(&dc, nullptr, DisplayOutline, RGB(0, 0, 0), 1000);
  EXPECT_EQ(DarkCount(), 0);
}

}  // namespace
