// Messages: the message maps, the posted-message queue and the dispatch of
// Qt events and messages to a window's handlers (wnd.h).
#include "platform/gui/wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/gui/app.h"
#include "platform/gui/cmdui.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
namespace orl::gui {
// WM_SETTEXT's default: the text shown and kept.
void SetTextNow(CWnd* c, LPCTSTR text);
}  // namespace orl::gui
using orl::gui::WidgetInfo;


// ------------------------------------------------------------ message maps
ORL_IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  // FindMessageEntry stops at an entry whose pfn is null, so a message table must end with one
  // like this. Without it the search would run past the array.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  // The null base getter ends the walk over the maps; this is the root that the maps of derived
  // classes lead back to.
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Searches the object's own map first and then each base map, so a derived class's entry hides a
// base entry for the same message. Within one map the earlier entry wins. Null means no class in
// the chain handles the message.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message) continue;
      // Commands and notifications must also match the code and fall in the entry's id range, both
      // ends included: an entry for 100 to 110 takes id 105 but not 111. For other messages the
      // code and id arguments are ignored.
      if (message == WM_COMMAND || message == WM_NOTIFY || message == OCM_NOTIFY) {
        if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
      } else {
        return e;
      }
    }
  }
  return nullptr;
}

// Finds and runs the command entry for this id and code. A non-null handlerInfo turns the call
// into a question: the handler is looked up but not run.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, static_cast<UINT>(code), id);
  if (!e) return FALSE;
  if (handlerInfo) return TRUE;  // only asked whether a handler exists
  OrlMsgArgs a;
  a.message = WM_COMMAND;
  a.id = id;
  a.lParam = reinterpret_cast<LPARAM>(extra);  // the CCmdUI of an update handler
  if (code == CN_UPDATE_COMMAND_UI && extra) {
    // An update handler may pass the item on (ContinueRouting).
    auto* ui = static_cast<CCmdUI*>(extra);
    // Cleared before the call so that a value left by an earlier handler does not count. If this
    // handler sets it again, FALSE goes back and the caller keeps looking for another target.
    ui->m_bContinueRouting = FALSE;
    e->pfn(this, a);
    return !ui->m_bContinueRouting;
  }
  e->pfn(this, a);
  return TRUE;
}

namespace orl::msg {
// OnWndMsg finds the handler under WM_CTLCOLOR but leaves the real message in a.message, and the
// control kind is worked out from that here. The CTLCOLOR_ values follow the order of the
// messages: WM_CTLCOLOREDIT is one above WM_CTLCOLORMSGBOX, which gives 1, CTLCOLOR_EDIT. Outside
// that range the kind stays CTLCOLOR_STATIC.
LRESULT CallCtlColor(CCmdTarget* t, const OrlMsgArgs& a, HBRUSH (*call)(CCmdTarget*, CDC*, CWnd*, UINT)) {
  UINT kind = CTLCOLOR_STATIC;
  if (a.message >= WM_CTLCOLORMSGBOX && a.message <= WM_CTLCOLORSTATIC) kind = a.message - WM_CTLCOLORMSGBOX;
  HBRUSH b = call(t, CDC::FromHandle(reinterpret_cast<HDC>(a.wParam)),
                  CWnd::FromHandle(reinterpret_cast<HWND>(a.lParam)), kind);
  return reinterpret_cast<LRESULT>(b);
}
CWnd* WndFromWParam(WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); }
CWnd* ScrollBarOf(LPARAM l) { return CWnd::FromHandle(reinterpret_cast<HWND>(l)); }
// The cast gives null when the window's object is not a CListBox, so a handler must be ready for a
// null list.
CListBox* ListBoxOf(LPARAM l) { return dynamic_cast<CListBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(l))); }
CDC* DcFromWParam(WPARAM w) { return CDC::FromHandle(reinterpret_cast<HDC>(w)); }
}  // namespace orl::msg

// ------------------------------------------------------------ the queue
namespace orl::gui {

namespace {

// Qt keeps the types below QEvent::User for itself. This one is 1000 + 20306 = 21306, well under
// QEvent::MaxUser (65535).
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x4F52);

// A message waiting in Qt's event queue. The QPointer turns null when the widget is destroyed in
// the meantime, which the raw handle in msg cannot show.
struct PostedMessage : QEvent {
  PostedMessage() : QEvent(kPostedMessage) {}
  QPointer<QWidget> target;
  MSG msg;
};

class Pump : public QObject {
 public:
  // Runs when the event loop reaches a posted message. Returning true marks the event as handled
  // even when its message is dropped; Qt deletes the event afterwards.
  bool event(QEvent* e) override {
    if (e->type() != kPostedMessage) return QObject::event(e);
    auto* pm = static_cast<PostedMessage*>(e);
    // The widget may have been destroyed, or have lost its registration, since the message was
    // posted. Such a message is dropped, but a WM_DROPFILES still carries a drop handle that no
    // handler will now finish, so it is released here.
    if (!pm->target || !InfoOf(pm->target.data())) {
      if (pm->msg.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(pm->msg.wParam));
      return true;
    }
    Deliver(pm->msg);
    return true;
  }
};

// The pump is made on first use and belongs to the thread that makes that call, so Qt delivers
// posted messages on that thread's event loop. It must therefore be a thread that runs one.
Pump* ThePump() {
  static QPointer<Pump> pump;
  if (!pump) pump = new Pump;  // lives until the program ends
  return pump.data();
}

}  // namespace

// Queues the message and returns before any handler runs. A window handle is the QWidget pointer
// itself, hence the cast. With a null handle the target is null too, and the pump drops the
// message.
void PostToQueue(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* e = new PostedMessage;
  e->target = reinterpret_cast<QWidget*>(h);
  e->msg.hwnd = h;
  e->msg.message = message;
  e->msg.wParam = wParam;
  e->msg.lParam = lParam;
  e->msg.time = GetTickCount();
  // postEvent takes ownership of the event, so it must not be touched or deleted after this call.
  QCoreApplication::postEvent(ThePump(), e);
}

// Gives the message filters their turn before dispatch; true means the message was consumed. A
// thread object decides by its own PreTranslateMessage; without one the window tree is walked with
// no stop window, up to the top.
bool PreTranslate(MSG& msg) {
  if (CWinThread* t = AfxGetThread()) return t->PreTranslateMessage(&msg) != FALSE;
  return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

// Sends a queued message to its window object and drops the result, as nobody is waiting for it. A
// handle with no object is ignored.
void Dispatch(const MSG& msg) {
  CWnd* w = CWnd::FromHandle(msg.hwnd);
  if (!w) return;
  w->SendMessage(msg.message, msg.wParam, msg.lParam);
  if (msg.message == WM_DROPFILES) {
    // More messages follow a drop on the original platform; one more keeps
    // the message filter's pending work moving.
    PostToQueue(msg.hwnd, WM_NULL, 0, 0);
  }
}

// The message is not const because a filter receives its address and may change it; Dispatch then
// sends the changed version.
void Deliver(MSG& msg) {
  if (!PreTranslate(msg)) Dispatch(msg);
}

// Maps a Qt key to a virtual key code that always fits in one byte, so it can index the key state
// table. Letters, digits and F1 to F24 are runs in the same order on both sides: Key_F3 is two
// past Key_F1 and gives VK_F1 + 2 = 0x72.
UINT VirtualKeyFor(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<UINT>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<UINT>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    // The punctuation keys by the key, as the US layout names them (the
    // character comes with the key's text): a '.' is the period key, never
    // the Delete key 0x2E its code point would name; Shift+1 is '1' held
    // with Shift.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;     // VK_OEM_1
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;          // VK_OEM_PLUS
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;          // VK_OEM_COMMA
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;    // VK_OEM_MINUS
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;      // VK_OEM_PERIOD
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;      // VK_OEM_2
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;  // VK_OEM_3
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default:
      // Other printable characters name no key of their own.
      if (k > 0x20 && k < 0x7F) return 0;
      return static_cast<UINT>(k & 0xFF);
  }
}

static WPARAM MouseFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

namespace {
// Keys other than Shift, Ctrl and Alt held down, as the window system's
// key input reported them (GetKeyState, GetKeyboardState).
bool g_keysDown[256] = {};
}  // namespace

// Codes of 256 and above are ignored here and read as not held by KeyHeld, so neither function
// indexes past the table.
void NoteKeyState(UINT vk, bool down) {
  if (vk < 256) g_keysDown[vk] = down;
}

bool KeyHeld(UINT vk) { return vk < 256 && g_keysDown[vk]; }

// Translates a Qt key or mouse event into the MSG the window code expects. False means no message,
// and then *out is left untouched. Key events also update the held-key table and the noted key
// text, so a call is more than a pure conversion.
bool InputMessageFor(QObject* receiver, QEvent* e, MSG* out) {
  auto* w = qobject_cast<QWidget*>(receiver);
  if (!w) return false;
  // The event may arrive at an inner Qt widget that has no registration of its own. The message is
  // addressed to the nearest registered widget, which can be a different one from w.
  QWidget* target = RegisteredAncestor(w);
  MSG m;
  m.hwnd = CWnd::HandleOf(target);
  m.time = GetTickCount();
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      // As on Windows, keys pressed with Alt held, and F10 even without it, arrive as WM_SYSKEY
      // messages instead of plain key messages.
      bool alt = (k->modifiers() & Qt::AltModifier) || k->key() == Qt::Key_F10;
      bool down = e->type() == QEvent::KeyPress;
      m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      m.wParam = VirtualKeyFor(k->key());
      NoteKeyState(static_cast<UINT>(m.wParam), down);
      // The virtual key code has lost the case and the shifted character, so the text of the press
      // is noted beside it.
      if (down) NoteKeyText(static_cast<UINT>(m.wParam), k->text());
      // The low word is the repeat count, at least 1. The high word holds the scan code in its low
      // byte, 0x2000 for Alt, and 0xC000 on release for "was down" and "going up". Releasing a key
      // of scan code 0x1E with Alt held gives 0x1E | 0x2000 | 0xC000 = 0xE01E.
      m.lParam = MAKELPARAM(std::max(1, k->count()), static_cast<int>(k->nativeScanCode() & 0xFF) |
                                                         (alt ? 0x2000 : 0) | (down ? 0 : 0xC000));
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      int base;
      // A move event reports no button and falls to the default branch, but base is not used for
      // moves.
      switch (me->button()) {
        case Qt::RightButton: base = WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
        default: base = WM_LBUTTONDOWN; break;
      }
      // The messages of one button are consecutive, so the others are reached from the press:
      // WM_RBUTTONDOWN is 0x204, its release 0x205 and its double click 0x206.
      if (e->type() == QEvent::MouseMove) m.message = WM_MOUSEMOVE;
      else if (e->type() == QEvent::MouseButtonPress) m.message = static_cast<UINT>(base);
      else if (e->type() == QEvent::MouseButtonRelease) m.message = static_cast<UINT>(base + 1);
      else m.message = static_cast<UINT>(base + 2);
      // A window whose class lacks CS_DBLCLKS gets a second press instead.
      if (e->type() == QEvent::MouseButtonDblClick) {
        // Only canvas windows are held to their class style. A target with no info, or one that is
        // not a canvas, keeps the double-click message.
        WidgetInfo* ti = InfoOf(target);
        if (ti && ti->canvas && !(ti->cls.style & CS_DBLCLKS)) m.message = static_cast<UINT>(base);
      }
      QPoint local = me->position().toPoint();
      // Qt's position is relative to w, while lParam must be relative to the window named in hwnd.
      // A click at (5, 5) in an inner widget placed at (10, 20) becomes (15, 25).
      if (target && target != w) local = w->mapTo(target, local);
      // buttons() is the state after the event: a left press carries MK_LBUTTON, while its release
      // with nothing else held carries no button flag.
      m.wParam = MouseFlags(me->buttons(), me->modifiers());
      // Each coordinate keeps 16 bits. Left of or above the window they are negative, x = -3 being
      // stored as 0xFFFD, so a reader must take the words as signed.
      m.lParam = MAKELPARAM(local.x(), local.y());
      QPoint g = me->globalPosition().toPoint();
      m.pt = {g.x(), g.y()};
      break;
    }
    // Other events, the wheel among them, are not translated here.
    default: return false;
  }
  *out = m;
  return true;
}

}  // namespace orl::gui

// Dispatch ------------------------------------------------------------
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A direct call: the message skips the queue and the PreTranslate filters, and its handler has
  // finished when this returns.
  return WindowProc(message, wParam, lParam);
}

// TRUE only says that the message was queued, not that it will reach a handler. Anything wParam or
// lParam points to must stay valid until it is delivered.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return FALSE;
  orl::gui::PostToQueue(m_hWnd, message, wParam, lParam);
  return TRUE;
}

// A missing item gives 0, which the caller cannot tell from an item that answered 0.
LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* item = GetDlgItem(id);
  return item ? item->SendMessage(message, wParam, lParam) : 0;
}

// Every message sent to the window passes through here: first OnWndMsg with the message maps, then
// DefWindowProc if nothing took it.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The last message of a window takes its own path. It is not pushed on m_msgStack, gets no
  // default processing, and no member is touched after the handler returns.
  if (message == WM_NCDESTROY) {
    // The object may be gone once its handler returns.
    if (const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NCDESTROY, 0, 0)) {
      OrlMsgArgs a;
      a.message = message;
      e->pfn(this, a);
    } else {
      OnNcDestroy();
    }
    return 0;
  }
  // A handler may delete this object. The local copy of the pointer keeps the alive flag readable
  // afterwards, and members are used again only while it is still set.
  auto life = m_alive;
  MSG m;
  m.hwnd = m_hWnd, m.message = message, m.wParam = wParam, m.lParam = lParam;
  // The stack records the message being handled so that Default() can repeat it. It is a stack
  // because a handler may send this window further messages before it returns.
  m_msgStack.push_back(m);
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result) && *life) result = DefWindowProc(message, wParam, lParam);
  if (*life) m_msgStack.pop_back();
  return result;
}

// The pointer leads into the message stack and is good only while that message is being handled;
// copy the fields to keep them longer.
const MSG* CWnd::GetCurrentMessage() const { return m_msgStack.empty() ? nullptr : &m_msgStack.back(); }

// Runs the default processing with the message's original parameters. A handler that changes its
// own arguments and then calls this does not change what the default sees. Outside any message it
// does nothing and returns 0.
LRESULT CWnd::Default() {
  if (m_msgStack.empty()) return 0;
  // Copied rather than referenced, because the default processing may send more messages and so
  // change the stack underneath.
  MSG m = m_msgStack.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// FALSE makes WindowProc go on to DefWindowProc. For ordinary messages finding an entry is enough
// to count as handled, even when the handler's result is 0.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    // A local result, so that *result changes only when the notification was really taken.
    LRESULT r = 0;
    if (OnNotify(wParam, lParam, &r)) {
      *result = r;
      return TRUE;
    }
    return FALSE;
  }
  UINT key = message;
  // The seven colour messages share one map entry. Only the lookup key is changed; the arguments
  // keep the real message, which CallCtlColor needs.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, 0, 0);
  if (!e) return FALSE;
  OrlMsgArgs a;
  a.message = message, a.wParam = wParam, a.lParam = lParam;
  *result = e->pfn(this, a);
  return TRUE;
}

// Splits the command: id in the low word, notification code in the high word, and the control in
// lParam, which is zero for menus and accelerators. An accelerator for id 0x8003 arrives as wParam
// 0x00018003; its code 1 becomes 0, and the entry of the menu item matches.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  // Control notifications are locked out while the data is exchanged.
  if (lParam != 0 && orl::gui::g_lockoutNotify == m_hWnd && m_hWnd) return TRUE;
  // An accelerator (code 1 without a control) is the same command as its
  // menu item: the ON_COMMAND entries take both.
  if (lParam == 0 && code == 1) code = 0;
  if (OnCmdMsg(id, code, nullptr, nullptr)) return TRUE;
  // Menu and accelerator commands reach the application's table last.
  if (lParam == 0 && code <= 1) {
    // Control notifications do not get this far, as their lParam is not zero. The comparison keeps
    // one object from being asked twice when it is itself the thread object.
    if (CWinThread* app = AfxGetThread(); app && app != static_cast<CCmdTarget*>(this))
      return app->OnCmdMsg(id, code, nullptr, nullptr);
  }
  return FALSE;
}

// Offers a notification first to the control that sent it, then to this window's own map. FALSE
// lets the default processing follow.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  if (orl::gui::g_lockoutNotify == m_hWnd && m_hWnd) return TRUE;  // during UpdateData
  // The sending control has the first word (ON_NOTIFY_REFLECT).
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom); child && child != this) {
    // The control's handler may delete this window. In that case the notification is reported as
    // taken, and the lookup below, which needs this object, is skipped.
    auto life = m_alive;
    if (child->OnChildNotify(WM_NOTIFY, reinterpret_cast<WPARAM>(hdr->hwndFrom), lParam, result)) return TRUE;
    if (!*life) return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, static_cast<UINT>(hdr->code), static_cast<UINT>(hdr->idFrom));
  if (!e) return FALSE;
  OrlMsgArgs a;
  // wParam carries the address of the result rather than a value, so the handler's reply is
  // written through it. The return value of pfn is not used: a matching entry always counts as
  // handled.
  a.message = WM_NOTIFY, a.wParam = reinterpret_cast<WPARAM>(result), a.lParam = lParam;
  a.id = static_cast<UINT>(hdr->idFrom);
  e->pfn(this, a);
  return TRUE;
}

// An override returns TRUE to swallow the message before it is dispatched.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Asks the message's window and then its registered ancestors, innermost first, until one takes
// the message. Windows without a permanent object are passed over. The stop window is itself asked
// before the walk ends.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (QWidget* w = reinterpret_cast<QWidget*>(msg->hwnd); w && InfoOf(w); ) {
    HWND h = HandleOf(w);
    if (CWnd* c = FromHandlePermanent(h)) {
      if (c->PreTranslateMessage(msg)) return TRUE;
    }
    if (h == stop) break;
    w = orl::gui::RegisteredAncestor(w->parentWidget());
  }
  return FALSE;
}

// What happens to a message nobody handled, or whose handler called Default(). The window's info
// can be missing, so each case that uses it checks first.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WidgetInfo* info = InfoOf(m_hWnd);
  // Controls have their own defaults, which come before the general ones; a message taken there
  // returns 0.
  if (info && info->kind != orl::gui::ControlKind::kNone && orl::gui::ControlDefault(this, message, wParam, lParam))
    return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND: {
      QWidget* w = info ? info->widget : nullptr;
      if (!w) return 0;
      // The low four bits of a system command are not part of the command: 0xF062 is masked to
      // 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE instead of destroying directly, so that the window's own close
        // handler can refuse.
        case SC_CLOSE: SendMessage(WM_CLOSE); break;
        case SC_MINIMIZE: w->showMinimized(); break;
        case SC_MAXIMIZE: w->showMaximized(); break;
        case SC_RESTORE: w->showNormal(); break;
        default: break;
      }
      return 0;
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
      COLORREF bk, text;
      bool isDialog = info && info->dialog;
      // bk and text have no values until DialogColors returns true, so they are read only inside
      // this branch. Edit and list boxes return 0 even in a dialog, which leaves them without the
      // dialog's colours.
      if (isDialog && orl::gui::DialogColors(&bk, &text) && message != WM_CTLCOLOREDIT &&
          message != WM_CTLCOLORLISTBOX) {
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
          dc->SetTextColor(text);
          dc->SetBkColor(bk);
        }
        return reinterpret_cast<LRESULT>(orl::gui::DialogBrush());
      }
      return 0;
    }
    case WM_SETREDRAW:
      SetRedraw(static_cast<BOOL>(wParam));
      return 0;
    case WM_SETTEXT:
      orl::gui::SetTextNow(this, reinterpret_cast<LPCTSTR>(lParam));
      return TRUE;
    case WM_GETTEXT:
      return GetWindowText(reinterpret_cast<LPTSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return GetWindowTextLength();
    case WM_SETFONT:
      SetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)), static_cast<BOOL>(lParam));
      return 0;
    case WM_GETFONT:
      // The font still belongs to the window's info; the receiver must not delete it.
      return info && info->font ? reinterpret_cast<LRESULT>(info->font.get()) : 0;
    case WM_SETICON:
      return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam), wParam != 0));
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(GetIcon(wParam != 0));
    case WM_ERASEBKGND: {
      // Returning 0 says the background was not erased. That is the answer for a window that is no
      // canvas or whose class has no brush.
      if (!info || !info->canvas || !info->cls.brush) return 0;
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      if (!dc) return 0;
      CRect r;
      GetClientRect(&r);
      dc->FillRect(&r, CBrush::FromHandle(info->cls.brush));
      return 1;
    }
    case WM_PAINT:
      // The default paints nothing and only empties the region waiting to be painted, so the
      // window no longer counts as invalid.
      if (info) info->invalid = QRegion();
      return 0;
    case WM_SETCURSOR: {
      // The parent may decide first; else the class's cursor, when it has one.
      if (info && (info->style & WS_CHILD)) {
        // A parent that leaves this message to its default asks its own parent in turn, so the
        // outermost window of such a chain decides first.
        if (CWnd* parent = GetParent(); parent && parent != this && parent->SendMessage(WM_SETCURSOR, wParam, lParam))
          return TRUE;
      }
      // The low word of lParam is the hit-test code; the class cursor applies only over the client
      // area.
      if (info && static_cast<short>(LOWORD(lParam)) == HTCLIENT && info->cls.cursor) {
        ::SetCursor(info->cls.cursor);
        return TRUE;
      }
      return FALSE;
    }
    case WM_VKEYTOITEM:
      return -1;  // the list box does what the key does
    case WM_MEASUREITEM: {
      // Reflected to the control by its id.
      auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
      // The structure names the control by id, not by handle. CWnd::OnChildNotify declines
      // everything except WM_NOTIFY, so only a control class that overrides it answers here.
      CWnd* child = mis ? GetDlgItem(static_cast<int>(mis->CtlID)) : nullptr;
      LRESULT r = 0;
      return child && child->OnChildNotify(message, wParam, lParam, &r) ? TRUE : FALSE;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam);
      CWnd* child = cis ? FromHandlePermanent(cis->hwndItem) : nullptr;
      LRESULT r = 0;
      // Here the result itself is the answer, the order of the two items, so r is passed on
      // instead of TRUE. With no answer, 0 makes the items equal.
      return child && child->OnChildNotify(message, wParam, lParam, &r) ? r : 0;
    }
    case WM_DRAWITEM: {
      // Reflected to the control, which may draw itself.
      auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
      CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr;
      LRESULT r = 0;
      return child && child->OnChildNotify(message, wParam, lParam, &r) ? TRUE : FALSE;
    }
    default:
      return 0;
  }
}

// The base handlers ignore their arguments, since Default() takes the message from m_msgStack.
// Called outside a message they therefore do nothing and return 0.
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
int CWnd::OnVKeyToItem(UINT, CListBox*, UINT) { return static_cast<int>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }

void CWnd::OnNcDestroy() {
  // m_hWnd is already null here. The end of the program's main window ends
  // its message loop (a library's module object has no loop of its own).
  m_msgStack.clear();
  // The main window pointer is cleared before the quit is posted, so the application does not keep
  // a pointer to a window that has ended.
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    if (!app->IsLibraryModule()) AfxPostQuitMessage(0);
  }
  // Comes last because an override may delete the object here; nothing may use a member after it.
  PostNcDestroy();
}

// Default handlers: the default processing of the message.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
// Lets a control answer its own notification before the parent's map is searched; TRUE ends the
// search in OnNotify. The lookup passes id 0, so a reflecting entry must have 0 in its id range.
BOOL CWnd::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY || !lParam) return FALSE;
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(OCM_NOTIFY, static_cast<UINT>(hdr->code), 0);
  if (!e) return FALSE;
  // The handler writes its reply through wParam, so it gets a place to write even when the caller
  // passed no result pointer.
  LRESULT dummy = 0;
  OrlMsgArgs a;
  a.message = OCM_NOTIFY, a.wParam = reinterpret_cast<WPARAM>(result ? result : &dummy), a.lParam = lParam;
  // ON_NOTIFY_REFLECT always takes it; ON_NOTIFY_REFLECT_EX says so itself.
  return e->pfn(this, a) != 0;
}
