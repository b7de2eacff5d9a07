// CWRXSampleDlg: a demonstration tool on the base tool dialog (dialog
// resource 103, settings "WRXSample.prf"). It puts every kind of dialog item
// on screen (a format filter, six path selectors and a layout selector) with
// buttons that call their operations and write the results into the result
// listing. Orlisk never creates it.
#pragma once

#include <memory>

#include "pipeline/basetool/wrxbase_dlg.h"
#include "outside/contourcheck/records.h"
#include "platform/gui/controls.h"

namespace orlisk {
constexpr UINT IDD_WRX_SAMPLE = 103;
void RegisterSampleDialog();
}  // namespace orlisk

class CWRXSampleDlg : public CWRXBaseDlg {
 public:
  explicit CWRXSampleDlg(CWnd* parent = nullptr);
  ~CWRXSampleDlg() override;

  void Serialize(CWRXArchive& ar) override;

  // The items, in the order of their settings sections.
  std::unique_ptr<CFileFltCombo> m_pFilter;
  std::unique_ptr<CPathSelector> m_pSel[6];
  std::unique_ptr<CLayoutSelector> m_pLayout;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void ShowSavePath(CPathSelector* sel);
  void ShowLoopPaths(CPathSelector* sel);
  CPathSelDCFL* Sel1() const { return dynamic_cast<CPathSelDCFL*>(m_pSel[1].get()); }

  afx_msg void OnBrowse();
  afx_msg void OnSelendokDir();
  afx_msg void OnKillFocusDir();
  afx_msg void OnDblclkFiles(NMHDR*, LRESULT* result);
  afx_msg void OnClickFiles(NMHDR*, LRESULT* result);
  afx_msg void OnSelendokFilter();
  afx_msg void OnSayHello();
  afx_msg void OnHelloC();
  afx_msg void OnCommandRange(UINT id);
  afx_msg void OnClickList3(NMHDR*, LRESULT* result);
  afx_msg void OnDblclkList3(NMHDR*, LRESULT* result);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnLayoutRemove();
  afx_msg void OnLayoutBrowse();
  afx_msg void OnSelendokLayout();
  afx_msg void OnSelendokKey();
  afx_msg void OnLayoutGet();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox m_Layout, m_Key;
  CEdit m_Edit4;
  CListCtrl m_List3;
  CComboBox m_Combo2;
  CEdit m_Name1;
  CComboBox m_Filter;
  CListCtrl m_Files1;
  CListBox m_ListBox;  // not bound
  CComboBox m_Dir1;
};

// The plain routine behind "Hello C": calls the message callback, when
// there is one, with level 0 and its greeting.
extern "C" void SayHelloWorld(MsgProcedure cb);
