// Cursors: standard and resource cursors as Qt cursors, SetCursor on the
// window under the mouse, WM_SETCURSOR, wait cursors and the mouse position
// (wnd.h).
#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QPointer>

#include "platform/gui/app.h"
#include "platform/gui/wincalls.h"
#include "platform/gui/wnd_internal.h"

namespace orl::gui {

namespace {

// The widget that last got WM_SETCURSOR, on which SetCursor sets the shape. QPointer turns null
// when the widget is destroyed, so no stale pointer is used.
QPointer<QWidget>& CursorTarget() {
  static QPointer<QWidget> w;
  return w;
}
HCURSOR g_current = nullptr;
// Number of wait cursors WaitCursor has put on Qt's stack of override cursors and not yet taken
// off.
int g_waits = 0;
int g_shown = 0;  // ShowCursor's display count

Qt::CursorShape ShapeFor(int id) {
  switch (id) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    case 32651: return Qt::WhatsThisCursor;
    // Ids without a case get the arrow.
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

// A null handle means no visible cursor. A standard id takes precedence over an image, and a
// cursor with neither falls back to the arrow.
QCursor QtCursorFor(HCURSOR c) {
  if (!c) return QCursor(Qt::BlankCursor);
  if (c->standardCursor) return QCursor(ShapeFor(c->standardCursor));
  if (c->image.isNull()) return QCursor(Qt::ArrowCursor);
  return QCursor(QPixmap::fromImage(c->image), c->hotspot.x(), c->hotspot.y());
}

void SendSetCursor(QWidget* w, UINT mouseMessage) {
  if (!w || GetCapture()) return;  // a capturing window keeps its cursor
  // Set before the message goes out, because the handler is expected to call SetCursor, which
  // looks up its widget here.
  CursorTarget() = w;
  HWND h = CWnd::HandleOf(w);
  if (CWnd* c = CWnd::FromHandle(h))
    c->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(HTCLIENT, static_cast<int>(mouseMessage)));
}

}  // namespace orl::gui

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = orl::gui::g_current;
  // Remembered even if no widget can show it, so that GetCursor and the next call's return value
  // stay consistent.
  orl::gui::g_current = cursor;
  QWidget* w = orl::gui::CursorTarget().data();
  if (!w) {
    // The capturing window is used only if there is no target, or the target has been destroyed.
    if (HWND cap = GetCapture()) w = reinterpret_cast<QWidget*>(cap);
  }
  if (w && orl::gui::InfoOf(w)) w->setCursor(orl::gui::QtCursorFor(cursor));
  return old;
}

HCURSOR GetCursor() { return orl::gui::g_current; }

BOOL GetCursorPos(LPPOINT p) {
  if (!p) return FALSE;
  QPoint q = QCursor::pos();
  *p = {q.x(), q.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  QCursor::setPos(x, y);
  return TRUE;
}

int ShowCursor(BOOL show) {
  const int before = orl::gui::g_shown;
  orl::gui::g_shown += show ? 1 : -1;
  // Only crossing zero touches Qt's stack. Two hides from 0 give -1 and -2 but push one blank
  // cursor; two shows then lead back to 0 and remove it once. Each hide therefore needs its own
  // show.
  if (before >= 0 && orl::gui::g_shown < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (before < 0 && orl::gui::g_shown >= 0) QGuiApplication::restoreOverrideCursor();
  return orl::gui::g_shown;
}

// Goes through the application object if there is one, otherwise straight to WaitCursor. The codes
// are 1 to begin, -1 to end and 0 to restore.
void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : orl::gui::WaitCursor(1); }
void CCmdTarget::EndWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : orl::gui::WaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : orl::gui::WaitCursor(0); }

void CWinApp::DoWaitCursor(int code) { orl::gui::WaitCursor(code); }

namespace orl::gui {

void WaitCursor(int code) {
  // Override cursors need a GUI application; without one, or before it is created, the call does
  // nothing and the count stays unchanged.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (code > 0) {
    ++g_waits;
    // Calls nest: after two begins, the first end still leaves a wait cursor on the stack.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (code < 0) {
    // An end without a begin is ignored; otherwise it could take off an override cursor that
    // someone else had set.
    if (g_waits == 0) return;
    --g_waits;
    QGuiApplication::restoreOverrideCursor();
  } else if (g_waits > 0) {
    // Again the wait cursor, after something (a message box) changed it.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  }
}

int WaitCursorDepth() { return g_waits; }

}  // namespace orl::gui

// The wait cursor lasts as long as the object: the constructor begins it and the destructor ends
// it, also on an early return or an exception.
CWaitCursor::CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : orl::gui::WaitCursor(1); }
CWaitCursor::~CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : orl::gui::WaitCursor(-1); }
void CWaitCursor::Restore() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : orl::gui::WaitCursor(0); }
