// Time per point of the editing calls on characters of 500 to 5000 points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "outside/contourcheck/chardata.h"
#include "outside/jastro/jastro_edit.h"
#include "outside/molvar/molvar_edit.h"

namespace {

// n points in closed cubic rings of 31 points (10 sections each).
void fill(ZKCharData& ch, int n) {
  contourcheck::PointArrays a;
  // The count is rounded down to whole rings, with at least one: 500 gives 16 rings and 496
  // points, 5000 gives 161 rings and 4991 points.
  int rings = std::max(1, n / 31);
  for (int r = 0; r < rings; ++r) {
    // Ten rings to a row, 300 apart; no point is more than 103 from its centre, so neighbours do
    // not overlap.
    double cx = 300.0 * (r % 10), cy = 300.0 * (r / 10);
    for (int k = 0; k <= 10; ++k) {
      double t = 2 * M_PI * k / 10, u = 2 * M_PI * (k + 1) / 10;
      a.kinds.push_back(static_cast<int16_t>(k == 0 ? 12 : 15));
      a.x.push_back(static_cast<float>(cx + 100 * std::cos(-t)));
      a.y.push_back(static_cast<float>(cy + 100 * std::sin(-t)));
      // The eleventh on-curve point closes the ring on its start and has no section after it,
      // which makes 1 + 10 * 3 = 31 points.
      if (k == 10) break;
      for (double s : {1.0 / 3, 2.0 / 3}) {
        double v = t + (u - t) * s;
        a.kinds.push_back(14);
        a.x.push_back(static_cast<float>(cx + 103 * std::cos(-v)));
        a.y.push_back(static_cast<float>(cy + 103 * std::sin(-v)));
      }
    }
  }
  contourcheck::store_points(ch, contourcheck::Format::BE, a);
}

void BM_MolvarShiftSelected(benchmark::State& st) {
  ZKCharData ch;
  fill(ch, static_cast<int>(st.range(0)));
  Molvar_SelectAllPoints(&ch);
  for (auto _ : st) benchmark::DoNotOptimize(Molvar_ShiftSelectedPoints(&ch, 1, 0));
  // The invariant rate multiplies the points by the iterations and divides by the time; inverting
  // it gives seconds per point. PointCount is used because the ring rounding makes it differ from
  // the argument.
  st.counters["per_point"] = benchmark::Counter(static_cast<double>(ch.PointCount()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void BM_JastroInsert(benchmark::State& st) {
  ZKCharData base;
  fill(base, static_cast<int>(st.range(0)));
  for (auto _ : st) {
    st.PauseTiming();
    // Each round inserts into a fresh copy, so the character does not grow from one iteration to
    // the next; the copying is kept out of the timing.
    ZKCharData ch = base;
    st.ResumeTiming();
    float x = 100, y = 1;
    benchmark::DoNotOptimize(Jastro_InsertPoints(&ch, &x, &y));
  }
  st.counters["per_point"] = benchmark::Counter(static_cast<double>(base.PointCount()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_MolvarShiftSelected)->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000);
BENCHMARK(BM_JastroInsert)->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000);
BENCHMARK_MAIN();
