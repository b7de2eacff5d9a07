// Writing and reading back every character of a font: BE (through rwbbe)
// and ZK, in whole-file mode (buffer large enough) and in record mode.
// Reports the time per character; it should stay flat from 500 to 5000
// characters, apart from the record shifts the header growth demands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <unistd.h>
#include <vector>

#include "fontfiles/bench/bench_glyphs.h"
#include "fontfiles/record_font.h"

namespace {

using orl::rws::Character;

// A character like a letter: an outer contour of four quarter arcs and a
// rectangular counter, about 22 points.
Character be_char(int number) {
  Character c;
  c.header[orl::rws::kSlotNumber] = static_cast<float>(number);
  c.header[orl::rws::kSlotAdvance] = 600;
  orl::bench::add_ring(c, static_cast<float>(250 + number % 50));
  c.add(12, 250, 250);
  c.add(13, 250, 350);
  c.add(13, 350, 350);
  c.add(13, 350, 250);
  c.add(13, 250, 250);
  return c;
}

Character zk_char(int number) {
  Character c;
  c.header[orl::rws::kSlotNumber] = static_cast<float>(number);
  c.header[orl::rws::kSlotAdvance] = 9000;
  float r = 4000 + number % 500;
  c.add(12, 4500 + r, 4500);
  for (int k = 1; k < 24; ++k) {
    float a = k * 3.14159265f / 12;
    c.add(14, 4500 + r * std::cos(a), 4500 + r * std::sin(a));
  }
  c.add(14, 4500 + r, 4500);
  c.add(12, 4000, 4000);
  c.add(13, 4000, 5000);
  c.add(13, 5000, 5000);
  c.add(13, 5000, 4000);
  c.add(13, 4000, 4000);
  return c;
}

void write_read(benchmark::State& state, bool be) {
  const int n = static_cast<int>(state.range(0));
  const bool record_mode = state.range(1) != 0;
  const std::string path = "/tmp/orl_record_bench_" + std::to_string(::getpid()) + (be ? ".be" : ".zk");
  // Whole-file mode holds the font in the buffer; record mode keeps only
  // the header (at most 65536 words) and one character there.
  const int capacity = record_mode ? 70000 : 4000000;
  std::vector<Character> chars;
  for (int i = 0; i < n; ++i) chars.push_back(be ? be_char(i + 1) : zk_char(i + 1));
  for (auto _ : state) {
    {
      orl::rws::RecordFont f(90, capacity, 200);
      f.create(path, "BENCH", be ? "be" : "zk");
      if (record_mode) {
        f.save();
        f.close();
        f.open(path, false, true);
      }
      for (int i = 0; i < n; ++i) {
        Character c = chars[static_cast<std::size_t>(i)];
        int num = i + 1;
        int st = be ? f.be("NEW  ", &num, c, true) : f.zk("NEW  ", &num, c);
        if (st != 0) state.SkipWithError("write failed");
      }
      f.save();
    }
    {
      orl::rws::RecordFont f(91, capacity, 200);
      f.open(path, true, record_mode);
      int num = -1, seen = 0;
      Character c;
      while ((be ? f.be("NEXT ", &num, c, true) : f.zk("NEXT ", &num, c)) == 0) ++seen;
      if (seen != n) state.SkipWithError("read back fewer characters");
    }
  }
  ::unlink(path.c_str());
  // Seconds of processor time per character written and read back.
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BeFont(benchmark::State& s) { write_read(s, true); }
void BM_ZkFont(benchmark::State& s) { write_read(s, false); }

}  // namespace

BENCHMARK(BM_BeFont)->ArgsProduct({{500, 1000, 2000, 5000}, {0, 1}})->ArgNames({"chars", "record_mode"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZkFont)->ArgsProduct({{500, 1000, 2000, 5000}, {0, 1}})->ArgNames({"chars", "record_mode"})->Unit(benchmark::kMillisecond);
