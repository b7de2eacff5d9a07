// A layout table from the fuzzer through a whole generator job on a small
// ZI typeface: the three passes, the table driver in the mode and the
// conversion the first two bytes choose, the name-to-GID file and the font.
// Every font that is written must open again through the container.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "import/sfnt/sfnt_file.h"
#include "import/sfnt/tt_tables.h"
#include "truetype/job/generate/tt_generator.h"

namespace {

using namespace orl::truetype;

// `rects` must hold at least one rectangle, given as left, bottom, right, top, because the
// character's box is read from the first and the last one.
ZiChar boxes(const std::vector<std::array<float, 4>>& rects, float advance) {
  ZiChar c;
  zi_char_init(c);
  const std::uint32_t points = static_cast<std::uint32_t>(rects.size() * 5);
  zi_points_grow(c.points, points);
  zi_contours_grow(c.contours, static_cast<std::uint32_t>(rects.size()));
  int i = 0;
  for (const auto& r : rects) {
    const float xs[5] = {r[0], r[2], r[2], r[0], r[0]}, ys[5] = {r[1], r[1], r[3], r[3], r[1]};
    for (int k = 0; k < 5; ++k, ++i) {
      c.points.code[static_cast<std::size_t>(i)] = k == 0 ? 12 : 13;
      c.points.x[static_cast<std::size_t>(i)] = xs[k];
      c.points.y[static_cast<std::size_t>(i)] = ys[k];
    }
    c.contours.last[static_cast<std::size_t>(c.contours.count++)] = i - 1;
  }
  c.points.count = c.point_count = i;
  // The box joins the first rectangle's lower left corner to the last one's upper right, so the
  // list has to be ordered for that. Character 12 below gets 100, 0 to 1600, 1000.
  c.xmin = rects[0][0], c.ymin = rects[0][1], c.xmax = rects.back()[2], c.ymax = rects.back()[3];
  c.lsb = c.xmin;
  c.advance = advance;
  c.extent = c.xmax - c.xmin;
  c.scale = 1;
  c.hints = zi_hints_new();
  // A stem and a height on the first box, so that the hinted modes have
  // instructions to make.
  std::int16_t line[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  zi_hint_append((*c.hints)[ABSHORIZLINE - 1], line);
  return c;
}

bool write_face(const std::string& path) {
  ZiFile* f = nullptr;
  std::int32_t fn = 2, size = 0, st = -1;
  zi_file(fn, f, path.c_str(), size, st);
  if (st != 0) return false;
  std::int32_t index = 0;
  for (std::int16_t w : {100, 60}) zi_pairs_add(w, 5, f->pairs->fort, index);
  std::int16_t kind = 0;
  for (std::int16_t h : {1400, 1000, 0, -400}) zi_pairs_add(h, kind++, f->pairs->fogl, index);
  f->fohd.unit_size = 2048;
  const std::vector<std::pair<std::uint32_t, ZiChar>> chars = {};
  // Character 12 is 10 plus 11 moved by 1300, 700, and 13 is 11 moved by 127, so a layout row can
  // name them as composites. At scale 1 the 127 is the largest displacement that still fits the
  // one-byte form of a composite record.
  std::vector<std::pair<std::uint32_t, std::vector<std::array<float, 4>>>> shapes = {
      {10, {{100, 0, 1100, 1000}}}, {11, {{0, 0, 300, 300}}}, {12, {{100, 0, 1100, 1000}, {1300, 700, 1600, 1000}}},
      {13, {{127, 0, 427, 300}}},   {20, {{0, 0, 900, 1400}}}, {21, {{100, 0, 600, 1400}}}};
  for (auto& [number, rects] : shapes) {
    ZiChar c = boxes(rects, rects.back()[2] + 100);
    // The character borrows the file's control value lists; the file keeps owning them.
    c.pairs = f->pairs.get();
    std::uint32_t code = number;
    zi_char_access(3, *f, c, code);
    zi_char_free(c);
  }
  fn = 3;
  zi_file(fn, f, path.c_str(), size, st);
  fn = 6;
  zi_file(fn, f, path.c_str(), size, st);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::string dir = [] {
    char tmpl[] = "/tmp/tt_generator_fuzz_XXXXXX";
    const char* d = mkdtemp(tmpl);
    std::string s = d != nullptr ? d : "/tmp";
    setenv("ORL_CONFIG_ROOT", s.c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return s;
  }();
  // Built once per process and shared by the inputs; if the build fails, each run returns early.
  static const bool face = write_face(dir + "/face.zi");
  if (!face || size < 2) return 0;
  // Remainder 0 is the hinted job, 1 sets unhinted alone, 2 sets unhinted and editable_source; a
  // first byte of 5 gives 2.
  const int mode = data[0] % 3;
  const bool zb = (data[1] & 1) != 0;
  const std::string layout = dir + "/layout.cha", output = dir + "/face.ttf";
  std::FILE* f = std::fopen(layout.c_str(), "wb");
  if (f == nullptr) return 0;
  // The line of column headings is not supplied here: it has to come from the fuzzer's bytes, like
  // the rows.
  std::fputs("Version 002.000\nStarttable\n", f);
  std::fwrite(data + 2, 1, size - 2, f);
  // The leading newline ends an unfinished last row, so that Endtable starts on a line of its own.
  std::fputs("\nEndtable\n", f);
  std::fclose(f);
  // A font left by an earlier input would otherwise pass for this job's output when its existence
  // is tested below.
  std::filesystem::remove(output);

  const std::string source = dir + "/face.zi", second = dir + "/face.", lang = "ENG";
  TtJobFiles files;
  files.source = source.c_str();
  files.second = second.c_str();
  files.output = output.c_str();
  files.layout = layout.c_str();
  files.key_column = "BrennoNum";
  files.code_column = "UNINum";
  files.language = lang.c_str();
  files.extra = "";
  TtJobSettings s;
  s.tolerance = 70;
  s.grid[0] = s.grid[1] = 2048;
  s.unhinted = mode >= 1 ? 1 : 0;
  s.editable_source = mode == 2 ? 1 : 0;
  generate_tt_font(files, s, nullptr, zb);

  if (std::filesystem::exists(output)) {
    SfntFile* font = nullptr;
    if (open_sfnt_file(&font, output.c_str()) != 0) std::abort();
    SfntTable* t = nullptr;
    HeadRecord* head = nullptr;
    // A written font must have head and maxp tables that parse; otherwise the abort makes the
    // fuzzer report the input. The name table may be absent or empty, and the status of its parse
    // does not count.
    if (!find_sfnt_table(font, sfnt_tag("head"), &t) || parse_head_table(t->data, t->length, &head) != 0) std::abort();
    free_head_table(&head);
    MaxpRecord* maxp = nullptr;
    if (!find_sfnt_table(font, sfnt_tag("maxp"), &t) || parse_maxp_table(t->data, t->length, &maxp) != 0) std::abort();
    free_maxp_table(&maxp);
    NameTable* name = nullptr;
    if (find_sfnt_table(font, sfnt_tag("name"), &t) && t->length > 0) {
      parse_name_table(t->data, t->length, &name);
      free_name_table(&name);
    }
    free_sfnt_file(&font);
  }
  return 0;
}
