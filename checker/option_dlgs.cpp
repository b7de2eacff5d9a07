/*
 * Lets the user edit the BE or ZK check options in a modal dialog and builds the templates for
 * both dialogs. EditCheckOptions copies the option set into a dialog object, runs it, and copies
 * the members back only after OK. Tables of member pointers drive both the copying and most of the
 * exchange between members and controls; the stem and serif group has its own exchange code in the
 * base class. Control ids tie the tables to the templates, so a new option needs a table row and a
 * control with the same id. RegisterOptionDialogs belongs before the first edit, since the dialogs
 * refer to their templates by id.
 */
#include "checker/option_dlgs.h"

#include <cstdint>
#include <vector>

#include "checker/drivers/option_texts.h"
#include "platform/gui/resources.h"

namespace {

// Control ids shared by both dialogs.
enum : int {
  // Both the data exchange and the templates below use these ids, so a change here reaches both
  // sides. The contour checks have no names and appear as bare numbers in the tables and again in
  // RegisterOptionDialogs, where the two must be kept equal by hand.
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
  // The base call runs the first data exchange, which puts the members set by Take into the
  // controls.
  CDialog::OnInitDialog();
  // The snail check is not offered; its box stays hidden and keeps its value.
  if (CWnd* snails = GetDlgItem(1028)) snails->ShowWindow(SW_HIDE);
  return TRUE;
}

// Both dialogs call this between their tolerances and their checks. The serif directions aren't
// exchanged, so their members keep what Take put there.
void COptionsDlgBase::ExchangeStemsAndSerifs(CDataExchange* dx) {
  DDX_Check(dx, IDC_STEM_CHECK, m_bCheckStemWidth);
  // Stores the position of the chosen button in its group, counted from IDC_STEM_H: 0 for
  // horizontal, 1 for vertical. HVStemWidth uses the same numbers, so the value is copied without
  // conversion.
  DDX_Radio(dx, IDC_STEM_H, m_nStemDirection);
  DDX_Text(dx, IDC_STEM_WIDTH, m_fStemWidth);
  DDX_Check(dx, IDC_SERIF_W_CHECK, m_bCheckSerifWidth);
  DDX_Text(dx, IDC_SERIF_WIDTH, m_fSerifWidth);
  DDX_Check(dx, IDC_SERIF_L_CHECK, m_bCheckSerifLength);
  DDX_Text(dx, IDC_SERIF_LENGTH, m_fSerifLength);
  // The text is for display: m_strEm is in no table, so Give never carries it to the options.
  DDX_Text(dx, IDC_EM_TEXT, m_strEm);
}

HBRUSH COptionsDlgBase::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
  // Without a window the id is 0, which matches none of the ids below, so wnd is not used when it
  // is null.
  int id = wnd ? wnd->GetDlgCtrlID() : 0;
  if (id == IDC_GROUP_CONTOURS || id == IDC_GROUP_STEMS || id == IDC_GROUP_TOLERANCES) dc->SetTextColor(RGB(255, 0, 0));
  if (id == IDC_EM_LABEL || id == IDC_EM_TEXT) {
    // The font is made once, at the first paint of an em control, from that control's own font. It
    // has to be a member because the device context still draws with it after this function
    // returns; a local font would be gone by then.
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

namespace {

// One option of a format: its control (0: none), the dialog's member and the
// option set's member. A format's tables list its options in the order of
// the dialog's data exchange, tolerances before the stem and serif group and
// checks after it, so that a bad value stops the exchange where it always has.
template <class Dlg, class Set, class T>
struct OptionField {
  // Rows with id 0 may stand only in tables that are never used for exchange, such as the stem and
  // serif flags.
  int id;
  // Both pointers share the type T, so a row that pairs a float with a switch doesn't compile.
  T Dlg::*dlg;
  T Set::*set;
};

template <class Dlg, class Set>
struct OptionFields {
  // Kept apart from the checks because they differ in type and in control: these go through
  // DDX_Text, the others through DDX_Check.
  std::vector<OptionField<Dlg, Set, float>> tolerances;
  std::vector<OptionField<Dlg, Set, std::int32_t>> checks;
};

// The stem and serif members both formats share (exchanged by
// ExchangeStemsAndSerifs; the directions of the serifs have no control).
template <class Set>
struct StemFields {
  std::vector<OptionField<COptionsDlgBase, Set, float>> values;
  // Holds the directions as well as the switches, since both are 32-bit integers that are simply
  // copied.
  std::vector<OptionField<COptionsDlgBase, Set, std::int32_t>> flags;
};

template <class Set>
const StemFields<Set>& stem_fields() {
  using D = COptionsDlgBase;
  // Built at the first call for each option set and then shared. The table serves take and give
  // only; its order need not follow ExchangeStemsAndSerifs, but a new member has to be added in
  // both places.
  static const StemFields<Set> f{
      {{IDC_STEM_WIDTH, &D::m_fStemWidth, &Set::StemWidth},
       {IDC_SERIF_LENGTH, &D::m_fSerifLength, &Set::SerifLength},
       {IDC_SERIF_WIDTH, &D::m_fSerifWidth, &Set::SerifWidth}},
      {{IDC_STEM_CHECK, &D::m_bCheckStemWidth, &Set::CheckStemWidth},
       {IDC_SERIF_L_CHECK, &D::m_bCheckSerifLength, &Set::CheckSerifLength},
       {IDC_SERIF_W_CHECK, &D::m_bCheckSerifWidth, &Set::CheckSerifWidth},
       {IDC_STEM_H, &D::m_nStemDirection, &Set::HVStemWidth},
       {0, &D::m_nSerifWidthDirection, &Set::HVSerifWidth},
       {0, &D::m_nSerifLengthDirection, &Set::HVSerifLength}}};
  return f;
}

const OptionFields<CBEOptionsDlg, orlisk::BEOptionSet>& be_fields() {
  using D = CBEOptionsDlg;
  using S = orlisk::BEOptionSet;
  // The last row, 1028, is the hidden snail box. It stays in the table so that the option's value
  // goes through the dialog and comes back; without the row, Take and Give would skip it.
  static const OptionFields<D, S> f{
      {{IDC_EXTREM_TOL, &D::m_fExtremTol, &S::ExtremTol},
       {IDC_CURVE_TOL, &D::m_fCurveTol, &S::CurveTol},
       {IDC_DOUBLE_TOL, &D::m_fDoubleTol, &S::DoubleTol},
       {IDC_INFLECT_TOL, &D::m_fInflectTol, &S::InflectTol},
       {IDC_PEAK_TOL, &D::m_fPeakTol, &S::PeakTol},
       {IDC_LOOP_TOL, &D::m_fLoopTol, &S::LoopTol}},
      {{1017, &D::m_bCheckOpenContours, &S::CheckOpenContours},
       {1018, &D::m_bCheckDoubleContours, &S::CheckDoubleContours},
       {1021, &D::m_bCheckOverlappingContours, &S::CheckOverlappingContours},
       {1022, &D::m_bCheckSelfOverlContours, &S::CheckSelfOverlContours},
       {1019, &D::m_bCheckContourSequence, &S::CheckContourSequence},
       {1026, &D::m_bCheckEmptyContours, &S::CheckEmptyContours},
       {1020, &D::m_bCheckSenseOfRotation, &S::CheckSenseOfRotation},
       {1013, &D::m_bCheckAlignedLines, &S::CheckAlignedLines},
       {1014, &D::m_bCheckShortBezier, &S::CheckShortBezier},
       {1007, &D::m_bCheckStraightSections, &S::CheckStraightSections},
       {1015, &D::m_bCheckDoublePoints, &S::CheckDoublePoints},
       {1023, &D::m_bCheckDoubleCntAnc, &S::CheckDoubleCntAnc},
       {1011, &D::m_bCheckExtremAdjust, &S::CheckExtremAdjust},
       {1012, &D::m_bCheckExtremInsert, &S::CheckExtremInsert},
       {1016, &D::m_bCheckSingleStart, &S::CheckSingleStart},
       {1024, &D::m_bCheckTangentContinuity, &S::CheckTangentContinuity},
       {1003, &D::m_bCheckInflectionPoints, &S::CheckInflectionPoints},
       {1025, &D::m_bCheckPeaks, &S::CheckPeaks},
       {1027, &D::m_bCheckZigZags, &S::CheckZigZags},
       {1028, &D::m_bCheckSnails, &S::CheckSnails}}};
  return f;
}

const OptionFields<CZKOptionsDlg, orlisk::ZKOptionSet>& zk_fields() {
  using D = CZKOptionsDlg;
  using S = orlisk::ZKOptionSet;
  // Ids 1015 and 1023 mean other options here than in the BE table: narrow points with different
  // or same label instead of double points. They can't clash, as each dialog has its own template
  // and table.
  static const OptionFields<D, S> f{
      {{IDC_EXTREM_TOL, &D::m_fExtremTol, &S::ExtremTol},
       {IDC_CHANNEL_TOL, &D::m_fChanneltol, &S::Channeltol},
       {IDC_DOUBLE_TOL, &D::m_fDoubleTol, &S::DoubleTol},
       {IDC_PEAK_TOL, &D::m_fPeakTol, &S::PeakTol},
       {IDC_TINY_TOL, &D::m_fTinyTol, &S::TinyTol}},
      {{1017, &D::m_bCheckOpenContours, &S::CheckOpenContours},
       {1018, &D::m_bCheckDoubleContours, &S::CheckDoubleContours},
       {1021, &D::m_bCheckOverlappingContours, &S::CheckOverlappingContours},
       {1022, &D::m_bCheckSelfOverlContours, &S::CheckSelfOverlContours},
       {1019, &D::m_bCheckContourSequence, &S::CheckContourSequence},
       {1170, &D::m_bCheckTinyContours, &S::CheckTinyContours},
       {1026, &D::m_bCheckEmptyContours, &S::CheckEmptyContours},
       {1020, &D::m_bCheckSenseOfRotation, &S::CheckSenseOfRotation},
       {1013, &D::m_bCheckAlignedLines, &S::CheckAlignedLines},
       {1165, &D::m_bCheckFlatCurves, &S::CheckFlatCurves},
       {1166, &D::m_bCheckCurvePoints, &S::CheckCurvePoints},
       {1015, &D::m_bCheckNarrowDiffLabel, &S::CheckNarrowDiffLabel},
       {1023, &D::m_bCheckNarrowSameLabel, &S::CheckNarrowSameLabel},
       {1169, &D::m_bCheckExtremPoints, &S::CheckExtremPoints},
       {1016, &D::m_bCheckSingleStart, &S::CheckSingleStart},
       {1168, &D::m_bCheckSingleTangent, &S::CheckSingleTangent},
       {1167, &D::m_bCheckStartPoint, &S::CheckStartPoint},
       {1025, &D::m_bCheckPeaks, &S::CheckPeaks},
       {1027, &D::m_bCheckZigZags, &S::CheckZigZags},
       {1028, &D::m_bCheckSnails, &S::CheckSnails}}};
  return f;
}

// Every member of a format's option set into the dialog, or back.
template <class Dlg, class Set>
void take(Dlg& d, const Set& o, const OptionFields<Dlg, Set>& f) {
  // Reads as d.*(t.dlg): the member access binds tighter than the pointer-to-member operator.
  for (const auto& t : f.tolerances) d.*t.dlg = o.*t.set;
  for (const auto& c : f.checks) d.*c.dlg = o.*c.set;
  // These pointers are to members of COptionsDlgBase and work on both dialogs because both derive
  // from it.
  for (const auto& v : stem_fields<Set>().values) d.*v.dlg = o.*v.set;
  // This also brings in the serif directions, which the user can't see. If it left them out, give
  // would overwrite the options with whatever the dialog object started with.
  for (const auto& v : stem_fields<Set>().flags) d.*v.dlg = o.*v.set;
}

template <class Dlg, class Set>
void give(const Dlg& d, Set& o, const OptionFields<Dlg, Set>& f) {
  // Mirrors take line by line; a group handled in one and not in the other would lose or reset
  // values. Members of the option set without a row stay as they are.
  for (const auto& t : f.tolerances) o.*t.set = d.*t.dlg;
  for (const auto& c : f.checks) o.*c.set = d.*c.dlg;
  for (const auto& v : stem_fields<Set>().values) o.*v.set = d.*v.dlg;
  for (const auto& v : stem_fields<Set>().flags) o.*v.set = d.*v.dlg;
}

template <class Dlg, class Set>
void exchange_tolerances(CDataExchange* dx, Dlg& d, const OptionFields<Dlg, Set>& f) {
  // When DDX_Text rejects an entry, the members of earlier rows have already changed. That touches
  // the dialog object only, since the option set is written after OK.
  for (const auto& t : f.tolerances) DDX_Text(dx, t.id, d.*t.dlg);
}

template <class Dlg, class Set>
void exchange_checks(CDataExchange* dx, Dlg& d, const OptionFields<Dlg, Set>& f) {
  // Also used for the hidden box, so every id in the table needs a control in the template.
  for (const auto& c : f.checks) DDX_Check(dx, c.id, d.*c.dlg);
}

}  // namespace

CBEOptionsDlg::CBEOptionsDlg(CWnd* parent) : COptionsDlgBase(orlisk::IDD_BE_OPTIONS, parent) {}

void CBEOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Tolerances, then stems and serifs, then checks: this order decides which bad entry is reported
  // first when there are several.
  exchange_tolerances(dx, *this, be_fields());
  ExchangeStemsAndSerifs(dx);
  exchange_checks(dx, *this, be_fields());
}

void CBEOptionsDlg::Take(const orlisk::BEOptionSet& o) { take(*this, o, be_fields()); }
void CBEOptionsDlg::Give(orlisk::BEOptionSet& o) const { give(*this, o, be_fields()); }

CZKOptionsDlg::CZKOptionsDlg(CWnd* parent) : COptionsDlgBase(orlisk::IDD_ZK_OPTIONS, parent) {}

void CZKOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  exchange_tolerances(dx, *this, zk_fields());
  ExchangeStemsAndSerifs(dx);
  exchange_checks(dx, *this, zk_fields());
}

void CZKOptionsDlg::Take(const orlisk::ZKOptionSet& o) { take(*this, o, zk_fields()); }
void CZKOptionsDlg::Give(orlisk::ZKOptionSet& o) const { give(*this, o, zk_fields()); }

namespace orlisk {

// A positive em is shown as digits, so 1000 becomes "1000"; 0 gives the text for various and a
// negative value the text for unknown.
CString EmText(int em) {
  CString s;
  if (em > 0)
    s.Format("%d", em);
  else
    s = CheckerString(em == 0 ? IDS_EM_VARIOUS : IDS_EM_UNKNOWN).c_str();
  return s;
}

namespace {
// Set is deduced from the argument, and Dlg is named by the caller. A dialog of the other format
// fails to compile at Take.
template <class Dlg, class Set>
int edit(Set& options, int em) {
  Dlg dlg(nullptr);
  // The text and the options must be in the members before DoModal, because the dialog fills its
  // controls from them as it opens.
  dlg.m_strEm = EmText(em);
  dlg.Take(options);
  int r = dlg.DoModal();
  // After Cancel the caller's options are untouched, whatever was typed. The result is returned so
  // that the caller can tell the two cases apart.
  if (r == IDOK) dlg.Give(options);
  return r;
}

using namespace orl::res;

// The parts both templates share: the stem and serif group, the em text,
// the logo and the buttons. The contour group and the tolerances differ.
DialogTemplate option_template(UINT id, const char* caption) {
  DialogTemplate t(id, 0, 0, 394, 329, caption, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "Tahoma");
  // WS_GROUP on the Horizontal button starts the radio group, and Vertical must follow it
  // directly: DDX_Radio takes its number from this order. The contour box added further down spans
  // y 134 to 296, which limits the rows of contour_checks.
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
  // Columns are 125 units apart and rows 18: "Loops" in column 2, row 1 gets x = 265 and y = 40,
  // with its edit from 319 to 359, inside the group box that ends at 387.
  int x = 15 + col * 125, y = 22 + row * 18;
  t.Add(LText(label, IDC_STATIC, x, y + 2, 52, 8)).Add(EditText(id, x + 54, y, 40, 13, ES_AUTOHSCROLL));
  // The unit ends at x + 123, two units short of the next column.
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
    // Fills the left column with 11 boxes, then the right one. Box 10 is at y = 147 + 130 = 277;
    // box 11 starts again at x = 200, y = 147. A twelfth row would end at 300, below the group
    // box, and a third column would start at 385, at its right edge, so 22 places are the limit.
    int col = i / 11, row = i % 11;
    t.Add(AutoCheckBox(c.text, c.id, 15 + col * 185, 147 + row * 13, 175, 10, c.style));
    ++i;
  }
}

}  // namespace

// The overloads pick the dialog by the type of the option set, so callers never name a dialog
// class.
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
  // The word "various" is a placeholder that the first data exchange replaces with the text from
  // EmText.
  be.Add(LText("em:", IDC_EM_LABEL, 130, 311, 18, 8)).Add(LText("various", IDC_EM_TEXT, 150, 311, 60, 8));
  // This order sets the places on the screen, while the order of exchange comes from be_fields.
  // Both follow the same sequence here, but only the ids connect them.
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
  // Placed by hand in the last place of the right column, x = 15 + 185 and y = 147 + 10 * 13. The
  // 19 boxes above end at y = 238, so hiding this one leaves no gap between visible boxes.
  be.Add(AutoCheckBox("Snails", 1028, 200, 277, 175, 10));
  AddDialog(be);

  DialogTemplate zk = option_template(IDD_ZK_OPTIONS, "TVX Orlisk ZK Options");
  zk.Add(GroupBox("Tolerance Parameters in em units", IDC_GROUP_TOLERANCES, 7, 7, 380, 55));
  tolerance(zk, "Extrema", IDC_EXTREM_TOL, 0, 0);
  tolerance(zk, "Channel", IDC_CHANNEL_TOL, 1, 0);
  tolerance(zk, "Double point", IDC_DOUBLE_TOL, 2, 0);
  tolerance(zk, "Peaks", IDC_PEAK_TOL, 0, 1, "degree");
  // The two escaped bytes are the UTF-8 form of the superscript two, so the label reads as square
  // millimetres. This value and the degrees of Peaks need their own unit, since the group's
  // caption speaks of em units.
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
  // The box is needed although it is hidden, because zk_fields exchanges 1028 as well.
  zk.Add(AutoCheckBox("Snails", 1028, 200, 277, 175, 10));
  AddDialog(zk);
}

}  // namespace orlisk
