/*
 * Maps archive names to folders through registry values and runs the dialogs that open a font file
 * from such a folder or choose a path to save one into. CFontArchiveList loads the names when it
 * is constructed and reads a folder from the registry when asked. Both dialogs follow the same
 * path: archive selected, current directory changed to its folder, file list refilled from up to
 * three patterns, result path rebuilt. The save dialog also takes a typed name, so it raises
 * m_bInNameChange while it writes to the edit itself. RegisterArchiveDialogs supplies the
 * templates, whose control ids the handlers rely on.
 */
#include "editor/app/dlg_archive.h"

#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "editor/app/glimret_resources.h"
#include "platform/core/msgbox.h"
#include "platform/core/registry.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/resources.h"

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string slashes(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

}  // namespace

// ---------------------------------------------------------------- registry

int CRegistryAccess::EnumValueNames(const CString& keyPath, CStringList& names) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int result = 1;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[512];
    // RegEnumValue overwrites both sizes with the lengths it found, so they are set again on each
    // pass.
    DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
    const LONG st = RegEnumValue(key, i, name, &nlen, nullptr, &type, data, &dlen);
    if (st == ERROR_NO_MORE_ITEMS) break;
    if (st != ERROR_SUCCESS) {
      result = 0;
      break;
    }
    names.AddTail(CString(name));
  }
  RegCloseKey(key);
  return result;
}

int CRegistryAccess::ReadStringValue(const CString& keyPath, const CString& wanted, CString& out) {
  out.Empty();
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.GetString(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  int result = 0;
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[512];
    DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
    if (RegEnumValue(key, i, name, &nlen, nullptr, &type, data, &dlen) != ERROR_SUCCESS) break;
    if (std::strcmp(name, wanted.GetString()) == 0) {
      // Stored text need not end in a null, so the search for one stops at the data's length. An
      // empty value still counts as found: the result is 1 and out stays empty.
      const std::size_t n = strnlen(reinterpret_cast<const char*>(data), std::min<DWORD>(dlen, sizeof data));
      if (n > 0) out = CString(reinterpret_cast<const char*>(data), static_cast<int>(n));
      result = 1;
      break;
    }
  }
  RegCloseKey(key);
  return result;
}

int CRegistryAccess::WriteStringValue(const CString& keyPath, const CString& name, const CString& text) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, keyPath.GetString(), 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS) {
    // The key is made on its first value.
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                       nullptr) != ERROR_SUCCESS)
      return 0;
  }
  // The stored size counts the closing null: a text of 8 characters is written as 9 bytes.
  const LONG st = RegSetValueEx(key, name.GetString(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                static_cast<DWORD>(text.GetLength() + 1));
  RegCloseKey(key);
  return st == ERROR_SUCCESS ? 1 : 0;
}

int CRegistryAccess::CreateKey(const CString& keyPath) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath.GetString(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return 0;
  RegCloseKey(key);
  return 1;
}

CFontArchiveList::CFontArchiveList() : m_pRegistry(new CRegistryAccess), m_strKeyPath(kKeyPath) {
  // The object is itself the string list being filled. A failed enumeration leads to an attempt to
  // create the key, and the message appears when that fails too.
  if (!m_pRegistry->EnumValueNames(m_strKeyPath, *this) && !m_pRegistry->CreateKey(m_strKeyPath)) {
    std::string msg = std::string("Registry key could neither be accessed nor defined!\r\n") + kKeyPath;
    AfxMessageBox(msg.c_str(), MB_OK);
  }
}

CFontArchiveList::~CFontArchiveList() { delete m_pRegistry; }

BOOL CFontArchiveList::GetFirstArchive(CString& name) {
  // m_pos is the shared cursor of the two calls: this one rewinds it, GetNextArchive returns the
  // entry under it and advances, and a null position means the end or an empty list.
  m_pos = GetHeadPosition();
  return GetNextArchive(name);
}

BOOL CFontArchiveList::GetNextArchive(CString& name) {
  if (m_pos == nullptr) {
    name.Empty();
    return FALSE;
  }
  name = GetNext(m_pos);
  return TRUE;
}

BOOL CFontArchiveList::GetArchivePath(const CString& name, CString& directory) {
  directory.Empty();
  if (m_pRegistry == nullptr || IsEmpty() || Find(name) == nullptr) return FALSE;
  CString text;
  if (!m_pRegistry->ReadStringValue(m_strKeyPath, name, text)) return FALSE;
  std::string d = slashes(text.GetString());
  // Callers append a file name directly, so the folder ends in a slash: C:\fonts becomes
  // C:/fonts/. An empty text stays empty and does not turn into the root folder.
  if (!d.empty() && d.back() != '/') d += '/';
  directory = d.c_str();
  return TRUE;
}

BOOL CFontArchiveList::DefineArchive(CString& name) {
  name.Empty();
  if (m_pRegistry == nullptr) return FALSE;
  BROWSEINFO bi;
  bi.lpszTitle = "Select directory";
  LPITEMIDLIST id = SHBrowseForFolder(&bi);
  if (id == nullptr) return FALSE;
  char path[MAX_PATH] = {};
  SHGetPathFromIDList(id, path);
  // The id list belongs to the caller and goes back to the shell's allocator once the path is
  // read.
  CoTaskMemFree(id);
  CDefineArchiveDlg dlg;
  dlg.m_strDirectory = path;
  if (dlg.DoModal() != IDOK) return FALSE;
  char value[16];
  // Archive 7 becomes AR0007. The dialog's range of 0 to 9999 keeps the number to four digits.
  std::snprintf(value, sizeof value, "AR%04u", dlg.m_nNumber);
  CString old;
  // The registry is asked, not the list, so a number defined since the list was loaded is noticed
  // as well.
  if (m_pRegistry->ReadStringValue(m_strKeyPath, value, old)) {
    std::string q = std::string(
                        "This archive number has already been assigned! Do you want  to replace the old "
                        "definition?\r\n") +
                    old.GetString();
    if (AfxMessageBox(q.c_str(), MB_YESNO) == IDNO) return FALSE;
  }
  const int ok = m_pRegistry->WriteStringValue(m_strKeyPath, value, CString(path));
  name = value;
  // Replacing a definition keeps the one entry the name already has; the new folder comes from the
  // registry at the next lookup.
  if (Find(name) == nullptr) AddTail(name);
  return ok;
}

CDefineArchiveDlg::CDefineArchiveDlg(CWnd* parent) : CDialog(171, parent) {}

void CDefineArchiveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1022, m_nNumber);
  // A DDV check acts on the control exchanged last, so it must follow that control's DDX line
  // directly.
  DDV_MinMaxUInt(dx, m_nNumber, 0, 9999);
  DDX_Text(dx, 1021, m_strDirectory);
}

namespace glimret {

std::vector<std::string> MatchingFiles(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    // FNM_PERIOD keeps names with a leading dot out of a pattern such as *.*, which here also
    // needs a dot in the name: README does not match. Case is ignored.
    if (::fnmatch(pattern.c_str(), n.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) out.push_back(n);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

bool CleanArchiveName(std::string& name, const std::string& p1, const std::string& p2, const std::string& p3,
                      int& caret) {
  const std::string pat1 = lower(p1), pat2 = lower(p2), pat3 = lower(p3);
  const std::string before = name;
  caret = -1;
  // Up to the first full stop: no commas, backslashes or asterisks.
  const auto dot = name.find('.');
  // The split is at the first dot, and the dot stays with the extension: a.b.pfb gives a and
  // .b.pfb.
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string cleaned;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    const char c = stem[i];
    if (c == ',' || c == '\\' || c == '*') {
      // The caret goes where the first dropped character stood, counted in the cleaned text. From
      // Ti*mes.xyz with the pattern *.pfb the stem becomes Times and caret is 2.
      if (caret < 0) caret = static_cast<int>(cleaned.size());
      continue;
    }
    cleaned += c;
  }
  ext = lower(ext);
  // Dropping the pattern's first character leaves its extension: *.pfb gives .pfb. The pattern is
  // taken to begin with a single asterisk.
  auto ext_of = [](const std::string& p) { return p.size() > 1 ? p.substr(1) : std::string(); };
  const bool matches = (!pat1.empty() && ext == ext_of(pat1)) || (!pat2.empty() && ext == ext_of(pat2)) ||
                       (!pat3.empty() && ext == ext_of(pat3));
  // An extension that fits no pattern gives way to that of the first: Times.xyz becomes Times.pfb,
  // with the caret at 5, before the dot.
  if (!matches) {
    ext = ext_of(pat1);
    if (caret < 0) caret = static_cast<int>(cleaned.size());
  }
  // With no stem left the name falls back to the bare pattern, which the save dialog reads as no
  // name chosen.
  if (cleaned.empty()) {
    name = pat1;
    caret = 0;
  } else {
    name = cleaned + ext;
  }
  // Lowering the extension's case is a change as well: A.PFB becomes A.pfb and returns true with
  // caret still -1.
  return name != before;
}

void RegisterArchiveDialogs() {
  using namespace orl::res;
  const DWORD popup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AddDialog(DialogTemplate(171, 0, 0, 200, 74, "Define Archive Number", popup)
                .Add(LText("", 1021, 7, 7, 186, 16))
                .Add(LText("Archive number", IDC_STATIC, 7, 30, 60, 8))
                .Add(EditText(1022, 70, 28, 40, 12, ES_AUTOHSCROLL))
                .Add(DefPushButton("OK", IDOK, 90, 53, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 143, 53, 50, 14)));
  AddDialog(DialogTemplate(kDlgOpenArchive, 0, 0, 177, 205, "Open font from archive", popup)
                .Add(LText("Archive", IDC_STATIC, 7, 7, 60, 8))
                .Add(ComboBox(1000, 7, 17, 100, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP))
                .Add(ListBox(1002, 7, 36, 100, 162, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                .Add(PushButton("Assign an archive", 1013, 112, 17, 58, 14))
                .Add(DefPushButton("Open", IDOK, 112, 166, 58, 14))
                .Add(PushButton("Cancel", IDCANCEL, 112, 184, 58, 14)));
  AddDialog(DialogTemplate(kDlgSaveArchive, 0, 0, 190, 220, "Save font into archive", popup)
                .Add(LText("Archive", IDC_STATIC, 7, 7, 60, 8))
                .Add(ComboBox(1111, 7, 17, 110, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP))
                .Add(LText("Name for output file", IDC_STATIC, 7, 36, 100, 8))
                .Add(EditText(1113, 7, 46, 110, 12, ES_AUTOHSCROLL))
                .Add(ListBox(1112, 7, 64, 110, 148, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                .Add(PushButton("Assign an archive", 1013, 124, 17, 60, 14))
                .Add(DefPushButton("Save", IDOK, 124, 180, 60, 14))
                .Add(PushButton("Cancel", IDCANCEL, 124, 198, 60, 14)));
}

}  // namespace glimret

// ---------------------------------------------------------------- 515

BEGIN_MESSAGE_MAP(COpenArchiveDlg, CDialog)
  ON_CBN_SELCHANGE(1000, OnArchiveChanged)
  ON_LBN_SELCHANGE(1002, OnFileChanged)
  ON_LBN_DBLCLK(1002, OnFileDblClk)
  ON_BN_CLICKED(1013, OnAssign)
END_MESSAGE_MAP()

COpenArchiveDlg::COpenArchiveDlg(CWnd* parent) : CDialog(glimret::kDlgOpenArchive, parent) {}

CListBox* COpenArchiveDlg::Files() { return static_cast<CListBox*>(GetDlgItem(1002)); }
CComboBox* COpenArchiveDlg::Archives() { return static_cast<CComboBox*>(GetDlgItem(1000)); }

BOOL COpenArchiveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_strPattern1.empty()) m_strPattern1 = "*.*";
  CString name;
  for (BOOL ok = m_archives.GetFirstArchive(name); ok; ok = m_archives.GetNextArchive(name))
    Archives()->AddString(name.GetString());
  if (Archives()->GetCount() == 0) {
    AfxMessageBox(glimret::Text(glimret::kStrNoArchive), MB_OK);
    // Assigning an archive stays possible, and OnAssign enables Open again once the new folder has
    // matching files.
    if (CWnd* open = GetDlgItem(IDOK)) open->EnableWindow(FALSE);
  } else {
    Archives()->SetCurSel(0);
    FillFileList();
  }
  return TRUE;
}

void COpenArchiveDlg::FillFileList() {
  Files()->ResetContent();
  const int sel = Archives()->GetCurSel();
  std::string archive;
  if (sel >= 0) Archives()->GetLBText(sel, archive);
  for (const std::string* p : {&m_strPattern1, &m_strPattern2, &m_strPattern3}) {
    if (p->empty()) continue;
    CString dir;
    if (!m_archives.GetArchivePath(archive.c_str(), dir)) continue;
    CWaitCursor wait;
    // The archive's folder becomes the current folder, as the search of the
    // original ran there.
    if (::chdir(dir.GetString()) != 0) continue;
    for (const std::string& f : glimret::MatchingFiles(".", *p)) Files()->AddString(f.c_str());
  }
  // Selecting from code sends no LBN_SELCHANGE, so the handler's work is called by hand. On an
  // empty list the selection fails and OnFileSelected disables Open.
  Files()->SetCurSel(0);
  OnFileSelected();
}

void COpenArchiveDlg::OnFileSelected() {
  CWnd* open = GetDlgItem(IDOK);
  if (Files()->GetCount() == 0) {
    if (open) open->EnableWindow(FALSE);
    return;
  }
  const int sel = Archives()->GetCurSel();
  std::string archive, file;
  if (sel >= 0) Archives()->GetLBText(sel, archive);
  const int f = Files()->GetCurSel();
  if (f >= 0) Files()->GetText(f, file);
  CString dir;
  m_archives.GetArchivePath(archive.c_str(), dir);
  m_strResultPath = std::string(dir.GetString()) + file;
  if (open) open->EnableWindow(TRUE);
}

void COpenArchiveDlg::OnArchiveChanged() { FillFileList(); }
void COpenArchiveDlg::OnFileChanged() { OnFileSelected(); }

void COpenArchiveDlg::OnFileDblClk() {
  OnFileSelected();
  OnOK();
}

void COpenArchiveDlg::OnAssign() {
  CString name;
  if (!m_archives.DefineArchive(name)) return;
  int i = Archives()->FindStringExact(-1, name.GetString());
  // A redefined number is already in the combo box and is reused. The box is sorted, so the
  // position comes from AddString.
  if (i < 0) i = Archives()->AddString(name.GetString());
  Archives()->SetCurSel(i);
  FillFileList();
}

void COpenArchiveDlg::OnOK() {
  if (Files()->GetCount() > 0) {
    OnFileSelected();
    EndDialog(IDOK);
    return;
  }
  AfxMessageBox(glimret::Text(glimret::kStrNoFileSelected), MB_OK);
}

// ---------------------------------------------------------------- 173

BEGIN_MESSAGE_MAP(CSaveArchiveDlg, CDialog)
  ON_CBN_SELCHANGE(1111, OnArchiveChanged)
  ON_LBN_SELCHANGE(1112, OnFileChanged)
  ON_LBN_DBLCLK(1112, OnFileDblClk)
  ON_BN_CLICKED(1013, OnAssign)
  ON_EN_CHANGE(1113, OnNameChanged)
END_MESSAGE_MAP()

CSaveArchiveDlg::CSaveArchiveDlg(CWnd* parent) : CDialog(glimret::kDlgSaveArchive, parent) {}

CListBox* CSaveArchiveDlg::Files() { return static_cast<CListBox*>(GetDlgItem(1112)); }
CComboBox* CSaveArchiveDlg::Archives() { return static_cast<CComboBox*>(GetDlgItem(1111)); }

void CSaveArchiveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1113, m_strOutputName);
}

BOOL CSaveArchiveDlg::OnInitDialog() {
  for (std::string* p : {&m_strPattern1, &m_strPattern2, &m_strPattern3})
    if (p->size() > 15) p->resize(15);
  if (m_strPattern1.empty()) m_strPattern1 = "*.*";
  // Name and path both start as the first pattern; UpdateSaveButton and OnOK take that value to
  // mean nothing has been chosen.
  m_strOutputName = m_strPattern1;
  m_strOutputPath = m_strPattern1;
  // The base call fills the edit, which raises EN_CHANGE. Without the flag OnNameChanged would run
  // before the archives and files are listed.
  m_bInNameChange = true;
  CDialog::OnInitDialog();
  m_bInNameChange = false;
  CString name;
  for (BOOL ok = m_archives.GetFirstArchive(name); ok; ok = m_archives.GetNextArchive(name))
    Archives()->AddString(name.GetString());
  if (Archives()->GetCount() == 0) {
    AfxMessageBox(glimret::Text(glimret::kStrNoArchive), MB_OK);
    if (CWnd* save = GetDlgItem(IDOK)) save->EnableWindow(FALSE);
  } else {
    Archives()->SetCurSel(0);
    ArchiveSelected();
  }
  return TRUE;
}

std::string CSaveArchiveDlg::SelectedArchiveDir() {
  const int sel = Archives()->GetCurSel();
  if (sel < 0) return {};
  std::string archive;
  Archives()->GetLBText(sel, archive);
  CString dir;
  m_archives.GetArchivePath(archive.c_str(), dir);
  return dir.GetString();
}

void CSaveArchiveDlg::UpdateSaveButton() {
  // Path and name are equal when no folder stands in front: a.pfb alone keeps Save off,
  // /fonts/a.pfb with the name a.pfb turns it on.
  const bool on = m_strOutputPath != m_strPattern1 && m_strOutputName != m_strPattern1 &&
                  m_strOutputPath != m_strOutputName;
  if (CWnd* save = GetDlgItem(IDOK)) save->EnableWindow(on ? TRUE : FALSE);
}

void CSaveArchiveDlg::ArchiveSelected() {
  Files()->ResetContent();
  const std::string dir = SelectedArchiveDir();
  if (!dir.empty()) {
    CWaitCursor wait;
    if (::chdir(dir.c_str()) == 0)
      for (const std::string* p : {&m_strPattern1, &m_strPattern2, &m_strPattern3})
        if (!p->empty())
          for (const std::string& f : glimret::MatchingFiles(".", *p)) Files()->AddString(f.c_str());
  }
  Files()->SetCurSel(0);
  FileSelected();
  // For a folder without matches FileSelected has just reduced the path to the bare name and
  // disabled Save. The folder is put back here so that a new file can go into an empty archive,
  // though Save stays off while the name is still the pattern.
  if (Files()->GetCount() == 0 && Archives()->GetCount() > 0) {
    m_strOutputPath = dir + m_strOutputName;
    m_bInNameChange = true;
    UpdateData(FALSE);
    m_bInNameChange = false;
    UpdateSaveButton();
  }
}

void CSaveArchiveDlg::FileSelected() {
  CWnd* save = GetDlgItem(IDOK);
  if (Files()->GetCount() == 0) {
    m_strOutputPath = m_strOutputName;
    if (save) save->EnableWindow(FALSE);
    return;
  }
  const int f = Files()->GetCurSel();
  std::string file;
  if (f >= 0) Files()->GetText(f, file);
  m_strOutputName = file;
  m_strOutputPath = SelectedArchiveDir() + file;
  m_bInNameChange = true;
  UpdateData(FALSE);
  m_bInNameChange = false;
  if (save) save->EnableWindow(TRUE);
}

void CSaveArchiveDlg::OnArchiveChanged() { ArchiveSelected(); }
void CSaveArchiveDlg::OnFileChanged() { FileSelected(); }

void CSaveArchiveDlg::OnFileDblClk() {
  FileSelected();
  OnOK();
}

void CSaveArchiveDlg::OnAssign() {
  CString name;
  if (!m_archives.DefineArchive(name)) return;
  int i = Archives()->FindStringExact(-1, name.GetString());
  if (i < 0) i = Archives()->AddString(name.GetString());
  Archives()->SetCurSel(i);
  ArchiveSelected();
}

void CSaveArchiveDlg::OnNameChanged() {
  if (m_bInNameChange) return;
  UpdateData(TRUE);
  int caret = -1;
  // Writing the text back moves the caret, so CleanArchiveName's position is put back afterwards;
  // -1 means it gave none.
  if (glimret::CleanArchiveName(m_strOutputName, m_strPattern1, m_strPattern2, m_strPattern3, caret)) {
    m_bInNameChange = true;
    UpdateData(FALSE);
    m_bInNameChange = false;
    if (caret >= 0)
      if (auto* edit = static_cast<CEdit*>(GetDlgItem(1113))) edit->SetSel(caret, caret);
  }
  // The list follows the typing: without an exact match the index is -1, and SetCurSel(-1) clears
  // the selection.
  const int i = Files()->FindStringExact(-1, m_strOutputName.c_str());
  Files()->SetCurSel(i);
  const std::string dir = Archives()->GetCount() > 0 ? SelectedArchiveDir() : std::string();
  m_strOutputPath = dir + m_strOutputName;
  UpdateSaveButton();
}

void CSaveArchiveDlg::OnOK() {
  // This refreshes the name alone; the path is the one the last name change or file selection
  // built.
  UpdateData(TRUE);
  if (m_strOutputPath == m_strPattern1 || m_strOutputName == m_strPattern1) {
    AfxMessageBox(glimret::Text(glimret::kStrNoFileSelected), MB_OK);
    return;
  }
  if (m_bAskReplace) {
    // Opening for reading serves as the test for existence. Answering No returns to the dialog
    // with its contents kept.
    if (std::FILE* f = std::fopen(m_strOutputPath.c_str(), "rb")) {
      std::fclose(f);
      if (AfxMessageBox(glimret::Text(glimret::kStrReplaceFont), MB_YESNO) == IDNO) return;
    }
  }
  EndDialog(IDOK);
}
