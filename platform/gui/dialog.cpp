// Dialogs from templates, the layer's window widgets and data exchange
// (dialog.h).
#include "platform/gui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/resources.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
using orl::gui::WidgetInfo;

namespace orl::gui {

// Holds the handle of the window whose UpdateData is currently moving data, and null when no
// exchange runs. UpdateData saves the previous value and puts it back, so one exchange can run
// inside another.
HWND g_lockoutNotify = nullptr;

namespace {

// A function-local static is built on first use, so a hook can be installed before this file's own
// globals are initialised.
ModalHook& TheModalHook() {
  static ModalHook h;
  return h;
}

}  // namespace

// The system-menu equivalent as a popup; a chosen item sends WM_SYSCOMMAND.
bool PopUpSystemMenu(QWidget* w, QPoint at) {
  // Returns true once the menu has been shown, even if the user dismisses it without choosing.
  // False means there was nothing to show, and contextMenuEvent then falls back to Qt's handling.
  WidgetInfo* info = InfoOf(w);
  CWnd* c = info ? info->permanent : nullptr;
  CMenu* m = c ? c->GetSystemMenu(FALSE) : nullptr;
  if (!m || m->GetMenuItemCount() == 0) return false;
  QMenu popup(w);
  for (int i = 0; i < m->GetMenuItemCount(); ++i) {
    UINT id = m->GetMenuItemID(i);
    std::string text;
    m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    // An item with id 0 is taken as a separator, so a real command cannot use that id here.
    if (id == 0) {
      popup.addSeparator();
      continue;
    }
    // QMenu takes text after a tab as a shortcut column, so the tab is replaced by spaces to keep
    // the label in one piece.
    QAction* a = popup.addAction(QString::fromStdString(text).replace(QLatin1Char('\t'), QLatin1String("    ")));
    a->setData(id);
    a->setEnabled(!(m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
  }
  // exec runs a nested event loop in which the window can be destroyed. Its record is therefore
  // looked up again before c is used.
  QAction* chosen = popup.exec(w->mapToGlobal(at));
  if (chosen && InfoOf(w)) c->SendMessage(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
  return true;
}

// Opens the system menu of the receiver's top-level window on Alt+Space, whichever child has the
// focus. Returns true only if a menu was shown, so otherwise the key can go on to its normal
// handling.
bool SystemMenuKey(QObject* receiver, QEvent* e) {
  if (e->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
  auto* k = static_cast<QKeyEvent*>(e);
  if (k->key() != Qt::Key_Space || !(k->modifiers() & Qt::AltModifier)) return false;
  QWidget* top = static_cast<QWidget*>(receiver)->window();
  WidgetInfo* info = top ? InfoOf(top) : nullptr;
  if (!info || !info->permanent) return false;
  return PopUpSystemMenu(top, QPoint(0, 0));
}

// Hands back the previous hook so that a caller can restore it later. An empty hook turns the
// feature off, since DoModal tests it before scheduling a call.
ModalHook SetModalHook(ModalHook hook) {
  ModalHook old = std::move(TheModalHook());
  TheModalHook() = std::move(hook);
  return old;
}

// Events of the program's own windows ------------------------------------------
bool RouteWidgetEvent(QWidget* w, QEvent* e) {
  // Translates a Qt event into a window message for the CWnd bound to the widget. True means the
  // event is used up and the widget must not process it further; false lets Qt's own handling run,
  // even if a message was sent.
  WidgetInfo* info = InfoOf(w);
  if (!info || !info->permanent || info->destroying) return false;
  CWnd* c = info->permanent;
  HWND h = CWnd::HandleOf(w);
  switch (e->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: case QEvent::MouseMove: {
      MSG m;
      if (!InputMessageFor(w, e, &m)) return false;
      // The handlers called below may delete the CWnd, so the token is taken first and read before
      // c is used again.
      auto life = c->LifeToken();
      SendSetCursor(w, m.message);
      // If setting the cursor destroyed the window, the event is reported as handled so that
      // event() does not go on to Qt's base class with a dead widget.
      if (!*life || !InfoOf(w)) return true;
      // Without a message map entry the event is left to Qt, which can then offer it to the parent
      // widget.
      if (!c->FindMessageEntry(m.message, 0, 0)) return false;
      c->SendMessage(m.message, m.wParam, m.lParam);
      return true;
    }
    case QEvent::Wheel: {
      if (!c->FindMessageEntry(WM_MOUSEWHEEL, 0, 0)) return false;
      auto* we = static_cast<QWheelEvent*>(e);
      QPoint g = we->globalPosition().toPoint();
      // The wheel delta goes in the high word and the key flags in the low word stay 0. The
      // position is in screen coordinates, unlike that of a drop, which is relative to the widget.
      c->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, we->angleDelta().y()), MAKELPARAM(g.x(), g.y()));
      return true;
    }
    case QEvent::KeyPress: case QEvent::KeyRelease: {
      MSG m;
      if (!InputMessageFor(w, e, &m)) return false;
      bool handled = false;
      auto life = c->LifeToken();
      if (c->FindMessageEntry(m.message, 0, 0)) {
        c->SendMessage(m.message, m.wParam, m.lParam);
        handled = true;
      }
      // A key press can produce two messages: the key message first, then WM_CHAR with the first
      // UTF-16 unit of the text. Keys without text, such as the arrows, give no WM_CHAR. If the
      // first handler destroyed the window, handled is already true and c is not touched.
      auto* k = static_cast<QKeyEvent*>(e);
      if (*life && e->type() == QEvent::KeyPress && !k->text().isEmpty() && c->FindMessageEntry(WM_CHAR, 0, 0)) {
        c->SendMessage(WM_CHAR, static_cast<WPARAM>(k->text().at(0).unicode()), m.lParam);
        handled = true;
      }
      return handled;
    }
    // Moves, focus changes, show and hide are only reported to the program. Returning false keeps
    // Qt's own processing of them, which it needs for its internal state.
    case QEvent::Move:
      c->SendMessage(WM_MOVE, 0, MAKELPARAM(w->x(), w->y()));
      return false;
    case QEvent::FocusIn:
      c->SendMessage(WM_SETFOCUS, 0, 0);
      return false;
    case QEvent::FocusOut:
      c->SendMessage(WM_KILLFOCUS, 0, 0);
      return false;
    case QEvent::Show:
    case QEvent::Hide:
      c->SendMessage(WM_SHOWWINDOW, e->type() == QEvent::Show, 0);
      return false;
    case QEvent::ContextMenu: {
      if (!c->FindMessageEntry(WM_CONTEXTMENU, 0, 0)) return false;
      QPoint g = static_cast<QContextMenuEvent*>(e)->globalPos();
      c->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(h), MAKELPARAM(g.x(), g.y()));
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves both.
      // Each must be accepted, or Qt will not deliver the later drop.
      auto* de = static_cast<QDropEvent*>(e);
      if (info->acceptFiles && de->mimeData()->hasUrls()) {
        de->acceptProposedAction();
        return true;
      }
      return false;
    }
    case QEvent::Drop: {
      auto* de = static_cast<QDropEvent*>(e);
      if (!info->acceptFiles) return false;
      std::vector<std::string> files;
      // URLs that are not local files are dropped from the list. If nothing remains, the drop is
      // left unaccepted and no message is made.
      for (const QUrl& u : de->mimeData()->urls())
        if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
      if (files.empty()) return false;
      QPoint p = de->position().toPoint();
      HDROP drop = MakeDropList(files, POINT{p.x(), p.y()});
      // This goes through PostToQueue, not SendMessage as in the other cases, so the program's
      // work on the files is kept out of the drag-and-drop event.
      PostToQueue(h, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
      de->acceptProposedAction();
      return true;
    }
    default:
      return false;
  }
}

// Canvas windows ------------------------------------------------------------
CanvasWidget::CanvasWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  // paintEvent covers the widget with the stored surface, so Qt need not clear the background
  // first. Mouse tracking delivers moves with no button held, and the focus policy gives focus on
  // a click but not on Tab.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

// Messages are tried first. A close request is then turned into SC_CLOSE and ignored as far as Qt
// is concerned, so the program decides whether the window goes away.
bool CanvasWidget::event(QEvent* e) {
  if (RouteWidgetEvent(this, e)) return true;
  if (e->type() == QEvent::Close) {
    WidgetInfo* info = InfoOf(this);
    if (info && info->permanent && !info->destroying) {
      e->ignore();
      info->permanent->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    }
  }
  return QWidget::event(e);
}

// The window's pixels live in info->surface, which has to match the widget's size before WM_SIZE
// tells the program about the change.
void CanvasWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  WidgetInfo* info = InfoOf(this);
  if (!info) return;
  // A QImage with a zero side is null and cannot be painted on, so each side is at least 1.
  QSize s(std::max(1, width()), std::max(1, height()));
  if (info->surface.size() != s) {
    // The old picture is kept at the top left. Growing from 100x50 to 120x50 leaves a white strip
    // 20 pixels wide on the right until the next paint; shrinking cuts off what no longer fits.
    QImage grown(s, QImage::Format_RGB32);
    grown.fill(Qt::white);
    QPainter p(&grown);
    p.drawImage(0, 0, info->surface);
    p.end();
    info->surface = grown;
    // The whole window is marked for erasing and painting, because layouts often depend on the
    // size and not just on the new strip.
    info->invalid = QRegion(rect());
    info->erase = true;
  }
  if (!info->permanent) return;
  CRect client;
  info->permanent->GetClientRect(&client);
  info->permanent->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
}

// Brings the stored surface up to date by sending WM_ERASEBKGND, if an erase is pending, and then
// WM_PAINT. It does nothing when no part is invalid. The painting flag stops a handler that
// triggers another paint from entering here again.
void PaintSurface(QWidget* w) {
  WidgetInfo* info = InfoOf(w);
  if (!info || info->invalid.isEmpty() || !info->permanent || info->painting) return;
  CWnd* c = info->permanent;
  auto life = c->LifeToken();
  info->painting = true;
  if (info->erase) {
    // The background is erased only where the window is invalid: what was
    // drawn on the rest of the surface stays.
    CClientDC dc(c);
    DcTarget::LimitToRegion(dc, info->invalid);
    c->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    // The erase handler may have destroyed the window, so the record is fetched again instead of
    // reusing the old pointer.
    if ((info = InfoOf(w))) info->erase = false;
  }
  if (*life && InfoOf(w)) c->SendMessage(WM_PAINT, 0, 0);
  // The invalid region is cleared only after WM_PAINT, because the handler's device context may
  // need it for clipping.
  if ((info = InfoOf(w))) {
    info->invalid = QRegion();
    info->painting = false;
  }
}

// When nothing is invalid, for example after another window moved away, this only copies the
// surface and the program is not asked to draw.
void CanvasWidget::paintEvent(QPaintEvent*) {
  PaintSurface(this);
  if (WidgetInfo* info = InfoOf(this)) {
    QPainter p(this);
    p.drawImage(0, 0, info->surface);
  }
}

// Dialog windows ------------------------------------------------------------
DialogWidget::DialogWidget(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

static void ApplyDialogColors(QWidget* w) {
  WidgetInfo* info = InfoOf(w);
  if (!info || !info->permanent) return;
  // This memory DC is never drawn on. It carries the default colours to the WM_CTLCOLORDLG handler
  // and brings back the text colour the handler sets.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
  auto hb = reinterpret_cast<HBRUSH>(info->permanent->SendMessage(
      WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), reinterpret_cast<LPARAM>(CWnd::HandleOf(w))));
  if (!InfoOf(w)) return;
  auto ref = RefOf(hb);
  QPalette pal = w->palette();
  QPalette want = pal;
  // Only a solid brush has one colour that fits the palette. With another brush, or none, the
  // current background stays and just the text colour can change.
  if (ref && ref->brush.lbStyle == BS_SOLID) {
    want.setColor(QPalette::Window, ToQColor(ref->brush.lbColor));
    want.setColor(QPalette::Button, ToQColor(ref->brush.lbColor));
  }
  want.setColor(QPalette::WindowText, ToQColor(dc.GetTextColor()));
  // This runs before each paint, and setPalette itself causes a repaint. Setting it only on a real
  // change keeps the dialog from repainting without end.
  if (want != pal) {
    w->setPalette(want);
    w->setAutoFillBackground(true);
  }
}

// Colours are refreshed before the event is handled, so a paint already uses the handler's latest
// answer.
bool DialogWidget::event(QEvent* e) {
  if (e->type() == QEvent::Paint || e->type() == QEvent::Polish) ApplyDialogColors(this);
  if (RouteWidgetEvent(this, e)) return true;
  return QDialog::event(e);
}

void DialogWidget::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  WidgetInfo* info = InfoOf(this);
  if (!info || !info->permanent || info->painting) return;
  // QDialog has already drawn the background, so WM_PAINT is sent only to dialogs whose message
  // map has an entry for it. The painting flag blocks re-entry while the handler runs.
  if (!info->permanent->FindMessageEntry(WM_PAINT, 0, 0)) return;
  info->painting = true;
  info->permanent->SendMessage(WM_PAINT, 0, 0);
  if ((info = InfoOf(this))) info->painting = false;
}

void DialogWidget::keyPressEvent(QKeyEvent* e) {
  WidgetInfo* info = InfoOf(this);
  CWnd* c = info ? info->permanent : nullptr;
  if (!c) return QDialog::keyPressEvent(e);
  if (e->key() == Qt::Key_Space && (e->modifiers() & Qt::AltModifier)) {
    PopUpSystemMenu(this, QPoint(0, 0));
    return;
  }
  // Escape becomes the IDCANCEL command and closes nothing by itself, so an override of OnCancel
  // can keep the dialog open.
  if (e->key() == Qt::Key_Escape) {
    c->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  // Qt sets KeypadModifier for the Enter key of the number pad, so that one is allowed. Enter with
  // Ctrl, Shift or Alt is not treated as the default action.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
    // The focused push button, else the dialog's default button, else IDOK.
    int id = IDOK;
    QWidget* button = nullptr;
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    // The focused widget is looked up for the whole application, so it must also lie inside this
    // dialog before its id is used.
    if (focused && isAncestorOf(focused) && InfoOf(focused)) {
      button = focused;
      id = InfoOf(focused)->id;
    } else if (info->defId) {
      id = info->defId;
      CWnd* b = c->GetDlgItem(id);
      button = b ? b->GetWidget() : nullptr;
    }
    // If the chosen button is disabled, Enter does nothing and does not fall through to IDOK.
    if (button && !button->isEnabled()) return;
    c->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(CWnd::HandleOf(button)));
    return;
  }
  // QWidget's handler is called and not QDialog's, which would apply its own rules for Enter and
  // Escape.
  QWidget::keyPressEvent(e);
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* e) {
  // A right click on the dialog's own surface opens its system menu (the
  // title bar belongs to the window manager, when there is one).
  if (!PopUpSystemMenu(this, e->pos())) QDialog::contextMenuEvent(e);
}

// Qt is never allowed to close the dialog itself. The request goes to the program as SC_CLOSE,
// unless the window is already being destroyed.
void DialogWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  WidgetInfo* info = InfoOf(this);
  if (info && info->permanent && !info->destroying) info->permanent->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Qt's reject and accept only send the matching command here. The dialog really ends in EndDialog,
// which calls done directly and so does not come back through these two.
void DialogWidget::reject() {
  WidgetInfo* info = InfoOf(this);
  if (info && info->permanent) info->permanent->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void DialogWidget::accept() {
  WidgetInfo* info = InfoOf(this);
  if (info && info->permanent) info->permanent->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

}  // namespace orl::gui

// ------------------------------------------------------------ CDialog
ORL_IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;
// Only remembers the template and parent. The window is made later by DoModal or Create.
CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent) {}
CDialog::~CDialog() = default;

// Builds the window and its controls, then runs OnInitDialog. It fails for an unknown template,
// when a window already exists, or when OnInitDialog destroyed the window. The controls must exist
// before OnInitDialog, since its data exchange looks them up by id.
BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent) {
  const orl::res::DialogTemplate* tpl = orl::res::FindDialog(templateId);
  if (!tpl || m_hWnd) return FALSE;
  QWidget* pw = parent ? parent->GetWidget() : nullptr;
  Qt::WindowFlags flags = Qt::Dialog;
  // The system menu and the minimise and maximise buttons count only together with a caption. A
  // template without WS_CAPTION gets a frameless window whatever its other bits say.
  if (tpl->style & WS_CAPTION) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (tpl->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (tpl->style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (tpl->style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  if (tpl->exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  auto* w = new orl::gui::DialogWidget(pw ? pw->window() : nullptr, flags);
  AttachWidget(w, true);
  WidgetInfo* info = InfoOf(w);
  info->dialog = true;
  info->style = tpl->style;
  info->exStyle = tpl->exStyle;
  info->text = tpl->caption;
  w->setWindowTitle(QString::fromStdString(tpl->caption));

  // The base units turn template units into pixels for this font. They are kept in the dialog
  // because MapDialogRect needs the same ones later.
  orl::gui::DialogBaseUnits bu = orl::gui::BaseUnitsFor(tpl->faceName, tpl->pointSize);
  m_baseX = bu.cx, m_baseY = bu.cy;
  // Points become pixels at 96 per inch, and the minus sign asks for character height instead of
  // cell height. For 8 points, MulDiv(8, 96, 72) rounds 10.67 to 11, giving a height of -11.
  m_dialogFont.CreateFont(-MulDiv(tpl->pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          tpl->faceName.c_str());
  orl::gui::GdiRef font = orl::gui::RefOf(m_dialogFont.m_hObject);
  info->font = font;
  w->setFont(orl::gui::QtFontFor(font->font, font->font.lfHeight));

  RECT r = orl::gui::DluToPixels(bu, tpl->x, tpl->y, tpl->cx, tpl->cy);
  QSize size(r.right - r.left, r.bottom - r.top);
  // Only a template with WS_THICKFRAME can be resized by the user; others are fixed at the
  // template's size.
  if (tpl->style & WS_THICKFRAME) w->resize(size);
  else w->setFixedSize(size);
  // The template position counts from the top left of the parent's top-level window, or from the
  // screen origin when there is no parent or DS_ABSALIGN is set.
  QPoint origin = pw ? pw->window()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
  if (tpl->style & DS_ABSALIGN) origin = QPoint(0, 0);
  w->move(origin + QPoint(r.left, r.top));
  COLORREF bk, text;
  if (orl::gui::DialogColors(&bk, &text)) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, orl::gui::ToQColor(bk));
    pal.setColor(QPalette::Button, orl::gui::ToQColor(bk));
    pal.setColor(QPalette::WindowText, orl::gui::ToQColor(text));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
  }
  for (const orl::res::DialogItem& item : tpl->items) {
    orl::gui::CreateTemplateControl(w, item, bu, font);
    std::string cls = item.className;
    // The class name is lowered so that "Button" and "BUTTON" both match the comparison below.
    for (char& ch : cls) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!item.initItems.empty()) {
      CWnd* control = GetDlgItem(item.id);
      // Initial items are added only to combo boxes and list boxes; for another kind of control
      // they are ignored.
      if (auto* combo = dynamic_cast<CComboBox*>(control))
        for (const std::string& text : item.initItems) combo->AddString(text.c_str());
      else if (auto* list = dynamic_cast<CListBox*>(control))
        for (const std::string& text : item.initItems) list->AddString(text.c_str());
    }
    // Enter falls back to this id in keyPressEvent. If a template marks several default buttons,
    // the last one wins.
    if (cls == "button" && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) info->defId = item.id;
  }
  if (tpl->exStyle & WS_EX_ACCEPTFILES) DragAcceptFiles(TRUE);
  if (tpl->style & DS_CENTER) CenterWindow();
  OnSetFont(&m_dialogFont);
  // OnInitDialog may end, destroy or even delete the dialog, so both the token and the handle are
  // checked before members are used again.
  auto life = m_alive;
  BOOL focusDefault = OnInitDialog();
  if (!*life || !m_hWnd) return FALSE;
  // TRUE asks for focus on the first usable tab stop; an override that sets the focus itself
  // returns FALSE. The test is isHidden and not isVisible, because no child counts as visible
  // before the dialog is shown.
  if (focusDefault) {
    for (CWnd* c : GetChildren()) {
      QWidget* cw = c->GetWidget();
      if ((c->GetStyle() & WS_TABSTOP) && cw && cw->isEnabled() && !cw->isHidden()) {
        cw->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  return TRUE;
}

void CDialog::OnSetFont(CFont*) {}

// Fills the controls from the members. An override that does not call this one has to do its own
// UpdateData(FALSE).
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// Creates the window, runs Qt's modal loop until EndDialog, destroys the window and returns the
// result. It returns -1 if creation fails without a result or the object is deleted meanwhile.
int CDialog::DoModal() {
  CWnd* parent = m_pParentWnd;
  if (!parent) {
    CWnd* main = AfxGetMainWnd();
    // The main window serves as the default parent, except when this dialog is itself the main
    // window and would become its own parent.
    if (main != this && main && main->m_hWnd) parent = main;
  }
  m_nModalResult = -1;
  // Set before creation so that EndDialog called from OnInitDialog counts as modal. That call
  // clears the flag and stores the result, so the loop below is skipped and the result is still
  // returned.
  m_inModal = true;
  auto life = m_alive;
  if (!CreateFromTemplate(m_nIDTemplate, parent)) {
    if (*life) m_inModal = false;
    return *life ? m_nModalResult : -1;
  }
  auto* w = static_cast<orl::gui::DialogWidget*>(GetWidget());
  if (w && m_inModal) {
    w->inModalLoop = true;
    if (orl::gui::ModalHook hook = orl::gui::TheModalHook()) {
      QPointer<QWidget> guard(w);
      // A zero timer fires once the loop started by exec is running, so the hook sees a live modal
      // dialog. The widget is the timer's context, and the guards cover a dialog that ended before
      // the timer fired.
      QTimer::singleShot(0, w, [this, hook, guard, life]() {
        if (guard && *life && m_hWnd) hook(*this);
      });
    }
    w->exec();
  }
  if (!*life) return -1;
  m_inModal = false;
  // Copied before DestroyWindow, because its message handlers may change or delete this object.
  int result = m_nModalResult;
  if (m_hWnd) DestroyWindow();
  return result;
}

// Makes a modeless dialog, shown at once only if the style asks for WS_VISIBLE. m_inModal stays
// unset, so EndDialog merely hides such a window and its owner must destroy it.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  if (!CreateFromTemplate(templateId, parent ? parent : m_pParentWnd)) return FALSE;
  if (GetStyle() & WS_VISIBLE || (orl::res::FindDialog(templateId)->style & WS_VISIBLE)) ShowWindow(SW_SHOW);
  return TRUE;
}

// Inside the modal loop this stops exec through done. During OnInitDialog it only records the
// result and clears the flag. For a modeless dialog it hides the window. Clearing the flags first
// keeps done from being called twice.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  auto* w = static_cast<orl::gui::DialogWidget*>(GetWidget());
  if (m_inModal) {
    m_inModal = false;
    if (w && w->inModalLoop) {
      w->inModalLoop = false;
      w->done(result);
    }
  } else if (w) {
    w->hide();
  }
}

BOOL CDialog::IsModal() const { return m_inModal; }

void CDialog::OnOK() {
  // When a field fails validation, the user has already seen the message and the dialog stays
  // open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::PaintMinimised(HICON icon) {
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  CRect r;
  GetClientRect(&r);
  // Centres the icon with the odd pixel rounded in: a client width of 36 and an icon width of 32
  // give (36 - 32 + 1) / 2 = 2.
  dc.DrawIcon((r.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2, (r.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2,
              icon);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// WM_CLOSE becomes the IDCANCEL command, so closing the window and pressing Cancel both end in
// OnCancel. The base class does not see the message and so cannot destroy the window.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

// The id is kept in two places: the record, which decides what Enter does, and Qt's default flag,
// which draws the button as default. Both must change together.
void CDialog::SetDefID(UINT id) {
  if (WidgetInfo* info = InfoOf(m_hWnd)) info->defId = static_cast<int>(id);
  for (CWnd* c : GetChildren())
    if (auto* b = qobject_cast<QPushButton*>(c->GetWidget())) b->setDefault(c->GetDlgCtrlID() == static_cast<int>(id));
}

DWORD CDialog::GetDefID() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info || !info->defId) return 0;
  // The high word tells a set id from none: id 1 gives 0x534B0001, while a dialog without a
  // default returns 0.
  return static_cast<DWORD>(MAKELPARAM(info->defId, 0x534B));  // DC_HASDEFID in the high word
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control) return;
  if (QWidget* w = control->GetWidget()) {
    w->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the user's typing replace the old value.
    if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
  }
}

void CDialog::NextDlgCtrl() const {
  QWidget* f = QApplication::focusWidget();
  // Nothing happens when the focus lies outside this dialog, so the call cannot pull the focus
  // away from another window.
  if (f && GetWidget() && GetWidget()->isAncestorOf(f)) f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}
void CDialog::PrevDlgCtrl() const {
  QWidget* f = QApplication::focusWidget();
  if (f && GetWidget() && GetWidget()->isAncestorOf(f)) f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}

// Converts in place from template units to pixels. The base units are set in CreateFromTemplate,
// so the dialog must have been created first.
void CDialog::MapDialogRect(LPRECT r) const {
  if (!r) return;
  orl::gui::DialogBaseUnits bu{m_baseX, m_baseY};
  *r = orl::gui::DluToPixels(bu, r->left, r->top, r->right - r->left, r->bottom - r->top);
}

// ------------------------------------------------------------ data exchange
CDataExchange::CDataExchange(CWnd* dlg, BOOL save) : m_bSaveAndValidate(save), m_pDlgWnd(dlg) {}

CWnd* CDataExchange::PrepareCtrl(int id) {
  // The id is stored even if the control does not exist. Fail and DDV_MaxChars use it to find the
  // control, so a DDV_ call must directly follow the DDX_ call for its field.
  m_idLastControl = id;
  m_bEditLastControl = FALSE;
  return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(id) : nullptr;
}

CWnd* CDataExchange::PrepareEditCtrl(int id) {
  CWnd* c = PrepareCtrl(id);
  // Set after PrepareCtrl, which resets it to FALSE.
  m_bEditLastControl = TRUE;
  return c;
}

// Marks the exchange as failed and returns normally, without throwing. The rest of DoDataExchange
// still runs, so a helper that moves or checks a value has to test m_bFailed first.
void CDataExchange::Fail() {
  m_bFailed = TRUE;
  if (!m_pDlgWnd) return;
  if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
    if (QWidget* w = c->GetWidget()) {
      w->setFocus(Qt::OtherFocusReason);
      if (auto* le = qobject_cast<QLineEdit*>(w)) le->selectAll();
    }
  }
}

// TRUE moves control contents into the members, FALSE the other way. There is no rollback: if the
// third field fails, the first two members already hold their new values.
BOOL CWnd::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  HWND old = orl::gui::g_lockoutNotify;
  orl::gui::g_lockoutNotify = m_hWnd;
  auto life = m_alive;
  DoDataExchange(&dx);
  // The marker is put back only if it is still this window's and the object lives. dx is on the
  // stack, so the result can be read either way.
  if (*life && orl::gui::g_lockoutNotify == m_hWnd) orl::gui::g_lockoutNotify = old;
  return !dx.m_bFailed;
}

namespace {

void FailWith(CDataExchange* dx, const std::string& text) {
  // Only the first failure shows a message. The box comes before Fail, so the focus lands on the
  // bad field after the box has closed.
  if (dx->m_bFailed) return;
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
  dx->Fail();
}

std::string Range(const char* format, const std::string& a, const std::string& b) {
  CString out;
  const LPCTSTR args[] = {a.c_str(), b.c_str()};
  AfxFormatStrings(out, format, args, 2);
  return out.str();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A whole integer with optional blanks around it; false on anything else
// or when it does not fit in [lo, hi].
bool ParseInteger(const std::string& s, long long lo, long long hi, long long* out) {
  size_t i = 0, n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  // For " -12 " the blanks are skipped, neg is set, the digits give 12 and the result is -12. A
  // sign with no digit after it is refused.
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i] == '-', ++i;
  if (i >= n || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  long long v = 0;
  for (; i < n && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    v = v * 10 + (s[i] - '0');
    // Stops long digit strings before v can overflow. The limit lies well above the 32-bit ranges
    // the callers pass, so no acceptable value is lost.
    if (v > (1LL << 40)) return false;
  }
  while (i < n && IsBlank(s[i])) ++i;
  // Anything left after the trailing blanks, as in "12a" or "1 2", makes the whole text invalid.
  if (i != n) return false;
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ParseReal(const std::string& s, double* out) {
  const char* p = s.c_str();
  while (IsBlank(*p)) ++p;
  if (!*p) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value must be
  // removed first.
  errno = 0;
  double v = std::strtod(p, &end);
  // Refuses text with no number, a value out of range such as "1e400", and the words "inf" and
  // "nan", which strtod would accept.
  if (end == p || errno == ERANGE || !std::isfinite(v)) return false;
  while (IsBlank(*end)) ++end;
  if (*end) return false;
  *out = v;
  return true;
}

std::string FormatG(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

const char* const kParseInt = "Please enter an integer.";
const char* const kParseUInt = "Please enter a positive integer.";
const char* const kParseReal = "Please enter a number.";
// AfxFormatStrings replaces %1 and %2 with the bounds, so a translated text may put them in
// another order.
const char* const kParseIntRange = "Please enter an integer between %1 and %2.";
const char* const kParseRealRange = "Please enter a number between %1 and %2.";
const char* const kParseStringSize = "Please enter no more than %1 characters.";

// Shared by the integer forms of DDX_Text. The range check happens in ParseInteger on the wide
// value, so the cast to T loses nothing. On failure the member keeps its old value.
template <class T>
void TextInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi, const std::string& failText) {
  if (dx->m_bFailed) return;
  CWnd* c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    long long v;
    if (!ParseInteger(c->GetWindowText(), lo, hi, &v)) return FailWith(dx, failText);
    value = static_cast<T>(v);
  } else {
    c->SetWindowText(std::to_string(static_cast<long long>(value)));
  }
}

template <class T>
void TextReal(CDataExchange* dx, int id, T& value, int digits) {
  if (dx->m_bFailed) return;
  CWnd* c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    double v;
    if (!ParseReal(c->GetWindowText(), &v)) return FailWith(dx, kParseReal);
    // A double can hold values beyond the largest float, about 3.4e38; those are refused before
    // the narrowing cast.
    if (sizeof(T) == sizeof(float) && std::fabs(v) > 3.402823466e38) return FailWith(dx, kParseReal);
    value = static_cast<T>(v);
  } else {
    c->SetWindowText(FormatG(value, digits));
  }
}

// The radio buttons of the group that starts at the control `first`.
std::vector<CWnd*> RadioGroup(CWnd* dlg, CWnd* first) {
  // Walks the children from first up to the next control with WS_GROUP. Other controls in between
  // are skipped without ending the group. If first is not among the children, the result is empty.
  std::vector<CWnd*> kids = dlg->GetChildren(), group;
  auto it = std::find(kids.begin(), kids.end(), first);
  for (; it != kids.end(); ++it) {
    if (it != kids.begin() && *it != first && ((*it)->GetStyle() & WS_GROUP)) break;
    if (qobject_cast<QRadioButton*>((*it)->GetWidget())) group.push_back(*it);
  }
  return group;
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
  if (dx->m_bFailed) return;
  CWnd* c = dx->PrepareEditCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) value = c->GetWindowText();
  else c->SetWindowText(value);
}
void DDX_Text(CDataExchange* dx, int id, int& v) { TextInteger(dx, id, v, INT32_MIN, INT32_MAX, kParseInt); }
// long keeps the 32-bit range, so text above 2147483647 is refused even where long has 64 bits.
void DDX_Text(CDataExchange* dx, int id, long& v) { TextInteger(dx, id, v, INT32_MIN, INT32_MAX, kParseInt); }
void DDX_Text(CDataExchange* dx, int id, UINT& v) { TextInteger(dx, id, v, 0, UINT32_MAX, kParseUInt); }
void DDX_Text(CDataExchange* dx, int id, short& v) {
  TextInteger(dx, id, v, -32768, 32767, Range(kParseIntRange, "-32768", "32767"));
}
void DDX_Text(CDataExchange* dx, int id, BYTE& v) { TextInteger(dx, id, v, 0, 255, Range(kParseIntRange, "0", "255")); }
// Six digits suit a float: 0.1f shows as 0.1, whereas 15 digits would show 0.100000001490116.
void DDX_Text(CDataExchange* dx, int id, float& v) { TextReal(dx, id, v, 6); }
void DDX_Text(CDataExchange* dx, int id, double& v) { TextReal(dx, id, v, 15); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  CWnd* c = dx->PrepareCtrl(id);
  if (!c) return;
  if (dx->m_bSaveAndValidate) value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
  else dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

// The value is the zero-based place of the checked button in its group, or -1 when none is
// checked. The id must be that of the group's first button.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
  if (dx->m_bFailed) return;
  CWnd* first = dx->PrepareCtrl(id);
  if (!first) return;
  std::vector<CWnd*> group = RadioGroup(dx->m_pDlgWnd, first);
  if (dx->m_bSaveAndValidate) value = -1;
  for (size_t i = 0; i < group.size(); ++i) {
    auto* rb = qobject_cast<QRadioButton*>(group[i]->GetWidget());
    if (dx->m_bSaveAndValidate) {
      if (rb->isChecked()) value = static_cast<int>(i);
    } else {
      WidgetInfo* info = InfoOf(group[i]->m_hWnd);
      // quiet is a counter, raised for the length of this change and lowered after it, so the two
      // steps must stay balanced. The record is fetched again because setChecked can run other
      // code.
      if (info) ++info->quiet;
      bool excl = rb->autoExclusive();
      // Qt refuses to uncheck the checked button of an auto-exclusive group. Without switching
      // this off, a value of -1 could not clear the group.
      rb->setAutoExclusive(false);
      rb->setChecked(static_cast<int>(i) == value);
      rb->setAutoExclusive(excl);
      if ((info = InfoOf(group[i]->m_hWnd))) --info->quiet;
    }
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  if (dx->m_bFailed) return;
  auto* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) index = c->GetCurSel();
  else c->SetCurSel(index);
}

// When loading, a matching item is selected, and if none is found the value is written as plain
// text. The search starts at -1, which means from the first item. Saving takes whatever text the
// box shows.
static void ComboString(CDataExchange* dx, int id, std::string& value, bool exact) {
  if (dx->m_bFailed) return;
  auto* c = dynamic_cast<CComboBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    value = c->GetWindowText();
    return;
  }
  int i = exact ? c->FindStringExact(-1, value.c_str()) : c->FindString(-1, value.c_str());
  if (i != CB_ERR) c->SetCurSel(i);
  else c->SetWindowText(value);
}
void DDX_CBString(CDataExchange* dx, int id, std::string& value) { ComboString(dx, id, value, false); }
void DDX_CBStringExact(CDataExchange* dx, int id, std::string& value) { ComboString(dx, id, value, true); }

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  if (dx->m_bFailed) return;
  auto* c = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) index = c->GetCurSel();
  else c->SetCurSel(index);
}

void DDX_LBString(CDataExchange* dx, int id, std::string& value) {
  if (dx->m_bFailed) return;
  auto* c = dynamic_cast<CListBox*>(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    int i = c->GetCurSel();
    // Cleared first, so the value is empty when nothing is selected.
    value.clear();
    if (i != LB_ERR) c->GetText(i, value);
  } else {
    c->SelectString(-1, value.c_str());
  }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // The first exchange binds the member to the control; later UpdateData calls find the handle set
  // and leave it alone.
  if (control.m_hWnd) return;
  CWnd* c = dx->PrepareCtrl(id);
  if (c) control.SubclassWindow(c->m_hWnd);
}

// When loading, it limits what can be typed into the last prepared edit control. When saving, it
// compares the length in bytes with count; a value exactly count long passes.
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int count) {
  if (dx->m_bFailed) return;
  if (!dx->m_bSaveAndValidate) {
    if (auto* e = dynamic_cast<CEdit*>(dx->m_pDlgWnd->GetDlgItem(dx->m_idLastControl))) e->LimitText(count);
    return;
  }
  if (static_cast<int>(value.size()) > count) {
    CString out;
    std::string n = std::to_string(count);
    const LPCTSTR args[] = {n.c_str()};
    AfxFormatStrings(out, kParseStringSize, args, 1);
    FailWith(dx, out.str());
  }
}

// Bounds are inclusive and checked only when saving. DDX_Text has stored the number by then, so
// after a failure here the member holds the refused value.
void DDV_MinMaxInt(CDataExchange* dx, int v, int lo, int hi) {
  if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
  if (v < lo || v > hi) FailWith(dx, Range(kParseIntRange, std::to_string(lo), std::to_string(hi)));
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT v, UINT lo, UINT hi) {
  if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
  if (v < lo || v > hi) FailWith(dx, Range(kParseIntRange, std::to_string(lo), std::to_string(hi)));
}
void DDV_MinMaxLong(CDataExchange* dx, long v, long lo, long hi) {
  if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
  if (v < lo || v > hi) FailWith(dx, Range(kParseIntRange, std::to_string(lo), std::to_string(hi)));
}
void DDV_MinMaxFloat(CDataExchange* dx, float v, float lo, float hi) {
  if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
  // The bounds are printed with 6 digits, as DDX_Text shows a float, so message and field look
  // alike.
  if (v < lo || v > hi) FailWith(dx, Range(kParseRealRange, FormatG(lo, 6), FormatG(hi, 6)));
}
void DDV_MinMaxDouble(CDataExchange* dx, double v, double lo, double hi) {
  if (dx->m_bFailed || !dx->m_bSaveAndValidate) return;
  if (v < lo || v > hi) FailWith(dx, Range(kParseRealRange, FormatG(lo, 15), FormatG(hi, 15)));
}

// CString forms.
namespace {
// Lets the std::string functions work on a CString: copy out, run f, copy back. The copy back
// happens in both directions, so a load or a failed save rewrites the same text.
template <class F>
void WithString(CString& value, F f) {
  std::string s = value.str();
  f(s);
  value = CString(std::move(s));
}
}  // namespace
// Inside the lambda s is a std::string, so the call picks the std::string overload and not this
// function again.
void DDX_Text(CDataExchange* dx, int id, CString& v) { WithString(v, [&](std::string& s) { DDX_Text(dx, id, s); }); }
void DDX_CBString(CDataExchange* dx, int id, CString& v) { WithString(v, [&](std::string& s) { DDX_CBString(dx, id, s); }); }
void DDX_CBStringExact(CDataExchange* dx, int id, CString& v) {
  WithString(v, [&](std::string& s) { DDX_CBStringExact(dx, id, s); });
}
void DDX_LBString(CDataExchange* dx, int id, CString& v) { WithString(v, [&](std::string& s) { DDX_LBString(dx, id, s); }); }
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) { DDV_MaxChars(dx, value.str(), count); }
