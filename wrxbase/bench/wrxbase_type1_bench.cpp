// The Type 1 export as a user runs it, `wrxbase --export 1 --standard` on
// a BE font in a process of its own (conversion to 15000 units, bezb's
// statistics over every character and hints of the written ones, t1gen),
// beside psautohint on the same outlines: the export made bare by
// `tx -cff -n`. DejaVu Sans, Liberation Sans, Liberation Serif, Cantarell
// and lmr10, each converted to BE once before it is measured. Wall time and
// the processor time of the child and all it starts, per glyph of the
// exported font; the second argument 1 pins both to one core.
// paired_ratios.py runs the whole benchmark in rounds and gives the ratios
// of each pair.
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "wrxbase/bench/process_bench.h"

namespace {

namespace fs = std::filesystem;
using namespace orl::wrxbase::bench;

const Font kFonts[] = {kDejaVuSans, kLiberationSans, kLiberationSerif, kCantarell, kLmr10};

// The benchmark's folder, removed at the end.
struct Scratch {
  fs::path dir = fs::temp_directory_path() / ("wrxbase_type1_bench_" + std::to_string(::getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
const fs::path& scratch() {
  static const Scratch s;
  return s.dir;
}

// A font's BE conversion, its Type 1 export made bare and that font's
// glyph count; empty paths when a step failed.
struct Prepared {
  std::string be, bare;
  int glyphs = 1;
};

const Prepared& prepared(int f) {
  static std::map<int, Prepared> made;
  if (auto it = made.find(f); it != made.end()) return it->second;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Prepared p;
  const fs::path dir = scratch() / std::to_string(f);
  const std::string stem = fs::path(kFonts[f].path).stem().string();
  const orl::ChildRun c = orl::run_child(
      {wrxbase_program(), "--convert", "be", "--to", (dir / "be").string(), "--standard", kFonts[f].path});
  const std::string be = (dir / "be" / (stem + ".be")).string();
  if (c.ok() && fs::exists(be)) {
    const std::string pfb = (dir / "t1" / (stem + ".pfb")).string();
    const orl::ChildRun e = orl::run_child(
        {wrxbase_program(), "--export", "1", "--to", (dir / "t1").string(), "--standard", "--skip-dialog", be});
    const std::string bare = (dir / "bare.cff").string();
    if (e.ok() && fs::exists(pfb) && orl::run_child({orl::afdko_tool("tx"), "-cff", "-n", pfb, bare}).ok()) {
      p.be = be;
      p.bare = bare;
      p.glyphs = glyphs_of(bare);
    }
  }
  return made[f] = p;
}

void BM_WrxbaseExportType1(benchmark::State& state) {
  const Prepared& p = prepared(static_cast<int>(state.range(0)));
  if (p.be.empty()) {
    state.SkipWithError("the font could not be converted and exported");
    return;
  }
  const std::string out = (scratch() / std::to_string(state.range(0)) / "out").string();
  run_per_glyph(state,
                {wrxbase_program(), "--export", "1", "--to", out, "--standard", "--skip-dialog", "--overwrite", p.be},
                p.glyphs, std::string(kFonts[state.range(0)].name) + " wrxbase --export 1");
}

void BM_Psautohint(benchmark::State& state) {
  const Prepared& p = prepared(static_cast<int>(state.range(0)));
  if (p.bare.empty()) {
    state.SkipWithError("the font could not be converted and exported");
    return;
  }
  const std::string out = (scratch() / std::to_string(state.range(0)) / "auto.cff").string();
  run_per_glyph(state, {"/usr/bin/psautohint", p.bare, "-o", out}, p.glyphs,
                std::string(kFonts[state.range(0)].name) + " psautohint");
}

// Each font's export, then psautohint on its outlines, so that a pair runs
// under the same load; on all cores, then pinned to one.
const bool registered = register_pairs("BM_WrxbaseExportType1", BM_WrxbaseExportType1, "BM_Psautohint", BM_Psautohint,
                                       static_cast<int>(std::size(kFonts)));

}  // namespace
