// Command files, included files and the registry store are outside data.
// The input is split at lines "%%" into a command file, the included file
// that the from-2 typeface names (written as ./inc.da; other names find no
// file) and the store. The command file runs through command_loop job by
// job until the state is negative; each job reads the included file with
// include_command_file, and the paths of the job's typefaces are built.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/fuzz/fuzz_support.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"

using namespace orl::cmdsys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& dir = fuzz::work_dir("command_loop_fuzz");
  if (chdir(dir.c_str()) != 0) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> part = fuzz::split_parts(text, 3);

  orl::EnsureDirectory(orl::UserConfigDir("orl-suite"));
  fuzz::write(orl::RegistryStorePath(), part[2]);
  fuzz::write(dir + "/cmd.txt", part[0]);
  fuzz::write(dir + "/inc.da", part[1]);

  static std::string sink;
  sink.clear();
  terminal_capture(&sink);
  std::memset(&iofile, ' ', sizeof iofile);
  std::memcpy(iofile.title, "fuzz.pro", 9);
  std::string cmd = dir + "/cmd.txt";
  std::memcpy(iofile.command, cmd.c_str(), std::min<std::size_t>(cmd.size() + 1, kPathLength));
  init_units();
  init_command_tables();
  init_stem_capacity();
  protocol_reset();
  int state = 0;
  for (int jobs = 0; jobs < 200; ++jobs) {
    command_loop(state);
    if (state < 0) break;
    int status = 0;
    include_command_file(status, 1, 0);
    for (int more = 0; more < 50 && status == 0; ++more) include_command_file(status, 0, 0);
    for (int t = 0; t < 3; ++t) {
      std::string p;
      typeface_path_string(tfsel.job.archive[t], tfsel.job.name[t], tfsel.job.ext[t], p);
      std::vector<char> field(kPathLength);
      typeface_cpath(tfsel.job.archive[t], tfsel.job.name[t], tfsel.job.ext[t], field.data());
    }
  }
  protocol_close();
  unit_close_all();
  terminal_reset();
  return 0;
}
