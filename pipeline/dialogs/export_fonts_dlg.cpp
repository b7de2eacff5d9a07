// The Export Fonts dialog (export_fonts_dlg.h).
#include "pipeline/dialogs/export_fonts_dlg.h"

#include <algorithm>

#include "outside/tesmor/dialog_items.h"
#include "outside/tesmor/tesmor.h"
#include "pipeline/dialogs/font_info_dialogs.h"
#include "pipeline/dialogs/vtm_sheets.h"
#include "platform/gui/gdi.h"

namespace {

// Runs the modal font-export dialog by wiring its controls to three helpers: a layout selector, a
// format filter and a target directory selector. OnInitDialog builds the helpers from the fields
// the caller set, and the message handlers forward user events to them. UpdateControls works out
// which controls are enabled from m_bBusy, m_bUseStandard, the file count and the record's
// FontName, so a handler that changes one of these calls it afterwards. OnOK reads the helpers
// back into the public fields, where the caller finds the result.
constexpr int kFormats = 4;
const CString kFormatNames[kFormats] = {"TrueType Format", "PostScript Type 1 Format", "OpenType (CFF)",
                                        "OpenType (TT outlines)"};
// Runs parallel to kFormatNames, both indexed by m_nFormat. The last two formats share one
// pattern, so a format is told by its index and not by its pattern.
const CString kFormatPatterns[kFormats] = {"*.ttf;FFIL", "*.pfb;*.pfm;*.afm;LWFN;FFIL", "*.otf;sfnt",
                                           "*.otf;sfnt"};
// The target selector's mode, as the tool dialog's output selector has it.
constexpr int kTargetMode = 209;

// The controls UpdateControls enables while the dialog is not busy.
constexpr int kPlainControls[] = {IDCANCEL, 1001, 1172, 1110, 1000, 1107, 1029, IDOK};
constexpr int kLayoutControls[] = {1059, 1053, 1052};

}  // namespace

// The ids are those of ExportFontsDialog in font_info_resources.cpp. IDOK and IDCANCEL need no
// entry, as CDialog routes them to the virtual OnOK and OnCancel.
BEGIN_MESSAGE_MAP(CExportFontsDlg, CDialog)
  ON_CBN_SELENDOK(1053, OnSelendokComboCha)
  ON_CBN_SELENDOK(1052, OnSelendokComboKey)
  ON_BN_CLICKED(1059, OnButtonBrowseCha)
  ON_BN_CLICKED(1172, OnCheckUseStandard)
  ON_CBN_SELENDOK(1110, OnSelendokComboFlt)
  ON_CBN_SELENDOK(1000, OnSelendokComboDir)
  ON_CBN_KILLFOCUS(1000, OnKillFocusComboDir)
  ON_NOTIFY(NM_CLICK, 1107, OnClickListFile)
  ON_NOTIFY(NM_DBLCLK, 1107, OnDblclkListFile)
  ON_BN_CLICKED(1001, OnButtonBrowseDir)
  ON_BN_CLICKED(1029, OnButtonAdvanced)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CExportFontsDlg::CExportFontsDlg(CWnd* parent)
    : CDialog(kExportFontsDlgId, parent), m_strTargetPath(Tesmor::GetPersonalPath("")) {}

CExportFontsDlg::~CExportFontsDlg() {
  // The dialog owns these three; m_pCallerLayout and m_pRecord stay the caller's. The target
  // selector was built with the filter's pointer, so it goes before the filter. If the dialog was
  // never opened they are null and delete does nothing.
  delete m_pLayout;
  delete m_pTarget;
  delete m_pFormatFilter;
}

void CExportFontsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1107, m_listFile);
  DDX_Control(dx, 1000, m_comboDir);
  DDX_Control(dx, 1110, m_comboFormat);
  DDX_Control(dx, 1053, m_comboCha);
  DDX_Control(dx, 1052, m_comboKey);
  DDX_Text(dx, 1116, m_strFontName);
  DDX_Check(dx, 1172, m_bUseStandard);
  DDX_Check(dx, 1205, m_bSkip);
}

BOOL CExportFontsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString dir, name, ext;
  Tesmor::SplitPath(m_strSourcePath.GetString(), dir, name, ext);

  CString caption = CString(GetWindowText()) + " : " + name + ext;
  // A single file gets no counter. For the first of five files m_nFilesLeft is 5, which gives 5 -
  // 5 + 1 = 1 and "[ 1 / 5 ]".
  if (m_nFileCount >= 2) {
    CString counted;
    counted.Format("%s [ %d / %d ]", caption.GetString(), m_nFileCount - m_nFilesLeft + 1, m_nFileCount);
    caption = counted;
  }
  SetWindowText(caption);

  m_pLayout = new CLayoutSelector(this, 1053, 1052, "", "");
  // The dialog works on a copy, so choices reach the caller's selector only when OnOK copies them
  // back.
  if (m_pCallerLayout) m_pLayout->Copy(*m_pCallerLayout);

  m_pFormatFilter = new CFileFltCombo(this, 1110, m_nFormat, kFormats, kFormatPatterns, kFormatNames);

  // The remembered directory of each format: the list's entries in order,
  // the formats after its end its last entry.
  CString remembered[kFormats];
  // The smaller of the two counts keeps the index inside the list. With two entries A and B the
  // four formats get A, B, B, B.
  const int count = std::min(m_nPathCount, static_cast<int>(m_PathList.size()));
  if (count > 0)
    for (int i = 0; i < kFormats; ++i) remembered[i] = m_PathList[static_cast<size_t>(std::min(i, count - 1))];

  m_pTarget = new CPathSelDCFL(this, 1000, 1107, -1, kTargetMode, m_strTargetPath.GetString(), m_pFormatFilter);
  if (count > 0) {
    for (int i = 0; i < kFormats; ++i) {
      // Filter indexes start at 1 while m_nFormat starts at 0. The filter is switched before
      // SetDirectory, so each directory is set while its own format is selected; OnOK reads them
      // back with GetFltPath(i + 1).
      m_pFormatFilter->SetFltIndex(i + 1);
      m_pTarget->SetDirectory(remembered[i].GetString());
    }
    // The loop leaves the last format selected, so the caller's format and target path are set
    // again here.
    m_pFormatFilter->SetFltIndex(m_nFormat + 1);
    m_pTarget->SetDirectory(m_strTargetPath.GetString());
  }
  UpdateControls();
  return TRUE;
}

void CExportFontsDlg::UpdateControls() {
  const BOOL idle = m_bBusy ? FALSE : TRUE;
  for (int id : kPlainControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(idle);
  for (int id : kLayoutControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(idle && !m_bUseStandard);
  if (CWnd* c = GetDlgItem(1205)) c->EnableWindow(idle && m_nFilesLeft > 1);
  const bool named = m_pRecord && !m_pRecord->FontName.IsEmpty();
  if (CWnd* c = GetDlgItem(1116)) c->EnableWindow(idle && !named);
  // UpdateData(FALSE) writes the check boxes from their members too, not just the name.
  // OnButtonAdvanced therefore reads the controls first, before the sheet can change FontName.
  if (named && m_strFontName != m_pRecord->FontName) {
    m_strFontName = m_pRecord->FontName;
    UpdateData(FALSE);
  }
}

// A plain flag and not a counter: the first SetBusy(0) enables the controls again, however many
// SetBusy(1) calls came before.
void CExportFontsDlg::SetBusy(int busy) {
  m_bBusy = busy;
  UpdateControls();
}

void CExportFontsDlg::OnSelendokComboCha() {
  if (m_pLayout) m_pLayout->OnSelendokComboCha();
}

void CExportFontsDlg::OnSelendokComboKey() {
  if (m_pLayout) m_pLayout->OnSelendokComboKey();
}

void CExportFontsDlg::OnButtonBrowseCha() {
  if (!m_pLayout) return;
  SetBusy(1);
  m_pLayout->OnButtonBrowse();
  SetBusy(0);
}

void CExportFontsDlg::OnCheckUseStandard() {
  // UpdateControls looks at m_bUseStandard and not at the check box, so the member has to be
  // refreshed first.
  UpdateData(TRUE);
  UpdateControls();
}

void CExportFontsDlg::OnSelendokComboFlt() {
  if (!m_pTarget) return;
  // The filter takes the chosen entry first: the target selector turns to
  // the directory remembered for it.
  if (m_pFormatFilter) m_pFormatFilter->OnSelendokComboFlt();
  m_pTarget->OnSelendokComboFlt();
  UpdateControls();
}

void CExportFontsDlg::OnSelendokComboDir() {
  if (m_pTarget) m_pTarget->OnSelendokComboDir();
}

// The directory combo can be typed into, and typing sends no selection message, so a typed path is
// passed on when the field loses the focus.
void CExportFontsDlg::OnKillFocusComboDir() {
  if (m_pTarget) m_pTarget->OnKillFocusComboDir();
}

void CExportFontsDlg::OnClickListFile(NMHDR*, LRESULT* result) {
  if (m_pTarget) m_pTarget->OnClickListFile();
  if (result) *result = 0;
}

void CExportFontsDlg::OnDblclkListFile(NMHDR*, LRESULT* result) {
  if (m_pTarget) m_pTarget->OnDblclkListFile();
  if (result) *result = 0;
}

void CExportFontsDlg::OnButtonBrowseDir() {
  if (!m_pTarget) return;
  SetBusy(1);
  m_pTarget->OnButtonBrowse();
  SetBusy(0);
}

void CExportFontsDlg::OnButtonAdvanced() {
  UpdateData(TRUE);
  // The typed name goes to the record before the sheet loads from it.
  if (m_pRecord) m_pRecord->FillNames(m_strFontName.GetString());
  auto* sheet = new VTMSheets(nullptr);
  sheet->LoadFromRecord(m_pRecord);
  SetBusy(1);
  auto life = LifeToken();
  const int result = sheet->DoModal();
  if (result == IDOK) sheet->StoreToRecord(m_pRecord);
  delete sheet;
  if (!*life) return;
  SetBusy(0);
  Invalidate();
  UpdateWindow();
}

void CExportFontsDlg::OnOK() {
  // If the exchange fails, the dialog stays open and none of the caller's fields below is touched.
  if (!UpdateData(TRUE)) return;
  if (m_pRecord) m_pRecord->FillNames(m_strFontName.GetString());
  // Must precede the path list, which falls back on m_strTargetPath when there is no target
  // selector.
  if (m_pTarget) m_strTargetPath = m_pTarget->SaveGetPath();
  if (m_pCallerLayout && m_pLayout) m_pCallerLayout->Copy(*m_pLayout);
  m_PathList.clear();
  m_nPathCount = 0;
  if (m_pFormatFilter) {
    m_nFormat = m_pFormatFilter->GetFltIndex() - 1;
    for (int i = 0; i < kFormats; ++i)
      m_PathList.push_back(m_pTarget ? m_pTarget->GetFltPath(i + 1) : m_strTargetPath);
    m_nPathCount = kFormats;
  }
  EndDialog(IDOK);
}

void CExportFontsDlg::OnCancel() { CDialog::OnCancel(); }

HBRUSH CExportFontsDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH hb = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // A null window counts as id 0 and takes the default. Only the text colour changes; the brush is
  // the base class's.
  switch (wnd ? wnd->GetDlgCtrlID() : 0) {
    case 1056:
    case 1115: dc->SetTextColor(RGB(255, 0, 0)); break;
    case 1063:
    case 1108: dc->SetTextColor(RGB(0, 0, 128)); break;
    default: break;
  }
  return hb;
}
