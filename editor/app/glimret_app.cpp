#include "editor/app/glimret_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPrinterInfo>
#include <QScreen>
#include <QWidget>
#include <QStandardPaths>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "checker/splash_wnd.h"
#include "fontfiles/zkchardata.h"  // before the cell header, which uses it
#include "editor/app/char_cell_wnd.h"
#include "editor/app/child_frame.h"
#include "editor/app/dlg_archive.h"
#include "editor/app/dlg_simple.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/main_frame.h"
#include "editor/app/named_classes.h"
#include "editor/app/tips.h"
#include "platform/gui/window_list.h"
#include "editor/app/window_protocol.h"
#include "memory/haspin/haspin.h"
#include "memory/haspin/haspin_data.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/file_probe.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/core/registry.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/frame.h"
#include "platform/gui/print.h"

// ---------------------------------------------------------------- unit pool

void FileUnitPool::Clear() { std::fill(std::begin(m_units), std::end(m_units), 0); }

int FileUnitPool::GetFreeUnit() const {
  for (int i = kUnits - 1; i >= 0; --i)
    if (m_units[i] == 0) return i;
  return -1;
}

void FileUnitPool::TakeUnit(int unit) {
  if (unit >= 0 && unit < kUnits) m_units[unit] = 1;
}

void FileUnitPool::ReleaseUnit(int unit) {
  if (unit >= 0 && unit < kUnits) m_units[unit] = 0;
}

// ---------------------------------------------------------------- helpers

namespace glimret {
namespace {

bool read_file(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff n = in.tellg();
  if (n < 0 || n > (64 << 20)) return false;  // no table is anywhere near this
  in.seekg(0);
  out.resize(static_cast<std::size_t>(n));
  if (n > 0 && !in.read(reinterpret_cast<char*>(out.data()), n)) return false;
  return true;
}

std::int32_t le32(const unsigned char* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}
std::int16_t le16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

FileUnitPool g_pool;
struct FallbackSettings : GlimretSettings {};
FallbackSettings g_settings;

}  // namespace

bool ParseRasterColorTable(const unsigned char* data, std::size_t size, RasterColorTable& table) {
  if (data == nullptr || size < 4) return false;
  const std::int32_t count = le32(data);
  // The count must fit the file.
  if (count < 0 || static_cast<std::uint64_t>(count) * 4 > size - 4) return false;
  auto* colors = new COLORREF[static_cast<std::size_t>(count) + 1];
  for (std::int32_t i = 0; i < count; ++i) colors[i] = static_cast<COLORREF>(le32(data + 4 + 4 * i));
  FreeRasterColorTable(table);
  table.count = count;
  table.colors = colors;
  return true;
}

bool ReadRasterColorTable(const std::string& path, RasterColorTable& table) {
  std::vector<unsigned char> bytes;
  return read_file(path, bytes) && ParseRasterColorTable(bytes.data(), bytes.size(), table);
}

bool ParseRasterTable(const unsigned char* data, std::size_t size, RasterTable& table) {
  if (data == nullptr || size < 2) return false;
  const std::int16_t n = le16(data);
  const std::size_t need = 2 + kRasterEntryCount * 12 + static_cast<std::size_t>(n > 0 ? n : 0) * 14;
  if (n < 0 || size < need) return false;
  auto* entries = new RasterEntry[kRasterEntryCount];
  for (int r = 0; r < kRasterEntryCount; ++r)
    for (int w = 0; w < 6; ++w) entries[r].words[w] = le16(data + 2 + r * 12 + w * 2);
  RasterExtraEntry* extra = nullptr;
  if (n > 0) {
    extra = new RasterExtraEntry[static_cast<std::size_t>(n)];
    const unsigned char* base = data + 2 + kRasterEntryCount * 12;
    for (int r = 0; r < n; ++r)
      for (int w = 0; w < 7; ++w) extra[r].words[w] = le16(base + r * 14 + w * 2);
  }
  FreeRasterTable(table);
  table.extraCount = n;
  table.entries = entries;
  table.extra = extra;
  return true;
}

bool ReadRasterTable(const std::string& path, RasterTable& table) {
  std::vector<unsigned char> bytes;
  return read_file(path, bytes) && ParseRasterTable(bytes.data(), bytes.size(), table);
}

void FreeRasterColorTable(RasterColorTable& table) {
  delete[] table.colors;
  table.colors = nullptr;
  table.count = 0;
}

void FreeRasterTable(RasterTable& table) {
  delete[] table.entries;
  delete[] table.extra;
  table.entries = nullptr;
  table.extra = nullptr;
}

std::string SlashPath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string NewFontPath(const std::string& chosen) {
  std::string p = SlashPath(chosen);
  const auto slash = p.rfind('/');
  const auto dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".be";
  std::string ext = p.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "be") return p;
  return p.substr(0, dot) + ".be";
}

bool HasBeEnding(const std::string& path) {
  if (path.size() < 2) return false;
  const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(path[path.size() - 2])));
  const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(path[path.size() - 1])));
  return a == 'B' && b == 'E';
}

int FileKindOfPath(const std::string& path) {
  if (path.size() < 2) return kFileKindBE;
  std::string end = path.substr(path.size() - 2);
  for (char& c : end) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (end == "ZI") return kFileKindZI;
  if (end == "ZK") return kFileKindZK;
  return kFileKindBE;
}

namespace {

// The display the program shows its windows on, as one name: ":0" for
// DISPLAY ":0.0", "unix:0" and ":0"; a Wayland socket by its name; the
// platform plugin for a session without either (offscreen, vnc ...).
std::string DisplayKey() {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  const std::string platform = env("QT_QPA_PLATFORM");
  const bool x11 = platform.empty() || platform.rfind("xcb", 0) == 0;
  const bool wayland = platform.empty() || platform.rfind("wayland", 0) == 0;
  if (wayland && !env("WAYLAND_DISPLAY").empty()) return "wayland-" + env("WAYLAND_DISPLAY");
  std::string d = env("DISPLAY");
  if (x11 && !d.empty()) {
    if (d.rfind("unix:", 0) == 0) d = d.substr(4);
    // The screen number names no other display.
    const std::size_t colon = d.rfind(':');
    const std::size_t dot = d.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) d.resize(dot);
    return "x" + d;
  }
  return "qpa-" + (platform.empty() ? std::string("none") : platform);
}

// The characters a socket name may keep as they are; others become '_'.
std::string SafeName(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
  return out;
}

}  // namespace

std::string InstanceSocketName() {
  // One running program per user and display: the socket sits in the
  // user's private runtime folder (XDG_RUNTIME_DIR, or Qt's own folder of
  // mode 0700 when that is not set), named by the display. A test root
  // (ORL_CONFIG_ROOT) is a world of its own.
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  std::string name = "glimret-" + SafeName(DisplayKey());
  if (const char* root = std::getenv("ORL_CONFIG_ROOT"); root && *root)
    name += "-" + std::to_string(std::hash<std::string>{}(root) % 1000000007u);
  std::string path = dir.toStdString() + "/" + name;
  // A socket path must fit its 108-byte field.
  if (path.size() > 100)
    path = dir.toStdString() + "/glimret-" + std::to_string(std::hash<std::string>{}(name) % 1000000007u);
  return path;
}

FileUnitPool& UnitPool() {
  CGlimretApp* app = GlimretApp();
  return app && app->m_pUnitPool ? *app->m_pUnitPool : g_pool;
}

GlimretSettings& Settings() {
  CGlimretApp* app = GlimretApp();
  return app ? static_cast<GlimretSettings&>(*app) : g_settings;
}

bool HandToRunningInstance(const std::string& path) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(InstanceSocketName()));
  if (!socket.waitForConnected(500)) return false;
  const QByteArray data = QByteArray::fromStdString(path) + '\n';
  socket.write(data);
  if (!socket.waitForBytesWritten(1000)) return false;
  // The running program answers "ok" once it has the path.
  if (!socket.waitForReadyRead(3000)) return false;
  const QByteArray answer = socket.readAll();
  socket.disconnectFromServer();
  return answer.startsWith("ok");
}

}  // namespace glimret

// ---------------------------------------------------------------- the app

CGlimretApp* GlimretApp() { return dynamic_cast<CGlimretApp*>(AfxGetApp()); }

BEGIN_MESSAGE_MAP(CGlimretApp, CWinApp)
  ON_COMMAND(glimret::kCmdTipOfTheDay, ShowTipOfTheDay)
  ON_COMMAND(glimret::kCmdAppAbout, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
  ON_COMMAND(glimret::kCmdAppExit, OnAppExit)
END_MESSAGE_MAP()

CGlimretApp::CGlimretApp() : CWinApp("glimret") {
  m_pUnitPool = new FileUnitPool;
  CurrentFormat = 3;
  glimret::SetWindows(this);
  glimret::SetEditorHost(&m_editorHost);
}

CGlimretApp::~CGlimretApp() {
  if (&glimret::Windows() == this) glimret::SetWindows(nullptr);
  if (&glimret::Host() == &m_editorHost) glimret::SetEditorHost(nullptr);
  delete m_pUnitPool;
  m_pUnitPool = nullptr;
  if (pColTable == &m_rasterColors) pColTable = nullptr;
  if (pRasterFile == &m_raster) pRasterFile = nullptr;
  glimret::FreeRasterColorTable(m_rasterColors);
  glimret::FreeRasterTable(m_raster);
  delete m_pProofFonts;
  delete m_pProofTextFile;
  delete[] m_pProofNumbers;
  m_pProofFonts = nullptr;
  m_pProofTextFile = nullptr;
  m_pProofNumbers = nullptr;
}

int CGlimretApp::SelectionSensitivity() const {
  const float s = m_currentDisplay.iSensitiveOfSelection;
  if (!(s > 0)) return 0;
  return s > 1000.0f ? 1000 : static_cast<int>(s);
}
COLORREF CGlimretApp::PreviewBackground() const { return m_currentColours.PreviewCharBKColor; }
COLORREF CGlimretApp::PreviewText() const { return m_currentColours.colPreviewCharTxt; }

std::string CGlimretApp::ProfileFilePath() const {
  if (!m_strProfilePath.empty()) return m_strProfilePath;
  return orl::ProfilePath("glimret.ini");
}

namespace {

// The command line: "-x" and the Windows-style "/p", "/pt", "/dde" ... are
// switches; an argument with a '/' beyond its first character, or one that
// names no switch, is a path (so absolute paths stay paths).
void ParseGlimretCommandLine(CWinApp& app, CCommandLineInfo& info) {
  static const char* const kSwitches[] = {"p", "pt", "dde", "embedding", "automation", "unregister", "unregserver"};
  if (app.m_argc <= 1) {
    info.ParseParam(nullptr, FALSE, TRUE);
    return;
  }
  for (int i = 1; i < app.m_argc; ++i) {
    const char* arg = app.m_argv[i] ? app.m_argv[i] : "";
    bool flag = arg[0] == '-';
    if (arg[0] == '/') {
      std::string name = arg + 1;
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      flag = std::any_of(std::begin(kSwitches), std::end(kSwitches), [&](const char* s) { return name == s; });
    }
    info.ParseParam(flag ? arg + 1 : arg, flag, i == app.m_argc - 1);
  }
}

}  // namespace

BOOL CGlimretApp::InitInstance() {
  glimret::RegisterGlimretResources();
  // 1. The command line and its splash switch.
  CCommandLineInfo cmdInfo;
  ParseGlimretCommandLine(*this, cmdInfo);
  // A second start with a file hands it to the running program.
  // (The path goes absolute: the running program has a folder of its own.)
  if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
      glimret::HandToRunningInstance(
          QFileInfo(QString::fromStdString(glimret::SlashPath(cmdInfo.m_strFileName))).absoluteFilePath().toStdString()))
    return FALSE;
  CSplashWnd::c_nBitmapId = glimret::kBmpSplash;
  CSplashWnd::EnableSplashScreen(cmdInfo.m_bShowSplash);
  // 2. Three-dimensional controls, the recent files.
  Enable3dControls();
  LoadStdProfileSettings(8);
  // 3. The one template.
  m_pDocTemplate = new CMultiDocTemplate(glimret::kStrDocTemplate, RUNTIME_CLASS(CGlimretDoc),
                                         RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CGlimretView));
  AddDocTemplate(m_pDocTemplate);
  // 4. The main frame, with the main menu and its accelerators (the main
  // frame's resources are registered under the main menu's id).
  auto* frame = new CMainFrame;
  if (!frame->LoadFrame(glimret::kMenuMain, 0xCF8000)) {
    delete frame;
    return FALSE;
  }
  // The frame's own resources have the id 128: its title and its
  // accelerator table (the menu is the font windows' 129).
  frame->LoadAccelTable(MAKEINTRESOURCE(glimret::kAccelMain));
  frame->m_strTitle = glimret::Text(glimret::kStrMainTitle);
  frame->OnUpdateFrameTitle(TRUE);
  // Every window class the program creates by name is in the program.
  (void)glimret::ClassesCreatedByName();
  // 5. Main window, dropped files, the hand-over socket.
  m_pMainWnd = frame;
  // The window takes the screen's free area at once: a font window opened
  // from the command line gets its height from it, and the window fills the
  // screen also where no window manager maximises it.
  if (QWidget* w = frame->GetWidget())
    if (QScreen* screen = w->screen()) w->setGeometry(screen->availableGeometry());
  frame->DragAcceptFiles();
  StartInstanceServer();
  orl::gui::InstallWindowListSignal("GLIMRET_WINDOW_LIST");
  // 6. The shell command.
  CCommandLineInfo shellInfo;
  ParseGlimretCommandLine(*this, shellInfo);
  CDocument* before = nullptr;
  (void)before;
  if (!RunShellCommand(shellInfo)) return FALSE;
  // 7. Maximised.
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  frame->UpdateWindow();
  // 8 to 16.
  ReadSettingsAndTables();
  // A font given on the command line was opened before the profile was
  // read: its body size becomes the frame size its editors show.
  if (shellInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
    POSITION p = m_pDocTemplate->GetFirstDocPosition();
    CGlimretDoc* last = nullptr;
    while (p) last = dynamic_cast<CGlimretDoc*>(m_pDocTemplate->GetNextDoc(p));
    if (last != nullptr) m_currentDisplay.DisplayFrameSize = last->BodySize();
  }
  return TRUE;
}

void CGlimretApp::ReadSettingsAndTables() {
  // 8. No backgrounds yet; the pick distance.
  ZKBackgroundFileName[0] = BEBackgroundFileName[0] = SCBackgroundFileName[0] = '\0';
  m_currentDisplay.iSensitiveOfSelection = 10.0f;
  // 9. The profile.
  LoadProfileSettings(ProfileFilePath());
  m_bSettingsRead = true;
  // 10. The start directory.
  char cwd[261];
  if (::getcwd(cwd, sizeof cwd - 1) != nullptr) {
    std::string d = cwd;
    if (d.empty() || d.back() != '/') d += '/';
    m_strStartDirectory = d.c_str();
  } else {
    m_strStartDirectory.Empty();
  }
  // 11 to 15. The raster tables.
  LoadRasterTables();
  // 16. The default blocks.
  SetDefaultSettings();
}

void CGlimretApp::LoadRasterTables() {
  std::string dir = m_strTableDirectory;
  if (dir.empty()) {
    char buf[256];
    if (GetProgramDirectory(buf, sizeof buf) > 0) dir = buf;
  }
  if (!dir.empty() && dir.back() != '/') dir += '/';
  m_strRasterColorPath = (dir + "RasterColor.Tab").c_str();
  m_strRasterPath = (dir + "Raster.Tab").c_str();
  // A colour table that cannot be read is 256 black colours, silently.
  if (!glimret::ReadRasterColorTable(m_strRasterColorPath.GetString(), m_rasterColors)) {
    glimret::FreeRasterColorTable(m_rasterColors);
    m_rasterColors.colors = new COLORREF[256]();
    m_rasterColors.count = 256;
  }
  pColTable = &m_rasterColors;
  m_nRasterRecords = kRasterEntryCount;
  glimret::FreeRasterTable(m_raster);
  if (!glimret::ReadRasterTable(m_strRasterPath.GetString(), m_raster)) {
    std::string msg = std::string(glimret::Text(glimret::kStrRasterMissing)) + "\r\n" + m_strRasterPath.GetString();
    AfxMessageBox(msg.c_str(), MB_OK);
    glimret::FreeRasterTable(m_raster);
  }
  pRasterFile = &m_raster;
}

int CGlimretApp::ExitInstance() {
  if (m_pInstanceServer != nullptr) {
    m_pInstanceServer->close();
    delete m_pInstanceServer;
    m_pInstanceServer = nullptr;
  }
  if (m_bSettingsRead) SaveProfileSettings(ProfileFilePath());
  FreeGuideLines();
  if (pColTable == &m_rasterColors) pColTable = nullptr;
  if (pRasterFile == &m_raster) pRasterFile = nullptr;
  glimret::FreeRasterColorTable(m_rasterColors);
  glimret::FreeRasterTable(m_raster);
  const int code = CWinApp::ExitInstance();
  return m_nShellStatus != 0 ? m_nShellStatus : code;
}

void CGlimretApp::StartInstanceServer() {
  if (m_pInstanceServer != nullptr) return;
  const QString name = QString::fromStdString(glimret::InstanceSocketName());
  auto* server = new QLocalServer;
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // A socket left by a program that ended without closing it.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
      delete server;
      return;
    }
  }
  m_pInstanceServer = server;
  QObject::connect(server, &QLocalServer::newConnection, server, [this, server] {
    while (QLocalSocket* s = server->nextPendingConnection()) {
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
        if (!s->canReadLine()) {
          if (s->bytesAvailable() > PATH_MAX) s->abort();  // no path is that long
          return;
        }
        const std::string path = s->readLine(PATH_MAX + 1).trimmed().toStdString();
        s->write("ok\n");
        s->flush();
        // Only a path of an existing file is opened; anything else is
        // dropped without a word (the sender is another program).
        struct stat st {};
        if (!path.empty() && path.size() < PATH_MAX && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
          OpenDocumentFile(path.c_str());
          if (m_pMainWnd) m_pMainWnd->BringWindowToTop();
        }
      });
    }
  });
}

BOOL CGlimretApp::RunShellCommand(CCommandLineInfo& info) {
  switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      m_nCmdShow = SW_SHOWNORMAL;
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen: {
      CDocument* doc = OpenDocumentFile(glimret::SlashPath(info.m_strFileName).c_str());
      m_nCmdShow = SW_SHOWNORMAL;
      return doc != nullptr;
    }
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
      m_nCmdShow = SW_HIDE;
      const std::string font = glimret::SlashPath(info.m_strFileName);
      CDocument* doc = OpenDocumentFile(font.c_str());
      if (doc == nullptr || m_pMainWnd == nullptr) {
        m_nShellStatus = 1;  // the open has said why
        return FALSE;
      }
      // Without a printer the pages go into a PDF file beside the font
      // (the font's name ending in ".pdf"), and the run says where.
      std::string pdf;
      if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        const auto dot = font.rfind('.');
        const auto slash = font.rfind('/');
        pdf = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? font.substr(0, dot) : font) +
              ".pdf";
        orl::gui::SetDefaultPrinterFile(pdf);
      }
      std::error_code ec;
      const auto before = std::filesystem::exists(pdf, ec) ? std::filesystem::last_write_time(pdf, ec)
                                                           : std::filesystem::file_time_type::min();
      m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
      // The font closes now, while the file layer it was opened with lives
      // (the program ends without running its loop).
      if (m_pDocManager != nullptr) m_pDocManager->CloseAllDocuments(FALSE);
      if (!pdf.empty()) {
        orl::gui::SetDefaultPrinterFile("");
        const bool written = std::filesystem::exists(pdf, ec) && std::filesystem::file_size(pdf, ec) > 0 &&
                             std::filesystem::last_write_time(pdf, ec) != before;
        if (written) {
          std::printf("glimret: no printer; %s printed into %s\n", font.c_str(), pdf.c_str());
        } else {
          std::fprintf(stderr, "glimret: no printer, and %s could not be printed into %s\n", font.c_str(), pdf.c_str());
          m_nShellStatus = 1;
        }
      }
      return FALSE;
    }
    case CCommandLineInfo::FileDDE:
      m_nCmdShow = SW_HIDE;
      return TRUE;
    default:
      return TRUE;
  }
}

CDocument* CGlimretApp::OpenDocumentFile(LPCTSTR path) {
  const std::string p = glimret::SlashPath(path ? path : "");
  // The probe: open for writing without creating, close again.
  orl::FileProbeResult probe = orl::ProbeOpenForWrite(p.c_str());
  if (probe == orl::FileProbeResult::kNotFound) {
    CString msg;
    msg.Format(glimret::Text(glimret::kStrFileNotFound), p.c_str());
    AfxMessageBox(msg.GetString(), MB_OK | MB_ICONEXCLAMATION);
    return nullptr;
  }
  return CWinApp::OpenDocumentFile(p.c_str());
}

BOOL CGlimretApp::PreTranslateMessage(MSG* msg) {
  if (CSplashWnd::PreTranslateAppMessage(msg)) return TRUE;
  return CWinApp::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- File New

BOOL CGlimretApp::WriteNewFont(const std::string& path, int number) {
  const int body = m_currentDisplay.DisplayFrameSize > 0 ? m_currentDisplay.DisplayFrameSize : 1000;
  // The new font is built in a file of its own and moved over the chosen
  // path when complete: an old file there (the file dialog asked before
  // replacing it) is never mixed into the new font, and stays as it was
  // when the new one cannot be written.
  std::string temp = path + "_REO";
  for (int i = 1; ::access(temp.c_str(), F_OK) == 0 && i < 1000; ++i) temp = path + "_REO." + std::to_string(i);
  if (temp.size() >= sizeof(BrennoFileAccessParam::m_szFilePath)) return FALSE;
  bool ok;
  {
    BrennoFileAccessParam rec;
    rec.m_nFileKind = kFileKindBE;
    std::snprintf(rec.m_szFilePath, sizeof rec.m_szFilePath, "%s", temp.c_str());
    rec.m_nFlag = 1;
    rec.m_nUnit = 15;
    rec.AllocIOBuffer();
    std::uint16_t header[72] = {};
    if (Zeprin_OpenFont(&rec, header) != 0) {
      ::unlink(temp.c_str());
      return FALSE;
    }
    if (auto* buf = static_cast<std::uint16_t*>(GlobalLock(rec.m_hIOBuffer))) {
      buf[glimret::kHeaderBodySize] = static_cast<std::uint16_t>(std::clamp(body, 1, 65535));
      GlobalUnlock(rec.m_hIOBuffer);
    }
    ZKCharData ch;
    ch.m_header[2] = 3;
    ch.m_header[3] = static_cast<std::uint16_t>(number);
    ch.m_header[5] = 12;
    ch.m_header[6] = 1;
    ch.m_header[7] = 0;
    ch.m_header[8] = static_cast<std::uint16_t>(body);
    ch.m_header[9] = 0;
    ch.m_header[10] = 0;
    ch.m_header[11] = static_cast<std::uint16_t>(body);
    ch.m_header[16] = 1;
    ch.m_header[17] = 0;
    ch.m_header[18] = 2;
    ch.m_rightLine = body;
    ch.m_leftLine = 0;
    const int st1 = glimret::WriteChar(rec, number, ch);
    const int st2 = Zeprin_CloseFont(&rec);
    ok = st1 == 0 && st2 == 0;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    CString msg;
    msg.Format(glimret::Text(glimret::kStrSaveFailed), path.c_str());
    AfxMessageBox(msg.GetString(), MB_OK | MB_ICONEXCLAMATION);
  }
  return ok ? TRUE : FALSE;
}

void CGlimretApp::OnFileNew() {
  CFileNewConfigDlg choice;
  if (choice.DoModal() != IDOK) return;
  if (choice.m_nSelection != 0) {
    CCharNumberDlg dlg;
    dlg.m_strCaption = "Character New Confirm";
    dlg.m_bNewCharMode = 1;
    if (dlg.DoModal() == IDOK && dlg.m_nNumber >= 0) CreateNewCharacter(dlg.m_nNumber);
    return;
  }
  GetTormaneChar fileDlg(FALSE, nullptr, nullptr, 0x10006, "BE Files|*.be|All Files|*.*||");
  if (fileDlg.DoModal() != IDOK) return;
  const std::string path = glimret::NewFontPath(fileDlg.GetPathName());
  CCharNumberDlg dlg;
  dlg.m_strCaption = "Character New Confirm";
  if (dlg.DoModal() != IDOK || dlg.m_nNumber < 0) return;
  if (!WriteNewFont(path, dlg.m_nNumber)) return;
  OpenDocumentFile(path.c_str());
}

void CGlimretApp::CreateNewCharacter(int number) {
  CGlimretView* view = m_pActiveFontView;
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr || doc->m_fileParam.m_pOpen == nullptr) return;
  const int body = doc->BodySize();
  ZKCharData ch;
  ch.m_header[2] = 3;
  ch.m_header[3] = static_cast<std::uint16_t>(number);
  ch.m_header[5] = 12;
  ch.m_header[6] = 1;
  ch.m_header[8] = static_cast<std::uint16_t>(body);
  ch.m_header[11] = static_cast<std::uint16_t>(body);
  ch.m_header[16] = 1;
  ch.m_header[18] = 2;
  ch.m_rightLine = body;
  ch.m_leftLine = 0;
  glimret::WriteChar(doc->m_fileParam, number, ch);
  ch.ReleaseAll();
  Zeprin_GetCharKXY(&doc->m_fileParam, number, &ch);
  doc->ReloadIndex(false);
  const int position = doc->FindIndexPosition(number);
  // A number the font had already (overwritten after the question) keeps
  // its cell; a new one gets its cell now.
  CCharCellWnd* cell = nullptr;
  if (position < doc->m_nCharacters) {
    for (int i = 0; i < view->CellCount() && cell == nullptr; ++i)
      if (view->CellAt(i) != nullptr && view->CellAt(i)->m_nPosition == position) cell = view->CellAt(i);
  } else {
    cell = view->InsertCharCell(position);
  }
  // The editor on it (none while no character editor is installed).
  CFrameWnd* frame = glimret::Host().OpenEditor(doc, cell, position, SelectionSensitivity());
  if (frame != nullptr) {
    if (cell != nullptr) cell->m_pEditorFrame = frame;
    if (!m_editorFrames.Find(frame)) m_editorFrames.AddTail(frame);
    m_pActiveEditorFrame = frame;
  }
  view->Invalidate();
}

// ---------------------------------------------------------------- File Open

void CGlimretApp::OnFileOpen() {
  std::string path;
  if (m_bUseArchives) {
    COpenArchiveDlg dlg;
    dlg.m_strPattern1 = "*.be";
    if (dlg.DoModal() != IDOK) return;
    path = dlg.m_strResultPath;
  } else {
    CString filterName, filterExt;
    m_pDocTemplate->GetDocString(filterName, CDocTemplate::filterName);
    m_pDocTemplate->GetDocString(filterExt, CDocTemplate::filterExt);
    std::string f = std::string(filterName.GetString()) + "|*" + filterExt.GetString() + ";*.be|All Files (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, nullptr, 0x1004, f.c_str());
    dlg.m_ofn.lpstrTitle = glimret::Text(glimret::kStrOpenTitle);
    if (dlg.DoModal() != IDOK) return;
    path = dlg.GetPathName();
  }
  if (path.empty()) return;
  path = glimret::SlashPath(path);
  if (!glimret::HasBeEnding(path)) {
    CString msg;
    msg.Format(glimret::Text(glimret::kStrInvalidName), path.c_str());
    AfxMessageBox(msg.GetString(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    AfxMessageBox(glimret::Text(glimret::kStrReadOnly), MB_OK);
    return;
  }
  OpenDocumentFile(path.c_str());
}

// ---------------------------------------------------------------- About, tips

void CGlimretApp::OnAppAbout() {
  CCommandLineInfo info;
  ParseGlimretCommandLine(*this, info);
  CSplashWnd::EnableSplashScreen(info.m_bShowSplash);
  if (info.m_bShowSplash) {
    CWnd* active = CWnd::GetActiveWindow();
    CSplashWnd::ShowSplashScreen(active ? active : m_pMainWnd);
  }
}

// File > Exit closes the main window as its close box does: the fonts are
// asked about, the profile is written, and the program ends.
void CGlimretApp::OnAppExit() {
  if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CGlimretApp::ShowTipOfTheDay() {
  CTipOfTheDayDlg dlg;
  dlg.DoModal();
}

void CGlimretApp::ShowTipAtStartup() {
  CCommandLineInfo info;
  ParseGlimretCommandLine(*this, info);
  if (!info.m_bShowSplash) return;
  CTipOfTheDayDlg dlg;
  if (dlg.m_bStartup) dlg.DoModal();
}

// ---------------------------------------------------------------- paths

CString CGlimretApp::GetCharListPath() {
  CString result = m_strCharListPath.IsEmpty() ? CString("TTBAS.CHA") : m_strCharListPath;
  CString value;
  if (CRegistryAccess().ReadStringValue("SOFTWARE\\Brenno\\Tormane", "CharListPath", value) && !value.IsEmpty()) {
    m_strCharListPath = value;
    result = value;
  }
  return result;
}

void CGlimretApp::SetCharListPath(LPCTSTR path) {
  m_strCharListPath = path ? path : "";
  CRegistryAccess().WriteStringValue("SOFTWARE\\Brenno\\Tormane", "CharListPath", m_strCharListPath);
}

int CGlimretApp::GetProgramDirectory(char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  char exe[4096];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return 0;
  exe[n] = '\0';
  std::string p = exe;
  const auto slash = p.rfind('/');
  p = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
  if (p.empty() || static_cast<int>(p.size()) >= size) return 0;
  std::memcpy(buffer, p.c_str(), p.size() + 1);
  return static_cast<int>(p.size());
}
