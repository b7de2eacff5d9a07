// The hint chain of the ZB program's white-stem step per character (hint
// arrays, byte stream, decoder, stems, counter groups, counter hints) over
// runs of 500 to 5000 lmr10 glyphs; the time per character should not grow
// with the run.
#include <benchmark/benchmark.h>

#include <string>

#include "cmdsys/type1_hints/tests/hint_support.h"

namespace {

using namespace orl::type1;

const std::vector<std::unique_ptr<ZiChar>>& characters() {
  static std::vector<std::unique_ptr<ZiChar>> chars = [] {
    std::vector<std::unique_ptr<ZiChar>> out;
    for (const auto& g : test::read_dump(std::string(T1_FONT_DIR) + "/lmr10.txt")) {
      if (g.size() == 0) continue;
      auto c = test::hinted(g);
      if (!c) c = test::make_char(g);
      out.push_back(std::move(c));
    }
    return out;
  }();
  return chars;
}

void BM_HintChain(benchmark::State& state) {
  const auto& chars = characters();
  const std::int64_t n = state.range(0);
  const HintZones zones{431, 683, -194, 1000};
  for (auto _ : state) {
    for (std::int64_t i = 0; i < n; ++i) {
      // A stride through the whole font, so that every run has the same mix of glyphs.
      const std::size_t k = static_cast<std::size_t>(i * 7919) % chars.size();
      test::ChainResult r = test::run_chain(*chars[k], zones);
      benchmark::DoNotOptimize(r.group_length);
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HintChain)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
