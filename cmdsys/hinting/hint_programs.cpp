/*
 * Runs the two hinting programs behind the exported functions zi1 and bezb; one class serves both,
 * and its zb flag picks the reader, the analysis and the later hint builders. Control goes from
 * run, which takes jobs from the command loop, to job, which opens the typefaces and measured stem
 * lists, then to characters_of_group, which analyses each character and hands it to write_hinted,
 * write_unhinted or the rewrite calls. The job's flags decide between a ZI target, a rewritten
 * source format and stem statistics. State passes through the Program members and through globals
 * such as tfpath, stempar, hint_typefaces and be_work, so jobs run strictly one after another.
 * Zones and the FOGL list must be ready before the first character, and the key character is
 * analysed before the others.
 */
#include "cmdsys/hinting/hint_programs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/command_loop.h"
#include "cmdsys/hint_builders.h"
#include "cmdsys/hint_setup.h"
#include "cmdsys/hinting/height_lines.h"
#include "cmdsys/hinting/serif_ends.h"
#include "cmdsys/hinting/stem_statistics.h"
#include "cmdsys/messages.h"
#include "cmdsys/terminal.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "fontfiles/zi_char.h"
#include "stems/char_analysis.h"
#include "stems/classify.h"
#include "stems/job_setup.h"
#include "stems/stem_lists.h"
#include "stems/stem_trace.h"
#include "stems/stem_utils.h"
#include "stems/work_records.h"
#include "cmdsys/type1_hints/counter_groups.h"
#include "cmdsys/type1_hints/hint_stream.h"
#include "cmdsys/type1_hints/stem_hints.h"

namespace orl::cmdsys {

using namespace orl::stems;

namespace {

// Lists in the order of the analysis.
enum ListIndex { kXsm = 0, kYsm, kXcm, kYcm, kSlm, kYbm, kXbm };

// Given to both the insertion of extrema before the analysis and their adjustment after it, so
// that the two steps work to the same tolerance.
constexpr double kExtremumTolerance = 25.0;
// zi_file takes its size argument by reference, so callers copy this into a local variable first.
constexpr std::int32_t kZiLargest = 300000;

// The seven lists are initialised here but released only through free(), as there is no destructor
// to do it. A plain copy of an element shares its arrays with the original, so just one of the two
// may be freed.
struct Lists7 {
  StemLineList l[7];
  Lists7() {
    for (auto& x : l) line_list_init(x);
  }
  void free() {
    for (auto& x : l) line_list_free(x);
  }
  // Builds (or loads) the seven lists in kind order and moves them into
  // analysis order.
  void take(StemLineList (&kind)[7]) {
    // Whatever the set held before is released first, so taking new lists for the next group leaks
    // nothing.
    free();
    reference_lists_in_analysis_order(kind, l);
  }
};

// Reads a fixed-width text field that need not be terminated: it stops at the first NUL or after n
// characters, then drops trailing blanks. "ab  " gives "ab", and a field of blanks gives an empty
// string.
std::string c_text(const char* field, std::size_t n) {
  std::size_t len = 0;
  while (len < n && field[len] != '\0') ++len;
  std::string s(field, len);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// One object lives for a whole run. The members under "Per job" are set again by job() and
// released by its finish step, so nothing should read them between jobs.
class Program {
 public:
  Program(MsgProcedure cb, char* target, bool zb) : cb_(cb), target_(target), zb_(zb) {}
  int run();

 private:
  void send(const std::string& text) {
    if (!cb_) return;
    msg_ = text;  // kept until the next message, whatever its length
    cb_(0, msg_.c_str());
  }
  // The name goes in as the starting text and compose_status_text may rewrite it; a result that is
  // empty or all blanks is not sent, so a status can pass silently.
  void send_status(int code, const std::string& name, std::int32_t v1 = 0, std::int32_t v2 = 0) {
    std::string text = name;
    const std::int32_t values[2] = {v1, v2};
    compose_status_text(values, text, code);
    if (text.find_first_not_of(' ') != std::string::npos) send(text);
  }
  // A ZI status has its own numbering and is translated first; code is then the first value placed
  // in the message, as write_hinted does with the character code.
  void send_zi_status(int zi_status, const std::string& name, std::int32_t code = 0) {
    int c = 0;
    zi_status_code(zi_status, c);
    send_status(c, name, code);
  }

  // One job from its checked `run`; false when the run is to end.
  bool job();
  // Returns 0 when the group is used up, and any other value ends the job. data is null when the
  // group has no reference lists of its own.
  int characters_of_group(StemParams& p, PointWork& pw, const Lists7& lines, const Lists7* data, bool& end_run);
  int write_hinted(StemOutline& o, std::uint32_t code, StemParams& p, const Lists7& lines);
  int write_unhinted(std::uint32_t code, StemParams& p, const Lists7& lines);

  MsgProcedure cb_;
  char* target_;
  bool zb_;
  std::string msg_;
  stems::HintJob job_;

  // Per job.
  std::uint16_t flags_ = 0;
  bool zi_target_ = false, rewrite_target_ = false, stats_ = false, stats_file_ = false;
  int source_is_zi_ = 0;
  ZiFile* zt_ = nullptr;
  std::string source_name_, target_name_;
  std::uint32_t key_ = 0, code_ = 0, remembered_ = 0;
  long k_ = 0;
  // Copied from stempar once the parameters are set, then placed behind the counted entries of the
  // matching lists for every group. The order here must agree with the index table in job().
  double saved_first_[4] = {};  // ysm, xsm, ycm, xcm
  StemValueList values_[7] = {};
  StemValueList x_all_ = {}, y_all_ = {};
  StemLineList x_lines_ = {}, y_lines_ = {};
  StemShortList shorts_[2] = {};
  std::int32_t stdvw_ = 0, stdhw_ = 0;
  std::int16_t resolution_[2] = {};
};

// Success needs both a zero status and a file; a caller has to handle a zero status with a null
// file as a failure too.
bool ok_zi(std::int32_t fn, ZiFile*& f, const char* path, std::int32_t& st) {
  std::int32_t size = kZiLargest;
  zi_file(fn, f, path, size, st);
  return st == 0 && f;
}

// Snaps v to the nearest multiple of g, then to a whole number: 1007 with a step of 10 gives
// 100.7, then 101, then 1010. A step of zero or less leaves v as it is.
double grid_round(double v, double g) {
  if (g <= 0) return v;
  return round_half_away(round_half_away(v / g) * g);
}

// Returns 0 at the normal end of the commands, or the status of a group file that could not be
// read. A job that merely fails reports its own status and the loop goes on to the next one.
int Program::run() {
  init_hint_job(job_);
  ensure_be_work();
  stem_trace.switch_word = 0;
  stem_trace.file = nullptr;
  int state = 0;
  for (;;) {
    // Parameters and the first stem values are cleared before the command loop reads the next job,
    // so a job that sets none of them does not inherit those of the job before.
    StemParams p;
    stem_clear_params(p);
    stempar.xsm[0] = stempar.ysm[0] = stempar.xcm[0] = stempar.ycm[0] = 0;
    command_loop(state);
    if (state < 0) break;
    std::int16_t res[2] = {};
    int ssc = 0, refused = 0;
    source_is_zi_ = 0;
    if (zb_) check_zb_job(job_, res, ssc, source_is_zi_, refused);
    else check_zi_job(job_, res, ssc, source_is_zi_, refused);
    // A refused job has opened nothing in this loop yet, so the next one can be read at once.
    if (refused) continue;
    resolution_[0] = res[0];
    resolution_[1] = res[1];
    stem_option_word = option_word_for_fsk(cmdval.fsk);
    const std::string target = c_text(tfpath.target, kPathLength);
    // The caller's buffer must hold kPathLength bytes: at most kPathLength - 1 characters are
    // copied and the terminator follows them. A null target_ means the caller does not want the
    // path.
    if (target_) {
      const std::size_t n = std::min<std::size_t>(target.size(), kPathLength - 1);
      std::memcpy(target_, target.data(), n);
      target_[n] = '\0';
    }
    source_name_ = path_tail(c_text(tfpath.from1, kPathLength));
    target_name_ = path_tail(target);
    int gst = 0;
    if (read_group_file(gst) != 0 || gst != 0) {
      // The run stops here; its files are not left open.
      unit_close(iounit.command);
      unit_close(29);
      protocol_close();
      return gst;
    }
    // When a job ends the run, the remaining commands are still read until the state turns
    // negative, but none of them is carried out.
    if (!job()) {
      int s = 0;
      do command_loop(s);
      while (s >= 0);
      break;
    }
  }
  protocol_close();
  return 0;
}

// Returns false only when end_run was set, which stops the whole run; an ordinary failure is
// reported by finish and still returns true. From the opened source onward every exit must go
// through finish, since it closes the files and frees the lists.
bool Program::job() {
  HintTypefaces& t = hint_typefaces;
  bool end_run = false;
  StemParams p;
  stem_clear_params(p);
  PointWork pw;
  clear_point_work(pw);
  Lists7 lines, data;
  zt_ = nullptr;
  zi_target_ = rewrite_target_ = false;
  bool source_open = false, rewrite_open = false, zi_target_open = false;
  int st = 0;
  std::string path;

  // Source and header.
  ZiFile* zs = nullptr;
  int same = 0;
  // The ZB program takes the RWS route whatever source_is_zi_ says, and the same test is repeated
  // at each later open, header and close call. They must stay alike, or a typeface is closed by
  // the wrong routine.
  if (zb_ || !source_is_zi_) st = open_rws_source(st);
  else st = open_zi_source(zs, same, st);
  if (st != 0) return true;
  source_open = true;
  // The common exit: it reports st, frees the per-job lists, saves and closes the target, then
  // closes the source last. It captures by reference, so st and end_run have to be set before the
  // call. Without clean_up only the trace, the rewrite target, the point work, the line lists and
  // the source are dealt with.
  auto finish = [&](bool clean_up) {
    if (clean_up) {
      if (st != 0) send_status(st, zi_target_open ? target_name_ : source_name_);
      for (auto& v : values_) value_list_free(v);
      value_list_free(x_all_);
      value_list_free(y_all_);
      line_list_free(x_lines_);
      line_list_free(y_lines_);
      for (auto& s : shorts_) short_list_free(s);
      if (zi_target_open && zt_) {
        ZiRecord& scal = zt_->rec[ZI_SCAL];
        // The two resolutions occupy bytes 4 to 7 of the record, so both the stated length and the
        // buffer must reach 8 bytes; a shorter record is left untouched.
        if (scal.length >= 8 && scal.data.size() >= 8) {
          zt_->st16(scal.data.data() + 4, static_cast<std::uint16_t>(resolution_[0]));
          zt_->st16(scal.data.data() + 6, static_cast<std::uint16_t>(resolution_[1]));
        }
        std::int32_t fn = 3, zst = 0, size = kZiLargest;
        const char* tp = t.same_file ? tfpath.from1 : tfpath.target;
        zi_file(fn, zt_, tp, size, zst);
        if (zst != 0) send_zi_status(zst, target_name_);
        fn = 6;
        zst = 0;
        zi_file(fn, zt_, tp, size, zst);
        if (zst != 0) send_zi_status(zst, target_name_);
        // With one file as source and target, zt_ and zi_source are the same handle. It has just
        // been closed as the target, so the source side is marked closed to keep it from being
        // closed twice.
        if (t.same_file) {
          t.zi_source = nullptr;
          source_open = false;
        }
        t.zi_target = nullptr;
        zt_ = nullptr;
      }
      stem_free_params(p);
    }
    if (stem_trace.file) {
      std::fclose(stem_trace.file);
      stem_trace.file = nullptr;
    }
    if (rewrite_open) {
      if (zb_ || !source_is_zi_) close_rws_typeface(3, 1);
      else close_zi_typeface(3, 1);
    }
    free_point_work(pw);
    lines.free();
    data.free();
    if (source_open) {
      if (zb_ || !source_is_zi_) close_rws_typeface(1, 0);
      else close_zi_typeface(1, 0);
    }
    t.same_file = 0;
    return !end_run;
  };

  int hs = 0;
  if (zb_ || !source_is_zi_) complete_rws_header(hs);
  else complete_zi_header(hs);
  // Both 0 and 1 let the job go on; any other header status ends the run.
  if (hs != 0 && hs != 1) {
    end_run = true;
    return finish(true);
  }
  std::int32_t key = 0;
  read_key_character(key);
  key_ = static_cast<std::uint32_t>(std::max(key, 0));
  if ((st = stem_set_params(p, job_)) != 0) return finish(true);
  // One word steers the job. 0x8000 asks for a ZI target and wins over the rewrite bits 0x20 and
  // 0x08, while 0x08 also counts as a statistics bit. 0x4000 depends on its company: 0xC000 means
  // a ZI target with lists loaded per group, 0x4001 means statistics with a statistics file and no
  // target.
  flags_ = static_cast<std::uint16_t>(p.flags);
  zi_target_ = (flags_ & 0x8000) != 0;
  rewrite_target_ = (flags_ & (0x20 | 0x08)) != 0;
  stats_ = (flags_ & (0x01 | 0x04 | 0x08)) != 0;
  stats_file_ = stats_ && (flags_ & 0x4000);
  const bool group_data = zi_target_ && (flags_ & 0x4000);
  if (zi_target_) {
    saved_first_[0] = stempar.ysm[0];
    saved_first_[1] = stempar.xsm[0];
    saved_first_[2] = stempar.ycm[0];
    saved_first_[3] = stempar.xcm[0];
  }
  // Resolutions held by the parameters replace those the job check returned, and finish writes the
  // result into the ZI target.
  if (p.x_resolution != resolution_[0]) resolution_[0] = static_cast<std::int16_t>(p.x_resolution);
  if (p.y_resolution != resolution_[1]) resolution_[1] = static_cast<std::int16_t>(p.y_resolution);

  // Target.
  if (zi_target_) {
    // The file is already open as the source, so its handle is used again instead of opening the
    // same path a second time.
    if (t.same_file && t.zi_source) {
      zt_ = t.zi_source;
    } else {
      std::int32_t zst = 0;
      ZiFile* f = nullptr;
      // Function 2 is tried only when function 1 reports that the file is not found; any other
      // failure must not lead to a new file over an existing one.
      if (!ok_zi(1, f, tfpath.target, zst) && zst == zi_status::not_found) {
        f = nullptr;
        ok_zi(2, f, tfpath.target, zst);
      }
      if (zst != 0 || !f) {
        // A zero status without a file is reported as 17. st is then cleared, because the message
        // has gone out and finish would send a second one.
        send_zi_status(zst != 0 ? zst : 17, target_name_);
        st = 0;
        return finish(true);
      }
      zt_ = f;
      t.zi_target = f;
    }
    // The target stays in memory until it is saved: written character by
    // character, each hinted character would cost a dozen seeks.
    zt_->grow_in_memory = true;
    copy_header_to_zi(t.source_header, zt_);
    // The vertical header values are put on the job's y grid step. grid_round already yields whole
    // numbers here, so the casts lose nothing.
    const double g = p.y_grid_step;
    ZiFohdValues& h = zt_->fohd;
    h.unit_size = static_cast<std::int32_t>(grid_round(h.unit_size, g));
    h.ascent = static_cast<std::int32_t>(grid_round(h.ascent, g));
    h.second_height = static_cast<std::int32_t>(grid_round(h.second_height, g));
    h.descent = static_cast<std::int32_t>(grid_round(h.descent, g));
    // From here on finish saves and closes the target, also when a later step of the job fails.
    zi_target_open = true;
  } else if (rewrite_target_) {
    int rs = 0;
    if (zb_ || !source_is_zi_) open_rws_rewrite_target(rs);
    else open_zi_rewrite_target(rs);
    if (rs != 0) {
      send(zb_ ? "Target BE-typeface can not be opened !!"
               : source_is_zi_ ? "Target ZI-typeface can not be opened !!" : "Target ZK-typeface can not be opened !!");
      return finish(false);
    }
    rewrite_open = true;
  }

  // Zones come after the parameters and before the FOGL list, which takes its size from
  // y_zones.count and is filled from p.
  if ((st = stem_build_zones(p, job_, nullptr)) != 0) return finish(true);
  if (zi_target_) {
    if (!zt_->pairs) zt_->pairs = zi_pairs_new();
    // The pairs table belongs to the file and is shared by all its characters. FORT gets room for
    // at least 8 pairs and FOGL for at least 4 more slots requested by zone count; FOGL is filled
    // once here, so the height indices in hint entries mean the same for every character.
    ZiPairsBlock* pairs = zt_->pairs.get();
    if (!pairs || (pairs->fort.capacity < 8 && zi_pairs_grow(pairs->fort, 8) != 0) ||
        zi_pairs_grow(pairs->fogl, static_cast<std::uint32_t>(std::max(p.y_zones.count, 4))) != 0 ||
        fogl_fill(pairs->fogl, p) != 0) {
      st = 1004;
      return finish(true);
    }
  }
  // Counts and capacities are zeroed even when no statistics are wanted, so the later resets and
  // frees meet empty lists.
  for (auto& v : values_) value_list_init(v), v.count = v.capacity = 0;
  value_list_init(x_all_), x_all_.count = x_all_.capacity = 0;
  value_list_init(y_all_), y_all_.count = y_all_.capacity = 0;
  line_list_init(x_lines_);
  line_list_init(y_lines_);
  for (auto& s : shorts_) s = StemShortList{};
  if (stats_) {
    if ((st = stem_alloc_value_lists(values_)) != 0) return finish(true);
    if (flags_ & 0x4000) {
      if ((st = value_list_alloc(x_all_)) || (st = value_list_alloc(y_all_)) || (st = line_list_alloc(x_lines_)) ||
          (st = line_list_alloc(y_lines_)))
        return finish(true);
    }
  }
  if (zi_target_ && (short_list_alloc(shorts_[0]) != 0 || short_list_alloc(shorts_[1]) != 0)) {
    send("Not enough memory for stemblock allocation");
    st = 1004;
    return finish(true);
  }
  if ((st = alloc_point_work(pw, 50)) != 0) return finish(true);
  k_ = 0;
  int groups = 0;
  stdvw_ = stdhw_ = 0;

  // Each round handles one character group: its own reference lists if the job asks for them, the
  // measured lists, the characters, then the statistics. mode goes in as a request and comes back
  // as the answer, which is why it is set anew before each call.
  for (;;) {
    bool has_data = false;
    if (group_data) {
      int mode = 2, gs = 0;
      std::string data_path;
      next_character_group(gs, mode, data_path);
      if (mode == 0) {
        StemLineList kind[7];
        for (auto& l : kind) line_list_init(l);
        st = stem_load_reference_lists(kind, job_);
        // The lists are taken over before the status is looked at, so that finish also frees what
        // a failed load left behind.
        data.take(kind);
        if (st != 0) return finish(true);
        has_data = true;
      }
    }
    int mode = 0, gs = 0;
    next_character_group(gs, mode, path);
    // Mode 1 means no group is left. Of the group statuses, -10 skips this group, others below -1
    // end the run, and -1 is let through.
    if (mode == 1) break;
    if (gs == -10) {
      data.free();
      continue;
    }
    if (gs < -1) {
      end_run = true;
      return finish(true);
    }
    {
      StemLineList kind[7];
      for (auto& l : kind) line_list_init(l);
      st = stem_build_reference_lists(p, kind, job_);
      lines.take(kind);
      if (st != 0) return finish(true);
    }
    ++groups;
    if (zi_target_) {
      // The saved value is stored just behind the last counted entry and count stays the same:
      // with 3 entries it goes to first[3], where a loop over count does not see it. The index
      // order must match saved_first_: ysm, xsm, ycm, xcm.
      const int at[4] = {kYsm, kXsm, kYcm, kXcm};
      for (int j = 0; j < 4; ++j) {
        StemLineList& l = lines.l[at[j]];
        if (l.first && l.count <= l.capacity) l.first[l.count] = saved_first_[j];
        StemLineList& d = data.l[at[j]];
        if (has_data && d.first && d.count <= d.capacity) d.first[d.count] = saved_first_[j];
      }
    }
    st = characters_of_group(p, pw, lines, has_data ? &data : nullptr, end_run);
    if (st != 0) return finish(true);
    if (flags_ & (0x08 | 0x01)) {
      // order and axis run in parallel: axis is 1 for the x lists and kSlm, 0 for the y lists. The
      // statistics work on the group's own lists, which are then written to the path that came
      // with the group.
      const int order[7] = {kXsm, kXcm, kXbm, kYsm, kYcm, kYbm, kSlm};
      const int axis[7] = {1, 1, 1, 0, 0, 0, 1};
      for (int j = 0; j < 7; ++j)
        if ((st = stem_width_statistics(values_[order[j]], lines.l[order[j]], p, axis[j])) != 0)
          return finish(true);
      const StemLineList* L = lines.l;
      const int ws = write_hint_parameter_file(L[kYsm], L[kYcm], L[kXsm], L[kXcm], L[kSlm], L[kYbm], L[kXbm], path);
      if (ws != 0) {
        send_status(ws, path);
        st = 0;
        return finish(true);
      }
      if (flags_ & 0x4000) {
        const StemValueList* V = values_;
        if ((st = collect_stem_widths(V[kXsm], V[kXcm], V[kYsm], V[kYcm], V[kSlm], V[kXbm], V[kYbm], x_all_,
                                      y_all_)) != 0)
          return finish(true);
        // The two standard widths come from the first group alone, from the first entry of the
        // pooled x and y lists, and are 0 when a list is empty. Later groups leave them unchanged.
        if (groups == 1) {
          if ((st = stem_width_statistics(x_all_, x_lines_, p, 1)) != 0 ||
              (st = stem_width_statistics(y_all_, y_lines_, p, 0)) != 0)
            return finish(true);
          stdvw_ = x_lines_.count > 0 ? x_lines_.third[0] : 0;
          stdhw_ = y_lines_.count > 0 ? y_lines_.third[0] : 0;
        }
      }
    }
    // Value lists keep their memory and only restart at zero, while the line lists are freed
    // because the next group builds new ones.
    for (auto& v : values_) v.count = 0;
    lines.free();
    data.free();
  }
  if (stats_file_) {
    const std::string target = c_text(tfpath.target, kPathLength);
    const int ws = write_stem_statistics_file(x_all_, y_all_, p, target, stdvw_, stdhw_);
    // A failed statistics file is reported but does not turn the job into a failure, since st is
    // set to 0 next.
    if (ws != 0) send_status(ws, statistics_file_path(target));
  }
  st = 0;
  return finish(true);
}

int Program::characters_of_group(StemParams& p, PointWork& pw, const Lists7& lines, const Lists7* data,
                                 bool& end_run) {
  HintTypefaces& t = hint_typefaces;
  // The analysis works with the measured lines of the group, whereas the hint builders get the
  // group's own reference lists when there are any.
  const Lists7& hint_lists = data ? *data : lines;
  for (;;) {
    int read_mode = 0;
    // k_ counts over all groups of the job, so this branch runs once. The first pass reads the key
    // character with mode 999; the current code is put aside and restored on the second pass, so
    // the normal sequence starts where it would have without it.
    if (k_ == 0) {
      remembered_ = code_;
      code_ = key_;
      read_mode = 999;
    }
    char text[96];
    std::snprintf(text, sizeof text, zb_ ? "character %lu converted to ZB-Format." : "character %lu converted to ZI-Format.",
                  static_cast<unsigned long>(code_));
    send(text);
    if (k_ == 1) code_ = remembered_;
    ++k_;
    const bool key_read = read_mode == 999;
    if (zb_) next_be_character(code_, 1.0f, read_mode);
    else if (source_is_zi_) next_zi_character(code_, read_mode);
    else next_zk_character(code_, read_mode);
    // An unreadable key character is passed over; for any other character a nonzero mode ends the
    // group.
    if (read_mode != 0) {
      if (key_read) continue;
      return 0;
    }
    StemOutline o;
    int st = stem_load_outline(o, job_);
    // The two hint lists and the outline are freed by hand, so each way out of this round of the
    // loop has to call it exactly once.
    auto release = [&] {
      hint_list_free(o.vertical_hints);
      hint_list_free(o.horizontal_hints);
      stem_free_outline(o);
    };
    if (st == 0) st = grow_point_work(pw, o.points.count);
    // Checked before any step that walks the contours. A damaged outline skips those steps, and
    // its code then stands in for the analysis status, which sends the character down the unhinted
    // path.
    const int damaged = st == 0 ? check_character_outline(o) : 0;
    if (st == 0 && !damaged && !zb_) {
      normalise_tangent_points(o);
      st = insert_character_extrema(o, pw, p, kExtremumTolerance);
    }
    if (st != 0) {
      release();
      return st;
    }
    p.x_half_extent = (o.x_max - o.x_min) / 2;
    StemLineCounts counts;
    stem_clear_line_counts(counts);
    // The analysis needs lists it may change, and lines is const. Only the records are copied; the
    // arrays still belong to the caller and must not be freed here.
    StemLineList analysis_lines[7];
    for (int j = 0; j < 7; ++j) analysis_lines[j] = lines.l[j];
    const int ast = damaged ? damaged
                    : zb_   ? analyse_be_character_stems(o, analysis_lines, values_, p, counts)
                            : analyse_character_stems(o, analysis_lines, values_, p, counts);
    // The key character is analysed for its effect on p alone and is not written in this pass.
    // When no serifs were counted, value_b is cleared for all characters that follow.
    if (key_read) {
      if (counts.serifs == 0) p.value_b = 0;
      release();
      continue;
    }
    // Running out of memory ends the job, while any other analysis status costs just this
    // character its hints.
    if (ast == 1004) {
      release();
      return ast;
    }
    const std::uint32_t code = code_;
    if (ast != 0) {
      // The character goes into the target as it was read, unhinted.
      release();
      send("character " + std::to_string(code) + " could not be analysed (status " + std::to_string(ast) +
           "), written without hints.");
      if (zi_target_) {
        if ((st = write_unhinted(code, p, hint_lists)) != 0) return st;
      } else if (rewrite_target_ && !zb_) {
        int ws = 0;
        if (source_is_zi_ ? write_zi_character(code, ws) : write_rws_character(code, ws)) return -1;
      }
      continue;
    }
    if (!zb_ && (st = adjust_character_extrema(o, pw, p, kExtremumTolerance)) != 0) {
      release();
      return st;
    }
    if (zi_target_) {
      st = write_hinted(o, code, p, hint_lists);
      release();
      if (st != 0) return st;
    } else if (rewrite_target_ && !zb_) {
      // Inserted extrema can make the outline longer than the one read, so the count is compared
      // with the typeface's point capacity before the points are stored back.
      if (o.points.count > t.point_capacity) {
        release();
        return 1004;
      }
      stem_store_header(o, job_);
      stem_store_contours(o, job_);
      stem_store_points(o, job_);
      release();
      int ws = 0;
      if (source_is_zi_ ? write_zi_character(code, ws) : write_rws_character(code, ws)) return -1;
    } else {
      release();
    }
  }
  (void)end_run;
}

// Builds one ZI character from the analysed outline and writes it. Any failing step gives 1004,
// which ends the job; a failed write is only reported and returns 0, so the next character still
// gets its turn.
int Program::write_hinted(StemOutline& o, std::uint32_t code, StemParams& p, const Lists7& lines) {
  const std::uint32_t nc = static_cast<std::uint32_t>(std::max(o.contours.contour_count, 0));
  const std::uint32_t np = static_cast<std::uint32_t>(std::max(o.points.count, 0));
  // A ZB character without points, such as a space, is still created with room for one contour and
  // one point.
  std::unique_ptr<ZiChar> c = zb_ && np == 0 ? zi_char_new(1, 1) : zi_char_new(nc, np);
  if (!c) return 1004;
  ZiPairsBlock* pairs = zt_->pairs.get();
  c->pairs = pairs;
  const StemLineList* L = lines.l;
  int s = hint_char_header(*c, o);
  if (s == 0) s = hint_char_contours(*c, o);
  if (s == 0) s = hint_char_points(*c, o);
  // Each step runs only if those before it succeeded, and the order matters: later builders look
  // at the entries already in the hint block to pass over named points. The height lines must
  // precede the flat pairs and pointed ends, which build on their entries, and the serif cuts must
  // precede the bowl sides.
  if (s == 0)
    s = hints_from_index_lists(o, pairs->fort, pairs->fogl, *c->hints, p, L[kYsm], L[kXsm], L[kYbm], L[kXbm]);
  if (s == 0) s = hints_from_point_flags(o, *c->hints, pairs->fort, pairs->fogl, p, L[kYcm], L[kXcm], L[kSlm]);
  if (s == 0) s = hints_from_height_lines(o, p, pairs->fogl, *c->hints);
  if (s == 0) s = hints_from_flat_pairs(o, p, &pairs->fogl, pairs->fort, L[kYsm], *c->hints);
  if (s == 0) s = hints_from_bowl_ends(o, p, pairs->fort, L[kYsm], L[kYcm], *c->hints);
  if (s == 0) s = hints_from_pointed_ends(o, p, pairs->fort, L[kYsm], *c->hints, zb_);
  if (s == 0 && zb_) s = hints_from_serif_cuts(o, p, pairs->fort, L[kXsm], *c->hints);
  if (s == 0 && zb_) s = hints_from_bowl_sides(o, p, pairs->fort, L[kXsm], L[kXcm], *c->hints);
  if (s == 0 && !zb_) s = hints_from_serif_ends(o, p, &pairs->fogl, pairs->fort, L[kYsm], *c->hints);
  if (s == 0 && zb_) s = hints_from_end_cuts(o, p, pairs->fort, L[kYsm], *c->hints);
  if (s == 0 && zb_) s = hints_from_level_apexes(o, p, pairs->fogl, pairs->fort, L[kYsm], *c->hints);
  if (s == 0 && zb_) s = hints_from_accent_ends(o, p, pairs->fort, L[kYsm], *c->hints);
  if (s == 0 && zb_) s = hints_from_stroke_joins(o, p, pairs->fort, L[kYsm], L[kYcm], *c->hints);
  if (s == 0 && zb_) s = hint_char_be_points(*c, o, be_work.codes, be_work.x, be_work.y);
  if (s != 0) {
    zi_char_free(*c);
    return 1004;
  }
  std::uint32_t written = code;
  const int ws = zi_char_access(3, *zt_, *c, written);
  if (ws != 0) {
    send_zi_status(ws, target_name_, static_cast<std::int32_t>(code));
    zi_char_free(*c);
    return 0;
  }
  // The sizes are kept before the character is freed, because add_white_stems uses them to make
  // room for reading it back.
  std::int32_t contours = c->contours.count, points = c->points.count;
  zi_char_free(*c);
  // This step reads the character from the target file, so it can only follow a successful write.
  if (zb_) {
    std::int32_t wst = 0;
    std::uint32_t wc = code;
    add_white_stems(zt_, wc, contours, points, wst);
  }
  terminal_write(source_name_ + "  char " + std::to_string(code) + "   converted to   " + target_name_ + "  char " +
                 std::to_string(code));
  return 0;
}

int Program::write_unhinted(std::uint32_t code, StemParams& p, const Lists7& lines) {
  StemOutline o;
  // The outline is loaded afresh, since the one that failed may already have been changed by the
  // inserted extrema.
  int st = stem_load_outline(o, job_);
  if (st == 0) {
    // No hint lists: the outline alone.
    const std::uint32_t nc = static_cast<std::uint32_t>(std::max(o.contours.contour_count, 0));
    const std::uint32_t np = static_cast<std::uint32_t>(std::max(o.points.count, 0));
    std::unique_ptr<ZiChar> c = zi_char_new(std::max(nc, 1u), std::max(np, 1u));
    if (!c) st = 1004;
    else {
      c->pairs = zt_->pairs.get();
      int s = hint_char_header(*c, o);
      if (s == 0) s = hint_char_contours(*c, o);
      if (s == 0) s = hint_char_points(*c, o);
      if (s == 0 && zb_) s = hint_char_be_points(*c, o, be_work.codes, be_work.x, be_work.y);
      if (s != 0) st = 1004;
      else {
        std::uint32_t written = code;
        const int ws = zi_char_access(3, *zt_, *c, written);
        if (ws != 0) send_zi_status(ws, target_name_, static_cast<std::int32_t>(code));
      }
      zi_char_free(*c);
    }
  }
  hint_list_free(o.vertical_hints);
  hint_list_free(o.horizontal_hints);
  stem_free_outline(o);
  (void)p;
  (void)lines;
  // Status 1012 from loading the outline writes nothing and lets the job go on; every other
  // nonzero status ends it.
  return st == 1012 ? 0 : st;
}

}  // namespace

// Bit 0x20 is set in every word: fsk 1 adds 0x1E, 2 adds 0x40 and 3 adds 0x80, and any other value
// gets 0x20 alone.
std::int16_t option_word_for_fsk(int fsk) {
  switch (fsk) {
    case 1: return 0x3E;
    case 2: return 0x60;
    case 3: return 0xA0;
    default: return 0x20;
  }
}

// Reads a written character back, scales it to 1000 units, turns it into a Type 1 stream and
// unpacks that into points, finds the stems and counter groups there, and writes the character
// again with the counter hints added. contours and points size the buffer. A null file, an outline
// of one point or less, or a stream that cannot be built leaves the character as it was, with
// status 0.
void add_white_stems(ZiFile* file, std::uint32_t& code, std::int32_t& contours, std::int32_t& points,
                     std::int32_t& status) {
  using namespace orl::type1;
  status = 0;
  if (!file) return;
  const std::uint32_t nc = static_cast<std::uint32_t>(std::max(contours, 1));
  const std::uint32_t np = static_cast<std::uint32_t>(std::max(points, 1));
  std::unique_ptr<ZiChar> a = zi_char_new(nc, np);
  if (!a) {
    status = 17;
    return;
  }
  auto done = [&] { zi_char_free(*a); };
  std::uint32_t ca = code;
  if ((status = zi_char_access(1, *file, *a, ca)) != 0) {
    done();
    return;
  }
  const int n = a->points.count;
  if (n <= 1) {
    done();
    return;
  }
  // The character as read, put back after the analysis at 1000 units.
  const std::vector<float> x0(a->points.x.begin(), a->points.x.begin() + n),
      y0(a->points.y.begin(), a->points.y.begin() + n);
  // The order of these eight values must match the assignments that restore them after the
  // analysis.
  const float m0[8] = {a->advance, a->lsb, a->extent, a->rsb, a->xmin, a->xmax, a->ymin, a->ymax};
  // A unit size of 15000 gives a factor of 1/15, so a coordinate of 1500 becomes 100. A header
  // without a positive size is taken as 15000.
  const double units = file->fohd.unit_size > 0 ? file->fohd.unit_size : 15000;
  const float f = static_cast<float>(1000.0 / units);
  for (int i = 0; i < n; ++i) {
    a->points.x[i] *= f;
    a->points.y[i] *= f;
  }
  for (float* m : {&a->advance, &a->lsb, &a->extent, &a->rsb, &a->xmin, &a->xmax, &a->ymin, &a->ymax}) *m *= f;
  HintArrays arrays;
  StemRefList href, vref;
  get_hint_arrays(*a, arrays, 1, href, vref);
  const int m = static_cast<int>(arrays.codes.size());
  // Room for the stream from the character's size: a point record takes at
  // most 9 bytes, so this always holds the stream (the stream's length word
  // caps it at 64 KB anyway); zeroing a fixed 100 KB for every character was
  // most of the run's memory clearing.
  std::vector<std::uint8_t> stream(static_cast<std::size_t>(m) * 24 + 1024, 0);
  std::vector<std::int16_t> xo(std::max(m, 1)), yo(std::max(m, 1));
  const int ist = intbs2extbs(arrays.x.data(), arrays.y.data(), arrays.flags.data(), arrays.refs.data(), m,
                              stream.data(), stream.size(), -4, m > 251 ? 2 : 0, xo.data(), yo.data());
  if (ist == 17 || m == 0) {
    done();
    return;
  }
  std::vector<HintPoint> pts(static_cast<std::size_t>(m), HintPoint{});
  UnpackState us;
  unpack_outline_points(stream.data(), pts.data(), us, m, 4, static_cast<std::uint16_t>(peek_short(stream.data())));
  // Records with code -1 get their step from the record before, so x 120 after x 100 gives dx 20.
  // The loop starts at 1 because the first record has no predecessor.
  for (int i = 1; i < m; ++i)
    if (pts[i].code == -1) {
      pts[i].dx = static_cast<std::int16_t>(pts[i].x - pts[i - 1].x);
      pts[i].dy = static_cast<std::int16_t>(pts[i].y - pts[i - 1].y);
    }
  // Cuts toward zero and then limits to the 16-bit range: 499.9 gives 499 and 40000 gives 32767.
  auto trunc16 = [](float v) { return static_cast<std::int16_t>(std::clamp<float>(std::trunc(v), -32768, 32767)); };
  const GlyphBox box{0, static_cast<std::int16_t>(m), trunc16(a->advance), trunc16(a->lsb), trunc16(a->extent),
                     trunc16(a->ymin), trunc16(a->ymax)};
  // The descent changes sign on the way in: 3000 at 15000 units becomes 200 and is passed as -200.
  const HintZones zones{trunc16(static_cast<float>(file->fohd.ascent) * f),
                        trunc16(static_cast<float>(file->fohd.second_height) * f),
                        static_cast<std::int16_t>(-trunc16(static_cast<float>(file->fohd.descent) * f)), 1000};
  std::int16_t align[13] = {};
  StemHintList h, v;
  if (collect_stem_hints(pts.data(), box, zones, 0, href, vref, align, h, v, 1) == 0) {
    std::vector<std::int16_t> list(100, 0);
    std::int32_t length = 0, count = 0, groups = 0;
    CounterEntries entries;
    find_counter_groups(pts.data(), m, h, v, list.data(), list.size(), length);
    unpack_counter_groups(list.data(), length, count, groups, entries, 100);
    add_counter_hints(*a, count, groups, entries);
    // The saved floats are copied back instead of dividing by f, which would bring in rounding. It
    // has to happen before the write, or the file would receive the character at 1000 units.
    std::copy(x0.begin(), x0.end(), a->points.x.begin());
    std::copy(y0.begin(), y0.end(), a->points.y.begin());
    a->advance = m0[0], a->lsb = m0[1], a->extent = m0[2], a->rsb = m0[3];
    a->xmin = m0[4], a->xmax = m0[5], a->ymin = m0[6], a->ymax = m0[7];
    std::uint32_t cw = code;
    if ((status = zi_char_access(3, *file, *a, cw)) != 0) terminal_write("Error during write Whitestems ");
  }
  done();
}

}  // namespace orl::cmdsys

// Both pointers may be null: without a callback no messages are sent, and without target_path no
// path is returned. Otherwise target_path must have room for kPathLength bytes.
extern "C" int zi1(MsgProcedure callback, char* target_path) {
  return orl::cmdsys::Program(callback, target_path, false).run();
}

// Takes the same arguments under the same conditions as zi1, but runs with the ZB flag set, which
// adds the white stems after each written character.
extern "C" int bezb(MsgProcedure callback, char* target_path) {
  return orl::cmdsys::Program(callback, target_path, true).run();
}
