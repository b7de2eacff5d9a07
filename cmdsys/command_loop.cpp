/*
 * Runs the command input of a job: assigns the files named in iofile, reads commands one by one
 * and passes each to the handler of its group until a command or the end of the input stops the
 * loop. assin4 must succeed before the first command is read, and command_loop reports through its
 * state whether a job is ready. include_command_file runs the same kind of loop on a second unit
 * and puts the caller's input settings back. The loops share one parameter record and the global
 * blocks, which also carry typefaces and archives from job to job. The remaining functions build a
 * typeface header, filter character numbers by the selection and drive an installed TrueType
 * generator.
 */
#include "cmdsys/command_loop.h"

#include <cstring>
#include <string>

#include "cmdsys/blocks.h"
#include "cmdsys/cmdtab.h"
#include "cmdsys/handlers.h"
#include "cmdsys/messages.h"
#include "cmdsys/reader.h"
#include "cmdsys/typeface.h"
#include "cmdsys/units.h"
#include "fontfiles/font_header.h"

namespace orl::cmdsys {

namespace {

constexpr int kCommandUnit = 12;
constexpr int kParameterUnit = 14;
constexpr int kIncludeUnit = 29;

// The text of an iofile path field: up to its first NUL, trailing blanks
// dropped.
std::string field_text(const char* field) {
  // The length is bounded by the field, so a path that fills it needs no terminator.
  std::string s(field, strnlen(field, kPathLength));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Moves the unit digits at the start of a path field into iofile.unit_digits.
void take_unit_digits(char* field) {
  // At most two digits move: 14 leaves 14 in unit_digits and two blanks in the field, and a third
  // digit would stay in the field. The whole record is blanked first, so nothing of an earlier
  // call remains.
  std::memset(iofile.unit_digits, ' ', kRecordLength);
  iofile.unit_digits[0] = field[0];
  field[0] = ' ';
  if (is_digit(field[1])) {
    iofile.unit_digits[1] = field[1];
    field[1] = ' ';
  }
}

// Opens a file on a unit and reads one record as a test (an empty file
// fails), then rewinds. On failure the unit is closed.
bool open_and_test(int unit, const std::string& path) {
  if (unit_open(unit, path, OpenMode::kOld) != 0) return false;
  std::string record;
  // The rewind is part of the test, because without it the record read here would be lost to the
  // command reader.
  if (unit_read(unit, record) != 0 || unit_rewind(unit) != 0) {
    unit_close(unit);
    return false;
  }
  return true;
}

// Message 155 holds 20 columns of the name; a longer path follows whole.
constexpr std::size_t kMessageNameColumns = 20;

void cannot_open(const std::string& path) {
  // The mode is set before the message is given and stays 2 afterwards.
  cmdpar.output_mode = 2;
  int answer = 0;
  error_message({}, {}, path, 155, -2, protocol_header, answer);
  if (path.size() > kMessageNameColumns) whole_line("file not opened: " + path);
}

void banner() {
  if (cmdpar.output_mode == 2) unit_write(iounit.terminal_out, "");
  write_message({}, {}, {}, 3, 1, protocol_header);
  write_message({}, {}, {}, 4, 1, protocol_header);
  if (cmdpar.output_mode == 2) unit_write(iounit.terminal_out, "");
}

// The remembered typefaces are blanked too. Otherwise a job that names none would still receive
// those from before the reset.
void reset_run() {
  init_defaults();
  std::memset(&tfsel.remembered, ' ', sizeof tfsel.remembered);
}

void unknown_group() {
  int answer = 0;
  error_message({}, {}, {}, 89, 1, protocol_header, answer);
}

// One record serves both command loops, so commands of an included file overwrite the values that
// the outer loop read last.
CommandParams& params() {
  static CommandParams p{};
  return p;
}

// Being local to the function, the record is built on first use, so a library may install its
// generator during static initialisation. Until then its pointers are null.
TtGenerator& generator() {
  static TtGenerator g;
  return g;
}

}  // namespace

void init_stub() {}

void assin4(int& status) {
  status = 0;
  std::string command = field_text(iofile.command);
  // Only a lone t selects the terminal; a longer name that begins with t is opened as a file.
  if (command.empty() || command == "t" || command == "T") {
    cmdpar.command_file = 0;
    cmdpar.command_available = 0;
    iounit.command = iounit.terminal_in;
  } else if (is_digit(iofile.command[0])) {
    take_unit_digits(iofile.command);
  } else if (open_and_test(kCommandUnit, command)) {
    cmdpar.command_available = 1;
    cmdpar.command_file = 1;
    iounit.command = kCommandUnit;
  } else {
    iounit.command = iounit.terminal_in;
    cmdpar.command_file = 0;
    cmdpar.command_available = 0;
    cannot_open(command);
    status = 1;
    return;
  }

  std::string parameter = field_text(iofile.parameter);
  if (parameter.empty()) {
    // State 2 means that there is no parameter input; the rewind command in exec_dialog_commands
    // checks it and gives a message instead of rewinding.
    cmdpar.parameter_state = 2;
    cmdpar.selection_mode = -1;
  } else if (parameter == "t" || parameter == "T") {
    iounit.parameter = iounit.terminal_in;
    cmdpar.parameter_state = 0;
    cmdpar.selection_mode = -1;
    cmdpar.selection_defined = 1;
  } else if (is_digit(iofile.parameter[0])) {
    take_unit_digits(iofile.parameter);
  } else if (open_and_test(kParameterUnit, parameter)) {
    iounit.parameter = kParameterUnit;
    cmdpar.parameter_state = 1;
    // The text may stand anywhere in the path, but only in all small or all capital letters. Any
    // other parameter file switches to selection mode 3, in which exec_group_18 ignores command
    // 151.
    if (parameter.find(".zup") == std::string::npos && parameter.find(".ZUP") == std::string::npos) {
      cmdpar.selection_mode = 3;
      cmdpar.selection_defined = 1;
    }
  } else {
    iounit.parameter = iounit.terminal_in;
    cannot_open(parameter);
    // The command file assigned above is of no use without its parameters.
    unit_close(kCommandUnit);
    status = 1;
  }
}

// The return value is 0 in every case; the caller has to look at state. A call with state 2 goes
// on reading the command input where the last job stopped.
int command_loop(int& state) {
  bool typ_given = false, arc_given = false;
  bool run = true;
  if (state != 2) {
    // State 2 is set in advance, so leaving the loop through group 20 needs no assignment to
    // report a job ready.
    state = 2;
    int status = 0;
    assin4(status);
    if (status != 0) {
      state = -3;
      run = false;
    } else {
      reset_run();
    }
  }
  if (run) {
    // With commands from a file the banner is left out; otherwise it appears before every job.
    if (cmdpar.command_file != 1) banner();
    CommandParams& p = params();
    for (;;) {
      int number = 0;
      read_command(number, p);
      if (number == -1) {
        state = -2;
        break;
      }
      bool leave = false;
      switch (command_group(number)) {
        case 0: break;
        case 1:
          reset_run();
          banner();
          break;
        case 2: exec_dialog_commands(number, p.ints); break;
        case 3: exec_char_selection(number, p.names); break;
        case 4: exec_typeface_functions(number, p.ints, p.reals, p.text); break;
        case 6:
          exec_typ(number, &p.tf_names[0][0], &p.tf_exts[0][0]);
          typ_given = true;
          break;
        case 7: exec_group_7(number, p.ints, p.reals); break;
        case 8:
          exec_arc(number, p.archives);
          arc_given = true;
          break;
        case 11: exec_group_11(number, p.ints, p.reals); break;
        case 13:
        case 25: exec_stem_params(number, p.ints, p.reals); break;
        case 18: exec_group_18(number, p.ints, p.reals); break;
        case 19:
          // The unit is closed here because the closing step after the loop covers state -2 only.
          unit_close(iounit.command);
          state = -1;
          leave = true;
          break;
        case 20: leave = true; break;
        case 22: exec_group_22(number, p.ints, p.reals, p.names); break;
        case 23: exec_group_23(number, p.ints, p.reals); break;
        default: unknown_group(); break;
      }
      // A break inside the switch leaves only the switch, hence the flag.
      if (leave) break;
      // Handlers take the number by reference and set it to -1 when a list overflows or the
      // operator chooses to end, which then counts as the end of input.
      if (number == -1) {
        state = -2;
        break;
      }
    }
    if (state == -2) unit_close(iounit.command);
  }
  // The job's typefaces and archives carry over to the next job.
  auto& job = tfsel.job;
  auto& kept = tfsel.remembered;
  // Archives and typefaces are carried over separately: a job that gives only new typefaces keeps
  // the archives of the job before. Each group is copied as a whole, all three entries together.
  if (arc_given) {
    std::memcpy(kept.archive, job.archive, sizeof job.archive);
  } else {
    std::memcpy(job.archive, kept.archive, sizeof job.archive);
  }
  if (typ_given) {
    std::memcpy(kept.name, job.name, sizeof job.name);
    std::memcpy(kept.ext, job.ext, sizeof job.ext);
  } else {
    std::memcpy(job.name, kept.name, sizeof job.name);
    std::memcpy(job.ext, kept.ext, sizeof job.ext);
  }
  return 0;
}

int include_command_file(int& status, int open_switch, int keep_switch) {
  // These four values are changed for the included file and must be put back on every way out, or
  // the outer loop would go on reading from unit 29.
  const int echo = cmdpar.echo, protocol = cmdpar.protocol, unit = iounit.command, from_file = cmdpar.command_file;
  auto restore = [&] {
    iounit.command = unit;
    cmdpar.command_file = from_file;
    cmdpar.echo = echo;
    cmdpar.protocol = protocol;
  };
  iounit.command = kIncludeUnit;
  cmdpar.command_file = 1;
  // After a run command the unit stays open, so a further call with open_switch 0 continues with
  // the next command of the same file.
  if (open_switch == 1) {
    std::string path;
    bool usable = typeface_path_string(tfsel.job.archive[1], tfsel.job.name[1], tfsel.job.ext[1], path);
    if (!usable || !open_and_test(kIncludeUnit, path)) {
      cannot_open(path);
      restore();
      status = -10;
      return 0;
    }
  }
  CommandParams& p = params();
  for (;;) {
    int number = 0;
    read_command(number, p);
    if (number == -1) {
      status = -2;
      unit_close(kIncludeUnit);
      break;
    }
    bool leave = false;
    switch (command_group(number)) {
      // Group 1 is ignored here, so an included file cannot reset the settings of the run that
      // includes it.
      case 0:
      case 1: break;
      case 2:
        exec_dialog_commands(number, p.ints);
        // Cleared after each command of this group, so echo and protocol stay off for the commands
        // that follow in the file.
        if (keep_switch == 0) {
          cmdpar.echo = 0;
          cmdpar.protocol = 0;
        }
        break;
      case 3: exec_char_selection(number, p.names); break;
      case 4: exec_typeface_functions(number, p.ints, p.reals, p.text); break;
      // Only the current job changes. The remembered names are not updated here, so a later job
      // without its own typefaces gets the remembered ones.
      case 6: exec_typ(number, &p.tf_names[0][0], &p.tf_exts[0][0]); break;
      case 7: exec_group_7(number, p.ints, p.reals); break;
      case 8: exec_arc(number, p.archives); break;
      case 11: exec_group_11(number, p.ints, p.reals); break;
      case 13: exec_stem_params(number, p.ints, p.reals); break;
      case 19:
        unit_close(kIncludeUnit);
        status = -1;
        leave = true;
        break;
      case 20: leave = true; break;
      case 23: exec_group_23(number, p.ints, p.reals); break;
      // Groups 18, 22 and 25, which the main loop accepts, end here with the message for an
      // unknown group.
      default: unknown_group(); break;
    }
    if (leave) break;
    if (number == -1) {
      status = -2;
      unit_close(kIncludeUnit);
      break;
    }
  }
  restore();
  return 0;
}

// The source has a first part of b words after word 1, then a part whose length c stands in word b
// + 2. The result has b + c + 5 words: both parts are copied, and name, dates and closing words
// are replaced.
void build_typeface_header(const std::int16_t* source, const char* name, const char* ext, std::int16_t* target,
                           int name_len, int ext_len, int capacity, int& status) {
  status = 1;
  if (source == nullptr || target == nullptr || capacity < 72) return;
  // Word w (from 1) is index w - 1.
  const int b = source[1];
  // This check comes before the read of source[b + 1], which is the word that holds c.
  if (b < 0 || b + 2 > capacity) return;
  const int c = source[b + 1];
  // The last word written has index b + c + 4. With b = 60 and c = 7 that is 71, which just fits a
  // capacity of 72.
  if (c < 0 || b + c + 5 > capacity) return;
  status = 0;
  for (int w = 2; w <= b + 1; ++w) target[w - 1] = source[w - 1];
  std::string text = std::string(name, static_cast<std::size_t>(std::max(name_len, 0))) + "." +
                     std::string(ext, static_cast<std::size_t>(std::max(ext_len, 0)));
  // Blanks are dropped everywhere, not only at the end, and the result is cut or padded to 14
  // characters: a name src padded to ten columns with zk gives src.zk and eight blanks.
  std::string packed;
  for (char ch : text)
    if (ch != ' ') packed.push_back(ch);
  packed.resize(14, ' ');
  std::memcpy(target + 3, packed.data(), 14);
  char e2[2] = {' ', ' '};
  std::memcpy(e2, ext, static_cast<std::size_t>(std::min(ext_len, 2)));
  std::memcpy(target + 49, e2, 2);
  int day = 0, month = 0, year = 0;
  rws_today(&day, &month, &year);
  // Today's date goes into two places of three words each, at indexes 50 to 52 and 53 to 55.
  for (int k : {50, 53}) {
    target[k] = static_cast<std::int16_t>(day);
    target[k + 1] = static_cast<std::int16_t>(month);
    target[k + 2] = static_cast<std::int16_t>(year);
  }
  for (int w = b + 2; w <= b + c + 1; ++w) target[w - 1] = source[w - 1];
  target[58] = 0;
  target[b + c + 1] = source[b + c + 1];
  target[b + c + 2] = 3;
  target[b + c + 3] = 1;
  target[b + c + 4] = 1024;
  target[0] = static_cast<std::int16_t>(b + c + 5);
}

// The caller receives the shared buffer itself, not a copy, so later changes to the paths show
// through the pointer.
void from2_path(char*& path) { path = tfpath.from2; }

void typeface_paths(TypefacePathRefs& refs) {
  refs.from1 = tfpath.from1;
  refs.target = tfpath.target;
}

// Mode 2 skips the listed numbers and mode 4 accepts only the ranges; in other modes every number
// is processed. With ranges 10-20 and 30-40, 15 gives 0, 25 gives 1 and becomes 29, and 41 gives
// 2.
void char_selected(int& number, int& result) {
  result = 0;
  const int count = std::min(std::max(charsel.main_count, 0), kSelectionCapacity);
  const int* list = charsel.main;
  if (cmdpar.selection_mode == 2) {
    for (int k = 0; k < count; ++k)
      if (list[k] == number) {
        result = 1;
        return;
      }
    return;
  }
  if (cmdpar.selection_mode != 4) return;
  const int pairs = count / 2;  // an odd last entry is ignored
  for (int j = 0; j < pairs; ++j)
    if (list[2 * j] <= number && number <= list[2 * j + 1]) return;
  if (count == 0 || number > list[count - 1]) {
    result = 2;
    return;
  }
  result = 1;
  // Because char_ranges keeps the pairs ordered by their start, the first one that starts above
  // the number is the nearest. The number stops one short of it, so that the caller's next step by
  // one lands on the start.
  for (int j = 0; j < pairs; ++j) {
    if (number < list[2 * j]) {
      number = list[2 * j] - 1;
      return;
    }
  }
  result = 2;
}

void install_tt_generator(const TtGenerator& g) { generator() = g; }
void remove_tt_generator() { generator() = TtGenerator{}; }

namespace {

void run_tt(MsgProcedure callback, bool zb) {
  init_stub();
  protocol_reset();
  TtGenerator& g = generator();
  int (*convert)(MsgProcedure, void*) = zb ? g.zbtt : g.tt1;
  // Both the loop and the chosen conversion must be present, so a library may install just one of
  // the two conversions. The protocol is closed on this way out as well.
  if (g.command_loop == nullptr || convert == nullptr) {
    free_text("TrueType generation is not available in this program");
    protocol_close();
    return;
  }
  if (g.reset_params != nullptr) g.reset_params();
  // The loop state starts at 1 and the job slot at 0. The loop writes its final state into the
  // first element, and the conversion gets the address of the second.
  int record[2] = {1, 0};
  g.command_loop(record);
  if (record[0] >= 0) convert(callback, &record[1]);
  // The command unit is closed after a skipped conversion too, so the next generation starts
  // without it open.
  unit_close(iounit.command);
  protocol_close();
}

}  // namespace

void call_tt1(MsgProcedure callback) { run_tt(callback, false); }
void call_zbtt(MsgProcedure callback) { run_tt(callback, true); }

}  // namespace orl::cmdsys
