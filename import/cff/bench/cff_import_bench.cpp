// Wall time of the whole OpenType-CFF import (tx runs included, BE at 1000
// units, a layout naming every glyph) beside a plain `tx -t1` conversion of
// the same font; "per_glyph" is the time per glyph.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "import/cff/import_otf.h"
#include "import/cff/tx_dump.h"
#include "import/ordered_work.h"
#include "platform/core/child_process.h"

namespace {

const char* const kFonts[] = {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
                              "/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf"};

std::string temp(const char* name) { return "/tmp/cffbench_" + std::to_string(::getpid()) + "_" + name; }

// A layout numbering the glyphs 1..n by their names; the glyph count.
int make_layout(const char* font, const std::string& cha) {
  orl::cff::TxFont f;
  std::vector<std::string> lines;
  std::string why;
  if (orl::cff::read_tx_font(font, f, lines, why) != 0) return 0;
  std::ofstream out(cha);
  out << "Version 002.000\nStarttable\nBrennoNum;PSName\n";
  for (std::size_t g = 0; g < f.glyphs.size(); ++g)
    out << g + 1 << ";" << f.info.strings[static_cast<std::size_t>(f.glyphs[g].id)] << "\n";
  out << "Endtable\n";
  return static_cast<int>(f.glyphs.size());
}

void per_glyph(benchmark::State& state, int glyphs) {
  state.counters["per_glyph"] =
      benchmark::Counter(glyphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ImportOtf(benchmark::State& state) {
  const char* font = kFonts[state.range(0)];
  const std::string cha = temp("layout.cha"), be = temp("font.be"), vtm = temp("font.vtm");
  const int glyphs = make_layout(font, cha);
  orl::import::set_import_threads(static_cast<int>(state.range(1)));  // 0: the default
  for (auto _ : state) {
    std::remove(be.c_str());
    if (import_otf_font(font, cha.c_str(), be.c_str(), vtm.c_str(), "be", 1000, nullptr) != 0)
      state.SkipWithError("import failed");
  }
  per_glyph(state, glyphs);
  state.SetLabel(std::string(font) + (state.range(1) == 1 ? " one thread" : ""));
  orl::import::set_import_threads(0);
  std::remove(be.c_str());
  std::remove(vtm.c_str());
  std::remove(cha.c_str());
}

// The tx runs and their parsing alone, the part of the import above.
void BM_ReadTxFont(benchmark::State& state) {
  const char* font = kFonts[state.range(0)];
  int glyphs = 0;
  for (auto _ : state) {
    orl::cff::TxFont f;
    std::vector<std::string> lines;
    std::string why;
    if (orl::cff::read_tx_font(font, f, lines, why) != 0) state.SkipWithError("tx failed");
    glyphs = static_cast<int>(f.glyphs.size());
  }
  per_glyph(state, glyphs);
}

void BM_TxToType1(benchmark::State& state) {
  const char* font = kFonts[state.range(0)];
  const std::string pfa = temp("font.pfa"), cha = temp("count.cha");
  const int glyphs = make_layout(font, cha);
  for (auto _ : state) {
    std::remove(pfa.c_str());
    if (!orl::run_child({orl::afdko_tool("tx"), "-t1", font, pfa}).ok()) state.SkipWithError("tx failed");
  }
  per_glyph(state, glyphs);
  state.SetLabel(font);
  std::remove(pfa.c_str());
  std::remove(cha.c_str());
}

// Font, threads (0: the default, 1: the calling thread alone, tx in one range).
BENCHMARK(BM_ImportOtf)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadTxFont)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TxToType1)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
