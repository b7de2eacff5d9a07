// Time per glyph of the glyph preparation and encoding (prepare_tt_char +
// encode_tt_glyph, plain mode) over 500 to 5000 glyphs of DejaVu Sans, and
// beside it ttfautohint (a child process) on a font of the same outlines
// without hints. The counter "us_per_glyph" is the figure to compare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "platform/core/child_process.h"
#include "truetype/hinting/tests/font_writer.h"
#include "truetype/hinting/tt_glyph.h"

using namespace orl::truetype;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Both statics are set up on the first call, so the font is read once and shared by the runs of
// all four sizes. The load result is dropped here; a caller has to check the glyph count itself.
testing::RealFont& source() {
  static testing::RealFont font;
  static const bool loaded = testing::load_real_font(kFont, font);
  (void)loaded;
  return font;
}

void BM_PrepareAndEncode(benchmark::State& state) {
  testing::RealFont& font = source();
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  if (font.glyphs.size() < n) {
    state.SkipWithError("not enough glyphs");
    return;
  }
  const float scale = static_cast<float>(testing::kUpem) / testing::kBody;
  ControlValueLists cv;
  // The control values are built once, ahead of the timed loop, so their cost stays out of the
  // figure.
  make_plain_control_values(font.lists, scale, font.y_stem, font.x_stem, 48, 48, 64, 64, cv);
  ZiChar tt;
  zi_char_init(tt);
  // The character refers to cv by pointer, so cv has to outlive its use.
  tt.pairs = &cv;
  std::vector<std::uint32_t> table;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      GlyphRecord r{};
      r.char_class = 1;
      // A glyph that preparation rejects is not encoded, yet it still counts in n.
      if (prepare_tt_char(font.glyphs[i].zk, testing::kCto, scale, tt, table) == 0) encode_tt_glyph(cv, tt, false, r);
      benchmark::DoNotOptimize(r.glyph_length);
      // The encoded bytes are released in the loop, so this cost is part of the time. The record
      // starts zeroed, so a glyph that was not encoded frees a null pointer.
      std::free(r.glyph_data);
    }
  }
  zi_char_free(tt);
  // Inverting the rate gives time / (iterations * n / 1e6), which is microseconds per glyph. With
  // n = 500, one pass of 0.01 s gives 0.01 / 0.0005 = 20.
  state.counters["us_per_glyph"] =
      benchmark::Counter(static_cast<double>(n) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrepareAndEncode)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Ttfautohint(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  testing::GeneratedFont g;
  if (!testing::load_real_font(kFont, g.font, static_cast<unsigned>(n + 64))) {
    state.SkipWithError("font not read");
    return;
  }
  while (g.font.glyphs.size() > n) {
    // The surplus character's storage is released by hand before its entry is removed.
    zi_char_free(g.font.glyphs.back().zk);
    g.font.glyphs.pop_back();
  }
  testing::generate_glyphs(g, false);
  const std::string dir = (std::filesystem::temp_directory_path() / "tthint_bench").string();
  std::filesystem::create_directories(dir);
  const std::string in = dir + "/plain.ttf", out = dir + "/auto.ttf";
  std::vector<int> by_gid;
  if (testing::write_generated_font(g, in, false, by_gid) != 0) {
    state.SkipWithError("font not written");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const orl::ChildRun r = orl::run_child({"ttfautohint", in, out});
    const auto end = std::chrono::steady_clock::now();
    if (!r.started || r.exit_code != 0) {
      state.SkipWithError(("ttfautohint failed: " + r.err).c_str());
      return;
    }
    // The work runs in a child process, so the wall time around it is reported by hand. It
    // includes process start and the reading and writing of both font files.
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["us_per_glyph"] =
      benchmark::Counter(static_cast<double>(n) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Ttfautohint)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
