// The Metrics dialog (176): Browse by operation, the layout file's "Char
// file" and the values handed back after OK.
#include <gtest/gtest.h>

#include "editor/app/metrics_dlg.h"
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {
namespace {

using orl::gui::FileDialogAnswer;
using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;
using orl::gui::test::ScriptedFileDialogs;

// Runs the dialog modally with a driver lambda in the user's place, while scripted file dialogs
// hand out prepared answers and record what they were asked. Members set before the run must
// appear in the controls, and what the user picked is read back from the members once the dialog
// has closed.
class MetricsDlgTest : public FontWindowTest {};

TEST_F(MetricsDlgTest, BrowseAsksByOperation) {
  const struct {
    int op, radio;
    const char* filter;  // null: no file dialog
    const char* ext;
  } cases[] = {
      {kOpImportAfm, 1129, "AFM Files (*.afm)", "afm"},
      {kOpImportTxt, 1130, "Parameter Files (*.txt)", "txt"},
      {kOpImportFont, 1131, "Font Files (*.be)", "be"},
      {kOpSymmetrical, 1107, nullptr, ""},
      {kOpSetAbsolute, 1104, nullptr, ""},
      {kOpExport, 1136, nullptr, ""},
  };
  for (const auto& c : cases) {
    const std::string chosen = std::string("/data/metrics.") + c.ext;
    // An answer is ready for every operation, also for those that must not ask; for them the
    // record has to stay empty.
    ScriptedFileDialogs files({FileDialogAnswer{true, {chosen}, 1}});
    CMetricsDlg dlg;
    dlg.m_strLayoutFile = "/data/glimret.cha";
    ASSERT_EQ(RunModal(dlg, [&](DialogDriver& d) {
                EXPECT_TRUE(d.Visible(1126));
                EXPECT_TRUE(d.Visible(1128));
                EXPECT_EQ(d.Text(1121), "/data/glimret.cha");
                // The operation has to be chosen before Browse (1002) is clicked, since it decides
                // the filter: 1129 leads to "AFM Files (*.afm)".
                d.Click(c.radio);
                d.Click(1002);
                d.SetText(1127, "640");
                d.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(dlg.m_nOperation, c.op);
    EXPECT_EQ(dlg.m_fWidth, 640.0f);
    if (c.filter) {
      ASSERT_EQ(files.Asked().size(), 1u);
      EXPECT_EQ(files.Asked()[0].filters.at(0).first, c.filter);
      EXPECT_EQ(dlg.m_strImportFile.str(), chosen);
      EXPECT_EQ(dlg.m_strImportExt.str(), c.ext);
    } else {
      EXPECT_TRUE(files.Asked().empty()) << c.op;
      EXPECT_TRUE(dlg.m_strImportFile.str().empty());
    }
    // Browsing for an import file must leave the layout file as it was.
    EXPECT_EQ(dlg.m_strLayoutFile.str(), "/data/glimret.cha");
  }
}

TEST_F(MetricsDlgTest, CharFileChoosesTheLayoutFile) {
  // The answers are used up in order: the first click gets a file, the second a cancel.
  ScriptedFileDialogs files({FileDialogAnswer{true, {"/data/other.cha"}, 1}, FileDialogAnswer{false, {}, 1}});
  CMetricsDlg dlg;
  dlg.m_strLayoutFile = "/data/glimret.cha";
  RunModal(dlg, [&](DialogDriver& d) {
    d.Click(1122);
    EXPECT_EQ(d.Text(1121), "/data/other.cha");
    d.Click(1122);  // cancelled: kept
    EXPECT_EQ(d.Text(1121), "/data/other.cha");
    d.Click(IDOK);
  });
  EXPECT_EQ(dlg.m_strLayoutFile.str(), "/data/other.cha");
  ASSERT_EQ(files.Asked().size(), 2u);
  EXPECT_EQ(files.Asked()[0].filters.at(0).first, "Cha Files (*.cha)");
}

TEST_F(MetricsDlgTest, Picture) {
  CMetricsDlg dlg;
  dlg.m_strLayoutFile = "/usr/share/glimret/glimret.cha";
  RunModal(dlg, [&](DialogDriver& d) {
    // The picture is taken while the dialog is still open, so before the click that ends it.
    EXPECT_TRUE(d.SavePng(std::string(ORL_BINARY_DIR) + "/glimret_dlg_176.png"));
    d.Click(IDCANCEL);
  });
}

}  // namespace
}  // namespace glimret::test
