// Message boxes and the text-formatting helpers.
//
// AfxMessageBox and CWnd::MessageBox go through one replaceable answerer.
// The programs' answerer shows a modal QMessageBox. Without a display (the
// offscreen and minimal Qt platforms, or no Qt application), nothing may
// block: the box is answered with its default button and the question is
// written to stderr. Tests install a scripted answerer (harness.h).
//
// The answer is IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY or IDIGNORE;
// the default button is the first of the box's buttons unless MB_DEFBUTTON2
// or MB_DEFBUTTON3 picks another.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/wintypes.h"

class CWnd;

namespace orl::gui {

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
  CWnd* owner = nullptr;
};

using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

// Installs an answerer (empty: the default one) and returns the previous.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
int ShowMessageBox(const MessageBoxRequest& request);
// The buttons of a box type, in order, as IDOK ... values.
std::vector<int> MessageBoxButtons(UINT type);
// The answer a box gives when Enter is pressed at once.
int DefaultMessageBoxAnswer(UINT type);

}  // namespace orl::gui

// caption: the application's name.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);

// Replaces %1 ... %9 in format by the given strings (a missing one by
// nothing); "%%" stays as it is.
void AfxFormatStrings(std::string& out, LPCTSTR format, const char* const* strings, int count);
