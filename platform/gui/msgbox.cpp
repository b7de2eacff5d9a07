// Message boxes on one replaceable answerer (msgbox.h).
#include "platform/gui/msgbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "platform/gui/app.h"
#include "platform/gui/wnd.h"

namespace orl::gui {

namespace {

MessageBoxAnswerer& Current() {
  static MessageBoxAnswerer a;
  return a;
}

bool CanBlock() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

int AskQt(const MessageBoxRequest& r) {
  QMessageBox box;
  if (r.owner && r.owner->GetWidget()) box.setParent(r.owner->GetWidget()->window(), Qt::Dialog);
  box.setWindowTitle(QString::fromStdString(r.caption));
  box.setText(QString::fromStdString(r.text));
  switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::vector<std::pair<QPushButton*, int>> buttons;
  for (int id : MessageBoxButtons(r.type)) {
    const char* label = "OK";
    QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
    switch (id) {
      case IDCANCEL: label = "Cancel", role = QMessageBox::RejectRole; break;
      case IDYES: label = "&Yes", role = QMessageBox::YesRole; break;
      case IDNO: label = "&No", role = QMessageBox::NoRole; break;
      case IDABORT: label = "&Abort", role = QMessageBox::RejectRole; break;
      case IDRETRY: label = "&Retry", role = QMessageBox::AcceptRole; break;
      case IDIGNORE: label = "&Ignore", role = QMessageBox::AcceptRole; break;
      default: break;
    }
    buttons.emplace_back(box.addButton(QString::fromLatin1(label), role), id);
  }
  int def = DefaultMessageBoxAnswer(r.type);
  for (auto& [b, id] : buttons) {
    if (id == def) box.setDefaultButton(b);
    if (id == IDCANCEL || (buttons.size() == 1)) box.setEscapeButton(b);
  }
  box.exec();
  for (auto& [b, id] : buttons)
    if (box.clickedButton() == b) return id;
  // Closed without a button: Cancel when there is one, else the default.
  for (auto& [b, id] : buttons)
    if (id == IDCANCEL) return IDCANCEL;
  return def;
}

int DefaultAnswerer(const MessageBoxRequest& r) {
  if (CanBlock()) return AskQt(r);
  int answer = DefaultMessageBoxAnswer(r.type);
  std::fprintf(stderr, "[message box] %s: %s -> %d\n", r.caption.c_str(), r.text.c_str(), answer);
  return answer;
}

}  // namespace

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  MessageBoxAnswerer old = std::move(Current());
  Current() = std::move(answerer);
  return old;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  MessageBoxAnswerer a = Current();  // a copy: the answerer may replace itself
  return a ? a(request) : DefaultAnswerer(request);
}

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultMessageBoxAnswer(UINT type) {
  std::vector<int> b = MessageBoxButtons(type);
  size_t i = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? 1 : (type & MB_DEFMASK) == MB_DEFBUTTON3 ? 2 : 0;
  return b[i < b.size() ? i : 0];
}

}  // namespace orl::gui

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  orl::gui::MessageBoxRequest r;
  r.text = text ? text : "";
  r.caption = AfxGetAppName();
  r.type = type;
  r.owner = AfxGetMainWnd();
  return orl::gui::ShowMessageBox(r);
}

int AfxMessageBox(const std::string& text, UINT type, UINT helpId) {
  return AfxMessageBox(text.c_str(), type, helpId);
}

void AfxFormatStrings(std::string& out, LPCTSTR format, const char* const* strings, int count) {
  out.clear();
  if (!format) return;
  for (const char* p = format; *p; ++p) {
    if (*p == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      if (i < count && strings && strings[i]) out += strings[i];
      ++p;
      continue;
    }
    out += *p;
  }
}
