// Conversions and exports of real fonts through the WRX Base program, shared
// by the export tests: each is made once per build (a file newer than the
// program) under test-output/wrxbase-export, one process at a time (a file
// lock per font and format), and reused by every later test process.
#pragma once

#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace orl::wrxbase::test {

extern const std::string kProgram;  // the wrxbase binary of this build
extern const std::string kRoot;     // test-output/wrxbase-export/
extern const std::string kPython;   // Debian's python3 (with fontTools)

std::string read_file(const std::string& path);
// A child run with an offscreen display and a four-minute limit.
orl::ChildRun run(std::vector<std::string> argv);
// The last lines of a text, for a failure message.
std::string tail(const std::string& text, std::size_t lines = 12);

// An oracle's verdict (tests/export_oracle.py): its output, and whether its
// last line is "ok".
struct Verdict {
  bool ok = false;
  std::string text;
};
Verdict oracle(std::vector<std::string> args);

// A source font converted by the program: "lmr10.be" (with its AFM),
// "DejaVuSans.be", "DejaVuSans.zk", "LiberationSans-Regular.be",
// "LiberationSerif-Regular.be", "Cantarell-Regular.be",
// "lmroman10-regular.be" (the installed
// fonts); "" when the font is not installed or the conversion failed.
std::string converted(const std::string& name);
// The installed files a converted font is made from (the font first, then
// its metrics); none for a name converted() does not know.
std::vector<std::string> source_files(const std::string& name);

struct Export {
  std::string path;  // the exported font ("" when the export failed)
  std::string dir;
  std::string listing;
  std::string errors;  // the export's standard error
};
// An export of a converted font in format 0 (TrueType), 1 (Type 1),
// 2 (OpenType-CFF) or 3 (OpenType-TT).
const Export& exported(const std::string& name, int format);

}  // namespace orl::wrxbase::test
