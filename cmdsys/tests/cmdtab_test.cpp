// The command table and the lookup of command lines.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cmdsys/cmdtab.h"

namespace orl::cmdsys {
namespace {

// Pads or cuts the text to the 120 columns that lookup_command is told to expect; the replaced and
// the new part have equal length, so the size stays 120.
std::string line120(const std::string& s) {
  std::string l(120, ' ');
  l.replace(0, std::min<std::size_t>(s.size(), 120), s.substr(0, 120));
  return l;
}

struct Lookup {
  int number;
  int kind;
  std::string head;  // the first three characters afterwards
};

// Works on a copy in l, because lookup_command changes the line it is given; head keeps the name
// as the lookup left it. The tables are set up anew each time, so no case depends on an earlier
// one.
Lookup look(const std::string& text) {
  init_command_tables();
  std::string l = line120(text);
  Lookup r{};
  lookup_command(l.data(), r.number, r.kind, 120);
  r.head = l.substr(0, 3);
  return r;
}

// Checks number and kind together. Comments (5) and unknown names (-1) both come with kind 0, so a
// caller has to tell them apart by number.
TEST(CommandLookup, CommentsCommandsAndUnknownNames) {
  struct Case {
    const char* line;
    int number;
    int kind;
    const char* rule;
  } cases[] = {
      {"C comment", 5, 0, "capital C and a blank is a comment"},
      {" run", 5, 0, "a leading blank makes a comment"},
      {"", 5, 0, "an empty line is a comment"},
      {"c\tx", 5, 0, "c followed by a control character is a comment"},
      {"\xA0run", 5, 0, "a byte of 128 or more is below '!' as a signed byte"},
      {"C1", -1, 0, "capital C and a digit is looked up and not found"},
      {"RUN", 7, 0, "capitals are found"},
      {"run extra words", 7, 0, "only the first three columns decide"},
      {"runx", 7, 0, "a fourth letter directly after the name"},
      {"un 1", 136, 1, "two-letter name with a blank"},
      {"u", -1, 0, "a lone u is not a command"},
      {"l", 1, 0, "one-letter command"},
      {"cha", 10, 0, "c followed by a letter is a command"},
      {"xsm 1,2", 108, 2, "kind r"},
      {"typ ,a.bb,", 15, 5, "kind t"},
      {"arc 9999", 16, 6, "kind a"},
      {"dat text", 50, 7, "kind q"},
      {"sts 1", 156, 4, "kind s"},
      {"chs 1", 11, 3, "kind c"},
      {"zp", 152, 0, "two-letter group-5 name"},
      {"pus 3", 300, 1, "the last command"},
  };
  for (const auto& c : cases) {
    Lookup r = look(c.line);
    EXPECT_EQ(r.number, c.number) << c.rule;
    EXPECT_EQ(r.kind, c.kind) << c.rule;
  }
  // The lookup writes the lower-case name back into the line, not just into a local copy.
  EXPECT_EQ(look("RUN").head, "run");
  EXPECT_EQ(look("XsM 1").head, "xsm");
}

TEST(CommandLookup, CarriageReturnsBecomeBlanks) {
  init_command_tables();
  // The carriage return sits in column 4, directly behind the name, as in a bare command from a
  // file with CRLF line ends.
  std::string l = line120("run\r");
  int number = 0, kind = 0;
  lookup_command(l.data(), number, kind, 120);
  EXPECT_EQ(number, 7);
  // The caller's own buffer must be cleared, not only the characters compared.
  EXPECT_EQ(l.find('\r'), std::string::npos);
}

// The group of every command, as the command table lists them by group.
const std::vector<std::vector<int>> kGroups = {
    {},
    {6},
    {1, 2, 3, 4, 5, 17, 18, 19, 28, 29, 30, 31, 300},
    {9, 10, 11, 12, 13, 14, 23, 156, 157},
    {20, 21, 22, 24, 25, 26, 50, 64, 65, 68, 92, 93, 240, 241, 242, 258, 259, 262, 263, 271, 272, 277, 289, 290, 291, 299},
    {32, 33, 34, 35, 36, 37, 38, 39, 152, 153, 154, 155, 265},
    {15},
    {53, 56, 57, 58, 59, 60, 61, 62, 63, 66, 67, 129, 158, 159, 160},
    {16},
    {52, 70, 71, 72, 75, 76, 77, 78, 79, 80, 94, 95, 96, 97, 98, 99, 100, 128, 199, 211, 217, 264, 273, 276, 292},
    {81, 82, 83, 84, 85, 86, 87, 88, 89, 90},
    {73, 74, 91},
    {206, 207, 208},
    {51,  101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118,
     119, 120, 266, 267, 268, 269, 270, 278, 279, 280, 281, 282, 283, 284, 285, 298},
    {121},
    {49, 122, 286, 287, 288, 293, 294, 295},
    {123, 124, 125, 126, 127},
    {130, 131, 132, 133, 134, 135},
    {136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151},
    {8},
    {7},
    {161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176},
    {177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 221, 222, 223, 224, 225},
    {190, 191, 192, 231, 232, 233, 234, 235, 236, 237, 238},
    {40, 41, 42, 43, 44, 45, 46, 47, 48, 197, 200, 201, 202, 203, 204, 205, 260, 274, 275},
    {243, 244, 245, 246, 247, 248},
    {209, 210, 212, 213, 214, 215, 216, 218, 219, 220, 226, 227, 228, 229, 230},
    {27, 239, 296, 297},
    {54, 55, 69},
    {193, 194, 195, 196, 198},
    {249, 250, 251, 252, 253, 254, 255, 256},
    {257, 261},
};

TEST(CommandGroup, EveryNumberInExactlyOneGroup) {
  // A multiset keeps duplicates, so a number listed under two groups shows up as a count of 2.
  std::multiset<int> seen;
  // The index in kGroups is the group number. Entry 0 is empty and skipped, since 0 is the answer
  // for numbers outside the table.
  for (int g = 1; g < static_cast<int>(kGroups.size()); ++g) {
    for (int n : kGroups[g]) {
      seen.insert(n);
      EXPECT_EQ(command_group(n), g) << "command " << n;
    }
  }
  for (int n = 1; n <= 300; ++n) EXPECT_EQ(seen.count(n), 1u) << "command " << n;
  // With each of 1 to 300 seen once, a total of 300 proves that the lists hold no number outside
  // that range.
  EXPECT_EQ(seen.size(), 300u);
}

TEST(CommandGroup, NamedNumbersAndOutOfRange) {
  EXPECT_EQ(command_group(5), 2);
  EXPECT_EQ(command_group(6), 1);
  EXPECT_EQ(command_group(7), 20);
  EXPECT_EQ(command_group(8), 19);
  EXPECT_EQ(command_group(270), 13);
  EXPECT_EQ(command_group(246), 25);
  // Both neighbours of the valid range 1 to 300 give 0, and so does -1, the number read_command
  // returns at the end of its input, so a dispatch by group needs no check beforehand.
  EXPECT_EQ(command_group(301), 0);
  EXPECT_EQ(command_group(0), 0);
  EXPECT_EQ(command_group(-1), 0);
}

TEST(CommandTable, InitRestoresChangedRecords) {
  init_command_tables();
  // A full copy taken right after the setup; the memcmp below compares every byte of the table
  // with it.
  CmdTab first = cmdtab;
  std::memset(cmdtab.record[0], 'z', 80);   // a command record
  std::memset(cmdtab.record[100], '@', 80);  // a message record
  // The second call must rebuild command and message records alike, since text written into a
  // record would otherwise carry over into the next run.
  init_command_tables();
  EXPECT_EQ(std::memcmp(&first, &cmdtab, sizeof cmdtab), 0);
  // Names are stored padded to three columns; messages keep their texts.
  EXPECT_EQ(std::string(cmdtab.record[0], 4), "l  -");
  // Only the start of each 80-column record is compared, so the length given to substr must match
  // the expected text exactly.
  EXPECT_EQ(std::string(message_record(1)).substr(0, 22), "!f001! illegal command");
  EXPECT_EQ(std::string(message_record(7)).substr(0, 35), "?f007? character name list overflow");
  EXPECT_EQ(std::string(message_record(199)).substr(0, 5), "f199!");
  // A message number without a text gives a record of 80 blanks.
  EXPECT_EQ(std::string(message_record(212)), std::string(80, ' '));
}

}  // namespace
}  // namespace orl::cmdsys
