// A whole generator job (three passes, tables, name-to-GID file, font file)
// on typefaces of 500 to 5000 hinted characters: the time per glyph should
// not grow with the size of the font.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "truetype/job/generate/tt_generator.h"

namespace {

using namespace orl::truetype;

// A character of two stems and a bar, shifted by its number so that no two
// characters are alike.
ZiChar letter(int k) {
  const float d = static_cast<float>(k % 97);
  // Each entry is left, bottom, right, top. The bar's ends lie on the inner edges of the stems,
  // 300 + d and 800 + d, so the boxes touch without overlapping.
  const std::vector<std::array<float, 4>> rects = {
      {100 + d, 0, 300 + d, 1400}, {800 + d, 0, 1000 + d, 1400}, {300 + d, 650, 800 + d, 800 + d}};
  ZiChar c;
  zi_char_init(c);
  zi_points_grow(c.points, 15);
  zi_contours_grow(c.contours, 3);
  int i = 0;
  for (const auto& r : rects) {
    // Five points a box, the fifth repeating the first to close it. Code 12 opens a contour and 13
    // continues it, so the contour ends come out as points 4, 9 and 14, which needs the 15 points
    // and 3 contours reserved above.
    const float xs[5] = {r[0], r[2], r[2], r[0], r[0]}, ys[5] = {r[1], r[1], r[3], r[3], r[1]};
    for (int p = 0; p < 5; ++p, ++i) {
      c.points.code[static_cast<std::size_t>(i)] = p == 0 ? 12 : 13;
      c.points.x[static_cast<std::size_t>(i)] = xs[p];
      c.points.y[static_cast<std::size_t>(i)] = ys[p];
    }
    c.contours.last[static_cast<std::size_t>(c.contours.count++)] = i - 1;
  }
  c.points.count = c.point_count = i;
  c.xmin = 100 + d, c.xmax = 1000 + d, c.ymin = 0, c.ymax = 1400;
  c.lsb = c.xmin, c.advance = 1200, c.extent = 900, c.scale = 1;
  c.hints = zi_hints_new();
  std::int16_t stem[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  zi_hint_append((*c.hints)[ABSVERTLINE - 1], stem);
  return c;
}

struct Workspace {
  std::string dir;
  Workspace() {
    char tmpl[] = "/tmp/tt1_bench_XXXXXX";
    const char* d = mkdtemp(tmpl);
    dir = d ? d : "/tmp";
  }
  ~Workspace() { std::filesystem::remove_all(dir); }
};

// Writes the inputs of a job into `dir`: the typeface with n characters, the metrics file and the
// layout table. Characters and rows are made in the same loop, so the row keys match the stored
// numbers.
void write_font(const std::string& dir, int n) {
  const std::string path = dir + "/face.zi";
  ZiFile* f = nullptr;
  std::int32_t fn = 2, size = 0, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
  std::int32_t index = 0;
  for (std::int16_t w : {200, 150}) zi_pairs_add(w, 5, f->pairs->fort, index);
  std::int16_t kind = 0;
  for (std::int16_t h : {1400, 1000, 0, -400}) zi_pairs_add(h, kind++, f->pairs->fogl, index);
  f->fohd.unit_size = 2048;
  std::string rows = "Version 002.000\nStarttable\nBrennoNum;UNINum;PSName\n";
  for (int k = 0; k < n; ++k) {
    ZiChar c = letter(k);
    c.pairs = f->pairs.get();
    std::uint32_t code = static_cast<std::uint32_t>(1000 + k);
    zi_char_access(3, *f, c, code);
    zi_char_free(c);
    // For k = 0 the row is 1000;19968;g0: the number under which the character was just stored,
    // 0x4E00 in decimal, and a name that differs from row to row.
    rows += std::to_string(1000 + k) + ";" + std::to_string(0x4E00 + k) + ";g" + std::to_string(k) + "\n";
  }
  fn = 3;
  zi_file(fn, f, path.c_str(), size, st);
  fn = 6;
  zi_file(fn, f, path.c_str(), size, st);
  rows += "Endtable\n";
  std::FILE* vtm = std::fopen((dir + "/face.vtm").c_str(), "w");
  std::fputs("StartFontMetrics\nFontName Bench-Regular\nFontFamilyName Bench\nSubfamilyName Regular\n"
             "Version 1.0\nEndFontMetrics\n",
             vtm);
  std::fclose(vtm);
  std::FILE* out = std::fopen((dir + "/layout.cha").c_str(), "w");
  std::fputs(rows.c_str(), out);
  std::fclose(out);
}

void BM_Tt1Job(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Workspace w;
  write_font(w.dir, n);
  // TtJobFiles takes bare pointers into these strings, so they have to stay alive and unchanged
  // until the last job has run.
  const std::string source = w.dir + "/face.zi", second = w.dir + "/face.", output = w.dir + "/face.ttf",
                    layout = w.dir + "/layout.cha";
  TtJobFiles files;
  files.source = source.c_str();
  files.second = second.c_str();
  files.output = output.c_str();
  files.layout = layout.c_str();
  // The column names have to match the heading line that write_font puts into the layout table.
  files.key_column = "BrennoNum";
  files.code_column = "UNINum";
  files.language = "ENG";
  files.extra = "";
  TtJobSettings s;
  s.tolerance = 70;
  s.grid[0] = s.grid[1] = 2048;
  // Flushed before stdout is redirected, so that text already buffered still reaches the real
  // output.
  std::fflush(stdout);
  const int saved = dup(1);
  // The job's lines go to /dev/null unless TT1_BENCH_LINES is set.
  std::FILE* null = std::getenv("TT1_BENCH_LINES") ? stdout : std::freopen("/dev/null", "w", stdout);
  for (auto _ : state) generate_tt_font(files, s, nullptr, false);
  // The job's buffered lines must leave while descriptor 1 still points at /dev/null; after that
  // dup2 brings the old output back for the benchmark's report.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  (void)null;
  state.SetItemsProcessed(state.iterations() * n);
  // Seconds per glyph (shown inverted: the time one glyph takes).
  state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (!std::filesystem::exists(output)) state.SkipWithError("no font written");
}

BENCHMARK(BM_Tt1Job)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
