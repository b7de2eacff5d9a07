// Time to convert a BE font to ZK and back, by font size. Each character is
// an "o"-like ring of two cubic circles and a bar, varied with its number;
// the time per character should not grow with the number of characters.
//
//   conv_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "fontfiles/record_font.h"
#include "outline/bezk_convert.h"

namespace {

namespace fs = std::filesystem;
using orl::rws::Character;

// A circle of four cubic quarters, counter-clockwise or clockwise.
void add_circle(Character& c, float cx, float cy, float r, bool ccw) {
  const float k = 0.5523f * r;
  const float s = ccw ? 1.0f : -1.0f;
  c.add(12, cx + r, cy);
  for (int q = 0; q < 4; ++q) {
    float a0 = s * 1.5707963f * static_cast<float>(q), a1 = s * 1.5707963f * static_cast<float>(q + 1);
    float x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
    float x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
    c.add(14, x0 - s * k * std::sin(a0), y0 + s * k * std::cos(a0));
    c.add(14, x1 + s * k * std::sin(a1), y1 - s * k * std::cos(a1));
    c.add(15, q == 3 ? cx + r : x1, q == 3 ? cy : y1);
  }
}

Character glyph(int number) {
  Character c;
  const float r = 250.0f + static_cast<float>(number % 97);
  add_circle(c, 300, 300, r, true);
  add_circle(c, 300, 300, r - 80.0f, false);
  c.add(12, 700, 0);
  c.add(13, 780, 0);
  c.add(13, 780, 600 + static_cast<float>(number % 31));
  c.add(13, 700, 600 + static_cast<float>(number % 31));
  c.add(13, 700, 0);
  auto& h = c.header;
  h[orl::rws::kSlotNumber] = static_cast<float>(number);
  h[orl::rws::kSlotLsb] = 300.0f - r;
  h[orl::rws::kSlotBlack] = 480.0f + r;
  h[orl::rws::kSlotRsb] = 50;
  h[orl::rws::kSlotAdvance] = h[orl::rws::kSlotLsb] + h[orl::rws::kSlotBlack] + 50;
  return c;
}

struct Fonts {
  fs::path dir;
  std::string be, zk, back;
  explicit Fonts(int n) {
    dir = fs::temp_directory_path() / ("conv_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    be = (dir / "in.be").string();
    zk = (dir / "out.zk").string();
    back = (dir / "back.be").string();
    orl::rws::RecordFont f(20);
    f.create(be, "BENCH", "be");
    f.header()[f.header()[1] + 5] = 1000;
    for (int i = 1; i <= n; ++i) {
      Character c = glyph(i);
      int num = i;
      f.be("new  ", &num, c, true);
    }
    f.save();
    f.close();
  }
  ~Fonts() { fs::remove_all(dir); }
};

void BM_ConvertBothWays(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Fonts fonts(n);
  std::int32_t status = 0;
  for (auto _ : state) {
    orl::outline::BezkConvertArgs to_zk{fonts.be.c_str(), fonts.zk.c_str(), "be", "zk", 15000, 1,
                                        &status, nullptr};
    orl::outline::convert_bezk_font(to_zk);
    orl::outline::BezkConvertArgs to_be{fonts.zk.c_str(), fonts.back.c_str(), "zk", "be", 1000,
                                        1, &status, nullptr};
    orl::outline::convert_bezk_font(to_be);
    if (status != 0) state.SkipWithError("conversion failed");
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

BENCHMARK(BM_ConvertBothWays)->Arg(375)->Arg(750)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
