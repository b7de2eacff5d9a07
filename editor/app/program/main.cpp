// The Glimret program: its one application object and the entry point. The
// character editor's host (editors on the font window's cells, and the
// editor's bars on the main frame) is installed before the program starts.
//
//   glimret [font.be]           the editor (a second start hands the font over)
//   glimret /p font.be          prints the font and ends
//   glimret --named-classes     creates one object of each window class the
//                               program makes by name, one line each; status
//                               1 when one is missing from the program
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/app/glimret_app.h"
#include "editor/app/named_classes.h"
#include "editor/chareditor/editor_host_with_bars.h"

CGlimretApp theApp;

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--named-classes") == 0) {
    // The objects need the window layer, not a screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    orl::gui::EnsureApplication(argc, argv);
    return glimret::CreateEveryNamedClass(stdout) ? 0 : 1;
  }
  chared::InstallEditorHostWithBars();
  return AfxWinMain(argc, argv);
}
