// The contour checker dialog driven headless: a batch of BE and ZK fonts
// with known faults through "Check" and "Check and Correct", a damaged
// font among them, the options across a restart, and the splash window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <filesystem>
#include <string>
#include <vector>

#include "checker/drivers/option_texts.h"
#include "checker/drivers/tests/orlisk_fixture.h"
#include "checker/orlisk_app.h"
#include "checker/orlisk_dlg.h"
#include "checker/orlisk_resources.h"
#include "checker/sample_dlg.h"
#include "checker/splash_wnd.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

COrliskApp theApp;

namespace {

using namespace orlisk::test;
using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

std::string output_dir() {
  std::string dir = std::string(ORL_BINARY_DIR) + "/test-output";
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> listing(const CWRXBaseDlg& dlg) {
  std::vector<std::string> out;
  if (dlg.m_pLogList)
    for (int i = 0; i < dlg.m_pLogList->GetCount(); ++i) out.push_back(dlg.m_pLogList->GetEntry(i).str());
  return out;
}

int count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class OrliskDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orl::gui::test::InitApplication();
    orlisk::RegisterOrliskResources();
  }
  void SetUp() override {
    std::filesystem::remove_all(COrliskDlg::SettingsPathFor("Orlisk.prf").GetString());
    src = dir.file("src") + "/";
    dst = dir.file("dst") + "/";
    fs::create_directories(src);
    fs::create_directories(dst);
    write_font(src + "one.be", Format::BE, {{65, kOpenSquare}, {66, kClosedSquare}, {67, kSquareAndStray}});
    write_font(src + "two.be", Format::BE, {{72, kOpenSquare}, {73, kBigSquare}});
    write_font(src + "three.zk", Format::ZK, {{65, kOpenSquare}, {66, kClosedSquare}});
    std::ofstream(src + "broken.be") << std::string(5000, '#');
  }
  // Selects the sources and the target directory.
  static void select(COrliskDlg& dlg, const std::vector<std::string>& files, const std::string& target) {
    for (const std::string& f : files) dlg.m_pInputSelA->OnButtonAddFile(f.c_str(), 1);
    dlg.m_pOutputSel->SetDirectory(target.c_str());
    dlg.UpdateTargetName();
    dlg.EnableControls();
  }

  Scratch dir;
  std::string src, dst;
  orl::MessageBoxRecorder boxes;
};

TEST_F(OrliskDialog, CheckListsOnlyAndCheckAndCorrectWritesTheCorrectedFonts) {
  COrliskDlg dlg;
  std::vector<std::string> checked, corrected;
  std::vector<std::string> formats;
  RunModal(dlg, [&](DialogDriver& d) {
    for (int i = 0; i < dlg.m_FormatCombo.GetCount(); ++i) {
      CString s;
      dlg.m_FormatCombo.GetLBText(i, s);
      formats.push_back(s.GetString());
    }
    EXPECT_FALSE(d.Enabled(orlisk::IDC_CHECK));  // nothing selected yet
    EXPECT_TRUE(d.Enabled(orlisk::IDC_OPTIONS));
    select(dlg, {src + "one.be", src + "broken.be", src + "two.be"}, dst);
    ASSERT_TRUE(d.Enabled(orlisk::IDC_CHECK));
    d.Click(orlisk::IDC_CHECK);
    checked = listing(dlg);
    d.Click(IDOK);  // Check and Correct
    corrected = listing(dlg);
    d.SavePng(output_dir() + "/orlisk_dialog.png");
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(formats, (std::vector<std::string>{"BE Format", "ZK Format"}));
  EXPECT_EQ(dlg.m_bCheckOnly, 1);

  // Check: option lines after the batch start, per-file lines 200 and 201,
  // no target written.
  ASSERT_GT(checked.size(), 12u);
  std::vector<std::string> options = orlisk::BatchOptionLines(orlisk::CheckFormat::BE, dlg.m_BE, dlg.m_ZK);
  EXPECT_TRUE(std::equal(options.begin(), options.end(), checked.begin() + 2));
  EXPECT_EQ(count_of(checked, "+ checking font file \"" + src + "one.be\" without correcting"), 1);
  EXPECT_EQ(count_of(checked, "- checking/correcting of font file \"" + src + "one.be\" has been finished"), 1);
  EXPECT_EQ(count_of(checked, "Processing Character 67"), 1);
  // The damaged font is listed as failed, not as finished.
  EXPECT_EQ(count_of(checked, "- checking/correcting of font file \"" + src + "broken.be\" has been finished"), 0);
  EXPECT_EQ(std::count_if(checked.begin(), checked.end(),
                          [&](const std::string& l) { return l.find("*** error: font file \"" + src + "broken.be") == 0; }),
            1);
  EXPECT_EQ(count_of(checked, "- checking/correcting of font file \"" + src + "two.be\" has been finished"), 1);

  // Check and Correct: line 199 with the target, the corrected fonts.
  EXPECT_EQ(count_of(corrected, "+ checking font file \"" + src + "one.be\"\n  and writing corrections to \"" + dst +
                                    "one.be\""),
            1);
  Font one = read_font(dst + "one.be", Format::BE);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_TRUE(same(one[65], kClosedSquare));
  EXPECT_TRUE(same(one[66], kClosedSquare));
  EXPECT_TRUE(same(one[67], kClosedSquare));
  EXPECT_TRUE(same(read_font(dst + "two.be", Format::BE)[73], kBigSquare));
  EXPECT_FALSE(fs::exists(dst + "broken.be"));
}

TEST_F(OrliskDialog, TheZKFormatUsesTheZKDriverAndItsOptions) {
  COrliskDlg dlg;
  std::string text, text_after, options_caption, options_em;
  std::vector<std::string> lines;
  RunModal(dlg, [&](DialogDriver& d) {
    d.Select(orlisk::IDC_FORMAT, 1);  // "ZK Format"
    text = d.Text(orlisk::IDC_OPTIONS_TEXT);
    select(dlg, {src + "three.zk"}, dst);
    EXPECT_EQ(d.Text(orlisk::IDC_TARGET_NAME), "three.zk");
    // "Options ..." opens the ZK dialog with the fonts' em size.
    orl::gui::test::ExpectModal([&](DialogDriver& o) {
      o.Window().GetWindowText(options_caption);
      options_em = o.Text(1081);
      o.Click(1170);  // tiny contours on
      o.Click(IDOK);
    });
    d.Click(orlisk::IDC_OPTIONS);
    text_after = d.Text(orlisk::IDC_OPTIONS_TEXT);
    d.Click(IDOK);
    lines = listing(dlg);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(text.rfind("* ZK contour parameters:", 0), 0u) << text;
  EXPECT_EQ(options_caption, "TVX Orlisk ZK Options");
  EXPECT_EQ(options_em, "15000");
  EXPECT_EQ(dlg.m_ZK.CheckTinyContours, 1);
  EXPECT_NE(text_after.find("Check tiny contours"), std::string::npos);
  EXPECT_EQ(count_of(lines, "- Tiny contours"), 1);
  EXPECT_EQ(count_of(lines, "* em-square is 15000, metrics data refer to this value"), 1);
  Font three = read_font(dst + "three.zk", Format::ZK);
  EXPECT_TRUE(same(three[65], kClosedSquare));
}

TEST_F(OrliskDialog, OptionsSurviveARestart) {
  {
    COrliskDlg dlg;
    RunModal(dlg, [&](DialogDriver& d) {
      dlg.m_BE.PeakTol = 9.0f;
      dlg.m_BE.CheckSnails = 1;
      dlg.m_ZK.CheckTinyContours = 1;
      d.Click(IDCANCEL);  // Quit stores the settings
    });
  }
  COrliskDlg again;
  std::string text;
  RunModal(again, [&](DialogDriver& d) {
    text = d.Text(orlisk::IDC_OPTIONS_TEXT);
    d.Click(IDCANCEL);
  });
  EXPECT_FLOAT_EQ(again.m_BE.PeakTol, 9.0f);
  EXPECT_EQ(again.m_BE.CheckSnails, 0);
  EXPECT_EQ(again.m_ZK.CheckTinyContours, 1);
  EXPECT_NE(text.find("Peaks: 9.00"), std::string::npos);
}

TEST_F(OrliskDialog, TheSplashTakesTheFirstPressAndTheAboutBoxNamesTheTool) {
  COrliskDlg dlg;
  theApp.m_pMainDlg = &dlg;
  CSplashWnd::EnableSplashScreen(TRUE);
  bool shown = false, gone = false, about_opened_by_first = true;
  std::string about;
  RunModal(dlg, [&](DialogDriver& d) {
    shown = CSplashWnd::Shown() != nullptr;
    int before = 0;
    orl::gui::test::ExpectModal([&](DialogDriver& a) {
      before = 1;
      about = a.Text(1009);
      a.Click(IDOK);
    });
    d.Click(kIdAbout);  // taken by the splash
    gone = CSplashWnd::Shown() == nullptr;
    about_opened_by_first = before == 1;
    d.Click(kIdAbout);
    d.Click(IDCANCEL);
  });
  theApp.m_pMainDlg = nullptr;
  CSplashWnd::EnableSplashScreen(FALSE);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(about_opened_by_first);
  EXPECT_EQ(about, "TVX Orlisk 1.08.002");
}

// "Check" over a 5000-character BE font through the dialog, timed.
TEST_F(OrliskDialog, BatchCheckOfAFiveThousandCharacterFont) {
  Font big;
  for (unsigned n = 1; n <= 5000; ++n) big[n] = n % 2 ? kOpenSquare : kBigSquare;
  write_font(src + "big.be", Format::BE, big);
  COrliskDlg dlg;
  double seconds = 0;
  std::size_t lines = 0;
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "big.be"}, dst);
    auto t0 = std::chrono::steady_clock::now();
    d.Click(orlisk::IDC_CHECK);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    lines = listing(dlg).size();
    d.Click(IDCANCEL);
  });
  // Every character is listed, each open square with its finding.
  EXPECT_GT(lines, 7500u);
  std::cout << "Check of a 5000-character BE font through the dialog: " << seconds << " s\n";
  RecordProperty("dialog_check_seconds", std::to_string(seconds));
}

TEST_F(OrliskDialog, TheSampleToolWritesItsItemsResultsAndTakesDropsWithoutABatch) {
  CWRXSampleDlg sample;
  std::vector<std::string> lines;
  int collected = -1;
  RunModal(sample, [&](DialogDriver& d) {
    EXPECT_TRUE(d.Enabled(1018));
    EXPECT_FALSE(d.Enabled(1019));
    d.Click(1018);  // CLogList::Begin()
    EXPECT_FALSE(d.Enabled(1018));
    d.Click(1011);  // Say Hello
    d.Click(1012);  // Hello C
    d.Click(1054);  // forget the layout file
    d.Click(1057);  // Get...
    d.Click(1048);  // memory collector: loop paths
    orl::gui::test::DropFiles(sample, {src + "one.be"});
    orl::gui::test::Pump(50);
    collected = sample.m_pSel[5]->LoopCount();
    lines = listing(sample);
    d.SavePng(output_dir() + "/orlisk_sample_dialog.png");
    d.Click(IDCANCEL);
  });
  const std::vector<std::string> want = {"Hello World!",
                                         "A c-module saying, \"Hello World!\"",
                                         "no character layout file available",
                                         "no encoding key available",
                                         "No file selected to open!"};
  EXPECT_EQ(lines, want);
  EXPECT_EQ(collected, 1);
}

}  // namespace
