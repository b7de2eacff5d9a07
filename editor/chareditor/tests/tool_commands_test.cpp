// The tool commands and their update rule, the display switches and
// Settings on real editors: the Measurement tool takes the cross cursor,
// the background tools wait for their backgrounds, Settings in one editor
// leaves the others alone and the step stays the editor's.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <algorithm>
#include <string>
#include <vector>

#include <cstring>

#include "editor/app/char_cell_wnd.h"
#include "editor/app/glimret_app.h"
#include "editor/app/window_protocol.h"
#include "editor/chareditor/editor_ids.h"
#include "editor/chareditor/measure_tool_wnd.h"
#include "editor/chareditor/tests/editor_driver.h"
#include "editor/chareditor/view_tools.h"
#include "outside/molvar/molvar_edit.h"
#include "platform/core/msgbox.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/harness.h"

namespace {

using chared::test::EditorDriver;

// The state an update handler gives an item.
struct RecordingCmdUI : CCmdUI {
  // The value -1 means that no handler set this state, so an expectation of 0 or 1 also fails when
  // the item went unanswered.
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int c) override { checked = c; }
};

// Runs the item's update through the editor and returns what the handler set. The update also
// changes the editor itself: several tests below drop the result and call it only for that, for
// instance to switch the cross cursor off or to empty a tracker box.
RecordingCmdUI Update(ViewCharEditor* ed, UINT id) {
  RecordingCmdUI ui;
  ui.m_nID = id;
  ui.DoUpdate(ed, FALSE);
  return ui;
}

class ToolCommands : public ::testing::Test {
 protected:
  // The settings are shared by the whole application and outlast a test, so each value a test
  // relies on is set again here. This has to come before an editor is opened, because an editor
  // takes its own copy of the display settings then.
  void SetUp() override {
    GlimretSettings& s = glimret::Settings();
    s.m_currentDisplay.CoordinatePopup = 0;
    s.m_currentDisplay.ShiftStep = 2;
    // Values the settings sheet accepts.
    s.m_currentDisplay.fZoomFactor = 2;
    s.m_currentDisplay.StarCorners = 5;
    s.m_currentDisplay.PolygonConer = 5;
    s.m_currentDisplay.GridSteps = 50;
    s.m_currentDisplay.iDisconnectorOverlap = 10;
    s.SecondRectPercent = 90;
    s.SCBackgroundFileName[0] = s.ZKBackgroundFileName[0] = s.BEBackgroundFileName[0] = '\0';
    drv = std::make_unique<EditorDriver>();
    doc = drv->OpenFont(drv->CopyOf(chared::test::Lmr10(), "tools_" + std::to_string(++n) + ".be"));
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use doc without
    // checking it.
    ASSERT_NE(doc, nullptr);
  }
  // The driver is destroyed first, so any background name written while it shuts down is still
  // cleared for the next test.
  void TearDown() override {
    drv.reset();
    GlimretSettings& s = glimret::Settings();
    s.SCBackgroundFileName[0] = s.ZKBackgroundFileName[0] = s.BEBackgroundFileName[0] = '\0';
  }
  std::unique_ptr<EditorDriver> drv;
  // Comes from drv and is not deleted here; it must not be used after drv.reset().
  CGlimretDoc* doc = nullptr;
  // Static because gtest builds a new fixture object for each test. The count goes up before use,
  // so the copies are named tools_1.be, tools_2.be and so on, and no two tests of a run share a
  // font file.
  static inline int n = 0;
};

TEST_F(ToolCommands, ToolCommandsSetTheSharedToolAndCheckIt) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'o');
  ViewCharEditor* b = drv->OpenEditor(doc, 'A');
  ASSERT_TRUE(a && b);
  for (UINT id : {601u, 603u, 607u, 608u, 612u, 620u, 600u}) {
    drv->Command(a, id);
    EXPECT_EQ(a->GetCurrentTool(), static_cast<int>(id));
    EXPECT_EQ(b->GetCurrentTool(), static_cast<int>(id));  // one palette for all
    EXPECT_EQ(Update(a, id).checked, 1);
    // An item other than the current tool must be unchecked. That is 600, except when 600 is
    // itself the tool; then 601 is asked.
    EXPECT_EQ(Update(a, id == 600 ? 601 : 600).checked, 0);
  }
  // Set by hand to stand for a drag in progress; choosing a tool has to end it.
  a->m_buttonDown = TRUE;
  drv->Command(a, 612);
  EXPECT_FALSE(a->m_buttonDown);
}

TEST_F(ToolCommands, MeasurementSwitchesTheCrossCursorOffForGood) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  ed->m_settings.display.IsCrossCursorSet = 1;
  drv->Command(ed, chared::kToolMeasurement);
  Update(ed, chared::kToolMeasurement);
  EXPECT_EQ(ed->m_settings.display.IsCrossCursorSet, 0);
  // An x of 32000 marks a cross cursor that is not on the screen; the tests of erasing below look
  // for the same value.
  EXPECT_EQ(ed->m_crossPos.x, 32000);
  CMainFrame* main = drv->Main();
  EXPECT_TRUE(main->m_wndMeasureBar.IsWindowVisible());
  drv->Command(ed, chared::kToolArrow);
  Update(ed, chared::kToolArrow);
  // Leaving the tool does not bring the switch back: it was 1 before Measurement and is still 0
  // under Arrow.
  EXPECT_EQ(ed->m_settings.display.IsCrossCursorSet, 0);
  EXPECT_FALSE(main->m_wndMeasureBar.IsWindowVisible());
  std::string text;
  // The text is read from the bar's item 1087 if there is one, otherwise from the bar itself.
  if (CWnd* t = main->m_wndMeasureBar.GetDlgItem(1087)) t->GetWindowText(text);
  else main->m_wndMeasureBar.GetWindowText(text);
  EXPECT_EQ(text, "Measurment");
}

TEST_F(ToolCommands, BackgroundToolsWaitForTheirBackgrounds) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  // A background is defined while its holder holds a character: ZK and BE
  // by the point count of their character, SC by its point block.
  enum Which { kNone, kSC, kZK, kBE };
  // The SC tool depends on the SC background alone, while the one BE tool is enabled by either
  // outline background, ZK or BE.
  struct Row {
    Which which;
    int scEnabled, outlineEnabled;
  } rows[] = {{kNone, 0, 0}, {kSC, 1, 0}, {kZK, 0, 1}, {kBE, 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.which);
    // Every row starts with no background, so the one set for the row before cannot enable a tool
    // in this one.
    ed->m_scBackground.m_char.Clear();
    ed->m_zkBackground.m_char.m_header[ZKCharData::kPointCount] = 0;
    ed->m_beBackground.m_char.m_header[ZKCharData::kPointCount] = 0;
    if (r.which == kSC) ed->m_scBackground.m_char.m_hPoints = GlobalAlloc(GMEM_MOVEABLE, 16);
    if (r.which == kZK) ed->m_zkBackground.m_char.m_header[ZKCharData::kPointCount] = 1;
    if (r.which == kBE) ed->m_beBackground.m_char.m_header[ZKCharData::kPointCount] = 1;
    EXPECT_EQ(Update(ed, chared::kToolScaleShiftSC).enabled, r.scEnabled);
    EXPECT_EQ(Update(ed, chared::kToolScaleShiftBE).enabled, r.outlineEnabled);
  }
  // The counts of 1 were set with no points added to match, so they are taken back before the
  // editor is closed.
  ed->m_scBackground.m_char.Clear();
  ed->m_zkBackground.m_char.m_header[ZKCharData::kPointCount] = 0;
  ed->m_beBackground.m_char.m_header[ZKCharData::kPointCount] = 0;
}

TEST_F(ToolCommands, LeavingTheBoxToolsClearsTheirBoxes) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  drv->Command(ed, chared::kToolScale);
  ed->m_trackerRect = CRect(10, 10, 80, 90);
  // An update while Scale is still the tool must keep the box; only the update under Arrow may
  // empty it.
  Update(ed, chared::kToolScale);
  EXPECT_FALSE(ed->m_trackerRect.IsRectEmpty());
  drv->Command(ed, chared::kToolArrow);
  Update(ed, chared::kToolArrow);
  EXPECT_TRUE(ed->m_trackerRect.IsRectEmpty());
  // Arrow is already the tool here, so no command is sent and the update alone has to drop the two
  // guide points. An index of -1 means that none is chosen.
  ed->m_fitPointH = 3;
  ed->m_fitPointV = 5;
  Update(ed, chared::kToolArrow);
  EXPECT_EQ(ed->m_fitPointH, -1);
  EXPECT_EQ(ed->m_fitPointV, -1);
}

TEST_F(ToolCommands, DisplaySwitchesToggleTheEditorsCopyOnly) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'o');
  ViewCharEditor* b = drv->OpenEditor(doc, 'A');
  ASSERT_TRUE(a && b);
  struct Row {
    UINT id;
    // A pointer to member, so one loop can read the same switch in both editors.
    std::int32_t DisplaySettings::*field;
  } rows[] = {{32772, &DisplaySettings::IsGridsSet},
              {32778, &DisplaySettings::IsFillDisplaySet},
              {32799, &DisplaySettings::IsMarksSet},
              {32781, &DisplaySettings::IsCrossCursorSet}};
  for (const Row& r : rows) {
    // The old value is read first, so the test holds whichever way the switch starts: 1 must
    // become 0 with the item unchecked, 0 must become 1 with it checked.
    const std::int32_t was = a->m_settings.display.*r.field;
    const std::int32_t other = b->m_settings.display.*r.field;
    drv->Command(a, r.id);
    EXPECT_EQ(a->m_settings.display.*r.field, was ? 0 : 1) << r.id;
    EXPECT_EQ(Update(a, r.id).checked, was ? 0 : 1) << r.id;
    EXPECT_EQ(b->m_settings.display.*r.field, other) << r.id;
  }
  // The display mode is the reverse of the fill switch: fill on gives mode 0, fill off gives mode
  // 1.
  EXPECT_EQ(a->m_displayMode, a->m_settings.display.IsFillDisplaySet ? 0 : 1);
  // Item 32783 shows the cross cursor switch too, although 32781 was the command that changed it.
  EXPECT_EQ(Update(a, 32783).checked, a->m_settings.display.IsCrossCursorSet ? 1 : 0);
}

TEST_F(ToolCommands, SettingsInOneEditorLeaveTheOthersAndTheStepIsLostOnClose) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'o');
  ViewCharEditor* b = drv->OpenEditor(doc, 'A');
  ASSERT_TRUE(a && b);
  GlimretSettings& s = glimret::Settings();
  // Each value differs from the application's (step 7 against 2, corners 9 against 5, grids 1
  // against 0), so the checks can tell which of them were handed over.
  a->m_settings.display.ShiftStep = 7;
  a->m_settings.display.IsGridsSet = 1;
  a->m_settings.display.StarCorners = 9;
  b->m_settings.display.IsGridsSet = 0;
  s.m_currentDisplay.IsGridsSet = 0;
  orl::MessageBoxRecorder boxes;
  // Has to be registered before the command, which runs the modal sheet and comes back only once
  // it is closed.
  orl::gui::test::ExpectModal([](orl::gui::test::DialogDriver& d) {
    d.Click(IDOK);
    // If OK leaves the sheet open, Cancel closes it, so the test fails on its checks instead of
    // hanging.
    if (d.Window().IsWindowVisible()) d.Click(IDCANCEL);
  });
  drv->Command(a, 32817);
  EXPECT_EQ(a->m_settings.display.ShiftStep, 7);
  EXPECT_EQ(a->m_starCorners, 9);
  EXPECT_EQ(s.m_currentDisplay.IsGridsSet, 1);   // the application takes the switches
  EXPECT_EQ(s.m_currentDisplay.StarCorners, 9);
  EXPECT_EQ(s.m_currentDisplay.ShiftStep, 2);    // but not the step
  EXPECT_EQ(b->m_settings.display.IsGridsSet, 0);
  // An editor opened later takes the application's values.
  ViewCharEditor* c = drv->OpenEditor(doc, 'B');
  ASSERT_NE(c, nullptr);
  // The grid switch reached the application through the first editor's OK, but its step of 7 did
  // not, so the new editor starts with 2.
  EXPECT_EQ(c->m_settings.display.IsGridsSet, 1);
  EXPECT_EQ(c->m_settings.display.ShiftStep, 2);
}

TEST_F(ToolCommands, SelectAllSelectsEveryPoint) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  // Nothing may be selected beforehand, or the loop could pass on points that the command did not
  // select.
  chared::SetPaletteTool(0);
  Molvar_DeSelectAllPoints(&ed->m_workChar);
  drv->Command(ed, 32771);
  for (int i = 0; i < static_cast<int>(ed->m_workChar.PointCount()); ++i)
    EXPECT_NE(Molvar_IsPointSelected(&ed->m_workChar, i), 0) << i;
}


TEST_F(ToolCommands, TheCursorFollowsTheToolAndTheCrossCursor) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  struct Row {
    int tool;
    // Under Measurement the empty cursor needs the measure cursor switched on and no snap; a snap
    // brings the digitizer cursor back.
    int cross, measureCursor, snapped;
    const char* cursor;  // null: the view leaves the cursor alone
  } rows[] = {
      {chared::kToolArrow, 1, 0, 0, "EMPTYCURSOR"},
      {chared::kToolPen, 0, 0, 0, "DIGITIZERCURSOR"},
      {chared::kToolMeasurement, 0, 1, 0, "EMPTYCURSOR"},
      {chared::kToolMeasurement, 0, 1, 1, "DIGITIZERCURSOR"},
      {chared::kToolMeasurement, 0, 0, 1, "DIGITIZERCURSOR"},
      {chared::kToolZoom, 0, 0, 0, nullptr},
      {chared::kToolMoveScreen, 0, 0, 0, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tool);
    // The palette counts its tools from 0 while the commands start at 600, so tool 612 is index
    // 12.
    chared::SetPaletteTool(r.tool - 600);
    ed->m_settings.display.IsCrossCursorSet = r.cross;
    ed->m_settings.display.MeasureCursor = r.measureCursor;
    ed->Tools().m_measureSnapped = r.snapped;
    ::SetCursor(nullptr);
    // The cursor was set to null just before, so a null cursor afterwards shows that the view left
    // it alone.
    const LRESULT handled =
        ed->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(ed->GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // Holds for the null rows as well: the message counts as handled even when no cursor is set.
    EXPECT_TRUE(handled);
    if (r.cursor) EXPECT_EQ(::GetCursor(), ViewCharEditor::EditorCursor(r.cursor));
    else EXPECT_EQ(::GetCursor(), nullptr);
  }
  // Outside the client area a shown cross cursor is erased.
  chared::SetPaletteTool(0);
  ed->m_settings.display.IsCrossCursorSet = 1;
  ed->m_crossPos = CPoint(40, 40);
  ed->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(ed->GetSafeHwnd()), MAKELPARAM(HTNOWHERE, WM_MOUSEMOVE));
  EXPECT_EQ(ed->m_crossPos.x, 32000);
}

TEST_F(ToolCommands, FocusSelectsTheCellAndRegistersTheEditor) {
  ViewCharEditor* a = drv->OpenEditor(doc, 'o');
  ViewCharEditor* b = drv->OpenEditor(doc, 'A');
  ASSERT_TRUE(a && b);
  a->m_settings.display.IsCrossCursorSet = 1;
  a->m_crossPos = CPoint(30, 30);
  // The message is sent straight to the window, so the result does not depend on which window the
  // desktop has given the focus.
  a->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(a->m_crossPos.x, 32000);
  EXPECT_EQ(glimret::Windows().m_pActiveEditorView, a);
  EXPECT_EQ(glimret::Windows().m_pLastFocusView, a);
  EXPECT_EQ(drv->Cell(doc, 'o')->m_bSelected, 1);
  EXPECT_EQ(drv->Cell(doc, 'A')->m_bSelected, 0);
  b->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(glimret::Windows().m_pActiveEditorView, b);
  EXPECT_EQ(drv->Cell(doc, 'A')->m_bSelected, 1);
  EXPECT_EQ(drv->Cell(doc, 'o')->m_bSelected, 0);
  // Losing the focus erases the cross cursor.
  b->m_settings.display.IsCrossCursorSet = 1;
  b->m_crossPos = CPoint(30, 30);
  b->SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(b->m_crossPos.x, 32000);
}

// The menu bar follows the focus: an editor shows the editor's menu 141
// (with its Tools menu), the font window the main menu 129 again.
TEST_F(ToolCommands, TheMenuBarFollowsTheFocus) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  // Reads the titles from the menu bar widget, that is, what the user sees and not just which menu
  // is recorded. Without a widget the list is empty, and the checks for a present title fail.
  auto menuTitles = [&] {
    std::vector<std::string> titles;
    if (QMenuBar* bar = drv->Main()->GetMenuBarWidget())
      for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
    return titles;
  };
  auto has = [](const std::vector<std::string>& v, const char* t) { return std::find(v.begin(), v.end(), t) != v.end(); };
  ed->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(drv->Main()->GetMenuBar(), &drv->Main()->m_menuEditor);
  EXPECT_TRUE(has(menuTitles(), "&Tools"));
  EXPECT_EQ(drv->Main()->GetMenu(), &drv->Main()->m_menuEditor);
  drv->FontView(doc)->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_NE(drv->Main()->GetMenuBar(), &drv->Main()->m_menuEditor);
  EXPECT_FALSE(has(menuTitles(), "&Tools"));
  EXPECT_TRUE(has(menuTitles(), "&Batch"));
  // Back in the editor, its menu again.
  ed->SendMessage(WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(has(menuTitles(), "&Tools"));
}

TEST_F(ToolCommands, APressUpdatesTheToolItemsAtOnce) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  // The tool changed behind the editor's back; the press's update cleans up.
  ed->m_trackerRect = CRect(10, 10, 60, 60);
  ed->m_settings.display.IsCrossCursorSet = 1;
  // Sets the tool without a command, so the box and the cross cursor set above are still there
  // when the press arrives.
  chared::SetPaletteTool(chared::kToolMeasurement - 600);
  drv->Press(ed, 380, 500);
  drv->Release(ed, 380, 500);
  EXPECT_TRUE(ed->m_trackerRect.IsRectEmpty());
  EXPECT_EQ(ed->m_settings.display.IsCrossCursorSet, 0);
  // TearDown does not reset the shared tool, so the test leaves Measurement itself.
  drv->Command(ed, chared::kToolArrow);
}

TEST_F(ToolCommands, TheMeasurementWindowTakesBothPoints) {
  ViewCharEditor* ed = drv->OpenEditor(doc, 'o');
  ASSERT_NE(ed, nullptr);
  auto* wnd = dynamic_cast<MeasureToolWnd*>(drv->Main()->m_pMeasureToolWnd);
  ASSERT_NE(wnd, nullptr);
  // The first point is (100, 200) of kind 12, the second (200, 300) of kind 15. The window lists
  // the second point first, then the first, then the two differences of 100, the distance 100 *
  // sqrt(2) = 141.4 and the angle of 45 degrees from the first point to the second.
  ed->FillMeasureWindow(100, 200, 12, 200, 300, 15);
  const std::array<std::string, 10> want = {" 200.0", " 300.0", "S-Anchor", " 100.0", " 200.0",
                                            "Start", " 100.0", " 100.0", " 141.4", "  45.0"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(wnd->m_fields[i], want[i]) << i;
  // Covers the other two kinds, 13 as Anchor and 14 as Control. The second point lies 30 to the
  // left at the same height, which has to read 180.0 and not -180.0.
  ed->FillMeasureWindow(0, 0, 14, -30, 0, 13);
  EXPECT_EQ(wnd->m_fields[2], "Anchor");
  EXPECT_EQ(wnd->m_fields[5], "Control");
  EXPECT_EQ(wnd->m_fields[9], " 180.0");
  // The line between the points is drawn and erased exactly.
  const QImage painted = drv->Grab(ed);
  {
    // The block ends the device context's life before the window is grabbed.
    CClientDC dc(ed);
    ed->OnPrepareDC(&dc);
    ed->DrawMeasureLine(&dc, 100, 100, 500, 400);
  }
  CRect client;
  ed->GetClientRect(&client);
  // Cropped to the client area and put into one pixel format, so that only the drawing decides the
  // comparison.
  auto screen = [&] {
    return orl::gui::test::GrabWindow(*ed).copy(0, 0, client.Width(), client.Height()).convertToFormat(
        QImage::Format_RGB32);
  };
  // Without this check, a line that was never drawn would pass the comparison at the end.
  EXPECT_NE(screen(), painted);
  {
    CClientDC dc(ed);
    ed->OnPrepareDC(&dc);
    // Drawing the line a second time takes it away, but only with exactly the same end points;
    // others would leave both lines on the screen.
    ed->DrawMeasureLine(&dc, 100, 100, 500, 400);
  }
  EXPECT_EQ(screen(), painted);
}

}  // namespace
