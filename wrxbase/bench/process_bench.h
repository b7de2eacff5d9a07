// What the process benchmarks of the program share: a child run measured
// per glyph (wall time and the processor time of the child and all it
// starts), optionally pinned to one core, and tx's glyph count of a font.
#pragma once

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/child_process.h"

namespace orl::wrxbase::bench {

// The installed fonts the process benchmarks measure.
struct Font {
  const char* name;
  const char* path;
};
inline constexpr Font kDejaVuSans{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
inline constexpr Font kLiberationSans{"Liberation Sans",
                                      "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"};
inline constexpr Font kLiberationSerif{"Liberation Serif",
                                       "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"};
inline constexpr Font kCantarell{"Cantarell", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"};
inline constexpr Font kLmr10{"lmr10", "/usr/share/fonts/X11/Type1/lmr10.pfb"};

// The glyph count tx reads from the font ("sup.nGlyphs").
inline int glyphs_of(const std::string& font) {
  const orl::ChildRun r = orl::run_child({orl::afdko_tool("tx"), "-dump", "-0", font});
  const std::string key = "sup.nGlyphs";
  const std::size_t at = r.out.find(key);
  const int n = at == std::string::npos ? 0 : std::atoi(r.out.c_str() + at + key.size());
  return n > 0 ? n : 1;
}

inline double children_seconds() {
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

// Runs `argv` once an iteration (pinned when state.range(1) is not 0) and
// gives the time per glyph of `glyphs`: "per_glyph" (wall) and
// "cpu_per_glyph" (the children's processor time); the label is `label`.
inline void run_per_glyph(benchmark::State& state, const std::vector<std::string>& argv, int glyphs,
                          const std::string& label) {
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
  // Seconds per glyph (printed as e.g. "12.3u").
  state.counters["per_glyph"] =
      benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["cpu_per_glyph"] = benchmark::Counter(
      state.iterations() > 0 ? cpu / static_cast<double>(state.iterations()) / glyphs : 0);
  state.SetLabel(label + (state.range(1) != 0 ? " pinned" : ""));
}

// The program measured: WRXBASE_BENCH_BIN when set (another build of it,
// to compare), else this build's.
inline std::string wrxbase_program() {
  const char* other = std::getenv("WRXBASE_BENCH_BIN");
  return other != nullptr && *other != '\0' ? other : WRXBASE_BIN;
}

// Registers, for each of `fonts` fonts, the program's run `ours` and the
// reference tool's run `theirs` one after the other, so that a pair runs
// under the same load; on all cores, then pinned to one (Args {font, pinned}).
inline bool register_pairs(const char* ours_name, void (*ours)(benchmark::State&), const char* theirs_name,
                           void (*theirs)(benchmark::State&), int fonts) {
  for (int pinned = 0; pinned < 2; ++pinned)
    for (int f = 0; f < fonts; ++f) {
      benchmark::RegisterBenchmark(ours_name, ours)->Args({f, pinned})->UseRealTime()->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(theirs_name, theirs)
          ->Args({f, pinned})
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}

}  // namespace orl::wrxbase::bench
