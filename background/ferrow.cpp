// Ferrow's module object, its dialog 129 and the export (ferrow.h).
#include "background/ferrow.h"

#include "platform/gui/resources.h"

namespace ferrow {

// The state is a local static, built on the first call, so it is ready even when the constructor
// of theFerrowApp asks for it during static initialization.
AFX_MODULE_STATE* ModuleState() {
  static AFX_MODULE_STATE state("Ferrow");
  return &state;
}

// Positions and sizes are dialog units, scaled by the font named here. CBS_SORT orders the combo
// box, so the items show as BE, SC, ZI, ZK whatever order they are added in. WS_GROUP on 1005
// alone opens the radio group that runs to 1009.
orl::res::DialogTemplate BackgroundTemplate() {
  using namespace orl::res;
  return DialogTemplate(CBackgroundCharDlg::IDD, 0, 0, 281, 207, "Background",
                        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 9,
                        "\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF")
      .Add(DefPushButton("OK", IDOK, 167, 186, 50, 14))
      .Add(PushButton("Cancel", IDCANCEL, 222, 186, 50, 14))
      .Add(LText("\u30D5\u30A9\u30FC\u30DE\u30C3\u30C8\uFF1A", IDC_STATIC, 7, 17, 50, 8))
      .Add(ComboBox(1000, 57, 16, 25, 131, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL)
               .WithItems({"ZK", "ZI", "SC", "BE"}))
      .Add(LText("\u66F8\u4F53\u30D5\u30A1\u30A4\u30EB\u540D\uFF1A", IDC_STATIC, 85, 18, 50, 8))
      .Add(EditText(1001, 137, 15, 104, 14, ES_AUTOHSCROLL))
      .Add(PushButton("...", 1002, 243, 13, 13, 14))
      .Add(LText("\u6587\u5B57\u30B3\u30FC\u30C9", IDC_STATIC, 8, 36, 44, 8))
      .Add(ListBox(1003, 7, 49, 61, 121, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP))
      .Add(Control("", 1004, kStatic, SS_WHITERECT, 75, 50, 103, 119, WS_EX_STATICEDGE))
      .Add(GroupBox("\u5408\u308F\u305B\u308B\u65B9\u5F0F\uFF1A", IDC_STATIC, 185, 45, 89, 124))
      .Add(AutoRadioButton("\u4E2D\u592E", 1005, 196, 63, 65, 10, WS_GROUP | WS_TABSTOP))
      .Add(AutoRadioButton("LSB", 1006, 196, 84, 65, 10))
      .Add(AutoRadioButton("RSB", 1007, 196, 105, 65, 10))
      .Add(AutoRadioButton("X min", 1008, 196, 126, 65, 10))
      .Add(AutoRadioButton("Y min", 1009, 196, 147, 65, 10));
}

}  // namespace ferrow

CFerrowApp::CFerrowApp() : CWinApp("Ferrow", orl::gui::kLibraryModule) {
  // The library's resources are its own: registered inside its scope.
  AFX_MANAGE_STATE(ferrow::ModuleState());
  orl::res::AddDialog(ferrow::BackgroundTemplate());
}

namespace {
// Building this object when the library loads registers template 129, before any caller can reach
// GetBackgroundChar.
CFerrowApp theFerrowApp;
}  // namespace

BEGIN_MESSAGE_MAP(CBackgroundCharDlg, CDialog)
  ON_BN_CLICKED(1002, OnBrowse)
END_MESSAGE_MAP()

CBackgroundCharDlg::CBackgroundCharDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Runs in both directions: from the members to the controls when the dialog opens, and back at OK.
// The format list is only attached, so choosing an entry leaves m_format as it was.
void CBackgroundCharDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, 1002, m_browse);
  DDX_Control(dx, 1004, m_preview);
  DDX_Control(dx, 1000, m_formatList);
  DDX_Control(dx, 1003, m_charCodes);
  DDX_Text(dx, 1001, m_fontFile);
  DDX_Radio(dx, 1005, m_alignment);
}

BOOL CBackgroundCharDlg::OnInitDialog() {
  // The base call runs the exchange that attaches m_formatList, so it must precede the selection
  // below.
  CDialog::OnInitDialog();
  // The format member's codes: 0 BE, 1 ZI, 3 SC, 4 keeps the selection,
  // any other (the initial -1 among them) ZK.
  switch (m_format) {
    case 0: m_formatList.SelectString(-1, "BE"); break;
    case 1: m_formatList.SelectString(-1, "ZI"); break;
    case 3: m_formatList.SelectString(-1, "SC"); break;
    case 4: break;
    default: m_formatList.SelectString(-1, "ZK"); break;
  }
  return TRUE;
}

// The browse button does nothing.
void CBackgroundCharDlg::OnBrowse() {}

extern "C" int GetBackgroundChar(CWnd* parent, int /*unused1*/, int /*unused2*/) {
  // A program without a display gets 0, not an ended process.
  if (!orl::gui::CanShowWindows()) return 0;
  orl::gui::EnsureApplication();
  // Holds until the function returns. Without it the dialog would look for template 129 among the
  // caller's resources.
  AFX_MANAGE_STATE(ferrow::ModuleState());
  CBackgroundCharDlg dlg(parent);
  return dlg.DoModal() == IDOK ? 1 : 0;
}
