// Owner-drawn combo boxes without strings: items are data, sorted by the
// program's comparison, measured and drawn by the program; the combo and
// list box messages; keys of list boxes that want the keyboard.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/gui/harness.h"

namespace {

constexpr UINT kCombo = 1201;

// A colour list in the manner of the editor's colour combo box.
class ColorCombo : public CComboBox {
 public:
  std::vector<UINT> measured;   // itemIDs asked for
  std::vector<UINT> drawnStates;
  int AddColor(COLORREF c) { return AddString(reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(c))); }
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override {
    measured.push_back(mis->itemID);
    mis->itemHeight = 20;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawnStates.push_back(dis->itemState);
    CDC* dc = CDC::FromHandle(dis->hDC);
    auto c = static_cast<COLORREF>(dis->itemData);
    CRect r(dis->rcItem);
    if (dis->itemAction & ODA_DRAWENTIRE) dc->FillSolidRect(&r, c);
    if ((dis->itemState & ODS_SELECTED) && (dis->itemAction & (ODA_SELECT | ODA_DRAWENTIRE))) {
      COLORREF inverse = RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
      CBrush b(inverse);
      dc->FrameRect(&r, &b);
    }
  }
  // Darker first; equal sums by the colour value, so the order is total.
  int CompareItem(LPCOMPAREITEMSTRUCT cis) override {
    auto sum = [](std::uintptr_t v) {
      auto c = static_cast<COLORREF>(v);
      return GetRValue(c) + GetGValue(c) + GetBValue(c);
    };
    int a = sum(cis->itemData1), b = sum(cis->itemData2);
    if (a != b) return a < b ? -1 : 1;
    if (cis->itemData1 == cis->itemData2) return 0;
    return cis->itemData1 < cis->itemData2 ? -1 : 1;
  }
};

class ComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "combos", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  }
  void TearDown() override { parent.DestroyWindow(); }
  CWnd parent;
};

constexpr DWORD kStyle = WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT;

TEST_F(ComboTest, ItemsWithoutStringsAreDataSortedByTheProgramsComparison) {
  ColorCombo combo;
  ASSERT_TRUE(combo.Create(kStyle, CRect(10, 10, 150, 200), &parent, kCombo));
  // The "strings" are colours: AddString must never read them.
  const COLORREF grey = RGB(0xC0, 0xC0, 0xC0), red = RGB(255, 0, 0), green = RGB(0, 255, 0), black = 0;
  combo.AddColor(grey);
  EXPECT_EQ(combo.AddColor(red), 0);  // red (sum 255) before light grey (576)
  EXPECT_EQ(combo.AddColor(black), 0);
  EXPECT_EQ(combo.AddColor(green), 2);  // the same sum as red: after it
  ASSERT_EQ(combo.GetCount(), 4);
  const std::vector<COLORREF> order = {black, red, green, grey};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(combo.GetItemData(i), order[static_cast<std::size_t>(i)]) << i;
  // Finding looks for the data.
  EXPECT_EQ(combo.FindStringExact(-1, reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(green))), 2);
  EXPECT_EQ(combo.FindString(2, reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(black))), 0);  // wraps
  EXPECT_EQ(combo.FindStringExact(-1, reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(RGB(1, 2, 3)))), CB_ERR);
  std::uintptr_t data = 0;
  EXPECT_EQ(combo.GetLBText(1, reinterpret_cast<LPTSTR>(&data)), static_cast<int>(sizeof data));
  EXPECT_EQ(data, red);
  // InsertString puts an item where it is told, sorted list or not.
  EXPECT_EQ(combo.InsertString(0, reinterpret_cast<LPCTSTR>(static_cast<std::uintptr_t>(grey))), 0);
  EXPECT_EQ(combo.GetItemData(0), grey);
}

TEST_F(ComboTest, TheProgramMeasuresAndDrawsTheFaceAndTheRows) {
  // Made first as a plain combo box and subclassed afterwards, as a dialog's
  // control is: the heights are asked only when first needed.
  CComboBox raw;
  ASSERT_TRUE(raw.Create(kStyle, CRect(10, 10, 150, 200), &parent, kCombo));
  HWND h = raw.Detach();
  ColorCombo combo;
  ASSERT_TRUE(combo.SubclassWindow(h));
  const std::vector<COLORREF> colors = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(0xC0, 0xC0, 0xC0)};
  for (COLORREF c : colors) combo.AddColor(c);
  EXPECT_EQ(combo.GetItemHeight(0), 20);
  EXPECT_EQ(combo.GetItemHeight(3), 20);
  EXPECT_EQ(combo.measured.size(), 1u);  // fixed rows: asked once
  combo.SetCurSel(1);
  orl::gui::test::Pump();

  // The face shows the selected item as DrawItem drew it.
  combo.drawnStates.clear();
  QImage face = orl::gui::test::GrabWindow(combo);
  ASSERT_FALSE(combo.drawnStates.empty());
  EXPECT_TRUE(combo.drawnStates.back() & ODS_COMBOBOXEDIT);
  EXPECT_EQ(face.pixelColor(face.width() / 3, face.height() / 2), QColor(255, 0, 0));

  // The opened list: rows 20 pixels high, each in its colour, the current
  // one framed in its inverse colour.
  combo.ShowDropDown(TRUE);
  orl::gui::test::Pump(50);
  auto* cb = qobject_cast<QComboBox*>(combo.GetWidget());
  ASSERT_NE(cb, nullptr);
  QAbstractItemView* view = cb->view();
  ASSERT_TRUE(view->isVisible());
  QImage rows = view->viewport()->grab().toImage();
  for (int i = 0; i < 4; ++i) {
    QRect r = view->visualRect(cb->model()->index(i, 0));
    EXPECT_EQ(r.height(), 20) << i;
    COLORREF c = colors[static_cast<std::size_t>(i)];
    EXPECT_EQ(rows.pixelColor(r.center()), QColor(GetRValue(c), GetGValue(c), GetBValue(c))) << i;
  }
  QRect current = view->visualRect(cb->model()->index(1, 0));
  EXPECT_EQ(rows.pixelColor(current.left(), current.center().y()), QColor(0, 255, 255));  // inverse of red
  QRect other = view->visualRect(cb->model()->index(2, 0));
  EXPECT_EQ(rows.pixelColor(other.left(), other.center().y()), QColor(0, 0, 255));  // no frame
  combo.ShowDropDown(FALSE);
}

// The metrics form's point-size combo: Enter looks the typed size up and
// adds it when it is new, through the combo box messages.
class PointSizeCombo : public CComboBox {
 public:
  int enters = 0;
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
      std::string text = GetWindowText();
      LRESULT i = SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
      if (i == CB_ERR) i = SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
      ++enters;
    }
    return CComboBox::PreTranslateMessage(msg);
  }
};

TEST_F(ComboTest, EnterInThePointSizeComboAddsATypedSizeOnce) {
  PointSizeCombo combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 120, 200), &parent, kCombo));
  for (const char* s : {"8", "10", "12"}) combo.AddString(s);
  auto* cb = qobject_cast<QComboBox*>(combo.GetWidget());
  ASSERT_TRUE(cb && cb->lineEdit());
  for (int round = 1; round <= 2; ++round) {
    cb->lineEdit()->setText("36");
    QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.enters, round);
    EXPECT_EQ(combo.GetCount(), 4) << round;  // added the first time only
    EXPECT_EQ(combo.GetCurSel(), 3);
    EXPECT_EQ(combo.SendMessage(CB_GETCOUNT), 4);
  }
  cb->lineEdit()->setText("10");
  QTest::keyClick(cb->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.GetCount(), 4);
}

// A list box that wants the keyboard: each key goes to the parent first.
class KeyListParent : public CWnd {
 public:
  std::vector<UINT> keys;
 protected:
  afx_msg int OnVKeyToItem(UINT key, CListBox* list, UINT) {
    keys.push_back(key);
    if (key == VK_DELETE || key == VK_BACK) {
      for (int i = list->GetCount() - 1; i >= 0; --i)
        if (list->GetSel(i) > 0) list->DeleteString(static_cast<UINT>(i));
      return -2;
    }
    if (key == VK_HOME) return 2;  // the parent picks the row
    return -1;                     // the list's own handling
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyListParent, CWnd)
  ON_WM_VKEYTOITEM()
END_MESSAGE_MAP()

TEST(ListBoxKeys, KeysReachTheParentBeforeTheList) {
  orl::gui::test::InitApplication();
  KeyListParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "keys", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, CRect(0, 0, 150, 150), &parent, 1107));
  for (const char* s : {"a.be", "b.be", "c.be"}) EXPECT_GE(list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)), 0);
  EXPECT_EQ(list.SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("d.be")), 3);
  EXPECT_EQ(list.SendMessage(LB_GETCOUNT), 4);
  list.SetCurSel(1);
  QWidget* w = list.GetWidget();
  QTest::keyClick(w, Qt::Key_Delete);  // the parent removes the selected row
  EXPECT_EQ(list.GetCount(), 3);
  std::string first;
  list.GetText(1, first);
  EXPECT_EQ(first, "c.be");
  QTest::keyClick(w, Qt::Key_Home);  // the parent's answer: row 2, not row 0
  EXPECT_EQ(list.GetCurSel(), 2);
  QTest::keyClick(w, Qt::Key_Up);  // left to the list
  EXPECT_EQ(list.GetCurSel(), 1);
  EXPECT_EQ(parent.keys, (std::vector<UINT>{VK_DELETE, VK_HOME, VK_UP}));
  parent.DestroyWindow();
}

}  // namespace
