// The whole import as a user runs it, `wrxbase --convert be --standard FONT`
// in a process of its own, beside the kit's converter `tx -t1` on the same
// font: DejaVu Sans and Liberation Serif (TrueType), Cantarell (CFF) and
// lmr10 (Type 1). Wall time per glyph of the source (tx's glyph count, as
// tx converts every glyph) and the processor time of the child and all it
// starts (the CFF import's tx runs among them), also per glyph. The second
// argument 1 runs both pinned to one core (as a foundry running one import
// per core does), so that no thread hides its cost. paired_ratios.py runs
// the whole benchmark in rounds and gives the ratios of each pair.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace {

struct Font {
  const char* name;
  const char* path;
};

const Font kFonts[] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {"Liberation Serif", "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
    {"Cantarell", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"},
    {"lmr10", "/usr/share/fonts/X11/Type1/lmr10.pfb"},
};

std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("wrxbase_import_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The glyph count tx reads from the font ("sup.nGlyphs").
int glyphs_of(const char* font) {
  const orl::ChildRun r = orl::run_child({orl::afdko_tool("tx"), "-dump", "-0", font});
  const std::string key = "sup.nGlyphs";
  const std::size_t at = r.out.find(key);
  const int n = at == std::string::npos ? 0 : std::atoi(r.out.c_str() + at + key.size());
  return n > 0 ? n : 1;
}

double children_seconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// While it lives, the process and the children it starts may run on the
// first core of those allowed only.
class PinnedToOneCore {
 public:
  explicit PinnedToOneCore(bool pin) {
    if (!pin || sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &saved_)) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(c, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
        break;
      }
  }
  ~PinnedToOneCore() {
    if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
  }
  bool pinned() const { return pinned_; }

 private:
  cpu_set_t saved_{};
  bool pinned_ = false;
};

void run(benchmark::State& state, const std::vector<std::string>& argv, const char* label) {
  const Font& font = kFonts[state.range(0)];
  const PinnedToOneCore pin(state.range(1) != 0);
  if (state.range(1) != 0 && !pin.pinned()) {
    state.SkipWithError("cannot pin the process to one core");
    return;
  }
  const double before = children_seconds();
  for (auto _ : state) {
    const orl::ChildRun r = orl::run_child(argv);
    if (!r.ok()) {
      state.SkipWithError((argv[0] + " failed: " + r.err + r.error).c_str());
      break;
    }
  }
  const double cpu = children_seconds() - before;
  const int n = glyphs_of(font.path);
  // Seconds per glyph (printed as e.g. "12.3u").
  state.counters["per_glyph"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["cpu_per_glyph"] = benchmark::Counter(
      state.iterations() > 0 ? cpu / static_cast<double>(state.iterations()) / n : 0);
  state.SetLabel(std::string(font.name) + " " + label + (state.range(1) != 0 ? " pinned" : ""));
}

// The program measured: WRXBASE_BENCH_BIN when set (another build of it,
// to compare), else this build's.
std::string wrxbase_program() {
  const char* other = std::getenv("WRXBASE_BENCH_BIN");
  return other != nullptr && *other != '\0' ? other : WRXBASE_BIN;
}

void BM_WrxbaseConvert(benchmark::State& state) {
  // A command-line run on the offscreen platform, as without a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto dir = scratch();
  run(state,
      {wrxbase_program(), "--convert", "be", "--to", (dir / "out").string(), "--overwrite", "--standard",
       kFonts[state.range(0)].path},
      "wrxbase --convert be");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_TxT1(benchmark::State& state) {
  const auto dir = scratch();
  run(state, {orl::afdko_tool("tx"), "-t1", kFonts[state.range(0)].path, (dir / "out.pfa").string()}, "tx -t1");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Each font's import, then tx on the same font, so that a pair runs under
// the same load; on all cores, then pinned to one.
const bool registered = [] {
  for (int pinned = 0; pinned < 2; ++pinned)
    for (int f = 0; f < 4; ++f) {
      benchmark::RegisterBenchmark("BM_WrxbaseConvert", BM_WrxbaseConvert)
          ->Args({f, pinned})
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_TxT1", BM_TxT1)
          ->Args({f, pinned})
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();

}  // namespace
