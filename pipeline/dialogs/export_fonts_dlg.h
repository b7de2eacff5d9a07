// CExportFontsDlg: the modal "Export Fonts" dialog (template 153) shown for
// every source font of an export batch. The user picks the character layout
// and its key, the export format, the target directory and the font name;
// "Advanced ..." opens the record's VTMSheets; "Start" (IDOK) hands the
// choices back, "Quit" (IDCANCEL) hands back nothing and ends the batch.
//
//   CExportFontsDlg dlg;
//   dlg.m_nFileCount = 5; dlg.m_nFilesLeft = 3;       // caption "... [ 3 / 5 ]"
//   dlg.m_strSourcePath = src; dlg.m_strFontName = name_cut_to_27;
//   dlg.m_pCallerLayout = &toolLayoutSelector; dlg.m_pRecord = &record;
//   dlg.m_nFormat = 0; dlg.m_PathList = remembered; dlg.m_nPathCount = n;
//   if (dlg.DoModal() == IDOK) use(dlg.m_strTargetPath, dlg.m_nFormat,
//       dlg.m_bUseStandard, dlg.m_bSkip, dlg.m_PathList);   // 4 paths
//
// Controls are enabled by UpdateControls: everything but the layout items
// while not busy (a browse dialog or the sheet open); the layout combos and
// their "Browse ..." also need "Use Standard" unchecked; "Skip this Dialog"
// needs more than one file left; the font-name edit only while the record
// has no FontName (once it has one, the edit shows it, disabled).
#pragma once

#include <vector>

#include "pipeline/font_info.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"

class CLayoutSelector;
class CFileFltCombo;
class CPathSelDCFL;

class CExportFontsDlg : public CDialog {
 public:
  explicit CExportFontsDlg(CWnd* parent = nullptr);
  ~CExportFontsDlg() override;

  // Set by the caller.
  int m_nFileCount = 1;
  int m_nFilesLeft = 1;
  CString m_strFontName;
  int m_bUseStandard = 0;
  int m_bSkip = 0;
  CLayoutSelector* m_pCallerLayout = nullptr;
  CString m_strTargetPath;  // the user's personal directory at first
  CString m_strSourcePath;
  FontInfoRecord* m_pRecord = nullptr;
  int m_nFormat = 0;                  // 0 TrueType, 1 Type 1, 2 OpenType CFF, 3 OpenType TT
  std::vector<CString> m_PathList;    // per format: its remembered target directory
  int m_nPathCount = 0;

  // The dialog's own.
  CLayoutSelector* m_pLayout = nullptr;
  CPathSelDCFL* m_pTarget = nullptr;
  CFileFltCombo* m_pFormatFilter = nullptr;
  int m_bBusy = 0;
  CListCtrl m_listFile;
  CComboBox m_comboDir, m_comboFormat, m_comboCha, m_comboKey;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void UpdateControls();

 protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSelendokComboCha();
  afx_msg void OnSelendokComboKey();
  afx_msg void OnButtonBrowseCha();
  afx_msg void OnCheckUseStandard();
  afx_msg void OnSelendokComboFlt();
  afx_msg void OnSelendokComboDir();
  afx_msg void OnKillFocusComboDir();
  afx_msg void OnClickListFile(NMHDR* hdr, LRESULT* result);
  afx_msg void OnDblclkListFile(NMHDR* hdr, LRESULT* result);
  afx_msg void OnButtonBrowseDir();
  afx_msg void OnButtonAdvanced();
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void SetBusy(int busy);
};
