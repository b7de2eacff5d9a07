// A small program that loads libFerrow.so the way other programs of the
// suite do: it has its own application object and its own dialog 129, opens
// a main window and calls GetBackgroundChar with it as the parent.
//
//   ferrow_host LIB nowindow        call without making any window first
//   ferrow_host LIB ok|cancel|escape|close [PNG]
//
// While Ferrow's dialog is up the host lists what it shows (one "control:"
// line a control, read from the window's widgets), saves a picture of the
// screen to PNG when given, then ends the dialog with OK, Cancel, Escape or
// its close box. It prints the result and its own application object and
// dialog 129 after the call.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gui/app.h"
#include "platform/gui/resources.h"

namespace {

using GetBackgroundCharFn = int (*)(CWnd*, int, int);

class CHostApp : public CWinApp {
 public:
  CHostApp() : CWinApp("FerrowHost") {}
};
CHostApp theHostApp;

std::string Utf8(const QString& s) { return s.toUtf8().toStdString(); }

QWidget* FerrowDialog() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Background")) return w;
  return nullptr;
}

void ListControls(QWidget* dlg) {
  std::printf("dialog: %s %dx%d\n", Utf8(dlg->windowTitle()).c_str(), dlg->width(), dlg->height());
  for (QWidget* c : dlg->findChildren<QWidget*>()) {
    if (auto* b = qobject_cast<QGroupBox*>(c)) {
      std::printf("control: group \"%s\"\n", Utf8(b->title()).c_str());
    } else if (auto* b2 = qobject_cast<QAbstractButton*>(c)) {
      std::printf("control: button \"%s\" checked=%d\n", Utf8(b2->text()).c_str(), b2->isChecked() ? 1 : 0);
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      std::printf("control: label \"%s\"\n", Utf8(l->text()).c_str());
    } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
      std::string items;
      for (int i = 0; i < cb->count(); ++i) items += (i ? "," : "") + Utf8(cb->itemText(i));
      std::printf("control: combo [%s] current=\"%s\"\n", items.c_str(), Utf8(cb->currentText()).c_str());
    } else if (auto* lw = qobject_cast<QListWidget*>(c)) {
      std::printf("control: list count=%d\n", lw->count());
    } else if (auto* e = qobject_cast<QLineEdit*>(c); e && !qobject_cast<QComboBox*>(e->parentWidget())) {
      std::printf("control: edit \"%s\"\n", Utf8(e->text()).c_str());
    }
  }
  const orl::res::DialogTemplate* own = orl::res::FindDialog(129);
  std::printf("during: host_app=%s host129=%s\n", AfxGetAppName(), own ? own->caption.c_str() : "(none)");
  std::fflush(stdout);
}

void Click(QWidget* dlg, const QString& text) {
  for (QPushButton* b : dlg->findChildren<QPushButton*>())
    if (b->text() == text) {
      b->click();
      return;
    }
}

void Drive(const std::string& mode, const std::string& png, int tries) {
  QWidget* dlg = FerrowDialog();
  if (!dlg) {
    if (tries > 200) {  // ten seconds: give up and end every window
      std::printf("no dialog\n");
      QCoreApplication::exit(3);
      return;
    }
    QTimer::singleShot(50, [=] { Drive(mode, png, tries + 1); });
    return;
  }
  ListControls(dlg);
  if (!png.empty()) {
    QApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || shot.size().width() < 10) shot = dlg->grab();
    std::printf("shot: %s\n", shot.save(QString::fromStdString(png)) ? "saved" : "failed");
  }
  Click(dlg, "...");  // changes nothing
  if (mode == "ok") {
    Click(dlg, "OK");
  } else if (mode == "cancel") {
    Click(dlg, "Cancel");
  } else if (mode == "escape") {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dlg;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  } else {
    dlg->close();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ferrow_host LIB nowindow|ok|cancel|escape|close [PNG]\n");
    return 2;
  }
  const std::string mode = argv[2];
  const std::string png = argc > 3 ? argv[3] : "";
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
  auto fn = reinterpret_cast<GetBackgroundCharFn>(dlsym(lib, "GetBackgroundChar"));
  if (!fn) {
    std::fprintf(stderr, "no GetBackgroundChar\n");
    return 2;
  }
  if (mode == "nowindow") {
    std::printf("result=%d\n", fn(nullptr, 0, 0));
    return 0;
  }

  orl::gui::EnsureApplication(argc, argv);
  // The host's own dialog 129, which Ferrow's must not replace.
  orl::res::AddDialog(orl::res::DialogTemplate(129, 0, 0, 100, 40, "Host dialog 129",
                                               DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
  CWnd main;
  main.CreateEx(0, AfxRegisterWndClass(0), "Ferrow host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                nullptr, nullptr);
  theHostApp.m_pMainWnd = &main;
  QTimer::singleShot(0, [=] { Drive(mode, png, 0); });
  int result = fn(&main, 0, 0);
  const orl::res::DialogTemplate* own = orl::res::FindDialog(129);
  std::printf("result=%d\nafter: host_app=%s host129=%s\n", result, AfxGetAppName(),
              own ? own->caption.c_str() : "(none)");
  std::fflush(stdout);
  theHostApp.m_pMainWnd = nullptr;
  main.DestroyWindow();
  return 0;
}
