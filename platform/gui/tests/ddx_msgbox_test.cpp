// Data exchange with its failure report, scripted message boxes, control
// colours, CTime::Format and scripted file dialogs.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPalette>
#include <clocale>
#include <cstdio>
#include <ctime>

#include "platform/gui/harness.h"
#include "platform/gui/resources.h"
#include "platform/core/resources.h"
#include "platform/gui/time.h"

namespace {

using orl::gui::test::DialogDriver;

// Checks the exchange between dialog fields and members, then services a program calls outside a
// dialog. OptionsDlg has one DoDataExchange for both directions: opening the dialog copies members
// to controls, and OK copies them back and validates. Its tests therefore edit controls in the
// script and read the members after RunModal. Elsewhere a scripted source stands in for the user
// or the system, such as recorded message boxes, queued file dialog answers and a replaceable
// clock.
constexpr UINT kDlgId = 9200;
enum { kInt = 1101, kFloat, kText, kCheck, kRadioA, kRadioB, kCombo, kList, kBlue };

class OptionsDlg : public CDialog {
 public:
  OptionsDlg() : CDialog(kDlgId) {}
  // These initial values are what the loading test expects to find in the controls; combo at -1
  // means nothing is selected.
  int count = 7;
  float tol = 2.5f;
  std::string name = "Latin";
  int check = 1;
  int radio = 1;
  int combo = -1;
  CListBox list;
  int changesDuringInit = 0, changes = 0;
  bool initDone = false;
 protected:
  // Each DDV line directly follows the DDX line of its field, because it checks the value just
  // moved and reports on that control. A failure ends the exchange, so one press of OK gives one
  // box.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kList, list);
    DDX_Text(dx, kInt, count);
    DDV_MinMaxInt(dx, count, 0, 9999);
    DDX_Text(dx, kFloat, tol);
    DDX_Text(dx, kText, name);
    DDV_MaxChars(dx, name, 8);
    DDX_Check(dx, kCheck, check);
    // Names only the first button of the group; the value is an index from there, so 1 is kRadioB
    // and 0 is kRadioA.
    DDX_Radio(dx, kRadioA, radio);
    DDX_CBIndex(dx, kCombo, combo);
    DDX_Text(dx, 4242, name);  // a control the template lacks: skipped
  }
  // The order matters. The combo box is filled before the base call, whose exchange selects an
  // entry by index, while list can be filled only after it, because that same exchange binds the
  // member to its control.
  BOOL OnInitDialog() override {
    CComboBox* cb = static_cast<CComboBox*>(GetDlgItem(kCombo));
    for (const char* s : {"ZK", "be", "Type 1"}) cb->AddString(s);
    CDialog::OnInitDialog();
    list.AddString("beta");
    list.AddString("Alpha");
    // Set last, so that a change reported during the setup above lands in changesDuringInit.
    initDone = true;
    return TRUE;
  }
  void OnChange() { ++(initDone ? changes : changesDuringInit); }
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind) {
    HBRUSH hb = CDialog::OnCtlColor(dc, wnd, kind);
    if (wnd->GetDlgCtrlID() == kBlue) dc->SetTextColor(RGB(0, 0, 128));
    return hb;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OptionsDlg, CDialog)
  ON_EN_CHANGE(kInt, OnChange)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void RegisterTemplate() {
  using namespace orl::res;
  // WS_GROUP on the first radio button opens the group and the one on the list box ends it.
  // CBS_SORT reorders the combo strings ZK, be, Type 1 to be, Type 1, ZK, so index 1 is "Type 1".
  AddDialog(DialogTemplate(kDlgId, 0, 0, 220, 150, "Options", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
                .Add(EditText(kInt, 10, 10, 60, 12))
                .Add(EditText(kFloat, 10, 26, 60, 12))
                .Add(EditText(kText, 10, 42, 60, 12))
                .Add(AutoCheckBox("Check", kCheck, 10, 58, 60, 10))
                .Add(AutoRadioButton("A", kRadioA, 10, 72, 40, 10, WS_GROUP))
                .Add(AutoRadioButton("B", kRadioB, 10, 84, 40, 10))
                .Add(ComboBox(kCombo, 90, 10, 60, 60, CBS_DROPDOWNLIST | CBS_SORT))
                .Add(ListBox(kList, 90, 30, 60, 40, LBS_SORT | WS_GROUP))
                .Add(LText("Blue text", kBlue, 90, 80, 60, 8))
                .Add(DefPushButton("OK", IDOK, 160, 120, 50, 14))
                .Add(PushButton("Cancel", IDCANCEL, 100, 120, 50, 14)));
}

class DdxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    RegisterTemplate();
  }
};

// A full round trip: the script first reads what loading put into the controls, then edits them,
// and the members are compared after OK.
TEST_F(DdxTest, LoadsValuesAndSavesThemOnOk) {
  OptionsDlg dlg;
  std::string loaded[3];
  bool radioB = false, checked = false;
  std::string first, blueText;
  QColor blue;
  int r = orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    loaded[0] = d.Text(kInt), loaded[1] = d.Text(kFloat), loaded[2] = d.Text(kText);
    radioB = d.Checked(kRadioB);
    checked = d.Checked(kCheck);
    dlg.list.GetText(0, first);
    d.Grab();  // paints: the controls ask their colours
    blue = static_cast<QLabel*>(d.Control(kBlue))->palette().color(QPalette::WindowText);
    d.SetText(kInt, "42");
    // Blanks around a number are accepted. The value -0.125 has an exact binary form, so nothing
    // is lost in the conversion.
    d.SetText(kFloat, " -0.125 ");
    // Choosing A clears B, which turns the radio member from 1 to 0.
    d.Click(kRadioA);
    d.Click(kCheck);
    d.Select(kCombo, 1);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(loaded[0], "7");
  EXPECT_EQ(loaded[1], "2.5");
  EXPECT_EQ(loaded[2], "Latin");
  EXPECT_TRUE(radioB);
  EXPECT_TRUE(checked);
  EXPECT_EQ(first, "Alpha");  // the sorted list ignores case
  EXPECT_EQ(dlg.changesDuringInit, 0);  // notifications are locked out during UpdateData
  // Only a lower bound, since the number of EN_CHANGE notifications one SetText raises is not
  // fixed here.
  EXPECT_GT(dlg.changes, 0);
  EXPECT_EQ(blue, QColor(0, 0, 128));
  EXPECT_EQ(dlg.count, 42);
  EXPECT_FLOAT_EQ(dlg.tol, -0.125f);
  EXPECT_EQ(dlg.radio, 0);
  EXPECT_EQ(dlg.check, 0);
  EXPECT_EQ(dlg.combo, 1);  // sorted: "be", "Type 1", "ZK"
}

TEST_F(DdxTest, AFailedExchangeReportsTheFieldAndKeepsTheDialogOpen) {
  struct Case {
    int id;
    const char* text;
    const char* message;
  };
  // The cases cover trailing letters, an empty field that is not taken as 0, a number too large
  // for an int that is reported rather than wrapped, a valid integer just above the upper limit,
  // and a comma that is no decimal point.
  std::vector<Case> cases = {
      {kInt, "12x", "Please enter an integer."},
      {kInt, "", "Please enter an integer."},
      {kInt, "99999999999", "Please enter an integer."},
      {kInt, "10000", "Please enter an integer between 0 and 9999."},
      {kFloat, "1,5", "Please enter a number."},
  };
  for (const Case& c : cases) {
    // A new recorder and dialog for each case, so the box count starts from zero. The recorder
    // also answers the box, which lets the script go on.
    orl::MessageBoxRecorder boxes;
    OptionsDlg dlg;
    bool stillOpen = false;
    int r = orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
      d.SetText(c.id, c.text);
      d.Click(IDOK);
      // Read after the refused OK: the dialog must still be running, and Cancel then closes it
      // without validating.
      stillOpen = dlg.IsModal();
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL) << c.text;
    EXPECT_TRUE(stillOpen) << c.text;
    ASSERT_EQ(boxes.boxes().size(), 1u) << c.text;
    EXPECT_EQ(boxes.boxes()[0].text, c.message);
    // The type also carries the button set, so the mask leaves only the icon bits to compare.
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
  }
}

TEST_F(DdxTest, MaxCharsLimitsTyping) {
  OptionsDlg dlg;
  std::string typed;
  int r = orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    // The limit of 8 from DDV_MaxChars is already in force once the dialog is loaded, so "far too
    // long" is cut to "far too " with its trailing blank, and OK accepts it without a box.
    d.SetText(kText, "far too long");
    typed = d.Text(kText);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(typed, "far too ");
  EXPECT_EQ(dlg.name, "far too ");
}

TEST(MessageBoxes, OffscreenProgramsKeepTheNonBlockingDefault) {
  orl::gui::test::InitApplication();
  // False means the Qt boxes were not installed on this offscreen platform; the recorder below
  // then supplies the answer IDNO.
  EXPECT_FALSE(orl::gui::InstallQtMessageBoxes());
  orl::MessageBoxRecorder boxes({IDNO});
  CWnd none;
  EXPECT_EQ(none.MessageBox("Overwrite?", nullptr, MB_YESNO), IDNO);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");  // a null caption, as on the original platform
}

TEST(FormatStrings, Placeholders) {
  CString out;
  const LPCTSTR args[] = {"a.be", "17"};
  // Only numbered placeholders are replaced, so the doubled percent sign comes through as it
  // stands, unlike in printf.
  AfxFormatStrings(out, "File %1 has %2 errors (100%%)", args, 2);
  EXPECT_EQ(out, "File a.be has 17 errors (100%%)");
  // A placeholder beyond the two arguments becomes empty text.
  AfxFormatStrings(out, "%3 missing", args, 2);
  EXPECT_EQ(out, " missing");
  orl::StringTableRegistration table("gui-test", orl::ModuleKind::Program, {{207, "Delete %1 from %2?"}});
  AfxFormatString2(out, 207, "a.be", "/fonts");
  EXPECT_EQ(out, "Delete a.be from /fonts?");
  // The variable still holds the previous sentence, so the empty result shows that a missing
  // string clears it.
  AfxFormatString1(out, 9999, "x");  // no such string
  EXPECT_EQ(out, "");
}

TEST(Time, FormatMatchesStrftimeInTheCLocale) {
  CTime t(2026, 3, 7, 9, 5, 4);
  std::tm tm{};
  std::time_t raw = t.GetTime();
  // CTime was built from local time, so the expected text has to be made from local fields of the
  // same instant. The C locale fixes the month name and the %X layout.
  localtime_r(&raw, &tm);
  char want[64];
  std::setlocale(LC_TIME, "C");
  std::strftime(want, sizeof want, "%b-%d-%Y %X", &tm);
  EXPECT_EQ(t.Format("%b-%d-%Y %X"), want);
  EXPECT_EQ(t.Format("%b-%d-%Y %X"), "Mar-07-2026 09:05:04");
  // The # flag drops the leading zeros: 07 and 03 become 7 and 3.
  EXPECT_EQ(t.Format("%#d.%#m."), "7.3.");
  EXPECT_EQ(t.GetDayOfWeek(), 7);  // a Saturday
  EXPECT_EQ(CTime(2026, 13, 1, 0, 0, 0).Format("%Y"), "");  // an impossible date
  orl::gui::SetClockForTesting([] { return static_cast<std::time_t>(86400); });
  EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 86400);
  // Null brings the real clock back; otherwise later tests in this process would stay at one day
  // after the epoch.
  orl::gui::SetClockForTesting(nullptr);
  EXPECT_NE(CTime::GetCurrentTime().GetTime(), 86400);
}

TEST(FileDialogs, ScriptedOpenSaveAndFolder) {
  orl::gui::test::InitApplication();
  orl::gui::FileDialogAnswer two{true, {"/f/a.be", "/f/b.be"}, 2};
  orl::gui::FileDialogAnswer save{true, {"/out/listing"}, 1};
  orl::gui::FileDialogAnswer folder{true, {"/fonts"}, 1};
  // The answers are used up in this order: the open dialog, the save dialog, then the folder
  // browser.
  orl::gui::test::ScriptedFileDialogs dialogs({two, save, folder});
  // Text and pattern alternate between the bars and a double bar ends the list, so this is two
  // filters. The scripted answer picks the second.
  CFileDialog open(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, "BE fonts (*.be)|*.be|All files (*.*)|*.*||");
  ASSERT_EQ(open.DoModal(), IDOK);
  std::vector<std::string> got;
  // GetNextPathName moves the position on and leaves it null after the last path, which ends the
  // loop.
  for (POSITION p = open.GetStartPosition(); p;) got.push_back(open.GetNextPathName(p));
  EXPECT_EQ(got, (std::vector<std::string>{"/f/a.be", "/f/b.be"}));
  EXPECT_EQ(open.m_ofn.nFilterIndex, 2u);
  CFileDialog saveAs(FALSE, "txt");
  ASSERT_EQ(saveAs.DoModal(), IDOK);
  EXPECT_EQ(saveAs.GetPathName(), "/out/listing.txt");  // the default extension is added
  EXPECT_EQ(saveAs.GetFileTitle(), "listing");
  BROWSEINFO bi;
  LPITEMIDLIST id = SHBrowseForFolder(&bi);
  ASSERT_NE(id, nullptr);
  char path[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDList(id, path));
  EXPECT_STREQ(path, "/fonts");
  // The id list belongs to the caller and is freed only after the path has been read from it.
  CoTaskMemFree(id);
  ASSERT_EQ(dialogs.Asked().size(), 3u);
  EXPECT_EQ(dialogs.Asked()[0].filters.size(), 2u);
  EXPECT_EQ(dialogs.Asked()[0].filters[0].second, "*.be");
  EXPECT_TRUE(dialogs.Asked()[0].multiple);
  // Unscripted: cancelled.
  CFileDialog again(TRUE);
  EXPECT_EQ(again.DoModal(), IDCANCEL);
  EXPECT_EQ(again.GetPathName(), "");
}

}  // namespace

namespace {

TEST(AppProfile, WritesAndReadsTheProgramsProfile) {
  CWinApp app("ProfileTest");
  std::string file = ORL_BINARY_DIR "/gui_profile_test.ini";
  // Removes what an earlier run left behind, since the first two reads depend on missing entries.
  std::remove(file.c_str());
  app.m_pszProfileName = file.c_str();
  EXPECT_EQ(app.GetProfileInt("Settings", "Size", 15000), 15000u);  // missing: the default
  EXPECT_EQ(app.GetProfileString("COLOR", "Grids", "none"), "none");
  EXPECT_TRUE(app.WriteProfileInt("Settings", "Size", 1000));
  EXPECT_TRUE(app.WriteProfileString("COLOR", "Grids", "12632256"));
  EXPECT_EQ(app.GetProfileInt("Settings", "Size", 15000), 1000u);
  EXPECT_EQ(app.GetProfileString("COLOR", "Grids"), "12632256");
}

}  // namespace

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

// A box shown by the GUI hook sits centred over the modal dialog it belongs
// to, also when no window is active (no window manager, as under a bare X
// server).
TEST(QtMessageBoxes, CentredOverTheModalDialog) {
  orl::gui::test::InitApplication();
  using namespace orl::res;
  constexpr UINT kBoxOwnerDlg = 9290;
  if (!FindDialog(kBoxOwnerDlg))
    AddDialog(DialogTemplate(kBoxOwnerDlg, 0, 0, 200, 100, "Owner", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 8, "Tahoma")
                  .Add(PushButton("Close", IDCANCEL, 140, 80, 50, 14)));
  CDialog dlg(kBoxOwnerDlg);
  QPoint dialog_centre, box_centre;
  int answer = 0;
  orl::gui::test::RunModal(dlg, [&](DialogDriver& d) {
    QWidget* w = d.Window().GetWidget();
    // Moved to a chosen spot so that the box has to follow the dialog rather than a default
    // position.
    w->move(600, 400);
    QApplication::setActiveWindow(nullptr);
    dialog_centre = w->frameGeometry().center();
    // ShowQtMessageBox blocks until the box is answered, so the timer is armed first. It fires
    // inside the box's own event loop, notes the position and clicks the first button to let the
    // call return.
    QTimer::singleShot(50, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_centre = box->frameGeometry().center();
        if (!box->buttons().isEmpty()) box->buttons().front()->click();
      }
    });
    answer = orl::gui::ShowQtMessageBox({"Sorry, no file selected for this operation.", "Owner", MB_OK});
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(answer, IDOK);
  // A few pixels of slack cover the rounding when sizes are halved.
  EXPECT_LE((box_centre - dialog_centre).manhattanLength(), 4)
      << "box at " << box_centre.x() << "," << box_centre.y() << ", dialog at " << dialog_centre.x() << ","
      << dialog_centre.y();
}

}  // namespace
