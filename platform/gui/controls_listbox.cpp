// The list box (CListBox in controls.h).
#include "platform/gui/controls.h"
#include "platform/gui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <cctype>
#include <cstring>

#include "platform/gui/controls_shared.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::ControlKind;
using orl::gui::InfoOf;
using orl::gui::WidgetInfo;
using namespace orl::gui::controls;

// ------------------------------------------------------------ CListBox
ORL_IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {
// Rows of a list box with a horizontal extent: one text line high and as
// wide as the extent, so the view scrolls across the widest row. The size
// needs no text measuring, which keeps long lists cheap to lay out.
class ExtentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Width in pixels given to each row; SetExtent changes it and asks for a new layout.
  int extent = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Only the font height is read, never the row's text. With an extent of 400 and a font 16
    // high, each row is 400 by 18.
    return QSize(extent, option.fontMetrics.height() + 2);
  }
  void SetExtent(int cx) {
    extent = cx;
    // The view listens to this signal of its delegate and lays its rows out again; without it, the
    // scroll range would keep the old width.
    emit sizeHintChanged(QModelIndex());
  }
};
}  // namespace

void CListBox::SetHorizontalExtent(int cx) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return;
  // The delegate itself holds the extent, so finding one of this type means that an extent was set
  // before. The class has no Q_OBJECT macro, which qobject_cast would need, hence dynamic_cast.
  auto* d = dynamic_cast<ExtentDelegate*>(lw->itemDelegate());
  if (!d) {
    // A view doesn't take ownership of its delegate. With the list widget as parent, the delegate
    // is deleted together with it.
    d = new ExtentDelegate(lw);
    lw->setItemDelegate(d);
    lw->setUniformItemSizes(false);
  }
  // An unchanged extent is skipped to avoid laying out the whole list again. Negative widths are
  // stored as 0.
  if (cx != d->extent) d->SetExtent(std::max(cx, 0));
}

int CListBox::GetHorizontalExtent() const {
  auto* lw = As<QListWidget>(this);
  auto* d = lw ? dynamic_cast<ExtentDelegate*>(lw->itemDelegate()) : nullptr;
  // The extent is 0 until SetHorizontalExtent has installed its delegate.
  return d ? d->extent : 0;
}

// A row's text and the item's padding on both sides.
constexpr int kRowPadding = 8;

int CListBox::GetTextExtent(LPCTSTR text) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return 0;
  // Measured with the list's current font, so the result is out of date once the font changes. A
  // text 52 pixels wide gives 60 with the padding.
  return lw->fontMetrics().horizontalAdvance(QString::fromStdString(text ? text : "")) + kRowPadding;
}

int CListBox::GetRowWidth() const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return 0;
  // The scroll bar's width is taken off even while the bar is hidden, unless the policy rules it
  // out. The row width therefore doesn't jump when the list grows long enough to scroll.
  const int bar = (lw->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ? 0 : lw->verticalScrollBar()->sizeHint().width();
  // A list 200 wide with a frame of 1 and a bar of 15 leaves 200 - 2 - 15 = 183. The lower bound
  // of 1 keeps the result usable as a width while the widget is still tiny.
  return std::max(1, lw->width() - 2 * lw->frameWidth() - bar);
}

int CListBox::AddStrings(const std::vector<std::string>& texts) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  // A sorted list needs a search for the place of each text, so the texts go one by one through
  // AddString. The result is then the row given to the last text, which need not be the last row
  // of the list.
  if (Sorted(this, LBS_SORT)) {
    int last = LB_ERR;
    for (const std::string& t : texts) last = AddString(t.c_str());
    return last;
  }
  QStringList list;
  list.reserve(static_cast<int>(texts.size()));
  for (const std::string& t : texts) list.push_back(QString::fromStdString(t));
  orl::gui::Quiet q(lw);
  // An unsorted list takes all texts in one call, appended in their order, which spares the widget
  // an insertion per row.
  lw->addItems(list);
  return lw->count() - 1;
}

int CListBox::AddString(LPCTSTR text) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  QString t = QString::fromStdString(text ? text : "");
  int at = lw->count();
  // The binary search relies on the rows being in order already. A text equal to existing rows,
  // ignoring case, goes behind them.
  if (Sorted(this, LBS_SORT)) at = SortedPosition(lw->count(), t, [lw](int i) { return lw->item(i)->text(); });
  orl::gui::Quiet q(lw);
  lw->insertItem(at, t);
  // The returned row holds only until the next insertion or deletion above it, above all in a
  // sorted list.
  return at;
}
int CListBox::InsertString(int index, LPCTSTR text) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index > lw->count()) return LB_ERR;
  // A negative index appends, and an index equal to the count does the same. The sort style isn't
  // looked at here, so in a sorted list the caller must pick a row that keeps the order AddString
  // searches by.
  if (index < 0) index = lw->count();
  orl::gui::Quiet q(lw);
  lw->insertItem(index, QString::fromStdString(text ? text : ""));
  return index;
}
int CListBox::DeleteString(UINT index) {
  auto* lw = As<QListWidget>(this);
  if (!lw || static_cast<int>(index) >= lw->count()) return LB_ERR;
  orl::gui::Quiet q(lw);
  // takeItem only detaches the item and hands it to the caller, so it must be deleted here.
  delete lw->takeItem(static_cast<int>(index));
  return lw->count();
}
void CListBox::ResetContent() {
  if (auto* lw = As<QListWidget>(this)) {
    orl::gui::Quiet q(lw);
    lw->clear();
  }
}
int CListBox::GetCount() const {
  auto* lw = As<QListWidget>(this);
  return lw ? lw->count() : LB_ERR;
}
int CListBox::GetCurSel() const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  // With multiple selection the answer is the current row, the one with the caret, which need not
  // be selected. It is -1 if there is none. In a single-selection list the selected row counts
  // instead, so a caret without a selection gives LB_ERR.
  if (lw->selectionMode() != QAbstractItemView::SingleSelection) return lw->currentRow();
  QList<QListWidgetItem*> sel = lw->selectedItems();
  return sel.isEmpty() ? LB_ERR : lw->row(sel.front());
}
int CListBox::SetCurSel(int index) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  orl::gui::Quiet q(lw);
  // An index out of range, -1 included, removes both the selection and the current row. The result
  // is LB_ERR even when clearing was what the caller wanted.
  if (index < 0 || index >= lw->count()) {
    lw->clearSelection();
    lw->setCurrentRow(-1);
    return index == -1 ? LB_ERR : LB_ERR;
  }
  lw->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  return index;
}
int CListBox::GetText(int index, LPTSTR buffer) const {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  // The buffer must hold the text's UTF-8 bytes and a terminating zero; its size can't be checked
  // here. GetTextLen gives the length without the zero.
  return CopyOut(lw->item(index)->text(), buffer);
}
void CListBox::GetText(int index, std::string& text) const {
  auto* lw = As<QListWidget>(this);
  // An invalid row gives an empty string, which can't be told from a row with empty text. Callers
  // who need the difference should use the overload with a buffer, which returns LB_ERR.
  text = (lw && index >= 0 && index < lw->count()) ? lw->item(index)->text().toStdString() : std::string();
}
void CListBox::GetText(int index, CString& text) const {
  std::string s;
  GetText(index, s);
  text = CString(std::move(s));
}
// A null buffer makes GetText return the length without copying.
int CListBox::GetTextLen(int index) const { return GetText(index, nullptr); }
int CListBox::GetSel(int index) const {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  return lw->item(index)->isSelected() ? 1 : 0;
}
int CListBox::SetSel(int index, BOOL select) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  orl::gui::Quiet q(lw);
  // Index -1 addresses all rows at once, to select or to deselect them.
  if (index == -1) {
    for (int i = 0; i < lw->count(); ++i) lw->item(i)->setSelected(select);
    return 0;
  }
  if (index < 0 || index >= lw->count()) return LB_ERR;
  lw->item(index)->setSelected(select);
  return 0;
}
int CListBox::GetSelCount() const {
  auto* lw = As<QListWidget>(this);
  return lw ? static_cast<int>(lw->selectedItems().size()) : LB_ERR;
}
int CListBox::GetSelItems(int max, int* items) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  int n = 0;
  // Fills items with the selected rows in ascending order and stops at max entries. GetSelCount
  // tells how large the array must be to get them all.
  for (int i = 0; i < lw->count() && n < max; ++i)
    if (lw->item(i)->isSelected()) items[n++] = i;
  return n;
}
int CListBox::FindString(int startAfter, LPCTSTR prefix) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  // A prefix search that ignores case. It starts behind startAfter, wraps round to the top and
  // gives -1, the value of LB_ERR, if nothing matches.
  return FindIn(lw->count(), startAfter, QString::fromStdString(prefix ? prefix : ""), false,
                [lw](int i) { return lw->item(i)->text(); });
}
int CListBox::FindStringExact(int startAfter, LPCTSTR text) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  return FindIn(lw->count(), startAfter, QString::fromStdString(text ? text : ""), true,
                [lw](int i) { return lw->item(i)->text(); });
}
int CListBox::SelectString(int startAfter, LPCTSTR prefix) {
  int i = FindString(startAfter, prefix);
  // A failed search leaves the present selection alone; passing LB_ERR on to SetCurSel would clear
  // it.
  if (i != LB_ERR) SetCurSel(i);
  return i;
}
std::uintptr_t CListBox::GetItemData(int index) const {
  auto* lw = As<QListWidget>(this);
  // The error value is LB_ERR cast to an unsigned type, so it looks the same as a stored value
  // with all bits set. A row without data gives 0.
  if (!lw || index < 0 || index >= lw->count()) return static_cast<std::uintptr_t>(LB_ERR);
  return static_cast<std::uintptr_t>(lw->item(index)->data(Qt::UserRole).toULongLong());
}
int CListBox::SetItemData(int index, std::uintptr_t data) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  // Stored as a 64-bit number, wide enough for a pointer. The list doesn't own what the value may
  // point to, and deleting the row frees only the item.
  lw->item(index)->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(data)));
  return 0;
}
int CListBox::GetTopIndex() const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  // Takes the row found just inside the view's top left corner. If no row lies there, as in an
  // empty list, the answer is 0 and not LB_ERR.
  QListWidgetItem* it = lw->itemAt(2, 2);
  return it ? lw->row(it) : 0;
}
int CListBox::SetTopIndex(int index) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  lw->scrollToItem(lw->item(index), QAbstractItemView::PositionAtTop);
  return 0;
}
int CListBox::GetCaretIndex() const {
  auto* lw = As<QListWidget>(this);
  return lw ? lw->currentRow() : LB_ERR;
}
int CListBox::SetCaretIndex(int index, BOOL) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  orl::gui::Quiet q(lw);
  // NoUpdate moves the current row without touching the selection, unlike SetCurSel, which selects
  // the row as well.
  lw->setCurrentRow(index, QItemSelectionModel::NoUpdate);
  return 0;
}

BOOL CListBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", "", style | WS_CHILD, r, parent, id);
}

// Lets code that sends list box messages reach the same methods as direct calls, so both ways
// share range checks and return values. Other messages go on to CWnd. Text and array arguments are
// pointers carried in lParam, so SendMessage's caller must keep them valid during the call.
LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING: return AddString(TextOf(lParam));
    case LB_INSERTSTRING: return InsertString(Index(wParam), TextOf(lParam));
    case LB_DELETESTRING: return DeleteString(static_cast<UINT>(wParam));
    case LB_RESETCONTENT: ResetContent(); return 0;
    // This message carries its arguments the other way round: the row is in lParam and the select
    // flag in wParam.
    case LB_SETSEL: return SetSel(static_cast<int>(lParam), static_cast<BOOL>(wParam));
    case LB_SETCURSEL: return SetCurSel(Index(wParam));
    case LB_GETSEL: return GetSel(Index(wParam));
    case LB_GETCURSEL: return GetCurSel();
    case LB_GETTEXT: return GetText(Index(wParam), reinterpret_cast<LPTSTR>(lParam));
    case LB_GETTEXTLEN: return GetTextLen(Index(wParam));
    case LB_GETCOUNT: return GetCount();
    case LB_SELECTSTRING: return SelectString(Index(wParam), TextOf(lParam));
    case LB_GETTOPINDEX: return GetTopIndex();
    case LB_SETTOPINDEX: return SetTopIndex(Index(wParam));
    case LB_FINDSTRING: return FindString(Index(wParam), TextOf(lParam));
    case LB_FINDSTRINGEXACT: return FindStringExact(Index(wParam), TextOf(lParam));
    case LB_GETSELCOUNT: return GetSelCount();
    case LB_GETSELITEMS: return GetSelItems(Index(wParam), reinterpret_cast<int*>(lParam));
    case LB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(Index(wParam)));
    case LB_SETITEMDATA: return SetItemData(Index(wParam), static_cast<std::uintptr_t>(lParam));
    case LB_SETCARETINDEX: return SetCaretIndex(Index(wParam), static_cast<BOOL>(lParam));
    case LB_GETCARETINDEX: return GetCaretIndex();
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
