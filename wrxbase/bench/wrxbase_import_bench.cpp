// The whole import as a user runs it, `wrxbase --convert be --standard FONT`
// in a process of its own, beside the kit's converter `tx -t1` on the same
// font: DejaVu Sans and Liberation Serif (TrueType), Cantarell (CFF) and
// lmr10 (Type 1). Wall time per glyph of the source (tx's glyph count, as
// tx converts every glyph) and the processor time of the child and all it
// starts (the CFF import's tx runs among them), also per glyph. The second
// argument 1 runs both pinned to one core (as a foundry running one import
// per core does), so that no thread hides its cost. paired_ratios.py runs
// the whole benchmark in rounds and gives the ratios of each pair.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wrxbase/bench/process_bench.h"

namespace {

using namespace orl::wrxbase::bench;

const Font kFonts[] = {kDejaVuSans, kLiberationSerif, kCantarell, kLmr10};

std::filesystem::path scratch() {
  auto dir = std::filesystem::temp_directory_path() / ("wrxbase_import_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

void run(benchmark::State& state, const std::vector<std::string>& argv, const char* label) {
  const Font& font = kFonts[state.range(0)];
  run_per_glyph(state, argv, glyphs_of(font.path), std::string(font.name) + " " + label);
}

void BM_WrxbaseConvert(benchmark::State& state) {
  // A command-line run on the offscreen platform, as without a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const auto dir = scratch();
  run(state,
      {wrxbase_program(), "--convert", "be", "--to", (dir / "out").string(), "--overwrite", "--standard",
       kFonts[state.range(0)].path},
      "wrxbase --convert be");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void BM_TxT1(benchmark::State& state) {
  const auto dir = scratch();
  run(state, {orl::afdko_tool("tx"), "-t1", kFonts[state.range(0)].path, (dir / "out.pfa").string()}, "tx -t1");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Each font's import, then tx on the same font, so that a pair runs under
// the same load; on all cores, then pinned to one.
const bool registered = register_pairs("BM_WrxbaseConvert", BM_WrxbaseConvert, "BM_TxT1", BM_TxT1,
                                       static_cast<int>(std::size(kFonts)));

}  // namespace
