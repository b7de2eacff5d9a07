#include <benchmark/benchmark.h>

#include <cmath>

#include "outside/hiddenline/hiddenline.h"

// Union of two overlapping star-shaped rings of n vertices each.
static void BM_Union(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  hiddenline::Polygon a(1), b(1);
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n, r = 500 + 60 * std::sin(7 * t);
    a[0].push_back({r * std::cos(t), r * std::sin(t)});
    b[0].push_back({300 + r * std::cos(-t), 100 + r * std::sin(-t)});
  }
  for (auto _ : st) benchmark::DoNotOptimize(hiddenline::boolean(a, b, hiddenline::Op::Union));
  st.SetComplexityN(2 * n);
  st.counters["per_point"] = benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_Union)->Arg(250)->Arg(1000)->Arg(2500)->Complexity(benchmark::oNLogN);
BENCHMARK_MAIN();
