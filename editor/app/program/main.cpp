// The Glimret program: its one application object and the entry point. The
// character editor's host (editors on the font window's cells, and the
// editor's bars on the main frame) is installed before the program starts.
#include "editor/app/glimret_app.h"
#include "editor/chareditor/editor_host_with_bars.h"

CGlimretApp theApp;

int main(int argc, char** argv) {
  chared::InstallEditorHostWithBars();
  return AfxWinMain(argc, argv);
}
