/*
 * Turns a font's index into list rows and keeps the list, the number field and the preview in
 * step. FillCharList must first supply the index, header, access record and view; from then on row
 * i of the list stands for entry i of the index, and EntryNumber translates between them. A click
 * on a row and a typed number both end in ReadPreview and DrawPreview. OK searches the font view
 * for the cell whose position equals the selected row. AppEditorHost passes the index as a pointer
 * to a handle, so that handle has to outlive the dialog's use of it.
 */
#include "editor/app/dlg_select_char.h"

#include <cstdio>
#include <cstring>

#include "display/lumrik.h"
#include "fontfiles/zkchardata.h"  // before the cell header, which uses it
#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_doc.h"
#include "editor/app/glimret_resources.h"
#include "editor/app/glimret_view.h"
#include "editor/app/window_protocol.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

BEGIN_MESSAGE_MAP(CSelectCharDlg, CDialog)
  ON_LBN_SELCHANGE(1000, OnSelChange)
  ON_EN_CHANGE(1030, OnNumberChange)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CSelectCharDlg::CSelectCharDlg() : CDialog(glimret::kDlgSelectChar, nullptr) {}

// The window goes while the members attached to its controls still exist.
CSelectCharDlg::~CSelectCharDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSelectCharDlg::CreateHidden(CWnd* parent) {
  if (!Create(glimret::kDlgSelectChar, parent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

// The first data exchange writes m_nNumber into field 1030, which notifies OnNumberChange. The
// flag holds that off: the starting value 0 lies below 1 and would bring up the range message as
// the dialog opens.
BOOL CSelectCharDlg::OnInitDialog() {
  m_bSettingNumber = true;
  CDialog::OnInitDialog();
  m_bSettingNumber = false;
  return TRUE;
}

void CSelectCharDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1037, m_preview);
  DDX_Control(dx, 1000, m_charList);
  DDX_Text(dx, 1030, m_nNumber);
  DDV_MinMaxInt(dx, m_nNumber, 1, 65000);
}

// The range check also covers the -1 a list box returns for no selection, so callers may pass
// GetCurSel's result straight in.
int CSelectCharDlg::EntryNumber(int i) const {
  if (m_phRecordIndex == nullptr || i < 0 || i >= m_nEntries) return -1;
  return glimret::IndexCharNumber(*m_phRecordIndex, i);
}

// SetDlgItemInt sends the change notice before it returns, so the flag needs to be set only around
// this one call.
void CSelectCharDlg::ShowNumber() {
  m_bSettingNumber = true;
  SetDlgItemInt(1030, static_cast<UINT>(m_nNumber), FALSE);
  m_bSettingNumber = false;
}

// Without an open access record m_previewChar keeps what it held.
void CSelectCharDlg::ReadPreview() {
  if (m_pAccess == nullptr || m_pAccess->m_pOpen == nullptr) return;
  Zeprin_GetCharKXY(m_pAccess, m_nNumber, &m_previewChar);
}

void CSelectCharDlg::FillCharList(HGLOBAL* index, const std::uint16_t* header, BrennoFileAccessParam* access,
                                  CGlimretView* view) {
  m_phRecordIndex = index;
  if (header) std::memcpy(m_header, header, sizeof m_header);
  m_pAccess = access;
  m_pFontView = view;
  // Before the window exists only the pointers and the header copy are kept; the rows need a later
  // call.
  if (GetSafeHwnd() == nullptr) return;
  CListBox* list = static_cast<CListBox*>(GetDlgItem(1000));
  list->ResetContent();
  const int n = m_header[glimret::kHeaderCount];
  // The header's count goes in as the limit, but the walk's result decides how many rows are made.
  m_nEntries = index ? glimret::IndexWalkCount(*index, n) : 0;
  CWnd* ok = GetDlgItem(IDOK);
  if (m_nEntries == 0) {
    if (ok) ok->EnableWindow(FALSE);
    return;
  }
  if (ok) ok->EnableWindow(TRUE);
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(m_nEntries));
  for (int i = 0; i < m_nEntries; ++i) rows.push_back(std::to_string(EntryNumber(i)));
  list->AddStrings(rows);
  list->SetCurSel(0);
  m_nNumber = EntryNumber(0);
  ShowNumber();
  ReadPreview();
  Invalidate();
}

void CSelectCharDlg::OnSelChange() {
  const int sel = static_cast<CListBox*>(GetDlgItem(1000))->GetCurSel();
  // Row and index entry share one number, which holds only while the list is unsorted.
  const int number = EntryNumber(sel);
  if (number < 0) return;
  m_nNumber = number;
  ShowNumber();
  ReadPreview();
  CClientDC dc(this);
  DrawPreview(&dc);
}

void CSelectCharDlg::OnNumberChange() {
  if (m_bSettingNumber) return;
  // UpdateData overwrites m_nNumber when it reads the field, so the last valid number is saved
  // here and put back after the message.
  const int last = m_nNumber;
  BOOL ok = FALSE;
  const int typed = static_cast<int>(GetDlgItemInt(1030, &ok, TRUE));
  if (!ok || typed < 1 || typed > 65000) {
    // The class library's range message; the number keeps its value.
    UpdateData(TRUE);
    m_nNumber = last;
    return;
  }
  m_nNumber = typed;
  CListBox* list = static_cast<CListBox*>(GetDlgItem(1000));
  // Searching from -1 starts at the top row. No match also gives -1, and SetCurSel(-1) then clears
  // the selection.
  const int found = list->FindString(-1, std::to_string(typed).c_str());
  list->SetCurSel(found);
  // A number the font lacks leaves the preview empty, not showing the
  // character chosen before.
  if (found < 0) m_previewChar.ReleaseAll();
  else {
    const int number = EntryNumber(found);
    // Takes the full number of the matched row: with 12 typed and 120 matched, m_nNumber becomes
    // 120 and the preview shows 120. The field is not rewritten, so typing can go on.
    if (number >= 0) m_nNumber = number;
    ReadPreview();
  }
  CClientDC dc(this);
  DrawPreview(&dc);
}

void CSelectCharDlg::DrawPreview(CDC* dc) {
  if (m_preview.GetSafeHwnd() == nullptr) return;
  CRect r;
  m_preview.GetWindowRect(&r);
  ScreenToClient(&r);
  // The document's current header goes before the copy taken in FillCharList, here and for the
  // depth below; the copy serves when there is no view or document.
  int em = m_header[glimret::kHeaderBodySize];
  if (m_pFontView != nullptr && m_pFontView->GetDocument() != nullptr)
    em = m_pFontView->GetDocument()->m_fontHeader[glimret::kHeaderBodySize];
  if (em <= 0) em = 1000;
  // Header words are unsigned 16-bit, but the depth is signed: a stored 65336 reads as -200.
  int depth = static_cast<std::int16_t>(m_header[glimret::kHeaderDistance]);
  if (m_pFontView != nullptr && m_pFontView->GetDocument() != nullptr)
    depth = static_cast<std::int16_t>(m_pFontView->GetDocument()->m_fontHeader[glimret::kHeaderDistance]);
  const int saved = dc->SaveDC();
  r.DeflateRect(1, 1);  // inside the black frame
  // Filling comes before the test for an empty character, so a released preview wipes the old
  // drawing.
  dc->FillSolidRect(&r, RGB(255, 255, 255));
  dc->IntersectClipRect(r.left, r.top, r.right, r.bottom);
  if (m_previewChar.m_hX == nullptr) {
    dc->RestoreDC(saved);
    return;
  }
  Lumrik_PreviewMapping(dc, &m_previewChar, em, depth, r);
  CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  Lumrik_DisplayCharacter(dc, &m_previewChar, 1, 255);
  // The local pen must leave the device context before it is destroyed at the end of the function.
  dc->SelectObject(old);
  dc->RestoreDC(saved);
}

void CSelectCharDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPreview(&dc);
}

// A cleared selection (-1) never enters the search and ends in the message. SendMessage returns
// only after the cell has handled the double click; the range check on the field follows, and its
// failure leaves the dialog showing.
void CSelectCharDlg::OnOK() {
  CListBox* list = static_cast<CListBox*>(GetDlgItem(1000));
  const int sel = list->GetCurSel();
  CCharCellWnd* target = nullptr;
  if (m_pFontView != nullptr && sel >= 0)
    for (int i = 0; i < m_pFontView->CellCount(); ++i) {
      CCharCellWnd* cell = m_pFontView->CellAt(i);
      if (cell != nullptr && cell->m_nPosition == sel) {
        target = cell;
        break;
      }
    }
  if (target == nullptr) {
    AfxMessageBox(glimret::Text(glimret::kStrCharNotFound), MB_OK);
    return;
  }
  target->SendMessage(WM_LBUTTONDBLCLK, 0, 0);
  if (!UpdateData(TRUE)) return;
  if (IsModal()) EndDialog(IDOK);
  else ShowWindow(SW_HIDE);
}

// EndDialog suits only a modal run. The modeless window is hidden instead, which keeps its list
// and selection for the next showing.
void CSelectCharDlg::OnCancel() {
  if (IsModal()) EndDialog(IDCANCEL);
  else ShowWindow(SW_HIDE);
}

namespace glimret {

CDialog* AppEditorHost::NewSelectCharDlg() {
  auto* dlg = new CSelectCharDlg;
  return dlg;
}

void AppEditorHost::FillCharList(CDialog* dlg, HGLOBAL index, const std::uint16_t* header,
                                 BrennoFileAccessParam* rec, CGlimretView* view) {
  auto* select = dynamic_cast<CSelectCharDlg*>(dlg);
  if (select == nullptr) return;
  // The dialog keeps this pointer, so it cannot be the address of the parameter. When the document
  // owns the same handle its own member is used, and a handle later stored there is seen by the
  // dialog; otherwise the host's copy serves.
  HGLOBAL* handle = &m_index;
  CGlimretDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc != nullptr && doc->m_hRecordIndex == index) handle = &doc->m_hRecordIndex;
  else m_index = index;
  select->FillCharList(handle, header, rec, view);
}

// The list box has no LBS_SORT on purpose of the row rule: sorted as text, 100 would come before
// 20 and rows would no longer match index entries.
void RegisterSelectCharDialog() {
  using namespace orl::res;
  AddDialog(DialogTemplate(kDlgSelectChar, 0, 0, 235, 194, "Select Character", WS_POPUP | WS_CAPTION | WS_SYSMENU)
                .Add(EditText(1030, 7, 18, 90, 12, ES_AUTOHSCROLL))
                .Add(ListBox(1000, 7, 36, 90, 151, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
                .Add(DefPushButton("OK", IDOK, 178, 154, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 178, 172, 50, 14))
                .Add(LText("BE Number", IDC_STATIC, 7, 7, 60, 8))
                .Add(Control("", 1037, kStatic, SS_BLACKFRAME, 103, 18, 125, 117)));
}

}  // namespace glimret
