// The command and message table: 300 three-letter commands with their
// parameter kinds, and 424 message records of 80 columns.
//
//   init_command_tables();                 // at the start of every run
//   char line[120] = ...;                  // blank-padded input line
//   int number, kind;
//   lookup_command(line, number, kind, 120);
//   if (number > 0 && number != 5) switch (command_group(number)) { ... }
//
// `cmdtab` holds 439 records of 80 characters, numbered from 1: records 1 to
// 15 are the command entries (20 of 4 characters each: name blank-padded to
// 3, kind letter), message n is record n + 15. Records are blank-padded,
// without terminator. The table is writable; init_command_tables restores
// it from the constant data, so each run starts from the same texts.
#pragma once

#include <string_view>

namespace orl::cmdsys {

constexpr int kCommandCount = 300;
constexpr int kMessageCount = 424;
constexpr int kCommandRecords = 15;
constexpr int kTableRecords = kCommandRecords + kMessageCount;  // 439
constexpr int kFreeTextMessage = 363;  // error_message's 999 selects it

struct CmdTab {
  char record[kTableRecords][80];
};
extern CmdTab cmdtab;

// Parameter kinds: the code of a kind letter ("-" 0, "i" 1, "r" 2, "c" 3,
// "s" 4, "t" 5, "a" 6, "q" 7; any other letter 0).
enum ParamKind { kNone = 0, kInt = 1, kReal = 2, kChar = 3, kChar2 = 4, kTypeface = 5, kArchive = 6, kText = 7 };
int param_kind_code(char letter);

// Copies the constant table into cmdtab.
void init_command_tables();

// Looks the command of a line up. The line (`len` columns, 120 for command
// lines) is changed in place: carriage returns become blanks and the first
// three characters are lower-cased. number: 1..300, 5 for a comment (first
// character below '!' as a signed byte, or "c"/"C" followed by such a
// character; blank lines are comments), -1 when not in the table. kind: the
// ParamKind code (0 for comments and unknown commands). Result 0.
int lookup_command(char* line, int& number, int& kind, int len);

// The handler group 1..31 of command number 1..300; 0 for any other number.
int command_group(int number);

// Message n (1..424) as stored in cmdtab: 80 columns, blank-padded.
std::string_view message_record(int n);

}  // namespace orl::cmdsys
