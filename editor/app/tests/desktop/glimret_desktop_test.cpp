// The glimret program as a user meets it, on a private Xvfb display, with
// BE fonts imported from Liberation Serif by wrxbase: a double click on a
// cell opens the character editor, its keys move and undo and save, the
// menus switch with the editor and show their keys as Qt writes them, the
// Metrics Editor shows a line of text with its side bearings, Metrics Table
// and Tip of the Day open, the window manager's close and File > Exit end
// the program with status 0 after writing the profile, two displays keep
// two programs, "/p" without a printer writes a PDF, and the idle program
// with its status bar on uses no CPU to speak of. Screenshots of each step
// are kept in test-output/glimret-desktop/<test>/ of the build.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/app/tests/desktop/desktop_session.h"
#include "fontfiles/record_font.h"
#include "platform/gui/harness.h"

namespace glimret::desktop {
namespace {

namespace fs = std::filesystem;

const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// The standard layout numbers A and V as 101 and 122.
constexpr int kCharA = 101;


// A character of a BE font as the record-file layer reads it.
struct Char {
  bool ok = false;
  std::vector<float> x, y;
  float lsb = 0, rsb = 0, advance = 0;
};
Char ReadCharacter(const std::string& path, int number) {
  Char out;
  orl::rws::RecordFont f(44);
  if (f.open(path, true, true) != 0) return out;
  orl::rws::Character c;
  int n = number;
  out.ok = f.be("READ ", &n, c, true) == 0;
  out.x = c.x, out.y = c.y;
  out.lsb = c.header[orl::rws::kSlotLsb];
  out.rsb = c.header[orl::rws::kSlotRsb];
  out.advance = c.header[orl::rws::kSlotAdvance];
  f.close();
  return out;
}

bool Has(const std::vector<WindowEntry>& list, const std::function<bool(const WindowEntry&)>& pred) {
  return std::any_of(list.begin(), list.end(), pred);
}
auto Class(const std::string& cls) {
  return [cls](const WindowEntry& e) { return e.cls == cls && e.visible; };
}
auto BarItem(const std::string& text) {
  return [text](const WindowEntry& e) { return e.cls == "menubar-item" && e.text == text; };
}
auto Control(const std::string& cls, int id) {
  return [cls, id](const WindowEntry& e) { return e.cls == cls && e.id == id && e.visible; };
}

// A started program on its own display with one imported font.
class GlimretDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override {
    if (!fs::exists(kSerif) || !fs::exists(kSans)) GTEST_SKIP() << "fonts-liberation2 is not installed";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool << " (scripts/deps.sh)";
    session = std::make_unique<DesktopSession>(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(session->StartDisplay()) << session->Error();
    font = session->ImportFont(kSerif);
    ASSERT_FALSE(font.empty()) << session->Error();
  }
  // Starts the program on `args` and waits for its main window.
  void Start(const std::vector<std::string>& args, const std::string& title) {
    ASSERT_TRUE(session->StartProgram(args)) << session->Error();
    ASSERT_NE(session->WaitForTitle("^" + title + "$"), 0u) << session->Output();
    // The splash window stays until the first click, as for a user: a
    // click on the empty MDI area.
    session->Click(900, 900, 500);
    session->FocusMainWindow();
  }
  // The window manager's close of the main window ends the program with
  // status 0 within a few seconds (20 on a busy machine under the sanitizer).
  void CloseAndExpectTheEnd() {
    ASSERT_TRUE(session->CloseMainWindow()) << session->Error();
    const std::optional<int> status = session->WaitForExit(20000);
    if (!status) session->Shot("not-ended");
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close\n" << session->Output();
    EXPECT_EQ(*status, 0) << session->Output();
  }

  std::unique_ptr<DesktopSession> session;
  std::string font;
};

TEST_F(GlimretDesktop, EveryClassMadeByNameIsInTheProgram) {
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {"--named-classes"}, &out), 0) << out;
  for (const char* cls : {"FontAdminFrm", "MetricsFrmWnd", "CMetricsTableDlg", "CPrintOptionsDlg", "MetricsInputWnd",
                          "MetricsWnd", "MetricsInfoWnd"})
    EXPECT_NE(out.find(std::string(cls) + " created"), std::string::npos) << cls << "\n" << out;
}

// Double click, keys, undo, the menus of the editor and of the font window,
// and the close.
TEST_F(GlimretDesktop, DoubleClickOpensTheEditorWhoseKeysMoveUndoAndSave) {
  const Char before = ReadCharacter(font, kCharA);
  ASSERT_TRUE(before.ok && !before.x.empty());
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  // The font window's menu, with Save Font As and an enabled Exit.
  auto view = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(view.has_value());
  EXPECT_FALSE(Has(session->Windows(), BarItem("&Tools")));
  session->Shot("1-font-window");

  // A double click on the first cell opens the editor of A, with the focus.
  session->DoubleClick(view->x + 15, view->y + 20);
  auto editor = session->WaitFor([](const WindowEntry& e) { return e.cls == "ViewCharEditor" && e.focus; });
  ASSERT_TRUE(editor.has_value()) << "no editor after the double click";
  EXPECT_TRUE(session->WaitFor(Class("ViewCharFrame")).has_value());
  // The main window shows the editor's menus; their keys read as Qt writes them.
  EXPECT_TRUE(Has(session->Windows(), BarItem("&Tools")));
  session->Shot("2-editor");
  session->FocusMainWindow();
  session->Keys({"ctrl+a", "Right", "ctrl+s"}, 500);
  const Char moved = ReadCharacter(font, kCharA);
  ASSERT_TRUE(moved.ok);
  ASSERT_EQ(moved.x.size(), before.x.size());
  EXPECT_NE(moved.x, before.x) << "Ctrl+A, Right, Ctrl+S left A as it was";
  EXPECT_EQ(moved.y, before.y);
  session->Shot("3-moved");
  session->Keys({"ctrl+z", "ctrl+s"}, 500);
  const Char undone = ReadCharacter(font, kCharA);
  EXPECT_EQ(undone.x, before.x) << "Ctrl+Z did not bring A back";
  EXPECT_EQ(undone.y, before.y);

  // The editor's menus read their keys as Qt writes them.
  ASSERT_TRUE(session->ChooseMenu("&Tools", "Arrow\tAlt+A")) << "no \"Arrow\\tAlt+A\" in Tools";
  session->Shot("4-tools-menu");
  // Closing the last editor (the close button at the right end of its
  // window's title bar) brings back the font window's menus.
  auto frame = session->WaitFor(Class("ViewCharFrame"));
  ASSERT_TRUE(frame.has_value());
  session->Click(frame->x + frame->width - 12, frame->y - 12, 1000);
  auto bar = session->Windows();
  EXPECT_FALSE(Has(bar, Class("ViewCharFrame"))) << "the editor stayed open";
  EXPECT_FALSE(Has(bar, BarItem("&Tools")));
  EXPECT_FALSE(Has(bar, BarItem("&Special")));
  EXPECT_FALSE(Has(bar, BarItem("&Background")));
  EXPECT_TRUE(Has(bar, BarItem("&Batch")));
  session->Shot("5-editor-closed");

  CloseAndExpectTheEnd();
  EXPECT_TRUE(fs::exists(session->ProfilePath())) << "no profile after the close";
}

TEST_F(GlimretDesktop, FileMenuSavesAsAndExitEndsTheProgramThatStartsAgain) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  // The File menu holds Save Font As and an enabled Exit.
  {
    const std::vector<WindowEntry> items = session->OpenMenu("&File");
    ASSERT_FALSE(items.empty()) << "the File menu did not open";
    EXPECT_TRUE(Has(items, [](const WindowEntry& e) {
      return e.cls == "menu-item" && e.text == "Save Font &As...\tCtrl+Shift+S" && e.enabled;
    })) << "no Save Font As in File";
    EXPECT_TRUE(Has(items, [](const WindowEntry& e) { return e.cls == "menu-item" && e.text == "E&xit" && e.enabled; }))
        << "File > Exit is not enabled";
    session->Shot("1-file-menu");
    session->Keys({"Escape"}, 500);
  }
  CloseAndExpectTheEnd();
  ASSERT_TRUE(fs::exists(session->ProfilePath()));
  // A second start with the font shows it (no invisible program takes it).
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  EXPECT_TRUE(session->WaitFor(Class("CGlimretView")).has_value());
  session->Shot("2-second-start");
  // File > Exit ends it too.
  ASSERT_TRUE(session->ChooseMenu("&File", "E&xit"));
  const std::optional<int> status = session->WaitForExit(10000);
  ASSERT_TRUE(status.has_value()) << "File > Exit did not end the program\n" << session->Output();
  EXPECT_EQ(*status, 0);
}

// The font window maximised in a larger main window: more columns of the
// same cells, and a vertical scroll bar at the window's right edge.
TEST_F(GlimretDesktop, MaximisedFontWindowShowsMoreColumnsAndAScrollBar) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  auto before = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(before.has_value());
  // The columns: the cells (30 x 45 windows) of the window's first row.
  auto columns = [&](const WindowEntry& view) {
    int n = 0;
    for (const WindowEntry& e : session->Windows())
      n += e.cls == "CWnd" && e.visible && e.width == 30 && e.height == 45 && e.y == view.y &&
           e.x + e.width <= view.x + view.width;
    return n;
  };
  const int narrow = columns(*before);
  session->Shot("1-font-window");
  const unsigned long main = session->WaitForTitle("^Glimret", 5000);
  ASSERT_NE(main, 0u);
  std::string out;
  ASSERT_EQ(session->Run("xdotool", {"windowsize", std::to_string(main), "1260", "1000"}, &out), 0) << out;
  Sleep(800);
  // A double click on the font window's title bar maximises it.
  session->DoubleClick(before->x + 60, before->y - 12, 1200);
  auto after = session->WaitFor(
      [&](const WindowEntry& e) { return e.cls == "CGlimretView" && e.visible && e.width > before->width + 300; });
  session->Shot("2-font-window-maximised");
  ASSERT_TRUE(after.has_value()) << "the font window did not grow";
  const int wide = columns(*after);
  EXPECT_GT(wide, narrow + 10) << narrow << " columns before, " << wide << " maximised";
  auto bar = session->WaitFor([&](const WindowEntry& e) {
    return e.cls == "QScrollBar" && e.visible && e.text.rfind("vertical 0..", 0) == 0 &&
           e.x + e.width == after->x + after->width;
  });
  EXPECT_TRUE(bar.has_value()) << "no vertical scroll bar at the font window's right edge";
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, MetricsEditorShowsTheLineWithItsSideBearings) {
  const Char a = ReadCharacter(font, kCharA);
  ASSERT_TRUE(a.ok);
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("F&ont", "Metrics Editor"));
  auto input = session->WaitFor(Control("CEdit", 1075));
  ASSERT_TRUE(input.has_value()) << "the Metrics Editor has no text line";
  ASSERT_TRUE(session->WaitFor(Class("MetricsInputWnd")).has_value());
  auto view = session->WaitFor(Class("MetricsWnd"));
  ASSERT_TRUE(view.has_value());
  ASSERT_TRUE(session->WaitFor(Class("MetricsInfoWnd")).has_value());
  session->Click(input->cx(), input->cy());
  session->Type("AV");
  session->Keys({"Return"});
  // A click inside the first character's box selects A.
  session->Click(view->x + view->width / 10, view->y + view->height / 3, 800);
  session->Shot("1-metrics-av");
  auto text = [&](int id) {
    auto e = session->WaitFor(Control("CEdit", id), 2000);
    return e ? e->text : std::string("<none>");
  };
  EXPECT_EQ(text(1075), "AV");
  EXPECT_EQ(text(1077), "A");
  EXPECT_EQ(text(1064), std::to_string(kCharA));
  EXPECT_EQ(text(1126), std::to_string(static_cast<int>(a.lsb)));
  EXPECT_EQ(text(1128), std::to_string(static_cast<int>(a.rsb)));
  EXPECT_EQ(text(1127), std::to_string(static_cast<int>(a.advance)));

  // Metrics Table of the font window (a click on it makes it the active
  // window) opens its dialog over the font.
  auto fontView = session->WaitFor(Class("CGlimretView"));
  ASSERT_TRUE(fontView.has_value());
  session->Click(fontView->x + 15, fontView->y + 20);
  ASSERT_TRUE(session->ChooseMenu("F&ont", "Metrics Table"));
  EXPECT_TRUE(session->WaitFor(Class("CMetricsTableDlg")).has_value()) << "Metrics Table showed nothing";
  session->Shot("2-metrics-table");
  session->Keys({"Escape"}, 600);
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, TipOfTheDayReadsTheInstalledTips) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("&Help", "Ti&p of the Day..."));
  auto tip = session->WaitFor(Control("CStatic", 1004));
  ASSERT_TRUE(tip.has_value());
  session->Shot("1-tip");
  EXPECT_NE(tip->text.find("Double-click"), std::string::npos) << tip->text;
  session->Keys({"Escape"}, 600);
  CloseAndExpectTheEnd();
}

// One user on two displays: each display keeps its own program; a second
// start on the same display hands its font over and ends.
TEST_F(GlimretDesktop, ProgramsOnTwoDisplaysStayApart) {
  const std::string sans = session->ImportFont(kSans);
  ASSERT_FALSE(sans.empty()) << session->Error();
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  DesktopSession other(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-2");
  ASSERT_TRUE(other.StartDisplay()) << other.Error();
  other.ShareUserWith(*session);
  ASSERT_TRUE(other.StartProgram({sans}));
  EXPECT_NE(other.WaitForTitle("^Glimret - LiberationSans-Regular.be$"), 0u)
      << "the second display shows no program of its own\n"
      << other.Output();
  EXPECT_TRUE(other.Running());
  EXPECT_EQ(session->TitleOf(session->WaitForTitle("^Glimret")), "Glimret - LiberationSerif-Regular.be");
  other.Shot("other-display");
  // The same display: the font goes to the running program.
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {sans}, &out), 0) << out;
  EXPECT_NE(session->WaitForTitle("^Glimret - LiberationSans-Regular.be$", 10000), 0u);
  session->Shot("handed-over");
  ASSERT_TRUE(other.CloseMainWindow());
  EXPECT_EQ(other.WaitForExit(10000), std::optional<int>(0));
  CloseAndExpectTheEnd();
}

TEST_F(GlimretDesktop, PrintWithoutAPrinterWritesAPdf) {
  const std::string pdf = fs::path(font).replace_extension(".pdf").string();
  std::string out;
  EXPECT_EQ(session->Run(GlimretProgram(), {"/p", font}, &out, 120000), 0) << out;
  ASSERT_TRUE(fs::exists(pdf)) << out;
  EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_NE(out.find(pdf), std::string::npos) << out;
  std::string info;
  EXPECT_EQ(session->Run("pdfinfo", {pdf}, &info), 0) << info;
  // A font that cannot be opened prints nothing: the message, and a
  // status that says so.
  ASSERT_TRUE(session->StartProgram({"/p", session->Folder() + "/none.be"}));
  auto box = session->WaitFor(Class("QMessageBox"), 20000);
  ASSERT_TRUE(box.has_value()) << "no message about the missing font\n" << session->Output();
  EXPECT_NE(box->text.find("none.be"), std::string::npos) << box->text;
  session->Shot("missing-font");
  auto ok = session->WaitFor([](const WindowEntry& e) { return e.cls == "button" && e.visible; });
  ASSERT_TRUE(ok.has_value());
  session->Click(ok->cx(), ok->cy());
  const std::optional<int> status = session->WaitForExit(15000);
  ASSERT_TRUE(status.has_value()) << session->Output();
  EXPECT_NE(*status, 0);
}

TEST_F(GlimretDesktop, IdleWithTheStatusBarUsesNoCpu) {
  Start({font}, "Glimret - LiberationSerif-Regular.be");
  ASSERT_TRUE(session->ChooseMenu("&View", "&Status Bar"));
  ASSERT_TRUE(session->WaitFor(Class("CStatusBar")).has_value()) << "no status bar";
  session->Click(1000, 600);  // the pointer rests over the empty MDI area
  Sleep(2000);
  const long t0 = session->CpuTicks();
  Sleep(10000);
  const long t1 = session->CpuTicks();
  session->Shot("status-bar");
  ASSERT_GE(t0, 0);
  const double share = static_cast<double>(t1 - t0) / static_cast<double>(DesktopSession::TicksPerSecond()) / 10.0;
  RecordProperty("idle_cpu_share", std::to_string(share));
  std::printf("idle CPU over 10 s: %.2f %% of a core (%ld ticks)\n", share * 100.0, t1 - t0);
  EXPECT_LT(share, 0.02);
  CloseAndExpectTheEnd();
}

}  // namespace
}  // namespace glimret::desktop
