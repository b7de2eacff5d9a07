// The started program's frame as a user meets it: its title, its
// accelerator table (128), an enabled File > Exit that closes the main
// window, the menu bar back to the font windows' menu once the last editor
// is gone, the hand-over socket of one user and one display in the user's
// private runtime folder, and the tips found beside the program.
#include <sys/stat.h>

#include <QMenu>
#include <QMenuBar>
#include <cstdlib>

#include "editor/app/tests/app_fixture.h"
#include "editor/app/tips.h"
#include "platform/gui/cmdui.h"

namespace glimret::test {
namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

TEST_F(AppTest, TheMainWindowHasItsTitleAndTheAcceleratorTable) {
  ASSERT_TRUE(Start());
  CMainFrame* main = Main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->GetWindowText(), "Glimret");
  ASSERT_NE(main->m_hAccelTable, nullptr);
  EXPECT_EQ(main->m_hAccelTable, LoadAccelerators(nullptr, MAKEINTRESOURCE(kAccelMain)));
  // A font's window adds its name.
  ASSERT_NE(app->OpenDocumentFile(CopyFont(SyntheticFont(3), "titled.be").c_str()), nullptr);
  orl::gui::test::Pump();
  EXPECT_EQ(main->GetWindowText(), "Glimret - titled.be");
}

TEST_F(AppTest, FileExitIsEnabledAndClosesTheMainWindow) {
  ASSERT_TRUE(Start());
  CMainFrame* main = Main();
  ASSERT_NE(main, nullptr);
  // The File menu as it opens: Save Font As and an enabled Exit.
  QMenuBar* bar = main->GetMenuBarWidget();
  ASSERT_NE(bar, nullptr);
  QMenu* file = nullptr;
  for (QAction* a : bar->actions())
    if (a->text() == "&File") file = a->menu();
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  QAction* exit = nullptr;
  bool saveAs = false;
  for (QAction* a : file->actions()) {
    if (a->text() == "E&xit") exit = a;
    saveAs = saveAs || a->text() == "Save Font &As...\tCtrl+Shift+S";
  }
  EXPECT_TRUE(saveAs);
  ASSERT_NE(exit, nullptr);
  EXPECT_TRUE(exit->isEnabled());
  exit->trigger();
  orl::gui::test::Pump();
  EXPECT_EQ(app->m_pMainWnd, nullptr) << "File > Exit left the main window";
}

TEST_F(AppTest, TheLastEditorsEndBringsBackTheFontWindowsMenu) {
  ASSERT_TRUE(Start());
  CMainFrame* main = Main();
  ASSERT_NE(main, nullptr);
  CMenu* fontMenu = main->GetMenuBar();
  // Two editors: the editor's menu stays until both are gone.
  CFrameWnd first, second;
  main->SetMenuBar(&main->m_menuEditor);
  app->m_editorFrames.AddTail(&first);
  app->m_editorFrames.AddTail(&second);
  app->RemoveEditorFrame(&first);
  EXPECT_EQ(main->GetMenuBar(), &main->m_menuEditor);
  app->RemoveEditorFrame(&second);
  EXPECT_EQ(main->GetMenuBar(), fontMenu);
  EXPECT_NE(main->GetMenuBar(), &main->m_menuEditor);
}

TEST(InstanceSocket, OneUserOneDisplayInThePrivateRuntimeFolder) {
  const std::string runtime = FreshDir("runtime");
  ::chmod(runtime.c_str(), 0700);
  ScopedEnv root("ORL_CONFIG_ROOT", nullptr);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv qpa("QT_QPA_PLATFORM", "xcb");
  auto name = [](const char* display) {
    ScopedEnv d("DISPLAY", display);
    return InstanceSocketName();
  };
  const std::string five = name(":5");
  EXPECT_EQ(five.rfind(runtime + "/", 0), 0u) << five;
  EXPECT_NE(five, name(":6"));
  EXPECT_NE(five, name("otherhost:5"));
  // The screen and the socket's spelling name the same display.
  EXPECT_EQ(five, name(":5.0"));
  EXPECT_EQ(five, name("unix:5.1"));
  // A Wayland session is keyed by its socket, whatever X server runs beside it.
  {
    ScopedEnv wl("WAYLAND_DISPLAY", "wayland-1");
    ScopedEnv qpa2("QT_QPA_PLATFORM", nullptr);
    EXPECT_EQ(name(":5"), name(":6"));
    EXPECT_NE(name(":5"), five);
  }
  // Another user's runtime folder is another socket.
  const std::string other = FreshDir("runtime_other");
  ::chmod(other.c_str(), 0700);
  ScopedEnv xdg2("XDG_RUNTIME_DIR", other.c_str());
  EXPECT_NE(five, name(":5"));
  EXPECT_LE(name(":5").size(), 107u);
}

TEST_F(AppTest, TipsComeFromBesideTheProgramWhenTheFolderHasNone) {
  ASSERT_TRUE(Start());
  const fs::path cwd = fs::current_path();
  const std::string work = FreshDir("tips_cwd");
  fs::current_path(work);
  WriteBytes(dir + "/tips.txt", "; the program's tips\nInstalled tip\n");
  {
    CTipOfTheDayDlg dlg;
    EXPECT_STREQ(dlg.m_strTip.GetString(), "Installed tip\n");
  }
  // The current folder's own come first.
  WriteBytes(work + "/tips.txt", "Local tip\n");
  {
    CTipOfTheDayDlg dlg;
    EXPECT_STREQ(dlg.m_strTip.GetString(), "Local tip\n");
  }
  fs::current_path(cwd);
}

}  // namespace
}  // namespace glimret::test
