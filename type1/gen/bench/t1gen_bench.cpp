// Time per glyph of one Type 1 job over typefaces of 250 to 2000 glyphs
// (the encoding list's limit: a layout of 2000 rows leaves no room for
// .notdef, so 1999 is the largest job): lmr10's glyphs (the fixture's ZB form,
// repeated under new numbers and names) through the whole job, from the
// command file to the PFB, PFM and AFM. The time per glyph should not grow
// with the number of glyphs.
#include <benchmark/benchmark.h>

#include "type1/gen/tests/t1gen_fixture.h"

namespace {

using namespace t1gentest;

// A folder with a ZB typeface of n glyphs, its VTM file, layout and job.
struct Typeface {
  orl::test::ScratchDir dir;
  explicit Typeface(int n) {
    const std::vector<DumpGlyph> dump = lmr10_glyphs();
    std::vector<Outline> all;
    for (const DumpGlyph& g : dump)
      if (!g.codes.empty()) all.push_back(*outline_of(dump, g.name));
    std::vector<Outline> glyphs;
    std::string layout = "Version 002.000\nStarttable\nBrennoNum;PSName;PSNum\n";
    for (int k = 0; k < n - 1 && !all.empty(); ++k) {
      Outline o = all[static_cast<std::size_t>(k) % all.size()];
      o.number = 2000 + k;
      o.name = "g" + std::to_string(k);
      layout += std::to_string(o.number) + ";" + o.name + ";" + std::to_string(k < 256 ? k : -1) + "\n";
      glyphs.push_back(std::move(o));
    }
    layout += "2000;.notdef;-1\nEndtable\n";
    write_zb(dir.file("bench.zb"), glyphs, {});
    write_text(dir.file("bench.vtm"), vtm_text());
    write_text(dir.file("t1.cha"), layout);
    write_text(dir.file("job.bef"), job_text("bench.zb", "bench.vt", "bench.t1", 0));
  }
};

void BM_T1GenJob(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Typeface t(n);
  for (auto _ : state) {
    run_t1gen(t.dir.file(""), "job.bef", "t1.cha");
    if (count_of("successful completion\n") != 1) state.SkipWithError("the job did not complete");
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["per_glyph"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_T1GenJob)->Arg(250)->Arg(500)->Arg(1000)->Arg(1999)->Unit(benchmark::kMillisecond);

}  // namespace

