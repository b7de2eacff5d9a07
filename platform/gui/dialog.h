// Dialogs from templates, and data exchange with their controls.
//
// CDialog(id, parent) builds its window from the program's dialog template
// `id` (resources.h): a QDialog of the template's size in dialog units,
// with one control per template item at the converted pixel positions, in
// template order (which is also the tab order). Then OnInitDialog runs
// (the default exchanges the data into the controls: UpdateData(FALSE)).
//
// DoModal runs the modal loop and returns the value given to EndDialog, or
// -1 when the template is missing. Inside the loop:
//   - Enter sends WM_COMMAND for the default push button (IDOK when there is
//     none) unless a multi-line edit with ES_WANTRETURN has the focus;
//   - Escape and the close box send IDCANCEL (the close box through
//     WM_SYSCOMMAND SC_CLOSE and WM_CLOSE);
//   - the default IDOK handler OnOK calls UpdateData(TRUE) and, when that
//     succeeds, EndDialog(IDOK); OnCancel calls EndDialog(IDCANCEL).
// The window is destroyed when DoModal returns; a modeless dialog (Create)
// lives until DestroyWindow.
//
// Data exchange: DoDataExchange lists DDX_ and DDV_ calls. Loading
// (UpdateData(FALSE)) puts member values into the controls; saving
// (UpdateData(TRUE)) reads and checks them. A value that does not parse or
// fails a DDV_ check shows the standard message ("Please enter an
// integer." ...), puts the focus on the control, marks the exchange failed
// (later DDX_/DDV_ calls of that exchange do nothing) and makes UpdateData
// return FALSE. A DDX call for a control the template lacks does nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/gui/wnd.h"

class CDialog;

namespace orl::gui {
// Runs once each modal loop has started (the dialog is shown and its loop
// runs); the test harness drives dialogs from here. Returns the previous.
using ModalHook = std::function<void(CDialog&)>;
ModalHook SetModalHook(ModalHook hook);
}  // namespace orl::gui

class CDataExchange {
 public:
  CDataExchange(CWnd* dlg, BOOL saveAndValidate);
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;
  // The control for the next exchange (null when missing).
  CWnd* PrepareCtrl(int id);
  CWnd* PrepareEditCtrl(int id);
  // Reports nothing itself: marks the exchange failed and focuses the last
  // prepared control.
  void Fail();
  BOOL m_bFailed = FALSE;
};

class CDialog : public CWnd {
  ORL_DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  virtual int DoModal();
  // A modeless dialog; FALSE when the template is missing.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  void EndDialog(int result);
  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* font);

  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  // Dialog units to pixels with this dialog's base units.
  void MapDialogRect(LPRECT r) const;
  BOOL IsModal() const;
  // What a minimised dialog paints: its background erased as an icon's and
  // `icon` in the middle of the client area (for OnPaint while IsIconic).
  void PaintMinimised(HICON icon);

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  virtual void OnOK();
  virtual void OnCancel();
  // Builds the window from the template under parent; FALSE without one.
  BOOL CreateFromTemplate(UINT templateId, CWnd* parent);
  DECLARE_MESSAGE_MAP()

  int m_nModalResult = -1;
  bool m_inModal = false;
  int m_baseX = 0, m_baseY = 0;  // dialog base units
  CFont m_dialogFont;
};

// Data exchange.
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// id is the first radio button of a group (WS_GROUP); value is the index of
// the checked button in the group, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
// Makes `control` the control's CWnd (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minVal, float maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal);
