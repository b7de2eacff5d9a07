// The font administration grid window (nothing in the program creates it):
// its snapping, code pages and labels, selection, Copy, Paste between two
// fonts and Delete.
#include "editor/app/font_admin_grid.h"
#include "editor/app/tests/app_fixture.h"
#include "editor/app/tests/font_admin_fixture.h"

namespace glimret::test {
namespace {

// Answers for the questions that Paste and Delete ask. A test queues them in answers, and asked
// collects the questions put. Always covers the cells that follow as well, while Never and No skip
// just the cell in question.
constexpr int kYes = 1, kAlways = 1059, kNo = 7, kNever = 8;

class AdminGridTest : public FontAdminTest {
 protected:
  // Choosing in code sends no notification, so the helper posts the change to the owner itself. A
  // text that is not in the box ends the helper but not the calling test.
  void SelectIn(CComboBox* box, const char* text, UINT id, CWnd* owner) {
    const int at = box->FindStringExact(-1, text);
    ASSERT_GE(at, 0) << text;
    box->SetCurSel(at);
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box->GetSafeHwnd()));
  }
  // The numbers come from the font file and not from the open document, so they show what was
  // really stored. Sorting keeps the order of storage out of the comparison.
  static std::vector<int> Numbers(const std::string& path) {
    std::vector<int> out;
    for (const auto& [n, c] : StoredChars(path)) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The first x coordinate serves as a mark to recognise an outline by. A missing character and
  // one without points both give -1, so two absent characters would compare equal; check the
  // numbers first.
  static float FirstX(const std::string& path, int number) {
    for (const auto& [n, c] : StoredChars(path))
      if (n == number && !c.x.empty()) return c.x[0];
    return -1;
  }
};

TEST_F(AdminGridTest, SnapsPagesAndLabelsAsItsOwnTablesSay) {
  orl::MessageBoxRecorder boxes;
  std::vector<LayoutRow> rows = SquareRows(8);
  rows.push_back({5, "uni0441", 0x441, -1, -1});
  // The same row is tested from two sides: on the ANSI page cell 0 must stay 0, while on Unicode
  // page 4 its code 0x400 falls on cell 0 and gives 6.
  rows.push_back({6, "uni0400", 0x400, 0, -1});  // ANSI code 0 names no character
  WriteLayout(LayoutPath(), rows);
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(8), &view);
  CFontAdminGridWnd grid(view, "Grid");
  ASSERT_NE(grid.GetSafeHwnd(), nullptr);
  grid.SetDocument(doc);
  EXPECT_TRUE(boxes.boxes().empty());
  // The grid starts in HEX although its column is ANNumLat1; in the other window, choosing that
  // column switches the display to ANSI.
  EXPECT_EQ(grid.NumberDisplay(), "HEX");
  EXPECT_EQ(grid.m_strColumn, "ANNumLat1");
  EXPECT_EQ(grid.m_nCellNumber[0x41], 1);
  EXPECT_EQ(grid.m_nCellNumber[0], 0);  // code 0 has no character
  const struct {
    int cx, cy, snappedX, snappedY, columns, visible, rows, scrollMax;
  } cases[] = {
      {200, 300, 480, 270, 16, 5, 16, 11},  // never narrower than the controls
      {480, 765, 480, 765, 16, 16, 16, 0},
      {50, 50, 480, 90, 16, 1, 16, 15},
  };
  for (const auto& c : cases) {
    SetClient(&grid, c.cx, c.cy);
    EXPECT_EQ(Client(&grid), CSize(c.snappedX, c.snappedY)) << c.cx << " x " << c.cy;
    EXPECT_EQ(grid.m_nColumns, c.columns);
    EXPECT_EQ(grid.m_nVisibleRows, c.visible);
    EXPECT_EQ(grid.m_nGridRows, c.rows);
    int lo = -1, hi = -1;
    GetScrollRange(grid.GetSafeHwnd(), SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, c.scrollMax) << c.cx << " x " << c.cy;
    CRect box;  // the Unicode page's low digit stays inside the client
    // GetWindowRect answers in screen coordinates, which must be converted before they can be
    // compared with the client width.
    grid.m_pPageLowCombo->GetWindowRect(&box);
    grid.ScreenToClient(&box);
    EXPECT_LE(box.right, Client(&grid).cx) << c.cx << " x " << c.cy;
  }
  // Unicode page 04: cell 0x41 reads 0441 and holds U+0441's character.
  SelectIn(grid.m_pCodePageCombo, "Unicode", kIdCodePageCombo, &grid);
  grid.m_pPageLowCombo->SetCurSel(4);
  grid.SendMessage(WM_COMMAND, MAKEWPARAM(kIdPageLowCombo, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(grid.m_pPageLowCombo->GetSafeHwnd()));
  EXPECT_EQ(grid.m_strColumn, "UNINum");
  EXPECT_EQ(grid.m_nCellNumber[0x41], 5);
  EXPECT_EQ(grid.m_nCellNumber[0], 6);  // code 0 of page 4 is U+0400
  // The label is built from the page and the cell, 4 and 0x41, and not from the character number
  // 5.
  EXPECT_EQ(admin::CellLabel(grid.NumberDisplay(), 0x41, 5, grid.m_strColumn, grid.Page(), true), "0441");
  // Going back to the ANSI page must also wipe the 6 that the Unicode page left in cell 0.
  SelectIn(grid.m_pCodePageCombo, "PC-West", kIdCodePageCombo, &grid);
  EXPECT_EQ(grid.m_nCellNumber[0], 0);
  // The PNG of the window, on a 16 x 6 grid.
  SetClient(&grid, 480, 315);
  SelectIn(grid.m_pNumberDisplayCombo, "ANSI", kIdNumberDisplayCombo, &grid);
  grid.m_bSelected[0x42] = 1;
  grid.Invalidate(TRUE);
  // The paint has to be finished before the grab, or the image would show the old display and
  // selection.
  grid.UpdateWindow();
  orl::gui::test::Pump(30);
  const QImage img = orl::gui::test::GrabWindow(grid);
  fs::create_directories(ORL_BINARY_DIR "/test-output");
  img.save(ORL_BINARY_DIR "/test-output/font_admin_grid.png");
  // Cell 0x30 is in row 3 and the other two are in row 4, so all three lie within the six visible
  // rows 0..5 and can be read from the image.
  const CRect held = grid.GetCellRect(0x43), selected = grid.GetCellRect(0x42), none = grid.GetCellRect(0x30);
  auto at = [&](const CRect& r, int dx, int dy) {
    const QRgb p = img.pixel(r.left + dx, r.top + dy);
    // The image stores its colour bytes in another order than RGB() does, so the parts are
    // repacked before comparing.
    return RGB(qRed(p), qGreen(p), qBlue(p));
  };
  EXPECT_EQ(at(none, 3, 20), RGB(0x66, 0x66, 0x66));
  EXPECT_EQ(at(selected, 2, 17), RGB(0xFF, 0x99, 0x99));
  EXPECT_EQ(at(held, 2, 17), RGB(255, 255, 255));
  int ink = 0;  // the square drawn by Lumrik in the held cell's glyph area
  // Starting 16 below the cell's top leaves the label out, so its text cannot count as ink. What
  // remains is 45 - 16 - 1 = 28 rows of 28 pixels.
  for (int y = held.top + 16; y < held.bottom - 1; ++y)
    for (int x = held.left + 1; x < held.right - 1; ++x) ink += qGray(img.pixel(x, y)) < 128;
  EXPECT_GT(ink, 40);
}

TEST_F(AdminGridTest, SelectionByMouseAndKeys) {
  orl::MessageBoxRecorder boxes;
  WriteLayout(LayoutPath(), SquareRows(8));
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(8), &view);
  CFontAdminGridWnd grid(view, "Grid");
  grid.SetDocument(doc);
  SetClient(&grid, 480, 765);
  auto selected = [&] {
    std::vector<int> v;
    for (int i = 0; i < 256; ++i)
      if (grid.m_bSelected[i]) v.push_back(i);
    return v;
  };
  auto click = [&](int cell, UINT flags = 0) {
    const CPoint p = grid.GetCellRect(cell).CenterPoint();
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
  };
  click(0x41);
  // Shift adds or removes the one cell clicked and does not fill the range: 0x42 and 0x43 stay
  // off.
  click(0x44, MK_SHIFT);
  EXPECT_EQ(selected(), (std::vector<int>{0x41, 0x44}));
  click(0x44, MK_SHIFT);
  EXPECT_EQ(selected(), (std::vector<int>{0x41}));
  const CPoint p = grid.GetCellRect(0x50).CenterPoint();
  // Moving with the button held replaces the selection by the cell under the mouse and takes the
  // keyboard cursor along, which is why Right then goes on from 0x50.
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ(selected(), (std::vector<int>{0x50}));
  grid.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);  // from (0, 5) to (1, 5)
  EXPECT_EQ(selected(), (std::vector<int>{0x51}));
  SetClient(&grid, 480, 450);  // the keyboard cursor goes back to (-1, -1)
  grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  std::vector<int> row0(16);
  for (int i = 0; i < 16; ++i) row0[i] = i;
  EXPECT_EQ(selected(), row0);
  grid.SendMessage(WM_COMMAND, kCmdSelectAll);
  EXPECT_EQ(selected(), (std::vector<int>{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}));
  grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  // Nine rows are visible at this height, so the steps end at 16 - 9 = 7.
  EXPECT_EQ(grid.m_nScrollRow, 7);
  grid.SendMessage(WM_COMMAND, 57602);  // Close hides
  EXPECT_FALSE(grid.IsWindowVisible());
}

TEST_F(AdminGridTest, CopyPastesBetweenTwoFontsAndDeleteAsks) {
  orl::MessageBoxRecorder boxes;
  std::vector<LayoutRow> rows;
  for (int k = 1; k <= 8; ++k) rows.push_back({k, "a", 0x40 + k, 0x40 + k, -1});
  // Number 104 has code 0x80 + 104 - 100 = 0x84, and so on. Number 106 gets no ANSI code, which
  // leaves cell 0x86 without a number between two usable ones.
  for (int k = 101; k <= 110; ++k) rows.push_back({k, "b", 0x100 + k, k == 106 ? -1 : 0x80 + k - 100, -1});
  WriteLayout(LayoutPath(), rows);
  CGlimretView* viewA = nullptr;
  // Both fonts are copies, since Paste and Delete write to the font files.
  TestFontDoc* a = Open(CopyFont(SyntheticFont(8), "grid_a.be"), &viewA);
  CGlimretView* viewB = nullptr;
  TestFontDoc* b = Open(CopyFont(SyntheticFont(3, 101), "grid_b.be"), &viewB);
  CFontAdminGridWnd gridA(viewA, "A");
  gridA.SetDocument(a);
  CFontAdminGridWnd gridB(viewB, "B");
  gridB.SetDocument(b);
  const std::string pathA = a->GetPathName().GetString(), pathB = b->GetPathName().GetString();
  // Copy with nothing selected: a count of 0 and both paths.
  gridA.SendMessage(WM_COMMAND, 57634);
  std::vector<std::uint8_t> bytes;
  // The block names its source by path and character numbers, so a paste has to find the source
  // font among the open ones.
  ASSERT_EQ(GetClipboardBlock(gridA.m_nClipboardFormat, &bytes, nullptr), 0);
  AdminClipData d;
  ASSERT_TRUE(LoadClipData(bytes, &d));
  EXPECT_TRUE(d.numbers.empty());
  EXPECT_EQ(d.fontPath, pathA);
  EXPECT_EQ(d.layoutPath, LayoutPath());
  // Three source characters onto five selected cells; the empty cell 0x86
  // uses up one source character without receiving it.
  for (int c : {0x41, 0x42, 0x43}) gridA.m_bSelected[c] = 1;
  gridA.SendMessage(WM_COMMAND, 57634);
  for (int c : {0x84, 0x85, 0x86, 0x87, 0x88}) gridB.m_bSelected[c] = 1;  // numbers 104, 105, none, 107, 108
  gridB.SendMessage(WM_COMMAND, 57637);
  // Sources 1 and 2 go to 104 and 105, and source 3 is spent on the empty cell 0x86. Nothing is
  // left for 107 and 108.
  EXPECT_EQ(Numbers(pathB), (std::vector<int>{101, 102, 103, 104, 105}));
  EXPECT_EQ(FirstX(pathB, 104), FirstX(pathA, 1));
  EXPECT_EQ(FirstX(pathB, 105), FirstX(pathA, 2));
  EXPECT_EQ(viewB->CellCount(), 5);
  // Onto existing characters: No and Never skip only their cell, Yes writes.
  for (int& s : gridB.m_bSelected) s = 0;
  for (int c : {0x81, 0x82, 0x83}) gridB.m_bSelected[c] = 1;
  // The questions follow the cells upwards: Never answers for 101, No for 102 and Yes for 103.
  answers = {kNever, kNo, kYes};
  const float keep = FirstX(pathB, 101);
  gridB.SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(asked.size(), 3u);
  EXPECT_EQ(FirstX(pathB, 101), keep);
  // A skipped cell still uses up its source, so 103 receives source 3 and not source 1.
  EXPECT_EQ(FirstX(pathB, 103), FirstX(pathA, 3));
  // Delete: Always at the first question takes the rest.
  asked.clear();
  for (int& s : gridB.m_bSelected) s = 0;
  for (int c : {0x81, 0x84, 0x85}) gridB.m_bSelected[c] = 1;
  answers = {kAlways};
  gridB.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Numbers(pathB), (std::vector<int>{102, 103}));
  EXPECT_EQ(viewB->CellCount(), 2);
  // The header's count must drop together with the stored characters and the view's cells: 5 less
  // 3 leaves 2.
  EXPECT_EQ(b->m_fontHeader[kHeaderCount], 2);
  // A source font that is no longer open: nothing is pasted.
  a->OnCloseDocument();
  // This cell stands for number 108, which the font still lacks, so a paste that went through
  // would add it to the list.
  gridB.m_bSelected[0x88] = 1;
  gridB.SendMessage(WM_COMMAND, 57637);
  EXPECT_EQ(Numbers(pathB), (std::vector<int>{102, 103}));
}

TEST_F(AdminGridTest, MissingLayoutIsSaidAndLoadsNoNumbers) {
  orl::MessageBoxRecorder boxes;
  CGlimretView* view = nullptr;
  TestFontDoc* doc = Open(SyntheticFont(4), &view);
  CFontAdminGridWnd grid(view, "Grid");
  grid.SetDocument(doc);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, cannot open " + LayoutPath());
  // Unlike the other window, the grid has no Brenno page to fall back on, so the combo stays empty
  // and each cell keeps 0.
  EXPECT_EQ(grid.m_pCodePageCombo->GetCount(), 0);
  for (int n : grid.m_nCellNumber) EXPECT_EQ(n, 0);
  // The message from opening is cleared so that the one from LoadNumbers, which has a different
  // text, is counted alone.
  boxes.clear();
  grid.LoadNumbers("UNINum");
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "Sorry, error while reading selected cha file");
  CFontAdminGridWnd bare;  // the object alone
  EXPECT_EQ(bare.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace glimret::test
