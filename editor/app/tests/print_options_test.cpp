// The Printing Options dialog (122): the font window's values in and out,
// "Set Text" without a text opening the text dialog, a cancelled text
// dialog keeping the earlier text, and the character editor's compact form.
#include <gtest/gtest.h>

#include "editor/app/print_options.h"
#include "editor/app/proof_text.h"
#include "editor/app/tests/view_fixture.h"
#include "platform/core/msgbox.h"

namespace glimret::test {
namespace {

using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;
using orl::gui::test::RunModal;

// Runs the Printing Options dialog modally under a scripted driver that clicks controls by id,
// then checks what the dialog hands back. Values go in through PutPrintOptions before RunModal and
// come out through TakePrintOptions after it returns. Nested dialogs are answered by a script
// queued with ExpectModal before the click or command that opens them. The remaining tests check
// the height of the compact form, save pictures of both forms and open the dialog through the font
// window's command.
class PrintOptionsTest : public FontWindowTest {};

TEST_F(PrintOptionsTest, ValuesGoInAndComeBack) {
  CPrintOptionsDlg dlg;
  PrintOptionValues v;
  v.charSize = 12.5f, v.filled = 1, v.emSquare = 1, v.secondSquare = 1, v.secondPercent = 50.0f;
  v.printRange = 0, v.numbers = {5, -1, 6};
  dlg.PutPrintOptions(v);
  EXPECT_EQ(RunModal(dlg, [&](DialogDriver& d) {
              EXPECT_EQ(d.Text(1002), "12.5");
              EXPECT_TRUE(d.Checked(1085));
              EXPECT_TRUE(d.Checked(1088));
              EXPECT_FALSE(d.Checked(1087));
              EXPECT_TRUE(d.Checked(1102)) << "All characters";
              // Two edits made in the open dialog, box 1087 and the percentage in 1094, must show
              // up in the values taken out below, while the size and the numbers, -1 included,
              // must come back as they went in.
              d.Click(1087);
              d.SetText(1094, "75");
              d.Click(IDOK);
            }),
            IDOK);
  PrintOptionValues out;
  dlg.TakePrintOptions(out);
  EXPECT_EQ(out.charSize, 12.5f);
  EXPECT_EQ(out.boundingBox, 1);
  EXPECT_EQ(out.secondPercent, 75.0f);
  EXPECT_EQ(out.numbers, (std::vector<int>{5, -1, 6}));
}

TEST_F(PrintOptionsTest, SetTextWithoutTextOpensTheTextDialog) {
  orl::MessageBoxRecorder boxes;
  CPrintOptionsDlg dlg;
  PrintOptionValues v;
  v.textMode = 1, v.textSource = 1;
  dlg.PutPrintOptions(v);
  int textRuns = 0;
  const int r = RunModal(dlg, [&](DialogDriver& d) {
    d.Click(1073);  // Set Text
    // First OK: the message, then the text dialog, cancelled.
    ExpectModal([&](DialogDriver& t) {
      ++textRuns;
      t.Click(IDCANCEL);
    });
    d.Click(IDOK);
    orl::gui::test::Pump();
    ASSERT_TRUE(dlg.GetSafeHwnd() != nullptr) << "no text: the dialog stays";
    EXPECT_EQ(dlg.m_nCount, 0) << "a cancelled text dialog keeps the count";
    // Second OK: the text dialog takes "101,102," and OK closes both.
    ExpectModal([&](DialogDriver& t) {
      ++textRuns;
      t.SetText(1165, "101,102,");
      t.Click(IDOK);
    });
    d.Click(IDOK);
    orl::gui::test::Pump();
    if (dlg.GetSafeHwnd()) d.Click(IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(textRuns, 2);
  // One message for each OK pressed while there was no text, so two in all.
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "No text for proof");
  EXPECT_EQ(dlg.m_nCount, 2);
  // The script ran twice, but only the run ended with OK counts here; the cancelled one does not.
  EXPECT_EQ(dlg.m_nTextDialogRuns, 1);
  PrintOptionValues out;
  dlg.TakePrintOptions(out);
  EXPECT_EQ(out.numbers, (std::vector<int>{101, 102}));
  EXPECT_EQ(out.proofText.str(), "101,102,");
  EXPECT_EQ(out.printRange, 1);
  // The lists taken out belong to the caller, so the test frees them.
  delete out.textFile;
  delete out.proofFonts;
}

TEST_F(PrintOptionsTest, CompactFormEndsBelowSecondSquare) {
  for (int compact : {0, 1}) {
    CPrintOptionsDlg dlg;
    dlg.m_bCompact = compact;
    RunModal(dlg, [&](DialogDriver& d) {
      orl::gui::test::Pump();
      CRect win, square;
      dlg.GetClientRect(&win);
      const QRect sq = d.Geometry(1093);
      if (compact) {
        CRect outer = win;
        // GetWindowRect answers in screen coordinates, so the client area is converted before the
        // two bottoms are compared; the checks against Geometry use the unconverted win.
        dlg.ClientToScreen(&outer);
        dlg.GetDlgItem(1093)->GetWindowRect(&square);
        EXPECT_EQ(outer.bottom, square.bottom + 10) << "cut 10 pixels below Print 2. Square";
        EXPECT_GE(win.bottom, sq.bottom());
        EXPECT_GT(d.Geometry(1092).top(), win.bottom) << "Vertical Setting out of sight";
        EXPECT_GT(d.Geometry(1058).top(), win.bottom);
      } else {
        EXPECT_GT(win.bottom, d.Geometry(IDOK).bottom());
      }
      d.Click(IDCANCEL);
    });
  }
}

TEST_F(PrintOptionsTest, PicturesOfBothForms) {
  for (int compact : {0, 1}) {
    CPrintOptionsDlg dlg;
    dlg.m_bCompact = compact;
    RunModal(dlg, [&](DialogDriver& d) {
      orl::gui::test::Pump();
      // Only the saving is checked; the two pictures, the compact one with its own suffix, are for
      // looking at.
      EXPECT_TRUE(d.SavePng(std::string(ORL_BINARY_DIR) + "/glimret_dlg_122" + (compact ? "_compact" : "") + ".png"));
      d.Click(IDCANCEL);
    });
  }
}

TEST_F(PrintOptionsTest, FontWindowCommandRunsTheDialog) {
  const std::string p = SyntheticFont(3);
  CGlimretView* fontView = nullptr;
  ASSERT_NE(Open(p, &fontView), nullptr);
  int shown = 0;
  ExpectModal([&](DialogDriver& d) {
    ++shown;
    EXPECT_EQ(d.Window().GetRuntimeClass()->m_lpszClassName, std::string("CPrintOptionsDlg"));
    d.Click(IDCANCEL);
  });
  fontView->SendMessage(WM_COMMAND, kCmdPrintOptions);
  orl::gui::test::Pump();
  // Shows that the script really ran; otherwise its class name check could be skipped unnoticed.
  EXPECT_EQ(shown, 1);
}

}  // namespace
}  // namespace glimret::test
