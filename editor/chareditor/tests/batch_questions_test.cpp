// The Batch menu's dialogs as the program installs them: each question opens
// its real dialog preset with the command's values, hands back the edited
// values on OK and leaves them untouched on Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/app/batch_menu.h"
#include "editor/app/font_admin_frm.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "platform/gui/harness.h"

namespace chared::test {
namespace {

using glimret::BatchDialogs;
using glimret::BatchQuestions;
using orl::gui::test::DialogDriver;
using orl::gui::test::ExpectModal;

// Runs the Batch menu's questions against their real dialogs and checks what each one does to the
// values passed in. The fixture swaps the shared dialog table for a fresh one and builds the
// driver; the test then calls the questions through that table. Each case is a closure that sets
// values, queues a script for the coming dialog, asks the question and compares the values
// afterwards. The same closure runs once ending in OK and once in Cancel, so every expectation
// that depends on the answer is written in terms of ok.
class BatchQuestionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the table is copied before it is reset, and reset before the driver
    // exists, so entries left by an earlier test cannot satisfy the check at the start of the
    // test.
    saved = BatchQuestions();
    BatchQuestions() = BatchDialogs{};
    drv = std::make_unique<EditorDriver>();  // installs the host with bars
  }
  void TearDown() override {
    // The driver goes first, so the saved table is written last and stands whatever the driver's
    // destruction does to the shared one.
    drv.reset();
    BatchQuestions() = saved;
  }
  BatchDialogs saved;
  std::unique_ptr<EditorDriver> drv;
};

// Ends a script. It must be reached in each run, since the question returns only when its dialog
// closes; the scripts therefore use EXPECT, which carries on after a failure, and not ASSERT,
// which would leave the script early.
void Finish(DialogDriver& d, bool ok) { d.Click(ok ? IDOK : IDCANCEL); }

TEST_F(BatchQuestionsTest, EachQuestionOpensItsDialogAndAnswersOnOkOnly) {
  BatchDialogs& q = BatchQuestions();
  // A fatal check, so that no case below calls an entry that was never set.
  ASSERT_TRUE(q.scale && q.contouring && q.hiddenLine && q.italic && q.rotate && q.merge && q.eps && q.metrics);

  // Each case: presets the command's values, scripts the dialog (checking
  // the presets are shown, editing, then OK or Cancel), asks, and checks
  // the values afterwards.
  struct Case {
    const char* name;
    std::function<void(bool ok)> run;
  };
  const Case cases[] = {
      {"scale",
       [&](bool ok) {
         glimret::ScaleParams p;
         p.x = 80, p.y = 120, p.origin = 0, p.scaleSidebearings = false;
         // The script is queued before the question is asked, because the call further down blocks
         // while the dialog is open. It captures by reference, which holds because the question is
         // asked within the same scope.
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1040), "80");
           EXPECT_EQ(d.Text(1041), "120");
           EXPECT_TRUE(d.Checked(1055));
           EXPECT_FALSE(d.Checked(1054));
           d.SetText(1041, "150");
           // Origin 0 showed as 1055 checked; picking 1057 gives origin 2 on OK. The click on 1054
           // turns the side bearing box from off to on.
           d.Click(1057);
           d.Click(1054);
           Finish(d, ok);
         });
         EXPECT_EQ(q.scale(&p), ok ? IDOK : IDCANCEL);
         // x is never edited, so it must come back as 80 from both runs.
         EXPECT_FLOAT_EQ(p.x, 80);
         EXPECT_FLOAT_EQ(p.y, ok ? 150 : 120);
         EXPECT_EQ(p.origin, ok ? 2 : 0);
         EXPECT_EQ(p.scaleSidebearings, ok);
       }},
      {"contouring",
       [&](bool ok) {
         glimret::ContouringParams p;
         // Distinct numbers at both ends of x show a shifted index: x[0] belongs in 1181 and x[5]
         // in 1186.
         p.x[0] = 3, p.y[0] = 4, p.x[5] = 9, p.fx = 2, p.cutCorners = true, p.withOriginal = false;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1181), "3");
           EXPECT_EQ(d.Text(1186), "9");
           EXPECT_EQ(d.Text(1191), "4");
           EXPECT_EQ(d.Text(1189), "2");
           EXPECT_TRUE(d.Checked(1188));
           EXPECT_FALSE(d.Checked(1187));
           d.SetText(1191, "7.5");
           d.Click(1187);
           d.Click(1133);
           Finish(d, ok);
         });
         EXPECT_EQ(q.contouring(&p), ok ? IDOK : IDCANCEL);
         EXPECT_FLOAT_EQ(p.x[0], 3);
         EXPECT_FLOAT_EQ(p.x[5], 9);
         EXPECT_FLOAT_EQ(p.y[0], ok ? 7.5f : 4);
         EXPECT_FLOAT_EQ(p.fx, 2);
         EXPECT_TRUE(p.cutCorners);
         EXPECT_EQ(p.withOriginal, ok);
         // keepBaseLine was not preset, so the Cancel run also relies on its default being false.
         EXPECT_EQ(p.keepBaseLine, ok);
       }},
      {"hidden line",
       [&](bool ok) {
         int choice = glimret::kHiddenFirstMinusSecond;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_TRUE(d.Checked(1177));
           d.Click(1178);
           Finish(d, ok);
         });
         EXPECT_EQ(q.hiddenLine(&choice), ok ? IDOK : IDCANCEL);
         EXPECT_EQ(choice, ok ? glimret::kHiddenSecondMinusFirst : glimret::kHiddenFirstMinusSecond);
       }},
      {"italic",
       [&](bool ok) {
         float angle = 12;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1031), "12");
           // A negative fraction checks that both sign and decimals survive the way back from the
           // edit field.
           d.SetText(1031, "-7.5");
           Finish(d, ok);
         });
         EXPECT_EQ(q.italic(&angle), ok ? IDOK : IDCANCEL);
         EXPECT_FLOAT_EQ(angle, ok ? -7.5f : 12);
       }},
      {"rotate",
       [&](bool ok) {
         float angle = 45;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1033), "45");
           d.SetText(1033, "90");
           Finish(d, ok);
         });
         EXPECT_EQ(q.rotate(&angle), ok ? IDOK : IDCANCEL);
         EXPECT_FLOAT_EQ(angle, ok ? 90 : 45);
       }},
      {"merge composites",
       [&](bool ok) {
         glimret::MergeParams p;
         p.accent = 702, p.bases = "65", p.composites = "192", p.x = 3, p.keepWidth = true;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1030), "702");
           EXPECT_EQ(d.Text(1114), "65");
           EXPECT_EQ(d.Text(1115), "192");
           EXPECT_EQ(d.Text(1046), "3");
           EXPECT_TRUE(d.Checked(1049));
           d.SetText(1030, "705");
           d.SetText(1115, "193");
           // The box starts checked, so this click clears it; hence keepWidth is expected to be
           // !ok.
           d.Click(1049);
           Finish(d, ok);
         });
         EXPECT_EQ(q.merge(nullptr, &p), ok ? IDOK : IDCANCEL);
         EXPECT_EQ(p.accent, ok ? 705 : 702);
         EXPECT_EQ(p.bases, "65");
         EXPECT_EQ(p.composites, ok ? "193" : "192");
         EXPECT_FLOAT_EQ(p.x, 3);
         EXPECT_EQ(p.keepWidth, !ok);
       }},
      {"administration merge",
       [&](bool ok) {
         int mode = 3;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_TRUE(d.Checked(1013)) << "mode 3 is the third alignment, LSB / RSB";
           d.Click(1045);  // Center Width
           Finish(d, ok);
         });
         // This question is taken from Questions(), a different table from q. Mode 3 comes back as
         // 5 after OK.
         EXPECT_EQ(glimret::Questions().merge(nullptr, &mode), ok ? IDOK : IDCANCEL);
         EXPECT_EQ(mode, ok ? 5 : 3);
       }},
      {"eps output",
       [&](bool ok) {
         glimret::EpsParams p;
         p.height = 150, p.from = 120, p.to = 130, p.resolution = 600;
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1007), "150");
           EXPECT_EQ(d.Text(1059), "120");
           EXPECT_EQ(d.Text(1060), "130");
           EXPECT_EQ(d.Text(1018), "600");
           d.SetText(1060, "140");
           d.Click(1062);
           Finish(d, ok);
         });
         EXPECT_EQ(q.eps(&p), ok ? IDOK : IDCANCEL);
         EXPECT_FLOAT_EQ(p.height, 150);
         EXPECT_EQ(p.from, 120);
         EXPECT_EQ(p.to, ok ? 140 : 130);
         EXPECT_FLOAT_EQ(p.resolution, 600);
         EXPECT_EQ(p.oneFile, ok ? 1 : 0);
       }},
      {"metrics",
       [&](bool ok) {
         glimret::MetricsOptions o;
         o.width = 500, o.lsb = false, o.layoutPath = "/data/glimret.cha";
         ExpectModal([&](DialogDriver& d) {
           EXPECT_EQ(d.Text(1127), "500");
           EXPECT_FALSE(d.Checked(1117));
           EXPECT_EQ(d.Text(1121), "/data/glimret.cha");
           d.SetText(1127, "640");
           d.Click(1117);
           Finish(d, ok);
         });
         EXPECT_EQ(q.metrics(nullptr, &o), ok ? IDOK : IDCANCEL);
         EXPECT_FLOAT_EQ(o.width, ok ? 640 : 500);
         EXPECT_EQ(o.lsb, ok);
         // rsb is neither preset nor clicked, so its default of true must pass through unchanged.
         EXPECT_TRUE(o.rsb);
         EXPECT_EQ(o.layoutPath, "/data/glimret.cha");
       }},
  };
  // Each run builds its own values inside the closure, so the Cancel run starts from the presets
  // again and not from what OK stored.
  for (const Case& c : cases)
    for (bool ok : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (ok ? " OK" : " Cancel"));
      c.run(ok);
      // Checked after each run, so that a timeout is reported under the case and answer named in
      // the trace.
      EXPECT_FALSE(orl::gui::test::TimedOut());
    }
}

}  // namespace
}  // namespace chared::test
