// Test harness for the window layer (harness.h).
#include "platform/gui/harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

namespace orl::gui::test {

namespace {

// A script waiting for its dialog. `owner` is the dialog a RunModal call
// gave it to (only that dialog takes it, and it is dropped when that run
// ends); a script given to ExpectModal has no owner and goes to the next
// dialog that has no script of its own.
struct Pending {
  Script script;
  // Counted from the moment the script returns, not from the opening of the dialog.
  int timeoutMs;
  const CDialog* owner = nullptr;
  // Number of the RunModal call, starting at 1. It stays 0 for ExpectModal, so the cleanup after a
  // run never removes those scripts.
  unsigned run = 0;
};

std::deque<Pending>& Queue() {
  static std::deque<Pending> q;
  return q;
}

// Set by the hook's timer and cleared at the start of each RunModal, a nested one included, so it
// must be read before the next run.
bool g_timedOut = false;

void EnsureHook() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetModalHook([](CDialog& dlg) {
    auto& q = Queue();
    // A script owned by this dialog wins over an ownerless one. With neither, the hook returns,
    // and the dialog runs with no script and no time limit.
    auto it = std::find_if(q.begin(), q.end(), [&](const Pending& e) { return e.owner == &dlg; });
    if (it == q.end()) it = std::find_if(q.begin(), q.end(), [](const Pending& e) { return e.owner == nullptr; });
    if (it == q.end()) return;
    // The entry leaves the queue before its script runs: the script may open another dialog, whose
    // own hook call searches and changes the same queue.
    Pending p = std::move(*it);
    q.erase(it);
    // Taken before the script, which may destroy the dialog. Later code must test *life first and
    // touch dlg only when it still holds.
    auto life = dlg.LifeToken();
    DialogDriver d(dlg);
    p.script(d);
    if (!*life || !dlg.IsModal()) return;
    // Left open: wait for the dialog to end by itself, then give up.
    auto* timer = new QTimer;
    // Shared with the timer's lambda, which goes on running after this hook has returned.
    auto start = std::make_shared<QElapsedTimer>();
    start->start();
    QObject::connect(timer, &QTimer::timeout, [timer, life, &dlg, start, limit = p.timeoutMs]() {
      if (!*life || !dlg.IsModal()) {
        timer->deleteLater();
        return;
      }
      if (start->elapsed() > limit) {
        g_timedOut = true;
        // deleteLater, because the timer is still emitting the signal that runs this lambda.
        timer->deleteLater();
        dlg.EndDialog(IDCANCEL);
      }
    });
    timer->start(10);
  });
}

// Accepts only bytes below 0x80, so it is really a test for ASCII. A UTF-8 "é" (0xC3 0xA9) fails
// it; an empty string passes.
bool Latin1(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

void InitApplication() {
  // Must come before EnsureApplication, since Qt reads the variable while the application object
  // is constructed.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureApplication();
  EnsureHook();
}

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  // The loop body runs before the time is checked, so Pump(0) still makes one pass over the
  // events.
  do {
    ProcessEvents(ms > 0 ? 5 : 0);
  } while (t.elapsed() < ms);
}

bool PumpUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  // The predicate is tested before the clock, so one that already holds returns true without
  // handling an event, and one that comes true in the last pass still counts.
  while (!pred()) {
    if (t.elapsed() > ms) return false;
    ProcessEvents(5);
  }
  return true;
}

ScriptedFileDialogs::ScriptedFileDialogs(std::vector<FileDialogAnswer> answers) : answers_(answers.begin(), answers.end()) {
  // The lambda holds this object's address, so the object must live as long as the answerer is
  // installed. Nested instances must end in reverse order, because each puts back the answerer it
  // found.
  previous_ = SetFileDialogAnswerer([this](const FileDialogRequest& r) {
    // Recorded before the answer is chosen, so requests that find the list empty show up in
    // Asked() too.
    asked_.push_back(r);
    if (answers_.empty()) return FileDialogAnswer{};
    FileDialogAnswer a = answers_.front();
    answers_.pop_front();
    return a;
  });
}
ScriptedFileDialogs::~ScriptedFileDialogs() { SetFileDialogAnswerer(std::move(previous_)); }
void ScriptedFileDialogs::Push(FileDialogAnswer answer) { answers_.push_back(std::move(answer)); }

QWidget* DialogDriver::Control(int id) const {
  CWnd* c = wnd_.GetDlgItem(id);
  return c ? c->GetWidget() : nullptr;
}

void DialogDriver::Click(int id) {
  QWidget* w = Control(id);
  if (!w) return;
  QPoint at = w->rect().center();
  // These buttons react only on their indicator and label. In a box 200 pixels wide with a short
  // label, the centre at x = 100 could miss both, while x = 6 falls at the indicator.
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) at = QPoint(6, w->height() / 2);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

void DialogDriver::Focus(int id) {
  if (QWidget* w = Control(id)) w->setFocus(Qt::MouseFocusReason);
}

void DialogDriver::Type(int id, const std::string& text) {
  QWidget* w = Control(id);
  if (!w) return;
  // In an editable combo box the inner line edit takes the input, not the combo box itself.
  if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit()) w = cb->lineEdit();
  w->setFocus(Qt::MouseFocusReason);
  if (Latin1(text)) {
    QTest::keyClicks(w, QString::fromStdString(text));
  } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
    // QTest cannot type beyond Latin-1; insert as an input method would.
    le->insert(QString::fromStdString(text));
    emit le->textEdited(le->text());
  } else if (auto* te = qobject_cast<QPlainTextEdit*>(w)) {
    te->insertPlainText(QString::fromStdString(text));
  }
}

void DialogDriver::SetText(int id, const std::string& text) {
  QWidget* w = Control(id);
  if (!w) return;
  QWidget* target = w;
  if (auto* cb = qobject_cast<QComboBox*>(w); cb && cb->lineEdit()) target = cb->lineEdit();
  if (auto* le = qobject_cast<QLineEdit*>(target)) {
    le->setFocus(Qt::MouseFocusReason);
    le->selectAll();
    // Empty text sends no keys, so the selection has to be deleted explicitly. Otherwise the first
    // input from Type() replaces it; focus given with the mouse reason leaves the selection in
    // place.
    if (text.empty()) QTest::keyClick(le, Qt::Key_Delete);
  } else if (auto* te = qobject_cast<QPlainTextEdit*>(target)) {
    te->setFocus(Qt::MouseFocusReason);
    te->selectAll();
    if (text.empty()) QTest::keyClick(te, Qt::Key_Delete);
  }
  if (!text.empty()) Type(id, text);
}

void DialogDriver::Select(int id, int index) {
  QWidget* w = Control(id);
  if (auto* lw = qobject_cast<QListWidget*>(w)) {
    if (index < 0 || index >= lw->count()) return;
    // Scrolling comes first, because the click goes to viewport coordinates and a row out of view
    // would not be hit.
    lw->scrollToItem(lw->item(index));
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, Qt::NoModifier, lw->visualItemRect(lw->item(index)).center());
  } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
    if (index < 0 || index >= tw->topLevelItemCount()) return;
    tw->scrollToItem(tw->topLevelItem(index));
    QTest::mouseClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tw->visualItemRect(tw->topLevelItem(index)).center());
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    // The combo box is set by program, which would work on a disabled one too, so the enabled
    // state is checked here.
    if (index < 0 || index >= cb->count() || !cb->isEnabled()) return;
    cb->setFocus(Qt::MouseFocusReason);
    cb->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice. It is sent by
    // hand, also when the index was already current.
    emit cb->activated(index);
  }
}

// Finds the first entry with exactly this text, in a tree by column 0 of the top level, and leaves
// the action to Select(). Without a match nothing happens.
void DialogDriver::SelectString(int id, const std::string& text) {
  QWidget* w = Control(id);
  QString t = QString::fromStdString(text);
  if (auto* lw = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < lw->count(); ++i)
      if (lw->item(i)->text() == t) return Select(id, i);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    int i = cb->findText(t);
    if (i >= 0) Select(id, i);
  } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
    for (int i = 0; i < tw->topLevelItemCount(); ++i)
      if (tw->topLevelItem(i)->text(0) == t) return Select(id, i);
  }
}

void DialogDriver::DoubleClick(int id, int index) {
  QWidget* w = Control(id);
  if (auto* lw = qobject_cast<QListWidget*>(w)) {
    if (index < 0 || index >= lw->count()) return;
    QPoint at = lw->visualItemRect(lw->item(index)).center();
    // A real double click begins with a single click, which selects the row, so that one is sent
    // first.
    QTest::mouseClick(lw->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(lw->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  } else if (auto* tw = qobject_cast<QTreeWidget*>(w)) {
    if (index < 0 || index >= tw->topLevelItemCount()) return;
    QPoint at = tw->visualItemRect(tw->topLevelItem(index)).center();
    QTest::mouseClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(tw->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  } else if (w) {
    QTest::mouseDClick(w, Qt::LeftButton);
  }
}

void DialogDriver::Key(int id, int qtKey, int modifiers) {
  QWidget* w = id ? Control(id) : QApplication::focusWidget();
  // Reached both when nothing has the focus and when the id names no control; the key then goes to
  // the window itself.
  if (!w) w = wnd_.GetWidget();
  if (!w) return;
  QTest::keyClick(w, static_cast<Qt::Key>(qtKey), static_cast<Qt::KeyboardModifiers>(modifiers));
}

void DialogDriver::CloseBox() {
  if (QWidget* w = wnd_.GetWidget()) w->close();
}

bool DialogDriver::SystemMenuCommand(UINT id) {
  CMenu* m = wnd_.GetSystemMenu(FALSE);
  if (!m) return false;
  // GetMenuState returns this value when the menu has no such item. A true result below therefore
  // means the command was sent, not that it had an effect.
  if (m->GetMenuState(id, MF_BYCOMMAND) == 0xFFFFFFFFu) return false;
  wnd_.SendMessage(WM_SYSCOMMAND, id, 0);
  return true;
}

std::string DialogDriver::Text(int id) const {
  CWnd* c = wnd_.GetDlgItem(id);
  return c ? c->GetWindowText() : std::string();
}
bool DialogDriver::Enabled(int id) const {
  QWidget* w = Control(id);
  return w && w->isEnabled();
}
bool DialogDriver::Visible(int id) const {
  QWidget* w = Control(id);
  return w && w->isVisible();
}
// Any state but 0 counts, so the third state of a three-state box reads as checked.
bool DialogDriver::Checked(int id) const { return wnd_.IsDlgButtonChecked(id) != 0; }
QRect DialogDriver::Geometry(int id) const {
  QWidget* w = Control(id);
  return w ? w->geometry() : QRect();
}
QImage DialogDriver::Grab() const { return GrabWindow(wnd_); }
bool DialogDriver::SavePng(const std::string& path) const { return Grab().save(QString::fromStdString(path), "PNG"); }

int RunModal(CDialog& dlg, Script script, int timeoutMs) {
  InitApplication();
  g_timedOut = false;
  static unsigned runs = 0;
  const unsigned run = ++runs;
  // Queued before DoModal, because the hook looks for the script while that call is still running.
  Queue().push_front(Pending{std::move(script), timeoutMs, &dlg, run});
  const int result = dlg.DoModal();
  // A dialog that ended before its modal loop ran (in OnInitDialog, say)
  // never took its script: it goes with the run, not to the next dialog.
  auto& q = Queue();
  q.erase(std::remove_if(q.begin(), q.end(), [run](const Pending& e) { return e.run == run; }), q.end());
  return result;
}

// Scripts are taken in the order they were added. One that no dialog takes stays queued past the
// end of a RunModal and goes to a later dialog without its own.
void ExpectModal(Script script, int timeoutMs) {
  EnsureHook();
  Queue().push_back(Pending{std::move(script), timeoutMs});
}

bool TimedOut() { return g_timedOut; }

QImage GrabWindow(CWnd& wnd) {
  QWidget* w = wnd.GetWidget();
  return w ? w->grab().toImage() : QImage();
}

bool SavePng(CWnd& wnd, const std::string& path) {
  QImage img = GrabWindow(wnd);
  return !img.isNull() && img.save(QString::fromStdString(path), "PNG");
}

bool SavePng(CBitmap& bitmap, const std::string& path) {
  QImage* img = bitmap.Image();
  return img && !img->isNull() && img->save(QString::fromStdString(path), "PNG");
}

void DropFiles(CWnd& target, const std::vector<std::string>& files, POINT at) {
  QWidget* w = target.GetWidget();
  if (!w) return;
  QMimeData mime;
  QList<QUrl> urls;
  for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
  mime.setUrls(urls);
  QPoint p(at.x, at.y);
  QDragEnterEvent enter(p, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  // As on a desktop, a window that does not accept the drag never gets the drop.
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(p), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // sendEvent returns only after the handler has run, so the mime data on the stack outlives its
  // use as the event's data.
  QCoreApplication::sendEvent(w, &drop);
}

}  // namespace orl::gui::test
