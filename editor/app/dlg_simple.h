// Glimret's small modal dialogs: the File New choice (146), the character
// number (145), the font management question (154), the three-way save
// prompt (161) and the program's file dialog.
#pragma once

#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/filedlg.h"

// Dialog 146 "File New Config Dialog": "New BE Font" (0) or "New BE
// Character" (1, selected when it opens). m_nSelection is -1 until OK.
class CFileNewConfigDlg : public CDialog {
 public:
  explicit CFileNewConfigDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  int m_nSelection = -1;

 protected:
  void OnOK() override;
  CListBox m_list;
};

// Dialog 145: a character number 1..65000 (edit 1123). In save-as or
// new-character mode OK looks the number up among the cells of the
// current font window: an existing one asks "Character exist already
// (Overwrite?)" (Yes: m_bOverwrite and OK; No: Cancel); a new one counts
// one more character in the document's header word 58. New-character mode
// without a font window refuses with its message and Cancel.
class CCharNumberDlg : public CDialog {
 public:
  explicit CCharNumberDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_bOverwrite = 0;
  int m_bSaveAsMode = 0;
  int m_bNewCharMode = 0;
  std::string m_strCaption = "confirm";
  int m_nNumber = 1;

 protected:
  void OnOK() override;
  // The search over the font window's cells; ends the dialog.
  void CheckExisting();
};

// Dialog 154 "Font Management - Confirmation Dialog": Yes (1), Always
// (1059), No (7), Never (8), Cancel (2); the result is the button's id.
class CFontManagementDlg : public CDialog {
 public:
  explicit CFontManagementDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  std::string m_strMessage;
  CButton m_btnYes, m_btnAlways, m_btnNo, m_btnNever, m_btnCancel;

 protected:
  afx_msg void OnYes();
  afx_msg void OnAlways();
  afx_msg void OnNo();
  afx_msg void OnNever();
  DECLARE_MESSAGE_MAP()
};

// Dialog 161 "Message": Save (6), Don't Save (7), Cancel (IDCANCEL).
class CMessageDlg : public CDialog {
 public:
  explicit CMessageDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* dx) override;
  std::string m_strMessage;

 protected:
  afx_msg void OnSave();
  afx_msg void OnDontSave();
  DECLARE_MESSAGE_MAP()
};

// The program's file dialog (open or save), used wherever a font file is
// asked for by the system's file dialog.
class GetTormaneChar : public CFileDialog {
 public:
  GetTormaneChar(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                 DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                 CWnd* parent = nullptr);
  BOOL OnInitDialog() { return TRUE; }
};

namespace glimret {
// Registers the templates 145, 146, 154 and 161.
void RegisterSimpleDialogs();
}  // namespace glimret
