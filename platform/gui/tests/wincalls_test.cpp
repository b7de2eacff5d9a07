// Scrolling kept pixels, scroll-bar state and mouse capture.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/gui/harness.h"
#include "platform/gui/wincalls.h"

namespace {

TEST(WinCalls, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  orl::gui::test::InitApplication();
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_WINDOW)), "s",
                         WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  w.UpdateWindow();
  {
    CClientDC dc(&w);
    dc.SetPixel(10, 10, RGB(255, 0, 0));
    dc.SetPixel(2, 30, RGB(0, 255, 0));
  }
  ASSERT_TRUE(ScrollWindow(w.m_hWnd, 5, -3));
  w.UpdateWindow();
  QImage img = orl::gui::test::GrabWindow(w);
  EXPECT_EQ(img.pixelColor(15, 7), QColor(255, 0, 0));    // moved by (5, -3)
  EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 255, 255));
  EXPECT_EQ(img.pixelColor(7, 27), QColor(0, 255, 0));
  EXPECT_FALSE(ScrollWindow(nullptr, 1, 1));
  w.DestroyWindow();
}

TEST(WinCalls, ScrollBarStateStaysInRange) {
  orl::gui::test::InitApplication();
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = w.m_hWnd;
  EXPECT_TRUE(SetScrollRange(h, SB_VERT, 0, 99));
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 150), 0);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 99);
  SCROLLINFO si;
  si.fMask = SIF_PAGE | SIF_POS;
  si.nPage = 10, si.nPos = 95;
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si), 90);  // max - (page - 1)
  SCROLLINFO got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 99);
  EXPECT_EQ(got.nPage, 10u);
  EXPECT_EQ(got.nPos, 90);
  EXPECT_FALSE(SetScrollRange(h, SB_HORZ, 5, 1));
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 0);  // each bar has its own state

  // WM_SETREDRAW turns drawing off and on; beeps are recorded.
  w.SendMessage(WM_SETREDRAW, FALSE);
  EXPECT_FALSE(w.GetWidget()->updatesEnabled());
  w.SendMessage(WM_SETREDRAW, TRUE);
  EXPECT_TRUE(w.GetWidget()->updatesEnabled());
  orl::gui::BeepLog().clear();
  MessageBeep(MB_ICONEXCLAMATION);
  EXPECT_EQ(orl::gui::BeepLog(), std::vector<UINT>{MB_ICONEXCLAMATION});

  EXPECT_EQ(SetCapture(h), nullptr);
  EXPECT_EQ(GetCapture(), h);
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  w.DestroyWindow();
}

}  // namespace
