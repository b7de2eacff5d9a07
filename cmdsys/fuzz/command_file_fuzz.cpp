// Command files are outside data: the input is read as a command file to
// its end with read_command, each line is also scanned with every
// descriptor and read_int_field, and used as the text of every message
// record. Nothing may crash, read past a field or loop.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/messages.h"
#include "cmdsys/reader.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"

using namespace orl::cmdsys;

namespace {

std::string& work_dir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/command_file_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d != nullptr ? d : "/tmp");
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string sink;
  sink.clear();
  terminal_capture(&sink);
  init_units();
  init_command_tables();
  init_stem_capacity();
  init_defaults();
  protocol_reset();
  std::memset(&iofile, ' ', sizeof iofile);
  std::string path = work_dir() + "/commands";
  // The protocol goes to the work folder: a NUL-terminated title names it.
  std::string title = "fuzz.pro";
  std::memcpy(iofile.title, title.data(), std::min<std::size_t>(title.size(), 79));
  iofile.title[std::min<std::size_t>(title.size(), 79)] = '\0';
  if (chdir(work_dir().c_str()) != 0) return 0;

  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // Half of the runs have an operator who answers "1" then "2".
  if (size > 0 && (data[0] & 1)) terminal_script({"1", "2", "xsm 1", "1"});
  if (unit_open(12, path, OpenMode::kOld) == 0) {
    cmdpar.command_file = 1;
    iounit.command = 12;
    CommandParams p{};
    int number = 0;
    for (int guard = 0; guard < 100000; ++guard) {
      read_command(number, p);
      if (number == -1) break;
    }
    unit_close(12);
  }

  // Every line through the scanner and every message record.
  std::string text(reinterpret_cast<const char*>(data), size);
  static const char* kDescriptors[] = {"iiiiiiiiiiiiiiiiiiiiz", "rrrrrrrrrrrrrrrrrrrrz", "ccccccccccccccccccccz",
                                       "ssssssssssssssssssssz", "tttz", "aaaz", "iz", "irctsaz", ""};
  std::size_t start = 0;
  int lines = 0;
  while (start <= text.size() && lines < 200) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, std::min<std::size_t>(end - start, 120));
    line.resize(120, ' ');
    int len = 120;
    while (len > 0 && line[len - 1] == ' ') --len;
    int ints[20], names[80], arcs[3], status = 0;
    float reals[20];
    char tf[3][10], ext[3][2];
    for (const char* d : kDescriptors)
      for (int col : {1, 5})
        scan_parameters(line.data(), col, len, d, ints, reals, names, &tf[0][0], &ext[0][0], arcs, status);
    for (int col = 1; col <= 81;) {
      int before = col;
      read_int_field(line.data(), col);
      if (col <= before) break;
    }
    if (lines < 1) {
      for (int n = 1; n <= kMessageCount; ++n) {
        std::string rec(message_record(n));
        fill_placeholders(rec.data(), {ints, 20}, {reals, 20}, line);
        std::string as_record = line.substr(0, 80);
        fill_placeholders(as_record.data(), {ints, 20}, {reals, 20}, rec);
      }
    }
    ++lines;
    start = end + 1;
  }
  protocol_close();
  unit_close_all();
  terminal_reset();
  return 0;
}
