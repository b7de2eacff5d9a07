// Message boxes in the GUI programs, and the text-formatting helpers.
//
// Message boxes themselves (MessageBox, AfxMessageBox, the hook and
// orl::MessageBoxRecorder for tests) live in platform/core/msgbox.h. This
// layer adds the hook that shows a modal QMessageBox, which AfxWinMain
// installs when the program has a display; without one (the offscreen and
// minimal Qt platforms) core's default stays: the box goes to stderr and
// gets its default answer at once. CWnd::MessageBox uses the same route.
#pragma once

#include "platform/core/cstring.h"
#include "platform/core/msgbox.h"
#include "platform/gui/wintypes.h"

namespace orl::gui {

// Shows the box as a modal QMessageBox over the active window; the answer
// is the button pressed (closing the box answers Cancel when there is one,
// else the default button).
int ShowQtMessageBox(const orl::MessageBoxRequest& request);
// Installs ShowQtMessageBox as the process's hook when the Qt platform can
// show windows to a user; true when it did.
bool InstallQtMessageBoxes();

}  // namespace orl::gui

// Replaces %1 ... %9 in format by the given strings (a missing one by
// nothing); other text, "%%" included, is copied as it is.
void AfxFormatStrings(CString& out, LPCTSTR format, const LPCTSTR* strings, int count);
// The text of string resource id with %1 (and %2) replaced.
void AfxFormatString1(CString& out, UINT id, LPCTSTR s1);
void AfxFormatString2(CString& out, UINT id, LPCTSTR s1, LPCTSTR s2);
