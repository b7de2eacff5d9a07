// The dialog templates, the caption string and the logo of the font
// information sheet and the Export Fonts dialog.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "pipeline/dialogs/font_info_dialogs.h"
#include "platform/core/resources.h"
#include "platform/gui/resources.h"

namespace {

using namespace orl::res;

// Builds the dialog templates in code, registers the sheet's caption string and draws the logo.
// One function for each page returns a DialogTemplate by value, using the small helpers Page,
// Field, List and PathField for the recurring rows; RegisterFontInfoDialogs hands the results to
// the resource tables. The caption string is registered by this static object, without a call.
// Control ids are unique within a template but not across them: 1081 and 1134, for example, stand
// for different controls on different pages. Positions and sizes are in dialog units.
const orl::StringTableRegistration kStrings("pipeline_dialogs", orl::ModuleKind::Library,
                                            {{37, "Advanced: view/change VTM and PAR file entries"}});

// WS_CHILD makes a page a window inside a parent, so it cannot be opened on its own like the
// Export Fonts dialog, which is a WS_POPUP.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION;
// An edit field is 12 high, so this leaves 3 units between rows.
constexpr int kRow = 15;  // rows of fields, in dialog units

// The group boxes on these pages are 386 wide from x = 7 and so end at 393, a margin of 7 on both
// sides of the 400. At the bottom, boxes that fill the page end at 219, again 7 short of 226.
DialogTemplate Page(UINT id, const char* caption) {
  return DialogTemplate(id, 0, 0, 400, 226, caption, kPageStyle, 8, "MS Sans Serif");
}

// A label and its edit field on one row.
void Field(DialogTemplate& t, const char* label, int id, int x, int y, int labelCx, int editCx, DWORD style = 0) {
  // The label is 8 high and the field 12, so 2 units down centres it. labelCx is both the label's
  // width and the distance from x to the field; a text too long for it is not given more room.
  t.Add(LText(label, IDC_STATIC, x, y + 2, labelCx, 8));
  t.Add(EditText(id, x + labelCx, y, editCx, 12, ES_AUTOHSCROLL | style));
}

// A label and its drop-down list on one row.
void List(DialogTemplate& t, const char* label, int id, int x, int y, int labelCx, int listCx) {
  // With a null label the caller passes labelCx 0, and the list starts at x itself.
  if (label) t.Add(LText(label, IDC_STATIC, x, y + 2, labelCx, 8));
  // For a combo box the height of 120 includes the dropped list, not just the closed control.
  t.Add(ComboBox(id, x + labelCx, y, listCx, 120, CBS_DROPDOWNLIST | WS_VSCROLL));
}

// A path field with its "Browse ..." and "None" buttons.
void PathField(DialogTemplate& t, const char* label, int id, int browseId, int noneId, int x, int y, int labelCx) {
  if (label) t.Add(LText(label, IDC_STATIC, x, y + 2, labelCx, 8));
  // Takes the label and the button area off the row, so the field's right edge is 273 whatever the
  // label width. With x = 14 and labelCx = 66 the width is 379 - 80 - 106 = 193, from 80 to 273;
  // with labelCx = 0 it is 259, from 14 to 273.
  const int editCx = 386 - 7 - (x + labelCx) - 2 * 50 - 6;
  t.Add(EditText(id, x + labelCx, y, editCx, 12, ES_AUTOHSCROLL));
  // Placed from the right edge: "Browse ..." covers 286 to 334 and "None" 338 to 386. The buttons
  // are 14 high against the field's 12, so they start one unit higher.
  t.Add(PushButton("Browse ...", browseId, 393 - 7 - 2 * 48 - 4, y - 1, 48, 14));
  t.Add(PushButton("None", noneId, 393 - 7 - 48, y - 1, 48, 14));
}

DialogTemplate CommonPage() {
  DialogTemplate t = Page(kCommonPageId, "Common");
  t.Add(GroupBox("Font Naming and Copyright Information", IDC_STATIC, 7, 7, 386, 64));
  // Read-only, as the note beside it says the other metrics are given relative to this value.
  Field(t, "BodySize [units]:", 1017, 14, 20, 72, 44, ES_READONLY);
  t.Add(LText("(Note: all subsequent metrics values will refer to this body size !)", IDC_STATIC, 136, 22, 250, 8));
  Field(t, "FontName:", 1065, 14, 20 + kRow, 72, 140);
  Field(t, "Version:", 1009, 240, 20 + kRow, 40, 106);
  Field(t, "Copyright:", 1011, 14, 20 + 2 * kRow, 72, 300);
  t.Add(GroupBox("Common Metrics Information", IDC_STATIC, 7, 76, 386, 80));
  // The two arrays are read side by side: entry i of each lands on row i. An entry added to one
  // needs a partner in the other and a higher loop limit.
  const struct {
    const char* label;
    int id;
  } left[] = {{"UnderlinePosition [units]:", 1015}, {"SubScript [units]:", 1020}, {"SubScriptSize [units]:", 1021},
              {"StrikeOutOffset [units]:", 1113}},
    right[] = {{"UnderlineThickness [units]:", 1016}, {"SuperScript [units]:", 1023},
               {"SuperScriptSize [units]:", 1024}, {"StrikeOutWidth [units]:", 1114}};
  for (int i = 0; i < 4; ++i) {
    Field(t, left[i].label, left[i].id, 14, 89 + i * kRow, 110, 60);
    Field(t, right[i].label, right[i].id, 205, 89 + i * kRow, 116, 60);
  }
  t.Add(GroupBox("Font Style Information", IDC_STATIC, 7, 161, 386, 58));
  t.Add(AutoCheckBox("IsFixedPitch", 1014, 14, 178, 80, 10));
  List(t, "MacStyle:", 1135, 110, 176, 40, 80);
  List(t, "PCWeight:", 1136, 250, 176, 44, 80);
  return t;
}

DialogTemplate Type1Page() {
  DialogTemplate t = Page(kType1PageId, "Type 1");
  t.Add(GroupBox("Font Info and PFM Information", IDC_STATIC, 7, 7, 386, 212));
  const struct {
    const char* label;
    int id;
  } names[] = {{"FamilyName:", 1124}, {"FaceName:", 1123}, {"Weight:", 1127}, {"FullName:", 1125}, {"Notice:", 1115}};
  // y runs down the page. Five names take it from 20 to 95, the comment field stands at 95, and
  // the step of 54 leaves 6 units below its 48. The four numbers then start at 149, and the last
  // ends at 206, inside the box that ends at 219.
  int y = 20;
  for (const auto& n : names) {
    Field(t, n.label, n.id, 14, y, 80, 290);
    y += kRow;
  }
  t.Add(LText("Comment:", IDC_STATIC, 14, y + 2, 80, 8));
  t.Add(LText("(enter one or more lines here ->)", IDC_STATIC, 14, y + 12, 78, 18));
  // ES_WANTRETURN lets Enter start a new line in the comment; without it the key would go to the
  // dialog's default button.
  t.Add(EditText(1116, 94, y, 290, 48, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL));
  y += 54;
  const struct {
    const char* label;
    int id;
  } numbers[] = {{"UniqueID:", 1126}, {"Slant:", 1130}, {"InternalLeading:", 1128}, {"ExternalLeading:", 1129}};
  for (const auto& n : numbers) {
    Field(t, n.label, n.id, 14, y, 80, 70);
    y += kRow;
  }
  return t;
}

DialogTemplate NamePage() {
  DialogTemplate t = Page(kNamePageId, "TTF/OTF (1)");
  t.Add(GroupBox("TrueType Naming Table Information", IDC_STATIC, 7, 7, 386, 112));
  Field(t, "FontFamilyName:", 1002, 14, 20, 80, 290);
  Field(t, "TrueType ID:", 1007, 14, 20 + kRow, 80, 290);
  List(t, "SubfamilyName:", 1134, 14, 20 + 2 * kRow, 80, 110);
  Field(t, "Designer Name:", 1140, 14, 20 + 3 * kRow, 80, 290);
  Field(t, "Vendor URL:", 1141, 14, 20 + 4 * kRow, 80, 290);
  Field(t, "License URL:", 1142, 14, 20 + 5 * kRow, 80, 290);
  // Starts 5 units below the naming box, which ends at 7 + 112 = 119. Its three rows run from 137
  // to 179 and the box closes at 188.
  t.Add(GroupBox("TrueType Horizontal Header Information (hhea)", IDC_STATIC, 7, 124, 386, 64));
  Field(t, "AscenderHHEA [units]:", 1041, 14, 137, 100, 60);
  Field(t, "DesenderHHEA [units]:", 1042, 14, 137 + kRow, 100, 60);
  Field(t, "LineGapHHEA [units]:", 1043, 14, 137 + 2 * kRow, 100, 60);
  return t;
}

DialogTemplate Os2Page() {
  DialogTemplate t = Page(kOs2PageId, "TTF/OTF (2)");
  t.Add(GroupBox("Additional OS/2-Table Font Metrics", IDC_STATIC, 7, 7, 386, 78));
  Field(t, "TypoAscender [units]:", 1026, 14, 19, 100, 60);
  Field(t, "TypoDescender [units]:", 1027, 14, 19 + kRow, 100, 60);
  Field(t, "TypoLineGap [units]:", 1028, 14, 19 + 2 * kRow, 100, 60);
  Field(t, "FirstCharIndex:", 1047, 14, 19 + 3 * kRow, 100, 60);
  Field(t, "WinAscent [units]:", 1044, 205, 19, 110, 60);
  Field(t, "WinDescent [units]:", 1045, 205, 19 + kRow, 110, 60);
  Field(t, "SubscriptXSize [units]:", 1022, 205, 19 + 2 * kRow, 110, 60);
  Field(t, "SuperscriptXSize [units]:", 1025, 205, 19 + 3 * kRow, 110, 60);
  t.Add(GroupBox("Additional OS/2 Table Font Information", IDC_STATIC, 7, 89, 386, 130));
  Field(t, "VendID:", 1032, 14, 101, 50, 40);
  List(t, "WidthClass:", 1137, 150, 101, 50, 100);
  List(t, "FamilyClass:", 1138, 14, 101 + kRow, 50, 130);
  // Continues the FamilyClass row without a label of its own. The first list ends at 14 + 50 + 130
  // = 194, so this one starts 4 units on and reaches 386.
  List(t, nullptr, 1139, 198, 101 + kRow, 0, 188);
  t.Add(LText("Panose Classification:", IDC_STATIC, 14, 134, 120, 8));
  // The order matters: entry i gets control id 1140 + i, so moving a name ties it to another id.
  const char* digits[] = {"FamilyKind", "SerifStyle", "Weight",  "Proportion", "Contrast",
                          "StrokeVariation", "ArmStyle", "LetterForm", "Midline", "XHeight"};
  for (int i = 0; i < 10; ++i) {
    // Two columns of five. For i = 7 ("LetterForm") x is 205, y is 145 + 2 * 14 = 173 and the id
    // is 1147.
    const int x = i < 5 ? 14 : 205, y = 145 + (i % 5) * 14;
    List(t, digits[i], 1140 + i, x, y, 60, 120);
  }
  return t;
}

DialogTemplate OpenTypePage() {
  DialogTemplate t = Page(kOpenTypePageId, "TTF/OTF (3)");
  t.Add(GroupBox("Deziv OpenType (HOT) Options", IDC_STATIC, 7, 7, 386, 34));
  // SpacingPage uses id 1081 as well, for "Ignore Baselines", so the control has to be looked up
  // in its own page.
  t.Add(AutoCheckBox("Subroutinize charstrings", 1081, 14, 21, 150, 10));
  t.Add(GroupBox("OpenType layout feature file", IDC_STATIC, 7, 46, 386, 36));
  // Laid out by hand because PathField has two buttons and this row has three. The field ends at
  // 226 and the buttons start at 232, 284 and 336.
  t.Add(EditText(1143, 14, 61, 212, 12, ES_AUTOHSCROLL));
  t.Add(PushButton("Browse ...", 1144, 232, 60, 48, 14));
  t.Add(PushButton("Standard", 1146, 284, 60, 48, 14));
  t.Add(PushButton("None", 1145, 336, 60, 48, 14));
  return t;
}

DialogTemplate MacPage() {
  DialogTemplate t = Page(kMacPageId, "Macintosh");
  t.Add(GroupBox("Macintosh Names", IDC_STATIC, 7, 7, 386, 50));
  Field(t, "FondName:", 1150, 14, 20, 60, 150);
  Field(t, "FondID:", 1155, 250, 20, 40, 60);
  Field(t, "MacFileName:", 1151, 14, 20 + kRow, 60, 150, ES_READONLY);
  t.Add(LText("( filled in automatically according to FontName )", IDC_STATIC, 228, 22 + kRow, 160, 8));
  t.Add(GroupBox("Macintosh Metrics", IDC_STATIC, 7, 61, 386, 32));
  Field(t, "FondAscender [units]:", 1152, 14, 74, 78, 38);
  Field(t, "FondDescender [units]:", 1153, 138, 74, 82, 38);
  Field(t, "FondLeading [units]:", 1154, 266, 74, 76, 38);
  t.Add(GroupBox("Macintosh Icon Resource Files", IDC_STATIC, 7, 97, 386, 48));
  PathField(t, "Type1 Icons in:", 1148, 1156, 1157, 14, 110, 66);
  PathField(t, "TrueType Icons in:", 1149, 1158, 1159, 14, 110 + kRow, 66);
  t.Add(GroupBox("Macintosh Font Export Options", IDC_STATIC, 7, 149, 386, 50));
  // WS_GROUP opens the radio group, so that choosing one button clears the others. The ids are
  // 1160, 1161, 1162 and 1174: not a closed range, so code that walks from the first id to the
  // last meets gaps.
  t.Add(AutoRadioButton("Mac files only", 1160, 14, 163, 86, 10, WS_GROUP | WS_TABSTOP));
  t.Add(AutoRadioButton("PC files only", 1161, 104, 163, 86, 10));
  t.Add(AutoRadioButton("Mac and PC files", 1162, 194, 163, 86, 10));
  t.Add(AutoRadioButton("by Code Page", 1174, 284, 163, 86, 10));
  // WS_GROUP here closes the radio group above.
  t.Add(AutoCheckBox("Make font family", 1147, 14, 181, 100, 10, WS_GROUP));
  return t;
}

DialogTemplate SpacingPage() {
  DialogTemplate t = Page(kSpacingPageId, "PAR");
  t.Add(GroupBox("ZK->BE Conversion", IDC_STATIC, 7, 4, 386, 28));
  Field(t, "Max Deviation of Bezier-Curves from ZK-Outline [units]: ", 1033, 14, 15, 220, 50);
  t.Add(GroupBox("Hinting", IDC_STATIC, 7, 34, 386, 26));
  t.Add(AutoRadioButton("On", 1131, 14, 46, 50, 10, WS_GROUP | WS_TABSTOP));
  t.Add(AutoRadioButton("Off", 1132, 70, 46, 50, 10));
  t.Add(AutoRadioButton("VTT", 1133, 126, 46, 50, 10));
  t.Add(GroupBox("Recognition of Stems", IDC_STATIC, 7, 62, 386, 42));
  Field(t, "Tolerance for Recognition of Straight Stems [units]:", 1076, 14, 73, 220, 50);
  Field(t, "Minimum Line Stem Length [units]:", 1080, 14, 73 + 14, 220, 50);
  t.Add(AutoCheckBox("Ignore Baselines", 1081, 296, 89, 90, 10, WS_GROUP));
  t.Add(GroupBox("TrueType Control Values", IDC_STATIC, 7, 106, 386, 80));
  Field(t, "TrueType Raster Size [units]:", 1090, 14, 117, 110, 44);
  Field(t, "Dropout-Control for ppem <", 1094, 205, 117, 104, 30);
  // Each entry is one row with a group label and two fields, vertical then horizontal. Row 2, for
  // example, stands at 132 + 2 * 17 = 166 and holds ids 1100 and 1101.
  const struct {
    const char* group;
    const char* v;
    const char* h;
    int vId, hId;
  } rows[] = {{"Single Width Value", "Vertical [units]:", "Horizontal [units]:", 1096, 1097},
              {"Single Width Cut In", "Vertical [pixel]:", "Horizontal [pixel]:", 1098, 1099},
              {"Min. Distance for Black Stems", "Vertical [pixel]:", "Horizontal [pixel]:", 1100, 1101}};
  for (int i = 0; i < 3; ++i) {
    const int y = 132 + i * 17;
    t.Add(LText(rows[i].group, IDC_STATIC, 14, y + 2, 112, 8));
    Field(t, rows[i].v, rows[i].vId, 128, y, 66, 40);
    Field(t, rows[i].h, rows[i].hId, 240, y, 74, 40);
  }
  // Kept in the file, not offered for editing.
  t.Add(LText("Limit of Kerning Values:", IDC_STATIC, 330, 132, 60, 8).Without(WS_VISIBLE));
  // Hidden but still part of the template, so the control is created and can be reached by id
  // 1093. WS_DISABLED also keeps the keyboard focus off it.
  t.Add(EditText(1093, 330, 140, 40, 12, WS_DISABLED).Without(WS_VISIBLE));
  t.Add(LText("Number of Spacing Table:", IDC_STATIC, 330, 154, 60, 8).Without(WS_VISIBLE));
  t.Add(EditText(1092, 330, 162, 40, 12, WS_DISABLED).Without(WS_VISIBLE));
  t.Add(GroupBox("Data Source for Kerning (AFM,TFM or FEA file)", IDC_STATIC, 7, 189, 386, 30));
  // Without a label the path field starts at the left edge of the box. The ids 1134 to 1136 belong
  // to lists on other pages.
  PathField(t, nullptr, 1134, 1135, 1136, 14, 201, 0);
  return t;
}

DialogTemplate ExportFontsDialog() {
  DialogTemplate t(kExportFontsDlgId, 0, 0, 330, 232, "Export Fonts",
                   DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "Tahoma");
  // The four group boxes have ids of their own instead of IDC_STATIC, because
  // CExportFontsDlg::OnCtlColor picks their text colour by id.
  t.Add(GroupBox("Select Character Layout File and Code Page", 1056, 7, 4, 316, 48));
  t.Add(ComboBox(1053, 14, 17, 236, 100, CBS_DROPDOWNLIST | WS_VSCROLL));
  t.Add(PushButton("Browse ...", 1059, 258, 16, 58, 14));
  t.Add(ComboBox(1052, 14, 34, 140, 100, CBS_DROPDOWNLIST | WS_VSCROLL));
  t.Add(AutoCheckBox("Use Standard", 1172, 164, 36, 80, 10));
  t.Add(GroupBox("Enter Font Name (use 'Advanced ...' if disabled)", 1115, 7, 55, 316, 30));
  t.Add(EditText(1116, 14, 67, 236, 12, ES_AUTOHSCROLL));
  t.Add(PushButton("Advanced ...", 1029, 258, 66, 58, 14));
  t.Add(GroupBox("Select Font Format", 1108, 7, 88, 316, 30));
  t.Add(ComboBox(1110, 14, 100, 236, 100, CBS_DROPDOWNLIST | WS_VSCROLL));
  t.Add(GroupBox("Target Directory", 1063, 7, 121, 316, 82));
  // CBS_DROPDOWN, unlike the CBS_DROPDOWNLIST of the other combos here, lets the user type a
  // directory.
  t.Add(ComboBox(1000, 14, 133, 236, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL));
  t.Add(PushButton("Browse ...", 1001, 258, 132, 58, 14));
  t.Add(ListView(1107, 14, 150, 302, 46, LVS_LIST | LVS_SHOWSELALWAYS | WS_BORDER));
  // 134 is the bitmap's resource number and has to match kExportLogoId; 1050 is the control's own
  // id.
  t.Add(Bitmap(134, 1050, 7, 209));
  t.Add(AutoCheckBox("Skip this Dialog", 1205, 132, 212, 70, 10));
  t.Add(DefPushButton("Start", IDOK, 210, 210, 54, 14));
  t.Add(PushButton("Quit", IDCANCEL, 269, 210, 54, 14));
  return t;
}

}  // namespace

// A template that is not added here is not registered, so a new page needs its builder, its id in
// font_info_dialogs.h and a line in this list.
void RegisterFontInfoDialogs() {
  AddDialog(CommonPage());
  AddDialog(Type1Page());
  AddDialog(NamePage());
  AddDialog(Os2Page());
  AddDialog(OpenTypePage());
  AddDialog(MacPage());
  AddDialog(SpacingPage());
  AddDialog(ExportFontsDialog());
  RegisterLogoBitmap();
}

// The suite's name in white on a navy gradient, 114 x 25 pixels, 256
// colours; drawn in a font, so only once a GUI application exists (a
// command-line batch has none).
void RegisterLogoBitmap() {
  if (orl::res::FindBitmap(kExportLogoId) != nullptr) return;
  orl::res::AddDrawnBitmap(kExportLogoId, [] {
    // Painted in 32-bit colour and converted at the end, since QPainter cannot draw on an Indexed8
    // image.
    QImage img(114, 25, QImage::Format_RGB32);
    QPainter p(&img);
    // Runs from left to right only. Halfway across, the colour is the mean of both ends, (45, 70,
    // 174).
    QLinearGradient g(0, 0, 114, 0);
    g.setColorAt(0, QColor(0, 0, 128));
    g.setColorAt(1, QColor(90, 140, 220));
    p.fillRect(img.rect(), g);
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the text the same height whatever the screen's resolution, so it fits
    // the fixed 25 pixels.
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("TVX Zandrel"));
    // Ends the painting before the image is converted, so no painter is still active on it.
    p.end();
    return img.convertToFormat(QImage::Format_Indexed8);
  }, 8);
}
