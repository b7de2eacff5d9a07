// The orlisk program as a user meets it, on a private Xvfb display: the
// source and target folders chosen with "..." in the folder dialog, every
// font of the source list selected with a click and a shift-click, a batch
// of "Check and Correct" over BE fonts (Liberation Serif imported by
// wrxbase, two small fonts of the checker's tests, one of them with an open
// contour, and a file that holds no font), the listing saved through "Save
// Listing ...", and the window manager's close. The listing ends with the
// batch's summary line, naming the failed file. Screenshots of each step
// are kept in test-output/orlisk-desktop/<test>/ of the build.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "checker/drivers/tests/orlisk_fixture.h"
#include "platform/desktop_test/desktop_session.h"
#include "platform/gui/harness.h"

namespace {

namespace fs = std::filesystem;
using orl::desktop::BuildProgram;
using orl::desktop::DesktopSession;
using orl::desktop::WindowEntry;
using namespace orlisk::test;

const char* const kSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

// The dialog's controls (checker/orlisk_dlg.h, checker/wrxbase_dlg.h).
constexpr int kCheckAndCorrect = 1, kSaveListing = 1009, kSourceBrowse = 1071, kSourceList = 1073,
              kTargetBrowse = 1075, kOptionsText = 1048;

orl::desktop::DesktopProgram Orlisk() {
  return {BuildProgram("orlisk"), "orlisk", "^TVX Orlisk$", "ORLISK_WINDOW_LIST"};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

class OrliskDesktop : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  void SetUp() override {
    if (!fs::exists(kSerif)) GTEST_SKIP() << "fonts-liberation2 is not installed";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
      if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << "no " << tool << " (scripts/deps.sh)";
    session = std::make_unique<DesktopSession>(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                               Orlisk());
    ASSERT_TRUE(session->StartDisplay()) << session->Error();
    ASSERT_FALSE(session->ShortFolder().empty());
  }

  std::optional<WindowEntry> Control(int id, bool enabled = false, int ms = 10000) {
    return session->WaitFor([&](const WindowEntry& e) { return e.id == id && e.visible && (!enabled || e.enabled); },
                            ms);
  }
  // Clicks the "..." of a folder selector and answers the folder dialog
  // with `folder` typed into it.
  void ChooseFolder(int browse, const std::string& folder) {
    auto button = Control(browse, true);
    ASSERT_TRUE(button.has_value());
    session->FocusMainWindow();
    session->Click(button->cx(), button->cy(), 800);
    const unsigned long dialog = session->WaitForTitle("^Choose a directory$");
    ASSERT_NE(dialog, 0u) << "no folder dialog after the click on \"...\"";
    session->Focus(dialog);
    session->Keys({"ctrl+a"});
    session->Type(folder);
    session->Keys({"Return"}, 800);
  }

  std::unique_ptr<DesktopSession> session;
};

TEST_F(OrliskDesktop, BatchOfCheckAndCorrectEndsWithItsSummaryAndTheCloseEndsTheProgram) {
  const std::string src = session->ShortFolder() + "/src", dst = session->ShortFolder() + "/dst";
  fs::create_directories(src);
  fs::create_directories(dst);
  // The fonts: a real one, a clean small one, one with an open contour that
  // the check closes, and a file that is no font at all.
  const std::string serif = session->ImportFont(kSerif);
  ASSERT_FALSE(serif.empty()) << session->Error();
  fs::copy_file(serif, src + "/LiberationSerif-Regular.be");
  write_font(src + "/clean.be", Format::BE, {{65, kClosedSquare}, {66, kBigSquare}});
  write_font(src + "/open.be", Format::BE, {{65, kOpenSquare}, {66, kClosedSquare}});
  std::ofstream(src + "/broken.be", std::ios::binary) << std::string(300, '\x7f');
  // As the list sorts them, after its "[..]" (the folder above).
  const std::vector<std::string> names = {"broken.be", "clean.be", "LiberationSerif-Regular.be", "open.be"};

  ASSERT_TRUE(session->StartProgram({})) << session->Error();
  ASSERT_NE(session->WaitForTitle("^TVX Orlisk$", 30000), 0u) << session->Output();
  // The splash goes with the first click (on the options text, which does
  // nothing else).
  auto options = Control(kOptionsText);
  ASSERT_TRUE(options.has_value()) << "the dialog's window list has no options text";
  session->FocusMainWindow();
  session->Click(options->cx(), options->cy(), 800);
  session->Shot("1-started");

  ChooseFolder(kSourceBrowse, src);
  ChooseFolder(kTargetBrowse, dst);
  // The source list shows the four files (and the folders); a click on the first and a
  // shift-click on the last select them all.
  std::vector<WindowEntry> rows;
  for (int attempt = 0; attempt < 50 && rows.size() < names.size(); ++attempt) {
    rows.clear();
    bool inList = false;
    int listDepth = 0;
    for (const WindowEntry& e : session->Windows()) {
      if (e.id == kSourceList && e.cls != "list-item") inList = true, listDepth = e.depth;
      else if (inList && e.cls == "list-item" && e.text.rfind("[", 0) != 0) rows.push_back(e);
      else if (inList && e.depth <= listDepth) inList = false;
    }
    if (rows.size() < names.size()) orl::desktop::Sleep(200);
  }
  ASSERT_EQ(rows.size(), names.size()) << "the source list does not show the folder's fonts";
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(rows[i].text, names[i]);
  session->FocusMainWindow();
  session->Click(rows.front().cx(), rows.front().cy(), 500);
  session->ClickWith("shift", rows.back().cx(), rows.back().cy(), 500);
  session->Shot("2-selected");

  // Check and Correct; the batch has ended when the button is enabled again
  // and the fonts that could be corrected are in the target folder.
  auto run = Control(kCheckAndCorrect, true);
  ASSERT_TRUE(run.has_value()) << "Check and Correct is not enabled with four fonts selected";
  session->Click(run->cx(), run->cy(), 1000);
  bool ended = false;
  for (int i = 0; i < 600 && !ended; ++i) {
    ended = fs::exists(dst + "/open.be") && fs::exists(dst + "/clean.be") &&
            fs::exists(dst + "/LiberationSerif-Regular.be") && Control(kCheckAndCorrect, true, 200).has_value();
    if (!ended) orl::desktop::Sleep(200);
  }
  session->Shot("3-batch-done");
  ASSERT_TRUE(ended) << "the batch did not end\n" << session->Output();
  EXPECT_FALSE(fs::exists(dst + "/broken.be"));
  EXPECT_TRUE(same(read_font(dst + "/open.be", Format::BE)[65], kClosedSquare)) << "the open contour stayed open";

  // Save Listing: the save dialog, the full path typed over its name.
  auto save = Control(kSaveListing, true);
  ASSERT_TRUE(save.has_value());
  session->FocusMainWindow();
  session->Click(save->cx(), save->cy(), 800);
  const unsigned long dialog = session->WaitForTitle("^Save As$|^Save|[Ll]isting");
  ASSERT_NE(dialog, 0u) << "no save dialog after Save Listing";
  session->Focus(dialog);
  const std::string listing = session->ShortFolder() + "/listing.txt";
  session->Keys({"ctrl+a"});
  session->Type(listing);
  session->Keys({"Return"}, 1000);
  for (int i = 0; i < 50 && !fs::exists(listing); ++i) orl::desktop::Sleep(200);
  ASSERT_TRUE(fs::exists(listing)) << "Save Listing wrote nothing";
  const std::vector<std::string> lines = Lines(orl::desktop::ReadAll(listing));
  // The summary line comes just before "End of batch processing." and the
  // closing time stamp.
  auto end = std::find(lines.begin(), lines.end(), "End of batch processing.");
  ASSERT_NE(end, lines.end()) << orl::desktop::ReadAll(listing);
  ASSERT_NE(end, lines.begin());
  // open.be and Liberation Serif have characters the default checks correct.
  EXPECT_EQ(*(end - 1), "= 3 files done, 2 corrected, 1 failed: \"" + src + "/broken.be\"");
  session->Shot("4-saved");

  // The window manager's close ends the program with status 0 and keeps
  // its settings.
  ASSERT_TRUE(session->CloseMainWindow()) << session->Error();
  const std::optional<int> status = session->WaitForExit(20000);
  if (!status) session->Shot("not-ended");
  ASSERT_TRUE(status.has_value()) << "the program did not end after the close\n" << session->Output();
  EXPECT_EQ(*status, 0) << session->Output();
  bool settings = false;
  for (const auto& e : fs::recursive_directory_iterator(session->Home()))
    settings = settings || e.path().filename() == "Orlisk.prf";
  EXPECT_TRUE(settings) << "the close did not store the settings";
}

}  // namespace
