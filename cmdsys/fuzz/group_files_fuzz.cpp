// Group files, each group's files, the stem width ranges and the
// key-character file are command files from outside. The input is split at
// lines "%%" into the group file (./groups.da) and the files it may name
// (./g1.bf to ./g4.bf, each also as the group's ./gN.pa stem data); the
// first byte chooses the job's function switch and group selection. The
// group file is read with read_group_file, then the key character and the
// groups with next_character_group in both modes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/fuzz/fuzz_support.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"

using namespace orl::cmdsys;

namespace {


void set(char* f, int n, const char* v) {
  std::memset(f, ' ', static_cast<std::size_t>(n));
  std::memcpy(f, v, std::min<std::size_t>(std::strlen(v), static_cast<std::size_t>(n)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string& dir = fuzz::work_dir("group_files_fuzz");
  if (chdir(dir.c_str()) != 0) return 0;
  const std::uint8_t choice = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> part = fuzz::split_parts(text, 5);
  fuzz::write(dir + "/groups.da", part[0]);
  for (int g = 1; g <= 4; ++g) {
    fuzz::write(dir + "/g" + std::to_string(g) + ".bf", part[g]);
    fuzz::write(dir + "/g" + std::to_string(g) + ".pa", part[5 - g]);
  }
  fuzz::write(dir + "/prep.bf", part[4]);

  static std::string sink;
  sink.clear();
  terminal_capture(&sink);
  std::memset(&iofile, ' ', sizeof iofile);
  std::memcpy(iofile.title, "fuzz.pro", 9);
  init_units();
  init_command_tables();
  init_stem_capacity();
  init_defaults();
  orl::stems::HintJob job;
  init_hint_job(job);
  std::memset(&tfsel, ' ', sizeof tfsel);
  for (int t = 0; t < 3; ++t) set(tfsel.job.archive[t], 4, "9999");
  set(tfsel.job.name[0], 10, "src");
  set(tfsel.job.ext[0], 2, "zk");
  set(tfsel.job.name[1], 10, "groups");
  set(tfsel.job.ext[1], 2, "da");
  set(tfsel.job.name[2], 10, "dst");
  set(tfsel.job.ext[2], 2, "zi");
  static const int kSwitch[4] = {13, 24, 12, 21};
  cmdpar.ppa = kSwitch[choice & 3];
  cmdval.fst = (choice >> 2) & 1;
  hint_typefaces.source_header[64] = static_cast<std::int16_t>((choice >> 3) & 1 ? 800 : 0);
  charsel.main_count = 1 + ((choice >> 4) & 3);
  for (int s = 0; s < charsel.main_count; ++s) charsel.main[s] = 1 + ((choice >> (s + 4)) & 3);
  int status = 0;
  if (read_group_file(status) == 0) {
    std::int32_t code = 0;
    read_key_character(code);
    int mode = 0;
    std::string path;
    for (int step = 0; step < 50 && mode != 1; ++step) {
      int group_status = 0;
      int m = step % 2 == 0 ? 2 : 0;
      next_character_group(group_status, m, path);
      mode = m;
    }
  }
  protocol_close();
  unit_close_all();
  terminal_reset();
  return 0;
}
