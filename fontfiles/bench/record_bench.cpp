// Writing and reading back every character of a font: BE (through rwbbe)
// and ZK, in whole-file mode (buffer large enough) and in record mode.
// Reports the time per character; it should stay flat from 500 to 5000
// characters, apart from the record shifts the header growth demands.
// Then the index upkeep from 1,000 characters to the 21,820 a header holds
// (numbers spread over 1..65,000): writing new characters, and deleting and
// re-adding every one; and a whole-file read and write of DejaVu Sans and
// lmr10 as BE fonts, the safe save with its sync to disk included, beside tx
// converting the same fonts as a process.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "fontfiles/bench/bench_glyphs.h"
#include "fontfiles/record_file.h"
#include "fontfiles/record_font.h"
#include "platform/core/child_process.h"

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

// Character numbers spread over 1..65,000.
int spread_number(int i, int n) { return 1 + static_cast<int>(static_cast<long long>(i) * 65000 / n); }

// A buffer for n characters of be_char and their re-added copies.
int index_capacity(int n) { return 70000 + 250 * n; }

// Writes n new characters of one shape under the spread numbers.
void write_spread(orl::rws::RecordFont& f, int n, const Character& shape, benchmark::State& state) {
  for (int i = 0; i < n; ++i) {
    Character c = shape;
    int num = spread_number(i, n);
    c.header[orl::rws::kSlotNumber] = static_cast<float>(num);
    if (f.be("NEW  ", &num, c, true) != 0) state.SkipWithError("write failed");
  }
}

void BM_IndexWrite(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = "/tmp/orl_index_bench_" + std::to_string(::getpid()) + ".be";
  const Character shape = be_char(1);
  for (auto _ : state) {
    orl::rws::RecordFont f(92, index_capacity(n), 200);
    f.create(path, "BENCH", "be");
    write_spread(f, n, shape, state);
    f.save();
  }
  ::unlink(path.c_str());
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_IndexDeleteReAdd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = "/tmp/orl_index_bench_" + std::to_string(::getpid()) + "_d.be";
  const Character shape = be_char(1);
  for (auto _ : state) {
    state.PauseTiming();
    orl::rws::RecordFont f(93, index_capacity(n), 200);
    f.create(path, "BENCH", "be");
    write_spread(f, n, shape, state);
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      Character c = shape;
      int num = spread_number(i, n);
      c.header[orl::rws::kSlotNumber] = static_cast<float>(num);
      if (f.be("DEL  ", &num, c, true) != 0 || f.be("NEW  ", &num, c, true) != 0)
        state.SkipWithError("delete or re-add failed");
    }
    state.PauseTiming();
    f.close();
    state.ResumeTiming();
  }
  ::unlink(path.c_str());
  state.counters["per_char"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_IndexWrite)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(21800)->ArgName("chars")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexDeleteReAdd)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(21800)->ArgName("chars")
    ->Unit(benchmark::kMillisecond);

// The glyphs of a font as BE points (the contour checker's dump:
// "G index name count", then "code x y" per point), numbered index + 1.
std::vector<Character> dump_glyphs(const std::string& name) {
  std::vector<Character> out;
  std::ifstream in(std::string(CHECK_FONT_DIR) + "/" + name + ".txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == 'F') continue;
    std::istringstream s(line[0] == 'G' ? line.substr(2) : line);
    if (line[0] == 'G') {
      int index = 0;
      s >> index;
      out.emplace_back();
      out.back().header[orl::rws::kSlotNumber] = static_cast<float>(index + 1);
      out.back().header[orl::rws::kSlotAdvance] = 1000;
      continue;
    }
    int k;
    float x, y;
    if (!out.empty() && s >> k >> x >> y) out.back().add(static_cast<std::int16_t>(k), x, y);
  }
  return out;
}

// Reads the BE font in_path character by character and writes every
// character into the new font out_path, saved safely; null, or what failed.
const char* round_trip(const std::string& in_path, const std::string& out_path, int capacity, int expected) {
  orl::rws::RecordFont in(95, capacity, 4000), out(96, capacity, 4000);
  if (in.open(in_path, true, false) != 0 || out.create(out_path, "BENCH", "be") != 0) return "open failed";
  int num = -1, seen = 0;
  Character c;
  while (in.be("NEXT ", &num, c, true) == 0) {
    int m = num;
    if (out.be("NEW  ", &m, c, true) != 0) return "write failed";
    ++seen;
  }
  if (out.save() != 0) return "save failed";
  if (!orl::rws::is_whole_mode(in.mode()) || !orl::rws::is_whole_mode(out.mode()))
    return "the font did not stay whole in the buffer";
  if (seen != expected) return "read back fewer characters";
  return nullptr;
}

std::string self_path() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Reads the whole BE font of DejaVu Sans or lmr10, character by character,
// and writes every character into a new font saved safely (its sync to
// disk included): in the benchmark's process (argument 0) or in a process of
// its own (1), timed as tx is.
void read_write(benchmark::State& state, const std::string& name) {
  const std::vector<Character> glyphs = dump_glyphs(name);
  if (glyphs.empty()) {
    state.SkipWithError(("no dump of " + name).c_str());
    return;
  }
  // A buffer that holds the whole font.
  long points = 0;
  for (const Character& c : glyphs) points += c.size();
  const int capacity = static_cast<int>(70000 + 4 * points + 64 * static_cast<long>(glyphs.size()));
  const std::string base = "/tmp/orl_" + name + "_bench_" + std::to_string(::getpid());
  const std::string in_path = base + "_in.be", out_path = base + "_out.be";
  {
    orl::rws::RecordFont f(94, capacity, 4000);
    f.create(in_path, "BENCH", "be");
    for (Character c : glyphs) {
      int num = c.number();
      if (f.be("NEW  ", &num, c, true) != 0) state.SkipWithError("could not write the font");
    }
    f.save();
  }
  const bool as_process = state.range(0) != 0;
  for (auto _ : state) {
    if (as_process) {
      // The same round trip in a process of its own, as tx runs beside it.
      const orl::ChildRun r = orl::run_child(
          {self_path(), "--round-trip", in_path, out_path, std::to_string(capacity), std::to_string(glyphs.size())});
      if (!r.ok()) state.SkipWithError(("round trip failed: " + r.err).c_str());
    } else if (const char* why = round_trip(in_path, out_path, capacity, static_cast<int>(glyphs.size()))) {
      state.SkipWithError(why);
    }
  }
  ::unlink(in_path.c_str());
  ::unlink(out_path.c_str());
  state.counters["glyphs"] = static_cast<double>(glyphs.size());
}
void BM_DejaVuReadWrite(benchmark::State& state) { read_write(state, "DejaVuSans"); }
void BM_Lmr10ReadWrite(benchmark::State& state) { read_write(state, "lmr10"); }
BENCHMARK(BM_DejaVuReadWrite)->Arg(0)->Arg(1)->ArgName("process")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lmr10ReadWrite)->Arg(0)->Arg(1)->ArgName("process")->Unit(benchmark::kMillisecond);

// The reference beside them: the font development kit's tx converting the
// same font (Debian's files) to Type 1, as a process, where both are
// installed.
void tx_reference(benchmark::State& state, const std::string& font) {
  const std::string tx = orl::afdko_tool("tx");
  if (::access(tx.c_str(), X_OK) != 0 || ::access(font.c_str(), R_OK) != 0) {
    state.SkipWithError("tx or the font is not installed");
    return;
  }
  const std::string out = "/tmp/orl_tx_bench_" + std::to_string(::getpid()) + ".pfa";
  for (auto _ : state) {
    ::unlink(out.c_str());
    if (!orl::run_child({tx, "-t1", font, out}).ok()) state.SkipWithError("tx failed");
  }
  ::unlink(out.c_str());
}
void BM_TxDejaVu(benchmark::State& state) { tx_reference(state, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
void BM_TxLmr10(benchmark::State& state) { tx_reference(state, "/usr/share/fonts/X11/Type1/lmr10.pfb"); }
BENCHMARK(BM_TxDejaVu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TxLmr10)->Unit(benchmark::kMillisecond);


}  // namespace

BENCHMARK(BM_BeFont)->ArgsProduct({{500, 1000, 2000, 5000}, {0, 1}})->ArgNames({"chars", "record_mode"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZkFont)->ArgsProduct({{500, 1000, 2000, 5000}, {0, 1}})->ArgNames({"chars", "record_mode"})->Unit(benchmark::kMillisecond);

// "--round-trip in out capacity count": the round trip of one font, as the
// process the benchmarks above start; otherwise the benchmarks.
int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--round-trip") {
    const char* why = round_trip(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (why) std::fprintf(stderr, "%s\n", why);
    return why ? 1 : 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
