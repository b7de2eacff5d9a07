// Inside the control files (controls*.cpp): what the control classes share,
// the owner-drawn combo box widget and small helpers. Not for the rest of
// the layer.
#pragma once

#include <QComboBox>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "platform/gui/wnd_internal.h"

namespace orl::gui {

// An owner-drawn combo box (CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE):
// the program draws the face's item and every row of the list through
// WM_DRAWITEM, and gives the row heights through WM_MEASUREITEM, asked
// when they are first needed (so a control the dialog subclassed answers).
class OwnerDrawCombo : public QComboBox {
 public:
  explicit OwnerDrawCombo(QWidget* parent);
  // Returns a row's height, asking the parent once and remembering the answer. For a fixed list
  // every row shares the entry -2, and the parent is asked about item 0; a variable list has one
  // entry per row.
  UINT Measure(int index) {
    auto it = heights_.find(Fixed() ? -2 : index);
    if (it != heights_.end()) return it->second;
    WidgetInfo* info = InfoOf(this);
    CWnd* parent = info ? ParentOf(this) : nullptr;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = info ? static_cast<UINT>(info->id) : 0;
    mis.itemID = index < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(Fixed() ? 0 : index);
    // The default is one text line plus 2 pixels. The parent may overwrite it in the struct during
    // the SendMessage below; if it doesn't answer, the default stays and is remembered.
    mis.itemHeight = static_cast<UINT>(fontMetrics().height() + 2);
    mis.itemData = index >= 0 ? static_cast<std::uintptr_t>(itemData(index).toULongLong()) : 0;
    if (parent) parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    heights_[index < 0 ? -1 : (Fixed() ? -2 : index)] = mis.itemHeight;
    return mis.itemHeight;
  }
  // Stores a height under the same keys as Measure, so a row set here before it is first measured
  // never causes a WM_MEASUREITEM.
  void SetHeight(int index, UINT h) { heights_[index < 0 ? -1 : (Fixed() ? -2 : index)] = h; }
  // Draws item `index` as the program does onto p within r.
  void DrawItem(QPainter* p, QRect r, int index, UINT state) const {
    WidgetInfo* info = InfoOf(this);
    CWnd* parent = info ? ParentOf(const_cast<OwnerDrawCombo*>(this)) : nullptr;
    if (!parent || r.isEmpty()) return;
    CBitmap buffer;
    buffer.CreateCompatibleBitmap(nullptr, r.width(), r.height());
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&buffer);
    CRect all(0, 0, r.width(), r.height());
    // Must come before the origin is moved: the rectangle is in the bitmap's own coordinates,
    // starting at 0, 0. It also gives a background to programs that draw only the text.
    dc.FillSolidRect(&all, GetSysColor(COLOR_WINDOW));
    // The item's rectangle in its own coordinates, as the row lies.
    dc.SetViewportOrg(-r.left(), -r.top());
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_COMBOBOX;
    dis.CtlID = static_cast<UINT>(info->id);
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = CWnd::HandleOf(const_cast<OwnerDrawCombo*>(this));
    dis.hDC = dc.GetSafeHdc();
    // CRect's right and bottom lie just outside the area, while QRect's right() and bottom() are
    // its last pixels, so the edges are computed from width and height. With r at (10, 40) and 100
    // by 20 in size, rcItem is 10, 40, 110, 60, and its corner lands on the bitmap's 0, 0.
    dis.rcItem = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    dis.itemData = index >= 0 ? static_cast<std::uintptr_t>(itemData(index).toULongLong()) : 0;
    parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(&dis));
    // The bitmap is taken out of the DC before its image is read and before both are destroyed.
    dc.SelectObject(old);
    p->drawImage(r.topLeft(), *buffer.Image());
  }
  bool Fixed() const {
    WidgetInfo* info = InfoOf(this);
    // A widget without WidgetInfo counts as fixed.
    return !info || !(info->style & CBS_OWNERDRAWVARIABLE);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // With text and icon cleared, the style paints the frame and the arrow only; the face's
    // content comes from the program through DrawItem.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
    // With nothing selected there is no item to draw, so the parent gets no WM_DRAWITEM and the
    // face stays empty.
    if (currentIndex() < 0) return;
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    DrawItem(&p, field, currentIndex(), state);
  }

 private:
  std::map<int, UINT> heights_;  // -1: the face; -2: every row of a fixed list
};

// Connects the drop-down list to the combo box: the view asks here for row sizes and painting, and
// both are passed on to Measure and DrawItem.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit OwnerDrawDelegate(OwnerDrawCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(option.rect.width(), static_cast<int>(combo_->Measure(index.row())));
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    UINT state = 0;
    // The row under the mouse is reported as selected too, so the program's highlight follows the
    // pointer.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    combo_->DrawItem(p, option.rect, index.row(), state);
  }

 private:
  // Not owned. The combo box is the delegate's parent and so outlives it.
  OwnerDrawCombo* combo_;
};

// Defined down here because it creates an OwnerDrawDelegate, which must be a complete type by
// then.
inline OwnerDrawCombo::OwnerDrawCombo(QWidget* parent) : QComboBox(parent) { setItemDelegate(new OwnerDrawDelegate(this)); }

}  // namespace orl::gui

namespace orl::gui::controls {

template <class T>
inline T* As(const CWnd* c) {
  // Null if the window has no widget or one of another type. The control methods use this both to
  // check that a widget exists and to tell its kinds apart. The pointer c itself must not be null.
  return qobject_cast<T*>(c->GetWidget());
}

inline bool Sorted(const CWnd* c, DWORD flag) { return (c->GetStyle() & flag) != 0; }

// Finds the first row whose text is greater than the given one, ignoring case; rows must already
// be in that order. For "Ant", "bee", "Cat" and the new "BEE", mid 1 is equal, so lo becomes 2;
// mid 2 is greater, so hi becomes 2, and the result is 2, behind "bee".
inline int SortedPosition(int count, const QString& text, const std::function<QString(int)>& at) {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (QString::compare(at(mid), text, Qt::CaseInsensitive) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

inline int CopyOut(const QString& s, LPTSTR buffer) {
  std::string t = s.toStdString();
  // Copies the terminating zero too, so the buffer needs one byte more than the returned length,
  // which counts UTF-8 bytes.
  if (buffer) std::memcpy(buffer, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

inline int FindIn(int count, int startAfter, const QString& wanted, bool exact, const std::function<QString(int)>& at) {
  if (count == 0) return -1;
  // A start out of range is treated like -1, which begins at row 0.
  int start = (startAfter < -1 || startAfter >= count) ? -1 : startAfter;
  for (int k = 1; k <= count; ++k) {
    // Visits each row once and wraps at the end: with 4 rows and startAfter 2 the order is 3, 0,
    // 1, 2. The starting row comes last, so it is found again if it is the only match.
    int i = (start + k) % count;
    QString s = at(i);
    bool hit = exact ? QString::compare(s, wanted, Qt::CaseInsensitive) == 0
                     : s.startsWith(wanted, Qt::CaseInsensitive);
    if (hit) return i;
  }
  return -1;
}

inline LPCTSTR TextOf(LPARAM l) { return reinterpret_cast<LPCTSTR>(l); }
// Goes through the signed type so that an index of -1 sent as a WPARAM comes back as -1.
inline int Index(WPARAM w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

}  // namespace orl::gui::controls
