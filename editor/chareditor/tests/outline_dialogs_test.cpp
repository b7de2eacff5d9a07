/*
 * Runs the outline editor's dialogs modally with scripted input and checks the modal result, the
 * members left behind and the messages shown. A test presets members, then RunModal opens the
 * dialog and calls a callback that reads controls by number, types and clicks; the callback has to
 * end with a click or Enter that closes the dialog. Control numbers have meaning just within one
 * dialog: 1043 is a text field in Shift and an alignment button in Merge Composites. Message
 * recorders and scripted file dialogs must exist before RunModal, because their answers and
 * records are used while the dialog is open. The last test also writes two small fonts to disk and
 * opens one of them as the document's.
 */
#include "editor/chareditor/outline_dialogs.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "outside/molvar/molvar_edit.h"
#include "outside/zeprin/zeprin.h"
#include "platform/core/msgbox.h"
#include "platform/gui/controls.h"
#include "platform/gui/harness.h"

namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

class OutlineDialogs : public ::testing::Test {
 protected:
  // Runs once, ahead of the suite's first test, because Qt needs its application object before a
  // widget can be created.
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
};

// Writes the dialog's picture when ORL_SHOT_DIR names a folder.
void shot(DialogDriver& d, const std::string& name) {
  // getenv gives null for an unset variable, so an ordinary run writes no pictures.
  if (const char* dir = std::getenv("ORL_SHOT_DIR")) d.SavePng(std::string(dir) + "/" + name + ".png");
}

// Comparing as numbers lets "10" and "10.0" count as equal. Text that doesn't start with a number
// reads as 0.
float number(const DialogDriver& d, int id) { return std::strtof(d.Text(id).c_str(), nullptr); }

// Types `text` into `field` and presses OK; a refused OK (a message shown,
// the dialog still open) is followed by Cancel. Returns the modal result
// and whether a message was shown.
struct Outcome {
  int result;
  // Goes together with an IDCANCEL result, since the refused dialog is then closed by Cancel.
  bool refused;
};
Outcome ok_with(CDialog& dlg, int field, const std::string& text, const std::string& shotName = {}) {
  // Has to be in place before the dialog runs so that a message raised by OK is recorded for the
  // check that follows the click.
  orl::MessageBoxRecorder boxes;
  bool refused = false;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    d.SetText(field, text);
    if (!shotName.empty()) shot(d, shotName);
    d.Click(IDOK);
    // A recorded message means that OK was refused and the dialog is still modal; the Cancel click
    // is what lets RunModal return. After an accepted OK nothing more may be clicked.
    if (!boxes.boxes().empty()) {
      refused = true;
      d.Click(IDCANCEL);
    }
  });
  return {r, refused};
}

// The range checks of the angle and scale dialogs: refused values keep the
// dialog open with the standard message; the limits themselves pass.
TEST_F(OutlineDialogs, RangesRefuseOk) {
  enum Kind { kRotation, kItalic, kScaleX, kScaleY };
  struct Case {
    Kind kind;
    const char* text;
    bool accepted;
    float value;
  };
  // Rows sit on and just past the limits: rotation takes -359 and 359 but neither -360 nor 360,
  // and a scale factor must be above 0 and at most 5000. In refused rows the value is a filler
  // that is not compared.
  const Case cases[] = {
      {kRotation, "360", false, 0},     {kRotation, "-359", true, -359}, {kRotation, "359", true, 359},
      {kRotation, "-360", false, 0},    {kRotation, "abc", false, 0},    {kRotation, "12.5", true, 12.5f},
      {kItalic, "359.5", false, 0},     {kItalic, "-12", true, -12},     {kItalic, "0", true, 0},
      {kScaleX, "0", false, 0},         {kScaleX, "0.0001", true, 0.0001f}, {kScaleX, "5000", true, 5000},
      {kScaleX, "5000.5", false, 0},    {kScaleX, "-50", false, 0},      {kScaleY, "0", false, 0},
      {kScaleY, "250", true, 250},
  };
  for (const Case& c : cases) {
    // The kind prints as its enum number, so a failure in the row with X factor 5000.5 is traced
    // as "2 5000.5".
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
    Outcome o{};
    float got = 0;
    if (c.kind == kRotation) {
      CRotationDlg dlg;
      // The std::string makes this a comparison of contents; two plain char pointers would be
      // compared by address.
      o = ok_with(dlg, 1033, c.text, c.text == std::string("12.5") ? "dlg301_rotation" : "");
      got = dlg.m_fAngle;
    } else if (c.kind == kItalic) {
      CItalicDlg dlg;
      o = ok_with(dlg, 1031, c.text, c.text == std::string("-12") ? "dlg195_italic" : "");
      got = dlg.m_fAngle;
    } else {
      CScaleDlg dlg;
      // Both factors start inside the accepted range, so the outcome depends on the typed one
      // alone. A 0 in the other field would be enough to refuse OK.
      dlg.m_fXFactor = 100;
      dlg.m_fYFactor = 100;
      o = ok_with(dlg, c.kind == kScaleX ? 1040 : 1041, c.text, c.text == std::string("250") ? "dlg120_scale" : "");
      got = c.kind == kScaleX ? dlg.m_fXFactor : dlg.m_fYFactor;
    }
    EXPECT_EQ(o.refused, !c.accepted);
    EXPECT_EQ(o.result, c.accepted ? IDOK : IDCANCEL);
    if (c.accepted) EXPECT_FLOAT_EQ(got, c.value);
  }
}

// Preset values are shown, edited values come back on OK, the origin and
// switch of Scale included; Cancel keeps the presets.
TEST_F(OutlineDialogs, ValuesRoundTrip) {
  {
    CScaleDlg dlg;
    dlg.m_fXFactor = 80;
    dlg.m_fYFactor = 120;
    // The starting origin is checked first so that the later 2 is known to come from the clicks.
    EXPECT_EQ(dlg.m_nOrigin, 1);
    std::string x;
    bool origin1 = false;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      x = d.Text(1040);
      origin1 = d.Checked(1056);
      // These two clicks take the origin from 1 to 2 and turn sidebearing scaling on; both members
      // are read after OK.
      d.Click(1057);
      d.Click(1054);
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(x, "80");
    EXPECT_TRUE(origin1);
    EXPECT_EQ(dlg.m_nOrigin, 2);
    EXPECT_EQ(dlg.m_bScaleSidebearings, 1);
  }
  {
    CShiftDlg dlg;
    dlg.m_fX = 5;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1043), "5");
      d.SetText(1043, "-20.5");
      // The exponent form must be parsed as well: "1e6" comes back as 1000000, far above the 5000
      // at which Scale stops.
      d.SetText(1219, "1e6");  // any value
      shot(d, "dlg514_shift");
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fX, -20.5f);
    EXPECT_FLOAT_EQ(dlg.m_fY, 1e6f);
  }
  {
    CSetExtremaDlg dlg;
    dlg.m_fTolerance = 10.0f;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_FLOAT_EQ(number(d, 1000), 10.0f);
      shot(d, "dlg136_setextrema");
      // Typed and then cancelled: the member must still hold 10 afterwards, so a field's text may
      // not reach it before OK.
      d.SetText(1000, "2.5");
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_FLOAT_EQ(dlg.m_fTolerance, 10.0f);
  }
  {
    // Nothing is preset here, so the 100 and 0 read below are the dialog's own defaults. Just the
    // angle is edited, and the tolerance has to survive OK unchanged.
    CChannelizingDlg dlg;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_FLOAT_EQ(number(d, 1054), 100.0f);
      EXPECT_FLOAT_EQ(number(d, 1055), 0.0f);
      shot(d, "dlg131_channelizing");
      d.SetText(1055, "12");
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fItalicAngle, 12.0f);
    EXPECT_FLOAT_EQ(dlg.m_fTolerance, 100.0f);
  }
  {
    CFontHeaderDlg dlg;
    dlg.m_nBodySize = 1000;
    dlg.m_nAngle = -120;
    dlg.m_strFontName = "Sample Roman";
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1015), "1000");
      EXPECT_EQ(d.Text(1055), "-120");
      EXPECT_EQ(d.Text(1218), "Sample Roman");
      d.SetText(1218, std::string(100, 'N'));
      d.SetText(1057, "85");
      shot(d, "dlg194_fontheader");
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(dlg.m_strFontName, std::string(100, 'N'));  // the caller cuts it to its field
    EXPECT_EQ(dlg.m_nStemThickness, 85);
    // This field was shown but not edited, so OK must write back the same 1000.
    EXPECT_EQ(dlg.m_nBodySize, 1000);
  }
}

// "Display only" ends with 1092 and the values as entered; OK with IDOK;
// Cancel leaves the presets. The default switches are ticked on a fresh
// dialog; a bad tolerance keeps it open on "Display only" too.
TEST_F(OutlineDialogs, ImproveResults) {
  struct Case {
    int button;
    int result;
    bool takesValues;
  };
  // The three ways out: two of them store the fields and differ in the result code, while Cancel
  // stores nothing.
  const Case cases[] = {{chared::kImproveDisplayOnly, 1092, true}, {IDOK, IDOK, true}, {IDCANCEL, IDCANCEL, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CImproveDlg dlg;
    // Control numbers don't follow the array index: 1004 shows element 2, while 1005 and 1009 feed
    // elements 0 and 5. A new check has to look up the pairing instead of computing it.
    dlg.m_fTolerance[2] = 4.0f;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      // All 20 switches are compared, so an extra ticked one fails as surely as a missing one; 3,
      // 6 and 7 start ticked. The streamed index names the culprit.
      for (std::size_t i = 0; i < 20; ++i)
        EXPECT_EQ(d.Checked(CImproveDlg::kImproveSwitchIds[i]), i == 3 || i == 6 || i == 7) << i;
      EXPECT_FLOAT_EQ(number(d, 1004), 4.0f);
      d.SetText(1005, "7.5");  // curves
      d.SetText(1009, "3");    // peaks
      // The two clicks go in opposite directions, switch 17 from off to on and switch 3 from on to
      // off, so that both storing a 1 and storing a 0 are covered.
      d.Click(1028);           // snails, switch 17
      d.Click(1013);           // aligned lines off, switch 3
      if (c.button == IDOK) shot(d, "dlg137_improve");
      d.Click(c.button);
    });
    EXPECT_EQ(r, c.result);
    // After Cancel the expected 0 is the value from before the dialog ran, which shows that the
    // typed 7.5 was dropped. Element 2 was never edited and stays 4 on every way out.
    EXPECT_FLOAT_EQ(dlg.m_fTolerance[0], c.takesValues ? 7.5f : 0.0f);
    EXPECT_FLOAT_EQ(dlg.m_fTolerance[5], c.takesValues ? 3.0f : 0.0f);
    EXPECT_FLOAT_EQ(dlg.m_fTolerance[2], 4.0f);
    EXPECT_EQ(dlg.m_nSwitch[17], c.takesValues ? 1 : 0);
    EXPECT_EQ(dlg.m_nSwitch[3], c.takesValues ? 0 : 1);
  }
  orl::MessageBoxRecorder boxes;
  CImproveDlg dlg;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    d.SetText(1006, "x");
    d.Click(chared::kImproveDisplayOnly);
    // Counted before Cancel, which ties the single message to the "Display only" click. The
    // IDCANCEL result then shows that this click did not end the dialog.
    EXPECT_EQ(boxes.boxes().size(), 1u);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
}

// OK without a click gives union; each button gives its operation, and the
// operations map to the hidden-line modes 3, 0, 1, 2. The four pictures
// are painted into their frames.
TEST_F(OutlineDialogs, HiddenLinesOperations) {
  {
    CHiddenLinesDlg dlg;
    QImage img;
    QRect frame;
    EXPECT_EQ(RunModal(dlg,
                       [&](DialogDriver& d) {
                         // Qt paints while events are processed, so they are run before the image
                         // is taken.
                         orl::gui::test::Pump(20);
                         img = d.Grab();
                         // The frame is used to index the grabbed image, so both must be in the
                         // same coordinates. They are copied out here because the dialog is closed
                         // when the pixel is examined.
                         frame = d.Geometry(1066);
                         shot(d, "dlg172_hiddenlines");
                         d.Click(IDOK);
                       }),
              IDOK);
    EXPECT_EQ(dlg.m_nOperation, 0);
    // Picture 175 ("1 - 2"): the left disc's free part is filled dark blue
    // at (10, 23) of the picture.
    ASSERT_FALSE(img.isNull());
    const QColor c = img.pixelColor(frame.left() + 10, frame.top() + 23);
    // Loose bounds leave room for small rendering differences but still reject an unpainted frame:
    // white fails on red, black fails on blue.
    EXPECT_LT(c.red(), 60);
    EXPECT_GT(c.blue(), 120);
  }
  // The button is 1175 plus the operation, and the mode is the operation moved round by three: (0
  // + 3) % 4 = 3, (1 + 3) % 4 = 0, and so on.
  const struct {
    int button, operation, mode;
  } cases[] = {{1175, 0, 3}, {1176, 1, 0}, {1177, 2, 1}, {1178, 3, 2}};
  for (const auto& c : cases) {
    CHiddenLinesDlg dlg;
    EXPECT_EQ(RunModal(dlg,
                       [&](DialogDriver& d) {
                         d.Click(c.button);
                         d.Click(IDOK);
                       }),
              IDOK);
    EXPECT_EQ(dlg.m_nOperation, c.operation);
    EXPECT_EQ(chared::HiddenLineMode(dlg.m_nOperation), c.mode);
  }
  // Values just outside 0..3, at either end, give -1 instead of a mode.
  EXPECT_EQ(chared::HiddenLineMode(4), -1);
  EXPECT_EQ(chared::HiddenLineMode(-1), -1);
}

// A fresh Contouring dialog shows its defaults; edited rows come back in
// their members.
TEST_F(OutlineDialogs, ContouringDefaults) {
  CContouringDlg dlg;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    // Row i has its X in control 1181 + i and its Y in 1191 + i. Only row 0 starts at 0.2; the
    // other five start at 0.
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(number(d, 1181 + i), i == 0 ? 0.2f : 0.0f);
      EXPECT_FLOAT_EQ(number(d, 1191 + i), i == 0 ? 0.2f : 0.0f);
    }
    EXPECT_FLOAT_EQ(number(d, 1189), 1.0f);
    EXPECT_FLOAT_EQ(number(d, 1190), 1.0f);
    EXPECT_TRUE(d.Checked(1187));
    EXPECT_FALSE(d.Checked(1188));
    EXPECT_TRUE(d.Checked(1094));
    EXPECT_TRUE(d.Checked(1133));
    shot(d, "dlg186_contouring");
    // By the row rule 1186 is X of row 5 and 1193 is Y of row 2, which are the elements checked
    // after OK.
    d.SetText(1186, "3");
    d.SetText(1193, "-1.5");
    // Was unticked above, so one click makes m_bCutCorners 1.
    d.Click(1188);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_FLOAT_EQ(dlg.m_fX[5], 3.0f);
  EXPECT_FLOAT_EQ(dlg.m_fY[2], -1.5f);
  EXPECT_EQ(dlg.m_bCutCorners, 1);
  EXPECT_EQ(dlg.m_bWithOriginal, 1);
}

// The alignment buttons give 0..5 (Merge) and 0..6 (Merge Composites),
// which map to the merge modes 1..7.
TEST_F(OutlineDialogs, MergeAlignment) {
  // The position in this array is the alignment value, and the control numbers are not in order:
  // 1013 stands for 2 and 1125 for 5. Sorting the list would break the test.
  const int ids[] = {1041, 1042, 1013, 1044, 1045, 1125, 1043};
  for (int a = 0; a < 6; ++a) {
    CMergeDlg dlg;
    EXPECT_EQ(RunModal(dlg,
                       [&](DialogDriver& d) {
                         // The seventh alignment must be absent from Merge; Merge Composites and
                         // Merge Character do have it, and there it gives 6. This is why the loop
                         // stops at 5.
                         EXPECT_FALSE(d.Control(1043) != nullptr);
                         d.Click(ids[a]);
                         if (a == 4) shot(d, "dlg165_merge");
                         d.Click(IDOK);
                       }),
              IDOK);
    EXPECT_EQ(dlg.m_nAlignment, a);
  }
  // The mode is the alignment plus one, so 0 becomes 1 and 6 becomes 7; 7 is past the end and
  // gives -1.
  for (int a = 0; a <= 6; ++a) EXPECT_EQ(chared::MergeModeOfAlignment(a), a + 1);
  EXPECT_EQ(chared::MergeModeOfAlignment(7), -1);
}

// Merge Composites' OK rules.
TEST_F(OutlineDialogs, MergeCompositesOk) {
  struct Case {
    const char* what;
    bool fromFile;
    const char* file;
    const char* base;
    const char* composites;
    const char* accent;
    const char* message;  // null: closes with OK
  };
  // The two sources have separate rules. From a file only the name counts: the second row passes
  // with no numbers and accent 0. Otherwise base and composites must both be filled and the accent
  // must not be 0. Each failing row breaks a single rule, so its message is unambiguous.
  const Case cases[] = {
      {"from file without a name", true, "", "", "", "701", "Please select a composite text file"},
      {"from file with a name", true, "/tmp/comp.txt", "", "", "0", nullptr},
      {"numbers filled", false, "", "65 97", "192 224", "701", nullptr},
      {"no composites", false, "", "65", "", "701", "please give right base char number and composite char number"},
      {"no base", false, "", "", "192", "701", "please give right base char number and composite char number"},
      {"accent 0", false, "", "65", "192", "0", "Please give a accent char number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row, so a message from one row can't be counted in the next.
    orl::MessageBoxRecorder boxes;
    CMergeCompositesDlg dlg;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      EXPECT_EQ(d.Text(1030), "701");
      // Without this click the dialog works from the number fields, which is what the other rows
      // rely on.
      if (c.fromFile) d.Click(1116);
      d.SetText(1002, c.file);
      d.SetText(1114, c.base);
      d.SetText(1115, c.composites);
      d.SetText(1030, c.accent);
      d.Click(1043);
      d.SetText(1046, "12");
      if (c.message == nullptr && !c.fromFile) shot(d, "dlg520_mergecomposites");
      d.Click(IDOK);
      if (!boxes.boxes().empty()) d.Click(IDCANCEL);
    });
    if (c.message == nullptr) {
      EXPECT_EQ(r, IDOK);
      EXPECT_TRUE(boxes.boxes().empty());
      EXPECT_EQ(dlg.m_nAlignment, 6);
      EXPECT_FLOAT_EQ(dlg.m_fX, 12.0f);
      // The list comes back as the typed text, "192 224" for example, not as parsed numbers.
      EXPECT_EQ(dlg.m_strComposites, c.composites);
    } else {
      EXPECT_EQ(r, IDCANCEL);
      // Fatal on purpose: with no message recorded, the index 0 below would be out of range.
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, c.message);
    }
  }
  // "..." puts the chosen file into the name field.
  orl::gui::test::ScriptedFileDialogs files({{true, {"/tmp/list.txt"}, 1}});
  CMergeCompositesDlg dlg;
  std::string shown;
  RunModal(dlg, [&](DialogDriver& d) {
    d.Click(1035);
    // Read before Cancel, while the field still exists in the open dialog.
    shown = d.Text(1002);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(shown, "/tmp/list.txt");
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(files.Asked()[0].kind, orl::gui::FileDialogRequest::kOpen);
}

// The character header's rules on LSB 50, width 400, RSB 50, total 500.
TEST_F(OutlineDialogs, CharHeaderOddUnits) {
  struct Case {
    const char* what;
    int field;
    const char* text;
    bool leave;  // leave the field (else Enter at once)
    int lsb, rsb, total;
  };
  // In every row LSB + 400 + RSB equals the total. A new total is split over both sides, and the
  // odd unit depends on how the edit ends: for +5, leaving the field gives LSB 3 and RSB 2, while
  // Enter at once gives LSB 2 and RSB 3; -5 is shared the same way. A new LSB or RSB leaves the
  // other side alone and moves the total: 60 + 400 + 50 = 510.
  const Case cases[] = {
      {"total 505, left", 1125, "505", true, 53, 52, 505},
      {"total 495, left", 1125, "495", true, 47, 48, 495},
      {"total 505, Enter at once", 1125, "505", false, 52, 53, 505},
      {"total 495, Enter at once", 1125, "495", false, 48, 47, 495},
      {"LSB 60, left", 1126, "60", true, 60, 50, 510},
      {"RSB 41, Enter at once", 1128, "41", false, 50, 41, 491},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCharHeaderDlg dlg;
    // The presets agree with each other: 50 + 400 + 50 = 500, and XMin 50 plus the width gives
    // XMax 450. Changing one of them means reworking the expected rows.
    dlg.m_nLSB = 50;
    dlg.m_nRSB = 50;
    dlg.m_nTotalWidth = 500;
    dlg.m_strWidth = "400";
    dlg.m_strXMin = "50";
    dlg.m_strXMax = "450";
    dlg.m_strYMin = "-10";
    dlg.m_strYMax = "700";
    std::string shownTotal;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      // Focus changes reach the fields only in the active window.
      d.Window().SetForegroundWindow();
      // Activation may arrive some time after the request, so the wait polls for it, up to a limit
      // of 2000, instead of assuming it.
      orl::gui::test::PumpUntil([&] { return d.Window().GetWidget()->isActiveWindow(); }, 2000);
      EXPECT_EQ(d.Text(1127), "400");
      EXPECT_EQ(d.Text(1131), "-10");
      d.Focus(c.field);
      d.SetText(c.field, c.text);
      if (c.leave) {
        // Moves to a field other than the edited one, since focusing the same field again would
        // not count as leaving it.
        d.Focus(c.field == 1125 ? 1126 : 1125);
        orl::gui::test::Pump(0);
        shownTotal = d.Text(1125);
        if (c.field == 1126) shot(d, "dlg156_charheader");
      }
      // Enter is pressed in the edited field in both variants. Where it was left before, coming
      // back must not split again: 505 has to stay at 53 and 52, not turn into the 52 and 53 of
      // Enter at once.
      d.Focus(c.field);
      d.PressEnter();
    });
    EXPECT_EQ(r, IDOK);
    // The shown total is only read in rows that leave the field, and is empty otherwise.
    if (c.leave) EXPECT_EQ(shownTotal, std::to_string(c.total));
    EXPECT_EQ(dlg.m_nResultLSB, c.lsb);
    EXPECT_EQ(dlg.m_nResultRSB, c.rsb);
    EXPECT_EQ(dlg.m_nResultTotal, c.total);
    EXPECT_EQ(dlg.m_bClosing, 1);
  }
}

// The EPS dialog: a fresh one selects Single with 101 in the number
// fields; with the single-character layout the window ends at the top of
// the "Character Selection" group.
TEST_F(OutlineDialogs, EpsExportLayouts) {
  int fullHeight = 0;
  // The order matters: the full layout runs first and stores its height, against which the
  // single-character one is then compared.
  for (int single : {0, 1}) {
    SCOPED_TRACE(single);
    CEpsExportDlg dlg;
    dlg.m_bSingleCharLayout = single;
    int height = 0, groupTop = 0;
    const int r = RunModal(dlg, [&](DialogDriver& d) {
      orl::gui::test::Pump(20);
      EXPECT_TRUE(d.Checked(1055));
      EXPECT_EQ(d.Text(1056), "101");
      EXPECT_EQ(d.Text(1059), "101");
      EXPECT_EQ(d.Text(1060), "101");
      EXPECT_FLOAT_EQ(number(d, 1007), 200.0f);
      EXPECT_FLOAT_EQ(number(d, 1008), 300.0f);
      EXPECT_EQ(d.Text(1018), "300");
      // Top of the "Character Selection" group, compared directly with the height of the grabbed
      // window picture.
      groupTop = d.Geometry(1125).top();
      height = d.Grab().height();
      shot(d, single ? "dlg521_eps_single" : "dlg521_eps");
      d.SetText(1007, "150");
      d.Click(IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_FLOAT_EQ(dlg.m_fHeight, 150.0f);
    if (single == 0) {
      fullHeight = height;
      // The full window must reach well below the group's top, whereas the short one may pass it
      // by one pixel at most.
      EXPECT_GT(height, groupTop + 100);
    } else {
      EXPECT_LE(height, groupTop + 1);
      EXPECT_LT(height, fullHeight);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- Merge Character

namespace {

// A BE font at `path` holding a square at each of `numbers`.
void write_be_font(const std::string& path, std::initializer_list<int> numbers) {
  // Removes what an earlier run left, so the font holds just the given numbers. Failure is
  // ignored, as on a first run there is no file.
  std::remove(path.c_str());
  BrennoFileAccessParam r;
  std::snprintf(r.m_szFilePath, sizeof r.m_szFilePath, "%s", path.c_str());
  r.m_nUnit = 44;
  r.m_nFlag = 1;
  // Success is reported differently by the calls here: 1 from AllocIOBuffer, 0 from the Zeprin
  // functions, nonzero from Molvar_AddContour. The ASSERT macros need a function returning void,
  // and they leave only this helper, not the calling test.
  ASSERT_EQ(r.AllocIOBuffer(), 1);
  std::uint16_t header[kFontHeaderWords];
  ASSERT_EQ(Zeprin_OpenFont(&r, header), 0);
  for (int n : numbers) {
    ZKCharData ch;
    // The number goes into the character's own header as well as into the save call; the merge
    // test later reads it back from there.
    ch.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(n);
    // Five points for four corners: (100,0), (900,0), (900,700), (100,700) and the first again,
    // which closes the outline.
    std::int16_t kinds[] = {12, 13, 13, 13, 13};
    float xs[] = {100, 900, 900, 100, 100};
    float ys[] = {0, 0, 700, 700, 0};
    ASSERT_NE(Molvar_AddContour(&ch, kinds, xs, ys, 5), 0);
    ASSERT_EQ(Zeprin_SaveCharKXY(&r, n, &ch), 0);
  }
  ASSERT_EQ(Zeprin_CloseFont(&r), 0);
}

// Keeps the document's font open for as long as the object lives. The dialog is given a pointer to
// acc, so this object must outlive it; the test declares it first, and it is therefore destroyed
// last.
struct DocFont {
  BrennoFileAccessParam acc;
  std::array<std::uint16_t, 72> header{};
  explicit DocFont(const std::string& path) {
    std::snprintf(acc.m_szFilePath, sizeof acc.m_szFilePath, "%s", path.c_str());
    acc.m_nUnit = 45;
    acc.m_nFlag = 4;
    acc.AllocIOBuffer();
    // EXPECT instead of ASSERT, because a constructor cannot use GoogleTest's fatal assertions.
    EXPECT_EQ(Zeprin_OpenFont(&acc, header.data()), 0);
  }
  ~DocFont() { Zeprin_CloseFont(&acc); }
};

std::vector<std::string> list_items(DialogDriver& d) {
  std::vector<std::string> out;
  auto* list = static_cast<CListBox*>(d.Window().GetDlgItem(1039));
  // A missing list control yields an empty result, which then fails the caller's comparison
  // instead of crashing the test.
  for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
    std::string s;
    list->GetText(i, s);
    out.push_back(s);
  }
  return out;
}

int red_pixels(const QImage& img, const QRect& r) {
  int n = 0;
  // QRect's bottom and right are the last row and column inside the rectangle, hence <= in both
  // loops.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Asking for low green and blue as well keeps out white, whose red is also 255, and the pale
      // edge pixels of smoothed lines.
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

}  // namespace

// Opened on the document's font: its numbers in index order, the first
// picked and drawn in red. Browsing another font shows that font's list on
// the dialog's own access; the document's own path opens nothing; closing
// the dialog closes the browsed font and frees the index, never the
// document's font.
TEST_F(OutlineDialogs, MergeCharacterPicksAndPreviews) {
  const std::string dir = std::string(ORL_BINARY_DIR) + "/chared_merge_dlg";
  std::filesystem::create_directories(dir);
  const std::string docPath = dir + "/doc.be", otherPath = dir + "/other.be";
  write_be_font(docPath, {32, 65, 66});
  write_be_font(otherPath, {97, 98});
  DocFont doc(docPath);
  // Answers are used in order: the first click on 1035 picks the other font, the second picks the
  // document's own path.
  orl::gui::test::ScriptedFileDialogs files({{true, {otherPath}, 1}, {true, {docPath}, 1}});
  orl::MessageBoxRecorder boxes;

  CMergeCharDlg dlg;
  // Path, open access and header describe the same font. The path lets the dialog recognise the
  // document's font when it is browsed to, and then use the access it was given instead of opening
  // the file again.
  dlg.m_strDocPath = docPath;
  dlg.m_pDocAccess = &doc.acc;
  dlg.m_docHeader = doc.header;
  std::vector<std::string> first, browsed, back;
  std::string number, browsedNumber;
  int red = 0;
  // Both flags start at the opposite of the expected value, so a callback that never got this far
  // fails the test.
  bool ownOpenAfterBrowse = false, ownOpenOnDoc = true;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    orl::gui::test::Pump(20);
    first = list_items(d);
    number = d.Text(1030);
    red = red_pixels(d.Grab(), d.Geometry(1037));
    shot(d, "dlg132_mergechar");
    d.Click(1035);
    browsed = list_items(d);
    browsedNumber = d.Text(1030);
    // Has to be asked while the dialog is open, since closing it also closes the browsed font.
    ownOpenAfterBrowse = dlg.OwnFontOpen();
    d.Click(1035);
    back = list_items(d);
    ownOpenOnDoc = dlg.OwnFontOpen();
    // List positions count from 0, so 2 is the third entry, 66. The list shows the document's font
    // again at this point; the other font has just two entries.
    d.Select(1039, 2);
    d.Click(1043);
    d.SetText(1046, "25");
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(first, (std::vector<std::string>{"32", "65", "66"}));
  EXPECT_EQ(number, "32");
  EXPECT_GT(red, 20);
  EXPECT_EQ(browsed, (std::vector<std::string>{"97", "98"}));
  EXPECT_EQ(browsedNumber, "97");
  EXPECT_TRUE(ownOpenAfterBrowse);
  EXPECT_EQ(back, first);
  EXPECT_FALSE(ownOpenOnDoc);
  EXPECT_EQ(dlg.m_nNumber, 66);
  // The dialog hands back the loaded character, not just its number: its header word must match
  // the pick and its outline must have points.
  EXPECT_EQ(dlg.m_mergeChar.SignedWord(ZKCharData::kCharNumber), 66);
  EXPECT_GT(dlg.m_mergeChar.PointCount(), 0u);
  EXPECT_EQ(dlg.m_nAlignment, 6);
  EXPECT_FLOAT_EQ(dlg.m_fX, 25.0f);
  EXPECT_EQ(dlg.m_hIndex, nullptr);
  EXPECT_FALSE(dlg.OwnFontOpen());
  EXPECT_NE(doc.acc.m_pOpen, nullptr);  // the document's font stays open
  EXPECT_TRUE(boxes.boxes().empty());
}
