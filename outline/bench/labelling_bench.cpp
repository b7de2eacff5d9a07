// Time to label BE characters as ZK points (be_points_to_zk), per
// character, as the font conversion labels them (BE points at 15000 units
// per body, factor 1). BM_LabelCharacters: generated letter-like
// characters: an outer contour of four quarter arcs, a counter with an
// S-curve (two inflections) and a near-straight cubic leaving a corner, and
// a half circle of one cubic, varied with their number. BM_LabelFont: every
// glyph of DejaVu Sans and of Latin Modern Roman (read by fontTools through
// the tests' dump script; skipped when a font is missing).
//
//   labelling_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../tests/conv_test_support.h"
#include "fontfiles/be_to_zk.h"
#include "fontfiles/bench/bench_glyphs.h"
#include "fontfiles/char_record.h"
#include "fontfiles/record_font.h"

namespace {

using orl::rws::Character;

Character be_char(int number) {
  Character c;
  orl::bench::add_ring(c, 250.0f + static_cast<float>(number % 50));
  const float s = static_cast<float>(number % 17);
  c.add(12, 200, 200);
  c.add(14, 260, 260 + s);  // an S: two inflections
  c.add(14, 300, 140 - s);
  c.add(15, 400, 200);
  c.add(13, 400, 400);
  c.add(14, 380, 420);     // near straight, from a corner, with an inflection
  c.add(14, 340, 440 + s);
  c.add(15, 200, 460);
  c.add(13, 200, 200);
  c.add(12, 700, 0);       // a half circle of one cubic and its diameter
  c.add(14, 700, 260 + s);
  c.add(14, 1000, 260 + s);
  c.add(15, 1000, 0);
  c.add(13, 700, 0);
  return c;
}

struct Labelled {
  std::vector<Character> chars;
  std::vector<std::vector<std::int16_t>> dirs;
  void add(Character c, float scale) {
    for (int k = 0; k < c.size(); ++k) {
      c.x[k] *= scale;
      c.y[k] *= scale;
    }
    std::vector<std::int16_t> dir(10000);
    int np = c.size(), cap = static_cast<int>(dir.size()), st = 0;
    pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &np, dir.data(), &cap, &st);
    chars.push_back(std::move(c));
    dirs.push_back(std::move(dir));
  }
  void run(benchmark::State& state) {
    const int cap = 30000;
    std::vector<std::int16_t> zc(cap), codes;
    std::vector<float> zx(cap), zy(cap), x, y;
    const float one = 1.0f;
    for (auto _ : state) {
      for (std::size_t i = 0; i < chars.size(); ++i) {
        codes = chars[i].codes;
        x = chars[i].x;
        y = chars[i].y;
        int count = 0, st = 0;
        be_points_to_zk(dirs[i].data(), &one, codes.data(), x.data(), y.data(), zc.data(), zx.data(), zy.data(),
                        &cap, &count, &st);
        benchmark::DoNotOptimize(count);
      }
    }
    state.counters["per_char"] =
        benchmark::Counter(static_cast<double>(chars.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
};

void BM_LabelCharacters(benchmark::State& state) {
  Labelled l;
  for (int i = 1; i <= state.range(0); ++i) l.add(be_char(i), 15.0f);
  l.run(state);
}

void BM_LabelFont(benchmark::State& state, const char* font) {
  int units = 1000;
  const std::string dump = "/tmp/labelling_bench_" + std::to_string(getpid()) + ".txt";
  std::vector<conv_test::Glyph> glyphs = conv_test::load_outlines(font, dump, {}, &units);
  std::remove(dump.c_str());
  if (glyphs.empty()) {
    state.SkipWithError("font not read");
    return;
  }
  Labelled l;
  for (const auto& g : glyphs) l.add(conv_test::be_character(g, 1), 15000.0f / static_cast<float>(units));
  l.run(state);
}

BENCHMARK(BM_LabelCharacters)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelFont, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LabelFont, lmr10, "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb")
    ->Unit(benchmark::kMillisecond);

}  // namespace
