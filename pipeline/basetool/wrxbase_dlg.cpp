// The base tool dialog's frame: construction and destruction, the dialog
// items, the frame's buttons, settings, dropped files, deletion of target
// fonts and the body-size helpers.
#include "pipeline/basetool/wrxbase_dlg.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/paths.h"
#include "platform/gui/app.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/resources.h"

namespace {

// The low four bits must be zero, since OnSysCommand masks them off before comparing: 16 is 0x10
// and survives the mask 0xFFF0.
constexpr UINT kAboutCommand = 16;
// A settings file asking for more export paths than this is damaged.
constexpr int kMaxExportPaths = 4096;

// True only when a file was really removed; OnDelete chooses its listing line by this.
bool delete_file(const CString& path) { return !path.IsEmpty() && ::unlink(path) == 0; }

// One operation shared by all dialogs of the program. As a local static it is constructed on first
// use, so it can be set even during static initialisation.
CWRXBaseDlg::FileOperation& default_operation() {
  static CWRXBaseDlg::FileOperation op;
  return op;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWRXBaseDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(kIdSaveListing, OnSaveListing)
  ON_BN_CLICKED(kIdPrintListing, OnPrintListing)
  ON_BN_CLICKED(kIdViewListing, OnViewListing)
  ON_WM_DROPFILES()
  ON_BN_CLICKED(kIdAbout, OnAbout)
  ON_BN_CLICKED(kIdDelete, OnDelete)
END_MESSAGE_MAP()

CWRXBaseDlg::CWRXBaseDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {
  // Comes before the first resource lookup, the icon on the next line.
  RegisterBaseToolResources();
  m_hIcon = orl::res::FindIcon(128);
  m_strSettingsFile = SettingsPathFor("WRXBase.prf");
  m_strProgramDir = Tesmor::GetExePath("");
  m_strLayoutDir = m_strProgramDir;
  m_strPersonalDir = Tesmor::GetPersonalPath("");
  for (CString& t : m_strTempFiles) t = Tesmor::GetTempFilePath(nullptr);
  // The destructor removes this folder again, provided the name is not empty.
  m_strTempDir = Tesmor::MakeTempDirectory();
}

CWRXBaseDlg::~CWRXBaseDlg() {
  m_pLogList.reset();
  m_pInputSelA.reset();
  m_pInputSelB.reset();
  m_pOutputSel.reset();
  m_pStandardSel.reset();
  m_pLayoutSelector.reset();
  // The filters go after the selectors, because the output and standard selectors were given plain
  // pointers to them.
  m_pInputFilter.reset();
  m_pOutputFilter.reset();
  DeleteTempFiles();
  if (!m_strTempDir.IsEmpty()) Tesmor::RemoveTempDirectory(m_strTempDir);
}

CString CWRXBaseDlg::SettingsPathFor(const char* name) {
  // The first name that is not empty wins: the application's, then the platform's, then the fixed
  // one. It names the config folder, so a changed program name leads to a different settings file.
  std::string program = AfxGetAppName();
  if (program.empty()) program = orl::AppName();
  if (program.empty()) program = "orlisk-suite";
  // A folder of its own: the settings archive keeps a fallback copy of the
  // same name directly in the config folder and removes that copy after
  // every store, so the file must not lie there itself.
  return CString(orl::UserConfigDir(program) + "/settings/" + (name != nullptr ? name : ""));
}

// Reads nothing by itself, so it must be called before LoadSettings to have an effect on loading.
void CWRXBaseDlg::SetSettingsFileName(const char* name) { m_strSettingsFile = SettingsPathFor(name); }

void CWRXBaseDlg::SetDefaultFileOperation(FileOperation operation) { default_operation() = std::move(operation); }

void CWRXBaseDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kIdResultList, m_ResultList);
}

BOOL CWRXBaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const CString about = LoadText(m_nAboutMenuTextId);
  if (!about.IsEmpty()) {
    // With FALSE the window gets its own copy of the system menu, which may be changed. The new
    // entry comes back through OnSysCommand with kAboutCommand.
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, kAboutCommand, about);
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  m_pLogList = std::make_unique<CLogList>(this, kIdResultList, kIdSaveListing, kIdPrintListing, kIdViewListing,
                                          nullptr);
  CreateItems();
  // Must follow CreateItems, where InitToolName supplies a name if the tool has set none.
  SetWindowText(m_strToolName);
  // The listing buttons stay disabled until a first listing has ended.
  EnableControls();
  return TRUE;
}

// The filters come first, because CreatePathSelectors hands them on to the output and standard
// selectors.
void CWRXBaseDlg::CreateItems() {
  CreateFileFilters();
  CreatePathSelectors();
  CreateLayoutSelector();
  InitToolName();
}

void CWRXBaseDlg::InitWithoutWindow() {
  // The listing bound to no control: its text only.
  m_pLogList = std::make_unique<CLogList>(this, -1, -1, -1, -1, nullptr);
  // The same items as in OnInitDialog, but no title, icon or button state is touched.
  CreateItems();
}

void CWRXBaseDlg::CreateFileFilters() {
  // Only a missing filter is created here and below. A derived class can therefore install its own
  // first and then call the base version for the rest.
  if (!m_pInputFilter) {
    m_pInputFilter = std::make_unique<CFileFltCombo>(this, m_nInputFormatId, m_nInputInitial, m_nInputCount,
                                                     m_InputPatterns.data(), m_InputDescriptions.data());
  }
  if (!m_pOutputFilter) {
    m_pOutputFilter = std::make_unique<CFileFltCombo>(this, m_nOutputFormatId, m_nOutputInitial, m_nOutputCount,
                                                      m_OutputPatterns.data(), m_OutputDescriptions.data());
  }
}

void CWRXBaseDlg::CreatePathSelectors() {
  if (!m_pInputSelA) {
    // Every collected file is processed; the collection holds several (with
    // Tesmor's selectors a collection without the multi-file bit keeps one).
    m_pInputSelA = std::make_unique<CPathColMemory>(this, kSelAllFiles | kSelMultiFile, m_strPersonalDir, m_nInputInitial,
                                                    m_nInputCount, m_InputPatterns.data(),
                                                    m_InputDescriptions.data());
  }
  if (!m_pOutputSel) {
    // The filter stays owned by the dialog; the selector gets a plain pointer to it.
    m_pOutputSel = std::make_unique<CPathSelDCFL>(this, m_nOutputSelIds[0], m_nOutputSelIds[1], m_nOutputSelIds[2],
                                                  0x51 | kSelKeepSelection, m_strPersonalDir, m_pOutputFilter.get());
  }
  if (!m_pStandardSel) {
    m_pStandardSel = std::make_unique<CPathSelStandard>(this, kSelMultiFile, m_strPersonalDir, m_pInputFilter.get());
  }
}

void CWRXBaseDlg::CreateLayoutSelector() {
  if (!m_pLayoutSelector) {
    // The same layout file and key are the fallback in BeginBatch for a tool without a layout
    // selector; change both places together.
    m_pLayoutSelector = std::make_unique<CLayoutSelector>(this, m_nLayoutSelIds[0], m_nLayoutSelIds[1],
                                                          m_strLayoutDir + "glimret.cha", "ANNumLat1");
  }
}

void CWRXBaseDlg::InitToolName() {
  // Names that a derived class has already set are kept.
  if (m_strVersion.IsEmpty()) m_strVersion = "WRX Base 0.00.000";
  if (m_strToolName.IsEmpty()) m_strToolName = "WRX Base";
}

void CWRXBaseDlg::EnableItem(int id, bool enable) {
  // An item missing from the dialog template is passed over, so a tool may leave out any of these
  // buttons.
  if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

// Works out every button from m_bBusy, m_bListingClosedOnce and the output selection, so it has to
// be called again after any of them changes. UpdateData first brings the members up to date with
// the controls.
void CWRXBaseDlg::EnableControls() {
  UpdateData(TRUE);
  const bool idle = m_bBusy == 0;
  EnableItem(kIdApplyTool, idle);
  EnableItem(kIdQuit, idle);
  EnableItem(kIdAbout, idle);
  const bool listing = idle && m_bListingClosedOnce != 0;
  EnableItem(kIdSaveListing, listing);
  EnableItem(kIdPrintListing, listing);
  EnableItem(kIdViewListing, listing);
  // Delete needs at least one selected target font besides an idle dialog.
  EnableItem(kIdDelete, idle && m_pOutputSel && m_pOutputSel->LoopCount() > 0);
}

void CWRXBaseDlg::EmptySelectorA() {
  if (m_pInputSelA) m_pInputSelA->OnButtonRemove(2, nullptr, 1);
}

void CWRXBaseDlg::OnOK() {
  m_bExportMode = 0;
  if (!UpdateData(TRUE) || !m_pInputSelA) return;
  // Set before the files are chosen, so that OnDropFiles turns drops away meanwhile. EndBatch
  // clears it, and RunBatch gets there even if no file was chosen.
  m_bBusy = 1;
  EnableControls();
  // Emptied before and after the batch, so no file of an earlier run is processed again.
  EmptySelectorA();
  if (m_pStandardSel) {
    m_pInputSelA->OnButtonAddFiles(m_pStandardSel.get(), 1);
  } else {
    // Without a standard selector a temporary one asks for the files; it lives only for this
    // block.
    CPathSelStandard ask(this, kSelMultiFile, nullptr, m_nInputInitial, m_nInputCount, m_InputPatterns.data(),
                         m_InputDescriptions.data());
    m_pInputSelA->OnButtonAddFiles(&ask, 1);
  }
  UpdateWindow();
  RunBatch();
  EmptySelectorA();
}

void CWRXBaseDlg::OnCancel() {
  // The close box while a batch runs asks to cancel the batch; the dialog
  // stays.
  if (m_bInBatch != 0) {
    // RunBatch looks at the flag once the current file is through, so that file's operation is not
    // interrupted from here.
    m_bCancel = 1;
    return;
  }
  // If the controls hold invalid input the dialog stays open and nothing is stored.
  if (!UpdateData(TRUE)) return;
  {
    const std::string path = m_strSettingsFile.str();
    const std::size_t slash = path.find_last_of('/');
    // The settings folder may not exist yet on a first run; it has to be there before the archive
    // opens the file.
    if (slash != std::string::npos) orl::EnsureDirectory(path.substr(0, slash));
    CWRXArchive ar(CWRXArchive::store, m_strSettingsFile);
    Serialize(ar);
    CDialog::OnCancel();
  }
}

void CWRXBaseDlg::LoadSettings() {
  CWRXArchive ar(CWRXArchive::load, m_strSettingsFile);
  // Runs after CreateItems, since Serialize passes over items that do not exist yet and their
  // settings would not be loaded. UpdateData(FALSE) then shows the loaded values.
  Serialize(ar);
  UpdateData(FALSE);
}

void CWRXBaseDlg::Serialize(CWRXArchive& ar) {
  // The platform archive (none here) would get the dialog's own
  // serialisation, which stores nothing for a dialog.
  const std::pair<const char*, CDialogItem*> items[] = {
      {"LogList", m_pLogList.get()},           {"InputFilter", m_pInputFilter.get()},
      {"OutputFilter", m_pOutputFilter.get()}, {"InputSelector", m_pInputSelA.get()},
      {"InputSelectorB", m_pInputSelB.get()},  {"OutputSelector", m_pOutputSel.get()},
      {"StandardSelector", m_pStandardSel.get()}, {"LayoutSelector", m_pLayoutSelector.get()},
  };
  for (const auto& [section, item] : items) {
    // Each item has a section of its own, so the two input selectors can use the same keys without
    // mixing. The section names are part of the file's format.
    ar.ChangeSection(section);
    if (item != nullptr) item->Serialize(ar);
  }
  ar.ChangeSection("BaseDialogEntries");
  CString key;
  if (ar.IsStoring()) {
    ar << "ExportDirectory" << m_strExportDir;
    ar << "ExportFormat" << m_nExportFormat;
    ar << "BodySize" << static_cast<unsigned>(m_nBodySize);
    ar << "StandardLayout" << m_bUseStandardLayout;
    ar << "FltPathsCount" << m_nExportPathCount;
    for (int i = 1; i <= m_nExportPathCount; ++i) {
      key.Format("ExportPath_%d", i);
      // The count may exceed the paths held: with a count of 3 and two paths, ExportPath_3 is
      // stored empty, so that count and keys still agree in the file.
      const CString path = i <= static_cast<int>(m_ExportPaths.size()) ? m_ExportPaths[i - 1] : CString();
      ar << key << path;
    }
    return;
  }
  m_nExportPathCount = 0;
  unsigned body = m_nBodySize;
  ar >> "ExportDirectory" >> m_strExportDir;
  ar >> "ExportFormat" >> m_nExportFormat;
  ar >> "BodySize" >> body;
  ar >> "StandardLayout" >> m_bUseStandardLayout;
  ar >> "FltPathsCount" >> m_nExportPathCount;
  m_nBodySize = body;
  // Clamped before the cast to size_t, where a negative count would turn into a huge size: -1
  // becomes 0 and 5000 becomes 4096.
  m_nExportPathCount = std::clamp(m_nExportPathCount, 0, kMaxExportPaths);
  m_ExportPaths.assign(static_cast<std::size_t>(m_nExportPathCount), CString());
  for (int i = 1; i <= m_nExportPathCount; ++i) {
    key.Format("ExportPath_%d", i);
    ar >> key >> m_ExportPaths[static_cast<std::size_t>(i - 1)];
  }
  // Selector A is created without this mode; after loading, both inputs and the output carry it.
  for (CPathSelector* s : {m_pInputSelA.get(), m_pInputSelB.get(), m_pOutputSel.get()}) {
    if (s != nullptr) s->AddMode(kSelKeepSelection, 1);
  }
}

void CWRXBaseDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so they are masked off: 0x0012
  // still counts as 0x0010.
  if ((id & 0xFFF0) == kAboutCommand) {
    OnAbout();
  } else {
    CDialog::OnSysCommand(id, lParam);
  }
}

void CWRXBaseDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // Only a minimised window gets here, and it shows nothing but its icon.
  PaintMinimised(m_hIcon);
}

HCURSOR CWRXBaseDlg::OnQueryDragIcon() { return m_hIcon; }

HBRUSH CWRXBaseDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  if (wnd != nullptr && wnd->GetDlgCtrlID() == kIdResultGroup) dc->SetTextColor(RGB(0, 0, 128));
  return brush;
}

void CWRXBaseDlg::OnSaveListing() { SaveListing(); }
void CWRXBaseDlg::OnPrintListing() { PrintListing(); }
void CWRXBaseDlg::OnViewListing() { ViewListing(); }

void CWRXBaseDlg::OnDropFiles(HDROP drop) {
  // Files dropped while the tool is busy are not taken.
  if (m_bBusy != 0) {
    // The drop handle has to be released even when the files are refused.
    DragFinish(drop);
    return;
  }
  m_bExportMode = 0;
  if (UpdateData(TRUE) && m_pInputSelA) {
    EmptySelectorA();
    m_pInputSelA->OnDropAddFiles(drop, 1);
    RunBatch();
    EmptySelectorA();
  }
  // Released last, after OnDropAddFiles has read the names from it.
  DragFinish(drop);
}

void CWRXBaseDlg::OnAbout() {
  CDialog about(static_cast<UINT>(m_nAboutDlgId), this);
  about.DoModal();
}

void CWRXBaseDlg::OnDelete() {
  const int n = m_pOutputSel ? m_pOutputSel->LoopCount() : 0;
  if (n <= 0) return;
  m_bBusy = 1;
  EnableControls();
  LogBegin();
  int answer = IDOK;
  // Several fonts are confirmed once for all of them, a single one inside the loop with its path
  // in the question.
  if (n > 1) answer = Ask(207, MB_OKCANCEL | MB_ICONQUESTION);
  // The walk works on a copy of the selection, so that the questions and
  // deletions cannot disturb it.
  for (m_pOutputSel->LoopStart(); answer == IDOK && m_pOutputSel->LoopRun(); m_pOutputSel->LoopNext()) {
    const CString path = m_pOutputSel->LoopGetPath();
    if (n == 1) answer = Ask(208, MB_OKCANCEL | MB_ICONQUESTION, path);
    if (answer != IDOK) break;
    CString dir, name, ext;
    Tesmor::SplitPath(path, dir, name, ext);
    std::vector<CString> files = {path};
    // Must be determined while the file still exists, thus before the deletion loop.
    const int format = GetInputFormat(path);
    if (format == kFormatBE || format == kFormatZK || format == kFormatZI) {
      // These belong to the font and share its folder and base name: for a.x the files a.vtm,
      // a.tfm and a.par go too.
      for (const char* companion : {".vtm", ".tfm", ".par"}) files.push_back(dir + name + companion);
    } else if (format == kFormatPFB) {
      // The chosen file may itself be the .pfb. Its second deletion then fails without a message,
      // as only entry 0 reports a failure.
      for (const char* companion : {".pfb", ".afm"}) files.push_back(dir + name + companion);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (delete_file(files[i])) {
        WriteListingText(205, files[i]);
      } else if (i == 0) {
        WriteListingText(206, files[i]);
      }
    }
  }
  // After a Cancel the entries stay in the selector.
  if (answer == IDOK) {
    m_pOutputSel->OnButtonRemove(1, nullptr, 1);
    for (CPathSelector* s : {m_pOutputSel.get(), m_pInputSelA.get(), m_pInputSelB.get()}) {
      if (s != nullptr) s->Update(0);
    }
    EnableControls();
  }
  LogEnd();
  // Cleared after LogEnd and before EnableControls, which needs both flags to enable the listing
  // buttons.
  m_bBusy = 0;
  EnableControls();
}

void CWRXBaseDlg::OpenSelectedFont(CPathSelDCFL* selector) {
  if (selector == nullptr) return;
  CString dir1, dir2, name, ext;
  Tesmor::SplitPath(selector->OpenGetPath(), dir1, name, ext);
  // The double click may enter another folder instead of choosing a font, so the folder is read
  // before and after it. A document is opened only when both are equal and the format is BE or ZK.
  selector->OnDblclkListFile();
  const CString path = selector->OpenGetPath();
  Tesmor::SplitPath(path, dir2, name, ext);
  const int format = GetInputFormat(path);
  if (dir1 == dir2 && (format == kFormatBE || format == kFormatZK)) Tesmor::OpenDocument(this, path);
}

int CWRXBaseDlg::GetFontBodySize(const char* path) {
  // The length must be below the buffer size, leaving room for the final zero that strcpy adds.
  if (path == nullptr || !Tesmor::DoesFileExist(path) || std::strlen(path) >= sizeof(BrennoFileAccessParam::m_szFilePath))
    return -1;
  BrennoFileAccessParam access;
  std::strcpy(access.m_szFilePath, path);
  access.m_nUnit = 97;
  // Read-only: a file that is not yet a font must never become one here.
  access.m_nFlag = 4;
  if (access.AllocIOBuffer() == 0) return -1;
  std::uint16_t header[kFontHeaderWords] = {};
  const int status = Zeprin_OpenFont(&access, header);
  // Called whether or not the open succeeded. The header has been copied by then, so word 60 can
  // still be read.
  Zeprin_CloseFont(&access);
  return status == 0 ? header[60] : -1;
}

// Returns the shared body size, 0 when two fonts differ, and -1 without a selector, without fonts
// or when a size cannot be read. The first finding decides: 1000, 2000, unreadable gives 0, while
// 1000, unreadable, 2000 gives -1.
int CWRXBaseDlg::GetCommonBodySize(CPathSelector* selector) {
  if (selector == nullptr) return -1;
  int result = -1;
  bool first = true;
  for (selector->LoopStart(); selector->LoopRun(); selector->LoopNext()) {
    const int v = GetFontBodySize(selector->LoopGetPath());
    if (v < 1) return -1;
    if (first) {
      result = v;
      first = false;
    } else if (v != result) {
      return 0;
    }
  }
  return result;
}

// Used by tools that do not override it. Without a default operation the result 1 makes RunBatch
// list the file as failed.
int CWRXBaseDlg::ProcessFile() {
  if (default_operation()) return default_operation()(*this);
  WriteListingString(292);
  return 1;
}
