/*
 * Turns a box request into an answer: MessageBox fills in missing text and caption, copies the
 * installed hook under the mutex and calls it, or prints to stderr when there is none. The hook
 * and the program's name live in one process-wide state. The recorder works as a hook too,
 * installed for as long as it lives.
 */
#include "platform/core/msgbox.h"

#include <cstdio>
#include <mutex>

#include "platform/core/resources.h"

namespace orl {
namespace {

struct BoxState {
  std::mutex mutex;
  MessageBoxHook hook;
  std::string app_name;
};

BoxState& state() {
  static BoxState* s = new BoxState;  // never destroyed: boxes may come at exit
  return *s;
}

int default_box(const MessageBoxRequest& r) {
  std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
  std::fflush(stderr);
  return DefaultMessageBoxAnswer(r.type);
}

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},              // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},      // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},             // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},   // MB_RETRYCANCEL
  };
  UINT set = type & MB_TYPEMASK;
  if (set > MB_RETRYCANCEL) set = MB_OK;
  // Bits 8 to 11 give the button index. MB_YESNO | MB_DEFBUTTON2 is 0x0104: row 4, column 1, so
  // IDNO. Two-button rows repeat their last button, so a third default still gives a valid answer.
  UINT def = (type & MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return buttons[set][def];
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(state().mutex);
  MessageBoxHook previous = std::move(state().hook);
  state().hook = std::move(hook);
  return previous;
}

void SetAppName(const std::string& name) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().app_name = name;
}

const std::string& AppName() { return state().app_name; }

MessageBoxRecorder::MessageBoxRecorder(std::deque<int> script) : script_(std::move(script)) {
  // The hook holds this recorder's address, so it must be uninstalled before the recorder goes;
  // nested recorders have to be destroyed in reverse order for the right hook to come back.
  previous_ = SetMessageBoxHook([this](const MessageBoxRequest& r) {
    boxes_.push_back(r);
    if (script_.empty()) return DefaultMessageBoxAnswer(r.type);
    int answer = script_.front();
    script_.pop_front();
    return answer;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHook(std::move(previous_)); }

}  // namespace orl

int MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) {
  orl::MessageBoxRequest request{text != nullptr ? text : "",
                                 caption != nullptr ? caption : orl::AppName(), type};
  orl::MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> lock(orl::state().mutex);
    hook = orl::state().hook;  // a copy: the hook may replace itself
  }
  if (!hook) return orl::default_box(request);
  try {
    // Called with the mutex released, because a hook that shows a box or installs another hook
    // locks it again and would deadlock.
    return hook(request);
  } catch (...) {
    return orl::DefaultMessageBoxAnswer(type);
  }
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT /*helpId*/) { return MessageBox(text, nullptr, type); }

int AfxMessageBox(UINT idPrompt, UINT type, UINT /*helpId*/) {
  std::string text;
  orl::LoadResourceString(idPrompt, text);
  return MessageBox(text.c_str(), nullptr, type);
}
