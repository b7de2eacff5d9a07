// Report-style list views on QTreeWidget (controls.h, CListCtrl): rows,
// columns and their formats, state and small images, geometry, hit tests,
// scrolling, owner-drawn rows and in-place label editing.
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "platform/gui/colordlg.h"
#include "platform/gui/controls.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
using orl::gui::WidgetInfo;

namespace {

// Per row, in column 0's data: the item data, the image index and the
// state bits the list keeps itself (selection and focus are Qt's).
constexpr int kDataRole = Qt::UserRole, kImageRole = Qt::UserRole + 1, kStateRole = Qt::UserRole + 2;
// Filters what goes into kStateRole: InsertItem and SetItemState mask with it, so LVIS_SELECTED
// and LVIS_FOCUSED are not stored there. GetItemState adds those two from Qt when asked.
constexpr UINT kKeptState = LVIS_CUT | LVIS_DROPHILITED | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
// Per column, in the header item's data.
constexpr int kFormatRole = Qt::UserRole;

// Declared ahead because the delegate holds a pointer to the list, while the list's constructor
// creates the delegate.
class ListViewWidget;

// Paints the cells of lists that are not owner-drawn; drawRow bypasses it for owner-drawn ones. It
// reads the row roles, the image lists and the column formats from the list at paint time, so a
// change to them needs just a viewport update to show.
class ListDelegate : public QStyledItemDelegate {
 public:
  explicit ListDelegate(ListViewWidget* list);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  // Not owned. The list is also the delegate's QObject parent and so deletes it.
  ListViewWidget* list_;
};

// The Qt widget behind CListCtrl. Rows are top-level tree items without children, so a row number
// is a top-level index. It holds the image lists and colours that DefWindowProc sets, and turns
// Qt's viewport geometry into client coordinates for the CListCtrl methods.
class ListViewWidget : public QTreeWidget {
 public:
  ListViewWidget(QWidget* parent, DWORD style) : QTreeWidget(parent) {
    setItemDelegate(new ListDelegate(this));
    // No indentation for expanders, so column 0's contents start at the column's left edge.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    // The Qt widget keeps at least one column even while the list has none. The property orlCols
    // holds the list's own count, so the two differ (1 and 0) until the first InsertColumn.
    setColumnCount(1);
    setHeaderLabels({QString()});
    setProperty("orlCols", 0);
    // A stretched last section would override the width given to SetColumnWidth.
    header()->setStretchLastSection(false);
    // Keeps the visual order equal to the logical one. RowBounds depends on this: it starts at
    // column 0 and adds up the widths.
    header()->setSectionsMovable(false);
    // With per-item scrolling the vertical bar's value is a row number, which GetTopIndex and
    // LVM_SCROLL rely on. The horizontal bar counts pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt must not open editors by itself; label editing goes through EditLabel, which asks the
    // parent first.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (style & LVS_NOCOLUMNHEADER) setHeaderHidden(true);
    // Scrolling reaches a subclass's table first (WM_HSCROLL, WM_VSCROLL).
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { SendScroll(WM_VSCROLL, action, verticalScrollBar()); });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { SendScroll(WM_HSCROLL, action, horizontalScrollBar()); });
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
  }

  // Indexed by the LVSIL_ constants. The pointers are borrowed: nothing here deletes a list, so
  // whoever set one must keep it alive while it is in use.
  CImageList* images[3] = {nullptr, nullptr, nullptr};
  COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
  COLORREF textBkColor = GetSysColor(COLOR_WINDOW);
  COLORREF bkColor = GetSysColor(COLOR_WINDOW);
  // Becomes null by itself when the edit is deleted, so EditLabel and GetEditControl can test it
  // without being told that editing ended.
  QPointer<QLineEdit> labelEdit;

  // Zero for a widget without a record, which makes OwnerDrawn false and leaves the drawing to Qt.
  DWORD Style() const {
    WidgetInfo* info = InfoOf(this);
    return info ? info->style : 0;
  }
  // The owner-draw flag counts in report view alone; with another view type set, the delegate
  // paints.
  bool OwnerDrawn() const { return (Style() & LVS_OWNERDRAWFIXED) && (Style() & LVS_TYPEMASK) == LVS_REPORT; }
  int StateWidth() const { return images[LVSIL_STATE] ? images[LVSIL_STATE]->ImageSize().cx : 0; }
  int IconWidth() const { return images[LVSIL_SMALL] ? images[LVSIL_SMALL]->ImageSize().cx : 0; }
  int Columns() const { return property("orlCols").toInt(); }
  // Where the viewport starts inside the control, past the frame and the header. Add it to turn
  // viewport coordinates into client ones, subtract it for the way back.
  QPoint Offset() const { return viewport()->geometry().topLeft(); }
  // Follows horizontal scrolling, so it can be negative for columns scrolled out to the left.
  int ColumnLeft(int c) const { return header()->sectionViewportPosition(c) + Offset().x(); }
  // The first row can stand for the others because row heights are uniform. An empty list, or one
  // not laid out yet, gets an estimate from the font. The result is at least 1 because
  // GetCountPerPage and LVM_SCROLL divide by it.
  int RowHeight() const {
    if (topLevelItemCount() > 0) {
      int h = visualItemRect(topLevelItem(0)).height();
      if (h > 0) return h;
    }
    return std::max(1, fontMetrics().height() + 4);
  }
  // A row's bounds in the control's client coordinates.
  QRect RowBounds(int row) const {
    // Only the vertical extent comes from Qt; the horizontal one is the sum of the column widths.
    // The row index must be valid, since the item is not checked for null.
    QRect v = visualItemRect(topLevelItem(row));
    int width = 0;
    // Counts at least one column, so a list without inserted columns still has the width of Qt's
    // single column.
    for (int c = 0; c < std::max(1, Columns()); ++c) width += columnWidth(c);
    return QRect(ColumnLeft(0), v.top() + Offset().y(), width, v.height());
  }
  // Lies after the state image's space. Without a small image list its width is 0.
  QRect IconRect(int row) const {
    QRect b = RowBounds(row);
    return QRect(b.left() + StateWidth(), b.top(), IconWidth(), b.height());
  }
  // What the images leave of column 0. If they need more than the column has, the width is held at
  // 0: with a 30 pixel column and two 16 pixel images, 30 - 32 = -2 becomes 0.
  QRect LabelRect(int row) const {
    QRect b = RowBounds(row);
    int left = b.left() + StateWidth() + IconWidth();
    int right = ColumnLeft(0) + columnWidth(0);
    return QRect(left, b.top(), std::max(0, right - left), b.height());
  }
  QRect ColumnSpan(int row, int column) const {
    QRect b = RowBounds(row);
    return QRect(ColumnLeft(column), b.top(), columnWidth(column), b.height());
  }
  // Just the kept bits; an item without stored state gives 0. Use GetItemState for the full state.
  static UINT StateOf(const QTreeWidgetItem* it) { return it->data(0, kStateRole).toUInt(); }

 protected:
  // Tells the attached window object about a scroll action, but only if its class has a message
  // entry for it; otherwise Qt scrolls with no message sent.
  void SendScroll(UINT message, int action, QScrollBar* bar) {
    WidgetInfo* info = InfoOf(this);
    CWnd* c = info ? info->permanent : nullptr;
    if (!c || !c->FindMessageEntry(message, 0, 0)) return;
    UINT code = 0;
    // Actions that have no scroll code are not reported.
    if (!orl::gui::ScrollCodeFor(action, &code)) return;
    // Qt emits actionTriggered after moving sliderPosition but before changing value, so
    // sliderPosition is the new position here. It travels in the high word, the code in the low
    // word.
    c->SendMessage(message, MAKEWPARAM(static_cast<int>(code), bar->sliderPosition()), 0);
  }
  void drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void resizeEvent(QResizeEvent* e) override {
    QTreeWidget::resizeEvent(e);
    // The buffer has the size of the client area; dropping it makes the next drawRow allocate one
    // that fits.
    buffer_.reset();
  }

 private:
  // Mutable because drawRow is const yet creates it on demand. It is kept between rows and paints,
  // so drawRow must clear a row's area before reuse.
  mutable std::unique_ptr<CBitmap> buffer_;  // the owner-drawn rows' pixels, client-sized
};

ListDelegate::ListDelegate(ListViewWidget* list) : QStyledItemDelegate(list), list_(list) {}

// Column 0 is composed by hand from left to right, with x moving past each image; the other
// columns go to Qt's own painting with an adjusted alignment.
void ListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem o(option);
  initStyleOption(&o, index);
  const int column = index.column();
  QTreeWidgetItem* it = list_->topLevelItem(index.row());
  if (!it) return;
  if (column > 0) {
    // Further columns: aligned as their format says.
    int fmt = list_->headerItem()->data(column, kFormatRole).toInt() & LVCFMT_JUSTIFYMASK;
    o.displayAlignment = Qt::AlignVCenter | (fmt == LVCFMT_RIGHT ? Qt::AlignRight
                                             : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
    QStyledItemDelegate::paint(p, o, index);
    return;
  }
  // Column 0: state image, small icon, then the label, always left-aligned.
  const QString text = o.text;
  // With text and icon removed, the style draws only the cell's background and selection. The
  // label follows below, once the images have determined where it starts.
  o.text.clear();
  o.icon = QIcon();
  o.features &= ~QStyleOptionViewItem::HasDecoration;
  QStyle* style = o.widget ? o.widget->style() : list_->style();
  style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
  const UINT state = ListViewWidget::StateOf(it);
  const bool selected = o.state & QStyle::State_Selected;
  int x = o.rect.left();
  // Centres the image vertically and then moves x by the list's image width, even if no image came
  // back, so that labels line up across rows.
  auto drawImage = [&](CImageList* list, int image, UINT drawStyle) {
    QImage img = list->ToImage(image, drawStyle);
    if (!img.isNull()) p->drawImage(x, o.rect.top() + (o.rect.height() - img.height()) / 2, img);
    x += list->ImageSize().cx;
  };
  if (CImageList* st = list_->images[LVSIL_STATE]) {
    // The state image number sits in bits 12 to 15 and counts from 1, with 0 for none. A state of
    // 0x2000 gives 2 - 1 = image 1; a state of 0 gives -1, which draws nothing but still takes up
    // the space.
    int image = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
    if (image >= 0) drawImage(st, image, ILD_TRANSPARENT);
    else x += st->ImageSize().cx;
  }
  if (CImageList* sm = list_->images[LVSIL_SMALL]) {
    // The overlay bits have the same position in the item state and in the draw style, so they are
    // passed on unshifted.
    UINT s = ILD_TRANSPARENT | (state & LVIS_OVERLAYMASK);
    if (selected || (state & LVIS_CUT)) s |= ILD_BLEND50;
    drawImage(sm, it->data(0, kImageRole).toInt(), s);
  }
  // Leaves 2 pixels free on both sides. QRect::right() is the last pixel inside, hence the + 1.
  // For a cell from 0 with width 100 and x at 20, the label starts at 22 and is 99 + 1 - 20 - 4 =
  // 76 wide, ending at 98.
  QRect label(x + 2, o.rect.top(), std::max(0, o.rect.right() + 1 - x - 4), o.rect.height());
  // Font and pen are restored afterwards because the painter is shared with the cells still to be
  // drawn.
  p->save();
  p->setFont(o.font);
  p->setPen(o.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  p->drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              o.fontMetrics.elidedText(text, Qt::ElideRight, label.width()));
  p->restore();
}

// For owner-drawn lists the row is painted through a WM_DRAWITEM message to the parent. The
// handler draws into a client-sized bitmap in client coordinates, and the row's strip is then
// copied to the viewport. Without a parent or an item nothing is drawn.
void ListViewWidget::drawRow(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!OwnerDrawn()) {
    QTreeWidget::drawRow(p, option, index);
    return;
  }
  WidgetInfo* info = InfoOf(this);
  CWnd* parent = info ? orl::gui::ParentOf(const_cast<ListViewWidget*>(this)) : nullptr;
  const int row = index.row();
  QTreeWidgetItem* it = topLevelItem(row);
  if (!parent || !it) return;
  // Compared with the whole widget's size, not the viewport's, because the coordinates given to
  // the handler include header and frame.
  if (!buffer_ || buffer_->Image()->size() != size()) {
    buffer_ = std::make_unique<CBitmap>();
    buffer_->CreateCompatibleBitmap(nullptr, std::max(1, width()), std::max(1, height()));
  }
  const QRect b = RowBounds(row);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // The bitmap is only lent to dc; the old one is selected back before dc goes out of scope, as
  // buffer_ outlives it.
  CBitmap* old = dc.SelectObject(buffer_.get());
  CRect rc(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  // The handler may draw across the whole row, also right of the last
  // column (a full-row selection to the client's edge).
  const int wideLeft = std::min(b.left(), 0), wideRight = std::max(b.left() + b.width(), width());
  // Covers the client width even if the columns end earlier: with columns up to 150 in a 200 pixel
  // client it runs from 0 to 200. Scrolled 30 pixels to the right, it starts at -30 so that the
  // hidden part of the row is included.
  const QRect wide(wideLeft, b.top(), wideRight - wideLeft, b.height());
  CRect wideRc(wide.left(), wide.top(), wide.left() + wide.width(), wide.top() + wide.height());
  // The buffer still holds pixels from earlier paints, so the strip is set to the list's
  // background before the handler runs.
  dc.FillSolidRect(&wideRc, bkColor);
  DRAWITEMSTRUCT dis;
  dis.CtlType = ODT_LISTVIEW;
  dis.CtlID = static_cast<UINT>(info->id);
  dis.itemID = static_cast<UINT>(row);
  dis.itemAction = ODA_DRAWENTIRE;
  // The focus bit needs both the current item and keyboard focus in the list, so the focus mark
  // goes away when another control is active.
  dis.itemState = (it->isSelected() ? ODS_SELECTED : 0) | (currentItem() == it && hasFocus() ? ODS_FOCUS : 0);
  dis.hwndItem = CWnd::HandleOf(const_cast<ListViewWidget*>(this));
  dis.hDC = dc.GetSafeHdc();
  // The handler gets the bounds of the columns here, not the wider strip that was cleared.
  dis.rcItem = rc;
  dis.itemData = static_cast<std::uintptr_t>(it->data(0, kDataRole).toULongLong());
  QImage* const outer = info->drawBuffer;  // the picture of the list's own WM_PAINT, if any
  info->drawBuffer = buffer_->Image();     // the list's own context draws there too
  parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(&dis));
  // Looked up anew, because the record may be gone after the handler has run. Restoring the outer
  // buffer keeps nested paints working.
  if (WidgetInfo* still = InfoOf(this)) still->drawBuffer = outer;
  dc.SelectObject(old);
  // The row's pixels exactly as the handler left them.
  const QRect clip = wide.intersected(QRect(QPoint(0, 0), size()));
  // The source is in client coordinates and the painter in viewport coordinates, hence the shift.
  // Under a 20 pixel header with no frame, the row at client y 20 lands at viewport y 0. The clip
  // keeps the copy inside the bitmap.
  p->drawImage(clip.translated(-Offset()), *buffer_->Image(), clip);
}

// Null if the control's widget is not a ListViewWidget. The CListCtrl methods test for this and
// return their failure value.
ListViewWidget* ListOf(const CWnd* c) { return dynamic_cast<ListViewWidget*>(c->GetWidget()); }

bool Sorted(const CWnd* c, DWORD flag) { return (c->GetStyle() & flag) != 0; }

// Binary search for the place after the last row whose text is not greater, ignoring case. The
// rows must already be in that order. With rows a, b, b, c and the text B: mid 2 moves lo to 3,
// mid 3 moves hi to 3, and the new row goes to 3, behind its equals.
int SortedPosition(QTreeWidget* tw, const QString& text) {
  int lo = 0, hi = tw->topLevelItemCount();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (QString::compare(tw->topLevelItem(mid)->text(0), text, Qt::CaseInsensitive) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// Uses left + width because QRect::right() lies inside the rectangle while CRect's right edge lies
// outside. A QRect at 10 with width 50 has right() 59 but becomes 10 to 60.
CRect ToRect(const QRect& q) { return CRect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height()); }

// A null pointer counts as empty text; the bytes are read as UTF-8.
QString FromText(LPCTSTR text) { return QString::fromStdString(text ? text : ""); }

// The in-place label edit of EditLabel.
class LabelEditor : public QObject {
 public:
  // Made a child of the edit, so it needs no owner and goes away with it. Return and loss of focus
  // keep the text, Escape drops it.
  LabelEditor(ListViewWidget* list, QLineEdit* edit, int row) : QObject(edit), list_(list), edit_(edit), row_(row) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, [this] { Finish(true); });
    // Return raises both signals, so Finish is called twice and done_ stops the second call. This
    // one also covers loss of focus.
    connect(edit, &QLineEdit::editingFinished, this, [this] { Finish(true); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      Finish(false);
      // Swallows Escape, so that it ends the editing and does not reach the edit.
      return true;
    }
    return false;
  }

 private:
  void Finish(bool keep) {
    if (done_) return;
    // Set before the parent is notified: the handler, or hiding the edit, can take the focus away
    // and bring editingFinished back in here.
    done_ = true;
    std::string text = edit_->text().toStdString();
    NMLVDISPINFO nm;
    nm.hdr.code = LVN_ENDLABELEDIT;
    nm.item.mask = LVIF_TEXT;
    nm.item.iItem = row_;
    // A null text tells the parent that the editing was cancelled. Otherwise it points into the
    // local string, which stays alive for the whole call, and changes a handler makes in place end
    // up in the label.
    nm.item.pszText = keep ? text.data() : nullptr;
    nm.item.cchTextMax = static_cast<int>(text.size());
    // Tracks the list across the notification, whose handler may destroy it.
    QPointer<ListViewWidget> list(list_);
    LRESULT r = orl::gui::NotifyParentEx(list_, &nm.hdr);
    // The label changes only if the parent returns nonzero. The row count is tested again because
    // the handler may have deleted rows.
    if (list && keep && r && row_ < list->topLevelItemCount())
      list->topLevelItem(row_)->setText(0, QString::fromStdString(text));
    edit_->hide();
    // Deferred, since this runs inside the edit's own signal or event filter.
    edit_->deleteLater();
    if (list) list->setFocus();
  }
  ListViewWidget* list_;
  QLineEdit* edit_;
  int row_;
  bool done_ = false;
};

}  // namespace

namespace orl::gui {
// Lets other code create the list while its class stays private here; Qt's parent takes ownership.
QWidget* NewListView(QWidget* parent, DWORD style) { return new ListViewWidget(parent, style); }
}  // namespace orl::gui

// ------------------------------------------------------------ CHeaderCtrl
ORL_IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

int CHeaderCtrl::GetItemCount() const {
  auto* h = qobject_cast<QHeaderView*>(GetWidget());
  auto* list = h ? dynamic_cast<ListViewWidget*>(h->parentWidget()) : nullptr;
  // Asks the list and not the Qt header, which has a section even when the list has no columns.
  return list ? list->Columns() : 0;
}

BOOL CHeaderCtrl::GetItemRect(int index, LPRECT r) const {
  auto* h = qobject_cast<QHeaderView*>(GetWidget());
  auto* list = h ? dynamic_cast<ListViewWidget*>(h->parentWidget()) : nullptr;
  if (!list || !r || index < 0 || index >= list->Columns()) return FALSE;
  // The header's geometry is relative to the list widget, so the rectangle is in the list's client
  // coordinates and moves with horizontal scrolling.
  QPoint tl = h->geometry().topLeft();
  *r = CRect(list->ColumnLeft(index), tl.y(), list->ColumnLeft(index) + list->columnWidth(index), tl.y() + h->height());
  return TRUE;
}

// ------------------------------------------------------------ CListCtrl
ORL_IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create(WC_LISTVIEW, "", style | WS_CHILD, r, parent, id);
}

// Returns the index actually used, or -1 without a widget. Labels and formats are collected, the
// new ones inserted, and everything is written back by index. The last argument is ignored.
int CListCtrl::InsertColumn(int column, LPCTSTR heading, int format, int width, int) {
  auto* tw = ListOf(this);
  if (!tw) return -1;
  int n = tw->Columns();
  // Anything out of range appends. For the first column n is 0, so setColumnCount(1) takes over
  // Qt's existing column.
  if (column < 0 || column > n) column = n;
  QStringList labels;
  std::vector<int> formats;
  for (int i = 0; i < n; ++i) {
    labels << tw->headerItem()->text(i);
    formats.push_back(tw->headerItem()->data(i, kFormatRole).toInt());
  }
  labels.insert(column, FromText(heading));
  formats.insert(formats.begin() + column, format);
  tw->setColumnCount(n + 1);
  tw->setHeaderLabels(labels);
  for (int r = 0; r < tw->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = tw->topLevelItem(r);
    // Runs from the right so that a text is read before it is overwritten. Inserting at 1 into A,
    // B copies B to 2, then column 1 is cleared, giving A, empty, B.
    for (int c = n; c > column; --c) it->setText(c, it->text(c - 1));
    it->setText(column, QString());
  }
  for (int i = 0; i <= n; ++i) {
    int f = formats[static_cast<std::size_t>(i)] & LVCFMT_JUSTIFYMASK;
    // The full format is stored for GetColumn; only its justify bits set the header's alignment.
    // The cells take theirs from this role when painted.
    tw->headerItem()->setData(i, kFormatRole, formats[static_cast<std::size_t>(i)]);
    Qt::Alignment a = f == LVCFMT_RIGHT ? Qt::AlignRight : f == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    tw->headerItem()->setTextAlignment(i, a | Qt::AlignVCenter);
  }
  // A negative width stands for none given, as the LVCOLUMN overload passes when LVCF_WIDTH is
  // missing.
  tw->setColumnWidth(column, width >= 0 ? width : 100);
  tw->setProperty("orlCols", n + 1);
  return column;
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* col) {
  if (!col) return -1;
  // Fields not named in the mask are not read; defaults replace them.
  return InsertColumn(column, (col->mask & LVCF_TEXT) ? col->pszText : "", (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT,
                      (col->mask & LVCF_WIDTH) ? col->cx : -1);
}

BOOL CListCtrl::DeleteColumn(int column) {
  auto* tw = ListOf(this);
  int n = tw ? tw->Columns() : 0;
  if (!tw || column < 0 || column >= n) return FALSE;
  // What remains is saved first because formats and widths belong to positions: after the removal
  // they are written back one place further left.
  QStringList labels;
  std::vector<int> formats, widths;
  for (int i = 0; i < n; ++i)
    if (i != column) {
      labels << tw->headerItem()->text(i);
      formats.push_back(tw->headerItem()->data(i, kFormatRole).toInt());
      widths.push_back(tw->columnWidth(i));
    }
  for (int r = 0; r < tw->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = tw->topLevelItem(r);
    // Runs from the left, the reverse of InsertColumn, so each text moves before its place is
    // overwritten.
    for (int c = column; c + 1 < n; ++c) it->setText(c, it->text(c + 1));
  }
  // Qt's count stays at 1 when the last column goes, with an empty heading, while orlCols drops to
  // 0.
  tw->setColumnCount(std::max(1, n - 1));
  tw->setHeaderLabels(labels.isEmpty() ? QStringList{QString()} : labels);
  for (std::size_t i = 0; i < formats.size(); ++i) {
    tw->headerItem()->setData(static_cast<int>(i), kFormatRole, formats[i]);
    tw->setColumnWidth(static_cast<int>(i), widths[i]);
  }
  tw->setProperty("orlCols", n - 1);
  return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
  auto* tw = ListOf(this);
  // Checks Qt's column count, so column 0 can be sized before a column is inserted. GetColumnWidth
  // checks the list's own count and returns 0 then.
  if (!tw || column < 0 || column >= tw->columnCount()) return FALSE;
  // Negative widths fit the column to its contents.
  if (width < 0) tw->resizeColumnToContents(column);
  else tw->setColumnWidth(column, width);
  return TRUE;
}
int CListCtrl::GetColumnWidth(int column) const {
  auto* tw = ListOf(this);
  return tw && column >= 0 && column < tw->Columns() ? tw->columnWidth(column) : 0;
}

// Fills only what the mask asks for. The caller provides the text buffer and its size in
// cchTextMax.
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* col) const {
  auto* tw = ListOf(this);
  if (!tw || !col || column < 0 || column >= tw->Columns()) return FALSE;
  if (col->mask & LVCF_FMT) col->fmt = tw->headerItem()->data(column, kFormatRole).toInt();
  if (col->mask & LVCF_WIDTH) col->cx = tw->columnWidth(column);
  if (col->mask & LVCF_SUBITEM) col->iSubItem = column;
  if ((col->mask & LVCF_TEXT) && col->pszText && col->cchTextMax > 0) {
    std::string t = tw->headerItem()->text(column).toStdString();
    // One place is reserved for the terminating zero: a buffer of 5 receives Stat from Status. The
    // count is in bytes, not characters.
    std::size_t n = std::min(t.size(), static_cast<std::size_t>(col->cchTextMax - 1));
    std::memcpy(col->pszText, t.data(), n);
    col->pszText[n] = 0;
  }
  return TRUE;
}

BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* col) {
  auto* tw = ListOf(this);
  if (!tw || !col || column < 0 || column >= tw->Columns()) return FALSE;
  if (col->mask & LVCF_FMT) {
    tw->headerItem()->setData(column, kFormatRole, col->fmt);
    int f = col->fmt & LVCFMT_JUSTIFYMASK;
    Qt::Alignment a = f == LVCFMT_RIGHT ? Qt::AlignRight : f == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    tw->headerItem()->setTextAlignment(column, a | Qt::AlignVCenter);
  }
  if (col->mask & LVCF_WIDTH) tw->setColumnWidth(column, col->cx);
  if (col->mask & LVCF_TEXT) tw->headerItem()->setText(column, FromText(col->pszText));
  // The cells read their alignment at paint time, so they must be painted again.
  tw->viewport()->update();
  return TRUE;
}

// The wrapper is made on the first call and kept in m_header, so later calls return the same
// object. It belongs to the list control; callers must not delete it.
CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
  auto* tw = ListOf(this);
  if (!tw) return nullptr;
  if (!m_header) {
    QHeaderView* h = tw->header();
    WidgetInfo& info = orl::gui::Register(h);
    auto wrapper = std::make_unique<CHeaderCtrl>();
    wrapper->m_hWnd = CWnd::HandleOf(h);
    info.attached.push_back(wrapper.get());
    // Registered as the header's window object, so messages and lookups for that widget can find
    // the wrapper.
    info.permanent = wrapper.get();
    m_header = std::move(wrapper);
  }
  return m_header.get();
}

int CListCtrl::InsertItem(int index, LPCTSTR text) {
  LVITEM item;
  item.mask = LVIF_TEXT;
  item.iItem = index;
  // The cast is harmless because InsertItem only reads the text.
  item.pszText = const_cast<LPTSTR>(text);
  return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCTSTR text, int image) {
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = index;
  item.pszText = const_cast<LPTSTR>(text);
  item.iImage = image;
  return InsertItem(&item);
}

// Returns the row's actual index, which callers should use from then on, because it can differ
// from the one requested.
int CListCtrl::InsertItem(const LVITEM* item) {
  auto* tw = ListOf(this);
  // Rows are created through column 0; texts for further columns are set afterwards with SetItem
  // or SetItemText.
  if (!tw || !item || item->iSubItem != 0) return -1;
  QString t = (item->mask & LVIF_TEXT) ? FromText(item->pszText) : QString();
  int count = tw->topLevelItemCount();
  int index = item->iItem;
  // In a sorted list the requested index is ignored and the text decides. Otherwise an index out
  // of range appends.
  if (Sorted(this, LVS_SORTASCENDING)) index = SortedPosition(tw, t);
  else if (index < 0 || index > count) index = count;
  auto* it = new QTreeWidgetItem;
  it->setText(0, t);
  it->setData(0, kImageRole, (item->mask & LVIF_IMAGE) ? item->iImage : 0);
  it->setData(0, kDataRole, QVariant::fromValue(static_cast<qulonglong>((item->mask & LVIF_PARAM) ? item->lParam : 0)));
  it->setData(0, kStateRole, (item->mask & LVIF_STATE) ? (item->state & item->stateMask & kKeptState) : 0u);
  orl::gui::Quiet q(tw);
  tw->insertTopLevelItem(index, it);
  tw->setProperty("orlSel", QVariant());
  // Selection and focus belong to Qt's view, so they can be set only once the row is in the tree.
  if ((item->mask & LVIF_STATE) && (item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED)))
    SetItemState(index, item->state, item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED));
  return index;
}

BOOL CListCtrl::GetItem(LVITEM* item) const {
  auto* tw = ListOf(this);
  if (!tw || !item || item->iItem < 0 || item->iItem >= tw->topLevelItemCount()) return FALSE;
  QTreeWidgetItem* it = tw->topLevelItem(item->iItem);
  if (item->mask & LVIF_TEXT) {
    // iSubItem matters for the text alone; image, data and state belong to the row. Index 0 is
    // valid even before a column exists.
    if (item->iSubItem < 0 || item->iSubItem >= std::max(1, tw->Columns())) return FALSE;
    if (item->pszText && item->cchTextMax > 0) {
      std::string t = it->text(item->iSubItem).toStdString();
      std::size_t n = std::min(t.size(), static_cast<std::size_t>(item->cchTextMax - 1));
      std::memcpy(item->pszText, t.data(), n);
      item->pszText[n] = 0;
    }
  }
  if (item->mask & LVIF_IMAGE) item->iImage = it->data(0, kImageRole).toInt();
  if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(it->data(0, kDataRole).toULongLong());
  // Goes through GetItemState, so that selection and focus are merged with the stored bits.
  if (item->mask & LVIF_STATE) item->state = GetItemState(item->iItem, item->stateMask);
  return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* item) {
  auto* tw = ListOf(this);
  if (!tw || !item || item->iItem < 0 || item->iItem >= tw->topLevelItemCount()) return FALSE;
  QTreeWidgetItem* it = tw->topLevelItem(item->iItem);
  if (item->mask & LVIF_TEXT) {
    // A bad iSubItem ends the call before the image, data or state is changed.
    if (item->iSubItem < 0 || item->iSubItem >= std::max(1, tw->Columns())) return FALSE;
    it->setText(item->iSubItem, FromText(item->pszText));
  }
  if (item->mask & LVIF_IMAGE) it->setData(0, kImageRole, item->iImage);
  if (item->mask & LVIF_PARAM) it->setData(0, kDataRole, QVariant::fromValue(static_cast<qulonglong>(item->lParam)));
  if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
  tw->viewport()->update();
  return TRUE;
}

BOOL CListCtrl::SetItem(int item, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                        LPARAM lParam) {
  // Packs the arguments into an LVITEM; those whose bit is missing from mask have no effect.
  LVITEM it;
  it.mask = mask, it.iItem = item, it.iSubItem = subItem, it.pszText = const_cast<LPTSTR>(text);
  it.iImage = image, it.state = state, it.stateMask = stateMask, it.lParam = lParam;
  return SetItem(&it);
}

BOOL CListCtrl::SetItemText(int item, int sub, LPCTSTR text) {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount() || sub < 0 || sub >= std::max(1, tw->Columns())) return FALSE;
  tw->topLevelItem(item)->setText(sub, FromText(text));
  return TRUE;
}
std::string CListCtrl::GetItemText(int item, int sub) const {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return {};
  // A column the row has no text for gives an empty string.
  return tw->topLevelItem(item)->text(sub).toStdString();
}
int CListCtrl::GetItemText(int item, int sub, LPTSTR buffer, int max) const {
  std::string s = GetItemText(item, sub);
  if (!buffer || max <= 0) return 0;
  // max includes the terminating zero and the result does not: Hello with max 4 gives Hel and
  // returns 3.
  int n = std::min(static_cast<int>(s.size()), max - 1);
  std::memcpy(buffer, s.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}
BOOL CListCtrl::DeleteItem(int item) {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return FALSE;
  orl::gui::Quiet q(tw);
  // takeTopLevelItem hands the item over to the caller, so it must be deleted here. Later rows
  // move up by one.
  delete tw->takeTopLevelItem(item);
  tw->setProperty("orlSel", QVariant());
  return TRUE;
}
BOOL CListCtrl::DeleteAllItems() {
  auto* tw = ListOf(this);
  if (!tw) return FALSE;
  orl::gui::Quiet q(tw);
  // Removes and deletes the rows but keeps the header, so columns and formats survive.
  tw->clear();
  tw->setProperty("orlSel", QVariant());
  return TRUE;
}
int CListCtrl::GetItemCount() const {
  auto* tw = ListOf(this);
  return tw ? tw->topLevelItemCount() : 0;
}
int CListCtrl::GetSelectedCount() const {
  auto* tw = ListOf(this);
  return tw ? static_cast<int>(tw->selectedItems().size()) : 0;
}
// Searches after start, so -1 begins at the first row. Without LVNI_SELECTED it simply gives the
// next row; -1 means there is none.
int CListCtrl::GetNextItem(int start, int flags) const {
  auto* tw = ListOf(this);
  if (!tw) return -1;
  int n = tw->topLevelItemCount();
  if (flags & LVNI_FOCUSED) {
    QTreeWidgetItem* cur = tw->currentItem();
    int i = cur ? tw->indexOfTopLevelItem(cur) : -1;
    // LVNI_FOCUSED takes precedence over the selection flag, and the focused row counts only if it
    // lies after start.
    return i > start ? i : -1;
  }
  for (int i = start + 1; i < n; ++i) {
    if (!(flags & LVNI_SELECTED) || tw->topLevelItem(i)->isSelected()) return i;
  }
  return -1;
}
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  // A POSITION carries the row number plus 1, so that row 0 differs from null, which means the
  // end.
  return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(i + 1));
}
// Returns the row pos stands for and moves pos to the next selected one. With rows 2 and 5
// selected, pos starts at 3; the calls return 2 (pos 6) and then 5 (pos null). As pos is a plain
// row number, deleting rows during the loop shifts what it refers to.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = static_cast<int>(reinterpret_cast<std::intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::intptr_t>(next + 1));
  return i;
}
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  auto* tw = ListOf(this);
  if (!tw) return FALSE;
  int n = tw->topLevelItemCount();
  // An item of -1 applies the change to all rows.
  if (item < -1 || item >= n) return FALSE;
  orl::gui::Quiet q(tw);
  for (int i = (item < 0 ? 0 : item); i < (item < 0 ? n : item + 1); ++i) {
    QTreeWidgetItem* it = tw->topLevelItem(i);
    if (mask & LVIS_SELECTED) it->setSelected((state & LVIS_SELECTED) != 0);
    // Focus can be given but is not taken away: a cleared state bit leaves the current item alone.
    // NoUpdate keeps the selection as it is, because the two are set independently.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
      tw->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    if (mask & kKeptState) {
      UINT kept = ListViewWidget::StateOf(it);
      // Replaces the bits named in mask and keeps the others. With 0x1000 stored, mask 0xF000 and
      // state 0x2000, the old image number is cleared and 0x2000 remains.
      it->setData(0, kStateRole, (kept & ~(mask & kKeptState)) | (state & mask & kKeptState));
    }
  }
  // Sent once after the loop, even when all rows were changed.
  orl::gui::SendItemChanged(tw);
  tw->viewport()->update();
  return TRUE;
}
UINT CListCtrl::GetItemState(int item, UINT mask) const {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return 0;
  QTreeWidgetItem* it = tw->topLevelItem(item);
  // Joins the two sources: the stored bits from the item, selection and focus from Qt.
  UINT s = ListViewWidget::StateOf(it);
  if (it->isSelected()) s |= LVIS_SELECTED;
  if (tw->currentItem() == it) s |= LVIS_FOCUSED;
  return s & mask;
}
BOOL CListCtrl::SetItemData(int item, std::uintptr_t data) {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return FALSE;
  tw->topLevelItem(item)->setData(0, kDataRole, QVariant::fromValue(static_cast<qulonglong>(data)));
  return TRUE;
}
std::uintptr_t CListCtrl::GetItemData(int item) const {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return 0;
  return static_cast<std::uintptr_t>(tw->topLevelItem(item)->data(0, kDataRole).toULongLong());
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return FALSE;
  QRect v = tw->visualItemRect(tw->topLevelItem(item));
  QRect port = tw->viewport()->rect();
  // Both rectangles are in viewport coordinates. In a port 100 high, whose bottom is 99, a row
  // from 90 to 109 is visible in part but not whole: it scrolls into view unless partialOk is set.
  const bool whole = v.top() >= 0 && v.bottom() <= port.bottom();
  const bool part = v.bottom() >= 0 && v.top() <= port.bottom() && v.height() > 0;
  if (whole || (partialOk && part)) return TRUE;
  tw->scrollToItem(tw->topLevelItem(item), QAbstractItemView::EnsureVisible);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  auto* tw = ListOf(this);
  if (!tw || tw->topLevelItemCount() == 0) return 0;
  // The bar counts rows, so its value is the index of the top row. The clamp keeps it valid if the
  // bar's range lags behind the row count.
  return std::clamp(tw->verticalScrollBar()->value(), 0, tw->topLevelItemCount() - 1);
}

int CListCtrl::GetCountPerPage() const {
  auto* tw = ListOf(this);
  // Counts complete rows, without the header: 205 pixels at 20 per row give 10.
  return tw ? tw->viewport()->height() / tw->RowHeight() : 0;
}

BOOL CListCtrl::Scroll(CSize size) {
  // Sent as a message, so that a subclass can intercept it; DefWindowProc does the scrolling. The
  // same goes for the image list and colour setters.
  return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(size.cx), static_cast<LPARAM>(size.cy)));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT r, UINT code) const {
  auto* tw = ListOf(this);
  if (!tw || !r || item < 0 || item >= tw->topLevelItemCount()) return FALSE;
  switch (code) {
    case LVIR_BOUNDS: *r = ToRect(tw->RowBounds(item)); break;
    case LVIR_ICON: *r = ToRect(tw->IconRect(item)); break;
    case LVIR_LABEL: *r = ToRect(tw->LabelRect(item)); break;
    // Icon and label together, without the state image and the further columns.
    case LVIR_SELECTBOUNDS: *r = ToRect(tw->IconRect(item).united(tw->LabelRect(item))); break;
    default: return FALSE;
  }
  return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int item, int sub, int area, CRect& r) const {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount() || sub < 0 || sub >= std::max(1, tw->Columns())) return FALSE;
  // Column 0 follows the rules for items, so LVIR_BOUNDS gives the whole row here and not just the
  // first column.
  if (sub == 0) return GetItemRect(item, &r, static_cast<UINT>(area));
  QRect span = tw->ColumnSpan(item, sub);
  switch (area) {
    case LVIR_BOUNDS: case LVIR_LABEL: case LVIR_SELECTBOUNDS: r = ToRect(span); break;
    // Further columns have no image, so the icon area is an empty strip at the left edge.
    case LVIR_ICON: r = ToRect(QRect(span.left(), span.top(), 0, span.height())); break;
    default: return FALSE;
  }
  return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  auto* tw = ListOf(this);
  if (!tw) return 0;
  DWORD old = tw->property("orlExStyle").toUInt();
  tw->setProperty("orlExStyle", style);
  // Returns the previous style, so a caller can restore it.
  return old;
}
DWORD CListCtrl::GetExtendedStyle() const {
  auto* tw = ListOf(this);
  return tw ? tw->property("orlExStyle").toUInt() : 0;
}

int CListCtrl::HitTest(LVHITTESTINFO* hi) const {
  auto* tw = ListOf(this);
  if (!tw || !hi) return -1;
  // Reset first, so that a miss leaves defined results in the caller's structure.
  hi->iItem = -1, hi->iSubItem = 0, hi->flags = 0;
  QPoint p(hi->pt.x, hi->pt.y);
  // Taken in client coordinates like the point. A point on the header is therefore outside and
  // reports LVHT_ABOVE.
  QRect port = tw->viewport()->geometry();
  if (!port.contains(p)) {
    if (p.y() < port.top()) hi->flags |= LVHT_ABOVE;
    if (p.y() > port.bottom()) hi->flags |= LVHT_BELOW;
    if (p.x() < port.left()) hi->flags |= LVHT_TOLEFT;
    if (p.x() > port.right()) hi->flags |= LVHT_TORIGHT;
    return -1;
  }
  // RowAt expects viewport coordinates, so the offset is taken off.
  int row = orl::gui::RowAt(tw, p - tw->Offset());
  QRect bounds = row >= 0 ? tw->RowBounds(row) : QRect();
  if (row < 0 || p.x() < bounds.left() || p.x() > bounds.right()) {
    // Covers the space below the last row and to the right of the last column.
    hi->flags = LVHT_NOWHERE;
    return -1;
  }
  hi->iItem = row;
  if (tw->OwnerDrawn()) {
    hi->flags = LVHT_ONITEM;  // the list cannot tell what the program drew where
  } else if (tw->images[LVSIL_STATE] && p.x() < bounds.left() + tw->StateWidth()) {
    // The areas are tested from left to right. With two 16 pixel images and the row starting at 0,
    // x 10 hits the state image, 20 the icon and 40 the label. Points in further columns count as
    // label too.
    hi->flags = LVHT_ONITEMSTATEICON;
  } else if (tw->images[LVSIL_SMALL] && p.x() < tw->IconRect(row).left() + tw->IconWidth()) {
    hi->flags = LVHT_ONITEMICON;
  } else {
    hi->flags = LVHT_ONITEMLABEL;
  }
  return row;
}

int CListCtrl::HitTest(CPoint p, UINT* flags) const {
  LVHITTESTINFO hi;
  hi.pt = p;
  int row = HitTest(&hi);
  if (flags) *flags = hi.flags;
  return row;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* hi) const {
  int row = HitTest(hi);
  auto* tw = ListOf(this);
  if (row >= 0 && tw) {
    // Takes a viewport position and allows for scrolling. It gives -1 outside the sections, which
    // becomes column 0.
    int c = tw->header()->logicalIndexAt(hi->pt.x - tw->Offset().x());
    hi->iSubItem = std::max(0, c);
  }
  return row;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  return reinterpret_cast<CImageList*>(SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}
CImageList* CListCtrl::GetImageList(int which) const {
  auto* tw = ListOf(this);
  return tw && which >= 0 && which <= 2 ? tw->images[which] : nullptr;
}
BOOL CListCtrl::SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
BOOL CListCtrl::SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }
BOOL CListCtrl::SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
COLORREF CListCtrl::GetTextColor() const {
  auto* tw = ListOf(this);
  // Without a widget the result is 0, which is also the value of black.
  return tw ? tw->textColor : 0;
}
COLORREF CListCtrl::GetTextBkColor() const {
  auto* tw = ListOf(this);
  return tw ? tw->textBkColor : 0;
}
COLORREF CListCtrl::GetBkColor() const {
  auto* tw = ListOf(this);
  return tw ? tw->bkColor : 0;
}

int CListCtrl::GetStringWidth(LPCTSTR text) const {
  auto* tw = ListOf(this);
  // The bare text width in the list's font; the margins the delegate leaves are not included.
  return tw ? tw->fontMetrics().horizontalAdvance(FromText(text)) : 0;
}

BOOL CListCtrl::RedrawItems(int, int) {
  auto* tw = ListOf(this);
  if (!tw) return FALSE;
  // The row range is not used; the whole viewport is repainted.
  tw->viewport()->update();
  return TRUE;
}
BOOL CListCtrl::Update(int item) { return RedrawItems(item, item); }

// Opens an edit over the label after asking the parent. Null means a bad index, a refusal by the
// parent or no edit created. The outcome arrives later through LabelEditor's LVN_ENDLABELEDIT.
CEdit* CListCtrl::EditLabel(int item) {
  auto* tw = ListOf(this);
  if (!tw || item < 0 || item >= tw->topLevelItemCount()) return nullptr;
  // Losing the focus finishes an edit still open, so its end notification comes before the new
  // begin.
  if (tw->labelEdit) tw->labelEdit->clearFocus();
  NMLVDISPINFO begin;
  begin.hdr.code = LVN_BEGINLABELEDIT;
  begin.item.mask = LVIF_TEXT;
  begin.item.iItem = item;
  std::string text = GetItemText(item, 0);
  begin.item.pszText = text.data();
  auto life = LifeToken();
  // A nonzero answer refuses the editing. The token tells whether this object outlived the
  // handler; if not, no member may be touched any more.
  if (orl::gui::NotifyParentEx(tw, &begin.hdr) != 0 || !*life) return nullptr;
  // Must come before LabelRect, whose result depends on the scroll position.
  EnsureVisible(item, FALSE);
  orl::res::DialogItem spec;
  spec.className = "edit";
  spec.text = text;
  spec.id = 1;  // the id the platform gives its label edit
  spec.style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  WidgetInfo* info = InfoOf(tw);
  QWidget* w = orl::gui::CreateControl(tw, spec, tw->LabelRect(item), info ? info->font : orl::gui::GdiRef());
  auto* le = qobject_cast<QLineEdit*>(w);
  if (!le) return nullptr;
  // Not stored, because the edit owns it.
  new LabelEditor(tw, le, item);
  tw->labelEdit = le;
  le->show();
  le->setFocus();
  le->selectAll();
  return static_cast<CEdit*>(FromHandle(HandleOf(le)));
}

CEdit* CListCtrl::GetEditControl() const {
  auto* tw = ListOf(this);
  return tw && tw->labelEdit ? static_cast<CEdit*>(FromHandle(HandleOf(tw->labelEdit))) : nullptr;
}

// Does nothing by default, so an owner-drawn row shows just the background drawRow filled in.
void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Receives the WM_DRAWITEM that drawRow sent to the parent and routes it to the list's own
// DrawItem. TRUE marks it as handled.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return TRUE;
}

// Does the work behind the LVM_ messages, whether they come from the methods above or straight
// from the program. Others, and all messages while there is no list widget, go to CWnd.
LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  auto* tw = ListOf(this);
  if (!tw) return CWnd::DefWindowProc(message, wParam, lParam);
  switch (message) {
    case LVM_SETIMAGELIST: {
      int which = static_cast<int>(wParam);
      if (which < 0 || which > 2) return 0;
      CImageList* old = tw->images[which];
      tw->images[which] = reinterpret_cast<CImageList*>(lParam);
      tw->viewport()->update();
      // The previous list goes back to the caller, who still owns it.
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
      return static_cast<int>(wParam) >= 0 && wParam <= 2 ? reinterpret_cast<LRESULT>(tw->images[wParam]) : 0;
    case LVM_SETTEXTCOLOR: case LVM_SETTEXTBKCOLOR: case LVM_SETBKCOLOR: {
      const auto c = static_cast<COLORREF>(lParam);
      QPalette pal = tw->palette();
      if (message == LVM_SETTEXTCOLOR) {
        tw->textColor = c;
        pal.setColor(QPalette::Text, orl::gui::ToQColor(c));
      } else if (message == LVM_SETTEXTBKCOLOR) {
        tw->textBkColor = c;
      } else {
        tw->bkColor = c;
        pal.setColor(QPalette::Base, orl::gui::ToQColor(c));
      }
      // Text and background colours reach Qt's painting through the palette; the fields keep the
      // exact values for the getters and for drawRow.
      tw->setPalette(pal);
      return TRUE;
    }
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(tw->textColor);
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(tw->textBkColor);
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(tw->bkColor);
    case LVM_SCROLL: {
      // The cast through intptr_t brings back the sign of a scroll to the left.
      const int dx = static_cast<int>(static_cast<std::intptr_t>(wParam));
      const int dy = static_cast<int>(lParam);
      tw->horizontalScrollBar()->setValue(tw->horizontalScrollBar()->value() + dx);
      // dy is in pixels but the bar counts rows, so it is rounded to the nearest row. At 20 pixels
      // per row, 50 gives 3 rows, -50 gives -3 and 9 gives 0.
      const int rows = static_cast<int>(std::lround(static_cast<double>(dy) / tw->RowHeight()));
      // setValue limits the position to the bar's range. It does not raise actionTriggered, so no
      // WM_VSCROLL is sent from here.
      tw->verticalScrollBar()->setValue(tw->verticalScrollBar()->value() + rows);
      return TRUE;
    }
    default:
      return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
