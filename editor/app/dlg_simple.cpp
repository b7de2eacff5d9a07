/*
 * Lays out four small dialogs and returns each answer as an EndDialog code, with details left in
 * members such as m_nSelection, m_nNumber and m_bOverwrite. The constructors name their templates
 * by id, so RegisterSimpleDialogs has to run before one of the dialogs is opened. Three of them
 * only carry a choice or a text. The character number dialog does more: in its two special modes
 * it compares the number with the cells of the active font view and may change the header of that
 * view's document.
 */
#include "editor/app/dlg_simple.h"

#include "fontfiles/zkchardata.h"  // before the cell header, which uses it
#include "editor/app/char_cell_wnd.h"
#include "editor/app/editor_host.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "platform/core/msgbox.h"
#include "platform/gui/resources.h"

namespace glimret {

// Button ids double as the dialogs' results, so changing one here also means changing the message
// maps and whoever tests the result.
void RegisterSimpleDialogs() {
  using namespace orl::res;
  const DWORD popup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  AddDialog(DialogTemplate(kDlgFileNew, 0, 0, 187, 82, "File New Config Dialog", popup)
                .Add(ListBox(1000, 7, 7, 118, 68, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                .Add(DefPushButton("OK", IDOK, 130, 7, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 130, 24, 50, 14)));
  AddDialog(DialogTemplate(kDlgCharNumber, 0, 0, 170, 62, "confirm", popup)
                .Add(LText("Enter character number", IDC_STATIC, 10, 12, 90, 8))
                .Add(EditText(1123, 102, 10, 58, 12, ES_AUTOHSCROLL))
                .Add(DefPushButton("OK", IDOK, 30, 38, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 90, 38, 50, 14)));
  // Yes carries IDOK here, while Save in the message dialog below carries IDYES; the two results
  // are not interchangeable.
  AddDialog(DialogTemplate(kDlgFontManagement, 0, 0, 270, 78, "Font Management - Confirmation Dialog", popup)
                .Add(LText("", 1073, 10, 8, 250, 34))
                .Add(DefPushButton("Yes", IDOK, 10, 54, 46, 14))
                .Add(PushButton("Always", 1059, 62, 54, 46, 14))
                .Add(PushButton("No", IDNO, 114, 54, 46, 14))
                .Add(PushButton("Never", 8, 166, 54, 46, 14))
                .Add(PushButton("Cancel", IDCANCEL, 218, 54, 46, 14)));
  // The text "Static" is replaced by m_strMessage in the first data exchange.
  AddDialog(DialogTemplate(kDlgMessage, 0, 0, 253, 74, "Message", popup)
                .Add(DefPushButton("Save", IDYES, 36, 48, 50, 14))
                .Add(PushButton("Don't Save", IDNO, 101, 48, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 166, 48, 50, 14))
                .Add(LText("Static", 1073, 7, 14, 239, 17)));
}

}  // namespace glimret

// ---------------------------------------------------------------- 146

CFileNewConfigDlg::CFileNewConfigDlg(CWnd* parent) : CDialog(glimret::kDlgFileNew, parent) {}

// The row order is the meaning of the result: row 0 is the font, row 1 the character, which starts
// out selected. Sorted insertion would put "New BE Character" first and swap the two.
BOOL CFileNewConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* w = GetDlgItem(1000)) {
    auto* list = static_cast<CListBox*>(w);
    // Inserted (not added), so the sorted list keeps this order.
    list->InsertString(0, "New BE Font");
    list->InsertString(1, "New BE Character");
    list->SetCurSel(1);
  }
  return TRUE;
}

// Reads the row before the base class ends the dialog, while the list box is still there. With no
// row selected m_nSelection becomes -1.
void CFileNewConfigDlg::OnOK() {
  if (CWnd* w = GetDlgItem(1000)) m_nSelection = static_cast<CListBox*>(w)->GetCurSel();
  CDialog::OnOK();
}

// ---------------------------------------------------------------- 145

CCharNumberDlg::CCharNumberDlg(CWnd* parent) : CDialog(glimret::kDlgCharNumber, parent) {}

// The caption can be set only once the window exists; it replaces the template's "confirm", so
// m_strCaption must be filled before the dialog is opened.
BOOL CCharNumberDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption.c_str());
  return TRUE;
}

void CCharNumberDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1123, m_nNumber);
  // Has to follow the DDX_Text of the same field directly, since a failed check returns the focus
  // to the control exchanged last.
  DDV_MinMaxInt(dx, m_nNumber, 1, 65000);
}

// With neither mode set, the base class validates the number and closes. Otherwise the number is
// read here first, because CheckExisting compares m_nNumber; a value outside 1..65000 keeps the
// dialog open. Only the new-character mode insists on an active font view.
void CCharNumberDlg::OnOK() {
  if (!m_bSaveAsMode && !m_bNewCharMode) {
    CDialog::OnOK();
    return;
  }
  if (!UpdateData(TRUE)) return;
  if (m_bNewCharMode && glimret::Windows().m_pActiveFontView == nullptr) {
    AfxMessageBox("You should first create new font file,\nor open one exist font file!", MB_OK);
    EndDialog(IDCANCEL);
    return;
  }
  CheckExisting();
}

// Ends the dialog on every path. Say the header counts 5 characters and 7 is entered: if no cell
// has number 7, the count becomes 6 and the result is IDOK. If a cell has it, the count stays 5,
// and the answer gives either IDOK with m_bOverwrite set or IDCANCEL.
void CCharNumberDlg::CheckExisting() {
  CGlimretView* view = glimret::Windows().m_pActiveFontView;
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (view == nullptr || doc == nullptr) {
    // Without a font there is nothing to compare with, so the number is accepted as it is.
    EndDialog(IDOK);
    return;
  }
  for (int i = 0; i < view->CellCount(); ++i) {
    CCharCellWnd* cell = view->CellAt(i);
    if (cell == nullptr) continue;
    // A cell knows only its position; the document turns that into the character number.
    if (doc->CharNumberAt(cell->m_nPosition) == m_nNumber) {
      if (AfxMessageBox("Character exist already (Overwrite?)", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_bOverwrite = 1;
        EndDialog(IDOK);
      } else {
        EndDialog(IDCANCEL);
      }
      return;
    }
  }
  // Reached only when no cell matched, so an overwritten character is not counted twice.
  ++doc->m_fontHeader[glimret::kHeaderCount];
  EndDialog(IDOK);
}

// ---------------------------------------------------------------- 154

BEGIN_MESSAGE_MAP(CFontManagementDlg, CDialog)
  ON_BN_CLICKED(IDOK, OnYes)
  ON_BN_CLICKED(1059, OnAlways)
  ON_BN_CLICKED(IDNO, OnNo)
  ON_BN_CLICKED(8, OnNever)
END_MESSAGE_MAP()

CFontManagementDlg::CFontManagementDlg(CWnd* parent) : CDialog(glimret::kDlgFontManagement, parent) {}

// Cancel has no entry in the message map and goes through the base class, which ends with
// IDCANCEL.
void CFontManagementDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_btnYes);
  DDX_Control(dx, 1059, m_btnAlways);
  DDX_Control(dx, IDNO, m_btnNo);
  DDX_Control(dx, 8, m_btnNever);
  DDX_Control(dx, IDCANCEL, m_btnCancel);
  DDX_Text(dx, 1073, m_strMessage);
}

// Each handler ends the dialog with the id of its own button, so the caller can tell a single Yes
// or No from Always (1059) and Never (8). No data is read back, as the message is only shown.
void CFontManagementDlg::OnYes() { EndDialog(IDOK); }
void CFontManagementDlg::OnAlways() { EndDialog(1059); }
void CFontManagementDlg::OnNo() { EndDialog(IDNO); }
void CFontManagementDlg::OnNever() { EndDialog(8); }

// ---------------------------------------------------------------- 161

BEGIN_MESSAGE_MAP(CMessageDlg, CDialog)
  ON_BN_CLICKED(IDYES, OnSave)
  ON_BN_CLICKED(IDNO, OnDontSave)
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(CWnd* parent) : CDialog(glimret::kDlgMessage, parent) {}

// m_strMessage must be set before the dialog opens, when this exchange puts it into static 1073.
void CMessageDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1073, m_strMessage);
}

// Both buttons need handlers, since the base class closes by itself only for IDOK and IDCANCEL.
void CMessageDlg::OnSave() { EndDialog(IDYES); }
void CMessageDlg::OnDontSave() { EndDialog(IDNO); }

// ---------------------------------------------------------------- file dialog

GetTormaneChar::GetTormaneChar(BOOL open, LPCTSTR defExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                               CWnd* parent)
    : CFileDialog(open, defExt, fileName, flags, filter, parent) {}
