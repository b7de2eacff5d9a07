// The main frame: its bars and panes, the clock texts, the Help menu's
// tip, Tile and Cascade of the editor frames beside the font windows, and
// WM_CLOSE over every open font with the user's Cancel.
#include <QImage>
#include <QMdiSubWindow>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "editor/app/tests/view_fixture.h"
#include "platform/gui/harness.h"
#include "platform/gui/time.h"

namespace glimret::test {
namespace {

// Drives a live main frame, mostly by sending it the messages a menu or the system would send, and
// then reads its bars, menus, MDI frames and document list. The clock texts and the tiling
// rectangles are also tested as plain functions without a window; the window test of Tile then
// takes its expected rectangles from that same function. Painting, dropped files and the end of
// the frame need the message queue pumped before they can be checked. A clock set by a test is
// global, so the teardown clears it, even when an ASSERT ends the test early.
class FrameTest : public FontWindowTest {
 protected:
  void TearDown() override {
    orl::gui::SetClockForTesting({});
    FontWindowTest::TearDown();
  }
};

TEST_F(FrameTest, BarsPanesAndWindowsAreMadeAsTheFrameOpens) {
  EXPECT_EQ(main->GetControlBar(kIdMainToolBar), &main->m_wndToolBar);
  EXPECT_EQ(main->m_wndToolBar.GetItemID(0), ID_FILE_NEW);
  EXPECT_EQ(main->m_wndToolBar.GetItemID(3), ID_SEPARATOR);
  EXPECT_EQ(main->m_wndToolBar.GetItemID(10), 57670u);
  EXPECT_TRUE(main->m_wndToolBar.GetBarStyle() & CBRS_TOOLTIPS);
  const UINT display[] = {32773, 32799, 32778, 32781, 32772, 32839, 32840, 32857};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(main->m_wndDisplayBar.GetItemID(i), display[i]);
  ASSERT_NE(main->m_pPaletteBar, nullptr);
  EXPECT_EQ(main->m_pPaletteBar->GetDlgCtrlID(), static_cast<int>(kIdPalette));
  // Index and command are checked in both directions: 620 is found at 23 and item 23 gives 620.
  // Item 9 holds 621, so the palette's ids do not follow its positions.
  EXPECT_EQ(main->m_pPaletteBar->CommandToIndex(620), 23);
  EXPECT_EQ(main->m_pPaletteBar->GetItemID(9), 621u);
  EXPECT_EQ(main->m_pPaletteBar->GetItemID(23), 620u);
  EXPECT_EQ(main->m_pPaletteBar->GetWindowText(), "Func");
  EXPECT_TRUE(main->m_pPaletteBar->IsFloating());
  // Status bar: the four indicators and the two clock panes, hidden.
  const UINT panes[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL, kPaneDate, kPaneTime};
  // The order is part of the check, since the date and time panes are addressed by index:
  // kPaneDate is entry 4 and kPaneTime entry 5, the values m_nDatePane and m_nTimePane must have.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(main->m_wndStatusBar.GetItemID(i), panes[i]);
  EXPECT_EQ(main->m_nDatePane, 4);
  EXPECT_EQ(main->m_nTimePane, 5);
  EXPECT_FALSE(main->m_wndStatusBar.IsWindowVisible());
  ASSERT_NE(main->m_pCharInfoBar, nullptr);
  EXPECT_EQ(main->m_pCharInfoBar->GetDlgCtrlID(), static_cast<int>(kIdCharInfoBar));
  EXPECT_FALSE(main->m_pCharInfoBar->IsWindowVisible());
  EXPECT_EQ(main->m_wndMeasureBar.GetWindowText(), "Measurment");
  EXPECT_FALSE(main->m_wndMeasureBar.IsWindowVisible());
  // The preview sits over control 1001 of the Char Info bar.
  CWnd* place = main->m_pCharInfoBar->GetDlgItem(1001);
  ASSERT_NE(place, nullptr);
  CCharPreviewWnd* preview = nullptr;
  // The preview is looked up by its type among the bar's children. Both rectangles are then taken
  // in screen coordinates, so they compare directly.
  for (CWnd* w : main->m_pCharInfoBar->GetChildren())
    if (auto* p = dynamic_cast<CCharPreviewWnd*>(w)) preview = p;
  ASSERT_NE(preview, nullptr);
  CRect pr, cr;
  preview->GetWindowRect(&pr);
  place->GetWindowRect(&cr);
  EXPECT_EQ(pr, cr);
  EXPECT_TRUE(preview->GetStyle() & WS_BORDER);
  ASSERT_NE(main->m_pSelectCharDlg, nullptr);
  EXPECT_NE(main->m_pSelectCharDlg->GetSafeHwnd(), nullptr);
  ASSERT_NE(main->m_pMeasureToolWnd, nullptr);
  EXPECT_NE(main->m_pMeasureToolWnd->GetSafeHwnd(), nullptr);
  EXPECT_GT(main->m_menuMain.GetMenuItemCount(), 0);
  EXPECT_GT(main->m_menuEditor.GetMenuItemCount(), 0);
  // The Measurement bar's toggle shows it and checks its menu item.
  main->SendMessage(WM_COMMAND, kIdMeasureBar);
  EXPECT_TRUE(main->m_wndMeasureBar.IsWindowVisible());
}

// Every label of the Measurement bar shows its whole text: no ink of it
// touches its control's right or bottom edge (a cut text runs up to it).
TEST_F(FrameTest, MeasurementBarLabelsAreWhole) {
  // The frame must be shown and the queue pumped before the grab, or there would be no painted
  // text to measure.
  main->ShowWindow(SW_SHOW);
  main->SendMessage(WM_COMMAND, kIdMeasureBar);
  orl::gui::test::Pump(50);
  ASSERT_TRUE(main->m_wndMeasureBar.IsWindowVisible());
  fs::create_directories(ORL_BINARY_DIR "/test-output");
  const QImage img = orl::gui::test::GrabWindow(main->m_wndMeasureBar);
  img.save(ORL_BINARY_DIR "/test-output/measurement_bar.png");
  int labels = 0;
  for (CWnd* c : main->m_wndMeasureBar.GetChildren()) {
    const std::string text = c->GetWindowText();
    // Children without a text are passed over; the count at the end keeps the test from passing
    // when no label was looked at.
    if (text.empty()) continue;
    ++labels;
    CRect r;
    c->GetWindowRect(&r);
    // Brings the label's rectangle from screen coordinates to the bar's own, in which the grabbed
    // picture is read.
    main->m_wndMeasureBar.ScreenToClient(&r);
    int ink = 0;
    // Looks at the last two columns inside the label, so 58 and 59 for a right edge of 60, and
    // counts pixels darker than mid-grey as ink. The limits keep the reads inside the picture when
    // a label reaches past it.
    for (int y = std::max(0, r.top); y < std::min(r.bottom, img.height()); ++y)
      for (int x = r.right - 2; x < r.right; ++x) ink += x >= 0 && x < img.width() && qGray(img.pixel(x, y)) < 128;
    EXPECT_EQ(ink, 0) << "\"" << text << "\" is cut at the right";
    ink = 0;  // the descender of "y"
    for (int x = std::max(0, r.left); x < std::min(r.right, img.width()); ++x)
      ink += r.bottom - 1 < img.height() && qGray(img.pixel(x, r.bottom - 1)) < 128;
    EXPECT_EQ(ink, 0) << "\"" << text << "\" is cut at the bottom";
  }
  EXPECT_EQ(labels, 3);
}

TEST_F(FrameTest, BarsAreLaidOutWhenAFrameSizedWhileHiddenIsShown) {
  // A second frame, because the fixture's is already set up. It is made with new and ended by
  // DestroyWindow without a delete, as an MFC frame window deletes itself when its window goes.
  auto* other = new CMainFrame;
  ASSERT_TRUE(other->LoadFrame(kMenuMain));
  other->MoveWindow(0, 0, 900, 700);  // sized while hidden: no bar counts yet
  other->ShowWindow(SW_SHOW);
  orl::gui::test::Pump(50);
  CRect bar, client;
  other->m_wndToolBar.GetWindowRect(&bar);
  other->ScreenToClient(&bar);
  other->GetClientRect(&client);
  EXPECT_GT(bar.Height(), 10);
  // The main bar and the display bar beside it fill the first row.
  CRect display;
  other->m_wndDisplayBar.GetWindowRect(&display);
  other->ScreenToClient(&display);
  EXPECT_EQ(bar.left, 0);
  // No gap and no overlap: the display bar starts where the main bar ends and takes the rest of
  // the row up to the client's right edge.
  EXPECT_EQ(display.left, bar.right);
  EXPECT_EQ(display.top, bar.top);
  EXPECT_EQ(display.right, client.right);
  other->DestroyWindow();
}

TEST_F(FrameTest, DroppedFontsOpenInFontWindows) {
  main->DragAcceptFiles();
  const std::string a = SyntheticFont(3, 501), b = SyntheticFont(4, 601);
  orl::gui::test::DropFiles(*main, {a, b});
  // The fonts may open after DropFiles has returned, so the test waits up to 3000 ms for the first
  // document, then pumps once more for the second. The documents must be listed in the order of
  // the drop.
  ASSERT_TRUE(orl::gui::test::PumpUntil([&] { return tpl->GetFirstDocPosition() != nullptr; }, 3000));
  orl::gui::test::Pump(50);
  std::vector<std::string> paths;
  for (POSITION p = tpl->GetFirstDocPosition(); p;) paths.push_back(tpl->GetNextDoc(p)->GetPathName().GetString());
  EXPECT_EQ(paths, (std::vector<std::string>{a, b}));
}

// The hour runs on a 12-hour clock with two digits: 0 gives "12" AM, 12 gives "12" PM and 13 gives
// "01" PM. Seconds follow a space instead of a colon, the day of the month is padded to "04", and
// both texts end in a space that counts.
TEST(FramePanes, DateAndTimeTextsInTheCLocale) {
  struct Case {
    int h, m, s;
    const char* time;
  } const cases[] = {
      {0, 0, 0, "12:00 00 AM "},  {11, 59, 59, "11:59 59 AM "}, {12, 0, 0, "12:00 00 PM "},
      {13, 5, 9, "01:05 09 PM "}, {23, 59, 0, "11:59 00 PM "},
  };
  for (const Case& c : cases) EXPECT_EQ(TimePaneText(CTime(2026, 12, 27, c.h, c.m, c.s)), c.time);
  EXPECT_EQ(DatePaneText(CTime(2026, 12, 27, 9, 0, 0)), "Sunday, December 27, 2026 ");
  EXPECT_EQ(DatePaneText(CTime(2027, 1, 4, 9, 0, 0)), "Monday, January 04, 2027 ");
}

TEST_F(FrameTest, ClockPanesShowTheSettableTimeAtTheirTextWidth) {
  const std::time_t noon = CTime(2026, 12, 27, 12, 0, 5).GetTime();
  orl::gui::SetClockForTesting([noon] { return noon; });
  // The status bar starts hidden, so it is shown first. The idle update is then called directly to
  // fill the panes without waiting for an idle moment.
  main->ShowControlBar(&main->m_wndStatusBar, TRUE, FALSE);
  main->OnIdleUpdateCmdUI();
  EXPECT_EQ(std::string(main->m_wndStatusBar.GetPaneText(5).GetString()), "12:00 05 PM ");
  EXPECT_EQ(std::string(main->m_wndStatusBar.GetPaneText(4).GetString()), "Sunday, December 27, 2026 ");
  UINT id = 0, style = 0;
  int width = 0;
  main->m_wndStatusBar.GetPaneInfo(5, id, style, width);
  EXPECT_EQ(id, kPaneTime);
  CClientDC dc(nullptr);
  // The text has to be measured in the status bar's own font, or the widths would not match;
  // without one the DC keeps its default. The old font goes back before the DC is destroyed.
  CFont* old = main->m_wndStatusBar.GetFont() ? dc.SelectObject(main->m_wndStatusBar.GetFont()) : nullptr;
  EXPECT_EQ(width, dc.GetTextExtent("12:00 05 PM ").cx);
  if (old) dc.SelectObject(old);
}

TEST_F(FrameTest, HelpMenuGetsTheTipOfTheDayOnce) {
  CMenu* bar = &main->m_menu;
  // The second round sends WM_INITMENU to a menu that already has the tip. The count must still be
  // 3, which shows that the tip is not inserted again.
  for (int round = 0; round < 2; ++round) {
    main->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(bar->m_hMenu));
    CMenu* help = nullptr;
    for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
      std::string t;
      bar->GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
      if (t == "&Help") help = bar->GetSubMenu(i);
    }
    ASSERT_NE(help, nullptr);
    std::string first;
    help->GetMenuString(0, first, MF_BYPOSITION);
    EXPECT_EQ(first, "Ti&p of the Day...");
    EXPECT_EQ(help->GetMenuItemID(0), kCmdTipOfTheDay);
    EXPECT_EQ(help->GetMenuItemCount(), 3) << "round " << round;  // tip, separator, About
  }
  // A menu bar without Help gets the remembered Help popup appended.
  CMenu other;
  other.CreateMenu();
  other.AppendMenu(MF_STRING, ID_FILE_OPEN, "&Open");
  main->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(other.m_hMenu));
  ASSERT_EQ(other.GetMenuItemCount(), 2);
  std::string t;
  other.GetMenuString(1, t, MF_BYPOSITION);
  EXPECT_EQ(t, "&Help");
  ASSERT_NE(other.GetSubMenu(1), nullptr);
  EXPECT_EQ(other.GetSubMenu(1)->GetMenuItemID(0), kCmdTipOfTheDay);
}

// Width 1000 leaves 130 to 970 for the editors, 840 in all, and height 700 leaves 670; d moves x
// only. Four frames get 420 x 335 each. Five get three columns of 280, and the short last row
// keeps that width. Nine get rows of 670 / 3 = 223, so the last one runs from 446 to 669 and one
// pixel stays over.
TEST(FrameTile, EditorRectanglesBesideTheFontColumn) {
  const int W = 1000, H = 700, d = 19;
  struct Case {
    int n;
    std::vector<CRect> rects;
    const char* rule;
  } const cases[] = {
      {1, {CRect(130 + d, 0, W - 30 + d, H - 30)}, "one frame: from (130 + d, 0) to (W - 30 + d, H - 30)"},
      {4,
       {CRect(130 + d, 0, 550 + d, 335), CRect(550 + d, 0, 970 + d, 335), CRect(130 + d, 335, 550 + d, 670),
        CRect(550 + d, 335, 970 + d, 670)},
       "four frames: 2 x 2"},
      {5,
       {CRect(130 + d, 0, 410 + d, 335), CRect(410 + d, 0, 690 + d, 335), CRect(690 + d, 0, 970 + d, 335),
        CRect(130 + d, 335, 410 + d, 670), CRect(410 + d, 335, 690 + d, 670)},
       "five frames: 3 columns, 2 rows, row by row"},
      {0, {}, "no frame: nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(TileEditorRects(c.n, W, H, d), c.rects) << c.rule;
  EXPECT_EQ(TileEditorRects(9, W, H, d).size(), 9u);
  EXPECT_EQ(TileEditorRects(9, W, H, d)[8], CRect(690 + d, 446, 970 + d, 669));  // 3 x 3
}

// The font window's menu bar carries the font administration's Edit
// commands, Delete Character under File and the Batch menu, each under the
// command the administration window answers.
TEST_F(FrameTest, MainMenuCarriesTheAdministrationsEditAndBatchCommands) {
  CMenu* bar = &main->m_menu;
  // Gives null for a name that is not on the bar. The lambda below turns null into an empty list,
  // so a missing menu fails the comparison instead of crashing the test.
  auto popup = [&](const std::string& name) -> CMenu* {
    for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
      std::string t;
      bar->GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
      if (t == name) return bar->GetSubMenu(i);
    }
    return nullptr;
  };
  auto ids = [](CMenu* m) {
    std::vector<UINT> r;
    for (int i = 0; m && i < m->GetMenuItemCount(); ++i)
      if (m->GetMenuItemID(i) != 0) r.push_back(m->GetMenuItemID(i));
    return r;
  };
  EXPECT_EQ(ids(popup("&Edit")), (std::vector<UINT>{57635, 57634, 57637, 32799}));
  EXPECT_EQ(ids(popup("&Batch")),
            (std::vector<UINT>{32822, 32802, 32801, 32823, 32824, 32818, 32814, 520, 32803, 32798, 32864}));
  const std::vector<UINT> file = ids(popup("&File"));
  // Only the presence of the command matters here, while the Edit and Batch lists above must match
  // in full and in order.
  EXPECT_NE(std::find(file.begin(), file.end(), kCmdDeleteCharacter), file.end());
}

TEST_F(FrameTest, TileArrangesTheEditorsAndLeavesTheFontWindows) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(8), &view);
  ASSERT_NE(view, nullptr);
  auto* fontFrame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame());
  ASSERT_NE(fontFrame, nullptr);
  // Being on this list is what marks the frame as a font window. The test puts it there by hand
  // and empties the list again at the end.
  main->m_fontFrames.AddTail(fontFrame);
  const CRect fontRect = fontFrame->GetMDIChildRect();
  // The editors add up over the rounds: one, then three more, then a fifth. Each Tile therefore
  // also has to rearrange frames placed by the round before.
  for (int n : {1, 4, 5}) {
    SCOPED_TRACE(n);
    FakeEditorHost& h = Host();
    while (static_cast<int>(app->m_editorFrames.GetCount()) < n) h.Add(doc, nullptr, app->m_editorFrames.GetCount());
    main->SendMessage(WM_COMMAND, ID_WINDOW_TILE_HORZ);
    CRect client;
    main->GetClientRect(&client);
    const auto expected = TileEditorRects(n, client.Width(), client.Height(), ArrangeShift());
    int i = 0;
    for (POSITION pos = app->m_editorFrames.GetHeadPosition(); pos; ++i) {
      auto* f = static_cast<CMDIChildWnd*>(app->m_editorFrames.GetNext(pos));
      // The n-th frame on the application's list takes the n-th rectangle, so the list's order
      // decides the places.
      EXPECT_EQ(f->GetMDIChildRect(), expected[static_cast<std::size_t>(i)]) << "frame " << i;
    }
    EXPECT_EQ(fontFrame->GetMDIChildRect(), fontRect);
    // Tile must not leave the font window disabled, or the user could no longer work in it.
    EXPECT_TRUE(fontFrame->IsWindowEnabled());
  }
  main->m_fontFrames.RemoveAll();
}

TEST_F(FrameTest, CascadeMovesFontWindowsOrEditorsByTheFocus) {
  std::vector<CGlimretView*> views(3);
  for (int k = 0; k < 3; ++k) Open(SyntheticFont(4 + k), &views[static_cast<std::size_t>(k)]);
  for (CGlimretView* v : views) ASSERT_NE(v, nullptr);
  // The font windows' frames are on the main frame's list (as their child
  // frames put themselves there), so the MDI cascade passes them over.
  for (CGlimretView* v : views) main->m_fontFrames.AddTail(v->GetParentFrame());
  const int d = ArrangeShift();
  const int caption = GetSystemMetrics(SM_CYCAPTION);
  // The focus in a font window: each font's frame goes to (k·d, k·caption),
  // keeping its size.
  views[1]->SetFocus();
  ASSERT_EQ(CWnd::GetFocus(), views[1]);
  std::vector<CSize> sizes;
  // Taken before the command, since the cascade may move these frames but not resize them. The
  // frame of k = 2, for example, goes to (2·d, 2·caption) with its old size.
  for (CGlimretView* v : views) sizes.push_back(static_cast<CMDIChildWnd*>(v->GetParentFrame())->GetMDIChildRect().Size());
  main->ArrangeWindows(ID_WINDOW_CASCADE);
  for (int k = 0; k < 3; ++k) {
    auto* f = static_cast<CMDIChildWnd*>(views[static_cast<std::size_t>(k)]->GetParentFrame());
    EXPECT_EQ(f->GetMDIChildRect(), CRect(CPoint(k * d, k * caption), sizes[static_cast<std::size_t>(k)])) << k;
  }
  // The focus in an editor: every editor frame moves d + 130 right of the
  // cascade's place.
  FakeEditorHost& h = Host();
  CGlimretDoc* doc = views[0]->GetDocument();
  CMDIChildWnd* e1 = h.Add(doc, nullptr, 0);
  CMDIChildWnd* e2 = h.Add(doc, nullptr, 1);
  e2->SetFocus();
  // Entering the focused window here makes it count as an editor's; clearing the set further down
  // gives the case of neither.
  h.editorFocus.insert(CWnd::GetFocus());
  std::vector<CMDIChildWnd*> fonts;
  for (CGlimretView* v : views) fonts.push_back(static_cast<CMDIChildWnd*>(v->GetParentFrame()));
  // Gets the reference places: with the font frames disabled, MDITILE_SKIPDISABLED cascades the
  // editors alone. The font frames are enabled again before the real command runs.
  for (CMDIChildWnd* f : fonts) f->EnableWindow(FALSE);
  main->MDICascade(MDITILE_SKIPDISABLED);
  const CRect c1 = e1->GetMDIChildRect(), c2 = e2->GetMDIChildRect();
  for (CMDIChildWnd* f : fonts) f->EnableWindow(TRUE);
  main->ArrangeWindows(ID_WINDOW_CASCADE);
  CRect m1 = c1, m2 = c2;
  m1.OffsetRect(d + 130, 0);
  m2.OffsetRect(d + 130, 0);
  EXPECT_EQ(e1->GetMDIChildRect(), m1);
  EXPECT_EQ(e2->GetMDIChildRect(), m2);
  // The focus in neither: only the cascade.
  h.editorFocus.clear();
  main->ArrangeWindows(ID_WINDOW_CASCADE);
  // Back at c1 and c2: the shift of d + 130 is added to a fresh cascade and does not build up from
  // one command to the next.
  EXPECT_EQ(e1->GetMDIChildRect(), c1);
  EXPECT_EQ(e2->GetMDIChildRect(), c2);
  main->m_fontFrames.RemoveAll();
}

TEST_F(FrameTest, CloseStopsAtTheCancelledFontAndKeepsTheRest) {
  FakeEditorHost& h = Host();
  std::vector<TestFontDoc*> docs;
  for (int k = 0; k < 3; ++k) {
    CGlimretView* v = nullptr;
    // Each font is a separate copy, close0.be to close2.be, so that three different documents are
    // open.
    docs.push_back(Open(CopyFont(SyntheticFont(5, 101), "close" + std::to_string(k) + ".be"), &v));
    ASSERT_NE(v, nullptr);
    h.Add(docs.back(), v->CellAt(k), k, TRUE);
  }
  app->m_pLastFocusView = nullptr;
  auto open = [&] {
    std::vector<CDocument*> out;
    for (POSITION p = tpl->GetFirstDocPosition(); p;) out.push_back(tpl->GetNextDoc(p));
    return out;
  };
  // The save questions are dialog 161; `answered` counts them.
  int answered = 0;
  // Queues one answer for each expected question, in order. This must happen before WM_CLOSE is
  // sent, because the dialogs run inside that SendMessage.
  auto answer = [&answered](std::initializer_list<int> buttons) {
    for (int button : buttons)
      orl::gui::test::ExpectModal([&answered, button](orl::gui::test::DialogDriver& d) {
        ++answered;
        d.Click(button);
      });
  };
  // No lets the first font close and Cancel stops at the second. The third is never asked about,
  // so two questions are counted and docs[1] and docs[2] stay open.
  answer({IDNO, IDCANCEL});
  main->SendMessage(WM_CLOSE);
  EXPECT_EQ(answered, 2);
  ASSERT_NE(app->m_pMainWnd, nullptr);
  EXPECT_NE(main->GetSafeHwnd(), nullptr);
  EXPECT_EQ(open(), (std::vector<CDocument*>{docs[1], docs[2]}));
  // The cancelled document must not keep its close flags, so that the next WM_CLOSE starts afresh.
  EXPECT_EQ(docs[1]->m_bCloseAllowed, 0);
  EXPECT_EQ(docs[1]->m_bCloseRequested, 0);
  // Answered throughout, the close goes on to the end and the window goes.
  answer({IDNO, IDNO});
  main->SendMessage(WM_CLOSE);
  // The counter goes on from the first attempt: 2 + 2 questions.
  EXPECT_EQ(answered, 4);
  orl::gui::test::Pump();
  EXPECT_TRUE(open().empty());
  EXPECT_EQ(app->m_pMainWnd, nullptr);
}

}  // namespace
}  // namespace glimret::test
