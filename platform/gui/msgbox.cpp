// The QMessageBox hook for core's message boxes, and the formatting helpers
// (msgbox.h).
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/core/resources.h"
#include "platform/gui/app.h"

namespace orl::gui {

namespace {

// Turns a core message box request into a modal QMessageBox and expands numbered placeholders in
// text. Once installed as core's hook, ShowQtMessageBox picks an owner window, builds the button
// list from the type bits, runs the box and maps the clicked button back to its id. The Afx
// formatting functions are independent of the boxes; the two resource variants load a format and
// pass it to AfxFormatStrings.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// The window a box belongs over: the innermost modal window (a dialog
// program's main dialog is one, with or without a window manager that
// activates windows), else the active window, else the main window.
QWidget* BoxOwner() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  CWnd* main = AfxGetMainWnd();
  QWidget* w = main ? main->GetWidget() : nullptr;
  // A hidden main window is no use as an owner, so the box then gets no parent and the centring
  // step is skipped.
  return w && w->isVisible() ? w : nullptr;
}

}  // namespace

int ShowQtMessageBox(const orl::MessageBoxRequest& r) {
  QWidget* owner = BoxOwner();
  QMessageBox box(owner);
  box.setWindowTitle(QString::fromStdString(r.caption));
  box.setText(QString::fromStdString(r.text));
  switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Pairs each button with its id, because QMessageBox reports the click as a button pointer; the
  // box owns the buttons.
  std::vector<std::pair<QPushButton*, int>> buttons;
  for (int id : Buttons(r.type)) {
    const char* label = "OK";
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    switch (id) {
      case IDCANCEL: label = "Cancel", role = QMessageBox::RejectRole; break;
      case IDYES: label = "&Yes", role = QMessageBox::YesRole; break;
      case IDNO: label = "&No", role = QMessageBox::NoRole; break;
      case IDABORT: label = "&Abort", role = QMessageBox::RejectRole; break;
      // Retry and Ignore keep the AcceptRole set above.
      case IDRETRY: label = "&Retry"; break;
      case IDIGNORE: label = "&Ignore"; break;
      default: break;
    }
    buttons.emplace_back(box.addButton(QString::fromLatin1(label), role), id);
  }
  int def = orl::DefaultMessageBoxAnswer(r.type);
  for (auto& [b, id] : buttons) {
    if (id == def) box.setDefaultButton(b);
    // Escape maps to Cancel, or to the sole button of an OK box.
    if (id == IDCANCEL || buttons.size() == 1) box.setEscapeButton(b);
  }
  if (owner) {
    // Centred over its owner, whatever the window manager does with
    // transient windows (or without one).
    box.adjustSize();
    const QRect o = owner->frameGeometry();
    // With the owner's centre at (500, 400) and a 300 by 120 box, the top left corner lands at
    // (350, 340).
    box.move(o.center() - QPoint(box.width() / 2, box.height() / 2));
  }
  box.exec();
  for (auto& [b, id] : buttons)
    if (box.clickedButton() == b) return id;
  for (auto& [b, id] : buttons)
    if (id == IDCANCEL) return IDCANCEL;
  return def;
}

bool InstallQtMessageBoxes() {
  // QMessageBox is a widget and needs a QApplication; the cast also yields null when no
  // application object exists yet.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QString p = QGuiApplication::platformName();
  if (p == QLatin1String("offscreen") || p == QLatin1String("minimal")) return false;
  orl::SetMessageBoxHook(&ShowQtMessageBox);
  return true;
}

}  // namespace orl::gui

void AfxFormatStrings(CString& out, LPCTSTR format, const LPCTSTR* strings, int count) {
  std::string s;
  if (format) {
    for (const char* p = format; *p; ++p) {
      // Reading p[1] stays in bounds, since *p is not the terminator; a trailing '%' is copied.
      if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
        // "%1" gives index 0; an index beyond count or a null string adds nothing, yet both
        // characters are consumed.
        int i = p[1] - '1';
        if (i < count && strings && strings[i]) s += strings[i];
        ++p;
        continue;
      }
      s += *p;
    }
  }
  // Assigned last, so out may share its text with format or one of the strings.
  out = CString(std::move(s));
}

void AfxFormatString1(CString& out, UINT id, LPCTSTR s1) {
  std::string format;
  orl::LoadResourceString(id, format);
  AfxFormatStrings(out, format.c_str(), &s1, 1);
}

void AfxFormatString2(CString& out, UINT id, LPCTSTR s1, LPCTSTR s2) {
  std::string format;
  orl::LoadResourceString(id, format);
  const LPCTSTR args[] = {s1, s2};
  AfxFormatStrings(out, format.c_str(), args, 2);
}
