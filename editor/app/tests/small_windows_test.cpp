// The small window classes: palettes from colour tables, the bitmap popup
// (palette, closing at the first key, timer), the colour combo box (order
// and drawing) and the editable list (hit test, click rules, cell edit
// placement, end of edit). Pictures of the popup and the colour combo go
// to the build's test-output folder.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <vector>

#include "editor/app/coord_edit.h"
#include "editor/app/dib_image.h"
#include "editor/app/small_windows.h"
#include "platform/gui/harness.h"
#include "platform/gui/resources.h"

namespace {

namespace fs = std::filesystem;
using orl::gui::test::Pump;

const char* kShots = ORL_BINARY_DIR "/test-output";

class SmallWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { orl::gui::test::InitApplication(); }
  // A top-level window to hold controls.
  void MakeHost(int w = 400, int h = 260) {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 10, 10, w, h, nullptr,
                              nullptr));
  }
  void TearDown() override {
    if (host.GetSafeHwnd()) host.DestroyWindow();
  }
  CWnd host;
};

std::vector<PALETTEENTRY> Entries(const CPalette& p) {
  std::vector<PALETTEENTRY> e(static_cast<std::size_t>(p.GetEntryCount()));
  if (!e.empty()) p.GetPaletteEntries(0, static_cast<UINT>(e.size()), e.data());
  return e;
}

bool SameEntries(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue) return false;
  return true;
}

TEST_F(SmallWindowsTest, DibPaletteTakesOneEntryPerTableColour) {
  struct Row {
    const char* rule;
    int bits;
    DWORD used;
    int entries;  // -1: no palette
  };
  const Row rows[] = {
      {"4 bits, used 0: 2^4 entries", 4, 0, 16},
      {"8 bits, used 3: three entries", 8, 3, 3},
      {"1 bit: two", 1, 0, 2},
      {"24 bits: none", 24, 0, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.rule);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    ih.biWidth = 4;
    ih.biHeight = 2;
    ih.biPlanes = 1;
    ih.biBitCount = static_cast<WORD>(r.bits);
    ih.biClrUsed = r.used;
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(2 * i), static_cast<BYTE>(255 - i), 0};
    fh.bfOffBits = 14 + 40 + 1024;
    fh.bfSize = fh.bfOffBits + 64;
    CDibImage dib;
    ASSERT_TRUE(dib.CreateFromMemory(&fh, &ih, table, nullptr, 0));
    CDIBPalette pal;
    EXPECT_EQ(pal.Create(&dib), r.entries > 0);
    if (r.entries < 0) continue;
    const auto e = Entries(pal);
    ASSERT_EQ(static_cast<int>(e.size()), r.entries);
    // Red, green and blue from the table's red, green and blue bytes.
    EXPECT_EQ(e[1].peRed, 254);
    EXPECT_EQ(e[1].peGreen, 2);
    EXPECT_EQ(e[1].peBlue, 1);
    EXPECT_EQ(e[1].peFlags, 0);
  }
}

// A popup whose end the test can see.
int g_popupsAlive = 0;
class CountedPopup : public CInfoPopupWnd {
 public:
  CountedPopup(const CString& t, UINT b, UINT d) : CInfoPopupWnd(t, b, d) { ++g_popupsAlive; }
  ~CountedPopup() override { --g_popupsAlive; }
};

// A window that counts the keys it gets.
class KeyWindow : public CWnd {
 public:
  int keys = 0;
  afx_msg void OnKeyDown(UINT, UINT, UINT) { ++keys; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyWindow, CWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

constexpr UINT kBitmap24 = 45001, kBitmap4 = 45002;

void AddTestBitmaps() {
  QImage rgb(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) rgb.setPixel(x, y, qRgb(x * 255 / 400, y * 255 / 300, 128));
  orl::res::AddBitmap(kBitmap24, rgb, 24);
  QImage indexed(64, 32, QImage::Format_Indexed8);
  QVector<QRgb> table;
  for (int i = 0; i < 16; ++i) table.push_back(qRgb(i * 16, 255 - i * 16, i * 8));
  indexed.setColorTable(table);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) indexed.setPixel(x, y, static_cast<uint>((x / 4) % 16));
  orl::res::AddBitmap(kBitmap4, indexed, 4);
}

TEST_F(SmallWindowsTest, PopupPaletteIsHalftoneFor24BitsAndTheTableFor4) {
  AddTestBitmaps();
  CPalette halftone;
  ASSERT_TRUE(halftone.CreateHalftonePalette(nullptr));
  {
    auto* p = new CountedPopup("24 bits", kBitmap24, 60000);
    ASSERT_TRUE(p->Create());
    EXPECT_TRUE(SameEntries(Entries(p->m_palette), Entries(halftone)));
    EXPECT_GT(p->m_palette.GetEntryCount(), 16);
    Pump(20);
    fs::create_directories(kShots);
    EXPECT_TRUE(orl::gui::test::SavePng(*p, std::string(kShots) + "/glim45_info_popup.png"));
    p->PostMessage(WM_KEYDOWN, 'A', 0);
    Pump(20);
  }
  auto* p = new CountedPopup("4 bits", kBitmap4, 60000);
  ASSERT_TRUE(p->Create());
  const auto e = Entries(p->m_palette);
  ASSERT_EQ(e.size(), 16u);
  EXPECT_EQ(e[3].peRed, 48);
  EXPECT_EQ(e[3].peGreen, 207);
  EXPECT_EQ(e[3].peBlue, 24);
  p->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
  Pump(20);
  EXPECT_EQ(g_popupsAlive, 0);
  // A missing bitmap: no window.
  CInfoPopupWnd missing("x", 45999, 10);
  EXPECT_FALSE(missing.Create());
}

TEST_F(SmallWindowsTest, PopupClosesAtTheFirstKeyAndTheSecondReachesTheProgram) {
  AddTestBitmaps();
  KeyWindow target;
  ASSERT_TRUE(target.CreateEx(0, AfxRegisterWndClass(0), "target", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr));
  auto* p = new CountedPopup("Key", kBitmap24, 60000);
  ASSERT_TRUE(p->Create());
  ASSERT_EQ(g_popupsAlive, 1);
  const HWND popup = p->GetSafeHwnd();
  ::PostMessage(popup, WM_KEYDOWN, 'A', 0);  // taken by the popup, which closes
  Pump(20);
  EXPECT_EQ(g_popupsAlive, 0);
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_EQ(target.keys, 0);
  target.PostMessage(WM_KEYDOWN, 'B', 0);  // the next key is the program's
  Pump(20);
  EXPECT_EQ(target.keys, 1);
  // The timer closes it too.
  auto* timed = new CountedPopup("Time", kBitmap24, 30);
  ASSERT_TRUE(timed->Create());
  for (int i = 0; i < 50 && g_popupsAlive; ++i) Pump(10);
  EXPECT_EQ(g_popupsAlive, 0);
  target.DestroyWindow();
}

TEST_F(SmallWindowsTest, ColourComboSortsBySumAndDrawsTheInverseFrame) {
  // CompareItem: the smaller red + green + blue first, consistent on ties.
  struct Row {
    COLORREF a, b;
    int want;
  };
  const Row rows[] = {
      {RGB(255, 0, 0), 0xC0C0C0, -1},      // red (255) before light grey (576)
      {0xC0C0C0, RGB(255, 0, 0), 1},
      {0x123456, 0x123456, 0},
      {RGB(255, 0, 0), RGB(0, 255, 0), 0},  // equal sums: see below
  };
  CColorComboBox combo;
  for (const Row& r : rows) {
    COMPAREITEMSTRUCT c;
    c.itemData1 = r.a;
    c.itemData2 = r.b;
    const int ab = combo.CompareItem(&c);
    std::swap(c.itemData1, c.itemData2);
    const int ba = combo.CompareItem(&c);
    if (r.want != 0 || r.a == r.b) EXPECT_EQ(ab, r.want);
    EXPECT_EQ(ab, -ba) << "antisymmetric";
    if (r.a != r.b) EXPECT_NE(ab, 0) << "different colours never compare equal";
  }
  MEASUREITEMSTRUCT m;
  combo.MeasureItem(&m);
  EXPECT_EQ(m.itemHeight, 20u);

  MakeHost();
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT,
                           CRect(10, 10, 150, 200), &host, 100));
  for (COLORREF c : {COLORREF{0xC0C0C0}, RGB(255, 0, 0), RGB(0, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0)})
    combo.AddColor(c);
  std::vector<COLORREF> order;
  for (int i = 0; i < combo.GetCount(); ++i) order.push_back(static_cast<COLORREF>(combo.GetItemData(i)));
  // Red and blue share the sum 255: the smaller COLORREF (red) first.
  EXPECT_EQ(order, (std::vector<COLORREF>{0, RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 0), 0xC0C0C0}));
  combo.SetCurSel(2);
  Pump(20);
  fs::create_directories(kShots);
  EXPECT_TRUE(orl::gui::test::SavePng(host, std::string(kShots) + "/glim45_color_combo.png"));

  // DrawItem on a bitmap: the colour filled, a one-pixel inverse frame when
  // selected, the own colour's frame when deselected.
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 40, 20));
  CBitmap* old = dc.SelectObject(&bmp);
  DRAWITEMSTRUCT dis;
  dis.hDC = dc.GetSafeHdc();
  dis.rcItem = CRect(0, 0, 40, 20);
  dis.itemData = RGB(200, 10, 40);
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = ODS_SELECTED;
  combo.DrawItem(&dis);
  EXPECT_EQ(dc.GetPixel(10, 10), RGB(200, 10, 40));
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(55, 245, 215));
  EXPECT_EQ(dc.GetPixel(39, 19), RGB(55, 245, 215));
  EXPECT_EQ(dc.GetPixel(1, 1), RGB(200, 10, 40));
  dis.itemAction = ODA_SELECT;
  dis.itemState = 0;
  combo.DrawItem(&dis);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(200, 10, 40));
  dc.SelectObject(old);
  combo.DestroyWindow();
}

// Cell edits made by the test's factory; the list creates their windows.
struct FakeEdits {
  struct Call {
    int item, subItem;
    std::string text;
  };
  std::vector<Call> calls;
  std::vector<std::unique_ptr<CEdit>> edits;
  glimret::CellEditFactory previous;
  FakeEdits() {
    previous = glimret::SetCellEditFactory([this](int item, int sub, const CString& text) {
      calls.push_back({item, sub, text.GetString()});
      edits.push_back(std::make_unique<CEdit>());
      return edits.back().get();
    });
  }
  ~FakeEdits() {
    for (auto& e : edits)
      if (e->GetSafeHwnd()) e->DestroyWindow();
    glimret::SetCellEditFactory(previous);
  }
};

class EditableListTest : public SmallWindowsTest {
 protected:
  void SetUp() override {
    MakeHost();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_EDITLABELS | LVS_SHOWSELALWAYS,
                            CRect(0, 0, 380, 240), &host, 200));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Width", LVCFMT_RIGHT, 80);
    list.InsertColumn(2, "Code", LVCFMT_CENTER, 70);
    for (int r = 0; r < 5; ++r) {
      list.InsertItem(r, ("row" + std::to_string(r)).c_str());
      list.SetItemText(r, 1, std::to_string(100 + r).c_str());
      list.SetItemText(r, 2, std::to_string(65 + r).c_str());
    }
    Pump(10);
  }
  // A point in (row, column): `dx` from the column's left edge.
  CPoint At(int row, int column, int dx = 10) {
    CRect r;
    list.GetItemRect(row, &r, LVIR_BOUNDS);
    int x = r.left;
    for (int c = 0; c < column; ++c) x += list.GetColumnWidth(c);
    return CPoint(x + dx, (r.top + r.bottom) / 2);
  }
  void Click(CPoint p) { list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y)); }
  bool Focused(int row) { return (list.GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) != 0; }
  CEditableListCtrl list;
};

TEST_F(EditableListTest, HitTestCountsBothColumnEdges) {
  struct Row {
    const char* rule;
    int row, column, dx;
    int wantRow, wantColumn;
  };
  const Row rows[] = {
      {"inside the second column", 2, 1, 10, 2, 1},
      {"a column's left edge", 1, 1, 0, 1, 0},   // x = 60 is also column 0's right edge: the first wins
      {"one past the edge", 1, 1, 1, 1, 1},
      {"the last column", 4, 2, 69, 4, 2},
      {"right of every column", 0, 2, 80, -1, -1},
  };
  for (const Row& r : rows) {
    int column = 99;
    EXPECT_EQ(list.HitTestEx(At(r.row, r.column, r.dx), &column), r.wantRow) << r.rule;
    EXPECT_EQ(column, r.wantColumn) << r.rule;
  }
  int column = 99;
  EXPECT_EQ(list.HitTestEx(CPoint(10, 235), &column), -1) << "below the rows";
}

TEST_F(EditableListTest, ClickRulesSelectFirstAndEditOnlyTheFocusedRowsOtherColumns) {
  FakeEdits fake;
  Click(At(1, 1));  // a row without the focus: selected only
  EXPECT_TRUE(Focused(1));
  EXPECT_TRUE(list.GetItemState(1, LVIS_SELECTED) & LVIS_SELECTED);
  EXPECT_TRUE(fake.calls.empty());
  Click(At(1, 0));  // the first column of the focused row: selects only
  EXPECT_TRUE(fake.calls.empty());
  Click(At(1, 1));  // another column of the focused row: the cell edit
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].item, 1);
  EXPECT_EQ(fake.calls[0].subItem, 1);
  EXPECT_EQ(fake.calls[0].text, "101");
  CEdit* e = fake.edits[0].get();
  ASSERT_TRUE(e->GetSafeHwnd());
  EXPECT_EQ(e->GetDlgCtrlID(), 8888);
  EXPECT_TRUE(e->GetStyle() & ES_RIGHT) << "the column's alignment";
  CRect er, row;
  e->GetWindowRect(&er);
  list.ScreenToClient(&er);
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  EXPECT_EQ(er.left, row.left + 60 + 4);
  EXPECT_EQ(er.Width(), 80 - 3);
  EXPECT_EQ(er.top, row.top);
  EXPECT_EQ(er.bottom, row.bottom);
  // Without the edit-labels style a click does nothing more.
  list.ModifyStyle(LVS_EDITLABELS, 0);
  Click(At(1, 2));
  EXPECT_EQ(fake.calls.size(), 1u);
  // A column the list lacks, or a row it lacks, gets no edit.
  EXPECT_EQ(list.EditSubLabel(1, 3), nullptr);
  EXPECT_EQ(list.EditSubLabel(1, -1), nullptr);
  EXPECT_EQ(list.EditSubLabel(9, 1), nullptr);
  EXPECT_EQ(fake.calls.size(), 1u);
}

// Without a factory of the caller's the cell edit is the in-place list edit,
// holding the cell's text and knowing its row and column.
TEST_F(EditableListTest, DefaultCellEditIsTheListCellEdit) {
  CEdit* e = list.EditSubLabel(2, 1);
  ASSERT_NE(e, nullptr);
  auto* cell = dynamic_cast<CListCellEdit*>(e);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->m_nItem, 2);
  EXPECT_EQ(cell->m_nSubItem, 1);
  EXPECT_EQ(std::string(cell->m_strInitial.GetString()), "102");
  EXPECT_EQ(e->GetDlgCtrlID(), 8888);
  e->DestroyWindow();
  Pump(5);
  // An empty factory opens none.
  glimret::CellEditFactory previous = glimret::SetCellEditFactory(nullptr);
  EXPECT_EQ(list.EditSubLabel(2, 1), nullptr);
  glimret::SetCellEditFactory(previous);
}

TEST_F(EditableListTest, EndOfEditTakesTheTextUnlessCancelled) {
  NMLVDISPINFO info;
  info.hdr.code = static_cast<UINT>(LVN_ENDLABELEDIT);
  info.item.iItem = 3;
  info.item.iSubItem = 2;
  char text[] = "90";
  info.item.pszText = text;
  LRESULT result = 7;
  list.OnEndLabelEdit(&info.hdr, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.GetItemText(3, 2), "90");
  info.item.pszText = nullptr;  // cancelled
  list.OnEndLabelEdit(&info.hdr, &result);
  EXPECT_EQ(list.GetItemText(3, 2), "90");
  // The rows are drawn whole: the selected row in the highlight colour.
  list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Pump(20);
  const QImage img = orl::gui::test::GrabWindow(list);
  CRect r;
  list.GetItemRect(2, &r, LVIR_BOUNDS);
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  const QRgb px = img.pixel(r.left + 200, (r.top + r.bottom) / 2);
  EXPECT_EQ(qRed(px), GetRValue(hl));
  EXPECT_EQ(qGreen(px), GetGValue(hl));
  EXPECT_EQ(qBlue(px), GetBValue(hl));
}

}  // namespace
