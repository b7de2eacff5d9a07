// Report list controls: row and sub-item geometry, hit tests, scrolling,
// column formats, state images, owner-drawn rows, label edits and the
// reflected end-of-edit notification, and program-made cell edits.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/colordlg.h"
#include "platform/gui/harness.h"

namespace {

constexpr UINT kList = 1084;

// The parent: records the notifications that reach its own table.
class ListParent : public CWnd {
 public:
  std::vector<int> endEdits;    // LVN_ENDLABELEDIT items that reached the parent
  int beginEdits = 0;
  LRESULT beginAnswer = 0;

 protected:
  afx_msg void OnEndEdit(NMHDR* hdr, LRESULT* result) {
    endEdits.push_back(reinterpret_cast<NMLVDISPINFO*>(hdr)->item.iItem);
    *result = TRUE;
  }
  afx_msg void OnBeginEdit(NMHDR*, LRESULT* result) {
    ++beginEdits;
    *result = beginAnswer;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ListParent, CWnd)
  ON_NOTIFY(LVN_ENDLABELEDIT, kList, OnEndEdit)
  ON_NOTIFY(LVN_BEGINLABELEDIT, kList, OnBeginEdit)
END_MESSAGE_MAP()

// Solid images: a strip of `colors.size()` images of w × h.
void MakeImages(CImageList& list, int w, int h, const std::vector<COLORREF>& colors) {
  ASSERT_TRUE(list.Create(w, h, ILC_COLOR24, 2, 3));
  CBitmap strip;
  ASSERT_TRUE(strip.CreateCompatibleBitmap(nullptr, w * static_cast<int>(colors.size()), h));
  for (std::size_t i = 0; i < colors.size(); ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        strip.Image()->setPixel(static_cast<int>(i) * w + x, y,
                                qRgb(GetRValue(colors[i]), GetGValue(colors[i]), GetBValue(colors[i])));
  ASSERT_EQ(list.Add(&strip, CLR_NONE), 0);
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orl::gui::test::InitApplication();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "lists", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  }
  void TearDown() override { parent.DestroyWindow(); }
  // A report list of `rows` rows and the columns 50 left, 60 right, 70 centred.
  void Fill(CListCtrl& list, int rows) {
    ASSERT_EQ(list.InsertColumn(0, "No.", LVCFMT_LEFT, 50), 0);
    ASSERT_EQ(list.InsertColumn(1, "LSB", LVCFMT_RIGHT, 60), 1);
    ASSERT_EQ(list.InsertColumn(2, "RSB", LVCFMT_CENTER, 70), 2);
    for (int i = 0; i < rows; ++i) {
      std::string n = std::to_string(i);
      ASSERT_EQ(list.InsertItem(i, n.c_str(), 0), i);
      list.SetItemText(i, 1, ("1" + n).c_str());
      list.SetItemText(i, 2, ("2" + n).c_str());
      list.SetItemData(i, 100 + static_cast<std::uintptr_t>(i));
    }
  }
  void Activate() {
    parent.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(parent.GetWidget()));
  }
  ListParent parent;
};

TEST_F(ListTest, RowAndSubItemGeometryHitTestsAndScrolling) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(10, 10, 150, 150), &parent, kList));
  Fill(list, 40);
  CImageList small, states;
  MakeImages(small, 16, 16, {RGB(0, 0, 255)});
  MakeImages(states, 12, 12, {RGB(255, 255, 255), RGB(0, 0, 0)});
  list.SetImageList(&small, LVSIL_SMALL);
  list.SetImageList(&states, LVSIL_STATE);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &small);
  orl::gui::test::Pump();

  // Column formats come back as set.
  LVCOLUMN col;
  col.mask = LVCF_FMT | LVCF_WIDTH;
  ASSERT_TRUE(list.GetColumn(2, &col));
  EXPECT_EQ(col.fmt, LVCFMT_CENTER);
  EXPECT_EQ(col.cx, 70);
  EXPECT_FALSE(list.GetColumn(3, &col));
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);

  // A row spans every column; in column 0 state image, icon, label.
  CRect bounds, icon, label, sub;
  ASSERT_TRUE(list.GetItemRect(1, &bounds, LVIR_BOUNDS));
  ASSERT_TRUE(list.GetItemRect(1, &icon, LVIR_ICON));
  ASSERT_TRUE(list.GetItemRect(1, &label, LVIR_LABEL));
  EXPECT_EQ(bounds.Width(), 180);
  EXPECT_EQ(icon.left, bounds.left + 12);
  EXPECT_EQ(icon.Width(), 16);
  EXPECT_EQ(label.left, icon.right);
  EXPECT_EQ(label.right, bounds.left + 50);
  ASSERT_TRUE(list.GetSubItemRect(1, 2, LVIR_BOUNDS, sub));
  EXPECT_EQ(sub, CRect(bounds.left + 110, bounds.top, bounds.left + 180, bounds.bottom));
  ASSERT_TRUE(list.GetSubItemRect(1, 0, LVIR_BOUNDS, sub));
  EXPECT_EQ(sub, bounds);
  EXPECT_FALSE(list.GetSubItemRect(1, 3, LVIR_BOUNDS, sub));
  CRect row0;
  list.GetItemRect(0, &row0, LVIR_BOUNDS);
  EXPECT_EQ(bounds.top, row0.bottom);  // rows follow each other

  // Hit tests name the part of the row under the point.
  const int y = bounds.CenterPoint().y;
  const struct {
    int x;
    int item;
    UINT flags;
  } hits[] = {
      {bounds.left + 3, 1, LVHT_ONITEMSTATEICON},
      {icon.left + 3, 1, LVHT_ONITEMICON},
      {label.left + 3, 1, LVHT_ONITEMLABEL},
      {bounds.left + 120, 1, LVHT_ONITEMLABEL},  // sub-items belong to the row
  };
  for (const auto& h : hits) {
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(CPoint(h.x, y), &flags), h.item) << h.x;
    EXPECT_EQ(flags, h.flags) << h.x;
  }
  LVHITTESTINFO hi;
  hi.pt = CPoint(bounds.left + 120, y);
  EXPECT_EQ(list.SubItemHitTest(&hi), 1);
  EXPECT_EQ(hi.iSubItem, 2);
  UINT flags = 0;
  EXPECT_EQ(list.HitTest(CPoint(5, 500), &flags), -1);
  EXPECT_TRUE(flags & LVHT_BELOW);

  // Count per page: that many rows fit wholly, one more does not.
  CRect client;
  list.GetClientRect(&client);
  const int perPage = list.GetCountPerPage();
  ASSERT_GT(perPage, 2);
  ASSERT_LT(perPage, 40);
  CRect last, next;
  list.GetItemRect(perPage - 1, &last, LVIR_BOUNDS);
  list.GetItemRect(perPage, &next, LVIR_BOUNDS);
  QRect port = list.GetWidget()->findChild<QWidget*>("qt_scrollarea_viewport")->geometry();
  EXPECT_LE(last.bottom, port.bottom() + 1);
  EXPECT_GT(next.bottom, port.bottom() + 1);

  // Scroll: whole rows, the nearest to the pixels; sideways by pixels.
  const int h = bounds.Height();
  EXPECT_EQ(list.GetTopIndex(), 0);
  ASSERT_TRUE(list.Scroll(CSize(0, 3 * h + h / 3)));
  EXPECT_EQ(list.GetTopIndex(), 3);
  ASSERT_TRUE(list.Scroll(CSize(0, -2 * h - 2 * h / 3)));
  EXPECT_EQ(list.GetTopIndex(), 0);
  CRect before, after;
  list.GetItemRect(0, &before, LVIR_BOUNDS);
  ASSERT_TRUE(list.Scroll(CSize(20, 0)));
  list.GetItemRect(0, &after, LVIR_BOUNDS);
  EXPECT_EQ(after.left, before.left - 20);
  list.Scroll(CSize(-20, 0));

  // EnsureVisible: a far row comes wholly into view; a partly visible row
  // stays where it is when that is enough.
  ASSERT_TRUE(list.EnsureVisible(30, FALSE));
  EXPECT_GT(list.GetTopIndex(), 0);
  CRect r30;
  list.GetItemRect(30, &r30, LVIR_BOUNDS);
  EXPECT_GE(r30.top, port.top());
  EXPECT_LE(r30.bottom, port.bottom() + 1);
  list.Scroll(CSize(0, -100 * h));
  const int partial = perPage;  // cut by the bottom edge (or just below it)
  list.GetItemRect(partial, &next, LVIR_BOUNDS);
  if (next.top <= port.bottom()) {
    ASSERT_TRUE(list.EnsureVisible(partial, TRUE));
    EXPECT_EQ(list.GetTopIndex(), 0);
  }
}

TEST_F(ListTest, StateImagesOverlaysAndBlendedIconsAreDrawn) {
  CListCtrl list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 200, 120), &parent, kList));
  Fill(list, 3);
  CImageList small, states;
  MakeImages(small, 16, 16, {RGB(200, 0, 0), RGB(0, 200, 0)});
  MakeImages(states, 12, 12, {RGB(255, 255, 0), RGB(0, 0, 0)});
  ASSERT_TRUE(small.SetOverlayImage(1, 1));
  list.SetImageList(&small, LVSIL_SMALL);
  list.SetImageList(&states, LVSIL_STATE);
  ASSERT_TRUE(list.SetItemState(0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK));
  ASSERT_TRUE(list.SetItemState(1, INDEXTOSTATEIMAGEMASK(1) | INDEXTOOVERLAYMASK(1), LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK));
  ASSERT_TRUE(list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_EQ(list.GetItemState(1, LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1) | INDEXTOOVERLAYMASK(1));
  EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED | LVIS_STATEIMAGEMASK), LVIS_SELECTED);
  LVITEM item;
  item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  item.iItem = 1;
  item.stateMask = LVIS_OVERLAYMASK;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.iImage, 0);
  EXPECT_EQ(item.lParam, 101);
  EXPECT_EQ(item.state, INDEXTOOVERLAYMASK(1));
  orl::gui::test::Pump();

  QImage img = orl::gui::test::GrabWindow(list);
  auto at = [&](int row, int dx) {
    CRect b;
    list.GetItemRect(row, &b, LVIR_BOUNDS);
    return img.pixelColor(b.left + dx, b.CenterPoint().y);
  };
  EXPECT_EQ(at(0, 5), QColor(0, 0, 0));        // state image 2
  EXPECT_EQ(at(0, 12 + 8), QColor(200, 0, 0));  // icon 0
  EXPECT_EQ(at(1, 5), QColor(255, 255, 0));    // state image 1
  EXPECT_EQ(at(1, 12 + 8), QColor(0, 200, 0));  // overlay 1 over the icon
  // The selected row's icon is mixed half and half with the highlight.
  COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(at(2, 12 + 8), QColor((200 + GetRValue(hi)) / 2, GetGValue(hi) / 2, GetBValue(hi) / 2));
}

// Owner-drawn rows: each row shows exactly what DrawItem drew.
class DrawnList : public CListCtrl {
 public:
  std::vector<DRAWITEMSTRUCT> calls;
  static COLORREF RowColor(int row, bool selected) {
    return selected ? RGB(250, 250, 0) : RGB(40 * row, 100, 200);
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    calls.push_back(*dis);
    CDC* dc = CDC::FromHandle(dis->hDC);
    CRect r(dis->rcItem);
    dc->FillSolidRect(&r, RowColor(static_cast<int>(dis->itemID), dis->itemState & ODS_SELECTED));
    dc->SetPixel(r.left, r.top, RGB(1, 2, 3));
    dc->SetPixel(r.right - 1, r.bottom - 1, RGB(4, 5, 6));
  }
};

TEST_F(ListTest, OwnerDrawnRowsShowExactlyWhatTheirHandlerDrew) {
  DrawnList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS, CRect(0, 0, 220, 140),
                          &parent, kList));
  Fill(list, 4);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  orl::gui::test::Pump();
  list.calls.clear();
  QImage img = orl::gui::test::GrabWindow(list);
  ASSERT_GE(list.calls.size(), 4u);
  for (int row = 0; row < 4; ++row) {
    CRect b;
    ASSERT_TRUE(list.GetItemRect(row, &b, LVIR_BOUNDS));
    const DRAWITEMSTRUCT* d = nullptr;
    for (const auto& c : list.calls)
      if (static_cast<int>(c.itemID) == row) d = &c;
    ASSERT_NE(d, nullptr) << row;
    EXPECT_EQ(d->CtlType, ODT_LISTVIEW);
    EXPECT_EQ(d->CtlID, kList);
    EXPECT_EQ(d->itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(CRect(d->rcItem), b);
    EXPECT_EQ(d->itemData, 100u + static_cast<unsigned>(row));
    EXPECT_EQ((d->itemState & ODS_SELECTED) != 0, row == 2);
    const COLORREF want = DrawnList::RowColor(row, row == 2);
    for (int y = b.top; y < b.bottom; ++y)
      for (int x = b.left; x < b.right; ++x) {
        COLORREF c = want;
        if (x == b.left && y == b.top) c = RGB(1, 2, 3);
        if (x == b.right - 1 && y == b.bottom - 1) c = RGB(4, 5, 6);
        ASSERT_EQ(img.pixelColor(x, y), QColor(GetRValue(c), GetGValue(c), GetBValue(c))) << row << " " << x << "," << y;
      }
  }
  // In owner-drawn rows the list cannot tell icon from label.
  CRect b;
  list.GetItemRect(1, &b, LVIR_BOUNDS);
  UINT flags = 0;
  EXPECT_EQ(list.HitTest(b.CenterPoint(), &flags), 1);
  EXPECT_EQ(flags, LVHT_ONITEM);
}

// A list that takes its end-of-edit notifications itself, and records the
// state image list it is given.
class ReflectingList : public CListCtrl {
 public:
  bool letParentSee = false;
  std::vector<std::string> ended;  // "<item>/<sub>:<text>" or "<item>/<sub>:null"
  int stateOffset = -1;

 protected:
  afx_msg BOOL OnEndEdit(NMHDR* hdr, LRESULT* result) {
    auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
    std::string key = std::to_string(di->item.iItem) + "/" + std::to_string(di->item.iSubItem) + ":";
    ended.push_back(key + (di->item.pszText ? di->item.pszText : "null"));
    if (di->item.pszText && di->item.iSubItem > 0) SetItemText(di->item.iItem, di->item.iSubItem, di->item.pszText);
    *result = di->item.iSubItem == 0 ? TRUE : 0;
    return letParentSee ? FALSE : TRUE;
  }
  afx_msg LRESULT OnSetImageList(WPARAM which, LPARAM list) {
    int cx = 0, cy = 0;
    if (which == LVSIL_STATE) stateOffset = ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(list), &cx, &cy) ? cx : 0;
    return Default();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ReflectingList, CListCtrl)
  ON_NOTIFY_REFLECT_EX(LVN_ENDLABELEDIT, OnEndEdit)
  ON_MESSAGE(LVM_SETIMAGELIST, OnSetImageList)
END_MESSAGE_MAP()

TEST_F(ListTest, LabelEditsEndThroughTheReflectedNotification) {
  Activate();
  ReflectingList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 220, 140), &parent, kList));
  Fill(list, 3);
  CImageList states;
  MakeImages(states, 14, 14, {RGB(1, 1, 1)});
  list.SetImageList(&states, LVSIL_STATE);
  EXPECT_EQ(list.stateOffset, 14);  // the message passed the list's own table
  EXPECT_EQ(list.GetImageList(LVSIL_STATE), &states);

  // Enter keeps the typed text: the list is asked first and takes it.
  CEdit* edit = list.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(parent.beginEdits, 1);
  EXPECT_EQ(edit->GetWindowText(), "1");
  auto* le = qobject_cast<QLineEdit*>(edit->GetWidget());
  ASSERT_NE(le, nullptr);
  le->setText("one");
  QTest::keyClick(le, Qt::Key_Return);
  orl::gui::test::Pump();
  EXPECT_EQ(list.ended, std::vector<std::string>{"1/0:one"});
  EXPECT_TRUE(parent.endEdits.empty());  // taken by the list
  EXPECT_EQ(list.GetItemText(1, 0), "one");
  EXPECT_EQ(list.GetEditControl(), nullptr);

  // Escape: a null text, the label stays; the parent sees it too when the
  // list lets it.
  list.letParentSee = true;
  edit = list.EditLabel(2);
  ASSERT_NE(edit, nullptr);
  le = qobject_cast<QLineEdit*>(edit->GetWidget());
  le->setText("two");
  QTest::keyClick(le, Qt::Key_Escape);
  orl::gui::test::Pump();
  EXPECT_EQ(list.ended.back(), "2/0:null");
  EXPECT_EQ(parent.endEdits, std::vector<int>{2});
  EXPECT_EQ(list.GetItemText(2, 0), "2");

  // A non-zero answer to LVN_BEGINLABELEDIT refuses the edit.
  parent.beginAnswer = TRUE;
  EXPECT_EQ(list.EditLabel(0), nullptr);
}

// The cell edit pattern: a program-made edit over a sub-item that accepts
// digits, '-' and Backspace, commits on Enter (through TranslateMessage in
// its message filter), abandons on Escape, and tells the list's parent.
class CellEdit : public CEdit {
 public:
  CellEdit(int item, int sub, std::string text, bool* gone) : item_(item), sub_(sub), text_(std::move(text)), gone_(gone) {}
  ~CellEdit() override { *gone_ = true; }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
      return TRUE;
    }
    return CEdit::PreTranslateMessage(msg);
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CEdit::OnCreate(cs) == -1) return -1;
    SetWindowText(text_.c_str());
    SetFocus();
    SetSel(0, -1);
    return 0;
  }
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == 27) cancelled_ = true;
    if (ch == 13 || ch == 27) {
      GetParent()->SetFocus();
      return;
    }
    if (ch == 8 || ch == '-' || (ch >= '0' && ch <= '9')) CEdit::OnChar(ch, repeat, flags);
  }
  afx_msg void OnKillFocus(CWnd* next) {
    CEdit::OnKillFocus(next);
    std::string text = GetWindowText();
    CWnd* list = GetParent();
    NMLVDISPINFO di;
    di.hdr.hwndFrom = list->m_hWnd;
    di.hdr.idFrom = static_cast<std::uintptr_t>(GetDlgCtrlID());
    di.hdr.code = LVN_ENDLABELEDIT;
    di.item.mask = LVIF_TEXT;
    di.item.iItem = item_, di.item.iSubItem = sub_;
    di.item.pszText = cancelled_ ? nullptr : text.data();
    list->GetParent()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(list->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&di));
    DestroyWindow();
  }
  afx_msg void OnNcDestroy() {
    CEdit::OnNcDestroy();
    delete this;
  }
  DECLARE_MESSAGE_MAP()

 private:
  int item_, sub_;
  std::string text_;
  bool* gone_;
  bool cancelled_ = false;
};
BEGIN_MESSAGE_MAP(CellEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()

// The editable list pattern: a click selects a row; a click into a further
// column of the focused row opens the cell edit there.
class EditableList : public ReflectingList {
 public:
  bool editGone = true;

 protected:
  afx_msg void OnVScroll(UINT code, UINT pos, CWnd* bar) {
    SetFocus();  // ends an open cell edit first
    CListCtrl::OnVScroll(code, pos, bar);
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint p) {
    const int focusedBefore = GetNextItem(-1, LVNI_FOCUSED);
    CListCtrl::OnLButtonDown(flags, p);  // the list's own handling: selection
    LVHITTESTINFO hi;
    hi.pt = p;
    const int row = SubItemHitTest(&hi);
    if (row < 0 || row != focusedBefore || hi.iSubItem == 0) return;
    CRect r;
    GetSubItemRect(row, hi.iSubItem, LVIR_BOUNDS, r);
    editGone = false;
    auto* e = new CellEdit(row, hi.iSubItem, GetItemText(row, hi.iSubItem), &editGone);
    e->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT, CRect(r.left + 4, r.top, r.right - 3, r.bottom),
              this, 8888);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EditableList, ReflectingList)
  ON_WM_LBUTTONDOWN()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

TEST_F(ListTest, ProgramMadeCellEditsCommitOrCancelThroughTheList) {
  Activate();
  EditableList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS | LVS_SHOWSELALWAYS, CRect(0, 0, 220, 140),
                          &parent, kList));
  Fill(list, 3);
  orl::gui::test::Pump();
  QWidget* port = list.GetWidget()->findChild<QWidget*>("qt_scrollarea_viewport");
  ASSERT_NE(port, nullptr);
  auto clickCell = [&](int row, int sub) {
    CRect r;
    // Sub-item 0's bounds are the whole row: its label is column 0.
    ASSERT_TRUE(list.GetSubItemRect(row, sub, sub == 0 ? LVIR_LABEL : LVIR_BOUNDS, r));
    QPoint p = port->mapFrom(list.GetWidget(), QPoint(r.CenterPoint().x, r.CenterPoint().y));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, p);
    orl::gui::test::Pump();
  };
  auto openEdit = [&]() -> QLineEdit* {
    for (QLineEdit* e : list.GetWidget()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  };

  // The first click selects and focuses the row (the default handling ran
  // inside the program's handler); no edit opens.
  clickCell(1, 1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
  EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), LVIS_SELECTED);
  EXPECT_TRUE(list.editGone);
  // A click into column 0 of the focused row only selects it.
  clickCell(1, 0);
  EXPECT_TRUE(list.editGone);
  // Into column 1 of the focused row: the cell edit, with the cell's text
  // selected and the focus.
  clickCell(1, 1);
  ASSERT_FALSE(list.editGone);
  QLineEdit* le = openEdit();
  ASSERT_NE(le, nullptr);
  EXPECT_EQ(le->text(), "11");
  EXPECT_EQ(le->selectedText(), "11");
  EXPECT_EQ(CWnd::GetFocus(), CWnd::FromHandle(CWnd::HandleOf(le)));
  EXPECT_EQ(CWnd::FromHandle(CWnd::HandleOf(le))->GetDlgCtrlID(), 8888);
  // Letters are refused, digits and the minus sign reach the edit.
  QTest::keyClicks(le, "-12a3");
  EXPECT_EQ(le->text(), "-123");
  QTest::keyClick(le, Qt::Key_Backspace);
  EXPECT_EQ(le->text(), "-12");
  // Enter: the list takes the text through the reflected notification, the
  // parent's table does not see it, and the edit deletes itself.
  QTest::keyClick(le, Qt::Key_Return);
  EXPECT_TRUE(orl::gui::test::PumpUntil([&] { return list.editGone; }, 2000));
  EXPECT_EQ(list.ended, std::vector<std::string>{"1/1:-12"});
  EXPECT_EQ(list.GetItemText(1, 1), "-12");
  EXPECT_TRUE(parent.endEdits.empty());

  // Escape: a null text; the cell keeps its value.
  clickCell(1, 2);
  le = openEdit();
  ASSERT_NE(le, nullptr);
  QTest::keyClicks(le, "77");
  QTest::keyClick(le, Qt::Key_Escape);
  EXPECT_TRUE(orl::gui::test::PumpUntil([&] { return list.editGone; }, 2000));
  EXPECT_EQ(list.ended.back(), "1/2:null");
  EXPECT_EQ(list.GetItemText(1, 2), "21");
}

TEST_F(ListTest, ScrollingEndsAnOpenCellEditFirst) {
  Activate();
  EditableList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 220, 100), &parent, kList));
  Fill(list, 30);
  orl::gui::test::Pump();
  QWidget* port = list.GetWidget()->findChild<QWidget*>("qt_scrollarea_viewport");
  CRect r;
  ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, r));
  const QPoint at = port->mapFrom(list.GetWidget(), QPoint(r.CenterPoint().x, r.CenterPoint().y));
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at, 600);  // not a double click
  orl::gui::test::Pump();
  ASSERT_FALSE(list.editGone);
  QTreeWidget* tw = qobject_cast<QTreeWidget*>(list.GetWidget());
  ASSERT_TRUE(tw);
  tw->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  orl::gui::test::Pump();
  EXPECT_TRUE(list.editGone);
  EXPECT_EQ(list.ended, std::vector<std::string>{"0/1:10"});  // committed, unchanged
  EXPECT_EQ(list.GetTopIndex(), 1);
}

// A subclassed list that paints grid lines over its rows in WM_PAINT: the
// default painting first, then lines through a client context (or, without
// Default(), only what the handler drew, through its paint context).
class GridList : public CListCtrl {
 public:
  static constexpr COLORREF kLine = RGB(255, 0, 255);
  bool callDefault = true;
  int paints = 0;
  int headerBottom = 0, rowHeight = 0;
  std::vector<int> columnsX;

 protected:
  afx_msg void OnPaint() {
    ++paints;
    if (!callDefault) {
      CPaintDC dc(this);
      dc.FillSolidRect(CRect(0, 0, 30, 30), RGB(0, 0, 255));
      return;
    }
    Default();
    CClientDC dc(this);
    CRect client, header, first;
    GetClientRect(&client);
    GetHeaderCtrl()->GetClientRect(&header);
    headerBottom = header.bottom;
    CPen pen(PS_SOLID, 1, kLine);
    CPen* old = dc.SelectObject(&pen);
    columnsX.clear();
    int x = 0;
    for (int c = 0; c < GetHeaderCtrl()->GetItemCount(); ++c) {
      x += GetColumnWidth(c);
      if (x >= client.right) break;
      columnsX.push_back(x - 1);
      dc.MoveTo(x - 1, header.bottom);
      dc.LineTo(x - 1, client.bottom);
    }
    if (GetItemRect(0, &first, LVIR_BOUNDS)) {
      rowHeight = first.Height();
      for (int i = 1; i <= GetCountPerPage(); ++i) {
        dc.MoveTo(0, header.bottom + i * rowHeight);
        dc.LineTo(client.right, header.bottom + i * rowHeight);
      }
    }
    dc.SelectObject(old);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(GridList, CListCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(ListTest, SubclassedListPaintsOverItsDefaultPainting) {
  GridList list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 240, 150), &parent, kList));
  Fill(list, 3);
  orl::gui::test::Pump();
  const QImage img = orl::gui::test::GrabWindow(list);
  ASSERT_GT(list.paints, 0);
  ASSERT_EQ(list.columnsX, (std::vector<int>{49, 109, 179}));
  ASSERT_GT(list.rowHeight, 0);
  const QColor line(255, 0, 255);
  for (int x : list.columnsX)
    for (int y = list.headerBottom + 1; y < 145; y += 7) EXPECT_EQ(img.pixelColor(x, y), line) << x << " " << y;
  for (int i = 1; i <= list.GetCountPerPage(); ++i)
    EXPECT_EQ(img.pixelColor(20, list.headerBottom + i * list.rowHeight), line) << i;
  // The list's own painting is still there: row texts and the header.
  CRect label;
  ASSERT_TRUE(list.GetItemRect(0, &label, LVIR_LABEL));
  int ink = 0;
  for (int y = label.top; y < label.bottom; ++y)
    for (int x = label.left; x < label.right && x < 49; ++x) ink += img.pixelColor(x, y).lightness() < 128;
  EXPECT_GT(ink, 0);
  EXPECT_NE(img.pixelColor(list.columnsX[0], list.headerBottom / 2), line);  // no line over the header

  // Without Default() the list shows only what the handler drew.
  list.callDefault = false;
  list.Invalidate();
  const QImage own = orl::gui::test::GrabWindow(list);
  EXPECT_EQ(own.pixelColor(10, list.headerBottom + 10), QColor(0, 0, 255));
  EXPECT_NE(own.pixelColor(list.columnsX[0], list.headerBottom + 40), line);
}

}  // namespace
