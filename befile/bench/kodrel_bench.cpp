// Kodrel time per character for a pass that reads every character of a font
// and writes it to a new font, from 500 to 5000 characters: small characters
// (the fonts stay in whole-file mode) and large ones (record mode, the font
// far larger than the buffer). The figure should stay flat with the size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "befile/tests/kodrel_support.h"

namespace {

using kodrel::test::Font;
using kodrel::test::Points;

Points character(int number, int points) {
  Points p;
  const float r = 200.0f + static_cast<float>(number % 50);
  p.add(12, 500 + r, 500);
  for (int k = 1; k < points - 1; ++k) {
    const float a = static_cast<float>(k) * 6.2831853f / static_cast<float>(points - 1);
    p.add(k % 3 == 0 ? 15 : 14, 500 + r * std::cos(a), 500 + r * std::sin(a));
  }
  p.add(13, 500 + r, 500);
  return p;
}

std::string scratch(const char* what) { return "/tmp/orl_kodrel_bench_" + std::to_string(::getpid()) + what; }

void Pass(benchmark::State& state, int points, char want_mode) {
  const int count = static_cast<int>(state.range(0));
  const std::string source = scratch("_source.be"), target = scratch("_target.be");
  std::remove(source.c_str());
  {
    Font f(90);
    f.open(source);
    for (int c = 1; c <= count; ++c) f.write(c, character(c, points));
    f.update();
  }
  char mode = 0;
  for (auto _ : state) {
    Font in(91), out(92);
    in.open(source);
    std::remove(target.c_str());
    out.open(target);
    out.init("target");
    int n = -1;
    Points p;
    while (in.read(&n, &p, true) == 0) out.write(n, p);
    mode = in.mode;
    in.update();
    out.update();
  }
  if (mode != want_mode) state.SkipWithError("the source font is not in the intended mode");
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["per_char_us"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::remove(source.c_str());
  std::remove(target.c_str());
}

void BM_WholeFile(benchmark::State& s) { Pass(s, 5, 's'); }
void BM_RecordMode(benchmark::State& s) { Pass(s, 700, 'b'); }

BENCHMARK(BM_WholeFile)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordMode)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
