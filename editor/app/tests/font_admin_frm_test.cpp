// The font administration window: its code pages and cell map, the
// snapping of its client area, scrolling, selection by mouse and keys,
// Select all and the double click that opens or creates a character.
#include "editor/app/tests/font_admin_fixture.h"

namespace glimret::test {
namespace {

using admin::MapColumnName;

// A name goes to its partner in either direction through the same call, and a text without a
// partner gives an empty string. The flag picks the table: ANNumUzbek has no partner with false
// but gives PC-Uzbek with true, so the two windows must not share one lookup.
TEST(FontAdminTables, ColumnNamesMapBothWaysAndUnknownTextsToNothing) {
  const struct {
    const char* text;
    const char* partner;
    bool grid;
  } cases[] = {
      {"UNINum", "Unicode", false},         {"Unicode", "UNINum", false},
      {"BrennoNum", "Brenno-Number", false}, {"PC-AnsiNumber", "ANNum", false},
      {"QDNum", "MAC-QDNumber", false},      {"MAC-Kazahk", "QDNumKazahk", false},
      {"ANNumUzbek", "", false},             {"ANNumUzbek", "PC-Uzbek", true},
      {"MAC-Uzbek", "QDNumUzbek", true},     {"ANNum", "", true},
      {"PSName", "", false},                 {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MapColumnName(c.text, c.grid), c.partner) << c.text;
  // The sampled names above would still pass if a row were added or dropped elsewhere in a table;
  // the counts catch that.
  EXPECT_EQ(admin::kAdminColumns.size(), 23u);
  EXPECT_EQ(admin::kGridColumns.size(), 23u);
}

TEST(FontAdminTables, CellMapFollowsKeyPageAndLayout) {
  const std::string path = ScratchDir() + "/map.cha";
  std::vector<LayoutRow> rows = SquareRows(3);
  // 0x441 is 4 x 256 + 0x41, so this character can appear only in cell 0x41 of Unicode page 4. The
  // -1 codes keep it out of the ANSI and QuickDraw maps.
  rows.push_back({500, "uni0441", 0x441, -1, -1});
  // The ANSI and QuickDraw codes differ here, so finding 501 in cell 0xCA shows that QDNum reads
  // its own column.
  rows.push_back({501, "nbsp", 0xA0, 0xA0, 0xCA});
  WriteLayout(path, rows);
  ChaTable t;
  ChaInit(&t);
  ASSERT_EQ(ChaRead(path.c_str(), &t), 0);
  int cells[256];
  const struct {
    const ChaTable* table;
    const char* key;
    int page;
    int cell;
    int number;
  } cases[] = {
      {&t, "BrennoNum", 0, 0, 0},     {&t, "BrennoNum", 0, 65, 65},  {&t, "BrennoNum", 1, 0, 256},
      {&t, "BrennoNum", 255, 255, 0},  // 65535 is outside 1..65534
      {&t, "UNINum", 0, 0x41, 1},     {&t, "UNINum", 4, 0x41, 500},  {&t, "UNINum", 255, 255, 0},
      {&t, "ANNumLat1", 0, 0x43, 3},  {&t, "ANNumLat1", 4, 0x43, 3},  // the page counts for UNINum only
      {&t, "QDNum", 0, 0xCA, 501},    {&t, "ANNumGr", 0, 0x41, 0},   // a column the table lacks
      {nullptr, "ANNumLat1", 0, 7, 7}, {nullptr, "QDNum", 2, 3, 515},  // unreadable: page x 256 + i
  };
  for (const auto& c : cases) {
    // The same array serves each case without being cleared, so the builder has to write zeros
    // too: BrennoNum page 1 leaves 511 in cell 255, and page 255 must turn that into 0.
    admin::BuildAdminCellMap(c.table, c.key, c.page, cells);
    EXPECT_EQ(cells[c.cell], c.number) << c.key << " page " << c.page << " cell " << c.cell;
  }
  admin::BuildGridCellMap(t, "UNINum", 4, cells);
  EXPECT_EQ(cells[0x41], 500);
  // If the page counted here, cell 2 would read 4 x 256 + 2 = 1026 instead of 2.
  admin::BuildGridCellMap(t, "BrennoNum", 4, cells);  // the grid pages only Unicode
  EXPECT_EQ(cells[2], 2);
  EXPECT_EQ(cells[0], 0);
  ChaFree(&t);
}

class AdminFrameTest : public FontAdminTest {};

// A cell is 30 wide and 45 high, and one band of 45 above the cells belongs to the controls. A
// height of 500 is cut to 495, which is 11 bands: one for the controls and 10 rows. The scroll
// maximum is the rows left over, 16 - 10 = 6.
TEST_F(AdminFrameTest, ClientAreaSnapsToWholeCells) {
  // The recorder has to exist before the window opens, since a missing layout is reported during
  // opening.
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(40, &view);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(boxes.boxes().empty());
  const struct {
    int cx, cy;
    int snappedX, snappedY;
    int columns, visible, total, scrollMax;
  } cases[] = {
      {480, 765, 480, 765, 16, 16, 16, 0},
      {480, 450, 480, 450, 16, 9, 16, 7},   // 112 hidden cells
      {200, 300, 480, 270, 16, 5, 16, 11},  // never narrower than the controls
      {60, 60, 480, 90, 16, 1, 16, 15},     // nor lower than 90
      {499, 500, 480, 495, 16, 10, 16, 6},
  };
  for (const auto& c : cases) {
    SetClient(w, c.cx, c.cy);
    EXPECT_EQ(Client(w), CSize(c.snappedX, c.snappedY)) << c.cx << " x " << c.cy;
    EXPECT_EQ(w->m_nColumns, c.columns) << c.cx << " x " << c.cy;
    EXPECT_EQ(w->m_nVisibleRows, c.visible) << c.cx << " x " << c.cy;
    EXPECT_EQ(w->m_nTotalRows, c.total) << c.cx << " x " << c.cy;
    // Starting from -1 keeps a failed GetScrollRange from passing as the range 0..0 that the
    // tallest case expects.
    int lo = -1, hi = -1;
    GetScrollRange(w->GetSafeHwnd(), SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, c.scrollMax) << c.cx << " x " << c.cy;
    EXPECT_EQ(w->m_nKeyColumn, -1);
    EXPECT_EQ(w->m_nKeyRow, -1);
  }
}

// The keyboard position is a (column, row) pair that starts at (-1, -1). A coordinate of -1 stands
// for the whole line in that direction, so one set coordinate selects 16 cells, two select one
// cell and none selects nothing. The cell index is row x 16 + column.
TEST_F(AdminFrameTest, KeysSelectColumnsRowsAndCells) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(40, &view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 765);
  // SendMessage returns only after the window has handled the key, so the selection can be read
  // straight away.
  auto key = [&](UINT vk) { w->SendMessage(WM_KEYDOWN, vk, 0); };
  auto column = [](int c) {
    std::vector<int> v;
    for (int i = c; i < 256; i += 16) v.push_back(i);
    return v;
  };
  key(VK_RIGHT);  // (0, -1): the whole column 0
  EXPECT_EQ(Selected(w), column(0));
  key(VK_LEFT);  // back to (-1, -1): nothing
  EXPECT_TRUE(Selected(w).empty());
  key(VK_DOWN);  // (-1, 0): the whole row 0
  std::vector<int> row0(16);
  for (int i = 0; i < 16; ++i) row0[i] = i;
  EXPECT_EQ(Selected(w), row0);
  key(VK_RIGHT);  // (0, 0): one cell
  EXPECT_EQ(Selected(w), std::vector<int>{0});
  // Down goes from (0, 0) to (0, 1) and Right to (1, 1), which is cell 1 x 16 + 1 = 17.
  key(VK_DOWN);
  key(VK_RIGHT);
  EXPECT_EQ(Selected(w), std::vector<int>{17});
  // Forty presses are far more than the 16 columns, so wrapping into the next row would show. The
  // row stays 1, giving 16 + 15 = 31.
  for (int k = 0; k < 40; ++k) key(VK_RIGHT);  // column stops at 15
  EXPECT_EQ(Selected(w), std::vector<int>{31});
  for (int k = 0; k < 40; ++k) key(VK_DOWN);  // row stops at 15
  EXPECT_EQ(Selected(w), std::vector<int>{255});
  EXPECT_EQ(w->m_nFirstRow, 0);  // the view does not follow
  // A resize puts the keyboard position back to (-1, -1).
  SetClient(w, 480, 450);
  // The position was (15, 15) before the resize. Had it survived, Down would have left cell 255
  // selected instead of row 0.
  key(VK_DOWN);
  EXPECT_EQ(Selected(w), row0);
}

// The window keeps an anchor, set by a plain click, and a current cell, moved by dragging. Each
// drag step compares the new cell with both, so the result depends on the path of the mouse and
// not only on its end points; the steps below build on one another and cannot be reordered.
TEST_F(AdminFrameTest, MouseSelectsTogglesAndDragsFromTheAnchor) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(40, &view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 765);
  Click(w, 5);
  EXPECT_EQ(Selected(w), std::vector<int>{5});
  EXPECT_EQ(w->m_nAnchorCell, 5);
  Drag(w, 9);  // A <= E, C < E: 5..9 selected
  EXPECT_EQ(Selected(w), (std::vector<int>{5, 6, 7, 8, 9}));
  Drag(w, 7);  // back towards the anchor: 8, 9 deselected, 7 stays
  EXPECT_EQ(Selected(w), (std::vector<int>{5, 6, 7}));
  // Crossing the anchor removes nothing: 6 and 7 stay from the earlier drag, so the selection is
  // 3..7 and not just the span 3..5 between the anchor and the mouse.
  Drag(w, 3);  // past the anchor: 3..7 selected (E <= A, E < C)
  EXPECT_EQ(Selected(w), (std::vector<int>{3, 4, 5, 6, 7}));
  // Ctrl+click toggles one cell and keeps anchor and current cell.
  Click(w, 20, MK_CONTROL);
  EXPECT_EQ(Selected(w), (std::vector<int>{3, 4, 5, 6, 7, 20}));
  EXPECT_EQ(w->m_nAnchorCell, 5);
  EXPECT_EQ(w->m_nCurrentCell, 3);
  Click(w, 4, MK_CONTROL);
  EXPECT_EQ(Selected(w), (std::vector<int>{3, 5, 6, 7, 20}));
  // A Shift drag then toggles from the current cell on.
  Drag(w, 6, MK_SHIFT);  // cells 4..6 toggle
  EXPECT_EQ(Selected(w), (std::vector<int>{3, 4, 7, 20}));
  // A plain click starts anew; a click outside every cell anchors at 255.
  Click(w, 33);
  EXPECT_EQ(Selected(w), std::vector<int>{33});
  // The point (5, 5) lies in the control band above the first row of cells. A miss does not clear
  // the selection, and its anchor 255 is also the index of the last cell.
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(w->m_nAnchorCell, 255);
  EXPECT_EQ(Selected(w), std::vector<int>{33});
}

// At this height 9 of the 16 rows show, so the first row may run from 0 to 7. A page step is 3
// rows, not the 9 visible ones: 0, 3, 6, then 7 because 9 is past the end.
TEST_F(AdminFrameTest, ScrollingMovesTheFirstRowWithinTheRange) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(4, &view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 450);  // range 0..7
  // The scroll code travels in the low word and the thumb position in the high word; the position
  // matters for the two thumb codes only.
  auto scroll = [&](int code, int pos = 0) { w->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
  const struct {
    int code, pos, row;
  } steps[] = {
      {SB_LINEDOWN, 0, 1}, {SB_LINEDOWN, 0, 2}, {SB_PAGEUP, 0, 0},   {SB_LINEUP, 0, 0},
      {SB_PAGEDOWN, 0, 3}, {SB_PAGEDOWN, 0, 6}, {SB_PAGEDOWN, 0, 7}, {SB_THUMBTRACK, 4, 4},
      {SB_THUMBPOSITION, 2, 2}, {SB_ENDSCROLL, 0, 2},
  };
  for (const auto& s : steps) {
    scroll(s.code, s.pos);
    EXPECT_EQ(w->m_nFirstRow, s.row) << "code " << s.code;
    // The scroll bar keeps a position of its own, which must be set together with the first row or
    // the thumb would drift from what is shown.
    EXPECT_EQ(GetScrollPos(w->GetSafeHwnd(), SB_VERT), s.row);
  }
  // Cell 32 (row 2) now sits at the top row of cells.
  EXPECT_EQ(w->GetCellRect(32).top, 45);
  // The y of 50 is 5 below the control band, so it hits the first visible row. With the view
  // scrolled by 2 rows that is cell 2 x 16 + 0 = 32.
  EXPECT_EQ(w->HitCell(CPoint(10, 50)), 32);
}

TEST_F(AdminFrameTest, SelectAllTakesOnlyCharactersTheFontHolds) {
  orl::MessageBoxRecorder boxes;
  std::vector<LayoutRow> rows = SquareRows(6);
  rows.push_back({99, "missing", 0x60, 0x60, 0x60});  // not in the font
  // The layout is read while the window opens, so the file must be written before OpenAdmin.
  WriteLayout(LayoutPath(), rows);
  CGlimretView* view = nullptr;
  Open(SyntheticFont(6), &view);
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  // The code page "PC-West": cells by ANNumLat1.
  w->m_pCodePageCombo->SetCurSel(w->m_pCodePageCombo->FindStringExact(-1, "PC-West"));
  // SetCurSel does not notify the parent, so the test sends the CBN_SELCHANGE that a user's choice
  // would cause.
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdCodePageCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w->m_pCodePageCombo->GetSafeHwnd()));
  EXPECT_EQ(w->m_strEncodingKey, "ANNumLat1");
  EXPECT_EQ(w->NumberDisplay(), "ANSI");
  // The map takes its numbers from the layout alone and therefore names 99 although the font has
  // no such character. Select all has to ask the font as well.
  EXPECT_EQ(w->m_nCellNumber[0x60], 99);
  w->SendMessage(WM_COMMAND, kCmdSelectAll);
  EXPECT_EQ(Selected(w), (std::vector<int>{0x41, 0x42, 0x43, 0x44, 0x45, 0x46}));
  // "UnicodeUp" keeps the number display, "Unicode" switches it to HEX.
  auto choose = [&](const char* shown) {
    int at = w->m_pCodePageCombo->FindStringExact(-1, shown);
    // The assertion leaves only this lambda; the test goes on, and the checks after the call fail
    // in their turn.
    ASSERT_GE(at, 0) << shown;
    w->m_pCodePageCombo->SetCurSel(at);
    w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdCodePageCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w->m_pCodePageCombo->GetSafeHwnd()));
  };
  const std::vector<std::string> pages = [&] {
    std::vector<std::string> v;
    for (int i = 0; i < w->m_pCodePageCombo->GetCount(); ++i) {
      std::string s;
      w->m_pCodePageCombo->GetLBText(i, s);
      v.push_back(s);
    }
    return v;
  }();
  // The combo shows partner names instead of column keys, and lists just four of the names the
  // column table knows.
  EXPECT_EQ(pages, (std::vector<std::string>{"Brenno-Number", "Unicode", "PC-West", "MAC-QDNumber"}));
  choose("Unicode");
  EXPECT_EQ(w->NumberDisplay(), "HEX");
  EXPECT_EQ(w->m_nCellNumber[0x41], 1);
}

TEST_F(AdminFrameTest, WithoutLayoutTheWindowSaysSoAndShowsBrennoNumbers) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  Open(SyntheticFont(4), &view);
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, cannot open " + LayoutPath());
  // Brenno numbering needs no column of a layout, since a cell's number follows from its index and
  // page. It is thus the one page left when the file is absent.
  EXPECT_EQ(w->m_pCodePageCombo->GetCount(), 1);
  EXPECT_EQ(w->m_strEncodingKey, "BrennoNum");
  EXPECT_EQ(w->m_nCellNumber[0], 0);
  EXPECT_EQ(w->m_nCellNumber[65], 65);
  EXPECT_EQ(w->NumberDisplay(), "Brenno");
  // The font window's command closes it again.
  view->SendMessage(WM_COMMAND, kCmdFontAdmin);
  orl::gui::test::Pump();
  EXPECT_EQ(view->m_pFontAdminFrame, nullptr);
}

TEST_F(AdminFrameTest, DoubleClickOpensTheCharacterOrCreatesAnEmptyOne) {
  orl::MessageBoxRecorder boxes;
  std::vector<LayoutRow> rows = SquareRows(4);
  rows.push_back({77, "new", 0x70, 0x70, 0x70});
  WriteLayout(LayoutPath(), rows);
  CGlimretView* view = nullptr;
  // The test opens a copy because the double click on cell 77 adds a character to the font.
  TestFontDoc* doc = Open(CopyFont(SyntheticFont(4), "dblclk.be"), &view);
  FakeEditorHost& h = Host();
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  SetClient(w, 480, 765);
  auto dbl = [&](int cell) {
    // A real double click is preceded by a button press on the same cell, so the helper sends that
    // first.
    Click(w, cell);
    const CPoint p = w->GetCellRect(cell).CenterPoint();
    w->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  };
  dbl(3);  // Brenno number 3: held
  EXPECT_EQ(h.opened, 1);
  // Calling back() on an empty container is undefined, so the test must stop here if no editor was
  // opened.
  ASSERT_FALSE(h.editors.empty());
  EXPECT_EQ(h.editors.back()->number, 3);
  dbl(77);  // not held: created empty, then opened
  EXPECT_EQ(h.opened, 2);
  EXPECT_EQ(doc->m_nCharacters, 5);
  EXPECT_EQ(h.editors.back()->number, 77);
  EXPECT_TRUE(w->FontHasCharacter(77));
  // The font window must gain a cell for the new character as well: 4 from the font plus the one
  // created.
  EXPECT_EQ(view->CellCount(), 5);
  dbl(0);  // number 0: nothing opens
  EXPECT_EQ(h.opened, 2);
}

TEST_F(AdminFrameTest, ChaFileChoosesTheFirstKnownPageOfTheNewLayout) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  FontAdminFrm* w = OpenAdminOfSquares(6, &view);
  ASSERT_NE(w, nullptr);
  // A layout without ANNumLat1: "MAC-QDNumber" comes before "Brenno-Number".
  const std::string mac = programDir + "/mac.cha";
  {
    // The inner block closes the stream, so the text is on disk before the window reads it.
    std::ofstream out(mac);
    out << "Version 002.000\nStarttable\nBrennoNum;QDNum\n3;200\nEndtable\n";
  }
  const std::string broken = programDir + "/broken.cha";
  std::ofstream(broken) << "not a layout\n";
  // The answers are used up in order, one for each press of the button: a good layout, an
  // unreadable one, then Cancel.
  orl::gui::test::ScriptedFileDialogs files({{true, {mac}}, {true, {broken}}, {false, {}}});
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdChaFileButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w->m_pChaFileButton->GetSafeHwnd()));
  ASSERT_EQ(files.Asked().size(), 1u);
  EXPECT_EQ(w->m_strLayoutPath, mac);
  EXPECT_EQ(w->m_strEncodingKey, "QDNum");
  // The only row pairs number 3 with QuickDraw code 200, so cell 200 receives 3.
  EXPECT_EQ(w->m_nCellNumber[200], 3);
  std::string shown;
  w->m_pCodePageCombo->GetLBText(w->m_pCodePageCombo->GetCurSel(), shown);
  EXPECT_EQ(shown, "MAC-QDNumber");
  // A new layout can change the number of any cell, so the whole map is marked for redrawing.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(w->m_bDirty[i], 1) << i;
  // An unreadable layout: no message, the new path kept, the map as it was.
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdChaFileButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w->m_pChaFileButton->GetSafeHwnd()));
  EXPECT_EQ(w->m_strLayoutPath, broken);
  EXPECT_EQ(w->m_strEncodingKey, "QDNum");
  EXPECT_EQ(w->m_nCellNumber[200], 3);
  EXPECT_TRUE(boxes.boxes().empty());
  // Cancel changes nothing.
  w->SendMessage(WM_COMMAND, MAKEWPARAM(kIdChaFileButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w->m_pChaFileButton->GetSafeHwnd()));
  EXPECT_EQ(w->m_strLayoutPath, broken);
}

TEST_F(AdminFrameTest, KeyOOpensAnEditorForEverySelectedHeldCharacter) {
  orl::MessageBoxRecorder boxes;
  WriteLayout(LayoutPath(), SquareRows(6));
  CGlimretView* view = nullptr;
  Open(SyntheticFont(6), &view);
  FakeEditorHost& h = Host();
  FontAdminFrm* w = OpenAdmin(view);
  ASSERT_NE(w, nullptr);
  // Setting the flags directly gives a scattered selection without going through the mouse rules.
  for (int c : {2, 5, 40}) w->m_bSelected[c] = 1;  // 40 is not in the font
  w->SendMessage(WM_KEYDOWN, 'O', 0);
  EXPECT_EQ(h.opened, 2);
  // The order in which editors open is left free. Two openings and two distinct numbers together
  // also rule out a character opened twice.
  std::set<int> numbers;
  for (auto& e : h.editors) numbers.insert(e->number);
  EXPECT_EQ(numbers, (std::set<int>{2, 5}));
}

}  // namespace
}  // namespace glimret::test
