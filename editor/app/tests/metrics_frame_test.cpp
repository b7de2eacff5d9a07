// The metrics frame and its info form on a DejaVu Sans BE font: the three
// rows made by class name (a stand-in metrics view in the middle), Enter
// commits of LSB, RSB and total width, and Undo and Redo writing every step
// into the font.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "editor/app/metrics_frame.h"
#include "editor/app/tests/print_proof_fonts.h"
#include "editor/app/tests/view_fixture.h"

namespace glimret::test {

// The middle row: a view that holds the character being edited.
class StandInMetricsView : public CView, public MetricsCharacterView {
  // The frame makes its rows from class names, so the view needs run-time class information and
  // creation by name.
  ORL_DECLARE_DYNCREATE(StandInMetricsView)
 public:
  void OnDraw(CDC*) override {}
  // Null until a test selects a character, which is how the frame learns that there is nothing to
  // edit.
  ZKCharData* MetricsCharacter() override { return selected ? &ch : nullptr; }
  // The view's own copy of the record. Commits, Undo and Redo must keep it equal to the font, and
  // the tests compare the two.
  ZKCharData ch;
  bool selected = false;
};
ORL_IMPLEMENT_DYNCREATE(StandInMetricsView, CView, 0xFFFF)

namespace {

// Stands in for a menu item: DoUpdate asks the frame's handler, and the answer is kept here. The
// -1 remains when no handler answers, so an unanswered command cannot pass for a disabled one.
class EnableRecorder : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on; }
  BOOL enabled = -1;
};

BOOL Enabled(MetricsFrmWnd* frame, UINT id) {
  EnableRecorder ui;
  ui.m_nID = id;
  ui.DoUpdate(frame, FALSE);
  return ui.enabled;
}

class MetricsFrameTest : public FontWindowTest {
 protected:
  void SetUp() override {
    FontWindowTest::SetUp();
    // A static setting read when the frame is made, so it must be in place before OpenFrame.
    // TearDown puts the usual name back for the tests that follow.
    MetricsFrmWnd::s_pszViewClass = "StandInMetricsView";
    path = CopyFont(DejaVu100(), "metrics_dejavu.be");
    doc = Open(path, &fontView);
    ASSERT_NE(doc, nullptr);
    OpenFrame();
    // Records the bytes of every character as loaded. Undo is judged against these, so a
    // difference in any field of the record shows, not just one in the metrics.
    for (int i = 0; i < doc->m_nCharacters; ++i) {
      const int n = doc->CharNumberAt(i);
      before[n] = FontCharBytes(doc->m_fileParam, n);
    }
  }
  void TearDown() override {
    MetricsFrmWnd::s_pszViewClass = "MetricsWnd";
    FontWindowTest::TearDown();
  }
  // Opens the window through the font window's command, as a user would, and then fetches the
  // frame, the middle view and the info form. These pointers are good only until the frame closes,
  // so Reopen runs this again.
  void OpenFrame() {
    fontView->SendMessage(WM_COMMAND, kCmdMetricsEditor);
    orl::gui::test::Pump();
    frame = dynamic_cast<MetricsFrmWnd*>(fontView->m_pMetricsFrame);
    ASSERT_NE(frame, nullptr);
    view = dynamic_cast<StandInMetricsView*>(frame->m_pMetricsView);
    info = frame->m_pInfoView;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(info, nullptr);
  }
  // A new metrics window: an empty history.
  void Reopen() {
    frame->SendMessage(WM_CLOSE);
    orl::gui::test::Pump();
    // The font window must have dropped its pointer before the command is sent again, or the check
    // in OpenFrame could find the old frame.
    ASSERT_EQ(fontView->m_pMetricsFrame, nullptr);
    OpenFrame();
  }
  // The metrics view selects a character as the font holds it.
  void Select(int number) {
    // The order matters: the view's copy is filled first and then shown in the form, so both start
    // from what the font holds.
    ASSERT_EQ(ReadChar(doc->m_fileParam, number, view->ch), 0);
    view->selected = true;
    info->ShowCharacter(view->ch, "glyph");
  }
  ZKCharData FontChar(int number) {
    ZKCharData ch;
    EXPECT_EQ(ReadChar(doc->m_fileParam, number, ch), 0);
    return ch;
  }
  // Types the three values into the form and presses Enter in the LSB edit.
  void Type(int lsb, int rsb, int total) {
    // All three edits are filled each time. Passing the total already shown means the total was
    // not edited, so the side bearings decide; a different total is split between the sides.
    orl::gui::test::DialogDriver d(*info);
    d.SetText(kIdcInfoLsb, std::to_string(lsb));
    d.SetText(kIdcInfoRsb, std::to_string(rsb));
    d.SetText(kIdcInfoTotal, std::to_string(total));
    d.Key(kIdcInfoLsb, 0x01000004);  // Return
    orl::gui::test::Pump();
  }
  std::string path;
  TestFontDoc* doc = nullptr;
  CGlimretView* fontView = nullptr;
  MetricsFrmWnd* frame = nullptr;
  StandInMetricsView* view = nullptr;
  MetricsInfoWnd* info = nullptr;
  std::map<int, std::string> before;
};

// A character of the font with an outline.
constexpr int kA = 37;

TEST_F(MetricsFrameTest, RowsAndPlacement) {
  // Rows by class name: row 0 is the registered input form.
  ASSERT_NE(frame->m_pInputView, nullptr);
  EXPECT_STREQ(frame->m_pInputView->GetRuntimeClass()->m_lpszClassName, "MetricsInputWnd");
  EXPECT_EQ(frame->m_wndSplitter.GetRowCount(), 3);
  int h = 0, minimum = 0;
  frame->m_wndSplitter.GetRowInfo(1, h, minimum);
  EXPECT_EQ(h, 360);
  EXPECT_EQ(frame->m_pDoc, doc);
  CRect client;
  main->GetClientRect(&client);
  const CRect r = frame->GetMDIChildRect();
  // The frame leaves a strip at the left, a scroll bar, an edge and 130 pixels wide, and takes the
  // rest of the client width. It starts a third of the way down.
  const int x = GetSystemMetrics(SM_CXVSCROLL) + GetSystemMetrics(SM_CXEDGE) + 130;
  EXPECT_EQ(r.left, x);
  EXPECT_EQ(r.top, client.Height() / 3);
  EXPECT_EQ(r.Width(), client.Width() - x);
  EXPECT_EQ(r.Height(), client.Height() / 2 + 100);
  // The info form in the bottom row shows the character.
  Select(kA);
  orl::gui::test::Pump();
  orl::gui::test::DialogDriver d(*info);
  EXPECT_EQ(d.Text(kIdcInfoNumber), std::to_string(kA));
  EXPECT_EQ(d.Text(kIdcInfoTotal), std::to_string(view->ch.m_header[ZKCharData::kAdvanceWidth]));
  const std::string shots = fs::exists(ORL_BINARY_DIR "/test-output") ? ORL_BINARY_DIR "/test-output" : ScratchDir();
  EXPECT_TRUE(orl::gui::test::SavePng(*frame, shots + "/glimret_metrics_frame.png"));
  // Closing the frame makes the font window forget it.
  frame->SendMessage(WM_CLOSE);
  orl::gui::test::Pump();
  EXPECT_EQ(fontView->m_pMetricsFrame, nullptr);
}

TEST_F(MetricsFrameTest, EnterCommitsUndoRestoresRedoReapplies) {
  EXPECT_FALSE(Enabled(frame, kCmdEditUndo)) << "nothing to undo right after opening";
  EXPECT_FALSE(Enabled(frame, kCmdEditRedo));
  Select(kA);
  const ZKCharData a0 = FontChar(kA);
  const int width = a0.m_header[ZKCharData::kBlackWidth];
  const int l0 = a0.SignedWord(ZKCharData::kLeftSideBearing), r0 = a0.SignedWord(ZKCharData::kRightSideBearing);
  // The checks below work out the new total from the three parts, which holds only if the stored
  // total agreed with them to begin with.
  ASSERT_EQ(a0.m_header[ZKCharData::kAdvanceWidth], l0 + width + r0);
  // LSB only (the total as shown): the total follows.
  Type(l0 + 30, r0, a0.m_header[ZKCharData::kAdvanceWidth]);
  ZKCharData a1 = FontChar(kA);
  EXPECT_EQ(a1.SignedWord(ZKCharData::kLeftSideBearing), l0 + 30);
  EXPECT_EQ(a1.SignedWord(ZKCharData::kRightSideBearing), r0);
  EXPECT_EQ(a1.m_header[ZKCharData::kAdvanceWidth], l0 + 30 + width + r0);
  EXPECT_EQ(a1.m_leftLine, a0.m_leftLine - 30);
  EXPECT_EQ(a1.m_rightLine, a0.m_rightLine);
  EXPECT_EQ(info->m_nTotalWidth, l0 + 30 + width + r0) << "the form shows the new total";
  EXPECT_TRUE(Enabled(frame, kCmdEditUndo));
  EXPECT_FALSE(Enabled(frame, kCmdEditRedo));

  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  // Compared byte for byte: Undo has to restore the whole record, total and lines included.
  EXPECT_EQ(FontCharBytes(doc->m_fileParam, kA), before[kA]);
  EXPECT_EQ(CharBytes(view->ch), before[kA]) << "the view's copy follows the font";
  EXPECT_FALSE(Enabled(frame, kCmdEditUndo));
  EXPECT_TRUE(Enabled(frame, kCmdEditRedo));
  frame->SendMessage(WM_COMMAND, kCmdEditRedo);
  EXPECT_EQ(FontCharBytes(doc->m_fileParam, kA), CharBytes(a1));
  EXPECT_FALSE(Enabled(frame, kCmdEditRedo));
}

TEST_F(MetricsFrameTest, TotalWidthChangesSplitBetweenTheSides) {
  struct Case {
    int d, dl, dr;
  } cases[] = {{+5, 2, 3}, {-5, -2, -3}, {+4, 2, 2}, {-1, 0, -1}, {+1, 0, 1}};
  // Half of the change, truncated toward zero, goes to the LSB and the rest to the RSB: 5 / 2 = 2
  // leaves 3, and -1 / 2 = 0 leaves -1. Each case starts from the result of the one before, so the
  // values are read again every time.
  for (const Case& c : cases) {
    Select(kA);
    const ZKCharData a0 = FontChar(kA);
    const int l0 = a0.SignedWord(ZKCharData::kLeftSideBearing), r0 = a0.SignedWord(ZKCharData::kRightSideBearing);
    const int t0 = a0.m_header[ZKCharData::kAdvanceWidth];
    Type(l0, r0, t0 + c.d);
    const ZKCharData a1 = FontChar(kA);
    EXPECT_EQ(a1.SignedWord(ZKCharData::kLeftSideBearing), l0 + c.dl) << c.d;
    EXPECT_EQ(a1.SignedWord(ZKCharData::kRightSideBearing), r0 + c.dr) << c.d;
    EXPECT_EQ(a1.m_header[ZKCharData::kAdvanceWidth], t0 + c.d) << c.d;
    EXPECT_EQ(a1.m_leftLine, a0.m_leftLine - c.dl) << c.d;
    EXPECT_EQ(a1.m_rightLine, a0.m_rightLine + c.dr) << c.d;
    EXPECT_EQ(info->m_nLsb, l0 + c.dl);
    EXPECT_EQ(info->m_nRsb, r0 + c.dr);
  }
}

TEST(MetricsEntry, ValuesAreClampedToTheRecordFields) {
  ZKCharData ch;
  ch.m_header[ZKCharData::kBlackWidth] = 1000;
  ch.m_header[ZKCharData::kLeftSideBearing] = 10;
  ch.m_header[ZKCharData::kRightSideBearing] = 20;
  ch.m_header[ZKCharData::kAdvanceWidth] = 1030;
  ch.m_leftLine = -10;
  ch.m_rightLine = 1020;
  // The last argument is the total the form showed before. It equals the typed total here, so the
  // side bearings count: 40000 is cut to 32767 and -40000 to -32768, and the total becomes 32767 +
  // 1000 - 32768 = 999.
  MetricsValues v = ApplyMetricsEntry(ch, 40000, -40000, 1030, 1030);
  EXPECT_EQ(v.lsb, 32767);
  EXPECT_EQ(v.rsb, -32768);
  EXPECT_EQ(v.total, 32767 + 1000 - 32768);
  EXPECT_EQ(ch.SignedWord(ZKCharData::kLeftSideBearing), 32767);
  // The line moves by the change that was stored, 32767 - 10, and not by the 39990 that was typed.
  EXPECT_EQ(ch.m_leftLine, -10 - (32767 - 10));
  // A total beyond 16 bits: the sides take what their fields allow and the
  // total is what they and the width give.
  ZKCharData c2;
  c2.m_header[ZKCharData::kBlackWidth] = 1000;
  c2.m_header[ZKCharData::kAdvanceWidth] = 1000;
  // 200000 - 1000 = 199000 would put 99500 on each side. Both stop at 32767, and the sum 32767 +
  // 1000 + 32767 = 66534 is then cut to 65535, the most the total's field can hold.
  v = ApplyMetricsEntry(c2, 0, 0, 200000, 1000);
  EXPECT_EQ(v.lsb, 32767);
  EXPECT_EQ(v.rsb, 32767);
  EXPECT_EQ(v.total, 65535);
  // Passes the last total as the one shown, so -5 counts as an edit. The stored total is unsigned
  // and must not end up below 0.
  v = ApplyMetricsEntry(c2, 0, 0, -5, v.total);
  EXPECT_GE(v.total, 0);
}

TEST_F(MetricsFrameTest, FiftyFirstSnapshotDropsTheOldest) {
  ZKCharData c;
  for (int i = 0; i < 51; ++i) {
    // The character number serves as a label here. The 51 snapshots carry 100 to 150, so after the
    // oldest is dropped slot 0 must hold 101 and slot 49 must hold 150.
    c.m_header[ZKCharData::kCharNumber] = static_cast<std::uint16_t>(100 + i);
    frame->PushUndo(c);
  }
  EXPECT_EQ(frame->UndoCount(), 50);
  // A position equal to the count means that all snapshots are ahead of Undo and none is left for
  // Redo.
  EXPECT_EQ(frame->UndoPosition(), 50);
  EXPECT_EQ(frame->UndoSnapshot(0)->m_header[ZKCharData::kCharNumber], 101);
  EXPECT_EQ(frame->UndoSnapshot(49)->m_header[ZKCharData::kCharNumber], 150);
  EXPECT_FALSE(Enabled(frame, kCmdEditRedo));
}

TEST_F(MetricsFrameTest, CommitAfterUndosDropsTheUndoneSnapshots) {
  Select(kA);
  const std::string s0 = FontCharBytes(doc->m_fileParam, kA);
  // Three commits, each adding 10 to the LSB. The character is not selected again in between, so
  // each commit relies on the view's copy having followed the last one.
  for (int k = 1; k <= 3; ++k) {
    const ZKCharData a = FontChar(kA);
    Type(a.SignedWord(ZKCharData::kLeftSideBearing) + 10, a.SignedWord(ZKCharData::kRightSideBearing),
         a.m_header[ZKCharData::kAdvanceWidth]);
  }
  EXPECT_EQ(frame->UndoCount(), 3);
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  // Two undos after three commits leave the state that followed the first commit.
  const std::string s1 = FontCharBytes(doc->m_fileParam, kA);
  const ZKCharData a = FontChar(kA);
  Type(a.SignedWord(ZKCharData::kLeftSideBearing), a.SignedWord(ZKCharData::kRightSideBearing) + 7,
       a.m_header[ZKCharData::kAdvanceWidth]);
  // One snapshot was still in force and the new commit adds one: 1 + 1 = 2. The two undone ones
  // are gone, so the next undo leads to s1 and the one after it to s0.
  EXPECT_EQ(frame->UndoCount(), 2);
  EXPECT_EQ(frame->UndoPosition(), 2);
  EXPECT_FALSE(Enabled(frame, kCmdEditRedo));
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  EXPECT_EQ(FontCharBytes(doc->m_fileParam, kA), s1);
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  EXPECT_EQ(FontCharBytes(doc->m_fileParam, kA), s0);
  EXPECT_FALSE(Enabled(frame, kCmdEditUndo)) << "no undone state comes back";
}

TEST_F(MetricsFrameTest, UndoOfACharacterTheFontLostChangesNothing) {
  Select(kA);
  const ZKCharData a = FontChar(kA);
  Type(a.SignedWord(ZKCharData::kLeftSideBearing) + 4, a.SignedWord(ZKCharData::kRightSideBearing),
       a.m_header[ZKCharData::kAdvanceWidth]);
  ASSERT_EQ(frame->UndoPosition(), 1);
  // Deletes the character directly in the font, behind the frame's back, so the snapshot now
  // refers to a record that no longer exists.
  ASSERT_EQ(DeleteChar(doc->m_fileParam, doc->m_fontHeader, doc->m_hRecordIndex, kA), 0);
  frame->SendMessage(WM_COMMAND, kCmdEditUndo);
  // An undo that fails must not use up its step, so the position stays at 1.
  EXPECT_EQ(frame->UndoPosition(), 1);
  ZKCharData gone;
  EXPECT_NE(ReadChar(doc->m_fileParam, kA, gone), 0) << "nothing written back";
}

TEST_F(MetricsFrameTest, NonNumberInAnEditCommitsNothing) {
  Select(kA);
  // Catches any message box, so that one shown for the bad input cannot hold up the test. Whether
  // one appears is not checked.
  orl::MessageBoxRecorder boxes;
  orl::gui::test::DialogDriver d(*info);
  d.SetText(kIdcInfoLsb, "-");
  d.Key(kIdcInfoLsb, 0x01000004);
  orl::gui::test::Pump();
  EXPECT_EQ(frame->UndoCount(), 0);
  EXPECT_EQ(FontCharBytes(doc->m_fileParam, kA), before[kA]);
}

// Random commits, undos and redos over a few characters, at most 50
// commits: after every step each touched character is what the history
// says; undoing everything gives the loaded bytes back, redoing everything
// the last state; no other character changes.
TEST_F(MetricsFrameTest, RandomHistoriesUndoAndRedoExactly) {
  const int numbers[] = {kA, 38, 39, 69, 82};
  // The test's own model of a history step: the character and its bytes before and after the
  // commit.
  struct Step {
    int number;
    std::string was, is;
  };
  // Fixed seeds, so a failure can be repeated from the seed printed with it.
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    std::vector<Step> steps;
    // Steps before pos are in force and those from pos on can be redone, so pos > 0 and pos <
    // steps.size() are what Undo and Redo should report.
    std::size_t pos = 0;
    int commits = 0;
    auto check = [&](int number, const std::string& want, const char* what) {
      ASSERT_EQ(FontCharBytes(doc->m_fileParam, number), want) << what << " seed " << seed;
    };
    for (int op = 0; op < 90; ++op) {
      const int kind = static_cast<int>(rng() % 5);
      // The cap keeps the run within the frame's 50 snapshots, since the model never drops its
      // oldest step. Once it is reached, kinds 0 to 2 fall through to the last branch and act as
      // redos.
      if (kind <= 2 && commits < 50) {
        const int number = numbers[rng() % 5];
        Select(number);
        const std::string was = CharBytes(view->ch);
        const int l = view->ch.SignedWord(ZKCharData::kLeftSideBearing);
        const int r = view->ch.SignedWord(ZKCharData::kRightSideBearing);
        const int t = view->ch.m_header[ZKCharData::kAdvanceWidth];
        // From -20 to 20. A change of 0 can be drawn, and the model counts it as a step like any
        // other.
        const int delta = static_cast<int>(rng() % 41) - 20;
        if (kind == 0) Type(l + delta, r, t);
        else if (kind == 1) Type(l, r + delta, t);
        else Type(l, r, t + delta);
        ++commits;
        // A commit after undos discards the steps that could have been redone, as the frame is
        // expected to do.
        steps.resize(pos);
        steps.push_back({number, was, FontCharBytes(doc->m_fileParam, number)});
        pos = steps.size();
      } else if (kind == 3) {
        ASSERT_EQ(Enabled(frame, kCmdEditUndo), pos > 0);
        frame->SendMessage(WM_COMMAND, kCmdEditUndo);
        if (pos > 0) {
          // Undo steps back first and then expects that step's old bytes; Redo below checks the
          // new bytes first and then steps forward.
          --pos;
          check(steps[pos].number, steps[pos].was, "undo");
        }
      } else {
        ASSERT_EQ(Enabled(frame, kCmdEditRedo), pos < steps.size());
        frame->SendMessage(WM_COMMAND, kCmdEditRedo);
        if (pos < steps.size()) {
          check(steps[pos].number, steps[pos].is, "redo");
          ++pos;
        }
      }
    }
    // Redo to the end, remember the last state, undo everything.
    while (Enabled(frame, kCmdEditRedo)) frame->SendMessage(WM_COMMAND, kCmdEditRedo);
    std::map<int, std::string> last;
    for (int n : numbers) last[n] = FontCharBytes(doc->m_fileParam, n);
    while (Enabled(frame, kCmdEditUndo)) frame->SendMessage(WM_COMMAND, kCmdEditUndo);
    // Goes through the whole font, not only the five edited characters, to show that no other
    // record was touched.
    for (int i = 0; i < doc->m_nCharacters; ++i) {
      const int n = doc->CharNumberAt(i);
      ASSERT_EQ(FontCharBytes(doc->m_fileParam, n), before[n]) << "character " << n << " seed " << seed;
    }
    while (Enabled(frame, kCmdEditRedo)) frame->SendMessage(WM_COMMAND, kCmdEditRedo);
    for (int n : numbers) EXPECT_EQ(FontCharBytes(doc->m_fileParam, n), last[n]) << n << " seed " << seed;
    // The next seed starts from the loaded font with an empty history.
    while (Enabled(frame, kCmdEditUndo)) frame->SendMessage(WM_COMMAND, kCmdEditUndo);
    // The undone steps could still be redone, so the window is closed and opened again to give the
    // next seed's empty model an equally empty history.
    Reopen();
  }
}

}  // namespace
}  // namespace glimret::test
