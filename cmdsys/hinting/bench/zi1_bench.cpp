// zi1's time per character as the typeface grows: ZK fonts of 500 to 5000
// characters (lmr10's glyphs, repeated under further codes) hinted with the
// pipeline's command and group files. The counter "per_char" should stay
// flat. BM_BezbPerCharacter does the same for bezb on BE fonts at 15000
// units (the hinting of a BE source's TrueType and Type 1 exports: the
// analysis, the ZB target with its counter hints, kept in memory until it is
// saved).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "cmdsys/hinting/tests/hint_run.h"

namespace {

using namespace orl::cmdsys;
using namespace orl::cmdsys::testing;
namespace fs = std::filesystem;

// lmr10's glyphs repeated under further codes until the font has n.
std::vector<NumberedGlyph> repeated_glyphs(const std::vector<NumberedGlyph>& base, int n) {
  std::vector<NumberedGlyph> glyphs;
  for (int k = 0; static_cast<int>(glyphs.size()) < n && !base.empty(); ++k) {
    NumberedGlyph g = base[static_cast<size_t>(k) % base.size()];
    if (k >= static_cast<int>(base.size()) || g.code >= 2001) g.code = 3001 + k;
    glyphs.push_back(std::move(g));
  }
  return glyphs;
}

std::string zk_font_of(int n, const fs::path& dir) {
  const auto base = numbered_glyphs("lmr10", 100000);
  std::string why;
  const std::string be = (dir / ("f" + std::to_string(n) + ".be")).string();
  const std::string zk = (dir / ("f" + std::to_string(n) + ".zk")).string();
  if (write_be_font(be, repeated_glyphs(base, n), 1000, font_heights(base), why).empty() ||
      convert_to_zk(be, zk, why).empty())
    return "";
  return zk;
}

std::string be_font_of(int n, const fs::path& dir) {
  const auto base = numbered_glyphs("lmr10", 100000);
  std::string why;
  const std::string be = (dir / ("f" + std::to_string(n) + ".be")).string();
  const Heights h = font_heights(at_15000(base, 1000));
  return write_be_font(be, at_15000(repeated_glyphs(base, n), 1000), 15000, h, why);
}

// One hinting program over a font of state.range(0) characters made by
// make_font, in a folder of its own: bezb on a BE source, zi1 on a ZK one.
void hint_per_character(benchmark::State& state, bool bezb,
                        std::string (*make_font)(int, const fs::path&)) {
  const int n = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/hint_bench_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string font = make_font(n, dir);
  if (font.empty()) {
    state.SkipWithError("no font");
    fs::current_path(old);
    fs::remove_all(dir);
    return;
  }
  const std::string source = bezb ? "wrxfont.be" : "wrxfont.zk";
  const fs::path target = dir / (bezb ? "wrxfont.zb" : "wrxfont.zi");
  fs::copy_file(font, dir / source);
  write_group_files(dir);
  write_file(dir / "wrxfont.bef", hint_command_file(source, !bezb, true));
  std::string sink;
  terminal_capture(&sink);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    sink.clear();
    state.ResumeTiming();
    const RunResult r = run_program(bezb, (dir / "wrxfont.bef").string(), false);
    if (r.result != 0) state.SkipWithError(bezb ? "bezb failed" : "zi1 failed");
  }
  terminal_reset();
  state.counters["per_char"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
  fs::current_path(old);
  fs::remove_all(dir);
}

void BM_Zi1PerCharacter(benchmark::State& state) { hint_per_character(state, false, zk_font_of); }
void BM_BezbPerCharacter(benchmark::State& state) { hint_per_character(state, true, be_font_of); }

BENCHMARK(BM_BezbPerCharacter)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_Zi1PerCharacter)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
