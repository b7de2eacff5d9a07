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
#include "outside/contourcheck/tests/real_fonts.h"
#include "checker/orlisk_app.h"
#include "checker/orlisk_dlg.h"
#include "checker/orlisk_resources.h"
#include "checker/sample_dlg.h"
#include "checker/samples/sample_folder.h"
#include "checker/splash_wnd.h"
#include "platform/core/msgbox.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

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

  // Each batch sums itself up before its end: Check corrects nothing and
  // says nothing of corrections; Check and Correct counts the fonts it
  // corrected.
  ASSERT_GE(checked.size(), 3u);
  ASSERT_GE(corrected.size(), 3u);
  EXPECT_EQ(checked[checked.size() - 3], "= 2 files done, 1 failed: \"" + src + "broken.be\"");
  EXPECT_EQ(corrected[corrected.size() - 3], "= 2 files done, 2 corrected, 1 failed: \"" + src + "broken.be\"");
}

// A font the check finds clean is done but not corrected.
TEST_F(OrliskDialog, TheSummaryCountsOnlyTheFontsWithCorrectedCharacters) {
  write_font(src + "clean.be", Format::BE, {{65, kClosedSquare}, {66, kBigSquare}});
  COrliskDlg dlg;
  std::vector<std::string> lines;
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "clean.be", src + "two.be"}, dst);
    d.Click(IDOK);
    lines = listing(dlg);
    d.Click(IDCANCEL);
  });
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "= 2 files done, 1 corrected, 0 failed");
  EXPECT_EQ(lines[lines.size() - 2], "End of batch processing.");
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

// The first start (no source directory stored) shows the sample fonts'
// folder and its fonts; a directory the user chose wins at the next start.
TEST_F(OrliskDialog, TheFirstStartShowsTheSampleFontsFolder) {
  const std::string samples = orlisk::SampleFontDir();
  fs::create_directories(samples);
  fs::copy_file(src + "one.be", samples + "/DejaVuSans.be", fs::copy_options::overwrite_existing);
  auto shown = [](COrliskDlg& dlg, std::string* dir, std::vector<std::string>* files) {
    CString text;
    dlg.m_SourceDir.GetWindowText(text);
    *dir = text.GetString();
    files->clear();
    for (int i = 0; i < dlg.m_SourceList.GetItemCount(); ++i) files->push_back(dlg.m_SourceList.GetItemText(i, 0));
  };
  std::string first_dir, second_dir;
  std::vector<std::string> first_files, second_files;
  {
    COrliskDlg dlg;
    RunModal(dlg, [&](DialogDriver& d) {
      shown(dlg, &first_dir, &first_files);
      dlg.m_pInputSelA->SetDirectory(src.c_str());
      d.Click(IDCANCEL);  // Quit stores the directory
    });
  }
  COrliskDlg again;
  RunModal(again, [&](DialogDriver& d) {
    shown(again, &second_dir, &second_files);
    d.Click(IDCANCEL);
  });
  fs::remove_all(samples);
  EXPECT_EQ(first_dir, samples + "/");
  EXPECT_NE(std::find(first_files.begin(), first_files.end(), "DejaVuSans.be"), first_files.end());
  EXPECT_EQ(second_dir, src);
  EXPECT_NE(std::find(second_files.begin(), second_files.end(), "one.be"), second_files.end());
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

// "Check and Correct" of DejaVu Sans as a BE font (every glyph of the
// TrueType font, character number = glyph index + 1) with every BE check
// on, through the shown dialog, timed: run it headless and on a display to
// compare what the listing costs there.
TEST_F(OrliskDialog, TimedCheckAndCorrectOfDejaVuSans) {
  std::string why;
  const std::string font = contourcheck::test::be_font("DejaVuSans", &why);
  ASSERT_FALSE(font.empty()) << why;
  fs::copy_file(font, src + "DejaVuSans.be");
  COrliskDlg dlg;
  double seconds = 0;
  std::size_t lines = 0;
  RunModal(
      dlg,
      [&](DialogDriver& d) {
        orlisk::BEOptionSet& o = dlg.m_BE;
        for (std::int32_t* sw : {&o.CheckOpenContours, &o.CheckDoubleContours, &o.CheckEmptyContours, &o.CheckAlignedLines,
                        &o.CheckDoublePoints, &o.CheckSingleStart, &o.CheckPeaks, &o.CheckZigZags})
          *sw = 1;
        select(dlg, {src + "DejaVuSans.be"}, dst);
        const auto t0 = std::chrono::steady_clock::now();
        d.Click(IDOK);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        lines = listing(dlg).size();
        d.SavePng(output_dir() + "/orlisk_dejavu_batch.png");
        d.Click(IDCANCEL);
      },
      600000);
  EXPECT_GT(lines, 6000u);
  std::cout << "Check and Correct of DejaVu Sans (" << lines << " listing entries) on "
            << QGuiApplication::platformName().toStdString() << ": " << seconds << " s\n";
  RecordProperty("dejavu_check_seconds", std::to_string(seconds));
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

namespace {

// A press and release of the left button on a control, queued as the
// window system queues what the user does while the program works.
void queue_click(DialogDriver& d, int id) {
  QWidget* w = d.Control(id);
  ASSERT_NE(w, nullptr);
  const QPointF at = QRectF(w->rect()).center();
  const QPointF global = w->mapToGlobal(at);
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                 Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                 Qt::NoButton, Qt::NoModifier));
}

void queue_key(QWidget* w, int key) {
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
  QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// Clicks that reach a busy dialog are dropped: the About box must not open
// when the batch has ended.
TEST_F(OrliskDialog, ClicksMadeDuringABatchDoNotActAfterIt) {
  COrliskDlg dlg;
  int about_opened = 0;
  bool open_after = true, opened_by_queued_click = true;
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "one.be", src + "two.be"}, dst);
    orl::gui::test::ExpectModal([&](DialogDriver& a) {
      ++about_opened;
      a.Click(IDOK);
    });
    queue_click(d, kIdAbout);
    queue_click(d, orlisk::IDC_CHECK);
    d.Click(orlisk::IDC_CHECK);
    orl::gui::test::Pump(100);
    open_after = dlg.IsModal() != FALSE;
    opened_by_queued_click = about_opened > 0;
    // An unused script would answer the next dialog: take it away with a
    // real About.
    if (about_opened == 0) d.Click(kIdAbout);
    d.Click(IDCANCEL);
  });
  EXPECT_TRUE(open_after);
  EXPECT_FALSE(opened_by_queued_click);
  EXPECT_EQ(about_opened, 1) << "the About clicked after the batch opens";
  std::vector<std::string> lines = listing(dlg);
  EXPECT_EQ(count_of(lines, "Batch processing is being started."), 1) << "the queued Check does not run again";
}

// Escape or the close box during a batch cancels it after the current
// file; the dialog stays open.
TEST_F(OrliskDialog, EscapeOrTheCloseBoxDuringABatchCancelsItAfterTheCurrentFile) {
  for (int way = 0; way < 2; ++way) {
    COrliskDlg dlg;
    std::vector<std::string> lines;
    bool open_after = false;
    RunModal(dlg, [&](DialogDriver& d) {
      select(dlg, {src + "one.be", src + "two.be"}, dst);
      if (way == 0)
        queue_key(d.Control(orlisk::IDC_CHECK), Qt::Key_Escape);
      else
        QCoreApplication::postEvent(d.Window().GetWidget(), new QCloseEvent);
      d.Click(orlisk::IDC_CHECK);
      orl::gui::test::Pump(100);
      lines = listing(dlg);
      open_after = dlg.IsModal() != FALSE;
      d.Click(IDCANCEL);
    });
    SCOPED_TRACE(way == 0 ? "Escape" : "close box");
    EXPECT_TRUE(open_after) << "the program did not quit after the batch";
    EXPECT_EQ(count_of(lines, "*** note: batch processing canceled by user ***"), 1);
    EXPECT_EQ(count_of(lines, "+ checking font file \"" + src + "one.be\" without correcting"), 1);
    EXPECT_EQ(count_of(lines, "+ checking font file \"" + src + "two.be\" without correcting"), 0);
  }
}

// A selected font that went away before the batch is listed as missing; a
// batch of damaged fonts runs without a box.
TEST_F(OrliskDialog, AMissingFontIsListedAndDamagedFontsNeedNoAnswer) {
  COrliskDlg dlg;
  std::vector<std::string> lines;
  write_font(src + "gone.be", Format::BE, {{65, kOpenSquare}});
  for (int i = 0; i < 3; ++i) std::ofstream(src + "bad" + std::to_string(i) + ".be") << std::string(5000, '#');
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "gone.be"}, dst);
    fs::remove(src + "gone.be");
    d.Click(orlisk::IDC_CHECK);
    lines = listing(dlg);
    select(dlg, {src + "bad0.be", src + "bad1.be", src + "bad2.be"}, dst);
    d.Click(orlisk::IDC_CHECK);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(count_of(lines, "*** error: input file \"" + src + "gone.be\" not found ***"), 1);
  EXPECT_EQ(count_of(lines, "*** error: no file selected for this operation ***"), 0);
  std::vector<std::string> captions;
  for (const auto& b : boxes.boxes()) captions.push_back(b.caption + ": " + b.text);
  EXPECT_TRUE(captions.empty()) << captions.front();
  const std::vector<std::string> bad = listing(dlg);
  EXPECT_EQ(std::count_if(bad.begin(), bad.end(), [](const std::string& l) { return l.rfind("*** error: font file", 0) == 0; }),
            3);
}

// The name fields look like fields again once a batch has ended.
TEST_F(OrliskDialog, NameFieldsAreWhiteAgainAfterABatch) {
  theApp.SetDialogBkColor(RGB(221, 221, 221), RGB(0, 0, 0));  // as the program does
  COrliskDlg dlg;
  QColor before, during, after;
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "one.be"}, dst);
    auto base = [&] {
      QWidget* w = d.Control(orlisk::IDC_TARGET_NAME);
      w->repaint();
      orl::gui::test::Pump(20);
      return w->palette().color(QPalette::Active, QPalette::Base);
    };
    before = base();
    dlg.m_bBusy = 1;
    dlg.EnableControls();
    during = base();
    dlg.m_bBusy = 0;
    dlg.EnableControls();
    d.Click(orlisk::IDC_CHECK);
    after = base();
    d.Click(IDCANCEL);
  });
  EXPECT_NE(during, before) << "a disabled field is grey";
  EXPECT_EQ(after, before);
}

// Alt+Space opens the system menu whatever control has the focus (a
// button must not take it as a press), and its About entry opens the
// About box; so does a right click on the dialog's surface.
TEST_F(OrliskDialog, TheSystemMenuOpensFromTheKeyboardAndTheMouse) {
  COrliskDlg dlg;
  std::vector<std::string> entries;
  int about = 0, checks = 0;
  RunModal(dlg, [&](DialogDriver& d) {
    select(dlg, {src + "one.be"}, dst);
    const std::size_t lines_before = listing(dlg).size();
    for (int way = 0; way < 2; ++way) {
      orl::gui::test::ExpectModal([&](DialogDriver& a) {
        ++about;
        a.Click(IDOK);
      });
      QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        entries.clear();
        QAction* about_entry = nullptr;
        for (QAction* a : menu->actions()) {
          QString text = a->text();
          text.remove(QLatin1Char('&'));  // the mnemonic
          if (!a->isSeparator()) entries.push_back(text.toStdString());
          if (text.startsWith("About")) about_entry = a;
        }
        if (about_entry) {
          menu->setActiveAction(about_entry);
          QTest::keyClick(menu, Qt::Key_Return);
        } else {
          menu->close();
        }
      });
      if (way == 0) {
        d.Focus(orlisk::IDC_CHECK);
        QTest::keyClick(d.Control(orlisk::IDC_CHECK), Qt::Key_Space, Qt::AltModifier);
      } else {
        QWidget* w = d.Window().GetWidget();
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(300, 10), w->mapToGlobal(QPoint(300, 10)));
        QApplication::sendEvent(w, &e);
      }
      orl::gui::test::Pump(50);
    }
    checks = static_cast<int>(listing(dlg).size() - lines_before);
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(about, 2);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "About TVX Orlisk ..."), entries.end());
  EXPECT_EQ(checks, 0) << "Alt+Space did not press the focused Check button";
}

// The icon shows the tool's name whole: no letter reaches its edges.
TEST_F(OrliskDialog, TheIconNameIsNotClipped) {
  HICON icon = orl::res::FindIcon(128);
  ASSERT_NE(icon, nullptr);
  const QImage img = icon->image;
  ASSERT_FALSE(img.isNull());
  img.save(QString::fromStdString(output_dir() + "/orlisk_icon.png"));
  auto text_in_column = [&](int x) {
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) > 200) return true;
    return false;
  };
  EXPECT_FALSE(text_in_column(0));
  EXPECT_FALSE(text_in_column(img.width() - 1));
  int columns = 0;
  for (int x = 0; x < img.width(); ++x) columns += text_in_column(x);
  EXPECT_GT(columns, img.width() / 2) << "the name fills the icon";
}

}  // namespace
