// Input of controls that the program subclassed (controls.h): their mouse,
// key, focus and size messages reach the program's tables, and Default()
// in a handler hands the original event to the control.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "platform/gui/wnd_internal.h"

namespace orl::gui {

namespace {

struct PendingInput {
  HWND control;
  QObject* receiver;
  QEvent* event;
  UINT message;  // the message whose default processing is the event
  bool delivered = false;
};

std::vector<PendingInput>& Pending() {
  static std::vector<PendingInput> p;
  return p;
}

// A control's WM_PAINT being handled by the program: the picture of the
// whole control that the handler's contexts draw on.
struct PendingPaint {
  HWND control;
  QImage* layer;
  QObject* receiver;
  QEvent* event;
  bool painted = false;  // Default() drew the control's own painting
};

std::vector<PendingPaint>& Paints() {
  static std::vector<PendingPaint> p;
  return p;
}

int g_redelivering = 0;
QString g_lastKeyText;
UINT g_lastKeyVk = 0;

// A program object of its own, not a wrapper the layer made.
CWnd* ProgramObject(WidgetInfo* info) {
  if (!info || info->destroying || !info->permanent) return nullptr;
  for (auto& o : info->owned)
    if (o.get() == info->permanent) return nullptr;
  return info->permanent;
}

int QtKeyFor(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
  }
}

void SendBypassing(QObject* receiver, QEvent* e) {
  ++g_redelivering;
  QCoreApplication::sendEvent(receiver, e);
  --g_redelivering;
}

// Sends the messages of one event to the program object; Default() in a
// handler hands the event itself to the control (ControlDefault).
void Route(WidgetInfo* info, CWnd* c, QObject* receiver, QEvent* e, UINT deliverOn, const std::vector<MSG>& msgs) {
  Pending().push_back(PendingInput{CWnd::HandleOf(info->widget), receiver, e, deliverOn});
  const std::size_t depth = Pending().size();
  auto life = c->LifeToken();
  for (const MSG& m : msgs) {
    if (!*life) break;
    c->SendMessage(m.message, m.wParam, m.lParam);
  }
  if (Pending().size() >= depth) Pending().resize(depth - 1);
}

}  // namespace

bool Redelivering() { return g_redelivering > 0; }

void NoteKeyText(UINT vk, const QString& text) {
  g_lastKeyVk = vk;
  g_lastKeyText = text;
}

bool OfferToControl(QWidget* control, QObject* receiver, QEvent* e) {
  if (g_redelivering) return false;
  WidgetInfo* info = InfoOf(control);
  CWnd* c = ProgramObject(info);
  if (!c) return false;
  switch (e->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: case QEvent::MouseMove: {
      MSG m;
      if (!InputMessageFor(receiver, e, &m) || m.hwnd != CWnd::HandleOf(control)) return false;
      if (!c->FindMessageEntry(m.message, 0, 0)) return false;
      Route(info, c, receiver, e, m.message, {m});
      return true;
    }
    case QEvent::KeyPress: case QEvent::KeyRelease: {
      MSG m;
      if (!InputMessageFor(receiver, e, &m)) return false;
      auto* k = static_cast<QKeyEvent*>(e);
      const bool hasKey = c->FindMessageEntry(m.message, 0, 0) != nullptr;
      const bool hasChar = e->type() == QEvent::KeyPress && !k->text().isEmpty() &&
                           c->FindMessageEntry(WM_CHAR, 0, 0) != nullptr;
      if (!hasKey && !hasChar) return false;
      std::vector<MSG> msgs;
      if (hasKey) msgs.push_back(m);
      if (hasChar) {
        MSG ch = m;
        ch.message = WM_CHAR;
        ch.wParam = k->text().at(0).unicode();
        msgs.push_back(ch);
      }
      Route(info, c, receiver, e, hasChar ? WM_CHAR : m.message, msgs);
      return true;
    }
    case QEvent::FocusIn: case QEvent::FocusOut: {
      const bool in = e->type() == QEvent::FocusIn;
      const UINT msg = in ? WM_SETFOCUS : WM_KILLFOCUS;
      if (c->FindMessageEntry(msg, 0, 0)) {
        // The other window: the one that had the focus or gets it now.
        QWidget* other = in ? nullptr : QApplication::focusWidget();
        HWND h = other ? CWnd::HandleOf(RegisteredAncestor(other)) : nullptr;
        c->SendMessage(msg, reinterpret_cast<WPARAM>(h), 0);
      }
      return false;
    }
    case QEvent::Resize:
      if (c->FindMessageEntry(WM_SIZE, 0, 0))
        c->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(control->width(), control->height()));
      return false;
    default:
      return false;
  }
}

bool PaintToControl(QWidget* control, QObject* receiver, QEvent* e) {
  if (g_redelivering || e->type() != QEvent::Paint) return false;
  WidgetInfo* info = InfoOf(control);
  CWnd* c = ProgramObject(info);
  auto* target = qobject_cast<QWidget*>(receiver);
  if (!c || !target || !c->FindMessageEntry(WM_PAINT, 0, 0)) return false;
  // A scroll area's pixels are its viewport's: the handler runs for those.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control); area && target != area->viewport()) return false;
  // The handler's contexts draw on a transparent layer over the whole
  // control, shown over the control's own painting (Default()).
  QImage layer(std::max(1, control->width()), std::max(1, control->height()), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QImage* const before = info->drawBuffer;
  info->drawBuffer = &layer;
  Paints().push_back(PendingPaint{CWnd::HandleOf(control), &layer, receiver, e});
  const std::size_t depth = Paints().size();
  c->SendMessage(WM_PAINT, 0, 0);
  bool painted = false;
  if (Paints().size() >= depth) {
    painted = Paints()[depth - 1].painted;
    Paints().resize(depth - 1);
  }
  WidgetInfo* still = InfoOf(control);
  if (!still) return true;  // destroyed by its handler
  still->drawBuffer = before;
  still->invalid = QRegion();
  const QPoint at = target == control ? QPoint(0, 0) : target->mapTo(control, QPoint(0, 0));
  QPainter p(target);
  // Without Default() the control shows only what the handler drew.
  if (!painted) p.fillRect(target->rect(), control->palette().color(control->backgroundRole()));
  p.drawImage(QPoint(0, 0), layer, QRect(at, target->size()));
  return true;
}

bool ControlDefault(CWnd* c, UINT message, WPARAM wParam, LPARAM) {
  WidgetInfo* info = InfoOf(c->m_hWnd);
  if (!info) return false;
  if (message == WM_PAINT) {
    auto& pp = Paints();
    if (pp.empty() || pp.back().control != c->m_hWnd || pp.back().painted) return false;
    // The control's own painting, on its surface under the handler's layer.
    pp.back().painted = true;
    SendBypassing(pp.back().receiver, pp.back().event);
    return true;
  }
  auto& p = Pending();
  if (!p.empty() && p.back().control == c->m_hWnd && !p.back().delivered &&
      (p.back().message == message || (message == WM_KEYDOWN && p.back().message == WM_CHAR))) {
    // WM_KEYDOWN's default leaves the character to WM_CHAR's.
    if (p.back().message != message) return true;
    p.back().delivered = true;
    SendBypassing(p.back().receiver, p.back().event);
    return true;
  }
  // Sent by the program, not by the user: the control does what the key
  // would have done.
  if (info->kind != ControlKind::kEdit && info->kind != ControlKind::kMultiEdit) return false;
  QWidget* w = info->widget;
  if (message == WM_CHAR) {
    const auto ch = static_cast<char16_t>(wParam);
    int key = ch == 8 ? Qt::Key_Backspace : ch == 13 ? Qt::Key_Return : ch == 27 ? Qt::Key_Escape : Qt::Key_unknown;
    QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(ch)));
    SendBypassing(w, &k);
    return true;
  }
  if (message == WM_KEYDOWN) {
    int key = QtKeyFor(static_cast<UINT>(wParam));
    if (key == Qt::Key_unknown) return true;
    Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
    QKeyEvent k(QEvent::KeyPress, key, mods);
    SendBypassing(w, &k);
    return true;
  }
  return false;
}

UINT CharForKey(UINT vk) {
  if (vk == g_lastKeyVk && !g_lastKeyText.isEmpty()) return g_lastKeyText.at(0).unicode();
  switch (vk) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    default: return vk >= '0' && vk <= '9' ? vk : 0;
  }
}

}  // namespace orl::gui

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  UINT ch = orl::gui::CharForKey(static_cast<UINT>(msg->wParam));
  if (!ch) return FALSE;
  orl::gui::PostToQueue(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  CWnd* w = msg ? CWnd::FromHandle(msg->hwnd) : nullptr;
  return w ? w->SendMessage(msg->message, msg->wParam, msg->lParam) : 0;
}
