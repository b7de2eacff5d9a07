// The Metrics dialog and the point-size combo (metrics_dlg.h).
#include "editor/app/metrics_dlg.h"

#include "platform/gui/filedlg.h"
#include "platform/gui/resources.h"

namespace glimret {
// Builds the Metrics dialog from a template made in code, moves its values between controls and
// members, and handles Enter in the point-size combo. The dialog's constructor registers the
// template, so it is in place before a caller can run DoModal. The control numbers tie the
// template, the message map and DoDataExchange together and must be changed in all of them. The
// two file buttons rely on UpdateData in both directions, so values typed so far survive picking a
// file.
PointSizeReceiver::~PointSizeReceiver() = default;

namespace {
void RegisterMetricsDialog() {
  // The template is added once per process; later dialogs return here.
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  DialogTemplate t(kDlgMetrics, 0, 0, 300, 222, "Metrics", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 9,
                   "Arial");
  // The ten operations first, so that they make one radio group.
  t.Add(AutoRadioButton("set absolute", 1104, 14, 16, 70, 10))
      .Add(AutoRadioButton("Set relative", 1105, 14, 30, 70, 10))
      .Add(AutoRadioButton("Scale", 1106, 14, 44, 70, 10))
      .Add(AutoRadioButton("Symmetrical (left+right)", 1107, 160, 16, 110, 10))
      .Add(AutoRadioButton("Proportional", 1108, 160, 30, 110, 10))
      .Add(AutoRadioButton("Shift character", 1110, 14, 92, 70, 10))
      .Add(AutoRadioButton("AFM", 1129, 14, 128, 40, 10))
      .Add(AutoRadioButton("TXT", 1130, 60, 128, 40, 10))
      .Add(AutoRadioButton("another font", 1131, 106, 128, 60, 10))
      .Add(AutoRadioButton("Metrics File", 1136, 14, 180, 60, 10))
      .Add(GroupBox("Change Sidebearings", IDC_STATIC, 7, 4, 140, 70))
      .Add(AutoCheckBox("LSB", 1117, 90, 16, 40, 10))
      .Add(AutoCheckBox("RSB", 1118, 90, 30, 40, 10))
      .Add(EditText(1126, 14, 58, 56, 12, ES_AUTOHSCROLL))
      .Add(EditText(1128, 80, 58, 56, 12, ES_AUTOHSCROLL))
      .Add(GroupBox("Change Width", IDC_STATIC, 153, 4, 140, 70))
      .Add(LText("Width", IDC_STATIC, 160, 50, 24, 8))
      .Add(EditText(1127, 190, 48, 56, 12, ES_AUTOHSCROLL))
      .Add(GroupBox("Shift", IDC_STATIC, 7, 78, 286, 34))
      .Add(LText("LSB", IDC_STATIC, 100, 93, 18, 8))
      .Add(EditText(1124, 120, 91, 50, 12, ES_AUTOHSCROLL))
      .Add(LText("RSB", IDC_STATIC, 180, 93, 18, 8))
      .Add(EditText(1125, 200, 91, 50, 12, ES_AUTOHSCROLL))
      .Add(GroupBox("Import Metrics", IDC_STATIC, 7, 116, 286, 50))
      .Add(LText("", 1040, 14, 146, 210, 10))
      .Add(PushButton("Browse", 1002, 232, 144, 54, 14))
      .Add(GroupBox("Export Metrics", IDC_STATIC, 7, 170, 286, 24))
      .Add(LText("", 1121, 7, 202, 160, 10))
      .Add(PushButton("Char file", 1122, 170, 200, 44, 14, WS_GROUP))
      .Add(DefPushButton("OK", IDOK, 220, 200, 34, 14))
      .Add(PushButton("Cancel", IDCANCEL, 258, 200, 34, 14));
  AddDialog(t);
}
}  // namespace
}  // namespace glimret

// The radio buttons have no handler, so m_nOperation follows a click only at the next
// UpdateData(TRUE).
BEGIN_MESSAGE_MAP(CMetricsDlg, CDialog)
  ON_BN_CLICKED(1122, OnCharFile)
  ON_BN_CLICKED(1002, OnBrowse)
END_MESSAGE_MAP()

CMetricsDlg::CMetricsDlg(CWnd* parent) : CDialog(glimret::kDlgMetrics, parent) { glimret::RegisterMetricsDialog(); }

void CMetricsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // DDX_Radio counts the buttons of the group in template order, not by control number: 1110 is
  // the sixth button and gives 5, 1129 gives 6 and 1136 gives 9. Moving a button in the template
  // therefore changes the operation it stands for.
  DDX_Radio(dx, 1104, m_nOperation);
  DDX_Check(dx, 1117, m_bLsb);
  DDX_Check(dx, 1118, m_bRsb);
  // This and the next control are labels, and saving reads their text back into the members. A
  // path set in a member must be shown with UpdateData(FALSE), or the next save replaces it with
  // the old label.
  DDX_Text(dx, 1121, m_strLayoutFile);
  DDX_Text(dx, 1040, m_strImportFile);
  DDX_Text(dx, 1126, m_fLsb);
  DDX_Text(dx, 1128, m_fRsb);
  DDX_Text(dx, 1124, m_fShiftLsb);
  DDX_Text(dx, 1125, m_fShiftRsb);
  DDX_Text(dx, 1127, m_fWidth);
}

BOOL CMetricsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowValueFields(2);
  return TRUE;
}

void CMetricsDlg::ShowValueFields(int count) {
  // Both are hidden first so that the result does not depend on what was visible before; a count
  // of 0 leaves both hidden.
  for (int id : {1126, 1128})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  if (count >= 1)
    if (CWnd* w = GetDlgItem(1126)) w->ShowWindow(SW_SHOW);
  if (count > 1)
    if (CWnd* w = GetDlgItem(1128)) w->ShowWindow(SW_SHOW);
}

void CMetricsDlg::OnCharFile() {
  CFileDialog dlg(TRUE, "*.cha", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Cha Files (*.cha)|*.cha|All Files (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  // Must come before the assignment, since it would otherwise overwrite the new path with the
  // label's old text.
  UpdateData(TRUE);
  m_strLayoutFile = dlg.GetPathName();
  UpdateData(FALSE);
}

void CMetricsDlg::OnBrowse() {
  // Brings in the radio button chosen now, which decides the filter below.
  UpdateData(TRUE);
  const char* ext = nullptr;
  const char* filter = nullptr;
  switch (m_nOperation) {
    case glimret::kOpImportAfm: ext = "*.*", filter = "AFM Files (*.afm)|*.afm||"; break;
    case glimret::kOpImportTxt: ext = "*.*", filter = "Parameter Files (*.txt)|*.txt||"; break;
    case glimret::kOpImportFont: ext = "*.be", filter = "Font Files (*.be)|*.be||"; break;
    default: break;
  }
  // The filter stays null for operations that import nothing, and then no file dialog opens.
  // Cancelling leaves the earlier path and extension in place.
  if (filter != nullptr) {
    CFileDialog dlg(TRUE, ext, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dlg.DoModal() == IDOK) {
      m_strImportFile = dlg.GetPathName();
      m_strImportExt = dlg.GetFileExt();
    }
  }
  UpdateData(FALSE);
}

BOOL CPointSizeCombo::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    std::string text;
    GetWindowText(text);
    int index = FindStringExact(-1, text.c_str());
    if (index < 0) index = AddString(text.c_str());
    // Selected before the parent is told, so that OnCloseUpPointSize finds the new entry as the
    // current one.
    SetCurSel(index);
    // Climbs the parent chain and calls the nearest window that is a PointSizeReceiver, so the
    // combo may sit inside nested windows. Without such a window the text is only selected.
    for (CWnd* w = GetParent(); w != nullptr; w = w->GetParent())
      if (auto* r = dynamic_cast<glimret::PointSizeReceiver*>(w)) {
        r->OnCloseUpPointSize();
        break;
      }
  }
  // Enter is passed on as well, so the base class still handles the key in its usual way.
  return CComboBox::PreTranslateMessage(msg);
}
