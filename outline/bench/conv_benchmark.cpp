// Time to convert a BE font to ZK and back, by font size. Each character is
// an "o"-like ring of two cubic circles and a bar, varied with its number;
// the time per character should not grow with the number of characters.
// BM_ConvertFontToZk: BE to ZK alone, of every glyph of DejaVu Sans and of
// Latin Modern Roman written as a BE font (read by fontTools through the
// tests' dump script; skipped when a font is missing). BM_ZbttCurves: the
// cubics of every glyph of the same fonts, at 15000 units per body, fitted
// with quadratics as the TrueType export of a BE font fits them (2048
// units per em, tolerance 25), time per glyph.
//
//   conv_benchmark --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/conv_test_support.h"
#include "fontfiles/record_font.h"
#include "outline/bezk_convert.h"
#include "outline/curves_tt.h"

namespace {

namespace fs = std::filesystem;
using orl::rws::Character;

// A circle of four cubic quarters, counter-clockwise or clockwise.
void add_circle(Character& c, float cx, float cy, float r, bool ccw) {
  // The usual handle length for a quarter circle drawn as one cubic, 4/3 (sqrt 2 - 1) = 0.5523 of
  // the radius.
  const float k = 0.5523f * r;
  const float s = ccw ? 1.0f : -1.0f;
  c.add(12, cx + r, cy);
  for (int q = 0; q < 4; ++q) {
    // The quarter runs from a0 to a1; s makes the angles fall for the clockwise circle.
    float a0 = s * 1.5707963f * static_cast<float>(q), a1 = s * 1.5707963f * static_cast<float>(q + 1);
    float x0 = cx + r * std::cos(a0), y0 = cy + r * std::sin(a0);
    float x1 = cx + r * std::cos(a1), y1 = cy + r * std::sin(a1);
    // Both handles lie on the tangents at the quarter's ends: the first goes forward from the
    // start point, the second back from the end point.
    c.add(14, x0 - s * k * std::sin(a0), y0 + s * k * std::cos(a0));
    c.add(14, x1 + s * k * std::sin(a1), y1 - s * k * std::cos(a1));
    // The last quarter ends on the exact start coordinates, since the rounded sine and cosine of a
    // full turn could leave the contour slightly open.
    c.add(15, q == 3 ? cx + r : x1, q == 3 ? cy : y1);
  }
}

// The number varies the shape with two periods, 97 for the radius and 31 for the bar height:
// number 100 gives r = 253 and a bar 607 high.
Character glyph(int number) {
  Character c;
  const float r = 250.0f + static_cast<float>(number % 97);
  add_circle(c, 300, 300, r, true);
  // The inner circle runs the opposite way to the outer one, which makes the shape a ring with a
  // stroke of 80.
  add_circle(c, 300, 300, r - 80.0f, false);
  c.add(12, 700, 0);
  c.add(13, 780, 0);
  c.add(13, 780, 600 + static_cast<float>(number % 31));
  c.add(13, 700, 600 + static_cast<float>(number % 31));
  // The bar is closed by repeating its first point.
  c.add(13, 700, 0);
  auto& h = c.header;
  h[orl::rws::kSlotNumber] = static_cast<float>(number);
  h[orl::rws::kSlotLsb] = 300.0f - r;
  // From the ring's left edge at 300 - r to the bar's right edge at 780, hence 480 + r.
  h[orl::rws::kSlotBlack] = 480.0f + r;
  h[orl::rws::kSlotRsb] = 50;
  // The radius cancels out: 300 - r + 480 + r + 50 = 830 for every character.
  h[orl::rws::kSlotAdvance] = h[orl::rws::kSlotLsb] + h[orl::rws::kSlotBlack] + 50;
  return c;
}

// Owns a temporary directory with a generated BE font of n characters and the paths for both
// conversions; the destructor removes it. The process id in the name keeps simultaneous runs
// apart.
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
      // The number is passed by address, so a copy keeps the loop counter out of the call's reach.
      int num = i;
      f.be("new  ", &num, c, true);
    }
    // The font must be written out and closed here, because the conversions open it by its path.
    f.save();
    f.close();
  }
  ~Fonts() { fs::remove_all(dir); }
};

void BM_ConvertBothWays(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Built before the timed loop, so that generating the font is not measured.
  Fonts fonts(n);
  std::int32_t status = 0;
  for (auto _ : state) {
    orl::outline::BezkConvertArgs to_zk{fonts.be.c_str(), fonts.zk.c_str(), "be", "zk", 15000, 1,
                                        &status, nullptr};
    orl::outline::convert_bezk_font(to_zk);
    // Reads the file the first conversion has just written, so the order of the two calls matters;
    // 1000 is the units value the input font was given.
    orl::outline::BezkConvertArgs to_be{fonts.zk.c_str(), fonts.back.c_str(), "zk", "be", 1000,
                                        1, &status, nullptr};
    orl::outline::convert_bezk_font(to_be);
    if (status != 0) state.SkipWithError("conversion failed");
  }
  // The counter is scaled by the iterations, divided by the elapsed time and inverted, which gives
  // the time per character.
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// Loading the outlines and writing the BE font happen before the timed loop, which holds the
// conversion alone.
void BM_ConvertFontToZk(benchmark::State& state, const char* font) {
  fs::path dir = fs::temp_directory_path() / ("conv_bench_font_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int units = 1000;
  std::vector<conv_test::Glyph> glyphs = conv_test::load_outlines(font, (dir / "d.txt").string(), {}, &units);
  std::vector<Character> chars;
  // Characters are numbered from 1, in the order of the loaded glyphs.
  for (std::size_t i = 0; i < glyphs.size(); ++i) chars.push_back(conv_test::be_character(glyphs[i], static_cast<int>(i) + 1));
  const std::string be = (dir / "in.be").string(), zk = (dir / "out.zk").string();
  // The empty test comes first, so no font is written without glyphs. This early return has to
  // remove the directory itself.
  if (glyphs.empty() || conv_test::write_font(be, "be", units, chars) != 0) {
    state.SkipWithError("font not read");
    fs::remove_all(dir);
    return;
  }
  std::int32_t status = 0;
  for (auto _ : state) {
    orl::outline::BezkConvertArgs to_zk{be.c_str(), zk.c_str(), "be", "zk", 15000, 1, &status, nullptr};
    orl::outline::convert_bezk_font(to_zk);
  }
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(chars.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  fs::remove_all(dir);
}

void BM_ZbttCurves(benchmark::State& state, const char* font) {
  fs::path dir = fs::temp_directory_path() / ("conv_bench_zbtt_" + std::to_string(getpid()));
  fs::create_directories(dir);
  int units = 1000;
  const std::vector<conv_test::Glyph> glyphs = conv_test::load_outlines(font, (dir / "d.txt").string(), {}, &units);
  // The directory held just the dump, and the rest works in memory.
  fs::remove_all(dir);
  if (glyphs.empty()) {
    state.SkipWithError("font not read");
    return;
  }
  // One glyph in the form the fitter takes: flat point arrays and, for each contour, the 0-based
  // index of its last point.
  struct Outline {
    std::vector<std::int16_t> codes;
    std::vector<float> x, y;
    std::vector<std::int32_t> ends;
  };
  std::vector<Outline> outlines;
  std::size_t most = 0;
  // Font units to 15000 per body: a factor of 15 for 1000 units per em, about 7.32 for 2048.
  const double f = 15000.0 / units;
  for (const conv_test::Glyph& g : glyphs) {
    // A glyph without points would otherwise get a contour end of -1.
    if (g.codes.empty()) continue;
    Outline o;
    for (std::size_t k = 0; k < g.codes.size(); ++k) {
      // A start code after the first point closes the contour before it: starts at 0 and 13 give
      // the end 12 here, and the last contour's end is added after the loop.
      if (g.codes[k] == 12 && k > 0) o.ends.push_back(static_cast<std::int32_t>(k) - 1);
      o.codes.push_back(g.codes[k]);
      o.x.push_back(static_cast<float>(g.x[k] * f));
      o.y.push_back(static_cast<float>(g.y[k] * f));
    }
    o.ends.push_back(static_cast<std::int32_t>(g.codes.size()) - 1);
    most = std::max(most, o.codes.size());
    outlines.push_back(std::move(o));
  }
  // One set of buffers, sized by the largest glyph, serves all fits, so allocating it is not
  // timed: 100 points give room for 7424.
  const std::int32_t capacity = static_cast<std::int32_t>(64 * most + 1024);
  std::vector<std::int16_t> codes(static_cast<std::size_t>(capacity));
  std::vector<float> x(codes.size()), y(codes.size());
  std::vector<std::int32_t> source(codes.size());
  const float scale = 2048.0f / 15000.0f, tolerance = 25.0f;
  for (auto _ : state) {
    for (const Outline& o : outlines) {
      const std::int32_t n = static_cast<std::int32_t>(o.codes.size()), contours = static_cast<std::int32_t>(o.ends.size());
      std::int32_t count = 0, mode = 0;
      if (orl::outline::convert_curves_zbtt(o.codes.data(), o.x.data(), o.y.data(), n, contours, o.ends.data(), scale,
                                            tolerance, codes.data(), x.data(), y.data(), source.data(), count,
                                            capacity, mode) != 0)
        state.SkipWithError("fit failed");
      // Keeps the compiler from treating the result as unused.
      benchmark::DoNotOptimize(count);
    }
  }
  // Counts the outlines fitted, not the glyphs loaded, since those without points were left out.
  state.counters["per_glyph"] = benchmark::Counter(
      static_cast<double>(outlines.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_ZbttCurves, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ZbttCurves, lmr10, "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_ConvertFontToZk, DejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConvertFontToZk, lmr10, "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb")
    ->Unit(benchmark::kMillisecond);

// The sizes double, so a cost linear in the font size shows as a steady per_char.
BENCHMARK(BM_ConvertBothWays)->Arg(375)->Arg(750)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
