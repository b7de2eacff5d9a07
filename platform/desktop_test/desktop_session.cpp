/*
 * Runs a desktop program in a private X display and drives it as a user would. A session prepares
 * its own home, runtime folder and environment; StartDisplay then adds the display's name to that
 * environment, which StartProgram and the helper tools pick up, so the display must come first.
 * Input goes through xdotool, while the program itself reports its windows: a signal asks for the
 * list, which it writes to a file that is parsed here. Methods poll with time limits, and several
 * leave the reason for a failure in error_.
 */
#include "platform/desktop_test/desktop_session.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace orl::desktop {
namespace fs = std::filesystem;

std::string BuildProgram(const std::string& name) { return std::string(ORL_BINARY_DIR) + "/bin/" + name; }
std::string WrxbaseProgram() { return BuildProgram("wrxbase"); }
std::string WmCloseProgram() { return ORL_WM_CLOSE; }

namespace {

QStringList Args(const std::vector<std::string>& args) {
  QStringList out;
  for (const std::string& a : args) out << QString::fromStdString(a);
  return out;
}


// `key="quoted \"text\""` or `key=value` out of a window-list line.
std::string Field(const std::string& line, const std::string& key) {
  // The leading space keeps a key from matching the end of a longer one: "id" must not be found
  // inside "grid=".
  const std::string k = " " + key + "=";
  const std::size_t at = line.find(k);
  if (at == std::string::npos) return {};
  std::size_t p = at + k.size();
  if (p < line.size() && line[p] == '"') {
    std::string out;
    for (++p; p < line.size() && line[p] != '"'; ++p) {
      // A backslash followed by n becomes a line break; any other escaped character stands for
      // itself, so an escaped quote does not end the value.
      if (line[p] == '\\' && p + 1 < line.size()) {
        ++p;
        out += line[p] == 'n' ? '\n' : line[p];
      } else {
        out += line[p];
      }
    }
    return out;
  }
  // An unquoted value runs to the next space or to the end of the line.
  const std::size_t end = line.find(' ', p);
  return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
}

// Two spaces of indent make one level, then comes the class, then the fields. The line "  button
// id=5 enabled=0 rect=10,20,80,24" gives depth 1, class "button", id 5, a disabled entry and its
// rectangle.
WindowEntry ParseLine(const std::string& line) {
  WindowEntry e;
  std::size_t indent = line.find_first_not_of(' ');
  if (indent == std::string::npos) indent = 0;
  e.depth = static_cast<int>(indent / 2);
  const std::size_t sp = line.find(' ', indent);
  e.cls = line.substr(indent, sp == std::string::npos ? std::string::npos : sp - indent);
  // Keeps the space after the class, because Field looks for a space before each key.
  const std::string rest = sp == std::string::npos ? std::string() : line.substr(sp);
  e.id = std::atoi(Field(rest, "id").c_str());
  e.visible = Field(rest, "visible") == "1";
  // The defaults differ: without the field an entry counts as enabled, but not as visible or
  // focused.
  e.enabled = Field(rest, "enabled") != "0";
  e.focus = Field(rest, "focus") == "1";
  std::sscanf(Field(rest, "rect").c_str(), "%d,%d,%d,%d", &e.x, &e.y, &e.width, &e.height);
  e.text = Field(rest, "text");
  // Menu items are visible while their menu is open.
  if (e.cls.find("menu") != std::string::npos) e.visible = true;
  return e;
}

}  // namespace

void Sleep(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

// A file that cannot be opened gives an empty string, which callers treat as no data. Reading to
// the end instead of asking for a size also suits /proc files, which report a size of 0.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The folder is built from program_info_ because the parameter has already been moved from, so
// program_info_ has to be declared before folder_. An earlier run's folder of the same program and
// name is wiped, so two live sessions must not share both.
DesktopSession::DesktopSession(const std::string& name, DesktopProgram program)
    : program_info_(std::move(program)),
      folder_(std::string(ORL_BINARY_DIR) + "/test-output/" + program_info_.name + "-desktop/" + name) {
  std::error_code ec;
  fs::remove_all(folder_, ec);
  for (const char* sub : {"home/.config", "home/.local/share", "home/.cache", "fonts"})
    fs::create_directories(folder_ + "/" + sub, ec);
  // The runtime folder (the program's instance socket) lives under /tmp:
  // a socket path must stay short, however deep the build folder is.
  char runtime[] = "/tmp/orl-desktop-run-XXXXXX";
  // mkdtemp writes the final name over the X characters, so the template has to be a writable
  // array.
  const char* made = ::mkdtemp(runtime);
  char shortFolder[] = "/tmp/orl-desktop-XXXXXX";
  if (::mkdtemp(shortFolder) != nullptr) short_ = shortFolder;
  // Starts from the caller's environment, so PATH and the like still work, and then replaces what
  // would tie the program to the real user or desktop.
  env_ = QProcessEnvironment::systemEnvironment();
  env_.remove("ORL_CONFIG_ROOT");  // the program keeps its settings under the session's home
  env_.remove("WAYLAND_DISPLAY");
  env_.remove("SESSION_MANAGER");
  const std::string home = folder_ + "/home";
  env_.insert("HOME", QString::fromStdString(home));
  env_.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
  env_.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
  env_.insert("XDG_CACHE_HOME", QString::fromStdString(home + "/.cache"));
  // When no folder could be made, the inherited runtime folder stays in use and ownRuntime_ stays
  // empty, so the destructor does not delete it.
  if (made != nullptr) env_.insert("XDG_RUNTIME_DIR", made), ownRuntime_ = made;
  home_ = folder_ + "/home";
  env_.insert("QT_QPA_PLATFORM", "xcb");
  // Tells the program where to write its window list; Windows() reads the same path.
  env_.insert(QString::fromStdString(program_info_.listVariable), QString::fromStdString(folder_ + "/windows.txt"));
  // The X keymap library trips the sanitizer's strict string checks and
  // keeps its allocations: neither is the program's to answer for.
  env_.insert("ASAN_OPTIONS", "detect_leaks=0:strict_string_checks=0:abort_on_error=0");
}

// The program goes before the display, since it is a client of it. The session folder is kept, so
// logs and screenshots can be read after the test.
DesktopSession::~DesktopSession() {
  if (program_ && program_->state() != QProcess::NotRunning) {
    program_->kill();
    program_->waitForFinished(5000);
  }
  if (server_ && server_->state() != QProcess::NotRunning) {
    // Xvfb is first asked to end so that it can remove its own lock and socket files; it is killed
    // only after five seconds.
    server_->terminate();
    if (!server_->waitForFinished(5000)) server_->kill(), server_->waitForFinished(2000);
  }
  std::error_code ec;
  // The prefix checks keep the recursive delete away from an empty or unexpected path.
  if (ownRuntime_.startsWith("/tmp/orl-desktop-run-")) fs::remove_all(ownRuntime_.toStdString(), ec);
  if (short_.rfind("/tmp/orl-desktop-", 0) == 0) fs::remove_all(short_, ec);
}

bool DesktopSession::StartDisplay(int width, int height) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) {
    error_ = "no Xvfb (scripts/deps.sh installs it)";
    return false;
  }
  server_ = std::make_unique<QProcess>();
  // The display number arrives on standard output, so messages on standard error must not mix with
  // it.
  server_->setProcessChannelMode(QProcess::SeparateChannels);
  // With -displayfd the server picks a free display and writes its number to the given descriptor,
  // here 1, so sessions running side by side do not fight over a fixed number.
  server_->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                        QString("%1x%2x24").arg(width).arg(height)});
  if (!server_->waitForStarted(10000)) {
    error_ = "Xvfb did not start";
    return false;
  }
  QElapsedTimer t;
  t.start();
  while (!server_->canReadLine() && t.elapsed() < 15000) server_->waitForReadyRead(500);
  // The line is empty when the server ended or the wait ran out; the server's own error text then
  // goes into error_.
  const std::string n = server_->readLine().trimmed().toStdString();
  if (n.empty()) {
    error_ = "Xvfb named no display: " + server_->readAllStandardError().toStdString();
    return false;
  }
  display_ = ":" + n;
  env_.insert("DISPLAY", QString::fromStdString(display_));
  return true;
}

std::string DesktopSession::ImportFont(const std::string& source) {
  const std::string dir = folder_ + "/fonts";
  std::string out;
  // The converter runs without a display, so a font can be imported before StartDisplay. The saved
  // environment is put back before the result is checked, so a failure does not leave the session
  // offscreen.
  QProcessEnvironment keep = env_;
  env_.insert("QT_QPA_PLATFORM", "offscreen");
  const int status = Run(WrxbaseProgram(), {"--convert", "be", "--to", dir, "--standard", source}, &out, 120000);
  env_ = keep;
  // The result is expected under the source's name: "x/Demo.ttf" becomes "fonts/Demo.be". A clean
  // exit without that file still counts as a failure.
  const std::string be = dir + "/" + fs::path(source).stem().string() + ".be";
  if (status != 0 || !fs::exists(be)) {
    error_ = "wrxbase --convert failed (" + std::to_string(status) + "): " + out;
    return "";
  }
  return be;
}

bool DesktopSession::StartProgram(const std::vector<std::string>& args) {
  // One program at a time; after it has ended, a new start replaces the old process object.
  if (program_ && program_->state() != QProcess::NotRunning) {
    error_ = "the program runs already";
    return false;
  }
  program_ = std::make_unique<QProcess>();
  // The environment is copied here, so later changes to it reach only the next start.
  program_->setProcessEnvironment(env_);
  program_->setWorkingDirectory(QString::fromStdString(Home()));
  program_->setStandardInputFile(QProcess::nullDevice());
  // Into a file: a pipe nobody reads would stop the program once full.
  const QString log = QString::fromStdString(folder_ + "/" + program_info_.name + ".log");
  // Appending keeps the output of earlier starts in the same session, so Output() returns all of
  // it together.
  program_->setStandardOutputFile(log, QIODevice::Append);
  program_->setStandardErrorFile(log, QIODevice::Append);
  program_->start(QString::fromStdString(program_info_.path), Args(args));
  if (!program_->waitForStarted(10000)) {
    error_ = program_info_.name + " did not start: " + program_->errorString().toStdString();
    return false;
  }
  return true;
}

qint64 DesktopSession::Pid() const { return program_ ? program_->processId() : 0; }
bool DesktopSession::Running() const { return program_ && program_->state() == QProcess::Running; }

// An empty result covers three cases: nothing was started, the program is still running after the
// wait, or it crashed. Only a normal exit gives a code.
std::optional<int> DesktopSession::WaitForExit(int ms) {
  if (!program_) return std::nullopt;
  // The state is checked first because waitForFinished also returns false for a process that has
  // already ended.
  if (program_->state() != QProcess::NotRunning && !program_->waitForFinished(ms)) return std::nullopt;
  if (program_->exitStatus() != QProcess::NormalExit) return std::nullopt;
  return program_->exitCode();
}

std::string DesktopSession::Output() { return ReadAll(folder_ + "/" + program_info_.name + ".log"); }

// Lets two sessions act as the same user, with common settings and a common runtime folder. It
// must come before StartProgram. Display, window list and log stay separate. The other session has
// to live longer than this one's program, because its destructor removes the shared runtime
// folder.
void DesktopSession::ShareUserWith(const DesktopSession& other) {
  for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    env_.insert(key, other.env_.value(key));
  home_ = other.Home();
}

// Returns the exit code, or -1 when the program did not start, ran out of time or crashed.
// Standard output and standard error arrive together in the output text.
int DesktopSession::Run(const std::string& program, const std::vector<std::string>& args, std::string* out, int ms) {
  QProcess p;
  p.setProcessEnvironment(env_);
  p.setWorkingDirectory(QString::fromStdString(Home()));
  p.setStandardInputFile(QProcess::nullDevice());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QString::fromStdString(program), Args(args));
  if (!p.waitForStarted(10000)) {
    if (out) *out = "cannot start " + program;
    return -1;
  }
  const bool ended = p.waitForFinished(ms);
  if (!ended) p.kill(), p.waitForFinished(2000);
  // Read after a kill too, so the caller gets what a program wrote before it ran out of time.
  if (out) *out = p.readAll().toStdString();
  return ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The exit status is dropped: a search without a match is an ordinary result while polling, and
// callers go by the text.
std::string DesktopSession::Xdotool(const std::vector<std::string>& args) {
  std::string out;
  Run("xdotool", args, &out, 15000);
  return out;
}

// Returns the first visible window of the program whose title matches, or 0 when time runs out.
// The pattern is used by xdotool and by std::regex, so it must mean the same to both; it matches
// anywhere in the title unless it is anchored.
unsigned long DesktopSession::WaitForTitle(const std::string& pattern, int ms) {
  QElapsedTimer t;
  t.start();
  // xdotool matches names ignoring case ("glimret" is the palette's and
  // the message boxes' title): each candidate's title is matched again here.
  const std::regex re(pattern);
  do {
    if (Pid() > 0) {
      std::istringstream ids(Xdotool({"search", "--onlyvisible", "--pid", std::to_string(Pid()), "--name", pattern}));
      for (std::string id; std::getline(ids, id);) {
        // A line that is not a number, such as an error message mixed into the output, converts to
        // 0 and is skipped.
        const unsigned long w = std::strtoul(id.c_str(), nullptr, 10);
        if (w != 0 && std::regex_search(TitleOf(w), re)) return w;
      }
    }
    Sleep(100);
  } while (t.elapsed() < ms);
  return 0;
}

std::string DesktopSession::TitleOf(unsigned long window) {
  // xdotool ends its answer with a line break, which would spoil an exact comparison or a pattern
  // anchored at the end.
  std::string s = Xdotool({"getwindowname", std::to_string(window)});
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Asks the program for a fresh list. The time limit covers both waits together, and an empty list
// means that the program is not running or gave no answer in time.
std::vector<WindowEntry> DesktopSession::Windows(int ms) {
  std::vector<WindowEntry> out;
  if (!Running()) return out;
  const std::string file = folder_ + "/windows.txt";
  std::error_code ec;
  // The old list has to go before the signal is sent, because the file's return is the sign that
  // the program has answered.
  fs::remove(file, ec);
  QElapsedTimer t;
  t.start();
  // The signal goes only once the program catches it (before, it would end
  // the program).
  while (!CatchesWindowListSignal() && Running() && t.elapsed() < ms) Sleep(50);
  if (!CatchesWindowListSignal()) return out;
  ::kill(static_cast<pid_t>(Pid()), SIGUSR1);
  while (!fs::exists(file, ec) && t.elapsed() < ms) Sleep(50);
  std::istringstream in(ReadAll(file));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(ParseLine(line));
  return out;
}

// Polls at least once, even with a limit of 0. The limit is checked between polls, so a slow
// window list can make the wait longer than asked.
std::optional<WindowEntry> DesktopSession::WaitFor(const std::function<bool(const WindowEntry&)>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  do {
    for (const WindowEntry& e : Windows())
      if (pred(e)) return e;
    Sleep(200);
  } while (t.elapsed() < ms);
  return std::nullopt;
}

void DesktopSession::Click(int x, int y, int settleMs) {
  // Screen coordinates, in one xdotool call. The short pause gives the program time to handle the
  // pointer's move before the button goes down.
  Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"});
  Sleep(settleMs);
}

void DesktopSession::DoubleClick(int x, int y, int settleMs) {
  // 80 milliseconds between the clicks is short enough for them to count as a double click.
  Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "--repeat", "2", "--delay",
           "80", "1"});
  Sleep(settleMs);
}

void DesktopSession::ClickWith(const std::string& modifier, int x, int y, int settleMs) {
  // Press, click and release go in one command, so the modifier is not left down between calls.
  Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "keydown", modifier, "click", "1",
           "keyup", modifier});
  Sleep(settleMs);
}

void DesktopSession::Keys(const std::vector<std::string>& keys, int settleMs) {
  // Each key is sent alone and followed by the full pause, so three keys with a pause of 100 take
  // at least 300 milliseconds.
  for (const std::string& k : keys) {
    Xdotool({"key", k});
    Sleep(settleMs);
  }
}

void DesktopSession::Type(const std::string& text, int settleMs) {
  // Types the text literally, unlike Keys, which takes key names. At 50 milliseconds a character,
  // about 300 characters reach the 15 seconds that Xdotool allows, so longer text has to be split.
  Xdotool({"type", "--delay", "50", text});
  Sleep(settleMs);
}

// Opens the named menu and returns its items, trying up to three times because a click may be lost
// or may close a menu that was open.
std::vector<WindowEntry> DesktopSession::OpenMenu(const std::string& bar) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<WindowEntry> top =
        WaitFor([&](const WindowEntry& e) { return e.cls == "menubar-item" && e.text == bar; }, 5000);
    // A missing or disabled menu is not retried, as another click would not change it.
    if (!top || !top->enabled) return {};
    // Menus open in the active window (there is no window manager to make
    // the clicked window active).
    FocusMainWindow();
    Click(top->cx(), top->cy(), 500);
    QElapsedTimer t;
    t.start();
    // Items are awaited for two seconds, since the menu may appear some time after the click.
    do {
      std::vector<WindowEntry> items;
      for (const WindowEntry& e : Windows())
        if (e.cls == "menu-item") items.push_back(e);
      if (!items.empty()) return items;
      Sleep(200);
    } while (t.elapsed() < 2000);
    Keys({"Escape"});  // a click that opened nothing (or closed the menu)
  }
  return {};
}

// The first item with exactly this text decides. When it is disabled or missing, Escape closes the
// menu again, so the next action does not land in it.
bool DesktopSession::ChooseMenu(const std::string& bar, const std::string& item) {
  for (const WindowEntry& e : OpenMenu(bar)) {
    if (e.text != item) continue;
    if (!e.enabled) break;
    Click(e.cx(), e.cy(), 800);
    return true;
  }
  Keys({"Escape"});
  return false;
}

// When the window is not found the handle is 0, and Focus then only pauses.
void DesktopSession::FocusMainWindow() { Focus(WaitForTitle(program_info_.mainTitle, 5000)); }

void DesktopSession::Focus(unsigned long window) {
  // Sets the input focus directly: xdotool's windowactivate would need a window manager, and none
  // runs here.
  if (window != 0) Xdotool({"windowfocus", "--sync", std::to_string(window)});
  Sleep(200);
}

std::string DesktopSession::Shot(const std::string& name) {
  const std::string path = folder_ + "/" + name + ".png";
  std::string out;
  // Captures the whole display, so menus and dialogs outside the main window are in the picture
  // too. The result is an empty path when the capture fails.
  return Run("import", {"-window", "root", path}, &out, 30000) == 0 ? path : std::string();
}

bool DesktopSession::Close(unsigned long window) {
  if (window == 0) return false;
  std::string out;
  // The helper is given the window's id as a decimal number. This method does not itself wait for
  // the window to disappear.
  const int status = Run(WmCloseProgram(), {std::to_string(window)}, &out, 10000);
  if (status != 0) error_ = out;
  return status == 0;
}

bool DesktopSession::CatchesWindowListSignal() const {
  std::istringstream in(ReadAll("/proc/" + std::to_string(Pid()) + "/status"));
  for (std::string line; std::getline(in, line);)
    if (line.rfind("SigCgt:", 0) == 0) {
      // Skips the seven characters of "SigCgt:"; strtoull passes over the blank after it and reads
      // the mask as hexadecimal.
      const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
      // Signal n is bit n - 1 of the mask: where SIGUSR1 is 10, bit 9 is tested, which is 0x200.
      return (mask >> (SIGUSR1 - 1)) & 1u;
    }
  return false;
}

// User and system time of the program so far in clock ticks, or -1 when the process cannot be
// read. Two readings have to be subtracted to get the use over a span.
long DesktopSession::CpuTicks() const {
  const std::string stat = ReadAll("/proc/" + std::to_string(Pid()) + "/stat");
  // The fields after the command's closing parenthesis: state is field 3,
  // utime 14 and stime 15.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the space after it, so the first word read is field 3. Counting from
  // the last parenthesis matters because a command name may itself hold spaces and parentheses.
  std::istringstream in(stat.substr(close + 2));
  std::string field;
  long utime = -1, stime = -1;
  for (int i = 3; i <= 15 && in >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// Divides a tick difference into seconds: at 100 ticks per second, 250 ticks are 2.5 seconds of
// processor time.
long DesktopSession::TicksPerSecond() { return ::sysconf(_SC_CLK_TCK); }

}  // namespace orl::desktop
