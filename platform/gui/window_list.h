// A program's windows as a text, for looking at a running program from
// outside (the desktop tests read it; nothing in the program acts on it).
//
// With the program's variable (GLIMRET_WINDOW_LIST, ORLISK_WINDOW_LIST)
// naming a file in the environment, each SIGUSR1 makes the program write
// the list into that file (replaced whole, through the
// safe writer) once the event loop handles it. One line a window, children
// below their parent and indented by two blanks a level:
//
//   <class> id=<control id> visible=<0|1> [enabled=0] rect=<x>,<y>,<w>,<h> [focus=1] text="<text>"
//
// rect is the window's place on the screen (x, y of its top left corner)
// and its size; enabled=0 marks a disabled window, focus=1 the window with
// the keyboard focus. The
// items of the menu bar and of an open menu come as lines of their own:
//
//   menubar-item enabled=<0|1> checked=<0|1> rect=... text="&File"
//   menu-item enabled=<0|1> checked=<0|1> rect=... text="E&xit"
//
// the rows of a list view (CListCtrl) below it, each with its place:
//
//   list-item selected=<0|1> rect=... text="one.be"
//
// and a message box as a line with its text, its buttons below it:
//
//   QMessageBox id=0 visible=1 rect=... text="<the message>"
//     button id=0 visible=1 rect=... text="OK"
//
// A scroll bar of a scroll view comes as a line of its own too, its
// direction, range and position as the text:
//
//   QScrollBar id=0 visible=1 rect=... text="vertical 0..4210 at 0"
//
// <class> is the run-time class of the window's object (CWnd for a control
// or window made without one of its own); text is the window's text with
// '\' as "\\", '"' as "\"" and line ends as "\n".
#pragma once

#include <string>

namespace orl::gui {

std::string WindowListText();

// Sets up the signal when the environment variable `variable` names a file
// (once; later calls do nothing). Needs the Qt application.
void InstallWindowListSignal(const char* variable);

}  // namespace orl::gui
