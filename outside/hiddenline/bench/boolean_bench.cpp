/*
 * Times the union of two overlapping wavy rings, once as plain polygons and once as outlines of
 * cubic sections. The operands are built before the timing loop, so only the boolean is measured.
 * Both cases report the time per input point and fit the growth to n log n.
 */
#include <benchmark/benchmark.h>

#include <cmath>

#include "outside/hiddenline/hiddenline.h"

// Union of two overlapping star-shaped rings of n vertices each.
static void BM_Union(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  hiddenline::Polygon a(1), b(1);
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n, r = 500 + 60 * std::sin(7 * t);
    // The second ring runs the other way round (-t), so the operands have opposite orientations.
    a[0].push_back({r * std::cos(t), r * std::sin(t)});
    b[0].push_back({300 + r * std::cos(-t), 100 + r * std::sin(-t)});
  }
  for (auto _ : st) benchmark::DoNotOptimize(hiddenline::boolean(a, b, hiddenline::Op::Union));
  st.SetComplexityN(2 * n);
  // Points times iterations per second, inverted: seconds per point.
  st.counters["per_point"] = benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_Union)->Arg(250)->Arg(1000)->Arg(2500)->Complexity(benchmark::oNLogN);

// Union of two overlapping wavy rings of n cubic sections each (3n points
// a ring): the sections' exact crossings, the flattening, the polygon
// union and the rebuilt sections.
static contourcheck::Contour wavy(int n, double cx, double cy, double sense) {
  contourcheck::Contour c;
  auto at = [&](double t) {
    const double r = 500 + 60 * std::sin(7 * t);
    return contourcheck::Pt{cx + r * std::cos(sense * t), cy + r * std::sin(sense * t)};
  };
  for (int i = 0; i < n; ++i) {
    const double t0 = 2 * M_PI * i / n, t1 = 2 * M_PI * (i + 1) / n;
    contourcheck::Node nd;
    nd.p = at(t0);
    nd.curve = true;
    // Both controls stand on the wave itself, at one and two thirds of the angle.
    nd.c1 = at(t0 + (t1 - t0) / 3);
    nd.c2 = at(t0 + 2 * (t1 - t0) / 3);
    c.nodes.push_back(nd);
  }
  return c;
}

static void BM_OutlineUnion(benchmark::State& st) {
  // The argument counts points: 500 gives 166 sections, 498 points a ring and 996 for both.
  const int n = static_cast<int>(st.range(0)) / 3;
  contourcheck::Outline a, b, out;
  a.contours.push_back(wavy(n, 0, 0, 1));
  b.contours.push_back(wavy(n, 300, 100, -1));
  for (auto _ : st) benchmark::DoNotOptimize(hiddenline::boolean(a, b, hiddenline::Op::Union, out));
  st.SetComplexityN(2 * 3 * n);
  st.counters["per_point"] = benchmark::Counter(6.0 * n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutlineUnion)->Arg(500)->Arg(1500)->Arg(5000)->Complexity(benchmark::oNLogN);
BENCHMARK_MAIN();
