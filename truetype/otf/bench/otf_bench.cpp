// Speed of the in-process parts of the OpenType runs, and of a whole
// features-only run with the real compiler, at the size of a large Latin
// font (6000 glyphs, 9000 kerning pairs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "truetype/otf/afm_kern.h"
#include "truetype/otf/features_only.h"
#include "truetype/otf/hot_front.h"
#include "truetype/otf/name2gid.h"

using namespace orl::truetype;

namespace {

// Size of the name-to-GID table: GIDs 0 to 5999. The AFM's pairs use only g1 to g100, so the count
// must stay above 100 for every kerned glyph to exist.
constexpr int kGlyphs = 6000;

// The benchmark's files, removed when the program ends.
struct WorkDir {
  std::string path;
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// The static is built on the first call, so the files are written once and shared by all
// benchmarks. The path ends in "/" because callers append bare file names.
const std::string& work_dir() {
  static const WorkDir dir{[] {
    char tmpl[] = "/tmp/otf_bench_XXXXXX";
    const char* d = mkdtemp(tmpl);
    std::string s = std::string(d != nullptr ? d : "/tmp") + "/";
    // The two streams close when the lambda returns, so the files are complete before a benchmark
    // opens them.
    std::ofstream n2g(s + "font.n2g");
    n2g << "C character mapping file ;;\nVersion 002.000;;\nStarttable;;\nGlyInd;PSName\n0; .notdef\n";
    for (int i = 1; i < kGlyphs; ++i) n2g << i << "; g" << i << "\n";
    n2g << "Endtable;;\n";
    std::ofstream afm(s + "font.afm");
    afm << "StartFontMetrics 2.0\nComment UnitsPerEm 1000\nStartKernPairs 9000\n";
    // The remainder and the quotient by 90 make all 9000 pairs distinct: i = 91 gives "KPX g2 g2
    // -41".
    for (int i = 0; i < 9000; ++i) afm << "KPX g" << (i % 90 + 1) << " g" << (i / 90 + 1) << " -" << (i % 50) << "\n";
    afm << "EndKernPairs\nEndFontMetrics\n";
    return s;
  }()};
  return dir.path;
}

void BM_Name2GidLoad(benchmark::State& state) {
  const std::string path = work_dir() + "font.n2g";
  for (auto _ : state) {
    // The free is timed with the load, so each pass starts without the table of the pass before.
    benchmark::DoNotOptimize(name2gid_load(path.c_str()));
    name2gid_free();
  }
}
BENCHMARK(BM_Name2GidLoad)->Unit(benchmark::kMillisecond);

void BM_StandinFont(benchmark::State& state) {
  // hot_standin_glyph_names reads the loaded table, so the load comes first; outside the loop it
  // is not timed.
  name2gid_load((work_dir() + "font.n2g").c_str());
  for (auto _ : state) benchmark::DoNotOptimize(hot_standin_pfa(hot_standin_glyph_names(), "Bench"));
  name2gid_free();
}
BENCHMARK(BM_StandinFont)->Unit(benchmark::kMillisecond);

void BM_AfmKernToFeature(benchmark::State& state) {
  const std::string afm = work_dir() + "font.afm", out = work_dir() + "featkern.txt";
  // 2048 over the AFM's 1000 units scales by 2.048, so a value of -49 is written as -100.
  for (auto _ : state) benchmark::DoNotOptimize(afm_kern_to_feature(afm.c_str(), out.c_str(), 2048));
}
BENCHMARK(BM_AfmKernToFeature)->Unit(benchmark::kMillisecond);

// The whole run: the stand-in font, the compiler, the layout-only file.
void BM_MakeTtFeatures(benchmark::State& state) {
  const std::string dir = work_dir(), afm = dir + "font.afm", feat = dir + "features.txt";
  // Units equal to the AFM's keep the values as they are. The rules must exist before the runs, as
  // features.txt includes them.
  afm_kern_to_feature(afm.c_str(), (dir + "featkern.txt").c_str(), 1000);
  // The unnamed stream is destroyed at the end of this statement, which flushes the file before
  // the first run reads it.
  std::ofstream(feat) << "languagesystem DFLT dflt;\ninclude(featkern.txt);\nfeature liga { sub g1 g2 by g3; } liga;\n";
  const std::string n2g = dir + "font.n2g", log = dir + "hotlog.txt";
  for (auto _ : state) {
    if (make_tt_features(nullptr, dir.c_str(), feat.c_str(), nullptr, n2g.c_str(), log.c_str(), nullptr) != 0)
      state.SkipWithError("the run failed");
  }
}
BENCHMARK(BM_MakeTtFeatures)->Unit(benchmark::kMillisecond);

}  // namespace
