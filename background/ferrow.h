// Ferrow: the background selection dialog other programs show.
//
// libFerrow.so exports GetBackgroundChar alone. The dialog lets the user pick
// a background font (format and file), character codes and an alignment;
// none of it is handed back: the caller learns only whether the user
// confirmed (1 for OK, 0 otherwise).
#pragma once

#include <string>

#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resources.h"

// The library's module object: adds nothing to the application class.
class CFerrowApp : public CWinApp {
 public:
  CFerrowApp();
};

class CBackgroundCharDlg : public CDialog {
 public:
  enum { IDD = 129 };
  explicit CBackgroundCharDlg(CWnd* parent = nullptr);

  CButton m_browse;        // 1002
  CStatic m_preview;       // 1004
  CComboBox m_formatList;  // 1000
  CListBox m_charCodes;    // 1003
  CString m_fontFile;      // edit 1001
  int m_alignment = 0;     // radio group at 1005
  int m_format = -1;       // 0 BE, 1 ZI, 3 SC, 4 as it is, any other ZK

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

namespace ferrow {
// The library's module state (its resources and module object).
AFX_MODULE_STATE* ModuleState();
// Dialog template 129 as the library registers it.
orl::res::DialogTemplate BackgroundTemplate();
}  // namespace ferrow

// The export: (1) the dialog's parent window; (2) and (3) are not read.
// 1 when the dialog ended with OK, otherwise 0 (also when this process can
// show no window).
extern "C" __attribute__((visibility("default"))) int GetBackgroundChar(CWnd* parent, int unused1,
                                                                     int unused2);
