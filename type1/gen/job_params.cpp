/*
 * Turns the state that the command loop left in the shared command blocks into the settings of one
 * Type 1 job. The Private key lines sit in a static table that callers fill beforehand;
 * t1_job_params parses it, checks ranges, orders the pairs, then checks the typefaces and builds
 * the paths. A failed typeface or grid check ends that sequence early with the job's error mark
 * set. The line table, the layout field and the command blocks are shared by the whole process,
 * and defaults are written back into them, so jobs have to be prepared one after another. The
 * reference characters are handled by a separate call that uses up the character list.
 */
#include "type1/gen/job_params.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "cmdsys/blocks.h"
#include "cmdsys/messages.h"
#include "cmdsys/reader.h"
#include "cmdsys/terminal.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "fontfiles/fortran_style.h"
#include "type1/gen/encoding.h"

namespace orl::type1 {

namespace {

using namespace orl::cmdsys;
constexpr int kLine = 80;

// Filled with blanks on first use, so lines nobody has written match no key.
T1PrivateLines& lines_block() {
  static T1PrivateLines lines = [] {
    T1PrivateLines l;
    for (auto& line : l) line.fill(' ');
    return l;
  }();
  return lines;
}

// The layout path, NUL-terminated: as long as a path may be.
char g_layout_field[kPathLength] = {};

// A NUL counts as a blank but does not end the scan, unlike in field_text: a NUL followed by "x"
// is not blank here, yet gives an empty text there.
bool blank(const char* s, int len) {
  for (int i = 0; i < len; ++i)
    if (s[i] != ' ' && s[i] != '\0') return false;
  return true;
}

// Compares from column 1 and minds upper and lower case, so an indented key is not found. The key
// must not be longer than the line.
bool begins_with(const std::array<char, 80>& line, std::string_view key) {
  return std::memcmp(line.data(), key.data(), key.size()) == 0;
}

// A list-directed line on the terminal unit: a blank, then the items.
void list_line(const std::string& text) { terminal_write(" " + text); }

std::string list_int(std::int32_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "%12d", v);
  return b;
}

std::string list_real(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%16.7G", static_cast<double>(v));
  return b;
}

// Reads an array key's line: 1 + the commas from the name's last column to
// column 80, cut to the array's room and rounded down to even.
void read_array(const std::array<char, 80>& line, int name_len, std::int32_t* values, std::int32_t& count,
                int room) {
  // The commas alone decide how many values are read: "OtherBlues -250,-240" has one comma and
  // gives 2.
  int commas = 0;
  for (int c = name_len - 1; c < kLine; ++c) commas += line[static_cast<std::size_t>(c)] == ',';
  int n = std::min(1 + commas, room);
  // An odd last value is dropped, as the arrays hold pairs: three values become two, and a single
  // one leaves the array empty.
  n -= n % 2;
  int column = name_len;
  // Marks the whole room first, so a shorter list leaves no values of an earlier job behind it.
  for (int k = 0; k < room; ++k) values[k] = kT1NotGiven;
  // Each read moves column on to the next value, so the values must be read in order.
  for (int k = 0; k < n; ++k) values[k] = read_int_field(line.data(), column, kLine);
  count = n;
}

// Both limits are allowed. One value outside them makes check_array discard the whole array.
bool array_in_range(const std::int32_t* values, std::int32_t count) {
  for (int k = 0; k < count; ++k)
    if (values[k] > 15000 || values[k] < -15000) return false;
  return true;
}

// Orders within each pair only: -240,-250 becomes -250,-240, while the pairs keep their places. An
// unpaired last value would stay untouched.
void sort_pairs(std::int32_t* values, std::int32_t count) {
  for (int k = 0; k + 1 < count; k += 2)
    if (values[k + 1] < values[k]) std::swap(values[k], values[k + 1]);
}

void error_note(int message) {
  int answer = 0;
  error_message({}, {}, {}, message, -2, protocol_header, answer);
}

// The field up to its last non-blank character.
std::string field_text(const char* s, int len) {
  // Cuts at the first NUL, then takes off trailing blanks; leading blanks stay.
  int n = 0;
  while (n < len && s[n] != '\0') ++n;
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s, static_cast<std::size_t>(n));
}

}  // namespace

T1PrivateLines& t1_private_lines() { return lines_block(); }

// The lines stay in force from job to job, since t1_job_params reads them without clearing them.
void t1_clear_private_lines() {
  for (auto& line : lines_block()) line.fill(' ');
}

// An index outside the table is ignored without a message. Blanking first removes the tail of a
// longer old text, and a full line has no closing NUL.
void t1_set_private_line(int index, const std::string& text) {
  if (index < 0 || index >= 100) return;
  auto& line = lines_block()[static_cast<std::size_t>(index)];
  line.fill(' ');
  std::memcpy(line.data(), text.data(), std::min<std::size_t>(text.size(), kLine));
}

// Points at the static buffer that the next successful t1_job_params call overwrites; a job
// stopped by an error leaves the previous path in it.
char* t1_layout_field() { return g_layout_field; }

void t1_reference_chars(std::array<std::int32_t, 11>& refs) {
  if (cmdpar.selection_mode == 1) {
    const int n = std::clamp(charsel.main_count, 0, 11);
    // A negative list value keeps the default at its place: 200,-1,300 replaces the first and
    // third entries only.
    for (int k = 0; k < n; ++k)
      if (charsel.main[k] >= 0) refs[static_cast<std::size_t>(k)] = charsel.main[k];
  }
  // Cleared in every selection mode, so the same list cannot replace references a second time.
  charsel.main_count = 0;
}

int t1_job_params(T1JobValues& job, T1PrivateParams& priv, bool first_job) {
  // 1. The code column.
  job.code_column = "ANNum";
  if (!blank(genjob.key_column, kLine)) job.code_column = field_text(genjob.key_column, kLine);
  // 2., 3.
  job.error = 0;
  // Keys given by an earlier job stay valid for the later ones, because priv is reset for the
  // first job only. The baseline below is set anew each time.
  if (first_job) priv = T1PrivateParams{};
  // These flags limit the range checks to keys found in this pass. Without them the "not given"
  // mark 16384 would fail the limit of 15000 and be reported as a wrong value.
  bool given_fixed = false, given_scale = false, given_shift = false, given_fuzz = false, given_bold = false;
  bool given_other = false, given_family = false, given_family_other = false;
  // 4. The baseline value.
  priv.baseline = stempar.n_bsl == 1 ? static_cast<std::int32_t>(stempar.bsl[0]) : 0;
  // 5. The Private key lines.
  for (const auto& line : lines_block()) {
    int column = 0;
    // No key is the beginning of another, so the order of these tests does not matter. When a key
    // stands on two lines, the later line wins. The column starts at the length of the key's name.
    if (begins_with(line, "isFixedPitch")) {
      column = 12;
      priv.is_fixed_pitch = read_int_field(line.data(), column, kLine);
      given_fixed = true;
    } else if (begins_with(line, "BlueScale")) {
      column = 9;
      priv.blue_scale = t1_read_number(line.data(), column);
      given_scale = true;
    } else if (begins_with(line, "BlueShift")) {
      column = 9;
      priv.blue_shift = read_int_field(line.data(), column, kLine);
      given_shift = true;
    } else if (begins_with(line, "BlueFuzz")) {
      column = 8;
      priv.blue_fuzz = read_int_field(line.data(), column, kLine);
      given_fuzz = true;
    } else if (begins_with(line, "OtherBlues")) {
      read_array(line, 10, priv.other_blues.data(), priv.n_other_blues, 10);
      given_other = true;
    } else if (begins_with(line, "FamilyBlues")) {
      read_array(line, 11, priv.family_blues.data(), priv.n_family_blues, 14);
      given_family = true;
    } else if (begins_with(line, "FamilyOtherBlues")) {
      read_array(line, 16, priv.family_other_blues.data(), priv.n_family_other_blues, 10);
      given_family_other = true;
    } else if (begins_with(line, "ForceBold")) {
      column = 9;
      priv.force_bold = read_int_field(line.data(), column, kLine);
      given_bold = true;
    }
  }
  // 6. Range checks of the keys this job gave.
  auto check = [](bool given, std::int32_t& v, std::int32_t lo, std::int32_t hi, const char* name,
                  std::int32_t reset) {
    if (!given || (v >= lo && v <= hi)) return;
    list_line(std::string("Incorrect ") + name + "-value " + list_int(v) + " ignored !");
    v = reset;
  };
  check(given_fixed, priv.is_fixed_pitch, 0, 1, "isFixedPitch", kT1NotGiven);
  // Written as "not inside the range" so that a NaN, which fails every comparison, is rejected
  // too.
  if (given_scale && !(priv.blue_scale >= 0.0f && priv.blue_scale <= 15000.0f)) {
    list_line("Incorrect BlueScale-value " + list_real(priv.blue_scale) + " ignored !");
    priv.blue_scale = kT1BlueScaleNotGiven;
  }
  check(given_shift, priv.blue_shift, 0, 15000, "BlueShift", kT1NotGiven);
  check(given_fuzz, priv.blue_fuzz, 0, 15000, "BlueFuzz", kT1NotGiven);
  check(given_bold, priv.force_bold, 0, 1, "ForceBold", 0);
  // Must run before the pairs are sorted: a rejected array gets count 0, and sorting then has
  // nothing to do.
  auto check_array = [](bool given, std::int32_t* values, std::int32_t& count, int room, const char* name) {
    if (!given || array_in_range(values, count)) return;
    list_line(std::string("Incorrect ") + name + "-Array ignored !");
    for (int k = 0; k < room; ++k) values[k] = kT1NotGiven;
    count = 0;
  };
  check_array(given_other, priv.other_blues.data(), priv.n_other_blues, 10, "OtherBlues");
  check_array(given_family, priv.family_blues.data(), priv.n_family_blues, 14, "FamilyBlues");
  check_array(given_family_other, priv.family_other_blues.data(), priv.n_family_other_blues, 10,
              "FamilyOtherBlues");
  // 7. Each pair smaller value first.
  sort_pairs(priv.other_blues.data(), priv.n_other_blues);
  sort_pairs(priv.family_blues.data(), priv.n_family_blues);
  sort_pairs(priv.family_other_blues.data(), priv.n_family_other_blues);

  // 9. Typeface and grid checks; the last failing one is reported.
  TypefaceFields& tf = tfsel.job;
  // Each later test overwrites the number, so a blank archive together with a bad grid reports 47,
  // not 28.
  int message = 0;
  if (blank(tf.archive[0], 4)) message = 28;
  if (blank(tf.name[0], 10)) message = 8;
  // Filled in before the test below, so a blank extension passes as "zi".
  if (blank(tf.ext[0], 2)) std::memcpy(tf.ext[0], "zi", 2);
  if (!ftn::padded_is_any(tf.ext[0], 2, {"zi", "ZI", "zb", "ZB", "zs", "ZS"})) message = 5;
  std::int32_t grid = cmdval.sgr[0];
  // Accepts 0 and the multiples of 1000 up to 32000: 1500 and 33000 fail. The upper limit also
  // lets the value fit the 16-bit grid fields.
  if (grid != 0 && (grid < 0 || grid % 1000 != 0 || grid > 32000)) message = 47;
  if (grid == 0) grid = 1000;
  // 10.
  if (message != 0) {
    error_note(message);
    // The return value is 0 here as well, so callers must look at the error mark. The paths, hint
    // mode and file names have not been set at this point.
    job.error = 1;
    return 0;
  }
  // 11. The typefaces: archives and names default to the first, the output
  // extension to "t1", the second's to "vt".
  for (int k = 1; k < 3; ++k) {
    // The defaults go into the shared block itself, and must be there before the paths below are
    // built.
    if (blank(tf.archive[k], 4)) std::memcpy(tf.archive[k], tf.archive[0], 4);
    if (blank(tf.name[k], 10)) std::memcpy(tf.name[k], tf.name[0], 10);
  }
  if (blank(tf.ext[2], 2)) std::memcpy(tf.ext[2], "t1", 2);
  if (blank(tf.ext[1], 2)) std::memcpy(tf.ext[1], "vt", 2);
  typeface_cpath(tf.archive[0], tf.name[0], tf.ext[0], tfpath.from1);
  typeface_cpath(tf.archive[1], tf.name[1], tf.ext[1], tfpath.from2);
  typeface_cpath(tf.archive[2], tf.name[2], tf.ext[2], tfpath.target);
  // 12. The layout path.
  std::memset(g_layout_field, 0, sizeof g_layout_field);
  const std::string parameter = field_text(iofile.parameter, kPathLength);
  if (!parameter.empty() && parameter != "t" && parameter != "T") {
    std::memcpy(g_layout_field, parameter.data(), std::min<std::size_t>(parameter.size(), kPathLength - 1));
    if (iounit.parameter != iounit.terminal_in) unit_close(iounit.parameter);
  } else {
    std::memcpy(g_layout_field, "t1.cha", 6);
  }
  // 13. Hint mode, use of references and tolerance from "fli".
  job.hint_mode = 1;
  job.use_references = 1;
  job.tolerance = cmdpar.cto;
  // Value 2 keeps hint mode 1 but drops the references and sets a fixed tolerance. Value 3 changes
  // the hint mode alone, and any other value keeps the settings above.
  switch (cmdpar.fli) {
    case 1: job.hint_mode = 0; job.use_references = 0; break;
    case 2: job.use_references = 0; job.tolerance = 555.0f; break;
    case 3: job.hint_mode = 3; break;
    default: break;
  }
  // 14. The file record.
  T1JobNames names;
  t1_job_names(names);
  job.files.source = field_text(names.source, kPathLength);
  job.files.second = field_text(names.second, kPathLength);
  job.files.output = field_text(names.output, kPathLength);
  job.files.layout = field_text(names.layout, kPathLength);
  job.grid[0] = job.grid[1] = static_cast<std::int16_t>(grid);
  job.fixed_zones = stempar.fhl == 1 ? 1 : 0;
  return 0;
}

}  // namespace orl::type1
