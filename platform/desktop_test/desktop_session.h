// One of the suite's real programs (glimret, orlisk) on a private X
// display, driven as a user drives it: a session starts Xvfb on a display
// number the server picks itself (-displayfd), starts the program with a
// home, settings, data and runtime folder of its own, and gives it input
// only through X: xdotool's pointer and keys, and the window manager's close
// (wm_close, WM_DELETE_WINDOW). What the program shows is read through its
// window list (the program's variable, e.g. GLIMRET_WINDOW_LIST, and
// SIGUSR1, platform/gui/window_list.h), the X window titles and screenshots;
// what it does, through its files, its exit status and its CPU time in /proc.
//
//   DesktopSession s("metrics", glimret);   // test-output/glimret-desktop/metrics
//   ASSERT_TRUE(s.StartDisplay());
//   const std::string font = s.ImportFont("/usr/share/fonts/.../LiberationSerif-Regular.ttf");
//   ASSERT_TRUE(s.StartProgram({font}));
//   ASSERT_TRUE(s.WaitForTitle("Glimret - "));
//   auto cell = s.WaitFor([](const WindowEntry& e) { return e.cls == "CGlimretView"; });
//   s.DoubleClick(cell->rect.x + 15, cell->rect.y + 20);
//   s.Keys({"ctrl+a", "Right", "ctrl+s"});
//   s.Shot("after-move");                    // test-output/glimret-desktop/metrics/after-move.png
//   ASSERT_TRUE(s.CloseMainWindow());
//   EXPECT_EQ(s.WaitForExit(10000), 0);
//
// A new step of a desktop test is a TEST in the program's desktop test (or
// a file beside it) that makes its own session; helpers that several steps
// or programs share belong here. The folder of a session is emptied when it starts and
// kept afterwards, for a look at the screenshots.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orl::desktop {

void Sleep(int ms);
std::string ReadAll(const std::string& path);  // "" when unreadable

// One line of the program's window list.
struct WindowEntry {
  int depth = 0;
  std::string cls;  // run-time class, or "menubar-item" / "menu-item" / "QScrollBar"
  int id = 0;
  bool visible = false;
  bool enabled = true;  // menu items and windows
  bool focus = false;
  int x = 0, y = 0, width = 0, height = 0;  // on the screen
  std::string text;
  // The middle of the window or item, where a click goes.
  int cx() const { return x + width / 2; }
  int cy() const { return y + height / 2; }
};

// The program a session runs.
struct DesktopProgram {
  std::string path;           // the binary
  std::string name;           // "glimret": its log <name>.log, its sessions under test-output/<name>-desktop
  std::string mainTitle;      // regular expression of its main window's title ("^Glimret")
  std::string listVariable;   // the environment variable of its window list
};

class DesktopSession {
 public:
  // The session's folder is test-output/<program>-desktop/<name> of the build.
  DesktopSession(const std::string& name, DesktopProgram program);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // The same user as `other` (its home, settings and runtime folders) on
  // this session's own display: call before StartProgram.
  void ShareUserWith(const DesktopSession& other);

  // Starts the private X server; false (with Error()) when it cannot.
  bool StartDisplay(int width = 1280, int height = 1024);
  std::string Display() const { return display_; }
  const std::string& Folder() const { return folder_; }
  std::string Home() const { return home_; }
  // A folder of the session under /tmp, for paths a program keeps short
  // (a folder dialog's answer of at most 259 bytes), however deep the build
  // folder is; removed with the session.
  const std::string& ShortFolder() const { return short_; }
  const std::string& Error() const { return error_; }

  // A BE font made from a TrueType or Type 1 font by the project's own
  // importer (wrxbase --convert be --standard) into the session's folder;
  // "" on failure (Error() says why).
  std::string ImportFont(const std::string& source);

  // Starts the program with the arguments (the session's environment, input
  // from /dev/null); false when it does not start.
  bool StartProgram(const std::vector<std::string>& args);
  qint64 Pid() const;
  bool Running() const;
  // Waits for the program to end; its exit status, or nullopt when it is
  // still running after `ms` (or was killed by a signal).
  std::optional<int> WaitForExit(int ms);
  // What the program wrote on stdout and stderr so far.
  std::string Output();

  // Runs another program in the session's environment to its end: its
  // exit status (-1 when it did not end within `ms`), output in `out`.
  int Run(const std::string& program, const std::vector<std::string>& args, std::string* out = nullptr,
          int ms = 30000);

  // A visible X window of the program whose title the regular expression
  // finds (case counts); 0 when none shows up in `ms`.
  unsigned long WaitForTitle(const std::string& pattern, int ms = 15000);
  std::string TitleOf(unsigned long window);

  // The window list as the program writes it now; empty when it does not
  // answer within `ms`.
  std::vector<WindowEntry> Windows(int ms = 5000);
  // The first entry the predicate takes, asked again until `ms` ran out.
  std::optional<WindowEntry> WaitFor(const std::function<bool(const WindowEntry&)>& pred, int ms = 10000);

  // Input through the X server (xdotool); each waits `settleMs` after.
  void Click(int x, int y, int settleMs = 300);
  void DoubleClick(int x, int y, int settleMs = 800);
  // A click with a modifier key held ("shift", "ctrl").
  void ClickWith(const std::string& modifier, int x, int y, int settleMs = 300);
  void Keys(const std::vector<std::string>& keys, int settleMs = 300);  // "ctrl+a", "Right", "Return"
  void Type(const std::string& text, int settleMs = 300);
  // Opens the menu-bar item's menu (by its text, "&File"); the menu's
  // items, empty when it did not open. Escape closes it again.
  std::vector<WindowEntry> OpenMenu(const std::string& bar);
  // Opens the menu-bar item and clicks the item of its menu, both by their
  // texts as the menus show them ("F&ont", "Metrics Editor"); false when
  // one of them is not there or is disabled.
  bool ChooseMenu(const std::string& bar, const std::string& item);
  // Gives the X focus to the program's main window, or to another of its
  // windows (there is no window manager to do it on a click).
  void FocusMainWindow();
  void Focus(unsigned long window);

  // A PNG of the whole screen in the session's folder; its path ("" when
  // import failed).
  std::string Shot(const std::string& name);

  // Sends the window manager's close to the window (wm_close); false when
  // the window takes no WM_DELETE_WINDOW.
  bool Close(unsigned long window);
  bool CloseMainWindow() { return Close(WaitForTitle(program_info_.mainTitle, 5000)); }

  // The program's user and system CPU time so far, in clock ticks
  // (/proc/<pid>/stat), and the ticks a second.
  long CpuTicks() const;
  static long TicksPerSecond();

 private:
  std::string Xdotool(const std::vector<std::string>& args);
  // The program has set up its window-list signal (/proc/<pid>/status).
  bool CatchesWindowListSignal() const;

  DesktopProgram program_info_;
  std::string folder_, home_, short_, display_, error_;
  QString ownRuntime_;
  QProcessEnvironment env_;
  std::unique_ptr<QProcess> server_, program_;
};

// The build's programs the sessions use.
std::string WrxbaseProgram();
std::string WmCloseProgram();
// A program of the build's bin folder.
std::string BuildProgram(const std::string& name);

}  // namespace orl::desktop
