// Time per glyph of Sarvil's character steps (ordering, polygon, visible
// outline, back conversion) on every glyph of DejaVu Sans with an outline,
// and on the glyphs whose contours overlap; and of Sarvilier's whole pass
// (read, every character's steps, write) over the BE fonts of DejaVu Sans
// and lmr10, with a checksum of the written font as the label, so that a
// change of output shows between builds. The figures of the reference
// tools on the same glyphs come from bench/union_reference.py
// (booleanOperations) and bench/pathkit_reference.js (Skia's path
// simplification under node); BM_PathkitReference runs the latter on the
// same fonts' glyphs where node and pathkit-wasm are installed
// (ORL_NODE_DIR, /usr/local/lib/orl-node unless set), its time the
// script's own figure for all glyphs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fontfiles/char_record.h"
#include "outlinedlls/sarvil/character.h"
#include "outlinedlls/sarvil/sarvil.h"
#include "outside/contourcheck/tests/real_fonts.h"
#include "platform/core/child_process.h"

namespace {

struct Glyph {
  std::vector<std::int16_t> kinds;
  std::vector<float> x, y;
  bool overlapping = false;
};

const std::vector<Glyph>& glyphs() {
  static std::vector<Glyph> all = [] {
    std::vector<Glyph> out;
    for (const auto& g : contourcheck::test::load_dump(DEJAVU_DUMP)) {
      if (g.points.kinds.empty()) continue;
      Glyph k;
      k.kinds.assign(g.points.kinds.begin(), g.points.kinds.end());
      k.x.assign(g.points.x.begin(), g.points.x.end());
      k.y.assign(g.points.y.begin(), g.points.y.end());
      out.push_back(std::move(k));
    }
    return out;
  }();
  return all;
}

struct Work {
  std::vector<std::int16_t> kinds = std::vector<std::int16_t>(30000), dir = std::vector<std::int16_t>(6002);
  std::vector<float> x = std::vector<float>(30000), y = std::vector<float>(30000), hdr = std::vector<float>(40);
  orl::sarvil::RunArrays arrays;
  std::int16_t font_header[72] = {};

  orl::sarvil::CharacterFigures run(const Glyph& g) {
    int n = static_cast<int>(g.kinds.size()), cap = 6002, st = 0;
    std::copy(g.kinds.begin(), g.kinds.end(), kinds.begin());
    std::copy(g.x.begin(), g.x.end(), x.begin());
    std::copy(g.y.begin(), g.y.end(), y.begin());
    pack_contour_directory(kinds.data(), x.data(), y.data(), &n, dir.data(), &cap, &st);
    BeWorkBuffers b;
    b.kinds = kinds.data(), b.x = x.data(), b.y = y.data(), b.directory = dir.data();
    b.directory_capacity = 6002, b.char_header = hdr.data(), b.char_header_capacity = 40, b.point_capacity = 30000;
    font_header[60] = 2048;
    orl::outlinedlls::PassCharacter c{1, n, &b, font_header, nullptr};
    return orl::sarvil::convert_character(c, arrays);
  }
};

void BM_SarvilGlyphs(benchmark::State& state) {
  static Work w;
  const bool only_overlapping = state.range(0) != 0;
  std::vector<const Glyph*> set;
  for (const Glyph& g : glyphs()) set.push_back(&g);
  if (only_overlapping) {
    // The glyphs whose visible outline has fewer contours than the glyph:
    // contours that overlap were merged.
    std::vector<const Glyph*> cut;
    for (const Glyph* g : set) {
      int n = static_cast<int>(g->kinds.size()), starts = 0;
      for (int i = 0; i < n; ++i) starts += g->kinds[i] == 12;
      auto before = w.run(*g);
      if (starts > 1 && before.status == 0 && !before.plain && w.kinds[0] == 12) {
        int after = 0;
        for (int i = 0; i < 30000 && i < before.polygon_points; ++i) after += w.arrays.polygon().codes[i] == 12;
        if (after < starts) cut.push_back(g);
      }
    }
    set = cut;
  }
  for (auto _ : state)
    for (const Glyph* g : set) benchmark::DoNotOptimize(w.run(*g));
  state.counters["glyphs"] = static_cast<double>(set.size());
  state.counters["per_glyph"] =
      benchmark::Counter(static_cast<double>(set.size()), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_SarvilGlyphs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// FNV-1a of a file's bytes, in hex.
std::string file_checksum(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

void BM_SarvilFont(benchmark::State& state, const char* font) {
  std::string why;
  const std::string source = contourcheck::test::be_font(font, &why);
  if (source.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::string target = contourcheck::test::ScratchFonts::get().file(std::string(font) + "-sarvil.be");
  int glyphs = 0;
  for (const auto& g : contourcheck::test::load_dump(contourcheck::test::font_dump(font))) glyphs += !g.points.kinds.empty();
  int status = 0;
  for (auto _ : state) {
    std::remove(target.c_str());
    Sarvilier(source.c_str(), target.c_str(), font, &status, nullptr, nullptr);
  }
  if (status != 0) state.SkipWithError("Sarvilier failed");
  state.SetLabel(file_checksum(target));
  state.counters["glyphs"] = glyphs;
  state.counters["per_glyph"] = benchmark::Counter(
      static_cast<double>(glyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_SarvilFont, DejaVuSans, "DejaVuSans")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SarvilFont, lmr10, "lmr10")->Unit(benchmark::kMillisecond);

// Skia's path simplification of the same glyphs (pathkit_reference.js
// under node, one process an iteration): the time is what the script
// measures for all glyphs, per_glyph the same a glyph.
void BM_PathkitReference(benchmark::State& state, const char* font) {
  const char* dir = std::getenv("ORL_NODE_DIR");
  const std::string modules = std::string(dir && *dir ? dir : "/usr/local/lib/orl-node") + "/node_modules";
  std::error_code ec;
  if (!std::filesystem::exists(modules + "/pathkit-wasm/bin/pathkit.wasm", ec)) {
    state.SkipWithError(("no pathkit-wasm in " + modules).c_str());
    return;
  }
  setenv("NODE_PATH", modules.c_str(), 1);
  int glyphs = 0;
  double per_glyph_us = 0;
  for (auto _ : state) {
    const orl::ChildRun r =
        orl::run_child({"node", PATHKIT_SCRIPT, contourcheck::test::font_dump(font)}, orl::ChildOptions{120000, {}});
    // "Skia path simplification: N glyphs, T us a glyph"
    if (!r.ok() || std::sscanf(r.out.c_str(), "Skia path simplification: %d glyphs, %lf us", &glyphs, &per_glyph_us) != 2) {
      state.SkipWithError(("node: " + (r.started ? r.err : r.error)).c_str());
      return;
    }
    state.SetIterationTime(per_glyph_us * glyphs / 1e6);
  }
  state.counters["glyphs"] = glyphs;
  state.counters["per_glyph"] = benchmark::Counter(
      static_cast<double>(glyphs), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_PathkitReference, DejaVuSans, "DejaVuSans")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PathkitReference, lmr10, "lmr10")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
