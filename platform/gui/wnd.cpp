// Windows, message dispatch, timers, dropped files, menus (wnd.h).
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
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
      if (e->nMessage != message) continue;
      if (message == WM_COMMAND || message == WM_NOTIFY || message == OCM_NOTIFY) {
        if (e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
      } else {
        return e;
      }
    }
  }
  return nullptr;
}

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
    ui->m_bContinueRouting = FALSE;
    e->pfn(this, a);
    return !ui->m_bContinueRouting;
  }
  e->pfn(this, a);
  return TRUE;
}

namespace orl::msg {
LRESULT CallCtlColor(CCmdTarget* t, const OrlMsgArgs& a, HBRUSH (*call)(CCmdTarget*, CDC*, CWnd*, UINT)) {
  UINT kind = CTLCOLOR_STATIC;
  if (a.message >= WM_CTLCOLORMSGBOX && a.message <= WM_CTLCOLORSTATIC) kind = a.message - WM_CTLCOLORMSGBOX;
  HBRUSH b = call(t, CDC::FromHandle(reinterpret_cast<HDC>(a.wParam)),
                  CWnd::FromHandle(reinterpret_cast<HWND>(a.lParam)), kind);
  return reinterpret_cast<LRESULT>(b);
}
CWnd* WndFromWParam(WPARAM w) { return CWnd::FromHandle(reinterpret_cast<HWND>(w)); }
CWnd* ScrollBarOf(LPARAM l) { return CWnd::FromHandle(reinterpret_cast<HWND>(l)); }
CListBox* ListBoxOf(LPARAM l) { return dynamic_cast<CListBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(l))); }
CDC* DcFromWParam(WPARAM w) { return CDC::FromHandle(reinterpret_cast<HDC>(w)); }
}  // namespace orl::msg

// ------------------------------------------------------------ window registry
namespace orl::gui {

namespace {

// Never destroyed: windows may outlive static destruction at program exit.
std::unordered_map<const QWidget*, std::unique_ptr<WidgetInfo>>& Widgets() {
  static auto* w = new std::unordered_map<const QWidget*, std::unique_ptr<WidgetInfo>>;
  return *w;
}

// Takes the info of a window out of the registry and cuts every CWnd loose
// from it; the CWnd that gets WM_NCDESTROY is returned (null if none).
std::unique_ptr<WidgetInfo> Unregister(const QWidget* w) {
  auto& all = Widgets();
  auto it = all.find(w);
  if (it == all.end()) return nullptr;
  std::unique_ptr<WidgetInfo> info = std::move(it->second);
  all.erase(it);
  for (auto& [id, t] : info->timers) {
    t->stop();
    t->deleteLater();
  }
  info->timers.clear();
  for (CWnd* c : info->attached) c->m_hWnd = nullptr;
  return info;
}

void OnWidgetDestroyed(const QWidget* w) {
  std::unique_ptr<WidgetInfo> info = Unregister(w);
  if (!info) return;
  CWnd* last = info->destroying ? nullptr : info->permanent;
  // Layer-made wrappers go with the window; a program's own CWnd of a child
  // window hears of the end through PostNcDestroy.
  bool ownedByLayer = false;
  for (auto& o : info->owned)
    if (o.get() == last) ownedByLayer = true;
  info->owned.clear();
  if (last && !ownedByLayer) last->PostNcDestroy();
}

}  // namespace

WidgetInfo* InfoOf(const QWidget* w) {
  if (!w) return nullptr;
  auto& all = Widgets();
  auto it = all.find(w);
  return it == all.end() ? nullptr : it->second.get();
}

WidgetInfo* InfoOf(HWND h) { return InfoOf(reinterpret_cast<const QWidget*>(h)); }

WidgetInfo& Register(QWidget* w) {
  auto& slot = Widgets()[w];
  if (!slot) {
    slot = std::make_unique<WidgetInfo>();
    slot->widget = w;
    QObject::connect(w, &QObject::destroyed, [w]() { OnWidgetDestroyed(w); });
  }
  return *slot;
}

QWidget* RegisteredAncestor(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (InfoOf(w)) return w;
  return nullptr;
}

}  // namespace orl::gui

// ------------------------------------------------------------ the queue
namespace orl::gui {

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::User + 0x4F52);

struct PostedMessage : QEvent {
  PostedMessage() : QEvent(kPostedMessage) {}
  QPointer<QWidget> target;
  MSG msg;
};

class Pump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kPostedMessage) return QObject::event(e);
    auto* pm = static_cast<PostedMessage*>(e);
    if (!pm->target || !InfoOf(pm->target.data())) {
      if (pm->msg.message == WM_DROPFILES) DragFinish(reinterpret_cast<HDROP>(pm->msg.wParam));
      return true;
    }
    Deliver(pm->msg);
    return true;
  }
};

Pump* ThePump() {
  static QPointer<Pump> pump;
  if (!pump) pump = new Pump;  // lives until the program ends
  return pump.data();
}

}  // namespace

void PostToQueue(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* e = new PostedMessage;
  e->target = reinterpret_cast<QWidget*>(h);
  e->msg.hwnd = h;
  e->msg.message = message;
  e->msg.wParam = wParam;
  e->msg.lParam = lParam;
  e->msg.time = GetTickCount();
  QCoreApplication::postEvent(ThePump(), e);
}

bool PreTranslate(MSG& msg) {
  if (CWinThread* t = AfxGetThread()) return t->PreTranslateMessage(&msg) != FALSE;
  return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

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

void Deliver(MSG& msg) {
  if (!PreTranslate(msg)) Dispatch(msg);
}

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

void NoteKeyState(UINT vk, bool down) {
  if (vk < 256) g_keysDown[vk] = down;
}

bool KeyHeld(UINT vk) { return vk < 256 && g_keysDown[vk]; }

bool InputMessageFor(QObject* receiver, QEvent* e, MSG* out) {
  auto* w = qobject_cast<QWidget*>(receiver);
  if (!w) return false;
  QWidget* target = RegisteredAncestor(w);
  MSG m;
  m.hwnd = CWnd::HandleOf(target);
  m.time = GetTickCount();
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* k = static_cast<QKeyEvent*>(e);
      bool alt = (k->modifiers() & Qt::AltModifier) || k->key() == Qt::Key_F10;
      bool down = e->type() == QEvent::KeyPress;
      m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      m.wParam = VirtualKeyFor(k->key());
      NoteKeyState(static_cast<UINT>(m.wParam), down);
      if (down) NoteKeyText(static_cast<UINT>(m.wParam), k->text());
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
      switch (me->button()) {
        case Qt::RightButton: base = WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
        default: base = WM_LBUTTONDOWN; break;
      }
      if (e->type() == QEvent::MouseMove) m.message = WM_MOUSEMOVE;
      else if (e->type() == QEvent::MouseButtonPress) m.message = static_cast<UINT>(base);
      else if (e->type() == QEvent::MouseButtonRelease) m.message = static_cast<UINT>(base + 1);
      else m.message = static_cast<UINT>(base + 2);
      // A window whose class lacks CS_DBLCLKS gets a second press instead.
      if (e->type() == QEvent::MouseButtonDblClick) {
        WidgetInfo* ti = InfoOf(target);
        if (ti && ti->canvas && !(ti->cls.style & CS_DBLCLKS)) m.message = static_cast<UINT>(base);
      }
      QPoint local = me->position().toPoint();
      if (target && target != w) local = w->mapTo(target, local);
      m.wParam = MouseFlags(me->buttons(), me->modifiers());
      m.lParam = MAKELPARAM(local.x(), local.y());
      QPoint g = me->globalPosition().toPoint();
      m.pt = {g.x(), g.y()};
      break;
    }
    default: return false;
  }
  *out = m;
  return true;
}

}  // namespace orl::gui

// ------------------------------------------------------------ CWnd
ORL_IMPLEMENT_DYNCREATE(CWnd, CCmdTarget, 0xFFFF)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

CWnd::~CWnd() {
  *m_alive = false;
  if (!m_hWnd) return;
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  if (info->creator == this) {
    // The object goes before its window: the window goes too, silently.
    QWidget* w = info->widget;
    info->destroying = true;
    // Hidden while its children still find it: one that loses the focus
    // may still ask for its parent.
    w->hide();
    std::unique_ptr<WidgetInfo> gone = orl::gui::Unregister(w);
    w->deleteLater();
    return;
  }
  auto& a = info->attached;
  a.erase(std::remove(a.begin(), a.end(), this), a.end());
  if (info->permanent == this) info->permanent = info->owned.empty() ? nullptr : info->owned.front().get();
}

QWidget* CWnd::GetWidget() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->widget : nullptr;
}

HWND CWnd::HandleOf(QWidget* w) { return reinterpret_cast<HWND>(w); }

CWnd* CWnd::FromHandlePermanent(HWND h) {
  WidgetInfo* info = InfoOf(h);
  return info ? info->permanent : nullptr;
}

CWnd* CWnd::FromHandle(HWND h) {
  WidgetInfo* info = InfoOf(h);
  if (!info) return nullptr;
  if (info->permanent) return info->permanent;
  auto wrapper = std::make_unique<CWnd>();
  wrapper->m_hWnd = h;
  info->attached.push_back(wrapper.get());
  info->permanent = wrapper.get();
  info->owned.push_back(std::move(wrapper));
  return info->permanent;
}

void CWnd::AttachWidget(QWidget* w, bool owns) {
  WidgetInfo& info = orl::gui::Register(w);
  m_hWnd = HandleOf(w);
  info.attached.push_back(this);
  info.permanent = this;
  if (owns) info.creator = this;
}

BOOL CWnd::SubclassWindow(HWND h) {
  WidgetInfo* info = InfoOf(h);
  if (!info || m_hWnd) return FALSE;
  m_hWnd = h;
  info->attached.push_back(this);
  info->permanent = this;
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  HWND h = m_hWnd;
  WidgetInfo* info = InfoOf(h);
  if (!info) return nullptr;
  auto& a = info->attached;
  a.erase(std::remove(a.begin(), a.end(), this), a.end());
  if (info->permanent == this) info->permanent = info->owned.empty() ? nullptr : info->owned.front().get();
  m_hWnd = nullptr;
  return h;
}

BOOL CWnd::Attach(HWND h) { return SubclassWindow(h); }
HWND CWnd::Detach() { return UnsubclassWindow(); }
void CWnd::PreSubclassWindow() {}
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

// Window classes ------------------------------------------------------------
namespace {

struct ClassRegistry {
  std::vector<std::pair<std::unique_ptr<std::string>, orl::gui::ClassInfo>> classes;
};

ClassRegistry& Classes() {
  static ClassRegistry r;
  return r;
}

const orl::gui::ClassInfo* FindClass(LPCTSTR name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (auto& [n, c] : Classes().classes)
    if (*n == name) return &c;
  return nullptr;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
  orl::gui::ClassInfo ci{wc->style, wc->hCursor, wc->hbrBackground, wc->hIcon};
  Classes().classes.emplace_back(std::make_unique<std::string>(wc->lpszClassName), ci);
  return static_cast<ATOM>(0xC000 + Classes().classes.size());
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR name, WNDCLASS* wc) {
  const orl::gui::ClassInfo* c = FindClass(name);
  if (!c) return FALSE;
  if (wc) {
    *wc = WNDCLASS{};
    wc->style = c->style, wc->hCursor = c->cursor, wc->hbrBackground = c->brush, wc->hIcon = c->icon;
    for (auto& [n, info] : Classes().classes)
      if (&info == c) wc->lpszClassName = n->c_str();
  }
  return TRUE;
}

BOOL AfxRegisterClass(WNDCLASS* wc) {
  if (!wc) return FALSE;
  return GetClassInfo(nullptr, wc->lpszClassName, nullptr) || RegisterClass(wc) != 0;
}

LPCTSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Afx:%x:%p:%p:%p", style, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  for (auto& [n, c] : Classes().classes)
    if (*n == buf) return n->c_str();
  orl::gui::ClassInfo ci{style, cursor, background, icon};
  Classes().classes.emplace_back(std::make_unique<std::string>(buf), ci);
  return Classes().classes.back().first->c_str();
}

// Creation ------------------------------------------------------------
BOOL CWnd::Create(LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void*) {
  return CreateEx(0, cls, name, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void* p) {
  return CreateEx(ex, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), p);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU idOrMenu, void* param) {
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = ex, cs.lpszClass = cls, cs.lpszName = name, cs.style = static_cast<LONG>(style);
  cs.x = x, cs.y = y, cs.cx = width, cs.cy = height, cs.hwndParent = parentHandle;
  cs.hMenu = idOrMenu, cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  style = static_cast<DWORD>(cs.style), ex = cs.dwExStyle;
  QWidget* parentWidget = nullptr;
  if (WidgetInfo* pi = InfoOf(cs.hwndParent)) parentWidget = pi->widget;
  bool child = (style & WS_CHILD) != 0;
  if (child && !parentWidget) return FALSE;
  if (IsControlClass(cs.lpszClass)) return CreateControlWindow(cs);
  Qt::WindowFlags flags;
  if (!child) {
    // A modal-frame window (WS_EX_DLGMODALFRAME) is framed as a dialog:
    // window managers give it no minimise or maximise buttons.
    flags = (ex & WS_EX_DLGMODALFRAME) ? Qt::Dialog : Qt::Window;
    if ((style & WS_CAPTION) == WS_CAPTION) {
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      if ((style & WS_MINIMIZEBOX) && !(ex & WS_EX_DLGMODALFRAME)) flags |= Qt::WindowMinimizeButtonHint;
      if ((style & WS_MAXIMIZEBOX) && !(ex & WS_EX_DLGMODALFRAME)) flags |= Qt::WindowMaximizeButtonHint;
    } else if (style & WS_THICKFRAME) {
      flags |= Qt::CustomizeWindowHint;  // a sizing border without a title
    } else {
      flags |= Qt::FramelessWindowHint;
    }
    if (ex & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (ex & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
  }
  auto* w = new orl::gui::CanvasWidget(child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr), flags);
  AttachWidget(w, true);
  WidgetInfo* info = InfoOf(w);
  info->canvas = true;
  info->style = style, info->exStyle = ex;
  info->id = child ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cs.hMenu)) : 0;
  if (const orl::gui::ClassInfo* c = FindClass(cs.lpszClass)) info->cls = *c;
  if (info->cls.cursor) w->setCursor(orl::gui::QtCursorFor(info->cls.cursor));
  info->text = cs.lpszName ? cs.lpszName : "";
  if (!child) w->setWindowTitle(QString::fromStdString(info->text));
  w->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
  info->surface = QImage(std::max(1, cs.cx), std::max(1, cs.cy), QImage::Format_RGB32);
  info->surface.fill(Qt::white);
  info->invalid = QRegion(0, 0, cs.cx, cs.cy);
  info->erase = true;
  if (style & WS_DISABLED) w->setEnabled(false);
  if (ex & WS_EX_ACCEPTFILES) DragAcceptFiles(TRUE);
  auto life = m_alive;
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (*life) DestroyWindow();
    return FALSE;
  }
  if (!*life || !m_hWnd) return FALSE;
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cs.cx, cs.cy));
  if (style & WS_VISIBLE) w->show();
  return TRUE;
}

namespace {

std::string LowerName(LPCTSTR name) {
  std::string n = name;
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return n;
}

}  // namespace

bool CWnd::IsControlClass(LPCTSTR cls) {
  if (!cls || IS_INTRESOURCE(cls)) return false;
  const std::string n = LowerName(cls);
  return n == "edit" || n == "button" || n == "static" || n == "listbox" || n == "combobox" || n == "syslistview32";
}

BOOL CWnd::CreateControlWindow(CREATESTRUCT& cs) {
  // A control of the system's classes, made as a dialog template's would
  // be, at a place in pixels; this object is its window's own.
  WidgetInfo* pi = InfoOf(cs.hwndParent);
  if (!pi || !(cs.style & WS_CHILD)) return FALSE;
  orl::res::DialogItem item;
  item.className = LowerName(cs.lpszClass);
  item.text = cs.lpszName ? cs.lpszName : "";
  item.id = static_cast<int>(reinterpret_cast<std::uintptr_t>(cs.hMenu));
  item.style = static_cast<DWORD>(cs.style);
  item.exStyle = cs.dwExStyle;
  if (!(cs.style & WS_VISIBLE)) item.removed |= WS_VISIBLE;
  QWidget* w = orl::gui::CreateControl(pi->widget, item, QRect(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy)),
                                       pi->font);
  if (!w) return FALSE;
  AttachWidget(w, true);
  // A control added to a window on the screen is shown by the call itself.
  if (cs.style & WS_VISIBLE) w->show();
  auto life = m_alive;
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (*life) DestroyWindow();
    return FALSE;
  }
  return *life && m_hWnd ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info || info->destroying) return FALSE;
  auto life = m_alive;
  QWidget* w = info->widget;
  info->destroying = true;
  SendMessage(WM_DESTROY);
  if (!*life) return TRUE;
  // Hidden while its children still find it (one losing the focus may ask
  // for its parent).
  w->hide();
  if (!*life || !InfoOf(w)) return TRUE;
  std::unique_ptr<WidgetInfo> gone = orl::gui::Unregister(w);
  bool owns = gone && gone->creator != nullptr;
  std::unique_ptr<CWnd> self;  // a layer-made wrapper destroying its window
  if (gone) {
    for (auto& o : gone->owned)
      if (o.get() == this) self = std::move(o);
    gone->owned.clear();
  }
  w->hide();
  if (owns) w->deleteLater();
  // The CWnd is already cut loose (m_hWnd null); its WM_NCDESTROY handling
  // may delete it, so nothing of it is touched after.
  WindowProc(WM_NCDESTROY, 0, 0);
  return TRUE;
}

// Dispatch ------------------------------------------------------------
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_hWnd) return FALSE;
  orl::gui::PostToQueue(m_hWnd, message, wParam, lParam);
  return TRUE;
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* item = GetDlgItem(id);
  return item ? item->SendMessage(message, wParam, lParam) : 0;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
  auto life = m_alive;
  MSG m;
  m.hwnd = m_hWnd, m.message = message, m.wParam = wParam, m.lParam = lParam;
  m_msgStack.push_back(m);
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result) && *life) result = DefWindowProc(message, wParam, lParam);
  if (*life) m_msgStack.pop_back();
  return result;
}

const MSG* CWnd::GetCurrentMessage() const { return m_msgStack.empty() ? nullptr : &m_msgStack.back(); }

LRESULT CWnd::Default() {
  if (m_msgStack.empty()) return 0;
  MSG m = m_msgStack.back();
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    LRESULT r = 0;
    if (OnNotify(wParam, lParam, &r)) {
      *result = r;
      return TRUE;
    }
    return FALSE;
  }
  UINT key = message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) key = WM_CTLCOLOR;
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(key, 0, 0);
  if (!e) return FALSE;
  OrlMsgArgs a;
  a.message = message, a.wParam = wParam, a.lParam = lParam;
  *result = e->pfn(this, a);
  return TRUE;
}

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
    if (CWinThread* app = AfxGetThread(); app && app != static_cast<CCmdTarget*>(this))
      return app->OnCmdMsg(id, code, nullptr, nullptr);
  }
  return FALSE;
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (!hdr) return FALSE;
  if (orl::gui::g_lockoutNotify == m_hWnd && m_hWnd) return TRUE;  // during UpdateData
  // The sending control has the first word (ON_NOTIFY_REFLECT).
  if (CWnd* child = FromHandlePermanent(hdr->hwndFrom); child && child != this) {
    auto life = m_alive;
    if (child->OnChildNotify(WM_NOTIFY, reinterpret_cast<WPARAM>(hdr->hwndFrom), lParam, result)) return TRUE;
    if (!*life) return TRUE;
  }
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_NOTIFY, static_cast<UINT>(hdr->code), static_cast<UINT>(hdr->idFrom));
  if (!e) return FALSE;
  OrlMsgArgs a;
  a.message = WM_NOTIFY, a.wParam = reinterpret_cast<WPARAM>(result), a.lParam = lParam;
  a.id = static_cast<UINT>(hdr->idFrom);
  e->pfn(this, a);
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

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

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (info && info->kind != orl::gui::ControlKind::kNone && orl::gui::ControlDefault(this, message, wParam, lParam))
    return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_SYSCOMMAND: {
      QWidget* w = info ? info->widget : nullptr;
      if (!w) return 0;
      switch (wParam & 0xFFF0) {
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
      return info && info->font ? reinterpret_cast<LRESULT>(info->font.get()) : 0;
    case WM_SETICON:
      return reinterpret_cast<LRESULT>(SetIcon(reinterpret_cast<HICON>(lParam), wParam != 0));
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(GetIcon(wParam != 0));
    case WM_ERASEBKGND: {
      if (!info || !info->canvas || !info->cls.brush) return 0;
      CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
      if (!dc) return 0;
      CRect r;
      GetClientRect(&r);
      dc->FillRect(&r, CBrush::FromHandle(info->cls.brush));
      return 1;
    }
    case WM_PAINT:
      if (info) info->invalid = QRegion();
      return 0;
    case WM_SETCURSOR: {
      // The parent may decide first; else the class's cursor, when it has one.
      if (info && (info->style & WS_CHILD)) {
        if (CWnd* parent = GetParent(); parent && parent != this && parent->SendMessage(WM_SETCURSOR, wParam, lParam))
          return TRUE;
      }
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
      CWnd* child = mis ? GetDlgItem(static_cast<int>(mis->CtlID)) : nullptr;
      LRESULT r = 0;
      return child && child->OnChildNotify(message, wParam, lParam, &r) ? TRUE : FALSE;
    }
    case WM_COMPAREITEM: {
      auto* cis = reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam);
      CWnd* child = cis ? FromHandlePermanent(cis->hwndItem) : nullptr;
      LRESULT r = 0;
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

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
int CWnd::OnVKeyToItem(UINT, CListBox*, UINT) { return static_cast<int>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }

void CWnd::OnNcDestroy() {
  // m_hWnd is already null here. The end of the program's main window ends
  // its message loop (a library's module object has no loop of its own).
  m_msgStack.clear();
  if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
    app->m_pMainWnd = nullptr;
    if (!app->IsLibraryModule()) AfxPostQuitMessage(0);
  }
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
BOOL CWnd::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
  if (message != WM_NOTIFY || !lParam) return FALSE;
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(OCM_NOTIFY, static_cast<UINT>(hdr->code), 0);
  if (!e) return FALSE;
  LRESULT dummy = 0;
  OrlMsgArgs a;
  a.message = OCM_NOTIFY, a.wParam = reinterpret_cast<WPARAM>(result ? result : &dummy), a.lParam = lParam;
  // ON_NOTIFY_REFLECT always takes it; ON_NOTIFY_REFLECT_EX says so itself.
  return e->pfn(this, a) != 0;
}

// State ------------------------------------------------------------
DWORD CWnd::GetStyle() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  DWORD s = info->style & ~(WS_VISIBLE | WS_DISABLED);
  if (info->widget->isVisible()) s |= WS_VISIBLE;
  if (!info->widget->isEnabled()) s |= WS_DISABLED;
  if (info->widget->isMinimized()) s |= WS_MINIMIZE;
  return s;
}
DWORD CWnd::GetExStyle() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->exStyle : 0;
}
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  DWORD old = info->style;
  info->style = (info->style & ~remove) | add;
  if ((info->style ^ old) & WS_DISABLED) info->widget->setEnabled(!(info->style & WS_DISABLED));
  if (info->kind == orl::gui::ControlKind::kMultiEdit || info->kind == orl::gui::ControlKind::kEdit) {
    bool ro = (info->style & ES_READONLY) != 0;
    if (auto* le = qobject_cast<QLineEdit*>(info->widget)) le->setReadOnly(ro);
    if (auto* te = qobject_cast<QPlainTextEdit*>(info->widget)) te->setReadOnly(ro);
  }
  return old != info->style;
}
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  DWORD old = info->exStyle;
  info->exStyle = (info->exStyle & ~remove) | add;
  if ((info->exStyle ^ old) & WS_EX_ACCEPTFILES) DragAcceptFiles((info->exStyle & WS_EX_ACCEPTFILES) != 0);
  return old != info->exStyle;
}
int CWnd::GetDlgCtrlID() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->id : 0;
}
int CWnd::SetDlgCtrlID(int id) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  int old = info->id;
  info->id = id;
  return old;
}
CWnd* CWnd::GetParent() const {
  QWidget* w = GetWidget();
  if (!w) return nullptr;
  return FromHandle(HandleOf(orl::gui::RegisteredAncestor(w->parentWidget())));
}
CWnd* CWnd::GetTopLevelParent() const {
  QWidget* w = GetWidget();
  return w ? FromHandle(HandleOf(orl::gui::RegisteredAncestor(w->window()))) : nullptr;
}
BOOL CWnd::IsChild(const CWnd* wnd) const {
  QWidget* me = GetWidget();
  QWidget* other = wnd ? wnd->GetWidget() : nullptr;
  if (!me || !other || me == other) return FALSE;
  return me->isAncestorOf(other);
}
BOOL CWnd::ShowWindow(int cmd) {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  BOOL was = w->isVisible();
  switch (cmd) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: w->showMinimized(); break;
    case SW_SHOWMAXIMIZED: w->showMaximized(); break;
    case SW_RESTORE: w->showNormal(); break;
    default: w->show(); break;
  }
  return was;
}
BOOL CWnd::IsWindowVisible() const {
  QWidget* w = GetWidget();
  return w && w->isVisible();
}
BOOL CWnd::EnableWindow(BOOL enable) {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  BOOL wasDisabled = !w->isEnabled();
  w->setEnabled(enable != FALSE);
  return wasDisabled;
}
BOOL CWnd::IsWindowEnabled() const {
  QWidget* w = GetWidget();
  return w && w->isEnabled();
}
BOOL CWnd::IsIconic() const {
  QWidget* w = GetWidget();
  return w && w->isMinimized();
}
BOOL CWnd::IsZoomed() const {
  QWidget* w = GetWidget();
  return w && w->isMaximized();
}
CWnd* CWnd::SetFocus() {
  CWnd* old = GetFocus();
  if (QWidget* w = GetWidget()) w->setFocus(Qt::OtherFocusReason);
  return old;
}
CWnd* CWnd::GetFocus() {
  return FromHandle(HandleOf(orl::gui::RegisteredAncestor(QApplication::focusWidget())));
}
CWnd* CWnd::GetActiveWindow() {
  return FromHandle(HandleOf(orl::gui::RegisteredAncestor(QApplication::activeWindow())));
}
CWnd* CWnd::SetActiveWindow() {
  CWnd* old = GetActiveWindow();
  if (QWidget* w = GetWidget()) w->activateWindow();
  return old;
}
BOOL CWnd::SetForegroundWindow() {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  w->raise();
  w->activateWindow();
  return TRUE;
}
void CWnd::BringWindowToTop() {
  if (QWidget* w = GetWidget()) w->raise();
}

// Texts ------------------------------------------------------------
namespace {

// Mnemonic prefixes: "&x" marks x, "&&" is a '&'.
QString WithoutPrefixes(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += s[i];
  }
  return QString::fromStdString(out);
}

std::string ToCrLf(const QString& text) {
  std::string s = text.toStdString(), out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QString FromCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return QString::fromStdString(out);
}

}  // namespace

void CWnd::SetWindowText(LPCTSTR text) {
  // Through the window's tables, as WM_SETTEXT: a window may put its own
  // text in place of the one given.
  if (m_hWnd) SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

namespace orl::gui {

void SetTextNow(CWnd* c, LPCTSTR text) {
  WidgetInfo* info = InfoOf(c->m_hWnd);
  if (!info) return;
  std::string t = text ? text : "";
  info->text = t;
  QWidget* w = info->widget;
  using orl::gui::ControlKind;
  switch (info->kind) {
    case ControlKind::kPushButton: case ControlKind::kCheckBox: case ControlKind::kRadioButton:
      static_cast<QAbstractButton*>(w)->setText(QString::fromStdString(t));
      break;
    case ControlKind::kGroupBox:
      static_cast<QGroupBox*>(w)->setTitle(QString::fromStdString(t));
      break;
    case ControlKind::kStatic:
      if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull())
        l->setText((info->style & SS_NOPREFIX) ? QString::fromStdString(t) : WithoutPrefixes(t));
      break;
    case ControlKind::kEdit:
      static_cast<QLineEdit*>(w)->setText(QString::fromStdString(t));
      break;
    case ControlKind::kMultiEdit: {
      // Program writes raise no EN_CHANGE in a multi-line edit.
      ++info->quiet;
      static_cast<QPlainTextEdit*>(w)->setPlainText(FromCrLf(t));
      if (WidgetInfo* again = InfoOf(c->m_hWnd)) --again->quiet;
      break;
    }
    case ControlKind::kComboBox: {
      auto* cb = static_cast<QComboBox*>(w);
      if (cb->isEditable()) cb->setEditText(QString::fromStdString(t));
      break;
    }
    default:
      if (w->isWindow()) w->setWindowTitle(QString::fromStdString(t));
      break;
  }
}

}  // namespace orl::gui

std::string CWnd::GetWindowText() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return {};
  QWidget* w = info->widget;
  using orl::gui::ControlKind;
  switch (info->kind) {
    // A control whose widget is being torn down (its parent went first) is
    // no longer of its kind: it has only the kept text.
    case ControlKind::kEdit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
      return info->text;
    case ControlKind::kMultiEdit:
      if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return ToCrLf(e->toPlainText());
      return info->text;
    case ControlKind::kComboBox:
      if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
      return info->text;
    default: return info->text;
  }
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }
void CWnd::GetWindowText(CString& text) const { text = CString(GetWindowText()); }

int CWnd::GetWindowText(LPTSTR buffer, int max) const {
  std::string t = GetWindowText();
  if (!buffer || max <= 0) return 0;
  int n = std::min(static_cast<int>(t.size()), max - 1);
  std::memcpy(buffer, t.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

void CWnd::SetFont(CFont* font, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  auto ref = font ? orl::gui::RefOf(font->m_hObject) : nullptr;
  if (!info || !ref) return;
  info->font = ref;
  info->widget->setFont(orl::gui::QtFontFor(ref->font, ref->font.lfHeight));
}

CFont* CWnd::GetFont() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info && info->font ? static_cast<CFont*>(info->font->Wrapper()) : nullptr;
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return nullptr;
  HICON& slot = big ? info->bigIcon : info->smallIcon;
  HICON old = slot;
  slot = icon;
  if (icon && info->widget->isWindow()) info->widget->setWindowIcon(QIcon(QPixmap::fromImage(icon->image)));
  return old;
}

HICON CWnd::GetIcon(BOOL big) const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? (big ? info->bigIcon : info->smallIcon) : nullptr;
}

// Geometry ------------------------------------------------------------
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
  QWidget* w = GetWidget();
  if (!w) return;
  if (w->isWindow()) {
    w->move(x, y);
    // A window without a sizing border keeps a fixed size, which MoveWindow
    // changes as any other size.
    if (w->minimumSize() == w->maximumSize())
      w->setFixedSize(width, height);
    else
      w->resize(width, height);
  } else {
    w->setGeometry(x, y, width, height);
  }
  if (repaint) w->update();
}
void CWnd::MoveWindow(LPCRECT r, BOOL repaint) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }

namespace {

// The stand-in windows of SetWindowPos's insert-after argument; they live
// as long as the program.
const CWnd& PseudoWindow(HWND h) {
  auto* w = new CWnd;
  w->m_hWnd = h;
  return *w;
}

void SetTopmost(QWidget* w, bool on) {
  WidgetInfo* info = InfoOf(w);
  if (info) info->exStyle = on ? (info->exStyle | WS_EX_TOPMOST) : (info->exStyle & ~WS_EX_TOPMOST);
  if (!w->isWindow() || w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
  // Changing a window's flags hides it: it comes back where it was.
  bool shown = w->isVisible();
  QRect g = w->geometry();
  w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  w->setGeometry(g);
  if (shown) {
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
}

}  // namespace

const CWnd& CWnd::wndTop = PseudoWindow(HWND_TOP);
const CWnd& CWnd::wndBottom = PseudoWindow(HWND_BOTTOM);
const CWnd& CWnd::wndTopMost = PseudoWindow(HWND_TOPMOST);
const CWnd& CWnd::wndNoTopMost = PseudoWindow(HWND_NOTOPMOST);

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  if (!(flags & SWP_NOMOVE)) w->move(x, y);
  if (!(flags & SWP_NOSIZE)) w->resize(std::max(0, cx), std::max(0, cy));
  if (!(flags & SWP_NOZORDER)) {
    HWND a = after ? after->m_hWnd : HWND_TOP;
    if (a == HWND_BOTTOM) {
      w->lower();
    } else if (a == HWND_TOP) {
      w->raise();
    } else if (a == HWND_TOPMOST || a == HWND_NOTOPMOST) {
      SetTopmost(w, a == HWND_TOPMOST);
      w->raise();
    } else if (QWidget* other = after->GetWidget(); other && other != w) {
      w->stackUnder(other);
    }
  }
  if (flags & SWP_SHOWWINDOW) {
    const bool quiet = (flags & SWP_NOACTIVATE) != 0;
    if (quiet) w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    w->show();
    if (quiet) w->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  if (flags & SWP_HIDEWINDOW) w->hide();
  return TRUE;
}

void CWnd::GetWindowRect(LPRECT r) const {
  QWidget* w = GetWidget();
  if (!w || !r) return;
  QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  *r = CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}
void CWnd::GetClientRect(LPRECT r) const {
  QWidget* w = GetWidget();
  if (!r) return;
  if (!w) {
    *r = CRect();
    return;
  }
  // Inside the scroll bars the window keeps, if any.
  const WidgetInfo* info = InfoOf(w);
  const QSize bars = info ? info->barRoom : QSize(0, 0);
  *r = CRect(0, 0, std::max(0, w->width() - bars.width()), std::max(0, w->height() - bars.height()));
}
void CWnd::ClientToScreen(LPPOINT p) const {
  QWidget* w = GetWidget();
  if (!w || !p) return;
  QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
  *p = {g.x(), g.y()};
}
void CWnd::ClientToScreen(LPRECT r) const {
  ClientToScreen(reinterpret_cast<LPPOINT>(r));
  ClientToScreen(reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const {
  QWidget* w = GetWidget();
  if (!w || !p) return;
  QPoint l = w->mapFromGlobal(QPoint(p->x, p->y));
  *p = {l.x(), l.y()};
}
void CWnd::ScreenToClient(LPRECT r) const {
  ScreenToClient(reinterpret_cast<LPPOINT>(r));
  ScreenToClient(reinterpret_cast<LPPOINT>(r) + 1);
}

void CWnd::CenterWindow(CWnd* over) {
  QWidget* w = GetWidget();
  if (!w) return;
  QRect area;
  QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QWidget* ref = over ? over->GetWidget() : nullptr;
  if (!ref && w->isWindow() && w->parentWidget()) ref = w->parentWidget()->window();
  if (!ref && !w->isWindow()) ref = w->parentWidget();
  if (!w->isWindow()) {
    QWidget* p = w->parentWidget();
    QRect pr = p ? p->rect() : QRect();
    if (ref && ref != p) pr = QRect(p->mapFromGlobal(ref->mapToGlobal(QPoint(0, 0))), ref->size());
    w->move(pr.center().x() - w->width() / 2, pr.center().y() - w->height() / 2);
    return;
  }
  area = (ref && ref->isVisible()) ? ref->frameGeometry() : work;
  QRect frame = w->frameGeometry();
  int x = area.center().x() - frame.width() / 2, y = area.center().y() - frame.height() / 2;
  x = std::max(work.left(), std::min(x, work.right() - frame.width() + 1));
  y = std::max(work.top(), std::min(y, work.bottom() - frame.height() + 1));
  w->move(x, y);
}

// Painting ------------------------------------------------------------
void CWnd::Invalidate(BOOL erase) { InvalidateRect(nullptr, erase); }

void CWnd::InvalidateRect(LPCRECT r, BOOL erase) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  QRect area = r ? QRect(r->left, r->top, r->right - r->left, r->bottom - r->top) : info->widget->rect();
  if (info->canvas) {
    info->invalid += area;
    if (erase) info->erase = true;
  }
  info->widget->update(area);
}

void CWnd::ValidateRect(LPCRECT r) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  if (r) info->invalid -= QRect(r->left, r->top, r->right - r->left, r->bottom - r->top);
  else info->invalid = QRegion();
}

void CWnd::UpdateWindow() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  if (info->canvas && info->invalid.isEmpty()) return;
  if (info->widget->isVisible()) info->widget->repaint();
  // A window not yet on the screen (or hidden) still gets its WM_PAINT now:
  // its surface holds what it shows once it appears.
  if ((info = InfoOf(m_hWnd)) && info->canvas && !info->invalid.isEmpty() && info->widget->isVisible())
    orl::gui::PaintSurface(info->widget);
}

BOOL CWnd::RedrawWindow(LPCRECT r, CRgn* region, UINT flags) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  if (flags & RDW_INVALIDATE) {
    if (region) {
      auto ref = orl::gui::RefOf(region->m_hObject);
      if (ref && info->canvas) info->invalid += ref->region;
      if (flags & RDW_ERASE) info->erase = true;
      info->widget->update();
    } else {
      InvalidateRect(r, (flags & RDW_ERASE) != 0);
    }
  }
  if (flags & RDW_UPDATENOW) UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT r, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  QRect b = info->invalid.boundingRect();
  if (r) *r = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  return !b.isEmpty();
}

CDC* CWnd::GetDC() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return nullptr;
  info->dcs.push_back(std::make_unique<CClientDC>(this));
  return info->dcs.back().get();
}

int CWnd::ReleaseDC(CDC* dc) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  for (auto it = info->dcs.begin(); it != info->dcs.end(); ++it) {
    if (it->get() == dc) {
      info->dcs.erase(it);
      return 1;
    }
  }
  return 0;
}

void CWnd::SetRedraw(BOOL redraw) {
  if (QWidget* w = GetWidget()) w->setUpdatesEnabled(redraw != FALSE);
}

ORL_IMPLEMENT_DYNAMIC(CPaintDC, CDC)
ORL_IMPLEMENT_DYNAMIC(CClientDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_wnd(wnd) {
  WidgetInfo* info = wnd ? InfoOf(wnd->m_hWnd) : nullptr;
  if (!info) return;
  if (info->canvas) {
    BindImage(&info->surface, true);
    m_target->hasSystemClip = true;
    m_target->systemClip = info->invalid;
  } else if (info->drawBuffer) {
    // A control whose WM_PAINT the program handles: its picture.
    BindImage(info->drawBuffer, false);
  } else if (info->painting) {
    BindPaintDevice(info->widget);
  } else {
    m_target->scratch = QImage(std::max(1, info->widget->width()), std::max(1, info->widget->height()), QImage::Format_RGB32);
    BindImage(&m_target->scratch, false);
  }
  QRect b = info->invalid.boundingRect();
  if (!info->canvas) b = info->widget->rect();
  m_ps.hdc = m_hDC;
  m_ps.fErase = info->erase;
  m_ps.rcPaint = CRect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
  info->erase = false;
}

CPaintDC::~CPaintDC() {
  if (WidgetInfo* info = m_wnd ? InfoOf(m_wnd->m_hWnd) : nullptr) info->invalid = QRegion();
}

CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd) {
  WidgetInfo* info = wnd ? InfoOf(wnd->m_hWnd) : nullptr;
  if (!info) return;
  if (info->canvas) {
    BindImage(&info->surface, true);
  } else if (info->drawBuffer) {
    // An owner-drawn control being drawn: its own context draws where the
    // drawing item's does.
    BindImage(info->drawBuffer, false);
  } else {
    m_target->scratch = QImage(std::max(1, info->widget->width()), std::max(1, info->widget->height()), QImage::Format_RGB32);
    m_target->scratch.fill(Qt::white);
    BindImage(&m_target->scratch, false);
  }
}

CClientDC::~CClientDC() {
  WidgetInfo* info = m_wnd ? InfoOf(m_wnd->m_hWnd) : nullptr;
  if (info && info->canvas) info->widget->update();
}

// Dialog children ------------------------------------------------------------
std::vector<CWnd*> CWnd::GetChildren() const {
  std::vector<CWnd*> out;
  QWidget* w = GetWidget();
  if (!w) return out;
  for (QObject* o : w->children()) {
    auto* cw = qobject_cast<QWidget*>(o);
    if (cw && InfoOf(cw)) out.push_back(FromHandle(HandleOf(cw)));
  }
  return out;
}

CWnd* CWnd::GetDlgItem(int id) const {
  QWidget* w = GetWidget();
  if (!w) return nullptr;
  for (QObject* o : w->children()) {
    auto* cw = qobject_cast<QWidget*>(o);
    WidgetInfo* ci = InfoOf(cw);
    if (ci && ci->id == id && !ci->widget->isWindow()) return FromHandle(HandleOf(cw));
  }
  return nullptr;
}

void CWnd::SetDlgItemText(int id, LPCTSTR text) {
  if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}
int CWnd::GetDlgItemText(int id, LPTSTR buffer, int max) const {
  CWnd* c = GetDlgItem(id);
  if (!c) {
    if (buffer && max > 0) buffer[0] = 0;
    return 0;
  }
  return c->GetWindowText(buffer, max);
}
int CWnd::GetDlgItemText(int id, std::string& text) const {
  CWnd* c = GetDlgItem(id);
  text = c ? c->GetWindowText() : std::string();
  return static_cast<int>(text.size());
}
int CWnd::GetDlgItemText(int id, CString& text) const {
  std::string s;
  int n = GetDlgItemText(id, s);
  text = CString(std::move(s));
  return n;
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
  SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  std::string t;
  if (translated) *translated = FALSE;
  if (!GetDlgItem(id)) return 0;
  GetDlgItemText(id, t);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (isSigned && i < t.size() && t[i] == '-') neg = true, ++i;
  if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return 0;
  unsigned long long v = 0;
  for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
    v = v * 10 + static_cast<unsigned>(t[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i != t.size()) return 0;
  if (isSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(static_cast<int>(check));
  else if (CWnd* c = GetDlgItem(id)) {
    if (auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget())) ab->setChecked(check != 0);
  }
}
UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* c = GetDlgItem(id);
  if (!c) return 0;
  if (auto* cb = qobject_cast<QCheckBox*>(c->GetWidget())) {
    return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : cb->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget());
  return ab && ab->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
void CWnd::CheckRadioButton(int first, int last, int check) {
  for (CWnd* c : GetChildren()) {
    int id = c->GetDlgCtrlID();
    if (id < first || id > last) continue;
    if (auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget())) {
      WidgetInfo* ci = InfoOf(c->m_hWnd);
      if (ci) ++ci->quiet;
      bool excl = ab->autoExclusive();
      ab->setAutoExclusive(false);
      ab->setChecked(id == check);
      ab->setAutoExclusive(excl);
      if ((ci = InfoOf(c->m_hWnd))) --ci->quiet;
    }
  }
}
int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (CWnd* c : GetChildren()) {
    int id = c->GetDlgCtrlID();
    if (id >= first && id <= last && IsDlgButtonChecked(id)) return id;
  }
  return 0;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const {
  std::vector<CWnd*> kids = GetChildren();
  auto it = std::find(kids.begin(), kids.end(), control);
  if (it == kids.end()) return nullptr;
  // The group: from the control at or before `control` that has WS_GROUP
  // up to the one before the next WS_GROUP.
  size_t i = static_cast<size_t>(it - kids.begin());
  size_t start = i;
  while (start > 0 && !(kids[start]->GetStyle() & WS_GROUP)) --start;
  size_t end = i + 1;
  while (end < kids.size() && !(kids[end]->GetStyle() & WS_GROUP)) ++end;
  if (previous) return kids[i == start ? end - 1 : i - 1];
  return kids[i + 1 == end ? start : i + 1];
}

// Timers ------------------------------------------------------------
UINT CWnd::SetTimer(UINT id, UINT elapse, void (*proc)(HWND, UINT, UINT, DWORD)) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  QTimer*& t = info->timers[id];
  if (!t) {
    t = new QTimer(info->widget);
    HWND h = m_hWnd;
    QObject::connect(t, &QTimer::timeout, [h, id, proc]() {
      if (!InfoOf(h)) return;
      if (proc) {
        proc(h, WM_TIMER, id, GetTickCount());
        return;
      }
      MSG m;
      m.hwnd = h, m.message = WM_TIMER, m.wParam = id, m.time = GetTickCount();
      orl::gui::Deliver(m);
    });
  }
  t->start(static_cast<int>(std::max(1u, elapse)));
  return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT id) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  auto it = info->timers.find(id);
  if (it == info->timers.end()) return FALSE;
  it->second->stop();
  it->second->deleteLater();
  info->timers.erase(it);
  return TRUE;
}

// Drops ------------------------------------------------------------
void CWnd::DragAcceptFiles(BOOL accept) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  info->acceptFiles = accept != FALSE;
  info->widget->setAcceptDrops(info->acceptFiles);
}

namespace {
std::vector<std::unique_ptr<OrlDropData>>& DropLists() {
  static std::vector<std::unique_ptr<OrlDropData>> lists;
  return lists;
}
}  // namespace

HDROP orl::gui::MakeDropList(const std::vector<std::string>& files, POINT at) {
  auto& lists = DropLists();
  // Lists a handler never finished are freed when the next one arrives.
  lists.clear();
  auto d = std::make_unique<OrlDropData>();
  d->files = files;
  d->at = at;
  lists.push_back(std::move(d));
  return lists.back().get();
}

static OrlDropData* LiveDrop(HDROP h) {
  for (auto& l : DropLists())
    if (l.get() == h) return l.get();
  return nullptr;
}

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size) {
  OrlDropData* d = LiveDrop(drop);
  if (!d) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& f = d->files[index];
  if (!buffer || size == 0) return static_cast<UINT>(f.size());
  size_t n = std::min(f.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, f.data(), n);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, LPPOINT p) {
  OrlDropData* d = LiveDrop(drop);
  if (!d || !p) return FALSE;
  *p = d->at;
  return TRUE;
}

void DragFinish(HDROP drop) {
  auto& lists = DropLists();
  lists.erase(std::remove_if(lists.begin(), lists.end(), [drop](auto& l) { return l.get() == drop; }), lists.end());
}

// System menu ------------------------------------------------------------
CMenu* CWnd::GetSystemMenu(BOOL revert) const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return nullptr;
  if (revert || !info->sysMenu) {
    info->sysMenu = std::make_unique<CMenu>();
    info->sysMenu->CreatePopupMenu();
    info->sysMenu->AppendMenu(MF_STRING, SC_MOVE, "&Move");
    info->sysMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    if (revert) return nullptr;
  }
  return info->sysMenu.get();
}

CMenu* CWnd::GetMenu() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->menu : nullptr;
}

int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  // A null caption is "Error", as on the original platform.
  return ::MessageBox(text, caption ? caption : "Error", type);
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ------------------------------------------------------------ CMenu
ORL_IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

BOOL CMenu::CreateMenu() {
  m_data = std::make_unique<OrlMenuData>();
  m_data->owner = this;
  m_hMenu = m_data.get();
  return TRUE;
}
BOOL CMenu::CreatePopupMenu() {
  CreateMenu();
  m_data->popup = true;
  return TRUE;
}
BOOL CMenu::DestroyMenu() {
  m_data.reset();
  m_hMenu = nullptr;
  return TRUE;
}

static OrlMenuData::Item MakeItem(UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  OrlMenuData::Item it;
  it.flags = flags;
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(idOrPopup);
  else it.id = static_cast<UINT>(idOrPopup);
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

static int FindItem(const OrlMenuData* d, UINT item, UINT flags) {
  if (!d) return -1;
  if (flags & MF_BYPOSITION) return item < d->items.size() ? static_cast<int>(item) : -1;
  for (size_t i = 0; i < d->items.size(); ++i)
    if (!(d->items[i].flags & (MF_POPUP | MF_SEPARATOR)) && d->items[i].id == item) return static_cast<int>(i);
  return -1;
}

BOOL CMenu::AppendMenu(UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  if (!m_data) return FALSE;
  m_data->items.push_back(MakeItem(flags, idOrPopup, text));
  return TRUE;
}
BOOL CMenu::InsertMenu(UINT position, UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  if (!m_data) return FALSE;
  int at = FindItem(m_data.get(), position, flags);
  auto item = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
  if (at < 0) m_data->items.push_back(item);
  else m_data->items.insert(m_data->items.begin() + at, item);
  return TRUE;
}
BOOL CMenu::ModifyMenu(UINT position, UINT flags, std::uintptr_t idOrPopup, LPCTSTR text) {
  int at = FindItem(m_data.get(), position, flags);
  if (at < 0) return FALSE;
  m_data->items[static_cast<size_t>(at)] = MakeItem(flags & ~MF_BYPOSITION, idOrPopup, text);
  return TRUE;
}
BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
  int at = FindItem(m_data.get(), position, flags);
  if (at < 0) return FALSE;
  m_data->items.erase(m_data->items.begin() + at);
  return TRUE;
}
UINT CMenu::EnableMenuItem(UINT item, UINT flags) {
  int at = FindItem(m_data.get(), item, flags);
  if (at < 0) return 0xFFFFFFFFu;
  UINT& f = m_data->items[static_cast<size_t>(at)].flags;
  UINT old = f & (MF_GRAYED | MF_DISABLED);
  f = (f & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}
UINT CMenu::CheckMenuItem(UINT item, UINT flags) {
  int at = FindItem(m_data.get(), item, flags);
  if (at < 0) return 0xFFFFFFFFu;
  UINT& f = m_data->items[static_cast<size_t>(at)].flags;
  UINT old = f & MF_CHECKED;
  f = (f & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}
UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  int at = FindItem(m_data.get(), item, flags);
  return at < 0 ? 0xFFFFFFFFu : m_data->items[static_cast<size_t>(at)].flags;
}
int CMenu::GetMenuItemCount() const { return m_data ? static_cast<int>(m_data->items.size()) : -1; }
UINT CMenu::GetMenuItemID(int position) const {
  if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size())) return 0xFFFFFFFFu;
  const auto& it = m_data->items[static_cast<size_t>(position)];
  if (it.flags & MF_POPUP) return 0xFFFFFFFFu;
  return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}
int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  std::string s;
  int n = GetMenuString(item, s, flags);
  text = CString(std::move(s));
  return n;
}
int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
  int at = FindItem(m_data.get(), item, flags);
  text = at < 0 ? std::string() : m_data->items[static_cast<size_t>(at)].text;
  return static_cast<int>(text.size());
}
CMenu* CMenu::GetSubMenu(int position) const {
  if (!m_data || position < 0 || position >= static_cast<int>(m_data->items.size())) return nullptr;
  return FromHandle(m_data->items[static_cast<size_t>(position)].popup);
}
CMenu* CMenu::FromHandle(HMENU h) { return h ? h->owner : nullptr; }

// ------------------------------------------------------------ handle functions
LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->SendMessage(m, w, l) : 0;
}
BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (!InfoOf(h)) return FALSE;
  orl::gui::PostToQueue(h, m, w, l);
  return TRUE;
}
UINT SetTimer(HWND h, UINT id, UINT elapse, void (*proc)(HWND, UINT, UINT, DWORD)) {
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->SetTimer(id, elapse, proc) : 0;
}
BOOL KillTimer(HWND h, UINT id) {
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->KillTimer(id) : FALSE;
}
HMENU GetSystemMenu(HWND h, BOOL revert) {
  CWnd* c = CWnd::FromHandle(h);
  CMenu* m = c ? c->GetSystemMenu(revert) : nullptr;
  return m ? m->m_hMenu : nullptr;
}
BOOL AppendMenu(HMENU menu, UINT flags, std::uintptr_t id, LPCTSTR text) {
  CMenu* m = CMenu::FromHandle(menu);
  return m ? m->AppendMenu(flags, id, text) : FALSE;
}
BOOL IsWindow(HWND h) { return InfoOf(h) != nullptr; }
BOOL IsIconic(HWND h) {
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->IsIconic() : FALSE;
}
HWND GetParent(HWND h) {
  CWnd* c = CWnd::FromHandle(h);
  CWnd* p = c ? c->GetParent() : nullptr;
  return p ? p->m_hWnd : nullptr;
}
BOOL EnableWindow(HWND h, BOOL enable) {
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->EnableWindow(enable) : FALSE;
}
BOOL InvalidateRect(HWND h, LPCRECT r, BOOL erase) {
  CWnd* c = CWnd::FromHandle(h);
  if (!c) return FALSE;
  c->InvalidateRect(r, erase);
  return TRUE;
}
BOOL UpdateWindow(HWND h) {
  CWnd* c = CWnd::FromHandle(h);
  if (!c) return FALSE;
  c->UpdateWindow();
  return TRUE;
}
BOOL MessageBeep(UINT type) {
  orl::gui::BeepLog().push_back(type);  // for tests: which beeps sounded
  QApplication::beep();
  return TRUE;
}
short GetKeyState(int vk) {
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    default: down = orl::gui::KeyHeld(static_cast<UINT>(vk)); break;
  }
  return down ? static_cast<short>(0x8000) : 0;
}
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  for (int vk = 0; vk < 256; ++vk) state[vk] = GetKeyState(vk) < 0 ? 0x80 : 0;
  return TRUE;
}
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }
DWORD GetTickCount() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return static_cast<DWORD>(clock.elapsed());
}

int GetSystemMetrics(int index) {
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
  QRect avail = s ? s->availableGeometry() : g;
  // The scroll bars the controls show come from the application's style.
  int bar = 17;
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  switch (index) {
    case SM_CXSCREEN: return g.width();
    case SM_CYSCREEN: return g.height();
    case SM_CXFULLSCREEN: return avail.width();
    case SM_CYFULLSCREEN: return avail.height() - 23;  // less one caption, as on the platform
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return bar;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 22;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 17;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 16;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 19;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXDRAG: case SM_CYDRAG: {
      int d = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance() : 4;
      return d;
    }
    default: return 0;
  }
}
