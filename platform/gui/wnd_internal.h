// Inside the layer: what it keeps per window, and the Qt widgets of the
// program's own windows and dialogs. Not for application code.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gdi_internal.h"
#include "platform/gui/resources.h"
#include "platform/gui/wnd.h"

class QTimer;
class QCursor;
class QTreeWidget;

struct OrlMenuData {
  struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
  };
  std::vector<Item> items;
  CMenu* owner = nullptr;
  bool popup = false;
};

struct OrlDropData {
  std::vector<std::string> files;
  POINT at;
};

namespace orl::gui {

struct ClassInfo {
  UINT style = 0;
  HCURSOR cursor = nullptr;
  HBRUSH brush = nullptr;
  HICON icon = nullptr;
};

enum class ControlKind { kNone, kPushButton, kCheckBox, kRadioButton, kGroupBox, kStatic, kEdit,
                         kMultiEdit, kListBox, kComboBox, kListView };

struct WidgetInfo {
  ~WidgetInfo() {
    for (auto& o : owned) o->m_hWnd = nullptr;  // the wrappers go without looking back
  }
  QWidget* widget = nullptr;           // the key; valid while the info exists
  CWnd* permanent = nullptr;           // the CWnd whose tables get its messages
  std::vector<CWnd*> attached;         // every CWnd whose m_hWnd is this window
  std::vector<std::unique_ptr<CWnd>> owned;  // wrappers the layer made for it
  CWnd* creator = nullptr;             // the CWnd that made the widget
  bool destroying = false;
  bool dialog = false;
  bool canvas = false;                 // a window with its own surface
  QImage surface;
  QRegion invalid;
  bool erase = false;
  bool painting = false;               // inside WM_PAINT
  std::map<UINT, QTimer*> timers;
  std::unique_ptr<CMenu> sysMenu;
  CMenu* menu = nullptr;               // a frame's menu bar (GetMenu)
  std::string text;                    // as set, with '&' prefixes
  DWORD style = 0, exStyle = 0;
  int id = 0;
  ClassInfo cls;
  HICON bigIcon = nullptr, smallIcon = nullptr;
  GdiRef font;                         // the font set with SetFont / the template
  ControlKind kind = ControlKind::kNone;
  int quiet = 0;                       // > 0: program changes, no notifications
  bool acceptFiles = false;
  int defId = 0;                       // a dialog's default push button (0: none)
  std::vector<std::unique_ptr<CDC>> dcs;  // GetDC contexts
  QImage* drawBuffer = nullptr;        // a control's pixels while its owner draws it
  // The room the window's own scroll bars take: the vertical bar's width at
  // the right edge, the horizontal bar's height at the bottom. The client
  // area is what lies inside them.
  QSize barRoom{0, 0};
};

WidgetInfo* InfoOf(const QWidget* w);
WidgetInfo* InfoOf(HWND h);
// Registers a widget of the layer; its info goes when the widget does.
WidgetInfo& Register(QWidget* w);
// The nearest registered widget at or above w.
QWidget* RegisteredAncestor(QWidget* w);

// Queued messages: through the application's message filter, then to the
// window. Deliver does both at once.
void PostToQueue(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
void Deliver(MSG& msg);
bool PreTranslate(MSG& msg);
void Dispatch(const MSG& msg);

// The message for a Qt input event to the receiver; false for other events.
bool InputMessageFor(QObject* receiver, QEvent* event, MSG* out);
// Key codes of the original platform for a Qt key.
UINT VirtualKeyFor(int qtKey);
// The key table of GetKeyState for keys other than the modifiers.
void NoteKeyState(UINT vk, bool down);
bool KeyHeld(UINT vk);

// Events of the program's own windows and dialogs: translated into
// messages for their tables. True when a table took the event.
bool RouteWidgetEvent(QWidget* w, QEvent* e);
// The SB_ code of a scroll bar's action (QAbstractSlider::SliderAction);
// false for actions without one.
bool ScrollCodeFor(int action, UINT* code);
// Sends WM_CTLCOLOR... for a control to its parent and applies the colours.
void ApplyControlColors(QWidget* control);
// The dialog background colour the application set (SetDialogBkColor);
// false when it set none.
bool DialogColors(COLORREF* bk, COLORREF* text);
void SetDialogColors(COLORREF bk, COLORREF text);
HBRUSH DialogBrush();

// Runs WM_ERASEBKGND and WM_PAINT of a canvas window for its invalid area.
void PaintSurface(QWidget* canvas);

// A window whose pixels the program draws.
class CanvasWidget : public QWidget {
 public:
  CanvasWidget(QWidget* parent, Qt::WindowFlags flags);
 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
};

// The widget of a CDialog.
class DialogWidget : public QDialog {
 public:
  DialogWidget(QWidget* parent, Qt::WindowFlags flags);
  bool inModalLoop = false;
 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
 public:
  void reject() override;
  void accept() override;
};

// Shows the system menu of the program's window `w` as a popup at `at`
// (w's coordinates); a chosen item is sent as WM_SYSCOMMAND. False when the
// window has no system menu items.
bool PopUpSystemMenu(QWidget* w, QPoint at);
// Alt+Space for the window under `receiver`: opens its system menu, as
// the platform's windows do, before a focused control could take the
// space as a click. True when it did.
bool SystemMenuKey(QObject* receiver, QEvent* e);

// Program changes inside the scope raise no notifications.
class Quiet {
 public:
  explicit Quiet(QWidget* w) : w_(w) {
    if (WidgetInfo* i = InfoOf(w_)) ++i->quiet;
  }
  ~Quiet() {
    if (WidgetInfo* i = InfoOf(w_)) --i->quiet;
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
 private:
  QWidget* w_;
};
bool IsQuiet(QWidget* w);
// The CWnd of a control's parent window.
CWnd* ParentOf(QWidget* control);
// A list view's row at a point of its viewport (-1: none), and the
// LVN_ITEMCHANGED notifications of a selection change.
int RowAt(QTreeWidget* tw, QPoint viewportPos);
void SendItemChanged(QTreeWidget* tw);

// Sends a control's notification to its parent as WM_COMMAND.
void NotifyParent(QWidget* control, UINT code);
// Sends a WM_NOTIFY with the header filled in (hdr.code set by the caller).
LRESULT NotifyParentEx(QWidget* control, NMHDR* hdr);

// Makes a template control on a dialog, registered with a wrapper of its
// class (CButton, CEdit...).
QWidget* CreateTemplateControl(QWidget* dialog, const orl::res::DialogItem& item,
                               const DialogBaseUnits& bu, const GdiRef& font);

// The same at a rectangle in pixels on any parent (controls the program
// makes with Create).
QWidget* CreateControl(QWidget* parent, const orl::res::DialogItem& item, QRect geometry, const GdiRef& font);
// A report-style list view widget (listctrl.cpp).
QWidget* NewListView(QWidget* parent, DWORD style);

// Input of controls the program subclassed: the event goes to the program
// object's table as messages when it handles them (true: taken); Default()
// in the handler hands the event to the control (ControlDefault). Focus and
// size changes are sent and never taken.
bool OfferToControl(QWidget* control, QObject* receiver, QEvent* e);
// A control's paint event when the program object handles WM_PAINT (true:
// taken). The handler draws on a picture of the whole control, which its
// CPaintDC and CClientDC reach; Default() paints the control's own pixels
// there first; the picture is then shown unchanged.
bool PaintToControl(QWidget* control, QObject* receiver, QEvent* e);
// The default processing of a control's message; false when there is none
// beyond DefWindowProc's.
bool ControlDefault(CWnd* c, UINT message, WPARAM wParam, LPARAM lParam);
// While a control gets an event handed back, filters leave it alone.
bool Redelivering();
// The text of the key press being filtered (TranslateMessage).
void NoteKeyText(UINT vk, const QString& text);

// Cursors (cursor.cpp): the Qt cursor of a handle, and WM_SETCURSOR to the
// window (control or not) under the mouse before a mouse message.
QCursor QtCursorFor(HCURSOR c);
void SendSetCursor(QWidget* w, UINT mouseMessage);

// The window whose notifications are locked out during UpdateData.
extern HWND g_lockoutNotify;

}  // namespace orl::gui
