// Running a child program and collecting what it writes.
//
//   orl::ChildRun r = orl::run_child({orl::afdko_tool("tx"), "-dump", "-0", path});
//   if (!r.started) ...            // r.error says why (missing program, ...)
//   if (r.timed_out || r.signal) ...
//   if (r.exit_code == 0) parse(r.out);
//
// The program is started with posix_spawn from an argument vector: no shell
// sees the arguments, so blanks, quotes and dollar signs in a path stay part
// of that one argument. argv[0] is the program path; a path without a '/'
// is searched on PATH. Standard input is /dev/null; standard output and
// standard error are separate pipes, read together (poll) so that a child
// filling one of them never blocks on the other. The run waits for the child
// to end; with a time limit, a child still running when it is reached is
// killed (SIGKILL) and reported as timed out.
//
// The directory of the font development kit's executables (the OpenType
// compiler, tx and their companions) is one setting: the environment
// variable ORL_AFDKO_DIR when it is set and not empty, otherwise the
// directory fixed when the suite was built (CMake value ORL_AFDKO_DIR).
#pragma once

#include <string>
#include <vector>

namespace orl {

struct ChildOptions {
  // Milliseconds; 0 waits without limit.
  int time_limit_ms = 0;
  // Working directory of the child; empty keeps the caller's.
  std::string working_dir;
};

struct ChildRun {
  bool started = false;    // the program could be started
  int exit_code = -1;      // its exit status when it ended normally
  int signal = 0;          // the signal that ended it, 0 when none
  bool timed_out = false;  // killed at the time limit
  std::string out, err;    // everything it wrote on stdout and stderr
  std::string error;       // why it was not started (or a pipe failed)

  // Started, ended by itself with status 0.
  bool ok() const { return started && !timed_out && signal == 0 && exit_code == 0; }
};

ChildRun run_child(const std::vector<std::string>& argv, const ChildOptions& options = {});

// The font development kit's executable directory (see above) and the path
// of one of its tools in it.
std::string afdko_dir();
std::string afdko_tool(const std::string& name);

}  // namespace orl
