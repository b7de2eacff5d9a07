// The combo box (CComboBox in controls.h).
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

// ------------------------------------------------------------ CComboBox
ORL_IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Owner-drawn combo boxes without CBS_HASSTRINGS keep no texts: what the
// program passes as a string is the item's data.
bool HasStrings(const CWnd* c) {
  DWORD st = c->GetStyle();
  // Plain combo boxes hold texts whatever their styles say; only an owner-drawn one lacking
  // CBS_HASSTRINGS holds bare data. The other members use this test to decide whether a string
  // parameter is text or a value.
  return (st & CBS_HASSTRINGS) || !(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
}

// Where a new item goes in a sorted list: by text, or without texts by the
// program's CompareItem (WM_COMPAREITEM to the parent), after equal items.
int ComboInsertPosition(CComboBox* c, QComboBox* cb, const QString& text, std::uintptr_t data) {
  if (HasStrings(c)) return SortedPosition(cb->count(), text, [cb](int i) { return cb->itemText(i); });
  // The parent is asked because its default handling of WM_COMPAREITEM leads back through
  // OnChildNotify to CompareItem, while a program may also answer in the parent itself.
  CWnd* parent = c->GetParent();
  int lo = 0, hi = cb->count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    COMPAREITEMSTRUCT cis;
    cis.CtlType = ODT_COMBOBOX;
    cis.CtlID = static_cast<UINT>(c->GetDlgCtrlID());
    cis.hwndItem = c->m_hWnd;
    cis.itemID1 = static_cast<UINT>(mid);
    cis.itemData1 = static_cast<std::uintptr_t>(cb->itemData(mid).toULongLong());
    // The new item is not in the list yet, so it has no index; only itemData2 identifies it.
    cis.itemID2 = static_cast<UINT>(-1);
    cis.itemData2 = data;
    LRESULT r = parent ? parent->SendMessage(WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)) : 0;
    // Zero counts as "goes after", which keeps equal items in the order they were added. With data
    // 10, 20, 20 and a new 20, mid 1 compares equal and lo becomes 2, then mid 2 compares equal
    // and lo becomes 3, so the item lands at the end. Without a parent r is 0 each time, which
    // also appends.
    if (r <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

}  // namespace

// The -2 marks the call as an addition, so that InsertString can tell it from -1, which appends
// without sorting.
int CComboBox::AddString(LPCTSTR text) { return InsertString(-2, text); }
int CComboBox::InsertString(int index, LPCTSTR text) {
  auto* cb = As<QComboBox>(this);
  // An index equal to the count is accepted and appends: with three items 3 is valid and 4 is
  // refused.
  if (!cb || index > cb->count()) return CB_ERR;
  const bool strings = HasStrings(this);
  // Only the pointer's value is taken here. Without texts it may be any number, so it must not be
  // dereferenced.
  const auto data = reinterpret_cast<std::uintptr_t>(text);
  QString t = strings ? QString::fromStdString(text ? text : "") : QString();
  // AddString (-2 here) sorts with CBS_SORT; InsertString never does.
  if (index == -2) index = Sorted(this, CBS_SORT) ? ComboInsertPosition(this, cb, t, data) : cb->count();
  else if (index < 0) index = cb->count();
  orl::gui::Quiet q(cb);
  // Must be read before the insertion, because Qt may make the first item added to an empty combo
  // box current by itself.
  int cur = cb->currentIndex();
  cb->insertItem(index, t);
  if (!strings) cb->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(data)));
  // A list keeps no selection until the program or the user makes one.
  if (cur < 0) cb->setCurrentIndex(-1);
  return index;
}
int CComboBox::DeleteString(UINT index) {
  auto* cb = As<QComboBox>(this);
  if (!cb || static_cast<int>(index) >= cb->count()) return CB_ERR;
  orl::gui::Quiet q(cb);
  cb->removeItem(static_cast<int>(index));
  // Success is reported as the number of items left: deleting one of three returns 2.
  return cb->count();
}
void CComboBox::ResetContent() {
  if (auto* cb = As<QComboBox>(this)) {
    orl::gui::Quiet q(cb);
    cb->clear();
  }
}
int CComboBox::GetCount() const {
  auto* cb = As<QComboBox>(this);
  return cb ? cb->count() : CB_ERR;
}
int CComboBox::GetCurSel() const {
  auto* cb = As<QComboBox>(this);
  // Qt's index for "no current item" is -1, the same value as CB_ERR, so it passes through
  // unchanged.
  return cb ? cb->currentIndex() : CB_ERR;
}
int CComboBox::SetCurSel(int index) {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
  orl::gui::Quiet q(cb);
  // An index out of range clears the selection and still returns CB_ERR, so passing -1 to deselect
  // gives CB_ERR although it did its work.
  if (index < 0 || index >= cb->count()) {
    cb->setCurrentIndex(-1);
    return CB_ERR;
  }
  cb->setCurrentIndex(index);
  return index;
}
// The buffer's size is not passed, so the caller must provide room for the whole item;
// GetLBTextLen tells how much it holds.
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
  auto* cb = As<QComboBox>(this);
  if (!cb || index < 0 || index >= cb->count()) return CB_ERR;
  if (!HasStrings(this)) {
    // Without texts the item's data is what the list holds.
    auto data = static_cast<std::uintptr_t>(cb->itemData(index).toULongLong());
    // Copies the raw bytes of the value, 8 on a 64-bit platform, with no terminator. memcpy is
    // used since a character buffer need not be aligned for an integer.
    if (buffer) std::memcpy(buffer, &data, sizeof data);
    return static_cast<int>(sizeof data);
  }
  return CopyOut(cb->itemText(index), buffer);
}
void CComboBox::GetLBText(int index, std::string& text) const {
  auto* cb = As<QComboBox>(this);
  // A bad index gives an empty string, which looks the same as an item with empty text;
  // GetLBTextLen tells the two apart by CB_ERR.
  text = (cb && index >= 0 && index < cb->count()) ? cb->itemText(index).toStdString() : std::string();
}
void CComboBox::GetLBText(int index, CString& text) const {
  std::string s;
  GetLBText(index, s);
  text = CString(std::move(s));
}
int CComboBox::GetLBTextLen(int index) const { return GetLBText(index, nullptr); }
int CComboBox::FindData(int startAfter, std::uintptr_t data) const {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
  const int n = cb->count();
  const int start = (startAfter < -1 || startAfter >= n) ? -1 : startAfter;
  // The search begins after start, wraps round and tests start itself last: with four items and
  // startAfter 2 it visits 3, 0, 1, 2. From -1 it visits 0 to 3. An empty list never enters the
  // loop, so there is no modulo by zero.
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (static_cast<std::uintptr_t>(cb->itemData(i).toULongLong()) == data) return i;
  }
  return CB_ERR;
}
int CComboBox::FindString(int startAfter, LPCTSTR prefix) const {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
  // The pointer itself is the value sought, so a null pointer looks for an item whose data is 0.
  if (!HasStrings(this)) return FindData(startAfter, reinterpret_cast<std::uintptr_t>(prefix));
  return FindIn(cb->count(), startAfter, QString::fromStdString(prefix ? prefix : ""), false,
                [cb](int i) { return cb->itemText(i); });
}
int CComboBox::FindStringExact(int startAfter, LPCTSTR text) const {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
  if (!HasStrings(this)) return FindData(startAfter, reinterpret_cast<std::uintptr_t>(text));
  return FindIn(cb->count(), startAfter, QString::fromStdString(text ? text : ""), true,
                [cb](int i) { return cb->itemText(i); });
}
int CComboBox::SelectString(int startAfter, LPCTSTR prefix) {
  int i = FindString(startAfter, prefix);
  // When nothing matches the present selection stays, whereas SetCurSel(CB_ERR) would clear it.
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
std::uintptr_t CComboBox::GetItemData(int index) const {
  auto* cb = As<QComboBox>(this);
  // The error comes back as a value with all bits set, so an item whose data is -1 cannot be told
  // from a bad index.
  if (!cb || index < 0 || index >= cb->count()) return static_cast<std::uintptr_t>(CB_ERR);
  // An item that was never given data reads as 0, which is what an empty QVariant converts to.
  return static_cast<std::uintptr_t>(cb->itemData(index).toULongLong());
}
int CComboBox::SetItemData(int index, std::uintptr_t data) {
  auto* cb = As<QComboBox>(this);
  if (!cb || index < 0 || index >= cb->count()) return CB_ERR;
  // Without texts this replaces what FindString and GetLBText work on. The item keeps its place,
  // even in a sorted list.
  cb->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(data)));
  return 0;
}
BOOL CComboBox::LimitText(int chars) {
  auto* cb = As<QComboBox>(this);
  // Only an editable combo box has a line edit; the others report FALSE.
  if (!cb || !cb->lineEdit()) return FALSE;
  cb->lineEdit()->setMaxLength(chars > 0 ? chars : 0x7FFFFFFE);
  return TRUE;
}
BOOL CComboBox::SetEditSel(int start, int end) {
  auto* cb = As<QComboBox>(this);
  if (!cb || !cb->lineEdit()) return FALSE;
  // A negative start removes the selection whatever end is.
  if (start < 0) cb->lineEdit()->deselect();
  else cb->lineEdit()->setSelection(start, (end < 0 ? cb->lineEdit()->text().size() : end) - start);
  return TRUE;
}
int CComboBox::SetItemHeight(int index, UINT height) {
  auto* cb = dynamic_cast<orl::gui::OwnerDrawCombo*>(GetWidget());
  // Heights from 1 to 255 are accepted, and only on owner-drawn combo boxes.
  if (!cb || height == 0 || height > 255) return CB_ERR;
  cb->SetHeight(index, height);
  // Rows already laid out keep their old height until the view is laid out again.
  cb->view()->doItemsLayout();
  cb->update();
  return 0;
}
int CComboBox::GetItemHeight(int index) const {
  auto* cb = dynamic_cast<orl::gui::OwnerDrawCombo*>(GetWidget());
  if (!cb) {
    auto* plain = As<QComboBox>(this);
    // A combo box that is not owner-drawn has one height for everything, taken from its font, so
    // index is ignored.
    return plain ? plain->fontMetrics().height() + 2 : CB_ERR;
  }
  return static_cast<int>(cb->Measure(index));
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// Treating all items as equal makes a sorted list without texts keep the order of addition until a
// subclass overrides this.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM: {
      int r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      // The comparison's sign must reach the sender, so this case returns here and skips the TRUE
      // stored below for the other two messages.
      if (result) *result = r;
      return TRUE;
    }
    default: return CWnd::OnChildNotify(message, wParam, lParam, result);
  }
  if (result) *result = TRUE;
  return TRUE;
}
void CComboBox::ShowDropDown(BOOL show) {
  if (auto* cb = As<QComboBox>(this)) show ? cb->showPopup() : cb->hidePopup();
}
BOOL CComboBox::GetDroppedState() const {
  auto* cb = As<QComboBox>(this);
  return cb && cb->view() && cb->view()->isVisible();
}

BOOL CComboBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  // WS_CHILD is added here, so callers may leave it out of style.
  return CWnd::Create("COMBOBOX", "", style | WS_CHILD, r, parent, id);
}

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_LIMITTEXT: return LimitText(Index(wParam));
    // Both halves are sign-extended so that 0xFFFF arrives as -1: an lParam of 0xFFFF0000 means
    // start 0 and end -1, which selects the whole text.
    case CB_SETEDITSEL: return SetEditSel(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                          static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam))));
    case CB_ADDSTRING: return AddString(TextOf(lParam));
    case CB_DELETESTRING: return DeleteString(static_cast<UINT>(wParam));
    case CB_GETCOUNT: return GetCount();
    case CB_GETCURSEL: return GetCurSel();
    case CB_GETLBTEXT: return GetLBText(Index(wParam), reinterpret_cast<LPTSTR>(lParam));
    case CB_GETLBTEXTLEN: return GetLBTextLen(Index(wParam));
    case CB_INSERTSTRING: return InsertString(Index(wParam), TextOf(lParam));
    case CB_RESETCONTENT: ResetContent(); return 0;
    case CB_FINDSTRING: return FindString(Index(wParam), TextOf(lParam));
    case CB_FINDSTRINGEXACT: return FindStringExact(Index(wParam), TextOf(lParam));
    case CB_SELECTSTRING: return SelectString(Index(wParam), TextOf(lParam));
    case CB_SETCURSEL: return SetCurSel(Index(wParam));
    case CB_SHOWDROPDOWN: ShowDropDown(static_cast<BOOL>(wParam)); return TRUE;
    // The cast turns the all-bits-set error of GetItemData back into -1, the CB_ERR a sender
    // expects.
    case CB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(Index(wParam)));
    case CB_SETITEMDATA: return SetItemData(Index(wParam), static_cast<std::uintptr_t>(lParam));
    case CB_SETITEMHEIGHT: return SetItemHeight(Index(wParam), static_cast<UINT>(lParam));
    case CB_GETITEMHEIGHT: return GetItemHeight(Index(wParam));
    case CB_GETDROPPEDSTATE: return GetDroppedState();
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
