#include "checker/option_dlgs.h"

#include "checker/drivers/option_texts.h"
#include "platform/gui/resources.h"

namespace {

// Control ids shared by both dialogs.
enum : int {
  IDC_EXTREM_TOL = 1004, IDC_CURVE_TOL = 1005, IDC_DOUBLE_TOL = 1006, IDC_INFLECT_TOL = 1008,
  IDC_PEAK_TOL = 1009, IDC_LOOP_TOL = 1010, IDC_CHANNEL_TOL = 1163, IDC_TINY_TOL = 1164,
  IDC_STEM_CHECK = 1029, IDC_STEM_H = 1055, IDC_STEM_V = 1056, IDC_STEM_WIDTH = 1031,
  IDC_SERIF_W_CHECK = 1054, IDC_SERIF_WIDTH = 1061, IDC_SERIF_L_CHECK = 1030, IDC_SERIF_LENGTH = 1032,
  IDC_GROUP_CONTOURS = 1052, IDC_GROUP_STEMS = 1053, IDC_GROUP_TOLERANCES = 1067,
  IDC_EM_LABEL = 1080, IDC_EM_TEXT = 1081, IDC_LOGO = 1050,
};

}  // namespace

BEGIN_MESSAGE_MAP(COptionsDlgBase, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

COptionsDlgBase::COptionsDlgBase(UINT id, CWnd* parent) : CDialog(id, parent) {}

BOOL COptionsDlgBase::OnInitDialog() {
  CDialog::OnInitDialog();
  // The snail check is not offered; its box stays hidden and keeps its value.
  if (CWnd* snails = GetDlgItem(1028)) snails->ShowWindow(SW_HIDE);
  return TRUE;
}

void COptionsDlgBase::ExchangeStemsAndSerifs(CDataExchange* dx) {
  DDX_Check(dx, IDC_STEM_CHECK, m_bCheckStemWidth);
  DDX_Radio(dx, IDC_STEM_H, m_nStemDirection);
  DDX_Text(dx, IDC_STEM_WIDTH, m_fStemWidth);
  DDX_Check(dx, IDC_SERIF_W_CHECK, m_bCheckSerifWidth);
  DDX_Text(dx, IDC_SERIF_WIDTH, m_fSerifWidth);
  DDX_Check(dx, IDC_SERIF_L_CHECK, m_bCheckSerifLength);
  DDX_Text(dx, IDC_SERIF_LENGTH, m_fSerifLength);
  DDX_Text(dx, IDC_EM_TEXT, m_strEm);
}

HBRUSH COptionsDlgBase::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (id == IDC_GROUP_CONTOURS || id == IDC_GROUP_STEMS || id == IDC_GROUP_TOLERANCES) dc->SetTextColor(RGB(255, 0, 0));
  if (id == IDC_EM_LABEL || id == IDC_EM_TEXT) {
    if (!m_boldFont.GetSafeHandle()) {
      LOGFONT lf{};
      if (CFont* f = wnd->GetFont()) f->GetLogFont(&lf);
      lf.lfWeight = FW_BOLD;
      m_boldFont.CreateFontIndirect(&lf);
    }
    dc->SelectObject(&m_boldFont);
  }
  return brush;
}

CBEOptionsDlg::CBEOptionsDlg(CWnd* parent) : COptionsDlgBase(orlisk::IDD_BE_OPTIONS, parent) {}

void CBEOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXTREM_TOL, m_fExtremTol);
  DDX_Text(dx, IDC_CURVE_TOL, m_fCurveTol);
  DDX_Text(dx, IDC_DOUBLE_TOL, m_fDoubleTol);
  DDX_Text(dx, IDC_INFLECT_TOL, m_fInflectTol);
  DDX_Text(dx, IDC_PEAK_TOL, m_fPeakTol);
  DDX_Text(dx, IDC_LOOP_TOL, m_fLoopTol);
  ExchangeStemsAndSerifs(dx);
  DDX_Check(dx, 1017, m_bCheckOpenContours);
  DDX_Check(dx, 1018, m_bCheckDoubleContours);
  DDX_Check(dx, 1021, m_bCheckOverlappingContours);
  DDX_Check(dx, 1022, m_bCheckSelfOverlContours);
  DDX_Check(dx, 1019, m_bCheckContourSequence);
  DDX_Check(dx, 1026, m_bCheckEmptyContours);
  DDX_Check(dx, 1020, m_bCheckSenseOfRotation);
  DDX_Check(dx, 1013, m_bCheckAlignedLines);
  DDX_Check(dx, 1014, m_bCheckShortBezier);
  DDX_Check(dx, 1007, m_bCheckStraightSections);
  DDX_Check(dx, 1015, m_bCheckDoublePoints);
  DDX_Check(dx, 1023, m_bCheckDoubleCntAnc);
  DDX_Check(dx, 1011, m_bCheckExtremAdjust);
  DDX_Check(dx, 1012, m_bCheckExtremInsert);
  DDX_Check(dx, 1016, m_bCheckSingleStart);
  DDX_Check(dx, 1024, m_bCheckTangentContinuity);
  DDX_Check(dx, 1003, m_bCheckInflectionPoints);
  DDX_Check(dx, 1025, m_bCheckPeaks);
  DDX_Check(dx, 1027, m_bCheckZigZags);
  DDX_Check(dx, 1028, m_bCheckSnails);
}

void CBEOptionsDlg::Take(const orlisk::BEOptionSet& o) {
  m_fCurveTol = o.CurveTol, m_fDoubleTol = o.DoubleTol, m_fExtremTol = o.ExtremTol;
  m_fInflectTol = o.InflectTol, m_fLoopTol = o.LoopTol, m_fPeakTol = o.PeakTol;
  m_bCheckInflectionPoints = o.CheckInflectionPoints, m_bCheckShortBezier = o.CheckShortBezier;
  m_bCheckStraightSections = o.CheckStraightSections, m_bCheckAlignedLines = o.CheckAlignedLines;
  m_bCheckExtremAdjust = o.CheckExtremAdjust, m_bCheckDoublePoints = o.CheckDoublePoints;
  m_bCheckSingleStart = o.CheckSingleStart, m_bCheckOpenContours = o.CheckOpenContours;
  m_bCheckContourSequence = o.CheckContourSequence, m_bCheckSenseOfRotation = o.CheckSenseOfRotation;
  m_bCheckOverlappingContours = o.CheckOverlappingContours, m_bCheckSelfOverlContours = o.CheckSelfOverlContours;
  m_bCheckDoubleCntAnc = o.CheckDoubleCntAnc, m_bCheckTangentContinuity = o.CheckTangentContinuity;
  m_bCheckPeaks = o.CheckPeaks, m_bCheckEmptyContours = o.CheckEmptyContours, m_bCheckZigZags = o.CheckZigZags;
  m_bCheckSnails = o.CheckSnails, m_bCheckExtremInsert = o.CheckExtremInsert;
  m_bCheckDoubleContours = o.CheckDoubleContours, m_bCheckStemWidth = o.CheckStemWidth;
  m_bCheckSerifLength = o.CheckSerifLength, m_fStemWidth = o.StemWidth, m_fSerifLength = o.SerifLength;
  m_bCheckSerifWidth = o.CheckSerifWidth, m_fSerifWidth = o.SerifWidth, m_nStemDirection = o.HVStemWidth;
  m_nSerifWidthDirection = o.HVSerifWidth, m_nSerifLengthDirection = o.HVSerifLength;
}

void CBEOptionsDlg::Give(orlisk::BEOptionSet& o) const {
  o.CurveTol = m_fCurveTol, o.DoubleTol = m_fDoubleTol, o.ExtremTol = m_fExtremTol;
  o.InflectTol = m_fInflectTol, o.LoopTol = m_fLoopTol, o.PeakTol = m_fPeakTol;
  o.CheckInflectionPoints = m_bCheckInflectionPoints, o.CheckShortBezier = m_bCheckShortBezier;
  o.CheckStraightSections = m_bCheckStraightSections, o.CheckAlignedLines = m_bCheckAlignedLines;
  o.CheckExtremAdjust = m_bCheckExtremAdjust, o.CheckDoublePoints = m_bCheckDoublePoints;
  o.CheckSingleStart = m_bCheckSingleStart, o.CheckOpenContours = m_bCheckOpenContours;
  o.CheckContourSequence = m_bCheckContourSequence, o.CheckSenseOfRotation = m_bCheckSenseOfRotation;
  o.CheckOverlappingContours = m_bCheckOverlappingContours, o.CheckSelfOverlContours = m_bCheckSelfOverlContours;
  o.CheckDoubleCntAnc = m_bCheckDoubleCntAnc, o.CheckTangentContinuity = m_bCheckTangentContinuity;
  o.CheckPeaks = m_bCheckPeaks, o.CheckEmptyContours = m_bCheckEmptyContours, o.CheckZigZags = m_bCheckZigZags;
  o.CheckSnails = m_bCheckSnails, o.CheckExtremInsert = m_bCheckExtremInsert;
  o.CheckDoubleContours = m_bCheckDoubleContours, o.CheckStemWidth = m_bCheckStemWidth;
  o.CheckSerifLength = m_bCheckSerifLength, o.StemWidth = m_fStemWidth, o.SerifLength = m_fSerifLength;
  o.CheckSerifWidth = m_bCheckSerifWidth, o.SerifWidth = m_fSerifWidth, o.HVStemWidth = m_nStemDirection;
  o.HVSerifWidth = m_nSerifWidthDirection, o.HVSerifLength = m_nSerifLengthDirection;
}

CZKOptionsDlg::CZKOptionsDlg(CWnd* parent) : COptionsDlgBase(orlisk::IDD_ZK_OPTIONS, parent) {}

void CZKOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXTREM_TOL, m_fExtremTol);
  DDX_Text(dx, IDC_CHANNEL_TOL, m_fChanneltol);
  DDX_Text(dx, IDC_DOUBLE_TOL, m_fDoubleTol);
  DDX_Text(dx, IDC_PEAK_TOL, m_fPeakTol);
  DDX_Text(dx, IDC_TINY_TOL, m_fTinyTol);
  ExchangeStemsAndSerifs(dx);
  DDX_Check(dx, 1017, m_bCheckOpenContours);
  DDX_Check(dx, 1018, m_bCheckDoubleContours);
  DDX_Check(dx, 1021, m_bCheckOverlappingContours);
  DDX_Check(dx, 1022, m_bCheckSelfOverlContours);
  DDX_Check(dx, 1019, m_bCheckContourSequence);
  DDX_Check(dx, 1170, m_bCheckTinyContours);
  DDX_Check(dx, 1026, m_bCheckEmptyContours);
  DDX_Check(dx, 1020, m_bCheckSenseOfRotation);
  DDX_Check(dx, 1013, m_bCheckAlignedLines);
  DDX_Check(dx, 1165, m_bCheckFlatCurves);
  DDX_Check(dx, 1166, m_bCheckCurvePoints);
  DDX_Check(dx, 1015, m_bCheckNarrowDiffLabel);
  DDX_Check(dx, 1023, m_bCheckNarrowSameLabel);
  DDX_Check(dx, 1169, m_bCheckExtremPoints);
  DDX_Check(dx, 1016, m_bCheckSingleStart);
  DDX_Check(dx, 1168, m_bCheckSingleTangent);
  DDX_Check(dx, 1167, m_bCheckStartPoint);
  DDX_Check(dx, 1025, m_bCheckPeaks);
  DDX_Check(dx, 1027, m_bCheckZigZags);
  DDX_Check(dx, 1028, m_bCheckSnails);
}

void CZKOptionsDlg::Take(const orlisk::ZKOptionSet& o) {
  m_fChanneltol = o.Channeltol, m_fDoubleTol = o.DoubleTol, m_fExtremTol = o.ExtremTol;
  m_fTinyTol = o.TinyTol, m_fPeakTol = o.PeakTol;
  m_bCheckStartPoint = o.CheckStartPoint, m_bCheckFlatCurves = o.CheckFlatCurves;
  m_bCheckCurvePoints = o.CheckCurvePoints, m_bCheckAlignedLines = o.CheckAlignedLines;
  m_bCheckExtremPoints = o.CheckExtremPoints, m_bCheckNarrowDiffLabel = o.CheckNarrowDiffLabel;
  m_bCheckSingleStart = o.CheckSingleStart, m_bCheckOpenContours = o.CheckOpenContours;
  m_bCheckContourSequence = o.CheckContourSequence, m_bCheckSenseOfRotation = o.CheckSenseOfRotation;
  m_bCheckOverlappingContours = o.CheckOverlappingContours, m_bCheckSelfOverlContours = o.CheckSelfOverlContours;
  m_bCheckNarrowSameLabel = o.CheckNarrowSameLabel, m_bCheckSingleTangent = o.CheckSingleTangent;
  m_bCheckPeaks = o.CheckPeaks, m_bCheckEmptyContours = o.CheckEmptyContours, m_bCheckZigZags = o.CheckZigZags;
  m_bCheckSnails = o.CheckSnails, m_bCheckTinyContours = o.CheckTinyContours;
  m_bCheckDoubleContours = o.CheckDoubleContours, m_bCheckStemWidth = o.CheckStemWidth;
  m_bCheckSerifLength = o.CheckSerifLength, m_fStemWidth = o.StemWidth, m_fSerifLength = o.SerifLength;
  m_bCheckSerifWidth = o.CheckSerifWidth, m_fSerifWidth = o.SerifWidth, m_nStemDirection = o.HVStemWidth;
  m_nSerifWidthDirection = o.HVSerifWidth, m_nSerifLengthDirection = o.HVSerifLength;
}

void CZKOptionsDlg::Give(orlisk::ZKOptionSet& o) const {
  o.Channeltol = m_fChanneltol, o.DoubleTol = m_fDoubleTol, o.ExtremTol = m_fExtremTol;
  o.TinyTol = m_fTinyTol, o.PeakTol = m_fPeakTol;
  o.CheckStartPoint = m_bCheckStartPoint, o.CheckFlatCurves = m_bCheckFlatCurves;
  o.CheckCurvePoints = m_bCheckCurvePoints, o.CheckAlignedLines = m_bCheckAlignedLines;
  o.CheckExtremPoints = m_bCheckExtremPoints, o.CheckNarrowDiffLabel = m_bCheckNarrowDiffLabel;
  o.CheckSingleStart = m_bCheckSingleStart, o.CheckOpenContours = m_bCheckOpenContours;
  o.CheckContourSequence = m_bCheckContourSequence, o.CheckSenseOfRotation = m_bCheckSenseOfRotation;
  o.CheckOverlappingContours = m_bCheckOverlappingContours, o.CheckSelfOverlContours = m_bCheckSelfOverlContours;
  o.CheckNarrowSameLabel = m_bCheckNarrowSameLabel, o.CheckSingleTangent = m_bCheckSingleTangent;
  o.CheckPeaks = m_bCheckPeaks, o.CheckEmptyContours = m_bCheckEmptyContours, o.CheckZigZags = m_bCheckZigZags;
  o.CheckSnails = m_bCheckSnails, o.CheckTinyContours = m_bCheckTinyContours;
  o.CheckDoubleContours = m_bCheckDoubleContours, o.CheckStemWidth = m_bCheckStemWidth;
  o.CheckSerifLength = m_bCheckSerifLength, o.StemWidth = m_fStemWidth, o.SerifLength = m_fSerifLength;
  o.CheckSerifWidth = m_bCheckSerifWidth, o.SerifWidth = m_fSerifWidth, o.HVStemWidth = m_nStemDirection;
  o.HVSerifWidth = m_nSerifWidthDirection, o.HVSerifLength = m_nSerifLengthDirection;
}

namespace orlisk {

CString EmText(int em) {
  CString s;
  if (em > 0)
    s.Format("%d", em);
  else
    s = CheckerString(em == 0 ? IDS_EM_VARIOUS : IDS_EM_UNKNOWN).c_str();
  return s;
}

namespace {
template <class Dlg, class Set>
int edit(Set& options, int em) {
  Dlg dlg(nullptr);
  dlg.m_strEm = EmText(em);
  dlg.Take(options);
  int r = dlg.DoModal();
  if (r == IDOK) dlg.Give(options);
  return r;
}

using namespace orl::res;

// The parts both templates share: the stem and serif group, the em text,
// the logo and the buttons. The contour group and the tolerances differ.
DialogTemplate option_template(UINT id, const char* caption) {
  DialogTemplate t(id, 0, 0, 394, 329, caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "Tahoma");
  t.Add(GroupBox("Stem and Serif Parameters", IDC_GROUP_STEMS, 7, 66, 380, 64))
      .Add(AutoCheckBox("Stem widths", IDC_STEM_CHECK, 15, 80, 70, 10))
      .Add(AutoRadioButton("Horizontal", IDC_STEM_H, 95, 80, 55, 10, WS_GROUP))
      .Add(AutoRadioButton("Vertical", IDC_STEM_V, 155, 80, 50, 10))
      .Add(LText("Width:", 1057, 225, 81, 30, 8))
      .Add(EditText(IDC_STEM_WIDTH, 260, 78, 50, 13, ES_AUTOHSCROLL))
      .Add(AutoCheckBox("Serif widths:", IDC_SERIF_W_CHECK, 15, 97, 70, 10))
      .Add(LText("Width:", 1060, 225, 98, 30, 8))
      .Add(EditText(IDC_SERIF_WIDTH, 260, 95, 50, 13, ES_AUTOHSCROLL))
      .Add(AutoCheckBox("Serif lengths", IDC_SERIF_L_CHECK, 15, 114, 70, 10))
      .Add(LText("Length", 1063, 225, 115, 30, 8))
      .Add(EditText(IDC_SERIF_LENGTH, 260, 112, 50, 13, ES_AUTOHSCROLL))
      .Add(GroupBox("Contour Parameters", IDC_GROUP_CONTOURS, 7, 134, 380, 162))
      .Add(Bitmap(134, IDC_LOGO, 7, 305))
      .Add(DefPushButton("OK", IDOK, 270, 308, 55, 14))
      .Add(PushButton("Cancel", IDCANCEL, 332, 308, 55, 14));
  return t;
}

// A row of the tolerance group: label, edit and an optional unit label.
void tolerance(DialogTemplate& t, const char* label, int id, int col, int row, const char* unit = nullptr) {
  int x = 15 + col * 125, y = 22 + row * 18;
  t.Add(LText(label, IDC_STATIC, x, y + 2, 52, 8)).Add(EditText(id, x + 54, y, 40, 13, ES_AUTOHSCROLL));
  if (unit) t.Add(LText(unit, IDC_STATIC, x + 97, y + 2, 26, 8));
}

struct Check {
  const char* text;
  int id;
  DWORD style = 0;
};

void contour_checks(DialogTemplate& t, std::initializer_list<Check> checks) {
  int i = 0;
  for (const Check& c : checks) {
    int col = i / 11, row = i % 11;
    t.Add(AutoCheckBox(c.text, c.id, 15 + col * 185, 147 + row * 13, 175, 10, c.style));
    ++i;
  }
}

}  // namespace

int EditCheckOptions(BEOptionSet& options, int em) { return edit<CBEOptionsDlg>(options, em); }
int EditCheckOptions(ZKOptionSet& options, int em) { return edit<CZKOptionsDlg>(options, em); }

void RegisterOptionDialogs() {
  DialogTemplate be = option_template(IDD_BE_OPTIONS, "TVX Orlisk BE Options");
  be.Add(GroupBox("Tolerance Parameters in em units", IDC_GROUP_TOLERANCES, 7, 7, 380, 55));
  tolerance(be, "Extrema", IDC_EXTREM_TOL, 0, 0);
  tolerance(be, "Curves", IDC_CURVE_TOL, 1, 0);
  tolerance(be, "Double point", IDC_DOUBLE_TOL, 2, 0);
  tolerance(be, "Inflection", IDC_INFLECT_TOL, 0, 1);
  tolerance(be, "Peaks [degree]", IDC_PEAK_TOL, 1, 1);
  tolerance(be, "Loops", IDC_LOOP_TOL, 2, 1);
  be.Add(LText("em:", IDC_EM_LABEL, 130, 311, 18, 8)).Add(LText("various", IDC_EM_TEXT, 150, 311, 60, 8));
  contour_checks(be, {{"Open contours", 1017},
                      {"Double contours", 1018},
                      {"Overlapping contours", 1021},
                      {"Self overlapping contours", 1022},
                      {"Sequence of contours", 1019},
                      {"Empty contours", 1026},
                      {"Sense of rotation", 1020},
                      {"Aligned lines", 1013},
                      {"Short bezier sections", 1014},
                      {"Straight sections", 1007},
                      {"Double points", 1015},
                      {"Double points control/anchor", 1023},
                      {"Extreme points (adjust)", 1011},
                      {"Extreme points (insert)", 1012},
                      {"Single start points", 1016},
                      {"Tangent continuity", 1024},
                      {"Inflection points", 1003},
                      {"Peaks", 1025},
                      {"Zigzags", 1027}});
  be.Add(AutoCheckBox("Snails", 1028, 200, 277, 175, 10));
  AddDialog(be);

  DialogTemplate zk = option_template(IDD_ZK_OPTIONS, "TVX Orlisk ZK Options");
  zk.Add(GroupBox("Tolerance Parameters in em units", IDC_GROUP_TOLERANCES, 7, 7, 380, 55));
  tolerance(zk, "Extrema", IDC_EXTREM_TOL, 0, 0);
  tolerance(zk, "Channel", IDC_CHANNEL_TOL, 1, 0);
  tolerance(zk, "Double point", IDC_DOUBLE_TOL, 2, 0);
  tolerance(zk, "Peaks", IDC_PEAK_TOL, 0, 1, "degree");
  tolerance(zk, "Tiny contours", IDC_TINY_TOL, 1, 1, "mm\xC2\xB2");
  zk.Add(LText("em:", IDC_EM_LABEL, 130, 311, 18, 8)).Add(LText("various", IDC_EM_TEXT, 150, 311, 60, 8));
  contour_checks(zk, {{"Open contours", 1017},
                      {"Double contours", 1018},
                      {"Overlapping contours", 1021},
                      {"Self overlapping contours", 1022},
                      {"Sequence of contours", 1019},
                      {"Tiny contours", 1170},
                      {"Empty contours", 1026},
                      {"Sense of rotation", 1020},
                      {"Aligned lines", 1013},
                      {"Flat curves", 1165},
                      {"Redistribute curve points", 1166},
                      {"Narrow points (different label)", 1015},
                      {"Narrow points (same label)", 1023},
                      {"Extreme points", 1169},
                      {"Single start points", 1016},
                      {"Single tangent points", 1168},
                      {"Start point positions", 1167},
                      {"Peaks", 1025},
                      {"Zigzags", 1027}});
  zk.Add(AutoCheckBox("Snails", 1028, 200, 277, 175, 10));
  AddDialog(zk);
}

}  // namespace orlisk
