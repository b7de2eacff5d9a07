// The application object and the message filter on Qt's event loop (app.h).
#include "platform/gui/app.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/core/profile.h"
#include "platform/gui/docview.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/resources.h"
#include "platform/gui/wnd_internal.h"

namespace {

// The function-local static is built on first use, so a CWinApp constructed during static
// initialization of another source file finds a working list whatever the initialization order.
// Library objects go into Modules() instead; ProgramApp() takes the last entry here, so a library
// loaded later must not land in this list.
std::vector<CWinApp*>& Apps() {
  static std::vector<CWinApp*> apps;
  return apps;
}

std::vector<CWinApp*>& Modules() {
  static std::vector<CWinApp*> modules;
  return modules;
}

bool IsInputEvent(QEvent::Type t) {
  switch (t) {
    case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: case QEvent::MouseMove:
      return true;
    default:
      return false;
  }
}

// True means the message was consumed and Qt must not deliver the event. The widget test skips the
// QWindow that Qt hands the same input before the widget, which would otherwise run the filter
// twice for one key or click.
bool FilterInput(QObject* receiver, QEvent* e) {
  if (!IsInputEvent(e->type()) || !receiver->isWidgetType() || orl::gui::Redelivering()) return false;
  MSG m;
  if (!orl::gui::InputMessageFor(receiver, e, &m)) return false;
  return orl::gui::PreTranslate(m);
}

// The layer's Qt application: every event passes notify() once, before Qt
// propagates it, which is where the message filter runs.
class OrlApplication : public QApplication {
 public:
  OrlApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  // Returning true without the base call ends the event here: no widget handler runs and Qt does
  // not pass it on to the parents. The system menu key gets only what the message filter left.
  bool notify(QObject* receiver, QEvent* e) override {
    if (FilterInput(receiver, e)) return true;
    if (orl::gui::SystemMenuKey(receiver, e)) return true;
    return QApplication::notify(receiver, e);
  }
};

// For a Qt application made elsewhere: an application-wide event filter,
// which sees a propagated event again at each parent, so each event is
// filtered once only.
class FallbackFilter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!IsInputEvent(e->type())) return false;
    if (e == last_) return false;
    last_ = e;
    bool swallowed = FilterInput(o, e);
    // Queued, not immediate: the event still has to travel up the parents with last_ set, and the
    // reset runs once control is back in the event loop.
    if (!swallowed) QMetaObject::invokeMethod(this, [this] { last_ = nullptr; }, Qt::QueuedConnection);
    return swallowed;
  }
 private:
  QEvent* last_ = nullptr;
};

// The two colours mean something only while g_hasDlgColors is true; SetDialogColors sets them, the
// flag and the brush together.
COLORREF g_dlgBk = 0, g_dlgText = 0;
bool g_hasDlgColors = false;
CBrush* g_dlgBrush = nullptr;

}  // namespace

namespace orl::gui {

// May be called repeatedly: the first call creates the application if there is none, later ones
// only draw images that were waiting for it. An application of another class gets the fallback
// filter, once.
void EnsureApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) {
    if (!dynamic_cast<OrlApplication*>(QCoreApplication::instance())) {
      static bool installed = false;
      if (!installed) {
        installed = true;
        QCoreApplication::instance()->installEventFilter(new FallbackFilter);
      }
    }
    orl::res::DrawPendingImages();
    return;
  }
  // QApplication keeps a reference to argc and uses argv for its whole life, so both must outlast
  // this call; hence the statics. The parameter argc is copied into one for the same reason, while
  // the caller's argv array is used in place and has to stay alive.
  static int s_argc = 1;
  static char s_name[] = "orl";
  static char* s_argv[] = {s_name, nullptr};
  static int* argcRef = &s_argc;
  static char** argvRef = s_argv;
  if (argc > 0 && argv) {
    static int keep = argc;
    argcRef = &keep;
    argvRef = argv;
  }
  auto* app = new OrlApplication(*argcRef, argvRef);
  app->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  orl::res::DrawPendingImages();
}

namespace {
bool SocketReachable(const std::string& path, bool abstractName) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // An abstract name starts with a zero byte, which costs one byte of sun_path; one more is kept
  // for the terminator. With the 108 bytes of Linux that allows 107 for a file path and 106 for an
  // abstract name.
  const std::size_t room = sizeof(addr.sun_path) - (abstractName ? 1 : 0) - 1;
  if (path.empty() || path.size() > room) return false;
  std::memcpy(addr.sun_path + (abstractName ? 1 : 0), path.data(), path.size());
  // The length must count exactly the name's bytes, since in an abstract name trailing zeros would
  // be part of it. "/tmp/.X11-unix/X0" has 17 characters: 2 + 1 + 17 = 20 as an abstract name, 19
  // as a file.
  const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (abstractName ? 1 : 0) + path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  ::close(fd);
  return ok;
}

bool X11DisplayReachable(const std::string& display) {
  // ":N" or "unix:N" (with an optional ".screen") is the local socket of
  // display N; a display on another host is taken as reachable.
  std::string d = display;
  // Dropping four characters keeps the colon, so "unix:1.0" becomes ":1.0" and takes the same path
  // as a plain local name.
  if (d.rfind("unix:", 0) == 0) d = d.substr(4);
  if (d.empty() || d[0] != ':') return !d.empty();
  // For ":1.0" the dot is at 2, so one character from position 1 is taken: "1". Without a dot the
  // rest of the string is the number.
  std::string n = d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
  if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string path = "/tmp/.X11-unix/X" + n;
  // A server may listen on only one of the two sockets, so either one answering is enough.
  return SocketReachable(path, true) || SocketReachable(path, false);
}
}  // namespace

// Decides from the environment and the sockets alone, without creating an application, because Qt
// aborts the process when its platform plugin cannot start. Ask this before EnsureApplication.
bool CanShowWindows() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  if (QCoreApplication::instance()) return false;  // a console application: no windows
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  const std::string platform = env("QT_QPA_PLATFORM");
  const bool wantsX11 = platform.rfind("xcb", 0) == 0;
  const bool wantsWayland = platform.rfind("wayland", 0) == 0;
  if (!platform.empty() && !wantsX11 && !wantsWayland) return true;  // offscreen, vnc, ...
  // With no platform named, both kinds are tried, Wayland first; a named one rules the other out.
  if (!wantsX11) {
    std::string wl = env("WAYLAND_DISPLAY");
    if (!wl.empty()) {
      // A bare name such as "wayland-0" is relative to the runtime folder; an absolute path is
      // used as it stands.
      std::string path = wl[0] == '/' ? wl : env("XDG_RUNTIME_DIR") + "/" + wl;
      if (SocketReachable(path, false)) return true;
    }
  }
  if (!wantsWayland && X11DisplayReachable(env("DISPLAY"))) return true;
  return false;
}

void ProcessEvents(int ms) {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
  // processEvents can leave deleteLater() objects waiting when no event loop is running, so they
  // are deleted explicitly. A pointer to such an object must not be used after this call.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Also nullptr when the modal widget belongs to no window of this layer, such as a dialog made
// directly with Qt.
CWnd* ActiveModalWindow() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* w = QApplication::activeModalWidget();
  WidgetInfo* info = w ? InfoOf(w) : nullptr;
  return info ? info->permanent : nullptr;
}

// On false the two outputs are left untouched, so the caller keeps its own defaults.
bool DialogColors(COLORREF* bk, COLORREF* text) {
  if (!g_hasDlgColors) return false;
  *bk = g_dlgBk;
  *text = g_dlgText;
  return true;
}

void SetDialogColors(COLORREF bk, COLORREF text) {
  g_hasDlgColors = true;
  g_dlgBk = bk;
  g_dlgText = text;
  if (!g_dlgBrush) g_dlgBrush = new CBrush;  // lives as long as the program
  g_dlgBrush->CreateSolidBrush(bk);
}

// Reads the handle from the brush object at each call, so callers should ask again after a colour
// change; nullptr until SetDialogColors has run.
HBRUSH DialogBrush() { return g_dlgBrush ? static_cast<HBRUSH>(*g_dlgBrush) : nullptr; }

}  // namespace orl::gui

// ------------------------------------------------------------ CWinThread
ORL_IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {
// The quit request of the program's message loop: posted before the loop
// runs, it ends the loop as soon as it starts.
struct QuitState {
  bool running = false;
  bool posted = false;
  int code = 0;
};
QuitState& Quit() {
  static QuitState q;
  return q;
}
}  // namespace

// Before the loop runs this only records the request, because QCoreApplication::exit() has no
// effect without a loop. A call with 3 from InitInstance makes Run skip exec() and return 3. Of
// several requests before the loop, the last code counts.
void AfxPostQuitMessage(int code) {
  QuitState& q = Quit();
  q.posted = true;
  q.code = code;
  // exit() ends the loop (and the modal loops inside it) once the handler
  // that asked returns to it.
  if (q.running) QCoreApplication::exit(code);
}

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
int CWinThread::Run() {
  if (!QCoreApplication::instance()) return -1;
  QuitState& q = Quit();
  int code = q.code;
  if (!q.posted) {
    q.running = true;
    code = QCoreApplication::exec();
    q.running = false;
  }
  // Cleared so that a later Run enters its loop instead of ending on this old request.
  q.posted = false;
  int exitCode = ExitInstance();
  // A nonzero quit code wins over ExitInstance: quit 3 gives 3, quit 0 with an ExitInstance of 2
  // gives 2. ExitInstance runs in both cases.
  return code != 0 ? code : exitCode;
}
BOOL CWinThread::OnIdle(LONG) { return FALSE; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  CWnd* main = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, msg)) return TRUE;
  if (main && main->m_hWnd && msg->hwnd) {
    CWnd* w = CWnd::FromHandle(msg->hwnd);
    // A modeless window outside the main window gets the main window's
    // accelerators too; a modal one keeps its keys (its edits take them).
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* target = w ? w->GetWidget() : nullptr;
    // window() is the top-level widget, so an edit nested deep in the dialog still compares equal
    // to the modal one.
    if (modal != nullptr && target != nullptr && target->window() == modal) return FALSE;
    if (w && w->GetTopLevelParent() != main) return main->PreTranslateMessage(msg);
  }
  return FALSE;
}

// ------------------------------------------------------------ command line
void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL last) {
  // The flag arrives without its leading sign and matches in any case; an unknown one is ignored.
  if (flag) {
    std::string p(param ? param : "");
    std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (p == "pt") m_nShellCommand = FilePrintTo;
    else if (p == "p") m_nShellCommand = FilePrint;
    else if (p == "dde") m_nShellCommand = FileDDE;
    else if (p == "unregister" || p == "unregserver") m_nShellCommand = AppUnregister;
    else if (p == "embedding") m_bRunEmbedded = TRUE;
    else if (p == "automation") m_bRunAutomated = TRUE;
  } else if (param) {
    // The second plain argument counts only if "pt" came before it: "/pt a.doc laser" gives file
    // a.doc and printer laser, while "a.doc laser" drops the second.
    if (m_strFileName.empty()) m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty()) m_strPrinterName = param;
  }
  if (last) {
    // Needs the whole command line, so it waits for the last argument. Only FileNew turns into
    // FileOpen; "/p a.doc" stays FilePrint.
    if (m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated && m_nShellCommand != FilePrint &&
                    m_nShellCommand != FilePrintTo;
  }
}

// ------------------------------------------------------------ CWinApp
ORL_IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR appName) : m_pszAppName(appName) { Apps().push_back(this); }

CWinApp::CWinApp(LPCTSTR appName, orl::gui::LibraryModuleTag) : m_pszAppName(appName), m_bLibraryModule(TRUE) {
  // The library's own instance handle: the object's address, unique while
  // the library is loaded.
  m_hInstance = static_cast<HINSTANCE>(this);
  Modules().push_back(this);
}

CWinApp::~CWinApp() {
  DeleteDocManager();
  if (m_hDevMode) GlobalFree(m_hDevMode);
  auto& a = m_bLibraryModule ? Modules() : Apps();
  // Leaving the list keeps AfxGetApp and FindLibraryModule from returning a destroyed object.
  a.erase(std::remove(a.begin(), a.end(), this), a.end());
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  if (m_argc <= 1) {
    // An empty command line still needs one call with last set, or the closing step that decides
    // the splash screen would not run.
    info.ParseParam(nullptr, FALSE, TRUE);
    return;
  }
  for (int i = 1; i < m_argc; ++i) {
    const char* arg = m_argv[i];
    bool flag = arg[0] == '-' || arg[0] == '/';
    info.ParseParam(flag ? arg + 1 : arg, flag, i == m_argc - 1);
  }
}

void CWinApp::SetDialogBkColor(COLORREF bk, COLORREF text) { orl::gui::SetDialogColors(bk, text); }

HICON CWinApp::LoadIcon(UINT id) const { return orl::res::FindIcon(id); }
HICON CWinApp::LoadIcon(LPCTSTR name) const {
  return IS_INTRESOURCE(name) ? LoadIcon(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name))) : nullptr;
}

// One object per number, made on first request and owned by the static list, so callers must not
// free it. The unique_ptr keeps each address valid when the vector grows.
static HCURSOR StandardCursor(LPCTSTR name) {
  static std::vector<std::unique_ptr<OrlIconData>> cursors;
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  for (auto& c : cursors)
    if (c->standardCursor == id) return c.get();
  auto c = std::make_unique<OrlIconData>();
  c->cursor = true;
  c->standardCursor = id;
  cursors.push_back(std::move(c));
  return cursors.back().get();
}

HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return StandardCursor(name); }
HCURSOR CWinApp::LoadCursor(UINT id) const { return orl::res::FindCursor(id); }
HCURSOR CWinApp::LoadCursor(LPCTSTR name) const {
  if (!name) return nullptr;
  return IS_INTRESOURCE(name) ? LoadCursor(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)))
                              : orl::res::FindCursor(std::string(name));
}
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const { return StandardCursor(name); }
HCURSOR LoadCursor(HINSTANCE, LPCTSTR name) {
  // Standard cursors have the numbers from 32512; others are the program's.
  if (!name) return nullptr;
  if (!IS_INTRESOURCE(name)) return orl::res::FindCursor(std::string(name));
  const auto id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  return id >= 32512 ? StandardCursor(name) : orl::res::FindCursor(id);
}
HICON LoadIcon(HINSTANCE, LPCTSTR name) {
  return IS_INTRESOURCE(name) ? orl::res::FindIcon(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name))) : nullptr;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path) { return DocManager()->OpenDocumentFile(path); }

// A profile name is used as it stands; an application name gets ".ini" added.
static std::string ProfileFile(const CWinApp& app) {
  if (app.m_pszProfileName && *app.m_pszProfileName) return app.m_pszProfileName;
  std::string name = app.m_pszAppName && *app.m_pszAppName ? app.m_pszAppName : "orlisk-suite";
  return name + ".ini";
}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const {
  return GetPrivateProfileInt(section, entry, defaultValue, ProfileFile(*this).c_str());
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue) const {
  std::vector<char> buf(4096);
  for (;;) {
    DWORD n = GetPrivateProfileString(section, entry, defaultValue ? defaultValue : "", buf.data(),
                                      static_cast<DWORD>(buf.size()), ProfileFile(*this).c_str());
    // A cut-off result fills the buffer up to one or two bytes from its end, so a smaller n means
    // everything fitted: with 4096 bytes, 4093 is accepted and 4094 asks again with 16384. Six
    // enlargements reach the limit of 16777216, where the result is taken even if cut.
    if (n + 2 < buf.size() || buf.size() >= (1u << 24)) return CString(buf.data(), static_cast<int>(n));
    buf.resize(buf.size() * 4);
  }
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value) {
  return WritePrivateProfileString(section, entry, std::to_string(value).c_str(), ProfileFile(*this).c_str());
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value) {
  return WritePrivateProfileString(section, entry, value, ProfileFile(*this).c_str());
}
void CWinApp::WinHelp(DWORD, UINT) {}
void CWinApp::OnHelp() {}

namespace {
// Each thread has its own current state. The reference lets ModuleStateScope replace the pointer
// in place.
orl::gui::ModuleState*& CurrentState() {
  thread_local orl::gui::ModuleState* state = nullptr;
  return state;
}
CWinApp* ProgramApp() { return Apps().empty() ? nullptr : Apps().back(); }
// The module object of the library scope current now, if it has one.
CWinApp* ScopeApp() {
  orl::gui::ModuleState* s = CurrentState();
  return s ? s->App() : nullptr;
}
}  // namespace

namespace orl::gui {
// Looked up by name at each call, so a library whose module object is absent or already destroyed
// gives nullptr rather than a stale pointer.
CWinApp* ModuleState::App() const { return FindLibraryModule(name_.c_str()); }
ModuleState* CurrentModuleState() { return CurrentState(); }
ModuleStateScope::ModuleStateScope(ModuleState* state)
    : previous_(CurrentState()), resources_(state ? state->Name() : std::string()) {
  // The previous state was saved in the initializer list before this overwrites it. Scopes nest,
  // and must end in reverse order on the thread that opened them.
  CurrentState() = state;
}
ModuleStateScope::~ModuleStateScope() { CurrentState() = previous_; }
}  // namespace orl::gui

// Inside a library scope this is the library's object; a library without one falls back to the
// program's.
CWinApp* AfxGetApp() {
  if (CWinApp* a = ScopeApp()) return a;
  return ProgramApp();
}
CWinThread* AfxGetThread() { return AfxGetApp(); }
CWnd* AfxGetMainWnd() {
  // A library's module object rarely has a main window of its own: its
  // windows then sit over the program's.
  if (CWinApp* a = ScopeApp(); a && a->GetMainWnd()) return a->GetMainWnd();
  CWinApp* a = ProgramApp();
  return a ? a->GetMainWnd() : nullptr;
}
const char* AfxGetAppName() {
  CWinApp* a = AfxGetApp();
  return a && a->m_pszAppName ? a->m_pszAppName : "";
}
HINSTANCE AfxGetInstanceHandle() {
  // Asks ScopeApp, not AfxGetApp: outside a library scope the handle is nullptr, whatever the
  // program object holds.
  CWinApp* a = ScopeApp();
  return a ? a->m_hInstance : nullptr;
}

namespace orl::gui {
// Returns a copy, so a caller's loop is not upset when a module registers or leaves meanwhile.
std::vector<CWinApp*> LibraryModules() { return Modules(); }
CWinApp* FindLibraryModule(const char* name) {
  if (name == nullptr) return nullptr;
  for (CWinApp* m : Modules())
    if (m->m_pszAppName && std::strcmp(m->m_pszAppName, name) == 0) return m;
  return nullptr;
}
CWinApp* ModuleOfInstance(HINSTANCE instance) {
  for (CWinApp* m : Modules())
    if (m->m_hInstance == instance) return m;
  if (CWinApp* a = ProgramApp(); a && a->m_hInstance == instance) return a;
  return nullptr;
}
}  // namespace orl::gui
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

// The program's CWinApp must already be constructed, otherwise the status is -1. The Qt
// application and the command line fields come before InitInstance, which may create windows and
// call ParseCommandLine.
int AfxWinMain(int argc, char** argv) {
  CWinApp* app = ProgramApp();
  if (!app) return -1;
  orl::gui::EnsureApplication(argc, argv);
  AfxInitProgram(argc, argv);
  orl::gui::InstallQtMessageBoxes();
  // FALSE means there is no loop to run: ExitInstance alone gives the status, and one round of
  // events finishes pending deletions.
  if (!app->InitInstance()) {
    int code = app->ExitInstance();
    orl::gui::ProcessEvents();
    return code;
  }
  return app->Run();
}

void AfxInitProgram(int argc, char** argv) {
  CWinApp* app = ProgramApp();
  if (!app) return;
  app->m_argc = argc;
  app->m_argv = argv;
  // Static because the application object keeps pointers into these strings.
  static std::string exeName, cmdLine;
  if (argc > 0 && argv && argv[0]) exeName = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toStdString();
  for (int i = 1; i < argc; ++i) {
    // The arguments are joined without quotes and without the program name: "a b" and c become a b
    // c, so the original division can be read only from m_argv.
    if (i > 1) cmdLine += ' ';
    cmdLine += argv[i];
  }
  app->m_pszExeName = exeName.c_str();
  app->m_lpCmdLine = cmdLine.c_str();
  if (!app->m_pszAppName) app->m_pszAppName = exeName.c_str();
  QCoreApplication::setApplicationName(QString::fromStdString(app->m_pszAppName));
  orl::SetAppName(app->m_pszAppName);
}
