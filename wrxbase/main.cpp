// The WRX Base program: the application object and the entry point.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wrxbase/wrxbase_app.h"

wrxbase::CWrxBaseApp theApp;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") {
      std::fputs(wrxbase::Usage(), stdout);
      return 0;
    }
  if (!wrxbase::ParseArguments(args, theApp.request, theApp.parse_error) && theApp.parse_error.empty())
    theApp.parse_error = "bad command line";
  // A batch that shows no window, and a bad command line, run without the
  // window system.
  if (!theApp.parse_error.empty() || !wrxbase::NeedsWindow(theApp.request))
    return theApp.RunWithoutWindow(argc, argv);
  // An export with its dialog needs no display either: without one (and
  // without a platform chosen) the program runs on the offscreen platform.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return AfxWinMain(argc, argv);
}
