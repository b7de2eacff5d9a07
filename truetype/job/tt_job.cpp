/*
 * Runs the generators' command input and turns the stored commands into the paths and numbers of
 * one job. tt_command_loop reads commands and hands each to the handler of its group, which stores
 * values in the shared command blocks, until run, end or the end of the input. After a run,
 * read_tt_job or read_tt_job_vtm checks those blocks, builds the paths in static texts and fills
 * the settings. When records are listed with tab, it also reads the spacing typeface into tables
 * that set_spacing_tables must have named beforehand. Blocks, texts and tables are shared state,
 * so one job is handled at a time.
 */
#include "truetype/job/tt_job.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/handlers.h"
#include "cmdsys/messages.h"
#include "cmdsys/reader.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "fontfiles/char_access.h"
#include "fontfiles/fortran_style.h"
#include "fontfiles/record_file.h"
#include "truetype/job/tt_params.h"

namespace orl::truetype {

using namespace orl::cmdsys;
using ftn::nint;

namespace {

// The job's paths hold any length a path may have (the system's PATH_MAX).
constexpr int kPath = kPathLength;
// Codes 0 to 65534 have a place; 65535 has none. Tables given by a caller must be this long,
// because each job clears them over the full length.
constexpr int kSpacingEntries = 65535;

// The job's texts, which TtJobFiles points at.
struct JobTexts {
  char source[kPath];
  char second[kPath];
  char output[kPath];
  // One more than the field, since cut_text may copy a completely filled field and then adds a
  // NUL. The same holds for the two column names.
  char layout[kPath + 1];
  char key_column[kRecordLength + 1];
  char code_column[kRecordLength + 1];
  char extra[kPath];
};
// TtJobFiles only points into this, so a caller's paths change with the next job read.
JobTexts texts{};

// Borrowed from the caller and not freed here. Null means that the caller wants no spacing tables.
std::int32_t* spacing_first = nullptr;
std::int32_t* spacing_second = nullptr;

CommandParams& params() {
  // Static, so the parameters last from one loop entry to the next; they start as zeros.
  static CommandParams p{};
  return p;
}

void error_note(int message) {
  int answer = 0;
  error_message({}, {}, {}, message, -2, protocol_header, answer);
}

void banner() {
  unit_write(iounit.terminal_out, " ");
  write_message({}, {}, {}, 3, 1, protocol_header);
  write_message({}, {}, {}, 4, 1, protocol_header);
  unit_write(iounit.terminal_out, " ");
}

bool blank(const char* s, int n) { return ftn::trimmed(s, n).empty(); }

// A typeface path with an extension of any length: the command system
// builds it with a blank extension; the extension is appended here. A path
// longer than a path may be is refused (message 17 and a line naming it,
// empty text).
void job_path(const char* archive, const char* name, std::string_view ext, char* out) {
  // Clearing first gives the NUL at the end and leaves an empty text on each early return.
  std::memset(out, 0, kPath);
  while (!ext.empty() && ext.back() == ' ') ext.remove_suffix(1);
  char two[2] = {' ', ' '};
  std::string p;
  if (!typeface_path_string(archive, name, two, p)) return;
  p.pop_back();  // the blank extension stands for one blank
  p += ext;
  // The last byte is kept for the NUL.
  if (p.size() > kPath - 1) {
    path_too_long(p, kPath - 1);
    return;
  }
  std::memcpy(out, p.data(), p.size());
}

// Copies a blank-padded field into a NUL-terminated text without its
// trailing blanks (and zero bytes), or the default when it is blank.
void cut_text(const char* field, int len, char* out, std::string_view fallback) {
  std::string_view t = ftn::trimmed_path(field, len);
  // A NUL may lie inside the field with blanks before it, so the text is cut there and trimmed
  // once more.
  if (auto z = t.find('\0'); z != std::string_view::npos) t = t.substr(0, z);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.empty()) t = fallback;
  if (!t.empty()) std::memcpy(out, t.data(), t.size());
  out[t.size()] = '\0';
}

int name_variant(const char* name) {
  const int last = ftn::last_nonblank(name, 10);
  // The test on last keeps the index from going below 0, and it also turns away a blank name, for
  // which last is 0. In font_s1 last is 6, the underscore is at 4 and the s at 5 gives 2.
  if (last < 2 || name[last - 2] != '_') return 0;
  switch (name[last - 1]) {
    case 'e': return 1;
    case 's': return 2;
    case 'p': return 3;
    default: return 0;
  }
}

// Two or more values mean no single stem width, so they count like none. The list already holds
// hundredths: 150 for 1.5.
std::int16_t single_x100(const f32* list, int count) { return count == 1 ? ftn::to_word(nint(list[0])) : 0; }

// Reads the spacing typeface (archive 1, name 1, ".sp"): the records of
// the `tab` list ending in 7 fill the two spacing tables, the last readable
// one ending in 8 becomes the spacing record. Returns the record file status
// of the open (0 when it could be opened).
int read_spacing_typeface(const TypefaceFields& tf, std::int32_t& spacing_record) {
  spacing_record = 0;
  char path[kPath];
  job_path(tf.archive[0], tf.name[0], "sp", path);
  static std::vector<std::int32_t> own_first, own_second;
  std::int32_t* first = spacing_first;
  std::int32_t* second = spacing_second;
  // Both tables are needed to hand results back. Otherwise the records go into local tables, so
  // that reading and its messages stay the same.
  if (first == nullptr || second == nullptr) {
    own_first.assign(kSpacingEntries, 0);
    own_second.assign(kSpacingEntries, 0);
    first = own_first.data();
    second = own_second.data();
  }
  const int unit = iounit.typeface1;
  std::vector<std::int16_t> buffer(400000);
  const int capacity = static_cast<int>(buffer.size());
  char mode = ' ';
  int status = 0;
  const int op_open = 1, op_close = 5;
  rws_file(&op_open, &unit, path, buffer.data(), &capacity, &mode, &status, kPath, 1);
  if (status != 0) {
    rwserr(tf.name[0], "sp", status);
    // The close uses a status of its own, so the one from the open is what the caller gets.
    int st = 0;
    rws_file(&op_close, &unit, path, buffer.data(), &capacity, &mode, &st, kPath, 1);
    return status;
  }
  std::vector<float> header(64);
  std::vector<std::int16_t> dir(8192), points(65536);
  const int dir_cap = static_cast<int>(dir.size()), point_cap = static_cast<int>(points.size());
  // dir and points are overwritten by each read, so a record must be used before the next one is
  // read.
  auto read_record = [&](int number) {
    int n = number, st = 0;
    rws_char("READ", &unit, &n, &mode, buffer.data(), &capacity, header.data(), dir.data(), &dir_cap,
             points.data(), &point_cap, &st, 4, 1);
    if (st != 0) rwberr(tf.name[0], "sp", number, st);
    return st;
  };
  const int count = std::clamp(genjob.n_tab, 0, 20);
  for (int k = 0; k < count; ++k) {
    const int number = genjob.tab[k];
    // A record that cannot be read is reported and skipped; it does not stop the job.
    if (number % 10 != 7 || read_record(number) != 0) continue;
    int st = 0;
    read_spacing_record(number, dir.data(), dir_cap, points.data(), point_cap, first, second, st);
  }
  for (int k = 0; k < count; ++k) {
    const int number = genjob.tab[k];
    // Later numbers replace earlier ones, and a failed read keeps the one before: 28, 38 and an
    // absent 48 give 38.
    if (number % 10 == 8 && read_record(number) == 0) spacing_record = number;
  }
  int st = 0;
  rws_file(&op_close, &unit, path, buffer.data(), &capacity, &mode, &st, kPath, 1);
  return 0;
}

int read_job(TtJobFiles& files, TtJobSettings& s, int& status, bool vtm) {
  status = 0;
  s = TtJobSettings{};
  texts = JobTexts{};  // a refused job leaves no paths of the job before
  // A reference, so the names, archives and extension filled in below also change the command
  // system's own fields.
  TypefaceFields& tf = tfsel.job;

  // A title ending in "ttc" asks for a collection.
  const int end = ftn::last_nonblank(iofile.title, kPathLength);
  // The title is stored with a NUL, which last_nonblank counts. For fonts.ttc end is 9, the index
  // of the NUL, and the characters compared are 6 to 8.
  const bool collection = end >= 3 && std::memcmp(iofile.title + end - 3, "ttc", 3) == 0;

  // Done before the checks, so a refused job does not leave the spacing values of an earlier one.
  if (spacing_first != nullptr) std::fill(spacing_first, spacing_first + kSpacingEntries, 0);
  if (spacing_second != nullptr) std::fill(spacing_second, spacing_second + kSpacingEntries, 0);

  int message = 0;
  // Each test overwrites the message of the one before, so only the last failing check is
  // reported.
  if (blank(tf.archive[0], 4)) message = 28;
  if (blank(tf.name[0], 10)) message = 8;
  if (cmdval.sgr[0] == 0) message = 54;
  if (cmdpar.ver != 0 && cmdpar.ver != 1) message = 135;
  s.os2_option = static_cast<std::int16_t>(collection ? 1 : cmdpar.ver);
  if (message != 0) {
    error_note(message);
    status = 1;
    s.status = 1;
    // The pointers are set for a refused job too and lead to empty texts. The refusal shows in
    // status, not in the return value.
    set_tt_job_files(files);
    return 0;
  }

  if (blank(tf.ext[0], 2)) std::memcpy(tf.ext[0], "zi", 2);
  // Missing archives and names are taken from the first typeface. Extensions are left alone, so
  // the second may stay blank.
  for (int k = 1; k < 3; ++k) {
    if (blank(tf.archive[k], 4)) std::memcpy(tf.archive[k], tf.archive[0], 4);
    if (blank(tf.name[k], 10)) std::memcpy(tf.name[k], tf.name[0], 10);
  }
  job_path(tf.archive[0], tf.name[0], std::string_view(tf.ext[0], 2), texts.source);
  // The extensions lie one after another: the second file's takes three.
  job_path(tf.archive[1], tf.name[1], vtm ? std::string_view("vtm") : std::string_view(tf.ext[1], 3), texts.second);
  job_path(tf.archive[2], tf.name[2], collection ? "ttc" : "ttf", texts.output);

  s.name_variant = static_cast<std::int16_t>(name_variant(tf.name[0]));
  std::memset(texts.extra, 0, sizeof texts.extra);
  // The second name has been filled in by now; without one of its own, the extra path is that of
  // the first name with zi.
  if (s.name_variant != 0) job_path(tf.archive[0], tf.name[1], "zi", texts.extra);

  cut_text(iofile.parameter, kPathLength, texts.layout, {});
  // Closed so that the job can open the layout file by its path. The terminal's input unit must
  // stay open.
  if (iounit.parameter != iounit.terminal_in) unit_close(iounit.parameter);

  cut_text(genjob.key_column, kRecordLength, texts.key_column, "BrennoNum");
  cut_text(genjob.second_column, kRecordLength, texts.code_column, "UNINum");
  upper_case_field(cmdtext.language, 3);
  if (blank(cmdtext.language, 3)) std::memcpy(cmdtext.language, "ENG", 3);
  set_tt_job_files(files);

  const StemParBlock& st = stempar;
  s.tolerance = cmdpar.cto;
  s.grid[0] = s.grid[1] = ftn::to_word(cmdval.sgr[0]);
  // Hundredths to whole units, with the fraction cut off: 1235 gives 12.
  s.kerning_threshold = ftn::to_word(genjob.kerning_threshold / 100);
  // 0 means not given and takes 36; a negative value is the way to ask for 0.
  s.dropout_threshold = ftn::to_word(genjob.dropout_threshold < 0 ? 0
                                     : genjob.dropout_threshold == 0 ? 36
                                                                     : genjob.dropout_threshold);
  s.dropout_rule = ftn::to_word(genjob.dropout_rule >= 0 && genjob.dropout_rule <= 2 ? genjob.dropout_rule : 0);
  s.x_stem = single_x100(st.xsm, st.n_xsm);
  s.y_stem = single_x100(st.ysm, st.n_ysm);
  // txs and tys hold x 100 like the other real lists: one pixel is 100.
  s.x_cut_in = st.n_txs == 1 ? ftn::to_word(nint(static_cast<double>(st.txs[0]) / 100.0 * 64.0)) : 0;
  // 25 hundredths of a pixel become 16 of 64.
  s.y_cut_in = st.n_tys == 1 ? ftn::to_word(nint(static_cast<double>(st.tys[0]) / 100.0 * 64.0)) : 0;
  // This list holds plain values, not hundredths, so 2 gives 128.
  s.x_min_distance = st.n_xss == 1 ? ftn::to_word(st.xss[0] * 64) : 0;
  s.y_min_distance = st.n_yss == 1 ? ftn::to_word(st.yss[0] * 64) : 0;
  const int mode = cmdpar.fli;
  s.drop_height_list = (st.fhl == 1 && mode != 2) ? 1 : 0;
  // The default mode is -1, so a job without fli counts as hinted, just like fli 0.
  s.unhinted = mode >= 1 ? 1 : 0;
  s.editable_source = mode == 2 ? 1 : 0;

  // Comes last, so when the typeface cannot be opened the paths and the other settings are already
  // filled in and only the status tells of the failure.
  if (genjob.n_tab > 0) {
    const int open_status = read_spacing_typeface(tf, s.spacing_record);
    if (open_status != 0) {
      status = open_status;
      s.status = open_status;
      return 0;
    }
  }
  return 0;
}

}  // namespace

int tt_command_loop(int& state) {
  // State 2 means go on after a run: units, defaults and values stay as they are. Another state
  // starts from the beginning, and -3 reports that the start failed.
  if (state != 2) {
    state = 2;
    int status = 0;
    assin4(status);
    if (status != 0) {
      state = -3;
      return 0;
    }
    init_tt_defaults();
  }
  if (cmdpar.command_file != 1) banner();
  CommandParams& p = params();
  for (;;) {
    int number = 0;
    read_command(number, p);
    if (number == -1) {
      state = -2;
      unit_close(iounit.command);
      return 0;
    }
    const int group = command_group(number);
    switch (group) {
      case 0: break;
      case 2: exec_dialog_commands(number, p.ints); break;
      case 3: exec_char_selection(number, p.names); break;
      case 4: exec_typeface_functions(number, p.ints, p.reals, p.text); break;
      case 6: exec_typ(number, &p.tf_names[0][0], &p.tf_exts[0][0]); break;
      case 7: exec_group_7(number, p.ints, p.reals); break;
      case 8: exec_arc(number, p.archives); break;
      case 11: exec_group_11(number, p.ints, p.reals); break;
      case 13: exec_stem_params(number, p.ints, p.reals); break;
      case 18: exec_group_18(number, p.ints, p.reals); break;
      // end closes the command unit, so a further job needs a first entry again.
      case 19:
        unit_close(iounit.command);
        state = -1;
        return 0;
      // The command unit stays open, and the next entry with state 2 goes on with the line after
      // run.
      case 20: state = 2; return 0;
      case 22: exec_group_22(number, p.ints, p.reals, p.names); break;
      case 23: exec_group_23(number, p.ints, p.reals); break;
      default: exec_tt_group(group, number, p); break;
    }
    // Handlers can set the number to -1 as well, for instance when a message asks a question and
    // no operator is there to answer. That ends the input just like running out of commands.
    if (number == -1) {
      state = -2;
      unit_close(iounit.command);
      return 0;
    }
  }
}

int reset_tt_params() {
  StemParBlock& s = stempar;
  // The capacity comes from a shared block, so it is held to the size of the arrays.
  const int n = std::clamp(s.capacity, 0, kStemListCapacity);
  for (int k = 0; k < n; ++k) {
    s.xsm[k] = 0;
    s.ysm[k] = 0;
    s.xss[k] = 0;
    s.yss[k] = 0;
    s.txs[k] = 0;
    s.tys[k] = 0;
  }
  // Values given with a later command then start a new list instead of being appended. The slm
  // list and the kerning threshold are not touched.
  s.n_xsm = s.n_ysm = s.n_xss = s.n_yss = s.n_txs = s.n_tys = 0;
  return 0;
}

int read_tt_job(TtJobFiles& files, TtJobSettings& settings, int& status) {
  return read_job(files, settings, status, false);
}

int read_tt_job_vtm(TtJobFiles& files, TtJobSettings& settings, int& status) {
  return read_job(files, settings, status, true);
}

void set_tt_job_files(TtJobFiles& f) {
  f.source = texts.source;
  f.second = texts.second;
  f.output = texts.output;
  f.layout = texts.layout;
  f.key_column = texts.key_column;
  f.code_column = texts.code_column;
  // Points straight into the command block; readers should take three characters and not count on
  // a NUL.
  f.language = cmdtext.language;
  f.extra = texts.extra;
}

int upper_case_field(char* text, int length) {
  if (text == nullptr || length <= 0) return 0;
  // For a blank text last is 0, so the loop looks at one blank and changes nothing. A length of 0
  // had to be turned away first, because index 0 would be outside.
  const int last = ftn::last_nonblank(text, length);
  for (int k = 0; k <= last; ++k)
    if (text[k] >= 'a' && text[k] <= 'z') text[k] = static_cast<char>(text[k] - 'a' + 'A');
  return 0;
}

void set_spacing_tables(std::int32_t* first, std::int32_t* second) {
  // Only the addresses are kept, so the tables must outlive the jobs that are read with them.
  spacing_first = first;
  spacing_second = second;
}

namespace {

// A length or position stored as (block, word), bounded by the words there are.
int stored_length(const std::int16_t* w, int cap) {
  if (cap < 2) return 0;
  // Cutting to the words at hand keeps a damaged length from leading outside the array; a negative
  // one becomes 0.
  const long n = ftn::from_block_word(w[0], w[1]);
  return static_cast<int>(std::clamp<long>(n, 0, cap));
}

}  // namespace

void index_spacing_record(const std::int16_t* dir, int dir_words, int point_words, std::int32_t* index) {
  std::fill(index, index + std::max(point_words, 0), -1);
  const int length = stored_length(dir, dir_words);
  // Two length words come first, then entries of three: block, word and code. An entry cut short
  // at the end is ignored.
  for (int e = 2; e + 2 < length; e += 3) {
    const long pos = ftn::from_block_word(dir[e], dir[e + 1]) - 1;  // 0-based word of the point area
    if (pos < 0 || pos >= point_words) continue;
    // The first entry for a position wins; later ones pointing to the same word are passed over.
    if (index[pos] < 0) index[pos] = e;
  }
}

void read_spacing_record(int number, const std::int16_t* dir, int dir_words, const std::int16_t* points,
                         int point_words, std::int32_t* first, std::int32_t* second, int& status) {
  status = 0;
  if (number % 10 != 7 || dir == nullptr || points == nullptr || dir_words < 2 || point_words < 2) return;
  const int length = stored_length(points, point_words);
  std::vector<std::int32_t> index(static_cast<std::size_t>(length));
  index_spacing_record(dir, dir_words, length, index.data());
  // Goes through the points in order and not through the directory. If a code occurs at two
  // positions, the later one therefore stays in the tables. The bound keeps the word two further
  // on inside the record.
  for (int pos = 2; pos + 2 < length; ++pos) {
    const int e = index[static_cast<std::size_t>(pos)];
    if (e < 0) continue;
    // Codes above 32767 are stored as negative words, and the cast brings them back: -32768
    // becomes 32768. A word of -1 becomes 65535, which has no place, so it sets status 3 while the
    // other entries are still read.
    const int code = static_cast<std::uint16_t>(dir[e + 2]);
    if (code >= kSpacingEntries) {
      status = 3;
      continue;
    }
    first[code] = points[pos];
    second[code] = points[pos + 2];
  }
}

cmdsys::TtGenerator tt_generator_entries() {
  cmdsys::TtGenerator g;
  // The state is passed by reference to the first word of the caller's record, so the loop's
  // result is written back there.
  g.command_loop = [](int* record) { tt_command_loop(record[0]); };
  g.reset_params = [] { reset_tt_params(); };
  return g;
}

}  // namespace orl::truetype
