// Template controls on Qt widgets: creation, notifications, colours and the
// control classes (controls.h).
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

#include "platform/gui/wnd_internal.h"

using orl::gui::ControlKind;
using orl::gui::InfoOf;
using orl::gui::WidgetInfo;

namespace orl::gui {

bool IsQuiet(QWidget* w) {
  WidgetInfo* i = InfoOf(w);
  return !i || i->quiet > 0 || i->destroying;
}

CWnd* ParentOf(QWidget* control) {
  QWidget* p = RegisteredAncestor(control->parentWidget());
  return p ? CWnd::FromHandle(CWnd::HandleOf(p)) : nullptr;
}

int RowAt(QTreeWidget* tw, QPoint viewportPos) {
  QTreeWidgetItem* it = tw->itemAt(viewportPos);
  return it ? tw->indexOfTopLevelItem(it) : -1;
}

void SendItemChanged(QTreeWidget* tw) {
  QList<QVariant> before = tw->property("orlSel").toList();
  QList<QVariant> now;
  for (int i = 0; i < tw->topLevelItemCount(); ++i)
    if (tw->topLevelItem(i)->isSelected()) now << i;
  tw->setProperty("orlSel", now);
  if (IsQuiet(tw)) return;
  auto send = [&](int row, UINT oldState, UINT newState) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uOldState = oldState, nm.uNewState = newState, nm.uChanged = LVIF_STATE;
    nm.lParam = static_cast<LPARAM>(tw->topLevelItem(row)->data(0, Qt::UserRole).toULongLong());
    NotifyParentEx(tw, &nm.hdr);
  };
  for (const QVariant& v : before)
    if (!now.contains(v) && v.toInt() < tw->topLevelItemCount()) send(v.toInt(), LVIS_SELECTED, 0);
  for (const QVariant& v : now)
    if (!before.contains(v)) send(v.toInt(), 0, LVIS_SELECTED | LVIS_FOCUSED);
}

namespace {

// Radio buttons of the group a button belongs to (runs of siblings between
// WS_GROUP styles, in creation order).
std::vector<QRadioButton*> GroupOf(QRadioButton* rb) {
  std::vector<QWidget*> sibs;
  for (QObject* o : rb->parentWidget()->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && InfoOf(w)) sibs.push_back(w);
  auto it = std::find(sibs.begin(), sibs.end(), rb);
  size_t i = static_cast<size_t>(it - sibs.begin()), start = i, end = i + 1;
  while (start > 0 && !(InfoOf(sibs[start])->style & WS_GROUP)) --start;
  while (end < sibs.size() && !(InfoOf(sibs[end])->style & WS_GROUP)) ++end;
  std::vector<QRadioButton*> out;
  for (size_t k = start; k < end; ++k)
    if (auto* r = qobject_cast<QRadioButton*>(sibs[k])) out.push_back(r);
  return out;
}

void SetCursorFor(QWidget* control, QObject* receiver, QEvent* e);

// A key in a list box with LBS_WANTKEYBOARDINPUT goes to the parent first
// (WM_VKEYTOITEM); true when the parent took it or moved the caret.
bool VKeyToItem(QWidget* w, QKeyEvent* k) {
  WidgetInfo* info = InfoOf(w);
  auto* lw = qobject_cast<QListWidget*>(w);
  if (!info || !lw || info->kind != ControlKind::kListBox || !(info->style & LBS_WANTKEYBOARDINPUT)) return false;
  CWnd* parent = ParentOf(w);
  if (!parent) return false;
  const UINT vk = VirtualKeyFor(k->key());
  const int caret = std::max(0, lw->currentRow());
  LRESULT r = parent->SendMessage(WM_VKEYTOITEM, MAKEWPARAM(static_cast<int>(vk), caret),
                                  reinterpret_cast<LPARAM>(CWnd::HandleOf(w)));
  if (!InfoOf(w)) return true;
  if (r == -2) return true;
  if (r >= 0 && r < lw->count()) {
    lw->setCurrentRow(static_cast<int>(r));
    return true;
  }
  return false;
}

// Colours, fonts, focus notifications and list-view clicks of controls.
class ControlFilter : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    // List-view clicks arrive at its viewport.
    if (auto* tw = qobject_cast<QTreeWidget*>(w->parentWidget()); tw && w == tw->viewport()) {
      SetCursorFor(tw, o, e);
      if (!InfoOf(tw)) return true;
      if (PaintToControl(tw, o, e)) return true;
      if (OfferToControl(tw, o, e)) return true;
      return ListViewMouse(tw, e);
    }
    if (InfoOf(w)) SetCursorFor(w, o, e);
    if (InfoOf(w) && PaintToControl(w, o, e)) return true;
    if (InfoOf(w) && OfferToControl(w, o, e)) return true;
    if (e->type() == QEvent::KeyPress && VKeyToItem(w, static_cast<QKeyEvent*>(e))) return true;
    WidgetInfo* info = InfoOf(w);
    if (!info) return false;
    switch (e->type()) {
      case QEvent::Paint:
        ApplyControlColors(w);
        break;
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        bool in = e->type() == QEvent::FocusIn;
        UINT code = 0;
        switch (info->kind) {
          case ControlKind::kEdit: case ControlKind::kMultiEdit: code = in ? EN_SETFOCUS : EN_KILLFOCUS; break;
          case ControlKind::kListBox: code = in ? LBN_SETFOCUS : LBN_KILLFOCUS; break;
          case ControlKind::kComboBox: code = in ? CBN_SETFOCUS : CBN_KILLFOCUS; break;
          case ControlKind::kListView: {
            NMHDR h;
            h.code = in ? NM_SETFOCUS : NM_KILLFOCUS;
            NotifyParentEx(w, &h);
            return false;
          }
          default: return false;
        }
        if (!info->destroying) NotifyParent(w, code);
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  bool ListViewMouse(QTreeWidget* tw, QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::MouseButtonDblClick) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    QPoint vp = me->position().toPoint();
    bool dbl = e->type() == QEvent::MouseButtonDblClick;
    if (!dbl && tw->property("orlAfterDbl").toBool()) {
      tw->setProperty("orlAfterDbl", false);
      return false;
    }
    if (dbl) tw->setProperty("orlAfterDbl", true);
    NMITEMACTIVATE nm;
    bool right = me->button() == Qt::RightButton;
    nm.hdr.code = right ? (dbl ? NM_RDBLCLK : NM_RCLICK) : (dbl ? NM_DBLCLK : NM_CLICK);
    if (me->button() == Qt::MiddleButton) return false;
    nm.iItem = RowAt(tw, vp);
    nm.iSubItem = std::max(0, tw->header()->logicalIndexAt(vp.x()));
    QPoint client = tw->viewport()->mapTo(tw, vp);
    nm.ptAction = {client.x(), client.y()};
    NotifyParentEx(tw, &nm.hdr);
    return false;
  }
};

// A push button the program paints (BS_OWNERDRAW): WM_DRAWITEM to the
// parent at every paint, with a context on the button.
class OwnerDrawButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
 protected:
  void paintEvent(QPaintEvent*) override {
    WidgetInfo* info = InfoOf(this);
    CWnd* parent = info ? ParentOf(this) : nullptr;
    if (!parent) return;
    // Drawn into the button's pixels, which its own context (GetDC) also
    // reaches while the owner draws.
    QImage buffer(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    buffer.fill(palette().color(QPalette::Button));
    CBitmap bmp;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(nullptr, buffer.width(), buffer.height());
    *bmp.Image() = buffer;
    CBitmap* old = dc.SelectObject(&bmp);
    info->drawBuffer = bmp.Image();
    auto life = InfoOf(this);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(info->id);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
    dis.hwndItem = CWnd::HandleOf(this);
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 0, width(), height());
    parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(&dis));
    if (InfoOf(this) != life || !life) return;
    info->drawBuffer = nullptr;
    dc.SelectObject(old);
    QPainter p(this);
    p.drawImage(0, 0, *bmp.Image());
  }
};

// An owner-drawn combo box (CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE):
// the program draws the face's item and every row of the list through
// WM_DRAWITEM, and gives the row heights through WM_MEASUREITEM, asked
// when they are first needed (so a control the dialog subclassed answers).
class OwnerDrawCombo : public QComboBox {
 public:
  explicit OwnerDrawCombo(QWidget* parent);
  UINT Measure(int index) {
    auto it = heights_.find(Fixed() ? -2 : index);
    if (it != heights_.end()) return it->second;
    WidgetInfo* info = InfoOf(this);
    CWnd* parent = info ? ParentOf(this) : nullptr;
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = info ? static_cast<UINT>(info->id) : 0;
    mis.itemID = index < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(Fixed() ? 0 : index);
    mis.itemHeight = static_cast<UINT>(fontMetrics().height() + 2);
    mis.itemData = index >= 0 ? static_cast<std::uintptr_t>(itemData(index).toULongLong()) : 0;
    if (parent) parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    heights_[index < 0 ? -1 : (Fixed() ? -2 : index)] = mis.itemHeight;
    return mis.itemHeight;
  }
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
    dis.rcItem = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    dis.itemData = index >= 0 ? static_cast<std::uintptr_t>(itemData(index).toULongLong()) : 0;
    parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(&dis));
    dc.SelectObject(old);
    p->drawImage(r.topLeft(), *buffer.Image());
  }
  bool Fixed() const {
    WidgetInfo* info = InfoOf(this);
    return !info || !(info->style & CBS_OWNERDRAWVARIABLE);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &p, this);
    if (currentIndex() < 0) return;
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    UINT state = ODS_COMBOBOXEDIT | (hasFocus() ? ODS_SELECTED | ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    DrawItem(&p, field, currentIndex(), state);
  }

 private:
  std::map<int, UINT> heights_;  // -1: the face; -2: every row of a fixed list
};

class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  explicit OwnerDrawDelegate(OwnerDrawCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(option.rect.width(), static_cast<int>(combo_->Measure(index.row())));
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    UINT state = 0;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver)) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    combo_->DrawItem(p, option.rect, index.row(), state);
  }

 private:
  OwnerDrawCombo* combo_;
};

OwnerDrawCombo::OwnerDrawCombo(QWidget* parent) : QComboBox(parent) { setItemDelegate(new OwnerDrawDelegate(this)); }

// WM_SETCURSOR before the mouse moves or presses over a control.
void SetCursorFor(QWidget* control, QObject* receiver, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick) return;
  if (Redelivering()) return;
  MSG m;
  if (InputMessageFor(receiver, e, &m)) SendSetCursor(control, m.message);
}

ControlFilter* Filter() {
  static ControlFilter* f = new ControlFilter;  // lives as long as the program
  return f;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void NotifyParent(QWidget* control, UINT code) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = ParentOf(control);
  if (!info || !parent) return;
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(info->id, static_cast<int>(code)),
                      reinterpret_cast<LPARAM>(CWnd::HandleOf(control)));
}

LRESULT NotifyParentEx(QWidget* control, NMHDR* hdr) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = ParentOf(control);
  if (!info || !parent) return 0;
  hdr->hwndFrom = CWnd::HandleOf(control);
  hdr->idFrom = static_cast<std::uintptr_t>(info->id);
  return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(hdr));
}

void ApplyControlColors(QWidget* control) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = info ? ParentOf(control) : nullptr;
  if (!parent) return;
  UINT message;
  bool textRoles = false;  // edits and lists use Text/Base
  switch (info->kind) {
    case ControlKind::kEdit: case ControlKind::kMultiEdit:
      message = ((info->style & ES_READONLY) || !control->isEnabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
      if (auto* le = qobject_cast<QLineEdit*>(control); le && le->isReadOnly()) message = WM_CTLCOLORSTATIC;
      if (auto* te = qobject_cast<QPlainTextEdit*>(control); te && te->isReadOnly()) message = WM_CTLCOLORSTATIC;
      textRoles = true;
      break;
    case ControlKind::kListBox: message = WM_CTLCOLORLISTBOX, textRoles = true; break;
    case ControlKind::kPushButton: message = WM_CTLCOLORBTN; break;
    case ControlKind::kStatic: case ControlKind::kCheckBox: case ControlKind::kRadioButton:
    case ControlKind::kGroupBox: message = WM_CTLCOLORSTATIC; break;
    default: return;
  }
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(textRoles && message != WM_CTLCOLORSTATIC ? COLOR_WINDOW : COLOR_BTNFACE));
  if (info->font) dc.SelectObject(info->font.get());
  HGDIOBJ fontBefore = info->font.get();
  auto hb = reinterpret_cast<HBRUSH>(parent->SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                         reinterpret_cast<LPARAM>(CWnd::HandleOf(control))));
  if (!(info = InfoOf(control))) return;
  QPalette pal = control->palette(), want = pal;
  QColor text = ToQColor(dc.GetTextColor());
  auto brush = RefOf(hb);
  bool solid = brush && brush->brush.lbStyle == BS_SOLID;
  if (info->kind != ControlKind::kPushButton) {
    want.setColor(textRoles ? QPalette::Text : QPalette::WindowText, text);
    if (solid) {
      want.setColor(textRoles ? QPalette::Base : QPalette::Window, ToQColor(brush->brush.lbColor));
    } else if (textRoles) {
      // No brush of the parent's: the field's own background again (a field
      // enabled after it was disabled must not stay grey).
      want.setColor(QPalette::Base, QApplication::palette(control).color(QPalette::Base));
    }
  } else if (solid) {
    want.setColor(QPalette::Window, ToQColor(brush->brush.lbColor));
  }
  if (want != pal) {
    control->setPalette(want);
    if (solid && !textRoles && info->kind != ControlKind::kPushButton) control->setAutoFillBackground(true);
  }
  CFont* selected = dc.GetCurrentFont();
  HGDIOBJ fontAfter = selected ? selected->m_hObject : nullptr;
  if (fontAfter && fontAfter != fontBefore) {
    auto ref = RefOf(fontAfter);
    if (ref) {
      QFont f = QtFontFor(ref->font, ref->font.lfHeight);
      if (control->font() != f) control->setFont(f);
    }
  }
}

QWidget* CreateTemplateControl(QWidget* dialog, const orl::res::DialogItem& item, const DialogBaseUnits& bu,
                               const GdiRef& font) {
  RECT r = DluToPixels(bu, item.x, item.y, item.cx, item.cy);
  return CreateControl(dialog, item, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), font);
}

QWidget* CreateControl(QWidget* dialog, const orl::res::DialogItem& item, QRect geo, const GdiRef& font) {
  DWORD style = item.style | WS_CHILD;
  if (!(item.removed & WS_VISIBLE)) style |= WS_VISIBLE;  // visible unless the template says otherwise
  std::string cls = Lower(item.className);
  QString text = QString::fromStdString(item.text);
  QWidget* w = nullptr;
  ControlKind kind = ControlKind::kNone;
  std::unique_ptr<CWnd> wrapper;

  if (cls == "button") {
    DWORD type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
      auto* cb = new QCheckBox(text, dialog);
      cb->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      w = cb, kind = ControlKind::kCheckBox;
      bool isAuto = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE;
      // A plain check box changes only when the program checks it: the
      // state before the click comes back before the parent hears of it.
      QObject::connect(cb, &QCheckBox::pressed, [cb]() { cb->setProperty("orlBefore", static_cast<int>(cb->checkState())); });
      QObject::connect(cb, &QCheckBox::clicked, [cb, isAuto](bool) {
        if (IsQuiet(cb)) return;
        if (!isAuto) {
          Quiet q(cb);
          cb->setCheckState(static_cast<Qt::CheckState>(cb->property("orlBefore").toInt()));
        }
        NotifyParent(cb, BN_CLICKED);
      });
    } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      auto* rb = new QRadioButton(text, dialog);
      rb->setAutoExclusive(false);
      bool isAuto = type == BS_AUTORADIOBUTTON;
      QObject::connect(rb, &QRadioButton::clicked, [rb, isAuto](bool) {
        if (IsQuiet(rb)) return;
        Quiet q(rb);
        if (isAuto) {
          rb->setChecked(true);
          for (QRadioButton* other : GroupOf(rb))
            if (other != rb) {
              Quiet qo(other);
              other->setChecked(false);
            }
        } else {
          rb->setChecked(!rb->isChecked());
        }
        NotifyParent(rb, BN_CLICKED);
      });
      w = rb, kind = ControlKind::kRadioButton;
    } else if (type == BS_GROUPBOX) {
      auto* gb = new QGroupBox(text, dialog);
      w = gb, kind = ControlKind::kGroupBox;
    } else {
      auto* pb = type == BS_OWNERDRAW ? new OwnerDrawButton(text, dialog) : new QPushButton(text, dialog);
      pb->setDefault(type == BS_DEFPUSHBUTTON);
      pb->setAutoDefault(false);  // Enter is the dialog's business
      QObject::connect(pb, &QPushButton::clicked, [pb]() {
        if (!IsQuiet(pb)) NotifyParent(pb, BN_CLICKED);
      });
      w = pb, kind = ControlKind::kPushButton;
    }
    wrapper = std::make_unique<CButton>();
  } else if (cls == "edit") {
    if (style & ES_MULTILINE) {
      auto* te = new QPlainTextEdit(dialog);
      te->setReadOnly(style & ES_READONLY);
      te->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      te->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      te->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      te->setTabChangesFocus(true);
      if (!(style & WS_BORDER) && !(item.exStyle & WS_EX_CLIENTEDGE)) te->setFrameShape(QFrame::NoFrame);
      QObject::connect(te, &QPlainTextEdit::textChanged, [te]() {
        if (!IsQuiet(te)) NotifyParent(te, EN_CHANGE);
      });
      w = te, kind = ControlKind::kMultiEdit;
    } else {
      auto* le = new QLineEdit(dialog);
      le->setReadOnly(style & ES_READONLY);
      if (style & ES_PASSWORD) le->setEchoMode(QLineEdit::Password);
      if (style & ES_NUMBER) le->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), le));
      if (style & ES_CENTER) le->setAlignment(Qt::AlignHCenter);
      else if (style & ES_RIGHT) le->setAlignment(Qt::AlignRight);
      if (!(style & WS_BORDER) && !(item.exStyle & WS_EX_CLIENTEDGE)) le->setFrame(false);
      le->setMaxLength(0x7FFFFFFE);
      le->setText(text);
      QObject::connect(le, &QLineEdit::textChanged, [le]() {
        if (!IsQuiet(le)) NotifyParent(le, EN_CHANGE);
      });
      w = le, kind = ControlKind::kEdit;
    }
    wrapper = std::make_unique<CEdit>();
  } else if (cls == "static") {
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_ICON || type == SS_BITMAP) {
      auto* l = new QLabel(dialog);
      UINT resId = static_cast<UINT>(std::strtoul(item.text.c_str(), nullptr, 10));
      QImage img;
      if (type == SS_ICON) {
        if (HICON icon = orl::res::FindIcon(resId)) img = icon->image;
        if (img.isNull()) img = QImage(32, 32, QImage::Format_ARGB32_Premultiplied), img.fill(Qt::transparent);
      } else if (const orl::res::BitmapResource* b = orl::res::FindBitmap(resId)) {
        img = b->image;
      }
      l->setPixmap(QPixmap::fromImage(img));
      if (!(style & SS_CENTERIMAGE) || geo.isEmpty()) geo.setSize(img.size());
      else l->setAlignment(Qt::AlignCenter);
      w = l;
    } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT || type == SS_BLACKFRAME ||
               type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT ||
               type == SS_ETCHEDFRAME) {
      auto* f = new QLabel(dialog);
      if (type == SS_ETCHEDHORZ) f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      else if (type == SS_ETCHEDVERT) f->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      else if (type == SS_ETCHEDFRAME) f->setFrameStyle(QFrame::Box | QFrame::Sunken);
      else if (type >= SS_BLACKFRAME) f->setFrameStyle(QFrame::Box | QFrame::Plain);
      else {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, type == SS_BLACKRECT ? Qt::black : type == SS_GRAYRECT ? Qt::gray : Qt::white);
        f->setPalette(p);
      }
      w = f;
    } else {
      auto* l = new QLabel(dialog);
      Qt::Alignment a = Qt::AlignTop;
      a |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
      if (style & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
      l->setAlignment(a);
      l->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
      l->setTextFormat(Qt::PlainText);
      if (style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w = l;
    }
    kind = ControlKind::kStatic;
    wrapper = std::make_unique<CStatic>();
  } else if (cls == "listbox") {
    auto* lw = new QListWidget(dialog);
    // A list box never hides text behind "...": what does not fit is
    // reached with the horizontal scroll bar (WS_HSCROLL and
    // SetHorizontalExtent) or stays cut at the edge as on the platform.
    lw->setTextElideMode(Qt::ElideNone);
    lw->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lw->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (style & LBS_EXTENDEDSEL) lw->setSelectionMode(QAbstractItemView::ExtendedSelection);
    else if (style & LBS_MULTIPLESEL) lw->setSelectionMode(QAbstractItemView::MultiSelection);
    else lw->setSelectionMode(QAbstractItemView::SingleSelection);
    lw->setUniformItemSizes(true);
    if (style & LBS_NOTIFY) {
      QObject::connect(lw, &QListWidget::itemSelectionChanged, [lw]() {
        if (!IsQuiet(lw)) NotifyParent(lw, LBN_SELCHANGE);
      });
      QObject::connect(lw, &QListWidget::itemDoubleClicked, [lw](QListWidgetItem*) {
        if (!IsQuiet(lw)) NotifyParent(lw, LBN_DBLCLK);
      });
    }
    w = lw, kind = ControlKind::kListBox;
    wrapper = std::make_unique<CListBox>();
  } else if (cls == "combobox") {
    auto* cb = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) ? new OwnerDrawCombo(dialog) : new QComboBox(dialog);
    cb->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
    cb->setInsertPolicy(QComboBox::NoInsert);
    QObject::connect(cb, qOverload<int>(&QComboBox::activated), [cb](int) {
      if (IsQuiet(cb)) return;
      auto life = InfoOf(cb);
      NotifyParent(cb, CBN_SELCHANGE);
      if (InfoOf(cb) == life && life) NotifyParent(cb, CBN_SELENDOK);
    });
    if (cb->lineEdit()) {
      QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, [cb](const QString&) {
        if (!IsQuiet(cb)) NotifyParent(cb, CBN_EDITCHANGE);
      });
    }
    geo.setHeight(cb->sizeHint().height());
    w = cb, kind = ControlKind::kComboBox;
    wrapper = std::make_unique<CComboBox>();
  } else if (cls == "syslistview32") {
    w = NewListView(dialog, style), kind = ControlKind::kListView;
    w->installEventFilter(Filter());
    static_cast<QAbstractScrollArea*>(w)->viewport()->installEventFilter(Filter());
    wrapper = std::make_unique<CListCtrl>();
  } else {
    w = new QWidget(dialog);
    wrapper = std::make_unique<CWnd>();
  }

  w->setGeometry(geo);
  WidgetInfo& info = Register(w);
  info.id = item.id;
  info.style = style;
  info.exStyle = item.exStyle;
  info.text = item.text;
  info.kind = kind;
  info.font = font;
  wrapper->m_hWnd = CWnd::HandleOf(w);
  info.attached.push_back(wrapper.get());
  info.permanent = wrapper.get();
  info.owned.push_back(std::move(wrapper));
  if (kind == ControlKind::kStatic && qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->pixmap().isNull() &&
      !text.isEmpty())
    info.permanent->SetWindowText(item.text.c_str());
  if (kind == ControlKind::kGroupBox) w->lower();
  if (kind == ControlKind::kStatic || kind == ControlKind::kGroupBox) w->setFocusPolicy(Qt::NoFocus);
  else if (!(style & WS_TABSTOP)) w->setFocusPolicy(Qt::ClickFocus);
  if (item.style & WS_DISABLED) w->setEnabled(false);
  if (!(style & WS_VISIBLE)) w->hide();
  w->installEventFilter(Filter());
  return w;
}

}  // namespace orl::gui

// ------------------------------------------------------------ helpers
namespace {

template <class T>
T* As(const CWnd* c) {
  return qobject_cast<T*>(c->GetWidget());
}

bool Sorted(const CWnd* c, DWORD flag) { return (c->GetStyle() & flag) != 0; }

int SortedPosition(int count, const QString& text, const std::function<QString(int)>& at) {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (QString::compare(at(mid), text, Qt::CaseInsensitive) <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

int CopyOut(const QString& s, LPTSTR buffer) {
  std::string t = s.toStdString();
  if (buffer) std::memcpy(buffer, t.c_str(), t.size() + 1);
  return static_cast<int>(t.size());
}

int FindIn(int count, int startAfter, const QString& wanted, bool exact, const std::function<QString(int)>& at) {
  if (count == 0) return -1;
  int start = (startAfter < -1 || startAfter >= count) ? -1 : startAfter;
  for (int k = 1; k <= count; ++k) {
    int i = (start + k) % count;
    QString s = at(i);
    bool hit = exact ? QString::compare(s, wanted, Qt::CaseInsensitive) == 0
                     : s.startsWith(wanted, Qt::CaseInsensitive);
    if (hit) return i;
  }
  return -1;
}

}  // namespace

// ------------------------------------------------------------ CStatic
ORL_IMPLEMENT_DYNAMIC(CStatic, CWnd)

HICON CStatic::SetIcon(HICON icon) {
  auto* l = As<QLabel>(this);
  if (!l) return nullptr;
  auto old = reinterpret_cast<HICON>(l->property("orlIcon").value<quintptr>());
  l->setProperty("orlIcon", QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
  l->setPixmap(icon ? QPixmap::fromImage(icon->image) : QPixmap());
  return old;
}
HICON CStatic::GetIcon() const {
  auto* l = As<QLabel>(this);
  return l ? reinterpret_cast<HICON>(l->property("orlIcon").value<quintptr>()) : nullptr;
}
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  auto* l = As<QLabel>(this);
  if (!l) return nullptr;
  auto old = reinterpret_cast<HBITMAP>(l->property("orlBitmap").value<quintptr>());
  auto ref = orl::gui::RefOf(bitmap);
  l->setProperty("orlBitmap", QVariant::fromValue(reinterpret_cast<quintptr>(bitmap)));
  l->setPixmap(ref ? QPixmap::fromImage(ref->image) : QPixmap());
  return old;
}
HBITMAP CStatic::GetBitmap() const {
  auto* l = As<QLabel>(this);
  return l ? reinterpret_cast<HBITMAP>(l->property("orlBitmap").value<quintptr>()) : nullptr;
}

// ------------------------------------------------------------ CButton
ORL_IMPLEMENT_DYNAMIC(CButton, CWnd)

int CButton::GetCheck() const {
  if (auto* cb = As<QCheckBox>(this))
    return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : cb->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  auto* b = As<QAbstractButton>(this);
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
void CButton::SetCheck(int check) {
  orl::gui::Quiet q(GetWidget());
  if (auto* cb = As<QCheckBox>(this)) {
    cb->setCheckState(check == BST_INDETERMINATE && cb->isTristate() ? Qt::PartiallyChecked
                      : check ? Qt::Checked : Qt::Unchecked);
  } else if (auto* b = As<QAbstractButton>(this); b && b->isCheckable()) {
    b->setChecked(check != 0);
  }
}
UINT CButton::GetState() const {
  auto* b = As<QAbstractButton>(this);
  if (!b) return 0;
  UINT s = static_cast<UINT>(GetCheck());
  if (b->isDown()) s |= 0x4;
  if (b->hasFocus()) s |= 0x8;
  return s;
}
void CButton::SetState(BOOL highlight) {
  if (auto* b = As<QAbstractButton>(this)) b->setDown(highlight != FALSE);
}
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  info->style = (info->style & 0xFFFF0000u) | (style & 0xFFFF);
  if (auto* pb = As<QPushButton>(this)) pb->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return TRUE;
}

HICON CButton::SetIcon(HICON icon) {
  if (auto* b = As<QAbstractButton>(this)) b->setIcon(icon ? QIcon(QPixmap::fromImage(icon->image)) : QIcon());
  return nullptr;
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  auto ref = orl::gui::RefOf(bitmap);
  if (auto* b = As<QAbstractButton>(this)) {
    b->setIcon(ref ? QIcon(QPixmap::fromImage(ref->image)) : QIcon());
    if (ref) b->setIconSize(ref->image.size());
  }
  return nullptr;
}

// ------------------------------------------------------------ CEdit
ORL_IMPLEMENT_DYNAMIC(CEdit, CWnd)

void CEdit::LimitText(int chars) {
  if (auto* le = As<QLineEdit>(this)) le->setMaxLength(chars > 0 ? chars : 0x7FFFFFFE);
}
UINT CEdit::GetLimitText() const {
  auto* le = As<QLineEdit>(this);
  return le ? static_cast<UINT>(le->maxLength()) : 0x7FFFFFFEu;
}
void CEdit::SetSel(int start, int end, BOOL) {
  if (auto* le = As<QLineEdit>(this)) {
    if (start < 0) {
      le->deselect();
      return;
    }
    int len = le->text().size();
    if (end < 0 || end > len) end = len;
    le->setSelection(start, end - start);
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    QTextCursor c = te->textCursor();
    int len = te->document()->characterCount() - 1;
    if (start < 0) {
      c.clearSelection();
    } else {
      if (end < 0 || end > len) end = len;
      c.setPosition(std::min(start, len));
      c.setPosition(end, QTextCursor::KeepAnchor);
    }
    te->setTextCursor(c);
  }
}
void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (auto* le = As<QLineEdit>(this)) {
    if (le->hasSelectedText()) start = le->selectionStart(), end = start + le->selectedText().size();
    else start = end = le->cursorPosition();
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    start = te->textCursor().selectionStart(), end = te->textCursor().selectionEnd();
  }
}
DWORD CEdit::GetSel() const {
  int s, e;
  GetSel(s, e);
  return static_cast<DWORD>(MAKELPARAM(s, e));
}
void CEdit::ReplaceSel(LPCTSTR text, BOOL) {
  QString t = QString::fromStdString(text ? text : "");
  if (auto* le = As<QLineEdit>(this)) {
    le->insert(t);
  } else if (auto* te = As<QPlainTextEdit>(this)) {
    orl::gui::Quiet q(te);
    te->insertPlainText(t.remove(QLatin1Char('\r')));
  }
}
BOOL CEdit::SetReadOnly(BOOL ro) {
  ModifyStyle(ro ? 0 : ES_READONLY, ro ? ES_READONLY : 0);
  return TRUE;
}
int CEdit::GetLineCount() const {
  auto* te = As<QPlainTextEdit>(this);
  return te ? te->document()->blockCount() : 1;
}
int CEdit::GetLine(int index, LPTSTR buffer, int max) const {
  QString line;
  if (auto* te = As<QPlainTextEdit>(this)) {
    QTextBlock b = te->document()->findBlockByNumber(index);
    if (!b.isValid()) return 0;
    line = b.text();
  } else if (auto* le = As<QLineEdit>(this)) {
    if (index != 0) return 0;
    line = le->text();
  }
  std::string s = line.toStdString();
  int n = std::min(static_cast<int>(s.size()), max);
  if (buffer && n > 0) std::memcpy(buffer, s.data(), static_cast<size_t>(n));
  return n;
}
void CEdit::LineScroll(int lines, int) {
  if (auto* te = As<QPlainTextEdit>(this)) te->verticalScrollBar()->setValue(te->verticalScrollBar()->value() + lines);
}
int CEdit::LineIndex(int line) const {
  if (auto* te = As<QPlainTextEdit>(this)) {
    QTextBlock b = line < 0 ? te->textCursor().block() : te->document()->findBlockByNumber(line);
    return b.isValid() ? b.position() : -1;
  }
  return line <= 0 ? 0 : -1;
}
BOOL CEdit::GetModify() const {
  if (auto* le = As<QLineEdit>(this)) return le->isModified();
  if (auto* te = As<QPlainTextEdit>(this)) return te->document()->isModified();
  return FALSE;
}
void CEdit::SetModify(BOOL m) {
  if (auto* le = As<QLineEdit>(this)) le->setModified(m != FALSE);
  if (auto* te = As<QPlainTextEdit>(this)) te->document()->setModified(m != FALSE);
}
void CEdit::Clear() {
  if (auto* le = As<QLineEdit>(this)) le->del();
  if (auto* te = As<QPlainTextEdit>(this)) te->textCursor().removeSelectedText();
}
void CEdit::Copy() {
  if (auto* le = As<QLineEdit>(this)) le->copy();
  if (auto* te = As<QPlainTextEdit>(this)) te->copy();
}
void CEdit::Cut() {
  if (auto* le = As<QLineEdit>(this)) le->cut();
  if (auto* te = As<QPlainTextEdit>(this)) te->cut();
}
void CEdit::Paste() {
  if (auto* le = As<QLineEdit>(this)) le->paste();
  if (auto* te = As<QPlainTextEdit>(this)) te->paste();
}
BOOL CEdit::Undo() {
  if (auto* le = As<QLineEdit>(this)) { le->undo(); return TRUE; }
  if (auto* te = As<QPlainTextEdit>(this)) { te->undo(); return TRUE; }
  return FALSE;
}
BOOL CEdit::CanUndo() const {
  if (auto* le = As<QLineEdit>(this)) return le->isUndoAvailable();
  if (auto* te = As<QPlainTextEdit>(this)) return te->document()->isUndoAvailable();
  return FALSE;
}
void CEdit::EmptyUndoBuffer() {
  if (auto* te = As<QPlainTextEdit>(this)) te->document()->clearUndoRedoStacks();
}

// ------------------------------------------------------------ CListBox
ORL_IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {
// Rows of a list box with a horizontal extent: one text line high and as
// wide as the extent, so the view scrolls across the widest row. The size
// needs no text measuring, which keeps long lists cheap to lay out.
class ExtentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int extent = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(extent, option.fontMetrics.height() + 2);
  }
  void SetExtent(int cx) {
    extent = cx;
    emit sizeHintChanged(QModelIndex());
  }
};
}  // namespace

void CListBox::SetHorizontalExtent(int cx) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return;
  auto* d = dynamic_cast<ExtentDelegate*>(lw->itemDelegate());
  if (!d) {
    d = new ExtentDelegate(lw);
    lw->setItemDelegate(d);
    lw->setUniformItemSizes(false);
  }
  if (cx != d->extent) d->SetExtent(std::max(cx, 0));
}

int CListBox::GetHorizontalExtent() const {
  auto* lw = As<QListWidget>(this);
  auto* d = lw ? dynamic_cast<ExtentDelegate*>(lw->itemDelegate()) : nullptr;
  return d ? d->extent : 0;
}

// A row's text and the item's padding on both sides.
constexpr int kRowPadding = 8;

int CListBox::GetTextExtent(LPCTSTR text) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return 0;
  return lw->fontMetrics().horizontalAdvance(QString::fromStdString(text ? text : "")) + kRowPadding;
}

int CListBox::GetRowWidth() const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return 0;
  const int bar = (lw->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) ? 0 : lw->verticalScrollBar()->sizeHint().width();
  return std::max(1, lw->width() - 2 * lw->frameWidth() - bar);
}

int CListBox::AddStrings(const std::vector<std::string>& texts) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  if (Sorted(this, LBS_SORT)) {
    int last = LB_ERR;
    for (const std::string& t : texts) last = AddString(t.c_str());
    return last;
  }
  QStringList list;
  list.reserve(static_cast<int>(texts.size()));
  for (const std::string& t : texts) list.push_back(QString::fromStdString(t));
  orl::gui::Quiet q(lw);
  lw->addItems(list);
  return lw->count() - 1;
}

int CListBox::AddString(LPCTSTR text) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  QString t = QString::fromStdString(text ? text : "");
  int at = lw->count();
  if (Sorted(this, LBS_SORT)) at = SortedPosition(lw->count(), t, [lw](int i) { return lw->item(i)->text(); });
  orl::gui::Quiet q(lw);
  lw->insertItem(at, t);
  return at;
}
int CListBox::InsertString(int index, LPCTSTR text) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index > lw->count()) return LB_ERR;
  if (index < 0) index = lw->count();
  orl::gui::Quiet q(lw);
  lw->insertItem(index, QString::fromStdString(text ? text : ""));
  return index;
}
int CListBox::DeleteString(UINT index) {
  auto* lw = As<QListWidget>(this);
  if (!lw || static_cast<int>(index) >= lw->count()) return LB_ERR;
  orl::gui::Quiet q(lw);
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
  if (lw->selectionMode() != QAbstractItemView::SingleSelection) return lw->currentRow();
  QList<QListWidgetItem*> sel = lw->selectedItems();
  return sel.isEmpty() ? LB_ERR : lw->row(sel.front());
}
int CListBox::SetCurSel(int index) {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
  orl::gui::Quiet q(lw);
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
  return CopyOut(lw->item(index)->text(), buffer);
}
void CListBox::GetText(int index, std::string& text) const {
  auto* lw = As<QListWidget>(this);
  text = (lw && index >= 0 && index < lw->count()) ? lw->item(index)->text().toStdString() : std::string();
}
void CListBox::GetText(int index, CString& text) const {
  std::string s;
  GetText(index, s);
  text = CString(std::move(s));
}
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
  for (int i = 0; i < lw->count() && n < max; ++i)
    if (lw->item(i)->isSelected()) items[n++] = i;
  return n;
}
int CListBox::FindString(int startAfter, LPCTSTR prefix) const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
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
  if (i != LB_ERR) SetCurSel(i);
  return i;
}
std::uintptr_t CListBox::GetItemData(int index) const {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return static_cast<std::uintptr_t>(LB_ERR);
  return static_cast<std::uintptr_t>(lw->item(index)->data(Qt::UserRole).toULongLong());
}
int CListBox::SetItemData(int index, std::uintptr_t data) {
  auto* lw = As<QListWidget>(this);
  if (!lw || index < 0 || index >= lw->count()) return LB_ERR;
  lw->item(index)->setData(Qt::UserRole, QVariant::fromValue(static_cast<qulonglong>(data)));
  return 0;
}
int CListBox::GetTopIndex() const {
  auto* lw = As<QListWidget>(this);
  if (!lw) return LB_ERR;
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
  lw->setCurrentRow(index, QItemSelectionModel::NoUpdate);
  return 0;
}

// ------------------------------------------------------------ CComboBox
ORL_IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Owner-drawn combo boxes without CBS_HASSTRINGS keep no texts: what the
// program passes as a string is the item's data.
bool HasStrings(const CWnd* c) {
  DWORD st = c->GetStyle();
  return (st & CBS_HASSTRINGS) || !(st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE));
}

// Where a new item goes in a sorted list: by text, or without texts by the
// program's CompareItem (WM_COMPAREITEM to the parent), after equal items.
int ComboInsertPosition(CComboBox* c, QComboBox* cb, const QString& text, std::uintptr_t data) {
  if (HasStrings(c)) return SortedPosition(cb->count(), text, [cb](int i) { return cb->itemText(i); });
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
    cis.itemID2 = static_cast<UINT>(-1);
    cis.itemData2 = data;
    LRESULT r = parent ? parent->SendMessage(WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)) : 0;
    if (r <= 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

}  // namespace

int CComboBox::AddString(LPCTSTR text) { return InsertString(-2, text); }
int CComboBox::InsertString(int index, LPCTSTR text) {
  auto* cb = As<QComboBox>(this);
  if (!cb || index > cb->count()) return CB_ERR;
  const bool strings = HasStrings(this);
  const auto data = reinterpret_cast<std::uintptr_t>(text);
  QString t = strings ? QString::fromStdString(text ? text : "") : QString();
  // AddString (-2 here) sorts with CBS_SORT; InsertString never does.
  if (index == -2) index = Sorted(this, CBS_SORT) ? ComboInsertPosition(this, cb, t, data) : cb->count();
  else if (index < 0) index = cb->count();
  orl::gui::Quiet q(cb);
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
  return cb ? cb->currentIndex() : CB_ERR;
}
int CComboBox::SetCurSel(int index) {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
  orl::gui::Quiet q(cb);
  if (index < 0 || index >= cb->count()) {
    cb->setCurrentIndex(-1);
    return CB_ERR;
  }
  cb->setCurrentIndex(index);
  return index;
}
int CComboBox::GetLBText(int index, LPTSTR buffer) const {
  auto* cb = As<QComboBox>(this);
  if (!cb || index < 0 || index >= cb->count()) return CB_ERR;
  if (!HasStrings(this)) {
    // Without texts the item's data is what the list holds.
    auto data = static_cast<std::uintptr_t>(cb->itemData(index).toULongLong());
    if (buffer) std::memcpy(buffer, &data, sizeof data);
    return static_cast<int>(sizeof data);
  }
  return CopyOut(cb->itemText(index), buffer);
}
void CComboBox::GetLBText(int index, std::string& text) const {
  auto* cb = As<QComboBox>(this);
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
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    if (static_cast<std::uintptr_t>(cb->itemData(i).toULongLong()) == data) return i;
  }
  return CB_ERR;
}
int CComboBox::FindString(int startAfter, LPCTSTR prefix) const {
  auto* cb = As<QComboBox>(this);
  if (!cb) return CB_ERR;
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
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
std::uintptr_t CComboBox::GetItemData(int index) const {
  auto* cb = As<QComboBox>(this);
  if (!cb || index < 0 || index >= cb->count()) return static_cast<std::uintptr_t>(CB_ERR);
  return static_cast<std::uintptr_t>(cb->itemData(index).toULongLong());
}
int CComboBox::SetItemData(int index, std::uintptr_t data) {
  auto* cb = As<QComboBox>(this);
  if (!cb || index < 0 || index >= cb->count()) return CB_ERR;
  cb->setItemData(index, QVariant::fromValue(static_cast<qulonglong>(data)));
  return 0;
}
BOOL CComboBox::LimitText(int chars) {
  auto* cb = As<QComboBox>(this);
  if (!cb || !cb->lineEdit()) return FALSE;
  cb->lineEdit()->setMaxLength(chars > 0 ? chars : 0x7FFFFFFE);
  return TRUE;
}
BOOL CComboBox::SetEditSel(int start, int end) {
  auto* cb = As<QComboBox>(this);
  if (!cb || !cb->lineEdit()) return FALSE;
  if (start < 0) cb->lineEdit()->deselect();
  else cb->lineEdit()->setSelection(start, (end < 0 ? cb->lineEdit()->text().size() : end) - start);
  return TRUE;
}
int CComboBox::SetItemHeight(int index, UINT height) {
  auto* cb = dynamic_cast<orl::gui::OwnerDrawCombo*>(GetWidget());
  if (!cb || height == 0 || height > 255) return CB_ERR;
  cb->SetHeight(index, height);
  cb->view()->doItemsLayout();
  cb->update();
  return 0;
}
int CComboBox::GetItemHeight(int index) const {
  auto* cb = dynamic_cast<orl::gui::OwnerDrawCombo*>(GetWidget());
  if (!cb) {
    auto* plain = As<QComboBox>(this);
    return plain ? plain->fontMetrics().height() + 2 : CB_ERR;
  }
  return static_cast<int>(cb->Measure(index));
}
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_DRAWITEM: DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); break;
    case WM_MEASUREITEM: MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); break;
    case WM_COMPAREITEM: {
      int r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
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

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create("EDIT", "", style | WS_CHILD, r, parent, id);
}
BOOL CListBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create("LISTBOX", "", style | WS_CHILD, r, parent, id);
}
BOOL CComboBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::Create("COMBOBOX", "", style | WS_CHILD, r, parent, id);
}

namespace {
LPCTSTR TextOf(LPARAM l) { return reinterpret_cast<LPCTSTR>(l); }
int Index(WPARAM w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }
}  // namespace

LRESULT CListBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case LB_ADDSTRING: return AddString(TextOf(lParam));
    case LB_INSERTSTRING: return InsertString(Index(wParam), TextOf(lParam));
    case LB_DELETESTRING: return DeleteString(static_cast<UINT>(wParam));
    case LB_RESETCONTENT: ResetContent(); return 0;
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

LRESULT CComboBox::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_LIMITTEXT: return LimitText(Index(wParam));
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
    case CB_GETITEMDATA: return static_cast<LRESULT>(GetItemData(Index(wParam)));
    case CB_SETITEMDATA: return SetItemData(Index(wParam), static_cast<std::uintptr_t>(lParam));
    case CB_SETITEMHEIGHT: return SetItemHeight(Index(wParam), static_cast<UINT>(lParam));
    case CB_GETITEMHEIGHT: return GetItemHeight(Index(wParam));
    case CB_GETDROPPEDSTATE: return GetDroppedState();
    default: return CWnd::DefWindowProc(message, wParam, lParam);
  }
}
