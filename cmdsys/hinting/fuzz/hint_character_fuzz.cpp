// Arbitrary character records (point codes, coordinates, the contour
// directory and the header's point count) in the job's arrays, through the
// character steps of the ZI program (outline load, tangent points, extrema,
// the stem analysis, the extrema adjusted), the hint builders and the ZI
// file layer: written into a ZI typeface and read back.
//
// Input: byte 0 the point count (low 7 bits, +250 when bit 7 is set), byte 1
// the contour count (1..8), byte 2 switches (bit 0: contour counts from the
// input instead of an even split; bit 1: the header's point count from the
// input). Then per point a code byte (bit 7 clear: 12 + low 2 bits) and two
// 16-bit coordinates; then per contour orientation, nesting and count words.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/fuzz/fuzz_support.h"
#include "cmdsys/hint_builders.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/hinting/char_steps.h"
#include "cmdsys/hinting/height_lines.h"
#include "cmdsys/hinting/serif_ends.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/units.h"
#include "fontfiles/zi_char.h"
#include "fontfiles/zi_file.h"
#include "stems/char_analysis.h"
#include "stems/job_setup.h"
#include "stems/stem_lists.h"
#include "stems/work_records.h"

using namespace orl::cmdsys;
using namespace orl::stems;

namespace {

using Input = orl::cmdsys::fuzz::ByteInput;

// The pipeline's hinting job, set up once: its values, zones and reference
// lists, and the open ZI target.
struct Job {
  HintJob job;
  StemParams p;
  StemLineList lines[7] = {};
  StemValueList values[7] = {};
  ZiFile* zi = nullptr;
  std::string sink;
  bool ok = false;

  Job() {
    const std::string& dir = fuzz::work_dir("hint_character_fuzz");
    if (chdir(dir.c_str()) != 0) return;
    terminal_capture(&sink);
    fuzz::write(dir + "/job.bef",
                "arc 9999,9999,9999\ntyp a.zk,groups.da,a.zi\nppa 25\nchs 3\nsgr 4\npgr 2048,2048\npto  10.0\n"
                "psh 1.0\nfli 11\nfst 1\npbm   5.0\ntvx\nxsm 1.200,30.000\nysm 1.200,30.000\nxcm 1.200,30.000\n"
                "ycm 1.200,30.000\nslm 1.200,30.000\nxbm 150.000,200.000\nybm 150.000,200.000\nrun\nend\n");
    std::memset(&iofile, ' ', sizeof iofile);
    std::memcpy(iofile.title, "fuzz.pro", 9);
    std::memcpy(iofile.command, "job.bef", 8);
    init_units();
    init_command_tables();
    init_stem_capacity();
    int state = 0;
    command_loop(state);
    if (state != 2) return;
    init_hint_job(job);
    std::int16_t* h = hint_typefaces.source_header;
    h[59] = 10245, h[60] = 15000, h[61] = 6465, h[62] = 2910;
    stempar.body_size = 15000;
    stempar.pba[0] = -2910, stempar.pba[1] = 0, stempar.pba[2] = 6465, stempar.pba[3] = 10245;
    stem_clear_params(p);
    stem_set_params(p, job);
    if (stem_build_zones(p, job, nullptr) != 0) return;
    StemLineList kind[7] = {};
    if (stem_build_reference_lists(p, kind, job) != 0) return;
    reference_lists_in_analysis_order(kind, lines);
    for (auto& v : values)
      if (value_list_alloc(v) != 0) return;
    std::int32_t fn = 2, size = 300000, st = 0;
    zi_file(fn, zi, (dir + "/a.zi").c_str(), size, st);
    if (st != 0 || !zi) return;
    copy_header_to_zi(h, zi);
    if (!zi->pairs) zi->pairs = zi_pairs_new();
    if (zi_pairs_grow(zi->pairs->fort, 8) != 0 || fogl_fill(zi->pairs->fogl, p) != 0) return;
    stem_option_word = 0x20;
    ok = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Job j;
  if (!j.ok) return 0;
  j.sink.clear();
  Input in{data, size};
  const std::uint8_t b0 = in.byte();
  const int n = (b0 & 0x7F) + ((b0 & 0x80) ? 250 : 0);
  const int contours = in.byte() % 8 + 1;
  const std::uint8_t sw = in.byte();
  HintTypefaces& t = hint_typefaces;
  float xl = 0, xh = 0, yl = 0, yh = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint8_t c = in.byte();
    t.point_codes[k] = static_cast<std::int16_t>((c & 0x80) ? static_cast<std::int8_t>(c) : 12 + (c & 3));
    t.x[k] = in.word();
    t.y[k] = in.word();
    xl = std::min(xl, t.x[k]), xh = std::max(xh, t.x[k]), yl = std::min(yl, t.y[k]), yh = std::max(yh, t.y[k]);
  }
  std::int16_t* dir = t.contour_directory;
  std::memset(dir, 0, sizeof(std::int16_t) * (2 + 6 * contours));
  int left = n;
  for (int c = 0; c < contours; ++c) {
    std::int16_t* e = dir + 6 * (c + 1);
    e[-2] = in.word();
    e[-1] = in.word();
    const std::int16_t given = in.word();
    const int even = c == contours - 1 ? left : n / contours;
    e[1] = static_cast<std::int16_t>((sw & 1) ? given : even);
    left -= even;
  }
  const std::int32_t words = 2 + 6 * contours;
  dir[0] = static_cast<std::int16_t>((words - 1) / 2048);
  dir[1] = static_cast<std::int16_t>(words - 2048 * dir[0]);
  const float count = (sw & 2) ? static_cast<float>(in.word()) : static_cast<float>(n);
  const float h[17] = {0, 0, 3, 65, 0, 12, 1, std::clamp(count, 0.0f, static_cast<float>(n)), xh + 600, xl, xh - xl,
                       600, xl, xh, yl, yh, 1};
  std::copy(h, h + 17, t.char_header);

  StemOutline o;
  PointWork pw;
  clear_point_work(pw);
  int st = stem_load_outline(o, j.job);
  if (st == 0) st = grow_point_work(pw, o.points.count);
  if (st == 0) st = check_character_outline(o);
  if (st == 0) {
    normalise_tangent_points(o);
    st = insert_character_extrema(o, pw, j.p, 25.0);
  }
  StemLineCounts counts;
  if (st == 0) st = analyse_character_stems(o, j.lines, j.values, j.p, counts);
  if (st == 0) st = adjust_character_extrema(o, pw, j.p, 25.0);
  if (st == 0) {
    auto c = zi_char_new(static_cast<std::uint32_t>(std::max(o.contours.contour_count, 1)),
                         static_cast<std::uint32_t>(std::max(o.points.count, 1)));
    if (c) {
      ZiPairsBlock* pairs = j.zi->pairs.get();
      c->pairs = pairs;
      const StemLineList* L = j.lines;
      int s = hint_char_header(*c, o);
      if (s == 0) s = hint_char_contours(*c, o);
      if (s == 0) s = hint_char_points(*c, o);
      if (s == 0) s = hints_from_index_lists(o, pairs->fort, pairs->fogl, *c->hints, j.p, L[1], L[0], L[5], L[6]);
      if (s == 0) s = hints_from_point_flags(o, *c->hints, pairs->fort, pairs->fogl, j.p, L[3], L[2], L[4]);
      if (s == 0) s = hints_from_height_lines(o, j.p, pairs->fogl, *c->hints);
      if (s == 0) s = hints_from_flat_pairs(o, j.p, &pairs->fogl, pairs->fort, L[1], *c->hints);
      if (s == 0) s = hints_from_bowl_ends(o, j.p, pairs->fort, L[1], L[3], *c->hints);
      if (s == 0) s = hints_from_pointed_ends(o, j.p, pairs->fort, L[1], *c->hints);
      if (s == 0) s = hints_from_bowl_sides(o, j.p, pairs->fort, L[0], L[2], *c->hints);
      if (s == 0) s = hints_from_serif_ends(o, j.p, &pairs->fogl, pairs->fort, L[1], *c->hints);
      std::uint32_t code = 65;
      if (s == 0 && zi_char_access(3, *j.zi, *c, code) == 0) {
        auto back = zi_char_new(1, 1);
        std::uint32_t again = 65;
        if (back && zi_char_access(1, *j.zi, *back, again) == 0) zi_char_free(*back);
      }
      zi_char_free(*c);
    }
  }
  for (auto& v : j.values) v.count = 0;
  hint_list_free(o.vertical_hints);
  hint_list_free(o.horizontal_hints);
  stem_free_outline(o);
  free_point_work(pw);
  return 0;
}
