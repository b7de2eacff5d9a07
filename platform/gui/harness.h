// Test harness for the window layer (library platform_gui_harness).
//
// GUI tests run headless (QT_QPA_PLATFORM=offscreen). A test:
//   orl::gui::test::InitApplication();                 // once per process
//   orl::MessageBoxRecorder boxes({IDYES});          // platform/core/msgbox.h
//   CMyDlg dlg;
//   int r = orl::gui::test::RunModal(dlg, [](orl::gui::test::DialogDriver& d) {
//     d.SetText(1048, "abc");
//     d.Click(IDOK);
//   });
// RunModal runs the script once the dialog's modal loop runs; the script
// belongs to that dialog alone and is dropped when DoModal returns, also
// when the dialog ended before its loop ran (in OnInitDialog). A dialog the
// script leaves open is ended with IDCANCEL after `timeoutMs` (and
// TimedOut() tells). A dialog opened from inside a script takes the script
// given to ExpectModal before it. Clicks, keys and double clicks are real Qt
// input events, so they pass the application's message filter.
#pragma once

#include <QImage>
#include <QRect>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/app.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/filedlg.h"
#include "platform/gui/msgbox.h"

namespace orl::gui::test {

// Makes the Qt application (offscreen when no platform is set) with the
// DejaVu fonts.
void InitApplication();
// Handles pending events for up to ms milliseconds (timers, posted messages).
void Pump(int ms = 0);
// Runs events until pred() holds or ms pass; whether it holds.
bool PumpUntil(const std::function<bool()>& pred, int ms = 5000);

// Answers file dialogs from a list, in order, and records every request;
// an unscripted one is cancelled. Restores the previous answerer on exit.
class ScriptedFileDialogs {
 public:
  explicit ScriptedFileDialogs(std::vector<FileDialogAnswer> answers = {});
  ~ScriptedFileDialogs();
  ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
  ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;
  void Push(FileDialogAnswer answer);
  const std::vector<FileDialogRequest>& Asked() const { return asked_; }

 private:
  std::deque<FileDialogAnswer> answers_;
  std::vector<FileDialogRequest> asked_;
  FileDialogAnswerer previous_;
};

// Drives a window's controls by id as a user would.
class DialogDriver {
 public:
  explicit DialogDriver(CWnd& wnd) : wnd_(wnd) {}
  CWnd& Window() { return wnd_; }
  QWidget* Control(int id) const;  // null when missing
  void Click(int id);                              // mouse click on the control
  void SetText(int id, const std::string& text);   // select all and type
  void Type(int id, const std::string& text);      // type at the cursor
  void Select(int id, int index);                  // list box, combo box, list view
  void SelectString(int id, const std::string& text);
  void DoubleClick(int id, int index);             // list box or list view row
  void Key(int id, int qtKey, int modifiers = 0);  // id 0: the focused widget
  void PressEnter() { Key(0, 0x01000004); }
  void PressEscape() { Key(0, 0x01000000); }
  void CloseBox();                                 // the title bar's close button
  // Chooses an item of the system-menu equivalent; false when it has none.
  bool SystemMenuCommand(UINT id);
  void Focus(int id);
  std::string Text(int id) const;
  bool Enabled(int id) const;
  bool Visible(int id) const;
  bool Checked(int id) const;
  QRect Geometry(int id) const;  // in the window's client coordinates
  QImage Grab() const;
  bool SavePng(const std::string& path) const;

 private:
  CWnd& wnd_;
};

using Script = std::function<void(DialogDriver&)>;
int RunModal(CDialog& dlg, Script script, int timeoutMs = 10000);
void ExpectModal(Script script, int timeoutMs = 10000);
bool TimedOut();

QImage GrabWindow(CWnd& wnd);
bool SavePng(CWnd& wnd, const std::string& path);
bool SavePng(CBitmap& bitmap, const std::string& path);
// Drops files on a window as the desktop would (drag enter, then drop).
void DropFiles(CWnd& target, const std::vector<std::string>& files, POINT at = {10, 10});

}  // namespace orl::gui::test
