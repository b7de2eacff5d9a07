// Scrolling kept pixels, scroll-bar state and mouse capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"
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

// A window that records what its erase and paint contexts may touch.
class EraseWnd : public CWnd {
 public:
  CRect eraseClip, paintRect;
  int erases = 0;

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc) {
    ++erases;
    dc->GetClipBox(&eraseClip);
    return CWnd::OnEraseBkgnd(dc);
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    paintRect = dc.m_ps.rcPaint;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EraseWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(WinCalls, EraseTouchesOnlyTheInvalidArea) {
  orl::gui::test::InitApplication();
  CBrush red;
  red.CreateSolidBrush(RGB(255, 0, 0));
  EraseWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0, nullptr, red), "e", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40,
                         nullptr, nullptr));
  w.UpdateWindow();
  struct Case {
    std::vector<CRect> invalid;  // invalidated with erasing, in order
    CRect clip;                  // the erase context's clip box
    std::vector<QPoint> erased, kept;
  };
  const Case cases[] = {
      // One rectangle: only it turns back to the class brush.
      {{CRect(10, 10, 20, 20)}, CRect(10, 10, 20, 20), {{10, 10}, {19, 19}}, {{9, 10}, {20, 19}, {5, 5}, {50, 30}}},
      // Two apart: the area between them keeps what was drawn.
      {{CRect(0, 0, 5, 5), CRect(40, 30, 50, 35)}, CRect(0, 0, 50, 35), {{0, 0}, {49, 34}}, {{20, 15}, {5, 5}, {39, 30}}},
  };
  for (const Case& c : cases) {
    {
      CClientDC dc(&w);
      CRect all(0, 0, 60, 40);
      dc.FillSolidRect(&all, RGB(0, 0, 255));
    }
    w.UpdateWindow();
    const int before = w.erases;
    for (const CRect& r : c.invalid) w.InvalidateRect(&r, TRUE);
    w.UpdateWindow();
    EXPECT_EQ(w.erases, before + 1);
    EXPECT_EQ(w.eraseClip, c.clip);
    EXPECT_EQ(w.paintRect, c.clip);
    QImage img = orl::gui::test::GrabWindow(w);
    for (QPoint p : c.erased) EXPECT_EQ(img.pixelColor(p), QColor(255, 0, 0)) << p.x() << "," << p.y();
    for (QPoint p : c.kept) EXPECT_EQ(img.pixelColor(p), QColor(0, 0, 255)) << p.x() << "," << p.y();
  }
  // Invalidating without erasing leaves even the invalid area's pixels.
  {
    CClientDC dc(&w);
    CRect all(0, 0, 60, 40);
    dc.FillSolidRect(&all, RGB(0, 0, 255));
  }
  CRect r(10, 10, 20, 20);
  w.InvalidateRect(&r, FALSE);
  const int before = w.erases;
  w.UpdateWindow();
  EXPECT_EQ(w.erases, before);
  EXPECT_EQ(orl::gui::test::GrabWindow(w).pixelColor(15, 15), QColor(0, 0, 255));
  w.DestroyWindow();
}

TEST(WinCalls, SetWindowPosRestacksWithoutMovingOrActivating) {
  orl::gui::test::InitApplication();
  CBrush red, green;
  red.CreateSolidBrush(RGB(255, 0, 0));
  green.CreateSolidBrush(RGB(0, 255, 0));
  CWnd parent, a, b;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(a.Create(AfxRegisterWndClass(0, nullptr, red), "a", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 60), &parent, 1));
  ASSERT_TRUE(b.Create(AfxRegisterWndClass(0, nullptr, green), "b", WS_CHILD | WS_VISIBLE, CRect(20, 20, 80, 80), &parent, 2));
  a.UpdateWindow();
  b.UpdateWindow();
  auto overlap = [&] { return orl::gui::test::GrabWindow(parent).pixelColor(30, 30); };
  ASSERT_EQ(overlap(), QColor(0, 255, 0));  // the later sibling is on top
  CRect before;
  b.GetWindowRect(&before);
  CWnd* active = CWnd::GetActiveWindow();

  struct Step {
    const CWnd* after;
    QColor shown;  // at the overlap afterwards
  };
  const Step steps[] = {
      {&CWnd::wndBottom, QColor(255, 0, 0)},  // b goes under a
      {&CWnd::wndTop, QColor(0, 255, 0)},     // and back on top
      {&a, QColor(255, 0, 0)},                // b right after a: under it
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(b.SetWindowPos(s.after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_EQ(overlap(), s.shown);
    CRect now;
    b.GetWindowRect(&now);
    EXPECT_EQ(now, before);
  }
  EXPECT_EQ(CWnd::GetActiveWindow(), active);
  // SWP_NOZORDER keeps the order while it moves and sizes.
  ASSERT_TRUE(b.SetWindowPos(&CWnd::wndTop, 25, 25, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(overlap(), QColor(255, 0, 0));
  CRect client;
  b.GetClientRect(&client);
  EXPECT_EQ(client, CRect(0, 0, 50, 50));
  parent.DestroyWindow();
}

// The bitmap popup's pattern: an invisible topmost owner and a borderless
// topmost popup that a key or mouse press or its timer closes.
class InfoPopup : public CWnd {
 public:
  CWnd owner;
  BOOL Create() {
    LPCTSTR cls = AfxRegisterWndClass(CS_CLASSDC);
    if (!owner.CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, 80, 40, nullptr, nullptr)) return FALSE;
    BOOL ok = CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, 80, 40, owner.m_hWnd, nullptr);
    CenterWindow();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    SetTimer(1, 60);
    return ok;
  }
  void Close() {
    KillTimer(1);
    owner.DestroyWindow();
    DestroyWindow();
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    switch (msg->message) {
      case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        Close();
        return TRUE;
      default:
        return CWnd::PreTranslateMessage(msg);
    }
  }

 protected:
  afx_msg void OnTimer(UINT id) {
    if (id == 1) Close();
    else CWnd::OnTimer(id);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(InfoPopup, CWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class KeyWnd : public CWnd {
 public:
  int keys = 0;
 protected:
  afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyWnd, CWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(WinCalls, TopmostPopupsOwnedByAnInvisibleWindow) {
  orl::gui::test::InitApplication();
  KeyWnd other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "o", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr));
  InfoPopup popup;
  ASSERT_TRUE(popup.Create());
  QWidget* pw = popup.GetWidget();
  QWidget* ow = popup.owner.GetWidget();
  ASSERT_TRUE(pw && ow);
  EXPECT_TRUE(pw->isWindow());
  EXPECT_EQ(pw->parentWidget(), ow);
  EXPECT_TRUE(pw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(pw->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(ow->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_FALSE(popup.owner.IsWindowVisible());
  EXPECT_TRUE(popup.GetExStyle() & WS_EX_TOPMOST);
  // Centred on the screen, since its owner is not shown.
  QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_NEAR(pw->frameGeometry().center().x(), work.center().x(), 1);
  EXPECT_NEAR(pw->frameGeometry().center().y(), work.center().y(), 1);

  // Not topmost any more, at the same place and still shown; and back.
  QRect g = pw->geometry();
  ASSERT_TRUE(popup.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_FALSE(pw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(popup.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(popup.IsWindowVisible());
  EXPECT_EQ(pw->geometry(), g);
  ASSERT_TRUE(popup.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_TRUE(pw->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(popup.GetExStyle() & WS_EX_TOPMOST);

  // The first key press closes the popup and goes no further; the next one
  // reaches the application's window as usual.
  QTest::keyClick(pw, Qt::Key_A);
  EXPECT_EQ(popup.m_hWnd, nullptr);
  EXPECT_EQ(popup.owner.m_hWnd, nullptr);
  EXPECT_EQ(other.keys, 0);
  QTest::keyClick(other.GetWidget(), Qt::Key_A);
  EXPECT_EQ(other.keys, 1);

  // Left alone, its timer closes it.
  InfoPopup timed;
  ASSERT_TRUE(timed.Create());
  EXPECT_TRUE(orl::gui::test::PumpUntil([&] { return timed.m_hWnd == nullptr; }, 3000));
  EXPECT_EQ(timed.owner.m_hWnd, nullptr);
  other.DestroyWindow();
}

TEST(WinCalls, ModalFrameWindowsAreFramedAsDialogs) {
  orl::gui::test::InitApplication();
  CWnd grid, plain;
  ASSERT_TRUE(grid.CreateEx(WS_EX_DLGMODALFRAME, AfxRegisterWndClass(CS_DBLCLKS | CS_OWNDC), "Grid",
                            WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX,
                            0, 0, 504, 808, nullptr, nullptr));
  ASSERT_TRUE(plain.CreateEx(0, nullptr, "Plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  Qt::WindowFlags g = grid.GetWidget()->windowFlags(), p = plain.GetWidget()->windowFlags();
  EXPECT_EQ(grid.GetWidget()->windowType(), Qt::Dialog);
  EXPECT_EQ(plain.GetWidget()->windowType(), Qt::Window);
  EXPECT_TRUE(g.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(g.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(g.testFlag(Qt::WindowMinimizeButtonHint));  // a modal frame has none
  EXPECT_TRUE(p.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(p.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(g.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(grid.GetExStyle() & WS_EX_DLGMODALFRAME, WS_EX_DLGMODALFRAME);
  EXPECT_EQ(grid.GetWindowText(), "Grid");
  grid.DestroyWindow();
  plain.DestroyWindow();
}

TEST(WinCalls, SystemMetricsMatchWhatTheLayerShows) {
  orl::gui::test::InitApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The scroll bars the controls show are as wide as the metrics say, so
  // layouts computed from the metrics fit.
  QListWidget list;
  for (int i = 0; i < 100; ++i) list.addItem(QString::number(i));
  list.resize(120, 80);
  list.show();
  orl::gui::test::Pump();
  ASSERT_TRUE(list.verticalScrollBar()->isVisible());
  const struct {
    int index;
    int expected;
  } rows[] = {
      {SM_CXSCREEN, screen->geometry().width()},
      {SM_CYSCREEN, screen->geometry().height()},
      {SM_CXFULLSCREEN, screen->availableGeometry().width()},
      {SM_CXVSCROLL, list.verticalScrollBar()->width()},
      {SM_CXHSCROLL, list.verticalScrollBar()->width()},
      {SM_CYHSCROLL, list.verticalScrollBar()->width()},
      {SM_CYVSCROLL, list.verticalScrollBar()->width()},
      {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXSMICON, 16},  // the sizes icons are drawn in
      {SM_CXEDGE, 2}, {SM_CYEDGE, 2},
      {SM_CXDRAG, QApplication::startDragDistance()},
      {-1, 0}, {1000, 0},  // unknown indexes give 0
  };
  for (const auto& r : rows) EXPECT_EQ(GetSystemMetrics(r.index), r.expected) << "index " << r.index;
  // Decoration sizes are positive and ordered as on the original platform.
  EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), GetSystemMetrics(SM_CYSMCAPTION));
  EXPECT_GT(GetSystemMetrics(SM_CYSMCAPTION), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYMENUSIZE), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSIZE), 0);
  EXPECT_LT(GetSystemMetrics(SM_CYFULLSCREEN), screen->availableGeometry().height());
}

// A view that picks its cursor itself, as the editor's tools do, and a
// parent that may decide for its children.
class CursorWnd : public CWnd {
 public:
  HCURSOR pick = nullptr;      // null: leave it to the default handling
  BOOL answer = TRUE;
  std::vector<UINT> asked;     // hit test << 16 | mouse message
 protected:
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    asked.push_back(hitTest << 16 | message);
    if (wnd != this && !pick) return FALSE;  // a child's: no opinion
    if (!pick) return CWnd::OnSetCursor(wnd, hitTest, message);
    ::SetCursor(pick);
    return answer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CursorWnd, CWnd)
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

// A mouse move as the window system delivers it.
void MoveMouse(QWidget* w, QPoint at) {
  QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST(WinCalls, CursorsFromClassesResourcesAndSetCursor) {
  orl::gui::test::InitApplication();
  QImage zoom(16, 16, QImage::Format_ARGB32);
  zoom.fill(qRgb(255, 0, 0));
  orl::res::AddCursor("ZOOMIN", zoom, QPoint(3, 4));
  orl::res::AddCursor(173, zoom, QPoint(1, 1));
  HCURSOR zoomIn = LoadCursor(AfxGetInstanceHandle(), "zoomin");  // names ignore case
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(173)), orl::res::FindCursor(173));
  EXPECT_EQ(LoadCursor(AfxGetInstanceHandle(), "NOSUCHCURSOR"), nullptr);
  HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);

  CursorWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
  CWnd child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0, cross), "c", WS_CHILD | WS_VISIBLE, CRect(60, 0, 120, 80), &parent, 1));
  QWidget* pw = parent.GetWidget();
  QWidget* cw = child.GetWidget();
  EXPECT_EQ(cw->cursor().shape(), Qt::CrossCursor);  // the class's cursor from the start

  // The view's own choice: a resource cursor with its hot spot.
  parent.pick = zoomIn;
  MoveMouse(pw, QPoint(10, 10));
  ASSERT_FALSE(parent.asked.empty());
  EXPECT_EQ(parent.asked.back(), static_cast<UINT>(HTCLIENT) << 16 | WM_MOUSEMOVE);
  EXPECT_EQ(pw->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(pw->cursor().hotSpot(), QPoint(3, 4));
  EXPECT_EQ(pw->cursor().pixmap().toImage().pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(GetCursor(), zoomIn);
  QTest::mousePress(pw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_EQ(parent.asked.back(), static_cast<UINT>(HTCLIENT) << 16 | WM_LBUTTONDOWN);
  QTest::mouseRelease(pw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));

  // Over the child the parent is asked first: while it decides, the
  // child's class cursor does not come; when it does not, it does.
  MoveMouse(cw, QPoint(10, 10));
  EXPECT_EQ(cw->cursor().shape(), Qt::BitmapCursor);
  parent.pick = nullptr;
  MoveMouse(cw, QPoint(12, 12));
  EXPECT_EQ(cw->cursor().shape(), Qt::CrossCursor);

  // A null cursor hides it; SetCursor gives back the one before.
  parent.pick = nullptr;
  MoveMouse(pw, QPoint(20, 20));
  HCURSOR before = GetCursor();
  EXPECT_EQ(before, cross);  // the child's, the last one set
  EXPECT_EQ(::SetCursor(nullptr), before);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(pw->cursor().shape(), Qt::BlankCursor);

  // Wait cursors nest; ShowCursor counts.
  {
    CWaitCursor wait;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    parent.BeginWaitCursor();
    parent.EndWaitCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(orl::gui::WaitCursorDepth(), 1);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(orl::gui::WaitCursorDepth(), 0);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // While the mouse is captured no WM_SETCURSOR comes.
  parent.asked.clear();
  SetCapture(parent.m_hWnd);
  MoveMouse(pw, QPoint(30, 30));
  EXPECT_TRUE(parent.asked.empty());
  ReleaseCapture();
  parent.DestroyWindow();
}

class ClickWnd : public CWnd {
 public:
  std::vector<UINT> got;
 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) { got.push_back(WM_LBUTTONDOWN); }
  afx_msg void OnLButtonDblClk(UINT, CPoint) { got.push_back(WM_LBUTTONDBLCLK); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClickWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

TEST(WinCalls, NamedWindowClassesAndDoubleClicks) {
  orl::gui::test::InitApplication();
  CBrush green;
  green.CreateSolidBrush(RGB(0, 255, 0));
  WNDCLASS wc;
  wc.style = CS_SAVEBITS | CS_DBLCLKS;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = green;
  wc.lpszClassName = "TFXDataTip";
  ASSERT_TRUE(AfxRegisterClass(&wc));
  EXPECT_TRUE(AfxRegisterClass(&wc));     // once is enough
  EXPECT_EQ(RegisterClass(&wc), 0);       // a second registration fails
  WNDCLASS got;
  ASSERT_TRUE(GetClassInfo(nullptr, "TFXDataTip", &got));
  EXPECT_EQ(got.style, CS_SAVEBITS | CS_DBLCLKS);
  EXPECT_EQ(got.hbrBackground, static_cast<HBRUSH>(green));
  EXPECT_FALSE(GetClassInfo(nullptr, "NoSuchClass", &got));

  ClickWnd tip, plain;
  ASSERT_TRUE(tip.CreateEx(0, "TFXDataTip", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr));
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 50, 0, 40, 20, nullptr, nullptr));
  tip.UpdateWindow();
  EXPECT_EQ(orl::gui::test::GrabWindow(tip).pixelColor(20, 10), QColor(0, 255, 0));  // the class's brush
  EXPECT_EQ(tip.GetWidget()->cursor().shape(), Qt::ArrowCursor);

  // A double click: as such with CS_DBLCLKS, as a second press without.
  auto doubleClick = [](QWidget* w) {
    const QPointF at(5, 5), global(w->mapToGlobal(QPoint(5, 5)));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
      Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
      QMouseEvent e(t, at, global, Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
  };
  doubleClick(tip.GetWidget());
  doubleClick(plain.GetWidget());
  EXPECT_EQ(tip.got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
  EXPECT_EQ(plain.got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  tip.DestroyWindow();
  plain.DestroyWindow();
}

// A frame that always shows its own title, whatever text it is given.
class OwnTitleWnd : public CWnd {
 public:
  std::string title = "Font1--65 (0x41)";
  int setTexts = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SETTEXT) {
      ++setTexts;
      lParam = reinterpret_cast<LPARAM>(title.c_str());
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(WinCalls, SetWindowTextPassesTheWindowsOwnTables) {
  orl::gui::test::InitApplication();
  OwnTitleWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "start", WS_OVERLAPPEDWINDOW, 0, 0, 100, 60, nullptr, nullptr));
  const int before = w.setTexts;
  w.SetWindowText("Font1");  // as the framework's title update does
  EXPECT_EQ(w.setTexts, before + 1);
  EXPECT_EQ(w.GetWindowText(), w.title);
  EXPECT_EQ(w.GetWidget()->windowTitle().toStdString(), w.title);
  w.SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>("other"));
  EXPECT_EQ(w.GetWindowText(), w.title);
  w.DestroyWindow();
}

}  // namespace

namespace {

// Keys other than the modifiers count as held from their press to their
// release in one of the program's windows.
TEST(WinCalls, KeyStateFollowsTheKeyInput) {
  orl::gui::test::InitApplication();
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "k", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr));
  QWidget* widget = w.GetWidget();
  ASSERT_NE(widget, nullptr);
  struct Row {
    Qt::Key key;
    int vk;
  } rows[] = {{Qt::Key_Tab, VK_TAB}, {Qt::Key_X, 'X'}, {Qt::Key_F9, 0x78}, {Qt::Key_Space, VK_SPACE}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.vk);
    EXPECT_GE(GetKeyState(r.vk), 0);
    QTest::keyPress(widget, r.key);
    EXPECT_LT(GetKeyState(r.vk), 0);
    BYTE keys[256] = {};
    ASSERT_TRUE(GetKeyboardState(keys));
    EXPECT_EQ(keys[r.vk] & 0x80, 0x80);
    EXPECT_EQ(keys['Q'] & 0x80, 0);
    QTest::keyRelease(widget, r.key);
    EXPECT_GE(GetKeyState(r.vk), 0);
  }
  EXPECT_FALSE(GetKeyboardState(nullptr));
  w.DestroyWindow();
}

}  // namespace
