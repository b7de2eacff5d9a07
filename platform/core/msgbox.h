// Message boxes, routed through one replaceable hook.
//
// Every message box of the suite goes through MessageBox (or AfxMessageBox,
// which adds the program's name as caption and can take a string resource).
// What happens then depends on the hook installed in the process:
//   - no hook (batch runs, engines, tests that do not care): the box is
//     written to stderr as "[caption] text" and the default answer is
//     returned at once: the default button of the button set (MB_DEFBUTTON2
//     and MB_DEFBUTTON3 pick the second and third button).
//   - the GUI layer installs a hook at start-up that shows a real dialog.
//   - tests install a MessageBoxRecorder, which records every box and
//     answers from a script.
// A box never blocks unless the installed hook does.
//
// Hook contract: the hook gets the request (text, caption, MB_* flags) and
// returns one of the ID* answers. It must not throw; an exception escaping a
// hook is caught and the default answer is returned. SetMessageBoxHook
// returns the previous hook so that a caller can restore it; an empty hook
// restores the default.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/windef.h"

// Button sets (low nibble of the flags).
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
// Icons.
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_ICONMASK = 0x00F0;
// Default button.
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
// Modality (accepted, no effect here).
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box with the given text (null: empty), caption (null: the
// program's name, see orl::SetAppName) and MB_* flags; returns the answer.
int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

// As MessageBox with the program's name as caption.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
// As above with the text of string resource `idPrompt` (program table first,
// then the libraries'; empty when no table has it).
int AfxMessageBox(UINT idPrompt, UINT type = MB_OK, UINT helpId = ~0u);

namespace orl {

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs `hook` for the whole process and returns the one it replaces
// (empty when the default was in place). An empty hook restores the default.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The answer of the default button of `type`'s button set.
int DefaultMessageBoxAnswer(UINT type);

// The program's name, used as the default caption ("" until set).
void SetAppName(const std::string& name);
const std::string& AppName();

// For tests and batch runs: while it lives, records every box and answers
// each from the script (front first), or with the default answer once the
// script is used up. Restores the previous hook when destroyed. Never blocks.
class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(std::deque<int> script = {});
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  const std::vector<MessageBoxRequest>& boxes() const { return boxes_; }
  void clear() { boxes_.clear(); }
  void push_answer(int answer) { script_.push_back(answer); }

 private:
  std::vector<MessageBoxRequest> boxes_;
  std::deque<int> script_;
  MessageBoxHook previous_;
};

}  // namespace orl
