// Windows: the registry, creation, state, texts, dialog children, timers,
// dropped files and the handle functions (wnd.h).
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
#include "platform/gui/gdi_internal.h"
#include "platform/gui/msgbox.h"
#include "platform/gui/wnd_internal.h"

using orl::gui::InfoOf;
namespace orl::gui {
// WM_SETTEXT's default: the text shown and kept.
void SetTextNow(CWnd* c, LPCTSTR text);
}  // namespace orl::gui
using orl::gui::WidgetInfo;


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
  // The handed-out info stays whole apart from its timers: permanent, creator and owned can still
  // be read by the caller, who also decides when the wrappers in owned die.
  auto& all = Widgets();
  auto it = all.find(w);
  if (it == all.end()) return nullptr;
  std::unique_ptr<WidgetInfo> info = std::move(it->second);
  // Once erased, InfoOf finds nothing for this widget, so whatever runs later, the destroyed
  // signal included, treats the window as gone.
  all.erase(it);
  for (auto& [id, t] : info->timers) {
    // Stopped now so that it fires no more, but deleted later, because this may be running inside
    // that timer's own timeout.
    t->stop();
    t->deleteLater();
  }
  info->timers.clear();
  for (CWnd* c : info->attached) c->m_hWnd = nullptr;
  return info;
}

// Reached when Qt deletes the widget by itself, for instance along with its parent. After
// DestroyWindow or ~CWnd the entry is already out and this returns at once. The widget is half
// destroyed by now, so w serves only as a key.
void OnWidgetDestroyed(const QWidget* w) {
  std::unique_ptr<WidgetInfo> info = Unregister(w);
  if (!info) return;
  // With destroying set, the end is already being handled elsewhere, so no PostNcDestroy is sent
  // from here.
  CWnd* last = info->destroying ? nullptr : info->permanent;
  // Layer-made wrappers go with the window; a program's own CWnd of a child
  // window hears of the end through PostNcDestroy.
  bool ownedByLayer = false;
  for (auto& o : info->owned)
    if (o.get() == last) ownedByLayer = true;
  // Must come after the comparison above: clearing frees the wrappers, and last may be one of
  // them. Their destructors find m_hWnd null and leave the registry alone.
  info->owned.clear();
  if (last && !ownedByLayer) last->PostNcDestroy();
}

}  // namespace

// The result is borrowed and goes stale once the window is unregistered. Code that runs handlers
// in between has to look it up again. New registrations do not move it, as the map holds it by
// pointer.
WidgetInfo* InfoOf(const QWidget* w) {
  if (!w) return nullptr;
  auto& all = Widgets();
  auto it = all.find(w);
  return it == all.end() ? nullptr : it->second.get();
}

// A handle is the widget's address. It is only used as a key here and not dereferenced, so a
// handle without an entry gives null.
WidgetInfo* InfoOf(HWND h) { return InfoOf(reinterpret_cast<const QWidget*>(h)); }

// Calling this twice for one widget is harmless: the second call returns the existing entry and
// does not connect the destroyed signal again. w must not be null.
WidgetInfo& Register(QWidget* w) {
  auto& slot = Widgets()[w];
  if (!slot) {
    slot = std::make_unique<WidgetInfo>();
    slot->widget = w;
    QObject::connect(w, &QObject::destroyed, [w]() { OnWidgetDestroyed(w); });
  }
  return *slot;
}

// The walk starts at w itself, so a registered w is its own answer. Null in gives null out, which
// lets callers pass Qt results unchecked.
QWidget* RegisteredAncestor(QWidget* w) {
  for (; w; w = w->parentWidget())
    if (InfoOf(w)) return w;
  return nullptr;
}

}  // namespace orl::gui

// ------------------------------------------------------------ CWnd
ORL_IMPLEMENT_DYNCREATE(CWnd, CCmdTarget, 0xFFFF)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Methods that send messages copy m_alive beforehand and read it afterwards; clearing it here is
// how they learn that a handler deleted the object. What follows depends on the role: the creator
// takes its window along, while another attached CWnd only leaves the list and the window lives
// on.
CWnd::~CWnd() {
  *m_alive = false;
  if (!m_hWnd) return;
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return;
  if (info->creator == this) {
    // The object goes before its window: the window goes too, silently.
    QWidget* w = info->widget;
    // Makes a DestroyWindow called from a handler during the hide below return FALSE instead of
    // starting a second teardown.
    info->destroying = true;
    // Hidden while its children still find it: one that loses the focus
    // may still ask for its parent.
    w->hide();
    // Taking the entry out before the widget dies is what keeps this silent: OnWidgetDestroyed
    // will find nothing and call no PostNcDestroy. The wrappers are freed when gone leaves scope.
    std::unique_ptr<WidgetInfo> gone = orl::gui::Unregister(w);
    w->deleteLater();
    return;
  }
  auto& a = info->attached;
  a.erase(std::remove(a.begin(), a.end(), this), a.end());
  // The role falls back to a layer-made wrapper if there is one, so pointers got earlier from
  // FromHandle match what it returns from now on.
  if (info->permanent == this) info->permanent = info->owned.empty() ? nullptr : info->owned.front().get();
}

QWidget* CWnd::GetWidget() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  return info ? info->widget : nullptr;
}

HWND CWnd::HandleOf(QWidget* w) { return reinterpret_cast<HWND>(w); }

// Creates nothing, but may still return a layer-made wrapper, since FromHandle stores its wrappers
// as permanent.
CWnd* CWnd::FromHandlePermanent(HWND h) {
  WidgetInfo* info = InfoOf(h);
  return info ? info->permanent : nullptr;
}

// Gives the window's current CWnd, making a plain wrapper on first need. A second call with the
// same handle returns the same pointer. The window's entry owns the wrapper, so callers must not
// delete it or keep it beyond the window.
CWnd* CWnd::FromHandle(HWND h) {
  WidgetInfo* info = InfoOf(h);
  if (!info) return nullptr;
  if (info->permanent) return info->permanent;
  auto wrapper = std::make_unique<CWnd>();
  wrapper->m_hWnd = h;
  // Listed in attached so that Unregister nulls its handle, and in owned so that it is freed with
  // the window.
  info->attached.push_back(wrapper.get());
  info->permanent = wrapper.get();
  info->owned.push_back(std::move(wrapper));
  return info->permanent;
}

// The latest CWnd attached becomes the permanent one. With owns it is also the creator: its
// destructor then takes the window down, and DestroyWindow deletes the widget. m_hWnd is
// overwritten unchecked, so it must be null before, as CreateEx makes sure.
void CWnd::AttachWidget(QWidget* w, bool owns) {
  WidgetInfo& info = orl::gui::Register(w);
  m_hWnd = HandleOf(w);
  info.attached.push_back(this);
  info.permanent = this;
  if (owns) info.creator = this;
}

// Puts this object in front of an existing window without becoming its creator, so destroying the
// object later leaves the window standing. Fails for an unregistered handle or when this object
// already has a window.
BOOL CWnd::SubclassWindow(HWND h) {
  WidgetInfo* info = InfoOf(h);
  if (!info || m_hWnd) return FALSE;
  m_hWnd = h;
  info->attached.push_back(this);
  info->permanent = this;
  // Called last, so that an override can already use the window through this object.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  // GetDlgItem may make a wrapper for the item. That wrapper stays in owned and takes over again
  // once this object is unsubclassed.
  CWnd* item = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
  return item ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Undoes SubclassWindow: the window goes on under its layer-made wrapper, or with no CWnd until
// FromHandle makes one. Returns null when there was no registered window.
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
// An override may change the structure, and CreateEx works with the changed values. Returning
// FALSE cancels the creation before any widget exists.
BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

// Window classes ------------------------------------------------------------
namespace {

struct ClassRegistry {
  // Each name sits in its own allocation, so the character pointers handed out by GetClassInfo and
  // AfxRegisterWndClass stay valid when the vector grows and moves its elements.
  std::vector<std::pair<std::unique_ptr<std::string>, orl::gui::ClassInfo>> classes;
};

ClassRegistry& Classes() {
  static ClassRegistry r;
  return r;
}

// Compares case-sensitively and finds no class by atom. The result points into the vector and
// holds only until the next registration, so it should be used or copied at once.
const orl::gui::ClassInfo* FindClass(LPCTSTR name) {
  if (!name || IS_INTRESOURCE(name)) return nullptr;
  for (auto& [n, c] : Classes().classes)
    if (*n == name) return &c;
  return nullptr;
}

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  // A name that is already registered fails here with 0; AfxRegisterClass is the variant that
  // accepts it.
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
  orl::gui::ClassInfo ci{wc->style, wc->hCursor, wc->hbrBackground, wc->hIcon};
  Classes().classes.emplace_back(std::make_unique<std::string>(wc->lpszClassName), ci);
  // The size is taken after the insertion, so the first class gets 0xC001. Classes added by
  // AfxRegisterWndClass count too.
  return static_cast<ATOM>(0xC000 + Classes().classes.size());
}

BOOL GetClassInfo(HINSTANCE, LPCTSTR name, WNDCLASS* wc) {
  const orl::gui::ClassInfo* c = FindClass(name);
  if (!c) return FALSE;
  if (wc) {
    *wc = WNDCLASS{};
    wc->style = c->style, wc->hCursor = c->cursor, wc->hbrBackground = c->brush, wc->hIcon = c->icon;
    // The name returned is the registry's own copy, not the caller's pointer, so it outlives the
    // string that was passed in.
    for (auto& [n, info] : Classes().classes)
      if (&info == c) wc->lpszClassName = n->c_str();
  }
  return TRUE;
}

BOOL AfxRegisterClass(WNDCLASS* wc) {
  if (!wc) return FALSE;
  // An existing class of that name counts as success and keeps its first settings; those in wc are
  // then ignored.
  return GetClassInfo(nullptr, wc->lpszClassName, nullptr) || RegisterClass(wc) != 0;
}

LPCTSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  char buf[96];
  // The name is built from all four arguments, so equal arguments lead to the same class and to
  // the same returned pointer. With 64-bit pointers printed as 0x and 16 digits, the longest name
  // is 4 + 8 + 3 + 3 * 18 = 69 characters, which fits the buffer.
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
  // WS_CHILD is forced, so a null parent makes the creation fail. The rectangle's corners become a
  // size: left 10, right 110 gives width 100. The child's id travels in the menu argument, where
  // the last overload reads it.
  return CreateEx(0, cls, name, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)));
}

// Unlike Create, this leaves the style as given, so it can also make top-level windows.
BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, const RECT& r, CWnd* parent, UINT id, void* p) {
  return CreateEx(ex, cls, name, style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                  parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), p);
}

BOOL CWnd::CreateEx(DWORD ex, LPCTSTR cls, LPCTSTR name, DWORD style, int x, int y, int width,
                    int height, HWND parentHandle, HMENU idOrMenu, void* param) {
  // One object holds one window at a time; creating again needs the first to be destroyed or
  // detached.
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs;
  cs.dwExStyle = ex, cs.lpszClass = cls, cs.lpszName = name, cs.style = static_cast<LONG>(style);
  cs.x = x, cs.y = y, cs.cx = width, cs.cy = height, cs.hwndParent = parentHandle;
  cs.hMenu = idOrMenu, cs.lpCreateParams = param;
  if (!PreCreateWindow(cs)) return FALSE;
  // PreCreateWindow may have changed anything in cs, so the values are read back from it from here
  // on.
  style = static_cast<DWORD>(cs.style), ex = cs.dwExStyle;
  QWidget* parentWidget = nullptr;
  if (WidgetInfo* pi = InfoOf(cs.hwndParent)) parentWidget = pi->widget;
  bool child = (style & WS_CHILD) != 0;
  // A child needs a registered parent, while a top-level window may do without.
  if (child && !parentWidget) return FALSE;
  // System control classes get a real Qt control instead of a canvas, and the rest of this method
  // does not apply to them.
  if (IsControlClass(cs.lpszClass)) return CreateControlWindow(cs);
  Qt::WindowFlags flags;
  if (!child) {
    // A modal-frame window (WS_EX_DLGMODALFRAME) is framed as a dialog:
    // window managers give it no minimise or maximise buttons.
    flags = (ex & WS_EX_DLGMODALFRAME) ? Qt::Dialog : Qt::Window;
    // WS_CAPTION is made of two bits, one of them WS_BORDER. Testing for non-zero would give a
    // title bar to a window that only asked for a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
      // CustomizeWindowHint switches off Qt's default decorations, so only the buttons named by
      // the style bits below are asked for.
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
  // A top-level window is hung on the top-level window of its parent, not on the parent itself. Qt
  // deletes it together with that window.
  auto* w = new orl::gui::CanvasWidget(child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr), flags);
  AttachWidget(w, true);
  WidgetInfo* info = InfoOf(w);
  info->canvas = true;
  info->style = style, info->exStyle = ex;
  // For a child the menu argument carries its id; a top-level window always starts with 0.
  info->id = child ? static_cast<int>(reinterpret_cast<std::uintptr_t>(cs.hMenu)) : 0;
  // Copied, because the pointer does not survive further registrations. An unknown class name is
  // no error: the window then keeps the default class settings.
  if (const orl::gui::ClassInfo* c = FindClass(cs.lpszClass)) info->cls = *c;
  if (info->cls.cursor) w->setCursor(orl::gui::QtCursorFor(info->cls.cursor));
  info->text = cs.lpszName ? cs.lpszName : "";
  if (!child) w->setWindowTitle(QString::fromStdString(info->text));
  w->setGeometry(cs.x, cs.y, std::max(0, cs.cx), std::max(0, cs.cy));
  // The surface is at least 1 by 1 even where the widget may be 0 wide, because a QImage without
  // area is null and cannot be painted on.
  info->surface = QImage(std::max(1, cs.cx), std::max(1, cs.cy), QImage::Format_RGB32);
  info->surface.fill(Qt::white);
  // The whole area starts out invalid and due for erasing, so the first paint covers everything.
  info->invalid = QRegion(0, 0, cs.cx, cs.cy);
  info->erase = true;
  if (style & WS_DISABLED) w->setEnabled(false);
  if (ex & WS_EX_ACCEPTFILES) DragAcceptFiles(TRUE);
  // The WM_CREATE handler may delete this object. The copied flag outlives it and tells whether
  // members may still be touched.
  auto life = m_alive;
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (*life) DestroyWindow();
    return FALSE;
  }
  // The handler may also accept the creation and yet have destroyed the window, in which case
  // m_hWnd is null here.
  if (!*life || !m_hWnd) return FALSE;
  // Sent before the window is shown, so that a handler can lay out its children first. The width
  // is in the low word and the height in the high word.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cs.cx, cs.cy));
  if (style & WS_VISIBLE) w->show();
  return TRUE;
}

namespace {

// The name must not be null. The cast to unsigned char is needed because tolower is undefined for
// negative char values, which bytes above 127 can be.
std::string LowerName(LPCTSTR name) {
  std::string n = name;
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return n;
}

}  // namespace

// Case does not matter here, so "EDIT" and "Edit" both match. Atoms and null are never control
// classes.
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
  // Makes this object creator and permanent CWnd, so that the messages below reach its handlers
  // and its destructor takes the control along.
  AttachWidget(w, true);
  // A control added to a window on the screen is shown by the call itself.
  if (cs.style & WS_VISIBLE) w->show();
  auto life = m_alive;
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (*life) DestroyWindow();
    return FALSE;
  }
  // A WM_CREATE handler may have ended the object or the window; either counts as failure. No
  // WM_SIZE is sent on this path, unlike for canvas windows.
  return *life && m_hWnd ? TRUE : FALSE;
}

// The order matters: WM_DESTROY goes out while the window can still be found, then it is hidden
// and unregistered, and WM_NCDESTROY comes last. Handlers can delete the object on the way, hence
// the repeated checks of life.
BOOL CWnd::DestroyWindow() {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info || info->destroying) return FALSE;
  auto life = m_alive;
  QWidget* w = info->widget;
  // Set before the message, so that a WM_DESTROY handler calling DestroyWindow again gets FALSE
  // instead of recursing.
  info->destroying = true;
  SendMessage(WM_DESTROY);
  if (!*life) return TRUE;
  // Hidden while its children still find it (one losing the focus may ask
  // for its parent).
  w->hide();
  // Hiding can move the focus and so run program code, after which the object, the entry or both
  // may be gone.
  if (!*life || !InfoOf(w)) return TRUE;
  std::unique_ptr<WidgetInfo> gone = orl::gui::Unregister(w);
  // Any creator counts, not just this object: a wrapper or a subclassing CWnd may destroy the
  // window too. Without a creator the widget is only hidden and unregistered, not deleted.
  bool owns = gone && gone->creator != nullptr;
  std::unique_ptr<CWnd> self;  // a layer-made wrapper destroying its window
  if (gone) {
    // If this object is one of the wrappers, clearing owned would free it in the middle of its own
    // method. Moving it to self keeps it until the return.
    for (auto& o : gone->owned)
      if (o.get() == this) self = std::move(o);
    gone->owned.clear();
  }
  w->hide();
  // Deleted later, because the call may come from an event handler of this very widget.
  if (owns) w->deleteLater();
  // The CWnd is already cut loose (m_hWnd null); its WM_NCDESTROY handling
  // may delete it, so nothing of it is touched after.
  WindowProc(WM_NCDESTROY, 0, 0);
  return TRUE;
}

// State ------------------------------------------------------------
DWORD CWnd::GetStyle() const {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  // These two bits are read from the widget, since ShowWindow and EnableWindow change only the
  // widget and not the kept style. Qt also reports a child as invisible or disabled when an
  // ancestor is.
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
  // Bits are removed first and added second, so a bit named in both ends up set.
  info->style = (info->style & ~remove) | add;
  // The widget is touched only if the bit really changed. With the bit left alone, an enabled
  // state set through EnableWindow stays as it is.
  if ((info->style ^ old) & WS_DISABLED) info->widget->setEnabled(!(info->style & WS_DISABLED));
  // The read-only state of edits lives in the Qt widget, so it is passed down on each call; the
  // casts pick the single-line or multi-line class.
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
// Returns the previous id, or 0 without a window. GetDlgItem on the parent finds the control under
// the new id from now on.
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
  // Starts above the window itself and skips Qt widgets that have no entry, so the answer may be
  // several widget levels up. For a top-level window it is the window it was hung on.
  return FromHandle(HandleOf(orl::gui::RegisteredAncestor(w->parentWidget())));
}
CWnd* CWnd::GetTopLevelParent() const {
  QWidget* w = GetWidget();
  return w ? FromHandle(HandleOf(orl::gui::RegisteredAncestor(w->window()))) : nullptr;
}
BOOL CWnd::IsChild(const CWnd* wnd) const {
  QWidget* me = GetWidget();
  QWidget* other = wnd ? wnd->GetWidget() : nullptr;
  // A window is not its own child. Qt's isAncestorOf looks only within one top-level window, so
  // popups owned by this one do not count.
  if (!me || !other || me == other) return FALSE;
  return me->isAncestorOf(other);
}
BOOL CWnd::ShowWindow(int cmd) {
  QWidget* w = GetWidget();
  if (!w) return FALSE;
  // Read before the change: the result tells whether the window was visible, not whether the call
  // worked.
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
  // TRUE means that the window was disabled before. Enabling a disabled window returns TRUE,
  // disabling an enabled one FALSE.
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
  // Fetched before the focus moves, as the previous owner is the result. It is null if no
  // registered window had the focus.
  CWnd* old = GetFocus();
  if (QWidget* w = GetWidget()) w->setFocus(Qt::OtherFocusReason);
  return old;
}
CWnd* CWnd::GetFocus() {
  // The focus may sit on an inner Qt widget that has no entry; its nearest registered ancestor is
  // then reported.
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

// Expects bare line feeds, as Qt's plain text has: "a\nb" becomes "a\r\nb". Text that already
// holds "\r\n" would get a second '\r'.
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
    // Only a '\r' right before '\n' is dropped; a lone one stays. "a\r\nb\rc" becomes "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return QString::fromStdString(out);
}

}  // namespace

// Without a window nothing happens, and the text is not kept for a later creation.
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
  // Kept for every kind, even where the widget shows something else, because GetWindowText falls
  // back on it. A null text counts as empty.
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
      // A label showing a picture only keeps the text: setText on a QLabel would throw the pixmap
      // away.
      if (auto* l = qobject_cast<QLabel*>(w); l && l->pixmap().isNull())
        l->setText(QString::fromStdString((info->style & SS_NOPREFIX) ? t : orl::gui::WithoutPrefixes(t)));
      break;
    case ControlKind::kEdit:
      static_cast<QLineEdit*>(w)->setText(QString::fromStdString(t));
      break;
    case ControlKind::kMultiEdit: {
      // Program writes raise no EN_CHANGE in a multi-line edit.
      ++info->quiet;
      static_cast<QPlainTextEdit*>(w)->setPlainText(FromCrLf(t));
      // Looked up again, because setPlainText emits signals at once and a handler may have ended
      // the window.
      if (WidgetInfo* again = InfoOf(c->m_hWnd)) --again->quiet;
      break;
    }
    case ControlKind::kComboBox: {
      auto* cb = static_cast<QComboBox*>(w);
      // A drop-down list without an edit field keeps its selection, and GetWindowText goes on
      // reporting the selected item.
      if (cb->isEditable()) cb->setEditText(QString::fromStdString(t));
      break;
    }
    default:
      // Only top-level windows have a title to show; for a plain child the kept text is all that
      // changes.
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
      // Line ends are converted back, so "ab" and "cd" on two lines come out as 6 characters, not
      // 5.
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
  // One place is reserved for the terminator: "hello" with max 4 gives "hel" and returns 3. A null
  // buffer or a max below 1 is left untouched.
  int n = std::min(static_cast<int>(t.size()), max - 1);
  std::memcpy(buffer, t.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

// Counts UTF-8 bytes including the '\r' of multi-line edits but not the terminator, so a buffer
// needs one more.
int CWnd::GetWindowTextLength() const { return static_cast<int>(GetWindowText().size()); }

void CWnd::SetFont(CFont* font, BOOL) {
  WidgetInfo* info = InfoOf(m_hWnd);
  auto ref = font ? orl::gui::RefOf(font->m_hObject) : nullptr;
  // A null font, or one without an object behind it, leaves the window's present font in place.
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
  // Both sizes are kept, but Qt has one window icon, so whichever non-null icon was set last is
  // the one shown.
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

// Dialog children ------------------------------------------------------------
std::vector<CWnd*> CWnd::GetChildren() const {
  std::vector<CWnd*> out;
  QWidget* w = GetWidget();
  if (!w) return out;
  // Direct children only, in the order of Qt's child list, which raise() can change. Top-level
  // windows hung on this one are included, as they are Qt children as well.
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
    // Top-level windows are left out: CreateEx gives them id 0, so they would otherwise answer to
    // GetDlgItem(0). If two children share an id, the first in Qt's order wins.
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
    // A missing control still leaves a terminated, empty string in the buffer.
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
  // The flag decides how the same bits are written: 0xFFFFFFFF is "-1" when signed and
  // "4294967295" otherwise.
  SetDlgItemText(id, isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value));
}
// Accepts blanks, a minus if isSigned, digits, then blanks again; anything else gives 0. Since 0
// is also a valid number, only translated tells the two apart.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
  std::string t;
  // Set first, so that every early return below reports failure.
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
    // Checked at each digit, so v is at most 0xFFFFFFFF before the next step and v * 10 + 9 cannot
    // overflow 64 bits, however long the text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i != t.size()) return 0;
  // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
  if (isSigned && (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  // Negated in 64 bits, where 0x80000000 has a positive counterpart; "-5" comes back as
  // 0xFFFFFFFB.
  return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(static_cast<int>(check));
  else if (CWnd* c = GetDlgItem(id)) {
    // The CWnd may be a plain wrapper without button methods, so the Qt button is set directly.
    // Every non-zero value means checked on this path.
    if (auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget())) ab->setChecked(check != 0);
  }
}
UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* c = GetDlgItem(id);
  if (!c) return 0;
  if (auto* cb = qobject_cast<QCheckBox*>(c->GetWidget())) {
    // The partial state is asked for first, because isChecked() alone cannot tell it from a full
    // check.
    return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE : cb->isChecked() ? BST_CHECKED : BST_UNCHECKED;
  }
  auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget());
  return ab && ab->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}
void CWnd::CheckRadioButton(int first, int last, int check) {
  for (CWnd* c : GetChildren()) {
    int id = c->GetDlgCtrlID();
    // Only ids within the range are changed. With first 10, last 12 and check 11, buttons 10 and
    // 12 go off and 11 goes on; a check outside the range clears them all.
    if (id < first || id > last) continue;
    if (auto* ab = qobject_cast<QAbstractButton*>(c->GetWidget())) {
      WidgetInfo* ci = InfoOf(c->m_hWnd);
      if (ci) ++ci->quiet;
      bool excl = ab->autoExclusive();
      // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
      // lifted for the change and restored after it.
      ab->setAutoExclusive(false);
      ab->setChecked(id == check);
      ab->setAutoExclusive(excl);
      // Looked up afresh, as a handler run by the change may have ended the window.
      if ((ci = InfoOf(c->m_hWnd))) --ci->quiet;
    }
  }
}
int CWnd::GetCheckedRadioButton(int first, int last) const {
  for (CWnd* c : GetChildren()) {
    int id = c->GetDlgCtrlID();
    // The first match in child order is returned, which need not be the lowest id.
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
  // Example: among A, B, C, D with WS_GROUP on A and D, starting from C gives start 0 and end 3,
  // so the group is A, B, C. With no WS_GROUP before it, the group begins at the first child.
  size_t start = i;
  while (start > 0 && !(kids[start]->GetStyle() & WS_GROUP)) --start;
  size_t end = i + 1;
  while (end < kids.size() && !(kids[end]->GetStyle() & WS_GROUP)) ++end;
  // Both directions wrap around within the group: before A comes C, and after C comes A. A group
  // of one returns the control itself. Hidden and disabled controls are not skipped.
  if (previous) return kids[i == start ? end - 1 : i - 1];
  return kids[i + 1 == end ? start : i + 1];
}

// Timers ------------------------------------------------------------
UINT CWnd::SetTimer(UINT id, UINT elapse, void (*proc)(HWND, UINT, UINT, DWORD)) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return 0;
  // A reference into the map: a new id gets a null slot that is filled below, while a known id has
  // its timer restarted with the new interval.
  QTimer*& t = info->timers[id];
  if (!t) {
    t = new QTimer(info->widget);
    HWND h = m_hWnd;
    // The handler holds the handle instead of this, because another CWnd may be attached by the
    // time it fires. With a proc, the proc is called instead of a WM_TIMER being delivered.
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
  // At least 1 ms, since a QTimer at 0 would fire on every pass of the event loop.
  t->start(static_cast<int>(std::max(1u, elapse)));
  return id == 0 ? 1 : id;
}

BOOL CWnd::KillTimer(UINT id) {
  WidgetInfo* info = InfoOf(m_hWnd);
  if (!info) return FALSE;
  auto it = info->timers.find(id);
  if (it == info->timers.end()) return FALSE;
  it->second->stop();
  // Deleted later, as a timer is often killed from within its own handler.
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

// The handle is borrowed from the list kept here. It is valid until DragFinish or until the next
// drop replaces it.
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

// Compares addresses without dereferencing the handle, so a finished drop is simply not found and
// the query functions return 0 or FALSE.
static OrlDropData* LiveDrop(HDROP h) {
  for (auto& l : DropLists())
    if (l.get() == h) return l.get();
  return nullptr;
}

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size) {
  OrlDropData* d = LiveDrop(drop);
  if (!d) return 0;
  // This index asks for the number of files; other indexes are zero-based and give 0 when past the
  // end.
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->files.size());
  if (index >= d->files.size()) return 0;
  const std::string& f = d->files[index];
  // Without a buffer the length is returned, not counting the terminator, so the caller has to
  // allocate one more.
  if (!buffer || size == 0) return static_cast<UINT>(f.size());
  // size is at least 1 here, so the subtraction cannot wrap. A name "abcdef" with size 4 is cut to
  // "abc" and returns 3.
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
  // An unknown or already finished handle matches nothing and is ignored.
  lists.erase(std::remove_if(lists.begin(), lists.end(), [drop](auto& l) { return l.get() == drop; }), lists.end());
}

// ------------------------------------------------------------ handle functions
LRESULT SendMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Runs the handler before returning, and makes a wrapper if the window has no CWnd yet. An
  // unknown handle gives 0, which a handler may return as well.
  CWnd* c = CWnd::FromHandle(h);
  return c ? c->SendMessage(m, w, l) : 0;
}
BOOL PostMessage(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Only the window's existence is checked. TRUE means that the message was queued, not that it
  // was handled.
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
// The registry decides: a Qt widget without an entry is not a window here.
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
  // Asks the system for the modifiers as they are now, not as they were at the last event Qt
  // processed.
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  bool down = false;
  switch (vk) {
    case VK_SHIFT: down = m & Qt::ShiftModifier; break;
    case VK_CONTROL: down = m & Qt::ControlModifier; break;
    case VK_MENU: down = m & Qt::AltModifier; break;
    default: down = orl::gui::KeyHeld(static_cast<UINT>(vk)); break;
  }
  // 0x8000 makes the short negative, which is what callers test. The low bit, the toggle state on
  // the platform, is never set.
  return down ? static_cast<short>(0x8000) : 0;
}
BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  // Each byte carries its state in the top bit, so the array must have room for 256 entries.
  for (int vk = 0; vk < 256; ++vk) state[vk] = GetKeyState(vk) < 0 ? 0x80 : 0;
  return TRUE;
}
// The same as GetKeyState; nothing is reported about presses since the last call.
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }
DWORD GetTickCount() {
  static QElapsedTimer clock;
  // Time counts from the first call, not from system start, so only differences mean anything. A
  // 32-bit count of milliseconds wraps after about 49.7 days, and unsigned subtraction still gives
  // the right span across the wrap.
  if (!clock.isValid()) clock.start();
  return static_cast<DWORD>(clock.elapsed());
}

int GetSystemMetrics(int index) {
  // Also works before the application object exists or without a GUI: the cast then gives null and
  // a screen of 1024 by 768 is assumed.
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
  QRect g = s ? s->geometry() : QRect(0, 0, 1024, 768);
  QRect avail = s ? s->availableGeometry() : g;
  // The scroll bars the controls show come from the application's style.
  int bar = 17;
  // Asking for the style needs a full QApplication, not just a QGuiApplication; without one the
  // fixed width above is used.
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
      // Qt's own drag threshold, so that program code and Qt's widgets agree on when a drag
      // begins.
      int d = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance() : 4;
      return d;
    }
    // An index not listed gives 0, which cannot be told apart from a true size of 0.
    default: return 0;
  }
}
