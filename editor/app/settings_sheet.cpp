/*
 * Shows the editor's parameters and colours and carries the parameters between the controls, the
 * shared settings object and the profile. RegisterSettingsDialogs supplies the templates and has
 * to run before a window using them is created. On the Parameters page a data exchange fills the
 * members, and OnApply copies them into the current display settings and saves the profile; Back
 * to Default takes the opposite way, from the default display to the controls. A colour button
 * holds its own colour: its owner passes clicks on through RouteColorButtonClick, and the button
 * repaints from what it holds.
 */
#include "editor/app/settings_sheet.h"

#include "editor/app/glimret_app.h"
#include "editor/app/glimret_resources.h"
#include "platform/gui/colordlg.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resources.h"

// ---------------------------------------------------------------- colour button

void CColorButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  if (dis == nullptr) return;
  CDC* dc = GetDC();
  if (dc == nullptr) return;
  const CRect r(dis->rcItem);
  CBrush brush(m_color);
  dc->FillRect(&r, &brush);
  // The frame with the default pen: bottom-left up, across, down, back.
  dc->MoveTo(r.left, r.bottom - 1);
  // Right and bottom lie just outside the rectangle, hence the - 1: a button of 36 by 20 pixels at
  // 0, 0 has its far corner at 35, 19. LineTo leaves out its end pixel, so each line fills the
  // corner the one before left open, and the last ends where the first began.
  dc->LineTo(r.left, r.top);
  dc->LineTo(r.right - 1, r.top);
  dc->LineTo(r.right - 1, r.bottom - 1);
  dc->LineTo(r.left, r.bottom - 1);
  ReleaseDC(dc);
}

// The new colour stays in m_color until someone reads it; Invalidate brings DrawItem to show it. A
// cancelled dialog changes nothing and gives FALSE.
BOOL CColorButton::OnClicked() {
  CColorDialog dlg(m_color, CC_RGBINIT | CC_FULLOPEN | CC_PREVENTFULLOPEN);
  if (dlg.DoModal() != IDOK) return FALSE;
  m_color = dlg.GetColor();
  Invalidate();
  return TRUE;
}

namespace glimret {

BOOL RouteColorButtonClick(CWnd* owner, WPARAM wParam, LPARAM lParam) {
  // Menu commands also arrive with a zero high word, which equals BN_CLICKED; the lParam test
  // keeps them out, as only a control sends its window handle there.
  if (owner == nullptr || lParam == 0 || HIWORD(wParam) != BN_CLICKED) return FALSE;
  // The cast succeeds only for a control already attached to a CColorButton object, as DDX_Control
  // does it. Ordinary buttons such as OK give null, and the caller handles them itself.
  auto* button = dynamic_cast<CColorButton*>(owner->GetDlgItem(LOWORD(wParam)));
  if (button == nullptr) return FALSE;
  // The result is not passed on: a click whose colour dialog was cancelled still counts as
  // handled.
  button->OnClicked();
  return TRUE;
}

// Control numbers need to be unique within one dialog only. 1017, for one, is the zoom factor in
// dialog 160 but a colour button in 140 and 130, so a number has to be read together with its
// dialog.
void RegisterSettingsDialogs() {
  using namespace orl::res;
  // The style of a property page: a child window placed inside the sheet, whose caption becomes
  // the tab's label.
  const DWORD page = WS_CHILD | WS_CAPTION | WS_DISABLED;
  // BS_OWNERDRAW leaves the painting to CColorButton::DrawItem, so the button needs no text.
  auto colour = [](int id, int x, int y) { return PushButton("", id, x, y, 18, 10, BS_OWNERDRAW); };
  auto check = [](const char* text, int id, int x, int y, int w = 70) { return AutoCheckBox(text, id, x, y, w, 10); };
  // Dialog 160 "Parameters".
  AddDialog(DialogTemplate(kDlgParameters, 0, 0, 250, 190, "Parameters", page)
                .Add(LText("Disconnector Overlap (units)", IDC_STATIC, 10, 12, 120, 8))
                .Add(EditText(1002, 140, 10, 50, 12, ES_AUTOHSCROLL))
                .Add(LText("Grid size (units)", IDC_STATIC, 10, 30, 120, 8))
                .Add(EditText(1028, 140, 28, 50, 12, ES_AUTOHSCROLL))
                .Add(LText("Cursor Sensitivity (pixel)", IDC_STATIC, 10, 48, 120, 8))
                .Add(EditText(1016, 140, 46, 50, 12, ES_AUTOHSCROLL))
                .Add(LText("Step Shift (units)", IDC_STATIC, 10, 66, 120, 8))
                .Add(EditText(1029, 140, 64, 50, 12, ES_AUTOHSCROLL))
                .Add(LText("Zoom factor", IDC_STATIC, 10, 84, 120, 8))
                .Add(EditText(1017, 140, 82, 50, 12, ES_AUTOHSCROLL))
                .Add(GroupBox("Construction Parameters", IDC_STATIC, 7, 100, 236, 46))
                .Add(LText("Polygon Order", IDC_STATIC, 14, 114, 110, 8))
                .Add(EditText(1013, 140, 112, 50, 12, ES_AUTOHSCROLL))
                .Add(LText("Number of corners for Star", IDC_STATIC, 14, 130, 110, 8))
                .Add(EditText(1014, 140, 128, 50, 12, ES_AUTOHSCROLL))
                .Add(AutoCheckBox("Coordinate Popup", 1107, 10, 154, 90, 10))
                .Add(AutoCheckBox("Show preview char", 1124, 110, 154, 90, 10).Without(WS_VISIBLE))
                .Add(PushButton("Back to Default", 1041, 170, 170, 73, 14)));
  // Dialog 140 "Colors and Guidelines".
  DialogTemplate colors(kDlgColorConfig, 0, 0, 330, 230, "Colors and Guidelines", page);
  colors.Add(GroupBox("Point Colors", IDC_STATIC, 5, 4, 105, 74));
  const struct {
    const char* text;
    int id;
  } points[] = {{"Start Point", 1004}, {"Anchor Point", 1005}, {"Control Point", 1006},
                {"Smooth Anchor", 1007}, {"Selected Point", 1010}};
  // The bound must match the table above. Rows are 12 units apart: the last, i = 4, has its button
  // at y = 62 to 72, inside the box that ends at 78.
  for (int i = 0; i < 5; ++i) {
    colors.Add(LText(points[i].text, IDC_STATIC, 10, 15 + i * 12, 60, 8));
    colors.Add(colour(points[i].id, 85, 14 + i * 12));
  }
  colors.Add(GroupBox("Display Colors", IDC_STATIC, 5, 80, 105, 88));
  const struct {
    const char* text;
    int id;
  } display[] = {{"Outline Color", 1012}, {"Fill Color", 1030}, {"SC Background", 1009}, {"BE Background", 1015},
                 {"Preview Bg Color", 1018}, {"Preview Color", 1017}, {"Guideline Color", 1011}};
  // Seven rows need the tighter step of 11: the last button lies at 156 to 166, and the box ends
  // at 168.
  for (int i = 0; i < 7; ++i) {
    colors.Add(LText(display[i].text, IDC_STATIC, 10, 91 + i * 11, 70, 8));
    colors.Add(colour(display[i].id, 85, 90 + i * 11));
  }
  colors.Add(GroupBox("Options", IDC_STATIC, 5, 170, 105, 56))
      .Add(check("Filled Display", 1031, 10, 181))
      .Add(check("Show Marks", 1032, 10, 193))
      .Add(check("Guideline Origin: LSB", 1037, 10, 205, 95));
  colors.Add(GroupBox("Guidelines and additional character information", IDC_STATIC, 115, 4, 210, 222));
  const struct {
    const char* text;
    int check;
    int colour;
  } lines[] = {{"Cross Cursor ", 1028, 1029}, {"Base Line", 1016, 1024}, {"Grid", 1021, 1027},
               {"LSB/RSB line", 1033, 1034}, {"LSB/RSB box", 1020, 1026}, {"EM-Square", 1019, 1025},
               {"2. Square", 1044, 1023}, {"Bounding Box", 1013, 1022}};
  // Each row pairs a check box with the colour button of the same line. The last row ends at 117,
  // just above the box that starts at 122.
  for (int i = 0; i < 8; ++i) {
    colors.Add(check(lines[i].text, lines[i].check, 122, 16 + i * 13));
    colors.Add(colour(lines[i].colour, 200, 16 + i * 13));
  }
  colors.Add(GroupBox("Measurment Cursor Type", IDC_STATIC, 122, 122, 110, 30))
      .Add(AutoRadioButton("Cross", 1090, 128, 135, 40, 10, WS_GROUP))
      .Add(AutoRadioButton("Arrow", 1091, 170, 135, 40, 10))
      .Add(colour(1036, 212, 135))
      .Add(LText("Guideline Angle", IDC_STATIC, 122, 160, 70, 8))
      .Add(EditText(1104, 200, 158, 40, 12, ES_AUTOHSCROLL))
      .Add(LText("EM-Size ", IDC_STATIC, 122, 176, 70, 8))
      .Add(EditText(1035, 200, 174, 40, 12, ES_AUTOHSCROLL))
      .Add(LText("Size", IDC_STATIC, 122, 192, 30, 8))
      .Add(EditText(1045, 200, 190, 40, 12, ES_AUTOHSCROLL))
      .Add(LText("%", IDC_STATIC, 244, 192, 10, 8))
      .Add(PushButton("Back to Default", 1063, 250, 208, 70, 14));
  AddDialog(colors);
  // Dialog 130 "Editor Configs".
  DialogTemplate editor(kDlgEditorConfigs, 0, 0, 260, 200, "Editor Configs",
                        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  const struct {
    const char* text;
    int id;
  } cols[] = {{"Pre TxtClr", 1017},    {"Pre BkClr", 1018},      {"ZK Background", 1015}, {"Outline Color", 1012},
              {"Tangent Point", 1007}, {"Start Point", 1004},    {"Self-Overlap", 1008},  {"Selected Point", 1010},
              {"SC Background", 1009}, {"Fit to Guide Line", 1011}, {"Curve Point", 1006}, {"Corner Point", 1005}};
  // Fills two columns of six, downwards first: i = 7 lands at x = 130, y = 24, with its button at
  // x = 210.
  for (int i = 0; i < 12; ++i) {
    const int x = i < 6 ? 10 : 130, y = 10 + (i % 6) * 14;
    editor.Add(LText(cols[i].text, IDC_STATIC, x, y + 1, 70, 8));
    editor.Add(colour(cols[i].id, x + 80, y));
  }
  const struct {
    const char* text;
    int id;
  } nums[] = {{"Disconnector Overlap", 1002}, {"Star corners", 1014}, {"Polygon order", 1013},
              {"Grid step", 1028},            {"Cursor shift step", 1029}, {"Selection sensitivity", 1016}};
  // The same scheme with three rows a column: i = 4 lands at x = 130, y = 116. The first row, at
  // 100, clears the last colour button, which ends at 90.
  for (int i = 0; i < 6; ++i) {
    const int x = i < 3 ? 10 : 130, y = 100 + (i % 3) * 16;
    editor.Add(LText(nums[i].text, IDC_STATIC, x, y + 2, 75, 8));
    editor.Add(EditText(nums[i].id, x + 80, y, 36, 12, ES_AUTOHSCROLL));
  }
  editor.Add(DefPushButton("OK", IDOK, 140, 178, 50, 14)).Add(PushButton("Cancel", IDCANCEL, 200, 178, 50, 14));
  AddDialog(editor);
}

}  // namespace glimret

// ---------------------------------------------------------------- Parameters

ORL_IMPLEMENT_DYNCREATE(Parameters, CPropertyPage, 0xFFFF)

BEGIN_MESSAGE_MAP(Parameters, CPropertyPage)
  ON_BN_CLICKED(1041, OnBackToDefault)
END_MESSAGE_MAP()

Parameters::Parameters() : CPropertyPage(glimret::kDlgParameters) {}

void Parameters::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, 1002, m_nDisconnectorOverlap);
  DDX_Text(dx, 1028, m_nGridSize);
  DDX_Text(dx, 1013, m_nPolygonOrder);
  DDX_Text(dx, 1016, m_nCursorSensitivity);
  DDX_Text(dx, 1029, m_nStepShift);
  DDX_Text(dx, 1014, m_nStarCorners);
  DDX_Check(dx, 1107, m_bCoordinatePopup);
  DDX_Check(dx, 1124, m_bPreview);
  DDX_Text(dx, 1017, m_fZoomFactor);
  // A range check refers to the control exchanged last, so it has to follow the zoom factor's
  // DDX_Text directly.
  DDV_MinMaxFloat(dx, m_fZoomFactor, 1.0f, 10.0f);
}

BOOL Parameters::OnSetActive() {
  // Turns on the Apply button as soon as the page is shown, so the values can be saved without an
  // edit.
  SetModified(TRUE);
  return CPropertyPage::OnSetActive();
}

namespace {
// Caps an unsigned entry at the largest signed value: 4294967295 becomes 2147483647, where a plain
// cast would give -1.
std::int32_t held(UINT v) { return static_cast<std::int32_t>(std::min<UINT>(v, 0x7FFFFFFF)); }
}  // namespace

// Reads the members, not the controls, so a data exchange must have run before. The settings
// object is changed first because the profile is saved after it.
BOOL Parameters::OnApply() {
  GlimretSettings& s = glimret::Settings();
  DisplaySettings& d = s.m_currentDisplay;
  d.GridSteps = held(m_nGridSize);
  d.iDisconnectorOverlap = held(m_nDisconnectorOverlap);
  d.iSensitiveOfSelection = static_cast<float>(m_nCursorSensitivity);
  d.ShiftStep = held(m_nStepShift);
  d.PolygonConer = held(m_nPolygonOrder);
  d.StarCorners = held(m_nStarCorners);
  // Without an application object the values still reach the shared settings, but no profile is
  // written.
  if (CGlimretApp* app = GlimretApp()) app->SaveProfileSettings(app->ProfileFilePath());
  return CPropertyPage::OnApply();
}

void Parameters::OnBackToDefault() {
  GlimretSettings& s = glimret::Settings();
  // The restore has to come first, so that it cannot overwrite the two values set after it.
  s.RestoreDefaultSettings();
  s.m_defaultDisplay.iSensitiveOfSelection = 10.0f;
  s.m_defaultDisplay.iDisconnectorOverlap = 100;
  const DisplaySettings& d = s.m_defaultDisplay;
  // A negative default is raised to 0 before the cast; -1 would otherwise show as 4294967295.
  m_nGridSize = static_cast<UINT>(std::max(0, d.GridSteps));
  m_nStepShift = static_cast<UINT>(std::max(0, d.ShiftStep));
  m_nPolygonOrder = static_cast<UINT>(std::max(0, d.PolygonConer));
  m_nStarCorners = static_cast<UINT>(std::max(0, d.StarCorners));
  // These two repeat the numbers put into m_defaultDisplay above; a change to one place needs the
  // other as well.
  m_nCursorSensitivity = 10;
  m_nDisconnectorOverlap = 100;
  UpdateData(FALSE);
}

// ---------------------------------------------------------------- the sheet

ORL_IMPLEMENT_DYNAMIC(CConfigPropertieSheet, CPropertySheet)

CConfigPropertieSheet::CConfigPropertieSheet(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(captionId, parent, firstPage) {
  AddPages();
}

CConfigPropertieSheet::CConfigPropertieSheet(const char* caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
  AddPages();
}

void CConfigPropertieSheet::AddPages() {
  // The order sets the page numbers that firstPage counts: 0 is Parameters, 1 the colour page.
  AddPage(&m_paramPage);
  AddPage(&m_colorPage);
}

CConfigPropertieSheet::~CConfigPropertieSheet() {
  // The pages are members and are destroyed before the base class, so they are taken out of the
  // sheet while they still exist.
  RemovePage(&m_colorPage);
  RemovePage(&m_paramPage);
}

BOOL CConfigPropertieSheet::OnInitDialog() {
  const BOOL r = CPropertySheet::OnInitDialog();
  // The button exists only once the base call has built the sheet. Its number stays ID_APPLY_NOW,
  // so it works as Apply under the new caption.
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->SetWindowText("Save");
  return r;
}

// ---------------------------------------------------------------- dialog 130

CEditorConfigsDlg::CEditorConfigsDlg(CWnd* parent) : CDialog(glimret::kDlgEditorConfigs, parent) {}

BOOL CEditorConfigsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Colour clicks are taken first; the rest, OK and Cancel among them, goes on to the base class.
  if (glimret::RouteColorButtonClick(this, wParam, lParam)) return TRUE;
  return CDialog::OnCommand(wParam, lParam);
}

void CEditorConfigsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Attaching the twelve colour buttons to their objects is what lets RouteColorButtonClick
  // recognise them and DrawItem paint them.
  DDX_Control(dx, 1017, m_preTxt);
  DDX_Control(dx, 1018, m_preBk);
  DDX_Control(dx, 1015, m_zkBackground);
  DDX_Control(dx, 1012, m_outline);
  DDX_Control(dx, 1007, m_tangent);
  DDX_Control(dx, 1004, m_start);
  DDX_Control(dx, 1008, m_overlap);
  DDX_Control(dx, 1010, m_selected);
  DDX_Control(dx, 1009, m_scBackground);
  DDX_Control(dx, 1011, m_fitGuide);
  DDX_Control(dx, 1006, m_curve);
  DDX_Control(dx, 1005, m_corner);
  DDX_Text(dx, 1002, m_nDisconnectorOverlap);
  // Ranges are checked on saving only, and both ends are allowed: 5000 passes, 5001 is refused.
  // Each check must stay directly behind the exchange of its own field.
  DDV_MinMaxUInt(dx, m_nDisconnectorOverlap, 0, 5000);
  DDX_Text(dx, 1014, m_nStarCorners);
  DDV_MinMaxUInt(dx, m_nStarCorners, 4, 20);
  DDX_Text(dx, 1013, m_nPolygonOrder);
  DDV_MinMaxUInt(dx, m_nPolygonOrder, 4, 20);
  DDX_Text(dx, 1028, m_nGridStep);
  // Unlike the overlap, the grid step may not be 0.
  DDV_MinMaxUInt(dx, m_nGridStep, 1, 15000);
  // This field and the next are exchanged without a range check.
  DDX_Text(dx, 1029, m_nCursorShift);
  DDX_Text(dx, 1016, m_fSensitivity);
}
