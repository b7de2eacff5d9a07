// The WRX Base program: the application object and the entry point.
#include <string>
#include <vector>

#include "wrxbase/wrxbase_app.h"

wrxbase::CWrxBaseApp theApp;

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!wrxbase::ParseArguments(args, theApp.request, theApp.parse_error) && theApp.parse_error.empty())
    theApp.parse_error = "bad command line";
  return AfxWinMain(argc, argv);
}
