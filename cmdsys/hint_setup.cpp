/*
 * Prepares a stem analysis or hinting job and manages its typefaces and character groups through
 * shared state: the selected typeface names, the character selection, the stem parameters,
 * group_table and hint_typefaces. init_hint_job comes first, because it sets the group limit and
 * the buffers that the later steps use. A job check then validates the commands and settles the
 * target name, read_group_file loads the group list, and next_character_group steps through it,
 * reading each group's command files into the shared parameters. The open functions place font
 * headers in hint_typefaces, where the header completion and the target functions expect them. The
 * remaining functions save and close typefaces and turn status numbers into message text.
 */
#include "cmdsys/hint_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmdsys/command_loop.h"
#include "cmdsys/messages.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "fontfiles/record_file.h"
#include "fontfiles/zk_codec.h"
#include "stems/char_analysis.h"

namespace orl::cmdsys {

// index[0] counts the groups already begun, and index[1] to index[n] hold the selected group
// numbers, which start at 1. Group number 3 is therefore found in entry[2].
GroupTable group_table;
// Headers, buffers and open files shared by the functions below. When source and target are the
// same ZI file, zi_source and zi_target point to one object, so it must be released only once.
HintTypefaces hint_typefaces;

namespace {

constexpr int kIncludeUnit = 29;
constexpr int kCharCapacity = 30000;  // points and directory words of a key character

std::vector<std::int16_t>& owned_buffer(int which) {
  static std::vector<std::int16_t> buffers[2];
  return buffers[which];
}

void say(std::string_view text) { write_message({}, {}, text, 163, 2, protocol_header); }

void error(int n, std::string_view text = {}) {
  int answer = 0;
  error_message({}, {}, text, n, -2, protocol_header, answer);
}

// The name fields have a fixed width and no terminator, so blanks and NUL bytes both count as
// unfilled.
bool blank(const char* f, int n) {
  for (int k = 0; k < n; ++k)
    if (f[k] != ' ' && f[k] != '\0') return false;
  return true;
}

// Accepts both letters in lower case or both in upper case: "zk" and "ZK" match, "Zk" does not.
// The second argument must be lower-case letters, since the upper-case form is computed from it.
bool ext_is(const char* e, const char* lower) {
  return (e[0] == lower[0] && e[1] == lower[1]) ||
         (e[0] == lower[0] - 'a' + 'A' && e[1] == lower[1] - 'a' + 'A');
}

void set_ext(char* e, const char* v) { std::memcpy(e, v, 2); }

// Copies one of the three selected typefaces by value: 0 is the source, 1 the command or group
// file to include, 2 the target. A copy taken before an include can put the selection back
// afterwards.
TypefaceAddress typeface(int k) {
  TypefaceAddress a;
  std::memcpy(a.archive, tfsel.job.archive[k], 4);
  std::memcpy(a.name, tfsel.job.name[k], 10);
  std::memcpy(a.ext, tfsel.job.ext[k], 2);
  return a;
}

void set_typeface(int k, const TypefaceAddress& a) {
  std::memcpy(tfsel.job.archive[k], a.archive, 4);
  std::memcpy(tfsel.job.name[k], a.name, 10);
  std::memcpy(tfsel.job.ext[k], a.ext, 2);
}

std::string typeface2_path() {
  std::string p;
  if (!typeface_path_string(tfsel.job.archive[1], tfsel.job.name[1], tfsel.job.ext[1], p)) p.clear();
  return p;
}

// Reads the from-2 typeface's command file once from its start.
int include_once() {
  int st = 2;
  include_command_file(st, 1, 1);
  // Without this the unit would stay open in the middle of the file, and the next include could
  // not start cleanly with another file.
  if (st == 2) unit_close(kIncludeUnit);  // stopped at `run`: the rest is not read
  return st;
}

bool paths_equal() { return std::strncmp(tfpath.from1, tfpath.target, kPathLength) == 0; }

int header_word(const std::int16_t* h, int w) { return h ? h[w] : 0; }
// The body size is an unsigned 16-bit word: a size of 40000 is stored as -25536 and must be read
// back as 40000. A missing header gives 0, which complete_header refuses.
double body_size(const std::int16_t* h) { return h ? static_cast<std::uint16_t>(h[60]) : 0; }
bool present(double v) { return std::fabs(v) > 0.0001; }

// Whether a character selection list (scanned from its first entry for at
// most 1600 entries, ended by an entry not above 0) holds the number.
bool in_list(const int* list, int count, int number) {
  const int n = std::min(std::max(count, 0), kSelectionCapacity);
  for (int k = 0; k < n && list[k] > 0; ++k)
    if (list[k] == number) return true;
  return false;
}

bool first_entry_set(const int* list, int count) { return count > 0 && list[0] > 0; }

// Reports each problem it finds instead of stopping at the first, and returns how many there were,
// so one run shows the user the whole list. source_is_zi is set only when the source extension is
// accepted. The group count is compared with group_table.limit, which init_hint_job must have set.
int common_checks(int ppa, bool zb, int& source_is_zi) {
  int given = 0;
  if (ppa == 0) error(30), ++given;
  if (ppa == 22 || ppa == 23 || (zb && (ppa == 14 || ppa == 21))) error(34), ++given;
  // At most one of these four settings may be active. Each term adds 0 or 1, so a sum of 2 means
  // that two of them contradict each other.
  const int switches = (cmdval.uac > 0) + first_entry_set(charsel.second, charsel.second_count) +
                       first_entry_set(charsel.third, charsel.third_count) + (cmdval.fsk == 2);
  if (switches >= 2) error(34), ++given;
  const TypefaceAddress t1 = typeface(0);
  if (blank(t1.archive, 4)) error(28), ++given;
  if (blank(t1.name, 10)) error(8), ++given;
  if (blank(t1.ext, 2)) {
    error(16), ++given;
  } else if (zb) {
    if (!ext_is(t1.ext, "be")) error(5), ++given;
    source_is_zi = 0;
  } else if (ext_is(t1.ext, "zk")) {
    source_is_zi = 0;
  } else if (ext_is(t1.ext, "zi")) {
    source_is_zi = 1;
  } else {
    error(5), ++given;
  }
  if (charsel.main_count <= 0) say("Character groups not specified"), ++given;
  else if (charsel.main_count > group_table.limit) say("Too many character groups specified"), ++given;
  const TypefaceAddress t2 = typeface(1);
  if (blank(t2.archive, 4) || blank(t2.name, 10) || blank(t2.ext, 2))
    say("File with names of character groups not not specified"), ++given;
  return given;
}

// Fills only blank fields, so an archive or name given by the user is kept.
void target_defaults_from_source() {
  if (blank(tfsel.job.archive[2], 4)) std::memcpy(tfsel.job.archive[2], tfsel.job.archive[0], 4);
  if (blank(tfsel.job.name[2], 10)) std::memcpy(tfsel.job.name[2], tfsel.job.name[0], 10);
}

// The stem statistics job writes an ".st" file beside the source.
void statistics_target() {
  target_defaults_from_source();
  // Here an extension given by the user is kept, whereas the other jobs that name a target
  // overwrite it.
  if (blank(tfsel.job.ext[2], 2)) set_ext(tfsel.job.ext[2], "st");
}

// Runs after the target name is settled, because it builds both full paths from the selection. A
// second grid value of 0 or less takes the first: a grid of 600 and 0 gives a resolution of 600 by
// 600.
int finish_check(stems::HintJob& job, std::int16_t* resolution, int& selection_switch) {
  resolution[0] = static_cast<std::int16_t>(stempar.grid[0]);
  resolution[1] = static_cast<std::int16_t>(stempar.grid[1] > 0 ? stempar.grid[1] : stempar.grid[0]);
  selection_switch = (cmdpar.ssc == 1 || cmdpar.ssc == 2) ? 1 : 0;
  typeface_cpath(tfsel.job.archive[0], tfsel.job.name[0], tfsel.job.ext[0], tfpath.from1);
  typeface_cpath(tfsel.job.archive[2], tfsel.job.name[2], tfsel.job.ext[2], tfpath.target);
  job.caller_11 = tfpath.from1;
  job.caller_12 = tfpath.target;
  return 0;
}

// Reads the key characters into the shared selection and replaces what was there. Only a file that
// cannot be read (-10) counts as failure; stopping at `run` or reaching the end are both fine.
int read_key_file_selection() {
  const int st = include_once();
  return st == -10 ? -10 : 0;
}

}  // namespace

// Tells the stem analysis how the current group was selected: bit 0 for the second selection list,
// bit 1 for the third, so a group in both gives 3. index[0] has already been advanced when a group
// is being processed, so index[index[0]] is the current group. Before the first group the number
// is 0, which matches no entry, and kind stays 0.
void current_group_kind(std::int16_t& kind, std::int16_t& sw) {
  const int pos = group_table.index[0];
  const int number = pos >= 1 && pos <= kSelectionCapacity ? group_table.index[pos] : 0;
  kind = 0;
  if (in_list(charsel.second, charsel.second_count, number)) kind |= 1;
  if (in_list(charsel.third, charsel.third_count, number)) kind |= 2;
  sw = cmdval.uac == 1 ? 1 : 0;
}

int init_hint_job(stems::HintJob& job) {
  group_table.limit = kGroupLimit;
  HintTypefaces& t = hint_typefaces;
  // Static, because hint_typefaces and the job keep pointers into these vectors after this
  // function returns.
  static std::vector<std::int16_t> source, target, codes, directory;
  static std::vector<float> xs, ys, header;
  auto own = [](auto& v, std::size_t n, auto*& p, int* capacity) {
    // A buffer supplied by the caller is kept together with its capacity; only missing ones are
    // allocated.
    if (p) return;
    v.assign(n, 0);
    p = v.data();
    if (capacity) *capacity = static_cast<int>(n);
  };
  own(source, kZiMaxAlloc, t.source_header, &t.source_capacity);
  own(target, kZiMaxAlloc, t.target_header, &t.target_capacity);
  // Codes, x and y share the single point_capacity, so if one is missing all three are replaced.
  // Otherwise a supplied array could be shorter than the capacity recorded for it.
  if (!t.point_codes || !t.x || !t.y) {
    t.point_codes = nullptr, t.x = nullptr, t.y = nullptr;
    own(codes, kCharCapacity, t.point_codes, &t.point_capacity);
    own(xs, kCharCapacity, t.x, nullptr);
    own(ys, kCharCapacity, t.y, nullptr);
  }
  own(header, 17, t.char_header, nullptr);
  own(directory, 15600, t.contour_directory, &t.directory_capacity);
  HintJobBuffers b;
  b.point_codes = t.point_codes;
  b.x = t.x;
  b.y = t.y;
  b.typeface_header = t.source_header;
  b.char_header = t.char_header;
  b.contour_directory = t.contour_directory;
  fill_hint_job(job, b);
  stems::stem_install_group_kind_lookup(&current_group_kind);
  init_stub();
  protocol_reset();
  return 0;
}

// Validates a job on a ZK or ZI source and names its target. Returns 1 with refused set when a
// check failed, and then neither the target name nor the paths have been touched.
int check_zi_job(stems::HintJob& job, std::int16_t* resolution, int& selection_switch, int& source_is_zi,
                 int& refused) {
  const int ppa = cmdpar.ppa;
  refused = common_checks(ppa, false, source_is_zi) > 0 ? 1 : 0;
  if (refused) return 1;
  switch (ppa) {
    case 12: case 14: case 21: case 24: case 25: case 26:
      target_defaults_from_source();
      // Jobs 12, 14 and 21 keep the source's format, while 24, 25 and 26 produce ZI from either
      // one. A ZK source thus gives "zk" under job 12 and "zi" under job 24.
      set_ext(tfsel.job.ext[2], (ppa == 12 || ppa == 14 || ppa == 21) && !source_is_zi ? "zk" : "zi");
      break;
    case 13: statistics_target(); break;
    default: break;
  }
  return finish_check(job, resolution, selection_switch);
}

int check_zb_job(stems::HintJob& job, std::int16_t* resolution, int& selection_switch, int& source_is_zi,
                 int& refused) {
  const int ppa = cmdpar.ppa;
  refused = common_checks(ppa, true, source_is_zi) > 0 ? 1 : 0;
  source_is_zi = 0;
  if (refused) return 1;
  switch (ppa) {
    case 12: target_defaults_from_source(); set_ext(tfsel.job.ext[2], "be"); break;
    case 24: case 25: case 26: target_defaults_from_source(); set_ext(tfsel.job.ext[2], "zb"); break;
    case 13: statistics_target(); break;
    default: break;
  }
  return finish_check(job, resolution, selection_switch);
}

// Reads the group list, which is one command file with a `run` after each group, so every stop
// leaves one group's name in typeface 1. It then checks the selected numbers against the list and
// tries each selected group's file. Status is 0, 1 for too many groups, 2 for more selected than
// named, 3 for a number out of range, or -10 for an unreadable file. Source and target names are
// restored on every way out, since included commands may change them.
int read_group_file(int& status) {
  const TypefaceAddress t1 = typeface(0), t3 = typeface(2);
  auto restore = [&] {
    set_typeface(0, t1);
    set_typeface(2, t3);
  };
  GroupTable& g = group_table;
  g.index[0] = 0;
  g.n = std::min(std::max(charsel.main_count, 0), kSelectionCapacity);
  g.count = 0;
  int st = 2;
  // Only the first call opens the file; later calls pass 0 and continue behind the last `run`.
  for (int open = 1;; open = 0) {
    st = 2;
    include_command_file(st, open, 1);
    if (st != 2) break;
    if (g.count >= g.limit) {
      // The file is still open after a stop at `run`, so leaving early has to close it.
      unit_close(kIncludeUnit);
      say("Too many groups in group file specified");
      restore();
      return status = 1;
    }
    g.entry[g.count++] = typeface(1);
  }
  // -1 is the normal end of the list; any other status that ends the loop is reported as an
  // unreadable file.
  if (st != -1) {
    say("File with names of character groups not found or locked");
    restore();
    return status = -10;
  }
  // This compares counts only. With five groups named and 2 and 7 selected it passes, and the loop
  // below rejects 7 with status 3.
  if (g.count < g.n) {
    say("More groups going to be processed than are named in the group file");
    restore();
    return status = 2;
  }
  for (int k = 0; k < g.n; ++k) {
    const int number = charsel.main[k];
    if (number < 1 || number > g.count) {
      say("Number of group is higher than total number of groups");
      restore();
      return status = 3;
    }
    g.index[k + 1] = number;
  }
  // Each selected group's file must be readable.
  std::vector<int> numbers(g.index + 1, g.index + 1 + g.n);
  bool missing = false;
  for (int number : numbers) {
    set_typeface(1, g.entry[number - 1]);
    // A missing file does not end the loop, so all missing group files are reported in one run.
    if (include_once() == -10) {
      say("File with characters for one group not found or locked!!");
      missing = true;
    }
  }
  // The group files may change the selection: the group index list keeps
  // the job's own.
  for (int k = 0; k < g.n; ++k) g.index[k + 1] = numbers[static_cast<std::size_t>(k)];
  g.index[0] = 0;
  restore();
  if (missing) return status = -10;
  if (g.count > 0) set_typeface(1, g.entry[g.count - 1]);
  return status = 0;
}

// Moves to the next selected group and reads its files into the shared parameters. On entry mode 2
// only reads the coming group's "pa" file and does not advance, so the following call still gets
// that group. On return mode 1 tells the caller to stop, either because the groups are used up or
// because a file the whole job needs is missing. A group_status of -10 concerns this group alone.
// path receives the name of the group's "pa" file.
int next_character_group(int& group_status, int& mode, std::string& path) {
  GroupTable& g = group_table;
  hint_typefaces.loop_position = 0;
  std::fill(std::begin(hint_typefaces.group_words), std::end(hint_typefaces.group_words), 0);
  group_status = 2;
  const int pos = g.index[0];
  if (pos >= g.n) {
    mode = 1;
    return 0;
  }
  if (mode == 2) {
    TypefaceAddress e = g.entry[g.index[pos + 1] - 1];
    set_ext(e.ext, "pa");
    set_typeface(1, e);
    path = typeface2_path();
    if (include_once() == -10) {
      say("File with stem data not found or locked.");
      mode = 1;
      group_status = 2;
    } else {
      mode = 0;
    }
    return 0;
  }
  // Advanced before any file is read, so a group whose file is missing is passed over by the next
  // call instead of being tried again. current_group_kind relies on this as well.
  g.index[0] = pos + 1;
  const TypefaceAddress entry = g.entry[g.index[pos + 1] - 1];
  TypefaceAddress pa = entry;
  set_ext(pa.ext, "pa");
  set_typeface(1, pa);
  path = typeface2_path();
  // The path helper works on typeface 1, so the "pa" name was set there only for a moment; the
  // group's own file must be selected again before it is read.
  set_typeface(1, entry);
  group_status = include_once();
  if (group_status == -10) {
    say("File with names of character groups not found or locked");
    return 0;
  }
  const int ppa = cmdpar.ppa;
  const bool ranges = ppa == 11 || ppa == 12 || ppa == 13 || ppa == 14 || ppa == 23 || ppa == 25 || ppa == 26;
  const bool data = ppa == 21 || ppa == 22 || ppa == 24;
  if (!ranges && !data) return 0;
  TypefaceAddress second = entry;
  if (ranges) {
    // The stem width ranges are read from one file called "prep" in the group's archive, whereas
    // stem data has a file under each group's own name.
    std::memcpy(second.name, "prep      ", 10);
    set_ext(second.ext, "bf");
  } else {
    set_ext(second.ext, "pa");
  }
  set_typeface(1, second);
  group_status = 2;
  const int st = include_once();
  group_status = st;
  const int w = header_word(hint_typefaces.source_header, 64);
  const bool from_stem = ranges && cmdval.fst == 1 && w > 0;
  // For a stem thickness of 26 the upper limit is trunc(49.4 + 1) = 50 and the lower is trunc(2.6
  // + 1) = 3. The added 1 keeps the lower limit at 1 or more for thin strokes.
  const float a = static_cast<float>(std::trunc(1.9 * w + 1)), b = static_cast<float>(std::trunc(0.1 * w + 1));
  if (st == -10) {
    // Without a range file the header's thickness can stand in: slm takes its range and the status
    // becomes -1, as for a file read to its end. Failing that, missing ranges stop the whole job
    // through mode 1, while missing stem data drops only this group.
    if (from_stem) {
      stempar.slm[0] = a;
      stempar.slm[1] = b;
      group_status = -1;
    } else if (ranges) {
      say("File with stem width ranges not found or locked");
      mode = 1;
    } else {
      say("File with stem data not found or locked. This group will not be processed!!");
      group_status = -10;
    }
    return 0;
  }
  // The header's stem thickness is one measured stroke (a layout's
  // reference character, the underscore in the shipped layouts): its
  // range 0.1 w to 1.9 w widens the group's stem width ranges but never
  // narrows them, or a font whose underscore is thinner than its stems
  // (lmr10: 26 against 69 units) would lose every main stem.
  if (from_stem) {
    struct Table {
      float* t;
      std::int32_t n;
    };
    for (const Table& e : {Table{stempar.ysm, stempar.n_ysm}, Table{stempar.xsm, stempar.n_xsm},
                           Table{stempar.ycm, stempar.n_ycm}, Table{stempar.xcm, stempar.n_xcm},
                           Table{stempar.ybm, stempar.n_ybm}, Table{stempar.xbm, stempar.n_xbm}}) {
      float hi = a, lo = b;
      // Values from the file count only when both limits are present and positive. A table of 90
      // and 60 with the header range 50 to 3 becomes 90 and 3; an unfilled table simply takes 50
      // and 3. The first entry ends up as the upper limit, whichever order the file used.
      if (e.n >= 2 && e.t[0] > 0 && e.t[1] > 0) {
        hi = std::max({hi, e.t[0], e.t[1]});
        lo = std::min({lo, e.t[0], e.t[1]});
      }
      e.t[0] = hi;
      e.t[1] = lo;
    }
  }
  return 0;
}

int read_key_character(std::int32_t& code) {
  const int st = include_once();
  // An unreadable file or an empty selection is no error here: the code falls back to 109.
  code = st != -10 && charsel.main_count > 0 ? charsel.main[0] : 109;
  return 0;
}

int open_rws_source(int& status) {
  char path[kPathLength];
  typeface_path(tfsel.job.archive[0], tfsel.job.name[0], tfsel.job.ext[0], path);
  const int op = 1, unit = iounit.typeface1, cap = hint_typefaces.source_capacity;
  // The values after the status are the lengths of the two character arguments, the path and the
  // one-character mode, and must be changed together with them.
  rws_file(&op, &unit, path, hint_typefaces.source_header, &cap, hint_typefaces.source_mode, &status, kPathLength,
           1);
  if (status != 0) {
    rwserr(tfsel.job.name[0], tfsel.job.ext[0], status);
    return status;
  }
  hint_typefaces.loop_position = 0;
  return 0;
}

// Opens the ZI source and unpacks its font header into the same word array that the ZK path uses,
// so later steps need not tell the formats apart. On failure file and zi_source are both null and
// a non-zero status is returned, even if the open reported success without delivering a file.
int open_zi_source(ZiFile*& file, int& same_file, int& status) {
  typeface_cpath(tfsel.job.archive[0], tfsel.job.name[0], tfsel.job.ext[0], tfpath.from1);
  typeface_cpath(tfsel.job.archive[2], tfsel.job.name[2], tfsel.job.ext[2], tfpath.target);
  std::int32_t fn = 1, max = kZiMaxAlloc, st = 0;
  file = nullptr;
  RWSZI(fn, file, tfpath.from1, max, st);
  status = st;
  hint_typefaces.zi_source = file;
  same_file = 0;
  if (st != 0 || !file) {
    error(999, typeface_status_text(st, tfsel.job.archive[0], tfsel.job.name[0]));
    hint_typefaces.zi_source = file = nullptr;
    return status = st != 0 ? st : zi_status::alloc_failure;
  }
  zi_font_header(*file, hint_typefaces.source_header);
  // Opening the same path twice would give two separate copies in memory, so the target shares the
  // source's object and same_file records that for closing.
  if (paths_equal()) {
    same_file = 1;
    hint_typefaces.zi_target = file;
  }
  hint_typefaces.same_file = same_file;
  return 0;
}

namespace {

// Completes the heights of the source header from key characters; `read`
// reads one character and gives its y maximum and minimum.
template <class ReadChar>
int complete_header(const char* font, const char* filled, int& status, ReadChar read) {
  std::int16_t* h = hint_typefaces.source_header;
  status = 0;
  if (!h || !present(body_size(h))) {
    say(std::string("No bodysize in ") + font + " fontheader!!");
    return status = 2;
  }
  stempar.body_size = static_cast<float>(body_size(h));
  const int words[3] = {59, 61, 62};
  const char* names[3] = {"capheight", "x-height", "descender"};
  bool absent[3] = {};
  for (int k = 0; k < 3; ++k)
    if (!present(h[words[k]])) {
      absent[k] = true;
      say(std::string("No ") + names[k] + " in " + font + " fontheader!!");
      status = 1;
    }
  if (status == 1) {
    if (read_key_file_selection() == -10) {
      say("File with names of key characters not found or locked");
      return status = -10;
    }
    // All three are required even if only one height is absent, because position decides the use:
    // capital height, x-height, descender.
    if (charsel.main_count != 3) {
      say("Wrong number of key characters specified");
      return status = 3;
    }
    static const char* const filled_text[3] = {"Capheight in ", "X-height in ", "Descender in "};
    static const char* const with[3] = {" fontheader is filled with Ymax of specified key character",
                                        " fontheader is filled with Ymax of specified key character",
                                        " fontheader is filled with Ymin of specified key character"};
    static const char* const no_serif[3] = {"No serif treatment at capheight!!", "No serif treatment at x-height!!",
                                            "No serif treatment at descender!!"};
    for (int k = 0; k < 3; ++k) {
      if (!absent[k]) continue;
      double ymax = 0, ymin = 0;
      if (read(charsel.main[k], ymax, ymin)) {
        // The descender is stored as a positive depth: a minimum of -212.6 becomes 212. The clamp
        // below keeps the value inside a 16-bit word.
        const double v = k < 2 ? std::trunc(ymax) : std::trunc(-ymin);
        h[words[k]] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        say(std::string(filled_text[k]) + filled + with[k]);
      } else {
        say("Specified key character not found!!");
        say(no_serif[k]);
      }
    }
  }
  float* pba = stempar.pba;
  bool none = true;
  // One value set by the user is enough to keep all four as they are; defaults are filled in only
  // when the whole set is zero.
  for (int k = 0; k < 4; ++k) none = none && std::fabs(pba[k]) <= 0.00001f;
  if (none) {
    // The four heights run from bottom to top. Taking the absolute value puts the descender below
    // zero whichever sign the header uses.
    pba[0] = -static_cast<float>(std::abs(h[62]));
    pba[1] = 0;
    pba[2] = h[61];
    pba[3] = h[59];
  }
  return status;
}

// Work space for reading one key character. The later vectors are initialised as copies of the
// first one in their declaration, so their order matters.
struct CharBuffers {
  float header[17] = {};
  std::vector<std::int16_t> dir = std::vector<std::int16_t>(kCharCapacity), codes = dir, area = dir;
  std::vector<float> x = std::vector<float>(kCharCapacity), y = x;
};

}  // namespace

// Needs the source opened by open_zi_source. Words 15 and 14 of the character header supply the
// maximum and minimum y.
int complete_zi_header(int& status) {
  return complete_header("ZI", "ZI", status, [](int code, double& ymax, double& ymin) {
    if (!hint_typefaces.zi_source) return false;
    CharBuffers b;
    std::uint32_t c = static_cast<std::uint32_t>(code);
    std::int32_t st = 0;
    rwbzi("read", 4, hint_typefaces.zi_source, c, b.header, b.dir.data(), kCharCapacity, b.codes.data(), b.x.data(),
          b.y.data(), kCharCapacity, st);
    if (st != 0) {
      error(999, char_status_text(st, tfsel.job.archive[0], tfsel.job.name[0], static_cast<std::uint32_t>(code)));
      return false;
    }
    ymax = b.header[15];
    ymin = b.header[14];
    return true;
  });
}

// The same for a ZK source, which open_rws_source must have opened, since its header and mode are
// passed to every character read.
int complete_rws_header(int& status) {
  return complete_header("ZK", "ZS", status, [](int code, double& ymax, double& ymin) {
    CharBuffers b;
    int number = code, st = 0;
    const int unit = iounit.typeface1, cap = hint_typefaces.source_capacity, dcap = kCharCapacity,
              acap = kCharCapacity, pcap = kCharCapacity;
    rws_char_zk("read", &unit, &number, hint_typefaces.source_mode, "zk", hint_typefaces.source_header, &cap,
                b.header, b.dir.data(), &dcap, b.area.data(), &acap, b.codes.data(), b.x.data(), b.y.data(), &pcap,
                &st, 4, 1, 2);
    if (st != 0) {
      rwberr(tfsel.job.name[0], tfsel.job.ext[0], code, st);
      return false;
    }
    ymax = b.header[15];
    ymin = b.header[14];
    return true;
  });
}

namespace {
int build_target_header() {
  int st = 0;
  build_typeface_header(hint_typefaces.source_header, tfsel.job.name[2], tfsel.job.ext[2],
                        hint_typefaces.target_header, 10, 2,
                        std::min(hint_typefaces.source_capacity, hint_typefaces.target_capacity), st);
  return st;
}
}  // namespace

// An existing target is opened with operation 1 and keeps its own header. Status 2 leads to a
// second attempt with operation 2, and only then is the header built from the source's. A negative
// status is returned without a message.
int open_rws_rewrite_target(int& status) {
  char path[kPathLength];
  typeface_path(tfsel.job.archive[2], tfsel.job.name[2], tfsel.job.ext[2], path);
  int op = 1;
  const int unit = iounit.typeface2, cap = hint_typefaces.target_capacity;
  rws_file(&op, &unit, path, hint_typefaces.target_header, &cap, hint_typefaces.target_mode, &status, kPathLength,
           1);
  if (status <= 0) return status;
  if (status == 2) {
    op = 2;
    rws_file(&op, &unit, path, hint_typefaces.target_header, &cap, hint_typefaces.target_mode, &status,
             kPathLength, 1);
    if (status == 0) {
      build_target_header();
      return 0;
    }
  }
  rwserr(tfsel.job.name[2], tfsel.job.ext[2], status);
  return status;
}

// Needs the source to be open already. If both paths are equal, the target becomes the source's
// object with a header built under the target name. An existing separate file keeps its own
// header, and a file that is not found is created with the source's.
int open_zi_rewrite_target(int& status) {
  typeface_cpath(tfsel.job.archive[0], tfsel.job.name[0], tfsel.job.ext[0], tfpath.from1);
  typeface_cpath(tfsel.job.archive[2], tfsel.job.name[2], tfsel.job.ext[2], tfpath.target);
  if (paths_equal()) {
    build_target_header();
    hint_typefaces.same_file = 1;
    hint_typefaces.zi_target = hint_typefaces.zi_source;
    return status = 0;
  }
  hint_typefaces.same_file = 0;
  std::int32_t fn = 1, max = kZiMaxAlloc, st = 0;
  ZiFile* f = nullptr;
  RWSZI(fn, f, tfpath.target, max, st);
  status = st;
  if (st == 0 && f) {
    hint_typefaces.zi_target = f;
    zi_font_header(*f, hint_typefaces.target_header);
    return 0;
  }
  if (st < 0) return status;
  if (st == zi_status::not_found) {
    fn = 2;
    f = nullptr;
    RWSZI(fn, f, tfpath.target, max, st);
    status = st;
    if (st == 0 && f) {
      hint_typefaces.zi_target = f;
      copy_header_to_zi(hint_typefaces.source_header, f);
      // Read back from the new file so that target_header matches what the file holds, including a
      // body size replaced by copy_header_to_zi.
      zi_font_header(*f, hint_typefaces.target_header);
      return 0;
    }
    error(999, typeface_status_text(st, tfsel.job.archive[2], tfsel.job.name[2]));
    return status;
  }
  rwserr(tfsel.job.name[2], tfsel.job.ext[2], st);
  error(999, typeface_status_text(st, tfsel.job.archive[2], tfsel.job.name[2]));
  return status;
}

void copy_header_to_zi(const std::int16_t* header, ZiFile* file) {
  if (!header || !file) return;
  zi_take_font_header(header, file);
  // The body size is an unsigned word: above 32767 it is still a size.
  const int unit = static_cast<std::uint16_t>(header[60]);
  // A header without a body size gets 15000 units, so the file does not end up with a unit size of
  // zero.
  file->fohd.unit_size = unit > 0 ? unit : 15000;
}

// 1 means the source, any other value the target. A failed save is reported, but the typeface is
// still closed and 0 is returned.
int close_rws_typeface(int which, int save) {
  const int k = which == 1 ? 0 : 2;
  const int unit = which == 1 ? iounit.typeface1 : iounit.typeface2;
  std::int16_t* buf = which == 1 ? hint_typefaces.source_header : hint_typefaces.target_header;
  char* mode = which == 1 ? hint_typefaces.source_mode : hint_typefaces.target_mode;
  const int cap = which == 1 ? hint_typefaces.source_capacity : hint_typefaces.target_capacity;
  int st = 0;
  char path[kPathLength];
  typeface_path(tfsel.job.archive[k], tfsel.job.name[k], tfsel.job.ext[k], path);
  if (save == 1) {
    const int op = 3;
    rws_file(&op, &unit, path, buf, &cap, mode, &st, kPathLength, 1);
    if (st != 0) rwserr(tfsel.job.name[k], tfsel.job.ext[k], st);
  }
  const int op = 5;
  int close_status = 0;
  rws_file(&op, &unit, path, buf, &cap, mode, &close_status, kPathLength, 1);
  return 0;
}

// 3 means the target, any other value the source. With one file for both, the first call writes
// its own header, releases the object and clears both pointers, so a second call does nothing. The
// call that should save must therefore come first.
int close_zi_typeface(int which, int save) {
  HintTypefaces& t = hint_typefaces;
  const bool target = which == 3;
  // A reference to the shared pointer, so that clearing it below also clears it in hint_typefaces
  // and no released file stays reachable.
  ZiFile*& file = target && !t.same_file ? t.zi_target : t.zi_source;
  const int k = target ? 2 : 0;
  std::int32_t max = kZiMaxAlloc, st = 0;
  if (save == 1 && file) {
    copy_header_to_zi(target ? t.target_header : t.source_header, file);
    std::int32_t fn = 3;
    RWSZI(fn, file, target ? tfpath.target : tfpath.from1, max, st);
    if (st != 0) error(999, typeface_status_text(st, tfsel.job.archive[k], tfsel.job.name[k]));
  }
  if (file) {
    std::int32_t fn = 6, cst = 0;
    RWSZI(fn, file, target ? tfpath.target : tfpath.from1, max, cst);
  }
  file = nullptr;
  if (target && t.same_file) t.zi_target = nullptr;
  if (!target && t.same_file) t.zi_target = nullptr;
  return 0;
}

// On entry text holds the name to insert, on return the finished record, padded or cut to
// kRecordLength. Codes not listed give a blank record, and missing values print as 0.
void compose_status_text(const std::int32_t* values, std::string& text, int code) {
  const std::string given = text;
  const long v1 = values ? values[0] : 0, v2 = values ? values[1] : 0;
  std::string r;
  switch (code) {
    case 1002: case 1003: case 1005: case 1013: case 1014: typeface_name_field(r, given); break;
    case 1004: r = "Not enough memory during processing " + given; break;
    case 1006: r = "Unable to enlarge character directory in " + given; break;
    case 1008: r = "Data in two font headers are different"; break;
    case 1009: r = "Data in two characters are different"; break;
    case 1010: r = "Unable to process this format"; break;
    case 1011: r = "Error in the ZK font header "; break;
    case 1012: r = "Error in the ZK character data"; break;
    case 2014: r = "bad curve extremes in character: " + std::to_string(v1) + " contour:" + std::to_string(v2); break;
    case 2016: r = given; break;
    case 2017: r = "character  " + std::to_string(v1) + " in " + given + " not superseded "; break;
    case 2018: r = "character  " + std::to_string(v1) + " not converted " + " to " + given; break;
    case 2020: r = "curve extreme inserted in character: " + std::to_string(v1) + " behind Dig:" + std::to_string(v2); break;
    case 2025: r = "total width overflow in character: " + std::to_string(v1); break;
    default: break;
  }
  r.resize(kRecordLength, ' ');
  text = r;
}

// Gives an empty string when the path has no separator, which is why typeface_name_field tests for
// that case itself.
std::string path_tail(std::string_view path) {
  const std::size_t at = path.find_last_of("/\\");
  if (at == std::string_view::npos) return {};
  return std::string(path.substr(at + 1));
}

void typeface_name_field(std::string& field, std::string_view path) {
  std::string tail = path.find_last_of("/\\") == std::string_view::npos ? std::string(path) : path_tail(path);
  // Cut at the NUL before the blanks are trimmed, since padding may stand in front of it.
  const std::size_t nul = tail.find('\0');
  if (nul != std::string::npos) tail.resize(nul);
  while (!tail.empty() && tail.back() == ' ') tail.pop_back();
  // 13 characters cover a ten-character name, the dot and a two-character extension.
  tail = tail.substr(0, 13);
  field.assign(kRecordLength, ' ');
  // Characters before the "." from column 1, the extension from column 11.
  std::size_t pos = 0;
  bool after_dot = false;
  for (char c : tail) {
    if (c == '.' && !after_dot) {
      after_dot = true;
      // The extension starts in column 11 however short the name is: "lib/lmr10.zi" gives "lmr10"
      // in columns 1 to 5 and "zi" in 11 and 12. A second dot is copied like any other character.
      pos = 10;
      continue;
    }
    if (pos < kRecordLength) field[pos++] = c;
  }
}

// Reduces ZI file statuses to the message codes of compose_status_text, with several statuses
// sharing one message. Unlisted statuses, 0 among them, give code 0.
void zi_status_code(int s, int& code) {
  switch (s) {
    case 1: case 2: case 5: case 6: case 21: code = 1002; break;
    case 3: case 8: case 24: code = 1003; break;
    case 4: case 7: case 20: case 22: case 23: code = 1005; break;
    case 15: code = 1015; break;
    case 16: code = 1006; break;
    case 17: code = 1004; break;
    case 19: code = 2017; break;
    case 25: code = 1008; break;
    case 26: code = 1010; break;
    case 30: case 60: case 62: code = 1012; break;
    case 50: code = 1013; break;
    case 61: code = 1009; break;
    default: code = 0; break;
  }
}

// Creates the trace file in the current directory and overwrites an earlier one. The handle passes
// to the trace, so closing it is up to the caller; on failure the trace is left unchanged and 1002
// is returned.
int open_trace_file(stems::StemTrace& trace) {
  std::FILE* f = std::fopen("testC.dat", "w");
  if (!f) return 1002;
  trace.file = f;
  return 0;
}

}  // namespace orl::cmdsys
