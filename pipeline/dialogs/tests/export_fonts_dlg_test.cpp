// The Export Fonts dialog: caption counter, the control update rules, the
// busy state while the sheet is open, the remembered paths per format, what
// Start and Quit hand back, and the group-box colours.
#include "pipeline/dialogs/export_fonts_dlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QImage>

#include "outside/tesmor/dialog_items.h"
#include "pipeline/dialogs/tests/dialogs_test_util.h"
#include "platform/gui/propsheet.h"

namespace {

using orl::gui::test::DialogDriver;

// These tests run the Export Fonts dialog modally and work it through a DialogDriver inside a
// callback, then check the dialog's members and the record once it has closed. A Fixture supplies
// the layout selector, font record and dialog, already joined by pointers. The array lists the
// controls whose enabled state is compared, and its order matters: expected vectors are addressed
// by position, so index 11 is 1205 (skip) and indices 8 to 10 are 1059, 1053 and 1052. A control
// added in the middle shifts those positions.
const int kUpdated[] = {IDCANCEL, 1001, 1172, 1110, 1000, 1107, 1029, IDOK, 1059, 1053, 1052, 1205, 1116};

// Gives a directory path with a closing slash, the form in which the tests compare target paths.
std::string scratch_dir(const std::string& name) {
  std::string d = dialogs_scratch(name);
  ::mkdir(d.c_str(), 0700);
  return d + "/";
}

std::string layout_path() { return std::string(ORL_BINARY_DIR) + "/bin/glimret.cha"; }

// The dialog is given the addresses of caller and record, so a Fixture must stay where it was
// built. Both are declared before dlg and therefore outlive it, since members are destroyed in
// reverse order.
struct Fixture {
  CLayoutSelector caller{nullptr, -1, -1, "", ""};
  FontInfoRecord record = plain_record();
  CExportFontsDlg dlg;
  Fixture() {
    caller.SetChaPath(layout_path().c_str());
    caller.SetEncodingKey("ANNumLat1");
    dlg.m_pCallerLayout = &caller;
    dlg.m_pRecord = &record;
    dlg.m_strSourcePath = "/fonts/serif.zk";
    dlg.m_strFontName = "Serif";
    record.VtmPath = dialogs_scratch("export.vtm");
    record.ParPath = dialogs_scratch("export.par");
  }
};

// The counter runs upwards while m_nFilesLeft runs down: 5 files with 3 left is number 5 - 3 + 1 =
// 3, and with 1 left it is number 5.
TEST(ExportFontsDlg, CaptionCounterAndSkip) {
  init_dialogs();
  const struct {
    int count, left;
    const char* caption;
    bool skip;
  } cases[] = {
      {1, 1, "Export Fonts : serif.zk", false},            // a batch of one: no counter
      {5, 3, "Export Fonts : serif.zk [ 3 / 5 ]", true},   // the third of five
      {5, 1, "Export Fonts : serif.zk [ 5 / 5 ]", false},  // the last file: no skipping
  };
  for (const auto& c : cases) {
    Fixture f;
    f.dlg.m_nFileCount = c.count;
    f.dlg.m_nFilesLeft = c.left;
    std::string caption;
    // Starts as the opposite of the expected value, so the check fails if the callback never reads
    // the control.
    bool skip = !c.skip;
    orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
      caption = d.Window().GetWindowText();
      skip = d.Enabled(1205);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(skip, c.skip) << c.caption;
  }
}

TEST(ExportFontsDlg, UseStandardAndGroupColours) {
  init_dialogs();
  Fixture f;
  std::vector<bool> before, after;
  // The picture and the rectangles are taken while the dialog is open, because the pixels are
  // counted after it has closed.
  QImage shot;
  QRect red, blue;
  orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
    for (int id : kUpdated) before.push_back(d.Enabled(id));
    shot = d.Grab();
    red = d.Geometry(1056);
    blue = d.Geometry(1063);
    d.SavePng(dialogs_png("export_fonts.png"));
    d.Click(1172);
    for (int id : kUpdated) after.push_back(d.Enabled(id));
    d.Click(IDCANCEL);
  });
  // Everything enabled but Skip (one file left).
  std::vector<bool> want(std::size(kUpdated), true);
  // Position 11 in kUpdated is 1205.
  want[11] = false;
  EXPECT_EQ(before, want);
  // "Use Standard" takes the layout combos and their Browse away.
  want[8] = want[9] = want[10] = false;
  EXPECT_EQ(after, want);
  // The title rows of the group boxes: red for the layout, dark blue for
  // the target directory.
  auto count = [&](QRect r, auto pred) {
    // Counts matching pixels in the top 12 rows of the rectangle. QRect::right() is the last
    // column inside it, hence <=, and both loops stop at the edge of the picture.
    int n = 0;
    for (int y = r.top(); y < r.top() + 12 && y < shot.height(); ++y)
      for (int x = r.left(); x <= r.right() && x < shot.width(); ++x)
        if (pred(QColor(shot.pixel(x, y)))) ++n;
    return n;
  };
  EXPECT_GT(count(red, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }), 10);
  EXPECT_GT(count(blue, [](QColor c) { return c.blue() > 90 && c.blue() < 170 && c.red() < 50 && c.green() < 50; }), 10);
  // No red in the second box shows that each box has its own colour and that one colour is not
  // used for both.
  EXPECT_EQ(count(blue, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }), 0);
}

TEST(ExportFontsDlg, AdvancedIsBusyAndNamesTheRecord) {
  init_dialogs();
  Fixture f;
  f.dlg.m_nFileCount = 3;
  f.dlg.m_nFilesLeft = 3;
  f.dlg.m_strFontName = "Serifa-Bold";
  std::vector<bool> busy;
  std::string sheetName, editText;
  bool editEnabled = true;
  orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
    // The inner callback has to be registered before 1029 is clicked, since that click opens the
    // sheet and returns only when the sheet has closed. Inside it, d still drives the dialog
    // underneath and s drives the sheet.
    orl::gui::test::ExpectModal([&](DialogDriver& s) {
      for (int id : kUpdated) busy.push_back(d.Enabled(id));
      d.SavePng(dialogs_png("export_fonts_busy.png"));
      auto& sheet = static_cast<CPropertySheet&>(s.Window());
      // 1065 on page 0 is the font name field. The record began without a name, so the text seen
      // here came from m_strFontName.
      sheetName = DialogDriver(*sheet.GetPage(0)).Text(1065);
      s.Click(IDOK);
    });
    d.Click(1029);
    editText = d.Text(1116);
    editEnabled = d.Enabled(1116);
    d.Click(IDCANCEL);
  });
  // While the sheet is open, all the controls in kUpdated are expected to be disabled, Cancel and
  // Start included.
  EXPECT_EQ(busy, std::vector<bool>(std::size(kUpdated), false));
  EXPECT_EQ(sheetName, "Serifa-Bold");
  EXPECT_EQ(f.record.FontName, CString("Serifa-Bold"));
  EXPECT_EQ(editText, "Serifa-Bold");
  // Once the sheet has stored a name in the record, the dialog's own name field only shows it.
  EXPECT_FALSE(editEnabled);
}

TEST(ExportFontsDlg, RecordNameReplacesTypedName) {
  init_dialogs();
  Fixture f;
  // The fixture's m_strFontName is "Serif", so the text read back tells which of the two names
  // won.
  f.record.FontName = "Corvina-Regular";
  std::string text;
  bool enabled = true;
  orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
    text = d.Text(1116);
    enabled = d.Enabled(1116);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(text, "Corvina-Regular");
  EXPECT_FALSE(enabled);
}

TEST(ExportFontsDlg, StartHandsBackChoicesAndFourPaths) {
  init_dialogs();
  const std::string a = scratch_dir("target_a"), b = scratch_dir("target_b");
  Fixture f;
  f.dlg.m_nFileCount = 4;
  // With 2 of 4 files left the skip control is enabled, so the click on 1205 below takes effect.
  f.dlg.m_nFilesLeft = 2;
  f.dlg.m_strTargetPath = a;
  f.dlg.m_PathList = {a, b};
  f.dlg.m_nPathCount = 2;
  int result = orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
    d.Click(1172);
    d.Click(1205);
    d.Click(IDOK);
  });
  ASSERT_EQ(result, IDOK);
  EXPECT_EQ(f.dlg.m_strTargetPath, CString(a));
  EXPECT_EQ(f.dlg.m_nFormat, 0);
  EXPECT_EQ(f.dlg.m_bUseStandard, 1);
  EXPECT_EQ(f.dlg.m_bSkip, 1);
  // The list comes back with one path per format, four in all, although it went in with two.
  ASSERT_EQ(f.dlg.m_nPathCount, 4);
  ASSERT_EQ(f.dlg.m_PathList.size(), 4u);
  // Formats 2 and 3 (after the list's end) got its last path.
  EXPECT_EQ(f.dlg.m_PathList[0], CString(a));
  EXPECT_EQ(f.dlg.m_PathList[1], CString(b));
  EXPECT_EQ(f.dlg.m_PathList[2], CString(b));
  EXPECT_EQ(f.dlg.m_PathList[3], CString(b));
  EXPECT_EQ(f.caller.GetChaPath(), CString(layout_path()));
  EXPECT_EQ(f.caller.GetEncodingKey(), CString("ANNumLat1"));
  // Start fills the record's empty names from the font name.
  EXPECT_EQ(f.record.FontName, CString("Serif"));
}

TEST(ExportFontsDlg, FormatChoiceAndQuitHandsBackNothing) {
  init_dialogs();
  const std::string a = scratch_dir("target_a"), b = scratch_dir("target_b");
  // Both rounds make the same format choice and differ only in the closing button, so any
  // difference in the members comes from that button.
  for (bool quit : {false, true}) {
    Fixture f;
    f.dlg.m_strTargetPath = a;
    f.dlg.m_PathList = {a, b};
    f.dlg.m_nPathCount = 2;
    std::string formats;
    orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
      auto* c = dynamic_cast<CComboBox*>(d.Window().GetDlgItem(1110));
      // If 1110 is missing or is not a list, formats stays empty and the comparison below reports
      // it.
      for (int i = 0; c && i < c->GetCount(); ++i) {
        std::string t;
        c->GetLBText(i, t);
        formats += t + "|";
      }
      // This is item 2, while the path list holds only {a, b}. The target therefore becomes the
      // last path, b.
      d.SelectString(1110, "OpenType (CFF)");
      d.Click(quit ? IDCANCEL : IDOK);
    });
    EXPECT_EQ(formats, "TrueType Format|PostScript Type 1 Format|OpenType (CFF)|OpenType (TT outlines)|");
    if (quit) {
      EXPECT_EQ(f.dlg.m_nFormat, 0);
      EXPECT_EQ(f.dlg.m_nPathCount, 2);
      EXPECT_EQ(f.dlg.m_PathList.size(), 2u);
      EXPECT_EQ(f.dlg.m_strTargetPath, CString(a));
      EXPECT_TRUE(f.record.FontName.IsEmpty());
    } else {
      EXPECT_EQ(f.dlg.m_nFormat, 2);
      // The OpenType format's remembered directory became the target.
      EXPECT_EQ(f.dlg.m_strTargetPath, CString(b));
      EXPECT_EQ(f.dlg.m_nPathCount, 4);
    }
  }
}

}  // namespace

namespace {

TEST(ExportFontsDlg, BusyWhileBrowsing) {
  init_dialogs();
  Fixture f;
  std::vector<std::vector<bool>> during;
  std::vector<bool> afterwards;
  orl::gui::test::RunModal(f.dlg, [&](DialogDriver& d) {
    // The answerer stands in for the file dialog, so it runs at the moment a browse is under way
    // and can record the states then. It refers to local variables, which is why the previous one
    // is put back before the callback ends.
    auto previous = orl::gui::SetFileDialogAnswerer([&](const orl::gui::FileDialogRequest&) {
      std::vector<bool> states;
      for (int id : kUpdated) states.push_back(d.Enabled(id));
      during.push_back(states);
      return orl::gui::FileDialogAnswer{};  // cancelled
    });
    d.Click(1059);  // the layout file
    d.Click(1001);  // the target directory
    orl::gui::SetFileDialogAnswerer(previous);
    // These controls must come back even though both browses were cancelled.
    for (int id : {IDOK, IDCANCEL, 1029, 1116, 1053}) afterwards.push_back(d.Enabled(id));
    d.Click(IDCANCEL);
  });
  ASSERT_EQ(during.size(), 2u);
  for (const auto& states : during) EXPECT_EQ(states, std::vector<bool>(std::size(kUpdated), false));
  EXPECT_EQ(afterwards, std::vector<bool>(5, true));
}

}  // namespace
