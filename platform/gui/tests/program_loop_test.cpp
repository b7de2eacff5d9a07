// The program's message loop as a desktop program lives with it: the end
// of the main window ends the loop (also when it ends before the loop
// runs), idle updates of a status bar whose panes do not change leave the
// loop asleep, and menu items show their keys as Qt writes them.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/core/resources.h"
#include "platform/gui/bars.h"
#include "platform/gui/controls.h"
#include "platform/gui/frame.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

constexpr UINT kFrameId = 9700, kPaneClock = 9701, kKeysFrame = 9702, kCmdDelete = 9703;

class LoopApp : public CWinApp {
 public:
  LoopApp() : CWinApp("LoopTest") {}
  int ExitInstance() override {
    ++exits;
    return CWinApp::ExitInstance();
  }
  int exits = 0;
};

// Ends a loop that the test's fault would keep running: Run() then answers 99.
void Guard(int ms) { QTimer::singleShot(ms, [] { QCoreApplication::exit(99); }); }

TEST(ProgramLoop, TheMainWindowsEndEndsTheLoop) {
  orl::gui::test::InitApplication();
  LoopApp app;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
  app.m_pMainWnd = frame;
  // The close box (WM_CLOSE) destroys the main window once the loop runs.
  QTimer::singleShot(50, [frame] { frame->SendMessage(WM_CLOSE); });
  Guard(5000);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(app.Run(), 0);
  EXPECT_LT(t.elapsed(), 4000);
  EXPECT_EQ(app.exits, 1);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(ProgramLoop, AMainWindowGoneBeforeTheLoopEndsItAtOnce) {
  orl::gui::test::InitApplication();
  LoopApp app;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
  app.m_pMainWnd = frame;
  frame->DestroyWindow();
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  Guard(3000);
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(app.Run(), 0);
  EXPECT_LT(t.elapsed(), 2000);
  // Another window's end asks for nothing: the next loop runs until told.
  auto* other = new CFrameWnd;
  ASSERT_TRUE(other->LoadFrame(0, WS_OVERLAPPEDWINDOW));
  QTimer::singleShot(50, [other] { other->DestroyWindow(); });
  Guard(600);
  EXPECT_EQ(app.Run(), 99);
}

// A frame whose status bar pane is set again and again to what it shows.
class ClockFrame : public CFrameWnd {
 public:
  CStatusBar bar;
  int updates = 0;
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    static const UINT panes[] = {ID_SEPARATOR, kPaneClock};
    if (!bar.Create(this) || !bar.SetIndicators(panes, 2)) return -1;
    return 0;
  }
  void OnUpdateClock(CCmdUI* ui) {
    ++updates;
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    bar.SetPaneInfo(1, id, style, width);
    ui->SetText("12:00 00 PM ");
    ui->Enable(TRUE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ClockFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_UPDATE_COMMAND_UI(kPaneClock, OnUpdateClock)
END_MESSAGE_MAP()

TEST(ProgramLoop, UnchangedStatusPanesLeaveTheIdleLoopAsleep) {
  orl::gui::test::InitApplication();
  orl::RegisterStringTable("program_loop_test", orl::ModuleKind::Program, {{kPaneClock, "00:00 00 AM "}});
  auto* frame = new ClockFrame;
  ASSERT_TRUE(frame->LoadFrame(0, WS_OVERLAPPEDWINDOW));
  frame->ShowWindow(SW_SHOW);
  orl::gui::test::Pump(100);
  frame->updates = 0;
  // Half a second of a real, blocking loop: each idle pass updates the
  // pane once; a pass that repaints wakes the loop for the next one.
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_LE(frame->updates, 10) << "the idle updates ran in a loop";
  EXPECT_STREQ(frame->bar.GetPaneText(1).GetString(), "12:00 00 PM ");
  frame->DestroyWindow();
}

TEST(ProgramLoop, MenuItemsShowTheirKeysAsQtWritesThem) {
  struct Case {
    const char* text;
    const char* shown;
  } const cases[] = {
      {"Arrow\t<alt> + A", "Arrow\tAlt+A"},
      {"Delete Point\t<shift>+1", "Delete Point\tShift+1"},
      {"Next Character\tCtrl+KeyRight", "Next Character\tCtrl+Right"},
      {"&Save\tCtrl+S", "&Save\tCtrl+S"},
      {"Printing Option\tCtrl+Alt+P", "Printing Option\tCtrl+Alt+P"},
      {"V/H Guide Lines\tctrl+shift+l", "V/H Guide Lines\tCtrl+Shift+L"},
      {"Zoom +,-\tE", "Zoom +,-\tE"},
      {"Zoom in\tCtrl++", "Zoom in\tCtrl++"},
      {"Delete Character\tDelete", "Delete Character\tDel"},
      {"E&xit", "E&xit"},
      {"Odd\tnot a key", "Odd\tnot a key"},
      {"Odd\tHyper+Q", "Odd\tHyper+Q"},
  };
  orl::gui::test::InitApplication();
  for (const Case& c : cases) EXPECT_EQ(orl::gui::MenuItemLabel(c.text), c.shown) << c.text;
  // The menus of a frame show them so.
  using namespace orl::res;
  AddMenu(kFrameId, {Popup("&Tools", {MenuItem("Arrow\t<alt> + A", 600), MenuItem("Next\tCtrl+KeyRight", 601)})});
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->LoadFrame(kFrameId));
  QMenuBar* bar = frame->GetMenuBarWidget();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 1);
  QMenu* tools = bar->actions()[0]->menu();
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->actions().size(), 2);
  EXPECT_EQ(tools->actions()[0]->text().toStdString(), "Arrow\tAlt+A");
  EXPECT_EQ(tools->actions()[1]->text().toStdString(), "Next\tCtrl+Right");
  frame->DestroyWindow();
}

// A frame whose accelerators bind Delete and Shift+1, with an edit.
class KeysFrame : public CFrameWnd {
 public:
  CEdit edit;
  int deletes = 0, shiftOnes = 0;
  void OnDelete() { ++deletes; }
  void OnShiftOne() { ++shiftOnes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeysFrame, CFrameWnd)
  ON_COMMAND(kCmdDelete, OnDelete)
  ON_COMMAND(kCmdDelete + 1, OnShiftOne)
END_MESSAGE_MAP()

TEST(ProgramLoop, PunctuationKeysAreNotTheKeysTheirCodesName) {
  orl::gui::test::InitApplication();
  orl::res::AddAccelerators(kKeysFrame, {{FVIRTKEY, VK_DELETE, static_cast<WORD>(kCmdDelete)},
                                         {FVIRTKEY | FSHIFT, '1', static_cast<WORD>(kCmdDelete + 1)}});
  LoopApp app;
  auto* frame = new KeysFrame;
  ASSERT_TRUE(frame->LoadFrame(kKeysFrame, WS_OVERLAPPEDWINDOW));
  ASSERT_NE(frame->m_hAccelTable, nullptr);
  app.m_pMainWnd = frame;
  ASSERT_TRUE(frame->edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 30), frame, 100));
  frame->ShowWindow(SW_SHOW);
  auto* line = qobject_cast<QLineEdit*>(frame->edit.GetWidget());
  ASSERT_NE(line, nullptr);
  line->setFocus();
  // '.' has the code of Delete (0x2E) and '(' that of the Down key: they
  // are typed, not taken as those keys.
  QTest::keyClicks(line, "2.5(x)");
  orl::gui::test::Pump();
  EXPECT_EQ(line->text().toStdString(), "2.5(x)");
  EXPECT_EQ(frame->deletes, 0);
  QTest::keyClick(line, Qt::Key_Delete);
  EXPECT_EQ(frame->deletes, 1);
  // Shift+1 reaches the table as '1' with Shift, as the US layout types '!'.
  QTest::keyClick(line, Qt::Key_Exclam, Qt::ShiftModifier);
  EXPECT_EQ(frame->shiftOnes, 1);
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

}  // namespace
