// Reading commands: lines from the command file or the terminal, the
// command lookup and the parameter scan.
//
//   CommandParams p;
//   int number = 0;
//   do {
//     read_command(number, p);          // -1 at the end of the command input
//     ... dispatch by command_group(number) ...
//   } while (number != -1);
//
// A command line is at most 120 columns (longer lines are cut there): the
// name in columns 1 to 3, parameters from column 5, separated by blanks or
// commas. Its length is the column of its last non-blank character after
// carriage returns are blanked. Rejected lines give messages 1 to 6 with the
// question "1=continue, 2=corrections from terminal, <cr>=end"; without a
// terminal the answer is "end" and the command input ends.
#pragma once

#include <string_view>

namespace orl::cmdsys {

// The parameter arrays a command is scanned into.
struct CommandParams {
  int ints[20];
  float reals[20];
  int names[80];
  char tf_names[3][10];
  char tf_exts[3][2];
  int archives[3];
  char text[80];
};

// Reads one record of `unit` into line (120 columns, blank-padded).
// status 0 read, 1 read error, 2 end of file (with eof_mode 1). With
// eof_mode 0 the end of file gives status 0 and length 0, closes the unit
// and sets `unit` to the terminal input unit.
void read_line(int& unit, int eof_mode, char* line, int& length, int& status);

// Reads the next command: number 1..300, 5 for a comment, -1 at the end
// of the command input. The arrays of the command's kind are reset and
// filled; the others are untouched.
void read_command(int& number, int* ints, float* reals, int* names, char* tf_names, char* tf_exts, int* archives,
                  char* text, int name_len = 10, int ext_len = 2, int text_len = 80);
inline void read_command(int& number, CommandParams& p) {
  read_command(number, p.ints, p.reals, p.names, &p.tf_names[0][0], &p.tf_exts[0][0], p.archives, p.text);
}

// Scans line columns start..length (1-based) by the descriptor letters
// ("i" integer, "r" real, "c"/"s" character name, "t" typeface, "a"
// archive, "z" end). Status 0 all well, 1 bad integer, 2 bad real, 3 bad
// character name, 4 bad typeface name or extension, 5 bad archive number,
// 6 more parameters than the descriptor allows. The counts of integers and
// reals stored go to scancnt. Arrays: 20 integers, 20 reals, 80 names, 3
// typefaces of name_len and ext_len characters, 3 archives; any of them may
// be null when the descriptor does not use it.
void scan_parameters(const char* line, int start, int length, std::string_view descriptor, int* ints, float* reals,
                     int* names, char* tf_names, char* tf_exts, int* archives, int& status, int line_len = 120,
                     int name_len = 10, int ext_len = 2);

// True for every character but blank, digits, letters, "_" and "*".
bool is_delimiter(char c);

// The integer of an 80-column keyword line at or after `column` (1-based):
// the field starts at the first digit or "-" and ends before the next
// blank or comma; column moves behind that. 16384 when there is none, when
// no blank or comma follows before column 80, or when it is not a number.
int read_int_field(const char* line, int& column, int line_len = 80);

}  // namespace orl::cmdsys
