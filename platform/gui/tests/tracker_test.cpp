// Rectangle trackers driven by real Qt mouse and key events: hit tests,
// the modal Track and TrackRubberBand loops (moves taken from the press,
// minimum size, inverting, cancelling, the consumed release), the XOR
// feedback, cursors and the scrolling rubber band.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <random>
#include <vector>

#include "platform/gui/frame.h"
#include "platform/gui/harness.h"
#include "platform/gui/tracker.h"
#include "platform/gui/wincalls.h"

namespace {

enum class Step { kMove, kRelease, kEscape, kRightPress };
struct Event {
  Step step;
  CPoint at;
};

// A view that starts a tracker on the left button and keeps a pattern that
// shows any inverted pixel.
class TrackView : public CView {
  ORL_DECLARE_DYNCREATE(TrackView)
 public:
  // Borrowed from the test, which keeps its tracker on the stack; the tracker has to live until
  // Drag returns.
  CRectTracker* tracker = nullptr;
  bool rubberBand = false;
  BOOL allowInvert = FALSE;
  // -1 is neither TRUE nor FALSE, so a press that never got as far as the tracker can be told from
  // one that the tracker refused.
  BOOL result = -1;
  // Counts the releases that reach the view's own handler. A tracker that ends on the release
  // consumes it, so this stays 0 after a normal drag.
  int ups = 0;
  bool metric = false;
  // Blue bands 8 pixels high alternate with white ones, so feedback a few pixels tall crosses both
  // colours. The picture depends only on the client size and the mapping mode, which lets two
  // grabs be compared pixel by pixel.
  void OnDraw(CDC* dc) override {
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, RGB(255, 255, 255));
    for (int y = 0; y < client.bottom; y += 16) {
      CRect band(0, y, client.right, y + 8);
      dc->FillSolidRect(&band, RGB(40, 120, 200));
    }
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    CView::OnPrepareDC(dc, info);
    if (metric) dc->SetMapMode(MM_LOMETRIC);
  }

 protected:
  // Track and TrackRubberBand run their own loop and return when the drag is over, so the press
  // event does not come back to its sender until then. Only after that is result written.
  afx_msg void OnLButtonDown(UINT, CPoint p) {
    if (!tracker) return;
    result = rubberBand ? tracker->TrackRubberBand(this, p, allowInvert) : tracker->Track(this, p, allowInvert);
  }
  afx_msg void OnLButtonUp(UINT, CPoint) { ++ups; }
  DECLARE_MESSAGE_MAP()
};
ORL_IMPLEMENT_DYNCREATE(TrackView, CView, 0xFFFF)
BEGIN_MESSAGE_MAP(TrackView, CView)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

// Counts the changes the tracker reports.
class CountingTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  std::vector<CRect> before;
  void OnChangedRect(const CRect& old) override { before.push_back(old); }
};

// Delivers the event before returning, unlike posting it. The button argument is the one that
// changed and held lists those down after the event: a release passes the left button with none
// held, a move passes no button with the left one held.
void SendMouse(QWidget* w, QEvent::Type type, CPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
  QPoint p(at.x, at.y);
  QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace
// Googletest finds PrintTo through the namespace of the argument's type. CRect is global, so these
// two functions stand outside the unnamed namespace, which is closed before them and reopened
// after.
void PrintTo(const CRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
void PrintTo(const CSize& s, std::ostream* os) { *os << "(" << s.cx << "," << s.cy << ")"; }
namespace {

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    frame = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(TrackView);
    ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW, nullptr, &ctx));
    frame->SetWindowPos(nullptr, 0, 0, 320, 260, SWP_NOZORDER);
    frame->InitialUpdateFrame(nullptr, TRUE);
    view = dynamic_cast<TrackView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->UpdateWindow();
    orl::gui::test::Pump(20);
  }
  void TearDown() override {
    frame->DestroyWindow();
    orl::gui::test::Pump();
  }
  QImage Grab() { return orl::gui::test::GrabWindow(*view).convertToFormat(QImage::Format_RGB32); }

  // Presses at `press`; the events run inside the tracker's loop. After
  // each move `onMove` looks at the window.
  void Drag(CPoint press, const std::vector<Event>& events, const std::function<void()>& onMove = {}) {
    QWidget* w = view->GetWidget();
    // The events are queued before the press is sent, because SendMouse does not return while a
    // tracker loop runs. The zero timer then fires inside that loop and plays them one after
    // another.
    QTimer::singleShot(0, [&, w] {
      for (const Event& e : events) {
        switch (e.step) {
          case Step::kMove:
            SendMouse(w, QEvent::MouseMove, e.at, Qt::NoButton, Qt::LeftButton);
            if (onMove) onMove();
            break;
          case Step::kRelease: SendMouse(w, QEvent::MouseButtonRelease, e.at, Qt::LeftButton, Qt::NoButton); break;
          case Step::kRightPress:
            SendMouse(w, QEvent::MouseButtonPress, e.at, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
            break;
          case Step::kEscape: {
            QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(w, &k);
            break;
          }
        }
      }
    });
    SendMouse(w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // If the press started no loop, the queued function runs here, while the arguments it captured
    // by reference still exist.
    orl::gui::test::Pump();
  }

  // Every pixel that differs from `base` lies on the border of `r`, and
  // some do when `r` has an inside.
  static void ExpectOnlyBorderChanged(const QImage& now, const QImage& base, CRect r) {
    // The rectangle may be inverted during a drag, whereas the border test needs left below right
    // and top below bottom. Right and bottom are exclusive, so the last border column is right -
    // 1.
    r.NormalizeRect();
    int changed = 0, stray = 0;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < now.width(); ++x) {
        if (now.pixel(x, y) == base.pixel(x, y)) continue;
        ++changed;
        bool onBorder = x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                        (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
        if (!onBorder) ++stray;
      }
    EXPECT_EQ(stray, 0) << "feedback outside the rectangle's border";
    if (r.Width() > 1 && r.Height() > 1) EXPECT_GT(changed, 0) << "no feedback";
  }

  CFrameWnd* frame = nullptr;
  TrackView* view = nullptr;
};

constexpr UINT kStyle = CRectTracker::hatchedBorder | CRectTracker::resizeInside;

TEST(RectTracker, HitTestHandlesAndTrueRect) {
  CRectTracker t(CRect(40, 30, 120, 90), kStyle);
  CRect trueRect;
  t.GetTrueRect(&trueRect);
  EXPECT_EQ(trueRect, CRect(35, 25, 125, 95));  // the hatched border lies outside
  // Some rows sit at the limits. x = 37 is in the 5-pixel border (35 to 39) and counts as the
  // middle, so dragging the border moves the rectangle; 34 is one pixel short of it and 125 is the
  // excluded right edge.
  struct Row {
    CPoint at;
    int hit;
  } rows[] = {
      {{42, 32}, CRectTracker::hitTopLeft},     {{117, 32}, CRectTracker::hitTopRight},
      {{117, 87}, CRectTracker::hitBottomRight}, {{42, 87}, CRectTracker::hitBottomLeft},
      {{80, 31}, CRectTracker::hitTop},          {{118, 60}, CRectTracker::hitRight},
      {{80, 88}, CRectTracker::hitBottom},       {{41, 60}, CRectTracker::hitLeft},
      {{80, 60}, CRectTracker::hitMiddle},       {{37, 60}, CRectTracker::hitMiddle},  // border
      {{34, 60}, CRectTracker::hitNothing},      {{125, 60}, CRectTracker::hitNothing},
      {{60, 60}, CRectTracker::hitMiddle},
  };
  for (const Row& r : rows) EXPECT_EQ(t.HitTest(r.at), r.hit) << r.at.x << "," << r.at.y;

  // A small rectangle has no room for the edge handles.
  CRectTracker small(CRect(10, 10, 25, 25), kStyle);
  // Only four bits are set, for the corners, against eight for the larger rectangle. A point on
  // the top edge between the corners therefore hits the middle.
  EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
  EXPECT_EQ(small.HitTest(CPoint(17, 11)), CRectTracker::hitMiddle);
  EXPECT_EQ(t.GetHandleMask(), 0xFFu);

  // An inverted rectangle is hit where it shows; a handle named by its own
  // edges is turned to what the user sees.
  CRectTracker inv(CRect(120, 90, 40, 30), kStyle);
  EXPECT_EQ(inv.HitTest(CPoint(42, 32)), CRectTracker::hitTopLeft);
  // The left edge at 120 is drawn to the right of the right edge at 40, so the handle named
  // top-left is the one seen at the bottom right. The middle has no opposite side and stays as it
  // is.
  EXPECT_EQ(inv.NormalizeHit(CRectTracker::hitTopLeft), CRectTracker::hitBottomRight);
  EXPECT_EQ(inv.NormalizeHit(CRectTracker::hitLeft), CRectTracker::hitRight);
  EXPECT_EQ(inv.NormalizeHit(CRectTracker::hitMiddle), CRectTracker::hitMiddle);
  // Without a border or handles the true rectangle is the rectangle.
  CRectTracker plain(CRect(5, 5, 50, 50), 0);
  plain.GetTrueRect(&trueRect);
  EXPECT_EQ(trueRect, CRect(5, 5, 50, 50));
}

// The hatched border lies in the true rectangle outside the rectangle, the
// handles inside it; nothing else is touched.
TEST(RectTracker, DrawsHatchedBorderAndInsideHandles) {
  orl::gui::test::InitApplication();
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(nullptr, 160, 120));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap* old = dc.SelectObject(&bmp);
  CRect all(0, 0, 160, 120);
  dc.FillSolidRect(&all, RGB(255, 255, 255));
  CRectTracker t(CRect(40, 30, 120, 90), kStyle);
  t.Draw(&dc);
  const COLORREF black = RGB(0, 0, 0);
  CRect trueRect;
  t.GetTrueRect(&trueRect);
  // The true rectangle is 90 x 70 and the inner one 80 x 60, so the ring between them has 6300 -
  // 4800 = 1500 pixels. The bounds below accept a partly filled ring and refuse an empty or a
  // solid one.
  int borderInk = 0, stray = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      if (dc.GetPixel(x, y) != black) continue;
      const CPoint p(x, y);
      bool inHandle = false;
      for (int h = CRectTracker::hitTopLeft; h <= CRectTracker::hitLeft; ++h) inHandle |= t.HandleRect(h).PtInRect(p);
      if (inHandle) continue;
      if (trueRect.PtInRect(p) && !t.m_rect.PtInRect(p))
        ++borderInk;
      else
        ++stray;
    }
  EXPECT_EQ(stray, 0);
  EXPECT_GT(borderInk, 40);  // hatched, not solid: some of the 1700 border pixels
  EXPECT_LT(borderInk, 1200);
  for (int h = CRectTracker::hitTopLeft; h <= CRectTracker::hitLeft; ++h) {
    CRect hr = t.HandleRect(h);
    EXPECT_TRUE(t.m_rect.PtInRect(hr.TopLeft()));
    for (int y = hr.top; y < hr.bottom; ++y)
      for (int x = hr.left; x < hr.right; ++x) EXPECT_EQ(dc.GetPixel(x, y), black) << h;
  }
  EXPECT_EQ(dc.GetPixel(80, 60), RGB(255, 255, 255));
  dc.SelectObject(old);
}

TEST_F(TrackerTest, TrackMovesAndSizesFromThePressAndConsumesTheRelease) {
  struct Row {
    const char* what;
    CPoint press;
    std::vector<Event> events;
    BOOL invert;
    CSize minSize;
    CRect expect;
    BOOL result;
  };
  auto mv = [](int x, int y) { return Event{Step::kMove, CPoint(x, y)}; };
  auto up = [](int x, int y) { return Event{Step::kRelease, CPoint(x, y)}; };
  // The offset runs from the press to the release, and the release point counts even without a
  // move to it. In the first row 80 to 100 and 60 to 70 give +20 and +10, so (40, 30, 120, 90)
  // becomes (60, 40, 140, 100). A minimum of 10 stops the left edge at 120 - 10 = 110. With
  // inverting, 40 + 85 = 125 lies too close to 120 and is pushed on to 130.
  std::vector<Row> rows = {
      {"middle, slow", {80, 60}, {mv(81, 60), mv(82, 61), mv(83, 61), mv(90, 65), up(100, 70)}, FALSE, {0, 0},
       {60, 40, 140, 100}, TRUE},
      {"hatched border moves", {37, 60}, {mv(30, 60), up(27, 60)}, FALSE, {0, 0}, {30, 30, 110, 90}, TRUE},
      {"bottom-right", {117, 87}, {mv(130, 100), up(137, 97)}, FALSE, {0, 0}, {40, 30, 140, 100}, TRUE},
      {"right edge only", {117, 60}, {mv(150, 200), up(150, 200)}, FALSE, {0, 0}, {40, 30, 153, 90}, TRUE},
      {"top-left past the corner, minimum kept", {42, 32}, {mv(100, 80), up(150, 120)}, FALSE, {10, 10},
       {110, 80, 120, 90}, TRUE},
      {"top-left past the corner, inverted", {42, 32}, {mv(100, 80), up(150, 120)}, TRUE, {0, 0},
       {148, 118, 120, 90}, TRUE},
      {"inverting keeps the minimum on the far side", {42, 32}, {mv(137, 107), up(127, 97)}, TRUE, {10, 10},
       {130, 100, 120, 90}, TRUE},
      {"click without a move", {80, 60}, {up(80, 60)}, FALSE, {0, 0}, {40, 30, 120, 90}, FALSE},
      {"back to the start", {80, 60}, {mv(100, 90), mv(80, 60), up(80, 60)}, FALSE, {0, 0}, {40, 30, 120, 90},
       FALSE},
  };
  view->UpdateWindow();
  const QImage base = Grab();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CountingTracker t(CRect(40, 30, 120, 90), kStyle);
    t.m_sizeMin = r.minSize;
    view->tracker = &t;
    view->allowInvert = r.invert;
    view->ups = 0;
    Drag(r.press, r.events, [&] { ExpectOnlyBorderChanged(Grab(), base, t.m_rect); });
    EXPECT_EQ(view->result, r.result);
    EXPECT_EQ(t.m_rect, r.expect);
    EXPECT_EQ(view->ups, 0) << "the release reached the window";
    EXPECT_EQ(GetCapture(), nullptr);
    // Each reported change names the rectangle before it, in order.
    for (size_t i = 1; i < t.before.size(); ++i) EXPECT_NE(t.before[i], t.before[i - 1]);
    if (!t.before.empty()) EXPECT_EQ(t.before.front(), CRect(40, 30, 120, 90));
    EXPECT_TRUE(Grab() == base) << "feedback left behind";
  }
}

TEST_F(TrackerTest, EscapeRightButtonAndMissesLeaveTheRectangle) {
  view->UpdateWindow();
  const QImage base = Grab();
  auto mv = [](int x, int y) { return Event{Step::kMove, CPoint(x, y)}; };
  struct Row {
    const char* what;
    std::vector<Event> events;
  } rows[] = {
      {"escape", {mv(90, 70), mv(100, 80), {Step::kEscape, {}}}},
      {"right button", {mv(90, 70), {Step::kRightPress, CPoint(90, 70)}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CRectTracker t(CRect(40, 30, 120, 90), kStyle);
    view->tracker = &t;
    view->ups = 0;
    // Both rows move the mouse before they cancel, so finding the starting rectangle again shows
    // that it was restored. The left button has not been released yet when Drag returns.
    Drag(CPoint(80, 60), r.events);
    EXPECT_EQ(view->result, FALSE);
    EXPECT_EQ(t.m_rect, CRect(40, 30, 120, 90));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Grab() == base);
    // The loop is over: a later release goes to the window again.
    SendMouse(view->GetWidget(), QEvent::MouseButtonRelease, CPoint(80, 60), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->ups, 1);
  }
  // A press off the rectangle does not track: the release is the window's.
  CRectTracker t(CRect(40, 30, 120, 90), kStyle);
  view->tracker = &t;
  view->ups = 0;
  // (10, 10) lies outside the true rectangle, which starts at (35, 25). The release is not part of
  // the drag but is sent separately, so that ups shows whether the view received it.
  Drag(CPoint(10, 10), {});
  EXPECT_EQ(view->result, FALSE);
  SendMouse(view->GetWidget(), QEvent::MouseButtonRelease, CPoint(10, 10), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view->ups, 1);
}

TEST_F(TrackerTest, RubberBandFromThePress) {
  CountingTracker t(nullptr, 0);
  view->tracker = &t;
  view->rubberBand = true;
  view->allowInvert = TRUE;
  Drag(CPoint(100, 100), {{Step::kMove, {130, 120}}, {Step::kMove, {60, 70}}, {Step::kRelease, {50, 60}}});
  EXPECT_EQ(view->result, TRUE);
  EXPECT_EQ(t.m_rect, CRect(100, 100, 50, 60));  // inverted as dragged
  // Two moves and the release make three changes. Entry 0 is the empty rectangle at the press,
  // entry 1 the result of the first move.
  ASSERT_EQ(t.before.size(), 3u);
  EXPECT_EQ(t.before[0], CRect(100, 100, 100, 100));
  EXPECT_EQ(t.before[1], CRect(100, 100, 130, 120));

  // Without inverting the band is normalised.
  view->allowInvert = FALSE;
  Drag(CPoint(100, 100), {{Step::kMove, {130, 120}}, {Step::kRelease, {140, 150}}});
  EXPECT_EQ(t.m_rect, CRect(100, 100, 140, 150));
}

TEST_F(TrackerTest, CursorFollowsTheHandleUnderTheMouse) {
  CRectTracker t(CRect(40, 30, 120, 90), kStyle);
  struct Row {
    CPoint at;
    LPCTSTR cursor;
  } rows[] = {
      {{42, 32}, IDC_SIZENWSE}, {{117, 32}, IDC_SIZENESW}, {{80, 31}, IDC_SIZENS},
      {{41, 60}, IDC_SIZEWE},   {{80, 60}, IDC_SIZEALL},
  };
  // The tracker's SetCursor goes by the real pointer position, so the pointer is moved first.
  // Reading it back finds platforms that ignore such a move, where the test is skipped rather than
  // failed.
  for (const Row& r : rows) {
    CPoint screen = r.at;
    view->ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    CPoint back;
    GetCursorPos(&back);
    if (back != screen) GTEST_SKIP() << "the platform does not move the cursor";
    EXPECT_TRUE(t.SetCursor(view, HTCLIENT));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, r.cursor)) << r.at.x << "," << r.at.y;
  }
  CPoint off(5, 5);
  view->ClientToScreen(&off);
  SetCursorPos(off.x, off.y);
  EXPECT_FALSE(t.SetCursor(view, HTCLIENT));
  EXPECT_FALSE(t.SetCursor(view, HTCAPTION));
}

TEST_F(TrackerTest, ScrollTrackerReportsEachChangeAndDrawsNothing) {
  view->UpdateWindow();
  const QImage base = Grab();
  std::vector<CSize> scrolls;
  CScrollTracker t(view, [&](CSize s) { scrolls.push_back(s); });
  view->tracker = &t;
  view->rubberBand = true;
  view->allowInvert = TRUE;
  // The size goes from 0 x 0 at the press to 10 x 5, then to -10 x 20, a change of -20 and 15.
  // Back at the press it would be 0 x 0 but is held at -1 x 1, a change of 9 and -19. The release
  // at the same point changes nothing and reports nothing.
  Drag(CPoint(50, 50), {{Step::kMove, {60, 55}}, {Step::kMove, {40, 70}}, {Step::kMove, {50, 50}},
                        {Step::kRelease, {50, 50}}},
       [&] { EXPECT_TRUE(Grab() == base); });
  // Back at the press the band keeps its minimum of 1 x 1 on the side it
  // came from.
  std::vector<CSize> expect = {{10, 5}, {-20, 15}, {9, -19}};
  EXPECT_EQ(scrolls, expect);

  // A view in a metric mapping gets logical units.
  view->metric = true;
  scrolls.clear();
  // Both directions grow by 146 - 50 = 96 pixels. MM_LOMETRIC counts y upwards, so converting a
  // position would turn the sign of cy; the reported size must stay positive.
  Drag(CPoint(50, 50), {{Step::kMove, {146, 146}}, {Step::kRelease, {146, 146}}});
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].cx, 254);  // 96 pixels are an inch, 254 tenths of a millimetre
  EXPECT_EQ(scrolls[0].cy, 254);  // a size, not a direction
  // A band dragged up and left shrinks: the change keeps its sign.
  scrolls.clear();
  Drag(CPoint(146, 146), {{Step::kMove, {50, 50}}, {Step::kRelease, {50, 50}}});
  ASSERT_EQ(scrolls.size(), 1u);
  EXPECT_EQ(scrolls[0].cx, -254);  // an inch up and left
  EXPECT_EQ(scrolls[0].cy, -254);
}

// Random drags from every handle with random minimum sizes and inverting:
// the size rules hold at every move, the feedback is erased at the end and
// the capture is given back.
TEST_F(TrackerTest, RandomDragsKeepTheSizeRules) {
  view->UpdateWindow();
  const QImage base = Grab();
  // A fixed seed gives the same sequence of random numbers on each run, so a failure can be
  // repeated. Coordinates from -40 to 360 also take the mouse outside the window.
  std::mt19937 rng(4949);
  std::uniform_int_distribution<int> coord(-40, 360), minimum(0, 25), coin(0, 9);
  for (int run = 0; run < 40; ++run) {
    CountingTracker t(CRect(60, 50, 160, 130), kStyle);
    t.m_sizeMin = CSize(minimum(rng), minimum(rng));
    const BOOL invert = coin(rng) < 5;
    // The nine values go through the eight handles and the middle; 40 runs take each at least four
    // times.
    const int handle = run % 9;
    // The middle has no small handle to aim at, so the press goes to the centre of the rectangle:
    // (60 + 160) / 2 = 110 and (50 + 130) / 2 = 90.
    CPoint press = handle == CRectTracker::hitMiddle ? CPoint(110, 90) : t.HandleRect(handle).CenterPoint();
    ASSERT_EQ(t.HitTest(press), handle);
    std::vector<Event> events;
    for (int i = 0; i < 25; ++i) events.push_back({Step::kMove, CPoint(coord(rng), coord(rng))});
    const bool cancel = coin(rng) < 2;
    events.push_back(cancel ? Event{Step::kEscape, {}} : Event{Step::kRelease, CPoint(coord(rng), coord(rng))});
    view->tracker = &t;
    view->allowInvert = invert;
    const bool movesX = handle == CRectTracker::hitMiddle || (handle != CRectTracker::hitTop && handle != CRectTracker::hitBottom);
    const bool movesY = handle == CRectTracker::hitMiddle || (handle != CRectTracker::hitLeft && handle != CRectTracker::hitRight);
    // Runs after each move and once more at the end. Dragging the middle keeps the size at 100 x
    // 80 whatever the minimum. With inverting a width may be negative, so its absolute value is
    // compared: -12 satisfies a minimum of 10.
    auto check = [&] {
      const CRect& r = t.m_rect;
      if (handle == CRectTracker::hitMiddle) {
        EXPECT_EQ(r.Width(), 100);
        EXPECT_EQ(r.Height(), 80);
        return;
      }
      if (!movesX) EXPECT_TRUE(r.left == 60 && r.right == 160);
      if (!movesY) EXPECT_TRUE(r.top == 50 && r.bottom == 130);
      if (movesX) EXPECT_GE(invert ? std::abs(r.Width()) : r.Width(), t.m_sizeMin.cx);
      if (movesY) EXPECT_GE(invert ? std::abs(r.Height()) : r.Height(), t.m_sizeMin.cy);
    };
    Drag(press, events, check);
    check();
    if (cancel) EXPECT_EQ(t.m_rect, CRect(60, 50, 160, 130));
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_TRUE(Grab() == base) << "run " << run;
    // Escape ended the loop before a release was sent. Sending it now completes the press, so the
    // next run starts with the button up.
    if (cancel) {
      SendMouse(view->GetWidget(), QEvent::MouseButtonRelease, CPoint(0, 0), Qt::LeftButton, Qt::NoButton);
    }
  }
}

}  // namespace
