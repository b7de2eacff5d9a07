// The message filter, message maps, modal loops, timers and dropped files.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

using orl::gui::test::DialogDriver;

constexpr UINT kDlgId = 9100, kAboutId = 9101;
constexpr int kButton = 1001, kEdit = 1002;
// The low four bits are zero because OnSysCommand compares the id after masking it with 0xFFF0: 16
// & 0xFFF0 is still 16, while 17 would never match.
constexpr UINT kAboutCommand = 16;

// An application whose filter can swallow the next mouse-button press.
class FilterApp : public CWinApp {
 public:
  // Each message is recorded before the swallow check, so a dropped press still shows up in seen.
  // Returning TRUE ends the message's handling here. The flag clears itself first, so one press is
  // dropped per setting and later ones go through.
  BOOL PreTranslateMessage(MSG* msg) override {
    seen.push_back(*msg);
    if (swallowPress && msg->message == WM_LBUTTONDOWN) {
      swallowPress = false;
      return TRUE;
    }
    return CWinApp::PreTranslateMessage(msg);
  }
  bool Saw(UINT message) const {
    for (const MSG& m : seen)
      if (m.message == message) return true;
    return false;
  }
  std::vector<MSG> seen;
  bool swallowPress = false;
};

class BaseDlg : public CDialog {
 public:
  explicit BaseDlg(UINT id) : CDialog(id) {}
  int baseClicks = 0;
 protected:
  void OnBaseButton() { ++baseClicks; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseDlg, CDialog)
  ON_BN_CLICKED(kButton, OnBaseButton)
END_MESSAGE_MAP()

// A derived dialog: its own table first, then the base class's.
class TestDlg : public BaseDlg {
 public:
  TestDlg() : BaseDlg(kDlgId) {}
  int changes = 0, sysCommands = 0, cancels = 0;
  BOOL OnInitDialog() override {
    BaseDlg::OnInitDialog();
    // FALSE asks for the window's own copy of the system menu, which may be changed. A null result
    // leaves the extra item out.
    if (CMenu* m = GetSystemMenu(FALSE)) {
      m->AppendMenu(MF_SEPARATOR);
      m->AppendMenu(MF_STRING, kAboutCommand, "&About...");
    }
    // Brings changes to 1 before a script gets to run; EditChangesReachTheTable depends on that
    // count.
    SetDlgItemText(kEdit, "start");  // a program write: EN_CHANGE like the original
    return TRUE;
  }
 protected:
  void OnChangeEdit() { ++changes; }
  // DoModal runs the About box's loop inside this handler, so the handler returns only once that
  // box is closed. Other ids go on to CDialog, without which the system menu's own commands, such
  // as closing, would do nothing.
  void OnSysCommand(UINT id, LPARAM l) {
    ++sysCommands;
    if ((id & 0xFFF0) == kAboutCommand) {
      CDialog about(kAboutId, this);
      about.DoModal();
    } else {
      CDialog::OnSysCommand(id, l);
    }
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDlg, BaseDlg)
  ON_EN_CHANGE(kEdit, OnChangeEdit)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

void RegisterTemplates() {
  using namespace orl::res;
  AddDialog(DialogTemplate(kDlgId, 0, 0, 200, 80, "Test", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
                .Add(PushButton("&Press", kButton, 10, 10, 50, 14))
                .Add(EditText(kEdit, 10, 30, 100, 12))
                .Add(DefPushButton("OK", IDOK, 140, 10, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 140, 30, 50, 14)));
  AddDialog(DialogTemplate(kAboutId, 0, 0, 100, 40, "About", DS_MODALFRAME | WS_POPUP | WS_CAPTION)
                .Add(DefPushButton("OK", IDOK, 30, 20, 40, 14)));
}

class PumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    RegisterTemplates();
  }
  // Googletest builds a new fixture for each test, so seen starts empty and swallowPress false. As
  // a member, the application exists before SetUp runs and outlives the dialogs made in the test
  // body.
  FilterApp app;
};

TEST_F(PumpTest, FilterSwallowsAPressSoTheButtonIsNotPressed) {
  TestDlg dlg;
  // Counting clicks cannot give -1, so a script that did not run fails the checks below.
  int clicksSwallowed = -1, clicksAfter = -1;
  HWND buttonHwnd = nullptr, pressHwnd = nullptr;
  int r = orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    buttonHwnd = d.Window().GetDlgItem(kButton)->m_hWnd;
    app.swallowPress = true;
    app.seen.clear();
    d.Click(kButton);
    clicksSwallowed = dlg.baseClicks;
    // Only the first click has happened so far, so a press found here is the swallowed one; the
    // filter had stored it before returning TRUE.
    for (const MSG& m : app.seen)
      if (m.message == WM_LBUTTONDOWN) pressHwnd = m.hwnd;
    d.Click(kButton);
    clicksAfter = dlg.baseClicks;
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(clicksSwallowed, 0);     // the swallowed press never reached the button
  EXPECT_EQ(clicksAfter, 1);         // the base class's table handles the click
  EXPECT_EQ(pressHwnd, buttonHwnd);  // the MSG names the button's window
  EXPECT_TRUE(app.Saw(WM_LBUTTONUP));
}

TEST_F(PumpTest, KeysEndTheModalLoop) {
  struct Case {
    const char* what;
    std::function<void(DialogDriver&)> act;
    int result;
    int cancels;
  };
  // Enter is sent with the focus in the edit, so the result comes from the default button and not
  // from a focused one. The three ways of cancelling must each pass through OnCancel exactly once.
  std::vector<Case> cases = {
      {"Enter presses the default button", [](DialogDriver& d) { d.Focus(kEdit); d.PressEnter(); }, IDOK, 0},
      {"Escape cancels", [](DialogDriver& d) { d.PressEscape(); }, IDCANCEL, 1},
      {"the close box cancels", [](DialogDriver& d) { d.CloseBox(); }, IDCANCEL, 1},
      {"the Cancel button cancels", [](DialogDriver& d) { d.Click(IDCANCEL); }, IDCANCEL, 1},
  };
  app.seen.clear();
  for (const Case& c : cases) {
    TestDlg dlg;
    int r = orl::gui::test::RunModal(dlg, c.act);
    EXPECT_EQ(r, c.result) << c.what;
    EXPECT_EQ(dlg.cancels, c.cancels) << c.what;
    EXPECT_FALSE(orl::gui::test::TimedOut()) << c.what;
  }
  EXPECT_TRUE(app.Saw(WM_KEYDOWN));
}

TEST_F(PumpTest, EditChangesReachTheTable) {
  TestDlg dlg;
  int afterInit = -1;
  std::string text;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    afterInit = dlg.changes;
    d.SetText(kEdit, "abc");
    text = d.Text(kEdit);
    d.Click(IDOK);
  });
  EXPECT_EQ(afterInit, 1);  // the program's SetDlgItemText
  // One change from OnInitDialog plus three for "abc" make 4. Clearing the old text may add more,
  // hence a lower bound and not an exact count.
  EXPECT_GE(dlg.changes, 4);  // one per typed character (and the clearing)
  EXPECT_EQ(text, "abc");
}

TEST_F(PumpTest, SystemMenuCommandOpensANestedDialog) {
  TestDlg dlg;
  bool aboutShown = false, hadItem = false;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    // Has to be queued before the menu command. That command leads to OnSysCommand, whose DoModal
    // needs a waiting script to click OK, or nothing in the test would end the nested loop.
    orl::gui::test::ExpectModal([&](DialogDriver& about) {
      aboutShown = about.Window().GetWindowText() == "About";
      about.Click(IDOK);
    });
    hadItem = d.SystemMenuCommand(kAboutCommand);
    d.Click(IDOK);
  });
  EXPECT_TRUE(hadItem);
  EXPECT_TRUE(aboutShown);
  EXPECT_EQ(dlg.sysCommands, 1);
}

TEST_F(PumpTest, MissingControlsAreNull) {
  TestDlg dlg;
  // A marker that is not null and is never dereferenced, so the null checked at the end can only
  // have come from GetDlgItem.
  CWnd* missing = reinterpret_cast<CWnd*>(1);
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    missing = d.Window().GetDlgItem(4242);
    d.Window().SetDlgItemText(4242, "ignored");
    d.Click(IDOK);
  });
  EXPECT_EQ(missing, nullptr);
}

// A dialog that ends itself before its modal loop runs.
class EndsAtOnceDlg : public CDialog {
 public:
  EndsAtOnceDlg() : CDialog(kDlgId) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Called while the dialog is still being set up, so DoModal hands back IDABORT and the queued
    // script gets no loop to run in.
    EndDialog(IDABORT);
    return TRUE;
  }
};

TEST_F(PumpTest, ScriptOfADialogEndedInInitIsDroppedWithItsRun) {
  bool earlyScriptRan = false;
  EndsAtOnceDlg early;
  EXPECT_EQ(orl::gui::test::RunModal(early, [&](DialogDriver& d) {
    earlyScriptRan = true;
    d.Click(IDCANCEL);
  }), IDABORT);
  EXPECT_FALSE(earlyScriptRan);

  // The next dialog runs its own script, not the one left over.
  TestDlg next;
  bool nextScriptRan = false;
  // A leftover script would give itself away three ways here: earlyScriptRan would be true,
  // cancels would be 1 and the result would be IDCANCEL.
  EXPECT_EQ(orl::gui::test::RunModal(next, [&](DialogDriver& d) {
    nextScriptRan = true;
    d.Click(IDOK);
  }), IDOK);
  EXPECT_TRUE(nextScriptRan);
  EXPECT_FALSE(earlyScriptRan);
  EXPECT_EQ(next.cancels, 0);

  // A script queued for a dialog opened later still waits for it when a
  // self-ending dialog runs first.
  bool aboutShown = false;
  // Queued ahead of the run of again, whose own script must be dropped without taking this one
  // along. The About box is then opened by a plain DoModal, so this script is what closes it.
  orl::gui::test::ExpectModal([&](DialogDriver& about) {
    aboutShown = about.Window().GetWindowText() == "About";
    about.Click(IDOK);
  });
  EndsAtOnceDlg again;
  EXPECT_EQ(orl::gui::test::RunModal(again, [](DialogDriver& d) { d.Click(IDCANCEL); }), IDABORT);
  CDialog about(kAboutId);
  EXPECT_EQ(about.DoModal(), IDOK);
  EXPECT_TRUE(aboutShown);
  EXPECT_FALSE(orl::gui::test::TimedOut());
}

// A program-drawn window with a timer and file drops.
class Canvas : public CWnd {
 public:
  int ticks = 0, paints = 0;
  UINT lastTimer = 0;
  std::vector<std::string> dropped;
  POINT dropPoint{};
 protected:
  void OnTimer(UINT id) {
    lastTimer = id;
    if (++ticks == 3) KillTimer(id);
  }
  void OnPaint() {
    // Building the CPaintDC validates the invalid area, even if nothing were drawn. Without it the
    // window would stay invalid and WM_PAINT would keep coming.
    CPaintDC dc(this);
    ++paints;
    CBrush red(RGB(255, 0, 0));
    CRect r(2, 2, 12, 12);
    dc.FillRect(&r, &red);
  }
  void OnDropFiles(HDROP drop) {
    UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      char name[260];
      DragQueryFile(drop, i, name, sizeof name);
      dropped.push_back(name);
    }
    // The point must be read before DragFinish, which frees the list behind the handle.
    DragQueryPoint(drop, &dropPoint);
    DragFinish(drop);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Canvas, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST_F(PumpTest, TimersTickThroughTheFilterUntilKilled) {
  Canvas c;
  ASSERT_TRUE(c.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
  app.seen.clear();
  EXPECT_EQ(c.SetTimer(7, 5), 7u);
  EXPECT_TRUE(orl::gui::test::PumpUntil([&] { return c.ticks >= 3; }, 3000));
  // Goes on pumping after the third tick, so a timer that outlived KillTimer would push the count
  // past 3.
  orl::gui::test::Pump(40);
  EXPECT_EQ(c.ticks, 3);  // killed at the third tick
  EXPECT_EQ(c.lastTimer, 7u);
  EXPECT_TRUE(app.Saw(WM_TIMER));
  EXPECT_FALSE(c.KillTimer(7));
  c.DestroyWindow();
}

TEST_F(PumpTest, UpdateWindowPaintsAtOnce) {
  Canvas c;
  ASSERT_TRUE(c.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
  // UpdateWindow sends WM_PAINT directly, with no pumping, as long as part of the window is
  // invalid. A new window is invalid as a whole, hence the first paint.
  c.UpdateWindow();
  EXPECT_EQ(c.paints, 1);
  c.UpdateWindow();  // nothing invalid: no paint
  EXPECT_EQ(c.paints, 1);
  c.Invalidate();
  c.UpdateWindow();
  EXPECT_EQ(c.paints, 2);
  QImage shot = orl::gui::test::GrabWindow(c);
  // OnPaint fills 2 to 11 in both directions, as the edges at 12 are excluded. So (5, 5) lies in
  // the red square and (20, 20) shows the background.
  EXPECT_EQ(shot.pixel(5, 5), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(20, 20), qRgb(255, 255, 255));
  c.DestroyWindow();
}

TEST_F(PumpTest, DroppedFilesArriveAsWmDropFiles) {
  Canvas c;
  ASSERT_TRUE(c.CreateEx(WS_EX_ACCEPTFILES, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  app.seen.clear();
  orl::gui::test::DropFiles(c, {"/tmp/a.be", "/tmp/b c.be"}, {12, 7});
  EXPECT_TRUE(orl::gui::test::PumpUntil([&] { return !c.dropped.empty(); }, 3000));
  EXPECT_EQ(c.dropped, (std::vector<std::string>{"/tmp/a.be", "/tmp/b c.be"}));
  EXPECT_EQ(c.dropPoint.x, 12);
  EXPECT_EQ(c.dropPoint.y, 7);
  EXPECT_TRUE(app.Saw(WM_DROPFILES));
  // A window that does not accept files gets nothing.
  Canvas other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr));
  orl::gui::test::DropFiles(other, {"/tmp/x"});
  // Gives a drop message time to arrive; checking at once would pass even if one were on its way.
  orl::gui::test::Pump(20);
  EXPECT_TRUE(other.dropped.empty());
  c.DestroyWindow();
  other.DestroyWindow();
}

TEST(DropList, QueriesAreBoundedAndFinishedListsAreGone) {
  HDROP h = orl::gui::MakeDropList({"/a/long/name.be"}, {1, 2});
  EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 1u);
  // With no buffer the answer is the length without the terminator: "/a/long/name.be" has 15
  // characters.
  EXPECT_EQ(DragQueryFile(h, 0, nullptr, 0), 15u);
  char small[5];
  // Five bytes hold four characters and the terminator.
  EXPECT_EQ(DragQueryFile(h, 0, small, sizeof small), 4u);  // cut to the buffer
  EXPECT_STREQ(small, "/a/l");
  EXPECT_EQ(DragQueryFile(h, 1, small, sizeof small), 0u);  // no such file
  DragFinish(h);
  EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 0u);
}

TEST(CommandLine, SplashSwitch) {
  struct Case {
    std::vector<const char*> args;
    BOOL splash;
  };
  std::vector<Case> cases = {
      {{"prog"}, TRUE},                      // no arguments: splash
      {{"prog", "font.be"}, TRUE},           // a file name keeps it
      {{"prog", "/Embedding"}, FALSE},       // run embedded: none
      {{"prog", "-automation"}, FALSE},      // flags ignore case, '-' or '/'
      {{"prog", "/p", "font.be"}, FALSE},    // printing from the shell: none
  };
  for (const Case& c : cases) {
    CWinApp app;
    app.m_argc = static_cast<int>(c.args.size());
    // The application gets only a pointer into this vector, so the vector has to live until
    // parsing is done.
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    app.m_argv = argv.data();
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_EQ(info.m_bShowSplash, c.splash) << c.args.back();
  }
}

// A shared library's module object never becomes the program's application
// object, whether it is made before the program's (a library loaded at
// start-up) or after it (a library loaded later).
TEST(LibraryModule, NeverTheApplicationObject) {
  class Module : public CWinApp {
   public:
    explicit Module(const char* name) : CWinApp(name, orl::gui::kLibraryModule) {}
  };
  // Other modules may already be registered in this process, so the counts below are relative to
  // this one.
  const std::size_t loaded = orl::gui::LibraryModules().size();
  auto before = std::make_unique<Module>("EarlyLib");
  CWinApp* outer = AfxGetApp();  // what the suite's harness may have made
  {
    // The inner scope ends the program object's life before the last checks, so AfxGetApp can be
    // seen to return to outer while the early module still exists.
    CWinApp program("Program");
    auto after = std::make_unique<Module>("LateLib");
    EXPECT_EQ(AfxGetApp(), &program);
    EXPECT_STREQ(AfxGetAppName(), "Program");
    EXPECT_FALSE(program.IsLibraryModule());
    EXPECT_TRUE(after->IsLibraryModule());
    EXPECT_EQ(orl::gui::FindLibraryModule("EarlyLib"), before.get());
    EXPECT_EQ(orl::gui::FindLibraryModule("LateLib"), after.get());
    EXPECT_EQ(orl::gui::FindLibraryModule("Program"), nullptr);
    EXPECT_EQ(orl::gui::FindLibraryModule("latelib"), nullptr);
    // Each library has an instance handle of its own.
    EXPECT_NE(before->m_hInstance, nullptr);
    EXPECT_NE(before->m_hInstance, after->m_hInstance);
    EXPECT_EQ(orl::gui::ModuleOfInstance(after->m_hInstance), after.get());
    EXPECT_EQ(orl::gui::LibraryModules().size(), loaded + 2);
    after.reset();  // unloaded: gone from the list, the program unchanged
    EXPECT_EQ(orl::gui::FindLibraryModule("LateLib"), nullptr);
    EXPECT_EQ(AfxGetApp(), &program);
  }
  EXPECT_EQ(AfxGetApp(), outer);  // a module alone is no application object
  before.reset();
  EXPECT_EQ(orl::gui::LibraryModules().size(), loaded);
}

}  // namespace
