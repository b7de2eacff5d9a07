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

std::string font_of(int n, const fs::path& dir) {
  const auto base = numbered_glyphs("lmr10", 100000);
  std::vector<NumberedGlyph> glyphs;
  for (int k = 0; static_cast<int>(glyphs.size()) < n && !base.empty(); ++k) {
    NumberedGlyph g = base[static_cast<size_t>(k) % base.size()];
    if (k >= static_cast<int>(base.size()) || g.code >= 2001) g.code = 3001 + k;
    glyphs.push_back(std::move(g));
  }
  std::string why;
  const std::string be = (dir / ("f" + std::to_string(n) + ".be")).string();
  const std::string zk = (dir / ("f" + std::to_string(n) + ".zk")).string();
  if (write_be_font(be, glyphs, 1000, font_heights(base), why).empty() || convert_to_zk(be, zk, why).empty())
    return "";
  return zk;
}

void BM_Zi1PerCharacter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/zi1_bench_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string zk = font_of(n, dir);
  if (zk.empty()) {
    state.SkipWithError("no font");
    return;
  }
  fs::copy_file(zk, dir / "wrxfont.zk");
  write_group_files(dir);
  write_file(dir / "wrxfont.bef", hint_command_file("wrxfont.zk", true, true));
  std::string sink;
  terminal_capture(&sink);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir / "wrxfont.zi");
    sink.clear();
    state.ResumeTiming();
    const RunResult r = run_program(false, (dir / "wrxfont.bef").string(), false);
    if (r.result != 0) state.SkipWithError("zi1 failed");
  }
  terminal_reset();
  state.counters["per_char"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
  fs::current_path(old);
  fs::remove_all(dir);
}
std::string be_font_of(int n, const fs::path& dir) {
  const auto base = numbered_glyphs("lmr10", 100000);
  std::vector<NumberedGlyph> glyphs;
  for (int k = 0; static_cast<int>(glyphs.size()) < n && !base.empty(); ++k) {
    NumberedGlyph g = base[static_cast<size_t>(k) % base.size()];
    if (k >= static_cast<int>(base.size()) || g.code >= 2001) g.code = 3001 + k;
    glyphs.push_back(std::move(g));
  }
  std::string why;
  const std::string be = (dir / ("f" + std::to_string(n) + ".be")).string();
  const Heights h = font_heights(at_15000(base, 1000));
  return write_be_font(be, at_15000(glyphs, 1000), 15000, h, why);
}

void BM_BezbPerCharacter(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  char tmpl[] = "/tmp/bezb_bench_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const std::string be = be_font_of(n, dir);
  if (be.empty()) {
    state.SkipWithError("no font");
    fs::current_path(old);
    fs::remove_all(dir);
    return;
  }
  fs::copy_file(be, dir / "wrxfont.be");
  write_group_files(dir);
  write_file(dir / "wrxfont.bef", hint_command_file("wrxfont.be", false, true));
  std::string sink;
  terminal_capture(&sink);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(dir / "wrxfont.zb");
    sink.clear();
    state.ResumeTiming();
    const RunResult r = run_program(true, (dir / "wrxfont.bef").string(), false);
    if (r.result != 0) state.SkipWithError("bezb failed");
  }
  terminal_reset();
  state.counters["per_char"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_BezbPerCharacter)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK(BM_Zi1PerCharacter)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
