// Cost of the stem and serif width check per character of DejaVu Sans (its
// first N glyphs, ZK points of ttf_glyphs.py), vertical and horizontal
// stems, serif width and length checks on. Most of the time goes to the
// measuring lines of candidate edge pairs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "stems/tests/glyph_text.h"

namespace {

using orl::stems::test::TextGlyph;

const std::vector<TextGlyph>& font() {
  static const std::vector<TextGlyph> glyphs = orl::stems::test::read_glyph_file(DEJAVU_GLYPHS);
  return glyphs;
}

void BM_WidthCheckDejaVu(benchmark::State& state) {
  const auto& glyphs = font();
  const size_t n = std::min(glyphs.size(), static_cast<size_t>(state.range(0)));
  const int direction = static_cast<int>(state.range(1));
  if (n == 0) {
    state.SkipWithError("no glyph dump of DejaVu Sans");
    return;
  }
  size_t lines = 0;
  for (auto _ : state)
    for (size_t i = 0; i < n; ++i) lines += orl::stems::test::dejavu_listing(glyphs[i], direction).size();
  benchmark::DoNotOptimize(lines);
  // Seconds per character.
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WidthCheckDejaVu)->ArgsProduct({{1000, 7000}, {0, 1}})->ArgNames({"chars", "direction"})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
