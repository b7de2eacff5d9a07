// CBigScrollView: the extra offset beyond the scroll range, the centring
// rule at both ends, the beeps at the ends, the centre kept on resizing,
// the page surround, and sizes within the range behaving like CScrollView.
#include <QImage>

#include "editor/app/big_scroll_view.h"
#include "editor/app/tests/view_fixture.h"
#include "platform/gui/wincalls.h"

namespace glimret::test {
namespace {

class BigView : public CBigScrollView {
 public:
  void OnDraw(CDC*) override {}
  using CBigScrollView::KeepCenter;
};
class PlainView : public CScrollView {
 public:
  void OnDraw(CDC*) override {}
};

class BigScrollTest : public FontWindowTest {
 protected:
  // A view of 1000 × 600 client pixels on the main frame (half width 500).
  template <class V>
  std::unique_ptr<V> MakeView(UINT id, int w = 1000, int h = 600) {
    auto v = std::make_unique<V>();
    EXPECT_TRUE(v->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), main, id));
    CRect r;
    v->GetClientRect(&r);
    EXPECT_EQ(r.Width(), w);
    return v;
  }
  void TearDown() override {
    big.reset();
    plain.reset();
    FontWindowTest::TearDown();
  }
  std::unique_ptr<BigView> big;
  std::unique_ptr<PlainView> plain;
};

TEST(BigScrollRule, OverflowingDirectionPlacement) {
  struct Case {
    int x;
    int scroll, offset;
    const char* rule;
  } const cases[] = {
      {300, 0, 0, "x < c: scroll 0, offset 0"},
      {16383, 15883, 0, "x < 16384: scroll x - c"},
      {20000, 15884, 3616, "middle: scroll 16384 - c, offset x - 16384"},
      {30000, 22268, 7232, "F < x + 16384: scroll 32768 - c - F + x, offset F - 32768"},
      {39900, 31768, 7232, "x + c > F: scroll 32768 - 2c, offset F - 32768"},
  };
  for (const Case& c : cases) {
    const CBigScrollView::Placement p = CBigScrollView::PlaceOverflowing(c.x, 500, 40000);
    EXPECT_EQ(p.scroll, c.scroll) << c.rule;
    EXPECT_EQ(p.offset, c.offset) << c.rule;
    if (c.x >= 500 && c.x + 500 <= 40000 - 100) EXPECT_EQ(p.offset + p.scroll + 500, c.x) << c.rule;
  }
}

TEST_F(BigScrollTest, FirstSizeBeyondTheRangeCentresOnTheClampedMiddle) {
  big = MakeView<BigView>(5001);
  big->SetScrollSizes(MM_TEXT, CSize(40000, 500));
  EXPECT_TRUE(big->OverflowX());
  EXPECT_FALSE(big->OverflowY());
  EXPECT_EQ(big->m_totalLog.cx, 32767);       // the base gets the clamped size
  EXPECT_EQ(big->GetTotalSize(), CSize(40000, 500));
  // The centre 16383 lies below 16384: offset 0, scroll 16383 - c.
  EXPECT_EQ(big->ExtraOffset(), CSize(0, 0));
  EXPECT_EQ(big->CScrollView::GetScrollPosition().x, 16383 - 500);
}

TEST_F(BigScrollTest, CenterOnPointMovesBarAndOffset) {
  big = MakeView<BigView>(5002);
  big->SetScrollSizes(MM_TEXT, CSize(40000, 500));
  const int limit = 32767 - 1000;  // the bar's last position
  struct Case {
    int x, scroll, offset;
  } const cases[] = {{20000, 15884, 3616}, {30000, 22268, 7232}, {39900, 31768, 7232}, {300, 0, 0}, {20000, 15884, 3616}};
  for (const Case& c : cases) {
    big->CenterOnPoint(c.x, 250);
    EXPECT_EQ(big->CScrollView::GetScrollPosition().x, std::min(c.scroll, limit)) << c.x;
    EXPECT_EQ(big->ExtraOffset().cx, c.offset) << c.x;
    EXPECT_EQ(big->GetScrollPosition().x, std::min(c.scroll, limit) + c.offset) << c.x;
    EXPECT_EQ(big->GetBaseScrollPositionWithOffset().x, std::min(c.scroll, limit) + c.offset) << c.x;
  }
  // ScrollToPosition makes the point the top-left: the centre is half a
  // client further.
  big->ScrollToPosition(20000, 0);
  EXPECT_EQ(big->GetScrollPosition().x, 20000);
  EXPECT_EQ(big->GetLogClientRect().left, 20000);
}

TEST_F(BigScrollTest, LineCommandsAtTheEndsMoveTheOffsetAndBeep) {
  big = MakeView<BigView>(5003);
  big->SetScrollSizes(MM_TEXT, CSize(40000, 500));
  orl::gui::BeepLog().clear();
  big->CenterOnPoint(300, 250);
  ASSERT_EQ(big->CScrollView::GetScrollPosition().x, 0);
  // At the left end with offset 0: a line left beeps and the offset stays 0.
  big->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0));
  EXPECT_EQ(big->ExtraOffset().cx, 0);
  ASSERT_EQ(orl::gui::BeepLog().size(), 1u);
  EXPECT_EQ(orl::gui::BeepLog()[0], MB_ICONEXCLAMATION);
  // At the left end a line right also moves the offset (towards that end),
  // without a beep while it stays in range.
  big->CenterOnPoint(20000, 250);
  const int before = big->ExtraOffset().cx;
  big->CScrollView::ScrollToPosition(CPoint(0, 0));
  big->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0));
  EXPECT_EQ(big->ExtraOffset().cx, before - 327);
  // At the right end the offset grows to F - 32767 and then beeps.
  big->CenterOnPoint(39900, 250);
  orl::gui::BeepLog().clear();
  big->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0));
  EXPECT_EQ(big->ExtraOffset().cx, 40000 - 32767);
  EXPECT_EQ(orl::gui::BeepLog().size(), 1u);
  // SB_ENDSCROLL changes nothing.
  big->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0));
  EXPECT_EQ(big->ExtraOffset().cx, 40000 - 32767);
  EXPECT_EQ(orl::gui::BeepLog().size(), 1u);
}

TEST_F(BigScrollTest, SizesWithinTheRangeScrollLikeTheBaseView) {
  big = MakeView<BigView>(5004);
  plain = MakeView<PlainView>(5005);
  plain->m_bCenter = TRUE;
  big->SetScrollSizes(MM_TEXT, CSize(3000, 2500));
  plain->SetScrollSizes(MM_TEXT, CSize(3000, 2500));
  plain->ScrollToPosition(big->CScrollView::GetScrollPosition());
  orl::gui::BeepLog().clear();
  const struct {
    UINT msg, code, pos;
  } steps[] = {{WM_HSCROLL, SB_LINERIGHT, 0}, {WM_VSCROLL, SB_PAGEDOWN, 0},  {WM_HSCROLL, SB_PAGELEFT, 0},
               {WM_VSCROLL, SB_LINEUP, 0},    {WM_HSCROLL, SB_THUMBPOSITION, 77}, {WM_VSCROLL, SB_BOTTOM, 0},
               {WM_HSCROLL, SB_LEFT, 0},      {WM_HSCROLL, SB_LINELEFT, 0},  {WM_VSCROLL, SB_ENDSCROLL, 0}};
  for (const auto& s : steps) {
    big->SendMessage(s.msg, MAKEWPARAM(s.code, s.pos));
    plain->SendMessage(s.msg, MAKEWPARAM(s.code, s.pos));
    EXPECT_EQ(big->GetDeviceScrollPosition(), plain->GetDeviceScrollPosition()) << s.msg << " " << s.code;
    EXPECT_EQ(big->ExtraOffset(), CSize(0, 0));
    EXPECT_EQ(big->GetScrollPosition(), plain->GetScrollPosition());
  }
  EXPECT_TRUE(orl::gui::BeepLog().empty());
}

TEST_F(BigScrollTest, TheCentreStaysOnResizeAndFollowsTheTotalSize) {
  big = MakeView<BigView>(5006);
  big->SetScrollSizes(MM_TEXT, CSize(3000, 3000));
  big->CenterOnPoint(1200, 1300);
  EXPECT_EQ(big->GetClientCenter(), CPoint(1200, 1300));
  big->MoveWindow(0, 0, 600, 400);
  EXPECT_EQ(big->GetClientCenter(), CPoint(1200, 1300));
  // Doubling the total keeps the proportional point.
  big->SetScrollSizes(MM_TEXT, CSize(6000, 6000));
  EXPECT_EQ(big->GetClientCenter(), CPoint(2400, 2600));
}

TEST_F(BigScrollTest, YUpwardsModesCentreOnNegativeY) {
  big = MakeView<BigView>(5009);
  big->SetScrollSizes(MM_LOMETRIC, CSize(20000, 30000));  // 0.1 mm units, y upwards
  EXPECT_FALSE(big->OverflowX());
  big->CenterOnPoint(10000, -15000);
  const CPoint c = big->GetClientCenter();
  EXPECT_NEAR(c.x, 10000, 4);
  EXPECT_NEAR(c.y, -15000, 4);
  EXPECT_LE(big->GetScrollPosition().y, 0);
  // Beyond the range in y: the offset carries the rest, with y's sign.
  big->SetScrollSizes(MM_LOMETRIC, CSize(20000, 100000));
  EXPECT_TRUE(big->OverflowY());
  big->CenterOnPoint(10000, -80000);
  EXPECT_LT(big->ExtraOffset().cy, 0);
  EXPECT_NEAR(big->GetClientCenter().y, -80000, 4);
}

TEST_F(BigScrollTest, PageSurroundFramesACentredPage) {
  big = MakeView<BigView>(5007);
  big->SetScrollSizes(MM_TEXT, CSize(400, 300));  // centred: margins 300 and 150
  ASSERT_EQ(big->GetDeviceScrollPosition(), CPoint(-300, -150));
  CClientDC screen(big.get());
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 1000, 600));
  CBitmap* old = mem.SelectObject(&bmp);
  big->m_colPage = RGB(250, 240, 230);
  big->DrawPageSurround(&mem);
  mem.SelectObject(old);
  const QImage img = bmp.Image()->convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(500, 300), qRgb(250, 240, 230));  // the page
  EXPECT_EQ(img.pixel(50, 50), qRgb(192, 192, 192));    // the strips around it
  EXPECT_EQ(img.pixel(950, 550), qRgb(192, 192, 192));
  const QRgb frame = img.pixel(299, 300);  // the frame just left of the page
  EXPECT_NE(frame, qRgb(192, 192, 192));
  EXPECT_NE(frame, qRgb(250, 240, 230));
  const QRgb shadow = img.pixel(703, 400);  // the shadow right of the page
  EXPECT_NE(shadow, qRgb(192, 192, 192));
}

TEST_F(BigScrollTest, ScaleToFitSizeKeepsTheShapeWithAMargin) {
  big = MakeView<BigView>(5008);
  big->ScaleToFitSize(2000, 1000);  // wider than the 1000 × 600 client: width limits
  EXPECT_EQ(big->GetTotalSize(), CSize(1000, MulDiv(1000, 1000, MulDiv(2000, 101, 100))));
  big->ScaleToFitSize(1000, 2000);  // taller: height limits
  EXPECT_EQ(big->GetTotalSize(), CSize(MulDiv(1000, 600, MulDiv(2000, 101, 100)), 600));
}

// In a y-upwards mode the fit gives positive sizes of the same shape, the
// width or the height of the client area in logical units (0.1 mm).
TEST_F(BigScrollTest, ScaleToFitSizeInAYUpwardsModeGivesPositiveSizes) {
  big = MakeView<BigView>(5010);
  big->SetScrollSizes(MM_LOMETRIC, CSize(2000, 2000));
  CClientDC dc(big.get());
  big->OnPrepareDC(&dc);
  CSize client(1000, 600);
  dc.DPtoLP(&client);
  ASSERT_GT(client.cx, 0);
  big->ScaleToFitSize(2000, 1000);  // width limits
  EXPECT_EQ(big->GetTotalSize(), CSize(client.cx, MulDiv(1000, client.cx, MulDiv(2000, 101, 100))));
  big->ScaleToFitSize(1000, 2000);  // height limits
  EXPECT_EQ(big->GetTotalSize(), CSize(MulDiv(1000, client.cy, MulDiv(2000, 101, 100)), client.cy));
  // The fitted page is centred: its middle is the client's.
  const CSize total = big->GetTotalSize();
  EXPECT_NEAR(big->GetClientCenter().x, total.cx / 2, 4);
}

}  // namespace
}  // namespace glimret::test
