/*
 * Builds the templates of the outline dialogs in code and moves their values between controls and
 * members. Every constructor runs RegisterOutlineDialogs before its base class receives the
 * template id, so the template is registered by then; control ids and control order there must
 * agree with the DDX calls and message maps below. The simpler dialogs do no more than exchange
 * data, which the caller reads from the members afterwards. The merge character dialog also holds
 * a font index and possibly a font of its own, and the character header dialog keeps the side
 * bearings and the total width in step.
 */
#include "editor/chareditor/outline_dialogs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cstring>

#include "display/lumrik.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/core/winmem.h"
#include "platform/core/resources.h"
#include "platform/gui/controls.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/gdi.h"
#include "platform/gui/msgmap.h"
#include "platform/gui/resources.h"

namespace chared {

namespace {

// The push-like look of the Hidden Lines buttons (the window layer draws
// them as plain radio buttons).
constexpr DWORD kPushLike = 0x1000;

// These ids are what AfxMessageBox is given in CMergeCompositesDlg::OnOK; each needs its text in
// the table below.
constexpr UINT kStrAccentMissing = 120;     // "Please give a accent char number"
constexpr UINT kStrCompositeFileMissing = 121;
constexpr UINT kStrCompositeNumbers = 144;

// A namespace-scope object, so the strings are registered during static initialization, before a
// dialog can ask for them.
const orl::StringTableRegistration kDialogStrings(
    "glimret_chareditor_dialogs", orl::ModuleKind::Library,
    {{kStrAccentMissing, "Please give a accent char number"},
     {kStrCompositeFileMissing, "Please select a composite text file"},
     {kStrCompositeNumbers, "please give right base char number and composite char number"}});

// A 48 x 48 picture of a boolean operation on two overlapping discs: the
// result filled, the outlines of both drawn.
QImage OperationPicture(int operation) {
  // Disc 1 spans x 4 to 30 and disc 2 spans x 18 to 44, so they overlap from 18 to 30 and all four
  // results look different.
  QImage img(48, 48, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath a, b;
  a.addEllipse(QRectF(4, 10, 26, 26));
  b.addEllipse(QRectF(18, 10, 26, 26));
  QPainterPath result;
  // The case numbers follow the button order of dialog 172, the same numbers DDX_Radio gives
  // m_nOperation. Operation 3, the second disc minus the first, falls to the default.
  switch (operation) {
    case 0: result = a.united(b); break;
    case 1: result = a.intersected(b); break;
    case 2: result = a.subtracted(b); break;
    default: result = b.subtracted(a); break;
  }
  // The fill comes first so that both outlines stay visible on top of it.
  p.fillPath(result, QColor(0, 0, 160));
  p.setPen(QPen(Qt::black, 1));
  p.drawPath(a);
  p.drawPath(b);
  p.setPen(Qt::black);
  QFont f("DejaVu Sans");
  // A pixel size, not a point size, keeps the digits inside their 14 x 10 boxes whatever the
  // screen resolution.
  f.setPixelSize(9);
  p.setFont(f);
  p.drawText(QRectF(2, 0, 14, 10), Qt::AlignCenter, "1");
  p.drawText(QRectF(32, 0, 14, 10), Qt::AlignCenter, "2");
  return img;
}

// The alignment buttons shared by the merge dialogs, in value order.
void AddAlignment(orl::res::DialogTemplate& t, int x, int y, bool numeric) {
  using namespace orl::res;
  // The ids are not consecutive, so the value of a button is its place in this table and not its
  // id minus 1041. DDX_Radio counts through the group in creation order: 1013 is third and gives
  // 2, 1043 is last and gives 6. Reordering the rows changes the meaning of m_nAlignment and of
  // MergeModeOfAlignment.
  const struct {
    const char* text;
    int id;
  } buttons[] = {{"LSB / LSB", 1041},    {"RSB / RSB", 1042},          {"LSB / RSB", 1013}, {"RSB / LSB", 1044},
                 {"Center Width", 1045}, {"Center Total Width", 1125}, {"Numeric :", 1043}};
  // Without the numeric button the highest value is 5. Only the first button carries WS_GROUP,
  // which makes the rest one exclusive set with it.
  const int count = numeric ? 7 : 6;
  for (int i = 0; i < count; ++i)
    t.Add(AutoRadioButton(buttons[i].text, buttons[i].id, x, y + 12 * i, 80, 10, i == 0 ? WS_GROUP | WS_TABSTOP : 0));
}

}  // namespace

// Translates the button index of the Hidden Lines dialog into the mode number: union 0 becomes 3,
// and 1, 2, 3 become 0, 1, 2. An index outside 0 to 3, such as the -1 of a group with no button
// chosen, gives -1.
int HiddenLineMode(int operation) {
  static constexpr int kModes[] = {3, 0, 1, 2};
  return operation >= 0 && operation < 4 ? kModes[operation] : -1;
}

// Modes start at 1, so alignment 0 gives 1 and the numeric alignment 6 gives 7; a value outside 0
// to 6 gives -1, which cannot be confused with a mode.
int MergeModeOfAlignment(int alignment) { return alignment >= 0 && alignment <= 6 ? alignment + 1 : -1; }

// Registers every template of this group on the first call and returns at once on later ones, so
// each dialog constructor can call it without adding a template twice. Control ids need to be
// unique only within one template: 1041, for example, is the Y factor in dialog 120 and the first
// alignment button in dialog 165.
void RegisterOutlineDialogs() {
  static bool done = false;
  if (done) return;
  done = true;
  using namespace orl::res;
  const DWORD popup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Puts Cancel 18 units below OK, which leaves a gap of 4 between the 14-unit buttons. Templates
  // that place the buttons differently add them by hand.
  auto ok_cancel = [](DialogTemplate& t, int x, int y) {
    t.Add(DefPushButton("OK", IDOK, x, y, 50, 14)).Add(PushButton("Cancel", IDCANCEL, x, y + 18, 50, 14));
  };
  // Dialogs 195 and 301 differ only in texts and in the id of the edit field, which must match the
  // DDX_Text call of CItalicDlg and CRotationDlg.
  auto angle = [&](UINT id, const char* caption, const char* label, int edit) {
    DialogTemplate t(id, 0, 0, 186, 50, caption, popup);
    t.Add(LText(label, IDC_STATIC, 10, 12, 60, 8)).Add(EditText(edit, 72, 10, 40, 12, ES_AUTOHSCROLL));
    ok_cancel(t, 128, 7);
    AddDialog(t);
  };
  angle(195, "Italic", "Italic angle :", 1031);
  angle(301, "Rotation", "Rotation angle :", 1033);

  {
    // The origin buttons 1055, 1056 and 1057 yield 0, 1 and 2 in m_nOrigin. The check box after
    // them has its own WS_GROUP, which ends the radio group.
    DialogTemplate t(120, 0, 0, 236, 110, "Scale", popup);
    t.Add(LText("X factor:", IDC_STATIC, 10, 12, 40, 8))
        .Add(EditText(1040, 52, 10, 50, 12, ES_AUTOHSCROLL))
        .Add(LText("%", IDC_STATIC, 106, 12, 10, 8))
        .Add(LText("Y factor:", IDC_STATIC, 10, 30, 40, 8))
        .Add(EditText(1041, 52, 28, 50, 12, ES_AUTOHSCROLL))
        .Add(LText("%", IDC_STATIC, 106, 30, 10, 8))
        .Add(GroupBox("Origin of scaling:", IDC_STATIC, 7, 46, 166, 46))
        .Add(AutoRadioButton("center of character/selected bounding box", 1055, 12, 56, 158, 10, WS_GROUP | WS_TABSTOP))
        .Add(AutoRadioButton("coordinate origin", 1056, 12, 67, 158, 10))
        .Add(AutoRadioButton("center of em-square", 1057, 12, 78, 158, 10))
        .Add(AutoCheckBox("Scale Sidebearings", 1054, 10, 95, 100, 10, WS_GROUP | WS_TABSTOP));
    ok_cancel(t, 179, 7);
    AddDialog(t);
  }
  {
    DialogTemplate t(514, 0, 0, 170, 62, "Shift", popup);
    t.Add(GroupBox("Shift:", IDC_STATIC, 7, 4, 100, 50))
        .Add(LText("X:", IDC_STATIC, 14, 18, 12, 8))
        .Add(EditText(1043, 30, 16, 60, 12, ES_AUTOHSCROLL))
        .Add(LText("Y:", IDC_STATIC, 14, 36, 12, 8))
        .Add(EditText(1219, 30, 34, 60, 12, ES_AUTOHSCROLL));
    ok_cancel(t, 113, 7);
    AddDialog(t);
  }
  {
    DialogTemplate t(136, 0, 0, 170, 50, "SetExtrema", popup);
    t.Add(LText("Tolerance", IDC_STATIC, 10, 12, 40, 8)).Add(EditText(1000, 54, 10, 50, 12, ES_AUTOHSCROLL));
    ok_cancel(t, 113, 7);
    AddDialog(t);
  }
  {
    // The button order here, the bitmap numbers and kFrames in OnPaint all run in parallel. The
    // third button, 1177, gives operation 2, whose picture is bitmap 175 in frame 1066 and whose
    // HiddenLineMode is 1.
    DialogTemplate t(172, 0, 0, 190, 236, "Hidden Lines", popup, 8, "Arial");
    const struct {
      const char* text;
      int id, frame;
    } ops[] = {{"Union", 1175, 1068}, {"Intersection", 1176, 1065}, {"1 - 2", 1177, 1066}, {"2 - 1", 1178, 1067}};
    // The four buttons first: a frame between them would end the group.
    for (int i = 0; i < 4; ++i)
      t.Add(AutoRadioButton(ops[i].text, ops[i].id, 10, 19 + 56 * i, 60, 24,
                            kPushLike | (i == 0 ? WS_GROUP | WS_TABSTOP : 0)));
    // Each frame holds its 48 x 48 pixel picture (about 32 x 39 units).
    for (int i = 0; i < 4; ++i) t.Add(LText("", ops[i].frame, 80, 7 + 56 * i, 40, 48, SS_BLACKFRAME));
    ok_cancel(t, 133, 7);
    AddDialog(t);
    // Bitmaps 173 to 176 are drawn here once and loaded by number in CHiddenLinesDlg::OnPaint.
    for (int i = 0; i < 4; ++i) AddBitmap(173 + static_cast<UINT>(i), OperationPicture(i), 24);
  }
  {
    DialogTemplate t(186, 0, 0, 230, 150, "Contouring", popup);
    t.Add(GroupBox("Contours", IDC_STATIC, 7, 4, 120, 104))
        .Add(CText("X", IDC_STATIC, 30, 14, 40, 8))
        .Add(CText("Y", IDC_STATIC, 76, 14, 40, 8));
    // Row r uses the ids 1181 + r and 1191 + r, so the last row has 1186 and 1196. A seventh row
    // would need 1187, which the check box "With Original Contour" already has.
    for (int r = 0; r < 6; ++r) {
      const int y = 24 + 14 * r;
      t.Add(LText(std::to_string(r + 1) + ".", IDC_STATIC, 14, y + 2, 12, 8))
          .Add(EditText(1181 + r, 30, y, 40, 12, ES_AUTOHSCROLL))
          .Add(EditText(1191 + r, 76, y, 40, 12, ES_AUTOHSCROLL));
    }
    t.Add(LText("fx", IDC_STATIC, 14, 116, 10, 8))
        .Add(EditText(1189, 30, 114, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("fy", IDC_STATIC, 14, 132, 10, 8))
        .Add(EditText(1190, 30, 130, 40, 12, ES_AUTOHSCROLL))
        .Add(AutoCheckBox("With Original Contour", 1187, 134, 60, 90, 10))
        .Add(AutoCheckBox("Cut Corners", 1188, 134, 74, 90, 10))
        .Add(AutoCheckBox("Remove Overlaps", 1094, 134, 88, 90, 10))
        .Add(AutoCheckBox("Keep Base Line", 1133, 134, 102, 90, 10));
    ok_cancel(t, 173, 7);
    AddDialog(t);
  }
  {
    // The ids run against the layout: the upper field, the angle, is 1055 and the lower one, the
    // tolerance, is 1054.
    DialogTemplate t(131, 0, 0, 220, 66, "Channelizing", popup);
    t.Add(GroupBox("Channelizing", IDC_STATIC, 7, 4, 150, 54))
        .Add(LText("Italic angle", IDC_STATIC, 14, 20, 84, 8))
        .Add(EditText(1055, 104, 18, 44, 12, ES_AUTOHSCROLL))
        .Add(LText("tolerance  (1/100mm)", IDC_STATIC, 14, 38, 88, 8))
        .Add(EditText(1054, 104, 36, 44, 12, ES_AUTOHSCROLL));
    ok_cancel(t, 163, 7);
    AddDialog(t);
  }
  {
    DialogTemplate t(137, 0, 0, 330, 240, "Improve Function", popup);
    t.Add(GroupBox("Tolerance parameters in 1/100 mm", IDC_STATIC, 7, 4, 250, 66));
    // The names stand in the order of kToleranceIds and therefore of m_fTolerance; a change in one
    // needs the same change in the others.
    const char* tolNames[] = {"curves", "double point", "extrema", "inflection", "loops", "peaks"};
    for (int i = 0; i < 6; ++i) {
      // Fields fill row by row in two columns: i = 3 gives column 1, row 1, so the label
      // "inflection" sits at x 138, y 35.
      const int col = i % 2, row = i / 2;
      t.Add(LText(tolNames[i], IDC_STATIC, 14 + 124 * col, 18 + 17 * row, 50, 8))
          .Add(EditText(CImproveDlg::kToleranceIds[static_cast<std::size_t>(i)], 70 + 124 * col, 16 + 17 * row, 50,
                        12, ES_AUTOHSCROLL));
    }
    // One label per entry of kImproveSwitchIds, in the same order. The label is the only link
    // between a switch index and what the user reads, so a shifted row would silently turn on a
    // different check.
    const char* names[] = {"Check inflection points",       "Check short bezier sections",
                           "Check straight sections",       "Check aligned lines",
                           "Check extreme points (adjust)", "Check double points",
                           "Check single start points",     "Check open contours",
                           "Check sequence of contours",    "Check sense of rotation",
                           "Check overlapping contours",    "Check self-overlapping contours",
                           "Check double points control/anchor", "Check tangent continuity",
                           "Check peaks",                   "Check empty contours",
                           "Check zigzags",                 "Check snails",
                           "Check extreme points (insert)", "Check double contours"};
    for (int i = 0; i < 20; ++i) {
      const int col = i % 2, row = i / 2;
      t.Add(AutoCheckBox(names[i], CImproveDlg::kImproveSwitchIds[static_cast<std::size_t>(i)], 10 + 124 * col,
                         78 + 15 * row, 122, 10));
    }
    // "Display only" has a command id of its own, which OnDisplayOnly also uses as the dialog's
    // result.
    t.Add(DefPushButton("OK", IDOK, 268, 7, 56, 14))
        .Add(PushButton("Cancel", IDCANCEL, 268, 25, 56, 14))
        .Add(PushButton("Display only", kImproveDisplayOnly, 268, 43, 56, 14));
    AddDialog(t);
  }
  {
    // This dialog has no X and Y fields, so the numeric button is left out and m_nAlignment stays
    // at 5 or below.
    DialogTemplate t(165, 0, 0, 170, 96, "Merge", popup);
    AddAlignment(t, 12, 10, false);
    ok_cancel(t, 113, 7);
    AddDialog(t);
  }
  {
    // The numeric button lands at y 16 + 12 * 6 = 88, in line with the X field beside it. The
    // accent field takes digits only, while base characters and composites are free text that the
    // dialog checks only for being empty.
    DialogTemplate t(520, 0, 0, 300, 170, "Merge Composites", popup);
    t.Add(GroupBox("Adjustement", IDC_STATIC, 7, 4, 130, 110));
    AddAlignment(t, 12, 16, true);
    t.Add(LText("X", IDC_STATIC, 96, 90, 8, 8))
        .Add(EditText(1046, 104, 88, 30, 12, ES_AUTOHSCROLL))
        .Add(LText("Y", IDC_STATIC, 96, 104, 8, 8))
        .Add(EditText(1047, 104, 100, 30, 12, ES_AUTOHSCROLL))
        .Add(LText("y-Offset", IDC_STATIC, 144, 12, 40, 8))
        .Add(EditText(1048, 190, 10, 40, 12, ES_AUTOHSCROLL))
        .Add(AutoCheckBox("Keep CharacterWidth ", 1049, 144, 28, 96, 10))
        .Add(LText("Accent", IDC_STATIC, 144, 46, 40, 8))
        .Add(EditText(1030, 190, 44, 40, 12, ES_AUTOHSCROLL | ES_NUMBER))
        .Add(LText("Base char.", IDC_STATIC, 144, 64, 40, 8))
        .Add(EditText(1114, 190, 62, 100, 12, ES_AUTOHSCROLL))
        .Add(LText("Composites", IDC_STATIC, 144, 82, 44, 8))
        .Add(EditText(1115, 190, 80, 100, 12, ES_AUTOHSCROLL))
        .Add(AutoCheckBox("Input from file", 1116, 7, 122, 80, 10))
        .Add(EditText(1002, 7, 136, 240, 12, ES_AUTOHSCROLL))
        .Add(PushButton("...", 1035, 252, 136, 20, 12));
    t.Add(DefPushButton("OK", IDOK, 240, 100, 50, 14)).Add(PushButton("Cancel", IDCANCEL, 240, 118, 50, 14));
    AddDialog(t);
  }
  {
    // The list has no LBS_SORT: FillList and ReadSelected depend on row i being index entry i.
    // Field 1030 is read-only because the number comes from the selected row. Frame 1037 is left
    // without text and serves as the area for DrawPreview.
    DialogTemplate t(132, 0, 0, 330, 200, "Merge Character", popup);
    t.Add(LText("BE File name", IDC_STATIC, 7, 6, 60, 8))
        .Add(EditText(1002, 7, 16, 250, 12, ES_AUTOHSCROLL))
        .Add(PushButton("...", 1035, 262, 16, 20, 12))
        .Add(ListBox(1039, 7, 34, 60, 158, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP))
        .Add(LText("", 1037, 74, 34, 100, 100, SS_BLACKFRAME))
        .Add(LText("BE Number", IDC_STATIC, 74, 140, 44, 8))
        .Add(EditText(1030, 120, 138, 54, 12, ES_AUTOHSCROLL | ES_READONLY))
        .Add(LText("y-Offset", IDC_STATIC, 74, 158, 44, 8))
        .Add(EditText(1048, 120, 156, 54, 12, ES_AUTOHSCROLL))
        .Add(AutoCheckBox("Keep CharacterWidth ", 1049, 74, 176, 100, 10))
        .Add(GroupBox("Adjustement", IDC_STATIC, 182, 34, 141, 120));
    AddAlignment(t, 188, 46, true);
    t.Add(LText("X", IDC_STATIC, 262, 120, 8, 8))
        .Add(EditText(1046, 272, 118, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("Y", IDC_STATIC, 262, 136, 8, 8))
        .Add(EditText(1047, 272, 134, 40, 12, ES_AUTOHSCROLL));
    t.Add(DefPushButton("OK", IDOK, 210, 176, 50, 14)).Add(PushButton("Cancel", IDCANCEL, 270, 176, 50, 14));
    AddDialog(t);
  }
  {
    // Width and the four extents are static texts, so the user cannot edit them. Width still has
    // an id, 1127, because the handlers read its text back as a number when they compute the
    // total.
    DialogTemplate t(156, 0, 0, 200, 120, "Character Header", popup);
    t.Add(LText("LSB:", IDC_STATIC, 10, 12, 50, 8))
        .Add(EditText(1126, 64, 10, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("RSB:", IDC_STATIC, 10, 30, 50, 8))
        .Add(EditText(1128, 64, 28, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("Total Width:", IDC_STATIC, 10, 48, 50, 8))
        .Add(EditText(1125, 64, 46, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("Width:", IDC_STATIC, 10, 66, 50, 8))
        .Add(LText("", 1127, 64, 66, 40, 8))
        .Add(LText("XMin:", IDC_STATIC, 10, 84, 24, 8))
        .Add(LText("", 1129, 36, 84, 30, 8))
        .Add(LText("XMax:", IDC_STATIC, 70, 84, 24, 8))
        .Add(LText("", 1130, 96, 84, 30, 8))
        .Add(LText("YMin:", IDC_STATIC, 10, 100, 24, 8))
        .Add(LText("", 1131, 36, 100, 30, 8))
        .Add(LText("YMax:", IDC_STATIC, 70, 100, 24, 8))
        .Add(LText("", 1132, 96, 100, 30, 8));
    ok_cancel(t, 143, 7);
    AddDialog(t);
  }
  {
    DialogTemplate t(194, 0, 0, 260, 160, "Font Header", popup);
    t.Add(LText("Font Name", IDC_STATIC, 10, 12, 60, 8)).Add(EditText(1218, 96, 10, 150, 12, ES_AUTOHSCROLL));
    // Each row ties a label to the id that CFontHeaderDlg::DoDataExchange uses; the ids are not in
    // sequence, so a row must be moved as a whole.
    const struct {
      const char* text;
      int id;
    } rows[] = {{"BodySize [units]", 1015},  {"CapHeight [units]", 1016},      {"X-Height[units]", 1017},
                {"Distance [units]", 1018},  {"Text Dist. [units]", 1019},     {"Angle [ 1/10 degree]", 1055},
                {"Av. Char Width [units]", 1056}, {"Stem thickness[units]", 1057}};
    for (int i = 0; i < 8; ++i) {
      const int y = 30 + 13 * i;
      t.Add(LText(rows[i].text, IDC_STATIC, 10, y + 2, 84, 8)).Add(EditText(rows[i].id, 96, y, 50, 12, ES_AUTOHSCROLL));
    }
    t.Add(DefPushButton("OK", IDOK, 196, 30, 50, 14)).Add(PushButton("Cancel", IDCANCEL, 196, 48, 50, 14));
    AddDialog(t);
  }
  {
    // The group box "Character Selection" has the id 1125 instead of IDC_STATIC because
    // OnShowWindow looks it up and may cut the dialog off at its top. OK and Cancel therefore sit
    // at y 80, above the box at y 102. WS_GROUP on the first radio button of each set, and on the
    // control following it, keeps the three sets apart.
    DialogTemplate t(521, 0, 0, 260, 214, "ZKtoEPS", popup);
    t.Add(GroupBox("Size of signet", IDC_STATIC, 7, 4, 120, 70))
        .Add(AutoRadioButton("like ZK-Signet", 1003, 14, 16, 100, 10, WS_GROUP | WS_TABSTOP))
        .Add(AutoRadioButton("Numerical Input", 1004, 14, 28, 100, 10))
        .Add(LText("height (mm)  :", IDC_STATIC, 14, 44, 50, 8))
        .Add(EditText(1007, 68, 42, 50, 12, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE))
        .Add(LText("width (mm):", IDC_STATIC, 14, 58, 50, 8))
        .Add(EditText(1008, 68, 56, 50, 12, ES_AUTOHSCROLL))
        .Add(GroupBox("TIFF", IDC_STATIC, 133, 4, 120, 70))
        .Add(AutoCheckBox("with TIFF:", 1017, 140, 16, 60, 10, WS_GROUP | WS_TABSTOP))
        .Add(AutoCheckBox("Transparent", 1134, 140, 28, 60, 10))
        .Add(AutoRadioButton("no compression", 1012, 140, 40, 70, 10, WS_GROUP | WS_TABSTOP))
        .Add(AutoRadioButton("PackBits", 1013, 140, 50, 70, 10))
        .Add(LText("resolution (dpi):", IDC_STATIC, 140, 62, 56, 8))
        .Add(EditText(1018, 198, 60, 40, 12, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE))
        .Add(AutoCheckBox("Allow Overwrite", 1061, 7, 80, 80, 10, WS_GROUP | WS_TABSTOP))
        .Add(DefPushButton("OK", IDOK, 140, 80, 50, 14))
        .Add(PushButton("Cancel", IDCANCEL, 200, 80, 50, 14))
        .Add(GroupBox("Character Selection", 1125, 7, 102, 246, 104))
        .Add(AutoRadioButton("Single", 1055, 14, 116, 50, 10, WS_GROUP | WS_TABSTOP))
        .Add(AutoRadioButton("All", 1057, 14, 134, 50, 10))
        .Add(AutoRadioButton("Group", 1058, 14, 152, 50, 10))
        .Add(EditText(1056, 70, 114, 40, 12, ES_AUTOHSCROLL | WS_GROUP))
        .Add(LText("from", IDC_STATIC, 70, 154, 20, 8))
        .Add(EditText(1059, 92, 152, 40, 12, ES_AUTOHSCROLL))
        .Add(LText("to", IDC_STATIC, 140, 154, 12, 8))
        .Add(EditText(1060, 154, 152, 40, 12, ES_AUTOHSCROLL))
        .Add(AutoCheckBox("Put all selected zk into ONE EPS file", 1062, 14, 178, 180, 10));
    AddDialog(t);
  }
}

}  // namespace chared

using chared::RegisterOutlineDialogs;

// ---------------------------------------------------------------- angles

CItalicDlg::CItalicDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 195), parent) {}

// The base call comes first; it fills the fields from the members the caller preset.
BOOL CItalicDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// The range check directly follows the exchange of the same field, since DDV routines refer to the
// control exchanged last. A value such as 360 makes UpdateData fail, and the dialog stays open
// with that field active.
void CItalicDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1031, m_fAngle);
  DDV_MinMaxFloat(dx, m_fAngle, -359.0f, 359.0f);
}

CRotationDlg::CRotationDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 301), parent) {}

BOOL CRotationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// Same scheme as the italic angle: both signs are accepted, up to 359 degrees either way.
void CRotationDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1033, m_fAngle);
  DDV_MinMaxFloat(dx, m_fAngle, -359.0f, 359.0f);
}

// ---------------------------------------------------------------- scale, shift, extrema

CScaleDlg::CScaleDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 120), parent) {}

BOOL CScaleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// Factors are percentages, so 100 leaves the size unchanged. The lower limit of 0.0001 keeps out
// zero, which would collapse the outline, and negative values, which would mirror it. Each check
// has to stay right behind its own field.
void CScaleDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1040, m_fXFactor);
  DDV_MinMaxFloat(dx, m_fXFactor, 0.0001f, 5000.0f);
  DDX_Text(dx, 1041, m_fYFactor);
  DDV_MinMaxFloat(dx, m_fYFactor, 0.0001f, 5000.0f);
  // 1055 must be the button that carries WS_GROUP; DDX_Radio counts from it.
  DDX_Radio(dx, 1055, m_nOrigin);
  DDX_Check(dx, 1054, m_bScaleSidebearings);
}

CShiftDlg::CShiftDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 514), parent) {}

BOOL CShiftDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  return TRUE;
}

// Shifts have no range check, so negative values and zero pass; text that is not a number is still
// refused by DDX_Text.
void CShiftDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1043, m_fX);
  DDX_Text(dx, 1219, m_fY);
}

CSetExtremaDlg::CSetExtremaDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 136), parent) {}

void CSetExtremaDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1000, m_fTolerance);
}

// ---------------------------------------------------------------- hidden lines

CHiddenLinesDlg::CHiddenLinesDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 172), parent) {}

// Yields 0 to 3 in the order of the buttons, ready for HiddenLineMode.
void CHiddenLinesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Radio(dx, 1175, m_nOperation);
}

BEGIN_MESSAGE_MAP(CHiddenLinesDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CHiddenLinesDlg::OnPaint() {
  // CPaintDC must be created even if no picture can be drawn: it validates the update region, and
  // without that WM_PAINT would keep coming.
  CPaintDC dc(this);
  // Frame 1068 gets bitmap 173, 1065 gets 174, 1066 gets 175, 1067 gets 176:
  // each drawn unscaled at the frame's top-left corner.
  static constexpr int kFrames[] = {1068, 1065, 1066, 1067};
  for (int i = 0; i < 4; ++i) {
    CWnd* frame = GetDlgItem(kFrames[i]);
    CBitmap bmp;
    // A missing frame or bitmap skips just this picture; the other ones are still drawn.
    if (frame == nullptr || !bmp.LoadBitmap(173 + static_cast<UINT>(i))) continue;
    CRect r;
    // GetWindowRect answers in screen coordinates, while the paint DC starts at the client area's
    // corner, hence the conversion.
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    BITMAP info{};
    bmp.GetBitmap(&info);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&bmp);
    dc.BitBlt(r.left, r.top, info.bmWidth, info.bmHeight, &mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before either is destroyed, because GDI does not
    // delete a bitmap that is still selected.
    mem.SelectObject(old);
  }
}

// ---------------------------------------------------------------- contouring, channelizing

CContouringDlg::CContouringDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 186), parent) {}

// Row i of the dialog maps to m_fX[i] and m_fY[i]: the fields 1183 and 1193 of row 3 go to index
// 2. Reading stops at the first field that holds no number, so the X column is reported before fx,
// fy and the Y column.
void CContouringDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (int i = 0; i < 6; ++i) DDX_Text(dx, 1181 + i, m_fX[static_cast<std::size_t>(i)]);
  DDX_Check(dx, 1188, m_bCutCorners);
  DDX_Check(dx, 1187, m_bWithOriginal);
  DDX_Text(dx, 1189, m_fFx);
  DDX_Text(dx, 1190, m_fFy);
  for (int i = 0; i < 6; ++i) DDX_Text(dx, 1191 + i, m_fY[static_cast<std::size_t>(i)]);
  DDX_Check(dx, 1094, m_bRemoveOverlaps);
  DDX_Check(dx, 1133, m_bKeepBaseLine);
}

CChannelizingDlg::CChannelizingDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 131), parent) {}

// The tolerance is taken over as typed, in 1/100 mm according to its label; nothing is converted
// here.
void CChannelizingDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1055, m_fItalicAngle);
  DDX_Text(dx, 1054, m_fTolerance);
}

// ---------------------------------------------------------------- improve

CImproveDlg::CImproveDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 137), parent) {}

// The id arrays set both the number of fields and their index in the members, so m_fTolerance and
// m_nSwitch must have at least as many elements as the arrays have ids.
void CImproveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (std::size_t i = 0; i < kToleranceIds.size(); ++i) DDX_Text(dx, kToleranceIds[i], m_fTolerance[i]);
  for (std::size_t i = 0; i < kImproveSwitchIds.size(); ++i) DDX_Check(dx, kImproveSwitchIds[i], m_nSwitch[i]);
}

BEGIN_MESSAGE_MAP(CImproveDlg, CDialog)
  ON_BN_CLICKED(chared::kImproveDisplayOnly, OnDisplayOnly)
END_MESSAGE_MAP()

void CImproveDlg::OnDisplayOnly() {
  // Ends the dialog the way OK does, with the fields read into the members first; bad input leaves
  // it open.
  if (!UpdateData(TRUE)) return;
  // The result differs from IDOK and IDCANCEL, so the caller can tell a display-only run from one
  // that changes the outline.
  EndDialog(chared::kImproveDisplayOnly);
}

// ---------------------------------------------------------------- merge

CMergeDlg::CMergeDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 165), parent) {}

// 1041 is the first button made by AddAlignment; the value runs from 0 to 5 here and goes through
// MergeModeOfAlignment to become a mode.
void CMergeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Radio(dx, 1041, m_nAlignment);
}

CMergeCompositesDlg::CMergeCompositesDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 520), parent) {}

// Both ways of input, the file name and the typed numbers, are exchanged whichever one is chosen;
// OnOK decides which of them has to be filled.
void CMergeCompositesDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1046, m_fX);
  DDX_Text(dx, 1047, m_fY);
  DDX_Check(dx, 1049, m_bKeepWidth);
  DDX_Radio(dx, 1041, m_nAlignment);
  DDX_Text(dx, 1048, m_fYOffset);
  DDX_Text(dx, 1030, m_nAccent);
  DDX_Text(dx, 1002, m_strFileName);
  DDX_Text(dx, 1114, m_strBaseChars);
  DDX_Text(dx, 1115, m_strComposites);
  DDX_Check(dx, 1116, m_bInputFromFile);
}

BEGIN_MESSAGE_MAP(CMergeCompositesDlg, CDialog)
  ON_BN_CLICKED(1035, OnBrowse)
END_MESSAGE_MAP()

void CMergeCompositesDlg::OnOK() {
  // The tests below look at the members, so the fields must be read first.
  if (!UpdateData(TRUE)) return;
  // With file input only the file name is required, and the accent, base and composite fields may
  // stay empty. Whether the file exists is not tested here.
  if (m_bInputFromFile != 0) {
    if (m_strFileName.empty()) {
      AfxMessageBox(chared::kStrCompositeFileMissing);
      return;
    }
  } else if (m_strComposites.empty() || m_strBaseChars.empty()) {
    // The tests form one chain, so the user sees a single message at a time: missing base or
    // composite numbers first, then the accent. An accent of 0 counts as not given.
    AfxMessageBox(chared::kStrCompositeNumbers);
    return;
  } else if (m_nAccent == 0) {
    AfxMessageBox(chared::kStrAccentMissing);
    return;
  }
  // The fields were already read above, so the dialog is ended directly instead of through
  // CDialog::OnOK, which would read them again.
  EndDialog(IDOK);
}

void CMergeCompositesDlg::OnBrowse() {
  // Saves what the user has typed so far: UpdateData(FALSE) at the end rewrites every field from
  // the members, and unsaved input would be lost.
  if (!UpdateData(TRUE)) return;
  CFileDialog dlg(TRUE, "*.txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Compsites Files|*.txt|All Files|*.*||");
  if (dlg.DoModal() != IDOK) return;
  m_strFileName = dlg.GetPathName();
  UpdateData(FALSE);
}

// ---------------------------------------------------------------- merge character

CMergeCharDlg::CMergeCharDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 132), parent) {
  // The dialog's own access record is prepared for a BE file here, but no font is opened until
  // OnBrowse picks one.
  m_ownAccess.m_nFileKind = kFileKindBE;
  m_ownAccess.m_nFlag = 4;
  m_ownAccess.m_nUnit = 15;
  // Exactly five characters, including the trailing blank, are copied; no terminating null goes
  // with them.
  std::memcpy(m_ownAccess.m_szMode, "read ", 5);
}

// Repeats the release in OnDestroy for a dialog whose window was never created. Release clears the
// handle and the flag, so a second call does nothing.
CMergeCharDlg::~CMergeCharDlg() { Release(); }

// The one place that chooses between the document's font and the dialog's own. The document's
// record may be null, which is why callers test the result.
BrennoFileAccessParam* CMergeCharDlg::Access() { return UsesDocument() ? m_pDocAccess : &m_ownAccess; }

// Frees what the dialog owns: the index handle, and its own font if m_ownOpen says it was opened.
// The document's access record belongs to the caller and is never closed here.
void CMergeCharDlg::Release() {
  if (m_hIndex != nullptr) {
    GlobalFree(m_hIndex);
    m_hIndex = nullptr;
  }
  if (m_ownOpen) {
    Zeprin_CloseFont(&m_ownAccess);
    m_ownOpen = false;
  }
}

// Replaces the record index of the current font. It needs m_header to be set up for that font
// beforehand, and FillList and ReadSelected must follow, since rows of the old list would point
// into the new index.
void CMergeCharDlg::LoadIndex() {
  if (m_hIndex != nullptr) {
    GlobalFree(m_hIndex);
    m_hIndex = nullptr;
  }
  // Element 58 is the number of index entries. It is cleared first so that without an open font,
  // or after a failed call, the list comes out empty instead of using a stale count.
  m_header[58] = 0;
  // The own record is usable only while m_ownOpen is set; a document record only has to be
  // present.
  if (BrennoFileAccessParam* acc = Access(); acc != nullptr && (acc != &m_ownAccess || m_ownOpen))
    if (Zeprin_GetRecIndex(acc, m_header.data(), &m_hIndex) != 0) m_header[58] = 0;
}

// Fills the list with the character numbers of the index and selects the first. SetCurSel sends no
// LBN_SELCHANGE, so callers have to run ReadSelected themselves.
void CMergeCharDlg::FillList() {
  auto* list = static_cast<CListBox*>(GetDlgItem(1039));
  if (list == nullptr) return;
  list->ResetContent();
  const std::size_t n = m_header[58];
  const auto* words = static_cast<const std::uint16_t*>(m_hIndex != nullptr ? GlobalLock(m_hIndex) : nullptr);
  // An entry is three 16-bit words, 6 bytes, with the character number in the first. A count of
  // 100 therefore needs 600 bytes; if the block is shorter, no entry is listed at all.
  if (words != nullptr && GlobalSize(m_hIndex) >= n * 6) {
    for (std::size_t i = 0; i < n; ++i) list->AddString(std::to_string(words[3 * i]).c_str());
  }
  if (words != nullptr) GlobalUnlock(m_hIndex);
  if (list->GetCount() > 0) list->SetCurSel(0);
}

// Loads the character of the selected row into m_mergeChar and shows its number. The row is used
// directly as the index entry: row 2 reads word 6.
void CMergeCharDlg::ReadSelected() {
  auto* list = static_cast<CListBox*>(GetDlgItem(1039));
  const int sel = list != nullptr ? list->GetCurSel() : -1;
  // The previous character is dropped before anything can fail, so an empty list or a bad row
  // never leaves the old outline behind as the one to merge.
  m_mergeChar.ReleaseAll();
  std::memset(m_mergeChar.m_header, 0, sizeof m_mergeChar.m_header);
  m_mergeChar.m_nContours = 0;
  // Rows are counted from 0 and must stay below the entry count; -1 means that nothing is
  // selected.
  if (sel < 0 || m_hIndex == nullptr || static_cast<std::size_t>(sel) >= m_header[58]) return;
  const auto* words = static_cast<const std::uint16_t*>(GlobalLock(m_hIndex));
  m_nNumber = words != nullptr ? words[3 * static_cast<std::size_t>(sel)] : 0;
  if (words != nullptr) GlobalUnlock(m_hIndex);
  SetDlgItemInt(1030, static_cast<UINT>(m_nNumber), TRUE);
  if (BrennoFileAccessParam* acc = Access()) {
    // The mode is written anew before each read, since the record may be the document's and may
    // hold another mode by now.
    std::memcpy(acc->m_szMode, "read ", 5);
    Zeprin_GetCharKXY(acc, m_nNumber, &m_mergeChar);
  }
  // The repaint goes through OnPaint to DrawPreview, which draws the character just read.
  Invalidate();
}

// Starts on the document's font. The steps depend on each other: LoadIndex needs the header,
// FillList the index, and ReadSelected the row that FillList selects.
BOOL CMergeCharDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strFileName = m_strDocPath;
  // Works on a copy, because LoadIndex overwrites the entry count and m_docHeader has to stay
  // intact for OnBrowse.
  m_header = m_docHeader;
  LoadIndex();
  FillList();
  // The base call has already filled the fields, but before the path was set, so they are written
  // once more.
  UpdateData(FALSE);
  ReadSelected();
  return TRUE;
}

// The list is not exchanged; its selection reaches the members through m_nNumber, which
// ReadSelected sets together with field 1030. Reading that field back gives the same number.
void CMergeCharDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1046, m_fX);
  DDX_Text(dx, 1047, m_fY);
  DDX_Text(dx, 1002, m_strFileName);
  DDX_Text(dx, 1030, m_nNumber);
  DDX_Radio(dx, 1041, m_nAlignment);
  DDX_Text(dx, 1048, m_fYOffset);
  DDX_Check(dx, 1049, m_bKeepWidth);
}

BEGIN_MESSAGE_MAP(CMergeCharDlg, CDialog)
  ON_BN_CLICKED(1035, OnBrowse)
  ON_LBN_SELCHANGE(1039, OnSelChange)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

void CMergeCharDlg::OnBrowse() {
  // Keeps the offsets and the alignment the user has entered, as the fields are rewritten further
  // down.
  if (!UpdateData(TRUE)) return;
  CFileDialog dlg(TRUE, "*.be", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "BE Files|*.be|ZI Files|*.zi|All Files|*.*||");
  if (dlg.DoModal() != IDOK) return;
  // Closed only after a file has been picked, so Cancel keeps the current font and list. The font
  // must be closed before m_ownAccess is filled with the new path.
  if (m_ownOpen) {
    Zeprin_CloseFont(&m_ownAccess);
    m_ownOpen = false;
  }
  // The index describes the font just left and is useless for the next one.
  if (m_hIndex != nullptr) {
    GlobalFree(m_hIndex);
    m_hIndex = nullptr;
  }
  m_strFileName = dlg.GetPathName();
  // For the document's font nothing is opened. Its header is copied afresh because m_header may
  // still describe a font browsed to earlier.
  if (UsesDocument()) {
    m_header = m_docHeader;
  } else {
    m_ownAccess.m_nFileKind = kFileKindBE;
    // snprintf cuts a path longer than the buffer and always terminates it.
    std::snprintf(m_ownAccess.m_szFilePath, sizeof m_ownAccess.m_szFilePath, "%s", m_strFileName.c_str());
    m_ownAccess.AllocIOBuffer();
    // Starts from an empty header, so nothing of the previous font, such as its body size, remains
    // if the open fails.
    m_header.fill(0);
    // Read-only: a path that holds no font opens nothing (and creates nothing).
    m_ownOpen = Zeprin_OpenFont(&m_ownAccess, m_header.data()) == 0;
  }
  std::memcpy(m_ownAccess.m_szMode, "read ", 5);
  // Same order as in OnInitDialog. If the font could not be opened, the list is empty and
  // ReadSelected clears the character.
  LoadIndex();
  FillList();
  UpdateData(FALSE);
  ReadSelected();
}

void CMergeCharDlg::OnSelChange() { ReadSelected(); }

// Draws the current character into frame 1037, scaled so that the body size fills it and the
// baseline origin lies in the lower left corner. Without a character only the white box is drawn,
// which also erases the one before.
void CMergeCharDlg::DrawPreview(CDC& dc) {
  CWnd* frame = GetDlgItem(1037);
  if (frame == nullptr) return;
  CRect r;
  frame->GetWindowRect(&r);
  ScreenToClient(&r);
  // One pixel less on each side spares the black border of the frame.
  r.DeflateRect(1, 1);
  dc.FillSolidRect(&r, RGB(255, 255, 255));
  if (m_mergeChar.PointCount() == 0) return;
  // Element 60 is used as the body size in units. Values outside 1 to 32767 are replaced by 1000,
  // which also keeps the window extent from being zero.
  const int body = m_header[60] > 0 && m_header[60] < 32768 ? m_header[60] : 1000;
  const int saved = dc.SaveDC();
  // The clip rectangle is given in pixels, so it has to be set before the mapping mode changes the
  // meaning of coordinates.
  dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
  // With equal scales on both axes the outline keeps its proportions even if the frame is not
  // square. In this mode the window extent must be set before the viewport extent, because GDI
  // adjusts the latter to fit. A body of 1000 in a box 100 pixels square gives 10 units per pixel.
  dc.SetMapMode(MM_ISOTROPIC);
  dc.SetWindowExt(body, body);
  // The negative height turns the y axis upwards, as font coordinates expect; the origin then
  // belongs at the bottom edge.
  dc.SetViewportExt(r.Width(), -r.Height());
  dc.SetViewportOrg(r.left, r.bottom);
  CPen pen;
  pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  CPen* old = dc.SelectObject(&pen);
  Lumrik_DisplayCharacter(&dc, &m_mergeChar, 1, RGB(255, 0, 0));
  // The pen is taken out of the DC before its destructor deletes it.
  dc.SelectObject(old);
  dc.RestoreDC(saved);
}

void CMergeCharDlg::OnPaint() {
  CPaintDC dc(this);
  DrawPreview(dc);
}

// Frees the index and closes the own font as soon as the window goes, even if the dialog object
// lives on in the caller.
void CMergeCharDlg::OnDestroy() {
  Release();
  CDialog::OnDestroy();
}

// ---------------------------------------------------------------- character header

CCharHeaderDlg::CCharHeaderDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 156), parent) {}

BOOL CCharHeaderDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // What the field handlers compare with: the values the caller preset.
  m_nResultLSB = m_nLSB;
  // These three are the last agreed values. Later handlers measure a typed change against them, so
  // they have to be set before the user can leave a field.
  m_nResultRSB = m_nRSB;
  m_nResultTotal = m_nTotalWidth;
  return TRUE;
}

// The side bearings and the total are numbers, the width and the extents prepared texts. After OK
// these members hold the fields as typed, while the reconciled values are in m_nResultLSB,
// m_nResultRSB and m_nResultTotal.
void CCharHeaderDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1128, m_nRSB);
  DDX_Text(dx, 1125, m_nTotalWidth);
  DDX_Text(dx, 1126, m_nLSB);
  DDX_Text(dx, 1127, m_strWidth);
  DDX_Text(dx, 1130, m_strXMax);
  DDX_Text(dx, 1129, m_strXMin);
  DDX_Text(dx, 1132, m_strYMax);
  DDX_Text(dx, 1131, m_strYMin);
}

BEGIN_MESSAGE_MAP(CCharHeaderDlg, CDialog)
  ON_EN_KILLFOCUS(1126, OnKillFocusSideBearing)
  ON_EN_KILLFOCUS(1128, OnKillFocusSideBearing)
  ON_EN_KILLFOCUS(1125, OnKillFocusTotal)
END_MESSAGE_MAP()

int CCharHeaderDlg::Field(int id) const { return static_cast<int>(GetDlgItemInt(id, nullptr, TRUE)); }

// The cast only satisfies the parameter type; with the signed flag a side bearing of -12 is shown
// as -12.
void CCharHeaderDlg::Show(int id, int value) { SetDlgItemInt(id, static_cast<UINT>(value), TRUE); }

// Leaving either side bearing recomputes the total from the fixed width. With width 500, LSB 50
// and RSB 40 the total becomes 590.
void CCharHeaderDlg::OnKillFocusSideBearing() {
  // OnOK sets the flag before closing; a focus loss during closing must not change results that
  // are already final.
  if (m_bClosing != 0) return;
  const int lsb = Field(1126), rsb = Field(1128), width = Field(1127);
  const int total = width + rsb + lsb;
  Show(1125, total);
  m_nResultLSB = lsb;
  m_nResultRSB = rsb;
  m_nResultTotal = total;
}

// Spreads a change of the total over both side bearings, leaving the width as it is. From 500 + 50
// + 40 = 590, typing 595 gives d = 5 and h = 2, so LSB becomes 53 and RSB 42. For 585, d is -5 and
// h is -2, giving 47 and 38.
void CCharHeaderDlg::OnKillFocusTotal() {
  if (m_bClosing != 0) return;
  const int width = Field(1127);
  const int d = Field(1125) - m_nResultTotal;
  const int h = d / 2;  // truncated towards zero: the odd unit goes to the LSB
  const int lsb = Field(1126) + (d - h);
  const int rsb = Field(1128) + h;
  m_nResultLSB = lsb;
  m_nResultRSB = rsb;
  // Summed again from the parts, so the stored total always matches the three values shown.
  m_nResultTotal = width + rsb + lsb;
  Show(1126, lsb);
  Show(1128, rsb);
  Show(1125, m_nResultTotal);
}

// Enter can press OK while a field still has the focus, so its handler may not have run yet; typed
// changes are settled here instead. A changed total takes precedence over changed side bearings.
void CCharHeaderDlg::OnOK() {
  int lsb = Field(1126), rsb = Field(1128);
  const int width = Field(1127), total = Field(1125);
  if (total != m_nResultTotal) {
    // A total typed and not yet left: here the odd unit goes to the RSB.
    lsb += (total - m_nResultTotal) / 2;
    // The RSB takes what is left, so the parts add up to the typed total. From 500 + 50 + 40, a
    // total of 595 gives LSB 52 and RSB 43.
    rsb = total - width - lsb;
    m_nResultTotal = total;
  } else if (lsb != m_nResultLSB || rsb != m_nResultRSB) {
    // Only side bearings were typed, so the total follows them, as in OnKillFocusSideBearing.
    m_nResultTotal = lsb + width + rsb;
  }
  m_nResultLSB = lsb;
  m_nResultRSB = rsb;
  // Must precede the base call, which closes the window and can make the field with the focus send
  // EN_KILLFOCUS.
  m_bClosing = 1;
  CDialog::OnOK();
}

// ---------------------------------------------------------------- font header

CFontHeaderDlg::CFontHeaderDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 194), parent) {}

// Values are exchanged without range checks. By its label the angle is in tenths of a degree, so
// 12 degrees is entered as 120.
void CFontHeaderDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, 1055, m_nAngle);
  DDX_Text(dx, 1015, m_nBodySize);
  DDX_Text(dx, 1016, m_nCapHeight);
  DDX_Text(dx, 1018, m_nDistance);
  DDX_Text(dx, 1218, m_strFontName);
  DDX_Text(dx, 1017, m_nXHeight);
  DDX_Text(dx, 1056, m_nAvCharWidth);
  DDX_Text(dx, 1019, m_nTextDist);
  DDX_Text(dx, 1057, m_nStemThickness);
}

// ---------------------------------------------------------------- EPS export

CEpsExportDlg::CEpsExportDlg(CWnd* parent) : CDialog((RegisterOutlineDialogs(), 521), parent) {}

// The three radio calls name the first button of their groups. For the selection that is 1055, and
// since 1056 is an edit field, the buttons 1055, 1057 and 1058 give 0, 1 and 2. Single number,
// group limits and sizes are read whichever button is chosen, so each must hold a valid number.
void CEpsExportDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Radio(dx, 1003, m_nSignetSize);
  DDX_Radio(dx, 1012, m_nCompression);
  DDX_Text(dx, 1007, m_fHeight);
  DDX_Text(dx, 1008, m_fWidth);
  DDX_Check(dx, 1017, m_bWithTiff);
  DDX_Text(dx, 1018, m_nResolution);
  DDX_Text(dx, 1059, m_nGroupFrom);
  DDX_Check(dx, 1061, m_bAllowOverwrite);
  DDX_Text(dx, 1056, m_nSingleNumber);
  DDX_Radio(dx, 1055, m_nSelection);
  DDX_Check(dx, 1062, m_bOneFile);
  DDX_Text(dx, 1060, m_nGroupTo);
  DDX_Check(dx, 1134, m_bTransparent);
}

BEGIN_MESSAGE_MAP(CEpsExportDlg, CDialog)
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

void CEpsExportDlg::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  // In the single-character layout the selection group is not needed, and the window is shortened
  // to end where the group begins. Otherwise it keeps its full height.
  if (m_bSingleCharLayout == 0) return;
  CWnd* group = GetDlgItem(1125);
  QWidget* w = GetWidget();
  if (group == nullptr || w == nullptr) return;
  CRect g;
  group->GetWindowRect(&g);
  ScreenToClient(&g);
  // Cuts only when the group's top lies inside the window. After the first cut the top equals the
  // height, so showing the dialog again changes nothing.
  if (g.top <= 0 || g.top >= w->height()) return;
  // The bottom edge to the group's top. A dialog frame has a fixed size in
  // the window layer, so the fixed size is what changes.
  if (w->minimumSize() == w->maximumSize()) w->setFixedSize(w->width(), g.top);
  else w->resize(w->width(), g.top);
}
