// Template controls on Qt widgets: creation, notifications, colours, and the
// static and button controls (controls.h).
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


namespace orl::gui {

// A widget without a WidgetInfo counts as quiet. Signals that fire while CreateControl is still
// building a control, or once it is no longer registered, therefore never reach the parent. The
// signal handlers below ask this first.
bool IsQuiet(QWidget* w) {
  WidgetInfo* i = InfoOf(w);
  return !i || i->quiet > 0 || i->destroying;
}

// The search starts at the parent widget, so a control is never taken for its own parent. Null
// when no ancestor is registered, and callers have to check for that.
CWnd* ParentOf(QWidget* control) {
  QWidget* p = RegisteredAncestor(control->parentWidget());
  return p ? CWnd::FromHandle(CWnd::HandleOf(p)) : nullptr;
}

// Takes a position in viewport coordinates, not control coordinates. Empty space below the last
// row gives -1, which list-view notifications pass on as "no item".
int RowAt(QTreeWidget* tw, QPoint viewportPos) {
  QTreeWidgetItem* it = tw->itemAt(viewportPos);
  return it ? tw->indexOfTopLevelItem(it) : -1;
}

// Works out which rows changed by comparing the selection now with the row numbers saved in the
// "orlSel" property last time. With rows 1 and 2 selected before and 2 and 3 now, row 1 is
// reported as losing LVIS_SELECTED, then row 3 as gaining it, and row 2 is not mentioned.
void SendItemChanged(QTreeWidget* tw) {
  QList<QVariant> before = tw->property("orlSel").toList();
  QList<QVariant> now;
  for (int i = 0; i < tw->topLevelItemCount(); ++i)
    if (tw->topLevelItem(i)->isSelected()) now << i;
  // Saved before the quiet check, so a selection the program changes silently becomes the new
  // baseline and is not reported later as part of the user's next change.
  tw->setProperty("orlSel", now);
  if (IsQuiet(tw)) return;
  auto send = [&](int row, UINT oldState, UINT newState) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uOldState = oldState, nm.uNewState = newState, nm.uChanged = LVIF_STATE;
    // The program's own item value lives in column 0 under Qt::UserRole and travels with each
    // notification.
    nm.lParam = static_cast<LPARAM>(tw->topLevelItem(row)->data(0, Qt::UserRole).toULongLong());
    NotifyParentEx(tw, &nm.hdr);
  };
  // Deselections go out before selections. A saved row number may lie past the end once rows have
  // been deleted, and topLevelItem would then give null, so such rows are skipped.
  for (const QVariant& v : before)
    if (!now.contains(v) && v.toInt() < tw->topLevelItemCount()) send(v.toInt(), LVIS_SELECTED, 0);
  for (const QVariant& v : now)
    if (!before.contains(v)) send(v.toInt(), 0, LVIS_SELECTED | LVIS_FOCUSED);
}

namespace {

// Radio buttons of the group a button belongs to (runs of siblings between
// WS_GROUP styles, in creation order).
std::vector<QRadioButton*> GroupOf(QRadioButton* rb) {
  // Siblings that are not registered controls are left out, as they have no style to test for
  // WS_GROUP.
  std::vector<QWidget*> sibs;
  for (QObject* o : rb->parentWidget()->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && InfoOf(w)) sibs.push_back(w);
  auto it = std::find(sibs.begin(), sibs.end(), rb);
  // The run grows from rb in both directions. Going back it stops on the control that carries
  // WS_GROUP, which belongs to the run; going forward it stops before the next one that carries
  // it. For A(WS_GROUP), B, C(WS_GROUP), D and rb = B, start ends at 0 and end at 2, so the group
  // is A and B.
  size_t i = static_cast<size_t>(it - sibs.begin()), start = i, end = i + 1;
  while (start > 0 && !(InfoOf(sibs[start])->style & WS_GROUP)) --start;
  while (end < sibs.size() && !(InfoOf(sibs[end])->style & WS_GROUP)) ++end;
  // The run may hold other kinds of controls between the radio buttons; they neither end the group
  // nor appear in the result.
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
  // With no current row Qt reports -1; the parent is told 0 instead.
  const int caret = std::max(0, lw->currentRow());
  LRESULT r = parent->SendMessage(WM_VKEYTOITEM, MAKEWPARAM(static_cast<int>(vk), caret),
                                  reinterpret_cast<LPARAM>(CWnd::HandleOf(w)));
  // The parent's handler may have destroyed the list box, so lw must not be touched before this
  // check. The key counts as used up.
  if (!InfoOf(w)) return true;
  // -2 says the parent has dealt with the key completely. An index from 0 up moves the caret
  // there, and anything else, such as -1, falls through to Qt's normal key handling.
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
  // Each event passes through fixed stages: the cursor message, the program's WM_PAINT handler,
  // the program's other input handlers, the parent's WM_VKEYTOITEM, and last the notifications
  // below. Returning true ends the event there; returning false lets Qt's widget process it as
  // usual.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    // List-view clicks arrive at its viewport.
    if (auto* tw = qobject_cast<QTreeWidget*>(w->parentWidget()); tw && w == tw->viewport()) {
      SetCursorFor(tw, o, e);
      // The WM_SETCURSOR handler is program code and may destroy the list view; the event then
      // must not travel on to it.
      if (!InfoOf(tw)) return true;
      if (PaintToControl(tw, o, e)) return true;
      if (OfferToControl(tw, o, e)) return true;
      return ListViewMouse(tw, e);
    }
    // The registration is looked up again before each stage because every stage can run program
    // code that destroys the control.
    if (InfoOf(w)) SetCursorFor(w, o, e);
    if (InfoOf(w) && PaintToControl(w, o, e)) return true;
    if (InfoOf(w) && OfferToControl(w, o, e)) return true;
    if (e->type() == QEvent::KeyPress && VKeyToItem(w, static_cast<QKeyEvent*>(e))) return true;
    // Fetched only now, since a pointer taken before the stages above could be stale.
    WidgetInfo* info = InfoOf(w);
    if (!info) return false;
    switch (e->type()) {
      case QEvent::Paint:
        // Colours are set just before Qt paints: the filter returns false afterwards, so the same
        // paint event already uses the new palette.
        ApplyControlColors(w);
        break;
      case QEvent::FocusIn:
      // OfferToControl has already sent WM_SETFOCUS or WM_KILLFOCUS to a program object that
      // handles it, but returns false for focus events, so the parent still gets its notification
      // here.
      case QEvent::FocusOut: {
        bool in = e->type() == QEvent::FocusIn;
        UINT code = 0;
        switch (info->kind) {
          case ControlKind::kEdit: case ControlKind::kMultiEdit: code = in ? EN_SETFOCUS : EN_KILLFOCUS; break;
          case ControlKind::kListBox: code = in ? LBN_SETFOCUS : LBN_KILLFOCUS; break;
          case ControlKind::kComboBox: code = in ? CBN_SETFOCUS : CBN_KILLFOCUS; break;
          // A list view reports focus through WM_NOTIFY rather than a WM_COMMAND code, so it
          // leaves before NotifyParent.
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
  // Turns mouse releases and double clicks into NM_ notifications. It returns false on every path,
  // so Qt still does its own selection handling.
  bool ListViewMouse(QTreeWidget* tw, QEvent* e) {
    if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::MouseButtonDblClick) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    QPoint vp = me->position().toPoint();
    bool dbl = e->type() == QEvent::MouseButtonDblClick;
    // Qt delivers a double click as press, release, double click, release. The first release sends
    // NM_CLICK and the double click sends NM_DBLCLK and sets the flag; the last release only
    // clears the flag, so no second NM_CLICK follows.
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
    // Right of the last column logicalIndexAt gives -1, which is reported as column 0.
    nm.iSubItem = std::max(0, tw->header()->logicalIndexAt(vp.x()));
    // The event's position is relative to the viewport, which lies below the header; the
    // notification needs it relative to the whole control.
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
    // Parts the owner leaves undrawn show the normal button colour.
    buffer.fill(palette().color(QPalette::Button));
    CBitmap bmp;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(nullptr, buffer.width(), buffer.height());
    *bmp.Image() = buffer;
    CBitmap* old = dc.SelectObject(&bmp);
    // Points into the local bitmap, so it must be reset before this method returns while the
    // button still exists.
    info->drawBuffer = bmp.Image();
    // Kept only for comparison: if the lookup gives something else after WM_DRAWITEM, the owner
    // has destroyed the button.
    auto life = InfoOf(this);
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(info->id);
    dis.itemAction = ODA_DRAWENTIRE;
    // The flags combine: a pressed button with the focus gets ODS_SELECTED | ODS_FOCUS.
    dis.itemState = (isDown() ? ODS_SELECTED : 0) | (isEnabled() ? 0 : ODS_DISABLED) | (hasFocus() ? ODS_FOCUS : 0);
    dis.hwndItem = CWnd::HandleOf(this);
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 0, width(), height());
    parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(&dis));
    // After the button's destruction neither info nor this may be used, so nothing is reset or
    // painted.
    if (InfoOf(this) != life || !life) return;
    info->drawBuffer = nullptr;
    dc.SelectObject(old);
    // The owner's finished picture is copied to the widget in one go, after the bitmap has been
    // released from the context.
    QPainter p(this);
    p.drawImage(0, 0, *bmp.Image());
  }
};

// WM_SETCURSOR before the mouse moves or presses over a control.
void SetCursorFor(QWidget* control, QObject* receiver, QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick) return;
  // An event handed back by Default() passes through the filter a second time; its cursor message
  // was already sent on the first pass.
  if (Redelivering()) return;
  MSG m;
  if (InputMessageFor(receiver, e, &m)) SendSetCursor(control, m.message);
}

// One filter object serves all controls. It has no fields of its own: what must be remembered per
// control sits in WidgetInfo or in Qt properties.
ControlFilter* Filter() {
  static ControlFilter* f = new ControlFilter;  // lives as long as the program
  return f;
}

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Packs the control id into the low word and the code into the high word: id 1001 with code 5
// gives 0x000503E9. The message is handled before this returns and the handler may destroy the
// control, so callers must look it up again before using it further.
void NotifyParent(QWidget* control, UINT code) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = ParentOf(control);
  if (!info || !parent) return;
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(info->id, static_cast<int>(code)),
                      reinterpret_cast<LPARAM>(CWnd::HandleOf(control)));
}

// The caller fills in the code and any extra fields; the sender's handle and id are added here.
// For larger structures hdr must be their first member, because the parent gets the header's
// address and casts it back. Returns the parent's answer, or 0 when there is no parent to ask.
LRESULT NotifyParentEx(QWidget* control, NMHDR* hdr) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = ParentOf(control);
  if (!info || !parent) return 0;
  hdr->hwndFrom = CWnd::HandleOf(control);
  hdr->idFrom = static_cast<std::uintptr_t>(info->id);
  return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(info->id), reinterpret_cast<LPARAM>(hdr));
}

// Asks the parent for colours with a WM_CTLCOLOR message and translates the answer into Qt terms.
// The parent sets text colour and font on a scratch context and returns a brush. For a label, red
// text and a solid blue brush become WindowText and Window; for an edit they become Text and Base.
void ApplyControlColors(QWidget* control) {
  WidgetInfo* info = InfoOf(control);
  CWnd* parent = info ? ParentOf(control) : nullptr;
  if (!parent) return;
  UINT message;
  bool textRoles = false;  // edits and lists use Text/Base
  switch (info->kind) {
    case ControlKind::kEdit: case ControlKind::kMultiEdit:
      message = ((info->style & ES_READONLY) || !control->isEnabled()) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
      // The stored style may differ from the widget's present state, so a field that Qt holds as
      // read-only also asks for static colours.
      if (auto* le = qobject_cast<QLineEdit*>(control); le && le->isReadOnly()) message = WM_CTLCOLORSTATIC;
      if (auto* te = qobject_cast<QPlainTextEdit*>(control); te && te->isReadOnly()) message = WM_CTLCOLORSTATIC;
      textRoles = true;
      break;
    case ControlKind::kListBox: message = WM_CTLCOLORLISTBOX, textRoles = true; break;
    case ControlKind::kPushButton: message = WM_CTLCOLORBTN; break;
    case ControlKind::kStatic: case ControlKind::kCheckBox: case ControlKind::kRadioButton:
    case ControlKind::kGroupBox: message = WM_CTLCOLORSTATIC; break;
    // Combo boxes, list views and plain windows are not asked about and keep their palette.
    default: return;
  }
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  // Defaults for a parent that leaves the context alone; the text colour is read back below
  // whether or not it was changed.
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(textRoles && message != WM_CTLCOLORSTATIC ? COLOR_WINDOW : COLOR_BTNFACE));
  if (info->font) dc.SelectObject(info->font.get());
  // Remembered so that a font chosen by the handler can be told from the one the control already
  // had.
  HGDIOBJ fontBefore = info->font.get();
  auto hb = reinterpret_cast<HBRUSH>(parent->SendMessage(message, reinterpret_cast<WPARAM>(dc.GetSafeHdc()),
                                                         reinterpret_cast<LPARAM>(CWnd::HandleOf(control))));
  // The parent's handler may have destroyed the control, and the earlier info pointer would then
  // dangle.
  if (!(info = InfoOf(control))) return;
  QPalette pal = control->palette(), want = pal;
  QColor text = ToQColor(dc.GetTextColor());
  auto brush = RefOf(hb);
  // Only a solid brush has a single colour that fits a palette role; other brushes are treated as
  // if none had been returned.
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
    // For push buttons the text colour is ignored and only the brush counts.
    want.setColor(QPalette::Window, ToQColor(brush->brush.lbColor));
  }
  // This runs during painting, and setting a palette asks for another paint, so an unconditional
  // call would repaint the control forever.
  if (want != pal) {
    control->setPalette(want);
    // A label normally lets its parent show through; without this the new Window colour would not
    // be visible.
    if (solid && !textRoles && info->kind != ControlKind::kPushButton) control->setAutoFillBackground(true);
  }
  CFont* selected = dc.GetCurrentFont();
  HGDIOBJ fontAfter = selected ? selected->m_hObject : nullptr;
  if (fontAfter && fontAfter != fontBefore) {
    auto ref = RefOf(fontAfter);
    if (ref) {
      QFont f = QtFontFor(ref->font, ref->font.lfHeight);
      // Compared first for the same reason as the palette: setting a font triggers a new layout
      // and paint.
      if (control->font() != f) control->setFont(f);
    }
  }
}

QWidget* CreateTemplateControl(QWidget* dialog, const orl::res::DialogItem& item, const DialogBaseUnits& bu,
                               const GdiRef& font) {
  // The rectangle holds right and bottom edges while QRect wants a size, hence the subtractions:
  // left 10 and right 60 make a width of 50.
  RECT r = DluToPixels(bu, item.x, item.y, item.cx, item.cy);
  return CreateControl(dialog, item, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), font);
}

// Picks the Qt widget by class name and style, connects its signals to parent notifications, then
// registers it with a wrapper object. Signals check IsQuiet, so none reaches the parent before
// Register has run. An unknown class becomes a plain QWidget wrapped in a CWnd.
QWidget* CreateControl(QWidget* dialog, const orl::res::DialogItem& item, QRect geo, const GdiRef& font) {
  DWORD style = item.style | WS_CHILD;
  if (!(item.removed & WS_VISIBLE)) style |= WS_VISIBLE;  // visible unless the template says otherwise
  // Class names are compared without regard to case, so "Button" and "BUTTON" both match.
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
      // Qt has already toggled the box when this runs. For a plain unchecked box the press stored
      // 0, Qt moved to 2, and 0 is restored before BN_CLICKED, so the handler sees the old state
      // and decides itself.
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
      // Qt's own exclusivity would join all radio buttons of the parent into one group, ignoring
      // WS_GROUP; GroupOf takes over that job.
      rb->setAutoExclusive(false);
      bool isAuto = type == BS_AUTORADIOBUTTON;
      QObject::connect(rb, &QRadioButton::clicked, [rb, isAuto](bool) {
        if (IsQuiet(rb)) return;
        Quiet q(rb);
        if (isAuto) {
          // With Qt's exclusivity off, clicking a checked button unchecks it, so it is checked
          // again here.
          rb->setChecked(true);
          for (QRadioButton* other : GroupOf(rb))
            if (other != rb) {
              Quiet qo(other);
              other->setChecked(false);
            }
        } else {
          // Undoes Qt's toggle, so a plain radio button changes only when the program sets it.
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
      // Without ES_AUTOHSCROLL long lines wrap at the field's width.
      te->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
      te->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      te->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      // Tab moves on to the next control instead of being typed into the text.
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
      // The pattern also accepts an empty field. The validator belongs to the line edit and is
      // deleted with it.
      if (style & ES_NUMBER) le->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), le));
      if (style & ES_CENTER) le->setAlignment(Qt::AlignHCenter);
      else if (style & ES_RIGHT) le->setAlignment(Qt::AlignRight);
      if (!(style & WS_BORDER) && !(item.exStyle & WS_EX_CLIENTEDGE)) le->setFrame(false);
      // Lifts Qt's default limit of 32767 characters. It has to come before setText, which would
      // cut longer text.
      le->setMaxLength(0x7FFFFFFE);
      // Set before the signal is connected, so the initial text causes no EN_CHANGE.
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
      // For image controls the item text holds the resource number in decimal, so "128" means
      // resource 128; text that does not start with a number gives 0.
      UINT resId = static_cast<UINT>(std::strtoul(item.text.c_str(), nullptr, 10));
      QImage img;
      if (type == SS_ICON) {
        if (HICON icon = orl::res::FindIcon(resId)) img = icon->image;
        // A missing icon is replaced by a transparent one, so the control still gets a size.
        if (img.isNull()) img = QImage(32, 32, QImage::Format_ARGB32_Premultiplied), img.fill(Qt::transparent);
      } else if (const orl::res::BitmapResource* b = orl::res::FindBitmap(resId)) {
        img = b->image;
      }
      l->setPixmap(QPixmap::fromImage(img));
      // The control takes the size of its image, not the template's: a 32 by 32 icon in a 20 by 20
      // item makes it 32 by 32. With SS_CENTERIMAGE and a non-empty rectangle the template's size
      // stays and the image is centred in it.
      if (!(style & SS_CENTERIMAGE) || geo.isEmpty()) geo.setSize(img.size());
      else l->setAlignment(Qt::AlignCenter);
      w = l;
    } else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT || type == SS_BLACKFRAME ||
               type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT ||
               type == SS_ETCHEDFRAME) {
      auto* f = new QLabel(dialog);
      // The etched types are tested first, then everything from SS_BLACKFRAME up becomes a plain
      // box, which leaves just the three filled rectangles. This relies on the frame values being
      // greater than the rectangle values.
      if (type == SS_ETCHEDHORZ) f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      else if (type == SS_ETCHEDVERT) f->setFrameStyle(QFrame::VLine | QFrame::Sunken);
      else if (type == SS_ETCHEDFRAME) f->setFrameStyle(QFrame::Box | QFrame::Sunken);
      else if (type >= SS_BLACKFRAME) f->setFrameStyle(QFrame::Box | QFrame::Plain);
      else {
        // Without this the label would not paint its Window colour and the rectangle would stay
        // invisible.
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
      // Replaces the top alignment instead of adding to it; the horizontal part is kept.
      if (style & SS_CENTERIMAGE) a = (a & ~Qt::AlignTop) | Qt::AlignVCenter;
      l->setAlignment(a);
      l->setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
      // Otherwise QLabel guesses the format, and text such as "<b>" would be read as markup.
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
    // Without LBS_NOTIFY the parent hears nothing of selections or double clicks; the focus
    // notifications from the filter do not depend on this style.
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
    // The low two bits hold the combo type, and every type but the plain drop-down list can be
    // typed into.
    cb->setEditable((style & 0x3) != CBS_DROPDOWNLIST);
    // By default Qt adds typed text to the list when Enter is pressed; here only the program fills
    // the list.
    cb->setInsertPolicy(QComboBox::NoInsert);
    // activated fires for the user's choices, not when the program sets the index, so program
    // changes are not reported back.
    QObject::connect(cb, qOverload<int>(&QComboBox::activated), [cb](int) {
      if (IsQuiet(cb)) return;
      // The handler of CBN_SELCHANGE may destroy the combo box; the comparison below keeps the
      // second notification from using it then.
      auto life = InfoOf(cb);
      NotifyParent(cb, CBN_SELCHANGE);
      if (InfoOf(cb) == life && life) NotifyParent(cb, CBN_SELENDOK);
    });
    // The inner line edit exists only in an editable combo box, so this must follow setEditable.
    // textEdited covers typing, not text set by the program.
    if (cb->lineEdit()) {
      QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, [cb](const QString&) {
        if (!IsQuiet(cb)) NotifyParent(cb, CBN_EDITCHANGE);
      });
    }
    // In a template the height of a combo box includes its opened list, so the closed field gets
    // Qt's natural height instead.
    geo.setHeight(cb->sizeHint().height());
    w = cb, kind = ControlKind::kComboBox;
    wrapper = std::make_unique<CComboBox>();
  } else if (cls == "syslistview32") {
    w = NewListView(dialog, style), kind = ControlKind::kListView;
    w->installEventFilter(Filter());
    // A scroll area receives its mouse and paint events at the viewport, so the filter has to
    // watch that widget too.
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
  // The raw pointer must be stored in attached and permanent before the move empties wrapper. As
  // owned also holds it, ProgramObject does not take it for the program's own object, and input
  // goes straight to the Qt control until another object becomes permanent.
  wrapper->m_hWnd = CWnd::HandleOf(w);
  info.attached.push_back(wrapper.get());
  info.permanent = wrapper.get();
  info.owned.push_back(std::move(wrapper));
  // Only a label without a picture gets its text here; for image controls the text is a resource
  // number and must not be shown.
  if (kind == ControlKind::kStatic && qobject_cast<QLabel*>(w) && static_cast<QLabel*>(w)->pixmap().isNull() &&
      !text.isEmpty())
    info.permanent->SetWindowText(item.text.c_str());
  // Put beneath its siblings, as it would otherwise cover controls created before it.
  if (kind == ControlKind::kGroupBox) w->lower();
  // Labels and group boxes never take the focus. Other controls without WS_TABSTOP can be clicked
  // into but are skipped by the Tab key.
  if (kind == ControlKind::kStatic || kind == ControlKind::kGroupBox) w->setFocusPolicy(Qt::NoFocus);
  else if (!(style & WS_TABSTOP)) w->setFocusPolicy(Qt::ClickFocus);
  if (item.style & WS_DISABLED) w->setEnabled(false);
  if (!(style & WS_VISIBLE)) w->hide();
  // Installed after the setup, so most controls' own setup events do not pass through it. A list
  // view already has this filter, and Qt then moves it rather than adding it twice.
  w->installEventFilter(Filter());
  return w;
}

}  // namespace orl::gui

// ------------------------------------------------------------ CStatic
ORL_IMPLEMENT_DYNAMIC(CStatic, CWnd)

HICON CStatic::SetIcon(HICON icon) {
  auto* l = As<QLabel>(this);
  if (!l) return nullptr;
  // The property remembers only icons set through this method. A picture loaded from the template
  // is not recorded, so the first call returns null.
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
  // A handle that does not resolve to a bitmap clears the picture, but it is still recorded and
  // returned by GetBitmap.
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
  // Check boxes are tested first because only they have a third state, which isChecked would
  // report as checked.
  if (auto* cb = As<QCheckBox>(this))
    return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : cb->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  auto* b = As<QAbstractButton>(this);
  return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
void CButton::SetCheck(int check) {
  orl::gui::Quiet q(GetWidget());
  if (auto* cb = As<QCheckBox>(this)) {
    // BST_INDETERMINATE on a box without a third state is non-zero and so ends up as checked.
    cb->setCheckState(check == BST_INDETERMINATE && cb->isTristate() ? Qt::PartiallyChecked
                      : check ? Qt::Checked : Qt::Unchecked);
  } else if (auto* b = As<QAbstractButton>(this); b && b->isCheckable()) {
    b->setChecked(check != 0);
  }
}
// Adds 0x4 while pressed and 0x8 with the focus to the check state: a checked button with the
// focus gives 1 | 8 = 9.
UINT CButton::GetState() const {
  auto* b = As<QAbstractButton>(this);
  if (!b) return 0;
  UINT s = static_cast<UINT>(GetCheck());
  if (b->isDown()) s |= 0x4;
  if (b->hasFocus()) s |= 0x8;
  return s;
}
// Changes only the pressed look; no click is generated and the parent hears nothing.
void CButton::SetState(BOOL highlight) {
  if (auto* b = As<QAbstractButton>(this)) b->setDown(highlight != FALSE);
}
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  // The low 16 bits belong to the button and the high ones to the window, so 0x50010000 with style
  // 1 becomes 0x50010001 and visibility and the like survive. On the Qt side only the
  // default-button mark follows; the widget is not replaced by one of another type.
  info->style = (info->style & 0xFFFF0000u) | (style & 0xFFFF);
  if (auto* pb = As<QPushButton>(this)) pb->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
}
// Draws nothing itself; OnChildNotify calls it when WM_DRAWITEM comes back to the button.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Handles WM_DRAWITEM at the button instead of its parent and returns TRUE to mark it as done.
// Other messages go to the base class, and result may be null.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, result);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (result) *result = TRUE;
  return TRUE;
}

// The previous icon is not remembered, so the result is null every time, unlike with CStatic.
HICON CButton::SetIcon(HICON icon) {
  if (auto* b = As<QAbstractButton>(this)) b->setIcon(icon ? QIcon(QPixmap::fromImage(icon->image)) : QIcon());
  return nullptr;
}
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
  auto ref = orl::gui::RefOf(bitmap);
  if (auto* b = As<QAbstractButton>(this)) {
    b->setIcon(ref ? QIcon(QPixmap::fromImage(ref->image)) : QIcon());
    // Without this Qt would shrink a larger bitmap to its default icon size.
    if (ref) b->setIconSize(ref->image.size());
  }
  return nullptr;
}
