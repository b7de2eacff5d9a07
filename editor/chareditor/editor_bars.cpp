/*
 * Creates the character editor's bars and measuring window, and registers the dialog templates
 * they and related dialogs use. The factories return base-class pointers, so callers need not know
 * the concrete classes; the preview and update functions recover the Char Info type with a checked
 * cast. The templates are built in code, with positions in dialog units that scale with the dialog
 * font. Control ids have meaning only within their own template, and several numbers recur: 1006
 * is the L value in template 118 and the last point's Y in 134.
 */
#include "editor/chareditor/editor_bars.h"

#include "editor/chareditor/char_info_bar.h"
#include "editor/chareditor/guide_lines_dlg.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/palette_bar.h"
#include "platform/gui/resources.h"

namespace glimret {

// Allocated with new and not kept here, so its lifetime is up to the caller.
CDialogBar* NewEditorCharInfoBar() { return new CCharInfoBar; }

bool CreateEditorCharInfoPreview(CDialogBar* bar) {
  // A null pointer or a bar of another class gives null here, and the function reports false
  // instead of failing.
  auto* info = dynamic_cast<CCharInfoBar*>(bar);
  if (info == nullptr) return false;
  info->CreatePreview();
  return true;
}

void UpdateEditorCharInfo(CDialogBar* bar) {
  // Any other bar, or null, is silently ignored.
  if (auto* info = dynamic_cast<CCharInfoBar*>(bar)) info->UpdateCharInfo();
}

CToolBar* NewEditorPaletteBar() { return new CPaletteBar; }
CDialog* NewEditorMeasureToolWnd() { return new MeasureToolWnd; }

void RegisterEditorBarResources() {
  using namespace orl::res;
  // Shared by the two guide line dialogs, 135 and 147.
  const DWORD modal = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

  // 118: the Char Info bar, ten labelled values in three groups and the preview.
  {
    DialogTemplate t(118, 0, 0, 84, 206, "", WS_CHILD, 8, "MS Sans Serif");
    t.Add(GroupBox("Char Info:", IDC_STATIC, 3, 2, 78, 118));
    struct Row {
      const char* label;
      int id;
      int y;
    };
    // Rows stand 9 units apart within a group and 15 between groups. The wider gaps hold the
    // etched lines: the TW row ends at 40 + 8 = 48, the line is at 50 and the next row starts at
    // 55.
    const Row rows[] = {{"L", 1006, 13},    {"CW", 1015, 22},   {"R", 1035, 31},    {"TW", 1017, 40},
                        {"C", 1002, 55},    {"P", 1037, 64},    {"XMin", 1019, 79}, {"XMax", 1021, 88},
                        {"YMin", 1023, 97}, {"YMax", 1025, 106}};
    for (const Row& r : rows) {
      // The label runs from 8 to 36, exactly where the value begins; a wider label would overlap
      // it.
      t.Add(LText(r.label, IDC_STATIC, 8, r.y, 28, 8));
      t.Add(CText("0", r.id, 36, r.y, 40, 8));
    }
    t.Add(Control("", IDC_STATIC, kStatic, SS_ETCHEDHORZ, 9, 50, 66, 1));
    t.Add(Control("", IDC_STATIC, kStatic, SS_ETCHEDHORZ, 9, 74, 66, 1));
    t.Add(GroupBox("Preview", IDC_STATIC, 3, 122, 78, 80));
    t.Add(Control("", 1001, kStatic, SS_BLACKFRAME, 9, 133, 66, 64));
    AddDialog(t);
  }

  // 134: the Measurement window, a grid of read-outs.
  {
    DialogTemplate t(134, 0, 0, 206, 86, "Measurment ", WS_POPUP | WS_CAPTION | WS_SYSMENU, 8, "MS Sans Serif");
    // Left edges of the columns. With widths of 30, 30, 16, 22 and 24 each column ends 4 units
    // before the next, and the last ends at 200 of the 206 units. The headings use the same
    // widths, so a change here must be matched in both.
    const int col[] = {62, 96, 130, 150, 176};  // X, Y, K, No, C No
    t.Add(CText("X", IDC_STATIC, col[0], 4, 30, 8))
        .Add(CText("Y", IDC_STATIC, col[1], 4, 30, 8))
        .Add(CText("K", IDC_STATIC, col[2], 4, 16, 8))
        .Add(CText("No", IDC_STATIC, col[3], 4, 22, 8))
        .Add(CText("C No", IDC_STATIC, col[4], 4, 24, 8));
    const DWORD box = WS_BORDER;
    // The read-out boxes step down by 14 units (15, 29, 43, 57, 71), and each label sits one unit
    // lower than its box to line up with the text inside the border.
    t.Add(LText("Current Point", IDC_STATIC, 4, 16, 56, 8))
        .Add(CText("0", 1007, col[0], 15, 30, 10, box))
        .Add(CText("0", 1008, col[1], 15, 30, 10, box))
        .Add(CText("0", 1001, col[2], 15, 16, 10, box))
        .Add(CText("", 1058, col[3], 15, 22, 10, box))
        .Add(CText("", 1059, col[4], 15, 24, 10, box));
    t.Add(LText("Last Point ", IDC_STATIC, 4, 30, 56, 8))
        .Add(CText("0", 1000, col[0], 29, 30, 10, box))
        .Add(CText("0", 1006, col[1], 29, 30, 10, box))
        .Add(CText("0", 1002, col[2], 29, 16, 10, box))
        .Add(CText("", 1061, col[3], 29, 22, 10, box))
        .Add(CText("", 1060, col[4], 29, 24, 10, box));
    t.Add(LText("Difference", IDC_STATIC, 4, 44, 56, 8))
        .Add(CText("0", 1009, col[0], 43, 30, 10, box))
        .Add(CText("0", 1010, col[1], 43, 30, 10, box));
    // The width of 64 spans the X and Y columns: 62 + 64 = 126, the right edge of the Y box.
    t.Add(LText("Distance ", IDC_STATIC, 4, 58, 56, 8)).Add(CText("", 1011, col[0], 57, 64, 10, box));
    t.Add(LText("Angle", IDC_STATIC, 4, 72, 56, 8)).Add(CText("", 1012, col[0], 71, 64, 10, box));
    AddDialog(t);
  }

  // 135: Guide Lines, a check box and a colour button a row.
  {
    DialogTemplate t(kDlgGuideLines, 0, 0, 176, 150, "Guide Lines", modal, 8, "MS Sans Serif");
    int y = 8;
    // The rows come from a table, so a new entry there adds its controls here. The height does not
    // follow: from y = 8 in steps of 15 a ninth row ends at 138, while a tenth would end at 153,
    // past the 150 units of the dialog.
    for (const GuideLineRow& row : kGuideLineRows) {
      t.Add(AutoCheckBox(row.label, row.checkId, 10, y, 70, 10));
      // A colour id of 0 marks a row without a colour button. The button has no label because
      // BS_OWNERDRAW leaves its painting to the dialog's code.
      if (row.colourId != 0) t.Add(PushButton("", row.colourId, 86, y, 24, 10, BS_OWNERDRAW));
      y += 15;
    }
    t.Add(DefPushButton("OK", IDOK, 122, 8, 46, 14))
        .Add(PushButton("Cancel", IDCANCEL, 122, 26, 46, 14))
        .Add(PushButton("Save It", 1025, 122, 52, 46, 14))
        .Add(PushButton("Default", 1063, 122, 70, 46, 14));
    AddDialog(t);
  }

  // 143: the Background bar of the editor frame.
  AddDialog(DialogTemplate(kDlgEditorBar, 0, 0, 90, 120, "", WS_CHILD, 8, "MS Sans Serif")
                .Add(LText("Background", IDC_STATIC, 4, 4, 80, 8))
                .Add(ListBox(1084, 4, 14, 82, 100, LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY | WS_VSCROLL)));

  // 147: the vertical and horizontal guide line lists. The default button
  // (id 1) is hidden, so that Enter adds an entry instead of closing.
  AddDialog(DialogTemplate(kDlgVHGuideLines, 0, 0, 190, 150, "Set Vertical and/or horizontal Guide Lines", modal,
                           8, "MS Sans Serif")
                .Add(LText("Vertical lines", IDC_STATIC, 10, 8, 70, 8))
                .Add(ComboBox(CVHGuideLinesDlg::kVertCombo, 10, 20, 70, 100,
                              CBS_SIMPLE | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL))
                .Add(LText("Horizontal lines", IDC_STATIC, 90, 8, 70, 8))
                .Add(ComboBox(CVHGuideLinesDlg::kHorzCombo, 90, 20, 70, 100,
                              CBS_SIMPLE | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL))
                .Add(DefPushButton("nosense", IDOK, 10, 128, 10, 10).Without(WS_VISIBLE))
                .Add(PushButton("OK", CVHGuideLinesDlg::kOkButton, 40, 128, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 100, 128, 50, 14)));
}

}  // namespace glimret
