/*
 * Carries single characters through a hinting job, in the arrays of hint_typefaces while they are
 * read or written and in a StemOutline while they are analysed. The three readers share one
 * selection loop and differ in their file access and first code. The outline steps depend on their
 * order: contour ranges are checked before points are indexed, and extrema are inserted before the
 * stem analysis and adjusted after it. The writers take the job's arrays, not the outline, so a
 * changed outline has to be stored back before them. The loop position, work buffers and typeface
 * buffers are shared state, so two jobs cannot be interleaved.
 */
#include "cmdsys/hinting/char_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/messages.h"
#include "cmdsys/typeface.h"
#include "fontfiles/be_codec.h"
#include "fontfiles/zk_codec.h"
#include "stems/char_analysis.h"
#include "stems/classify.h"
#include "stems/contour_order.h"
#include "stems/extremum_points.h"
#include "stems/job_setup.h"
#include "stems/point_routines.h"
#include "stems/serif_fit.h"
#include "stems/stem_curves.h"
#include "stems/stem_lists.h"
#include "stems/stem_utils.h"
#include "stems/work_records.h"
#include "stems/zone_serifs.h"
#include "cmdsys/type1_hints/be_prepare.h"

namespace orl::cmdsys {

using namespace orl::stems;

// Holds pointers without owning them: the storage is the front end's or the static vectors in
// ensure_be_work.
BeWork be_work;

namespace {

constexpr int kWorkPoints = 30000;

// The point area of the record-file codecs (two words a point).
std::vector<std::int16_t>& point_area() {
  // Sized for 30000 points at two words each plus 64 spare words, 60064 in all. The ZK and BE
  // codecs share it, so its content does not outlast the next access.
  static std::vector<std::int16_t> area(2 * kWorkPoints + 64);
  return area;
}

// Takes a fixed n columns, because the job's name fields are blank-padded and need not end in a
// null.
std::string field(const char* f, std::size_t n) { return std::string(f, n); }

// Dialogue record 15: "typeface <name>.<ext>  character <code>", terminal only.
void report_character(int k, std::uint32_t code) {
  char digits[16];
  // Keeps the code column six wide: 65 gives four blanks and "65", while 1000000 gives six
  // asterisks instead of shifting the text after it.
  if (code <= 999999) std::snprintf(digits, sizeof digits, "%6u", code);
  else std::snprintf(digits, sizeof digits, "******");
  const std::string text = field(tfsel.job.name[k], 10) + field(tfsel.job.ext[k], 2) + digits + "    ";
  write_message({}, {}, text, 15, 1, protocol_header);
}

void report_error(const std::string& text) {
  int answer = 0;
  error_message({}, {}, text, 999, -2, protocol_header, answer);
}

// The selection's start code and the listed-code or "next" step shared by
// the three readers. `read` performs one access: (operation, code) -> status.
template <class Read, class Failed>
void next_selected(std::uint32_t& code, int& read_mode, std::int64_t not_ranged_start, int source, Read read,
                   Failed failed) {
  HintTypefaces& t = hint_typefaces;
  const int state = cmdpar.selection_mode;
  // The count is clamped to the list's capacity, so a bad main_count can neither index before main
  // nor run past it.
  const int count = std::min(std::max(charsel.main_count, 0), kSelectionCapacity);
  std::int64_t current = static_cast<std::int64_t>(code);
  // Position 0 marks a new group. A range starts one below its first code, so that a "next" step
  // can land on that code itself: main[0] = 65 starts from 64. On later calls the search goes on
  // from `code`, which the caller must hand back unchanged.
  if (t.loop_position == 0)
    current = state == 4 && count > 0 ? static_cast<std::int64_t>(charsel.main[0]) - 1 : not_ranged_start;
  for (;;) {
    const int p = ++t.loop_position;
    bool next = true;
    // Listed codes are read directly, in list order, and the position is the index into the list.
    // It advances even when a code is refused or absent, so the loop ends after `count` entries.
    if (state == 1) {
      if (p > count) break;
      current = charsel.main[p - 1];
      next = false;
    }
    int st = read(next, current);
    // Status 18 on a "next" step is the normal end of the typeface and gives no message. On a
    // listed code it means that this code is absent, which is reported further down.
    if (st == 18 && next) break;
    if (st == 0) {
      int number = static_cast<int>(current), r = 0;
      // The filter works on a character already read: 2 ends the reading, 1 skips to the next
      // candidate, and other values accept it. Skipped characters have therefore overwritten the
      // job's arrays.
      char_selected(number, r);
      if (r == 2) break;
      if (r == 1) {
        current = number;
        continue;
      }
      code = static_cast<std::uint32_t>(current);
      report_character(source, code);
      read_mode = 0;
      return;
    }
    failed(st, current);
    // Here 18 can come only from a listed code, so the next entry is tried. Any other failure ends
    // the group's reading.
    if (st == 18) continue;
    break;
  }
  // The start value may be -1, which would turn into a huge unsigned code, so it is raised to 0.
  code = static_cast<std::uint32_t>(std::max<std::int64_t>(current, 0));
  read_mode = -1;
}

int zk_access(const char* op, int unit, std::int16_t* buffer, int capacity, char* mode, const char* format,
              std::int64_t& code, float* header, std::int16_t* codes, float* x, float* y, int point_capacity) {
  HintTypefaces& t = hint_typefaces;
  int number = static_cast<int>(code), st = 0;
  const int dcap = t.directory_capacity, acap = static_cast<int>(point_area().size());
  // The last three arguments are the lengths of op, mode and format. The codec gets lengths rather
  // than terminators, which lets write_rws_character pass two bare characters as format.
  rws_char_zk(op, &unit, &number, mode, format, buffer, &capacity, header, t.contour_directory, &dcap,
              point_area().data(), &acap, codes, x, y, &point_capacity, &st, static_cast<int>(std::strlen(op)), 1, 2);
  // Copied back after failures too, so the caller's message names the code the codec left.
  code = number;
  return st;
}

// The job's arrays and their capacity in points.
int job_points() { return hint_typefaces.point_capacity; }

}  // namespace

void ensure_be_work() {
  static std::vector<std::int16_t> codes;
  static std::vector<float> x, y;
  // All four fields must be set for a front end's arrays to be kept; a partly filled record is
  // replaced as a whole.
  if (be_work.codes && be_work.x && be_work.y && be_work.capacity > 0) return;
  codes.assign(kWorkPoints, 0);
  x.assign(kWorkPoints, 0);
  y.assign(kWorkPoints, 0);
  be_work = {codes.data(), x.data(), y.data(), kWorkPoints};
}

void next_zi_character(std::uint32_t& code, int& read_mode) {
  HintTypefaces& t = hint_typefaces;
  ZiFile* f = t.zi_source;
  auto read = [&](bool next, std::int64_t& c) -> int {
    if (!f) return zi_status::not_found;
    std::uint32_t u = static_cast<std::uint32_t>(std::max<std::int64_t>(c, 0));
    std::int32_t st = 0;
    rwbzi(next ? "next" : "read", 4, f, u, t.char_header, t.contour_directory, t.directory_capacity, t.point_codes,
          t.x, t.y, job_points(), st);
    c = u;
    return st;
  };
  // A key character is read outside the selection: no filter, no report, no message, and the loop
  // position stays where it was, so the group's reading is not disturbed. The job's arrays are
  // overwritten.
  if (read_mode == 999) {
    std::int64_t c = code;
    read_mode = read(false, c) == 0 ? 0 : -1;
    return;
  }
  next_selected(code, read_mode, 0, 0, read, [](int st, std::int64_t c) {
    report_error(char_status_text(st, tfsel.job.archive[0], tfsel.job.name[0], static_cast<std::uint32_t>(c)));
  });
}

void next_zk_character(std::uint32_t& code, int& read_mode) {
  HintTypefaces& t = hint_typefaces;
  auto read = [&](bool next, std::int64_t& c) -> int {
    return zk_access(next ? "NEXT" : "READ", iounit.typeface1, t.source_header, t.source_capacity, t.source_mode,
                     "zk", c, t.char_header, t.point_codes, t.x, t.y, job_points());
  };
  if (read_mode == 999) {
    std::int64_t c = code;
    int st = read(false, c);
    // Header float 7 is the point count. Contours are reordered for key characters alone, and a
    // failure there counts as a failed read.
    if (st == 0 && t.char_header[7] > 1) {
      std::int32_t rs = 0;
      reorder_contours(t.contour_directory, t.point_codes, t.x, t.y, rs);
      st = rs;
    }
    read_mode = st == 0 ? 0 : -1;
    return;
  }
  next_selected(code, read_mode, -1, 0, read, [](int st, std::int64_t c) {
    rwberr(tfsel.job.name[0], tfsel.job.ext[0], static_cast<std::int32_t>(c), st);
  });
}

void next_be_character(std::uint32_t& code, float scale, int& read_mode) {
  HintTypefaces& t = hint_typefaces;
  ensure_be_work();
  // The body size is stored in a signed word but read unsigned: 40000 is held as -25536 and comes
  // back as 40000. An absent header or a zero gives 15000.
  const int body = t.source_header ? static_cast<std::uint16_t>(t.source_header[60]) : 0;
  const float precision = static_cast<float>(body > 0 ? body : 15000);
  bool prepared = true;
  auto read = [&](bool next, std::int64_t& c) -> int {
    int number = static_cast<int>(c), st = 0;
    // The points pass through be_work and then into the job's arrays, so the smaller of the two
    // capacities limits both.
    const int unit = iounit.typeface1, cap = t.source_capacity, dcap = t.directory_capacity,
              acap = static_cast<int>(point_area().size()), pcap = std::min(be_work.capacity, job_points());
    rws_char_be(next ? "NEXT" : "READ", &unit, &number, t.source_mode, "be", &precision, t.source_header, &cap,
                t.char_header, t.contour_directory, &dcap, point_area().data(), &acap, be_work.codes, be_work.x,
                be_work.y, &pcap, &st, 4, 1, 2);
    c = number;
    if (st != 0) return st;
    std::int32_t param = maxalloc.be_words > 0 ? maxalloc.be_words : kWorkPoints, pst = 0;
    type1::prepare_be_character(t.char_header, t.contour_directory, param, scale, be_work.codes, be_work.x,
                                be_work.y, t.point_codes, t.x, t.y, pcap, pst);
    if (pst != 0) prepared = false;
    // A failed preparation returns -1, which is not 18, so next_selected stops instead of going on
    // to another character.
    return pst != 0 ? -1 : 0;
  };
  if (read_mode == 999) {
    std::int64_t c = code;
    read_mode = read(false, c) == 0 ? 0 : -1;
    return;
  }
  next_selected(code, read_mode, -1, 0, read, [&](int st, std::int64_t c) {
    if (!prepared) return;  // the preparation has given its message; stop
    rwberr(tfsel.job.name[0], tfsel.job.ext[0], static_cast<std::int32_t>(c), st);
  });
}

void reference_lists_in_analysis_order(StemLineList (&kind)[7], StemLineList (&analysis)[7]) {
  // Positions in the analysis: straight x, straight y, curved x, curved y,
  // serif, mixed y, mixed x.
  constexpr int kPosition[7] = {1, 0, 3, 2, 4, 5, 6};
  // Each list changes owner: the old one at the target position is freed, the record copied, and
  // the source reset so that the storage is not freed twice. kind[0] (ysm) goes to position 1 and
  // kind[1] (xsm) to position 0. The two arrays must be distinct, and `analysis` must hold
  // initialised lists on entry.
  for (int k = 0; k < 7; ++k) {
    line_list_free(analysis[kPosition[k]]);
    analysis[kPosition[k]] = kind[k];
    line_list_init(kind[k]);
  }
}

int check_character_outline(const StemOutline& o) {
  const StemContourSet& c = o.contours;
  for (int32_t k = 0; k < c.contour_count; ++k) {
    int32_t first = 0, last = 0;
    contour_point_range(c.contour_last, k, first, last);
    // `last` is inclusive, so last equal to the point count is already outside. A contour of one
    // point passes without a start flag.
    if (first < 0 || last < first || last >= o.points.count) return kStemBadPointCode;
    if (last > first && !(o.points.flags[first] & pf::kStart)) return kStemBadPointCode;
  }
  return 0;
}

void normalise_tangent_points(StemOutline& o) {
  StemPointSet& pt = o.points;
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    contour_point_range(o.contours.contour_last, c, first, last);
    // Contours of three points or fewer are left alone, as are ranges outside the point set.
    if (last >= pt.count || first < 0 || last - first <= 2) continue;
    auto look = [&](int32_t k) {
      if (!(pt.flags[k] & pf::kTangent)) return;
      // The last point closes the contour onto the first, so neighbours are taken around that
      // pair: with points 0 to 4, point 1 looks at 4 and 2, and point 4 looks at 3 and 1.
      const int32_t before = k == first + 1 ? last : k - 1;
      const int32_t after = k == last ? first + 1 : k + 1;
      const bool b = pt.flags[before] & pf::kCurve, a = pt.flags[after] & pf::kCurve;
      // Between two curve points a tangent point becomes a curve point, between none a corner;
      // with one curve neighbour it stays. Flags change in place, so a later point sees its
      // predecessor's new kind.
      if (a && b) pt.flags[k] = (pt.flags[k] & ~pf::kTangent) | pf::kCurve;
      else if (!a && !b) pt.flags[k] = (pt.flags[k] & ~pf::kTangent) | pf::kCorner;
    };
    for (int32_t k = first + 1; k <= last - 1; ++k) look(k);
    look(last);
  }
}

namespace {

// Runs `step` over every curve run of every contour (indexes kept current
// across insertions); 1007 from a run is no failure.
template <class Step>
int each_curve_run(StemOutline& o, PointWork& pw, Step step) {
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (first < 0 || last >= o.points.count || last <= first) continue;
    int32_t s = first;
    while (s < last) {
      // A run goes from s over the curve points to the next other point, or to the contour's end:
      // with 4, 5 and 6 as curve points after 3, it is 3 to 7. Without a curve point in between,
      // the segment is straight and passed over.
      int32_t e = s + 1;
      while (e < last && (o.points.flags[e] & pf::kCurve)) ++e;
      if (e - 1 > s && (o.points.flags[e - 1] & pf::kCurve)) {
        // Room for one more point is made before the step, and again for every run, as the outline
        // may have grown meanwhile.
        if (int16_t g = grow_point_work(pw, o.points.count + 1); g) return g;
        int32_t rf = s, rl = e;
        stem_spline_tangents(o, rf, rl, first, last, pw);
        const int st = step(rf, rl, first, last);
        if (st != 0 && st != kStemNoResult) return st;
        // The step may insert points and move rl and last, so the walk resumes at the run's moved
        // end; the old e could lie inside the run.
        e = rl;
      }
      s = e;
    }
  }
  return 0;
}

void round_points(StemOutline& o) {
  for (int32_t k = 0; k < o.points.count; ++k) {
    o.points.x[k] = round_half_away(o.points.x[k]);
    o.points.y[k] = round_half_away(o.points.y[k]);
  }
}

void shift_to_x_minimum(StemOutline& o) {
  if (o.x_min == 0) return;
  for (int32_t k = 0; k < o.points.count; ++k) o.points.x[k] -= o.x_min;
  o.x_max -= o.x_min;
  o.x_min = 0;
}

}  // namespace

int insert_character_extrema(StemOutline& o, PointWork& pw, const StemParams& p, double tolerance) {
  const int st = each_curve_run(o, pw, [&](int32_t& rf, int32_t& rl, int32_t& first, int32_t& last) -> int {
    // A fresh copy for each run, so a change to the limit in one run cannot reach the next.
    double limit = tolerance;
    const int s = stem_insert_extrema(o, pw, rf, rl, first, last, limit);
    if (s != 0 && s != kStemNoResult) return s;
    stem_mark_extrema(o.points, pw.tx, pw.ty, rf, rl);
    return 0;
  });
  if (st != 0) return st;
  // Metrics come first because the shift subtracts o.x_min, and rounding comes last because that
  // minimum may be fractional: 11 less 2.25 is 8.75, stored as 9.
  stem_fit_metrics(o, p);
  shift_to_x_minimum(o);
  round_points(o);
  return 0;
}

int adjust_character_extrema(StemOutline& o, PointWork& pw, const StemParams& p, double tolerance) {
  (void)p;
  const int st = each_curve_run(o, pw, [&](int32_t& rf, int32_t& rl, int32_t& first, int32_t& last) -> int {
    return stem_adjust_extrema(o, pw, rf, rl, first, last, tolerance);
  });
  if (st != 0) return st;
  // Neither the metrics nor the left edge are renewed here, so o's bounds stay as the preceding
  // step left them.
  round_points(o);
  return 0;
}

int analyse_character_stems(StemOutline& o, StemLineList* lines, StemValueList* values, StemParams& p,
                            StemLineCounts& counts, bool be) {
  o.vertical_hints.count = 0;
  o.horizontal_hints.count = 0;
  stem_clear_line_counts(counts);
  int32_t starts[7];
  // The value lists are not emptied here and may hold earlier characters' entries; `starts`
  // records where this character's begin.
  for (int k = 0; k < 7; ++k) starts[k] = values[k].count;
  const int16_t flags = p.flags;
  // A contour without points (a damaged directory) has no place in the
  // passes, which take every contour's last point as its closing point.
  for (int32_t c = 0; c < o.contours.contour_count; ++c) {
    int32_t first = 0, last = 0;
    contour_point_range(o.contours.contour_last, c, first, last);
    if (last < first) return kStemBadPointCode;
  }
  stem_group_contours(flags, o);
  if (o.points.count <= 1) return 0;
  StemSavedPoints saved;
  if (stem_alloc_saved_points(saved, o.points.count) != 0) return kStemNoMemory;
  StemList v{}, h{}, vc{}, hc{};
  auto has = [&](int bits) { return (static_cast<std::uint16_t>(flags) & bits) != 0; };
  // Wrapped in a lambda so that an early status still reaches the freeing of the stem lists and
  // saved points below.
  int st = [&]() -> int {
    // 999 points are classified, 1000 are not unless `be` is set. The passes fill `counts`, from
    // which the stem lists are allocated next, so they cannot be moved behind that allocation.
    if (be || o.points.count < kClassifyLimit) {
      stem_classify_curves(o, p, counts);
      stem_classify_lines(o, counts, p);
      if (int16_t s = stem_match_zones(o, p, values[4], counts); s) return s;
      stem_check_corners(o, p, counts);
    }
    if (!be && has(0x08 | 0x20 | 0x40 | 0x80 | 0x8000)) stem_set_contour_starts(o.points, o.contours);
    if (int16_t s = stem_alloc_stem_lists(counts, v, h, vc, hc, p); s) return s;
    if (has(0x20 | 0x40 | 0x80 | 0x8000))
      if (int16_t s = stem_collect_serifs(o, p, values[4], lines[4]); s) return s;
    o.empty_group_count = 0;
    for (int32_t g = 0; g < o.contours.group_count; ++g) {
      int32_t c0 = 0, c1 = 0;
      contour_point_range(o.contours.group_last, g, c0, c1);
      if (int16_t s = stem_analyse_group(o, p, saved, values, lines, v, h, vc, hc, c0, c1); s) return s;
    }
    if (has(0x08))
      if (int16_t s = stem_analyse_character(counts, values, o, p, starts); s) return s;
    if (has(0x08 | 0x20 | 0x40 | 0x8000)) {
      stem_round_contour_starts(o, p);
      stem_fit_metrics(o, p);
    }
    return 0;
  }();
  if (st == 0) {
    // On success alone the outline is moved to the left edge. A point left of x_min would turn
    // negative and is set to 0: with x_min 12, x = 10 gives -2, then 0. After a failure the
    // outline may be partly changed.
    shift_to_x_minimum(o);
    for (int32_t k = 0; k < o.points.count; ++k)
      if (o.points.x[k] < 0) o.points.x[k] = 0;
  }
  for (StemList* l : {&v, &h, &vc, &hc}) stem_list_free(*l);
  stem_free_saved_points(saved);
  return st;
}

int write_zi_character(std::uint32_t code, int& status) {
  HintTypefaces& t = hint_typefaces;
  ZiFile* f = t.same_file ? t.zi_source : t.zi_target;
  // Preset so that an absent file takes the same reporting path as a failed write.
  std::int32_t st = zi_status::not_found;
  // A copy goes to rwbzi, which takes the code by reference, so the messages name the code that
  // was asked for.
  std::uint32_t c = code;
  if (f)
    rwbzi("write", 5, f, c, t.char_header, t.contour_directory, t.directory_capacity, t.point_codes, t.x, t.y,
          job_points(), st);
  if (st != 0) {
    report_error(char_status_text(st, tfsel.job.archive[2], tfsel.job.name[2], code));
    return status = -1;
  }
  report_character(2, code);
  return status = 0;
}

int write_rws_character(std::uint32_t code, int& status) {
  HintTypefaces& t = hint_typefaces;
  std::int64_t c = code;
  // The record format follows the target's extension, two characters without a terminator.
  const char format[2] = {tfsel.job.ext[2][0], tfsel.job.ext[2][1]};
  const int st = zk_access("WRITE", iounit.typeface2, t.target_header, t.target_capacity, t.target_mode, format, c,
                           t.char_header, t.point_codes, t.x, t.y, job_points());
  if (st != 0) {
    rwberr(tfsel.job.name[2], tfsel.job.ext[2], static_cast<std::int32_t>(code), st);
    return status = -1;
  }
  report_character(2, code);
  return status = 0;
}

}  // namespace orl::cmdsys
