// The checker's About box, option dialogs and splash window, driven
// headless as a user would.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "checker/about_dlg.h"
#include "checker/option_dlgs.h"
#include "checker/orlisk_resources.h"
#include "checker/splash_wnd.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"

namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::RunModal;

// The message filter of the program: the splash takes the first press.
class SplashFilterApp : public CWinApp {
 public:
  BOOL PreTranslateMessage(MSG* msg) override {
    if (CSplashWnd::PreTranslateAppMessage(msg)) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
  }
};
SplashFilterApp theApp;

std::string output_dir() {
  std::string dir = std::string(ORL_BINARY_DIR) + "/test-output";
  std::filesystem::create_directories(dir);
  return dir;
}

class OrliskUi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    orl::gui::test::InitApplication();
    orlisk::RegisterOrliskResources();
  }
};

TEST_F(OrliskUi, AboutShowsItsOwnNameAndVersion) {
  CAboutDlg dlg(100);
  std::string caption, name;
  int r = RunModal(dlg, [&](DialogDriver& d) {
    d.Window().GetWindowText(caption);
    name = d.Text(1009);
    d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(caption, "TVX Orlisk");
  EXPECT_EQ(name, "TVX Orlisk 1.08.002");
}

TEST_F(OrliskUi, EmTextForEachEmSize) {
  struct Case {
    int em;
    const char* text;
  } cases[] = {{1000, "1000"}, {0, "various"}, {-1, "unknown"}};
  for (const Case& c : cases) {
    orlisk::BEOptionSet be;
    std::string shown;
    orl::gui::test::ExpectModal([&](DialogDriver& d) {
      shown = d.Text(1081);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(orlisk::EditCheckOptions(be, c.em), IDCANCEL);
    EXPECT_EQ(shown, c.text) << c.em;
  }
}

TEST_F(OrliskUi, OkTakesTheEditsAndCancelDiscardsThem) {
  orlisk::BEOptionSet be;
  be.CheckSnails = 1;
  be.HVSerifWidth = 0;
  be.HVSerifLength = 1;
  // Cancel after edits: nothing changes.
  orl::gui::test::ExpectModal([](DialogDriver& d) {
    d.SetText(1004, "9");
    d.Click(1018);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(orlisk::EditCheckOptions(be, 1000), IDCANCEL);
  EXPECT_FLOAT_EQ(be.ExtremTol, 3.0f);
  EXPECT_EQ(be.CheckDoubleContours, 0);
  // OK: the edits come back, and what has no control is carried through.
  bool snails_visible = true;
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    snails_visible = d.Visible(1028);
    d.SetText(1004, "7.5");
    d.Click(1018);   // double contours on
    d.Click(1017);   // open contours off
    d.Click(1056);   // vertical stems
    d.SavePng(output_dir() + "/orlisk_be_options.png");
    d.Click(IDOK);
  });
  EXPECT_EQ(orlisk::EditCheckOptions(be, 1000), IDOK);
  EXPECT_FALSE(snails_visible);
  EXPECT_FLOAT_EQ(be.ExtremTol, 7.5f);
  EXPECT_EQ(be.CheckDoubleContours, 1);
  EXPECT_EQ(be.CheckOpenContours, 0);
  EXPECT_EQ(be.HVStemWidth, 1);
  EXPECT_EQ(be.CheckSnails, 1);
  EXPECT_EQ(be.HVSerifWidth, 0);
  EXPECT_EQ(be.HVSerifLength, 1);
}

// Every member of an option set goes into the dialog and comes back as it
// was: each 32-bit slot of the set gets a value of its own, so a member the
// dialog drops or swaps with another shows.
template <class Dlg, class Set>
void expect_round_trip(const char* format) {
  static_assert(sizeof(Set) % 4 == 0);
  Set in;
  for (std::size_t k = 0; k < sizeof(Set) / 4; ++k) {
    const std::int32_t v = static_cast<std::int32_t>(k + 1);
    std::memcpy(reinterpret_cast<char*>(&in) + 4 * k, &v, 4);
  }
  Dlg dlg(nullptr);
  dlg.Take(in);
  Set out;
  std::memset(&out, 0, sizeof out);
  dlg.Give(out);
  for (std::size_t k = 0; k < sizeof(Set) / 4; ++k)
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&in) + 4 * k, reinterpret_cast<const char*>(&out) + 4 * k, 4), 0)
        << format << " option word " << k;
}

TEST_F(OrliskUi, EveryOptionGoesThroughTheDialogUnchanged) {
  expect_round_trip<CBEOptionsDlg, orlisk::BEOptionSet>("BE");
  expect_round_trip<CZKOptionsDlg, orlisk::ZKOptionSet>("ZK");
}

TEST_F(OrliskUi, ANonNumberKeepsTheZKDialogOpen) {
  orlisk::ZKOptionSet zk;
  orl::MessageBoxRecorder boxes;
  bool still_open = false;
  std::string tiny_label_dialog;
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    d.SetText(1164, "lots");
    d.Click(IDOK);
    still_open = d.Window().IsWindow() && d.Window().IsWindowVisible();
    d.SetText(1163, "1.25");
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(orlisk::EditCheckOptions(zk, 15000), IDCANCEL);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  EXPECT_FLOAT_EQ(zk.TinyTol, 3.0f);
  EXPECT_FLOAT_EQ(zk.Channeltol, 3.0f);
}

TEST_F(OrliskUi, TheFirstPressClosesTheSplashAndReachesNoWindow) {
  orlisk::BEOptionSet be;
  bool shown = false, gone = false, checked_after_first = true;
  CSplashWnd::EnableSplashScreen(TRUE);
  orl::gui::test::ExpectModal([&](DialogDriver& d) {
    CSplashWnd::ShowSplashScreen(&d.Window());
    shown = CSplashWnd::Shown() != nullptr;
    d.Click(1018);  // consumed by the splash
    gone = CSplashWnd::Shown() == nullptr;
    checked_after_first = d.Checked(1018);
    d.Click(1018);  // now the check box toggles
    d.Click(IDOK);
  });
  EXPECT_EQ(orlisk::EditCheckOptions(be, 1000), IDOK);
  CSplashWnd::EnableSplashScreen(FALSE);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(checked_after_first);
  EXPECT_EQ(be.CheckDoubleContours, 1);
}

}  // namespace
