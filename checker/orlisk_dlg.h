// COrliskDlg: the contour checker's main window, a base tool dialog on
// dialog resource 107 with the settings file "Orlisk.prf".
//
// The user picks a format (BE or ZK) in combo 1120, source fonts in the
// source selector and a target directory, sets the check options with
// "Options ...", and runs a batch with "Check" (listing only; no target
// written) or "Check and Correct" (corrected fonts into the target
// directory). Each font's listing opens with line 200 or 199 and ends with
// 201; a font whose check failed ends with its error line instead of 201.
#pragma once

#include "checker/drivers/check_drivers.h"
#include "checker/drivers/check_options.h"
#include "pipeline/basetool/wrxbase_dlg.h"
#include "platform/gui/controls.h"

namespace orlisk {
enum OrliskControl : int {
  IDD_ORLISK = 107,
  IDC_SOURCE_DIR = 1070, IDC_SOURCE_BROWSE = 1071, IDC_SOURCE_NAME = 1072, IDC_SOURCE_LIST = 1073,
  IDC_TARGET_DIR = 1074, IDC_TARGET_BROWSE = 1075, IDC_TARGET_NAME = 1076, IDC_TARGET_LIST = 1077,
  IDC_CHECK = 1002, IDC_OPTIONS = 1029, IDC_OPTIONS_TEXT = 1048, IDC_FORMAT = 1120,
  IDC_SOURCE_GROUP = 1005, IDC_TARGET_GROUP = 1006, IDC_OPTIONS_GROUP = 1011,
};
// Registers dialog template 107.
void RegisterOrliskDialog();
}  // namespace orlisk

class COrliskDlg : public CWRXBaseDlg {
 public:
  explicit COrliskDlg(CWnd* parent = nullptr);
  ~COrliskDlg() override;

  // Controls bound by the data exchange.
  CComboBox m_FormatCombo;
  CEdit m_SourceName;
  CEdit m_TargetName;
  CComboBox m_SourceDir;
  CListCtrl m_SourceList;
  CComboBox m_TargetDir;
  CListCtrl m_TargetList;
  CString m_strOptions;  // the "Selected Options" text (1048)
  orlisk::BEOptionSet m_BE;
  orlisk::ZKOptionSet m_ZK;

  // The format of the option set, dialog and driver in use.
  orlisk::CheckFormat Format() const;
  void UpdateOptionsText();
  void EditBEOptions(int em);
  void EditZKOptions(int em);
  void CheckBEFont(orlisk::FontCheckJob job);
  void CheckZKFont(orlisk::FontCheckJob job);
  // The result of the last per-file operation (0 success).
  int LastFileResult() const { return m_nFileResult; }

  // ---- overrides of the base tool dialog ----
  void Serialize(CWRXArchive& ar) override;
  void CreateFileFilters() override;
  void CreatePathSelectors() override;
  void InitToolName() override;
  void EnableControls() override;
  void UpdateTargetName() override;
  int ProcessFile() override;
  int BeginBatch() override;
  void EndFile(int beginFileResult) override;
  void SetListingStringIds() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnAboutOrlisk();
  afx_msg void OnSelendokComboSourceDir();
  afx_msg void OnClickListSource(NMHDR* nm, LRESULT* result);
  afx_msg void OnDblclkListSource(NMHDR* nm, LRESULT* result);
  afx_msg void OnSelendokComboTargetDir();
  afx_msg void OnClickListTarget(NMHDR* nm, LRESULT* result);
  afx_msg void OnDblclkListTarget(NMHDR* nm, LRESULT* result);
  afx_msg void OnButtonBrowseSource();
  afx_msg void OnButtonBrowseTarget();
  afx_msg void OnButtonOptions();
  afx_msg void OnChangeEditOptions();
  afx_msg void OnButtonCheck();
  afx_msg void OnKillfocusEditTarget();
  afx_msg void OnSelendokComboFormat();
  DECLARE_MESSAGE_MAP()

 private:
  orlisk::CheckEnvironment Environment();
  CPathSelDCFL* SourceSelector() const;
  CPathSelDCFL* TargetSelector() const;
  // A directory browse with the controls disabled meanwhile.
  void Browse(CPathSelDCFL* selector);
  int m_nFileResult = 0;
};
