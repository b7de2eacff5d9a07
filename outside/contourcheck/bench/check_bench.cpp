// Cost of the contour checks: every character of a font of N characters
// (DejaVu Sans as BE characters, its first N glyphs), all checks on, check
// only and check and correct (each with the extreme-point insertion the
// drivers run first); the checks alone per glyph of the whole font; and
// the crossing test on one character of many contours, which the bounding
// boxes prune.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "outside/contourcheck/chardata.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "outside/jastro/jastro.h"

namespace {

using namespace contourcheck;

const std::vector<test::Glyph>& font() {
  static const std::vector<test::Glyph> glyphs = test::load_dump(test::font_dump("DejaVuSans"));
  return glyphs;
}

BECheckOptions all_on() {
  BECheckOptions o{};
  auto* slot = reinterpret_cast<std::int32_t*>(&o);
  for (int i = 0; i < 20; ++i) slot[i] = 1;
  return o;
}

void BM_CheckFont(benchmark::State& state, bool correct) {
  const auto& glyphs = font();
  size_t n = static_cast<size_t>(state.range(0));
  if (glyphs.size() < n) {
    state.SkipWithError("font dump too small");
    return;
  }
  BECheckTolerances tol{3, 3, 3, 3, 5, 3};
  BECheckOptions opt = all_on();
  std::vector<float> mx(1000), my(1000);
  std::vector<std::int32_t> mc(1000);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<ZKCharData>> chars;
    for (size_t i = 0; i < n; ++i) {
      chars.push_back(std::make_unique<ZKCharData>());
      store_points(*chars.back(), Format::BE, glyphs[i].points);
    }
    state.ResumeTiming();
    for (auto& ch : chars) {
      std::int32_t count = 0;
      Jastro_SetExtrema(ch.get(), 3, mx.data(), my.data(), mc.data(), &count, correct, nullptr);
      Jastro_ImproveBEPoints1(ch.get(), &tol, &opt, mx.data(), my.data(), mc.data(), &count, correct, nullptr);
    }
  }
  state.SetComplexityN(state.range(0));
}
// Every glyph of DejaVu Sans (6,253), the checks alone: every switch on,
// or only the group that flattens the contours (snails, self-overlapping,
// overlapping, sequence, rotation). The counter is the time per glyph.
void BM_ChecksPerGlyph(benchmark::State& state, bool crossings_only) {
  const auto& glyphs = font();
  BECheckTolerances tol{3, 3, 3, 3, 5, 3};
  BECheckOptions opt = all_on();
  if (crossings_only) {
    opt = BECheckOptions{};
    opt.CheckSnails = opt.CheckSelfOverlContours = opt.CheckOverlappingContours = 1;
    opt.CheckContourSequence = opt.CheckSenseOfRotation = 1;
  }
  std::vector<std::unique_ptr<ZKCharData>> chars;
  for (const auto& g : glyphs) {
    chars.push_back(std::make_unique<ZKCharData>());
    store_points(*chars.back(), Format::BE, g.points);
  }
  std::vector<float> mx(1000), my(1000);
  std::vector<std::int32_t> mc(1000);
  for (auto _ : state)
    for (auto& ch : chars) {
      std::int32_t count = 0;
      Jastro_ImproveBEPoints1(ch.get(), &tol, &opt, mx.data(), my.data(), mc.data(), &count, 0, nullptr);
    }
  state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(chars.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_ChecksPerGlyph, every_check, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChecksPerGlyph, flattening_checks, true)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_CheckFont, check, false)->Arg(625)->Arg(1250)->Arg(2500)->Arg(5000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(BM_CheckFont, correct, true)->Arg(625)->Arg(1250)->Arg(2500)->Arg(5000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One character of N small squares in a row, each touching none of the
// others: the crossing tests stay near-linear because boxes that do not
// meet are never compared segment by segment.
void BM_CrossingsManyContours(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  PointArrays a;
  for (int i = 0; i < n; ++i) {
    float x = 20.0f * i;
    float xs[] = {x, x, x + 10, x + 10, x};
    float ys[] = {0, 10, 10, 0, 0};
    for (int k = 0; k < 5; ++k) {
      a.kinds.push_back(k == 0 ? 12 : 13);
      a.x.push_back(xs[k]);
      a.y.push_back(ys[k]);
    }
  }
  BECheckTolerances tol{3, 3, 3, 3, 5, 3};
  BECheckOptions opt{};
  opt.CheckOverlappingContours = opt.CheckSelfOverlContours = 1;
  ZKCharData ch;
  store_points(ch, Format::BE, a);
  for (auto _ : state) Jastro_ImproveBEPoints1(&ch, &tol, &opt, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  state.SetComplexityN(n);
}
BENCHMARK(BM_CrossingsManyContours)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

}  // namespace
