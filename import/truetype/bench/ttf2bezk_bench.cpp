// Wall time of the whole TrueType import (tables, conversion, improvement
// passes, record writes, save) of DejaVu Sans and Liberation Sans, per
// glyph, beside the AFDKO converter `tx -t1` on the same font.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/sfnt/sfnt_file.h"
#include "import/impimp.h"
#include "import/ordered_work.h"
#include "import/truetype/ttf2bezk.h"

extern char** environ;

namespace {

const char* kFonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};

// The benchmark's own folder, removed when the last file in it goes.
void drop(const std::string& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
  std::filesystem::remove(std::filesystem::path(file).parent_path(), ec);  // only when empty
}

std::string scratch(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("ttf2bezk_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

int glyphs_of(const char* font) {
  SfntFile* f = nullptr;
  open_sfnt_file(&f, font);
  int n = f ? f->cache->numGlyphs : 1;
  free_sfnt_file(&f);
  return n;
}

void BM_Ttf2bezk(benchmark::State& state) {
  const char* font = kFonts[state.range(0)];
  const bool zk = state.range(1) != 0;
  impimp_set_identity(state.range(2) ? 1 : 0);  // 1: without the improvement passes
  orl::import::set_import_threads(static_cast<int>(state.range(3)));  // 0: the default
  const std::string target = scratch(zk ? "out.zk" : "out.be");
  for (auto _ : state) {
    std::filesystem::remove(target);
    char format[3] = {zk ? 'z' : 'b', zk ? 'k' : 'e', 0};
    benchmark::DoNotOptimize(ttf2bezk(font, target.c_str(), "", "", "", zk ? 15000 : 2048, format, nullptr));
  }
  const int n = glyphs_of(font);
  // Wall seconds per glyph (printed as e.g. "12.3u").
  state.counters["per_glyph"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::filesystem::path(font).stem().string() + (zk ? " zk" : " be") +
                 (state.range(2) ? " no passes" : "") + (state.range(3) == 1 ? " one thread" : ""));
  impimp_set_identity(0);
  orl::import::set_import_threads(0);
  drop(target);
}

void BM_TxT1(benchmark::State& state) {
  const char* font = kFonts[state.range(0)];
  const std::string out = scratch("out.pfa");
  std::vector<std::string> args{"/usr/libexec/afdko/tx", "-t1", font, out};
  for (auto _ : state) {
    std::filesystem::remove(out);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", 1, 0);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
      int st;
      waitpid(pid, &st, 0);
    }
    posix_spawn_file_actions_destroy(&fa);
  }
  const int n = glyphs_of(font);
  // Wall seconds per glyph (printed as e.g. "12.3u").
  state.counters["per_glyph"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::filesystem::path(font).stem().string() + " tx -t1");
  drop(out);
}

}  // namespace

// Font, ZK, passes off, threads (0: the default, 1: the calling thread alone).
BENCHMARK(BM_Ttf2bezk)
    ->Args({0, 0, 0, 0})
    ->Args({0, 1, 0, 0})
    ->Args({1, 0, 0, 0})
    ->Args({1, 1, 0, 0})
    ->Args({0, 0, 1, 0})
    ->Args({0, 0, 0, 1})
    ->Args({1, 0, 0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Wall time: tx runs in a child process.
BENCHMARK(BM_TxT1)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
