// Time to label BE characters as ZK points (be_points_to_zk), per
// character. Each character is a letter-like mix: an outer contour of four
// quarter arcs, a counter with an S-curve (two inflections) and a
// near-straight cubic leaving a corner, and a half circle of one cubic,
// varied with its number.
//
//   labelling_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "fontfiles/be_to_zk.h"
#include "fontfiles/char_record.h"
#include "fontfiles/record_font.h"

namespace {

using orl::rws::Character;

Character be_char(int number) {
  Character c;
  const float r = 250.0f + static_cast<float>(number % 50), k = 0.5523f * r;
  c.add(12, 300 + r, 300);
  c.add(14, 300 + r, 300 + k);
  c.add(14, 300 + k, 300 + r);
  c.add(15, 300, 300 + r);
  c.add(14, 300 - k, 300 + r);
  c.add(14, 300 - r, 300 + k);
  c.add(15, 300 - r, 300);
  c.add(14, 300 - r, 300 - k);
  c.add(14, 300 - k, 300 - r);
  c.add(15, 300, 300 - r);
  c.add(14, 300 + k, 300 - r);
  c.add(14, 300 + r, 300 - k);
  c.add(15, 300 + r, 300);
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

void BM_LabelCharacters(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Character> chars;
  std::vector<std::vector<std::int16_t>> dirs;
  for (int i = 1; i <= n; ++i) {
    chars.push_back(be_char(i));
    Character& c = chars.back();
    std::vector<std::int16_t> dir(200);
    int np = c.size(), cap = 200, st = 0;
    pack_contour_directory(c.codes.data(), c.x.data(), c.y.data(), &np, dir.data(), &cap, &st);
    dirs.push_back(dir);
  }
  const int cap = 2000;
  std::vector<std::int16_t> zc(cap), codes;
  std::vector<float> zx(cap), zy(cap), x, y;
  const float f = 15.0f;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      codes = chars[i].codes;
      x = chars[i].x;
      y = chars[i].y;
      int count = 0, st = 0;
      be_points_to_zk(dirs[i].data(), &f, codes.data(), x.data(), y.data(), zc.data(), zx.data(), zy.data(), &cap,
                      &count, &st);
      benchmark::DoNotOptimize(count);
    }
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_LabelCharacters)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
