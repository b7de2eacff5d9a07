/*
 * Turns the program's widgets into an indented text and writes it to a file when SIGUSR1 arrives.
 * The signal handler and the event loop share only a pipe: the handler puts a byte in, and a
 * notifier on the read end wakes the loop, which empties the pipe, walks the top-level widgets
 * depth first and replaces the file. Because the walk runs in the loop, it can use Qt, which a
 * signal handler must not. The specialised describers check the widget's type themselves and
 * return without output when it is not theirs, so the walk calls them for every widget.
 */
#include "platform/gui/window_list.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QAbstractButton>
#include <QSocketNotifier>
#include <QTreeWidget>
#include <QWidget>
#include <cstdlib>

#include "platform/core/paths.h"
#include "platform/gui/wnd.h"

namespace orl::gui {
namespace {

// Read end, then write end; -1 until the pipe is made.
int g_pipe[2] = {-1, -1};

// The byte's value is never looked at. If the pipe is full the write fails instead of blocking,
// and the bytes already waiting wake the loop anyway.
void OnSignal(int) {
  const char c = 1;
  // Only the write is safe here; the loop does the rest.
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

// Keeps a text on one output line: a"b followed by CR LF becomes "a\"b\n" with the line end
// written as backslash and n, the CR dropped.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\', out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else out += c;
  }
  return out + "\"";
}

std::string Rect(const QPoint& at, const QSize& size) {
  return std::to_string(at.x()) + "," + std::to_string(at.y()) + "," + std::to_string(size.width()) + "," +
         std::to_string(size.height());
}

// The items of a menu bar or of an open menu, each with its place.
void DescribeMenu(QWidget* w, int depth, std::string& out) {
  auto* bar = qobject_cast<QMenuBar*>(w);
  auto* menu = qobject_cast<QMenu*>(w);
  // A closed menu still exists as a widget with its actions, so visibility decides whether it is
  // listed.
  if ((bar == nullptr && menu == nullptr) || !w->isVisible()) return;
  for (QAction* a : w->actions()) {
    if (a->isSeparator()) continue;
    const QRect r = bar ? bar->actionGeometry(a) : menu->actionGeometry(a);
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += std::string(bar ? "menubar-item" : "menu-item") + " enabled=" + (a->isEnabled() ? "1" : "0") +
           " checked=" + (a->isChecked() ? "1" : "0") + " rect=" + Rect(w->mapToGlobal(r.topLeft()), r.size()) +
           " text=" + Quoted(a->text().toStdString()) + "\n";
  }
}

// A message box with its text, then its buttons.
void DescribeMessageBox(QWidget* w, int depth, std::string& out) {
  auto* box = qobject_cast<QMessageBox*>(w);
  if (box == nullptr) return;
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += std::string("QMessageBox id=0 visible=") + (w->isVisible() ? "1" : "0") +
         " rect=" + Rect(w->mapToGlobal(QPoint(0, 0)), w->size()) + " text=" + Quoted(box->text().toStdString()) +
         "\n";
  for (QAbstractButton* b : box->buttons()) {
    out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
    out += std::string("button id=0 visible=") + (b->isVisible() ? "1" : "0") +
           " rect=" + Rect(b->mapToGlobal(QPoint(0, 0)), b->size()) + " text=" + Quoted(b->text().toStdString()) +
           "\n";
  }
}

// The rows of a list view that shows them, each with its place on the
// screen (a row scrolled out of sight has none).
void DescribeRows(QWidget* w, int depth, std::string& out) {
  auto* tree = qobject_cast<QTreeWidget*>(w);
  if (tree == nullptr || !tree->isVisible()) return;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* it = tree->topLevelItem(i);
    const QRect r = tree->visualItemRect(it);
    if (r.isEmpty()) continue;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    // visualItemRect is relative to the viewport, not to the tree with its header and frame, so
    // the viewport does the mapping.
    out += std::string("list-item selected=") + (it->isSelected() ? "1" : "0") +
           " rect=" + Rect(tree->viewport()->mapToGlobal(r.topLeft()), r.size()) +
           " text=" + Quoted(it->text(0).toStdString()) + "\n";
  }
}

// A scroll bar a window keeps (a scroll view's): its direction, range and
// position as its text.
void DescribeScrollBar(QWidget* w, int depth, std::string& out) {
  auto* bar = qobject_cast<QScrollBar*>(w);
  // A bar with a CWnd of its own gets its line from Describe and would otherwise be listed twice.
  if (bar == nullptr || CWnd::FromHandle(CWnd::HandleOf(w)) != nullptr) return;
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += std::string("QScrollBar id=0 visible=") + (w->isVisible() ? "1" : "0") +
         " rect=" + Rect(w->mapToGlobal(QPoint(0, 0)), w->size()) + " text=" +
         Quoted(std::string(bar->orientation() == Qt::Vertical ? "vertical " : "horizontal ") +
                std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum()) + " at " +
                std::to_string(bar->value())) +
         "\n";
}

void Describe(QWidget* w, int depth, std::string& out) {
  DescribeMenu(w, depth, out);
  DescribeScrollBar(w, depth, out);
  DescribeMessageBox(w, depth, out);
  CWnd* wnd = CWnd::FromHandle(CWnd::HandleOf(w));
  // A widget without a CWnd adds neither a line here nor a level, so its children appear at the
  // depth of the nearest listed ancestor.
  if (wnd != nullptr) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += wnd->GetRuntimeClass()->m_lpszClassName;
    out += " id=" + std::to_string(wnd->GetDlgCtrlID());
    out += std::string(" visible=") + (w->isVisible() ? "1" : "0");
    if (!w->isEnabled()) out += " enabled=0";
    out += " rect=" + Rect(w->mapToGlobal(QPoint(0, 0)), w->size());
    if (QApplication::focusWidget() == w) out += " focus=1";
    out += " text=" + Quoted(wnd->GetWindowText()) + "\n";
    ++depth;
  }
  DescribeRows(w, depth, out);
  // Windows among the children (dialogs, open menus) come as top levels.
  for (QObject* o : w->children())
    if (auto* child = qobject_cast<QWidget*>(o); child && !child->isWindow()) Describe(child, depth, out);
}

}  // namespace

std::string WindowListText() {
  std::string out;
  // Widgets exist only under a QApplication; with a plain core application, or none, the text is
  // empty.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return out;
  for (QWidget* w : QApplication::topLevelWidgets()) Describe(w, 0, out);
  return out;
}

void InstallWindowListSignal(const char* variable) {
  static bool done = false;
  const char* file = variable != nullptr ? std::getenv(variable) : nullptr;
  // These checks come before done is set, so a call made too early, before the application exists,
  // can be repeated.
  if (done || file == nullptr || *file == '\0' || !QCoreApplication::instance()) return;
  done = true;
  // Non-blocking lets the draining loop below end when the pipe is empty; close-on-exec keeps the
  // ends out of programs started from this one.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  // A copy, since the callback runs long after this call and the environment's storage may change.
  const std::string path = file;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [path] {
    char buf[64];
    // Takes all waiting bytes, so several signals that arrive before the loop runs lead to one
    // write of the list.
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    orl::ReplaceFileContents(path, WindowListText());
  });
  // Installed last: from here on a signal finds the pipe and its notifier ready.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  // System calls interrupted by the signal are resumed where the system allows it, rather than
  // failing with EINTR in unrelated code.
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGUSR1, &sa, nullptr);
}

}  // namespace orl::gui
