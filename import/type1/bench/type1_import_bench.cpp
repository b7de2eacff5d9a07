// Wall time of the whole Type 1 import of lmr10.pfb (read, interpret,
// write a BE font at body size 1000 and a ZK font at 15000), beside tx
// converting the same font to Type 1 (`tx -t1`). Items are glyphs, so the
// reported rate gives the time per glyph.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/type1/type1_import.h"
#include "import/type1/type1_reader.h"

// Times two in-process imports and one external converter on the same font file, so that the three
// rates can be compared per glyph. A shared Setup, built on first use, reads the font once to
// count its glyphs and writes the layout table the imports need; its directory also receives the
// outputs and goes away at exit. A glyph count of 0 marks a font that could not be loaded and
// makes the import benchmarks skip.
extern "C" char** environ;

namespace {

const std::string kFont = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";

struct Setup {
  std::string dir, cha;
  int glyphs = 0;
  Setup() {
    // The process ID in the name keeps benchmark processes running at the same time out of each
    // other's directory.
    dir = (std::filesystem::temp_directory_path() / ("t1bench." + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    cha = dir + "/lmr10.cha";
    std::vector<std::uint8_t> data;
    long length = 0;
    Type1Font font;
    if (load_type1_file(kFont.c_str(), &data, &length) == 0) {
      // Overwrites the last byte with 0, so the text handed to the reader ends in a terminator
      // inside the buffer.
      data[static_cast<std::size_t>(length) - 1] = 0;
      read_type1_dictionaries(data.data(), length, &font);
    }
    glyphs = font.entry_count;
    std::ofstream out(cha);
    out << "Version 002.000\nStarttable\nBrennoNum;PSName\n";
    // Numbers the glyphs from 1 in charstring order, giving each stored glyph a line in the layout
    // table.
    int n = 1;
    for (auto& c : font.charstrings) out << n++ << ";" << c.name << "\n";
    out << "Endtable\n";
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};
Setup& setup() {
  // Built on the first call and shared by the benchmarks, so its file reading stays out of the
  // timed loops.
  static Setup s;
  return s;
}

void import(benchmark::State& state, const char* format, int body) {
  Setup& s = setup();
  if (s.glyphs == 0) {
    state.SkipWithError("lmr10.pfb not found");
    return;
  }
  const std::string out = s.dir + "/lmr10." + format;
  for (auto _ : state) {
    // Each round starts without an output file; the removal is part of the measured time.
    std::filesystem::remove(out);
    char fmt[3] = {format[0], format[1], 0};
    int r = convert_type1_to_bezk(kFont.c_str(), out.c_str(), s.cha.c_str(), "", body, fmt, nullptr);
    if (r != 0) state.SkipWithError("import failed");
  }
  state.SetItemsProcessed(state.iterations() * s.glyphs);
}

void BM_ImportLmr10IntoBe(benchmark::State& state) { import(state, "be", 1000); }
void BM_ImportLmr10IntoZk(benchmark::State& state) { import(state, "zk", 15000); }

void BM_TxT1Lmr10(benchmark::State& state) {
  Setup& s = setup();
  const std::string out = s.dir + "/tx.pfa";
  for (auto _ : state) {
    std::vector<std::string> args = {"/usr/libexec/afdko/tx", "-t1", kFont, out};
    // argv points into the strings of args, which therefore must stay alive and unchanged until
    // the spawn.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Sends the child's standard error (descriptor 2) to /dev/null; the 1 is the write-only open
    // flag.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
      posix_spawn_file_actions_destroy(&fa);
      state.SkipWithError("tx not found");
      return;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove(out);
  }
  state.SetItemsProcessed(state.iterations() * s.glyphs);
}

}  // namespace

BENCHMARK(BM_ImportLmr10IntoBe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportLmr10IntoZk)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time is essential here: the conversion runs in a child process, whose work does not show in
// this process's own CPU time.
BENCHMARK(BM_TxT1Lmr10)->Unit(benchmark::kMillisecond)->UseRealTime();
