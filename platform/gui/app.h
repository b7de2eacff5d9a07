// The application object and its message pump on Qt's event loop.
//
// A program has one static CWinApp-derived object; its main() is
//   int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
// AfxWinMain makes the Qt application, calls InitInstance and, when that
// returns TRUE, runs the event loop until the main window closes
// (Run), then ExitInstance; with FALSE it ends at once (a dialog program
// runs its dialog modally inside InitInstance).
//
// The message filter: before any key press or release, mouse-button press,
// release or double click, or mouse move reaches a window of the program,
// also inside modal loops (dialogs, message boxes), the application's
// PreTranslateMessage gets it as a MSG (hwnd = the program's window it is
// for, client coordinates in lParam). TRUE from it swallows the event: the
// window never sees it. Posted messages, timers and dropped files pass the
// filter the same way before they are dispatched. The default
// CWinThread::PreTranslateMessage offers the message to PreTranslateMessage
// of the window, each parent, and the main window.
//
// Tests and tools without AfxWinMain call orl::gui::EnsureApplication().
// A program part that needs no window (a command-line batch) may run
// without any Qt GUI application: AfxInitProgram names the program, message
// boxes go to the core's hook (msgbox.h), and windows are never made.
#pragma once

#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/gui/wnd.h"

class CDocument;
class CDocTemplate;
class CDocManager;
using POSITION = void*;

class CWinThread : public CCmdTarget {
  ORL_DECLARE_DYNAMIC(CWinThread)
 public:
  CWnd* m_pMainWnd = nullptr;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // Runs the event loop until the program quits; the exit code.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(LONG count);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

// Parsed command line: flags start with '-' or '/'. Only the splash switch
// is used by the suite: "/Embedding", "/Automation" and the print flags
// "/p" and "/pt" clear m_bShowSplash, as on the original platform.
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  std::string m_strFileName;
  std::string m_strPrinterName;
  virtual void ParseParam(const char* param, BOOL flag, BOOL last);
};

struct PRINTDLG;

namespace orl::gui {
// Marks the module object of a shared library (see CWinApp).
struct LibraryModuleTag {};
inline constexpr LibraryModuleTag kLibraryModule{};
}  // namespace orl::gui

// The program's application object, or the module object of a shared
// library. A library that has one defines it with the library tag:
//
//   class CLumrikModule : public CWinApp {
//    public:
//     CLumrikModule() : CWinApp("Lumrik", orl::gui::kLibraryModule) {}
//   } theLumrikModule;
//
// It lives while the library is loaded, has an instance handle of its own
// (m_hInstance, for the library's own resources) and never becomes the
// program's application object: AfxGetApp() and AfxWinMain only see
// objects made without the tag, whatever the order of construction.
class CWinApp : public CWinThread {
  ORL_DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  CWinApp(LPCTSTR appName, orl::gui::LibraryModuleTag);
  ~CWinApp() override;
  // TRUE for a shared library's module object.
  BOOL IsLibraryModule() const { return m_bLibraryModule; }

  const char* m_pszAppName = nullptr;
  const char* m_pszExeName = nullptr;
  const char* m_lpCmdLine = "";
  int m_nCmdShow = SW_SHOWNORMAL;
  HINSTANCE m_hInstance = nullptr;

  void ParseCommandLine(CCommandLineInfo& info);
  // No-op: controls always look three-dimensional here.
  BOOL Enable3dControls() { return TRUE; }
  BOOL Enable3dControlsStatic() { return TRUE; }
  // Background and text colour of every dialog and message box, and the
  // default colours of their static controls, check boxes and buttons.
  void SetDialogBkColor(COLORREF background = RGB(192, 192, 192), COLORREF text = RGB(0, 0, 0));
  HICON LoadIcon(UINT id) const;
  HICON LoadIcon(LPCTSTR name) const;
  HCURSOR LoadStandardCursor(LPCTSTR name) const;
  // Cursor resources (orl::res::AddCursor) by number or name; standard
  // cursors (IDC_...) with LoadStandardCursor.
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadCursor(LPCTSTR name) const;
  // 1 begins a wait cursor, -1 ends one, 0 shows it again.
  virtual void DoWaitCursor(int code);
  HICON LoadStandardIcon(LPCTSTR name) const;
  // Opens a document through the document templates (docview.h): an open
  // document of that path is activated instead; null on failure.
  virtual CDocument* OpenDocumentFile(LPCTSTR fileName);
  // The document templates (owned by the application from here on) and the
  // recent-file list (docview.h).
  void AddDocTemplate(CDocTemplate* tpl);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual void AddToRecentFileList(LPCTSTR path);
  void LoadStdProfileSettings(UINT maxMru = 4);
  CDocManager* DocManager();
  // Deletes the templates and documents left (also done by the destructor).
  void DeleteDocManager();
  CDocManager* m_pDocManager = nullptr;

  // The program's profile (platform/core/profile.h): m_pszProfileName, the
  // program's name + ".ini" in its configuration folder unless the program
  // sets another file.
  const char* m_pszProfileName = nullptr;
  UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue) const;
  CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr) const;
  BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
  BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
  virtual void WinHelp(DWORD data, UINT command = 0);
  // The print setup command (ID_FILE_PRINT_SETUP, 57606, for the
  // application's table): the page setup dialog for the default printer;
  // what it chooses (paper, orientation) holds for every later print,
  // preview and DefaultPaperSize (print.h).
  afx_msg void OnFilePrintSetup();
  // The default printer's settings as a DEVMODE block in pd->hDevMode
  // (print.h; the application keeps the block); FALSE without a printer.
  BOOL GetPrinterDeviceDefaults(PRINTDLG* pd);
  HGLOBAL m_hDevMode = nullptr;

  // The program's arguments as AfxWinMain got them.
  int m_argc = 0;
  char** m_argv = nullptr;

 protected:
  BOOL m_bLibraryModule = FALSE;

  afx_msg void OnHelp();
  DECLARE_MESSAGE_MAP()
};

namespace orl::gui {
// The module state of a shared library (the platform's AFX_MODULE_STATE):
// the library's name, which is the name of its module object (its CWinApp
// with the library tag) and of its resources and string table. A library
// keeps one for itself and opens a scope with it in each exported function
// that shows windows:
//
//   static AFX_MODULE_STATE ferrowState("Ferrow");
//   extern "C" int GetBackgroundChar(...) {
//     AFX_MANAGE_STATE(&ferrowState);
//     ...
//   }
//
// Inside the scope the library's dialog templates, bitmaps, icons, cursors
// and strings come first (then the program's), AfxGetApp() and
// AfxGetThread() give the library's module object, AfxGetInstanceHandle()
// and AfxGetResourceHandle() its instance handle; AfxGetMainWnd() gives the
// module object's main window, or the program's while it has none. When the
// scope ends the state before it is current again. Outside every scope the
// program's state holds: a library's module object is never AfxGetApp().
class ModuleState {
 public:
  explicit ModuleState(const char* name) : name_(name ? name : "") {}
  const std::string& Name() const { return name_; }
  // The library's module object, null when it has none (or is unloaded).
  CWinApp* App() const;

 private:
  std::string name_;
};

// The library state current on this thread; null for the program's.
ModuleState* CurrentModuleState();

class ModuleStateScope {
 public:
  explicit ModuleStateScope(ModuleState* state);
  ~ModuleStateScope();
  ModuleStateScope(const ModuleStateScope&) = delete;
  ModuleStateScope& operator=(const ModuleStateScope&) = delete;

 private:
  ModuleState* previous_;
  orl::ResourceModuleScope resources_;
};
}  // namespace orl::gui

using AFX_MODULE_STATE = orl::gui::ModuleState;
#define ORL_MANAGE_STATE_CAT2(a, b) a##b
#define ORL_MANAGE_STATE_CAT(a, b) ORL_MANAGE_STATE_CAT2(a, b)
// Makes a module state current until the end of the enclosing block.
#define AFX_MANAGE_STATE(p) \
  ::orl::gui::ModuleStateScope ORL_MANAGE_STATE_CAT(orlManageState, __LINE__)(p)

// The program's application object (the one constructed last that still
// lives, library module objects left out); inside a library's module scope
// that library's module object.
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
const char* AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
int AfxWinMain(int argc, char** argv);
// What AfxWinMain gives the program's application object besides the Qt
// application: its arguments, executable name, command line and name. A
// program that runs a task without windows (no Qt GUI application, no
// font database) calls it in place of AfxWinMain.
void AfxInitProgram(int argc, char** argv);
// Ends the program's message loop (Run) with `code` once the current
// message is handled; asked before the loop runs, the loop ends as soon as
// it starts. The end of the main window asks for it (code 0).
void AfxPostQuitMessage(int code);
HCURSOR LoadCursor(HINSTANCE inst, LPCTSTR name);
HICON LoadIcon(HINSTANCE inst, LPCTSTR name);

namespace orl::gui {
// Makes the layer's Qt application when there is none (argc/argv may be
// omitted); the layer's message filter needs its application class, so a
// program must not make its own QApplication.
void EnsureApplication(int argc = 0, char** argv = nullptr);
// Handles queued work (posted messages, timers due, deferred deletions)
// for up to `ms` milliseconds without blocking.
void ProcessEvents(int ms = 0);
// Whether this process can show windows: a Qt GUI application exists, or
// one can be made without ending the process (a platform named in
// QT_QPA_PLATFORM, or a display server reachable through WAYLAND_DISPLAY or
// DISPLAY). A library called by a program without a display checks it
// before its first window.
bool CanShowWindows();
// The module objects of the shared libraries loaded now, in order of
// construction; by name (m_pszAppName, case-sensitive), null when none.
std::vector<CWinApp*> LibraryModules();
CWinApp* FindLibraryModule(const char* name);
// The module object whose instance handle this is (a library's, or the
// program's application object for its own handle); null when none.
CWinApp* ModuleOfInstance(HINSTANCE instance);
// The program's window that takes input now: the innermost modal dialog
// when it is one of the program's windows; null while a message box, a
// file dialog or no modal window is up.
CWnd* ActiveModalWindow();
}  // namespace orl::gui
