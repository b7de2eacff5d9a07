// Arbitrary text as a command file of the generators: the loop reads it job
// by job, each job is read (with its spacing typeface when `tab` names
// records), and every unit is closed afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <stdlib.h>
#include <unistd.h>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"
#include "truetype/job/tt_job.h"

using namespace orl::cmdsys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/tt_job_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    std::string s = d != nullptr ? d : "/tmp";
    setenv("ORL_CONFIG_ROOT", s.c_str(), 1);  // no archive folders of the user's store
    return s;
  }();
  if (chdir(dir.c_str()) != 0) return 0;
  static std::string sink;
  const std::string path = dir + "/job.cmd";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  unit_close_all();
  init_units();
  init_command_tables();
  init_stem_capacity();
  std::memset(&iofile, ' ', sizeof iofile);
  std::memcpy(iofile.title, "fuzz", 5);
  std::memcpy(iofile.command, path.c_str(), path.size() + 1);
  terminal_reset();
  sink.clear();
  terminal_capture(&sink);
  protocol_reset();

  orl::truetype::reset_tt_params();
  int state = 1;
  for (int jobs = 0; jobs < 50; ++jobs) {
    orl::truetype::tt_command_loop(state);
    if (state != 2) break;
    orl::truetype::TtJobFiles files;
    orl::truetype::TtJobSettings settings;
    int status = 0;
    orl::truetype::read_tt_job(files, settings, status);
  }
  protocol_close();
  unit_close_all();
  terminal_reset();
  return 0;
}
