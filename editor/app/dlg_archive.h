// Font archives: numbered folders of BE fonts kept in the registry
// ("SOFTWARE\Brenno\Tormane\ARCHIVES", one string value "AR%04d" an
// archive), and the two dialogs that pick a font in one: "Open font from
// archive" (515) and "Save font into archive" (173). The archive route is
// present but switched off (CGlimretApp::m_bUseArchives stays 0).
//
// Folders are kept as the folder browser returns them; a '\' reads as '/'.
// A file list shows the entries of the archive's folder matching the
// patterns (case-insensitive, as the original file system matched).
#pragma once

#include <string>

#include "platform/core/cstring.h"
#include "platform/core/lists.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

// Every registry access of the editor, each opening and closing its key
// (under HKEY_LOCAL_MACHINE); 1 for success, 0 for failure.
class CRegistryAccess {
 public:
  int EnumValueNames(const CString& keyPath, CStringList& names);
  // Case-sensitive name search; the data as text.
  int ReadStringValue(const CString& keyPath, const CString& name, CString& out);
  int WriteStringValue(const CString& keyPath, const CString& name, const CString& text);
  int CreateKey(const CString& keyPath);
};

class CFontArchiveList : public CStringList {
 public:
  CFontArchiveList();
  ~CFontArchiveList() override;
  BOOL GetFirstArchive(CString& name);
  BOOL GetNextArchive(CString& name);
  // The archive's folder with a trailing '/' (an empty stored folder stays
  // empty); FALSE and "" when the name is not listed or cannot be read.
  BOOL GetArchivePath(const CString& name, CString& directory);
  // The folder browser, then dialog 171 for the number; writes "AR%04d".
  BOOL DefineArchive(CString& name);

  static constexpr const char* kKeyPath = "SOFTWARE\\Brenno\\Tormane\\ARCHIVES";

 private:
  POSITION m_pos = nullptr;
  CRegistryAccess* m_pRegistry = nullptr;
  CString m_strKeyPath;
};

// Dialog 171 "Define Archive Number": the number 0..9999 (edit 1022) for
// the folder shown in static 1021.
class CDefineArchiveDlg : public CDialog {
 public:
  explicit CDefineArchiveDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  UINT m_nNumber = 0;
  CString m_strDirectory;
};

// Dialog 515 "Open font from archive".
class COpenArchiveDlg : public CDialog {
 public:
  explicit COpenArchiveDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  CFontArchiveList m_archives;
  std::string m_strPattern1, m_strPattern2, m_strPattern3;
  std::string m_strResultPath;

 protected:
  void OnOK() override;
  void FillFileList();
  void OnFileSelected();
  afx_msg void OnArchiveChanged();
  afx_msg void OnFileChanged();
  afx_msg void OnFileDblClk();
  afx_msg void OnAssign();
  DECLARE_MESSAGE_MAP()
  CListBox* Files();
  CComboBox* Archives();
};

// Dialog 173 "Save font into archive".
class CSaveArchiveDlg : public CDialog {
 public:
  explicit CSaveArchiveDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  std::string m_strOutputName;
  CFontArchiveList m_archives;
  int m_bAskReplace = 1;
  std::string m_strPattern1, m_strPattern2, m_strPattern3;
  std::string m_strOutputPath;

 protected:
  void OnOK() override;
  void ArchiveSelected();
  void FileSelected();
  void UpdateSaveButton();
  std::string SelectedArchiveDir();
  afx_msg void OnArchiveChanged();
  afx_msg void OnFileChanged();
  afx_msg void OnFileDblClk();
  afx_msg void OnAssign();
  afx_msg void OnNameChanged();
  DECLARE_MESSAGE_MAP()
  CListBox* Files();
  CComboBox* Archives();
  bool m_bInNameChange = false;
};

namespace glimret {
// The cleaning of a typed output name (dialog 173): commas, backslashes and
// asterisks before the first '.' are removed; the extension is lower-cased
// and, when it matches none of the set patterns' extensions, replaced by
// pattern 1's; a name with nothing before its extension becomes pattern 1.
// `caret` is where the caret goes (-1: stays); true when the name changed.
bool CleanArchiveName(std::string& name, const std::string& p1, const std::string& p2, const std::string& p3,
                      int& caret);
// The names of the entries of `dir` matching `pattern` (* and ?,
// case-insensitive).
std::vector<std::string> MatchingFiles(const std::string& dir, const std::string& pattern);
// Registers the templates 171, 173 and 515.
void RegisterArchiveDialogs();
}  // namespace glimret
