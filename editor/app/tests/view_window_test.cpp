// The font window: the grid of cells of a BE font, the cell size switch,
// Delete and Backspace with their questions and refusals, insertion, the
// closing of the editors and the font header.
#include <QImage>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <fstream>
#include <iterator>

#include "editor/app/tests/view_fixture.h"
#include "platform/core/safe_write.h"
#include "platform/gui/harness.h"
#include "platform/gui/wincalls.h"

namespace glimret::test {
namespace {

class ViewTest : public FontWindowTest {};

// Where the Part puts cell i: x = (i mod C)(W − 1), y = trunc((1.5W − 1)(i div C)).
CRect ExpectedCell(int i, int w, int c) {
  // Neighbours share a border, so a column advances by w - 1 and a row by 1.5w - 1. The division i
  // / c is done in integers before the multiplication by a double. For cell 5 at width 30 in 4
  // columns, x is 1 * 29 = 29 and y is 44 * 1 = 44, which gives the rectangle (29, 44, 59, 89).
  const int x = (i % c) * (w - 1);
  const int y = static_cast<int>((1.5 * w - 1) * (i / c));
  return CRect(x, y, x + w, y + static_cast<int>(1.5 * w));
}

// The columns a view of that width holds beside its vertical bar, W − 1
// pixels a column and one for the last border.
int FittedColumns(CWnd* view, int w) {
  // The bar's width is taken off whether or not a bar is showing. With a view 300 wide and a bar
  // of 17, (300 - 17 - 1) / 29 gives 9 columns. The lower limit of 1 also keeps the divisions by
  // the column count in the tests valid.
  return std::max(1, (view->GetWidget()->width() - GetSystemMetrics(SM_CXVSCROLL) - 1) / (w - 1));
}

// A view rectangle as the client shows it at the scroll position.
CRect Scrolled(CRect r, CPoint scroll) {
  r.OffsetRect(-scroll.x, -scroll.y);
  return r;
}

// The view's vertical scroll bar, or none.
QScrollBar* VerticalBar(CWnd* view) {
  // The search stops at direct children, so a scroll bar nested deeper in another widget is not
  // mistaken for the view's own.
  for (QScrollBar* b : view->GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
    if (b->orientation() == Qt::Vertical) return b;
  return nullptr;
}

// Gives the child's place in the parent's client coordinates, going through the screen. The result
// therefore moves with scrolling: a cell above the visible part has a negative top.
CRect ChildRect(CWnd* parent, CWnd* child) {
  CRect r;
  child->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

TEST_F(ViewTest, DejaVuFontGetsOneCellPerCharacterAtItsPlace) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(DejaVuFont(), &view);
  ASSERT_NE(view, nullptr);
  const int count = doc->m_fontHeader[kHeaderCount];
  // A precondition on the test font: with fewer characters the 20 x 30 cells expected below would
  // not apply.
  ASSERT_GT(count, 2912);  // so the small cells are in use
  EXPECT_EQ(IndexEntries(doc->m_hRecordIndex), count);
  EXPECT_EQ(doc->m_nCharacters, count);
  ASSERT_EQ(view->CellCount(), count);
  EXPECT_EQ(view->m_nCellWidth, 20);
  EXPECT_EQ(view->m_nCellHeight, 30);
  const int c = FittedColumns(view, 20);
  EXPECT_EQ(view->m_nColumns, c);
  // The height counts count / c + 1 rows of 30, so a count that divides evenly gets one row more
  // than it fills: 8 cells in 4 columns make 3 rows. The rows are placed only 29 apart, so the
  // size is an upper bound on what the cells cover.
  EXPECT_EQ(view->GetTotalSize(), CSize(c * 19 + 1, 20 * (count / c + 1) * 3 / 2));
  for (int i : {0, 1, 5, 6, 7, 13, count - 1}) {
    CCharCellWnd* cell = view->CellAt(i);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_nPosition, i);
    // The place is compared for the early cells alone. The last cell is still checked for its
    // position, border and control ID.
    if (i < 60) EXPECT_EQ(ChildRect(view, cell), ExpectedCell(i, 20, c)) << "cell " << i;
    EXPECT_TRUE(cell->GetStyle() & WS_BORDER);
    EXPECT_EQ(cell->GetDlgCtrlID(), 0);
  }
}

// The rule text goes into the trace, so a failing case names the rule it broke.
struct SizeCase {
  int count;
  int width, height;
  const char* rule;
};

TEST_F(ViewTest, CellSizeSwitchesOnceRowsReachTheScrollRange) {
  // The rules count rows in 4 columns, while the grid itself is checked against the columns that
  // fit the window. For 2911 characters, 2911 / 4 + 1 = 728 rows, and one more character begins
  // row 729.
  const SizeCase cases[] = {
      {0, 30, 45, "empty font: no cell, one row of scroll height"},
      {1, 30, 45, "one character"},
      {2911, 30, 45, "728 rows of 45 in 4 columns = 32760 stay below 32768"},
      {2912, 20, 30, "729 rows of 45 in 4 columns = 32805 switch to 20 x 30"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.rule);
    CGlimretView* view = nullptr;
    TestFontDoc* doc = Open(SyntheticFont(c.count), &view);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->CellCount(), c.count);
    EXPECT_EQ(view->m_nCellWidth, c.width);
    EXPECT_EQ(view->m_nCellHeight, c.height);
    const int columns = FittedColumns(view, c.width);
    EXPECT_EQ(view->m_nColumns, columns);
    // With no characters this is 30 * 1 * 3 / 2 = 45, one row, so an empty font still has a scroll
    // height.
    EXPECT_EQ(view->GetTotalSize().cy, c.width * (c.count / columns + 1) * 3 / 2);
    // An empty font has no last cell; its index would be -1.
    if (c.count > 0) {
      EXPECT_EQ(ChildRect(view, view->CellAt(c.count - 1)),
                ExpectedCell(c.count - 1, c.width, columns));
    }
    // Each case closes its document before the next opens, so view and doc must not be used past
    // this point.
    doc->OnCloseDocument();
  }
}

// The grid takes as many columns as the window's width holds, laid out
// again when the window is resized: the cells keep their size and the
// order, row after row, and the first cell in view stays in view.
TEST_F(ViewTest, GridReflowsToTheWindowsWidth) {
  CGlimretView* view = nullptr;
  Open(SyntheticFont(400), &view);
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  struct WidthCase {
    int frameWidth;
    int minColumns;
  };
  // The minimums lie below frameWidth / 29 to leave room for the frame's borders and the scroll
  // bar: 420 / 29 is 14, and 12 are demanded. They catch a grid that stays narrow in a wide
  // window.
  const WidthCase cases[] = {{160, 3}, {420, 12}, {900, 28}, {300, 8}};
  int previous = 0;
  for (const WidthCase& k : cases) {
    SCOPED_TRACE("frame width " + std::to_string(k.frameWidth));
    frame->GetSubWindow()->resize(k.frameWidth, 400);
    // The resize must have been handled before anything is measured, or the old layout would be
    // compared.
    orl::gui::test::Pump();
    const int c = FittedColumns(view, 30);
    EXPECT_GE(c, k.minColumns);
    // Makes sure that each width really forces a new layout. The start value 0 can't equal a
    // column count, which is at least 1.
    EXPECT_NE(c, previous);
    previous = c;
    EXPECT_EQ(view->m_nColumns, c);
    EXPECT_EQ(view->m_nCellWidth, 30);
    // c - 1 and c sit on either side of the first line break, 2 * c + 3 lies further down, and 399
    // is the last cell. The expected places are shifted by the scroll position, since a resize may
    // leave the view scrolled.
    for (int i : {0, 1, c - 1, c, c + 1, 2 * c + 3, 399})
      EXPECT_EQ(ChildRect(view, view->CellAt(i)), Scrolled(ExpectedCell(i, 30, c), view->GetDeviceScrollPosition()))
          << "cell " << i;
    EXPECT_EQ(view->GetTotalSize().cy, 30 * (400 / c + 1) * 3 / 2);
  }
  // Scrolled to the row of cell 200, a narrower window keeps cell 200 in
  // the first row it shows.
  view->ScrollToPosition(CPoint(0, ExpectedCell(200, 30, view->m_nColumns).top));
  // Two opposite line steps take the view through its WM_VSCROLL handling and back towards the
  // same row before the window narrows.
  view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  view->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  frame->GetSubWindow()->resize(200, 400);
  orl::gui::test::Pump();
  const CRect r = ChildRect(view, view->CellAt(200));
  // Cell 200 may have moved to another column and row, so its exact top isn't fixed. The limits
  // allow one cell height of 45 either side of the client's upper edge.
  EXPECT_GE(r.top, -45);
  EXPECT_LT(r.top, 45);
}

// A vertical scroll bar shows where the view is: range, page and position
// as the view scrolls, and a page click on the bar moves the cells.
TEST_F(ViewTest, ScrollBarShowsAndMovesTheRowsInView) {
  CGlimretView* view = nullptr;
  Open(SyntheticFont(400), &view);
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  frame->GetSubWindow()->resize(300, 300);
  orl::gui::test::Pump();
  QScrollBar* bar = VerticalBar(view);
  ASSERT_NE(bar, nullptr) << "no vertical scroll bar";
  EXPECT_TRUE(bar->isVisible());
  CRect client;
  view->GetClientRect(&client);
  // Right of the client area, at the window's edge.
  EXPECT_EQ(bar->geometry().left(), client.right);
  // CRect's right is one past the last client pixel and so equals the bar's left edge, while Qt's
  // right() is the last pixel itself, hence the - 1.
  EXPECT_EQ(bar->geometry().right(), view->GetWidget()->width() - 1);
  // Qt's maximum is the largest position the bar can take, so the page is already subtracted. The
  // Windows nMax checked at the end includes the page. If the total is 2025 and the client 260
  // high, the bar ends at 1765 and nMax is 2024.
  EXPECT_EQ(bar->maximum(), view->GetTotalSize().cy - client.Height());
  EXPECT_EQ(bar->pageStep(), client.Height());
  // The grid stays left of the bar.
  EXPECT_LE(view->m_nColumns * 29 + 1, bar->geometry().left());
  // The code is a scroll bar code for WM_VSCROLL; the wheel step doesn't use it.
  struct Step {
    UINT message;
    WPARAM code;
  };
  // These steps go from the view to the bar: each message scrolls the view down and the bar must
  // follow at once.
  for (const Step& s : {Step{WM_VSCROLL, SB_PAGEDOWN}, Step{WM_VSCROLL, SB_LINEDOWN}, Step{WM_MOUSEWHEEL, 0}}) {
    // The wheel delta travels in the high word of wParam. -120 is one notch towards the user,
    // which scrolls down.
    if (s.message == WM_MOUSEWHEEL) view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    else view->SendMessage(s.message, s.code, 0);
    EXPECT_EQ(bar->value(), view->GetDeviceScrollPosition().y);
  }
  EXPECT_GT(bar->value(), 0);
  const int before = view->GetDeviceScrollPosition().y;
  // Now the other direction: the bar is worked as by a page click and the view must follow.
  // Checking the top of cell 0 shows that the windows really moved and not just the stored
  // position.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const int after = view->GetDeviceScrollPosition().y;
  EXPECT_GT(after, before);
  EXPECT_EQ(bar->value(), after);
  EXPECT_EQ(ChildRect(view, view->CellAt(0)).top, -after);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(view->GetSafeHwnd(), SB_VERT, &si));
  EXPECT_EQ(si.nPos, after);
  EXPECT_EQ(si.nMax, view->GetTotalSize().cy - 1);
}

TEST_F(ViewTest, EmptyFontHasNothingToDelete) {
  CGlimretView* view = nullptr;
  Open(SyntheticFont(0), &view);
  ASSERT_NE(view, nullptr);
  // The empty grid still has the full width of its columns and the height of one row.
  EXPECT_EQ(view->GetTotalSize(), CSize(FittedColumns(view, 30) * 29 + 1, 45));
  orl::MessageBoxRecorder boxes;
  view->SendMessage(WM_KEYDOWN, VK_DELETE);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Please select one character first!");
}

TEST_F(ViewTest, DeleteAndBackspaceRemoveCellIndexEntryAndCount) {
  for (UINT key : {VK_DELETE, VK_BACK}) {
    SCOPED_TRACE(key == VK_DELETE ? "Delete" : "Backspace");
    CGlimretView* view = nullptr;
    // Deleting writes to the font, so each round works on a copy.
    TestFontDoc* doc = Open(CopyFont(SyntheticFont(10, 101), "delete.be"), &view);
    ASSERT_NE(view, nullptr);
    std::vector<CCharCellWnd*> before;
    // The window pointers are kept to prove later that the remaining cells were moved and not
    // created anew.
    for (int i = 0; i < 10; ++i) before.push_back(view->CellAt(i));
    // Read before the delete, because the index is reloaded by it and entry 4 then belongs to
    // another character.
    const int behind = IndexCharNumber(doc->m_hRecordIndex, 4);
    // The selection is made by a mouse message here, so the cell's own click handling and the
    // view's record of the selected cell are tested together.
    before[3]->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(view->m_pSelectedCell, before[3]);
    EXPECT_EQ(before[3]->m_bSelected, 1);

    orl::MessageBoxRecorder boxes({IDYES});
    view->SendMessage(WM_KEYDOWN, key);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Do you really want to delete this glyph ?");
    EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, MB_YESNO);

    EXPECT_EQ(view->CellCount(), 9);
    EXPECT_EQ(doc->m_nCharacters, 9);
    EXPECT_EQ(doc->m_fontHeader[kHeaderCount], 9);
    EXPECT_EQ(IndexEntries(doc->m_hRecordIndex), 9);
    // The selected window is gone after the delete, so the view must not keep a pointer to it.
    EXPECT_EQ(view->m_pSelectedCell, nullptr);
    // The cells behind the deleted one are the same windows, renumbered:
    // position 3 now shows the character that was at 4.
    for (int i = 3; i < 9; ++i) {
      // Cell i now holds the window that was at i + 1. The loop starts at the deleted position, 3,
      // and ends with the new last cell, 8, which was 9.
      EXPECT_EQ(view->CellAt(i), before[static_cast<std::size_t>(i) + 1]);
      EXPECT_EQ(view->CellAt(i)->m_nPosition, i);
      EXPECT_EQ(ChildRect(view, view->CellAt(i)), ExpectedCell(i, 30, FittedColumns(view, 30)));
    }
    EXPECT_EQ(IndexCharNumber(doc->m_hRecordIndex, 3), behind);
    ZKCharData gone;
    // The font starts at 101, so the cell at position 3 stood for 104.
    EXPECT_NE(ReadChar(doc->m_fileParam, 104, gone), 0);  // character 104 left the font
    // Closes the font before the second round copies to the same file name again.
    doc->OnCloseDocument();
  }
}

TEST_F(ViewTest, DeleteAnsweredNoOrRefusedRemovesNothing) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(CopyFont(SyntheticFont(6, 101), "refuse.be"), &view);
  ASSERT_NE(view, nullptr);
  view->CellAt(2)->Select();
  {
    // The recorder lives only for this block, so the second attempt gets its own answer.
    orl::MessageBoxRecorder boxes({IDNO});
    view->SendMessage(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(boxes.boxes().size(), 1u);
  }
  EXPECT_EQ(view->CellCount(), 6);
  // An index entry naming a character the font does not hold: Zeprin
  // refuses the delete, so cell, index and word 58 stay.
  auto* words = static_cast<std::uint16_t*>(GlobalLock(doc->m_hRecordIndex));
  // An index entry is three words with the character number first, so word 2 * 3 is the number of
  // entry 2, the selected cell. The second key press depends on that cell still being selected
  // after the No.
  words[2 * 3] = 999;
  GlobalUnlock(doc->m_hRecordIndex);
  {
    orl::MessageBoxRecorder boxes({IDYES});
    view->SendMessage(WM_KEYDOWN, VK_DELETE);
  }
  EXPECT_EQ(view->CellCount(), 6);
  EXPECT_EQ(doc->m_nCharacters, 6);
  EXPECT_EQ(doc->m_fontHeader[kHeaderCount], 6);
  EXPECT_EQ(IndexEntries(doc->m_hRecordIndex), 6);
}

// The two refusals come in turn: first a key press with nothing selected, then the command on a
// cell that is selected but has its editor open. Nothing may be deleted, so the font needs no
// copy.
TEST_F(ViewTest, DeleteRefusesWithoutSelectionAndWithAnOpenEditor) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(5), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  orl::MessageBoxRecorder boxes;
  view->SendMessage(WM_KEYDOWN, VK_BACK);
  h.Add(doc, view->CellAt(1), 1);
  view->CellAt(1)->Select();
  view->SendMessage(WM_COMMAND, kCmdDeleteCharacter);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "Please select one character first!");
  EXPECT_EQ(boxes.boxes()[1].text, "Close the character first!");
  EXPECT_EQ(boxes.boxes()[1].type & MB_TYPEMASK, MB_OK);
  EXPECT_EQ(view->CellCount(), 5);
}

TEST_F(ViewTest, InsertedCellsTakeTheirPositionAndRenumber) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(4), &view);
  ASSERT_NE(view, nullptr);
  CCharCellWnd* first = view->CellAt(0);
  // Goes in between the old cells 0 and 1, so the three cells behind it each move on by one.
  CCharCellWnd* mid = view->InsertCharCell(1);
  // There are 5 cells at this point, so position 40 is brought down to 5, the next free one.
  CCharCellWnd* end = view->InsertCharCell(40);  // beyond the last: appended
  ASSERT_EQ(view->CellCount(), 6);
  EXPECT_EQ(doc->m_nCharacters, 6);
  EXPECT_EQ(view->CellAt(0), first);
  EXPECT_EQ(view->CellAt(1), mid);
  EXPECT_EQ(view->CellAt(5), end);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(view->CellAt(i)->m_nPosition, i);
    EXPECT_EQ(ChildRect(view, view->CellAt(i)), ExpectedCell(i, 30, FittedColumns(view, 30)));
  }
  const int c = FittedColumns(view, 30);
  // The size must be worked out again after inserting. In 4 columns, for example, 6 / 4 + 1 gives
  // 2 rows and a height of 90.
  EXPECT_EQ(view->GetTotalSize(), CSize(c * 29 + 1, 45 * (6 / c + 1)));
}

TEST_F(ViewTest, CellsKeepTheirPlacesAcrossRenumberingAndScrolling) {
  // Enough cells for several blocks of the font window's cell holders.
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(CopyFont(SyntheticFont(300, 101), "blocks.be"), &view);
  ASSERT_NE(view, nullptr);
  // Run after each change below. The cell count is read at every call, so the last cell is checked
  // even though the number of cells differs each time.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    // The positions cluster around 128 and 256, where a cell would pass from one block of holders
    // to the next.
    for (int i : {0, 1, 126, 127, 128, 129, 255, 256, view->CellCount() - 1}) {
      CCharCellWnd* cell = view->CellAt(i);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->m_nPosition, i);
      CRect expected = ExpectedCell(i, 30, FittedColumns(view, 30));
      // Cells are child windows and move with the scroll position, so taking it off lets the same
      // check serve the scrolled view too.
      const CPoint scroll = view->GetDeviceScrollPosition();
      expected.OffsetRect(-scroll.x, -scroll.y);
      EXPECT_EQ(ChildRect(view, cell), expected) << "cell " << i;
      EXPECT_EQ(cell->GetFontView(), view);
    }
  };
  check("opened");
  // Followed by its pointer through the changes: one delete in front of it brings it to 127, two
  // inserts at the front then take it to 129.
  CCharCellWnd* at128 = view->CellAt(128);
  view->CellAt(5)->Select();
  {
    orl::MessageBoxRecorder boxes({IDYES});
    view->SendMessage(WM_KEYDOWN, VK_DELETE);
  }
  ASSERT_EQ(view->CellCount(), 299);
  EXPECT_EQ(view->CellAt(127), at128);  // moved back over a block's edge
  check("after a delete");
  view->InsertCharCell(0);
  view->InsertCharCell(0);
  ASSERT_EQ(view->CellCount(), 301);
  EXPECT_EQ(view->CellAt(129), at128);
  check("after two inserts");
  view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0));
  view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0));
  // Without a real scroll the check that follows would just repeat the one before it.
  ASSERT_GT(view->GetDeviceScrollPosition().y, 0);
  check("scrolled");
  EXPECT_EQ(doc->m_nCharacters, 301);
}

TEST_F(ViewTest, CancelAtTheSecondOfThreeChangedEditorsKeepsTheRest) {
  CGlimretView* view = nullptr;
  const std::string path = CopyFont(SyntheticFont(8, 101), "editors.be");
  TestFontDoc* doc = Open(path, &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  // The font starts at 101, so positions 0, 3 and 5 are the characters 101, 104 and 106. All three
  // editors are marked as changed and would each raise a question.
  CFrameWnd* f1 = h.Add(doc, view->CellAt(0), 0, TRUE);
  CFrameWnd* f2 = h.Add(doc, view->CellAt(3), 3, TRUE);
  CFrameWnd* f3 = h.Add(doc, view->CellAt(5), 5, TRUE);
  // The first editor's character was changed: its square moved up by 50.
  {
    // The points are raised in the editor's working copy, not in the font, so the new values can
    // reach the file only through the Save.
    contourcheck::PointArrays a;
    ASSERT_TRUE(contourcheck::load_points(*h.Find(f1)->working, a));
    for (float& y : a.y) y += 50;
    ASSERT_TRUE(contourcheck::store_points(*h.Find(f1)->working, contourcheck::Format::BE, a));
  }
  app->m_pLastFocusView = view;
  // The question is dialog 161 (Save, Don't Save, Cancel), as the editor's own.
  std::vector<std::string> asked;
  // The answers are queued in the order the questions come: Yes for 101, Cancel for 104. None is
  // queued for 106, because the Cancel must end the round before that editor is reached.
  for (int button : {IDYES, IDCANCEL})
    orl::gui::test::ExpectModal([&asked, button](orl::gui::test::DialogDriver& d) {
      // The text is read before the click, which ends the dialog.
      asked.push_back(d.Text(1073));
      d.Click(button);
    });
  orl::MessageBoxRecorder boxes;
  view->SendMessage(WM_COMMAND, kCmdCloseAllWindows);
  // A message box here would mean that the save went wrong; its text is then printed with the
  // failure.
  EXPECT_TRUE(boxes.boxes().empty()) << (boxes.boxes().empty() ? "" : boxes.boxes()[0].text);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Character 101 has been changed, do you want to save it?");
  EXPECT_EQ(asked[1], "Character 104 has been changed, do you want to save it?");
  EXPECT_EQ(doc->m_bCloseAllowed, 0);
  // Only the saved editor is closed. The cancelled one and the one not yet asked about stay in the
  // list in their old order.
  EXPECT_EQ(h.destroyed, std::vector<CFrameWnd*>{f1});
  EXPECT_EQ(h.settled, 2);
  ASSERT_EQ(app->m_editorFrames.GetCount(), 2);
  EXPECT_EQ(app->m_editorFrames.GetHead(), f2);
  EXPECT_EQ(app->m_editorFrames.GetTail(), f3);
  EXPECT_EQ(app->m_pActiveEditorFrame, f3);
  // A cell whose editor has closed must drop its pointer, or a later double click would try to
  // activate a destroyed frame.
  EXPECT_EQ(view->CellAt(0)->m_pEditorFrame, nullptr);
  EXPECT_EQ(view->CellAt(3)->m_pEditorFrame, f2);
  // Save wrote the first editor's character into the font and flushed it:
  // a fresh open of the file reads it.
  ZKCharData back;
  ASSERT_EQ(ReadChar(doc->m_fileParam, 101, back), 0);
  // The square reached from 0 to 400 before the shift, so its limits are now 50 and 450. They are
  // checked as well as the points because they are stored in the character's own header words.
  EXPECT_EQ(back.SignedWord(ZKCharData::kYMin), 50);
  EXPECT_EQ(back.SignedWord(ZKCharData::kYMax), 450);
  {
    // A separate record with its own unit number opens the file a second time while the document
    // still has it open, so the result doesn't come from the document's own record.
    BrennoFileAccessParam fresh;
    fresh.m_nFileKind = kFileKindBE;
    std::snprintf(fresh.m_szFilePath, sizeof fresh.m_szFilePath, "%s", path.c_str());
    fresh.m_nUnit = 71;
    fresh.m_nFlag = 4;
    std::uint16_t header[72] = {};
    HGLOBAL index = nullptr;
    int count = 0;
    ASSERT_EQ(OpenFont(fresh, header, index, count), 0);
    ZKCharData disk;
    EXPECT_EQ(ReadChar(fresh, 101, disk), 0);
    EXPECT_EQ(disk.SignedWord(ZKCharData::kYMin), 50);
    CloseFont(fresh, index);
  }
}

// A Save whose write the disk refuses keeps the editor (still changed) and
// the font file byte for byte, shows the refusal and stops the close.
TEST_F(ViewTest, RefusedSaveAtCloseKeepsTheEditorAndTheFile) {
  CGlimretView* view = nullptr;
  const std::string path = CopyFont(SyntheticFont(4, 101), "refused.be");
  TestFontDoc* doc = Open(path, &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  CFrameWnd* f1 = h.Add(doc, view->CellAt(0), 0, TRUE);
  {
    contourcheck::PointArrays a;
    ASSERT_TRUE(contourcheck::load_points(*h.Find(f1)->working, a));
    for (float& y : a.y) y += 50;
    ASSERT_TRUE(contourcheck::store_points(*h.Find(f1)->working, contourcheck::Format::BE, a));
  }
  // Reads the file in binary mode, so the comparison covers every byte with no line end
  // conversion.
  auto bytes = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string before = bytes(path);
  app->m_pLastFocusView = view;
  orl::gui::test::ExpectModal([](orl::gui::test::DialogDriver& d) { d.Click(IDYES); });
  {
    // More answers than needed are supplied, since the test demands at least one message and
    // doesn't fix how many appear.
    orl::MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
    // 0 makes the very next write fail and -1 switches the failure off again. The reset must come
    // before other writes, as the setting would otherwise carry over into them.
    orl::safe_write_fail_after(0);
    view->SendMessage(WM_COMMAND, kCmdCloseAllWindows);
    orl::safe_write_fail_after(-1);
    EXPECT_FALSE(boxes.boxes().empty());  // the refusal is shown
  }
  EXPECT_EQ(bytes(path), before);
  EXPECT_EQ(doc->m_bCloseAllowed, 0);
  EXPECT_TRUE(h.destroyed.empty());
  // The editor must keep its place in the list, its cell and its changed mark, so that the user's
  // work can still be saved later.
  ASSERT_EQ(app->m_editorFrames.GetCount(), 1);
  EXPECT_EQ(view->CellAt(0)->m_pEditorFrame, f1);
  EXPECT_TRUE(h.Find(f1)->modified);
}

TEST_F(ViewTest, UnchangedEditorsCloseWithoutAQuestion) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(4), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  h.Add(doc, view->CellAt(0), 0);
  h.Add(doc, view->CellAt(1), 1);
  // No answer is queued and no dialog is expected, so any question would show up here as a
  // failure.
  orl::MessageBoxRecorder boxes;
  view->CloseCharEditors();
  EXPECT_TRUE(boxes.boxes().empty());
  // The counterpart to the cancelled cases: with all editors closed the flag is 1, and the active
  // editor pointer is cleared with the list.
  EXPECT_EQ(doc->m_bCloseAllowed, 1);
  EXPECT_EQ(h.destroyed.size(), 2u);
  EXPECT_TRUE(app->m_editorFrames.IsEmpty());
  EXPECT_EQ(app->m_pActiveEditorFrame, nullptr);
}

TEST_F(ViewTest, DoubleClickOpensOneEditorAndThenActivatesIt) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(6), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  CCharCellWnd* cell = view->CellAt(2);
  cell->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(4, 4));
  ASSERT_EQ(h.opened, 1);
  // The cell remembers the frame opened for it, and this pointer decides whether the next double
  // click opens or activates.
  CFrameWnd* frame = cell->m_pEditorFrame;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(app->m_pActiveFontView, view);
  EXPECT_EQ(h.lastSensitivity, app->SelectionSensitivity());
  // A second editor elsewhere becomes active; a double click on the first
  // cell activates its editor again instead of opening another.
  view->CellAt(4)->SendMessage(WM_LBUTTONDBLCLK);
  ASSERT_EQ(h.opened, 2);
  // Confirms that the first editor is no longer active, so that the activation checked next is a
  // real change.
  EXPECT_NE(main->MDIGetActive(), frame);
  cell->SendMessage(WM_LBUTTONDBLCLK);
  EXPECT_EQ(h.opened, 2);
  EXPECT_EQ(main->MDIGetActive(), frame);
  EXPECT_EQ(doc->m_nCharacters, 6);
}

TEST_F(ViewTest, LongFontNameIsCutAndLeavesTheHeaderWordsAfterIt) {
  CGlimretView* view = nullptr;
  const std::string path = CopyFont(SyntheticFont(3), "header.be");
  TestFontDoc* doc = Open(path, &view);
  ASSERT_NE(view, nullptr);
  std::uint16_t* h = doc->m_fontHeader;
  // A copy of the words behind the name field. A name written past its end would show up as a
  // difference here.
  std::vector<std::uint16_t> tail(h + 48, h + 72);
  const std::string longName(100, 'N');
  FakeEditorHost& host = Host();
  // Stands in for the user at the header dialog. The check on the body size shows that the fields
  // were filled from the header before the dialog came up, and IDOK has the changes taken over.
  host.headerScript = [&](FontHeaderFields& f) {
    EXPECT_EQ(f.bodySize, h[kHeaderBodySize]);
    f.name = longName;
    f.capHeight = 700;
    f.xHeight = 500;
    f.angle = -120;
    f.averageWidth = 480;
    return IDOK;
  };
  view->SendMessage(WM_COMMAND, kCmdFontHeader);
  // The name field runs from byte 18 to byte 95, which is 78 bytes: 77 characters and the
  // terminating zero, checked in byte 95 below.
  EXPECT_EQ(FontName(h), std::string(77, 'N'));
  EXPECT_EQ(reinterpret_cast<const char*>(h)[95], '\0');
  for (int w = 48; w < 72; ++w)
    if (w != kHeaderCapHeight && w != kHeaderXHeight && w != kHeaderAngle && w != kHeaderAverageWidth)
      EXPECT_EQ(h[w], tail[static_cast<std::size_t>(w - 48)]) << "word " << w;
  EXPECT_EQ(h[kHeaderCapHeight], 700);
  // The header words are unsigned, so -120 is held as 65416 and has to be cast back to compare.
  EXPECT_EQ(static_cast<std::int16_t>(h[kHeaderAngle]), -120);
  EXPECT_TRUE(doc->IsModified());
  // The font file holds the cut name after closing.
  doc->OnCloseDocument();
  // The header that h points to belongs to the closed document, so the file is read into a fresh
  // record and a fresh array.
  BrennoFileAccessParam rec;
  std::strncpy(rec.m_szFilePath, path.c_str(), sizeof rec.m_szFilePath - 1);
  rec.m_nUnit = 61;
  rec.m_nFlag = 4;
  std::uint16_t again[72] = {};
  HGLOBAL index = nullptr;
  int count = 0;
  ASSERT_EQ(OpenFont(rec, again, index, count), 0);
  EXPECT_EQ(FontName(again), std::string(77, 'N'));
  EXPECT_EQ(again[kHeaderCapHeight], 700);
  EXPECT_EQ(count, 3);
  CloseFont(rec, index);
}

TEST_F(ViewTest, SelectCharacterShowsTheDialogFilledWithThisFont) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(5), &view);
  ASSERT_NE(view, nullptr);
  FakeEditorHost& h = Host();
  // The dialog must already exist before the command, which shows and fills it.
  ASSERT_NE(main->m_pSelectCharDlg, nullptr);
  view->SendMessage(WM_COMMAND, kCmdSelectCharacter);
  EXPECT_TRUE(main->m_pSelectCharDlg->IsWindowVisible());
  ASSERT_EQ(h.filled.size(), 1u);
  EXPECT_EQ(h.filled[0].dlg, main->m_pSelectCharDlg);
  // Pointers are compared, not contents: the dialog must work on the document's own index, header
  // and file record, not on copies that would go stale after a change.
  EXPECT_EQ(h.filled[0].index, doc->m_hRecordIndex);
  EXPECT_EQ(h.filled[0].header, doc->m_fontHeader);
  EXPECT_EQ(h.filled[0].rec, &doc->m_fileParam);
  EXPECT_EQ(h.filled[0].view, view);
}

TEST_F(ViewTest, SaveWritesTheFontFileNow) {
  CGlimretView* view = nullptr;
  const std::string path = CopyFont(SyntheticFont(3, 101), "save.be");
  TestFontDoc* doc = Open(path, &view);
  ASSERT_NE(view, nullptr);
  ZKCharData ch;
  MakeSquare(ch, 7);
  // The character goes in through the font record, past the view, so that the Save command alone
  // is left to bring it to the file.
  ASSERT_EQ(AddChar(doc->m_fileParam, 1, 444, ch), 0);
  view->SendMessage(WM_COMMAND, ID_FILE_SAVE);
  // A second reader of the file sees the new character while the font is open.
  contourcheck::test::FontReader reader(path, false);
  ASSERT_TRUE(reader.is_open());
  ZKCharData back;
  EXPECT_EQ(reader.read(444, back), 0);
}

TEST_F(ViewTest, CancelledFontHeaderChangesNothing) {
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(3), &view);
  ASSERT_NE(view, nullptr);
  // All 72 words are copied, so a change anywhere in the header is noticed and not just one in the
  // name.
  std::vector<std::uint16_t> before(doc->m_fontHeader, doc->m_fontHeader + 72);
  // The field is changed before the dialog is cancelled. The header must therefore be written
  // after an IDOK and not while the fields are being edited.
  Host().headerScript = [](FontHeaderFields& f) {
    f.name = "changed";
    return IDCANCEL;
  };
  view->SendMessage(WM_COMMAND, kCmdFontHeader);
  EXPECT_EQ(std::vector<std::uint16_t>(doc->m_fontHeader, doc->m_fontHeader + 72), before);
  EXPECT_FALSE(doc->IsModified());
}

}  // namespace
}  // namespace glimret::test
