// The batch loop driven through the dialog: files added by button, by drop
// and from a directory, the listing lines in order, the per-file hooks,
// the questions and the cancel flag, and the settings across a reopening.
#include <gtest/gtest.h>

#include "pipeline/basetool/tests/wrxbase_test_tool.h"
#include "platform/core/msgbox.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"
#include "platform/gui/time.h"

namespace {

using orl::gui::test::DialogDriver;

constexpr std::time_t kNow = 1766318400;  // a fixed clock for the time stamps

// Each test works in source and target folders and with a settings file that carry its own name,
// so the files of one test do not reach another.
class BaseToolBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    // The clock is set for the whole process, not for the tool, so TearDown has to clear it again
    // with an empty function.
    orl::gui::SetClockForTesting([] { return kNow; });
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    src = fresh_dir(test + "/src");
    dst = fresh_dir(test + "/dst");
    // The name comes first because the unlink below takes the path from m_strSettingsFile.
    tool.SetSettingsFileName(("WRXBase-" + test + ".prf").c_str());
    ::unlink(tool.m_strSettingsFile);  // every run starts without settings
  }
  void TearDown() override { orl::gui::SetClockForTesting({}); }

  // Three sources a.be, b.be, c.be.
  std::vector<std::string> three_sources() {
    std::vector<std::string> out;
    for (const char* n : {"a", "b", "c"}) {
      out.push_back(src + n + ".be");
      write_file(out.back(), std::string("font ") + n);
    }
    return out;
  }
  // Selects the files in A and the target folder, then runs the batch.
  void run_on(const std::vector<std::string>& files) {
    for (const std::string& f : files) tool.m_pInputSelA->OnButtonAddFile(f.c_str(), 1);
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    tool.RunBatch();
  }
  // With the clock fixed, the stamp that opens a listing and the one that closes it are the same
  // text, so one helper serves both.
  std::string stamp() const {
    return "WRX Base 0.00.000 : " + CTime(kNow).Format("%b-%d-%Y %X");
  }
  // One listing entry holds several lines joined by newlines: two here, three in end(). Tests that
  // index the listing count entries, not lines.
  std::string start(const std::string& s, const std::string& t) const {
    return "+ font file conversion is being started\n+ input: \"" + s + "\"\n+ output: \"" + t + "\"";
  }
  // Mirrors start(): output is named before input, and the closing sentence comes last.
  std::string end(const std::string& s, const std::string& t) const {
    return "- output: \"" + t + "\"\n- input: \"" + s + "\"\n- font file conversion has been finished";
  }

  AppInit init;  // the Qt application first: the tool's resources need it
  TestTool tool;
  std::string src, dst;
};

TEST_F(BaseToolBatch, ThreeFilesListInOrderWithEachHookOnce) {
  const auto files = three_sources();
  orl::MessageBoxRecorder boxes;
  // The callback runs while the dialog is open and leaves it through Quit; the checks after
  // RunModal then read what the tool object still holds.
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    EXPECT_FALSE(d.Enabled(kIdSaveListing)) << "no listing has ended yet";
    run_on(files);
    EXPECT_TRUE(d.Enabled(kIdSaveListing)) << "enabled once the first listing is closed";
    EXPECT_TRUE(d.Enabled(kIdApplyTool));
    d.SavePng(std::string(ORL_BINARY_DIR) + "/checker/basetool_dialog.png");
    d.Click(kIdQuit);
  });
  EXPECT_TRUE(boxes.boxes().empty());
  // The number after EndFile is the file's result: 0 for a file that was done. The overwrite test
  // below shows 1 for a refused file and 2 for a cancelled one.
  const std::vector<std::string> want_calls = {
      "BeginBatch",    "BeginFile a.be", "ProcessFile a.be", "EndFile a.be 0", "BeginFile b.be", "ProcessFile b.be",
      "EndFile b.be 0", "BeginFile c.be", "ProcessFile c.be", "EndFile c.be 0", "EndBatch 0"};
  EXPECT_EQ(tool.calls, want_calls);
  // These four entries open the listing of a batch that gets under way, so the first entry about a
  // file has index 4. Other tests rely on that index.
  std::vector<std::string> want = {stamp(), "Batch processing is being started.",
                                   "* em-square of output font files is 1000",
                                   "* using character layout and code page standards"};
  for (const std::string& f : files) {
    // src and dst both end in a separator, so cutting src off the front of the source path leaves
    // "a.be", which is appended to dst.
    const std::string t = dst + f.substr(src.size());
    want.push_back(start(f, t));
    want.push_back(end(f, t));
    // The test tool's operation copies the source, so equal contents show that the right source
    // went to the right target.
    EXPECT_EQ(read_file(t), read_file(f));
  }
  want.push_back("= 3 files done, 0 failed");
  want.push_back("End of batch processing.");
  want.push_back(stamp());
  EXPECT_EQ(tool.Listing(), want);
  // The total stays at 3 after the batch, while the number of files left has counted down to 0.
  EXPECT_EQ(tool.m_nFilesA, 3);
  EXPECT_EQ(tool.m_nFilesALeft, 0);
  EXPECT_EQ(tool.m_bBusy, 0);
}

TEST_F(BaseToolBatch, CancelByTheOperationStopsAfterTheCurrentFile) {
  const auto files = three_sources();
  // n is the running number of the file in work, so the flag is raised in the middle of b.be, the
  // second of three files.
  tool.during = [](TestTool& t, int n) {
    if (n == 2) t.m_bCancel = 1;
  };
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    run_on(files);
    d.Click(kIdQuit);
  });
  // The flag does not interrupt the operation: b.be still counts as processed here, although the
  // listing reports it as failed.
  EXPECT_EQ(tool.processed, 2);
  // Entries 0 to 3 are the opening ones and 4 is the start of a.be, so its end is entry 5, the
  // start of b.be 6 and the cancel note 7.
  const auto listing = tool.Listing();
  ASSERT_GE(listing.size(), 7u);
  // a ends normally, b's end line is the cancel note, c is never started.
  EXPECT_EQ(listing[5], end(files[0], dst + "a.be"));
  EXPECT_EQ(listing[6], start(files[1], dst + "b.be"));
  EXPECT_EQ(listing[7], "*** note: batch processing canceled by user ***");
  // The cancelled file is counted and named as failed; c.be, which was never started, appears in
  // neither number. A count of one gives "file", not "files".
  EXPECT_EQ(listing[8], "= 1 file done, 1 failed: \"" + files[1] + "\"");
  EXPECT_EQ(listing[9], "End of batch processing.");
  EXPECT_FALSE(exists(dst + "c.be"));
  // Cancelling also brings the number of files left to 0, though c.be was not run.
  EXPECT_EQ(tool.m_nFilesALeft, 0);
}

TEST_F(BaseToolBatch, OverwriteQuestionYesNoAndCancel) {
  const auto files = three_sources();
  // With a file already at each of the three target paths, each source could raise the overwrite
  // question.
  for (const char* n : {"a", "b", "c"}) write_file(dst + n + ".be", "old");
  {
    // Yes for a: no further question in this batch; every target replaced.
    orl::MessageBoxRecorder boxes({IDYES});
    orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
      run_on(files);
      // One box for three existing targets: the Yes given for a.be also covers b.be and c.be.
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, "The output file \"" + dst +
                                           "a.be\" is already existing. Do you want to overwrite this file and all "
                                           "files that may follow?");
      EXPECT_EQ(boxes.boxes()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
      EXPECT_EQ(read_file(dst + "c.be"), "font c");
      // The first batch has replaced the targets, so they are set back to "old"; otherwise the
      // check at the end could not tell whether the second batch wrote anything.
      for (const char* n : {"a", "b", "c"}) write_file(dst + n + ".be", "old");
      // A new batch asks again: No for a (listed, skipped), Cancel for b.
      boxes.clear();
      // Answers are used in the order they are pushed: No goes to the question for a.be, Cancel to
      // the one for b.be.
      boxes.push_answer(IDNO);
      boxes.push_answer(IDCANCEL);
      // Clearing the record of hooks leaves just the second batch to compare with want_calls.
      tool.calls.clear();
      // The files of the first batch are taken off the selection before run_on adds the same three
      // again.
      tool.m_pInputSelA->OnButtonRemove(2, nullptr, 1);
      run_on(files);
      EXPECT_EQ(boxes.boxes().size(), 2u);
      d.Click(kIdQuit);
    });
  }
  // A refused file still gets BeginFile and EndFile, but no ProcessFile. Cancel at b.be ends the
  // loop before c.be begins, and EndBatch is called all the same.
  const std::vector<std::string> want_calls = {"BeginBatch", "BeginFile a.be", "EndFile a.be 1", "BeginFile b.be",
                                               "EndFile b.be 2", "EndBatch 0"};
  EXPECT_EQ(tool.calls, want_calls);
  const auto listing = tool.Listing();
  // Nine entries: four opening ones, the refusal, the cancel note, the summary, the end line and
  // the stamp. Neither file has a start or end entry, and nothing of the first batch is left in
  // the listing.
  ASSERT_EQ(listing.size(), 9u);
  EXPECT_EQ(listing[4], "*** note: user refused to overwrite existing file \"" + dst + "a.be\" ***");
  EXPECT_EQ(listing[5], "*** note: batch processing canceled by user ***") << "exactly one cancel line";
  EXPECT_EQ(listing[6], "= 0 files done, 2 failed: \"" + files[0] + "\", \"" + files[1] + "\"");
  EXPECT_EQ(listing[7], "End of batch processing.");
  for (const char* n : {"a", "b", "c"}) EXPECT_EQ(read_file(dst + n + ".be"), "old") << "no target replaced";
}

TEST_F(BaseToolBatch, BadInputsAreListedAndSkipped) {
  auto files = three_sources();
  const std::string unknown = src + "notes.txt";
  write_file(unknown, "not a font");
  files.push_back(unknown);
  files.push_back(src + "gone.be");
  // The file has to exist while it is added to the selection; it is removed just before RunBatch,
  // so it is the batch that finds it missing.
  write_file(files.back(), "x");
  orl::MessageBoxRecorder boxes;
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    for (const std::string& f : files) tool.m_pInputSelA->OnButtonAddFile(f.c_str(), 1);
    ::unlink(files.back().c_str());
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    tool.RunBatch();
    d.Click(kIdQuit);
  });
  EXPECT_EQ(tool.processed, 3) << "the three good files are still done";
  const auto listing = tool.Listing();
  // Searches the whole listing, since this test is about which errors are listed and not about
  // their positions.
  auto has = [&](const std::string& line) { return std::find(listing.begin(), listing.end(), line) != listing.end(); };
  EXPECT_TRUE(has("*** error: input file \"" + src + "gone.be\" not found ***"));
  EXPECT_TRUE(has("*** error: input file \"" + unknown + "\" is not a font file of a known format ***"));
  EXPECT_EQ(tool.m_nFilesALeft, 0) << "skipped files count down too";
  EXPECT_FALSE(exists(dst + "gone.be"));
  // A target takes its extension from the output filter and not from its source, which is why
  // notes.be is looked for rather than notes.txt.
  EXPECT_FALSE(exists(dst + "notes.be"));
}

TEST_F(BaseToolBatch, BatchRefusals) {
  orl::MessageBoxRecorder boxes;
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    // No file selected: box 209, line 222, no time stamp.
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    tool.RunBatch();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Sorry, no file selected for this operation.");
    // A batch refused before it starts has this error as its whole listing, without the opening
    // entries or a summary.
    EXPECT_EQ(tool.Listing(), std::vector<std::string>{"*** error: no file selected for this operation ***"});
    EXPECT_TRUE(d.Enabled(kIdApplyTool)) << "the buttons come back";
    // A source that is its own target: 211; OK lists 212 and goes on.
    const std::string same = dst + "same.be";
    write_file(same, "x");
    boxes.clear();
    boxes.push_answer(IDOK);
    tool.m_pInputSelA->OnButtonAddFile(same.c_str(), 1);
    tool.RunBatch();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    // Index 4 follows the four opening entries: this question comes up inside a running batch,
    // unlike the refusal above, which leaves a single line.
    EXPECT_EQ(tool.Listing()[4], "*** error: at least two source/target files are the same \"" + same + "\" ***");
    // Check only: no same-file question, no overwrite question.
    boxes.clear();
    // same.be is still selected, so this run meets the same clash of paths again and differs only
    // in the flag.
    tool.m_bCheckOnly = 1;
    tool.RunBatch();
    EXPECT_TRUE(boxes.boxes().empty());
    d.Click(kIdQuit);
  });
  // The count runs over all three RunBatch calls of this test, and just one of them got a file as
  // far as the operation.
  EXPECT_EQ(tool.processed, 1);
}

TEST_F(BaseToolBatch, PairsOfFilesAndTheLayoutCheck) {
  const auto files = three_sources();
  write_file(src + "z.zk", "zk");
  orl::MessageBoxRecorder boxes({IDOK});
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    // Giving the tool a second selection makes it work on pairs. B is still empty here while A
    // gets one file, so the counts 1 and 0 differ.
    tool.m_pInputSelB = std::make_unique<CPathColMemory>(&tool, kSelAllFiles | kSelMultiFile, src.c_str(), nullptr);
    // Different numbers of A and B files: box 221, line 210, no file run.
    tool.m_pInputSelA->OnButtonAddFile(files[0].c_str(), 1);
    tool.RunBatch();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(tool.Listing(), std::vector<std::string>{"*** error: different number of source files A and B ***"});
    // Pairs: (a.be, b.be) runs with both sources on its line; (c.be, z.zk)
    // differ in format: 244, OK lists 245 and skips the pair.
    boxes.clear();
    boxes.push_answer(IDOK);
    // The refused batch left a.be in A, so A now holds a.be and c.be. B gets b.be and z.zk, and
    // files at the same position form a pair.
    tool.m_pInputSelA->OnButtonAddFile(files[2].c_str(), 1);
    tool.m_pInputSelB->OnButtonAddFile(files[1].c_str(), 1);
    tool.m_pInputSelB->OnButtonAddFile((src + "z.zk").c_str(), 1);
    tool.RunBatch();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
              "Sorry, the requested operation can only be performed with input files of the same font format.");
    // The pair a.be and b.be alone reached the operation; a pair counts as one.
    EXPECT_EQ(tool.processed, 1);
    const auto listing = tool.Listing();
    EXPECT_NE(std::find(listing.begin(), listing.end(), "*** error: input files differ in font format ***"),
              listing.end());
    // The B counters behave like those of A: the total stays, and the number left reaches 0
    // although the second pair was skipped.
    EXPECT_EQ(tool.m_nFilesB, 2);
    EXPECT_EQ(tool.m_nFilesBLeft, 0);
    // Without the standard layout, a layout file without the key columns
    // refuses the batch: box 130 with the file and key, line 112.
    tool.m_pInputSelB.reset();
    tool.m_bUseStandardLayout = 0;
    // With no layout selector, the layout file is looked for in m_strLayoutDir under the name
    // glimret.cha, as the box text below shows.
    tool.m_pLayoutSelector.reset();
    tool.m_strLayoutDir = src.c_str();  // no glimret.cha there
    boxes.clear();
    tool.RunBatch();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The character layout file \"" + src +
                                         "glimret.cha\" is missing or invalid or does not contain the encoding keys "
                                         "\"ANNumLat1\" or \"PSName\".");
    EXPECT_EQ(tool.Listing(), std::vector<std::string>{"*** error: missing or invalid character layout file ***"});
    d.Click(kIdQuit);
  });
}

TEST_F(BaseToolBatch, FilesByButtonDropAndDirectory) {
  const auto files = three_sources();
  // The capital extension tests that the filter ignores case; the text file must be passed over by
  // each filter entry used below.
  write_file(src + "d.ZK", "zk");
  write_file(src + "e.txt", "text");
  orl::MessageBoxRecorder boxes;
  orl::gui::test::ScriptedFileDialogs dialogs;
  orl::gui::FileDialogAnswer pick;
  pick.ok = true;
  // Given as c.be before a.be, against the alphabet, as a user may pick them.
  pick.paths = {files[2], files[0]};
  dialogs.Push(pick);
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    // By button: the files the file dialog gives, in alphabetical order.
    d.Click(kIdApplyTool);
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(tool.processed, 2);
    EXPECT_EQ(tool.m_pInputSelA->LoopCount(), 0) << "A is emptied after the batch";
    // By drop: exactly the dropped files, whatever A held.
    tool.m_pInputSelA->OnButtonAddFile(files[0].c_str(), 1);
    tool.calls.clear();
    orl::gui::test::DropFiles(tool, {files[1], src + "d.ZK"});
    // The batch runs from the event loop after the drop, so events are pumped until the last hook
    // is EndBatch. rfind with position 0 is a test for a prefix, which leaves the number after the
    // name open.
    ASSERT_TRUE(orl::gui::test::PumpUntil([&] { return !tool.calls.empty() && tool.calls.back().rfind("EndBatch", 0) == 0; }));
    // Call 0 is BeginBatch and each file takes three calls, so the second file begins at 4, and
    // two files make 1 + 2 * 3 + 1 = 8 calls.
    EXPECT_EQ(tool.calls[1], "BeginFile b.be");
    EXPECT_EQ(tool.calls[4], "BeginFile d.ZK");
    EXPECT_EQ(tool.calls.size(), 8u);
    EXPECT_EQ(tool.m_pInputSelA->LoopCount(), 0);
    // From a directory, through the input filter: by extension (without
    // regard to case), one entry or all fonts.
    CPathSelDCFL folder(&tool, -1, -1, -1, kSelAllFiles, src.c_str(), tool.m_pInputFilter.get());
    tool.m_pInputFilter->SetFltIndex(1);  // *.be
    tool.m_pInputSelA->OnButtonAddFiles(&folder, 1);
    // a.be, b.be and c.be match; d.ZK does not belong to this entry.
    EXPECT_EQ(tool.m_pInputSelA->LoopCount(), 3);
    // A is emptied first, so the next count comes from the second filter entry alone.
    tool.m_pInputSelA->OnButtonRemove(2, nullptr, 1);
    tool.m_pInputFilter->SetFltIndex(6);  // all fonts
    tool.m_pInputSelA->OnButtonAddFiles(&folder, 1);
    EXPECT_EQ(tool.m_pInputSelA->LoopCount(), 4) << "the .txt file stays out";
    d.Click(kIdQuit);
  });
  // Two files by button and two by drop. Adding files from the directory fills A but starts no
  // batch.
  EXPECT_EQ(tool.processed, 4);
}

TEST_F(BaseToolBatch, PendingFilesRunOnceAndAboutOpens) {
  const auto files = three_sources();
  using namespace orl::res;
  // The About dialog must be registered before either command can open it. Its OK button is what
  // the callback below clicks.
  AddDialog(DialogTemplate(100, 0, 0, 217, 52, "About WRXBase", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU)
                .Add(DefPushButton("OK", IDOK, 178, 31, 32, 14)));
  int abouts = 0;
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    tool.AddInputFile(files[0].c_str());
    tool.AddInputFile(files[1].c_str());
    // Adding only queues the files; nothing runs until RunPending.
    EXPECT_EQ(tool.m_nPending, 2);
    tool.RunPending();
    EXPECT_EQ(tool.processed, 2);
    EXPECT_EQ(tool.m_nPending, 0);
    // The pending files do not stay behind in A, so a later batch would not run them again.
    EXPECT_EQ(tool.m_pInputSelA->LoopCount(), 0);
    tool.RunPending();
    EXPECT_EQ(tool.processed, 2) << "nothing pending: no batch";
    // The system menu's About entry (command 16) and the About button.
    for (int i = 0; i < 2; ++i) {
      // The handler is set up before the command, because the About dialog opens and closes while
      // the command is still being carried out.
      orl::gui::test::ExpectModal([&](DialogDriver& about) {
        ++abouts;
        about.Click(IDOK);
      });
      // The first pass goes through the system menu and the second through the button; abouts then
      // has to be 2.
      if (i == 0) {
        EXPECT_TRUE(d.SystemMenuCommand(16));
      } else {
        d.Click(kIdAbout);
      }
    }
    d.Click(kIdQuit);
  });
  EXPECT_EQ(abouts, 2);
}

TEST_F(BaseToolBatch, SettingsSurviveQuitAndReopen) {
  orl::gui::test::RunModal(tool, [&](DialogDriver& d) {
    EXPECT_EQ(tool.m_nBodySize, 1000u) << "first start: the defaults";
    EXPECT_EQ(tool.m_bUseStandardLayout, 1);
    // The values differ from the defaults checked above, 2048 against 1000 and 0 against 1, so a
    // setting that was not saved would come back as its default and be noticed.
    tool.m_nBodySize = 2048;
    tool.m_bUseStandardLayout = 0;
    tool.m_strExportDir = "/exports";
    tool.m_nExportFormat = 2;
    tool.m_nExportPathCount = 3;
    tool.m_ExportPaths = {"/p/one", "/p/two", "/p/three"};
    tool.m_pOutputSel->SetDirectory(dst.c_str());
    tool.m_pOutputFilter->SetFltIndex(2);
    // Quitting writes the settings file, which is why it is read only after RunModal has returned.
    d.Click(kIdQuit);
  });
  const std::string prf = tool.m_strSettingsFile.str();
  const std::string text = read_file(prf);
  const std::size_t count = text.find("FltPathsCount=3");
  ASSERT_NE(count, std::string::npos) << text;
  // The count has to stand before the paths, and the paths in rising order. The keys count from 1,
  // so ExportPath_3 is m_ExportPaths[2].
  EXPECT_LT(count, text.find("ExportPath_1=/p/one"));
  EXPECT_LT(text.find("ExportPath_1"), text.find("ExportPath_2"));
  EXPECT_LT(text.find("ExportPath_2"), text.find("ExportPath_3=/p/three"));

  TestTool again;
  // The function takes a bare file name, so the folder is cut off the full path. This points a
  // fresh tool at the file that the first one wrote.
  again.SetSettingsFileName(prf.substr(prf.find_last_of('/') + 1).c_str());
  orl::gui::test::RunModal(again, [&](DialogDriver& d) {
    EXPECT_EQ(again.m_nBodySize, 2048u);
    EXPECT_EQ(again.m_bUseStandardLayout, 0);
    EXPECT_EQ(again.m_strExportDir, "/exports");
    EXPECT_EQ(again.m_nExportFormat, 2);
    // An ASSERT, because the next line indexes the third path.
    ASSERT_EQ(again.m_nExportPathCount, 3);
    EXPECT_EQ(again.m_ExportPaths[2], "/p/three");
    EXPECT_EQ(again.m_pOutputSel->GetDirectory(), dst.c_str());
    EXPECT_EQ(again.m_pOutputFilter->GetFltIndex(), 2);
    // A file whose count is 0 leaves no export paths.
    again.m_nExportPathCount = 0;
    d.Click(kIdQuit);
  });
  TestTool third;
  third.SetSettingsFileName(prf.substr(prf.find_last_of('/') + 1).c_str());
  orl::gui::test::RunModal(third, [&](DialogDriver& d) {
    EXPECT_TRUE(third.m_ExportPaths.empty());
    d.Click(kIdQuit);
  });
}

TEST_F(BaseToolBatch, ModuleMessagesAndTemporaryFiles) {
  const std::string msgs = src + "module.txt";
  // The length must be given because the text holds a zero byte: a, CR, LF, b, NUL, c, LF make 7.
  // Without it the string would end after b.
  write_file(msgs, std::string("a\r\nb\0c\n", 7));
  std::vector<std::string> temps;
  std::string tempdir;
  {
    // The inner block ends the tool's life before the checks below, since its destructor is what
    // they test.
    TestTool local;
    orl::gui::test::RunModal(local, [&](DialogDriver& d) {
      local.LogBegin();
      local.ListModuleMessages(msgs.c_str());
      local.ListModuleMessages((src + "none.txt").c_str());
      // The second call, for a file that does not exist, adds nothing. From the first, CR LF ends
      // a line like LF, the zero byte turns into a space, and the LF at the end leaves one empty
      // entry.
      const std::vector<std::string> want = {"*** warning : messages received from conversion module ***", "a",
                                             "b c", "", "*** end of messages ***"};
      EXPECT_EQ(local.Listing(), want);
      for (const CString& t : local.m_strTempFiles) {
        EXPECT_FALSE(t.IsEmpty());
        temps.push_back(t.str());
        // The tool only reserves these names, so the test writes the files itself to give the
        // destructor something to remove.
        write_file(t.str(), "scratch");
      }
      tempdir = local.m_strTempDir.str();
      // This file is not one of m_strTempFiles, so the directory can only go if its other contents
      // are removed too.
      write_file(tempdir + "work.tmp", "scratch");
      d.Click(kIdQuit);
    });
  }
  for (const std::string& t : temps) EXPECT_FALSE(exists(t)) << t;
  EXPECT_FALSE(exists(tempdir)) << "the destructor removes the temporary directory";
}

}  // namespace
